/*
 * Builds and edits a macro group as a tree of functions, their fields, the fields' valid values
 * and sub-group fields hanging from those values. FormShow loads the rows into the node list
 * Folhas, which owns the nodes; the tree widget is only a view of it, redrawn by MontarTreeView
 * after a change. Insertions, edits, deletions and moves change the in-memory tables and Folhas
 * together, so both must stay in step. Rows of the group, functions, fields and values wait for
 * actGravarExecute, while links of entries already stored are handled with their own dialog.
 * GerarChave supplies the codes that tie rows to nodes.
 */
#include "cliente/macros/grupos/unGruposMacrosEdita.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/macros/grupos/unGruposMacrosDialogos.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using macros::TFolha;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
// A null field reads as an empty string, so callers can compare or display the result without
// testing for null.
std::string Texto(const Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
// Null and empty text both read as 0, which the callers treat as "no code". Where null and 0 must
// be told apart, as with POSICAO on saving, the field itself has to be tested.
int32_t Inteiro(const Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() || v.ComoTexto().empty() ? 0 : static_cast<int32_t>(v.ComoInteiro());
}
// Only the exact text "T" counts as true; null, empty and "F" are all false. TF is the inverse
// used for writing.
bool Flag(const Tabela& t, const char* campo) { return Texto(t, campo) == "T"; }
Valor TF(bool b) { return Valor(b ? "T" : "F"); }

// The entry carries the address of its node in UserRole, put there by MontarArvoreFolhas. The
// pointer does not own the node, so it is good only while Folhas still holds it. A null item, or
// one without that data, gives null.
TFolha* FolhaDe(QTreeWidgetItem* item) {
  return item ? reinterpret_cast<TFolha*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// Colours by kind; the selected entry white while no node dialog is open.
class TDesenhoFolhas : public QStyledItemDelegate {
public:
  // The flag is kept by reference, so the delegate follows EditandoNo as the form switches it,
  // with no call to tell it.
  TDesenhoFolhas(QObject* pai, const bool& editando) : QStyledItemDelegate(pai), editando_(editando) {}
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    const auto* f = reinterpret_cast<TFolha*>(i.data(Qt::UserRole).value<quintptr>());
    QColor cor = Qt::black;
    // Bold marks the structural entries: the root, the folder, PI and PF, plus any entry without a
    // node. An M is blue in normal weight, while a PI is blue and bold.
    bool negrito = !f || f->Tipo == "MP" || f->Tipo == "T";
    if (f && f->Tipo == "M") cor = Qt::blue;
    if (f && (f->Tipo == "PI" || f->Tipo == "PF")) {
      cor = Qt::blue;
      negrito = true;
    }
    if (f && f->Tipo == "P") cor = Qt::red;
    if (f && f->Tipo == "VV") cor = QColor(0, 128, 0);
    // This comes after the colours by kind so that it overrides them. While a dialog is open the
    // selected entry keeps its own colour, which shows what is being edited.
    if ((o->state & QStyle::State_Selected) && !editando_) cor = Qt::white;
    // Both palette roles get the same colour, because the style draws a selected entry with
    // HighlightedText and the others with Text.
    o->palette.setColor(QPalette::Text, cor);
    o->palette.setColor(QPalette::HighlightedText, cor);
    o->font.setBold(negrito);
  }

private:
  const bool& editando_;
};

}  // namespace

// ---------------------------------------------------------------- tree

TArvoreGruposMacros::TArvoreGruposMacros(QWidget* pai, TfrmGruposMacrosEdita& editor)
    : QTreeWidget(pai), editor_(editor) {
  setHeaderHidden(true);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With this policy a right click only emits customContextMenuRequested; the form decides there
  // whether the menu opens.
  setContextMenuPolicy(Qt::CustomContextMenu);
}

// Turns a drop into a call to MoverNo, which reorders the nodes and rows and then redraws.
void TArvoreGruposMacros::dropEvent(QDropEvent* e) {
  // The tree is rebuilt from the node list; Qt's own move never runs.
  e->setDropAction(Qt::IgnoreAction);
  // The event is accepted with IgnoreAction, so the drag does not end as a move and the view has
  // no cause to remove the dragged entry by itself.
  e->accept();
  TFolha* s = FolhaDe(currentItem());
  // Over empty space itemAt gives null, and MoverNo refuses a null target.
  TFolha* t = FolhaDe(itemAt(e->position().toPoint()));
  editor_.MoverNo(s, t);
}

// Keeps the form's CtrlPressionado up to date, since MoverNo moves nothing unless it is set.
// Delete is consumed here whatever the node, but it starts a deletion only for M, P and VV.
void TArvoreGruposMacros::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Control) editor_.CtrlPressionado = true;
  if (e->key() == Qt::Key_Delete) {
    if (auto* f = editor_.NoSelecionado(); f && (f->Tipo == "M" || f->Tipo == "P" || f->Tipo == "VV"))
      editor_.miExcluirClick();
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

void TArvoreGruposMacros::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Control) editor_.CtrlPressionado = false;
  QTreeWidget::keyReleaseEvent(e);
}

// ---------------------------------------------------------------- form

