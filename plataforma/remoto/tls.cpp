#include "plataforma/base/excecoes.h"
#include "plataforma/remoto/tls.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <fmt/format.h>

#include "plataforma/remoto/tls_asio.h"

namespace remoto {

namespace {
std::string Hex(const unsigned char* b, unsigned n) {
  std::string r;
  for (unsigned i = 0; i < n; ++i) {
    if (i) r += ':';
    r += fmt::format("{:02X}", b[i]);
  }
  return r;
}

std::string Impressao(X509* cert) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  if (!cert || X509_digest(cert, EVP_sha256(), d, &n) != 1) return {};
  return Hex(d, n);
}

// OpenSSL's last reason, in its words (its error queue emptied).
std::string MotivoOpenSsl() {
  std::string r;
  while (unsigned long e = ERR_get_error()) {
    char b[256];
    ERR_error_string_n(e, b, sizeof b);
    if (!r.empty()) r += "; ";
    r += b;
  }
  return r.empty() ? "unknown reason" : r;
}

void Minimo12(asio::ssl::context& c) {
  c.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
  SSL_CTX_set_min_proto_version(c.native_handle(), TLS1_2_VERSION);
}
}  // namespace

std::string NormalizarImpressao(std::string_view texto) {
  if (auto p = texto.find('='); p != std::string_view::npos) {
    std::string antes;
    for (char c : texto.substr(0, p)) antes += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (antes.find("fingerprint") == std::string::npos) return {};
    texto.remove_prefix(p + 1);
  }
  std::string hex;
  for (char c : texto) {
    if (c == ':' || c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (hex.size() != 64) return {};
  std::string r;
  for (size_t i = 0; i < hex.size(); i += 2) {
    if (i) r += ':';
    r += hex.substr(i, 2);
  }
  return r;
}

std::string ImpressaoCertificado(const std::string& arquivo) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(arquivo.c_str(), "rb"), std::fclose);
  if (!f) throw Exception(fmt::format("TLS: cannot open the certificate {}", arquivo));
  std::unique_ptr<X509, void (*)(X509*)> cert(PEM_read_X509(f.get(), nullptr, nullptr, nullptr), X509_free);
  if (!cert) throw Exception(fmt::format("TLS: {} holds no PEM certificate: {}", arquivo, MotivoOpenSsl()));
  return Impressao(cert.get());
}

namespace tls {

std::unique_ptr<asio::ssl::context> ContextoServidor(const TlsServidor& t) {
  if (t.Certificado.empty() || t.ChavePrivada.empty())
    throw Exception("TLS: no certificate or private key file named for the server");
  auto c = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
  Minimo12(*c);
  // A key under a passphrase is refused with the reason; OpenSSL would otherwise ask a terminal
  // a service does not have.
  c->set_password_callback([](size_t, asio::ssl::context::password_purpose) { return std::string(); });
  ERR_clear_error();
  if (SSL_CTX_use_certificate_chain_file(c->native_handle(), t.Certificado.c_str()) != 1)
    throw Exception(fmt::format("TLS: cannot use the certificate {}: {}", t.Certificado, MotivoOpenSsl()));
  if (SSL_CTX_use_PrivateKey_file(c->native_handle(), t.ChavePrivada.c_str(), SSL_FILETYPE_PEM) != 1)
    throw Exception(fmt::format("TLS: cannot use the private key {}: {}", t.ChavePrivada, MotivoOpenSsl()));
  if (SSL_CTX_check_private_key(c->native_handle()) != 1)
    throw Exception(fmt::format("TLS: the private key {} is not the certificate {}'s: {}", t.ChavePrivada,
                                t.Certificado, MotivoOpenSsl()));
  return c;
}

std::unique_ptr<asio::ssl::context> ContextoCliente(const TlsCliente& t) {
  auto c = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
  Minimo12(*c);
  if (t.CertificadoServidor.empty()) {
    // A certificate signed by one of the authorities the system trusts.
    c->set_default_verify_paths();
  } else if (NormalizarImpressao(t.CertificadoServidor).empty()) {
    ERR_clear_error();
    if (SSL_CTX_load_verify_locations(c->native_handle(), t.CertificadoServidor.c_str(), nullptr) != 1)
      throw Exception(fmt::format(
          "TLS: the trusted certificate \"{}\" is neither a SHA-256 fingerprint nor a readable PEM file: {}",
          t.CertificadoServidor, MotivoOpenSsl()));
  }
  return c;
}

void PrepararCliente(asio::ssl::stream<asio::ip::tcp::socket&>& s, const TlsCliente& t, const std::string& host,
                     std::function<void(std::string)> recusa) {
  asio::error_code ec;
  asio::ip::make_address(host, ec);
  // The name goes out for a server that holds certificates of several names; an address does not.
  if (ec) SSL_set_tlsext_host_name(s.native_handle(), host.c_str());
  s.set_verify_mode(asio::ssl::verify_peer);
  if (const std::string esperada = NormalizarImpressao(t.CertificadoServidor); !esperada.empty()) {
    // A pinned certificate: only the server's own one counts, whoever signed it (it signed itself).
    s.set_verify_callback([esperada, recusa](bool, asio::ssl::verify_context& v) {
      if (X509_STORE_CTX_get_error_depth(v.native_handle()) > 0) return true;
      const std::string vista = Impressao(X509_STORE_CTX_get_current_cert(v.native_handle()));
      if (vista == esperada) return true;
      recusa(fmt::format(
          "the server's certificate is not the trusted one (its SHA-256 fingerprint is {}, the trusted one is {})",
          vista, esperada));
      return false;
    });
    return;
  }
  s.set_verify_callback([host, arquivo = t.CertificadoServidor, recusa, nome = asio::ssl::host_name_verification(host)](
                            bool preverificado, asio::ssl::verify_context& v) mutable {
    const int prof = X509_STORE_CTX_get_error_depth(v.native_handle());
    if (!preverificado) {
      const int erro = X509_STORE_CTX_get_error(v.native_handle());
      recusa(fmt::format("the server's certificate (depth {}) is not trusted by {}: {}", prof,
                         arquivo.empty() ? std::string("the system's authorities") : "the authority in " + arquivo,
                         X509_verify_cert_error_string(erro)));
      return false;
    }
    if (prof == 0 && !nome(true, v)) {
      recusa(fmt::format("the server's certificate is not made out to \"{}\"", host));
      return false;
    }
    return true;
  });
}

bool PareceTls(const unsigned char* p, size_t n) {
  // A record's type (alert 21, handshake 22) and its version's major byte 3.
  return n >= 2 && (p[0] == 21 || p[0] == 22) && p[1] == 3;
}

}  // namespace tls
}  // namespace remoto
