// Connections that announce the largest call PonteCliente takes (2 MiB) and then send nothing:
// the resident memory the remote-call server gains for them, beside the same number of
// connections that send nothing at all (the baseline), and the time until the login time-out
// has closed them all. The server is set as PonteCliente sets it (2 MiB calls, [Servidor]
// TempoLogin, MaximoSemLogin); several runs, the medians printed.
//
//   bench_conexoes_paradas [connections=200] [runs=5]
#include <asio.hpp>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bench/comum/medidas.h"
#include "plataforma/remoto/servidor.h"

using namespace std::chrono_literals;

namespace {

struct Medida {
  double crescimentoMiB;
  double fechamentoS;
};

Medida Rodar(int n, bool anunciar) {
  remoto::ConfigServidor c;
  c.TamanhoMaximoQuadro = 2097152;
  c.SessaoAutenticada = [](const remoto::Sessao&) { return true; };
  c.TempoLogin = 2s;
  c.TempoQuadro = 60s;
  c.MaximoSemLoginPorEndereco = static_cast<size_t>(n) + 1;
  c.Log = [](std::string_view) {};
  remoto::Servidor sv(c);
  sv.Iniciar();
  std::this_thread::sleep_for(200ms);  // the server's threads settle before the first reading
  const double antes = bench::MemoriaMiB().second;
  asio::io_context io;
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> ss;
  const unsigned char prefixo[4] = {0x00, 0x00, 0x20, 0x00};
  const auto inicio = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    auto s = std::make_unique<asio::ip::tcp::socket>(io);
    s->connect({asio::ip::make_address("127.0.0.1"), sv.Porta()});
    if (anunciar) asio::write(*s, asio::buffer(prefixo));
    ss.push_back(std::move(s));
  }
  std::this_thread::sleep_for(500ms);  // every prefix read by the server
  const double depois = bench::MemoriaMiB().second;
  while (sv.ConexoesAbertas() > 0) std::this_thread::sleep_for(10ms);
  const double fechamento = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  return {depois - antes, fechamento};
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 200;
  const int rodadas = argc > 2 ? std::atoi(argv[2]) : 5;
  std::vector<double> base, anuncio, fechamento;
  for (int r = 0; r < rodadas; ++r) {
    const Medida b = Rodar(n, false);
    const Medida a = Rodar(n, true);
    base.push_back(b.crescimentoMiB);
    anuncio.push_back(a.crescimentoMiB);
    fechamento.push_back(a.fechamentoS);
    std::printf("run %d: RSS +%.2f MiB announcing 2 MiB, +%.2f MiB silent; all closed after %.2f s\n", r + 1,
                a.crescimentoMiB, b.crescimentoMiB, a.fechamentoS);
  }
  const double mb = bench::Mediana(base), ma = bench::Mediana(anuncio);
  std::printf(
      "%d connections, median of %d runs: RSS +%.2f MiB announcing 2 MiB each (goal < 20 MB), +%.2f MiB silent "
      "(baseline), difference %.2f MiB; closed by the 2 s login time-out after %.2f s\n",
      n, rodadas, ma, mb, ma - mb, bench::Mediana(fechamento));
}
