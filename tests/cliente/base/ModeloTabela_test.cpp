// The table model as a grid uses it: titles, hidden columns and widths from the fields' display
// metadata, formatted cells, sorting by a title click, the table's filter, edits that reach the
// table's change log, refused edits that leave the table as it was, and reads that never move
// the table's cursor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QTableView>

#include "cliente/base/ModeloTabela.h"
#include "plataforma/base/datahora.h"

using namespace tabelas;
using cliente::ModeloTabela;

namespace {

DefCampo Campo(const char* nome, TipoCampo tipo, const char* rotulo = "", int largura = -1, const char* formato = "") {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Rotulo = rotulo;
  c.Largura = largura;
  c.Formato = formato;
  return c;
}

// Vehicles: a hidden key, a plate, a read-only decimal with a format, a date-time, a Boolean.
std::unique_ptr<Tabela> Veiculos() {
  auto t = std::make_unique<Tabela>("Veiculos");
  DefCampo codigo = Campo("CODIGO", TipoCampo::Inteiro, "Código", 0);
  codigo.Chave = true;
  DefCampo hodometro = Campo("HODOMETRO", TipoCampo::Decimal, "Hodômetro", 90, "#,##0.00");
  hodometro.SomenteLeitura = true;
  t->CriarLocal({codigo, Campo("PLACA", TipoCampo::Texto, "Placa", 120), hodometro,
                 Campo("ULTIMA", TipoCampo::DataHora, "Última posição", 130, "dd/mm/yyyy hh:nn"),
                 Campo("ATIVO", TipoCampo::Booleano), Campo("CARGA", TipoCampo::Decimal)});
  const struct {
    int codigo;
    const char* placa;
    double km;
    bool ativo;
  } linhas[] = {{1, "BBB1111", 1234567.5, true}, {2, "AAA2222", 12.346, false}, {3, "CCC3333", -1000, true}};
  for (const auto& l : linhas) {
    t->Acrescentar();
    t->DefinirValor("CODIGO", l.codigo);
    t->DefinirValor("PLACA", l.placa);
    t->DefinirValor("HODOMETRO", l.km);
    t->DefinirValor("ULTIMA", plataforma::CodificarDataHora(2024, 3, l.codigo, 8, 5, 9));
    t->DefinirValor("ATIVO", l.ativo);
    t->Gravar();
  }
  t->ConfirmarAlteracoes();
  t->Primeiro();
  return t;
}

QString Celula(const ModeloTabela& m, int linha, const char* campo, int papel = Qt::DisplayRole) {
  return m.data(m.index(linha, m.Coluna(campo)), papel).toString();
}

QStringList Placas(const ModeloTabela& m) {
  QStringList r;
  for (int i = 0; i < m.rowCount(); ++i) r << Celula(m, i, "PLACA");
  return r;
}

}  // namespace

// A width below the column's title (a display width given in characters, "Identificador" at 20)
// widens to the title, as does a column without a width; wider ones keep theirs.
TEST(ModeloTabela, ColunaNuncaMaisEstreitaQueSeuTitulo) {
  Tabela t("Itens");
  t.CriarLocal({Campo("IDENTIFICADOR", TipoCampo::Texto, "Identificador", 20),
                Campo("ORDEMEXEC", TipoCampo::Inteiro, "Ordem Execução", 16),
                Campo("DESCRICAO", TipoCampo::Texto, "Descrição", 300),
                Campo("CONECTADO", TipoCampo::Texto, "Conectado Desde Sempre e Até Hoje")});
  ModeloTabela m(t);
  QTableView grade;
  grade.setModel(&m);
  m.ConfigurarColunas(grade);
  const auto* h = grade.horizontalHeader();
  for (int c : {0, 1, 3}) {
    const QString titulo = m.headerData(c, Qt::Horizontal).toString();
    EXPECT_GT(h->sectionSize(c), h->fontMetrics().horizontalAdvance(titulo)) << titulo.toStdString();
  }
  EXPECT_EQ(h->sectionSize(2), 300);
}

// The titles fit the widths as drawn without a selection; a selected row must not draw them
// another way (styles draw the titles of a selection's columns in bold, wider than the widths).
TEST(ModeloTabela, LinhaSelecionadaNaoMudaOsTitulos) {
  auto t = Veiculos();
  ModeloTabela m(*t);
  QTableView grade;
  grade.setSelectionBehavior(QAbstractItemView::SelectRows);
  grade.setModel(&m);
  m.ConfigurarColunas(grade);
  grade.resize(700, 200);
  grade.show();
  const QImage semSelecao = grade.horizontalHeader()->grab().toImage();
  grade.selectRow(1);
  ASSERT_TRUE(grade.selectionModel()->hasSelection());
  EXPECT_EQ(grade.horizontalHeader()->grab().toImage(), semSelecao);
}

