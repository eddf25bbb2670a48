/*
 * Edits which menu items a user type holds, on top of the inherited menu tree; Codigo is the user
 * type here, not a menu item. The include and exclude actions change the local table and mantidos_
 * at once, so the tree repaints immediately, and queue the change in pendentes_. Nothing reaches
 * the server until actGravarExecute replays that queue in order, checks each result, logs what
 * took effect and reloads the rows.
 */
#include "cliente/administracao/unFrmPermissao.h"

#include <QApplication>
#include <QFont>

#include <fmt/format.h>

#include "cliente/base/unFormSkin.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

TFrmPermissao::TFrmPermissao(QWidget* dono, TdmPrincipal& dm) : TFrmMenu(dono, dm, "TFrmPermissao") {
  setWindowTitle("Permissão de Acesso ao Usuário");
  pnlBotao->hide();
  qryPermissao_ = std::make_unique<tabelas::Tabela>("Menu.Permissao", dm_.RemoteAdapterDB());
  // The local picture of the type's items: its changes go to the server as permission calls.
  qryPermissao_->DefinirRegistrarAlteracoes(false);

  actIncluirPermissao = new QAction("Incluir Permissão", this);
  actExcluirPermissao = new QAction("Excluir Permissão", this);
  connect(actIncluirPermissao, &QAction::triggered, this, [this] { actIncluirPermissaoExecute(); });
  connect(actExcluirPermissao, &QAction::triggered, this, [this] { actExcluirPermissaoExecute(); });
  bsPermissoes = new QMenu(this);
  bsPermissoes->addAction(actIncluirPermissao);
  bsPermissoes->addAction(actExcluirPermissao);
  DTClientTree1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(DTClientTree1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (!menuDesabilitado_) bsPermissoes->popup(DTClientTree1->viewport()->mapToGlobal(p));
  });
  // Held items in bold.
  DTClientTree1->OnPaintText = [this](TDTDBTreeView&, TDTNode* no, int, QFont& fonte) {
    if (no && no->Item) fonte.setBold(Mantem(std::atoi(no->Item->Chave.c_str())));
  };
  // Bold alone did not tell a reader which items the type holds: each item carries a mark too
  // (shown only; "Incluir Permissão" and "Excluir Permissão" change it).
  DTClientTree1->OnMarcado = [this](TDTDBTreeView&, TDTNode* no) -> std::optional<bool> {
    if (!no || !no->Item) return std::nullopt;
    return Mantem(std::atoi(no->Item->Chave.c_str()));
  };
}

// Only stores the type and the query parameter; the rows on screen stay as they are until
// AbrirPermissoes runs.
void TFrmPermissao::DefinirTipoUsuario(int codigo) {
  Codigo = codigo;
  qryPermissao_->DefinirParametro("CODIGOTIPOUSUARIO", codigo);
}

void TFrmPermissao::AbrirPermissoes() {
  qryPermissao_->DefinirParametro("CODIGOTIPOUSUARIO", Codigo);
  qryPermissao_->Reabrir();
  mantidos_.clear();
  for (qryPermissao_->Primeiro(); !qryPermissao_->Eof(); qryPermissao_->Proximo())
    mantidos_.insert(static_cast<int>(qryPermissao_->ValorCampo("CODIGO").ComoInteiro()));
  Repintar();
}

void TFrmPermissao::Repintar() { DTClientTree1->viewport()->update(); }

// Reads the menu table's current row. 0 means there is no usable item (table closed, no current
// row or null code), and both actions return on it without doing anything.
int TFrmPermissao::CodigoAtual() {
  if (!CDTMenu().Ativa() || !CDTMenu().MarcadorAtual()) return 0;
  const tabelas::Valor& v = CDTMenu().ValorCampo("CODIGO");
  return v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro());
}

// Keeps the local row, the held set and the queue in step; adding to just one of them would make
// the screen differ from what is saved.
void TFrmPermissao::RegistrarInclusao(int codigo) {
  qryPermissao_->Acrescentar();
  qryPermissao_->DefinirValor("CODIGO", codigo);
  qryPermissao_->DefinirValor("CODIGOTIPOUSUARIO", Codigo);
  qryPermissao_->Gravar();
  mantidos_.insert(codigo);
  pendentes_.push_back({codigo, true, false});
}

void TFrmPermissao::actIncluirPermissaoExecute() {
  const int codigo = CodigoAtual();
  if (codigo == 0 || Mantem(codigo)) return;
  RegistrarInclusao(codigo);
  // An item is never held without its ancestors.
  if (TDTNode* no = DTClientTree1->NoDaChave(std::to_string(codigo)))
    for (TDTNode* p = no->Pai; p && p->Item; p = p->Pai) {
      const int pai = std::atoi(p->Item->Chave.c_str());
      // A held ancestor is skipped but the climb goes on to the top. Including 30, under 20, under
      // 10, with 10 already held, queues 30 and then 20.
      if (!Mantem(pai)) RegistrarInclusao(pai);
    }
  Repintar();
}

