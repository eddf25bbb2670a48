// The main window with the screens the program itself registers, after a real login to the
// process's one PonteCliente (demo seed, loopback, offscreen): every menu item and keyed action
// opens a screen the factory makes, the manual sector opening answers its key, and the alarm rule
// dialog picks macro events in the macro families' own editors.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <sstream>

#include "cliente/administracao/unAberturaSetoresManual.h"
#include "cliente/alarmes/regras/unAlarmeConfig.h"
#include "cliente/macros/arvore/unMacros2Edita.h"
#include "cliente/macros/grupos/unGruposMacrosEdita.h"
#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/programa/uTelasPrograma.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "cliente/web/uPaginasWeb.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace std::chrono_literals;
using namespace teste_cli;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
using teste_cliente::TVigiaModal;

// A macro group and a Macro 2 tree of operation 1 (technology link 1) of the demonstration.
std::vector<std::string> Macros() {
  return {
      "INSERT INTO OPERACOESMACROS (CODIGO, CODIGO_OPERACAO, DESCRICAO, TIPO_MACRO, STATUS, VISIVEL, APAGADO) VALUES "
      "(9861, 1, 'GRUPO DO PROGRAMA', 'MO', 'V', 'T', 'F')",
      "INSERT INTO OPERACOESMACROS_FUNCOES (CODIGO, CODIGOOPERACOESMACROS, TECLAATALHO, DESCRICAO, NOTIFICAR, "
      "CAMPOLIVRE, TIPOMACRO, POSICAO, APAGADO) VALUES (9862, 9861, 9501, 'Principal', 'F', 'F', 'IN', NULL, 'F')",
      "INSERT INTO OPERACOESMACROS_FUNCOES (CODIGO, CODIGOOPERACOESMACROS, TECLAATALHO, DESCRICAO, NOTIFICAR, "
      "CAMPOLIVRE, TIPOMACRO, POSICAO, APAGADO) VALUES (9863, 9861, 9502, 'DESCARGA', 'F', 'F', 'FG', 1, 'F')",
      "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO, ALTERADO) "
      "VALUES (9871, 'ARVORE DO PROGRAMA', 1, 9871, 1, 'E', 'F', 'F')",
      "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) "
      "VALUES (9872, 9871, '01', 'F', 'VISIBILIDADE INICIAL', 'F')",
      "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, APAGADO) "
      "VALUES (9873, 9871, '02', 'F', 'PESAGEM', 'F')",
  };
}

class TelasDoPrograma : public Nucleo {
protected:
  const char* Nome() const override { return "cli_telas_programa"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    Limpar();
    ExecutarLote(texto, Macros());
  }
  void TearDown() override {
    programa.DataTables.reset();
    programa.Principal.reset();
    programa.DM.reset();
    Limpar();
    Nucleo::TearDown();
  }
  void Limpar() {
    ExecutarLote(texto,
                 {"DELETE FROM MACROS_ARVORE WHERE CODIGO_MACRO = 9871", "DELETE FROM MACROS WHERE CODIGO = 9871",
                  "DELETE FROM OPERACOESMACROS_FUNCOES WHERE CODIGOOPERACOESMACROS = 9861",
                  "DELETE FROM OPERACOESMACROS WHERE CODIGO = 9861"});
  }
  // The program logged in as that user of the demonstration, with the screens it registers itself.
  bool Iniciar(const std::string& usuario) {
    respostas.push_back({"DEMO", usuario, kSenha});
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = ArquivoCliente();
    o.PastaPrograma = pasta / "cliente";
    // The map pages where the build put them, beside the program as an installation has them.
    o.PastaExecutavel = std::filesystem::path(NORVALE_PASTA_PAGINAS).parent_path();
    return programa.Iniciar(o, [this](cliente::TdmPrincipal& d) {
      cliente::RegistrarTelasSessao(d);
      d.PedirLogin = [this](const cliente::TDadosLogin&) -> std::optional<cliente::TDadosLogin> {
        if (respostas.empty()) return std::nullopt;
        auto r = respostas.front();
        respostas.pop_front();
        return r;
      };
      d.Caixa = [this](cliente::TTipoCaixa, const QString& t) {
        caixas.push_back(t.toStdString());
        return 1;
      };
    });
  }
  cliente::TProgramaCentralFrota programa;
};

TESTE_CLI_COMPARTILHADA(TelasDoPrograma);

