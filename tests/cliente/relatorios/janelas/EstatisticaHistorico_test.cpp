// The route statistics of one vehicle's positions: stop durations, distance left out across a gap
// longer than the link time, the stops that count by the operation's stop time and operator, and
// the duration texts.
#include <gtest/gtest.h>

#include <memory>

#include "cliente/relatorios/estatisticos/EstatisticaHistorico.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace {

namespace sdb = ServidorDataBase_Intf;
using cliente::CalcularEstatistica;
using cliente::MontarHistorico;

constexpr double kMinuto = 1.0 / 1440;
constexpr double kDia0 = 46082;  // 01/03/2026

struct Ponto {
  double minutos;  // from the day's start
  int latitude;    // micro-degrees
  const char* parado;
  double tempoMovimento;  // minutes
  double velocidade;
};

std::unique_ptr<sdb::ListaEstatisticoTrajeto> Posicoes(std::initializer_list<Ponto> pontos) {
  auto l = std::make_unique<sdb::ListaEstatisticoTrajeto>();
  for (const Ponto& p : pontos) {
    auto& r = l->Add();
    r.DataHora = kDia0 + p.minutos * kMinuto;
    r.Latitude = p.latitude;
    r.Longitude = -46000000;
    r.Parado = p.parado;
    r.TempoMovimento = p.tempoMovimento * kMinuto;
    r.Velocidade = p.velocidade;
  }
  return l;
}

TEST(EstatisticaHistorico, UmaPosicaoSo) {
  const auto l = Posicoes({{0, -23000000, "T", 0, 0}});
  const auto h = MontarHistorico(*l);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].TempoParado, 0);
  const auto e = CalcularEstatistica(h, 0, 1.0 / 24, 5 * kMinuto);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Distancia, 0);
  EXPECT_EQ(e->VelocidadeMedia, 0);
  EXPECT_EQ(e->TempoTrajeto, "");
  EXPECT_FALSE(CalcularEstatistica({}, 0, 1.0 / 24, 0));
}

TEST(EstatisticaHistorico, ParadaContadaPeloTempoEPeloOperador) {
  // Stopped, then 8 minutes later a position that moved for 1 minute: a stop of 7 minutes.
  const auto l = Posicoes({{0, -23000000, "T", 0, 0}, {8, -23001000, "F", 1, 40}});
  const auto h = MontarHistorico(*l);
  EXPECT_NEAR(h[0].TempoParado, 7 * kMinuto, 1e-9);
  EXPECT_EQ(h[1].TempoParado, 0);
  struct Caso {
    int operador;
    double parada;
    int paradas;
    double contado, naoContado;
  } casos[] = {{0, 5 * kMinuto, 1, 420, 0}, {1, 5 * kMinuto, 0, 0, 420}, {1, 10 * kMinuto, 1, 420, 0}};
  for (const auto& c : casos) {
    const auto e = CalcularEstatistica(h, c.operador, 1.0 / 24, c.parada);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Paradas, c.paradas) << c.operador << " " << c.parada;
    EXPECT_EQ(e->TempoParado, c.contado);
    EXPECT_EQ(e->TempoNaoConsiderado, c.naoContado);
    EXPECT_EQ(e->TempoMovimento, 60);
    EXPECT_EQ(e->VelocidadeMaxima, 40);
    EXPECT_EQ(e->TempoTrajeto, "08m");
  }
  // With no later position that moved, every gap counts less the stop's own movement.
  const auto fim = Posicoes({{0, -23000000, "T", 2, 0}, {10, -23000000, "T", 0, 0}, {30, -23000000, "T", 0, 0}});
  EXPECT_NEAR(cliente::CalcularTempoParado(*fim, 0), 28 * kMinuto, 1e-9);
  EXPECT_EQ(cliente::CalcularTempoParado(*fim, 2), 0);
}

