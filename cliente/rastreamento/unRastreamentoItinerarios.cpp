/*
 * Runs a window that lists one day's itineraries in a grid under a web map, with the active
 * vehicles as map markers. The first show opens the itineraries, the page's activation builds the
 * vehicle list, and from then on a five-second timer merges fresh server rows by key and moves the
 * markers. Opening a row switches the same grid and map to that itinerary's service orders,
 * planned route and travelled track, and the same command switches back. ModoDetalhes tells the
 * shared handlers which of the two tables and models is in use. Handlers read the current record
 * of a table, so code that walks a table puts its cursor back or rewinds it.
 */
#include "cliente/rastreamento/unRastreamentoItinerarios.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "cliente/rastreio/unHistoricosMapa.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/uRastreamentoItinerariosRegra.h"
#include "cliente/web/uPaginasWeb.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/filtro.h"
#ifdef NORVALE_ITINERARIOS_LOCALIZADOR
#include <QLineEdit>
#include <QSpinBox>

#include "cliente/mapa/unLocalizarLogradouros.h"
#endif

namespace cliente {

namespace {

using Json = nlohmann::ordered_json;

// A QPointer clears itself when the window is destroyed, so Instancia() gives null after that and
// not a dangling pointer.
QPointer<TfrmRastreamentoItinerarios> gInstancia;

// A null field reads as 0. Callers rely on this: a test such as LATITUDE == 0 also catches a row
// with no position.
int64_t Inteiro(const tabelas::Tabela& t, const char* campo) {
  const tabelas::Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}
std::string Texto(const tabelas::Tabela& t, const char* campo) {
  const tabelas::Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
// Date-times are decimal days, the fraction being the time of day: 0.5 is noon and 1/1440 is one
// minute. Null becomes 0.0, which the callers take as "did not happen".
double DataHora(const tabelas::Tabela& t, const char* campo) {
  const tabelas::Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0.0 : v.ComoDecimal();
}
bool Nulo(const tabelas::Tabela& t, const char* campo) { return t.ValorCampo(campo).Nulo(); }

// "<rótulo>: <b>valor</b><br/>" with the value escaped.
std::string Linha(const std::string& rotulo, const std::string& valor, const char* quebra = "<br/>") {
  // Only the value is escaped. The label and the break go in as they are, so they have to be fixed
  // text and not data from a table.
  return rotulo + ": <b>" + web::EscaparHTML(valor) + "</b>" + quebra;
}
// Tables hold coordinates as whole millionths of a degree: -23550520 goes to the page as
// -23.55052.
Json LatLng(int64_t lat, int64_t lng) { return web::PosicaoJSON(lat / 1e6, lng / 1e6); }
// Refuses the pair 0,0, which is also what two null fields read as, and anything beyond 90 degrees
// of latitude or 180 of longitude. A single zero passes: 0 and -50000000 is a point on the
// equator.
bool PosicaoValida(int64_t lat, int64_t lng) {
  return !(lat == 0 && lng == 0) && std::abs(lat) <= 90000000 && std::abs(lng) <= 180000000;
}

// The attendance of an order: colour and status text.
std::pair<const char*, const char*> Atendimento(const tabelas::Tabela& os) {
  // The start is tested before the end, so an order with no start time counts as waiting whatever
  // its end field holds.
  if (Nulo(os, "ATEND_INI_DATAHORA")) return {"red", "Aguardando"};
  if (Nulo(os, "ATEND_FIM_DATAHORA")) return {"yellow", "Atendendo"};
  return {"green", "Finalizado"};
}

// Positions matter here: the index chosen in cbxSituacao selects the entry of kFiltrosSituacao,
// and several methods compare it with 2, which is ATIVO. Reordering or inserting an entry means
// changing both arrays and those tests.
const char* const kSituacoes[] = {"TODOS", "AGUARDANDO", "ATIVO", "EXECUTADO"};
// Conditions for the itinerary table's client-side filter. The empty first entry puts no condition
// on the situation.
const char* const kFiltrosSituacao[] = {"", "DATAHORA_LOGIN IS NULL",
                                        "DATAHORA_LOGIN IS NOT NULL AND DATAHORA_LOGOUT IS NULL",
                                        "DATAHORA_LOGIN IS NOT NULL AND DATAHORA_LOGOUT IS NOT NULL"};

}  // namespace

TfrmRastreamentoItinerarios* TfrmRastreamentoItinerarios::Instancia() { return gInstancia.data(); }

// Builds the controls and connects them, but opens no query; that waits for the first showEvent.
// The two tables ending in Timer open the same server datasets as their partners, so a refresh can
// fetch new rows beside the ones the grid is showing and then merge them.
TfrmRastreamentoItinerarios::TfrmRastreamentoItinerarios(QWidget* dono, TdmPrincipal& dm)
    : TfrmRastreamentoWeb(dono, dm, "frmRastreamentoItinerarios", QStringLiteral("TfrmRastreamentoItinerarios")),
      qryRastreamentoItinerarios("RastreamentoItinerarios.Itinerarios", dm.RemoteAdapterDB()),
      qryRastreamentoItinerariosTimer("RastreamentoItinerarios.Itinerarios", dm.RemoteAdapterDB()),
      qryOperacao("RastreamentoItinerarios.Operacoes", dm.RemoteAdapterDB()),
      qryIconesVeiculos("RastreamentoItinerarios.IconesVeiculos", dm.RemoteAdapterDB()),
      qryRastreamentoItinerariosOS("RastreamentoItinerarios.Itinerarios.Servicos", dm.RemoteAdapterDB()),
      qryRastreamentoItinerariosOSTimer("RastreamentoItinerarios.Itinerarios.Servicos", dm.RemoteAdapterDB()),
      qryIdentificarSetor("RastreamentoItinerarios.IdentificarSetor", dm.RemoteAdapterDB()),
      qryAreasSetor("RastreamentoItinerarios.Setores.Areas", dm.RemoteAdapterDB()),
      qryCoordenadasSetor("RastreamentoItinerarios.Setores.Areas.Coordenadas", dm.RemoteAdapterDB()),
      qryColaborador("RastreamentoItinerarios.Colaborador", dm.RemoteAdapterDB()),
      qryColaboradorPontoEncontro("RastreamentoItinerarios.Colaborador.Encontro", dm.RemoteAdapterDB()),
      qryHistoricoVeiculo("RastreamentoAlarmes.HistoricoVeiculo", dm.RemoteAdapterDB()),
      qryLigacaoTrajeto("Historico.TempoDeLigacao", dm.RemoteAdapterDB()),
      qryLocalizarOS("RastreamentoItinerarios.LocalizarOS", dm.RemoteAdapterDB()) {
  gInstancia = this;
  setWindowTitle(QStringLiteral("Itinerários"));

  auto* barra = new QWidget(this);
  auto* lb = new QHBoxLayout(barra);
  lb->setContentsMargins(2, 2, 2, 2);
  // Creates a label and appends it to the bar at once, so the order of the calls below is the
  // order on screen.
  const auto rotulo = [&](const char* nome, const char* texto) {
    auto* l = new QLabel(QString::fromUtf8(texto), barra);
    l->setObjectName(nome);
    lb->addWidget(l);
    return l;
  };
  lblFiltroData = rotulo("lblFiltroData", "Filtrar por Data");
  edtFiltroData = new QDateEdit(QDate::currentDate(), barra);
  edtFiltroData->setObjectName("edtFiltroData");
  edtFiltroData->setCalendarPopup(true);
  edtFiltroData->setDisplayFormat("dd/MM/yyyy");
  lb->addWidget(edtFiltroData);
  lblSituacao = rotulo("lblSituacao", "Situação");
  cbxSituacao = new QComboBox(barra);
  cbxSituacao->setObjectName("cbxSituacao");
  for (const char* s : kSituacoes) cbxSituacao->addItem(QString::fromUtf8(s));
  // Index 2 is ATIVO, the one situation for which CriarListaVeiculosGoogle fills the map.
  cbxSituacao->setCurrentIndex(2);
  lb->addWidget(cbxSituacao);
  lblOperacao = rotulo("lblOperacao", "Operação");
  cbxOperacoes = new QComboBox(barra);
  cbxOperacoes->setObjectName("cbxOperacoes");
  // This entry has no item data, while the operations added in showEvent carry their code. Index 0
  // therefore stands for no operation filter.
  cbxOperacoes->addItem(QStringLiteral("TODAS"));
  lb->addWidget(cbxOperacoes);
  lblMicroArea = rotulo("bsSkinStdLabel1", "Micro Área");
  cbxMicroArea = new QComboBox(barra);
  cbxMicroArea->setObjectName("cbxMicroArea");
  cbxMicroArea->addItem(QStringLiteral("TODAS"));
  lb->addWidget(cbxMicroArea);
  lb->addStretch(1);
  BarraStatus->addWidget(barra, 1);

  grbGrid = new QGroupBox(this);
  grbGrid->setObjectName("grbGrid");
  auto* lg = new QVBoxLayout(grbGrid);
  lg->setContentsMargins(2, 2, 2, 2);
  grdItinerarios = new QTableView(grbGrid);
  grdItinerarios->setObjectName("grdItinerarios");
  // Whole rows and one at a time, because a click is turned into a single current record of the
  // table behind the grid.
  grdItinerarios->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdItinerarios->setSelectionMode(QAbstractItemView::SingleSelection);
  grdItinerarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdItinerarios->verticalHeader()->hide();
  grdItinerarios->setContextMenuPolicy(Qt::CustomContextMenu);
  lg->addWidget(grdItinerarios);
  // The base class may return no splitter, in which case there is nothing to name.
  if (QSplitter* s = DividirAbaixoDoMapa(grbGrid)) s->setObjectName("bsSkinSplitter1");

  // Started by showEvent. It fires once from the event loop, after showEvent has returned.
  tmrMaximize = new QTimer(this);
  tmrMaximize->setSingleShot(true);
  tmrMaximize->setInterval(100);
  // Only configured here; CriarListaVeiculosGoogle starts it once there is a list to keep up to
  // date.
  tmrAtualizaTela = new QTimer(this);
  tmrAtualizaTela->setInterval(5000);
  connect(tmrMaximize, &QTimer::timeout, this, [this] {
    // The start-up step: the wait for the page's announcement, and the session's tracking events.
    Aguarde->SetMensagem(QStringLiteral("Carregando Dados dos Itinerários"));
    dm_.RegistrarEventoRastreamento();
  });
  connect(tmrAtualizaTela, &QTimer::timeout, this, [this] { tmrAtualizaTelaTimer(); });

  pmItinerarios = new QMenu(this);
  miRoteirizao = pmItinerarios->addAction(QStringLiteral("Roteirização"));
  miVisualizar = pmItinerarios->addAction(QStringLiteral("Visualizar Detalhes"));
  miFecharVisualizacao = pmItinerarios->addAction(QStringLiteral("Sair do Modo Detalhes"));
  miMostrarTodos = pmItinerarios->addAction(QStringLiteral("Mostrar Todos Veículos"));
  miRoteirizao->setObjectName("miRoteirizao");
  miVisualizar->setObjectName("miVisualizar");
  miFecharVisualizacao->setObjectName("miFecharVisualizacao");
  miMostrarTodos->setObjectName("miMostrarTodos");
  // Opening and leaving the details share one handler, which looks at ModoDetalhes to decide the
  // direction.
  connect(miRoteirizao, &QAction::triggered, this, [this] { miRoteirizaoClick(); });
  connect(miVisualizar, &QAction::triggered, this, [this] { miVisualizarClick(); });
  connect(miFecharVisualizacao, &QAction::triggered, this, [this] { miVisualizarClick(); });
  connect(miMostrarTodos, &QAction::triggered, this, [this] { miMostrarTodosClick(); });
  // Visibility is worked out before the menu appears. The argument says the request came from the
  // grid, which hides the entry offered over the map only.
  connect(grdItinerarios, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    pmMenuPopup(false);
    pmItinerarios->popup(grdItinerarios->viewport()->mapToGlobal(p));
  });
  // The map's menu holds them too ("Mostrar Todos Veículos" is offered over the map only), with
  // "Roteirização" under the tools' "Remover".
  pmMenu->addSeparator();
  // The same QAction objects sit in both menus, so hiding one hides it in the other as well. That
  // is why each menu recomputes the visibility each time it is opened.
  pmMenu->addAction(miVisualizar);
  pmMenu->addAction(miFecharVisualizacao);
  pmMenu->addAction(miMostrarTodos);
  for (QAction* a : pmMenu->actions())
    if (a->objectName() == QStringLiteral("miRemover") && a->menu()) a->menu()->addAction(miRoteirizao);
  connect(pmMenu, &QMenu::aboutToShow, this, [this] { pmMenuPopup(true); });

