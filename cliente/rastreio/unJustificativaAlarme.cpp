/*
 * Builds a form with a one-line field above a memo and hands both texts back as typed. The base
 * form provides the outer layout and the remaining event handling; this class adds its own body,
 * the way it ends on saving and the memo's Enter key.
 */
#include "cliente/rastreio/unJustificativaAlarme.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace cliente::alarmes {

TFrmJustificativaAlarme::TFrmJustificativaAlarme(QWidget* dono)
    : TfrmFormSkinEdit(dono, QStringLiteral("TFrmJustificativaAlarme")) {
  setObjectName("FrmJustificativaAlarme");
  setWindowTitle(QStringLiteral("Justificativa Alarme"));
  resize(337, 169);
  auto* corpo = new QWidget(this);
  auto* l = new QVBoxLayout(corpo);
  l->setContentsMargins(8, 8, 8, 4);
  lblOperacao = new QLabel(QStringLiteral("Descrição do alarme"), corpo);
  lblOperacao->setObjectName("lblOperacao");
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  bsSkinStdLabel1 = new QLabel(QStringLiteral("Observações do alarme"), corpo);
  bsSkinStdLabel1->setObjectName("bsSkinStdLabel1");
  edtObs = new QPlainTextEdit(corpo);
  edtObs->setObjectName("edtObs");
  edtObs->setLineWrapMode(QPlainTextEdit::NoWrap);
  edtObs->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  edtObs->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  l->addWidget(lblOperacao);
  l->addWidget(edtDescricao);
  l->addWidget(bsSkinStdLabel1);
  // The memo alone has a stretch factor, so it takes the extra height when the form grows.
  l->addWidget(edtObs, 1);
  // Index 0 puts the body above whatever the base form has already laid out.
  if (auto* raiz = qobject_cast<QBoxLayout*>(layout()))
    raiz->insertWidget(0, corpo, 1);
  else
    corpo->setParent(this);
}

QString TFrmJustificativaAlarme::GetDescricao() const { return edtDescricao->text(); }

QString TFrmJustificativaAlarme::GetObservacao() const { return edtObs->toPlainText(); }

// Neither text is checked here: empty ones are accepted too, and judging them is up to the caller.
void TFrmJustificativaAlarme::actGravarExecute() { done(QDialog::Accepted); }

bool TFrmJustificativaAlarme::eventFilter(QObject* alvo, QEvent* e) {
  // The memo does not take Enter as a new line: it moves on, as in the one-line field.
  if (e->type() == QEvent::KeyPress && alvo == edtObs) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Key_Enter is the keypad's key, Key_Return the main one. Returning true consumes the press,
    // so the memo inserts no line break.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

}  // namespace cliente::alarmes
