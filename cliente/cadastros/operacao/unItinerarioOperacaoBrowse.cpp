#include "cliente/cadastros/operacao/unItinerarioOperacaoBrowse.h"

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/cadastros/operacao/unItinerarioOperacaoEdit.h"

namespace cliente {

TfrmItinerariosOperacaoBrowse::TfrmItinerariosOperacaoBrowse(QWidget* dono)
    : TfrmOperacaoListaBrowse(dono, "TfrmItinerariosOperacaoBrowse", "OperacoesItinerarios.Browse", "CODIGOOPERACOES") {
  setWindowTitle("Listagem de Itinerários");
  TituloRelatorio = windowTitle();
  TitulosColunasRelatorio.insert("DESCRICAO", "Desc");
  // The editor belongs to the list, so that it finds the operation editor the list is in.
  SetFormEdicao([this](QWidget*) -> TfrmFormSkinEdit* { return new TfrmItinerariosOperacaoEdit(this); });
}

void RegistrarItinerariosOperacao() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmItinerariosOperacaoBrowse", [](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmItinerariosOperacaoBrowse(dono);
  });
  RegistrarItinerariosOperacaoEdit();
}

}  // namespace cliente
