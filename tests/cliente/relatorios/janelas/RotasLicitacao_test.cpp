// The routes report's computations: street lines joined by street (each stretch counted once), a
// lower-case route line by stretch, the distances by kind and the efficiency, and the turn at the
// end of a line from the four junction points.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cliente/relatorios/operacionais/uRotasLicitacao.h"

namespace {

namespace lc = cliente::licitacao;

// Junction points around a point of the demo city: A, an unused second point, B and C, given as
// the steps (in degrees of latitude, longitude) from A to B and from B to C.
std::vector<lc::TPontoJuncao> Juncao(std::pair<double, double> ab, std::pair<double, double> bc) {
  // Every junction hangs from this fixed point A, so a case states only its two legs.
  const lc::TPontoJuncao a{-23.55, -46.63};
  const lc::TPontoJuncao b{a.Latitude + ab.first, a.Longitude + ab.second};
  // The second point lies 7 degrees of latitude and 9 of longitude away from A, far beyond the
  // legs of 0.001 degree. If the calculation took it into account, the direction of arrival would
  // change and the cases would fail.
  return {a, {a.Latitude + 7, a.Longitude - 9}, b, {b.Latitude + bc.first, b.Longitude + bc.second}};
}

// Each case compares the heading from A to B with the heading from B to C. Positive latitude steps
// go north and positive longitude steps go east, so {0, d} then {-d, 0} is east then south, a
// right turn. The table covers headings along both axes, a reversal, a bend small enough to count
// as straight on, and lists with fewer than four points, which give an empty instruction.
TEST(RotasLicitacao, ConversaoPelosPontosDaJuncao) {
  const double d = 0.001;
  const struct {
    const char* caso;
    std::vector<lc::TPontoJuncao> pontos;
    const char* instrucao;
  } casos[] = {
      {"east, then east", Juncao({0, d}, {0, d}), "SIGA"},
      {"east, then south: a right angle", Juncao({0, d}, {-d, 0}), "DIREITA"},
      {"east, then north", Juncao({0, d}, {d, 0}), "ESQUERDA"},
      {"east, then back west", Juncao({0, d}, {0, -d}), "VOLTE"},
      {"due south continued due south", Juncao({-d, 0}, {-d, 0}), "SIGA"},
      {"due north, then east", Juncao({d, 0}, {0, d}), "DIREITA"},
      {"west, then a slight bend of 20 degrees", Juncao({0, -d}, {0.36 * d, -d}), "SIGA"},
      {"south-west, then a sharp right of 120 degrees", Juncao({-d, -d}, {0.366 * d, -1.366 * d}), "DIREITA"},
      {"three points only", {{-23.5, -46.6}, {-23.5, -46.5}, {-23.4, -46.5}}, ""},
      {"no point", {}, ""},
  };
  // The case's description is added to the failure message, since all the cases share this one
  // line.
  for (const auto& c : casos) EXPECT_EQ(lc::InstrucaoConversao(c.pontos), c.instrucao) << c.caso;
}

// MontarRota receives the total distance in metres, the stretches in order and a callback that
// supplies the junction points between two stretches. The callbacks here are stubs, so the turn is
// known beforehand and the calls can be examined.
TEST(RotasLicitacao, LinhasDistanciasEEficiencia) {
  std::vector<std::pair<int32_t, int32_t>> pedidas;
  // Records the pair of stretch codes it is asked about, then answers with an east-then-south
  // junction, which reads as "DIREITA".
  const lc::Juncao direita = [&](int32_t x, int32_t y) {
    pedidas.push_back({x, y});
    return Juncao({0, 0.001}, {-0.001, 0});
  };
  const lc::Juncao nenhuma = [](int32_t, int32_t) { return std::vector<lc::TPontoJuncao>{}; };

  {
    SCOPED_TRACE("street X 100 m, street X 50 m, street Y 80 m");
    pedidas.clear();
    // The two X stretches join into one line of 100 + 50 = 150 m, and Y stays alone with 80 m. DS
    // adds up to 0,15 Km of collection and DN to 0,08 Km of travel; the efficiency is 150 / 230 =
    // 65,22 %.
    const auto r = lc::MontarRota(
        230, {{11, "X", "A", "B", "DS", 100}, {12, "X", "B", "C", "DS", 50}, {13, "Y", "C", "D", "DN", 80}}, direita);
    // ASSERT stops the test here when the count differs, because the checks below index the lines.
    ASSERT_EQ(r.Linhas.size(), 2u);
    // A joined line takes its code and its following street from the last stretch, 12 and "C", but
    // its previous street from the first, "A".
    EXPECT_EQ(r.Linhas[0].Codigo, 12);
    EXPECT_EQ(r.Linhas[0].Sequencia, 1);
    EXPECT_EQ(r.Linhas[0].Rua, "X");
    EXPECT_EQ(r.Linhas[0].Anterior, "A");
    EXPECT_EQ(r.Linhas[0].Posterior, "C");
    EXPECT_EQ(r.Linhas[0].Distancia, "150 m");
    EXPECT_EQ(r.Linhas[0].Instrucao, "DIREITA");
    EXPECT_EQ(r.Linhas[1].Codigo, 13);
    EXPECT_EQ(r.Linhas[1].Sequencia, 2);
    EXPECT_EQ(r.Linhas[1].Distancia, "80 m");
    EXPECT_EQ(r.Linhas[1].Instrucao, "FIM");
    // One question for two lines: the last line becomes "FIM" without asking for a junction.
    EXPECT_EQ(pedidas, (std::vector<std::pair<int32_t, int32_t>>{{12, 13}})) << "the turn from the line's last stretch";
    EXPECT_EQ(r.Distancia, "0,23 Km");
    EXPECT_EQ(r.DistanciaColeta, "0,15 Km");
    EXPECT_EQ(r.DistanciaDeslocamento, "0,08 Km");
    EXPECT_EQ(r.DistanciaManual, "0,00 Km");
    EXPECT_EQ(r.Eficiencia, "65,22 %");
  }
  {
    SCOPED_TRACE("a route ending on two stretches of one street");
    // Stretches 2 and 3 join although their kinds differ, DM and DS, giving 800 m, while each
    // kind's distance is still added to its own total. Only the 200 m of DN lower the efficiency:
    // 800 / 1000 = 80,00 %.
    const auto r = lc::MontarRota(
        1000, {{1, "Y", "", "", "DN", 200}, {2, "X", "", "", "DM", 300}, {3, "X", "", "E", "DS", 500}}, nenhuma);
    ASSERT_EQ(r.Linhas.size(), 2u);
    EXPECT_EQ(r.Linhas[0].Instrucao, "") << "no junction point";
    EXPECT_EQ(r.Linhas[1].Distancia, "800 m");
    EXPECT_EQ(r.Linhas[1].Posterior, "E");
    EXPECT_EQ(r.Linhas[1].Instrucao, "FIM");
    EXPECT_EQ(r.Eficiencia, "80,00 %");
    EXPECT_EQ(r.DistanciaManual, "0,30 Km");
  }
  {
    SCOPED_TRACE("a stretch typed \"c\": every stretch is a line, lower-case kinds counted");
    // All three stretches are on street X, yet none are joined, so the third keeps its own
    // sequence number 3. The kinds c, d and m feed the collection, travel and manual totals.
    const auto r = lc::MontarRota(
        600, {{1, "X", "", "", "c", 100}, {2, "X", "", "", "d", 200}, {3, "X", "", "", "m", 300}}, direita);
    ASSERT_EQ(r.Linhas.size(), 3u);
    EXPECT_EQ(r.Linhas[0].Distancia, "100 m");
    EXPECT_EQ(r.Linhas[2].Sequencia, 3);
    EXPECT_EQ(r.DistanciaColeta, "0,10 Km");
    EXPECT_EQ(r.DistanciaDeslocamento, "0,20 Km");
    EXPECT_EQ(r.DistanciaManual, "0,30 Km");
  }
  {
    SCOPED_TRACE("total distance 0; a kind of no class counts nowhere");
    // A total of zero must give "0,00 %" and not the outcome of a division by zero. The single
    // line is also the last one, so it reads "FIM".
    const auto r = lc::MontarRota(0, {{1, "X", "", "", "ZZ", 0}}, nenhuma);
    EXPECT_EQ(r.Eficiencia, "0,00 %");
    EXPECT_EQ(r.DistanciaColeta, "0,00 Km");
    ASSERT_EQ(r.Linhas.size(), 1u);
    EXPECT_EQ(r.Linhas[0].Instrucao, "FIM");
  }
  // No stretches give no lines at all, not even a closing "FIM".
  EXPECT_TRUE(lc::MontarRota(0, {}, nenhuma).Linhas.empty());
}

}  // namespace
