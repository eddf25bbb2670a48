// The simulator's serial numbers: by default the demo fleet's (a letter and seven digits), the
// form the history store and the seed expect; other prefixes keep eight characters. Its routes:
// the route file, the walk along a route and the history block the AVL server reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <asio.hpp>

#include "ferramentas/simulador/simulador.h"
#include "servidores/avl/ControleTrajeto.h"
#include "servidores/avl/ProcessarPontoAVL.h"
#include "servidores/avl/uComandoDispositivo.h"
#include "servidores/perifericos/uDecodificadorTeclado.h"

namespace {

// `n` bytes from a unit's socket. Reads wait at most 5 s, so a unit that sends nothing fails the
// test instead of hanging it.
std::string LerDaUnidade(asio::io_context& io, asio::ip::tcp::socket& s, size_t n) {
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
}

// One frame from a unit's socket: its 5-byte header, then the payload the header's length names.
std::string LerQuadro(asio::io_context& io, asio::ip::tcp::socket& s) {
  const std::string cab = LerDaUnidade(io, s, 5);
  return LerDaUnidade(io, s, (static_cast<uint8_t>(cab[3]) << 8) | static_cast<uint8_t>(cab[4]));
}

// One unit towards a stand-in tunnel on `porta`: no positions nor pings unless a test asks, one
// thread.
simulador::TOpcoes UmaUnidade(uint16_t porta) {
  simulador::TOpcoes o;
  o.Porta = porta;
  o.Quantidade = 1;
  o.Intervalo = std::chrono::milliseconds(0);
  o.IntervaloPing = std::chrono::milliseconds(0);
  o.Threads = 1;
  return o;
}

// The tunnel's answer to a login.
std::string RespostaLogin() {
  std::string r(19, '\0');
  r[0] = 't';
  r[4] = 8;
  return r;
}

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
  auto o = UmaUnidade(aceitador.local_endpoint().port());
  o.IntervaloTempoReal = std::chrono::milliseconds(50);
  simulador::TSimulador sim(o);
  sim.Iniciar();

  asio::ip::tcp::socket s(io);
  aceitador.accept(s);
  auto ler = [&](size_t n) { return LerDaUnidade(io, s, n); };
  auto quadro = [&] {
    const std::string cab = ler(5);
    const size_t tam = (static_cast<uint8_t>(cab[3]) << 8) | static_cast<uint8_t>(cab[4]);
    return ler(tam);
  };
  EXPECT_EQ(quadro().substr(2, 8), "N0000001");  // login record
  asio::write(s, asio::buffer(RespostaLogin()));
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

// A link that falls while a frame's write has completed but its completion has not run yet (the
// login answer and a broken frame behind it in one read: the unit queues its "[[" and then drops
// the link): the fall empties the queue, and the late completion must not take a frame off it.
// The unit reconnects each time and logs in whole, round after round.
TEST(SimuladorTempoReal, QuedaComEscritaConcluidaReconectaInteira) {
  asio::io_context io;
  asio::ip::tcp::acceptor aceitador(io, {asio::ip::make_address("127.0.0.1"), 0});
  auto o = UmaUnidade(aceitador.local_endpoint().port());
  o.EsperaReconexao = std::chrono::milliseconds(1);
  simulador::TSimulador sim(o);
  sim.Iniciar();
  constexpr int kRodadas = 20;
  for (int rodada = 0; rodada <= kRodadas; ++rodada) {
    SCOPED_TRACE(rodada);
    asio::ip::tcp::socket s(io);
    aceitador.accept(s);
    const std::string cab = LerDaUnidade(io, s, 5);
    const size_t tam = (static_cast<uint8_t>(cab[3]) << 8) | static_cast<uint8_t>(cab[4]);
    ASSERT_EQ(LerDaUnidade(io, s, tam).substr(2, 8), "N0000001") << "not the login record";
    if (rodada == kRodadas) {
      // Stopped while the last link is still up: closing it first would count one fall more
      // whenever the unit saw the close before the stop.
      sim.Parar();
      break;
    }
    asio::write(s, asio::buffer(RespostaLogin() + "XXXXX"));  // the answer, then no frame at all
    // The unit drops the link: what it sent before is read to the end (at most 5 s).
    std::string resto;
    asio::error_code fim;
    asio::async_read(s, asio::dynamic_buffer(resto), [&](asio::error_code ec, size_t) { fim = ec; });
    io.restart();
    ASSERT_GT(io.run_for(std::chrono::seconds(5)), 0u) << "the unit kept the link";
    EXPECT_EQ(fim, asio::error::eof);
  }
  sim.Parar();
  EXPECT_EQ(sim.Contadores().Quedas.load(), static_cast<uint64_t>(kRodadas));
}

// ---------------------------------------------------------------- routes

TEST(SimuladorRotas, ArquivoDeRotasERecusasComALinha) {
  std::istringstream bom(
      "# serial, first history packet, points\n"
      "\n"
      "N0000003 12 -23.5605,-46.6712 -23.5605,-46.6699\n"
      "N0000004 127 -23.57,-46.67\n");
  const auto rotas = simulador::LerRotas(bom);
  ASSERT_EQ(rotas.size(), 2u);
  const auto& r = rotas.at("N0000003");
  EXPECT_EQ(r.ProximoPacote, 12);
  ASSERT_EQ(r.Pontos.size(), 2u);
  EXPECT_DOUBLE_EQ(r.Pontos[1].first, -23.5605);
  EXPECT_DOUBLE_EQ(r.Pontos[1].second, -46.6699);
  EXPECT_EQ(rotas.at("N0000004").ProximoPacote, 127);

  struct Caso {
    const char* texto;
    const char* erro;
  };
  for (const Caso& c :
       {Caso{"N0000001\n", "line 1: no history packet"},
        Caso{"\nN0000001 x -23.5,-46.6\n", "line 2: no history packet"},
        Caso{"N0000001 0 -23.5,-46.6\n", "outside 1..127"}, Caso{"N0000001 128 -23.5,-46.6\n", "outside 1..127"},
        Caso{"N0000001 1\n", "without points"},
        Caso{"N0000001 1 -23.5;-46.6\n", "\"-23.5;-46.6\" is not latitude,longitude"},
        Caso{"N0000001 1 -23.5,-46.6x\n", "is not latitude,longitude"},
        Caso{"N0000001 1 -23.5,\n", "is not latitude,longitude"}, Caso{"N0000001 1 -93.5,-46.6\n", "off the globe"},
        Caso{"N0000001 1 -23.5,-46.6\nN0000001 2 -23.5,-46.6\n", "line 2: N0000001 given twice"}}) {
    std::istringstream in(c.texto);
    try {
      simulador::LerRotas(in);
      ADD_FAILURE() << "accepted: " << c.texto;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.erro), std::string::npos) << e.what();
    }
  }
}

