/*
 * Adds to the record editor a name field and two grids side by side, the chosen items and the
 * available ones, with a filter over the latter. Each grid is bound to a table through LigarGrade,
 * which makes the grid's selected row the table's current row, so code acting on the tables works
 * on what the user sees selected. The keyboard path goes from the filter field to the available
 * grid and back, letting items be picked one after another. The widgets are built in the
 * constructor, before any table is bound.
 */
#include "cliente/base/unFormSkinEditDualList.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"

namespace cliente {

TfrmFormSkinEditDualList::TfrmFormSkinEditDualList(QWidget* dono, const QString& nomeClasse)
    : TfrmFormSkinEdit(dono, nomeClasse) {
  MontarListas();
}

TfrmFormSkinEditDualList::TfrmFormSkinEditDualList(QWidget* dono, const QString& nomeClasse, int codigo,
                                                   QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, nomeClasse, codigo, std::move(valores), modo) {
  // The base has already queued the loading, but the event is delivered only once events are
  // processed, so the grids exist by the time CarregarDados runs.
  MontarListas();
}

// The models are members and die as this destructor ends, while the grids are child widgets that
// QWidget's destructor deletes later. Detaching them here keeps a grid from holding a destroyed
// model in between.
TfrmFormSkinEditDualList::~TfrmFormSkinEditDualList() {
  // The views go before their models.
  if (grdDisponiveis) grdDisponiveis->setModel(nullptr);
  if (grdSelecionados) grdSelecionados->setModel(nullptr);
}

// Clicks on "<", ">" and "Customizar" are not connected here; only the filter button gets its
// action.
void TfrmFormSkinEditDualList::MontarListas() {
  auto* corpo = new QWidget(this);
  auto* vertical = new QVBoxLayout(corpo);
  vertical->setContentsMargins(0, 0, 0, 0);

  pnlDescricao = new QWidget(corpo);
  pnlDescricao->setObjectName("pnlDescricao");
  auto* linhaNome = new QHBoxLayout(pnlDescricao);
  lblDescricao = new QLabel("Nome", pnlDescricao);
  edtDescricao = new QLineEdit(pnlDescricao);
  edtDescricao->setObjectName("edtDescricao");
  lblDescricao->setBuddy(edtDescricao);
  linhaNome->addWidget(lblDescricao);
  linhaNome->addWidget(edtDescricao);
  vertical->addWidget(pnlDescricao);

  auto* listas = new QHBoxLayout;
  grbSelecionados = new QGroupBox("Selecionados", corpo);
  grbSelecionados->setObjectName("grbSelecionados");
  auto* colunaSel = new QVBoxLayout(grbSelecionados);
  grdSelecionados = new QTableView(grbSelecionados);
  grdSelecionados->setObjectName("grdSelecionados");
  colunaSel->addWidget(grdSelecionados);

  auto* botoes = new QVBoxLayout;
  btnSelecionar = new QPushButton("<", corpo);
  btnSelecionar->setObjectName("btnSelecionar");
  btnRemover = new QPushButton(">", corpo);
  btnRemover->setObjectName("btnRemover");
  btnCustomizar = new QPushButton("Customizar", corpo);
  btnCustomizar->setObjectName("btnCustomizar");
  // Without this, a dialog's push buttons are auto-default and Enter could press one of them.
  for (auto* b : {btnSelecionar, btnRemover, btnCustomizar}) {
    b->setAutoDefault(false);
    botoes->addWidget(b);
  }
  botoes->addStretch();

  grbDisponiveis = new QGroupBox("Disponíveis", corpo);
  grbDisponiveis->setObjectName("grbDisponiveis");
  auto* colunaDisp = new QVBoxLayout(grbDisponiveis);
  pnlFiltro = new QWidget(grbDisponiveis);
  pnlFiltro->setObjectName("pnlFiltro");
  auto* linhaFiltro = new QHBoxLayout(pnlFiltro);
  linhaFiltro->setContentsMargins(0, 0, 0, 0);
  lblFiltro = new QLabel("Descrição", pnlFiltro);
  EdtFiltroNome = new QLineEdit(pnlFiltro);
  EdtFiltroNome->setObjectName("EdtFiltroNome");
  btnFiltrarDisponiveis = new QPushButton("Filtrar", pnlFiltro);
  btnFiltrarDisponiveis->setObjectName("btnFiltrarDisponiveis");
  btnFiltrarDisponiveis->setAutoDefault(false);
  linhaFiltro->addWidget(lblFiltro);
  linhaFiltro->addWidget(EdtFiltroNome);
  linhaFiltro->addWidget(btnFiltrarDisponiveis);
  grdDisponiveis = new QTableView(grbDisponiveis);
  grdDisponiveis->setObjectName("grdDisponiveis");
  colunaDisp->addWidget(pnlFiltro);
  colunaDisp->addWidget(grdDisponiveis);

  // One whole row at a time and no editing in place: a table has a single current row, and the
  // selection has to stand for it.
  for (auto* g : {grdSelecionados, grdDisponiveis}) {
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
  }
  listas->addWidget(grbSelecionados, 1);
  listas->addLayout(botoes);
  listas->addWidget(grbDisponiveis, 1);
  vertical->addLayout(listas, 1);

  // Above the save and cancel panel the base laid out.
  if (auto* base = qobject_cast<QVBoxLayout*>(layout())) base->insertWidget(0, corpo, 1);

  connect(btnFiltrarDisponiveis, &QPushButton::clicked, this, [this] { Filtrar(); });
  // The base installs the same filter again at showing; Qt keeps one entry per filter object, so
  // these keys are not handled twice.
  EdtFiltroNome->installEventFilter(this);
  grdDisponiveis->installEventFilter(this);
}

// Can be called again to change tables. The grid lets go of its old model before the assignment
// destroys it, and a null table leaves the grid empty. The table is held by plain pointer, so its
// owner must keep it alive while bound.
void TfrmFormSkinEditDualList::LigarGrade(QTableView* grade, tabelas::Tabela* tabela, tabelas::Tabela*& destino,
                                          std::unique_ptr<ModeloTabela>& modelo) {
  grade->setModel(nullptr);
  destino = tabela;
  modelo = tabela ? std::make_unique<ModeloTabela>(*tabela) : nullptr;
  if (!modelo) return;
  grade->setModel(modelo.get());
  modelo->ConfigurarColunas(*grade);
  // The grid's row is the table's current row, so the subclass's "<" and ">" read the chosen item.
  ModeloTabela* m = modelo.get();
  // setModel gives the grid a new selection model, so this connection has to be made after it and
  // at each binding.
  connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [m](const QModelIndex& atual) {
    if (atual.isValid()) m->IrParaLinha(atual.row());
  });
}

