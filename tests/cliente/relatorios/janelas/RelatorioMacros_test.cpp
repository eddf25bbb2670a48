// The report window frame end to end on the macros window: CentralFrota's program block with the
// real main window against the process's one PonteCliente on the demonstration database
// (loopback, Qt offscreen). The menu item opens and closes the window, a user type without the
// item's code neither sees it nor gets its tables or its report operation from the server, the
// operation combo, the literal search, the title sorts, the hour checks and the empty print.
#include <set>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/programa/uProgramaCentralFrota.h"
#include "cliente/principal/uDMDataTables.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/unRelatorioChat.h"
#include "cliente/relatorios/operacionais/unRelatorioMacros.h"
#include "cliente/impressao/uRelatorio.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRelatorioMacros;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

using teste_janelas::TextoPdf;

class RelatoriosMacros : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_macros"; }
  void PrepararBanco() override {
    // The demonstration company as a customer company: its windows need the menu item's code.
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    // OPERADOR's type loses "Macros" (entry 82, code 138); ADMINISTRADOR keeps it.
    Executar("DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL = 82");
    Executar(
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 82) "
        "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)");
    // A first-generation macro session of vehicle 12 (NVD0012, unit 12, no calibration) today:
    // its opening at 08:00 and a second entry of the same control key 1 h 30 min later, each
    // with its sector in the company's table MCR_SETORES.
    for (
        const char* sql :
        {"UPDATE OR INSERT INTO OPERACOESMACROS (CODIGO, CODIGO_OPERACAO, DESCRICAO, APAGADO) VALUES "
         "(9101, 1, 'COLETA TESTE', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOESMACROS_FUNCOES (CODIGO, CODIGOOPERACOESMACROS, DESCRICAO, APAGADO) "
         "VALUES (9102, 9101, 'SETOR', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO EMPRESAS_ALIASTABELAS (CODIGO, CODIGO_EMPRESA, TABELA, DESCRICAO) VALUES "
         "(9103, 1, 'MCR_SETORES', 'SETORES') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOESMACROS_PARAMETROS (CODIGO, CODIGOMACRO, CODIGOMACROFUNCOES, TIPO, "
         "DESCRICAO, TABELA, CAMPOTABELA, APAGADO) VALUES (9104, 9101, 9102, 'INTEGER', 'CODIGO SETOR', 9103, "
         "'CD_SETOR', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOMACROFUNCOES, "
         "DATAHORA, HORIMETRO, CHAVE_ESTRANGEIRA) VALUES (9105, 12, 12, 9102, CURRENT_DATE + TIME '08:00:00', "
         "3600, 'CTRL-9105') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOMACROFUNCOES, "
         "DATAHORA, HORIMETRO, CHAVE_ESTRANGEIRA) VALUES (9106, 12, 12, 9102, CURRENT_DATE + TIME '09:30:00', "
         "7200, 'CTRL-9105') MATCHING (CODIGO)",
         "DELETE FROM MCR_INICIO WHERE CODIGOFUNCAO IN (9105, 9106)",
         "INSERT INTO MCR_INICIO (CODIGOFUNCAO) VALUES (9105)",
         "DELETE FROM MCR_SETORES WHERE CODIGOFUNCAO IN (9105, 9106)",
         "INSERT INTO MCR_SETORES (CODIGOFUNCAO, CD_SETOR) VALUES (9105, 7)",
         "INSERT INTO MCR_SETORES (CODIGOFUNCAO, CD_SETOR) VALUES (9106, 8)",
         // The demonstration operation's statuses carry a client flag; sector 7 is a client's key.
         "UPDATE OR INSERT INTO FLAGS_TIPOS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (9110, 'CLIENTE', "
         "'CLI', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, TIPO, APAGADO) VALUES (9111, 1, "
         "'CLIENTE', 9110, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (9112, 1, "
         "'EM CLIENTE') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO FLAGS_STATUS (CODIGO, CODIGO_STATUS, CODIGO_FLAG, APAGADO) VALUES (9113, 9112, 9111, "
         "'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, APAGADO) VALUES (9114, 1, "
         "'CLIENTE SETE', '7', 'F') MATCHING (CODIGO)",
         // A driver's text from vehicle 13 on 05/03/2009.
         "UPDATE OR INSERT INTO MENSAGENS (CODIGO, CODIGOVEICULO, NOME_OPERADOR, NOME_MOTORISTA, DATAHORA, ORIGEM, "
         "MENSAGEM) VALUES (9107, 13, 'OPE', 'JOSE', TIMESTAMP '2009-03-05 14:07:00', 'M', 'Cheguei') MATCHING "
         "(CODIGO)"})
      Executar(sql);
  }
  TfrmRelatorioMacros* Janela() {
    return qobject_cast<TfrmRelatorioMacros*>(programa.Principal->Formulario("frmRelatorioMacros"));
  }
  TfrmRelatorioMacros* Abrir() {
    QAction* item = programa.Principal->Item("RelatriodeMacros1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioMacros* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = Janela();
      return j && j->isVisible() && j->Listagem().Ativa();
    }));
    return j;
  }
  static QStringList Coluna(TfrmRelatorioMacros& j, const QString& campo) {
    auto& m = j.Moldura->ModeloVeiculos();
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i) r << m.data(m.index(i, m.Coluna(campo))).toString();
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(RelatoriosMacros);

