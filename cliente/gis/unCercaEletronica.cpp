/*
 * Lets the user keep a list of fences and edit one fence's description and areas. The editor holds
 * no area data in its widgets: a move button changes the engine object cerca_, and Mostrar then
 * rebuilds both grids from it. The description is different, as it stays in its line edit until
 * actGravarExecute hands it to Salvar. The engine is created in FormShow on the first show, so
 * Codigo and Modo must be set before the dialog opens. Drawing the areas is left to a replaceable
 * function that the program sets from outside.
 */
#include "cliente/gis/unCercaEletronica.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cliente/base/uMaiusculasAoDigitar.h"
#include "cliente/gis/uFonteTelas.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

namespace {

// These name the functions themselves, not their results, so the data source and the company are
// asked for at the moment of each call.
constexpr auto Fonte = gis::FonteTelas;
constexpr auto Empresa = gis::EmpresaTelas;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The parent widget owns the grid. Cells cannot be edited and one whole row is selected at a time,
// so the current row is enough to tell which area an action means. The custom context menu policy
// makes a right click emit customContextMenuRequested, which the editor's constructor connects.
QTableWidget* Grade(QWidget* pai, const char* nome, const QStringList& titulos) {
  auto* g = new QTableWidget(pai);
  g->setObjectName(nome);
  g->setColumnCount(static_cast<int>(titulos.size()));
  g->setHorizontalHeaderLabels(titulos);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->horizontalHeader()->setStretchLastSection(true);
  g->verticalHeader()->hide();
  g->setContextMenuPolicy(Qt::CustomContextMenu);
  return g;
}

// A QPushButton inside a dialog is auto-default unless told otherwise, and Enter in the
// description field could then press a move button. Switching that off keeps Enter away from these
// buttons.
QPushButton* Botao(QWidget* pai, const char* nome, const char* texto) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(nome);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// One function object shared by the whole program, built on first use. It is returned by reference
// so that the program can assign it. Until then it is empty, and calling an empty std::function
// throws, so callers test it first.
TVisualizarAreas& VisualizarAreasCerca() {
  static TVisualizarAreas v;
  return v;
}

TfrmCercaEletronicaBrowse::TfrmCercaEletronicaBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmCercaEletronicaBrowse", "CercasEletronicas.Browse") {
  setWindowTitle("Listagem de Cercas eletrônicas");
  // The browse base gets a way to create the editor rather than an editor, so a new one can be
  // built with the owner it passes in.
  SetFormEdicao([](QWidget* d) { return new TfrmCercaEletronicaEdit(d); });
}

