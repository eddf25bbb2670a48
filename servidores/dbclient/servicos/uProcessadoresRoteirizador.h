#pragma once
// The processors of the route planner's remote tables: the itinerary (only marked deleted), its
// stops, their driving instructions, its settings row and its speed rows (deleted for good). The
// itinerary family is written only by the planner's apply; each row's company is its vehicle's.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

void AdicionarProcessadoresRoteirizador(std::map<std::string, tabelas::Processador, std::less<>>& p);

}  // namespace dbclient