TfrmGruposMacrosEdita::TfrmGruposMacrosEdita(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkinEdit(dono, "TfrmGruposMacrosEdita"), dm_(dm) {
  setWindowTitle("Grupo de Macros");
  resize(640, 560);
  // The node dialogs are all shown through this member, which reduces the outcome to one bool:
  // true only when the dialog was accepted.
  MostrarDialogo = [](QDialog& d) { return d.exec() == QDialog::Accepted; };
  auto db = dm.RemoteAdapterDB();
  auto tabela = [&](const char* nome) { return std::make_unique<Tabela>(nome, db); };
  qryMacros_ = tabela("Macros.Edita");
  qryMacrosFuncoes_ = tabela("Macros.Funcoes");
  qryMacrosParametros_ = tabela("Macros.Parametros");
  qryMacrosValorValido_ = tabela("Macros.ValorValido");
  qryMacrosTeclas_ = tabela("Macros.Teclas");
  qryScripts_ = tabela("Macros.Scripts");
  // The four GerarChave tables hold no data to edit; each is reopened by GerarChave when a new
  // code is needed.
  qryMacrosChave_ = tabela("Macros.Edita.GerarChave");
  qryFuncoesChave_ = tabela("Macros.Funcoes.GerarChave");
  qryParametrosChave_ = tabela("Macros.Parametros.GerarChave");
  qryValorValidoChave_ = tabela("Macros.ValorValido.GerarChave");
  // Each kind of link has two tables of the same name. The first serves owners already stored, the
  // "Novos" one serves owners created while this form is open; LigacoesFuncoes, LigacoesValores
  // and ScriptsValores choose between them.
  visFuncoes_ = tabela("Macros.Funcoes.Visibilidade");
  visFuncoesNovos_ = tabela("Macros.Funcoes.Visibilidade");
  visValores_ = tabela("Macros.ValorValido.Visibilidade");
  visValoresNovos_ = tabela("Macros.ValorValido.Visibilidade");
  scripts_ = tabela("Macros.ValorValido.Scripts");
  scriptsNovos_ = tabela("Macros.ValorValido.Scripts");

  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);
  auto* f = new QFormLayout;
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  edtChaveEstrangeira = new QLineEdit(corpo);
  edtChaveEstrangeira->setObjectName("edtChaveEstrangeira");
  edtChaveEstrangeira->setMaxLength(250);
  chkVisivel = new QCheckBox("Visível", corpo);
  chkVisivel->setObjectName("chkVisivel");
  f->addRow("Descrição", edtDescricao);
  f->addRow("Chave Estrangeira", edtChaveEstrangeira);
  f->addRow(QString(), chkVisivel);
  v->addLayout(f);
  trvMacros = new TArvoreGruposMacros(corpo, *this);
  trvMacros->setObjectName("trvMacros");
  // The delegate receives the member EditandoNo itself, not its present value, so it must be bound
  // to this form's flag.
  trvMacros->setItemDelegate(new TDesenhoFolhas(trvMacros, EditandoNo));
  v->addWidget(trvMacros, 1);
  // The cast relies on the base form having a QVBoxLayout. Index 0 puts the body above what the
  // base has already laid out, and the stretch of 1 gives it the spare height.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, corpo, 1);
  btnSelecionar = new QPushButton("&Selecionar", pnlBotao);
  btnSelecionar->setObjectName("btnSelecionar");
  // Hidden until FormShow finds ModoSelecao set and swaps it with the save button.
  btnSelecionar->setVisible(false);
  static_cast<QHBoxLayout*>(pnlBotao->layout())->insertWidget(1, btnSelecionar);
  connect(btnSelecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });

  pmMacros = new QMenu(this);
  pmMacros->setObjectName("pmMacros");
  // Creates a menu entry and ties it to a method of the form. A null action leaves it unconnected,
  // as for expand and collapse, which are connected straight to the tree's own slots.
  auto item = [&](const char* nome, const char* texto, void (TfrmGruposMacrosEdita::*acao)()) {
    auto* a = pmMacros->addAction(texto);
    a->setObjectName(nome);
    if (acao) connect(a, &QAction::triggered, this, [this, acao] { (this->*acao)(); });
    return a;
  };
  miInserirMacro = item("miInserirMacro", "Inserir Função", &TfrmGruposMacrosEdita::miInserirMacroClick);
  miInserirParametro = item("miInserirParametro", "Inserir Campo", &TfrmGruposMacrosEdita::miInserirParametroClick);
  miInserirValorValido =
      item("miInserirValorValido", "Inserir Valores Válidos", &TfrmGruposMacrosEdita::miInserirValorValidoClick);
  miInserirSubGrupo = item("miInserirSubGrupo", "Inserir Sub-Grupo", &TfrmGruposMacrosEdita::miInserirSubGrupoClick);
  miEditar = item("miEditar", "Editar", &TfrmGruposMacrosEdita::miEditarClick);
  Expandirtudo1 = item("Expandirtudo1", "Expandir todos", nullptr);
  Comprimirtudo1 = item("Comprimirtudo1", "Comprimir todos", nullptr);
  connect(Expandirtudo1, &QAction::triggered, trvMacros, &QTreeWidget::expandAll);
  connect(Comprimirtudo1, &QAction::triggered, trvMacros, &QTreeWidget::collapseAll);
  miEspaco = pmMacros->addSeparator();
  miExcluir = item("miExcluir", "Excluir", &TfrmGruposMacrosEdita::miExcluirClick);
  // The point arrives in viewport coordinates, so the viewport and not the tree has to map it to
  // the screen. pmMacrosPopup also sets which entries are visible, so it must run before the menu
  // is shown.
  connect(trvMacros, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (pmMacrosPopup()) pmMacros->popup(trvMacros->viewport()->mapToGlobal(p));
  });
  // The open or closed state is copied to the node because a redraw destroys the entries;
  // MontarArvoreFolhas restores it from there.
  connect(trvMacros, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { AoExpandir(i, true); });
  connect(trvMacros, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) { AoExpandir(i, false); });
}

TfrmGruposMacrosEdita::~TfrmGruposMacrosEdita() { Folhas.clear(); }

// Loads the data on the first show only. aberto_ is set before the load, so a failed load is
// reported once and not repeated at the next show. The exception is stopped here because it must
// not pass through Qt's event handling.
void TfrmGruposMacrosEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (aberto_) return;
  aberto_ = true;
  try {
    FormShow();
  } catch (const std::exception& x) {
    dm_.Log().AdicionarErroCritico(&x, "TfrmGruposMacrosEdita.FormShow", false);
    Mensagem(Q(x.what()), this);
  }
}

// Closing and reopening makes the query run again, so each call asks for a new code. The result is
// 0 if the row brings no value.
int32_t TfrmGruposMacrosEdita::GerarChave(Tabela& chave) {
  chave.Fechar();
  chave.Abrir();
  const int32_t r = Inteiro(chave, "CODIGO");
  chave.Fechar();
  return r;
}

// Makes sure the group has its function of the given type, "IN" or "FN", and records the new code
// in the matching member. If the row exists it returns without touching that member, so for a
// stored group the codes must have been read beforehand.
void TfrmGruposMacrosEdita::AdicionarFixa(const char* tipo) {
  auto& f = *qryMacrosFuncoes_;
  for (f.Primeiro(); !f.Eof(); f.Proximo())
    if (Texto(f, "TIPOMACRO") == tipo) return;
  qryMacrosTeclas_->Primeiro();
  const int32_t codigo = GerarChave(*qryFuncoesChave_);
  f.Acrescentar();
  f.DefinirValor("CODIGO", Valor(codigo));
  f.DefinirValor("CODIGOOPERACOESMACROS", Valor(CodigoMacro));
  // The first key of the list becomes the initial shortcut, stored both as a code and as text.
  // With an empty list both fields are left unset.
  if (!qryMacrosTeclas_->Vazia()) {
    f.DefinirValor("TECLAATALHO", Valor(Inteiro(*qryMacrosTeclas_, "CODIGO")));
    f.DefinirValor("ATALHO", Valor(Texto(*qryMacrosTeclas_, "TECLA")));
  }
  f.DefinirValor("DESCRICAO", Valor("Principal"));
  f.DefinirValor("NOTIFICAR", Valor("T"));
  f.DefinirValor("CAMPOLIVRE", Valor("F"));
  f.DefinirValor("TIPOMACRO", Valor(tipo));
  f.DefinirValor("APAGADO", Valor("F"));
  f.Gravar();
  (std::string(tipo) == "IN" ? CodigoFuncaoIN : CodigoFuncaoFN) = codigo;
}

