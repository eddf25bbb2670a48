#pragma once
// Registers the user administration's screens in the screen factory (users, user types, the menu
// hierarchy, the functionality catalogue); RemoverTelasUsuarios takes them out again.

namespace cliente {

void RegistrarTelasUsuarios();
void RemoverTelasUsuarios();

}  // namespace cliente
