#pragma once
// TServidorPlanoViagem: a dispatcher's travel plan becomes pending device commands. The start and
// end marks of a plan's sending, its data commands, the cancel (rows and the dispatch's list) and
// the record of the alarm patterns a unit holds. Every operation acts only on a device installed
// in a vehicle the session holds.
#include <memory>
#include <string>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

class TServidorPlanoViagem : public ServidorDataBase_Intf::TServidorPlanoViagem_Base, protected TServicoBase {
public:
  TServidorPlanoViagem(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado, remoto::Chamada& chamada)
      : TServicoBase(dm, std::move(estado), chamada) {}

  TDateTime IniciarEnvioPV(bool Inicio, int32_t CodigoDispositivo, int32_t CodigoPlanoViagem,
                           const std::string& IdentificadorTecnologia, const std::string& NumeroSerie) override;
  void ProgramarDados(const std::string& Descricao, int32_t CodigoDispositivo, int32_t CodigoComando,
                      int32_t CodigoPlano, const std::string& IdentificadorDispositivo,
                      const std::string& IdentificadorComando, const std::string& IdentificadorTecnologia,
                      const std::string& NumeroSerie, const std::string& Parametros,
                      const std::string& DadosPlanoViagem) override;
  void CancelarEnvioPV(int32_t CodigoPlanoViagem, int32_t CodigoDispositivo) override;
  void InformarEventosEnviados(int32_t CodigoPlano, int32_t CodigoAlarme, int32_t CodigoVeiculo) override;
  void VerificarPadraoAlarmes(int32_t CodigoOperacao) override;
  int32_t ClonarPlanoModelo(int32_t CodigoPlanoModelo) override;
  int32_t ClonarPlanoViagem(int32_t PlanoAtual, int32_t CodigoNovoVeiculo, int32_t CodigoNovoDispositivo) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaPerifericos> ListaPerifericoTecnologia(int32_t CodigoOperacao,
                                                                                     int32_t CodigoTecnologia,
                                                                                     int32_t CodigoEmpresa) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaPerifericos> ListaPerifericoVeiculo(
      int32_t CodigoTecnologia, int32_t CodigoVeiculo, int32_t CodigoEmpresa, int32_t CodigoOperacao,
      const std::string& NumeroSerieAVL) override;

private:
  void ExigirSessao() const;
  // The device is installed in a vehicle the session holds (and, when `serie` is given, has that
  // serial number); otherwise the refusal is logged once and the answer is false.
  bool DispositivoDaSessao(const char* operacao, int32_t dispositivo, const std::string* serie = nullptr);
  // Replaces the unit's record of sent alarm patterns by its current patterns.
  void RegistrarPadroes(int32_t dispositivo, int32_t veiculo);
  // Queues the alarm-pattern command of device type `tipo` for the unit; true when queued.
  bool ComandoPadraoAlarmes(int32_t dispositivo, int32_t veiculo, int32_t tipo);
  // The copy of a plan of the caller's company (new vehicle and device: null below 1).
  int32_t Clonar(const char* nome, const char* erro, int32_t plano, int32_t veiculo, int32_t dispositivo, bool modelo);
  // The peripherals of `sqlPerifericos` (bound by `parametros`) with the events and commands the
  // caller's company may use in the operation.
  template <class F>
  std::unique_ptr<ServidorDataBase_Intf::ListaPerifericos> ListaPerifericos(const char* nome,
                                                                            const char* sqlPerifericos,
                                                                            int32_t operacao, F&& parametros);
};

}  // namespace dbclient
