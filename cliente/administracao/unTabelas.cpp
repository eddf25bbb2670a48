/*
 * Lists a company's table definitions and edits one of them, its name and its fields together. The
 * editor keeps the definition and its fields in two tables linked as master and detail; the field
 * dialog only collects a name and a type, which the editor checks and writes to the detail. A grid
 * model shows that detail and has to be reloaded after each change made to it. FormShow must run
 * before the buttons are used, because it opens the master and guarantees a row for the fields to
 * hang on. Saving copies the form into the master and leaves the rest to the base editor.
 */
#include "cliente/administracao/unTabelas.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::Valor;

namespace {

// The factory function wins when one is set; the shared source is the fallback.
std::shared_ptr<tabelas::FonteDados> Fonte() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

// Without a main module the company is 0, so callers need no null test of their own.
int EmpresaLogada() {
  auto* dm = ServicosListas().Modulo;
  return dm ? dm->CodigoEmpresa() : 0;
}

bool EmEdicao(const tabelas::Tabela& t) {
  return t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao;
}

// Letters typed in an edit go in upper case.
void ForcarMaiusculas(QLineEdit* e) {
  // textEdited fires for typing but not for setText, so the handler does not call itself. The
  // cursor is saved because setText moves it to the end, which would make typing in the middle of
  // a word jump.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    if (t == t.toUpper()) return;
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
}

}  // namespace

// ---- list -------------------------------------------------------------------------------------

TfrmTabelasBrowse::TfrmTabelasBrowse(QWidget* dono) : TfrmFormSkinBrowse(dono, "TfrmTabelasBrowse", "Tabelas.Browse") {
  setWindowTitle("Listagem de Tabelas");
  SetFormEdicao([](QWidget* d, int codigo, const QVariantList& valores, int modo) -> TfrmFormSkinEdit* {
    return new TfrmTabelasEdita(d, codigo, valores, modo);
  });
  // Gives the query its company from the start; showEvent sets it again before the base handles
  // the show, so each show uses the company logged at that moment.
  qryTabelasBrowseBeforeOpen();
}

void TfrmTabelasBrowse::qryTabelasBrowseBeforeOpen() {
  tblLista().DefinirParametro("CODIGOEMPRESA", Valor(EmpresaLogada()));
}

void TfrmTabelasBrowse::showEvent(QShowEvent* e) {
  qryTabelasBrowseBeforeOpen();
  TfrmFormSkinBrowse::showEvent(e);
}

// ---- field dialog -----------------------------------------------------------------------------

const QStringList& TfrmInsereCampos::TiposDados() {
  // The position in this list is also the combo box index: grdCamposDblClick looks a stored type
  // up here and selects the same index, so the combo must be filled from this list in this order.
  static const QStringList t = {"", "INTEGER", "STRING", "FLOAT"};
  return t;
}

TfrmInsereCampos::TfrmInsereCampos(QWidget* dono) : QDialog(dono) {
  setWindowTitle("Inserir Campos");
  setObjectName("frmInsereCampos");
  auto* form = new QFormLayout(this);
  edtCampo = new QLineEdit(this);
  edtCampo->setObjectName("edtCampo");
  ForcarMaiusculas(edtCampo);
  form->addRow("Campo", edtCampo);
  cbTipoDados = new QComboBox(this);
  cbTipoDados->setObjectName("cbTipoDados");
  cbTipoDados->addItems(TiposDados());
  form->addRow("Tipo", cbTipoDados);
  auto* botoes = new QHBoxLayout;
  btnOk = new QPushButton("Ok", this);
  btnCancelar = new QPushButton("Cancelar", this);
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancelar);
  form->addRow(botoes);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- editor -----------------------------------------------------------------------------------

