#pragma once
// TLS of the remote-call channel: the server's key and certificate, and what a client trusts in
// the server. A channel or server without them speaks plain TCP.
#include <string>
#include <string_view>

namespace remoto {

// PEM files: the certificate (its chain after it, when an authority signed it) and its key.
struct TlsServidor {
  std::string Certificado;
  std::string ChavePrivada;
};

// What the client trusts: a PEM file of the authority that signed the server's certificate (the
// name the client connects to must then be in it), or the SHA-256 fingerprint of the server's
// very certificate (a self-signed one), as `openssl x509 -fingerprint -sha256` prints it.
struct TlsCliente {
  std::string CertificadoServidor;
};

// The fingerprint in `texto` as 32 uppercase hex pairs joined by ':', or empty when `texto` is
// not one: 64 hex digits, colons and spaces allowed, openssl's "sha256 Fingerprint=" before them.
std::string NormalizarImpressao(std::string_view texto);
// The SHA-256 fingerprint of a PEM certificate file, in that form; raises when it cannot be read.
std::string ImpressaoCertificado(const std::string& arquivo);

}  // namespace remoto
