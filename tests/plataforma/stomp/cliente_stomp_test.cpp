// ClienteStomp against the real ActiveMQ started by scripts/broker.sh (label broker).
// Each test uses its own topic, so tests may run in parallel.
#include "plataforma/stomp/cliente_stomp.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "plataforma/base/guid.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/broker_privado.h"

using namespace plataforma::stomp;
using namespace std::chrono_literals;
using namespace std::string_literals;
using Relogio = std::chrono::steady_clock;

namespace {

// Generous guard: a frame that does not come within it is a failure, not a slow broker.
constexpr auto kEspera = 10s;

std::string TopicoUnico() {
  std::string g = plataforma::NovoGuid();
  std::string nome = "/topic/norvale.teste.";
  for (char c : g)
    if (std::isxdigit(static_cast<unsigned char>(c))) nome.push_back(c);
  return nome;
}

class ClienteStompBroker : public ::testing::Test {
protected:
  teste::CredenciaisBroker cred = teste::Broker("norvale");
  std::string topico = TopicoUnico();

  std::unique_ptr<ClienteStomp> Conectado() {
    auto c = std::make_unique<ClienteStomp>();
    c->Conectar(cred.host, cred.porta, cred.login, cred.senha, 5s);
    return c;
  }
  std::unique_ptr<ClienteStomp> Assinante() {
    auto c = Conectado();
    c->Inscrever(topico, kEspera);
    return c;
  }
  static Quadro Proximo(ClienteStomp& c) {
    auto q = c.Receber(kEspera);
    if (!q) throw std::runtime_error("no frame within the guard time");
    return std::move(*q);
  }
};

}  // namespace

TEST_F(ClienteStompBroker, CabecalhosECorpoChegamIntactosAoAssinante) {
  auto assinante = Assinante();
  auto emissor = Conectado();
  const Cabecalhos cab = {
      {"Sender", "AvlQuorel"},
      {"Funcao", "InformarDadosPeriodico"},
      {"Receiver", "DBDispositivos"},
      {"TopicoResposta", "AvlQuorel"},
      {"DataHoraEnvio", "16.12.2026 21:10:00.123"},
      {"Caminho", R"(C:\temp\novo\cb\\x)"},  // backslash before n, c and another backslash
  };
  const std::string corpo = R"({"GUID":"{0A1B}","nome":"São João – Atualização €","url":"a\/b"})";
  emissor->Enviar(topico, cab, corpo);

  const Quadro q = Proximo(*assinante);
  EXPECT_EQ(q.Comando, "MESSAGE");
  EXPECT_EQ(q.Cabecalho("destination"), topico);
  for (const auto& [nome, valor] : cab) EXPECT_EQ(q.Cabecalho(nome), valor) << nome;
  EXPECT_EQ(q.Corpo, corpo);
  EXPECT_FALSE(q.TemCabecalho("content-length"));
}

TEST_F(ClienteStompBroker, JMSXUserIDForjadoChegaComOUsuarioAutenticado) {
  auto assinante = Assinante();
  auto emissor = Conectado();
  const std::string outro = cred.login == "supervisao" ? "norvale" : "supervisao";
  emissor->Enviar(topico, {{"Sender", "Impostor"}, {"JMSXUserID", outro}, {"Funcao", "InformarConfiguracoesGerais"}},
                  "{}");
  const Quadro q = Proximo(*assinante);
  EXPECT_EQ(q.Cabecalho("JMSXUserID"), cred.login);
  EXPECT_EQ(q.Cabecalho("Sender"), "Impostor");  // passed through: it proves nothing
}

TEST_F(ClienteStompBroker, CabecalhoComQuebraDeLinhaRecusadoSemEnviarNada) {
  auto assinante = Assinante();
  auto emissor = Conectado();
  const Cabecalhos ruins[] = {
      {{"Sender", "A"}, {"Funcao", "linha\rdois"}},
      {{"Sender", "A"}, {"Funcao", "linha\ndois"}},
      {{"Sender", "A"}, {"Fun\r\ncao", "x"}},
      {{"Sender", "A"}, {"content-length", "3"}},  // framing belongs to the client
  };
  for (const auto& cab : ruins) {
    try {
      emissor->Enviar(topico, cab, "ruim");
      ADD_FAILURE() << "accepted " << cab[1].first;
    } catch (const EStompCabecalhoInvalido& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + cab[1].first + "\""), std::string::npos) << e.what();
    }
    EXPECT_TRUE(emissor->EstaConectado());
  }
  emissor->Enviar(topico, {{"Sender", "A"}, {"Funcao", "Boa"}}, "boa");
  const Quadro q = Proximo(*assinante);
  EXPECT_EQ(q.Cabecalho("Funcao"), "Boa");
  EXPECT_EQ(q.Corpo, "boa");
  EXPECT_FALSE(assinante->Receber(300ms).has_value());
}

