// The weight page's arithmetic: the worked example of the page (period 08:00, green band 50 %,
// 00:10:00 three times in one day, 5 % permitted, weight 2), the reverse computations, the time
// texts both ways and the rounding the shown second counts go through.
#include <gtest/gtest.h>

#include "cliente/alarmes/regras/uSimuladorPeso.h"

namespace {

using namespace cliente::alarmes;

TEntradaSimulacao Exemplo() {
  TEntradaSimulacao e;
  e.Peso = "2";
  e.Periodo = "08:00";
  e.FaixaVerde = "50";
  e.Duracao = "00:10:00";
  e.Permitido = "5";
  e.Ocorrencias = 3;
  e.Dias = 1;
  return e;
}

TEST(SimuladorPeso, ExemploDaPaginaMostraFaixaPerdaToleranciaEPontos) {
  const TResultadoSimulacao r = Simular(Exemplo());
  EXPECT_EQ(r.TextoFaixaVerde, "04:00:00");
  EXPECT_EQ(r.TextoPerda, "00:30:00");
  EXPECT_EQ(r.TextoTolerancia, "00:12:00");
  EXPECT_EQ(r.TextoPontos, "15.00");
  EXPECT_DOUBLE_EQ(r.PerdaExcedente, 1080);
  EXPECT_EQ(r.DuracaoSegundos, 600);
}

TEST(SimuladorPeso, CasosDeBorda) {
  struct Caso {
    const char* nome;
    void (*ajustar)(TEntradaSimulacao&);
    const char* pontos;
  };
  const Caso casos[] = {
      {"faixa verde 0: nenhum ponto", [](TEntradaSimulacao& e) { e.FaixaVerde = "0"; }, "00.00"},
      {"perda abaixo da tolerância", [](TEntradaSimulacao& e) { e.Ocorrencias = 1; }, "00.00"},
      {"permitido com vírgula", [](TEntradaSimulacao& e) { e.Permitido = "2,5"; }, "20.00"},
      {"dois dias de tolerância", [](TEntradaSimulacao& e) { e.Dias = 2; }, "05.00"},
  };
  for (const auto& c : casos) {
    TEntradaSimulacao e = Exemplo();
    c.ajustar(e);
    EXPECT_EQ(Simular(e).TextoPontos, c.pontos) << c.nome;
  }
}

TEST(SimuladorPeso, CalculosReversos) {
  // Three occurrences of ten minutes in one day over a four-hour band: 12.5 % tolerates them.
  EXPECT_EQ(CalcularPercentualPermitido(Exemplo()), "012.50");
  // One occurrence beyond the tolerance loses the desired 25 points with weight 6.
  TEntradaSimulacao e = Exemplo();
  EXPECT_EQ(CalcularPeso(e, "25", 4), 6);
  e.Duracao = "00:00:00";
  EXPECT_EQ(CalcularPeso(e, "25", 4), 0);
  e = Exemplo();
  e.FaixaVerde = "0";
  EXPECT_EQ(CalcularPercentualPermitido(e), "000.00");
}

TEST(SimuladorPeso, TextosDeTempo) {
  struct Caso {
    int64_t segundos;
    const char* texto;
  };
  for (const Caso& c :
       {Caso{0, "00:00:00"}, Caso{3661, "01:01:01"}, Caso{28800, "08:00:00"}, Caso{360000 + 59, "100:00:59"}}) {
    EXPECT_EQ(SegundosParaTexto(c.segundos), c.texto);
    EXPECT_EQ(TextoParaSegundos(c.texto), c.segundos) << c.texto;
  }
  for (const char* ruim : {"  :  :  ", "08:0", "ab:00:00"})
    EXPECT_THROW(TextoParaSegundos(ruim), ETextoInvalido) << ruim;
  TEntradaSimulacao e = Exemplo();
  e.Duracao = "00:1_:00";
  EXPECT_THROW(Simular(e), ETextoInvalido);
}

TEST(SimuladorPeso, ArredondamentoENumeros) {
  EXPECT_EQ(Arredondar(719.9999999999), 720);  // within 9 decimals of the next whole second
  EXPECT_EQ(Arredondar(719.99), 719);
  EXPECT_DOUBLE_EQ(LerNumero(""), 0);
  EXPECT_DOUBLE_EQ(LerNumero("12,5"), 12.5);
  EXPECT_THROW(LerNumero("1,2,3"), ETextoInvalido);
  EXPECT_THROW(LerNumero("abc"), ETextoInvalido);
  EXPECT_EQ(FormatarPontos(5.5), "05.50");
  EXPECT_EQ(FormatarPercentual(5), "005.00");
}

}  // namespace
