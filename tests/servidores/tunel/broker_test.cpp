// EnlaceTunel end to end: the program itself on a private ActiveMQ instance (the system's topic
// names are fixed, so no other test may share the broker), units from the simulator.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <asio.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "ferramentas/simulador/simulador.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/ambiente.h"

extern char** environ;

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using plataforma::stomp::ClienteStomp;
using plataforma::stomp::Quadro;

namespace {

constexpr int kStomp = 61743;  // ports no other test uses
constexpr int kOpenwire = 61746;

using teste::PortaLivre;

class TunelNoBroker : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("tunel_broker");
    amq = pasta / "amq";
    ASSERT_EQ(Broker("start"), 0);
    plataforma::config::ArquivoIni cred(amq / "credenciais" / "norvale.ini");
    login = cred.LerTexto("ActiveMQ", "Login");
    senha = cred.LerTexto("ActiveMQ", "Senha");
    portaUnidades = PortaLivre();
    plataforma::config::ArquivoIni dat(pasta / "EnlaceTunel.dat");
    dat.GravarInteiro("Configuracoes", "Port", portaUnidades);
    dat.GravarInteiro("Configuracoes", "DelayBuffer", 0);
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.GravarTexto("ActiveMQ", "Identificador", "TunelTeste");
    dat.GravarInteiro("ActiveMQ", "Porta", kStomp);
    dat.GravarTexto("ActiveMQ", "Login", login);
    dat.GravarTexto("ActiveMQ", "Senha", senha);
    dat.Salvar();
    std::string exe = ENLACE_TUNEL, dir = pasta.string();
    char* argv[] = {exe.data(), const_cast<char*>("--config-dir"), dir.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    Conectar();
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int st;
      waitpid(pid, &st, 0);
    }
    stomp.Desconectar();
    Broker("stop");
  }
  int Broker(const std::string& acao) { return teste::ComandoBrokerPrivado(amq, kStomp, kOpenwire, acao); }
  void Conectar() {
    stomp.Conectar("127.0.0.1", kStomp, login, senha);
    for (auto t : {"CanQuorel", "AvlQuorel", "TesteAVL"}) stomp.Inscrever(std::string("/topic/norvale.") + t, 5s);
  }
  // The next message on a topic whose function and body match, within t.
  std::optional<Quadro> Esperar(const std::string& topico, const std::string& funcao, const std::string& trecho,
                                std::chrono::milliseconds t = 30s) {
    const auto fim = std::chrono::steady_clock::now() + t;
    while (std::chrono::steady_clock::now() < fim) {
      auto q = stomp.Receber(200ms);
      if (!q) continue;
      if (q->Cabecalho("destination") == "/topic/norvale." + topico && q->Cabecalho("Funcao") == funcao &&
          q->Corpo.find(trecho) != std::string::npos)
        return q;
    }
    return std::nullopt;
  }
  void Pedir(const std::string& funcao, const std::string& corpo) {
    stomp.Enviar("/topic/norvale.TunelQuorel",
                 {{"Sender", "TesteAVL"}, {"Funcao", funcao}, {"TopicoResposta", "TesteAVL"}}, corpo);
  }

  fs::path pasta, amq;
  std::string login, senha;
  uint16_t portaUnidades = 0;
  pid_t pid = -1;
  ClienteStomp stomp;
};

