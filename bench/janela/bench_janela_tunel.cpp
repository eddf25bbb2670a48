// EnlaceTunel with its window beside the same program as a daemon: frames/s from simulated units
// to the broker. Each round runs both modes on a fresh folder, alternating which goes first.
// The windowed run is the program's test build (the real main with the window's driver), its
// per-device log panel open and filtered on one unit, its log page echoing; the daemon run is
// the delivered EnlaceTunel with --daemon. A subscriber counts the "Processar" posts on
// "/topic/norvale.AvlQuorel" over the measured window. run.sh starts a private ActiveMQ.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/janela/processo.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/ambiente.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

using bench_janela::Aguardar;
using bench_janela::Lancar;
using bench_janela::Mediana;

struct Opcoes {
  int portaStomp = 61793, portaTunel = 7393, unidades = 10000, segundos = 15, aquecimento = 20, rodadas = 3;
  double intervalo = 1.0;
  std::string credenciais;
};

double Rodada(const Opcoes& o, bool janela) {
  const fs::path pasta =
      fs::temp_directory_path() / ("bench-janela-tunel-" + std::to_string(getpid()) + (janela ? "-janela" : "-daemon"));
  fs::remove_all(pasta);
  fs::create_directories(pasta);
  plataforma::config::ArquivoIni cred(o.credenciais);
  {
    plataforma::config::ArquivoIni dat(pasta / "EnlaceTunel.dat");
    dat.GravarInteiro("Configuracoes", "Port", o.portaTunel);
    dat.GravarTexto("Log", "Level", "stError");
    dat.GravarTexto("ActiveMQ", "NivelLog", "stError");
    dat.GravarInteiro("ActiveMQ", "Porta", o.portaStomp);
    dat.GravarTexto("ActiveMQ", "Login", cred.LerTexto("ActiveMQ", "Login"));
    dat.GravarTexto("ActiveMQ", "Senha", cred.LerTexto("ActiveMQ", "Senha"));
    dat.Salvar();
  }
  int entrada = -1;
  pid_t programa = -1;
  if (janela)
    programa = Lancar({ENLACE_TUNEL_ROTEIRO, "--janela", "--config-dir", pasta.string()}, &entrada);
  else if (Aguardar(Lancar({ENLACE_TUNEL, "--daemon", "--config-dir", pasta.string()})) != 0)
    throw Exception("EnlaceTunel --daemon não iniciou");

  plataforma::stomp::ClienteStomp stomp;
  stomp.Conectar("127.0.0.1", o.portaStomp, cred.LerTexto("ActiveMQ", "Login"), cred.LerTexto("ActiveMQ", "Senha"));
  stomp.Inscrever("/topic/norvale.AvlQuorel", 5s);
  const pid_t sim =
      Lancar({SIMULADOR, "--porta", std::to_string(o.portaTunel), "--quantidade", std::to_string(o.unidades),
              "--intervalo", std::to_string(o.intervalo), "--ping", "30", "--espera-reconexao", "0.5"});
  auto enviar = [&](const std::string& l) { bench_janela::Roteiro(entrada, l); };
  // Warm-up: every unit logs in; the windowed run opens its panel filtered on one unit.
  const auto aquecer = Relogio::now() + std::chrono::seconds(o.aquecimento);
  bool painel = false;
  while (Relogio::now() < aquecer) {
    stomp.Receber(100ms);
    if (janela && !painel && Relogio::now() > aquecer - std::chrono::seconds(o.aquecimento / 2)) {
      enviar("tecla Ctrl+Alt+P");
      std::this_thread::sleep_for(500ms);
      enviar("responder_texto RatOnPemu");
      std::this_thread::sleep_for(500ms);
      enviar("clicar btnAtualizarLista");
      enviar("escolher cbxEquipamentos N0000001");
      enviar("marcar cbxFiltra 1");
      painel = true;
    }
  }
  uint64_t n = 0;
  const auto inicio = Relogio::now(), fim = inicio + std::chrono::seconds(o.segundos);
  while (Relogio::now() < fim)
    if (auto q = stomp.Receber(100ms); q && q->Cabecalho("Funcao") == "Processar") ++n;
  const double s = std::chrono::duration<double>(Relogio::now() - inicio).count();
  kill(sim, SIGTERM);
  Aguardar(sim);
  stomp.Desconectar();
  if (janela) {
    close(entrada);
    kill(programa, SIGTERM);
    Aguardar(programa);
  } else {
    Aguardar(Lancar({ENLACE_TUNEL, "--stop", "--config-dir", pasta.string()}));
  }
  fs::remove_all(pasta);
  return n / s;
}

}  // namespace

int main(int argc, char** argv) {
  Opcoes o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--porta-stomp")
      o.portaStomp = std::stoi(v);
    else if (a == "--credenciais")
      o.credenciais = v;
    else if (a == "--unidades")
      o.unidades = std::stoi(v);
    else if (a == "--intervalo")
      o.intervalo = std::stod(v);
    else if (a == "--segundos")
      o.segundos = std::stoi(v);
    else if (a == "--aquecimento")
      o.aquecimento = std::stoi(v);
    else if (a == "--rodadas")
      o.rodadas = std::stoi(v);
    else if (a == "--porta-tunel")
      o.portaTunel = std::stoi(v);
  }
  std::vector<double> daemon, janela;
  for (int r = 0; r < o.rodadas; ++r) {
    for (bool j : r % 2 ? std::vector<bool>{true, false} : std::vector<bool>{false, true}) {
      const double q = Rodada(o, j);
      (j ? janela : daemon).push_back(q);
      std::printf("rodada %d %-7s %10.0f quadros/s\n", r + 1, j ? "janela" : "daemon", q);
      std::fflush(stdout);
    }
  }
  const double md = Mediana(daemon), mj = Mediana(janela);
  std::printf("mediana daemon %.0f quadros/s, janela %.0f quadros/s: %.1f%% (meta >= 90%%)\n", md, mj,
              md > 0 ? 100.0 * mj / md : 0.0);
  return 0;
}
