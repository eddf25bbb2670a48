// The application server's remote calls over TLS: who the client trusts and what it refuses, a
// client and a server set differently that fail at once with the reason, and what crosses the
// network during a login (a relay records it): no password where TLS is on, the password where
// both sides turned it off.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include "tests/suporte/rele.h"

namespace teste_srv {
namespace {

// The text of what the login call raised ("" when it logged in).
std::string EntrarPor(const remoto::ConfigCanal& cc) {
  remoto::Canal canal(cc);
  sdb::TServiceLogin_Proxy login(canal);
  try {
    return login.Login("OPERADOR1%ESTACAO7", kSenha, "EMPRESA1") ? "" : "refused";
  } catch (const ERONetworkError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("not a network error: ") + e.what();
  }
}

class ServicoTls : public Servicos {
protected:
  const char* Nome() const override { return "dbc_tls"; }
  // What the database is reached by does not matter here: embedded, the suite needs no server.
  std::string NovoBanco() override { return teste::TextoConexaoEmbarcado(teste::NovoBancoEmbarcado(Nome())); }
  remoto::ConfigCanal Canal(const std::string& host, std::optional<remoto::TlsCliente> tls) {
    return {.Host = host, .Porta = dm->PortaServidor(), .TempoLimite = 20s, .ReconexaoAutomatica = false, .Tls = tls};
  }
};

class ServicoSemTls : public ServicoTls {
protected:
  const char* Nome() const override { return "dbc_sem_tls"; }
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override { dat.GravarTexto("Servidor", "SemTLS", "T"); }
};

TEST_F(ServicoTls, EntraSoQuemConfiaNoCertificadoDoServidorERecusaOsOutrosComOMotivo) {
  const auto& par = teste::ParTlsTeste();
  std::string openssl = "sha256 Fingerprint=" + par.Impressao;
  std::transform(openssl.begin(), openssl.end(), openssl.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string outra = "00";
  for (int i = 1; i < 32; ++i) outra += ":00";
  struct Caso {
    const char* nome;
    std::string host, confiado;
    std::string esperado;  // in the error; empty: logs in
  };
  const std::vector<Caso> casos{
      {"its fingerprint", "127.0.0.1", par.Impressao, ""},
      {"its fingerprint as openssl prints it", "127.0.0.1", openssl, ""},
      {"itself as the authority", "127.0.0.1", par.Certificado, ""},
      {"another fingerprint", "127.0.0.1", outra, "is not the trusted one"},
      {"itself for another name", "localhost", par.Certificado, "is not made out to \"localhost\""},
      {"the system's authorities", "127.0.0.1", "", "not trusted by the system's authorities"},
      {"a file that is not there", "127.0.0.1", (pasta / "nenhum.pem").string(),
       "neither a SHA-256 fingerprint nor a readable PEM file"},
  };
  for (const auto& c : casos) {
    const std::string erro = EntrarPor(Canal(c.host, remoto::TlsCliente{c.confiado}));
    if (c.esperado.empty()) {
      EXPECT_EQ(erro, "") << c.nome;
    } else {
      EXPECT_NE(erro.find(c.esperado), std::string::npos) << c.nome << ": " << erro;
      EXPECT_NE(erro.find("TLS"), std::string::npos) << c.nome << ": " << erro;
    }
  }
  // The refused ones never reached the login: only the three trusting clients logged in.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM USUARIOS_ACESSO WHERE CODIGO_USUARIO = 1"), "3");
}

TEST_F(ServicoTls, ClienteSemTlsRecebeOMotivoSemEsperar) {
  const std::string erro = EntrarPor(Canal("127.0.0.1", std::nullopt));
  EXPECT_NE(erro.find("the server speaks TLS and this client is set for plain TCP"), std::string::npos) << erro;
  EXPECT_TRUE(
      teste::Esperar([&] { return Contar("speaks plain TCP and this server takes TLS; connection closed") > 0; }));
}

TEST_F(ServicoSemTls, SoComOsDoisLadosSemTlsEComOAvisoNoLog) {
  EXPECT_EQ(EntrarPor(Canal("127.0.0.1", std::nullopt)), "");
  EXPECT_TRUE(teste::Esperar([&] { return Contar("AVISO: servidor remoto sem TLS ([Servidor] SemTLS=T)") == 1; }));
  const std::string erro = EntrarPor(Canal("127.0.0.1", teste::TlsTeste()));
  EXPECT_NE(erro.find("TLS handshake failed"), std::string::npos) << erro;
  EXPECT_NE(erro.find("is the server on plain TCP?"), std::string::npos) << erro;
  EXPECT_TRUE(teste::Esperar([&] { return Contar("a TLS handshake where this server takes plain TCP") > 0; }));
}

// What a relay between the client and the server passed during one login, and whether the
// password was among it.
bool SenhaPassouPeloRele(uint16_t porta, std::optional<remoto::TlsCliente> tls) {
  teste::Rele rele(porta);
  rele.Abrir();
  EXPECT_EQ(EntrarPor({.Host = "127.0.0.1", .Porta = rele.Porta(), .TempoLimite = 20s, .Tls = tls}), "");
  const std::string passados = rele.Passados();
  EXPECT_FALSE(passados.empty());
  return passados.find(kSenha) != std::string::npos;
}

TEST_F(ServicoTls, SenhaNaoCruzaARedeEmClaro) {
  EXPECT_FALSE(SenhaPassouPeloRele(dm->PortaServidor(), teste::TlsTeste()));
}

// The relay does see a password that crosses in clear: the test above would catch one.
TEST_F(ServicoSemTls, SemTlsASenhaCruzaARedeEmClaro) {
  EXPECT_TRUE(SenhaPassouPeloRele(dm->PortaServidor(), std::nullopt));
}

}  // namespace
}  // namespace teste_srv
