// The single-vehicle screen's direction arrows over 100,000 history points a few metres apart
// (TfrmRastreamentoVeiculoWeb::CalcularSentidos, every 200 m), beside a plain loop summing the same
// rounded step distances in the same run (goal: the loop's time at least 50% of the arrows').
// Needs no server and no page.
//
//   bench_rastreamento_veiculo [runs=5]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/web/modelo/unGoogle.h"

namespace {

constexpr int kPontos = 100000;

double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  cliente::web::GArrayLatLng pontos;
  double lat = -25.43, lng = -49.27;
  for (int i = 0; i < kPontos; ++i) {
    // A wandering track: about 30 m a step, turning slowly.
    const double angulo = i / 500.0;
    lat += 0.00027 * std::cos(angulo);
    lng += 0.00027 * std::sin(angulo);
    pontos.AddPonto(lat, lng, 47000 + i / 86400.0, 40, 0, "", "");
  }
  std::vector<double> setas, laco, razoes;
  for (int r = 0; r < rodadas; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    const auto s = cliente::TfrmRastreamentoVeiculoWeb::CalcularSentidos(pontos, 200);
    const double a = Ms(t0);
    t0 = std::chrono::steady_clock::now();
    double soma = 0;
    for (int i = 1; i < pontos.Count(); ++i)
      soma += std::nearbyint(cliente::web::DistanciaLatLng(pontos.Items[static_cast<size_t>(i - 1)],
                                                           pontos.Items[static_cast<size_t>(i)]));
    const double b = Ms(t0);
    setas.push_back(a);
    laco.push_back(b);
    razoes.push_back(b / a);
    fmt::print("run {}: CalcularSentidos {:.1f} ms ({} arrows), plain loop {:.1f} ms ({:.0f} m), ratio {:.0f}%\n",
               r + 1, a, s.Count(), b, soma, 100 * b / a);
  }
  fmt::print(
      "CalcularSentidos over {} points: median {:.1f} ms, plain loop {:.1f} ms; median ratio {:.0f}% (goal >= "
      "50%)\n",
      kPontos, bench::Mediana(setas), bench::Mediana(laco), 100 * bench::Mediana(razoes));
  return 0;
}
