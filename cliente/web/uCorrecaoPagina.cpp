/*
 * Hands correction requests to the session's areas_ object; the satellite-to-map call overwrites
 * the caller's x and y, while the point call returns script text.
 */
#include "cliente/web/uCorrecaoPagina.h"

#include "cliente/web/modelo/uAreasCorrecao.h"

namespace cliente::web {

void TCorrecaoPagina::CorrigirSateliteParaMapa(double& x, double& y) {
  const TCoordenada c = areas_.CorrigirSateliteParaMapa(x, y);
  x = c.x;
  y = c.y;
}

std::string TCorrecaoPagina::CorrigirRota(const std::string& rota) { return areas_.CorrigirRota(rota); }

std::string TCorrecaoPagina::PontoCorrigido(double x, double y) { return areas_.PontoCorrigido(x, y)->ToJS(); }

}  // namespace cliente::web
