// Two of the tracking screens' computations (no server): the garage entry and exit rule over
// 5,000 vehicles and 200 garages (150 circles, 50 areas of 12 vertices), beside a plain loop of
// the same start and finish distances to every garage's centre; and the fleet panel's four totals
// over 10,000 day rows, as one pushed sector event recomputes them, beside one plain grouping pass
// (the same filtered walk counting by operation alone). Medians of the runs, with each one's ratio
// to its baseline of the same run (goals: at most 1.5x and 2x).
//
//   bench_garagem_painel [runs=7]
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/rastreamento/uEntradaSaidaGaragemRegra.h"
#include "cliente/rastreamento/uPainelFrotasRegra.h"
#include "componentes/Geo/DistanciaGPS.h"

namespace {

using namespace cliente::rastreamento;
// Generates garages, vehicles and day rows from fixed arithmetic, so each run works on the same
// data. A round has four timed stretches back to back, each clock reading ending one and starting
// the next: garage rule, distance loop, four totals, grouping pass. The results are then checked
// against what the generated data must give, and a mismatch ends the program with exit code 1.
// Only rounds that pass add to the medians.
constexpr int kVeiculos = 5000, kCirculares = 150, kAreas = 50, kLinhas = 10000;

// Micro-degrees, start then finish, latitude before longitude; main fills it by position.
struct TVeiculo {
  int32_t LatIni, LonIni, LatFim, LonFim;
};

// Lays the garages on a grid of 20 latitudes by 10 longitudes, 0.005 degrees apart. For i = 150,
// the first with an area, the centre is 10 steps down and 7 across: -23550000, -46635000.
TListaGaragem Garagens() {
  TListaGaragem l;
  for (int i = 0; i < kCirculares + kAreas; ++i) {
    auto g = std::make_unique<TGaragem>();
    g->Codigo = i + 1;
    g->Nome = fmt::format("GARAGEM {}", i + 1);
    g->Latitude = -23500000 - (i % 20) * 5000;
    g->Longitude = -46600000 - (i / 20) * 5000;
    // Set for the area garages too, since main's plain loop compares against it for all 200.
    g->Raio = 150;
    if (i >= kCirculares) {
      cliente::web::GArrayLatLng pontos;
      for (int v = 0; v < 12; ++v) {
        cliente::web::GLatLng p;
        // Vertices are in degrees, hence the division, and lie 30 degrees apart on a circle of
        // 0.001 degree around the centre.
        p.Latitude = g->Latitude / 1e6 + 0.001 * std::sin(v * M_PI / 6);
        p.Longitude = g->Longitude / 1e6 + 0.001 * std::cos(v * M_PI / 6);
        pontos.Items.push_back(p);
      }
      g->Poligonos.Add(std::make_unique<cliente::web::GPolygon>(std::move(pontos), "{}"));
    }
    l.Add(std::move(g));
  }
  return l;
}

void PreencherLinhas(tabelas::Tabela& t) {
  const char* nomes[] = {"CODIGOSETOR",         "CODIGOVEICULO", "CODIGOOPERACAO",   "OPERACAO",
                         "CODIGOSTATUS",        "STATUS",        "CODIGOPREFEITURA", "SUB_PREFEITURA",
                         "CODIGOGRUPOCONTROLE", "GRUPOCONTROLE", "SITUACAO"};
  std::vector<tabelas::DefCampo> campos;
  for (const char* n : nomes) {
    tabelas::DefCampo c;
    c.Nome = n;
    // A prefix test: CODIGOGRUPOCONTROLE becomes an integer column, GRUPOCONTROLE a text one.
    c.Tipo = std::string(n).rfind("CODIGO", 0) == 0 ? tabelas::TipoCampo::Inteiro : tabelas::TipoCampo::Texto;
    campos.push_back(c);
  }
  t.CriarLocal(campos);
  for (int i = 0; i < kLinhas; ++i) {
    t.Acrescentar();
    t.DefinirValor("CODIGOSETOR", i + 1);
    t.DefinirValor("CODIGOVEICULO", i % 800 + 1);
    // Code and name use the same remainder, so a code has a single name throughout the table.
    t.DefinirValor("CODIGOOPERACAO", i % 5 + 1);
    t.DefinirValor("OPERACAO", fmt::format("OPERACAO {}", i % 5 + 1));
    t.DefinirValor("CODIGOSTATUS", i % 12 + 1);
    t.DefinirValor("STATUS", fmt::format("STATUS {}", i % 12 + 1));
    t.DefinirValor("CODIGOPREFEITURA", i % 30 + 1);
    t.DefinirValor("SUB_PREFEITURA", fmt::format("SUB {}", i % 30 + 1));
    t.DefinirValor("CODIGOGRUPOCONTROLE", i % 40 + 1);
    t.DefinirValor("GRUPOCONTROLE", fmt::format("GRUPO {}", i % 40 + 1));
    // Every tenth row is finished, 1,000 in all. They all belong to operation 1, which keeps
    // another 1,000 rows, so five operations remain after filtering.
    t.DefinirValor("SITUACAO", i % 10 == 0 ? kSituacaoExecutado : "ATIVO");
    t.Gravar();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const auto garagens = Garagens();
  std::vector<TVeiculo> veiculos;
  // The four cycles are different primes. Since 97 x 89 and 83 x 79 both exceed 5,000, no two
  // vehicles share a start or a finish. Vehicle 0 starts and ends exactly on the first garage's
  // centre.
  for (int v = 0; v < kVeiculos; ++v)
    veiculos.push_back({-23500000 - (v % 97) * 1100, -46600000 - (v % 89) * 1100, -23500000 - (v % 83) * 1200,
                        -46600000 - (v % 79) * 1200});
  tabelas::Tabela linhas;
  PreencherLinhas(linhas);

  std::vector<double> msRegra, msDistancia, razaoGaragem, msTotais, msAgrupar, razaoTotais;
  for (int r = 0; r < rodadas; ++r) {
    const long long t0 = bench::AgoraNs();
    int dentro = 0;
    for (const auto& v : veiculos) {
      const auto s = SituacaoGaragem(garagens, v.LatIni, v.LonIni, v.LatFim, v.LonFim, "SETOR");
      // A vehicle for which the rule returns nothing counts as not inside.
      dentro += s && s->EmGaragem;
    }
    const long long t1 = bench::AgoraNs();
    int perto = 0;
    for (const auto& v : veiculos)
      for (const auto& g : garagens.Itens) {
        // Longitude goes first here, the reverse of SituacaoGaragem. There is no early exit, so a
        // round computes two million distances and one vehicle can count several times.
        perto += g->Raio > DistanciaPontosGPS(v.LonIni / 1e6, v.LatIni / 1e6, g->Longitude / 1e6, g->Latitude / 1e6);
        perto += g->Raio > DistanciaPontosGPS(v.LonFim / 1e6, v.LatFim / 1e6, g->Longitude / 1e6, g->Latitude / 1e6);
      }
    const long long t2 = bench::AgoraNs();
    const auto totais = CalcularQuatroTotais(linhas, "");
    const long long t3 = bench::AgoraNs();
    // Setting the filter is part of the timed pass. The literal must match kSituacaoExecutado,
    // which PreencherLinhas writes, for the walk to skip the finished rows.
    linhas.DefinirFiltro("SITUACAO <> 'EXECUTADO'");
    linhas.DefinirFiltrado(true);
    std::unordered_map<int64_t, int> porOperacao;
    // Looked up once, so the walk reads the field by index rather than by name.
    const int iOperacao = linhas.IndiceCampo("CODIGOOPERACAO");
    for (linhas.Primeiro(); !linhas.Eof(); linhas.Proximo()) ++porOperacao[linhas.ValorCampo(iOperacao).ComoInteiro()];
    // Switched off so that the next round hands CalcularQuatroTotais an unfiltered table, as the
    // first did.
    linhas.DefinirFiltrado(false);
    const long long t4 = bench::AgoraNs();
    // Expects 10,000 - 1,000 = 9,000 rows at work. Using the counts here also keeps the timed
    // loops from being optimised away.
    if (dentro == 0 || perto == 0 || totais.EmOperacao != kLinhas - kLinhas / 10 || porOperacao.size() != 5 ||
        totais.Status.empty()) {
      fmt::print(stderr, "unexpected: {} inside, {} near, {} at work, {} operations, {} statuses\n", dentro, perto,
                 totais.EmOperacao, porOperacao.size(), totais.Status.size());
      return 1;
    }
    msRegra.push_back((t1 - t0) / 1e6);
    msDistancia.push_back((t2 - t1) / 1e6);
    // Taken per round, so the printed ratio is a median of ratios and may differ from the quotient
    // of the two printed medians.
    razaoGaragem.push_back(static_cast<double>(t1 - t0) / static_cast<double>(t2 - t1));
    msTotais.push_back((t3 - t2) / 1e6);
    msAgrupar.push_back((t4 - t3) / 1e6);
    razaoTotais.push_back(static_cast<double>(t3 - t2) / static_cast<double>(t4 - t3));
  }
  fmt::print(
      "garage rule, {} vehicles x {} garages ({} areas): {:.2f} ms, plain distance loop {:.2f} ms, {:.2f}x "
      "(goal <= 1.5x)\n",
      kVeiculos, kCirculares + kAreas, kAreas, bench::Mediana(msRegra), bench::Mediana(msDistancia),
      bench::Mediana(razaoGaragem));
  fmt::print(
      "fleet panel's four totals over {} rows: {:.2f} ms, one plain grouping pass {:.2f} ms, {:.2f}x "
      "(goal <= 2x) (medians of {})\n",
      kLinhas, bench::Mediana(msTotais), bench::Mediana(msAgrupar), bench::Mediana(razaoTotais), rodadas);
  return 0;
}
