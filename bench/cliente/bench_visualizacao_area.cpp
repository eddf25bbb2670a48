// The area view's texts for the page (no server, no page): 200 sectors of one 400-vertex area each
// (a wavering ring, so every tolerance keeps a different share) built at the four compression
// levels 5, 20, 100 and 1000 m, beside the same four texts unsimplified, in the same run.
//
//   bench_visualizacao_area [runs=5]
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/planejamento/clientes/unVisualizacaoArea.h"

namespace {

constexpr int kSetores = 200;
constexpr int kVertices = 400;

cliente::web::GArraySetor Setores() {
  cliente::web::GArraySetor r;
  for (int s = 0; s < kSetores; ++s) {
    auto setor = std::make_unique<cliente::web::GSetor>();
    setor->Codigo = s + 1;
    cliente::web::GArrayLatLng pontos;
    const double lat0 = -23.5 + (s / 20) * 0.02, lng0 = -46.7 + (s % 20) * 0.02;
    for (int i = 0; i < kVertices; ++i) {
      const double a = 2 * M_PI * i / kVertices;
      // A radius of about 800 m that wavers by up to 40 m.
      const double raio = 0.0072 + 0.00036 * std::sin(7.0 * a) * std::cos(13.0 * a);
      cliente::web::GLatLng p;
      p.Latitude = lat0 + raio * std::sin(a);
      p.Longitude = lng0 + raio * std::cos(a);
      pontos.Add(p);
    }
    setor->Areas.Add(
        std::make_unique<cliente::web::GPolygon>(std::move(pontos), "{fillColor:\"#FF0000\",clickable:1}"));
    r.Add(std::move(setor));
  }
  return r;
}

// Seconds to build every sector's text at the levels; the bytes go to `bytes`.
double Construir(cliente::web::GArraySetor& setores, const int (&niveis)[4], size_t& bytes) {
  const long long t0 = bench::AgoraNs();
  bytes = 0;
  for (int i = 0; i < setores.Count(); ++i)
    bytes += cliente::TfrmVisualizacaoArea::TextoSetor(*setores.GetItem(i), niveis).dump().size();
  return static_cast<double>(bench::AgoraNs() - t0) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  auto setores = Setores();
  constexpr int kNiveis[4] = {5, 20, 100, 1000};
  constexpr int kSemSimplificar[4] = {0, 0, 0, 0};
  std::vector<double> niveis, inteiros, razoes;
  for (int run = 0; run < runs; ++run) {
    size_t bytesNiveis = 0, bytesInteiros = 0;
    const double sNiveis = Construir(setores, kNiveis, bytesNiveis);
    const double sInteiros = Construir(setores, kSemSimplificar, bytesInteiros);
    niveis.push_back(sNiveis * 1000);
    inteiros.push_back(sInteiros * 1000);
    razoes.push_back(sNiveis / sInteiros);
    fmt::print("run {}: four levels {:.1f} ms ({} bytes), unsimplified {:.1f} ms ({} bytes), ratio {:.2f}x\n", run + 1,
               sNiveis * 1000, bytesNiveis, sInteiros * 1000, bytesInteiros, sNiveis / sInteiros);
  }
  fmt::print(
      "Area view texts ({} sectors of {} vertices, 4 levels): median {:.1f} ms, unsimplified {:.1f} ms; median ratio "
      "{:.2f}x (goal <= 2x)\n",
      kSetores, kVertices, bench::Mediana(niveis), bench::Mediana(inteiros), bench::Mediana(razoes));
}
