// TdmPrincipal::CarregarMapa: the module's map folder ([Mapa] Caminho) into a vector map view.
#include "cliente/gis/uMapaVetorial.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

void TdmPrincipal::CarregarMapa(gis::TGIS_ViewerWnd& Viewer) { gis::CarregarMapa(Viewer, PastaMapas()); }

}  // namespace cliente
