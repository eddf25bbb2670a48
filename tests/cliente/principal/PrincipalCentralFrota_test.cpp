// The main window: the menu against the user type's permissions (the operating company keeps the
// design), items whose screens are not built, open-or-focus from the menu, the client settings
// from the system menu, the notices ticker, the locks, the dashboard address, the caption's
// version and the end of a session the server ended.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>

#include <cstring>
#include <set>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/nucleo/unConfiguracao.h"
#include "cliente/principal/uConexaoPrincipal.h"
#include "cliente/base/unConfirmarSenhaTecnologia.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "plataforma/config/ini.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/suporte/ambiente.h"

using namespace cliente;
using namespace teste_cliente;

namespace {

// "Senha Ção", 1000 iterations, in the database's password format.
constexpr const char* kHash =
    "pbkdf2_sha256$1000$AAECAwQFBgcICQoLDA0ODw==$qORUfvbVtokOY6OwifunGxNCT4kwcpo8t1HtlgHoMWI=";
// Has letters outside ASCII and is used both as typed text and as a stored setting, so a change in
// how text is turned into bytes before hashing would make the accepted case fail.
constexpr const char* kSenha = "Senha Ção";

class TTela : public TfrmFormSkin {
public:
  TTela(QWidget* dono, const QString& classe) : TfrmFormSkin(dono, classe) {
    if (auto* f = qobject_cast<TfrmFormSkinMDI*>(dono)) tag = f->Tag;
  }
  // Stays 0 when the owner is not a TfrmFormSkinMDI, so a test that expects a code also checks the
  // kind of owner.
  int tag = 0;
};

class PrincipalTest : public ::testing::Test {
protected:
  // Replaces the window's links to the outside with local ones and stops the ping timer, so no
  // session or channel is needed. A test may swap a hook again before using it; the window is
  // shown last, once its hooks and size are set.
  void SetUp() override {
    janela = std::make_unique<TfrmPricipalCentralFrota>();
    janela->tmrPing.stop();
    janela->Logout = [this] { ++logouts; };
    janela->CanalAtivo = [] { return true; };
    // Settings are looked up as "section.key", for example "Webservice.DashBoard". operator[]
    // gives an empty text for one that was not set, which the tests treat as a setting left blank.
    janela->LerConfiguracao = [this](const std::string& s, const std::string& c) { return config[s + "." + c]; };
    janela->resize(1000, 600);
    janela->show();
  }
  // The window goes first, with the screens it still holds; only then are their classes removed.
  // The class registry is static and would otherwise carry a screen over into the next test, where
  // items are expected to be disabled.
  void TearDown() override {
    janela.reset();
    for (const auto& c : registradas) TfrmFormSkinMDI::RemoverClasse(c);
  }
  // Notes the name for TearDown and registers a factory. The factory outlives this call, so it
  // keeps its own copy of the name.
  void Registrar(const QString& classe) {
    registradas << classe;
    TfrmFormSkinMDI::RegistrarClasse(classe, [classe](QWidget* dono) { return new TTela(dono, classe); });
  }
  // Stands for the user type's permissions: a code is granted if it is in the set. The set is
  // copied into the stored function, and AplicarPermissoes must be called afterwards for it to
  // reach the menu.
  void Permitir(std::set<int> codigos) {
    janela->VerificarPermissao = [codigos](int tag) { return codigos.count(tag) > 0; };
  }
  // Reads the action's own flag. The name must exist in the menu, because the result of Item is
  // used without a check.
  bool Visivel(const char* nome) const { return janela->Item(nome)->isVisible(); }
  int Abertas() const { return static_cast<int>(janela->AreaMDI()->subWindowList().size()); }

