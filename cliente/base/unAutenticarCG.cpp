/*
 * Builds the profile lock dialog and holds the fixed table behind its list. The combo is filled
 * from PerfisCG(), and both buttons just end the dialog with Accepted or Rejected. No password is
 * checked here, so whoever opens the dialog reads cbxTipo and edtSenha afterwards.
 */
#include "cliente/base/unAutenticarCG.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cliente {

// Returns a reference to the array itself, so the length 4 stays in the type and a range-for
// works. The table is static and outlives the call.
const TPerfilCG (&PerfisCG())[4] {
  static const TPerfilCG perfis[4] = {{"Suporte Produto", "P", "SenhaPerfilSuporteProduto"},
                                      {"Suporte Sistema", "S", "SenhaPerfilSuporteSistema"},
                                      {"Consultoria", "C", "SenhaPerfilConsultoria"},
                                      {"Instalação", "I", "SenhaPerfilInstalacao"}};
  return perfis;
}

TfrmAutenticarCG::TfrmAutenticarCG(QWidget* dono) : TfrmFormSkin(dono, "TfrmAutenticarCG") {
  setWindowTitle("Autenticação CG");
  auto* form = new QFormLayout;
  cbxTipo = new QComboBox(this);
  cbxTipo->setObjectName("cbxTipo");
  // Must come before setEditText below, which has no effect on a box that is not editable.
  cbxTipo->setEditable(true);
  for (const auto& p : PerfisCG()) cbxTipo->addItem(QString::fromUtf8(p.Nome));
  // "Instalação" shows at first, with no profile chosen.
  cbxTipo->setCurrentIndex(-1);
  cbxTipo->setEditText("Instalação");
  edtSenha = new QLineEdit(this);
  edtSenha->setObjectName("edtSenha");
  edtSenha->setEchoMode(QLineEdit::Password);
  form->addRow("Tipo", cbxTipo);
  form->addRow("Senha", edtSenha);
  btnOK = new QPushButton("OK", this);
  btnCancelar = new QPushButton("Cancelar", this);
  auto* botoes = new QHBoxLayout;
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  // A widget holds one layout, so an existing vertical one is extended and a new one is made just
  // when there is none.
  auto* l = qobject_cast<QVBoxLayout*>(layout());
  if (!l) l = new QVBoxLayout(this);
  l->addLayout(form);
  l->addLayout(botoes);
  connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

}  // namespace cliente
