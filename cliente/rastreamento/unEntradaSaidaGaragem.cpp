/*
 * Shows a day's vehicles in a filterable grid, each judged against the garage list. The
 * constructor builds the widgets and starts a refresh, which opens the queries on the main thread,
 * empties the local table and lets a worker queue two steps back to that thread: the garage list
 * first, then the rows, which need it. The filter lives in the local table and is put back after
 * each refill. The column list is shared by the chooser, the header and the settings, and header
 * signals are blocked while code rearranges it. Filter choices are read on the first show and
 * written when the form is asked to close.
 */
#include "cliente/rastreamento/unEntradaSaidaGaragem.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/uEntradaSaidaGaragemImpressao.h"
#include "cliente/impressao/uRelatorio.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace {

using tabelas::DefCampo;
using tabelas::Tabela;
using tabelas::TipoCampo;
using tabelas::Valor;

// Set by the constructor and cleared by the destructor; the factory uses it to hand back the open
// form instead of building a second one.
TFrmEntradaSaidaGaragem* gInstancia = nullptr;

QString Q(const std::string& s) { return QString::fromStdString(s); }
// Null becomes an empty string, so callers can test for "no value" with empty() alone.
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
std::string Maiusculas(std::string s) {
  // The cast to unsigned char matters: toupper on a negative char is undefined. It works byte by
  // byte, so it suits plain field names and not accented text.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Section for the filter choices only. The column list uses the same text as a key, but inside the
// section "Colunas".
const char* const kSecao = "EntradaSaidaGaragemNovo";

// Largura is counted in average characters and also decides choice: above 1 the field is offered
// in the chooser. Visivel only puts it in the default set. So VELOCIDADE (12, false) can be chosen
// but starts hidden, while CODIGO (1, false) is not offered.
struct TCampoGrade {
  const char* Nome;
  TipoCampo Tipo;
  int Tamanho;
  const char* Rotulo;
  int Largura;
  bool Visivel;
};
// The order here is the order of the local table's fields and so of the grid's logical columns.
// The names are matched with the vehicle query's fields when rows are copied, and are what the
// settings store, so renaming one affects both.
const TCampoGrade kCampos[] = {
    {"CODIGO", TipoCampo::Inteiro, 0, "Código", 1, false},
    {"IDENTIFICADOR", TipoCampo::Texto, 10, "Identificador", 12, true},
    {"PLACA", TipoCampo::Texto, 10, "Placa", 10, true},
    {"DESCRICAO", TipoCampo::Texto, 250, "Descrição", 40, true},
    {"CODIGOAVLS", TipoCampo::Inteiro, 0, "Cód. ZORO", 1, false},
    {"CODIGOTECLADO", TipoCampo::Inteiro, 0, "Cód. Teclado", 1, false},
    {"NUMEROSERIE", TipoCampo::Texto, 12, "Nº de Série", 12, false},
    {"STATUS_IGNICAO", TipoCampo::Texto, 1, "Status Ignição", 1, false},
    {"CONECTADO", TipoCampo::Texto, 1, "Conectado", 1, false},
    {"TEXTO_IGNICAO", TipoCampo::Texto, 12, "Txt ignição", 1, false},
    {"TEXTO_CONECTADO", TipoCampo::Texto, 12, "Txt conectado", 1, false},
    {"DATAHORA", TipoCampo::DataHora, 0, "Data/Hora", 18, true},
    {"VELOCIDADE", TipoCampo::Inteiro, 0, "Velocidade", 12, false},
    {"CODIGOGRUPOCONTROLE", TipoCampo::Inteiro, 0, "Cód. grupo controle", 1, false},
    {"GRUPOCONTROLE", TipoCampo::Texto, 42, "Grupo de controle", 40, false},
    {"CODIGOOPERACAO", TipoCampo::Inteiro, 0, "Cód. Operação", 1, false},
    {"OPERACAO", TipoCampo::Texto, 250, "Operação", 30, true},
    {"LATITUDE", TipoCampo::Inteiro, 0, "Latitude", 1, false},
    {"LONGITUDE", TipoCampo::Inteiro, 0, "Longitude", 1, false},
    {"LOGRADOURO", TipoCampo::Texto, 134, "Logradouro", 1, false},
    {"CODIGOTIPO", TipoCampo::Inteiro, 0, "Cód. Tipo", 1, false},
    {"MAXREGISTROSDISTANCIAS", TipoCampo::Inteiro, 0, "Max Reg Dist", 1, false},
    {"MANUTENCAO", TipoCampo::Texto, 1, "Manutenção", 1, false},
    {"CODIGOTURNO", TipoCampo::Inteiro, 0, "Cód. Turno", 1, false},
    {"TURNO", TipoCampo::Texto, 15, "Turno", 15, true},
    {"LATITUDEREALIZADO", TipoCampo::Inteiro, 0, "Latitude Realizado", 1, false},
    {"LONGITUDEREALIZADO", TipoCampo::Inteiro, 0, "Longitude Realizado", 1, false},
    {"CODIGOSETOR", TipoCampo::Inteiro, 0, "Cód. Setor", 1, false},
    {"DESCRICAOSETOR", TipoCampo::Texto, 15, "Setor", 15, true},
    {"CODIGOSTATUSSETOR", TipoCampo::Inteiro, 0, "Cód. Status Setor", 1, false},
    {"DESCRSTATUSSETOR", TipoCampo::Texto, 64, "Última atividade", 30, true},
    {"EMGARAGEM", TipoCampo::Texto, 1, "Em Garagem", 1, false},
    {"NOMEGARAGEM", TipoCampo::Texto, 255, "Garagem", 30, true},
    {"CODIGOGARAGEM", TipoCampo::Inteiro, 0, "Cód. Garagem", 1, false},
    {"INCOFORMIDADE", TipoCampo::Texto, 50, "Incoformidade", 40, true},
};

// A value as the grid's field keeps it.
Valor ComoCampo(TipoCampo tipo, const Valor& v) {
  // Null passes through untouched, so a missing value does not turn into 0 or an empty text.
  if (v.Nulo()) return v;
  switch (tipo) {
    case TipoCampo::Texto: return v.ETexto() ? v : Valor(v.ComoTexto());
    case TipoCampo::Inteiro:
      // Text arriving for an integer field is parsed, with 0 as the fallback: "12" is stored as
      // 12. A value that is not text goes in as it came.
      return v.ETexto() ? Valor(static_cast<long long>(rastreamento::LerInteiroConfiguracao(v.T(), 0))) : v;
    default: return v;
  }
}

// The grid's model: the nonconformity cell of a row with a sector red or green.
class ModeloGaragem : public ModeloTabela {
public:
  using ModeloTabela::ModeloTabela;
  // Only the background of the INCOFORMIDADE column is decided here; other roles and columns go to
  // the base model. A row with a blank sector gets no colour, one with a sector and an empty
  // nonconformity is green, and one with any nonconformity text is red.
  QVariant data(const QModelIndex& i, int papel) const override {
    if (papel == Qt::BackgroundRole && i.isValid() && Campo(i.column()) == "INCOFORMIDADE") {
      auto& t = Tabela();
      const int linha = i.row() + 1;
      if (plataforma::Aparar(Texto(t.ValorNaLinha(linha, t.IndiceCampo("DESCRICAOSETOR")))).empty()) return {};
      const bool inconforme = !Texto(t.ValorNaLinha(linha, t.IndiceCampo("INCOFORMIDADE"))).empty();
      return QColor(inconforme ? Qt::red : Qt::green);
    }
    return ModeloTabela::data(i, papel);
  }
};

}  // namespace