TEST_F(ClienteStompBroker, CorposComNulVaziosEGrandesFazemOCaminhoInteiros) {
  auto assinante = Assinante();
  auto emissor = Conectado();
  std::string grande;
  while (grande.size() < 200 * 1024) grande += "{\"Placa\":\"ABC1234\",\"Endereço\":\"Rua São João\"},";
  std::string grandeComNul = grande;
  grandeComNul[1000] = '\0';
  const std::string corpos[] = {"ab\0cd"s, ""s, "\0"s, grande, grandeComNul};
  for (const auto& c : corpos) emissor->Enviar(topico, {{"Funcao", "Corpo"}}, c);
  for (const auto& c : corpos) {
    const Quadro q = Proximo(*assinante);
    EXPECT_EQ(q.Corpo.size(), c.size());
    EXPECT_TRUE(q.Corpo == c);
  }
}

TEST_F(ClienteStompBroker, ReciboDoUltimoQuadroConfirmaOLote) {
  auto assinante = Assinante();
  auto emissor = Conectado();
  constexpr int N = 500;
  const std::string recibo = emissor->NovoRecibo();
  for (int i = 0; i < N; ++i)
    emissor->Enviar(topico, {{"Funcao", "Lote"}, {"Seq", std::to_string(i)}}, std::string(100, 'x'),
                    i == N - 1 ? recibo : std::string());
  EXPECT_TRUE(emissor->AguardarRecibo(recibo, kEspera));
  EXPECT_FALSE(emissor->AguardarRecibo(recibo, 100ms));  // consumed
  EXPECT_FALSE(emissor->AguardarRecibo("nunca-pedido", 200ms));
  EXPECT_TRUE(emissor->EstaConectado());
  for (int i = 0; i < N; ++i) ASSERT_EQ(Proximo(*assinante).Cabecalho("Seq"), std::to_string(i));
}

// A transaction's SENDs go out with its COMMIT and reach the subscriber one by one, in order,
// with their own headers; the COMMIT's receipt confirms them. A header the client writes itself
// is refused and leaves the group as it was.
TEST_F(ClienteStompBroker, TransacaoEntregaCadaMensagemComUmReciboNoCommit) {
  auto assinante = Assinante();
  auto emissor = Conectado();
  constexpr int N = 50;
  for (int grupo = 0; grupo < 2; ++grupo) {
    emissor->IniciarTransacao("t" + std::to_string(grupo));
    EXPECT_TRUE(emissor->EmTransacao());
    EXPECT_THROW(emissor->IniciarTransacao("outra"), EStompErro);
    for (int i = 0; i < N; ++i) {
      const std::string seq = std::to_string(grupo * N + i);
      if (i == 10)
        EXPECT_THROW(emissor->Enviar(topico, {{"transaction", "x"}, {"Seq", "recusada"}}, "r"),
                     EStompCabecalhoInvalido);
      emissor->Enviar(topico, {{"persistent", "true"}, {"Seq", seq}}, "corpo " + seq);
    }
    const std::string recibo = emissor->NovoRecibo();
    emissor->ConfirmarTransacao(recibo);
    EXPECT_FALSE(emissor->EmTransacao());
    EXPECT_TRUE(emissor->AguardarRecibo(recibo, kEspera));
  }
  EXPECT_THROW(emissor->ConfirmarTransacao(emissor->NovoRecibo()), EStompErro);  // none open
  for (int i = 0; i < 2 * N; ++i) {
    const Quadro q = Proximo(*assinante);
    ASSERT_EQ(q.Cabecalho("Seq"), std::to_string(i));
    EXPECT_EQ(q.Corpo, "corpo " + std::to_string(i));
  }
  EXPECT_FALSE(assinante->Receber(200ms).has_value());
  EXPECT_TRUE(emissor->EstaConectado());
}

TEST_F(ClienteStompBroker, ReceberSemTrafegoVoltaVazioDepoisDaEspera) {
  auto assinante = Assinante();
  const auto t0 = Relogio::now();
  EXPECT_FALSE(assinante->Receber(300ms).has_value());
  EXPECT_GE(Relogio::now() - t0, 300ms);
  EXPECT_FALSE(assinante->Receber(0ms).has_value());
  EXPECT_TRUE(assinante->EstaConectado());
}

