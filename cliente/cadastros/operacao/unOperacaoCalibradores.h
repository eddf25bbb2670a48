#pragma once
// An operation's route-search calibrations: the list TfrmOperacaoCalibradoresBrowse ("Listagem
// de Calibradores"), embedded in the operation editor's tab "Calibragem" and opened by the
// settings' button, and the editor TfrmOperacaoCalibradoresEdit ("Edição de Calibragem"): the
// stay, tolerance and wait times, the travel window, the search sizes and the table of average
// speeds by distance. A new calibration starts from the route-planning defaults and the five
// distance bands.
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinEdit.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmOperacaoCalibradoresBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmOperacaoCalibradoresBrowse(QWidget* dono);
  int CodigoOperacao = 0;

protected:
  void showEvent(QShowEvent* e) override;
};

class TfrmOperacaoCalibradoresEdit : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmOperacaoCalibradoresEdit(QWidget* dono);
  ~TfrmOperacaoCalibradoresEdit() override;

  void CarregarDados() override;
  void actGravarExecute() override;
  // The calibrations of the operation with this description and another code; an error of the
  // check itself is shown and counts as not unique (nothing is saved).
  bool VerificaDescricaoRepetida();
  // The speed table's actions: "+", "-" (asks), "S" (a row without description is dropped), "C".
  void Acrescentar();
  void Remover();
  void GravarVelocidade();
  void CancelarVelocidade();
  void actAcoesUpdate();
  tabelas::Tabela& qryCalibragem() { return *calibragem_; }
  tabelas::Tabela& qryVelocidades() { return *velocidades_; }
  int CodigoOperacao = 0;

  QLineEdit *edtDescricaoConfig, *edtTamanhoBuffer, *edtTempoPermanencia, *edtTempoTolerancia, *edtTempoMaxEspera,
      *edtHoraInicioDeslocamento, *edtHoraTerminoDeslocamento, *edtMaxNosPesquisados, *edtMaxFilhosPesquisados;
  QTableView* grdVelocidades;
  QPushButton *btnMais, *btnMenos, *btnS, *btnC;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Montar();
  // The unbound edits into the row before it is posted; false (message) when a time is not one.
  bool AntesDeGravar();
  std::unique_ptr<tabelas::Tabela> calibragem_, velocidades_;
  std::unique_ptr<ModeloTabela> modelo_;
  bool carregado_ = false;
};

void RegistrarCalibradores();

}  // namespace cliente