  // dateChanged also fires when code sets the date, so the handler itself checks whether the
  // change counts.
  connect(edtFiltroData, &QDateEdit::dateChanged, this, [this] { edtFiltroDataChange(); });
  // activated is sent for a choice made by the user and not for changes made by code.
  // CarregarMicroAreas can thus clear and refill its list without setting off another round of
  // filtering.
  for (QComboBox* c : {cbxSituacao, cbxOperacoes, cbxMicroArea})
    connect(c, &QComboBox::activated, this, [this] { cbxSituacaoChange(); });
  // The model follows the mode. It can still be null if the opening in showEvent failed, and then
  // there is no record to move to.
  connect(grdItinerarios, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (ModeloTabela* m = ModoDetalhes ? modeloOS_ : modelo_) m->IrParaLinha(i.row());
    qryRastreamentoItinerariosAfterScroll();
  });
  // Ignored in details mode: miVisualizarClick toggles, so a double click on an order would
  // otherwise close the details.
  connect(grdItinerarios, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    if (ModoDetalhes) return;
    modelo_->IrParaLinha(i.row());
    miVisualizarClick();
  });
  connect(grdItinerarios->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdItinerariosTitleClick(c); });

#ifdef NORVALE_ITINERARIOS_LOCALIZADOR
  // The address finder in picking mode, from the point clicked last, on the order's state, city,
  // street and number; its confirmed match is the order's position.
  PedirEndereco = [this](const std::string& estado, const std::string& cidade, const std::string& endereco,
                         const std::string& numero) -> std::optional<TEnderecoEscolhido> {
    const web::GLatLng inicio = LerPosicaoMapa();
    // The finder frees itself once closed: its answer is read before the event loop runs again.
    QPointer<TfrmLocalizarLogradouros> f =
        new TfrmLocalizarLogradouros(this, dm_, nullptr, QPointF(inicio.Longitude, inicio.Latitude), nullptr, nullptr);
    f->SetarSomenteLocalizar();
    // Mouse following stays off while the finder is open and is switched on again as soon as exec
    // returns, whatever the answer.
    seguirMouse_ = false;
    f->show();
    // findText gives -1 for an unknown state, and then state and city keep the finder's own
    // selection. cmbEstadosChange runs before the loop because the loop reads the cities that go
    // with the state.
    if (const int uf = f->cmbEstados->findText(QString::fromStdString(estado)); uf >= 0) {
      f->cmbEstados->setCurrentIndex(uf);
      f->cmbEstadosChange();
      // LocalizarEndereco passes the city without accents, so each entry is stripped before
      // comparing: "São Paulo" is found by "Sao Paulo". The comparison still depends on upper and
      // lower case.
      for (int i = 0; i < f->cmbCidades->count(); ++i)
        if (web::RemoverAcentos(f->cmbCidades->itemText(i).toStdString()) == cidade) {
          f->cmbCidades->setCurrentIndex(i);
          break;
        }
    }
    f->EdtLoc->setText(QString::fromStdString(endereco));
    // atoi takes the leading digits only: "120" gives 120, and a text with no leading digits gives
    // 0.
    f->edtNum->setValue(std::atoi(numero.c_str()));
    const bool confirmado = f->exec() == QDialog::Accepted;
    seguirMouse_ = true;
    std::optional<TEnderecoEscolhido> r;
    // No result is returned when the dialog was refused or when the finder no longer exists; the
    // QPointer is null in the second case.
    if (confirmado && f)
      r = TEnderecoEscolhido{f->LatitudeSelecionada(),
                             f->LongitudeSelecionada(),
                             f->cmbEstados->currentText().toStdString(),
                             f->cmbCidades->currentText().toStdString(),
                             f->EdtLoc->text().toStdString(),
                             std::to_string(f->edtNum->value())};
    if (f) f->deleteLater();
    return r;
  };
#endif
  // Tells the data module that this window is open; AoFechar takes the flag back.
  dm_.TelaItinerariosAberta = true;
}

// Runs the closing steps for a window that is destroyed without having been closed. After a normal
// close, fechado_ keeps this class's part from running twice.
TfrmRastreamentoItinerarios::~TfrmRastreamentoItinerarios() {
  AoFechar();
  // The grid goes before the tables it shows.
  delete grdItinerarios;
  grdItinerarios = nullptr;
}

