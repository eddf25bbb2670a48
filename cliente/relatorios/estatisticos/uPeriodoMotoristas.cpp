/*
 * Builds two rows of date and hour fields and keeps each row consistent while the user edits it.
 * Typing in a date runs one of the three public handlers, while an hour change runs a lambda set
 * up in the constructor. Both correct the neighbouring fields first and only then call `aoMudar`,
 * so the window reads corrected values. `ajustando_` is the shared guard: it is set around the
 * code's own hour changes so that they don't start the rules again. Windows read the result
 * through `Ler` or `DatasPeriodo`.
 */
#include "cliente/relatorios/estatisticos/uPeriodoMotoristas.h"

#include <QButtonGroup>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTime>
#include <QTimer>

#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace {

// The mask keeps its slashes even with no digit typed, so a blank field is recognised by `LerEdit`
// failing and not by an empty text. The width is measured on a sample one digit longer than a
// date.
QLineEdit* Data(QWidget* dono, const char* nome, const QDate& dia) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask("99/99/9999; ");
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance("00/00/00000") + 12);
  e->setText(dia.toString("dd/MM/yyyy"));
  return e;
}

QRadioButton* Radio(QWidget* dono, const char* nome, const char* texto) {
  auto* r = new QRadioButton(texto, dono);
  r->setObjectName(nome);
  return r;
}

// Empty when the text is not a readable date, which is the normal state halfway through typing;
// callers must test it before use.
std::optional<TDateTime> LerEdit(QLineEdit* e) { return relatorios::LerData(e->text().toStdString()); }

// Gives the same layout that `Data` writes, so the result can be put in an edit or compared with
// Qt's own text for a day. Qt spells the month `MM`, this formatter `mm`.
std::string TextoData(TDateTime d) { return plataforma::FormatDateTime("dd/mm/yyyy", d); }

}  // namespace

