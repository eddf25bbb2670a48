#pragma once
// TServidorQuorel: news that other server programs hand to the application server by remote
// call (partials and fulfilment of sectors, command statuses, device commands, alarms, messages,
// positions, vehicle statuses, sector processing, a database-connection test), each only handed
// to the host's workers. The broker carries the same news, so the channel is off unless
// [ServidorQuorel] ChamadaRemota allows it, and then it serves only sessions logged in as a server
// account ([ChamadaRemota] ContasServidor), checked before any hand-over.
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "servidores/dbclient/servicos/ServicoTramix_Impl.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

class TServidorQuorel : public ServidorDataBase_Intf::TServidorQuorel_Base {
public:
  explicit TServidorQuorel(TdmPrincipal& dm) : fDM(dm) {}

  void AtualizarParciais(const ServidorDataBase_Intf::TParciais* Parciais) override;
  void AtualizarParciaisLista(const ServidorDataBase_Intf::TListaParciais* Lista) override;
  void AtualizarStatusComando(const TipoGeoReferenciamento_Intf::ListaStatusComando* Lista) override;
  void EnviarComandosDispositivo(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo* Lista) override;
  void InformaCumprimentoSetor(double Porcentagem, int32_t CodigoSetor, TDateTime DataHora,
                               const std::string& Descricao) override;
  void InformaCumprimentoSetorLista(const ServidorDataBase_Intf::TListaSetoresCumprimentoPacman* Lista) override;
  void InformarNovasMensagens(const ServidorDataBase_Intf::ListaMensagens* Lista) override;
  void InformarNovosAlarmes(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes* ListaNovos) override;
  void InformarNovosPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico* Lista) override;
  void InformarNovoStatusVeiculo(const ServidorDataBase_Intf::ListaStatusVeiculo* ListaStatus) override;
  void ProcessarSetores(const ServidorDataBase_Intf::TListaSetores* Setores) override;
  void TestarConexaoDB() override;

private:
  TdmPrincipal& fDM;
};

// Registers ServidorQuorel, ServicoQuorel and ServidorRelatorio2.
void RegistrarServicosQuorel(remoto::Servidor& servidor, TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado);

}  // namespace dbclient
