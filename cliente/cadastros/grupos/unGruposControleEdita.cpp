/*
 * Edits one control group as two lists, available and selected, which hold vehicles or, for a
 * multi-group, other groups. The first show loads the group, its members and the local pools of
 * available rows; from then on MoverRegistro carries each row between the lists, in either
 * direction. The "all" buttons wrap that same method in a TMovimentoEmLote, which holds back
 * sorting and display until the end. For vehicles, a pattern wizard writes the unit, patterns and
 * operation into the member row that the move has just made current. Storing checks the names,
 * collects the member changes while the log still holds them, stores, and then sends the changes
 * to the vehicles and the server.
 */
#include "cliente/cadastros/grupos/unGruposControleEdita.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/grupos/unGruposControleAlarmesEdita.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

namespace {

// Null reads as 0, so the code below treats a missing link and a code 0 alike.
long long Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro()); }
std::string Texto(const Tabela& t, const char* campo) { return t.ValorCampo(campo).ComoTexto(); }

// A field copied from a source row (its position there) into a target row (by the target's name).
struct TParCampo {
  // Kept as a position, so a move of many rows looks the source field up once rather than once per
  // row.
  int De;
  // Points at the caller's text without copying it. Plans outlive the call inside
  // TMovimentoEmLote, so the names must be string literals.
  const char* Para;
};

// The pairs whose fields both tables have.
std::vector<TParCampo> PlanoCopia(const Tabela& origem, const Tabela& destino,
                                  std::initializer_list<std::pair<const char*, const char*>> pares) {
  // A pair that either table lacks is dropped without an error. One list of pairs can therefore
  // serve tables with different fields, but a misspelt name shows up just as a value that isn't
  // copied.
  std::vector<TParCampo> plano;
  for (const auto& [de, para] : pares)
    if (const int i = origem.IndiceCampo(de); i >= 0 && destino.IndiceCampo(para) >= 0) plano.push_back({i, para});
  return plano;
}

// Copies the source's current row into the target's edited row.
void CopiarPlano(const Tabela& origem, Tabela& destino, const std::vector<TParCampo>& plano) {
  // The target must already be in edit or newly appended; MoverRegistro appends the row before it
  // copies.
  for (const auto& p : plano) destino.DefinirValor(p.Para, origem.ValorCampo(p.De));
}

// The box layout that holds the widget, searched from `raiz` down.
QBoxLayout* LayoutCom(QLayout* raiz, QWidget* w) {
  // A layout item that is a widget or a spacer has no layout of its own, so the recursion arrives
  // here with null and that branch ends.
  if (!raiz) return nullptr;
  // indexOf sees direct items, not nested ones, hence the descent below. If the layout that holds
  // the widget is not a box, the cast gives null and the caller has to cope with it.
  if (raiz->indexOf(w) >= 0) return qobject_cast<QBoxLayout*>(raiz);
  for (int i = 0; i < raiz->count(); ++i)
    if (auto* achado = LayoutCom(raiz->itemAt(i)->layout(), w)) return achado;
  return nullptr;
}

// These three texts are both what the combo shows and what the filter code compares its current
// text with, so a changed wording stays consistent as long as it is changed here.
const char* kTodos = "TODOS";
const char* kLivres = "LIVRES (SEM GC RELACIONADOS)";
const char* kEspecifico = "DE 1 GC ESPECÍFICO";

}  // namespace

TfrmGruposControleEdita::TfrmGruposControleEdita(QWidget* dono)
    : TfrmFormSkinEditDualList(dono, "TfrmGruposControleEdita") {
  Montar();
}