TEST_F(RelatoriosMacros, MenuAbreEFechaOperacoesBuscaLiteralEOrdem) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Relatório de Macros");
  // "TODAS", then DEMO's operations.
  ASSERT_GE(j->Moldura->cbxOperacoes->count(), 2);
  EXPECT_EQ(j->Moldura->cbxOperacoes->itemText(0), "TODAS");
  EXPECT_EQ(j->Moldura->cbxOperacoes->itemText(1), "OPERACAO DEMONSTRACAO");
  const int todos = j->Moldura->ModeloVeiculos().rowCount();
  ASSERT_GT(todos, 1);

  // The search matches its text literally: a quote and a percent sign are no error, "%" alone
  // matches nothing, an identifier its vehicle.
  const QString placa = Coluna(*j, "PLACA").value(todos - 1);
  TRespondedor respondedor;
  for (const char* busca : {"NVD'0%", "%"}) {
    j->Moldura->edtBuscaVeiculo->setText(busca);
    QTest::keyClick(j->Moldura->edtBuscaVeiculo, Qt::Key_Return);
    EXPECT_EQ(j->Moldura->ModeloVeiculos().rowCount(), 0) << busca;
  }
  j->Moldura->edtBuscaVeiculo->setText(placa);
  j->Moldura->btnFiltrarVeiculo->click();
  const auto achadas = Coluna(*j, "PLACA");
  EXPECT_FALSE(achadas.isEmpty());
  EXPECT_LT(achadas.size(), todos);
  for (const auto& a : achadas) EXPECT_EQ(a, placa);
  j->Moldura->edtBuscaVeiculo->clear();
  j->Moldura->btnFiltrarVeiculo->click();
  EXPECT_EQ(j->Moldura->ModeloVeiculos().rowCount(), todos);

  // Opened sorted by vehicle: the first title click sorts descending, the second ascending.
  auto* titulo = j->Moldura->grdVeiculos->horizontalHeader();
  const int coluna = j->Moldura->ModeloVeiculos().Coluna("VEICULO");
  auto ordenada = Coluna(*j, "VEICULO");
  j->Moldura->grdVeiculosTitleClick(coluna);
  auto desc = ordenada;
  std::sort(desc.begin(), desc.end(), std::greater<>());
  EXPECT_EQ(Coluna(*j, "VEICULO"), desc);
  j->Moldura->grdVeiculosTitleClick(coluna);
  std::sort(ordenada.begin(), ordenada.end());
  EXPECT_EQ(Coluna(*j, "VEICULO"), ordenada);
  (void)titulo;

  // The check column chooses one vehicle; a second click keeps it chosen.
  j->Moldura->grdVeiculosCellClick(0, 0);
  const int32_t escolhido = j->VeiculoEscolhido();
  EXPECT_NE(escolhido, 0);
  j->Moldura->grdVeiculosCellClick(0, 0);
  EXPECT_EQ(j->VeiculoEscolhido(), escolhido);
  j->Moldura->grdVeiculosCellClick(0, 1);  // not the check column
  EXPECT_EQ(j->VeiculoEscolhido(), escolhido);

  // An operation without visit periods offers only "Integral".
  EXPECT_EQ(j->cbxPeriodoVisita->count(), 1);
  EXPECT_EQ(j->cbxPeriodoVisita->itemText(0), "Integral");

  // "25:61" is refused and the focus stays; 22:00 to 02:00 typed by hand moves the end to 23:00.
  j->edtHoraInicioVisita->setText("25:61");
  EXPECT_FALSE(j->HoraValida(j->edtHoraInicioVisita));
  EXPECT_TRUE(respondedor.Textos().contains("A hora informada é uma hora inválida"));
  j->edtHoraInicioVisita->setText("22:00");
  j->edtHoraTerminoVisita->setText("02:00");
  EXPECT_TRUE(j->HoraValida(j->edtHoraTerminoVisita));
  EXPECT_EQ(j->edtHoraTerminoVisita->text(), "23:00");

  // Nothing checked: the message and nothing printed.
  bool mostrado = false;
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio&, QWidget*) { mostrado = true; };
  j->btnVisualizar->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("Selecione uma macro para visualizar o relatório"); }));
  EXPECT_FALSE(mostrado);
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;

  // Chosen again while active, the item closes the window.
  programa.Principal->Item("RelatriodeMacros1")->trigger();
  EXPECT_TRUE(Aguardar([&] { return !Janela(); }));
}

