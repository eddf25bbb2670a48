/*
 * Asks for one description and closes as accepted only when the check chosen by the owner's object
 * name finds nothing against it. The caller hands over the list or table to compare with before
 * the user saves; without it no duplicate is reported. A failed check shows a message and leaves
 * the dialog open for another try.
 */
#include "cliente/base/unInformarDescricao.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "plataforma/tabelas/tabela.h"

namespace cliente {

namespace {
constexpr const char* kMensagemDuplicada =
    "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.";
}

TfrmInformarDescricao::TfrmInformarDescricao(QWidget* dono) : TfrmFormSkin(dono, "TfrmInformarDescricao") {
  setWindowTitle("Informe");
  setModal(true);
  auto* v = new QVBoxLayout(this);
  lblDescricao = new QLabel("Descrição", this);
  lblDescricao->setObjectName("lblDescricao");
  v->addWidget(lblDescricao);
  edtDescricao = new QLineEdit(this);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(64);
  // setText does not emit textEdited, so this handler does not call itself. It does move the
  // cursor to the end, hence the restore: "x" typed inside "AB" gives "AXB" with the cursor still
  // after the X.
  connect(edtDescricao, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t == t.toUpper()) return;
    const int pos = edtDescricao->cursorPosition();
    edtDescricao->setText(t.toUpper());
    edtDescricao->setCursorPosition(pos);
  });
  v->addWidget(edtDescricao);
  ckTodosDispositivos = new QCheckBox("Enviar Todos Veículos da Operação", this);
  ckTodosDispositivos->setObjectName("ckTodosDispositivos");
  ckTodosDispositivos->setVisible(false);
  connect(ckTodosDispositivos, &QCheckBox::toggled, this, [this](bool marcado) { edtDescricao->setEnabled(!marcado); });
  v->addWidget(ckTodosDispositivos);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnSalvar = new QPushButton("Salvar", this);
  btnSalvar->setObjectName("btnSalvar");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  v->addLayout(botoes);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

QString TfrmInformarDescricao::Dono() const { return parent() ? parent()->objectName() : QString(); }

// The owner's name is read at each show, which decides whether the box appears. A ticked box has
// disabled the text, and then the focus is left alone.
void TfrmInformarDescricao::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  ckTodosDispositivos->setVisible(Dono() == "frmOperacoesEdit");
  if (edtDescricao->isEnabled()) edtDescricao->setFocus();
}

// Answers false whenever it cannot compare: no open list, empty text, no DESCRICAO field, or a
// mode other than the two constants. In edit mode the current row is skipped by its CODIGO: with
// rows 5 "A" and 7 "B" and 5 current, "A" is accepted and "B" is a duplicate. Insertion compares
// every row, so both are duplicates.
bool TfrmInformarDescricao::DescricaoDuplicada(const QString& texto) const {
  if (!lista_ || !lista_->Ativa() || texto.isEmpty()) return false;
  const std::string valor = texto.toStdString();
  const int campo = lista_->IndiceCampo("DESCRICAO");
  if (campo < 0) return false;
  if (modo_ == kModoEdicao) {
    // Every other item, read without moving the list off the edited one.
    const int codigo = lista_->IndiceCampo("CODIGO");
    // On an empty list or one without CODIGO this is a null value, and no row is then skipped.
    const auto& atual = codigo >= 0 && !lista_->Vazia() ? lista_->ValorCampo("CODIGO") : tabelas::Valor();
    for (int n = 1; n <= lista_->QuantidadeRegistros(); ++n) {
      if (codigo >= 0 && !atual.Nulo()) {
        const auto& v = lista_->ValorNaLinha(n, codigo);
        if (!v.Nulo() && v.ComoInteiro() == atual.ComoInteiro()) continue;
      }
      const auto& d = lista_->ValorNaLinha(n, campo);
      if (!d.Nulo() && d.ComoTexto() == valor) return true;
    }
    return false;
  }
  if (modo_ == kModoInsercao) {
    for (int n = 1; n <= lista_->QuantidadeRegistros(); ++n) {
      const auto& d = lista_->ValorNaLinha(n, campo);
      if (!d.Nulo() && d.ComoTexto() == valor) return true;
    }
  }
  return false;
}

// An empty text passes for the company editor but not for the technology editor, which also
// refuses one made only of spaces.
void TfrmInformarDescricao::btnSalvarClick() {
  const QString dono = Dono();
  const QString texto = edtDescricao->text();
  QString mensagem;
  if (dono == "frmEmpresaEdita") {
    if (tabela_ && tabela_->Ativa() && !texto.isEmpty()) {
      // A locate moves the table; its row comes back afterwards.
      const auto marcador = tabela_->MarcadorAtual();
      if (tabela_->Localizar("DESCRICAO", {tabelas::Valor(texto.toStdString())}, {.SemCaixa = true}))
        mensagem = kMensagemDuplicada;
      tabela_->IrParaMarcador(marcador);
    }
  } else if (dono == "frmTecnologiaEdit") {
    if (texto.trimmed().isEmpty())
      mensagem = "O campo \"Descrição\" deve ser preenchido.";
    else if (DescricaoDuplicada(texto))
      mensagem = kMensagemDuplicada;
  }
  // Returning before done() keeps the dialog open with the typed text in place.
  if (!mensagem.isEmpty()) {
    Mensagem(mensagem, this);
    edtDescricao->setFocus();
    return;
  }
  done(QDialog::Accepted);
}

}  // namespace cliente