// The guarded block gives back what the window holds on the data module, the open flag and the
// tracking events, exactly once. fechado_ also tells a refresh in progress not to restart the
// timer. The base class is called each time.
void TfrmRastreamentoItinerarios::AoFechar() {
  if (!fechado_) {
    fechado_ = true;
    tmrAtualizaTela->stop();
    dm_.TelaItinerariosAberta = false;
    CodigoResumo = 0;
    dm_.LiberarEventoRastreamento();
  }
  TfrmRastreamentoWeb::AoFechar();
}

void TfrmRastreamentoItinerarios::Log(const std::string& texto) { dm_.Log().Adicionar(texto, false, {}, stDebug); }

// Logs and returns. Handlers catch their exceptions and end here, so that none travels up into
// Qt's event loop.
void TfrmRastreamentoItinerarios::Erro(const std::exception& e, const char* rotina) {
  dm_.Log().AdicionarErroCritico(&e, std::string("TfrmRastreamentoItinerarios.") + rotina, false);
}

// Runs a page function and records the call in Scripts, which is emptied when the page is about to
// be redrawn. Commands sent straight through ExecJSBrowser leave no record, so the choice between
// the two is visible to whoever reads Scripts.
void TfrmRastreamentoItinerarios::Executar(const char* funcao, Json argumentos) {
  Scripts.emplace_back(funcao, argumentos);
  ExecJSBrowser(funcao, argumentos);
}

// ------------------------------------------------------------------ show and page

void TfrmRastreamentoItinerarios::showEvent(QShowEvent* e) {
  TfrmRastreamentoWeb::showEvent(e);
  // Qt sends a show event each time the window reappears; loading belongs to the first one. The
  // flag is set before the queries, so a failed load is not repeated on the next show, and
  // edtFiltroDataChange reads it too.
  if (mostrado_) return;
  mostrado_ = true;
  try {
    qryOperacao.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryOperacao.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    qryOperacao.Abrir();
    // The operation code travels as item data, and AplicarFiltro builds its condition from it
    // rather than from the text.
    for (qryOperacao.Primeiro(); !qryOperacao.Eof(); qryOperacao.Proximo())
      cbxOperacoes->addItem(QString::fromStdString(Texto(qryOperacao, "DESCRICAO")),
                            static_cast<int>(Inteiro(qryOperacao, "CODIGO")));
    qryOperacao.Fechar();
    // The table is opened before the model is built over it. If either step throws, modelo_ stays
    // null and Mostrar simply returns.
    AbrirItinerarios(qryRastreamentoItinerarios);
    modelo_ = new ModeloTabela(qryRastreamentoItinerarios, this);
    Mostrar(qryRastreamentoItinerarios);
  } catch (const std::exception& ex) {
    Erro(ex, "FormShow");
  }
  // Outside the try block, so the filter state and the title are set even after a failed load.
  AplicarFiltro();
  AtualizarTitulo();
  tmrMaximize->start();
}

void TfrmRastreamentoItinerarios::AbrirItinerarios(tabelas::Tabela& t) {
  // Takes the table as an argument because the grid's table and the timer's copy need exactly the
  // same parameters; otherwise the merge by key would compare different sets. It is closed first
  // so that the new date takes effect on opening.
  t.Fechar();
  t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  t.DefinirParametro("DATA_EXECUCAO",
                     plataforma::CodificarData(edtFiltroData->date().year(), edtFiltroData->date().month(),
                                               edtFiltroData->date().day()));
  t.Abrir();
}

void TfrmRastreamentoItinerarios::Mostrar(tabelas::Tabela& t) {
  // Picks the model by the table's address: the orders table has its own, and any other table is
  // taken as the itineraries. The model is null until first created, and then nothing is shown.
  ModeloTabela* m = &t == &qryRastreamentoItinerariosOS ? modeloOS_ : modelo_;
  if (!m) return;
  m->Recarregar();
  // Setting a model replaces the view's selection model, so it is done only when the mode really
  // changed.
  if (grdItinerarios->model() != m) grdItinerarios->setModel(m);
  m->ConfigurarColunas(*grdItinerarios);
}

// Pending events are handled before the page is used. The first activation hides the wait window
// and builds the vehicle list; once listaCriada_ is set, later activations stop after the log
// line.
void TfrmRastreamentoItinerarios::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  QCoreApplication::processEvents();
  Log("TfrmRastreamentoItinerarios.AtivarBrowser(" + tipo.toStdString() + ")");
  if (listaCriada_) return;
  Aguarde->Esconder();
  CriarListaVeiculosGoogle();
}

// ------------------------------------------------------------------ list mode

void TfrmRastreamentoItinerarios::cbxSituacaoChange() {
  AplicarFiltro();
  AtualizarTitulo();
}

// Filters in two passes. Situation and operation go first, CarregarMicroAreas then collects the
// areas from the rows left, and only after that is the chosen area added. With ATIVO, an operation
// of code 7 and an area, the second pass joins the two login conditions, CODIGO_OPERACAO = 7 and
// the quoted IDENTIFICADOR_SETOR with AND.
void TfrmRastreamentoItinerarios::AplicarFiltro() {
  try {
    Executar("closeInfo");
    tabelas::Tabela& t = qryRastreamentoItinerarios;
    const int situacao = std::max(0, cbxSituacao->currentIndex());
    // Only the active ones' vehicles stay on the map; the others show none.
    ExecJSBrowser(situacao == 0 || situacao == 2 ? "mostrarVeiculos" : "mostrarVeiculo",
                  situacao == 0 || situacao == 2 ? Json::array() : Json::array({0}));
    std::string filtro = kFiltrosSituacao[situacao];
    const auto e = [&filtro](const std::string& condicao) { filtro += (filtro.empty() ? "" : " AND ") + condicao; };
    if (const QVariant op = cbxOperacoes->currentData(); op.isValid() && cbxOperacoes->currentIndex() > 0)
      e("CODIGO_OPERACAO = " + std::to_string(op.toInt()));
    // The page has had its commands by now; with the table closed there is nothing to filter.
    if (!t.Ativa()) return;
    // Filtering is off while the text changes, and stays off for an empty filter.
    t.DefinirFiltrado(false);
    t.DefinirFiltro(filtro);
    t.DefinirFiltrado(!filtro.empty());
    CarregarMicroAreas();
    // The index is read after CarregarMicroAreas, which goes back to TODAS when the first pass
    // leaves no rows.
    if (cbxMicroArea->currentIndex() > 0)
      e("IDENTIFICADOR_SETOR = " + tabelas::Citar(cbxMicroArea->currentText().toStdString()));
    t.DefinirFiltro(filtro);
    t.DefinirFiltrado(!filtro.empty());
    // In details mode the grid belongs to the orders, so the itineraries are filtered without
    // being shown.
    if (!ModoDetalhes) Mostrar(t);
    Executar("closeInfo");
  } catch (const std::exception& ex) {
    Erro(ex, "AplicarFiltro");
  }
}

// Adds the micro areas found in the rows the current filter lets through. Existing entries stay,
// which keeps the user's choice selected; the list is emptied only when there are no rows at all.
void TfrmRastreamentoItinerarios::CarregarMicroAreas() {
  tabelas::Tabela& t = qryRastreamentoItinerarios;
  if (t.Vazia()) {
    cbxMicroArea->clear();
    cbxMicroArea->addItem(QStringLiteral("TODAS"));
    cbxMicroArea->setCurrentIndex(0);
    return;
  }
  // The walk moves the cursor, which is the row the user has selected, so the place is marked and
  // restored.
  const tabelas::Marcador m = t.MarcadorAtual();
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    const QString area = QString::fromStdString(Texto(t, "IDENTIFICADOR_SETOR"));
    // Blank areas are left out, and the exact search keeps an area shared by several itineraries
    // to one entry.
    if (!area.isEmpty() && cbxMicroArea->findText(area, Qt::MatchExactly) < 0) cbxMicroArea->addItem(area);
  }
  t.IrParaMarcador(m);
}

QString TfrmRastreamentoItinerarios::TituloGrade() const { return grbGrid->title(); }