// The code, values and mode go to the base form. The tables are read at the first show, when
// FormShow uses Codigo and Modo.
TfrmGruposControleEdita::TfrmGruposControleEdita(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmFormSkinEditDualList(dono, "TfrmGruposControleEdita", codigo, std::move(valores), modo) {
  Montar();
}

// The tables are members and are destroyed before the base form and its child widgets. Taking the
// models off first keeps the grids from reaching rows that no longer exist.
TfrmGruposControleEdita::~TfrmGruposControleEdita() {
  grdDisponiveis->setModel(nullptr);
  grdSelecionados->setModel(nullptr);
}

// Creates the tables, rearranges the base form's widgets and connects the signals. Apart from the
// list of vehicles per group, opened at the end, no table is read here.
void TfrmGruposControleEdita::Montar() {
  setWindowTitle("Edição de Grupos de Controle");
  resize(1000, 560);
  const auto fonte = FonteCadastros();
  qryGrupo_ = std::make_unique<Tabela>("GruposControle.Edita", fonte);
  qryVeiculos_ = std::make_unique<Tabela>("GruposControle.Veiculos", fonte);
  // The member rows follow the group's current row: its CODIGO against their CODIGOGRUPOCONTROLE,
  // or CODIGOMULTIGRUPO for the linked groups below. MoverRegistro fills that same field in each
  // new member.
  qryVeiculos_->DefinirMestre(*qryGrupo_, "CODIGO", "CODIGOGRUPOCONTROLE");
  qryGrupos_ = std::make_unique<Tabela>("GruposControle.Grupos", fonte);
  qryGrupos_->DefinirMestre(*qryGrupo_, "CODIGO", "CODIGOMULTIGRUPO");
  qryDisponiveis_ = std::make_unique<Tabela>("GruposControle.VeiculosDisponiveis", fonte);
  qryGruposDisponiveis_ = std::make_unique<Tabela>("GruposControle.GruposDisponiveis", fonte);
  // A second table over the same query as the edited group, so that walking through all the groups
  // for the combo doesn't move the row being edited.
  qryGruposEspecificos_ = std::make_unique<Tabela>("GruposControle.Edita", fonte);
  qry1CgEspecifico_ = std::make_unique<Tabela>("GruposControle.1CgEspecifico", fonte);
  DefinirTabela(qryGrupo_.get());
  // A new group gets a temporary key at once, because members can be added before the group is
  // stored and they need a CODIGO to link to.
  qryGrupo_->AoNovoRegistro = [](Tabela& t) {
    t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
    t.DefinirValor("MULTIGRUPO", Valor("F"));
    t.DefinirValor("APAGADO", Valor("F"));
    t.DefinirValor("CODIGOEMPRESA", Valor(EmpresaAtual()));
  };
  // A new member gets just its own key here; the link to the group is written by MoverRegistro.
  for (Tabela* t : {qryVeiculos_.get(), qryGrupos_.get()})
    t->AoNovoRegistro = [](Tabela& t) {
      t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
    };

  lblDescricao->setText("Nome");
  edtDescricao->setMaxLength(64);
  Maiusculas(edtDescricao);
  // The base form must lay this panel out as a horizontal box, since the widgets added below go
  // straight into it.
  auto* linhaNome = qobject_cast<QHBoxLayout*>(pnlDescricao->layout());
  auto* lblChave = new QLabel("Chave Estrangeira", pnlDescricao);
  edtChaveEstrangeira = new QLineEdit(pnlDescricao);
  edtChaveEstrangeira->setObjectName("edtChaveEstrangeira");
  edtChaveEstrangeira->setMaxLength(64);
  Maiusculas(edtChaveEstrangeira);
  // Hidden from the user, yet its checked state decides through MultiGrupo which pair of tables
  // the whole form works on. FormShow sets it from the group's MULTIGRUPO field.
  chkMultiGrupo = new QCheckBox("Multi Grupo", pnlDescricao);
  chkMultiGrupo->setObjectName("chkMultiGrupo");
  chkMultiGrupo->hide();
  linhaNome->addWidget(lblChave);
  linhaNome->addWidget(edtChaveEstrangeira);
  linhaNome->addWidget(chkMultiGrupo);

  // The selected list's own search below it.
  auto* colunaSel = qobject_cast<QVBoxLayout*>(grbSelecionados->layout());
  auto* linhaSel = new QHBoxLayout;
  linhaSel->addWidget(new QLabel("Procurar", grbSelecionados));
  edtProcurarSelecionados = new QLineEdit(grbSelecionados);
  edtProcurarSelecionados->setObjectName("edtProcurarSelecionados");
  Maiusculas(edtProcurarSelecionados);
  linhaSel->addWidget(edtProcurarSelecionados);
  colunaSel->addLayout(linhaSel);

  // The available list: "Próprios" with its search, the group choice and the specific group.
  grbDisponiveis->setTitle("Disponíveis - Próprios");
  lblFiltro->setText("Procurar");
  Maiusculas(EdtFiltroNome);
  btnFiltrarDisponiveis->hide();
  auto* colunaDisp = qobject_cast<QVBoxLayout*>(grbDisponiveis->layout());
  // Removing the panel and adding it again moves it to the end of the column, below the list.
  colunaDisp->removeWidget(pnlFiltro);
  colunaDisp->addWidget(pnlFiltro);
  auto* linhaGrupos = new QHBoxLayout;
  linhaGrupos->addWidget(new QLabel("Grupos", grbDisponiveis));
  cbxGrupos = new QComboBox(grbDisponiveis);
  cbxGrupos->setObjectName("cbxGrupos");
  // Filled before its signal is connected further down, so the first item becoming current doesn't
  // run a filter over tables that are still closed.
  cbxGrupos->addItems({kTodos, kLivres, kEspecifico});
  linhaGrupos->addWidget(cbxGrupos, 1);
  auto* lblEspecifico = new QLabel("GC Específico", grbDisponiveis);
  cbxGCEspecifico = new QComboBox(grbDisponiveis);
  cbxGCEspecifico->setObjectName("cbxGCEspecifico");
  linhaGrupos->addWidget(lblEspecifico);
  linhaGrupos->addWidget(cbxGCEspecifico, 1);
  colunaDisp->addLayout(linhaGrupos);
  lblEspecifico->setVisible(false);
  cbxGCEspecifico->setVisible(false);
  // The label has no logic of its own; it copies the combo's visibility whenever either combo
  // changes.
  connect(cbxGCEspecifico, &QComboBox::currentIndexChanged, this, [this, lblEspecifico] {
    lblEspecifico->setVisible(cbxGCEspecifico->isVisible());
    cbxGCEspecificoChange();
  });

  // "<<", ">>" and the patterns beside "<" and ">".
  btnCustomizar->hide();
  // The buttons' layout belongs to the base form, so it is searched for rather than assumed. If
  // none is found the new buttons still exist, but are not placed in a layout.
  auto* botoes = LayoutCom(btnSelecionar->parentWidget()->layout(), btnSelecionar);
  btnSelecionarTodos = new QPushButton("<<", this);
  btnSelecionarTodos->setObjectName("btnSelecionarTodos");
  btnRemoverTodos = new QPushButton(">>", this);
  btnRemoverTodos->setObjectName("btnRemoverTodos");
  btnPadroes = new QPushButton("Padrões de Alarmes e Comandos", this);
  btnPadroes->setObjectName("btnPadroes");
  // In a dialog, Enter pressed in a field can click an auto-default button, which here could start
  // a move of every vehicle.
  for (auto* b : {btnSelecionarTodos, btnRemoverTodos, btnPadroes}) b->setAutoDefault(false);
  if (botoes) {
    // Positions 2, 3 and 4 put the three buttons after the first two items of the layout.
    botoes->insertWidget(2, btnSelecionarTodos);
    botoes->insertWidget(3, btnRemoverTodos);
    botoes->insertWidget(4, btnPadroes);
  }

  Ligar(edtDescricao, "DESCRICAO");
  Ligar(edtChaveEstrangeira, "CHAVE_ESTRANGEIRA");
  Ligar(chkMultiGrupo, "MULTIGRUPO");

  connect(btnSelecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });
  connect(btnRemover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });
  connect(btnSelecionarTodos, &QPushButton::clicked, this, [this] { btnSelecionarTodosClick(); });
  connect(btnRemoverTodos, &QPushButton::clicked, this, [this] { btnRemoverTodosClick(); });
  connect(btnPadroes, &QPushButton::clicked, this, [this] { EscolherPadroes(false); });
  // The same wizard as the patterns button. With false, cancelling it leaves the vehicle in the
  // group.
  connect(grdSelecionados, &QTableView::doubleClicked, this, [this] { EscolherPadroes(false); });
  connect(EdtFiltroNome, &QLineEdit::textChanged, this, [this] { FiltrarDisponiveis(); });
  connect(edtProcurarSelecionados, &QLineEdit::textChanged, this, [this] { FiltrarSelecionados(); });
  connect(cbxGrupos, &QComboBox::currentIndexChanged, this, [this, lblEspecifico] {
    // This call shows or hides the specific-group combo, so it has to run before the label copies
    // that state.
    cbxGruposChange();
    lblEspecifico->setVisible(cbxGCEspecifico->isVisible());
  });
  // The clicked signal is not emitted by setChecked. FormShow therefore calls the handler itself,
  // and the handler can tick the box again without calling itself.
  connect(chkMultiGrupo, &QCheckBox::clicked, this, [this] { chkMultiGrupoClick(); });
  EdtFiltroNome->installEventFilter(this);
  // Read once for the life of the form; FiltrarDisponiveis walks these rows to find the vehicles
  // of the chosen group.
  qry1CgEspecifico_->Abrir();
}

void TfrmGruposControleEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEditDualList::showEvent(e);
  // A window can get more than one show event. Loading again would read the group and the
  // available pools over moves that are not stored yet.
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

bool TfrmGruposControleEdita::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == EdtFiltroNome) {
    // Escape clears the search and stops here. Passed on, it could reach the dialog, where Escape
    // normally means closing.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
      LimparFiltroDisponiveis();
      return true;
    }
    // The filter sees the event before the field handles it, and a mouse click then places the
    // cursor and drops the selection. Queuing selectAll makes it run after both.
    if (e->type() == QEvent::FocusIn)
      QMetaObject::invokeMethod(EdtFiltroNome, &QLineEdit::selectAll, Qt::QueuedConnection);
  }
  return TfrmFormSkinEditDualList::eventFilter(alvo, e);
}

