/*
 * Builds the visits report for one chosen vehicle: the user picks a vehicle row, a period and
 * optionally some regions, and the code gathers history, places, stops and alarms, previews them
 * and prints. The choice lives in lista_, which holds at most one entry; clicks and period edits
 * rewrite that entry, and the grids paint their marks from it. Printing starts with a check of the
 * typed texts, then MontarRelatorioVeiculosPeriodo fills cdsVeiculo_ and cdsReferencia_ through
 * vv::MontarVisitasVeiculo, shows the preview and, after its OK, calls ImprimirRelatorio. That
 * last method reads the two local tables and the stop-count label fields, so these must be filled
 * first. The period and operation queries stay open for the life of the screen and are consulted
 * again on each vehicle change.
 */
#include "cliente/relatorios/operacionais/unRelatorioVisitasVeiculos.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uPeriodoVisitas.h"
#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"
#include "cliente/relatorios/operacionais/uTextosVisitas.h"
#include "cliente/relatorios/operacionais/unRelatorioPreview.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
namespace vv = visitas;
using relatorios::LerData;
using relatorios::LerHora;
using relatorios::TextoHora;
using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

// The constructor reads the region kind from this section and FormClose writes it back, so both
// must keep using the same name.
constexpr const char* kSecao = "RelatorioVisitaVeiculo";

// Null becomes an empty text, so comparisons such as Texto(v) == "T" read a null flag as false.
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
// Null becomes 0, so a null code cannot be told from code 0 by callers.
int64_t Inteiro(const Valor& v) { return v.Nulo() ? 0 : v.ComoInteiro(); }
double Decimal(const Valor& v) { return v.Nulo() ? 0 : v.ComoDecimal(); }
std::string Texto(const QLineEdit* e) { return e->text().trimmed().toStdString(); }
// Keeps only the time of day, as a fraction of a day: 1.25 gives 0.25, which is 06:00. Using floor
// keeps the result from 0 up to but not including 1.
double Hora(TDateTime t) { return t - std::floor(t); }

// A masked hour edit left half typed: five characters that are not a time.
bool HoraIncompleta(const QLineEdit* e) {
  // displayText keeps the mask's blanks, which text() would drop, so an untouched edit still has
  // five characters. It then trims to ":" and counts as empty, not as incomplete.
  const QString t = e->displayText();
  return t.size() == 5 && t.trimmed() != ":" && !LerHora(t.toStdString());
}

// The preview's and the print's visit rows.
std::vector<tabelas::DefCampo> CamposReferencia() {
  // The text sizes here match the cuts gravar makes before writing (250 for names, addresses and
  // notes, 64 for the foreign key); change them together. LATITUDE and LONGITUDE hold millionths
  // of a degree as integers. The _FMT fields and PERMANENCIA are ready-made texts, filled for
  // visited rows only.
  return {{"CODIGO", TipoCampo::Inteiro},
          {"CODIGOVEICULO", TipoCampo::Inteiro},
          {"CODIGOREFERENCIA", TipoCampo::Inteiro},
          {"CODIGOEVENTO", TipoCampo::Inteiro},  // the stop event's or alarm's code: the map's event
          {"REFERENCIA", TipoCampo::Texto, 250},
          {"CHAVEESTRANGEIRA", TipoCampo::Texto, 64},
          {"ENDERECO", TipoCampo::Texto, 250},
          {"OBSERVACAO", TipoCampo::Texto, 250},
          {"MOTORISTA", TipoCampo::Texto, 250},
          {"LATITUDE", TipoCampo::Inteiro},
          {"LONGITUDE", TipoCampo::Inteiro},
          {"RAIO", TipoCampo::Inteiro},
          {"CHEGADA", TipoCampo::DataHora},
          {"SAIDA", TipoCampo::DataHora},
          {"CUMPRIDA", TipoCampo::Booleano},
          {"VISITA", TipoCampo::Texto, 1},
          {"TIPO", TipoCampo::Texto, 1},
          {"INTERVALO", TipoCampo::DataHora},
          {"DISTANCIA", TipoCampo::Decimal},
          {"PERMANENCIA_FILTRO", TipoCampo::DataHora},
          {"INCONFORMIDADE", TipoCampo::Texto, 250},
          {"CHEGADA_FMT", TipoCampo::Texto, 30},
          {"SAIDA_FMT", TipoCampo::Texto, 30},
          {"PERMANENCIA", TipoCampo::Texto, 20}};
}

}  // namespace