// No item is enabled whose screen the program cannot make, and none is off whose screen it can:
// every screen class of the menu and of the keyed actions is in the factory once the program
// registered its families, and every shown item not disabled by the design is enabled.
TEST_F(TelasDoPrograma, CadaItemEAcaoDoMenuTemSuaTelaNaFabrica) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto& f = *programa.Principal;
  std::vector<std::string> semTela, desligadas;
  for (const auto& tabela : {cliente::ItensMenuPrincipal(), cliente::AcoesSemMenu()})
    for (const auto& item : tabela) {
      QAction* acao = f.Item(item.Nome);
      ASSERT_NE(acao, nullptr) << item.Nome;
      if (!*item.Classe) continue;
      const bool registrada = cliente::TfrmFormSkinMDI::ClasseRegistrada(item.Classe);
      if (!registrada) semTela.push_back(item.Classe);
      // A hidden action is a disabled one in Qt: only the items the user sees are asked.
      if (acao->isVisible() && !item.Desabilitado && !acao->isEnabled()) desligadas.push_back(item.Nome);
      if (!registrada) EXPECT_FALSE(acao->isEnabled()) << item.Nome;
    }
  EXPECT_EQ(semTela, std::vector<std::string>{});
  EXPECT_EQ(desligadas, std::vector<std::string>{});
  // The keyed actions of the window, each with its key.
  for (const auto& [nome, tecla] : {std::pair{"actAberturaSetorManual", "Ctrl+Alt+A"}, {"actAjuda", "F1"}}) {
    auto* acao = f.findChild<QAction*>(nome, Qt::FindDirectChildrenOnly);
    ASSERT_NE(acao, nullptr) << nome;
    EXPECT_EQ(acao->shortcut(), QKeySequence(tecla)) << nome;
  }
}

// Each map screen chosen from the menu, as the user chooses it, is a tab that fills the window's
// area: a screen the menu left in its normal state kept its designed size inside its tab.
TEST_F(TelasDoPrograma, TelasDeMapaAbertasPeloMenuOcupamTodaAArea) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto& f = *programa.Principal;
  TRespondedor respondedor;
  for (const auto& [item, classe] : {std::pair{"IniciarRastreamento1", "TfrmRastreamentoGeralWeb"},
                                     {"miRastreamentoSetores", "TfrmRastreamentoSetores"},
                                     {"miRastreamentoAlarmes", "TfrmRastreamentoAlarmes"},
                                     {"RastreamentoPrevisao1", "TfrmRastreamentoPrevisao"},
                                     {"miControlePassagem", "TfrmControlePassagem"},
                                     {"GIS1", "TfrmGIS"}}) {
    QAction* acao = f.Item(item);
    ASSERT_NE(acao, nullptr) << item;
    ASSERT_TRUE(acao->isEnabled()) << item;
    acao->trigger();
    const QPointer<cliente::TfrmFormSkin>& tela = f.Instancia(classe);
    const auto ocupa = [&] {
      return tela && tela->SubJanela() && tela->SubJanela()->isMaximized() &&
             tela->SubJanela()->size() == f.AreaMDI()->viewport()->size();
    };
    EXPECT_TRUE(Aguardar(ocupa)) << item << ": "
                                 << (tela && tela->SubJanela() ? QString("%1x%2 in %3x%4")
                                                                     .arg(tela->SubJanela()->width())
                                                                     .arg(tela->SubJanela()->height())
                                                                     .arg(f.AreaMDI()->viewport()->width())
                                                                     .arg(f.AreaMDI()->viewport()->height())
                                                                     .toStdString()
                                                               : std::string("not open"));
  }
  EXPECT_EQ(respondedor.Textos(), QStringList{});
}

