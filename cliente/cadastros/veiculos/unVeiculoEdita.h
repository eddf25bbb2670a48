#pragma once
// The vehicle editor ("Edição de Veículo") over "Veiculos.Edita" with its calibration factor
// ("Veiculos.FatorCalibragem", applied with the vehicle): identification, type, make and model,
// consumption and capacities, the outside key and the recorder. Its save refuses a plate another
// undeleted vehicle has (case aside), the blank required fields and an outside key another vehicle
// holds; it writes the description from make, model, colour and year, and a factor of 1.0 where
// none was typed.
#include <memory>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace cliente {

class TfrmVeiculoEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmVeiculoEdita(QWidget* dono);
  ~TfrmVeiculoEdita() override;

  QLineEdit *edtPlaca, *edtChassi, *edtMarca, *edtFabricacao, *edtModelo, *edtCor, *edtIdentificador;
  QLineEdit *edtConsumoMedio, *edtCapacidadeTanque, *edtVelocidadeMedia, *edtFatorCalibragem;
  QLineEdit *edtChaveEstrangeira, *edtDVR;
  QComboBox* cbxTipo;
  QPlainTextEdit* memObservacao;
  QCheckBox *chkManutencao, *chkMacro2;
  QPushButton* btnFatorCalibragem;

  tabelas::Tabela& qryVeiculo() { return *qryVeiculo_; }
  tabelas::Tabela& qryFatorCalibragem() { return *qryFator_; }

  void FormShow();
  void actGravarExecute() override;
  // "Calcular Fator": the factor the database makes from the vehicle's two newest calibrations
  // goes into its box (stored with the next save), or the database's reason is shown.
  void btnFatorCalibragemClick();

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Montar();
  // The first of the three checks that fails shows its message and puts the focus on its box.
  bool ValidarPlacaEChave();
  bool ValidarCamposObrigatorios();
  int CodigoTipo() const;

  std::unique_ptr<tabelas::Tabela> qryVeiculo_, qryFator_, qryTipos_;
  bool mostrado_ = false, exibindo_ = false;
};

}  // namespace cliente
