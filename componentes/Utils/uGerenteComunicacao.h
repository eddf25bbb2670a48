#pragma once
// The communication manager: the one entry point a program uses for the broker. It starts and
// restarts the program's reader and writer, tells whether they run, passes settings changes to
// them, and offers the send routines (EnviarMensagemServidores for a ready body, the
// SolicitarInformacao family, which builds the JSON body from named values and contract objects).
//
// A daemon's host, on the service frame's main loop:
//
//   TConfigServidoresStomp cfg;                         // from its ".dat": LerConfiguracaoActiveMQ
//   cfg.ClasseProcessarLeitura = ClasseProcessarSolicitacoes<TMeuTratador>();
//   cfg.Aplicacao = "DBDispositivos";
//   cfg.LogEscritor = logEscritor.get(); cfg.LogLeitor = logLeitor.get();
//   auto& gerente = GerenteComunicacao();
//   gerente.DefinirLacoPrincipal(&contexto.Io());       // handler completions run there
//   gerente.IniciarVigia(contexto.Io(), cfg);           // start now, then the watchdog every second
//   ...
//   gerente.Canal().SolicitarInformacao("", "ServidorProcessos", "InformarNovosPeriodicos", lista);
//   ...
//   gerente.Encerrar();                                 // in the stop routine, before the loggers go
//
// Objects: TGerenteComunicacao is one manager (GerenteComunicacao() is the process's default;
// tests make several). TCanalComunicacao is what the manager shares with every handler: the
// send queue (which outlives each writer), the reply registry (which outlives each reader) and
// the send routines. The manager owns its reader, writer and handler pool and joins them; no
// thread deletes itself.
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uDMProcessarSolicitacoes.h"
#include "componentes/Utils/uLeitorStomp.h"
#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "plataforma/contrato_base/contrato.h"
#include "plataforma/stomp/excecoes_stomp.h"

namespace plataforma::config {
class ArquivoIni;
}
class TPoolTratadores;

// Reads section [ActiveMQ] of a program's settings: Login and Senha (default empty),
// UsuariosConfiguracao (broker users whose "InformarConfiguracoesGerais" is obeyed, separated
// by commas; default "supervisao"), AssinaturaDuravel ("T" turns it on; default off),
// EnvioPersistente ("F" sends unit data non-persistent, for measuring only; default on) and
// TempoLimitePendente (seconds a durably delivered message may stay unacknowledged before the
// reader rebuilds its connection; default 600, written back when missing), LoteTransacao and
// TempoLoteTransacao (grouped sends: at most that many messages per STOMP transaction, default 0,
// 0 or 1 off, gathered for at most that many ms, default 5; both written back when missing).
// usuariosConfiguracaoPadrao is the default of UsuariosConfiguracao: a program that must take
// the settings reports of other programs passes its own (the services window,
// kUsuariosConfiguracaoJanelaServicos).
void LerConfiguracaoActiveMQ(plataforma::config::ArquivoIni& ini, TConfigServidoresStomp& config,
                             std::string_view usuariosConfiguracaoPadrao = "supervisao");
// The services window ("GerenciadorServicoApp") receives "InformarConfiguracoesGerais" from the
// servers themselves (the device store reports its settings there), sent under the servers'
// broker users: those are entitled beside the supervision.
inline constexpr std::string_view kUsuariosConfiguracaoJanelaServicos =
    "supervisao,tunel,portas,gravador,historico,processos,aplicacao";

// The JSON body built from named values, then named contract objects or arrays. Values: null
// gives "", text a string, numbers a number, a date-time a number or, with datasComoTexto, the
// text "yyyy-mm-dd hh:nn:ss", a Boolean true or false; an unassigned value is left out.
// With datasComoTexto a plain double whose upper-cased name contains "DATA" is taken for a
// date-time too (a TDateTime passed as a value is a double), as in contract objects.
// Different counts raise EExternalException (nothing is built). bytesInvalidos, when given,
// receives the number of bytes of ill-formed UTF-8 that went out as Windows-1252 characters.
std::string ArraysToString(const std::vector<std::string>& nomes, const std::vector<contrato::Variant>& valores,
                           const std::vector<std::string>& nomesObjetos,
                           const std::vector<const contrato::TROComplexType*>& objetos, bool datasComoTexto,
                           size_t* bytesInvalidos = nullptr);

class TCanalComunicacao {
public:
  explicit TCanalComunicacao(size_t limiteFila = TFilaStomp::kLimitePadrao);

  // Queues a ready body. While the writer is being re-created the body waits in the queue for
  // the next one; raises only when the queue is full (EFilaCheia) or the manager was never
  // started or has stopped (EEnvioRecusado).
  void EnviarMensagemServidores(const std::string& destinatario, const std::string& destino, const std::string& funcao,
                                const std::string& corpo, bool envioQueue = false);

