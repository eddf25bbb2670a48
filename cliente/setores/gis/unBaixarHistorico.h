#pragma once
// TfrmBaixarHistorico ("Baixar Histórico de Rastreamento"): the GIS editor's choice of one
// vehicle of the company (searched by text), one day and a span of hours, usually one of the
// vehicle operation's periods, before the editor loads that vehicle's history.
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;
class TdmPrincipal;

class TfrmBaixarHistorico : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmBaixarHistorico(QWidget* dono, TdmPrincipal& dm);
  ~TfrmBaixarHistorico() override;

  tabelas::Tabela qryVeiculos;  // "Gis.Veiculos"
  tabelas::Tabela qryPeriodos;  // "Gis.Periodos", filtered by the vehicle's operation
  QLineEdit *edtData, *edtHoraInicio, *edtHoraFinal, *edtBusca;
  QComboBox* cbxPeriodo;
  QCheckBox* ckLimparHistorico;
  QPushButton *btnSalvar, *btnCancelar, *btProcurar;
  QTableView* grdVeiculos;

  int CodigoVeiculo();
  // The day plus the hour edit; the caller moves an end earlier than the start to the next day.
  TDateTime DataHoraInicial() const;
  TDateTime DataHoraFinal() const;

  void ProcurarVeiculos();
  // The period combo's choice: none sets both hours to "00:00", a period its start and end.
  void cbxPeriodoChange();
  // Each failing check shows its message and keeps the dialog open.
  bool ValidarDados();

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

private:
  void AoMudarLinha(int anterior, int atual);
  void MarcarLinha(int linha, const char* valor);
  void FiltrarPeriodos(bool limpar);
  void PreencherPeriodos();

  TdmPrincipal& dm_;
  std::unique_ptr<ModeloTabela> modelo_;
  long long operacaoFiltrada_ = -1;
  bool carregando_ = false;
};

}  // namespace cliente
