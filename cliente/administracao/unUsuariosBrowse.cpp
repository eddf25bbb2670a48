#include "cliente/administracao/unUsuariosBrowse.h"

#include <QAction>
#include <QHBoxLayout>

#include "cliente/administracao/unUsuariosEdita.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

TfrmUsuariosBrowse::TfrmUsuariosBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmUsuariosBrowse", "Usuarios.Browse") {
  setWindowTitle("Usuários");
  TdmPrincipal* dm = ServicosListas().Modulo;
  SetFormEdicao([dm](QWidget* d, int codigo, const QVariantList&, int modo) -> TfrmFormSkinEdit* {
    return new TfrmUsuariosEdita(d, *dm, codigo, modo);
  });
  // The administrator user is never listed: by its name, and (a company's administrator may
  // have another name) by its type.
  tblLista().DefinirFiltro("NOME <> " + tabelas::Citar("ADMINISTRADOR") +
                           " AND (TIPOUSUARIO IS NULL OR TIPOUSUARIO <> " + tabelas::Citar("ADMINISTRADOR") + ")");
  tblLista().DefinirFiltrado(true);
  qryEditaSenha_ = std::make_unique<tabelas::Tabela>("Usuarios.Edita", dm ? dm->RemoteAdapterDB() : nullptr);

  actResetSenha = new QAction("Reset Senha", this);
  actResetSenha->setObjectName("actResetSenha");
  connect(actResetSenha, &QAction::triggered, this, [this] { actResetSenhaExecute(); });
  btnTrocarSenha = new TbsSkinSpeedButton("Reset Senha", 330, actResetSenha, pnlBotoes);
  btnTrocarSenha->setObjectName("btnTrocarSenha");
  if (auto* barra = qobject_cast<QHBoxLayout*>(pnlBotoes->layout()))
    barra->insertWidget(barra->count() - 1, btnTrocarSenha);
}

void TfrmUsuariosBrowse::actResetSenhaExecute() {
  tabelas::Tabela& t = tblLista();
  if (!t.Ativa() || t.Vazia() || t.NumeroRegistro() == 0) return;
  TdmPrincipal* dm = ServicosListas().Modulo;
  const auto senha = dm ? SenhaInicialUsuario(*dm) : std::nullopt;
  if (!senha) {
    Mensagem(kSemSenhaInicial, this);
    return;
  }
  // A setting kept as a hash is never shown; the users are told the password some other way.
  const bool hash = senha->rfind("pbkdf2_sha256$", 0) == 0;
  const QString nome = QString::fromStdString(t.ValorCampo("NOME").ComoTexto());
  if (Confirmar(Formatar("Deseja resetar a senha do usuário %s?", {nome}) + "\r" +
                    "Senha padrão : " + (hash ? QString("*****") : QString::fromStdString(*senha)),
                this) != 1)
    return;
  tabelas::Tabela& q = *qryEditaSenha_;
  q.Fechar();
  q.DefinirParametro("CODIGO", t.ValorCampo("CODIGO"));
  q.Abrir();
  q.Editar();
  q.DefinirValor("SENHA", *senha);
  q.Gravar();
  q.AplicarAtualizacoes();
  Mensagem("Senha resetada com sucesso!", this);
}

}  // namespace cliente
