// TServidorRelatorio: a report mailed from the application server. The company's mail settings,
// its password above all, never leave this program: the client hands over the PDF and the
// address the user typed, and the message goes out here over TLS, as the alarm mail does.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"

namespace dbclient {

NORVALE_EXCECAO(EEnvioEmail, Exception);

namespace {

// A report of this size is far past any the preview builds; a larger one is refused before
// anything is sent.
constexpr size_t kMaximoArquivo = 32u << 20;

std::string Aparado(const std::string& s) {
  const auto i = s.find_first_not_of(" \t");
  if (i == std::string::npos) return {};
  return s.substr(i, s.find_last_not_of(" \t") - i + 1);
}

std::string Minusculo(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Base64(std::string_view s, bool quebrar) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  r.reserve(s.size() * 4 / 3 + s.size() / 54 * 2 + 8);
  size_t linha = 0;
  auto acrescentar = [&](char c) {
    r += c;
    if (quebrar && ++linha == 76) {
      r += "\r\n";
      linha = 0;
    }
  };
  size_t i = 0;
  for (; i + 2 < s.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(s[i]) << 16) | (static_cast<unsigned char>(s[i + 1]) << 8) |
                       static_cast<unsigned char>(s[i + 2]);
    for (int k : {18, 12, 6, 0}) acrescentar(t[(v >> k) & 63]);
  }
  if (i + 1 == s.size()) {
    const unsigned v = static_cast<unsigned char>(s[i]) << 16;
    acrescentar(t[v >> 18]);
    acrescentar(t[(v >> 12) & 63]);
    acrescentar('=');
    acrescentar('=');
  } else if (i + 2 == s.size()) {
    const unsigned v = (static_cast<unsigned char>(s[i]) << 16) | (static_cast<unsigned char>(s[i + 1]) << 8);
    acrescentar(t[v >> 18]);
    acrescentar(t[(v >> 12) & 63]);
    acrescentar(t[(v >> 6) & 63]);
    acrescentar('=');
  }
  if (quebrar && linha) r += "\r\n";
  return r;
}

// One address, usable in the envelope and the header as it stands: a local part and a domain
// with a dot, nothing that could end a header line or add another recipient.
bool EnderecoValido(const std::string& e) {
  if (e.empty() || e.size() > 254) return false;
  for (unsigned char c : e)
    if (c <= 0x20 || c >= 0x7f || std::strchr("<>,;:\"()[]\\", c)) return false;
  const auto arroba = e.find('@');
  if (arroba == 0 || arroba == std::string::npos || e.find('@', arroba + 1) != std::string::npos) return false;
  const std::string dominio = e.substr(arroba + 1);
  return dominio.find('.') != std::string::npos && dominio.front() != '.' && dominio.back() != '.';
}

// The subject as one header line: control characters out, at most 200 characters, encoded.
std::string TextoAssunto(const std::string& assunto) {
  std::string s;
  for (unsigned char c : assunto)
    if (c >= 0x20 && c != 0x7f) s += static_cast<char>(c);
  s = Aparado(s);
  if (s.size() > 200) {
    size_t n = 200;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // a whole UTF-8 character
    s.resize(n);
  }
  return s.empty() ? std::string("Relatório") : s;
}

// The attachment's name: the subject's letters, digits, '-', '_' and '.', the rest '_'.
std::string NomeAnexo(const std::string& assunto) {
  std::string n;
  for (unsigned char c : assunto) n += std::isalnum(c) || c == '-' || c == '_' || c == '.' ? static_cast<char>(c) : '_';
  return n + ".pdf";
}

struct TLeitura {
  const std::string* Texto;
  size_t Pos = 0;
};

size_t Ler(char* destino, size_t tamanho, size_t n, void* dados) {
  auto* l = static_cast<TLeitura*>(dados);
  const size_t k = std::min(tamanho * n, l->Texto->size() - l->Pos);
  std::memcpy(destino, l->Texto->data() + l->Pos, k);
  l->Pos += k;
  return k;
}

}  // namespace

