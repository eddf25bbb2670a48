#include "cliente/macros/imagens/unImagensTRFuncoesEdita.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "cliente/macros/imagens/uImagensTR.h"

namespace cliente {

void TfrmImagensTRNoEdita::FormShow() {
  // A position may be changed, never lengthened past the level the editor offered.
  if (edtPosicao) edtPosicao->setMaxLength(std::max<int>(1, static_cast<int>(edtPosicao->text().size())));
}

void TfrmImagensTRNoEdita::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  FormShow();
}

bool TfrmImagensTRNoEdita::ConferirLimite() {
  if (!macros::imagens::PosicaoAcimaDoLimite(edtPosicao->text().toStdString(), Limite.toStdString())) return true;
  Mensagem(QString("Posição superior ao limite de: %1").arg(Limite), this);
  edtPosicao->setFocus();
  return false;
}

TfrmImagensTRFuncoesEdita::TfrmImagensTRFuncoesEdita(QWidget* dono)
    : TfrmImagensTRNoEdita(dono, "TfrmImagensTRFuncoesEdita") {
  setWindowTitle("Imagens TR Funções Edita");
  auto* v = new QVBoxLayout(this);
  gbFuncao = new QGroupBox("Função", this);
  gbFuncao->setObjectName("gbFuncao");
  auto* f = new QFormLayout(gbFuncao);
  lblOrigem = new QLabel(gbFuncao);
  lblOrigem->setObjectName("lblOrigem");
  edtDescricao = new QLineEdit(gbFuncao);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  edtPosicao = new QLineEdit(gbFuncao);
  edtPosicao->setObjectName("edtPosicao");
  cbxTipoEvento = new QComboBox(gbFuncao);
  cbxTipoEvento->setObjectName("cbxTipoEvento");
  cbxTipoEvento->addItems({"Dinâmico", "Login", "Logout", "IniciarAtividade", "FinalizarAtividade"});
  cbxTipoEvento->setCurrentIndex(-1);
  f->addRow("Origem", lblOrigem);
  f->addRow("Descrição", edtDescricao);
  f->addRow("Posição", edtPosicao);
  f->addRow("Tipo", cbxTipoEvento);
  v->addWidget(gbFuncao);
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

void TfrmImagensTRFuncoesEdita::btnSalvarClick() {
  if (edtDescricao->text().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    return;
  }
  if (edtPosicao->text().isEmpty()) {
    Mensagem("O campo \"Posição\" deve ser preenchido!", this);
    return;
  }
  if (!ConferirLimite()) return;
  done(QDialog::Accepted);
}

}  // namespace cliente
