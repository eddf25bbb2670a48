#pragma once
// "Relatório de Visitas por Histórico de Veículo": one entry per checked vehicle, each with its own
// day or date range, visit period, list kind and areas or routes, shown again when the cursor comes
// back to it. The report service answers the passages and positions; this side pairs them
// (uHistoricoReferencias) and prints "RELATÓRIO DE VISITAS POR VEÍCULO".
#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/uSelecaoHistorico.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;

namespace cliente {

class TdmPrincipal;

class TfrmRelatorioReferenciaHistorico : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioReferenciaHistorico(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioReferenciaHistorico() override;

  QComboBox* cbxOperacoes;
  QTableView* grdVeiculos;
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
  QRadioButton* crbArea;
  QRadioButton* crbRoteiro;
  QTableView* grdTipoCliente;
  QCheckBox* crbOrdemCronologica;
  QCheckBox* crbMostrarImagensAlarmes;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  void cbxOperacoesChange();
  void grdVeiculosCellClick(int linha, int coluna);
  // The current vehicle shown: its own settings, never written back.
  void MostrarVeiculoAtual();
  void crbPeriodoVisitaClick();
  void AplicarDatas();
  void AplicarDia();
  void crbAreaClick();
  void grdTipoClienteCellClick(int linha, int coluna);
  void btnImprimirClick();
  // The answer turned into the report's rows and printed (the service's or a prepared one).
  void ImprimirResposta(const ServidorDataBase_Intf::ListaRelatorioReferencias& resposta);

  const visitas::TSelecaoHistorico& Selecao() const { return selecao_; }
  tabelas::Tabela& Veiculos() { return qryMostrarVeiculos_; }
  ModeloTabela* ModeloVeiculos() { return modeloVeiculos_.get(); }
  tabelas::Tabela& cdsReferencia() { return cdsReferencia_; }
  tabelas::Tabela& cdsImagensAlarmes() { return cdsImagensAlarmes_; }
  // The alarm codes the image step was asked for, per vehicle, in the order asked (the tests read it).
  const std::vector<std::pair<int32_t, std::vector<int64_t>>>& ImagensPedidas() const { return imagensPedidas_; }
  // The outline colours of the alarm images by level (low, medium, high): the logged user's.
  std::array<QColor, 3> CoresNiveisAlarmes() const;

private:
  int32_t VeiculoAtual() const;
  visitas::TControlesPeriodo Controles() const;
  void closeEvent(QCloseEvent* e) override;

  TdmPrincipal& dm_;
  visitas::TSelecaoHistorico selecao_;
  tabelas::Tabela qryPeriodoVisita_, qryMostrarVeiculos_, qryOperacaoAreas_, qryOperacaoRotas_;
  tabelas::Tabela* regioes_ = nullptr;
  std::unique_ptr<ModeloTabela> modeloVeiculos_, modeloRegioes_;
  tabelas::Tabela cdsVeiculo_, cdsAlarme_, cdsReferencia_, cdsImagensAlarmes_;
  std::vector<std::pair<int32_t, std::vector<int64_t>>> imagensPedidas_;
  void GerarImagensAlarmes(const ServidorDataBase_Intf::TRelatorioReferencia& r, const std::vector<int64_t>& codigos);
  bool mostrando_ = false;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