TfrmCercaEletronicaEdit::TfrmCercaEletronicaEdit(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmCercaEletronicaEdit") {
  setWindowTitle("Cadastro de Cerca Eletrônica");
  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  g->addWidget(new QLabel("Descrição", corpo), 0, 0);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  MaiusculasAoDigitar(edtDescricao);
  g->addWidget(edtDescricao, 0, 1, 1, 3);
  g->addWidget(new QLabel("Selecionadas", corpo), 1, 0);
  g->addWidget(new QLabel("Disponíveis", corpo), 1, 2);
  lblFiltrar = new QLabel("Filtrar", corpo);
  cbxFiltro = new QComboBox(corpo);
  cbxFiltro->setObjectName("cbxFiltro");
  btnAlternarSetorMacroSetor = Botao(corpo, "btnAlternarSetorMacroSetor", "Setores");
  auto* topo = new QHBoxLayout;
  topo->addWidget(btnAlternarSetorMacroSetor);
  topo->addWidget(lblFiltrar);
  topo->addWidget(cbxFiltro, 1);
  g->addLayout(topo, 1, 3);
  grdSelecionadas = Grade(corpo, "grdSelecionadas", {"Tipo", "Descrição"});
  grdDisponiveis = Grade(corpo, "grdDisponiveis", {"Descrição"});
  g->addWidget(grdSelecionadas, 2, 0, 1, 2);
  auto* meio = new QVBoxLayout;
  btnAreaSelecionarTodos = Botao(corpo, "btnAreaSelecionarTodos", "<<");
  btnAreaSelecionar = Botao(corpo, "btnAreaSelecionar", "<");
  btnAreaRemover = Botao(corpo, "btnAreaRemover", ">");
  btnAreaRemoverTodos = Botao(corpo, "btnAreaRemoverTodos", ">>");
  meio->addStretch();
  for (auto* b : {btnAreaSelecionarTodos, btnAreaSelecionar, btnAreaRemover, btnAreaRemoverTodos}) meio->addWidget(b);
  meio->addStretch();
  g->addLayout(meio, 2, 2);
  g->addWidget(grdDisponiveis, 2, 3);
  btnVisualizarAreasSelecionadas = Botao(corpo, "btnVisualizarAreasSelecionadas", "Visualizar Todas");
  g->addWidget(btnVisualizarAreasSelecionadas, 3, 0);
  // The body goes above what the base class has already put in its vertical layout, and the
  // stretch of 1 gives it the spare height.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
  // The filter applies to sectors, and FormShow starts with the macro-sectors, so it begins hidden
  // until the switch button is used.
  lblFiltrar->hide();
  cbxFiltro->hide();

  connect(btnAlternarSetorMacroSetor, &QPushButton::clicked, this, [this] { btnAlternarSetorMacroSetorClick(); });
  connect(btnAreaSelecionar, &QPushButton::clicked, this, [this] { btnAreaSelecionarClick(); });
  connect(btnAreaSelecionarTodos, &QPushButton::clicked, this, [this] { btnAreaSelecionarTodosClick(); });
  connect(btnAreaRemover, &QPushButton::clicked, this, [this] { btnAreaRemoverClick(); });
  connect(btnAreaRemoverTodos, &QPushButton::clicked, this, [this] { btnAreaRemoverTodosClick(); });
  connect(btnVisualizarAreasSelecionadas, &QPushButton::clicked, this,
          [this] { btnVisualizarAreasSelecionadasClick(); });
  connect(grdDisponiveis, &QTableWidget::cellDoubleClicked, this, [this] { btnAreaSelecionarClick(); });
  connect(grdSelecionadas, &QTableWidget::cellDoubleClicked, this, [this] { btnAreaRemoverClick(); });
  // The index is -1 when the combo has no current item, and cerca_ is null before FormShow;
  // neither case has anything to filter. The sector filter goes by the code kept in the item's
  // data, not by its position or text.
  connect(cbxFiltro, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!cerca_ || i < 0) return;
    cerca_->FiltrarSetores(cbxFiltro->itemData(i).toLongLong());
    Mostrar();
  });
  for (QTableWidget* grade : {grdSelecionadas, grdDisponiveis})
    connect(grade, &QWidget::customContextMenuRequested, this, [this, grade](const QPoint& p) {
      // The menu only over a grid with rows.
      if (grade->rowCount() == 0) return;
      QMenu menu(this);
      // The row is settled before the menu opens: the current one, or the first when none is
      // current. The action captures that number, so it does not depend on the selection at the
      // time of the choice.
      const int linha = grade->currentRow() < 0 ? 0 : grade->currentRow();
      menu.addAction("Visualizar", this, [this, grade, linha] { VisualizarLinha(grade, linha); });
      menu.exec(grade->viewport()->mapToGlobal(p));
    });
}

TfrmCercaEletronicaEdit::~TfrmCercaEletronicaEdit() = default;

// Qt sends a show event every time the dialog becomes visible, for instance after being hidden.
// mostrado_ limits the load to the first one, so later shows do not replace the engine and lose
// unsaved moves.
void TfrmCercaEletronicaEdit::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

// Creates the engine for Codigo, opens it and fills the widgets from it. A failure is logged if a
// log is set and then goes to the connection error handler, so no exception leaves the show event.
void TfrmCercaEletronicaEdit::FormShow() {
  try {
    cerca_ = std::make_unique<gis::TCercaEdicao>(Fonte(), Empresa(), Codigo);
    cerca_->Abrir();
    edtDescricao->setText(Q(cerca_->Descricao()));
    {
      // Clearing and filling the combo changes its current index, which would run the filter
      // handler on a half-filled list. The blocker ends with this inner block, so later choices by
      // the user are reported again.
      const QSignalBlocker b(cbxFiltro);
      cbxFiltro->clear();
      for (const auto& f : cerca_->Filtro) cbxFiltro->addItem(Q(f.Descricao), QVariant::fromValue<qlonglong>(f.Codigo));
      cbxFiltro->setCurrentIndex(0);
    }
    cerca_->ExibirMacroSetores();
    Mostrar();
    if (Modo == 2) {
      for (auto* b : {btnAreaSelecionarTodos, btnAreaSelecionar, btnAreaRemover, btnAreaRemoverTodos})
        b->setEnabled(false);
      edtDescricao->setReadOnly(true);
    }
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmCercaEletronicaEdit.FormShow", &e);
    TratarErroConexao(e);
  }
}

