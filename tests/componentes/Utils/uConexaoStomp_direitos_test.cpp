// The broker's destination rights and the writer, on a private ActiveMQ with the rights on: a
// destination the writer's user may not write holds up nothing else, and what was sent to it is
// kept until the broker takes it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <signal.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "plataforma/stomp/excecoes_stomp.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/mensageria.h"

namespace {

using namespace std::chrono_literals;
using plataforma::stomp::ClienteStomp;

// The tunnel's user may write the AVL server's topic, not the application server's.
constexpr const char* kPermitido = "AvlQuorel";
constexpr const char* kRecusado = "DBClient";
const std::string kDestinoRecusado = std::string("/topic/norvale.") + kRecusado;

teste::BrokerPrivado& Broker() {
  static teste::BrokerPrivado b("direitos_amq", true);
  return b;
}

// What the broker delivers on both topics, read as the administration account (every right).
class Ouvinte {
public:
  Ouvinte() {
    const auto cred = Broker().Credenciais();
    fCliente.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
    for (const char* t : {kPermitido, kRecusado})
      fCliente.Inscrever(std::string("/topic/norvale.") + t, 10s);  // active before anything is sent
    fThread = std::jthread([this](std::stop_token parar) {
      while (!parar.stop_requested() && fCliente.EstaConectado()) {
        try {
          if (auto q = fCliente.Receber(100ms)) {
            std::lock_guard g(fTrava);
            fRecebidas.push_back({q->Cabecalho("destination"), q->Corpo});
          }
        } catch (const std::exception&) {
          return;  // the broker went: the test makes a new listener
        }
      }
    });
  }
  // The bodies that came on one topic, in their order.
  std::vector<std::string> De(const std::string& topico) {
    std::lock_guard g(fTrava);
    std::vector<std::string> r;
    for (const auto& [destino, corpo] : fRecebidas)
      if (destino == "/topic/norvale." + topico) r.push_back(corpo);
    return r;
  }

private:
  ClienteStomp fCliente;
  std::mutex fTrava;
  std::vector<std::pair<std::string, std::string>> fRecebidas;
  std::jthread fThread;  // last: stopped first
};

class DireitosBroker : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Broker().Ativo());
    pasta = teste::PastaTemporaria("direitos");
    plataforma::config::DefinirPastaPrograma(pasta);
    std::string passo;
    log = CriarLogger("ActiveMQ\\Direitos\\Escritor", "e_", passo);
    log->SetLogLevel(stDebug);
  }
  void TearDown() override {
    escritor.reset();
    log.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  void NovoEscritor() {
    escritor.reset();
    const auto cred = Broker().Credenciais(teste::UsuarioBrokerDe("EnlaceTunel"));
    escritor = std::make_unique<TConexaoStomp>("Direitos", "127.0.0.1", Broker().Porta(), log.get(), nullptr, false,
                                               fila, cred.login, cred.senha);
  }
  std::string Logs() const { return teste_msg::LerLogs(pasta / "Logs"); }

  std::filesystem::path pasta;
  std::unique_ptr<TNorvaleLogger> log;
  std::shared_ptr<TFilaStomp> fila = std::make_shared<TFilaStomp>();
  std::unique_ptr<TConexaoStomp> escritor;
};

// One refused frame with its own receipt is that frame's refusal alone: the connection goes on.
TEST_F(DireitosBroker, RecusaComReciboNaoFechaAConexao) {
  const auto cred = Broker().Credenciais(teste::UsuarioBrokerDe("EnlaceTunel"));
  ClienteStomp cli;
  cli.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
  cli.Enviar(kDestinoRecusado, {}, "x", "r1");
  cli.Enviar(std::string("/topic/norvale.") + kPermitido, {}, "y", "r2");
  // The later frame's receipt may be read first: the refusal waits for its own receipt.
  EXPECT_TRUE(cli.AguardarRecibo("r2", 10s));
  try {
    (void)cli.AguardarRecibo("r1", 10s);
    ADD_FAILURE() << "the broker took a frame its user may not write";
  } catch (const plataforma::stomp::EStompEnvioRecusado& e) {
    EXPECT_EQ(e.Recibo(), "r1");
    EXPECT_NE(e.MensagemBroker().find("not authorized to write"), std::string::npos) << e.MensagemBroker();
  }
  EXPECT_TRUE(cli.EstaConectado());
  cli.Enviar(std::string("/topic/norvale.") + kPermitido, {}, "z", "r3");
  EXPECT_TRUE(cli.AguardarRecibo("r3", 10s));
}

