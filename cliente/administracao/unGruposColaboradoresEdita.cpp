/*
 * Edits one collaborator group in memory: its areas, its meeting points, the collaborators of each
 * point and their services and days off. Each page pairs a list of available rows with a list of
 * selected ones, and moving an item writes it to one table and deletes it from the other. The
 * selected tables form a master-detail chain, so the current row of one grid decides what the
 * grids below it show. FormShow opens the data, the move methods change it and end with Recarregar
 * to bring the grids back in line, and actGravarExecute checks the group before the base class
 * saves. Collaborators also pass through the TfrmGruposColaboradoresConfig wizard, which works
 * directly on the service and day-off tables held here.
 */
#include "cliente/administracao/unGruposColaboradoresEdita.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "cliente/administracao/uListasConsulta.h"
#include "cliente/administracao/unGruposColaboradoresConfig.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace {

using tabelas::Tabela;

std::unique_ptr<Tabela> NovaTabela(const char* nome) { return std::make_unique<Tabela>(nome, FonteListas()); }

// A new selected row keeps a temporary key until the server gives its own (its details link
// to it meanwhile).
bool EmEdicao(const Tabela& t) {
  // Insertion counts as well as editing: a group just created by FormShow is still an unposted
  // insert when its first area or point is added.
  return t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao;
}

// A detail row hangs on its master's row: a pending master row is posted first.
void GravarMestre(Tabela& mestre) {
  // A master that is only being browsed is left alone, so this can be called before every move:
  // the first call posts the pending row and later ones do nothing until it is edited again.
  if (EmEdicao(mestre)) mestre.Gravar();
}

void ChaveTemporaria(Tabela& t) {
  // The hook fills the key as the row is created, before any detail can ask for it. It uses the
  // table it receives as argument and captures nothing.
  t.AoNovoRegistro = [](Tabela& n) { n.DefinirValor("CODIGO", n.ProximaChaveTemporaria()); };
}

QToolButton* Botao(QWidget* pai, const QString& texto, QGridLayout* grade, int linha, int coluna) {
  auto* b = new QToolButton(pai);
  b->setText(texto);
  grade->addWidget(b, linha, coluna);
  return b;
}

}  // namespace