TEST(ModeloTabela, MetadadosDeExibicaoNaGrade) {
  auto t = Veiculos();
  ModeloTabela m(*t);
  QTableView grade;
  grade.setModel(&m);
  m.ConfigurarColunas(grade);

  EXPECT_EQ(m.rowCount(), 3);
  EXPECT_EQ(m.columnCount(), 6);
  EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Placa");
  EXPECT_EQ(m.headerData(4, Qt::Horizontal).toString(), "ATIVO");  // no label: the field's name
  EXPECT_TRUE(grade.isColumnHidden(0));
  EXPECT_FALSE(grade.isColumnHidden(1));
  EXPECT_FALSE(grade.isColumnHidden(5));  // width not given: shown
  EXPECT_EQ(grade.horizontalHeader()->sectionSize(1), 120);
  EXPECT_EQ(grade.horizontalHeader()->sectionSize(3), 130);

  struct Caso {
    int linha;
    const char* campo;
    const char* texto;
  };
  for (const Caso& c : std::vector<Caso>{{0, "HODOMETRO", "1,234,567.50"},
                                         {1, "HODOMETRO", "12.35"},
                                         {2, "HODOMETRO", "-1,000.00"},
                                         {0, "ULTIMA", "01/03/2024 08:05"},
                                         {1, "CODIGO", "2"},
                                         {0, "CARGA", ""},
                                         {0, "ATIVO", ""}})
    EXPECT_EQ(Celula(m, c.linha, c.campo), c.texto) << c.campo << " row " << c.linha;
  EXPECT_EQ(m.data(m.index(0, m.Coluna("ATIVO")), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
  EXPECT_EQ(m.data(m.index(1, m.Coluna("ATIVO")), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  EXPECT_EQ(m.data(m.index(0, m.Coluna("HODOMETRO")), Qt::EditRole).toDouble(), 1234567.5);

  EXPECT_TRUE(m.flags(m.index(0, m.Coluna("PLACA"))) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.flags(m.index(0, m.Coluna("HODOMETRO"))) & Qt::ItemIsEditable);
  EXPECT_TRUE(m.flags(m.index(0, m.Coluna("ATIVO"))) & Qt::ItemIsUserCheckable);
}

TEST(ModeloTabela, FormatosDeDataDoCatalogo) {
  // The catalogue's date formats: month letters in either case, an m after an h is minutes,
  // a single h has no leading zero, quoted text stands for itself.
  const struct {
    const char* formato;
    const char* texto;
  } casos[] = {{"dd/MM/yyyy hh:nn", "01/03/2024 08:05"},
               {"dd/MM/yyyy hh:nn:ss", "01/03/2024 08:05:09"},
               {"dd/mm/yyyy h:nn", "01/03/2024 8:05"},
               {"dd/mm/yy hh'h'nn", "01/03/24 08h05"},
               {"hh:mm", "08:05"},
               {"(hh:nn:ss)", "(08:05:09)"}};
  for (const auto& c : casos) {
    Tabela t("Datas");
    t.CriarLocal({Campo("QUANDO", TipoCampo::DataHora, "Quando", 100, c.formato)});
    t.Acrescentar();
    t.DefinirValor("QUANDO", plataforma::CodificarDataHora(2024, 3, 1, 8, 5, 9));
    t.Gravar();
    ModeloTabela m(t);
    EXPECT_EQ(Celula(m, 0, "QUANDO"), c.texto) << c.formato;
  }
}

TEST(ModeloTabela, OrdemFiltroECursorDaTabela) {
  auto t = Veiculos();
  ModeloTabela m(*t);
  QTableView grade;
  grade.setModel(&m);
  grade.setSortingEnabled(true);
  ASSERT_TRUE(t->Localizar("CODIGO", {3}));

  // A title click sorts the table itself; drawing the grid leaves its cursor where it was.
  grade.sortByColumn(m.Coluna("PLACA"), Qt::DescendingOrder);
  EXPECT_EQ(Placas(m), (QStringList{"CCC3333", "BBB1111", "AAA2222"}));
  grade.sortByColumn(m.Coluna("PLACA"), Qt::AscendingOrder);
  EXPECT_EQ(Placas(m), (QStringList{"AAA2222", "BBB1111", "CCC3333"}));
  EXPECT_EQ(t->ValorCampo("CODIGO").I(), 3);
  EXPECT_EQ(m.LinhaAtual(), 2);

  m.DefinirFiltro("ATIVO = TRUE");
  EXPECT_EQ(Placas(m), (QStringList{"BBB1111", "CCC3333"}));
  EXPECT_THROW(m.DefinirFiltro("ATIVO = "), EDatabaseError);
  EXPECT_EQ(m.rowCount(), 2);  // the old filter stays
  m.DefinirFiltro("");
  EXPECT_EQ(m.rowCount(), 3);

  OpcoesIndice desc;
  desc.Descendente = true;
  t->AdicionarIndice("PorHodometro", "HODOMETRO", desc);
  m.DefinirIndice("PorHodometro");
  EXPECT_EQ(Placas(m), (QStringList{"BBB1111", "AAA2222", "CCC3333"}));
  m.IrParaLinha(1);
  EXPECT_EQ(t->ValorCampo("PLACA").T(), "AAA2222");
}

// The registry lists' title click: the direction follows the table's first sort field,
// whichever column was clicked, and the cursor goes to the first row.
TEST(ModeloTabela, CliqueNoTituloAlternaPelaOrdemAtual) {
  auto t = Veiculos();
  ModeloTabela m(*t);
  const int placa = m.Coluna("PLACA"), codigo = m.Coluna("CODIGO");
  ASSERT_TRUE(t->Localizar("CODIGO", {2}));
  EXPECT_EQ(m.OrdenarPeloTitulo(placa), Qt::AscendingOrder);  // no order yet
  EXPECT_EQ(Placas(m), (QStringList{"AAA2222", "BBB1111", "CCC3333"}));
  EXPECT_EQ(m.OrdenarPeloTitulo(placa), Qt::DescendingOrder);
  EXPECT_EQ(Placas(m), (QStringList{"CCC3333", "BBB1111", "AAA2222"}));
  EXPECT_EQ(m.LinhaAtual(), 0);
  EXPECT_EQ(t->ValorCampo("PLACA").T(), "CCC3333");
  EXPECT_EQ(m.OrdenarPeloTitulo(codigo), Qt::AscendingOrder);  // the table was descending
  EXPECT_EQ(m.OrdenarPeloTitulo(codigo), Qt::DescendingOrder);
  EXPECT_EQ(Placas(m), (QStringList{"CCC3333", "AAA2222", "BBB1111"}));
}

TEST(ModeloTabela, EdicaoPelaGradeVaiAoRegistroDeAlteracoes) {
  auto t = Veiculos();
  ModeloTabela m(*t);
  const int placa = m.Coluna("PLACA");

  EXPECT_TRUE(m.setData(m.index(1, placa), QString("ZZZ0000")));
  EXPECT_TRUE(m.setData(m.index(1, m.Coluna("ATIVO")), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(m.setData(m.index(1, m.Coluna("CARGA")), QString("2.5")));
  EXPECT_EQ(Celula(m, 1, "PLACA"), "ZZZ0000");
  EXPECT_EQ(t->Estado(), EstadoTabela::Navegacao);
  ASSERT_EQ(t->Alteracoes().size(), 3u);
  EXPECT_EQ(t->Alteracoes()[0].Campos.at(0).Antigo, Valor("AAA2222"));
  EXPECT_EQ(t->Alteracoes()[0].Campos.at(0).Novo, Valor("ZZZ0000"));
  EXPECT_EQ(t->Alteracoes()[1].Campos.at(0).Novo, Valor(true));
  EXPECT_EQ(t->Alteracoes()[2].Campos.at(0).Novo, Valor(2.5));

  // Refused: a read-only column, and text that is no number; the table stays as it was.
  EXPECT_FALSE(m.setData(m.index(0, m.Coluna("HODOMETRO")), 1.0));
  EXPECT_FALSE(m.setData(m.index(0, m.Coluna("CARGA")), QString("dois")));
  EXPECT_FALSE(m.UltimoErro().isEmpty());
  EXPECT_EQ(t->Estado(), EstadoTabela::Navegacao);
  EXPECT_EQ(t->Alteracoes().size(), 3u);
  EXPECT_EQ(Celula(m, 0, "CARGA"), "");

  // An empty text empties a number.
  EXPECT_TRUE(m.setData(m.index(1, m.Coluna("CARGA")), QString("")));
  EXPECT_TRUE(t->ValorNaLinha(2, m.Coluna("CARGA")).Nulo());

  t->CancelarAlteracoes();
  m.Recarregar();
  EXPECT_EQ(Celula(m, 1, "PLACA"), "AAA2222");
}

int main(int argc, char** argv) {
  // No screen needed, also when the tests are listed at build time.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