TfrmTabelasEdita::TfrmTabelasEdita(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmTabelasEdita", codigo, std::move(valores), modo) {
  setWindowTitle("Cadastro de Tabelas");
  qryTabelasEdita_ = std::make_unique<tabelas::Tabela>("Tabelas.Edita", Fonte());
  qryTabelaCampos_ = std::make_unique<tabelas::Tabela>("Tabelas.CamposEdita", Fonte());
  // Runs the list's own query, kept apart from the edited row, so the duplicate name check can
  // open, filter and close it without disturbing the editor.
  qryTabelasVerifica_ = std::make_unique<tabelas::Tabela>("Tabelas.Browse", Fonte());
  // The fields follow the definition through its CODIGO, which is why a new definition needs a key
  // before any field can be added.
  qryTabelaCampos_->DefinirMestre(*qryTabelasEdita_, "CODIGO", "CODIGO_TABELAS_CAD");
  DefinirTabela(qryTabelasEdita_.get());

  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);
  auto* form = new QFormLayout;
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  ForcarMaiusculas(edtDescricao);
  // The name check runs when the focus leaves the edit, which eventFilter catches through this
  // registration.
  edtDescricao->installEventFilter(this);
  form->addRow("Nome da Tabela", edtDescricao);
  v->addLayout(form);
  grdCampos = new QTableView(corpo);
  grdCampos->setObjectName("grdCampos");
  grdCampos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdCampos->setSelectionMode(QAbstractItemView::SingleSelection);
  grdCampos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdCampos->verticalHeader()->setVisible(false);
  v->addWidget(grdCampos);
  auto* botoes = new QHBoxLayout;
  btInserir = new QPushButton("Inserir", corpo);
  btInserir->setObjectName("btInserir");
  btExcluir = new QPushButton("Excluir", corpo);
  btExcluir->setObjectName("btExcluir");
  botoes->addStretch();
  botoes->addWidget(btInserir);
  botoes->addWidget(btExcluir);
  v->addLayout(botoes);
  // Position 0 puts the form above whatever the base editor has already placed in its layout.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo);

  mdlCampos_ = std::make_unique<ModeloTabela>(*qryTabelaCampos_);
  grdCampos->setModel(mdlCampos_.get());
  connect(grdCampos, &QTableView::clicked, this, [this](const QModelIndex& i) {
    // Model rows count from 0 and table records from 1: clicking the first row, 0, goes to record
    // 1. Edit and delete act on the current record, so the click has to move it.
    if (i.isValid()) qryTabelaCampos_->IrParaRegistro(i.row() + 1);
  });
  connect(grdCampos, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) qryTabelaCampos_->IrParaRegistro(i.row() + 1);
    grdCamposDblClick();
  });
  connect(btInserir, &QPushButton::clicked, this, [this] { btInserirClick(); });
  connect(btExcluir, &QPushButton::clicked, this, [this] { btExcluirClick(); });
  // Held as a replaceable function so the insert and edit paths can run without a modal dialog; it
  // must stay set, since both call it unconditionally.
  PerguntarCampo = [](TfrmInsereCampos& d) { return d.exec() == QDialog::Accepted; };
}

// The model is a member and is destroyed before the base class deletes the child widgets, so the
// grid has to let go of it first.
TfrmTabelasEdita::~TfrmTabelasEdita() { grdCampos->setModel(nullptr); }

void TfrmTabelasEdita::FormShow() {
  // Mode 2 is read only here: the name and both buttons are disabled, and grdCamposDblClick makes
  // the same test because the grid itself stays enabled.
  if (Modo == 2) {
    edtDescricao->setEnabled(false);
    btInserir->setEnabled(false);
    btExcluir->setEnabled(false);
  }
  qryTabelasEdita_->Fechar();
  // The parameter selects the one definition to edit, so the table is closed and reopened around
  // it; a code with no row leaves it empty and leads to the new row below.
  qryTabelasEdita_->DefinirParametro("CODIGO", Valor(Codigo));
  qryTabelasEdita_->Abrir();
  if (qryTabelasEdita_->Vazia()) {
    // Posted at once under a temporary key, so that the fields have a row to follow.
    qryTabelasEdita_->Acrescentar();
    qryTabelasEdita_->DefinirValor("CODIGO", Valor(qryTabelasEdita_->ProximaChaveTemporaria()));
    qryTabelasEdita_->Gravar();
    // Posting ended the insertion, so the row is put back in edit for the values that saving
    // writes.
    qryTabelasEdita_->Editar();
  } else {
    qryTabelasEdita_->Editar();
    edtDescricao->setText(QString::fromStdString(qryTabelasEdita_->ValorCampo("DESCRICAO").ComoTexto()));
  }
  qryTabelaCampos_->Primeiro();
  // The reload comes before the column setup and the widths, as both work on the columns the model
  // reports.
  mdlCampos_->Recarregar();
  mdlCampos_->ConfigurarColunas(*grdCampos);
  FormResize();
}