// A click on a vehicle screen's tab brings every vehicle screen forward together, the clicked one
// on top; another screen's tab brings only that one.
TEST_F(TelasDoPrograma, AbaDeUmVeiculoTrazAsTelasDosVeiculosJuntas) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto& f = *programa.Principal;
  TRespondedor respondedor;
  f.Item("IniciarRastreamento1")->trigger();
  auto* geral = qobject_cast<cliente::TfrmRastreamentoGeralWeb*>(f.Instancia("TfrmRastreamentoGeralWeb").data());
  ASSERT_NE(geral, nullptr);
  ASSERT_TRUE(Aguardar([&] { return geral->Linhas().size() >= 2; }, 60s));
  const int primeiro = geral->Linhas()[0].Codigo, segundo = geral->Linhas()[1].Codigo;
  geral->CriarTelaRastreamentoVeiculo(primeiro, 0);
  geral->CriarTelaRastreamentoVeiculo(segundo, 0);
  f.Item("miRastreamentoAlarmes")->trigger();
  const auto janela = [&](const QString& nome) -> QMdiSubWindow* {
    for (QMdiSubWindow* s : f.AreaMDI()->subWindowList())
      if (s->widget() && s->widget()->objectName() == nome) return s;
    return nullptr;
  };
  QMdiSubWindow* v1 = janela(QStringLiteral("frmRastreamentoVeiculoWeb_%1").arg(primeiro));
  QMdiSubWindow* v2 = janela(QStringLiteral("frmRastreamentoVeiculoWeb_%1").arg(segundo));
  QPointer<cliente::TfrmFormSkin> monitor = f.Instancia("TfrmRastreamentoAlarmes");
  ASSERT_TRUE(v1 && v2 && monitor && monitor->SubJanela());
  ASSERT_TRUE(Aguardar([&] { return f.AreaMDI()->activeSubWindow() == monitor->SubJanela(); }));
  auto* abas = f.AreaMDI()->findChild<QTabBar*>();
  ASSERT_NE(abas, nullptr);
  const auto clicar = [&](QMdiSubWindow* s) {
    const int aba = static_cast<int>(f.AreaMDI()->subWindowList(QMdiArea::CreationOrder).indexOf(s));
    ASSERT_GE(aba, 0);
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(aba).center());
  };
  // The two top windows of the frame, the topmost last.
  const auto topo = [&] {
    const auto pilha = f.AreaMDI()->subWindowList(QMdiArea::StackingOrder);
    return pilha.mid(pilha.size() - 2);
  };
  ASSERT_NO_FATAL_FAILURE(clicar(v1));
  EXPECT_EQ(f.AreaMDI()->activeSubWindow(), v1);
  EXPECT_EQ(topo(), (QList<QMdiSubWindow*>{v2, v1}));
  ASSERT_NO_FATAL_FAILURE(clicar(monitor->SubJanela()));
  EXPECT_EQ(topo(), (QList<QMdiSubWindow*>{v1, monitor->SubJanela()}));
  ASSERT_NO_FATAL_FAILURE(clicar(v2));
  EXPECT_EQ(topo(), (QList<QMdiSubWindow*>{v1, v2}));
  EXPECT_EQ(respondedor.Textos(), QStringList{});
}

// Ctrl+Alt+A opens "Abertura Setor" modally; choosing S09 and NVD0009 opens today's run of the
// sector on the server.
TEST_F(TelasDoPrograma, CtrlAltAAbreAAberturaManualQueAbreOSetorNoServidor) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  const std::string setor = Texto("SELECT CODIGO FROM SETORES WHERE APELIDO = 'S09'");
  ASSERT_FALSE(setor.empty());
  const QString controle = cliente::ControlePadrao(cliente::TfrmAberturaSetor::Hoje()());
  Executar("DELETE FROM SETORES_REALIZADOS WHERE CODIGOSETOR = " + setor + " AND CONTROLE = " + controle.toStdString());
  Executar("DELETE FROM SETORES_ATIVOS WHERE CODIGOSETOR = " + setor + " AND CONTROLE = " + controle.toStdString());
  auto& f = *programa.Principal;
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  QString titulo, erro;
  TVigiaModal<cliente::TfrmAberturaSetor> vigia([&](cliente::TfrmAberturaSetor& d) {
    titulo = d.windowTitle();
    const auto escolher = [&](QComboBox* c, const QString& texto) {
      for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).contains(texto)) return c->setCurrentIndex(i), true;
      erro += texto + " not offered; ";
      return false;
    };
    const QString s09 = QString::fromStdString(Texto("SELECT DESCRICAO FROM SETORES WHERE CODIGO = " + setor));
    if (!escolher(d.cbSetor, s09) || !escolher(d.cbVeiculo, "009") || !escolher(d.cbStatus, "")) {
      d.btnCancelarClick();
      return;
    }
    d.edtHoraInicial->setText("06:30");
    d.edtHoraFinal->setText("18:00");
    try {
      d.actGravarExecute();
    } catch (const std::exception& e) {
      erro += e.what();
      d.btnCancelarClick();
    }
  });
  QTest::keyClick(&f, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(vigia.vezes, 1);
  EXPECT_EQ(titulo, "Abertura Setor");
  EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
  if (HasFailure() || Texto("SELECT COUNT(*) FROM SETORES_ATIVOS WHERE CODIGOSETOR = " + setor) == "0") {
    std::istringstream linhas(teste_dbc::TodosOsLogs(pastaServidor));
    for (std::string l; std::getline(linhas, l);)
      if (l.find("AbrirSetorManual") != std::string::npos) std::fprintf(stderr, "%s\n", l.c_str());
    for (const auto& c : caixas) std::fprintf(stderr, "box: %s\n", c.c_str());
  }
  EXPECT_EQ(Texto("SELECT CODIGOVEICULO FROM SETORES_ATIVOS WHERE CODIGOSETOR = " + setor +
                  " AND CONTROLE = " + controle.toStdString()),
            "9");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_REALIZADOS WHERE CODIGOSETOR = " + setor +
                  " AND CONTROLE = " + controle.toStdString()),
            "1");
  // The dialog was freed with its close: nothing of it stays with the window.
  EXPECT_TRUE(Aguardar([&] { return f.findChildren<cliente::TfrmAberturaSetor*>().isEmpty(); }));
}

