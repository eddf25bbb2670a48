#pragma once
// The client's menu items and functionalities as one tree of profile rows ("Menu.Perfil.Browse":
// CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU), the base of the menu-hierarchy editor
// and of the permission editor that the user-type editors embed.
//
// The database keeps 0 as the parent of the top-level items, and the remote table answers 0 for
// a parent it does not have, so the tree's top is the parent key "0".
#include <memory>

#include "cliente/base/uDTClientTree.h"
#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

class TdmPrincipal;

class TFrmMenu : public TfrmFormSkinEdit {
  Q_OBJECT
public:
  TFrmMenu(QWidget* dono, TdmPrincipal& dm, const QString& nomeClasse = "TFrmMenu");
  ~TFrmMenu() override;

  // Opens the profile rows; the tree follows.
  virtual void FormShow();
  virtual void FormClose();

  TdmPrincipal& Modulo() const { return dm_; }
  tabelas::Tabela& CDTMenu() { return *qryMenu_; }
  TDTDataSource& dsTree() { return *dsTree_; }
  TDTClientTree* DTClientTree1;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryMenu_;
  std::unique_ptr<TDTDataSource> dsTree_;
  bool aberto_ = false;
};

}  // namespace cliente
