// The GIS editor's pacman generation, no server: GerarPacman over a route of 500 stretches (odd
// and even point counts, one in four a travel stretch) on its tables, the stretches' points as
// their detail, beside the bare placement of the same points (PontoPacman over vectors already
// built). Paired passes, alternated; the ratio is the median of 5 paired ratios, given as the
// generation's stretches per second over the bare computation's. Run 3 times, quote the medians.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/comum/medidas.h"
#include "cliente/setores/gis/uPacmanRota.h"
#include "plataforma/tabelas/tabela.h"

using tabelas::Tabela;
using tabelas::TipoCampo;

namespace {

constexpr int kTrechos = 500;

tabelas::DefCampo Campo(const char* nome, TipoCampo tipo, bool chave = false) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Chave = chave;
  return c;
}

// The counts cycle through 2, 3, 4, 5 and 6, so no stretch has fewer than two points and the 500
// stretches hold 2,000. The cycle of five against the type's cycle of four gives both types every
// count.
int Pontos(int i) { return 2 + i % 5; }

}  // namespace

int main() {
  Tabela trechos, pontos, pacman;
  trechos.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro, true), Campo("SEQUENCIA", TipoCampo::Inteiro),
                      Campo("TIPO", TipoCampo::Texto), Campo("RUA", TipoCampo::Texto),
                      Campo("TRANSVERSAL_INICIO", TipoCampo::Texto), Campo("TRANSVERSAL_FIM", TipoCampo::Texto)});
  pontos.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro, true), Campo("CODIGOTRECHO", TipoCampo::Inteiro),
                     Campo("LATITUDE", TipoCampo::Inteiro), Campo("LONGITUDE", TipoCampo::Inteiro)});
  pacman.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro, true), Campo("CODIGOTRECHO", TipoCampo::Inteiro),
                     Campo("SEQUENCIA", TipoCampo::Inteiro), Campo("RUA", TipoCampo::Texto),
                     Campo("TRANSVERSAL_INICIO", TipoCampo::Texto), Campo("TRANSVERSAL_FIM", TipoCampo::Texto),
                     Campo("TIPO", TipoCampo::Texto), Campo("RAIO", TipoCampo::Inteiro),
                     Campo("LATITUDE", TipoCampo::Inteiro), Campo("LONGITUDE", TipoCampo::Inteiro),
                     Campo("QUEIMADO", TipoCampo::Texto)});
  std::vector<std::vector<cliente::web::GLatLng>> vetores;
  // Runs on across the stretches, because CODIGO is the key of the whole points table.
  int codigoPonto = 1;
  for (int i = 0; i < kTrechos; ++i) {
    trechos.Acrescentar();
    trechos.DefinirValor("CODIGO", i + 1);
    trechos.DefinirValor("SEQUENCIA", i + 1);
    // Every fourth stretch (i = 3, 7, 11...) is the travel type. The bare pass and the expected
    // count repeat this rule, so the three must change together.
    trechos.DefinirValor("TIPO", i % 4 == 3 ? "DN" : "DS");
    trechos.DefinirValor("RUA", "RUA " + std::to_string(i));
    trechos.DefinirValor("TRANSVERSAL_INICIO", "A");
    trechos.DefinirValor("TRANSVERSAL_FIM", "B");
    trechos.Gravar();
    std::vector<cliente::web::GLatLng> v;
    for (int k = 0; k < Pontos(i); ++k) {
      // Coordinates are whole millionths of a degree. The latitude offsets grow unevenly (0, 137,
      // 348, 633 for k = 0 to 3), so a stretch's segments differ in length. For i = 0 and k = 1
      // the table holds -23500137 and the vector -23.500137.
      const int lat = -23500000 - i * 1000 - k * (100 + 37 * k), lng = -46600000 + k * 90;
      pontos.Acrescentar();
      pontos.DefinirValor("CODIGO", codigoPonto++);
      pontos.DefinirValor("CODIGOTRECHO", i + 1);
      pontos.DefinirValor("LATITUDE", lat);
      pontos.DefinirValor("LONGITUDE", lng);
      pontos.Gravar();
      cliente::web::GLatLng p;
      p.Latitude = lat / 1e6;
      p.Longitude = lng / 1e6;
      v.push_back(p);
    }
    vetores.push_back(std::move(v));
  }
  // Linked only after both tables are filled, so the appends above work on an unlinked table.
  pontos.DefinirMestre(trechos, "CODIGO", "CODIGOTRECHO");

  int gerados = 0;
  double soma = 0;
  const auto geracao = [&] {
    const long long t0 = bench::AgoraNs();
    // Each pass overwrites gerados, so the check below sees the last pass's returned count, not
    // the number of rows in pacman.
    gerados = cliente::gis::GerarPacman(trechos, pontos, pacman, nullptr);
    return (bench::AgoraNs() - t0) / 1e6;
  };
  const auto nua = [&] {
    const long long t0 = bench::AgoraNs();
    for (size_t i = 0; i < vetores.size(); ++i) {
      // Skips the travel stretches so that both sides place the same 375 points. Adding to soma
      // keeps the results in use, so the compiler can't discard the calls.
      if (i % 4 == 3) continue;
      if (const auto p = cliente::gis::PontoPacman(vetores[i])) soma += p->Latitude;
    }
    return (bench::AgoraNs() - t0) / 1e6;
  };
  std::vector<double> tg, tn, razao;
  for (int i = 0; i < 5; ++i) {
    tg.push_back(geracao());
    tn.push_back(nua());
    // Bare time over generation time equals generation speed over bare speed: 2 ms bare against 4
    // ms generated gives 0.5, printed as 50%.
    razao.push_back(tn.back() / tg.back());
  }
  // With 500 stretches, 125 are travel ones and 375 points are expected.
  if (gerados != kTrechos - kTrechos / 4) {
    std::fprintf(stderr, "GerarPacman made %d points, expected %d\n", gerados, kTrechos - kTrechos / 4);
    return 1;
  }
  const double mg = bench::Mediana(tg), mn = bench::Mediana(tn);
  // Both rates divide all 500 stretches by the time, skipped ones included, so they stay
  // comparable. The goal is printed but not enforced.
  std::printf(
      "GerarPacman, %d stretches: %.3f ms (%.0f stretches/s); bare placement %.3f ms (%.0f stretches/s); "
      "generation speed / bare speed %.1f%% (goal >= 50%%)  [%g]\n",
      kTrechos, mg, kTrechos / (mg / 1000), mn, kTrechos / (mn / 1000), bench::Mediana(razao) * 100,
      soma > 0 ? 1.0 : 0.0);
  return 0;
}