// A step shorter than a route's stretch moves along it; one longer stops at the next point, so
// every route point is reported; past the end the walk stays at the last point.
TEST(SimuladorRotas, PercursoParaEmCadaPontoEFicaNoFim) {
  // Three points 0.0012 degrees of longitude apart (about 122 m at this latitude), then a turn south.
  const std::vector<std::pair<double, double>> pontos = {
      {-23.5605, -46.6712}, {-23.5605, -46.6700}, {-23.5605, -46.6688}, {-23.5615, -46.6688}};
  simulador::TPercurso p(pontos);
  EXPECT_EQ(p.Posicao(), pontos[0]);
  std::vector<std::pair<double, double>> visitados;
  for (int i = 0; i < 20; ++i) visitados.push_back(p.Avancar(55));
  for (size_t i = 1; i < pontos.size(); ++i)
    EXPECT_NE(std::find(visitados.begin(), visitados.end(), pontos[i]), visitados.end()) << i;
  // The first step goes 55 m east along the street, not beyond the first stretch.
  EXPECT_DOUBLE_EQ(visitados[0].first, -23.5605);
  EXPECT_GT(visitados[0].second, -46.6712);
  EXPECT_LT(visitados[0].second, -46.6700);
  EXPECT_NEAR((visitados[0].second + 46.6712) * 111194.927 * std::cos(23.5605 * M_PI / 180), 55, 0.5);
  EXPECT_TRUE(p.Terminou());
  EXPECT_EQ(visitados.back(), pontos.back());
  EXPECT_EQ(p.Avancar(1000), pontos.back());
  EXPECT_THROW(simulador::TPercurso(std::vector<std::pair<double, double>>{}), std::invalid_argument);
}

// The history block a position carries reads back through the AVL server's history stream as the
// same place, time and speed; packets run 1..127 and wrap to 1.
TEST(SimuladorRotas, BlocoDeHistoricoLidoComoOServidorAVLLe) {
  const auto quando = std::chrono::sys_days{std::chrono::year{2026} / 12 / 18} + std::chrono::hours{13} +
                      std::chrono::minutes{37} + std::chrono::seconds{42};
  const std::string b = simulador::BlocoHistorico(45, quando, -23.5605, -46.6712, 40, 5);
  ASSERT_EQ(b.size(), 3u + 15u);
  EXPECT_EQ(static_cast<uint8_t>(b[0]) >> 1, 45);                                 // packet
  EXPECT_EQ(static_cast<uint8_t>(b[0]) & 1, 0);                                   // nothing to assemble
  EXPECT_EQ((static_cast<uint8_t>(b[1]) << 8) | static_cast<uint8_t>(b[2]), 15);  // stream length

  TContextoDecodificacao ctx;
  ctx.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, TDateTime, int) { return -3; };
  TTrajetoGPS t(ctx, "N0000003");
  t.Decodificar(std::string_view(b).substr(3));
  ASSERT_EQ(t.UltimoIndice(), 0);
  const TPontoGPS& p = t.Pontos[0];
  EXPECT_NEAR(p.Latitude, -23560500, 2);
  EXPECT_NEAR(p.Longitude, -46671200, 2);
  EXPECT_EQ(p.Velocidade, 40);
  EXPECT_TRUE(p.Ignicao);
  EXPECT_NEAR(p.TempoMovimento * 86400, 5, 1e-6);
  // 18/12/2026 13:37:42 GMT (days since 30/12/1899), local three hours earlier.
  EXPECT_NEAR(p.DataHoraGMT, 46374 + (13 * 3600 + 37 * 60 + 42) / 86400.0, 1e-8);
  EXPECT_NEAR(p.DataHoraGMT - p.DataHora, 3 / 24.0, 1e-8);

  EXPECT_EQ(simulador::ProximoPacote(1), 2);
  EXPECT_EQ(simulador::ProximoPacote(126), 127);
  EXPECT_EQ(simulador::ProximoPacote(127), 1);
}

