#pragma once
// Records and plain routines shared by the server programs.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"

// The request-handler base and what the reader hands each new handler are defined with the
// broker reader; here they are only named.
class TProcessarSolicitacoes;
struct TParametrosProcessarSolicitacoes;
// Builds the program's request handler for one received message.
using TClasseProcessarSolicitacoes =
    std::function<std::unique_ptr<TProcessarSolicitacoes>(const TParametrosProcessarSolicitacoes&)>;

// Called by the broker writer and reader as they finish, with their own identity.
using TProcedimentoFinalizacao = std::function<void(const void* thread)>;

// One broker connection, passed from a program's host to the communication manager and its
// threads. The loggers are not owned.
inline constexpr int32_t kPrefetchDuravelPadrao = 16384;
inline constexpr int32_t kLoteTransacaoEstrada = 50;

struct TConfigServidoresStomp {
  TClasseProcessarSolicitacoes ClasseProcessarLeitura;  // empty for a program that only sends
  std::string IdentificadorDestinatario;
  std::string Ip;
  std::string Aplicacao;
  int32_t Porta = 0;
  int32_t TempoEspera = 0;
  bool EnvioQueue = false;
  bool LeituraQueue = false;
  TNorvaleLogger* LogEscritor = nullptr;
  TNorvaleLogger* LogLeitor = nullptr;
  // Broker user of the program (its ".dat", section [ActiveMQ], keys Login and Senha). The
  // password is never written to a log.
  std::string Login;
  std::string Senha;
  // Broker users whose "InformarConfiguracoesGerais" is obeyed (the supervision programs'),
  // as the broker names the sender of each message.
  std::vector<std::string> UsuariosConfiguracao{"supervisao"};
  // Durable subscription ([ActiveMQ] AssinaturaDuravel=T): the reader connects with
  // client-id = IdentificadorDestinatario (Aplicacao when empty) and subscribes under that name
  // with ack:client-individual, so that what is published while the program is down waits for it, and a
  // message is acknowledged only once its handler finished and any work it handed on with the
  // handler's completion token was done (TProcessarSolicitacoes::TokenConclusao).
  bool AssinaturaDuravel = false;
  // [ActiveMQ] TempoLimitePendente (seconds, default 600): on a durable subscription, a message
  // still unacknowledged this long after its delivery (a handler or a worker that never
  // finishes holds back every later acknowledgement, and the broker stops delivering once its
  // prefetch is used up) is logged and the connection rebuilt: the broker delivers again what
  // was not acknowledged, and the writes are idempotent.
  std::chrono::seconds TempoLimitePendente{600};
  // [ActiveMQ] PrefetchDuravel (messages, default kPrefetchDuravelPadrao): on a durable
  // subscription, how many the broker delivers ahead of the acknowledgements. What a program holds
  // unacknowledged the broker keeps in the topic's memory too (about 1.5-2 KB a message), and a
  // topic whose memory limit (128 MB, scripts/broker.sh) is reached throttles every producer of it:
  // the road's programs read one topic and write the next, and the stores answer the AVL server
  // on its own topic, so full prefetches on the road's topics closed a cycle of throttled writers
  // that never freed each other (65,536 messages filled 75-100 % of a topic's limit at 19,000
  // units). 16,384 stays near a quarter of the limit and still holds four of the store's
  // transactions (4,096 rows each).
  int32_t PrefetchDuravel = kPrefetchDuravelPadrao;
  // [ActiveMQ] EnvioPersistente (default T): unit data is sent persistent. Off only to measure
  // what persistence costs: the broker then loses what it holds when it stops.
  bool EnvioPersistente = true;
  // [ActiveMQ] LoteTransacao (messages; 0 and 1: off) and TempoLoteTransacao (ms, default 5):
  // the writer sends in STOMP transactions of up to that many messages, gathered for at most that
  // long, one receipt per COMMIT (TFilaStomp::DefinirLoteTransacao). The programs that forward
  // unit data (the tunnel, the device servers, the stores) default to kLoteTransacaoEstrada: the
  // broker writes a group of persistent messages at once (19,000 units drained 1.3 times as fast,
  // bench/cadeia/README.md); the others, whose messages are requests and answers, to off.
  int32_t LoteTransacao = 0;
  std::chrono::milliseconds TempoLoteTransacao{5};
};

// The broker threads reconnect when the identifier, host, port or wait time change: copies those
// four from `nova` into `atual` when any of them differs, and answers whether one did.
bool AtualizarConexaoStomp(TConfigServidoresStomp& atual, const TConfigServidoresStomp& nova);

// A further broker address (the tunnel's replication).
struct TConfigServidores {
  std::string Host;
  int32_t Port = 0;
  bool Confirmado = false;
  bool Apagar = false;
};

// A device as the store services describe it; they derive their own records from it.
class TInfoDispositivo {
public:
  TInfoDispositivo(std::string numeroSerie, int32_t codigoZORO, std::string numeroSerieZORO, std::string versao,
                   std::string serial, int32_t crcCG)
      : fNumeroSerie(std::move(numeroSerie)),
        fCodigoZORO(codigoZORO),
        fNumeroSerieZORO(std::move(numeroSerieZORO)),
        fVersao(std::move(versao)),
        fSerial(std::move(serial)),
        fCRC_CG(crcCG) {}
  virtual ~TInfoDispositivo() = default;

