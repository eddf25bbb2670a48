#pragma once
// The business processors of the control groups and device batches: a group's and a batch's rows
// are the caller's company's (stamped), a group's member rows name only vehicles of that company
// or authorised to it, with a unit installed in that vehicle and operations of that company, and
// a multi-group's links only groups of that company.
#include <functional>
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

class TdmPrincipal;

void AdicionarProcessadoresGrupos(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal& dm);

// The batches' before-change handler, of the list and of the editor alike: a written batch is
// stamped with the caller's company (and, when new, with the registration time); a deleted
// batch's devices are marked deleted in the same transaction.
std::function<void(tabelas::MotorServidor&, tabelas::Alteracao&)> AntesLotes(TdmPrincipal& dm);

}  // namespace dbclient
