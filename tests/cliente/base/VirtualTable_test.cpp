// The fleet grid's display table over a small vehicle query: how it is built, the updates by
// serial number, alarm and status texts with their colours, column order and visibility, the
// searches, the value accessors with their logged errors, and the plot into a real QTableWidget.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include "cliente/base/uVirtualTable.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

using namespace tabelas;
using cliente::TVirtualTable;

namespace {

// A width of -1 stands for "none declared" and leaves the table to work one out, while 0 is a real
// value that hides the column. The two must not be merged.
DefCampo Campo(const char* nome, TipoCampo tipo, int tamanho = 0, const char* rotulo = "", int largura = -1) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = tamanho;
  c.Rotulo = rotulo;
  c.Largura = largura;
  return c;
}

// Holds just what differs freely between vehicles; Veiculos derives the other cells from codigo.
struct Linha {
  int codigo;
  const char* serie;
  const char* logradouro;
};

// Three vehicles, two of them on unit "A1"; CODIGOAVLS hidden; the plate field carries the
// component's name in front of its own, as the designer named it.
std::unique_ptr<Tabela> Veiculos(std::vector<Linha> linhas = {
                                     {1, "A1", "Rua Um"}, {2, "B2", "Av. Dois"}, {3, "A1", "Rua Três"}}) {
  auto t = std::make_unique<Tabela>("qry");
  // The order of these 17 fields matters: the tests address columns by position, from CODIGO at 0
  // through NUMEROSERIE at 3 and LOGRADOURO at 9 to MANUTENCAO at 16. A field inserted in the
  // middle shifts those numbers.
  t->CriarLocal({Campo("CODIGO", TipoCampo::Inteiro, 0, "Código"), Campo("CODIGOAVLS", TipoCampo::Inteiro, 0, "", 0),
                 Campo("CODIGOOPERACAO", TipoCampo::Inteiro), Campo("NUMEROSERIE", TipoCampo::Texto, 8, "Série"),
                 Campo("qryPLACA", TipoCampo::Texto, 7, "Placa do veículo"),
                 Campo("VELOCIDADE", TipoCampo::Inteiro, 0, "Vel."), Campo("DATAHORA", TipoCampo::DataHora, 0, "Data"),
                 Campo("LATITUDE", TipoCampo::Decimal), Campo("LONGITUDE", TipoCampo::Decimal),
                 Campo("LOGRADOURO", TipoCampo::Texto, 60), Campo("ALARMES", TipoCampo::Texto, 20),
                 Campo("TEXTO_CONECTADO", TipoCampo::Texto, 20), Campo("TEXTO_IGNICAO", TipoCampo::Texto, 20),
                 Campo("TEXTO_SENSOR1", TipoCampo::Texto, 20), Campo("TEXTO_SENSOR2", TipoCampo::Texto, 20),
                 Campo("TEXTO_SENSOR3", TipoCampo::Texto, 20), Campo("MANUTENCAO", TipoCampo::Texto, 20)});
  // The code drives the expected values: vehicle 3 gets CODIGOAVLS 103, plate ABC1003, speed 30
  // and the date 03/03/2024 08:05:09. The status texts and MANUTENCAO are left unset and read back
  // as empty text.
  for (const auto& l : linhas) {
    t->Acrescentar();
    t->DefinirValor("CODIGO", l.codigo);
    t->DefinirValor("CODIGOAVLS", 100 + l.codigo);
    t->DefinirValor("CODIGOOPERACAO", 7);
    t->DefinirValor("NUMEROSERIE", l.serie);
    t->DefinirValor("qryPLACA", "ABC" + std::to_string(1000 + l.codigo));
    t->DefinirValor("VELOCIDADE", 10 * l.codigo);
    t->DefinirValor("DATAHORA", plataforma::CodificarDataHora(2024, 3, l.codigo, 8, 5, 9));
    t->DefinirValor("LATITUDE", -23.5);
    t->DefinirValor("LONGITUDE", -46.25);
    t->DefinirValor("LOGRADOURO", l.logradouro);
    t->DefinirValor("ALARMES", "Normal");
    t->Gravar();
  }
  t->ConfirmarAlteracoes();
  return t;
}