  std::unique_ptr<TfrmPricipalCentralFrota> janela;
  std::map<std::string, std::string> config;
  QStringList registradas;
  int logouts = 0;
};

TEST_F(PrincipalTest, MenuSegueAsPermissoesDoTipoDeUsuario) {
  EXPECT_FALSE(janela->menuBar()->isVisible()) << "no menu before the permissions";
  // OPERADOR of DEMO: registry (1) with companies (2), tracking (24) with the fleet screen (25).
  const std::set<int> operador = {1, 2, 24, 25};
  // Each case lists items on both sides, since a rule that showed or hid everything would satisfy
  // one list alone. The operating company's case holds no codes at all and still shows its items,
  // so its menu does not come from the permissions.
  const struct {
    bool operadora;  // the session's operating-company flag
    std::set<int> codigos;
    std::vector<const char*> visiveis, ocultos;
  } casos[] = {
      {false,
       operador,
       {"miCadastrosGerais1", "Empresas", "miRastreamento1", "IniciarRastreamento1", "Arquivo1", "rocarSenha1", "Sair1",
        "GruposdeColaboradores1"},
       {"miSistema", "Clientes2", "Clientes1", "miLogistica", "Relatrios1", "D1", "miRastreamentoSetores", "miAjuda"}},
      // An item hidden in the design shows for a permitted user of another company.
      {false,
       {24, 211, 214, 216},
       {"miRastreamento1", "miRastreamentoItinerarios", "miAjuda", "miSobre"},
       {"IniciarRastreamento1", "miCentralAtendimento", "miSistema"}},
      // The operating company keeps the design and alone sees "&Sistema".
      {true,
       {},
       {"miSistema", "Dispositivos1", "Empresas", "miCadastrosGerais1", "D1"},
       {"miRastreamentoItinerarios", "Configuraes1", "SQL1", "miSobre", "mniDistribuidor"}},
      // "&Sistema" is the operating company's alone, even for a type that holds its code.
      {false, {1, 2, 48}, {"Empresas"}, {"miSistema"}},
  };
  for (const auto& c : casos) {
    // A new window per case, because applying permissions changes the visibility that the design
    // gave; reusing one would mix the cases. The hooks from SetUp are not on this window, only the
    // permissions set on the next line.
    janela = std::make_unique<TfrmPricipalCentralFrota>();
    Permitir(c.codigos);
    janela->AplicarPermissoes(c.operadora);
    janela->show();
    EXPECT_TRUE(janela->menuBar()->isVisible());
    for (const char* n : c.visiveis) EXPECT_TRUE(Visivel(n)) << c.operadora << " " << n;
    for (const char* n : c.ocultos) EXPECT_FALSE(Visivel(n)) << c.operadora << " " << n;
  }
  EXPECT_EQ(janela->Item("miCadastrosGerais1")->text(), "&Cadastros");
  EXPECT_EQ(janela->Item("Empresas")->text(), "Empresas");
  QStringList barra;
  // actions() also returns hidden entries, so "&Sistema" is in the list although the last case
  // hides it. This checks the order and captions of the bar, not what the user sees.
  for (QAction* a : janela->menuBar()->actions()) barra << a->text();
  EXPECT_EQ(barra, (QStringList{"&Arquivo", "&Cadastros", "&Rastreamento", "&Logística", "DashBoard", "Re&latórios",
                                "&Sistema", "A&juda"}));
}

TEST_F(PrincipalTest, ItemSemTelaConstruidaFicaDesabilitado) {
  Permitir({1, 2, 24, 25});
  janela->AplicarPermissoes(false);
  // Permitted and visible, but no class is registered for its screen yet, so the item is disabled.
  // "Sair1" needs no screen and stays enabled.
  EXPECT_FALSE(janela->Item("Empresas")->isEnabled());
  EXPECT_TRUE(janela->Item("Sair1")->isEnabled());
  EXPECT_FALSE(janela->Item("Configuraes1")->isEnabled()) << "disabled in the design";

  // Once the companies list can be made, the item opens it, hands it code 2 and toggles.
  Registrar("TfrmEmpresaBrowse");
  // Registering a class does not touch the menu by itself; this call looks again at which screens
  // can be made and enables their items.
  janela->AtualizarItensDisponiveis();
  ASSERT_TRUE(janela->Item("Empresas")->isEnabled());
  janela->Item("Empresas")->trigger();
  ASSERT_EQ(Abertas(), 1);
  auto frm = janela->Instancia("TfrmEmpresaBrowse");
  ASSERT_TRUE(frm);
  // The cast holds because Registrar's factory makes nothing but TTela. The 2 is the item's
  // permission code, passed on through the owner's Tag.
  EXPECT_EQ(static_cast<TTela*>(frm.data())->tag, 2);
  janela->Item("Empresas")->trigger();
  // Waits for the count to drop instead of reading it at once, so a close that finishes in the
  // event loop is also accepted.
  EXPECT_TRUE(Aguardar([&] { return Abertas() == 0; })) << "a second choice closes the active list";

  // "Rastreamento Geral" only focuses: two choices leave one screen.
  Registrar("TfrmRastreamentoGeralWeb");
  janela->AtualizarItensDisponiveis();
  janela->Item("IniciarRastreamento1")->trigger();
  janela->Item("IniciarRastreamento1")->trigger();
  EXPECT_EQ(Abertas(), 1);
}

TEST_F(PrincipalTest, TickerDeInformativos) {
  std::vector<std::string> avisos = {"Manutenção às 22h", "Nova versão", "Feriado"};
  janela->LerInformativos = [&] { return avisos; };
  // The gap between notices is computed from the panel's width, so the layout must have given it a
  // real size before the notices are loaded.
  ASSERT_TRUE(Aguardar([&] { return janela->stpPrincipal->width() > 100; }));
  janela->CarregarInformativos();
  // As many spaces as fit in the panel: a width of 800 with a space of 4 pixels gives 200. With
  // the gap in front, the first notice starts out of sight and scrolls in; no gap follows the last
  // one.
  const int lacuna = janela->stpPrincipal->width() / janela->fontMetrics().horizontalAdvance(' ');
  ASSERT_GT(lacuna, 0);
  const QString gap(lacuna, ' ');
  EXPECT_EQ(janela->TextoInformativos, gap + "Manutenção às 22h" + gap + "Nova versão" + gap + "Feriado");
  EXPECT_TRUE(janela->tmrMensagem.isActive());
  const QString antes = janela->Ticker;
  // One step by hand: it shows the current text and then rotates it for the next step. With "abc"
  // the panel shows "abc" and Ticker becomes "bca", which is why the panel is compared with the
  // old value and Ticker with the rotated one.
  janela->tmrMensagemTimer();
  EXPECT_EQ(janela->stpPrincipal->text(), antes);
  EXPECT_EQ(janela->Ticker, antes.mid(1) + antes.front()) << "one character rotates left per step";
  // The timer scrolls the panel by itself.
  EXPECT_TRUE(Aguardar([&] { return janela->stpPrincipal->text() != antes; }));

  // LerInformativos reads this vector by reference, so the next load gets an empty list. It must
  // clear the panel as well as stop the timer, or the last notices would stay frozen on screen.
  avisos.clear();
  janela->CarregarInformativos();
  EXPECT_TRUE(janela->stpPrincipal->text().isEmpty());
  EXPECT_FALSE(janela->tmrMensagem.isActive());
  EXPECT_TRUE(janela->Ticker.isEmpty());

  janela->LerInformativos = []() -> std::vector<std::string> { throw std::runtime_error("sem conexão"); };
  avisos = {"x"};
  // The empty load has already stopped the timer. It is started again so that the check below
  // shows the failed load stopping it; the exception must not leave CarregarInformativos either.
  janela->tmrMensagem.start();
  janela->CarregarInformativos();
  EXPECT_FALSE(janela->tmrMensagem.isActive()) << "a failed load stops the ticker";
}

TEST_F(PrincipalTest, SenhaDeEnvioDeComandos) {
  // Pairs of stored setting and typed text. Only the hash with its exact password opens; a setting
  // that is not a well-formed hash is refused, even when the typed text equals it, and must not
  // throw.
  const struct {
    std::string ajuste;
    QString digitada;
    bool aceita;
  } casos[] = {
      {kHash, kSenha, true},
      {kHash, "senha ção", false},  // letter case counts
      {kHash, "", false},
      {"", "", false},          // an empty setting never opens
      {kSenha, kSenha, false},  // a password kept in clear opens nothing
      {"pbkdf2_sha256$1000$xx$yy", kSenha, false},
  };
  for (const auto& c : casos) {
    config["Seguranca.SenhaEnvioComandos"] = c.ajuste;
    TRespondedor respostas;
    // ConfirmarSenhaEnvioComandos blocks on a modal dialog, so the typing is queued beforehand and
    // runs once that dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
      Aguardar([] { return qobject_cast<TfrmConfirmarSenhaTecnologia*>(QApplication::activeModalWidget()); });
      auto* dlg = qobject_cast<TfrmConfirmarSenhaTecnologia*>(QApplication::activeModalWidget());
      EXPECT_EQ(dlg->windowTitle(), "Acesso ao Envio de Comandos");
      dlg->EdtSenha->setText(c.digitada);
      dlg->btnSalvar->click();
    });
    EXPECT_EQ(janela->ConfirmarSenhaEnvioComandos(), c.aceita) << c.ajuste << " / " << c.digitada.toStdString();
    if (!c.aceita) {
      // The refusal message is awaited, so it may also appear after the call has returned false.
      // The responder is created anew in each round, which is why exactly one text is expected.
      EXPECT_TRUE(Aguardar([&] { return respostas.Textos() == QStringList{"Acesso Negado!"}; }));
    }
  }
  // Cancel: no message, no access.
  config["Seguranca.SenhaEnvioComandos"] = kHash;
  TRespondedor respostas;
  QTimer::singleShot(0, [&] {
    Aguardar([] { return qobject_cast<TfrmConfirmarSenhaTecnologia*>(QApplication::activeModalWidget()); });
    // Cancelling also returns false, but without "Acesso Negado!": the message belongs to a wrong
    // password, not to giving up.
    qobject_cast<TfrmConfirmarSenhaTecnologia*>(QApplication::activeModalWidget())->btnCancelar->click();
  });
  EXPECT_FALSE(janela->ConfirmarSenhaEnvioComandos());
  EXPECT_TRUE(respostas.Textos().isEmpty());
}

