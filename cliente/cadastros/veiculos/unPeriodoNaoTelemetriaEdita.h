#pragma once
// One period of a vehicle in which chosen events do not count for telemetry ("Cadastro de Período
// a Desconsiderar Telemetria"), over the vehicle editor's list of periods: its interval, the events
// it ignores (the odometer first, "HD") and a remark. Its save stores the period at once and has
// the server mark the vehicle's statistics and alarms of the interval, after counting again those
// of the interval as it was; a period whose interval and events did not change is not reprocessed.
#include <memory>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmPeriodoNaoTelemetriaEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  // periodos: the vehicle editor's list (the edit source); inicio and fim: the interval as opened
  // (0 for a new period).
  TfrmPeriodoNaoTelemetriaEdita(QWidget* dono, tabelas::Tabela& periodos, int codigoVeiculo, int codigoPeriodo,
                                TDateTime inicio, TDateTime fim, int modo);
  ~TfrmPeriodoNaoTelemetriaEdita() override;

  QDateEdit *edtDataInicio, *edtDataFim;
  QLineEdit *edtHoraInicio, *edtHoraFim;
  QTableView* grdEventos;
  QPlainTextEdit* memObservacao;

  // The save only marks the period deleted (and counts its interval again).
  bool Apagando = false;

  void PreencherCampos();
  // The events of the vehicle's control groups; true when there are none.
  bool CarregarEventos();
  void actGravarExecute() override;
  // A click on a cell of the check column, and on its title (all or none).
  void MarcarEvento(int linha);
  void MarcarTodos();
  tabelas::Tabela& cdsEventos() { return *eventos_; }
  // How many statistics rows the last save reprocessed, pass by pass ("F" then "T").
  std::vector<int> Reprocessados;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Montar();
  void ReprocessarPeriodo(const std::string& flag, TDateTime inicio, TDateTime fim);
  bool Interseccao(TDateTime inicio, TDateTime fim);
  void GravarEventos();

  tabelas::Tabela& periodos_;
  int veiculo_, periodo_;
  TDateTime inicio_, fim_;
  std::unique_ptr<tabelas::Tabela> eventos_, ignorados_;
  ModeloTabela* modeloEventos_ = nullptr;
  std::vector<std::string> listaIgnorados_;
  bool eventosAlterados_ = false, todos_ = false, mostrado_ = false;
};

}  // namespace cliente
