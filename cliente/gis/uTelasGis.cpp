/*
 * Runs the registration calls of the GIS screens one after another; dm goes to the first call
 * only, and the other five take no argument.
 */
#include "cliente/gis/uTelasGis.h"

#include "cliente/gis/unCercaEletronica.h"
#include "cliente/gis/unExportaCoordenada.h"
#include "cliente/gis/unExportadorEntidades.h"
#include "cliente/gis/unGruposSetor.h"
#include "cliente/gis/unImportadorShape.h"
#include "cliente/gis/unTipoSetor.h"

namespace cliente {

void RegistrarTelasGis(TdmPrincipal& dm) {
  RegistrarTelaImportadorShape(dm);
  RegistrarTelasTipoSetor();
  RegistrarTelasCercaEletronica();
  RegistrarTelasGruposSetor();
  RegistrarTelasExportaCoordenada();
  RegistrarTelaExportadorEntidades();
}

}  // namespace cliente
