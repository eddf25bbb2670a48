/*
 * Turns a road-show text file into itineraries with their stops, and shows or edits a batch
 * imported before. The tables form a chain of masters and details: the batch, its itineraries,
 * then the stops, calibration and speed bands of each itinerary, with the divergences directly
 * under the batch. FormShow fills the screen on the first show from the codes the caller has set,
 * and connects the change handlers last. btnImportarClick validates, parses and adds local rows;
 * actGravarExecute then writes the screen's date, window and points to each itinerary before the
 * base class saves.
 */
#include "cliente/roteirizacao/unItinerarioRoadShowEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uMaiusculasAoDigitar.h"
#include "cliente/base/uParametrosRoteirizacao.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/comum/uSessaoParceiros.h"
#include "cliente/impressao/uListagem.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using roteirizacao::TPontoRoadShow;
using tabelas::Tabela;
using tabelas::Valor;

// One pointer shared by the whole program, created on first use. As a QPointer it becomes null
// when the screen is destroyed, so nobody has to clear it.
QPointer<TfrmItinerarioRoadShow>& frmItinerarioRoadShow() {
  static QPointer<TfrmItinerarioRoadShow> f;
  return f;
}

namespace {

constexpr const char* kSecao = "frmItinerarioRoadShow";

bool EmEdicao(const Tabela& t) {
  return t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao;
}

// Opens the current row for writing only where that makes sense. A closed or empty table is left
// alone, and so is a row already being edited or inserted, so handlers may call this repeatedly.
void Editar(Tabela& t) {
  if (t.Ativa() && !EmEdicao(t) && !t.Vazia()) t.Editar();
}

tabelas::DefCampo Calculado(const char* nome, int tamanho, const char* rotulo, int largura) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tabelas::TipoCampo::Texto;
  c.Tamanho = tamanho;
  c.Calculado = true;
  c.Rotulo = rotulo;
  c.Largura = largura;
  return c;
}

QString HoraMinuto(double dt) { return QString::fromStdString(plataforma::FormatarDataHora("hh:nn", dt)); }

double Dia(double dt) { return std::floor(dt); }
// A date-time counts days and its fraction is the time: 45000.75 gives 0.75, which is 18:00.
double HoraDoDia(double dt) { return dt - std::floor(dt); }

// Only these columns of a grid show.
void MostrarColunas(QTableView* grade, const ModeloTabela& modelo, const QStringList& campos) {
  modelo.ConfigurarColunas(*grade);
  grade->horizontalHeader()->setStretchLastSection(true);
  for (int i = 0; i < modelo.columnCount(); ++i) grade->setColumnHidden(i, !campos.contains(modelo.Campo(i)));
  // In the order asked.
  for (int n = 0; n < campos.size(); ++n) {
    const int logica = modelo.Coluna(campos[n]);
    if (logica < 0) continue;
    // moveSection takes visual positions while Coluna gives a logical one, and each move shifts
    // other columns, so the visual index is looked up again on every turn. A field the model does
    // not know was skipped above.
    const int visual = grade->horizontalHeader()->visualIndex(logica);
    grade->horizontalHeader()->moveSection(visual, n);
  }
}

QTableView* Grade(QWidget* pai, const char* nome) {
  auto* g = new QTableView(pai);
  g->setObjectName(nome);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  return g;
}

// No selection gives 0, which CopiarCalibragem takes as "no pattern chosen".
int CodigoCombo(const QComboBox* c) { return c->currentIndex() < 0 ? 0 : c->currentData().toInt(); }

}  // namespace

TfrmItinerarioRoadShow::TfrmItinerarioRoadShow(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmItinerarioRoadShow") {
  Montar();
}

TfrmItinerarioRoadShow::TfrmItinerarioRoadShow(QWidget* dono, int codigo, const QVariantList& valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmItinerarioRoadShow", codigo, valores, modo) {
  Montar();
}

TfrmItinerarioRoadShow::~TfrmItinerarioRoadShow() {
  // The models go before their tables.
  mdVeiculos_.reset();
  mdParadas_.reset();
  mdDivergencias_.reset();
}

void TfrmItinerarioRoadShow::CriarTabelas() {
  auto fonte = parceiros::Fonte();
  auto tabela = [&](const char* nome) {
    return std::make_unique<Tabela>(std::string("VeiculosItinerariosImport.") + nome, fonte);
  };
  qryImportacao_ = tabela("Edita");
  qryItinerarios_ = tabela("VeiculosItinerarios");
  qryParadas_ = tabela("ItinerariosImport");
  qryDivergencias_ = tabela("Divergencias");
  qryConfiguracao_ = tabela("Configuracao");
  qryVelocidades_ = tabela("TabelaVelocidades");
  qryConfigOperacao_ = tabela("ConfiguracaoOperacao");
  qryVelocidadesOperacao_ = tabela("TabelaVelocidadesOperacao");
  qryPeriodos_ = tabela("PeriodosOperacao");
  qryPartida_ = tabela("ClientesPartidaDestino");
  qryDisponiveis_ = tabela("ClientesDisponiveis");
  qryVeiculos_ = tabela("Veiculos");
  mtbChegada_ = std::make_unique<Tabela>();

  // These links decide which rows a detail table holds. Stops, calibration and speed bands follow
  // the current row of qryItinerarios_, so code that reads or writes them must first stand on the
  // right itinerary. The operation's speed bands follow the current calibration pattern in the
  // same way.
  qryItinerarios_->DefinirMestre(*qryImportacao_, "CODIGO", "CODIGOIMPORT");
  qryDivergencias_->DefinirMestre(*qryImportacao_, "CODIGO", "CODIGOIMPORT");
  qryParadas_->DefinirMestre(*qryItinerarios_, "CODIGO", "CODIGOVEICULOITINERARIO");
  qryConfiguracao_->DefinirMestre(*qryItinerarios_, "CODIGO", "CODIGOVEICULOITINERARIO");
  qryVelocidades_->DefinirMestre(*qryItinerarios_, "CODIGO", "CODIGOVEICULOITINERARIO");
  qryVelocidadesOperacao_->DefinirMestre(*qryConfigOperacao_, "CODIGO", "CODIGOITINERARIOCONFIG");

  qryParadas_->AdicionarCampoCalculado(Calculado("JANELA_ENTREGA", 13, "Janela", 90));
  qryParadas_->AdicionarCampoCalculado(Calculado("JANELA_PREVISTO", 5, "Prev", 50));
  qryParadas_->AdicionarCampoCalculado(Calculado("HORA_PERMANENCIA", 5, "Perm", 50));
  qryParadas_->AdicionarCampoCalculado(Calculado("INCONFORMIDADE", 1, "", 0));
  qryParadas_->AdicionarCampoCalculado(Calculado("NIVEL_PRIORIDADE", 10, "", 0));
  qryParadas_->DefinirCalculo([this](tabelas::LinhaCalculo& l) { CalcularParada(l); });
  qryParadas_->OrdenarPor({{"CODIGOVEICULOITINERARIO"}, {"POSICAO"}});
  // New rows carry temporary keys until the server gives them theirs (the details' links too).
  for (auto* t : {qryImportacao_.get(), qryItinerarios_.get(), qryParadas_.get(), qryDivergencias_.get(),
                  qryConfiguracao_.get(), qryVelocidades_.get()})
    t->AoNovoRegistro = [](Tabela& x) {
      x.DefinirValor("CODIGO", Valor(static_cast<long long>(x.ProximaChaveTemporaria())));
    };
}

