#pragma once
// The base of every record editor: a modal dialog over one table (dsEdicao) with three modes
// (0 new, 1 edit, 2 view only), its controls bound by field name, a data loading step queued by
// the full constructor (it runs once the dialog's loop runs), the save (Ctrl+S, "&Salvar") and
// cancel (Esc, "&Cancelar") actions, Enter moving to the next control, and the question asked
// before changes are abandoned.
//
//   class TfrmEmpresaEdit : public TfrmFormSkinEdit {
//     TfrmEmpresaEdit(QWidget* dono, int codigo, QVariantList valores, int modo)
//         : TfrmFormSkinEdit(dono, "TfrmEmpresaEdit", codigo, std::move(valores), modo) {
//       DefinirTabela(&tabela_);
//       Ligar(edtNome, "NOME");
//     }
//     void CarregarDados() override { tabela_.DefinirParametro("CODIGO", Codigo); tabela_.Abrir(); ExibirCampos(); }
//   };
#include <QVariantList>

#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QPushButton;
class QWidget;

namespace cliente {

class TfrmFormSkinEdit : public TfrmFormSkin {
  Q_OBJECT

public:
  // The plain constructor: nothing is loaded.
  TfrmFormSkinEdit(QWidget* dono, const QString& nomeClasse);
  // The full constructor: mode, code and key values set, CarregarDados queued.
  TfrmFormSkinEdit(QWidget* dono, const QString& nomeClasse, int codigo, QVariantList valores, int modo);

  int Codigo = 0;
  int Modo = 0;
  QVariantList Valores;
  bool Salvou = false;

  QWidget* pnlBotao;
  QPushButton* btnSalvar;
  QPushButton* btnCancelar;
  QAction* actGravar;
  QAction* actCancelar;

  void SetCodigo(int valor) { Codigo = valor; }
  void SetModo(int valor);
  void HabilitarComponentes(int modo);

  // The edited table (the data source of the bound controls).
  void DefinirTabela(tabelas::Tabela* tabela) { dsEdicao_ = tabela; }
  tabelas::Tabela* dsEdicao() const { return dsEdicao_; }

  // Binds a control to a field of the edited table: QLineEdit (edit, password), QPlainTextEdit
  // or QTextEdit (memo), QSpinBox, QDateTimeEdit (date, time), QComboBox (its text), QCheckBox
  // ('T'/'F'). A change by the user puts the table's row in edit state and writes the field.
  void Ligar(QWidget* controle, const std::string& campo);
  // The bound controls show the current row.
  void ExibirCampos();

  virtual void CarregarDados() {}
  // The row entered editing because the user changed the control bound to `campo`.
  virtual void AposEditar(const std::string& campo) { (void)campo; }
  // Save: post and apply the table (details included), keep the record's CODIGO, result OK.
  // An error leaves the dialog open and reaches the caller.
  virtual void actGravarExecute();
  void actCancelarExecute() { done(QDialog::Rejected); }

protected:
  bool PodeFechar() override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  struct TLigacao {
    QWidget* Controle;
    std::string Campo;
  };
  void Montar();
  void Escrever(const std::string& campo, tabelas::Valor valor);
  // A save from the button or the key: an error is logged, the dialog stays.
  void Gravar();

  tabelas::Tabela* dsEdicao_ = nullptr;
  std::vector<TLigacao> ligacoes_;
  bool exibindo_ = false;
  bool modoAplicado_ = false;
};

}  // namespace cliente