// ---------------------------------------------------------------- column chooser

TfrmColunasSelecaoEntradaSaidaGaragem::TfrmColunasSelecaoEntradaSaidaGaragem(QWidget* dono, Tabela& grade,
                                                                             std::vector<std::string>& visiveis)
    : TfrmFormSkin(dono, "TfrmColunasSelecaoEntradaSaidaGaragem"), visiveis_(visiveis) {
  // visiveis is held by reference, so it is the caller's own list that OK rewrites; until then the
  // dialog only reads it.
  setWindowTitle("Colunas");
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel("Selecione as colunas que deseja que fiquem visíveis.", this));
  lstColunas = new QListWidget(this);
  lstColunas->setObjectName("lstColunas");
  v->addWidget(lstColunas);
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  v->addWidget(btnOK);
  for (const auto& c : grade.Campos()) {
    if (c.Largura <= 1) continue;
    // nomes_ and the list widget grow together, so row i of the list is always nomes_[i]. Sorting
    // the list or skipping one of the two would make the checks apply to the wrong fields.
    nomes_.push_back(Maiusculas(c.Nome));
    // The labels are words with accents ("Saída"): in capitals whole, not byte by byte.
    auto* item = new QListWidgetItem(Q(plataforma::MaiusculasPt(c.Rotulo)), lstColunas);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool mostrado = std::find(visiveis.begin(), visiveis.end(), nomes_.back()) != visiveis.end();
    item->setCheckState(mostrado ? Qt::Checked : Qt::Unchecked);
  }
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  AplicarSkin(this);
}

// With PLACA, TURNO, OPERACAO visible, unchecking TURNO and checking VELOCIDADE gives PLACA,
// OPERACAO, VELOCIDADE. Several newly checked columns are appended in the order of the list.
void TfrmColunasSelecaoEntradaSaidaGaragem::btnOKClick() {
  // Those kept stay in their places; those checked now go to the end.
  std::vector<std::string> novos;
  for (const auto& n : visiveis_) {
    const auto it = std::find(nomes_.begin(), nomes_.end(), n);
    // A visible name that has no row in the list cannot be unchecked, so it is kept. Testing for
    // that first also prevents asking the list for an item past its end.
    if (it == nomes_.end() || lstColunas->item(static_cast<int>(it - nomes_.begin()))->checkState() == Qt::Checked)
      novos.push_back(n);
  }
  for (int i = 0; i < lstColunas->count(); ++i)
    if (lstColunas->item(i)->checkState() == Qt::Checked &&
        std::find(novos.begin(), novos.end(), nomes_[i]) == novos.end())
      novos.push_back(nomes_[i]);
  visiveis_ = std::move(novos);
  accept();
}

// ---------------------------------------------------------------- the screen

TFrmEntradaSaidaGaragem* TFrmEntradaSaidaGaragem::Instancia() { return gInstancia; }