void TfrmFormSkinEditDualList::DefinirDisponiveis(tabelas::Tabela* tabela) {
  LigarGrade(grdDisponiveis, tabela, disponiveis_, modeloDisponiveis_);
}

void TfrmFormSkinEditDualList::DefinirSelecionados(tabelas::Tabela* tabela) {
  LigarGrade(grdSelecionados, tabela, selecionados_, modeloSelecionados_);
}

// With both tables open there is nothing to do. A list that is closed or was never bound makes the
// main window recreate the form by its class name; without a main window nothing happens.
void TfrmFormSkinEditDualList::AtualizarTela() {
  TfrmFormSkinEdit::AtualizarTela();
  const bool abertas = disponiveis_ && disponiveis_->Ativa() && selecionados_ && selecionados_->Ativa();
  if (abertas) return;
  auto* principal = TfrmFormSkinMDI::Principal();
  if (!principal) return;
  // A QPointer turns null if the form is destroyed, so it does not dangle should the recreation
  // delete this object.
  QPointer<TfrmFormSkin> eu(this);
  principal->RecriarFormulario(NomeClasse(), eu, nullptr, false);
}

// Moves the available list's row by `passo`, stopping at both ends: with 5 rows, from row 4 a step
// of 1 gives clamp(5, 0, 4) = 4. The focus goes to the grid even when it is empty, so later arrow
// keys are the grid's own.
void TfrmFormSkinEditDualList::MoverDisponivel(int passo) {
  grdDisponiveis->setFocus();
  if (!modeloDisponiveis_) return;
  const int linhas = modeloDisponiveis_->rowCount();
  if (linhas == 0) return;
  // Without a current cell the table's own row is the starting point, and a negative one counts as
  // 0.
  int atual = grdDisponiveis->currentIndex().isValid() ? grdDisponiveis->currentIndex().row()
                                                       : modeloDisponiveis_->LinhaAtual();
  if (atual < 0) atual = 0;
  const int destino = std::clamp(atual + passo, 0, linhas - 1);
  // An invalid index has column -1, which becomes the first column.
  const int coluna = std::max(0, grdDisponiveis->currentIndex().column());
  grdDisponiveis->setCurrentIndex(modeloDisponiveis_->index(destino, coluna));
  // currentRowChanged is not emitted when the row stays the same, as at either end, so the table
  // is positioned explicitly too.
  modeloDisponiveis_->IrParaLinha(destino);
}

// These keys are taken before the base sees them, since its Enter would only move the focus or be
// swallowed; the rest, Esc included, go on to it.
bool TfrmFormSkinEditDualList::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (alvo == EdtFiltroNome) {
      if (enter) {
        Filtrar();
        return true;
      }
      if (tecla == Qt::Key_Up || tecla == Qt::Key_Down) {
        MoverDisponivel(tecla == Qt::Key_Up ? -1 : 1);
        return true;
      }
    } else if (alvo == grdDisponiveis && enter) {
      // Enter on an available item does what "<" does, then returns to the filter for the next
      // search. In view mode the button is disabled and nothing is chosen.
      if (btnSelecionar->isEnabled()) btnSelecionar->click();
      EdtFiltroNome->setFocus();
      return true;
    }
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

}  // namespace cliente
