// The simulator's serial numbers: by default the demo fleet's (a letter and seven digits), the
// form the history store and the seed expect; other prefixes keep eight characters.
#include <gtest/gtest.h>

#include <cctype>

#include "ferramentas/simulador/simulador.h"

namespace {

TEST(SimuladorSerial, PadraoEAFrotaDeDemonstracao) {
  const simulador::TOpcoes o;
  EXPECT_EQ(simulador::Serial(o.Prefixo, o.Inicio), "N0000001");
  EXPECT_EQ(simulador::Serial(o.Prefixo, o.Inicio + o.Quantidade - 1), "N0000100");
  // Characters 2 to 8 are digits for every unit of the default run.
  for (int i = o.Inicio; i < o.Inicio + o.Quantidade; ++i) {
    const std::string s = simulador::Serial(o.Prefixo, i);
    ASSERT_EQ(s.size(), 8u) << s;
    for (size_t k = 1; k < s.size(); ++k) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(s[k]))) << s;
  }
}

TEST(SimuladorSerial, PrefixoEscolhidoOcupaOitoCaracteres) {
  struct Caso {
    const char* prefixo;
    int numero;
    const char* serial;
  };
  for (const Caso& c : {Caso{"N", 42, "N0000042"}, Caso{"NV", 1, "NV000001"}, Caso{"ABCD", 7, "ABCD0007"},
                        Caso{"ABCDEFGH", 3, "ABCDEFGH3"}, Caso{"N", 12345678, "N12345678"}})
    EXPECT_EQ(simulador::Serial(c.prefixo, c.numero), c.serial) << c.prefixo << " " << c.numero;
}

TEST(SimuladorSerial, RegistroDeLoginLevaOSerial) {
  const std::string r = simulador::RegistroLogin(simulador::Serial("N", 5), 1);
  ASSERT_GE(r.size(), 10u);
  EXPECT_EQ(r.substr(2, 8), "N0000005");
}

}  // namespace