  // {"Mensagem": the object} (an array: {"Mensagem": [...]}).
  void SolicitarInformacao(const std::string& destinatario, const std::string& destino, const std::string& funcao,
                           const contrato::TROComplexType& objeto, bool envioQueue = false);
  // The named values.
  void SolicitarInformacao(const std::string& destinatario, const std::string& destino, const std::string& funcao,
                           const std::vector<std::string>& nomes, const std::vector<contrato::Variant>& valores,
                           bool envioQueue = false);
  // The named values, then the named objects.
  void SolicitarInformacao(const std::string& destinatario, const std::string& destino, const std::string& funcao,
                           const std::vector<std::string>& nomes, const std::vector<contrato::Variant>& valores,
                           const std::vector<std::string>& nomesObjetos,
                           const std::vector<const contrato::TROComplexType*>& objetos, bool envioQueue = false);
  // {"Mensagem": the text}; an empty text sends an empty body.
  void SolicitarInformacao(const std::string& destinatario, const std::string& destino, const std::string& funcao,
                           const std::string& texto, bool envioQueue = false);
  void SolicitarInformacao(const std::string& destinatario, const std::string& destino, const std::string& funcao,
                           const char* texto, bool envioQueue = false) {
    SolicitarInformacao(destinatario, destino, funcao, std::string(texto), envioQueue);
  }
  // The named objects only.
  void SolicitarInformacaoObjetosRO(const std::string& destinatario, const std::string& destino,
                                    const std::string& funcao, const std::vector<std::string>& nomesObjetos,
                                    const std::vector<const contrato::TROComplexType*>& objetos,
                                    bool envioQueue = false);

  std::string AplicacaoAtual() const;
  void DefinirAplicacao(const std::string& aplicacao);
  void DefinirLogEscritor(TNorvaleLogger* log) { fLogEscritor.store(log); }
  const std::shared_ptr<TFilaStomp>& Fila() const { return fFila; }
  const std::shared_ptr<TRegistroRespostas>& Registro() const { return fRegistro; }

private:
  // ArraysToString, logging on the writer's logger a text that was not UTF-8.
  std::string Corpo(const std::string& destino, const std::string& funcao, const std::vector<std::string>& nomes,
                    const std::vector<contrato::Variant>& valores, const std::vector<std::string>& nomesObjetos,
                    const std::vector<const contrato::TROComplexType*>& objetos, bool datasComoTexto) const;

  std::shared_ptr<TFilaStomp> fFila;
  std::shared_ptr<TRegistroRespostas> fRegistro;
  mutable std::mutex fTrava;
  std::string fAplicacao;
  std::atomic<TNorvaleLogger*> fLogEscritor{nullptr};
};

// Time limits, with the system's values as defaults; tests shorten them.
//
// Restart pacing. A failure found by GerenciamentoIniciado delays the next start by AtrasoFalha.
// Each further failure in a row (a start that fails, or threads that fail again within
// JanelaReinicio of their start, the "30 whole seconds or fewer" of the restart guard, which
// also stops the threads that survive) doubles the delay up to AtrasoMaximo. While failures go
// on, a start first probes the broker's port (a TCP connection closed at once) and makes no
// thread, connection or log line while nothing listens there. So a broker that is down costs a
// probe every AtrasoMaximo at most, and one that is back is rejoined within AtrasoMaximo (plus
// the watchdog's period) of its port opening.
struct TOpcoesGerente {
  std::chrono::milliseconds JanelaReinicio{31000};
  std::chrono::milliseconds AtrasoFalha{1000};
  std::chrono::milliseconds AtrasoMaximo{8000};
  size_t LimiteFila = TFilaStomp::kLimitePadrao;
  std::chrono::seconds PedirParadaHandler{7};
  std::chrono::seconds EsquecerHandler{15};
  // How long Encerrar lets a running writer send what is still queued (the writer's own wait for
  // a receipt): a broker that takes nothing more cannot hold a program's stop longer.
  std::chrono::milliseconds EsperaEnvioParada{10000};
};

// A start found nothing listening at the broker's address (the probe of a restart after
// failures); the next attempt is already scheduled.
class EBrokerInacessivel : public plataforma::stomp::EStompConexao {
public:
  using EStompConexao::EStompConexao;
  const char* ClassName() const noexcept override { return "EBrokerInacessivel"; }
};

class TGerenteComunicacao {
public:
  explicit TGerenteComunicacao(TOpcoesGerente opcoes = {});
  ~TGerenteComunicacao();
  TGerenteComunicacao(const TGerenteComunicacao&) = delete;
  TGerenteComunicacao& operator=(const TGerenteComunicacao&) = delete;

  // The loop where handler completions run (the host's main thread). Without one they run on
  // the handler's pool thread. The loop must outlive the manager.
  void DefinirLacoPrincipal(asio::io_context* io);

