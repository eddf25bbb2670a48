#include "cliente/rastreio/unSelecionarSetor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/texto.h"

namespace cliente {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TfrmSelecionarSetor::TfrmSelecionarSetor(QWidget* dono, TdmPrincipal& dm, IDestinoSelecaoSetor& destino)
    : TfrmFormSkin(dono, "TfrmSelecionarSetor"),
      dm_(dm),
      destino_(destino),
      qryTiposSetores("PainelAbertura.TiposSetores", dm.RemoteAdapterDB()),
      qrySetores("PainelAbertura.SetoresPorTipo", dm.RemoteAdapterDB()) {
  setWindowTitle("Selecionar Setor");
  auto* v = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  cbxTiposSetor = new QComboBox(this);
  cbxTiposSetor->setObjectName("cbxTiposSetor");
  cbxSetores = new QComboBox(this);
  cbxSetores->setObjectName("cbxSetores");
  edtInfAdicional = new QLineEdit(this);
  edtInfAdicional->setObjectName("edtInfAdicional");
  f->addRow("Tipo", cbxTiposSetor);
  f->addRow("Setor", cbxSetores);
  f->addRow("Informação Adicional", edtInfAdicional);
  v->addLayout(f);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnAceitar = new QPushButton("Aceitar", this);
  btnAceitar->setObjectName("btnAceitar");
  btnAceitar->setAutoDefault(false);
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  btnCancelar->setToolTip("Fechar");
  btnCancelar->setAutoDefault(false);
  botoes->addWidget(btnAceitar);
  botoes->addWidget(btnCancelar);
  v->addLayout(botoes);

  // The company is the session's own: the server takes it, whatever the parameter says.
  qryTiposSetores.DefinirParametro("CODIGOEMPRESA", dm.CodigoEmpresa());
  qryTiposSetores.Abrir();
  qryTiposSetores.OrdenarPor("CODIGO");
  for (qryTiposSetores.Primeiro(); !qryTiposSetores.Eof(); qryTiposSetores.Proximo())
    cbxTiposSetor->addItem(Q(qryTiposSetores.ValorCampo("DESCRICAO").ComoTexto()),
                           static_cast<int>(qryTiposSetores.ValorCampo("CODIGO").ComoInteiro()));
  qryTiposSetores.Fechar();
  if (cbxTiposSetor->count() > 0) cbxTiposSetor->setCurrentIndex(0);
  cbxTiposSetorChange();

  connect(cbxTiposSetor, &QComboBox::currentIndexChanged, this, [this] { cbxTiposSetorChange(); });
  connect(cbxSetores, &QComboBox::currentIndexChanged, this, [this] { cbxSetoresChange(); });
  connect(btnAceitar, &QPushButton::clicked, this, [this] { btnAceitarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
  AplicarSkin(this);
}

void TfrmSelecionarSetor::cbxTiposSetorChange() {
  const QSignalBlocker b(cbxSetores);
  cbxSetores->clear();
  operacoes_.clear();
  if (cbxTiposSetor->currentIndex() >= 0) {
    qrySetores.Fechar();
    qrySetores.DefinirParametro("CODIGOTIPO", cbxTiposSetor->currentData().toInt());
    qrySetores.Abrir();
    qrySetores.OrdenarPor("DESCRICAO");
    cbxSetores->addItem("Selecione");
    for (qrySetores.Primeiro(); !qrySetores.Eof(); qrySetores.Proximo()) {
      std::string chave = plataforma::Aparar(qrySetores.ValorCampo("CHAVE_ESTRANGEIRA").ComoTexto());
      operacoes_.push_back({static_cast<int32_t>(qrySetores.ValorCampo("CODIGO").ComoInteiro()),
                            chave.empty() ? std::string("0") : chave});
      cbxSetores->addItem(Q(qrySetores.ValorCampo("DESCRICAO").ComoTexto()));
    }
    qrySetores.Fechar();
    cbxSetores->setCurrentIndex(0);
  }
  btnAceitar->setEnabled(false);
}

const TOperacao* TfrmSelecionarSetor::SetorEscolhido() const {
  const int i = cbxSetores->currentIndex();
  if (i <= 0 || i > static_cast<int>(operacoes_.size())) return nullptr;
  return &operacoes_[i - 1];
}

void TfrmSelecionarSetor::cbxSetoresChange() {
  const TOperacao* o = SetorEscolhido();
  btnAceitar->setEnabled(o != nullptr);
  if (o) edtInfAdicional->setText(Q(o->ChaveEstrangeira));
}

void TfrmSelecionarSetor::btnAceitarClick() {
  const TOperacao* o = SetorEscolhido();
  if (!o) return;
  if (edtInfAdicional->text().trimmed().isEmpty()) {
    Mensagem("É obrigatório selecionar um Identificador.", this);
    edtInfAdicional->setFocus();
    return;
  }
  destino_.SetorSelecionado(o->Codigo, edtInfAdicional->text().toStdString());
  accept();
}

}  // namespace cliente
