/*
 * Prompts for one line of text, either a name or a password, and closes as accepted only when that
 * line is not empty. Both fields sit in the same row and one of them is hidden at a time. The
 * window caption doubles as the mode: the constructor sets name mode, ModoSenha switches to
 * password mode, and the confirm button checks the field that belongs to the current caption.
 */
#include "cliente/web/correcao/unNomeCoordenadas.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cliente::web {

// btnSalvarClick compares the caption with these two texts, so they must differ, and a dialog
// given another caption would no longer react to its confirm button.
const QString TFrmNomeCoordenadas::kTituloNome = QStringLiteral("Nome das Coordenadas");
const QString TFrmNomeCoordenadas::kTituloSenha = QStringLiteral("Autenticação");

TFrmNomeCoordenadas::TFrmNomeCoordenadas(QWidget* dono) : TfrmFormSkin(dono, "TFrmNomeCoordenadas") {
  setWindowTitle(kTituloNome);
  auto* layout = new QFormLayout(this);
  labelNome = new QLabel("Nome", this);
  labelNome->setObjectName("labelNome");
  edtNome = new QLineEdit(this);
  edtNome->setObjectName("edtNome");
  edtPassw = new QLineEdit(this);
  edtPassw->setObjectName("edtPassw");
  edtPassw->setEchoMode(QLineEdit::Password);
  edtPassw->hide();
  auto* campos = new QHBoxLayout;
  campos->addWidget(edtNome);
  campos->addWidget(edtPassw);
  layout->addRow(labelNome, campos);
  auto* pnlBotao = new QHBoxLayout;
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  // A push button in a dialog is auto-default, so with the focus here Enter would cancel instead
  // of confirming.
  btnCancelar->setAutoDefault(false);
  btnSalvar = new QPushButton("Salvar", this);
  btnSalvar->setObjectName("btnSalvar");
  btnSalvar->setDefault(true);  // Enter presses it
  pnlBotao->addStretch();
  pnlBotao->addWidget(btnCancelar);
  pnlBotao->addWidget(btnSalvar);
  layout->addRow(pnlBotao);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// Call it before exec(), since the dialog starts in name mode.
void TFrmNomeCoordenadas::ModoSenha() {
  setWindowTitle(kTituloSenha);
  labelNome->setText("Senha");
  btnSalvar->setText("Ok");
  edtPassw->show();
  edtNome->hide();
}

QString TFrmNomeCoordenadas::Nome() const { return edtNome->text(); }
QString TFrmNomeCoordenadas::Senha() const { return edtPassw->text(); }

void TFrmNomeCoordenadas::btnSalvarClick() {
  // A field of blanks counts as filled: nothing is trimmed.
  if (windowTitle() == kTituloNome) {
    if (!edtNome->text().isEmpty())
      done(QDialog::Accepted);
    else
      Mensagem("O campo \"Nome\" deve ser preenchido", this);
  } else if (windowTitle() == kTituloSenha) {
    if (!edtPassw->text().isEmpty())
      done(QDialog::Accepted);
    else
      Mensagem("Insira a Senha!", this);
  }
}

}  // namespace cliente::web
