// Simulated units -> EnlaceTunel -> broker -> PortaAVL -> broker, on a private ActiveMQ: a code-98
// position of a unit reaches "DBDispositivos" as "InformarDadosPeriodico" in microdegrees and
// local time; the login reaches it as "SetarVeiculoLogado"; a unit driving a route has its
// positions reach the history store ("DBDispositivosHistorico") as history, packet after packet.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "ferramentas/simulador/simulador.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/programa_servidor.h"

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

using teste::PortaLivre;
pid_t Executar(const char* exe, const std::filesystem::path& pasta) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(exe, exe, "--config-dir", pasta.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void Parar(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int st;
  waitpid(pid, &st, 0);
}

// The tunnel's and PortaAVL's settings in their folders under `pasta`: the broker at `porta`, the
// units' port `portaTunel`.
void GravarConfiguracoes(const std::filesystem::path& pasta, int porta, int portaTunel, const std::string& login,
                         const std::string& senha) {
  for (const char* nome : {"tunel", "avl"}) {
    std::filesystem::create_directories(pasta / nome);
    plataforma::config::ArquivoIni dat(pasta / nome /
                                       (std::string(nome) == "tunel" ? "EnlaceTunel.dat" : "PortaAVL.dat"));
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", porta);
    dat.GravarTexto("ActiveMQ", "Login", login);
    teste::ObedecerAdministracao(dat);
    dat.GravarTexto("ActiveMQ", "Senha", senha);
    dat.GravarInteiro("Configuracoes", "Port", portaTunel);
    dat.GravarInteiro("Configuracao", "FusoHorarioPadrao", -3);
    dat.Salvar();
  }
}

// A private broker with the tunnel and PortaAVL on it, and a reader of the topics given.
struct Estrada {
  explicit Estrada(const std::string& nome) : pasta(teste::PastaTemporaria(nome)) {}
  ~Estrada() {
    Parar(tunel);
    Parar(avl);
    if (brokerIniciado) broker("stop");
  }
  int broker(const std::string& acao) { return teste::ComandoBrokerPrivado(pasta / "amq", porta, portaOw, acao); }
  void Iniciar(const std::vector<std::string>& topicos) {
    ASSERT_EQ(broker("start"), 0);
    brokerIniciado = true;
    plataforma::config::ArquivoIni cred(pasta / "amq" / "credenciais" / "norvale.ini");
    const auto login = cred.LerTexto("ActiveMQ", "Login"), senha = cred.LerTexto("ActiveMQ", "Senha");
    GravarConfiguracoes(pasta, porta, portaTunel, login, senha);
    leitor.Conectar("127.0.0.1", porta, login, senha);
    for (const auto& t : topicos) leitor.Inscrever("/topic/norvale." + t, 5s);
    avl = Executar(PORTAAVL_EXE, pasta / "avl");
    tunel = Executar(ENLACETUNEL_EXE, pasta / "tunel");
  }

  std::filesystem::path pasta;
  const int porta = PortaLivre(), portaOw = PortaLivre(), portaTunel = PortaLivre();
  bool brokerIniciado = false;
  pid_t avl = 0, tunel = 0;
  plataforma::stomp::ClienteStomp leitor;
};
}  // namespace

