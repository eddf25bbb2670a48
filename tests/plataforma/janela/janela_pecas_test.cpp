// Shared pieces of the server windows on the offscreen platform: the log page, the worker monitor's
// colours and pace, apply enabling, the debug page's Ctrl+D, the window's position, and the panel
// password kept as a salted hash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/janela/janela.h"
#include "plataforma/janela/senha_painel.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

namespace {

namespace fs = std::filesystem;
using namespace plataforma::janela;

class PecasJanela : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char nome[] = "janela_pecas_test";
    static char* argv[] = {nome, nullptr};
    app = new QApplication(argc, argv);
  }
  static inline QApplication* app = nullptr;
};

bool EsperarQt(const std::function<bool()>& c) {
  return teste::Esperar([&] {
    QApplication::processEvents();
    return c();
  });
}

TEST_F(PecasJanela, CoresDoMonitor) {
  struct Caso {
    const char* texto;
    bool atividade;
  } casos[] = {
      {"TProcessarAlarmes........: 12 [X]; 0 [W]", true},
      {"TProcessarAlarmes........: 0 [X]; 3 [W]", true},
      {"TProcessarAlarmes........: 0 [X]; 0 [W]", false},
      {"Sem Informação Alarmes V1", false},
      {"Thr 03 (00)", false},
  };
  for (auto& c : casos) EXPECT_EQ(TemAtividade(c.texto), c.atividade) << c.texto;
  // green while busy, then yellow, then the normal colour
  CorMonitor cor = CorMonitor::Normal;
  cor = ProximaCor(true, cor);
  EXPECT_EQ(cor, CorMonitor::Verde);
  cor = ProximaCor(false, cor);
  EXPECT_EQ(cor, CorMonitor::Amarelo);
  cor = ProximaCor(false, cor);
  EXPECT_EQ(cor, CorMonitor::Normal);
}

TEST_F(PecasJanela, MonitorRitmoERotulos) {
  int chamadas = 0;
  std::vector<std::string> textos{"A........: 5 [X]; 0 [W]"};
  TMonitorTrabalhadores m({"Sem Informação A"}, [&] {
    ++chamadas;
    return textos;
  });
  EXPECT_EQ(m.ProximoIntervaloMs(), 10 * 1010);
  m.Verificar();
  EXPECT_EQ(chamadas, 0) << "checking is off";
  m.Numero()->setValue(3);
  m.Botao()->click();
  EXPECT_EQ(m.Botao()->text(), "Parar Verificação");
  EXPECT_EQ(m.ProximoIntervaloMs(), 3030);
  m.Verificar();
  EXPECT_EQ(m.Rotulos()[0]->text().toStdString(), textos[0]);
  EXPECT_EQ(m.Cor(0), CorMonitor::Verde);
  textos[0] = "A........: 0 [X]; 0 [W]";
  m.Verificar();
  EXPECT_EQ(m.Cor(0), CorMonitor::Amarelo);
  m.Verificar();
  EXPECT_EQ(m.Cor(0), CorMonitor::Normal);
  m.Botao()->click();
  EXPECT_EQ(m.ProximoIntervaloMs(), 10 * 1010);
}

TEST_F(PecasJanela, PaginaDeLogEcoaOLoggerComLimiteDeLinhas) {
  const fs::path pasta = teste::PastaTemporaria("janela_log");
  plataforma::config::DefinirPastaPrograma(pasta);
  TNorvaleLogger log;
  log.SetDiretorio("Logs\\");
  log.SetPrefixo("log_");
  log.SetLogLevel(stDebug);
  {
    TPaginaLog pagina(&log, nullptr, 50);
    for (int i = 0; i < 120; ++i) log.Adicionar("linha " + std::to_string(i), true, {}, stError);
    ASSERT_TRUE(EsperarQt([&] { return pagina.toPlainText().endsWith("linha 119"); }));
    EXPECT_EQ(pagina.document()->blockCount(), 50);
    EXPECT_FALSE(pagina.toPlainText().contains("linha 69\n"));
    EXPECT_TRUE(pagina.isReadOnly());
  }
  // Gone with the page: the logger no longer mirrors into it.
  EXPECT_EQ(log.StringsTela(), nullptr);
  log.Adicionar("depois", true, {}, stError);
}