TEST_F(RelatoriosMacros, SessaoDoVeiculoImprimeDuracaoESemCalibracao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  auto& m = j->Moldura->ModeloVeiculos();
  int linha = -1;
  for (int i = 0; i < m.rowCount() && linha < 0; ++i)
    if (j->Moldura->VeiculoDaLinha(i).CodigoVeiculo == 12) linha = i;
  ASSERT_GE(linha, 0);
  // No vehicle chosen yet: no session listed.
  EXPECT_EQ(j->grdMacros->model()->rowCount(), 0);
  j->Moldura->grdVeiculosCellClick(linha, 0);
  ASSERT_EQ(j->VeiculoEscolhido(), 12);
  // The session's opening only, with its control key.
  ASSERT_EQ(j->grdMacros->model()->rowCount(), 1);
  j->grdMacrosCellClick(0, 0);
  EXPECT_EQ(j->SessoesMarcadas(), 1);

  const auto pdf = pasta / "macros.pdf";
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { cliente::GerarPDF(r, pdf); };
  j->btnVisualizar->click();
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string texto = TextoPdf(pdf);
  for (const char* esperado : {"Relatório de Macros", "DEMONSTRACAO 12", "NVD0012", "01:30:00", "00:00:00",
                               "Sem Calib.", "CODIGO SETOR", "02:00:00", "7 - CLIENTE SETE"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // Afterwards no session is checked; checked again, the session prints the same rows (the
  // local tables started empty again).
  EXPECT_EQ(j->SessoesMarcadas(), 0);
  const auto segundo = pasta / "macros2.pdf";
  j->grdMacrosCellClick(0, 0);
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) {
    cliente::GerarPDF(r, segundo);
  };
  j->btnVisualizar->click();
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  auto semRodape = [](std::string t) { return t.substr(0, t.find("Sem Calib.   02:00:00")); };
  EXPECT_EQ(semRodape(TextoPdf(segundo)), semRodape(texto));
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_macros.png");
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "macros.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

TEST_F(RelatoriosMacros, ChatDoVeiculoMarcadoEmOutraOperacaoEPeriodoInvertido) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  programa.Principal->Item("HistoricoDeChat1")->trigger();
  cliente::TfrmRelatorioChat* j = nullptr;
  ASSERT_TRUE(Aguardar([&] {
    j = qobject_cast<cliente::TfrmRelatorioChat*>(programa.Principal->Formulario("frmRelatorioChat"));
    return j && j->isVisible() && j->Moldura->Veiculos().Ativa();
  }));
  TRespondedor respondedor;
  j->edtDataInicial->setText("05/03/2009");
  j->edtHoraInicial->setText("00:00");
  j->edtDataFinal->setText("05/03/2009");
  j->edtHoraFinal->setText("23:59");
  j->btnProximo->click();
  EXPECT_TRUE(Aguardar(
      [&] { return respondedor.Textos().contains("Selecione pelo menos um veículo para visualizar o relatório"); }));

  // The check column is the grid's first, and its title checks every listed vehicle, then none.
  auto& m = j->Moldura->ModeloVeiculos();
  auto* titulo = j->Moldura->grdVeiculos->horizontalHeader();
  const int selecao = m.Coluna("SELECIONADO");
  ASSERT_GE(selecao, 0);
  EXPECT_EQ(titulo->visualIndex(selecao), 0);
  EXPECT_EQ(titulo->logicalIndex(0), selecao);
  // (the chat keeps its checks by vehicle, and a vehicle with two units is listed twice)
  std::set<int32_t> veiculos;
  for (int i = 0; i < m.rowCount(); ++i) veiculos.insert(j->Moldura->VeiculoDaLinha(i).CodigoVeiculo);
  ASSERT_GT(veiculos.size(), 1u);
  j->Moldura->grdVeiculosTitleClick(selecao);
  EXPECT_EQ(j->Moldura->Selecao().Itens().size(), veiculos.size());
  j->Moldura->grdVeiculosTitleClick(selecao);
  EXPECT_TRUE(j->Moldura->Selecao().Itens().empty());
  // A click on the plate's cell checks nothing.
  j->Moldura->grdVeiculosCellClick(0, titulo->visualIndex(m.Coluna("PLACA")));
  EXPECT_TRUE(j->Moldura->Selecao().Itens().empty());

  // Vehicle 13 checked under "TODAS" stays checked under the operation.
  for (int i = 0; i < m.rowCount(); ++i)
    if (j->Moldura->VeiculoDaLinha(i).CodigoVeiculo == 13) j->Moldura->grdVeiculosCellClick(i, 0);
  ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 1u);
  j->Moldura->cbxOperacoes->setCurrentIndex(1);
  j->Moldura->cbxOperacoesChange();
  EXPECT_EQ(j->Moldura->Selecao().Itens().size(), 1u);

  // An end one minute before the start is refused.
  j->edtHoraInicial->setText("14:00");
  j->edtHoraFinal->setText("13:59");
  j->btnProximo->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("Data inicial não pode ser maior do que a data final!"); }));
  j->edtHoraFinal->setText("23:59");

  const auto pdf = pasta / "chat.pdf";
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { cliente::GerarPDF(r, pdf); };
  j->btnProximo->click();
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
  ASSERT_TRUE(std::filesystem::exists(pdf)) << respondedor.Textos().join(" | ").toStdString();
  const std::string texto = TextoPdf(pdf);
  for (const char* esperado : {"RELATÓRIO DE CHAT", "Período: De: 05/03/2009 - 14:00 Até: 05/03/2009 - 23:59",
                               "NVD0013", "05/03/09 14h07m (M) JOSE : Cheguei"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // The selection survives the print.
  EXPECT_EQ(j->Moldura->Selecao().Itens().size(), 1u);
}

TEST_F(RelatoriosMacros, SemOCodigoNaoHaItemEOServidorRecusa) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  QAction* item = programa.Principal->Item("RelatriodeMacros1");
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->isVisible());
  auto& dm = *programa.DM;
  tabelas::Tabela listagem("Macros.Listagem", dm.RemoteAdapterRelatorios());
  listagem.DefinirParametro("DATAHORA_INI", 0.0);
  listagem.DefinirParametro("DATAHORA_FIM", 100000.0);
  EXPECT_ANY_THROW(listagem.Abrir());
  ServidorDataBase_Intf::ListaVeiculosMacros macros;
  macros.Add().CodigoVeiculo = 12;
  EXPECT_ANY_THROW(dm.ServidorRelatorio().MontarRelatorioMacros(&macros));
}

