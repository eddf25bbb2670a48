#pragma once
// "Relatório de Histórico": the history positions (time, speed) of the chosen vehicles for one day
// between two whole hours, a block per vehicle and operation. A vehicle may be chosen once per
// operation; an end hour of 24 reads up to 00:00 of the next day and prints as the day's 24:00.
#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace cliente {

class TdmPrincipal;

class TfrmRelatorioHistorico : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioHistorico(QWidget* dono, TdmPrincipal& dm);

  relatorios::TMolduraRelatorio* Moldura;
  QLineEdit* edtDiaDataIni;
  QComboBox* cmbDiaHoraIni;
  QComboBox* cmbDiaHoraFim;
  QSpinBox* spnDiaHoraIni;
  QSpinBox* spnDiaHoraFim;
  QCheckBox* chkCoordenadasLocalizadas;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  void btnImprimirClick();
  // The day rules: a day other than today ends at 24; a start hour not below the end hour becomes
  // the end hour - 1.
  void edtDiaDataIniChange();
  void spnDiaHoraIniChange();

  // The period asked for by the last print.
  relatorios::TPeriodo UltimoPeriodo() const { return ultimo_; }

private:
  TdmPrincipal& dm_;
  tabelas::Tabela cdsHistoricosTodosVeiculos_;
  relatorios::TLogoTemplate logo_;
  relatorios::TPeriodo ultimo_;
};

}  // namespace cliente
