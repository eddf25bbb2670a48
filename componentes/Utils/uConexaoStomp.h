#pragma once
// TConexaoStomp: the thread that owns a program's sending connection to the broker, and
// TFilaStomp, the queue it sends from.
//
// The queue belongs to the communication manager, not to the writer: a writer that dies (lost
// broker, three failed passes) is replaced by a new one that takes the same queue over, so
// nothing queued is lost with it. A message leaves the queue only when the broker confirmed it:
// the writer sends in batches, asks for a receipt on the last frame of each batch (the broker
// handles a connection's frames in order, so that receipt confirms the whole batch) and, after
// any failure, sends again from the first unconfirmed message. After a broker crash some
// messages may therefore arrive twice; none is lost.
//
// A destination the broker refuses (its user has no right to write it) must not hold up the
// others: on each connection the writer's first message to a destination goes as a probe, last
// of its batch with that batch's receipt, and nothing more goes to that destination until the
// broker has answered it. Refused (an ERROR naming the receipt), the probe and every message of
// its destination are set aside in the queue (TFilaStomp::Reter), the other destinations keep
// flowing, the refusal is logged at most once a minute per destination, and the set-aside
// messages go out again at the next connection and every IntervaloRetidas, until the broker
// takes them.
//
// Grouped sends (TFilaStomp::DefinirLoteTransacao, the programs' [ActiveMQ] LoteTransacao and
// TempoLoteTransacao): each batch goes as one STOMP transaction of up to LoteTransacao messages,
// gathered for at most TempoLoteTransacao once the first is waiting, with one receipt, on its
// COMMIT. The broker writes a persistent group to disk once instead of once per message; the
// subscribers get the same messages, one by one. The messages of a group leave the queue (and
// what they came from is acknowledged) only with the COMMIT's receipt; a refused COMMIT, like a
// lost connection, sends the whole group again (the writes it carries are idempotent). A probe
// never goes inside a group: it goes alone, with its own receipt, so that a refusal names it
// and only its destination is set aside.
//
// Only one writer at a time sends from a queue: a new writer waits until the old one has let go.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "componentes/norvale/NorvaleSemaphore.h"
#include "plataforma/base/excecoes.h"

namespace plataforma::stomp {
class ClienteStomp;
}
class TConclusaoMensagem;

// "/queue/norvale." + name when queue delivery is asked and the name holds "Bridge.", else
// "/topic/norvale." + name.
std::string TipoEnvio(bool envioQueue, std::string_view nome);

// A queued message, immutable once queued (shared between the queue and the batch in flight).
struct TItemStomp {
  TItemStomp(std::string destinatario, std::string topicoEscrita, std::string topicoResposta, std::string nomeFuncao,
             std::string mensagemEnviada, bool envioQueue, bool persistente = false,
             std::shared_ptr<TConclusaoMensagem> conclusao = {}, std::string identificadorEnvio = {})
      : Destinatario(std::move(destinatario)),
        TopicoEscrita(std::move(topicoEscrita)),
        TopicoResposta(std::move(topicoResposta)),
        NomeFuncao(std::move(nomeFuncao)),
        MensagemEnviada(std::move(mensagemEnviada)),
        EnvioQueue(envioQueue),
        Persistente(persistente),
        Conclusao(std::move(conclusao)),
        IdentificadorEnvio(std::move(identificadorEnvio)),
        Destino(TipoEnvio(EnvioQueue, TopicoEscrita)) {}
  std::string Destinatario;
  std::string TopicoEscrita;
  std::string TopicoResposta;
  std::string NomeFuncao;
  std::string MensagemEnviada;
  bool EnvioQueue;
  // Sent with "persistent:true": the broker keeps it on disk until every durable subscriber
  // has acknowledged it.
  bool Persistente;
  // The received message this one was made from: held until the broker confirms this one, so
  // the received message is acknowledged only after what it produced is safe on the broker.
  std::shared_ptr<TConclusaoMensagem> Conclusao;
  // The sender's lasting name of the message (the "IdentificadorEnvio" header; empty: none). It
  // rides beside the body, never in it, so the body keeps exactly the members its readers expect.
  std::string IdentificadorEnvio;
  // The broker destination it is sent to (TipoEnvio).
  std::string Destino;
};