TEST_F(PrincipalTest, DashBoardSoAbreEnderecoWeb) {
  QStringList abertos;
  // Collects the addresses instead of handing them to the system, so the test opens no browser and
  // can tell that nothing was launched for a refused address.
  janela->AbrirEndereco = [&](const QString& url) { abertos << url; };
  TRespondedor respostas;
  // What is not opened is said: no address, or one that is not of the web.
  // The user's words first (what the item shows and that it is not here), the setting last.
  const QString palavras =
      "Esta tela mostra o painel de indicadores (DashBoard), uma aplicação externa que esta instalação não tem.";
  const QString ajuste =
      "\r\rPara usá-la, o administrador informa o endereço em [Webservice] DashBoard no arquivo de "
      "configuração.";
  const QString semEndereco = palavras + ajuste;
  // Builds the expected message with the refused address between the explanation and the setting's
  // name, so the administrator sees what was actually read.
  auto naoWeb = [&](const QString& a) {
    return palavras + "\rO endereço informado não é um endereço web (http ou https): " + a + ajuste;
  };
  // Blank spaces count as no address and get the shorter message. A file address, a program name
  // and a command line are each quoted back and not opened; the two accepted rows cover https and
  // http.
  const struct {
    std::string ajuste;
    bool abre;
    QString mensagem;
  } casos[] = {{"https://painel.exemplo/frota", true, ""},
               {"http://127.0.0.1:8092/dash", true, ""},
               {"", false, semEndereco},
               {"  ", false, semEndereco},
               {"file:///etc/passwd", false, naoWeb("file:///etc/passwd")},
               {"calc.exe", false, naoWeb("calc.exe")},
               {"cmd /c del *", false, naoWeb("cmd /c del *")}};
  for (const char* item : {"D1", "DashBoard1"}) {
    for (const auto& c : casos) {
      abertos.clear();
      // The responder lives through both loops and keeps its texts, so each round is judged by how
      // many were added: none when the address opens, one when it does not.
      const auto mostradas = respostas.Textos().size();
      config["Webservice.DashBoard"] = c.ajuste;
      janela->Item(item)->trigger();
      EXPECT_EQ(abertos.size(), c.abre ? 1 : 0) << item << " " << c.ajuste;
      if (c.abre) {
        EXPECT_EQ(respostas.Textos().size(), mostradas) << c.ajuste;
      } else {
        ASSERT_EQ(respostas.Textos().size(), mostradas + 1) << item << " " << c.ajuste;
        EXPECT_EQ(respostas.Textos().back(), c.mensagem);
      }
    }
  }
}

