/*
 * Tries a mail server with libcurl and sends a test message over the connection that worked.
 * TestarMetodosSSL runs TestarConexaoSMTP for each name in MetodosSSL and stops at the first
 * success, whose curl handle is kept in sessao_. EnviarEmail then reuses that handle, so it needs
 * a successful attempt first and answers "sem conexão" otherwise. A new attempt drops the kept
 * session before doing anything else.
 */
#include "cliente/cadastros/empresas/uTesteEmail.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace cliente {

namespace {

constexpr long kTempoConexaoMs = 3000;
constexpr long kTempoLimiteS = 20;

// Works on its own copy and touches only A-Z, so the bytes of UTF-8 accented letters pass through
// unchanged.
std::string Minusculas(std::string t) {
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return t;
}

// Text made of blanks alone returns early, so the last search is sure to find a character: "  ab "
// gives start 2, end 3, length 2.
std::string Aparado(const std::string& t) {
  const auto i = t.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return {};
  return t.substr(i, t.find_last_not_of(" \t\r\n") - i + 1);
}

// EVP_EncodeBlock also writes a closing NUL, hence the extra byte: 5 bytes of input need 4 * 2 + 1
// = 9, and the resize to its result, 8, drops the NUL.
std::string Base64(const std::string& t) {
  std::string r(4 * ((t.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(r.data()),
                                reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
  r.resize(static_cast<size_t>(n));
  return r;
}

// The TLS protocol a stored method name asks for.
long VersaoSSL(const std::string& metodo) {
  if (metodo == "sslvSSLv2") return CURL_SSLVERSION_SSLv2;
  if (metodo == "sslvSSLv3") return CURL_SSLVERSION_SSLv3;
  if (metodo == "sslvTLSv1") return CURL_SSLVERSION_TLSv1;
  return CURL_SSLVERSION_DEFAULT;  // "sslvSSLv23": the best both sides offer
}

// The whole trimmed text must be a number from 1 to 65535: "587a" stops before the end and fails.
// The output is left as it was on failure.
bool LerPorta(const std::string& texto, long& porta) {
  const std::string t = Aparado(texto);
  int v = 0;
  const auto [fim, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || fim != t.data() + t.size() || v < 1 || v > 65535) return false;
  porta = v;
  return true;
}

// A reading position over a string it does not own; the string must outlive the transfer.
struct TLeitura {
  const std::string* Texto;
  size_t Posicao = 0;
};

// Hands libcurl the next piece of the message. Once nothing remains it returns 0, which libcurl
// takes as the end of the upload.
size_t Ler(char* destino, size_t tamanho, size_t n, void* dados) {
  auto* l = static_cast<TLeitura*>(dados);
  const size_t resta = l->Texto->size() - l->Posicao;
  const size_t k = std::min(resta, tamanho * n);
  std::memcpy(destino, l->Texto->data() + l->Posicao, k);
  l->Posicao += k;
  return k;
}

// Claims the full size as consumed; a smaller count would make libcurl abort with a write error.
size_t Descartar(char*, size_t tamanho, size_t n, void*) { return tamanho * n; }

struct TIniciarCurl {
  TIniciarCurl() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

const std::vector<std::string>& MetodosSSL() {
  static const std::vector<std::string> m = {"sslvSSLv2", "sslvSSLv23", "sslvSSLv3", "sslvTLSv1"};
  return m;
}

std::string AssuntoTesteEmail() {
  std::string t = "Teste de configuração de e-mail";
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return "Grupo Tervia - ***" + t + "***";
}

std::vector<std::string> ListaEnderecos(const std::string& texto) {
  std::vector<std::string> r;
  size_t p = 0;
  while (p <= texto.size()) {
    // For "a@x; b@y" the first cut is at 3 and the search resumes at 4. A trailing separator
    // leaves p equal to the size, where substr still gives an empty string.
    const size_t q = texto.find_first_of(";,", p);
    const std::string e = Aparado(texto.substr(p, q == std::string::npos ? std::string::npos : q - p));
    if (!e.empty()) r.push_back(e);
    if (q == std::string::npos) break;
    p = q + 1;
  }
  return r;
}

struct TTesteEmail::TSessao {
  CURL* Curl = nullptr;
  ~TSessao() {
    if (Curl) curl_easy_cleanup(Curl);
  }
};

// The function-local static runs curl_global_init once, when the first object is built.
TTesteEmail::TTesteEmail() { static TIniciarCurl iniciar; }

// Defined here because unique_ptr needs the complete TSessao to delete it.
TTesteEmail::~TTesteEmail() = default;

bool TTesteEmail::TestarConexaoSMTP(const TConfigTesteEmail& config, const std::string& metodo) {
  sessao_.reset();
  erro_.clear();
  long porta = 0;
  if (!LerPorta(config.Porta, porta)) {
    erro_ = "porta inválida";
    return false;
  }
  // The handle stays local until the attempt succeeds, so an early return frees it and leaves
  // sessao_ empty.
  auto s = std::make_unique<TSessao>();
  s->Curl = curl_easy_init();
  if (!s->Curl) {
    erro_ = "curl_easy_init";
    return false;
  }
  CURL* c = s->Curl;
  const std::string url =
      std::string(config.Criptografada ? "smtps://" : "smtp://") + Minusculas(Aparado(config.Servidor));
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PORT, porta);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // STARTTLS is required without implicit TLS: a server that offers none fails the attempt
  // before any login goes out.
  if (!config.Criptografada) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  // A protocol the TLS layer does not take is a failed attempt, never the default in its place.
  if (const CURLcode v = curl_easy_setopt(c, CURLOPT_SSLVERSION, VersaoSSL(metodo)); v != CURLE_OK) {
    erro_ = curl_easy_strerror(v);
    return false;
  }
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!config.ArquivoCA.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, config.ArquivoCA.c_str());
  const std::string usuario = Minusculas(config.Usuario);
  if (config.Autenticacao) {
    curl_easy_setopt(c, CURLOPT_USERNAME, usuario.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, config.Senha.c_str());
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
  }
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kTempoConexaoMs);
  // Bounds one whole attempt; with four methods a test can last up to 80 seconds. The limit stays
  // on the handle for the send.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, kTempoLimiteS);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Connected (and logged in) is what the test asks: a NOOP after the greeting.
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
  // Without a write function libcurl would print the server's answers to standard output.
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Descartar);
  const CURLcode r = curl_easy_perform(c);
  if (r != CURLE_OK) {
    erro_ = curl_easy_strerror(r);
    return false;
  }
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
  sessao_ = std::move(s);
  return true;
}

std::string TTesteEmail::TestarMetodosSSL(const TConfigTesteEmail& config) {
  for (const auto& m : MetodosSSL())
    if (TestarConexaoSMTP(config, m)) return m;
  return {};
}

bool TTesteEmail::EnviarEmail(const std::string& remetente, const std::string& destinatarios, std::string& erro) {
  erro.clear();
  if (!sessao_) {
    erro = "sem conexão";
    return false;
  }
  const auto para = ListaEnderecos(destinatarios);
  if (para.empty()) {
    erro = "sem destinatários";
    return false;
  }
  std::string mensagem = "From: <" + Aparado(remetente) + ">\r\nTo: ";
  for (size_t i = 0; i < para.size(); ++i) mensagem += (i ? ", <" : "<") + para[i] + ">";
  // The subject has non-ASCII letters, so it travels as a UTF-8 Base64 encoded word.
  mensagem += "\r\nSubject: =?UTF-8?B?" + Base64(AssuntoTesteEmail()) +
              "?=\r\nMIME-Version: 1.0\r\nContent-Type: text/html; charset=UTF-8\r\n"
              "Content-Transfer-Encoding: base64\r\n\r\n" +
              Base64("Configuração Realizada com Sucesso!") + "\r\n";
  CURL* c = sessao_->Curl;
  curl_slist* rcpt = nullptr;
  // curl_slist_append copies the text, so the temporary string may go.
  for (const auto& e : para) rcpt = curl_slist_append(rcpt, ("<" + e + ">").c_str());
  const std::string de = "<" + Aparado(remetente) + ">";
  TLeitura leitura{&mensagem};
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, &Ler);
  curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  const CURLcode r = curl_easy_perform(c);
  // libcurl keeps the list's pointer without copying it, so the option is cleared before the list
  // is freed.
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
  curl_slist_free_all(rcpt);
  if (r != CURLE_OK) {
    erro = curl_easy_strerror(r);
    erro_ = erro;
    return false;
  }
  return true;
}

}  // namespace cliente
