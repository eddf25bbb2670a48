// The sector tracking screen's day rules apart from its widgets and the server: the row filter
// the filter controls build, evaluated by the table engine over grid rows; the order index over
// a reloaded grid; the loading of day rows (duplicates, options, statuses, map objects); the
// conversions of a day row; the colour rule; the fulfilment day; the activity durations.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cliente/setores/uSetoresDia.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/setores/suporte_setores_dia.h"

namespace {

using namespace cliente::setores;
using tabelas::Tabela;
using tabelas::TipoCampo;
using tabelas::Valor;

// A grid row for the filter and order cases.
struct TLinha {
  const char* Tipo;
  const char* MacroSetor;
  const char* Situacao;
  const char* Status;
  const char* Setor;
  // Rows that leave it out share colour 0, so the colour does not affect their order.
  int CorAtual = 0;
};

// The row count serves as Codigo, which keeps the codes apart as long as rows are only added; a
// table emptied first simply starts over.
void Acrescentar(Tabela& t, const TLinha& l) {
  t.Acrescentar();
  t.DefinirValor("Codigo", t.QuantidadeRegistros());
  t.DefinirValor("Tipo", l.Tipo);
  t.DefinirValor("MacroSetor", l.MacroSetor);
  t.DefinirValor("Situacao", l.Situacao);
  t.DefinirValor("Status", l.Status);
  t.DefinirValor("Setor", l.Setor);
  t.DefinirValor("CorAtual", l.CorAtual);
  t.Gravar();
}

// The sectors the table shows now, in its order: "S1 S3".
std::string Setores(Tabela& t) {
  // Reads through the table's filter and index, so it checks both at once. The cursor ends past
  // the last row.
  std::string r;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) r += (r.empty() ? "" : " ") + t.ValorCampo("Setor").ComoTexto();
  return r;
}

// The first filter case below drops each unwanted row for a reason of its own: S3 by macro-sector
// C, S4 by situation, S5 by status, S6 by type and S7 by its macro-sector with an apostrophe. A
// lost condition therefore shows up as one extra name.
const std::vector<TLinha> kGrade = {
    {"COLETA", "A", "ATIVO", "EM ROTA", "S1"},      {"COLETA", "B", "ATIVO", "EM ROTA", "S2"},
    {"COLETA", "C", "ATIVO", "EM ROTA", "S3"},      {"COLETA", "A", "AGUARDANDO", "", "S4"},
    {"COLETA", "B", "ATIVO", "DESCARGA", "S5"},     {"VARRICAO", "A", "ATIVO", "EM ROTA", "S6"},
    {"COLETA", "D'AGUA", "EXECUTADO", "FIM", "S7"},
};

