#pragma once
// The processors of an operation's alarm configuration (the alarm, its event rows and their
// related-event rows): rows are written, never deleted, and only within the session's company.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

void AdicionarProcessadoresAlarmes(std::map<std::string, tabelas::Processador, std::less<>>& p);

}  // namespace dbclient
