// The travel-plan editor's map drawing a plan of 500 control posts, 100 fences of 100 vertices and
// 100 routes of 50 points: from the map's collections to the page's answer once it has drawn them
// (the JSON made and sent, the page's layers made), beside the page's own function drawing the
// same JSON sent as ready text, in the same run. The client's module runs without a server; the
// editor's loading fails with no server and its box is answered.
//
//   bench_plano_mapa [runs=7] [divisor=1]
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTabWidget>
#include <QMessageBox>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/bench_paginas.h"
#include "bench/cliente/bench_plano_editor.h"
#include "bench/comum/medidas.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "cliente/planejamento/planos/unPlanoViagemMapa.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/config/ini.h"

namespace {

int kPostos = 500, kCercas = 100, kVertices = 100, kRotas = 100, kPontosRota = 50;

void Encher(cliente::TPlanoViagemMapa& m) {
  m.Postos.clear();
  m.Cercas.clear();
  m.Rotas.clear();
  for (int i = 0; i < kPostos; ++i) {
    cliente::TPostoMapa p;
    p.Codigo = i + 1;
    p.Descricao = fmt::format("POSTO {}", i);
    p.Latitude = -23.6 + (i % 25) * 0.008;
    p.Longitude = -46.7 + (i / 25) * 0.008;
    p.Raio = 25 + (i % 31) * 25;
    m.Postos.push_back(p);
  }
  for (int c = 0; c < kCercas; ++c) {
    cliente::TFormaPlano f;
    f.Id = f.Codigo = c + 1;
    f.Descricao = fmt::format("CERCA {}", c);
    const double lat = -23.6 + (c % 10) * 0.02, lng = -46.7 + (c / 10) * 0.02;
    for (int v = 0; v < kVertices; ++v) {
      const double a = v * 6.283185307179586 / kVertices;
      f.Pontos.push_back({lat + 0.008 * std::sin(a), lng + 0.008 * std::cos(a)});
    }
    m.Cercas.push_back(std::move(f));
  }
  for (int r = 0; r < kRotas; ++r) {
    cliente::TFormaPlano f;
    f.Id = f.Codigo = r + 1;
    f.Descricao = fmt::format("ROTA {}", r);
    f.Largura = 50 + (r % 10) * 50;
    for (int k = 0; k < kPontosRota; ++k) f.Pontos.push_back({-23.6 + r * 0.002, -46.7 + k * 0.004});
    m.Rotas.push_back(std::move(f));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  // A smaller plan (a divisor of the counts) for a quick look.
  if (argc > 2 && std::atoi(argv[2]) > 1) {
    const int d = std::atoi(argv[2]);
    kPostos /= d;
    kCercas /= d;
    kRotas /= d;
  }
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  bench_plano::TEditorSemServidor plano("bench_plano_mapa");
  cliente::TfrmPlanoViagemEdita& editor = plano.editor;
  cliente::TPlanoViagemMapa* mapa = plano.mapa;
  if (!plano.Pronto()) {
    fmt::print(stderr, "the page never came up\n");
    return 1;
  }
  cliente::web::PaginaMapa& pagina = *mapa->wbMapa;
  Encher(*mapa);
  // The JSON the map sends, made once, as ready text.
  QString pronto;
  {
    const int antes = mapa->Desenhos();
    mapa->AtivarBrowser("google");
    bench_paginas::Esperar([&] { return mapa->Desenhos() > antes; });
    const QString c = bench_paginas::Resultado(pagina.Chamar("camadasPlano", "[]"));
    if (!c.contains("\"postos\"")) {
      fmt::print(stderr, "the plan was not drawn\n");
      return 1;
    }
  }
  {
    // The same collections in the page's own JSON, built here once.
    QJsonArray postos, cercas, rotas;
    for (const auto& p : mapa->Postos)
      postos.append(QJsonObject{{"id", static_cast<double>(p.Codigo)},
                                {"descricao", QString::fromStdString(p.Descricao)},
                                {"lat", p.Latitude},
                                {"lng", p.Longitude},
                                {"raio", p.Raio},
                                {"corPonto", "#ffff00"},
                                {"corFonte", "#0000ff"}});
    const auto pontos = [](const cliente::TFormaPlano& f) {
      QJsonArray a;
      for (const auto& p : f.Pontos) a.append(QJsonArray{p[0], p[1]});
      return a;
    };
    for (const auto& f : mapa->Cercas)
      cercas.append(QJsonObject{{"id", static_cast<double>(f.Id)},
                                {"descricao", QString::fromStdString(f.Descricao)},
                                {"cor", "#ffff00"},
                                {"corFonte", "#000000"},
                                {"pontos", pontos(f)}});
    for (const auto& f : mapa->Rotas)
      rotas.append(QJsonObject{{"id", static_cast<double>(f.Id)},
                               {"descricao", QString::fromStdString(f.Descricao)},
                               {"cor", "#ffff00"},
                               {"corFonte", "#000000"},
                               {"corBorda", "#ff0000"},
                               {"largura", f.Largura},
                               {"pontos", pontos(f)}});
    QJsonArray args;
    args.append(QJsonObject{{"postos", postos}, {"cercas", cercas}, {"rotas", rotas}, {"visualizacao", false}});
    pronto = QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
  }

  std::vector<double> mapaMs, paginaMs;
  for (int r = 0; r < runs; ++r) {
    const int antes = mapa->Desenhos();
    const long long t0 = bench::AgoraNs();
    mapa->AtivarBrowser("google");
    bench_paginas::Esperar([&] { return mapa->Desenhos() > antes; });
    const long long t1 = bench::AgoraNs();
    bench_paginas::Resultado(pagina.Chamar("carregarCamadas", pronto));
    const long long t2 = bench::AgoraNs();
    mapaMs.push_back((t1 - t0) / 1e6);
    paginaMs.push_back((t2 - t1) / 1e6);
  }
  const double mm = bench::Mediana(mapaMs), mp = bench::Mediana(paginaMs);
  fmt::print("bench_plano_mapa: {} posts, {} fences x {} vertices, {} routes x {} points, {} bytes of JSON, {} runs\n",
             kPostos, kCercas, kVertices, kRotas, kPontosRota, pronto.size(), runs);
  fmt::print("  the map drawing its collections: median {:.1f} ms\n", mm);
  fmt::print("  the page's function with the same JSON as ready text: median {:.1f} ms\n", mp);
  fmt::print("  ratio {:.2f}x (goal <= 1.5x)\n", mm / mp);
  return 0;
}
