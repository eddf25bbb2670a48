#pragma once
// "Veículos em Clientes/Referências por Histórico": the vehicles whose last stop lies at the chosen
// customers or references and that had been parked there longer than the scope at an instant,
// with the time they arrived; the arrival is walked back here through each vehicle's stopped
// positions (the place's area when it has one, else its radius).
#include <QString>

#include <memory>
#include <optional>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/uChegadaCliRef.h"
#include "componentes/Geo/unAreas.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace cliente {

class TdmPrincipal;

class TfrmRelVeiculoesEmClientesReferenciasHistorico : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelVeiculoesEmClientesReferenciasHistorico(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelVeiculoesEmClientesReferenciasHistorico() override;

  QLineEdit* edtData;
  QLineEdit* edtHora;
  QSpinBox* edtHorasScopo;
  QComboBox* cbxCliRef;
  QLineEdit* edtBusca;
  QPushButton* btnFiltrar;
  QTableView* grdResultado;
  QPushButton* btnVisualizar;
  QPushButton* btnCancelar;

  void cbxCliRefChange();
  void btnFiltrarClick();
  void grdResultadoCellClick(int linha, int coluna);
  void grdResultadoTitleClick(int coluna);
  void btnVisualizarClick();
  // The area of a customer ("C") or reference: its first area row's sector outline, else its
  // macro-sector's; none without an area row.
  std::optional<GPolygon> BuscarAreaCliRef(int32_t codigo, const std::string& tipo);

  // The two-day windows of a vehicle's stopped positions through `paradas`
  // ("RelVeiculosEmClienteReferenciaHistorico.Paradas"), the moving ones left out.
  static cliref::JanelaParadas JanelaParadas(tabelas::Tabela& paradas, int32_t veiculo);

  ModeloTabela& ModeloLista() { return *modelo_; }
  tabelas::Tabela& ListaAtual() { return *listas_[atual_]; }
  // The last run's arrivals, in print order.
  tabelas::Tabela& Relatorio() { return cdsRelatorio_; }
  // The instant asked for (date and hour of the panel); nothing when either is no date or time.
  std::optional<TDateTime> DataSolicitada() const;

private:
  void MostrarLista();

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> listas_[2];  // references, customers
  int atual_ = 0;
  bool todos_ = false;
  std::unique_ptr<ModeloTabela> modelo_;
  tabelas::Tabela cdsRelatorio_;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