// The order of the last steps matters: the local table gets its fields, the model is built on it,
// and only then does ThreadStart run, because it reloads the model. The lookups are filled before
// the constructor returns, but the rows arrive later, from the event loop.
TFrmEntradaSaidaGaragem::TFrmEntradaSaidaGaragem(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TFrmEntradaSaidaGaragem"),
      qryTurnos("EntradaSaidaGaragem.Periodos", dm.RemoteAdapterDB()),
      qryOperacoes("EntradaSaidaGaragem.Operacoes", dm.RemoteAdapterDB()),
      qryStatus("EntradaSaidaGaragem.OperacaoStatusSetores", dm.RemoteAdapterDB()),
      qrySetores("EntradaSaidaGaragem.Setores", dm.RemoteAdapterDB()),
      qryGaragens("EntradaSaidaGaragem.Garagens", dm.RemoteAdapterDB()),
      qryVeiculos("EntradaSaidaGaragem.Veiculos", dm.RemoteAdapterDB()),
      dm_(dm) {
  gInstancia = this;
  setWindowTitle("Entrada e Saída de Garagem");
  auto* v = new QVBoxLayout(this);
  auto* filtros = new QHBoxLayout;
  // Makes one titled combo and adds it to the filter row, so the order of the calls below is the
  // order on screen. The object name is also the settings key under which the choice is saved.
  auto lookup = [&](const char* titulo, const char* nome) {
    auto* g = new QGroupBox(titulo, this);
    auto* l = new QVBoxLayout(g);
    auto* c = new QComboBox(g);
    c->setObjectName(nome);
    l->addWidget(c);
    filtros->addWidget(g, 1);
    return c;
  };
  lkbTurnos = lookup("Turno", "lkbTurnos");
  lkbOperacao = lookup("Operação", "lkbOperacao");
  lkbSetores = lookup("Setor", "lkbSetores");
  lkbGaragens = lookup("Garagem", "lkbGaragens");
  lkbStatus = lookup("Última atividade", "lkbStatus");
  {
    auto* g = new QGroupBox("Localização", this);
    auto* l = new QVBoxLayout(g);
    rggLocalizacao = new QButtonGroup(this);
    rggLocalizacao->setObjectName("rggLocalizacao");
    // The ids follow the order of the texts. FiltraVeiculos tests them and the settings store
    // them, so a reordering would change the meaning of saved choices.
    int i = 0;
    for (const char* t : {"Todos", "Dentro da garagem", "Fora da garagem"}) {
      auto* r = new QRadioButton(t, g);
      rggLocalizacao->addButton(r, i++);
      l->addWidget(r);
    }
    rggLocalizacao->button(0)->setChecked(true);
    filtros->addWidget(g, 1);
  }
  {
    auto* g = new QGroupBox("Pesquisar", this);
    auto* l = new QVBoxLayout(g);
    edtFiltro = new QLineEdit(g);
    edtFiltro->setObjectName("edtFiltro");
    btnFiltrarGrade = new QPushButton("Filtrar Grade", g);
    btnFiltrarGrade->setObjectName("btnFiltrarGrade");
    // Enter in the search box already filters through returnPressed; as an auto-default button of
    // a dialog this one could be pressed by the same key and filter again.
    btnFiltrarGrade->setAutoDefault(false);
    l->addWidget(edtFiltro);
    l->addWidget(btnFiltrarGrade);
    filtros->addWidget(g, 1);
  }
  v->addLayout(filtros);
  grdVeiculos = new QTableView(this);
  grdVeiculos->setObjectName("grdVeiculos");
  grdVeiculos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdVeiculos->setSelectionMode(QAbstractItemView::SingleSelection);
  grdVeiculos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdVeiculos->horizontalHeader()->setSectionsMovable(true);
  grdVeiculos->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  v->addWidget(grdVeiculos, 1);

  actAtualizar = new QAction("Atualizar", this);
  actAtualizar->setShortcut(Qt::Key_F5);
  actAtualizar->setToolTip("Atualizar tela.");
  actAbrirVeiculo = new QAction("Abrir veículo", this);
  actAbrirVeiculo->setShortcut(Qt::Key_F9);
  actAbrirVeiculo->setToolTip("Abre tela de rastreamento do veículo");
  actImprimir = new QAction("Imprimir", this);
  actImprimir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  actImprimir->setToolTip("Imprime seleção atual.");
  // Adding the actions to the form itself is what makes F5, F9 and Ctrl+P work, as no menu or
  // toolbar here holds them.
  for (QAction* a : {actAtualizar, actAbrirVeiculo, actImprimir}) addAction(a);
  pmGrid = new QMenu(this);
  miSelecionarColunas = pmGrid->addAction("Selecionar colunas");
  connect(actAtualizar, &QAction::triggered, this, [this] { ThreadStart(); });
  connect(actAbrirVeiculo, &QAction::triggered, this, [this] { AbrirVeiculo(); });
  connect(actImprimir, &QAction::triggered, this, [this] { Imprimir(); });
  connect(miSelecionarColunas, &QAction::triggered, this, [this] { SelecionarColunas(); });
  connect(grdVeiculos, &QTableView::doubleClicked, this, [this] { AbrirVeiculo(); });
  connect(grdVeiculos->horizontalHeader(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmGrid->popup(grdVeiculos->horizontalHeader()->mapToGlobal(p)); });
  // Fires when the user drags a column. AplicarColunas blocks the header's signals, so its own
  // moves do not come back here and overwrite the saved order.
  connect(grdVeiculos->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { GravaColunas(); });
  // Sorting happens in the table and not in the view, so the model has to be reloaded to show the
  // new order. The current row goes back to the first.
  connect(grdVeiculos->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
    if (!modelo_) return;
    cdsVeiculos.OrdenarPor(modelo_->Campo(c).toStdString());
    cdsVeiculos.Primeiro();
    modelo_->Recarregar();
  });
  // activated is emitted for a user's choice only, so setting a combo from code, as LerFiltros
  // does, does not filter by itself.
  for (QComboBox* c : {lkbTurnos, lkbGaragens, lkbStatus, lkbSetores})
    connect(c, &QComboBox::activated, this, [this, c] { FiltraVeiculos(c); });
  connect(lkbOperacao, &QComboBox::activated, this, [this] {
    // A new operation: its last activities, then the filter.
    qryStatus.Fechar();
    // The all-row carries -1, which is sent to the query as 0; a real code such as 7 goes
    // unchanged.
    qryStatus.DefinirParametro("CODIGOOPERACAO", std::max(0, lkbOperacao->currentData().toInt()));
    AbrirConsulta(qryStatus, 1);
    PreencherCombo(lkbStatus, qryStatus, "DESCRICAOFILTRO");
    FiltraVeiculos(lkbOperacao);
  });
  connect(rggLocalizacao, &QButtonGroup::idClicked, this, [this] { FiltraVeiculos(rggLocalizacao); });
  connect(btnFiltrarGrade, &QPushButton::clicked, this, [this] { FiltraVeiculos(btnFiltrarGrade); });
  // textEdited is not emitted by setText, so the handler does not call itself. setText moves the
  // cursor to the end, hence the saved position: without it, typing in the middle of a word would
  // jump.
  connect(edtFiltro, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = edtFiltro->cursorPosition();
    edtFiltro->setText(t.toUpper());
    edtFiltro->setCursorPosition(pos);
  });
  connect(edtFiltro, &QLineEdit::returnPressed, this, [this] { FiltraVeiculos(btnFiltrarGrade); });

  // A single shot 100 ms after the first show, so the subwindow is maximized once the show has
  // been handled and not from inside it.
  tmrMaximize = new QTimer(this);
  tmrMaximize->setInterval(100);
  tmrMaximize->setSingleShot(true);
  connect(tmrMaximize, &QTimer::timeout, this, [this] {
    if (QMdiSubWindow* s = SubJanela()) s->showMaximized();
  });

  std::vector<DefCampo> campos;
  for (const auto& c : kCampos) {
    DefCampo d;
    d.Nome = c.Nome;
    d.Tipo = c.Tipo;
    d.Tamanho = c.Tamanho;
    d.Rotulo = c.Rotulo;
    d.Largura = c.Largura;
    campos.push_back(d);
  }
  cdsVeiculos.CriarLocal(campos);
  modelo_ = new ModeloGaragem(cdsVeiculos, this);
  grdVeiculos->setModel(modelo_);

  dm.TelaGaragemAberta = true;
  ThreadStart();
  AplicarSkin(this);
}

