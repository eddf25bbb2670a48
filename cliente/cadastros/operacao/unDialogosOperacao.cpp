/*
 * Builds three dialogs whose results the opener reads back after they close. The bands dialog
 * works directly on a table handed to it, shown through a model that is reloaded after each
 * change, so ExibirFaixas has to run before its buttons do anything. The agenda dialog fills its
 * list on first show from codes set beforehand and answers through two getters. The telemetry
 * dialog holds two dependent choices and writes them to its public fields just before it accepts.
 */
#include "cliente/cadastros/operacao/unDialogosOperacao.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

namespace {

// The dialog's buttons at the right of their row.
QHBoxLayout* Botoes(std::initializer_list<QPushButton*> botoes) {
  // The stretch goes in first and takes the spare width, which pushes the buttons right in the
  // order given. The row has no parent until the caller's addLayout adopts it.
  auto* h = new QHBoxLayout;
  h->addStretch();
  for (auto* b : botoes) h->addWidget(b);
  return h;
}

// The parent owns the button and deletes it; the object name makes it reachable by findChild and
// style sheets.
QPushButton* Botao(QWidget* dono, const char* nome, const char* legenda) {
  auto* b = new QPushButton(legenda, dono);
  b->setObjectName(nome);
  return b;
}

}  // namespace