// A unit with a route starts at its first point and reports positions along it, each with the
// history block, packets going on from the file's number.
TEST(SimuladorRotas, UnidadeComRotaAndaPelaRotaEMandaHistorico) {
  asio::io_context io;
  asio::ip::tcp::acceptor aceitador(io, {asio::ip::make_address("127.0.0.1"), 0});
  simulador::TOpcoes o;
  o.Porta = aceitador.local_endpoint().port();
  o.Quantidade = 2;  // N0000001 without a route, N0000002 with one
  o.Intervalo = std::chrono::milliseconds(20);
  o.IntervaloPing = std::chrono::milliseconds(0);
  o.Threads = 1;
  o.VelocidadeRota = 36;  // 10 m/s: 0.2 m a tick of 20 ms
  // Two points 1 m apart: the second is reached on the fifth tick.
  o.Rotas["N0000002"] = {{{-23.5605, -46.6712}, {-23.5605, -46.67119}}, 126};
  simulador::TSimulador sim(o);
  sim.Iniciar();

  auto ler = [&](asio::ip::tcp::socket& s, size_t n) { return LerDaUnidade(io, s, n); };
  auto quadro = [&](asio::ip::tcp::socket& s) {
    const std::string cab = ler(s, 5);
    const size_t tam = (static_cast<uint8_t>(cab[3]) << 8) | static_cast<uint8_t>(cab[4]);
    return ler(s, tam);
  };
  // Both units connect; the one that logs in as N0000002 is followed.
  std::vector<asio::ip::tcp::socket> conexoes;
  asio::ip::tcp::socket* comRota = nullptr;
  for (int i = 0; i < 2; ++i) {
    conexoes.emplace_back(io);
    aceitador.accept(conexoes.back());
  }
  for (auto& s : conexoes) {
    if (quadro(s).substr(2, 8) == "N0000002") comRota = &s;
    asio::write(s, asio::buffer(RespostaLogin()));
  }
  ASSERT_NE(comRota, nullptr);
  EXPECT_EQ(quadro(*comRota), "[[");
  std::vector<int> pacotes;
  int32_t ultimaLongitude = 0;
  for (int i = 0; i < 6; ++i) {
    const std::string r = quadro(*comRota);
    ASSERT_EQ(r.size(), 19u + 3u + 15u) << "a position with its history block";
    EXPECT_EQ(static_cast<uint8_t>(r[1]), o.Codigo);
    pacotes.push_back(static_cast<uint8_t>(r[19]) >> 1);
    TContextoDecodificacao ctx;
    ctx.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, TDateTime, int) { return -3; };
    TTrajetoGPS t(ctx, "N0000002");
    t.Decodificar(std::string_view(r).substr(22));
    ASSERT_EQ(t.UltimoIndice(), 0);
    EXPECT_NEAR(t.Pontos[0].Latitude, -23560500, 2);
    EXPECT_GE(t.Pontos[0].Longitude, ultimaLongitude == 0 ? -46671202 : ultimaLongitude);  // eastwards
    EXPECT_LE(t.Pontos[0].Longitude, -46671188);                                           // never past the route's end
    ultimaLongitude = t.Pontos[0].Longitude;
  }
  sim.Parar();
  EXPECT_EQ(pacotes, (std::vector<int>{126, 127, 1, 2, 3, 4}));
  EXPECT_NEAR(ultimaLongitude, -46671190, 2);  // at the end of the route
}

// The history download command as the AVL server writes it from the store's template: the unit
// reads the asked moment (GMT) from it; other commands are no such request.
TEST(SimuladorBaixaHistorico, PedidoLidoComoOServidorAVLEscreve) {
  const std::string parametros =
      "TimeOut=00:10\rTotalParametros=1\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=2\rTIPO_CAMPO=S\rVALOR=k220";
  const auto c = CodificarComandoZORO("220", parametros, "DataInicial=30/12/2026 21:07", false, nullptr);
  const auto desde = simulador::PedidoBaixaHistorico(c.Dados);
  ASSERT_TRUE(desde.has_value());
  EXPECT_EQ(*desde, std::chrono::sys_days{std::chrono::year{2026} / 12 / 30} + std::chrono::hours{21} +
                        std::chrono::minutes{7});
  // The store's first download of a unit it holds nothing of asks from 2000 on.
  EXPECT_TRUE(simulador::PedidoBaixaHistorico(
                  CodificarComandoZORO("220", parametros, "DataInicial=01/01/2000 00:00", false, nullptr).Dados)
                  .has_value());
  EXPECT_FALSE(simulador::PedidoBaixaHistorico(std::string("k\xF7\x00\x01", 4)).has_value());
  std::string outro = c.Dados;
  outro[1] = static_cast<char>(221);
  EXPECT_FALSE(simulador::PedidoBaixaHistorico(outro).has_value());
}

