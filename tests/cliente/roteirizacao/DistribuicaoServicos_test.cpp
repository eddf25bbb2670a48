// The distribution's balancing: who takes each accepted service, what the sector and the
// collaborators book, the excess per sector and type, the capacity and its colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/roteirizacao/uDistribuicaoServicos.h"

using namespace cliente::roteirizacao::distribuicao;

namespace {

const double kHora = 1.0 / 24;
const double kCusto = kHora + 1.0 / 180;  // one hour on site plus eight minutes

TEST(DistribuicaoServicos, CorEMaximo) {
  const struct {
    double Capacidade;
    const char* Cor;
  } casos[] = {{150, "red"},     {100.5, "red"},  {100, "green"},   {80.1, "green"}, {80, "yellow"},
               {50.1, "yellow"}, {50, "#FFA500"}, {0.1, "#FFA500"}, {0, "gray"},     {-3, "gray"}};
  for (const auto& c : casos) EXPECT_EQ(CorCapacidade(c.Capacidade), c.Cor) << c.Capacidade;
  EXPECT_EQ(MaximoAtendimentos(0), 99);
  EXPECT_EQ(MaximoAtendimentos(4), 4);
  EXPECT_DOUBLE_EQ(CustoServico(kHora), kCusto);
}

// Sector 1 with A (at most 3 of type "1") and B (at most 5); `servicos` services of type "1".
TBalanceamento Setor1(double jornadaA, double jornadaB, int servicos, int maxA = 3, int maxB = 5) {
  TBalanceamento b;
  b.Setores = {{1, "S01", servicos}, {2, "S02", 0}};
  b.Colaboradores = {{1, "A", 0, jornadaA}, {1, "B", 0, jornadaB}, {2, "C", 0, 8 * kHora}};
  b.Tipos = {{1, "B", "1", maxB}, {1, "A", "1", maxA}, {1, "A", "2", 9}, {2, "C", "1", 9}};
  for (int i = 0; i < servicos; ++i) b.Servicos.push_back({100 + i, 1, "1", kHora, true});
  return b;
}

std::vector<std::string> Quem(const TBalanceamento& b) {
  std::vector<std::string> r;
  for (const auto& s : b.Servicos) r.push_back(s.Alocado ? s.Matricula : "-");
  return r;
}

TEST(DistribuicaoServicos, Balanceamento) {
  const struct {
    const char* Caso;
    double JornadaA, JornadaB;
    int Servicos, MaxA, MaxB;
    std::vector<std::string> Quem;
    int Excesso;  // "Excesso de Serviço" of S01 and type "1", 0 for no row
  } casos[] = {
      // The smaller most comes first while its time covers the next cost, then B.
      {"A first while its time lasts", 2 * kCusto + 1e-9, 8 * kHora, 5, 3, 5, {"A", "A", "B", "B", "B"}, 0},
      // Equal mosts: the fewest booked, then the fewest in all, then the rows' order (B's first). The
      // most orders the offers only: both keep taking past it while they have time. Once every row
      // is at its most, each service counts (the one reaching the last most included).
      {"past every most", 8 * kHora, 8 * kHora, 5, 1, 1, {"B", "A", "B", "A", "B"}, 4},
      {"nobody has time left", kCusto / 2, kCusto / 2, 2, 3, 5, {"-", "-"}, 0},
      {"most 99 is never reached", 8 * kHora, 8 * kHora, 4, 99, 99, {"B", "A", "B", "A"}, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Caso);
    auto b = Setor1(c.JornadaA, c.JornadaB, c.Servicos, c.MaxA, c.MaxB);
    BalancearServicos(b);
    EXPECT_EQ(Quem(b), c.Quem);
    int deA = 0;
    for (const auto& q : c.Quem) deA += q == "A";
    const int deB = static_cast<int>(std::count(c.Quem.begin(), c.Quem.end(), "B"));
    EXPECT_EQ(b.Colaboradores[0].QtdeServicos, deA);
    EXPECT_EQ(b.Colaboradores[1].QtdeServicos, deB);
    EXPECT_NEAR(b.Colaboradores[0].JornadaPeriodo, c.JornadaA - deA * kCusto, 1e-12);
    // Every type row of a collaborator carries its total; the booked type its count.
    EXPECT_EQ(b.Tipos[1].Qtde, deA);
    EXPECT_EQ(b.Tipos[1].Total, deA);
    EXPECT_EQ(b.Tipos[2].Total, deA);
    EXPECT_EQ(b.Tipos[2].Qtde, 0);
    EXPECT_EQ(b.Tipos[0].Qtde, deB);
    // The sector books every accepted service, taken or not.
    EXPECT_NEAR(b.Setores[0].JornadaUtilizada, c.Servicos * kCusto, 1e-12);
    EXPECT_NEAR(b.Setores[0].JornadaTotal, c.JornadaA + c.JornadaB, 1e-12);
    EXPECT_NEAR(b.Setores[0].Capacidade, c.Servicos * kCusto / (c.JornadaA + c.JornadaB) * 100, 1e-9);
    if (c.Excesso == 0) {
      EXPECT_TRUE(b.Excessos.empty());
    } else {
      ASSERT_EQ(b.Excessos.size(), 1u);
      EXPECT_EQ(b.Excessos[0].Area, "S01");
      EXPECT_EQ(b.Excessos[0].Servico, "1");
      EXPECT_EQ(b.Excessos[0].TipoInconformidade, "Excesso de Serviço");
      EXPECT_EQ(b.Excessos[0].Qtde, c.Excesso);
    }
    // A sector without accepted services adds no working time and keeps its capacity.
    EXPECT_DOUBLE_EQ(b.Setores[1].JornadaTotal, 0);
    EXPECT_DOUBLE_EQ(b.Setores[1].Capacidade, 0);
  }
}

TEST(DistribuicaoServicos, SoServicosAceitosDoTipo) {
  auto b = Setor1(8 * kHora, 8 * kHora, 0);
  b.Servicos = {{1, 1, "2", kHora, true}, {2, 1, "1", kHora, false}, {3, 1, "7", kHora, true}};
  BalancearServicos(b);
  EXPECT_EQ(Quem(b), (std::vector<std::string>{"A", "-", "-"}));
  // The type nobody does: no row below its most, one excess; the refused service books nothing.
  ASSERT_EQ(b.Excessos.size(), 1u);
  EXPECT_EQ(b.Excessos[0].Servico, "7");
  EXPECT_NEAR(b.Setores[0].JornadaUtilizada, 2 * kCusto, 1e-12);
  // Above 100 %: red.
  b.Setores[0].JornadaTotal = kCusto;
  b.Setores[0].JornadaUtilizada = 1.5 * kCusto;
  b.Setores[0].TotalOk = 0;
  BalancearServicos(b);
  EXPECT_EQ(CorCapacidade(b.Setores[0].Capacidade), "red");
}

TEST(DistribuicaoServicos, MenosDoTipoAntesDeMenosNoTotal) {
  // A does both type "2" services (nobody else does them), then type "1" with equal mosts: B first
  // (fewer in all), then A, which has fewer of type "1" though more in all.
  auto b = Setor1(8 * kHora, 8 * kHora, 0, 5, 5);
  b.Servicos = {{1, 1, "2", kHora, true}, {2, 1, "2", kHora, true}, {3, 1, "1", kHora, true}, {4, 1, "1", kHora, true}};
  BalancearServicos(b);
  EXPECT_EQ(Quem(b), (std::vector<std::string>{"A", "A", "B", "A"}));
  EXPECT_EQ(b.Tipos[1].Total, 3);
  EXPECT_EQ(b.Tipos[2].Total, 3);
}

}  // namespace
