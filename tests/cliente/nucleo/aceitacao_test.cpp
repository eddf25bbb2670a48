// CentralFrota end to end: the program block with the real main window against PonteCliente on
// the demonstration database: what the user sees after the login, the notices ticker, a session
// ended elsewhere, a login cancelled, and the program's picture of its logged-in main window.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QProgressDialog>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "cliente/principal/unTrocarSenha.h"
#include "tests/cliente/base/qt_suporte.h"

#include <QLineEdit>
#include <QPushButton>
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/suporte/tls.h"
#include "tests/suporte/ambiente.h"

namespace {

using namespace teste_cli;
namespace sdb = ServidorDataBase_Intf;

class Aceitacao : public Nucleo {
protected:
  const char* Nome() const override { return "cli_aceitacao"; }
  bool PonteCompartilhada() const override { return true; }
  // No notice left by another test on the process's one server.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ExecutarLote(texto, {"DELETE FROM INFORMATIVOS_EMPRESAS", "DELETE FROM INFORMATIVOS"});
  }
  static constexpr int kSegundo = 9851;
  // The demonstration company's menu permissions come with the migrations; its users stand for a
  // customer company's, whose menu follows their permissions.
  void PrepararBanco() override {
    Executar(ComandoUsuario(kSegundo, "SEGUNDO", 2));
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    const auto alvo = texto.substr(texto.find("DATABASE=") + 9);
    ASSERT_NO_FATAL_FAILURE(teste::ScriptBanco("migrate", "127.0.0.1:" + alvo.substr(0, alvo.find(';'))));
  }
  bool Iniciar(const std::string& usuario, const std::string& senha = kSenha) {
    if (!usuario.empty()) respostas.push_back({"DEMO", usuario, senha});
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = ArquivoCliente();
    o.PastaPrograma = pasta / "cliente";
    return programa.Iniciar(o, [this](cliente::TdmPrincipal& d) {
      d.PedirLogin = [this](const cliente::TDadosLogin&) -> std::optional<cliente::TDadosLogin> {
        ++janelas;
        if (respostas.empty()) return std::nullopt;
        auto r = respostas.front();
        respostas.pop_front();
        return r;
      };
      d.Caixa = [this](cliente::TTipoCaixa, const QString& t) {
        caixas.push_back(t.toStdString());
        for (auto* w : QApplication::topLevelWidgets())
          if (qobject_cast<QProgressDialog*>(w) && w->isVisible()) ++esperasAtrasDeCaixas;
        return 1;
      };
      // The must-change dialog, driven: first a wrong current password, then the right one.
      d.TrocarSenhaObrigatoria = [this, &d](const std::string& atual) {
        cliente::TContextoTrocarSenha contexto;
        contexto.Fonte = d.RemoteAdapterDB();
        cliente::TfrmTrocarSenha dlg(programa.Principal.get(), 1, contexto);
        dlg.show();
        for (const std::string& tentativa : {std::string("errada"), atual}) {
          dlg.edtSenhaAtual->setText(QString::fromStdString(tentativa));
          dlg.edtNovaSenha->setText("nova12345");
          dlg.edtConfirmaSenha->setText("nova12345");
          dlg.actGravarExecute();
          teste_cliente::Aguardar([&] { return !respostas_ || respostas_->Textos().size() > 0; });
        }
      };
    });
  }
  void TearDown() override {
    programa.DataTables.reset();
    programa.Principal.reset();
    programa.DM.reset();
    Nucleo::TearDown();
  }
  cliente::TProgramaCentralFrota programa;
  teste_cliente::TRespondedor* respostas_ = nullptr;
  int esperasAtrasDeCaixas = 0;  // wait dialogs still shown when a box came up
};
TESTE_CLI_COMPARTILHADA(Aceitacao);

