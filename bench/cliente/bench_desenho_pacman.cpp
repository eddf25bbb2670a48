// The sector fulfilment view drawing one sector on its page: an outline, 10 track pieces of 1,400
// points and 500 collection points, from AtivarBrowser to the page's answer after its last call,
// beside one call of the page with the same JSON (every call's arguments in one list) to a page
// function that does nothing, in the same run. The client's module runs without a server.
//
//   bench_desenho_pacman [runs=7]
#include <QApplication>
#include <QTabWidget>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/bench_paginas.h"
#include "bench/comum/medidas.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/operacionais/unRelatorioPacmanVisualiza.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using cliente::web::Json;
namespace web = cliente::web;

constexpr int kPecas = 10;
constexpr int kPontosPeca = 1400;
constexpr int kPacman = 500;

std::unique_ptr<web::GSetor> Setor() {
  auto s = std::make_unique<web::GSetor>();
  s->Codigo = 1;
  web::GArrayLatLng v;
  for (auto [lat, lng] : {std::pair{-23.48, -46.62}, {-23.48, -46.58}, {-23.52, -46.58}, {-23.52, -46.62}}) {
    web::GLatLng p;
    p.Latitude = lat;
    p.Longitude = lng;
    v.Add(p);
  }
  s->Areas.Add(std::make_unique<web::GPolygon>(std::move(v), "{strokeWeight:2, fillColor:null, fillOpacity:0}"));
  return s;
}

std::unique_ptr<web::GArrayHistorico> Pecas() {
  auto r = std::make_unique<web::GArrayHistorico>();
  for (int k = 0; k < kPecas; ++k) {
    web::GArrayLatLng pts;
    for (int i = 0; i < kPontosPeca; ++i) {
      web::GLatLng p;
      // A winding street walk of about 15 m a step, so that the simplification keeps much of it.
      p.Latitude = -23.515 + k * 0.003 + 0.0003 * std::sin(i / 9.0);
      p.Longitude = -46.615 + i * 0.00002 + 0.0002 * std::cos(i / 13.0);
      pts.Add(p);
    }
    r->Add(std::make_unique<web::GHistorico>(std::move(pts), "{}"));
  }
  return r;
}

std::unique_ptr<web::GArrayPacman> Pacman() {
  auto r = std::make_unique<web::GArrayPacman>();
  r->ColorirQueimados = true;
  for (int i = 0; i < kPacman; ++i) {
    auto p = std::make_unique<web::GPacman>();
    p->Codigo = i + 1;
    p->Tipo = "DS";
    p->Rua = fmt::format("RUA {}", i);
    p->Posicao.Latitude = -23.515 + (i % 25) * 0.0012;
    p->Posicao.Longitude = -46.615 + (i / 25) * 0.0012;
    p->Raio = 10;
    p->Queimado = i % 3 == 0;
    r->Add(std::move(p));
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  bench_paginas::TPastaPaginas paginas("bench_desenho_pacman", {"bench_desenho_pacman.js"});
  {
    // The view's page with the baseline's empty function after its own script.
    const auto html = paginas.Html() / "frmRelatorioPacmanVisualiza.html";
    std::stringstream s;
    s << std::ifstream(html).rdbuf();
    std::string t = s.str();
    const std::string marca = "<script src=\"frmRelatorioPacmanVisualiza.js\"></script>";
    t.replace(t.find(marca), marca.size(), marca + "\n<script src=\"bench_desenho_pacman.js\"></script>");
    std::ofstream(html) << t;
  }
  const auto pasta = paginas.Html().parent_path();
  {
    plataforma::config::ArquivoIni dat(pasta / "CentralFrota.dat");
    dat.GravarTexto("WebGoogle", "Host", paginas.Html().string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
  }
  cliente::TOpcoesDM o;
  o.ArquivoConfiguracao = pasta / "CentralFrota.dat";
  o.PastaPrograma = pasta;
  cliente::TdmPrincipal dm(o);
  dm.Iniciar();

  tabelas::Tabela pontos("cdsRelatorioPontos");
  tabelas::DefCampo lat, lng;
  lat.Nome = "Latitude";
  lat.Tipo = tabelas::TipoCampo::Decimal;
  lng.Nome = "Longitude";
  lng.Tipo = tabelas::TipoCampo::Decimal;
  pontos.CriarLocal({lat, lng});

  cliente::TfrmRelatorioPacmanVisualiza v(nullptr, dm, [](int32_t) {});
  v.AdicionarSetor(1, "UM", Setor(), Pacman(), Pecas());
  v.DefinirPontos(pontos);
  v.show();
  v.pgcControl->setCurrentWidget(v.tsMapas);
  if (!bench_paginas::Esperar([&] { return v.MapaDesenhado(); })) {
    fmt::print(stderr, "the page never came up\n");
    return 1;
  }
  web::PaginaMapa& pagina = *v.wbGoogle;
  const auto ate = [&](const char* f, const std::string& args) {
    bench_paginas::Resultado(pagina.Chamar(f, args.c_str()));
  };

  // The same JSON the drawing sends, every call's arguments in one list.
  Json tudo = Json::array();
  {
    const cliente::TInfoSetor& s = v.Setor(0);
    tudo.push_back(Json::array({s.Setor->GetBounds()->ToJSON()}));
    tudo.push_back(Json::array({s.Setor->ToJSON(5)}));
    for (const auto& p : s.Historico->Itens) tudo.push_back(Json::array({p->ToJSON(3)}));
    tudo.push_back(Json::array({false}));
    tudo.push_back(Json::array({1, s.Pacman->ToJSON()}));
  }
  const std::string base = Json::array({tudo}).dump();

  std::vector<double> desenho, chamada;
  for (int r = 0; r < runs; ++r) {
    for (const char* f : {"removerTodoHistorico", "removerSetores", "removerTodosPacman"}) ate(f, "[]");
    const long long t0 = bench::AgoraNs();
    v.AtivarBrowser("google");
    ate("estado", "[]");  // answered after every call the drawing sent
    const long long t1 = bench::AgoraNs();
    ate("vazio", base);
    const long long t2 = bench::AgoraNs();
    desenho.push_back((t1 - t0) / 1e6);
    chamada.push_back((t2 - t1) / 1e6);
  }
  const double md = bench::Mediana(desenho), mc = bench::Mediana(chamada);
  fmt::print("bench_desenho_pacman: {} pieces x {} points, {} points, {} bytes of JSON, {} runs\n", kPecas, kPontosPeca,
             kPacman, base.size(), runs);
  fmt::print("  drawing (AtivarBrowser to the last answer): median {:.1f} ms\n", md);
  fmt::print("  one call with the same JSON to an empty function: median {:.1f} ms\n", mc);
  fmt::print("  ratio {:.2f}x (goal <= 3x)\n", md / mc);
  return 0;
}
