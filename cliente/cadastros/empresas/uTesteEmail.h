#pragma once
// The company editor's mail-server test: the same connection the processing server's alarm mail
// makes (server certificate and host name verified; implicit TLS when the company's mail is
// "Criptografada (SSL)", STARTTLS required otherwise, so authentication never travels in the
// clear), tried with each stored TLS method name in turn; the first that connects is the
// company's METODO_SSL, and a test message goes over that connection.
//
//   TTesteEmail teste;
//   const std::string metodo = teste.TestarMetodosSSL(config);   // "" : "Falha na Conexão - Servidor SMTP"
//   std::string erro;
//   if (!metodo.empty() && !teste.EnviarEmail(remetente, "a@x; b@y", erro)) ...
//
// The password is the one typed in the editor; nothing here logs it.
#include <memory>
#include <string>
#include <vector>

namespace cliente {

struct TConfigTesteEmail {
  std::string Servidor;  // lower-cased before use
  std::string Porta;     // the edit's text; one that does not read as a port fails the attempt
  bool Autenticacao = false;
  std::string Usuario;  // lower-cased before use
  std::string Senha;
  bool Criptografada = false;  // implicit TLS; else STARTTLS
  std::string ArquivoCA;       // authorities to trust; empty: the system's
};

// The stored method names, in the order they are tried.
const std::vector<std::string>& MetodosSSL();
// "Grupo Tervia - ***TESTE DE CONFIGURAçãO DE E-MAIL***": only a-z upper-cased.
std::string AssuntoTesteEmail();
// The addresses of a list separated by ";" or ",", trimmed, empty ones left out.
std::vector<std::string> ListaEnderecos(const std::string& texto);

class TTesteEmail {
public:
  TTesteEmail();
  ~TTesteEmail();
  TTesteEmail(const TTesteEmail&) = delete;
  TTesteEmail& operator=(const TTesteEmail&) = delete;

  // One attempt: the previous connection closed, a new one made with that method (its TLS
  // protocol asked of the TLS layer; one the layer does not offer fails), logged in when asked.
  bool TestarConexaoSMTP(const TConfigTesteEmail& config, const std::string& metodo);
  // The first method whose attempt succeeds, or "" when none does.
  std::string TestarMetodosSSL(const TConfigTesteEmail& config);
  // The test message over the open connection: one HTML line "Configuração Realizada com
  // Sucesso!" to each address of `destinatarios`. False with the error's text.
  bool EnviarEmail(const std::string& remetente, const std::string& destinatarios, std::string& erro);
  // What the last failed attempt or send said (never holds the password).
  const std::string& UltimoErro() const { return erro_; }

private:
  struct TSessao;
  std::unique_ptr<TSessao> sessao_;
  std::string erro_;
};

}  // namespace cliente
