// A map screen's page from its view's construction to the page ready for the screen's calls
// (its function table reported), for the pages of the map screens: started cold (a new browser
// page: its renderer process and the engine's scripts) beside taken from the session's reserve
// (TReservaPaginas, its base page loaded ahead), alternating in the same run, medians.
// Usage: bench_pagina_aquecida [rounds=7]. Needs no server.
#include <QApplication>
#include <QObject>

#include <chrono>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "bench/cliente/bench_paginas.h"
#include "cliente/web/UMyExternal.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/base/excecoes.h"

namespace {

using bench_paginas::Esperar;
using bench_paginas::Mediana;
using Relogio = std::chrono::steady_clock;

// The time to ready of one view of `pagina`, in ms; `reserva` is waited for first when given.
double Abrir(const std::filesystem::path& pasta, const char* pagina, cliente::web::TReservaPaginas* reserva) {
  if (reserva && !Esperar([&] { return reserva->Pronta(); })) throw Exception("the reserve made no page");
  cliente::web::TExternalContainer container(nullptr, nullptr, nullptr, nullptr);
  const auto t0 = Relogio::now();
  cliente::web::PaginaMapa vista(pasta, {}, nullptr, container.External());
  vista.resize(1024, 768);
  vista.show();
  vista.Carregar(pagina);
  if (!Esperar([&] { return vista.Pronta(); })) throw Exception(std::string("page not ready: ") + pagina);
  const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
  if (reserva && !vista.Aquecida()) throw Exception("the view did not take the reserve's page");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const bench_paginas::TPastaPaginas pasta("bench_pagina_aquecida", {});
  int rc = 0;
  try {
    // The engine itself starts once per process, as the client's login does: not counted.
    Abrir(pasta.Html(), "MapaBase", nullptr);
    fmt::print("{:<28} {:>10} {:>10} {:>7}\n", "page", "cold ms", "warm ms", "ratio");
    for (const char* pagina : {"frmRastreamentoGeral", "frmGIS", "frmControlePassagem", "frmRastreamentoSetores",
                               "frmRastreamentoAlarmes", "frmPlanoViagemMapa", "frmRoteirizadorMapa"}) {
      std::vector<double> frias, quentes;
      for (int r = 0; r < rodadas; ++r) {
        frias.push_back(Abrir(pasta.Html(), pagina, nullptr));
        auto dono = std::make_unique<QObject>();
        auto* reserva = cliente::web::AquecerPaginas(dono.get(), pasta.Html(), {}, nullptr);
        quentes.push_back(Abrir(pasta.Html(), pagina, reserva));
      }
      const double f = Mediana(frias), q = Mediana(quentes);
      fmt::print("{:<28} {:>10.1f} {:>10.1f} {:>6.2f}x\n", pagina, f, q, q / f);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_pagina_aquecida: {}\n", e.what());
    rc = 1;
  }
  return rc;
}
