#pragma once
// "Road Show": the road-show import batches of one operation (asked first, with the operation
// chooser of the plan screens), how many live itineraries each holds there, a new import and the
// import screen on a batch. Deleting a batch marks its itineraries deleted.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmItinerarioRoadShowBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmItinerarioRoadShowBrowse(QWidget* dono);
  ~TfrmItinerarioRoadShowBrowse() override;

  int Operacao() const { return operacao_; }

  // "Novo": a new import, modally; the list is refreshed afterwards, whatever happened.
  void actNovoImportacao();
  // "Editar" and a double click: the import screen on the batch (one at a time), modally.
  void AbrirImportacao(int codigo);
  void Imprimir() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void FormCreate();

  int operacao_ = 0;
  bool mostrado_ = false;
};

// Puts "Road Show" in the screen factory.
void RegistrarTelasRoadShow();

}  // namespace cliente