// The order matters: widgets first, then the tables, then the saved settings and queries, then the
// frame's callbacks and its Iniciar, and the signal connections last. Filling the edits therefore
// runs none of the handlers connected at the end.
TfrmRelatorioVisitasVeiculos::TfrmRelatorioVisitasVeiculos(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioVisitasVeiculos"),
      dm_(dm),
      lista_(std::make_unique<sdb::ListaVeiculosPeriodo>()),
      qryOperacao_("VisitasVeiculos.ListarOperacoesControle", dm.RemoteAdapterRelatorios()),
      qryPeriodoVisita_("VisitasVeiculos.Periodos", dm.RemoteAdapterRelatorios()),
      qryClientesAreasPlano_("VisitasVeiculos.AreasOperacao", dm.RemoteAdapterRelatorios()),
      qryClientesRotasPlano_("VisitasVeiculos.RotasOperacao", dm.RemoteAdapterRelatorios()),
      qryClientesPorItinerario_("VisitasVeiculos.ItinerariosOperacao", dm.RemoteAdapterRelatorios()) {
  setWindowTitle("Visitas por Veículo");
  // Paired with the restoreOverrideCursor further down. Qt stacks override cursors, so a push
  // without its pop would leave the whole application with the wait cursor.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  auto* raiz = new QVBoxLayout(this);
  relatorios::TVarianteMoldura v;
  v.Esquema = "VisitasVeiculos";
  v.TabelaVeiculos = "Veiculos";
  v.TabelaVeiculosOperacao = "VeiculosOperacao";
  // Single selection is what lets the rest of the screen treat lista_ as either empty or holding
  // one entry. The key is vehicle plus operation, so the same vehicle under two operations counts
  // as two different rows.
  v.Selecao = relatorios::TModoSelecao::Unica;
  v.Chave = relatorios::TChaveSelecao::VeiculoOperacao;
  v.TituloSelecao = relatorios::TSelecionarTodos::Nada;
  v.ManterSelecaoAoTrocar = true;
  Moldura = new relatorios::TMolduraRelatorio(this, dm_.RemoteAdapterRelatorios(), v, dm_.CodigoEmpresa(),
                                              dm_.CodigoUsuario());
  Moldura->edtBuscaVeiculo->setToolTip("Pesquisar por Placa, Identificador, Veículo e Empresa");
  Moldura->btnFiltrarVeiculo->setToolTip("Pesquisar por Placa, Identificador, Veículo e Empresa");
  raiz->addWidget(Moldura, 1);

  pnlConfig = new QWidget(this);
  pnlConfig->setObjectName("pnlConfig");
  auto* config = new QVBoxLayout(pnlConfig);
  auto* periodo = new QGridLayout;
  const QString hoje = QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", plataforma::Agora()));
  // The part after the semicolon sets a space as the mask's blank character. HoraIncompleta relies
  // on it when it trims an empty hour down to ":".
  const QString data = "99/99/9999; ", hora = "99:99; ";
  crbPeriodoVisita = new QRadioButton("No dia de", pnlConfig);
  crbPeriodoVisita->setObjectName("crbPeriodoVisita");
  edtDataVisita = relatorios::NovoCampoMascara(pnlConfig, "edtDataVisita", data, hoje);
  cbxPeriodoVisita = new QComboBox(pnlConfig);
  cbxPeriodoVisita->setObjectName("cbxPeriodoVisita");
  cbxPeriodoVisita->view()->setMinimumWidth(200);
  edtHoraInicioVisita = relatorios::NovoCampoMascara(pnlConfig, "edtHoraInicioVisita", hora, "");
  edtHoraTerminoVisita = relatorios::NovoCampoMascara(pnlConfig, "edtHoraTerminoVisita", hora, "");
  periodo->addWidget(crbPeriodoVisita, 0, 0);
  periodo->addWidget(edtDataVisita, 0, 1);
  periodo->addWidget(cbxPeriodoVisita, 0, 2);
  periodo->addWidget(new QLabel("das", pnlConfig), 0, 3);
  periodo->addWidget(edtHoraInicioVisita, 0, 4);
  periodo->addWidget(new QLabel("às ", pnlConfig), 0, 5);
  periodo->addWidget(edtHoraTerminoVisita, 0, 6);
  crbPeriodoDatas = new QRadioButton("No período de", pnlConfig);
  crbPeriodoDatas->setObjectName("crbPeriodoDatas");
  edtDataInicial = relatorios::NovoCampoMascara(pnlConfig, "edtDataInicial", data, hoje);
  edtHoraInicial = relatorios::NovoCampoMascara(pnlConfig, "edtHoraInicial", hora, "00:00");
  edtDataFinal = relatorios::NovoCampoMascara(pnlConfig, "edtDataFinal", data, hoje);
  // With the start at 00:00 and both dates on today, the range first offered runs from midnight to
  // the moment the screen was opened.
  edtHoraFinal =
      relatorios::NovoCampoMascara(pnlConfig, "edtHoraFinal", hora,
                                   QString::fromStdString(plataforma::FormatDateTime("hh:nn", plataforma::Agora())));
  periodo->addWidget(crbPeriodoDatas, 1, 0);
  periodo->addWidget(edtDataInicial, 1, 1);
  periodo->addWidget(new QLabel("às ", pnlConfig), 1, 2);
  periodo->addWidget(edtHoraInicial, 1, 3);
  periodo->addWidget(new QLabel("até", pnlConfig), 1, 4);
  periodo->addWidget(edtDataFinal, 1, 5);
  periodo->addWidget(new QLabel(" às ", pnlConfig), 1, 6);
  periodo->addWidget(edtHoraFinal, 1, 7);
  cbFiltraPermanencia = new QCheckBox("Permanência mínima de", pnlConfig);
  cbFiltraPermanencia->setObjectName("cbFiltraPermanencia");
  edtPermanencia = relatorios::NovoCampoMascara(pnlConfig, "edtPermanencia", "99:99:99; ", "00:00:00");
  // Opened for typing only by the toggled signal of cbFiltraPermanencia, connected at the end of
  // the constructor.
  edtPermanencia->setEnabled(false);
  periodo->addWidget(cbFiltraPermanencia, 2, 0);
  periodo->addWidget(edtPermanencia, 2, 1);
  periodo->addWidget(new QLabel("(hh:mm:ss)", pnlConfig), 2, 2);
  config->addLayout(periodo);

  grbTabela = new QGroupBox(pnlConfig);
  grbTabela->setObjectName("grbTabela");
  auto* tabela = new QVBoxLayout(grbTabela);
  pnlEscolhaTipoCliente = new QWidget(grbTabela);
  pnlEscolhaTipoCliente->setObjectName("pnlEscolhaTipoCliente");
  auto* tipos = new QHBoxLayout(pnlEscolhaTipoCliente);
  crbArea = new QRadioButton("Clientes por Area", pnlEscolhaTipoCliente);
  crbArea->setObjectName("crbArea");
  crbRoteiro = new QRadioButton("Clientes por Roteiro", pnlEscolhaTipoCliente);
  crbRoteiro->setObjectName("crbRoteiro");
  crbItinerario = new QRadioButton("Clientes por Itinerário", pnlEscolhaTipoCliente);
  crbItinerario->setObjectName("crbItinerario");
  for (auto* r : {crbArea, crbRoteiro, crbItinerario}) tipos->addWidget(r);
  // Stays hidden until grdVeiculosCellClick finds an operation whose rule lets the user choose the
  // kind of region.
  pnlEscolhaTipoCliente->hide();
  tabela->addWidget(pnlEscolhaTipoCliente);
  // The grid asks RegiaoMarcada for each row's mark, so the marks come from the entry's Regioes
  // and are not stored in the region tables. After changing Regioes, a viewport update is enough
  // to show it.
  grdTipoCliente = relatorios::NovaGradeMarcacao(grbTabela, [this](int linha) { return RegiaoMarcada(linha); });
  grdTipoCliente->setObjectName("grdTipoCliente");
  tabela->addWidget(grdTipoCliente, 1);
  config->addWidget(grbTabela, 1);
  // AtualizarConfiguracaoVeiculo enables it once the current row is the selected vehicle.
  pnlConfig->setEnabled(false);
  raiz->addWidget(pnlConfig, 1);

  auto* opcoes = new QHBoxLayout;
  crbOrdemCronologica = new QCheckBox("Mostrar Ordem Cronológica", this);
  // Hidden but still in use: ImprimirRelatorio shows its group header band only while this box is
  // checked, so the initial true must stay.
  crbOrdemCronologica->setChecked(true);
  crbOrdemCronologica->hide();
  crbMostrarImagensAlarmes = new QCheckBox("Mostrar Imagem dos Alarmes", this);
  crbMostrarImagensAlarmes->hide();
  crbHistoricoSintetico = new QCheckBox("Sintético", this);
  crbHistoricoSintetico->setObjectName("crbHistoricoSintetico");
  crbHistoricoSintetico->setChecked(true);
  crbNaoMostrarAlarmes = new QCheckBox("Não Mostrar Alarmes", this);
  crbNaoMostrarAlarmes->setObjectName("crbNaoMostrarAlarmes");
  crbNaoMostrarAlarmes->setChecked(true);
  for (auto* c : {crbOrdemCronologica, crbMostrarImagensAlarmes, crbHistoricoSintetico, crbNaoMostrarAlarmes})
    opcoes->addWidget(c);
  opcoes->addStretch();
  raiz->addLayout(opcoes);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz, "Visualizar");

  // The mark column is added once, before crbAreaClick opens one of these tables. The cell and
  // title handlers recognise it by the field name SELECIONADO.
  for (auto* t : {&qryClientesAreasPlano_, &qryClientesRotasPlano_, &qryClientesPorItinerario_})
    t->AdicionarCampoCalculado(relatorios::CampoSelecao());
  // Takes a single row per report: the vehicle, its period and the distance travelled, which the
  // header labels read during printing.
  cdsVeiculo_.CriarLocal({{"CODIGOVEICULO", TipoCampo::Inteiro},
                          {"PLACA", TipoCampo::Texto, 10},
                          {"VEICULO", TipoCampo::Texto, 250},
                          {"CODIGOOPERACAO", TipoCampo::Inteiro},
                          {"DATAHORA_INICIAL", TipoCampo::DataHora},
                          {"DATAHORA_FINAL", TipoCampo::DataHora},
                          {"TOTAL_PERCORRIDO", TipoCampo::Decimal},
                          {"INDICE", TipoCampo::Inteiro}});
  cdsReferencia_.CriarLocal(CamposReferencia());
  for (auto* t : {&cdsVeiculo_, &cdsReferencia_}) t->DefinirRegistrarAlteracoes(false);

  // A failure in the settings or in the two queries is logged and the screen still opens. That is
  // why later code tests Ativa() on qryOperacao_ and qryPeriodoVisita_ before using them.
  try {
    // The last kind of region chosen.
    auto ini = dm_.AbrirArquivoConfiguracao();
    // The three buttons exclude one another, so when several keys are true the last one read wins:
    // Roteiro and Itinerario both true end with Itinerario.
    if (ini->LerBooleano(kSecao, "Area", false)) crbArea->setChecked(true);
    if (ini->LerBooleano(kSecao, "Roteiro", true)) crbRoteiro->setChecked(true);
    if (ini->LerBooleano(kSecao, "Itinerario", false)) crbItinerario->setChecked(true);
    // Covers a file in which all three keys are false; TipoClienteSelecionado and the region grid
    // need one kind checked.
    if (!crbArea->isChecked() && !crbItinerario->isChecked()) crbRoteiro->setChecked(true);
    // Kept open: the operation's region kind and map settings are read from it later.
    qryOperacao_.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryOperacao_.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    qryOperacao_.Abrir();
    qryPeriodoVisita_.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryPeriodoVisita_.Abrir();
    qryPeriodoVisita_.OrdenarPor("DESCRICAO");
    // A negative operation means no filter: until a vehicle is chosen, the periods of all
    // operations are listed.
    CarregarPeriodos(-1);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioVisitasVeiculos.FormCreate", false);
  }
  crbPeriodoVisita->setChecked(true);
  QGuiApplication::restoreOverrideCursor();

  // The click callback receives the vehicle but not its row, so the row is noted here and used by
  // AoClicarVeiculo. It works only while the frame asks PodeMarcar before reporting the click.
  Moldura->PodeMarcar = [this](int linha) {
    linhaClicada_ = linha;
    return true;
  };
  Moldura->AoClicarVeiculo = [this](const relatorios::TVeiculoSelecionado&) { grdVeiculosCellClick(linhaClicada_); };
  // Compares vehicle and operation together; the code alone would mark the same vehicle under its
  // other operations too.
  Moldura->Marcado = [this](int32_t veiculo, int32_t operacao) {
    const auto* e = Entrada();
    return e && e->CodigoVeiculo == veiculo && e->TVeiculosPeriodo::CodigoOperacao == operacao;
  };
  // Qt gives a view a new selection model each time a model is set on it, so the row-change
  // connection is made here and not once in the constructor.
  Moldura->AoTrocarOperacao = [this] {
    if (auto* s = Moldura->grdVeiculos->selectionModel())
      connect(s, &QItemSelectionModel::currentRowChanged, this, [this] { AtualizarConfiguracaoVeiculo(); });
    AtualizarConfiguracaoVeiculo();
  };
  // Runs after the four callbacks are assigned, so whatever the frame reports while starting
  // already finds them.
  Moldura->Iniciar();

  // clicked fires for the user's action and not for setChecked, so code that changes a button
  // itself has to call crbAreaClick, as grdVeiculosCellClick does.
  for (auto* r : {crbArea, crbRoteiro, crbItinerario})
    connect(r, &QRadioButton::clicked, this, [this, r] { crbAreaClick(r); });
  for (auto* r : {crbPeriodoVisita, crbPeriodoDatas})
    connect(r, &QRadioButton::clicked, this, [this] { crbPeriodoVisitaClick(); });
  connect(grdTipoCliente, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdTipoClienteCellClick(i.row(), i.column()); });
  connect(grdTipoCliente->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdTipoClienteTitleClick(c); });
  // The date is followed at each keystroke, since an unfinished date is simply ignored. The hours
  // wait for editingFinished, because a half-typed hour there brings up a message.
  connect(edtDataVisita, &QLineEdit::textChanged, this, [this] { edtDataVisitaChange(edtDataVisita); });
  for (auto* e : {edtHoraInicioVisita, edtHoraTerminoVisita})
    connect(e, &QLineEdit::editingFinished, this, [this, e] { edtDataVisitaChange(e); });
  // The period's hours must be in the edits before edtDataVisitaChange reads them. The null origin
  // skips the half-typed check, as no hour edit caused the call.
  connect(cbxPeriodoVisita, qOverload<int>(&QComboBox::activated), this, [this](int) {
    dsPeriodosVisitaDataChange();
    edtDataVisitaChange(nullptr);
  });
  for (auto* e : {edtDataInicial, edtDataFinal})
    connect(e, &QLineEdit::textChanged, this, [this] { edtDataInicialExit(); });
  for (auto* e : {edtHoraInicial, edtHoraFinal, edtPermanencia})
    connect(e, &QLineEdit::editingFinished, this, [this, e] { edtHoraInicialExit(e); });
  connect(cbFiltraPermanencia, &QCheckBox::toggled, edtPermanencia, &QWidget::setEnabled);
  connect(crbOrdemCronologica, &QCheckBox::toggled, this, [this](bool ligado) {
    crbHistoricoSintetico->setEnabled(ligado);
    if (!ligado) crbHistoricoSintetico->setChecked(false);
  });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
}

TfrmRelatorioVisitasVeiculos::~TfrmRelatorioVisitasVeiculos() {
  // The alarm map images of the program's image folder go with the screen; no other file.
  try {
    relalarmes::ApagarImagensAlarmes(dm_.Opcoes().PastaPrograma / "Temp");
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioVisitasVeiculos.FormDestroy", false);
  }
  // The grid is a child widget and is destroyed after this class's members, so it lets go of
  // modeloRegioes_ while that model still exists.
  grdTipoCliente->setModel(nullptr);
}

// The one selected vehicle, or nullptr when none is. The pointer leads into lista_, so do not keep
// it across a call that may clear the list, such as grdVeiculosCellClick.
const sdb::TVeiculosPeriodo* TfrmRelatorioVisitasVeiculos::Entrada() const {
  return lista_->GetCount() > 0 ? lista_->GetItems(0) : nullptr;
}

