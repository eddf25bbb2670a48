/*
 * Runs a password dialog with two independent halves, each backed by its own table: the user's own
 * password and, when his row says so, an ERP login. The constructor opens the tables and puts the
 * rows found into edit state with blank passwords. Saving validates the typed fields, copies them
 * into the matching table and sends it. A server refusal comes back as an exception, is shown as a
 * message and leaves the dialog open for another try. Closing discards the pending edit state, and
 * is refused while a change is mandatory.
 */
#include "cliente/principal/unTrocarSenha.h"

#include <QFormLayout>
#include <QLayout>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cliente {

namespace {

QLineEdit* Senha(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  e->setEchoMode(QLineEdit::Password);
  return e;
}

// Insert state counts too, as values can be set in both. A table whose row was missing at opening
// is in neither, so actGravarExecute calls Editar itself before setting values.
bool EmEdicao(const tabelas::Tabela& t) {
  return t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao;
}

}  // namespace

// Both tables copy contexto.Fonte before contexto is moved into contexto_, because the class
// declares them first. Declaring contexto_ above them would hand them an emptied pointer.
TfrmTrocarSenha::TfrmTrocarSenha(QWidget* dono, int obrigarTroca, TContextoTrocarSenha contexto)
    : TfrmFormSkinEdit(dono, "TfrmTrocarSenha"),
      qryUsuarios("TrocarSenha.Usuarios", contexto.Fonte),
      qryUsuarioDatasul("TrocarSenha.UsuarioDatasul", contexto.Fonte),
      contexto_(std::move(contexto)) {
  ObrigarTroca = obrigarTroca == 1;
  setWindowTitle("Informe a nova senha");

  pgcTipos = new QTabWidget(this);
  pgcTipos->setObjectName("pgcTipos");
  tsNorvale = new QWidget;
  tsNorvale->setObjectName("tsNorvale");
  tsDatasul = new QWidget;
  tsDatasul->setObjectName("tsDatasul");
  pgcTipos->addTab(tsNorvale, "Senha Norvale");
  pgcTipos->addTab(tsDatasul, "Senha Datasul");
  auto* norvale = new QFormLayout(tsNorvale);
  edtSenhaAtual = Senha(tsNorvale, "edtSenhaAtual");
  edtNovaSenha = Senha(tsNorvale, "edtNovaSenha");
  edtConfirmaSenha = Senha(tsNorvale, "edtConfirmaSenha");
  norvale->addRow("Digite a sua Senha Atual", edtSenhaAtual);
  norvale->addRow("Escolha a sua Nova Senha", edtNovaSenha);
  norvale->addRow("Confirme a sua Nova Senha", edtConfirmaSenha);
  auto* erp = new QFormLayout(tsDatasul);
  edtUsuarioDatasul = new QLineEdit(tsDatasul);
  edtUsuarioDatasul->setObjectName("edtUsuarioDatasul");
  edtNovaSenhaDatasul = Senha(tsDatasul, "edtNovaSenhaDatasul");
  edtConfirmarSenhaDatasul = Senha(tsDatasul, "edtConfirmarSenhaDatasul");
  edtConfirmaSenhaNorvale = Senha(tsDatasul, "edtConfirmaSenhaNorvale");
  erp->addRow("Digite o Usuário", edtUsuarioDatasul);
  erp->addRow("Escolha a sua Nova Senha", edtNovaSenhaDatasul);
  erp->addRow("Confirme a sua Nova Senha", edtConfirmarSenhaDatasul);
  erp->addRow("Confirme sua senha Norvale", edtConfirmaSenhaNorvale);
  // The cast is unchecked and relies on the base class having installed a QVBoxLayout. Index 0
  // puts the tabs above whatever the base already placed there.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, pgcTipos);
  // The dialog's own heights (235 with the ERP tab, 185 without) rule over the layout's wish.
  layout()->setSizeConstraint(QLayout::SetNoConstraint);
  // A minimum height left on the dialog would stop showEvent from shrinking it to its fixed
  // height.
  setMinimumHeight(0);

  // The user's own row (the server fills the user's code from the session and never sends the
  // stored password), in edit state with SENHA empty.
  qryUsuarios.Abrir();
  if (!qryUsuarios.Vazia()) {
    qryUsuarios.Editar();
    qryUsuarios.DefinirValor("SENHA", "");
  }
  // The index is tested first, so a result without this field counts as no ERP instead of reading
  // a field that does not exist.
  datasul_ = qryUsuarios.IndiceCampo("USAR_DATASUL") >= 0 && qryUsuarios.ValorCampo("USAR_DATASUL").ComoTexto() == "T";
  pgcTipos->tabBar()->setVisible(datasul_);
  if (datasul_) {
    qryUsuarioDatasul.Abrir();
    if (!qryUsuarioDatasul.Vazia()) {
      qryUsuarioDatasul.Editar();
      qryUsuarioDatasul.DefinirValor("SENHA_DATASUL", "");
      qryUsuarioDatasul.DefinirValor("USUARIO_DATASUL", "");
    }
  } else {
    // removeTab takes the page out without deleting it, so the ERP edit pointers stay valid.
    pgcTipos->removeTab(1);
  }
  DefinirTabela(&qryUsuarios);
  Ligar(edtNovaSenha, "SENHA");

  connect(edtNovaSenha, &QLineEdit::editingFinished, this, [this] {
    // An empty field is left to the save's own check.
    const QString t = edtNovaSenha->text().trimmed();
    // Length is counted without outer spaces: "abcd " has 4 characters and is refused. The
    // visibility test avoids a message box when the field loses focus because the dialog is being
    // hidden.
    if (!t.isEmpty() && t.size() < kTamanhoMinimoSenha && isVisible()) {
      MensagemFmt("A senha deve ter no mínimo %d caracteres!", {QString::number(kTamanhoMinimoSenha)}, this);
      edtNovaSenha->setFocus();
    }
  });
}