// What the messages queued on this thread carry while the scope lives (scopes nest; the inner
// one wins). The road that carries unit data opens one around each message's work:
//
//   TEscopoEnvio escopo(item.Conclusao, true);   // persistent, and the source held until confirmed
//   Canal().SolicitarInformacao(...);
//
// Inside a scope that holds a completion token, a send that finds no writer or a full queue
// waits (up to TFilaStomp::EsperaDuravel) instead of being refused at once: the broker's prefetch
// bounds how much work can wait like this. A send that fails even so marks the source message
// as failed (TConclusaoMensagem::MarcarFalha), so that it is never acknowledged and the broker
// delivers it again.
class TEscopoEnvio {
public:
  TEscopoEnvio(std::shared_ptr<TConclusaoMensagem> conclusao, bool persistente);
  ~TEscopoEnvio();
  TEscopoEnvio(const TEscopoEnvio&) = delete;
  TEscopoEnvio& operator=(const TEscopoEnvio&) = delete;

  // The innermost scope of this thread (null: none).
  static const TEscopoEnvio* Atual();
  const std::shared_ptr<TConclusaoMensagem>& Conclusao() const { return fConclusao; }
  bool Persistente() const { return fPersistente; }

private:
  std::shared_ptr<TConclusaoMensagem> fConclusao;
  bool fPersistente;
  const TEscopoEnvio* fAnterior;
};

// The lasting name the messages queued on this thread carry while the scope lives, in their
// "IdentificadorEnvio" header (scopes nest; the inner one wins; an empty name sends none). A
// sender that may post one message again as a new broker message (the tunnel's replay of its
// journal after a crash) names it so, and a store tells the copy from a new send:
//
//   TEscopoIdentificador nome(envio.IdentificadorEnvio);
//   publicador.Publicar(...);
class TEscopoIdentificador {
public:
  explicit TEscopoIdentificador(std::string identificador);
  ~TEscopoIdentificador();
  TEscopoIdentificador(const TEscopoIdentificador&) = delete;
  TEscopoIdentificador& operator=(const TEscopoIdentificador&) = delete;

  // The innermost scope's name (empty: none).
  static const std::string& Atual();

private:
  std::string fIdentificador;
  const TEscopoIdentificador* fAnterior;
};

// The header that carries it.
inline constexpr const char* kCabecalhoIdentificadorEnvio = "IdentificadorEnvio";

// Enviar refused: a closed queue (no writer was ever made, or the manager stopped), a stopping
// writer called directly, or a full queue.
NORVALE_EXCECAO(EEnvioRecusado, Exception);
// The refusal of a full queue (the broker is there, it only takes messages in slower).
NORVALE_EXCECAO(EFilaCheia, EEnvioRecusado);
NORVALE_EXCECAO(EInvalidOperation, Exception);

// The body as it may be written to a log: members whose name holds "senha" or "password" (any
// case, at any depth) shown as "***". A body that is not JSON but holds one of those words is
// replaced whole by "***".
std::string MascararSenhas(std::string_view corpo);
// Would the logger write a line of that level? (checked before building costly lines)
bool NivelRegistrado(const TNorvaleLogger* log, TLogLevel nivel);

// How long a send inside a scope with a completion token waits for a writer or for room, by default.
inline constexpr std::chrono::milliseconds kEsperaEnvioDuravel{30000};

class TFilaStomp {
public:
  static constexpr size_t kLimitePadrao = 100000;

  explicit TFilaStomp(size_t limite = kLimitePadrao);
  TFilaStomp(const TFilaStomp&) = delete;
  TFilaStomp& operator=(const TFilaStomp&) = delete;

