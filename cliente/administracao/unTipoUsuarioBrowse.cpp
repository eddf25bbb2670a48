/*
 * Provides the general list of user types and the company's narrower one, which is built on it.
 * Both pass through the protected constructor, which sets the title and the order, and each then
 * installs its own editor. The company list adds a filter and checks for users before it deletes.
 */
#include "cliente/administracao/unTipoUsuarioBrowse.h"

#include <QAction>

#include <fmt/format.h>

#include "cliente/administracao/unTipoUsuarioEdita.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

TfrmTipoUsuarioBrowse::TfrmTipoUsuarioBrowse(QWidget* dono)
    : TfrmTipoUsuarioBrowse(dono, "TfrmTipoUsuarioBrowse", "UsuariosTipos.Browse") {
  TdmPrincipal* dm = ServicosListas().Modulo;
  SetFormEdicao([dm](QWidget* d, int codigo, const QVariantList&, int modo) -> TfrmFormSkinEdit* {
    return new TfrmTipoUsuarioEdita(d, *dm, codigo, modo);
  });
}

TfrmTipoUsuarioBrowse::TfrmTipoUsuarioBrowse(QWidget* dono, const QString& nomeClasse, const std::string& tabela)
    : TfrmFormSkinBrowse(dono, nomeClasse, tabela) {
  setWindowTitle("Listagem de Tipos de Usuários");
  tblLista().OrdenarPor("NIVEL_ACESSO");
}

TfrmTipoUsuarioEmpresaBrowse::TfrmTipoUsuarioEmpresaBrowse(QWidget* dono)
    : TfrmTipoUsuarioBrowse(dono, "TfrmTipoUsuarioEmpresaBrowse", "UsuariosEmpresaTipos.Browse") {
  TdmPrincipal* dm = ServicosListas().Modulo;
  SetFormEdicao([dm](QWidget* d, int codigo, const QVariantList&, int modo) -> TfrmFormSkinEdit* {
    return new TfrmTipoUsuarioEmpresaEdita(d, *dm, codigo, modo);
  });
  if (dm) {
    // For a user of level 3 the list keeps levels 3 and above, so a smaller number means more
    // privilege; the administrator type is left out whatever its level.
    tblLista().DefinirFiltro(
        fmt::format("NIVEL_ACESSO >= {} AND DESCRICAO <> {}", dm->NivelAcesso(), tabelas::Citar("ADMINISTRADOR")));
    tblLista().DefinirFiltrado(true);
  }
  qryApagar_ = std::make_unique<tabelas::Tabela>("UsuariosEmpresaTipos.Apagar", dm ? dm->RemoteAdapterDB() : nullptr);
  // The company list's own delete replaces the base's.
  disconnect(actApagar, &QAction::triggered, this, nullptr);
  connect(actApagar, &QAction::triggered, this, [this] { actApagarExecute(); });
}

void TfrmTipoUsuarioEmpresaBrowse::actApagarExecute() {
  tabelas::Tabela& t = tblLista();
  if (!t.Ativa() || t.Vazia() || t.NumeroRegistro() == 0) return;
  qryApagar_->Fechar();
  // The query is reopened for the selected type each time, and an empty result is what allows the
  // base's delete to go ahead.
  qryApagar_->DefinirParametro("CODIGO", t.ValorCampo("CODIGO"));
  qryApagar_->Abrir();
  if (qryApagar_->Vazia()) {
    TfrmFormSkinBrowse::actApagarExecute();
    return;
  }
  MensagemFmt("%s %s",
              {"Não é possível efetuar a exclusão!", "Existem usuários associados a este \"Tipo de Usuário\"!"}, this);
}

}  // namespace cliente