void TfrmRastreamentoItinerarios::AtualizarTitulo() {
  // In details mode the title names the registration and counts the orders. In list mode it shows
  // date, situation and count, with separate wording for none, one and several. A closed table
  // counts as 0.
  if (ModoDetalhes) {
    grbGrid->setTitle(QString::fromStdString(fmt::format(
        "Itinerário » Colaborador {} » {} » {} Serviços", MatriculaDetalhe, cbxSituacao->currentText().toStdString(),
        qryRastreamentoItinerariosOS.Ativa() ? qryRastreamentoItinerariosOS.QuantidadeRegistros() : 0)));
    return;
  }
  const int n = qryRastreamentoItinerarios.Ativa() ? qryRastreamentoItinerarios.QuantidadeRegistros() : 0;
  const QString quantos = n == 0   ? QStringLiteral("Nenhum Itinerário")
                          : n == 1 ? QStringLiteral("1 Itinerário")
                                   : QStringLiteral("%1 Itinerários").arg(n);
  grbGrid->setTitle(edtFiltroData->date().toString("dd/MM/yyyy") + QStringLiteral(" » ") + cbxSituacao->currentText() +
                    QStringLiteral(" » ") + quantos);
}

void TfrmRastreamentoItinerarios::edtFiltroDataChange() {
  // The first showEvent opens the table with whatever date is set, and in details mode the date
  // belongs to the itinerary on view.
  if (ModoDetalhes || !mostrado_) return;
  try {
    AbrirItinerarios(qryRastreamentoItinerarios);
    // The areas listed came from the previous date; AplicarFiltro collects those of the new one.
    cbxMicroArea->clear();
    cbxMicroArea->addItem(QStringLiteral("TODAS"));
  } catch (const std::exception& ex) {
    Erro(ex, "edtFiltroDataChange");
  }
  AplicarFiltro();
  AtualizarTitulo();
  // Runs after the filter because it creates vehicles from the rows the filter leaves.
  CriarListaVeiculosGoogle();
}

// Builds the vehicle from the table's current record and does not move the cursor. The caller
// checks beforehand that the row has a vehicle and a position.
std::unique_ptr<web::TVeiculoGoogle> TfrmRastreamentoItinerarios::CriarVeiculo(tabelas::Tabela& t) {
  const int codigo = static_cast<int>(Inteiro(t, "CODIGO_VEICULO"));
  auto v = std::make_unique<web::TVeiculoGoogle>(codigo, 0);
  v->DataHora = DataHora(t, "DATAHORA_PERIODICO");
  v->Latitude = Inteiro(t, "LATITUDE") / 1e6;
  v->Longitude = Inteiro(t, "LONGITUDE") / 1e6;
  v->Descricao = Texto(t, "DESCRICAO");
  v->Identificacao = Texto(t, "IDENTIFICADOR");
  v->Placa = Texto(t, "PLACA");
  v->Velocidade = static_cast<int32_t>(Inteiro(t, "VELOCIDADE"));
  v->CodigoTipo = static_cast<int32_t>(Inteiro(t, "CODIGOTIPO"));
  // The type's icon, written under the pages folder as "veiculo_<code>.png" for the page.
  qryIconesVeiculos.Fechar();
  qryIconesVeiculos.DefinirParametro("CODIGO_TIPO", v->CodigoTipo);
  qryIconesVeiculos.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryIconesVeiculos.Abrir();
  if (!qryIconesVeiculos.Vazia() && !Nulo(qryIconesVeiculos, "ICONE")) {
    // Without a pages folder the vehicle is still created, only with no icon set here. The picture
    // is looked up by type but the file is named by vehicle code, so two vehicles of one type get
    // a file each.
    if (const auto pasta = web::PastaPaginas(dm_.GetUrlPaginasWeb(), &dm_.Log())) {
      std::filesystem::create_directories(*pasta / "imagens");
      const std::string nome = fmt::format("veiculo_{}.png", codigo);
      // The stream is a temporary that closes at the end of this statement, so the file is written
      // out before its name reaches the page. Binary mode keeps the picture's bytes as they are.
      std::ofstream(*pasta / "imagens" / nome, std::ios::binary) << Texto(qryIconesVeiculos, "ICONE");
      v->Icone = "imagens/" + nome;
      v->IconeLargura = v->IconeAltura = 32;
    }
  }
  v->Marcar();
  return v;
}

// Drops all vehicles and creates them again from the filtered rows, then hands the whole set to
// the page. It is called on the first activation of the page and on a change of date; in between,
// AtualizarPosicaoVeiculo makes the changes one by one.
void TfrmRastreamentoItinerarios::CriarListaVeiculosGoogle() {
  Log("CriarListaVeiculosGoogle");
  // What the page shows is drawn anew from here.
  Scripts.clear();
  tabelas::Tabela& t = qryRastreamentoItinerarios;
  std::vector<int32_t> antigos;
  // The codes are gathered first because deleting while counting through the indices would shift
  // the items still to come.
  for (int i = 0; i < VeiculosGoogle.Count(); ++i) antigos.push_back(VeiculosGoogle.GetItem(i)->Codigo);
  for (int32_t codigo : antigos) VeiculosGoogle.Delete(codigo);
  try {
    // In the other situations the list stays empty and no zoom or vehicle data is sent.
    if (t.Ativa() && cbxSituacao->currentIndex() == 2) {
      const tabelas::Marcador m = t.MarcadorAtual();
      for (t.Primeiro(); !t.Eof(); t.Proximo()) {
        // A row is passed over when it has no vehicle or when either coordinate is null or zero.
        if (Nulo(t, "CODIGO_VEICULO") || Inteiro(t, "LATITUDE") == 0 || Inteiro(t, "LONGITUDE") == 0) continue;
        // Two itineraries may share a vehicle. The first row met supplies the marker and the
        // others are skipped.
        if (VeiculosGoogle.Buscar(static_cast<int32_t>(Inteiro(t, "CODIGO_VEICULO")))) continue;
        VeiculosGoogle.Add(CriarVeiculo(t));
      }
      t.IrParaMarcador(m);
    }
  } catch (const std::exception& ex) {
    Erro(ex, "CriarListaVeiculosGoogle");
  }
  // CriarVeiculo leaves the icon query open after each vehicle, so it is closed once for all.
  qryIconesVeiculos.Fechar();
  Log(fmt::format("{} veiculos na lista", VeiculosGoogle.Count()));
  if (VeiculosGoogle.Count() > 0) {
    // The zoom comes before the vehicles and is left out when the list yields no bounds.
    if (auto caixa = VeiculosGoogle.GetBounds(0, 0))
      Executar(
          "zoomBounds",
          Json::array({Json{{"sw", web::PosicaoJSON(caixa->SouthWest)}, {"ne", web::PosicaoJSON(caixa->NorthEast)}}}));
    Executar("inicializarVeiculos", Json::array({VeiculosGoogle.ToJSON(), 1}));
  }
  // Started even with an empty list, since a later refresh may bring the first vehicle.
  tmrAtualizaTela->start();
  // listaVeiculosCriada is emitted for the first list only; later rebuilds are silent.
  if (!listaCriada_) {
    listaCriada_ = true;
    emit listaVeiculosCriada();
  }
}

void TfrmRastreamentoItinerarios::tmrAtualizaTelaTimer() {
  // A call that arrives while a refresh is still running returns at once and emits nothing.
  if (atualizando_) return;
  atualizando_ = true;
  // Stopping and restarting makes the five seconds count from the end of a refresh, so slow
  // queries do not pile up. If the window was closed meanwhile, the timer stays stopped.
  tmrAtualizaTela->stop();
  AtualizarPosicaoVeiculo();
  if (!fechado_) tmrAtualizaTela->start();
  // Cleared before the signal, so a slot that asks for another refresh is not turned away.
  atualizando_ = false;
  emit telaAtualizada();
}

