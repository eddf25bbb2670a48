// The simulator's serial numbers: by default the demo fleet's (a letter and seven digits), the
// form the history store and the seed expect; other prefixes keep eight characters.
#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>

#include <asio.hpp>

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

// A stand-in tunnel on loopback: takes the unit's login, answers it, then reads the unit's frames.
// With real-time records asked for and positions off, the frames after the login's "[[" are
// real-time records (code 9, 16 bytes) at the unit's place.
TEST(SimuladorTempoReal, UnidadeEnviaRegistrosDeTempoReal) {
  asio::io_context io;
  asio::ip::tcp::acceptor aceitador(io, {asio::ip::make_address("127.0.0.1"), 0});
  simulador::TOpcoes o;
  o.Porta = aceitador.local_endpoint().port();
  o.Quantidade = 1;
  o.Intervalo = std::chrono::milliseconds(0);
  o.IntervaloPing = std::chrono::milliseconds(0);
  o.IntervaloTempoReal = std::chrono::milliseconds(50);
  o.Threads = 1;
  simulador::TSimulador sim(o);
  sim.Iniciar();

  asio::ip::tcp::socket s(io);
  aceitador.accept(s);
  // Reads wait at most 5 s, so a unit that sends nothing fails the test instead of hanging it.
  auto ler = [&](size_t n) {
    std::string r(n, '\0');
    asio::error_code erro = asio::error::timed_out;
    asio::async_read(s, asio::buffer(r), [&](asio::error_code ec, size_t) { erro = ec; });
    io.restart();
    io.run_for(std::chrono::seconds(5));
    if (erro) {
      s.cancel();
      io.restart();
      io.run();
      throw std::runtime_error("nothing read from the unit: " + erro.message());
    }
    return r;
  };
  auto quadro = [&] {
    const std::string cab = ler(5);
    const size_t tam = (static_cast<uint8_t>(cab[3]) << 8) | static_cast<uint8_t>(cab[4]);
    return ler(tam);
  };
  EXPECT_EQ(quadro().substr(2, 8), "N0000001");  // login record
  std::string resposta(19, '\0');
  resposta[0] = 't';
  resposta[4] = 8;
  asio::write(s, asio::buffer(resposta));
  EXPECT_EQ(quadro(), "[[");
  for (int i = 0; i < 3; ++i) {
    const std::string r = quadro();
    ASSERT_EQ(r.size(), 16u);
    EXPECT_EQ(r[0], '[');
    EXPECT_EQ(r[1], 9);
  }
  sim.Parar();
  EXPECT_GE(sim.Contadores().TempoReal.load(), 3u);
  EXPECT_EQ(sim.Contadores().Posicoes.load(), 0u);
}

}  // namespace
