// Alarm e-mail through local SMTP servers (aiosmtpd, loopback, a throw-away certificate): STARTTLS
// with a mixed-case password for one company, implicit TLS without login for another, every value
// of the body escaped; a server that is down costs one log line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/processos/alarmes/uEnviadorEmail.h"
#include "tests/servidores/processos/suporte_processos.h"

using namespace processos;
using namespace teste_proc;
namespace fs = std::filesystem;

namespace {

// Arguments in order: port, mode, certificate, key, output folder, user, password. An empty user
// turns the login requirement off. A mail is written to 'tmp' and then renamed, so a msgN.eml that
// can be seen is whole; N is the number of mails already there, from 0. 'pronto' appears once the
// controller has started.
constexpr const char* kServidor = R"(
import os, ssl, sys, time
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
porta, modo, cert, chave, saida, usuario, senha = sys.argv[1:8]
ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, chave)
class Caixa:
    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(saida) if f.endswith('.eml')])
        tmp = os.path.join(saida, 'tmp')
        with open(tmp, 'wb') as f:
            f.write(envelope.original_content or envelope.content)
        os.rename(tmp, os.path.join(saida, 'msg%d.eml' % n))
        return '250 OK'
def autenticar(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login.decode() == usuario and data.password.decode() == senha
    return AuthResult(success=ok, handled=False)
kw = dict(hostname='127.0.0.1', port=int(porta), authenticator=autenticar, auth_required=bool(usuario))
if modo == 'starttls':
    c = Controller(Caixa(), tls_context=ctx, require_starttls=True, auth_require_tls=True, **kw)
else:
    c = Controller(Caixa(), ssl_context=ctx, **kw)
c.start()
open(os.path.join(saida, 'pronto'), 'w').close()
while True:
    time.sleep(1)
)";

