#pragma once
// "Programação de Escalas": one driver's days of a month roster on a month calendar (Sunday
// first, up to six week rows), the shift start and its duration. Made by the month roster editor
// with the year and month texts; DiasSelecionados and the two times are filled before showing and
// read after OK.
#include <set>

#include "cliente/base/unFormSkin.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace cliente {

class TfrmEscalaProgramacao : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmEscalaProgramacao(QWidget* dono, const QString& ano, const QString& mes);

  std::set<int> DiasSelecionados;
  QGroupBox* grbMes;
  QTableWidget* grdCalendario;
  QLineEdit *edtInicioTurno, *edtDuracao;
  QCheckBox *ckPares, *ckImpares, *ckDesmarcar;
  QPushButton *btnCancelar, *btnOk;

  // A calendar cell chosen: its day leaves the selection when in it, else joins it.
  void SelecionarCelula(int linha, int coluna);
  void btnOkClick();
  // The calendar's marks and "Ok" after a change made from outside (the caller's days).
  void Atualizar();

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  int ano_ = 0, mes_ = 0;
  // A key is being handled by the calendar: the cell it moves to is chosen as a click would be.
  bool teclado_ = false;
};

}  // namespace cliente
