/*
 * Connects the travel-plan screens to the rest of the client. Three forms are registered with the
 * main window under their class names, and two factory hooks receive functions that create the
 * plan editor and the model-plan list. RemoverPlanosViagem undoes the same five entries, so the
 * two functions must change together.
 */
#include "cliente/planejamento/planos/uRegistroPlanos.h"

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uFabricaPlanosModelo.h"
#include "cliente/comum/unFiltroOperacoesPLV.h"
#include "cliente/planejamento/planos/unPendenciasBrowse.h"
#include "cliente/planejamento/planos/unPlanoViagemBrowse.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"

namespace cliente {

void RegistrarPlanosViagem() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmFiltroOperacoesPLV",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmFiltroOperacoesPLV(dono); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmPlanoViagemBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmPlanoViagemBrowse(dono); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmPendenciasBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmPendenciasBrowse(dono); });
  // The plan list's "Novo", "Editar" and "Visualizar" open the plan editor.
  FabricaPlanoViagemEdita() = [](QWidget* dono, int codigo, const QVariantList& valores,
                                 int modo) -> TfrmFormSkinEdit* {
    // Created with the given owner as parent; code, key values and mode pass through unchanged.
    return new TfrmPlanoViagemEdita(dono, codigo, valores, modo);
  };
  // The operation editor's travel-plan tab: the model plans of its operation and technology.
  FabricaPlanosModelo() = [](QWidget* dono, int operacao, int tecnologia) -> TfrmFormSkin* {
    // The operation, the technology and the final true set this list apart from the one registered
    // by name, which gets only an owner.
    return new TfrmPlanoViagemBrowse(dono, operacao, tecnologia, true);
  };
}

void RemoverPlanosViagem() {
  TfrmFormSkinMDI::RemoverClasse("TfrmFiltroOperacoesPLV");
  TfrmFormSkinMDI::RemoverClasse("TfrmPlanoViagemBrowse");
  TfrmFormSkinMDI::RemoverClasse("TfrmPendenciasBrowse");
  // Both hooks stay null until RegistrarPlanosViagem runs again.
  FabricaPlanoViagemEdita() = nullptr;
  FabricaPlanosModelo() = nullptr;
}

}  // namespace cliente
