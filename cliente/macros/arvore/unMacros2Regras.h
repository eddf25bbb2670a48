#pragma once
// The texts a macro tree node carries for the systems outside the tree: a rule script
// (TfrmRegrasConsulta: "Regras de Consulta" on a field, "Regras de Tratamento" on a function) and
// a field's dynamic table (TfrmMacros2TabelasDinamicasEdita: the keypad's and the PND's SQL with
// their presentation settings). They are stored as text only; neither the client nor the
// application server runs them. A text longer than its column is cut to it.
#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace cliente {

inline constexpr int kTamanhoScriptRegra = 3072;
inline constexpr int kTamanhoScriptTabelaDinamica = 1024;

class TfrmRegrasConsulta : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmRegrasConsulta(QWidget* dono);
  QPlainTextEdit* mmoScript;
  QPushButton *btnSalvar, *btnCancelar;
  // The memo's text within the column's size.
  QString Script() const;
};

// Writes the node's row of `tabela` (the dynamic tables of the node table's current row) on Save:
// both texts empty delete it.
class TfrmMacros2TabelasDinamicasEdita : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmMacros2TabelasDinamicasEdita(QWidget* dono, tabelas::Tabela& tabela);
  QGroupBox* gbTabela;
  QComboBox *cbxModelo, *cbxTipo;
  QSpinBox* spnNivel;
  QTabWidget* pgcScripts;
  QPlainTextEdit *mmoTeclado, *mmoPND;
  QCheckBox *cbExigeSequencia, *cbVisualizacaoCircular, *cbExecucaoImediata;
  QPushButton *btnSalvar, *btnCancelar;
  void actGravarExecute();

private:
  tabelas::Tabela& tabela_;
};

}  // namespace cliente