TFrmEntradaSaidaGaragem::~TFrmEntradaSaidaGaragem() {
  Finalizar();
  // Members such as cdsVeiculos are destroyed before the base class deletes the child widgets.
  // Deleting the view here keeps it from outliving the table its model reads.
  delete grdVeiculos;
  if (gInstancia == this) gInstancia = nullptr;
}

void TFrmEntradaSaidaGaragem::Log(const std::string& texto) { dm_.Log().Adicionar(texto, false, {}, stDebug); }

// The set-up runs on the first show only. Columns are loaded before sorting because the first of
// them is the initial sort field, and the saved filters are put into the controls before
// FiltraVeiculos turns them into a filter.
void TFrmEntradaSaidaGaragem::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  dm_.RegistrarEventoRastreamento();
  tmrMaximize->start();
  CarregarColunas();
  LerFiltros();
  FiltraVeiculos(rggLocalizacao);
  if (!Colunas.empty()) cdsVeiculos.OrdenarPor(Colunas.front());
  cdsVeiculos.Primeiro();
  modelo_->Recarregar();
}

// Used as the point to save the filters, while the controls still exist; it does not refuse the
// close.
bool TFrmEntradaSaidaGaragem::PodeFechar() {
  GravarFiltros();
  return true;
}

void TFrmEntradaSaidaGaragem::AoFechar() {
  Finalizar();
  TfrmFormSkin::AoFechar();
}

// Reached from both AoFechar and the destructor, so the flag makes the second call do nothing.
// Raising the stop flag makes steps still queued by the worker return without touching the form.
void TFrmEntradaSaidaGaragem::Finalizar() {
  if (finalizado_) return;
  finalizado_ = true;
  // Null if no refresh got as far as starting a worker.
  if (parar_) *parar_ = true;
  dm_.TelaGaragemAberta = false;
  // The session's tracking events stay while another screen that takes them is open.
  dm_.LiberarEventoRastreamento();
}

// ---------------------------------------------------------------- lookups and refresh

void TFrmEntradaSaidaGaragem::AbrirConsulta(Tabela& t, int tipo, bool ordenar) {
  // The all-row is the client's own: it goes before the table is read again.
  if (t.Ativa()) t.CancelarAlteracoes();
  t.Fechar();
  // The sector and last activity queries are opened without the company parameter.
  if (t.Nome() != "EntradaSaidaGaragem.Setores" && t.Nome() != "EntradaSaidaGaragem.OperacaoStatusSetores")
    t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  t.Abrir();
  // Adds the all-row to the fetched ones. Its code -1 matches no condition in FiltraVeiculos,
  // where only codes above 0 restrict anything.
  t.Acrescentar();
  t.DefinirValor("CODIGO", -1);
  // The leading space puts the all-row ahead of names beginning with a letter when sorting by
  // DESCRICAO. The sectors are sorted by CODIGO, where -1 comes before the positive codes.
  const std::string todos = tipo == 1 ? " Todos" : " Todas";
  t.DefinirValor("DESCRICAO", todos);
  if (t.IndiceCampo("DESCRICAOFILTRO") >= 0) t.DefinirValor("DESCRICAOFILTRO", todos);
  t.Gravar();
  if (ordenar) t.OrdenarPor(t.Nome() == "EntradaSaidaGaragem.Setores" ? "CODIGO" : "DESCRICAO");
  t.Primeiro();
}