// Loads according to Modo: 0 creates a group, 1 edits a stored one and any other value only shows
// it. The order matters: the group's code first, then the keys, the function rows, the fixed
// nodes, and at last the fields and values that hang from them.
void TfrmGruposMacrosEdita::FormShow() {
  CodigoFuncaoIN = CodigoFuncaoFN = 0;
  EditandoNo = false;
  auto& g = *qryMacros_;
  auto& f = *qryMacrosFuncoes_;
  // The keys must be open before AdicionarFixa runs, since it takes its shortcut from their first
  // row.
  auto teclasEScripts = [&] {
    qryMacrosTeclas_->Abrir();
    qryMacrosTeclas_->Primeiro();
    qryScripts_->Abrir();
  };
  // Reads the codes of the fixed functions already stored. If one does not exist its member stays
  // 0.
  auto chavesFixas = [&] {
    for (f.Primeiro(); !f.Eof(); f.Proximo()) {
      if (Texto(f, "TIPOMACRO") == "IN") CodigoFuncaoIN = Inteiro(f, "CODIGO");
      if (Texto(f, "TIPOMACRO") == "FN") CodigoFuncaoFN = Inteiro(f, "CODIGO");
    }
  };
  if (Modo == 0) {
    g.DefinirParametro("CODIGO", Valor(0));
    g.Abrir();
    // The code is drawn before the group row is filled because the function rows created below
    // refer to it.
    CodigoMacro = GerarChave(*qryMacrosChave_);
    g.Acrescentar();
    g.DefinirValor("CODIGO", Valor(CodigoMacro));
    g.DefinirValor("CODIGO_OPERACAO", Valor(CodigoOperacao));
    g.DefinirValor("TIPO_MACRO", Valor("MO"));
    g.DefinirValor("STATUS", Valor("E"));
    g.DefinirValor("APAGADO", Valor("F"));
    teclasEScripts();
    f.DefinirParametro("CODIGOOPERACOESMACROS", Valor(CodigoMacro));
    f.Abrir();
    AdicionarFixa("IN");
    AdicionarFixa("FN");
  } else {
    g.DefinirParametro("CODIGO", Valor(CodigoMacro));
    g.Abrir();
    if (g.Vazia()) throw Exception("Grupo de macros não encontrado");
    if (Modo == 1) g.Editar();
    f.DefinirParametro("CODIGOOPERACOESMACROS", Valor(CodigoMacro));
    f.Abrir();
    // Must come before AdicionarFixa, which returns early for an existing row and would leave its
    // code at 0.
    chavesFixas();
    if (Modo == 1) {
      teclasEScripts();
      AdicionarFixa("IN");
      AdicionarFixa("FN");
    } else {
      teclasEScripts();
      // In view mode both the button and the action are disabled, since the action can be
      // triggered without the button.
      btnSalvar->setEnabled(false);
      actGravar->setEnabled(false);
      edtDescricao->setEnabled(false);
      chkVisivel->setEnabled(false);
      edtChaveEstrangeira->setEnabled(false);
    }
  }
  edtDescricao->setText(Q(Texto(g, "DESCRICAO")));
  edtChaveEstrangeira->setText(Q(Texto(g, "CHAVE_ESTRANGEIRA")));
  chkVisivel->setChecked(Texto(g, "VISIVEL") == "T");
  // Rows added just now (the fixed functions of a new group) are not stored yet.
  for (f.Primeiro(); !f.Eof(); f.Proximo())
    if (f.EstadoRegistroAtual() != tabelas::EstadoRegistro::Inserido) guardados_.insert({"F", Inteiro(f, "CODIGO")});

  Folhas.clear();
  auto raiz = std::make_unique<TFolha>();
  // The three fixed nodes are made by hand in parent order: the root, the functions folder and the
  // initialisation entry. The root and the PI entry both carry the IN function's code, so they
  // lead to the same row.
  raiz->Tipo = "MP";
  raiz->Descricao = "PRINCIPAL";
  raiz->Codigo = CodigoFuncaoIN;
  // The root shows the description and shortcut of the IN row. If that row is not there, it keeps
  // the label "PRINCIPAL" and no shortcut.
  if (LocalizarLinha(f, CodigoFuncaoIN) && CodigoFuncaoIN != 0) {
    raiz->Descricao = Texto(f, "DESCRICAO");
    raiz->Atalho = Texto(f, "ATALHO");
  }
  TFolha* mp = NovaFolha(std::move(raiz));
  auto pasta = std::make_unique<TFolha>();
  pasta->Tipo = "T";
  pasta->Descricao = "Funções";
  // Functions inserted under the folder take their TIPOMACRO from here, and "FG" is the type that
  // the loop below turns into M nodes.
  pasta->TipoMacro = "FG";
  pasta->Codigo = 5;
  pasta->Pai = mp;
  TFolha* t = NovaFolha(std::move(pasta));
  auto pi = std::make_unique<TFolha>();
  pi->Tipo = "PI";
  pi->Descricao = "FUNÇÃO DE INICIALIZAÇÃO";
  pi->Codigo = CodigoFuncaoIN;
  pi->Pai = t;
  TFolha* ini = NovaFolha(std::move(pi));

  // These tables are all filtered by the group's code and opened once. The loader then works from
  // the bookmarks indexed below and runs no query per node.
  for (Tabela* x : {qryMacrosParametros_.get(), qryMacrosValorValido_.get(), visFuncoes_.get(), visFuncoesNovos_.get(),
                    visValores_.get(), visValoresNovos_.get(), scripts_.get(), scriptsNovos_.get()}) {
    x->DefinirParametro("CODIGOMACRO", Valor(CodigoMacro));
    x->Abrir();
  }
  auto& vv = *qryMacrosValorValido_;
  for (vv.Primeiro(); !vv.Eof(); vv.Proximo()) {
    // Values found at load are recorded as stored; this later decides which link tables they use.
    guardados_.insert({"VV", Inteiro(vv, "CODIGO")});
    valoresCampo_[Inteiro(vv, "CODIGOMACROSPARAMETROS")].push_back(vv.MarcadorAtual());
  }
  auto& cc = *qryMacrosParametros_;
  for (cc.Primeiro(); !cc.Eof(); cc.Proximo()) {
    // A field in a sub-group carries both a function code and a value code, and the value wins.
    // For example, a row with function 7 and value 12 is filed under value 12 only, so it does not
    // also appear directly under function 7.
    const int32_t valor = Inteiro(cc, "CODIGOVALORVALIDO");
    if (valor == 0)
      camposFuncao_[Inteiro(cc, "CODIGOMACROFUNCOES")].push_back(cc.MarcadorAtual());
    else
      camposValor_[valor].push_back(cc.MarcadorAtual());
  }

  // The function rows in their order; the fields of each under its node.
  std::vector<std::pair<std::string, int32_t>> funcoes;
  // The list is copied first because the loop below moves the cursor of this same table with
  // LocalizarLinha.
  for (f.Primeiro(); !f.Eof(); f.Proximo()) funcoes.emplace_back(Texto(f, "TIPOMACRO"), Inteiro(f, "CODIGO"));
  for (const auto& [tipo, codigo] : funcoes) {
    // The IN function gets no node of its own: its fields go under the PI entry. An FN row matches
    // neither branch, so it does not appear in the tree.
    if (tipo == "IN") {
      CarregarCampos(codigo, ini);
    } else if (tipo == "FG") {
      LocalizarLinha(f, codigo);
      auto m = std::make_unique<TFolha>();
      m->Tipo = "M";
      m->Descricao = Texto(f, "DESCRICAO");
      m->Atalho = Texto(f, "ATALHO");
      m->TipoMacro = Texto(f, "TIPOMACRO");
      m->Codigo = codigo;
      m->Pai = t;
      CarregarCampos(codigo, NovaFolha(std::move(m)));
    }
  }
  MontarTreeView();
  if (ExpandirTudo) {
    trvMacros->expandAll();
    if (trvMacros->topLevelItemCount() > 0) trvMacros->setCurrentItem(trvMacros->topLevelItem(0));
    trvMacros->setFocus();
  }
  if (ModoSelecao) {
    btnSalvar->setVisible(false);
    btnSelecionar->setVisible(true);
    btnSelecionar->setEnabled(true);
  }
}

// Hands the node over to Folhas and returns a plain pointer, which callers use as the parent of
// further nodes. Pai must be set before the call, and the parent must already be in the list.
TFolha* TfrmGruposMacrosEdita::NovaFolha(std::unique_ptr<TFolha> f) {
  return macros::AcrescentarFolha(Folhas, std::move(f));
}

// Turns off a filter that could hide the row, and leaves it off. On success the table stands on
// the row found, so this call comes before Editar or any read of that row. False means there is no
// row with that code.
bool TfrmGruposMacrosEdita::LocalizarLinha(Tabela& t, int32_t codigo) {
  if (t.Filtrado()) t.DefinirFiltrado(false);
  return t.Localizar("CODIGO", {Valor(codigo)});
}

namespace {

// Copies the field from the table's current row, so the caller must have placed the cursor. Pai is
// left for the caller to set, as the same row layout serves fields of functions and of values.
void AtributosCampo(TFolha& p, const Tabela& c) {
  p.Tipo = "P";
  p.Codigo = Inteiro(c, "CODIGO");
  p.Descricao = Texto(c, "DESCRICAO");
  p.CampoLivre = Flag(c, "CAMPOLIVRE");
  p.TipoCampo = Texto(c, "TIPO");
  p.Mascara = Texto(c, "MASCARA");
  p.ValorDefault = Texto(c, "VALORDEFAULT");
  p.ChaveEstrangeira = Texto(c, "CHAVE_ESTRANGEIRA");
  p.TamanhoMinimo = Inteiro(c, "TAMANHO_MINIMO");
  p.DigitoVerificador = Flag(c, "DIGITO_VERIFICADOR");
  p.CampoChave = Flag(c, "CAMPO_CHAVE");
  p.AutoIncremento = Flag(c, "CAMPO_AUTOINCREMENTO");
  p.CampoAtividade = Flag(c, "CAMPO_ATIVIDADE");
  p.LeituraAD = Flag(c, "LEITURA_AD");
  p.ApontamentoParada = Flag(c, "APONTAMENTO_PARADA");
  p.CampoRD = Flag(c, "CAMPO_RD");
}

}  // namespace