// Builds the tables, their links and the widgets, but loads no data; that waits for FormShow. The
// links and new-row hooks must be in place before any table gets a row, because the keys come from
// them.
TfrmGruposColaboradoresEdita::TfrmGruposColaboradoresEdita(QWidget* dono)
    : TfrmFormSkinEdit(dono, "TfrmGruposColaboradoresEdita") {
  setWindowTitle("Cadastro de Grupos de Colaboradores");
  qryEdita_ = NovaTabela("GruposColaboradores.Edita");
  qryAreas_ = NovaTabela("GruposColaboradores.AreasSelecionadas");
  qryPontos_ = NovaTabela("GruposColaboradores.Encontros.Selecionados");
  qryMotoristas_ = NovaTabela("GruposColaboradores.Colaboradores.Selecionados");
  qryServicos_ = NovaTabela("GruposColaboradores.Colaboradores.Servicos");
  qryFolga_ = NovaTabela("GruposColaboradores.Colaboradores.Folga");
  qrySetores_ = NovaTabela("GruposColaboradores.Setores.Disponiveis");
  qryMacros_ = NovaTabela("GruposColaboradores.Macrosetores.Disponiveis");
  qryPontosDisp_ = NovaTabela("GruposColaboradores.Encontros.Disponiveis");
  qryMotoristasDisp_ = NovaTabela("GruposColaboradores.Colaboradores.Disponiveis");
  qryServicosDisp_ = NovaTabela("GruposColaboradores.Servicos.Disponiveis");
  qryComboMacroSetores_ = NovaTabela("GruposColaboradores.Filtros");
  // The chain goes group, then areas and points, then the collaborators of a point, then the
  // services and days off of a collaborator. If the current group has CODIGO 10, its points carry
  // CODIGOGRUPO 10; a current point with CODIGO 4 shows the collaborators whose CODIGOENCONTRO is
  // 4.
  qryAreas_->DefinirMestre(*qryEdita_, "CODIGO", "CODIGOGRUPO");
  qryPontos_->DefinirMestre(*qryEdita_, "CODIGO", "CODIGOGRUPO");
  qryMotoristas_->DefinirMestre(*qryPontos_, "CODIGO", "CODIGOENCONTRO");
  qryServicos_->DefinirMestre(*qryMotoristas_, "CODIGO", "CODIGOMOTORISTA");
  qryFolga_->DefinirMestre(*qryMotoristas_, "CODIGO", "CODIGOMOTORISTA");
  // A new group needs its company and its not-deleted mark besides the temporary key. Details may
  // be linked to it long before the user saves, so the key cannot wait.
  qryEdita_->AoNovoRegistro = [this](Tabela& t) {
    t.DefinirValor("CODIGO", t.ProximaChaveTemporaria());
    t.DefinirValor("CODIGOEMPRESA", CodigoEmpresa());
    t.DefinirValor("APAGADO", "F");
  };
  // Only the selected tables get temporary keys. Rows put back in an available list take their
  // CODIGO from the selected row instead, so that they return under their real code.
  for (auto* t : {qryAreas_.get(), qryPontos_.get(), qryMotoristas_.get(), qryServicos_.get(), qryFolga_.get()})
    ChaveTemporaria(*t);
  // The base class gets a plain pointer; the table stays owned by qryEdita_.
  DefinirTabela(qryEdita_.get());

  // Creates a read-only grid of single whole rows and ties its selection to the table's cursor.
  // The move methods read the table's current row, not the grid's selection, so without this link
  // they would move a different item from the one highlighted.
  auto grade = [this](QWidget* pai, Tabela& t, const char* nome) {
    auto* g = new QTableView(pai);
    g->setObjectName(nome);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* m = new ModeloTabela(t, this);
    g->setModel(m);
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, m](const QModelIndex& atual) {
      // An invalid index comes when the selection disappears, for example as a model is emptied. A
      // row equal to the table's own means that both already agree, and stopping there avoids a
      // needless reload of all the grids.
      if (!atual.isValid() || atual.row() == m->LinhaAtual()) return;
      m->IrParaLinha(atual.row());
      // A point's collaborators (and a collaborator's details) follow its row.
      Recarregar();
    });
    // Enter on a grid is handled in eventFilter, so each grid must be registered here.
    g->installEventFilter(this);
    // Recarregar, the column setup in FormShow and the destructor all walk this list; a grid left
    // out of it would neither refresh nor be detached from its table in time.
    grades_.emplace_back(g, m);
    return g;
  };

  auto* corpo = new QWidget(this);
  auto* principal = new QVBoxLayout(corpo);
  auto* linha = new QHBoxLayout;
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  linha->addWidget(new QLabel("Descrição", corpo));
  linha->addWidget(edtDescricao);
  principal->addLayout(linha);
  pgcPontos = new QTabWidget(corpo);
  pgcPontos->setObjectName("pgcPontos");
  principal->addWidget(pgcPontos);

  // "Áreas"
  auto* tsAreas = new QWidget(pgcPontos);
  auto* ga = new QGridLayout(tsAreas);
  btnAlternarSetorMacroSetor = new QPushButton("Setores", tsAreas);
  btnAlternarSetorMacroSetor->setObjectName("btnAlternarSetorMacroSetor");
  lblFiltrar = new QLabel("Filtrar", tsAreas);
  cbxMacroSetores = new QComboBox(tsAreas);
  cbxMacroSetores->setObjectName("cbxMacroSetores");
  btnAreasDisponiveisPesquisar = new QPushButton("Pesquisar", tsAreas);
  // The pressed state tells whether the sector filter is on, and the click handler reads it.
  btnAreasDisponiveisPesquisar->setCheckable(true);
  ga->addWidget(btnAlternarSetorMacroSetor, 0, 0);
  ga->addWidget(lblFiltrar, 0, 1);
  ga->addWidget(cbxMacroSetores, 0, 2);
  ga->addWidget(btnAreasDisponiveisPesquisar, 0, 3);
  grdSetoresDisponiveis = grade(tsAreas, *qrySetores_, "grdSetoresDisponiveis");
  grdMacroSetoresDisponiveis = grade(tsAreas, *qryMacros_, "grdMacroSetoresDisponiveis");
  grdAreasSelecionadas = grade(tsAreas, *qryAreas_, "grdAreasSelecionadas");
  // Both available grids take the same cells; DefinirModoMacroSetor shows one and hides the other.
  ga->addWidget(grdSetoresDisponiveis, 1, 0, 4, 4);
  ga->addWidget(grdMacroSetoresDisponiveis, 1, 0, 4, 4);
  connect(Botao(tsAreas, "<<", ga, 1, 4), &QToolButton::clicked, this, [this] { AdicionarTodasAreas(); });
  connect(Botao(tsAreas, "<", ga, 2, 4), &QToolButton::clicked, this, [this] { AdicionarArea(); });
  connect(Botao(tsAreas, ">", ga, 3, 4), &QToolButton::clicked, this, [this] { RemoverArea(); });
  connect(Botao(tsAreas, ">>", ga, 4, 4), &QToolButton::clicked, this, [this] { RemoverTodasAreas(); });
  ga->addWidget(new QLabel("Selecionadas", tsAreas), 0, 5);
  ga->addWidget(grdAreasSelecionadas, 1, 5, 4, 1);
  pgcPontos->addTab(tsAreas, "Áreas");

  // "Pontos de Encontro"
  auto* tsPontos = new QWidget(pgcPontos);
  auto* gp = new QGridLayout(tsPontos);
  edtFiltroPonto = new QLineEdit(tsPontos);
  edtFiltroPonto->setObjectName("edtFiltroPonto");
  edtFiltroPonto->installEventFilter(this);
  gp->addWidget(new QLabel("Filtrar", tsPontos), 0, 0);
  gp->addWidget(edtFiltroPonto, 0, 1);
  grdPontosDisponiveis = grade(tsPontos, *qryPontosDisp_, "grdPontosDisponiveis");
  grdPontosSelecionados = grade(tsPontos, *qryPontos_, "grdPontosSelecionados");
  gp->addWidget(grdPontosDisponiveis, 1, 0, 4, 2);
  connect(Botao(tsPontos, "<<", gp, 1, 2), &QToolButton::clicked, this, [this] { AdicionarTodosPontos(); });
  connect(Botao(tsPontos, "<", gp, 2, 2), &QToolButton::clicked, this, [this] { AdicionarPonto(); });
  connect(Botao(tsPontos, ">", gp, 3, 2), &QToolButton::clicked, this, [this] { RemoverPonto(); });
  connect(Botao(tsPontos, ">>", gp, 4, 2), &QToolButton::clicked, this, [this] { RemoverTodosPontos(); });
  gp->addWidget(new QLabel("Selecionados", tsPontos), 0, 3);
  gp->addWidget(grdPontosSelecionados, 1, 3, 4, 1);
  auto* box = new QGroupBox("Colaboradores", tsPontos);
  auto* gc = new QGridLayout(box);
  edtFiltroColaborador = new QLineEdit(box);
  edtFiltroColaborador->setObjectName("edtFiltroColaborador");
  edtFiltroColaborador->installEventFilter(this);
  gc->addWidget(new QLabel("Filtrar", box), 0, 0);
  gc->addWidget(edtFiltroColaborador, 0, 1);
  grdColaboradoresDisponiveis = grade(box, *qryMotoristasDisp_, "grdColaboradoresDisponiveis");
  grdColaboradoresSelecionados = grade(box, *qryMotoristas_, "grdColaboradoresSelecionados");
  gc->addWidget(grdColaboradoresDisponiveis, 1, 0, 4, 2);
  actAdicionarTodosColaboradores = new QAction("<<", this);
  actAdicionarColaborador = new QAction("<", this);
  actRemoverColaborador = new QAction(">", this);
  actRemoverTodosColaboradores = new QAction(">>", this);
  actEditarColaborador = new QAction("Editar Colaborador", this);
  // The four buttons take rows 1 to 4 of column 2, next to the grids that span those same rows.
  int l = 1;
  for (auto* a :
       {actAdicionarTodosColaboradores, actAdicionarColaborador, actRemoverColaborador, actRemoverTodosColaboradores}) {
    auto* b = new QToolButton(box);
    b->setDefaultAction(a);
    gc->addWidget(b, l++, 2);
  }
  gc->addWidget(grdColaboradoresSelecionados, 1, 3, 4, 1);
  // With this policy Qt builds the context menu from the actions added to the grid, so no menu
  // code is needed.
  grdColaboradoresSelecionados->setContextMenuPolicy(Qt::ActionsContextMenu);
  grdColaboradoresSelecionados->addAction(actEditarColaborador);
  gp->addWidget(box, 5, 0, 1, 4);
  pgcPontos->addTab(tsPontos, "Pontos de Encontro");
  // Position 0 puts the body above whatever the base form has already placed in its layout.
  if (auto* lay = qobject_cast<QVBoxLayout*>(layout())) lay->insertWidget(0, corpo);

  connect(actAdicionarTodosColaboradores, &QAction::triggered, this, [this] { AdicionarTodosColaboradores(); });
  connect(actAdicionarColaborador, &QAction::triggered, this, [this] { AdicionarColaborador(); });
  connect(actRemoverColaborador, &QAction::triggered, this, [this] { RemoverColaborador(); });
  connect(actRemoverTodosColaboradores, &QAction::triggered, this, [this] { RemoverTodosColaboradores(); });
  connect(actEditarColaborador, &QAction::triggered, this, [this] { actEditarColaboradorExecute(); });
  connect(btnAlternarSetorMacroSetor, &QPushButton::clicked, this, [this] { btnAlternarSetorMacroSetorClick(); });
  // The activated signal comes only from a choice by the user. Filling the box in FormShow or
  // resetting its index in the filter handler therefore does not run the filter again.
  connect(cbxMacroSetores, qOverload<int>(&QComboBox::activated), this, [this](int) { cbxMacroSetoresCloseUp(); });
  connect(btnAreasDisponiveisPesquisar, &QPushButton::clicked, this, [this] { btnAreasDisponiveisPesquisarClick(); });
  connect(edtDescricao, &QLineEdit::editingFinished, this, [this] { edtDescricaoExit(); });
  connect(grdMacroSetoresDisponiveis, &QTableView::doubleClicked, this, [this] { AdicionarArea(); });
  connect(grdSetoresDisponiveis, &QTableView::doubleClicked, this, [this] { AdicionarArea(); });
  connect(grdAreasSelecionadas, &QTableView::doubleClicked, this, [this] { RemoverArea(); });
  connect(grdPontosDisponiveis, &QTableView::doubleClicked, this, [this] { AdicionarPonto(); });
  connect(grdPontosSelecionados, &QTableView::doubleClicked, this, [this] { RemoverPonto(); });
  connect(grdColaboradoresDisponiveis, &QTableView::doubleClicked, this, [this] { AdicionarColaborador(); });
  // Unlike the areas and points, a double click on a selected collaborator opens him for editing;
  // removal stays on its own button.
  connect(grdColaboradoresSelecionados, &QTableView::doubleClicked, this, [this] { actEditarColaboradorExecute(); });
}

