// The company editor's mail-server test against local SMTP servers (aiosmtpd on loopback, a
// throw-away certificate the test trusts): STARTTLS with login and implicit TLS connect with the
// first method the TLS layer offers and deliver the test message to every address; a server
// that offers no STARTTLS, one that is down, a wrong password, a port that is no number and a
// certificate nobody vouches for fail, and no login ever goes out in the clear.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cliente/cadastros/empresas/uTesteEmail.h"
#include "cliente/cadastros/empresas/uValidarCNPJ.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TConfigTesteEmail;
using cliente::TTesteEmail;

// Each message as one line: its recipients, then its subject and body as decoded text.
constexpr const char* kServidor = R"(
import os, ssl, sys, time, email, email.policy
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
porta, modo, cert, chave, saida, usuario, senha = sys.argv[1:8]
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, chave)
class Caixa:
    async def handle_DATA(self, server, session, envelope):
        m = email.message_from_bytes(envelope.original_content or envelope.content, policy=email.policy.default)
        with open(os.path.join(saida, 'mensagens'), 'a', encoding='utf-8') as f:
            f.write(','.join(envelope.rcpt_tos) + '|' + str(m['subject']) + '|' + m.get_content().strip() + '\n')
        return '250 OK'
def autenticar(server, session, envelope, mechanism, data):
    open(os.path.join(saida, 'auth'), 'a').write('%s\n' % ('tls' if session.ssl else 'claro'))
    ok = isinstance(data, LoginPassword) and data.login.decode() == usuario and data.password.decode() == senha
    return AuthResult(success=ok, handled=False)
kw = dict(hostname='127.0.0.1', port=int(porta), authenticator=autenticar, auth_required=bool(usuario))
if modo == 'starttls':
    c = Controller(Caixa(), tls_context=ctx, require_starttls=True, auth_require_tls=True, **kw)
elif modo == 'tls':
    c = Controller(Caixa(), ssl_context=ctx, **kw)
else:
    c = Controller(Caixa(), auth_require_tls=False, **kw)
c.start()
open(os.path.join(saida, 'pronto'), 'w').close()
while True:
    time.sleep(1)
)";

std::string Ler(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct TServidorSmtp {
  pid_t Pid = -1;
  fs::path Saida;
  int Porta = 0;
  ~TServidorSmtp() { Parar(); }
  void Parar() {
    if (Pid <= 0) return;
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
    Pid = -1;
  }
  bool Iniciar(const fs::path& pasta, const std::string& modo, const std::string& usuario, const std::string& senha) {
    Saida = pasta / modo;
    fs::create_directories(Saida);
    Porta = teste::PortaLivre();
    const std::string porta = std::to_string(Porta), script = (pasta / "smtp.py").string(),
                      cert = (pasta / "cert.pem").string(), chave = (pasta / "chave.pem").string(),
                      saida = Saida.string();
    Pid = ::fork();
    if (Pid < 0) return false;
    if (Pid == 0) {
      ::execl("/usr/bin/python3", "python3", script.c_str(), porta.c_str(), modo.c_str(), cert.c_str(), chave.c_str(),
              saida.c_str(), usuario.c_str(), senha.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return teste::Esperar([&] { return fs::exists(Saida / "pronto"); }, 30s, 10ms);
  }
  std::string Mensagens() const { return Ler(Saida / "mensagens"); }
  std::string Logins() const { return Ler(Saida / "auth"); }
};

class TesteEmail : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    pasta = new fs::path(teste::PastaTemporaria("cli_teste_email"));
    // The server's certificate for 127.0.0.1, its own authority.
    ASSERT_EQ(
        std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                     "subjectAltName=IP:127.0.0.1 -keyout '" +
                     (*pasta / "chave.pem").string() + "' -out '" + (*pasta / "cert.pem").string() + "' 2>/dev/null")
                        .c_str()),
        0);
    std::ofstream(*pasta / "smtp.py") << kServidor;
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