// Adds the fields of one function, each followed at once by everything below it. A function
// without fields has no entry in the index and adds nothing.
void TfrmGruposMacrosEdita::CarregarCampos(int32_t funcao, TFolha* pai) {
  auto& c = *qryMacrosParametros_;
  auto it = camposFuncao_.find(funcao);
  if (it == camposFuncao_.end()) return;
  for (const auto marca : it->second) {
    // The cursor is placed again on each pass because the recursion in CarregarFilhos may move
    // this same table to the fields of a sub-group.
    c.IrParaMarcador(marca);
    auto p = std::make_unique<TFolha>();
    AtributosCampo(*p, c);
    p->Pai = pai;
    CarregarFilhos(NovaFolha(std::move(p)));
  }
}

// Descends alternately: a P node gets its values, a VV node gets its sub-group fields, and each
// new node is descended into in turn. Adding a node before its children gives Folhas the
// parent-first order that drawing depends on.
void TfrmGruposMacrosEdita::CarregarFilhos(TFolha* no) {
  if (no->Tipo == "P") {
    auto& v = *qryMacrosValorValido_;
    auto it = valoresCampo_.find(no->Codigo);
    if (it == valoresCampo_.end()) return;
    for (const auto marca : it->second) {
      v.IrParaMarcador(marca);
      auto f = std::make_unique<TFolha>();
      f->Tipo = "VV";
      f->Codigo = Inteiro(v, "CODIGO");
      f->Descricao = Texto(v, "DESCRICAO");
      f->Valor = Texto(v, "VALOR");
      f->ApagarAtividadeAtual = Flag(v, "APAGAR_ATIVIDADE_ATUAL");
      f->ChaveEstrangeira = Texto(v, "CHAVE_ESTRANGEIRA");
      f->Pai = no;
      CarregarFilhos(NovaFolha(std::move(f)));
    }
  } else if (no->Tipo == "VV") {
    auto& c = *qryMacrosParametros_;
    auto it = camposValor_.find(no->Codigo);
    if (it == camposValor_.end()) return;
    for (const auto marca : it->second) {
      c.IrParaMarcador(marca);
      auto p = std::make_unique<TFolha>();
      AtributosCampo(*p, c);
      p->Pai = no;
      CarregarFilhos(NovaFolha(std::move(p)));
    }
  }
}

// Redraws the tree from Folhas and puts the selection back. The entries are all new afterwards, so
// a QTreeWidgetItem pointer taken earlier must not be used after this call.
void TfrmGruposMacrosEdita::MontarTreeView() {
  // With signals blocked, clearing and expanding entries does not reach AoExpandir, so the states
  // kept in the nodes are not changed by the redraw.
  const QSignalBlocker bloqueio(trvMacros);
  // The selected node may have just left the list (a deletion): only a node still there is kept.
  TFolha* atual = NoSelecionado();
  // The address is only compared, not followed, because the node may already be gone.
  if (std::none_of(Folhas.begin(), Folhas.end(), [atual](const auto& f) { return f.get() == atual; })) atual = nullptr;
  MontarArvoreFolhas(*trvMacros, Folhas);
  // The node's No was renewed by the redraw, so this selects the new entry.
  if (atual && atual->No) trvMacros->setCurrentItem(atual->No);
}

// Draws a node list into a tree: replaces the entries, links each one to its node and restores the
// open branches. It writes No in every node, so a list is tied to the tree it was last drawn in.
void MontarArvoreFolhas(QTreeWidget& arvore, macros::TFolhas& folhas) {
  arvore.clear();
  // Every node comes after its parent: its parent's entry is always made first.
  std::vector<QTreeWidgetItem*> raizes;
  for (const auto& f : folhas) {
    // Until it is overwritten here, No still holds the entry of the previous drawing, deleted by
    // clear(). A child placed before its parent in the list would attach itself to that dead
    // entry.
    auto* item = f->Pai && f->Pai->No ? new QTreeWidgetItem(f->Pai->No) : new QTreeWidgetItem();
    if (!f->Pai || !f->Pai->No) raizes.push_back(item);
    item->setText(0, Q(macros::Rotulo(*f)));
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(f.get())));
    f->No = item;
  }
  arvore.addTopLevelItems(QList<QTreeWidgetItem*>(raizes.begin(), raizes.end()));
  // Expansion waits until the entries belong to the tree, because setExpanded has no effect on an
  // item without a view.
  for (const auto& f : folhas)
    if (f->Expandido) f->No->setExpanded(true);
  // The first node, the root, is opened whatever its stored state.
  if (!folhas.empty()) folhas.front()->No->setExpanded(true);
}

void TfrmGruposMacrosEdita::AoExpandir(QTreeWidgetItem* item, bool expandido) {
  if (auto* f = FolhaDe(item)) f->Expandido = expandido;
}

// Null when nothing is current. The result comes from the entry's stored pointer, so it changes
// with the tree's current item.
TFolha* TfrmGruposMacrosEdita::NoSelecionado() const { return FolhaDe(trvMacros->currentItem()); }

void TfrmGruposMacrosEdita::Selecionar(TFolha* no) {
  if (no && no->No) trvMacros->setCurrentItem(no->No);
}

// Fits the menu to the selected node and tells whether it may open; it stays closed in view mode
// or with no selection. On a VV, for example, the entries for sub-group, edit and delete appear,
// while the other insertions are hidden. Expand and collapse are not touched.
bool TfrmGruposMacrosEdita::pmMacrosPopup() {
  TFolha* f = NoSelecionado();
  if (Modo == 2 || !f) return false;
  const std::string& k = f->Tipo;
  auto em = [&](std::initializer_list<const char*> tipos) {
    for (const char* t : tipos)
      if (k == t) return true;
    return false;
  };
  miInserirMacro->setVisible(em({"T"}));
  miInserirParametro->setVisible(em({"M", "PI", "PF"}));
  miInserirValorValido->setVisible(em({"P"}));
  miInserirSubGrupo->setVisible(em({"VV"}));
  miEditar->setVisible(em({"M", "P", "PI", "VV", "MP"}));
  miEspaco->setVisible(k != "T");
  miExcluir->setVisible(em({"M", "P", "VV"}));
  return true;
}

// Lists the functions that dialogs offer for blocking, leaving out the closing function and those
// marked as deleted. It runs the function table to its end, so a caller that needs a given row
// must locate it again afterwards.
std::vector<TFuncaoDisponivel> TfrmGruposMacrosEdita::FuncoesDisponiveis() {
  std::vector<TFuncaoDisponivel> r;
  auto& f = *qryMacrosFuncoes_;
  for (f.Primeiro(); !f.Eof(); f.Proximo())
    if (Texto(f, "TIPOMACRO") != "FN" && Texto(f, "APAGADO") != "T")
      r.push_back({CodigoMacro, Inteiro(f, "CODIGO"), Texto(f, "DESCRICAO")});
  return r;
}

// Tells whether the row was already stored when the form loaded. Entries created since then are
// not in the set, even after Gravar, which here only posts the row to the in-memory table.
bool TfrmGruposMacrosEdita::Guardado(const char* tabela, int32_t codigo) const {
  return guardados_.count({tabela, codigo}) > 0;
}
// Links of a stored function go to the table its dialog can save on confirmation. Those of a new
// function go to the "Novos" table, which the group's save applies after the functions themselves.
// The two methods below follow the same rule for values.
Tabela& TfrmGruposMacrosEdita::LigacoesFuncoes(int32_t funcao) {
  return Guardado("F", funcao) ? *visFuncoes_ : *visFuncoesNovos_;
}
Tabela& TfrmGruposMacrosEdita::LigacoesValores(int32_t valor) {
  return Guardado("VV", valor) ? *visValores_ : *visValoresNovos_;
}
Tabela& TfrmGruposMacrosEdita::ScriptsValores(int32_t valor) {
  return Guardado("VV", valor) ? *scripts_ : *scriptsNovos_;
}

