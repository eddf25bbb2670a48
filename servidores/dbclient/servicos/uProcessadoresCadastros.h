#pragma once
// The business processors of the registry's customer, reference and partner types and stored
// locations (the lists delete by marking, the editors write the caller's company's rows), and of
// the companies a type is released to and the operation links a withdrawn company loses, which
// reach only the caller's company and the companies it is authorised for.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

class TdmPrincipal;

void AdicionarProcessadoresCadastros(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal& dm);

}  // namespace dbclient
