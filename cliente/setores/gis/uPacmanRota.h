#pragma once
// The pacman points of a route: one per stretch that is not travel ("DN"), placed near the middle
// of the stretch's drawn points, radius 25 m, numbered 1..n in stretch order. The editor
// regenerates them on every save of a route's stretches.
#include <optional>
#include <string>
#include <vector>

#include "cliente/web/modelo/unGoogle.h"

namespace plataforma::config {
class ArquivoIni;
}
namespace tabelas {
class Tabela;
}

namespace cliente::gis {

constexpr int kRaioPacman = 25;
constexpr int kToleranciaPacmanPadrao = 50;

// Where a stretch's pacman point lies. Odd count: on the segment that reaches half the length,
// at its midpoint, moved halfway back to the segment's start when that midpoint lies 10 m or more
// past the half; one point: that point. Even count: the mean of the two middle points. No
// points: none.
std::optional<web::GLatLng> PontoPacman(const std::vector<web::GLatLng>& pontos);

// Regenerates the pacman rows of the routes table's current row: deletes its rows in `pacman`
// and, for each row of `trechos` in SEQUENCIA order (with `pontos` its points as detail; the
// table is left in that order), inserts one point with the
// stretch's code, street, cross streets (cut to the pacman columns' 64 characters), type, radius
// 25 and SEQUENCIA 1..n. `[GIS] ToleranciaPacman` is written 50 when missing. Nothing is applied:
// the caller applies the routes table. Answers how many points were made.
int GerarPacman(tabelas::Tabela& trechos, tabelas::Tabela& pontos, tabelas::Tabela& pacman,
                plataforma::config::ArquivoIni* configuracao);

// Renumbers the rows of `pacman` 1..n in their order (after a deletion).
void RenumerarPacman(tabelas::Tabela& pacman);

}  // namespace cliente::gis