// Redraws both grids from the engine and must follow any change to it. Row i of grdSelecionadas is
// entry i of Selecionadas, and removal and viewing use the row as that index, so the grid must not
// be sorted or filtered on its own.
void TfrmCercaEletronicaEdit::Mostrar() {
  if (!cerca_) return;
  grdSelecionadas->setRowCount(static_cast<int>(cerca_->Selecionadas.size()));
  for (size_t i = 0; i < cerca_->Selecionadas.size(); ++i) {
    const auto& a = cerca_->Selecionadas[i];
    grdSelecionadas->setItem(static_cast<int>(i), 0, new QTableWidgetItem(Q(a.TipoArea)));
    grdSelecionadas->setItem(static_cast<int>(i), 1, new QTableWidgetItem(Q(a.Descricao)));
  }
  const auto disponiveis = cerca_->Disponiveis();
  grdDisponiveis->setRowCount(static_cast<int>(disponiveis.size()));
  for (size_t i = 0; i < disponiveis.size(); ++i) {
    auto* item = new QTableWidgetItem(Q(disponiveis[i].Descricao));
    // The area's code travels with its row, so btnAreaSelecionarClick can pass the code to the
    // engine without looking the row up again.
    item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(disponiveis[i].Codigo));
    grdDisponiveis->setItem(static_cast<int>(i), 0, item);
  }
  // A grid with rows gets a current row if it has none, so the move buttons work at once. An
  // existing current row is left alone, which lets the user go on from the same place.
  if (grdDisponiveis->rowCount() > 0 && grdDisponiveis->currentRow() < 0) grdDisponiveis->setCurrentCell(0, 0);
  if (grdSelecionadas->rowCount() > 0 && grdSelecionadas->currentRow() < 0) grdSelecionadas->setCurrentCell(0, 0);
}

// The button's caption names the list that the next click will bring, not the one on show: with
// macro-sectors displayed it reads "Setores".
void TfrmCercaEletronicaEdit::btnAlternarSetorMacroSetorClick() {
  if (!cerca_) return;
  if (cerca_->ModoMacroSetor) {
    cerca_->ExibirSetores();
    btnAlternarSetorMacroSetor->setText("Macro Setores");
  } else {
    cerca_->ExibirMacroSetores();
    btnAlternarSetorMacroSetor->setText("Setores");
  }
  lblFiltrar->setVisible(!cerca_->ModoMacroSetor);
  cbxFiltro->setVisible(!cerca_->ModoMacroSetor);
  // The current row belonged to the list just replaced. Clearing it makes Mostrar start the new
  // list at its first row.
  grdDisponiveis->setCurrentCell(-1, -1);
  Mostrar();
}

// The engine's check returns a message, and an empty one means the text is accepted. Adding areas
// and saving both pass through here; removing areas does not.
bool TfrmCercaEletronicaEdit::DescricaoPreenchida() {
  const std::string m = gis::TCercaEdicao::DescricaoPreenchida(edtDescricao->text().toStdString());
  if (m.empty()) return true;
  Mensagem(Q(m), this);
  edtDescricao->setFocus();
  return false;
}

void TfrmCercaEletronicaEdit::btnAreaSelecionarClick() {
  if (!cerca_ || !DescricaoPreenchida()) return;
  const int linha = grdDisponiveis->currentRow();
  if (linha < 0 || linha >= grdDisponiveis->rowCount()) return;
  cerca_->SelecionarArea(grdDisponiveis->item(linha, 0)->data(Qt::UserRole).toLongLong());
  Mostrar();
}

