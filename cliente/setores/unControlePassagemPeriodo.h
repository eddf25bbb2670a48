#pragma once
// TfrmControlePassagemPeriodo ("Informe o período"): the start and end of a passage
// verification, each a date and a time; OK only for valid, ordered, different times.
#include "cliente/base/unFormSkin.h"
#include "plataforma/base/datahora.h"

class QLineEdit;
class QPushButton;

namespace cliente {

class TfrmControlePassagemPeriodo : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmControlePassagemPeriodo(QWidget* dono);

  QLineEdit *edtDataInicio, *edtHoraInicio, *edtDataFim, *edtHoraFim;
  QPushButton *btnOK, *btnCancelar;

  // The date box's date plus the time box's time; nullopt when either does not read.
  std::optional<TDateTime> Inicio() const;
  std::optional<TDateTime> Fim() const;
  void SetInicio(TDateTime valor);
  void SetFim(TDateTime valor);
  void btnOKClick();

protected:
  bool eventFilter(QObject* objeto, QEvent* e) override;
};

}  // namespace cliente