void TfrmGruposControleEdita::FormShow() {
  try {
    // Mode 2 is for viewing: whatever moves rows or filters the available list is turned off. The
    // same mode is tested again for the focus and for the patterns button.
    if (Modo == 2)
      for (QWidget* w : std::initializer_list<QWidget*>{btnSelecionar, btnRemover, btnSelecionarTodos, btnRemoverTodos,
                                                        btnPadroes, cbxGrupos, cbxGCEspecifico, EdtFiltroNome})
        w->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qryGrupo_->Fechar();
    qryGrupo_->LimparCondicoes();
    qryGrupo_->AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, Valor(Codigo));
    qryGrupo_->Abrir();
    // In mode 0 no row is expected under the code, so one is appended. This comes before the
    // member tables are opened, because they follow the group's current row.
    if (Modo == 0 && qryGrupo_->Vazia()) qryGrupo_->Acrescentar();
    if (!qryVeiculos_->Ativa()) qryVeiculos_->Abrir();
    if (!qryGrupos_->Ativa()) qryGrupos_->Abrir();
    qryVeiculos_->OrdenarPor({{"CODIGOGRUPOCONTROLE"}, {"PLACA"}, {"DESCRICAO"}});
    qryGrupos_->OrdenarPor({{"CODIGOMULTIGRUPO"}, {"DESCRICAO"}});
    for (Tabela* t : {qryDisponiveis_.get(), qryGruposDisponiveis_.get()}) {
      t->Fechar();
      t->DefinirParametro("CODIGO", Valor(Codigo));
      t->Abrir();
      // The available rows are only a local pool: moving them is not sent.
      t->DefinirRegistrarAlteracoes(false);
    }
    qryDisponiveis_->OrdenarPor({{"PLACA"}, {"DESCRICAO"}});
    qryGruposDisponiveis_->OrdenarPor("DESCRICAO");
    ExibirCampos();
    // The box must be set before the handler runs, since the handler picks the tables from it. The
    // filter is cleared after that, because it is applied to the list the handler has just put in
    // place.
    chkMultiGrupo->setChecked(Texto(*qryGrupo_, "MULTIGRUPO") == "T");
    chkMultiGrupoClick();
    LimparFiltroDisponiveis();
    if (Modo != 2) edtDescricao->setFocus();
    AtualizarBotaoPadroes();
    QApplication::restoreOverrideCursor();
    AjustarLarguraColunas(grdSelecionados);
    AjustarLarguraColunas(grdDisponiveis);
  } catch (const std::exception& e) {
    // The wait cursor is an override that stays until it is restored, so a failed load has to take
    // it off too before the error is reported.
    QApplication::restoreOverrideCursor();
    if (ServicosListas().Log) ServicosListas().Log("TfrmGruposControleEdita.FormShow", &e);
    TratarErroConexao(e);
  }
}

bool TfrmGruposControleEdita::MultiGrupo() const { return chkMultiGrupo->isChecked(); }
// This and Selecionados are how the form finds its current pair of lists. Their answer changes
// with the box, so the box must not change while a move of every row is running.
Tabela& TfrmGruposControleEdita::Disponiveis() { return MultiGrupo() ? *qryGruposDisponiveis_ : *qryDisponiveis_; }
Tabela& TfrmGruposControleEdita::Selecionados() { return MultiGrupo() ? *qryGrupos_ : *qryVeiculos_; }

// EscolherPadroes refuses to run while this button is disabled. After a move this must therefore
// be called before the wizard, or the first vehicle of an empty group would get none.
void TfrmGruposControleEdita::AtualizarBotaoPadroes() {
  btnPadroes->setEnabled(Modo != 2 && qryVeiculos_->Ativa() && !qryVeiculos_->Vazia());
}

void TfrmGruposControleEdita::chkMultiGrupoClick() {
  // Going back to vehicles is refused while groups are linked. With two groups linked, unticking
  // gives MultiGrupo false while the flag is still true and the table is not empty, so the box is
  // ticked again and the lists stay as they were.
  if (!MultiGrupo() && DefinidoSelecionadosGrupos_ && qryGrupos_->Ativa() && !qryGrupos_->Vazia()) {
    Mensagem("Existem grupos já relacionados!", this);
    chkMultiGrupo->setChecked(true);
    return;
  }
  // Remembers which kind of list is on screen, so that the next click can tell a change from
  // groups to vehicles.
  DefinidoSelecionadosGrupos_ = MultiGrupo();
  // The search filters by vehicle fields such as PLACA, so it is hidden for groups, and the filter
  // methods return early for them.
  pnlFiltro->setVisible(!MultiGrupo());
  DefinirDisponiveis(&Disponiveis());
  DefinirSelecionados(&Selecionados());
}

void TfrmGruposControleEdita::LimparFiltroDisponiveis() {
  // Without the block, clearing the field would run FiltrarDisponiveis through textChanged. The
  // starting filter, the current company's vehicles, is set directly below.
  const QSignalBlocker b(EdtFiltroNome);
  EdtFiltroNome->clear();
  if (MultiGrupo() || !qryDisponiveis_->Ativa()) return;
  ModeloDisponiveis()->DefinirFiltro(QString("CODIGOEMPRESA = %1").arg(EmpresaAtual()));
}

// Builds the filter in two steps: first the company or the searched text, then the group choice
// joined with AND. For company 7, no text and the free vehicles, the result is "(CODIGOEMPRESA =
// 7) AND TOTAL_GRUPOS = 0".
void TfrmGruposControleEdita::FiltrarDisponiveis() {
  if (MultiGrupo() || !qryDisponiveis_->Ativa()) return;
  const std::string texto = EdtFiltroNome->text().toStdString();
  std::string filtro;
  if (texto.empty()) {
    filtro = "CODIGOEMPRESA = " + std::to_string(EmpresaAtual());
  } else {
    // Any company's rows: a search also shows the authorised vehicles of other companies.
    const std::string contem = tabelas::CitarContem(texto);
    filtro = "(PLACA LIKE " + tabelas::CitarPrefixo(texto) + " OR PLACA LIKE " + contem + " OR IDENTIFICADOR LIKE " +
             contem + " OR NUMEROSERIE LIKE " + contem + " OR DESCRICAO LIKE " + contem + ")";
  }
  // The parentheses matter: the search is a chain of ORs and AND binds tighter, so without them
  // the group condition would apply to the last OR alone. While no specific group has been picked,
  // the third choice adds no condition.
  if (cbxGrupos->currentText() == kLivres) {
    filtro = "(" + filtro + ") AND TOTAL_GRUPOS = 0";
  } else if (cbxGrupos->currentText() == kEspecifico && cbxGCEspecifico->currentIndex() >= 0) {
    const long long grupo = cbxGCEspecifico->currentData().toLongLong();
    // The set drops repeated vehicles and sorts the codes. Vehicles 12 and 3 give "CODIGO IN (3,
    // 12)"; a group with no vehicles gives "CODIGO = -1" in place of an empty IN list.
    std::set<long long> veiculos;
    for (qry1CgEspecifico_->Primeiro(); !qry1CgEspecifico_->Eof(); qry1CgEspecifico_->Proximo())
      if (Inteiro(qry1CgEspecifico_->ValorCampo("CODIGOGRUPOCONTROLE")) == grupo)
        veiculos.insert(Inteiro(qry1CgEspecifico_->ValorCampo("CODIGO")));
    std::string lista;
    for (long long v : veiculos) lista += (lista.empty() ? "" : ", ") + std::to_string(v);
    filtro = "(" + filtro + ") AND " + (lista.empty() ? std::string("CODIGO = -1") : "CODIGO IN (" + lista + ")");
  }
  ModeloDisponiveis()->DefinirFiltro(QString::fromStdString(filtro));
}

