#include "plataforma/remoto/servidor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include <asio.hpp>
#include <fmt/format.h>

#include "plataforma/remoto/tls_asio.h"

namespace remoto {

namespace {
// Fixed workers over a bounded queue: a call that finds the queue full is refused at once
// rather than waiting behind an unbounded backlog.
class Pool {
public:
  Pool(size_t n, size_t maximo) : fMaximo(maximo) {
    for (size_t i = 0; i < n; ++i) fThreads.emplace_back([this] { Rodar(); });
  }
  ~Pool() {
    {
      std::lock_guard l(fMutex);
      fParar = true;
    }
    fCv.notify_all();
    for (auto& t : fThreads) t.join();
  }
  bool Tentar(std::function<void()> f) {
    {
      std::lock_guard l(fMutex);
      if (fParar || fFila.size() >= fMaximo) return false;
      fFila.push_back(std::move(f));
    }
    fCv.notify_one();
    return true;
  }

private:
  void Rodar() {
    for (;;) {
      std::function<void()> f;
      {
        std::unique_lock l(fMutex);
        fCv.wait(l, [&] { return fParar || !fFila.empty(); });
        if (fFila.empty()) return;
        f = std::move(fFila.front());
        fFila.pop_front();
      }
      f();
    }
  }
  size_t fMaximo;
  std::mutex fMutex;
  std::condition_variable fCv;
  std::deque<std::function<void()>> fFila;
  bool fParar = false;
  std::vector<std::thread> fThreads;
};

std::string QuadroErro(uint32_t id, std::string_view classe, std::string_view msg) {
  Quadro q;
  q.Tipo = TipoQuadro::Erro;
  q.Id = id;
  q.ClasseErro = std::string(classe.substr(0, kMaximoNome));
  q.MensagemErro = std::string(msg);
  return Codificar(q);
}
}  // namespace

// One frame on its way to a client: a header and, for an answer, its values in the pieces the
// invoker left them in, so an answer of many megabytes is written from there, never copied.
struct Saida {
  std::shared_ptr<const std::string> Cabecalho;
  std::vector<Fatia> Valores;  // none: the header is the whole frame
  size_t Tamanho() const {
    size_t n = Cabecalho->size();
    for (const auto& f : Valores) n += f.tamanho;
    return n;
  }
};

class ConexaoTcp;

struct Servidor::Impl {
  explicit Impl(ConfigServidor c, Servidor& s)
      : cfg(std::move(c)),
        dono(s),
        sessoes(cfg.TempoSessao, cfg.AoRemoverSessao),
        eventos(sessoes),
        acceptor(io),
        timer(io) {}
  ConfigServidor cfg;
  Servidor& dono;
  GerenteSessoes sessoes;
  RepositorioEventos eventos;
  std::unordered_map<std::string, ServicoRegistrado> servicos;
  struct Ancestral {
    std::unordered_map<std::string, bool> operacoes;
    std::function<void(Chamada&)> invocar;
  };
  std::unordered_map<std::string, Ancestral> ancestrais;
  std::function<void(Sessao&, const Chamada&)> verificar;
  asio::io_context io;
  std::unique_ptr<asio::ssl::context> tls;  // none: plain TCP
  asio::ip::tcp::acceptor acceptor;
  asio::steady_timer timer;
  std::unique_ptr<Pool> pool;
  std::thread thread;
  std::atomic<size_t> conexoes{0};
  std::mutex mConexoes;
  std::vector<std::weak_ptr<ConexaoTcp>> abertas;
  // Connections not logged in, by address.
  std::mutex mSemLogin;
  std::unordered_map<std::string, size_t> semLogin;
  std::chrono::steady_clock::time_point ultimaRecusa{};  // the last refusal's log line
  // Failed TLS handshakes by peer address: when its last line was written, and the failures since.
  struct FalhasTls {
    std::chrono::steady_clock::time_point ultimaLinha;
    uint64_t desde = 0;
  };
  std::mutex mFalhasTls;
  std::unordered_map<std::string, FalhasTls> falhasTls;
  bool rodando = false;