// origem must stay declared before v, because members are initialised in declaration order and v
// is built from *origem. The log callback captures this, so an instance must not be copied or
// moved; the tests keep it as a local variable.
struct Tabelas {
  std::unique_ptr<Tabela> origem = Veiculos();
  TVirtualTable v{*origem};
  std::vector<std::string> log;
  Tabelas() {
    v.Log = [this](const std::string& s) { log.push_back(s); };
  }
};

// Columns are held per row, so the names come from row 0 and the table must have at least one row.
std::vector<std::string> Nomes(const TVirtualTable& v) {
  std::vector<std::string> r;
  for (const auto& f : v.Row(0).fFields) r.push_back(f.fName);
  return r;
}

}  // namespace

TEST(VirtualTable, CriadaDaConsultaComTiposLargurasEIndices) {
  Tabelas t;
  auto& v = t.v;
  // An assertion that stops the test, since the lines below index straight into row 0.
  ASSERT_EQ(v.RecordCount(), 3);
  const auto& f = v.Row(0).fFields;
  // The designer's prefix goes from the name; a title defaults to the name.
  EXPECT_EQ(f[4].fName, "PLACA");
  EXPECT_EQ(f[2].fDisplayName, "CODIGOOPERACAO");
  // Widths come from character counts: a title takes 6 per character plus 8, a text column 6 per
  // declared character, and the larger wins. "Placa do veículo" gives 16 x 6 + 8 = 104 against 7 x
  // 6 = 42. An accented letter counts once, although UTF-8 stores it in two bytes. The date-time
  // column keeps 19 characters + 8 = 27, even though its title "Data" would give 32.
  const struct {
    int coluna;
    const char* tipo;
    const char* valor;
    int largura;
    bool visivel;
  } casos[] = {
      {0, "ftInteger", "1", 6 * 6 + 8, true},        // "Código" is wider than "1" + 8
      {1, "ftInteger", "101", 10 * 6 + 8, false},    // hidden by its zero width
      {3, "ftString", "A1", 8 * 6, true},            // declared size x 6, above the title
      {4, "ftString", "ABC1001", 16 * 6 + 8, true},  // the title "Placa do veículo" is wider
      {6, "ftDateTime", "01/03/2024 08:05:09", 27, true},
      {7, "ftFloat", "-23.5", 8 * 6 + 8, true},
      {16, "ftString", "", 20 * 6, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.coluna);
    EXPECT_EQ(f[c.coluna].fFieldType, c.tipo);
    EXPECT_EQ(f[c.coluna].fValue, c.valor);
    EXPECT_EQ(f[c.coluna].fSize, c.largura);
    EXPECT_EQ(f[c.coluna].fVisible, c.visivel);
    EXPECT_EQ(f[c.coluna].fColor, "clWhite");
    // An order of 0 means that no new position has been asked for.
    EXPECT_EQ(f[c.coluna].fOrder, 0);
  }
  EXPECT_EQ(v.IdxNumeroSerie, 3);
  EXPECT_EQ(v.IdxLogradouro, 9);
  // -1 marks a column that the query does not have.
  EXPECT_EQ(v.IdxSinalCelular, -1);

  EXPECT_EQ(v.IndiceCampo("LOGRADOURO"), 9);
  EXPECT_EQ(v.IndiceCampo("NADA"), -1);
  EXPECT_EQ(v.IndiceCampoOrdem("Série"), 3);
  EXPECT_EQ(v.NomeCampo("Placa do veículo"), "PLACA");
  EXPECT_EQ(v.NomeCampo("Nenhum"), "");
  // A successful search also moves the cursor to the row found, which other tests use to position
  // it. A miss returns -1 and leaves the cursor where it was.
  EXPECT_EQ(v.IndiceLinha("NUMEROSERIE", "B2"), 1);
  EXPECT_EQ(v.LinhaAtual(), 1);
  EXPECT_EQ(v.IndiceLinha("NUMEROSERIE", "Z9"), -1);
  EXPECT_EQ(v.LinhaAtual(), 1);

  // With no rows there are no cells to take columns from, so even CODIGO is not found, and an
  // update reports false instead of failing.
  auto vazia = Veiculos({});
  TVirtualTable nada(*vazia);
  EXPECT_TRUE(nada.IsEmpty());
  EXPECT_TRUE(nada.Eof());
  EXPECT_EQ(nada.IndiceCampo("CODIGO"), -1);
  EXPECT_FALSE(nada.AtualizarPosicao("A1", "1", "2", "3", "4", "5"));
}

