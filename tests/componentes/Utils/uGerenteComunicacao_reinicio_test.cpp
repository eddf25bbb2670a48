// A broker restart in the middle of a stream, on a private ActiveMQ instance (its own folder and
// ports) so that the other tests, which use the shared broker, are not disturbed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "plataforma/config/ini.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "plataforma/stomp/excecoes_stomp.h"

using namespace teste_msg;

namespace {

class TTratadorContagem : public TProcessarSolicitacoes {
public:
  TTratadorContagem(const TParametrosProcessarSolicitacoes& p, std::shared_ptr<Caixa> caixa)
      : TProcessarSolicitacoes(p), caixa_(std::move(caixa)) {}

protected:
  void ProcessarRespostaComando() override {
    if (FuncaoAtual("Contar"))
      caixa_->Guardar({Funcao(), Sender(), Mensagem(), UsuarioBroker(), Identificador()});
    else
      TProcessarSolicitacoes::ProcessarRespostaComando();
  }

private:
  std::shared_ptr<Caixa> caixa_;
};

class BrokerPrivado : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("reinicio");
    plataforma::config::DefinirPastaPrograma(pasta);
    broker = std::make_unique<teste::BrokerPrivado>("reinicio");
  }
  void TearDown() override {
    broker.reset();
    plataforma::config::DefinirPastaPrograma({});
  }

  LacoPrincipal laco;
  std::filesystem::path pasta;
  std::unique_ptr<teste::BrokerPrivado> broker;
};

