#include "cliente/planejamento/planos/unPendenciasBrowse.h"

#include <QAction>
#include <QHBoxLayout>

namespace cliente {

TfrmPendenciasBrowse::TfrmPendenciasBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmPendenciasBrowse", "GUI_Pendencias") {
  setWindowTitle("Listagem de Pendencias");
  for (auto* a : {actNovo, actEdita, actMostra}) disconnect(a, &QAction::triggered, this, nullptr);
  EsconderEdicao();
  actAtualizar = new QAction("Atualizar", this);
  actAtualizar->setObjectName("actAtualizar");
  actAtualizar->setToolTip("Recarregar Dados");
  connect(actAtualizar, &QAction::triggered, this, [this] { actAtualizarExecute(); });
  btnAtualizar = new TbsSkinSpeedButton("Atualizar", 0, actAtualizar, pnlBotoes);
  btnAtualizar->setObjectName("btnAtualizar");
  btnAtualizar->setToolTip("Recarregar Dados");
  if (auto* barra = qobject_cast<QHBoxLayout*>(pnlBotoes->layout()))
    barra->insertWidget(barra->count() - 1, btnAtualizar);
  // The priorities are the server's count of each vehicle's queue: after a delete the list is
  // read again so the vehicle's remaining commands are numbered anew.
  DepoisDeApagar = [this] { actAtualizarExecute(); };
}

void TfrmPendenciasBrowse::EsconderEdicao() {
  // The commands are the units' queue: nothing is added or edited here, whatever the permissions
  // would let the buttons show. The common delete stays (the server takes back only a command no
  // unit was handed yet).
  for (auto* b : {btnNovo, btnEdita, btnDetalhe}) b->DefinirPermitido(false);
  for (auto* a : {actNovo, actEdita, actMostra}) a->setEnabled(false);
}

void TfrmPendenciasBrowse::showEvent(QShowEvent* e) {
  TfrmFormSkinBrowse::showEvent(e);
  EsconderEdicao();
}

void TfrmPendenciasBrowse::actAtualizarExecute() {
  try {
    auto& t = tblLista();
    const auto ordem = t.Ordenacao();
    t.Fechar();
    t.Abrir();
    if (!ordem.empty()) t.OrdenarPor(ordem);
    Recarregar();
    MostrarTotalRegistros();
  } catch (const std::exception& e) {
    Logar("TfrmPendenciasBrowse.actAtualizarExecute", &e);
    TratarErroConexao(e);
  }
}

}  // namespace cliente
