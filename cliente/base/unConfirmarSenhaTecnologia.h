#pragma once
// The small password dialog several screens use as a lock before a protected action: the
// caller shows it modally and, after OK, compares EdtSenha with its own lock's setting
// (SenhaSegurancaConfere, cliente/base/uSeguranca.h). The operation editor adds an activation
// date and time, which must then be valid before the dialog closes.
#include "cliente/base/unFormSkin.h"

class QLineEdit;
class QPushButton;

namespace cliente {

class TfrmConfirmarSenhaTecnologia : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmConfirmarSenhaTecnologia(QWidget* dono);

  QLineEdit* EdtSenha;
  QPushButton* btnSalvar;
  QPushButton* btnCancelar;
  // Created by the operation editor when it needs them ("dd/mm/yyyy", "hh:nn").
  QLineEdit* EdtDataAtivacao = nullptr;
  QLineEdit* EdtHoraAtivacao = nullptr;
  void CriarCamposAtivacao();

  void btnSalvarClick();

protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace cliente
