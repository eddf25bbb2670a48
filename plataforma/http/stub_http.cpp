#include "plataforma/base/excecoes.h"
#include "plataforma/http/stub_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

namespace plataforma::http {

namespace {

// One connection's byte stream, plain or TLS.
struct Conexao {
  int fd;
  SSL* ssl = nullptr;
  long Ler(char* b, size_t n) { return ssl ? SSL_read(ssl, b, static_cast<int>(n)) : ::recv(fd, b, n, 0); }
  bool Escrever(const std::string& s) {
    size_t feito = 0;
    while (feito < s.size()) {
      long k = ssl ? SSL_write(ssl, s.data() + feito, static_cast<int>(s.size() - feito))
                   : ::send(fd, s.data() + feito, s.size() - feito, MSG_NOSIGNAL);
      if (k <= 0) return false;
      feito += static_cast<size_t>(k);
    }
    return true;
  }
};

// Waits for the socket to have something to read; false when asked to stop.
bool Aguardar(int fd, std::stop_token& parar) {
  while (!parar.stop_requested()) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, 50);
    if (r > 0) return true;
    if (r < 0) return false;
  }
  return false;
}

std::string Minusculas(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

void* CriarContextoTls(std::string& pem) {
  EVP_PKEY* chave = EVP_RSA_gen(2048);
  X509* cert = X509_new();
  // Version 3: the certificate carries extensions, and a strict parser (a browser's) refuses a
  // version 1 certificate that does.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, chave);
  X509_NAME* nome = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, nome);
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
  if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1")) {
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, NID_basic_constraints, "critical,CA:TRUE")) {
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(cert, chave, EVP_sha256());

  auto pasta = std::filesystem::temp_directory_path() / fmt::format("stub_http_{}", ::getpid());
  std::filesystem::create_directories(pasta);
  pem = (pasta / fmt::format("cert_{}.pem", reinterpret_cast<uintptr_t>(cert))).string();
  if (FILE* f = std::fopen(pem.c_str(), "w")) {
    PEM_write_X509(f, cert);
    std::fclose(f);
  }
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(ctx, cert);
  SSL_CTX_use_PrivateKey(ctx, chave);
  X509_free(cert);
  EVP_PKEY_free(chave);
  return ctx;
}

}  // namespace

