// The sector checks' corridor burn (cliente/rastreio/uQueimaCorredor.h): a track of 20,000 points
// over 5 routes of 2,000 pacman rows each, every route a table of its own as the checks read it,
// beside the bare corridor tests of the same segment-candidate pairs in a plain loop (the pairs
// found once before the clock starts), in the same run (see README.md). Prints both times and the
// ratio; goal <= 3x.
#include <algorithm>
#include <chrono>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/bench_corredor_dados.h"
#include "bench/comum/medidas.h"
#include "cliente/rastreio/uQueimaCorredor.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using Relogio = std::chrono::steady_clock;
using cliente::web::GArrayLatLng;
using cliente::web::GLatLng;
using cliente::web::TAreaPontos;
using tabelas::TipoCampo;

constexpr int kRodadas = 7;
using namespace bench_corredor;

void Encher(tabelas::Tabela& t, const std::vector<TPonto>& v) {
  t.CriarLocal({{"CODIGO", TipoCampo::Inteiro},
                {"TIPO", TipoCampo::Texto, 2},
                {"LATITUDE", TipoCampo::Inteiro},
                {"LONGITUDE", TipoCampo::Inteiro},
                {"RAIO", TipoCampo::Inteiro},
                {"QUEIMADO", TipoCampo::Texto, 1}});
  for (const auto& p : v) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", p.Codigo);
    t.DefinirValor("TIPO", "DS");
    t.DefinirValor("LATITUDE", p.Latitude);
    t.DefinirValor("LONGITUDE", p.Longitude);
    t.DefinirValor("RAIO", p.Raio);
    t.DefinirValor("QUEIMADO", "F");
    t.Gravar();
  }
}

// Each step's candidates of each route (the box of the corridor, burnt or not): what the bare loop
// tests, found before the clock starts.
struct TPar {
  int Passo;
  std::vector<TAreaPontos::TCandidato> Candidatos;
};
std::vector<TPar> Pares(const std::vector<TPonto>& v, const GArrayLatLng& trilha) {
  std::vector<TPar> pares;
  for (int i = 1; i < trilha.Count(); ++i) {
    TAreaPontos area(trilha.Items[static_cast<size_t>(i - 1)], trilha.Items[static_cast<size_t>(i)],
                     cliente::setores::kLarguraCorredor);
    const double latMax = std::max(area.LatitudeMaxima, area.LatitudeMinima) * 1e6;
    const double latMin = std::min(area.LatitudeMaxima, area.LatitudeMinima) * 1e6;
    const double lngMax = std::max(area.LongitudeMaxima, area.LongitudeMinima) * 1e6;
    const double lngMin = std::min(area.LongitudeMaxima, area.LongitudeMinima) * 1e6;
    TPar par{i, {}};
    for (const auto& p : v)
      if (p.Latitude < latMax && p.Latitude > latMin && p.Longitude < lngMax && p.Longitude > lngMin)
        par.Candidatos.push_back({p.Codigo, p.Latitude / 1e6, p.Longitude / 1e6, p.Raio});
    if (!par.Candidatos.empty()) pares.push_back(std::move(par));
  }
  return pares;
}

}  // namespace

int main() {
  const GArrayLatLng trilha = Trilha();
  std::vector<std::vector<TPonto>> rotas;
  std::vector<std::vector<TPar>> pares;
  size_t totalPares = 0;
  for (int r = 0; r < kRotas; ++r) {
    rotas.push_back(PontosRota(r));
    pares.push_back(Pares(rotas.back(), trilha));
    for (const auto& p : pares.back()) totalPares += p.Candidatos.size();
  }
  std::vector<double> queima, bare, razoes;
  for (int rodada = 0; rodada < kRodadas; ++rodada) {
    // The tables are filled before the clock starts, as the checks have them open.
    std::vector<std::unique_ptr<tabelas::Tabela>> tabelas;
    for (const auto& v : rotas) {
      tabelas.push_back(std::make_unique<tabelas::Tabela>("pacman"));
      Encher(*tabelas.back(), v);
    }
    tabelas::Tabela visitados("cdsVisitados");
    visitados.CriarLocal({{"Codigo", TipoCampo::Inteiro}});
    size_t queimados = 0, testados = 0;
    const auto a = Relogio::now();
    for (auto& t : tabelas) queimados += cliente::setores::QueimarCorredor(*t, &visitados, {&trilha}).Queimados.size();
    const double s1 = std::chrono::duration<double>(Relogio::now() - a).count();
    const auto b = Relogio::now();
    for (const auto& rota : pares)
      for (const auto& par : rota) {
        TAreaPontos area(trilha.Items[static_cast<size_t>(par.Passo - 1)], trilha.Items[static_cast<size_t>(par.Passo)],
                         cliente::setores::kLarguraCorredor);
        for (const auto& c : par.Candidatos) area.Add(c);
        testados += area.Queimados().size();
      }
    const double s2 = std::chrono::duration<double>(Relogio::now() - b).count();
    queima.push_back(s1);
    bare.push_back(s2);
    razoes.push_back(s1 / s2);
    fmt::print("run {}: burn {:.1f} ms ({} burnt), bare corridor tests {:.1f} ms ({} covered pairs), {:.2f}x\n",
               rodada + 1, s1 * 1e3, queimados, s2 * 1e3, testados, s1 / s2);
  }
  fmt::print(
      "Corridor burn of {} track points over {} routes x {} pacman rows ({} segment-candidate pairs): median "
      "{:.1f} ms, bare corridor tests median {:.1f} ms; median ratio {:.2f}x (goal <= 3x)\n",
      kPontosTrilha, kRotas, kPontosRota, totalPares, bench::Mediana(queima) * 1e3, bench::Mediana(bare) * 1e3,
      bench::Mediana(razoes));
  return 0;
}
