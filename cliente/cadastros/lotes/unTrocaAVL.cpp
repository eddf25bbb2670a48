#include "cliente/cadastros/lotes/unTrocaAVL.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

TfrmTrocaAVL::TfrmTrocaAVL(QWidget* dono, int codigoLote) : TfrmFormSkin(dono, "TfrmTrocaAVL") {
  setWindowTitle("Troca AVL");
  auto* g = new QGridLayout(this);
  cbxAntigo = new QComboBox(this);
  cbxAntigo->setObjectName("cbxAntigo");
  cbxNovo = new QComboBox(this);
  cbxNovo->setObjectName("cbxNovo");
  g->addWidget(new QLabel("Número de série a ser trocado", this), 0, 0);
  g->addWidget(cbxAntigo, 0, 1);
  g->addWidget(new QLabel("Novo número de série", this), 1, 0);
  g->addWidget(cbxNovo, 1, 1);
  btnCancelar = new QPushButton("Cancelar", this);
  btnSalvar = new QPushButton("Salvar", this);
  g->addWidget(btnCancelar, 2, 0);
  g->addWidget(btnSalvar, 2, 1);
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  // Only the batch's own undeleted devices can be chosen, on both sides.
  qryDispositivos_ = std::make_unique<tabelas::Tabela>("Lotes.Dispositivos", FonteCadastros());
  qryDispositivos_->DefinirParametro("CODIGOLOTE", tabelas::Valor(codigoLote));
  qryDispositivos_->Abrir();
  for (qryDispositivos_->Primeiro(); !qryDispositivos_->Eof(); qryDispositivos_->Proximo()) {
    const QString serie = QString::fromStdString(qryDispositivos_->ValorCampo("NUMERO_SERIE").ComoTexto());
    cbxAntigo->addItem(serie);
    cbxNovo->addItem(serie);
  }
  cbxAntigo->setCurrentIndex(-1);
  cbxNovo->setCurrentIndex(-1);
}

TfrmTrocaAVL::~TfrmTrocaAVL() = default;

void TfrmTrocaAVL::btnSalvarClick() {
  const QString antigo = cbxAntigo->currentText(), novo = cbxNovo->currentText();
  if (antigo == novo) {
    Mensagem("O número de série antigo não pode ser igual ao novo", this);
    return;
  }
  if (antigo.isEmpty() || novo.isEmpty()) {
    Mensagem("É necessário o preenchimento de todos os campos para a confirmação", this);
    return;
  }
  accept();
}

}  // namespace cliente
