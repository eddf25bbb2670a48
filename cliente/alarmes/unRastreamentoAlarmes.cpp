/*
 * Shows the pending alarms of a day in a grid below a map page, merges alarms pushed by the server
 * and lets an operator treat one vehicle's alarms. Three tables of the day hold single alarms,
 * groups by event and vehicle, and totals per vehicle; a change to one must be carried to the
 * others. TabelaLista() names the table in the grid, and the commands act on its current row.
 * Treatment starts with the server's consent, sets FTratando and ends in
 * miPararTratamentoVeiculoClick, which gives the alarms back. Drawing goes through Chamar, and
 * PlotarAlarme clears the earlier alarm first.
 */
#include "cliente/alarmes/unRastreamentoAlarmes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QImageReader>
#include <QVBoxLayout>

#include <cmath>
#include <future>
#include <unordered_set>

#include <fmt/format.h>

#include "cliente/rastreio/unHistoricosMapa.h"
#include "cliente/comum/unInformarObservacao.h"
#include "cliente/rastreio/unJustificativaAlarme.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#ifdef NORVALE_MONITOR_EDITORES
#include "cliente/comum/uCadastroCliRefPonto.h"
#endif
#include "cliente/web/uPaginasWeb.h"
#include "cliente/rastreio/unCalculoViagens.h"
#include "cliente/rastreio/unSelecaoRastreamento.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/modelo/unGoogle.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::Valor;
using web::Json;
namespace sda = ServidorDataBase_Async;

namespace {

// A QPointer turns null by itself when the window is destroyed, so Instancia() never hands out a
// dangling pointer and nobody has to reset it in the destructor.
QPointer<TfrmRastreamentoAlarmes> gInstancia;

// The fields a merged alarm copies from its details into the day's table.
constexpr const char* kCamposAlarme[] = {"CODIGO",
                                         "CODIGOALARMEEVENTO",
                                         "CODIGOVEICULO",
                                         "CODIGODISPOSITIVO",
                                         "CODIGOEMPRESA",
                                         "CODIGOOPERACAO",
                                         "OPERACAO",
                                         "CODIGOPADRAO_ALARMES",
                                         "PADRAO_ALARMES",
                                         "IDENTIFICADOR",
                                         "PLACA",
                                         "NIVEL",
                                         "ALARME",
                                         "VELOCIDADE",
                                         "DATAHORA",
                                         "LATITUDE",
                                         "LONGITUDE",
                                         "REGRA_ORIGEM",
                                         "EVENTORELACAO_DATAHORA",
                                         "EVENTORELACAO_LATITUDE",
                                         "EVENTORELACAO_LONGITUDE",
                                         "MANUTENCAO"};
// The fields a new grouped row takes from its first alarm. The alarm's own code, speed and
// position are left out because the row stands for several alarms; TOTAL is not copied either but
// counted by the merge.
constexpr const char* kCamposGrupo[] = {"CODIGOALARMEEVENTO",
                                        "CODIGOVEICULO",
                                        "CODIGODISPOSITIVO",
                                        "CODIGOEMPRESA",
                                        "CODIGOOPERACAO",
                                        "OPERACAO",
                                        "CODIGOPADRAO_ALARMES",
                                        "PADRAO_ALARMES",
                                        "IDENTIFICADOR",
                                        "PLACA",
                                        "ALARME",
                                        "NIVEL",
                                        "DATAHORA",
                                        "MANUTENCAO"};

// Reads a field of the current row. A closed or empty table, a field the table does not have and a
// null value all give 0, so 0 means "nothing there" all through this screen. This lets the same
// code read any of the list tables although their fields differ.
int64_t Inteiro(const tabelas::Tabela& t, const char* campo) {
  if (!t.Ativa() || t.Vazia() || t.IndiceCampo(campo) < 0) return 0;
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}
// The same rule as Inteiro, with an empty string for "nothing there". The text is returned as a
// copy, so it stays valid after the table moves to another row or is closed.
std::string Texto(const tabelas::Tabela& t, const char* campo) {
  if (!t.Ativa() || t.Vazia() || t.IndiceCampo(campo) < 0) return {};
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
// A date and time as a day number: the whole part is the day, the fraction the time of day. 0
// stands for "no time", which the balloons test to tell an attendance not begun or not ended.
double DataHora(const tabelas::Tabela& t, const char* campo) {
  if (!t.Ativa() || t.Vazia() || t.IndiceCampo(campo) < 0) return 0;
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoDecimal();
}
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Midnight of the day as a whole number, which is why the merge of pushed alarms can compare it
// with the floor of an alarm's time.
double DiaDe(const QDate& d) { return plataforma::CodificarData(d.year(), d.month(), d.day()); }
// "hh:nn" or "hh:nn:ss" of a period's text as a fraction of the day.
double Hora(const QString& texto) {
  // Parts that are missing or unreadable count as 0, because value() past the end gives an empty
  // string and toInt() turns that into 0. So "23:59" is read as 23, 59, 0, and the empty start of
  // a whole-day period is midnight.
  const QStringList p = texto.split(':');
  if (texto.trimmed().isEmpty()) return 0;
  const int h = p.value(0).toInt(), n = p.value(1).toInt(), s = p.value(2).toInt();
  return plataforma::CodificarHora(h, n, s);
}
// Reads back the text that Formato writes, so both must keep the same pattern. A text that is no
// date gives 0.
double ParaData(const QString& texto) {
  const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
  return d.isValid() ? DiaDe(d) : 0;
}
QString Formato(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The maintenance column ("M"): a mark for a vehicle in maintenance, nothing otherwise; its title's
// hint says what it is.
class TDelegadoManutencao : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Any value other than "T", null included, leaves the cell blank.
  QString displayText(const QVariant& valor, const QLocale&) const override {
    return valor.toString() == "T" ? QStringLiteral("M") : QString();
  }
};

// A whole number with its unit after it ("0 Km/h": "40 Km/h"), right-aligned, as the catalogue's
// format of the speed asks; the grid's model formats only dates and decimals.
class TDelegadoUnidade : public QStyledItemDelegate {
public:
  // The unit is appended as it comes, without adding a blank. ApontarLista passes the format
  // without its leading "0", so "0 Km/h" arrives as " Km/h" and 40 is shown as "40 Km/h".
  TDelegadoUnidade(QString unidade, QObject* pai) : QStyledItemDelegate(pai), unidade_(std::move(unidade)) {}
  QString displayText(const QVariant& valor, const QLocale& l) const override {
    // An empty value stays an empty cell; without the test it would show the unit alone.
    return valor.toString().isEmpty() ? QString() : QStyledItemDelegate::displayText(valor, l) + unidade_;
  }

protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    // The base fills the option from the model first, alignment included. Setting the alignment
    // before this call would be overwritten.
    QStyledItemDelegate::initStyleOption(o, i);
    o->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
  }

private:
  QString unidade_;
};

// The cursor and the view stay put while the tables change; the grid follows afterwards.
class TCongelar {
public:
  // Stops the grid's painting for the life of the object; the destructor turns it on again on
  // every way out of the block, early returns and exceptions included. Two of them on one grid do
  // not nest: the first to end turns the painting on for both.
  explicit TCongelar(QTableView* grade) : grade_(grade) { grade_->setUpdatesEnabled(false); }
  ~TCongelar() { grade_->setUpdatesEnabled(true); }

private:
  QTableView* grade_;
};

}  // namespace

// Null before the screen is first opened and after it is destroyed. The factory asks here first,
// so a second opening gets the window that exists.
TfrmRastreamentoAlarmes* TfrmRastreamentoAlarmes::Instancia() { return gInstancia.data(); }

// Binds the tables to their catalogue names, builds the widgets, connects them, then makes the
// grid models, and loads the day last. FormShow dereferences the models, the timers and the status
// widgets, so it has to stay the final call. The vehicle list of the mass treatment is read
// through the reports adapter, the other tables through the database adapter.
TfrmRastreamentoAlarmes::TfrmRastreamentoAlarmes(QWidget* dono, TdmPrincipal& dm)
    : TfrmRastreamentoWeb(dono, dm, "frmRastreamentoAlarmes", QStringLiteral("TfrmRastreamentoAlarmes")),
      qryRastreamentoAlarmes("RastreamentoAlarmes.Pendentes", dm.RemoteAdapterDB()),
      qryRastreamentoAlarmesAgrupado("RastreamentoAlarmes.PendentesAgrupado", dm.RemoteAdapterDB()),
      qryAlarmesVeiculos("RastreamentoAlarmes.PendentesVeiculos", dm.RemoteAdapterDB()),
      qryDadosAlarme("RastreamentoAlarmes.DadosAlarme", dm.RemoteAdapterDB()),
      qryConfigAlarmes("RastreamentoAlarmes.ConfigAlarmes", dm.RemoteAdapterDB()),
      qryAlarmesPendentesVeiculo("RastreamentoAlarmes.PendentesVeiculo", dm.RemoteAdapterDB()),
      qryMostrarVeiculos("RelatorioMacros.Veiculos", dm.RemoteAdapterRelatorios()) {
  gInstancia = this;
  setWindowTitle(QStringLiteral("Alarmes"));
  setProperty("Tag", 206);
  resize(1106, 680);
  // The local tables follow the pushed alarms and the finishes; nothing of them goes back.
  for (tabelas::Tabela* t : {&qryRastreamentoAlarmes, &qryRastreamentoAlarmesAgrupado, &qryAlarmesVeiculos,
                             &qryAlarmesPendentesVeiculo, &qryMostrarVeiculos})
    t->DefinirRegistrarAlteracoes(false);
  // The finishing commands ask for the justification through this member and not by calling the
  // dialog, so another function assigned to it answers in the dialog's place. An empty optional
  // means the operator cancelled.
  Justificar = [this](const QString& d, const QString& o) { return DialogoJustificativa(d, o); };

  // ---- mass-treatment panel
  gbTratamentoEmMassa = new QGroupBox(QStringLiteral("Tratamento de alarmes"), this);
  gbTratamentoEmMassa->setObjectName("gbTratamentoEmMassa");
  gbTratamentoEmMassa->setFixedHeight(272);
  auto* lm = new QVBoxLayout(gbTratamentoEmMassa);
  auto* busca = new QHBoxLayout();
  edtBuscaVeiculo = new QLineEdit(gbTratamentoEmMassa);
  edtBuscaVeiculo->setObjectName("edtBuscaVeiculo");
  btnFiltrarVeiculo = new QPushButton(QStringLiteral("Filtrar Veículos"), gbTratamentoEmMassa);
  btnFiltrarVeiculo->setObjectName("btnFiltrarVeiculo");
  busca->addWidget(edtBuscaVeiculo, 1);
  busca->addWidget(btnFiltrarVeiculo);
  lm->addLayout(busca);
  const auto data = [this](const char* nome) {
    auto* e = new QDateEdit(QDate::currentDate(), gbTratamentoEmMassa);
    e->setObjectName(nome);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
  };
  // Tag 1 marks the end of a period and starts at 23:59, the others start at 00:00.
  // AtualizarPeriodoTratamento adds ":59" to the end, so the untouched fields cover the day up to
  // 23:59:59.
  const auto hora = [this](const char* nome, int tag) {
    auto* e = new QTimeEdit(tag == 1 ? QTime(23, 59) : QTime(0, 0), gbTratamentoEmMassa);
    e->setObjectName(nome);
    e->setDisplayFormat(QStringLiteral("HH:mm"));
    e->setProperty("Tag", tag);
    return e;
  };
  auto* dia = new QHBoxLayout();
  crbPeriodoVisita = new QRadioButton(QStringLiteral("No dia de"), gbTratamentoEmMassa);
  crbPeriodoVisita->setObjectName("crbPeriodoVisita");
  crbPeriodoVisita->setChecked(true);
  edtData = data("edtData");
  edtHoraInicioVisita = hora("edtHoraInicioVisita", 0);
  edtHoraTerminoVisita = hora("edtHoraTerminoVisita", 1);
  for (QWidget* w :
       std::initializer_list<QWidget*>{crbPeriodoVisita, edtData, new QLabel(QStringLiteral("das")),
                                       edtHoraInicioVisita, new QLabel(QStringLiteral("até")), edtHoraTerminoVisita})
    dia->addWidget(w);
  dia->addStretch(1);
  lm->addLayout(dia);
  auto* periodo = new QHBoxLayout();
  // Both radio buttons are children of the same group box, so Qt keeps them exclusive without a
  // button group. Moving one to another parent would end that.
  crbPeriodoDatas = new QRadioButton(QStringLiteral("No período de"), gbTratamentoEmMassa);
  crbPeriodoDatas->setObjectName("crbPeriodoDatas");
  edtDataInicial = data("edtDataInicial");
  edtHoraInicial = hora("edtHoraInicial", 0);
  edtDataFinal = data("edtDataFinal");
  edtHoraFinal = hora("edtHoraFinal", 1);
  for (QWidget* w : std::initializer_list<QWidget*>{crbPeriodoDatas, edtDataInicial, new QLabel(QStringLiteral("às ")),
                                                    edtHoraInicial, new QLabel(QStringLiteral("até")), edtDataFinal,
                                                    new QLabel(QStringLiteral(" às ")), edtHoraFinal})
    periodo->addWidget(w);
  periodo->addStretch(1);
  btnAplicarFiltro = new QPushButton(QStringLiteral("Aplicar Filtro"), gbTratamentoEmMassa);
  btnAplicarFiltro->setObjectName("btnAplicarFiltro");
  periodo->addWidget(btnAplicarFiltro);
  lm->addLayout(periodo);
  // The period fields match the day option that starts checked. setChecked does not emit clicked,
  // the signal the fields follow, so their first state has to be set by hand.
  for (QWidget* w : std::initializer_list<QWidget*>{edtDataInicial, edtHoraInicial, edtDataFinal, edtHoraFinal})
    w->setEnabled(false);
  grdVeiculos = new QTableView(gbTratamentoEmMassa);
  grdVeiculos->setObjectName("grdVeiculos");
  grdVeiculos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lm->addWidget(grdVeiculos, 1);
  gbTratamentoEmMassa->hide();

  // ---- the list
  grbGrid = new QGroupBox(this);
  grbGrid->setObjectName("grbGrid");
  auto* lg = new QVBoxLayout(grbGrid);
  lg->setContentsMargins(2, 2, 2, 2);
  grdAlarmes = new QTableView(grbGrid);
  grdAlarmes->setObjectName("grdAlarmes");
  grdAlarmes->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdAlarmes->setSelectionMode(QAbstractItemView::SingleSelection);
  grdAlarmes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdAlarmes->verticalHeader()->hide();
  grdAlarmes->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area's mouse and hint events reach its viewport, not the view itself, so the filter
  // sits on the viewport here and on the header's viewport below.
  grdAlarmes->viewport()->installEventFilter(this);
  // One delegate serves the maintenance column of whichever table is shown. The view does not take
  // ownership of a column delegate; the grid as parent deletes it.
  manutencao_ = new TDelegadoManutencao(grdAlarmes);
  grdAlarmes->horizontalHeader()->viewport()->installEventFilter(this);
  // A selected row would draw every title in bold, wider than the widths measured for the plain
  // titles, and cut "Identificador" and "Última Ocorrência".
  grdAlarmes->horizontalHeader()->setHighlightSections(false);
  lg->addWidget(grdAlarmes);
  grbGrid->setMinimumHeight(200);
  AdicionarAbaixoDoMapa(gbTratamentoEmMassa);
  AdicionarAbaixoDoMapa(grbGrid);

  cbTratamentoEmMassa = new QCheckBox(QStringLiteral("Tramento em massa "), this);
  cbTratamentoEmMassa->setObjectName("cbTratamentoEmMassa");
  pnlFiltroData = new QWidget(this);
  pnlFiltroData->setObjectName("pnlFiltroData");
  auto* lf = new QHBoxLayout(pnlFiltroData);
  lf->setContentsMargins(2, 0, 2, 0);
  lf->addWidget(new QLabel(QStringLiteral("Filtrar por Data"), pnlFiltroData));
  edtFiltroData = new QDateEdit(QDate::currentDate(), pnlFiltroData);
  edtFiltroData->setObjectName("edtFiltroData");
  edtFiltroData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  edtFiltroData->setCalendarPopup(true);
  lf->addWidget(edtFiltroData);
  BarraStatus->addPermanentWidget(cbTratamentoEmMassa);
  BarraStatus->addPermanentWidget(pnlFiltroData);

  tmrMaximize = new QTimer(this);
  tmrMaximize->setSingleShot(true);
  tmrMaximize->setInterval(100);
  tmrPlotarAlarme = new QTimer(this);
  tmrPlotarAlarme->setSingleShot(true);
  // SeguirSelecao restarts this single-shot timer at every change of row, so running through the
  // list with the arrow keys draws just the alarm where the selection rests for half a second.
  tmrPlotarAlarme->setInterval(500);
  tmrPing = new QTimer(this);
  // 18 000 000 ms are five hours. Every push starts the count anew in AdicionarAlarmesNovos, so
  // the registration is renewed only after five hours without one.
  tmrPing->setInterval(18000000);
  tmrContadores_ = new QTimer(this);
  tmrContadores_->setSingleShot(true);
  connect(tmrMaximize, &QTimer::timeout, this, [this] { tmrMaximizeTimer(); });
  // btTrocaMapaClick of this class calls the base's handler itself. Handlers already tied from the
  // button to this window are dropped first, or one click could switch the map twice.
  disconnect(btTrocaMapa, &QToolButton::clicked, this, nullptr);
  connect(btTrocaMapa, &QToolButton::clicked, this, [this] { btTrocaMapaClick(); });
  connect(tmrPlotarAlarme, &QTimer::timeout, this, [this] { PlotarAlarme(); });
  connect(tmrPing, &QTimer::timeout, this, [this] { tmrPingTimer(); });
  connect(tmrContadores_, &QTimer::timeout, this, [this] { EnviarContadores(); });

  // ---- the context menu's own items; tag: the permission each needs
  const auto item = [this](QAction*& a, const char* nome, const QString& legenda, int tag) {
    a = new QAction(legenda, this);
    a->setObjectName(nome);
    a->setProperty("Tag", tag);
    pmMenu->addAction(a);
    // Each item starts hidden; pmMenuPopupAlarmes decides at every opening of the menu which ones
    // the state and the permissions allow.
    a->setVisible(false);
  };
  pmMenu->addSeparator();
  item(miTratarAlarmesVeiculo, "miTratarAlarmesVeiculo", QStringLiteral("Tratar Alarmes deste Veículo"), 242);
  item(miMostrarClientes, "miMostrarClientes", QStringLiteral("Mostrar Clientes do Itinerário"), 243);
  item(miMostrarHistoricoItinerario, "miMostrarHistoricoItinerario", QStringLiteral("Mostrar Histórico do Itinerário"),
       244);
  item(miMostrarHistorico, "miMostrarHistorico", QStringLiteral("Mostrar Histórico Últimos Pontos"), 252);
  item(miValidarAlarme, "miValidarAlarme", QStringLiteral("Validar Alarme"), 253);
  item(miValidarAlarmeTipo, "miValidarAlarmeTipo", QStringLiteral("Validar Todos Alarmes deste Tipo"), 254);
  item(miValidarAlarmeTodos, "miValidarAlarmeTodos", QStringLiteral("Validar Todos Alarmes deste Veículo"), 255);
  item(miInvalidarAlarme, "miInvalidarAlarme", QStringLiteral("Invalidar Alarme"), 253);
  item(miInvalidarAlarmeTipo, "miInvalidarAlarmeTipo", QStringLiteral("Invalidar Todos Alarmes deste Tipo"), 254);
  item(miInvalidarAlarmeTodos, "miInvalidarAlarmeTodos", QStringLiteral("Invalidar Todos Alarmes deste Veículo"), 255);
  item(miInserirCliente, "miInserirCliente", QStringLiteral("Inserir Cliente"), 247);
  item(miInserirReferencia, "miInserirReferencia", QStringLiteral("Inserir Referencia"), 245);
  item(miPararTratamentoVeiculo, "miPararTratamentoVeiculo", QStringLiteral("Parar Tratamento deste Veículo"), 246);
  item(miLocalizarVeiculos, "miLocalizarVeiculos", QStringLiteral("Localizar Veículos"), 236);
  // The base's "Remover" gets the customers and the references inserted on the page.
  miRemoverClientes = new QAction(QStringLiteral("Clientes"), this);
  miRemoverClientes->setObjectName("miRemoverClientes");
  miRemoverClientes->setProperty("Tag", 239);
  miReferencias = new QAction(QStringLiteral("Referências"), this);
  miReferencias->setObjectName("miReferencias");
  miReferencias->setProperty("Tag", 240);
  // The base's submenu is found by object name. If no item has that name or it has no submenu, the
  // two removal commands are simply not offered.
  for (QAction* a : pmMenu->actions())
    if (a->objectName() == "miRemover" && a->menu()) a->menu()->addActions({miRemoverClientes, miReferencias});
  connect(miRemoverClientes, &QAction::triggered, this, [this] { miRemoverClientesClick(); });
  connect(miReferencias, &QAction::triggered, this, [this] { miReferenciasClick(); });
  // Their editors come from the customers' and references' registry; without it these stay off.
  miInserirCliente->setEnabled(EditoresCliRef() || TfrmFormSkinMDI::ClasseRegistrada("TfrmClientesEdita"));
  miInserirReferencia->setEnabled(EditoresCliRef() || TfrmFormSkinMDI::ClasseRegistrada("TfrmReferenciasEdit"));
  connect(miInserirCliente, &QAction::triggered, this, [this] { miInserirClienteClick(); });
  connect(miInserirReferencia, &QAction::triggered, this, [this] { miInserirReferenciaClick(); });
  miLocalizarVeiculos->setEnabled(TfrmFormSkinMDI::ClasseRegistrada("TfrmLocalizarVeiculos"));
  // The permission pass: an item the user's type does not hold stays hidden.
  const auto pode = [this](QAction* a) { return dm_.VerificarPermissao(a->property("Tag").toInt()); };
  // These four answers are taken once and kept, and pmMenuPopupAlarmes combines them with the
  // state of the screen. The permissions of starting a treatment and of the itinerary items are
  // asked at each opening of the menu.
  FPodeValidar = pode(miValidarAlarme);
  FPodeValidarTipo = pode(miValidarAlarmeTipo);
  FPodeValidarTodos = pode(miValidarAlarmeTodos);
  FPodeMostrarHistorico = pode(miMostrarHistorico);
  // Set once here because the popup code does not touch these two items.
  miRemoverClientes->setVisible(pode(miRemoverClientes));
  miReferencias->setVisible(pode(miReferencias));

  connect(miTratarAlarmesVeiculo, &QAction::triggered, this, [this] { miTratarAlarmesVeiculoClick(); });
  connect(miMostrarHistorico, &QAction::triggered, this, [this] { miMostrarHistoricoClick(); });
  connect(miMostrarHistoricoItinerario, &QAction::triggered, this, [this] { miMostrarHistoricoItinerarioClick(); });
  connect(miMostrarClientes, &QAction::triggered, this, [this] { miMostrarClientesClick(); });
  connect(miPararTratamentoVeiculo, &QAction::triggered, this, [this] { miPararTratamentoVeiculoClick(); });
  // Ties a menu action to a finishing method and notes the status first, because the method takes
  // it from FStatusTratamento and passes it to the server. The three scopes (one alarm, its type,
  // the vehicle) thus share their code between validating, "F", and invalidating, "I".
  const auto finalizar = [this](QAction* a, const char* status, void (TfrmRastreamentoAlarmes::*f)()) {
    connect(a, &QAction::triggered, this, [this, status, f] {
      FStatusTratamento = status;
      (this->*f)();
    });
  };
  finalizar(miValidarAlarme, "F", &TfrmRastreamentoAlarmes::FinalizarAlarmeSelecionado);
  finalizar(miInvalidarAlarme, "I", &TfrmRastreamentoAlarmes::FinalizarAlarmeSelecionado);
  finalizar(miValidarAlarmeTipo, "F", &TfrmRastreamentoAlarmes::FinalizarAlarmesTipo);
  finalizar(miInvalidarAlarmeTipo, "I", &TfrmRastreamentoAlarmes::FinalizarAlarmesTipo);
  finalizar(miValidarAlarmeTodos, "F", &TfrmRastreamentoAlarmes::FinalizarAlarmesVeiculo);
  finalizar(miInvalidarAlarmeTodos, "I", &TfrmRastreamentoAlarmes::FinalizarAlarmesVeiculo);
  // The same menu object also serves outside the grid. It is set up for the grid, exec() blocks
  // until the menu closes, and the second call puts the items back in their off-grid state.
  connect(grdAlarmes, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    pmMenuPopupAlarmes(true);
    pmMenu->exec(grdAlarmes->viewport()->mapToGlobal(p));
    pmMenuPopupAlarmes(false);
  });

  connect(edtFiltroData, &QDateEdit::dateChanged, this, [this] { edtFiltroDataChange(); });
  connect(grdAlarmes->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdAlarmesTitleClick(c); });
  // Outside a treatment the double click does nothing; during one it centres the map on the alarm.
  connect(grdAlarmes, &QTableView::doubleClicked, this, [this] {
    if (FTratando) grdAlarmesDblClick();
  });
  connect(cbTratamentoEmMassa, &QCheckBox::clicked, this, [this] { cbTratamentoEmMassaClick(); });
  connect(btnFiltrarVeiculo, &QPushButton::clicked, this, [this] { btnFiltrarVeiculoClick(); });
  connect(edtBuscaVeiculo, &QLineEdit::returnPressed, this, [this] { btnFiltrarVeiculoClick(); });
  connect(btnAplicarFiltro, &QPushButton::clicked, this, [this] { btnAplicarFiltroClick(); });
  connect(grdVeiculos, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdVeiculosCellClick(i.row(), i.column()); });
  // Switches the enabled fields to the chosen way of giving the period. The period texts are
  // rebuilt only once the vehicle list is open, that is, after the mass treatment was first turned
  // on.
  const auto radio = [this] {
    const bool dia = crbPeriodoVisita->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edtData, edtHoraInicioVisita, edtHoraTerminoVisita})
      w->setEnabled(dia);
    for (QWidget* w : std::initializer_list<QWidget*>{edtDataInicial, edtHoraInicial, edtDataFinal, edtHoraFinal})
      w->setEnabled(!dia);
    if (qryMostrarVeiculos.Ativa()) AtualizarPeriodoTratamento();
  };
  connect(crbPeriodoVisita, &QRadioButton::clicked, this, radio);
  connect(crbPeriodoDatas, &QRadioButton::clicked, this, radio);
  for (QDateEdit* e : {edtData, edtDataInicial, edtDataFinal})
    connect(e, &QDateEdit::dateChanged, this, [this] { AtualizarPeriodoTratamento(); });
  // The time fields report when editing ends, not at each key, so a half-typed hour does not enter
  // the period. The date fields above report every change.
  for (QTimeEdit* e : {edtHoraInicioVisita, edtHoraTerminoVisita, edtHoraInicial, edtHoraFinal})
    connect(e, &QTimeEdit::editingFinished, this, [this] { AtualizarPeriodoTratamento(); });

  // The models hold references to the member tables and live in members of their own. All four
  // must exist before FormShow, which reloads them and points the grid at one.
  mAgrupado_ = std::make_unique<ModeloTabela>(qryRastreamentoAlarmesAgrupado);
  mAlarmes_ = std::make_unique<ModeloTabela>(qryRastreamentoAlarmes);
  mPendentesVeiculo_ = std::make_unique<ModeloTabela>(qryAlarmesPendentesVeiculo);
  mVeiculos_ = std::make_unique<ModeloTabela>(qryMostrarVeiculos);
  grdVeiculos->setModel(mVeiculos_.get());
  FormShow();
}

