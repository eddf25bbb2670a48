// The routes report end to end against the process's one PonteCliente on the demonstration
// database (loopback, Qt offscreen): the sector list of the session's company with its
// macro-sector and literal search, the checks and their counter, the print with its street lines,
// turns, distances and efficiency, the sector without routes left checked, and a build that fails
// half-way giving the list back as it was with the error said.
#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <stdexcept>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/unRelatorioLicitacao.h"
#include "cliente/impressao/uRelatorio.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using cliente::TfrmRelatorioLicitacao;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// Rows are seeded by fixed codes, the window is opened through the program's menu, and the tests
// find sectors by description rather than by row number. Other sectors of the demonstration
// database can therefore sit in the same list without disturbing the checks.
class RelatoriosRotas : public teste_janelas::JanelaRelatorio {
protected:
  const char* Nome() const override { return "cli_relatorio_rotas"; }
  // Parents come before children: company, macro-sectors, sector type, sectors, routes, stretches,
  // points. The upserts match on CODIGO, so running them again on the same database changes
  // nothing. Stretches and points are plain inserts and need the deletes ahead of them, points
  // first and then the stretches they refer to. Route 9523 is in the stretch delete as well, which
  // keeps it the route without stretches.
  void PrepararBanco() override {
    // Macro-sector 9501 of the demo company holds sector 9511 "ROTAS TESTE NORTE" (route 9521:
    // street X 100 m and 50 m, then street Y 80 m turning right; route 9522 drawn stretch by
    // stretch in lower case; route 9523 without stretches) and sector 9512 "ROTAS TESTE SUL"
    // without routes; macro-sector 9502 holds sector 9513 "ROTAS TESTE D'OESTE". Company 9590's
    // sector 9519 is another company's.
    for (const char* sql :
         {"UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) VALUES (9590, "
          "'OUTRA ROTAS', 'OUTRAROT', 'T', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES "
          "(9501, 1, 'MACRO ROTAS A', 'MRA', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES "
          "(9502, 1, 'MACRO ROTAS B', 'MRB', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES "
          "(9509, 9590, 'MACRO OUTRA', 'MRO', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9505, 1, "
          "'TIPO ROTAS', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) "
          "VALUES (9511, 9501, 9505, 'ROTAS TESTE NORTE', 'RTN', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) "
          "VALUES (9512, 9501, 9505, 'ROTAS TESTE SUL', 'RTS', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) "
          "VALUES (9513, 9502, 9505, 'ROTAS TESTE D''OESTE', 'RTO', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) "
          "VALUES (9519, 9509, 9505, 'ROTAS TESTE OUTRA', 'RTX', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (9521, "
          "9511, 'ROTA X Y', 'RXY', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (9522, "
          "9511, 'ROTA MINUSCULA', 'RMI', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (9523, "
          "9511, 'ROTA VAZIA', 'RVZ', 'F') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, APAGADO) VALUES (9529, "
          "9519, 'ROTA OUTRA', 'ROU', 'F') MATCHING (CODIGO)",
          "DELETE FROM SETORES_ROTAS_TRECHOS_PONTOS WHERE CODIGOROTA IN (9521, 9522, 9529)",
          "DELETE FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA IN (9521, 9522, 9523, 9529)",
          "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TRANSVERSAL_INICIO, "
          "TRANSVERSAL_FIM, TIPO, DISTANCIA) VALUES (9531, 9521, 1, 'RUA X', 'RUA A', 'RUA B', 'DS', 100)",
          "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TRANSVERSAL_INICIO, "
          "TRANSVERSAL_FIM, TIPO, DISTANCIA) VALUES (9532, 9521, 2, 'RUA X', 'RUA B', 'RUA C', 'DS', 50)",
          "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TRANSVERSAL_INICIO, "
          "TRANSVERSAL_FIM, TIPO, DISTANCIA) VALUES (9533, 9521, 3, 'RUA Y', 'RUA C', 'RUA D', 'DN', 80)",
          "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TRANSVERSAL_INICIO, "
          "TRANSVERSAL_FIM, TIPO, DISTANCIA) VALUES (9534, 9522, 1, 'RUA Z', 'RUA E', 'RUA F', 'c', 30)",
          "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TRANSVERSAL_INICIO, "
          "TRANSVERSAL_FIM, TIPO, DISTANCIA) VALUES (9535, 9522, 2, 'RUA Z', 'RUA F', 'RUA G', 'c', 40)",
          "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TRANSVERSAL_INICIO, "
          "TRANSVERSAL_FIM, TIPO, DISTANCIA) VALUES (9539, 9529, 1, 'RUA OUTRA', '', '', 'DS', 10)",
          // Stretch 9532 runs east, 9533 south from its end: a right turn.
          "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA, LATITUDE, "
          "LONGITUDE) VALUES (9541, 9532, 9521, 1, -23550000, -46630000)",
          "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA, LATITUDE, "
          "LONGITUDE) VALUES (9542, 9532, 9521, 2, -23550000, -46629500)",
          "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA, LATITUDE, "
          "LONGITUDE) VALUES (9543, 9533, 9521, 3, -23550000, -46629000)",
          "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA, LATITUDE, "
          "LONGITUDE) VALUES (9544, 9533, 9521, 4, -23551000, -46629000)"})
      Executar(sql);
  }
  // Null when no form of that name is open or when it is of another class, because qobject_cast
  // yields null for both. Abrir relies on this to poll until the window exists.
  TfrmRelatorioLicitacao* Janela() {
    return qobject_cast<TfrmRelatorioLicitacao*>(programa.Principal->Formulario("frmRelatorioLicitacao"));
  }
  // Goes through the menu item, so its enabled and visible state is tested along with the window.
  // The EXPECTs here do not end the test, which is why callers must ASSERT the returned pointer
  // before using it.
  TfrmRelatorioLicitacao* Abrir() {
    QAction* item = programa.Principal->Item("Licitao1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioLicitacao* j = nullptr;
    // The lambda writes to j by reference, so after the wait j holds the result of the last
    // lookup, which is what gets returned.
    EXPECT_TRUE(Aguardar([&] {
      j = Janela();
      return j && j->isVisible();
    }));
    return j;
  }
  // The listed sectors' descriptions of the test, in the list's order.
  static QStringList Setores(TfrmRelatorioLicitacao& j) {
    // The prefix keeps the comparison to the seeded sectors. Sector 9519 of company 9590 carries
    // the same prefix on purpose: if it were ever listed, it would show up here and break the
    // expected lists.
    auto& m = j.ModeloSetores();
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i) {
      const QString d = m.data(m.index(i, m.Coluna("DESCRICAO"))).toString();
      if (d.startsWith("ROTAS TESTE")) r << d;
    }
    return r;
  }
  // Gives -1 when the description is not listed. A row number holds only for the filter and order
  // in force, so look it up again after anything that refreshes the list.
  static int Linha(TfrmRelatorioLicitacao& j, const QString& descricao) {
    auto& m = j.ModeloSetores();
    for (int i = 0; i < m.rowCount(); ++i)
      if (m.data(m.index(i, m.Coluna("DESCRICAO"))).toString() == descricao) return i;
    return -1;
  }
};

