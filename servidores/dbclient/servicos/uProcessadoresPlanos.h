#pragma once
// The processors of the travel-plan list's writes: a plan's status changes only for a plan of the
// session's company whose vehicle, when it has one, sits in a control group of the session's user.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

void AdicionarProcessadoresPlanos(std::map<std::string, tabelas::Processador, std::less<>>& p);
// The travel-plan service's plan tables: the plan row and every detail row are written only for a
// plan of the session's company whose vehicle, when it has one, the session's user holds.
void AdicionarProcessadoresPlanoViagem(const tabelas::Catalogo& cat,
                                       std::map<std::string, tabelas::Processador, std::less<>>& p);

}  // namespace dbclient
