#pragma once
// The corridor burn of a sector's pacman points along the trucks' tracks, shared by the
// single-sector screen's compliance check and the GIS editor's route and sector checks: every
// step of a track (two consecutive points) is a corridor `TAreaPontos` 25 m wide; the unburnt
// points inside the corridor's box are its candidates, and those it covers (within their own
// radius of either end, or beside the step within it) are burnt. A point burnt drops out of the
// later steps' candidates.
//
// The table is read once and its candidates kept in latitude order, so each step only looks at
// the points of its box (the box the corridor's filter text names, with the same strict bounds in
// micro-degrees); the burnt rows get QUEIMADO "T" in the table at the end, and their codes go to
// the visited set in the order they burnt.
#include <cstdint>
#include <functional>
#include <vector>

namespace tabelas {
class Tabela;
}
namespace cliente::web {
class GArrayLatLng;
}

namespace cliente::setores {

// The corridor's half width around a step, in metres.
inline constexpr int kLarguraCorredor = 25;

struct TOpcoesQueima {
  // Once per step, with the steps done so far (a wait dialog's gauge).
  std::function<void(int64_t passos)> AoPasso;
  // Every `CederACada` steps (the window's pending messages while a long check runs).
  std::function<void()> Ceder;
  int CederACada = 1;
};

struct TResultadoQueima {
  int64_t Passos = 0;              // steps walked
  std::vector<int32_t> Queimados;  // codes burnt, in burning order
};

// Burns the points of `pacman` (CODIGO, LATITUDE and LONGITUDE in micro-degrees, RAIO, QUEIMADO;
// a row already "T" is no candidate) along every step of every track. A track of fewer than two
// points burns nothing. The table's filter is switched off before and left off; its current row
// is the first. `visitados` (may be null) gets one row per burnt code in its "Codigo" field, else
// its first field.
TResultadoQueima QueimarCorredor(tabelas::Tabela& pacman, tabelas::Tabela* visitados,
                                 const std::vector<const web::GArrayLatLng*>& trilhas,
                                 const TOpcoesQueima& opcoes = {});

// The number of steps of the tracks (the gauge's maximum for one table).
int64_t PassosTrilhas(const std::vector<const web::GArrayLatLng*>& trilhas);

}  // namespace cliente::setores