  // Starts what is missing (blocks while the restart guard makes it wait). Uses, of the
  // record: ClasseProcessarLeitura, Aplicacao, IdentificadorDestinatario, Ip, Porta,
  // TempoEspera, LogEscritor, LogLeitor, Login, Senha, UsuariosConfiguracao, AssinaturaDuravel. Errors of the
  // thread creations (an unreachable broker) reach the caller.
  void IniciarGerenciamentoComunicacao(const TConfigServidoresStomp& config);
  // The sending-only start (no reader).
  void IniciarGerenciamentoEscrita(const TConfigServidoresStomp& config);
  bool GerenciamentoIniciado();
  // Asks the reader and the writer to stop; does not wait.
  void TerminarGerenciamentoComunicacao();
  void AplicarAlteracaoGerenteComunicacao(const TConfigServidoresStomp& config, TLogLevel nivel);
  // The finishing routine of the reader and the writer.
  void LimparThread(const void* thread);

  void EnviarMensagemServidores(const std::string& destinatario, const std::string& destino, const std::string& funcao,
                                const std::string& corpo, bool envioQueue = false);
  std::string InformacaoLeituraStomp();

  // Starts now and then checks every `periodo` on the loop: when GerenciamentoIniciado is false,
  // starts again (without blocking the loop: the guard's waits are counted by the ticks).
  // Errors are logged on the writer's logger.
  void IniciarVigia(asio::io_context& io, const TConfigServidoresStomp& config,
                    std::chrono::milliseconds periodo = std::chrono::seconds(1), bool apenasEscrita = false);
  // Stops the reader, writer, watchdog and handler pool and waits for them; the manager can be
  // started again afterwards. The destructor does it too. A writer still running first sends
  // what is queued (at most EsperaEnvioParada): the queue goes with the process.
  void Encerrar();

  TCanalComunicacao& Canal() { return *fCanal; }
  const std::shared_ptr<TCanalComunicacao>& CanalCompartilhado() const { return fCanal; }
  // What a waiting requester (TdmProcessarSolicitacoes) is made with.
  TOperacoesRegistro OperacoesRegistro() { return fCanal->Registro()->Operacoes(); }
  bool ApenasEscrita() const { return fApenasEscrita.load(); }
  // Number of threads the watchdog or a start has made so far (reader and writer).
  uint64_t ThreadsCriadas() const { return fThreadsCriadas.load(); }
  // The earliest time of the next start (a zero time_point: none is set) and the failures in a
  // row that set it (see TOpcoesGerente).
  std::chrono::steady_clock::time_point ProximaTentativa();
  int FalhasSeguidas();
  size_t HandlersAtivos();

private:
  using Relogio = std::chrono::steady_clock;
  struct TVigia;

  void RecolherEncerrados();
  void AplicarGuarda();
  std::chrono::milliseconds AtrasoApos(int falhas) const;
  std::chrono::milliseconds RegistrarFalha();
  bool LeitorAnteriorEncerrando();
  void Tentar(const TConfigServidoresStomp& config);
  void ConcluirInicio(const TConfigServidoresStomp& config);
  void TickVigia(const TConfigServidoresStomp& config, bool apenasEscrita);
  void PararVigia();
  void EnviarFilaAntesDeParar();

  TOpcoesGerente fOpcoes;
  std::shared_ptr<TCanalComunicacao> fCanal;
  std::shared_ptr<TPortaConclusao> fConclusao;
  std::shared_ptr<TPoolTratadores> fPool;
  std::mutex fTrava;  // the members below; never held while a thread is joined or created
  std::unique_ptr<TLeitorStomp> Leitor;
  std::unique_ptr<TConexaoStomp> Escritor;
  std::vector<std::unique_ptr<TLeitorStomp>> fLeitoresEncerrados;
  std::vector<std::unique_ptr<TConexaoStomp>> fEscritoresEncerrados;
  std::atomic<bool> fApenasEscrita{false};
  Relogio::time_point FProximaCriacaoThread;  // Relogio::time_point{} when none is set
  Relogio::time_point fUltimoReinicioThreads;
  int fFalhasSeguidas = 0;
  bool fGuardaPendente = false;    // a start completed and no failure was looked at since
  bool fAusenciaRelatada = false;  // the watchdog logged that nothing listens at the broker
  std::atomic<uint64_t> fThreadsCriadas{0};
  std::shared_ptr<TVigia> fVigia;
};

// The process's default manager.
TGerenteComunicacao& GerenteComunicacao();

// The same routines on the default manager, under the names the programs know.
void IniciarGerenciamentoComunicacao(const TConfigServidoresStomp& config);
void IniciarGerenciamentoEscrita(const TConfigServidoresStomp& config);
bool GerenciamentoIniciado();
void TerminarGerenciamentoComunicacao();
void AplicarAlteracaoGerenteComunicacao(const TConfigServidoresStomp& config, TLogLevel nivel);
void EnviarMensagemServidores(const std::string& destinatario, const std::string& destino, const std::string& funcao,
                              const std::string& corpo, bool envioQueue = false);
std::string InformacaoLeituraStomp();