// A unit sending history answers a history download with the points it kept since the asked
// moment, before its acknowledgement and naming its last history packet, the one its next
// position's packet follows; asked from after its last point it answers with no point.
TEST(SimuladorBaixaHistorico, UnidadeRespondeComOsPontosGuardadosEOUltimoPacote) {
  asio::io_context io;
  asio::ip::tcp::acceptor aceitador(io, {asio::ip::make_address("127.0.0.1"), 0});
  simulador::TOpcoes o = UmaUnidade(aceitador.local_endpoint().port());
  o.Intervalo = std::chrono::milliseconds(20);
  o.Historico = true;
  o.Estado["N0000001"].PacoteHistorico = 125;
  simulador::TSimulador sim(o);
  sim.Iniciar();
  asio::ip::tcp::socket s(io);
  aceitador.accept(s);
  auto quadro = [&] { return LerQuadro(io, s); };
  quadro();  // login
  asio::write(s, asio::buffer(RespostaLogin()));
  ASSERT_EQ(quadro(), "[[");
  const std::string parametros =
      "TimeOut=00:10\rTotalParametros=1\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=2\rTIPO_CAMPO=S\rVALOR=k220";
  auto pedir = [&](const std::string& desde) {
    const std::string k = CodificarComandoZORO("220", parametros, "DataInicial=" + desde, false, nullptr).Dados;
    asio::write(s, asio::buffer(simulador::Quadro(1, 0, k)));
  };
  // Positions until three are in, then the download; what comes before its answer was sent before.
  std::vector<int> pacotes;
  for (int i = 0; i < 3; ++i) {
    const std::string r = quadro();
    ASSERT_EQ(static_cast<uint8_t>(r[1]), o.Codigo);
    pacotes.push_back(static_cast<uint8_t>(r[19]) >> 1);
  }
  pedir("01/01/2000 00:00");
  std::string baixa;
  for (;;) {
    const std::string r = quadro();
    ASSERT_GE(r.size(), 2u);
    if (static_cast<uint8_t>(r[1]) == 24) {
      baixa = r;
      break;
    }
    ASSERT_EQ(static_cast<uint8_t>(r[1]), o.Codigo) << "the acknowledgement came before the download";
    pacotes.push_back(static_cast<uint8_t>(r[19]) >> 1);
  }
  EXPECT_EQ(quadro(), "[[");
  ASSERT_GE(baixa.size(), 7u);
  EXPECT_EQ(static_cast<uint8_t>(baixa[2]), 1);  // record version 1: the identifier counts
  const int ultimo = (static_cast<uint8_t>(baixa[3]) << 8) | static_cast<uint8_t>(baixa[4]);
  EXPECT_EQ(ultimo, pacotes.back());
  EXPECT_EQ((static_cast<uint8_t>(baixa[5]) << 8) | static_cast<uint8_t>(baixa[6]), static_cast<int>(baixa.size() - 7));
  TContextoDecodificacao ctx;
  ctx.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, TDateTime, int) { return -3; };
  TTrajetoGPS t(ctx, "N0000001");
  t.Decodificar(std::string_view(baixa).substr(7));
  EXPECT_EQ(t.UltimoIndice() + 1, static_cast<int>(pacotes.size())) << "every point sent is in the download";
  // The next position goes on after the packet the download named (125, 126, 127, 1 ...).
  for (;;) {
    const std::string r = quadro();
    if (static_cast<uint8_t>(r[1]) != o.Codigo) continue;
    EXPECT_EQ(static_cast<uint8_t>(r[19]) >> 1, simulador::ProximoPacote(ultimo));
    break;
  }
  EXPECT_EQ(std::vector<int>(pacotes.begin(), pacotes.begin() + 3), (std::vector<int>{125, 126, 127}));
  // Asked from a moment after every point it holds: the download carries none, and still the packet.
  pedir("01/01/2099 00:00");
  for (;;) {
    const std::string r = quadro();
    if (static_cast<uint8_t>(r[1]) != 24) continue;
    EXPECT_EQ(r.size(), 7u);
    break;
  }
  sim.Parar();
  EXPECT_EQ(sim.Contadores().BaixasHistorico.load(), 2u);
}