// Closes the relay once a print's wait dialog has counted its first vehicle: the answer with the
// sessions is in and their rows are being made.
class CortarNoPrimeiroVeiculo : public QObject {
public:
  explicit CortarNoPrimeiroVeiculo(teste::Rele& r) : rele_(r) {}
  bool cortou = false;
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* progresso = e->type() == QEvent::Show && o->objectName() == "frmAguarde"
                          ? o->findChild<QProgressBar*>("Progresso")
                          : nullptr;
    if (!progresso) return false;
    // The dialog's show can reach the loop after the count (offscreen windows show late).
    if (progresso->value() >= 1)
      Cortar();
    else
      QObject::connect(progresso, &QProgressBar::valueChanged, progresso, [this](int v) {
        if (v >= 1) Cortar();
      });
    return false;
  }

private:
  void Cortar() {
    if (cortou) return;
    cortou = true;
    rele_.Fechar();
  }
  teste::Rele& rele_;
};

// The same suite's rows, the client reaching the shared server through a relay of its own.
class RelatoriosMacrosRele : public RelatoriosMacros {
protected:
  bool ClientePorRele() const override { return true; }
  // Short reconnection waits; the waits and the screens closed after one are counted.
  void AjustarOpcoes(cliente::TOpcoesDM& o) override {
    o.PassosReconexao = 2;
    o.IntervaloPassoReconexao = 10ms;
  }
  void AoCriarModulo(cliente::TdmPrincipal& d) override {
    QObject::connect(&d, &cliente::TdmPrincipal::AguardeReconexao, [this](bool visivel, int posicao, int) {
      if (visivel && posicao == 0) ++esperas;
    });
    QObject::connect(&d, &cliente::TdmPrincipal::FecharTelasAbertas, [this] { ++telasFechadas; });
  }
  // The window opened, vehicle 12 chosen and its session checked.
  TfrmRelatorioMacros* AbrirComSessao() {
    auto* j = Abrir();
    if (!j) return nullptr;
    auto& m = j->Moldura->ModeloVeiculos();
    for (int i = 0; i < m.rowCount(); ++i)
      if (j->Moldura->VeiculoDaLinha(i).CodigoVeiculo == 12) j->Moldura->grdVeiculosCellClick(i, 0);
    EXPECT_TRUE(Aguardar([&] { return j->grdMacros->model()->rowCount() == 1; }));
    j->grdMacrosCellClick(0, 0);
    EXPECT_EQ(j->SessoesMarcadas(), 1);
    return j;
  }
};

