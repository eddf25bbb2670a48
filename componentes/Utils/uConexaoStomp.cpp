#include "componentes/Utils/uConexaoStomp.h"

#include <fmt/format.h>
#include <fmt/printf.h>
#include <nlohmann/json.hpp>

#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"
#include "plataforma/stomp/cliente_stomp.h"

using namespace std::chrono_literals;
using plataforma::stomp::Cabecalhos;
using plataforma::stomp::ClienteStomp;

namespace {

std::atomic<uint64_t> gProximoEscritor{1};

// How much one batch carries before its receipt is asked for, and how many batches may wait
// for their receipts at once: enough to keep the connection busy while the broker confirms.
constexpr size_t kItensLote = 256;
constexpr size_t kBytesLote = 1u << 20;
constexpr size_t kLotesEmVoo = 8;

bool NomeSensivel(std::string_view nome) {
  return plataforma::ContemSemCaixa(nome, "senha") || plataforma::ContemSemCaixa(nome, "password");
}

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
  cv.wait_for(l, parar, tempo, [] { return false; });
}

}  // namespace

namespace {
thread_local const TEscopoEnvio* tEscopoAtual = nullptr;
}

TEscopoEnvio::TEscopoEnvio(std::shared_ptr<TConclusaoMensagem> conclusao, bool persistente)
    : fConclusao(std::move(conclusao)), fPersistente(persistente), fAnterior(tEscopoAtual) {
  tEscopoAtual = this;
}

TEscopoEnvio::~TEscopoEnvio() { tEscopoAtual = fAnterior; }

const TEscopoEnvio* TEscopoEnvio::Atual() { return tEscopoAtual; }

std::string TipoEnvio(bool envioQueue, std::string_view nome) {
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
  const auto limite = std::chrono::steady_clock::now() + espera;
  auto podeEsperar = [&] { return std::chrono::steady_clock::now() < limite; };
  // Between two writers the queue stays open: the message waits in it for the next one.
  while (!TemEscritor() && !Aberta()) {
    if (!podeEsperar()) throw EEnvioRecusado("Nenhum escritor do ActiveMQ em execução: mensagem não enfileirada");
    std::this_thread::sleep_for(20ms);
  }
  std::string passo = "Acessar Lista";
  size_t posicao = 0;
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
    struct Sair {
      TNorvaleSemaphore& s;
      ~Sair() { s.Leave(); }
    } sair{AcessoLista};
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
  }
  fNaoEnviados.fetch_add(1);
  { std::lock_guard g(fTravaSinal); }
  fSinal.notify_one();
  return posicao;
}

std::vector<std::shared_ptr<const TItemStomp>> TFilaStomp::ProximoLote(size_t maxItens, size_t maxBytes) {
  std::vector<std::shared_ptr<const TItemStomp>> lote;
  AcessoLista.Enter();
  size_t bytes = 0;
  while (fEnviados < Lista.size() && lote.size() < maxItens) {
    const auto& item = Lista[fEnviados];
    if (!lote.empty() && bytes + item->MensagemEnviada.size() > maxBytes) break;
    bytes += item->MensagemEnviada.size();
    lote.push_back(item);
    ++fEnviados;
  }
  fNaoEnviados.store(Lista.size() - fEnviados);
  AcessoLista.Leave();
  return lote;
}

bool TFilaStomp::TemNaoEnviados() { return fNaoEnviados.load() > 0; }

void TFilaStomp::Confirmar(size_t n) {
  AcessoLista.Enter();
  n = std::min(n, Lista.size());
  Lista.erase(Lista.begin(), Lista.begin() + static_cast<std::ptrdiff_t>(n));
  fConfirmadas += n;
  fEnviados = fEnviados > n ? fEnviados - n : 0;
  AcessoLista.Leave();
}

void TFilaStomp::Reenviar() {
  AcessoLista.Enter();
  fEnviados = 0;
  fNaoEnviados.store(Lista.size());
  AcessoLista.Leave();
}

void TFilaStomp::AguardarItens(std::chrono::milliseconds espera, const std::stop_token& parar) {
  std::unique_lock l(fTravaSinal);
  fSinal.wait_for(l, parar, espera, [&] { return fNaoEnviados.load() > 0; });
}

