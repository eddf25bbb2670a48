#pragma once
// TfrmProgramarTurnos ("Programação de Turnos"): the shift of a customer's control post: its
// duration in hours, the passing frequency, the minimum permanence and the start (times of day).
// "Confirmar" (OK) checks the four; "Apagar" (Cancel) removes the shift after asking; "Cancelar"
// ("Fechar" when read only) changes nothing (Abort).
#include "cliente/base/unFormSkin.h"

class QLineEdit;
class QPushButton;

namespace cliente {

class TfrmProgramarTurnos : public TfrmFormSkin {
  Q_OBJECT

public:
  // Times as fractions of a day; a value of 0 leaves its field empty.
  TfrmProgramarTurnos(QWidget* dono, int duracao, int frequencia, double permanencia, double inicio, bool editavel);

  QLineEdit *edtDuracao, *edtFrequencia, *edtPermanenciaMinima, *edtInicio;
  QPushButton *btnOk, *btnApagar, *btnCancelar;

  // "Cancelar"/"Fechar", Esc or the window closed: nothing changes.
  static constexpr int kAbortar = 3;
  void reject() override { done(kAbortar); }

  // After "Confirmar".
  int Duracao = 0, Frequencia = 0;
  double PermanenciaMinima = 0, Inicio = 0;

  void btnOkClick();
  void btnApagarClick();
};

}  // namespace cliente
