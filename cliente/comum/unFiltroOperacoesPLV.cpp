/*
 * Fills a combo with the rows of the operations table and hands back fields of the chosen row.
 * Each combo item stores its 1-based row number, and the getters go through ValorEscolhido, which
 * reads the table again, so they have an answer only while the table is open.
 */
#include "cliente/comum/unFiltroOperacoesPLV.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cliente/comum/uSessaoParceiros.h"

namespace cliente {

TfrmFiltroOperacoesPLV::TfrmFiltroOperacoesPLV(QWidget* dono) : TfrmFormSkin(dono, "TfrmFiltroOperacoesPLV") {
  setWindowTitle("Operação Desejada");
  setModal(true);
  qryListaOperacoes_ = std::make_unique<tabelas::Tabela>("FiltroOperacoes.ListaOperacoes", parceiros::Fonte());
  auto* layout = new QVBoxLayout(this);
  lblOperacao = new QLabel("Informe a Operação Desejada", this);
  lblOperacao->setObjectName("lblOperacao");
  layout->addWidget(lblOperacao);
  cbxTipoUsuario = new QComboBox(this);
  cbxTipoUsuario->setObjectName("cbxTipoUsuario");
  cbxTipoUsuario->setMinimumWidth(320);
  layout->addWidget(cbxTipoUsuario);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  btnOk = new QPushButton("Ok", this);
  btnOk->setObjectName("btnOk");
  btnOk->setEnabled(false);
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancelar);
  layout->addLayout(botoes);
  connect(cbxTipoUsuario, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cbxTipoUsuarioChange(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

TfrmFiltroOperacoesPLV::~TfrmFiltroOperacoesPLV() = default;

void TfrmFiltroOperacoesPLV::AbrirOperacoes() {
  auto& t = *qryListaOperacoes_;
  t.Fechar();
  t.Abrir();
  // Adding the first item to an empty combo selects it and signals; the blocker keeps that from
  // enabling Ok during the fill. With signals blocked, the change handler has to be called by hand
  // at the end.
  const QSignalBlocker bloqueio(cbxTipoUsuario);
  cbxTipoUsuario->clear();
  // Each item keeps its row: one operation may take two items, one per technology.
  const int descricao = t.IndiceCampo("DESCRICAO");
  for (int n = 1; n <= t.QuantidadeRegistros(); ++n) {
    const auto& v = t.ValorNaLinha(n, descricao);
    cbxTipoUsuario->addItem(v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto()), n);
  }
  cbxTipoUsuario->setCurrentIndex(-1);
  cbxTipoUsuarioChange();
}

void TfrmFiltroOperacoesPLV::FecharOperacoes() {
  {
    // The combo is emptied before the table closes, so no item is left referring to a row that is
    // gone.
    const QSignalBlocker bloqueio(cbxTipoUsuario);
    cbxTipoUsuario->clear();
  }
  qryListaOperacoes_->Fechar();
}

// Ok needs a row with an operation code, not just a chosen item.
void TfrmFiltroOperacoesPLV::cbxTipoUsuarioChange() { btnOk->setEnabled(ValorEscolhido("CODIGO") != nullptr); }

// Null stands for no choice, a closed table, an unknown column, a row out of range or a null
// field. The pointer refers to the table's own value, so use it before the table changes.
const tabelas::Valor* TfrmFiltroOperacoesPLV::ValorEscolhido(const char* campo) const {
  const auto& t = *qryListaOperacoes_;
  // Rows count from 1, so 0 can mean no choice.
  const int linha = cbxTipoUsuario->currentIndex() < 0 ? 0 : cbxTipoUsuario->currentData().toInt();
  const int indice = t.Ativa() ? t.IndiceCampo(campo) : -1;
  if (linha < 1 || indice < 0 || linha > t.QuantidadeRegistros()) return nullptr;
  const auto& v = t.ValorNaLinha(linha, indice);
  return v.Nulo() ? nullptr : &v;
}

int TfrmFiltroOperacoesPLV::CodigoOperacao() const {
  const auto* v = ValorEscolhido("CODIGO");
  return v ? static_cast<int>(v->ComoInteiro()) : 0;
}

int TfrmFiltroOperacoesPLV::CodigoTecnologia() const {
  const auto* v = ValorEscolhido("CODIGOTECNOLOGIA");
  return v ? static_cast<int>(v->ComoInteiro()) : 0;
}

QString TfrmFiltroOperacoesPLV::DescricaoOperacao() const {
  const auto* v = ValorEscolhido("DESCRICAO");
  return v ? QString::fromStdString(v->ComoTexto()) : QString();
}

}  // namespace cliente
