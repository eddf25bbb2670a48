#pragma once
// What the database service tells of the table openings it receives.
#include <functional>

#include "plataforma/tabelas/fonte.h"

namespace dbclient {

// Told of every table opening the service receives from a logged session, before it runs, on the
// calling worker's thread (a test counts what a window asked for where the server takes it); an
// empty function stops it. One for the process.
void ObservarAberturas(std::function<void(const tabelas::PedidoAbertura&)> observador);

}  // namespace dbclient
