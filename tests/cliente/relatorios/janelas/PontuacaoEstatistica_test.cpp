// The green-band score the statistical reports share: the events read by identifier, the engine
// hours split, the two efficiencies, the excess rows and the score with its floor, and the order
// of the hour bands from the report's start hour.
#include <gtest/gtest.h>

#include "cliente/relatorios/estatisticos/uPontuacaoEstatistica.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace {

namespace e = cliente::estatistica;
namespace sdb = ServidorDataBase_Intf;

// Times are in days, so these let the cases be written in hours and minutes.
constexpr double kHora = 1.0 / 24;
constexpr double kMinuto = kHora / 60;

// Percentual is the share of the analysed time that is allowed for the event, Registrado the time
// it took, and Peso multiplies the discount. The remaining fields of the row are left for the
// calculation to fill.
e::TExcesso Excesso(double percentual, double registrado, int peso) {
  e::TExcesso x;
  x.Identificador = "04";
  x.Percentual = percentual;
  x.Registrado = registrado;
  x.Peso = peso;
  return x;
}

TEST(PontuacaoEstatistica, ClassesDosEventosPorRelatorio) {
  struct Caso {
    const char* id;
    // The class expected from the fleet, telemetry and driver variants, and the one expected from
    // the ranking, which differs for the hour meter, the parking brake and the sensors.
    e::TClasseEvento comum, ranking;
  } casos[] = {
      {"46", e::TClasseEvento::AnaliseFaixaVerde, e::TClasseEvento::AnaliseFaixaVerde},
      {"48", e::TClasseEvento::DentroFaixaVerde, e::TClasseEvento::DentroFaixaVerde},
      {"16", e::TClasseEvento::Horimetro, e::TClasseEvento::Excesso},
      {"36", e::TClasseEvento::FreioEstacionamento, e::TClasseEvento::Excesso},
      {"28", e::TClasseEvento::Sensor, e::TClasseEvento::Ignorado},
      {"30", e::TClasseEvento::Sensor, e::TClasseEvento::Ignorado},
      {"14", e::TClasseEvento::Sensor, e::TClasseEvento::Ignorado},
      {"20", e::TClasseEvento::Ignorado, e::TClasseEvento::Ignorado},
      {"50", e::TClasseEvento::Excesso, e::TClasseEvento::Excesso},
      {"046", e::TClasseEvento::Excesso, e::TClasseEvento::Excesso},
  };
  // Identifiers are matched as text and not as numbers: "046" is an ordinary excess although "46"
  // is the analysed time.
  for (const auto& c : casos) {
    for (const auto* v : {&e::VarianteFrota(), &e::VarianteTelemetria(), &e::VarianteMotorista()})
      EXPECT_EQ(e::ClassificarEvento(c.id, *v), c.comum) << c.id;
    EXPECT_EQ(e::ClassificarEvento(c.id, e::VarianteRanking()), c.ranking) << c.id;
  }
  EXPECT_EQ(e::PosicaoSensor("28"), 1);
  EXPECT_EQ(e::PosicaoSensor("30"), 2);
  EXPECT_EQ(e::PosicaoSensor("14"), 3);
}

