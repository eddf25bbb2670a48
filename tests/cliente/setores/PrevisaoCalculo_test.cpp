// The forecast screens' figures apart from their widgets: delay texts (partial and total, a day
// or more), times, situation, percentage travelled, the partial in progress, the colour by the
// time tolerances, the ended run's estimate, the partials table's rows and the stored widths.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cliente/setores/uPrevisaoCalculo.h"
#include "cliente/setores/uPrevisaoSetores.h"

namespace {

using namespace cliente::setores;

// Checks the calculations that turn a run's numbers into texts, colours, rows, balloons and route
// pieces, with no widget or server involved. Times and delays are fractions of a day, hence these
// two constants, and distances of the partials are plain numbers in the plan's unit. Where a test
// walks a table of cases, the inputs sit beside the expected results, and boundary values are
// listed next to the ordinary ones.
constexpr double kHora = 1.0 / 24, kMinuto = 1.0 / 1440;

TEST(PrevisaoCalculo, TextosDeAtrasoDeParcialETotal) {
  struct Caso {
    double Dias;
    const char* Parcial;
    const char* Total;
  };
  // Hours run past 24 instead of wrapping: 1.1 days is 26.4 hours, so "26:24". The partial and
  // total texts differ in these cases only at zero, where the total carries a minus sign.
  const Caso casos[] = {
      {-0.25, "-06:00", "-06:00"},         {0.25, "06:00", "06:00"},  {0, "00:00", "-00:00"},
      {-0.1, "-02:24", "-02:24"},          {kHora, "01:00", "01:00"}, {1.1, "26:24", "26:24"},
      {-1.1, "-26:24", "-26:24"},          {2.0, "48:00", "48:00"},   {15 * kMinuto, "00:15", "00:15"},
      {-15 * kMinuto, "-00:15", "-00:15"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(TextoAtraso(c.Dias), c.Parcial) << c.Dias;
    EXPECT_EQ(TextoAtrasoTotal(c.Dias), c.Total) << c.Dias;
  }
}

TEST(PrevisaoCalculo, TemposSituacaoPorcentagemEParcialAtual) {
  EXPECT_EQ(TextoTempo(8 * kHora + 5 * kMinuto), "08h05m");
  EXPECT_EQ(TextoTempo(45000 + 30 * kMinuto), "00h30m");  // a date-time: only its time of day
  EXPECT_EQ(SituacaoPrevisao("ATIVO"), "ABERTO");
  EXPECT_EQ(SituacaoPrevisao("FECHADO"), "FECHADO");

  struct Porc {
    double Percorrida, Prevista, Esperada;
  };
  // 2 of 8 gives 25. 9 of 8 would be 112.5 and is held at 100, and a planned distance of 0 gives 0
  // instead of a division by zero.
  for (const Porc& p : {Porc{2, 8, 25}, Porc{9, 8, 100}, Porc{8, 8, 100}, Porc{3, 0, 0}, Porc{0, 0, 0}})
    EXPECT_DOUBLE_EQ(PorcentagemDistancia(p.Percorrida, p.Prevista), p.Esperada) << p.Percorrida << "/" << p.Prevista;

  struct Parcial {
    bool Fechado;
    std::array<bool, 4> Fechadas;
    int Esperada;
    const char* Texto;
  };
  // The current partial is the first one not closed, so a closed second partial after an open
  // first still gives 1. A closed run, or four closed partials, gives 0, which reads "Finalizado".
  const Parcial parciais[] = {
      {false, {false, false, false, false}, 1, "1ª"},     {false, {true, false, false, false}, 2, "2ª"},
      {false, {true, true, false, false}, 3, "3ª"},       {false, {true, true, true, false}, 4, "4ª"},
      {false, {true, true, true, true}, 0, "Finalizado"}, {true, {true, false, false, false}, 0, "Finalizado"},
      {false, {false, true, false, false}, 1, "1ª"},
  };
  for (const Parcial& p : parciais) {
    const int n = CalcularParcialAtual(p.Fechado, p.Fechadas);
    EXPECT_EQ(n, p.Esperada);
    EXPECT_EQ(TextoParcialAtual(n), p.Texto);
  }
}

TEST(PrevisaoCalculo, CorPelaToleranciaDeTempoComparaOValorDoAtraso) {
  TCoresPrevisao cores;
  cores.Padrao = 0x008000;
  cores.TmpMin = 0x00FFFF;
  cores.TmpMax = 0x0000FF;
  cores.Fechado = 0x404040;
  // Tolerances use the same unit as the delay, days, so the two compare directly.
  cores.TolerTmpMin = 30 * kMinuto;
  cores.TolerTmpMax = 2 * kHora;
  struct Caso {
    double Atraso;
    bool Fechado;
    int64_t Esperada;
    const char* Porque;
  };
  // Each limit belongs to the milder colour, and only whole minutes count: 30 minutes and 20
  // seconds still compares as 30. The delay's number is compared, not its text, and a closed run
  // takes its colour before any tolerance applies.
  const Caso casos[] = {
      {30 * kMinuto, false, cores.Padrao, "equal to the minimum stays on the default"},
      {31 * kMinuto, false, cores.TmpMin, "a minute more"},
      {2 * kHora, false, cores.TmpMin, "equal to the maximum stays on the minimum colour"},
      {2 * kHora + kMinuto, false, cores.TmpMax, "beyond the maximum"},
      {1.1, false, cores.TmpMax, "a day or more is late beyond every tolerance"},
      {1.0 + 10 * kMinuto, false, cores.TmpMax, "a wrapped text would read 00:10"},
      {-0.5, false, cores.Padrao, "early"},
      {0, false, cores.Padrao, "on time"},
      {1.1, true, cores.Fechado, "closed whatever the delay"},
      {30 * kMinuto + 20.0 / 86400, false, cores.Padrao, "seconds the text does not show"},
  };
  for (const Caso& c : casos) EXPECT_EQ(CorSetor(cores, c.Atraso, c.Fechado), c.Esperada) << c.Porque;
}

TEST(PrevisaoCalculo, EstimativaDasParciaisAbertasDeUmaCorridaEncerrada) {
  // The share of the plan still to travel is applied to the time: (8 - 2) / 8 of 60 minutes is 45.
  EXPECT_EQ(EstimativaParcial(2, 8, kHora), "00:45");
  EXPECT_EQ(EstimativaParcial(0, 0, kHora), "00:00");   // no planned distance
  EXPECT_EQ(EstimativaParcial(10, 8, kHora), "00:00");  // done beyond the plan: below zero

  TParciaisPrevisao p;
  p.Fechado = true;
  p.Fechada = {true, true, false, false};
  p.Atraso = {-15 * kMinuto, 0.25, 0.5, 0};
  p.TmpCalc = {kHora, 2 * kHora, 3 * kHora, 4 * kHora};
  p.DistCalc = {8, 8, 8, 0};
  p.DistExec = {8, 8, 2, 0};
  // Partial 3 has 6 of 8 left, which on partial 1's one hour gives 00:45; its own 3 hours would
  // have given 02:15. Its stored delay of 0.5 is ignored while the run is closed, and partial 4
  // has no planned distance, so it gets zero.
  const auto textos = TextosAtrasoParciais(p);
  EXPECT_EQ(textos[0], "-00:15");  // closed: its own delay
  EXPECT_EQ(textos[1], "06:00");
  EXPECT_EQ(textos[2], "00:45");  // open: the estimate on partial 1's planned time
  EXPECT_EQ(textos[3], "00:00");
  p.Fechado = false;
  // With the run open again, the same partial shows its stored delay: 0.5 day is 12 hours.
  EXPECT_EQ(TextosAtrasoParciais(p)[2], "12:00");
}

TEST(PrevisaoCalculo, LinhasDasQuatroParciais) {
  TParciaisPrevisao p;
  p.Fechada = {true, true, false, false};
  p.Atrasada = {false, true, false, false};
  // Times are cumulative from the start of the run, so a row's time is the difference from the
  // partial before: 2 h - 1 h gives "01h00m". Distances already belong to their own partial and
  // are copied unchanged.
  p.TmpCalc = {kHora, 2 * kHora, 3 * kHora, 4 * kHora};
  // The differences are 1h10, then 1h40 - 1h10 = 30 minutes, then 2h00 - 1h40 = 20 minutes. The
  // fourth would be 0 - 2 h, so a partial not begun keeps its own 0.
  p.TmpExec = {kHora + 10 * kMinuto, kHora + 40 * kMinuto, 2 * kHora, 0};
  p.DistCalc = {1.3, 1.3, 1.3, 1.3};
  p.DistExec = {1.3, 1.2, 0.4, 0};
  auto l = LinhasParciais(p);
  // Closed partials are split by their late flag. Of the open ones, only the first is in progress.
  const char* situacoes[] = {"Finalizada", "Finalizada Atrasada", "Em Execução", "Não Executada"};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(l[k].Parcial, k + 1);
    EXPECT_EQ(l[k].Situacao, situacoes[k]) << k + 1;
    EXPECT_EQ(TextoTempo(l[k].TmpCalc), "01h00m") << k + 1;
    EXPECT_DOUBLE_EQ(l[k].DistExec, p.DistExec[k]);
  }
  EXPECT_EQ(TextoTempo(l[0].TmpExec), "01h10m");
  EXPECT_EQ(TextoTempo(l[1].TmpExec), "00h30m");
  EXPECT_EQ(TextoTempo(l[2].TmpExec), "00h20m");
  EXPECT_EQ(TextoTempo(l[3].TmpExec), "00h00m");  // not begun: its own value, never negative

  p.Fechado = true;  // an ended run leaves its open partials unexecuted
  l = LinhasParciais(p);
  EXPECT_EQ(l[2].Situacao, "Não Executada");
  EXPECT_EQ(l[3].Situacao, "Não Executada");
}

TEST(PrevisaoCalculo, LarguraQueNaoEhNumeroInteiroMantemAColuna) {
  struct Caso {
    const char* Texto;
    std::vector<std::optional<int>> Esperadas;
  };
  // Spaces and commas both separate, and empty pieces between them are skipped. A piece that is
  // not a positive whole number keeps its place as nullopt, so "90 abc 130" still gives 130 to the
  // third column. Fractions, negatives and zero count as no width.
  const Caso casos[] = {
      {"90 abc 130", {90, std::nullopt, 130}},
      {" 90 90,130", {90, 90, 130}},
      {"90,,12.5 -4 0", {90, std::nullopt, std::nullopt, std::nullopt}},
      {"", {}},
  };
  for (const Caso& c : casos) EXPECT_EQ(LerLarguras(c.Texto), c.Esperadas) << c.Texto;
  // Each width is written with a space before it, and the reader accepts that leading space.
  EXPECT_EQ(EscreverLarguras({90, 130}), " 90 130");
}

TEST(PrevisaoCalculo, BaloesEscapamOsValores) {
  tabelas::Tabela s("cdsSetores");
  s.CriarLocal(CamposPrevisao());
  s.Acrescentar();
  // Markup in a field must reach the balloon as text, so the tag's brackets have to come out as
  // entities.
  s.DefinirValor("Setor", "<img src=x>");
  s.DefinirValor("Situacao", "ABERTO");
  s.DefinirValor("Atraso", "-00:00");
  s.Gravar();
  const std::string setor = InfoSetorPrevisao(s, "");
  const std::string veiculo = InfoVeiculoPrevisao(s, "<b>V</b>", "P&1");
  for (const std::string& html : {setor, veiculo}) EXPECT_EQ(html.find("<img"), std::string::npos) << html;
  EXPECT_NE(veiculo.find("&lt;img src=x&gt;"), std::string::npos) << veiculo;
  EXPECT_NE(veiculo.find("&lt;b&gt;V&lt;/b&gt;"), std::string::npos) << veiculo;
  EXPECT_NE(veiculo.find("P&amp;1"), std::string::npos) << veiculo;
  // No partial is marked closed in this row and the run is open, so the first is in progress and
  // the second has not started.
  EXPECT_NE(setor.find("Parcial 1: <b> Em Execução </b>"), std::string::npos) << setor;
  EXPECT_NE(setor.find("Parcial 2: <b> Não Executada </b>"), std::string::npos) << setor;
}

// Eight stretches about 100 m apart on a meridian, cut by the partials' planned distances.
TEST(PrevisaoCalculo, RotaCortadaNasQuatroParciaisPelaDistanciaPrevista) {
  std::vector<cliente::web::GLatLng> pontos;
  for (int s = 0; s < 8; ++s) {
    cliente::web::GLatLng p;
    p.Latitude = -23.5 + s * 0.0009;  // about 100 m a step
    p.Longitude = -46.6;
    pontos.push_back(p);
  }
  struct Caso {
    std::array<double, 4> Plano;
    std::array<int, 4> Pontos;
    const char* Porque;
  };
  // Distance restarts at each partial's first point. With 0.25 km, partial 1 takes points at 0,
  // 0.1, 0.2 and 0.3 km, stopping at the first one past its plan; partial 2 takes 0, 0.1 and 0.2
  // km for its 0.15, which leaves one point for partial 3 and none for partial 4. No point is
  // shared, so the counts in each case add up to 8.
  const Caso casos[] = {
      {{0.25, 0.15, 0.05, 0}, {4, 3, 1, 0}, "a partial stops one stretch beyond its plan"},
      {{0, 0.15, 0, 9}, {0, 3, 0, 5}, "partial 1 planned at 0 km: empty, partial 2 starts at the first stretch"},
      {{10, 10, 10, 10}, {8, 0, 0, 0}, "the route ends inside partial 1"},
  };
  for (const Caso& c : casos) {
    const auto partes = CortarRotaParciais(pontos, c.Plano);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(partes[k].Count(), c.Pontos[k]) << c.Porque << ", partial " << k + 1;
  }
  // The double quotes are part of the returned text, so callers must not add their own.
  EXPECT_EQ(CorParcialRota(1), "\"#008000\"");
  EXPECT_EQ(CorParcialRota(2), "\"#800080\"");
  EXPECT_EQ(CorParcialRota(3), "\"#0000FF\"");
  EXPECT_EQ(CorParcialRota(4), "\"#00FFFF\"");
}

}  // namespace
