// The itineraries report's rules: the itinerary list's filters run by the table engine over a
// local list (vehicles under their own operation, the period's weekdays with the end date's own,
// once-only itineraries by their start), a weekly itinerary's dates and the stop times moved to
// them, the stops' counters, the summary's texts by time source, and the stops' computed texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/relatorios/operacionais/uItinerarios.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace {

namespace it = cliente::itinerarios;
using plataforma::CodificarData;
using plataforma::CodificarDataHora;
using plataforma::CodificarHora;
using tabelas::TipoCampo;

// The itinerary list as the screen keeps it, with the rows given.
struct Linha {
  // One operation and one vehicle per row. The selection works on the pair, so the same vehicle
  // under another operation counts as a different choice.
  int codigo, veiculo, operacao;
  const char* semanal;
  // Weekday from 0 for Sunday, read for rows marked "T". The "F" rows leave it at 0, which must
  // not make them count as Sunday itineraries.
  int dia;
  // Start of a once-only itinerary. Weekly rows keep 0, a date far before the period, so they can
  // pass only through their weekday.
  TDateTime inicio;
};

// Builds a fresh local table from the rows, lets the table engine evaluate the filter text and
// returns the codes that remain, in the order the walk meets them. The filter is thus tested by
// its effect, and its exact wording is free to change.
std::vector<int> Filtrados(const std::vector<Linha>& linhas, const std::string& filtro) {
  tabelas::Tabela t;
  t.CriarLocal({{"CODIGO", TipoCampo::Inteiro},
                {"CODIGOVEICULO", TipoCampo::Inteiro},
                {"CODIGOOPERACAO", TipoCampo::Inteiro},
                {"USAR_DIASSEMANA", TipoCampo::Texto, 1},
                {"DIA_SEMANA", TipoCampo::Inteiro},
                {"DATAHORA_INICIO", TipoCampo::DataHora}});
  t.DefinirRegistrarAlteracoes(false);
  for (const auto& l : linhas) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", l.codigo);
    t.DefinirValor("CODIGOVEICULO", l.veiculo);
    t.DefinirValor("CODIGOOPERACAO", l.operacao);
    t.DefinirValor("USAR_DIASSEMANA", std::string(l.semanal));
    t.DefinirValor("DIA_SEMANA", l.dia);
    t.DefinirValor("DATAHORA_INICIO", l.inicio);
    t.Gravar();
  }
  // The text is set before filtering is switched on, and the walk below then meets just the rows
  // that pass.
  t.DefinirFiltro(filtro);
  t.DefinirFiltrado(true);
  std::vector<int> r;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) r.push_back(static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
  return r;
}

// 16/02/2011 is a Wednesday.
const TDateTime kQuarta = CodificarData(2011, 2, 16);