// A durable subscriber acknowledges each message for itself: acknowledging the second of three
// must not take the first with it, since that one may still be in work when the second is done.
TEST_F(ClienteStompBroker, ConfirmacaoDuravelValeSoParaAMensagemConfirmada) {
  const std::string cliente = "teste-individual-" + topico.substr(topico.rfind('.') + 1);
  auto duravel = [&] {
    auto c = std::make_unique<ClienteStomp>();
    c->Conectar(cred.host, cred.porta, cred.login, cred.senha, 5s, cliente);
    c->InscreverDuravel(topico, cliente, 100, kEspera);
    return c;
  };
  auto assinante = duravel();
  auto emissor = Conectado();
  for (const char* corpo : {"m1", "m2", "m3"}) emissor->Enviar(topico, {{"persistent", "true"}}, corpo);
  std::vector<Quadro> recebidos;
  for (int i = 0; i < 3; ++i) recebidos.push_back(Proximo(*assinante));
  ASSERT_EQ(recebidos[1].Corpo, "m2");
  assinante->Confirmar(recebidos[1].Cabecalho("message-id"));
  assinante->Desconectar();
  assinante.reset();

  auto outra = duravel();  // the broker delivers again what was not acknowledged
  std::vector<std::string> de_novo;
  while (auto q = outra->Receber(2s)) de_novo.push_back(q->Corpo);
  EXPECT_EQ(de_novo, (std::vector<std::string>{"m1", "m3"}));
}

TEST_F(ClienteStompBroker, SenhaErradaERecusadaComOTextoDoBroker) {
  struct Caso {
    std::string login, senha;
  } casos[] = {{cred.login, cred.senha + "x"}, {"", ""}, {"ninguem", "x"}};
  for (const auto& c : casos) {
    // The broker closes the socket right after its ERROR frame; now and then the close overtakes
    // the frame on the way in (the connection is refused all the same, without the text). The
    // text must come through on one of a few tries.
    bool recusado = false;
    for (int tentativa = 0; tentativa < 5 && !recusado; ++tentativa) {
      ClienteStomp cli;
      try {
        cli.Conectar(cred.host, cred.porta, c.login, c.senha, 5s);
        ADD_FAILURE() << "login accepted: " << c.login;
        break;
      } catch (const EStompRecusado& e) {
        recusado = true;
        EXPECT_NE(e.MensagemBroker().find("password is invalid"), std::string::npos) << e.MensagemBroker();
        EXPECT_NE(std::string(e.what()).find(e.MensagemBroker()), std::string::npos);
        if (!c.senha.empty()) {
          EXPECT_EQ(std::string(e.what()).find(c.senha), std::string::npos);
        }
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("closed by the broker"), std::string::npos) << e.what();
      }
      EXPECT_FALSE(cli.EstaConectado());
    }
    EXPECT_TRUE(recusado) << "the broker's refusal never came through for " << c.login;
  }
}

TEST_F(ClienteStompBroker, ErroDoBrokerDepoisDeConectadoDesconecta) {
  auto cli = Conectado();
  // A subscription without destination is refused by the broker with an ERROR frame.
  cli->Inscrever("", 0ms);
  EXPECT_THROW(cli->Receber(kEspera), EStompRecusado);
  EXPECT_FALSE(cli->EstaConectado());
  EXPECT_THROW(cli->Enviar(topico, {}, "x"), EStompConexao);
  cli->Conectar(cred.host, cred.porta, cred.login, cred.senha, 5s);  // usable again
  EXPECT_TRUE(cli->EstaConectado());
}

TEST(ClienteStompSemBroker, BrokerInalcancavelOuMudoFalhaDentroDoTempo) {
  asio::io_context io;
  // A port that was free a moment ago: nothing listens there.
  asio::ip::tcp::acceptor livre(io, {asio::ip::make_address("127.0.0.1"), 0});
  const int portaFechada = livre.local_endpoint().port();
  livre.close();
  // A listener that accepts (through the kernel backlog) and never answers CONNECT.
  asio::ip::tcp::acceptor mudo(io, {asio::ip::make_address("127.0.0.1"), 0});
  const int portaMuda = mudo.local_endpoint().port();

  for (int porta : {portaFechada, portaMuda}) {
    ClienteStomp cli;
    const auto t0 = Relogio::now();
    EXPECT_THROW(cli.Conectar("127.0.0.1", porta, "norvale", "x", 1500ms), EStompConexao) << porta;
    EXPECT_LT(Relogio::now() - t0, 10s);  // hang guard
    EXPECT_FALSE(cli.EstaConectado());
    EXPECT_THROW(cli.Receber(0ms), EStompConexao);
  }
}