// One-letter code stored in the entry's TipoCliente, which later picks the query for candidate
// places. "R" is also the answer when no button is checked.
std::string TfrmRelatorioVisitasVeiculos::TipoClienteSelecionado() const {
  if (crbArea->isChecked()) return "A";
  if (crbItinerario->isChecked()) return "I";
  return "R";
}

// Falls back to row 0 when the grid has rows but no current one, and gives -1 for an empty grid.
// Rows count from 0 here, while the tables count records from 1.
int TfrmRelatorioVisitasVeiculos::LinhaAtual() const {
  const QModelIndex i = Moldura->grdVeiculos->currentIndex();
  return i.isValid() ? i.row() : (Moldura->ModeloVeiculos().rowCount() > 0 ? 0 : -1);
}

// No row gives vehicle 0, so comparisons with the selected vehicle fail quietly instead of reading
// outside the grid.
int32_t TfrmRelatorioVisitasVeiculos::VeiculoDaLinha(int linha) const {
  return linha < 0 ? 0 : Moldura->VeiculoDaLinha(linha).CodigoVeiculo;
}

// Refills the combo with the periods of one operation, or with all of them for a negative code,
// then selects the first and copies its hours into the edits. An operation without periods leaves
// the combo empty and the hours as they were.
void TfrmRelatorioVisitasVeiculos::CarregarPeriodos(int32_t operacao) {
  const QSignalBlocker b(cbxPeriodoVisita);
  cbxPeriodoVisita->clear();
  if (!qryPeriodoVisita_.Ativa()) return;
  qryPeriodoVisita_.DefinirFiltro(operacao >= 0 ? fmt::format("CODIGOOPERACOES = {}", operacao) : "");
  qryPeriodoVisita_.DefinirFiltrado(operacao >= 0);
  // Items are added in the table's order, so item i stands for record i + 1.
  // dsPeriodosVisitaDataChange depends on that match, so do not sort or skip items.
  for (qryPeriodoVisita_.Primeiro(); !qryPeriodoVisita_.Eof(); qryPeriodoVisita_.Proximo())
    cbxPeriodoVisita->addItem(QString::fromStdString(Texto(qryPeriodoVisita_.ValorCampo("DESCRICAO"))),
                              static_cast<int>(Inteiro(qryPeriodoVisita_.ValorCampo("CODIGO"))));
  qryPeriodoVisita_.Primeiro();
  cbxPeriodoVisita->setCurrentIndex(cbxPeriodoVisita->count() > 0 ? 0 : -1);
  if (cbxPeriodoVisita->count() > 0) dsPeriodosVisitaDataChange();
}

// Turns the chosen period into start and end hours. INICIO gives the time of day and DURACAO is a
// length in days; the end wraps past midnight. A start at 22:00 (0.9167) lasting ten hours
// (0.4167) sums to 1.3333, which shows as 08:00.
void TfrmRelatorioVisitasVeiculos::dsPeriodosVisitaDataChange() {
  const int i = cbxPeriodoVisita->currentIndex();
  if (i < 0) return;
  qryPeriodoVisita_.IrParaRegistro(i + 1);
  const double inicio = Hora(Decimal(qryPeriodoVisita_.ValorCampo("INICIO")));
  const double duracao = Decimal(qryPeriodoVisita_.ValorCampo("DURACAO"));
  edtHoraInicioVisita->setText(QString::fromStdString(TextoHora(inicio)));
  edtHoraTerminoVisita->setText(QString::fromStdString(TextoHora(Hora(inicio + duracao))));
}

// A click works as a switch: on the selected vehicle and operation it clears the selection, on
// another row it replaces the entry with a new one built from that row and the present period
// controls.
void TfrmRelatorioVisitasVeiculos::grdVeiculosCellClick(int linha) {
  auto& veiculos = Moldura->Veiculos();
  if (linha < 0 || linha >= veiculos.QuantidadeRegistros()) return;
  // Makes the clicked row current first, because crbAreaClick and AtualizarConfiguracaoVeiculo
  // below find the vehicle through LinhaAtual.
  Moldura->grdVeiculos->setCurrentIndex(Moldura->ModeloVeiculos().index(linha, 1));
  // A field the frame's table does not have yields a null value, which the helpers turn into an
  // empty text or 0.
  auto v = [&](const char* campo) {
    const int c = veiculos.IndiceCampo(campo);
    return c < 0 ? Valor() : veiculos.ValorNaLinha(linha + 1, c);
  };
  const int32_t veiculo = static_cast<int32_t>(Inteiro(v("CODIGOVEICULO")));
  const int32_t operacao = static_cast<int32_t>(Inteiro(v("CODIGOOPERACAO")));
  const auto* atual = Entrada();
  // Has to be worked out before the Clear on the next line, since atual points at the entry that
  // Clear removes.
  const bool mesma = atual && atual->CodigoVeiculo == veiculo && atual->TVeiculosPeriodo::CodigoOperacao == operacao;
  lista_->Clear();
  if (!mesma) {
    auto& e = lista_->Add();
    e.CodigoVeiculo = veiculo;
    e.Descricao = Texto(v("VEICULO"));
    e.Placa = Texto(v("PLACA"));
    e.Identificador = Texto(v("IDENTIFICADOR"));
    // The entry and its TVeiculos base each have a CodigoOperacao, hence the qualified names. Both
    // get the same value so that readers of either one agree.
    e.TVeiculosPeriodo::CodigoOperacao = operacao;
    e.TVeiculos::CodigoOperacao = operacao;
    e.TempoParada = Texto(v("TEMPOPARADA"));
    e.OperadorPadrao = Texto(v("OPERADOR")) == "T";
    e.TempoLigarTrajeto = Texto(v("LIGACAOTRAJETO"));
    // Provisional: if the operation forces another kind below, crbAreaClick overwrites it.
    e.TipoCliente = TipoClienteSelecionado();
    e.Regioes = std::make_unique<sdb::ListaRelRegioes>();
    const bool dia = crbPeriodoVisita->isChecked();
    // -1 stands for no named period: either the date range is in use or the combo is empty.
    e.CodigoPeriodoVisita = dia && cbxPeriodoVisita->currentIndex() >= 0 ? cbxPeriodoVisita->currentData().toInt() : -1;
    // An unreadable date or hour counts as 0 here, so selecting a row does not raise an error,
    // unlike AtualizarPeriodoVisita and AtualizarPeriodoVeiculo.
    const auto ler = [](const QLineEdit* d, const QLineEdit* h) {
      const auto data = LerData(Texto(d));
      const auto hora = LerHora(Texto(h));
      return (data ? *data : 0) + (hora ? *hora : 0);
    };
    e.DataHoraInicial = dia ? ler(edtDataVisita, edtHoraInicioVisita) : ler(edtDataInicial, edtHoraInicial);
    e.DataHoraFinal = dia ? ler(edtDataVisita, edtHoraTerminoVisita) : ler(edtDataFinal, edtHoraFinal);
    // An end at or before the start moves to the next day. On day D, 22:00 to 06:00 gives D +
    // 0.9167 and D + 0.25, and the end becomes D + 1.25. Equal hours cover a full 24 hours.
    if (!(e.DataHoraFinal > e.DataHoraInicial)) e.DataHoraFinal += 1;
    // The operation's kind of region.
    if (qryOperacao_.Ativa() && qryOperacao_.Localizar("CODIGO", {Valor(static_cast<long long>(operacao))})) {
      const vv::TTipoRegioes t = vv::TipoRegioesOperacao(Texto(qryOperacao_.ValorCampo("CLIENTES_VISUALIZARBAIXA")));
      // When the rule says nothing changes, the panel, the title and the checked kind remain as
      // the previous vehicle left them.
      if (t.Muda) {
        pnlEscolhaTipoCliente->setVisible(t.MostrarEscolha);
        grbTabela->setTitle(QString::fromStdString(t.Titulo));
        QRadioButton* forcado = t.Tipo == 'R'   ? crbRoteiro
                                : t.Tipo == 'A' ? crbArea
                                : t.Tipo == 'I' ? crbItinerario
                                                : nullptr;
        // setChecked does not emit clicked, so the handler is called by hand. The new entry is
        // already in lista_ and its row is current, so crbAreaClick can update its TipoCliente and
        // clear its regions.
        if (forcado) {
          forcado->setChecked(true);
          crbAreaClick(forcado);
        }
      }
    }
    CarregarPeriodos(operacao);
  }
  // Runs after a deselection too: with no entry left, it disables the configuration panel.
  AtualizarConfiguracaoVeiculo();
  Moldura->Repintar();
  grdTipoCliente->viewport()->update();
}

// Puts another region table in the grid. The grid is detached first because assigning
// modeloRegioes_ destroys the model it was showing. regioes_ only points at one of the member
// tables and owns nothing.
void TfrmRelatorioVisitasVeiculos::MostrarRegioes(tabelas::Tabela* t) {
  grdTipoCliente->setModel(nullptr);
  regioes_ = t;
  modeloRegioes_ = std::make_unique<ModeloTabela>(*t);
  relatorios::MostrarGradeMarcacao(*grdTipoCliente, *modeloRegioes_, *t);
}

// Loads the region table of the clicked kind and shows it. Area and route tables are opened once
// and reused for every vehicle; the itinerary table depends on the vehicle and is reopened when
// that changes.
void TfrmRelatorioVisitasVeiculos::crbAreaClick(QRadioButton* origem) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor on every way out, including the early return and an exception from opening
  // the table.
  struct Cursor {
    ~Cursor() { QGuiApplication::restoreOverrideCursor(); }
  } cursor;
  tabelas::Tabela* t = nullptr;
  if (origem == crbArea) {
    t = &qryClientesAreasPlano_;
  } else if (origem == crbRoteiro) {
    t = &qryClientesRotasPlano_;
  } else if (origem == crbItinerario) {
    t = &qryClientesPorItinerario_;
    const int32_t veiculo = VeiculoDaLinha(LinhaAtual());
    // The table still holds the itineraries of the vehicle it was last opened for. Closing it
    // makes the Ativa() test below open it again with the new parameters.
    if (Inteiro(t->Parametro("CODIGOVEICULO")) != veiculo || !t->Ativa()) {
      t->Fechar();
      t->DefinirParametro("CODIGOVEICULO", veiculo);
      t->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    }
  } else {
    return;
  }
  if (!t->Ativa()) {
    if (t != &qryClientesPorItinerario_) t->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t->Abrir();
  }
  MostrarRegioes(t);
  // Has to follow MostrarRegioes, since FiltrarItinerarios does nothing unless regioes_ is already
  // the itinerary table.
  if (t == &qryClientesPorItinerario_) FiltrarItinerarios();
  // The next click on the mark column's title then marks all the rows of the new list.
  todasRegioes_ = 0;
  auto* e = lista_->GetCount() > 0 ? lista_->GetItems(0) : nullptr;
  // Codes chosen under one kind mean nothing in another kind's table, so the list is emptied
  // together with the change of TipoCliente. An entry belonging to a vehicle other than the
  // current row is left alone.
  if (e && e->CodigoVeiculo == VeiculoDaLinha(LinhaAtual())) {
    e->TipoCliente = TipoClienteSelecionado();
    e->Regioes->Clear();
  }
  grdTipoCliente->viewport()->update();
}