// Help (F1 and "Sistema › Help"): no help file comes with the system, and the user is told so.
TEST_F(PrincipalTest, AjudaSemArquivoDizQueNaoHa) {
  TRespondedor respostas;
  janela->Item("Help1")->trigger();
  // Exactly one message: the help item must neither stay silent nor report twice.
  ASSERT_EQ(respostas.Textos().size(), 1);
  EXPECT_EQ(respostas.Textos().back(),
            "A ajuda do sistema é um arquivo à parte, que esta instalação não tem.\r\r"
            "(O arquivo de ajuda seria CentralFrota.hlp, na pasta do programa.)");
}

// An item a user's type holds but behind which the system has no screen says so in the user's
// words, rather than doing nothing.
TEST_F(PrincipalTest, ItemSemTelaDizPorQue) {
  Permitir({26, 29, 35, 41});
  janela->AplicarPermissoes(false);
  TRespondedor respostas;
  // Writing std::pair in the first element fixes the type for the braced one after it. The caption
  // is kept beside the name because the message must quote it as the user reads it, with accents
  // and without a menu "&".
  for (const auto& [nome, legenda] : {std::pair{"RelatriodeTurnos1", "Relatório de Turnos"},
                                      {"SolicitaodeControledoVeculo1", "Solicitação de Controle do Veículo"}}) {
    SCOPED_TRACE(nome);
    ASSERT_TRUE(Visivel(nome));
    // Counted before the trigger, since the texts of the previous item are still in the responder.
    const auto n = respostas.Textos().size();
    janela->Item(nome)->trigger();
    ASSERT_EQ(respostas.Textos().size(), n + 1);
    EXPECT_EQ(
        respostas.Textos().back(),
        QString("\"%1\" não abre nenhuma tela: esta função não faz parte desta instalação do sistema.").arg(legenda));
  }
  EXPECT_EQ(Abertas(), 0);
}