// Fetches the same day into the timer's table, merges it by CODIGO into the itineraries and then
// walks the merged rows to add or move markers. Details that need redrawing are only noted during
// the walk and reloaded after it, once the cursor is back in place.
void TfrmRastreamentoItinerarios::AtualizarPosicaoVeiculo() {
  tabelas::Tabela& t = qryRastreamentoItinerarios;
  try {
    if (!t.Ativa()) return;
    AbrirItinerarios(qryRastreamentoItinerariosTimer);
    // Rows pair by key; a new row on the server comes with its marker, a row gone stays until the
    // date changes. The changes stay in the client.
    rastreamento::AtualizarPorChave(t, qryRastreamentoItinerariosTimer, "CODIGO");
    const bool ativo = cbxSituacao->currentIndex() == 2;
    const tabelas::Marcador m = t.MarcadorAtual();
    bool recarregar = false, moveu = false;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      // The detailed itinerary's times and unit as the server has them now.
      if (ModoDetalhes && static_cast<int>(Inteiro(t, "CODIGO")) == CodigoResumo) TomarDetalhe(t);
      if (Nulo(t, "CODIGO_VEICULO")) continue;
      const int32_t codigo = static_cast<int32_t>(Inteiro(t, "CODIGO_VEICULO"));
      web::TVeiculoGoogle* v = VeiculosGoogle.Buscar(codigo);
      if (!v) {
        // A vehicle not yet known gets a marker only under ATIVO and with a position, the same
        // conditions CriarListaVeiculosGoogle applies.
        if (!ativo || Inteiro(t, "LATITUDE") == 0 || Inteiro(t, "LONGITUDE") == 0) continue;
        auto novo = CriarVeiculo(t);
        ExecJSBrowser("addVeiculo", Json::array({novo->ToJSON()}));
        VeiculosGoogle.Add(std::move(novo));
        // The itinerary on view has just gained its vehicle, so its orders and track are reloaded
        // after the walk.
        recarregar = recarregar || (ModoDetalhes && static_cast<int>(Inteiro(t, "CODIGO")) == CodigoResumo);
        continue;
      }
      const double lat = Inteiro(t, "LATITUDE") / 1e6, lng = Inteiro(t, "LONGITUDE") / 1e6;
      if (v->Marcado && v->Latitude != lat && v->Longitude != lng) {
        v->Latitude = lat;
        v->Longitude = lng;
        v->DataHora = DataHora(t, "DATAHORA_PERIODICO");
        ExecJSBrowser("addVeiculo", Json::array({v->ToJSON()}));
        // moveu makes RecarregarDetalhes merge the orders into the existing rows; recarregar alone
        // makes it open them again.
        if (ModoDetalhes && static_cast<int>(Inteiro(t, "CODIGO")) == CodigoResumo) recarregar = moveu = true;
      }
    }
    t.IrParaMarcador(m);
    // The grid shows only one of the two tables, so only the model of the current mode is
    // reloaded.
    if (ModoDetalhes) {
      modeloOS_->Recarregar();
      if (recarregar) RecarregarDetalhes(moveu);
    } else {
      // A row new on the server joins the list: its micro area and the count follow.
      modelo_->Recarregar();
      CarregarMicroAreas();
      AtualizarTitulo();
    }
    qryRastreamentoItinerariosTimer.Fechar();
  } catch (const std::exception& ex) {
    // A failed refresh goes to the debug log only. The caller restarts the timer, so the next tick
    // tries again.
    dm_.Log().Adicionar("Erro em TfrmRastreamentoItinerarios.AtualizarPosicaoVeiculo -> " + std::string(ex.what()),
                        false, {}, stDebug);
  }
}

