/*
 * The sector type screens: a list whose delete action is replaced by its own, and an editor that
 * checks the description before its base class saves it. The list creates the editor through the
 * factory it hands to its base. The editor opens its one-row query when first shown, so the
 * record's code and mode must be set between construction and showing. The two screens share no
 * state: each reads the current data source and company through the same two functions when it
 * needs them, and opens its own tables.
 */
#include "cliente/gis/unTipoSetor.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "cliente/base/uMaiusculasAoDigitar.h"
#include "cliente/gis/uGruposSetores.h"
#include "cliente/gis/uFonteTelas.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::Valor;

namespace {

// These are pointers to functions, not values read at start-up: each call asks again for the
// source or the company.
constexpr auto Fonte = gis::FonteTelas;
constexpr auto Empresa = gis::EmpresaTelas;

}  // namespace

TFrmTipoSetorBrowse::TFrmTipoSetorBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TFrmTipoSetorBrowse", "TipoSetor.Browse") {
  setWindowTitle("Tipos de Setor");
  // The list owns no editor. This factory makes a new one for the parent it is given.
  SetFormEdicao([](QWidget* d) { return new TFrmTipoSetorEdit(d); });
  // The type's own delete in place of the list's.
  disconnect(actApagar, &QAction::triggered, this, nullptr);
  // The disconnect above drops whatever links this action had to this form, so it must run before
  // this connect; in the other order the new link would go too and the action would do nothing.
  connect(actApagar, &QAction::triggered, this, [this] { ApagarRegistro(); });
}

void TFrmTipoSetorBrowse::ApagarRegistro() {
  try {
    if (!tblLista().Ativa() || tblLista().Vazia()) {
      Mensagem("Nenhum registro para Apagar.", this);
      return;
    }
    // The sectors using the type are looked for before the question, so the user isn't asked to
    // confirm a delete that is then refused. One linked sector is enough to stop.
    tabelas::Tabela setores("TipoSetor.Apagar", Fonte());
    setores.DefinirParametro("CODIGO", tblLista().ValorCampo("CODIGO"));
    setores.DefinirParametro("CODIGOEMPRESA", Empresa());
    setores.Abrir();
    if (!setores.Vazia()) {
      Mensagem("Existem setores associados a esse \"Tipo de Setor\", não é possível excluir!", this);
      return;
    }
    // Only the answer 1 goes on; any other leaves the record alone.
    if (Confirmar("Deseja apagar o registro selecionado?", this) != 1) return;
    // Refusals come back as text and are shown as they are, while exceptions go to the handler
    // below. An empty text means the delete went through.
    const std::string erro = gis::ApagarTipoSetor(Fonte(), tblLista());
    if (!erro.empty()) {
      Mensagem(QString::fromStdString(erro), this);
      return;
    }
    LimparPesquisa();
  } catch (const std::exception& e) {
    // The list's changes are cancelled before it is reloaded, so the reload doesn't start from a
    // half-made delete.
    tblLista().CancelarAlteracoes();
    Logar("TFrmTipoSetorBrowse.ApagarRegistro", &e);
    TratarErroConexao(e);
    Recarregar();
  }
  // Reached after a delete and after a handled exception; the early returns above leave the total
  // as it was.
  MostrarTotalRegistros();
}

