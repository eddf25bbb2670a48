// The report preview's visible-area update (AtualizarCliRef) over 10,000 customers and 2,000
// events, from the call to the page's answer after its last batch, the page starting empty each
// run, beside one batch call of the page drawing the same visible objects (the same functions with
// the same arguments, built beforehand) in the same run. The client's module runs without a server
// (the areas are read as none: on a server each new object's area is one look-up, kept per code).
//
//   bench_relatorio_preview_cliref [runs=7]
#include <QApplication>

#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/bench_paginas.h"
#include "bench/comum/medidas.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/operacionais/unRelatorioPreview.h"
#include "cliente/relatorios/operacionais/unRelatorioPreviewMapa.h"
#include "cliente/web/uPaginaMapa.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using cliente::web::Json;
namespace sdb = ServidorDataBase_Intf;
using tabelas::TipoCampo;

constexpr int kClientes = 10000;
constexpr int kEventos = 2000;
// The view: a quarter of the customers' square and most of the events'.
constexpr double kNorte = -23.50, kSul = -23.60, kOeste = -46.70, kLeste = -46.60;

// Scatters n points over the range from de towards ate, the latter excluded, the same way on every
// run. 7919 shares no factor with 10,000 or 2,000, so consecutive values of i visit each of the n
// slots once before repeating. For i = 1, n = 10,000 and -23.45 to -23.65 the slot is 7919 and the
// result -23.45 - 0.2 x 0.7919 = -23.60838. The product with the double comes before the division,
// so nothing is cut to an integer. i * 7919 is int arithmetic and overflows once i passes 271,181.
double Espalhar(int i, int n, double de, double ate) { return de + (ate - de) * ((i * 7919) % n) / n; }

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  bench_paginas::TPastaPaginas paginas("bench_relatorio_preview_cliref", {});
  const auto pasta = paginas.Html().parent_path();
  {
    // The block ends the file object's life after Salvar, before the client's module is given the
    // same path.
    plataforma::config::ArquivoIni dat(pasta / "CentralFrota.dat");
    // The host is the local folder of pages, so the map page needs no web server.
    dat.GravarTexto("WebGoogle", "Host", paginas.Html().string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.GravarTexto("RelatorioPreview", "Maximized", "0");
    dat.Salvar();
  }
  cliente::TOpcoesDM o;
  o.ArquivoConfiguracao = pasta / "CentralFrota.dat";
  o.PastaPrograma = pasta;
  cliente::TdmPrincipal dm(o);
  dm.Iniciar();

  // The report's rows: 2,000 events of vehicle 1.
  tabelas::Tabela linhas("cdsReferencia");
  linhas.CriarLocal({{"CODIGOVEICULO", TipoCampo::Inteiro},
                     {"CODIGOEVENTO", TipoCampo::Inteiro},
                     {"LATITUDE", TipoCampo::Inteiro},
                     {"LONGITUDE", TipoCampo::Inteiro},
                     {"RAIO", TipoCampo::Inteiro},
                     {"REFERENCIA", TipoCampo::Texto},
                     {"TIPO", TipoCampo::Texto},
                     {"PERMANENCIA", TipoCampo::Texto},
                     {"CHEGADA", TipoCampo::DataHora},
                     {"SAIDA", TipoCampo::DataHora}});
  for (int i = 0; i < kEventos; ++i) {
    linhas.Acrescentar();
    linhas.DefinirValor("CODIGOVEICULO", 1);
    linhas.DefinirValor("CODIGOEVENTO", i + 1);
    // Coordinates are kept as whole millionths of a degree: -23.49 becomes about -23490000. The
    // baseline divides by 1e6 to get degrees back.
    linhas.DefinirValor("LATITUDE", static_cast<int>(Espalhar(i, kEventos, -23.49, -23.61) * 1e6));
    // The index i * 3 + 1 gives longitude a different slot from latitude; with the same index for
    // both, the points would all lie on one diagonal.
    linhas.DefinirValor("LONGITUDE", static_cast<int>(Espalhar(i * 3 + 1, kEventos, -46.71, -46.59) * 1e6));
    linhas.DefinirValor("RAIO", 0);
    linhas.DefinirValor("REFERENCIA", fmt::format("EVENTO {}", i));
    // Types alternate by row, so both marker colours of the baseline, red for A and yellow for the
    // other, are drawn.
    linhas.DefinirValor("TIPO", std::string(i % 2 ? "A" : "P"));
    linhas.DefinirValor("PERMANENCIA", std::string("00h10m"));
    linhas.DefinirValor("CHEGADA", 46000.5);
    linhas.DefinirValor("SAIDA", 46000.51);
    linhas.Gravar();
  }
  // 10,000 customers over a square four times the view.
  sdb::TCliRefLista cliRef;
  for (int i = 0; i < kClientes; ++i) {
    auto& c = cliRef.GetClientes().Add();
    c.Codigo = i + 1;
    c.Descricao = fmt::format("CLIENTE {}", i);
    // The range is 0.2 degree on each side against the view's 0.1, and centred on it, so many
    // customers must be left out by the update under test.
    c.Latitude = Espalhar(i, kClientes, -23.45, -23.65);
    c.Longitude = Espalhar(i * 3 + 1, kClientes, -46.75, -46.55);
    c.Raio = 50;
    c.CodigoTipo = 1;
  }
  cliRef.GetReferencias();
  // The baseline's calls: every object inside the view, as the update writes it.
  Json base = Json::array();
  // Edges count as inside. Latitudes here are negative, so the north edge, -23.50, is the larger
  // number.
  const auto dentro = [](double lat, double lng) {
    return lat <= kNorte && lat >= kSul && lng <= kLeste && lng >= kOeste;
  };
  for (linhas.Primeiro(); !linhas.Eof(); linhas.Proximo()) {
    // Read back from the table rather than computed again, so the positions carry the same
    // rounding to millionths as the rows given to the preview.
    const double lat = linhas.ValorCampo("LATITUDE").ComoInteiro() / 1e6,
                 lng = linhas.ValorCampo("LONGITUDE").ComoInteiro() / 1e6;
    if (!dentro(lat, lng)) continue;
    // Each entry is a pair: the page function's name and the list of its arguments.
    base.push_back(Json::array(
        {"addAlarme",
         Json::array({linhas.ValorCampo("CODIGOEVENTO").ComoInteiro(), cliente::web::PosicaoJSON(lat, lng),
                      linhas.ValorCampo("TIPO").ComoTexto() == "A" ? "red" : "yellow", "00h10m", 1, false})}));
  }
  // Counts customers only; base.size() also includes the visible events, and the final print shows
  // both figures.
  int visiveis = 0;
  for (int i = 0; i < cliRef.GetClientes().GetCount(); ++i) {
    const auto& c = *cliRef.GetClientes().GetItems(i);
    if (!dentro(c.Latitude, c.Longitude)) continue;
    ++visiveis;
    base.push_back(Json::array({"addCliente", Json::array({cliente::web::PosicaoJSON(c.Latitude, c.Longitude), c.Codigo,
                                                           "tipo_cliente_1", 0, 0, c.Raio, c.Descricao, nullptr})}));
  }
  // The outer array is the argument list of "lote", whose single argument is the list of calls.
  // Turning it into text here keeps that work out of the timed batch call.
  const std::string lote = Json::array({base}).dump();

  cliente::TfrmRelatorioPreview p(nullptr, dm, "frmRelatorioVisitas");
  p.Preparar(linhas);
  p.AdicionarVeiculo("VEICULO 1", 1, 1, false, "01:00", "00:05:00", false, "", "", "", "");
  // The cast gives null for a missing map as well as for one of another type, and the program then
  // ends with 1.
  auto* mapa = dynamic_cast<cliente::TMapaRelatorioPreview*>(p.Mapa());
  if (!mapa) {
    fmt::print(stderr, "no map page\n");
    return 1;
  }
  // Answers every area request with null, so that no server is needed.
  mapa->LerArea = [](bool, int32_t) { return Json(nullptr); };
  std::vector<double> atualizacao, chamada;
  // Stays 1 until the last run inside the lambda has ended; leaving early because the page never
  // got ready is therefore seen after Exibir.
  int ok = 1;
  // Replaces the preview's modal display. The whole measurement happens in here, called from
  // p.Exibir() below while main's captured locals are still alive.
  cliente::TfrmRelatorioPreview::Modal() = [&](cliente::TfrmRelatorioPreview& j) {
    j.resize(1000, 700);
    j.show();
    if (!bench_paginas::Esperar([&] { return mapa->PaginaPronta(); })) return 0;
    cliente::web::PaginaMapa& pagina = *mapa->wbGoogle;
    // Waits for the page's answer before returning, so a call to "estado" serves as a barrier:
    // calls sent to the page earlier have been dealt with by then.
    const auto chamar = [&](const char* f, const std::string& args) {
      bench_paginas::Resultado(pagina.Chamar(f, QString::fromStdString(args)));
    };
    mapa->ReceberCliRef(cliRef);
    mapa->miMostrarEsconderClientesReferenciasClick();
    // Brings the real page to the same bounds that the baseline's filter and the timed update use.
    chamar("zoomBounds", Json::array({Json{{"sw", cliente::web::PosicaoJSON(kSul, kOeste)},
                                           {"ne", cliente::web::PosicaoJSON(kNorte, kLeste)}}})
                             .dump());
    // The page's own updates after these moves end before the measures begin.
    int feitas = -1;
    // Settled means two polls in a row with the same count above zero and a round trip to the page
    // between them. Counts of 1, 2, 2 end the wait at the third poll; the start value of -1 keeps
    // the first poll from matching, and a steady 0 keeps waiting.
    bench_paginas::Esperar([&] {
      const bool parado = feitas == mapa->AtualizacoesFeitas();
      feitas = mapa->AtualizacoesFeitas();
      chamar("estado", "[]");
      return parado && feitas > 0;
    });
    for (int r = 0; r < runs; ++r) {
      // Empties the drawing so that the update has everything to draw again; the "estado" call
      // after it keeps the clearing out of the time that starts at t0.
      mapa->EsquecerDesenhados(true);
      chamar("estado", "[]");
      const long long t0 = bench::AgoraNs();
      mapa->AtualizarCliRef(kNorte, kLeste, kSul, kOeste);
      chamar("estado", "[]");  // answered after every batch the update sent
      const long long t1 = bench::AgoraNs();
      // The batch call must start from the same empty page, and its clearing too is finished
      // before t2.
      mapa->EsquecerDesenhados(true);
      chamar("estado", "[]");
      const long long t2 = bench::AgoraNs();
      chamar("lote", lote);
      const long long t3 = bench::AgoraNs();
      atualizacao.push_back((t1 - t0) / 1e6);
      chamada.push_back((t3 - t2) / 1e6);
    }
    ok = 0;
    return 0;
  };
  p.Exibir();
  if (ok != 0 || atualizacao.empty()) {
    fmt::print(stderr, "the page never came up\n");
    return 1;
  }
  // Here the ratio is that of the two medians, not a median of ratios per run.
  const double ma = bench::Mediana(atualizacao), mc = bench::Mediana(chamada);
  fmt::print("bench_relatorio_preview_cliref: {} customers ({} in view), {} events, {} objects drawn, {} runs\n",
             kClientes, visiveis, kEventos, base.size(), runs);
  fmt::print("  AtualizarCliRef (call to the page's last answer): median {:.1f} ms\n", ma);
  fmt::print("  one batch call of the same objects: median {:.1f} ms\n", mc);
  fmt::print("  ratio {:.2f}x (goal <= 2x)\n", ma / mc);
  return 0;
}