void TfrmTabelasEdita::FormResize() {
  // The columns share the grid's width, less a vertical scroll bar's.
  const int visiveis = [&] {
    int n = 0;
    for (int c = 0; c < mdlCampos_->columnCount(); ++c) n += grdCampos->isColumnHidden(c) ? 0 : 1;
    return n;
  }();
  // No visible columns, for instance when a resize comes before the model has any, would otherwise
  // mean a division by zero.
  if (visiveis == 0) return;
  // With a width of 500, a scroll bar of 17 and three visible columns, each gets 483 / 3 = 161
  // pixels; the remainder of the integer division stays unused. The bar's width is deducted
  // whether or not it shows, so columns do not change size when it appears.
  int largura = grdCampos->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (grdCampos->verticalHeader()->isVisible()) largura -= grdCampos->showGrid() ? 12 : 11;
  for (int c = 0; c < mdlCampos_->columnCount(); ++c)
    if (!grdCampos->isColumnHidden(c)) grdCampos->setColumnWidth(c, largura / visiveis);
}

void TfrmTabelasEdita::resizeEvent(QResizeEvent* e) {
  TfrmFormSkinEdit::resizeEvent(e);
  FormResize();
}

bool TfrmTabelasEdita::eventFilter(QObject* alvo, QEvent* e) {
  // The event is only observed: it still goes on to the base and the edit, so normal focus
  // handling is kept.
  if (alvo == edtDescricao && e->type() == QEvent::FocusOut) edtDescricaoExit();
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

void TfrmTabelasEdita::edtDescricaoExit() {
  // Only mode 0 is checked; in other modes the definition's own stored name would be found and
  // reported as a duplicate.
  if (Modo != 0 || edtDescricao->text().isEmpty()) return;
  auto& v = *qryTabelasVerifica_;
  v.Fechar();
  v.DefinirParametro("CODIGOEMPRESA", Valor(EmpresaLogada()));
  v.Abrir();
  v.DefinirFiltro("DESCRICAO = " + tabelas::Citar(edtDescricao->text().toStdString()));
  v.DefinirFiltrado(true);
  const bool existe = !v.Vazia();
  // The result is read while the filter is on, and the filter is then removed so it does not
  // linger into the next opening.
  v.DefinirFiltrado(false);
  v.Fechar();
  if (existe) {
    Mensagem("Já existe uma \"Tabela\" com o nome informado! Por favor use um nome diferente.", this);
    edtDescricao->setFocus();
    // Clearing also stops a repeated message: leaving the edit again with no text returns at the
    // first test.
    edtDescricao->clear();
  }
}

bool TfrmTabelasEdita::CampoValido(const QString& nome, const QString& tipo) {
  if (nome.isEmpty()) {
    Mensagem("O \"Campo da Tabela\" deve ser preenchido", this);
    return false;
  }
  if (tipo.isEmpty()) {
    Mensagem("Você deve informar o tipo de dados do campo.", this);
    return false;
  }
  return true;
}

// Writes a field to the detail table and refreshes the grid. With novo true it appends a row,
// otherwise it changes the current record, so the caller must already stand on the right one.
void TfrmTabelasEdita::GravarCampo(bool novo, const QString& nome, const QString& tipo) {
  try {
    if (novo)
      qryTabelaCampos_->Acrescentar();
    else if (!EmEdicao(*qryTabelaCampos_))
      qryTabelaCampos_->Editar();
    qryTabelaCampos_->DefinirValor("DESCRICAO", Valor(nome.toStdString()));
    qryTabelaCampos_->DefinirValor("TIPO_DADO", Valor(tipo.toStdString()));
    qryTabelaCampos_->DefinirValor("APAGADO", Valor("F"));
    qryTabelaCampos_->Gravar();
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string("Erro ao cadastrar campos nas tabelas.: ") + e.what());
    // A failure is logged and not passed on; the half-filled row is cancelled so the table does
    // not stay in edit, and the grid is reloaded on this path too.
    if (EmEdicao(*qryTabelaCampos_)) qryTabelaCampos_->Cancelar();
  }
  mdlCampos_->Recarregar();
}

