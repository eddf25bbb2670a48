#pragma once
// The business processors of the companies-and-units remote tables (an entry and its named
// units) and of the configuration group list, added to the database service's processors.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

void AdicionarProcessadoresConfiguracoes(std::map<std::string, tabelas::Processador, std::less<>>& p);

}  // namespace dbclient
