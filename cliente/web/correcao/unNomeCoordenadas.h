#pragma once
// The name and password prompt: asks for the name of calibration coordinates and correction
// areas, or, captioned "Autenticação", for the password of the correction-areas lock. It checks
// only that the field of its mode is filled; the caller compares the password and frees it.
#include <QString>

#include "cliente/base/unFormSkin.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace cliente::web {

class TFrmNomeCoordenadas : public TfrmFormSkin {
  Q_OBJECT

public:
  static const QString kTituloNome;   // "Nome das Coordenadas": name mode
  static const QString kTituloSenha;  // "Autenticação": password mode

  explicit TFrmNomeCoordenadas(QWidget* dono);

  // Password mode: caption "Autenticação", label "Senha", button "Ok", the password field shown
  // and the name field hidden.
  void ModoSenha();

  QString Nome() const;
  QString Senha() const;

  QLabel* labelNome;
  QLineEdit* edtNome;
  QLineEdit* edtPassw;
  QPushButton* btnCancelar;
  QPushButton* btnSalvar;

protected:
  // Closing hides the dialog only: its caller still reads it and frees it.
  void AoFechar() override {}

private:
  void btnSalvarClick();
};

}  // namespace cliente::web