TEST_F(Aceitacao, OperadorVeSeuMenuESeusPaineis) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  auto& f = *programa.Principal;
  EXPECT_EQ(f.pnlUsuario->text().toStdString(), "Usuário: OPERADOR");
  EXPECT_EQ(f.pnlEmpresa->text().toStdString(), "Empresa: NORVALE DEMONSTRACAO");
  EXPECT_EQ(f.pnpServidor->text().toStdString(), "Servidor: 127.0.0.1");
  EXPECT_TRUE(f.menuBar()->isVisible());
  EXPECT_TRUE(f.isMaximized());
  ASSERT_NE(f.Item("Empresas"), nullptr);
  EXPECT_TRUE(f.Item("Empresas")->isVisible());
  ASSERT_NE(f.Item("miSistema"), nullptr);
  EXPECT_FALSE(f.Item("miSistema")->isVisible());
  EXPECT_NE(programa.DataTables, nullptr);
  // No notice: an empty panel and the ticker off.
  EXPECT_TRUE(f.stpPrincipal->text().isEmpty());
  EXPECT_FALSE(f.tmrMensagem.isActive());
}

TEST_F(Aceitacao, TresAvisosCorremNoPainel) {
  for (int i = 1; i <= 3; ++i)
    Executar(
        fmt::format("INSERT INTO INFORMATIVOS (CODIGO, DESCRICAO, MENSAGEM, BROADCAST, APAGADO) VALUES ({0}, "
                    "'A{0}', 'AVISO {0}', 'T', 'F')",
                    i));
  ASSERT_TRUE(Iniciar("OPERADOR"));
  auto& f = *programa.Principal;
  EXPECT_TRUE(f.tmrMensagem.isActive());
  const std::string t = f.TextoInformativos.toStdString();
  for (int i = 1; i <= 3; ++i) EXPECT_NE(t.find(fmt::format("AVISO {}", i)), std::string::npos) << t;
  // Each notice after a gap of blanks.
  EXPECT_EQ(t.find("AVISO 1"), t.find_first_not_of(' '));
  EXPECT_GT(t.find("AVISO 2") - (t.find("AVISO 1") + 7), 0u);
}

TEST_F(Aceitacao, CancelarEncerraSemSegundoModulo) {
  EXPECT_FALSE(Iniciar(""));
  EXPECT_EQ(janelas, 1);
  EXPECT_EQ(programa.DataTables, nullptr);
  EXPECT_EQ(programa.DM, nullptr);
  EXPECT_EQ(programa.Principal, nullptr);
}

TEST_F(Aceitacao, TresSenhasErradasEncerram) {
  for (int i = 0; i < 3; ++i) respostas.push_back({"DEMO", "OPERADOR", "errada"});
  EXPECT_FALSE(Iniciar(""));
  // The last box says the program ends.
  EXPECT_EQ(caixas,
            (std::vector<std::string>{"Empresa, Usuário ou Senha incorreta", "Empresa, Usuário ou Senha incorreta",
                                      "Empresa, Usuário ou Senha incorreta\r\rForam três tentativas sem "
                                      "sucesso: o programa será fechado."}));
  EXPECT_EQ(esperasAtrasDeCaixas, 0);
  EXPECT_EQ(programa.Principal, nullptr);
}

TEST_F(Aceitacao, OutroLoginDoMesmoUsuarioFinalizaAJanela) {
  ASSERT_TRUE(Iniciar("SEGUNDO"));
  remoto::Canal outro({.Host = "127.0.0.1", .Porta = porta, .TempoLimite = 20s, .Tls = teste::TlsTeste()});
  sdb::TServiceLogin_Proxy login(outro);
  ASSERT_NE(login.Login("SEGUNDO%127.0.0.9 - outro", kSenha, "DEMO"), nullptr);
  auto& f = *programa.Principal;
  ASSERT_TRUE(EsperarQt([&] { return f.Finalizar; }));
  EXPECT_EQ(f.MensagemFinalizacao.toStdString(),
            "Você foi desconectado porque foi identificada outra conexão para este usuário!");
}

// The client's log in its own folder's Logs/Cliente; closing the main window ends the link as
// the program's own doing: logged as such, never as an error of the server.
TEST_F(Aceitacao, FecharAJanelaEncerraALigacaoSemErroNoLog) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  const auto pastaLog = pasta / "cliente" / "Logs" / "Cliente";
  EXPECT_EQ(std::filesystem::path(programa.DM->Log().Caminho()).lexically_normal(), pastaLog / "");
  programa.DM->Log().SetLogLevel(stDebug);
  programa.DM->Log().Adicionar("marca do teste", false, {}, stError);
  programa.Principal->close();
  auto logs = [&] {
    return std::filesystem::is_directory(pastaLog) ? teste_dbc::TodosOsLogs(pasta / "cliente") : std::string();
  };
  ASSERT_TRUE(EsperarQt([&] { return logs().find("Desconectado do servidor: 127.0.0.1") != std::string::npos; }))
      << logs();
  EXPECT_NE(logs().find("marca do teste"), std::string::npos);
  EXPECT_EQ(logs().find("Erro ao conectar ao servidor"), std::string::npos) << logs();
  EXPECT_TRUE(caixas.empty()) << caixas.front();
}