void TServidorRelatorio::EnviarRelatorioEmail(const std::string& Destinatario, const std::string& Assunto,
                                              const std::optional<std::string>& Arquivo) {
  InicioOperacao = std::chrono::steady_clock::now();
  ExigirSessao();
  const std::string para = Aparado(Destinatario);
  if (!EnderecoValido(para)) throw EEnvioEmail("Endereço de e-mail inválido: informe um único endereço.");
  if (!Arquivo || Arquivo->size() < 5 || Arquivo->compare(0, 5, "%PDF-") != 0)
    throw EEnvioEmail("O relatório enviado por e-mail deve ser um PDF.");
  if (Arquivo->size() > kMaximoArquivo) throw EEnvioEmail("O relatório é grande demais para o e-mail.");
  const std::string assunto = TextoAssunto(Assunto);

  // The session company's mail server, read here and never answered to anybody.
  std::string servidor, usuario, senha, remetente, metodo;
  int porta = 0;
  bool autenticacao = false, ssl = false;
  try {
    plataforma::bd::TComando q(Transacao(),
                               "SELECT SERVIDOR_EMAIL, PORTA_EMAIL, AUTENTICACAO_EMAIL, USUARIO_EMAIL, SENHA_EMAIL, "
                               "EMAIL, SSL, METODO_SSL FROM EMPRESAS WHERE CODIGO = :CODIGO");
    q.SetInt64("CODIGO", Empresa());
    q.Executar();
    if (q.Proximo()) {
      servidor = Minusculo(Aparado(q.Campo("SERVIDOR_EMAIL").AsString()));
      porta = q.Campo("PORTA_EMAIL").AsInteger();
      autenticacao = q.Campo("AUTENTICACAO_EMAIL").AsString() == "T";
      usuario = Minusculo(q.Campo("USUARIO_EMAIL").AsString());
      senha = q.Campo("SENHA_EMAIL").AsString();
      remetente = Minusculo(Aparado(q.Campo("EMAIL").AsString()));
      ssl = q.Campo("SSL").AsString() == "T";
      metodo = Minusculo(Aparado(q.Campo("METODO_SSL").AsString()));
    }
    fConexao.Commit();
  } catch (const std::exception& e) {
    fConexao.Falhou(e);
    throw;
  }
  if (servidor.empty() || porta <= 0 || porta > 65535 || !EnderecoValido(remetente) ||
      (autenticacao && (usuario.empty() || senha.empty())))
    throw EEnvioEmail("O servidor de e-mail da empresa não está configurado (Cadastro de Empresas).");
  // As the alarm mail: implicit TLS for the registry's SSL methods, STARTTLS (required) otherwise.
  const bool implicito = ssl && metodo != "starttls";

  const std::string fronteira = "=_norvale_relatorio_" + std::to_string(InicioOperacao.time_since_epoch().count());
  std::string m = "From: <" + remetente + ">\r\nTo: <" + para + ">\r\nSubject: =?UTF-8?B?" + Base64(assunto, false) +
                  "?=\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n\r\n--" +
                  fronteira +
                  "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                  Base64("Segue em anexo o relatório " + assunto + ".", true) + "--" + fronteira +
                  "\r\nContent-Type: application/pdf; name=\"" + NomeAnexo(assunto) +
                  "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" +
                  NomeAnexo(assunto) + "\"\r\n\r\n";
  m += Base64(*Arquivo, true);
  m += "--" + fronteira + "--\r\n";

  CURL* c = curl_easy_init();
  if (!c) throw EEnvioEmail("Não foi possível enviar o e-mail.");
  curl_slist* rcpt = curl_slist_append(nullptr, ("<" + para + ">").c_str());
  const std::string url = fmt::format("{}://{}:{}", implicito ? "smtps" : "smtp", servidor, porta);
  const std::string de = "<" + remetente + ">";
  TLeitura leitura{&m};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  if (!implicito) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!fOpcoes->AutoridadesEmail.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, fOpcoes->AutoridadesEmail.c_str());
  if (autenticacao) {
    curl_easy_setopt(c, CURLOPT_USERNAME, usuario.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, senha.c_str());
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, &Ler);
  curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
  const CURLcode r = curl_easy_perform(c);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(c);
  // curl's text names the step that failed (connection, TLS, authentication); it never holds the
  // password, and neither does any line written here.
  const std::string linha =
      fmt::format("TServidorRelatorio.EnviarRelatorioEmail Destinatario({}) Tamanho({}) Servidor({})", para,
                  Arquivo->size(), servidor);
  if (r != CURLE_OK) {
    fDM.Log().Adicionar(linha + " falhou: " + curl_easy_strerror(r), false, {}, stError);
    throw EEnvioEmail(fmt::format("Não foi possível enviar o e-mail ({}).", curl_easy_strerror(r)));
  }
  LogTempo(linha);
}

}  // namespace dbclient