// The expression is not just compared as text: it is handed to the table engine, and the rows left
// are what counts. Some cases leave the text open and fix the rows alone.
TEST(SetoresDia, FiltroDosControlesAvaliadoPeloMotorDaTabela) {
  struct Caso {
    const char* nome;
    TFiltroSetores filtro;
    const char* expressao;  // nullptr: not compared
    const char* setores;
  };
  const std::vector<Caso> casos = {
      {"the issue's example",
       {"coleta", "MACRO SETOR", false, {"A", "B"}, false, {"ATIVO"}, "EM ROTA"},
       "TIPO='COLETA' AND  (MACROSETOR in ( 'A','B')) AND SITUACAO in ( 'ATIVO') AND STATUS = 'EM ROTA'",
       "S1 S2"},
      {"everything on one tab",
       {"COLETA", "MACRO SETOR", true, {}, true, {}, "TODOS"},
       "TIPO='COLETA'",
       "S1 S2 S3 S4 S5 S7"},
      {"a quote in a macro-sector",
       {"COLETA", "MACRO SETOR", false, {"D'AGUA"}, true, {}, "TODOS"},
       "TIPO='COLETA' AND  (MACROSETOR in ( 'D''AGUA'))",
       "S7"},
      {"\"TODOS\" among the checked entries is left out",
       {"COLETA", "MACRO SETOR", false, {"TODOS", "C"}, true, {}, "TODOS"},
       nullptr,
       "S3"},
      {"no option checked", {"COLETA", "MACRO SETOR", false, {}, true, {}, "TODOS"}, nullptr, ""},
      {"only \"TODOS\" checked", {"COLETA", "MACRO SETOR", false, {"TODOS"}, true, {}, "TODOS"}, nullptr, ""},
      {"no situation checked", {"COLETA", "", true, {}, false, {}, "TODOS"}, nullptr, ""},
      {"no situation checked, a status chosen", {"COLETA", "", true, {}, false, {}, "EM ROTA"}, nullptr, ""},
      {"two situations", {"COLETA", "", true, {}, false, {"AGUARDANDO", "EXECUTADO"}, "TODOS"}, nullptr, "S4 S7"},
      {"operation grouping names its field",
       {"VARRICAO", "OPERAÇÃO", false, {"X"}, true, {}, "TODOS"},
       "TIPO='VARRICAO' AND  (OPERACAO in ( 'X'))",
       ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A new table for each case, so no filter or row of the previous one is carried over.
    Tabela t("cdsSetores");
    t.CriarLocal(CamposSetores());
    for (const TLinha& l : kGrade) Acrescentar(t, l);
    const std::string e = ExpressaoFiltro(c.filtro);
    if (c.expressao) {
      EXPECT_EQ(e, c.expressao);
    }
    // Selections with nothing checked must also give an expression the engine can parse, hence the
    // check that neither setting the filter nor switching it on throws.
    ASSERT_NO_THROW(t.DefinirFiltro(e)) << e;
    ASSERT_NO_THROW(t.DefinirFiltrado(true)) << e;
    EXPECT_EQ(Setores(t), c.setores) << e;
  }
}

TEST(SetoresDia, ListaMarcados) {
  EXPECT_EQ(ListaMarcados({"A", "B"}), "'A','B'");
  EXPECT_EQ(ListaMarcados({"TODOS", "O'B"}), "'O''B'");
  // An empty selection gives a lone closing parenthesis, not an empty text, so a caller cannot
  // detect it by asking whether the result is empty.
  EXPECT_EQ(ListaMarcados({}), ")");
}

TEST(SetoresDia, OrdemDeUmaRecargaValeSobreAsLinhasNovas) {
  Tabela t("cdsSetores");
  t.CriarLocal(CamposSetores());
  Acrescentar(t, {"COLETA", "A", "ATIVO", "EM ROTA", "S2", 5});
  Acrescentar(t, {"COLETA", "A", "ATIVO", "DESCARGA", "S1", 3});
  Acrescentar(t, {"COLETA", "A", "ATIVO", "EM ROTA", "S3", 1});
  // DESCARGA sorts before EM ROTA, which puts S1 first. The two EM ROTA rows are then decided by
  // CorAtual: S3 with 1 before S2 with 5.
  DefinirOrdem(t, "Status", false);
  EXPECT_EQ(t.Indice(), "idxStatus");
  EXPECT_EQ(Setores(t), "S1 S3 S2");  // one status's rows by colour
  DefinirOrdem(t, "Status", true);
  // Descending turns both keys round, the colour included, so the result is the exact reverse of
  // the ascending one.
  EXPECT_EQ(Setores(t), "S2 S3 S1");

  // The date reload: the rows go, others come, the same index is made again.
  while (!t.Vazia()) {
    t.Primeiro();
    t.Excluir();
  }
  Acrescentar(t, {"COLETA", "A", "ATIVO", "", "s9"});
  Acrescentar(t, {"COLETA", "A", "ATIVO", "", "S8"});
  Acrescentar(t, {"COLETA", "A", "ATIVO", "", "s10"});
  DefinirOrdem(t, "Setor", false);
  // Letter case is ignored, or S8 would come before both lower-case names. The comparison is by
  // text and not by number, so s10 goes before S8.
  EXPECT_EQ(Setores(t), "s10 S8 s9");
  // The index name depends on the field alone, so the descending order has to take the place of
  // the ascending idxSetor made just above.
  DefinirOrdem(t, "Setor", true);
  EXPECT_EQ(t.Indice(), "idxSetor");
  EXPECT_EQ(Setores(t), "s9 S8 s10");
  // A stored order naming no field orders by sector.
  DefinirOrdem(t, "NaoExiste", false);
  EXPECT_EQ(Setores(t), "s10 S8 s9");
}

// ---------------------------------------------------------------- loading

struct TDia {
  // Setor and Operacao are codes; a sector can appear in several rows, one for each shift or
  // vehicle.
  int Setor, Operacao;
  const char* Nome;
  const char* Situacao;
  const char* Controle;  // "" waiting
  int Veiculo;           // 0: none
  const char* Status;
  const char* Agenda;
};

// Writes one day row as the server would send it. What TDia does not carry is the same for all
// rows, so differences in the loaded grid come from the few fields a case gives.
void Dia(Tabela& d, const TDia& l) {
  d.Acrescentar();
  d.DefinirValor("CODIGOGRUPO", 1);
  d.DefinirValor("GRUPO", "G1");
  d.DefinirValor("CODIGOSETOR", l.Setor);
  d.DefinirValor("SETOR", l.Nome);
  d.DefinirValor("COR_SETOR", 255);
  // Odd sectors get macro-sector 11 and even ones 10, so sectors 1, 2 and 3 make two options
  // between them, not three.
  d.DefinirValor("CODIGOMACROSETOR", 10 + l.Setor % 2);
  d.DefinirValor("MACROSETOR", l.Setor % 2 ? "IMPAR" : "PAR");
  d.DefinirValor("CODIGOTIPO", 1);
  d.DefinirValor("TIPO", "COLETA");
  d.DefinirValor("CODIGOOPERACAO", l.Operacao);
  d.DefinirValor("OPERACAO", "OP");
  d.DefinirValor("AGENDA", l.Agenda);
  d.DefinirValor("TURNO", "MANHA");
  d.DefinirValor("SITUACAO", l.Situacao);
  d.DefinirValor("COR_TURNO", "clRed");
  d.DefinirValor("CONTROLE", l.Controle);
  // These counts go on waiting rows too, and so do the ignition, position, alarms and colours
  // below. The load has to decide which of them a row without a run may keep.
  d.DefinirValor("TOTAL_PACMAN", 8);
  d.DefinirValor("CUMPRIDOS_PACMAN", 3);
  // Vehicle 0 leaves both fields unset, which is null and not a zero or an empty name.
  if (l.Veiculo) {
    d.DefinirValor("CODIGOVEICULO", l.Veiculo);
    d.DefinirValor("VEICULO", "V" + std::to_string(l.Veiculo));
  }
  if (*l.Status) {
    // The code is made from the length of the text: "EM ROTA" and "em rota" both give 107 and
    // "FIM" gives 103. Two spellings of one status thus share a code.
    d.DefinirValor("CODIGOSTATUS", 100 + static_cast<int>(std::string(l.Status).size()));
    d.DefinirValor("STATUS", l.Status);
  }
  d.DefinirValor("STATUS_IGNICAO", "L");
  // Positions come as whole millionths of a degree: -23500000 has to load as -23.5.
  d.DefinirValor("LATITUDE", -23500000);
  d.DefinirValor("LONGITUDE", -46600000);
  d.DefinirValor("ALARMES_PENDENTES", 2);
  d.DefinirValor("ALARMES_TRATANDO", 1);
  // Red is the lowest byte of a colour number: 65280 becomes #00FF00 in the grid, and 255 becomes
  // #FF0000.
  d.DefinirValor("COR", 65280);
  d.DefinirValor("VERIFICA_PERIODICO_FORA", "T");
  d.DefinirValor("COR_PERIODICO_FORA", "255");
  d.Gravar();
}

// Five day rows go through CarregarSetores twice, once as today and once as another day. The flag
// may change only which rows ask for map objects; grid, options, statuses and driver calls must
// come out the same.
TEST(SetoresDia, CargaPulaRepetidosJuntaOpcoesEStatusEPedeOsObjetosDoMapa) {
  for (const bool hoje : {true, false}) {
    SCOPED_TRACE(hoje ? "today" : "another day");
    Tabela dia("RastreamentoSetores.Setores"), setores("cdsSetores"), opcoes("cdsOpcoesFiltro"), status("cdsStatus");
    dia.CriarLocal(teste_setores::CamposDia());
    setores.CriarLocal(CamposSetores());
    opcoes.CriarLocal(CamposOpcoesFiltro());
    CriarTabelaStatus(status);
    Dia(dia, {1, 1, "S1", "ATIVO", "77", 7, "EM ROTA", "DIARIA"});
    // Same sector, operation, run and vehicle as the row above, so it is skipped. The next one has
    // another run and vehicle and stays, although the sector is the same.
    Dia(dia, {1, 1, "S1", "ATIVO", "77", 7, "EM ROTA", "DIARIA"});  // a second shift of the same run
    Dia(dia, {1, 1, "S1", "ATIVO", "78", 8, "em rota", "DIARIA"});  // a second vehicle
    Dia(dia, {2, 1, "S2", "", "", 0, "", "SEG-QUA"});
    Dia(dia, {3, 1, "S3", "EXECUTADO", "79", 9, "FIM", "DIARIA"});
    std::vector<std::string> log, mapa;
    int motoristas = 0;
    TCargaSetores c{dia, setores, opcoes, status, 0, hoje, {}, {}, {}};
    // The callbacks capture local variables by reference, so they may be called only during the
    // load, while those are alive.
    c.Log = [&](const std::string& s) { log.push_back(s); };
    c.GetSetor = [&] { mapa.push_back(setores.ValorCampo("Setor").ComoTexto()); };
    c.Motoristas = [&] { ++motoristas; };
    // The result counts the rows put into the grid: five read, less the repeated one.
    EXPECT_EQ(CarregarSetores(c), 4);
    EXPECT_EQ(setores.QuantidadeRegistros(), 4);
    EXPECT_EQ(std::count(log.begin(), log.end(), "S1 já inserido"), 1);
    // The progress total is the number of rows read, so it says 5 although only 4 end up in the
    // grid.
    EXPECT_EQ(log.front(), "Inicializando setor S1 1/5");
    // S3 is executed and S2 waiting, so today neither asks for its map objects. On another day
    // each of the four rows does, S1 once for each vehicle.
    const std::vector<std::string> esperados =
        hoje ? std::vector<std::string>{"S1", "S1"} : std::vector<std::string>{"S1", "S1", "S2", "S3"};
    EXPECT_EQ(mapa, esperados);
    // Called for both rows of S1 and for S3, which have a Controle, and not for the waiting S2.
    // Unlike the map objects, this does not depend on the day.
    EXPECT_EQ(motoristas, 3);  // the rows of a run

    // Statuses: "TODOS" and each description once, letter case ignored.
    std::string st;
    for (status.Primeiro(); !status.Eof(); status.Proximo()) st += status.ValorCampo("Descricao").ComoTexto() + ";";
    EXPECT_EQ(st, "TODOS;EM ROTA;FIM;");
    // Options: each kind's values once; agendas and shifts by their text.
    const auto quantos = [&](const char* tipo) {
      int n = 0;
      for (opcoes.Primeiro(); !opcoes.Eof(); opcoes.Proximo()) n += opcoes.ValorCampo("Tipo").ComoTexto() == tipo;
      return n;
    };
    EXPECT_EQ(quantos("MACRO SETOR"), 2);
    EXPECT_EQ(quantos("AGENDA"), 2);
    EXPECT_EQ(quantos("TURNO"), 1);
    EXPECT_EQ(quantos("STATUS"), 2);  // codes 107 and 103; the waiting row has none
    EXPECT_EQ(quantos("OPERACAO"), 1);

    // The active run's row and the waiting sector's.
    ASSERT_TRUE(setores.Localizar("CodigoSetor;CodigoVeiculo", {Valor(1), Valor(7)}));
    EXPECT_EQ(setores.ValorCampo("Situacao").ComoTexto(), "ATIVO");
    EXPECT_EQ(setores.ValorCampo("Concluído").ComoDecimal(), 37.5);
    EXPECT_EQ(setores.ValorCampo("StatusIgnicao").ComoTexto(), "Ligada");
    EXPECT_EQ(setores.ValorCampo("Alarmes").ComoTexto(), "2 Pendentes");
    // 2 pending and 1 in treatment make 3. The text above names only the pending ones, which come
    // first, and the flag below still tells that one is being treated.
    EXPECT_EQ(setores.ValorCampo("NrAlarmes").ComoInteiro(), 3);
    EXPECT_EQ(setores.ValorCampo("TratandoAlarme").ComoTexto(), "T");
    EXPECT_EQ(setores.ValorCampo("Cor").ComoTexto(), "\"#00FF00\"");
    EXPECT_EQ(setores.ValorCampo("CorPeriodicoFora").ComoTexto(), "\"#FF0000\"");
    EXPECT_EQ(setores.ValorCampo("CorPadrao").ComoTexto(), "\"#FF0000\"");
    EXPECT_EQ(setores.ValorCampo("CorTurno").ComoTexto(), "255");
    EXPECT_DOUBLE_EQ(setores.ValorCampo("Latitude").ComoDecimal(), -23.5);
    EXPECT_TRUE(setores.ValorCampo("VerificaPeriodicoFora").ComoBooleano());
    ASSERT_TRUE(setores.Localizar("CodigoSetor", {Valor(2)}));
    EXPECT_EQ(setores.ValorCampo("Situacao").ComoTexto(), "AGUARDANDO");
    // The percentage comes from the point counts alone, whatever the situation, so a waiting row
    // with 3 of 8 shows 37.5 as well.
    EXPECT_EQ(setores.ValorCampo("Concluído").ComoDecimal(), 37.5);
    // The day row did carry an ignition, a position, alarms and a colour, yet without a run they
    // must not reach the grid: null here means there is nothing to show, not zero.
    for (const char* campo : {"Controle", "Status", "Alarmes", "StatusIgnicao", "Cor", "CodigoVeiculo", "Latitude"})
      EXPECT_TRUE(setores.ValorCampo(campo).Nulo()) << campo;
  }
}

TEST(SetoresDia, ConversoesDaLinhaDoDia) {
  EXPECT_EQ(SituacaoSetor("EXECUTADO"), "EXECUTADO");
  EXPECT_EQ(SituacaoSetor("ATIVO"), "ATIVO");
  EXPECT_EQ(SituacaoSetor(""), "AGUARDANDO");
  EXPECT_EQ(TextoIgnicao("L"), "Ligada");
  // "F" has a text of its own; anything but "L" and "F" in these cases, the empty value included,
  // reads as switched off.
  EXPECT_EQ(TextoIgnicao("F"), "Desconhecida");
  EXPECT_EQ(TextoIgnicao(""), "Desligada");
  EXPECT_EQ(TextoIgnicao("D"), "Desligada");
  EXPECT_EQ(TextoAlarmes(2, 1), "2 Pendentes");
  EXPECT_EQ(TextoAlarmes(0, 1), "1 Em Tratamento");
  EXPECT_EQ(TextoAlarmes(0, 0), "Normal");
  EXPECT_EQ(PercentualConcluido(8, 3), 37.5);
  // A sector without points gives 0, so the total is never used as a divisor when it is zero.
  EXPECT_EQ(PercentualConcluido(0, 3), 0);
  EXPECT_EQ(PercentualConcluido(8, 0), 0);
  // Names match in any letter case, plain digits are decimal and "$" starts a hexadecimal number,
  // so "$00FF00" is 65280. Text that is only partly a number, such as "12abc", is refused whole
  // with nullopt. A system colour has no fixed RGB value, so what clBtnFace should give is worked
  // out through the HTML conversion.
  const struct {
    const char* texto;
    std::optional<std::string> rgb;
  } cores[] = {{"clRed", "255"},
               {"clblue", "16711680"},
               {"65535", "65535"},
               {"$00FF00", "65280"},
               {"", std::nullopt},
               {"  ", std::nullopt},
               {"vermelho", std::nullopt},
               {"12abc", std::nullopt},
               {"clBtnFace", std::to_string(cliente::web::HTMLToColor(
                                 cliente::web::ColorToHTML(static_cast<cliente::web::TColor>(0xFF00000Fu))))}};
  for (const auto& c : cores) EXPECT_EQ(CorDecimalRGB(c.texto), c.rgb) << c.texto;
}

TEST(SetoresDia, DiaDaSemanaComoCondicao) {
  // 19 December 2026 is a Saturday. Adding 1.7 lands on Sunday at 16:48, so the time of day must
  // not change the column. The column names have no accents, while the captions do.
  const TDateTime sabado = plataforma::CodificarData(2026, 12, 19);
  EXPECT_STREQ(ColunaDiaSemana(sabado), "SABADO");
  EXPECT_STREQ(ColunaDiaSemana(sabado + 1.7), "DOMINGO");
  EXPECT_EQ(LegendaDiaSemana(sabado), "Setores agendados para Sábado");
  EXPECT_EQ(LegendaDiaSemana(sabado + 3), "Setores agendados para Terça");
}

// When the outside check is on, it alone decides: F with the vehicle outside, S with it inside,
// even if the inside check is on as well. D therefore needs the outside check off, the inside one
// on and the vehicle inside. The eight cases are all the combinations of the three flags.
TEST(SetoresDia, RegraDaCorForaAntesDeDentro) {
  const struct {
    bool fora, dentro, veiculoDentro;
    const char* cor;
  } casos[] = {
      {true, false, false, "F"}, {true, false, true, "S"}, {false, true, true, "D"},  {false, true, false, "S"},
      {true, true, false, "F"},  {true, true, true, "S"},  {false, false, true, "S"}, {false, false, false, "S"},
  };
  for (const auto& c : casos) {
    const TCoresSetor cores{"S", "F", "D", c.fora, c.dentro};
    EXPECT_EQ(CorAtualSetor(cores, c.veiculoDentro), c.cor) << c.fora << c.dentro << c.veiculoDentro;
  }
}

// Both values are cut to their day before they are compared. 21:36 against midnight of the same
// date matches, while noon of the day before does not, although it is only 12 hours away.
TEST(SetoresDia, CumprimentoDoDiaPorQualquerHora) {
  const TDateTime dia = plataforma::CodificarData(2026, 12, 19);
  EXPECT_TRUE(CumprimentoDoDia(dia, dia + 14.0 / 24));
  EXPECT_TRUE(CumprimentoDoDia(dia + 0.9, dia));
  EXPECT_FALSE(CumprimentoDoDia(dia, dia - 0.5));
  EXPECT_FALSE(CumprimentoDoDia(dia, dia + 1));
}

TEST(SetoresDia, DuracoesMostramTodasAsHoras) {
  const double minuto = 1.0 / 1440;
  // Hours go on past 24, so 3.5 days are 84h. Minutes are cut, not rounded: 59.999 stays at 59.
  // The last case adds and takes away one second, which can leave the value a hair under 40
  // minutes; such a rounding error must not show as 39.
  const struct {
    double dias;
    const char* texto;
  } casos[] = {{40 * minuto, "00h40m"},     {0, "00h00m"},
               {1 + 70 * minuto, "25h10m"}, {3.5, "84h00m"},
               {59.999 * minuto, "00h59m"}, {(40 * minuto + 1.0 / 86400) - 1.0 / 86400, "00h40m"}};
  for (const auto& c : casos) EXPECT_EQ(HorasMinutos(c.dias), c.texto) << c.dias;
}

}  // namespace

