// A small program on the service frame that the supervision tests install under the names of
// the system's programs: it holds [Teste] Threads idle threads and, asked to stop, takes
// [Teste] AtrasoParada milliseconds before it ends.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "plataforma/config/ini.h"
#include "plataforma/servico/servico.h"

namespace {

struct Estado {
  std::vector<std::jthread> threads;
  int atrasoParada = 0;
};
std::unique_ptr<Estado> gEstado;

void Ociosa(std::stop_token parada) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock l(m);
  cv.wait(l, parada, [] { return false; });
}

}  // namespace

int main(int argc, char** argv) {
  plataforma::servico::DefinicaoServico d;
  d.nome = "DaemonTeste";
  d.nomeExibicao = "Programa de teste da supervisão";
  d.iniciar = [](plataforma::servico::Contexto& c) {
    gEstado = std::make_unique<Estado>();
    plataforma::config::ArquivoIni ini(c.ArquivoDat());
    const auto n = ini.LerInteiro("Teste", "Threads", 0);
    gEstado->atrasoParada = static_cast<int>(ini.LerInteiro("Teste", "AtrasoParada", 0));
    for (long long i = 0; i < n; ++i) gEstado->threads.emplace_back(Ociosa);
  };
  d.parar = [](plataforma::servico::Contexto&) {
    if (gEstado && gEstado->atrasoParada > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(gEstado->atrasoParada));
    gEstado.reset();
  };
  return plataforma::servico::ExecutarServico(argc, argv, d);
}