// The rule dialog of an alarm of operation 1: with origin "Macro" its pick button opens the macro
// group editor for choosing, and the chosen function fills the rule; with "Macro 2" the tree editor.
TEST_F(TelasDoPrograma, RegraDeAlarmeEscolheNosEditoresDeMacros) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto& dm = *programa.DM;
  tabelas::Tabela macros("OperacoesAlarmes.Macros", dm.RemoteAdapterDB());
  macros.DefinirParametro("CODIGOOPERACAOTECNOLOGIA", 1);
  macros.Abrir();
  tabelas::Tabela macros2("OperacoesAlarmes.Macros2", dm.RemoteAdapterDB());
  macros2.DefinirParametro("CODIGOOPERACAO", 1);
  macros2.Abrir();
  // The comparison events' rows, kept on the screen only.
  tabelas::Tabela relacao("OperacoesAlarmes.AlarmesEventos.Relacao", dm.RemoteAdapterDB());
  relacao.DefinirParametro("CODIGOALARME", -1);
  relacao.Abrir();
  relacao.AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("CODIGO", tabelas::Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
  };
  cliente::TfrmAlarmeConfig d(programa.Principal.get());
  d.CodigoOperacao = 1;
  d.SetTabelas(nullptr, nullptr, nullptr, &macros, nullptr, nullptr, nullptr, &relacao, &macros2);
  const auto origem = [&](const QString& texto, const QString& fonte) {
    d.cbxOrigemEvento->setCurrentIndex(d.cbxOrigemEvento->findText(texto));
    d.cbxOrigemEventoChange();
    const int i = d.cbxColetor->findText(fonte);
    ASSERT_GE(i, 0) << fonte.toStdString();
    d.cbxColetor->setCurrentIndex(i);
    d.cbxColetorChange();
  };
  // "Adicionar" of a comparison list before a macro is chosen: the message, the picker not
  // opened, nothing added.
  d.cbxOrigemEvento->setCurrentIndex(d.cbxOrigemEvento->findText("Macro"));
  d.cbxOrigemEventoChange();
  d.cbxColetor->setCurrentIndex(-1);
  {
    TRespondedor semMacro;
    TVigiaModal<cliente::TfrmGruposMacrosEdita> vigia([](cliente::TfrmGruposMacrosEdita& g) { g.reject(); });
    d.pgcRegras->btnEventosDistancia->click();
    d.cbxColetor->hidePopup();
    EXPECT_EQ(semMacro.Textos(), QStringList{"Escolha a macro de origem."});
    EXPECT_EQ(vigia.vezes, 0);
  }
  EXPECT_EQ(d.pgcRegras->lstEventosDistancia->count(), 0);
  EXPECT_EQ(relacao.QuantidadeRegistros(), 0);

  TRespondedor respondedor;

  ASSERT_NO_FATAL_FAILURE(origem("Macro", "GRUPO DO PROGRAMA"));
  EXPECT_TRUE(d.btnEventoColetor->isEnabled());
  EXPECT_TRUE(d.pgcRegras->btnEventosDistancia->isEnabled());
  {
    QString estado;
    TVigiaModal<cliente::TfrmGruposMacrosEdita> vigia([&](cliente::TfrmGruposMacrosEdita& g) {
      const auto descarga = [&]() -> cliente::macros::TFolha* {
        for (const auto& folha : g.Folhas)
          if (folha->Descricao == "DESCARGA") return folha.get();
        return nullptr;
      };
      if (!Aguardar([&] { return descarga() != nullptr; })) estado = "the group's tree never loaded";
      estado += g.btnSelecionar->isVisible() ? "" : " no Selecionar";
      if (auto* folha = descarga()) g.Selecionar(folha);
      g.btnSelecionarClick();
    });
    d.btnEventoColetorClick();
    EXPECT_EQ(vigia.vezes, 1);
    EXPECT_TRUE(estado.isEmpty()) << estado.toStdString();
  }
  EXPECT_EQ(d.edtEvento->text(), "Função: DESCARGA");
  EXPECT_EQ(d.CodigoMacro, 9861);
  EXPECT_EQ(d.CodigoFuncao, 9863);
  // "Adicionar" of the distance's comparison events picks in the same editor: a cancelled pick
  // adds nothing, a chosen leaf a row of rule "D" with the leaf's code and its line in the list.
  {
    TVigiaModal<cliente::TfrmGruposMacrosEdita> vigia([](cliente::TfrmGruposMacrosEdita& g) { g.reject(); });
    d.pgcRegras->btnEventosDistancia->click();
    EXPECT_EQ(vigia.vezes, 1);
  }
  EXPECT_EQ(d.pgcRegras->lstEventosDistancia->count(), 0);
  EXPECT_EQ(relacao.QuantidadeRegistros(), 0);
  {
    TVigiaModal<cliente::TfrmGruposMacrosEdita> vigia([&](cliente::TfrmGruposMacrosEdita& g) {
      const auto descarga = [&]() -> cliente::macros::TFolha* {
        for (const auto& folha : g.Folhas)
          if (folha->Descricao == "DESCARGA") return folha.get();
        return nullptr;
      };
      if (auto* folha = Aguardar([&] { return descarga() != nullptr; }) ? descarga() : nullptr) g.Selecionar(folha);
      g.btnSelecionarClick();
    });
    d.pgcRegras->btnEventosDistancia->click();
    EXPECT_EQ(vigia.vezes, 1);
  }
  EXPECT_EQ(d.pgcRegras->Itens(d.pgcRegras->lstEventosDistancia), QStringList{"Função: DESCARGA"});
  ASSERT_EQ(relacao.QuantidadeRegistros(), 1);
  relacao.Primeiro();
  EXPECT_EQ(relacao.ValorCampo("REGRA").ComoTexto(), "D");
  EXPECT_EQ(relacao.ValorCampo("CODIGOFUNCAO").ComoInteiro(), 9863);

  ASSERT_NO_FATAL_FAILURE(origem("Macro 2", "ARVORE DO PROGRAMA"));
  EXPECT_TRUE(d.btnEventoColetor->isEnabled());
  {
    QString estado;
    TVigiaModal<cliente::TfrmMacros2Edita> vigia([&](cliente::TfrmMacros2Edita& m) {
      if (!Aguardar([&] { return m.Folha("02") != nullptr; })) estado = "the tree never loaded";
      estado += m.btnSelecionar->isVisible() ? "" : " no Selecionar";
      m.Selecionar("02");
      m.btnSelecionar->click();
    });
    d.btnEventoColetorClick();
    EXPECT_EQ(vigia.vezes, 1);
    EXPECT_TRUE(estado.isEmpty()) << estado.toStdString();
  }
  EXPECT_EQ(d.edtEvento->text(), "Função: PESAGEM");
  EXPECT_EQ(d.CodigoMacro, 9871);
  EXPECT_EQ(d.CodigoFuncao, 9873);
  // And the Macro 2 tree for the time limit's comparison events.
  {
    TVigiaModal<cliente::TfrmMacros2Edita> vigia([&](cliente::TfrmMacros2Edita& m) {
      if (Aguardar([&] { return m.Folha("02") != nullptr; })) m.Selecionar("02");
      m.btnSelecionar->click();
    });
    d.pgcRegras->btnEventosTempoLimite->click();
    EXPECT_EQ(vigia.vezes, 1);
  }
  EXPECT_EQ(d.pgcRegras->Itens(d.pgcRegras->lstEventosTempoLimite), QStringList{"Função: PESAGEM"});
  ASSERT_EQ(relacao.QuantidadeRegistros(), 2);
  ASSERT_TRUE(relacao.Localizar("REGRA", {tabelas::Valor("TL")}));
  EXPECT_EQ(relacao.ValorCampo("CODIGOFUNCAO").ComoInteiro(), 9873);
  EXPECT_EQ(respondedor.Textos(), QStringList{});
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The map pages' scheme before the application, as the program registers it.
  cliente::web::RegistrarEsquemaPaginas();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