#ifdef CENTRAL_FROTA
// The program itself, run as the settings' user with the password on its standard input only: the
// right password leaves a picture of the main window, a wrong one ends the program with the
// login's message written out instead of waiting on a box nobody could close.
TEST_F(Aceitacao, CapturaDaJanelaEntraComASenhaDaEntrada) {
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("Login", "Empresa", "DEMO");
    dat.GravarTexto("Login", "Usuario", "OPERADOR");
    dat.Salvar();
  }
  const auto erros = pasta / "captura.err";
  auto rodar = [&](const std::string& senha, const std::filesystem::path& png) {
    const std::string cmd = "printf '%s\\n' '" + senha + "' | '" + std::string(CENTRAL_FROTA) + "' --config-dir '" +
                            (pasta / "cliente").string() + "' --captura '" + png.string() + "' 2>'" + erros.string() +
                            "'";
    const int r = std::system(cmd.c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
  };
  auto lidos = [&] {
    std::stringstream t;
    t << std::ifstream(erros).rdbuf();
    return t.str();
  };

  const auto png = pasta / "principal.png";
  ASSERT_EQ(rodar(kSenha, png), 0) << lidos();
  // The window it saved, by its caption: the program's name and the project's version.
  EXPECT_NE(lidos().find("main window \"Zenthar - Versão [Padrão] " NORVALE_VERSAO_PROJETO "\""), std::string::npos)
      << lidos();
  const QImage imagem(QString::fromStdString(png.string()));
  EXPECT_FALSE(imagem.isNull());
  EXPECT_GT(imagem.width(), 100);

  const auto outra = pasta / "recusada.png";
  EXPECT_EQ(rodar("errada", outra), 1);
  const std::string texto = lidos();
  EXPECT_NE(texto.find("Empresa, Usuário ou Senha incorreta"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("errada"), std::string::npos) << "the password is never written out";
  EXPECT_FALSE(std::filesystem::exists(outra));
}
#endif

// An administrator of its own whose stored password is shorter than the client's minimum.
class AceitacaoSenhaCurta : public Aceitacao {
protected:
  const char* Nome() const override { return "cli_aceitacao_senha"; }
  static constexpr int kCurta = 9850;
  void PrepararBanco() override { Executar(ComandoUsuario(kCurta, "CURTA", 1, 1, Hash("abcd"))); }
};
TESTE_CLI_COMPARTILHADA(AceitacaoSenhaCurta);

TEST_F(AceitacaoSenhaCurta, SenhaDeQuatroLetrasObrigaATrocaNoServidor) {
  const std::string antes = Texto(fmt::format("SELECT SENHA FROM USUARIOS WHERE CODIGO = {}", kCurta));
  teste_cliente::TRespondedor respostas;
  respostas_ = &respostas;
  respostas.Acrescentar("OK");
  respostas.Acrescentar("OK");
  ASSERT_TRUE(Iniciar("CURTA", "abcd"));
  EXPECT_EQ(caixas,
            std::vector<std::string>{"É necessário alterar a senha!\rA senha deve ter no mínimo 5 caracteres!"});
  const QStringList textos = respostas.Textos();
  EXPECT_TRUE(textos.contains("Senha inválida!")) << textos.join("|").toStdString();
  EXPECT_TRUE(textos.contains("Senha alterada com sucesso")) << textos.join("|").toStdString();
  const std::string depois = Texto(fmt::format("SELECT SENHA FROM USUARIOS WHERE CODIGO = {}", kCurta));
  EXPECT_NE(depois, antes);
  EXPECT_EQ(depois.rfind("pbkdf2_sha256$", 0), 0u) << depois;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