// Narrows what the selected list shows, not what belongs to the group; the check for repeated
// plates in MoverRegistro turns the filter off on its own copy. Empty text removes the filter.
void TfrmGruposControleEdita::FiltrarSelecionados() {
  if (MultiGrupo() || !qryVeiculos_->Ativa()) return;
  const std::string texto = edtProcurarSelecionados->text().toStdString();
  if (texto.empty()) {
    ModeloSelecionados()->DefinirFiltro({});
    return;
  }
  const std::string contem = tabelas::CitarContem(texto);
  ModeloSelecionados()->DefinirFiltro(
      QString::fromStdString("PLACA LIKE " + tabelas::CitarPrefixo(texto) + " OR IDENTIFICADOR LIKE " + contem +
                             " OR NUMEROSERIE LIKE " + contem + " OR DESCRICAO LIKE " + contem));
}

void TfrmGruposControleEdita::cbxGruposChange() {
  const bool especifico = cbxGrupos->currentText() == kEspecifico;
  cbxGCEspecifico->setVisible(especifico);
  if (especifico) {
    // Only the plain groups other than this one.
    const QSignalBlocker b(cbxGCEspecifico);
    // Clearing the combo and adding its first item both change the current index. Unblocked, each
    // change would filter the list while the combo is half filled.
    cbxGCEspecifico->clear();
    qryGruposEspecificos_->Fechar();
    qryGruposEspecificos_->Abrir();
    for (qryGruposEspecificos_->Primeiro(); !qryGruposEspecificos_->Eof(); qryGruposEspecificos_->Proximo()) {
      const long long codigo = Inteiro(qryGruposEspecificos_->ValorCampo("CODIGO"));
      // The edited group is left out because its own vehicles are already on the other side, and
      // multi-groups because they link groups rather than vehicles.
      if (Texto(*qryGruposEspecificos_, "MULTIGRUPO") == "T" || codigo == Codigo) continue;
      cbxGCEspecifico->addItem(QString::fromStdString(Texto(*qryGruposEspecificos_, "DESCRICAO")),
                               QVariant::fromValue(codigo));
    }
    // Nothing is preselected, so the list is not limited to a group until the user picks one.
    cbxGCEspecifico->setCurrentIndex(-1);
  }
  // Runs for all three choices, so that going back to the first one also removes the earlier group
  // condition.
  FiltrarDisponiveis();
}

void TfrmGruposControleEdita::cbxGCEspecificoChange() { FiltrarDisponiveis(); }

// While every row moves the grids leave their lists (which change under them); the selected
// plates and the other companies' plates are kept in sets, and each pair of lists' field copy is
// resolved once; the end shows both lists again.
class TfrmGruposControleEdita::TMovimentoEmLote {
public:
  // Reads the plates from a clone with its filter off: rows hidden by the search count as well,
  // and the real list keeps its current row.
  explicit TMovimentoEmLote(TfrmGruposControleEdita& e) : e_(e) {
    auto todos = e.Selecionados().Clonar();
    todos->DefinirFiltrado(false);
    // The linked groups have no PLACA field. The set then stays empty, and MoverRegistro doesn't
    // use it for them.
    if (todos->IndiceCampo("PLACA") >= 0)
      for (todos->Primeiro(); !todos->Eof(); todos->Proximo()) Placas.insert(todos->ValorCampo("PLACA").ComoTexto());
    // emplace ignores a key that is already there, so a plate listed twice keeps its first
    // company.
    for (const auto& t : e.VeiculosTerceiros) Terceiros.emplace(t.Placa.toStdString(), t.CodigoEmpresa);
    // From here on MoverRegistro takes its batch paths: plates from the set, cached field copies
    // and no refresh of the grids.
    e.lote_ = this;
    e.grdDisponiveis->setModel(nullptr);
    e.grdSelecionados->setModel(nullptr);
    // Both lists keep their order only once the move ends: sorting them again after every row
    // would cost more than the move.
    for (tabelas::Tabela* t : {&e.Disponiveis(), &e.Selecionados()}) {
      // Saved in the order available, then selected; Terminar puts them back by index 0 and 1.
      ordens_.push_back(t->Ordenacao());
      t->OrdenarPor(std::vector<tabelas::CampoIndice>{});
    }
  }
  // Covers an early break or an exception. After an explicit Terminar the form no longer points at
  // this object, so the second call does nothing.
  ~TMovimentoEmLote() { Terminar(); }
  // "<<" takes the moved rows out of the available list only once every row has moved: removing
  // them one by one from the front of the list shifts all the rows after each of them. They go
  // from the last to the first, the last moved row at the very end, which leaves the list and its
  // current row as the removal after each move did.
  void ExcluirAdiados() {
    if (!Adiados) return;
    Tabela* t = Adiados;
    // Cleared before the removals, so that a second call, as Terminar makes, finds nothing to do.
    Adiados = nullptr;
    if (Movidos.empty()) return;
    const auto excluir = [t](tabelas::Marcador m) {
      // A bookmark that can no longer be reached is skipped, so no other row is removed in its
      // place.
      if (t->IrParaMarcador(m)) t->Excluir();
    };
    // With four moved rows, 0 to 3, k starts at 3 and the loop removes 2, 1 and 0; the line after
    // it removes 3.
    for (size_t k = Movidos.size() - 1; k-- > 0;) excluir(Movidos[k]);
    excluir(Movidos.back());
    Movidos.clear();
  }
  void Terminar() {
    if (e_.lote_ != this) return;
    // The deferred rows must go before the lists are sorted and shown, or the moved vehicles would
    // appear on both sides.
    ExcluirAdiados();
    e_.lote_ = nullptr;
    e_.Disponiveis().OrdenarPor(ordens_[0]);
    e_.Selecionados().OrdenarPor(ordens_[1]);
    e_.DefinirDisponiveis(&e_.Disponiveis());
    e_.DefinirSelecionados(&e_.Selecionados());
  }
  // The copy from `origem` to `destino`, resolved at its first row.
  const std::vector<TParCampo>& Plano(const Tabela& origem, const Tabela& destino,
                                      std::initializer_list<std::pair<const char*, const char*>> pares) {
    // The key is the pair of tables alone, so the pairs given on the first call hold for the whole
    // batch. A later call with other pairs for the same two tables would get the first plan.
    auto& p = planos_[{&origem, &destino}];
    if (!p) p = std::make_unique<std::vector<TParCampo>>(PlanoCopia(origem, destino, pares));
    return *p;
  }