namespace {

struct TAtividade {
  // An empty text leaves VALOR null, and that is how the calculation recognises the opening row.
  const char* Valor;  // "" the opening
  const char* Descricao;
  // Counted from the start at 06:00; a negative number puts the activity before the opening.
  double Minutos;
  // 0 leaves the field null, as in the opening row, which has no reading.
  int Odometro;
  bool Inoperante = false;
};

// Builds the activity table in memory, in the order given. DURACAO and DISTANCIA are left null:
// filling them is the work of CalcularAtividades, so an untouched row still shows "-" for both.
std::unique_ptr<Tabela> Atividades(const std::vector<TAtividade>& linhas) {
  auto t = std::make_unique<Tabela>("Atividades");
  std::vector<tabelas::DefCampo> campos;
  for (auto [n, tipo] : std::initializer_list<std::pair<const char*, TipoCampo>>{{"VALOR", TipoCampo::Texto},
                                                                                 {"DESCRICAO", TipoCampo::Texto},
                                                                                 {"DATAHORA", TipoCampo::DataHora},
                                                                                 {"DURACAO", TipoCampo::DataHora},
                                                                                 {"DISTANCIA", TipoCampo::Inteiro},
                                                                                 {"ODOMETRO", TipoCampo::Inteiro},
                                                                                 {"INOPERANTE", TipoCampo::Texto}}) {
    tabelas::DefCampo c;
    c.Nome = n;
    c.Tipo = tipo;
    campos.push_back(c);
  }
  t->CriarLocal(campos);
  const TDateTime inicio = plataforma::CodificarData(2026, 12, 18) + 0.25;
  for (const TAtividade& a : linhas) {
    t->Acrescentar();
    if (*a.Valor) t->DefinirValor("VALOR", a.Valor);
    t->DefinirValor("DESCRICAO", a.Descricao);
    t->DefinirValor("DATAHORA", inicio + a.Minutos / 1440);
    if (a.Odometro) t->DefinirValor("ODOMETRO", a.Odometro);
    t->DefinirValor("INOPERANTE", a.Inoperante ? "T" : "F");
    t->Gravar();
  }
  return t;
}

// "Descricao duracao distancia;" per row in order ("-" for an empty value).
std::string Linhas(Tabela& t) {
  std::string r;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    // A null is told apart from a computed zero, which would print as 00h00m or 0.
    const Valor& d = t.ValorCampo("DURACAO");
    const Valor& k = t.ValorCampo("DISTANCIA");
    r += t.ValorCampo("DESCRICAO").ComoTexto() + " " + (d.Nulo() ? "-" : HorasMinutos(d.ComoDecimal())) + " " +
         (k.Nulo() ? "-" : std::to_string(k.ComoInteiro())) + ";";
  }
  return r;
}