// Owns one Python server process, from Iniciar to the destructor, and reads the mails it leaves in
// Saida.
struct ServidorSmtp {
  pid_t Pid = -1;
  fs::path Saida;
  int Porta = 0;
  ~ServidorSmtp() {
    // Skipped when there was no fork: kill with -1 would signal every process the user may signal.
    // The script loops without end, so it has to be killed, and waitpid then collects it so that
    // no zombie stays.
    if (Pid > 0) {
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, nullptr, 0);
    }
  }
  // The certificate and key come from the folder above the mailbox, where SetUp put them, so the
  // servers of one test share them.
  void Iniciar(const fs::path& script, const fs::path& pasta, const std::string& modo, const std::string& usuario,
               const std::string& senha) {
    Saida = pasta;
    fs::create_directories(Saida);
    Porta = teste::PortaLivre();
    // These strings are built before the fork, which leaves the child nothing to do but execl and,
    // if that fails, _exit, which skips the exit handlers and buffers copied from the parent.
    const std::string porta = std::to_string(Porta), cert = (pasta.parent_path() / "cert.pem").string(),
                      chave = (pasta.parent_path() / "chave.pem").string(), saida = Saida.string();
    Pid = ::fork();
    ASSERT_GE(Pid, 0);
    if (Pid == 0) {
      ::execl("/usr/bin/python3", "python3", script.c_str(), porta.c_str(), modo.c_str(), cert.c_str(), chave.c_str(),
              saida.c_str(), usuario.c_str(), senha.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The script creates this file after its server has started; an alarm sent earlier could meet
    // a closed port.
    ASSERT_TRUE(Aguardar([&] { return fs::exists(Saida / "pronto"); }, 30s));
  }
  // Reads msg0, msg1 and so on up to the first missing number. The files are read again at each
  // call, so the result can be polled.
  std::vector<std::string> Mensagens() const {
    std::vector<std::string> r;
    for (int i = 0; fs::exists(Saida / ("msg" + std::to_string(i) + ".eml")); ++i) {
      std::ifstream f(Saida / ("msg" + std::to_string(i) + ".eml"), std::ios::binary);
      std::stringstream s;
      s << f.rdbuf();
      r.push_back(s.str());
    }
    return r;
  }
};

// Each test gets its own folder, certificate, log and embedded database. The order inside a test
// matters: servers first, for their ports, then Empresa, which stores those ports, then Iniciar,
// which has the recipients read.
class EmailAlarmes : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("proc_email");
    // Set before the logger is made, whose path is relative; TearDown looks for the logs under
    // this folder.
    plataforma::config::DefinirPastaPrograma(pasta);
    std::string passo;
    log = CriarLogger("Logs/Teste/", "LogEmails_", passo);
    log->SetLogLevel(stDebug);
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                           "subjectAltName=IP:127.0.0.1 -keyout " +
                           (pasta / "chave.pem").string() + " -out " + (pasta / "cert.pem").string() + " 2>/dev/null")
                              .c_str()),
              0);
    {
      std::ofstream f(pasta / "smtp.py");
      f << kServidor;
    }
    arquivo = teste::NovoBancoEmbarcado("proc_email");
    Preparar(arquivo.string());
    // The workers as the processing server's own user with its role; the test's own rows as SYSDBA.
    ctx.Banco.TextoConexao = teste::TextoConexaoEmbarcadoComo(arquivo, "NORVALE_PROCESSOS");
    ctx.LogPrincipal = log.get();
    banco = std::make_unique<plataforma::bd::TBancoDados>(
        ParametrosConexaoProcessos(TConfigBanco{teste::TextoConexaoEmbarcado(arquivo)}));
  }
  void TearDown() override {
    // The sender was given the log and ctx, so it ends first; the log files are then complete
    // before they are printed.
    enviador.reset();
    // The logs are printed for a failed test, since they lie in its temporary folder.
    if (HasFailure() && fs::exists(pasta / "Logs"))
      for (const auto& e : fs::recursive_directory_iterator(pasta / "Logs"))
        if (e.is_regular_file()) {
          std::ifstream f(e.path(), std::ios::binary);
          std::cerr << f.rdbuf();
        }
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  // A company with its SMTP settings, one user asking for mails of alarm event `evento` on the
  // vehicle `veiculo` (plate `placa`) of its control group.
  void Empresa(int codigo, int porta, bool autenticacao, const std::string& ssl, const std::string& senha, int evento,
               int veiculo, const std::string& placa) {
    // For company 5 the user is 105, the alarm 205 and the control group 305; the offsets keep the
    // codes easy to tell apart. The login name is alarmes5, which a server that asks for a login
    // must be started with. UPDATE OR INSERT also covers a company row that already exists.
    Executar(*banco, fmt::format("UPDATE OR INSERT INTO EMPRESAS (CODIGO, APAGADO, ATIVA, SERVIDOR_EMAIL, PORTA_EMAIL, "
                                 "AUTENTICACAO_EMAIL, USUARIO_EMAIL, SENHA_EMAIL, EMAIL, SSL, METODO_SSL) VALUES "
                                 "({0}, 'F', 'T', '127.0.0.1', {1}, '{2}', 'alarmes{0}', '{3}', "
                                 "'Alarmes@Empresa{0}.test', '{4}', 'sslvTLSv1') MATCHING (CODIGO)",
                                 codigo, porta, autenticacao ? "T" : "F", senha, ssl));
    Executar(*banco, fmt::format("INSERT INTO USUARIOS (CODIGO, CODIGOEMPRESA, EMAIL, APAGADO) VALUES "
                                 "({}, {}, 'Operador@Empresa{}.test', 'F')",
                                 100 + codigo, codigo, codigo));
    Executar(*banco, fmt::format("INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, ALARME) VALUES ({}, {}, 1)",
                                 evento, 200 + codigo));
    Executar(*banco, fmt::format("INSERT INTO ALARMES_USUARIOS (CODIGO, CODIGOUSUARIO, CODIGOALARMEEVENTOS, ALARME) "
                                 "VALUES ({}, {}, {}, 1)",
                                 codigo, 100 + codigo, evento));
    Executar(*banco, fmt::format("INSERT INTO VEICULOS (CODIGO, PLACA, CODIGOEMPRESA, APAGADO) VALUES ({}, '{}', {}, "
                                 "'F')",
                                 veiculo, placa, codigo));
    // Ties the vehicle to the group and the alarm. With the user's row in the same group, below,
    // it completes the path from a plate to an e-mail address.
    Executar(*banco, fmt::format("INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                                 "CODIGOALARMES) VALUES ({0}, {1}, {0}, {2})",
                                 veiculo, 300 + codigo, 200 + codigo));
    Executar(*banco, fmt::format("INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
                                 "VALUES ({}, {}, {})",
                                 codigo, 100 + codigo, 300 + codigo));
  }
  // The rows of Empresa must be in place before this, since the recipients are read at the start;
  // the wait is for that first reading.
  void Iniciar() {
    THostEmail h;
    // The certificate is self-signed, so it is also the authority to check it against.
    h.ArquivoCA = (pasta / "cert.pem").string();
    h.TempoLimite = std::chrono::seconds(10);
    enviador = std::make_unique<TEnviadorEmail>(*log, ctx, h);
    ASSERT_TRUE(Aguardar([&] { return enviador->Recargas() >= 1; }));
  }
  // Identificador and Operacao hold an ampersand and quotes so that their escaping can be seen in
  // the body. Coordinates are in millionths of a degree: -1500000 is -1.5.
  TNovoAlarmeEmail Alarme(int empresa, int evento, const std::string& placa) {
    TNovoAlarmeEmail a;
    a.CodigoEmpresa = empresa;
    a.CodigoAlarmeEvento = evento;
    a.Placa = placa;
    a.Identificador = "V&1";
    a.Operacao = "Coleta \"Norte\"";
    a.DescricaoAlarme = "Pânico";
    a.DataHora = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, 5);
    a.Lat = -1500000;
    a.Lng = -48250000;
    return a;
  }

  fs::path pasta, arquivo;
  std::unique_ptr<TNorvaleLogger> log;
  TContextoProcessar ctx;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  // Declared last, so it would be destroyed before the banco, ctx and log above it, the same order
  // TearDown keeps.
  std::unique_ptr<TEnviadorEmail> enviador;
};

