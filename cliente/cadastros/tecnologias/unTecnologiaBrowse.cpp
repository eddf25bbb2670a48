/*
 * Sets up the technology list on the shared browse form: it supplies the editor, switches off
 * search and print, and puts its own handler on the delete action, which runs the base delete and
 * then tells the data module which technology went.
 */
#include "cliente/cadastros/tecnologias/unTecnologiaBrowse.h"

#include <QAction>

#include "cliente/cadastros/tecnologias/unTecnologiaEdit.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

TfrmTecnologiaBrowse::TfrmTecnologiaBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmTecnologiaBrowse", "Tecnologias.Browse") {
  setWindowTitle("Tecnologias");
  SetFormEdicao([](QWidget* d) { return new TfrmTecnologiaEdit(d); });
  for (TbsSkinSpeedButton* b : {btnBusca, btnImprimir}) {
    b->DefinirPermitido(false);
    b->hide();
  }
  // Without this, a handler already tied to this form would run beside the new one on the same
  // click.
  disconnect(actApagar, &QAction::triggered, this, nullptr);
  connect(actApagar, &QAction::triggered, this, [this] { actApagarTecnologia(); });
}

void TfrmTecnologiaBrowse::actApagarTecnologia() {
  // The key is read before the delete, since the cursor may stand on another row afterwards; an
  // empty list gives 0 and no notice.
  const auto& v = tblLista().Ativa() && !tblLista().Vazia() ? tblLista().ValorCampo("CODIGO") : tabelas::Valor();
  const int codigo = v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro());
  actApagarExecute();
  // Gone from the list: the server drops it from the technologies it keeps.
  if (codigo && tblLista().Ativa() && !tblLista().Localizar("CODIGO", {tabelas::Valor(codigo)}))
    if (auto* dm = ServicosListas().Modulo) dm->NotificarAlterouTecnologia(codigo);
}

void RegistrarTecnologias() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmTecnologiaBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmTecnologiaBrowse(dono); });
}

void RemoverTecnologias() { TfrmFormSkinMDI::RemoverClasse("TfrmTecnologiaBrowse"); }

}  // namespace cliente
