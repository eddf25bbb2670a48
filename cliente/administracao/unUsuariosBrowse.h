#pragma once
// The list of the logged company's users (never the administrator user), with the password reset
// to the initial password of the settings; without that setting the reset is refused, saying so.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmUsuariosBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT
public:
  explicit TfrmUsuariosBrowse(QWidget* dono);

  void actResetSenhaExecute();
  tabelas::Tabela& qryEditaSenha() { return *qryEditaSenha_; }

  QAction* actResetSenha;
  TbsSkinSpeedButton* btnTrocarSenha;

private:
  std::unique_ptr<tabelas::Tabela> qryEditaSenha_;
};

}  // namespace cliente
