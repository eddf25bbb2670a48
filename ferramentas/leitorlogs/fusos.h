#pragma once
// LeitorLogs' time zones: the area map (companies' zones drawn on the map, vehicles that follow
// their operation's offsets) loaded from the database, and the offset of a unit at a place and
// GMT time looked up on it, as the AVL server does.
#include <functional>
#include <memory>
#include <string>

#include "plataforma/bd/banco.h"
#include "servidores/avl/uHorarioGMTArea.h"

namespace leitorlogs {

// The map as the database holds it now; on a failure the error is logged with the step and
// nothing is returned (the caller keeps its previous map).
TTabelaFusos CarregarHorariosGMT(plataforma::bd::TBancoDados& banco, TNorvaleLogger* logger, int fusoHorarioPadrao,
                                 const std::function<void(const std::string&)>& log);

// Hours added to a GMT time; the default offset without a map or for a result outside -12..12.
int RetornaFusoServidor(const TTabelaFusos& mapa, int fusoHorarioPadrao, const std::string& serial, int32_t latitude,
                        int32_t longitude, double gmt, int origem);

}  // namespace leitorlogs
