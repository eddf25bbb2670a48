#include "cliente/gis/uTelasGis.h"

#include "cliente/gis/unImportadorShape.h"

namespace cliente {

void RegistrarTelasGis(TdmPrincipal& dm) { RegistrarTelaImportadorShape(dm); }

}  // namespace cliente
