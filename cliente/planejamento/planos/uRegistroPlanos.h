#pragma once
// The travel-plan screens in the main window's factory by class name.
namespace cliente {

void RegistrarPlanosViagem();
void RemoverPlanosViagem();

}  // namespace cliente
