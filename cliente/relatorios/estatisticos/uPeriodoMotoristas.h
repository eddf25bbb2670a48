#pragma once
// The period fields the driver windows share (statistics, ranking, the roster variant): "No dia de"
// with its two hours, "No período de" with its dates and hours, and their rules. A day other than
// today ends at 23 (`UltimaHoraDia`); a day's start hour stays below its end; a new period start date becomes the
// end date too and an end date before the start takes the start along; the period hours keep their
// order on one day; leaving a date edit with an unreadable date says so and gives the focus back.
// Every change of a date, and of an hour once `Ativo` is set, tells the window through `aoMudar`.
#include <QObject>

#include <functional>

#include "cliente/relatorios/comum/uPeriodoRelatorio.h"

class QGridLayout;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace cliente {

class TPeriodoMotoristas : public QObject {
  Q_OBJECT

public:
  // The fields are made as `janela`'s children, laid out in `grade`'s first two rows.
  TPeriodoMotoristas(QWidget* janela, QGridLayout& grade);

  QRadioButton* crbNoDia;
  QLineEdit* edtDiaDataIni;
  QSpinBox* spnDiaHoraIni;
  QSpinBox* spnDiaHoraFim;
  QRadioButton* crbPeriodoDatas;
  QLineEdit* edtPeriodoDataIni;
  QLineEdit* edtPeriodoDataFim;
  QSpinBox* spnPeriodoHoraIni;
  QSpinBox* spnPeriodoHoraFim;

  // A date or hour changed (hours only once `Ativo`).
  std::function<void()> aoMudar;
  // The group switched ("No dia de" or "No período de"); the fields are enabled already.
  std::function<void()> aoTrocarGrupo;
  bool Ativo = false;
  // The end hour a day other than today takes (the odometer report reaches the day's end, 24).
  int UltimaHoraDia = 23;
  // A new period start date always becomes the end date too; off, the end date follows only a
  // start that passes it.
  bool FimSegueInicio = true;

  // The date edits' changes (typed, or called as the windows' own handlers).
  void DiaMudou();
  void InicioPeriodoMudou();
  void FimPeriodoMudou();

  // The checked group's dates and hours; an unreadable date keeps `h`'s.
  void Ler(relatorios::THoras& h) const;
  // The period group's dates, unread when either is unreadable.
  std::optional<relatorios::TPeriodo> DatasPeriodo() const;

private:
  bool eventFilter(QObject* o, QEvent* e) override;
  relatorios::THoras HorasPeriodo() const;
  void AplicarHorasPeriodo(const relatorios::THoras& h);
  void Avisar();

  QWidget* janela_;
  bool ajustando_ = false;
};

}  // namespace cliente
