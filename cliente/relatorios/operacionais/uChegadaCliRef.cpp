#include "cliente/relatorios/operacionais/uChegadaCliRef.h"

namespace cliente::cliref {

namespace {
constexpr double kUmSegundo = 1.0 / 86400;
}  // namespace

TDateTime BuscarChegada(const JanelaParadas& janela, TDateTime parada,
                        const std::function<bool(const TParada&)>& dentro) {
  TDateTime chegada = 0;
  TDateTime cursor = parada;  // the time of the last position looked at
  bool continuar = true, parou = false;
  std::vector<TParada> linhas = janela(parada);

  // Back from the cursor a day at a time: 30 windows, then a day more and 60 windows; the scan
  // goes on with the first window that has rows, or ends. The first window ends a second before
  // the last position looked at: a whole day back would pass over the positions of that day that
  // the last window did not reach (a window holds two days, the last position may be its oldest).
  const auto voltar = [&] {
    parou = true;
    cursor -= kUmSegundo;
    for (int etapa = 0; etapa < 2; ++etapa) {
      for (int i = 0, n = etapa == 0 ? 30 : 60; i < n; ++i) {
        linhas = janela(cursor);
        if (!linhas.empty()) {
          parou = false;
          continuar = true;
          return;
        }
        cursor -= 1;
      }
      parou = false;
      if (etapa == 0) cursor -= 1;
    }
    continuar = false;
  };

  while (continuar) {
    for (const TParada& p : linhas) {
      cursor = p.DataHora;
      if (!dentro(p)) {
        continuar = false;
        break;
      }
      chegada = p.DataHora;
    }
    // A stopped position outside ends the stay however many rows its window held: going further
    // back would take an older stay at the place for this one.
    if (!continuar) break;
    if (linhas.size() <= 1 || parou) {
      voltar();
    } else {
      // Every row inside: the window that ends at the arrival found so far; it stalls when it
      // brings nothing older than what was seen.
      linhas = janela(chegada);
      if (!linhas.empty() && linhas.back().DataHora == cursor) parou = true;
    }
  }
  return chegada;
}

}  // namespace cliente::cliref
