#pragma once
// "Relatório de Hodômetro Macro x Hodômetro AVL": for the chosen vehicles over a day's hours or a
// period, every driver's start-of-shift macro with the odometer the driver typed beside the one
// the unit counted at that moment, and their difference, ordered by vehicle identifier.
#include <cstdint>
#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace cliente {

class TdmPrincipal;
class TPeriodoMotoristas;

class TfrmRelatorioHodometro : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioHodometro(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioHodometro() override;

  relatorios::TMolduraRelatorio* Moldura;
  QRadioButton* crbNoDia;
  QLineEdit* edtDiaDataIni;
  QSpinBox* spnDiaHoraIni;
  QSpinBox* spnDiaHoraFim;
  QRadioButton* crbPeriodoDatas;
  QLineEdit* edtPeriodoDataIni;
  QLineEdit* edtPeriodoDataFim;
  QSpinBox* spnPeriodoHoraIni;
  QSpinBox* spnPeriodoHoraFim;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  void edtDiaDataIniChange();
  void edtPeriodoDataIniChange();
  void edtPeriodoDataFimChange();
  void btnImprimirClick();

  // "hh:nn:ss" of an hour meter in seconds, every hour kept; zero stays "00:00:00".
  static std::string TextoHorimetro(int64_t segundos);
  // The printed difference: the text read back as a number (0 when it is none), "#.000".
  static std::string TextoDiferenca(const std::string& texto);

  // The local table the template prints (its last run's rows, by identifier).
  tabelas::Tabela& Hodometros() { return cdsHodometrosTodosVeiculos_; }

private:
  TdmPrincipal& dm_;
  TPeriodoMotoristas* periodos_ = nullptr;
  tabelas::Tabela cdsHodometrosTodosVeiculos_;
  std::unique_ptr<tabelas::Tabela> qryMacros_;
  // The row shading goes on from one print to the next for the window's life.
  int listras_ = 0;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
