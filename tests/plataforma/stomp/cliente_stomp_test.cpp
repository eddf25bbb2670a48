// ClienteStomp against the real ActiveMQ started by scripts/broker.sh (label broker).
// Each test uses its own topic, so tests may run in parallel.
#include "plataforma/stomp/cliente_stomp.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <thread>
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

std::unique_ptr<ClienteStomp> Conectar(const teste::CredenciaisBroker& cred) {
  auto c = std::make_unique<ClienteStomp>();
  c->Conectar(cred.host, cred.porta, cred.login, cred.senha, 5s);
  return c;
}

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
// open. Such an ERROR can land inside a MESSAGE the broker is writing, so the client does not
// send those ACKs on a durable subscription: it reports them as ignored. A refusal that comes all
// the same (an ACK on a connection without a durable subscription here) keeps the connection and
// reports the refused id: closing it made the durable reader reconnect at once under the same
// client-id, which the broker refuses while it still holds the abruptly closed socket.
TEST(ClienteStompBrokerPrivado, ConfirmacaoQueOBrokerNaoTemNaoDerrubaAConexao) {
  teste::BrokerPrivado broker("ack_inesperado");
  const auto cred = broker.Credenciais();
  enum class Como { Repetida, ConexaoAnterior, SemAssinaturaDuravel };
  struct Caso {
    const char* nome;
    Como como;
  } casos[] = {{"a mesma mensagem duas vezes", Como::Repetida},
               {"mensagem recebida na conexao anterior", Como::ConexaoAnterior},
               {"conexao sem assinatura duravel", Como::SemAssinaturaDuravel}};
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
    if (caso.como == Como::Repetida) {
      assinante->Confirmar(ids[0]);
    } else {
      assinante->Desconectar();
      assinante = duravel(false);
      if (caso.como == Como::SemAssinaturaDuravel) {
        assinante->Desconectar();
        assinante = Conectar(cred);
      }
    }
    assinante->Confirmar(ids[0]);
    // A frame with a receipt after it: the broker handles a connection's frames in order, so its
    // answer to the ACK has come when the receipt does.
    const std::string recibo = assinante->NovoRecibo();
    assinante->Enviar(topico + ".eco", {}, "depois", recibo);
    EXPECT_TRUE(assinante->AguardarRecibo(recibo, kEspera));
    EXPECT_TRUE(assinante->EstaConectado());
    const auto recusadas = assinante->ConfirmacoesRecusadas();
    const auto ignoradas = assinante->ConfirmacoesIgnoradas();
    if (caso.como == Como::SemAssinaturaDuravel) {
      EXPECT_EQ(recusadas, std::vector<std::string>{ids[0]});
      EXPECT_TRUE(ignoradas.empty());
    } else {
      EXPECT_TRUE(recusadas.empty());
      EXPECT_EQ(ignoradas, std::vector<std::string>{ids[0]});
    }
    EXPECT_TRUE(assinante->ConfirmacoesRecusadas().empty()) << "reported twice";
    EXPECT_TRUE(assinante->ConfirmacoesIgnoradas().empty()) << "reported twice";
    if (caso.como == Como::Repetida) {  // the other message is still acknowledged there
      assinante->Confirmar(ids[1]);
      EXPECT_TRUE(assinante->ConfirmacoesIgnoradas().empty());
    }
    if (caso.como == Como::ConexaoAnterior) {  // both come again once subscribed, and are acknowledged
      assinante->InscreverDuravel(topico, cliente, 100, kEspera);
      std::vector<std::string> de_novo;
      for (int i = 0; i < 2; ++i) {
        auto q = assinante->Receber(kEspera);
        ASSERT_TRUE(q.has_value());
        de_novo.push_back(q->Corpo);
        assinante->Confirmar(q->Cabecalho("message-id"));
      }
      EXPECT_EQ(de_novo, (std::vector<std::string>{"m1", "m2"}));
      EXPECT_TRUE(assinante->ConfirmacoesIgnoradas().empty());
    }
    const std::string fim = assinante->NovoRecibo();
    assinante->Enviar(topico + ".eco", {}, "fim", fim);
    EXPECT_TRUE(assinante->AguardarRecibo(fim, kEspera));
    EXPECT_TRUE(assinante->ConfirmacoesRecusadas().empty());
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

namespace {

// A body whose every byte depends on its index, so that a fragment of another frame inside it (or a
// fragment of it lost) shows.
std::string CorpoNumerado(int i) {
  std::string corpo = "{\"i\":" + std::to_string(i) + ",\"d\":\"";
  const size_t tamanho = 2000 + static_cast<size_t>(i % 7) * 4100;
  for (size_t k = 0; corpo.size() < tamanho; ++k) corpo.push_back(static_cast<char>('a' + (i * 31 + k) % 26));
  corpo += "\"}";
  return corpo;
}

}  // namespace

// A durable reader under load: large bodies stream in while the reader acknowledges each one and,
// for every third, asks to acknowledge it a second time. The broker answers an ACK it cannot
// match with an ERROR frame written from another thread than its deliveries, which can land
// inside a MESSAGE being written: so the second ACK must never reach it. Every body must come
// whole, byte for byte, and the stream must keep its frames.
TEST(ClienteStompBrokerPrivado, CorposGrandesChegamInteirosComConfirmacoesRepetidasNoMeio) {
  teste::BrokerPrivado broker("carga_duravel");
  const auto cred = broker.Credenciais();
  const std::string topico = TopicoUnico();
  const std::string cliente = "carga-duravel";
  ClienteStomp leitor;
  leitor.Conectar(cred.host, cred.porta, cred.login, cred.senha, 5s, cliente);
  leitor.InscreverDuravel(topico, cliente, 1000, kEspera);

  constexpr int kTotal = 20000;
  std::atomic<bool> parar{false};
  std::string erroProdutor;
  std::thread produtor([&] {
    try {
      ClienteStomp emissor;
      emissor.Conectar(cred.host, cred.porta, cred.login, cred.senha, 5s);
      for (int i = 0; i < kTotal && !parar; i += 50) {
        emissor.IniciarTransacao("t" + std::to_string(i));
        for (int k = i; k < std::min(kTotal, i + 50); ++k)
          emissor.Enviar(topico, {{"persistent", "true"}}, CorpoNumerado(k));
        const std::string recibo = emissor.NovoRecibo();
        emissor.ConfirmarTransacao(recibo);
        if (!emissor.AguardarRecibo(recibo, 30s)) throw std::runtime_error("COMMIT receipt did not come");
      }
    } catch (const std::exception& e) {
      erroProdutor = e.what();
    }
  });

  std::vector<bool> visto(kTotal, false);
  int recebidos = 0, repetidas = 0, danificados = 0;
  std::string erro, primeiroDano;
  std::vector<std::string> aConfirmar, ignoradas;
  const auto limite = Relogio::now() + 300s;
  try {
    while (recebidos < kTotal && erroProdutor.empty() && Relogio::now() < limite) {
      auto q = leitor.Receber(1s);
      if (!q) continue;
      const std::string& corpo = q->Corpo;
      const auto virgula = corpo.find(',');
      int i = -1;
      if (q->Comando == "MESSAGE" && corpo.starts_with("{\"i\":") && virgula != std::string::npos)
        i = std::atoi(corpo.c_str() + 5);
      if (i < 0 || i >= kTotal || corpo != CorpoNumerado(i)) {
        if (danificados++ == 0)
          primeiroDano = q->Comando + " " + corpo.substr(0, 40) + " ... " +
                         corpo.substr(corpo.size() > 160 ? corpo.size() - 160 : 0);
        continue;
      }
      if (!visto[i]) ++recebidos;
      visto[i] = true;
      aConfirmar.push_back(q->Cabecalho("message-id"));
      if (i % 3 == 0) {
        aConfirmar.push_back(aConfirmar.back());
        ++repetidas;
      }
      if (aConfirmar.size() >= 16) {
        leitor.Confirmar(aConfirmar);
        aConfirmar.clear();
        for (auto& id : leitor.ConfirmacoesIgnoradas()) ignoradas.push_back(std::move(id));
      }
    }
  } catch (const EStompErro& e) {
    erro = e.what();
  }
  parar = true;
  produtor.join();
  EXPECT_EQ(erroProdutor, "");
  EXPECT_EQ(erro, "");
  EXPECT_EQ(danificados, 0) << "first damaged frame: " << primeiroDano;
  EXPECT_EQ(recebidos, kTotal);
  EXPECT_TRUE(leitor.ConfirmacoesRecusadas().empty());
  EXPECT_GE(static_cast<int>(ignoradas.size()), repetidas - 16);  // the last group may not have gone
  EXPECT_GT(repetidas, 0);
}

namespace {

// A loopback stand-in for the broker that answers CONNECT with CONNECTED and then writes the
// given bytes: the frames ActiveMQ was seen to write when its refusal of an ACK landed inside a
// delivery.
class BrokerFalso {
public:
  explicit BrokerFalso(std::string apos) : apos_(std::move(apos)) {
    porta_ = aceitador_.local_endpoint().port();
    thread_ = std::thread([this] {
      asio::ip::tcp::socket s(io_);
      aceitador_.accept(s);
      std::string entrada;
      char buf[4096];
      while (entrada.find('\0') == std::string::npos) {
        asio::error_code ec;
        const size_t n = s.read_some(asio::buffer(buf), ec);
        if (ec) return;
        entrada.append(buf, n);
      }
      std::string saida = "CONNECTED\nsession:falso\n\n";
      saida.push_back('\0');
      saida += apos_;
      asio::error_code ec;
      asio::write(s, asio::buffer(saida), ec);
      while (!ec) s.read_some(asio::buffer(buf), ec);  // until the client closes
    });
  }
  ~BrokerFalso() { thread_.join(); }
  int Porta() const { return porta_; }

private:
  std::string apos_;
  asio::io_context io_;
  asio::ip::tcp::acceptor aceitador_{io_, {asio::ip::make_address("127.0.0.1"), 0}};
  int porta_ = 0;
  std::thread thread_;
};

std::string QuadroMensagem(const std::string& id, const std::string& corpo) {
  std::string q = "MESSAGE\ndestination:/topic/norvale.x\nmessage-id:" + id + "\n\n" + corpo;
  q.push_back('\0');
  return q;
}

}  // namespace

// ActiveMQ writes its refusal of an ACK from another thread than its deliveries, and under load
// the refusal's fragments land inside a MESSAGE (seen with 20,000 large bodies and ACKs refused now
// and then: the MESSAGE ended at the ERROR's NUL with the refusal in its body, or a fragment of the
// refusal's stack trace came out as a frame). A durable reader must never be handed such a frame:
// its work would fail on the damaged body and the message would be acknowledged undone.
TEST(ClienteStompSemBroker, QuadroComPedacoDaRecusaDoBrokerNaoEEntregue) {
  const std::string bom = QuadroMensagem("ID:1", "{\"a\":1}");
  std::string recusaNoCorpo = QuadroMensagem(
      "ID:2", "{\"a\":2}ERROR\ncontent-type:text/plain\nmessage:Unexpected ACK received for message-id [ID:0]\n\n");
  std::string pedacoDaPilha =
      "\tat org.apache.activemq.transport.TransportSupport.doConsume(TransportSupport.java:83)\nx:y\n\n";
  pedacoDaPilha.push_back('\0');
  struct Caso {
    const char* nome;
    std::string depois;
    bool duravel;
    bool recusado;
  } casos[] = {{"recusa no corpo, leitor duravel", bom + recusaNoCorpo, true, true},
               {"pedaco da pilha como quadro", bom + pedacoDaPilha, false, true},
               {"recusa no corpo sem client-id", bom + recusaNoCorpo, false, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    BrokerFalso falso(c.depois);
    ClienteStomp cli;
    cli.Conectar("127.0.0.1", falso.Porta(), "norvale", "x", 5s, c.duravel ? "leitor" : "");
    auto primeiro = cli.Receber(kEspera);
    ASSERT_TRUE(primeiro.has_value());
    EXPECT_EQ(primeiro->Corpo, "{\"a\":1}");
    if (c.recusado) {
      EXPECT_THROW(cli.Receber(kEspera), EStompProtocolo);
      EXPECT_FALSE(cli.EstaConectado());
    } else {
      auto segundo = cli.Receber(kEspera);
      ASSERT_TRUE(segundo.has_value());  // a plain subscriber's frames are handed on as they came
      EXPECT_TRUE(cli.EstaConectado());
    }
    cli.Desconectar();
  }
}