TEST_F(PecasJanela, AlteracoesHabilitamAplicarEPaginaDebugComCtrlD) {
  QWidget w;
  auto* abas = new QTabWidget(&w);
  auto* cfg = new QWidget;
  auto* edt = new QLineEdit(cfg);
  auto* cbx = new QCheckBox("x", cfg);
  auto* dbg = new QWidget;
  abas->addTab(cfg, "Configurações");
  abas->addTab(dbg, "Debug");
  int alteracoes = 0;
  LigarAlteracoes(cfg, [&] { ++alteracoes; });
  QTest::keyClicks(edt, "ab");
  cbx->click();
  EXPECT_EQ(alteracoes, 3);
  edt->setText("programático");  // a value shown by the program is no change of the operator's
  EXPECT_EQ(alteracoes, 3);

  MostrarAba(abas, dbg, false);
  std::vector<bool> vistos;
  InstalarPaginaDebug(&w, abas, dbg, [&](bool v) { vistos.push_back(v); });
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(AbaVisivel(abas, dbg)) << "Ctrl+Shift+D does nothing";
  QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(AbaVisivel(abas, dbg));
  QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
  EXPECT_FALSE(AbaVisivel(abas, dbg));
  EXPECT_EQ(vistos, (std::vector<bool>{true, false}));
}

TEST_F(PecasJanela, PosicionamentoLidoEGravado) {
  const fs::path pasta = teste::PastaTemporaria("janela_pos");
  const fs::path dat = pasta / "P.dat";
  {
    plataforma::config::ArquivoIni ini(dat);
    ini.GravarInteiro("POSICIONAMENTO", "TOP", 40);
    ini.GravarInteiro("POSICIONAMENTO", "LEFT", -5);
    ini.Salvar();
  }
  QWidget w;
  w.move(300, 300);
  PosicionarJanela(w, dat);
  EXPECT_EQ(w.y(), 40);
  EXPECT_EQ(w.x(), 0);
  w.move(12, 34);
  GravarPosicao(w, dat);
  plataforma::config::ArquivoIni ini(dat);
  EXPECT_EQ(ini.LerInteiro("POSICIONAMENTO", "TOP", 0), 34);
  EXPECT_EQ(ini.LerInteiro("POSICIONAMENTO", "LEFT", 0), 12);
}

TEST_F(PecasJanela, SenhaDoPainelGuardadaComoHash) {
  const fs::path pasta = teste::PastaTemporaria("janela_senha");
  const fs::path dat = pasta / "T.dat";
  struct Caso {
    const char* guardado;  // nullptr: missing key
    const char* certa;
  } casos[] = {{nullptr, "RatOnPemu"}, {"OutraSenha", "OutraSenha"}};
  for (auto& c : casos) {
    {
      plataforma::config::ArquivoIni ini(dat);
      if (c.guardado)
        ini.GravarTexto("Interface", "SenhaPainelLog", c.guardado);
      else
        ini.ApagarChave("Interface", "SenhaPainelLog");
      ini.Salvar();
    }
    plataforma::config::ArquivoIni ini(dat);
    const std::string hash = SenhaEmHash(ini, "Interface", "SenhaPainelLog", "RatOnPemu");
    ini.Salvar();
    EXPECT_TRUE(TextoEmHash(hash));
    plataforma::config::ArquivoIni relido(dat);
    EXPECT_EQ(relido.LerTexto("Interface", "SenhaPainelLog"), hash) << "the plain value is gone from the file";
    EXPECT_TRUE(SenhaConfere(c.certa, hash));
    EXPECT_FALSE(SenhaConfere("errada", hash));
    EXPECT_FALSE(SenhaConfere(c.certa, c.certa)) << "a value in clear opens nothing";
    // A hash already there stays as it is.
    EXPECT_EQ(SenhaEmHash(relido, "Interface", "SenhaPainelLog", "RatOnPemu"), hash);
  }
}

}  // namespace