// Closes the session part in case the window goes without a close, waits for finishing calls still
// running, since they use the data module's channel, and takes the models off the grids. The
// models are members and die before the base class deletes the child grids, so the views must let
// go of them first.
TfrmRastreamentoAlarmes::~TfrmRastreamentoAlarmes() {
  AoFechar();
  for (auto& f : pendentes_) f.wait();
  grdAlarmes->setModel(nullptr);
  grdVeiculos->setModel(nullptr);
}

// Undoes what tmrMaximizeTimer set up. registrado_ is cleared at the start, so a second call skips
// to the base, and a window closed before the timer ran has nothing to undo.
void TfrmRastreamentoAlarmes::AoFechar() {
  if (registrado_) {
    registrado_ = false;
    try {
      if (FTratando) {
        // The release goes out as an asynchronous call here, while miPararTratamentoVeiculoClick
        // waits for its answer: nothing in a closing window reads the tables afterwards. A failure
        // is logged and the closing goes on.
        auto servico = sda::CoServidorAlarme_Async::Create(dm_.CanalTCP_DB());
        servico->Invoke_LiberarAlarmesEmTratamento(dm_.CodigoUsuario(), FVeiculoTratado, FDispositivoTratado,
                                                   FOperacaoTratada);
      }
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.FormClose", false);
    }
    if (FTratando) {
      // The counters are sent at once and not after the usual pause, because the timer dies with
      // the window. contadoresZerar_ makes the fleet screen receive 0 for the rows of this list.
      contadoresZerar_ = true;
      tmrContadores_->stop();
      EnviarContadores();
    }
    FTratando = false;
    // The slot is emptied only when it still names this window, so another one entered there
    // meanwhile is left alone.
    if (dm_.TelasRastreamento.Alarmes == this) dm_.TelasRastreamento.Alarmes = nullptr;
    dm_.TelaRastreamentoAlarmesAberta = false;
    // The session's tracking events stay while another screen that takes them is open.
    dm_.LiberarEventoRastreamento();
  }
  TfrmRastreamentoWeb::AoFechar();
}

// ------------------------------------------------------------------ opening

void TfrmRastreamentoAlarmes::FormShow() {
  auto* aguarde = new TfrmAguarde(this);
  aguarde->Mostrar(4);
  aguarde->SetMensagem(QStringLiteral("Carregando Alarmes"));
  try {
    // The three tables of today come first, then the rule configuration that PlotarEntidades looks
    // up later. A failure in either is logged and shown, and the window still opens with what was
    // loaded.
    AbrirTabelasDia(DiaDe(QDate::currentDate()));
    qryConfigAlarmes.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryConfigAlarmes.DefinirParametro("NIVELACESSO", dm_.NivelAcesso());
    qryConfigAlarmes.Abrir();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.FormShow", false);
    TratarErroConexao(e);
  }
  // Outside the try on purpose: the grid needs its model and columns even when the load failed.
  ApontarLista(qryRastreamentoAlarmesAgrupado);
  AtualizarTitulo();
  aguarde->Fechar();
  aguarde->deleteLater();
  FStatusTratamento.clear();
  AtualizarPeriodoTratamento();
  tmrMaximize->start();
}

// Reads the three tables of one day together, with the same user, access level and day, so that
// the group and vehicle totals agree with the single alarms. They are closed first so the new
// parameters apply. An exception goes to the caller, which logs it.
void TfrmRastreamentoAlarmes::AbrirTabelasDia(double dia) {
  for (tabelas::Tabela* t : {&qryRastreamentoAlarmes, &qryRastreamentoAlarmesAgrupado, &qryAlarmesVeiculos}) {
    if (t->Ativa()) t->Fechar();
    t->DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    t->DefinirParametro("NIVEL_ACESSO", dm_.NivelAcesso());
    t->DefinirParametro("DATAHORA", dia);
    t->Abrir();
  }
  qryRastreamentoAlarmes.OrdenarPor("DATAHORA", true);
  qryRastreamentoAlarmes.Primeiro();
  // Newest group first; groups with the same time follow by vehicle identifier.
  qryRastreamentoAlarmesAgrupado.OrdenarPor(std::vector<tabelas::CampoIndice>{{"DATAHORA", true}, {"IDENTIFICADOR"}});
  qryRastreamentoAlarmesAgrupado.Primeiro();
  // The tables were replaced underneath the models, which would otherwise go on showing the rows
  // of the earlier day.
  for (ModeloTabela* m : {mAgrupado_.get(), mAlarmes_.get()}) m->Recarregar();
  // During a treatment the map stays on the alarm being treated; otherwise it moves to show all
  // pending alarms of the day.
  if (!FTratando) EnquadrarPendentes();
}

void TfrmRastreamentoAlarmes::tmrMaximizeTimer() {
  // Runs from the event loop, after the constructor has returned, so a push cannot reach a window
  // whose tables and models are not ready. registrado_ tells AoFechar that there is something to
  // undo.
  tmrMaximize->stop();
  // The monitor takes the pushed alarms from here on.
  dm_.TelasRastreamento.Alarmes = this;
  dm_.TelaRastreamentoAlarmesAberta = true;
  registrado_ = true;
  dm_.RegistrarEventoRastreamento();
  tmrPing->start();
}

void TfrmRastreamentoAlarmes::tmrPingTimer() {
  // Leaves and enters the event registration again, which renews it on the server after a long
  // silence.
  dm_.DesRegistrarEventoRastreamento();
  dm_.RegistrarEventoRastreamento();
}

// Before the first ApontarLista the grouped table counts as the list, so callers need no null
// test.
tabelas::Tabela& TfrmRastreamentoAlarmes::TabelaLista() { return lista_ ? *lista_ : qryRastreamentoAlarmesAgrupado; }

// Makes a table the one shown in the grid and the one the commands work on. It is also called
// again with the same table after rows changed, to reload the model, lay the columns out anew and
// select the table's current row.
void TfrmRastreamentoAlarmes::ApontarLista(tabelas::Tabela& t) {
  lista_ = &t;
  ModeloTabela* m = &t == &qryRastreamentoAlarmes       ? mAlarmes_.get()
                    : &t == &qryAlarmesPendentesVeiculo ? mPendentesVeiculo_.get()
                                                        : mAgrupado_.get();
  m->Recarregar();
  // setModel gives the grid a new selection model, so the signal has to be connected again. With
  // the same model this is skipped, or SeguirSelecao would be connected once more at each refresh.
  if (grdAlarmes->model() != m) {
    grdAlarmes->setModel(m);
    connect(grdAlarmes->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { SeguirSelecao(); });
  }
  AjustarColunas();
  for (int c = 0; c < m->columnCount(); ++c) {
    const std::string& formato = t.Campos()[c].Formato;
    QAbstractItemDelegate* delegado = m->Campo(c) == "MANUTENCAO" ? manutencao_ : nullptr;
    // A format of "0", a blank and a unit asks for the unit delegate: "0 Km/h" matches, "0.00"
    // does not.
    if (formato.size() > 1 && formato[0] == '0' && formato[1] == ' ') {
      // One delegate is kept per format, because this loop runs at every refresh and would
      // otherwise leave a new object on the grid each time.
      auto*& u = unidades_[formato];
      if (!u) u = new TDelegadoUnidade(QString::fromStdString(formato.substr(1)), grdAlarmes);
      delegado = u;
    }
    // A null delegate matters too: it removes the one a table shown earlier left on this column
    // number.
    grdAlarmes->setItemDelegateForColumn(c, delegado);
  }
  // Record numbers start at 1 and grid rows at 0, so record 3 is row 2; the max covers a table
  // that reports record 0.
  if (t.Ativa() && !t.Vazia()) grdAlarmes->selectRow(std::max(0, t.NumeroRegistro() - 1));
}

// Lays out the grid for the model it shows. The grouping columns are adjusted last, because
// ConfigurarColunas sets widths and titles for all columns and would undo it.
void TfrmRastreamentoAlarmes::AjustarColunas() {
  auto* m = dynamic_cast<ModeloTabela*>(grdAlarmes->model());
  if (!m) return;
  // The catalogue's widths are in characters; a title wider than its column's characters keeps
  // its whole width.
  m->ConfigurarColunas(*grdAlarmes, grdAlarmes->fontMetrics().averageCharWidth() + 1);
  grdAlarmes->verticalHeader()->setDefaultSectionSize(grdAlarmes->fontMetrics().height() + 6);
  // The catalogue shows the grouping columns under their field names: every new layout (each
  // alarm treated reloads the list) takes the grouping's own names again, or hides them.
  AjustarAgrupamentos();
}

void TfrmRastreamentoAlarmes::AjustarAgrupamentos() {
  // A grouping column shows only when the selected alarm names its grouping, under that name.
  auto* m = dynamic_cast<ModeloTabela*>(grdAlarmes->model());
  if (!m) return;
  tabelas::Tabela& t = m->Tabela();
  // AGRUPAMENTO_1 is titled by the text in TIPO_AGRUPAMENTO_1, and the same for 2. A table without
  // the pair is passed over; a null or blank type hides the column.
  for (const char* n : {"1", "2"}) {
    const QString campo = QStringLiteral("AGRUPAMENTO_") + n;
    const std::string tipo = std::string("TIPO_AGRUPAMENTO_") + n;
    const int c = m->Coluna(campo);
    if (c < 0 || t.IndiceCampo(tipo) < 0) continue;
    const QString nome = t.Vazia() || t.ValorCampo(tipo).Nulo() ? QString() : Q(t.ValorCampo(tipo).ComoTexto());
    grdAlarmes->setColumnHidden(c, nome.trimmed().isEmpty());
    if (!nome.trimmed().isEmpty()) m->DefinirTitulo(campo, nome);
  }
}

// Moves the table's cursor to the row selected in the grid. This link is what lets the commands
// read "the selected alarm" from the table.
void TfrmRastreamentoAlarmes::SeguirSelecao() {
  auto* m = dynamic_cast<ModeloTabela*>(grdAlarmes->model());
  if (!m) return;
  const int r = grdAlarmes->currentIndex().row();
  // When the selection came from the table itself, as after ApontarLista, the cursor is already
  // there and is not moved again.
  if (r >= 0 && r != m->LinhaAtual()) m->IrParaLinha(r);
  // While treating the map follows the selection once it rests.
  if (FTratando) tmrPlotarAlarme->start();
}

// ------------------------------------------------------------------ the list