TfrmGruposColaboradoresEdita::~TfrmGruposColaboradoresEdita() {
  // The grids go before the tables they show (the dialog's own end still draws its children).
  for (auto& [grade, modelo] : grades_) {
    grade->setModel(nullptr);
    // The models are children of the dialog and would otherwise be deleted by QObject after the
    // table members are gone. Deleting them here also takes them off the dialog's child list, so
    // they are not deleted twice.
    delete modelo;
  }
}

int TfrmGruposColaboradoresEdita::CodigoEmpresa() const {
  auto* dm = ServicosListas().Modulo;
  // Without a data module the company is 0, and the queries run with that value.
  return dm ? dm->CodigoEmpresa() : 0;
}

void TfrmGruposColaboradoresEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  // Qt sends a show event each time the dialog reappears. Loading again would reopen the tables
  // and throw away what the user has moved, so FormShow runs just for the first one.
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

// Refreshes every grid, not just the changed one, because moving one master row changes the
// contents of all its details. Each grid then goes to its table's current row.
void TfrmGruposColaboradoresEdita::Recarregar() {
  for (auto& [grade, modelo] : grades_) {
    modelo->Recarregar();
    const int linha = modelo->LinhaAtual();
    if (linha >= 0 && grade->currentIndex().row() != linha) {
      // Setting the index would fire currentRowChanged, whose handler calls this method again; the
      // blocker keeps the loop from re-entering itself.
      QSignalBlocker b(grade->selectionModel());
      grade->setCurrentIndex(modelo->index(linha, 0));
    }
  }
}

