#pragma once
// "Visitas por Veículo": one vehicle, a day with a visit period or a date range, and the areas,
// routes or itineraries whose customers count. The screen fetches the raw rows (stop events,
// alarms, candidate places, tracking history) and assembles the visits itself (uVisitasVeiculos),
// shows them on the map preview and prints "VISITAS POR VEÍCULO". The same screen opens as
// "Visitas por Veículo (Histórico)", a new window on every choice.
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/uVisitasVeiculos.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;

namespace cliente {

class TdmPrincipal;
class TRelatorioBandas;
class TfrmRelatorioPreview;

class TfrmRelatorioVisitasVeiculos : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioVisitasVeiculos(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioVisitasVeiculos() override;

  relatorios::TMolduraRelatorio* Moldura;
  QWidget* pnlConfig;
  QRadioButton* crbPeriodoVisita;
  QLineEdit* edtDataVisita;
  QComboBox* cbxPeriodoVisita;
  QLineEdit* edtHoraInicioVisita;
  QLineEdit* edtHoraTerminoVisita;
  QRadioButton* crbPeriodoDatas;
  QLineEdit* edtDataInicial;
  QLineEdit* edtHoraInicial;
  QLineEdit* edtDataFinal;
  QLineEdit* edtHoraFinal;
  QCheckBox* cbFiltraPermanencia;
  QLineEdit* edtPermanencia;
  QGroupBox* grbTabela;
  QWidget* pnlEscolhaTipoCliente;
  QRadioButton* crbArea;
  QRadioButton* crbRoteiro;
  QRadioButton* crbItinerario;
  QTableView* grdTipoCliente;
  QCheckBox* crbOrdemCronologica;
  QCheckBox* crbMostrarImagensAlarmes;
  QCheckBox* crbHistoricoSintetico;
  QCheckBox* crbNaoMostrarAlarmes;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  // The selection: at most one vehicle.
  const ServidorDataBase_Intf::ListaVeiculosPeriodo& ListaVeiculosPeriodo() const { return *lista_; }
  const ServidorDataBase_Intf::TVeiculosPeriodo* Entrada() const;

  // "A", "I" or "R" as the kind radio boxes stand.
  std::string TipoClienteSelecionado() const;

  void grdVeiculosCellClick(int linha);
  void crbAreaClick(QRadioButton* origem);
  void grdTipoClienteCellClick(int linha, int coluna);
  void grdTipoClienteTitleClick(int coluna);
  void FiltrarItinerarios();
  void AtualizarPeriodoVisita();
  void AtualizarPeriodoVeiculo();
  void AtualizarConfiguracaoVeiculo();
  void crbPeriodoVisitaClick();
  void dsPeriodosVisitaDataChange();
  // The triggers of the period routines (the edit left or changed).
  void edtDataVisitaChange(QLineEdit* origem);
  void edtHoraInicialExit(QLineEdit* origem);
  void edtDataInicialExit();
  // "Visualizar": the checks in their order, then the report.
  void btnImprimirClick();

  // The region table shown and its model.
  tabelas::Tabela* Regioes() { return regioes_; }
  ModeloTabela* ModeloRegioes() { return modeloRegioes_.get(); }
  // The visit rows of the last report (the layout's `cdsReferencia`) and its vehicle row.
  tabelas::Tabela& cdsReferencia() { return cdsReferencia_; }
  tabelas::Tabela& cdsVeiculo() { return cdsVeiculo_; }
  int QuantidadeParadas() const { return paradas_; }
  // The count labels of the last print: the caption and the value with its left position (mm).
  QString LegendaParadas() const { return legendaParadas_; }
  QString ValorParadas() const { return valorParadas_; }
  double EsquerdaValorParadas() const { return esquerdaParadas_; }

private:
  void FormClose();
  int LinhaAtual() const;
  int32_t VeiculoDaLinha(int linha) const;
  void MostrarRegioes(tabelas::Tabela* t);
  bool RegiaoMarcada(int linha) const;
  void MontarRelatorioVeiculosPeriodo();
  void CarregarPeriodos(int32_t operacao);
  void ImprimirRelatorio();
  void closeEvent(QCloseEvent* e) override;

  TdmPrincipal& dm_;
  std::unique_ptr<ServidorDataBase_Intf::ListaVeiculosPeriodo> lista_;
  tabelas::Tabela qryOperacao_, qryPeriodoVisita_;
  tabelas::Tabela qryClientesAreasPlano_, qryClientesRotasPlano_, qryClientesPorItinerario_;
  tabelas::Tabela* regioes_ = nullptr;
  std::unique_ptr<ModeloTabela> modeloRegioes_;
  int todasRegioes_ = 0;
  int linhaClicada_ = -1;
  tabelas::Tabela cdsVeiculo_, cdsReferencia_;
  std::vector<visitas::TCandidatoVisita> candidatos_;
  int paradas_ = 0;
  QString legendaParadas_, valorParadas_;
  double esquerdaParadas_ = 43;
  bool rodapeDistancia_ = false;
  std::unique_ptr<TfrmAguarde> aguarde_;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
