#pragma once
// The processor of the web pages' token table ("Usuarios.URL"): a user writes only his own row.
// A new row takes the session's user and company whatever the client sent; a change is refused
// unless the stored row is the session user's (read from the database, not from the client's old
// values); rows are never deleted.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

void AdicionarProcessadoresPaginas(std::map<std::string, tabelas::Processador, std::less<>>& p);

}  // namespace dbclient
