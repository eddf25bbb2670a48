// Tunnel frames/s with and without the sending journal: the tunnel in this process with a
// publisher that only counts and confirms (it holds each message's completion token and lets go
// of them in batches every 10 ms, as the broker's receipts come back), 10,000 units in a
// SimuladorUnidades process on loopback. Rounds alternate journal on / journal off, each on a fresh
// server and sending thread; the medians and their ratio are printed last.
//   bench_tunel_diario [--unidades 10000] [--intervalo 0.25] [--segundos 10] [--rodadas 3]
//                      [--porta-tunel 7392] [--sincronizar 0]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/tunel/conexoes.h"
#include "servidores/tunel/diario.h"
#include "servidores/tunel/envio.h"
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
  Contador() {
    fConfirmador = std::jthread([this](std::stop_token parar) {
      while (!parar.stop_requested()) {
        std::this_thread::sleep_for(10ms);
        std::vector<std::shared_ptr<TConclusaoMensagem>> lote;
        {
          std::lock_guard g(fTrava);
          lote.swap(fPendentes);
        }
      }
    });
  }
  bool Conectado() override { return true; }
  void Publicar(const std::string& topico, const std::string& funcao, const std::string&) override {
    if (funcao == "Processar" && topico == "AvlQuorel") ++n;
  }
  void PublicarComConclusao(const std::string& topico, const std::string& funcao, const std::string& corpo,
                            std::shared_ptr<TConclusaoMensagem> conclusao) override {
    Publicar(topico, funcao, corpo);
    std::lock_guard g(fTrava);
    fPendentes.push_back(std::move(conclusao));
  }
  std::atomic<uint64_t> n{0};

private:
  std::mutex fTrava;
  std::vector<std::shared_ptr<TConclusaoMensagem>> fPendentes;
  std::jthread fConfirmador;
};

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  int unidades = 10000, segundos = 10, rodadas = 3, portaTunel = 7392, sincronizar = 0;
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
    else if (a == "--sincronizar")
      sincronizar = std::stoi(v);
  }
  // The journal and the buffer go to a folder of this run, removed at the end.
  const fs::path pasta =
      fs::temp_directory_path() / "norvale-testes" / fmt::format("bench-tunel-diario-{}", ::getpid());
  fs::create_directories(pasta);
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

  std::vector<double> com, sem;
  uint64_t maiorDiario = 0;
  for (int r = 0; r < 2 * rodadas; ++r) {
    const bool comDiario = r % 2 == 0;
    Contador contador;
    std::unique_ptr<TDiarioEnvio> diario;
    TOpcoesEnvio oe;
    oe.PastaBuffer = pasta / "buffer";
    if (comDiario) {
      // Each round starts empty: what the last one left unconfirmed at its stop is not sent again.
      std::error_code ec;
      fs::remove_all(pasta / "diario", ec);
      TOpcoesDiario od;
      od.Pasta = pasta / "diario";
      od.Sincronizar = std::chrono::milliseconds(sincronizar);
      diario = std::make_unique<TDiarioEnvio>(od, &log);
      oe.Diario = diario.get();
    }
    auto envio = std::make_unique<TAVLThreadEnvio>(contador, oe, &log);
    TOpcoesServidor os;
    os.Porta = static_cast<uint16_t>(portaTunel);
    os.Endereco = "127.0.0.1";
    auto servidor = std::make_unique<TServidorTunel>(os, *envio, &log);
    servidor->Iniciar();
    pid_t sim = Simulador({"--porta", std::to_string(portaTunel), "--quantidade", std::to_string(unidades),
                           "--intervalo", fmt::format("{}", intervalo), "--ping", "60", "--duracao",
                           std::to_string(segundos + 60), "--threads", "2", "--inicio", "1"});
    while (Logados(*servidor) < static_cast<size_t>(unidades)) std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(2s);  // steady state
    const uint64_t n0 = contador.n;
    const auto t0 = Relogio::now();
    uint64_t maior = 0;
    while (Relogio::now() - t0 < std::chrono::seconds(segundos)) {
      std::this_thread::sleep_for(200ms);
      if (diario) maior = std::max(maior, diario->Tamanho());
    }
    const double taxa = (contador.n - n0) / std::chrono::duration<double>(Relogio::now() - t0).count();
    maiorDiario = std::max(maiorDiario, maior);
    fmt::print("rodada {} {}: {:.0f} quadros/s, fila de envio {}{}\n", r / 2 + 1,
               comDiario ? "com diario" : "sem diario", taxa, envio->EmEspera() + envio->EmMaos(),
               comDiario ? fmt::format(" (diario no maximo {:.1f} MB)", maior / 1048576.0) : "");
    (comDiario ? com : sem).push_back(taxa);
    kill(sim, SIGTERM);
    int st;
    waitpid(sim, &st, 0);
    servidor->Parar();
    servidor.reset();
    envio.reset();
    diario.reset();
  }
  const double mc = Mediana(com), ms = Mediana(sem);
  fmt::print("mediana com diario {:.0f} quadros/s, sem diario {:.0f} quadros/s: {:.1f}% (diario no maximo {:.1f} MB)\n",
             mc, ms, ms > 0 ? 100.0 * mc / ms : 0.0, maiorDiario / 1048576.0);
}
