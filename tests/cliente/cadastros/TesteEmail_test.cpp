// The company editor's mail-server test against local SMTP servers (aiosmtpd on loopback, a
// throw-away certificate the test trusts): STARTTLS with login and implicit TLS connect with the
// first method the TLS layer offers and deliver the test message to every address; a server
// that offers no STARTTLS, one that is down, a wrong password, a port that is no number and a
// certificate nobody vouches for fail, and no login ever goes out in the clear.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "cliente/cadastros/empresas/uTesteEmail.h"
#include "cliente/cadastros/empresas/uValidarCNPJ.h"
#include "tests/cliente/cadastros/suporte_smtp.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TConfigTesteEmail;
using cliente::TTesteEmail;
using teste_smtp::TServidorSmtp;

class TesteEmail : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    pasta = new fs::path(teste::PastaTemporaria("cli_teste_email"));
    ASSERT_TRUE(teste_smtp::CriarCertificado(*pasta));
    for (const char* modo : {"starttls", "tls", "plano"})
      ASSERT_TRUE(Servidores()[modo].Iniciar(*pasta, modo, std::string(modo) == "tls" ? "" : "envio@teste.local",
                                             "Senha-Mista9"))
          << modo;
  }
  static void TearDownTestSuite() {
    Servidores().clear();
    delete pasta;
  }
  static std::map<std::string, TServidorSmtp>& Servidores() {
    static std::map<std::string, TServidorSmtp> s;
    return s;
  }
  static TConfigTesteEmail Config(const std::string& modo) {
    TConfigTesteEmail c;
    c.Servidor = "127.0.0.1";
    c.Porta = std::to_string(Servidores()[modo].Porta);
    c.Autenticacao = modo != "tls";
    // The editor's texts: the user is lower-cased before use, the password goes as typed.
    c.Usuario = "ENVIO@Teste.Local";
    c.Senha = "Senha-Mista9";
    c.Criptografada = modo == "tls";
    c.ArquivoCA = (*pasta / "cert.pem").string();
    return c;
  }
  static fs::path* pasta;
};
fs::path* TesteEmail::pasta = nullptr;

TEST(ValidarCNPJ, QuinzeDigitosVazioRepetidosEPontuacao) {
  struct TCaso {
    const char* cnpj;
    bool valido;
  };
  const TCaso casos[] = {
      {"", true},
      {" ./- ", true},
      {"11.222.333/0001-81", true},
      {"11222333000181", true},
      {"11 222 333 0001 81", true},
      {"911222333000181", true},  // a 15th leading digit is dropped
      {"11111111111111", false},
      {"00.000.000/0000-00", false},
      {"11.222.333/0001-82", false},
      {"1122233300018", false},
      {"11.222.333/0001-8A", false},
  };
  for (const auto& c : casos) EXPECT_EQ(cliente::ValidarCNPJ(c.cnpj), c.valido) << c.cnpj;
}

TEST_F(TesteEmail, AssuntoSoComLetrasAZMaiusculas) {
  EXPECT_EQ(cliente::AssuntoTesteEmail(), "Grupo Tervia - ***TESTE DE CONFIGURAçãO DE E-MAIL***");
  EXPECT_EQ(cliente::MetodosSSL(), (std::vector<std::string>{"sslvSSLv2", "sslvSSLv23", "sslvSSLv3", "sslvTLSv1"}));
  EXPECT_EQ(cliente::ListaEnderecos(" a@x.local; b@y.local ,,c@z.local;"),
            (std::vector<std::string>{"a@x.local", "b@y.local", "c@z.local"}));
}

TEST_F(TesteEmail, StartTlsEImplicitoEntregamAsDuasCaixas) {
  for (const char* modo : {"starttls", "tls"}) {
    SCOPED_TRACE(modo);
    TTesteEmail teste;
    // SSLv2 is not offered by the TLS layer: the first method that connects is the next.
    EXPECT_FALSE(teste.TestarConexaoSMTP(Config(modo), "sslvSSLv2"));
    EXPECT_EQ(teste.TestarMetodosSSL(Config(modo)), "sslvSSLv23");
    std::string erro;
    ASSERT_TRUE(teste.EnviarEmail("envio@teste.local", "um@teste.local; dois@teste.local", erro)) << erro;
    EXPECT_EQ(Servidores()[modo].Mensagens(), "um@teste.local,dois@teste.local|" + cliente::AssuntoTesteEmail() +
                                                  "|Configuração Realizada com Sucesso!\n");
  }
  // The login went only inside TLS.
  EXPECT_EQ(Servidores()["starttls"].Logins(), "tls\n");
}

TEST_F(TesteEmail, SemStartTlsParadoSenhaErradaPortaECertificadoFalham) {
  struct TCaso {
    const char* nome;
    std::function<TConfigTesteEmail()> config;
  };
  const TCaso casos[] = {
      {"sem STARTTLS", [] { return Config("plano"); }},
      {"senha errada",
       [] {
         auto c = Config("starttls");
         c.Senha = "senha-mista9";
         return c;
       }},
      {"porta com letras",
       [] {
         auto c = Config("starttls");
         c.Porta = "abc";
         return c;
       }},
      {"certificado sem autoridade",
       [] {
         auto c = Config("tls");
         c.ArquivoCA = "/etc/ssl/certs/ca-certificates.crt";
         return c;
       }},
      {"servidor parado",
       [] {
         auto c = Config("tls");
         c.Porta = std::to_string(teste::PortaLivre());
         return c;
       }},
  };
  const std::string antes = Servidores()["starttls"].Logins();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TTesteEmail teste;
    EXPECT_EQ(teste.TestarMetodosSSL(c.config()), "");
    std::string erro;
    EXPECT_FALSE(teste.EnviarEmail("envio@teste.local", "um@teste.local", erro));
  }
  // The server without STARTTLS never saw a login; the wrong password was tried inside TLS only.
  EXPECT_EQ(Servidores()["plano"].Logins(), "");
  EXPECT_EQ(Servidores()["plano"].Mensagens(), "");
  const std::string depois = Servidores()["starttls"].Logins();
  EXPECT_NE(depois, antes);
  EXPECT_EQ(depois.find("claro"), std::string::npos);
}

}  // namespace
