#pragma once
// The application server's TLS in the tests: one self-signed key and certificate for 127.0.0.1,
// made once per test process under its temporary folder, and what a test client trusts of it.
#include <string>

#include "plataforma/remoto/tls.h"

namespace teste {

struct ParTls {
  std::string Certificado, ChavePrivada;  // PEM files (the key readable by its owner only)
  std::string Impressao;                  // the certificate's SHA-256 fingerprint
};
const ParTls& ParTlsTeste();

// What a test client trusts: the pair's fingerprint.
inline remoto::TlsCliente TlsTeste() { return {ParTlsTeste().Impressao}; }
inline remoto::TlsServidor TlsServidorTeste() { return {ParTlsTeste().Certificado, ParTlsTeste().ChavePrivada}; }

// The pair in a PonteCliente.dat's [Servidor] (any settings file with GravarTexto).
template <class Ini>
void GravarTlsServidor(Ini& dat) {
  dat.GravarTexto("Servidor", "Certificado", ParTlsTeste().Certificado);
  dat.GravarTexto("Servidor", "ChavePrivada", ParTlsTeste().ChavePrivada);
}
// The same as lines of a [Servidor] section written by hand.
inline std::string LinhasTlsServidor() {
  return "Certificado=" + ParTlsTeste().Certificado + "\nChavePrivada=" + ParTlsTeste().ChavePrivada + "\n";
}

}  // namespace teste
