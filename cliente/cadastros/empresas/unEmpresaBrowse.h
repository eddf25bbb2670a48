#pragma once
// The companies the session's company manages, and itself ("Listagem de Empresas", menu code 2),
// behind the company-registry lock: New, Edit, Delete and the double click first ask the lock's
// password ("Acesso ao Cadastro de Empresas", [Seguranca] SenhaCadastroEmpresas, a salted hash;
// an empty setting opens nothing). The editor is the class registered as "TfrmEmpresaEdita".
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmEmpresaBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmEmpresaBrowse(QWidget* dono);

  // The lock: true when the typed password opens it. A wrong password, or a cancelled dialog
  // when `avisarCancelado`, shows "Acesso Negado!".
  bool ConfirmarSenha(bool avisarCancelado);
  // Asks the password; tests answer it.
  std::function<std::optional<QString>()> PedirSenha;
};

// The company editor's class, filled by the editor's own folder (none: the lock opens nothing).
TFabricaEdicao& FabricaEmpresaEdita();

void RegistrarEmpresas();
void RemoverEmpresas();

}  // namespace cliente