// The server gone while "Visualizar" asks for the sessions: the error goes to the program's
// handler (logged, not shown), nothing is printed and the local tables are empty; once the
// server is back and the session made again, the window opened anew prints the session.
TEST_F(RelatoriosMacrosRele, ServidorForaNoVisualizarEsvaziaOsLocaisEVoltaAposReconectar) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = AbrirComSessao();
  ASSERT_TRUE(j);
  // The server goes once the sessions' answer is in and the first vehicle's rows are being made:
  // the next request (the first entry's references) fails half way through the local tables.
  CortarNoPrimeiroVeiculo corte(*rele);
  qApp->installEventFilter(&corte);
  const auto pdf = pasta / "macros_sem_servidor.pdf";
  std::string erro;
  try {
    ImprimirPdf(*j->btnVisualizar, pdf);
  } catch (const std::exception& e) {
    erro = e.what();
    programa.DM->TratarExcecao(e);  // what the program's event loop does with it
  }
  qApp->removeEventFilter(&corte);
  EXPECT_TRUE(corte.cortou);
  EXPECT_FALSE(erro.empty()) << "the request failed without an error";
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(j->LinhasLocais(), 0);
  EXPECT_TRUE(caixas.empty()) << caixas.front();
  ASSERT_TRUE(Aguardar([&] { return esperas >= 1; }, 30s));
  rele->Abrir();
  ASSERT_TRUE(Aguardar([&] { return telasFechadas >= 1; }, 60s));
  ASSERT_TRUE(Aguardar([&] { return Janela() == nullptr; }));
  j = AbrirComSessao();
  ASSERT_TRUE(j);
  const std::string texto = ImprimirPdf(*j->btnVisualizar, pasta / "macros_de_novo.pdf");
  for (const char* esperado : {"Relatório de Macros", "DEMONSTRACAO 12", "01:30:00", "7 - CLIENTE SETE"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_EQ(j->LinhasLocais(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
