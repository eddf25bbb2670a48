/*
 * Asks for a password and, when the extra fields exist, for an activation date and time. The
 * password is not compared here: the dialog ends with Accepted or Rejected and leaves EdtSenha to
 * be read. CriarCamposAtivacao adds the two fields on request, and btnSalvarClick checks their
 * format before it closes.
 */
#include "cliente/base/unConfirmarSenhaTecnologia.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>

namespace cliente {

TfrmConfirmarSenhaTecnologia::TfrmConfirmarSenhaTecnologia(QWidget* dono)
    : TfrmFormSkin(dono, "TfrmConfirmarSenhaTecnologia") {
  setWindowTitle("Tecnologias Palvox");
  auto* layout = new QFormLayout(this);
  EdtSenha = new QLineEdit(this);
  EdtSenha->setObjectName("EdtSenha");
  EdtSenha->setEchoMode(QLineEdit::Password);
  layout->addRow("Senha", EdtSenha);
  auto* botoes = new QHBoxLayout;
  btnSalvar = new QPushButton("Confirmar", this);
  btnSalvar->setObjectName("btnSalvar");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  // Without this, Enter in the password would also reach the dialog and click a button, on top of
  // the returnPressed handler below.
  btnSalvar->setAutoDefault(false);
  btnCancelar->setAutoDefault(false);
  botoes->addStretch();
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  layout->addRow(botoes);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  // Enter in the password closes with OK.
  connect(EdtSenha, &QLineEdit::returnPressed, this, [this] { done(QDialog::Accepted); });
}

// Can be called again without harm, since a second call finds the fields and returns. The cast
// relies on the QFormLayout set in the constructor.
void TfrmConfirmarSenhaTecnologia::CriarCamposAtivacao() {
  if (EdtDataAtivacao) return;
  auto* layout = static_cast<QFormLayout*>(this->layout());
  EdtDataAtivacao = new QLineEdit(this);
  EdtDataAtivacao->setObjectName("EdtDataAtivacao");
  EdtHoraAtivacao = new QLineEdit(this);
  EdtHoraAtivacao->setObjectName("EdtHoraAtivacao");
  // Rows 1 and 2 lie between the password in row 0 and the buttons, which move down to row 3.
  layout->insertRow(1, "Data de Ativação", EdtDataAtivacao);
  layout->insertRow(2, "Hora de Ativação", EdtHoraAtivacao);
}

void TfrmConfirmarSenhaTecnologia::btnSalvarClick() {
  // The check applies when the parent object bears this name and both fields were created;
  // otherwise the dialog closes at once.
  if (parent() && parent()->objectName() == "frmOperacoesEdit" && EdtDataAtivacao && EdtHoraAtivacao) {
    // The date must exist in the calendar: 31/02/2024 is refused, and the dialog stays open with
    // the focus on the field.
    if (!QDate::fromString(EdtDataAtivacao->text().trimmed(), "dd/MM/yyyy").isValid()) {
      Mensagem("Verificar data de Ativação", this);
      EdtDataAtivacao->setFocus();
      return;
    }
    const QString hora = EdtHoraAtivacao->text().trimmed();
    // Seconds are optional: 14:30:15 matches the first format and 14:30 the second, while 25:00
    // fails both.
    if (!QTime::fromString(hora, "HH:mm:ss").isValid() && !QTime::fromString(hora, "HH:mm").isValid()) {
      Mensagem("Verificar hora de Ativação", this);
      EdtHoraAtivacao->setFocus();
      return;
    }
  }
  done(QDialog::Accepted);
}

void TfrmConfirmarSenhaTecnologia::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  EdtSenha->setFocus();
}

}  // namespace cliente