  // Producers. Queues the item; raises EFilaCheia when the queue is full, and EEnvioRecusado
  // when the queue is closed (no writer was ever given it, or Fechar); raises the lock's
  // EExternalException after three timed-out waits. While a writer is being re-created (none
  // now, one had the queue and it was not closed) the item is queued and waits there for the
  // next writer. Answers the item's position in the queue (1-based). With a positive
  // `espera`, a closed or full queue is waited for up to that long before the refusal.
  size_t Adicionar(std::shared_ptr<const TItemStomp> item, std::chrono::milliseconds espera = {});

  // The writer that may be fed (0: none). A writer opens the queue; it stays open between
  // writers until Fechar.
  void DefinirEscritor(uint64_t id) {
    fEscritor.store(id);
    if (id != 0) fAberta.store(true);
  }
  // No writer will come again (the manager stopped): sends are refused from now on, and what is
  // queued stays for a writer that opens the queue again.
  void Fechar() { fAberta.store(false); }
  bool Aberta() const { return fAberta.load(); }
  // Clears it when it is still that writer.
  void RetirarEscritor(uint64_t id) {
    uint64_t esperado = id;
    fEscritor.compare_exchange_strong(esperado, 0);
  }
  bool TemEscritor() const { return fEscritor.load() != 0; }

  // Writer side.
  std::timed_mutex& Dono() { return fDono; }
  // The next messages not sent yet (at most maxItens, and no more bytes than maxBytes unless
  // one message alone is bigger); they count as sent. With `aceitos`, the batch ends at the first
  // message whose destination is not in it (that message included: the writer's probe).
  // With `sondaSozinha` too, such a message goes in a batch of its own: the batch before it ends
  // before it.
  std::vector<std::shared_ptr<const TItemStomp>> ProximoLote(size_t maxItens, size_t maxBytes,
                                                             const std::unordered_set<std::string>* aceitos = nullptr,
                                                             bool sondaSozinha = false);
  bool TemNaoEnviados();
  size_t NaoEnviados() const { return fNaoEnviados.load(); }
  // The first n messages were confirmed by the broker: they leave the queue.
  void Confirmar(size_t n);
  // Everything unconfirmed is to be sent again.
  void Reenviar();
  // Waits until some message (at least `minimo`) is not sent yet, at most `espera` or until the
  // stop request. Producers wake the writer only when the first message is waiting and when a
  // group's worth is, not at every message.
  void AguardarItens(std::chrono::milliseconds espera, const std::stop_token& parar, size_t minimo = 1);

  // Grouped sends: at most `itens` messages in a transaction, gathered for at most `tempo` (see
  // the writer). One message or fewer: each batch goes without a transaction, a receipt on its
  // last frame.
  void DefinirLoteTransacao(size_t itens, std::chrono::milliseconds tempo) {
    fLoteTransacao = itens;
    fTempoLoteTransacao = tempo;
  }
  size_t LoteTransacao() const { return fLoteTransacao.load(); }
  std::chrono::milliseconds TempoLoteTransacao() const { return fTempoLoteTransacao.load(); }

  // Destinations the broker refused. Reter sets aside every message of `destino` still in the
  // queue (sent or not; the writer confirms what went before the refused one first) and every
  // one queued for it from now on, keeping their order; answers how many are set aside for it.
  // Set-aside messages keep their completion tokens, so what they came from is never
  // acknowledged for them (the broker, or the tunnel's journal, brings it again after a restart of
  // the program); Tamanho and ConfirmadasAteOUltimo leave them out (a stop does not wait for
  // them). Their room is a second limit of Limite() messages: past it a send to a refused
  // destination is refused as a full queue, and the other destinations go on.
  size_t Reter(const std::string& destino);
  // Puts the set-aside messages of each destination whose wait (IntervaloRetidas since its
  // refusal) is over, or of every destination with `todas`, back at the end of the queue in
  // their order; answers each destination given back with its count.
  std::vector<std::pair<std::string, size_t>> LiberarRetidas(bool todas);
  // Messages set aside now, in all or for one destination.
  size_t Retidas() const { return fTotalRetidas.load(); }
  size_t Retidas(const std::string& destino);
  std::chrono::milliseconds IntervaloRetidas() const { return fIntervaloRetidas.load(); }
  void DefinirIntervaloRetidas(std::chrono::milliseconds intervalo) { fIntervaloRetidas = intervalo; }
  // Whether a refusal of `destino` is to be logged now: once a minute per destination, whatever
  // writer sees it. `suprimidas` answers the refusals left unlogged since the last line.
  bool RegistrarRecusa(const std::string& destino, uint64_t& suprimidas);
  // The broker took a message of `destino`: true when it had been refused before (logged once).
  bool RegistrarAceite(const std::string& destino);

