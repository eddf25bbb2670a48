/*
 * Edits a group of sectors by moving rows between two grids, the sectors in the group and those
 * still available. The browse form opens the edit form, which on its first show fills the filter
 * lists, opens a gis::TGrupoSetoresEdicao and puts a model over each of its two tables. The
 * buttons and filters act on that object, and the models are then reloaded to show the result.
 * Nothing is saved until actGravarExecute calls Salvar, which answers with a message when it
 * refuses.
 */
#include "cliente/gis/unGruposSetor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uMaiusculasAoDigitar.h"
#include "cliente/gis/uFonteTelas.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

namespace {

// Both name functions, so the source and the company are asked for at each call.
constexpr auto Fonte = gis::FonteTelas;
constexpr auto Empresa = gis::EmpresaTelas;

// This text is both what the user sees and the key by which PreencherFiltro finds the entry again.
constexpr const char* kTodos = "--- TODOS ---";

// A filter list: "--- TODOS ---" first (code 0), then the table's rows by description.
void PreencherFiltro(QComboBox* c, const char* tabela, bool comCodigo) {
  tabelas::Tabela t(tabela, Fonte());
  t.DefinirParametro("CODIGOEMPRESA", Empresa());
  t.Abrir();
  // Without comCodigo each entry carries code 0, so the choice can be told only by its text, as
  // AplicarFiltros does for the agenda.
  std::vector<std::pair<QString, qlonglong>> linhas{{kTodos, 0}};
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    linhas.emplace_back(QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()),
                        comCodigo ? t.ValorCampo("CODIGO").ComoInteiro() : 0);
  std::stable_sort(linhas.begin(), linhas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Clearing and filling the list would otherwise emit currentIndexChanged and apply the filters
  // with half-filled lists.
  const QSignalBlocker b(c);
  c->clear();
  for (const auto& [texto, codigo] : linhas) c->addItem(texto, codigo);
  // The sort moved this entry along with the others, so it is looked up by text and not assumed to
  // be at index 0.
  c->setCurrentIndex(c->findText(kTodos));
}

QPushButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* dica) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(nome);
  b->setToolTip(dica);
  // Keeps Enter in the description from pressing one of the move buttons.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TfrmGruposSetorBrowse::TfrmGruposSetorBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmGruposSetorBrowse", "GruposSetores.Browse") {
  setWindowTitle("Grupos de Setores");
  SetFormEdicao([](QWidget* d) { return new TfrmGruposSetorEdita(d); });
}

