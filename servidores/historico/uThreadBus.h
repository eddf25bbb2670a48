#pragma once
// ThreadBus: forwards the stored history, vehicle by vehicle, every 500 ms: through the broker
// ("recebeHistoricos" to "Bridge.HistoricosRastreamento", dates as text, and "ReceberHistoricos"
// to the collection-status feeder, dates as numbers). A batch that cannot go (broker down) is
// dropped, as the partner's consumers expect only the current flow.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorTramix_Intf.h"
#include "plataforma/http/clientes/ServicoBus_dbDisp.h"
#include "servidores/historico/uProcessarHistorico.h"

class TGerenteComunicacao;

namespace hist {

// One vehicle of the forwarding list (MontaListaHistoricoTramix).
std::unique_ptr<ServidorTramix_Intf::VeiculoTramix_dbDisp> MontaListaHistoricoTramix(
    const TInfoVeiculo& info, const DBDispositivos_Intf::ListaPontosBaixaHistorico& pontos,
    const DBDispositivos_Intf::TLocalizacaoZORO& posicao);

// How the forwarding goes: the partner's SOAP service (remote-call mode) or the broker.
struct TConexaoSrvBus {
  bool RO = false;
  std::string Url;
  ServidorTramix_Intf::ConfiguracaoServicoBus Servico;
};

class ThreadBus {
public:
  ThreadBus(TGerenteComunicacao& gerente, TNorvaleLogger& logPrincipal, std::function<bool()> ligado,
            TConexaoSrvBus conexao = {});
  ~ThreadBus();
  void RecebeHistorico(const TInfoVeiculo& info, const DBDispositivos_Intf::ListaPontosBaixaHistorico& pontos,
                       const DBDispositivos_Intf::TLocalizacaoZORO& posicao);
  void Terminar() { thread_.request_stop(); }
  bool Terminado() const { return terminado_.load(); }
  uint64_t Enviados() const { return enviados_.load(); }

private:
  void Execute(std::stop_token st);
  void RegistrarErro();
  void EnviaListaServidorTramix(ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp& envio);
  TGerenteComunicacao& gerente_;
  TConexaoSrvBus conexao_;
  // The partner's proxy with its message and channel, made on first use (the thread's own).
  std::unique_ptr<plataforma::http::MensagemSoap> mensagem_;
  std::unique_ptr<plataforma::http::CanalHttp> canal_;
  std::unique_ptr<ServidorTramix_Intf::TServicoBus_dbDisp_Proxy> servidorRemotoBus_;
  TNorvaleLogger& log_;
  std::function<bool()> ligado_;
  std::mutex area_;
  ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp pendentes_;
  std::atomic<int> erros_{0};
  std::atomic<bool> terminado_{false};
  std::atomic<uint64_t> enviados_{0};
  std::jthread thread_;
};

}  // namespace hist