TEST(VirtualTable, PosicaoChegaATodasAsLinhasDaUnidade) {
  Tabelas t;
  auto& v = t.v;
  // The arguments after the serial number are speed, date-time, latitude, longitude and street.
  // The result tells whether some row carries that serial number.
  EXPECT_TRUE(v.AtualizarPosicao("A1", "55", "02/03/2024 10:11:12", "-23.6", "-46.7", "Rua Nova"));
  for (int linha : {0, 2}) {
    EXPECT_EQ(v.FieldValue(linha, "VELOCIDADE"), "55");
    EXPECT_EQ(v.FieldValue(linha, "LOGRADOURO"), "Rua Nova");
    // GetFieldValue takes the column first, by title or name, and shortens a date-time for
    // display; FieldValue takes the row first.
    EXPECT_EQ(v.GetFieldValue("Data", linha), "02/03 10:11");
  }
  EXPECT_EQ(v.FieldValue(1, "VELOCIDADE"), "20");
  EXPECT_FALSE(v.AtualizarPosicao("Z9", "1", "2", "3", "4", "5"));

  // Columns moved since the build are found again by name.
  v.SetFieldOrder("CODIGO", 3);
  // CODIGO goes to the end and the columns after it move one place left, LOGRADOURO from 9 to 8.
  // An update that trusted the positions noted at build time would write into the wrong cells.
  v.Ordenar();
  // The values are stored as text without conversion, so "x" is accepted as a date.
  EXPECT_TRUE(v.AtualizarPosicao("B2", "77", "x", "y", "z", "Praça"));
  EXPECT_EQ(v.FieldValue(1, "LOGRADOURO"), "Praça");
  EXPECT_EQ(v.FieldValue(1, "VELOCIDADE"), "77");

  // Without a position column the caller hears of it.
  auto semLogradouro = std::make_unique<Tabela>("q");
  semLogradouro->CriarLocal({Campo("NUMEROSERIE", TipoCampo::Texto, 8), Campo("VELOCIDADE", TipoCampo::Inteiro)});
  semLogradouro->Acrescentar();
  semLogradouro->DefinirValor("NUMEROSERIE", "A1");
  semLogradouro->Gravar();
  TVirtualTable w(*semLogradouro);
  // A missing column raises an exception, because false already means that the serial number is
  // unknown.
  EXPECT_THROW(w.AtualizarPosicao("A1", "1", "2", "3", "4", "5"), std::exception);
}

