// The test helpers every suite leans on: a wait that returned too early, hex that read a typo as
// other bytes or a private broker that was not really private would make other tests lie.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "plataforma/base/excecoes.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/gateway_mapas.h"
#include "tests/suporte/hex.h"

using namespace std::chrono_literals;

namespace {

TEST(SuporteEsperar, VoltaQuandoACondicaoValeOuNoLimite) {
  struct Caso {
    const char* nome;
    int verdadeiraNaChamada;  // the condition holds from this call on; 0: never
    bool esperado;
    int chamadasMinimas, chamadasMaximas;
  };
  const Caso casos[] = {
      {"já verdadeira", 1, true, 1, 1},
      {"fica verdadeira", 4, true, 4, 4},  // asked again until it holds, and not after
      {"nunca", 0, false, 2, 1000},        // asked more than once before giving up
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    int chamadas = 0;
    const bool r =
        teste::Esperar([&] { return ++chamadas >= c.verdadeiraNaChamada && c.verdadeiraNaChamada > 0; }, 300ms, 5ms);
    EXPECT_EQ(r, c.esperado);
    EXPECT_GE(chamadas, c.chamadasMinimas);
    EXPECT_LE(chamadas, c.chamadasMaximas);
  }
}

TEST(SuporteEsperar, VeOQueOutraThreadFez) {
  std::atomic<bool> pronto = false;
  std::jthread outra([&] { pronto = true; });
  EXPECT_TRUE(teste::Esperar([&] { return pronto.load(); }));
}

TEST(SuporteHex, BytesDoTextoEDeVolta) {
  struct Caso {
    const char* texto;
    std::string bytes;
    const char* deVolta;
  };
  const Caso casos[] = {
      {"", "", ""},
      {"0A 1b ff", std::string("\x0A\x1B\xFF", 3), "0A 1B FF"},
      {"00ff00", std::string("\x00\xFF\x00", 3), "00 FF 00"},
      {" 5 B ", "[", "5B"},  // spaces anywhere, even between the digits of one byte
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(teste::Hex(c.texto), c.bytes);
    EXPECT_EQ(teste::ParaHex(c.bytes), c.deVolta);
  }
  for (const char* ruim : {"A", "ABC", "0G", "0x10", "1-2"}) EXPECT_THROW(teste::Hex(ruim), Exception) << ruim;
}

bool Aceita(int porta) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(porta));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

TEST(SuportePortas, LivresEDistintas) {
  const auto portas = teste::PortasLivres(4);
  ASSERT_EQ(portas.size(), 4u);
  EXPECT_EQ(std::set<int>(portas.begin(), portas.end()).size(), 4u);
  for (int p : portas) {
    EXPECT_GT(p, 0);
    EXPECT_FALSE(Aceita(p)) << p;  // nobody listens there
  }
}

// One message through the broker on `porta` with `cred`; false when none arrived.
bool IdaEVolta(const teste::CredenciaisBroker& cred) {
  plataforma::stomp::ClienteStomp c;
  c.Conectar("127.0.0.1", cred.porta, cred.login, cred.senha, 10s);
  c.Inscrever("/topic/norvale.teste.suporte", 10s);
  c.Enviar("/topic/norvale.teste.suporte", {{"Funcao", "Eco"}}, "ola");
  auto q = c.Receber(10s);
  return q && q->Corpo == "ola";
}

TEST(SuporteBrokerPrivado, PortasProprias_UsuariosEQueda) {
  teste::BrokerPrivado broker("suporte");
  EXPECT_NE(broker.Porta(), 61613);  // never the shared broker's
  EXPECT_NE(broker.Porta(), broker.PortaOpenwire());
  EXPECT_TRUE(Aceita(broker.Porta()));
  EXPECT_TRUE(Aceita(broker.PortaOpenwire()));

  const auto norvale = broker.Credenciais();
  EXPECT_EQ(norvale.porta, broker.Porta());
  EXPECT_EQ(norvale.login, "norvale");
  EXPECT_TRUE(IdaEVolta(norvale));
  const auto supervisao = broker.Credenciais("supervisao");
  EXPECT_EQ(supervisao.login, "supervisao");
  EXPECT_TRUE(IdaEVolta(supervisao));
  // Its own users: the shared broker's password is not this one's.
  auto errada = norvale;
  errada.senha += "x";
  EXPECT_THROW(IdaEVolta(errada), std::exception);

  // An outage and the return on the same port.
  broker.Parar();
  EXPECT_FALSE(broker.Ativo());
  EXPECT_FALSE(Aceita(broker.Porta()));
  broker.Iniciar();
  EXPECT_TRUE(broker.Ativo());
  EXPECT_TRUE(IdaEVolta(broker.Credenciais()));
}

