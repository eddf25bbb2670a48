#pragma once
// "Inconformidades RD" (176): the runs of a period stored without a sector (an RD the system could
// not place), for the vehicles of the user's control groups, reloaded every 10 s; "Informar Novo
// Controle" has the report service place a finished run again by the control typed. The run is
// taken when the item is chosen and the reload pauses while the dialog is open, so a reload never
// makes "Salvar" apply to another run.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cliente/base/unInformarDescricao.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;

namespace cliente {

class TdmPrincipal;

namespace relatorios {
class TLogoTemplate;
}

// The control dialog: the description dialog as "Código Controle" with "Novo Controle".
class TfrmInformarSetor : public TfrmInformarDescricao {
  Q_OBJECT
public:
  explicit TfrmInformarSetor(QWidget* dono);
};

class TfrmRelatorioInconformidadesRD : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioInconformidadesRD(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioInconformidadesRD() override;

  // Shows the control dialog; its result (tests answer it themselves).
  static std::function<int(TfrmInformarSetor&)>& ExibirDialogo();

  QComboBox* cbxOperacoes;
  QDateEdit* edtDataInicial;
  QSpinBox* spedtHoraIni;
  QDateEdit* edtDataFinal;
  QSpinBox* spedtHoraFim;
  QLineEdit* edtBuscaVeiculo;
  QPushButton* btnFiltrarVeiculo;
  QTableView* grdVeiculos;
  QMenu* pmInconformidades;
  QAction* AlterarSetor1;
  QPushButton* btn_Imprimir;
  QPushButton* btnCancelar;
  QTimer* tmrRefresh;

  void cbxOperacoesChange();
  void edtDataInicialChange();
  void edtDataFinalChange();
  void btnFiltrarVeiculoClick();
  void tmrRefreshTimer();
  void pmInconformidadesPopup();
  void AlterarSetor1Click();
  void btn_ImprimirClick();

  tabelas::Tabela& Lista() { return *atual_; }
  ModeloTabela& Modelo() { return *modelo_; }

private:
  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryTodas_, qryOperacao_;
  tabelas::Tabela* atual_ = nullptr;
  std::unique_ptr<ModeloTabela> modelo_;
  std::unique_ptr<relatorios::TLogoTemplate> logo_;
  bool carregando_ = false;
};

}  // namespace cliente