void TfrmCercaEletronicaEdit::btnAreaSelecionarTodosClick() {
  if (!cerca_ || !DescricaoPreenchida()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  cerca_->SelecionarTodas();
  QApplication::restoreOverrideCursor();
  Mostrar();
}

// The grid row is used directly as the index into Selecionadas, hence the check against the list's
// size. The current cell is cleared afterwards so that Mostrar selects the first remaining row.
void TfrmCercaEletronicaEdit::btnAreaRemoverClick() {
  if (!cerca_) return;
  const int linha = grdSelecionadas->currentRow();
  if (linha < 0 || linha >= static_cast<int>(cerca_->Selecionadas.size())) return;
  cerca_->RemoverArea(static_cast<size_t>(linha));
  grdSelecionadas->setCurrentCell(-1, -1);
  Mostrar();
}

// Takes the front entry off until the list is empty, so it relies on RemoverArea shrinking
// Selecionadas on each call. The grids are redrawn once at the end, not per area.
void TfrmCercaEletronicaEdit::btnAreaRemoverTodosClick() {
  if (!cerca_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  while (!cerca_->Selecionadas.empty()) cerca_->RemoverArea(0);
  QApplication::restoreOverrideCursor();
  Mostrar();
}

void TfrmCercaEletronicaEdit::VisualizarLinha(QTableWidget* grade, int linha) {
  if (!cerca_ || linha < 0 || linha >= grade->rowCount() || !VisualizarAreasCerca()) return;
  if (grade == grdSelecionadas) {
    const auto& a = cerca_->Selecionadas.at(static_cast<size_t>(linha));
    VisualizarAreasCerca()(this, Q(a.Descricao),
                           {{static_cast<int>(a.CodigoMacroSetor), static_cast<int>(a.CodigoSetor)}});
    return;
  }
  // Mostrar fills the grid from this same call, so the row number is valid as an index here. The
  // local variable keeps the list alive while a refers into it.
  const auto disponiveis = cerca_->Disponiveis();
  const auto& a = disponiveis.at(static_cast<size_t>(linha));
  // Codigo means a macro-sector or a sector depending on the mode. Macro-sector 7 gives {7, 0},
  // the whole of it; sector 12 inside macro-sector 7 gives {7, 12}. Selected areas need no such
  // choice, as they carry both codes.
  const std::pair<int, int> area = cerca_->ModoMacroSetor
                                       ? std::pair{static_cast<int>(a.Codigo), 0}
                                       : std::pair{static_cast<int>(a.CodigoMacroSetor), static_cast<int>(a.Codigo)};
  VisualizarAreasCerca()(this, Q(a.Descricao), {area});
}

// Sends the areas of the whole fence in a single call, including changes not saved yet, since they
// come from the engine's list. The title uses the text now in the field.
void TfrmCercaEletronicaEdit::btnVisualizarAreasSelecionadasClick() {
  if (!cerca_ || cerca_->Selecionadas.empty()) {
    Mensagem("Não há dados para visualizar.", this);
    return;
  }
  std::vector<std::pair<int, int>> areas;
  for (const auto& a : cerca_->Selecionadas)
    areas.emplace_back(static_cast<int>(a.CodigoMacroSetor), static_cast<int>(a.CodigoSetor));
  if (VisualizarAreasCerca()) VisualizarAreasCerca()(this, "Cerca " + edtDescricao->text(), areas);
}

void TfrmCercaEletronicaEdit::actGravarExecute() {
  if (!cerca_ || !DescricaoPreenchida()) return;
  auto* dm = ServicosListas().Modulo;
  // Salvar returns an empty text on success and a message otherwise. The callback receives the
  // fence's code and asks the main module to reload that fence; without a module there is nobody
  // to ask, so it returns.
  const std::string m = cerca_->Salvar(edtDescricao->text().toStdString(), [this, dm](int64_t codigo) {
    if (!dm) return;
    if (dm->Debug()) Mensagem("HouveAlteracaoCerca", this);
    dm->SolicitarRecarregarCerca(static_cast<int32_t>(codigo));
  });
  if (!m.empty()) {
    Mensagem(Q(m), this);
    edtDescricao->setFocus();
    return;
  }
  // Codigo is taken back from the engine after the save, so that whoever opened the dialog can
  // read the fence's code. It and Salvou are set before done ends the dialog.
  Codigo = static_cast<int>(cerca_->Codigo());
  Salvou = true;
  done(QDialog::Accepted);
}

// Ties the class name to a factory, so the list can be created by name. The editor is not
// registered because the list creates it.
void RegistrarTelasCercaEletronica() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmCercaEletronicaBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmCercaEletronicaBrowse(dono); });
}

}  // namespace cliente