// The units without a route on the streets of the map gateway's file: two of three drive to and
// fro along their street, the third stands on it; none leaves the street's line.
TEST(SimuladorRuas, UnidadesSemRotaAndamOuParamNaRua) {
  std::istringstream arquivo(
      "# streets\n"
      "R|RUA A|-23.5605,-46.6792 -23.5605,-46.67919\n"
      "B|ZONA NORTE|-23.56,-46.68 -23.56,-46.67 -23.57,-46.67\n"
      "P|RUA A|1|CENTRO|SAO PAULO|SP||-23.5605,-46.6792\n"
      "R|RUA SEM PONTOS|\n");
  asio::io_context io;
  asio::ip::tcp::acceptor aceitador(io, {asio::ip::make_address("127.0.0.1"), 0});
  simulador::TOpcoes o = UmaUnidade(aceitador.local_endpoint().port());
  o.Ruas = simulador::LerRuas(arquivo);
  ASSERT_EQ(o.Ruas.size(), 1u);
  o.Quantidade = 3;
  o.Intervalo = std::chrono::milliseconds(20);
  o.VelocidadeRota = 36;  // 0.2 m a tick: the 1 m street's end in five ticks
  simulador::TSimulador sim(o);
  sim.Iniciar();
  auto quadro = [&](asio::ip::tcp::socket& s) {
    const std::string cab = LerDaUnidade(io, s, 5);
    return LerDaUnidade(io, s, (static_cast<uint8_t>(cab[3]) << 8) | static_cast<uint8_t>(cab[4]));
  };
  auto bruto = [](const std::string& r, size_t i) {
    return (static_cast<uint8_t>(r[i]) << 24 | static_cast<uint8_t>(r[i + 1]) << 16 |
            static_cast<uint8_t>(r[i + 2]) << 8 | static_cast<uint8_t>(r[i + 3])) &
           0x03FFFFFF;
  };
  const int64_t lat = std::llround(23.5605 * 600000), oeste = std::llround(46.6792 * 600000),
                leste = std::llround(46.67919 * 600000);
  std::map<std::string, std::vector<std::pair<int64_t, int>>> posicoes;  // |longitude| and speed by serial
  std::vector<asio::ip::tcp::socket> conexoes;
  std::vector<std::string> seriais;
  for (int i = 0; i < 3; ++i) {
    conexoes.emplace_back(io);
    aceitador.accept(conexoes.back());
  }
  for (auto& s : conexoes) {
    seriais.push_back(quadro(s).substr(2, 8));
    asio::write(s, asio::buffer(RespostaLogin()));
    EXPECT_EQ(quadro(s), "[[");
  }
  for (int k = 0; k < 14; ++k)
    for (size_t i = 0; i < conexoes.size(); ++i) {
      const std::string r = quadro(conexoes[i]);
      ASSERT_EQ(r.size(), 19u);
      EXPECT_EQ(bruto(r, 12), lat) << seriais[i];
      posicoes[seriais[i]].emplace_back(bruto(r, 8), static_cast<uint8_t>(r[16]));
    }
  sim.Parar();
  for (const auto& [serial, p] : posicoes) {
    SCOPED_TRACE(serial);
    for (const auto& [lon, v] : p) {
      EXPECT_LE(lon, oeste);
      EXPECT_GE(lon, leste);
    }
    if (serial == "N0000003") {
      // Parked at the street's first point.
      for (const auto& [lon, v] : p) EXPECT_EQ(std::make_pair(lon, v), std::make_pair(oeste, 0));
      continue;
    }
    // Driving: both ends reached, at the route speed.
    EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](const auto& x) { return x.first == oeste; }));
    EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](const auto& x) { return x.first == leste; }));
    for (const auto& [lon, v] : p) EXPECT_EQ(v, 36);
  }
  // A point that is not latitude,longitude names its line.
  std::istringstream ruim("R|RUA A|-23.5,-46.6\nR|RUA B|-23.5,x\n");
  try {
    simulador::LerRuas(ruim);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
  }
}