namespace {

// Each item keeps the key's code as its data. With atual at 0, or a code not in the list, nothing
// is selected; the callers then find currentData invalid and do not accept the shortcut.
void PreencherAtalhos(QComboBox* c, Tabela& teclas, int32_t atual) {
  c->clear();
  for (teclas.Primeiro(); !teclas.Eof(); teclas.Proximo())
    c->addItem(Q(Texto(teclas, "TECLA")), Inteiro(teclas, "CODIGO"));
  c->setCurrentIndex(atual ? c->findData(atual) : -1);
}

// The numbers follow the order of the type combo and must agree with the reverse mapping in
// GravarCampo and NoDoCampo. For "DECIMAL" it gives 2; an unknown or empty type gives -1, which
// selects nothing.
int32_t TipoParaIndice(const std::string& tipo) {
  return tipo == "VARCHAR" ? 0 : tipo == "INTEGER" ? 1 : tipo == "DECIMAL" ? 2 : -1;
}

}  // namespace

// ---------------------------------------------------------------- insertions

void TfrmGruposMacrosEdita::miInserirMacroClick() {
  TFolha* pasta = NoSelecionado();
  if (!pasta || pasta->Tipo != "T") return;
  // The code is needed before the dialog opens, since the blocked functions chosen there are
  // linked to it. If the dialog is cancelled the code is simply not used.
  const int32_t codigo = GerarChave(*qryFuncoesChave_);
  TfrmMacrosEdita d(this, &LigacoesFuncoes(codigo), codigo);
  d.lblTipo->setText(Q(pasta->Descricao));
  PreencherAtalhos(d.cmbAtalho, *qryMacrosTeclas_, 0);
  d.Bloqueios->Preencher(FuncoesDisponiveis());
  EditandoNo = true;
  const bool ok = MostrarDialogo(d);
  EditandoNo = false;
  // A blank description or a missing shortcut ends the insertion like a cancel: no row and no
  // node.
  if (!ok || d.edtDescricao->text().trimmed().isEmpty() || !d.cmbAtalho->currentData().isValid()) return;
  // Counted before the new node is added, so the count is its position from zero. A folder holding
  // the PI entry and two functions gives 3.
  const int posicao = static_cast<int>(macros::Filhos(Folhas, pasta).size());
  auto& f = *qryMacrosFuncoes_;
  f.Acrescentar();
  f.DefinirValor("CODIGO", Valor(codigo));
  f.DefinirValor("CODIGOOPERACOESMACROS", Valor(CodigoMacro));
  f.DefinirValor("TECLAATALHO", Valor(d.cmbAtalho->currentData().toInt()));
  f.DefinirValor("ATALHO", Valor(S(d.cmbAtalho->currentText())));
  f.DefinirValor("DESCRICAO", Valor(S(d.edtDescricao->text())));
  f.DefinirValor("CAMPOLIVRE", Valor("F"));
  f.DefinirValor("TIPOMACRO", Valor(pasta->TipoMacro));
  f.DefinirValor("POSICAO", Valor(posicao));
  f.DefinirValor("APAGADO", Valor("F"));
  f.Gravar();
  auto m = std::make_unique<TFolha>();
  m->Tipo = "M";
  m->Codigo = codigo;
  m->Descricao = S(d.edtDescricao->text());
  m->Atalho = S(d.cmbAtalho->currentText());
  m->TipoMacro = pasta->TipoMacro;
  m->Pai = pasta;
  NovaFolha(std::move(m));
  // Marks the folder as open before the redraw so that the new entry is visible.
  pasta->Expandido = true;
  MontarTreeView();
}

// Copies the dialog to the table's current row. The caller must already have called Acrescentar or
// Editar, and calls Gravar afterwards; the code, parent and position are not set here.
void TfrmGruposMacrosEdita::GravarCampo(Tabela& c, const TfrmParametrosMacros& d, bool livre) {
  c.DefinirValor("DESCRICAO", Valor(S(d.edtDescricao->text())));
  c.DefinirValor("CAMPOLIVRE", TF(livre));
  const int tipo = d.cbTipo->currentIndex();
  c.DefinirValor("TIPO", Valor(tipo == 0 ? "VARCHAR" : tipo == 1 ? "INTEGER" : "DECIMAL"));
  // A free field has no mask, so whatever remains in the edit box is dropped.
  c.DefinirValor("MASCARA", Valor(livre ? std::string() : S(d.edtMascara->text())));
  c.DefinirValor("VALORDEFAULT", Valor(S(d.edtValorDefault->text())));
  c.DefinirValor("DIGITO_VERIFICADOR", TF(d.cbDigitoVerificador->isChecked()));
  c.DefinirValor("CAMPO_CHAVE", TF(d.cbCampoChave->isChecked()));
  c.DefinirValor("CAMPO_AUTOINCREMENTO", TF(d.cbAutoIncremento->isChecked()));
  c.DefinirValor("CAMPO_ATIVIDADE", TF(d.cbCampoAtividade->isChecked()));
  c.DefinirValor("LEITURA_AD", TF(d.cbLeituraAD->isChecked()));
  c.DefinirValor("APONTAMENTO_PARADA", TF(d.cbApontamentoParada->isChecked()));
  c.DefinirValor("CAMPO_RD", TF(d.cbCampoRD->isChecked()));
  // The minimum length is at least 1: a 0 in the dialog is stored as 1. NoDoCampo applies the same
  // limit so that node and row agree.
  c.DefinirValor("TAMANHO_MINIMO", Valor(std::max(1, d.spnTamanhoMinimo->value())));
  c.DefinirValor("CHAVE_ESTRANGEIRA", Valor(S(d.edtChaveEstrangeira->text())));
  // The table and column only as a pair.
  if (!d.TabelaEscolhida.isEmpty() && !d.CampoEscolhido.isEmpty()) {
    c.DefinirValor("TABELA", Valor(d.TabelaEscolhida.toInt()));
    c.DefinirValor("CAMPOTABELA", Valor(S(d.CampoEscolhido)));
  } else {
    // Written as null so that an edit also clears a pair chosen earlier.
    c.DefinirValor("TABELA", Valor());
    c.DefinirValor("CAMPOTABELA", Valor());
  }
}

namespace {

// Brings the node up to date with what GravarCampo writes, so the tree can be redrawn without
// reading the table again. A new property of a field has to be added in both, and in
// AtributosCampo for loading.
void NoDoCampo(TFolha& p, const TfrmParametrosMacros& d) {
  const bool livre = d.chkCampoLivre->isChecked();
  const int tipo = d.cbTipo->currentIndex();
  p.Descricao = S(d.edtDescricao->text());
  p.CampoLivre = livre;
  p.TipoCampo = livre ? std::string() : (tipo == 0 ? "VARCHAR" : tipo == 1 ? "INTEGER" : "DECIMAL");
  p.Mascara = livre ? std::string() : S(d.edtMascara->text());
  p.ValorDefault = S(d.edtValorDefault->text());
  p.ChaveEstrangeira = S(d.edtChaveEstrangeira->text());
  p.TamanhoMinimo = std::max(1, d.spnTamanhoMinimo->value());
  p.DigitoVerificador = d.cbDigitoVerificador->isChecked();
  p.CampoChave = d.cbCampoChave->isChecked();
  p.AutoIncremento = d.cbAutoIncremento->isChecked();
  p.CampoAtividade = d.cbCampoAtividade->isChecked();
  p.LeituraAD = d.cbLeituraAD->isChecked();
  p.ApontamentoParada = d.cbApontamentoParada->isChecked();
  p.CampoRD = d.cbCampoRD->isChecked();
}

// Decides whether the dialog's data is enough for a field: a description that is not blank and a
// mask. Only a free field may go without the mask.
bool CampoPreenchido(const TfrmParametrosMacros& d) {
  return !d.edtDescricao->text().trimmed().isEmpty() &&
         (d.chkCampoLivre->isChecked() || !d.edtMascara->text().isEmpty());
}

}  // namespace