size_t TFilaStomp::Tamanho() {
  AcessoLista.Enter();
  const size_t n = Lista.size();
  AcessoLista.Leave();
  return n;
}

uint64_t TFilaStomp::ConfirmadasAteOUltimo() {
  AcessoLista.Enter();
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
    CriarServico();
    passo = "Resume";
    fFila->DefinirEscritor(fId);
    fThread = std::jthread([this](std::stop_token parar) { Execute(std::move(parar)); });
    fDataHoraConexao = plataforma::Agora();
  } catch (...) {
    if (fLog) fLog->Adicionar("CREATE: " + passo, true, {}, stError);
    throw;
  }
}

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

void EnfileirarMensagem(TFilaStomp& fila, TNorvaleLogger* log, const std::string& destinatario,
                        const std::string& topicoEscrita, const std::string& topicoResposta,
                        const std::string& nomeFuncao, const std::string& mensagemEnviada, bool envioQueue) {
  std::string passo = "Criar Item";
  const TEscopoEnvio* escopo = TEscopoEnvio::Atual();
  try {
    auto item = std::make_shared<const TItemStomp>(
        destinatario, topicoEscrita, topicoResposta, nomeFuncao, mensagemEnviada, envioQueue,
        escopo && escopo->Persistente() && fila.EnvioPersistente(), escopo ? escopo->Conclusao() : nullptr);
    passo = "Acessar Lista";
    const bool duravel = escopo && escopo->Conclusao();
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

void TConexaoStomp::AlterarConfiguracao(const TConfigServidoresStomp& config, TLogLevel nivel) {
  {
    std::lock_guard g(fTravaConfig);
    if (AtualizarConexaoStomp(ConfiguracaoAtual, config)) fNovaConfiguracao = true;
  }
  if (fLog && fLog->LogLevel() != nivel) fLog->SetLogLevel(nivel);
}

void TConexaoStomp::ForcarTerminate() {
  if (fLog) fLog->Adicionar("Término forçado pelo Gerenciador de Comunicação", true, {}, stError);
  fFila->RetirarEscritor(fId);
  fThread.request_stop();
}

void TConexaoStomp::Desconectar() {
  fConectado = false;
  if (fStompPublicar) fStompPublicar->Desconectar();
  fStompPublicar.reset();
}

void TConexaoStomp::CriarServico() {
  if (fStompPublicar && fStompPublicar->EstaConectado()) return;
  std::string ip;
  int32_t porta;
  {
    std::lock_guard g(fTravaConfig);
    ip = fIP;
    porta = fPorta;
  }
  try {
    if (fLog) fLog->AdicionarFmt("Tentar conexão com ActiveMQ [%s:%d]", true, stWarning, ip, porta);
    auto cliente = std::make_unique<ClienteStomp>();
    cliente->Conectar(ip, porta, fLogin, fSenha);
    fStompPublicar = std::move(cliente);
    fConectado = true;
    if (fLog) fLog->Adicionar("Conexão estabelecida com sucesso!", true, {}, stDebug);
  } catch (const std::exception& e) {
    fConectado = false;
    if (fLog) fLog->AdicionarErroCritico(&e, "CriarServico", true);
    fFila->RetirarEscritor(fId);
    if (fThread.joinable()) fThread.request_stop();
    throw;
  }
}

void TConexaoStomp::AplicarAtualizacao() {
  if (!fNovaConfiguracao.load()) return;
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

void TConexaoStomp::EnviarItem(const TItemStomp& item, const std::string& recibo, size_t tamanhoFila) {
  Cabecalhos cab;
  cab.reserve(6);
  if (item.Persistente) cab.emplace_back("persistent", "true");
  cab.emplace_back("Sender", Sender());
  cab.emplace_back("Funcao", item.NomeFuncao);
  if (!item.Destinatario.empty()) cab.emplace_back("Receiver", item.Destinatario);
  if (!item.TopicoResposta.empty()) cab.emplace_back("TopicoResposta", item.TopicoResposta);
  cab.emplace_back("DataHoraEnvio", plataforma::FormatarDataHora("dd.mm.yyyy hh:nn:ss.zzz", plataforma::Agora()));
  fStompPublicar->Enviar(TipoEnvio(item.EnvioQueue, item.TopicoEscrita), cab, item.MensagemEnviada, recibo);
  if (NivelRegistrado(fLog, stWarning))
    fLog->AdicionarFmt("Msg (1ª de %d) para [%s].%s Destinatário [%s] - %s", true, stWarning, tamanhoFila,
                       item.TopicoEscrita, item.NomeFuncao, item.Destinatario, MascararSenhas(item.MensagemEnviada));
}

void TConexaoStomp::Execute(std::stop_token parar) {
  // A writer never clears the flag of a newer one (RetirarEscritor checks the id).
  std::stop_callback aoParar(parar, [this] { fFila->RetirarEscritor(fId); });
  std::unique_lock dono(fFila->Dono(), std::defer_lock);
  while (!parar.stop_requested() && !dono.try_lock_for(100ms)) {
  }
  // What the previous writer had sent without a receipt goes again.
  if (dono.owns_lock()) fFila->Reenviar();

  struct Lote {
    std::string recibo;
    size_t itens;
    std::chrono::steady_clock::time_point enviado;
  };
  std::deque<Lote> emVoo;
  int falhas = 0;
  std::string passo;
  while (dono.owns_lock() && !parar.stop_requested()) {
    try {
      passo = "AplicarAtualizacao";
      AplicarAtualizacao();
      if (emVoo.empty()) {
        passo = "Aguardar";
        fFila->AguardarItens(100ms, parar);
        if (parar.stop_requested()) break;
        if (!fFila->TemNaoEnviados()) continue;
      }
      passo = "CriarServico";
      CriarServico();
      if (!fStompPublicar || !fStompPublicar->EstaConectado())
        throw EInvalidOperation(
            fmt::sprintf("[%s] Não foi possível conectar no ActiveMQ [%s] caminho: %s:%d%s [Resposta: %s]",
                         "TConexaoStomp", Sender(), IP(), Porta(), "", ""));
      passo = "Enviar";
      while (emVoo.size() < kLotesEmVoo && !parar.stop_requested()) {
        const size_t tamanho = fFila->Tamanho();
        auto lote = fFila->ProximoLote(kItensLote, kBytesLote);
        if (lote.empty()) break;
        const std::string recibo = fStompPublicar->NovoRecibo();
        for (size_t i = 0; i < lote.size(); ++i)
          EnviarItem(*lote[i], i + 1 == lote.size() ? recibo : std::string(), tamanho);
        emVoo.push_back({recibo, lote.size(), std::chrono::steady_clock::now()});
        falhas = 1;
      }
      passo = "Recibo";
      while (!emVoo.empty()) {
        const bool maisParaEnviar = emVoo.size() < kLotesEmVoo && fFila->TemNaoEnviados();
        const auto espera = maisParaEnviar || parar.stop_requested() ? 0ms : 200ms;
        if (fStompPublicar->AguardarRecibo(emVoo.front().recibo, espera)) {
          fFila->Confirmar(emVoo.front().itens);
          emVoo.pop_front();
          continue;
        }
        if (std::chrono::steady_clock::now() - emVoo.front().enviado > kEsperaRecibo)
          throw EExternalException(
              fmt::format("Recibo {} do ActiveMQ não chegou em {} ms", emVoo.front().recibo, kEsperaRecibo.count()));
        if (espera == 0ms) break;
      }
    } catch (const std::exception& e) {
      if (fLog)
        fLog->AdicionarErroCritico(&e, fmt::sprintf("TConexaoStomp.Execute.%s na tentativa: %d", passo, falhas), true);
      // Nothing is lost: what was not confirmed is sent again on the next connection.
      Desconectar();
      emVoo.clear();
      fFila->Reenviar();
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
  Desconectar();
  if (dono.owns_lock()) dono.unlock();
  fTerminada = true;
  if (FAoTerminarProcedure) FAoTerminarProcedure(this);
  if (fLog) fLog->Adicionar("FINALIZADO DESTROY", true, {}, stError);
}