  size_t Tamanho();
  // Messages confirmed since the queue was made, and the number they reach once everything
  // queued now is confirmed too.
  uint64_t Confirmadas() const { return fConfirmadas.load(); }
  uint64_t ConfirmadasAteOUltimo();
  size_t Limite() const { return fLimite; }
  // How long a send inside a scope with a completion token waits for a writer or for room.
  std::chrono::milliseconds EsperaDuravel() const { return fEsperaDuravel; }
  void DefinirEsperaDuravel(std::chrono::milliseconds espera) { fEsperaDuravel = espera; }
  // Whether the messages asked to be persistent are sent so (EnvioPersistente).
  bool EnvioPersistente() const { return fEnvioPersistente.load(); }
  void DefinirEnvioPersistente(bool sim) { fEnvioPersistente = sim; }

private:
  friend struct TAcessoFilaTeste;  // tests hold the lock to see a producer's waits run out
  TNorvaleSemaphore AcessoLista{"scAcessoListaStomp", 1500};
  std::deque<std::shared_ptr<const TItemStomp>> Lista;  // oldest first; guarded by AcessoLista
  size_t fEnviados = 0;                                 // the first fEnviados were sent, not confirmed
  size_t fLimite;
  std::chrono::milliseconds fEsperaDuravel;
  std::atomic<bool> fEnvioPersistente{true};
  std::atomic<size_t> fLoteTransacao{0};  // off until the program's settings turn it on
  std::atomic<std::chrono::milliseconds> fTempoLoteTransacao{std::chrono::milliseconds(5)};
  std::atomic<uint64_t> fEscritor{0};
  std::atomic<bool> fAberta{false};
  std::timed_mutex fDono;
  std::mutex fTravaSinal;
  std::condition_variable_any fSinal;
  std::atomic<size_t> fNaoEnviados{0};
  std::atomic<uint64_t> fConfirmadas{0};  // changed under AcessoLista
  struct TRetidas {
    std::deque<std::shared_ptr<const TItemStomp>> Itens;  // oldest first
    std::chrono::steady_clock::time_point Proxima;        // when they go back to the queue
  };
  std::map<std::string, TRetidas> fRetidas;  // by destination; guarded by AcessoLista
  std::atomic<size_t> fTotalRetidas{0};      // changed under AcessoLista
  std::atomic<std::chrono::milliseconds> fIntervaloRetidas{std::chrono::minutes(1)};
  struct TRegistroRecusa {
    std::chrono::steady_clock::time_point Ultima;
    uint64_t Suprimidas = 0;
  };
  std::mutex fTravaRecusas;
  std::map<std::string, TRegistroRecusa> fRecusas;  // destinations refused and not taken since
};

// Queues one message on the queue, logging it (or the failure, which then reaches the caller)
// on the writer's logger, with what the thread's TEscopoEnvio asks (persistence, the source's
// completion token). TConexaoStomp::Enviar and the manager's send routines use it.
void EnfileirarMensagem(TFilaStomp& fila, TNorvaleLogger* log, const std::string& destinatario,
                        const std::string& topicoEscrita, const std::string& topicoResposta,
                        const std::string& nomeFuncao, const std::string& mensagemEnviada, bool envioQueue);