void TfrmTrocarSenha::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  // edtSenhaAtual sits on this page, so the page must be current before the field can take the
  // focus.
  pgcTipos->setCurrentWidget(tsNorvale);
  resize(width(), datasul_ ? 235 : 185);
  edtSenhaAtual->setFocus();
}

// Always returns false, so a check can report, move the focus and fail in one return statement. A
// null foco leaves the focus where it is.
bool TfrmTrocarSenha::Falha(const QString& mensagem, QWidget* foco) {
  Mensagem(mensagem, this);
  if (foco) foco->setFocus();
  return false;
}

bool TfrmTrocarSenha::ValidarSenha() {
  if (edtSenhaAtual->text().isEmpty()) return Falha("Senha inválida!", edtSenhaAtual);
  if (edtNovaSenha->text().isEmpty()) return Falha("O campo \"Nova senha\" não pode estar em branco", edtNovaSenha);
  // Only the length test trims; the comparison below and the value sent keep the text as typed.
  if (edtNovaSenha->text().trimmed().size() < kTamanhoMinimoSenha)
    return Falha(QString("A senha deve ter no mínimo %1 caracteres!").arg(kTamanhoMinimoSenha), edtNovaSenha);
  if (edtNovaSenha->text() != edtConfirmaSenha->text())
    return Falha("Os campos \"Nova senha\" e \"Confirmar nova senha\" precisam ser iguais", edtConfirmaSenha);
  return true;
}

bool TfrmTrocarSenha::ValidarDatasul() {
  if (edtConfirmaSenhaNorvale->text().isEmpty()) return Falha("Senha Norvale inválida", edtConfirmaSenhaNorvale);
  if (edtUsuarioDatasul->text().isEmpty())
    return Falha("O campo \"Usuário Datasul\" não pode estar em branco", edtUsuarioDatasul);
  if (edtNovaSenhaDatasul->text().isEmpty())
    return Falha("O campo \"Nova Senha Datasul\" não pode estar em branco", edtNovaSenhaDatasul);
  if (edtNovaSenhaDatasul->text() != edtConfirmarSenhaDatasul->text())
    return Falha("O campo \"Nova senha Datasul\" e \"Confirmar nova senha Datasul\" precisam ser iguais",
                 edtConfirmarSenhaDatasul);
  return true;
}

void TfrmTrocarSenha::Enviar(tabelas::Tabela& tabela) {
  tabela.Gravar();
  tabela.AplicarAtualizacoes();
}