  // A client that cannot or will not speak TLS with us (a scanner, a client trusting another
  // certificate, one retrying in a loop) fails every handshake: one line a minute per address
  // says so, with how many failed since the last line.
  void LogFalhaTls(const std::string& endereco, const std::string& par, const std::string& motivo) {
    constexpr auto kIntervalo = std::chrono::minutes(1);
    const auto agora = cfg.Relogio ? cfg.Relogio() : std::chrono::steady_clock::now();
    uint64_t desde = 0;
    {
      std::lock_guard l(mFalhasTls);
      if (falhasTls.size() > 4096)  // addresses quiet for a minute need no count any more
        std::erase_if(falhasTls, [&](const auto& f) { return agora - f.second.ultimaLinha >= kIntervalo; });
      auto [it, nova] = falhasTls.try_emplace(endereco);
      if (!nova && agora - it->second.ultimaLinha < kIntervalo) {
        ++it->second.desde;
        return;
      }
      desde = std::exchange(it->second.desde, 0);
      it->second.ultimaLinha = agora;
    }
    std::string linha =
        fmt::format("Remote channel: TLS handshake with {} failed ({}); connection closed", par, motivo);
    if (desde > 0) linha += fmt::format(" ({} more failed from {} since the last line)", desde, endereco);
    Log(linha);
  }

  void Log(std::string_view linha) {
    if (cfg.Log)
      cfg.Log(linha);
    else
      std::fprintf(stderr, "%.*s\n", int(linha.size()), linha.data());
  }
  void Aceitar();
  void Varrer();
  void Atender(const std::shared_ptr<ConexaoTcp>& c, Quadro q);
  Saida Executar(const std::shared_ptr<ConexaoTcp>& c, const Quadro& q);
};

class ConexaoTcp : public Conexao, public std::enable_shared_from_this<ConexaoTcp> {
public:
  ConexaoTcp(Servidor::Impl& s, asio::ip::tcp::socket sock)
      : fServidor(s),
        fSocket(std::move(sock)),
        fStrand(asio::make_strand(s.io)),
        fTempoLogin(fStrand),
        fTempoQuadro(fStrand) {
    if (s.tls) fTls = std::make_unique<asio::ssl::stream<asio::ip::tcp::socket&>>(fSocket, *s.tls);
    asio::error_code ec;
    auto ep = fSocket.remote_endpoint(ec);
    fEndereco = ec ? std::string() : ep.address().to_string();
    fPar = ec ? std::string("?") : fmt::format("{}:{}", fEndereco, ep.port());
    fSocket.set_option(asio::ip::tcp::no_delay(true), ec);
    // Reads take only what has arrived and never wait on the network thread.
    fSocket.non_blocking(true, ec);
  }
  ~ConexaoTcp() override {
    --fServidor.conexoes;
    DeixarDeContar();
  }

  void Iniciar() {
    if (fServidor.cfg.TempoLogin.count() > 0) VigiarLogin();
    if (fTls) return PrimeiroByte();
    Ler();
  }
  // Calls of this connection not answered yet.
  void Comecou() { ++fEmCurso; }
  void Terminou() { --fEmCurso; }
  const std::string& Par() const { return fPar; }
  const std::string& Endereco() const { return fEndereco; }
  // Counted among its address's connections not logged in (see MaximoSemLoginPorEndereco).
  void Contar() { fContada = true; }
  // A call it carried ran for a logged-in session: the before-login bounds no longer apply.
  void MarcarAutenticada() {
    if (fAutenticada.exchange(true)) return;
    DeixarDeContar();
    asio::post(fStrand, [self = shared_from_this()] { self->fTempoLogin.cancel(); });
  }