// Refills a combo and keeps the choice by code, not by position, so it survives rows being added
// or reordered. If the code is gone, the first entry is chosen. Signals are blocked during the
// refill, and the table is left at its end.
void TFrmEntradaSaidaGaragem::PreencherCombo(QComboBox* c, Tabela& t, const char* campo) {
  const int atual = c->currentIndex() >= 0 ? c->currentData().toInt() : -1;
  const QSignalBlocker b(c);
  c->clear();
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    std::string texto = Texto(t.ValorCampo(t.IndiceCampo(campo) >= 0 ? campo : "DESCRICAO"));
    // Shifts also show their operation, so equal names can be told apart: "Manhã" of "Norte" reads
    // "Manhã - Norte". The all-row has -1 and stays plain.
    if (c == lkbTurnos && t.ValorCampo("CODIGO").ComoInteiro() > 0 && t.IndiceCampo("OPERACAO") >= 0)
      texto += " - " + Texto(t.ValorCampo("OPERACAO"));
    c->addItem(Q(texto), static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
  }
  const int i = c->findData(atual);
  c->setCurrentIndex(i >= 0 ? i : 0);
}

// Starts a refresh. The queries run here, blocking the main thread; the worker touches no table or
// widget and only posts the two later steps. An exception is logged and leaves carregado_ false.
void TFrmEntradaSaidaGaragem::ThreadStart() {
  try {
    carregado_ = false;
    const std::string filtro = cdsVeiculos.Filtro();
    const bool filtrado = cdsVeiculos.Filtrado();
    AbrirConsulta(qryTurnos, 1);
    AbrirConsulta(qryOperacoes, 2);
    qryStatus.DefinirParametro("CODIGOOPERACAO", std::max(0, lkbOperacao->currentData().toInt()));
    AbrirConsulta(qryStatus, 1);
    qryVeiculos.Fechar();
    qryVeiculos.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    qryVeiculos.DefinirParametro("DATA", plataforma::Agora());
    qryVeiculos.Abrir();
    AbrirConsulta(qrySetores, 1);
    PreencherCombo(lkbTurnos, qryTurnos, "DESCRICAO");
    PreencherCombo(lkbOperacao, qryOperacoes, "DESCRICAO");
    PreencherCombo(lkbStatus, qryStatus, "DESCRICAOFILTRO");
    PreencherCombo(lkbSetores, qrySetores, "DESCRICAO");
    // The selected vehicle's code is taken before the rows are deleted, so that PopulaCdsVeiculos
    // can select it again; 0 means there was none.
    const int64_t atual = cdsVeiculos.Vazia() ? 0 : cdsVeiculos.ValorCampo("CODIGO").ComoInteiro();
    AbrirConsulta(qryGaragens, 2);
    PreencherCombo(lkbGaragens, qryGaragens, "DESCRICAO");
    // With the filter on, hidden rows would not be reached by the loop below and would remain
    // beside the new ones.
    cdsVeiculos.DefinirFiltrado(false);
    while (!cdsVeiculos.Vazia()) {
      cdsVeiculos.Primeiro();
      cdsVeiculos.Excluir();
    }
    modelo_->Recarregar();
    // The earlier worker runs no further step; the new one queues the list, then the grid.
    if (parar_) *parar_ = true;
    // Each refresh gets its own flag, shared with its queued steps. Resetting the old flag instead
    // would bring the steps of the earlier refresh back to life.
    parar_ = std::make_shared<std::atomic<bool>>(false);
    QPointer<TFrmEntradaSaidaGaragem> eu(this);
    auto* trabalhador = QThread::create([eu, parar = parar_, atual] {
      QThread::currentThread()->setObjectName("ThreadEntradaSaidaGaragem");
      // Both calls are posted by one thread to the same receiver, so they run in this order. The
      // flag and the form pointer are tested when the step runs, not when it is posted, as the
      // form may have closed in between.
      QMetaObject::invokeMethod(
          qApp,
          [eu, parar] {
            if (!*parar && eu) eu->MontarListaGaragens();
          },
          Qt::QueuedConnection);
      QMetaObject::invokeMethod(
          qApp,
          [eu, parar, atual] {
            if (!*parar && eu) eu->PopulaCdsVeiculos(atual);
          },
          Qt::QueuedConnection);
    });
    connect(trabalhador, &QThread::finished, trabalhador, &QObject::deleteLater);
    trabalhador->start(QThread::LowPriority);
    // Put back at once, because PopulaCdsVeiculos takes the filter from the table when it runs.
    if (filtrado && !filtro.empty()) {
      cdsVeiculos.DefinirFiltro(filtro);
      cdsVeiculos.DefinirFiltrado(true);
    }
  } catch (const std::exception& e) {
    Log(std::string("Erro em TFrmEntradaSaidaGaragem.ThreadStart -> ") + e.what());
  }
}