TEST(PontuacaoEstatistica, EficienciasEHorimetro) {
  EXPECT_DOUBLE_EQ(e::EficienciaMotorista(1.5 * kHora, 2 * kHora), 75);
  // With no time to divide by the result is 0, not an infinity that would carry into the report.
  EXPECT_EQ(e::EficienciaMotorista(1.5 * kHora, 0), 0);
  EXPECT_EQ(e::EficienciaMotorista(0, 2 * kHora), 0);
  // 2 h over 4 h is 50 per cent. A zero in either of the last two arguments gives 0.
  EXPECT_DOUBLE_EQ(e::EficienciaOperacao(2 * kHora, 10, 4 * kHora), 50);
  EXPECT_EQ(e::EficienciaOperacao(2 * kHora, 0, 4 * kHora), 0);
  EXPECT_EQ(e::EficienciaOperacao(2 * kHora, 10, 0), 0);

  // 5 h of engine less 3.5 h moving leaves 1.5 h stopped, which is 70 and 30 per cent of the 5 h.
  const auto d = e::DividirHorimetro(5 * kHora, 3.5 * kHora, 0, e::VarianteTelemetria());
  EXPECT_NEAR(d.ParadoPeriodo, 1.5 * kHora, 1e-12);
  EXPECT_NEAR(d.PercentualMovimento, 70, 1e-9);
  EXPECT_NEAR(d.PercentualParado, 30, 1e-9);
  EXPECT_EQ(d.PercentualHorimetro, 100);
  // Without engine hours the percentages are 0; the fleet keeps only the stopped time's days.
  const auto semMotorFrota = e::DividirHorimetro(0, 1.25, 3, e::VarianteFrota());
  EXPECT_EQ(semMotorFrota.ParadoPeriodo, 1);
  EXPECT_EQ(semMotorFrota.PercentualMovimento, 0);
  // Here the stopped time comes from the third argument: 3 days less 1.25 is 1.75, of which the
  // fleet variant above keeps just the 1.
  EXPECT_DOUBLE_EQ(e::DividirHorimetro(0, 1.25, 3, e::VarianteTelemetria()).ParadoPeriodo, 1.75);
}

TEST(PontuacaoEstatistica, ExcessoDescontoEPontuacao) {
  // The rows are not const because Pontuar writes the allowed time, the exceeded time and the
  // discount back into them, and the checks after the loop read those values.
  struct Caso {
    const char* nome;
    const e::TVariantePontuacao* v;
    double analise, pfv;
    std::vector<e::TExcesso> excessos;
    double pontuacao;
  } casos[] = {
      {"um excesso", &e::VarianteFrota(), 10 * kHora, 80, {Excesso(10, 2 * kHora, 1)}, 70},
      {"abaixo de zero", &e::VarianteFrota(), 10 * kHora, 80, {Excesso(0, 3 * kHora, 1), Excesso(0, 6 * kHora, 1)}, 0},
      {"zero e depois mais um",
       &e::VarianteMotorista(),
       10 * kHora,
       80,
       {Excesso(0, 8 * kHora, 1), Excesso(0, 1 * kHora, 1)},
       0},
      {"zero exato no fim", &e::VarianteTelemetria(), 10 * kHora, 80, {Excesso(0, 8 * kHora, 1)}, 0},
      {"dois descontos",
       &e::VarianteRanking(),
       10 * kHora,
       80,
       {Excesso(0, 1 * kHora, 1), Excesso(0, 1.5 * kHora, 1)},
       55},
      {"dentro do permitido", &e::VarianteRanking(), 10 * kHora, 80, {Excesso(10, 45 * kMinuto, 2)}, 80},
      {"peso dois", &e::VarianteTelemetria(), 2 * kHora, 75, {Excesso(10, 20 * kMinuto, 2)}, 75 - 40.0 / 3},
      {"sem analise", &e::VarianteMotorista(), 0, 0, {Excesso(10, 1 * kHora, 2)}, 0},
      // Telemetry reads the exceeded time by the times of day: a day and an hour less half an
      // hour exceeds by half an hour there, by 24 h 30 min elsewhere.
      {"diferenca de horario", &e::VarianteTelemetria(), 5 * kHora, 80, {Excesso(10, 25 * kHora, 1)}, 70},
      {"diferenca inteira", &e::VarianteMotorista(), 5 * kHora, 80, {Excesso(10, 25 * kHora, 1)}, 0},
  };
  // The first case works out as follows: 10 per cent of 10 h allows 1 h, 2 h registered exceeds by
  // 1 h, that is 10 per cent of the analysed time, and 80 less 10 gives 70. Discounts add up
  // across the rows, 10 and 15 giving 55, and the score stops at 0 even when another discount
  // follows.
  for (auto& c : casos) {
    EXPECT_NEAR(e::Pontuar(c.excessos, c.analise, c.pfv, *c.v), c.pontuacao, 1e-9) << c.nome;
  }
  // The rows carry what the score was computed from.
  const auto& um = casos[0].excessos[0];
  EXPECT_NEAR(um.Permitido, kHora, 1e-12);
  EXPECT_NEAR(um.Excedido, kHora, 1e-12);
  EXPECT_DOUBLE_EQ(um.Desconto, 10);
  // The rows are picked by position, so a case inserted before "peso dois" would shift this index.
  // It allows 12 of the 120 minutes, exceeds by 8, and 8/120 taken twice is 13.33 per cent.
  const auto& peso = casos[6].excessos[0];
  EXPECT_NEAR(peso.Permitido, 12 * kMinuto, 1e-12);
  EXPECT_NEAR(peso.Excedido, 8 * kMinuto, 1e-9);
  // The tolerance is wide because telemetry keeps the unrounded 13.333..., while the fleet result
  // below is compared with 13.33 itself.
  EXPECT_NEAR(peso.Desconto, 13.33, 0.005);
  // The fleet rounds the discount and the score to two decimals.
  std::vector<e::TExcesso> frota{Excesso(10, 20 * kMinuto, 2)};
  EXPECT_NEAR(e::Pontuar(frota, 2 * kHora, 75, e::VarianteFrota()), 61.67, 1e-9);
  EXPECT_NEAR(frota[0].Desconto, 13.33, 1e-9);
  // An allowed time under one second counts as 0: all the registered time exceeds.
  auto curto = Excesso(0.001, 30 * kMinuto, 1);
  e::CalcularExcesso(curto, 10 * kHora, e::VarianteMotorista());
  EXPECT_EQ(curto.Permitido, 0);
  EXPECT_NEAR(curto.Excedido, 30 * kMinuto, 1e-12);
}

