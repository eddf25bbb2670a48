// The single-vehicle screen's compliance check of a sector (its work once the routes' points are
// read): a day's track of 20,000 points over 5 routes of 2,000 pacman rows each, every route a
// table of its own as the screen reads it, burnt route by route into one visited set with the
// screen's gauge and yield hooks, then the collection points of every route listed and written as
// the page's JSON; beside a brute-force loop that tests every step of the track against every row
// of every route (the step's box, then the corridor test for the rows inside it), in the same run
// (see README.md). Both find the same burnt points. Prints both times and the ratio; goal <= 0.2x.
//
//   bench_cumprimento_veiculo [runs=5]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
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

using namespace bench_corredor;

// The fields the screen's route dataset brings.
void Encher(tabelas::Tabela& t, int rota, const std::vector<TPonto>& v) {
  t.CriarLocal({{"CODIGO", TipoCampo::Inteiro},
                {"CODIGOROTA", TipoCampo::Inteiro},
                {"SEQUENCIA", TipoCampo::Inteiro},
                {"TIPO", TipoCampo::Texto, 2},
                {"RUA", TipoCampo::Texto, 100},
                {"TRANSVERSAL_INICIO", TipoCampo::Texto, 100},
                {"TRANSVERSAL_FIM", TipoCampo::Texto, 100},
                {"LATITUDE", TipoCampo::Inteiro},
                {"LONGITUDE", TipoCampo::Inteiro},
                {"RAIO", TipoCampo::Inteiro},
                {"QUEIMADO", TipoCampo::Texto, 1}});
  int sequencia = 0;
  for (const auto& p : v) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", p.Codigo);
    t.DefinirValor("CODIGOROTA", rota + 1);
    t.DefinirValor("SEQUENCIA", ++sequencia);
    t.DefinirValor("TIPO", "DS");
    t.DefinirValor("RUA", fmt::format("RUA {}", p.Codigo / 100));
    t.DefinirValor("TRANSVERSAL_INICIO", "RUA A");
    t.DefinirValor("TRANSVERSAL_FIM", "RUA B");
    t.DefinirValor("LATITUDE", p.Latitude);
    t.DefinirValor("LONGITUDE", p.Longitude);
    t.DefinirValor("RAIO", p.Raio);
    t.DefinirValor("QUEIMADO", "F");
    t.Gravar();
  }
}

// The screen's work after reading the routes (actVerificarCumprimentoExecute): the burn of every
// route into one visited set, then the collection points listed and written for the page.
size_t Cumprimento(std::vector<std::unique_ptr<tabelas::Tabela>>& rotas, const GArrayLatLng& trilha,
                   size_t& bytesPagina, double& segundosQueima) {
  tabelas::Tabela visitados("cdsVisitados");
  visitados.CriarLocal({{"Codigo", TipoCampo::Inteiro}});
  const std::vector<const GArrayLatLng*> trilhas{&trilha};
  int64_t passos = 0;
  cliente::setores::TOpcoesQueima opcoes;
  opcoes.AoPasso = [&passos](int64_t) { ++passos; };
  opcoes.Ceder = [] {};
  opcoes.CederACada = 16;
  cliente::web::GArrayPacman pacman;
  pacman.ColorirQueimados = true;
  size_t queimados = 0;
  segundosQueima = 0;
  for (auto& pontos : rotas) {
    const auto inicio = Relogio::now();
    queimados += cliente::setores::QueimarCorredor(*pontos, &visitados, trilhas, opcoes).Queimados.size();
    segundosQueima += std::chrono::duration<double>(Relogio::now() - inicio).count();
    pontos->DefinirFiltro("TIPO = 'DS'");
    pontos->DefinirFiltrado(true);
    for (pontos->Primeiro(); !pontos->Eof(); pontos->Proximo())
      pacman.Add(std::make_unique<cliente::web::GPacman>(*pontos));
    pontos->DefinirFiltrado(false);
    pontos->DefinirFiltro("");
  }
  bytesPagina = pacman.ToJSON().dump().size();
  return queimados;
}

