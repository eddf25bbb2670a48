/*
 * Sends messages to an ActiveMQ broker from a shared in-memory queue, through a writer thread that
 * owns the connection. Enviar and EnfileirarMensagem put messages into TFilaStomp from the
 * caller's thread; Execute takes them in batches, sends them, and drops them from the queue once
 * the broker has confirmed them, so a broken connection leads to a resend. Messages for a
 * destination the broker refuses are set aside and tried again later. The scope objects carry, per
 * thread, the token of the message being handled, so that a failed enqueue also fails the message
 * it came from.
 */
#include "componentes/Utils/uConexaoStomp.h"

#include <fmt/format.h>
#include <fmt/printf.h>
#include <nlohmann/json.hpp>

#include <optional>

#include "componentes/Utils/uConclusaoMensagem.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"
#include "plataforma/stomp/cliente_stomp.h"

using namespace std::chrono_literals;
using plataforma::stomp::Cabecalhos;
using plataforma::stomp::ClienteStomp;
using plataforma::stomp::EStompEnvioRecusado;

namespace {

std::atomic<uint64_t> gProximoEscritor{1};

// How much one batch carries before its receipt is asked for, and how many batches may wait
// for their receipts at once: enough to keep the connection busy while the broker confirms.
constexpr size_t kItensLote = 256;
constexpr size_t kBytesLote = 1u << 20;
constexpr size_t kLotesEmVoo = 8;

// Applied to one key in Mascarar and to a whole body in MascararSenhas, where a match anywhere
// only means that the body is worth parsing.
bool NomeSensivel(std::string_view nome) {
  return plataforma::ContemSemCaixa(nome, "senha") || plataforma::ContemSemCaixa(nome, "password");
}

// Replaces the whole value under a matching key, even an object or a list, and searches inside the
// others: {"senha":{"a":1},"x":[{"password":"p"}]} becomes
// {"senha":"***","x":[{"password":"***"}]}. The ordered JSON type keeps the keys in the order of
// the body.
void Mascarar(nlohmann::ordered_json& v) {
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (NomeSensivel(it.key()))
        it.value() = "***";
      else
        Mascarar(it.value());
    }
  } else if (v.is_array()) {
    for (auto& e : v) Mascarar(e);
  }
}

// Sleeps up to `tempo`, waking at the stop request.
void Pausa(const std::stop_token& parar, std::chrono::milliseconds tempo) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock l(m);
  // The predicate is constantly false, so a spurious wake-up does not cut the pause short; the
  // timeout or the stop request ends it.
  cv.wait_for(l, parar, tempo, [] { return false; });
}

}  // namespace

namespace {
thread_local const TEscopoEnvio* tEscopoAtual = nullptr;
}

// Scopes form a stack per thread, linked through fAnterior: the newest one is current, and its end
// brings back the one before. They must therefore end in reverse order of creation, on the thread
// that created them.
TEscopoEnvio::TEscopoEnvio(std::shared_ptr<TConclusaoMensagem> conclusao, bool persistente)
    : fConclusao(std::move(conclusao)), fPersistente(persistente), fAnterior(tEscopoAtual) {
  tEscopoAtual = this;
}

TEscopoEnvio::~TEscopoEnvio() { tEscopoAtual = fAnterior; }

const TEscopoEnvio* TEscopoEnvio::Atual() { return tEscopoAtual; }

namespace {
thread_local const TEscopoIdentificador* tIdentificadorAtual = nullptr;
}

// Same stacking as TEscopoEnvio, but with its own thread-local pointer, so the two kinds can be
// nested in any mix.
TEscopoIdentificador::TEscopoIdentificador(std::string identificador)
    : fIdentificador(std::move(identificador)), fAnterior(tIdentificadorAtual) {
  tIdentificadorAtual = this;
}

TEscopoIdentificador::~TEscopoIdentificador() { tIdentificadorAtual = fAnterior; }

const std::string& TEscopoIdentificador::Atual() {
  // The result is a reference, so the case without a scope needs a string that outlives the call.
  // With a scope, the reference is good only while that scope lives.
  static const std::string kNenhum;
  return tIdentificadorAtual ? tIdentificadorAtual->fIdentificador : kNenhum;
}

std::string TipoEnvio(bool envioQueue, std::string_view nome) {
  // Both conditions are needed for a queue: with envioQueue true, "A.Bridge.B" goes to a queue and
  // "A.B" to a topic; with it false, both go to a topic. The search is case-sensitive and matches
  // anywhere in the name.
  const bool fila = envioQueue && nome.find("Bridge.") != std::string_view::npos;
  return std::string(fila ? "/queue/norvale." : "/topic/norvale.") + std::string(nome);
}

std::string MascararSenhas(std::string_view corpo) {
  if (!NomeSensivel(corpo)) return std::string(corpo);  // the common case: nothing to hide
  try {
    auto j = nlohmann::ordered_json::parse(corpo);
    Mascarar(j);
    return j.dump();
  } catch (const std::exception&) {
    // A body that names a secret but cannot be read as JSON is hidden whole: the log line
    // loses its body, never a password.
    return "***";
  }
}