TEST(PontuacaoEstatistica, EventosDeUmDetalhe) {
  sdb::ListaEstatisticoEventos eventos;
  // Percentage and weight are the same for every event, so the classes and the registered times
  // depend only on the identifier, the total time and the count.
  auto evento = [&](const char* id, double tempo, int total) {
    auto& ev = eventos.Add();
    ev.Identificador = id;
    ev.Descricao = std::string("evento ") + id;
    ev.TempoTotal = tempo;
    ev.Total = total;
    ev.Percentual = 10;
    ev.Peso = 1;
  };
  evento("50", 2 * kHora, 3);
  evento("46", 10 * kHora, 0);
  evento("48", 8 * kHora, 0);
  evento("20", 5 * kHora, 9);
  evento("14", 1 * kHora, 4);
  evento("52", 5 * kHora, 90);
  // "46" and "48" feed the two green-band times, "20" is ignored and "14" is a sensor, which
  // leaves "50" and "52" as the excess rows.
  const auto c = e::ClassificarEventos(&eventos, e::VarianteTelemetria());
  EXPECT_DOUBLE_EQ(c.AnaliseFaixaVerde, 10 * kHora);
  EXPECT_DOUBLE_EQ(c.DentroFaixaVerde, 8 * kHora);
  ASSERT_EQ(c.Sensores.size(), 1u);
  EXPECT_EQ(c.Sensores[0].Posicao, 3);
  ASSERT_EQ(c.Excessos.size(), 2u);
  // "52" registers its count of seconds, whatever its total time says.
  EXPECT_NEAR(c.Excessos[1].Registrado, 90.0 / 86400, 1e-12);
  // The count of seconds replaces the time only in some variants: the fleet keeps the 5 h given as
  // total time for the same event.
  EXPECT_EQ(e::ClassificarEventos(&eventos, e::VarianteFrota()).Excessos[1].Registrado, 5 * kHora);
  // The arrival order: "50", then the sensor "14", then "52".
  ASSERT_EQ(c.Ordem.size(), 3u);
  // The first of each pair tells whether the entry is a sensor, so the two separate lists can be
  // shown again in the order the events came.
  EXPECT_FALSE(c.Ordem[0].first);
  EXPECT_TRUE(c.Ordem[1].first);

  // No event: one blank excess row and the score PFV.
  sdb::ListaEstatisticoEventos vazia;
  auto sem = e::ClassificarEventos(&vazia, e::VarianteFrota());
  ASSERT_EQ(sem.Excessos.size(), 1u);
  EXPECT_TRUE(sem.Excessos[0].EmBranco());
  // The blank row has no discount, so the score stays at the 80 passed in.
  EXPECT_EQ(e::Pontuar(sem.Excessos, 10 * kHora, 80, e::VarianteFrota()), 80);
  // A null list is treated like an empty one and also yields the blank row.
  EXPECT_EQ(e::ClassificarEventos(nullptr, e::VarianteFrota()).Excessos.size(), 1u);
}

