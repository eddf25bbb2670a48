#pragma once
// A valid value of a terminal image's field: value, description, outside key and position.
#include "cliente/macros/imagens/unImagensTRFuncoesEdita.h"

namespace cliente {

class TfrmImagensTRValorValidoEdita : public TfrmImagensTRNoEdita {
  Q_OBJECT

public:
  explicit TfrmImagensTRValorValidoEdita(QWidget* dono);
  QGroupBox* gbValorValido;
  QLineEdit *edtValor, *edtChaveEstrangeira;
  QPushButton *btnSalvar, *btnCancelar;
  void btnSalvarClick();
};

}  // namespace cliente
