#pragma once
// The period sets of an operation: visit forecasts (TfrmVisitaEdita, type "A") and delivery
// windows (TfrmProgramacaoEntregaEdita, type "P"), twins on one base. A set names, for each
// period of its operation and type, the week days it applies on (one agenda row per period, its
// APAGADO 'T' while no day is set). Opened by their lists (the operation editor as owner: a shared
// set of its operation) or by the customer wizard (an exclusive set of the wizard's operation,
// without description). After the dialog, Codigo holds the saved set's code.
#include <memory>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/cadastros/operacao/uRegrasOperacao.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace cliente {

class TfrmPeriodoConjuntoEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  bool PeriodoExclusivo = false;
  QWidget* pnlDescricao;
  QLineEdit* edtDescricao;
  QTableWidget* grdPeriodos;
  QTableWidget* grdDias;

  tabelas::Tabela& qryConjunto() { return *conjunto_; }
  tabelas::Tabela& qryPeriodos() { return *periodos_; }
  tabelas::Tabela& qryAgenda() { return *agenda_; }

  void CarregarDados() override;
  // A click on a day-grid cell (column 0 the row's check, 1..7 Monday..Sunday).
  void ClicarDia(int linha, int coluna);
  // Both grids on the same row.
  void AjustarLinhaGrid(QTableWidget* origem);
  void actGravarExecute() override;

protected:
  TfrmPeriodoConjuntoEdita(QWidget* dono, const QString& classe, const char* entidade,
                           operacao::TipoEditorPeriodo tipo);
  TfrmPeriodoConjuntoEdita(QWidget* dono, const QString& classe, const char* entidade, operacao::TipoEditorPeriodo tipo,
                           int codigo, QVariantList valores, int modo);
  // The duplicate check of the description (none for an exclusive set).
  bool Duplicado();
  void showEvent(QShowEvent* e) override;

private:
  void Montar(const char* entidade);
  void Desenhar(int linha);
  operacao::DiasAgenda Dias() const;

  operacao::TipoEditorPeriodo tipoEditor_;
  std::string tipoPeriodo_;
  int operacao_ = 0;
  std::unique_ptr<tabelas::Tabela> conjunto_, periodos_, agenda_, lista_;
  bool carregado_ = false;
};

class TfrmVisitaEdita : public TfrmPeriodoConjuntoEdita {
  Q_OBJECT

public:
  explicit TfrmVisitaEdita(QWidget* dono);
  TfrmVisitaEdita(QWidget* dono, int codigo, QVariantList valores, int modo);
  bool ValidarPeriodoVisitaDuplicado() { return Duplicado(); }
};

class TfrmProgramacaoEntregaEdita : public TfrmPeriodoConjuntoEdita {
  Q_OBJECT

public:
  explicit TfrmProgramacaoEntregaEdita(QWidget* dono);
  TfrmProgramacaoEntregaEdita(QWidget* dono, int codigo, QVariantList valores, int modo);
  bool ValidarProgramacaoEntrega() { return Duplicado(); }
};

void RegistrarPeriodosConjuntos();

}  // namespace cliente