TEST_F(PrincipalTest, VersaoNaLegenda) {
  EXPECT_EQ(TfrmPricipalCentralFrota::TextoVersao("4.2.7.0"), "Versão [Padrão] 4.2.7");
  EXPECT_EQ(TfrmPricipalCentralFrota::TextoVersao("4.2.7.15"), "Versão [Padrão] 4.2.7.15");
  // The shown window carries the project's own version, once, however often it is shown again.
  const QString fim = QString(" - Versão [Padrão] ") + NORVALE_VERSAO_PROJETO;
  EXPECT_TRUE(janela->windowTitle().endsWith(fim)) << janela->windowTitle().toStdString();
  // Showing the window again must not append the version a second time; the count below would
  // become 2.
  janela->hide();
  janela->show();
  EXPECT_EQ(janela->windowTitle().count(" - Versão"), 1) << janela->windowTitle().toStdString();
}

// "Sistema › Configurações" on a session: the dialog opens modally on the module's own settings
// file, "&OK" writes it there, and the dialog is freed, never kept among the open screens.
TEST(PrincipalSessao, ConfiguracoesDoSistemaAbreAConfiguracaoDoCliente) {
  const auto pasta = teste::PastaTemporaria("cli_principal_configuracao");
  {
    // The file is written and saved in its own block, so it is complete on disk before the module
    // is built from it.
    plataforma::config::ArquivoIni ini(pasta / "CentralFrota.dat");
    ini.GravarTexto("ServidorNomes", "PrimarioIP", "127.0.0.9");
    ini.GravarTexto("TimeOut", "Tempo", "15000");
    ini.Salvar();
  }
  TOpcoesDM o;
  o.ArquivoConfiguracao = pasta / "CentralFrota.dat";
  o.PastaPrograma = pasta;
  {
    // Declared before the window and therefore destroyed after it, so the window can use the
    // module for its whole life. The closing brace ends both, which the last check of this test
    // depends on.
    TdmPrincipal dm(o);
    TfrmPricipalCentralFrota janela;
    janela.CanalAtivo = [] { return false; };
    // Connects the window to the module; the settings dialog's class is registered by the time it
    // returns and disappears again with the module.
    ConectarPrincipal(janela, dm);
    ASSERT_TRUE(TfrmFormSkinMDI::ClasseRegistrada("TfrmConfiguracao"));
    // The entry is taken from the menu table and run through Executar, because the action itself
    // is disabled in the design and triggering it would do nothing.
    const TItemMenu* item = nullptr;
    for (const auto& i : ItensMenuPrincipal())
      if (std::strcmp(i.Nome, "Configuraes1") == 0) item = &i;
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->Pai, "miSistema");
    janela.show();

    QString ip;
    double tempo = 0;
    bool visto = false;
    QTimer::singleShot(0, [&] {
      Aguardar([] { return dynamic_cast<TfrmConfiguracao*>(QApplication::activeModalWidget()) != nullptr; });
      auto* dlg = dynamic_cast<TfrmConfiguracao*>(QApplication::activeModalWidget());
      // Without a dialog there is nothing to read or click; visto stays false and the assertion
      // after Executar reports it.
      if (!dlg) return;
      visto = true;
      ip = dlg->edtDNSPrimario->text();
      tempo = dlg->edtTempoTimeOutServidor->value();
      dlg->spnPortaDNSPrimario->setValue(10200);
      dlg->findChild<QPushButton*>("btnOK")->click();
    });
    // Returns only after the dialog has closed, so the values that the queued steps stored by
    // reference can be read right below.
    janela.Executar(*item);
    ASSERT_TRUE(visto) << "no settings dialog opened";
    EXPECT_EQ(ip, "127.0.0.9");
    // The file holds 15000 and the field shows 15: the dialog divides the stored timeout by 1000.
    EXPECT_EQ(tempo, 15);
    // Opens the file anew, so the port is read from disk and not from values still in memory.
    EXPECT_EQ(plataforma::config::ArquivoIni(o.ArquivoConfiguracao).LerInteiro("ServidorNomes", "PrimarioPorta", 0),
              10200);
    EXPECT_FALSE(janela.Instancia("TfrmConfiguracao")) << "freed once closed";
    EXPECT_TRUE(janela.Registrados().isEmpty());
    EXPECT_TRUE(janela.AreaMDI()->subWindowList().isEmpty());
  }
  EXPECT_FALSE(TfrmFormSkinMDI::ClasseRegistrada("TfrmConfiguracao")) << "gone with the module";
}