class TConexaoStomp {
public:
  // A batch's receipt later than this is logged, and again at each such interval while it
  // lags. The connection is kept: ActiveMQ holds back a producer's receipts (and stops reading
  // its connection) while a destination is over its memory limit, and a writer that then
  // reconnected and sent its batches again only piled copies in front of them, so the receipts
  // came later still and the road stopped. A broker that is gone ends the connection by itself
  // (refused, reset, or the socket's keepalive and user time-out).
  static constexpr std::chrono::milliseconds kEsperaRecibo{10000};
  // Past this the receipt is taken as lost and the connection made again (a broker that still
  // answers at the TCP level but no longer works).
  static constexpr std::chrono::milliseconds kEsperaReciboMaxima{std::chrono::minutes(10)};

  // Connects (the error reaches the creator after "CREATE: <step>" is logged) and starts the
  // thread, which takes the queue over as soon as the previous writer has let go of it.
  TConexaoStomp(const std::string& sender, const std::string& ip, int32_t porta, TNorvaleLogger* log,
                TProcedimentoFinalizacao aoTerminar, bool replicado, std::shared_ptr<TFilaStomp> fila,
                std::string login = {}, std::string senha = {});
  // Asks the thread to stop and waits for it.
  ~TConexaoStomp();
  TConexaoStomp(const TConexaoStomp&) = delete;
  TConexaoStomp& operator=(const TConexaoStomp&) = delete;

  void Enviar(const std::string& destinatario, const std::string& topicoEscrita, const std::string& topicoResposta,
              const std::string& nomeFuncao, const std::string& mensagemEnviada, bool envioQueue);
  void AlterarConfiguracao(const TConfigServidoresStomp& config, TLogLevel nivel);
  void ForcarTerminate();

  bool Conectado() const { return fConectado.load(); }
  bool Interrompido() const { return fThread.get_stop_token().stop_requested(); }
  // The thread's loop has ended.
  bool Terminada() const { return fTerminada.load(); }
  std::string Sender() const;
  std::string IP() const;
  int32_t Porta() const;
  TNorvaleLogger* Log() const { return fLog; }
  TDateTime DataHoraConexao() const { return fDataHoraConexao; }
  uint64_t Id() const { return fId; }
  // Connections made so far.
  uint64_t Conexoes() const { return fConexoes.load(); }
  // The interval of the late-receipt notice (kEsperaRecibo unless changed).
  void DefinirAvisoRecibo(std::chrono::milliseconds intervalo) { fAvisoReciboMs = intervalo.count(); }

private:
  void Execute(std::stop_token parar);
  void CriarServico();
  void AplicarAtualizacao();
  void Desconectar();
  void EnviarItem(const TItemStomp& item, const std::string& recibo, size_t tamanhoFila, const std::string& sender,
                  const std::string& dataHora);
  void RegistrarRecusa(const std::string& destino, const std::string& mensagemBroker, size_t retidas);

  const uint64_t fId;
  std::unique_ptr<plataforma::stomp::ClienteStomp>
      fStompPublicar;  // used by the thread only (and the creator before it starts)
  mutable std::mutex fTravaConfig;
  std::string fSender;
  std::string fIP;
  int32_t fPorta;
  std::string fLogin;
  std::string fSenha;
  TNorvaleLogger* fLog;
  bool fReplicado;
  TDateTime fDataHoraConexao = 0;
  std::shared_ptr<TFilaStomp> fFila;
  TConfigServidoresStomp ConfiguracaoAtual;  // guarded by fTravaConfig
  std::atomic<bool> fNovaConfiguracao{false};
  TProcedimentoFinalizacao FAoTerminarProcedure;
  std::atomic<bool> fConectado{false};
  std::atomic<uint64_t> fConexoes{0};  // connections made
  std::atomic<int64_t> fAvisoReciboMs{kEsperaRecibo.count()};
  std::atomic<bool> fTerminada{false};
  std::jthread fThread;  // last: started when everything above exists, joined first
};
