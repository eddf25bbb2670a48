#pragma once
// "Cadastro de Itinerários": the vehicles of one operation that the user's control groups hold,
// each with how many live itineraries it has there. The operation is asked first (the operation
// chooser of the plan screens); opening a vehicle shows its itinerary list.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmItinerarioVeiculoBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmItinerarioVeiculoBrowse(QWidget* dono);
  ~TfrmItinerarioVeiculoBrowse() override;

  // The chosen operation (0: the chooser was cancelled) and its text.
  int Operacao() const { return operacao_; }
  QString NomeOperacao() const { return nomeOperacao_; }

  // "Editar": the vehicle's itinerary list, modally, with the operation, the vehicle, its label
  // and the operation's name; the list is refreshed on its row afterwards.
  void actEditaItinerario();

protected:
  void showEvent(QShowEvent* e) override;

private:
  void FormCreate();
  void FormShow();
  void qryVeiculosOperacaoBeforeOpen();

  int operacao_ = 0;
  QString nomeOperacao_;
  bool mostrado_ = false;
};

// Puts both itinerary screens in the screen factory.
class TdmPrincipal;
// The list and the planner; the planner calculates and shows the map on the given data module.
void RegistrarTelasItinerarios(TdmPrincipal* dm = nullptr);

}  // namespace cliente
