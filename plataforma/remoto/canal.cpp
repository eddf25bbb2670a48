/*
 * Carries remote calls over one TCP or TLS connection, with two threads per channel: one does the
 * socket work and owns the connection state, the other hands events to the handler. A call gets an
 * id, is entered as pending and is posted to the io thread, which connects if needed; the answer
 * is matched by id and completes the caller's future. Whoever takes an entry out of the pending
 * map under its lock is the one to complete it, so an answer, a time-out and a lost connection
 * cannot collide. A generation number tells handlers of an earlier connection apart.
 */
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/medida.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <asio.hpp>
#include <fmt/format.h>

#include "plataforma/remoto/tls_asio.h"

namespace remoto {

namespace {
// The client id is what names the session on the server: drawn from the system's random
// source, never from a seeded generator another client could predict.
std::string NovoClientId() {
  std::random_device rd;
  uint8_t b[16];
  for (int i = 0; i < 16; i += 4) {
    uint32_t v = rd();
    for (int k = 0; k < 4; ++k) b[i + k] = uint8_t(v >> (8 * k));
  }
  // These two lines set the version and variant bits of a random (version 4) UUID: 0xAB in byte 6
  // becomes 0x4B, and 0xFF in byte 8 becomes 0xBF. The other 122 bits stay random.
  b[6] = (b[6] & 0x0F) | 0x40;
  b[8] = (b[8] & 0x3F) | 0x80;
  return fmt::format(
      "{{{:02X}{:02X}{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}}}", b[0],
      b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

// The process's account of its answered calls (MedidaDoProcesso) and its live channels, whose
// waiting calls it counts.
std::atomic<uint64_t> gChamadasRespondidas{0};
std::atomic<int64_t> gNsRespondidas{0};
std::mutex gMCanais;
// Holds raw pointers: a channel enters in its constructor and leaves as the first step of its
// destructor, so whoever holds gMCanais sees no channel that is being torn down.
std::set<Canal::Impl*> gCanais;
}  // namespace

void RegistrarExcecao(const std::string& classe, LancadorExcecao lancar) { contrato::RegistrarExcecao(classe, lancar); }

void LancarErroRemoto(const std::string& classe, const std::string& mensagem) {
  // A registered class wins over the built-in names. Control goes past this line only if none is
  // registered or if its function returns.
  if (LancadorExcecao f = contrato::ProcurarExcecao(classe)) f(mensagem);
  if (classe == "EROSessionNotFound") throw EROSessionNotFound(mensagem);
  if (classe == "ERONetworkError") throw ERONetworkError(mensagem);
  if (classe == "EROException") throw EROException(mensagem);
  // A class unknown here still reaches the caller, with its name kept in the exception.
  throw EROServerException(classe, mensagem);
}

// The fields are grouped by who may touch them: the io thread alone, any thread through a mutex or
// atomic, or the event thread. Code on other threads reaches the first group by posting a task to
// io.
struct Canal::Impl {
  explicit Impl(ConfigCanal c)
      : cfg(std::move(c)), clientId(NovoClientId()), socket(io), resolver(io), timerConexao(io), timerReconexao(io) {
    // What cannot be trusted fails every connection with the reason, rather than the channel.
    if (cfg.Tls) try {
        contextoTls = tls::ContextoCliente(*cfg.Tls);
      } catch (const std::exception& e) {
        erroTls = e.what();
      }
  }

  ConfigCanal cfg;
  std::string clientId;
  // Declared before the socket, resolver and timers because they are built on it and must be
  // destroyed before it.
  asio::io_context io;
  asio::ip::tcp::socket socket;
  asio::ip::tcp::resolver resolver;
  asio::steady_timer timerConexao, timerReconexao;
  std::thread thread;
  using FluxoTls = asio::ssl::stream<asio::ip::tcp::socket&>;
  std::unique_ptr<asio::ssl::context> contextoTls;  // none: plain TCP
  std::string erroTls;                              // why the TLS settings cannot be used

  // io thread only
  enum class Estado { Desligado, Conectando, Conectado } estado = Estado::Desligado;
  // Rises with each attempt and each loss. A handler keeps the value it started with and does
  // nothing when it no longer matches, so a late completion cannot disturb a newer connection.
  uint64_t geracao = 0;
  // The front frame is the one being written; the rest wait their turn.
  std::deque<std::shared_ptr<std::string>> saida;
  // Frames of calls made while there is no connection, with their ids so that a failed attempt can
  // fail exactly those calls.
  std::deque<std::pair<uint32_t, std::shared_ptr<std::string>>> aguardando;
  // One buffer of each kind is enough, as the next read starts only after the previous frame has
  // been dealt with.
  unsigned char prefixo[kTamanhoPrefixo];
  unsigned char identificacao[kCabecalhoMinimo];
  std::string corpo;
  std::vector<char> descarte;  // where the bytes of an answer over the limit are dropped
  bool encerrando = false;
  // This connection's TLS over `socket` (a new one each connection); every operation on it holds
  // it, so a connection given up never leaves an operation on a stream gone.
  std::shared_ptr<FluxoTls> fluxo;
  std::string recusaTls;     // why the check of the server's certificate refused it
  bool recebeuAlgo = false;  // a byte came from the server on this connection
  bool esgotado = false;     // the connection time ran out on this attempt

  // The connection's reads and writes, over TLS or not.
  template <class B, class H>
  void LerTudo(const B& b, H&& h) {
    if (fluxo)
      asio::async_read(*fluxo, b,
                       [f = fluxo, h = std::forward<H>(h)](asio::error_code ec, size_t n) mutable { h(ec, n); });
    else
      asio::async_read(socket, b, std::forward<H>(h));
  }
  template <class B, class H>
  void LerAlgo(const B& b, H&& h) {
    if (fluxo)
      fluxo->async_read_some(b,
                             [f = fluxo, h = std::forward<H>(h)](asio::error_code ec, size_t n) mutable { h(ec, n); });
    else
      socket.async_read_some(b, std::forward<H>(h));
  }
  template <class B, class H>
  void EscreverTudo(const B& b, H&& h) {
    if (fluxo)
      asio::async_write(*fluxo, b,
                        [f = fluxo, h = std::forward<H>(h)](asio::error_code ec, size_t n) mutable { h(ec, n); });
    else
      asio::async_write(socket, b, std::forward<H>(h));
  }

  // any thread
  struct Pendente {
    std::promise<Resposta> promessa;
    std::string esperado;  // name of the answer
    std::chrono::steady_clock::time_point enviada;
  };
  std::mutex mPendentes;
  // A call stays here from Iniciar until it is answered, fails or times out, also while its frame
  // still waits in aguardando.
  std::map<uint32_t, Pendente> pendentes;
  std::atomic<uint32_t> proximoId{0};
  std::atomic<bool> conectado{false};
  std::atomic<uint64_t> falhasConexao{0};  // attempts that failed, so Conectar need not wait them out
  std::mutex mMotivo;
  std::string ultimoMotivo;  // why the last attempt failed

  // events
  std::mutex mEventos;
  std::condition_variable cvEventos;
  std::deque<Quadro> eventos;
  std::function<void(const Quadro&)> aoEvento;
  bool entregando = false;  // a handler is running on the event thread
  std::condition_variable cvEntregue;
  bool pararEventos = false;
  std::thread threadEventos;

  // connection news
  std::mutex mConexao;
  std::function<void(bool)> aoMudarConexao;
  void AvisarConexao(bool conectado) {
    // The handler runs on the io thread with mConexao held. It must therefore not call
    // AoMudarConexao, nor anything that waits for the io thread.
    std::lock_guard l(mConexao);
    if (aoMudarConexao) aoMudarConexao(conectado);
  }

  std::string Destino() const { return fmt::format("{}:{}", cfg.Host, cfg.Porta); }

  template <class E>
  void Falhar(uint32_t id, const std::string& msg) {
    std::optional<Pendente> p;
    {
      std::lock_guard l(mPendentes);
      auto it = pendentes.find(id);
      // Already answered or failed by someone else, so there is nothing left to complete.
      if (it == pendentes.end()) return;
      p.emplace(std::move(it->second));
      pendentes.erase(it);
    }
    // Completed outside the lock, so the woken caller does not run into mPendentes.
    p->promessa.set_exception(std::make_exception_ptr(E(msg)));
  }
  void FalharTodas(const std::string& msg) {
    std::map<uint32_t, Pendente> todas;
    {
      std::lock_guard l(mPendentes);
      // The swap empties the map in one step; a call entered afterwards is not touched by this
      // failure.
      todas.swap(pendentes);
    }
    for (auto& [id, p] : todas) p.promessa.set_exception(std::make_exception_ptr(ERONetworkError(msg)));
  }

  void Enviar(uint32_t id, std::shared_ptr<std::string> q) {
    if (estado == Estado::Conectado) {
      Escrever(std::move(q));
      return;
    }
    // Kept until Conectada sends it or FalhaConexao fails it. Only the first call starts an
    // attempt; later ones join the one under way.
    aguardando.emplace_back(id, std::move(q));
    if (estado == Estado::Desligado) IniciarConexao();
  }
  void Escrever(std::shared_ptr<std::string> q) {
    saida.push_back(std::move(q));
    // A stream allows one composed write at a time. A size of 1 means that none was running;
    // otherwise the completion of the current write starts the next.
    if (saida.size() == 1) ProximaEscrita();
  }
  void ProximaEscrita() {
    const uint64_t g = geracao;
    EscreverTudo(asio::buffer(*saida.front()), [this, g](asio::error_code ec, size_t) {
      if (g != geracao) return;
      if (ec) return Perdida(ec.message());
      // Removed only now because the write reads from this string until it completes.
      saida.pop_front();
      if (!saida.empty()) ProximaEscrita();
    });
  }

  void IniciarConexao() {
    if (encerrando || estado != Estado::Desligado) return;
    estado = Estado::Conectando;
    const uint64_t g = ++geracao;
    // Goes through the normal failure path, so waiting calls fail with the reason and a
    // reconnection is scheduled if configured.
    if (!erroTls.empty()) return FalhaConexao(erroTls);
    timerConexao.expires_after(cfg.TempoConexao);
    esgotado = false;
    // Covers name lookup, connect and handshake together. Cancelling the resolver and closing the
    // socket makes the operation in progress end with an error, and its own handler then reports
    // the failure.
    timerConexao.async_wait([this, g](asio::error_code ec) {
      if (!ec && g == geracao && estado == Estado::Conectando) {
        esgotado = true;
        asio::error_code e2;
        resolver.cancel();
        socket.close(e2);
      }
    });
    resolver.async_resolve(
        cfg.Host, std::to_string(cfg.Porta), [this, g](asio::error_code ec, asio::ip::tcp::resolver::results_type r) {
          if (g != geracao) return;
          if (ec) return FalhaConexao(ec.message());
          asio::async_connect(socket, r, [this, g](asio::error_code ec, const asio::ip::tcp::endpoint&) {
            if (g != geracao) return;
            // On plain TCP the connection is ready at this point; with TLS the timer runs on until
            // the handshake ends.
            if (!contextoTls) timerConexao.cancel();
            if (ec) return FalhaConexao(ec == asio::error::operation_aborted ? "timed out" : ec.message());
            asio::error_code e2;
            // Small frames leave at once instead of waiting to be joined with later ones. A
            // failure here costs only speed and is ignored.
            socket.set_option(asio::ip::tcp::no_delay(true), e2);
            if (!contextoTls) return Conectada();
            // The connection time covers the handshake: a server that never answers it times out.
            fluxo = std::make_shared<FluxoTls>(socket, *contextoTls);
            recusaTls.clear();
            tls::PrepararCliente(*fluxo, *cfg.Tls, cfg.Host, [this](std::string m) { recusaTls = std::move(m); });
            fluxo->async_handshake(asio::ssl::stream_base::client, [this, g, f = fluxo](asio::error_code ec) {
              if (g != geracao) return;
              timerConexao.cancel();
              if (!ec) return Conectada();
              // The most specific reason comes first: a refused certificate, then the time-out,
              // which would otherwise show as an aborted operation, and last the general error.
              if (!recusaTls.empty()) return FalhaConexao("TLS: " + recusaTls);
              if (esgotado) return FalhaConexao("TLS handshake timed out");
              FalhaConexao(fmt::format("TLS handshake failed ({}); is the server on plain TCP?", ec.message()));
            });
          });
        });
  }
  void Conectada() {
    estado = Estado::Conectado;
    conectado = true;
    recebeuAlgo = false;
    Quadro v;
    v.Tipo = TipoQuadro::Vincular;
    v.ClientId = clientId;
    // This frame goes ahead of all queued calls, because it tells the server which client id the
    // connection belongs to. It is sent again on each new connection.
    Escrever(std::make_shared<std::string>(Codificar(v)));
    // Moved out before the loop, so the queue is empty whatever the sends below do.
    auto fila = std::move(aguardando);
    aguardando.clear();
    for (auto& [id, q] : fila) Escrever(std::move(q));
    LerPrefixo();
    AvisarConexao(true);
  }
  void FalhaConexao(const std::string& motivo) {
    asio::error_code ec;
    socket.close(ec);
    fluxo.reset();
    estado = Estado::Desligado;
    conectado = false;
    const std::string msg = fmt::format("Cannot connect to the server {}: {}", Destino(), motivo);
    {
      std::lock_guard l(mMotivo);
      ultimoMotivo = motivo;
    }
    // Raised after ultimoMotivo is stored: Conectar watches this counter and reads the reason as
    // soon as it changes.
    ++falhasConexao;
    auto fila = std::move(aguardando);
    aguardando.clear();
    // These calls fail now rather than wait for a later attempt, so a caller hears of an
    // unreachable server without sitting out its full time-out.
    for (auto& [id, q] : fila) Falhar<ERONetworkError>(id, msg);
    AgendarReconexao();
  }
  void AgendarReconexao() {
    if (!cfg.ReconexaoAutomatica || encerrando) return;
    timerReconexao.expires_after(cfg.IntervaloReconexao);
    timerReconexao.async_wait([this](asio::error_code ec) {
      // A call may have started a connection since the timer was set; then there is nothing to do.
      if (!ec && estado == Estado::Desligado) IniciarConexao();
    });
  }
  void Perdida(const std::string& motivo, bool reconectar = true) {
    // A broken link can be noticed by both the read and the write. The first report does the work;
    // this test and the new generation silence the other.
    if (estado != Estado::Conectado) return;
    ++geracao;
    asio::error_code ec;
    socket.close(ec);
    fluxo.reset();
    saida.clear();
    estado = Estado::Desligado;
    conectado = false;
    // Calls whose frames were never written fail too. Nothing is sent again on the next
    // connection, so repeating a call is up to its caller.
    FalharTodas(fmt::format("Connection to the server {} lost: {}", Destino(), motivo));
    AvisarConexao(false);
    if (reconectar) AgendarReconexao();
  }

  void LerPrefixo() {
    const uint64_t g = geracao;
    LerTudo(asio::buffer(prefixo), [this, g](asio::error_code ec, size_t) {
      if (g != geracao) return;
      if (ec) return Perdida(ec == asio::error::eof ? "closed by the server" : ec.message());
      // Looked at only for the very first bytes of a plain connection, where a TLS answer shows
      // that the two sides are set differently.
      if (!fluxo && !recebeuAlgo && tls::PareceTls(prefixo, sizeof prefixo))
        return Perdida("the server speaks TLS and this client is set for plain TCP");
      recebeuAlgo = true;
      uint32_t n;
      try {
        // Qualified because this method hides the free function of the same name.
        n = remoto::LerPrefixo(prefixo, UINT32_MAX);  // the limit is met below, without dropping the link
      } catch (const std::exception& e) {
        return Perdida(e.what());
      }
      if (n > cfg.TamanhoMaximoQuadro) return LerAcimaDoLimite(n);
      corpo.resize(n);
      LerTudo(asio::buffer(corpo), [this, g](asio::error_code ec, size_t) {
        if (g != geracao) return;
        if (ec) return Perdida(ec.message());
        Quadro q;
        size_t inicio = 0;
        try {
          q = DecodificarCabecalho(corpo, inicio);
        } catch (const std::exception& e) {
          return Perdida(e.what());
        }
        // An error for no call: the server refuses the connection itself, and says why.
        if (q.Tipo == TipoQuadro::Erro && q.Id == 0) return Perdida(q.MensagemErro);
        std::string dados;
        // Hands the bytes on without a copy and leaves corpo empty for the next frame.
        dados.swap(corpo);
        Receber(std::move(q), std::move(dados), inicio);
        // Requested after the frame is dispatched, which keeps frames in their order of arrival.
        LerPrefixo();
      });
    });
  }

  // A frame larger than this client takes is the server's answer to a call asking too much, not
  // a broken link: its call fails at once with the reason, and its bytes are read into a small
  // buffer and dropped as they come, so the connection stays in step for the next frame.
  void LerAcimaDoLimite(uint32_t n) {
    const uint64_t g = geracao;
    LerTudo(asio::buffer(identificacao), [this, g, n](asio::error_code ec, size_t) {
      if (g != geracao) return;
      if (ec) return Perdida(ec.message());
      // The fixed start of the header is enough to learn the version, the kind and the call's id,
      // so the large body need not be held in memory.
      const Identificacao id = LerIdentificacao(identificacao);
      if (id.Versao != kVersao) return Perdida(fmt::format("Malformed frame: version {}", id.Versao));
      const std::string texto = TextoRespostaAcimaDoLimite(n, cfg.TamanhoMaximoQuadro);
      if (id.Tipo == uint8_t(TipoQuadro::Resposta) || id.Tipo == uint8_t(TipoQuadro::Erro)) {
        Falhar<EROException>(id.Id, texto);
      } else if (id.Tipo == uint8_t(TipoQuadro::Evento)) {
        std::fprintf(stderr, "Remote channel: event dropped: %s\n", texto.c_str());
      } else {
        return Perdida("Malformed frame: unexpected kind from the server");
      }
      // The header part has been read already, so only the remainder is dropped.
      Descartar(n - kCabecalhoMinimo);
    });
  }
  void Descartar(size_t resta) {
    if (resta == 0) return LerPrefixo();
    // Allocated at the first oversized frame and kept for later ones. Dropping 150000 bytes takes
    // at least three reads, of at most 65536, 65536 and 18928 bytes.
    if (descarte.empty()) descarte.resize(64 * 1024);
    const uint64_t g = geracao;
    LerAlgo(asio::buffer(descarte.data(), std::min(resta, descarte.size())),
            [this, g, resta](asio::error_code ec, size_t lidos) {
              if (g != geracao) return;
              if (ec) return Perdida(ec == asio::error::eof ? "closed by the server" : ec.message());
              Descartar(resta - lidos);
            });
  }

  // corpo: the frame's body as it arrived; the values of an answer or event begin at `inicio`.
  void Receber(Quadro q, std::string corpo, size_t inicio) {
    if (q.Tipo == TipoQuadro::Evento) {
      // An event carries only its values, so the header is cut off; an answer keeps the whole body
      // and is given the offset instead.
      corpo.erase(0, inicio);
      q.Valores = std::move(corpo);
      {
        std::lock_guard l(mEventos);
        eventos.push_back(std::move(q));
      }
      cvEventos.notify_one();
      return;
    }
    std::optional<Pendente> p;
    {
      std::lock_guard l(mPendentes);
      auto it = pendentes.find(q.Id);
      if (it == pendentes.end()) return;  // the caller gave up waiting
      p.emplace(std::move(it->second));
      pendentes.erase(it);
    }
    // Error answers count as answered calls too. Frames over the limit do not pass here and are
    // left out of the account.
    gNsRespondidas +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - p->enviada).count();
    ++gChamadasRespondidas;
    if (q.Tipo == TipoQuadro::Resposta) {
      // The id matched but the name did not: the bytes would be decoded as another operation's
      // result, so the call fails instead.
      if (q.Nome != p->esperado) {
        p->promessa.set_exception(std::make_exception_ptr(
            EROException(fmt::format("Unexpected answer \"{}\" where \"{}\" was expected", q.Nome, p->esperado))));
        return;
      }
      p->promessa.set_value(Resposta(std::move(corpo), inicio));
    } else if (q.Tipo == TipoQuadro::Erro) {
      try {
        // Thrown and caught at once so that current_exception captures the exact registered type,
        // which the caller's get() then raises.
        LancarErroRemoto(q.ClasseErro, q.MensagemErro);
      } catch (...) {
        p->promessa.set_exception(std::current_exception());
      }
    } else {
      p->promessa.set_exception(
          std::make_exception_ptr(EQuadroInvalido("Malformed frame: unexpected kind from the server")));
    }
  }

  void RodarEventos() {
    for (;;) {
      Quadro q;
      std::function<void(const Quadro&)> f;
      {
        std::unique_lock l(mEventos);
        cvEventos.wait(l, [&] { return pararEventos || !eventos.empty(); });
        // Stopping comes before delivering: events still queued when the channel closes are
        // dropped.
        if (pararEventos) return;
        q = std::move(eventos.front());
        eventos.pop_front();
        // The handler is copied under the lock and run without it, so it may call AoEvento, and
        // the io thread can go on queuing events.
        f = aoEvento;
        // With no handler set, the event just taken is discarded rather than kept for a later one.
        if (!f) continue;
        // Set under the same lock as the copy, so AoEvento cannot find the thread idle while the
        // old handler is about to run.
        entregando = true;
      }
      try {
        f(q);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "Remote channel: event %s.%s raised %s: %s\n", q.Interface.c_str(), q.Nome.c_str(),
                     NomeClasseExcecao(e), e.what());
      } catch (...) {
        std::fprintf(stderr, "Remote channel: event %s.%s raised an unknown exception\n", q.Interface.c_str(),
                     q.Nome.c_str());
      }
      f = nullptr;  // the handler's captures go before its owner may
      {
        std::lock_guard l(mEventos);
        entregando = false;
      }
      cvEntregue.notify_all();
    }
  }

