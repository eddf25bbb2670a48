/*
 * Edits a user type together with its permissions, in a general form and in a company form derived
 * from it. FormShow opens or creates the row, fills the edits and embeds the permission form for
 * the same type. Each btnSalvarClick does its own checks and then calls SalvarGeral, which writes
 * the edits to the row, sends it to the database and saves the permissions under the resulting
 * code. FormShow has to come before saving, as it creates the permission form that SalvarGeral
 * uses.
 */
#include "cliente/administracao/unTipoUsuarioEdita.h"

#include <QApplication>
#include <QFormLayout>
#include <QVBoxLayout>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::EstadoTabela;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

const char* kDescricaoRepetida =
    "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.";

bool EmEdicao(const Tabela& t) { return t.Estado() == EstadoTabela::Edicao || t.Estado() == EstadoTabela::Insercao; }

}  // namespace

TfrmTipoUsuarioEdita::TfrmTipoUsuarioEdita(QWidget* dono, TdmPrincipal& dm, int codigo, int modo)
    : TfrmTipoUsuarioEdita(dono, dm, codigo, modo, "TfrmTipoUsuarioEdita", "UsuariosTipos.Edita") {}

// The shared constructor: the class name and the table name are what tell the two editors apart,
// and the rest of the form is built the same way for both.
TfrmTipoUsuarioEdita::TfrmTipoUsuarioEdita(QWidget* dono, TdmPrincipal& dm, int codigo, int modo,
                                           const QString& nomeClasse, const std::string& tabela)
    : TfrmFormSkinEdit(dono, nomeClasse, codigo, {}, modo), dm_(dm) {
  setWindowTitle("Edição de Tipos de Usuários");
  qryTipoUsuario_ = std::make_unique<Tabela>(tabela, dm_.RemoteAdapterDB());
  DefinirTabela(qryTipoUsuario_.get());
  Montar();
  // Its layout's own size (270x293) left the functionalities' tree a few lines high.
  resize(640, 680);
}

TfrmTipoUsuarioEdita::~TfrmTipoUsuarioEdita() = default;

void TfrmTipoUsuarioEdita::Montar() {
  auto* corpo = new QWidget(this);
  auto* form = new QFormLayout(corpo);
  edtTipoUsuario = new QLineEdit(corpo);
  edtTipoUsuario->setObjectName("edtTipoUsuario");
  edtTipoUsuario->setMaxLength(64);
  connect(edtTipoUsuario, &QLineEdit::textEdited, edtTipoUsuario, [this](const QString& t) {
    const int pos = edtTipoUsuario->cursorPosition();
    edtTipoUsuario->setText(t.toUpper());
    edtTipoUsuario->setCursorPosition(pos);
  });
  // Leaving the description posts the row locally.
  connect(edtTipoUsuario, &QLineEdit::editingFinished, this, [this] {
    // After this post the row is no longer in edit, so leaving the field again does nothing here;
    // EscreverCampos reopens the row when saving.
    if (EmEdicao(*qryTipoUsuario_)) {
      EscreverCampos();
      qryTipoUsuario_->Gravar();
    }
  });
  edtNivelAcesso = new QLineEdit(corpo);
  edtNivelAcesso->setObjectName("edtNivelAcesso");
  chkReceberEventos = new QCheckBox("Recebe aviso de alarmes", corpo);
  chkReceberEventos->setObjectName("chkReceberEventos");
  form->addRow("Tipo de Usuário", edtTipoUsuario);
  form->addRow("Nível do Usuário", edtNivelAcesso);
  form->addRow(chkReceberEventos);
  gbxFuncionalidades = new QGroupBox("Funcionalidades", corpo);
  gbxFuncionalidades->setObjectName("gbxFuncionalidades");
  new QVBoxLayout(gbxFuncionalidades);
  form->addRow(gbxFuncionalidades);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
}