// Sent in groups (STOMP transactions of up to that many messages) and without.
class DireitosBrokerGrupos : public DireitosBroker, public ::testing::WithParamInterface<size_t> {};

// Messages to an allowed and a refused destination, interleaved: the allowed ones all arrive in
// order while the refused ones are set aside (logged once however often they are tried); once the
// broker takes that destination (restarted without the rights) they arrive too, in order, and the
// queue is empty. In groups, the refusal is still that destination's alone: its first message
// goes by itself with its own receipt, never inside another destination's transaction.
TEST_P(DireitosBrokerGrupos, DestinoRecusadoFicaRetidoEOsOutrosSeguem) {
  constexpr int kMensagens = 40;
  fila->DefinirLoteTransacao(GetParam(), 5ms);
  fila->DefinirIntervaloRetidas(100ms);  // tried again often, so the once-a-minute log line shows
  auto ouvinte = std::make_unique<Ouvinte>();
  NovoEscritor();
  {
    // The refused destination's messages a few behind the allowed ones', so that its first one
    // comes after allowed messages the writer would gather into one group with it.
    constexpr int kAtraso = 3;
    TEscopoEnvio persistente(nullptr, true);
    for (int i = 0; i < kMensagens + kAtraso; ++i) {
      if (i < kMensagens)
        EnfileirarMensagem(*fila, log.get(), "", kPermitido, "", "Contar", fmt::format(R"({{"N":{}}})", i), false);
      if (i >= kAtraso)
        EnfileirarMensagem(*fila, log.get(), "", kRecusado, "", "Contar", fmt::format(R"({{"N":{}}})", i - kAtraso),
                           false);
    }
  }
  std::vector<std::string> esperadas;
  for (int i = 0; i < kMensagens; ++i) esperadas.push_back(fmt::format(R"({{"N":{}}})", i));

  ASSERT_TRUE(teste::Esperar([&] { return ouvinte->De(kPermitido).size() >= esperadas.size(); }, 30s))
      << ouvinte->De(kPermitido).size() << " of the allowed destination's messages arrived";
  EXPECT_EQ(ouvinte->De(kPermitido), esperadas);
  // Every one of them kept (between two tries they wait beside the queue; during one, in it).
  auto retidas = [&] { return fila->Retidas(kDestinoRecusado) == static_cast<size_t>(kMensagens); };
  EXPECT_TRUE(teste::Esperar(retidas, 10s)) << fila->Retidas(kDestinoRecusado) << " set aside";
  EXPECT_TRUE(ouvinte->De(kRecusado).empty());
  // Several more tries, each refused, and still one line about it.
  ASSERT_TRUE(teste::Esperar(
      [&] { return teste_msg::ContarOcorrencias(Logs(), "Nova tentativa de envio para [" + kDestinoRecusado) >= 3; },
      30s));
  EXPECT_TRUE(teste::Esperar(retidas, 10s)) << fila->Retidas(kDestinoRecusado) << " set aside";
  EXPECT_TRUE(ouvinte->De(kRecusado).empty());
  const std::string linha = "ActiveMQ recusou o envio para [" + kDestinoRecusado + "]";
  EXPECT_EQ(teste_msg::ContarOcorrencias(Logs(), linha), 1u) << Logs();
  EXPECT_NE(Logs().find("not authorized to write"), std::string::npos);

  // The rights come: the same broker, restarted with every destination open. The writer's
  // connection goes with the broker; a new writer takes the queue over, as the manager makes one.
  ouvinte.reset();
  Broker().Parar();
  Broker().DefinirAutorizacao(false);
  Broker().Iniciar();
  ouvinte = std::make_unique<Ouvinte>();
  NovoEscritor();
  ASSERT_TRUE(teste::Esperar([&] { return ouvinte->De(kRecusado).size() >= esperadas.size(); }, 30s))
      << ouvinte->De(kRecusado).size() << " of the set-aside messages arrived";
  EXPECT_EQ(ouvinte->De(kRecusado), esperadas);
  EXPECT_TRUE(teste::Esperar([&] { return fila->Tamanho() == 0 && fila->Retidas() == 0; }, 10s));
  EXPECT_NE(Logs().find("ActiveMQ aceitou o envio para [" + kDestinoRecusado + "]"), std::string::npos);
  // Later messages to it go straight through.
  EnfileirarMensagem(*fila, log.get(), "", kRecusado, "", "Contar", R"({"N":"depois"})", false);
  EXPECT_TRUE(teste::Esperar([&] { return ouvinte->De(kRecusado).size() == esperadas.size() + 1; }, 10s));
  escritor.reset();
  Broker().Parar();
  Broker().DefinirAutorizacao(true);
  Broker().Iniciar();
}