TEST_F(TunelNoBroker, UnidadeDadosComandosEBufferComOBrokerParado) {
  std::promise<std::string> comando;
  std::once_flag uma;
  simulador::TOpcoes o;
  o.Porta = portaUnidades;
  o.Quantidade = 1;
  o.Intervalo = 0ms;
  o.IntervaloPing = 1s;
  o.EsperaReconexao = 200ms;
  simulador::TSimulador sim(o);
  sim.AoComando = [&](const std::string&, uint8_t, const std::string& p) {
    std::call_once(uma, [&] { comando.set_value(p); });
  };
  // The tunnel may still be starting: the simulator keeps reconnecting until it listens.
  sim.Iniciar();
  ASSERT_TRUE(Esperar("AvlQuorel", "Processar", "\"NumeroSerieAVL\":\"NV000001\"", 60s)) << "login fan-out";
  EXPECT_GE(sim.Contadores().RespostasLogin.load(), 1u);

  // A hand-made unit on component 12 (CAN).
  asio::io_context io;
  asio::ip::tcp::socket u(io);
  u.connect({asio::ip::make_address("127.0.0.1"), portaUnidades});
  asio::write(u, asio::buffer(simulador::Quadro(12, 1, simulador::RegistroLogin("NV000002", 0))));
  char resp[19];
  asio::read(u, asio::buffer(resp, 19));
  asio::write(u, asio::buffer(simulador::Quadro(12, 1, "[[")));
  asio::write(u, asio::buffer(simulador::Quadro(12, 1, "[a0001")));
  auto can = Esperar("CanQuorel", "Processar", "[a0001");
  ASSERT_TRUE(can);
  auto j = nlohmann::ordered_json::parse(can->Corpo);
  std::vector<std::string> membros;
  for (auto& [k, v] : j.items()) membros.push_back(k);
  EXPECT_EQ(membros, (std::vector<std::string>{"IDThread", "NumeroSerieAVL", "NumeroSerieMobile", "Periferico",
                                               "Mensagem", "CodigoComando", "TunelOrigem"}));
  EXPECT_EQ(j["NumeroSerieAVL"], "NV000002");
  EXPECT_EQ(j["Periferico"], 12);
  EXPECT_EQ(j["TunelOrigem"], "00");
  EXPECT_EQ(can->Cabecalho("Receiver"), "");

  // Solicitar, then Escrever: the unit gets the bytes and its "[[" goes back with the code.
  Pedir("Solicitar", R"({"NumeroSerie":"NV000001","CodigoComando":9,"TipoComando":2})");
  auto sol = Esperar("TesteAVL", "Solicitar", "NV000001");
  ASSERT_TRUE(sol);
  EXPECT_EQ(sol->Cabecalho("Receiver"), "TesteAVL");
  EXPECT_EQ(nlohmann::json::parse(sol->Corpo)["Resultado"], 0);
  Pedir("Escrever", R"({"NumeroSerie":"NV000001","Destinatario":0,"Mensagem":"[X12","CodigoComando":9})");
  auto f = comando.get_future();
  ASSERT_EQ(f.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(f.get(), "[X12");
  auto esc = Esperar("TesteAVL", "Escrever", "NV000001");
  ASSERT_TRUE(esc);
  EXPECT_EQ(nlohmann::json::parse(esc->Corpo)["Resultado"], 0);
  Pedir("Escrever", R"({"NumeroSerie":"NV999999","Destinatario":0,"Mensagem":"[X","CodigoComando":10})");
  auto sem = Esperar("TesteAVL", "Escrever", "NV999999");
  ASSERT_TRUE(sem);
  EXPECT_EQ(nlohmann::json::parse(sem->Corpo)["Resultado"], 4);
  // A broker user not entitled to command units is refused, whatever Sender it claims.
  {
    plataforma::config::ArquivoIni sup(amq / "credenciais" / "supervisao.ini");
    ClienteStomp outro;
    outro.Conectar("127.0.0.1", kStomp, sup.LerTexto("ActiveMQ", "Login"), sup.LerTexto("ActiveMQ", "Senha"));
    outro.Enviar("/topic/norvale.TunelQuorel", {{"Sender", "TesteAVL"}, {"Funcao", "Solicitar"}, {"TopicoResposta", "TesteAVL"}},
                 R"({"NumeroSerie":"NV000001","CodigoComando":77,"TipoComando":2})");
    outro.Desconectar();
    EXPECT_FALSE(Esperar("TesteAVL", "Solicitar", "\"CodigoComando\":77", 5s)) << "command from an unentitled user";
  }

  // Broker down: frames go to the buffer; broker back: all of them come out, in order.
  stomp.Desconectar();
  ASSERT_EQ(Broker("stop"), 0);
  constexpr int kN = 30;
  for (int i = 0; i < kN; ++i) asio::write(u, asio::buffer(simulador::Quadro(12, 1, "[a" + std::to_string(5000 + i))));
  const fs::path buffer = pasta / "buffer";
  auto linhas = [&](const char* ext) {
    int n = 0;
    std::error_code ec;
    for (auto& d : fs::directory_iterator(buffer, ec))
      if (d.path().extension() == ext) {
        std::ifstream in(d.path());
        for (std::string l; std::getline(in, l);) n += l.find(" 000C ") != std::string::npos && l.find("5B6135") != std::string::npos;
      }
    return n;
  };
  const auto limite = std::chrono::steady_clock::now() + 90s;
  while (linhas(".buf") < kN && std::chrono::steady_clock::now() < limite) std::this_thread::sleep_for(200ms);
  ASSERT_EQ(linhas(".buf"), kN);
  ASSERT_EQ(Broker("start"), 0);
  Conectar();
  std::vector<int> vistos;
  const auto fim = std::chrono::steady_clock::now() + 150s;
  while (vistos.size() < static_cast<size_t>(kN) && std::chrono::steady_clock::now() < fim)
    if (auto q = Esperar("CanQuorel", "Processar", "[a5", 1s)) {
      auto m = nlohmann::json::parse(q->Corpo)["Mensagem"].get<std::string>();
      vistos.push_back(std::stoi(m.substr(2)));
    }
  ASSERT_EQ(vistos.size(), static_cast<size_t>(kN));
  for (int i = 0; i < kN; ++i) EXPECT_EQ(vistos[i], 5000 + i);
  EXPECT_EQ(linhas(".proc"), kN);
  EXPECT_EQ(linhas(".buf"), 0);
  sim.Parar();
}

}  // namespace