TEST_F(EmailAlarmes, CadaEmpresaPeloSeuServidorComTlsESenhaComoGravada) {
  ServidorSmtp starttls, implicito;
  starttls.Iniciar(pasta / "smtp.py", pasta / "caixa5", "starttls", "alarmes5", "SeNhA-Mista");
  implicito.Iniciar(pasta / "smtp.py", pasta / "caixa6", "implicito", "", "");
  // The SSL value is "F" for the server that wants STARTTLS and "T" for the one that speaks TLS
  // from the first byte. The server compares the password exactly, so a change of case on the way
  // would make the login fail.
  Empresa(5, starttls.Porta, true, "F", "SeNhA-Mista", 12, 500, "<b>ABC");
  Empresa(6, implicito.Porta, false, "T", "", 13, 600, "XYZ9");
  Iniciar();
  enviador->InformarNovoAlarme(Alarme(5, 12, "<b>ABC"));
  enviador->InformarNovoAlarme(Alarme(6, 13, "XYZ9"));
  enviador->InformarNovoAlarme(Alarme(5, 12, "OUTRA"));  // no recipient: no mail
  ASSERT_TRUE(Aguardar([&] { return starttls.Mensagens().size() == 1 && implicito.Mensagens().size() == 1; }, 30s));
  const std::string m = starttls.Mensagens()[0];
  EXPECT_NE(m.find("&lt;b&gt;ABC"), std::string::npos);
  EXPECT_EQ(m.find("<b>ABC"), std::string::npos);
  EXPECT_NE(m.find("V&amp;1"), std::string::npos);
  EXPECT_NE(m.find("Coleta &quot;Norte&quot;"), std::string::npos);
  // The link stands inside HTML, so its ampersands are escaped too. -1500000 and -48250000 come
  // out as -1.5 and -48.25, without trailing zeros.
  EXPECT_NE(m.find("q=-1.5,-48.25&amp;hl=pt-BR&amp;z=17"), std::string::npos);
  EXPECT_NE(m.find("14/12/2026 10:00:05"), std::string::npos);
  EXPECT_NE(m.find("Content-Type: text/html"), std::string::npos);
  // Empresa stored both addresses with capitals; the mail has them in lower case.
  EXPECT_NE(m.find("operador@empresa5.test"), std::string::npos);
  EXPECT_NE(m.find("alarmes@empresa5.test"), std::string::npos);
  EXPECT_NE(implicito.Mensagens()[0].find("XYZ9"), std::string::npos);
  // The count goes up once the server has answered the end of the mail, after the mail box has it.
  EXPECT_TRUE(Aguardar([&] { return enviador->Enviados() >= 2u; }, 30s));
  // Exactly two: the alarm for plate OUTRA added none.
  EXPECT_EQ(enviador->Enviados(), 2u);
}