void TFrmEntradaSaidaGaragem::MontarListaGaragens() {
  try {
    // A failure is only logged; the second step still runs, with whatever the list holds by then.
    rastreamento::MontarGaragens(Garagens, qryGaragens, dm_.RemoteAdapterDB(), dm_.CodigoEmpresa());
  } catch (const std::exception& e) {
    Log(std::string("Erro em TFrmEntradaSaidaGaragem.ThreadStart -> ") + e.what());
  }
}

void TFrmEntradaSaidaGaragem::PopulaCdsVeiculos(int64_t codigoAtual) {
  // Read now and not at the start of the refresh, so a filter the user changed in the meantime is
  // the one restored.
  const std::string filtro = cdsVeiculos.Filtro();
  const bool filtrado = cdsVeiculos.Filtrado();
  cdsVeiculos.DefinirFiltrado(false);
  auto inteiro = [this](const char* c) {
    // 0 stands for a coordinate field the query does not have.
    return qryVeiculos.IndiceCampo(c) >= 0 ? static_cast<int32_t>(qryVeiculos.ValorCampo(c).ComoInteiro()) : 0;
  };
  for (qryVeiculos.Primeiro(); !qryVeiculos.Eof(); qryVeiculos.Proximo()) {
    std::string campo;
    int numero = 0;
    try {
      cdsVeiculos.Acrescentar();
      cdsVeiculos.DefinirValor("EMGARAGEM", std::string("N"));
      // Copies by field name. Fields absent from the query are skipped but still counted, so the
      // number in the log is the position in the grid's field table: a failure on PLACA is
      // reported as 03.
      for (const auto& def : cdsVeiculos.Campos()) {
        ++numero;
        campo = def.Nome;
        if (qryVeiculos.IndiceCampo(def.Nome) < 0) continue;
        cdsVeiculos.DefinirValor(def.Nome, ComoCampo(def.Tipo, qryVeiculos.ValorCampo(def.Nome)));
      }
      // From here on a failure belongs to no single field, so the log shows an empty name.
      campo.clear();
      const auto s = rastreamento::SituacaoGaragem(Garagens, inteiro("LATITUDE_INI"), inteiro("LONGITUDE_INI"),
                                                   inteiro("LATITUDE_FIM"), inteiro("LONGITUDE_FIM"),
                                                   plataforma::Aparar(Texto(cdsVeiculos.ValorCampo("DESCRICAOSETOR"))));
      // Without a result the garage fields keep what they had: "N", or what the query supplied.
      if (s) {
        cdsVeiculos.DefinirValor("EMGARAGEM", std::string(s->EmGaragem ? "S" : "N"));
        cdsVeiculos.DefinirValor("NOMEGARAGEM", s->NomeGaragem);
        cdsVeiculos.DefinirValor("CODIGOGARAGEM", s->CodigoGaragem);
        cdsVeiculos.DefinirValor("INCOFORMIDADE", s->Incoformidade);
      }
      cdsVeiculos.Gravar();
    } catch (const std::exception& e) {
      // Drops the half-filled row only; the loop goes on with the next vehicle.
      cdsVeiculos.Cancelar();
      Log(
          fmt::format("Erro em TFrmEntradaSaidaGaragem -> TThreadEntradaSaidaGaragem.PopulaCdsVeiculos -> {} -> "
                      "CampoCds: {} -> Receber CampoQry: {} -> CampoNro: {:02}",
                      e.what(), campo, campo, numero));
    }
  }
  // Done with the filter still off, so the vehicle is found even if the filter will hide it.
  if (codigoAtual > 0) cdsVeiculos.Localizar("CODIGO", {codigoAtual});
  cdsVeiculos.DefinirFiltro(filtro);
  cdsVeiculos.DefinirFiltrado(filtrado && !filtro.empty());
  modelo_->Recarregar();
  AplicarColunas();
  // Set before the signal, so a receiver asking Carregado() gets true.
  carregado_ = true;
  emit gradeCarregada();
}

// ---------------------------------------------------------------- filter