// The fields belong to `janela`, not to this object. They are filled before any signal is
// connected, so the starting values run none of the rules.
TPeriodoMotoristas::TPeriodoMotoristas(QWidget* janela, QGridLayout& grade) : QObject(janela), janela_(janela) {
  const QDate hoje = QDate::currentDate();
  const int agora = QTime::currentTime().hour();
  crbNoDia = Radio(janela, "crbNoDia", "No dia de");
  edtDiaDataIni = Data(janela, "edtDiaDataIni", hoje);
  spnDiaHoraIni = relatorios::NovoCampoHora(janela, "spnDiaHoraIni", 23, 0);
  spnDiaHoraFim = relatorios::NovoCampoHora(janela, "spnDiaHoraFim", 24, agora);
  crbPeriodoDatas = Radio(janela, "crbPeriodoDatas", "No período de");
  edtPeriodoDataIni = Data(janela, "edtPeriodoDataIni", hoje.addDays(-1));
  spnPeriodoHoraIni = relatorios::NovoCampoHora(janela, "spnPeriodoHoraIni", 23, 0);
  edtPeriodoDataFim = Data(janela, "edtPeriodoDataFim", hoje);
  spnPeriodoHoraFim = relatorios::NovoCampoHora(janela, "spnPeriodoHoraFim", 24, agora);
  int c = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{crbNoDia, edtDiaDataIni, new QLabel("das", janela), spnDiaHoraIni,
                                                    new QLabel("às ", janela), spnDiaHoraFim})
    grade.addWidget(w, 0, c++);
  c = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{crbPeriodoDatas, edtPeriodoDataIni, spnPeriodoHoraIni,
                                                    new QLabel("até", janela), edtPeriodoDataFim, spnPeriodoHoraFim})
    grade.addWidget(w, 1, c++);
  auto* grupo = new QButtonGroup(this);
  grupo->addButton(crbNoDia);
  grupo->addButton(crbPeriodoDatas);

  // `textEdited` fires for typing but not for `setText`, so a handler can rewrite the other date
  // without setting off that date's handler.
  connect(edtDiaDataIni, &QLineEdit::textEdited, this, [this] { DiaMudou(); });
  connect(edtPeriodoDataIni, &QLineEdit::textEdited, this, [this] { InicioPeriodoMudou(); });
  connect(edtPeriodoDataFim, &QLineEdit::textEdited, this, [this] { FimPeriodoMudou(); });
  // A start hour at or past the end is pulled to one below it: with the end at 8, choosing 10
  // gives 7. An end of 0 is left alone, as there is no hour below it. The inner `setValue` fires
  // this signal again, and the guard makes that call return, leaving one notice to the window.
  connect(spnDiaHoraIni, qOverload<int>(&QSpinBox::valueChanged), this, [this](int h) {
    if (ajustando_) return;
    if (h >= spnDiaHoraFim->value() && spnDiaHoraFim->value() > 0) {
      ajustando_ = true;
      spnDiaHoraIni->setValue(spnDiaHoraFim->value() - 1);
      ajustando_ = false;
    }
    Avisar();
  });
  connect(spnDiaHoraFim, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) {
    if (!ajustando_) Avisar();
  });
  // The hours go through a `THoras` because the rule needs the dates too. The edited field picks
  // the rule: `AcertarHorasPorInicio` here, `AcertarHorasPorFim` for the end hour.
  connect(spnPeriodoHoraIni, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) {
    if (ajustando_) return;
    relatorios::THoras h = HorasPeriodo();
    relatorios::AcertarHorasPorInicio(h);
    AplicarHorasPeriodo(h);
    Avisar();
  });
  connect(spnPeriodoHoraFim, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) {
    if (ajustando_) return;
    relatorios::THoras h = HorasPeriodo();
    relatorios::AcertarHorasPorFim(h);
    AplicarHorasPeriodo(h);
    Avisar();
  });
  auto habilitar = [this] {
    const bool dia = crbNoDia->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edtDiaDataIni, spnDiaHoraIni, spnDiaHoraFim}) w->setEnabled(dia);
    for (QWidget* w :
         std::initializer_list<QWidget*>{edtPeriodoDataIni, edtPeriodoDataFim, spnPeriodoHoraIni, spnPeriodoHoraFim})
      w->setEnabled(!dia);
  };
  // One button is enough to listen to: the group is exclusive, so choosing either button toggles
  // this one. The fields are enabled before the callback, which may then use them.
  connect(crbNoDia, &QRadioButton::toggled, this, [this, habilitar](bool) {
    habilitar();
    if (aoTrocarGrupo) aoTrocarGrupo();
  });
  crbNoDia->setChecked(true);
  habilitar();
  for (QLineEdit* e : {edtDiaDataIni, edtPeriodoDataIni, edtPeriodoDataFim}) e->installEventFilter(this);
}

// Runs at each keystroke and does nothing until the date can be read. It calls `aoMudar` directly,
// so a date change is reported even while `Ativo` is false.
void TPeriodoMotoristas::DiaMudou() {
  const auto d = LerEdit(edtDiaDataIni);
  if (!d) return;
  // A day other than today ends at its last hour.
  if (TextoData(*d) != QDate::currentDate().toString("dd/MM/yyyy").toStdString()) {
    // Without the guard the hour's own signal would notify the window here, before the start hour
    // below has been checked against the new end.
    ajustando_ = true;
    spnDiaHoraFim->setValue(UltimaHoraDia);
    ajustando_ = false;
  }
  if (spnDiaHoraIni->value() >= spnDiaHoraFim->value() && spnDiaHoraFim->value() > 0) {
    ajustando_ = true;
    spnDiaHoraIni->setValue(spnDiaHoraFim->value() - 1);
    ajustando_ = false;
  }
  if (aoMudar) aoMudar();
}