TEST(VirtualTable, TextosECoresDeAlarmes) {
  // Alarms under treatment take precedence over pending ones: 3 pending and 1 in treatment read "1
  // Em Tratamento". "Normal" appears when both counts are zero, and only the pending text has a
  // plural.
  const struct {
    int pendentes, emTratamento;
    const char* texto;
  } casos[] = {{2, 0, "2 Pendentes"},
               {1, 0, "1 Pendente"},
               {3, 1, "1 Em Tratamento"},
               {0, 0, "Normal"},
               {0, 4, "4 Em Tratamento"}};
  for (const auto& c : casos) {
    Tabelas t;
    // The codes 3, 103 and 7 identify row 2 by CODIGO, CODIGOAVLS and CODIGOOPERACAO. The colour
    // is the caller's and is applied even when the text is "Normal".
    t.v.AtualizarAlarmes(3, 103, 7, c.pendentes, c.emTratamento, "clRed");
    EXPECT_EQ(t.v.FieldValue(2, "ALARMES"), c.texto);
    EXPECT_EQ(t.v.GetFieldColor("ALARMES", 2), "clRed");
    // Another vehicle of the same unit is not touched: the three codes must all match.
    EXPECT_EQ(t.v.FieldValue(0, "ALARMES"), "Normal");
    EXPECT_EQ(t.v.GetFieldColor("ALARMES", 0), "clWhite");
  }
  Tabelas t;
  // Two codes match here but CODIGOAVLS does not, so nothing is written.
  t.v.AtualizarAlarmes(3, 999, 7, 2, 0, "clRed");
  EXPECT_EQ(t.v.FieldValue(2, "ALARMES"), "Normal");
}

TEST(VirtualTable, StatusComSuasCores) {
  const struct {
    const char *conectado, *ignicao, *sensor;
    const char *corConexao, *corIgnicao, *corSensor;
  } casos[] = {{"Conectado", "Ligada", "Aberta", "clGreen", "clGreen", "clGreen"},
               {"Desconectado", "Desligada", "Fechada", "clRed", "clRed", "clRed"},
               {"Conectado", "Desconhecido", "Desconhecido", "clGreen", "clGray", "clGray"}};
  for (const auto& c : casos) {
    Tabelas t;
    // One active text per sensor, in sensor order. A sensor showing its active text turns green,
    // "Desconhecido" turns gray and other text turns red: "Ligado" matches for sensor 2, while "x"
    // does not for sensor 3.
    t.v.TextosSensorAtivo = {"Aberta", "Ligado", "Ligado"};
    t.v.AtualizarStatus("A1", c.conectado, c.ignicao, c.sensor, "Ligado", "x");
    for (int linha : {0, 2}) {
      EXPECT_EQ(t.v.FieldValue(linha, "TEXTO_CONECTADO"), c.conectado);
      EXPECT_EQ(t.v.GetFieldColor("TEXTO_CONECTADO", linha), c.corConexao);
      EXPECT_EQ(t.v.GetFieldColor("TEXTO_IGNICAO", linha), c.corIgnicao);
      EXPECT_EQ(t.v.FieldValue(linha, "TEXTO_SENSOR1"), c.sensor);
      EXPECT_EQ(t.v.GetFieldColor("TEXTO_SENSOR1", linha), c.corSensor);
      EXPECT_EQ(t.v.GetFieldColor("TEXTO_SENSOR2", linha), "clGreen");
      EXPECT_EQ(t.v.GetFieldColor("TEXTO_SENSOR3", linha), "clRed");
    }
    // Row 1 belongs to unit B2, so its status stays empty.
    EXPECT_EQ(t.v.FieldValue(1, "TEXTO_CONECTADO"), "");
  }
}

TEST(VirtualTable, ValorPorChaveManutencaoEmTodasAsLinhas) {
  Tabelas t;
  auto& v = t.v;
  // MANUTENCAO is the special case: it is written to every row whose key matches. For LOGRADOURO
  // below, the update stops at the first match, so row 2 keeps its street.
  v.AtualizarValor("NUMEROSERIE", "A1", "MANUTENCAO", "Em manutenção");
  EXPECT_EQ(v.FieldValue(0, "MANUTENCAO"), "Em manutenção");
  EXPECT_EQ(v.FieldValue(2, "MANUTENCAO"), "Em manutenção");
  v.AtualizarValor("NUMEROSERIE", "A1", "LOGRADOURO", "Só a primeira");
  EXPECT_EQ(v.FieldValue(0, "LOGRADOURO"), "Só a primeira");
  EXPECT_EQ(v.FieldValue(2, "LOGRADOURO"), "Rua Três");
  // An unknown column or an unknown key value changes nothing and raises no exception.
  v.AtualizarValor("NUMEROSERIE", "A1", "NADA", "x");
  v.AtualizarValor("NUMEROSERIE", "Z9", "MANUTENCAO", "x");
  EXPECT_EQ(v.FieldValue(1, "MANUTENCAO"), "");
}

