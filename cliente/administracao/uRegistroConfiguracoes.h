#pragma once
// Makes the operation-administration screens of this folder (manual sector opening, command
// sender, companies and units, configuration groups) known to the main window's factory by class name. They reach the
// session through the lists' module (ServicosListas().Modulo), set once the module started.
namespace cliente {

void RegistrarTelasConfiguracoes();
void RemoverTelasConfiguracoes();

}  // namespace cliente
