// The sector fulfilment report's burn on the client: 20,000 collection points along a street grid
// burnt by a track of 10,000 segments through the shared corridor burn over the report's table,
// beside the same corridor rule over a plain vector of the same points in the same run (see
// README.md). Prints segments per second of both and the ratio.
#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/relatorios/operacionais/uCumprimentoSetores.h"
#include "cliente/rastreio/uQueimaCorredor.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using Relogio = std::chrono::steady_clock;
using cliente::web::GArrayLatLng;
using cliente::web::GLatLng;
using cliente::web::TAreaPontos;
using tabelas::TipoCampo;

// The two sizes are tied together. 20,000 points make 200 streets, and 10,000 segments at 100 per
// street, taking every second street, end exactly at the last of them. Changing one alone changes
// the share of points the track passes.
constexpr int kPontos = 20000, kSegmentos = 10000, kRodadas = 7;

// Coordinates are whole millionths of a degree. Codigo is the position in the vector plus one,
// which PeloVetor relies on to get back from a code to its entry.
struct TPonto {
  int32_t Codigo, Latitude, Longitude, Raio;
};

// 200 streets of 100 points, 0.0005 degree apart; the track runs along the streets, one street
// after the other, so it passes half of them.
std::vector<TPonto> Pontos() {
  std::vector<TPonto> v;
  // For i = 250 this gives code 251 on street 2, latitude -23499000 and longitude -46575000.
  for (int i = 0; i < kPontos; ++i) v.push_back({i + 1, -23500000 + (i / 100) * 500, -46600000 + (i % 100) * 500, 20});
  return v;
}

GArrayLatLng Trilha() {
  GArrayLatLng t;
  // Runs to kSegmentos inclusive, because n segments need n + 1 vertices.
  for (int i = 0; i <= kSegmentos; ++i) {
    // Vertex 150 falls on street 2 at k = 50. From vertex 199 to 200 the track jumps from the end
    // of street 2 to the start of street 4, so that one segment spans the whole street length and
    // has a far larger box than the others.
    const int rua = (i / 100) * 2, k = i % 100;
    GLatLng p;
    // The track lies 3 millionths beside the street, and its vertices fall midway between two
    // points, so points 1 to 99 of a followed street sit inside a segment's span and not on its
    // ends.
    p.Latitude = (-23500000 + rua * 500 + 3) / 1e6;
    p.Longitude = (-46600000 + k * 500 + 250) / 1e6;
    t.Items.push_back(p);
  }
  return t;
}

// Returns the seconds of the burn alone and hands the unburnt count back through naoQueimados. The
// table is built anew on each call, so every round starts with all points at "F".
double PelaTabela(const std::vector<TPonto>& v, const GArrayLatLng& trilha, int& naoQueimados) {
  tabelas::Tabela pacman("qryPacman"), visitados("cdsVisitados");
  pacman.CriarLocal({{"CODIGO", TipoCampo::Inteiro},
                     {"TIPO", TipoCampo::Texto, 2},
                     {"LATITUDE", TipoCampo::Inteiro},
                     {"LONGITUDE", TipoCampo::Inteiro},
                     {"RAIO", TipoCampo::Inteiro},
                     {"QUEIMADO", TipoCampo::Texto, 1}});
  for (const auto& p : v) {
    pacman.Acrescentar();
    pacman.DefinirValor("CODIGO", p.Codigo);
    pacman.DefinirValor("TIPO", "DS");
    pacman.DefinirValor("LATITUDE", p.Latitude);
    pacman.DefinirValor("LONGITUDE", p.Longitude);
    pacman.DefinirValor("RAIO", p.Raio);
    pacman.DefinirValor("QUEIMADO", "F");
    pacman.Gravar();
  }
  visitados.CriarLocal({{"Codigo", TipoCampo::Inteiro}});
  // The clock starts after both tables exist and stops before the count, so neither filling nor
  // counting enters the figure.
  const auto a = Relogio::now();
  cliente::setores::QueimarCorredor(pacman, &visitados, {&trilha});
  const double s = std::chrono::duration<double>(Relogio::now() - a).count();
  naoQueimados = cliente::cumprimento::ContarPontos(pacman).NaoCumpridos;
  return s;
}