TEST_F(PrincipalTest, FimDeSessaoPeloServidor) {
  for (const char* c : {"TfrmA", "TfrmB", "TfrmC"}) {
    Registrar(c);
    // A fresh pointer per class, so that AbrirFormulario makes a new screen in each round and
    // three are open when the session ends.
    QPointer<TfrmFormSkin> frm;
    janela->AbrirFormulario(0, c, frm);
  }
  ASSERT_EQ(Abertas(), 3);
  // Shortens the delay before the window closes itself, which would otherwise hold up the test.
  janela->TimerFinalizarClient.setInterval(1);
  TRespondedor respostas;
  janela->EncerrarSessao("Você foi desconectado porque foi identificada outra conexão para este usuário!");
  EXPECT_TRUE(Aguardar([&] { return !janela->isVisible(); }));
  EXPECT_EQ(respostas.Textos(),
            QStringList{"Você foi desconectado porque foi identificada outra conexão para este usuário!"});
  EXPECT_EQ(Abertas(), 0);
  EXPECT_TRUE(janela->Registrados().isEmpty());
  // One logout, although the end of the session and the closing of the window both pass through
  // here; the timer must also be stopped, or it would fire again on a closed window.
  EXPECT_EQ(logouts, 1);
  EXPECT_FALSE(janela->TimerFinalizarClient.isActive());
}

TEST_F(PrincipalTest, LogoutQueFalhaSoEhRegistrado) {
  std::string onde;
  // Takes the place of SetUp's counter. The exception must be caught while closing: it is logged
  // under "Efetuar Logoff", and the channel is still deactivated.
  janela->Logout = [] { throw std::runtime_error("Connection Closed Gracefully."); };
  janela->LogErro = [&](const std::string& o, const std::exception&) { onde = o; };
  bool desativado = false;
  janela->DesativarCanal = [&] { desativado = true; };
  janela->close();
  EXPECT_EQ(onde, "Efetuar Logoff");
  EXPECT_TRUE(desativado);
}