TEST(VirtualTable, OrdenarPelasPosicoesPedidas) {
  Tabelas t;
  auto& v = t.v;
  auto antes = Nomes(v);
  v.SetFieldOrder("VELOCIDADE", 1);
  v.SetFieldOrder("DATAHORA", 2);
  v.SetFieldOrder("LOGRADOURO", 500);  // beyond the columns: the last position
  // A position past the end is cut to the number of columns, here 17.
  EXPECT_EQ(v.Row(2).fFields[9].fOrder, 17);
  v.Ordenar();
  std::vector<std::string> esperado;
  // Columns without a requested position keep their relative order and come first; the requested
  // ones follow by ascending number. Position 1 therefore does not mean the first column: with 17
  // - 3 = 14 columns ahead of it, VELOCIDADE lands at index 14.
  for (const auto& n : antes)
    if (n != "VELOCIDADE" && n != "DATAHORA" && n != "LOGRADOURO") esperado.push_back(n);
  esperado.insert(esperado.end(), {"VELOCIDADE", "DATAHORA", "LOGRADOURO"});
  EXPECT_EQ(Nomes(v), esperado);
  // Ordenar consumes the requests, so calling it again without new ones leaves the columns alone.
  for (int r = 0; r < v.RecordCount(); ++r)
    for (const auto& f : v.Row(r).fFields) EXPECT_EQ(f.fOrder, 0);
  // Every row moved its cells with their columns, and the name cache follows the new places.
  EXPECT_EQ(v.IndiceCampo("VELOCIDADE"), 14);
  EXPECT_EQ(v.FieldValue(2, "VELOCIDADE"), "30");
  // Reads the cell by raw index, so that a wrong name cache could not hide a value left behind in
  // its old column.
  EXPECT_EQ(v.Row(2).fFields[14].fValue, "30");
  EXPECT_EQ(v.Row(1).fFields[16].fValue, "Av. Dois");

  v.SetFieldOrder("CODIGO", 4);
  // Dropping the pending request makes the next Ordenar keep the current arrangement.
  v.ResetFieldsOrder();
  v.Ordenar();
  EXPECT_EQ(Nomes(v), esperado);
}

TEST(VirtualTable, PercursoVisibilidadeELarguras) {
  Tabelas t;
  auto& v = t.v;
  v.First();
  EXPECT_EQ(v.FieldValue("CODIGO"), "1");
  v.Next();
  EXPECT_EQ(v.FieldValue("Código"), "2");  // by title when no column has that name
  // Changing visibility walks the cursor through all the rows and leaves it past the end, where
  // readings of the current row give empty text. Callers must reposition with First before using
  // the cursor again.
  v.SetFieldVisibility("PLACA", false);
  EXPECT_TRUE(v.Eof());
  EXPECT_EQ(v.FieldValue("CODIGO"), "");
  v.First();
  EXPECT_EQ(v.FieldValue("CODIGO"), "1");
  EXPECT_FALSE(v.Row(1).fFields[4].fVisible);

  // While the cursor is past the end a colour is not set.
  v.SetAllFieldsVisibility(true);
  v.SetFieldColor("CODIGO", 0, "clRed");
  EXPECT_EQ(v.GetFieldColor("CODIGO", 0), "clWhite");
  v.First();
  v.SetFieldColor("CODIGO", 1, "clRed");
  // Without a row argument the cursor's row is meant, here row 0.
  v.SetFieldColor("Código", "clGreen");
  EXPECT_EQ(v.GetFieldColor("CODIGO", 1), "clRed");
  EXPECT_EQ(v.GetFieldColor("CODIGO"), "clGreen");

  // 60 declared characters x 6.
  EXPECT_EQ(v.GetFieldSize("LOGRADOURO"), 360);
  v.SetFieldSize("Série", 90);
  EXPECT_EQ(v.GetFieldSize("NUMEROSERIE"), 90);
  EXPECT_EQ(v.GetFieldSize("NADA"), 0);
  EXPECT_EQ(v.GetFieldSize("VELOCIDADE"), 32);  // "Vel." x 6 + 8, wider than "10" + 8
}