double PeloVetor(const std::vector<TPonto>& v, const GArrayLatLng& trilha, int& naoQueimados) {
  const auto a = Relogio::now();
  std::vector<char> queimado(v.size(), 0);
  for (int i = 1; i < trilha.Count(); ++i) {
    TAreaPontos area(trilha.Items[i - 1], trilha.Items[i], cliente::setores::kLarguraCorredor);
    // The larger and smaller of the two fields are taken here, so the box holds whichever way
    // round they come. Scaling the four limits once lets the loop compare the integer coordinates
    // directly.
    const double latMax = std::max(area.LatitudeMaxima, area.LatitudeMinima) * 1e6;
    const double latMin = std::min(area.LatitudeMaxima, area.LatitudeMinima) * 1e6;
    const double lngMax = std::max(area.LongitudeMaxima, area.LongitudeMinima) * 1e6;
    const double lngMin = std::min(area.LongitudeMaxima, area.LongitudeMinima) * 1e6;
    std::vector<size_t> indices;
    for (size_t k = 0; k < v.size(); ++k) {
      const auto& p = v[k];
      // Burnt points are skipped, so no later segment is offered them again. The comparisons are
      // strict: a point exactly on the box's edge is no candidate.
      if (!queimado[k] && p.Latitude < latMax && p.Latitude > latMin && p.Longitude < lngMax && p.Longitude > lngMin) {
        area.Add(TAreaPontos::TCandidato{p.Codigo, p.Latitude / 1e6, p.Longitude / 1e6, p.Raio});
        indices.push_back(k);
      }
    }
    // The area answers with codes, not positions: code 251 marks entry 250.
    for (int32_t c : area.Queimados()) queimado[static_cast<size_t>(c - 1)] = 1;
  }
  const double s = std::chrono::duration<double>(Relogio::now() - a).count();
  naoQueimados = static_cast<int>(std::count(queimado.begin(), queimado.end(), 0));
  return s;
}

}  // namespace

int main() {
  const auto pontos = Pontos();
  const auto trilha = Trilha();
  std::vector<double> tabela, vetor, razoes;
  for (int r = 0; r < kRodadas; ++r) {
    int n1 = 0, n2 = 0;
    double s1, s2;
    // The side that runs first alternates, so a warm cache does not favour the same one in every
    // round.
    if (r % 2 == 0) {
      s1 = PelaTabela(pontos, trilha, n1);
      s2 = PeloVetor(pontos, trilha, n2);
    } else {
      s2 = PeloVetor(pontos, trilha, n2);
      s1 = PelaTabela(pontos, trilha, n1);
    }
    // Speeds are comparable only if both sides burnt equally many points. The check compares the
    // counts, not which points they are.
    if (n1 != n2) {
      fmt::print(stderr, "bench_queima_pacman: the table left {} points unburnt, the vector {}\n", n1, n2);
      return 1;
    }
    tabela.push_back(kSegmentos / s1);
    vetor.push_back(kSegmentos / s2);
    // Vector time over table time is the table's speed as a share of the vector's: 0.1 s against
    // 0.4 s gives 0.25, or 25 %.
    razoes.push_back(s2 / s1);
    fmt::print("run {}: table {:.0f} segments/s, vector {:.0f} segments/s ({:.1f} %), {} of {} left unburnt\n", r + 1,
               kSegmentos / s1, kSegmentos / s2, 100 * s2 / s1, n1, kPontos);
  }
  // The ratio reported is the median of the per-round ratios, not the ratio of the two medians.
  fmt::print(
      "Burn of {} points along {} segments: through the corridor burn median {:.0f} segments/s, plain vector "
      "{:.0f} segments/s; median ratio {:.1f} % (goal >= 25 %)\n",
      kPontos, kSegmentos, bench::Mediana(tabela), bench::Mediana(vetor), 100 * bench::Mediana(razoes));
  return 0;
}