// A driving truck's keypad on the main run: it logs in, then reports statuses (the processing
// server reads the truck's history up to its latest status) and never a driver's text; a unit
// without a route has no keypad frames at all.
TEST(SimuladorRotas, TecladoDaUnidadeComRotaSoMandaStatus) {
  asio::io_context io;
  asio::ip::tcp::acceptor aceitador(io, {asio::ip::make_address("127.0.0.1"), 0});
  simulador::TOpcoes o = UmaUnidade(aceitador.local_endpoint().port());
  o.Quantidade = 2;  // N0000001 without a route, N0000002 with one
  o.IntervaloStatusRotas = std::chrono::milliseconds(20);
  o.Rotas["N0000002"] = {{{-23.5605, -46.6712}, {-23.5605, -46.67119}}, 1};
  simulador::TSimulador sim(o);
  sim.Iniciar();

  // A frame: its sender component and payload.
  auto quadro = [&](asio::ip::tcp::socket& s) {
    const std::string cab = LerDaUnidade(io, s, 5);
    const size_t tam = (static_cast<uint8_t>(cab[3]) << 8) | static_cast<uint8_t>(cab[4]);
    return std::make_pair(static_cast<uint8_t>(cab[1]), LerDaUnidade(io, s, tam));
  };
  std::vector<asio::ip::tcp::socket> conexoes;
  asio::ip::tcp::socket* comRota = nullptr;
  asio::ip::tcp::socket* semRota = nullptr;
  for (int i = 0; i < 2; ++i) {
    conexoes.emplace_back(io);
    aceitador.accept(conexoes.back());
  }
  for (auto& s : conexoes) {
    (quadro(s).second.substr(2, 8) == "N0000002" ? comRota : semRota) = &s;
    asio::write(s, asio::buffer(RespostaLogin()));
  }
  ASSERT_NE(comRota, nullptr);
  ASSERT_NE(semRota, nullptr);
  EXPECT_EQ(quadro(*comRota).second, "[[");
  EXPECT_EQ(quadro(*semRota).second, "[[");
  const auto login = quadro(*comRota);
  EXPECT_EQ(login.first, 10);
  ASSERT_GE(login.second.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(login.second[1]), 0x9A);
  for (int i = 0; i < 4; ++i) {
    const auto [rem, p] = quadro(*comRota);
    EXPECT_EQ(rem, 10);
    ASSERT_GE(p.size(), 10u);
    EXPECT_EQ(static_cast<uint8_t>(p[1]), 0x0A) << "a status, frame " << i;
    EXPECT_EQ((static_cast<uint8_t>(p[8]) << 8) | static_cast<uint8_t>(p[9]), 0x1234);  // the group's checksum
  }
  // Four ticks have passed: the unit without a route sent nothing in them.
  EXPECT_EQ(semRota->available(), 0u);
  sim.Parar();
}

// The drill's other kinds read back by the servers' own decoders: the event (code 97) by the AVL
// server's position reader, the macro answer (0x21) by the keypad server's header and field
// readers, with the packet, tree, place, time and the field's value the store keys on.
TEST(SimuladorTipos, EventoERespostaDeMacroLidosComoOsServidoresLeem) {
  const auto quando = std::chrono::sys_days{std::chrono::year{2026} / 12 / 18} + std::chrono::hours{13} +
                      std::chrono::minutes{37} + std::chrono::seconds{42};
  const double gmt = 46374 + (13 * 3600 + 37 * 60 + 42) / 86400.0;

  const std::string ev = simulador::RegistroEvento(quando, -23.5605, -46.6712, 50, 30);
  ASSERT_GT(ev.size(), 19u);  // the AVL server handles longer payloads only
  EXPECT_EQ(static_cast<uint8_t>(ev[1]), 97);
  EXPECT_EQ(static_cast<uint8_t>(ev[19]), 30);  // the event
  EXPECT_EQ(ev.size(), 21u);                    // an empty operator text
  TContextoDecodificacao ctx;
  ctx.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, TDateTime, int) { return -3; };
  auto p = ProcessarPonto(ctx, "N0000001", ev, 11, false);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->Latitude, -23560500, 2);
  EXPECT_NEAR(p->Longitude, -46671200, 2);
  EXPECT_EQ(p->Velocidade, 50);
  EXPECT_NEAR(p->DataHoraGMT, gmt, 1e-8);

  teclado::TContextoTeclado tc;
  tc.NumeroSerie = "N0000001";
  tc.Fuso = [](int32_t, int32_t, TDateTime, int) { return -3; };
  tc.Agora = [gmt] { return gmt; };
  for (int pacote : {1, 200, 255}) {
    const std::string m = simulador::RegistroRespostaMacro(quando, -23.5605, -46.6712, pacote, 1, 0x1234, "ENSAIO 7");
    EXPECT_EQ(static_cast<uint8_t>(m[1]), 0x21);
    teclado::TLeitorQuadro l(m);
    Mobile_Intf::TMobile r;
    size_t pos = 0;
    ASSERT_TRUE(teclado::LerCabecalhoMacros(l, 0x21, tc, r, pos, "T")) << pacote;
    teclado::LerCamposMacros(l, r, pos);
    EXPECT_EQ(r.IDPacote, pacote);
    EXPECT_EQ(r.VersaoArvore, "1");
    EXPECT_EQ(r.CRC, 0x1234);
    EXPECT_EQ(r.Sessao, "1");
    EXPECT_NEAR(r.Latitude, -23560500, 2);
    EXPECT_NEAR(r.DataHoraGMT, gmt, 1e-8);
    EXPECT_EQ(r.IDFuncao, "01");
    ASSERT_EQ(r.GetListaCampos().GetCount(), 1);
    EXPECT_EQ(r.GetListaCampos()[0]->IdCampo, "0101");
    EXPECT_EQ(r.GetListaCampos()[0]->ValorCampo, "ENSAIO 7");
    EXPECT_EQ(pos, m.size() + 1);  // every byte read, nothing left over
  }
  EXPECT_EQ(simulador::ProximoPacoteMacro(1), 2);
  EXPECT_EQ(simulador::ProximoPacoteMacro(255), 1);
}