TEST_F(EmailAlarmes, ServidorForaDoArEUmaFalhaSemDerrubarOEnviador) {
  // No server is started on this port, so the connection fails.
  Empresa(7, teste::PortaLivre(), true, "F", "Segredo-Xyz", 14, 700, "AAA1");
  Iniciar();
  enviador->InformarNovoAlarme(Alarme(7, 14, "AAA1"));
  ASSERT_TRUE(Aguardar([&] { return enviador->Falhas() == 1; }, 30s));
  // One failed delivery must leave the sender running for the next alarms.
  EXPECT_FALSE(enviador->Encerrado());
  // The password never reaches the log.
  std::string conteudo;
  for (const auto& e : fs::recursive_directory_iterator(pasta / "Logs")) {
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    conteudo += s.str();
  }
  // Finding the plate shows that the alarm was logged and the files were read; without that, the
  // missing password below would prove nothing.
  EXPECT_NE(conteudo.find("AAA1"), std::string::npos);
  EXPECT_EQ(conteudo.find("Segredo-Xyz"), std::string::npos);
}

// A rebuild that fails (the database refuses the recipients' query) keeps the list it had.
TEST_F(EmailAlarmes, RecargaQueFalhaMantemAListaAnterior) {
  ServidorSmtp starttls;
  starttls.Iniciar(pasta / "smtp.py", pasta / "caixa5", "starttls", "alarmes5", "SeNhA-Mista");
  Empresa(5, starttls.Porta, true, "F", "SeNhA-Mista", 12, 500, "ABC1");
  Iniciar();
  // The reload's read fails once the column it names is gone (the itinerary clone's procedure
  // names it too, so it goes first).
  Executar(*banco, "DROP PROCEDURE CLONAR_ROTEIRO_USUARIO");
  Executar(*banco, "ALTER TABLE USUARIOS_GRUPOSCONTROLE ALTER COLUMN CODIGOUSUARIO TO CODIGOUSR");
  enviador->AtualizarListaEmail();
  enviador->InformarNovoAlarme(Alarme(5, 12, "ABC1"));
  ASSERT_TRUE(Aguardar([&] { return starttls.Mensagens().size() == 1; }, 30s));
  // The failed reload is not counted: this is still the one from Iniciar, whose list gave the mail
  // its recipient.
  EXPECT_EQ(enviador->Recargas(), 1u);
}

TEST(EmailAlarmesTexto, ChaveEHtml) {
  // Company and event are filled with zeros to three digits; a longer number stays whole, as 1234
  // does below.
  EXPECT_EQ(GeraChave(5, 12, "ABC1234"), "005_012_ABC1234");
  EXPECT_EQ(GeraChave(1234, 5, "X"), "1234_005_X");
  // The ampersand of an entity just written must not be escaped again: the first character gives
  // &lt; and not &amp;lt;.
  EXPECT_EQ(EscaparHtml("<a href='x'>&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;");
}

}  // namespace
