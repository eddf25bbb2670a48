#pragma once
// "Periódicos": every periodic position the chosen vehicles sent over a day's range of hours,
// with the odometer the server computes for each record from the unit's pulse count, one vehicle
// per page.
#include <cstdint>
#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace cliente {

class TdmPrincipal;

class TfrmRelatorioPeriodico : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioPeriodico(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioPeriodico() override;

  relatorios::TMolduraRelatorio* Moldura;
  QLineEdit* edtDiaDataIni;
  QSpinBox* spnDiaHoraIni;
  QSpinBox* spnDiaHoraFim;
  QComboBox* cmbDiaHoraIni;
  QComboBox* cmbDiaHoraFim;
  QCheckBox* chkTrazerZerados;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  // A valid day other than today moves the end hour to 24; a start hour not below the end hour
  // becomes the end hour - 1.
  void edtDiaDataIniChange();
  void edtDiaDataIniExit();
  void btnImprimirClick();

  // "hh:nn:ss" of an hour meter in seconds, every hour kept; "0" for zero.
  static std::string TextoHorimetro(int64_t segundos);
  // The printed odometer: -1 (not computable) prints "0", any other value "#.000".
  static std::string TextoHodometro(double km);

  // The local table the template prints (its last run's rows).
  tabelas::Tabela& Periodicos() { return cdsPeriodicosTodosVeiculos_; }

private:
  bool eventFilter(QObject* o, QEvent* e) override;

  TdmPrincipal& dm_;
  tabelas::Tabela cdsPeriodicosTodosVeiculos_;
  std::unique_ptr<tabelas::Tabela> qryPeriodicos_;
  bool fim24_ = false;
  TDateTime dataFim_ = 0;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