void TfrmRastreamentoAlarmes::AtualizarTitulo() {
  // In mass treatment the number is that of the list shown. Otherwise it comes from the day's
  // single alarms, which carry the vehicle filter during a treatment, so the same count then means
  // that vehicle's alarms.
  const bool massa = cbTratamentoEmMassa->isChecked();
  const int n = massa ? TabelaLista().QuantidadeRegistros()
                      : (qryRastreamentoAlarmes.Ativa() ? qryRastreamentoAlarmes.QuantidadeRegistros() : 0);
  const QString diaLista = Formato(edtFiltroData->date());
  if (FTratando) {
    const QString periodo =
        massa ? FPeriodoDataInicial + " " + FPeriodoHoraInicial + " até " + FPeriodoDataFinal + " " + FPeriodoHoraFinal
              : diaLista;
    // Both halves go in with a single arg call. Qt replaces the markers in one pass then, so a
    // "%2" inside a vehicle's identifier is not taken for a marker.
    grbGrid->setTitle(QStringLiteral("%1 » %2").arg(
        QStringLiteral("Tratando Alarmes do Veículo » %1").arg(Q(Texto(TabelaLista(), "IDENTIFICADOR"))),
        QStringLiteral("%1 Pendentes no dia %2").arg(n).arg(periodo)));
    return;
  }
  if (massa) {
    grbGrid->setTitle(QStringLiteral("Nenhum registro encontrado"));
    return;
  }
  const bool vazia = !qryRastreamentoAlarmes.Ativa() || qryRastreamentoAlarmes.Vazia();
  const QString a = vazia    ? QStringLiteral("Nenhum Alarme Pendente")
                    : n == 1 ? QStringLiteral("1 Alarme Pendente")
                             : QStringLiteral("%1 Alarmes Pendentes").arg(n);
  const QString b = QStringLiteral("no dia %1").arg(diaLista);
  // With 12 alarms of 3 vehicles the title reads "12 Alarmes Pendentes no dia ... » 3 Veículos";
  // one alarm and one vehicle take the singular forms, and without vehicles the last part is left
  // out.
  const int veiculos = qryAlarmesVeiculos.Ativa() ? qryAlarmesVeiculos.QuantidadeRegistros() : 0;
  const QString c = veiculos == 0   ? QString()
                    : veiculos == 1 ? QStringLiteral(" » 1 Veículo")
                                    : QStringLiteral(" » %1 Veículos").arg(veiculos);
  // Three parts joined by blanks, the vehicle count bringing its own separator after them.
  grbGrid->setTitle(a + " " + b + " " + c);
}

void TfrmRastreamentoAlarmes::edtFiltroDataChange() {
  // The treated vehicle's rows are in the day's table, so the day may not change under a
  // treatment.
  if (FTratando) return;
  AtualizarPeriodoTratamento();
  // Off while the day loads, so a further change of the date cannot start a second load inside
  // this one.
  edtFiltroData->setEnabled(false);
  auto* aguarde = new TfrmAguarde(this);
  aguarde->Mostrar(6);
  aguarde->SetMensagem(QStringLiteral("Carregando Alarmes do Dia %1").arg(Formato(edtFiltroData->date())));
  try {
    AbrirTabelasDia(DiaDe(edtFiltroData->date()));
    // In mass treatment the grid keeps the list of the chosen vehicle; the day's tables are
    // refreshed behind it.
    if (!cbTratamentoEmMassa->isChecked()) ApontarLista(qryRastreamentoAlarmesAgrupado);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.edtFiltroDataChange", false);
    TratarErroConexao(e);
  }
  AtualizarTitulo();
  edtFiltroData->setEnabled(true);
  aguarde->Fechar();
  aguarde->deleteLater();
}

// Sorts by the clicked column, relying on the grid's columns standing in the order of the table's
// fields. The two direction flags are members, so they outlast a change of list.
void TfrmRastreamentoAlarmes::grdAlarmesTitleClick(int coluna) {
  tabelas::Tabela& t = TabelaLista();
  if (!t.Ativa() || coluna < 0 || coluna >= static_cast<int>(t.Campos().size())) return;
  const std::string campo = t.Campos()[coluna].Nome;
  if (campo == "DATAHORA") {
    FOrdemDataDescendente = !FOrdemDataDescendente;
    // The column flag is set to descending so that the next click on another title flips it and
    // starts ascending. A second click there flips it again.
    FOrdemColunaDescendente = true;
    t.OrdenarPor("DATAHORA", FOrdemDataDescendente);
  } else {
    FOrdemColunaDescendente = !FOrdemColunaDescendente;
    // The time is the second key in the direction chosen last for it, which keeps rows with equal
    // values, say the same plate, in a steady order.
    t.OrdenarPor(
        std::vector<tabelas::CampoIndice>{{campo, FOrdemColunaDescendente}, {"DATAHORA", FOrdemDataDescendente}});
  }
  // The list is shown from the top after sorting; ApontarLista then selects that first row.
  t.Primeiro();
  ApontarLista(t);
}

// ------------------------------------------------------------------ pushed alarms