// Gives the balloon text for a vehicle, or an empty string when there are no rows or the vehicle
// is not in the list. The future is ready on return, as everything comes from tables already
// loaded.
QFuture<QString> TfrmRastreamentoItinerarios::GetInfoVeiculo(int codigo) {
  tabelas::Tabela& t = qryRastreamentoItinerarios;
  if (!t.Ativa() || t.Vazia()) return QtFuture::makeReadyFuture(QString());
  // The current row is kept if it already belongs to this vehicle, because several itineraries can
  // share one and the user may have picked a particular row. Otherwise the cursor moves.
  if (Inteiro(t, "CODIGO_VEICULO") != codigo) t.Localizar("CODIGO_VEICULO", {tabelas::Valor(codigo)});
  const web::TVeiculoGoogle* v = VeiculosGoogle.Buscar(codigo);
  if (!v) return QtFuture::makeReadyFuture(QString());
  std::string html = Linha("Veículo", v->Identificacao, "<br />") + Linha("Placa", v->Placa, "<br />") +
                     Linha("Data e Hora", plataforma::FormatarDataHora("dd/mm hh:nn", v->DataHora), "<br />") +
                     Linha("Status", Texto(t, "STATUS"), "<br />");
  // Milestones in the order they happen in a working day. Those still null are left out of the
  // balloon.
  const std::pair<const char*, const char*> tempos[] = {{"DATAHORA_LOGIN", "Login"},
                                                        {"DATAHORA_INICIO", "Início de Atividade"},
                                                        {"DATAHORA_FIM", "Fim de Atividade"},
                                                        {"DATAHORA_LOGOUT", "Logout"}};
  for (const auto& [campo, rotulo] : tempos)
    if (!Nulo(t, campo))
      html += Linha(rotulo, plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", DataHora(t, campo)), "<br />");
  return QtFuture::makeReadyFuture(QString::fromStdString(html));
}

// Called by the grid's click handler after it has moved the cursor. A row without a position has
// no marker, so the page is left as it is. Orders are marked by an id sent as text, the form
// AdicionarOS gives them, and vehicles by a number.
void TfrmRastreamentoItinerarios::qryRastreamentoItinerariosAfterScroll() {
  tabelas::Tabela& t = TabelaGrade();
  if (!t.Ativa() || t.NumeroRegistro() == 0 || Nulo(t, "LATITUDE") || Nulo(t, "LONGITUDE")) return;
  Executar("closeInfo");
  if (ModoDetalhes)
    Executar("marcarCliente", Json::array({std::to_string(Inteiro(t, "CODIGO"))}));
  else
    Executar("marcarVeiculo", Json::array({Inteiro(t, "CODIGO_VEICULO")}));
}

// Clicking the login column, or any column of a table without that field, flips OrdemLogin and
// sorts by that column alone. Any other column flips OrdemColuna and uses the login time, in its
// last direction, to order equal values. OrdemColuna is shared, so moving to another column also
// reverses the direction.
void TfrmRastreamentoItinerarios::grdItinerariosTitleClick(int coluna) {
  try {
    ModeloTabela* m = static_cast<ModeloTabela*>(grdItinerarios->model());
    if (!m) return;
    const std::string campo = m->Campo(coluna).toStdString();
    tabelas::Tabela& t = m->Tabela();
    if (campo == "DATAHORA_LOGIN" || t.IndiceCampo("DATAHORA_LOGIN") < 0) {
      OrdemLogin = !OrdemLogin;
      t.OrdenarPor(campo, OrdemLogin);
    } else {
      OrdemColuna = !OrdemColuna;
      t.OrdenarPor(
          std::vector<tabelas::CampoIndice>{{campo, OrdemColuna, false}, {"DATAHORA_LOGIN", OrdemLogin, false}});
    }
    // The model is reloaded after the sort so that grid rows and table records match again, which
    // IrParaLinha depends on.
    m->Recarregar();
    t.Primeiro();
  } catch (const std::exception& ex) {
    Erro(ex, "grdItinerariosTitleClick");
  }
}

void TfrmRastreamentoItinerarios::pmMenuPopup(bool sobreMapa) {
  const bool linhas = qryRastreamentoItinerarios.Ativa() && !qryRastreamentoItinerarios.Vazia();
  miVisualizar->setVisible(!ModoDetalhes && linhas);
  // Reads the visibility just set above, so with rows exactly one of the two entries shows, and
  // without rows neither does.
  miFecharVisualizacao->setVisible(!miVisualizar->isVisible() && linhas);
  miMostrarTodos->setVisible(!ModoDetalhes && linhas && cbxSituacao->currentIndex() == 2 && sobreMapa);
}

void TfrmRastreamentoItinerarios::miMostrarTodosClick() {
  Executar("closeInfo");
  // An empty vehicle list gives no bounds, and the map then keeps its current view.
  if (auto caixa = VeiculosGoogle.GetBounds(0, 0))
    Executar(
        "zoomBounds",
        Json::array({Json{{"sw", web::PosicaoJSON(caixa->SouthWest)}, {"ne", web::PosicaoJSON(caixa->NorthEast)}}}));
}

void TfrmRastreamentoItinerarios::miRoteirizaoClick() { Executar("clearRoteirizacao"); }

void TfrmRastreamentoItinerarios::actLocalizarEnderecoExecute() {
  // Set before the base class opens the search, with 0 standing for all operations.
  CodigoOperacao = cbxOperacoes->currentIndex() > 0 ? cbxOperacoes->currentData().toInt() : 0;
  TfrmRastreamentoWeb::actLocalizarEnderecoExecute();
}

// ------------------------------------------------------------------ details mode

void TfrmRastreamentoItinerarios::AbrirServicos(tabelas::Tabela& os, int codigoResumo) {
  // Opens an itinerary's orders in the table given, either the grid's or the timer's copy. Both
  // get the same joined address, so a merge between them does not bring back the bare street.
  os.Fechar();
  os.DefinirParametro("CODIGORESUMO", codigoResumo);
  os.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  os.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  os.Abrir();
  // The address the grid and balloons show: street, number and complement in one text (client only).
  os.DefinirRegistrarAlteracoes(false);
  // Each row once, by its mark: the table keeps the order the user chose, and a rewritten address
  // can move its row past the rows not yet reached (or back before the cursor).
  std::vector<tabelas::Marcador> linhas;
  linhas.reserve(static_cast<size_t>(os.QuantidadeRegistros()));
  for (os.Primeiro(); !os.Eof(); os.Proximo()) linhas.push_back(os.MarcadorAtual());
  for (const tabelas::Marcador m : linhas) {
    // A mark that can no longer be reached is skipped, so the edit never lands on another row.
    if (!os.IrParaMarcador(m)) continue;
    // Street "Rua A", number "12" and complement "ap 3" become "Rua A, 12 ap 3"; a complement made
    // of spaces adds nothing. LocalizarEndereco looks for this same ", " and number to get the
    // street back, so the two must change together.
    std::string e = Texto(os, "ENDERECO") + ", " + Texto(os, "NUMERO");
    const std::string complemento = Texto(os, "COMPLEMENTO");
    if (complemento.find_first_not_of(' ') != std::string::npos) e += " " + complemento;
    os.Editar();
    os.DefinirValor("ENDERECO", e);
    os.Gravar();
  }
  os.Primeiro();
}

// Enters the details of the current itinerary or leaves them, depending on ModoDetalhes. On entry
// the steps build on each other: open the orders, place those without a position, take the
// itinerary's data, draw the details, then the route and the track.
void TfrmRastreamentoItinerarios::miVisualizarClick() {
  try {
    // Cleared in both directions, so nothing of the previous itinerary survives a return to the
    // list or an itinerary without orders.
    CodigoResumo = 0;
    MatriculaDetalhe.clear();
    SetorDetalhe.clear();
    DataHoraLogin = DataHoraLogout = DataHoraInicio = DataHoraFim = 0;
    CodigoVeiculoDetalhe = CodigoDispositivoDetalhe = 0;
    tabelas::Tabela& t = qryRastreamentoItinerarios;
    if (!t.Ativa() || t.Vazia()) return;
    if (ModoDetalhes) {
      for (QWidget* w : std::initializer_list<QWidget*>{edtFiltroData, cbxSituacao, lblFiltroData, lblSituacao})
        w->setEnabled(true);
      ModoDetalhes = false;
      // Removes the drawings of the details and shows all vehicles again; entering had left only
      // one.
      for (const char* f : {"clearHistoricos", "clearRoteirizacao", "clearSetores", "clearClientes", "mostrarVeiculos"})
        ExecJSBrowser(f, Json::array());
      Mostrar(t);
      AtualizarTitulo();
      return;
    }
    const int codigo = static_cast<int>(Inteiro(t, "CODIGO"));
    AbrirServicos(qryRastreamentoItinerariosOS, codigo);
    // The mode has not changed yet, so an itinerary without orders leaves the user in the list
    // after the message.
    if (qryRastreamentoItinerariosOS.Vazia()) {
      const QString texto = QStringLiteral("Nenhuma OS cadastrada para essa matrícula!");
      // Informar, when set, receives the text in place of the message box.
      if (Informar)
        Informar(texto);
      else
        cliente::Mensagem(texto, this);
      return;
    }
    // Created on the first use and kept, since the orders table it shows is the same for each
    // itinerary.
    if (!modeloOS_) modeloOS_ = new ModeloTabela(qryRastreamentoItinerariosOS, this);
    ModoDetalhes = true;
    Scripts.clear();
    // Date and situation are locked because the details on view depend on both.
    for (QWidget* w : std::initializer_list<QWidget*>{edtFiltroData, cbxSituacao, lblFiltroData, lblSituacao})
      w->setEnabled(false);
    for (const char* f : {"clearHistoricos", "clearRoteirizacao", "clearSetores", "clearClientes"})
      ExecJSBrowser(f, Json::array());
    // Orders without a position are placed first.
    for (qryRastreamentoItinerariosOS.Primeiro(); !qryRastreamentoItinerariosOS.Eof();
         qryRastreamentoItinerariosOS.Proximo())
      if (Nulo(qryRastreamentoItinerariosOS, "LATITUDE") || Nulo(qryRastreamentoItinerariosOS, "LONGITUDE"))
        LocalizarEndereco();
    // Assigned only after the orders are placed. Placing them can open dialogs, and a timer tick
    // during one then finds no itinerary matching CodigoResumo and does not reload the orders
    // being walked.
    CodigoResumo = codigo;
    // Has to come before the steps below, which read the registration, sector, times, vehicle and
    // device from these fields.
    TomarDetalhe(t);
    Executar("mostrarVeiculo", Json::array({CodigoVeiculoDetalhe}));
    // Also opens the employee and meeting point queries, which the route below reads.
    CarregarDetalhes();
    // The planned route: home, meeting point, every placed order, home again.
    Json rota = Json::array();
    const bool casa = !qryColaborador.Vazia();
    if (casa) rota.push_back(LatLng(Inteiro(qryColaborador, "LATITUDE"), Inteiro(qryColaborador, "LONGITUDE")));
    // This query stays closed when no employee was found, hence the test that it is active. With
    // home H, meeting point P and orders A and B, the route is H, P, A, B, H.
    if (qryColaboradorPontoEncontro.Ativa() && !qryColaboradorPontoEncontro.Vazia())
      rota.push_back(
          LatLng(Inteiro(qryColaboradorPontoEncontro, "LATITUDE"), Inteiro(qryColaboradorPontoEncontro, "LONGITUDE")));
    tabelas::Tabela& os = qryRastreamentoItinerariosOS;
    for (os.Primeiro(); !os.Eof(); os.Proximo())
      if (PosicaoValida(Inteiro(os, "LATITUDE"), Inteiro(os, "LONGITUDE")))
        rota.push_back(LatLng(Inteiro(os, "LATITUDE"), Inteiro(os, "LONGITUDE")));
    if (casa) rota.push_back(LatLng(Inteiro(qryColaborador, "LATITUDE"), Inteiro(qryColaborador, "LONGITUDE")));
    Executar("roteirizar", Json::array({rota}));
    CarregarHistoricoVeiculo();
    // The loops above left the cursor at the end; the grid starts at the first order.
    os.Primeiro();
    Mostrar(os);
    AtualizarTitulo();
  } catch (const std::exception& ex) {
    Erro(ex, "miVisualizarClick");
  }
}

// Draws the orders, the sector outline, the employee's home and the meeting point from the fields
// filled by TomarDetalhe. A sector or employee that is not found is left off the map without an
// error.
void TfrmRastreamentoItinerarios::CarregarDetalhes() {
  tabelas::Tabela& os = qryRastreamentoItinerariosOS;
  for (os.Primeiro(); !os.Eof(); os.Proximo()) AdicionarOS(os);
  if (!SetorDetalhe.empty())
    if (auto setor = CarregarSetor(SetorDetalhe)) {
      Executar("addSetor", Json::array({setor->ToJSON(5)}));
      if (auto caixa = setor->GetBounds())
        Executar("zoomBounds", Json::array({Json{{"sw", web::PosicaoJSON(caixa->SouthWest)},
                                                 {"ne", web::PosicaoJSON(caixa->NorthEast)}}}));
    }
  qryColaborador.Fechar();
  qryColaborador.DefinirParametro("MATRICULA", MatriculaDetalhe);
  qryColaborador.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryColaborador.Abrir();
  // Closed before the employee is tested, so the meeting point of the previous itinerary cannot
  // slip into the new route.
  qryColaboradorPontoEncontro.Fechar();
  if (!qryColaborador.Vazia()) {
    AdicionarColaborador();
    qryColaboradorPontoEncontro.DefinirParametro("MATRICULA", MatriculaDetalhe);
    qryColaboradorPontoEncontro.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryColaboradorPontoEncontro.Abrir();
    if (!qryColaboradorPontoEncontro.Vazia()) AdicionarPontoEncontro();
  }
}

void TfrmRastreamentoItinerarios::AdicionarOS(tabelas::Tabela& os) {
  // An order that could not be placed stays in the grid but gets no marker.
  if (Nulo(os, "LATITUDE") || Nulo(os, "LONGITUDE")) return;
  const auto [cor, status] = Atendimento(os);
  // Every data value travels as JSON; the page shows the title as text.
  Json cliente = {{"latlng", LatLng(Inteiro(os, "LATITUDE"), Inteiro(os, "LONGITUDE"))},
                  {"title", Texto(os, "CODIGO_OS") + " (" + status + ")"},
                  {"icone", cor},
                  {"id", std::to_string(Inteiro(os, "CODIGO"))}};
  // The record number goes with the marker, so the markers are numbered in the order the table has
  // at that moment.
  Executar("addCliente", Json::array({cliente, os.NumeroRegistro()}));
}

namespace {
// A number that is null or zero is left out: street "Rua A" with number 12 gives "Rua A, 12", with
// number 0 just "Rua A".
std::string EnderecoNumero(const tabelas::Tabela& t) {
  std::string e = Texto(t, "ENDERECO");
  if (Inteiro(t, "NUMERO") > 0) e += ", " + std::to_string(Inteiro(t, "NUMERO"));
  return e;
}
}  // namespace

void TfrmRastreamentoItinerarios::AdicionarColaborador() {
  tabelas::Tabela& c = qryColaborador;
  // A home with either coordinate null or zero gets no marker. miVisualizarClick reads the same
  // record on its own for the route.
  if (Inteiro(c, "LATITUDE") == 0 || Inteiro(c, "LONGITUDE") == 0) return;
  std::string html = Linha("Colaborador", Texto(c, "DESCRICAO")) + Linha("Matrícula", MatriculaDetalhe) +
                     Linha("Endereço", EnderecoNumero(c)) +
                     Linha("Data Hora Login", plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", DataHoraLogin));
  // Zero stands for a null time, so the log-out line appears only once the log-out exists.
  if (DataHoraLogout != 0)
    html += Linha("Data Hora Logout", plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", DataHoraLogout));
  Executar("addColaborador", Json::array({Json{{"latlng", LatLng(Inteiro(c, "LATITUDE"), Inteiro(c, "LONGITUDE"))},
                                               {"title", Texto(c, "DESCRICAO")},
                                               {"html", html},
                                               {"icone", "casa"}}}));
}

void TfrmRastreamentoItinerarios::AdicionarPontoEncontro() {
  tabelas::Tabela& p = qryColaboradorPontoEncontro;
  if (Inteiro(p, "LATITUDE") == 0 || Inteiro(p, "LONGITUDE") == 0) return;
  std::string html = Linha("Ponto de Encontro", Texto(p, "DESCRICAO")) + Linha("Endereço", EnderecoNumero(p));
  // Start and end of activity are shown here rather than at the home, each only once it has
  // happened.
  if (DataHoraInicio != 0)
    html += Linha("Início de Atividade", plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", DataHoraInicio));
  if (DataHoraFim != 0)
    html += Linha("Fim de Atividade", plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", DataHoraFim));
  Executar("addPontoEncontro", Json::array({Json{{"latlng", LatLng(Inteiro(p, "LATITUDE"), Inteiro(p, "LONGITUDE"))},
                                                 {"title", Texto(p, "DESCRICAO")},
                                                 {"html", html},
                                                 {"icone", "start"}}}));
}

// Finds the sector by its identifier, then its areas, then the coordinates of each area. Returns
// null when the identifier is unknown; a sector without areas is still returned, with nothing
// joined to its bounds.
std::unique_ptr<web::GSetor> TfrmRastreamentoItinerarios::CarregarSetor(const std::string& identificador) {
  qryIdentificarSetor.Fechar();
  qryIdentificarSetor.DefinirParametro("IDENTIFICADOR", identificador);
  qryIdentificarSetor.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryIdentificarSetor.Abrir();
  if (qryIdentificarSetor.Vazia()) return nullptr;
  auto setor = std::make_unique<web::GSetor>();
  setor->Codigo = static_cast<int32_t>(Inteiro(qryIdentificarSetor, "CODIGOSETOR"));
  setor->Apelido = Texto(qryIdentificarSetor, "APELIDO");
  setor->Descricao = Texto(qryIdentificarSetor, "DESCRICAO");
  qryAreasSetor.Fechar();
  qryAreasSetor.DefinirParametro("CODIGOSETOR", setor->Codigo);
  qryAreasSetor.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryAreasSetor.Abrir();
  for (qryAreasSetor.Primeiro(); !qryAreasSetor.Eof(); qryAreasSetor.Proximo()) {
    qryCoordenadasSetor.Fechar();
    qryCoordenadasSetor.DefinirParametro("CODIGOAREA", Inteiro(qryAreasSetor, "CODIGO"));
    qryCoordenadasSetor.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryCoordenadasSetor.Abrir();
    auto area = std::make_unique<web::GPolygon>(
        qryCoordenadasSetor, R"({fillopacity:0,fillcolor:null,strokeweight:2,strokercolor:"black",strokeopacity:1})");
    area->Codigo = static_cast<int32_t>(Inteiro(qryAreasSetor, "CODIGO"));
    // The area's bounds are joined first, because the next line moves the area away and the
    // pointer is empty after it.
    setor->Bounds.Union(area->Bounds);
    setor->Areas.Itens.push_back(std::move(area));
  }
  qryCoordenadasSetor.Fechar();
  qryAreasSetor.Fechar();
  qryIdentificarSetor.Fechar();
  return setor;
}

// Gives the current order a position: first from the geocoding service, then, if that finds
// nothing, from the user through PedirEndereco. Errors are caught here, so one order that fails
// does not stop the caller from going on to the next.
void TfrmRastreamentoItinerarios::LocalizarEndereco() {
  tabelas::Tabela& os = qryRastreamentoItinerariosOS;
  try {
    ServidorDataBase_Intf::TEndereco e;
    e.Estado = Texto(os, "UF");
    e.Cidade = web::RemoverAcentos(Texto(os, "CIDADE"));
    // The street alone: the grid's text joins ", " and the number (and the complement) to it.
    e.Numero = Texto(os, "NUMERO");
    std::string endereco = Texto(os, "ENDERECO");
    // Cuts at the last ", " followed by the number: "Rua 12, 12 ap 3" with number "12" gives "Rua
    // 12". With an empty number the text ends in ", ", and the search for that alone still leaves
    // the street.
    if (const auto p = endereco.rfind(", " + e.Numero); p != std::string::npos) endereco.resize(p);
    e.Endereco = web::RemoverAcentos(endereco);
    const std::string resposta =
        dm_.ServidorMapLink().BuscarGeocode(&e, false, "TfrmRastreamentoItinerarios.LocalizarEndereco");
    // Stores the position on the server and then in the grid's row. If the server has no such
    // order, neither is changed. Without a chosen address only the coordinates are written and the
    // address texts stay.
    const auto gravar = [&](int32_t lat, int32_t lng, const std::optional<TEnderecoEscolhido>& escolhido) {
      qryLocalizarOS.Fechar();
      qryLocalizarOS.DefinirParametro("CODIGO", Inteiro(os, "CODIGO"));
      qryLocalizarOS.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      qryLocalizarOS.Abrir();
      if (qryLocalizarOS.Vazia()) return;
      // The server's row and the grid's take the same values (the grid's state field is UF).
      const auto escrever = [&](tabelas::Tabela& t, const char* estado) {
        t.Editar();
        t.DefinirValor("LATITUDE", lat);
        t.DefinirValor("LONGITUDE", lng);
        if (escolhido) {
          t.DefinirValor(estado, escolhido->Estado);
          t.DefinirValor("CIDADE", escolhido->Cidade);
          t.DefinirValor("ENDERECO", escolhido->Endereco);
          t.DefinirValor("NUMERO", escolhido->Numero);
        }
        t.Gravar();
      };
      escrever(qryLocalizarOS, "ESTADO");
      // Sent before the grid's row is touched, so an exception here leaves the grid as it was.
      qryLocalizarOS.AplicarAtualizacoes();
      qryLocalizarOS.Fechar();
      escrever(os, "UF");
    };
    if (const auto p = rastreamento::PosicaoDoGeocode(resposta)) {
      gravar(p->Latitude, p->Longitude, std::nullopt);
      return;
    }
    const auto informar = [this](const QString& texto) {
      if (Informar)
        Informar(texto);
      else
        cliente::Mensagem(texto, this);
    };
    const auto codigoOS = QString::fromStdString(Texto(os, "CODIGO_OS"));
    informar(QStringLiteral("Não foi possível encontrar endereço da OS %1").arg(codigoOS));
    std::optional<TEnderecoEscolhido> escolhido;
    // The hook is optional. When it is not set there is no answer, and the order is handled as if
    // the user had cancelled.
    if (PedirEndereco) escolhido = PedirEndereco(e.Estado, e.Cidade, e.Endereco, e.Numero);
    if (!escolhido) {
      informar(QStringLiteral("A OS %1 não será mostrada até que o motorista realize o início de atendimento!")
                   .arg(codigoOS));
      return;
    }
    // Degrees become whole millionths, cut toward zero: -23.5505209 is stored as -23550520.
    gravar(static_cast<int32_t>(std::trunc(escolhido->Latitude * 1000000)),
           static_cast<int32_t>(std::trunc(escolhido->Longitude * 1000000)), escolhido);
  } catch (const std::exception& ex) {
    Erro(ex, "LocalizarEndereco");
  }
}

// Draws the path the vehicle really travelled, cut into pieces, each with its stops. It reads the
// fields set by TomarDetalhe and needs a log-in time; without one, or without recorded points, the
// map is left with no track.
void TfrmRastreamentoItinerarios::CarregarHistoricoVeiculo() {
  // Page and list are emptied together, because the page knows each track by its index in
  // Historicos.
  ExecJSBrowser("clearHistoricos", Json::array());
  Historicos.Itens.clear();
  if (DataHoraLogin <= 0) return;
  qryHistoricoVeiculo.Fechar();
  qryHistoricoVeiculo.DefinirParametro("CODIGOVEICULO", CodigoVeiculoDetalhe);
  qryHistoricoVeiculo.DefinirParametro("CODIGODISPOSITIVO", CodigoDispositivoDetalhe);
  // The period is in decimal days. A log-in at 100.35 without a log-out gives an end of 100 +
  // 86399/86400, which is 23:59:59 of the same day.
  qryHistoricoVeiculo.DefinirParametro("DATAHORA_INICIO", DataHoraLogin);
  // Without a log-out the track runs to the end of the log-in day.
  qryHistoricoVeiculo.DefinirParametro(
      "DATAHORA_FIM", DataHoraLogout > 0 ? DataHoraLogout : std::floor(DataHoraLogin) + 86399.0 / 86400);
  qryHistoricoVeiculo.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  qryHistoricoVeiculo.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryHistoricoVeiculo.Abrir();
  if (qryHistoricoVeiculo.Vazia()) return;
  qryLigacaoTrajeto.Fechar();
  qryLigacaoTrajeto.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  qryLigacaoTrajeto.DefinirParametro("CODIGOVEICULO", CodigoVeiculoDetalhe);
  qryLigacaoTrajeto.Abrir();
  // Stays without a value when there is no setting or it is null, so LerTempoLigacao can tell that
  // from an empty text.
  std::optional<std::string> texto;
  if (!qryLigacaoTrajeto.Vazia() && !Nulo(qryLigacaoTrajeto, "LIGACAOTRAJETO"))
    texto = Texto(qryLigacaoTrajeto, "LIGACAOTRAJETO");
  const web::GArrayLatLng pontos(qryHistoricoVeiculo);
  // The cast gives null when the data module has no correction or one of another kind; the calls
  // below take the pointer either way.
  const auto* areas = dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao());
  for (web::GArrayLatLng& trilha : CortarItinerario(pontos, LerTempoLigacao(texto))) {
    // The piece is moved into its history and must not be read afterwards. The index returned
    // identifies the track in both page calls below.
    const int i = Historicos.AdicionarOrdenado(CriarHistoricoMapa(std::move(trilha)), true);
    const web::GHistorico& h = *Historicos.GetItem(i);
    // The page function takes its arguments by position: index, legend, the parts of the history
    // and two flags. The order in which they are pushed is therefore part of the call.
    Json args = Json::array({i, LegendaHistorico(h)});
    for (auto& a : HistoricoToString(h, areas)) args.push_back(std::move(a));
    args.push_back(false);
    args.push_back(true);
    Executar("addHistorico", args);
    Json paradas = ParadasToString(h.Paradas.get(), areas);
    Executar("addParadas", Json::array({i, std::move(paradas[0]), std::move(paradas[1])}));
  }
  qryHistoricoVeiculo.Fechar();
}

// Copies the itinerary's current record into the fields that drawing uses, with nulls becoming
// zero or empty text. It runs on entering the details and again on each refresh, so a log-out made
// meanwhile is picked up.
void TfrmRastreamentoItinerarios::TomarDetalhe(const tabelas::Tabela& t) {
  MatriculaDetalhe = Texto(t, "MATRICULA");
  SetorDetalhe = Texto(t, "SETOR");
  DataHoraLogin = DataHora(t, "DATAHORA_LOGIN");
  DataHoraLogout = DataHora(t, "DATAHORA_LOGOUT");
  DataHoraInicio = DataHora(t, "DATAHORA_INICIO");
  DataHoraFim = DataHora(t, "DATAHORA_FIM");
  CodigoVeiculoDetalhe = static_cast<int>(Inteiro(t, "CODIGO_VEICULO"));
  CodigoDispositivoDetalhe = static_cast<int>(Inteiro(t, "CODIGO_DISPOSITIVO"));
}

// Brings the orders up to date and redraws them with the track; sector, home, meeting point and
// route are not sent again. After a move the fresh rows are merged by key through the timer's
// table, otherwise the orders table is opened anew.
void TfrmRastreamentoItinerarios::RecarregarDetalhes(bool moveu) {
  tabelas::Tabela& os = qryRastreamentoItinerariosOS;
  // The orders and the track are drawn anew.
  Scripts.clear();
  if (moveu) {
    AbrirServicos(qryRastreamentoItinerariosOSTimer, CodigoResumo);
    rastreamento::AtualizarPorChave(os, qryRastreamentoItinerariosOSTimer, "CODIGO");
    qryRastreamentoItinerariosOSTimer.Fechar();
  } else {
    AbrirServicos(os, CodigoResumo);
  }
  // The situation box is locked in details mode, so this is the situation the details were opened
  // under.
  if (cbxSituacao->currentIndex() == 2) {
    if (!os.Vazia()) ExecJSBrowser("clearClientes", Json::array());
    for (os.Primeiro(); !os.Eof(); os.Proximo()) AdicionarOS(os);
    CarregarHistoricoVeiculo();
  }
  modeloOS_->Recarregar();
}

// Gives the balloon text for an order and makes it the current record. An order that is not found,
// or has a null or zero coordinate, gives an empty string.
QFuture<QString> TfrmRastreamentoItinerarios::GetInfoCliente(int codigo) {
  tabelas::Tabela& os = qryRastreamentoItinerariosOS;
  if (!os.Ativa() || !os.Localizar("CODIGO", {tabelas::Valor(codigo)}) || Inteiro(os, "LATITUDE") == 0 ||
      Inteiro(os, "LONGITUDE") == 0)
    return QtFuture::makeReadyFuture(QString());
  const double sla = DataHora(os, "TEMPO_MAX_ATENDIMENTO");
  // The limit is a fraction of a day: 0.0625 * 1440 = 90 minutes, shown as 01h30m. Rounding
  // matters because most minute values have no exact binary fraction and could land just under the
  // whole number.
  const int minutos = static_cast<int>(std::lround(sla * 1440));
  std::string html = Linha("OS", Texto(os, "CODIGO_OS")) + Linha("Endereço", Texto(os, "ENDERECO")) +
                     Linha("Área", Texto(os, "AREA")) + Linha("Micro Área", Texto(os, "MICRO_AREA")) +
                     Linha("Tipo de Serviço", Texto(os, "TIPO_SERVICO")) +
                     Linha("Tempo SLA", fmt::format("{:02}h{:02}m", minutos / 60, minutos % 60)) +
                     Linha("Situação", Atendimento(os).second);
  if (!Nulo(os, "ATEND_INI_DATAHORA"))
    html +=
        Linha("Início do Atendimento", plataforma::FormatarDataHora("dd/mm hh:nn", DataHora(os, "ATEND_INI_DATAHORA")));
  if (!Nulo(os, "ATEND_FIM_DATAHORA"))
    html +=
        Linha("Fim do Atendimento", plataforma::FormatarDataHora("dd/mm hh:nn", DataHora(os, "ATEND_FIM_DATAHORA")));
  return QtFuture::makeReadyFuture(QString::fromStdString(html));
}

// Registers how the window is created from its class name. The factory may be called long after
// this returns, so it holds a QPointer and checks that the data module still exists and has a user
// logged in; if not, it gives null.
void RegistrarTelaRastreamentoItinerarios(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmRastreamentoItinerarios", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    // An existing window is returned instead of a second one, which keeps a single window behind
    // the shared instance pointer and the module's open flag.
    if (auto* aberta = TfrmRastreamentoItinerarios::Instancia()) return aberta;
    return new TfrmRastreamentoItinerarios(dono, *modulo);
  });
}

}  // namespace cliente
