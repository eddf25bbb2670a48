#pragma once
// The watchdog (VigiaServicos): keeps every installed server program in the state the operators
// chose, restarts chosen programs daily at the weekday's time, restarts the name service when it
// stops answering, passes the shared settings to the servers and keeps the memory monitor up.
//
// Its cycle runs on a thread of its own, one pass a second (plus the pass's own time); every wait
// of a pass ends as soon as the program is asked to stop. The broker side is handled by
// TProcessarSolicitacoesGSService on the framework's handler threads, which only fill the
// hand-over slots and raise the flags that the next pass serves.
//
// Settings: VigiaServicos.dat in the program's folder
//   [ActiveMQ] IP, Porta, Identificador, LogLevel, Login, Senha, UsuariosConfiguracao (the broker
//              users whose configuration functions are obeyed; default "supervisao")
//   [Servicos] Tabela (the table of installed services; default Servicos.dat in the folder)
//   [ServidorNomes] Host (127.0.0.1), Porta (10100), TempoLimite (seconds a call may take, 10)
//   [Vigia] EsperaInicial (ms before the first pass, 10000), PausaInicioServico (ms, 5000),
//           PrimeiraVerificacaoNomes (s after the start, 120), IntervaloVerificacaoNomes (s, 60)
//   [Conexao], [RESTART]: the execution flags and the restart schedule.
#include <asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "componentes/norvale/NorvaleSemaphore.h"
#include "plataforma/remoto/tls.h"
#include "supervisao/ControleServicos.h"
#include "componentes/Utils/ServiceManager.h"

namespace supervisao {

// The shared settings as "InformarConfiguracoesGerais" carries them, checked before use.
struct TConfiguracoesGerais {
  int Log = 1;
  std::string HostAMQ;
  int PortaAMQ = 0;
  int LogAMQ = 1;
  bool Replicado = false;
};
// Empty when the values may be written into settings files; else why not. A host is a name or
// an address of letters, digits, ".", "-", "_" and ":" only (no line breaks, no "=" or "[").
std::string ValidarConfiguracoesGerais(const TConfiguracoesGerais& c);

// The execution step: each of the seventeen services to its flags (started when wanted and
// stopped, stopped when unwanted and running; nothing awaited), then `aplicacao` with whether
// the map service's socket application is wanted.
void TratarExecucaoServicos(TGerenciadorServicos& servicos, const TConfigExecuteServers& run,
                            const TConfigNorvaleServers& switches, TNorvaleLogger* log,
                            const std::function<void(bool)>& aplicacao);
// The socket application ("PSocket" in the table, its instance on its folder): started from the table
// when wanted; when unwanted, `desligar` (the broker's "Desligar"), then SIGTERM to its instance.
void ControlarAplicacao(TGerenciadorServicos& servicos, bool ligado, const std::function<void()>& desligar);

class TGrupoTerviaGerenciadorServicos {
public:
  // pasta: the program's folder; io: the frame's main loop (the broker manager's watchdog runs there).
  TGrupoTerviaGerenciadorServicos(std::filesystem::path pasta, asio::io_context& io);
  ~TGrupoTerviaGerenciadorServicos();

  // ServiceCreate: loggers, flags, and the cycle thread, whose deferred start-up runs first.
  void Iniciar();
  // ServiceStop: ends every wait, joins the cycle, stops the memory monitor.
  void Parar();

  // Hand-over from the handler threads (under the semaphores; a time-out raises).
  void ReceberConfigServers(const TConfigNorvaleServers& r);
  void ReceberExecuteServers(const TConfigExecuteServers& r);
  void ReceberRestartServers(const TConfigRestartServers& r);
  void MarcarEnviarDisponiveis() { fEnviarDisponiveis = true; }
  void MarcarEnviarLigados() { fEnviarLigados = true; }
  void MarcarEnviarRestart() { fEnviarRestart = true; }
  void MarcarReiniciarUI0();
  void SolicitarConfiguracoesGerais();

  TNorvaleLogger& Log() { return *fLog; }
  // The process's watchdog, for the handlers.
  static TGrupoTerviaGerenciadorServicos* Atual() { return sAtual.load(); }

private:
  void Executar(std::stop_token parada);
  void InicializarGerenciador();
  void Ciclo();
  void TratarAMQ();
  void ReiniciarConfigs();
  void TratarServidorNomes();
  void TratarDBClientWeb();
  bool TratarRestartServicos();
  void TratarExecucaoServicos();
  void ControlarAplicacao(bool ligado);
  void FecharAplicacaoMapLink();
  void EnviarRestartServicos();
  void EnviarServicosDisponiveis();
  void EnviarServidorLigado();
  void PropagarConfiguracoesGerais();
  void ReiniciarServicoUI0();
  void ControlarMonitorMemoria(bool ligar);
  bool Enviar(const std::string& destino, const std::string& funcao, const TMembros& membros);

  std::filesystem::path fPasta;
  std::filesystem::path fArquivoDat;
  asio::io_context& fIo;
  std::unique_ptr<TNorvaleLogger> fLog, fLogEscritor, fLogLeitor;

  // Settings read at the deferred start.
  TConfigServidoresStomp fConfigStomp;
  std::string fHostNomes = "127.0.0.1";
  int fPortaNomes = 10100;
  std::optional<remoto::TlsCliente> fTlsNomes;  // none: plain TCP ([ServidorNomes] SemTLS=T)
  std::chrono::milliseconds fTempoLimiteNomes{10000};
  std::chrono::milliseconds fEsperaInicial{10000};
  std::chrono::seconds fPrimeiraVerificacaoNomes{120};
  std::chrono::seconds fIntervaloNomes{60};
  std::filesystem::path fTabela;

  std::unique_ptr<TControleConfigNorvaleServers> fConfigServers;
  std::unique_ptr<TControleExecuteServers> fExecuteServers;
  std::unique_ptr<TControleRestartServers> fRestartServers;
  std::unique_ptr<TControleConfigNorvaleServers> fNovoConfig;
  std::unique_ptr<TControleExecuteServers> fNovoExecute;
  std::unique_ptr<TControleRestartServers> fNovoRestart;
  std::unique_ptr<TNorvaleSemaphore> fSemaforoRestart, fSemaforoExecute, fSemaforoConfig;
  std::atomic<bool> fEnviarDisponiveis{true}, fEnviarLigados{true}, fEnviarRestart{true}, fReiniciarUI0{false};
  std::atomic<bool> fVigiaBrokerIniciado{false};
  bool fBrokerOk = false;
  bool fInicializado = false;

  using Relogio = std::chrono::steady_clock;
  std::optional<Relogio::time_point> fUltimaVerificacaoMemoria;
  Relogio::time_point fProximaVerificacaoNomes, fProximaVerificacaoWeb, fProximaVerificacaoRestart;
  std::string fHostWeb = "127.0.0.1";
  int fPortaWeb = 8093;
  int fTagWeb = 0;

  TServiceManager fGerenciador;
  std::unique_ptr<TGerenciadorServicos> fServicos;
  std::jthread fCiclo;
  static std::atomic<TGrupoTerviaGerenciadorServicos*> sAtual;
};

class TProcessarSolicitacoesGSService : public TProcessarSolicitacoes {
public:
  explicit TProcessarSolicitacoesGSService(const TParametrosProcessarSolicitacoes& p);

protected:
  void ProcessarRespostaComando() override;

private:
  bool Autorizado() const;
  std::vector<std::string> fUsuariosSupervisao;
};

}  // namespace supervisao