// One selection object is changed step by step through the test, so each expectation depends on
// the additions and removals above it.
TEST(Itinerarios, ListaPorVeiculoEOperacaoEPeriodo) {
  const std::vector<Linha> linhas = {
      {1, 30, 1, "T", 2, 0},                                   // Tuesday, vehicle 30 under operation 1
      {2, 30, 2, "T", 2, 0},                                   // the same vehicle under operation 2
      {3, 31, 1, "T", 0, 0},                                   // Sunday, vehicle 31
      {4, 30, 1, "F", 0, CodificarDataHora(2011, 2, 17, 10)},  // once, inside
      {5, 30, 1, "F", 0, CodificarDataHora(2011, 2, 23, 10)},  // once, after the end
      {6, 30, 1, "T", 3, 0},                                   // Wednesday
  };
  // The period runs from Wednesday 16/02 08:00 to Tuesday 22/02 18:00. That is six days and ten
  // hours, yet it touches seven dates, so the end date's weekday has to be counted by date and not
  // by whole elapsed days.
  const TDateTime ini = kQuarta + CodificarHora(8, 0, 0), fim = kQuarta + 6 + CodificarHora(18, 0, 0);
  it::TVeiculosSelecionados s;
  // An empty selection gives no condition at all, which means no restriction by vehicle. An empty
  // list of codes, tested at the end, means the opposite.
  EXPECT_EQ(it::MontarFiltroVeiculos(s), "");
  s.Adicionar({30, 1});
  // Wednesday 08:00 to Tuesday 18:00: the Tuesday itinerary belongs to the period.
  EXPECT_EQ(Filtrados(linhas, it::FiltroItinerarios(s, ini, fim)), (std::vector<int>{1, 4, 6}));
  s.Adicionar({31, 1});
  s.Adicionar({30, 2});
  // The repeated pair is ignored: four additions up to here leave three entries.
  s.Adicionar({30, 2});
  EXPECT_EQ(s.Itens().size(), 3u);
  // {30, 2} comes after {31, 1} although its vehicle number is lower, because operation 2 follows
  // operation 1.
  EXPECT_EQ(s.Itens().back(), (it::TVeiculoOperacao{30, 2})) << "kept in operation order";
  // Rows 2 and 3 join through their own pairs. Row 5 stays out: its vehicle is selected, but it
  // starts on 23/02, a day after the period ends.
  EXPECT_EQ(Filtrados(linhas, it::FiltroItinerarios(s, ini, fim)), (std::vector<int>{1, 2, 3, 4, 6}));
  s.Remover({30, 1});
  // Taking away {30, 1} drops rows 1, 4 and 6 together, while row 2 stays, since vehicle 30 is
  // still selected under operation 2.
  EXPECT_EQ(Filtrados(linhas, it::FiltroItinerarios(s, ini, fim)), (std::vector<int>{2, 3}));
  // One day: its weekday alone; the once-only by its start within the hours.
  s.Adicionar({30, 1});
  // 17/02 is a Thursday, a weekday that none of the weekly rows has, so only row 4 remains, with
  // its start at 10:00 between 09:00 and 11:00.
  EXPECT_EQ(Filtrados(linhas, it::FiltroItinerarios(s, kQuarta + 1 + CodificarHora(9, 0, 0),
                                                    kQuarta + 1 + CodificarHora(11, 0, 0))),
            (std::vector<int>{4}));
  // No vehicle: the period alone.
  s.Limpar();
  EXPECT_EQ(Filtrados(linhas, it::FiltroItinerarios(s, ini, fim)), (std::vector<int>{1, 2, 3, 4, 6}));
  // Weekdays come in the order of the dates and wrap from 6 to 0. Wednesday is 3, and the end
  // date's Tuesday, 2, closes the list.
  EXPECT_EQ(it::DiasDoPeriodo(ini, fim), (std::vector<int>{3, 4, 5, 6, 0, 1, 2}));
  EXPECT_EQ(Filtrados(linhas, it::MontarFiltroCodigos("CODIGO", {2, 5})), (std::vector<int>{2, 5}));
  // No codes must match no rows. If the filter came back empty here, the table would show its
  // whole content.
  EXPECT_TRUE(Filtrados(linhas, it::MontarFiltroCodigos("CODIGO", {})).empty());
}