// An activity lasts until the next one, and its distance is the odometer difference over the
// factor, so the last row has neither. The totals split the durations by INOPERANTE.
TEST(SetoresDia, AtividadesDuracoesDistanciasETotais) {
  struct Caso {
    const char* nome;
    std::vector<TAtividade> linhas;
    // 0 means the vehicle has no factor of its own and 100 is used: (3520 - 1000) / 100 = 25.2,
    // kept as 25.
    double fator;
    const char* esperado;
    const char* emOperacao;
    const char* fora;
  };
  // In the third case COLETA runs from minute 5 to 65, 1 hour, and (1500 - 1000) / 10 = 50. QUEBRA
  // then takes 25h10m and counts as out of operation, and the second COLETA adds 10 minutes, so
  // 01h10m are in operation. In the fourth, the row before the opening gets no duration and enters
  // no total.
  const std::vector<Caso> casos = {
      {"two activities 40 minutes apart",
       {{"", "Abertura", 0, 0}, {"1", "COLETA", 10, 1000}, {"2", "DESCARGA", 50, 3520}},
       0,
       "Abertura - -;COLETA 00h40m 25;DESCARGA - -;",
       "00h40m",
       "00h00m"},
      {"only the opening", {{"", "Abertura", 0, 0}}, 0, "Abertura - -;", "00h00m", "00h00m"},
      {"a factor of its own, a stop out of operation and a run over a day",
       {{"", "Abertura", 0, 0},
        {"1", "COLETA", 5, 1000},
        {"3", "QUEBRA", 65, 1500, true},
        {"1", "COLETA", 65 + 25 * 60 + 10, 2000},
        {"2", "FIM", 65 + 25 * 60 + 20, 2100}},
       10,
       "Abertura - -;COLETA 01h00m 50;QUEBRA 25h10m 50;COLETA 00h10m 10;FIM - -;",
       "01h10m",
       "25h10m"},
      {"an activity before the opening gets nothing",
       {{"9", "ANTES", -30, 500}, {"", "Abertura", 0, 0}, {"1", "COLETA", 10, 1000}, {"2", "FIM", 20, 1100}},
       100,
       "ANTES - -;Abertura - -;COLETA 00h10m 1;FIM - -;",
       "00h10m",
       "00h00m"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    auto t = Atividades(c.linhas);
    // The rows are filled in place while the totals are returned, so the table has to be read
    // after this call.
    const TTotaisAtividades totais = CalcularAtividades(*t, c.fator);
    EXPECT_EQ(Linhas(*t), c.esperado);
    EXPECT_EQ(HorasMinutos(totais.EmOperacao), c.emOperacao);
    EXPECT_EQ(HorasMinutos(totais.ForaOperacao), c.fora);
  }
}

// A vehicle has one marker: a second one with the same code replaces the first instead of joining
// it, and a move along either axis alone counts as movement.
TEST(SetoresDia, UmMarcadorPorVeiculoEMovimentoEmQualquerEixo) {
  cliente::web::TListaVeiculosGoogle lista;
  auto primeiro = std::make_unique<cliente::web::TVeiculoGoogle>(7, 0);
  primeiro->Latitude = -23.5;
  TrocarMarcador(lista, std::move(primeiro));
  TrocarMarcador(lista, std::make_unique<cliente::web::TVeiculoGoogle>(8, 0));
  auto segundo = std::make_unique<cliente::web::TVeiculoGoogle>(7, 0);
  segundo->Latitude = -22.0;
  // The list takes over the marker, and the pointer returned is only a view of what it owns. The
  // first marker of vehicle 7 is gone after this, so pointers to it must not be used.
  const auto* novo = TrocarMarcador(lista, std::move(segundo));
  ASSERT_EQ(lista.Count(), 2);
  // Compares addresses and not positions, so an old marker updated with new values would not pass.
  EXPECT_EQ(lista.Buscar(7), novo);
  int setes = 0;
  for (int i = 0; i < lista.Count(); ++i)
    if (lista.GetItem(i)->Codigo == 7) {
      ++setes;
      EXPECT_EQ(lista.GetItem(i), novo);  // a scan finds the new one, not a stale copy
    }
  EXPECT_EQ(setes, 1);

  cliente::web::TVeiculoGoogle m(7, 0);
  m.Latitude = -23.5;
  m.Longitude = -46.6;
  // Only the latitude differs here and only the longitude in the next line, so a rule that needed
  // both axes to change would fail one of them.
  EXPECT_TRUE(PosicaoMudou(m, -23.49, -46.6));  // due north
  EXPECT_TRUE(PosicaoMudou(m, -23.5, -46.59));  // due east
  EXPECT_TRUE(PosicaoMudou(m, -23.4, -46.5));
  EXPECT_FALSE(PosicaoMudou(m, -23.5, -46.6));
}

}  // namespace