  // The plates now in the selected list. MoverRegistro adds one as a vehicle enters and erases it
  // as the vehicle leaves, so a vehicle sent back by a cancelled wizard is not taken for a repeat.
  std::unordered_set<std::string> Placas;
  // The first company recorded for each other company's plate (as VeiculosTerceiros' first match).
  std::unordered_map<std::string, long long> Terceiros;
  // After the first vehicle's wizard: the unit, pattern and operation each new selected row takes.
  bool ComPadroes = false;
  // Dispositivo is read again from each row before its move; the other two keep the first
  // vehicle's choice and are null where that was 0.
  Valor Dispositivo, Alarmes, Operacoes;
  // While set, the rows moved out of this list stay in it until ExcluirAdiados.
  Tabela* Adiados = nullptr;
  std::vector<tabelas::Marcador> Movidos;

private:
  TfrmGruposControleEdita& e_;
  std::vector<std::vector<tabelas::CampoIndice>> ordens_;
  std::map<std::pair<const Tabela*, const Tabela*>, std::unique_ptr<std::vector<TParCampo>>> planos_;
};

// Moves the source's current row to the other list, appending there before removing here. Returns
// false, with nothing moved, when the source is closed or empty or the plate is already selected;
// callers use that to stop a loop or skip the wizard.
bool TfrmGruposControleEdita::MoverRegistro(Tabela& origem, Tabela& destino) {
  if (!origem.Ativa() || origem.Vazia()) return false;
  const int empresa = EmpresaAtual();
  const bool paraSelecionados = &destino == qryVeiculos_.get();
  const bool deDisponiveis = &origem == qryDisponiveis_.get() || &origem == qryGruposDisponiveis_.get();
  const int cPlaca = origem.IndiceCampo("PLACA");
  const int cEmpresa = origem.IndiceCampo("CODIGOEMPRESA");
  // Taken as a copy now, because the plate is still needed for the checks and for finding the
  // owner after the target has been appended to.
  const std::string placaTexto = cPlaca >= 0 ? origem.ValorCampo(cPlaca).ComoTexto() : std::string();
  const QString placa = cPlaca >= 0 ? QString::fromStdString(placaTexto) : QString();
  if (cEmpresa >= 0) {
    const int dona = static_cast<int>(Inteiro(origem.ValorCampo(cEmpresa)));
    // A vehicle of another company is remembered by plate, so that its owner can be found again
    // when it travels back. Company 0 or null counts as unknown and is not recorded.
    if (dona && dona != empresa) {
      VeiculosTerceiros.push_back({placa, dona});
      if (lote_) lote_->Terceiros.emplace(placaTexto, dona);
    }
  }
  if (paraSelecionados) {
    // Every selected row counts, whatever the list's search shows.
    bool repetida = false;
    if (lote_) {
      // insert does the test and the recording in one step: second is false when the plate was
      // already there.
      repetida = !lote_->Placas.insert(placaTexto).second;
    } else {
      // Searching a clone leaves the current row and the filter of the real list untouched.
      auto todos = destino.Clonar();
      todos->DefinirFiltrado(false);
      repetida = todos->Localizar("PLACA", {Valor(placaTexto)});
    }
    if (repetida) {
      // The wait window is closed first so that it doesn't stay up behind or over the message. The
      // pointer is set just while that window is showing.
      if (aguarde_) aguarde_->Fechar();
      Mensagem("Veículos já selecionados neste grupo de controle!", this);
      return false;
    }
  }
  if (lote_ && &origem == qryVeiculos_.get()) lote_->Placas.erase(placaTexto);
  auto* modeloOrigem = &origem == &Disponiveis() ? ModeloDisponiveis() : ModeloSelecionados();
  auto* modeloDestino = modeloOrigem == ModeloDisponiveis() ? ModeloSelecionados() : ModeloDisponiveis();
  // The field copy of this pair of lists: resolved once for a move of every row.
  const auto copiar = [&](std::initializer_list<std::pair<const char*, const char*>> pares) {
    if (lote_)
      CopiarPlano(origem, destino, lote_->Plano(origem, destino, pares));
    else
      CopiarPlano(origem, destino, PlanoCopia(origem, destino, pares));
  };
  // Starts the new row, whose key comes from AoNovoRegistro. The source row must stay current
  // until the copying is done.
  destino.Acrescentar();
  if (deDisponiveis) {
    if (&origem == qryDisponiveis_.get()) {
      // The pool's CODIGO is the vehicle's own code and becomes CODIGOVEICULO, since CODIGO in the
      // member table is the key of the link. The owner goes to PROPRIETARIA, which the wizard and
      // the way back both read.
      copiar({{"CODIGO", "CODIGOVEICULO"},
              {"PLACA", "PLACA"},
              {"NUMEROSERIE", "NUMEROSERIE"},
              {"IDENTIFICADOR", "IDENTIFICADOR"},
              {"DESCRICAO", "DESCRICAO"},
              {"CODIGOOPERACAOPRIMARIA", "CODIGOOPERACAOPRIMARIA"},
              {"CODIGOEMPRESA", "PROPRIETARIA"}});
      if (TodosSelecionados && CodigoOperacoesPadrao) {
        // Just a vehicle without a primary operation takes the default; one that has its own keeps
        // it.
        const int cPrimaria = origem.IndiceCampo("CODIGOOPERACAOPRIMARIA");
        if (cPrimaria >= 0 && origem.ValorCampo(cPrimaria).Nulo())
          destino.DefinirValor("CODIGOOPERACAOPRIMARIA", Valor(CodigoOperacoesPadrao));
      }
    } else {
      // A multi-group's member link names the member group by CODIGOGRUPO.
      copiar({{"CODIGO", "CODIGOGRUPO"}, {"DESCRICAO", "DESCRICAO"}, {"CODIGOEMPRESA", "CODIGOEMPRESA"}});
    }
    // The vehicle and the group member tables name their link differently, so the target's fields
    // decide which one is written.
    destino.DefinirValor(destino.IndiceCampo("CODIGOGRUPOCONTROLE") >= 0 ? "CODIGOGRUPOCONTROLE" : "CODIGOMULTIGRUPO",
                         qryGrupo_->ValorCampo("CODIGO"));
  } else if (&origem == qryVeiculos_.get()) {
    // The reverse of the copy above. CODIGO becomes the vehicle's code again, which the filter by
    // specific group relies on, and the unit returns to CODIGO_DISPOSITIVO, where the move of all
    // vehicles reads it.
    copiar({{"CODIGOVEICULO", "CODIGO"},
            {"PLACA", "PLACA"},
            {"NUMEROSERIE", "NUMEROSERIE"},
            {"IDENTIFICADOR", "IDENTIFICADOR"},
            {"DESCRICAO", "DESCRICAO"},
            {"CODIGOOPERACAOPRIMARIA", "CODIGOOPERACAOPRIMARIA"},
            {"CODIGODISPOSITIVO", "CODIGO_DISPOSITIVO"}});
  } else {
    copiar({{"CODIGOGRUPO", "CODIGO"}, {"DESCRICAO", "DESCRICAO"}});
  }
  if (destino.IndiceCampo("CODIGOEMPRESA") >= 0) {
    // The owner is looked for in order: the remembered plates, the source's CODIGOEMPRESA, then
    // the current company. A PROPRIETARIA of another company overrides them: editing as company 3,
    // a member with PROPRIETARIA 9 is given 9, while 0 or 3 changes nothing.
    long long dona = 0;
    if (!placa.isEmpty()) {
      if (lote_) {
        if (const auto it = lote_->Terceiros.find(placaTexto); it != lote_->Terceiros.end()) dona = it->second;
      } else {
        for (const auto& t : VeiculosTerceiros)
          if (t.Placa == placa) {
            dona = t.CodigoEmpresa;
            break;
          }
      }
    }
    if (!dona && cEmpresa >= 0) dona = Inteiro(origem.ValorCampo(cEmpresa));
    if (!dona) dona = empresa;
    if (const int cProprietaria = origem.IndiceCampo("PROPRIETARIA"); cProprietaria >= 0) {
      const long long proprietaria = Inteiro(origem.ValorCampo(cProprietaria));
      if (proprietaria && proprietaria != empresa) dona = proprietaria;
    }
    // The available list filters on this field, so a returned vehicle of another company is hidden
    // again until a search finds it.
    destino.DefinirValor("CODIGOEMPRESA", Valor(dona));
  }
  // "<<" after the first vehicle's wizard: the row is stored once with its unit and patterns.
  if (lote_ && lote_->ComPadroes && paraSelecionados) {
    destino.DefinirValor("CODIGODISPOSITIVO", lote_->Dispositivo);
    destino.DefinirValor("CODIGOALARMES", lote_->Alarmes);
    destino.DefinirValor("CODIGOOPERACOES", lote_->Operacoes);
  }
  // The new row is stored before the source row is removed, so a failure while storing leaves the
  // vehicle where it was.
  destino.Gravar();
  const auto novo = destino.MarcadorAtual();
  // In a deferred batch the source row is just noted by its bookmark; ExcluirAdiados removes it
  // later.
  if (lote_ && lote_->Adiados == &origem)
    lote_->Movidos.push_back(origem.MarcadorAtual());
  else
    origem.Excluir();
  // A move of every row shows the lists once, at its end (the new row stays current).
  if (lote_) return true;
  // Goes back to the new row by its bookmark, since the wizard that may follow works on the
  // current row of the selected list.
  destino.IrParaMarcador(novo);
  modeloOrigem->Recarregar();
  modeloDestino->Recarregar();
  const int linha = modeloDestino->LinhaAtual();
  auto* grade = modeloDestino == ModeloSelecionados() ? grdSelecionados : grdDisponiveis;
  // A negative line means the list doesn't show the row; the grid's selection is then left alone.
  if (linha >= 0) grade->setCurrentIndex(modeloDestino->index(linha, 0));
  return true;
}