// Covers how a weekday becomes concrete dates within a period, and then how a stored stop time is
// carried to one of those dates.
TEST(Itinerarios, DatasDoSemanalEParadasNasDatas) {
  struct Caso {
    const char* nome;
    TDateTime ini, fim;
    int dia;
    std::vector<TDateTime> datas;
  };
  const TDateTime fev1 = CodificarData(2011, 2, 1);  // a Tuesday
  // Only the dates of the two limits matter. In the last case the period ends on 08/02 at midnight
  // and that Tuesday still counts; in the one before it, 16/02 to 18/02 ends a day short of
  // Saturday, 6.
  const Caso casos[] = {
      {"Sunday, Wednesday to next Tuesday",
       kQuarta + CodificarHora(8, 0, 0),
       kQuarta + 6 + CodificarHora(18, 0, 0),
       0,
       {CodificarData(2011, 2, 20)}},
      {"four Tuesdays",
       fev1,
       CodificarData(2011, 2, 28) + CodificarHora(23, 59, 0),
       2,
       {fev1, fev1 + 7, fev1 + 14, fev1 + 21}},
      {"one day is its date whatever the weekday", kQuarta, kQuarta + CodificarHora(23, 59, 0), 5, {kQuarta}},
      {"no matching day", kQuarta, kQuarta + 2, 6, {}},
      {"a last Tuesday at the end date", fev1 + 1, fev1 + 7 + CodificarHora(0, 0, 0), 2, {fev1 + 7}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The vectors are compared whole, so the dates must be midnights, in ascending order and
    // without repeats.
    EXPECT_EQ(it::DatasSemanais(c.ini, c.fim, c.dia), c.datas);
  }
  const TDateTime chegada = CodificarDataHora(2010, 5, 3, 14, 30);
  // The day comes from the second argument and the time of day from the first: 03/05/2010 14:30
  // carried to 01/02 plus 14 days gives 15/02/2011 14:30.
  EXPECT_DOUBLE_EQ(it::NaData(chegada, fev1 + 14), CodificarDataHora(2011, 2, 15, 14, 30));
}

TEST(Itinerarios, CopiasDasParadasPorData) {
  // Two stops as the stop table gives them, the check column and a computed one among the fields.
  tabelas::Tabela paradas;
  paradas.CriarLocal({{.Nome = "CODIGO", .Tipo = TipoCampo::Inteiro, .Chave = true},
                      {.Nome = "POSICAO", .Tipo = TipoCampo::Inteiro},
                      {.Nome = "SELECIONADO", .Tipo = TipoCampo::Texto, .Tamanho = 1},
                      {.Nome = "DATAHORA_CHEGADA", .Tipo = TipoCampo::DataHora},
                      {.Nome = "DATAHORA_SAIDA", .Tipo = TipoCampo::DataHora},
                      {.Nome = "CHEGADA", .Tipo = TipoCampo::Texto, .Tamanho = 20, .Calculado = true}});
  paradas.DefinirRegistrarAlteracoes(false);
  const TDateTime fev1 = CodificarData(2011, 2, 1);
  // Stop 10 arrives at 08:30 and leaves at 08:45; stop 11 arrives at 09:30 and has no departure,
  // which leaves that field null for the check further down.
  for (int i = 0; i < 2; ++i) {
    paradas.Acrescentar();
    paradas.DefinirValor("CODIGO", 10 + i);
    paradas.DefinirValor("POSICAO", i);
    paradas.DefinirValor("DATAHORA_CHEGADA", CodificarDataHora(2010, 5, 3, 8 + i, 30));
    if (i == 0) paradas.DefinirValor("DATAHORA_SAIDA", CodificarDataHora(2010, 5, 3, 8, 45));
    paradas.Gravar();
  }
  // The copies' layout is derived from the stop table's own fields: the check column and the
  // computed column are dropped, the rest keep their order, and "Ordem" is added at the end to
  // tell one date's copies from another's.
  const auto campos = it::CamposCopiasParadas(paradas.Campos());
  std::vector<std::string> nomes;
  for (const auto& c : campos) nomes.push_back(c.Nome);
  EXPECT_EQ(nomes, (std::vector<std::string>{"CODIGO", "POSICAO", "DATAHORA_CHEGADA", "DATAHORA_SAIDA", "Ordem"}));
  tabelas::Tabela copias;
  copias.CriarLocal(campos);
  copias.DefinirRegistrarAlteracoes(false);
  const auto datas = it::DatasSemanais(fev1, CodificarData(2011, 2, 28) + CodificarHora(23, 59, 0), 2);
  // "Ordem" starts at 1 for the first date, which leaves 0 free for copies made without a date.
  // The source table is walked again on each call, so a call must not depend on where the previous
  // one left its cursor.
  for (size_t k = 0; k < datas.size(); ++k) it::PopularParadas(paradas, copias, static_cast<int32_t>(k + 1), datas[k]);
  it::PopularParadas(paradas, copias, 0);
  // Five passes over two stops: four Tuesdays and the one without a date.
  ASSERT_EQ(copias.QuantidadeRegistros(), 10);
  // Records count from 1 and each pass adds two, so the fourth date starts at 3 * 2 + 1 = 7.
  copias.IrParaRegistro(7);  // the fourth date's first stop
  EXPECT_EQ(copias.ValorCampo("Ordem").ComoInteiro(), 4);
  EXPECT_EQ(copias.ValorCampo("CODIGO").ComoInteiro(), 10);
  // Only the day moves, from 03/05/2010 to 22/02/2011; the 08:30 is kept.
  EXPECT_DOUBLE_EQ(copias.ValorCampo("DATAHORA_CHEGADA").ComoDecimal(), CodificarDataHora(2011, 2, 22, 8, 30));
  EXPECT_DOUBLE_EQ(copias.ValorCampo("DATAHORA_SAIDA").ComoDecimal(), CodificarDataHora(2011, 2, 22, 8, 45));
  copias.IrParaRegistro(8);
  // Moving a null time as if it were 0 would give 22/02/2011 00:00, a departure that was never
  // recorded.
  EXPECT_TRUE(copias.ValorCampo("DATAHORA_SAIDA").Nulo()) << "an empty departure stays empty";
  copias.IrParaRegistro(9);  // without a date: as they are
  EXPECT_EQ(copias.ValorCampo("Ordem").ComoInteiro(), 0);
  EXPECT_DOUBLE_EQ(copias.ValorCampo("DATAHORA_CHEGADA").ComoDecimal(), CodificarDataHora(2010, 5, 3, 8, 30));
}

// Checks the counters on two sets of stops and then uses the first set's counters for the summary,
// so a change to the first set also changes the texts expected below.
TEST(Itinerarios, ContagemDasParadas) {
  // Times are fractions of a day, so one hour is 1/24.
  const double h = 1.0 / 24;
  // The stop at position -2 is off the route: its client and its five hours must appear in no
  // counter.
  const it::TParada paradas[] = {
      {0, "C", "CLIENTE A", 7, 0, h},     {1, "R", "REFERENCIA", 0, 12, h},
      {2, "L", "UM LUGAR", 0, -1, h},     {3, "L", "PASSAGEM OBRIGATóRIA", 0, -1, h},  // only a to z change case
      {4, "DN", "DESCANSO", 0, 0, 2 * h}, {-2, "C", "FORA DA ROTA", 9, 0, 5 * h},
  };
  it::TContagem c;
  for (const auto& p : paradas) it::Contar(c, p);
  EXPECT_EQ(c.Clientes, 1);
  EXPECT_EQ(c.Referencias, 1);
  // Two stops have type "L" but one place is counted: the passage is recognised by its description
  // and left out of the places.
  EXPECT_EQ(c.Localidades, 1);
  EXPECT_EQ(c.Descansos, 1);
  // One hour each from the client, the reference, the place and the passage. The tolerance allows
  // for adding fractions of 1/24.
  EXPECT_NEAR(c.TempoAtendimento, 4 * h, 1e-12) << "the passage's stay is service time";
  EXPECT_NEAR(c.TempoDescanso, 2 * h, 1e-12);

  // As the planner stores them: a place and a passage with no reference at all (read as 0), and
  // rest stops moved ("DD") or with their stay changed ("DE").
  const it::TParada gravadas[] = {
      {0, "O", "GARAGEM", 0, 0, 0},     {1, "S", "UM LUGAR", 0, 0, h},        {2, "S", "PASSAGEM OBRIGATóRIA", 0, 0, 0},
      {3, "S", "REFERENCIA", 0, 12, h}, {4, "DD", "DESCANSO 1", 0, 0, 3 * h}, {5, "DE", "DESCANSO 2", 0, 0, 4 * h},
      {6, "D", "FIM", 0, 0, 0},
  };
  it::TContagem g;
  for (const auto& p : gravadas) it::Contar(g, p);
  EXPECT_EQ(g.Clientes, 0);
  EXPECT_EQ(g.Referencias, 1);
  EXPECT_EQ(g.Localidades, 3);
  // "DD" and "DE" count as rest stops just as "DN" does above, while the closing stop's plain "D"
  // does not.
  EXPECT_EQ(g.Descansos, 2);
  // One hour at the place and one at the reference; the passage and the two ends have no stay.
  EXPECT_NEAR(g.TempoAtendimento, 2 * h, 1e-12);
  EXPECT_NEAR(g.TempoDescanso, 7 * h, 1e-12);

  it::TItinerario r;
  r.Codigo = 5;
  r.NomeItinerario = "ROTA NORTE";
  r.NomeVeiculo = "CAMINHAO 30";
  r.Identificador = "030";
  r.Categoria = 7;
  r.PrecoCombustivel = 12.5;
  r.ConsumoMedio = 3.25;
  r.DistanciaTotal = 42.125;
  r.NumeroPedagios = 2;
  r.TipoItinerario = "D";
  r.TempoTotal = 1 + 2.5 * h;
  // Set to a value unlike TempoTotal, so that reading the wrong source under Google would show in
  // the texts.
  r.TempoTotalCalibrador = 10 * h;
  const auto s = it::GerarResumo(r, c, it::TFonteTempo::Google, 0, CodificarData(2011, 2, 16));
  EXPECT_EQ(s.ParadaEntregaColeta, "3");
  EXPECT_EQ(s.NomeItinerario, "ROTA NORTE - Google");
  EXPECT_EQ(s.NomeVeiculo, "030 - CAMINHAO 30");
  EXPECT_EQ(s.DataItinerario, "16/02/2011");
  EXPECT_EQ(s.TempoTotal, "1 dia 02h30m");
  // Moving time is the total less service and rest: 26h30m - 4h - 2h = 20h30m. It falls below a
  // day, so the day part disappears from the text.
  EXPECT_EQ(s.TempoMovimento, "20h30m");
  EXPECT_EQ(s.VelocidadeMedia, "Velocidade Média Urbana");
  EXPECT_EQ(s.PrecoComustivel, "R$ 12.50");
  // 3.25 and 42.125 are exact in binary, so these two lines fix the rounding of a true half: it
  // goes up, to 3.3 and 42.13. The decimal separator is a point.
  EXPECT_EQ(s.ConsumoMedio, "3.3 Km/L");
  EXPECT_EQ(s.DistanciaTotal, "42.13 Km");
  // Figures that were not filled in are written as zero with their unit, not left blank.
  EXPECT_EQ(s.CustoTotal, "R$ 0.00");
  EXPECT_EQ(s.CombustivelConsumo, "0.00 L");
  EXPECT_EQ(s.PedagioNumero, "2");
  EXPECT_EQ(s.Categoria, "Caminhão leve, furgão e cavalo mecânico (dois eixos duplos)");
  // Stopped time is service plus rest, 4h + 2h, and the two lines below give its parts.
  EXPECT_EQ(s.TempoParado, "06h00m");
  EXPECT_EQ(s.TempoEntregaColeta, "04h00m");
  EXPECT_EQ(s.tempoDescanso, "02h00m");
}

// The same itinerary holds three different totals, 1h or none simulated, 2h from the calibrator
// and 3h from Google, so the text shows which source was read.
TEST(Itinerarios, ResumoPorFonteDoTempo) {
  const double h = 1.0 / 24, m = h / 60;
  it::TContagem c;
  // Fifteen minutes of service and no rest, taken off the chosen total to give the moving time: 1h
  // gives 45m00s, 2h gives 01h45m and 3h gives 02h45m.
  c.TempoAtendimento = 15 * m;
  struct Caso {
    const char* nome;
    it::TFonteTempo fonte;
    const char* tipo;
    // Simulated total in days. Zero means that no simulation was run, and the time and speed texts
    // then say so instead of showing 0.
    double simulado;
    const char *fonteTexto, *total, *movimento, *velocidade;
  };
  const Caso casos[] = {
      {"simulator never simulated", it::TFonteTempo::Simulador, "D", 0, "Simulador", "Não Simulado", "Não Simulado",
       "Não Simulado"},
      {"simulator", it::TFonteTempo::Simulador, "D", h, "Simulador", "01h00m", "45m00s", "48 Km/H"},
      {"calibrator", it::TFonteTempo::Calibrador, "D", 0, "Calibrador", "02h00m", "01h45m",
       "Velocidade Média Calibrador"},
      // A road itinerary under "Google": the calibrator's total and a moving time that follows it.
      {"Google, road", it::TFonteTempo::Google, "R", 0, "Calibrador", "02h00m", "01h45m",
       "Velocidade Média Calibrador"},
      {"Google, weekly", it::TFonteTempo::Google, "S", 0, "Google", "03h00m", "02h45m", "Velocidade Média Urbana"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    it::TItinerario r;
    r.NomeItinerario = "I";
    r.TipoItinerario = k.tipo;
    // The numeric speed appears under the simulator only; the other sources print a fixed
    // description in its place.
    r.VelocidadeMedia = 48;
    r.TempoTotalSimulado = k.simulado;
    r.TempoTotalCalibrador = 2 * h;
    r.TempoTotal = 3 * h;
    const auto s = it::GerarResumo(r, c, k.fonte, 1, 0);
    // The name carries the source actually used, not the one asked for: a road itinerary requested
    // under Google is labelled "Calibrador".
    EXPECT_EQ(s.NomeItinerario, std::string("I - ") + k.fonteTexto);
    EXPECT_EQ(s.TempoTotal, k.total);
    EXPECT_EQ(s.TempoMovimento, k.movimento);
    EXPECT_EQ(s.VelocidadeMedia, k.velocidade);
  }
  // Categories run from 1 to 14. These lines check both ends and the first value beyond each,
  // which gives an empty text.
  EXPECT_EQ(it::TextoCategoria(1), "Motocicletas, motonetas e bicicletas a motor");
  EXPECT_EQ(it::TextoCategoria(14), "Caminhão com reboque e cavalo mecânico com semi-reboque (nove eixos duplos)");
  EXPECT_EQ(it::TextoCategoria(0), "");
  EXPECT_EQ(it::TextoCategoria(15), "");
}

// Stop a has the key and address but no window or arrival; stop b has the window and arrival but
// no key, address or stay. Between them, most writers are seen with a value and without one.
TEST(Itinerarios, TextosDasParadas) {
  const double h = 1.0 / 24, m = h / 60;
  it::TParadaImpressa a;
  a.Posicao = 0;
  a.Descricao = "CLIENTE A";
  a.ChaveEstrangeira = "X9";
  a.Endereco = "RUA UM";
  a.CidadeEstado = "CIDADE/UF";
  a.Permanencia = 20 * m;
  a.TempoAcumulado = 0;
  it::TParadaImpressa b;
  b.Posicao = 1;
  b.Descricao = "CLIENTE B";
  b.DistanciaAcumulada = 12.345;
  // The accumulated time of 65 minutes includes the 20 minutes spent at stop a, which the leg's
  // text has to take off again.
  b.TempoAcumulado = h + 5 * m;
  b.Permanencia = 0;
  b.JanelaInicio = CodificarHora(8, 0, 0);
  b.JanelaTermino = CodificarHora(8, 30, 0);
  b.Chegada = CodificarDataHora(2011, 3, 5, 14, 30);
  EXPECT_EQ(it::TextoIntervalo(a, a), "") << "the first stop has no leg";
  // The leg is the difference between the two stops: 12.345 - 0 Km, and 65 - 0 - 20 = 45 minutes.
  // The current stop goes first and the previous one second.
  EXPECT_EQ(it::TextoIntervalo(b, a), "12.35 Km em 45m00s");
  EXPECT_EQ(it::TextoDescricao(a), "CLIENTE A - X9      RUA UM       CIDADE/UF");
  // Without a key the dash goes too, but the fixed gaps before the address and the city stay as
  // trailing blanks.
  EXPECT_EQ(it::TextoDescricao(b), "CLIENTE B             ");
  EXPECT_EQ(it::TextoJanela(a), "");
  EXPECT_EQ(it::TextoJanela(b), "08h00m   até   08h30m");
  EXPECT_EQ(it::TextoInstante(b.Chegada), "05/03 - 14h30m");
  // A date of zero stands for no instant and gives an empty text, not the calendar's first day.
  EXPECT_EQ(it::TextoInstante(0), "");
  EXPECT_EQ(it::TextoPermanencia(a), "20m00s");
  EXPECT_EQ(it::TextoPermanencia(b), "");
  EXPECT_EQ(it::TextoDistanciaAcumulada(a), "");
  EXPECT_EQ(it::TextoDistanciaAcumulada(b), "12.35 Km");
  EXPECT_EQ(it::TextoTempoAcumulado(a), "");
  EXPECT_EQ(it::TextoTempoAcumulado(b), "01h05m");
  // Only the first marker becomes the dash; a second one in the same text stays as it came.
  EXPECT_EQ(it::TextoInstrucao("<div class=\"google_impnote\">Pedágio<div class=\"google_impnote\">"),
            " - Pedágio<div class=\"google_impnote\">");
  EXPECT_EQ(it::TextoInstrucao("Vire à direita"), "Vire à direita");
}

// Covers the checks made before printing, from a single hour field to the whole request.
TEST(Itinerarios, VerificacoesEOpcoes) {
  EXPECT_EQ(it::VerificarHora("25:00"), "Hora está em formato inválido");
  EXPECT_EQ(it::VerificarHora("23:59"), "");
  const auto invertido = it::ValidarPeriodos("17/02/2011", "08:00", "16/02/2011", "18:00");
  EXPECT_FALSE(invertido.Valido);
  EXPECT_EQ(invertido.Mensagem, "Período Inicial não pode ser maior que o Período Final!");
  // "8h" cannot be read as an hour, so the period is invalid with no message. A caller has to look
  // at Valido, since an empty message alone does not mean that the period is good.
  const auto ruim = it::ValidarPeriodos("16/02/2011", "8h", "16/02/2011", "18:00");
  EXPECT_FALSE(ruim.Valido);
  EXPECT_EQ(ruim.Mensagem, "") << "a field that does not read says nothing";
  const auto bom = it::ValidarPeriodos("16/02/2011", "08:00", "22/02/2011", "18:00");
  ASSERT_TRUE(bom.Valido);
  EXPECT_DOUBLE_EQ(bom.Fim, CodificarDataHora(2011, 2, 22, 18));

  // With nothing marked, the itinerary and the summary are switched on. One marked box is enough
  // to keep the choice as it was read, as the last two checks show.
  const auto lidas = it::OpcoesLidas({false, false, false});
  EXPECT_TRUE(lidas.Itinerario && lidas.Resumo);
  EXPECT_FALSE(lidas.Instrucoes);
  EXPECT_TRUE(it::OpcoesLidas({false, false, true}).Instrucoes);
  EXPECT_FALSE(it::OpcoesLidas({false, false, true}).Resumo);

  // A request that passes every check. The cases below copy it and spoil one condition at a time,
  // so a message can come only from that condition.
  it::TPedidoImpressao p{true, bom, 2, 1, {true, false, false}};
  struct Caso {
    const char* nome;
    // A plain function pointer, which works because the lambdas below capture nothing.
    void (*mudar)(it::TPedidoImpressao&);
    const char* mensagem;
    bool imprime;
  };
  const Caso casos[] = {
      {"everything", [](it::TPedidoImpressao&) {}, "", true},
      {"no vehicle", [](it::TPedidoImpressao& x) { x.VeiculoMarcado = false; },
       "Selecione pelo menos um veículo para visualizar o relatório", false},
      {"start after end",
       [](it::TPedidoImpressao& x) {
         // The period's own message must come through unchanged, so an arbitrary "M" is enough to
         // show it.
         x.Periodo.Valido = false;
         x.Periodo.Mensagem = "M";
       },
       "M", false},
      {"none listed", [](it::TPedidoImpressao& x) { x.ItinerariosListados = 0; },
       "Escolha pelo menos um itinerário para imprimir.", false},
      {"no box",
       [](it::TPedidoImpressao& x) {
         x.Opcoes = {false, false, false};
       },
       "Escolha pelo menos uma das opções entre \"Itinerário\", \"Resumo\" e \"Instruções\".", false},
      {"none checked", [](it::TPedidoImpressao& x) { x.ItinerariosMarcados = 0; },
       "Escolha pelo menos um itinerário para imprimir.", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto x = p;
    c.mudar(x);
    // Starts as the opposite of the expected result, so the check fails if the call leaves the
    // flag untouched.
    bool imprime = !c.imprime;
    EXPECT_EQ(it::VerificarImpressao(x, imprime), c.mensagem);
    EXPECT_EQ(imprime, c.imprime);
  }
}

}  // namespace
