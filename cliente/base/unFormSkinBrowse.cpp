/*
 * Runs a list window: a grid shows one table through a model, and the tool bar, shortcuts, mouse
 * and search box act on the row the table stands on. The constructor builds the widgets first and
 * the table and model next; the table is opened only when the window is first shown, and then the
 * stored column layout, a first sort and the permissions are applied. The grid and the table each
 * follow the other's current row, so the actions read the record from the table, not from the
 * grid. After an edit, a delete or a search the table is refreshed and the grid reloaded with its
 * header layout kept. Data source, permissions, log, search parameters and layout storage come
 * from hooks in one process-wide object.
 */
#include "cliente/base/unFormSkinBrowse.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/unColunasSelecao.h"
#include "cliente/base/unFormSkinEdit.h"

namespace cliente {

// Built on the first call and shared by all list windows. The hooks in it are optional, so the
// code here tests each one before calling it.
TServicosListas& ServicosListas() {
  static TServicosListas s;
  return s;
}

namespace {
// The callback wins over the fixed source when both are set. It is asked again at each call, so a
// table gets the source that is current when the table is created.
std::shared_ptr<tabelas::FonteDados> FonteListas() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}
}  // namespace

TImpressaoLista& ImpressaoListas() {
  static TImpressaoLista f;
  return f;
}

