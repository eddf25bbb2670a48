#pragma once
// TServidorDB: the database service's operations on device batches, control groups, the user's
// operations, form layouts and travel-plan vehicles. Its other operations answer "not
// implemented" until they are built here.
#include <memory>
#include <string>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

class TServidorDB : public ServidorDataBase_Intf::TServidorDB_Base, protected TServicoBase {
public:
  TServidorDB(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado, remoto::Chamada& chamada)
      : TServicoBase(dm, std::move(estado), chamada) {}

  bool HaDispositivosInstaladosLote(int32_t CodigoLote) override;
  void RemoverDispositivosLote(int32_t CodigoLote) override;
  void RemoverAssociacaoDispositivoLote_GrupoControle(int32_t CodigoDispositivo) override;
  int32_t getCodigoUsuariosGruposControle() override;
  std::unique_ptr<ServidorDataBase_Intf::ListaOperacoesCliente> GetOperacoes(int32_t Usuario) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaGruposControle> GetGruposControle(int32_t CodigoEmpresa) override;
  void Usuarios_Formularios(const ServidorDataBase_Intf::TUsuarios_Formularios* Param) override;
  void AlterarVeiculoPlanoViagem(int32_t Plano, int32_t Veiculo) override;
  int32_t TornarModeloPlanoViagem(int32_t PlanoAtual) override;
  bool ParamConsultas(const std::string& LogicalName, const std::string& Palavra, const std::string& ValorADD,
                      const std::string& CampoADD) override;

  // Device commands, sectors, configuration groups
  void EnviarComandosDispositivo(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo* Lista) override;

private:
  // The frame refuses calls of sessions that are not logged in; this keeps an operation from
  // running SQL should it ever be reached without one.
  void ExigirSessao() const;
  void ExecutarComando(const char* nome, const char* sql, const char* parametro, int32_t valor);
};

}  // namespace dbclient