namespace {

// The grid's columns from the user's column permissions and the stored lists: the first set-up
// takes the defaults without "SETOR" (always shown, never stored) and writes them; a refused
// permission takes its keys out (15: shift and driver) and hides its columns; an emptied order
// takes the fallback; a stored order stands, a permitted column it leaves out is hidden, missing
// widths are "100".
TEST(SetoresDia, ColunasPorPermissaoEOrdemGuardada) {
  std::vector<std::string> todas;
  for (int p = 1; p <= 17; ++p) todas.push_back(std::to_string(p));
  std::vector<std::string> sem15;
  for (const auto& p : todas)
    if (p != "15") sem15.push_back(p);
  // The default columns in their order. NOMEMOTORISTA is last with 13 letters, so cutting 14
  // characters takes it off together with its separating space for the case without permission 15.
  const std::string doze =
      "SITUACAO STATUS ULTIMOEVENTO APELIDO MACROSETOR OPERACAO AGENDA CONTROLE DATAHORAVEICULO STATUSIGNICAO ALARMES "
      "NOMEMOTORISTA";
  const struct {
    const char* nome;
    // A reference, so the two permission lists have to outlive the table of cases.
    const std::vector<std::string>& permissoes;
    // False is the first set-up, which takes the defaults. True with an empty order means the
    // user's list was emptied, and the fallback leaves out NOMEMOTORISTA even though the
    // permission is there.
    bool recriado;
    const char *ordem, *larguras;
    std::string esperadaOrdem, esperadasLarguras;
    // Whether the result has to be stored: yes when defaults or the fallback were used, no when a
    // stored order was taken as it stands.
    bool gravar;
    // Names that must be, and must not be, among the hidden columns; the rest of the hidden list
    // is left open.
    std::vector<std::string> ocultosIncluem, ocultosExcluem;
  } casos[] = {
      {"first set-up, every permission",
       todas,
       false,
       "",
       "",
       doze,
       "88 94 100 64 112 112 124 64 100 94 94 64",
       true,
       {"Turno", "Placa"},
       {"NomeMotorista", "Situacao"}},
      {"first set-up without 15",
       sem15,
       false,
       "",
       "",
       doze.substr(0, doze.size() - 14),
       "88 94 100 64 112 112 124 64 100 94 94",
       true,
       {"Turno", "NomeMotorista"},
       {"Alarmes"}},
      {"emptied order",
       todas,
       true,
       "",
       "",
       "SITUACAO STATUS ULTIMOEVENTO APELIDO MACROSETOR OPERACAO AGENDA CONTROLE DATAHORAVEICULO STATUSIGNICAO ALARMES",
       "88 94 100 64 112 112 124 64 100 94 94",
       true,
       {"NomeMotorista"},
       {"Alarmes"}},
      {"stored order",
       todas,
       true,
       " STATUS,PLACA SITUACAO",
       "90 x",
       "STATUS PLACA SITUACAO",
       "90 x 100",
       false,
       {"UltimoEvento", "Alarmes", "NomeMotorista"},
       {"Placa", "Status"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The stored " STATUS,PLACA SITUACAO" mixes a leading blank, a comma and a space, and still
    // gives three columns. Its widths "90 x" fill the first two, with "x" kept as it is, and the
    // third gets "100".
    const TColunasSetores r = ConfigurarColunas(c.permissoes, c.recriado, c.ordem, c.larguras);
    EXPECT_EQ(JuntarLista(r.Ordem), c.esperadaOrdem);
    EXPECT_EQ(JuntarLista(r.Larguras), c.esperadasLarguras);
    EXPECT_EQ(r.Gravar, c.gravar);
    for (const auto& o : c.ocultosIncluem)
      EXPECT_NE(std::find(r.Ocultos.begin(), r.Ocultos.end(), o), r.Ocultos.end()) << o;
    for (const auto& o : c.ocultosExcluem)
      EXPECT_EQ(std::find(r.Ocultos.begin(), r.Ocultos.end(), o), r.Ocultos.end()) << o;
  }
  // Only the unaccented letters are raised, so the key keeps a small "í". A key typed fully in
  // capitals would not match it.
  EXPECT_EQ(ChaveColuna("Concluído"), "CONCLUíDO");
  EXPECT_EQ(LarguraPadraoColuna("MANUTENCAO"), 21);
  EXPECT_EQ(LarguraPadraoColuna("PLACA"), 80);
}

}  // namespace

// Each case writes one grid row and asks how one column's cell is painted: with a colour, plainly,
// or as the grid does by itself.
TEST(SetoresDia, CoresDasCelulasDaGrade) {
  using M = TPinturaCelula::TModo;
  // A fixed noon passed in as the current time, so the ages in hours below do not depend on the
  // clock.
  const TDateTime agora = 46000.5;
  // One row per case: the fields it sets, the column drawn and the painting expected.
  const struct {
    const char* nome;
    // Fields not listed stay null, and null matters: a CorAtual of 0 paints the status grey, while
    // no CorAtual leaves it plain.
    std::vector<std::pair<const char*, Valor>> valores;
    // An empty value is not treated alike in all columns: Agenda is painted plainly, while
    // Situacao is left to the grid.
    const char* campo;
    // An empty pair of braces is the default, the cell as the grid draws it. Colour numbers have
    // red in the lowest byte, so 0x0000FF is red. For UltimoEvento with limits 2 and 4, 3 hours
    // take the minimum colour, 5 hours the maximum one, and 1 hour leaves the grid's own. Exactly
    // 2 hours already count as the minimum, in spite of the rounding in the subtraction, and a
    // limit without a colour gives white.
    TPinturaCelula esperado;
  } casos[] = {
      {"ligada verde", {{"StatusIgnicao", Valor("Ligada")}}, "StatusIgnicao", {M::Cor, 0x008000u}},
      {"desligada vermelha", {{"StatusIgnicao", Valor("Desligada")}}, "StatusIgnicao", {M::Cor, 0x0000FFu}},
      {"ignição outra cinza", {{"StatusIgnicao", Valor("Sem sinal")}}, "StatusIgnicao", {M::Cor, 0x808080u}},
      {"ignição vazia plana", {}, "StatusIgnicao", {M::Plana}},
      {"3 h entre 2 e 4: mínima",
       {{"UltimoEvento", Valor(agora - 3.0 / 24)},
        {"TempoMinMacro", Valor(2)},
        {"TempoMaxMacro", Valor(4)},
        {"CorMinMacro", Valor("255")},
        {"CorMaxMacro", Valor("16711680")}},
       "UltimoEvento",
       {M::Cor, 255u}},
      {"2 h exatas: mínima",
       {{"UltimoEvento", Valor(agora - 2.0 / 24)},
        {"TempoMinMacro", Valor(2)},
        {"TempoMaxMacro", Valor(4)},
        {"CorMinMacro", Valor("255")}},
       "UltimoEvento",
       {M::Cor, 255u}},
      {"5 h: máxima",
       {{"UltimoEvento", Valor(agora - 5.0 / 24)},
        {"TempoMinMacro", Valor(2)},
        {"TempoMaxMacro", Valor(4)},
        {"CorMinMacro", Valor("255")},
        {"CorMaxMacro", Valor("16711680")}},
       "UltimoEvento",
       {M::Cor, 16711680u}},
      {"1 h: como a grade",
       {{"UltimoEvento", Valor(agora - 1.0 / 24)},
        {"TempoMinMacro", Valor(2)},
        {"TempoMaxMacro", Valor(4)},
        {"CorMinMacro", Valor("255")}},
       "UltimoEvento",
       {}},
      {"cor vazia é branca",
       {{"UltimoEvento", Valor(agora - 3.0 / 24)}, {"TempoMinMacro", Valor(2)}, {"TempoMaxMacro", Valor(4)}},
       "UltimoEvento",
       {M::Cor, 0xFFFFFFu}},
      {"sem atividade plana", {}, "UltimoEvento", {M::Plana}},
      {"status na cor atual", {{"Status", Valor("EM ROTA")}, {"CorAtual", Valor(65280)}}, "Status", {M::Cor, 65280u}},
      {"status cor 0 cinza", {{"Status", Valor("EM ROTA")}, {"CorAtual", Valor(0)}}, "Status", {M::Cor, 0x808080u}},
      {"status sem cor plano", {{"Status", Valor("EM ROTA")}}, "Status", {M::Plana}},
      {"turno na sua cor", {{"Turno", Valor("MANHA")}, {"CorTurno", Valor("65535")}}, "Turno", {M::Cor, 65535u}},
      {"turno sem cor", {{"Turno", Valor("MANHA")}}, "Turno", {}},
      {"situação como a grade", {}, "Situacao", {}},
      {"outra vazia plana", {}, "Agenda", {M::Plana}},
      {"outra com texto", {{"Agenda", Valor("DIARIA")}}, "Agenda", {}},
  };
  for (const auto& c : casos) {
    Tabela t("cdsSetores");
    t.CriarLocal(CamposSetores());
    t.Acrescentar();
    t.DefinirValor("Codigo", 1);
    for (const auto& [campo, valor] : c.valores) t.DefinirValor(campo, valor);
    t.Gravar();
    const TPinturaCelula p = PinturaCelula(t, 1, c.campo, agora);
    // Cast to int so that a failing case prints the modes as readable numbers.
    EXPECT_EQ(static_cast<int>(p.Modo), static_cast<int>(c.esperado.Modo)) << c.nome;
    EXPECT_EQ(p.Cor, c.esperado.Cor) << c.nome;
  }
}