// A private broker's ports are found free, not reserved: another process may take one while the
// JVM starts. The start must then fail (the helper tries other ports) rather than take the other
// process's listener for the broker, whose clients would meet a stranger on the port.
TEST(SuporteBrokerPrivado, PortaTomadaDuranteOInicioNaoPassaPorBroker) {
  const auto pasta = teste::PastaTemporaria("suporte_porta_tomada") / "amq";
  const auto portas = teste::PortasLivres(2);
  std::atomic<int> outro{-1};
  std::thread tomar([&] {
    // The JVM's console file appears at its launch, after the script checked the port was free;
    // the JVM takes seconds more to bind it.
    if (!teste::Esperar([&] { return std::filesystem::exists(pasta / "data" / "console.log"); }, 60s, 5ms)) return;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(portas[0]));
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(s, 4) == 0)
      outro = s;
    else
      ::close(s);
  });
  const int rc = teste::ExecutarBrokerSh(pasta, portas[0], portas[1], "start");
  tomar.join();
  teste::ExecutarBrokerSh(pasta, portas[0], portas[1], "stop");
  if (outro >= 0) ::close(outro);
  ASSERT_GE(outro, 0) << "the port was not taken before the JVM bound it";
  EXPECT_NE(rc, 0) << "another process's listener passed for the broker";
}

// The map gateway stand-in: a reply whose length prefix has the wrong width for its code, or an
// answer meant for one code given to another, would make the server's map tests fail or pass for
// the wrong reason; a silent request that blocked the next would stall whole suites.
std::string PedirAoGateway(const std::string& porta, const std::string& codigo, const std::string& payload,
                           int digitos) {
  asio::io_context io;
  asio::ip::tcp::socket s(io);
  s.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(porta))});
  asio::write(s, asio::buffer(fmt::format("{}{:>16}{:>16}{:05}{}", codigo, "USU", "EMP", payload.size(), payload)));
  std::string prefixo(static_cast<size_t>(digitos), '\0');
  asio::read(s, asio::buffer(prefixo));
  std::string corpo(std::stoul(prefixo), '\0');
  asio::read(s, asio::buffer(corpo));
  return corpo;
}

TEST(SuporteGatewayMapas, RespondePorCodigoNaLarguraDeleERegistraOsPedidos) {
  teste::GatewayMapas g;
  g.Responder("todos");
  g.Responder("Geo", "RUA A,10,-46.6,-23.5;");
  struct Caso {
    const char* codigo;
    int digitos;
    const char* resposta;
  };
  const Caso casos[] = {
      {"End", 3, "todos"}, {"Goo", 3, "todos"}, {"Geo", 4, "RUA A,10,-46.6,-23.5;"},
      {"Gcg", 4, "todos"}, {"Rot", 5, "todos"}, {"Dis", 5, "todos"},
      {"Rod", 5, "todos"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(PedirAoGateway(g.Porta(), c.codigo, "-23.5,-46.6", c.digitos), c.resposta);
    const auto p = g.Pedidos().back();
    EXPECT_EQ(p.Codigo, c.codigo);
    EXPECT_EQ(p.Payload, "-23.5,-46.6");
    EXPECT_EQ(p.Bruto, fmt::format("{}{:>16}{:>16}00011-23.5,-46.6", c.codigo, "USU", "EMP"));
  }
  // The payload is single-byte text; what is recorded reads as UTF-8.
  g.Responder("São");
  EXPECT_EQ(PedirAoGateway(g.Porta(), "End", "Jos\xe9", 3), "S\xe3o");
  EXPECT_EQ(g.Payloads().back(), "José");
}

TEST(SuporteGatewayMapas, MudoNaoRespondeNemSeguraOsPedidosSeguintes) {
  teste::GatewayMapas g;
  g.Responder("ok");
  g.Mudo = true;
  asio::io_context io;
  asio::ip::tcp::socket mudo(io);
  mudo.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(g.Porta()))});
  asio::write(mudo, asio::buffer(fmt::format("End{:>16}{:>16}00001x", "U", "E")));
  ASSERT_TRUE(teste::Esperar([&] { return g.Pedidos().size() == 1; }, 10s));
  g.Mudo = false;
  // Served while the silent one stays open and unanswered.
  EXPECT_EQ(PedirAoGateway(g.Porta(), "End", "y", 3), "ok");
  mudo.non_blocking(true);
  char c;
  asio::error_code ec;
  mudo.read_some(asio::buffer(&c, 1), ec);
  EXPECT_EQ(ec, asio::error::would_block);
  EXPECT_EQ(g.Conexoes(), 2);
}

}  // namespace