// Tells whether a line of this level would be kept, so that callers can skip masking and
// formatting a body for nothing. With the logger at stWarning, errors and warnings pass and
// stDebug does not; without a logger nothing passes.
bool NivelRegistrado(const TNorvaleLogger* log, TLogLevel nivel) {
  if (!log) return false;
  switch (log->LogLevel()) {
    case stError: return nivel == stError;
    case stWarning: return nivel != stDebug;
    case stDebug: return true;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// TFilaStomp

TFilaStomp::TFilaStomp(size_t limite) : fLimite(limite), fEsperaDuravel(kEsperaEnvioDuravel) {}

size_t TFilaStomp::Adicionar(std::shared_ptr<const TItemStomp> item, std::chrono::milliseconds espera) {
  // One deadline covers the waits for a writer, for room among the messages set aside and for room
  // in the queue. With espera 0 each of them refuses at its first check.
  const auto limite = std::chrono::steady_clock::now() + espera;
  auto podeEsperar = [&] { return std::chrono::steady_clock::now() < limite; };
  // Between two writers the queue stays open: the message waits in it for the next one.
  while (!TemEscritor() && !Aberta()) {
    if (!podeEsperar()) throw EEnvioRecusado("Nenhum escritor do ActiveMQ em execução: mensagem não enfileirada");
    std::this_thread::sleep_for(20ms);
  }
  std::string passo = "Acessar Lista";
  size_t posicao = 0;
  size_t naoEnviados = 0;
  for (int tentativa = 1;; ++tentativa) {
    try {
      AcessoLista.Enter();
      break;
    } catch (const EExternalException&) {
      if (tentativa >= 3) throw EExternalException(fmt::sprintf("[%d] tentativas - %s", tentativa + 1, passo));
      std::this_thread::sleep_for(50ms);
    }
  }
  {
    // Releases the semaphore at every exit of the block, including the early return and the throws
    // for a full queue.
    struct Sair {
      TNorvaleSemaphore& s;
      ~Sair() { s.Leave(); }
    } sair{AcessoLista};
    // A destination the broker refused: the message waits beside the queue with the others of
    // its destination, and holds up nothing.
    if (!fRetidas.empty()) {
      if (auto it = fRetidas.find(item->Destino); it != fRetidas.end()) {
        while (fTotalRetidas.load() >= fLimite) {
          if (!podeEsperar())
            throw EFilaCheia(
                fmt::format("Destino {} recusado pelo ActiveMQ e {} mensagens retidas: mensagem não "
                            "enfileirada",
                            item->Destino, fTotalRetidas.load()));
          // The semaphore is given up during the sleep, otherwise the writer could not free the
          // room being waited for.
          AcessoLista.Leave();
          std::this_thread::sleep_for(20ms);
          AcessoLista.Enter();
          // The map may have changed while the semaphore was free, so the old iterator cannot be
          // trusted and the destination is looked up again.
          it = fRetidas.find(item->Destino);
          if (it == fRetidas.end()) break;  // given back to the queue meanwhile
        }
        if (it != fRetidas.end()) {
          it->second.Itens.push_back(std::move(item));
          fTotalRetidas.fetch_add(1);
          // A message set aside is not in Lista, so it leaves fNaoEnviados alone and does not wake
          // the writer. The position returned counts the queue plus the messages of its own
          // destination.
          return Lista.size() + it->second.Itens.size();
        }
      }
    }
    while (Lista.size() >= fLimite) {
      if (!podeEsperar())
        throw EFilaCheia(
            fmt::format("Fila de envio do ActiveMQ cheia ({} mensagens): mensagem não enfileirada", Lista.size()));
      AcessoLista.Leave();
      std::this_thread::sleep_for(20ms);
      AcessoLista.Enter();
    }
    Lista.push_back(std::move(item));
    posicao = Lista.size();
    // Mirrors Lista.size() - fEnviados in an atomic, so that the writer can test for work without
    // entering the semaphore.
    naoEnviados = fNaoEnviados.fetch_add(1) + 1;
  }
  // The writer waits for the first message, or for a group's worth while it gathers one: a
  // wake-up at every message would cost each producer the signal's lock.
  if (naoEnviados == 1 || naoEnviados == std::max<size_t>(fLoteTransacao.load(), 1)) {
    { std::lock_guard g(fTravaSinal); }
    // Taking and dropping fTravaSinal just before means the writer is either still to test the
    // count or already asleep. Without it, a signal between its test and its sleep would be lost,
    // and the writer would sleep out its timeout.
    fSinal.notify_one();
  }
  return posicao;
}

// Hands out the next unsent messages and moves the fEnviados mark past them, but leaves them in
// Lista until Confirmar. A message to a destination missing from aceitos is a probe and ends the
// batch. With A accepted and A A B A unsent, the batch is A A B, or with sondaSozinha first A A
// and then B alone. A null aceitos turns probing off.
std::vector<std::shared_ptr<const TItemStomp>> TFilaStomp::ProximoLote(size_t maxItens, size_t maxBytes,
                                                                       const std::unordered_set<std::string>* aceitos,
                                                                       bool sondaSozinha) {
  std::vector<std::shared_ptr<const TItemStomp>> lote;
  AcessoLista.Enter();
  size_t bytes = 0;
  const std::string* ultimoAceito = nullptr;  // runs of one destination are looked up once
  while (fEnviados < Lista.size() && lote.size() < maxItens) {
    const auto& item = Lista[fEnviados];
    // The byte limit does not apply to the first message, so one larger than maxBytes still goes,
    // alone in its batch, instead of blocking the queue.
    if (!lote.empty() && bytes + item->MensagemEnviada.size() > maxBytes) break;
    bool sonda = false;
    if (aceitos && !(ultimoAceito && *ultimoAceito == item->Destino)) {
      sonda = !aceitos->contains(item->Destino);
      if (!sonda) ultimoAceito = &item->Destino;
    }
    if (sonda && sondaSozinha && !lote.empty()) break;  // it starts the next batch
    bytes += item->MensagemEnviada.size();
    lote.push_back(item);
    ++fEnviados;
    if (sonda) break;  // a probe ends its batch
  }
  fNaoEnviados.store(Lista.size() - fEnviados);
  AcessoLista.Leave();
  return lote;
}

bool TFilaStomp::TemNaoEnviados() { return fNaoEnviados.load() > 0; }

// Drops the n oldest messages, so batches have to be confirmed in the order they were sent. With
// 10 queued and 6 of them sent, confirming 4 leaves 6 queued and 2 sent; the unsent count stays at
// 4, which is why fNaoEnviados is not touched.
void TFilaStomp::Confirmar(size_t n) {
  AcessoLista.Enter();
  n = std::min(n, Lista.size());
  Lista.erase(Lista.begin(), Lista.begin() + static_cast<std::ptrdiff_t>(n));
  fConfirmadas += n;
  fEnviados = fEnviados > n ? fEnviados - n : 0;
  AcessoLista.Leave();
}

// Sent messages are still in Lista, so moving the mark back to the start is enough to send them
// again. One that the broker took but whose receipt did not arrive can reach it twice.
void TFilaStomp::Reenviar() {
  AcessoLista.Enter();
  fEnviados = 0;
  fNaoEnviados.store(Lista.size());
  AcessoLista.Leave();
}

// Splits the queue in two, keeping the order on both sides, and returns how many messages of the
// destination are now set aside. With A1 B1 A2 B2 queued and three sent, setting A aside leaves B1
// B2 with one sent, and holds A1 A2.
size_t TFilaStomp::Reter(const std::string& destino) {
  AcessoLista.Enter();
  std::deque<std::shared_ptr<const TItemStomp>> ficam, retidas;
  size_t enviadasRetidas = 0;
  for (size_t i = 0; i < Lista.size(); ++i) {
    if (Lista[i]->Destino == destino) {
      if (i < fEnviados) ++enviadasRetidas;
      retidas.push_back(std::move(Lista[i]));
    } else {
      ficam.push_back(std::move(Lista[i]));
    }
  }
  Lista.swap(ficam);
  // The mark counts positions in Lista, so the sent messages that left it must be taken off, or it
  // would skip unsent ones.
  fEnviados -= enviadasRetidas;
  fNaoEnviados.store(Lista.size() - fEnviados);
  auto& r = fRetidas[destino];
  // Those already set aside came after every one still in the queue.
  retidas.insert(retidas.end(), std::make_move_iterator(r.Itens.begin()), std::make_move_iterator(r.Itens.end()));
  // By now retidas also contains the messages held before, so only the difference is new: 5 in all
  // with 3 held earlier adds 2.
  fTotalRetidas.fetch_add(retidas.size() - r.Itens.size());
  r.Itens.swap(retidas);
  // Each refusal starts the interval anew for the whole destination.
  r.Proxima = std::chrono::steady_clock::now() + fIntervaloRetidas.load();
  const size_t n = r.Itens.size();
  AcessoLista.Leave();
  return n;
}

// Moves the messages set aside back to the end of the queue, for the destinations whose interval
// is over or, with todas, for all of them. Dropping the map entry lets Adicionar queue that
// destination normally again. Its order holds, because while the entry existed its new messages
// joined it instead of entering Lista. Returns each destination with its count, for the log.
std::vector<std::pair<std::string, size_t>> TFilaStomp::LiberarRetidas(bool todas) {
  std::vector<std::pair<std::string, size_t>> liberadas;
  // The writer calls this on every round, so the usual case of nothing set aside is answered
  // without the semaphore.
  if (fTotalRetidas.load() == 0 && !todas) return liberadas;
  AcessoLista.Enter();
  const auto agora = std::chrono::steady_clock::now();
  for (auto it = fRetidas.begin(); it != fRetidas.end();) {
    if (!todas && it->second.Proxima > agora) {
      ++it;
      continue;
    }
    auto& itens = it->second.Itens;
    liberadas.emplace_back(it->first, itens.size());
    fTotalRetidas.fetch_sub(itens.size());
    Lista.insert(Lista.end(), std::make_move_iterator(itens.begin()), std::make_move_iterator(itens.end()));
    it = fRetidas.erase(it);
  }
  fNaoEnviados.store(Lista.size() - fEnviados);
  AcessoLista.Leave();
  if (!liberadas.empty()) {
    { std::lock_guard g(fTravaSinal); }
    fSinal.notify_one();
  }
  return liberadas;
}

size_t TFilaStomp::Retidas(const std::string& destino) {
  AcessoLista.Enter();
  const auto it = fRetidas.find(destino);
  const size_t n = it == fRetidas.end() ? 0 : it->second.Itens.size();
  AcessoLista.Leave();
  return n;
}

// Limits the refusal lines to one per destination per minute. For refusals at 0, 20, 40 and 70
// seconds, the first and the last return true, the last with suprimidas set to 2. When the result
// is false, suprimidas is left as it was.
bool TFilaStomp::RegistrarRecusa(const std::string& destino, uint64_t& suprimidas) {
  constexpr auto kIntervaloLog = std::chrono::minutes(1);
  std::lock_guard g(fTravaRecusas);
  const auto agora = std::chrono::steady_clock::now();
  auto [it, nova] = fRecusas.try_emplace(destino);
  if (!nova && agora - it->second.Ultima < kIntervaloLog) {
    ++it->second.Suprimidas;
    return false;
  }
  suprimidas = std::exchange(it->second.Suprimidas, 0);
  it->second.Ultima = agora;
  return true;
}

bool TFilaStomp::RegistrarAceite(const std::string& destino) {
  std::lock_guard g(fTravaRecusas);
  // True only if a refusal was on record. Erasing it also ends the one-minute limit, so a later
  // refusal is logged at once.
  return fRecusas.erase(destino) > 0;
}

void TFilaStomp::AguardarItens(std::chrono::milliseconds espera, const std::stop_token& parar, size_t minimo) {
  // A minimum of zero would hold at once and turn the wait into a busy loop.
  minimo = std::max<size_t>(minimo, 1);
  std::unique_lock l(fTravaSinal);
  // Ends on enough unsent messages, on the timeout or on the stop request, without telling which;
  // callers check the queue and the stop token themselves.
  fSinal.wait_for(l, parar, espera, [&] { return fNaoEnviados.load() >= minimo; });
}

size_t TFilaStomp::Tamanho() {
  AcessoLista.Enter();
  const size_t n = Lista.size();
  AcessoLista.Leave();
  return n;
}

uint64_t TFilaStomp::ConfirmadasAteOUltimo() {
  AcessoLista.Enter();
  // The value fConfirmadas reaches once everything now in the queue is confirmed: 100 confirmed
  // and 7 queued give 107. Messages set aside are not part of the sum. Both numbers are read under
  // the semaphore, because Confirmar changes them together.
  const uint64_t n = fConfirmadas.load() + Lista.size();
  AcessoLista.Leave();
  return n;
}

// ---------------------------------------------------------------------------------------------
// TConexaoStomp

TConexaoStomp::TConexaoStomp(const std::string& sender, const std::string& ip, int32_t porta, TNorvaleLogger* log,
                             TProcedimentoFinalizacao aoTerminar, bool replicado, std::shared_ptr<TFilaStomp> fila,
                             std::string login, std::string senha)
    : fId(gProximoEscritor.fetch_add(1)), fPorta(porta), fLog(log), fReplicado(replicado), fFila(std::move(fila)) {
  // Holds the name of the current step, so that the handler below can log where the construction
  // stopped.
  std::string passo = "Log";
  try {
    if (fLog) fLog->SetPrefixo(fmt::sprintf("logEscritor%s_", sender));
    passo = "Info";
    fLogin = std::move(login);
    fSenha = std::move(senha);
    passo = "ProcedimentoFinalizacao";
    if (aoTerminar) FAoTerminarProcedure = std::move(aoTerminar);
    passo = "Configs";
    fSender = sender;
    fIP = ip;
    passo = "CriarServico";
    // The first connection is made on the caller's thread, before the writer thread exists, so a
    // broker out of reach surfaces as an exception from the constructor.
    CriarServico();
    passo = "Resume";
    // The writer is announced before its thread starts; the other way round, a thread that ended
    // at once could retire it first and leave a dead writer announced.
    fFila->DefinirEscritor(fId);
    fThread = std::jthread([this](std::stop_token parar) { Execute(std::move(parar)); });
    fDataHoraConexao = plataforma::Agora();
  } catch (...) {
    if (fLog) fLog->Adicionar("CREATE: " + passo, true, {}, stError);
    throw;
  }
}

// Stops the writer thread and waits for it, since Execute uses the members of this object to its
// end. A thread cannot join itself, so the writer must not be destroyed from its own thread.
TConexaoStomp::~TConexaoStomp() {
  if (fThread.joinable()) {
    fThread.request_stop();
    fThread.join();
  }
  fFila->RetirarEscritor(fId);
}

std::string TConexaoStomp::Sender() const {
  std::lock_guard g(fTravaConfig);
  return fSender;
}
std::string TConexaoStomp::IP() const {
  std::lock_guard g(fTravaConfig);
  return fIP;
}
int32_t TConexaoStomp::Porta() const {
  std::lock_guard g(fTravaConfig);
  return fPorta;
}

// Builds the item from the arguments and from the scopes active on the calling thread, then queues
// it. On an exception it marks the message being handled as failed, logs the step reached and
// throws again, so the caller still learns that nothing was queued.
void EnfileirarMensagem(TFilaStomp& fila, TNorvaleLogger* log, const std::string& destinatario,
                        const std::string& topicoEscrita, const std::string& topicoResposta,
                        const std::string& nomeFuncao, const std::string& mensagemEnviada, bool envioQueue) {
  std::string passo = "Criar Item";
  const TEscopoEnvio* escopo = TEscopoEnvio::Atual();
  try {
    auto item =
        std::make_shared<const TItemStomp>(destinatario, topicoEscrita, topicoResposta, nomeFuncao, mensagemEnviada,
                                           envioQueue, escopo && escopo->Persistente() && fila.EnvioPersistente(),
                                           escopo ? escopo->Conclusao() : nullptr, TEscopoIdentificador::Atual());
    passo = "Acessar Lista";
    const bool duravel = escopo && escopo->Conclusao();
    // A message sent while handling one with a completion token may wait for room, which slows its
    // handler down instead of failing it. Without a token the caller is refused at once.
    const size_t posicao = fila.Adicionar(std::move(item), duravel ? fila.EsperaDuravel() : 0ms);
    passo = "Log";
    if (NivelRegistrado(log, stDebug))
      log->AdicionarFmt("Adicionar item a lista[%d] [%s - %s] %s", true, stDebug, posicao, topicoEscrita, nomeFuncao,
                        MascararSenhas(mensagemEnviada));
  } catch (const std::exception& e) {
    // Three timed-out waits for the queue's lock: the step logged says so, with the count.
    if (passo == "Acessar Lista" && dynamic_cast<const EExternalException*>(&e)) passo = e.what();
    // The message this one came from must come again rather than be acknowledged without it.
    if (escopo && escopo->Conclusao()) escopo->Conclusao()->MarcarFalha();
    if (log)
      log->AdicionarErroCritico(&e,
                                fmt::sprintf("Enviar (%s, %s, %s, %s, %s) - %s", destinatario, topicoEscrita,
                                             topicoResposta, nomeFuncao, MascararSenhas(mensagemEnviada), passo),
                                true);
    throw;
  }
}

void TConexaoStomp::Enviar(const std::string& destinatario, const std::string& topicoEscrita,
                           const std::string& topicoResposta, const std::string& nomeFuncao,
                           const std::string& mensagemEnviada, bool envioQueue) {
  // A writer that is stopping refuses here, without the wait in Adicionar for a successor. As in
  // EnfileirarMensagem, the message being handled is marked failed before the throw.
  if (Interrompido()) {
    const EEnvioRecusado e("Escritor do ActiveMQ em término: mensagem não enfileirada");
    if (auto* escopo = TEscopoEnvio::Atual(); escopo && escopo->Conclusao()) escopo->Conclusao()->MarcarFalha();
    if (fLog)
      fLog->AdicionarErroCritico(
          &e,
          fmt::sprintf("Enviar (%s, %s, %s, %s, %s) - %s", destinatario, topicoEscrita, topicoResposta, nomeFuncao,
                       MascararSenhas(mensagemEnviada), "Verificar Terminate"),
          true);
    throw e;
  }
  EnfileirarMensagem(*fFila, fLog, destinatario, topicoEscrita, topicoResposta, nomeFuncao, mensagemEnviada,
                     envioQueue);
}

// Only records the new settings and raises a flag; the writer thread acts on them at the start of
// its next round, so the connection is not changed under a send in progress. The log level takes
// effect at once.
void TConexaoStomp::AlterarConfiguracao(const TConfigServidoresStomp& config, TLogLevel nivel) {
  {
    std::lock_guard g(fTravaConfig);
    if (AtualizarConexaoStomp(ConfiguracaoAtual, config)) fNovaConfiguracao = true;
  }
  if (fLog && fLog->LogLevel() != nivel) fLog->SetLogLevel(nivel);
}

void TConexaoStomp::ForcarTerminate() {
  if (fLog) fLog->Adicionar("Término forçado pelo Gerenciador de Comunicação", true, {}, stError);
  // Retired before the stop request, so producers stop counting on this writer straight away. The
  // method does not wait for the thread; the destructor does.
  fFila->RetirarEscritor(fId);
  fThread.request_stop();
}

void TConexaoStomp::Desconectar() {
  fConectado = false;
  if (fStompPublicar) fStompPublicar->Desconectar();
  fStompPublicar.reset();
}

// Returns at once when the connection is up, which lets Execute call it on every round. Otherwise
// it connects, and installs the new client only after Conectar has succeeded.
void TConexaoStomp::CriarServico() {
  if (fStompPublicar && fStompPublicar->EstaConectado()) return;
  std::string ip;
  int32_t porta;
  {
    // The address is copied so that the lock is not held while connecting, which can take long.
    std::lock_guard g(fTravaConfig);
    ip = fIP;
    porta = fPorta;
  }
  try {
    if (fLog) fLog->AdicionarFmt("Tentar conexão com ActiveMQ [%s:%d]", true, stWarning, ip, porta);
    auto cliente = std::make_unique<ClienteStomp>();
    cliente->Conectar(ip, porta, fLogin, fSenha);
    cliente->DefinirEsperaEscrita(kEsperaReciboMaxima);  // a throttled write waits (kEsperaRecibo)
    fStompPublicar = std::move(cliente);
    // Execute compares this counter with the last one it saw to notice a new connection and probe
    // every destination again.
    ++fConexoes;
    fConectado = true;
    if (fLog) fLog->Adicionar("Conexão estabelecida com sucesso!", true, {}, stDebug);
  } catch (const std::exception& e) {
    fConectado = false;
    if (fLog) fLog->AdicionarErroCritico(&e, "CriarServico", true);
    fFila->RetirarEscritor(fId);
    // During construction there is no thread to stop yet. Called from Execute, a failed connection
    // ends the writer straight away, without the repeated attempts other errors get.
    if (fThread.joinable()) fThread.request_stop();
    throw;
  }
}

void TConexaoStomp::AplicarAtualizacao() {
  if (!fNovaConfiguracao.load()) return;
  // The old connection must go first: CriarServico does nothing while one is up, and the new
  // address would not be used.
  Desconectar();
  {
    std::lock_guard g(fTravaConfig);
    if (!plataforma::IgualSemCaixa(ConfiguracaoAtual.IdentificadorDestinatario, fSender)) {
      fSender = ConfiguracaoAtual.IdentificadorDestinatario;
      if (fLog) fLog->SetPrefixo(fmt::sprintf("logEscritor%s_", fSender));
    }
    fIP = ConfiguracaoAtual.Ip;
    fPorta = ConfiguracaoAtual.Porta;
  }
  CriarServico();
  fNovaConfiguracao = false;
}

void TConexaoStomp::EnviarItem(const TItemStomp& item, const std::string& recibo, size_t tamanhoFila,
                               const std::string& sender, const std::string& dataHora) {
  Cabecalhos cab;
  // Seven is the most headers this method can add, with all the optional ones present.
  cab.reserve(7);
  if (item.Persistente) cab.emplace_back("persistent", "true");
  cab.emplace_back("Sender", sender);
  cab.emplace_back("Funcao", item.NomeFuncao);
  if (!item.Destinatario.empty()) cab.emplace_back("Receiver", item.Destinatario);
  if (!item.TopicoResposta.empty()) cab.emplace_back("TopicoResposta", item.TopicoResposta);
  cab.emplace_back("DataHoraEnvio", dataHora);
  if (!item.IdentificadorEnvio.empty()) cab.emplace_back(kCabecalhoIdentificadorEnvio, item.IdentificadorEnvio);
  // The receipt is empty for frames that ask for none: all but the last of a plain batch, and all
  // of a transaction, whose receipt comes with the COMMIT.
  fStompPublicar->Enviar(item.Destino, cab, item.MensagemEnviada, recibo);
  if (NivelRegistrado(fLog, stWarning))
    fLog->AdicionarFmt("Msg (1ª de %d) para [%s].%s Destinatário [%s] - %s", true, stWarning, tamanhoFila,
                       item.TopicoEscrita, item.NomeFuncao, item.Destinatario, MascararSenhas(item.MensagemEnviada));
}

void TConexaoStomp::RegistrarRecusa(const std::string& destino, const std::string& mensagemBroker, size_t retidas) {
  uint64_t suprimidas = 0;
  // The queue keeps the record of refusals, so the one-minute limit carries over when another
  // writer takes the queue.
  if (!fLog || !fFila->RegistrarRecusa(destino, suprimidas)) return;
  std::string texto = fmt::format(
      "ActiveMQ recusou o envio para [{}] ({}): {} mensagens deste destino retidas até que o ActiveMQ o aceite "
      "(nova tentativa a cada {} s e a cada conexão); os outros destinos seguem",
      destino, mensagemBroker, retidas,
      std::chrono::duration_cast<std::chrono::seconds>(fFila->IntervaloRetidas()).count());
  if (suprimidas > 0) texto += fmt::format(" [{} recusas deste destino desde a última linha]", suprimidas);
  fLog->Adicionar(texto, true, {}, stError);
}

// Body of the writer thread. It first waits to become the queue's only owner, then repeats a
// round: apply new settings, release messages whose retry is due, wait for work, connect if
// needed, send up to kLotesEmVoo batches, and collect receipts from the oldest batch on. An error
// drops the connection and puts everything unconfirmed back to unsent. On the way out it gives up
// the queue and calls FAoTerminarProcedure.
void TConexaoStomp::Execute(std::stop_token parar) {
  // A writer never clears the flag of a newer one (RetirarEscritor checks the id).
  std::stop_callback aoParar(parar, [this] { fFila->RetirarEscritor(fId); });
  std::unique_lock dono(fFila->Dono(), std::defer_lock);
  // Trying in steps of 100 ms lets a stop request end the wait while the previous writer still
  // holds the queue. In that case dono is not owned, and the code below leaves the queue's
  // contents alone.
  while (!parar.stop_requested() && !dono.try_lock_for(100ms)) {
  }
  // What the previous writer had sent without a receipt goes again.
  if (dono.owns_lock()) fFila->Reenviar();

  // A batch in flight is only a count: its messages are still at the front of the queue, so emVoo
  // has to stay in the same order as Lista.
  struct Lote {
    std::string recibo;
    size_t itens;
    std::chrono::steady_clock::time_point enviado;
    std::string ultimoDestino;  // the destination of the frame that carries the receipt
    bool sonda;                 // that frame is the first to its destination on this connection
    bool transacao;             // the receipt is its COMMIT's
  };
  // When the writer began gathering the group it has not sent yet (none: not gathering).
  std::optional<std::chrono::steady_clock::time_point> inicioGrupo;
  std::deque<Lote> emVoo;
  // Destinations the broker took a message of on this connection (rights are the connection's
  // user's: a new connection asks again).
  std::unordered_set<std::string> aceitos;
  uint64_t conexaoAceitos = 0;
  int falhas = 0;
  int avisosRecibo = 0;  // late-receipt notices logged for the front batch
  std::string passo;
  while (dono.owns_lock() && !parar.stop_requested()) {
    try {
      passo = "AplicarAtualizacao";
      AplicarAtualizacao();
      passo = "LiberarRetidas";
      for (const auto& [destino, n] : fFila->LiberarRetidas(false))
        if (fLog)
          fLog->AdicionarFmt("Nova tentativa de envio para [%s]: %d mensagens retidas", true, stDebug, destino, n);
      // With batches in flight the round does not pause here; it waits for their receipts further
      // down.
      if (emVoo.empty()) {
        passo = "Aguardar";
        fFila->AguardarItens(100ms, parar);
        if (parar.stop_requested()) break;
        // An idle writer comes round about every 100 ms, so new settings and due retries are
        // handled even when nothing is being sent.
        if (!fFila->TemNaoEnviados()) continue;
      }
      passo = "CriarServico";
      CriarServico();
      if (!fStompPublicar || !fStompPublicar->EstaConectado())
        throw EInvalidOperation(
            fmt::sprintf("[%s] Não foi possível conectar no ActiveMQ [%s] caminho: %s:%d%s [Resposta: %s]",
                         "TConexaoStomp", Sender(), IP(), Porta(), "", ""));
      if (conexaoAceitos != fConexoes) {
        // A new connection: its user's rights may differ from the last one's (a broker restarted
        // with new rights), so every destination is probed again, the refused ones too.
        conexaoAceitos = fConexoes;
        aceitos.clear();
        for (const auto& [destino, n] : fFila->LiberarRetidas(true))
          if (fLog)
            fLog->AdicionarFmt("Nova conexão: nova tentativa de envio para [%s], %d mensagens retidas", true, stWarning,
                               destino, n);
      }
      passo = "Enviar";
      // After a probe nothing is sent until the broker has answered it: were its destination
      // refused, what followed it there would be refused without a receipt to tell which.
      while (emVoo.size() < kLotesEmVoo && (emVoo.empty() || !emVoo.back().sonda) && !parar.stop_requested()) {
        const size_t grupo = fFila->LoteTransacao();
        const bool agrupar = grupo > 1;
        if (agrupar) {
          // A group is gathered up to its size or its time, whichever comes first.
          const auto agora = std::chrono::steady_clock::now();
          if (!fFila->TemNaoEnviados()) break;
          if (!inicioGrupo) inicioGrupo = agora;
          const auto limite = *inicioGrupo + fFila->TempoLoteTransacao();
          // If 30 ms of a 50 ms gathering time are gone, the wait is at most 20 ms, and it ends
          // early once the group is full. Rounding up keeps a rest below one millisecond from
          // becoming no wait at all.
          if (fFila->NaoEnviados() < grupo && agora < limite)
            fFila->AguardarItens(std::chrono::ceil<std::chrono::milliseconds>(limite - agora), parar, grupo);
        }
        const size_t tamanho = fFila->Tamanho();
        // A group larger than kItensLote is cut to it: with a setting of 1000, at most 256
        // messages go in one transaction. When grouping, a probe gets a batch of its own.
        auto lote =
            fFila->ProximoLote(agrupar ? std::min(grupo, kItensLote) : kItensLote, kBytesLote, &aceitos, agrupar);
        inicioGrupo.reset();
        if (lote.empty()) break;
        const std::string& ultimo = lote.back()->Destino;
        const bool sonda = !aceitos.contains(ultimo);
        // A probe goes outside a transaction, so that its refusal points to one message and one
        // destination; a refused COMMIT sends the whole group again.
        const bool transacao = agrupar && !sonda;
        const std::string recibo = fStompPublicar->NovoRecibo();
        const std::string sender = Sender();
        const std::string dataHora = plataforma::FormatarDataHora("dd.mm.yyyy hh:nn:ss.zzz", plataforma::Agora());
        if (transacao) {
          fStompPublicar->IniciarTransacao("t" + recibo);
          for (const auto& item : lote) EnviarItem(*item, {}, tamanho, sender, dataHora);
          fStompPublicar->ConfirmarTransacao(recibo);
        } else {
          // Only the last frame asks for a receipt; as receipts follow the order of the frames, it
          // stands for the whole batch.
          for (size_t i = 0; i < lote.size(); ++i)
            EnviarItem(*lote[i], i + 1 == lote.size() ? recibo : std::string(), tamanho, sender, dataHora);
        }
        emVoo.push_back({recibo, lote.size(), std::chrono::steady_clock::now(), ultimo, sonda, transacao});
        falhas = 1;
      }
      passo = "Recibo";
      while (!emVoo.empty()) {
        const bool maisParaEnviar = emVoo.size() < kLotesEmVoo && !emVoo.back().sonda && fFila->TemNaoEnviados();
        // With more to send or a stop requested, the receipt is merely polled. Otherwise there is
        // nothing better to do than wait for it, in steps of 200 ms.
        const auto espera = maisParaEnviar || parar.stop_requested() ? 0ms : 200ms;
        bool recebido = false;
        try {
          recebido = fStompPublicar->AguardarRecibo(emVoo.front().recibo, espera);
        } catch (const EStompEnvioRecusado& e) {
          // Receipts come in the order of their frames: the refused one is the front batch's last.
          if (e.Recibo() != emVoo.front().recibo) throw;
          // A refused COMMIT: nothing of its group is safe, and the whole group goes again.
          if (emVoo.front().transacao) throw;
          // In a batch of 5 whose last frame is refused, 4 are confirmed and the fifth is left at
          // the head of the queue. Reter needs it there, to set it aside ahead of the later
          // messages of its destination.
          const Lote refusado = std::move(emVoo.front());
          emVoo.pop_front();
          avisosRecibo = 0;
          fFila->Confirmar(refusado.itens - 1);  // the frames before it were taken
          // The next message to this destination becomes a probe again.
          aceitos.erase(refusado.ultimoDestino);
          const size_t retidas = fFila->Reter(refusado.ultimoDestino);
          RegistrarRecusa(refusado.ultimoDestino, e.MensagemBroker(), retidas);
          if (!emVoo.empty()) {
            // Only a destination taken before on this connection can be refused with batches
            // behind it, and those may hold more of its messages, now set aside: the batch
            // counts no longer hold, so everything unconfirmed goes again.
            emVoo.clear();
            fFila->Reenviar();
          }
          continue;
        }
        if (recebido) {
          // The receipt of a probe proves that the broker takes this destination, so later batches
          // may carry its messages freely.
          if (emVoo.front().sonda) {
            aceitos.insert(emVoo.front().ultimoDestino);
            if (fFila->RegistrarAceite(emVoo.front().ultimoDestino) && fLog)
              fLog->AdicionarFmt("ActiveMQ aceitou o envio para [%s]: as mensagens retidas seguem", true, stError,
                                 emVoo.front().ultimoDestino);
          }
          if (avisosRecibo > 0 && fLog)
            fLog->AdicionarFmt("Recibo %s do ActiveMQ chegou após %d ms", true, stError, emVoo.front().recibo,
                               static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - emVoo.front().enviado)
                                                    .count()));
          avisosRecibo = 0;
          fFila->Confirmar(emVoo.front().itens);
          emVoo.pop_front();
          continue;
        }
        const auto atraso = std::chrono::steady_clock::now() - emVoo.front().enviado;
        if (atraso > kEsperaReciboMaxima)
          throw EExternalException(fmt::format("Recibo {} do ActiveMQ não chegou em {} ms", emVoo.front().recibo,
                                               kEsperaReciboMaxima.count()));
        const auto aviso = std::chrono::milliseconds(std::max<int64_t>(1, fAvisoReciboMs.load()));
        // With fAvisoReciboMs at 5000, notices come after 5, 10 and 15 seconds and so on, until
        // kEsperaReciboMaxima is passed and the throw above gives up the connection.
        if (atraso > aviso * (avisosRecibo + 1)) {
          ++avisosRecibo;
          if (fLog)
            fLog->AdicionarFmt(
                "Recibo %s do ActiveMQ atrasado há %d ms (%d lotes em voo, %d na fila): o ActiveMQ segura este "
                "produtor (um destino no seu limite de memória?); a conexão é mantida",
                true, stError, emVoo.front().recibo,
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(atraso).count()),
                static_cast<int>(emVoo.size()), static_cast<int>(fFila->Tamanho()));
        }
        // After a poll without a receipt, control goes back to the outer loop to send more or to
        // stop.
        if (espera == 0ms) break;
      }
    } catch (const std::exception& e) {
      if (fLog)
        fLog->AdicionarErroCritico(&e, fmt::sprintf("TConexaoStomp.Execute.%s na tentativa: %d", passo, falhas), true);
      // Nothing is lost: what was not confirmed is sent again on the next connection.
      Desconectar();
      // The receipts in emVoo belonged to the connection just dropped and can no longer arrive.
      emVoo.clear();
      avisosRecibo = 0;
      inicioGrupo.reset();
      fFila->Reenviar();
      // Before any batch has gone out, falhas runs 0, 1, 2, 3 and the fourth error in a row stops
      // the writer. Sending a batch sets it to 1, so after that the third does.
      if (falhas >= 3)
        fThread.request_stop();
      else
        ++falhas;
      Pausa(parar, 100ms);
    }
  }
  // Stopping: a batch already sent is given a short chance to be confirmed, so that a clean
  // stop does not send it twice.
  if (dono.owns_lock() && fStompPublicar && fStompPublicar->EstaConectado()) {
    try {
      // The 2 seconds are per batch, so eight in flight can hold the stop for about 16 seconds;
      // the first receipt that fails to come ends the wait.
      while (!emVoo.empty() && fStompPublicar->AguardarRecibo(emVoo.front().recibo, 2000ms)) {
        fFila->Confirmar(emVoo.front().itens);
        emVoo.pop_front();
      }
    } catch (const std::exception& e) {
      // Stopping anyway: the unconfirmed batch stays in the queue and is sent again (Reenviar).
      if (fLog)
        fLog->Adicionar(fmt::format("Parada: recibo não confirmado: {} {}", NomeClasseExcecao(e), e.what()), true, {},
                        stError);
    }
  }
  if (dono.owns_lock()) fFila->Reenviar();
  fFila->RetirarEscritor(fId);
  if (fLog) fLog->Adicionar("* * * * Saindo função EXECUTE", true, {}, stError);
  if (fLog) fLog->AdicionarFmt("INICIANDO DESTROY - [%d] ITENS NA LISTA", true, stError, fFila->Tamanho());
  if (fLog && fFila->Retidas() > 0)
    fLog->AdicionarFmt("[%d] mensagens retidas por destinos que o ActiveMQ recusa", true, stError, fFila->Retidas());
  Desconectar();
  // The queue is freed before the callback, so a successor waiting for it can start without
  // waiting for the callback to return.
  if (dono.owns_lock()) dono.unlock();
  fTerminada = true;
  // Runs on the writer thread, and fLog is still read afterwards, so this object has to outlive
  // the call.
  if (FAoTerminarProcedure) FAoTerminarProcedure(this);
  if (fLog) fLog->Adicionar("FINALIZADO DESTROY", true, {}, stError);
}
