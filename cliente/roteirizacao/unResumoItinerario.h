#pragma once
// "Resumo da Rota": the routed itinerary's figures on three pages ("Google", "Calibrador",
// "Simulador": the road service's times, the calibrated speed table's, one average speed the user
// types), the simulation at that speed, the vehicle's consumption and fuel price edits; "&Salvar"
// hands the figures back to the map screen, which reads VelocidadeMediaSimulada,
// TempoTotalSimulado, ConsumoMedio and PrecoCombustivel.
#include <QPixmap>
#include <QString>

#include "cliente/base/unFormSkin.h"
#include "cliente/roteirizacao/uResumoItinerario.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace cliente::roteirizacao {

class TfrmResumoItinerario : public TfrmFormSkin {
  Q_OBJECT

public:
  // `rodoviario`: a road itinerary, whose "Google" page is hidden.
  TfrmResumoItinerario(QWidget* dono, bool rodoviario);

  // Filled by the map screen before showing, read back after "&Salvar".
  TResumoItinerario Figuras;

  void FormShow();
  void btnCalcularClick();
  bool ValidarCampos();
  void btnSalvarClick();

  QLabel *imgCategoria, *lblCategoriaDescricao, *lblKmVeiculo;
  QLabel *lblDistanciaTotal, *lblCustoTotal, *lblParadas, *lblClientes, *lblReferencias, *lblLocalidades, *lblDescanso;
  QLabel *lblPedagios, *lblCustoPedagio, *lblConsumoPrevisto, *lblCustoCombustivel;
  // Per page: total, stopped, at deliveries/collections, resting, moving.
  QLabel* lblTempos[3][5];
  QLineEdit *edtPrecoCombustivel, *edtConsumoMedio, *edtVelocidadeMediaSimulada;
  QTabWidget* pgcResumo;
  QPushButton *btnCalcular, *btnSalvar, *btnCancelar;

  // The category's picture (an empty one outside 1..14), drawn here: the vehicle with its axles.
  static QPixmap ImagemCategoria(int categoria);

private:
  void MostrarValores();
  bool rodoviario_;
};

}  // namespace cliente::roteirizacao