void TfrmGruposColaboradoresEdita::AbrirDisponivel(Tabela& t, bool comGrupo) {
  // The table is closed first so that the new parameters apply to the query run by Abrir.
  t.Fechar();
  t.DefinirParametro("CODIGOEMPRESA", CodigoEmpresa());
  // The group's key is read from the current row of qryEdita_, so that table must be open and
  // positioned before this call. For a new group it is the temporary key.
  if (comGrupo) t.DefinirParametro("CODIGOGRUPO", qryEdita_->ValorCampo("CODIGO"));
  t.Abrir();
}

void TfrmGruposColaboradoresEdita::FormShow() {
  try {
    // The sector filter: "Todos" then the company's macro-sectors.
    cbxMacroSetores->clear();
    // The value -1 marks the entry that stands for no filter; both filter handlers test for it.
    cbxMacroSetores->addItem("Todos", QVariant::fromValue<qlonglong>(-1));
    qryComboMacroSetores_->DefinirParametro("CODIGOEMPRESA", CodigoEmpresa());
    qryComboMacroSetores_->Abrir();
    for (qryComboMacroSetores_->Primeiro(); !qryComboMacroSetores_->Eof(); qryComboMacroSetores_->Proximo())
      cbxMacroSetores->addItem(
          QString::fromStdString(qryComboMacroSetores_->ValorCampo("DESCRICAO").ComoTexto()),
          QVariant::fromValue<qlonglong>(qryComboMacroSetores_->ValorCampo("CODIGO").ComoInteiro()));
    cbxMacroSetores->setCurrentIndex(0);

    qryEdita_->Fechar();
    qryEdita_->DefinirParametro("CODIGO", Codigo);
    qryEdita_->DefinirParametro("CODIGOEMPRESA", CodigoEmpresa());
    qryEdita_->Abrir();
    // A code that finds no row is treated like code 0: the dialog goes on with a new group, so the
    // reads below have a current row.
    if (Codigo == 0 || qryEdita_->Vazia()) qryEdita_->Acrescentar();
    edtDescricao->setText(QString::fromStdString(qryEdita_->ValorCampo("DESCRICAO").ComoTexto()));
    pgcPontos->setCurrentIndex(0);

    // These openings come after the group's row exists, since three of them pass its key as a
    // parameter.
    AbrirDisponivel(*qryPontosDisp_, true);
    AbrirDisponivel(*qryMotoristasDisp_, false);
    AbrirDisponivel(*qryMacros_, true);
    AbrirDisponivel(*qrySetores_, true);
    // Only the company is set here; the services are opened per collaborator in
    // actEditarColaboradorExecute, which also needs his key.
    qryServicosDisp_->DefinirParametro("CODIGOEMPRESA", CodigoEmpresa());
    DefinirModoMacroSetor(true);
    Recarregar();
    // Column setup comes last, when the tables are open and the models reloaded.
    for (auto& [grade, modelo] : grades_) modelo->ConfigurarColunas(*grade);
  } catch (const std::exception& e) {
    // An error stops the loading at the failing step and is shown with its class name; the dialog
    // stays open with what was loaded so far.
    Mensagem(QString::fromStdString(std::string(NomeClasseExcecao(e)) + " - " + e.what()), this);
  }
}