StubHttp::StubHttp(bool https, uint16_t porta) : fHttps(https) {
  if (fHttps) fCtx = CriarContextoTls(fPem);
  fOuvinte = ::socket(AF_INET, SOCK_STREAM, 0);
  int um = 1;
  ::setsockopt(fOuvinte, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(porta);
  if (::bind(fOuvinte, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fOuvinte, 16) != 0) {
    ::close(fOuvinte);
    if (fCtx) SSL_CTX_free(static_cast<SSL_CTX*>(fCtx));
    throw Exception(fmt::format("stub: cannot listen on 127.0.0.1:{}", porta));
  }
  socklen_t n = sizeof a;
  ::getsockname(fOuvinte, reinterpret_cast<sockaddr*>(&a), &n);
  fPorta = ntohs(a.sin_port);
  fThread = std::jthread([this](std::stop_token t) { Laco(t); });
}

StubHttp::~StubHttp() {
  fThread.request_stop();
  if (fThread.joinable()) fThread.join();
  ::close(fOuvinte);
  if (fCtx) SSL_CTX_free(static_cast<SSL_CTX*>(fCtx));
  if (!fPem.empty()) std::filesystem::remove(fPem);
}

std::string StubHttp::Url(std::string_view caminho) const {
  return fmt::format("{}://127.0.0.1:{}{}", fHttps ? "https" : "http", fPorta, caminho);
}

void StubHttp::Responder(int status, std::string corpo, std::string tipo) {
  std::lock_guard g(fMutex);
  fModo = Modo::Responder;
  fStatus = status;
  fCorpo = std::move(corpo);
  fTipo = std::move(tipo);
}

void StubHttp::Silenciar() {
  std::lock_guard g(fMutex);
  fModo = Modo::Silencio;
}

void StubHttp::GuardarRequisicoes(bool guardar) {
  std::lock_guard g(fMutex);
  fGuardar = guardar;
}

std::vector<StubHttp::Requisicao> StubHttp::Requisicoes() const {
  std::lock_guard g(fMutex);
  return fRequisicoes;
}
size_t StubHttp::Contagem() const {
  std::lock_guard g(fMutex);
  return fContagem;
}
void StubHttp::Limpar() {
  std::lock_guard g(fMutex);
  fRequisicoes.clear();
}
size_t StubHttp::HandshakesFalhos() const {
  std::lock_guard g(fMutex);
  return fHandshakesFalhos;
}

void StubHttp::Laco(std::stop_token parar) {
  // A thread per connection: several clients may keep their connections open at once.
  std::vector<std::jthread> conexoes;
  while (Aguardar(fOuvinte, parar)) {
    int fd = ::accept(fOuvinte, nullptr, nullptr);
    if (fd < 0) continue;
    int um = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
    conexoes.emplace_back([this, fd, parar]() mutable {
      Atender(fd, parar);
      ::close(fd);
    });
  }
  // Leaving: every connection thread sees the same stop request and is joined here.
}

void StubHttp::Atender(int fd, std::stop_token& parar) {
  Conexao c{fd};
  std::unique_ptr<SSL, void (*)(SSL*)> ssl(nullptr, SSL_free);
  if (fHttps) {
    ssl.reset(SSL_new(static_cast<SSL_CTX*>(fCtx)));
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) <= 0) {
      ERR_clear_error();
      std::lock_guard g(fMutex);
      ++fHandshakesFalhos;
      return;
    }
    c.ssl = ssl.get();
  }
  std::string buf;
  char b[65536];
  for (;;) {
    // Head.
    size_t fimCab;
    while ((fimCab = buf.find("\r\n\r\n")) == std::string::npos) {
      if (!(c.ssl && SSL_pending(c.ssl) > 0) && !Aguardar(fd, parar)) return;
      long k = c.Ler(b, sizeof b);
      if (k <= 0) return;
      buf.append(b, static_cast<size_t>(k));
    }
    Requisicao r;
    std::string cab = buf.substr(0, fimCab);
    size_t p = cab.find("\r\n");
    std::string linha = cab.substr(0, p);
    size_t e1 = linha.find(' '), e2 = linha.find(' ', e1 + 1);
    r.Metodo = linha.substr(0, e1);
    r.Caminho = linha.substr(e1 + 1, e2 - e1 - 1);
    while (p != std::string::npos && p < cab.size()) {
      size_t q = cab.find("\r\n", p + 2);
      std::string l = cab.substr(p + 2, q == std::string::npos ? std::string::npos : q - p - 2);
      size_t dp = l.find(':');
      if (dp != std::string::npos) {
        std::string v = l.substr(dp + 1);
        while (!v.empty() && v.front() == ' ') v.erase(0, 1);
        r.Cabecalhos[Minusculas(l.substr(0, dp))] = v;
      }
      p = q;
    }
    size_t tamanho = 0;
    if (auto it = r.Cabecalhos.find("content-length"); it != r.Cabecalhos.end()) tamanho = std::stoul(it->second);
    buf.erase(0, fimCab + 4);
    buf.reserve(tamanho);
    while (buf.size() < tamanho) {
      if (!(c.ssl && SSL_pending(c.ssl) > 0) && !Aguardar(fd, parar)) return;
      long k = c.Ler(b, sizeof b);
      if (k <= 0) return;
      buf.append(b, static_cast<size_t>(k));
    }
    if (buf.size() == tamanho) {
      r.Corpo = std::move(buf);
      buf.clear();
    } else {
      r.Corpo = buf.substr(0, tamanho);
      buf.erase(0, tamanho);
    }

    Modo modo;
    std::string resposta;
    {
      std::lock_guard g(fMutex);
      if (fGuardar) fRequisicoes.push_back(std::move(r));
      ++fContagem;
      modo = fModo;
      if (modo == Modo::Responder)
        resposta = fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\n\r\n{}", fStatus,
                               fStatus == 200 ? "OK" : "Error", fTipo, fCorpo.size(), fCorpo);
    }
    if (modo == Modo::Silencio) {
      // Holds the connection without a byte until the client closes it or the stub stops.
      while (Aguardar(fd, parar))
        if (c.Ler(b, sizeof b) <= 0) return;
      return;
    }
    if (!c.Escrever(resposta)) return;
  }
}

std::string EnvelopeResposta(std::string_view ns, std::string_view conteudo) {
  return fmt::format(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:t=\"{}\">"
      "<soap:Body>{}</soap:Body></soap:Envelope>",
      ns, conteudo);
}

std::string EnvelopeFalha(std::string_view codigo, std::string_view texto) {
  return fmt::format(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
      "<faultcode>{}</faultcode><faultstring>{}</faultstring></soap:Fault></soap:Body></soap:Envelope>",
      codigo, texto);
}

}  // namespace plataforma::http
