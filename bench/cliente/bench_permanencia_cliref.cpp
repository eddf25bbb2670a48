// The stay scan of "Veículos em Clientes/Referências": 50 places, each scanned over the same
// 300,000 positions (100 vehicles, each vehicle's positions newest first, as the window sorts
// them), positions per second, beside the same scan over a plain vector of coordinates with the
// same distance routine in the same run. No server, no database.
//
//   bench_permanencia_cliref [runs=5]
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/relatorios/operacionais/uPermanenciaCliRef.h"
#include "componentes/Geo/unAreas.h"

namespace {

struct TPonto {
  int32_t Veiculo, Latitude, Longitude;
};

}  // namespace

int main(int argc, char** argv) {
  const int execucoes = argc > 1 ? std::atoi(argv[1]) : 5;
  constexpr int kVeiculos = 100, kPorVeiculo = 3000, kLugares = 50;
  std::mt19937 g(87);
  std::uniform_int_distribution<int32_t> passo(-900, 900), espalhar(-30000, 30000);
  // Each vehicle drives around São Paulo (steps of up to about 100 m), a position a minute.
  std::vector<cliente::cliref::TPosicao> posicoes;
  std::vector<TPonto> pontos;
  posicoes.reserve(kVeiculos * kPorVeiculo);
  pontos.reserve(kVeiculos * kPorVeiculo);
  for (int v = 1; v <= kVeiculos; ++v) {
    int32_t lat = -23550000 + espalhar(g), lng = -46630000 + espalhar(g);
    for (int i = 0; i < kPorVeiculo; ++i) {
      cliente::cliref::TPosicao p;
      p.CodigoVeiculo = v;
      p.CodigoDispositivo = v;
      p.Identificador = fmt::format("{:03}", v);
      p.Placa = fmt::format("NVD{:04}", v);
      p.Modelo = "DEMO";
      p.DataHora = 45000 + (kPorVeiculo - i) / 1440.0;
      p.Latitude = lat;
      p.Longitude = lng;
      posicoes.push_back(p);
      pontos.push_back({v, lat, lng});
      lat += passo(g);
      lng += passo(g);
    }
  }
  std::vector<cliente::cliref::TLugar> lugares;
  for (int l = 0; l < kLugares; ++l) {
    cliente::cliref::TLugar lugar;
    lugar.Codigo = l + 1;
    lugar.Descricao = fmt::format("LUGAR {}", l + 1);
    lugar.Raio = 300;
    lugar.Latitude = -23550000 + espalhar(g);
    lugar.Longitude = -46630000 + espalhar(g);
    lugares.push_back(lugar);
  }
  std::vector<double> janela, simples, razoes;
  size_t estadias = 0, estadiasSimples = 0;
  const double total = static_cast<double>(kLugares) * posicoes.size();
  for (int e = 0; e < execucoes; ++e) {
    const long long t0 = bench::AgoraNs();
    for (const auto& lugar : lugares) estadias += cliente::cliref::Permanencias(posicoes, lugar, false).size();
    const long long t1 = bench::AgoraNs();
    for (const auto& lugar : lugares) {
      GLatLng b;
      b.Lat = lugar.Latitude / 1e6;
      b.Lng = lugar.Longitude / 1e6;
      bool dentroAntes = false;
      int32_t veiculo = 0;
      for (const TPonto& p : pontos) {
        GLatLng a;
        a.Lat = p.Latitude / 1e6;
        a.Lng = p.Longitude / 1e6;
        const bool dentro = DistanciaLatLng(a, b) <= lugar.Raio;
        if (p.Veiculo != veiculo) {
          veiculo = p.Veiculo;
          dentroAntes = false;
        }
        if (dentro && !dentroAntes) ++estadiasSimples;
        dentroAntes = dentro;
      }
    }
    const long long t2 = bench::AgoraNs();
    janela.push_back(total / ((t1 - t0) / 1e9));
    simples.push_back(total / ((t2 - t1) / 1e9));
    razoes.push_back(janela.back() / simples.back());
  }
  fmt::print(
      "stay scan ({} places x {} positions): median {:.0f} positions/s in the scan, {:.0f} over a plain vector; "
      "median ratio {:.0f}% (goal >= 50%)  [stays {} / {}]\n",
      kLugares, posicoes.size(), bench::Mediana(janela), bench::Mediana(simples), bench::Mediana(razoes) * 100,
      estadias / execucoes, estadiasSimples / execucoes);
  return 0;
}
