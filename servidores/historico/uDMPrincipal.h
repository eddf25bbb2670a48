#pragma once
// TdmPrincipal of the history store: settings (".dat", ".con", "ConfigNorvaleServers.dat"), the
// start-up pass every 10 s on the main loop (forwarding thread, history workers, command builder,
// command sender towards the application server, broker), the per-vehicle distribution of the
// packets over the workers, and an orderly stop.
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"
#include "servidores/historico/uProcessarEnvioComandos.h"
#include "servidores/historico/uProcessarHistorico.h"
#include "servidores/historico/uThreadBus.h"

namespace hist {

inline constexpr const char* kAplicacao = "DBDispositivosHistorico";
// Role of the history store's database connection (setting [Configuracoes] RoleBD): its own,
// holding what its statements need (bd/900_direitos.sql).
inline constexpr const char* kRolePadrao = "historico";

struct TOpcoesDM {
  std::filesystem::path Pasta;  // the program folder: ".dat", ".con", Logs/
  std::string Programa = "GravadorHistorico";
  bool IniciarBroker = true;
  std::chrono::milliseconds IntervaloPasso{10000};
  std::chrono::milliseconds IntervaloPassoFalho{3000};
  std::chrono::milliseconds PrimeiroPasso{300};
};

// Per-vehicle distribution: one worker per serial at a time, at most `maximo` workers, new
// serials spread over them in turn.
class TDistribuidorHistoricoVeiculos {
public:
  using TFabrica = std::function<std::shared_ptr<TProcessarHistorico>(int32_t numero)>;
  TDistribuidorHistoricoVeiculos(int maximo, TFabrica fabrica) : maximo_(maximo), fabrica_(std::move(fabrica)) {}
  std::shared_ptr<TProcessarHistorico> getThread(const std::string& numeroSerie);
  void AtualizarListaVeiculos();
  std::string ResumoHistoricos();
  void Finalizar();
  std::vector<std::shared_ptr<TProcessarHistorico>> Workers();

private:
  int maximo_;
  TFabrica fabrica_;
  std::mutex m_;
  std::vector<std::shared_ptr<TProcessarHistorico>> workers_;
  std::map<std::string, size_t> porSerie_;
  size_t proximo_ = 0;
};

// Packets reach the workers in the order the broker delivered them, although their handlers
// read them in parallel (a long download takes longer to read than the short packet after it,
// and a vehicle's points must be stored in order: a later point stored first makes the earlier
// ones look like duplicates). The reader makes the handlers in delivery order; each takes a
// ticket then, and hands its packet over (or gives the ticket up) when read.
class TSequenciador {
public:
  uint64_t Reservar();
  // Runs the hand-overs in ticket order; an empty one only gives its ticket up.
  void Entregar(uint64_t ticket, std::function<void()> acao);

private:
  std::mutex m_;
  uint64_t proximoReservar_ = 0, proximoEntregar_ = 0;
  std::map<uint64_t, std::function<void()>> prontos_;
};

class TdmPrincipal {
public:
  TSequenciador& Sequenciador() { return sequenciador_; }
  TdmPrincipal(asio::io_context& io, TOpcoesDM opcoes);
  ~TdmPrincipal();
  void Iniciar();
  void Parar();

  // Broker entries (handler threads).
  void ProcessarHistorico(TPacoteHistorico pacote);
  // The new command code, -1 when the request could not be queued or no code was drawn.
  int64_t InserirBaixaHistorico(TSolicitacaoBaixaHist solicitacao);
  void RegistrarFinalizacaoBHR(const std::string& numeroSerie, int64_t codigo);
  // A device-command code from GEN_COMANDOS_DISPOSITIVOS on the module's own connection (any
  // thread, one at a time); -1 while closing or after a failure.
  int64_t getCodigoComandoDispositivo();
  void AtualizarVeiculos();
  void TestarConexao(int origem);
  // The general settings the supervision sent ("InformarConfiguracoesGerais"): log level,
  // replication, broker host, port and log level; applied on the main loop.
  void AplicarConfiguracoesGerais();
  bool UsuarioComandosAutorizado(const std::string& usuario);
  size_t TamanhoMaximoMensagem() const { return tamanhoMaximoMensagem_; }
  bool VerificarReplicado(const std::string& numeroSerie);