void TPeriodoMotoristas::InicioPeriodoMudou() {
  const auto di = LerEdit(edtPeriodoDataIni);
  if (!di) return;
  // A new start date is the end date too (whatever the end was, or only when it passes it).
  const auto df = LerEdit(edtPeriodoDataFim);
  // Must come before `HorasPeriodo`, which reads the dates back from the edits. With
  // `FimSegueInicio` off, a start of 10/05 moves an end of 08/05 to 10/05 but leaves 12/05 as it
  // is.
  if (FimSegueInicio || !df || *di > *df) edtPeriodoDataFim->setText(QString::fromStdString(TextoData(*di)));
  relatorios::THoras h = HorasPeriodo();
  relatorios::AcertarHorasPorInicio(h);
  AplicarHorasPeriodo(h);
  if (aoMudar) aoMudar();
}

// Mirrors the start's handler, except that the start moves only when the end falls before it. Both
// dates must be readable, as there is nothing to compare otherwise.
void TPeriodoMotoristas::FimPeriodoMudou() {
  const auto di = LerEdit(edtPeriodoDataIni), df = LerEdit(edtPeriodoDataFim);
  if (!di || !df) return;
  if (*df < *di) edtPeriodoDataIni->setText(QString::fromStdString(TextoData(*df)));
  relatorios::THoras h = HorasPeriodo();
  relatorios::AcertarHorasPorFim(h);
  AplicarHorasPeriodo(h);
  if (aoMudar) aoMudar();
}

void TPeriodoMotoristas::Avisar() {
  if (Ativo && aoMudar) aoMudar();
}

// Only watches: the event still goes on to the edit, which needs it to finish losing the focus. A
// disabled edit is skipped, so the group not in use cannot raise a message.
bool TPeriodoMotoristas::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusOut)
    for (QLineEdit* edit : {edtDiaDataIni, edtPeriodoDataIni, edtPeriodoDataFim})
      if (o == edit && edit->isEnabled() && !LerEdit(edit)) {
        Mensagem(edit == edtPeriodoDataFim ? "Data final inválida!" : "Data inicial inválida!", janela_);
        // The focus is still changing at this point, so giving it back waits for the event loop.
        // Passing `edit` as context cancels the call if the edit is destroyed first.
        QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        break;
      }
  return QObject::eventFilter(o, e);
}

// For a single day both dates come from the same edit. The hours are written even when a date
// could not be read.
void TPeriodoMotoristas::Ler(relatorios::THoras& h) const {
  const bool dia = crbNoDia->isChecked();
  const auto di = LerEdit(dia ? edtDiaDataIni : edtPeriodoDataIni);
  const auto df = LerEdit(dia ? edtDiaDataIni : edtPeriodoDataFim);
  if (di) h.DataInicial = *di;
  if (df) h.DataFinal = *df;
  h.HoraInicial = (dia ? spnDiaHoraIni : spnPeriodoHoraIni)->value();
  h.HoraFinal = (dia ? spnDiaHoraFim : spnPeriodoHoraFim)->value();
}

// Reads the period's edits whichever group is checked.
std::optional<relatorios::TPeriodo> TPeriodoMotoristas::DatasPeriodo() const {
  const auto di = LerEdit(edtPeriodoDataIni), df = LerEdit(edtPeriodoDataFim);
  if (!di || !df) return std::nullopt;
  return relatorios::TPeriodo{*di, *df};
}

relatorios::THoras TPeriodoMotoristas::HorasPeriodo() const {
  const auto di = LerEdit(edtPeriodoDataIni), df = LerEdit(edtPeriodoDataFim);
  // Unreadable dates adjust nothing.
  if (!di || !df) return {0, 1, spnPeriodoHoraIni->value(), spnPeriodoHoraFim->value()};
  return {*di, *df, spnPeriodoHoraIni->value(), spnPeriodoHoraFim->value()};
}

// Both hours are set under one guard; otherwise the first `setValue` would run the rules on one
// new hour and one old one. Only the hours are written back, not the dates in `h`.
void TPeriodoMotoristas::AplicarHorasPeriodo(const relatorios::THoras& h) {
  ajustando_ = true;
  spnPeriodoHoraIni->setValue(h.HoraInicial);
  spnPeriodoHoraFim->setValue(h.HoraFinal);
  ajustando_ = false;
}

}  // namespace cliente