// Tells the grid whether a row is marked by looking for its CODIGO in the entry's Regioes. With no
// entry, no table or a disabled grid no row is marked, so a disabled panel shows no marks from the
// selected vehicle.
bool TfrmRelatorioVisitasVeiculos::RegiaoMarcada(int linha) const {
  const auto* e = Entrada();
  if (!e || !regioes_ || !grdTipoCliente->isEnabled() || linha < 0 || linha >= regioes_->QuantidadeRegistros())
    return false;
  const int32_t codigo =
      static_cast<int32_t>(Inteiro(regioes_->ValorNaLinha(linha + 1, regioes_->IndiceCampo("CODIGO"))));
  for (int i = 0; i < e->Regioes->GetCount(); ++i)
    if (e->Regioes->GetItems(i) == codigo) return true;
  return false;
}

// Adds the row's region to the entry or takes it out if present. Only the mark column reacts, and
// without a selected vehicle there is no entry to change, so a message is shown.
void TfrmRelatorioVisitasVeiculos::grdTipoClienteCellClick(int linha, int coluna) {
  if (!regioes_ || !modeloRegioes_ || modeloRegioes_->Campo(coluna) != "SELECIONADO" || linha < 0 ||
      linha >= regioes_->QuantidadeRegistros())
    return;
  auto* e = lista_->GetCount() > 0 ? lista_->GetItems(0) : nullptr;
  if (!e) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  const int32_t codigo =
      static_cast<int32_t>(Inteiro(regioes_->ValorNaLinha(linha + 1, regioes_->IndiceCampo("CODIGO"))));
  bool removido = false;
  // Codes are added only when absent, so the first match is the only one. The loop stops at once
  // because Delete shifts the items after it.
  for (int i = 0; i < e->Regioes->GetCount(); ++i)
    if (e->Regioes->GetItems(i) == codigo) {
      e->Regioes->Delete(i);
      removido = true;
      break;
    }
  if (!removido) e->Regioes->Add(codigo);
  grdTipoCliente->viewport()->update();
}

// Marks every listed region, then on the next click unmarks them. With 3 already chosen among 3, 5
// and 8, the first click adds only 5 and 8, and the second removes all three.
void TfrmRelatorioVisitasVeiculos::grdTipoClienteTitleClick(int coluna) {
  auto* e = lista_->GetCount() > 0 ? lista_->GetItems(0) : nullptr;
  if (!regioes_ || !modeloRegioes_ || modeloRegioes_->Campo(coluna) != "SELECIONADO" || regioes_->Vazia() || !e) return;
  todasRegioes_ = todasRegioes_ ? 0 : 1;
  // Painting asks RegiaoMarcada for each visible row, so the grid is held still until the whole
  // list has changed.
  grdTipoCliente->setUpdatesEnabled(false);
  const int c = regioes_->IndiceCampo("CODIGO");
  for (int l = 1; l <= regioes_->QuantidadeRegistros(); ++l) {
    const int32_t codigo = static_cast<int32_t>(Inteiro(regioes_->ValorNaLinha(l, c)));
    int achado = -1;
    for (int i = 0; i < e->Regioes->GetCount(); ++i)
      if (e->Regioes->GetItems(i) == codigo) achado = i;
    if (todasRegioes_ && achado < 0) e->Regioes->Add(codigo);
    if (!todasRegioes_ && achado >= 0) e->Regioes->Delete(achado);
  }
  grdTipoCliente->setUpdatesEnabled(true);
  grdTipoCliente->viewport()->update();
}

// Narrows the itinerary grid to those that fit the period on screen. It does nothing while another
// kind is shown, so the period handlers can call it without checking.
void TfrmRelatorioVisitasVeiculos::FiltrarItinerarios() {
  if (regioes_ != &qryClientesPorItinerario_ || !regioes_->Ativa()) return;
  // An itinerary chosen for the old period may drop out of the list and could no longer be
  // unmarked, so the choice starts over.
  if (auto* e = lista_->GetCount() > 0 ? lista_->GetItems(0) : nullptr) e->Regioes->Clear();
  vv::TControlesItinerario c;
  c.NoDia = crbPeriodoVisita->isChecked();
  // Unreadable dates and hours go into the rule as 0; this method raises no error for them.
  const auto data = [](const QLineEdit* e) { return LerData(Texto(e)).value_or(0); };
  const auto hora = [](const QLineEdit* e) { return LerHora(Texto(e)).value_or(0); };
  c.DataVisita = data(edtDataVisita);
  c.HoraInicioVisita = hora(edtHoraInicioVisita);
  c.HoraTerminoVisita = hora(edtHoraTerminoVisita);
  c.DataInicial = data(edtDataInicial);
  c.HoraInicial = hora(edtHoraInicial);
  c.DataFinal = data(edtDataFinal);
  c.HoraFinal = hora(edtHoraFinal);
  // The rule is this side's: the kept codes become the table's filter.
  regioes_->DefinirFiltrado(false);
  std::string filtro;
  // Collects the kept codes into one expression: itineraries 4 and 9 give "CODIGO = 4 OR CODIGO =
  // 9".
  for (regioes_->Primeiro(); !regioes_->Eof(); regioes_->Proximo()) {
    vv::TItinerarioVisita i;
    i.Semanal = Texto(regioes_->ValorCampo("USAR_DIASSEMANA")) == "T";
    i.DiaSemana = static_cast<int>(Inteiro(regioes_->ValorCampo("DIA_SEMANA")));
    i.Data = Decimal(regioes_->ValorCampo("DATA"));
    if (vv::ItinerarioNoPeriodo(i, c))
      filtro += (filtro.empty() ? "" : " OR ") + fmt::format("CODIGO = {}", Inteiro(regioes_->ValorCampo("CODIGO")));
  }
  // An empty filter would let every itinerary through, so when none fits a code of -1 is asked for
  // to leave the grid empty.
  regioes_->DefinirFiltro(filtro.empty() ? "CODIGO = -1" : filtro);
  regioes_->DefinirFiltrado(true);
  regioes_->Primeiro();
  // The number of rows has changed behind the model, so it has to reload before the grid repaints.
  if (modeloRegioes_) modeloRegioes_->Recarregar();
  grdTipoCliente->viewport()->update();
}

// Copies the day, its hours and the named period into the entry, keeping the chosen regions. It
// returns quietly when the current row is not the selected vehicle, and only then checks the
// edits, throwing on an unreadable one. Both callers catch that and show the message.
void TfrmRelatorioVisitasVeiculos::AtualizarPeriodoVisita() {
  auto* e = lista_->GetCount() > 0 ? lista_->GetItems(0) : nullptr;
  if (!e || e->CodigoVeiculo != VeiculoDaLinha(LinhaAtual())) return;
  const auto dia = LerData(Texto(edtDataVisita));
  const auto hi = LerHora(Texto(edtHoraInicioVisita)), hf = LerHora(Texto(edtHoraTerminoVisita));
  if (!dia || !hi || !hf) throw Exception("Hora ou data inválida");
  const vv::TPeriodoVisita p = vv::PeriodoVisitaDia(*dia, *hi, *hf);
  e->DataHoraInicial = p.Inicio;
  e->DataHoraFinal = p.Fim;
  e->CodigoPeriodoVisita = cbxPeriodoVisita->currentIndex() >= 0 ? cbxPeriodoVisita->currentData().toInt() : -1;
  e->TipoCliente = TipoClienteSelecionado();
  grdTipoCliente->viewport()->update();
}

// Copies the period of whichever mode is checked into the entry. Unlike AtualizarPeriodoVisita, it
// drops the named period (-1) and the chosen regions, and only a missing date is an error; a
// missing hour counts as midnight.
void TfrmRelatorioVisitasVeiculos::AtualizarPeriodoVeiculo() {
  auto* e = lista_->GetCount() > 0 ? lista_->GetItems(0) : nullptr;
  if (!e || e->CodigoVeiculo != VeiculoDaLinha(LinhaAtual())) return;
  const bool dia = crbPeriodoVisita->isChecked();
  const auto data = [](const QLineEdit* d) {
    const auto v = LerData(Texto(d));
    if (!v) throw Exception("Data inválida");
    return *v;
  };
  const auto hora = [](const QLineEdit* h) { return LerHora(Texto(h)).value_or(0); };
  const TDateTime inicio =
      dia ? data(edtDataVisita) + hora(edtHoraInicioVisita) : data(edtDataInicial) + hora(edtHoraInicial);
  const TDateTime fim =
      dia ? data(edtDataVisita) + hora(edtHoraTerminoVisita) : data(edtDataFinal) + hora(edtHoraFinal);
  const vv::TPeriodoVisita p = vv::PeriodoVeiculo(inicio, fim);
  e->DataHoraInicial = p.Inicio;
  e->DataHoraFinal = p.Fim;
  e->CodigoPeriodoVisita = -1;
  e->Regioes->Clear();
  e->TipoCliente = TipoClienteSelecionado();
}

// Handles the day's date, its two hours and, with a null origin, the period combo. A half-typed
// hour takes the focus back and leaves the entry unchanged.
void TfrmRelatorioVisitasVeiculos::edtDataVisitaChange(QLineEdit* origem) {
  if ((origem == edtHoraInicioVisita || origem == edtHoraTerminoVisita) && HoraIncompleta(origem)) {
    Mensagem("A hora informada é uma hora inválida", this);
    origem->setFocus();
    return;
  }
  // While the date is still being typed it cannot be read, so the intermediate texts are dropped
  // without a message.
  if (!LerData(Texto(edtDataVisita))) return;
  try {
    AtualizarPeriodoVisita();
  } catch (const std::exception& e) {
    Mensagem(QString::fromStdString(e.what()), this);
    return;
  }
  // Comes after the entry is updated; the itinerary rule itself reads the edits, not the entry.
  FiltrarItinerarios();
}

