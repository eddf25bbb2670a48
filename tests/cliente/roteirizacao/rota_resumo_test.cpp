// The itinerary summary's figures: the simulation at a typed average speed, the check of the three
// edits (nothing changes when one is refused).
#include <gtest/gtest.h>

#include <string>

#include "cliente/roteirizacao/uResumoItinerario.h"
#include "cliente/roteirizacao/unRoteirizadorMapa.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "tests/cliente/roteirizacao/tela_rota_teste.h"

using namespace cliente::roteirizacao;

namespace {

// The summary's times are compared as the text this formatter makes. It shows hours and minutes
// here, so a difference of seconds would pass unseen.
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
    // Simular returns the refusal, so an empty result means the three texts were accepted. They
    // come in the order speed, price, consumption.
    ASSERT_FALSE(r.Simular(c.Velocidade, "5.00", "4"));
    EXPECT_TRUE(r.Simulado);
    EXPECT_EQ(Duracao(r.TempoMovimentoSimulado), c.Movimento);
    EXPECT_EQ(Duracao(r.TempoTotalSimulado), c.Total);
    EXPECT_DOUBLE_EQ(r.ConsumoCombustivel, c.Km / 4);
    EXPECT_DOUBLE_EQ(r.CustoCombustivel, c.Km / 4 * 5);
    // For 120 km at 4 km/l this is 30 l, 150.00 at 5.00 a litre, and 162.50 with the toll.
    EXPECT_DOUBLE_EQ(r.CustoTotal, 12.5 + c.Km / 4 * 5);
  }
  TResumoItinerario r;
  r.DistanciaTotal = 10;
  ASSERT_FALSE(r.Simular("7", "5", "4"));
  // Checks the cut to whole seconds directly, since "01h25m" would look the same with 5142 or 5143
  // seconds.
  EXPECT_DOUBLE_EQ(r.TempoMovimentoSimulado * 86400, 5142);
}

// The speed must be a whole number above 0, so "6.5" is refused. A consumption of 0 is refused as
// well, however it is written; it would be a divisor. When several fields are bad, as in the last
// case, the speed is the one reported.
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
    // Both ways in must refuse alike. They run on the same summary, so a value changed by the
    // first call would also show in the second round.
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
  // The blanks around the numbers are ignored.
  ASSERT_FALSE(r.ValidarCampos(" 70 ", " 5.89 ", " 3.5 "));
  // With no simulation made, the typed speed is checked but not taken over, so the 40 received
  // stays. Price and consumption are stored either way.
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

namespace {

// The summary's stop figures from the route: a rest stop stays a rest stop whatever the user did
// to it (moved, "DD", or its stay changed, "DE").
TEST(RotaResumo, ParadasEDescansosDaRota) {
  teste_rota::TelaTeste tela;
  TRota rota{tela};
  const double minuto = 1.0 / 1440;
  // Adds one stop, with its stay given in minutes and stored in days. The position defaults to 0
  // for all in-route stops, since the count needs to know whether a stop is in the route and not
  // where.
  const auto parada = [&](const char* tipo, int32_t cliente, int32_t referencia, const std::string& descricao,
                          double minutos, int32_t posicao = 0) {
    auto p = std::make_unique<TPontoParadaRota>();
    p->TipoPonto = tipo;
    p->CodigoCliente = cliente;
    p->CodigoReferencia = referencia;
    p->Descricao = descricao;
    p->Permanencia = minutos * minuto;
    p->PosicaoRota = posicao;
    rota.AdicionarParada(std::move(p));
  };
  parada("O", 0, 0, "GARAGEM", 0);
  parada("S", 7, 0, "CLIENTE", 10);
  parada("S", 0, 9, "REFERENCIA", 20);
  parada("S", 0, 0, "LOCALIDADE", 30);
  // Type and keys are those of the locality above; the description and the empty stay are what
  // differ.
  parada("S", 0, 0, MaiusculasAZ("Passagem Obrigatória"), 0);
  parada("DN", 0, 0, "DESCANSO 1", 600);
  parada("DD", 0, 0, "DESCANSO 2", 500);
  parada("DE", 0, 0, "DESCANSO 3", 400);
  // Position -2 keeps this customer and its 40 minutes out of each figure below.
  parada("S", 8, 0, "FORA DA ROTA", 40, -2);
  parada("D", 0, 0, "FIM", 0);
  TResumoItinerario f;
  rota.ContarParadas(f);
  EXPECT_EQ(f.ParadasClientes, 1);
  EXPECT_EQ(f.ParadasReferencias, 1);
  // The start and the end are localities; the mandatory passage is not a stop.
  EXPECT_EQ(f.ParadasLocalidades, 3);
  EXPECT_EQ(f.ParadasDescanso, 3);
  // Customer, reference point and locality stay 10 + 20 + 30 = 60 minutes. The three rest stops
  // add 600 + 500 + 400 = 1500, whichever of the three types they have, and the total stopped time
  // is the sum of both.
  EXPECT_NEAR(f.TempoParadoEntregaColeta / minuto, 60, 1e-6);
  EXPECT_NEAR(f.TempoParadoDescanso / minuto, 1500, 1e-6);
  EXPECT_NEAR(f.TempoParado / minuto, 1560, 1e-6);
}

}  // namespace
