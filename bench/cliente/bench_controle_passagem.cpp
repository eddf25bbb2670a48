// Passage control's fill-in: a track of 10,000 points 1 km apart filled in at a passage radius
// of 10 m (every step halved until it is within the radius), points made per second, beside
// building the same points into a plain vector sorted by time, in the same run. The figure is
// the fill-in's speed as a share of the plain build's.
//
//   bench_controle_passagem [runs=5]
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/setores/unControlePassagem.h"

namespace {

using cliente::TPontoPassagem;

constexpr int kPontos = 10000;
constexpr int kRaio = 10;
constexpr double kPasso = 1000.0 / 111195.0;  // 1 km of latitude, in degrees

std::vector<TPontoPassagem> Trilha() {
  std::vector<TPontoPassagem> r;
  r.reserve(kPontos);
  for (int i = 0; i < kPontos; ++i) {
    // A zigzag northwards: each step 1 km, in whole micro-degrees as the table holds them.
    TPontoPassagem p;
    p.Codigo = 1000000 + i;
    p.Veiculo = 7;
    p.DataHora = 43900.0 + i / 1440.0;
    p.Latitude = std::round((-15.0 + i * kPasso) * 1e6) / 1e6;
    p.Longitude = std::round((-40.0 + (i % 2) * 0.0001) * 1e6) / 1e6;
    r.push_back(p);
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::vector<TPontoPassagem> trilha = Trilha();
  // The points the fill-in makes, in a shuffled order, for the plain build.
  std::vector<TPontoPassagem> esperados = trilha;
  cliente::passagem::Preencher(esperados, kRaio);
  const size_t total = esperados.size();
  std::vector<TPontoPassagem> embaralhados = esperados;
  std::shuffle(embaralhados.begin(), embaralhados.end(), std::mt19937(7));

  const auto preencher = [&] {
    std::vector<TPontoPassagem> p = trilha;
    const long long t0 = bench::AgoraNs();
    cliente::passagem::Preencher(p, kRaio);
    const double s = (bench::AgoraNs() - t0) / 1e9;
    if (p.size() != total) {
      fmt::print(stderr, "the fill-in made {} points, expected {}\n", p.size(), total);
      std::exit(1);
    }
    return total / s;
  };
  const auto simples = [&] {
    const long long t0 = bench::AgoraNs();
    std::vector<TPontoPassagem> p;
    for (const auto& x : embaralhados) p.push_back(x);
    std::stable_sort(p.begin(), p.end(), [](const auto& a, const auto& b) { return a.DataHora < b.DataHora; });
    const double s = (bench::AgoraNs() - t0) / 1e9;
    if (p.size() != total) std::exit(1);
    return total / s;
  };
  preencher();  // warm-up
  simples();
  std::vector<double> vPreencher, vSimples, partes;
  for (int r = 0; r < rodadas; ++r) {
    // Alternate the order so neither side always runs second.
    double a, b;
    if (r % 2) {
      b = simples();
      a = preencher();
    } else {
      a = preencher();
      b = simples();
    }
    vPreencher.push_back(a);
    vSimples.push_back(b);
    partes.push_back(a / b);
  }
  fmt::print(
      "Passage fill-in, {} points 1 km apart at radius {} m ({} points made): median {:.0f} points/s, plain sorted "
      "vector {:.0f} points/s; median share {:.0f}% (goal >= 30%)\n",
      kPontos, kRaio, total, bench::Mediana(vPreencher), bench::Mediana(vSimples), 100 * bench::Mediana(partes));
  return 0;
}
