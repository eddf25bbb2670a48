/*
 * Builds the dialog that edits one valid value and guards its way out. The constructor lays out
 * the fields and wires both buttons; btnSalvarClick then closes the dialog as accepted only when
 * the required texts are there and ConferirLimite agrees. The typed texts stay in the edits, as
 * nothing is stored here.
 */
#include "cliente/macros/imagens/unImagensTRValorValidoEdita.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cliente {

TfrmImagensTRValorValidoEdita::TfrmImagensTRValorValidoEdita(QWidget* dono)
    : TfrmImagensTRNoEdita(dono, "TfrmImagensTRValorValidoEdita") {
  setWindowTitle("Imagens TR Valor Válido Edita");
  auto* v = new QVBoxLayout(this);
  gbValorValido = new QGroupBox("Valor Válido", this);
  gbValorValido->setObjectName("gbValorValido");
  auto* f = new QFormLayout(gbValorValido);
  // lblOrigem, edtDescricao and edtPosicao are inherited members, but it is this constructor that
  // creates them, so nothing may use them before it has run.
  lblOrigem = new QLabel(gbValorValido);
  lblOrigem->setObjectName("lblOrigem");
  auto texto = [&](const char* nome, int tamanho) {
    auto* e = new QLineEdit(gbValorValido);
    e->setObjectName(nome);
    e->setMaxLength(tamanho);
    return e;
  };
  // The node's columns: VALOR and CHAVE_ESTRANGEIRA hold 64 characters, DESCRICAO 250.
  edtValor = texto("edtValor", 64);
  edtDescricao = texto("edtDescricao", 250);
  edtChaveEstrangeira = texto("edtChaveEstrangeira", 64);
  edtPosicao = texto("edtPosicao", 64);
  f->addRow("Origem", lblOrigem);
  f->addRow("Valor", edtValor);
  f->addRow("Descrição", edtDescricao);
  f->addRow("Chave Estrangeira", edtChaveEstrangeira);
  f->addRow("Posição", edtPosicao);
  v->addWidget(gbValorValido);
  auto* l = new QHBoxLayout;
  l->addStretch();
  btnSalvar = new QPushButton("&OK", this);
  btnSalvar->setObjectName("btnSalvar");
  btnCancelar = new QPushButton("&Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  l->addWidget(btnSalvar);
  l->addWidget(btnCancelar);
  v->addLayout(l);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// The first empty field shows its message and leaves the dialog open, so one problem is reported
// at a time. The outside key is not tested and may stay empty.
void TfrmImagensTRValorValidoEdita::btnSalvarClick() {
  if (edtPosicao->text().isEmpty()) {
    Mensagem("O campo \"Posição\" deve ser preenchido!", this);
    return;
  }
  if (edtValor->text().isEmpty()) {
    Mensagem("O campo \"Valor\" deve ser preenchido!", this);
    return;
  }
  if (edtDescricao->text().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    return;
  }
  // On a refusal nothing more is said here; the dialog just stays open with the typed texts.
  if (!ConferirLimite()) return;
  done(QDialog::Accepted);
}

}  // namespace cliente