void TfrmRastreamentoAlarmes::AdicionarAlarmesNovos(const sdb::ListaAlarmesNovos& Alarmes) {
  // A push proves the registration is alive, so the five-hour renewal starts over.
  tmrPing->start();
  // The totals announced by the server serve the progress messages and decide whether the listed
  // codes are read. The rows themselves come from the two lists merged below.
  int novos = 0, finalizados = 0;
  for (int i = 0; i < Alarmes.GetCount(); ++i)
    if (const sdb::TNovoAlarme* a = Alarmes.GetItems(i)) {
      novos += a->Alarmes_Novos;
      finalizados += a->Alarmes_Finalizados;
    }
  auto* aguarde = new TfrmAguarde(this);
  aguarde->Mostrar(4);
  if (novos + finalizados > 0) aguarde->SetMensagem(QStringLiteral("Atualizando %1 Alarmes").arg(novos + finalizados));
  TCongelar congelar(grdAlarmes);
  // The position to come back to: the alarm while treating, else the grouped row's number.
  const int64_t codigoAtual = FTratando ? Inteiro(qryRastreamentoAlarmes, "CODIGO") : 0;
  const int registroAtual =
      qryRastreamentoAlarmesAgrupado.Ativa() ? qryRastreamentoAlarmesAgrupado.NumeroRegistro() : 0;
  const double dia = DiaDe(edtFiltroData->date());
  // While treating, the day's table is filtered to the vehicle: the merge looks at every row.
  const std::string filtro = qryRastreamentoAlarmes.Filtro();
  const bool filtrado = qryRastreamentoAlarmes.Filtrado();
  qryRastreamentoAlarmes.DefinirFiltrado(false);
  // The codes already listed, read once for the round.
  std::unordered_set<int64_t> listados;
  // Gathers the codes with ValorNaLinha, which leaves the cursor alone. One set makes each pushed
  // alarm a quick lookup instead of a search through the table.
  if (novos > 0 && qryRastreamentoAlarmes.Ativa()) {
    const int campo = qryRastreamentoAlarmes.IndiceCampo("CODIGO");
    for (int n = 1; n <= qryRastreamentoAlarmes.QuantidadeRegistros(); ++n)
      listados.insert(qryRastreamentoAlarmes.ValorNaLinha(n, campo).ComoInteiro());
  }
  try {
    if (novos > 0) aguarde->SetMensagem(QStringLiteral("Atualizando %1 Alarmes Novos").arg(novos));
    for (int i = 0; i < Alarmes.GetCount(); ++i) {
      const sdb::TNovoAlarme* registro = Alarmes.GetItems(i);
      if (!registro || !registro->ListaDeAlarmesNovos) continue;
      for (int k = 0; k < registro->ListaDeAlarmesNovos->GetCount(); ++k) {
        const sdb::TAlarme* alarme = registro->ListaDeAlarmesNovos->GetItems(k);
        // An alarm of another day does not belong to the tables shown. An alarm at 45000.75 has
        // the floor 45000 and is taken when the filter shows day 45000.
        if (!alarme || std::floor(alarme->DataHora) != dia) continue;
        Log(Q(fmt::format("Recebendo novo alarme alarmeevento({}) datahora({})", alarme->CodigoAlarmeEvento,
                          plataforma::FormatarDataHora("dd/mm hh:nn:ss", alarme->DataHora))));
        // An alarm already listed (pushed again, or read with the day) is not counted twice.
        if (!listados.insert(alarme->Codigo).second) continue;
        try {
          // The push carries just the code, so the row is read from the server with the user's
          // code and access level. When nothing comes back the alarm is not added to any table.
          qryDadosAlarme.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
          qryDadosAlarme.DefinirParametro("NIVEL_ACESSO", dm_.NivelAcesso());
          qryDadosAlarme.DefinirParametro("CODIGOALARME", static_cast<long long>(alarme->Codigo));
          qryDadosAlarme.Abrir();
          if (!qryDadosAlarme.Vazia()) {
            Log("qryDadosAlarme.IsEmpty = False");
            qryRastreamentoAlarmes.Acrescentar();
            for (const char* c : kCamposAlarme) qryRastreamentoAlarmes.DefinirValor(c, qryDadosAlarme.ValorCampo(c));
            // The status is not among the copied fields; a pushed alarm enters as "P".
            qryRastreamentoAlarmes.DefinirValor("STATUS", Valor("P"));
            qryRastreamentoAlarmes.Gravar();
            const int evento = static_cast<int>(Inteiro(qryDadosAlarme, "CODIGOALARMEEVENTO"));
            const int veiculo = static_cast<int>(Inteiro(qryDadosAlarme, "CODIGOVEICULO"));
            // One grouped row stands for an event of a vehicle. A known pair has its TOTAL raised
            // by one, say from 4 to 5; an unknown pair gets a new row with TOTAL 1.
            if (qryRastreamentoAlarmesAgrupado.Localizar("CODIGOALARMEEVENTO;CODIGOVEICULO", {evento, veiculo})) {
              qryRastreamentoAlarmesAgrupado.Editar();
              qryRastreamentoAlarmesAgrupado.DefinirValor("TOTAL",
                                                          Inteiro(qryRastreamentoAlarmesAgrupado, "TOTAL") + 1);
              // The group shows the time of its newest alarm, so an older alarm that arrives late
              // does not set it back.
              if (DataHora(qryRastreamentoAlarmesAgrupado, "DATAHORA") < DataHora(qryDadosAlarme, "DATAHORA"))
                qryRastreamentoAlarmesAgrupado.DefinirValor("DATAHORA", qryDadosAlarme.ValorCampo("DATAHORA"));
            } else {
              qryRastreamentoAlarmesAgrupado.Acrescentar();
              for (const char* c : kCamposGrupo)
                qryRastreamentoAlarmesAgrupado.DefinirValor(c, qryDadosAlarme.ValorCampo(c));
              qryRastreamentoAlarmesAgrupado.DefinirValor("TOTAL", 1);
            }
            qryRastreamentoAlarmesAgrupado.Gravar();
            // The vehicle totals follow the same way as the groups, which keeps the vehicle count
            // in the title right.
            if (qryAlarmesVeiculos.Localizar("CODIGOVEICULO", {veiculo})) {
              qryAlarmesVeiculos.Editar();
              qryAlarmesVeiculos.DefinirValor("TOTAL", Inteiro(qryAlarmesVeiculos, "TOTAL") + 1);
            } else {
              qryAlarmesVeiculos.Acrescentar();
              for (const char* c : {"CODIGOVEICULO", "CODIGODISPOSITIVO", "IDENTIFICADOR", "PLACA"})
                qryAlarmesVeiculos.DefinirValor(c, qryDadosAlarme.ValorCampo(c));
              qryAlarmesVeiculos.DefinirValor("TOTAL", 1);
            }
            qryAlarmesVeiculos.Gravar();
          }
        } catch (const std::exception& e) {
          // Caught inside the loop, so one alarm that cannot be read is logged and the rest of the
          // push is still merged.
          dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.AdicionarAlarmesNovos", false);
        }
        // Reached after an error as well: the table must be closed before the next alarm sets its
        // code and opens it again.
        if (qryDadosAlarme.Ativa()) qryDadosAlarme.Fechar();
      }
    }
    if (finalizados > 0) aguarde->SetMensagem(QStringLiteral("Atualizando %1 Alarmes Finalizados").arg(finalizados));
    // The finished alarms come after the new ones, so an alarm that is both in the same push is
    // added and then removed with its counts.
    for (int i = 0; i < Alarmes.GetCount(); ++i) {
      const sdb::TNovoAlarme* registro = Alarmes.GetItems(i);
      if (!registro || !registro->ListaDeAlarmesFinalizados) continue;
      for (int k = 0; k < registro->ListaDeAlarmesFinalizados->GetCount(); ++k) {
        const sdb::TAvisoNovosAlarmes* f = registro->ListaDeAlarmesFinalizados->GetItems(k);
        // The counts go down only when a row was found and removed. An alarm this window finished
        // itself is already gone, so the server's announcement of it does not lower the totals
        // twice.
        if (!f || !qryRastreamentoAlarmes.Ativa() ||
            !qryRastreamentoAlarmes.Localizar("CODIGO", {Valor(static_cast<long long>(f->CodigoAlarmeVeiculo))}))
          continue;
        Log(Q(fmt::format("Removendo alarme alarmeevento({}) datahora({})", f->CodigoAlarmeEvento,
                          plataforma::FormatarDataHora("dd/mm hh:nn:ss", f->DataHora))));
        qryRastreamentoAlarmes.Excluir();
        Log("Alarme deletado - qryRastreamentoAlarmes");
        BaixarGrupo(f->CodigoAlarmeEvento, f->CodigoVeiculo, 1);
        BaixarVeiculo(f->CodigoVeiculo, 1);
        RetirarDaListaDoVeiculo(f->CodigoAlarmeVeiculo);
      }
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.AdicionarAlarmesNovos", false);
  }
  // The vehicle filter goes back before the cursor is placed, so the search below sees the treated
  // vehicle's rows only.
  qryRastreamentoAlarmes.DefinirFiltro(filtro);
  qryRastreamentoAlarmes.DefinirFiltrado(filtrado);
  if (FTratando) {
    if (codigoAtual == 0 || !qryRastreamentoAlarmes.Localizar("CODIGO", {Valor(static_cast<long long>(codigoAtual))}))
      qryRastreamentoAlarmes.Primeiro();
  } else if (qryRastreamentoAlarmesAgrupado.Ativa() && !qryRastreamentoAlarmesAgrupado.Vazia()) {
    // The number is kept within the rows that are left: at row 7 of 7, with one group removed, the
    // cursor goes to row 6.
    qryRastreamentoAlarmesAgrupado.IrParaRegistro(
        std::clamp(registroAtual, 1, qryRastreamentoAlarmesAgrupado.QuantidadeRegistros()));
  }
  for (ModeloTabela* m : {mAgrupado_.get(), mAlarmes_.get(), mPendentesVeiculo_.get()}) m->Recarregar();
  // The same list is pointed at again because the reload of the models lost the selected row, the
  // column layout and the grouping titles.
  ApontarLista(TabelaLista());
  AtualizarTitulo();
  aguarde->Fechar();
  aguarde->deleteLater();
}

void TfrmRastreamentoAlarmes::ReabrirAlarmes(const std::vector<int64_t>& Finalizados) {
  // Reads the day again with the parameters already set. The codes in Finalizados are then taken
  // out by hand, since the fresh read may still bring them, and their groups and vehicle totals go
  // down with them.
  for (tabelas::Tabela* t : {&qryAlarmesVeiculos, &qryRastreamentoAlarmes, &qryRastreamentoAlarmesAgrupado})
    t->Reabrir();
  for (const int64_t codigo : Finalizados) RetirarAlarme(codigo);
  for (ModeloTabela* m : {mAgrupado_.get(), mAlarmes_.get(), mPendentesVeiculo_.get()}) m->Recarregar();
  AtualizarTitulo();
}

// Removes one finished alarm and lowers its counts; false means it was not listed and nothing
// changed.
bool TfrmRastreamentoAlarmes::RetirarAlarme(int64_t codigo) {
  if (!qryRastreamentoAlarmes.Ativa()) return false;
  const std::string filtro = qryRastreamentoAlarmes.Filtro();
  const bool filtrado = qryRastreamentoAlarmes.Filtrado();
  // The filter comes off for the search, since during a treatment it would hide an alarm of
  // another vehicle. It is put back at the end whether or not the alarm was found.
  qryRastreamentoAlarmes.DefinirFiltrado(false);
  const bool listado = qryRastreamentoAlarmes.Localizar("CODIGO", {Valor(static_cast<long long>(codigo))});
  if (listado) {
    // Event and vehicle are read before the deletion, which leaves the cursor on another row.
    const int evento = static_cast<int>(Inteiro(qryRastreamentoAlarmes, "CODIGOALARMEEVENTO"));
    const int veiculo = static_cast<int>(Inteiro(qryRastreamentoAlarmes, "CODIGOVEICULO"));
    qryRastreamentoAlarmes.Excluir();
    Log("Alarme deletado - qryRastreamentoAlarmes");
    BaixarGrupo(evento, veiculo, 1);
    BaixarVeiculo(veiculo, 1);
    RetirarDaListaDoVeiculo(codigo);
  }
  qryRastreamentoAlarmes.DefinirFiltro(filtro);
  qryRastreamentoAlarmes.DefinirFiltrado(filtrado);
  return listado;
}

void TfrmRastreamentoAlarmes::RetirarDaListaDoVeiculo(int64_t codigo) {
  // A finished alarm of the mass-treatment list leaves it too.
  if (qryAlarmesPendentesVeiculo.Ativa() &&
      qryAlarmesPendentesVeiculo.Localizar("CODIGO", {Valor(static_cast<long long>(codigo))}))
    qryAlarmesPendentesVeiculo.Excluir();
}

// Takes a number of alarms from the group of this event and vehicle. A group that is not listed is
// no error, as the day's tables may not hold it.
void TfrmRastreamentoAlarmes::BaixarGrupo(int evento, int veiculo, int quantidade) {
  if (!qryRastreamentoAlarmesAgrupado.Ativa() ||
      !qryRastreamentoAlarmesAgrupado.Localizar("CODIGOALARMEEVENTO;CODIGOVEICULO", {evento, veiculo}))
    return;
  const int64_t total = Inteiro(qryRastreamentoAlarmesAgrupado, "TOTAL") - quantidade;
  // A group with no alarm left disappears: TOTAL 1 less 1 is 0 and the row goes, 3 less 1 is 2 and
  // stays. A result below zero is treated like zero.
  if (total < 1) {
    qryRastreamentoAlarmesAgrupado.Excluir();
    Log("Alarme deletado - qryRastreamentoAlarmesAgrupado");
    return;
  }
  qryRastreamentoAlarmesAgrupado.Editar();
  qryRastreamentoAlarmesAgrupado.DefinirValor("TOTAL", total);
  qryRastreamentoAlarmesAgrupado.Gravar();
}

// The counterpart of BaixarGrupo for the vehicle totals. Both are called together wherever a
// single alarm leaves the list, or the title and the groups would disagree.
void TfrmRastreamentoAlarmes::BaixarVeiculo(int veiculo, int quantidade) {
  if (!qryAlarmesVeiculos.Ativa() || !qryAlarmesVeiculos.Localizar("CODIGOVEICULO", {veiculo})) return;
  const int64_t total = Inteiro(qryAlarmesVeiculos, "TOTAL") - quantidade;
  if (total < 1) {
    qryAlarmesVeiculos.Excluir();
    Log("Alarme deletado - qryAlarmesVeiculos");
    return;
  }
  qryAlarmesVeiculos.Editar();
  qryAlarmesVeiculos.DefinirValor("TOTAL", total);
  qryAlarmesVeiculos.Gravar();
}

// ------------------------------------------------------------------ treatment

void TfrmRastreamentoAlarmes::AtualizarPeriodoTratamento() {
  // Turns the fields of the screen into the four period texts that the title shows and that
  // InicioPeriodo and FimPeriodo convert. It has to run before a treatment or a mass query, which
  // read the texts and not the fields.
  if (!cbTratamentoEmMassa->isChecked()) {
    FPeriodoDataInicial = FPeriodoDataFinal = Formato(edtFiltroData->date());
    // No start time means midnight, since Hora gives 0 for an empty text.
    FPeriodoHoraInicial.clear();
    FPeriodoHoraFinal = QStringLiteral("23:59:59");
  } else if (crbPeriodoVisita->isChecked()) {
    FPeriodoDataInicial = FPeriodoDataFinal = Formato(edtData->date());
    FPeriodoHoraInicial = edtHoraInicioVisita->time().toString(QStringLiteral("HH:mm"));
    // The end includes its whole last minute. The times are zero-padded, so comparing them as text
    // gives the order in time: from 22:00 to 06:00 the end "06:00:59" is less than "22:00" and the
    // date moves one day on. From 08:00 to 08:00 the longer "08:00:59" is greater, and the period
    // is that one minute.
    FPeriodoHoraFinal = edtHoraTerminoVisita->time().toString(QStringLiteral("HH:mm")) + ":59";
    // A period across midnight ends on the next day.
    if (FPeriodoHoraFinal < FPeriodoHoraInicial) FPeriodoDataFinal = Formato(edtData->date().addDays(1));
  } else {
    // Here both dates are given by the operator, so no day is added.
    FPeriodoDataInicial = Formato(edtDataInicial->date());
    FPeriodoHoraInicial = edtHoraInicial->time().toString(QStringLiteral("HH:mm"));
    FPeriodoDataFinal = Formato(edtDataFinal->date());
    FPeriodoHoraFinal = edtHoraFinal->time().toString(QStringLiteral("HH:mm")) + ":59";
  }
}

double TfrmRastreamentoAlarmes::InicioPeriodo() const {
  // Day number plus fraction of the day: day 45000 at "12:00" gives 45000.5.
  return ParaData(FPeriodoDataInicial) + Hora(FPeriodoHoraInicial);
}
double TfrmRastreamentoAlarmes::FimPeriodo() const { return ParaData(FPeriodoDataFinal) + Hora(FPeriodoHoraFinal); }

// Adds the server's summary rows for a vehicle, unit and operation. An error is logged and the sum
// so far is returned, so a caller cannot tell a failed query from a vehicle without alarms.
int64_t TfrmRastreamentoAlarmes::SomaResumo(int veiculo, int dispositivo, int operacao) {
  int64_t soma = 0;
  try {
    tabelas::Tabela t("TotalAlarmes.Resumo", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    t.DefinirParametro("CODIGOVEICULO", veiculo);
    t.DefinirParametro("CODIGOAVL", dispositivo);
    t.DefinirParametro("CODIGOOPERACAO", operacao);
    t.Abrir();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) soma += Inteiro(t, "TOTAL_RAST_GERAL");
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.AtualizarTelasAlarmes", false);
  }
  return soma;
}

void TfrmRastreamentoAlarmes::miTratarAlarmesVeiculoClick() {
  // Starts the treatment of the vehicle in the selected row. The codes are copied first, because
  // the tables are read anew and filtered below and the cursor does not stay on this row.
  tabelas::Tabela& selecionada = TabelaLista();
  if (!selecionada.Ativa() || selecionada.Vazia()) return;
  const int veiculo = static_cast<int>(Inteiro(selecionada, "CODIGOVEICULO"));
  const int dispositivo = static_cast<int>(Inteiro(selecionada, "CODIGODISPOSITIVO"));
  const int operacao = static_cast<int>(Inteiro(selecionada, "CODIGOOPERACAO"));
  auto* aguarde = new TfrmAguarde(this);
  aguarde->Mostrar(2);
  aguarde->SetMensagem(QStringLiteral("Iniciando tratamento de alarmes!"));
  bool aceito = false;
  try {
    // The server decides whether this user may treat the vehicle in the period. Until it accepts,
    // nothing on the screen has changed, so a refusal needs no undoing.
    aceito = dm_.ServidorAlarme().TratarAlarmeData(veiculo, dispositivo, operacao, InicioPeriodo(), FimPeriodo());
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.miTratarAlarmesVeiculoClick", false);
    TratarErroConexao(e);
  }
  if (!aceito) {
    aguarde->Fechar();
    aguarde->deleteLater();
    return;
  }
  edtFiltroData->setEnabled(false);
  // Set before the list is switched: SeguirSelecao and the title already depend on it.
  FTratando = true;
  if (!cbTratamentoEmMassa->isChecked()) {
    try {
      // Read again so that the rows show the user the server has now given them to. In mass
      // treatment the list was read for the chosen vehicle and period and stays as it is.
      qryRastreamentoAlarmes.Reabrir();
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.miTratarAlarmesVeiculoClick", false);
    }
    qryRastreamentoAlarmes.OrdenarPor("DATAHORA", FOrdemDataDescendente);
    // The user's code belongs in the filter: alarms of the same vehicle held by another operator
    // are left out, and an empty result is how that case is noticed below.
    qryRastreamentoAlarmes.DefinirFiltro(
        fmt::format("CODIGOVEICULO = {} AND CODIGOUSUARIO = {}", veiculo, dm_.CodigoUsuario()));
    qryRastreamentoAlarmes.DefinirFiltrado(true);
    qryRastreamentoAlarmes.Primeiro();
    ApontarLista(qryRastreamentoAlarmes);
  }
  aguarde->Fechar();
  aguarde->deleteLater();
  if (TabelaLista().Vazia()) {
    // Another operator holds them: back as before, nothing given back, no counters.
    VoltarSemTratamento();
    AtualizarTitulo();
    cliente::Mensagem(QStringLiteral("Já há um operador tratando estes alarmes."), this);
    return;
  }
  // Noted only once the treatment really began. These three codes are used later to release the
  // alarms and to send the counters, when the list may be empty and has no row to read them from.
  FVeiculoTratado = veiculo;
  FOperacaoTratada = operacao;
  FDispositivoTratado = dispositivo;
  if (dm_.TelaRastreamentoSetoresAberta && dm_.TelasRastreamento.Setores)
    dm_.TelasRastreamento.Setores->AtualizarAlarmesVeiculo(veiculo, operacao, true);
  if (dm_.TelaRastreamentoGeralAberta && dm_.TelasRastreamento.Frota)
    dm_.TelasRastreamento.Frota->AtualizarAlarmesVeiculo(veiculo, operacao, 0,
                                                         SomaResumo(veiculo, dispositivo, operacao));
  TabelaLista().Primeiro();
  ApontarLista(TabelaLista());
  AjustarAgrupamentos();
  AtualizarTitulo();
  // Started here as well, because the selection may already have been on the first row and then
  // sends no change.
  tmrPlotarAlarme->start();
  Chamar("atualizarBounds", Json::array());
  Chamar("setZoom", Json::array({17}));
}

// Puts the screen back to its state without a treatment, without a call to the server. Besides the
// flag, the vehicle filter has to go, or the day's table would keep hiding the other vehicles.
void TfrmRastreamentoAlarmes::VoltarSemTratamento() {
  edtFiltroData->setEnabled(true);
  FTratando = false;
  // Forgotten so that the same alarm is drawn again if its treatment is started a second time.
  FUltimoAlarmePlotado = 0;
  tmrPlotarAlarme->stop();
  qryRastreamentoAlarmes.DefinirFiltrado(false);
  qryRastreamentoAlarmes.DefinirFiltro("");
  ApontarLista(cbTratamentoEmMassa->isChecked() ? qryAlarmesPendentesVeiculo : qryRastreamentoAlarmesAgrupado);
}

void TfrmRastreamentoAlarmes::miPararTratamentoVeiculoClick() {
  // Waited for, so that the day's tables read next find the alarms given back.
  const int usuario = dm_.CodigoUsuario(), veiculo = FVeiculoTratado, dispositivo = FDispositivoTratado,
            operacao = FOperacaoTratada;
  // The values are captured as copies, because the call runs on another thread and may outlast
  // this method. Its result is not tested: the screen leaves the treatment in either case.
  Finalizar(
      [=](sdb::TServidorAlarme_Proxy& p) { p.LiberarAlarmesEmTratamento(usuario, veiculo, dispositivo, operacao); });
  // The rows given back are pending again: the day's tables are read anew.
  try {
    if (!cbTratamentoEmMassa->isChecked()) AbrirTabelasDia(DiaDe(edtFiltroData->date()));
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.miPararTratamentoVeiculoClick", false);
  }
  // After the reading of the day, not before: with FTratando still set, AbrirTabelasDia does not
  // move the map, which the calls below set back.
  VoltarSemTratamento();
  AtualizarTitulo();
  // The vehicle, unit and operation codes are still kept at this point, and the delayed counters
  // need them.
  AtualizarTelasAlarmes(true);
  Chamar("clearAlarme", Json::array());
  Chamar("setZoom", Json::array({4}));
  Chamar("closeInfoWindowAlarmes", Json::array());
}

// True means the vehicle is followed in the vehicle tracking screen. The operator has then been
// told already, and the caller just stops.
bool TfrmRastreamentoAlarmes::VeiculoEmOutraTela(int veiculo) {
  if (dm_.TelaRastreamentoVeiculoAberta && dm_.VeiculoEmRastreamento(veiculo)) {
    cliente::Mensagem(QStringLiteral("Alarmes sendo tratados na tela de rastreamento de veículos!"), this);
    return true;
  }
  return false;
}

// Runs one server call and waits for it without freezing the window. False means an error or no
// answer in time, and the message has been shown, so callers only return. After a time-out the
// call may still take effect on the server; the local rows stay until a push or a new read removes
// them.
bool TfrmRastreamentoAlarmes::Finalizar(std::function<void(sdb::TServidorAlarme_Proxy&)> chamar) {
  // The finishing procedures answer only to a waiting caller: the call runs on a worker of its own
  // while the window keeps its messages, up to the request time-out.
  auto* canal = &dm_.CanalTCP_DB();
  const auto tempo = sda::CoServidorAlarme_Async::Create(*canal)->RequestTimeout();
  // The limit set on the screen can shorten the wait but not lengthen it past the channel's own
  // time-out.
  const auto limite = TempoLimiteFinalizacao ? std::min(*TempoLimiteFinalizacao, tempo) : tempo;
  // The proxy is created on the worker thread, and the function is moved in, so nothing of this
  // stack frame is used there. launch::async forces a real thread; a deferred task would not start
  // until get() and the wait would never see it ready.
  auto futuro = std::async(std::launch::async, [canal, chamar = std::move(chamar)] {
    sdb::TServidorAlarme_Proxy p(*canal);
    chamar(p);
  });
  // Gives the future the two methods AguardarResposta expects of a pending call. It holds a
  // reference, so the future must stay in place until the wait is over.
  struct TEspera {
    const std::future<void>& f;
    std::chrono::milliseconds limite;
    // A wait of zero only asks for the state and returns at once.
    bool AnswerReceived() const { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    std::chrono::milliseconds RequestTimeout() const { return limite; }
  };
  // Looks for the answer every 100 ms and lets the window handle its messages in between, so
  // pushed alarms can change the tables during the wait.
  if (!AguardarResposta(TEspera{futuro, limite}, std::chrono::milliseconds(100), EsperaMensagens::Com)) {
    // The worker ends at the channel's own time-out; it is waited for when the screen goes.
    pendentes_.push_back(std::move(futuro));
    cliente::Mensagem(QStringLiteral("O servidor não respondeu à finalização dos alarmes. Tente novamente."), this);
    return false;
  }
  try {
    // get() throws here, on the window's thread, whatever the worker threw, so logging and message
    // boxes stay on that thread.
    futuro.get();
    return true;
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.Finalizar", false);
    cliente::Mensagem(QString::fromUtf8(e.what()), this);
    return false;
  }
}

std::optional<TfrmRastreamentoAlarmes::TJustificativa> TfrmRastreamentoAlarmes::DialogoJustificativa(
    const QString& descricao, const QString& observacao) {
  // The alarm's name is offered as description, and the observation is filled only when there is
  // one. Closing the dialog in any way but by accepting gives an empty optional.
  alarmes::TFrmJustificativaAlarme d(this);
  d.edtDescricao->setText(descricao);
  if (!observacao.trimmed().isEmpty()) d.edtObs->setPlainText(observacao);
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return TJustificativa{d.GetDescricao(), d.GetObservacao()};
}

void TfrmRastreamentoAlarmes::FinalizarAlarmeSelecionado() {
  tabelas::Tabela& t = TabelaLista();
  if (!FTratando || !t.Ativa() || t.Vazia()) return;
  // The code identifies the alarm for the server and finds its row again afterwards, since the
  // dialog and the wait let messages run that can move the cursor.
  const int64_t codigo = Inteiro(t, "CODIGO");
  dm_.Log().InicioProcedimento(fmt::format("Finalizando Alarme({})", codigo), false);
  // A local object whose destructor writes the end of the log procedure, so each of the returns
  // below closes it.
  struct TFim {
    TdmPrincipal& dm;
    ~TFim() { dm.Log().TerminoProcedimento(false); }
  } fim{dm_};
  const int veiculo = static_cast<int>(Inteiro(t, "CODIGOVEICULO"));
  if (VeiculoEmOutraTela(veiculo)) return;
  const QString alarme = Q(Texto(t, "ALARME"));
  const QString guardada = Q(Texto(t, "OBSERVACAO"));
  const auto j = Justificar(alarme, guardada.trimmed().isEmpty() ? QString() : guardada);
  if (!j) return;
  // A description left as the alarm's name is sent empty: the server receives one only when the
  // operator changed it.
  const std::string descricao = j->Descricao == alarme ? std::string() : j->Descricao.toStdString();
  // An observation cleared in the dialog does not erase the stored one; the stored text is sent
  // again.
  const std::string observacao =
      j->Observacao.trimmed().isEmpty() ? guardada.toStdString() : j->Observacao.toStdString();
  const int empresa = static_cast<int>(Inteiro(t, "CODIGOEMPRESA"));
  const std::string status = FStatusTratamento;
  // Nothing local changes until the server has accepted, so after a failure the alarm is still
  // listed and can be tried again.
  if (!Finalizar(
          [=](sdb::TServidorAlarme_Proxy& p) { p.FinalizarAlarme(codigo, empresa, descricao, observacao, status); }))
    return;
  const int evento = static_cast<int>(Inteiro(t, "CODIGOALARMEEVENTO"));
  {
    TCongelar congelar(grdAlarmes);
    // Group and vehicle totals go down with the row. The push that announces this finish finds no
    // such alarm any more and leaves them alone.
    BaixarGrupo(evento, veiculo, 1);
    BaixarVeiculo(veiculo, 1);
    if (t.Localizar("CODIGO", {Valor(static_cast<long long>(codigo))})) t.Excluir();
    // The day's table holds the alarm too in the mass-treatment mode.
    if (&t != &qryRastreamentoAlarmes && qryRastreamentoAlarmes.Ativa()) {
      // The day's table may carry a filter that hides this alarm; the state is kept, the filter
      // lifted for the search and then restored.
      const bool f = qryRastreamentoAlarmes.Filtrado();
      qryRastreamentoAlarmes.DefinirFiltrado(false);
      if (qryRastreamentoAlarmes.Localizar("CODIGO", {Valor(static_cast<long long>(codigo))}))
        qryRastreamentoAlarmes.Excluir();
      qryRastreamentoAlarmes.DefinirFiltrado(f);
    }
  }
  ApontarLista(t);
  // With the last alarm gone the treatment ends by itself, and that path refreshes the title and
  // the counters too.
  if (t.Vazia()) {
    miPararTratamentoVeiculoClick();
    return;
  }
  AtualizarTitulo();
  AtualizarTelasAlarmes(false);
}

void TfrmRastreamentoAlarmes::FinalizarAlarmesTipo() {
  tabelas::Tabela& t = TabelaLista();
  if (!FTratando || !t.Ativa() || t.Vazia()) return;
  const std::string alarme = Texto(t, "ALARME");
  dm_.Log().InicioProcedimento(fmt::format("Finalizando Alarmes do Tipo ({})", alarme), false);
  struct TFim {
    TdmPrincipal& dm;
    ~TFim() { dm.Log().TerminoProcedimento(false); }
  } fim{dm_};
  // Kept to return to this alarm when the operator gives up or its row remains.
  const int64_t codigo = Inteiro(t, "CODIGO");
  const int evento = static_cast<int>(Inteiro(t, "CODIGOALARMEEVENTO"));
  const int veiculo = static_cast<int>(Inteiro(t, "CODIGOVEICULO"));
  const int dispositivo = static_cast<int>(Inteiro(t, "CODIGODISPOSITIVO"));
  const int operacao = static_cast<int>(Inteiro(t, "CODIGOOPERACAO"));
  const int empresa = static_cast<int>(Inteiro(t, "CODIGOEMPRESA"));
  const std::string filtro = t.Filtro();
  const bool filtrado = t.Filtrado();
  // Narrows the list to the event of the selected alarm, so the operator sees what would be
  // finished before answering. In a treatment of vehicle 12 by user 3 and event 7 the filter is
  // "CODIGOVEICULO = 12 AND CODIGOUSUARIO = 3 AND CODIGOALARMEEVENTO=7".
  t.DefinirFiltro(filtro.empty() ? fmt::format(" CODIGOALARMEEVENTO = {}", evento)
                                 : fmt::format("{} AND CODIGOALARMEEVENTO={}", filtro, evento));
  t.DefinirFiltrado(true);
  ApontarLista(t);
  AtualizarTitulo();
  bool finalizado = false;
  // The work sits in a lambda so that each refusal or failure can return and still reach the lines
  // below that restore the filter.
  [&] {
    if (VeiculoEmOutraTela(veiculo)) return;
    // The name is shown between single quotes, so a quote inside it is doubled: "Falta d'água"
    // becomes 'Falta d''água'.
    QString aspas = Q(alarme);
    aspas.replace('\'', QStringLiteral("''"));
    if (!PerguntarSimNao(QStringLiteral("Esta ação irá finalizar todos os alarmes deste veículo do tipo %1!")
                                 .arg("'" + aspas + "'") +
                             "\n" + QStringLiteral("Deseja continuar assim mesmo?"),
                         this))
      return;
    const auto j = Justificar(Q(alarme), QString());
    if (!j) return;
    // Counted while the narrowed filter is on, so it is the number of this event's alarms. The
    // vehicle's total is lowered by it later.
    const int n = t.QuantidadeRegistros();
    auto* aguarde = new TfrmAguarde(this);
    aguarde->Mostrar(3);
    aguarde->SetMensagem(QStringLiteral("Aguarde... finalizando %1 alarmes").arg(n));
    const std::string descricao = j->Descricao == Q(alarme) ? std::string() : j->Descricao.toStdString();
    const std::string observacao = j->Observacao.toStdString();
    const std::string status = FStatusTratamento;
    // The period goes with the call because the server finishes by event, vehicle and time span,
    // not by the codes listed here.
    const double ini = InicioPeriodo(), fimPeriodo = FimPeriodo();
    const int usuario = dm_.CodigoUsuario();
    const bool ok = Finalizar([=](sdb::TServidorAlarme_Proxy& p) {
      p.FinalizarTipoAlarmesData(usuario, empresa, evento, veiculo, dispositivo, operacao, ini, fimPeriodo, descricao,
                                 observacao, status);
    });
    aguarde->Fechar();
    aguarde->deleteLater();
    if (!ok) return;
    TCongelar congelar(grdAlarmes);
    if (qryRastreamentoAlarmesAgrupado.Ativa() &&
        qryRastreamentoAlarmesAgrupado.Localizar("CODIGOALARMEEVENTO;CODIGOVEICULO", {evento, veiculo})) {
      // The group vanishes as a whole since all its alarms are finished, while the vehicle may
      // have other events and only loses n.
      BaixarVeiculo(veiculo, n);
      qryRastreamentoAlarmesAgrupado.Excluir();
    }
    // The codes are gathered first and deleted after the walk, because a deletion moves the cursor
    // and would make the loop miss rows.
    std::vector<int64_t> codigos;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) codigos.push_back(Inteiro(t, "CODIGO"));
    for (int64_t c : codigos)
      if (t.Localizar("CODIGO", {Valor(static_cast<long long>(c))})) t.Excluir();
    finalizado = true;
  }();
  // The earlier filter comes back on every outcome, and the list shows the vehicle's other events
  // again.
  t.DefinirFiltro(filtro);
  t.DefinirFiltrado(filtrado);
  ApontarLista(t);
  // No alarm of the vehicle is left, so the treatment ends and its own path updates the screen.
  if (finalizado && t.Vazia()) {
    miPararTratamentoVeiculoClick();
    return;
  }
  if (t.Vazia()) return;
  AtualizarTitulo();
  if (finalizado) AtualizarTelasAlarmes(false);
  // Back to the alarm where the command began; once it was finished the first of the remaining
  // rows is taken.
  if (!t.Localizar("CODIGO", {Valor(static_cast<long long>(codigo))})) t.Primeiro();
  ApontarLista(t);
}

void TfrmRastreamentoAlarmes::FinalizarAlarmesVeiculo() {
  tabelas::Tabela& t = TabelaLista();
  if (!FTratando || !t.Ativa() || t.Vazia()) return;
  if (!PerguntarSimNao(QStringLiteral("Esta ação irá finalizar todos os alarmes deste veículo!") + "\n" +
                           QStringLiteral("Deseja continuar assim mesmo?"),
                       this))
    return;
  dm_.Log().InicioProcedimento("Finalizar todos os alarmes", false);
  struct TFim {
    TdmPrincipal& dm;
    ~TFim() { dm.Log().TerminoProcedimento(false); }
  } fim{dm_};
  const int veiculo = static_cast<int>(Inteiro(t, "CODIGOVEICULO"));
  if (VeiculoEmOutraTela(veiculo)) return;
  // The name of the selected alarm is only the suggestion in the dialog. Left unchanged, it is
  // sent as an empty description, so the other alarms do not receive this one's name.
  const std::string alarme = Texto(t, "ALARME");
  const auto j = Justificar(Q(alarme), QString());
  if (!j) return;
  const int dispositivo = static_cast<int>(Inteiro(t, "CODIGODISPOSITIVO"));
  const int operacao = static_cast<int>(Inteiro(t, "CODIGOOPERACAO"));
  const int empresa = static_cast<int>(Inteiro(t, "CODIGOEMPRESA"));
  auto* aguarde = new TfrmAguarde(this);
  aguarde->Mostrar(3);
  aguarde->SetMensagem(QStringLiteral("Aguarde... finalizando %1 alarmes").arg(t.QuantidadeRegistros()));
  const std::string descricao = j->Descricao == Q(alarme) ? std::string() : j->Descricao.toStdString();
  const std::string observacao = j->Observacao.toStdString();
  const std::string status = FStatusTratamento;
  const double ini = InicioPeriodo(), fimPeriodo = FimPeriodo();
  const int usuario = dm_.CodigoUsuario();
  const bool ok = Finalizar([=](sdb::TServidorAlarme_Proxy& p) {
    p.FinalizarTodosAlarmesData(usuario, empresa, veiculo, dispositivo, operacao, ini, fimPeriodo, descricao,
                                observacao, status);
  });
  aguarde->Fechar();
  aguarde->deleteLater();
  if (!ok) return;
  {
    TCongelar congelar(grdAlarmes);
    if (qryRastreamentoAlarmesAgrupado.Ativa()) {
      // The filter limits the loop to the groups of this vehicle and unit; it is removed
      // afterwards so that the other vehicles' groups show again.
      qryRastreamentoAlarmesAgrupado.DefinirFiltro(
          fmt::format("CODIGOVEICULO = {} AND CODIGODISPOSITIVO = {}", veiculo, dispositivo));
      qryRastreamentoAlarmesAgrupado.DefinirFiltrado(true);
      // Each deletion shrinks the filtered view, so the loop ends when nothing matches. Going to
      // the first row each time avoids depending on where a deletion leaves the cursor.
      while (!qryRastreamentoAlarmesAgrupado.Vazia()) {
        qryRastreamentoAlarmesAgrupado.Primeiro();
        qryRastreamentoAlarmesAgrupado.Excluir();
      }
      qryRastreamentoAlarmesAgrupado.DefinirFiltrado(false);
      qryRastreamentoAlarmesAgrupado.DefinirFiltro("");
    }
    if (qryAlarmesVeiculos.Ativa() && qryAlarmesVeiculos.Localizar("CODIGOVEICULO", {veiculo}))
      qryAlarmesVeiculos.Excluir();
    // The table is filtered to the treated vehicle, or was read for it, so emptying what is
    // visible does not touch other vehicles' rows.
    while (!t.Vazia()) {
      t.Primeiro();
      t.Excluir();
    }
  }
  // Nothing is left to treat, so this command ends the treatment, which also reads the day again
  // in the normal mode.
  miPararTratamentoVeiculoClick();
}

void TfrmRastreamentoAlarmes::EnviarContadores() {
  // Read after the pause: the server has announced the finish by then.
  if (dm_.TelaRastreamentoSetoresAberta && dm_.TelasRastreamento.Setores)
    dm_.TelasRastreamento.Setores->AtualizarAlarmesVeiculo(FVeiculoTratado, FOperacaoTratada, false);
  if (dm_.TelaRastreamentoGeralAberta && dm_.TelasRastreamento.Frota) {
    // Asked only when the fleet screen is open, as the sum costs a query to the server.
    const int64_t soma = SomaResumo(FVeiculoTratado, FDispositivoTratado, FOperacaoTratada);
    // When a treatment ends the last figure is forced to 0, because the list may by then show all
    // vehicles' groups and its row count would say nothing about this vehicle.
    dm_.TelasRastreamento.Frota->AtualizarAlarmesVeiculo(FVeiculoTratado, FOperacaoTratada, soma,
                                                         contadoresZerar_ ? 0 : TabelaLista().QuantidadeRegistros());
  }
}

void TfrmRastreamentoAlarmes::AtualizarTelasAlarmes(bool zerar) {
  // The pause lets the server's announcement go first; the main thread keeps running meanwhile.
  contadoresZerar_ = zerar;
  // A start while the timer runs begins the pause again, so several alarms finished in quick
  // succession lead to one update of the other screens.
  tmrContadores_->start(PausaContadores);
}

void TfrmRastreamentoAlarmes::cbTratamentoEmMassaClick() {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  // A vehicle chosen earlier does not carry over; btnAplicarFiltroClick asks for a new choice.
  FVeiculoEscolhido = 0;
  // The check box already has its new state here, so stopping the treatment points the grid to the
  // list of the new mode.
  if (FTratando) miPararTratamentoVeiculoClick();
  const bool massa = cbTratamentoEmMassa->isChecked();
  AtualizarPeriodoTratamento();
  try {
    if (massa) {
      // Opened with vehicle code 0, as none is chosen yet; it gives the grid the columns of this
      // list before the first filter is applied.
      AbrirAlarmesVeiculoPeriodo();
      if (qryMostrarVeiculos.Ativa()) qryMostrarVeiculos.Fechar();
      qryMostrarVeiculos.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
      qryMostrarVeiculos.Abrir();
      mVeiculos_->Recarregar();
      mVeiculos_->ConfigurarColunas(*grdVeiculos);
      ApontarLista(qryAlarmesPendentesVeiculo);
    } else {
      AbrirTabelasDia(DiaDe(edtFiltroData->date()));
      ApontarLista(qryRastreamentoAlarmesAgrupado);
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.cbTratamentoEmMassaClick", false);
    TratarErroConexao(e);
  }
  AtualizarTitulo();
  gbTratamentoEmMassa->setVisible(massa);
  pnlFiltroData->setVisible(!massa);
  // Reached after a failure too, since the catch above swallows it. Override cursors are stacked,
  // and each one set needs its restore.
  QApplication::restoreOverrideCursor();
}

void TfrmRastreamentoAlarmes::grdVeiculosCellClick(int linha, int coluna) {
  // Only a click in the selection column chooses a vehicle; a click elsewhere in the row changes
  // nothing.
  if (!qryMostrarVeiculos.Ativa() || qryMostrarVeiculos.Vazia() || mVeiculos_->Campo(coluna) != "SELECIONADO") return;
  mVeiculos_->IrParaLinha(linha);
  // One chosen vehicle: the last clicked.
  FVeiculoEscolhido = static_cast<int>(Inteiro(qryMostrarVeiculos, "CODIGOVEICULO"));
  mVeiculos_->Recarregar();
}

void TfrmRastreamentoAlarmes::btnFiltrarVeiculoClick() {
  if (!qryMostrarVeiculos.Ativa()) return;
  const std::string texto = edtBuscaVeiculo->text().trimmed().toStdString();
  // An empty search takes the filter off and shows every vehicle again.
  if (texto.empty()) {
    qryMostrarVeiculos.DefinirFiltrado(false);
    qryMostrarVeiculos.DefinirFiltro("");
  } else {
    // The typed text joins the filter only quoted.
    const std::string c = tabelas::CitarContem(texto);
    // Makes the comparison ignore upper and lower case, so "abc" finds the plate "ABC1234".
    qryMostrarVeiculos.DefinirFiltroSemCaixa(true);
    // The same quoted text is looked for in plate, identifier, vehicle and company; one match is
    // enough.
    qryMostrarVeiculos.DefinirFiltro(
        fmt::format("PLACA LIKE {0} OR IDENTIFICADOR LIKE {0} OR VEICULO LIKE {0} OR "
                    "EMPRESA LIKE {0}",
                    c));
    qryMostrarVeiculos.DefinirFiltrado(true);
  }
  mVeiculos_->Recarregar();
}

void TfrmRastreamentoAlarmes::AbrirAlarmesVeiculoPeriodo() {
  // Reads the chosen vehicle's pending alarms in the period. The times come from the period texts,
  // so AtualizarPeriodoTratamento has to run before. The table is closed first for the new
  // parameters to apply.
  if (qryAlarmesPendentesVeiculo.Ativa()) qryAlarmesPendentesVeiculo.Fechar();
  qryAlarmesPendentesVeiculo.DefinirParametro("DATAHORA_INI", InicioPeriodo());
  qryAlarmesPendentesVeiculo.DefinirParametro("DATAHORA_FIM", FimPeriodo());
  qryAlarmesPendentesVeiculo.DefinirParametro("NIVEL_ACESSO", dm_.NivelAcesso());
  qryAlarmesPendentesVeiculo.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  qryAlarmesPendentesVeiculo.DefinirParametro("CODIGOVEICULO", FVeiculoEscolhido);
  qryAlarmesPendentesVeiculo.Abrir();
  mPendentesVeiculo_->Recarregar();
}

void TfrmRastreamentoAlarmes::btnAplicarFiltroClick() {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  // Code 0 means no vehicle was clicked since the mode was turned on.
  if (FVeiculoEscolhido == 0) {
    QApplication::restoreOverrideCursor();
    cliente::Mensagem(QStringLiteral("É obrigatório selecionar pelo menos um veículo!"), this);
    return;
  }
  // The alarms of the vehicle treated until now are given back before another one is taken, as the
  // window keeps the codes of one treated vehicle at a time.
  if (FTratando) miPararTratamentoVeiculoClick();
  AtualizarPeriodoTratamento();
  try {
    AbrirAlarmesVeiculoPeriodo();
    ApontarLista(qryAlarmesPendentesVeiculo);
    // Restored before the message or the treatment, which can open windows of their own that
    // should not show the busy cursor.
    QApplication::restoreOverrideCursor();
    if (qryAlarmesPendentesVeiculo.Vazia())
      cliente::Mensagem(QStringLiteral("Nenhum registro para Mostrar."), this);
    else
      miTratarAlarmesVeiculoClick();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.btnAplicarFiltroClick", false);
    TratarErroConexao(e);
  }
  AtualizarTitulo();
}

void TfrmRastreamentoAlarmes::grdAlarmesDblClick() {
  tabelas::Tabela& t = TabelaLista();
  if (t.Vazia()) return;
  // Positions are stored in millionths of a degree: -23550520 is -23.55052. The formatted text is
  // parsed so that the page receives a JSON number with exactly those digits and not a string.
  Chamar("setCenter", Json::array({Json::parse(web::FormatarCoordenada(Inteiro(t, "LATITUDE") / 1e6)),
                                   Json::parse(web::FormatarCoordenada(Inteiro(t, "LONGITUDE") / 1e6))}));
}

// Sets every item for the present state just before the menu opens. naGrade tells a click on the
// list from one elsewhere: treating and validating belong to a row, inserting belongs to a point
// of the map.
void TfrmRastreamentoAlarmes::pmMenuPopupAlarmes(bool naGrade) {
  const bool massa = cbTratamentoEmMassa->isChecked();
  const bool temLinhas = TabelaLista().Ativa() && !TabelaLista().Vazia();
  miTratarAlarmesVeiculo->setVisible(naGrade && !FTratando && temLinhas && !massa && dm_.VerificarPermissao(242));
  // In mass treatment the stop is not offered; there another filter or the check box ends it.
  miPararTratamentoVeiculo->setVisible(naGrade && FTratando && !massa);
  const bool validar = naGrade && FTratando;
  miValidarAlarme->setVisible(validar && FPodeValidar);
  miValidarAlarmeTipo->setVisible(validar && FPodeValidarTipo);
  miValidarAlarmeTodos->setVisible(validar && FPodeValidarTodos);
  // Status "I" is not offered to the dispatcher.
  for (QAction* a : {miInvalidarAlarme, miInvalidarAlarmeTipo, miInvalidarAlarmeTodos}) a->setVisible(false);
  // Alarms of origin 3 already bring their own track, drawn by PlotarRota, so the track of the
  // last points is not offered for them.
  const bool rota = temLinhas && Inteiro(TabelaLista(), "REGRA_ORIGEM") == 3;
  const QString esconder = QStringLiteral("Esconder Histórico");
  // The two history items share one flag, so both offer to hide when either has drawn tracks.
  miMostrarHistorico->setText(FMostrandoHistorico ? esconder : QStringLiteral("Mostrar Histórico Últimos Pontos"));
  miMostrarHistorico->setVisible(validar && massa && FPodeMostrarHistorico && !rota);
  miMostrarHistoricoItinerario->setText(FMostrandoHistorico ? esconder
                                                            : QStringLiteral("Mostrar Histórico Itinerário"));
  // Without a driver logged in at the alarm's time there is no itinerary, so this item and the
  // customers' one stay away. CarregarMotoristaLogado sets the code when the alarm is drawn.
  miMostrarHistoricoItinerario->setVisible(validar && FMotoristaLogin != 0 && dm_.VerificarPermissao(244));
  miMostrarClientes->setText(FMostrandoClientes ? QStringLiteral("Esconder Clientes")
                                                : QStringLiteral("Mostrar Clientes do Itinerário"));
  miMostrarClientes->setVisible(validar && FMotoristaLogin != 0 && dm_.VerificarPermissao(243));
  // Whether their screens exist, asked again: Qt disables an action it hides, so isEnabled() of an
  // item hidden once would keep it hidden.
  const auto oferecer = [](QAction* a, const char* classe, bool regra) {
    // The customer and reference editors exist either as registered screens or in the build
    // itself; the vehicle search counts only as a registered screen.
    const bool existe = TfrmFormSkinMDI::ClasseRegistrada(classe) ||
                        (std::string_view(classe) != "TfrmLocalizarVeiculos" && EditoresCliRef());
    a->setEnabled(existe);
    a->setVisible(regra && existe);
  };
  // Inserting needs the point clicked on the map, which a click in the list does not give.
  oferecer(miInserirCliente, "TfrmClientesEdita", !naGrade);
  oferecer(miInserirReferencia, "TfrmReferenciasEdit", !naGrade);
  oferecer(miLocalizarVeiculos, "TfrmLocalizarVeiculos", !FTratando);
}

bool TfrmRastreamentoAlarmes::eventFilter(QObject* objeto, QEvent* e) {
  // Pointing at the list gives it the keyboard, so the arrow keys work without a click.
  if (objeto == grdAlarmes->viewport() && e->type() == QEvent::Enter) grdAlarmes->setFocus();
  if (objeto == grdAlarmes->horizontalHeader()->viewport() && e->type() == QEvent::ToolTip) {
    auto* dica = static_cast<QHelpEvent*>(e);
    auto* m = dynamic_cast<ModeloTabela*>(grdAlarmes->model());
    // The logical index accounts for moved and scrolled columns, which the visual position alone
    // would not.
    const int c = grdAlarmes->horizontalHeader()->logicalIndexAt(dica->pos());
    if (m && c >= 0 && m->Campo(c) == "MANUTENCAO")
      QToolTip::showText(dica->globalPos(), QStringLiteral("Manutenção"), grdAlarmes);
    else
      QToolTip::hideText();
    // Hint events of the header end here, also where the hint is hidden; everything else goes on
    // to the base.
    return true;
  }
  return TfrmRastreamentoWeb::eventFilter(objeto, e);
}

// ------------------------------------------------------------------ the page

void TfrmRastreamentoAlarmes::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  Log(QStringLiteral("TfrmRastreamentoAlarmes.AtivarBrowser(%1)").arg(tipo));
  if (FTratando)
    PlotarAlarme();
  else
    EnquadrarPendentes();
}

void TfrmRastreamentoAlarmes::FalhouBrowser(const QString& tipo) {
  Log(QStringLiteral("TfrmRastreamentoAlarmes.FalhouBrowser(%1)").arg(tipo));
  TfrmRastreamentoWeb::FalhouBrowser(tipo);
}

void TfrmRastreamentoAlarmes::LocalizarVeiculo() {
  // The vehicle search dialog comes from its screen; until it is in the factory nothing opens.
  if (FTratando || !TfrmFormSkinMDI::ClasseRegistrada("TfrmLocalizarVeiculos")) return;
  // The dialog is created for this one use. deleteLater leaves its destruction to the event loop,
  // after exec() has fully returned.
  if (TfrmFormSkin* f = TfrmFormSkinMDI::Criar("TfrmLocalizarVeiculos", this)) {
    f->exec();
    f->deleteLater();
  }
}

// Fixed when the program is built: with the editors compiled in, the insert items work without any
// registered screen.
bool TfrmRastreamentoAlarmes::EditoresCliRef() {
#ifdef NORVALE_MONITOR_EDITORES
  return true;
#else
  return false;
#endif
}

void TfrmRastreamentoAlarmes::InserirCliRef([[maybe_unused]] bool cliente) {
#ifdef NORVALE_MONITOR_EDITORES
  const char* origem =
      cliente ? "TfrmRastreamentoAlarmes.miInserirClienteClick" : "TfrmRastreamentoAlarmes.miInserirReferenciaClick";
  try {
    tabelas::Tabela& lista = TabelaLista();
    // The operation comes from the selected row, else from the treated vehicle, else from the
    // window. The last two cover an empty list.
    const int operacao = lista.Ativa() && !lista.Vazia() ? static_cast<int>(Inteiro(lista, "CODIGOOPERACAO"))
                                                         : (FOperacaoTratada != 0 ? FOperacaoTratada : CodigoOperacao);
    // The operation's zoom levels for references and their circles, when it has them.
    tabelas::Tabela niveis("Preview.NivelZoomOperacao", dm_.RemoteAdapterDB());
    niveis.DefinirParametro("CODIGOOPERACAO", static_cast<int64_t>(operacao));
    niveis.Abrir();
    if (!niveis.Vazia())
      Chamar("NivelZoomRef", Json::array({Inteiro(niveis, "NIVELREFGOOGLE"), Inteiro(niveis, "NIVELCIRCULOGOOGLE")}));
    niveis.Fechar();

    // Copied now, because the operator may click the map again while the editor is open and the
    // marker belongs to the first point.
    const web::GLatLng ponto = PontoClicado;
    TCadastroCliRefPonto p;
    p.Cliente = cliente;
    p.Latitude = ponto.Latitude;
    p.Longitude = ponto.Longitude;
    p.CodigoOperacao = operacao;
    p.CodigoEmpresa = dm_.CodigoEmpresa();
    // Waited for up to the request time-out; without an answer the address fields stay empty.
    p.BuscarEndereco = [this, origem](double lat, double lng) {
      return BuscarEndereco(lat, lng, origem, std::nullopt);
    };
    p.MostrarEditor = MostrarEditorCliRef;
    const auto salvo = CadastrarCliRefPonto(this, p);
    // Nothing was saved, so nothing is drawn.
    if (!salvo) return;

    // Stays a JSON null when the record has no area, otherwise becomes a list of positions.
    Json area = nullptr;
    if (const auto vertices = AreaCliRefPonto(dm_.RemoteAdapterDB(), cliente, salvo->Codigo)) {
      area = Json::array();
      for (const auto& [lat, lng] : *vertices) area.push_back(web::PosicaoJSON(lat, lng));
    }
    // The icon the page draws, measured in the pages folder where the page loads it (none: a dot).
    const std::string icone = fmt::format("{}{}", cliente ? "tipo_cliente_" : "tipo_referencia_", salvo->CodigoTipo);
    // Sizes of 0 reach the page when the icon's folder or file is not found or is no readable
    // image. For a customer of type 4 the file is "tipo_cliente_4.png" in the folder "imagens".
    int largura = 0, altura = 0;
    if (const auto pasta = web::PastaPaginas(dm_.GetUrlPaginasWeb(), &dm_.Log())) {
      const QSize t = QImageReader(QString::fromStdString((*pasta / "imagens" / (icone + ".png")).string())).size();
      if (t.isValid()) largura = t.width(), altura = t.height();
    }
    Chamar(cliente ? "addCliente" : "addReferencia",
           Json::array({web::PosicaoJSON(ponto.Latitude, ponto.Longitude), salvo->Codigo, icone, largura, altura,
                        salvo->Raio, salvo->Descricao, area}));
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, origem, false);
  }
#endif
}