TESTE_CLI_COMPARTILHADA(RelatoriosRotas);

// One window is carried through filtering, an empty print and a real print. The steps depend on
// each other: the last filter case must leave all three sectors listed, or the rows clicked
// further down would not be found.
TEST_F(RelatoriosRotas, ListaDaEmpresaFiltrosEImpressao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Relatório de Rotas");
  EXPECT_EQ(j->cbxOperacoes->itemText(0), "TODAS");
  EXPECT_NE(j->cbxOperacoes->findText("MACRO ROTAS A"), -1);
  EXPECT_EQ(j->cbxOperacoes->findText("MACRO OUTRA"), -1) << "another company's macro-sector";
  // The expected order is by description: D'OESTE, NORTE, SUL, although their codes run 9513,
  // 9511, 9512.
  EXPECT_EQ(Setores(*j), QStringList({"ROTAS TESTE D'OESTE", "ROTAS TESTE NORTE", "ROTAS TESTE SUL"}));

  // The macro-sector with the search box's text; the text matched literally.
  struct Caso {
    const char* macro;
    const char* texto;
    QStringList setores;
  };
  // "SUL" finds its sector while "  sul " finds none, so the text is not both trimmed and matched
  // without regard to case. "MACRO ROTAS B" finds sector 9513, whose own description lacks those
  // words, so the macro-sector's name is searched too. "%" is no wildcard, and the quote in
  // "D'OESTE" must not break the filter. The final empty search brings back the whole list for the
  // steps below.
  for (const Caso& c :
       {Caso{"MACRO ROTAS A", "", {"ROTAS TESTE NORTE", "ROTAS TESTE SUL"}}, Caso{"MACRO ROTAS A", "  sul ", {}},
        Caso{"MACRO ROTAS A", "SUL", {"ROTAS TESTE SUL"}}, Caso{"TODAS", "D'OESTE", {"ROTAS TESTE D'OESTE"}},
        Caso{"TODAS", "MACRO ROTAS B", {"ROTAS TESTE D'OESTE"}}, Caso{"TODAS", "%", {}},
        Caso{"TODAS", "", {"ROTAS TESTE D'OESTE", "ROTAS TESTE NORTE", "ROTAS TESTE SUL"}}}) {
    SCOPED_TRACE(std::string(c.macro) + " / " + c.texto);
    // Combo and text are both set before Return is pressed, so the list read afterwards answers to
    // the pair and not to the previous case's text.
    j->cbxOperacoes->setCurrentIndex(j->cbxOperacoes->findText(c.macro));
    j->edtBuscaArea->setText(c.texto);
    QTest::keyClick(j->edtBuscaArea, Qt::Key_Return);
    EXPECT_EQ(Setores(*j), c.setores);
  }

  // Nothing checked: the message and no print.
  TRespondedor respondedor;
  bool mostrado = false;
  // The presentation hook belongs to the process, not to this test. The replacement captures the
  // local mostrado by reference, so the saved one has to be put back before that variable goes out
  // of scope.
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio&, QWidget*) { mostrado = true; };
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar um setor."); }));
  EXPECT_FALSE(mostrado);
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;

  // Taken after the last filter case, when both sectors are listed; the ASSERTs stop a -1 from
  // being clicked as a row.
  const int norte = Linha(*j, "ROTAS TESTE NORTE"), sul = Linha(*j, "ROTAS TESTE SUL");
  ASSERT_GE(norte, 0);
  ASSERT_GE(sul, 0);
  // Column 0 is the check column, and each click here adds one sector to the count.
  j->grdAreasCellClick(norte, 0);
  j->grdAreasCellClick(sul, 0);
  EXPECT_EQ(j->Marcados(), 2);
  const auto pdf = pasta / "rotas.pdf";
  // The text must be known not to be empty, because the checks further down that something is
  // absent would pass on an empty string.
  const std::string texto = teste_janelas::ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty());
  // Route 9521 gives the figures: 100 + 50 = 150 m on RUA X from RUA A to RUA C, then 80 m on RUA
  // Y. The total is 230 m, or 0,23 Km, split into 0,15 Km of type DS and 0,08 Km of type DN, and
  // 150 / 230 is 65,22 %. Route 9522 keeps 30 m and 40 m as separate lines although both are on
  // RUA Z, since its type 'c' stretches are not joined.
  for (const char* esperado : {"Relatório de Rotas",
                               "MACRO ROTAS A",
                               "ROTAS TESTE NORTE",
                               "ROTA X Y",
                               "RUA X",
                               "RUA A",
                               "RUA C",
                               "150 m",
                               "DIREITA",
                               "RUA Y",
                               "80 m",
                               "FIM",
                               "0,23 Km",
                               "0,15 Km",
                               "0,08 Km",
                               "65,22 %",
                               "ROTA MINUSCULA",
                               "30 m",
                               "40 m",
                               "ROTA VAZIA",
                               "Nenhum trecho nesta rota",
                               "0,00 %",
                               "ROTAS TESTE SUL",
                               "Nenhuma rota cadastrada neste setor"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // RUA OUTRA belongs to route 9529 of company 9590.
  EXPECT_EQ(texto.find("RUA OUTRA"), std::string::npos);
  // Every street of X joined into one line of 150 m: no line of 100 m or 50 m.
  EXPECT_EQ(texto.find("100 m"), std::string::npos);
  // The leading space matters: without it the search would hit the end of "150 m", which is meant
  // to be there.
  EXPECT_EQ(texto.find(" 50 m"), std::string::npos);
  // The sector without routes stays checked, the printed one does not.
  EXPECT_FALSE(j->Marcado(Linha(*j, "ROTAS TESTE NORTE")));
  // The row is looked up anew because the print works on the list and may have refreshed it.
  EXPECT_TRUE(j->Marcado(Linha(*j, "ROTAS TESTE SUL")));
  EXPECT_EQ(j->Marcados(), 1);
  EXPECT_EQ(Setores(*j).size(), 3) << "the list's own filter back";
  // Runs only when the variable names a folder. An older copy of the PDF is overwritten, but
  // copy_file throws if the folder does not exist, which fails the test.
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_rotas.png");
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "rotas.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The state before the print is recorded, the build is made to throw at the second of three
// sectors, and each recorded item is compared afterwards. Failing at the second sector matters: by
// then the first has been through the build, so there is something to undo.
TEST_F(RelatoriosRotas, FalhaNoMeioDevolveAListaEDizOErro) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  // Narrows the list so that the title click below checks the three seeded sectors and no others.
  j->edtBuscaArea->setText("ROTAS TESTE");
  j->btnFiltrar->click();
  const QStringList antes = Setores(*j);
  ASSERT_EQ(antes.size(), 3);
  // Counts all listed rows, while Setores counts those with the prefix. The later comparison thus
  // also catches a filter that came back too wide.
  const int linhas = j->ModeloSetores().rowCount();
  j->grdAreasTitleClick(0);  // every listed row checked
  const int marcados = j->Marcados();
  ASSERT_EQ(marcados, 3);

  TRespondedor respondedor;
  bool mostrado = false;
  const auto apresentacao = cliente::relatorios::ApresentacaoRelatorio();
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio&, QWidget*) { mostrado = true; };
  int setores = 0;
  // The counter goes up before the test, so the first call passes with 1 and the second throws
  // with 2.
  j->AntesDoSetor = [&](int32_t) {
    if (++setores == 2) throw std::runtime_error("falha de teste");
  };
  j->btnImprimir->click();
  // The error may be shown inside a longer message, so each text is searched. QStringList's own
  // contains would ask for an entry equal to the whole string.
  EXPECT_TRUE(Aguardar([&] {
    for (const QString& t : respondedor.Textos())
      if (t.contains("falha de teste")) return true;
    return false;
  })) << respondedor.Textos().join("|").toStdString();
  EXPECT_FALSE(mostrado);
  EXPECT_EQ(Setores(*j), antes);
  EXPECT_EQ(j->ModeloSetores().rowCount(), linhas) << "the list's filter back";
  // A grid left with updates disabled would no longer repaint, even with the right rows in its
  // model.
  EXPECT_TRUE(j->grdAreas->updatesEnabled());
  EXPECT_EQ(j->Marcados(), marcados);
  for (const QString& s : antes) EXPECT_TRUE(j->Marcado(Linha(*j, s))) << s.toStdString();
  // Rows gathered before the failure must not remain, or they could be carried into the next
  // print.
  EXPECT_TRUE(j->Areas().Vazia());
  EXPECT_FALSE(j->findChild<cliente::TfrmAguarde*>());

  // The client carries on: the next print goes through.
  j->AntesDoSetor = nullptr;
  // The flag is still false from the failed print, so true can only come from this one. It is read
  // straight after the click with no wait, which requires the presentation to be called before
  // click returns.
  j->btnImprimir->click();
  EXPECT_TRUE(mostrado);
  cliente::relatorios::ApresentacaoRelatorio() = apresentacao;
}

}  // namespace