TFrmTipoSetorEdit::TFrmTipoSetorEdit(QWidget* dono) : TfrmFormSkinEdit(dono, "TFrmTipoSetorEdit") {
  setWindowTitle("Tipo de Setor");
  qry_ = std::make_unique<tabelas::Tabela>("TipoSetor.Edita", Fonte());
  // The base class gets a bare pointer. `qry_` remains the owner, so the table lives as long as
  // this form.
  DefinirTabela(qry_.get());
  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  g->addWidget(new QLabel("Descrição", corpo), 0, 0);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  g->addWidget(edtDescricao, 0, 1);
  g->addWidget(new QLabel("Chave Estrangeira", corpo), 1, 0);
  edtChaveEstrangeira = new QLineEdit(corpo);
  edtChaveEstrangeira->setObjectName("edtChaveEstrangeira");
  edtChaveEstrangeira->setMaxLength(10);
  g->addWidget(edtChaveEstrangeira, 1, 1);
  // The fields go above what the base class has already put in its layout. Under another kind of
  // layout the panel would stay a child without a place in it.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo);
  MaiusculasAoDigitar(edtDescricao);
  MaiusculasAoDigitar(edtChaveEstrangeira);
  Ligar(edtDescricao, "DESCRICAO");
  Ligar(edtChaveEstrangeira, "CHAVE_ESTRANGEIRA");
  // Set before the table is opened, so the row that `FormShow` appends already carries the
  // not-deleted mark and the company, which have no field on the screen.
  qry_->AoNovoRegistro = [](tabelas::Tabela& t) {
    t.DefinirValor("APAGADO", Valor("F"));
    t.DefinirValor("CODIGOEMPRESA", Valor(Empresa()));
  };
}

TFrmTipoSetorEdit::~TFrmTipoSetorEdit() = default;

// Qt sends this event every time the window is shown, for example after being hidden. The flag
// loads the record on the first one only, so a later show doesn't reopen the query over what was
// typed.
void TFrmTipoSetorEdit::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

// The query is closed before its parameters change and opened again with the current code and
// company, then the fields are filled from the row found.
void TFrmTipoSetorEdit::FormShow() {
  try {
    qry_->Fechar();
    qry_->DefinirParametro("CODIGO", Valor(Codigo));
    qry_->DefinirParametro("CODIGOEMPRESA", Valor(Empresa()));
    qry_->Abrir();
    // In mode 0 a query that finds nothing gets a new row to edit. If it finds one, that row is
    // edited and nothing is appended.
    if (Modo == 0 && qry_->Vazia()) qry_->Acrescentar();
    ExibirCampos();
    if (Modo != 2) edtDescricao->setFocus();
  } catch (const std::exception& e) {
    // The log service may be unset, and calling an empty function would throw from inside this
    // handler.
    if (ServicosListas().Log) ServicosListas().Log("TFrmTipoSetorEdit.FormShow", &e);
    TratarErroConexao(e);
  }
}

bool TFrmTipoSetorEdit::ValidarDescricaoDuplicado() {
  tabelas::Tabela tipos("TipoSetor.Browse", Fonte());
  tipos.DefinirParametro("CODIGOEMPRESA", Valor(Empresa()));
  tipos.Abrir();
  const QString descricao = edtDescricao->text().trimmed();
  // The record being edited is skipped by its code, so saving it unchanged isn't taken for a
  // duplicate. With "Coleta" in another row, typing " COLETA " answers true.
  for (tipos.Primeiro(); !tipos.Eof(); tipos.Proximo())
    if (tipos.ValorCampo("CODIGO").ComoInteiro() != Codigo &&
        QString::fromStdString(tipos.ValorCampo("DESCRICAO").ComoTexto())
                .trimmed()
                .compare(descricao, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// The checks run from the cheapest: the empty text first, then the query for duplicates. The base
// class saves only when both pass; otherwise the focus returns to the description.
void TFrmTipoSetorEdit::actGravarExecute() {
  // Only an empty text is refused here; blanks are compared trimmed with the other types.
  if (edtDescricao->text().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  if (ValidarDescricaoDuplicado()) {
    Mensagem("Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.", this);
    edtDescricao->setFocus();
    return;
  }
  TfrmFormSkinEdit::actGravarExecute();
}

void RegistrarTelasTipoSetor() {
  TfrmFormSkinMDI::RegistrarClasse("TFrmTipoSetorBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TFrmTipoSetorBrowse(dono); });
}

}  // namespace cliente
