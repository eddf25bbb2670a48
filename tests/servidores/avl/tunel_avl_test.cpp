// Simulated units -> EnlaceTunel -> broker -> PortaAVL -> broker, on a private ActiveMQ: a code-98
// position of a unit reaches "DBDispositivos" as "InformarDadosPeriodico" in microdegrees and
// local time; the login reaches it as "SetarVeiculoLogado".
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
}  // namespace

TEST(TunelAVL, PosicaoDoSimuladorChegaAoArmazem) {
  auto pasta = teste::PastaTemporaria("tunel_avl");
  auto amq = pasta / "amq";
  const int porta = PortaLivre(), portaOw = PortaLivre(), portaTunel = PortaLivre();
  auto broker = [&](const std::string& acao) { return teste::ComandoBrokerPrivado(amq, porta, portaOw, acao); };
  ASSERT_EQ(broker("start"), 0);
  plataforma::config::ArquivoIni cred(amq / "credenciais" / "norvale.ini");
  const auto login = cred.LerTexto("ActiveMQ", "Login"), senha = cred.LerTexto("ActiveMQ", "Senha");
  for (const char* nome : {"tunel", "avl"}) {
    std::filesystem::create_directories(pasta / nome);
    plataforma::config::ArquivoIni dat(pasta / nome /
                                       (std::string(nome) == "tunel" ? "EnlaceTunel.dat" : "PortaAVL.dat"));
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", porta);
    dat.GravarTexto("ActiveMQ", "Login", login);
    dat.GravarTexto("ActiveMQ", "Senha", senha);
    dat.GravarInteiro("Configuracoes", "Port", portaTunel);
    dat.GravarInteiro("Configuracao", "FusoHorarioPadrao", -3);
    dat.Salvar();
  }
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