// ActiveMQ answers an ACK naming a message its subscription does not hold on that connection
// (acknowledged already, or delivered on an earlier connection and not yet delivered again on
// this one) with ERROR "Unexpected ACK received for message-id [...]", and keeps the connection
// open. The client must keep it too and report the refused id: closing it made the durable reader
// reconnect at once under the same client-id, which the broker refuses while it still holds the
// abruptly closed socket, and every message not yet acknowledged came again.
TEST(ClienteStompBrokerPrivado, ConfirmacaoQueOBrokerNaoTemNaoDerrubaAConexao) {
  teste::BrokerPrivado broker("ack_inesperado");
  const auto cred = broker.Credenciais();
  struct Caso {
    const char* nome;
    bool novaConexao;  // acknowledge on a new connection of the same client-id, before subscribing
  } casos[] = {{"a mesma mensagem duas vezes", false}, {"mensagem recebida na conexao anterior", true}};
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string topico = TopicoUnico();
    const std::string cliente = "ack-inesperado-" + std::to_string(++n);
    auto duravel = [&](bool inscrever) {
      auto c = std::make_unique<ClienteStomp>();
      c->Conectar(cred.host, cred.porta, cred.login, cred.senha, 5s, cliente);
      if (inscrever) c->InscreverDuravel(topico, cliente, 100, kEspera);
      return c;
    };
    auto assinante = duravel(true);
    ClienteStomp emissor;
    emissor.Conectar(cred.host, cred.porta, cred.login, cred.senha, 5s);
    for (const char* corpo : {"m1", "m2"}) emissor.Enviar(topico, {{"persistent", "true"}}, corpo);
    std::vector<std::string> ids;
    for (int i = 0; i < 2; ++i) {
      auto q = assinante->Receber(kEspera);
      ASSERT_TRUE(q.has_value());
      ids.push_back(q->Cabecalho("message-id"));
    }
    if (caso.novaConexao) {
      assinante->Desconectar();
      assinante = duravel(false);
    } else {
      assinante->Confirmar(ids[0]);
    }
    assinante->Confirmar(ids[0]);  // the broker does not hold it here
    // A frame with a receipt after it: the broker handles a connection's frames in order, so its
    // answer to the ACK has come when the receipt does.
    const std::string recibo = assinante->NovoRecibo();
    assinante->Enviar(topico + ".eco", {}, "depois", recibo);
    EXPECT_TRUE(assinante->AguardarRecibo(recibo, kEspera));
    EXPECT_TRUE(assinante->EstaConectado());
    EXPECT_EQ(assinante->ConfirmacoesRecusadas(), std::vector<std::string>{ids[0]});
    EXPECT_TRUE(assinante->ConfirmacoesRecusadas().empty()) << "reported twice";
    // Still the same subscription on the old connection: the other message is acknowledged there.
    if (!caso.novaConexao) {
      assinante->Confirmar(ids[1]);
      const std::string outro = assinante->NovoRecibo();
      assinante->Enviar(topico + ".eco", {}, "fim", outro);
      EXPECT_TRUE(assinante->AguardarRecibo(outro, kEspera));
      EXPECT_TRUE(assinante->ConfirmacoesRecusadas().empty());
    }
  }
}

TEST(ClienteStompSemBroker, SondaDizSeAlgoEscutaNaPorta) {
  asio::io_context io;
  asio::ip::tcp::acceptor escuta(io, {asio::ip::make_address("127.0.0.1"), 0});
  const int portaAberta = escuta.local_endpoint().port();
  asio::ip::tcp::acceptor livre(io, {asio::ip::make_address("127.0.0.1"), 0});
  const int portaFechada = livre.local_endpoint().port();
  livre.close();
  const struct {
    int porta;
    bool aberta;
  } casos[] = {{portaAberta, true}, {portaFechada, false}, {0, false}, {70000, false}};
  for (const auto& c : casos) {
    const auto t0 = Relogio::now();
    EXPECT_EQ(SondarBroker("127.0.0.1", c.porta, 2s), c.aberta) << c.porta;
    EXPECT_LT(Relogio::now() - t0, 10s);  // hang guard
  }
}