void TfrmGruposMacrosEdita::miInserirParametroClick() {
  TFolha* pai = NoSelecionado();
  if (!pai || !macros::EhFuncao(*pai)) return;
  // The last argument tells the dialog that the field belongs to the initialisation function.
  TfrmParametrosMacros d(this, dm_, pai->Tipo == "PI");
  d.CodigoOrigem = pai->Codigo;
  d.lblOrigem->setText(Q(pai->Descricao));
  EditandoNo = true;
  const bool ok = MostrarDialogo(d);
  EditandoNo = false;
  if (!ok || !CampoPreenchido(d)) return;
  // Unlike functions and values, a field draws its code only after the dialog is accepted, as
  // nothing in the dialog is linked to it.
  const int32_t codigo = GerarChave(*qryParametrosChave_);
  auto& c = *qryMacrosParametros_;
  c.Acrescentar();
  c.DefinirValor("CODIGO", Valor(codigo));
  c.DefinirValor("CODIGOMACRO", Valor(CodigoMacro));
  c.DefinirValor("CODIGOMACROFUNCOES", Valor(pai->Codigo));
  c.DefinirValor("POSICAO", Valor(static_cast<int>(macros::Filhos(Folhas, pai).size())));
  c.DefinirValor("APAGADO", Valor("F"));
  GravarCampo(c, d, d.chkCampoLivre->isChecked());
  c.Gravar();
  auto p = std::make_unique<TFolha>();
  p->Tipo = "P";
  p->Codigo = codigo;
  NoDoCampo(*p, d);
  p->Pai = pai;
  NovaFolha(std::move(p));
  pai->Expandido = true;
  MontarTreeView();
}

void TfrmGruposMacrosEdita::miInserirSubGrupoClick() {
  TFolha* valor = NoSelecionado();
  if (!valor || valor->Tipo != "VV") return;
  // The value may lie several levels down, so the whole chain is asked whether it starts at the
  // initialisation, not just the direct parent.
  TfrmParametrosMacros d(this, dm_, macros::PertenceAInicializacao(valor));
  d.setWindowTitle("Subgrupos");
  d.CodigoOrigem = valor->Codigo;
  d.lblOrigem->setText(Q(valor->Descricao));
  EditandoNo = true;
  const bool ok = MostrarDialogo(d);
  EditandoNo = false;
  if (!ok || !CampoPreenchido(d)) return;
  const int32_t codigo = GerarChave(*qryParametrosChave_);
  auto& c = *qryMacrosParametros_;
  c.Acrescentar();
  c.DefinirValor("CODIGO", Valor(codigo));
  c.DefinirValor("CODIGOMACRO", Valor(CodigoMacro));
  // A sub-group field stores the function at the top of its branch as well as its value. The
  // loader places it by the value code; without that code it would come back as a direct field of
  // the function.
  c.DefinirValor("CODIGOMACROFUNCOES", Valor(macros::CodigoFuncaoDoNo(valor)));
  c.DefinirValor("CODIGOVALORVALIDO", Valor(valor->Codigo));
  c.DefinirValor("POSICAO", Valor(static_cast<int>(macros::Filhos(Folhas, valor).size())));
  c.DefinirValor("APAGADO", Valor("F"));
  // The default value and the foreign key are stored at insertion too, as an edit stores them.
  GravarCampo(c, d, d.chkCampoLivre->isChecked());
  c.Gravar();
  auto p = std::make_unique<TFolha>();
  p->Tipo = "P";
  p->Codigo = codigo;
  NoDoCampo(*p, d);
  p->Pai = valor;
  NovaFolha(std::move(p));
  valor->Expandido = true;
  MontarTreeView();
}

void TfrmGruposMacrosEdita::miInserirValorValidoClick() {
  TFolha* campo = NoSelecionado();
  if (!campo || campo->Tipo != "P") return;
  // Drawn before the dialog because the link tables are chosen by it and the blocked functions
  // refer to it.
  const int32_t codigo = GerarChave(*qryValorValidoChave_);
  Tabela& bloqueios = LigacoesValores(codigo);
  Tabela& scripts = ScriptsValores(codigo);
  TfrmValorValidoParametrosMacros d(this, dm_, &bloqueios, &scripts, codigo, 0, CodigoMacro);
  d.CodigoOperacao = CodigoOperacao;
  d.TipoCampo = Q(campo->TipoCampo);
  d.lblNomeParametro->setText(Q(campo->Descricao));
  // The value's length is limited by the mask of the field that will hold it.
  d.LimitarValor(macros::TamanhoTexto(campo->Mascara));
  d.Bloqueios->Preencher(FuncoesDisponiveis());
  d.PreencherScripts(*qryScripts_);
  EditandoNo = true;
  const bool ok = MostrarDialogo(d);
  EditandoNo = false;
  if (!ok || d.edtDescricao->text().trimmed().isEmpty() || d.edtIdentificador->text().isEmpty()) {
    bloqueios.CancelarAlteracoes();
    scripts.CancelarAlteracoes();
    return;
  }
  auto& v = *qryMacrosValorValido_;
  v.Acrescentar();
  v.DefinirValor("CODIGO", Valor(codigo));
  v.DefinirValor("CODIGOMACRO", Valor(CodigoMacro));
  v.DefinirValor("CODIGOMACROSPARAMETROS", Valor(campo->Codigo));
  v.DefinirValor("APAGADO", Valor("F"));
  v.DefinirValor("DESCRICAO", Valor(S(d.edtDescricao->text())));
  v.DefinirValor("VALOR", Valor(S(d.edtIdentificador->text())));
  v.DefinirValor("APAGAR_ATIVIDADE_ATUAL", TF(d.cbApagarAtividadeAtual->isChecked()));
  v.DefinirValor("POSICAO", Valor(static_cast<int>(macros::Filhos(Folhas, campo).size())));
  v.DefinirValor("CHAVE_ESTRANGEIRA", Valor(S(d.edtChaveEstrangeira->text())));
  v.DefinirValor("ESTATISTICO_PARCIAL", TF(d.cbEstatisticoParcial->isChecked()));
  v.Gravar();
  // The scripts chosen while the value had no key take it now; they and the blocked functions wait
  // for the group's save, when the value itself is written.
  for (scripts.Primeiro(); !scripts.Eof(); scripts.Proximo())
    if (Inteiro(scripts, "CODIGOMACROS_VALORVALIDO") == 0) {
      // Only rows still at 0 are changed; rows with a code belong to values created earlier in
      // this session.
      scripts.Editar();
      scripts.DefinirValor("CODIGOMACROS_VALORVALIDO", Valor(codigo));
      scripts.Gravar();
    }
  auto f = std::make_unique<TFolha>();
  f->Tipo = "VV";
  f->Codigo = codigo;
  f->Descricao = S(d.edtDescricao->text());
  f->Valor = S(d.edtIdentificador->text());
  f->ApagarAtividadeAtual = d.cbApagarAtividadeAtual->isChecked();
  f->ChaveEstrangeira = S(d.edtChaveEstrangeira->text());
  f->Pai = campo;
  NovaFolha(std::move(f));
  campo->Expandido = true;
  MontarTreeView();
}

// ---------------------------------------------------------------- edits

