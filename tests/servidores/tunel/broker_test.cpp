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
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/tunel/envio.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/programa_servidor.h"

extern char** environ;

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using plataforma::stomp::ClienteStomp;
using plataforma::stomp::Quadro;

namespace {

using teste::PortaLivre;

// One private broker for the suite (its start is most of a test's set-up): each test has its own
// folder, tunnel and unit numbers, and takes the broker up again if an earlier test left it down
// in the middle of its outage.
class TunelNoBroker : public ::testing::Test {
protected:
  static void SetUpTestSuite() { compartilhado = std::make_unique<teste::BrokerPrivado>("tunel_broker_amq"); }
  static void TearDownTestSuite() { compartilhado.reset(); }
  void SetUp() override {
    pasta = teste::PastaTemporaria("tunel_broker");
    broker = compartilhado.get();
    if (!broker->Ativo()) broker->Iniciar();
    const auto cred = broker->Credenciais();
    login = cred.login;
    senha = cred.senha;
    portaUnidades = PortaLivre();
    plataforma::config::ArquivoIni dat(pasta / "EnlaceTunel.dat");
    dat.GravarInteiro("Configuracoes", "Port", portaUnidades);
    dat.GravarInteiro("Configuracoes", "DelayBuffer", 0);
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.GravarTexto("ActiveMQ", "Identificador", "TunelTeste");
    dat.GravarInteiro("ActiveMQ", "Porta", broker->Porta());
    dat.GravarTexto("ActiveMQ", "Login", login);
    teste::ObedecerAdministracao(dat);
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
  }
  void Conectar() {
    stomp.Conectar("127.0.0.1", broker->Porta(), login, senha);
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

  // The tunnel's command log (Windows-1252 files), as UTF-8.
  std::string LogComandos() {
    std::string tudo;
    std::error_code ec;
    for (auto& d : fs::directory_iterator(pasta / "Logs" / "ThreadsComandos", ec)) {
      std::ifstream f(d.path(), std::ios::binary);
      tudo.append(std::istreambuf_iterator<char>(f), {});
    }
    return plataforma::Cp1252ParaUtf8(tudo);
  }

  static inline std::unique_ptr<teste::BrokerPrivado> compartilhado;
  fs::path pasta;
  teste::BrokerPrivado* broker = nullptr;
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
  // The journal's name of the frame rides in a header, for the stores to tell its replay after a
  // crash; the body has the device servers' members alone.
  EXPECT_EQ(membros, (std::vector<std::string>{"IDThread", "NumeroSerieAVL", "NumeroSerieMobile", "Periferico",
                                               "Mensagem", "CodigoComando", "TunelOrigem"}));
  EXPECT_EQ(can->Cabecalho("IdentificadorEnvio").rfind("diario:", 0), 0u) << can->Cabecalho("IdentificadorEnvio");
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
  // Broker down: frames go to the buffer; broker back: all of them come out, in order. The
  // tunnel reconnects and re-imports on its own, perhaps before this test could subscribe again
  // on a loaded machine: a durable subscription made before the stop keeps what it posts.
  const std::string idDuravel = "TesteBufferCan";
  ClienteStomp duravel;
  duravel.Conectar("127.0.0.1", broker->Porta(), login, senha, 10s, idDuravel);
  duravel.InscreverDuravel("/topic/norvale.CanQuorel", idDuravel, 1000, 5s);
  duravel.Desconectar();
  stomp.Desconectar();
  broker->Parar();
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
  ASSERT_TRUE(teste::Esperar([&] { return linhas(".buf") >= kN; }, 90s, 200ms));
  ASSERT_EQ(linhas(".buf"), kN);
  broker->Iniciar();
  duravel.Conectar("127.0.0.1", broker->Porta(), login, senha, 10s, idDuravel);
  duravel.InscreverDuravel("/topic/norvale.CanQuorel", idDuravel, 1000, 5s);
  std::vector<int> vistos;
  const auto fim = std::chrono::steady_clock::now() + 150s;
  while (vistos.size() < static_cast<size_t>(kN) && std::chrono::steady_clock::now() < fim) {
    auto q = duravel.Receber(1s);
    if (!q) continue;
    duravel.Confirmar(q->Cabecalho("message-id"));
    if (q->Cabecalho("Funcao") != "Processar" || q->Corpo.find("[a5") == std::string::npos) continue;
    auto m = nlohmann::json::parse(q->Corpo)["Mensagem"].get<std::string>();
    vistos.push_back(std::stoi(m.substr(2)));
  }
  duravel.Desconectar();
  ASSERT_EQ(vistos.size(), static_cast<size_t>(kN));
  for (int i = 0; i < kN; ++i) EXPECT_EQ(vistos[i], 5000 + i);
  // A line is recorded once the broker has confirmed it, which may come a moment after the
  // broker delivered it.
  EXPECT_TRUE(teste::Esperar([&] { return linhas(".proc") == kN; }, 15s)) << linhas(".proc");
  EXPECT_EQ(linhas(".buf"), 0);
  sim.Parar();
}

// What a unit's session puts on the device servers' topics, watched on the broker: the login
// notices, data frames, a one-part and a three-part long payload and the disconnect notices. Each
// body has its function's members, in their order, and nothing else; each message carries the
// journal's name of it in the IdentificadorEnvio header, a name of its own.
TEST_F(TunelNoBroker, MensagensAosServidoresComOsMembrosDeCadaFuncao) {
  const std::vector<std::string> topicos{"AvlQuorel",  "TecladoQuorel", "CanQuorel",
                                         "RfidQuorel", "MifareQuorel",  "APCQuorel"};
  ClienteStomp vigia;
  vigia.Conectar("127.0.0.1", broker->Porta(), login, senha);
  for (const auto& t : topicos) vigia.Inscrever("/topic/norvale." + t, 5s);
  IniciarTunel();
  asio::io_context io;
  asio::ip::tcp::socket u(io);
  ASSERT_TRUE(teste::Esperar(
      [&] {
        std::error_code ec;
        u.close(ec);
        u.connect({asio::ip::make_address("127.0.0.1"), portaUnidades}, ec);
        return !ec;
      },
      60s, 100ms));
  asio::write(u, asio::buffer(simulador::Quadro(0, 1, simulador::RegistroLogin("N0000031", 0))));
  char resp[19];
  asio::read(u, asio::buffer(resp, 19));
  asio::write(u, asio::buffer(simulador::Quadro(0, 1, "[[")));  // the login's answer taken: the notices go
  asio::write(u, asio::buffer(simulador::Quadro(12, 1, "[a0031")));
  asio::write(u, asio::buffer(simulador::Quadro(0, 1, "[a0032")));
  asio::write(u, asio::buffer(simulador::Quadro(0, 1, "[b" + std::string(400, 'u'))));   // one part
  asio::write(u, asio::buffer(simulador::Quadro(0, 1, "[b" + std::string(1498, 't'))));  // three parts
  // Wait until the tunnel has posted the last part before the unit leaves.
  struct TVista {
    std::string funcao, destino, nome;
    std::vector<std::string> membros;
    nlohmann::ordered_json corpo;
  };
  std::vector<TVista> vistas;
  auto ler = [&](std::chrono::milliseconds t) {
    const auto fim = std::chrono::steady_clock::now() + t;
    while (std::chrono::steady_clock::now() < fim) {
      auto q = vigia.Receber(100ms);
      if (!q) continue;
      auto j = nlohmann::ordered_json::parse(q->Corpo);
      if (j.value("NumeroSerieAVL", j.value("NumeroSerie", std::string())) != "N0000031") continue;
      TVista v{q->Cabecalho("Funcao"), q->Cabecalho("destination"), q->Cabecalho("IdentificadorEnvio"), {}, j};
      for (auto& [k, x] : j.items()) v.membros.push_back(k);
      vistas.push_back(std::move(v));
      return true;
    }
    return false;
  };
  auto listar = [&] {
    std::string r;
    for (const auto& v : vistas)
      r += v.funcao + " " + v.destino + " " + v.corpo.value("Mensagem", std::string()).substr(0, 6) + "\n";
    return r;
  };
  auto contar = [&](const std::string& funcao, const std::string& trecho) {
    return std::count_if(vistas.begin(), vistas.end(), [&](const TVista& v) {
      return v.funcao == funcao && v.corpo.value("Mensagem", std::string()).rfind(trecho, 0) == 0;
    });
  };
  ASSERT_TRUE(teste::Esperar(
      [&] {
        ler(1s);
        return contar("Acumular", "") == 3;
      },
      60s, 1ms))
      << listar();
  u.close();
  ASSERT_TRUE(teste::Esperar(
      [&] {
        ler(1s);
        return contar("Processar", "[c") == 5;
      },
      60s, 1ms))
      << listar();
  vigia.Desconectar();

  const std::vector<std::string> kProcessar{"IDThread", "NumeroSerieAVL", "NumeroSerieMobile", "Periferico",
                                            "Mensagem", "CodigoComando",  "TunelOrigem"};
  const std::vector<std::string> kAcumular{"IDThread", "NumeroSerie",   "NumeroSerieMobile", "Periferico",
                                           "Mensagem", "CodigoComando", "Informacao",        "TunelOrigem"};
  std::set<std::string> nomes;
  for (const auto& v : vistas) {
    SCOPED_TRACE(v.funcao + " " + v.destino + " " + v.corpo.dump().substr(0, 120));
    EXPECT_EQ(v.membros, v.funcao == "Acumular" ? kAcumular : kProcessar);
    EXPECT_EQ(v.nome.rfind("diario:", 0), 0u) << v.nome;
    nomes.insert(v.nome);
  }
  EXPECT_EQ(nomes.size(), vistas.size()) << "each message its own name";
  // Login on five topics, two data frames, the one-part payload, three parts, five notices.
  EXPECT_EQ(vistas.size(), 5u + 2u + 1u + 3u + 5u) << listar();
  EXPECT_EQ(contar("Processar", "[b"), 1);
  EXPECT_EQ(contar("Processar", "[c"), 5);
  EXPECT_EQ(contar("Processar", "[a"), 2);
}

// Unit commands from a broker user the tunnel does not entitle ("supervisao" here, whatever Sender
// it claims) are each refused with a line in the command log, and nothing of them reaches the
// unit or comes back as an answer. An entitled command sent after them is the barrier: once the
// unit has it, the refused ones had their turn.
// The supervision's general settings over the broker reach the running program: its logs take
// the levels and the broker link is remade on the host and port given, after which the tunnel
// still answers over the broker.
TEST_F(TunelNoBroker, ConfiguracoesGeraisDaSupervisaoAplicadas) {
  {
    plataforma::config::ArquivoIni dat(pasta / "EnlaceTunel.dat");
    dat.GravarTexto("Log", "Level", "stError");
    dat.Salvar();
  }
  IniciarTunel();
  const auto logPrincipal = [&] {
    std::string tudo;
    std::error_code ec;
    for (auto& d : fs::directory_iterator(pasta / "Logs", ec)) {
      if (!d.is_regular_file() || d.path().filename().string().rfind("log_", 0) != 0) continue;
      std::ifstream f(d.path(), std::ios::binary);
      tudo.append(std::istreambuf_iterator<char>(f), {});
    }
    return plataforma::Cp1252ParaUtf8(tudo);
  };
  ASSERT_TRUE(teste::Esperar([&] { return logPrincipal().find("tcpsAVL ativo") != std::string::npos; }, 60s));
  const std::string corpo =
      fmt::format(R"({{"Log":2,"HostAMQ":"127.0.0.1","PortaAMQ":{},"LogAMQ":2,"Replicado":false}})", broker->Porta());
  const std::string aplicado = fmt::format(
      "Configurações gerais aplicadas: ActiveMQ [127.0.0.1:{}] Log [stDebug] LogActiveMQ [stDebug]", broker->Porta());
  const auto supervisao = broker->Credenciais("supervisao");
  ClienteStomp sup;
  sup.Conectar("127.0.0.1", broker->Porta(), supervisao.login, supervisao.senha);
  // The subscription may not be there yet when the first copy goes: sent until it is applied.
  ASSERT_TRUE(teste::Esperar(
      [&] {
        sup.Enviar(
            "/topic/norvale.TunelQuorel",
            {{"Sender", "Supervisao"}, {"Funcao", "InformarConfiguracoesGerais"}, {"TopicoResposta", "Supervisao"}},
            corpo);
        return logPrincipal().find(aplicado) != std::string::npos;
      },
      60s, 1s));
  // The link remade, the tunnel still answers a device server.
  ASSERT_TRUE(teste::Esperar(
      [&] {
        Pedir("PedirListaAVLConectado", "{}");
        return Esperar("TesteAVL", "PedirListaAVLConectado", "", 2s).has_value();
      },
      60s, 100ms));
}

TEST_F(TunelNoBroker, ComandosDeUsuarioSemDireitoNaoChegamAUnidade) {
  std::mutex m;
  std::vector<std::string> naUnidade;
  simulador::TOpcoes o;
  o.Porta = portaUnidades;
  o.Quantidade = 1;
  o.Intervalo = 0ms;
  o.IntervaloPing = 1s;
  o.EsperaReconexao = 200ms;
  simulador::TSimulador sim(o);
  sim.AoComando = [&](const std::string&, uint8_t, const std::string& p) {
    std::lock_guard g(m);
    naUnidade.push_back(p);
  };
  IniciarTunel();
  sim.Iniciar();
  ASSERT_TRUE(Esperar("AvlQuorel", "Processar", "\"NumeroSerieAVL\":\"N0000001\"", 60s)) << "login fan-out";

  struct Caso {
    const char* funcao;
    const char* corpo;
  };
  const Caso casos[] = {
      {"Escrever", R"({"NumeroSerie":"N0000001","Destinatario":0,"Mensagem":"[PROIBIDO1","CodigoComando":71})"},
      {"EscreverRegiaoDispositivo",
       R"({"NumeroSerie":"N0000001","Destinatario":0,"Mensagem":"[PROIBIDO2","CodigoComando":72})"},
      {"Solicitar", R"({"NumeroSerie":"N0000001","CodigoComando":73,"TipoComando":2})"},
      {"InformarTimeOutServidor", R"({"NumeroSerie":"N0000001","CodigoComando":74})"},
  };
  const auto sup = broker->Credenciais("supervisao");
  ClienteStomp outro;
  outro.Conectar("127.0.0.1", broker->Porta(), sup.login, sup.senha);
  for (const auto& c : casos)
    outro.Enviar("/topic/norvale.TunelQuorel",
                 {{"Sender", "TesteAVL"}, {"Funcao", c.funcao}, {"TopicoResposta", "TesteAVL"}}, c.corpo);
  outro.Desconectar();
  for (const auto& c : casos) {
    const std::string linha =
        fmt::format("TProcessarSolicitacoesTunel.{} recusado: usuário do broker [{}]", c.funcao, sup.login);
    EXPECT_TRUE(teste::Esperar([&] { return LogComandos().find(linha) != std::string::npos; }, 30s, 100ms))
        << "no refusal line for " << c.funcao;
  }

  Pedir("Escrever", R"({"NumeroSerie":"N0000001","Destinatario":0,"Mensagem":"[PERMITIDO","CodigoComando":75})");
  std::vector<std::string> respostas;  // every answer on the asking server's topic up to the barrier's
  const auto fim = std::chrono::steady_clock::now() + 30s;
  bool barreira = false;
  while (!barreira && std::chrono::steady_clock::now() < fim)
    if (auto q = stomp.Receber(200ms); q && q->Cabecalho("destination") == "/topic/norvale.TesteAVL") {
      respostas.push_back(q->Corpo);
      barreira = q->Corpo.find("\"CodigoComando\":75") != std::string::npos;
    }
  ASSERT_TRUE(barreira) << "the entitled command got no answer";
  for (const auto& r : respostas)
    for (int codigo : {71, 72, 73, 74})
      EXPECT_EQ(r.find(fmt::format("\"CodigoComando\":{}", codigo)), std::string::npos) << r;
  ASSERT_TRUE(teste::Esperar([&] {
    std::lock_guard g(m);
    return !naUnidade.empty();
  }));
  sim.Parar();
  std::lock_guard g(m);
  EXPECT_EQ(naUnidade, std::vector<std::string>{"[PERMITIDO"});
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
