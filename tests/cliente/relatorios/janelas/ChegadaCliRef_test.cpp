// The arrival of a vehicle parked at a place, walked back through its stopped positions two days
// at a time: a long stay, a gap of days without positions, a stop outside the place, the walk
// from the stop time when the first window is empty, and the end after 90 empty windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cliente/relatorios/operacionais/uChegadaCliRef.h"
#include "plataforma/base/datahora.h"

namespace {

namespace cr = cliente::cliref;

constexpr int32_t kDentro = 1, kFora = 2;

// The stopped positions of one vehicle, `dias` before the stop (0 the stop itself), inside or
// outside the place by their latitude.
struct THistorico {
  std::vector<cr::TParada> paradas;  // newest first
  int janelas = 0;
  THistorico(TDateTime parada, std::vector<std::pair<double, int32_t>> dias) {
    for (auto [d, onde] : dias) paradas.push_back({parada - d, onde, 0});
    std::sort(paradas.begin(), paradas.end(), [](auto& a, auto& b) { return a.DataHora > b.DataHora; });
  }
  cr::JanelaParadas Janela() {
    return [this](TDateTime t) {
      ++janelas;
      std::vector<cr::TParada> r;
      for (const auto& p : paradas)
        if (p.DataHora <= t + 1e-9 && p.DataHora >= t - 2 - 1e-9) r.push_back(p);
      return r;
    };
  }
};

TEST(ChegadaCliRef, CaminhadaPelasParadas) {
  const TDateTime parada = plataforma::CodificarDataHora(2009, 4, 20, 8);
  const auto dentro = [](const cr::TParada& p) { return p.Latitude == kDentro; };
  std::vector<std::pair<double, int32_t>> cincoDias;
  for (double d = 0; d <= 5; d += 0.25) cincoDias.push_back({d, kDentro});
  cincoDias.push_back({5.5, kFora});
  const struct {
    const char* caso;
    std::vector<std::pair<double, int32_t>> dias;
    double chegada;  // days before the stop; < 0: none
  } casos[] = {
      {"five days stopped at the place: the oldest stopped position of the stay", cincoDias, 5},
      {"ten days without positions are skipped",
       {{0, kDentro}, {0.5, kDentro}, {11, kDentro}, {12, kDentro}, {12.5, kFora}},
       12},
      {"the stop lies outside, more stopped positions in its window: none", {{0, kFora}, {0.5, kDentro}}, -1},
      {"the stop alone in its window and outside, an older stay inside: none", {{0, kFora}, {4, kDentro}}, -1},
      {"a single stopped position inside", {{0, kDentro}}, 0},
      {"the first window empty: the walk starts from the stop time", {{3, kDentro}, {3.5, kDentro}, {4, kFora}}, 3.5},
  };
  for (const auto& c : casos) {
    THistorico h(parada, c.dias);
    const TDateTime chegada = cr::BuscarChegada(h.Janela(), parada, dentro);
    if (c.chegada < 0)
      EXPECT_EQ(chegada, 0) << c.caso;
    else
      EXPECT_NEAR(chegada, parada - c.chegada, 1e-9) << c.caso;
  }
}

TEST(ChegadaCliRef, NoventaJanelasVaziasEncerram) {
  const TDateTime parada = plataforma::CodificarDataHora(2009, 4, 20, 8);
  const auto dentro = [](const cr::TParada&) { return true; };
  // Nothing at all: the first window, then 90 empty windows back.
  THistorico nada(parada, {});
  EXPECT_EQ(cr::BuscarChegada(nada.Janela(), parada, dentro), 0);
  EXPECT_EQ(nada.janelas, 1 + cr::kJanelasVazias);
  // A stay 80 days before the stop is still reached (within 30 + a day + 60 windows), and the
  // walk back from its newest position, the oldest of its window, sees the positions of the day
  // before it: the arrival is 80.5 days back, the place left at 81.
  const auto lugar = [](const cr::TParada& p) { return p.Latitude == kDentro; };
  THistorico longe(parada, {{0, kDentro}, {80, kDentro}, {80.5, kDentro}, {81, kFora}});
  EXPECT_NEAR(cr::BuscarChegada(longe.Janela(), parada, lugar), parada - 80.5, 1e-9);
}

}  // namespace