TEST(VirtualTable, BuscasPorTextoVisivel) {
  Tabelas t;
  auto& v = t.v;
  // The search looks for part of a cell's text and ignores case, accented letters included, so
  // "RUA TRÊS" finds "Rua Três".
  EXPECT_EQ(v.Localizar("rua"), 0);
  EXPECT_EQ(v.Localizar("RUA TRÊS"), 2);
  EXPECT_EQ(v.Localizar("103"), -1);  // CODIGOAVLS is hidden
  EXPECT_EQ(v.Localizar("zzz"), -1);
  v.First();
  // Searching onward starts after the cursor and returns the row without moving to it, as the next
  // check shows.
  EXPECT_EQ(v.LocalizarProximo("rua"), 2);
  EXPECT_EQ(v.LinhaAtual(), 0);
  v.IndiceLinha("CODIGO", "3");
  // From the last row there is nothing left to search: it does not wrap round to row 0.
  EXPECT_EQ(v.LocalizarProximo("rua"), -1);
  EXPECT_EQ(v.LocalizarAnterior("rua três"), 2);  // the last row counts itself
  v.IndiceLinha("CODIGO", "2");
  EXPECT_EQ(v.LocalizarAnterior("dois"), -1);  // elsewhere the current row does not
  EXPECT_EQ(v.LocalizarAnterior("rua"), 0);
}

TEST(VirtualTable, LeiturasConvertidasEErrosRegistrados) {
  Tabelas t;
  auto& v = t.v;
  v.First();
  // The cell still holds the full text with year and seconds; only this reading shortens it.
  EXPECT_EQ(v.GetFieldValue("DATAHORA"), "01/03 08:05");
  EXPECT_EQ(v.GetFieldValueAsInteger("Vel."), 10);
  EXPECT_EQ(v.GetFieldValueAsInteger("VELOCIDADE", 2), 30);
  EXPECT_DOUBLE_EQ(v.GetFieldValueAsDateTime("Data", 1), plataforma::CodificarDataHora(2024, 3, 2, 8, 5, 9));
  EXPECT_TRUE(t.log.empty());

  // A date-time cell holding other text is shown as it is.
  v.AtualizarPosicao("B2", "1", "sem data", "", "", "");
  EXPECT_EQ(v.GetFieldValue("DATAHORA", 1), "sem data");

  // Each reading is arranged to end as "0": the numeric ones fall back to zero, and those that
  // fall back to empty text have a "0" appended. A null log means the fallback is silent, as with
  // an unknown column in the two numeric accessors; GetFieldValue does log an unknown column.
  const struct {
    std::function<std::string()> ler;
    const char* log;
  } casos[] = {
      {[&] { return std::to_string(v.GetFieldValueAsInteger("NADA")); }, nullptr},
      {[&] { return std::to_string(v.GetFieldValueAsInteger("LOGRADOURO")); },
       "Erro em TVirtualTable.GetFieldValueAsInteger.LOGRADOURO -> "},
      {[&] { return std::to_string(static_cast<int>(v.GetFieldValueAsDateTime("NADA"))); }, nullptr},
      {[&] { return std::to_string(static_cast<int>(v.GetFieldValueAsDateTime("DATAHORA", 1))); },
       "Erro em TVirtualTable.GetFieldValueAsDateTime.DATAHORA -> "},
      {[&] { return v.GetFieldValue("NADA") + "0"; }, "Erro em TVirtualTable.GetFieldValue.NADA -> "},
      {[&] { return v.FieldValue(9, "CODIGO") + "0"; }, "Erro em TVirtualTable.FieldValue.CODIGO -> "},
      {[&] { return v.GetFieldColor("CODIGO", 5) + "0"; }, "Erro em TVirtualTable.GetFieldColor -> "},
  };
  for (const auto& c : casos) {
    // Cleared for each case, so that the count of one message below refers to that reading alone.
    t.log.clear();
    EXPECT_EQ(c.ler(), "0");
    if (!c.log) {
      EXPECT_TRUE(t.log.empty());
      continue;
    }
    ASSERT_EQ(t.log.size(), 1u) << c.log;
    // rfind from position 0 tests for a prefix; the error text after the arrow is not compared.
    EXPECT_EQ(t.log[0].rfind(c.log, 0), 0u) << t.log[0];
  }
}