void TfrmGruposControleEdita::btnSelecionarClick() {
  if (!Disponiveis().Ativa() || Disponiveis().Vazia()) return;
  if (edtDescricao->text().isEmpty()) {
    Mensagem("Você deve preencher o campo \"Nome\", antes de inserir um veículo!", this);
    edtDescricao->setFocus();
    return;
  }
  // The new member takes the group's CODIGO and follows the group as its master, so a pending edit
  // of the group is closed first.
  if (EmEdicao(*qryGrupo_)) qryGrupo_->Gravar();
  if (!MoverRegistro(Disponiveis(), Selecionados())) return;
  // Has to come before the wizard, which checks whether this button is enabled.
  AtualizarBotaoPadroes();
  if (!MultiGrupo()) EscolherPadroes(true);
  AjustarLarguraColunas(grdSelecionados);
}

void TfrmGruposControleEdita::btnRemoverClick() {
  if (!Selecionados().Ativa() || Selecionados().Vazia()) return;
  MoverRegistro(Selecionados(), Disponiveis());
  AtualizarBotaoPadroes();
}

// Runs the wizard on the current member row and returns true if it was accepted. With porSelecao
// the vehicle has just been added, so cancelling also sends it back to the available list.
bool TfrmGruposControleEdita::EscolherPadroes(bool porSelecao) {
  if (Modo == 2 || !btnPadroes->isEnabled() || MultiGrupo() || qryVeiculos_->Vazia()) return false;
  Tabela& v = *qryVeiculos_;
  bool confirmado = false;
  {
    // The inner block destroys the wizard, which holds a pointer to the member table, before the
    // row may be moved away.
    TfrmGruposControleAlarmesEdita assistente(this);
    assistente.OrigemVeiculos = &v;
    // A member without an owner of its own is looked up under the current company.
    const long long proprietaria = Inteiro(v.ValorCampo("PROPRIETARIA"));
    assistente.CarregarDispositivosVeiculo(static_cast<int>(Inteiro(v.ValorCampo("CODIGOVEICULO"))),
                                           static_cast<int>(proprietaria ? proprietaria : EmpresaAtual()));
    // The stored unit can be selected once the vehicle's units have been loaded, hence this order.
    assistente.SelecionarDispositivo(static_cast<int>(Inteiro(v.ValorCampo("CODIGODISPOSITIVO"))));
    assistente.OperacaoPrimariaEscolhida = static_cast<int>(Inteiro(v.ValorCampo("CODIGOOPERACAOPRIMARIA")));
    // The wizard writes straight into this row while it is open, so the row must be in edit before
    // exec.
    GarantirEdicao(v);
    confirmado = assistente.exec() == QDialog::Accepted;
    if (confirmado) {
      GarantirEdicao(v);
      v.DefinirValor("CODIGODISPOSITIVO", Valor(assistente.DispositivoSelecionado()));
      v.Gravar();
      // Kept for the move of every vehicle, which gives the rows after the first the same patterns
      // and operation.
      PadraoEscolhido = true;
      CodigoAlarmesPadrao = static_cast<int>(Inteiro(v.ValorCampo("CODIGOALARMES")));
      CodigoOperacoesPadrao = static_cast<int>(Inteiro(v.ValorCampo("CODIGOOPERACOES")));
    } else {
      // Undoes whatever the wizard wrote. The row itself remains, as MoverRegistro had already
      // stored it.
      v.Cancelar();
      PadraoEscolhido = false;
    }
  }
  if (!confirmado && porSelecao) {
    // The current row is still the vehicle just added. The vehicle pool is named directly because
    // multi-groups were turned away at the top.
    MoverRegistro(v, *qryDisponiveis_);
    AtualizarBotaoPadroes();
  }
  ModeloSelecionados()->Recarregar();
  return confirmado;
}