// Splits on runs of commas and white space, so 1,,2 gives two items, not three; an empty item
// exists only when written as "". A quote counts only at the start of an item, and a doubled quote
// inside stands for one: a, "b ""c""" d gives a, then b "c", then d. A quote left open takes the
// rest of the text.
QStringList DividirTextoVirgulas(const QString& texto) {
  QStringList r;
  int i = 0;
  const int n = static_cast<int>(texto.size());
  auto separador = [](QChar c) { return c == ',' || c.isSpace(); };
  while (i < n) {
    while (i < n && separador(texto[i])) ++i;
    if (i >= n) break;
    QString item;
    if (texto[i] == '"') {
      ++i;
      while (i < n) {
        if (texto[i] == '"') {
          if (i + 1 < n && texto[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += texto[i++];
      }
    } else {
      while (i < n && !separador(texto[i])) item += texto[i++];
    }
    r << item;
  }
  return r;
}

// Writes a text that DividirTextoVirgulas reads back to the same items. The items A, B C and an
// empty one become A "B C" "" with a space after each; the last space is harmless because the
// reader skips separators. An empty item must be quoted or it would vanish on reading.
QString JuntarTextoVirgulas(const QStringList& itens) {
  QString r;
  for (const auto& item : itens) {
    const bool aspas = item.isEmpty() || std::any_of(item.begin(), item.end(),
                                                     [](QChar c) { return c == ',' || c == '"' || c.isSpace(); });
    if (aspas)
      r += '"' + QString(item).replace("\"", "\"\"") + '"';
    else
      r += item;
    r += ' ';
  }
  return r;
}

// Turns the stored width texts into numbers, at most one per column, so surplus widths are
// ignored. On an error the widths read so far are kept next to the message: 100, x, 50 for three
// columns gives only 100 and an error about 'x'. A list that is too short is an error only with
// estrito; an empty list never is.
TLargurasLayout LargurasDoLayout(const QStringList& larguras, size_t colunas, bool estrito) {
  TLargurasLayout r;
  if (larguras.isEmpty()) return r;
  // Only the first item is tested: a leading "0" gives all the columns a width of 80 and the rest
  // of the list is not read.
  if (larguras.front() == "0") {
    r.Larguras.assign(colunas, 80);
    return r;
  }
  for (size_t i = 0; i < colunas; ++i) {
    if (i >= static_cast<size_t>(larguras.size())) {
      if (estrito) r.Erro = QString("List index out of bounds (%1)").arg(static_cast<qlonglong>(i)).toStdString();
      break;
    }
    bool ok = false;
    const int largura = larguras[static_cast<int>(i)].toInt(&ok);
    if (!ok) {
      r.Erro = QString("'%1' is not a valid integer value").arg(larguras[static_cast<int>(i)]).toStdString();
      break;
    }
    r.Larguras.push_back(largura);
  }
  return r;
}

// ---------------------------------------------------------------------------------------------

TbsSkinSpeedButton::TbsSkinSpeedButton(const QString& legenda, int tag, QAction* acao, QWidget* pai)
    : QToolButton(pai), Tag(tag), acao_(acao) {
  setText(legenda);
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (acao_) {
    setToolTip(acao_->toolTip());
    // The button goes through the action, so a click and the shortcut run the same code. With the
    // action as context object, the connection ends when the action is destroyed.
    connect(this, &QToolButton::clicked, acao_, [this] {
      if (acao_->isEnabled()) acao_->trigger();
    });
    // The action's changed signal covers both its enabled and its visible state, so code elsewhere
    // sets the action and the button follows.
    connect(acao_, &QAction::changed, this, &TbsSkinSpeedButton::Sincronizar);
  }
}

// The permission is kept apart from the action's visibility, so showing the action again later
// cannot bring back a button the user has no right to.
void TbsSkinSpeedButton::DefinirPermitido(bool permitido) {
  permitido_ = permitido;
  Sincronizar();
}

// Both the permission and the action must allow the button to be seen. A button without an action
// depends on the permission alone, and its enabled state is left as it is.
void TbsSkinSpeedButton::Sincronizar() {
  setVisible(permitido_ && (!acao_ || acao_->isVisible()));
  if (acao_) setEnabled(acao_->isEnabled());
}

// ---------------------------------------------------------------------------------------------

namespace {

// The wait cursor of a step, restored however the step ends.
struct CursorEspera {
  // Qt stacks override cursors, so each push needs exactly one restore; the destructor gives it on
  // exceptions and early returns too.
  CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

// Key of the table's current row, or nothing when the table is closed or empty, has no CODIGO
// field or holds a null there. The state is tested before the value is read, so callers may ask at
// any time and need only handle the empty answer.
std::optional<int64_t> CodigoAtual(tabelas::Tabela& t) {
  if (!t.Ativa() || t.Vazia() || t.IndiceCampo("CODIGO") < 0) return std::nullopt;
  const auto& v = t.ValorCampo("CODIGO");
  if (v.Nulo()) return std::nullopt;
  return v.ComoInteiro();
}

}  // namespace

TfrmFormSkinBrowse::TfrmFormSkinBrowse(QWidget* dono, const QString& nomeClasse, const std::string& tabela)
    : TfrmFormSkin(dono, nomeClasse) {
  // The permission code AbrirFormulario recorded on the main window just before creating us.
  if (auto* mdi = qobject_cast<TfrmFormSkinMDI*>(dono)) Tag = mdi->Tag;
  // The widgets must exist first: DefinirTabela attaches its model to the grid made here.
  Montar();
  DefinirTabela(tabela);
}

TfrmFormSkinBrowse::~TfrmFormSkinBrowse() {
  // The grid lets go of the model before the model and its table go.
  grdLista->setModel(nullptr);
}

// Creates the actions before the buttons, because each button takes its caption's action in its
// constructor. Nothing here touches the table, which does not exist yet.
void TfrmFormSkinBrowse::Montar() {
  resize(800, 500);
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  pgcPrincipal = new QTabWidget(this);
  pgcPrincipal->setObjectName("pgcPrincipal");
  pgcPrincipal->tabBar()->hide();
  tsBrowse = new QWidget(pgcPrincipal);
  tsBrowse->setObjectName("tsBrowse");
  pgcPrincipal->addTab(tsBrowse, "Browse");
  raiz->addWidget(pgcPrincipal);

  auto acao = [this](const char* nome, const QString& legenda, const QString& dica, QList<QKeySequence> teclas) {
    auto* a = new QAction(legenda, this);
    a->setObjectName(nome);
    a->setToolTip(dica.isEmpty() ? legenda : dica);
    a->setShortcuts(teclas);
    // The shortcuts answer only while the focus is inside this window, so several open lists can
    // use the same keys without ambiguity.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    return a;
  };
  actNovo = acao("actNovo", "Novo Registro", "Novo Registro", {QKeySequence(Qt::CTRL | Qt::Key_Insert)});
  actApagar = acao("actApagar", "Apagar Registro", "Apagar Registros", {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
  // Qt treats the main Return key and the keypad's Enter as two keys, so both are registered.
  actEdita = acao("actEdita", "Editar Registro", "Edita Registro",
                  {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  // Nothing can be edited until FormShow has opened the table and enables this again.
  actEdita->setEnabled(false);
  actBusca = acao("actBusca", "Busca Registro", "Mostra tela de Busca", {QKeySequence(Qt::Key_F3)});
  actImprimir = acao("actImprimir", "Imprimir Registro", "Imprimir Listagem", {QKeySequence(Qt::CTRL | Qt::Key_P)});
  actMostra = acao("actMostra", "Detalhes do Registro", "", {});
  connect(actNovo, &QAction::triggered, this, [this] { actNovoExecute(); });
  connect(actApagar, &QAction::triggered, this, [this] { actApagarExecute(); });
  connect(actEdita, &QAction::triggered, this, [this] { actEditaExecute(); });
  connect(actBusca, &QAction::triggered, this, [this] { actBuscaExecute(); });
  connect(actImprimir, &QAction::triggered, this, [this] { actImprimirExecute(); });
  connect(actMostra, &QAction::triggered, this, [this] { actMostraExecute(); });

  auto* pagina = new QVBoxLayout(tsBrowse);
  pnlBotoes = new QWidget(tsBrowse);
  pnlBotoes->setObjectName("pnlBotoes");
  auto* barra = new QHBoxLayout(pnlBotoes);
  barra->setContentsMargins(2, 2, 2, 2);
  // The tag is the permission code AplicarPermissoes looks for; a button with tag 0 needs no
  // permission.
  auto botao = [&](const char* nome, const QString& legenda, int tag, QAction* a) {
    auto* b = new TbsSkinSpeedButton(legenda, tag, a, pnlBotoes);
    b->setObjectName(nome);
    barra->addWidget(b);
    return b;
  };
  btnNovo = botao("btnNovo", "Novo", 1, actNovo);
  btnApaga = botao("btnApaga", "Apagar", 3, actApagar);
  btnEdita = botao("btnEdita", "Editar", 2, actEdita);
  btnBusca = botao("btnBusca", "Filtrar", 0, actBusca);
  btnBusca->setCheckable(true);
  btnImprimir = botao("btnImprimir", "Imprimir", 4, actImprimir);
  btnDetalhe = botao("btnDetalhe", "Detalhe", 0, actMostra);
  btnLimpar = botao("btnLimpar", "Limpar Filtro", 0, nullptr);
  btnLimpar->DefinirPermitido(false);  // hidden at design; the permissions may show it
  connect(btnLimpar, &QToolButton::clicked, this, [this] { LimparPesquisa(); });
  barra->addStretch();
  pagina->addWidget(pnlBotoes);

  pnBusca = new QWidget(tsBrowse);
  pnBusca->setObjectName("pnBusca");
  auto* busca = new QHBoxLayout(pnBusca);
  busca->setContentsMargins(2, 2, 2, 2);
  busca->addWidget(new QLabel("Procurar:", pnBusca));
  edtProcurar = new QLineEdit(pnBusca);
  edtProcurar->setObjectName("edtProcurar");
  busca->addWidget(edtProcurar, 1);
  btProcurar = new QPushButton("Procurar", pnBusca);
  btProcurar->setObjectName("btProcurar");
  // In a dialog an auto-default button also answers Enter, which would add a second search to the
  // one from returnPressed below.
  btProcurar->setAutoDefault(false);
  busca->addWidget(btProcurar);
  pnBusca->hide();
  connect(btProcurar, &QPushButton::clicked, this, [this] { Pesquisar(); });
  connect(edtProcurar, &QLineEdit::returnPressed, this, [this] { Pesquisar(); });
  pagina->addWidget(pnBusca);

  grdLista = new QTableView(tsBrowse);
  grdLista->setObjectName("grdLista");
  grdLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdLista->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdLista->setSelectionMode(QAbstractItemView::SingleSelection);
  // From here on a column's place on screen may differ from its number in the model. Code that
  // needs the screen order goes through ColunasVisiveis.
  grdLista->horizontalHeader()->setSectionsMovable(true);
  grdLista->horizontalHeader()->setSortIndicatorShown(true);
  grdLista->horizontalHeader()->setSectionsClickable(true);
  // The titles' widths are measured in plain text; a selected row would draw them in bold and cut
  // them.
  grdLista->horizontalHeader()->setHighlightSections(false);
  grdLista->verticalHeader()->setDefaultSectionSize(grdLista->fontMetrics().height() + 6);
  // Two filters are needed because the view itself receives the keys while its viewport receives
  // the mouse presses; eventFilter tells them apart by the target.
  grdLista->installEventFilter(this);
  grdLista->viewport()->installEventFilter(this);
  connect(grdLista->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    // A title click: the other direction of the table's current order, then the first row.
    try {
      // Sorting can cost the header its layout, so it is saved and put back. The indicator is set
      // after the restore because the saved state carries the old one.
      const QByteArray estado = grdLista->horizontalHeader()->saveState();
      const Qt::SortOrder ordem = modelo_->OrdenarPeloTitulo(coluna);
      grdLista->horizontalHeader()->restoreState(estado);
      grdLista->horizontalHeader()->setSortIndicator(coluna, ordem);
      IrParaLinhaDaTabela();
    } catch (const std::exception&) {
    }
  });
  connect(grdLista, &QTableView::doubleClicked, this, [this] {
    // With no editor registered a double click has nothing to open.
    if (!FormEdicao && !FormEdicaoParametros) return;
    (actEdita->isEnabled() ? actEdita : actMostra)->trigger();
  });
  pagina->addWidget(grdLista, 1);

  pnlMensagem = new QLabel(tsBrowse);
  pnlMensagem->setObjectName("pnlMensagem");
  pagina->addWidget(pnlMensagem);

  pmLista = new QMenu(this);
  pmLista->setObjectName("pmLista");
  Selecionarcolunas1 = pmLista->addAction("Selecionar colunas");
  Selecionarcolunas1->setObjectName("Selecionarcolunas1");
  connect(Selecionarcolunas1, &QAction::triggered, this, [this] { Selecionarcolunas1Click(); });
}

// Replaces the table and its model. The model works on a reference to the table, so the grid lets
// go of the model and the model is destroyed before the old table is. The new table stays closed;
// FormShow opens it.
void TfrmFormSkinBrowse::DefinirTabela(const std::string& nome) {
  grdLista->setModel(nullptr);
  modelo_.reset();
  tblLista_ = std::make_unique<tabelas::Tabela>(nome, FonteListas());
  modelo_ = std::make_unique<ModeloTabela>(*tblLista_);
  grdLista->setModel(modelo_.get());
  // setModel has just given the grid its selection model, so this connection has to come after it
  // and is made again for each new table.
  connect(grdLista->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
    if (!atual.isValid() || !tblLista_->Ativa()) return;
    try {
      // Grid rows count from 0 and records from 1: row 4 is record 5. When they already agree the
      // table is not moved, which stops the echo when IrParaLinhaDaTabela makes the grid follow
      // the table.
      if (tblLista_->NumeroRegistro() != atual.row() + 1) modelo_->IrParaLinha(atual.row());
    } catch (const std::exception&) {
    }
  });
  // Any reset of the model, whoever caused it, brings the record count and the actions up to date.
  connect(modelo_.get(), &QAbstractItemModel::modelReset, this, [this] {
    MostrarTotalRegistros();
    acListaUpdate();
  });
}

TfrmFormSkinBrowse& TfrmFormSkinBrowse::SetFormEdicao(TFabricaEdicao classe) {
  FormEdicao = std::move(classe);
  return *this;
}

TfrmFormSkinBrowse& TfrmFormSkinBrowse::SetFormEdicao(TFabricaEdicaoParametros classe) {
  FormEdicaoParametros = std::move(classe);
  return *this;
}

void TfrmFormSkinBrowse::Logar(const std::string& texto, const std::exception* e) {
  auto& s = ServicosListas();
  if (s.Log) s.Log(texto, e);
}

// Freezes or releases the grid's painting while the table moves. The calls are not counted: one
// true ends any number of earlier false ones.
void TfrmFormSkinBrowse::Habilitar(bool ligado) {
  grdLista->setUpdatesEnabled(ligado);
  if (ligado) grdLista->viewport()->update();
}

void TfrmFormSkinBrowse::Recarregar() {
  // A model reset would throw away the header's layout (order, hidden columns, widths).
  const QByteArray estado = grdLista->horizontalHeader()->saveState();
  // The saved layout is put back only if the header already had the model's columns before the
  // reload; otherwise it describes another set of columns.
  const bool tinhaColunas = grdLista->horizontalHeader()->count() == modelo_->columnCount();
  modelo_->Recarregar();
  if (tinhaColunas) grdLista->horizontalHeader()->restoreState(estado);
  IrParaLinhaDaTabela();
}

// Makes the grid follow the table's current record. It does nothing when the model has no such
// row. The cell is the first shown column, since column 0 may be hidden; with no column shown it
// falls back to 0.
void TfrmFormSkinBrowse::IrParaLinhaDaTabela() {
  const int linha = modelo_->LinhaAtual();
  if (linha < 0 || linha >= modelo_->rowCount()) return;
  int coluna = 0;
  for (int c : ColunasVisiveis()) {
    coluna = c;
    break;
  }
  grdLista->setCurrentIndex(modelo_->index(linha, coluna));
}

void TfrmFormSkinBrowse::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // Qt sends a show event each time the window appears again, but the table must be opened only
  // once. The flag is set before FormShow because FormShow processes events and could be entered
  // again.
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

void TfrmFormSkinBrowse::FormShow() {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  try {
    pgcPrincipal->setCurrentWidget(tsBrowse);
    // The grid's columns come with the table's fields: open it, then lay them out.
    Habilitar(false);
    tblLista_->Abrir();
    modelo_->Recarregar();
    modelo_->ConfigurarColunas(*grdLista);
    // The stored layout; the widths are applied again only after a search (AjustarColunas).
    CarregarColunas();
    MostrarTotalRegistros();
    Habilitar(true);
    actEdita->setEnabled(true);
    actNovo->setEnabled(true);
    try {
      // The list starts sorted by the leftmost shown column, which is known only after
      // CarregarColunas has placed the columns. The layout is saved around the sort as for a title
      // click.
      const auto colunas = ColunasVisiveis();
      if (!colunas.empty() && !modelo_->Campo(colunas.front()).isEmpty()) {
        const QByteArray estado = grdLista->horizontalHeader()->saveState();
        modelo_->sort(colunas.front(), Qt::AscendingOrder);
        grdLista->horizontalHeader()->restoreState(estado);
        grdLista->horizontalHeader()->setSortIndicator(colunas.front(), Qt::AscendingOrder);
      }
      // The sort may leave the table on another record, so it goes to the first one before the
      // grid follows.
      tblLista_->Primeiro();
      IrParaLinhaDaTabela();
    } catch (const std::exception&) {
    }
    // Must come after the two setEnabled calls above, which would otherwise enable actions the
    // permissions have just turned off.
    AplicarPermissoes();
    acListaUpdate();
    QCoreApplication::processEvents();
  } catch (const std::exception& e) {
    // The failure may have come while painting was frozen, so the grid is released here as well,
    // and the busy cursor goes before the error is handled.
    Habilitar(true);
    Logar("TfrmFormSkinBrowse.FormShow", &e);
    TituloRelatorio = windowTitle();
    QApplication::restoreOverrideCursor();
    TratarErroConexao(e);
    return;
  }
  TituloRelatorio = windowTitle();
  QApplication::restoreOverrideCursor();
  grdLista->setFocus();
}

void TfrmFormSkinBrowse::AplicarPermissoes() {
  if (Tag == 0 && Opcao == 0) return;  // the buttons stay as designed
  auto& s = ServicosListas();
  std::vector<std::string> codigos;
  // Tag takes precedence over Opcao. When the hook is not set or gives no answer, the list of
  // codes stays empty and only buttons with tag 0 remain.
  if (Tag != 0) {
    if (s.TagsFilhas) codigos = s.TagsFilhas(Tag).value_or(std::vector<std::string>{});
  } else if (s.TagsFuncionalidades) {
    codigos = s.TagsFuncionalidades(Opcao);
  }
  // With the codes "1" and "3", the buttons tagged 1 and 3 are shown, 2 and 4 are hidden, and
  // those tagged 0 are shown in either case. That last rule is what makes btnLimpar appear.
  for (auto* b : findChildren<TbsSkinSpeedButton*>()) {
    if (b->metaObject() != &TbsSkinSpeedButton::staticMetaObject) continue;  // exactly the tool-bar button
    const bool permitido =
        b->Tag == 0 || std::find(codigos.begin(), codigos.end(), std::to_string(b->Tag)) != codigos.end();
    // Hiding the button is not enough: disabling the action also stops its shortcut.
    if (b->Acao()) b->Acao()->setEnabled(permitido);
    b->DefinirPermitido(permitido);
  }
}

// A closed table counts as empty, so this may be called after a failed opening.
void TfrmFormSkinBrowse::MostrarTotalRegistros() {
  const int n = tblLista_ && tblLista_->Ativa() ? tblLista_->QuantidadeRegistros() : 0;
  if (n == 0)
    pnlMensagem->setText("Nenhum registro encontrado!");
  else if (n == 1)
    pnlMensagem->setText("1 registro encontrado");
  else
    pnlMensagem->setText(QString("%1 registros encontrados").arg(n));
}

// Hiding the action hides its button too, through the button's Sincronizar. Printing is limited on
// the button only, and still respects the action's own state.
void TfrmFormSkinBrowse::acListaUpdate() {
  const bool temLinhas = tblLista_->Ativa() && tblLista_->QuantidadeRegistros() > 0;
  actEdita->setVisible(temLinhas);
  btnImprimir->setEnabled(temLinhas && actImprimir->isEnabled());
}

// ---- new, edit, detail, delete ------------------------------------------------------------

void TfrmFormSkinBrowse::actNovoExecute() {
  try {
    // The second argument is the editor's mode: 0 for a new record, which has no key yet and
    // passes code 0, 1 to edit and 2 to show.
    Editar(0, 0);
  } catch (const std::exception& e) {
    Logar("TfrmFormSkinBrowse.actNovoExecute", &e);
    TratarErroConexao(e);
  }
}

void TfrmFormSkinBrowse::actEditaExecute() {
  try {
    const auto codigo = CodigoAtual(*tblLista_);
    if (!codigo) {
      Mensagem("Nenhum registro para Editar.", this);
      return;
    }
    Editar(static_cast<int>(*codigo), 1);
  } catch (const std::exception& e) {
    Logar("TfrmFormSkinBrowse.actEditaExecute", &e);
    TratarErroConexao(e);
  }
}

void TfrmFormSkinBrowse::actMostraExecute() {
  try {
    const auto codigo = CodigoAtual(*tblLista_);
    if (!codigo) {
      Mensagem("Nenhum registro para Mostrar.", this);
      return;
    }
    Editar(static_cast<int>(*codigo), 2);
  } catch (const std::exception& e) {
    Logar("TfrmFormSkinBrowse.actMostraExecute", &e);
    TratarErroConexao(e);
  }
}

// Sets the check ExclusaoImpedida makes before a delete: the table to open, the text added to the
// refusal and the parameter that receives the key. An empty table name turns the check off.
void TfrmFormSkinBrowse::DefinirVerificacaoExclusao(std::string tabela, QString motivo, std::string parametro) {
  tabelaApagar_ = std::move(tabela);
  motivoApagar_ = std::move(motivo);
  parametroApagar_ = std::move(parametro);
}

// Opens the check table with the current key as parameter; one row is enough to mean the record is
// in use. The refusal is shown here, so the caller adds no message. An error passes to
// actApagarExecute and ends the delete.
bool TfrmFormSkinBrowse::ExclusaoImpedida() {
  const auto codigo = CodigoAtual(*tblLista_);
  if (tabelaApagar_.empty() || !codigo) return false;
  auto& s = ServicosListas();
  tabelas::Tabela apagar(tabelaApagar_, s.ObterFonte ? s.ObterFonte() : s.Fonte);
  apagar.DefinirParametro(parametroApagar_, tabelas::Valor(static_cast<long long>(*codigo)));
  apagar.Abrir();
  const bool emUso = !apagar.Vazia();
  apagar.Fechar();
  if (emUso) Mensagem("Não é possível efetuar a exclusão!\r" + motivoApagar_, this);
  return emUso;
}

void TfrmFormSkinBrowse::actApagarExecute() {
  try {
    const auto codigo = CodigoAtual(*tblLista_);
    if (!codigo) {
      Mensagem("Nenhum registro para Apagar.", this);
    } else if (ExclusaoImpedida()) {
      // Without the check's answer nothing is deleted either (the error below).
    } else if (Confirmar("Deseja apagar o registro selecionado?", this) == 1 && (!AntesDeApagar || AntesDeApagar())) {
      try {
        // The row first leaves the local table and the change is then sent to the server. The
        // catch below undoes the first step when the second fails.
        tblLista_->Excluir();
        tblLista_->AplicarAtualizacoes();
      } catch (...) {
        // The server kept the row: the list shows it again rather than a delete that did not happen.
        tblLista_->CancelarAlteracoes();
        Recarregar();
        // Thrown on so that the outer catch logs and reports it; DepoisDeApagar runs only after a
        // delete that went through.
        throw;
      }
      Recarregar();
      if (DepoisDeApagar) DepoisDeApagar();
    }
  } catch (const std::exception& e) {
    Logar("TfrmFormSkinBrowse.actApagarExecute", &e);
    TratarErroConexao(e);
  }
  // Reached on all paths, whether the delete was done, refused or failed.
  MostrarTotalRegistros();
  acListaUpdate();
}

void TfrmFormSkinBrowse::Editar(int codigo, int modo) {
  // A pending row change of the list is dropped: the editor writes through its own table.
  if (tblLista_->Ativa() && tblLista_->Estado() != tabelas::EstadoTabela::Navegacao) tblLista_->Cancelar();
  // Two ways back to the row are kept: the marker and the record's key. A marker of 0 means there
  // is none.
  const tabelas::Marcador marcador = tblLista_->Ativa() ? tblLista_->MarcadorAtual() : 0;
  const auto chave = CodigoAtual(*tblLista_);
  // Runs on return and on exceptions alike, so the grid cannot stay frozen. It is declared before
  // the wait cursor and therefore runs after the cursor has been restored.
  struct Final {
    TfrmFormSkinBrowse* f;
    ~Final() {
      f->Habilitar(true);
      f->MostrarTotalRegistros();
      f->acListaUpdate();
    }
  } final{this};
  auto* principal = TfrmFormSkinMDI::Principal();
  // The plain factory is preferred when both are set. With a main window the editor is opened
  // through it; without one this window becomes the parent, and the editor runs modally and is
  // freed here.
  if (FormEdicao) {
    if (principal)
      principal->EditarRegistro(principal, FormEdicao, codigo, modo);
    else {
      std::unique_ptr<TfrmFormSkinEdit> frm(FormEdicao(this));
      frm->SetCodigo(codigo);
      frm->SetModo(modo);
      frm->exec();
    }
  } else if (FormEdicaoParametros) {
    std::unique_ptr<TfrmFormSkinEdit> frm(
        FormEdicaoParametros(principal ? static_cast<QWidget*>(principal) : this, codigo, {}, modo));
    frm->exec();
  }
  CursorEspera cursor;
  Habilitar(false);
  // Read before the refresh, so that the sort the user chose can be applied again to the new rows.
  const auto ordem = tblLista_->Ordenacao();
  QCoreApplication::processEvents();
  try {
    tblLista_->Atualizar();
  } catch (const std::exception&) {
  }
  try {
    if (!ordem.empty()) tblLista_->OrdenarPor(ordem);
    // The marker is tried first; the key is searched only when there is no marker or the marker no
    // longer leads to a row. The sort comes before, so it cannot move the table off the row just
    // found.
    if (!(marcador && tblLista_->IrParaMarcador(marcador)) && chave)
      tblLista_->Localizar("CODIGO", {tabelas::Valor(static_cast<long long>(*chave))});
  } catch (const std::exception&) {
  }
  Recarregar();
}

void TfrmFormSkinBrowse::AbrirEdicao(const QVariantList& valores, int modo, int codigo) {
  // Key and order are taken now because the table is closed further down. Unlike Editar, this
  // closes and reopens the table instead of refreshing it, so the row is found again by key alone.
  const auto chave = CodigoAtual(*tblLista_);
  const auto ordem = tblLista_->Ordenacao();
  struct Final {
    TfrmFormSkinBrowse* f;
    ~Final() {
      f->Habilitar(true);
      f->MostrarTotalRegistros();
      f->acListaUpdate();
    }
  } final{this};
  // Without a parametrised factory no editor opens, but the list is still reopened.
  if (FormEdicaoParametros) {
    if (auto* principal = TfrmFormSkinMDI::Principal())
      principal->EditarRegistroParametros(this, FormEdicaoParametros, valores, codigo, modo);
    else {
      std::unique_ptr<TfrmFormSkinEdit> frm(FormEdicaoParametros(this, codigo, valores, modo));
      frm->exec();
    }
  }
  Habilitar(false);
  tblLista_->Fechar();
  CursorEspera cursor;
  // An error on opening goes to the caller, with Final still releasing the grid; the try below
  // covers only the sort and the return to the row.
  tblLista_->Abrir();
  try {
    if (!ordem.empty()) tblLista_->OrdenarPor(ordem);
    if (chave) tblLista_->Localizar("CODIGO", {tabelas::Valor(static_cast<long long>(*chave))});
  } catch (const std::exception&) {
  }
  Recarregar();
}

// ---- search ---------------------------------------------------------------------------------

void TfrmFormSkinBrowse::actBuscaExecute() {
  if (pnBusca->isVisible()) {
    // Hidden before the search is cleared, because LimparPesquisa moves the focus to the search
    // box if the panel is still visible.
    pnBusca->hide();
    // Set explicitly because F3 reaches this code without the button having been toggled by a
    // click.
    btnBusca->setChecked(false);
    try {
      LimparPesquisa();
    } catch (const std::exception& e) {
      Logar("TfrmFormSkinBrowse.LimparPesquisa", &e);
      TratarErroConexao(e);
    }
  } else {
    pnBusca->show();
    btnBusca->setChecked(true);
    edtProcurar->setFocus();
  }
}

void TfrmFormSkinBrowse::Pesquisar() {
  try {
    // The search word is handed over before the table is reopened, so that the opening runs with
    // it. The row set is rebuilt by the server, not filtered in the grid.
    auto& s = ServicosListas();
    if (s.ParamConsultas)
      s.ParamConsultas(tblLista_->Nome(), edtProcurar->text().toStdString(), ValorAdicionalConsultas,
                       CampoAdicionalConsultas);
    tblLista_->Fechar();
    tblLista_->Abrir();
    Recarregar();
    MostrarTotalRegistros();
    AjustarColunas();
  } catch (const std::exception& e) {
    Logar("TfrmFormSkinBrowse.Pesquisar", &e);
    TratarErroConexao(e);
  }
}

// The same path as Pesquisar with an empty word. It does not catch errors itself; actBuscaExecute
// and AoFechar log what it throws under their own names.
void TfrmFormSkinBrowse::LimparPesquisa() {
  auto& s = ServicosListas();
  if (s.ParamConsultas) s.ParamConsultas(tblLista_->Nome(), "", ValorAdicionalConsultas, CampoAdicionalConsultas);
  tblLista_->Fechar();
  tblLista_->Abrir();
  Recarregar();
  MostrarTotalRegistros();
  edtProcurar->clear();
  if (pnBusca->isVisible()) edtProcurar->setFocus();
}

// ---- column layout --------------------------------------------------------------------------

std::vector<int> TfrmFormSkinBrowse::ColunasVisiveis() const {
  std::vector<int> r;
  const auto* cab = grdLista->horizontalHeader();
  // Walks the screen positions from left to right and returns model column numbers. With column 2
  // dragged to the front and column 1 hidden, three columns give 2, 0.
  for (int v = 0; v < cab->count(); ++v) {
    const int c = cab->logicalIndex(v);
    if (!grdLista->isColumnHidden(c)) r.push_back(c);
  }
  return r;
}

// Widths go by screen position among the shown columns, not by column number, so the columns must
// already be in place. The widths that could be read are applied before the error is thrown. There
// are never more widths than shown columns, so the index stays in range.
void TfrmFormSkinBrowse::AplicarLarguras(bool estrito) {
  const auto colunas = ColunasVisiveis();
  const auto r = LargurasDoLayout(LarguraColunas, colunas.size(), estrito);
  for (size_t i = 0; i < r.Larguras.size(); ++i) grdLista->setColumnWidth(colunas[i], r.Larguras[i]);
  if (!r.Erro.empty()) throw EDatabaseError(r.Erro);
}

void TfrmFormSkinBrowse::CarregarColunas() {
  // The stored layout is read once; while its table is open, later calls leave the user's changes
  // alone.
  if (qryUsuariosFormularios_ && qryUsuariosFormularios_->Ativa()) return;
  auto& s = ServicosListas();
  try {
    qryUsuariosFormularios_ = std::make_unique<tabelas::Tabela>("Norvale.Usuarios_Formularios", FonteListas());
    qryUsuariosFormularios_->DefinirParametro("CODIGOUSUARIO",
                                              static_cast<long long>(s.CodigoUsuario ? s.CodigoUsuario() : 0));
    qryUsuariosFormularios_->DefinirParametro("Formulario", objectName().toStdString());
    qryUsuariosFormularios_->Abrir();
    // No stored row for this user and window: the grid keeps the columns the model configured.
    if (qryUsuariosFormularios_->Vazia()) return;
    const QStringList campos = DividirTextoVirgulas(
        QString::fromStdString(qryUsuariosFormularios_->ValorCampo("DESCRICAO_CAMPOS").ComoTexto()));
    LarguraColunas =
        DividirTextoVirgulas(QString::fromStdString(qryUsuariosFormularios_->ValorCampo("TAMANHO_CAMPOS").ComoTexto()));
    // A column shown again keeps the width it had (the header alone does not always restore it).
    std::vector<int> larguras(static_cast<size_t>(modelo_->columnCount()));
    for (int c = 0; c < modelo_->columnCount(); ++c) {
      // Read before hiding, since Qt reports a width of 0 for a hidden column.
      larguras[static_cast<size_t>(c)] = grdLista->columnWidth(c);
      grdLista->setColumnHidden(c, true);
    }
    for (const auto& nome : campos) {
      const int c = modelo_->Coluna(nome);
      // An unknown field ends the layout here: the catch below logs it and the window still opens,
      // but the moves and widths that follow are not applied.
      if (c < 0) throw EDatabaseError(QString("Field '%1' not found").arg(nome).toStdString());
      // A field whose own width is 0 stays hidden even if the stored layout names it. The second
      // test skips a name that was already shown.
      if (tblLista_->Campos()[c].Largura != 0 && grdLista->isColumnHidden(c)) {
        grdLista->setColumnHidden(c, false);
        if (larguras[static_cast<size_t>(c)] > 0) grdLista->setColumnWidth(c, larguras[static_cast<size_t>(c)]);
      }
    }
    auto* cab = grdLista->horizontalHeader();
    int posicao = 0;
    for (const auto& nome : campos) {
      const int c = modelo_->Coluna(nome);
      if (c < 0 || grdLista->isColumnHidden(c)) continue;  // no column shows it: it takes no position
      // Positions count the grid's shown columns, as the list shows them.
      int destino = 0;
      // Finds the screen position of the shown column number posicao, stepping over hidden ones.
      // With A hidden, then B and C shown, posicao 1 skips A, counts B as 0 and C as 1, and gives
      // destino 2.
      for (int v = 0, vistos = 0; v < cab->count(); ++v) {
        if (grdLista->isColumnHidden(cab->logicalIndex(v))) continue;
        if (vistos++ == posicao) {
          destino = v;
          break;
        }
      }
      cab->moveSection(cab->visualIndex(c), destino);
      ++posicao;
    }
    // Comes last because the widths pair with the final screen order. It is strict: a missing
    // width is an error, which the catch logs.
    AplicarLarguras(true);
  } catch (const std::exception& e) {
    Logar("Erro ao Ajustar Colunas da Grid Browser", &e);
  }
}

// Not strict: when the stored list has fewer widths than there are shown columns, the remaining
// columns keep the width they have.
void TfrmFormSkinBrowse::AjustarColunas() {
  if (!tblLista_->Ativa()) return;
  AplicarLarguras(false);
}

// Saves names and widths of the shown columns in screen order, so the two lists pair up when
// CarregarColunas reads them. With a closed table nothing is written, which keeps the stored
// layout from being replaced by an empty one.
void TfrmFormSkinBrowse::SalvarColunas() {
  if (!tblLista_->Ativa()) return;
  QStringList campos, larguras;
  for (int c : ColunasVisiveis()) {
    campos << modelo_->Campo(c);
    larguras << QString::number(grdLista->columnWidth(c));
  }
  auto& s = ServicosListas();
  if (s.GravarUsuariosFormularios)
    s.GravarUsuariosFormularios(s.CodigoUsuario ? s.CodigoUsuario() : 0, objectName().toStdString(),
                                JuntarTextoVirgulas(campos).toStdString(), JuntarTextoVirgulas(larguras).toStdString());
}

void TfrmFormSkinBrowse::Selecionarcolunas1Click() {
  TfrmColunasSelecao dlg(this, *modelo_, grdLista, windowTitle(), {QString()});
  dlg.exec();
}

// ---- printing, refresh, closing -------------------------------------------------------------

void TfrmFormSkinBrowse::actImprimirExecute() {
  try {
    // The whole list is fetched before it is printed.
    if (tblLista_->Ativa() && !tblLista_->Vazia()) {
      tblLista_->Ultimo();
      tblLista_->Primeiro();
    }
    Imprimir();
  } catch (const std::exception& e) {
    Logar("TfrmFormSkinBrowse.actImprimirExecute", &e);
    TratarErroConexao(e);
  }
}

// The logo is loaded once and kept. If none came back the flag stays false and the next print asks
// again.
void TfrmFormSkinBrowse::RelatorioBrowseBeforePrint() {
  if (LogoPosicionado) return;
  auto& s = ServicosListas();
  if (!s.CarregarLogoEmpresa) return;
  if (auto logo = s.CarregarLogoEmpresa(); logo && !logo->isEmpty()) {
    logo_ = *logo;
    LogoPosicionado = true;  // the report centres it on the paper
  }
}

// Does something only when the table is closed, as after a failed opening: the main window is then
// asked to create this form again. The guarded pointer turns null if this window is destroyed, and
// no member is used after the call.
void TfrmFormSkinBrowse::AtualizarTela() {
  if (tblLista_->Ativa()) return;
  if (auto* principal = TfrmFormSkinMDI::Principal()) {
    QPointer<TfrmFormSkin> eu(this);
    principal->RecriarFormulario(NomeClasse(), eu, nullptr, false);
  }
}

void TfrmFormSkinBrowse::AoFechar() {
  TfrmFormSkin::AoFechar();
  // Saving and clearing have separate try blocks, so a failed save does not keep the search from
  // being cleared, and neither error stops the closing.
  try {
    SalvarColunas();
  } catch (const std::exception& e) {
    Logar("TfrmFormSkinBrowse.FormClose", &e);
  }
  try {
    // No search word stays recorded on the server for this table.
    if (pnBusca->isVisible()) {
      // Hidden first so that LimparPesquisa does not move the focus into a window that is closing.
      pnBusca->hide();
      LimparPesquisa();
    }
  } catch (const std::exception& e) {
    Logar("TfrmFormSkinBrowse.FormClose", &e);
  }
}

bool TfrmFormSkinBrowse::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == grdLista && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // The keypad's Enter carries the keypad modifier, so it is accepted as well. Combinations with
    // Ctrl are left to the actions' shortcuts.
    if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        (actEdita->isEnabled() ? actEdita : actMostra)->trigger();
        // Returning true keeps the key from the grid, which would otherwise handle it as well.
        return true;
      }
      if (k->key() == Qt::Key_Insert) {
        if (actNovo->isEnabled()) actNovo->trigger();
        return true;
      }
    }
  } else if (alvo == grdLista->viewport() && e->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    // The press is not consumed: it goes on to the base class below, and the grid still selects
    // the row. The column menu opens only when the grid already has the focus.
    if (m->button() == Qt::LeftButton) {
      Selecionarcolunas1->setVisible(false);
    } else if ((m->button() == Qt::RightButton || m->button() == Qt::MiddleButton) && grdLista->hasFocus()) {
      Selecionarcolunas1->setVisible(true);
      pmLista->popup(m->globalPosition().toPoint());
    }
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

}  // namespace cliente