TfrmGruposSetorEdita::TfrmGruposSetorEdita(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmGruposSetorEdita") {
  setWindowTitle("Cadastro de Grupo de Setor");
  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  g->addWidget(new QLabel("Descrição", corpo), 0, 0);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  MaiusculasAoDigitar(edtDescricao);
  g->addWidget(edtDescricao, 0, 1, 1, 3);
  // Builds a labelled combo box in row 1. Column 2 is skipped by the callers because the move
  // buttons stand there in the row below.
  auto filtro = [&](const char* nome, const char* rotulo, int coluna) {
    auto* c = new QComboBox(corpo);
    c->setObjectName(nome);
    auto* v = new QVBoxLayout;
    v->addWidget(new QLabel(rotulo, corpo));
    v->addWidget(c);
    g->addLayout(v, 1, coluna);
    return c;
  };
  cbxMacroSetor = filtro("cbxMacroSetor", "Filtrar por Macro Setor", 0);
  cbxTipo = filtro("cbxTipo", "Filtrar por Tipo", 1);
  cbxAgenda = filtro("cbxAgenda", "Filtrar por Agenda", 3);
  auto grade = [&](QGroupBox*& caixa, QTableView*& view, const char* nome, const char* titulo, const char* nomeGrade,
                   int coluna) {
    caixa = new QGroupBox(titulo, corpo);
    caixa->setObjectName(nome);
    auto* v = new QVBoxLayout(caixa);
    view = new QTableView(caixa);
    view->setObjectName(nomeGrade);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(view);
    // The grid at column 0 spans two columns, so the layout reads: present sectors in 0 and 1,
    // buttons in 2, available sectors in 3.
    g->addWidget(caixa, 2, coluna, 1, coluna == 0 ? 2 : 1);
  };
  grade(gbPresentes, grdPresentes, "gbPresentes", "Setores Presentes", "grdPresentes", 0);
  grade(gbDisponiveis, grdDisponiveis, "gbDisponiveis", "Setores Disponiveis", "grdDisponiveis", 3);
  auto* meio = new QVBoxLayout;
  btnAdicionar = Botao(corpo, "btnAdicionar", "<", "Adiciona o setor selecionado");
  btnRemover = Botao(corpo, "btnRemover", ">", "Remove o setor selecionado");
  btnAdicionarTodos = Botao(corpo, "btnAdicionarTodos", "<<", "Adiciona todos os setores filtrados");
  btnRemoverTodos = Botao(corpo, "btnRemoverTodos", ">>", "Remove todos os setores filtrados");
  meio->addStretch();
  for (auto* b : {btnAdicionar, btnRemover, btnAdicionarTodos, btnRemoverTodos}) meio->addWidget(b);
  meio->addStretch();
  g->addLayout(meio, 2, 2);
  // The base form already has its layout; the body goes in at the top of it and takes the spare
  // height.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);

  connect(btnAdicionar, &QPushButton::clicked, this, [this] { MoverSetor(true); });
  connect(btnRemover, &QPushButton::clicked, this, [this] { MoverSetor(false); });
  connect(btnAdicionarTodos, &QPushButton::clicked, this, [this] { MoverTodos(true); });
  connect(btnRemoverTodos, &QPushButton::clicked, this, [this] { MoverTodos(false); });
  // These can fire before the group exists; AplicarFiltros returns at once in that case.
  for (auto* c : {cbxMacroSetor, cbxTipo, cbxAgenda})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { AplicarFiltros(); });
}

TfrmGruposSetorEdita::~TfrmGruposSetorEdita() {
  // The grids' models go before the engine's tables they show.
  if (grdPresentes) grdPresentes->setModel(nullptr);
  if (grdDisponiveis) grdDisponiveis->setModel(nullptr);
}

void TfrmGruposSetorEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  // A form can be shown more than once, and loading again would replace grupo_ and lose moves not
  // yet saved.
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

void TfrmGruposSetorEdita::FormShow() {
  try {
    PreencherFiltro(cbxMacroSetor, "GruposSetores.MacroSetores", true);
    PreencherFiltro(cbxTipo, "GruposSetores.TiposSetores", true);
    PreencherFiltro(cbxAgenda, "GruposSetores.Agendas", false);
    // Modo 0 is a new group and passes code 0, whatever Codigo holds; the other modes open the
    // group of Codigo.
    grupo_ = std::make_unique<gis::TGrupoSetoresEdicao>(Fonte(), Empresa(), Modo == 0 ? 0 : Codigo);
    grupo_->Abrir();
    grupo_->Selecionados().OrdenarPor("DESCRICAO");
    grupo_->Disponiveis().OrdenarPor("DESCRICAO");
    edtDescricao->setText(QString::fromStdString(grupo_->Descricao()));
    modeloPresentes_ = std::make_unique<ModeloTabela>(grupo_->Selecionados());
    modeloDisponiveis_ = std::make_unique<ModeloTabela>(grupo_->Disponiveis());
    grdPresentes->setModel(modeloPresentes_.get());
    grdDisponiveis->setModel(modeloDisponiveis_.get());
    modeloPresentes_->ConfigurarColunas(*grdPresentes);
    modeloDisponiveis_->ConfigurarColunas(*grdDisponiveis);
    Recarregar();
    if (Modo == 2) {
      // In this mode the group can be looked at but not changed. The filters stay enabled, as they
      // only affect what is listed.
      for (auto* b : {btnAdicionar, btnRemover, btnAdicionarTodos, btnRemoverTodos}) b->setEnabled(false);
      edtDescricao->setReadOnly(true);
    }
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmGruposSetorEdita.FormShow", &e);
    TratarErroConexao(e);
  }
}