  void Enviar(std::shared_ptr<const std::string> quadro) override { Enviar(Saida{std::move(quadro), {}}); }
  void Enviar(Saida quadro) {
    asio::post(fStrand, [self = shared_from_this(), quadro = std::move(quadro)]() mutable {
      if (self->fFechada) return;
      self->fBytesFila += quadro.Tamanho();
      if (self->fBytesFila > self->fServidor.cfg.MaximoSaidaPorConexao) {
        self->fServidor.Log(
            fmt::format("Remote channel: client {} does not read its answers ({} bytes queued); connection closed",
                        self->fPar, self->fBytesFila));
        self->Fechar();
        return;
      }
      self->fSaida.push_back(std::move(quadro));
      if (self->fSaida.size() == 1) self->Escrever();
    });
  }
  void Enviar(std::string quadro) { Enviar(Saida{std::make_shared<const std::string>(std::move(quadro)), {}}); }

  void Fechar() {
    asio::post(fStrand, [self = shared_from_this()] {
      if (self->fFechada) return;
      asio::error_code ec;
      self->fSocket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
      self->Encerrada();
    });
  }

private:
  // The first byte tells a TLS client (a handshake record) from a plain one: the plain one is told
  // why in a frame of its own kind before the connection closes, instead of finding it closed.
  void PrimeiroByte() {
    fSocket.async_wait(asio::ip::tcp::socket::wait_read,
                       asio::bind_executor(fStrand, [self = shared_from_this()](asio::error_code ec) {
                         if (ec || self->fFechada) return self->Encerrada();
                         unsigned char b = 0;
                         const size_t n =
                             self->fSocket.receive(asio::buffer(&b, 1), asio::socket_base::message_peek, ec);
                         if (ec == asio::error::would_block) return self->PrimeiroByte();
                         if (ec || n == 0) return self->Encerrada();
                         if (b == kRegistroHandshake) return self->ApertarMaos();
                         self->RecusarSemTls();
                       }));
  }
  void ApertarMaos() {
    fTls->async_handshake(asio::ssl::stream_base::server,
                          asio::bind_executor(fStrand, [self = shared_from_this()](asio::error_code ec) {
                            if (self->fFechada) return;
                            if (ec) {
                              self->fServidor.LogFalhaTls(self->fEndereco, self->fPar, ec.message());
                              return self->Encerrada();
                            }
                            self->Ler();
                          }));
  }
  void RecusarSemTls() {
    fServidor.Log(
        fmt::format("Remote channel: client {} speaks plain TCP and this server takes TLS; connection closed", fPar));
    auto quadro = std::make_shared<const std::string>(
        QuadroErro(0, "ERONetworkError", "the server speaks TLS and this client is set for plain TCP"));
    asio::async_write(fSocket, asio::buffer(*quadro),
                      asio::bind_executor(fStrand, [self = shared_from_this(), quadro](asio::error_code ec, size_t) {
                        if (ec || self->fFechada) return self->Encerrada();
                        // Closed only once the client has read it: what it still sends is read and
                        // dropped, so the close does not reset the connection before the frame.
                        asio::error_code e2;
                        self->fSocket.shutdown(asio::ip::tcp::socket::shutdown_send, e2);
                        self->fTempoQuadro.expires_after(std::chrono::seconds(5));
                        self->fTempoQuadro.async_wait([self](asio::error_code ec) {
                          if (!ec) self->Encerrada();
                        });
                        self->Escoar();
                      }));
  }
  void Escoar() {
    auto lixo = std::make_shared<std::array<char, 4096>>();
    fSocket.async_read_some(asio::buffer(*lixo), asio::bind_executor(fStrand, [self = shared_from_this(), lixo](
                                                                                  asio::error_code ec, size_t) {
                              if (ec || self->fFechada) return self->Encerrada();
                              self->Escoar();
                            }));
  }
  void VigiarLogin() {
    fTempoLogin.expires_after(fServidor.cfg.TempoLogin);
    fTempoLogin.async_wait([self = shared_from_this()](asio::error_code ec) {
      if (ec || self->fFechada || self->fAutenticada) return;
      // A login under way (held after failed ones, or waiting for the database) is answered first.
      if (self->fEmCurso > 0) return self->VigiarLogin();
      self->fServidor.Log(fmt::format("Remote channel: client {} did not log in within {} s; connection closed",
                                      self->fPar, self->fServidor.cfg.TempoLogin.count() / 1000.0));
      self->Encerrada();
    });
  }
  void DeixarDeContar() {
    if (!fContada.exchange(false)) return;
    std::lock_guard l(fServidor.mSemLogin);
    auto it = fServidor.semLogin.find(fEndereco);
    if (it != fServidor.semLogin.end() && --it->second == 0) fServidor.semLogin.erase(it);
  }
  // Waits until bytes arrive and reads only those: a connection that announced a frame and sends
  // nothing holds no buffer, and one that sends slowly holds only what it sent (over TLS, at most
  // one record more).
  void Ler() {
    if (fTls) {
      // A record comes whole out of TLS: one read takes a small frame's prefix and body at once.
      if (fEntrada.empty()) fEntrada.resize(kRegistroTls);
      fTls->async_read_some(asio::buffer(fEntrada),
                            asio::bind_executor(fStrand, [self = shared_from_this()](asio::error_code ec, size_t n) {
                              if (ec || self->fFechada) return self->Encerrada();
                              if (!self->Consumir(n)) return;
                              self->VigiarQuadro();
                              self->Ler();
                            }));
      return;
    }
    fSocket.async_wait(asio::ip::tcp::socket::wait_read,
                       asio::bind_executor(fStrand, [self = shared_from_this()](asio::error_code ec) {
                         if (ec || self->fFechada) return self->Encerrada();
                         self->Receber();
                       }));
  }
  void Receber() {
    asio::error_code ec;
    // Readable with nothing to read: the peer closed (the read below then answers the end).
    size_t disponivel = std::max<size_t>(1, fSocket.available(ec));
    while (!ec && disponivel > 0) {
      auto destino = Destino(disponivel);
      const size_t n = fSocket.read_some(destino, ec);
      if (!Recebidos(ec ? 0 : n, destino.size())) return;
      if (ec) break;
      disponivel -= std::min(disponivel, n);
    }
    if (ec && ec != asio::error::would_block) return Encerrada();
    VigiarQuadro();
    Ler();
  }
  // The first `n` bytes of fEntrada, taken as if read where Destino points; false when they closed
  // the connection.
  bool Consumir(size_t n) {
    const unsigned char* p = fEntrada.data();
    while (n > 0) {
      auto d = Destino(n);
      std::memcpy(d.data(), p, d.size());
      if (!Recebidos(d.size(), d.size())) return false;
      p += d.size();
      n -= d.size();
    }
    return true;
  }
  // Where the next bytes go: the rest of the length prefix, or at most `maximo` more of the body.
  asio::mutable_buffer Destino(size_t maximo) {
    if (fLidosPrefixo < kTamanhoPrefixo)
      return asio::buffer(fPrefixo + fLidosPrefixo, std::min(kTamanhoPrefixo - fLidosPrefixo, maximo));
    const size_t ja = fCorpo.size();
    const size_t pedir = std::min<size_t>(fTamanho - ja, maximo);
    fCorpo.resize(ja + pedir);
    return asio::buffer(fCorpo.data() + ja, pedir);
  }
  // `n` of the `pedidos` bytes Destino offered arrived; false when that closed the connection.
  bool Recebidos(size_t n, size_t pedidos) {
    if (fLidosPrefixo < kTamanhoPrefixo) {
      fLidosPrefixo += n;
      if (fLidosPrefixo < kTamanhoPrefixo) return true;
      if (!fTls && !fUmQuadro && tls::PareceTls(fPrefixo, kTamanhoPrefixo)) {
        Malformado("a TLS handshake where this server takes plain TCP");
        return false;
      }
      try {
        fTamanho = LerPrefixo(fPrefixo, fServidor.cfg.TamanhoMaximoQuadro);
      } catch (const std::exception& e) {
        Malformado(e.what());
        return false;
      }
      return true;
    }
    fCorpo.resize(fCorpo.size() - (pedidos - n));
    if (fCorpo.size() == fTamanho) return QuadroCompleto();
    return true;
  }
  // Decodes and hands over the frame just read; false when it closed the connection.
  bool QuadroCompleto() {
    Quadro q;
    try {
      q = DecodificarCorpo(fCorpo);
      if (q.Tipo == TipoQuadro::Resposta || q.Tipo == TipoQuadro::Erro || q.Tipo == TipoQuadro::Evento)
        throw EQuadroInvalido("Malformed frame: a server-side kind sent by a client");
    } catch (const std::exception& e) {
      Malformado(e.what());
      return false;
    }
    std::string().swap(fCorpo);
    fLidosPrefixo = 0;
    fTamanho = 0;
    fUmQuadro = true;
    fServidor.Atender(shared_from_this(), std::move(q));
    return true;
  }
  // A frame under way must keep coming: no byte of it for TempoQuadro closes the connection.
  void VigiarQuadro() {
    const auto limite = fServidor.cfg.TempoQuadro;
    if (limite.count() <= 0) return;
    if (fLidosPrefixo == 0) {
      fTempoQuadro.cancel();
      return;
    }
    fTempoQuadro.expires_after(limite);
    fTempoQuadro.async_wait([self = shared_from_this(), limite](asio::error_code ec) {
      if (ec || self->fFechada) return;
      self->fServidor.Log(fmt::format("Remote channel: client {} stopped sending a frame for {} s; connection closed",
                                      self->fPar, limite.count() / 1000.0));
      self->Encerrada();
    });
  }
  void Malformado(const char* motivo) {
    fServidor.Log(fmt::format("Remote channel: {} from {}; connection closed", motivo, fPar));
    Encerrada();
  }
  void Encerrada() {
    if (fFechada) return;
    fFechada = true;
    asio::error_code ec;
    fSocket.close(ec);
    fTempoLogin.cancel();
    fTempoQuadro.cancel();
    std::string().swap(fCorpo);
  }
  void Escrever() {
    const Saida& q = fSaida.front();
    std::vector<asio::const_buffer> partes{asio::buffer(*q.Cabecalho)};
    for (const auto& f : q.Valores) partes.push_back(asio::buffer(f.dono->data() + f.inicio, f.tamanho));
    auto escrito = asio::bind_executor(fStrand, [self = shared_from_this()](asio::error_code ec, size_t) {
      self->fBytesFila -= self->fSaida.front().Tamanho();
      self->fSaida.pop_front();
      if (ec) {
        self->fSaida.clear();
        self->fBytesFila = 0;
        return self->Encerrada();
      }
      if (!self->fSaida.empty()) self->Escrever();
    });
    if (fTls && q.Tamanho() <= kJuntarTls) {
      // Each buffer would go as a TLS record of its own, each in a write of its own: a small
      // frame goes as one.
      auto junto = std::make_shared<std::string>();
      junto->reserve(q.Tamanho());
      for (const auto& b : partes) junto->append(static_cast<const char*>(b.data()), b.size());
      asio::async_write(*fTls, asio::buffer(*junto),
                        asio::bind_executor(fStrand, [junto, escrito = std::move(escrito)](
                                                         asio::error_code ec, size_t n) mutable { escrito(ec, n); }));
    } else if (fTls)
      asio::async_write(*fTls, partes, std::move(escrito));
    else
      asio::async_write(fSocket, partes, std::move(escrito));
  }

