// HistoricoToString of a 50,000-point track with ten correction areas (five of each map type, each
// with its calibration, over parts of the track) beside the plain JSON of the same point array, in
// the same run, the order alternating between runs. No server, no page.
// Usage: bench_historicos_mapa [runs=5]
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/comum/medidas.h"
#include "cliente/rastreio/unHistoricosMapa.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"

namespace {

using cliente::web::GArrayLatLng;
using cliente::web::GLatLng;

constexpr int kPontos = 50000;

GArrayLatLng Trajeto() {
  GArrayLatLng a;
  a.Items.reserve(kPontos);
  const double dia = plataforma::CodificarData(2024, 5, 10);
  for (int i = 0; i < kPontos; ++i) {
    GLatLng p;
    // A winding track about 20 m a step, so that the simplification keeps a good part of it.
    p.Latitude = -23.5 - i * 0.00018 / 10 + 0.0004 * std::sin(i / 15.0);
    p.Longitude = -46.6 + i * 0.00018 / 10 + 0.0004 * std::cos(i / 23.0);
    p.DataHora = dia + i / 86400.0;
    p.Velocidade = i % 90;
    a.Items.push_back(p);
  }
  return a;
}

std::unique_ptr<cliente::web::TAreasCorrecaoGoogle> Areas(const ServidorDataBase_Intf::ListaGoogle& lista) {
  auto areas = std::make_unique<cliente::web::TAreasCorrecaoGoogle>(lista, cliente::web::TServidorAreasCorrecao{});
  for (int k = 0; k < 10; ++k) {
    auto a =
        std::make_unique<cliente::web::TAreaGoogle>(k + 1, "#ff0000", fmt::format("área {}", k), k % 2 ? "S" : "V");
    // Each area over a tenth of the track's span.
    const double lat0 = -23.5 - k * 0.09, lng0 = -46.6 + k * 0.09;
    for (auto [x, y] : {std::pair{lng0 - 0.01, lat0 + 0.01},
                        {lng0 + 0.1, lat0 + 0.01},
                        {lng0 + 0.1, lat0 - 0.1},
                        {lng0 - 0.01, lat0 - 0.1}})
      a->AdicionarPonto(x, y);
    GArrayLatLng pares;
    for (auto [lat, lng] : {std::pair{lat0, lng0},
                            {lat0 + 0.0002, lng0 + 0.0001},
                            {lat0, lng0 + 0.05},
                            {lat0 + 0.0002, lng0 + 0.0501},
                            {lat0 - 0.05, lng0},
                            {lat0 - 0.0498, lng0 + 0.0001}})
      pares.AddPonto(lat, lng, 0, 0, 0, "", "");
    cliente::web::GCalibrador c;
    c.Calcular(pares);
    a->Correcao = std::make_unique<cliente::web::TCorrecaoGoogle>(c, "deslocamento");
    areas->Areas.Add(std::move(a));
  }
  return areas;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  ServidorDataBase_Intf::ListaGoogle lista;
  lista.Add();
  const auto areas = Areas(lista);
  const auto historico = cliente::CriarHistoricoMapa(Trajeto());
  std::vector<double> tempos, bases, razoes;
  size_t tamanho = 0, tamanhoBase = 0;
  for (int r = 0; r < runs; ++r) {
    const auto medir = [](auto&& f) {
      const long long t0 = bench::AgoraNs();
      f();
      return (bench::AgoraNs() - t0) / 1e6;
    };
    double t = 0, b = 0;
    const auto completo = [&] { tamanho = cliente::HistoricoToString(*historico, areas.get()).dump().size(); };
    const auto simples = [&] { tamanhoBase = historico->Pontos.ToJSON().dump().size(); };
    if (r % 2) {
      b = medir(simples);
      t = medir(completo);
    } else {
      t = medir(completo);
      b = medir(simples);
    }
    tempos.push_back(t);
    bases.push_back(b);
    razoes.push_back(t / b);
    fmt::print("run {}: HistoricoToString {:.1f} ms ({} bytes), plain point-array JSON {:.1f} ms ({} bytes), {:.2f}x\n",
               r + 1, t, tamanho, b, tamanhoBase, t / b);
  }
  fmt::print(
      "HistoricoToString of {} points with 10 correction areas: median {:.1f} ms, the plain point-array JSON {:.1f} "
      "ms; median ratio {:.2f}x (goal <= 3x)\n",
      kPontos, bench::Mediana(tempos), bench::Mediana(bases), bench::Mediana(razoes));
}