// A group's messages are done (what they came from may be acknowledged) only with its COMMIT's
// receipt: with the broker's process stopped (SIGSTOP) the writer has written the group and no
// message of it is done; once the broker goes on, every one is, and each arrives once.
TEST_F(DireitosBroker, GrupoConcluidoSoComOReciboDoCommit) {
  constexpr int kMensagens = 20;
  fila->DefinirLoteTransacao(50, 5ms);
  auto ouvinte = std::make_unique<Ouvinte>();
  NovoEscritor();
  {
    TEscopoEnvio persistente(nullptr, true);  // the destination's probe, answered before the group
    EnfileirarMensagem(*fila, log.get(), "", kPermitido, "", "Contar", R"({"N":"sonda"})", false);
  }
  ASSERT_TRUE(teste::Esperar([&] { return ouvinte->De(kPermitido).size() == 1 && fila->Tamanho() == 0; }, 10s));

  std::ifstream arquivoPid(Broker().Pasta() / "activemq.pid");
  pid_t pid = 0;
  ASSERT_TRUE(arquivoPid >> pid) << "no pid file in " << Broker().Pasta();
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  struct Continuar {
    pid_t pid;
    ~Continuar() { ::kill(pid, SIGCONT); }
  } continuar{pid};

  auto controle = std::make_shared<TControleConfirmacao>();
  std::vector<std::string> esperadas{R"({"N":"sonda"})"};
  for (int i = 0; i < kMensagens; ++i) {
    TEscopoEnvio escopo(std::make_shared<TConclusaoMensagem>(controle, controle->Registrar(std::to_string(i))), true);
    esperadas.push_back(fmt::format(R"({{"N":{}}})", i));
    EnfileirarMensagem(*fila, log.get(), "", kPermitido, "", "Contar", esperadas.back(), false);
  }
  ASSERT_TRUE(teste::Esperar([&] { return fila->NaoEnviados() == 0; }, 5s)) << "the group was not written";
  EXPECT_EQ(controle->Pendentes(), static_cast<size_t>(kMensagens));
  EXPECT_EQ(fila->Tamanho(), static_cast<size_t>(kMensagens));

  ::kill(pid, SIGCONT);
  EXPECT_TRUE(teste::Esperar([&] { return controle->Pendentes() == 0; }, 10s)) << controle->Pendentes();
  ASSERT_TRUE(teste::Esperar([&] { return ouvinte->De(kPermitido).size() >= esperadas.size(); }, 10s));
  EXPECT_EQ(ouvinte->De(kPermitido), esperadas);
}

INSTANTIATE_TEST_SUITE_P(Lotes, DireitosBrokerGrupos, ::testing::Values(size_t{0}, size_t{50}),
                         [](const auto& info) { return info.param > 1 ? "EmTransacoes" : "SemTransacoes"; });

}  // namespace