void TFrmEntradaSaidaGaragem::FiltraVeiculos(QObject* origem) {
  // Remembered because applying the filter may move the current row.
  const int64_t atual = cdsVeiculos.Vazia() ? 0 : cdsVeiculos.ValorCampo("CODIGO").ComoInteiro();
  std::vector<std::string> partes;
  // Gives -1 for a combo with nothing selected, the same as the all-row, so both add no condition.
  auto chave = [](QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toInt() : -1; };
  if (chave(lkbTurnos) > 0) partes.push_back(fmt::format("CODIGOTURNO = {}", chave(lkbTurnos)));
  // The shifts of the chosen operation only (the restriction lifted first).
  qryTurnos.DefinirFiltrado(false);
  if (chave(lkbOperacao) > 0) {
    partes.push_back(fmt::format("CODIGOOPERACAO = {}", chave(lkbOperacao)));
    if (qryTurnos.IndiceCampo("CODIGOOPERACOES") >= 0) {
      qryTurnos.DefinirFiltro(fmt::format("CODIGOOPERACOES = {} OR CODIGO = -1", chave(lkbOperacao)));
      qryTurnos.DefinirFiltrado(true);
    }
  }
  PreencherCombo(lkbTurnos, qryTurnos, "DESCRICAO");
  if (chave(lkbSetores) > 0) partes.push_back(fmt::format("CODIGOSETOR = {}", chave(lkbSetores)));
  if (chave(lkbGaragens) > 0) partes.push_back(fmt::format("CODIGOGARAGEM = {}", chave(lkbGaragens)));
  if (chave(lkbStatus) > 0) partes.push_back(fmt::format("CODIGOSTATUSSETOR = {}", chave(lkbStatus)));
  if (rggLocalizacao->checkedId() == 1) partes.push_back("EMGARAGEM = 'S'");
  // A vehicle with no garage information counts as outside, so null and empty are accepted along
  // with 'N'.
  if (rggLocalizacao->checkedId() == 2) partes.push_back("(EMGARAGEM = 'N' OR EMGARAGEM IS NULL OR EMGARAGEM = '')");
  const std::string texto = plataforma::Aparar(edtFiltro->text().toUpper().toStdString());
  if (!texto.empty()) {
    const std::string c = tabelas::CitarContem(texto);
    // The brackets are needed because the parts are joined with AND, which binds tighter than OR;
    // without them the other conditions would apply to the first comparison only.
    partes.push_back("(IDENTIFICADOR LIKE " + c + " OR DESCRICAO LIKE " + c + " OR PLACA LIKE " + c + ")");
  }
  std::string filtro;
  // Shift 3 with "Dentro da garagem" gives CODIGOTURNO = 3 AND EMGARAGEM = 'S'. With no parts the
  // text is empty and filtering is switched off.
  for (const auto& p : partes) filtro += (filtro.empty() ? "" : " AND ") + p;
  try {
    cdsVeiculos.DefinirFiltro(filtro);
    cdsVeiculos.DefinirFiltrado(!filtro.empty());
  } catch (const std::exception& e) {
    Log(std::string("Erro em TFrmEntradaSaidaGaragem.FiltraVeiculos -> ") + e.what());
  }
  if (auto* c = qobject_cast<QComboBox*>(origem); c && c->currentIndex() < 0) c->setCurrentIndex(0);
  if (atual > 0) cdsVeiculos.Localizar("CODIGO", {atual});
  modelo_->Recarregar();
}

// Needs the combos already filled, since a saved code is looked up among their entries. A code no
// longer offered selects the first entry; without a settings file the controls stay as they are.
void TFrmEntradaSaidaGaragem::LerFiltros() {
  auto ini = dm_.AbrirArquivoConfiguracao();
  if (!ini) return;
  for (QComboBox* c : {lkbTurnos, lkbOperacao, lkbGaragens, lkbStatus, lkbSetores}) {
    const int chave =
        rastreamento::LerInteiroConfiguracao(ini->LerTexto(kSecao, c->objectName().toStdString(), ""), -1);
    const int i = c->findData(chave);
    c->setCurrentIndex(i >= 0 ? i : 0);
  }
  const int local = rastreamento::LerInteiroConfiguracao(ini->LerTexto(kSecao, "rggLocalizacao", ""), 0);
  if (auto* b = rggLocalizacao->button(local >= 0 && local <= 2 ? local : 0)) b->setChecked(true);
}

// Stores codes, not positions, so a choice survives changes in the lists. The search text is not
// saved.
void TFrmEntradaSaidaGaragem::GravarFiltros() {
  auto ini = dm_.AbrirArquivoConfiguracao();
  if (!ini) return;
  for (QComboBox* c : {lkbTurnos, lkbOperacao, lkbGaragens, lkbStatus, lkbSetores})
    ini->GravarTexto(kSecao, c->objectName().toStdString(),
                     " " + std::to_string(c->currentIndex() >= 0 ? c->currentData().toInt() : -1));
  ini->GravarTexto(kSecao, "rggLocalizacao", " " + std::to_string(std::max(0, rggLocalizacao->checkedId())));
  ini->SalvarSeModificado();
}

// ---------------------------------------------------------------- columns

void TFrmEntradaSaidaGaragem::CarregarColunas() {
  std::vector<std::string> padrao, escolhiveis;
  std::string nomes, tamanhos;
  for (const auto& c : kCampos) {
    if (c.Largura > 1) escolhiveis.emplace_back(c.Nome);
    if (!c.Visivel) continue;
    padrao.emplace_back(c.Nome);
    nomes += std::string(nomes.empty() ? "" : " ") + c.Nome;
    // Kept in step with nomes: one size per name, 0 for fields that are not text. The defaults
    // begin "IDENTIFICADOR PLACA DESCRICAO DATAHORA" with "10 10 250 0".
    tamanhos += std::string(tamanhos.empty() ? "" : " ") + std::to_string(c.Tipo == TipoCampo::Texto ? c.Tamanho : 0);
  }
  Colunas = padrao;
  if (auto ini = dm_.AbrirArquivoConfiguracao()) {
    if (ini->LerBooleano("Colunas", "RecriadoEntradaSaidaNovo", false)) {
      Colunas = rastreamento::ColunasEscolhidas(
          rastreamento::LerNomesColunas(ini->LerTexto("Colunas", "EntradaSaidaGaragemNovo", nomes)), escolhiveis);
    } else {
      ini->GravarTexto("Colunas", "EntradaSaidaGaragemNovo", nomes);
      ini->GravarTexto("Colunas", "EntradaSaidaGaragemTamanhoColunaNovo", tamanhos);
      ini->GravarBooleano("Colunas", "RecriadoEntradaSaidaNovo", true);
      ini->SalvarSeModificado();
    }
  }
  AplicarColunas();
}

