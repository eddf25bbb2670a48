#pragma once
// The business processors of the collaborator-group remote tables (a group, its areas, meeting
// points, collaborators, services and days off), added to the database service's processors.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

void AdicionarProcessadoresColaboradores(std::map<std::string, tabelas::Processador, std::less<>>& p);

}  // namespace dbclient
