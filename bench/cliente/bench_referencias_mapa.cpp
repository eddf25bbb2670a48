// The placement map's company overlay ("Todos os Clientes") over 5,000 customers in view: from the
// toggle to the page's answer after the last batch the screen sent for the rectangle the page
// reported (AtualizarCliRef through Chamar batches), the page emptied before each run, beside one
// call of the page's own function adding the same 5,000 markers with the same arguments, built
// beforehand, in the same run. The client's module runs without a server: the list is given and
// the areas are read as none (on a server one question per batch reads them).
//
//   bench_referencias_mapa [runs=5] [batch=the screen's]
#include <QApplication>

#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/bench_paginas.h"
#include "bench/comum/medidas.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/planejamento/clientes/unReferenciasMapaWeb.h"
#include "cliente/web/uPaginaMapa.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/config/ini.h"

namespace {

using cliente::web::Json;
namespace sdb = ServidorDataBase_Intf;

constexpr int kClientes = 5000;
// The edited customer at the centre; the others within the view of zoom 17 around it.
constexpr double kLat = -23.55, kLng = -46.63;

double Espalhar(int i, int n, double de, double ate) { return de + (ate - de) * ((i * 7919) % n) / n; }

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int lote = argc > 2 ? std::max(1, std::atoi(argv[2])) : 0;
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  bench_paginas::TPastaPaginas paginas("bench_referencias_mapa", {});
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

  sdb::ListaCliRef lista;
  Json todos = Json::array();
  for (int i = 0; i < kClientes; ++i) {
    auto& c = lista.Add();
    c.Codigo = i + 1;
    c.Descricao = fmt::format("CLIENTE {}", i);
    c.Latitude = Espalhar(i, kClientes, kLat - 0.0012, kLat + 0.0012);
    c.Longitude = Espalhar(i * 3 + 1, kClientes, kLng - 0.0025, kLng + 0.0025);
    c.Raio = 50;
    c.CodigoTipo = 1;
    todos.push_back(Json::array({cliente::web::PosicaoJSON(c.Latitude, c.Longitude), c.Codigo, "tipo_cliente_1", 0, 0,
                                 c.Raio, c.Descricao, nullptr}));
  }
  const std::string base = Json::array({"clientes", todos}).dump();

  cliente::TfrmReferenciasMapaWeb m(nullptr, dm);
  sdb::TCliRef e;
  e.Codigo = 999999;
  e.Latitude = kLat;
  e.Longitude = kLng;
  e.Raio = 50;
  e.Descricao = "EDITADO";
  m.SetCliRef(e);
  m.LerLista = [&](bool) {
    auto r = std::make_unique<sdb::ListaCliRef>();
    r->Assign(lista);
    return r;
  };
  m.LerAreas = [](bool, const std::vector<const sdb::TCliRef*>&) { return std::map<int, Json>(); };
  if (lote > 0) m.TamanhoLote = lote;
  m.resize(1000, 700);
  m.show();
  if (!bench_paginas::Esperar([&] { return m.PaginaAtiva(); })) {
    fmt::print(stderr, "the page never came up\n");
    return 1;
  }
  cliente::web::PaginaMapa& pagina = *m.Pagina();
  const auto chamar = [&](const char* f, const std::string& args) {
    return bench_paginas::Resultado(pagina.Chamar(f, QString::fromStdString(args)));
  };
  chamar("estado", "[]");
  std::vector<double> sobreposicao, chamada;
  for (int r = 0; r < runs; ++r) {
    if (m.TodosClientes()) m.actTodosClientesExecute();  // off: the page emptied
    chamar("estado", "[]");
    const long long t0 = bench::AgoraNs();
    m.actTodosClientesExecute();
    if (!bench_paginas::Esperar([&] { return static_cast<int>(m.ClientesDesenhados().size()) >= kClientes; })) {
      fmt::print(stderr, "the overlay never drew every customer ({})\n", m.ClientesDesenhados().size());
      return 1;
    }
    chamar("estado", "[]");  // answered after every batch the pass sent
    const long long t1 = bench::AgoraNs();
    m.actTodosClientesExecute();
    chamar("limparClientes", Json::array({e.Codigo}).dump());
    const long long t2 = bench::AgoraNs();
    chamar("adicionarCliRefs", base);
    chamar("estado", "[]");  // as above: the page's next answer after drawing
    const long long t3 = bench::AgoraNs();
    sobreposicao.push_back((t1 - t0) / 1e9);
    chamada.push_back((t3 - t2) / 1e9);
  }
  std::vector<double> razoes;
  for (size_t i = 0; i < sobreposicao.size(); ++i) razoes.push_back(chamada[i] / sobreposicao[i]);
  const double ms = bench::Mediana(sobreposicao), mc = bench::Mediana(chamada);
  fmt::print("bench_referencias_mapa: {} customers in view, batches of {}, {} runs\n", kClientes, m.TamanhoLote, runs);
  fmt::print("  Todos os Clientes (toggle to the page's last answer): median {:.0f} markers/s ({:.1f} ms)\n",
             kClientes / ms, ms * 1e3);
  fmt::print("  the page's own adicionarCliRefs of the same markers: median {:.0f} markers/s ({:.1f} ms)\n",
             kClientes / mc, mc * 1e3);
  fmt::print("  median ratio {:.0f}% (goal >= 50%)\n", bench::Mediana(razoes) * 100);
  return 0;
}
