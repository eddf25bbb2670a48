// TdmPrincipal::CarregarMapa: the module's map folder ([Mapa] Caminho) into a vector map view.
#include "cliente/mapa/uMapaVetorial.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/config/ini.h"

namespace cliente {

// The map maker's key of the scrambled layers is a client setting ([Mapa] ChaveCamadas, none by
// default); the layers' notes go to the module's log.
void TdmPrincipal::CarregarMapa(gis::TGIS_ViewerWnd& Viewer) {
  // The notes go to this module only while it loads (the hook never outlives the call).
  struct Nota {
    Nota(TdmPrincipal& dm) {
      gis::LogMapa() = [&dm](const std::string& t) { dm.Log().Adicionar(t, false); };
    }
    ~Nota() { gis::LogMapa() = nullptr; }
  } nota(*this);
  gis::CarregarMapa(Viewer, PastaMapas(), AbrirArquivoConfiguracao()->LerTexto("Mapa", "ChaveCamadas", ""));
}

}  // namespace cliente