// Makes the header match Colunas. Everything is first hidden and returned to its logical place, so
// the result does not depend on the earlier arrangement; then the listed columns are shown from
// the left and the hidden ones end up after them.
void TFrmEntradaSaidaGaragem::AplicarColunas() {
  auto* cabecalho = grdVeiculos->horizontalHeader();
  const QSignalBlocker b(cabecalho);
  const int letra = grdVeiculos->fontMetrics().averageCharWidth();
  for (int c = 0; c < modelo_->columnCount(); ++c) {
    grdVeiculos->setColumnHidden(c, true);
    cabecalho->moveSection(cabecalho->visualIndex(c), c);
  }
  int posicao = 0;
  for (const auto& nome : Colunas) {
    const int c = modelo_->Coluna(Q(nome));
    if (c < 0) continue;
    grdVeiculos->setColumnHidden(c, false);
    // With an average character of 7 pixels, PLACA (10) becomes 10 * 7 + 8 = 78 pixels wide.
    grdVeiculos->setColumnWidth(c, cdsVeiculos.Campos()[c].Largura * letra + 8);
    // posicao advances only for names that exist, so an unknown one leaves no gap.
    cabecalho->moveSection(cabecalho->visualIndex(c), posicao++);
  }
}

// The reverse of AplicarColunas: walks the header by visual position, skips hidden columns and
// makes the result both the current list and the stored one.
void TFrmEntradaSaidaGaragem::GravaColunas() {
  try {
    auto* cabecalho = grdVeiculos->horizontalHeader();
    std::vector<std::string> novas;
    std::string nomes, tamanhos;
    for (int v = 0; v < cabecalho->count(); ++v) {
      const int c = cabecalho->logicalIndex(v);
      if (grdVeiculos->isColumnHidden(c)) continue;
      const auto& def = cdsVeiculos.Campos()[c];
      novas.push_back(Maiusculas(def.Nome));
      nomes += std::string(nomes.empty() ? "" : " ") + novas.back();
      tamanhos +=
          std::string(tamanhos.empty() ? "" : " ") + std::to_string(def.Tipo == TipoCampo::Texto ? def.Tamanho : 0);
    }
    Colunas = novas;
    if (auto ini = dm_.AbrirArquivoConfiguracao()) {
      ini->GravarTexto("Colunas", "EntradaSaidaGaragemNovo", nomes);
      ini->GravarTexto("Colunas", "EntradaSaidaGaragemTamanhoColunaNovo", tamanhos);
      ini->SalvarSeModificado();
    }
  } catch (const std::exception& e) {
    Log(std::string("Erro em TFrmEntradaSaidaGaragem -> GravaColunas -> ") + e.what());
  }
}

void TFrmEntradaSaidaGaragem::SelecionarColunas() {
  TfrmColunasSelecaoEntradaSaidaGaragem d(this, cdsVeiculos, Colunas);
  if (d.exec() != QDialog::Accepted) return;
  // The header must be arranged first, because GravaColunas takes the order from it and not from
  // Colunas. On cancel the list has not been changed.
  AplicarColunas();
  GravaColunas();
}

// ---------------------------------------------------------------- vehicle and print

void TFrmEntradaSaidaGaragem::AbrirVeiculo() {
  if (cdsVeiculos.Vazia()) return;
  // Both codes are read before the wait below, which processes events: a refresh or a click there
  // could change the current row.
  const auto codigo = static_cast<int32_t>(cdsVeiculos.ValorCampo("CODIGO").ComoInteiro());
  const auto operacao = static_cast<int32_t>(cdsVeiculos.ValorCampo("CODIGOOPERACAO").ComoInteiro());
  if (!dm_.TelasRastreamento.Frota) {
    if (!dm_.VerificarUsuarioGrupoControle()) return;
    if (TfrmFormSkin* f = TfrmFormSkinMDI::Criar("TfrmRastreamentoGeralWeb", parentWidget())) {
      f->showNormal();
      // Until the fleet screen has finished its first show (it then takes its place).
      QElapsedTimer relogio;
      relogio.start();
      // Waits in slices of 500 ms for up to 60 seconds. The local event loop keeps the application
      // running, which the fleet screen needs to finish its show.
      while (!dm_.TelasRastreamento.Frota && relogio.elapsed() < 60000) {
        QEventLoop espera;
        QTimer::singleShot(500, &espera, &QEventLoop::quit);
        espera.exec();
      }
    }
  }
  // Tested again, as the screen may not have been created or may not have appeared in time.
  if (!dm_.TelasRastreamento.Frota) {
    Mensagem("Rastreamento para este veículo não encontrado!", this);
    return;
  }
  dm_.TelasRastreamento.Frota->CriarTelaRastreamentoVeiculo(codigo, operacao);
}

void TFrmEntradaSaidaGaragem::Imprimir() {
  // The listing lives only for this call, so a function set in ImprimirRelatorio must not keep a
  // reference to it.
  TListagem listagem(rastreamento::DadosImpressaoGaragem(cdsVeiculos, QImage()));
  if (ImprimirRelatorio)
    ImprimirRelatorio(listagem);
  else
    VisualizarRelatorio(listagem, this);
}

// The factory holds a guarded pointer, since it may be called after the module is gone. It returns
// null then, or when nobody is logged in, and an already open form is returned as it is, whatever
// owner is passed.
void RegistrarTelaEntradaSaidaGaragem(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TFrmEntradaSaidaGaragem", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    if (auto* aberta = TFrmEntradaSaidaGaragem::Instancia()) return aberta;
    return new TFrmEntradaSaidaGaragem(dono, *modulo);
  });
}

}  // namespace cliente