void TFrmPermissao::actExcluirPermissaoExecute() {
  const int codigo = CodigoAtual();
  if (codigo == 0 || !Mantem(codigo)) return;
  if (qryPermissao_->Localizar("CODIGO", {codigo})) qryPermissao_->Excluir();
  mantidos_.erase(codigo);
  pendentes_.push_back({codigo, false, true});
  Repintar();
}

// Asks the server about a single item through a table of its own, because qryPermissao_ already
// shows the unsaved changes and could not tell whether the server applied them.
bool TFrmPermissao::ServidorMantem(int codigo) {
  tabelas::Tabela t("Menu.Permissao", dm_.RemoteAdapterDB());
  t.DefinirParametro("CODIGOTIPOUSUARIO", Codigo);
  t.AdicionarCondicao("P.CODIGO", tabelas::OperadorWhere::Igual, codigo);
  t.Abrir();
  return !t.Vazia();
}

void TFrmPermissao::actGravarExecute() {
  aceitas_.clear();
  // The changes that left the server's item as asked (carried out, or already so); the others
  // (refused, failed, not sent) are told to the user, since the type's editor closes as saved.
  int conformes = 0;
  const int n = static_cast<int>(pendentes_.size());
  try {
    tabelas::Tabela logs("Logs.Sistema", dm_.RemoteAdapterDB());
    logs.Abrir();
    logs.Acrescentar();
    TfrmAguarde aguarde(this, dm_.Debug());
    std::string alteracoes;
    for (int i = 0; i < n; ++i) {
      const TAlteracaoPermissao& a = pendentes_[i];
      aguarde.Mostrar(n + 1);
      aguarde.SetMensagem(QString("Alterando permissão: %1 de %2").arg(i + 1).arg(n));
      // Without a connection the item is skipped and not counted in conformes, so it is part of
      // the failure message at the end.
      if (!dm_.CanalTCP_DB().Conectado()) continue;
      try {
        // The item's state before the call tells a carried-out change from one that changed
        // nothing (refused, failed, or already so).
        const bool antes = ServidorMantem(a.Codigo);
        if (a.Inclusao)
          dm_.ServiceLogin().IncluirPermissao(a.Codigo, Codigo);
        else
          dm_.ServiceLogin().ExcluirPermissao(a.Codigo, Codigo);
        const bool depois = ServidorMantem(a.Codigo);
        if (depois == a.Inclusao) ++conformes;
        // For an inclusion, absent before and held after is counted and logged; held both times is
        // counted but not logged; absent both times is neither. An exclusion works the same way
        // with the states swapped.
        if (antes == depois || depois != a.Inclusao) continue;
      } catch (const std::exception& e) {
        dm_.Log().AdicionarErroCritico(
            &e, a.Inclusao ? "TFrmPermissao.IncluirPermissao" : "TFrmPermissao.ExcluirPermissao", false);
        // One failing call does not stop the rest of the queue. The count comes after the second
        // check, so an item that threw stays uncounted.
        continue;
      }
      aceitas_.push_back(a);
      if (a.Inclusao) {
        logs.DefinirValor("LOGICALNAME", "Permissao.Insert");
        logs.DefinirValor("TIPO", "I");
        // The code's place tells the direction: old value first, new value last. Including 42
        // leaves the first empty, and excluding 42 leaves the last empty.
        alteracoes += fmt::format("CODIGOPERFIL ---  --- {}\n", a.Codigo);
      } else {
        logs.DefinirValor("LOGICALNAME", "Permissao.Delete");
        logs.DefinirValor("TIPO", "E");
        alteracoes += fmt::format("CODIGOPERFIL --- {} --- \n", a.Codigo);
      }
    }
    aguarde.Esconder();
    aguarde.Fechar();
    logs.DefinirValor("CODIGOUSUARIO", dm_.CodigoUsuario());
    logs.DefinirValor("ALTERACOES", alteracoes);
    // One log row covers the whole save. It was started before the loop, so it is dropped when no
    // item changed on the server.
    if (!alteracoes.empty()) {
      logs.Gravar();
      logs.AplicarAtualizacoes();
    } else {
      logs.Cancelar();
    }
  } catch (const std::exception& e) {
    // A failure outside the single calls, such as in writing the log, ends here, and the reload
    // and the message below still run.
    dm_.Log().Adicionar(std::string("Erro em TFrmPermissao.actGravarExecute -> ") + e.what(), true, {}, stDebug);
  }
  // The screen shows what the server holds now.
  try {
    AbrirPermissoes();
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(std::string("Erro em TFrmPermissao.actGravarExecute -> ") + e.what(), true, {}, stDebug);
  }
  // With 5 changes queued and 3 conforming, the message says 2 of 5. If the log table failed to
  // open, conformes is still 0 and all of them are reported.
  if (conformes < n)
    Mensagem(QString("Não foi possível efetuar %1 de %2 alterações de permissão.").arg(n - conformes).arg(n), this);
  // The user's own type was edited, so the permissions loaded in this session are read again.
  if (Codigo == dm_.CodigoTipoUsuario()) {
    dm_.RecarregarPermissoes();
    if (dm_.Debug()) Mensagem("Recarregando permissões.", this);
  }
}

void TFrmPermissao::FormClose() {
  TFrmMenu::FormClose();
  qryPermissao_->Fechar();
}

}  // namespace cliente
