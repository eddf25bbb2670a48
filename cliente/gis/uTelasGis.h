#pragma once
// The GIS registry's screens in the main window's factory, under the menu's class names.
namespace cliente {

class TdmPrincipal;

void RegistrarTelasGis(TdmPrincipal& dm);

}  // namespace cliente