// The units' sequences across runs: what is written reads back; a line that is not a serial and
// two packets in their ranges is refused with its number.
TEST(SimuladorTipos, EstadoDasUnidadesEntreExecucoes) {
  std::map<std::string, simulador::TEstadoUnidade> e{{"N0000001", {127, 255, 255, 4000000000u}}, {"N0000002", {1, 1}}};
  std::stringstream io;
  simulador::GravarEstado(io, e);
  const auto lido = simulador::LerEstado(io);
  ASSERT_EQ(lido.size(), 2u);
  EXPECT_EQ(lido.at("N0000001").PacoteHistorico, 127);
  EXPECT_EQ(lido.at("N0000001").PacoteMacro, 255);
  EXPECT_EQ(lido.at("N0000001").PacoteTelemetria, 255);
  EXPECT_EQ(lido.at("N0000001").Hodometro, 4000000000u);
  EXPECT_EQ(lido.at("N0000002").PacoteMacro, 1);
  // A file of before telemetry: the unit's telemetry starts afresh.
  std::istringstream antigo("N0000003 7 9\n");
  const auto a = simulador::LerEstado(antigo).at("N0000003");
  EXPECT_EQ(a.PacoteHistorico, 7);
  EXPECT_EQ(a.PacoteMacro, 9);
  EXPECT_EQ(a.PacoteTelemetria, 1);
  EXPECT_EQ(a.Hodometro, 0u);
  for (const char* ruim : {"N0000001 5", "N0000001 0 3", "N0000001 128 3", "N0000001 5 256", "N0000001 5 0",
                           "N0000001 a 3", "N0000001 5 3 9", "N0000001 5 3 0 10", "N0000001 5 3 256 10",
                           "N0000001 5 3 9 -1", "N0000001 5 3 9 4294967296", "N0000001 5 3 9 10 1"}) {
    std::istringstream in(std::string("# comment\n\n") + ruim + "\n");
    try {
      simulador::LerEstado(in);
      ADD_FAILURE() << ruim;
    } catch (const std::runtime_error& erro) {
      EXPECT_NE(std::string(erro.what()).find("line 3"), std::string::npos) << erro.what();
    }
  }
}

// The AVL server's reading of a telemetry frame (code 100): the version byte at offset 2, the
// record from there on, as its dispatcher hands it to the statistics decoder.
std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO> LerTelemetria(const std::string& payload) {
  TContextoDecodificacao ctx;
  ctx.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, TDateTime, int) { return -3; };
  const int versao = static_cast<uint8_t>(payload.at(2)) & 0x7F;
  return ProcessarPontoEstatisticoParcial(ctx, "N0000003", std::string_view(payload).substr(2), versao);
}

std::map<int, std::pair<int, int>> EventosDe(const DBDispositivos_Intf::TEstatisticoZORO& e) {
  std::map<int, std::pair<int, int>> r;
  for (int i = 0; i < e.GetEventos().GetCount(); ++i) {
    const auto* ev = e.GetEventos()[i];
    if (ev->Quantidade != 0 || ev->Tempo != 0) r[ev->Identificador] = {ev->Quantidade, ev->Tempo};
  }
  return r;
}

// Every figure of a telemetry record comes back out of the AVL server's decoder, times and packet
// beside the fields whose bytes they share.
TEST(SimuladorTelemetria, RegistroLidoComoOServidorAVLLe) {
  const auto quando = std::chrono::sys_days{std::chrono::year{2026} / 12 / 30} + std::chrono::hours{22} +
                      std::chrono::minutes{41} + std::chrono::seconds{59};
  simulador::TTelemetria t;
  t.Pacote = 0xA7;
  t.Hodometro = 70375123;
  t.SegundosLigado = 3600;
  t.SegundosMovimento = 2999.6;
  t.SegundosFaixaVerde = 2500;
  t.VelocidadeMaxima = 57;
  t.FaixaGiro[0] = 600.4;
  t.FaixaGiro[1] = 2500;
  t.FaixaGiro[2] = 500;
  t.FaixaVelocidade[0] = 100;
  t.FaixaVelocidade[2] = 2900;
  t.FaixaVelocidade[5] = 4095;
  const std::string r = simulador::RegistroTelemetria(quando, -23.5625, -46.6632, t);
  ASSERT_EQ(r.size(), 2u + 96u);
  EXPECT_EQ(r.substr(0, 2), std::string("[\x64"));
  const auto e = LerTelemetria(r);
  ASSERT_TRUE(e->Processado);
  EXPECT_EQ(e->Versao, 3);
  EXPECT_FALSE(e->Parcial);
  EXPECT_NEAR(e->DataHoraGMT, 46386 + (22 * 3600 + 41 * 60 + 59) / 86400.0, 1e-8);  // 30/12/2026
  EXPECT_NEAR(e->DataHoraGMT - e->DataHora, 3 / 24.0, 1e-8);
  EXPECT_EQ(e->IDPacote, 0xA7);
  EXPECT_EQ(e->HodometroAcumulado, 70375123);
  EXPECT_EQ(e->TempoMovimento, 3000);
  EXPECT_EQ(e->VelocidadeMaxima, 57);
  EXPECT_EQ(e->QtdeFreioPe, 0);
  const auto& g = e->GetTempoFaixaGiro();
  EXPECT_EQ(
      (std::vector<int>{g.TempoFaixaGiro1, g.TempoFaixaGiro2, g.TempoFaixaGiro3, g.TempoFaixaGiro4, g.TempoFaixaGiro5}),
      (std::vector<int>{600, 2500, 500, 0, 0}));
  const auto& v = e->GetTempoFaixaVelocidade();
  EXPECT_EQ((std::vector<int>{v.TempoFaixaVelocidade1, v.TempoFaixaVelocidade2, v.TempoFaixaVelocidade3,
                              v.TempoFaixaVelocidade4, v.TempoFaixaVelocidade5, v.TempoFaixaVelocidade6}),
            (std::vector<int>{100, 0, 2900, 0, 0, 4095}));
  // Engine on, analysed for the green band and inside it; no other event.
  EXPECT_EQ(EventosDe(*e), (std::map<int, std::pair<int, int>>{{16, {0, 3600}}, {46, {0, 3000}}, {48, {0, 2500}}}));
  EXPECT_NEAR(e->Latitude, -23562500, 2);
  EXPECT_NEAR(e->Longitude, -46663200, 2);
  EXPECT_EQ(e->Motorista, "");
  // A time beyond what the 12 bits hold is sent as their most.
  t.SegundosLigado = 5000;
  EXPECT_EQ(EventosDe(*LerTelemetria(simulador::RegistroTelemetria(quando, -23.5625, -46.6632, t))).at(16).second,
            4095);
  EXPECT_EQ(simulador::ProximoPacoteTelemetria(254), 255);
  EXPECT_EQ(simulador::ProximoPacoteTelemetria(255), 1);
}

