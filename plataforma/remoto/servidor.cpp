#include "plataforma/remoto/servidor.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include <asio.hpp>
#include <fmt/format.h>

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
  asio::ip::tcp::acceptor acceptor;
  asio::steady_timer timer;
  std::unique_ptr<Pool> pool;
  std::thread thread;
  std::atomic<size_t> conexoes{0};
  std::mutex mConexoes;
  std::vector<std::weak_ptr<ConexaoTcp>> abertas;
  bool rodando = false;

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
      : fServidor(s), fSocket(std::move(sock)), fStrand(asio::make_strand(s.io)) {
    asio::error_code ec;
    auto ep = fSocket.remote_endpoint(ec);
    fPar = ec ? std::string("?") : fmt::format("{}:{}", ep.address().to_string(), ep.port());
    fSocket.set_option(asio::ip::tcp::no_delay(true), ec);
  }
  ~ConexaoTcp() override { --fServidor.conexoes; }

  void Iniciar() { LerPrefixoQuadro(); }
  const std::string& Par() const { return fPar; }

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
      self->fFechada = true;
      asio::error_code ec;
      self->fSocket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
      self->fSocket.close(ec);
    });
  }

private:
  void LerPrefixoQuadro() {
    asio::async_read(fSocket, asio::buffer(fPrefixo),
                     asio::bind_executor(fStrand, [self = shared_from_this()](asio::error_code ec, size_t) {
                       if (ec) return self->Encerrada();
                       uint32_t n;
                       try {
                         n = LerPrefixo(self->fPrefixo, self->fServidor.cfg.TamanhoMaximoQuadro);
                       } catch (const std::exception& e) {
                         return self->Malformado(e.what());
                       }
                       self->fCorpo.resize(n);
                       self->LerCorpo();
                     }));
  }
  void LerCorpo() {
    asio::async_read(
        fSocket, asio::buffer(fCorpo),
        asio::bind_executor(fStrand, [self = shared_from_this()](asio::error_code ec, size_t) {
          if (ec) return self->Encerrada();
          Quadro q;
          try {
            q = DecodificarCorpo(self->fCorpo);
            if (q.Tipo == TipoQuadro::Resposta || q.Tipo == TipoQuadro::Erro || q.Tipo == TipoQuadro::Evento)
              throw EQuadroInvalido("Malformed frame: a server-side kind sent by a client");
          } catch (const std::exception& e) {
            return self->Malformado(e.what());
          }
          std::string().swap(self->fCorpo);
          self->fServidor.Atender(self, std::move(q));
          self->LerPrefixoQuadro();
        }));
  }
  void Malformado(const char* motivo) {
    fServidor.Log(fmt::format("Remote channel: {} from {}; connection closed", motivo, fPar));
    fFechada = true;
    asio::error_code ec;
    fSocket.close(ec);
  }
  void Encerrada() {
    fFechada = true;
    asio::error_code ec;
    fSocket.close(ec);
  }
  void Escrever() {
    const Saida& q = fSaida.front();
    std::vector<asio::const_buffer> partes{asio::buffer(*q.Cabecalho)};
    for (const auto& f : q.Valores) partes.push_back(asio::buffer(f.dono->data() + f.inicio, f.tamanho));
    asio::async_write(fSocket, partes,
                      asio::bind_executor(fStrand, [self = shared_from_this()](asio::error_code ec, size_t) {
                        self->fBytesFila -= self->fSaida.front().Tamanho();
                        self->fSaida.pop_front();
                        if (ec) {
                          self->fSaida.clear();
                          self->fBytesFila = 0;
                          return self->Encerrada();
                        }
                        if (!self->fSaida.empty()) self->Escrever();
                      }));
  }

  Servidor::Impl& fServidor;
  asio::ip::tcp::socket fSocket;
  asio::strand<asio::io_context::executor_type> fStrand;
  std::string fPar;
  unsigned char fPrefixo[kTamanhoPrefixo];
  std::string fCorpo;
  std::deque<Saida> fSaida;
  size_t fBytesFila = 0;
  bool fFechada = false;
};

void Servidor::Impl::Aceitar() {
  acceptor.async_accept([this](asio::error_code ec, asio::ip::tcp::socket s) {
    if (ec) {
      if (ec == asio::error::operation_aborted) return;
    } else {
      ++conexoes;
      auto c = std::make_shared<ConexaoTcp>(*this, std::move(s));
      {
        std::lock_guard l(mConexoes);
        std::erase_if(abertas, [](auto& w) { return w.expired(); });
        abertas.push_back(c);
      }
      c->Iniciar();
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
    if (auto s = sessoes.Procurar(q.ClientId)) s->Vincular(c);
    return;
  }
  const uint32_t id = q.Id;
  auto tarefa = [this, c, q = std::move(q)]() mutable { c->Enviar(Executar(c, q)); };
  if (!pool->Tentar(std::move(tarefa)))
    c->Enviar(QuadroErro(id, "ERONetworkError", "Server busy: too many calls waiting"));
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
    Chamada chamada(q, sessao, dono);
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
