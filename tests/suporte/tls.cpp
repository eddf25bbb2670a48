#include "tests/suporte/tls.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "tests/suporte/ambiente.h"

namespace teste {

namespace {
void Extensao(X509* cert, int nid, const char* valor) {
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
  if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, valor)) {
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
}

ParTls Fazer() {
  const auto pasta = PastaTemporaria("tls");
  ParTls p{(pasta / "servidor.crt").string(), (pasta / "servidor.key").string(), {}};
  EVP_PKEY* chave = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!chave || !cert) throw std::runtime_error("test TLS pair: OpenSSL could not make a key");
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 86400);
  X509_set_pubkey(cert, chave);
  X509_NAME* nome = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, nome);
  Extensao(cert, NID_subject_alt_name, "IP:127.0.0.1");
  X509_sign(cert, chave, EVP_sha256());
  FILE* f = std::fopen(p.ChavePrivada.c_str(), "w");
  if (!f) throw std::runtime_error("test TLS pair: cannot write " + p.ChavePrivada);
  ::chmod(p.ChavePrivada.c_str(), 0600);
  PEM_write_PrivateKey(f, chave, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  f = std::fopen(p.Certificado.c_str(), "w");
  if (!f) throw std::runtime_error("test TLS pair: cannot write " + p.Certificado);
  PEM_write_X509(f, cert);
  std::fclose(f);
  X509_free(cert);
  EVP_PKEY_free(chave);
  p.Impressao = remoto::ImpressaoCertificado(p.Certificado);
  return p;
}
}  // namespace

const ParTls& ParTlsTeste() {
  static std::once_flag uma;
  static ParTls par;
  std::call_once(uma, [] { par = Fazer(); });
  return par;
}

}  // namespace teste