// The mode is more than a matter of display: MoverArea and AdicionarTodasAreas take their source
// table from it. The filter controls belong to sectors only, so they hide in macro-sector mode.
void TfrmGruposColaboradoresEdita::DefinirModoMacroSetor(bool macro) {
  modoMacroSetor_ = macro;
  grdMacroSetoresDisponiveis->setVisible(macro);
  grdSetoresDisponiveis->setVisible(!macro);
  lblFiltrar->setVisible(!macro);
  cbxMacroSetores->setVisible(!macro);
  btnAreasDisponiveisPesquisar->setVisible(!macro);
  // The button names the mode a click would lead to, not the current one.
  btnAlternarSetorMacroSetor->setText(macro ? "Setores" : "Macro Setores");
}

// Moves the current available row to the selected areas without refreshing the grids, so that the
// bulk method can repeat it and reload once at the end.
void TfrmGruposColaboradoresEdita::MoverArea() {
  Tabela& origem = modoMacroSetor_ ? *qryMacros_ : *qrySetores_;
  if (!origem.Ativa() || origem.Vazia()) return;
  GravarMestre(*qryEdita_);
  qryAreas_->Acrescentar();
  if (modoMacroSetor_) {
    qryAreas_->DefinirValor("CODIGOMACROSETOR", origem.ValorCampo("CODIGO"));
    qryAreas_->DefinirValor("TIPO_AREA", "MacroSetor");
  } else {
    // A sector keeps both codes. The filled CODIGOSETOR is what later tells it from a
    // macro-sector, and CODIGOMACROSETOR lets the sector filter find it once it is returned.
    qryAreas_->DefinirValor("CODIGOSETOR", origem.ValorCampo("CODIGO"));
    qryAreas_->DefinirValor("CODIGOMACROSETOR", origem.ValorCampo("CODIGOMACROSETOR"));
    qryAreas_->DefinirValor("TIPO_AREA", "Setor");
  }
  qryAreas_->DefinirValor("DESCRICAO", origem.ValorCampo("DESCRICAO"));
  qryAreas_->Gravar();
  // Deleted last, because the values above are read from this very row. The deletion is also what
  // brings the loop in AdicionarTodasAreas to its end.
  origem.Excluir();
}

void TfrmGruposColaboradoresEdita::DevolverArea() {
  if (qryAreas_->Vazia()) return;
  // The kind of area comes from the row itself, not from the mode on screen. A row with a null
  // CODIGOSETOR and CODIGOMACROSETOR 7 goes back to the macro-sectors as CODIGO 7; one with
  // CODIGOSETOR 12 and CODIGOMACROSETOR 7 goes back to the sectors as CODIGO 12, still under 7.
  const bool macro = qryAreas_->ValorCampo("CODIGOSETOR").Nulo();
  // Switching the mode shows the list that receives the row. After RemoverTodasAreas the screen
  // stays in the mode of the last area returned.
  DefinirModoMacroSetor(macro);
  Tabela& destino = macro ? *qryMacros_ : *qrySetores_;
  destino.Acrescentar();
  if (macro) {
    destino.DefinirValor("CODIGO", qryAreas_->ValorCampo("CODIGOMACROSETOR"));
  } else {
    destino.DefinirValor("CODIGO", qryAreas_->ValorCampo("CODIGOSETOR"));
    destino.DefinirValor("CODIGOMACROSETOR", qryAreas_->ValorCampo("CODIGOMACROSETOR"));
  }
  destino.DefinirValor("DESCRICAO", qryAreas_->ValorCampo("DESCRICAO"));
  destino.Gravar();
  qryAreas_->Excluir();
}