void TfrmTabelasEdita::btInserirClick() {
  TfrmInsereCampos dialogo(this);
  if (!PerguntarCampo(dialogo)) return;
  const QString nome = dialogo.edtCampo->text();
  const QString tipo = dialogo.cbTipoDados->currentText();
  // Both checks come before the search for a repeated name, so an empty name is reported as
  // missing and not compared.
  if (!CampoValido(nome, tipo)) return;
  // The same name among the table's fields (those kept on this screen, deleted ones left out).
  for (int i = 1; i <= qryTabelaCampos_->QuantidadeRegistros(); ++i)
    if (QString::fromStdString(
            qryTabelaCampos_->ValorNaLinha(i, qryTabelaCampos_->IndiceCampo("DESCRICAO")).ComoTexto()) == nome) {
      Mensagem("Já existe um \"Campo\" com o nome informado! Por favor use um nome diferente.", this);
      return;
    }
  GravarCampo(true, nome, tipo);
}

void TfrmTabelasEdita::grdCamposDblClick() {
  if (Modo == 2 || qryTabelaCampos_->Vazia()) return;
  TfrmInsereCampos dialogo(this);
  dialogo.edtCampo->setText(QString::fromStdString(qryTabelaCampos_->ValorCampo("DESCRICAO").ComoTexto()));
  const int tipo = TfrmInsereCampos::TiposDados().indexOf(
      QString::fromStdString(qryTabelaCampos_->ValorCampo("TIPO_DADO").ComoTexto()));
  // A stored type outside the list gives -1 and leaves the combo on its empty first entry;
  // CampoValido then refuses the dialog until a type is chosen.
  if (tipo >= 0) dialogo.cbTipoDados->setCurrentIndex(tipo);
  if (!PerguntarCampo(dialogo)) return;
  const QString nome = dialogo.edtCampo->text();
  const QString tipoTexto = dialogo.cbTipoDados->currentText();
  if (!CampoValido(nome, tipoTexto)) return;
  GravarCampo(false, nome, tipoTexto);
}

void TfrmTabelasEdita::btExcluirClick() {
  // The null test covers a current row that has no key to delete by.
  if (qryTabelaCampos_->Vazia() || qryTabelaCampos_->ValorCampo("CODIGO").Nulo()) {
    Mensagem("Nenhum registro para Apagar.", this);
    return;
  }
  if (Confirmar("Deseja apagar o registro selecionado?", this) != 1) return;
  // Read before any deletion, while the selected record is still current. Only a key above zero is
  // treated as stored on the server; other rows are removed just from this screen.
  const int64_t codigo = qryTabelaCampos_->ValorCampo("CODIGO").ComoInteiro();
  if (codigo > 0) {
    // A stored field goes on the server at once, alone: a Cancel of the editor afterwards does
    // not bring it back, and the table's other pending changes wait for "Salvar".
    tabelas::Tabela campos("Tabelas.CamposEdita", Fonte());
    // A separate table object is opened for the same definition so that applying its updates sends
    // this deletion and nothing pending in the editor.
    campos.DefinirParametro("CODIGO_TABELAS_CAD", qryTabelasEdita_->ValorCampo("CODIGO"));
    campos.Abrir();
    if (campos.Localizar("CODIGO", {Valor(static_cast<long long>(codigo))})) {
      campos.Excluir();
      campos.AplicarAtualizacoes();
    }
  }
  // The editor's own copy loses the row as well, in both cases, so the grid agrees with what was
  // deleted.
  qryTabelaCampos_->Excluir();
  mdlCampos_->Recarregar();
}

void TfrmTabelasEdita::actGravarExecute() {
  // Values can be written only to a row in edit or insertion, and an earlier post may have ended
  // that state.
  if (!EmEdicao(*qryTabelasEdita_)) qryTabelasEdita_->Editar();
  qryTabelasEdita_->DefinirValor("CODIGO_EMPRESA", Valor(EmpresaLogada()));
  qryTabelasEdita_->DefinirValor("DESCRICAO", Valor(edtDescricao->text().toStdString()));
  qryTabelasEdita_->DefinirValor("APAGADO", Valor("F"));
  // The base saves last, after the form's values, the company and the deletion mark are in the
  // row.
  TfrmFormSkinEdit::actGravarExecute();
}

void RegistrarAdministracaoTabelas() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmTabelasBrowse",
                                   [](QWidget* d) -> TfrmFormSkin* { return new TfrmTabelasBrowse(d); });
}

}  // namespace cliente