// A truck driving its route sends, besides its positions, telemetry records in its packet sequence
// (going on from its state), each with the metres since the previous added to its odometer, its
// moving time and top speed, at its place on the route.
TEST(SimuladorTelemetria, UnidadeComRotaMandaOQueMediu) {
  asio::io_context io;
  asio::ip::tcp::acceptor aceitador(io, {asio::ip::make_address("127.0.0.1"), 0});
  simulador::TOpcoes o = UmaUnidade(aceitador.local_endpoint().port());
  o.Inicio = 3;
  o.Intervalo = std::chrono::milliseconds(100);
  o.IntervaloTelemetria = std::chrono::milliseconds(1000);
  o.VelocidadeRota = 36;  // 10 m/s: 1 m a tick
  o.Rotas["N0000003"] = {{{-23.5605, -46.6712}, {-23.5605, -46.6612}}, 1};
  o.Estado["N0000003"] = {1, 1, 255, 1000000};
  simulador::TSimulador sim(o);
  sim.Iniciar();
  asio::ip::tcp::socket s(io);
  aceitador.accept(s);
  auto quadro = [&] { return LerQuadro(io, s); };
  EXPECT_EQ(quadro().substr(2, 8), "N0000003");
  asio::write(s, asio::buffer(RespostaLogin()));
  std::vector<std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>> registros;
  // Two seconds of positions (ten a second) and the two records among them; a unit that sends no
  // record fails here instead of reading its positions for ever.
  for (int quadros = 0; registros.size() < 2; ++quadros) {
    ASSERT_LT(quadros, 40) << "no telemetry record among the unit's frames";
    const std::string r = quadro();
    if (r.size() > 1 && static_cast<uint8_t>(r[1]) == 100) registros.push_back(LerTelemetria(r));
  }
  sim.Parar();
  ASSERT_TRUE(registros[0]->Processado && registros[1]->Processado);
  EXPECT_EQ(registros[0]->IDPacote, 255);
  EXPECT_EQ(registros[1]->IDPacote, 1);
  // Ten ticks of 1 m a second; the first second's ticks are spread over the unit's start.
  const int64_t primeiro = registros[0]->HodometroAcumulado - 1000000,
                segundo = registros[1]->HodometroAcumulado - registros[0]->HodometroAcumulado;
  EXPECT_GE(primeiro, 5);
  EXPECT_LE(primeiro, 11);
  EXPECT_GE(segundo, 8);
  EXPECT_LE(segundo, 12);
  EXPECT_EQ(registros[1]->VelocidadeMaxima, 36);
  EXPECT_EQ(registros[1]->TempoMovimento, 1);
  EXPECT_EQ(EventosDe(*registros[1]).at(16).second, 1);
  EXPECT_NEAR(registros[1]->Latitude, -23560500, 2);
  EXPECT_GT(registros[1]->Longitude, -46671200 + 10);  // on its way east
  EXPECT_GT(registros[1]->DataHoraGMT, registros[0]->DataHoraGMT);
  // The state it leaves: the packet after the last one sent, the odometer as it counted on.
  const auto fim = sim.Estado().at("N0000003");
  EXPECT_EQ(fim.PacoteTelemetria, 2);
  EXPECT_GE(static_cast<int64_t>(fim.Hodometro), registros[1]->HodometroAcumulado);
}

}  // namespace