void TfrmGruposColaboradoresEdita::AdicionarArea() {
  MoverArea();
  Recarregar();
}

void TfrmGruposColaboradoresEdita::AdicionarTodasAreas() {
  Tabela& origem = modoMacroSetor_ ? *qryMacros_ : *qrySetores_;
  origem.Primeiro();
  while (origem.Ativa() && !origem.Vazia()) MoverArea();
  // One reload serves the whole batch; MoverArea does none.
  Recarregar();
}

void TfrmGruposColaboradoresEdita::RemoverArea() {
  DevolverArea();
  Recarregar();
}

void TfrmGruposColaboradoresEdita::RemoverTodasAreas() {
  qryAreas_->Primeiro();
  while (!qryAreas_->Vazia()) DevolverArea();
  Recarregar();
}

void TfrmGruposColaboradoresEdita::cbxMacroSetoresCloseUp() {
  if (cbxMacroSetores->currentData().toLongLong() == -1) {
    btnAreasDisponiveisPesquisar->setChecked(false);
  } else {
    btnAreasDisponiveisPesquisar->setChecked(true);
  }
  // Setting the button's state in code does not emit clicked, so the handler is called directly.
  btnAreasDisponiveisPesquisarClick();
}

void TfrmGruposColaboradoresEdita::btnAreasDisponiveisPesquisarClick() {
  const qlonglong macro = cbxMacroSetores->currentData().toLongLong();
  if (!btnAreasDisponiveisPesquisar->isChecked() || macro == -1) {
    btnAreasDisponiveisPesquisar->setChecked(false);
    qrySetores_->DefinirFiltrado(false);
    qrySetores_->DefinirFiltro("");
    cbxMacroSetores->setCurrentIndex(0);
  } else {
    // With macro-sector 7 chosen the filter reads CODIGOMACROSETOR = 7. It works on the rows
    // already loaded, with no new query.
    qrySetores_->DefinirFiltro("CODIGOMACROSETOR = " + std::to_string(macro));
    qrySetores_->DefinirFiltrado(true);
  }
  Recarregar();
}

void TfrmGruposColaboradoresEdita::MoverPonto() {
  if (!qryPontosDisp_->Ativa() || qryPontosDisp_->Vazia()) return;
  GravarMestre(*qryEdita_);
  qryPontos_->Acrescentar();
  // The point's own code goes to CODIGOREFERENCIA, because CODIGO holds the temporary key of the
  // new row, to which the collaborators link.
  qryPontos_->DefinirValor("CODIGOREFERENCIA", qryPontosDisp_->ValorCampo("CODIGO"));
  qryPontos_->DefinirValor("DESCRICAO", qryPontosDisp_->ValorCampo("DESCRICAO"));
  qryPontos_->Gravar();
  qryPontosDisp_->Excluir();
}

void TfrmGruposColaboradoresEdita::DevolverPonto() {
  if (qryPontos_->Vazia()) return;
  qryPontosDisp_->Acrescentar();
  // The reverse of MoverPonto: the code comes back from CODIGOREFERENCIA. Using CODIGO here would
  // put the selected row's key in the available list.
  qryPontosDisp_->DefinirValor("CODIGO", qryPontos_->ValorCampo("CODIGOREFERENCIA"));
  qryPontosDisp_->DefinirValor("DESCRICAO", qryPontos_->ValorCampo("DESCRICAO"));
  qryPontosDisp_->Gravar();
  qryPontos_->Excluir();
}

void TfrmGruposColaboradoresEdita::AdicionarPonto() {
  MoverPonto();
  Recarregar();
}

void TfrmGruposColaboradoresEdita::AdicionarTodosPontos() {
  qryPontosDisp_->Primeiro();
  while (qryPontosDisp_->Ativa() && !qryPontosDisp_->Vazia()) MoverPonto();
  Recarregar();
}

void TfrmGruposColaboradoresEdita::RemoverPonto() {
  DevolverPonto();
  Recarregar();
}

void TfrmGruposColaboradoresEdita::RemoverTodosPontos() {
  qryPontos_->Primeiro();
  while (!qryPontos_->Vazia()) DevolverPonto();
  Recarregar();
}

void TfrmGruposColaboradoresEdita::btnFiltrarPontosEncontroClick() {
  const auto texto = edtFiltroPonto->text().toStdString();
  qryPontosDisp_->DefinirFiltroSemCaixa(true);
  qryPontosDisp_->DefinirFiltro(texto.empty() ? std::string() : "DESCRICAO LIKE " + tabelas::CitarContem(texto));
  // An empty box turns the filter off, so pressing Enter on it brings the whole list back.
  qryPontosDisp_->DefinirFiltrado(!texto.empty());
  Recarregar();
}