TEST(PontuacaoEstatistica, ArredondamentosEDiferencaHorario) {
  EXPECT_NEAR(e::Arredondar2(13.335), 13.34, 1e-9);
  EXPECT_NEAR(e::Arredondar2(61.666), 61.67, 1e-9);
  // 0.125 is exact in binary and so a true tie: this rounding goes to the even digit, 0.12, where
  // rounding half up would give 0.13.
  EXPECT_NEAR(e::Arredondar2Par(0.125), 0.12, 1e-9);
  EXPECT_NEAR(e::Arredondar2Par(61.666), 61.67, 1e-9);
  EXPECT_NEAR(e::Arredondar2Par(100 - 61.666), 38.33, 1e-9);

  EXPECT_EQ(e::DiferencaHorario(20 * kMinuto, 12 * kMinuto), "00:08:00");
  // 02:00:05 less 01:30:10 leaves 29 minutes and 55 seconds, so the borrow passes through both the
  // seconds and the minutes.
  EXPECT_EQ(e::DiferencaHorario(2 * kHora + 5.0 / 86400, 1 * kHora + 30 * kMinuto + 10.0 / 86400), "00:29:55");
  EXPECT_EQ(e::DiferencaHorario(kHora, kHora), "00:00:00");
  // A negative difference gives zero and not a time with a sign.
  EXPECT_EQ(e::DiferencaHorario(kHora, 2 * kHora), "00:00:00");
  // Hours above 23 are accepted, since totals can pass a day, but a text with a single-digit hour
  // is not in the expected form and reads as 0.
  EXPECT_NEAR(e::LerHorario("26:05:09"), (26 * 3600 + 5 * 60 + 9) / 86400.0, 1e-12);
  EXPECT_EQ(e::LerHorario("1:00:00"), 0);
}

TEST(PontuacaoEstatistica, FaixasDeHorarioDesdeAHoraDeInicio) {
  // The starting times of four six-hour bands; the expected orders are positions in this list.
  const std::vector<double> minimos{0, 6 * kHora, 12 * kHora, 18 * kHora};
  const double dia = 46000;
  struct Caso {
    double inicio;
    std::vector<size_t> ordem;
  } casos[] = {
      {dia + 7.5 * kHora, {2, 3, 0, 1}},
      {dia + 6 * kHora, {1, 2, 3, 0}},
      {dia, {0, 1, 2, 3}},
  };
  // The first band is the earliest one that begins at or after the start's time of day, and the
  // rest follow round the clock. From 07:30 that is the 12:00 band, and the 06:00 band, already
  // under way, comes last; a start at exactly 06:00 puts that band first. The whole days in the
  // start do not affect the order.
  for (const auto& c : casos) EXPECT_EQ(e::OrdemFaixasHorario(minimos, c.inicio), c.ordem) << c.inicio;
}

}  // namespace