  const std::string& NumeroSerie() const { return fNumeroSerie; }
  int32_t CodigoZORO() const { return fCodigoZORO; }
  const std::string& NumeroSerieZORO() const { return fNumeroSerieZORO; }
  const std::string& Versao() const { return fVersao; }
  const std::string& Serial() const { return fSerial; }
  int32_t CRC_CG() const { return fCRC_CG; }

private:
  std::string fNumeroSerie;
  int32_t fCodigoZORO;
  std::string fNumeroSerieZORO;
  std::string fVersao;
  std::string fSerial;
  int32_t fCRC_CG;
};

// What a window must offer PosicionarTela; the Qt layer implements it over its widgets.
class ITelaPosicionavel {
public:
  virtual ~ITelaPosicionavel() = default;
  virtual void DefinirTopo(int topo) = 0;
  virtual void DefinirEsquerda(int esquerda) = 0;
};

// Serves the main thread's pending window messages (the Qt layer installs one; daemons have
// none). Aguarde and PosicionarTela call it only on the main thread (DefinirThreadPrincipal).
void DefinirTratadorMensagensPendentes(std::function<void()> tratador);

// Sleeps, then serves pending window messages when called on the main thread.
void Aguarde(uint16_t ms);
// "T" or "F".
std::string BooleanToStr(bool valor);
inline TLogLevel IfThenLevel(bool condicao, TLogLevel a, TLogLevel b) { return condicao ? a : b; }
// Development mode: there is no development-environment window to look for on Linux, so the
// environment variable NORVALE_DESENVOLVIMENTO=1 turns it on; false otherwise (production).
bool AmbienteDesenvolvimentoAtivo();
// "[ActiveMQ] " + the running program's version as "a.b.c" ("a.b.c.d" when d is not 0).
std::string GetBuildInfo();
// The same for a given "a.b.c.d" text.
std::string FormatarBuildInfo(std::string_view versao);
// Nothing when both are -1; else top and left (each 0 when not positive), then pending messages.
void PosicionarTela(ITelaPosicionavel& tela, int topo, int esquerda);
// Equal without regard to case (Portuguese letters included).
bool StringsIguais(std::string_view a, std::string_view b);
// "stError" -> stError, "stWarning" -> stWarning, any other text -> stDebug (case ignored).
TLogLevel LeitorNivelLog(std::string_view texto);
// <program folder>/ConfigNorvaleServers.dat
std::string getCaminhoConfigServers();
// "dd/mm/yyyy hh:nn:ss"
std::string DateTimeToStrSec(TDateTime dataHora);
// A multi-threaded logger at stDebug whose folder lies under the program's Logs folder.
// passo is overwritten with its initial value + the step in progress, for the caller's error log.
std::unique_ptr<TNorvaleLogger> CriarLogger(std::string_view pasta, std::string_view prefixo, std::string& passo);
// The text with "." appended up to 25 characters; longer texts unchanged.
std::string CompletarComPontos(std::string_view texto);
// The broker users whose functions of each kind a program obeys when its settings name none (one
// user per program kind, made by scripts/broker.sh from scripts/broker_destinos.conf): the
// broker stamps every message with its sender's user, so a program checks that, never the
// Sender text. "norvale", the broker's administration account, which no program runs as, is in
// none of them: an operator who sends as it names it in the receiver's setting.
// Commands and requests to the units, obeyed by the tunnel: the device servers and the operator
// tools (the firmware updater writes to it).
inline constexpr std::string_view kUsuariosComandosTunel = "portas,ferramentas";
// "ReceberComandos" and the other unit commands, obeyed by the device servers: the application
// server and the operator tools.
inline constexpr std::string_view kUsuariosComandosPortas = "aplicacao,ferramentas";
// Unit data changes, command builds and registry reloads, obeyed by the device-data store: the
// device servers, the application server and the operator tools.
inline constexpr std::string_view kUsuariosComandosGravador = "portas,aplicacao,ferramentas";
// History downloads and download requests, obeyed by the history store.
inline constexpr std::string_view kUsuariosComandosHistorico = "portas,processos,aplicacao,ferramentas";
// Stored history and the sector status macros, obeyed by the collection-status feeder.
inline constexpr std::string_view kUsuariosComandosColeta = "historico,gravador";
// News of the other servers and command status, obeyed by the application server.
inline constexpr std::string_view kUsuariosComandosAplicacao = "gravador,portas,processos,historico";
// Reload orders and address answers, obeyed by the processing server: the application server.
inline constexpr std::string_view kUsuariosAplicacaoProcessos = "aplicacao";
// Answers the firmware updater takes: the tunnel, the device servers and the stores.
inline constexpr std::string_view kUsuariosRespostasFirmware = "tunel,portas,gravador,historico";
// Settings reports the services window takes: every server program's.
inline constexpr std::string_view kUsuariosServidores = "tunel,portas,gravador,historico,processos,aplicacao";
// The broker users of a comma-separated list, spaces trimmed, empty names left out.
std::vector<std::string> ListaUsuariosBroker(std::string_view texto);
// "a:b" as a / b; "01:01" is 1; a missing or non-integer part counts as 1; b = 0 raises EZeroDivide.
double RazaoTexto(std::string_view texto);