// Builds one condition for each piece of the text and joins them with AND, so a name must contain
// all the pieces, in whatever order. The pieces "ana" and "silva" give two LIKE conditions; empty
// pieces are skipped, and text without a usable piece gives an empty filter, which the caller
// takes as no filter.
std::string TfrmGruposColaboradoresEdita::FiltroPalavras(const QString& texto) {
  std::string filtro;
  for (const auto& palavra : DividirTextoVirgulas(texto)) {
    if (palavra.isEmpty()) continue;
    if (!filtro.empty()) filtro += " AND ";
    filtro += "DESCRICAO LIKE " + tabelas::CitarContem(palavra.toStdString());
  }
  return filtro;
}

void TfrmGruposColaboradoresEdita::btnFiltrarColaboradoresClick() {
  const auto filtro = FiltroPalavras(edtFiltroColaborador->text());
  qryMotoristasDisp_->DefinirFiltroSemCaixa(true);
  qryMotoristasDisp_->DefinirFiltro(filtro);
  qryMotoristasDisp_->DefinirFiltrado(!filtro.empty());
  Recarregar();
}

// Has no check of its own for an empty list: callers must make sure that there is an available
// collaborator and a current meeting point. The new row falls under the point that is current at
// that moment.
void TfrmGruposColaboradoresEdita::MoverColaborador(int codigoOperacao, int codigoAlarme) {
  GravarMestre(*qryEdita_);
  qryMotoristas_->Acrescentar();
  qryMotoristas_->DefinirValor("CODIGOREFERENCIA", qryMotoristasDisp_->ValorCampo("CODIGO"));
  qryMotoristas_->DefinirValor("DESCRICAO", qryMotoristasDisp_->ValorCampo("DESCRICAO"));
  qryMotoristas_->DefinirValor("MATRICULA", qryMotoristasDisp_->ValorCampo("MATRICULA"));
  qryMotoristas_->DefinirValor("CODIGOOPERACAO", codigoOperacao);
  qryMotoristas_->DefinirValor("CODIGOALARME", codigoAlarme);
  qryMotoristas_->Gravar();
  qryMotoristasDisp_->Excluir();
}

void TfrmGruposColaboradoresEdita::DevolverColaborador() {
  if (qryMotoristas_->Vazia()) return;
  qryMotoristasDisp_->Acrescentar();
  qryMotoristasDisp_->DefinirValor("CODIGO", qryMotoristas_->ValorCampo("CODIGOREFERENCIA"));
  qryMotoristasDisp_->DefinirValor("DESCRICAO", qryMotoristas_->ValorCampo("DESCRICAO"));
  qryMotoristasDisp_->DefinirValor("MATRICULA", qryMotoristas_->ValorCampo("MATRICULA"));
  qryMotoristasDisp_->Gravar();
  // His services and days off go with him.
  qryMotoristas_->Excluir();
}

bool TfrmGruposColaboradoresEdita::AdicionarColaborador() {
  // A collaborator belongs to a meeting point.
  if (!qryMotoristasDisp_->Ativa() || qryMotoristasDisp_->Vazia() || qryPontos_->Vazia()) return false;
  // The row must exist before the wizard opens, since services and days off hang on its key. It
  // starts with operation and pattern 0, and the wizard's answer replaces them.
  MoverColaborador(0, 0);
  Recarregar();
  // Passing true marks the row as new, so that a cancelled wizard sends the collaborator back to
  // the available list. The result tells AdicionarTodosColaboradores whether to go on.
  return actEditarColaboradorExecute(true);
}

void TfrmGruposColaboradoresEdita::AdicionarTodosColaboradores() {
  if (!AdicionarColaborador()) return;
  // Both codes are copied before the loop, because each added collaborator becomes the current
  // row. If the wizard answered operation 3 and pattern 5 for the first one, the others are added
  // with 3 and 5 and no further questions. A cancelled wizard ends the method before this point.
  const tabelas::Valor operacao = qryMotoristas_->ValorCampo("CODIGOOPERACAO");
  const tabelas::Valor alarme = qryMotoristas_->ValorCampo("CODIGOALARME");
  qryMotoristasDisp_->Primeiro();
  while (!qryMotoristasDisp_->Vazia())
    MoverColaborador(static_cast<int>(operacao.ComoInteiro()), static_cast<int>(alarme.ComoInteiro()));
  Recarregar();
}

void TfrmGruposColaboradoresEdita::RemoverColaborador() {
  DevolverColaborador();
  Recarregar();
}

void TfrmGruposColaboradoresEdita::RemoverTodosColaboradores() {
  qryMotoristas_->Primeiro();
  while (!qryMotoristas_->Vazia()) DevolverColaborador();
  Recarregar();
}

