// Tunnel frames/s with and without the units' day logs: the tunnel in this process with a
// publisher that only counts (the broker is not what is measured here), 10,000 units in a
// SimuladorUnidades process on loopback. Rounds alternate logs on / logs off (the server's
// LogUnidades left empty), each on a fresh server; the medians and their ratio are printed last.
//   bench_tunel_logs [--unidades 10000] [--intervalo 0.25] [--segundos 10] [--rodadas 3]
//                    [--porta-tunel 7391] [--maximo-abertos 256]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "plataforma/config/pasta_programa.h"
#include "servidores/tunel/conexoes.h"
#include "servidores/tunel/envio.h"
#include "servidores/tunel/log_unidades.h"
#include "bench/comum/medidas.h"
#include "bench/tunel/tunel_bancada.h"
#include "tests/suporte/ambiente.h"

using namespace std::chrono_literals;
using namespace tunel;
using bench::Logados;
using bench::Mediana;
using bench::Simulador;
using Relogio = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

class Contador : public IPublicador {
public:
  bool Conectado() override { return true; }
  void Publicar(const std::string& topico, const std::string& funcao, const std::string&) override {
    if (funcao == "Processar" && topico == "AvlQuorel") ++n;
  }
  std::atomic<uint64_t> n{0};
};

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  int unidades = 10000, segundos = 10, rodadas = 3, portaTunel = 7391;
  size_t maximoAbertos = 256;
  double intervalo = 0.25;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--unidades")
      unidades = std::stoi(v);
    else if (a == "--segundos")
      segundos = std::stoi(v);
    else if (a == "--rodadas")
      rodadas = std::stoi(v);
    else if (a == "--intervalo")
      intervalo = std::stod(v);
    else if (a == "--porta-tunel")
      portaTunel = std::stoi(v);
    else if (a == "--maximo-abertos")
      maximoAbertos = std::stoul(v);
  }
  // The units' day logs and the send buffer go to a folder of this run, removed at the end:
  // never into the folder the bench runs in.
  const fs::path pasta = fs::temp_directory_path() / "norvale-testes" / fmt::format("bench-tunel-logs-{}", ::getpid());
  fs::create_directories(pasta);
  // Removed after everything that writes there has gone.
  struct Remover {
    fs::path p;
    ~Remover() {
      std::error_code ec;
      fs::remove_all(p, ec);
    }
  } remover{pasta};
  plataforma::config::DefinirPastaPrograma(pasta);
  TNorvaleLogger log;
  log.SetLogLevel(stError);
  log.SetDiretorio("Logs\\");
  log.SetMultiThread(true);
  Contador contador;
  TOpcoesEnvio oe;
  oe.PastaBuffer = pasta / "buffer";
  TAVLThreadEnvio envio(contador, oe, &log);
  TLogDiarioUnidades logUnidades(pasta / "Logs", maximoAbertos, 60);

  std::vector<double> com, sem;
  for (int r = 0; r < 2 * rodadas; ++r) {
    const bool comLogs = r % 2 == 0;
    TOpcoesServidor os;
    os.Porta = static_cast<uint16_t>(portaTunel);
    os.Endereco = "127.0.0.1";
    os.LogUnidades = comLogs ? &logUnidades : nullptr;
    auto servidor = std::make_unique<TServidorTunel>(os, envio, &log);
    servidor->Iniciar();
    pid_t sim = Simulador({"--porta", std::to_string(portaTunel), "--quantidade", std::to_string(unidades),
                           "--intervalo", fmt::format("{}", intervalo), "--ping", "60", "--duracao",
                           std::to_string(segundos + 60), "--threads", "2", "--inicio", "1"});
    while (Logados(*servidor) < static_cast<size_t>(unidades)) std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(2s);  // steady state
    const uint64_t n0 = contador.n;
    const auto t0 = Relogio::now();
    std::this_thread::sleep_for(std::chrono::seconds(segundos));
    const double taxa = (contador.n - n0) / std::chrono::duration<double>(Relogio::now() - t0).count();
    fmt::print("rodada {} {}: {:.0f} quadros/s (arquivos abertos no maximo {})\n", r / 2 + 1,
               comLogs ? "com logs" : "sem logs", taxa, logUnidades.MaximoObservado());
    (comLogs ? com : sem).push_back(taxa);
    kill(sim, SIGTERM);
    int st;
    waitpid(sim, &st, 0);
    servidor->Parar();
    servidor.reset();
  }
  const double mc = Mediana(com), ms = Mediana(sem);
  fmt::print("mediana com logs {:.0f} quadros/s, sem logs {:.0f} quadros/s: {:.1f}%\n", mc, ms,
             ms > 0 ? 100.0 * mc / ms : 0.0);
}
