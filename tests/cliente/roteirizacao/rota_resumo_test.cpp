// The itinerary summary's figures: the simulation at a typed average speed, the check of the three
// edits (nothing changes when one is refused).
#include <gtest/gtest.h>

#include <string>

#include "cliente/roteirizacao/uResumoItinerario.h"
#include "cliente/web/modelo/uAreasCorrecao.h"

using namespace cliente::roteirizacao;

namespace {

std::string Duracao(double d) { return cliente::web::TAreasCorrecaoGoogle::FormatarDuracao(d); }

TEST(RotaResumo, SimulacaoPelaVelocidadeDigitada) {
  const double hora = 1.0 / 24;
  const struct {
    double Km, Parado;
    const char* Velocidade;
    const char* Movimento;
    const char* Total;
  } casos[] = {
      {120, 1.5 * hora, "60", "02h00m", "03h30m"},
      {3000, 0, "50", "2 dias 12h00m", "2 dias 12h00m"},
      // Whole seconds: 10 km at 7 km/h is 5142.857 s, cut to 5142 (1 h 25 min 42 s).
      {10, 0, "7", "01h25m", "01h25m"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Km);
    TResumoItinerario r;
    r.DistanciaTotal = c.Km;
    r.TempoParado = c.Parado;
    r.CustoPedagio = 12.5;
    ASSERT_FALSE(r.Simular(c.Velocidade, "5.00", "4"));
    EXPECT_TRUE(r.Simulado);
    EXPECT_EQ(Duracao(r.TempoMovimentoSimulado), c.Movimento);
    EXPECT_EQ(Duracao(r.TempoTotalSimulado), c.Total);
    EXPECT_DOUBLE_EQ(r.ConsumoCombustivel, c.Km / 4);
    EXPECT_DOUBLE_EQ(r.CustoCombustivel, c.Km / 4 * 5);
    EXPECT_DOUBLE_EQ(r.CustoTotal, 12.5 + c.Km / 4 * 5);
  }
  TResumoItinerario r;
  r.DistanciaTotal = 10;
  ASSERT_FALSE(r.Simular("7", "5", "4"));
  EXPECT_DOUBLE_EQ(r.TempoMovimentoSimulado * 86400, 5142);
}

TEST(RotaResumo, CamposRecusadosNaoMudamNada) {
  using C = TResumoItinerario::TCampo;
  const std::string velocidade = "Campo \"Velocidade Média\" está em formato inválido.";
  const std::string preco = "Campo \"Preço Combustível\" está em formato inválido.";
  const std::string consumo = "Campo \"Consumo Médio\" está em formato inválido.";
  const struct {
    const char *Velocidade, *Preco, *Consumo;
    C Campo;
    const std::string& Mensagem;
  } casos[] = {
      {"0", "5", "4", C::Velocidade, velocidade},   {"", "5", "4", C::Velocidade, velocidade},
      {"6.5", "5", "4", C::Velocidade, velocidade}, {"abc", "5", "4", C::Velocidade, velocidade},
      {"60", "1.2.3", "4", C::Preco, preco},        {"60", "", "4", C::Preco, preco},
      {"60", "5", "0", C::Consumo, consumo},        {"60", "5", "0.0", C::Consumo, consumo},
      {"60", "5", "x", C::Consumo, consumo},        {"0", "1.2.3", "0", C::Velocidade, velocidade},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.Velocidade) + "|" + c.Preco + "|" + c.Consumo);
    TResumoItinerario r;
    r.DistanciaTotal = 100;
    r.VelocidadeMediaSimulada = 40;
    r.ConsumoMedio = 3;
    r.PrecoCombustivel = 6;
    r.CustoTotal = 7;
    for (bool simular : {false, true}) {
      auto recusa =
          simular ? r.Simular(c.Velocidade, c.Preco, c.Consumo) : r.ValidarCampos(c.Velocidade, c.Preco, c.Consumo);
      ASSERT_TRUE(recusa);
      EXPECT_EQ(recusa->Campo, c.Campo);
      EXPECT_EQ(recusa->Mensagem, c.Mensagem);
      EXPECT_FALSE(r.Simulado);
      EXPECT_EQ(r.VelocidadeMediaSimulada, 40);
      EXPECT_EQ(r.ConsumoMedio, 3);
      EXPECT_EQ(r.PrecoCombustivel, 6);
      EXPECT_EQ(r.CustoTotal, 7);
      EXPECT_EQ(r.TempoTotalSimulado, 0);
    }
  }
}

TEST(RotaResumo, SalvarSemSimularDevolveConsumoPrecoEVelocidadeRecebida) {
  TResumoItinerario r;
  r.VelocidadeMediaSimulada = 40;
  ASSERT_FALSE(r.ValidarCampos(" 70 ", " 5.89 ", " 3.5 "));
  EXPECT_EQ(r.VelocidadeMediaSimulada, 40);
  EXPECT_DOUBLE_EQ(r.PrecoCombustivel, 5.89);
  EXPECT_DOUBLE_EQ(r.ConsumoMedio, 3.5);
  // After a simulation the speed typed is handed back too.
  r.DistanciaTotal = 10;
  ASSERT_FALSE(r.Simular("70", "5.89", "3.5"));
  ASSERT_FALSE(r.ValidarCampos("80", "5.89", "3.5"));
  EXPECT_EQ(r.VelocidadeMediaSimulada, 80);
  // A simulation refused afterwards leaves none made.
  ASSERT_TRUE(r.Simular("0", "5.89", "3.5"));
  EXPECT_FALSE(r.Simulado);
}

}  // namespace
