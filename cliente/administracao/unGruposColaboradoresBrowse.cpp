/*
 * Opens the group list on a named server query, sets the editing form it uses and registers the
 * window under its class name in the main window's factory.
 */
#include "cliente/administracao/unGruposColaboradoresBrowse.h"

#include "cliente/administracao/unGruposColaboradoresEdita.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

TfrmGruposColaboradoresBrowse::TfrmGruposColaboradoresBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmGruposColaboradoresBrowse", "GruposColaboradores.Browse") {
  setWindowTitle("Grupos de Colaboradores");
  SetFormEdicao([](QWidget* d) { return new TfrmGruposColaboradoresEdita(d); });
  // The server answers the session's company whatever is sent; the parameter says which list.
  if (auto* dm = ServicosListas().Modulo) tblLista().DefinirParametro("CODIGOEMPRESA", dm->CodigoEmpresa());
}

void RegistrarGruposColaboradores() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmGruposColaboradoresBrowse", [](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmGruposColaboradoresBrowse(dono);
  });
}

// The name must be the one used in RegistrarGruposColaboradores, as the class is registered and
// removed by that text.
void RemoverGruposColaboradores() { TfrmFormSkinMDI::RemoverClasse("TfrmGruposColaboradoresBrowse"); }

}  // namespace cliente