// Shared by the two range hours and the minimum stay. The stay is left out of the hour check
// because its mask is hh:mm:ss, not hh:mm.
void TfrmRelatorioVisitasVeiculos::edtHoraInicialExit(QLineEdit* origem) {
  if (origem != edtPermanencia && HoraIncompleta(origem)) {
    Mensagem("A hora informada é uma hora inválida", this);
    origem->setFocus();
    return;
  }
  try {
    AtualizarPeriodoVeiculo();
  } catch (const std::exception& e) {
    Mensagem(QString::fromStdString(e.what()), this);
    return;
  }
  FiltrarItinerarios();
}

// Runs on every keystroke in either date. Testing both dates first keeps AtualizarPeriodoVeiculo
// from throwing its unreadable-date error, which nothing here catches.
void TfrmRelatorioVisitasVeiculos::edtDataInicialExit() {
  if (!crbPeriodoDatas->isChecked() || !LerData(Texto(edtDataInicial)) || !LerData(Texto(edtDataFinal))) return;
  AtualizarPeriodoVeiculo();
  FiltrarItinerarios();
}

// Switches between the single day and the date range: enables one set of edits, disables the other
// and rewrites the entry from the enabled set. If those edits cannot be read, the message is shown
// and the itineraries are still filtered again.
void TfrmRelatorioVisitasVeiculos::crbPeriodoVisitaClick() {
  const bool dia = crbPeriodoVisita->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{edtDataVisita, cbxPeriodoVisita, edtHoraInicioVisita, edtHoraTerminoVisita})
    w->setEnabled(dia);
  for (QWidget* w : {edtDataInicial, edtHoraInicial, edtDataFinal, edtHoraFinal}) w->setEnabled(!dia);
  try {
    if (dia)
      AtualizarPeriodoVisita();
    else
      AtualizarPeriodoVeiculo();
  } catch (const std::exception& e) {
    Mensagem(QString::fromStdString(e.what()), this);
  }
  FiltrarItinerarios();
}

// Brings the configuration panel in line with the current row. It is enabled only when both
// vehicle and operation match the entry, so browsing to another row locks the settings without
// losing them.
void TfrmRelatorioVisitasVeiculos::AtualizarConfiguracaoVeiculo() {
  const int linha = LinhaAtual();
  const auto* e = Entrada();
  const bool existe = e && linha >= 0 && e->CodigoVeiculo == VeiculoDaLinha(linha) &&
                      e->TVeiculosPeriodo::CodigoOperacao == Moldura->VeiculoDaLinha(linha).CodigoOperacao;
  pnlConfig->setEnabled(existe);
  if (!existe) return;
  const bool dia = crbPeriodoVisita->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{edtDataVisita, cbxPeriodoVisita, edtHoraInicioVisita, edtHoraTerminoVisita})
    w->setEnabled(dia);
  for (QWidget* w : {edtDataInicial, edtHoraInicial, edtDataFinal, edtHoraFinal}) w->setEnabled(!dia);
  {
    // Here the buttons follow the entry and not the other way round, so their signals are blocked
    // while they change.
    const QSignalBlocker a(crbArea), r(crbRoteiro), i(crbItinerario);
    if (e->TipoCliente == "A") crbArea->setChecked(true);
    if (e->TipoCliente == "R") crbRoteiro->setChecked(true);
    if (e->TipoCliente == "I") crbItinerario->setChecked(true);
  }
  // The first load of the region grid. Once regioes_ points at a table, only crbAreaClick replaces
  // it.
  if (!regioes_) crbAreaClick(crbArea->isChecked() ? crbArea : crbItinerario->isChecked() ? crbItinerario : crbRoteiro);
  // setCurrentIndex does not emit activated, so showing the entry's period does not reload the
  // hour edits.
  if (e->CodigoPeriodoVisita >= 0) {
    const int i = cbxPeriodoVisita->findData(e->CodigoPeriodoVisita);
    if (i >= 0) cbxPeriodoVisita->setCurrentIndex(i);
  }
  grdTipoCliente->viewport()->update();
}

// Passes the raw texts to vv::VerificarPedido, which answers with an empty text when the request
// can go on and with the message to show when it cannot.
void TfrmRelatorioVisitasVeiculos::btnImprimirClick() {
  vv::TPedidoVisitas p;
  p.NoDia = crbPeriodoVisita->isChecked();
  p.FiltraPermanencia = cbFiltraPermanencia->isChecked();
  p.Permanencia = Texto(edtPermanencia);
  p.DataVisita = Texto(edtDataVisita);
  p.HoraInicioVisita = Texto(edtHoraInicioVisita);
  p.HoraTerminoVisita = Texto(edtHoraTerminoVisita);
  p.DataInicial = Texto(edtDataInicial);
  p.HoraInicial = Texto(edtHoraInicial);
  p.DataFinal = Texto(edtDataFinal);
  p.HoraFinal = Texto(edtHoraFinal);
  p.VeiculoSelecionado = Entrada() != nullptr;
  const std::string erro = vv::VerificarPedido(p);
  if (!erro.empty()) {
    Mensagem(QString::fromStdString(erro), this);
    // The edit the message is about takes the focus.
    QLineEdit* foco = nullptr;
    // The edit is found by comparing the message text, so these literals must match
    // VerificarPedido's wording exactly, accents included. A message not listed is still shown but
    // moves no focus.
    if (erro == "Informe permanência mínima para o relatório!")
      foco = edtPermanencia;
    else if (erro == "Data Inválida!")
      foco = edtDataVisita;
    else if (erro == "Data inicial inválida!" || erro == "Data inicial não pode ser maior do que a data final!")
      foco = edtDataInicial;
    else if (erro == "Data final inválida!")
      foco = edtDataFinal;
    else if (erro == "Horário de Início é inválido" ||
             erro == "O horário de início não pode ser maior que o horário de fim da pesquisa")
      foco = p.NoDia ? edtHoraInicioVisita : edtHoraInicial;
    else if (erro == "Horário Fim é inválido")
      foco = p.NoDia ? edtHoraTerminoVisita : edtHoraFinal;
    // Null for messages tied to no edit, such as a missing vehicle.
    if (foco) foco->setFocus();
    return;
  }
  MontarRelatorioVeiculosPeriodo();
}