  Servidor::Impl& fServidor;
  // A TLS record's largest plaintext: what one read over TLS may bring.
  static constexpr size_t kRegistroTls = 16384;
  static constexpr unsigned char kRegistroHandshake = 22;
  static constexpr size_t kJuntarTls =
      64 * 1024;  // frames up to this go out of TLS in one write  // the type of a TLS record that opens it
  asio::ip::tcp::socket fSocket;
  std::unique_ptr<asio::ssl::stream<asio::ip::tcp::socket&>> fTls;  // none: plain TCP
  std::vector<unsigned char> fEntrada;                              // what one read over TLS brought
  asio::strand<asio::io_context::executor_type> fStrand;
  asio::steady_timer fTempoLogin, fTempoQuadro;
  std::string fPar, fEndereco;
  unsigned char fPrefixo[kTamanhoPrefixo];
  size_t fLidosPrefixo = 0;
  uint32_t fTamanho = 0;
  std::string fCorpo;
  std::deque<Saida> fSaida;
  size_t fBytesFila = 0;
  bool fFechada = false;
  bool fUmQuadro = false;  // a whole frame came: the connection speaks frames
  std::atomic<bool> fAutenticada{false}, fContada{false};
  std::atomic<int> fEmCurso{0};
};

void Servidor::Impl::Aceitar() {
  acceptor.async_accept([this](asio::error_code ec, asio::ip::tcp::socket s) {
    if (ec) {
      if (ec == asio::error::operation_aborted) return;
    } else {
      ++conexoes;
      auto c = std::make_shared<ConexaoTcp>(*this, std::move(s));
      bool recusada = false;
      if (cfg.MaximoSemLoginPorEndereco > 0) {
        std::lock_guard l(mSemLogin);
        size_t& n = semLogin[c->Endereco()];
        if (n >= cfg.MaximoSemLoginPorEndereco) {
          recusada = true;
        } else {
          ++n;
          c->Contar();
        }
      }
      if (!recusada) {
        std::lock_guard l(mConexoes);
        std::erase_if(abertas, [](auto& w) { return w.expired(); });
        abertas.push_back(c);
      }
      if (recusada) {
        // One line a minute: a flood of refusals must not flood the log.
        const auto agora = std::chrono::steady_clock::now();
        if (agora - ultimaRecusa >= std::chrono::minutes(1)) {
          ultimaRecusa = agora;
          Log(fmt::format("Remote channel: {} already has {} connections not logged in; connection from {} refused",
                          c->Endereco(), cfg.MaximoSemLoginPorEndereco, c->Par()));
        }
        c->Fechar();
      } else {
        c->Iniciar();
      }
    }
    Aceitar();
  });
}

void Servidor::Impl::Varrer() {
  if (!sessoes.ExpiraPorInatividade()) return;
  // A short time-out is swept as often as it lasts, so a session never outlives it by seconds.
  timer.expires_after(std::min<std::chrono::milliseconds>(std::chrono::seconds(5), sessoes.TempoLimite()));
  timer.async_wait([this](asio::error_code ec) {
    if (ec) return;
    sessoes.Expirar();
    Varrer();
  });
}

void Servidor::Impl::Atender(const std::shared_ptr<ConexaoTcp>& c, Quadro q) {
  if (q.Tipo == TipoQuadro::Vincular) {
    if (auto s = sessoes.Procurar(q.ClientId)) {
      s->Vincular(c);
      if (cfg.SessaoAutenticada && cfg.SessaoAutenticada(*s)) c->MarcarAutenticada();
    }
    return;
  }
  const uint32_t id = q.Id;
  c->Comecou();
  auto tarefa = [this, c, q = std::move(q)]() mutable {
    c->Enviar(Executar(c, q));
    c->Terminou();
  };
  if (!pool->Tentar(std::move(tarefa))) {
    c->Terminou();
    c->Enviar(QuadroErro(id, "ERONetworkError", "Server busy: too many calls waiting"));
  }
}

// Runs one call on a worker and answers the frame to send back.
Saida Servidor::Impl::Executar(const std::shared_ptr<ConexaoTcp>& c, const Quadro& q) {
  auto erro = [&q](std::string_view classe, std::string_view msg) {
    return Saida{std::make_shared<const std::string>(QuadroErro(q.Id, classe, msg)), {}};
  };
  try {
    if (q.Tipo == TipoQuadro::RegistroEventos) {
      auto s = sessoes.Procurar(q.ClientId);
      if (!s) throw EROSessionNotFound(fmt::format("Session {} could not be found", q.ClientId));
      s->DefinirSinks(q.Sinks);
      s->Vincular(c);
      Quadro r;
      r.Tipo = TipoQuadro::Resposta;
      r.Id = q.Id;
      r.Nome = "RegistroEventosResponse";
      return Saida{std::make_shared<const std::string>(Codificar(r)), {}};
    }
    auto it = servicos.find(q.Interface);
    if (it == servicos.end() || it->second.Biblioteca != q.Biblioteca)
      throw EROException(fmt::format("Unknown service {} in library {}", q.Interface, q.Biblioteca));
    const ServicoRegistrado& svc = it->second;
    PoliticaSessao pol = svc.Padrao;
    if (auto p = svc.Politicas.find(q.Nome); p != svc.Politicas.end()) pol = p->second;

    // The session is settled before any invoker reads a byte of the call.
    std::shared_ptr<Sessao> sessao;
    switch (pol) {
      case PoliticaSessao::SemSessao:
        if (!cfg.PermitirSemSessao)
          throw EROException(
              fmt::format("Session-less operation {}.{} is turned off on this server", q.Interface, q.Nome));
        sessao = sessoes.Procurar(q.ClientId);
        break;
      case PoliticaSessao::Abre: sessao = sessoes.ProcurarOuCriar(q.ClientId); break;
      case PoliticaSessao::Exige:
        sessao = sessoes.Procurar(q.ClientId);
        if (!sessao) throw EROSessionNotFound(fmt::format("Session {} could not be found", q.ClientId));
        break;
    }
    Chamada chamada(q, sessao, dono, c->Endereco());
    if (sessao) {
      if (pol == PoliticaSessao::Exige && verificar) verificar(*sessao, chamada);
      sessao->Vincular(c);
    }
    if (!svc.Operacoes.count(q.Nome) && !svc.Ancestral.empty()) {
      auto a = ancestrais.find(svc.Ancestral);
      if (a != ancestrais.end() && a->second.operacoes.count(q.Nome)) {
        a->second.invocar(chamada);
      } else {
        svc.Invocar(chamada);  // answers "Unknown method ..."
      }
    } else {
      svc.Invocar(chamada);
    }
    if (sessao && cfg.SessaoAutenticada && cfg.SessaoAutenticada(*sessao)) c->MarcarAutenticada();
    Quadro r;
    r.Tipo = TipoQuadro::Resposta;
    r.Id = q.Id;
    r.Biblioteca = q.Biblioteca;
    r.Interface = q.Interface;
    r.Nome = chamada.NomeResposta().empty() ? q.Nome + "Response" : chamada.NomeResposta();
    const size_t tamanhoValores = chamada.EscritorResposta().Tamanho();
    const uint64_t tamanho = uint64_t(CodificarCabecalho(r, 0).size() - kTamanhoPrefixo) + tamanhoValores;
    if (tamanho > cfg.TamanhoMaximoResposta) {
      // The caller learns why, and may ask again for less; the connection stays up.
      const std::string texto = TextoRespostaAcimaDoLimite(tamanho, cfg.TamanhoMaximoResposta);
      Log(fmt::format("Remote channel: {}.{} for {}: {}", q.Interface, q.Nome, c->Par(), texto));
      return erro("EROException", texto);
    }
    return Saida{std::make_shared<const std::string>(CodificarCabecalho(r, tamanhoValores)),
                 chamada.EscritorResposta().Fatias()};
  } catch (const EROMessageWriteException& e) {
    // The caller gets the error as its answer; the owner learns that a message failed.
    Saida s = erro(NomeClasseExcecao(e), e.what());
    if (cfg.AoErroEscritaMensagem) {
      try {
        cfg.AoErroEscritaMensagem("ROMessage", e);
      } catch (const std::exception& x) {
        Log(fmt::format("Remote channel: the message write error handler failed: {}", x.what()));
      }
    }
    return s;
  } catch (const std::exception& e) {
    return erro(NomeClasseExcecao(e), e.what());
  }
}

Servidor::Servidor(ConfigServidor config) : fImpl(std::make_unique<Impl>(std::move(config), *this)) {}
Servidor::~Servidor() { Parar(); }

void Servidor::RegistrarServico(ServicoRegistrado s) {
  std::string nome = s.Nome;
  fImpl->servicos[nome] = std::move(s);
}
void Servidor::RegistrarAncestral(std::string nome, std::unordered_map<std::string, bool> operacoes,
                                  std::function<void(Chamada&)> invocar) {
  fImpl->ancestrais[std::move(nome)] = {std::move(operacoes), std::move(invocar)};
}
void Servidor::DefinirVerificacaoSessao(std::function<void(Sessao&, const Chamada&)> f) {
  fImpl->verificar = std::move(f);
}

void Servidor::Iniciar() {
  auto& i = *fImpl;
  if (i.rodando) return;
  if (i.cfg.Tls && !i.tls) i.tls = tls::ContextoServidor(*i.cfg.Tls);
  asio::ip::tcp::endpoint ep(asio::ip::make_address(i.cfg.Endereco), i.cfg.Porta);
  i.acceptor.open(ep.protocol());
  i.acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
  i.acceptor.bind(ep);
  i.acceptor.listen();
  i.pool = std::make_unique<Pool>(std::max<size_t>(1, i.cfg.Trabalhadores), i.cfg.FilaMaxima);
  i.Aceitar();
  i.Varrer();
  i.rodando = true;
  i.thread = std::thread([&i] { i.io.run(); });
}

void Servidor::Parar() {
  auto& i = *fImpl;
  if (!i.rodando) return;
  i.rodando = false;
  std::promise<void> fechadas;
  asio::post(i.io, [&i, &fechadas] {
    asio::error_code ec;
    i.acceptor.close(ec);
    i.timer.cancel();
    std::lock_guard l(i.mConexoes);
    for (auto& w : i.abertas)
      if (auto c = w.lock()) c->Fechar();
    fechadas.set_value();
  });
  fechadas.get_future().wait();
  i.pool.reset();  // waits for the calls under way
  i.io.stop();
  if (i.thread.joinable()) i.thread.join();
  i.io.restart();
  std::lock_guard l(i.mConexoes);
  i.abertas.clear();
}

uint16_t Servidor::Porta() const {
  asio::error_code ec;
  auto ep = fImpl->acceptor.local_endpoint(ec);
  return ec ? 0 : ep.port();
}
GerenteSessoes& Servidor::Sessoes() { return fImpl->sessoes; }
RepositorioEventos& Servidor::Eventos() { return fImpl->eventos; }
const std::string& Servidor::Biblioteca(const std::string& servico) const {
  return fImpl->servicos.at(servico).Biblioteca;
}
size_t Servidor::ConexoesAbertas() const { return fImpl->conexoes.load(); }

void EscritorEventos::Armazenar(const std::string& remetente, std::string_view evento, EscritorValores& valores) {
  Quadro q;
  q.Tipo = TipoQuadro::Evento;
  q.Biblioteca = fBiblioteca;
  q.Interface = fSink;
  q.Nome = std::string(evento);
  q.Valores = std::move(valores.Dados());
  std::string lista;
  for (auto& s : SessionList) {
    if (!lista.empty()) lista += ',';
    lista += s;
  }
  fRepositorio.Armazenar(remetente, fSink, Codificar(q), ExcludeSender, ExcludeSessionList, lista);
}

}  // namespace remoto
