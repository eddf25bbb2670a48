#pragma once
// TFrmJustificativaAlarme ("Justificativa Alarme"): the modal dialog in which the dispatcher
// writes the description and the observations that finalise one or more alarms. It only collects
// the two texts: saving sets the result to OK and nothing else (no table, no close question),
// Esc cancels, and Enter moves to the next control in the memo too. The callers pre-fill it and
// read it back with GetDescricao and GetObservacao.
#include <QString>

#include "cliente/base/unFormSkinEdit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace cliente::alarmes {

class TFrmJustificativaAlarme : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TFrmJustificativaAlarme(QWidget* dono);

  QLabel* lblOperacao;
  QLineEdit* edtDescricao;
  QLabel* bsSkinStdLabel1;
  QPlainTextEdit* edtObs;

  QString GetDescricao() const;
  QString GetObservacao() const;
  void actGravarExecute() override;

protected:
  bool PodeFechar() override { return true; }
  bool eventFilter(QObject* alvo, QEvent* e) override;
};

}  // namespace cliente::alarmes
