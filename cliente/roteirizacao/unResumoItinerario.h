#pragma once
// "Resumo da Rota": the routed itinerary's figures on three pages ("Google", "Calibrador",
// "Simulador": the road service's times, the calibrated speed table's, one average speed the user
// types), the simulation at that speed, the vehicle's consumption and fuel price edits; "&Salvar"
// hands the figures back to the map screen, which reads VelocidadeMediaSimulada,
// TempoTotalSimulado, ConsumoMedio and PrecoCombustivel.
#include <QByteArray>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "cliente/base/unFormSkin.h"
#include "cliente/roteirizacao/uResumoItinerario.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace cliente {
class IRelatorio;
class TRelatorioBandas;
}  // namespace cliente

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
  // "&Imprimir": the summary of the page shown ("Rota não Simulada" for a "Simulador" page
  // without a simulation), through `Exibir` (the preview by default).
  void btnImprimirClick();
  std::unique_ptr<TRelatorioBandas> CriarImpressao();
  std::function<void(IRelatorio&)> Exibir;
  // The company logo, asked once before the first printout.
  std::function<QByteArray()> Logo;
  // The map screen's departure (the printout's date).
  TDateTime HoraPartida = 0;

  QLabel *imgCategoria, *lblCategoriaDescricao, *lblKmVeiculo;
  QLabel *lblDistanciaTotal, *lblCustoTotal, *lblParadas, *lblClientes, *lblReferencias, *lblLocalidades, *lblDescanso;
  QLabel *lblPedagios, *lblCustoPedagio, *lblConsumoPrevisto, *lblCustoCombustivel;
  // Per page: total, stopped, at deliveries/collections, resting, moving.
  QLabel* lblTempos[3][5];
  QLineEdit *edtPrecoCombustivel, *edtConsumoMedio, *edtVelocidadeMediaSimulada;
  QTabWidget* pgcResumo;
  QPushButton *btnCalcular, *btnImprimir, *btnSalvar, *btnCancelar;
  tabelas::Tabela cdsResumo{"cdsResumo"};

  // The category's picture (an empty one outside 1..14), drawn here: the vehicle with its axles.
  static QPixmap ImagemCategoria(int categoria);

private:
  void MostrarValores();
  bool rodoviario_;
  std::optional<QByteArray> logo_;
};

}  // namespace cliente::roteirizacao