TEST(EstatisticaHistorico, ParadaLongaEmVariasPosicoesContaUmaVez) {
  // Moving for 10 minutes, then stopped 30 minutes with a stopped position every 5 (as units
  // report a long stop), then 10 minutes moving again: one stop of 30 minutes, 20 in motion.
  const auto l = Posicoes({{0, -23000000, "F", 0, 0},
                           {10, -23010000, "F", 10, 40},
                           {15, -23010000, "T", 5, 0},
                           {20, -23010000, "T", 0, 0},
                           {25, -23010000, "T", 0, 0},
                           {30, -23010000, "T", 0, 0},
                           {35, -23010000, "T", 0, 0},
                           {40, -23010000, "T", 0, 0},
                           {50, -23020000, "F", 10, 40}});
  const auto h = MontarHistorico(*l);
  EXPECT_NEAR(h[2].TempoParado, 25 * kMinuto, 1e-9);
  for (size_t i = 3; i < 8; ++i) {
    EXPECT_TRUE(h[i].ContinuaParada) << i;
    EXPECT_EQ(h[i].TempoParado, 0) << i;
  }
  for (int operador : {0, 1}) {
    const auto e = CalcularEstatistica(h, operador, 1.0 / 24, 20 * kMinuto);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Paradas, operador == 0 ? 1 : 0);
    EXPECT_EQ(e->TempoParado + e->TempoNaoConsiderado, 25 * 60);
    EXPECT_EQ(e->TempoMovimento, 25 * 60);
    EXPECT_LE(e->TempoParado + e->TempoNaoConsiderado, 50 * 60) << "no stop longer than the route";
  }
}

TEST(EstatisticaHistorico, DistanciaForaDoTempoDeLigacao) {
  const auto l = Posicoes({{0, -23000000, "F", 0, 30}, {4, -23001000, "F", 4, 30}, {14, -23002000, "F", 10, 30}});
  const auto h = MontarHistorico(*l);
  const double trecho = DistanciaPontosGPS(-46, -23, -46, -23.001);
  EXPECT_NEAR(h[1].Distancia, trecho, 1e-6);
  // The second gap (10 minutes) is longer than the 5-minute link time: its distance is left out.
  const auto e = CalcularEstatistica(h, 0, 5 * kMinuto, 5 * kMinuto);
  EXPECT_NEAR(e->Distancia, trecho, 1e-6);
  EXPECT_NEAR(CalcularEstatistica(h, 0, 1.0 / 24, 5 * kMinuto)->Distancia, trecho + h[2].Distancia, 1e-6);
  EXPECT_NEAR(e->VelocidadeMedia, 3.6 * trecho / (14 * 60), 1e-9);
}

TEST(EstatisticaHistorico, ParadaDeUmDiaOuMaisContaInteira) {
  const auto l = Posicoes({{0, -23000000, "T", 0, 0}, {25 * 60 + 1, -23000000, "F", 1, 10}});
  const auto e = CalcularEstatistica(MontarHistorico(*l), 0, 2.0, 5 * kMinuto);
  EXPECT_EQ(e->TempoParado, 25 * 3600);
  EXPECT_EQ(e->TempoTrajeto, "01d01h01m");
}

TEST(EstatisticaHistorico, TextosDeDuracao) {
  struct Entre {
    double segundos;
    const char* texto;
  } entre[] = {{3725, "01h02m05s"}, {86400, "24h"}, {90000, "01d01h"}, {59, "59s"}, {0, ""}};
  for (const auto& c : entre) EXPECT_EQ(cliente::FormatarDuracaoEntre(kDia0, kDia0 + c.segundos / 86400), c.texto);
  struct Segundos {
    double segundos;
    const char* texto;
  } segundos[] = {{420, "07m00s"},         {59.6, "60s"}, {3725, "01h02m05s"},    {3605, "01h00m05s"},
                  {90061, "01d01h01m01s"}, {0, "00s"},    {86400, "01d00h00m00s"}};
  for (const auto& c : segundos) EXPECT_EQ(cliente::FormatarSegundos(c.segundos), c.texto) << c.segundos;
  EXPECT_EQ(cliente::CompletarZeros(7, 2), "07");
  EXPECT_EQ(cliente::CompletarZeros(123, 2), "**");
  EXPECT_EQ(cliente::CompletarZeros(12, 2), "12");
}

}  // namespace
