// The vehicle visits' departure search over one vehicle-day of 2,880 history points (one every 30 s,
// stays of 20 minutes at 36 places with drives between), as the refinement calls it for every stay
// from a departure inside it, beside the same walk written over a plain vector (the points after the
// departure walked while within the radius, the stay's edge by the same 200 m rule). Searches per
// second, medians of the runs, with each run's rate as a share of its baseline's (goal: at least 50 %).
//
//   bench_historico_fim [runs=7]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/relatorios/operacionais/uVisitasVeiculos.h"
#include "componentes/Geo/DistanciaGPS.h"

namespace {

namespace vv = cliente::visitas;
using Relogio = std::chrono::steady_clock;
constexpr int kPontos = 2880, kLugares = 36, kPorLugar = kPontos / kLugares, kParado = 40;
constexpr double kLat = -23.5, kLon = -46.6;

struct TBruto {
  double t, lat, lon;
};

// The plain walk: what the search must cost at least.
double FimBruto(const std::vector<TBruto>& h, double saida, double lat, double lon, double raio) {
  const TBruto* anterior = nullptr;
  for (const auto& p : h) {
    if (p.t <= saida) continue;
    const double d = DistanciaPontosGPS(p.lon, p.lat, lon, lat);
    if (d <= raio) {
      anterior = &p;
      continue;
    }
    if (d <= raio + 200) return anterior ? anterior->t : p.t;
    return anterior ? anterior->t : -1;
  }
  return -2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::vector<vv::TPontoHistorico> historico;
  std::vector<TBruto> bruto;
  std::vector<vv::TLugarVisita> lugares;
  const double passo = 30.0 / 86400.0;
  for (int l = 0; l < kLugares; ++l) {
    vv::TLugarVisita lugar;
    lugar.Codigo = l + 1;
    lugar.Latitude = kLat + l * 0.01;
    lugar.Longitude = kLon;
    lugar.Raio = 100;
    lugares.push_back(lugar);
    for (int i = 0; i < kPorLugar; ++i) {
      const double t = 40000.0 + (l * kPorLugar + i) * passo;
      // Parked for kParado points, then driving north to the next place.
      const double lat =
          i < kParado ? lugar.Latitude : lugar.Latitude + 0.01 * (i - kParado + 1) / (kPorLugar - kParado);
      historico.push_back({t, lat, kLon});
      bruto.push_back({t, lat, kLon});
    }
  }
  // One search from every fifth point of each stay.
  struct TBusca {
    double saida;
    int lugar;
  };
  std::vector<TBusca> buscas;
  for (int l = 0; l < kLugares; ++l)
    for (int i = 0; i < kParado; i += 5) buscas.push_back({historico[l * kPorLugar + i].DataHora, l});

  std::vector<double> taxa, base, parte;
  double soma = 0;
  for (int r = 0; r < rodadas; ++r) {
    auto t0 = Relogio::now();
    int n = 0;
    while (std::chrono::duration<double>(Relogio::now() - t0).count() < 0.5)
      for (const auto& b : buscas) {
        soma += vv::BuscarHistoricoFim(historico, b.saida, lugares[b.lugar]).DataHora;
        ++n;
      }
    const double s1 = n / std::chrono::duration<double>(Relogio::now() - t0).count();
    t0 = Relogio::now();
    n = 0;
    while (std::chrono::duration<double>(Relogio::now() - t0).count() < 0.5)
      for (const auto& b : buscas) {
        const auto& l = lugares[b.lugar];
        soma += FimBruto(bruto, b.saida, l.Latitude, l.Longitude, l.Raio);
        ++n;
      }
    const double s2 = n / std::chrono::duration<double>(Relogio::now() - t0).count();
    taxa.push_back(s1);
    base.push_back(s2);
    parte.push_back(100.0 * s1 / s2);
    fmt::print("run {}: BuscarHistoricoFim {:.0f}/s, plain walk {:.0f}/s, {:.0f} %\n", r + 1, s1, s2, 100.0 * s1 / s2);
  }
  fmt::print("median: BuscarHistoricoFim {:.0f}/s, plain walk {:.0f}/s, share {:.0f} % (goal >= 50 %){}\n",
             bench::Mediana(taxa), bench::Mediana(base), bench::Mediana(parte), soma == 0.123 ? " " : "");
  return 0;
}
