// The reference history report's rows from one vehicle's answer: passages paired into visits, the
// references due that weekday, drivers from the roster and the period's driver, and the
// chronological pass with its intervals, distances and the missing-distance mark.
#include <gtest/gtest.h>

#include <vector>

#include "cliente/relatorios/operacionais/uHistoricoReferencias.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "plataforma/base/datahora.h"

namespace {

namespace vh = cliente::visitas;
using plataforma::CodificarData;
using plataforma::CodificarDataHora;
using vh::TTipoPassagem;

// Sunday 10/05/2009.
TDateTime H(int h, int m) { return CodificarDataHora(2009, 5, 10, h, m); }

// A type "C" reference in region Centro holding the given passages. DiasVisitas stays as the
// struct builds it, so a test that needs the reference due on a weekday sets that day itself.
vh::TReferenciaHistorico Ref(int32_t codigo, std::vector<vh::TPassagem> passagens) {
  vh::TReferenciaHistorico r;
  r.Codigo = codigo;
  r.Tipo = "C";
  r.Referencia = "REF " + std::to_string(codigo);
  r.Regiao = "Centro";
  r.Passagens = std::move(passagens);
  return r;
}

// Expects one row per visit with 0 for a missing end, and a row with both ends 0 for a reference
// that was due and not visited.
TEST(HistoricoReferencias, PassagensEDiasDeVisita) {
  vh::TVeiculoHistorico v;
  v.TemPeriodo = true;
  v.Inicio = H(8, 0);
  auto semPassagens = Ref(2, {});
  // The days count from Sunday at 0. H() falls on a Sunday, so index 0 makes reference 2 due and
  // index 1 leaves reference 3 out.
  semPassagens.DiasVisitas[0] = true;  // Sunday
  auto outroDia = Ref(3, {});
  outroDia.DiasVisitas[1] = true;
  v.Referencias = {Ref(1, {{H(8, 0), TTipoPassagem::Entrada},
                           {H(8, 20), TTipoPassagem::Saida},
                           {H(9, 0), TTipoPassagem::Entrada},
                           {H(9, 5), TTipoPassagem::CheckPoint}}),
                   semPassagens, outroDia,
                   Ref(4, {{H(7, 0), TTipoPassagem::Saida}, {H(7, 30), TTipoPassagem::Entrada}}),
                   Ref(1, {{H(10, 0), TTipoPassagem::Entrada}})};
  // With false the rows follow the order of Referencias, so the last entry of reference 1 comes
  // after reference 4 although its code is lower.
  const auto r = vh::MontarHistoricoVeiculo(v, false);
  std::vector<std::pair<int32_t, std::pair<TDateTime, TDateTime>>> visitas;
  for (const auto& l : r.Linhas) visitas.push_back({l.CodigoReferencia, {l.Chegada, l.Saida}});
  // The check point at 09:05 gives no row and does not close the visit opened at 09:00, whose
  // departure stays 0.
  const std::vector<std::pair<int32_t, std::pair<TDateTime, TDateTime>>> esperado = {
      {1, {H(8, 0), H(8, 20)}},
      {1, {H(9, 0), 0}},  // the second without departure
      {2, {0, 0}},        // due on Sunday, not visited
      {4, {0, H(7, 0)}},
      {4, {H(7, 30), 0}},   // a departure first fills the initial row
      {1, {H(10, 0), 0}}};  // the reference met again adds its passages
  EXPECT_EQ(visitas, esperado) << "reference 3 is due on Monday only: not listed";
  EXPECT_EQ(r.Linhas[0].Referencia, "REF 1 [ Centro ]");
  EXPECT_FALSE(r.Linhas[2].Cumprida);
  // References 1 and 4 have passages and make the 2; the second entry of reference 1 adds a row
  // but not to the count.
  EXPECT_EQ(r.Ok, 2) << "a reference met twice is counted once";
  // Reference 2, the row with both ends 0.
  EXPECT_EQ(r.Nc, 1);

  // Inicio still holds the Sunday, so the flag alone stops the weekday search and reference 2
  // drops out.
  v.TemPeriodo = false;
  EXPECT_EQ(vh::MontarHistoricoVeiculo(v, false).Nc, 0) << "without the vehicle's period only passages list";
}

TEST(HistoricoReferencias, Motoristas) {
  vh::TVeiculoHistorico v;
  // Neighbouring entries share their limit: 08:00 is in both ANA's and BETO's hours, which is the
  // case the first row decides.
  v.Escalas = {{"ANA", H(6, 0), H(8, 0)}, {"BETO", H(8, 0), H(12, 0)}, {"CAIO", H(12, 0), H(13, 0)}};
  v.Referencias = {Ref(1, {{H(8, 0), TTipoPassagem::Entrada}, {H(9, 0), TTipoPassagem::Saida}}),
                   Ref(2, {{H(10, 0), TTipoPassagem::Entrada}}), Ref(3, {{H(20, 0), TTipoPassagem::Entrada}})};
  auto r = vh::MontarHistoricoVeiculo(v, false);
  EXPECT_EQ(r.Linhas[0].Motorista, "BETO") << "both ends included, the last covering entry wins";
  EXPECT_EQ(r.Linhas[1].Motorista, "BETO");
  EXPECT_EQ(r.Linhas[2].Motorista, "CAIO") << "no entry covers 20:00: the last entry";
  // The rows above gave BETO twice and CAIO once, so BETO now stands on all three, even on the
  // 20:00 visit.
  v.PorPeriodo = true;
  r = vh::MontarHistoricoVeiculo(v, false);
  for (const auto& l : r.Linhas) EXPECT_EQ(l.Motorista, "BETO") << "the period's driver counts most";
  // The vehicle's own driver replaces the last entry as the fallback for the visit at 20:00, which
  // no entry covers.
  v.Motorista = "DIANA";
  v.PorPeriodo = false;
  EXPECT_EQ(vh::MontarHistoricoVeiculo(v, false).Linhas[2].Motorista, "DIANA");
}

TEST(HistoricoReferencias, OrdemCronologica) {
  vh::TVeiculoHistorico v;
  v.Referencias = {Ref(1, {{H(8, 0), TTipoPassagem::Entrada}, {H(8, 20), TTipoPassagem::Saida}}),
                   Ref(2, {{H(9, 0), TTipoPassagem::Entrada}, {H(9, 10), TTipoPassagem::Saida}})};
  v.Alarmes = {{H(8, 40), "porta", 0, 0, 45}};
  {
    const auto r = vh::MontarHistoricoVeiculo(v, true);
    ASSERT_EQ(r.Linhas.size(), 3u);
    EXPECT_EQ(r.Linhas[1].Referencia, "* * PORTA (Vel=45 km/h)") << "alarms among the visits at their time";
    // The interval runs from the alarm, not from the previous visit's departure at 08:20: 20
    // minutes, held as a fraction of a day.
    EXPECT_NEAR(r.Linhas[2].Intervalo, H(9, 0) - H(8, 40), 1e-9);
    EXPECT_TRUE(r.FaltaDistancia) << "no positions: intervals without distance";
    EXPECT_EQ(r.TotalPercorrido, 0);
  }
  // Positions: 1 km north at 08:30, 2 km at 08:50 (after the alarm), 3 km at 09:30 (after the last visit).
  auto ponto = [](TDateTime t, double metros) {
    // Latitudes are in millionths of a degree, with about 110770 m to a degree: 1000 m adds
    // 9027.7, giving -23490972 after the cast.
    return vh::TPosicaoHistorico{t, static_cast<int32_t>(-23500000 + metros * 1e6 / 110770.0), -46600000};
  };
  v.Posicoes = {ponto(H(7, 0), 0), ponto(H(8, 30), 1000), ponto(H(8, 50), 2000), ponto(H(9, 30), 3000)};
  // Measures between the stored positions, so neither the cast nor the rounded metres per degree
  // enters the comparison. The function takes longitude before latitude.
  auto trecho = [&](size_t a, size_t b) {
    const auto &p = v.Posicoes[a], &q = v.Posicoes[b];
    return DistanciaPontosGPS(p.Longitude / 1e6, p.Latitude / 1e6, q.Longitude / 1e6, q.Latitude / 1e6);
  };
  const auto r = vh::MontarHistoricoVeiculo(v, true);
  EXPECT_NEAR(r.Linhas[1].Distancia, trecho(0, 1), 0.01) << "up to the alarm at 08:40";
  EXPECT_NEAR(r.Linhas[2].Distancia, trecho(1, 2), 0.01) << "up to the departure at 09:10";
  // The position at 09:30 belongs to no row, yet its stretch counts: the total is about 3 km,
  // while the two rows checked above hold about 2 km.
  EXPECT_NEAR(r.TotalPercorrido, trecho(0, 1) + trecho(1, 2) + trecho(2, 3), 0.01) << "the rest of the walk";
  EXPECT_FALSE(r.FaltaDistancia);
}

}  // namespace