// Gathers the inputs, has the visits worked out, stores them in cdsReferencia_, shows the preview
// and prints after its OK. It needs a selected vehicle, because Entrada() is used without a test;
// btnImprimirClick hands that condition to VerificarPedido beforehand.
void TfrmRelatorioVisitasVeiculos::MontarRelatorioVeiculosPeriodo() {
  const sdb::TVeiculosPeriodo& e = *Entrada();
  auto rel = dm_.RemoteAdapterRelatorios();
  auto db = dm_.RemoteAdapterDB();
  const int32_t empresa = dm_.CodigoEmpresa();
  const TDateTime inicioRelatorio = plataforma::Agora();
  // Created for the first report and reused by later ones, until FormClose releases it.
  if (!aguarde_) aguarde_ = std::make_unique<TfrmAguarde>(this);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Hides the waiting window and pops the cursor on every exit, so an exception from any of the
  // queries leaves neither behind.
  struct Cursor {
    TfrmAguarde& a;
    ~Cursor() {
      a.Esconder();
      QGuiApplication::restoreOverrideCursor();
    }
  } cursor{*aguarde_};
  aguarde_->SetMensagem("Aguarde");
  aguarde_->Mostrar(10);
  // The rows of the previous report are still in these tables and would otherwise be printed
  // again.
  for (auto* t : {&cdsVeiculo_, &cdsReferencia_}) relatorios::EsvaziarLocal(*t);
  aguarde_->SetMensagem("Verificando Histórico");

  vv::TEntradaVisitas entrada;
  entrada.Sintetico = crbHistoricoSintetico->isChecked();
  // The device and its history (handed to the map preview, which shows the same history).
  auto historico = std::make_unique<tabelas::Tabela>("RastreamentoVeiculo.Historico", db);
  int64_t dispositivo = 0;
  {
    tabelas::Tabela dispositivos("Veiculos.Dispositivos", db);
    dispositivos.DefinirParametro("CODIGOVEICULO", e.CodigoVeiculo);
    dispositivos.DefinirParametro("CODIGOEMPRESA", empresa);
    dispositivos.Abrir();
    // Takes the first device whose CODIGOAVLS is 0 or null. If there is none, the device stays 0
    // and the history is still requested with that value.
    for (dispositivos.Primeiro(); !dispositivos.Eof(); dispositivos.Proximo())
      if (Inteiro(dispositivos.ValorCampo("CODIGOAVLS")) == 0) {
        dispositivo = Inteiro(dispositivos.ValorCampo("CODIGODISPOSITIVO"));
        break;
      }
    auto& h = *historico;
    h.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    h.DefinirParametro("CODIGOVEICULO", e.CodigoVeiculo);
    h.DefinirParametro("CODIGODISPOSITIVO", dispositivo);
    h.DefinirParametro("DATAHORAINICIO", e.DataHoraInicial);
    h.DefinirParametro("DATAHORAFINAL", e.DataHoraFinal);
    h.Abrir();
    // Coordinates are stored as integers in millionths of a degree: -23550520 becomes -23.55052.
    // The same division recurs for places, stops and alarms.
    for (h.Primeiro(); !h.Eof(); h.Proximo())
      entrada.Historico.push_back({Decimal(h.ValorCampo("DATAHORA")), Inteiro(h.ValorCampo("LATITUDE")) / 1e6,
                                   Inteiro(h.ValorCampo("LONGITUDE")) / 1e6});
    // Back to the first record, since the preview receives this same open table.
    h.Primeiro();
  }
  // The distance below adds up consecutive points, so they must be in time order. Stable sorting
  // keeps the order in which points with equal times arrived.
  std::stable_sort(entrada.Historico.begin(), entrada.Historico.end(),
                   [](const vv::TPontoHistorico& a, const vv::TPontoHistorico& b) { return a.DataHora < b.DataHora; });
  // Sums the legs between neighbouring points; none or a single point gives 0. Longitude goes
  // before latitude in each pair of arguments.
  double percorrido = 0;
  for (size_t i = 1; i < entrada.Historico.size(); ++i)
    percorrido += DistanciaPontosGPS(entrada.Historico[i - 1].Longitude, entrada.Historico[i - 1].Latitude,
                                     entrada.Historico[i].Longitude, entrada.Historico[i].Latitude);
  cdsVeiculo_.Acrescentar();
  cdsVeiculo_.DefinirValor("INDICE", 0);
  cdsVeiculo_.DefinirValor("CODIGOVEICULO", e.CodigoVeiculo);
  cdsVeiculo_.DefinirValor("PLACA", vv::Cortado(e.Placa, 10));
  cdsVeiculo_.DefinirValor("VEICULO", vv::Cortado(e.Identificador, 250));
  cdsVeiculo_.DefinirValor("CODIGOOPERACAO", e.TVeiculosPeriodo::CodigoOperacao);
  cdsVeiculo_.DefinirValor("DATAHORA_INICIAL", e.DataHoraInicial);
  cdsVeiculo_.DefinirValor("DATAHORA_FINAL", e.DataHoraFinal);
  // Kept as a whole number that lblTotalPercorrido prints as metres, or as kilometres from 1000
  // up.
  cdsVeiculo_.DefinirValor("TOTAL_PERCORRIDO", std::round(percorrido));
  cdsVeiculo_.Gravar();

  // Candidate places: the chosen regions' customers, else every reference point and customer of
  // the operation.
  aguarde_->SetMensagem("Buscando Clientes e Referências");
  const int32_t operacao = e.TVeiculosPeriodo::CodigoOperacao;
  // Turns the current record into a candidate. The queries name their coordinate and radius
  // columns differently, so the names are passed in. A type other than "C" is treated as a
  // reference point, 'R'.
  const auto candidato = [&](tabelas::Tabela& t, const char* lat, const char* lng, const char* raio,
                             const std::string& tipo) {
    vv::TCandidatoVisita c;
    c.Lugar.Codigo = static_cast<int32_t>(Inteiro(t.ValorCampo("CODIGO")));
    const std::string tp = tipo.empty() ? Texto(t.ValorCampo("TIPO")) : tipo;
    c.Lugar.Tipo = tp == "C" ? 'C' : 'R';
    c.Lugar.Latitude = Inteiro(t.ValorCampo(lat)) / 1e6;
    c.Lugar.Longitude = Inteiro(t.ValorCampo(lng)) / 1e6;
    c.Lugar.Raio = static_cast<int32_t>(Inteiro(t.ValorCampo(raio)));
    c.Descricao = Texto(t.ValorCampo("DESCRICAO"));
    c.ChaveEstrangeira = Texto(t.ValorCampo("CHAVEESTRANGEIRA"));
    // Built as "SP->Santos->Rua A,10". Null parts become empty texts but the arrows and the comma
    // remain.
    c.Endereco = Texto(t.ValorCampo("UF")) + "->" + Texto(t.ValorCampo("CIDADE")) + "->" +
                 Texto(t.ValorCampo("ENDERECO")) + "," + Texto(t.ValorCampo("NUMERO"));
    entrada.Candidatos.push_back(std::move(c));
  };
  for (int i = 0; i < e.Regioes->GetCount(); ++i) {
    const char* nome = e.TipoCliente == "A"   ? "VisitasVeiculos.IdentificarClientesArea"
                       : e.TipoCliente == "I" ? "VisitasVeiculos.IdentificarClientesItinerario"
                       : e.TipoCliente == "R" ? "VisitasVeiculos.IdentificarClientesRoteiro"
                                              : nullptr;
    if (!nome) continue;
    tabelas::Tabela t(nome, rel);
    t.DefinirParametro("CODIGOOPERACAO", operacao);
    t.DefinirParametro(e.TipoCliente == "A" ? "CODIGOAREA" : "CODIGOROTEIRO", e.Regioes->GetItems(i));
    t.DefinirParametro("CODIGOEMPRESA", empresa);
    t.Abrir();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) candidato(t, "LATITUDE", "LONGITUDE", "RAIO", "");
  }
  // Tests the candidates and not the chosen regions, so regions that turn out to have no customers
  // also lead to the operation's full list.
  if (entrada.Candidatos.empty())
    for (const char* nome : {"VisitasVeiculos.ReferenciasRelatorio", "VisitasVeiculos.ClientesRelatorio"}) {
      tabelas::Tabela t(nome, rel);
      t.DefinirParametro("CODIGOOPERACOES", operacao);
      t.DefinirParametro("CODIGOEMPRESA", empresa);
      t.Abrir();
      for (t.Primeiro(); !t.Eof(); t.Proximo()) candidato(t, "LAT_REF", "LONG_REF", "RAIO_REF", "");
    }

  // Positioning points for the nearby names.
  aguarde_->SetMensagem("Buscando visitas");
  for (const char* nome : {"VisitasVeiculos.ReferenciasOperacao", "VisitasVeiculos.ClientesOperacao"}) {
    tabelas::Tabela t(nome, rel);
    t.DefinirParametro("CODIGOOPERACOES", operacao);
    t.DefinirParametro("CODIGOEMPRESA", empresa);
    t.Abrir();
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      entrada.Posicionamento.push_back(
          {Texto(t.ValorCampo("DESCRICAO")), static_cast<int32_t>(Inteiro(t.ValorCampo("RAIO"))),
           Inteiro(t.ValorCampo("LATITUDE")) / 1e6, Inteiro(t.ValorCampo("LONGITUDE")) / 1e6});
  }

  // Stop events; a period beginning inside a stop gets the stop's start first.
  {
    tabelas::Tabela eventos("VisitasVeiculos.Eventos", rel);
    eventos.DefinirParametro("CODIGOVEICULO", e.CodigoVeiculo);
    eventos.DefinirParametro("DATAHORA_INI", e.DataHoraInicial);
    eventos.DefinirParametro("DATAHORA_FIM", e.DataHoraFinal);
    eventos.DefinirParametro("CODIGOEMPRESA", empresa);
    eventos.Abrir();
    // The record pointer stays on the first event after the check below, so the loop that follows
    // still includes that event.
    eventos.Primeiro();
    // A first event of type "NPF" is the sign that the stop began before the period. Its start is
    // looked up by that event's time and pushed ahead; when nothing is found, an event with
    // default values is pushed in its place.
    if (!eventos.Eof() && Texto(eventos.ValorCampo("TIPOEVENTO")) == "NPF") {
      tabelas::Tabela inicio("VisitasVeiculos.InicioParada", rel);
      inicio.DefinirParametro("CODIGOVEICULO", e.CodigoVeiculo);
      inicio.DefinirParametro("DATAHORA", Decimal(eventos.ValorCampo("DATAHORA_ALARME")));
      inicio.DefinirParametro("CODIGOEMPRESA", empresa);
      inicio.Abrir();
      vv::TEventoParada p;
      if (!inicio.Vazia()) {
        inicio.Primeiro();
        p.Codigo = static_cast<int32_t>(Inteiro(inicio.ValorCampo("CODIGO")));
        p.DataHora = Decimal(inicio.ValorCampo("DATAHORA_ALARME"));
        p.Latitude = Inteiro(inicio.ValorCampo("LATITUDE")) / 1e6;
        p.Longitude = Inteiro(inicio.ValorCampo("LONGITUDE")) / 1e6;
        p.TipoEvento = Texto(inicio.ValorCampo("TIPOEVENTO"));
      }
      entrada.Eventos.push_back(std::move(p));
    }
    for (; !eventos.Eof(); eventos.Proximo()) {
      vv::TEventoParada p;
      p.Codigo = static_cast<int32_t>(Inteiro(eventos.ValorCampo("CODIGO")));
      p.DataHora = Decimal(eventos.ValorCampo("DATAHORA_ALARME"));
      p.Latitude = Inteiro(eventos.ValorCampo("LATITUDE")) / 1e6;
      p.Longitude = Inteiro(eventos.ValorCampo("LONGITUDE")) / 1e6;
      p.TipoEvento = Texto(eventos.ValorCampo("TIPOEVENTO"));
      // Null becomes 0, which here means the event has no end time.
      p.DataHoraFim = Decimal(eventos.ValorCampo("DATAHORA_FIM"));
      p.Sincronizado = Texto(eventos.ValorCampo("EVENTO_SINCRONIZADO")) == "T";
      entrada.Eventos.push_back(std::move(p));
    }
    // The added stop start and the period's events are merged into one time order. Events with
    // equal times keep the order in which they were pushed.
    std::stable_sort(entrada.Eventos.begin(), entrada.Eventos.end(),
                     [](const vv::TEventoParada& a, const vv::TEventoParada& b) { return a.DataHora < b.DataHora; });
  }
  dm_.Log().AdicionarFmt("Relatório de veículos - Eventos: (%d)", false, stDebug,
                         static_cast<int>(entrada.Eventos.size()));

  // The box starts checked, so alarms are neither queried nor reported unless the user clears it.
  // The list then simply stays empty.
  if (!crbNaoMostrarAlarmes->isChecked()) {
    tabelas::Tabela alarmes("VisitasVeiculos.AlarmesVeiculoOperacao", rel);
    alarmes.DefinirParametro("CODIGOVEICULO", e.CodigoVeiculo);
    alarmes.DefinirParametro("CODIGOOPERACAO", operacao);
    alarmes.DefinirParametro("CODIGOEMPRESA", empresa);
    alarmes.DefinirParametro("DATAHORA_INI", e.DataHoraInicial);
    alarmes.DefinirParametro("DATAHORA_FIM", e.DataHoraFinal);
    alarmes.Abrir();
    for (alarmes.Primeiro(); !alarmes.Eof(); alarmes.Proximo()) {
      vv::TAlarmeVisita a;
      a.Codigo = static_cast<int32_t>(Inteiro(alarmes.ValorCampo("CODIGO")));
      a.DataHora = Decimal(alarmes.ValorCampo("DATAHORA_ALARME"));
      a.DataHoraFim = Decimal(alarmes.ValorCampo("DATAHORA_FIM"));
      a.Justificativa = Texto(alarmes.ValorCampo("JUSTIFICATIVA"));
      a.DescricaoUsuario = Texto(alarmes.ValorCampo("DESCRICAO_USUARIO"));
      a.Alarme = Texto(alarmes.ValorCampo("ALARME"));
      a.Observacao = Texto(alarmes.ValorCampo("OBSERVACAO"));
      a.TipoEvento = Texto(alarmes.ValorCampo("TIPOEVENTO"));
      a.TipoDispositivo = Texto(alarmes.ValorCampo("TIPO_DISPOSITIVO"));
      a.EventoConcatenado = Texto(alarmes.ValorCampo("EVENTO_CONCATENADO"));
      a.Identificador = Texto(alarmes.ValorCampo("IDENTIFICADOR"));
      a.Latitude = Inteiro(alarmes.ValorCampo("LATITUDE")) / 1e6;
      a.Longitude = Inteiro(alarmes.ValorCampo("LONGITUDE")) / 1e6;
      a.Velocidade = static_cast<int32_t>(Inteiro(alarmes.ValorCampo("VELOCIDADE")));
      a.Sincronizado = Texto(alarmes.ValorCampo("EVENTO_SINCRONIZADO")) == "T";
      entrada.Alarmes.push_back(std::move(a));
    }
  }

  aguarde_->SetMensagem("Verificando dados de paradas");
  // Every candidate's area in one request (a few hundred places per request, the codes bound as
  // one text), where a request per place cost two round trips each.
  vv::TAreasLugares areas;
  {
    // Split by type because a customer and a reference point may share the same code; the area map
    // is keyed by code and type for the same reason.
    std::vector<int32_t> clientes, referencias;
    for (const auto& c : entrada.Candidatos) (c.Lugar.Tipo == 'C' ? clientes : referencias).push_back(c.Lugar.Codigo);
    const auto textosClientes = vv::TextosCodigos(clientes), textosReferencias = vv::TextosCodigos(referencias);
    tabelas::Tabela t("CliRef.AreasLugares", db);
    // Runs as often as the longer list needs. With three customer texts and one reference text
    // there are three requests, and the last two send an empty REFERENCIAS.
    for (size_t i = 0; i < std::max(textosClientes.size(), textosReferencias.size()); ++i) {
      t.DefinirParametro("CODIGOEMPRESA", empresa);
      t.DefinirParametro("CLIENTES", i < textosClientes.size() ? textosClientes[i] : std::string());
      t.DefinirParametro("REFERENCIAS", i < textosReferencias.size() ? textosReferencias[i] : std::string());
      t.Abrir();
      vv::AcrescentarAreas(t, areas);
      // Closed so that the next turn's Abrir runs again with the new codes.
      t.Fechar();
    }
  }
  // Answers from the map loaded above, with nullptr for a place that has no area. It refers to the
  // local map, so it must not outlive this method.
  const vv::TBuscaArea buscarArea = [&](int32_t codigo, char tipo) -> std::shared_ptr<const vv::GPolygon> {
    const auto i = areas.find({codigo, tipo});
    return i == areas.end() ? nullptr : i->second;
  };
  // An identifier's parent event is asked once per report: the alarms of one kind repeat it.
  std::map<std::string, std::string> pais;
  const vv::TBuscaPai buscarPai = [&](const std::string& identificador) {
    // A cached answer may be an empty text: identifiers without a parent are remembered too and
    // are not queried again.
    if (const auto i = pais.find(identificador); i != pais.end()) return i->second;
    tabelas::Tabela pai("VisitasVeiculos.IdentificarPaiEvento", rel);
    pai.DefinirParametro("IDENTIFICADOR", identificador);
    pai.DefinirParametro("CODIGOOPERACAO", operacao);
    pai.DefinirParametro("CODIGOEMPRESA", empresa);
    pai.Abrir();
    pai.Primeiro();
    return pais[identificador] = pai.Eof() ? std::string() : Texto(pai.ValorCampo("DESCRICAO_USUARIO"));
  };
  // entrada is moved away here and must not be used afterwards; the candidates come back inside
  // the result.
  vv::TVisitasVeiculo r = vv::MontarVisitasVeiculo(std::move(entrada), buscarArea, buscarPai);
  // Kept in a member because the places not visited are worked out from it only after the preview
  // is accepted.
  candidatos_ = std::move(r.Candidatos);
  paradas_ = r.Paradas;

  aguarde_->SetMensagem("Processando Relatório");
  // Writes one line to cdsReferencia_. It serves twice: for the lines of the report now, and for
  // the places not visited after the preview's OK.
  const auto gravar = [&](const vv::TLinhaVisitaVeiculo& l) {
    cdsReferencia_.Acrescentar();
    cdsReferencia_.DefinirValor("CODIGO", l.Codigo);
    cdsReferencia_.DefinirValor("CODIGOVEICULO", e.CodigoVeiculo);
    cdsReferencia_.DefinirValor("CODIGOREFERENCIA", l.Lugar.Codigo);
    cdsReferencia_.DefinirValor("CODIGOEVENTO", l.Codigo);
    cdsReferencia_.DefinirValor("REFERENCIA", vv::Cortado(l.Referencia, 250));
    cdsReferencia_.DefinirValor("CHAVEESTRANGEIRA", vv::Cortado(l.ChaveEstrangeira, 64));
    cdsReferencia_.DefinirValor("ENDERECO", vv::Cortado(l.Endereco, 250));
    cdsReferencia_.DefinirValor("OBSERVACAO", vv::Cortado(l.Observacao, 250));
    // Back to millionths of a degree. Rounding is needed because the product may come out a hair
    // below the whole number, and a plain cast would lose one unit.
    cdsReferencia_.DefinirValor("LATITUDE", static_cast<long long>(std::llround(l.Latitude * 1e6)));
    cdsReferencia_.DefinirValor("LONGITUDE", static_cast<long long>(std::llround(l.Longitude * 1e6)));
    cdsReferencia_.DefinirValor("RAIO", l.Raio);
    cdsReferencia_.DefinirValor("CHEGADA", l.Chegada);
    cdsReferencia_.DefinirValor("SAIDA", l.Saida);
    cdsReferencia_.DefinirValor("CUMPRIDA", l.Cumprida);
    cdsReferencia_.DefinirValor("VISITA", l.Visita);
    // A zero type is stored as an empty text, which lblSaidaFmt tests to blank the departure.
    cdsReferencia_.DefinirValor("TIPO", l.Tipo ? std::string(1, l.Tipo) : std::string());
    cdsReferencia_.DefinirValor("INTERVALO", l.Intervalo);
    cdsReferencia_.DefinirValor("DISTANCIA", l.Distancia.value_or(0));
    cdsReferencia_.DefinirValor("PERMANENCIA_FILTRO", l.PermanenciaFiltro);
    // Rows not visited leave these four texts unset.
    if (l.Cumprida) {
      cdsReferencia_.DefinirValor("INCONFORMIDADE", vv::TextoIntervalo(l.Distancia.value_or(0), l.Intervalo));
      cdsReferencia_.DefinirValor("CHEGADA_FMT", vv::MomentoVisitaVeiculo(l.Chegada));
      cdsReferencia_.DefinirValor("SAIDA_FMT", vv::MomentoVisitaVeiculo(l.Saida));
      // A departure of 0 means none was recorded, so there is no stay to format.
      cdsReferencia_.DefinirValor("PERMANENCIA", l.Saida > 0 ? vv::PermanenciaVeiculo(l.Chegada, l.Saida) : "");
    }
    cdsReferencia_.Gravar();
  };
  for (const auto& l : r.Linhas) gravar(l);
  if (cdsReferencia_.Vazia()) {
    // Hidden before the message appears, so the waiting window does not stand over it; the guard's
    // second Esconder comes on return.
    aguarde_->Esconder();
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  tabelas::OpcoesIndice o;
  // Descending order puts the visited rows (true) before the others, then come arrival and name.
  // The section titles in ImprimirRelatorio depend on this grouping, and rows added later fall
  // into the same order.
  o.CamposDescendentes = "CUMPRIDA";
  cdsReferencia_.AdicionarIndice("idxReferenciaChegada", "CODIGOVEICULO;CUMPRIDA;CHEGADA;REFERENCIA", o);
  cdsReferencia_.DefinirIndice("idxReferenciaChegada");

  // The preview; the print only after its OK.
  auto preview = new TfrmRelatorioPreview(this, dm_, "frmRelatorioVisitasVeiculos");
  // The object must survive its own closing, because PermanenciaMinima is read from it after
  // Exibir returns. As a child of this screen it is destroyed with it.
  preview->setAttribute(Qt::WA_DeleteOnClose, false);
  preview->Preparar(cdsReferencia_);
  preview->DataHoraInicio = e.DataHoraInicial;
  preview->DataHoraFim = e.DataHoraFinal;
  preview->DefinirHistoricoLido(e.CodigoVeiculo, static_cast<int32_t>(dispositivo), e.DataHoraInicial, e.DataHoraFinal,
                                std::move(historico));
  preview->FiltrarPermanencia = cbFiltraPermanencia->isChecked();
  // The minimum stay as a fraction of a day, 00:30:00 being 0.0208, and 0 when the filter is off.
  preview->PermanenciaMinima = cbFiltraPermanencia->isChecked() ? LerHora(Texto(edtPermanencia)).value_or(0) : 0;
  // These remain empty when the operation query is closed or does not contain the operation.
  std::string modo, refBaixa, cliBaixa;
  if (qryOperacao_.Ativa() && qryOperacao_.Localizar("CODIGO", {Valor(static_cast<long long>(operacao))})) {
    modo = Texto(qryOperacao_.ValorCampo("MODO_VISUALIZACAO_CLIENTES"));
    refBaixa = Texto(qryOperacao_.ValorCampo("REFERENCIAS_VISUALIZARBAIXA"));
    cliBaixa = Texto(qryOperacao_.ValorCampo("CLIENTES_VISUALIZARBAIXA"));
  }
  // Customers by itinerary with itineraries chosen: the map shows those itineraries' customers and
  // references instead of the operation's.
  if (crbItinerario->isChecked() && e.Regioes->GetCount() > 0) {
    std::vector<int32_t> itinerarios;
    for (int i = 0; i < e.Regioes->GetCount(); ++i) itinerarios.push_back(e.Regioes->GetItems(i));
    // An unreadable date gives 0, and the weekday is then 0 as well. Otherwise the day numbered
    // from Sunday = 1 is shifted: Sunday gives (1 + 5) % 7 + 1 = 7 and Monday gives (2 + 5) % 7 +
    // 1 = 1.
    const TDateTime dia = LerData(Texto(edtDataVisita)).value_or(0);
    // ISO weekday: 1 Monday to 7 Sunday.
    const int semana = dia > 0 ? (plataforma::DiaDaSemana(dia) + 5) % 7 + 1 : 0;
    preview->SetParametros(cbxPeriodoVisita->currentIndex() >= 0 ? cbxPeriodoVisita->currentData().toInt() : 0, semana,
                           dia, true, std::move(itinerarios));
  }
  preview->AdicionarVeiculo(e.Identificador, e.CodigoVeiculo, operacao, e.OperadorPadrao, e.TempoLigarTrajeto,
                            e.TempoParada, false, TipoClienteSelecionado(), cliBaixa, refBaixa, modo);
  preview->btnOk->setEnabled(!cdsReferencia_.Vazia());
  // Legend, number and left position form one set that the print handlers read. They describe the
  // unfiltered report here and are replaced together below when a minimum stay applies.
  legendaParadas_ = "Qtd. Total de Parada(s) :";
  valorParadas_ = QString::number(paradas_);
  esquerdaParadas_ = 43;
  aguarde_->Esconder();
  // Logged before the preview opens, so the time the user spends in it is not counted.
  dm_.Log().AdicionarFmt("O relatório de veículos no período de (%s) e (%s) demorou: (%s)", false, stDebug,
                         plataforma::FormatDateTime("dd/mm/yyyy hh:nn:ss", e.DataHoraInicial),
                         plataforma::FormatDateTime("dd/mm/yyyy hh:nn:ss", e.DataHoraFinal),
                         plataforma::FormatDateTime("hh:nn:ss", plataforma::Agora() - inicioRelatorio));
  // Pops the wait cursor so the preview shows normal cursors. The push after Exibir puts one back
  // for the guard to pop, keeping pushes and pops equal.
  QGuiApplication::restoreOverrideCursor();
  const bool ok = preview->Exibir();
  QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  if (!ok) return;

  // Places of the chosen itineraries not visited.
  if (regioes_ == &qryClientesPorItinerario_ && !regioes_->Vazia() && e.Regioes->GetCount() > 0) {
    // A filter left on could hide the rows that are about to be added.
    cdsReferencia_.DefinirFiltrado(false);
    for (const auto& l : vv::LugaresNaoVisitados(candidatos_)) gravar(l);
  }
  if (cbFiltraPermanencia->isChecked()) {
    // Lets through stays of at least the minimum, rows without a departure (SAIDA = 0) and rows of
    // type 'A', whatever their stay. The limit is read back from the preview and compared as a
    // date-time text.
    const std::string filtro =
        fmt::format("CODIGOVEICULO={} AND ((PERMANENCIA_FILTRO >= {}) OR (SAIDA = 0) OR (TIPO = 'A'))", e.CodigoVeiculo,
                    tabelas::Citar(plataforma::FormatDateTime("dd/mm/yyyy hh:nn:ss", preview->PermanenciaMinima)));
    cdsReferencia_.DefinirFiltro(filtro);
    cdsReferencia_.DefinirFiltrado(true);
    legendaParadas_ = "Qtd. Total de Parada(s) superior(es) a " + edtPermanencia->text() + " : ";
    esquerdaParadas_ = 84;
    // Has to come after the filter is on: the number is now the count of rows that pass it, not
    // paradas_.
    valorParadas_ = QString::number(cdsReferencia_.QuantidadeRegistros());
  } else {
    // Removes a filter that an earlier report with a minimum stay may have left on the table.
    cdsReferencia_.DefinirFiltrado(false);
  }
  ImprimirRelatorio();
}