TEST(VirtualTable, PlotNaGradeDeTexto) {
  Tabelas t;
  auto& v = t.v;
  v.SetFieldVisibility("TEXTO_SENSOR3", false);
  QTableWidget grade;
  // So little height keeps the three rows of 16 pixels from fitting, giving the vertical bar room
  // to reach row 2.
  grade.resize(400, 40);
  // The grid starts with too many columns, too few rows and an old item, so the plot has to resize
  // it and replace what it held.
  grade.setColumnCount(40);
  grade.setRowCount(1);
  grade.setItem(0, 0, new QTableWidgetItem("velho"));
  // The second argument is the row to scroll to, checked at the end through the scroll bar, whose
  // value counts rows under Qt's default scrolling by item.
  v.StringGridPlot(&grade, 2);
  // Hidden columns take no place in the grid, so positions after CODIGOAVLS shift by one: the
  // plate goes from 4 to 3 and LOGRADOURO from 9 to 8. The size checks are assertions because
  // item() returns null outside the grid.
  ASSERT_EQ(grade.columnCount(), 15);  // 17 columns, CODIGOAVLS and TEXTO_SENSOR3 hidden
  ASSERT_EQ(grade.rowCount(), 3);
  EXPECT_EQ(grade.horizontalHeaderItem(0)->text(), "Código");
  EXPECT_EQ(grade.horizontalHeaderItem(1)->text(), "CODIGOOPERACAO");
  EXPECT_EQ(grade.horizontalHeaderItem(3)->text(), "Placa do veículo");
  EXPECT_EQ(grade.columnWidth(3), 104);
  EXPECT_EQ(grade.columnWidth(8), 360);
  EXPECT_EQ(grade.item(0, 0)->text(), "1");
  EXPECT_EQ(grade.item(2, 2)->text(), "A1");
  // The grid receives the shortened display form of the date-time, not the stored text.
  EXPECT_EQ(grade.item(1, 5)->text(), "02/03 08:05");
  EXPECT_EQ(grade.item(2, 8)->text(), "Rua Três");
  EXPECT_EQ(grade.rowHeight(1), 16);
  EXPECT_EQ(grade.verticalScrollBar()->value(), 2);

  // A replot after changes rewrites the cells.
  v.AtualizarPosicao("A1", "99", "", "", "", "Outra");
  v.StringGridPlot(&grade, 0);
  EXPECT_EQ(grade.item(2, 8)->text(), "Outra");
  EXPECT_EQ(grade.item(0, 4)->text(), "99");

  // No rows: the grid is left as it is; no grid: the step and "nil" are logged.
  auto vazia = Veiculos({});
  TVirtualTable nada(*vazia);
  nada.StringGridPlot(&grade, 0);
  EXPECT_EQ(grade.rowCount(), 3);
  v.StringGridPlot(nullptr, 0);
  // The log is not cleared in this test, so a count of one also proves that the earlier plots
  // through v, including the one with empty dates, logged nothing.
  ASSERT_EQ(t.log.size(), 1u);
  EXPECT_EQ(t.log[0].rfind("Erro em TVirtualTable.StringGridPlot.grdStringGrid.ColCount.first nil -> ", 0), 0u);
}
