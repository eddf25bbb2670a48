#include "cliente/administracao/uRegistroConfiguracoes.h"

#include "cliente/administracao/unAberturaSetoresManual.h"
#include "cliente/administracao/uLotesUnidadesBrowse.h"
#include "cliente/administracao/unConfiguracoesBrowse.h"
#include "cliente/administracao/unEnvioComandos.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"

namespace cliente {

namespace {
// The screens need the session's module; without one (no login yet) nothing is made.
template <class Tela>
TFabricaFormulario Fabrica() {
  return [](QWidget* dono) -> TfrmFormSkin* {
    TdmPrincipal* dm = ServicosListas().Modulo;
    return dm ? new Tela(dono, *dm) : nullptr;
  };
}
}  // namespace

void RegistrarTelasConfiguracoes() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmAberturaSetor", Fabrica<TfrmAberturaSetor>());
  TfrmFormSkinMDI::RegistrarClasse("TfrmEnvioComandos", Fabrica<TfrmEnvioComandos>());
  TfrmFormSkinMDI::RegistrarClasse("TfrmConfiguracoesBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmConfiguracoesBrowse(dono); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmLotesUnidadesBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmLotesUnidadesBrowse(dono); });
}

void RemoverTelasConfiguracoes() {
  for (const char* c : {"TfrmAberturaSetor", "TfrmEnvioComandos", "TfrmLotesUnidadesBrowse", "TfrmConfiguracoesBrowse"})
    TfrmFormSkinMDI::RemoverClasse(c);
}

}  // namespace cliente
