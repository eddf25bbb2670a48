#pragma once
// The processors of an operation's registry: period sets and their agenda rows, areas and routes
// with their customers, vehicle and month rosters with their drivers and programming, the event
// and command activations of an operation's technology, and the operations themselves with their
// stop-point scale, bands, periods and route-search calibrations. Every code a row names
// (operation, period, set, customer, shift, vehicle, partner, user type, operation-technology
// link, calibration) must be the session's company's.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

void AdicionarProcessadoresOperacao(std::map<std::string, tabelas::Processador, std::less<>>& p);

}  // namespace dbclient
