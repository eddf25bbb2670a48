#include "plataforma/http/ouvinte_http.h"

#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>
#include <fmt/format.h>

#include <atomic>
#include <thread>

namespace plataforma::http {

const char* TextoStatusHttp(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

struct OuvinteHttp::Impl {
  Impl(ConfigOuvinteHttp c, Tratador t) : config(std::move(c)), tratador(std::move(t)), aceitador(io) {}

  ConfigOuvinteHttp config;
  Tratador tratador;
  asio::io_context io;
  asio::ip::tcp::acceptor aceitador;
  std::vector<std::thread> threads;
  std::atomic<bool> parado{true};

  void Aceitar();
};

namespace {

RespostaHttp Simples(int status) {
  RespostaHttp r;
  r.Status = status;
  r.Tipo = "text/plain";
  r.Corpo = TextoStatusHttp(status);
  return r;
}

std::string Minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Aparar(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

class Conexao : public std::enable_shared_from_this<Conexao> {
public:
  // The listener outlives its connections' handlers: it stops and joins its threads before it goes,
  // and the handlers left in its loop go with the loop.
  Conexao(OuvinteHttp::Impl* dono, asio::ip::tcp::socket s)
      : fDono(dono),
        fSocket(std::move(s)),
        fRelogio(fSocket.get_executor()),
        fBuffer(fDono->config.TamanhoMaximoCabecalho) {}

  void Iniciar() {
    asio::error_code ec;
    auto par = fSocket.remote_endpoint(ec);
    if (ec) return;
    fReq.EnderecoPar = par.address().to_string();
    // The whole request must arrive within the limit: a slow or silent caller is dropped.
    Armar();
    asio::async_read_until(fSocket, fBuffer, "\r\n\r\n",
                           [self = shared_from_this()](const asio::error_code& e, size_t n) { self->Cabecalho(e, n); });
  }

private:
  // Closes the connection when the limit passes before the step in progress is done. Every
  // handler of the connection runs on its strand, and a new step (or the end) moves the
  // generation on, so a limit that expired meanwhile closes nothing.
  void Armar() {
    const uint64_t geracao = ++fGeracao;
    fRelogio.expires_after(fDono->config.TempoLimite);
    fRelogio.async_wait([self = shared_from_this(), geracao](const asio::error_code& e) {
      if (e || geracao != self->fGeracao) return;
      asio::error_code ig;
      self->fSocket.close(ig);
    });
  }
  void Desarmar() {
    ++fGeracao;
    fRelogio.cancel();
  }

  void Cabecalho(const asio::error_code& ec, size_t n) {
    if (ec) {
      // A head beyond the limit (the buffer is full) gets its answer; other errors just end.
      if (ec == asio::error::not_found)
        Responder(Simples(431));
      else
        Encerrar();
      return;
    }
    std::string cab(asio::buffers_begin(fBuffer.data()), asio::buffers_begin(fBuffer.data()) + static_cast<long>(n));
    fBuffer.consume(n);
    size_t pos = cab.find("\r\n");
    const std::string linha = cab.substr(0, pos);
    const size_t a = linha.find(' '), b = linha.find(' ', a == std::string::npos ? 0 : a + 1);
    if (a == std::string::npos || b == std::string::npos) return Responder(Simples(400));
    fReq.Metodo = linha.substr(0, a);
    fReq.Caminho = linha.substr(a + 1, b - a - 1);
    if (auto q = fReq.Caminho.find('?'); q != std::string::npos) fReq.Caminho.resize(q);
    while (pos != std::string::npos && pos + 2 < cab.size()) {
      const size_t ini = pos + 2;
      pos = cab.find("\r\n", ini);
      const std::string l = cab.substr(ini, (pos == std::string::npos ? cab.size() : pos) - ini);
      if (l.empty()) break;
      const size_t dp = l.find(':');
      if (dp == std::string::npos) return Responder(Simples(400));
      fReq.Cabecalhos[Minusculas(Aparar(std::string_view(l).substr(0, dp)))] =
          Aparar(std::string_view(l).substr(dp + 1));
    }
    if (fReq.Cabecalhos.count("transfer-encoding")) return Responder(Simples(411));
    size_t tamanho = 0;
    if (auto it = fReq.Cabecalhos.find("content-length"); it != fReq.Cabecalhos.end()) {
      const std::string& t = it->second;
      if (t.empty() || t.size() > 12 || t.find_first_not_of("0123456789") != std::string::npos)
        return Responder(Simples(400));
      tamanho = std::stoull(t);
    }
    if (tamanho > fDono->config.TamanhoMaximoCorpo) return Responder(Simples(413));
    // What came after the head is the start of the body.
    const size_t ja = std::min(tamanho, fBuffer.size());
    fReq.Corpo.assign(asio::buffers_begin(fBuffer.data()), asio::buffers_begin(fBuffer.data()) + static_cast<long>(ja));
    fBuffer.consume(ja);
    if (ja == tamanho) return Tratar();
    fReq.Corpo.resize(tamanho);
    asio::async_read(fSocket, asio::buffer(fReq.Corpo.data() + ja, tamanho - ja),
                     [self = shared_from_this()](const asio::error_code& e, size_t) {
                       if (e) return self->Encerrar();
                       self->Tratar();
                     });
  }

  void Tratar() {
    // The request is in: the service's own time is not the caller's to lose.
    Desarmar();
    RespostaHttp r;
    try {
      r = fDono->tratador(fReq);
    } catch (const std::exception&) {
      r = Simples(500);
    }
    Responder(std::move(r));
  }

  void Responder(RespostaHttp r) {
    // The answer must leave within the limit too: a caller that does not read it is dropped.
    Armar();
    fSaida = fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n", r.Status,
                         TextoStatusHttp(r.Status), r.Tipo, r.Corpo.size());
    for (const auto& [n, v] : r.Cabecalhos) fSaida += n + ": " + v + "\r\n";
    fSaida += "\r\n";
    fSaida += r.Corpo;
    asio::async_write(fSocket, asio::buffer(fSaida),
                      [self = shared_from_this()](const asio::error_code&, size_t) { self->Encerrar(); });
  }

  void Encerrar() {
    asio::error_code ig;
    Desarmar();
    fSocket.shutdown(asio::ip::tcp::socket::shutdown_both, ig);
    fSocket.close(ig);
  }

  OuvinteHttp::Impl* fDono;
  asio::ip::tcp::socket fSocket;
  asio::steady_timer fRelogio;
  asio::streambuf fBuffer;
  RequisicaoHttp fReq;
  std::string fSaida;
  uint64_t fGeracao = 0;
};

}  // namespace

void OuvinteHttp::Impl::Aceitar() {
  // Each connection on a strand of its own: its socket's and its limit's handlers never run at
  // once on two of the loop's threads.
  aceitador.async_accept(asio::make_strand(io), [this](const asio::error_code& ec, asio::ip::tcp::socket s) {
    if (parado) return;
    if (!ec) std::make_shared<Conexao>(this, std::move(s))->Iniciar();
    Aceitar();
  });
}

OuvinteHttp::OuvinteHttp(ConfigOuvinteHttp config, Tratador tratador)
    : fImpl(std::make_shared<Impl>(std::move(config), std::move(tratador))) {}

OuvinteHttp::~OuvinteHttp() { Parar(); }

void OuvinteHttp::Iniciar() {
  if (!fImpl->parado) return;
  asio::ip::tcp::endpoint ep(asio::ip::make_address(fImpl->config.Endereco), fImpl->config.Porta);
  fImpl->aceitador.open(ep.protocol());
  fImpl->aceitador.set_option(asio::ip::tcp::acceptor::reuse_address(true));
  fImpl->aceitador.bind(ep);
  fImpl->aceitador.listen();
  fImpl->parado = false;
  fImpl->io.restart();
  fImpl->Aceitar();
  for (size_t i = 0; i < std::max<size_t>(1, fImpl->config.Threads); ++i)
    fImpl->threads.emplace_back([impl = fImpl] { impl->io.run(); });
}

void OuvinteHttp::Parar() {
  if (fImpl->parado.exchange(true)) return;
  asio::post(fImpl->io, [impl = fImpl] {
    asio::error_code ig;
    impl->aceitador.close(ig);
  });
  fImpl->io.stop();
  for (auto& t : fImpl->threads)
    if (t.joinable()) t.join();
  fImpl->threads.clear();
  asio::error_code ig;
  fImpl->aceitador.close(ig);
}

uint16_t OuvinteHttp::Porta() const {
  asio::error_code ec;
  auto ep = fImpl->aceitador.local_endpoint(ec);
  return ec ? 0 : ep.port();
}

}  // namespace plataforma::http