TfrmOperacoesFaixa::TfrmOperacoesFaixa(QWidget* dono) : TfrmFormSkin(dono, "TfrmOperacoesFaixa") {
  setWindowTitle("Customização de Faixas");
  auto* v = new QVBoxLayout(this);
  btnMais = Botao(this, "btnMais", "+");
  btnMenos = Botao(this, "btnMenos", "-");
  btnS = Botao(this, "btnS", "S");
  btnC = Botao(this, "btnC", "C");
  auto* barra = new QHBoxLayout;
  for (auto* b : {btnMais, btnMenos, btnS, btnC}) barra->addWidget(b);
  barra->addStretch();
  v->addLayout(barra);
  grdFaixas = new QTableView(this);
  grdFaixas->setObjectName("grdFaixas");
  // The filter sees a key before the grid handles it, so a change of edit triggers already applies
  // to that same key press.
  grdFaixas->installEventFilter(this);
  v->addWidget(grdFaixas, 1);
  btnSalvar = Botao(this, "btnSalvar", "Salvar");
  v->addLayout(Botoes({btnSalvar}));
  connect(btnMais, &QPushButton::clicked, this, [this] { Mais(); });
  connect(btnMenos, &QPushButton::clicked, this, [this] { Menos(); });
  connect(btnS, &QPushButton::clicked, this, [this] { Gravar(); });
  // "C" has nothing to undo of its own: the opener cancels the table when the dialog is cancelled.
  connect(btnSalvar, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmOperacoesFaixa::~TfrmOperacoesFaixa() = default;

// Keeps a pointer to the caller's table, which must therefore outlive its use here. Pointer and
// model are set together, so a non-null faixas_ implies a model; Mais and Menos rely on that. The
// cursor is moved only in an open table that has rows.
void TfrmOperacoesFaixa::ExibirFaixas(tabelas::Tabela& faixas) {
  faixas_ = &faixas;
  modelo_ = std::make_unique<ModeloTabela>(faixas);
  grdFaixas->setModel(modelo_.get());
  if (faixas.Ativa() && !faixas.Vazia()) faixas.Primeiro();
}

void TfrmOperacoesFaixa::Mais() {
  if (!faixas_) return;
  faixas_->Acrescentar();
  modelo_->Recarregar();
}

// With no table given or no row to delete this does nothing.
void TfrmOperacoesFaixa::Menos() {
  if (!faixas_ || faixas_->Vazia()) return;
  faixas_->Excluir();
  modelo_->Recarregar();
}

// Posts the current row only if it is being edited. The model is reloaded either way, so the grid
// shows the table's state even when nothing was posted.
void TfrmOperacoesFaixa::Gravar() {
  if (faixas_ && EmEdicao(*faixas_)) faixas_->Gravar();
  if (modelo_) modelo_->Recarregar();
}

bool TfrmOperacoesFaixa::eventFilter(QObject* alvo, QEvent* e) {
  // Rows come only from "+": moving past the last row, Insert, or Tab out of the last column
  // switch editing off; any other key switches it on again.
  if (alvo == grdFaixas && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Before ExibirFaixas there may be no model, so that is tested first. With four columns, Tab
    // in column 3 counts as leaving the last one, while Tab in column 2 does not.
    const bool ultimaColuna =
        grdFaixas->model() && grdFaixas->currentIndex().column() == grdFaixas->model()->columnCount() - 1;
    // Down switches editing off from whichever row is current; only for Tab does the position
    // matter.
    const bool desliga =
        k->key() == Qt::Key_Down || k->key() == Qt::Key_Insert || (k->key() == Qt::Key_Tab && ultimaColuna);
    grdFaixas->setEditTriggers(desliga ? QAbstractItemView::NoEditTriggers
                                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                             QAbstractItemView::AnyKeyPressed);
  }
  // The key is passed on rather than consumed, so it still moves the selection; only the way
  // editing starts has changed.
  return TfrmFormSkin::eventFilter(alvo, e);
}

TfrmProgramacaoSetor::TfrmProgramacaoSetor(QWidget* dono) : TfrmFormSkin(dono, "TfrmProgramacaoSetor") {
  setWindowTitle("Escolha a agenda para o setor selecionado");
  auto* v = new QVBoxLayout(this);
  cbxProgramacaoAgenda = new QComboBox(this);
  cbxProgramacaoAgenda->setObjectName("cbxProgramacaoAgenda");
  v->addWidget(cbxProgramacaoAgenda);
  btnOk = Botao(this, "btnOk", "OK");
  btnCancelar = Botao(this, "btnCancelar", "Cancelar");
  v->addLayout(Botoes({btnOk, btnCancelar}));
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Loading waits for the first show because CodigoOperacao and CodigoAgenda are set after
// construction. Later shows skip it, which keeps the user's choice.
void TfrmProgramacaoSetor::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (!carregado_) Carregar();
}

// May also be called before the dialog is shown; the flag then stops showEvent from loading again.
// Each entry carries its agenda code as item data, by which CodigoAgenda is looked up. A code that
// is not in the list gives index -1, so the dialog opens with no choice then too.
void TfrmProgramacaoSetor::Carregar() {
  carregado_ = true;
  cbxProgramacaoAgenda->clear();
  tabelas::Tabela t("ProgramacaoEntrega.Browse", FonteCadastros());
  t.DefinirParametro("CODIGOOPERACOES", tabelas::Valor(static_cast<long long>(CodigoOperacao)));
  t.DefinirParametro("TIPOPERIODO", tabelas::Valor("A"));
  t.Abrir();
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    cbxProgramacaoAgenda->addItem(QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()),
                                  static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
  t.Fechar();
  // A sector without an agenda starts with no choice.
  cbxProgramacaoAgenda->setCurrentIndex(CodigoAgenda == -1 ? -1 : cbxProgramacaoAgenda->findData(CodigoAgenda));
}

// Answers -1 for no choice, the same value CodigoAgenda uses for a sector without an agenda.
int TfrmProgramacaoSetor::CodigoSelecionado() const {
  return cbxProgramacaoAgenda->currentIndex() < 0 ? -1 : cbxProgramacaoAgenda->currentData().toInt();
}

QString TfrmProgramacaoSetor::DescricaoSelecionada() const {
  return cbxProgramacaoAgenda->currentIndex() < 0 ? QString() : cbxProgramacaoAgenda->currentText();
}

// Refuses to close without a choice, so after an accepted OK CodigoSelecionado gives the code of a
// listed agenda.
void TfrmProgramacaoSetor::btnOkClick() {
  if (cbxProgramacaoAgenda->currentIndex() < 0) {
    Mensagem("Escolha uma programação de agenda.", this);
    return;
  }
  accept();
}

TfrmFiltroTelemetria::TfrmFiltroTelemetria(QWidget* dono) : TfrmFormSkin(dono, "TfrmFiltroTelemetria") {
  setWindowTitle("Filtro Telemetria");
  auto* g = new QGridLayout;
  g->addWidget(new QLabel("Tipo", this), 0, 0);
  cmbTipo = new QComboBox(this);
  cmbTipo->setObjectName("cmbTipo");
  cmbTipo->addItems({"Alarme/Telemetria", "Cercas"});
  // Filling an empty combo box selects its first item. Without this reset an untouched field would
  // pass the check in btnOkClick.
  cmbTipo->setCurrentIndex(-1);
  g->addWidget(cmbTipo, 0, 1);
  lblTipoTelemetria = new QLabel("Informe o Tipo de Telemetria", this);
  g->addWidget(lblTipoTelemetria, 1, 0);
  cmbTipoTelemetria = new QComboBox(this);
  cmbTipoTelemetria->setObjectName("cmbTipoTelemetria");
  cmbTipoTelemetria->addItems({"VEÍCULO", "MOTORISTA", "AGRUPAMENTO_1", "AGRUPAMENTO_2"});
  cmbTipoTelemetria->setCurrentIndex(-1);
  g->addWidget(cmbTipoTelemetria, 1, 1);
  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  btnOk = Botao(this, "btnOk", "Ok");
  btnCancelar = Botao(this, "btnCancelar", "Cancelar");
  v->addLayout(Botoes({btnOk, btnCancelar}));
  connect(cmbTipo, &QComboBox::currentIndexChanged, this, [this](int i) {
    // A fence link has no telemetry field.
    const bool cercas = i == 1;
    // The choice is cleared, not just disabled: going from type 0 to 1 and back leaves the field
    // empty, and it must be chosen again.
    if (cercas) cmbTipoTelemetria->setCurrentIndex(-1);
    cmbTipoTelemetria->setEnabled(!cercas);
    lblTipoTelemetria->setEnabled(!cercas);
  });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFiltroTelemetria::btnOkClick() {
  if (cmbTipo->currentIndex() < 0) {
    Mensagem("O campo \"Tipo\" deve ser preenchido", this);
    cmbTipo->setFocus();
    return;
  }
  // The telemetry field is required only for type 0; for type 1 it is disabled and empty.
  if (cmbTipo->currentIndex() == 0 && cmbTipoTelemetria->currentIndex() < 0) {
    Mensagem("O campo \"Tipo de Telemetria\" deve ser preenchido.", this);
    cmbTipoTelemetria->setFocus();
    return;
  }
  // The results are written only once both checks have passed, so a cancelled dialog leaves them
  // as they were. List positions 0 to 3 become 1 to 4: "MOTORISTA" at position 1 gives 2.
  TipoVinculacao = cmbTipo->currentIndex();
  CampoTelemetria = TipoVinculacao == 1 ? -1 : cmbTipoTelemetria->currentIndex() + 1;
  accept();
}

}  // namespace cliente
