// The road-show import's core (no server, no tables): a file of 10,000 lines for 200 plates, 50
// stops each, read and matched (ImportarRoadShow with the vehicles and points in hash maps, as the
// screen's matching tables answer them), lines per second, beside reading the same file's lines
// and cutting their columns alone, in the same run. The figure is the import's speed as a share of
// the cutting's (goal: at least 30 %).
//
//   bench_roadshow [runs=5]
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/roteirizacao/uArquivoRoadShow.h"

namespace {

using namespace cliente::roteirizacao;
constexpr int kPlacas = 200, kParadas = 50;

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string arquivo;
  std::unordered_map<std::string, int> veiculos;
  std::unordered_map<std::string, TPontoRoadShow> pontos;
  for (int p = 0; p < kPlacas; ++p) {
    const std::string placa = fmt::format("ABC{:04}", p);
    veiculos[placa] = p + 1;
    for (int s = 0; s < kParadas; ++s) {
      const std::string chave = fmt::format("{:09}", p * kParadas + s);
      pontos[chave] = {p * kParadas + s + 1, s % 5 == 0, "CLIENTE " + chave};
      arquivo += fmt::format("{}{:02}{} {:02}{:02}{:02}{:02}\r\n", chave, s + 1, placa, 8 + s / 10, s % 60, 9 + s / 10,
                             s % 60);
    }
  }
  const int total = kPlacas * kParadas;
  std::vector<double> porSegImportar, porSegCortar, partes;
  for (int r = 0; r < rodadas; ++r) {
    const long long t0 = bench::AgoraNs();
    const auto resultado = ImportarRoadShow(
        LinhasRoadShow(arquivo),
        [&](const std::string& placa) {
          const auto i = veiculos.find(placa);
          return i == veiculos.end() ? -1 : i->second;
        },
        [&](const std::string& chave) -> const TPontoRoadShow* {
          const auto i = pontos.find(chave);
          return i == pontos.end() ? nullptr : &i->second;
        });
    const long long t1 = bench::AgoraNs();
    size_t cortadas = 0;
    for (const auto& l : LinhasRoadShow(arquivo)) {
      const std::string campos[] = {l.substr(0, 9), l.substr(9, 2), l.substr(11, 7), l.substr(19, 4), l.substr(23, 4)};
      cortadas += campos[2].size() == 7;
    }
    const long long t2 = bench::AgoraNs();
    if (resultado.Paradas != total || static_cast<int>(resultado.Itinerarios.size()) != kPlacas ||
        cortadas != static_cast<size_t>(total) || !resultado.Erro.empty()) {
      fmt::print(stderr, "{} stops, {} itineraries, {} lines cut: {}\n", resultado.Paradas,
                 resultado.Itinerarios.size(), cortadas, resultado.Erro);
      return 1;
    }
    porSegImportar.push_back(total / ((t1 - t0) / 1e9));
    porSegCortar.push_back(total / ((t2 - t1) / 1e9));
    partes.push_back(100.0 * (t2 - t1) / static_cast<double>(t1 - t0));
  }
  fmt::print(
      "road-show import of {} lines for {} plates: {:.0f} lines/s, reading and cutting alone {:.0f} lines/s, "
      "import {:.1f} % of cutting (goal >= 30 %) (medians of {})\n",
      total, kPlacas, bench::Mediana(porSegImportar), bench::Mediana(porSegCortar), bench::Mediana(partes), rodadas);
  return 0;
}
