#pragma once
// The itineraries of an operation (TfrmItinerariosOperacaoBrowse, "Listagem de Itinerários"),
// embedded in the operation editor's tab "Itinerarios"; its editor is TfrmItinerariosOperacaoEdit.
#include "cliente/cadastros/operacao/unAreaBrowse.h"

namespace cliente {

class TfrmItinerariosOperacaoBrowse : public TfrmOperacaoListaBrowse {
  Q_OBJECT

public:
  explicit TfrmItinerariosOperacaoBrowse(QWidget* dono);
};

void RegistrarItinerariosOperacao();

}  // namespace cliente
