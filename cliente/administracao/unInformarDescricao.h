#pragma once
// The description dialog: one text (upper case, at most 64 characters), "Salvar" and "Cancelar".
// The screens that ask the user for a short text use it.
#include "cliente/base/unFormSkin.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace cliente {

class TfrmInformarDescricao : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmInformarDescricao(QWidget* dono);

  QLineEdit* edtDescricao;
  QCheckBox* chkEnviarTodos;  // "Enviar Todos Veículos da Operação", hidden here
  QPushButton *btnSalvar, *btnCancelar;

protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace cliente
