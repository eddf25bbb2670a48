#pragma once
// The business processors of the user administration's remote tables (users, user types, the
// permission audit row), added to the database service's processors.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

class TdmPrincipal;

void AdicionarProcessadoresUsuarios(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal& dm);

}  // namespace dbclient