// Every step against every row of every route: the step's box (the strict bounds the screen's
// corridor names), then the corridor test for the rows inside it; a burnt row is out of the later
// steps.
size_t ForcaBruta(const std::vector<std::vector<TPonto>>& rotas, const GArrayLatLng& trilha, double& segundosCorredor) {
  std::vector<std::vector<char>> queimado;
  for (const auto& r : rotas) queimado.emplace_back(r.size(), 0);
  size_t total = 0;
  std::vector<size_t> indices;
  for (size_t rota = 0; rota < rotas.size(); ++rota) {
    const auto& v = rotas[rota];
    auto& q = queimado[rota];
    for (int i = 1; i < trilha.Count(); ++i) {
      TAreaPontos area(trilha.Items[static_cast<size_t>(i - 1)], trilha.Items[static_cast<size_t>(i)],
                       cliente::setores::kLarguraCorredor);
      const double latMax = std::max(area.LatitudeMaxima, area.LatitudeMinima) * 1e6;
      const double latMin = std::min(area.LatitudeMaxima, area.LatitudeMinima) * 1e6;
      const double lngMax = std::max(area.LongitudeMaxima, area.LongitudeMinima) * 1e6;
      const double lngMin = std::min(area.LongitudeMaxima, area.LongitudeMinima) * 1e6;
      indices.clear();
      for (size_t k = 0; k < v.size(); ++k) {
        const TPonto& p = v[k];
        if (!q[k] && p.Latitude < latMax && p.Latitude > latMin && p.Longitude < lngMax && p.Longitude > lngMin) {
          area.Add({p.Codigo, p.Latitude / 1e6, p.Longitude / 1e6, p.Raio});
          indices.push_back(k);
        }
      }
      if (indices.empty()) continue;
      const auto inicio = Relogio::now();
      const std::vector<int32_t> codigos = area.Queimados();
      segundosCorredor += std::chrono::duration<double>(Relogio::now() - inicio).count();
      for (int32_t codigo : codigos)
        for (size_t k : indices)
          if (v[k].Codigo == codigo && !q[k]) {
            q[k] = 1;
            ++total;
          }
    }
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const GArrayLatLng trilha = Trilha();
  std::vector<std::vector<TPonto>> rotas;
  for (int r = 0; r < kRotas; ++r) rotas.push_back(PontosRota(r));
  std::vector<double> tela, bruta, razoes;
  for (int rodada = 0; rodada < rodadas; ++rodada) {
    // The routes' tables are filled before the clock starts, as the screen has them read.
    std::vector<std::unique_ptr<tabelas::Tabela>> tabelas;
    for (int r = 0; r < kRotas; ++r) {
      tabelas.push_back(std::make_unique<tabelas::Tabela>("RastreamentoVeiculoWeb.Setores.Rotas.Pacman"));
      Encher(*tabelas.back(), r, rotas[static_cast<size_t>(r)]);
    }
    size_t bytes = 0;
    double queima = 0;
    const auto a = Relogio::now();
    const size_t queimados = Cumprimento(tabelas, trilha, bytes, queima);
    const double s1 = std::chrono::duration<double>(Relogio::now() - a).count();
    const auto b = Relogio::now();
    double corredor = 0;
    const size_t brutos = ForcaBruta(rotas, trilha, corredor);
    const double s2 = std::chrono::duration<double>(Relogio::now() - b).count();
    if (queimados != brutos) {
      fmt::print(stderr, "the check burnt {} points, the brute-force loop {}\n", queimados, brutos);
      return 1;
    }
    tela.push_back(s1);
    bruta.push_back(s2);
    razoes.push_back(s1 / s2);
    fmt::print(
        "run {}: check {:.1f} ms (burn {:.1f} ms, {} burnt; the page's list {:.1f} ms, {} KiB), brute force "
        "{:.1f} ms (its corridor tests {:.1f} ms), {:.3f}x\n",
        rodada + 1, s1 * 1e3, queima * 1e3, queimados, (s1 - queima) * 1e3, bytes / 1024, s2 * 1e3, corredor * 1e3,
        s1 / s2);
  }
  fmt::print(
      "Compliance check of {} track points over {} routes x {} pacman rows: median {:.1f} ms, brute force "
      "median {:.1f} ms; median ratio {:.3f}x (goal <= 0.2x)\n",
      kPontosTrilha, kRotas, kPontosRota, bench::Mediana(tela) * 1e3, bench::Mediana(bruta) * 1e3,
      bench::Mediana(razoes));
  return 0;
}