// Moves the rows the available list shows now. The first vehicle goes through the wizard, and the
// others take its patterns without asking.
void TfrmGruposControleEdita::btnSelecionarTodosClick() {
  if (!Disponiveis().Ativa() || Disponiveis().Vazia()) return;
  if (!PerguntarSimNao("Deseja realmente transferir todos os veículos", this)) return;
  if (edtDescricao->text().isEmpty()) {
    Mensagem("Você deve preencher o campo \"Nome\", antes de inserir um veículo!", this);
    edtDescricao->setFocus();
    return;
  }
  // Lets MoverRegistro fill in the default operation for vehicles that have no primary operation.
  TodosSelecionados = true;
  if (EmEdicao(*qryGrupo_)) qryGrupo_->Gravar();
  Tabela& disp = Disponiveis();
  Tabela& sel = Selecionados();
  const int total = disp.QuantidadeRegistros();
  TfrmAguarde aguarde(this);
  aguarde.SetPermitirFechar(false);
  aguarde.SetMensagem("Adicionando Todos Veículos...");
  bool mostrando = false;
  // The rows shown now, in their order; the filter would be evaluated again after each move.
  std::vector<tabelas::Marcador> linhas;
  // The bookmarks must be collected while the filter is still on; once it is off, the hidden rows
  // could no longer be told from the shown ones.
  for (disp.Primeiro(); !disp.Eof() && static_cast<int>(linhas.size()) < total; disp.Proximo())
    linhas.push_back(disp.MarcadorAtual());
  // Puts the filter back on any way out, exceptions included. It is declared before the batch
  // object and so destroyed after it, once the deferred rows are gone.
  struct TFiltro {
    Tabela& t;
    bool ligado;
    ~TFiltro() { t.DefinirFiltrado(ligado); }
  } filtro{disp, disp.Filtrado()};
  disp.DefinirFiltrado(false);
  TMovimentoEmLote lote(*this);
  const int cDispositivo = disp.IndiceCampo("CODIGO_DISPOSITIVO");
  QElapsedTimer tela;
  tela.start();
  for (int i = 0; i < static_cast<int>(linhas.size()); ++i) {
    if (!disp.IrParaMarcador(linhas[static_cast<size_t>(i)])) continue;
    // Each vehicle keeps its own unit, so it is read from the pool row before the move. If the
    // pool lacks the field, the value is null.
    lote.Dispositivo = cDispositivo >= 0 ? disp.ValorCampo(cDispositivo) : Valor();
    aguarde_ = mostrando ? &aguarde : nullptr;
    const bool moveu = MoverRegistro(disp, sel);
    aguarde_ = nullptr;
    // A repeated plate ends the run; the vehicles moved before it stay selected.
    if (!moveu) break;
    AtualizarBotaoPadroes();
    // Linked groups have no patterns, so neither the wizard nor the gauge is used for them.
    if (MultiGrupo()) continue;
    if (i == 0) {
      // The first vehicle's wizard decides the pattern and operation of every one.
      if (!EscolherPadroes(true)) break;
      // Removal is deferred from the second vehicle on. The first was removed at once, so that a
      // cancelled wizard could put it back without leaving it twice in the pool.
      lote.ComPadroes = true;
      lote.Adiados = &disp;
      lote.Alarmes = CodigoAlarmesPadrao ? Valor(CodigoAlarmesPadrao) : Valor();
      lote.Operacoes = CodigoOperacoesPadrao ? Valor(CodigoOperacoesPadrao) : Valor();
      // The first vehicle is already done: ten rows give a maximum of 9, which matches i on the
      // last row.
      aguarde.Mostrar(static_cast<int>(linhas.size()) - 1);
      mostrando = true;
      continue;
    }
    // The screen, and the gauge with it, answers at a human pace, not once per row: a gauge
    // moved at every row repaints itself at once each time it grows by a step.
    if (tela.elapsed() >= 50) {
      aguarde.Progresso->setValue(std::min(i, aguarde.Progresso->maximum()));
      QApplication::processEvents();
      tela.restart();
    }
  }
  // The order is deliberate: the moved rows leave while the list is unfiltered, then the filter
  // returns, and last Terminar sorts both lists and shows them.
  lote.ExcluirAdiados();
  if (mostrando) aguarde.Fechar();
  disp.DefinirFiltrado(filtro.ligado);
  lote.Terminar();
  AjustarLarguraColunas(grdSelecionados);
}

void TfrmGruposControleEdita::btnRemoverTodosClick() {
  Tabela& sel = Selecionados();
  if (!sel.Ativa() || sel.Vazia()) return;
  if (!PerguntarSimNao("Deseja realmente transferir todos os veículos", this)) return;
  sel.Primeiro();
  TfrmAguarde aguarde(this);
  aguarde.SetPermitirFechar(false);
  aguarde.SetMensagem("Removendo Todos Veículos...");
  aguarde.Mostrar(sel.QuantidadeRegistros());
  TMovimentoEmLote lote(*this);
  QElapsedTimer tela;
  tela.start();
  // Each successful move removes the row that was first, so the list shrinks until it is empty. A
  // refused move must break out, or the loop would try the same row forever.
  while (!sel.Vazia()) {
    sel.Primeiro();
    if (!MoverRegistro(sel, Disponiveis())) break;
    aguarde.Incrementar();
    if (tela.elapsed() >= 50) {
      QApplication::processEvents();
      tela.restart();
    }
  }
  aguarde.Fechar();
  lote.Terminar();
  AjustarLarguraColunas(grdDisponiveis);
  btnPadroes->setEnabled(false);
}

// Widths are 10 pixels per character of the longest text in the column: a seven-character plate
// gives 70. Every row of every visible column is read, so this runs once after a move of all rows.
void TfrmGruposControleEdita::AjustarLarguraColunas(QTableView* grade) {
  auto* modelo = grade == grdSelecionados ? ModeloSelecionados() : ModeloDisponiveis();
  if (!modelo || modelo->rowCount() == 0) return;
  for (int c = 0; c < modelo->columnCount(); ++c) {
    if (grade->isColumnHidden(c) || grade->columnWidth(c) == 0) continue;
    int maior = 0;
    for (int l = 0; l < modelo->rowCount(); ++l)
      maior = std::max<int>(maior, modelo->data(modelo->index(l, c)).toString().size());
    // A column with no text keeps its width. Set to 0 it would vanish, and the test above would
    // skip it from then on.
    if (maior > 0) grade->setColumnWidth(c, 10 * maior);
  }
}