void TfrmGruposMacrosEdita::miEditarClick() {
  TFolha* no = NoSelecionado();
  if (!no) return;
  auto& fun = *qryMacrosFuncoes_;
  if (no->Tipo == "M" || no->Tipo == "PI" || no->Tipo == "MP") {
    const int32_t codigo = no->Tipo == "MP" ? CodigoFuncaoIN : no->Codigo;
    if (!LocalizarLinha(fun, codigo)) return;
    const bool raiz = no->Tipo == "MP";
    // The root has no blocked functions to choose, so it passes no link table and the dialog may
    // have no Bloqueios list; that is why the pointer is tested below.
    Tabela* ligacoes = raiz ? nullptr : &LigacoesFuncoes(codigo);
    TfrmMacrosEdita d(this, ligacoes, codigo);
    // For a stored function the dialog may save its links on confirmation, as the row they refer
    // to exists. For a new one they must wait for the group's save.
    d.SalvarLigacoesAoConfirmar = Guardado("F", codigo);
    d.lblTipo->setText(raiz ? QString("Principal") : Q(no->Pai ? no->Pai->Descricao : std::string()));
    d.edtDescricao->setText(Q(raiz ? Texto(fun, "DESCRICAO") : no->Descricao));
    PreencherAtalhos(d.cmbAtalho, *qryMacrosTeclas_, Inteiro(fun, "TECLAATALHO"));
    if (d.Bloqueios) d.Bloqueios->Preencher(FuncoesDisponiveis());
    if (no->Tipo == "PI") {
      // On the initialisation entry the description and shortcut are shown but locked; they are
      // changed through the root, which edits the same row.
      d.edtDescricao->setEnabled(false);
      d.cmbAtalho->setEnabled(false);
    }
    EditandoNo = true;
    const bool ok = MostrarDialogo(d);
    EditandoNo = false;
    if (ok && !d.edtDescricao->text().trimmed().isEmpty() && d.cmbAtalho->currentData().isValid()) {
      std::vector<int32_t> linhas{codigo};
      // The root's changes reach the closing function too.
      if (raiz && CodigoFuncaoFN) linhas.push_back(CodigoFuncaoFN);
      for (int32_t c : linhas) {
        // Located again because FuncoesDisponiveis has moved the cursor since, and because each
        // pass writes a different row.
        if (!LocalizarLinha(fun, c)) continue;
        fun.Editar();
        fun.DefinirValor("TECLAATALHO", Valor(d.cmbAtalho->currentData().toInt()));
        fun.DefinirValor("ATALHO", Valor(S(d.cmbAtalho->currentText())));
        // For a PI the dialog shows the fixed label of its entry. Writing it would replace the
        // row's real description, such as "Principal", with that label.
        if (no->Tipo != "PI") fun.DefinirValor("DESCRICAO", Valor(S(d.edtDescricao->text())));
        fun.DefinirValor("CAMPOLIVRE", Valor("F"));
        fun.Gravar();
      }
      if (no->Tipo != "PI") no->Descricao = S(d.edtDescricao->text());
      no->Atalho = S(d.cmbAtalho->currentText());
    } else if (ligacoes) {
      ligacoes->CancelarAlteracoes();
    }
  } else if (no->Tipo == "P") {
    auto& c = *qryMacrosParametros_;
    // Repeats while the default value is refused. Each pass builds a new dialog from the row and
    // the node, so what was typed in the refused one is not kept.
    for (;;) {
      if (!LocalizarLinha(c, no->Codigo)) break;
      TfrmParametrosMacros d(this, dm_, no->Pai && no->Pai->Tipo == "PI");
      d.CodigoOrigem = no->Codigo;
      d.lblOrigem->setText(Q(no->Pai ? no->Pai->Descricao : std::string()));
      d.SelecionarTabela(Inteiro(c, "TABELA"), Q(Texto(c, "CAMPOTABELA")));
      d.edtDescricao->setText(Q(no->Descricao));
      // Type and mask come from the row, because the node's TipoCampo is emptied for a free field.
      d.cbTipo->setCurrentIndex(TipoParaIndice(Texto(c, "TIPO")));
      d.edtMascara->setText(Q(Texto(c, "MASCARA")));
      d.chkCampoLivre->setChecked(no->CampoLivre);
      d.edtValorDefault->setText(Q(no->ValorDefault));
      d.edtChaveEstrangeira->setText(Q(no->ChaveEstrangeira));
      d.spnTamanhoMinimo->setValue(std::max(1, no->TamanhoMinimo));
      d.cbCampoChave->setChecked(no->CampoChave);
      d.cbAutoIncremento->setChecked(no->AutoIncremento);
      d.cbDigitoVerificador->setChecked(no->DigitoVerificador);
      d.cbCampoAtividade->setChecked(no->CampoAtividade);
      d.cbLeituraAD->setChecked(no->LeituraAD);
      d.cbApontamentoParada->setChecked(no->ApontamentoParada);
      d.cbCampoRD->setChecked(no->CampoRD);
      EditandoNo = true;
      const bool ok = MostrarDialogo(d);
      EditandoNo = false;
      if (!ok || !CampoPreenchido(d)) break;
      const std::string padrao = S(d.edtValorDefault->text());
      // An empty default always passes, and so does any default while the field has no values.
      // With values "1" and "2", a default of "2" is accepted and "3" is refused.
      bool confere = padrao.empty();
      bool temValores = false;
      for (TFolha* vv : macros::Filhos(Folhas, no))
        if (vv->Tipo == "VV") {
          temValores = true;
          confere = confere || vv->Valor == padrao;
        }
      if (temValores && !confere) {
        Mensagem("Valor Default não condiz com os valores válidos possíveis!", this);
        continue;  // the edit starts again from the stored values
      }
      LocalizarLinha(c, no->Codigo);
      c.Editar();
      GravarCampo(c, d, d.chkCampoLivre->isChecked());
      c.Gravar();
      NoDoCampo(*no, d);
      break;
    }
  } else if (no->Tipo == "VV") {
    auto& v = *qryMacrosValorValido_;
    if (!LocalizarLinha(v, no->Codigo)) return;
    Tabela& bloqueios = LigacoesValores(no->Codigo);
    Tabela& scripts = ScriptsValores(no->Codigo);
    // The value's code is passed twice here, whereas an insertion passes 0 the second time because
    // the value has no row yet.
    TfrmValorValidoParametrosMacros d(this, dm_, &bloqueios, &scripts, no->Codigo, no->Codigo, CodigoMacro);
    d.SalvarLigacoesAoConfirmar = Guardado("VV", no->Codigo);
    d.CodigoOperacao = CodigoOperacao;
    // The value's own field governs its length and type.
    const TFolha* campo = no->Pai;
    d.TipoCampo = Q(campo ? campo->TipoCampo : std::string());
    d.lblNomeParametro->setText(Q(campo ? campo->Descricao : std::string()));
    d.LimitarValor(campo ? macros::TamanhoTexto(campo->Mascara) : 0);
    d.edtIdentificador->setText(Q(no->Valor));
    d.edtDescricao->setText(Q(no->Descricao));
    d.edtChaveEstrangeira->setText(Q(no->ChaveEstrangeira));
    d.cbApagarAtividadeAtual->setChecked(no->ApagarAtividadeAtual);
    d.cbEstatisticoParcial->setChecked(Flag(v, "ESTATISTICO_PARCIAL"));
    d.Bloqueios->Preencher(FuncoesDisponiveis());
    d.PreencherScripts(*qryScripts_);
    EditandoNo = true;
    const bool ok = MostrarDialogo(d);
    EditandoNo = false;
    if (ok && !d.edtDescricao->text().trimmed().isEmpty() && !d.edtIdentificador->text().isEmpty()) {
      LocalizarLinha(v, no->Codigo);
      v.Editar();
      v.DefinirValor("DESCRICAO", Valor(S(d.edtDescricao->text())));
      v.DefinirValor("VALOR", Valor(S(d.edtIdentificador->text())));
      v.DefinirValor("APAGAR_ATIVIDADE_ATUAL", TF(d.cbApagarAtividadeAtual->isChecked()));
      v.DefinirValor("CHAVE_ESTRANGEIRA", Valor(S(d.edtChaveEstrangeira->text())));
      v.DefinirValor("ESTATISTICO_PARCIAL", TF(d.cbEstatisticoParcial->isChecked()));
      v.Gravar();
      // A stored value has its script choices applied now, as the group's save does not include
      // this table. Those of a new value stay pending until that save.
      if (Guardado("VV", no->Codigo)) AplicarLigacoes(scripts, this);
      no->Descricao = S(d.edtDescricao->text());
      no->Valor = S(d.edtIdentificador->text());
      no->ApagarAtividadeAtual = d.cbApagarAtividadeAtual->isChecked();
      no->ChaveEstrangeira = S(d.edtChaveEstrangeira->text());
    } else if (Guardado("VV", no->Codigo)) {
      bloqueios.CancelarAlteracoes();
      scripts.CancelarAlteracoes();
    }
  }
  MontarTreeView();
}

