#pragma once
// "Pacman p/ Veículo" (125): for one vehicle, one sector it executed on the day and one operation
// period, the sector's collection points the vehicle did not pass, computed by the application
// server (MontarRelatorioPacman) and printed by vehicle. An operation without periods refuses the
// run with its text rather than ask for an empty period.
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/operacionais/uCumprimentoSetores.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class TdmPrincipal;

namespace relatorios {
class TLogoTemplate;
}

class TfrmRelatorioPacmanVeiculo : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioPacmanVeiculo(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioPacmanVeiculo() override;

  static constexpr const char* kSemPeriodos = "Não há Períodos cadastrados na operação";

  QComboBox* cbxOperacoes;
  QDateEdit* edtData;
  QComboBox* cbxPeriodos;
  QLineEdit* edtBuscaVeiculo;
  QPushButton* btnFiltrarVeiculo;
  QLineEdit* edtBuscaSetores;
  QPushButton* btnFiltrarSetores;
  QTableView* grdVeiculos;
  QTableView* grdSetores;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  tabelas::Tabela cdsRelatorioVeiculos{"cdsRelatorioVeiculos"};
  tabelas::Tabela cdsRelatorioSetores{"cdsRelatorioSetores"};
  tabelas::Tabela cdsRelatorioPontos{"cdsRelatorioPontos"};

  void cbxOperacoesChange();
  void btnFiltrarVeiculoClick();
  void btnFiltrarSetoresClick();
  void grdVeiculosCellClick(int linha, int coluna);
  void grdSetoresCellClick(int linha, int coluna);
  void edtDataChange();
  void btnImprimirClick();

  int32_t VeiculoSelecionado() const { return veiculo_; }
  int32_t SetorSelecionado() const { return setor_; }
  ModeloTabela& ModeloVeiculos() { return *modeloVeiculos_; }
  ModeloTabela& ModeloSetores() { return *modeloSetores_; }
  // The period of the selected item on the day (none for the no-period item).
  std::optional<cumprimento::TPeriodoDia> PeriodoSelecionado();

private:
  void AbrirSetores();
  void CarregarPeriodos(int operacao);
  void Imprimir(const cumprimento::TPeriodoDia& periodo);

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryListaVeiculos_, qryListaSetores_, qryPeriodos_;
  std::unique_ptr<ModeloTabela> modeloVeiculos_, modeloSetores_;
  std::unique_ptr<relatorios::TLogoTemplate> logo_;
  int32_t veiculo_ = 0;
  int32_t setor_ = 0;
};

}  // namespace cliente
