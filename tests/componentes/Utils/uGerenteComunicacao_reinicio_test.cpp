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

}  // namespace
