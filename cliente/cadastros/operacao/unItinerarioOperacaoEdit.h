#pragma once
// An operation's itinerary (TfrmItinerariosOperacaoEdit, "Edição de Itinerários"): a named list of
// the operation's customers, each with its visit programming, on the customer-group dual list.
// A customer is in at most one live itinerary, of any operation: one already in one is never
// offered. The customers' visit times ("OperacoesItinerarios.ProgramacaoHorario", one detail per
// chosen customer) are read and saved with the itinerary.
#include <memory>

#include "cliente/cadastros/operacao/unAreaEdita.h"

namespace cliente {

class TfrmItinerariosOperacaoEdit : public TfrmClientesGrupoEdita {
  Q_OBJECT

public:
  explicit TfrmItinerariosOperacaoEdit(QWidget* dono);
  ~TfrmItinerariosOperacaoEdit() override;
  tabelas::Tabela& qryProgramacaoHorario() { return *programacao_; }

private:
  std::unique_ptr<tabelas::Tabela> programacao_;
};

void RegistrarItinerariosOperacaoEdit();

}  // namespace cliente
