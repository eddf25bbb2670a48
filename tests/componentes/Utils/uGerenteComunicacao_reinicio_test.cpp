// A broker restart in the middle of a stream, on a private ActiveMQ instance (its own folder and
// ports) so that the other tests, which use the shared broker, are not disturbed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "plataforma/config/ini.h"
#include "tests/componentes/Utils/mensageria_suporte.h"

using namespace teste_msg;

namespace {

const int kPortaStomp = teste::PortaLivre();  // per test process: tests run side by side
const int kPortaOpenwire = teste::PortaLivre();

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
    amq = pasta / "amq";
    plataforma::config::DefinirPastaPrograma(pasta);
    ASSERT_TRUE(Iniciar());
  }
  // A port of the instance just stopped may still be held for a moment (the broker then fails
  // to bind it and exits): try again.
  bool Iniciar() {
    for (int i = 0; i < 10; ++i) {
      if (Broker("start") == 0) return true;
      std::this_thread::sleep_for(2s);
    }
    return false;
  }
  void TearDown() override {
    Broker("stop");
    plataforma::config::DefinirPastaPrograma({});
  }
  int Broker(const std::string& acao) { return teste::ComandoBrokerPrivado(amq, kPortaStomp, kPortaOpenwire, acao); }

  LacoPrincipal laco;
  std::filesystem::path pasta, amq;
};

TEST_F(BrokerPrivado, ReinicioNoMeioDoEnvioNaoPerdeNadaEMantemAOrdem) {
  auto caixa = std::make_shared<Caixa>();
  const std::string app = Unico("Reinicio");
  TOpcoesGerente opcoes;
  opcoes.JanelaReinicio = std::chrono::milliseconds(0);  // no 1-minute pause between restarts
  Programa p(pasta, app, app,
             [caixa](const TParametrosProcessarSolicitacoes& par) -> std::unique_ptr<TProcessarSolicitacoes> {
               return std::make_unique<TTratadorContagem>(par, caixa);
             },
             &laco.Io(), opcoes);
  plataforma::config::ArquivoIni cred(amq / "credenciais" / "norvale.ini");
  LerConfiguracaoActiveMQ(cred, p.cfg);
  p.cfg.Ip = "127.0.0.1";
  p.cfg.Porta = kPortaStomp;
  // The writer reconnects on its own and may send before the reader has subscribed again: only a
  // durable subscription keeps what is published in between (a plain one may lose it).
  p.cfg.AssinaturaDuravel = true;
  p.gerente.IniciarVigia(laco.Io(), p.cfg, std::chrono::milliseconds(200));
  for (int i = 0; i < 100 && !p.gerente.GerenciamentoIniciado(); ++i) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(p.gerente.GerenciamentoIniciado());
  const uint64_t criadas = p.gerente.ThreadsCriadas();

  // Two senders to the program's own topic.
  constexpr int kPorRemetente = 500;
  std::atomic<int> recusas{0};
  std::atomic<bool> desistir{false};
  auto remetente = [&](int s) {
    for (int i = 0; i < kPorRemetente && !desistir; ++i) {
      const std::string corpo = fmt::format(R"({{"S":{},"N":{}}})", s, i);
      while (!desistir) {
        try {
          p.gerente.EnviarMensagemServidores("", app, "Contar", corpo);
          break;
        } catch (const std::exception&) {
          ++recusas;  // no writer while the broker is down: the caller waits and tries again
          std::this_thread::sleep_for(50ms);
        }
      }
      std::this_thread::sleep_for(8ms);
    }
  };
  std::thread r0(remetente, 0), r1(remetente, 1);
  struct Juntar {
    std::atomic<bool>& desistir;
    std::thread &a, &b;
    ~Juntar() {
      desistir = true;  // only when the test gave up early
      if (a.joinable()) a.join();
      if (b.joinable()) b.join();
    }
  } juntar{desistir, r0, r1};

  ASSERT_TRUE(caixa->Aguardar("Contar", 150, 30s));
  ASSERT_EQ(Broker("stop"), 0);
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(Iniciar());
  r0.join();
  r1.join();

  // Every message arrives; some may arrive twice (sent again after the crash), in order.
  auto distintos = [&] {
    std::set<std::string> s;
    for (auto& r : caixa->Itens()) s.insert(r.Mensagem);
    return s.size();
  };
  const auto limite = std::chrono::steady_clock::now() + 90s;
  while (distintos() < 2u * kPorRemetente && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(200ms);
  ASSERT_EQ(distintos(), 2u * kPorRemetente);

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
  EXPECT_GE(p.gerente.ThreadsCriadas(), criadas + 2);  // reader and writer made again
  EXPECT_TRUE(p.gerente.GerenciamentoIniciado());
  EXPECT_GT(recusas.load(), 0);
  EXPECT_EQ(p.gerente.CanalCompartilhado()->Fila()->Tamanho(), 0u);
}

}  // namespace