bool TfrmGruposColaboradoresEdita::actEditarColaboradorExecute(bool novo) {
  if (qryMotoristas_->Vazia()) return false;
  qryServicosDisp_->Fechar();
  qryServicosDisp_->DefinirParametro("CODIGOEMPRESA", CodigoEmpresa());
  // The services offered depend on the collaborator, so the list is reopened with his key on every
  // edit.
  qryServicosDisp_->DefinirParametro("CODIGOMOTORISTA", qryMotoristas_->ValorCampo("CODIGO"));
  qryServicosDisp_->Abrir();
  bool confirmado = false;
  {
    // The wizard lives in its own block because it holds references to these tables; it is
    // destroyed before qryServicosDisp_ is closed below.
    TfrmGruposColaboradoresConfig assistente(
        this, *qryServicosDisp_, *qryServicos_, *qryFolga_,
        static_cast<int>(qryMotoristas_->ValorCampo("CODIGOOPERACAO").ComoInteiro()),
        static_cast<int>(qryMotoristas_->ValorCampo("CODIGOALARME").ComoInteiro()));
    // When ExecutarAssistente is set it answers in place of the modal loop, and must return a
    // QDialog result code.
    const int resultado = ExecutarAssistente ? ExecutarAssistente(assistente) : assistente.exec();
    confirmado = resultado == QDialog::Accepted;
    if (confirmado) {
      qryMotoristas_->Editar();
      qryMotoristas_->DefinirValor("CODIGOOPERACAO", assistente.CodigoOperacaoAtual());
      qryMotoristas_->DefinirValor("CODIGOALARME", assistente.CodigoAlarmeAtual());
      qryMotoristas_->Gravar();
    } else if (novo) {
      // Only a collaborator added just now is sent back. One who was already selected stays in the
      // group when the wizard is cancelled.
      DevolverColaborador();
    }
  }
  qryServicosDisp_->Fechar();
  Recarregar();
  return confirmado;
}

void TfrmGruposColaboradoresEdita::edtDescricaoExit() {
  // The check for a repeated description runs only when Modo is 0; in other modes the group's own
  // saved description could be reported as a duplicate.
  if (Modo != 0) return;
  const auto texto = edtDescricao->text().toStdString();
  if (texto.empty()) return;
  try {
    // A local table is used so that the check does not disturb the cursor or state of the editor's
    // tables.
    Tabela verifica("GruposColaboradores.Browse", FonteListas());
    verifica.DefinirParametro("CODIGOEMPRESA", CodigoEmpresa());
    verifica.AdicionarCondicao("DESCRICAO", tabelas::OperadorWhere::Igual, texto);
    verifica.Abrir();
    if (!verifica.Vazia()) {
      Mensagem("Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.", this);
      edtDescricao->setFocus();
      edtDescricao->clear();
    }
  } catch (const std::exception& e) {
    TratarErroConexao(e);
  }
}

// Each failed check shows a message, takes the user to the field or page concerned and returns
// before the group is touched. A group needs a description, at least one area and at least one
// point; collaborators are not required here.
void TfrmGruposColaboradoresEdita::actGravarExecute() {
  const QString descricao = edtDescricao->text().trimmed();
  if (descricao.isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  if (qryAreas_->Vazia()) {
    Mensagem("Insira um setor ou macro setor antes de salvar!", this);
    pgcPontos->setCurrentIndex(0);
    return;
  }
  if (qryPontos_->Vazia()) {
    Mensagem("Insira um ponto de encontro antes de salvar!", this);
    pgcPontos->setCurrentIndex(1);
    return;
  }
  // After the first move the group has already been posted and is only being browsed, so it must
  // be put in edit mode before values are set. A row still being inserted or edited keeps its
  // state.
  if (qryEdita_->Estado() == tabelas::EstadoTabela::Navegacao) qryEdita_->Editar();
  qryEdita_->DefinirValor("DESCRICAO", descricao.toStdString());
  qryEdita_->DefinirValor("APAGADO", "F");
  qryEdita_->DefinirValor("CODIGOEMPRESA", CodigoEmpresa());
  TfrmFormSkinEdit::actGravarExecute();
}

bool TfrmGruposColaboradoresEdita::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      if (alvo == edtFiltroPonto)
        btnFiltrarPontosEncontroClick();
      else if (alvo == edtFiltroColaborador)
        btnFiltrarColaboradoresClick();
      else if (alvo == grdSetoresDisponiveis || alvo == grdMacroSetoresDisponiveis)
        AdicionarArea();
      else if (alvo == grdPontosDisponiveis)
        AdicionarPonto();
      else if (alvo == grdColaboradoresDisponiveis)
        AdicionarColaborador();
      else
        return TfrmFormSkinEdit::eventFilter(alvo, e);
      // Returning true consumes the key. Otherwise Enter could go on to the dialog and press its
      // default button while the user is only filtering or adding a row.
      return true;
    }
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

}  // namespace cliente