// Compares the trimmed text exactly with the stored groups, leaving out the one being edited so
// that it can keep its own name.
bool TfrmGruposControleEdita::ExisteGrupoDuplicado(const QString& campo, const QString& valor) {
  const QString texto = valor.trimmed();
  // The foreign key is optional, so any number of groups may leave it empty.
  if (campo == "CHAVE_ESTRANGEIRA" && texto.isEmpty()) return false;
  // The company's groups as stored (the editor's table, which the list's search words never narrow).
  Tabela grupos("GruposControle.Edita", FonteCadastros());
  grupos.Abrir();
  for (grupos.Primeiro(); !grupos.Eof(); grupos.Proximo())
    if (Inteiro(grupos.ValorCampo("CODIGO")) != Codigo &&
        QString::fromStdString(grupos.ValorCampo(campo.toStdString()).ComoTexto()) == texto)
      return true;
  return false;
}

// All the checks come before anything is put in edit or stored, and each one that fails puts the
// focus on its field.
void TfrmGruposControleEdita::actGravarExecute() {
  if (edtDescricao->text().isEmpty()) {
    Mensagem("O campo \"Nome\" deve ser preenchido", this);
    edtDescricao->setFocus();
    return;
  }
  if (ExisteGrupoDuplicado("DESCRICAO", edtDescricao->text())) {
    Mensagem("Já existe um cadastro com o \"Nome\" informado! Por favor use um nome diferente.", this);
    edtDescricao->setFocus();
    return;
  }
  if (ExisteGrupoDuplicado("CHAVE_ESTRANGEIRA", edtChaveEstrangeira->text())) {
    Mensagem("Chave Estrangeira já utilizada por outro Grupo de Controle", this);
    edtChaveEstrangeira->setFocus();
    return;
  }
  // The group is put in edit even if just its members changed, so that its company can be written.
  GarantirEdicao(*qryGrupo_);
  qryGrupo_->DefinirValor("CODIGOEMPRESA", Valor(EmpresaAtual()));
  const TCursorEspera cursor;
  // Member rows still in edit are closed first, so that their changes are among those collected
  // below.
  for (Tabela* t : {qryVeiculos_.get(), qryGrupos_.get()})
    if (EmEdicao(*t)) t->Gravar();
  // What the units must learn is read now, from the change log the store empties; it is sent
  // only once the store went through.
  const auto alteracoes = ColetarAlteracoesGrupo(*qryVeiculos_);
  TfrmFormSkinEditDualList::actGravarExecute();
  // If the base form did not store, neither the vehicles nor the server are told of anything.
  if (!Salvou) return;
  AlteraCRCVeiculoGrupoControle(alteracoes);
  if (auto* dm = ServicosListas().Modulo) {
    dm->NotificarAlterouVeiculosOperacao();
    if (dm->Debug()) Mensagem("Grupo de Controle Alterado.", this);
  }
}

// Sends up to two things per changed member: the new primary operation or macro, and a new CRC
// when its operations or alarms changed. Each callback in Envio is optional and is tested before
// use.
void TfrmGruposControleEdita::AlteraCRCVeiculoGrupoControle(const std::vector<TAlteracaoMembroGrupo>& alteracoes) {
  TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG lista;
  for (const auto& a : alteracoes) {
    // The primary-operation call already carries the new macro, so the macro call is needed just
    // when the operation stayed the same.
    if (a.PrimariaNova != a.PrimariaAntiga) {
      try {
        if (Envio.AtualizarOperacaoPrimaria)
          Envio.AtualizarOperacaoPrimaria(a.Veiculo, a.PrimariaNova, a.PrimariaAntiga, SemSegundos(a.InicioNovo),
                                          SemSegundos(a.InicioAntigo), a.MacroNova);
      } catch (const std::exception& e) {
        // A failed send is logged and the loop goes on, so one vehicle doesn't keep the others
        // from being updated.
        if (Envio.Logar)
          Envio.Logar("TfrmGruposControleEdita.AlteraCRCVeiculoGrupoControle.AtualizarOperacaoPrimaria", e);
      }
    } else if (a.MacroNova != a.MacroAntiga) {
      try {
        if (Envio.AtualizarMacro) Envio.AtualizarMacro(a.Veiculo, a.MacroNova);
      } catch (const std::exception& e) {
        if (Envio.Logar)
          Envio.Logar("TfrmGruposControleEdita.AlteraCRCVeiculoGrupoControle.AtualizarMacroOperacaoPrimaria", e);
      }
    }
    // A member whose macro alone changed stops here: the macro was sent above and no new CRC is
    // needed. Members without a vehicle or a unit are skipped as well.
    if (!a.Veiculo || !a.Dispositivo || (a.OperacoesNova == a.OperacoesAntiga && a.AlarmesNovo == a.AlarmesAntigo))
      continue;
    Tabela cg("GruposControle.AtualizarVeiculosCG", FonteCadastros());
    cg.DefinirParametro("CODIGO", Valor(a.Veiculo));
    cg.Abrir();
    for (cg.Primeiro(); !cg.Eof(); cg.Proximo()) {
      // The same number goes to AlterarCRC and into the list entry, so both carry one value. Each
      // row the query returns gets its own.
      const int32_t crc = NovoCRC();
      const std::string identificador = cg.ValorCampo("IDENTIFICADOR").ComoTexto();
      if (Envio.AlterarCRC) Envio.AlterarCRC(a.Veiculo, crc, identificador);
      auto& item = lista.Add();
      item.CodigoVeiculo = static_cast<int32_t>(Inteiro(cg.ValorCampo("CODIGOVEICULO")));
      item.CodigoGrupoCGVeiculo = static_cast<int32_t>(Inteiro(cg.ValorCampo("CODIGO_GRUPO_CG")));
      item.CodigoDispositivo = static_cast<int32_t>(Inteiro(cg.ValorCampo("CODIGODISPOSITIVO")));
      item.CodigoTipoDispositivo = static_cast<int32_t>(Inteiro(cg.ValorCampo("CODIGOTIPODISPOSITIVO")));
      item.NumeroSerie = cg.ValorCampo("ZORO").ComoTexto();
      item.NovoCRC = std::to_string(crc);
      item.IdentificadorDispositivo = identificador;
    }
  }
  // All entries go in a single call at the end, and none is made for an empty list. The group is
  // already stored by then, so a failure brings a message and doesn't undo anything.
  if (lista.GetCount() > 0 && Envio.AtualizarVeiculos && !Envio.AtualizarVeiculos(lista))
    Mensagem(kEnvioCGFalhou, this);
}

bool TfrmGruposControleEdita::PodeFechar() {
  const bool pode = TfrmFormSkinEditDualList::PodeFechar();
  // The grids let go of their lists only when closing is allowed; if it is refused, the user goes
  // on working with them.
  if (pode) {
    grdDisponiveis->setModel(nullptr);
    grdSelecionados->setModel(nullptr);
  }
  return pode;
}

}  // namespace cliente
