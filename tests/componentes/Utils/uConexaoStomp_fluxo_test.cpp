// The writer under the broker's producer flow control, on a private ActiveMQ whose topics have a
// memory limit of 1 MB: a durable subscriber that holds its messages unacknowledged fills the
// topic, ActiveMQ holds the writer's receipts back, and the writer keeps its connection, so that
// once the subscriber catches up every message has arrived once. A writer that took the late
// receipts for a lost connection sent its batches again on a new one, in front of the copies the
// broker still held: under a long backlog the road stopped.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "componentes/Utils/uConexaoStomp.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/mensageria.h"

namespace {

using namespace std::chrono_literals;
using plataforma::stomp::ClienteStomp;

constexpr const char* kTopico = "AvlQuorel";
const std::string kDestino = std::string("/topic/norvale.") + kTopico;

teste::BrokerPrivado& Broker() {
  static teste::BrokerPrivado b("fluxo_amq", false, {"AMQ_LIMITE_TOPICO=1 mb"});
  return b;
}

// A durable subscriber that acknowledges nothing until told to, then everything it holds and
// what comes after; it counts each body it was handed (a copy sent twice counts twice).
class AssinanteLento {
public:
  AssinanteLento() {
    const auto cred = Broker().Credenciais();
    fCliente.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha, 10s, "fluxo-lento");
    fCliente.InscreverDuravel(kDestino, "fluxo-lento", 20000, 10s);
    fThread = std::jthread([this](std::stop_token parar) {
      std::vector<std::string> pendentes;
      while (!parar.stop_requested() && fCliente.EstaConectado()) {
        try {
          if (auto q = fCliente.Receber(50ms)) {
            std::lock_guard g(fTrava);
            ++fCorpos[q->Corpo];
            pendentes.push_back(q->Cabecalho("message-id"));
          }
          if (fConfirmar && !pendentes.empty()) {
            fCliente.Confirmar(pendentes);
            pendentes.clear();
          }
        } catch (const std::exception&) {
          return;
        }
      }
    });
  }
  void Confirmar() { fConfirmar = true; }
  std::map<std::string, int> Corpos() {
    std::lock_guard g(fTrava);
    return fCorpos;
  }
  size_t Distintos() {
    std::lock_guard g(fTrava);
    return fCorpos.size();
  }

private:
  ClienteStomp fCliente;
  std::atomic<bool> fConfirmar{false};
  std::mutex fTrava;
  std::map<std::string, int> fCorpos;
  std::jthread fThread;  // last: stopped first
};

TEST(ControleFluxoBroker, ReciboAtrasadoPeloBrokerNaoDerrubaAConexaoNemDuplica) {
  ASSERT_TRUE(Broker().Ativo());
  const auto pasta = teste::PastaTemporaria("fluxo");
  plataforma::config::DefinirPastaPrograma(pasta);
  std::string passo;
  auto log = CriarLogger("ActiveMQ\\Fluxo\\Escritor", "e_", passo);
  log->SetLogLevel(stError);
  auto assinante = std::make_unique<AssinanteLento>();

  auto fila = std::make_shared<TFilaStomp>();
  const auto cred = Broker().Credenciais();
  auto escritor = std::make_unique<TConexaoStomp>("Fluxo", "127.0.0.1", Broker().Porta(), log.get(), nullptr, false,
                                                  fila, cred.login, cred.senha);
  escritor->DefinirAvisoRecibo(300ms);

  // About 3 MB of bodies against the topic's 1 MB while nothing is acknowledged.
  constexpr int kMensagens = 3000;
  const std::string recheio(900, 'x');
  {
    TEscopoEnvio persistente(nullptr, true);
    for (int i = 0; i < kMensagens; ++i)
      EnfileirarMensagem(*fila, log.get(), "", kTopico, "", "Contar", fmt::format(R"({{"N":{},"R":"{}"}})", i, recheio),
                         false);
  }
  const auto logs = [&] { return teste_msg::LerLogs(pasta / "Logs"); };
  const auto avisos = [&] {
    const std::string t = logs();
    size_t n = 0;
    for (size_t p = t.find("atrasado há"); p != std::string::npos; p = t.find("atrasado há", p + 1)) ++n;
    return n;
  };
  // The broker holds the writer back for several notice intervals, longer than the writer used
  // to wait before it dropped the connection.
  ASSERT_TRUE(teste::Esperar([&] { return avisos() >= 4; }, 60s))
      << "the broker never held the writer back; delivered " << assinante->Distintos() << "\n"
      << logs();
  EXPECT_LT(assinante->Distintos(), static_cast<size_t>(kMensagens));

  assinante->Confirmar();
  ASSERT_TRUE(teste::Esperar([&] { return assinante->Distintos() == static_cast<size_t>(kMensagens); }, 60s))
      << assinante->Distintos() << " of " << kMensagens << "\n"
      << logs();
  EXPECT_TRUE(teste::Esperar([&] { return fila->Tamanho() == 0; }, 20s)) << fila->Tamanho() << " still queued";
  EXPECT_EQ(escritor->Conexoes(), 1u) << logs();
  const std::string texto = logs();
  EXPECT_EQ(texto.find("não chegou"), std::string::npos) << texto;
  EXPECT_NE(texto.find("chegou após"), std::string::npos) << texto;
  int repetidas = 0;
  for (const auto& [corpo, n] : assinante->Corpos()) repetidas += n - 1;
  EXPECT_EQ(repetidas, 0) << "messages sent twice";

  escritor.reset();
  assinante.reset();
  log.reset();
  plataforma::config::DefinirPastaPrograma({});
}

}  // namespace
