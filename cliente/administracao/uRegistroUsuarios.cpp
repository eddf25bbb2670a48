#include "cliente/administracao/uRegistroUsuarios.h"

#include "cliente/administracao/unFrmHierarquiaMenu.h"
#include "cliente/administracao/unFuncionalidades.h"
#include "cliente/administracao/unTipoUsuarioBrowse.h"
#include "cliente/administracao/unUsuariosBrowse.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"

namespace cliente {

namespace {
const char* const kTelas[] = {"TfrmUsuariosBrowse", "TfrmTipoUsuarioBrowse", "TfrmTipoUsuarioEmpresaBrowse",
                              "TFrmHierarquiaMenu", "TfrmFuncionalidades"};

// The screens need the session's module; without one (no login yet) nothing is made.
template <class Tela>
TFabricaFormulario ComModulo() {
  return [](QWidget* dono) -> TfrmFormSkin* {
    TdmPrincipal* dm = ServicosListas().Modulo;
    return dm ? new Tela(dono, *dm) : nullptr;
  };
}
template <class Tela>
TFabricaFormulario Lista() {
  return [](QWidget* dono) -> TfrmFormSkin* { return ServicosListas().Modulo ? new Tela(dono) : nullptr; };
}
}  // namespace

void RegistrarTelasUsuarios() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmUsuariosBrowse", Lista<TfrmUsuariosBrowse>());
  TfrmFormSkinMDI::RegistrarClasse("TfrmTipoUsuarioBrowse", Lista<TfrmTipoUsuarioBrowse>());
  TfrmFormSkinMDI::RegistrarClasse("TfrmTipoUsuarioEmpresaBrowse", Lista<TfrmTipoUsuarioEmpresaBrowse>());
  TfrmFormSkinMDI::RegistrarClasse("TFrmHierarquiaMenu", ComModulo<TFrmHierarquiaMenu>());
  TfrmFormSkinMDI::RegistrarClasse("TfrmFuncionalidades", ComModulo<TfrmFuncionalidades>());
}

void RemoverTelasUsuarios() {
  for (const char* c : kTelas) TfrmFormSkinMDI::RemoverClasse(c);
}

}  // namespace cliente