// Binds the two filled tables to the report layout and registers the handlers that compute its
// texts. Handlers are tied to the layout by name, so renaming something in the layout means
// changing the string here. It needs a selected vehicle and both tables ready.
void TfrmRelatorioVisitasVeiculos::ImprimirRelatorio() {
  const sdb::TVeiculosPeriodo& e = *Entrada();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioVisitasVeiculos", "pprRelatorioReferencia");
  // In day mode only the start date appears, so a period from 22:00 to 06:00 is named after the
  // day it begins.
  const QString documento =
      crbPeriodoVisita->isChecked()
          ? QString("Relatório de %1")
                .arg(QString::fromStdString(plataforma::FormatDateTime("dd-mm-yyyy", e.DataHoraInicial)))
          : QString("Relatório de %1 até %2")
                .arg(QString::fromStdString(plataforma::FormatDateTime("dd-mm-yyyy", e.DataHoraInicial)),
                     QString::fromStdString(plataforma::FormatDateTime("dd-mm-yyyy", e.DataHoraFinal)));
  rel->DefinirNomeDocumento(documento);
  cdsVeiculo_.Primeiro();
  cdsReferencia_.Primeiro();
  rel->VincularPipeline("pplRelatorioVeiculos", cdsVeiculo_);
  rel->VincularPipeline("pplRelatorioReferencias", cdsReferencia_);
  // Cleared for each print, since the previous one may have set it.
  rodapeDistancia_ = false;
  // The handlers are stored in the report itself, so they capture a bare pointer to it and not the
  // owning one.
  auto* r = rel.get();
  const auto campo = [r](const char* c) { return r->Campo("pplRelatorioReferencias", c); };
  // The visited and not visited titles print once, where the rows change from one to the other.
  auto titulo = std::make_shared<QString>();
  rel->Registrar("pprRelatorioReferenciaBeforePrint", [this, r, titulo](TEvento&) {
    titulo->clear();
    logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); });
  });
  const auto periodo = [r](const char* c) {
    const double v = r->Campo("pplRelatorioVeiculos", c).toDouble();
    return QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy - hh:nn", v));
  };
  rel->Registrar("pplblPeriodoAnalisadoIniGetText", [periodo](TEvento& ev) { ev.Texto = periodo("DATAHORA_INICIAL"); });
  // In day mode the name of the chosen period follows the end time in brackets.
  rel->Registrar("pplblPeriodoAnalisadoFimGetText", [this, periodo](TEvento& ev) {
    ev.Texto = periodo("DATAHORA_FINAL");
    if (crbPeriodoVisita->isChecked()) ev.Texto += QString("   [%1]").arg(cbxPeriodoVisita->currentText());
  });
  rel->Registrar("ppGroupHeaderBand1BeforePrint",
                 [this](TEvento& ev) { ev.Visivel = crbOrdemCronologica->isChecked() && !cdsReferencia_.Vazia(); });
  rel->Registrar("lblTotalPercorridoGetText", [r](TEvento& ev) {
    // Metres up to 999, kilometres with two decimals from 1000: 850 prints as metres and 12500 as
    // 12.5 km with its second decimal.
    const double v = r->Campo("pplRelatorioVeiculos", "TOTAL_PERCORRIDO").toDouble();
    ev.Texto = QString::fromStdString(v >= 1000 ? plataforma::FormatFloat("#.00 km", v / 1000)
                                                : plataforma::FormatFloat("0 m", v));
  });
  rel->Registrar("pplblQtdParadasGetText", [this](TEvento& ev) { ev.Texto = legendaParadas_; });
  // The number is moved to the left position chosen with its legend, because the minimum-stay
  // legend is longer and needs more room.
  rel->Registrar("pplblQtdTotalParadasGetText", [this](TEvento& ev) {
    ev.Texto = valorParadas_;
    ev.Retangulo.moveLeft(esquerdaParadas_);
  });
  // Prints a title only when vehicle plus CUMPRIDA differs from the last one seen. For vehicle 7
  // the first "7True" row gets the visited title, later ones get none, and the first "7False" row
  // gets the other title. Rows must arrive grouped, which the index ensures.
  rel->Registrar("pplblReferenciasGetText", [campo, titulo](TEvento& ev) {
    const QString grupo = campo("CODIGOVEICULO") + campo("CUMPRIDA");
    ev.Texto = grupo == *titulo              ? QString()
               : campo("CUMPRIDA") == "True" ? "Clientes Visitados (OK):"
                                             : "Clientes Não Visitados:";
    *titulo = grupo;
  });
  rel->Registrar("ghbReferenciasBeforePrint", [](TEvento&) {});
  // The foreign key is appended after a dash only when there is one.
  rel->Registrar("lblNomeReferenciaGetText", [campo](TEvento& ev) {
    const QString chave = campo("CHAVEESTRANGEIRA");
    ev.Texto = chave.isEmpty() ? campo("REFERENCIA") : campo("REFERENCIA") + " - " + chave;
  });
  // The footer band belongs to visited rows and is suppressed for the others.
  rel->Registrar("gfbReferenciaBeforePrint", [campo](TEvento& ev) { ev.Visivel = campo("CUMPRIDA") == "True"; });
  rel->Registrar("pplblEnderecoReferenciaGetText", [campo](TEvento& ev) {
    ev.Texto = QString::fromStdString(vv::Reticencias(campo("ENDERECO").toStdString(), 85));
  });
  // Looks at each printed text for the "(*)" mark. Once seen, the flag stays set until the next
  // print, and the footnote below appears only if it is set by the time that label is printed.
  rel->Registrar("ppDBText7GetText", [this](TEvento& ev) {
    if (!rodapeDistancia_ && ev.Texto.contains("(*)")) rodapeDistancia_ = true;
  });
  rel->Registrar("pplblObservacaoDistanciaGetText", [this](TEvento& ev) {
    ev.Texto = rodapeDistancia_ ? "(*) Para obter a distância baixar antes o histórico de rastreamento" : "";
  });
  rel->Registrar("ppDBText9GetText", [campo](TEvento& ev) {
    const QString m = campo("MOTORISTA");
    ev.Texto = m.isEmpty() ? "             :" : m + " :";
  });
  // Rows stored without a type show no departure, even if SAIDA_FMT has a text.
  rel->Registrar("lblSaidaFmtGetText", [campo](TEvento& ev) {
    if (campo("TIPO").isEmpty()) ev.Texto.clear();
  });
  // Comes last, when the tables are bound and every handler is registered.
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

// Stores the checked region kind under the keys the constructor reads. A failure to write is only
// logged, so it does not stop the screen from closing.
void TfrmRelatorioVisitasVeiculos::FormClose() {
  try {
    auto ini = dm_.AbrirArquivoConfiguracao();
    ini->GravarBooleano(kSecao, "Area", crbArea->isChecked());
    ini->GravarBooleano(kSecao, "Roteiro", crbRoteiro->isChecked());
    ini->GravarBooleano(kSecao, "Itinerario", crbItinerario->isChecked());
    ini->SalvarSeModificado();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioVisitasVeiculos.FormClose", false);
  }
  // Released with the close; if the screen is used again, the next report creates a new one.
  aguarde_.reset();
}

// Saves the settings before the base class handles the closing.
void TfrmRelatorioVisitasVeiculos::closeEvent(QCloseEvent* e) {
  FormClose();
  TfrmFormSkin::closeEvent(e);
}

}  // namespace cliente