void TfrmTipoUsuarioEdita::FormShow() {
  carregado_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor restores the cursor however the function ends, including by an exception while
  // opening the tables.
  struct Restaurar {
    ~Restaurar() { QApplication::restoreOverrideCursor(); }
  } restaurar;
  Tabela& t = *qryTipoUsuario_;
  t.Fechar();
  t.LimparCondicoes();
  t.AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, Codigo);
  t.Abrir();
  // A new type starts at the logged user's own level, with alarm notices off. The row stays in
  // insertion until it is posted.
  if (Modo == 0 && t.Vazia()) {
    t.Acrescentar();
    t.DefinirValor("NIVEL_ACESSO", dm_.NivelAcesso());
    // The index test lets the same code serve a table that has no EXCLUSIVO column.
    if (t.IndiceCampo("EXCLUSIVO") >= 0 && t.ValorCampo("EXCLUSIVO").Nulo())
      t.DefinirValor("EXCLUSIVO", exclusivoPadrao_ ? "T" : "F");
    t.DefinirValor("RECEBER_EVENTOS", "F");
    t.DefinirValor("APAGADO", "F");
  }
  edtTipoUsuario->setText(QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()));
  // A null level is shown as an empty edit, not as 0, which would look like a real level.
  edtNivelAcesso->setText(
      t.ValorCampo("NIVEL_ACESSO").Nulo() ? QString() : QString::number(t.ValorCampo("NIVEL_ACESSO").ComoInteiro()));
  chkReceberEventos->setChecked(t.ValorCampo("RECEBER_EVENTOS").ComoTexto() == "T");

  // Created on the first call and reused afterwards, so showing the editor again does not stack a
  // second permission form in the group box. The Qt::Widget flag makes it a part of the box
  // instead of a window of its own.
  if (!frmPermissao_) {
    frmPermissao_ = new TFrmPermissao(gbxFuncionalidades, dm_);
    frmPermissao_->setWindowFlags(Qt::Widget);
    gbxFuncionalidades->layout()->addWidget(frmPermissao_);
  }
  // The type is set first, so the permissions opened next are those of the type being edited.
  frmPermissao_->DefinirTipoUsuario(Codigo);
  frmPermissao_->AbrirPermissoes();
  frmPermissao_->FormShow();
  frmPermissao_->show();
  if (Modo == 0 || Modo == 1) {
    edtTipoUsuario->setFocus();
  } else {
    // In modes other than 0 and 1 the permissions' menu is disabled while the group box stays
    // enabled, so the tree can still be browsed.
    frmPermissao_->DesabilitarMenu(true);
    gbxFuncionalidades->setEnabled(true);
  }
}

void TfrmTipoUsuarioEdita::EscreverCampos() {
  Tabela& t = *qryTipoUsuario_;
  if (!EmEdicao(t)) t.Editar();
  t.DefinirValor("DESCRICAO", edtTipoUsuario->text().trimmed().toUpper().toStdString());
  // Text that is not a whole number, such as "" or "2a", is stored as null; toInt alone would
  // return 0 for it.
  bool ok = false;
  const int nivel = edtNivelAcesso->text().trimmed().toInt(&ok);
  t.DefinirValor("NIVEL_ACESSO", ok ? Valor(nivel) : Valor());
  // isHidden tells whether the box was hidden on purpose, as the company editor does, and not
  // merely whether it is on screen now. For that editor the row keeps the value it already has.
  if (!chkReceberEventos->isHidden()) t.DefinirValor("RECEBER_EVENTOS", chkReceberEventos->isChecked() ? "T" : "F");
}

bool TfrmTipoUsuarioEdita::Recusar(const QString& texto, QWidget* foco) {
  Mensagem(texto, this);
  if (foco && foco->isEnabled()) foco->setFocus();
  return false;
}

void TfrmTipoUsuarioEdita::btnSalvarClick() {
  if (edtTipoUsuario->text().trimmed().isEmpty()) {
    Recusar("O campo \"Tipo de Usuário\" deve ser preenchido", edtTipoUsuario);
    return;
  }
  // Another general type of the same EXCLUSIVO with that description.
  Tabela tipos("UsuariosTipos.Browse", dm_.RemoteAdapterDB());
  tipos.Abrir();
  const Valor& exclusivo = qryTipoUsuario_->ValorCampo("EXCLUSIVO");
  // The row's own code is excluded from the search, so saving type 7 without renaming it finds no
  // duplicate of itself; a row with no code yet uses 0.
  const int64_t proprio =
      qryTipoUsuario_->ValorCampo("CODIGO").Nulo() ? 0 : qryTipoUsuario_->ValorCampo("CODIGO").ComoInteiro();
  tipos.DefinirFiltro(fmt::format("DESCRICAO = {} AND CODIGO <> {} AND EXCLUSIVO = {}",
                                  tabelas::Citar(edtTipoUsuario->text().trimmed().toUpper().toStdString()), proprio,
                                  tabelas::Citar(exclusivo.ComoTexto())));
  tipos.DefinirFiltrado(true);
  if (!tipos.Vazia()) {
    Recusar(kDescricaoRepetida, edtTipoUsuario);
    return;
  }
  SalvarGeral();
}

