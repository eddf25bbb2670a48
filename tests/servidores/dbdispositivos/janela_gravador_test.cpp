// The store's window over the running store (real broker and Firebird server), on the offscreen
// platform: settings applied at once or kept for the next start, the worker monitor, Ctrl+D.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "plataforma/config/ini.h"
#include "servidores/dbdispositivos/janela/uNucleoGravador.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "tests/servidores/dbdispositivos/janela_suporte.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/mensageria.h"

namespace {

using namespace janela_servidores;
using plataforma::config::ArquivoIni;

// Runs one store and its window on a database, folder and broker settings of the test's own. The
// tests press the real widgets, then look at what reached the .dat file, the log and the running
// store.
class JanelaGravador : public teste::SuiteComBroker<JanelaGravador> {
protected:
  // The order matters: the folder, the connection file and the .dat are in place before the data
  // module is built, and the window comes last because it is handed the running module.
  void SetUp() override {
    DBDispositivos_Intf::Registrar();
    ServidorDataBase_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    const std::string nome = teste_msg::Unico("janela_dbd");
    pasta = teste::PastaTemporaria(nome);
    plataforma::config::DefinirPastaPrograma(pasta);
    const auto arquivo = teste::NovoBancoServidor(nome);
    teste_dbd::Semear("127.0.0.1:" + arquivo.string());
    teste::GravarArquivo(pasta / "GravadorDispositivos.con",
                         teste::TextoConexaoDoPrograma(teste::TextoConexaoTcp(arquivo), "GravadorDispositivos"));
    // Saved before the store starts, so it begins at stError; the debug test relies on that level
    // both for the option ticked at the start and for the missing debug line.
    ArquivoIni dat(Dat());
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(), Broker().Porta());
    dat.GravarTexto("Log", "Level", "stError");
    dat.Salvar();
    dbd::TOpcoesDM o;
    o.Pasta = pasta;
    o.PrimeiroPasso = std::chrono::milliseconds(10);
    o.PausaEntreCriacoes = std::chrono::milliseconds(0);
    teste_dbd::EsvaziarAssinaturaDoGravador(Broker());
    // An ASSERT that fails inside a helper returns from the helper alone, so the failure is looked
    // up here to stop SetUp as well.
    ASSERT_FALSE(HasFatalFailure());
    dm = std::make_unique<dbd::TdmPrincipal>(laco.Io(), o);
    dm->Iniciar();
    ASSERT_TRUE(laco.Aguardar([&] { return dm->Passos() > 0 && dm->Gerente().GerenciamentoIniciado(); }));
    // The Ctrl+D test dereferences the periodic worker without checking it, so no test starts
    // before it is registered.
    ASSERT_TRUE(laco.Aguardar([&] { return dbd::Registro().Periodico() != nullptr; }));
    janela = CriarJanelaGravador(*dm, Dat(), nucleo);
    janela->show();
    janela->FormShow();
    laco.Girar();
  }
  // The window goes first, since it was built on both the module and the nucleus. The module is
  // tested for null because TearDown also runs when SetUp stopped before creating it.
  void TearDown() override {
    janela.reset();
    nucleo.reset();
    if (dm) dm->Parar();
    dm.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  std::filesystem::path Dat() const { return pasta / "GravadorDispositivos.dat"; }
  // Opens the file anew on every call, so it sees what the window saved and not a copy in memory.
  // A missing key reads as "?", which can't be mistaken for a key stored empty.
  std::string Ler(const char* secao, const char* chave) { return ArquivoIni(Dat()).LerTexto(secao, chave, "?"); }
  template <class T>
  T* Achar(const char* nome) {
    // EXPECT and not ASSERT here, as ASSERT's bare return does not compile in a function that
    // returns a value.
    auto* w = janela->findChild<T*>(nome);
    EXPECT_NE(w, nullptr) << nome;
    return w;
  }
  // Finds the option by its exact caption, including the two leading spaces the captions carry.
  QRadioButton* Opcao(const QString& texto) {
    for (auto* r : janela->findChildren<QRadioButton*>())
      if (r->text() == texto) return r;
    ADD_FAILURE() << texto.toStdString();
    return nullptr;
  }
  int LinhasDoLog(const std::string& texto) { return teste_dbd::LinhasDoLog(pasta, "LogServidorDB_", texto); }

  std::filesystem::path pasta;
  // Declared before the module that runs on its Io(), so that it is destroyed after it.
  teste_janela::LacoComJanela laco;
  std::unique_ptr<dbd::TdmPrincipal> dm;
  std::unique_ptr<INucleoServidorDB> nucleo;
  std::unique_ptr<TfrmPrincipalServidorDB> janela;
};

TEST_F(JanelaGravador, DebugAplicadoGravaONivelEAsLinhasDeDebugSeguemNaHora) {
  EXPECT_TRUE(Opcao("  Error")->isChecked());
  auto* aplicar = Achar<QPushButton>("btnAplicar");
  EXPECT_FALSE(aplicar->isEnabled());
  // At stError the reload's debug line is not written.
  Achar<QPushButton>("btnRecarregarListas")->click();
  // Waiting for the button's own line first shows that the click was handled and logged before the
  // debug line is counted as absent.
  ASSERT_TRUE(laco.Aguardar([&] { return LinhasDoLog("Botão RECARREGAR LISTAS foi pressionado") == 1; }));
  EXPECT_EQ(LinhasDoLog("Notificar AtualizarVeiculos"), 0);

  Opcao("  Debug")->click();
  ASSERT_TRUE(aplicar->isEnabled());
  aplicar->click();
  EXPECT_FALSE(aplicar->isEnabled());
  EXPECT_EQ(Ler("Log", "Level"), "stDebug");
  EXPECT_EQ(dm->Log().LogLevel(), stDebug);
  Achar<QPushButton>("btnRecarregarListas")->click();
  // The count covers the whole log, so 1 means the second press wrote the line and the first, at
  // stError, did not.
  EXPECT_EQ(LinhasDoLog("Notificar AtualizarVeiculos"), 1);
  // The main log's screen echo reaches the log page.
  ASSERT_TRUE(laco.Aguardar(
      [&] { return janela->PaginaLog()->toPlainText().contains("Botão RECARREGAR LISTAS foi pressionado"); }));
  teste_janela::SalvarPaginas(*janela, *janela->Abas(), pasta, "janela_gravador");
}

TEST_F(JanelaGravador, TempoDeTransacaoQueNaoENumeroFicaDez) {
  struct Caso {
    const char* digitado;
    const char* gravado;
  } casos[] = {{"25", "25"}, {"abc", "10"}, {"", "10"}};
  // The order gives "abc" its meaning: the file holds 25 by then, so reading 10 proves the default
  // was written and the former value was not just kept.
  for (const auto& c : casos) {
    Achar<QLineEdit>("edtTimeOut")->setText(c.digitado);
    Achar<QPushButton>("btnAplicar")->click();
    EXPECT_EQ(Ler("Configuracoes", "TimeOutTransacao"), c.gravado) << c.digitado;
  }
  // "Controle Aton" only keeps its setting.
  Achar<QCheckBox>("cbControleAton")->setChecked(true);
  Achar<QPushButton>("btnAplicar")->click();
  // Read with false as the default, so a key that was never written fails the test too.
  EXPECT_TRUE(ArquivoIni(Dat()).LerBooleano("Configuracoes", "ControleGC", false));
  // The store's own history box is not the operator's.
  EXPECT_FALSE(Achar<QCheckBox>("cbInserirComandoHistorico")->isEnabled());
}

TEST_F(JanelaGravador, VerificacaoDeThreadsACada3030msEComCoresVerdeAmareloNormal) {
  // Allows up to a second for SetUp and the window to have used some of the ten seconds.
  EXPECT_EQ(janela->TimerThreads().remainingTime() > 9000, true);  // first check after 10 s
  Achar<QLineEdit>("edtIntervalo")->setText("3");
  Achar<QPushButton>("btnLogThreads")->click();
  EXPECT_EQ(Achar<QPushButton>("btnLogThreads")->text(), "Parar Verificação");
  // The timer's handler is called directly here and below, so the test goes through several checks
  // without waiting for the intervals.
  janela->tmrThreadsTimer();
  EXPECT_TRUE(janela->TimerThreads().isActive());
  EXPECT_EQ(janela->TimerThreads().interval(), 3030);
  EXPECT_TRUE(janela->RotuloTrabalhador(rtPeriodico)->text().startsWith("TProcessarPeriodico..."))
      << janela->RotuloTrabalhador(rtPeriodico)->text().toStdString();
  EXPECT_TRUE(Achar<QLabel>("lblUltimaVerificacao")->text().startsWith("Última Verificação: "));

  // A label that shows work turns green, then yellow when idle, then back to normal. The store has
  // no history worker, so that label keeps what it is given.
  QLabel* l = janela->RotuloTrabalhador(rtHistorico);
  // The 002 after the colon counts as work, which gives green at the next check.
  l->setText("TProcessarTeste..........: 002 [X]; 000 [W]");
  janela->tmrThreadsTimer();
  EXPECT_EQ(CorRotulo(*l), "verde");
  l->setText("TProcessarTeste..........: 000 [X]; 000 [W]");
  janela->tmrThreadsTimer();
  EXPECT_EQ(CorRotulo(*l), "amarelo");
  // The text is the same all-zero one as before; a second idle check in a row is what removes the
  // yellow.
  janela->tmrThreadsTimer();
  EXPECT_EQ(CorRotulo(*l), "");

  // Off: the next check in 10 × 1010 ms.
  Achar<QPushButton>("btnLogThreads")->click();
  janela->tmrThreadsTimer();
  EXPECT_EQ(janela->TimerThreads().interval(), 10100);
  EXPECT_EQ(Achar<QPushButton>("btnLogThreads")->text(), "Verificar Threads");
}

TEST_F(JanelaGravador, CtrlDMostraEEscondeODebugEEnvioDeCGSegueParaOPeriodico) {
  auto* abas = janela->Abas();
  // The debug page is taken to be the last tab.
  const int debug = abas->count() - 1;
  ASSERT_FALSE(abas->isTabVisible(debug));
  janela->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
  // Shift held as well must not open the page: the combination has to be exactly Ctrl+D.
  QTest::keyClick(janela.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(abas->isTabVisible(debug));
  QTest::keyClick(janela.get(), Qt::Key_D, Qt::ControlModifier);
  ASSERT_TRUE(abas->isTabVisible(debug));
  auto* cg = Achar<QCheckBox>("cbEnvioCG");
  cg->setChecked(true);
  // Ticking the box takes effect at once on the running worker, with no apply button; ticked means
  // CG is not sent.
  EXPECT_TRUE(dbd::Registro().Periodico()->NaoEnviarCG.load());
  QTest::keyClick(janela.get(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_FALSE(abas->isTabVisible(debug));
  // Hiding the page also unticks the box and clears the worker's flag, so sending can't stay
  // switched off by a box out of sight.
  EXPECT_FALSE(cg->isChecked());
  EXPECT_FALSE(dbd::Registro().Periodico()->NaoEnviarCG.load());
}

TEST_F(JanelaGravador, PortaVaziaNaConexaoFalhaSemGravar) {
  janela->Abas()->setCurrentIndex(2);
  const std::string antes = Ler("ActiveMQ", "Porta");
  Achar<QLineEdit>("edtPorta")->setText("");
  Achar<QPushButton>("btnAplicarConexao")->click();
  // Still enabled because the change was not applied; after the valid port below it turns
  // disabled.
  EXPECT_TRUE(Achar<QPushButton>("btnAplicarConexao")->isEnabled());
  EXPECT_EQ(Ler("ActiveMQ", "Porta"), antes);
  ASSERT_TRUE(laco.Aguardar([&] { return LinhasDoLog("btnAplicarConexao -> ") == 1; }));
  // Closes any message box the refused port left open before the page is used again.
  for (auto* m : janela->findChildren<QMessageBox*>()) m->close();
  // The same port again is accepted and applied to the running connection.
  Achar<QLineEdit>("edtPorta")->setText(QString::fromStdString(antes));
  Achar<QPushButton>("btnAplicarConexao")->click();
  EXPECT_FALSE(Achar<QPushButton>("btnAplicarConexao")->isEnabled());
  EXPECT_TRUE(dm->Gerente().GerenciamentoIniciado());
}

// Digits count as activity by position: the 10 in "Históricos[10]" stands before the colon and is
// ignored, while the 012 after the semicolon counts. Without a colon, as in "Alarmes V1", the 1 is
// ignored too.
TEST(ResumoDeTrabalhador, AtividadeEContadasNosNumerosAposDoisPontosEPontoEVirgula) {
  struct Caso {
    const char* texto;
    bool ativo;
  } casos[] = {{"TProcessarAlarmes........: 000 [X]; 000 [W]", false},
               {"TProcessarAlarmes........: 001 [X]; 000 [W]", true},
               {"TProcessarAlarmes........: 000 [X]; 012 [W]", true},
               {"Históricos[10]...........: 000 [X]; 000 [W]", false},
               {"Sem Informação Alarmes V1", false}};
  for (const auto& c : casos) EXPECT_EQ(ResumoMostraAtividade(QString::fromUtf8(c.texto)), c.ativo) << c.texto;
  // Each unit typed is worth 1010 ms: 3 gives 3030, and text that is not a number gives 5050, the
  // same as 5.
  EXPECT_EQ(IntervaloMonitor("3"), 3030);
  EXPECT_EQ(IntervaloMonitor("x"), 5050);
}

}  // namespace

NORVALE_MAIN_JANELA