// Matches by substring, so a known message wrapped in other text is shown in its plain form, with
// the focus on the field to correct. Any other text is shown whole and the focus stays put.
bool TfrmTrocarSenha::ErroDoServidor(const std::exception& e, QWidget* focoSenha) {
  const QString texto = QString::fromUtf8(e.what());
  if (texto.contains("Senha inválida!")) return Falha("Senha inválida!", focoSenha);
  if (texto.contains("Senha Norvale inválida")) return Falha("Senha Norvale inválida", focoSenha);
  if (texto.contains("caracteres!"))
    return Falha(QString("A senha deve ter no mínimo %1 caracteres!").arg(kTamanhoMinimoSenha), edtNovaSenha);
  return Falha(texto, nullptr);
}

void TfrmTrocarSenha::actGravarExecute() {
  auto preenchido = [](std::initializer_list<QLineEdit*> edits) {
    for (auto* e : edits)
      if (!e->text().isEmpty()) return true;
    return false;
  };
  const bool proprio = preenchido({edtSenhaAtual, edtNovaSenha, edtConfirmaSenha});
  // edtConfirmaSenhaNorvale is left out: filled alone, it only confirms and does not count as an
  // ERP change.
  const bool erp = datasul_ && preenchido({edtUsuarioDatasul, edtNovaSenhaDatasul, edtConfirmarSenhaDatasul});

  // The ERP half goes first. If its check or the server refuses it, the method returns before the
  // user's own password is touched.
  if (datasul_ && erp) {
    if (!ValidarDatasul()) return;
    try {
      if (!EmEdicao(qryUsuarioDatasul)) qryUsuarioDatasul.Editar();
      qryUsuarioDatasul.DefinirValor("USUARIO_DATASUL", edtUsuarioDatasul->text().toStdString());
      qryUsuarioDatasul.DefinirValor("SENHA_DATASUL", edtNovaSenhaDatasul->text().toStdString());
      qryUsuarioDatasul.DefinirValor("SENHA_ATUAL", edtConfirmaSenhaNorvale->text().toStdString());
      Enviar(qryUsuarioDatasul);
    } catch (const std::exception& e) {
      ErroDoServidor(e, edtConfirmaSenhaNorvale);
      return;
    }
    Mensagem("Usuário e senha Datasul alterado com sucesso", this);
    // Runs only after the server accepted the change, so the session never receives a refused
    // login.
    if (contexto_.AoAlterarDatasul)
      contexto_.AoAlterarDatasul(edtUsuarioDatasul->text().toStdString(), edtNovaSenhaDatasul->text().toStdString());
  }
  if (datasul_ && !erp && !proprio) {
    Mensagem("Nenhum valor para salvar", this);
    return;
  }
  // Without the ERP this branch runs even with every field empty, and ValidarSenha then answers
  // "Senha inválida!". With it, filling only the ERP fields skips to the else.
  if (proprio || !datasul_) {
    if (!ValidarSenha()) return;
    try {
      if (!EmEdicao(qryUsuarios)) qryUsuarios.Editar();
      qryUsuarios.DefinirValor("SENHA", edtNovaSenha->text().toStdString());
      qryUsuarios.DefinirValor("SENHA_ATUAL", edtSenhaAtual->text().toStdString());
      Enviar(qryUsuarios);
    } catch (const std::exception& e) {
      ErroDoServidor(e, edtSenhaAtual);
      return;
    }
    Salvou = true;
    Mensagem("Senha alterada com sucesso", this);
    // PodeFechar refuses to close while this is true, so it is cleared only once the new password
    // has been accepted.
    ObrigarTroca = false;
  } else {
    // Only the ERP part was filled: the user's own row is not written.
    qryUsuarios.Cancelar();
  }
  done(QDialog::Accepted);
}

bool TfrmTrocarSenha::PodeFechar() {
  if (ObrigarTroca) {
    Mensagem("É necessário alterar a senha!", this);
    return false;
  }
  // The edit state the dialog opened in is no change of the user's.
  if (qryUsuarios.Ativa()) qryUsuarios.Cancelar();
  // This table is opened only for ERP users, hence the test. If the base then refuses to close,
  // the tables are out of edit state and a later save calls Editar again.
  if (qryUsuarioDatasul.Ativa()) qryUsuarioDatasul.Cancelar();
  if (!TfrmFormSkinEdit::PodeFechar()) return false;
  qryUsuarios.Fechar();
  return true;
}

}  // namespace cliente