TEST(TunelAVL, PosicaoDoSimuladorChegaAoArmazem) {
  auto pasta = teste::PastaTemporaria("tunel_avl");
  auto amq = pasta / "amq";
  const int porta = PortaLivre(), portaOw = PortaLivre(), portaTunel = PortaLivre();
  auto broker = [&](const std::string& acao) { return teste::ComandoBrokerPrivado(amq, porta, portaOw, acao); };
  ASSERT_EQ(broker("start"), 0);
  plataforma::config::ArquivoIni cred(amq / "credenciais" / "norvale.ini");
  const auto login = cred.LerTexto("ActiveMQ", "Login"), senha = cred.LerTexto("ActiveMQ", "Senha");
  GravarConfiguracoes(pasta, porta, portaTunel, login, senha);
  plataforma::stomp::ClienteStomp leitor;
  leitor.Conectar("127.0.0.1", porta, login, senha);
  leitor.Inscrever("/topic/norvale.DBDispositivos", 5s);
  pid_t avl = Executar(PORTAAVL_EXE, pasta / "avl");
  pid_t tunel = Executar(ENLACETUNEL_EXE, pasta / "tunel");
  // PortaAVL reads once it asks the store for its time-zone list (the tunnel's frames wait in its
  // buffer until its own broker link is up, and the simulator reconnects until the tunnel listens).
  bool avlPronto = false;
  for (const auto limite = std::chrono::steady_clock::now() + 30s;
       !avlPronto && std::chrono::steady_clock::now() < limite;) {
    auto q = leitor.Receber(200ms);
    avlPronto = q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "getListaHorarioGMT";
  }
  EXPECT_TRUE(avlPronto) << "PortaAVL did not register";  // the programs are stopped below either way

  simulador::TOpcoes o;
  o.Porta = static_cast<uint16_t>(portaTunel);
  o.Quantidade = 3;
  o.Intervalo = 500ms;
  simulador::TSimulador sim(o);
  sim.Iniciar();

  Json posicao;
  bool logado = false;
  const auto fim = std::chrono::steady_clock::now() + 40s;
  while (std::chrono::steady_clock::now() < fim && (posicao.is_null() || !logado)) {
    auto q = leitor.Receber(200ms);
    if (!q || q->Comando != "MESSAGE") continue;
    Json c = Json::parse(q->Corpo, nullptr, false);
    if (c.is_discarded()) continue;
    if (q->Cabecalho("Funcao") == "SetarVeiculoLogado" && c["NumeroSerie"] == "N0000001" && c["Logado"] == true)
      logado = true;
    if (q->Cabecalho("Funcao") == "InformarDadosPeriodico" && c["NumeroSerie"] == "N0000001") posicao = c;
  }
  sim.Parar();
  Parar(tunel);
  Parar(avl);
  broker("stop");

  EXPECT_TRUE(logado);
  ASSERT_FALSE(posicao.is_null()) << "no InformarDadosPeriodico from the simulated unit";
  const auto& p = posicao["Posicao"];
  // microdegrees, south and west negative
  EXPECT_LT(p["Latitude"].get<int>(), 0);
  EXPECT_LT(p["Longitude"].get<int>(), 0);
  EXPECT_GT(p["Latitude"].get<int>(), -90000000);
  EXPECT_NEAR(p["DataHora"].get<double>(), p["DataHoraGMT"].get<double>() - 3.0 / 24, 1e-6);
  EXPECT_NEAR(p["DataHoraGMT"].get<double>(), plataforma::AgoraUTC(), 5.0 / 1440);
  EXPECT_EQ(p["Tipo"], "P");
}

// A unit driving a route (the simulator's route option): each position carries its point as
// history, which PortaAVL hands to the history store as "InserirBaixaRastreamento", packet 126,
// 127, then 1 (the units' 7-bit sequence), each point at a route place in microdegrees.
TEST(TunelAVL, RotaDoSimuladorChegaComoHistorico) {
  Estrada e("tunel_avl_rota");
  ASSERT_NO_FATAL_FAILURE(e.Iniciar({"DBDispositivos", "DBDispositivosHistorico"}));
  bool avlPronto = false;
  for (const auto limite = std::chrono::steady_clock::now() + 30s;
       !avlPronto && std::chrono::steady_clock::now() < limite;) {
    auto q = e.leitor.Receber(200ms);
    avlPronto = q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "getListaHorarioGMT";
  }
  ASSERT_TRUE(avlPronto) << "PortaAVL did not register";

  simulador::TOpcoes o;
  o.Porta = static_cast<uint16_t>(e.portaTunel);
  o.Quantidade = 1;
  o.Intervalo = 300ms;
  o.VelocidadeRota = 36;  // 3 m a tick: route points 1 m apart are reached one a tick
  o.Rotas["N0000001"] = {{{-23.5605, -46.6712}, {-23.5605, -46.67119}, {-23.5605, -46.67118}, {-23.5605, -46.67117}},
                         126};
  simulador::TSimulador sim(o);
  sim.Iniciar();

  std::vector<int> pacotes;
  std::vector<int> longitudes;
  const auto fim = std::chrono::steady_clock::now() + 40s;
  while (std::chrono::steady_clock::now() < fim && pacotes.size() < 3) {
    auto q = e.leitor.Receber(200ms);
    if (!q || q->Comando != "MESSAGE" || q->Cabecalho("Funcao") != "InserirBaixaRastreamento") continue;
    Json c = Json::parse(q->Corpo, nullptr, false);
    if (c.is_discarded() || c["NumeroSerie"] != "N0000001") continue;
    pacotes.push_back(c["IdPacotes"].get<int>());
    ASSERT_EQ(c["Pontos"].size(), 1u) << q->Corpo;
    const auto& p = c["Pontos"][0];
    EXPECT_NEAR(p["Latitude"].get<int>(), -23560500, 2);
    longitudes.push_back(p["Longitude"].get<int>());
    EXPECT_EQ(c["TipoBaixa"], false);
  }
  sim.Parar();
  EXPECT_EQ(pacotes, (std::vector<int>{126, 127, 1}));
  // The first tick reaches the route's second point, the next ones the following points.
  ASSERT_EQ(longitudes.size(), 3u);
  EXPECT_NEAR(longitudes[0], -46671190, 2);
  EXPECT_NEAR(longitudes[1], -46671180, 2);
  EXPECT_NEAR(longitudes[2], -46671170, 2);
}