TEST_F(BrokerPrivado, ReinicioNoMeioDoEnvioNaoPerdeNadaEMantemAOrdem) {
  auto caixa = std::make_shared<Caixa>();
  const std::string app = Unico("Reinicio");
  TOpcoesGerente opcoes;
  opcoes.JanelaReinicio = std::chrono::milliseconds(0);  // no 1-minute pause between restarts
  Programa p(
      pasta, app, app,
      [caixa](const TParametrosProcessarSolicitacoes& par) -> std::unique_ptr<TProcessarSolicitacoes> {
        return std::make_unique<TTratadorContagem>(par, caixa);
      },
      &laco.Io(), opcoes);
  plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais());
  LerConfiguracaoActiveMQ(cred, p.cfg);
  p.cfg.Ip = "127.0.0.1";
  p.cfg.Porta = broker->Porta();
  // The writer reconnects on its own and may send before the reader has subscribed again: only a
  // durable subscription keeps what is published in between (a plain one may lose it).
  p.cfg.AssinaturaDuravel = true;
  p.gerente.IniciarVigia(laco.Io(), p.cfg, std::chrono::milliseconds(200));
  ASSERT_TRUE(teste::Esperar([&] { return p.gerente.GerenciamentoIniciado(); }, 10s, 100ms));
  const uint64_t criadas = p.gerente.ThreadsCriadas();

  // Two senders to the program's own topic. They keep sending until the test has seen the
  // outage and the restart through: how long a loaded machine takes to stop and start ActiveMQ
  // must not decide whether the outage happens while they send.
  std::atomic<int> recusas{0};
  std::atomic<int> tentativas{0};  // sends tried (taken or refused)
  std::atomic<bool> parar{false};
  std::atomic<int> enviadas[2] = {0, 0};  // messages each sender had taken
  auto remetente = [&](int s) {
    // Sent persistent, as unit data is: a broker that stops loses the non-persistent messages
    // it still held for the subscriber.
    TEscopoEnvio persistente(nullptr, true);
    for (int i = 0; !parar; ++i) {
      const std::string corpo = fmt::format(R"({{"S":{},"N":{}}})", s, i);
      bool enviada = false;
      while (!parar && !enviada) {
        ++tentativas;
        try {
          p.gerente.EnviarMensagemServidores("", app, "Contar", corpo);
          enviada = true;
        } catch (const std::exception&) {
          ++recusas;  // counted: a send while the writer is re-created must wait in the queue instead
          std::this_thread::sleep_for(50ms);
        }
      }
      if (!enviada) break;
      enviadas[s] = i + 1;
      std::this_thread::sleep_for(8ms);
    }
  };
  std::thread r0(remetente, 0), r1(remetente, 1);
  struct Juntar {
    std::atomic<bool>& parar;
    std::thread &a, &b;
    ~Juntar() {
      parar = true;  // only when the test gave up early
      if (a.joinable()) a.join();
      if (b.joinable()) b.join();
    }
  } juntar{parar, r0, r1};

  ASSERT_TRUE(caixa->Aguardar("Contar", 150, 30s));
  broker->Parar();
  // The outage lasts while the senders go on: a hundred more sends tried with the broker away.
  const int antes = tentativas;
  ASSERT_TRUE(teste::Esperar([&] { return tentativas >= antes + 100; }, 60s));
  broker->Iniciar();
  // And a hundred more with the broker back, then they stop.
  const int depois = tentativas;
  ASSERT_TRUE(teste::Esperar([&] { return tentativas >= depois + 100; }, 60s));
  parar = true;
  r0.join();
  r1.join();
  const size_t total = static_cast<size_t>(enviadas[0] + enviadas[1]);

  // Every message arrives; some may arrive twice (sent again after the crash), in order.
  auto distintos = [&] {
    std::set<std::string> s;
    for (auto& r : caixa->Itens()) s.insert(r.Mensagem);
    return s.size();
  };
  teste::Esperar([&] { return distintos() >= total; }, 90s, 200ms);
  ASSERT_EQ(distintos(), total);

  // Handlers run in parallel; the reader's message IDs ("mm/dd hh:nn:ss.zzz counter") give the
  // order in which the frames arrived.
  auto itens = caixa->Itens();
  std::stable_sort(itens.begin(), itens.end(),
                   [](const Recebido& a, const Recebido& b) { return a.Identificador < b.Identificador; });
  std::vector<int> proximo(2, 0);
  std::set<std::string> vistos;
  for (auto& r : itens) {
    if (!vistos.insert(r.Mensagem).second) continue;  // a duplicate
    const auto j = nlohmann::json::parse(r.Mensagem);
    const int s = j["S"], n = j["N"];
    EXPECT_EQ(n, proximo[s]) << "sender " << s;
    proximo[s] = n + 1;
  }
  EXPECT_EQ(proximo, (std::vector<int>{enviadas[0], enviadas[1]}));
  EXPECT_GE(p.gerente.ThreadsCriadas(), criadas + 2);  // reader and writer made again
  EXPECT_TRUE(p.gerente.GerenciamentoIniciado());
  EXPECT_EQ(recusas.load(), 0);  // no send was refused while the broker was away
  // The broker may deliver the last batch to the reader before its receipt reaches the writer:
  // the queue empties once that receipt is in.
  EXPECT_TRUE(teste::Esperar([&] { return p.gerente.CanalCompartilhado()->Fila()->Tamanho() == 0; }, 15s))
      << p.gerente.CanalCompartilhado()->Fila()->Tamanho() << " messages still unconfirmed";
}

// The restart pacing with nothing listening at the broker's address: the first start after the
// failure is a real one (it fails making the reader), the ones after it only probe the port, and
// the delay doubles from AtrasoFalha up to AtrasoMaximo, never more.
TEST(RitmoReinicio, SemBrokerOAtrasoDobraAteOMaximoESoSonda) {
  const auto pasta = teste::PastaTemporaria("ritmo");
  plataforma::config::DefinirPastaPrograma(pasta);
  LacoPrincipal laco;
  TOpcoesGerente opcoes;
  opcoes.AtrasoFalha = 20ms;
  opcoes.AtrasoMaximo = 100ms;
  const std::string app = Unico("Ritmo");
  Programa p(
      pasta, app, app,
      [](const TParametrosProcessarSolicitacoes& par) -> std::unique_ptr<TProcessarSolicitacoes> {
        return std::make_unique<TProcessarSolicitacoes>(par);
      },
      &laco.Io(), opcoes, "norvale", teste::PortaLivre());
  const struct {
    int falhas;
    std::chrono::milliseconds atraso;
    bool sonda;  // refused by the probe, no reader made
  } casos[] = {{1, 20ms, false}, {2, 40ms, true}, {3, 80ms, true}, {4, 100ms, true}, {5, 100ms, true}};
  auto anterior = std::chrono::steady_clock::now();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.falhas);
    try {
      p.Iniciar();
      ADD_FAILURE() << "started with nothing listening";
    } catch (const EBrokerInacessivel&) {
      EXPECT_TRUE(c.sonda);
    } catch (const plataforma::stomp::EStompConexao&) {
      EXPECT_FALSE(c.sonda);
    }
    const auto depois = std::chrono::steady_clock::now();
    const auto proxima = p.gerente.ProximaTentativa();
    EXPECT_EQ(p.gerente.FalhasSeguidas(), c.falhas);
    // Set when the attempt failed: after the previous time (the attempt waited for it) and
    // before this call returned.
    EXPECT_GE(proxima, anterior + c.atraso);
    EXPECT_LE(proxima, depois + c.atraso);
    anterior = proxima;
  }
  EXPECT_EQ(p.gerente.ThreadsCriadas(), 0u);
  EXPECT_EQ(ContarOcorrencias(p.Logs(), "Tentar conexão com ActiveMQ"), 1u) << "a start beyond the first connected";
  plataforma::config::DefinirPastaPrograma({});
}

