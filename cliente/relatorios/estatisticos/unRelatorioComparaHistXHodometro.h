#pragma once
// "Relatório Comparativo Histórico x Hodômetro": vehicle by vehicle and window by window (about
// a day each), the distance the unit's odometer counted beside the distance along the stored
// history positions, listing the windows whose two distances disagree by the chosen percentages
// or in which the vehicle stood still, grouped by vehicle with totals.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

namespace comparativo {

// The analysis windows from the first day at the start hour to the last day at the end hour (24:
// 00:00 of the next day): the first runs to the first day's next occurrence of the end time, each
// later one a day on, the last one ending at the limit.
std::vector<relatorios::TPeriodo> Janelas(TDateTime diaInicial, int horaInicial, TDateTime diaFinal, int horaFinal);

// The history distance in whole metres: each consecutive pair's distance rounded (a half to the
// even neighbour), then summed. Points are (latitude, longitude) in millionths of a degree.
int64_t DistanciaHistorico(const std::vector<std::pair<int32_t, int32_t>>& pontos);

struct TCriterios {
  int HodometroMaiorIgual = 0;  // %, 0 ignores it
  int HistoricoMaiorIgual = 0;  // %, 0 ignores it
  int KmSuperior = 0;
  bool ListarParados = false;
};
struct TResultadoJanela {
  bool Listar = false;
  bool Parado = false;
  double Historico = 0;             // km
  std::optional<double> Diferenca;  // (odometer - history) / history * 100, with history above 0 m
};
// One window: the odometer distance (km) and the history distance (m).
TResultadoJanela Comparar(double hodometro, int64_t metros, const TCriterios& c);

}  // namespace comparativo

class TfrmRelatorioComparaHistXHodometro : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioComparaHistXHodometro(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioComparaHistXHodometro() override;

  relatorios::TMolduraRelatorio* Moldura;
  QLineEdit* edtDataInicial;
  QLineEdit* edtDataFinal;
  QSpinBox* spnPeriodoHoraIni;
  QSpinBox* spnPeriodoHoraFim;
  QComboBox* cmbPeriodoHoraIni;
  QComboBox* cmbPeriodoHoraFim;
  QSpinBox* spnedtHodMaiorIgual;
  QSpinBox* spnedtHistMaiorIgual;
  QSpinBox* spnedtKmSuperior;
  QCheckBox* chkListarVeiculosParados;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  // The period rules: a first day past the last takes the last along and a last day before the
  // first takes the first; on one day, a start (day or hour) change moves an end hour not above
  // the start hour to start + 1, an end change a start hour not below the end hour to end - 1.
  void AcertarPeriodo(bool inicioMudou);
  void btnImprimirClick();
  // The memo of the page header, from the window's fields.
  std::string TextoCabecalho() const;

private:
  TdmPrincipal& dm_;
  tabelas::Tabela cdsComparativo_;
  std::unique_ptr<tabelas::Tabela> qryHodometro_, qryHistorico_;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
