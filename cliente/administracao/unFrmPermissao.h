#pragma once
// The permission editor of one user type, embedded in the user-type editors: the menu tree with
// the items the type holds in bold, "Incluir Permissão" (the item and every ancestor the type
// does not hold yet) and "Excluir Permissão" (the item only) recorded in a pending list, and the
// save that sends the list in order through ServiceLogin and writes one audit row.
//
// The server answers nothing to a permission call it refuses (no right, a type of another
// company) or that fails, so after each call the editor reads the type's item back: only the
// changes the server carried out are listed in the audit row, which takes the kind of the last
// of them, and a save that left any item otherwise than asked says how many of its changes were
// not carried out ("Não foi possível efetuar %d de %d alterações de permissão.").
//
// The type's items are read through "Menu.Permissao": the session's company's types, or any
// company's for an administrator of the operating company (whose general type editor lists every
// company's types); the server applies the same rule to the permission calls.
#include <QAction>
#include <QMenu>

#include <set>
#include <string>
#include <vector>

#include "cliente/administracao/unFrmMenu.h"

namespace cliente {

struct TAlteracaoPermissao {
  int Codigo = 0;
  bool Inclusao = false;
  bool Exclusao = false;
};

class TFrmPermissao : public TFrmMenu {
  Q_OBJECT
public:
  TFrmPermissao(QWidget* dono, TdmPrincipal& dm);

  // The type's code (the record code); also the parameter of the permission table.
  void DefinirTipoUsuario(int codigo);
  // Reads the items the type holds (the local picture the editor changes).
  void AbrirPermissoes();

  void actIncluirPermissaoExecute();
  void actExcluirPermissaoExecute();
  // Sends the pending changes, writes the audit row, reloads the session's permissions when the
  // type is the logged user's own.
  void actGravarExecute() override;
  void FormClose() override;
  // The embedding editor frees the list when it closes.
  void LiberarPendentes() { pendentes_.clear(); }

  const std::vector<TAlteracaoPermissao>& Pendentes() const { return pendentes_; }
  // The changes the last save saw carried out, in order.
  const std::vector<TAlteracaoPermissao>& Aceitas() const { return aceitas_; }
  bool Mantem(int codigo) const { return mantidos_.count(codigo) > 0; }
  // Mode 2: the pop-up menu no longer opens.
  void DesabilitarMenu(bool desabilitar) { menuDesabilitado_ = desabilitar; }

  tabelas::Tabela& qryPermissao() { return *qryPermissao_; }
  QMenu* bsPermissoes;
  QAction* actIncluirPermissao;
  QAction* actExcluirPermissao;

private:
  void RegistrarInclusao(int codigo);
  bool ServidorMantem(int codigo);
  int CodigoAtual();
  void Repintar();

  std::unique_ptr<tabelas::Tabela> qryPermissao_;
  std::set<int> mantidos_;
  std::vector<TAlteracaoPermissao> pendentes_, aceitas_;
  bool menuDesabilitado_ = false;
};

}  // namespace cliente
