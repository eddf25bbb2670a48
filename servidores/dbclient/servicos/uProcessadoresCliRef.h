#pragma once
// The processors of the customer and reference editors' remote tables: the record stamped with
// the session's company, and every code a written row names (type, operation, owner, sector,
// macro-sector, macro flag) refused unless it is the session company's.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

class TdmPrincipal;

void AdicionarProcessadoresCliRef(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal& dm);

}  // namespace dbclient
