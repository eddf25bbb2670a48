// The fleet screen's page (Qt WebEngine, offscreen), with the markers and moves the screen builds
// (the web-map model's vehicles, six-decimal positions; balloons are asked on a click):
//  - 1,000 vehicles moved in one tick: the JSON built and sent in one PaginaMapa::Chamar
//    ("atualizarVeiculos"), waited for its answer, beside the page's own script applying the same
//    updates through the same page function in the same run (goal: at most 3x);
//  - the first draw of 2,000 markers in the screen's batches of 200 ("addVeiculo", one Chamar
//    each) beside one bare "adicionarMarcadores" call of the same 2,000 (goal: at most 2x).
// Usage: bench_rastreamento_geral [runs=5]. Needs no server.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

#include <fmt/format.h>

#include "cliente/web/UMyExternal.h"
#include "cliente/web/modelo/unGoogle.h"
#include "cliente/web/uPaginaMapa.h"
#include "bench/cliente/bench_paginas.h"
#include "plataforma/base/excecoes.h"

using namespace std::chrono_literals;
using cliente::web::Json;

namespace {

using bench_paginas::Esperar;
using bench_paginas::Mediana;
using bench_paginas::Resultado;

constexpr int kMovidos = 1000;
constexpr int kDesenhados = 2000;
constexpr int kLote = 200;  // the screen's batch of markers

QString Texto(const Json& j) { return QString::fromStdString(j.dump()); }
double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  const int execucoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

  const bench_paginas::TPastaPaginas pasta("bench_rastreamento_geral",
                                           {"bench_rastreamento_geral.html", "bench_rastreamento_geral.js"});
  int rc = 0;
  try {
    cliente::web::IDonoPagina dono;
    cliente::web::TExternalContainer container(&dono, nullptr, nullptr, nullptr);
    cliente::web::PaginaMapa pagina(pasta.Html(), {}, nullptr, container.External());
    pagina.resize(1024, 768);
    pagina.show();
    pagina.Carregar("bench_rastreamento_geral");
    if (!Esperar([&] { return pagina.Pronta(); })) throw Exception("page not ready");

    std::mt19937 gerador(7);
    std::uniform_real_distribution<double> d(-0.2, 0.2);
    cliente::web::TListaVeiculosGoogle veiculos;
    for (int i = 1; i <= kDesenhados; ++i) {
      auto v = std::make_unique<cliente::web::TVeiculoGoogle>(i, 1);
      v->Latitude = -25.43 + d(gerador);
      v->Longitude = -49.27 + d(gerador);
      v->Identificacao = fmt::format("{:03}", i);
      v->Placa = fmt::format("NVD{:04}", i);
      v->Descricao = fmt::format("DEMONSTRACAO {}", i);
      v->Velocidade = 40;
      veiculos.Add(std::move(v));
    }
    Resultado(pagina.Chamar("setZoom", "[10]"));

    std::vector<double> msTick, msTickLocal, razoesTick, msDesenho, msBare, razoesDesenho;
    for (int r = 0; r < execucoes; ++r) {
      // First draw: the screen's batches, then one bare call of the same markers.
      Resultado(pagina.Chamar("limparCamada", "[\"veiculos\"]"));
      Resultado(pagina.Chamar("limparCamada", "[\"bare\"]"));
      auto t0 = std::chrono::steady_clock::now();
      QFuture<QString> ultimo;
      Json lote = Json::array();
      for (int i = 0; i < veiculos.Count(); ++i) {
        lote.push_back(veiculos.GetItem(i)->ToJSON());
        if (static_cast<int>(lote.size()) == kLote || i == veiculos.Count() - 1) {
          ultimo = pagina.Chamar("addVeiculo", Texto(Json::array({lote})));
          lote = Json::array();
          QCoreApplication::processEvents();
        }
      }
      if (Resultado(ultimo).toInt() != kDesenhados) throw Exception("markers missing");
      msDesenho.push_back(Ms(t0));
      Json todos = Json::array();
      for (int i = 0; i < veiculos.Count(); ++i) todos.push_back(veiculos.GetItem(i)->ToJSON());
      t0 = std::chrono::steady_clock::now();
      Resultado(pagina.Chamar("adicionarMarcadores", Texto(Json::array({"bare", todos}))));
      msBare.push_back(Ms(t0));
      razoesDesenho.push_back(msDesenho.back() / msBare.back());

      // One tick of 1,000 moves as the screen builds and sends them.
      std::vector<std::pair<double, double>> destinos;
      for (int i = 0; i < kMovidos; ++i) destinos.emplace_back(-25.43 + d(gerador), -49.27 + d(gerador));
      t0 = std::chrono::steady_clock::now();
      Json tick = Json::array();
      for (int i = 0; i < kMovidos; ++i) {
        cliente::web::TVeiculoGoogle* v = veiculos.GetItem(i);
        v->Latitude = destinos[static_cast<size_t>(i)].first;
        v->Longitude = destinos[static_cast<size_t>(i)].second;
        const Json pos = cliente::web::PosicaoJSON(v->Latitude, v->Longitude);
        tick.push_back(Json::array({v->Codigo, pos, pos, "", v->Identificacao, false}));
      }
      if (Resultado(pagina.Chamar("atualizarVeiculos", Texto(Json::array({tick})))).toInt() != kMovidos)
        throw Exception("moves missing");
      msTick.push_back(Ms(t0));
      Resultado(pagina.Chamar("guardarTick", Texto(Json::array({tick}))));
      const Json local = Json::parse(Resultado(pagina.Chamar("aplicarTickLocal", "[]")).toStdString());
      msTickLocal.push_back(local[0].get<double>());
      razoesTick.push_back(msTick.back() / msTickLocal.back());
    }
    fmt::print(
        "Tick of {} moves: median {:.1f} ms built and sent in one Chamar, {:.1f} ms in the page's script; "
        "median ratio {:.2f}x (goal <= 3x)\n",
        kMovidos, Mediana(msTick), Mediana(msTickLocal), Mediana(razoesTick));
    fmt::print(
        "First draw of {} markers: median {:.1f} ms in batches of {}, {:.1f} ms one bare call; "
        "median ratio {:.2f}x (goal <= 2x)\n",
        kDesenhados, Mediana(msDesenho), kLote, Mediana(msBare), Mediana(razoesDesenho));
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_rastreamento_geral: {}\n", e.what());
    rc = 1;
  }
  return rc;
}
