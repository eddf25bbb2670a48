#pragma once
// "Estatístico Produção Encharutador": per checked vehicle and per day of a day's hours or a
// period, the packets the compaction equipment made and the ignition, engine and high-speed hour
// meters, with the packets and hour meters by hour in two charts.
#include <QString>

#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/uProducaoEncharutador.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace cliente {

class TdmPrincipal;

class TfrmRelatorioEstatisticoProducaoEncharutador : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioEstatisticoProducaoEncharutador(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioEstatisticoProducaoEncharutador() override;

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

  void btnImprimirClick();

  // The day sections of the last print, in print order.
  tabelas::Tabela& Dias() { return cdsVeiculos_; }

private:
  TdmPrincipal& dm_;
  tabelas::Tabela cdsVeiculos_;
  std::vector<producao::TDiaProducao> dias_;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
