/*
 * Shows the profile rows as a tree: a table feeds a data source, which feeds the tree widget.
 * After the table is opened or closed, the data source is told to check it, so that the tree
 * follows. Showing the window loads the rows once; an accepted close releases them, and the next
 * show loads them afresh.
 */
#include "cliente/administracao/unFrmMenu.h"

#include <QCloseEvent>
#include <QIcon>
#include <QStyle>
#include <QVBoxLayout>

#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

TFrmMenu::TFrmMenu(QWidget* dono, TdmPrincipal& dm, const QString& nomeClasse)
    : TfrmFormSkinEdit(dono, nomeClasse), dm_(dm) {
  setWindowTitle("Hierarquia de Menu");
  qryMenu_ = std::make_unique<tabelas::Tabela>("Menu.Perfil.Browse", dm_.RemoteAdapterDB());
  dsTree_ = std::make_unique<TDTDataSource>(qryMenu_.get(), this);
  DTClientTree1 = new TDTClientTree(this);
  DTClientTree1->setObjectName("DTClientTree1");
  DTClientTree1->DBTreeImages() = {0, 2, 1, 3};
  const QIcon pasta = style()->standardIcon(QStyle::SP_DirIcon), item = style()->standardIcon(QStyle::SP_FileIcon);
  DTClientTree1->SetImagens({pasta, pasta, item, item});
  DTClientTree1->SetDBTreeFields({"CODIGO", "CODIGOPAI", "DESCRICAO", "0", ""});
  DTClientTree1->SetDataSource(dsTree_.get());
  if (auto* l = qobject_cast<QVBoxLayout*>(layout()))
    l->insertWidget(0, DTClientTree1, 1);
  else {
    auto* novo = new QVBoxLayout(this);
    novo->addWidget(DTClientTree1, 1);
  }
}

// The tree is a child widget, destroyed by the QWidget base after this class's members, so it must
// let go of the data source before dsTree_ is freed.
TFrmMenu::~TFrmMenu() { DTClientTree1->SetDataSource(nullptr); }

void TFrmMenu::FormShow() {
  if (aberto_) return;
  aberto_ = true;
  qryMenu_->Abrir();
  dsTree_->Verificar();
}

void TFrmMenu::FormClose() {
  qryMenu_->Fechar();
  dsTree_->Verificar();
  aberto_ = false;
}

void TFrmMenu::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  FormShow();
}

void TFrmMenu::closeEvent(QCloseEvent* e) {
  TfrmFormSkinEdit::closeEvent(e);
  if (e->isAccepted()) FormClose();
}

}  // namespace cliente