  std::future<Resposta> Iniciar(Quadro q, std::string esperado, uint32_t* idSaida = nullptr) {
    // Ids start at 1, since an error frame with id 0 means that the connection itself is refused.
    q.Id = ++proximoId;
    if (idSaida) *idSaida = q.Id;
    // Encoded on the caller's thread before the call is registered, so an encoding error goes
    // straight to the caller and leaves no pending entry.
    auto frame = std::make_shared<std::string>(Codificar(q));
    std::future<Resposta> fut;
    {
      // Registered before the frame is posted; otherwise a fast answer could arrive and find no
      // entry to complete.
      std::lock_guard l(mPendentes);
      auto& p = pendentes[q.Id];
      p.esperado = std::move(esperado);
      p.enviada = std::chrono::steady_clock::now();
      fut = p.promessa.get_future();
    }
    const uint32_t id = q.Id;
    asio::post(io, [this, id, frame] { Enviar(id, frame); });
    return fut;
  }

  Resposta Aguardar(std::future<Resposta>& fut, uint32_t id, const std::string& oque) {
    // The time counts from here and includes connecting when the channel was not connected.
    if (fut.wait_for(cfg.TempoLimite) != std::future_status::ready) {
      // Takes the entry out so that a late answer is ignored. The text is empty because this
      // future is given up; the exception below is what the caller sees.
      Falhar<ERONetworkError>(id, "");
      throw ERONetworkError(
          fmt::format("No answer from the server {} to {} within {} ms", Destino(), oque, cfg.TempoLimite.count()));
    }
    return fut.get();
  }
};

Canal::Canal(ConfigCanal config) : fImpl(std::make_shared<Impl>(std::move(config))) {
  auto* i = fImpl.get();
  {
    std::lock_guard l(gMCanais);
    gCanais.insert(i);
  }
  i->thread = std::thread([i] {
    // Keeps run() from returning while there is nothing to do; stop() in the destructor ends it.
    auto guarda = asio::make_work_guard(i->io);
    i->io.run();
  });
  i->threadEventos = std::thread([i] { i->RodarEventos(); });
}

// Must not run on either of the channel's own threads, because it waits for both to finish.
Canal::~Canal() {
  auto* i = fImpl.get();
  {
    std::lock_guard l(gMCanais);
    gCanais.erase(i);
  }
  std::promise<void> feito;
  asio::post(i->io, [i, &feito] {
    i->encerrando = true;
    i->timerReconexao.cancel();
    i->timerConexao.cancel();
    // Makes the handlers that the close aborts return without scheduling a reconnection or
    // reporting a loss.
    ++i->geracao;
    asio::error_code ec;
    i->socket.close(ec);
    i->fluxo.reset();
    feito.set_value();
  });
  feito.get_future().wait();
  i->io.stop();
  i->thread.join();
  // After the join no answer can arrive any more, so calls still waiting, even those whose frame
  // was never sent, end here instead of hanging.
  i->FalharTodas("Channel closed");
  {
    std::lock_guard l(i->mEventos);
    // Changed under the lock, or the event thread could test the flag, miss the notification and
    // sleep on.
    i->pararEventos = true;
  }
  i->cvEventos.notify_all();
  i->threadEventos.join();
}

const std::string& Canal::ClientId() const { return fImpl->clientId; }
void Canal::DefinirClientId(std::string id) { fImpl->clientId = std::move(id); }
const ConfigCanal& Canal::Config() const { return fImpl->cfg; }
bool Canal::Conectado() const { return fImpl->conectado; }

MedidaChamadas MedidaDoProcesso() {
  MedidaChamadas m{gChamadasRespondidas.load(), std::chrono::nanoseconds(gNsRespondidas.load())};
  std::lock_guard l(gMCanais);
  for (auto* i : gCanais) {
    // Taken inside gMCanais; code that needs both locks must keep this order to avoid a deadlock.
    std::lock_guard p(i->mPendentes);
    m.Pendentes += i->pendentes.size();
  }
  return m;
}

// No time limit applies to this form: the future completes with the answer, a failed or lost
// connection, or the channel's closing. The values are moved out of valores.
std::future<Resposta> Canal::ChamarAssincrono(const std::string& biblioteca, const std::string& interface,
                                              const std::string& operacao, EscritorValores& valores) {
  Quadro q;
  q.Tipo = TipoQuadro::Requisicao;
  q.ClientId = fImpl->clientId;
  q.Biblioteca = biblioteca;
  q.Interface = interface;
  q.Nome = operacao;
  q.Valores = std::move(valores.Dados());
  return fImpl->Iniciar(std::move(q), operacao + "Response");
}

// May be called from an event handler, as answers arrive on the io thread. The connection-news
// handler must not call it, because it would block the very thread that delivers the answer.
Resposta Canal::Chamar(const std::string& biblioteca, const std::string& interface, const std::string& operacao,
                       EscritorValores& valores) {
  Quadro q;
  q.Tipo = TipoQuadro::Requisicao;
  q.ClientId = fImpl->clientId;
  q.Biblioteca = biblioteca;
  q.Interface = interface;
  q.Nome = operacao;
  q.Valores = std::move(valores.Dados());
  uint32_t id = 0;
  auto fut = fImpl->Iniciar(std::move(q), operacao + "Response", &id);
  return fImpl->Aguardar(fut, id, interface + "." + operacao);
}

ChamadaAssincrona Canal::Iniciar(const std::string& biblioteca, const std::string& interface,
                                 const std::string& operacao, EscritorValores& valores,
                                 std::chrono::milliseconds tempoLimite) {
  Quadro q;
  q.Tipo = TipoQuadro::Requisicao;
  q.ClientId = fImpl->clientId;
  q.Biblioteca = biblioteca;
  q.Interface = interface;
  q.Nome = operacao;
  q.Valores = std::move(valores.Dados());
  ChamadaAssincrona c;
  c.fOperacao = operacao;
  c.fDescricao = interface + "." + operacao;
  // Zero or a negative time-out means the channel's own.
  const auto limite = tempoLimite.count() > 0 ? tempoLimite : fImpl->cfg.TempoLimite;
  // The deadline is fixed at the start, so work done before Aguardar uses up part of the time.
  // With 1000 ms and a collection begun after 400 ms, 600 ms are left.
  c.fPrazo = std::chrono::steady_clock::now() + limite;
  c.fFuturo = fImpl->Iniciar(std::move(q), operacao + "Response", &c.fId);
  return c;
}

Resposta Canal::Aguardar(ChamadaAssincrona& c) {
  if (!c.fFuturo.valid())
    throw EROException(fmt::format("The call of {} was not started or was already collected", c.fDescricao));
  // Moving the future out makes it invalid, so a second collection is caught by the test above,
  // also after a time-out.
  auto fut = std::move(c.fFuturo);
  if (fut.wait_until(c.fPrazo) != std::future_status::ready) {
    fImpl->Falhar<ERONetworkError>(c.fId, "");
    throw ERONetworkError(
        fmt::format("No answer from the server {} to {} within its time-out", fImpl->Destino(), c.fDescricao));
  }
  return fut.get();
}

void Canal::RegistrarEventos(const std::vector<std::string>& sinks) {
  Quadro q;
  q.Tipo = TipoQuadro::RegistroEventos;
  q.ClientId = fImpl->clientId;
  q.Sinks = sinks;
  uint32_t id = 0;
  auto fut = fImpl->Iniciar(std::move(q), "RegistroEventosResponse", &id);
  // The answer's content is not used; waiting for it means that an error or a silent server raises
  // here.
  fImpl->Aguardar(fut, id, "the event registration");
}

void Canal::AoEvento(std::function<void(const Quadro&)> f) {
  auto* i = fImpl.get();
  std::unique_lock l(i->mEventos);
  i->aoEvento = std::move(f);
  // Once this returns the old handler is not running and will not run again, so its owner may
  // go (a receiver's destructor calls this). From the event thread itself there is nothing to
  // wait for: the running handler is the caller.
  if (std::this_thread::get_id() != i->threadEventos.get_id()) i->cvEntregue.wait(l, [i] { return !i->entregando; });
}

void Canal::Conectar() {
  auto* i = fImpl.get();
  auto inicio = std::chrono::steady_clock::now();
  // Taken before the request is posted, so a failure of the attempt it starts is sure to change
  // the count.
  const uint64_t falhas = i->falhasConexao;
  asio::post(i->io, [i] {
    if (i->estado == Impl::Estado::Desligado) i->IniciarConexao();
  });
  // The extra half second lets the connection timer fail the attempt first, and its reason then
  // reaches the caller.
  while (std::chrono::steady_clock::now() - inicio < i->cfg.TempoConexao + std::chrono::milliseconds(500)) {
    if (i->conectado) return;
    if (i->falhasConexao != falhas) {  // this attempt failed: no use waiting out the time
      std::lock_guard l(i->mMotivo);
      throw ERONetworkError(fmt::format("Cannot connect to the server {}: {}", i->Destino(), i->ultimoMotivo));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  throw ERONetworkError(fmt::format("Cannot connect to the server {}", i->Destino()));
}

// Applied on the io thread, which reads these fields when it connects. An open connection stays as
// it is; the new address serves the next attempt. It must not be called from the io thread, which
// would wait for itself.
void Canal::DefinirEndereco(const std::string& host, uint16_t porta) {
  auto* i = fImpl.get();
  std::promise<void> feito;
  asio::post(i->io, [i, &feito, &host, porta] {
    i->cfg.Host = host;
    i->cfg.Porta = porta;
    feito.set_value();
  });
  feito.get_future().wait();
}

void Canal::DefinirTempoConexao(std::chrono::milliseconds tempo) {
  auto* i = fImpl.get();
  std::promise<void> feito;
  asio::post(i->io, [i, &feito, tempo] {
    i->cfg.TempoConexao = tempo;
    feito.set_value();
  });
  feito.get_future().wait();
}

void Canal::AoMudarConexao(std::function<void(bool conectado)> f) {
  // Waits for a notification in progress, so once this returns the old handler is no longer
  // running.
  std::lock_guard l(fImpl->mConexao);
  fImpl->aoMudarConexao = std::move(f);
}

void Canal::Desconectar() {
  auto* i = fImpl.get();
  std::promise<void> feito;
  asio::post(i->io, [i, &feito] {
    i->timerReconexao.cancel();
    // Pending calls fail and no reconnection is scheduled, but the channel stays usable: the next
    // call opens a connection again.
    i->Perdida("closed by the client", false);
    feito.set_value();
  });
  feito.get_future().wait();
}

}  // namespace remoto
