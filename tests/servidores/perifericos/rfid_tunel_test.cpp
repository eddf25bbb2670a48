// Simulated units with their readers -> EnlaceTunel -> broker -> PortaCAN, PortaRFID and
// PortaMifare -> broker, on a private ActiveMQ: each reader's frame reaches "DBDispositivos" as
// its store call, for the unit the reader sits behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "ferramentas/simulador/simulador.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/programa_servidor.h"

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {
// The child becomes the server program; execl returns only when it fails, and _exit(127) then ends
// the child at once, so it never carries on running the tests as a second copy of the process. The
// parent gets the child's pid, or -1 when fork fails, which Parar skips.
pid_t Executar(const char* exe, const std::filesystem::path& pasta) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(exe, exe, "--config-dir", pasta.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Non-positive pids are refused because kill would take 0 as the caller's process group and -1 as
// every process it may signal. waitpid blocks until the program has ended and reaps it.
void Parar(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int st;
  waitpid(pid, &st, 0);
}
}  // namespace

TEST(TunelLeitores, QuadrosDosLeitoresDoSimuladorChegamAoArmazem) {
  auto pasta = teste::PastaTemporaria("tunel_leitores");
  auto amq = pasta / "amq";
  const int porta = teste::PortaLivre(), portaOw = teste::PortaLivre(), portaTunel = teste::PortaLivre();
  auto broker = [&](const std::string& acao) { return teste::ComandoBrokerPrivado(amq, porta, portaOw, acao); };
  ASSERT_EQ(broker("start"), 0);
  plataforma::config::ArquivoIni cred(amq / "credenciais" / "norvale.ini");
  const auto login = cred.LerTexto("ActiveMQ", "Login"), senha = cred.LerTexto("ActiveMQ", "Senha");
  const std::pair<const char*, const char*> programas[] = {{"EnlaceTunel", ENLACETUNEL_EXE},
                                                           {"PortaCAN", PORTACAN_EXE},
                                                           {"PortaRFID", PORTARFID_EXE},
                                                           {"PortaMifare", PORTAMIFARE_EXE}};
  for (const auto& [nome, exe] : programas) {
    // Each program reads its own directory and .dat file, but all share the broker's port and
    // login; the tunnel port written here is the one the simulator is given below.
    std::filesystem::create_directories(pasta / nome);
    plataforma::config::ArquivoIni dat(pasta / nome / (std::string(nome) + ".dat"));
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", porta);
    dat.GravarTexto("ActiveMQ", "Login", login);
    teste::ObedecerAdministracao(dat);
    dat.GravarTexto("ActiveMQ", "Senha", senha);
    dat.GravarTexto("ActiveMQ", "Identificador", std::string(nome) + "Teste");
    dat.GravarInteiro("Configuracoes", "Port", portaTunel);
    dat.Salvar();
  }
  // Subscribed before any program starts: a topic keeps nothing for a plain subscriber that
  // arrives late, so an early store call would be missed.
  plataforma::stomp::ClienteStomp leitor;
  leitor.Conectar("127.0.0.1", porta, login, senha);
  leitor.Inscrever("/topic/norvale.DBDispositivos", 5s);
  std::vector<pid_t> pids;
  for (const auto& [nome, exe] : programas) pids.push_back(Executar(exe, pasta / nome));

  simulador::TOpcoes o;
  o.Porta = static_cast<uint16_t>(portaTunel);
  o.Quantidade = 1;
  o.Intervalo = 0ms;
  o.IntervaloLeitores = 300ms;
  simulador::TSimulador sim(o);
  sim.Iniciar();

  Json evento, crcCan, loteMifare;
  // One 60 s deadline covers the three calls; whichever is still null at the end is named by its
  // own assertion.
  const auto fim = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < fim && (evento.is_null() || crcCan.is_null() || loteMifare.is_null())) {
    auto q = leitor.Receber(200ms);
    if (!q || q->Comando != "MESSAGE") continue;
    // With exceptions off, a bad body parses to a discarded value; value() would throw on anything
    // but an object, hence the order of the tests.
    Json c = Json::parse(q->Corpo, nullptr, false);
    if (c.is_discarded() || !c.is_object() || c.value("NumeroSerie", "") != "N0000001") continue;
    const std::string f = q->Cabecalho("Funcao");
    if (f == "InserirEventoRFID") evento = c;
    if (f == "CanVerificarCRCCG") crcCan = c;
    if (f == "MifareVerificarListaMotoristas") loteMifare = c;
  }
  // Everything is stopped before the assertions, since a fatal one leaves the test at once and
  // would leave the processes running. The broker goes last.
  sim.Parar();
  for (auto it = pids.rbegin(); it != pids.rend(); ++it) Parar(*it);
  broker("stop");

  ASSERT_FALSE(evento.is_null()) << "no card event of the simulated RFID reader";
  ASSERT_EQ(evento["ListaAlarmes"].size(), 1u);
  EXPECT_EQ(evento["ListaAlarmes"][0]["Evento"], 11);
  EXPECT_EQ(evento["ListaAlarmes"][0]["Motorista"], "00000000001A2B");
  EXPECT_LT(evento["ListaAlarmes"][0]["Latitude"].get<int>(), 0);
  EXPECT_EQ(evento["IdentificadorDispositivo"], "13");
  ASSERT_FALSE(crcCan.is_null()) << "no status of the simulated CAN reader";
  // 4660 is 0x1234.
  EXPECT_EQ(crcCan["CRC_Can"], 4660);
  ASSERT_FALSE(loteMifare.is_null()) << "no status of the simulated Mifare reader";
  EXPECT_EQ(loteMifare["Lote"], 0);
}
