#pragma once
// The business processors of the client administration's remote tables (notices and the companies
// that see them, justifications, dynamic table definitions), added to the database service's
// processors.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

void AdicionarProcessadoresAdministracao(std::map<std::string, tabelas::Processador, std::less<>>& p);

}  // namespace dbclient