void TfrmRastreamentoAlarmes::btTrocaMapaClick() {
  TfrmAguarde espera(this, dm_.Debug());
  espera.Mostrar(4);
  espera.SetMensagem(QStringLiteral("Alternando base de mapas"));
  TfrmRastreamentoWeb::btTrocaMapaClick();
  espera.Esconder();
}

void TfrmRastreamentoAlarmes::actLocalizarEnderecoAlarme() {
  // The base's address search works with the window's operation, so it takes that of the selected
  // alarm first. With an empty list this becomes 0.
  CodigoOperacao = static_cast<int>(Inteiro(TabelaLista(), "CODIGOOPERACAO"));
  actLocalizarEnderecoExecute();
}

// Draws the selected alarm: clears the earlier one, adds the marker, loads the logged driver,
// draws what the rule's origin calls for and frames the result. It does nothing outside a
// treatment or before the page is ready.
void TfrmRastreamentoAlarmes::PlotarAlarme() {
  tabelas::Tabela& t = TabelaLista();
  if (!FTratando || !PaginaAtiva() || !t.Ativa() || t.Vazia()) return;
  const int64_t codigo = Inteiro(t, "CODIGO");
  // Refreshes of the list select the same row again; without this test each one would rebuild the
  // drawing and clear tracks the operator asked for.
  if (codigo == FUltimoAlarmePlotado) return;
  FUltimoAlarmePlotado = codigo;
  const double lat = Inteiro(t, "LATITUDE") / 1e6, lng = Inteiro(t, "LONGITUDE") / 1e6;
  const std::string nivel = Texto(t, "NIVEL");
  // Every text from the database is escaped in the balloon.
  const std::string html =
      fmt::format("<b>{}</b><br>{}<br>{} - {}<br>{} {}", web::EscaparHTML(Texto(t, "ALARME")), web::EscaparHTML(nivel),
                  web::EscaparHTML(Texto(t, "IDENTIFICADOR")), web::EscaparHTML(Texto(t, "PLACA")),
                  plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", DataHora(t, "DATAHORA")),
                  web::EscaparHTML(Texto(t, "MOTORISTA")));
  // The level's colour is the logged user's.
  const auto* u = dm_.UsuarioLogado();
  // "ALTO" and "MÉDIO" have their own colours and any other text takes the low level's. Without a
  // logged user a fixed colour is used.
  const std::string corNivel = !u                 ? std::string("clAqua")
                               : nivel == "ALTO"  ? u->AlarmeNivelAlto
                               : nivel == "MÉDIO" ? u->AlarmeNivelMedio
                                                  : u->AlarmeNivelBaixo;
  // The title goes as plain data and the balloon as HTML, which is why the texts are escaped in
  // html alone. The id is what showAlarme names later.
  Json alarme = {
      {"id", codigo},
      {"cor", CorDeTexto(QString::fromStdString(corNivel)).name().toStdString()},
      {"latlng",
       {{"lat", Json::parse(web::FormatarCoordenada(lat))}, {"lng", Json::parse(web::FormatarCoordenada(lng))}}},
      {"nivel", nivel},
      {"title", Texto(t, "ALARME")},
      {"html", html}};
  Chamar("clearAlarme", Json::array());
  Chamar("limparLegenda", Json::array());
  // The page clears the earlier alarm's work orders, home and meeting point with it.
  FMostrandoClientes = false;
  const int origem = static_cast<int>(Inteiro(t, "REGRA_ORIGEM"));
  // These origins are explained by a route, a work order, street points or a sector's track, and
  // no alarm marker is sent for them.
  if (origem != 3 && origem != 4 && origem != 6 && origem != 7) Chamar("addAlarme", Json::array({alarme}));
  // Both lists hold what is drawn for this alarm and decide its framing, so nothing of the earlier
  // alarm may stay in them.
  FCercasAlarme.clear();
  FSetoresAlarme.clear();
  try {
    // Must come before the branches below: the driver's code, registration and sector it fills are
    // what the work orders, the home, the meeting points and the sector are looked up by.
    CarregarMotoristaLogado(static_cast<int>(Inteiro(t, "CODIGOVEICULO")),
                            static_cast<int>(Inteiro(t, "CODIGODISPOSITIVO")), DataHora(t, "DATAHORA"));
    // The tracks of the alarm drawn before go with it.
    if (FHistoricos.Count() > 0 || FMostrandoHistorico) LimparHistoricos();
    FMostrandoHistorico = false;
    // The origin picks the drawing: 1 the entities of the rule, 4 and 5 the work orders, 3 the
    // route from the related event, 6 and 7 the street points with their tracks. Other values show
    // the marker alone.
    if (origem == 1) {
      PlotarEntidades(static_cast<int>(Inteiro(t, "CODIGOALARMEEVENTO")),
                      static_cast<int>(Inteiro(t, "CODIGOOPERACAO")));
    } else if (origem == 4 || origem == 5) {
      // The work order of the alarm, then the one of its related event.
      for (const char* campo : {"CODIGO_OS", "EVENTORELACAO_OS"}) {
        const std::string os = Texto(t, campo);
        if (!os.empty()) MostrarOS(os);
      }
    } else if (origem == 3)
      PlotarRota();
    else if (origem == 6)
      PlotarPacmanInconformidade();
    else if (origem == 7)
      PlotarSetorExecutado();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.PlotarAlarme", false);
  }
  // Outside the try, so the map still goes to the alarm when part of the drawing failed.
  EnquadrarAlarme(codigo, lat, lng);
}