void TfrmGruposSetorEdita::Recarregar() {
  if (!grupo_) return;
  // Both tables go to their first row before the models reload, so the grids and the tables start
  // from the same place.
  grupo_->Selecionados().Primeiro();
  grupo_->Disponiveis().Primeiro();
  modeloPresentes_->Recarregar();
  modeloDisponiveis_->Recarregar();
  AtualizarContagens();
}

void TfrmGruposSetorEdita::AtualizarContagens() {
  if (!grupo_) return;
  gbPresentes->setTitle(QString("%1 Setores Presentes").arg(grupo_->Selecionados().QuantidadeRegistros()));
  gbDisponiveis->setTitle(QString("%1 Setores Disponíveis").arg(grupo_->Disponiveis().QuantidadeRegistros()));
}

void TfrmGruposSetorEdita::MoverSetor(bool paraGrupo) {
  if (!grupo_) return;
  // The grid's selection is the table's current row.
  QTableView* origem = paraGrupo ? grdDisponiveis : grdPresentes;
  ModeloTabela* modelo = paraGrupo ? modeloDisponiveis_.get() : modeloPresentes_.get();
  // Without a selected cell the table keeps its own current row, and that is the row moved.
  if (origem->currentIndex().isValid()) modelo->IrParaLinha(origem->currentIndex().row());
  if (paraGrupo) {
    // An empty answer means there is nothing to tell the user; any other text is shown as it
    // comes.
    const std::string m = grupo_->MoverParaGrupo();
    if (!m.empty()) Mensagem(QString::fromStdString(m), this);
  } else {
    grupo_->MoverParaDisponiveis();
  }
  // Both models reload because a row leaves one table and enters the other. Recarregar is not used
  // here, as it would send both lists back to their first row after each move.
  modeloPresentes_->Recarregar();
  modeloDisponiveis_->Recarregar();
  AtualizarContagens();
}

void TfrmGruposSetorEdita::MoverTodos(bool paraGrupo) {
  if (!grupo_) return;
  if (paraGrupo)
    grupo_->MoverTodosParaGrupo();
  else
    grupo_->MoverTodosParaDisponiveis();
  Recarregar();
}

void TfrmGruposSetorEdita::AplicarFiltros() {
  if (!grupo_) return;
  grupo_->AplicarFiltros(cbxMacroSetor->currentData().toLongLong(), cbxTipo->currentData().toLongLong(),
                         cbxAgenda->currentText().toStdString());
  // The counts stay as they were: a filter only narrows what the grids show.
  modeloPresentes_->Recarregar();
  modeloDisponiveis_->Recarregar();
}

void TfrmGruposSetorEdita::actGravarExecute() {
  if (!grupo_) return;
  const std::string m = grupo_->Salvar(edtDescricao->text().toStdString());
  // A message means the group was not saved: the form stays open with the edits, and the cursor
  // goes to the description if that is blank.
  if (!m.empty()) {
    Mensagem(QString::fromStdString(m), this);
    if (edtDescricao->text().trimmed().isEmpty()) edtDescricao->setFocus();
    return;
  }
  // The code is read back after saving because a new group was opened with code 0. It is set
  // before done() so that whoever opened the form finds it when the dialog ends.
  Codigo = static_cast<int>(grupo_->Codigo());
  Salvou = true;
  done(QDialog::Accepted);
}

void RegistrarTelasGruposSetor() {
  // Only the browse form is registered; the edit form is created by the factory given to
  // SetFormEdicao.
  TfrmFormSkinMDI::RegistrarClasse("TfrmGruposSetorBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmGruposSetorBrowse(dono); });
}

}  // namespace cliente