// A broker that stops soon after the program started (a restart guard's case) and stays down:
// the watchdog only probes its port, on a delay that stops growing at AtrasoMaximo, logs the
// outage once, and once the port opens again the program works again by itself.
TEST_F(BrokerPrivado, BrokerParadoSoSondadoEAoVoltarOProgramaSegue) {
  auto caixa = std::make_shared<Caixa>();
  const std::string app = Unico("Volta");
  TOpcoesGerente opcoes;  // the programs' own
  Programa p(
      pasta, app, app,
      [caixa](const TParametrosProcessarSolicitacoes& par) -> std::unique_ptr<TProcessarSolicitacoes> {
        return std::make_unique<TTratadorContagem>(par, caixa);
      },
      &laco.Io(), opcoes);
  plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais());
  LerConfiguracaoActiveMQ(cred, p.cfg);
  p.cfg.Ip = "127.0.0.1";
  p.cfg.Porta = broker->Porta();
  p.cfg.AssinaturaDuravel = true;  // as the position road's readers: the same client-id comes back
  p.gerente.IniciarVigia(laco.Io(), p.cfg);
  ASSERT_TRUE(teste::Esperar([&] { return p.gerente.GerenciamentoIniciado(); }, 30s, 100ms));
  p.gerente.EnviarMensagemServidores("", app, "Contar", "antes");
  ASSERT_TRUE(caixa->Aguardar("Contar", 1, 30s));

  broker->Parar();
  auto tentativas = [&] { return ContarOcorrencias(p.Logs(), "Tentar conexão com ActiveMQ"); };
  // Every time it is looked at during the outage, the next attempt is due within AtrasoMaximo.
  std::chrono::steady_clock::duration maiorAtraso{};
  auto falhas = [&](int n) {
    const int f = p.gerente.FalhasSeguidas();
    if (f >= 1) maiorAtraso = std::max(maiorAtraso, p.gerente.ProximaTentativa() - std::chrono::steady_clock::now());
    return f >= n;
  };
  ASSERT_TRUE(teste::Esperar([&] { return falhas(2); }, 60s, 50ms));
  const size_t conexoes = tentativas();
  // Until the delay has reached its ceiling.
  ASSERT_TRUE(teste::Esperar([&] { return falhas(5); }, 120s, 50ms));
  EXPECT_LE(maiorAtraso, opcoes.AtrasoMaximo);
  EXPECT_EQ(tentativas(), conexoes) << "a connection was tried while the port was closed";
  EXPECT_EQ(ContarOcorrencias(p.Logs(), "inacessível"), 1u);

  broker->Iniciar();
  p.gerente.EnviarMensagemServidores("", app, "Contar", "depois");
  EXPECT_TRUE(teste::Esperar(
      [&] {
        for (const auto& r : caixa->Itens())
          if (r.Mensagem == "depois") return true;
        return false;
      },
      120s, 100ms));
  EXPECT_TRUE(p.gerente.GerenciamentoIniciado());
  EXPECT_TRUE(AguardarLog(p.pasta, "acessível de novo", 1, 5s));
}

}  // namespace
