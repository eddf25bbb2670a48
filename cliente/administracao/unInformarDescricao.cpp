/*
 * A dialog that takes one short text: its constructor builds the field and buttons, and the answer
 * is the code passed to done(), with the text left in edtDescricao for the caller to read.
 */
#include "cliente/administracao/unInformarDescricao.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cliente {

TfrmInformarDescricao::TfrmInformarDescricao(QWidget* dono) : TfrmFormSkin(dono, "TfrmInformarDescricao") {
  setWindowTitle("Informe");
  setModal(true);
  auto* v = new QVBoxLayout(this);
  edtDescricao = new QLineEdit(this);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(64);
  // textEdited fires for the user's typing but not for setText, so the rewrite below does not call
  // this handler again.
  connect(edtDescricao, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t == t.toUpper()) return;
    // setText sends the cursor to the end; without restoring it, a letter typed mid-word would
    // throw the user out of place.
    const int pos = edtDescricao->cursorPosition();
    edtDescricao->setText(t.toUpper());
    edtDescricao->setCursorPosition(pos);
  });
  v->addWidget(edtDescricao);
  chkEnviarTodos = new QCheckBox("Enviar Todos Veículos da Operação", this);
  chkEnviarTodos->setVisible(false);
  v->addWidget(chkEnviarTodos);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnSalvar = new QPushButton("Salvar", this);
  btnCancelar = new QPushButton("Cancelar", this);
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  v->addLayout(botoes);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TfrmInformarDescricao::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  edtDescricao->setFocus();
}

}  // namespace cliente