void TfrmRastreamentoAlarmes::Chamar(const QString& funcao, const Json& argumentos) {
  // The hook sees each call before the page does, whether or not the page can run it.
  if (AoChamarPagina) AoChamarPagina(funcao, argumentos);
  ExecJSBrowser(funcao, argumentos);
}

// Reduces an entity's category codes to the drawing PlotarEntidades makes. For example (0, 1, 1,
// 2) gives 3 + 2 = 5, the work order; (1, 1) with value 0 gives 7, all fences, and with value 15
// gives 8, that fence alone. A combination not listed falls back to 0, the operation's references.
int TfrmRastreamentoAlarmes::TipoEntidadeAlarme(int64_t categoria, int64_t subcategoria, int64_t tipo, int64_t subtipo,
                                                int64_t valor) {
  if (categoria == 0 && subcategoria == 0) return valor == 0 ? 0 : 1;
  if (categoria == 0 && subcategoria == 1 && tipo == 0) return 2;
  if (categoria == 0 && subcategoria == 1 && tipo == 1 && subtipo >= 0 && subtipo <= 2)
    return 3 + static_cast<int>(subtipo);
  if (categoria == 1 && subcategoria == 0) return 6;
  if (categoria == 1 && subcategoria == 1) return valor == 0 ? 7 : 8;
  return 0;
}

void TfrmRastreamentoAlarmes::PlotarEntidades(int evento, int operacao) {
  // The rule's entities; a type without its configuration row draws nothing more.
  if (!qryConfigAlarmes.Ativa() || !qryConfigAlarmes.Localizar("CODIGO", {evento})) return;
  // The reference type or single reference to draw comes from the configuration row, while a
  // single fence is named by the entity row's own CODIGOVALOR.
  const int64_t entidade = Inteiro(qryConfigAlarmes, "ENTIDADE_CODIGO");
  tabelas::Tabela& alarme = TabelaLista();
  const int veiculo = static_cast<int>(Inteiro(alarme, "CODIGOVEICULO"));
  const double quando = DataHora(alarme, "DATAHORA");
  tabelas::Tabela entidades("RastreamentoAlarmes.EntidadesAlarmes", dm_.RemoteAdapterDB());
  entidades.DefinirParametro("CODIGOALARMESEVENTOS", evento);
  entidades.Abrir();
  for (entidades.Primeiro(); !entidades.Eof(); entidades.Proximo()) {
    const int64_t valor = Inteiro(entidades, "CODIGOVALOR");
    switch (TipoEntidadeAlarme(Inteiro(entidades, "CODIGOCATEGORIA"), Inteiro(entidades, "CODIGOSUBCATEGORIA"),
                               Inteiro(entidades, "CODIGOTIPO"), Inteiro(entidades, "CODIGOSUBTIPO"), valor)) {
      case 0: AdicionarReferencias("RastreamentoAlarmes.Referencia.Operacao", "CODIGOOPERACAO", operacao); break;
      case 1: AdicionarReferencias("RastreamentoAlarmes.Referencia.Tipo", "CODIGOTIPO", entidade); break;
      case 2: AdicionarReferencias("RastreamentoAlarmes.Referencia.Fixa", "CODIGOREFERENCIA", entidade); break;
      case 6: MostrarSetorMotorista(veiculo, quando); break;
      // All fences of the operation. Each goes through AdicionarCercaEletronica, so one drawn
      // before is shown again and every one enters the framing.
      case 7: {
        tabelas::Tabela cercas("RastreamentoAlarmes.CercasOperacao", dm_.RemoteAdapterDB());
        cercas.DefinirParametro("CODIGOOPERACAO", operacao);
        cercas.Abrir();
        for (cercas.Primeiro(); !cercas.Eof(); cercas.Proximo())
          AdicionarCercaEletronica(static_cast<int>(Inteiro(cercas, "CODIGOCERCA")));
        break;
      }
      case 8: AdicionarCercaEletronica(static_cast<int>(valor)); break;
      // Case 3 draws only the driver's home, case 4 only his meeting points.
      case 3: MostrarColaborador(true, false); break;
      case 4: MostrarColaborador(false, true); break;
      case 5: {
        const std::string os = Texto(alarme, "CODIGO_OS");
        if (!os.empty()) MostrarOS(os);
        break;
      }
      default: break;
    }
  }
}

void TfrmRastreamentoAlarmes::AdicionarReferencias(const char* tabela, const char* parametro, int64_t valor) {
  tabelas::Tabela t(tabela, dm_.RemoteAdapterDB());
  t.DefinirParametro(parametro, static_cast<long long>(valor));
  t.Abrir();
  // The whole table is turned into markers before the first is sent. Rows with either coordinate
  // at 0 have no position and are left out.
  Json marcadores = Json::array();
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    if (Inteiro(t, "LATITUDE") != 0 && Inteiro(t, "LONGITUDE") != 0)
      marcadores.push_back(AdicionarMarcadorReferencia(t));
  for (auto& m : marcadores) Chamar("addMarcador", Json::array({std::move(m)}));
}

web::Json TfrmRastreamentoAlarmes::AdicionarMarcadorReferencia(const tabelas::Tabela& t) const {
  const auto linha = [](const char* rotulo, const std::string& valor) {
    return fmt::format("{}: <b>{}</b><br/>", rotulo, web::EscaparHTML(valor));
  };
  std::string endereco = Texto(t, "ENDERECO");
  // The number joins the street only when positive, as "Rua A, 120"; 0 means none.
  if (Inteiro(t, "NUMERO") > 0) endereco += ", " + std::to_string(Inteiro(t, "NUMERO"));
  // The prefix in the id keeps references apart from other things on the page that may have the
  // same code.
  return Json{{"id", fmt::format("ref_{}", Inteiro(t, "CODIGO"))},
              {"latlng", web::PosicaoJSON(Inteiro(t, "LATITUDE") / 1e6, Inteiro(t, "LONGITUDE") / 1e6)},
              {"title", Texto(t, "DESCRICAO")},
              {"html", linha("Referência", Texto(t, "DESCRICAO")) + linha("Tipo", Texto(t, "TIPO")) +
                           linha("Endereço", endereco)},
              {"icone", "red"}};
}

// Draws the driver's sector or, failing that, the one active for the vehicle at the given time.
// True means a sector is on the map and will count in the framing. With soMotorista the vehicle
// and time are not used, which is why callers pass 0 for them.
bool TfrmRastreamentoAlarmes::MostrarSetorMotorista(int veiculo, double quando, bool soMotorista) {
  int codigo = 0;
  if (!FSetorMotorista.empty()) {
    // The driver's sector, by the identifier his day's summary names (the itinerary screen's way).
    tabelas::Tabela setor("RastreamentoItinerarios.IdentificarSetor", dm_.RemoteAdapterDB());
    setor.DefinirParametro("IDENTIFICADOR", FSetorMotorista);
    setor.Abrir();
    if (setor.Vazia()) return false;
    codigo = static_cast<int>(Inteiro(setor, "CODIGOSETOR"));
  } else {
    if (soMotorista) return false;
    tabelas::Tabela ativo("RastreamentoAlarmes.SetorAtivo", dm_.RemoteAdapterDB());
    ativo.DefinirParametro("CODIGOVEICULO", veiculo);
    ativo.DefinirParametro("DATAHORA", quando);
    ativo.Abrir();
    if (ativo.Vazia()) return false;
    codigo = static_cast<int>(Inteiro(ativo, "CODIGO"));
    // The active sector's code is looked up once more and must be found there; otherwise nothing
    // is drawn.
    tabelas::Tabela confirmado("RastreamentoAlarmes.IdentificarSetorCodigo", dm_.RemoteAdapterDB());
    confirmado.DefinirParametro("CODIGOSETOR", codigo);
    confirmado.Abrir();
    if (confirmado.Vazia()) return false;
  }
  for (const auto& s : FSetores.Itens)
    if (s->Codigo == codigo) {
      // Drawn for an earlier alarm: shown again, not sent twice.
      Chamar("showSetor", Json::array({codigo}));
      FSetoresAlarme.push_back(s.get());
      return true;
    }
  // CarregarSetor has already stored the sector in FSetores, so the next alarm in the same sector
  // takes the short way above.
  web::GSetor* s = CarregarSetor(codigo);
  if (!s) return false;
  Chamar("addSetor", Json::array({s->ToJSON(5)}));
  FSetoresAlarme.push_back(s);
  return true;
}

// Builds a sector with one polygon per area and gives it to FSetores. The pointer returned is not
// owned by the caller and stays valid as long as the sector is in that list, since the list moves
// the owning pointers and not the sector.
web::GSetor* TfrmRastreamentoAlarmes::CarregarSetor(int codigo) {
  auto setor = std::make_unique<web::GSetor>();
  setor->Codigo = codigo;
  tabelas::Tabela areas("RastreamentoAlarmes.Setores.Areas", dm_.RemoteAdapterDB());
  areas.DefinirParametro("CODIGOSETOR", codigo);
  areas.Abrir();
  for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) {
    const int area = static_cast<int>(Inteiro(areas, "CODIGO"));
    tabelas::Tabela pontos("RastreamentoAlarmes.Setores.Areas.Coordenadas", dm_.RemoteAdapterDB());
    pontos.DefinirParametro("CODIGOAREA", area);
    pontos.Abrir();
    auto p = std::make_unique<web::GPolygon>(
        pontos, "{fillOpacity:0,fillColor:null,strokeWeight:2,strokeColor:\"black\",strokeOpacity:1}");
    p->Codigo = area;
    // An area without coordinates is dropped, so a sector that is kept has at least one polygon
    // with points.
    if (p->Pontos.Count() > 0) setor->Areas.Itens.push_back(std::move(p));
  }
  if (setor->Areas.Count() == 0) return nullptr;  // nothing of it to draw
  FSetores.Itens.push_back(std::move(setor));
  return FSetores.Itens.back().get();
}

void TfrmRastreamentoAlarmes::AdicionarCercaEletronica(int codigo) {
  for (const auto& c : FCercas)
    if (c->Codigo == codigo) {
      // Drawn for an earlier alarm: shown again, not sent twice.
      Chamar("showCercaEletronica", Json::array({codigo}));
      FCercasAlarme.push_back(c.get());
      return;
    }
  // Null means the fence does not exist for this session; nothing is drawn or remembered.
  auto cerca = TCercaEletronica::Create(dm_, codigo);
  if (!cerca) return;
  Chamar("addCercaEletronica", Json::array({cerca->ToJSON(), codigo}));
  // The plain pointer is taken before the move. It stays right afterwards because moving a
  // unique_ptr hands over the ownership and leaves the object where it is.
  FCercasAlarme.push_back(cerca.get());
  FCercas.push_back(std::move(cerca));
}