void TfrmItinerarioRoadShow::Montar() {
  setWindowTitle("Importação de Itinerário");
  CriarTabelas();
  DefinirTabela(qryImportacao_.get());

  auto* principal = qobject_cast<QVBoxLayout*>(layout());
  auto* corpo = new QWidget(this);
  auto* lc = new QVBoxLayout(corpo);
  auto* grade = new QGridLayout;
  lc->addLayout(grade);

  edArquivo = new QLineEdit(corpo);
  edArquivo->setObjectName("edArquivo");
  btnArquivo = new QPushButton("...", corpo);
  btnArquivo->setObjectName("btnArquivo");
  // Push buttons in a dialog are auto-default, so Enter in a text field could press one. Turning
  // that off keeps Enter in the path field from opening the file chooser or starting an import.
  btnArquivo->setAutoDefault(false);
  btnImportar = new QPushButton("Importar", corpo);
  btnImportar->setObjectName("btnImportar");
  btnImportar->setAutoDefault(false);
  auto* la = new QHBoxLayout;
  la->addWidget(edArquivo, 1);
  la->addWidget(btnArquivo);
  la->addWidget(btnImportar);
  grade->addWidget(new QLabel("Caminho do Arquivo", corpo), 0, 0);
  grade->addLayout(la, 0, 1, 1, 3);

  EdtDescricao = new QLineEdit(corpo);
  EdtDescricao->setObjectName("EdtDescricao");
  EdtDescricao->setMaxLength(250);
  MaiusculasAoDigitar(EdtDescricao);
  edtData = new QDateEdit(corpo);
  edtData->setObjectName("edtData");
  edtData->setDisplayFormat("dd/MM/yyyy");
  edtData->setCalendarPopup(true);
  grade->addWidget(new QLabel("Nome do Lote", corpo), 1, 0);
  grade->addWidget(EdtDescricao, 1, 1);
  grade->addWidget(new QLabel("Data", corpo), 1, 2);
  grade->addWidget(edtData, 1, 3);

  cbxPeriodoVisita = new QComboBox(corpo);
  cbxPeriodoVisita->setObjectName("cbxPeriodoVisita");
  auto hora = [&](const char* nome) {
    auto* e = new QLineEdit(corpo);
    e->setObjectName(nome);
    // The mask keeps the colon in the text even when nothing was typed, so an untouched field
    // reads ":" and not an empty string. That is why ValidarImportacao looks for digits and
    // LerHora checks both halves.
    e->setInputMask("99:99");
    e->setMaximumWidth(60);
    return e;
  };
  edtHoraInicioVisita = hora("edtHoraInicioVisita");
  edtHoraTerminoVisita = hora("edtHoraTerminoVisita");
  auto* lp = new QHBoxLayout;
  lp->addWidget(cbxPeriodoVisita, 1);
  lp->addWidget(new QLabel("das", corpo));
  lp->addWidget(edtHoraInicioVisita);
  lp->addWidget(new QLabel("até", corpo));
  lp->addWidget(edtHoraTerminoVisita);
  grade->addWidget(new QLabel("No Período", corpo), 2, 0);
  grade->addLayout(lp, 2, 1, 1, 3);

  auto tipo = [&](const char* nome) {
    auto* c = new QComboBox(corpo);
    c->setObjectName(nome);
    return c;
  };
  cbxTipoPartida = tipo("cbxTipoPartida");
  cbxPontoPartida = tipo("cbxPontoPartida");
  cbxTipoChegada = tipo("cbxTipoChegada");
  cbxPontoChegada = tipo("cbxPontoChegada");
  cbxPontoPartida->setMinimumWidth(260);
  cbxPontoChegada->setMinimumWidth(260);
  grade->addWidget(new QLabel("Ponto de Partida", corpo), 3, 0);
  grade->addWidget(cbxTipoPartida, 3, 1);
  grade->addWidget(cbxPontoPartida, 3, 2, 1, 2);
  grade->addWidget(new QLabel("Ponto de Chegada", corpo), 4, 0);
  grade->addWidget(cbxTipoChegada, 4, 1);
  grade->addWidget(cbxPontoChegada, 4, 2, 1, 2);
  cbxOperacaoItinerarioConfig = tipo("cbxOperacaoItinerarioConfig");
  grade->addWidget(new QLabel("Padrão de Calibragem", corpo), 5, 0);
  grade->addWidget(cbxOperacaoItinerarioConfig, 5, 1, 1, 3);

  pgcImportacao = new QTabWidget(corpo);
  pgcImportacao->setObjectName("pgcImportacao");
  tsImportados = new QWidget(pgcImportacao);
  tsImportados->setObjectName("tsImportados");
  auto* li = new QHBoxLayout(tsImportados);
  grdVeiculos = Grade(tsImportados, "grdVeiculos");
  grdClientes = Grade(tsImportados, "grdClientes");
  auto* gv = new QVBoxLayout;
  gv->addWidget(new QLabel("Veículos", tsImportados));
  gv->addWidget(grdVeiculos);
  auto* gc = new QVBoxLayout;
  gc->addWidget(new QLabel("Clientes", tsImportados));
  gc->addWidget(grdClientes);
  li->addLayout(gv, 2);
  li->addLayout(gc, 5);
  tsDivergencias = new QWidget(pgcImportacao);
  tsDivergencias->setObjectName("tsDivergencias");
  auto* ld = new QVBoxLayout(tsDivergencias);
  grdDivergencias = Grade(tsDivergencias, "grdDivergencias");
  btnImprimir = new QPushButton("Imprimir", tsDivergencias);
  btnImprimir->setObjectName("btnImprimir");
  btnImprimir->setAutoDefault(false);
  ld->addWidget(grdDivergencias);
  auto* lb = new QHBoxLayout;
  lb->addStretch(1);
  lb->addWidget(btnImprimir);
  ld->addLayout(lb);
  pgcImportacao->addTab(tsImportados, "Importados");
  pgcImportacao->addTab(tsDivergencias, "Divergências");
  lc->addWidget(pgcImportacao, 1);

  if (principal) {
    // The body goes to the top of the layout the base class built. A spacer standing first there
    // would take room above it; takeAt hands over its ownership, hence the delete.
    if (principal->count() > 0 && principal->itemAt(0)->spacerItem()) delete principal->takeAt(0);
    principal->insertWidget(0, corpo, 1);
  }
  resize(820, 560);

  connect(btnArquivo, &QPushButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(
        this, "Arquivo", edArquivo->text(),
        "Todos os Arquivos (*.*);;Arquivos Road Show (*.rs);;Arquivos Formato Texto (*.txt)");
    // A cancelled file dialog returns an empty string, and the path already typed is kept.
    if (!f.isEmpty()) edArquivo->setText(f);
  });
  connect(btnImportar, &QPushButton::clicked, this, [this] { btnImportarClick(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
}

void TfrmItinerarioRoadShow::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (mostrado_) return;
  // Set before FormShow runs, so a failure there is logged and reported once and not tried again
  // on the next show.
  mostrado_ = true;
  try {
    FormShow();
  } catch (const std::exception& ex) {
    RegistrarErroCritico(std::string("TfrmItinerarioRoadShow.FormShow: ") + ex.what());
    TratarErroConexao(ex);
  }
}

// Signals are blocked because clearing and filling the combo would fire currentIndexChanged, and
// the handlers write to the itinerary. Each entry carries its CODIGO as data, which CodigoCombo
// and findData use later. The combo ends with nothing selected and the table on its first row; a
// closed table just leaves the combo empty.
void TfrmItinerarioRoadShow::PreencherCombo(QComboBox* c, Tabela& t, const char* campo) {
  const QSignalBlocker b(c);
  c->clear();
  if (!t.Ativa()) return;
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    c->addItem(QString::fromStdString(t.ValorCampo(campo).ComoTexto()),
               static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
  t.Primeiro();
  c->setCurrentIndex(-1);
}

// The filter stays on the table after the fill, so the table shows one type of point until the
// next call. The start and arrival combos therefore each need a table of their own.
void TfrmItinerarioRoadShow::PreencherPontos(QComboBox* c, Tabela& t, const QString& tipo) {
  t.DefinirFiltro("TIPO = '" + tipo.toStdString() + "'");
  t.DefinirFiltrado(true);
  PreencherCombo(c, t, "DESCRICAO");
}

// Depends on the order in which FormShow adds the entries: index 0 is "Clientes" and gives "C",
// and any other index gives "R".
QString TfrmItinerarioRoadShow::TipoEscolhido(const QComboBox* tipo) const {
  return tipo->currentIndex() == 0 ? "C" : "R";
}

void TfrmItinerarioRoadShow::FormShow() {
  // Editing needs both a mode other than 0 and a batch code. If either is missing, step 6 starts a
  // new batch.
  const bool edicao = Modo != 0 && CodigoImportacao != 0;
  // 1. The type selectors are filled without their handlers.
  for (auto* c : {cbxTipoPartida, cbxTipoChegada}) {
    const QSignalBlocker b(c);
    c->clear();
    c->addItems({"Clientes", "Referências"});
    c->setCurrentIndex(0);
  }
  // 2. The matching vehicles: plates as the file writes them, in this table only.
  auto& v = *qryVeiculos_;
  v.Abrir();
  veiculosPorPlaca_.clear();
  for (v.Primeiro(); !v.Eof(); v.Proximo()) {
    const std::string placa = roteirizacao::PlacaSemHifen(v.ValorCampo("PLACA").ComoTexto());
    // emplace keeps the first vehicle when two rows give the same plate.
    veiculosPorPlaca_.emplace(placa, static_cast<int>(v.ValorCampo("CODIGO").ComoInteiro()));
  }
  // 3. Calibration patterns, periods and the start and end points of the operation.
  qryConfigOperacao_->DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
  qryConfigOperacao_->Abrir();
  qryPeriodos_->DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
  qryPeriodos_->Abrir();
  qryPartida_->DefinirParametro("CODIGOOPERACOES", CodigoOperacao);
  qryPartida_->Abrir();
  // Arrival points are a local copy of the start points, so that each list can be filtered by its
  // own type. The copy has to be made before PreencherPontos filters qryPartida_, or it would
  // receive one type only.
  mtbChegada_->CriarLocal(qryPartida_->Campos());
  for (qryPartida_->Primeiro(); !qryPartida_->Eof(); qryPartida_->Proximo()) {
    mtbChegada_->Acrescentar();
    for (const auto& c : qryPartida_->Campos()) mtbChegada_->DefinirValor(c.Nome, qryPartida_->ValorCampo(c.Nome));
    mtbChegada_->Gravar();
  }
  PreencherCombo(cbxPeriodoVisita, *qryPeriodos_, "DESCRICAO");
  PreencherCombo(cbxOperacaoItinerarioConfig, *qryConfigOperacao_, "DESCRICAO");
  PreencherPontos(cbxPontoPartida, *qryPartida_, "C");
  PreencherPontos(cbxPontoChegada, *mtbChegada_, "C");

  // 4. The batch with its details (0 opens nothing).
  qryImportacao_->DefinirParametro("CODIGO", CodigoImportacao);
  qryImportacao_->Abrir();
  auto& it = *qryItinerarios_;
  if (!it.Vazia()) {
    EdtDescricao->setText(QString::fromStdString(qryImportacao_->ValorCampo("DESCRICAO").ComoTexto()));
    // The visit date comes from the itinerary, because the batch's own DATA holds the moment it
    // was created or last saved.
    const Valor& data = it.ValorCampo("DATA");
    if (!data.Nulo()) {
      const auto p = plataforma::Decodificar(data.ComoDecimal());
      edtData->setDate(QDate(p.ano, p.mes, p.dia));
    }
  }
  mdVeiculos_ = std::make_unique<ModeloTabela>(it);
  grdVeiculos->setModel(mdVeiculos_.get());
  MostrarColunas(grdVeiculos, *mdVeiculos_, {"PLACA", "IDENTIFICADOR"});
  mdParadas_ = std::make_unique<ModeloTabela>(*qryParadas_);
  grdClientes->setModel(mdParadas_.get());
  MostrarColunas(grdClientes, *mdParadas_,
                 {"POSICAO", "DESCRICAO", "JANELA_ENTREGA", "JANELA_PREVISTO", "HORA_PERMANENCIA"});
  mdDivergencias_ = std::make_unique<ModeloTabela>(*qryDivergencias_);
  grdDivergencias->setModel(mdDivergencias_.get());
  MostrarColunas(grdDivergencias, *mdDivergencias_, {"CODIGODIVERGENCIA", "DESCRICAODIVERGENCIA"});
  // setModel gives the view a new selection model, so this connection has to come after it.
  // Selecting a vehicle moves the table's cursor, which changes the stops under it, and the stop
  // grid is then reloaded.
  connect(grdVeiculos->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    if (i.isValid()) mdVeiculos_->IrParaLinha(i.row());
    mdParadas_->Recarregar();
  });

  if (edicao) {
    // 5. An existing batch: no second import.
    btnImportar->setEnabled(false);
    edArquivo->setEnabled(false);
    btnArquivo->setEnabled(false);
    if (!it.Vazia()) {
      const auto escolher = [](QComboBox* tipo, const Valor& v) {
        const QSignalBlocker b(tipo);
        tipo->setCurrentIndex(v.ComoTexto() == "C" ? 0 : 1);
      };
      escolher(cbxTipoPartida, it.ValorCampo("TIPO_PONTOPARTIDA"));
      escolher(cbxTipoChegada, it.ValorCampo("TIPO_PONTOCHEGADA"));
      // The type goes first: PreencherPontos refills the combo for that type and clears the
      // selection, so the saved point can only be looked up afterwards. A code that is not in the
      // list makes findData return -1; the combo stays unselected and ValidarImportacao refuses
      // the batch until a point is picked.
      PreencherPontos(cbxPontoPartida, *qryPartida_, TipoEscolhido(cbxTipoPartida));
      PreencherPontos(cbxPontoChegada, *mtbChegada_, TipoEscolhido(cbxTipoChegada));
      cbxPontoPartida->setCurrentIndex(
          cbxPontoPartida->findData(static_cast<int>(it.ValorCampo("CODIGOPONTOPARTIDA").ComoInteiro())));
      cbxPontoChegada->setCurrentIndex(
          cbxPontoChegada->findData(static_cast<int>(it.ValorCampo("CODIGOPONTOCHEGADA").ComoInteiro())));
      cbxPeriodoVisita->setCurrentIndex(
          cbxPeriodoVisita->findData(static_cast<int>(it.ValorCampo("CODIGOPERIODO").ComoInteiro())));
      cbxOperacaoItinerarioConfig->setCurrentIndex(cbxOperacaoItinerarioConfig->findData(
          static_cast<int>(it.ValorCampo("CODIGOOPERACAOITINERARIOCONFIG").ComoInteiro())));
    }
    pgcImportacao->setCurrentWidget(qryDivergencias_->Vazia() ? tsImportados : tsDivergencias);
  } else {
    // 6. A new batch, posted locally; its itineraries come with the import.
    auto& m = *qryImportacao_;
    // The batch row must exist before an import, since itineraries and divergences link to its
    // CODIGO. Until the server assigns one, that is the temporary key from AoNovoRegistro.
    m.Acrescentar();
    m.DefinirValor("DESCRICAO", EdtDescricao->text().toStdString());
    m.DefinirValor("DATA", plataforma::Agora());
    m.DefinirValor("APAGADO", "F");
    m.Gravar();
    edtData->setDate(QDate::currentDate());
    pgcImportacao->setCurrentWidget(tsImportados);
  }
  // 7. The visit window of the current itinerary; then the handlers.
  if (!it.Vazia()) MostrarHorarios();
  // The handlers write to the current itinerary. Connected any earlier, the setCurrentIndex calls
  // of step 5 would run AplicarPeriodo and CopiarCalibragem, and merely opening a batch would
  // overwrite its saved window and calibration. conectado_ keeps a second call of FormShow from
  // connecting them twice.
  if (!conectado_) {
    conectado_ = true;
    connect(cbxPeriodoVisita, &QComboBox::currentIndexChanged, this, [this] { AplicarPeriodo(); });
    connect(cbxOperacaoItinerarioConfig, &QComboBox::currentIndexChanged, this, [this] { CopiarCalibragem(); });
    connect(cbxTipoPartida, &QComboBox::currentIndexChanged, this, [this] { cbxTipoPartidaChange(); });
    connect(cbxTipoChegada, &QComboBox::currentIndexChanged, this, [this] { cbxTipoChegadaChange(); });
    // activated fires only on a choice made by the user, not when code refills the combo. The row
    // is just opened here; GravarPontosEscolhidos writes the point later.
    for (auto* c : {cbxPontoPartida, cbxPontoChegada})
      connect(c, &QComboBox::activated, this, [this] { Editar(*qryItinerarios_); });
    for (auto* e : {edtHoraInicioVisita, edtHoraTerminoVisita})
      connect(e, &QLineEdit::textEdited, this, [this, e] {
        // Half-typed text does not open the row; only a complete, valid time does. The value
        // itself is stored by ItinerarioAntesDeGravar.
        if (LerHora(e)) Editar(*qryItinerarios_);
      });
  }
}

void TfrmItinerarioRoadShow::MostrarHorarios() {
  auto& it = *qryItinerarios_;
  const Valor& i = it.ValorCampo("DATAHORA_INICIO");
  const Valor& t = it.ValorCampo("DATAHORA_TERMINO");
  // A null time leaves the field blank instead of passing for midnight.
  edtHoraInicioVisita->setText(i.Nulo() ? QString() : HoraMinuto(i.ComoDecimal()));
  edtHoraTerminoVisita->setText(t.Nulo() ? QString() : HoraMinuto(t.ComoDecimal()));
}

// Gives the whole-day number to which times are added as fractions. An invalid date gives 0, which
// ValidarImportacao rejects.
double TfrmItinerarioRoadShow::DataEscolhida() const {
  const QDate d = edtData->date();
  return d.isValid() ? plataforma::CodificarData(d.year(), d.month(), d.day()) : 0;
}

// Returns the time as a fraction of a day, or nothing when it is incomplete or out of range.
// "08:30" gives (8 * 60 + 30) / 1440 = 510 / 1440, about 0.354. Each half needs exactly two
// characters, so "8:30" and "08:3" are refused, as is "24:00".
std::optional<double> TfrmItinerarioRoadShow::LerHora(const QLineEdit* e) {
  const auto partes = e->text().split(':');
  if (partes.size() != 2) return std::nullopt;
  bool okh = false, okm = false;
  const int h = partes[0].trimmed().toInt(&okh), m = partes[1].trimmed().toInt(&okm);
  if (!okh || !okm || partes[0].trimmed().size() != 2 || partes[1].trimmed().size() != 2 || h > 23 || m > 59)
    return std::nullopt;
  return (h * 60 + m) / 1440.0;
}

void TfrmItinerarioRoadShow::AplicarPeriodo() {
  auto& p = *qryPeriodos_;
  if (!p.Ativa() || !p.Localizar("CODIGO", {Valor(CodigoCombo(cbxPeriodoVisita))})) return;
  // Only the time of INICIO counts; its day is replaced by the chosen date. DURACAO is a length in
  // days, so the end can fall on the next day: a start at 22:00 with a duration of 0.25, six
  // hours, ends at 04:00 the day after.
  const double inicio = DataEscolhida() + HoraDoDia(p.ValorCampo("INICIO").ComoDecimal());
  const double termino = inicio + p.ValorCampo("DURACAO").ComoDecimal();
  auto& it = *qryItinerarios_;
  // Before the import there is no itinerary to write to. The two time fields are still filled
  // below, and the import reads the window from them.
  if (it.Ativa() && !it.Vazia()) {
    Editar(it);
    it.DefinirValor("DATAHORA_INICIO", inicio);
    it.DefinirValor("DATAHORA_TERMINO", termino);
    it.DefinirValor("CODIGOPERIODO", CodigoCombo(cbxPeriodoVisita));
  }
  edtHoraInicioVisita->setText(HoraMinuto(inicio));
  edtHoraTerminoVisita->setText(HoraMinuto(termino));
}

void TfrmItinerarioRoadShow::cbxTipoPartidaChange() {
  const QString tipo = TipoEscolhido(cbxTipoPartida);
  // The refill leaves no point selected, because the list now holds the other type. A new point
  // has to be chosen before ValidarImportacao lets the batch through.
  PreencherPontos(cbxPontoPartida, *qryPartida_, tipo);
  auto& it = *qryItinerarios_;
  if (it.Ativa() && !it.Vazia() && it.ValorCampo("TIPO_PONTOPARTIDA").ComoTexto() != tipo.toStdString()) {
    Editar(it);
    it.DefinirValor("TIPO_PONTOPARTIDA", tipo.toStdString());
  }
}

void TfrmItinerarioRoadShow::cbxTipoChegadaChange() {
  const QString tipo = TipoEscolhido(cbxTipoChegada);
  // Filters the local copy, so the list behind the start points keeps its own type.
  PreencherPontos(cbxPontoChegada, *mtbChegada_, tipo);
  auto& it = *qryItinerarios_;
  if (it.Ativa() && !it.Vazia() && it.ValorCampo("TIPO_PONTOCHEGADA").ComoTexto() != tipo.toStdString()) {
    Editar(it);
    it.DefinirValor("TIPO_PONTOCHEGADA", tipo.toStdString());
  }
}

// Gives the current itinerary its own copy of the chosen pattern's calibration and speed bands,
// replacing those it has. The itinerary row is left in edit mode, and posting it is up to the
// caller or to the save.
void TfrmItinerarioRoadShow::CopiarCalibragem() {
  auto& it = *qryItinerarios_;
  if (!it.Ativa() || it.Vazia()) return;
  auto& cfg = *qryConfiguracao_;
  auto& vel = *qryVelocidades_;
  auto& op = *qryConfigOperacao_;
  const int escolhido = CodigoCombo(cbxOperacaoItinerarioConfig);
  // Localizar also moves the pattern table to the chosen row. The operation's speed bands are its
  // detail, so this has to happen before they are read further down.
  const bool achou = op.Ativa() && escolhido != 0 && op.Localizar("CODIGO", {Valor(escolhido)});
  // CalcularParada widens the delivery window by this value, so the stop model is reloaded at the
  // end of the method.
  tolerancia_ = achou ? op.ValorCampo("TEMPO_TOLERANCIA").ComoDecimal() : 0;
  // The calibration row.
  if (op.Vazia()) {
    if (cfg.Vazia()) CarregarParametrosRoteirizacao(cfg);
  } else if (achou) {
    // Each deletion changes what the cursor stands on, so the loop goes back to the first row
    // until the table is empty.
    while (!cfg.Vazia()) {
      cfg.Primeiro();
      cfg.Excluir();
    }
    cfg.Acrescentar();
    for (const char* c : {"DISTANCIA_BUFFER", "TAMANHO_BUFFER", "TEMPO_PERMANENCIA_DEFAULT", "TEMPO_TOLERANCIA",
                          "MAX_FILHOS_PESQUISADOS", "MAX_NOS_PESQUISADOS"})
      cfg.DefinirValor(c, op.ValorCampo(c));
    cfg.Gravar();
  }
  // The speed bands.
  auto& bandas = *qryVelocidadesOperacao_;
  // A pattern without bands of its own is treated like no pattern: default bands are added only
  // where the itinerary has none, and existing ones stay.
  if (!achou || bandas.Vazia()) {
    if (vel.Vazia()) PreencherFaixasDistancia(vel);
  } else {
    while (!vel.Vazia()) {
      vel.Primeiro();
      vel.Excluir();
    }
    for (bandas.Primeiro(); !bandas.Eof(); bandas.Proximo()) {
      vel.Acrescentar();
      for (const char* c : {"DESCRICAO", "DISTANCIA_PERCORRIDA", "VELOCIDADE_MEDIA", "DELTA_DISTANCIA"})
        vel.DefinirValor(c, bandas.ValorCampo(c));
      vel.Gravar();
    }
  }
  Editar(it);
  // No choice is stored as null, not as code 0.
  it.DefinirValor("CODIGOOPERACAOITINERARIOCONFIG", escolhido == 0 ? Valor() : Valor(escolhido));
  if (mdParadas_) mdParadas_->Recarregar();
}

// Stops at the first field that fails, shows its message and moves the focus there. Saving passes
// comArquivo as false, because a batch opened for editing has no file path. The times are only
// checked for the presence of a digit here; LerHora judges their value later.
bool TfrmItinerarioRoadShow::ValidarImportacao(bool comArquivo) {
  auto falha = [this](QWidget* campo, const QString& texto) {
    Mensagem(texto, this);
    campo->setFocus();
    return false;
  };
  auto semDigitos = [](const QLineEdit* e) {
    for (QChar c : e->text())
      if (c.isDigit()) return false;
    return true;
  };
  if (EdtDescricao->text().trimmed().isEmpty())
    return falha(EdtDescricao, "O campo \"Descrição\" deve ser preenchido.");
  if (!edtData->date().isValid() || DataEscolhida() == 0) return falha(edtData, "Favor preencher o campo \"Data\"");
  if (cbxPeriodoVisita->currentIndex() < 0) return falha(cbxPeriodoVisita, "Favor selecionar o \"Período da Visita\"");
  if (semDigitos(edtHoraInicioVisita)) return falha(edtHoraInicioVisita, "Favor preencher o campo \"Início Visita\"");
  if (semDigitos(edtHoraTerminoVisita))
    return falha(edtHoraTerminoVisita, "Favor Preencher o campo \"Término Visita\"");
  if (cbxPontoPartida->currentIndex() < 0) return falha(cbxPontoPartida, "É necessário definir o ponto de partida.");
  if (cbxPontoChegada->currentIndex() < 0) return falha(cbxPontoChegada, "É necessário definir o ponto de chegada.");
  if (cbxOperacaoItinerarioConfig->currentIndex() < 0)
    return falha(cbxOperacaoItinerarioConfig, "Favor Selecionar a Calibragem");
  if (comArquivo && edArquivo->text().trimmed().isEmpty()) return falha(edArquivo, "Favor Selecionar o Arquivo");
  return true;
}

// Splits the file with the same function as the import, so both agree on what a line is. A file
// that cannot be opened counts as 0 lines.
int TfrmItinerarioRoadShow::ContarLinhas(const QString& arquivo) {
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray b = f.readAll();
  return static_cast<int>(roteirizacao::LinhasRoadShow(std::string_view(b.constData(), b.size())).size());
}

int TfrmItinerarioRoadShow::LocalizarVeiculo(const std::string& placa) {
  if (auto i = veiculosPorPlaca_.find(placa); i != veiculosPorPlaca_.end()) return i->second;
  // insert reports whether the plate is new to the set, so an unknown plate repeated on many lines
  // gives one divergence row and raises the counter once. The importer gets -1 each time.
  if (divergentes_.insert(placa).second) {
    auto& d = *qryDivergencias_;
    d.Acrescentar();
    d.DefinirValor("CODIGODIVERGENCIA", placa);
    d.DefinirValor("DESCRICAODIVERGENCIA", "Veículo Não Encontrado");
    d.Gravar();
    ++DivergenciasAdicionadas;
  }
  return -1;
}

// The pointer leads into pontosPorChave_ and is good only until the next import clears that map.
// An unknown key gives null and, the first time it is met, one divergence row.
const TPontoRoadShow* TfrmItinerarioRoadShow::LocalizarCliente(const std::string& chave) {
  if (auto i = pontosPorChave_.find(chave); i != pontosPorChave_.end()) return &i->second;
  if (divergentes_.insert(chave).second) {
    auto& d = *qryDivergencias_;
    d.Acrescentar();
    d.DefinirValor("CODIGODIVERGENCIA", chave);
    d.DefinirValor("DESCRICAODIVERGENCIA", "Cliente Não Encontrado");
    d.Gravar();
    ++DivergenciasAdicionadas;
  }
  return nullptr;
}

// Painting is off while many rows change, so the grids do not redraw at each one. Switching it on
// again reloads the models, which are still null if FormShow has not created them.
void TfrmItinerarioRoadShow::ExibirDados(bool ligado) {
  for (auto* g : {grdVeiculos, grdClientes, grdDivergencias}) g->setUpdatesEnabled(ligado);
  if (ligado)
    for (auto* m : {mdVeiculos_.get(), mdParadas_.get(), mdDivergencias_.get()})
      if (m) m->Recarregar();
}

void TfrmItinerarioRoadShow::btnImportarClick() {
  if (!ValidarImportacao()) return;
  // ValidarImportacao accepts a field with any digit in it, so "25:00" passes there and is caught
  // here, before the file is read or any row added.
  const auto inicio = LerHora(edtHoraInicioVisita), termino = LerHora(edtHoraTerminoVisita);
  if (!inicio) {
    edtHoraInicioVisita->setFocus();
    Mensagem("Horário de início da visita é inválido", this);
    return;
  }
  if (!termino) {
    edtHoraTerminoVisita->setFocus();
    Mensagem("Horário de término da visita é inválido", this);
    return;
  }
  QFile f(edArquivo->text());
  if (!f.open(QIODevice::ReadOnly)) {
    Mensagem("Não foi possível abrir o arquivo \"" + edArquivo->text() + "\".", this);
    return;
  }
  const QByteArray bytes = f.readAll();
  const auto linhas = roteirizacao::LinhasRoadShow(std::string_view(bytes.constData(), bytes.size()));

  if (!aguarde_) aguarde_ = std::make_unique<TfrmAguarde>(this);
  aguarde_->Mostrar(static_cast<int>(linhas.size()));
  aguarde_->SetMensagem("Carregando Clientes...");
  // The destructor runs on every way out of the method, exceptions included, so the grids paint
  // again and the wait window is hidden even when reading or a table call fails.
  struct Restaurar {
    TfrmItinerarioRoadShow* f;
    ~Restaurar() {
      f->ExibirDados(true);
      if (f->aguarde_) f->aguarde_->Esconder();
    }
  } restaurar{this};
  auto& disp = *qryDisponiveis_;
  disp.DefinirParametro("CODIGOOPERACOES", CodigoOperacao);
  disp.Abrir();
  pontosPorChave_.clear();
  for (disp.Primeiro(); !disp.Eof(); disp.Proximo()) {
    TPontoRoadShow p;
    p.Codigo = static_cast<int>(disp.ValorCampo("CODIGO").ComoInteiro());
    p.Referencia = disp.ValorCampo("TIPO").ComoTexto() != "C";
    p.Descricao = disp.ValorCampo("DESCRICAO").ComoTexto();
    // The first point of a key answers it, as a locate would.
    pontosPorChave_.emplace(disp.ValorCampo("CHAVEESTRANGEIRA").ComoTexto(), std::move(p));
  }
  aguarde_->SetMensagem("Lendo Arquivo");
  // DivergenciasAdicionadas is raised inside the lookup callbacks, so the counters must be back at
  // zero before parsing starts.
  LinhasLidas = ParadasAdicionadas = DivergenciasAdicionadas = 0;
  ExibirDados(false);

  // Parsing calls back for vehicles and points, and the callbacks write the divergence rows on the
  // way. The itineraries and stops come back in r and become table rows only in the loop below.
  const auto r = roteirizacao::ImportarRoadShow(
      linhas, [this](const std::string& placa) { return LocalizarVeiculo(placa); },
      [this](const std::string& chave) {
        // Every line that reads asks its point once: the gauge moves by lines.
        aguarde_->Incrementar();
        return LocalizarCliente(chave);
      });
  LinhasLidas = r.Linhas;

  // The itineraries and their stops.
  auto& it = *qryItinerarios_;
  auto& par = *qryParadas_;
  const double data = DataEscolhida();
  // The itineraries are named after the day of the import, not after the visit date chosen on the
  // screen.
  const QString hoje = QDate::currentDate().toString("yyMMdd");
  bool primeiro = true;
  for (const auto& iti : r.Itinerarios) {
    it.Acrescentar();
    it.DefinirValor("DESCRICAO", "IMPORTADO_RS_" + hoje.toStdString());
    it.DefinirValor("PLACA", iti.Placa);
    if (qryVeiculos_->Localizar("CODIGO", {Valor(iti.CodigoVeiculo)}))
      it.DefinirValor("IDENTIFICADOR", qryVeiculos_->ValorCampo("IDENTIFICADOR"));
    it.DefinirValor("APELIDO", hoje.toStdString());
    it.DefinirValor("USAR_PERMANENCIA_HISTORICO", "F");
    it.DefinirValor("CODIGOPERIODO", CodigoCombo(cbxPeriodoVisita));
    it.DefinirValor("CODIGOVEICULO", iti.CodigoVeiculo);
    it.DefinirValor("CODIGOOPERACAO", CodigoOperacao);
    it.DefinirValor("CODIGOOPERACAOITINERARIOCONFIG", CodigoCombo(cbxOperacaoItinerarioConfig));
    it.DefinirValor("USAR_DIASSEMANA", "F");
    it.DefinirValor("USAR_DISTANCIAREAL", "F");
    it.DefinirValor("TIPO_ITINERARIO", "I");
    it.DefinirValor("APAGADO", "F");
    // Adds the date, window and points of the screen while the new row is still open, so it has to
    // come before Gravar.
    ItinerarioAntesDeGravar();
    it.Gravar();
    // The first itinerary of the run receives the calibration of the chosen pattern.
    if (primeiro) {
      // Runs after the first Gravar, so that the calibration and speed rows hang on an itinerary
      // already posted. It leaves the itinerary in edit mode with the pattern code set, hence the
      // second Gravar.
      CopiarCalibragem();
      if (EmEdicao(it)) it.Gravar();
    }
    primeiro = false;
    for (const auto& s : iti.Paradas) {
      par.Acrescentar();
      // A stop is either a customer or a reference point, so only one of the two code columns is
      // written.
      par.DefinirValor(s.Referencia ? "CODIGOREFERENCIA" : "CODIGOCLIENTE", s.Codigo);
      par.DefinirValor("POSICAO", s.Posicao);
      par.DefinirValor("PERMANENCIA", s.Permanencia);
      par.DefinirValor("PRIORIDADE_ENTREGA", 0);
      // The window times are fractions of a day. With day 45000 and a window opening at 06:00,
      // DATAHORA_CHEGADA becomes 45000.25 while JANELA_INICIO keeps the bare 0.25.
      par.DefinirValor("DATAHORA_CHEGADA", data + s.JanelaInicio);
      par.DefinirValor("DATAHORA_SAIDA", data + s.JanelaTermino);
      par.DefinirValor("JANELA_INICIO", s.JanelaInicio);
      par.DefinirValor("JANELA_TERMINO", s.JanelaTermino);
      par.DefinirValor("PLACA", iti.Placa);
      par.DefinirValor("DESCRICAO", s.Descricao);
      par.DefinirValor("TIPO_PONTO", "S");
      par.DefinirValor("IMPORTADO", "F");
      par.DefinirValor("SELECIONADO", "F");
      par.DefinirValor("ROTEIRIZADO", "F");
      par.Gravar();
      ++ParadasAdicionadas;
    }
  }
  it.Primeiro();
  qryDivergencias_->Primeiro();
  // Another run would append its rows to the same batch, so one screen imports once. The
  // divergence tab comes to the front when this run found any.
  btnImportar->setEnabled(false);
  pgcImportacao->setCurrentWidget(DivergenciasAdicionadas > 0 ? tsDivergencias : tsImportados);
  aguarde_->Esconder();
  if (!r.Erro.empty()) {
    // A line that does not read ends the run there: what came before it stays, unsent.
    MensagemFinal = QString::fromStdString(r.Erro);
    Mensagem(MensagemFinal, this);
    return;
  }
  MensagemFinal = Formatar(
      "%d clientes foram importados\r%d divergências foram encontradas\r%d linhas",
      {QString::number(ParadasAdicionadas), QString::number(DivergenciasAdicionadas), QString::number(LinhasLidas)});
  Mensagem(MensagemFinal, this);
}

// The current itinerary must already be in insert or edit mode. An unreadable time gives a
// message, puts the focus on its field and returns false; DATA has been written by then, so
// actGravarExecute cancels the row in that case.
bool TfrmItinerarioRoadShow::ItinerarioAntesDeGravar() {
  auto& it = *qryItinerarios_;
  const double data = DataEscolhida();
  it.DefinirValor("DATA", data);
  const auto inicio = LerHora(edtHoraInicioVisita);
  if (!inicio) {
    edtHoraInicioVisita->setFocus();
    Mensagem("Horário de início da visita é inválido", this);
    return false;
  }
  const auto termino = LerHora(edtHoraTerminoVisita);
  if (!termino) {
    edtHoraTerminoVisita->setFocus();
    Mensagem("Horário de término da visita é inválido", this);
    return false;
  }
  it.DefinirValor("DATAHORA_INICIO", data + *inicio);
  it.DefinirValor("DATAHORA_TERMINO", roteirizacao::TerminoItinerario(data, *inicio, *termino));
  GravarPontosEscolhidos();
  it.DefinirValor("ROTEIRIZADO", "T");
  return true;
}

// Type and code are written together, because the code is looked up among the points of that type.
// An unselected combo leaves the stored point as it is.
void TfrmItinerarioRoadShow::GravarPontosEscolhidos() {
  auto& it = *qryItinerarios_;
  if (cbxPontoPartida->currentIndex() >= 0) {
    it.DefinirValor("TIPO_PONTOPARTIDA", TipoEscolhido(cbxTipoPartida).toStdString());
    it.DefinirValor("CODIGOPONTOPARTIDA", CodigoCombo(cbxPontoPartida));
  }
  if (cbxPontoChegada->currentIndex() >= 0) {
    it.DefinirValor("TIPO_PONTOCHEGADA", TipoEscolhido(cbxTipoChegada).toStdString());
    it.DefinirValor("CODIGOPONTOCHEGADA", CodigoCombo(cbxPontoChegada));
  }
}

void TfrmItinerarioRoadShow::CalcularParada(tabelas::LinhaCalculo& l) const {
  const Valor& chegada = l["DATAHORA_CHEGADA"];
  const Valor& inicio = l["JANELA_INICIO"];
  // Without an arrival time there is nothing to compare: the start of the window, if there is one,
  // stands as the expected time and the other calculated columns are not set.
  if (chegada.Nulo()) {
    l.Definir("JANELA_PREVISTO", Valor(inicio.Nulo() ? std::string() : HoraMinuto(inicio.ComoDecimal()).toStdString()));
    return;
  }
  const double c = chegada.ComoDecimal();
  const double s = l["DATAHORA_SAIDA"].ComoDecimal();
  // The tolerance is a fraction of a day, taken off the arrival and added to the departure.
  // Arrival 08:00, departure 08:30 and ten minutes of tolerance give "07:50 - 08:40", which is
  // exactly the 13 characters the column was declared with.
  l.Definir("JANELA_ENTREGA", Valor((HoraMinuto(c - tolerancia_) + " - " + HoraMinuto(s + tolerancia_)).toStdString()));
  l.Definir("JANELA_PREVISTO", Valor(HoraMinuto(c).toStdString()));
  const double hc = HoraDoDia(c);
  const double ji = HoraDoDia(inicio.ComoDecimal()), jt = HoraDoDia(l["JANELA_TERMINO"].ComoDecimal());
  // Only times of day are compared, so the dates do not matter. For a window from 08:00 to 18:00,
  // an arrival at 18:10 gives "T", while one exactly on either limit gives "F". The tolerance
  // plays no part here.
  l.Definir("INCONFORMIDADE", Valor(hc > jt || hc < ji ? "T" : "F"));
  // The difference of two moments is itself a fraction of a day, so it can be formatted as a time:
  // from 08:00 to 08:30 shows "00:30".
  l.Definir("HORA_PERMANENCIA", Valor(HoraMinuto(s - c).toStdString()));
}

void TfrmItinerarioRoadShow::actGravarExecute() {
  if (!ValidarImportacao(false)) return;
  auto& m = *qryImportacao_;
  // Divergences do not forbid saving, but the user has to confirm. Answering no returns before
  // anything has been changed.
  if (!qryDivergencias_->Vazia() &&
      !PerguntarSimNao("Foram Encontradas Divergências neste lote de Importação.\rDeseja continuar assim mesmo?", this))
    return;
  auto& it = *qryItinerarios_;
  ExibirDados(false);
  struct Restaurar {
    TfrmItinerarioRoadShow* f;
    ~Restaurar() { f->ExibirDados(true); }
  } restaurar{this};
  // Every itinerary gets the screen's window and points, and the batch its name.
  const auto marcador = it.MarcadorAtual();
  for (it.Primeiro(); !it.Eof(); it.Proximo()) {
    Editar(it);
    // All itineraries read the same two time fields, so a bad time already fails on the first one,
    // before any row has been posted. The open row is cancelled and nothing is saved.
    if (!ItinerarioAntesDeGravar()) {
      it.Cancelar();
      return;
    }
    it.Gravar();
  }
  it.IrParaMarcador(marcador);
  Editar(m);
  m.DefinirValor("DESCRICAO", EdtDescricao->text().toStdString());
  m.DefinirValor("DATA", plataforma::Agora());
  m.Gravar();
  // The base class goes last, once the itineraries and the batch row have been posted with their
  // final values.
  TfrmFormSkinEdit::actGravarExecute();
}

void TfrmItinerarioRoadShow::btnImprimirClick() {
  auto& d = *qryDivergencias_;
  if (!d.Ativa() || d.Vazia()) {
    Mensagem("Não há dados disponíveis para impressão", this);
    return;
  }
  TDadosListagem dados;
  dados.Titulo = "Relatório de Divergências";
  dados.Colunas = {"Código Divergência", "Descrição Divergência"};
  dados.Larguras = {160, 400};
  dados.Numericas = {false, false};
  // Reading the rows moves the table's cursor, so its place is kept and restored. The listing
  // works on copied texts and no longer needs the table.
  const auto marcador = d.MarcadorAtual();
  for (d.Primeiro(); !d.Eof(); d.Proximo())
    dados.Linhas.push_back({QString::fromStdString(d.ValorCampo("CODIGODIVERGENCIA").ComoTexto()),
                            QString::fromStdString(d.ValorCampo("DESCRICAODIVERGENCIA").ComoTexto())});
  d.IrParaMarcador(marcador);
  auto& s = ServicosListas();
  // The logo is optional: without the service, or with an empty result, the listing goes on
  // without one.
  if (s.CarregarLogoEmpresa)
    if (auto logo = s.CarregarLogoEmpresa(); logo && !logo->isEmpty()) dados.Logo.loadFromData(*logo);
  TListagem listagem(std::move(dados));
  listagem.DefinirNomeDocumento("Relatório de Divergências");
  // A print function that has been set takes the listing in place of the preview window.
  if (auto& imprimir = ImpressaoListas())
    imprimir(listagem);
  else
    VisualizarListagem(listagem, this);
}

// A failure while writing the settings is only logged, so it cannot keep the screen from closing.
// The wait window is closed before the base class finishes.
void TfrmItinerarioRoadShow::AoFechar() {
  try {
    if (auto* dm = ServicosListas().Modulo) {
      auto ini = dm->AbrirArquivoConfiguracao();
      ini->GravarBooleano(kSecao, "DataPadrao", true);
      ini->SalvarSeModificado();
    }
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string("TfrmItinerarioRoadShow.FormClose: ") + e.what());
  }
  if (aguarde_) aguarde_->Fechar();
  TfrmFormSkinEdit::AoFechar();
}

}  // namespace cliente
