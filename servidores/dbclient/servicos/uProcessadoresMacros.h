#pragma once
// The processors of the macro clone's remote tables: the new macro with its tree items and their
// rows, the target operation's new statuses and flags (inserts only), and the source macro's
// alarm event (changes only).
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

void AdicionarProcessadoresMacros(std::map<std::string, tabelas::Processador, std::less<>>& p);

}  // namespace dbclient