void TfrmRastreamentoAlarmes::EnquadrarAlarme(int64_t codigo, double lat, double lng) {
  if (!FCercasAlarme.empty() || !FSetoresAlarme.empty()) {
    // Starts from the box of something really drawn, a fence if there is one, else a sector, and
    // grows it by the others. The sectors' boxes exist because CarregarSetor keeps none without
    // polygons.
    web::GBounds b = !FCercasAlarme.empty() ? FCercasAlarme.front()->GetBounds() : *FSetoresAlarme.front()->GetBounds();
    for (const TCercaEletronica* c : FCercasAlarme) b.Union(c->GetBounds());
    for (const web::GSetor* s : FSetoresAlarme) b.Union(*s->GetBounds());
    // The alarm itself must be in view, even when it happened outside the fence or sector.
    b.ExtendCoordenadas(lat, lng);
    Chamar("zoomBounds", Json::array({b.ToJSON()}));
  }
  // Used up by this framing; otherwise the next one would include them.
  FCercasAlarme.clear();
  FSetoresAlarme.clear();
  Chamar("showAlarme", Json::array({codigo}));
}

void TfrmRastreamentoAlarmes::EnquadrarPendentes() {
  // Moves the map to all pending alarms of the day. It is called after each load and when a page
  // becomes ready, so it has to return quietly while one of the two is missing.
  if (!PaginaAtiva() || !qryRastreamentoAlarmes.Ativa()) return;
  web::GBounds b;
  // A unit without a fix reports 0,0: that is no place of the fleet's.
  const auto juntar = [&b](tabelas::Tabela& t) {
    const int lat = t.IndiceCampo("LATITUDE"), lng = t.IndiceCampo("LONGITUDE");
    for (int i = 1; i <= t.QuantidadeRegistros(); ++i) {
      // Read by row number, which leaves the cursor and so the selection in the grid untouched.
      const int64_t la = t.ValorNaLinha(i, lat).ComoInteiro(), lo = t.ValorNaLinha(i, lng).ComoInteiro();
      if (la != 0 && lo != 0) b.ExtendCoordenadas(la / 1e6, lo / 1e6);
    }
  };
  juntar(qryRastreamentoAlarmes);
  if (b.Vazio()) {
    // No alarm to look at: the map looks at the fleet the user follows.
    try {
      tabelas::Tabela frota("RastreamentoAlarmes.PosicoesFrota", dm_.RemoteAdapterDB());
      frota.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      frota.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
      frota.Abrir();
      juntar(frota);
      frota.Fechar();
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.EnquadrarPendentes", false);
    }
  }
  if (b.Vazio()) return;
  // One spot alone is a street's view, not the deepest zoom.
  constexpr double margem = 0.004;
  // The edges are copied before the box grows, since extending it changes what these calls return.
  // A single alarm at latitude -23.550 yields a box from -23.554 to -23.546, about 900 m high.
  const double n = b.North(), s = b.South(), l = b.East(), o = b.West();
  b.ExtendCoordenadas(s - margem, o - margem);
  b.ExtendCoordenadas(n + margem, l + margem);
  Chamar("zoomBounds", Json::array({b.ToJSON()}));
}

// ------------------------------------------------------------------ tracks

void TfrmRastreamentoAlarmes::CarregarMotoristaLogado(int veiculo, [[maybe_unused]] int dispositivo, double quando) {
  // Emptied before the query: for a vehicle without a login the method returns early, and the
  // driver of the alarm drawn before must not remain.
  FMotoristaLogin = 0;
  FMatricula.clear();
  FSetorMotorista.clear();
  FDataHoraLogin = FDataHoraLogout = FInicioAtividade = FFimAtividade = 0;
  // The driver's login is kept on the vehicle's itinerary, which names no unit: the vehicle and the
  // time decide.
  tabelas::Tabela t("RastreamentoAlarmes.MotoristaLogado", dm_.RemoteAdapterDB());
  t.DefinirParametro("CODIGOVEICULO", veiculo);
  t.DefinirParametro("DATAHORA", quando);
  t.Abrir();
  if (t.Vazia()) return;
  FMotoristaLogin = static_cast<int>(Inteiro(t, "CODIGO"));
  FMatricula = Texto(t, "MATRICULA");
  FSetorMotorista = Texto(t, "SETOR");
  FDataHoraLogin = DataHora(t, "DATAHORA_LOGIN");
  FDataHoraLogout = DataHora(t, "DATAHORA_LOGOUT");
  FInicioAtividade = DataHora(t, "DATAHORA_INICIO_ATIVIDADE");
  FFimAtividade = DataHora(t, "DATAHORA_FIM_ATIVIDADE");
}

