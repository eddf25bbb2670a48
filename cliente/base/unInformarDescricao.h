#pragma once
// The description dialog: one text (upper case, at most 64 characters), "Salvar" and "Cancelar".
// The screens that ask the user for a short text use it, and the registry dialogs that ask for a
// description and more derive from it. What "Salvar" checks depends on the owner's object name:
// the technology editor ("frmTecnologiaEdit") wants a text that no other item of its list holds
// (exactly as typed), the company editor ("frmEmpresaEdita") one that its table does not hold
// (whatever the case); any other owner gets no check. The box "Enviar Todos Veículos da Operação"
// shows only for the operation editor ("frmOperacoesEdit") and, ticked, disables the text.
#include "cliente/base/unFormSkin.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tabelas {
class Tabela;
}

namespace cliente {

class TfrmInformarDescricao : public TfrmFormSkin {
  Q_OBJECT

public:
  // The state of the caller's list the text is checked against.
  static constexpr int kModoEdicao = 2;
  static constexpr int kModoInsercao = 3;

  explicit TfrmInformarDescricao(QWidget* dono);

  QLabel* lblDescricao;
  QLineEdit* edtDescricao;
  QCheckBox* ckTodosDispositivos;  // "Enviar Todos Veículos da Operação"
  QPushButton *btnSalvar, *btnCancelar;

  // The technology editor's list (its current row the edited item) and its state.
  void DefinirLista(tabelas::Tabela* lista, int modo) {
    lista_ = lista;
    modo_ = modo;
  }
  // The company editor's table.
  void DefinirTabela(tabelas::Tabela* tabela) { tabela_ = tabela; }

  void btnSalvarClick();
  // Whether another row of the list holds the text.
  bool DescricaoDuplicada(const QString& texto) const;

protected:
  void showEvent(QShowEvent* e) override;

private:
  QString Dono() const;

  tabelas::Tabela* lista_ = nullptr;
  tabelas::Tabela* tabela_ = nullptr;
  int modo_ = 0;
};

}  // namespace cliente
