#pragma once
// The customer type editor ("ClientesTipos.Tipos"): name, colours, map icon and the companies the
// type is released to.
#include "cliente/cadastros/uTipoIconeEdit.h"

namespace cliente {

class TfrmClientesTiposEdit : public TfrmTipoIconeEdit {
  Q_OBJECT

public:
  explicit TfrmClientesTiposEdit(QWidget* dono);
};

}  // namespace cliente