// Common end of both save paths, called after their checks. The row is posted and applied before
// its CODIGO is read, because the permissions must be saved under the code the row has after that.
void TfrmTipoUsuarioEdita::SalvarGeral() {
  EscreverCampos();
  Tabela& t = *qryTipoUsuario_;
  t.Gravar();
  t.AplicarAtualizacoes();
  Codigo = static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro());
  Salvou = true;
  // The permissions before the editor closes: closing frees their pending list.
  frmPermissao_->DefinirTipoUsuario(Codigo);
  frmPermissao_->actGravarExecute();
  done(QDialog::Accepted);
}

void TfrmTipoUsuarioEdita::AoFechar() {
  // The permission form exists only once FormShow has run, so an editor closed before that has
  // nothing to release.
  if (frmPermissao_) frmPermissao_->LiberarPendentes();
  TfrmFormSkinEdit::AoFechar();
}

TfrmTipoUsuarioEmpresaEdita::TfrmTipoUsuarioEmpresaEdita(QWidget* dono, TdmPrincipal& dm, int codigo, int modo)
    : TfrmTipoUsuarioEdita(dono, dm, codigo, modo, "TfrmTipoUsuarioEmpresaEdita", "UsuariosEmpresaTipos.Edita") {
  // FormShow reads this default when it creates a row, which happens after construction, so
  // setting it here is early enough; new company types get "F".
  exclusivoPadrao_ = false;
  // The company's table takes this parameter, which has to be in place before FormShow opens it.
  qryTipoUsuario_->DefinirParametro("CODIGOEMPRESA", dm.CodigoEmpresa());
  chkReceberEventos->hide();
}

void TfrmTipoUsuarioEmpresaEdita::btnSalvarClick() {
  const std::string descricao = edtTipoUsuario->text().trimmed().toUpper().toStdString();
  if (descricao.empty()) {
    Recusar("O campo \"Tipo de Usuário\" deve ser preenchido", edtTipoUsuario);
    return;
  }
  const Valor& codigo = qryTipoUsuario_->ValorCampo("CODIGO");
  if (DescricaoDuplicada(dm_.RemoteAdapterDB(), "UsuariosEmpresaTipos.Browse", descricao,
                         codigo.Nulo() ? 0 : static_cast<int32_t>(codigo.ComoInteiro()), dm_.CodigoEmpresa())) {
    Recusar(kDescricaoRepetida, edtTipoUsuario);
    return;
  }
  bool ok = false;
  const int nivel = edtNivelAcesso->text().trimmed().toInt(&ok);
  // Stricter than the general editor, where an unreadable level becomes null: here the comparison
  // below needs a number.
  if (!ok) {
    Recusar("Campo \"Nível de Acesso\" deve conter um valor numérico", edtNivelAcesso);
    return;
  }
  // An equal level is accepted: a user of level 3 may save 3 or 4, while 2 is refused as more
  // privileged than the user.
  if (nivel < dm_.NivelAcesso()) {
    Recusar(
        Formatar("Só é possível criar usuários com nível igual ou superior à %d", {QString::number(dm_.NivelAcesso())}),
        edtNivelAcesso);
    return;
  }
  if (EmEdicao(*qryTipoUsuario_)) qryTipoUsuario_->DefinirValor("CODIGOEMPRESA", dm_.CodigoEmpresa());
  // The general types are the operator's administrators' to read: a company's own types are
  // checked against the company's list above.
  SalvarGeral();
}

}  // namespace cliente