  TNorvaleLogger& Log() { return *log_; }
  TGerenteComunicacao& Gerente() { return gerente_; }
  bool ModoDepuracao() const;
  bool ServidorTramixLigado() const { return servidorTramixLigado_; }
  std::atomic<bool> InserirComandoHistorico{true};
  int32_t KMCorteHistorico() const { return kmCorte_; }
  int MaximoThreads() const { return maximoThreads_; }
  uint64_t Passos() const { return passos_.load(); }
  std::shared_ptr<TProcessarEnvioComandos> EnvioComandos();
  std::shared_ptr<TDistribuidorHistoricoVeiculos> Distribuidor();
  std::shared_ptr<ThreadBus> Bus();
  // The operator window's part (main thread): the replication switch with its [IGNORADOS] list
  // (forced: the list read again, the switch kept), and the command sender's status.
  bool Replicado() const { return replicado_.load(); }
  void AtualizarReplicacao(bool replicado, bool forcar);
  std::shared_ptr<TProcessarCMD_DBC> CMD();
  // The partner connection as the window shows it: the BUS switch of the servers' file, and the
  // operator's switch, mode ("RO" or "AMQ") and URL. A change of those is written to
  // [ServidorProcessosTramix] and restarts the forwarding thread (the next pass makes it again).
  bool BusHabilitado() const { return bus_; }
  void AplicarConexaoBus(bool ligado, const std::string& tipo, const std::string& url);

private:
  void CarregarConfigIni();
  void LerHabilitadoBus();
  void AgendarPasso(std::chrono::milliseconds atraso);
  void LigarServidor();
  dbd::TContextoProcessar Contexto();
  TServicosHistorico Servicos();

  asio::io_context& io_;
  TOpcoesDM opcoes_;
  std::unique_ptr<TNorvaleLogger> log_, logLeitor_, logEscritor_;
  TGerenteComunicacao gerente_;
  TConfigServidoresStomp configStomp_;
  dbd::TConfigBanco configBanco_;
  std::shared_ptr<plataforma::bd::TEstadoBanco> estadoBanco_;
  std::atomic<bool> fechando_{false};
  std::atomic<uint64_t> passos_{0};
  bool vigiaIniciada_ = false, gmtPedido_ = false;
  int maximoThreads_ = 10;
  int32_t kmCorte_ = 2000;
  bool bus_ = false, envioHistoricos_ = false, tramixLigado_ = false, servidorTramixLigado_ = false;
  std::string tipoConexao_ = "RO", url_;
  ServidorTramix_Intf::ConfiguracaoServicoBus servicoBus_;
  size_t tamanhoMaximoMensagem_ = 4 * 1024 * 1024;
  std::mutex mUsuarios_;
  std::vector<std::string> usuariosComandos_{"norvale"};
  std::atomic<bool> replicado_{false};
  std::mutex mIgnorados_;
  std::vector<std::string> ignorados_;
  std::mutex mCodigo_;
  std::unique_ptr<plataforma::bd::TBancoDados> bdCodigo_;
  std::mutex mRefs_;
  std::shared_ptr<TProcessarEnvioComandos> envio_;
  std::shared_ptr<TProcessarCMD_DBC> cmd_;
  std::shared_ptr<TDistribuidorHistoricoVeiculos> distribuidor_;
  std::shared_ptr<ThreadBus> bus_thread_;
  TSequenciador sequenciador_;
  asio::steady_timer tmrLigaServidor_, tmrTestConex_;
  std::atomic<int> testePendente_{0};
};

TdmPrincipal* dmPrincipal();

}  // namespace hist
