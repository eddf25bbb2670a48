#pragma once
// An operation's visit periods (kind "A") and service windows (kind "P"): the list
// TfrmPeriodoBrowse ("Listagem de Períodos"), embedded by the operation editor in its tabs
// "Períodos de Visitas" and "Janelas de Atendimento", and the editor TfrmPeriodoEdita. A period
// is a daily window (start, end, its duration in days, across midnight when the end is not after
// the start) with a colour; its description is unique per operation and kind.
#include <QColor>
#include <QString>
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinEdit.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace cliente {

class TfrmPeriodoBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmPeriodoBrowse(QWidget* dono);
  void SetarTipoPeriodo(const QString& tipo) { TipoPeriodo = tipo; }
  int CodigoOperacao = 0;
  QString TipoPeriodo = "A";

protected:
  void showEvent(QShowEvent* e) override;
};

class TfrmPeriodoEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmPeriodoEdita(QWidget* dono);
  TfrmPeriodoEdita(QWidget* dono, int codigo, QVariantList valores, int modo);

  void CarregarDados() override;
  // The duration from the two texts; false (message, focus) when either is not a time.
  bool EdtFimExit();
  bool ValidarDescricaoDuplicado();
  void actGravarExecute() override;
  void DefinirCor(const QColor& cor);
  tabelas::Tabela& qryPeriodos() { return *periodos_; }

  QLineEdit *edtDescricao, *edtInicio, *edtFim;
  QLabel *pnlPeriodo, *lblDuracao;
  QPushButton* btSelecionarCor;
  // The colour the dialog offers and the sample shows (the platform's default until one is chosen).
  QColor CorAtual = Qt::black;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Montar();
  void Pintar();
  std::unique_ptr<tabelas::Tabela> periodos_, validar_;
  int operacao_ = 0;
  QString tipo_ = "A";
  bool carregado_ = false;
};

void RegistrarPeriodos();

}  // namespace cliente
