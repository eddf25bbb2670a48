#pragma once
// The lists of user types: every type (the operator's administrators), and the logged company's
// own types, which hide the administrator type and the types more privileged than the logged
// user's, and keep a type that users still have.
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmTipoUsuarioBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT
public:
  explicit TfrmTipoUsuarioBrowse(QWidget* dono);

protected:
  TfrmTipoUsuarioBrowse(QWidget* dono, const QString& nomeClasse, const std::string& tabela);
};

class TfrmTipoUsuarioEmpresaBrowse : public TfrmTipoUsuarioBrowse {
  Q_OBJECT
public:
  explicit TfrmTipoUsuarioEmpresaBrowse(QWidget* dono);

  // The list's delete, unless a user has the type.
  void actApagarExecute();
  tabelas::Tabela& qryTipoUsuarioEmpresaApagar() { return *qryApagar_; }

private:
  std::unique_ptr<tabelas::Tabela> qryApagar_;
};

}  // namespace cliente
