#pragma once
// Dynamic table definitions: a company's own tables, each a name and a list of fields (a name and
// a data type). Only the definitions live here; the rows of such tables are entered elsewhere.
#include <QDialog>

#include <functional>
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmTabelasBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmTabelasBrowse(QWidget* dono);
  void qryTabelasBrowseBeforeOpen();

protected:
  void showEvent(QShowEvent* e) override;
};

// The field dialog: a name (typed in upper case) and one of the fixed types.
class TfrmInsereCampos : public QDialog {
  Q_OBJECT

public:
  explicit TfrmInsereCampos(QWidget* dono);
  // The data types offered, in order; the first (empty) is no type.
  static const QStringList& TiposDados();

  QLineEdit* edtCampo;
  QComboBox* cbTipoDados;
  QPushButton *btnOk, *btnCancelar;
};

class TfrmTabelasEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  TfrmTabelasEdita(QWidget* dono, int codigo, QVariantList valores, int modo);
  ~TfrmTabelasEdita() override;

  QLineEdit* edtDescricao;
  QTableView* grdCampos;
  QPushButton *btInserir, *btExcluir;

  tabelas::Tabela& qryTabelasEdita() { return *qryTabelasEdita_; }
  tabelas::Tabela& qryTabelaCampos() { return *qryTabelaCampos_; }

  // Shows the field dialog; true when it closed with OK (tests answer it themselves).
  std::function<bool(TfrmInsereCampos&)> PerguntarCampo;

  void CarregarDados() override { FormShow(); }
  void FormShow();
  void FormResize();
  void btInserirClick();
  void btExcluirClick();
  void grdCamposDblClick();
  void edtDescricaoExit();
  void actGravarExecute() override;

protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  // The name and type checks of a field; false after showing the failed check's message.
  bool CampoValido(const QString& nome, const QString& tipo);
  void GravarCampo(bool novo, const QString& nome, const QString& tipo);

  std::unique_ptr<tabelas::Tabela> qryTabelasEdita_, qryTabelaCampos_, qryTabelasVerifica_;
  std::unique_ptr<ModeloTabela> mdlCampos_;
};

void RegistrarAdministracaoTabelas();

}  // namespace cliente