TEST_F(PrincipalTest, ParceirosSemTipoAbremOsTipos) {
  Permitir({1, 18, 19, 20, 21});
  janela->AplicarPermissoes(false);
  for (const char* c : {"TfrmPessoaJuridicaBrowse", "TfrmPessoaFisicaBrowse", "TfrmTiposParceirosBrowse"}) Registrar(c);
  janela->AtualizarItensDisponiveis();
  QStringList tiposPedidos, abertosPorTipo;
  bool temTipos = false;
  // Answers whether partner types exist for "J" or "F" and notes the question. temTipos is read by
  // reference, so the same hook first says no and later yes.
  janela->TemTiposParceiros = [&](const QString& tipo) {
    tiposPedidos << tipo;
    return temTipos;
  };
  janela->AbrirPorTipoPessoa = [&](TfrmFormSkin* lista, const QString& tipo) {
    abertosPorTipo << (lista ? lista->objectName() : QString("-")) + ":" + tipo;
  };
  TRespondedor respostas;
  janela->Item("CadastrodePessoasJuridicas1")->trigger();
  EXPECT_EQ(respostas.Textos(), QStringList{"É necessário cadastrar \"Tipos de Parceiros\" - Pessoa Jurídica"});
  // Registrados lists object names, which are the class names without the leading "T". The
  // companies list must not be there: with no type to assign, the user is taken to the types
  // first.
  EXPECT_EQ(janela->Registrados(), QStringList{"frmTiposParceirosBrowse"}) << "the types list opens instead";
  EXPECT_TRUE(abertosPorTipo.isEmpty());

  temTipos = true;
  janela->Item("CadastrodePessoasFsica1")->trigger();
  EXPECT_EQ(tiposPedidos, (QStringList{"J", "F"}));
  // With types present the list opens and is passed on with its letter; "-" in place of the name
  // would mean that no list had been created.
  EXPECT_EQ(abertosPorTipo, QStringList{"frmPessoaFisicaBrowse:F"});
}

TEST_F(PrincipalTest, VisitasHistoricoAbreOutraJanelaACadaEscolha) {
  Permitir({35, 213});
  janela->AplicarPermissoes(false);
  Registrar("TfrmRelatorioVisitasVeiculosHistorico");
  janela->AtualizarItensDisponiveis();
  janela->Item("VititasporVeculoHistorico1")->trigger();
  janela->Item("VititasporVeculoHistorico1")->trigger();
  // Two choices leave two windows, unlike "IniciarRastreamento1", which focuses the one already
  // open. Neither is registered, so a later choice finds no instance to return to.
  EXPECT_EQ(Abertas(), 2);
  EXPECT_TRUE(janela->Registrados().isEmpty());
  EXPECT_EQ(janela->AreaMDI()->subWindowList().front()->widget()->windowTitle(), "Visitas por Veículo (Histórico)");
}

TEST_F(PrincipalTest, TelaQueFalhaAoAbrirSoEhRegistradaNoLog) {
  Permitir({1, 2});
  janela->AplicarPermissoes(false);
  // The factory below does not go through Registrar, so the name is noted by hand for TearDown to
  // remove.
  registradas << "TfrmEmpresaBrowse";
  TfrmFormSkinMDI::RegistrarClasse("TfrmEmpresaBrowse", [](QWidget*) -> TfrmFormSkin* {
    throw std::runtime_error("Connection Closed Gracefully.");
  });
  // A registered factory is enough to enable the item; it is not run until the item is chosen, so
  // the failure happens inside the trigger.
  janela->AtualizarItensDisponiveis();
  std::string onde;
  janela->LogErro = [&](const std::string& o, const std::exception&) { onde = o; };
  janela->Item("Empresas")->trigger();
  EXPECT_EQ(onde, "Menu Empresas");
  // The half-opened screen must leave nothing behind: neither an empty subwindow nor an entry that
  // a second choice would try to focus.
  EXPECT_EQ(Abertas(), 0);
  EXPECT_TRUE(janela->Registrados().isEmpty());
}

}  // namespace
