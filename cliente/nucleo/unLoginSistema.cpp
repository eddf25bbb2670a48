/*
 * Builds the login dialog and steers its focus and Enter key, without checking the texts. Showing
 * it puts the cursor where typing is still needed, Enter walks forward from there, and Enter in
 * the password or a click on Ok accepts. The texts stay in the public edits for the caller to read
 * afterwards.
 */
#include "cliente/nucleo/unLoginSistema.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace cliente {

namespace {
// Company and user names are kept in upper case, as the registry stores them.
void Maiusculas(QLineEdit* e) {
  // textEdited comes from typing and not from setText, so the setText below does not start this
  // handler again, and a text filled in by code keeps its case. setText moves the cursor to the
  // end, hence the saved position.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
}
}  // namespace

TfrmLoginSistema::TfrmLoginSistema(QWidget* parent) : QDialog(parent) {
  setObjectName("frmLoginSistema");
  setWindowTitle(tr("Entrada de Usuários"));
  EdtEmpresa = new QLineEdit(this);
  EdtEmpresa->setObjectName("EdtEmpresa");
  EdtEmpresa->setMaxLength(20);
  Maiusculas(EdtEmpresa);
  EdtUsuario = new QLineEdit(this);
  EdtUsuario->setObjectName("EdtUsuario");
  EdtUsuario->setMaxLength(250);
  Maiusculas(EdtUsuario);
  EdtSenha = new QLineEdit(this);
  EdtSenha->setObjectName("EdtSenha");
  EdtSenha->setEchoMode(QLineEdit::Password);
  btnOk = new QPushButton(tr("Ok"), this);
  btnOk->setObjectName("btnOk");
  btnCancel = new QPushButton(tr("Cancelar"), this);
  btnCancel->setObjectName("btnCancel");
  // Enter moves between the fields; only Enter in the password (or a click) confirms.
  btnOk->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(EdtSenha, &QLineEdit::returnPressed, this, &QDialog::accept);

  auto* campos = new QFormLayout;
  campos->addRow(tr("Empresa"), EdtEmpresa);
  campos->addRow(tr("Usuário"), EdtUsuario);
  campos->addRow(tr("Senha"), EdtSenha);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancel);
  auto* tudo = new QVBoxLayout(this);
  tudo->addLayout(campos);
  tudo->addLayout(botoes);
}

void TfrmLoginSistema::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (EdtEmpresa->text().isEmpty())
    EdtEmpresa->setFocus();
  else if (EdtUsuario->text().isEmpty())
    EdtUsuario->setFocus();
  else
    EdtSenha->setFocus();
}

void TfrmLoginSistema::keyPressEvent(QKeyEvent* e) {
  // A line edit passes Return and the keypad's Enter on to its parent, so they arrive here.
  // Outside the password they move the focus, on the buttons too, and never reach QDialog.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !EdtSenha->hasFocus()) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace cliente
