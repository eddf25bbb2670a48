// EnlaceTunel end to end: the program itself on a private ActiveMQ instance (the system's topic
// names are fixed, so no other test may share the broker), units from the simulator.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <asio.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <numeric>
#include <set>
#include <thread>

#include "ferramentas/simulador/simulador.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/tunel/envio.h"
#include "tests/suporte/ambiente.h"

extern char** environ;

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using plataforma::stomp::ClienteStomp;
using plataforma::stomp::Quadro;

namespace {

using teste::PortaLivre;

const int kStomp = PortaLivre();  // per test process: tests run side by side
const int kOpenwire = PortaLivre();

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
    Conectar();
  }
  // Starts the program (again) on the test's folder.
  void IniciarTunel() {
    std::string exe = ENLACE_TUNEL, dir = pasta.string();
    char* argv[] = {exe.data(), const_cast<char*>("--config-dir"), dir.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
  }
  // Sends the signal and waits for the program's end; its exit status (-1: ended by a signal).
  int Terminar(int sinal) {
    kill(pid, sinal);
    int st = 0;
    waitpid(pid, &st, 0);
    pid = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  void TearDown() override {
    if (pid > 0) Terminar(SIGTERM);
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
  IniciarTunel();
  sim.Iniciar();
  ASSERT_TRUE(Esperar("AvlQuorel", "Processar", "\"NumeroSerieAVL\":\"N0000001\"", 60s)) << "login fan-out";
  EXPECT_GE(sim.Contadores().RespostasLogin.load(), 1u);

  // A hand-made unit on component 12 (CAN).
  asio::io_context io;
  asio::ip::tcp::socket u(io);
  u.connect({asio::ip::make_address("127.0.0.1"), portaUnidades});
  asio::write(u, asio::buffer(simulador::Quadro(12, 1, simulador::RegistroLogin("N0000002", 0))));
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
  EXPECT_EQ(j["NumeroSerieAVL"], "N0000002");
  EXPECT_EQ(j["Periferico"], 12);
  EXPECT_EQ(j["TunelOrigem"], "00");
  EXPECT_EQ(can->Cabecalho("Receiver"), "");

  // Solicitar, then Escrever: the unit gets the bytes and its "[[" goes back with the code.
  Pedir("Solicitar", R"({"NumeroSerie":"N0000001","CodigoComando":9,"TipoComando":2})");
  auto sol = Esperar("TesteAVL", "Solicitar", "N0000001");
  ASSERT_TRUE(sol);
  EXPECT_EQ(sol->Cabecalho("Receiver"), "TesteAVL");
  EXPECT_EQ(nlohmann::json::parse(sol->Corpo)["Resultado"], 0);
  Pedir("Escrever", R"({"NumeroSerie":"N0000001","Destinatario":0,"Mensagem":"[X12","CodigoComando":9})");
  auto f = comando.get_future();
  ASSERT_EQ(f.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(f.get(), "[X12");
  auto esc = Esperar("TesteAVL", "Escrever", "N0000001");
  ASSERT_TRUE(esc);
  EXPECT_EQ(nlohmann::json::parse(esc->Corpo)["Resultado"], 0);
  Pedir("Escrever", R"({"NumeroSerie":"N0999999","Destinatario":0,"Mensagem":"[X","CodigoComando":10})");
  auto sem = Esperar("TesteAVL", "Escrever", "N0999999");
  ASSERT_TRUE(sem);
  EXPECT_EQ(nlohmann::json::parse(sem->Corpo)["Resultado"], 4);
  // A broker user not entitled to command units is refused, whatever Sender it claims.
  {
    plataforma::config::ArquivoIni sup(amq / "credenciais" / "supervisao.ini");
    ClienteStomp outro;
    outro.Conectar("127.0.0.1", kStomp, sup.LerTexto("ActiveMQ", "Login"), sup.LerTexto("ActiveMQ", "Senha"));
    outro.Enviar("/topic/norvale.TunelQuorel",
                 {{"Sender", "TesteAVL"}, {"Funcao", "Solicitar"}, {"TopicoResposta", "TesteAVL"}},
                 R"({"NumeroSerie":"N0000001","CodigoComando":77,"TipoComando":2})");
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
        for (std::string l; std::getline(in, l);)
          n += l.find(" 000C ") != std::string::npos && l.find("5B6135") != std::string::npos;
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

// A long buffer re-import on the real program: SIGTERM ends it at once (the service frame's stop
// guard would otherwise cut the stop off), its unposted lines stay in the ".buf"; a SIGKILL in the
// middle of the next run leaves the ".tbuf", which the next start takes up. Every line reaches
// the broker, and at most the one on its way at the kill twice.
TEST_F(TunelNoBroker, ReimportacaoLongaParaNoSigtermERetomaDepoisDeUmaQueda) {
  constexpr int kN = 600;
  const fs::path buffer = pasta / "buffer";
  const fs::path base = buffer / fs::path(tunel::NomeArquivoBuffer(12, "2026-01-15")).replace_extension();
  auto arquivo = [&](const char* ext) { return fs::path(base).replace_extension(ext); };
  auto numeros = [](const fs::path& arq) {
    std::vector<int> r;
    std::ifstream f(arq, std::ios::binary);
    for (std::string s; std::getline(f, s);) {
      tunel::TLinhaBuffer l;
      if (tunel::LerLinhaBuffer(s, l)) r.push_back(std::stoi(l.Envio.Mensagem.substr(2)));
    }
    return r;
  };
  fs::create_directories(buffer);
  {
    std::ofstream f(arquivo(".buf"), std::ios::binary);
    for (int i = 1; i <= kN; ++i) {
      tunel::TLinhaBuffer l;
      l.Momento = "2026-01-15 10:00:00";
      l.Envio = {1, "N0000070", 12, fmt::format("[a{:04d}", i), 0, "", 0, {}};
      f << tunel::FormatarLinhaBuffer(l) << "\r\n";
    }
  }
  auto delay = [&](int ms) {
    plataforma::config::ArquivoIni dat(pasta / "EnlaceTunel.dat");
    dat.GravarInteiro("Configuracoes", "DelayBuffer", ms);
    dat.Salvar();
  };
  std::vector<int> vistos;  // every re-imported line the broker delivered, in order
  auto receber = [&](size_t ate, std::chrono::seconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (vistos.size() < ate && std::chrono::steady_clock::now() < fim)
      if (auto q = Esperar("CanQuorel", "Processar", "N0000070", 1s))
        vistos.push_back(std::stoi(nlohmann::json::parse(q->Corpo)["Mensagem"].get<std::string>().substr(2)));
  };

  // 600 lines at 100 ms: a minute of re-import, longer than the stop guard's 45 s.
  delay(100);
  IniciarTunel();
  receber(10, 60s);
  ASSERT_GE(vistos.size(), 10u);
  ASSERT_EQ(Terminar(SIGTERM), 0) << "the stop was cut off";
  EXPECT_FALSE(fs::exists(arquivo(".tbuf")));
  const auto proc = numeros(arquivo(".proc"));
  ASSERT_LT(proc.size(), static_cast<size_t>(kN)) << "the re-import ran on after the stop";
  std::vector<int> esperado(proc.size());
  std::iota(esperado.begin(), esperado.end(), 1);
  EXPECT_EQ(proc, esperado);
  std::vector<int> resto(kN - proc.size());
  std::iota(resto.begin(), resto.end(), static_cast<int>(proc.size()) + 1);
  EXPECT_EQ(numeros(arquivo(".buf")), resto);
  receber(proc.size(), 10s);
  EXPECT_EQ(vistos, esperado) << "what the .proc shows posted must reach the broker once";

  // The next start takes up the rest; killed in the middle, it leaves the ".tbuf".
  const size_t antes = vistos.size();
  IniciarTunel();
  receber(antes + 20, 60s);
  ASSERT_GE(vistos.size(), antes + 20);
  ASSERT_EQ(Terminar(SIGKILL), -1);
  ASSERT_TRUE(fs::exists(arquivo(".tbuf")));

  delay(0);
  IniciarTunel();
  const auto fim = std::chrono::steady_clock::now() + 60s;
  while (std::set<int>(vistos.begin(), vistos.end()).size() < static_cast<size_t>(kN) &&
         std::chrono::steady_clock::now() < fim)
    receber(vistos.size() + 1, 1s);
  std::map<int, int> vezes;
  for (int n : vistos) ++vezes[n];
  EXPECT_EQ(vezes.size(), static_cast<size_t>(kN)) << "lines lost";
  int repetidas = 0;
  for (auto& [n, k] : vezes) repetidas += k - 1;
  EXPECT_LE(repetidas, 1) << "lines posted twice";
  ASSERT_EQ(Terminar(SIGTERM), 0);
  EXPECT_FALSE(fs::exists(arquivo(".tbuf")));
  EXPECT_FALSE(fs::exists(arquivo(".buf")));
}

}  // namespace