namespace {
// "<rótulo>: <b>valor</b><br/>" with the value escaped.
std::string LinhaBalao(const char* rotulo, const std::string& valor, const char* fim = "</b><br/>") {
  // fim closes the bold tag and, by default, the line. Only the value is escaped, so label and
  // ending have to be constant texts of the program.
  return fmt::format("{}: <b>{}{}", rotulo, web::EscaparHTML(valor), fim);
}
// Puts the number after the street, as "Rua A, 120". An empty number, blanks alone or "0" leave
// the street by itself.
std::string EnderecoNumero(const tabelas::Tabela& t) {
  std::string e = Texto(t, "ENDERECO");
  const std::string numero = Texto(t, "NUMERO");
  // The references keep the number as a whole number, the work orders as text.
  if (!numero.empty() && numero.find_first_not_of(' ') != std::string::npos && numero != "0") e += ", " + numero;
  return e;
}
// A length of time (a fraction of a day) as 00h00m.
std::string HorasMinutos(double dias) {
  // Rounded to whole minutes: 0.0625 of a day times 1440 is 90, shown as "01h30m". A negative span
  // counts as 0.
  const auto minutos = static_cast<int64_t>(std::llround(std::max(0.0, dias) * 1440.0));
  return fmt::format("{:02}h{:02}m", (minutos / 60) % 24, minutos % 60);
}
std::string Minusculas(std::string s) {
  // The cast to unsigned char is required: tolower is undefined for negative values, which the
  // bytes of accented letters can be where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

web::Json TfrmRastreamentoAlarmes::AdicionarClienteOS(const tabelas::Tabela& os) const {
  const double inicio = DataHora(os, "ATEND_INI_DATAHORA"), fim = DataHora(os, "ATEND_FIM_DATAHORA");
  // The two attendance times give the state: no start is waiting (red), a start without an end is
  // in progress (yellow), both are finished (green). Text and colour must use the same tests.
  const char* situacao = inicio == 0 ? "Aguardando" : fim == 0 ? "Atendendo" : "Finalizado";
  const char* cor = inicio == 0 ? "red" : fim == 0 ? "yellow" : "green";
  const std::string codigo = Texto(os, "CODIGO_OS");
  std::string html = LinhaBalao("OS", codigo) + LinhaBalao("Cliente", Texto(os, "DESCRICAO_CLIENTE")) +
                     LinhaBalao("Endereço", EnderecoNumero(os)) + LinhaBalao("Micro Área", Texto(os, "MICRO_AREA")) +
                     LinhaBalao("Tipo de Serviço", Texto(os, "TIPO_SERVICO")) +
                     LinhaBalao("Tempo SLA", HorasMinutos(DataHora(os, "TEMPO_MAX_ATENDIMENTO"))) +
                     LinhaBalao("Situação", situacao);
  if (inicio != 0) html += LinhaBalao("Início do Atendimento", plataforma::FormatarDataHora("dd/mm hh:nn", inicio));
  // The duration needs both times. Its line is the last of the balloon, so it closes the bold tag
  // without a line break.
  if (inicio != 0 && fim != 0)
    html += LinhaBalao("Fim do Atendimento", plataforma::FormatarDataHora("dd/mm hh:nn", fim)) +
            LinhaBalao("Tempo do Atendimento", HorasMinutos(fim - inicio), "</b>");
  return Json{{"latlng", web::PosicaoJSON(Inteiro(os, "LATITUDE") / 1e6, Inteiro(os, "LONGITUDE") / 1e6)},
              {"title", codigo + " (" + situacao + ")"},
              {"html", html},
              {"icone", cor},
              {"id", codigo}};
}

web::Json TfrmRastreamentoAlarmes::AdicionarColaborador(const tabelas::Tabela& c) const {
  // The registration and the login times come from the members CarregarMotoristaLogado fills, the
  // rest from the row, so that method has to run for the same alarm first.
  std::string html = LinhaBalao("Colaborador", Texto(c, "DESCRICAO")) + LinhaBalao("Matrícula", FMatricula) +
                     LinhaBalao("Endereço", EnderecoNumero(c)) +
                     LinhaBalao("Data Hora Login", plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", FDataHoraLogin));
  if (FDataHoraLogout != 0)
    html += LinhaBalao("Data Hora Logout", plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", FDataHoraLogout));
  return Json{{"latlng", web::PosicaoJSON(Inteiro(c, "LATITUDE") / 1e6, Inteiro(c, "LONGITUDE") / 1e6)},
              {"title", Texto(c, "DESCRICAO")},
              {"html", html},
              {"icone", "casa"},
              {"id", fmt::format("colaborador_{}", Inteiro(c, "CODIGO"))}};
}

web::Json TfrmRastreamentoAlarmes::AdicionarPontoEncontro(const tabelas::Tabela& p) const {
  // The activity times belong to the driver's day and not to the meeting point's row; a time of 0
  // is left out.
  std::string html = LinhaBalao("Ponto de Encontro", Texto(p, "DESCRICAO")) + LinhaBalao("Endereço", EnderecoNumero(p));
  if (FInicioAtividade != 0)
    html += LinhaBalao("Início de Atividade", plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", FInicioAtividade));
  if (FFimAtividade != 0)
    html += LinhaBalao("Fim de Atividade", plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", FFimAtividade));
  return Json{{"latlng", web::PosicaoJSON(Inteiro(p, "LATITUDE") / 1e6, Inteiro(p, "LONGITUDE") / 1e6)},
              {"title", Texto(p, "DESCRICAO")},
              {"html", html},
              {"icone", "start"},
              {"id", fmt::format("encontro_{}", Inteiro(p, "CODIGO"))}};
}

void TfrmRastreamentoAlarmes::MostrarOS(const std::string& codigoOS) {
  // Without a driver there is no itinerary to look in. The whole itinerary is read and searched
  // here for the one order.
  if (FMotoristaLogin == 0) return;
  // The logged driver's orders are those of his itinerary, read as the itinerary screen reads them.
  tabelas::Tabela os("RastreamentoItinerarios.Itinerarios.Servicos", dm_.RemoteAdapterDB());
  os.DefinirParametro("CODIGORESUMO", FMotoristaLogin);
  os.Abrir();
  // Order codes are compared without regard to upper and lower case of plain letters, since the
  // alarm and the itinerary may write them differently.
  const std::string procurado = Minusculas(codigoOS);
  for (os.Primeiro(); !os.Eof(); os.Proximo())
    if (Minusculas(Texto(os, "CODIGO_OS")) == procurado) {
      // An order without a position is found but not drawn, and the search ends all the same.
      if (Inteiro(os, "LATITUDE") != 0 && Inteiro(os, "LONGITUDE") != 0)
        Chamar("addCliente", Json::array({AdicionarClienteOS(os)}));
      break;
    }
  if (!FSetorMotorista.empty()) MostrarSetorMotorista(0, 0, true);
}

// Draws the logged driver's home, his meeting points or both, found by his registration. True
// means the employee exists, even if no marker could be placed for want of a position.
bool TfrmRastreamentoAlarmes::MostrarColaborador(bool comMarcador, bool pontosEncontro) {
  if (FMatricula.empty()) return false;
  tabelas::Tabela c("RastreamentoItinerarios.Colaborador", dm_.RemoteAdapterDB());
  c.DefinirParametro("MATRICULA", FMatricula);
  c.Abrir();
  if (c.Vazia()) return false;
  if (comMarcador && Inteiro(c, "LATITUDE") != 0 && Inteiro(c, "LONGITUDE") != 0)
    Chamar("addColaborador", Json::array({AdicionarColaborador(c)}));
  if (!pontosEncontro) return true;
  tabelas::Tabela p("RastreamentoItinerarios.Colaborador.Encontro", dm_.RemoteAdapterDB());
  p.DefinirParametro("MATRICULA", FMatricula);
  p.Abrir();
  for (p.Primeiro(); !p.Eof(); p.Proximo())
    if (Inteiro(p, "LATITUDE") != 0 && Inteiro(p, "LONGITUDE") != 0)
      Chamar("addPontoEncontro", Json::array({AdicionarPontoEncontro(p)}));
  return true;
}

void TfrmRastreamentoAlarmes::MostrarClientesItinerario() {
  if (FMotoristaLogin == 0) return;
  tabelas::Tabela os("RastreamentoItinerarios.Itinerarios.Servicos", dm_.RemoteAdapterDB());
  os.DefinirParametro("CODIGORESUMO", FMotoristaLogin);
  os.Abrir();
  for (os.Primeiro(); !os.Eof(); os.Proximo())
    if (Inteiro(os, "LATITUDE") != 0 && Inteiro(os, "LONGITUDE") != 0)
      Chamar("addCliente", Json::array({AdicionarClienteOS(os)}));
  // When the driver's sector is named but cannot be drawn, the home and the meeting points are
  // left out too.
  if (!FSetorMotorista.empty() && !MostrarSetorMotorista(0, 0, true)) return;
  MostrarColaborador(true, true);
}

void TfrmRastreamentoAlarmes::miMostrarClientesClick() {
  try {
    if (FMostrandoClientes) {
      Chamar("clearClientes", Json::array());
    } else {
      MostrarClientesItinerario();
      if (!FSetorMotorista.empty()) MostrarSetorMotorista(0, 0, true);
    }
    // The sectors gathered here served no framing; the map stays where the operator has it.
    FSetoresAlarme.clear();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.miMostrarClientesClick", false);
  }
  FMostrandoClientes = !FMostrandoClientes;
}

void TfrmRastreamentoAlarmes::miRemoverClientesClick() { Chamar("removerClientes", Json::array()); }

void TfrmRastreamentoAlarmes::miReferenciasClick() { Chamar("removerReferencias", Json::array()); }

// Page and list are emptied together, because the page refers to a track by its index in
// FHistoricos.
void TfrmRastreamentoAlarmes::LimparHistoricos() {
  Chamar("clearHistoricos", Json::array());
  FHistoricos.Itens.clear();
}

// Sends one track and its stops under its index in FHistoricos. GetInfoHistorico receives that
// index back from the page, so the list must keep its order while the tracks are shown.
void TfrmRastreamentoAlarmes::DesenharHistorico(int indice, bool setorExecutado) {
  if (indice < 0 || indice >= FHistoricos.Count()) return;
  const web::GHistorico& h = *FHistoricos.GetItem(indice);
  // Null when the module's correction is not of this kind; the helpers then get no areas to
  // correct with.
  const auto* areas = dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao());
  Json args = Json::array({indice, LegendaHistorico(h)});
  // The helper's pieces are added one by one, since the page's function takes them as separate
  // arguments and not as one list.
  for (auto& a : HistoricoToString(h, areas)) args.push_back(std::move(a));
  args.push_back(false);
  args.push_back(!setorExecutado);
  Chamar("addHistorico", args);
  Json paradas = ParadasToString(h.Paradas.get(), areas);
  Chamar("addParadas", Json::array({indice, std::move(paradas[0]), std::move(paradas[1])}));
}

// Reads a vehicle's positions between two times and draws its trips. False means there was nothing
// to draw, which callers use to tell the operator.
bool TfrmRastreamentoAlarmes::MostrarHistoricoPeriodo(int veiculo, int dispositivo, double inicio, double fim) {
  tabelas::Tabela t("RastreamentoAlarmes.HistoricoVeiculo", dm_.RemoteAdapterDB());
  t.DefinirParametro("CODIGOVEICULO", veiculo);
  t.DefinirParametro("CODIGODISPOSITIVO", dispositivo);
  t.DefinirParametro("DATAHORA_INICIO", inicio);
  t.DefinirParametro("DATAHORA_FIM", fim);
  t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  t.Abrir();
  return DesenharViagens(t, veiculo);
}

bool TfrmRastreamentoAlarmes::DesenharViagens(tabelas::Tabela& historico, int veiculo) {
  if (historico.Vazia()) return false;
  setores::TFrmCalculoViagens calculo(dm_.RemoteAdapterDB());
  calculo.ProcessarHistorico(historico, &FHistoricos, dm_.CodigoUsuario(), veiculo,
                             static_cast<int>(Inteiro(TabelaLista(), "CODIGOOPERACAO")));
  // Draws the whole list and not just the trips added now, so callers empty it first or the
  // earlier tracks would be sent twice.
  for (int i = 0; i < FHistoricos.Count(); ++i) DesenharHistorico(i);
  return FHistoricos.Count() > 0;
}

void TfrmRastreamentoAlarmes::InformarSemHistorico() {
  const QString texto = QStringLiteral("Nenhum histórico encontrado no período.");
  // A function assigned to Informar takes the text in place of the message box.
  if (Informar)
    Informar(texto);
  else
    cliente::Mensagem(texto, this);
}

void TfrmRastreamentoAlarmes::PlotarRota() {
  tabelas::Tabela& t = TabelaLista();
  // The alarm's track runs from the related event to the alarm. The suggested route between the
  // two positions is asked for below even when no track was found.
  LimparHistoricos();
  const int veiculo = static_cast<int>(Inteiro(t, "CODIGOVEICULO"));
  const int dispositivo = static_cast<int>(Inteiro(t, "CODIGODISPOSITIVO"));
  if (!MostrarHistoricoPeriodo(veiculo, dispositivo, DataHora(t, "EVENTORELACAO_DATAHORA"), DataHora(t, "DATAHORA"))) {
    InformarSemHistorico();
  }
  const auto posicao = [&](const char* lat, const char* lng) {
    return web::PosicaoJSON(Inteiro(t, lat) / 1e6, Inteiro(t, lng) / 1e6);
  };
  Chamar("roteirizar", Json::array({Json::array({posicao("LATITUDE", "LONGITUDE"),
                                                 posicao("EVENTORELACAO_LATITUDE", "EVENTORELACAO_LONGITUDE")})}));
}

void TfrmRastreamentoAlarmes::miMostrarHistoricoClick() {
  tabelas::Tabela& t = TabelaLista();
  // Works as a switch: the old tracks go in both directions, and new ones are drawn only when none
  // were showing. With an empty list just the clearing happens.
  LimparHistoricos();
  if (!FMostrandoHistorico && t.Ativa() && !t.Vazia()) {
    try {
      tabelas::Tabela h("RastreamentoAlarmes.HistoricoVeiculo.UltimosPontos", dm_.RemoteAdapterDB());
      const int veiculo = static_cast<int>(Inteiro(t, "CODIGOVEICULO"));
      h.DefinirParametro("CODIGOVEICULO", veiculo);
      h.DefinirParametro("CODIGODISPOSITIVO", static_cast<int>(Inteiro(t, "CODIGODISPOSITIVO")));
      h.DefinirParametro("DATAHORA", DataHora(t, "DATAHORA"));
      h.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
      h.Abrir();
      // The newest come first from the server; the tracks run forward in time.
      h.OrdenarPor("DATAHORA");
      DesenharViagens(h, veiculo);
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.miMostrarHistoricoClick", false);
    }
  }
  FMostrandoHistorico = !FMostrandoHistorico;
}

void TfrmRastreamentoAlarmes::miMostrarHistoricoItinerarioClick() {
  tabelas::Tabela& t = TabelaLista();
  LimparHistoricos();
  // The itinerary starts at the driver's login, so without a login time there is no period to
  // read.
  if (!FMostrandoHistorico && t.Ativa() && !t.Vazia() && FDataHoraLogin > 0) {
    try {
      const int veiculo = static_cast<int>(Inteiro(t, "CODIGOVEICULO"));
      tabelas::Tabela h("RastreamentoAlarmes.HistoricoVeiculo", dm_.RemoteAdapterDB());
      h.DefinirParametro("CODIGOVEICULO", veiculo);
      h.DefinirParametro("CODIGODISPOSITIVO", static_cast<int>(Inteiro(t, "CODIGODISPOSITIVO")));
      h.DefinirParametro("DATAHORA_INICIO", FDataHoraLogin);
      // A driver who has not logged out is followed up to the present moment.
      h.DefinirParametro("DATAHORA_FIM", FDataHoraLogout > 0 ? FDataHoraLogout : plataforma::Agora());
      h.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
      h.Abrir();
      const web::GArrayLatLng pontos(h);
      tabelas::Tabela ligacao("Historico.TempoDeLigacao", dm_.RemoteAdapterDB());
      ligacao.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
      ligacao.DefinirParametro("CODIGOVEICULO", veiculo);
      ligacao.Abrir();
      // Stays empty when the vehicle has no setting or a null one, so LerTempoLigacao can tell
      // "not set" from an empty text.
      std::optional<std::string> texto;
      if (!ligacao.Vazia() && !ligacao.ValorCampo("LIGACAOTRAJETO").Nulo()) texto = Texto(ligacao, "LIGACAOTRAJETO");
      // The positions are cut into separate trails according to the vehicle's connection time, and
      // each trail becomes a track of its own.
      for (web::GArrayLatLng& trilha : CortarItinerario(pontos, LerTempoLigacao(texto)))
        DesenharHistorico(FHistoricos.AdicionarOrdenado(CriarHistoricoMapa(std::move(trilha)), true));
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.miMostrarHistoricoItinerarioClick", false);
    }
  }
  FMostrandoHistorico = !FMostrandoHistorico;
}

// ------------------------------------------------------------------ pacman

void TfrmRastreamentoAlarmes::PlotarPacmanInconformidade() {
  tabelas::Tabela& t = TabelaLista();
  LimparHistoricos();
  Chamar("mostrarLegenda", Json::array());
  const int codigo = static_cast<int>(Inteiro(t, "CODIGOINCONFORMPACMAN"));
  // On the heap because the table outlives this method: FPacman keeps it so that a point clicked
  // later can be found and justified.
  auto lista = std::make_unique<tabelas::Tabela>("RastreamentoAlarmes.Pacman.Lista", dm_.RemoteAdapterDB());
  lista->DefinirParametro("CODIGOINCONFORMPACMAN", codigo);
  lista->Abrir();
  tabelas::Tabela periodo("RastreamentoAlarmes.Pacman.Inconformidade", dm_.RemoteAdapterDB());
  periodo.DefinirParametro("CODIGOINCONFORMPACMAN", codigo);
  periodo.Abrir();
  // A track needs the nonconformity's period and positions within it; if either is missing the
  // operator is told, and the points are still drawn.
  const bool comHistorico =
      !periodo.Vazia() &&
      MostrarHistoricoPeriodo(static_cast<int>(Inteiro(t, "CODIGOVEICULO")),
                              static_cast<int>(Inteiro(t, "CODIGODISPOSITIVO")), DataHora(periodo, "DATAHORA_INICIO"),
                              DataHora(periodo, "DATAHORA_FIM"));
  if (!comHistorico) {
    InformarSemHistorico();
  }
  // Sorted before the walk so that the page gets the points in their planned sequence.
  lista->OrdenarPor("SEQUENCIA");
  Json pontos = Json::array();
  for (lista->Primeiro(); !lista->Eof(); lista->Proximo())
    if (Inteiro(*lista, "LATITUDE") != 0 && Inteiro(*lista, "LONGITUDE") != 0)
      pontos.push_back(AdicionarPacman(*lista));
  if (!pontos.empty()) Chamar("addPacman", Json::array({std::move(pontos)}));
  // Takes over the table and frees the one of the alarm drawn before. The rows sent to the page
  // and the rows JustificarPacman searches are thus the same.
  FPacman = std::move(lista);
}

void TfrmRastreamentoAlarmes::PlotarSetorExecutado() {
  tabelas::Tabela& t = TabelaLista();
  tabelas::Tabela setor("RastreamentoAlarmes.SetorExecutado", dm_.RemoteAdapterDB());
  setor.DefinirParametro("CODIGOVEICULO", static_cast<int>(Inteiro(t, "CODIGOVEICULO")));
  setor.DefinirParametro("DATAHORA", DataHora(t, "DATAHORA"));
  setor.Abrir();
  // No sector was executed by the vehicle at that time, so neither tracks nor points are drawn.
  if (setor.Vazia()) return;
  const int codigoSetor = static_cast<int>(Inteiro(setor, "CODIGOSETOR"));
  tabelas::Tabela periodos("RastreamentoAlarmes.HistoricoSetor", dm_.RemoteAdapterDB());
  periodos.DefinirParametro("CODIGOSETOR", codigoSetor);
  periodos.DefinirParametro("DATA_EXECUCAO", DataHora(setor, "DATA_EXECUCAO"));
  periodos.Abrir();
  // A sector may have been worked in several periods and by other vehicles, so each period names
  // its own vehicle and unit.
  for (periodos.Primeiro(); !periodos.Eof(); periodos.Proximo()) {
    tabelas::Tabela h("RastreamentoAlarmes.HistoricoVeiculo", dm_.RemoteAdapterDB());
    h.DefinirParametro("CODIGOVEICULO", static_cast<int>(Inteiro(periodos, "CODIGOVEICULO")));
    h.DefinirParametro("CODIGODISPOSITIVO", static_cast<int>(Inteiro(periodos, "CODIGODISPOSITIVO")));
    h.DefinirParametro("DATAHORA_INICIO", DataHora(periodos, "DATAHORA_INICIO"));
    // A period still running ends now.
    const bool aberto = periodos.ValorCampo("DATAHORA_FIM").Nulo();
    h.DefinirParametro("DATAHORA_FIM", aberto ? plataforma::Agora() : DataHora(periodos, "DATAHORA_FIM"));
    h.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    h.Abrir();
    if (h.Vazia()) continue;
    // All tracks are collected first and drawn below. The list is kept in order as they come in,
    // so an index is final only when the last one has been added.
    FHistoricos.AdicionarOrdenado(CriarHistoricoMapa(web::GArrayLatLng(h)), true);
  }
  if (FHistoricos.Count() > 0) {
    // Starts from a real track's box and joins the others, which puts the whole work in view.
    web::GBounds b = FHistoricos.GetItem(0)->Bounds;
    for (int i = 1; i < FHistoricos.Count(); ++i) b.Union(FHistoricos.GetItem(i)->Bounds);
    Chamar("zoomBounds", Json::array({b.ToJSON()}));
    for (int i = 0; i < FHistoricos.Count(); ++i) DesenharHistorico(i, true);
  }
  auto lista = std::make_unique<tabelas::Tabela>("RastreamentoAlarmes.Pacman.Cumprimento", dm_.RemoteAdapterDB());
  lista->DefinirParametro("CODIGOSETOR", codigoSetor);
  lista->DefinirParametro("DATA_EXECUCAO", DataHora(t, "DATAHORA"));
  lista->Abrir();
  Json pontos = Json::array();
  for (lista->Primeiro(); !lista->Eof(); lista->Proximo())
    if (Inteiro(*lista, "LATITUDE") != 0 && Inteiro(*lista, "LONGITUDE") != 0)
      pontos.push_back(AdicionarPacman(*lista));
  if (!pontos.empty()) Chamar("addPacman", Json::array({std::move(pontos)}));
  // Kept for JustificarPacman, as with the nonconformity's list.
  FPacman = std::move(lista);
}

web::Json TfrmRastreamentoAlarmes::AdicionarPacman(const tabelas::Tabela& t) const {
  // Two flags decide the look: with CUMPRIDO_REAL the point is yellow when CUMPRIDO is set too and
  // blue when it is not; without CUMPRIDO_REAL it is red, says "Não Cumprido" and offers the
  // justification link.
  const bool real = Texto(t, "CUMPRIDO_REAL") == "T";
  const bool cumprido = Texto(t, "CUMPRIDO") == "T";
  const auto linha = [](const char* rotulo, const std::string& valor, const char* fim = "</b><br/>") {
    return fmt::format("{}: <b>{}{}", rotulo, web::EscaparHTML(valor), fim);
  };
  const std::string sequencia = std::to_string(Inteiro(t, "SEQUENCIA"));
  std::string html =
      linha("Pacman", sequencia) + linha("Rua", Texto(t, "RUA")) +
      linha("Trans. Anterior", Texto(t, "TRANSVERSAL_INICIO")) +
      linha("Trans. Posterior", Texto(t, "TRANSVERSAL_FIM"), "</b><br/><br/>") +
      linha("Ordem de cumprimento", real ? std::to_string(Inteiro(t, "ORDEM_CUMPRIDO")) : std::string("Não Cumprido"));
  const int64_t codigo = Inteiro(t, "CODIGO");
  // The link carries the row's code as data; the page hands it to the bridge, no address is built.
  if (!real)
    html += fmt::format("<a href=\"#\" data-justificar=\"{}\">Justificar</a>", codigo);
  else if (t.IndiceCampo("DATAHORA") >= 0)  // the sector's fulfilment list has no time
    html += linha("Data Hora Cumprimento", plataforma::FormatarDataHora("dd/mm hh:nn:ss", DataHora(t, "DATAHORA")));
  return Json{{"posicao", web::PosicaoJSON(Inteiro(t, "LATITUDE") / 1e6, Inteiro(t, "LONGITUDE") / 1e6)},
              {"raio", 15},
              {"cor", real && cumprido ? "yellow"
                      : real           ? "blue"
                                       : "red"},
              {"title", sequencia},
              {"codigo", codigo},
              {"html", html}};
}

// Called with the code carried by the balloon's link. The row is looked up in the kept list, so a
// code that is not in it, or a list already replaced, does nothing.
void TfrmRastreamentoAlarmes::JustificarPacman(int codigo) {
  try {
    if (!FPacman || !FPacman->Ativa() || !FPacman->Localizar("CODIGO", {codigo})) return;
    // The row must be in edit state before the dialog is tied to it, because the dialog writes
    // into the row itself.
    FPacman->Editar();
    setores::TfrmJustificativaPacman dlg(this, dm_.RemoteAdapterDB(), dm_.CodigoEmpresa());
    dlg.Ligar(*FPacman);
    if ((ExecutarJustificativaPacman ? ExecutarJustificativaPacman(dlg) : dlg.exec()) == QDialog::Accepted) {
      // Gravar closes the edit in the local table, AplicarAtualizacoes sends the change to the
      // server. The second would have nothing to send without the first.
      FPacman->Gravar();
      FPacman->AplicarAtualizacoes();
    } else {
      FPacman->Cancelar();
    }
  } catch (const std::exception& e) {
    // What the server refused stays unapplied here too.
    if (FPacman) {
      // An edit still open is cancelled before the recorded changes are dropped, so the row
      // returns to what the server last gave.
      if (FPacman->Estado() == tabelas::EstadoTabela::Edicao) FPacman->Cancelar();
      FPacman->CancelarAlteracoes();
    }
    Log(QStringLiteral("Erro em TfrmRastreamentoAlarmes.JustificarPacman(%1) -> %2")
            .arg(codigo)
            .arg(QString::fromUtf8(e.what())));
  }
}

QFuture<QString> TfrmRastreamentoAlarmes::GetInfoHistorico(int indexHistorico, int indexSegmento, double latIni,
                                                           double lngIni, double latFim, double lngFim) {
  // The page sends the positions of the form it shows: they are matched in that form.
  std::optional<web::GArrayLatLng> corrigidos;
  // Corrects a track only when areas exist and the index is valid, since it comes from the page.
  // The result lives in this method's variable, which must last until InfoHistorico, given its
  // address, has returned.
  if (const auto* areas = dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao());
      areas && areas->Areas.Count() > 0 && indexHistorico >= 0 && indexHistorico < FHistoricos.Count())
    corrigidos =
        std::move(*areas->CorrigirPontos(FHistoricos.GetItem(indexHistorico)->Pontos, std::string(1, TipoMapa())));
  return QtFuture::makeReadyFuture(
      QString::fromStdString(InfoHistorico(FHistoricos, indexHistorico, indexSegmento, latIni, lngIni, latFim, lngFim,
                                           corrigidos ? &*corrigidos : nullptr)));
}

// The page's argument is not used: the balloon describes the row selected now. The answer is ready
// at once; the future is just the form the bridge asks for.
QFuture<QString> TfrmRastreamentoAlarmes::GetInfoAlarme(int) {
  tabelas::Tabela& t = TabelaLista();
  if (!t.Ativa() || t.Vazia()) return QtFuture::makeReadyFuture(QString());
  const auto linha = [](const char* rotulo, const std::string& valor, const char* fim = "") {
    return fmt::format("{}: <b>{}{}</b><br />", rotulo, web::EscaparHTML(valor), fim);
  };
  std::string r = linha("Alarme Nível", Texto(t, "NIVEL")) + linha("Descrição", Texto(t, "ALARME")) +
                  linha("Velocidade", std::to_string(Inteiro(t, "VELOCIDADE")), " Km/h") +
                  linha("Data e Hora", plataforma::FormatarDataHora("dd/mm hh:nn:ss", DataHora(t, "DATAHORA")));
  // The lists differ in their fields, so a missing field is skipped like an empty or blank one,
  // and no label appears without a value.
  const auto opcional = [&](const char* rotulo, const char* campo) {
    if (t.IndiceCampo(campo) < 0) return;
    const QString v = QString::fromStdString(Texto(t, campo)).trimmed();
    if (!v.isEmpty()) r += linha(rotulo, Texto(t, campo));
  };
  opcional("Motorista", "MOTORISTA");
  opcional("Observação", "OBSERVACAO");
  opcional("Instrução para o operador", "SCRIPT");
  return QtFuture::makeReadyFuture(QString::fromStdString(r));
}

QFuture<QString> TfrmRastreamentoAlarmes::GetInfoCliRef(int codigo, const QString& tipo) {
  try {
    // "ref" asks for a reference and any other kind for a customer. An error is logged and gives
    // an empty text.
    const std::string r =
        tipo == "ref" ? dm_.ServidorDB().GetInfoReferencia(codigo) : dm_.ServidorDB().GetInfoCliente(codigo);
    return QtFuture::makeReadyFuture(QString::fromStdString(r));
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoAlarmes.GetInfoCliRef", false);
    return QtFuture::makeReadyFuture(QString());
  }
}

// Loads a fence with the polygons of its areas; null when its description cannot be read. A fence
// whose areas have no coordinates is still returned, without polygons.
std::unique_ptr<TCercaEletronica> TCercaEletronica::Create(TdmPrincipal& dm, int codigo) {
  auto c = std::make_unique<TCercaEletronica>();
  c->Codigo = codigo;
  tabelas::Tabela descricao("RastreamentoAlarmes.DescricaoCerca", dm.RemoteAdapterDB());
  descricao.DefinirParametro("CODIGOCERCA", codigo);
  descricao.Abrir();
  if (descricao.Vazia()) return nullptr;  // not a fence of the session's company
  c->Descricao = Texto(descricao, "DESCRICAO");
  tabelas::Tabela areas("RastreamentoAlarmes.CercasOperacao.Areas", dm.RemoteAdapterDB());
  areas.DefinirParametro("CODIGOCERCA", codigo);
  areas.Abrir();
  for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) {
    // A sector's areas, one polygon each; else the macro-sector's outline.
    if (const int setor = static_cast<int>(Inteiro(areas, "CODIGOSETOR")); setor != 0) {
      tabelas::Tabela areasSetor("RastreamentoAlarmes.Setores.Areas", dm.RemoteAdapterDB());
      areasSetor.DefinirParametro("CODIGOSETOR", setor);
      areasSetor.Abrir();
      for (areasSetor.Primeiro(); !areasSetor.Eof(); areasSetor.Proximo()) {
        const int area = static_cast<int>(Inteiro(areasSetor, "CODIGO"));
        tabelas::Tabela pontos("RastreamentoAlarmes.Setores.Areas.Coordenadas", dm.RemoteAdapterDB());
        pontos.DefinirParametro("CODIGOAREA", area);
        pontos.Abrir();
        auto p = std::make_unique<web::GPolygon>(pontos, "{}");
        p->Codigo = area;
        // Polygons without points are left out, because GetBounds joins the boxes of all that are
        // kept.
        if (p->Pontos.Count() > 0) c->Poligonos.Add(std::move(p));
      }
      continue;
    }
    const int macro = static_cast<int>(Inteiro(areas, "CODIGOMACROSETOR"));
    // The row names neither a sector nor a macro-sector, so it has nothing to draw.
    if (macro == 0) continue;
    tabelas::Tabela pontos("RastreamentoAlarmes.Macrosetores.Coordenadas", dm.RemoteAdapterDB());
    pontos.DefinirParametro("CODIGOMACROSETOR", macro);
    pontos.Abrir();
    auto p = std::make_unique<web::GPolygon>(pontos, "{}");
    p->Codigo = macro;
    if (p->Pontos.Count() > 0) c->Poligonos.Add(std::move(p));
  }
  return c;
}

web::Json TCercaEletronica::ToJSON() {
  Json r = Json::array();
  for (int i = 0; i < Poligonos.Count(); ++i) r.push_back(Poligonos.GetItem(i)->ToJSON(5));
  return r;
}

// The box around all polygons. The first one sets it and the others widen it, so the default box
// never mixes in; a fence without polygons returns that default.
web::GBounds TCercaEletronica::GetBounds() const {
  web::GBounds b;
  for (int i = 0; i < Poligonos.Count(); ++i) {
    const web::GPolygon* p = Poligonos.GetItem(i);
    if (i == 0)
      b = p->Bounds;
    else
      b.Union(p->Bounds);
  }
  return b;
}

// ------------------------------------------------------------------ factory

void RegistrarTelaRastreamentoAlarmes(TdmPrincipal& dm) {
  // The monitor's vehicle search.
  if (!TfrmFormSkinMDI::ClasseRegistrada("TfrmLocalizarVeiculos")) setores::RegistrarLocalizarVeiculos();
  // The registered function may be called long after this one returns. The QPointer turns null if
  // the module is destroyed first, and the function then creates nothing.
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmRastreamentoAlarmes", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    // There is one window at a time: the open one is returned whatever parent was asked for,
    // because the data module has a single place for this screen.
    if (TfrmRastreamentoAlarmes* aberta = TfrmRastreamentoAlarmes::Instancia()) return aberta;
    return new TfrmRastreamentoAlarmes(dono, *modulo);
  });
}

}  // namespace cliente