// ---------------------------------------------------------------- delete and move

void TfrmGruposMacrosEdita::miExcluirClick() {
  TFolha* no = NoSelecionado();
  if (!no || (no->Tipo != "M" && no->Tipo != "P" && no->Tipo != "VV")) return;
  if (!PerguntarSimNao("Tem certeza de que deseja excluir esse item?", this)) return;
  ExcluirFolha(no);
  MontarTreeView();
}

// Takes the node out of Folhas and marks the row of each removed node as deleted. The tree's
// entries still point to the removed nodes when it returns, so the caller must redraw at once.
void TfrmGruposMacrosEdita::ExcluirFolha(TFolha* no) {
  // Clears the selection first, so that the following redraw does not look up a node that has just
  // left the list.
  trvMacros->setCurrentItem(nullptr);
  for (auto& f : macros::ExcluirFolha(Folhas, no)) {
    Tabela* t = f->Tipo == "P"    ? qryMacrosParametros_.get()
                : f->Tipo == "VV" ? qryMacrosValorValido_.get()
                : f->Tipo == "M"  ? qryMacrosFuncoes_.get()
                                  : nullptr;
    if (!t || !LocalizarLinha(*t, f->Codigo)) continue;
    t->Editar();
    // The row is kept and only flagged; FuncoesDisponiveis, for instance, skips functions with
    // this mark.
    t->DefinirValor("APAGADO", Valor("T"));
    t->Gravar();
  }
}

// Moves s relative to t and stores the new positions. It needs Ctrl held and both nodes present,
// and it refuses the folder and the root as targets. False means nothing changed, and then the
// tree is not redrawn.
bool TfrmGruposMacrosEdita::MoverNo(TFolha* s, TFolha* t) {
  if (!CtrlPressionado || !s || !t || t->Tipo == "T" || t->Tipo == "MP") return false;
  const auto mudados = macros::MoverFolha(Folhas, s, t);
  if (mudados.empty()) return false;
  // One table, chosen by the dragged node, serves the whole list of changes, so the renumbered
  // nodes must be of the same kind as that node.
  Tabela* tabela = macros::EhFuncao(*s) || s->Tipo == "MP" ? qryMacrosFuncoes_.get()
                   : s->Tipo == "P"                        ? qryMacrosParametros_.get()
                                                           : qryMacrosValorValido_.get();
  for (const auto& [f, indice] : mudados) {
    if (!LocalizarLinha(*tabela, f->Codigo)) continue;
    tabela->Editar();
    tabela->DefinirValor("POSICAO", Valor(indice));
    tabela->Gravar();
  }
  MontarTreeView();
  return true;
}

// ---------------------------------------------------------------- save and pick

void TfrmGruposMacrosEdita::actGravarExecute() {
  if (Modo == 2) return;
  if (edtDescricao->text().trimmed().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  if (const TFolha* repetido = macros::AtalhoRepetido(Folhas)) {
    auto* f = const_cast<TFolha*>(repetido);
    MensagemFmt("ATENÇÃO: O atalho %s da função %s está associado em outra função, e deve ser substituído por outro.",
                {Q(f->Atalho), Q(f->Descricao)}, this);
    // The redraw recreates the entries and restores the former selection, so the offending node is
    // selected only after it.
    f->Expandido = true;
    MontarTreeView();
    Selecionar(f);
    trvMacros->setFocus();
    return;
  }
  try {
    for (const auto& f : Folhas) {
      const int indice = macros::IndiceEntreIrmaos(Folhas, f.get());
      Tabela* t = nullptr;
      if (f->Tipo == "M" || f->Tipo == "PI" || f->Tipo == "MP") {
        // For functions, the root and the PI entry, an index of 0 or less leaves the stored
        // position as it is. Fields and values have no such exception.
        if (indice <= 0) continue;
        t = qryMacrosFuncoes_.get();
      } else if (f->Tipo == "P") {
        t = qryMacrosParametros_.get();
      } else if (f->Tipo == "VV") {
        t = qryMacrosValorValido_.get();
      }
      // The folder has no table and is passed over here, as is a node whose row cannot be found.
      if (!t || !LocalizarLinha(*t, f->Codigo)) continue;
      // Unchanged positions are not written, which avoids needless updates. The null test is
      // needed because Inteiro turns null into 0: without it, a first field with no position would
      // seem to be at 0 already and would never be given one.
      if (Inteiro(*t, "POSICAO") == indice && !t->ValorCampo("POSICAO").Nulo()) continue;
      t->Editar();
      t->DefinirValor("POSICAO", Valor(indice));
      t->Gravar();
    }
    auto& g = *qryMacros_;
    // FormShow has already left the row in insertion or edit. Editar is called only if the table
    // has returned to browsing, as a repeated save may find it.
    if (g.Estado() == tabelas::EstadoTabela::Navegacao) g.Editar();
    g.DefinirValor("DESCRICAO", Valor(S(edtDescricao->text())));
    g.DefinirValor("CHAVE_ESTRANGEIRA", Valor(S(edtChaveEstrangeira->text())));
    g.DefinirValor("VISIVEL", TF(chkVisivel->isChecked()));
    g.Gravar();
    // The owners come before the links that refer to them: group, functions, fields and values,
    // then the "Novos" tables. The link tables of stored entries are missing because their changes
    // go with the node dialogs.
    for (Tabela* t : {qryMacros_.get(), qryMacrosFuncoes_.get(), qryMacrosParametros_.get(),
                      qryMacrosValorValido_.get(), visFuncoesNovos_.get(), visValoresNovos_.get(), scriptsNovos_.get()})
      if (t->AlteracoesPendentes()) t->AplicarAtualizacoes();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmGruposMacrosEdita.actGravarExecute", false);
    Mensagem(Q(e.what()), this);
    return;
  }
  // Set before closing so that the caller finds the result, including the code of a group just
  // created.
  Salvou = true;
  Codigo = CodigoMacro;
  done(QDialog::Accepted);
}

// Closes the form as accepted and saves nothing; the choice remains the tree's current node. In
// view mode the root, the folder, the PI entry and an empty selection are refused with a message
// and the form stays open.
void TfrmGruposMacrosEdita::btnSelecionarClick() {
  if (Modo == 2) {
    TFolha* f = NoSelecionado();
    if (!f || (f->Tipo != "M" && f->Tipo != "P" && f->Tipo != "VV" && f->Tipo != "PF")) {
      Mensagem("Evento selecionado não é valido. Selecione outro evento", this);
      return;
    }
  }
  done(QDialog::Accepted);
}

// Registers a function that creates the form on demand. It captures dm by reference, so dm must
// live as long as the registration can be used.
void RegistrarTelaGruposMacros(TdmPrincipal& dm) {
  // The pick callers (the alarm configuration) open it by name, in view mode.
  TfrmFormSkinMDI::RegistrarClasse(
      "TfrmGruposMacrosEdita", [&dm](QWidget* dono) -> TfrmFormSkin* { return new TfrmGruposMacrosEdita(dono, dm); });
}

}  // namespace cliente
