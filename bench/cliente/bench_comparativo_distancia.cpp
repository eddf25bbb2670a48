// The history distance versus odometer comparison's distance sum over 100,000 positions (pairs
// rounded to whole metres and summed), pairs per second, beside a plain loop of the same distance
// routine over the same array in the same run. No server, no database.
//
//   bench_comparativo_distancia [runs=5]
#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/relatorios/estatisticos/unRelatorioComparaHistXHodometro.h"
#include "componentes/Geo/DistanciaGPS.h"

int main(int argc, char** argv) {
  const int execucoes = argc > 1 ? std::atoi(argv[1]) : 5;
  constexpr int kPosicoes = 100000;
  // A drive around São Paulo: steps of up to about 50 m.
  std::mt19937 g(87);
  std::uniform_int_distribution<int32_t> passo(-450, 450);
  std::vector<std::pair<int32_t, int32_t>> pontos;
  pontos.reserve(kPosicoes);
  int32_t lat = -23550000, lng = -46630000;
  for (int i = 0; i < kPosicoes; ++i) {
    pontos.emplace_back(lat, lng);
    lat += passo(g);
    lng += passo(g);
  }
  std::vector<double> janela, simples, razoes;
  int64_t soma = 0;
  double somaSimples = 0;
  for (int e = 0; e < execucoes; ++e) {
    long long t0 = bench::AgoraNs();
    soma += cliente::comparativo::DistanciaHistorico(pontos);
    long long t1 = bench::AgoraNs();
    for (size_t i = 1; i < pontos.size(); ++i)
      somaSimples += DistanciaPontosGPS(pontos[i - 1].second / 1e6, pontos[i - 1].first / 1e6, pontos[i].second / 1e6,
                                        pontos[i].first / 1e6);
    long long t2 = bench::AgoraNs();
    const double pares = kPosicoes - 1;
    janela.push_back(pares / ((t1 - t0) / 1e9));
    simples.push_back(pares / ((t2 - t1) / 1e9));
    razoes.push_back(janela.back() / simples.back());
  }
  fmt::print(
      "distance sum ({} positions): median {:.0f} pairs/s in the comparison, {:.0f} in a plain loop; median ratio "
      "{:.0f}% (goal >= 80%)  [checksum {} m / {:.0f} m]\n",
      kPosicoes, bench::Mediana(janela), bench::Mediana(simples), bench::Mediana(razoes) * 100, soma / execucoes,
      somaSimples / execucoes);
  return 0;
}
