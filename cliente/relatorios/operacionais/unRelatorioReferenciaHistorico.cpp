/*
 * Lets the dispatcher tick vehicles, give each one its own period and its own areas or routes, and
 * prints their visits as a banded report. The vehicle grid's current row decides which entry of
 * selecao_ the panel shows and edits, and the grids draw their ticks from that selection. Printing
 * copies the entries into a server request, turns the answer into four local tables and binds
 * these to the layout, whose callbacks decide texts, images and visibility while it prints. While
 * mostrando_ is set, control changes come from showing an entry and must not be written back into
 * it.
 */
#include "cliente/relatorios/operacionais/unRelatorioReferenciaHistorico.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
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
#include <optional>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uHistoricoReferencias.h"
#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"
#include "cliente/relatorios/operacionais/uTextosVisitas.h"
#ifdef NORVALE_IMAGENS_ALARMES
#include "cliente/relatorios/operacionais/unGerarImagensAlarmes.h"
#endif
#include "plataforma/base/datahora.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
namespace vv = visitas;
using relatorios::LerData;
using relatorios::LerHora;
using relatorios::TextoHora;
using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

constexpr const char* kSecao = "RelatorioVisitaVeiculo";
// The report service counts an entry after two minutes at the place.
constexpr int32_t kTempoConsiderarEntrada = 2;

// These overloads turn a null field into an empty text or a zero, so a missing column value never
// reaches ComoTexto, ComoInteiro or ComoDecimal. The price is that a null and a real zero look the
// same to the callers; where the difference matters, as with the alarm's COR, the code asks Nulo()
// itself.
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
int64_t Inteiro(const Valor& v) { return v.Nulo() ? 0 : v.ComoInteiro(); }
double Decimal(const Valor& v) { return v.Nulo() ? 0 : v.ComoDecimal(); }
std::string Texto(const QLineEdit* e) { return e->text().trimmed().toStdString(); }

// "(CNPJ : n Street, 12 District  City - UF)", each part only when given.
std::string EnderecoReferencia(const sdb::TDadosReferencia& d) {
  // A street "Rua A" with number 12, district "Centro", city "Recife" and state "PE" gives "(Rua
  // A, 12 Centro  Recife - PE)". A number of zero or less is left out together with its comma, and
  // with no part at all the result is empty instead of "()", so the report prints no stray
  // brackets.
  std::string r;
  if (!d.CNPJ.empty()) r += fmt::format("CNPJ : {} ", d.CNPJ);
  if (!d.Endereco.empty()) r += fmt::format("{}{} ", d.Endereco, d.Numero > 0 ? ", " + std::to_string(d.Numero) : "");
  if (!d.Bairro.empty()) r += d.Bairro + " ";
  if (!d.Cidade.empty() || !d.UF.empty()) r += fmt::format(" {} - {}", d.Cidade, d.UF);
  return r.empty() ? r : "(" + r + ")";
}

}  // namespace

// The queries are only bound to the report adapter here; they open later, the vehicles in
// cbxOperacoesChange, the areas or routes in crbAreaClick when first needed. The body builds the
// controls, then the local tables, then loads the lists, and connects the signals last, so that
// filling in the initial values does not run the handlers.
TfrmRelatorioReferenciaHistorico::TfrmRelatorioReferenciaHistorico(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioReferenciaHistorico"),
      dm_(dm),
      qryPeriodoVisita_("PeriodosEmpresa", dm.RemoteAdapterRelatorios()),
      qryMostrarVeiculos_("VisitasVeiculos.Veiculos", dm.RemoteAdapterRelatorios()),
      qryOperacaoAreas_("VisitasVeiculos.AreasOperacao", dm.RemoteAdapterRelatorios()),
      qryOperacaoRotas_("VisitasVeiculos.RotasOperacao", dm.RemoteAdapterRelatorios()) {
  setWindowTitle("Relatório de Visitas por Histórico de Veículo");
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(new QLabel("Selecione a Operação", this));
  cbxOperacoes = new QComboBox(this);
  cbxOperacoes->setObjectName("cbxOperacoes");
  cbxOperacoes->addItem("TODAS", 0);
  raiz->addWidget(cbxOperacoes);
  // Answers whether a row carries a tick, straight from selecao_, so nothing is stored in the
  // table. Grid rows count from 0 and table records from 1, hence linha + 1: row 0 is record 1.
  // The range checks matter because the table is closed and reopened whenever the operation
  // changes.
  grdVeiculos = relatorios::NovaGradeMarcacao(this, [this](int linha) {
    const int c = qryMostrarVeiculos_.IndiceCampo("CODIGOVEICULO");
    if (c < 0 || linha < 0 || linha >= qryMostrarVeiculos_.QuantidadeRegistros()) return false;
    auto& s = const_cast<vv::TSelecaoHistorico&>(selecao_);
    return s.Entrada(static_cast<int32_t>(Inteiro(qryMostrarVeiculos_.ValorNaLinha(linha + 1, c)))) != nullptr;
  });
  grdVeiculos->setObjectName("grdVeiculos");
  raiz->addWidget(grdVeiculos, 1);

  pnlConfig = new QWidget(this);
  pnlConfig->setObjectName("pnlConfig");
  auto* g = new QGridLayout(pnlConfig);
  const QString hoje = QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", plataforma::Agora()));
  crbPeriodoVisita = new QRadioButton("No dia de", pnlConfig);
  edtDataVisita = relatorios::NovoCampoMascara(pnlConfig, "edtDataVisita", "99/99/9999; ", hoje);
  cbxPeriodoVisita = new QComboBox(pnlConfig);
  cbxPeriodoVisita->setObjectName("cbxPeriodoVisita");
  edtHoraInicioVisita = relatorios::NovoCampoMascara(pnlConfig, "edtHoraInicioVisita", "99:99; ", "");
  edtHoraTerminoVisita = relatorios::NovoCampoMascara(pnlConfig, "edtHoraTerminoVisita", "99:99; ", "");
  g->addWidget(crbPeriodoVisita, 0, 0);
  g->addWidget(edtDataVisita, 0, 1);
  g->addWidget(cbxPeriodoVisita, 0, 2);
  g->addWidget(new QLabel("Das", pnlConfig), 0, 3);
  g->addWidget(edtHoraInicioVisita, 0, 4);
  g->addWidget(new QLabel("Até", pnlConfig), 0, 5);
  g->addWidget(edtHoraTerminoVisita, 0, 6);
  crbPeriodoDatas = new QRadioButton("No período de", pnlConfig);
  // The range fields start as today from 00:00 up to the moment the screen was opened. The hour of
  // the end is read once and does not follow the clock afterwards.
  edtDataInicial = relatorios::NovoCampoMascara(pnlConfig, "edtDataInicial", "99/99/9999; ", hoje);
  edtHoraInicial = relatorios::NovoCampoMascara(pnlConfig, "edtHoraInicial", "99:99; ", "00:00");
  edtDataFinal = relatorios::NovoCampoMascara(pnlConfig, "edtDataFinal", "99/99/9999; ", hoje);
  edtHoraFinal =
      relatorios::NovoCampoMascara(pnlConfig, "edtHoraFinal", "99:99; ",
                                   QString::fromStdString(plataforma::FormatDateTime("hh:nn", plataforma::Agora())));
  g->addWidget(crbPeriodoDatas, 1, 0);
  g->addWidget(edtDataInicial, 1, 1);
  g->addWidget(new QLabel("às ", pnlConfig), 1, 2);
  g->addWidget(edtHoraInicial, 1, 3);
  g->addWidget(new QLabel("Até", pnlConfig), 1, 4);
  g->addWidget(edtDataFinal, 1, 5);
  g->addWidget(new QLabel("às ", pnlConfig), 1, 6);
  g->addWidget(edtHoraFinal, 1, 7);
  crbArea = new QRadioButton("Clientes por Area", pnlConfig);
  crbArea->setObjectName("crbArea");
  crbRoteiro = new QRadioButton("Clientes por Roteiro", pnlConfig);
  crbRoteiro->setObjectName("crbRoteiro");
  auto* customizado = new QRadioButton("Customizado", pnlConfig);
  customizado->setEnabled(false);
  g->addWidget(crbArea, 2, 0);
  g->addWidget(crbRoteiro, 2, 1);
  g->addWidget(customizado, 2, 2);
  // The ticks here belong to the vehicle in the current row of the other grid, so the same region
  // row may be ticked for one vehicle and clear for the next. A disabled grid shows no ticks, and
  // regioes_ is tested because it points at nothing useful until crbAreaClick has chosen a table.
  grdTipoCliente = relatorios::NovaGradeMarcacao(pnlConfig, [this](int linha) {
    if (!regioes_ || !grdTipoCliente->isEnabled() || linha < 0 || linha >= regioes_->QuantidadeRegistros())
      return false;
    auto* e = const_cast<vv::TSelecaoHistorico&>(selecao_).Entrada(VeiculoAtual());
    if (!e) return false;
    const auto c = static_cast<int32_t>(Inteiro(regioes_->ValorNaLinha(linha + 1, regioes_->IndiceCampo("CODIGO"))));
    return std::find(e->Regioes.begin(), e->Regioes.end(), c) != e->Regioes.end();
  });
  grdTipoCliente->setObjectName("grdTipoCliente");
  g->addWidget(grdTipoCliente, 3, 0, 1, 8);
  pnlConfig->setEnabled(false);
  raiz->addWidget(pnlConfig, 1);
  crbOrdemCronologica = new QCheckBox("Mostrar Ordem Cronológica", this);
  crbOrdemCronologica->setChecked(true);
  raiz->addWidget(crbOrdemCronologica);
  crbMostrarImagensAlarmes = new QCheckBox("Mostrar Imagem dos Alarmes", this);
  crbMostrarImagensAlarmes->setObjectName("crbMostrarImagensAlarmes");
  raiz->addWidget(crbMostrarImagensAlarmes);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz, "Visualizar");

  // The selection column is calculated on the client and has to be there before the tables are
  // opened by crbAreaClick and cbxOperacoesChange. The click handlers recognise it by the name
  // SELECIONADO.
  for (auto* t : {&qryMostrarVeiculos_, &qryOperacaoAreas_, &qryOperacaoRotas_})
    t->AdicionarCampoCalculado(relatorios::CampoSelecao());
  // These four tables exist only to feed the layout's pipelines. The text widths declared here are
  // repeated as the limits given to Cortado in ImprimirResposta, so a change of one needs the
  // other: PLACA is 10 in both places, ARQUIVO 500.
  cdsVeiculo_.CriarLocal({{"CODIGOVEICULO", TipoCampo::Inteiro},
                          {"PLACA", TipoCampo::Texto, 10},
                          {"VEICULO", TipoCampo::Texto, 250},
                          {"MOTORISTA", TipoCampo::Texto, 250},
                          {"TOTAL_ALARMES", TipoCampo::Inteiro},
                          {"TOTAL_REF_OK", TipoCampo::Inteiro},
                          {"TOTAL_REF_NC", TipoCampo::Inteiro},
                          {"DATAHORA_INICIAL", TipoCampo::DataHora},
                          {"DATAHORA_FINAL", TipoCampo::DataHora},
                          {"TOTAL_PERCORRIDO", TipoCampo::Decimal}});
  cdsAlarme_.CriarLocal(
      {{"CODIGOVEICULO", TipoCampo::Inteiro}, {"DATAHORA", TipoCampo::DataHora}, {"ALARME", TipoCampo::Texto, 100}});
  cdsReferencia_.CriarLocal({{"CODIGOVEICULO", TipoCampo::Inteiro},
                             {"CODIGOREFERENCIA", TipoCampo::Inteiro},
                             {"REFERENCIA", TipoCampo::Texto, 250},
                             {"ENDERECO", TipoCampo::Texto, 125},
                             {"MOTORISTA", TipoCampo::Texto, 120},
                             {"CHEGADA", TipoCampo::DataHora},
                             {"SAIDA", TipoCampo::DataHora},
                             {"CUMPRIDA", TipoCampo::Booleano},
                             {"TIPO", TipoCampo::Texto, 1},
                             {"INCONFORMIDADE", TipoCampo::Texto, 250},
                             {"CHEGADA_FMT", TipoCampo::Texto, 15},
                             {"SAIDA_FMT", TipoCampo::Texto, 15},
                             {"PERMANENCIA", TipoCampo::Texto, 20}});
  cdsImagensAlarmes_.CriarLocal({{"CODIGOVEICULO", TipoCampo::Inteiro},
                                 {"CODIGOALARME", TipoCampo::Inteiro},
                                 {"ARQUIVO", TipoCampo::Texto, 500},
                                 {"ALARME", TipoCampo::Texto, 250},
                                 {"POSICAO", TipoCampo::Inteiro},
                                 {"DATAHORA", TipoCampo::Texto, 50}});
  // The image band pairs neighbouring rows, so the rows must come by vehicle and then by position,
  // whatever order they were added in.
  cdsImagensAlarmes_.AdicionarIndice("idxImagens", "CODIGOVEICULO;POSICAO");
  cdsImagensAlarmes_.DefinirIndice("idxImagens");
  // The rows are rebuilt for each print and are not sent back to a server, so there is no use in
  // keeping a change log of them.
  for (auto* t : {&cdsVeiculo_, &cdsAlarme_, &cdsReferencia_, &cdsImagensAlarmes_})
    t->DefinirRegistrarAlteracoes(false);

  // An error while loading is logged and the screen still opens; "TODAS" was added to the
  // operations before this block, so that list is never empty.
  try {
    auto ini = dm_.AbrirArquivoConfiguracao();
    // The last list kind chosen; routes unless areas were.
    (ini->LerBooleano(kSecao, "Area", false) ? crbArea : crbRoteiro)->setChecked(true);
    tabelas::Tabela operacoes("GUI_Operacoes", dm_.RemoteAdapterDB());
    operacoes.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    operacoes.Abrir();
    operacoes.OrdenarPor("DESCRICAO");
    for (operacoes.Primeiro(); !operacoes.Eof(); operacoes.Proximo())
      cbxOperacoes->addItem(QString::fromStdString(Texto(operacoes.ValorCampo("DESCRICAO"))),
                            static_cast<int>(Inteiro(operacoes.ValorCampo("CODIGO"))));
    // The visit periods of the whole company are read once. MostrarVeiculoAtual then narrows them
    // with a local filter to the operation of the vehicle shown, without another trip to the
    // server.
    qryPeriodoVisita_.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryPeriodoVisita_.Abrir();
    qryPeriodoVisita_.OrdenarPor("DESCRICAO");
    qryPeriodoVisita_.Primeiro();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioReferenciaHistorico.FormCreate", false);
  }
  crbPeriodoVisita->setChecked(true);
  crbAreaClick();
  QGuiApplication::restoreOverrideCursor();

  connect(cbxOperacoes, qOverload<int>(&QComboBox::activated), this, [this](int) { cbxOperacoesChange(); });
  connect(grdVeiculos, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdVeiculosCellClick(i.row(), i.column()); });
  for (auto* r : {crbPeriodoVisita, crbPeriodoDatas})
    connect(r, &QRadioButton::clicked, this, [this] { crbPeriodoVisitaClick(); });
  for (auto* r : {crbArea, crbRoteiro}) connect(r, &QRadioButton::clicked, this, [this] { crbAreaClick(); });
  // displayText keeps the mask's blanks, so a blank hour still has five characters and trims down
  // to ":"; that case is let through as not filled in. Something like 27:80 has the same length
  // but does not read as an hour, so the user is told, the focus returns to the field and the
  // entry keeps its former hours.
  for (auto* e : {edtHoraInicial, edtHoraFinal})
    connect(e, &QLineEdit::editingFinished, this, [this, e] {
      if (e->displayText().size() == 5 && e->displayText().trimmed() != ":" && !LerHora(Texto(e))) {
        Mensagem("A hora informada é uma hora inválida", this);
        e->setFocus();
        return;
      }
      AplicarDatas();
    });
  // textChanged fires at each keystroke, so half-typed dates pass through here. The entry is
  // touched only once both dates read as real ones; until then it keeps its last period.
  for (auto* e : {edtDataInicial, edtDataFinal})
    connect(e, &QLineEdit::textChanged, this, [this] {
      if (crbPeriodoDatas->isChecked() && LerData(Texto(edtDataInicial)) && LerData(Texto(edtDataFinal)))
        AplicarDatas();
    });
  connect(edtDataVisita, &QLineEdit::textChanged, this, [this] { AplicarDia(); });
  for (auto* e : {edtHoraInicioVisita, edtHoraTerminoVisita})
    connect(e, &QLineEdit::editingFinished, this, [this] { AplicarDia(); });
  connect(grdTipoCliente, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdTipoClienteCellClick(i.row(), i.column()); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
  // Choosing an item by code does not emit activated, so the first list of vehicles has to be
  // loaded by this direct call, with "TODAS" selected.
  cbxOperacoesChange();
}

TfrmRelatorioReferenciaHistorico::~TfrmRelatorioReferenciaHistorico() {
  // The alarm map images of the program's image folder go with the screen; no other file.
  try {
    relalarmes::ApagarImagensAlarmes(dm_.Opcoes().PastaPrograma / "Temp");
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioReferenciaHistorico.FormDestroy", false);
  }
  // The members that own the models are destroyed before the base class deletes the child widgets.
  // Letting the grids go of their models first keeps the views from outliving what they point to.
  // The images could not be deleted sooner, since the layout's callbacks read them from disk while
  // it prints.
  grdVeiculos->setModel(nullptr);
  grdTipoCliente->setModel(nullptr);
}

// Gives the code of the vehicle in the grid's current row, or 0 when there is no current row, the
// column is unknown or the row lies beyond the records. Most handlers use it to find the entry to
// change, so what they edit follows the current row and not the last tick.
int32_t TfrmRelatorioReferenciaHistorico::VeiculoAtual() const {
  const QModelIndex i = grdVeiculos->currentIndex();
  const int c = qryMostrarVeiculos_.IndiceCampo("CODIGOVEICULO");
  if (!i.isValid() || c < 0 || i.row() >= qryMostrarVeiculos_.QuantidadeRegistros()) return 0;
  return static_cast<int32_t>(Inteiro(qryMostrarVeiculos_.ValorNaLinha(i.row() + 1, c)));
}

// Takes a snapshot of the panel for selecao_, which thereby needs to know nothing about widgets. A
// date or hour that cannot be read becomes 0 instead of an error, and so does the period code when
// the combo has no current item; callers that need a real date must check it before calling.
vv::TControlesPeriodo TfrmRelatorioReferenciaHistorico::Controles() const {
  vv::TControlesPeriodo c;
  c.NoDia = crbPeriodoVisita->isChecked();
  c.DataVisita = LerData(Texto(edtDataVisita)).value_or(0);
  c.HoraInicioVisita = LerHora(Texto(edtHoraInicioVisita)).value_or(0);
  c.HoraTerminoVisita = LerHora(Texto(edtHoraTerminoVisita)).value_or(0);
  c.PeriodoVisita = cbxPeriodoVisita->currentIndex() >= 0 ? cbxPeriodoVisita->currentData().toInt() : 0;
  c.DataInicial = LerData(Texto(edtDataInicial)).value_or(0);
  c.HoraInicial = LerHora(Texto(edtHoraInicial)).value_or(0);
  c.DataFinal = LerData(Texto(edtDataFinal)).value_or(0);
  c.HoraFinal = LerHora(Texto(edtHoraFinal)).value_or(0);
  c.Area = crbArea->isChecked();
  return c;
}

// Reloads the vehicles of the chosen operation; code 0, "TODAS", adds no condition and so brings
// those of all operations the server returns for this user and company. selecao_ is not cleared,
// so vehicles ticked under one operation stay in the report after switching to another, even
// though the grid no longer lists them.
void TfrmRelatorioReferenciaHistorico::cbxOperacoesChange() {
  if (cbxOperacoes->currentIndex() < 0) {
    Mensagem("Selecione uma operação", this);
    return;
  }
  const int operacao = cbxOperacoes->currentData().toInt();
  // The view points to the model and the model to the table, so they are taken apart in that order
  // before the table is closed. Closing first would leave the grid painting rows from a table that
  // has none.
  grdVeiculos->setModel(nullptr);
  modeloVeiculos_.reset();
  qryMostrarVeiculos_.Fechar();
  // Conditions stay on the table from one opening to the next. Without clearing them, going from
  // operation 3 to operation 5 would ask for vehicles that belong to both.
  qryMostrarVeiculos_.LimparCondicoes();
  qryMostrarVeiculos_.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  qryMostrarVeiculos_.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  // One operation's vehicles: the typed code as the one server-side condition.
  if (operacao > 0)
    qryMostrarVeiculos_.AdicionarCondicao("CODIGOOPERACAO", tabelas::OperadorWhere::Igual, Valor(operacao));
  qryMostrarVeiculos_.Abrir();
  qryMostrarVeiculos_.OrdenarPor("VEICULO");
  qryMostrarVeiculos_.Primeiro();
  modeloVeiculos_ = std::make_unique<ModeloTabela>(qryMostrarVeiculos_);
  relatorios::MostrarGradeMarcacao(*grdVeiculos, *modeloVeiculos_, qryMostrarVeiculos_);
  // A view creates a new selection model whenever it is given a model, so the earlier connection
  // went with the old one and must be made again after each reload. The direct call that follows
  // brings the panel in line with the new list even if no row change is signalled.
  connect(grdVeiculos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { MostrarVeiculoAtual(); });
  MostrarVeiculoAtual();
}

// A click outside the tick column only moves the current row. For a click on the tick, the row is
// made current first, because the panel and VeiculoAtual both depend on it, and only then is the
// selection changed.
void TfrmRelatorioReferenciaHistorico::grdVeiculosCellClick(int linha, int coluna) {
  if (!modeloVeiculos_ || modeloVeiculos_->Campo(coluna) != "SELECIONADO" || linha < 0 ||
      linha >= qryMostrarVeiculos_.QuantidadeRegistros())
    return;
  grdVeiculos->setCurrentIndex(modeloVeiculos_->index(linha, coluna));
  auto v = [&](const char* campo) {
    return qryMostrarVeiculos_.ValorNaLinha(linha + 1, qryMostrarVeiculos_.IndiceCampo(campo));
  };
  vv::TVeiculoSelecionado s;
  s.CodigoVeiculo = static_cast<int32_t>(Inteiro(v("CODIGOVEICULO")));
  s.CodigoOperacao = static_cast<int32_t>(Inteiro(v("CODIGOOPERACAO")));
  s.Descricao = Texto(v("VEICULO"));
  s.Placa = Texto(v("PLACA"));
  // The panel's present values go along as settings for the vehicle. MostrarVeiculoAtual leaves
  // the controls alone when the row has no entry, so a vehicle ticked for the first time is
  // offered what was last shown, for instance the period just set for the vehicle before it.
  selecao_.Alternar(s, Controles());
  MostrarVeiculoAtual();
  // The ticks are worked out while painting, so a change in selecao_ sends no signal from the
  // models. Both grids have to be told to repaint.
  grdVeiculos->viewport()->update();
  grdTipoCliente->viewport()->update();
}

// Copies the entry of the current vehicle into the controls. Without an entry the panel is only
// disabled and keeps its former contents, which grdVeiculosCellClick relies on.
void TfrmRelatorioReferenciaHistorico::MostrarVeiculoAtual() {
  const vv::TVeiculoSelecionado* e = selecao_.Entrada(VeiculoAtual());
  pnlConfig->setEnabled(e != nullptr);
  if (!e) return;
  // Showing never writes into the entry.
  mostrando_ = true;
  // A visit period code of -1 marks an entry set by a free range of dates. Any other value means a
  // single day, with one date field taken from the start moment and the two hours taken from the
  // start and end moments.
  if (e->CodigoPeriodoVisita == -1) {
    crbPeriodoDatas->setChecked(true);
    edtDataInicial->setText(QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", e->DataHoraInicial)));
    edtHoraInicial->setText(QString::fromStdString(TextoHora(e->DataHoraInicial)));
    edtDataFinal->setText(QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", e->DataHoraFinal)));
    edtHoraFinal->setText(QString::fromStdString(TextoHora(e->DataHoraFinal)));
  } else {
    crbPeriodoVisita->setChecked(true);
    edtDataVisita->setText(QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", e->DataHoraInicial)));
    edtHoraInicioVisita->setText(QString::fromStdString(TextoHora(e->DataHoraInicial)));
    edtHoraTerminoVisita->setText(QString::fromStdString(TextoHora(e->DataHoraFinal)));
  }
  if (e->TipoCliente == "A") crbArea->setChecked(true);
  if (e->TipoCliente == "R") crbRoteiro->setChecked(true);
  // setChecked does not emit clicked, so the list of areas or routes must be switched by hand. As
  // mostrando_ is set, the call changes the grid but leaves the entry's list kind as it was.
  crbAreaClick();
  const bool dia = crbPeriodoVisita->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{edtDataVisita, cbxPeriodoVisita, edtHoraInicioVisita,
                                                    edtHoraTerminoVisita, grdTipoCliente})
    w->setEnabled(dia);
  for (QWidget* w : {edtDataInicial, edtHoraInicial, edtDataFinal, edtHoraFinal}) w->setEnabled(!dia);
  // The visit periods of the vehicle's operation.
  {
    // Refilling the combo would otherwise signal a change of index for the clear, the first item
    // added and the final choice, none of them made by the user.
    const QSignalBlocker b(cbxPeriodoVisita);
    cbxPeriodoVisita->clear();
    // For an entry of operation 12 the filter reads "CODIGOOPERACOES = 12". It stays in force on
    // the table until another vehicle with an entry is shown.
    qryPeriodoVisita_.DefinirFiltro(fmt::format("CODIGOOPERACOES = {}", e->CodigoOperacao));
    qryPeriodoVisita_.DefinirFiltrado(true);
    for (qryPeriodoVisita_.Primeiro(); !qryPeriodoVisita_.Eof(); qryPeriodoVisita_.Proximo())
      cbxPeriodoVisita->addItem(QString::fromStdString(Texto(qryPeriodoVisita_.ValorCampo("DESCRICAO"))),
                                static_cast<int>(Inteiro(qryPeriodoVisita_.ValorCampo("CODIGO"))));
    // Codes below 1 stand for no chosen period and fall on the first item. findData gives -1 for a
    // code that is not in this operation's list, which is raised to 0 as well; only an empty combo
    // ends with index -1, which Controles then reads as code 0.
    const int i = e->CodigoPeriodoVisita >= 1 ? cbxPeriodoVisita->findData(e->CodigoPeriodoVisita) : 0;
    cbxPeriodoVisita->setCurrentIndex(cbxPeriodoVisita->count() ? std::max(i, 0) : -1);
  }
  mostrando_ = false;
  grdTipoCliente->viewport()->update();
}

// Runs only on a real click, since setChecked emits no clicked signal; MostrarVeiculoAtual repeats
// the enabling for that reason. After it, the entry is rewritten from the fields of the chosen
// mode, so the switch counts at once without a field being edited.
void TfrmRelatorioReferenciaHistorico::crbPeriodoVisitaClick() {
  const bool dia = crbPeriodoVisita->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{edtDataVisita, cbxPeriodoVisita, edtHoraInicioVisita,
                                                    edtHoraTerminoVisita, grdTipoCliente})
    w->setEnabled(dia);
  for (QWidget* w : {edtDataInicial, edtHoraInicial, edtDataFinal, edtHoraFinal}) w->setEnabled(!dia);
  if (dia)
    AplicarDia();
  else
    AplicarDatas();
}

// Does nothing while an entry is being shown: MostrarVeiculoAtual sets the fields one after
// another, and the first setText would otherwise store a mix of this vehicle's new date and the
// previous vehicle's other fields.
void TfrmRelatorioReferenciaHistorico::AplicarDatas() {
  if (mostrando_ || !crbPeriodoDatas->isChecked()) return;
  selecao_.AplicarDatas(VeiculoAtual(), Controles());
}

// Called at each change of the date field, so an incomplete date is dropped here and the entry
// keeps its last valid day. The region grid is repainted because its ticks are read from the entry
// that has just been changed.
void TfrmRelatorioReferenciaHistorico::AplicarDia() {
  if (mostrando_ || !crbPeriodoVisita->isChecked() || !LerData(Texto(edtDataVisita))) return;
  selecao_.AplicarDia(VeiculoAtual(), Controles());
  grdTipoCliente->viewport()->update();
}

// Switches the lower grid between areas and routes. Each table is opened the first time it is
// wanted and stays open, so later switches cost no server call. The same rows serve all vehicles,
// because the ticks come from the entry and not from the table.
void TfrmRelatorioReferenciaHistorico::crbAreaClick() {
  regioes_ = crbArea->isChecked() ? &qryOperacaoAreas_ : &qryOperacaoRotas_;
  try {
    if (!regioes_->Ativa()) {
      regioes_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      regioes_->Abrir();
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioReferenciaHistorico.crbAreaClick", false);
    return;
  }
  // The grid is detached before the assignment below destroys the old model. The new one refers to
  // the table that regioes_ now points to, and both must change together, since the click handler
  // takes the row from one and the column name from the other.
  grdTipoCliente->setModel(nullptr);
  modeloRegioes_ = std::make_unique<ModeloTabela>(*regioes_);
  relatorios::MostrarGradeMarcacao(*grdTipoCliente, *modeloRegioes_, *regioes_);
  if (!mostrando_) selecao_.TipoLista(VeiculoAtual(), crbArea->isChecked());
}

void TfrmRelatorioReferenciaHistorico::grdTipoClienteCellClick(int linha, int coluna) {
  if (!regioes_ || !modeloRegioes_ || modeloRegioes_->Campo(coluna) != "SELECIONADO" || linha < 0 ||
      linha >= regioes_->QuantidadeRegistros())
    return;
  selecao_.AlternarRegiao(
      VeiculoAtual(),
      static_cast<int32_t>(Inteiro(regioes_->ValorNaLinha(linha + 1, regioes_->IndiceCampo("CODIGO")))));
  grdTipoCliente->viewport()->update();
}

// Turns the selection into the server's request, one item per entry, including vehicles of
// operations no longer listed in the grid. The service and its answer are kept apart from the
// printing, which ImprimirResposta does from the answer alone and the entries of selecao_.
void TfrmRelatorioReferenciaHistorico::btnImprimirClick() {
  if (selecao_.Entradas().empty()) {
    Mensagem("Selecione pelo menos um veículo para visualizar o relatório", this);
    return;
  }
  sdb::ListaVeiculosHistorico lista;
  for (const auto& s : selecao_.Entradas()) {
    auto& e = lista.Add();
    e.CodigoVeiculo = s.CodigoVeiculo;
    e.Descricao = s.Descricao;
    e.Placa = s.Placa;
    // CodigoOperacao exists both in the item's class and in its base, where the derived one hides
    // the other. They are two separate fields, so each is set by its qualified name; a plain
    // assignment would leave the base's one unfilled.
    e.TVeiculosHistorico::CodigoOperacao = s.CodigoOperacao;
    e.TVeiculos::CodigoOperacao = s.CodigoOperacao;
    e.DataHoraInicial = s.DataHoraInicial;
    e.DataHoraFinal = s.DataHoraFinal;
    e.CodigoPeriodoVisita = s.CodigoPeriodoVisita;
    e.PorPeriodo = s.PorPeriodo;
    e.TipoCliente = s.TipoCliente;
    // The list is created even when the vehicle has no region ticked, so the request then carries
    // an empty list and not a null pointer.
    e.Regioes = std::make_unique<sdb::ListaRelRegioes>();
    for (int32_t r : s.Regioes) e.Regioes->Add(r);
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  std::unique_ptr<sdb::ListaRelatorioReferencias> resposta;
  std::string erro;
  // The error is kept as text so that the wait cursor is restored first. An empty answer then
  // takes the place of the missing one, the report opens without vehicles and the message comes
  // after it.
  try {
    resposta = dm_.ServidorRelatorio().MontarRelatorioVeiculosHistoricoPeriodo(&lista, kTempoConsiderarEntrada,
                                                                               dm_.CodigoEmpresa());
  } catch (const std::exception& e) {
    erro = e.what();
  }
  QGuiApplication::restoreOverrideCursor();
  if (!resposta) resposta = std::make_unique<sdb::ListaRelatorioReferencias>();
  ImprimirResposta(*resposta);
  if (!erro.empty()) Mensagem(QString::fromStdString("Erro ao montar o relatório: " + erro), this);
}

// Works in two stages: first the answer is flattened into the four local tables, vehicle by
// vehicle, then the layout is loaded, bound to them and given its callbacks. The callbacks copy
// the flags gathered in the first stage, so they must be registered after the loop has ended.
void TfrmRelatorioReferenciaHistorico::ImprimirResposta(const sdb::ListaRelatorioReferencias& resposta) {
  // The tables live as long as the screen, so a second print would add its rows to those of the
  // first if they were not emptied here.
  for (auto* t : {&cdsVeiculo_, &cdsAlarme_, &cdsReferencia_, &cdsImagensAlarmes_}) relatorios::EsvaziarLocal(*t);
  imagensPedidas_.clear();
  const bool cronologica = crbOrdemCronologica->isChecked();
  const bool imagens = crbMostrarImagensAlarmes->isChecked();
  const std::filesystem::path pastaImagens = dm_.Opcoes().PastaPrograma / "Temp";
  // The image rows by vehicle and position: the image band prints two alarms side by side.
  struct TImagem {
    QString Arquivo, Alarme, DataHora;
  };
  // Shared by the callbacks through a shared_ptr, so the map lasts as long as they do. The key is
  // vehicle code and position, which lets a callback look at the row beside the current one
  // without moving the pipeline.
  auto porPosicao = std::make_shared<std::map<std::pair<int64_t, int64_t>, TImagem>>();
  bool faltaDistancia = false, linhas = false;
  std::string erro;
  try {
    for (int i = 0; i < resposta.GetCount(); ++i) {
      const sdb::TRelatorioReferencia& r = *resposta.GetItems(i);
      vv::TVeiculoHistorico v;
      v.CodigoVeiculo = r.CodigoVeiculo;
      v.Motorista = r.Motorista;
      v.PorPeriodo = r.PorPeriodo;
      // Only the vehicles this screen asked for: another company's code never prints.
      const vv::TVeiculoSelecionado* s = const_cast<vv::TSelecaoHistorico&>(selecao_).Entrada(r.CodigoVeiculo);
      if (!s) continue;
      v.TemPeriodo = true;
      v.Inicio = s->DataHoraInicial;
      const auto& escalas = r.GetListaEscalas();
      for (int k = 0; k < escalas.GetCount(); ++k)
        v.Escalas.push_back(
            {escalas.GetItems(k)->Motorista, escalas.GetItems(k)->DataHoraInicio, escalas.GetItems(k)->DataHoraFim});
      const auto& posicoes = r.GetListaPosicoes();
      for (int k = 0; k < posicoes.GetCount(); ++k)
        v.Posicoes.push_back(
            {posicoes.GetItems(k)->DataHora, posicoes.GetItems(k)->Latitude, posicoes.GetItems(k)->Longitude});
      const auto& alarmes = r.GetListaAlarmes();
      for (int k = 0; k < alarmes.GetCount(); ++k) {
        const auto* a = alarmes.GetItems(k);
        v.Alarmes.push_back({a->DataHora, a->Descricao, a->Latitude, a->Longitude, a->Velocidade});
      }
      const auto& refs = r.GetListaReferencias();
      for (int k = 0; k < refs.GetCount(); ++k) {
        const sdb::TRelReferencias& ref = *refs.GetItems(k);
        vv::TReferenciaHistorico h;
        h.Codigo = static_cast<int32_t>(ref.CodigoReferencia);
        h.CodigoTipo = ref.CodigoTipo;
        h.Tipo = ref.Tipo;
        h.Referencia = ref.Referencia;
        h.Regiao = ref.Regiao;
        h.Endereco = EnderecoReferencia(ref.GetInfoReferencia());
        h.Latitude = ref.Latitude;
        h.Longitude = ref.Longitude;
        const auto& d = ref.GetDiasVisitas();
        // The order is fixed, with Sunday at index 0 and Saturday at index 6; the fields are
        // listed by position, so swapping two of them would shift the planned days without any
        // compile error.
        h.DiasVisitas = {d.Domingo, d.Segunda, d.Terca, d.Quarta, d.Quinta, d.Sexta, d.Sabado};
        const auto& ps = ref.GetListaHorariosCumpridos();
        for (int p = 0; p < ps.GetCount(); ++p) {
          const auto* x = ps.GetItems(p);
          // Anything that is neither an entry nor an exit is taken as a check point, including a
          // kind of moment added to the service later on.
          h.Passagens.push_back({x->DataHora, x->Tipo == sdb::TipoHorario_EntradaPC ? vv::TTipoPassagem::Entrada
                                              : x->Tipo == sdb::TipoHorario_SaidaPC ? vv::TTipoPassagem::Saida
                                                                                    : vv::TTipoPassagem::CheckPoint});
        }
        v.Referencias.push_back(std::move(h));
      }
      // Does the real reckoning for one vehicle: from shifts, positions, alarms and references
      // come the printed lines, the counts of met and unmet visits, the distance and whether
      // distance data was lacking. The code after it only copies these results into the tables.
      const vv::THistoricoVeiculo hv = vv::MontarHistoricoVeiculo(v, cronologica);
      faltaDistancia |= hv.FaltaDistancia;
      cdsVeiculo_.Acrescentar();
      cdsVeiculo_.DefinirValor("CODIGOVEICULO", r.CodigoVeiculo);
      cdsVeiculo_.DefinirValor("PLACA", vv::Cortado(r.Placa, 10));
      cdsVeiculo_.DefinirValor("VEICULO", vv::Cortado(r.Veiculo, 250));
      cdsVeiculo_.DefinirValor("MOTORISTA", vv::Cortado(r.Motorista, 250));
      cdsVeiculo_.DefinirValor("TOTAL_ALARMES", static_cast<int>(v.Alarmes.size()));
      cdsVeiculo_.DefinirValor("TOTAL_REF_OK", hv.Ok);
      cdsVeiculo_.DefinirValor("TOTAL_REF_NC", hv.Nc);
      cdsVeiculo_.DefinirValor("DATAHORA_INICIAL", s->DataHoraInicial);
      cdsVeiculo_.DefinirValor("DATAHORA_FINAL", s->DataHoraFinal);
      cdsVeiculo_.DefinirValor("TOTAL_PERCORRIDO", hv.TotalPercorrido);
      cdsVeiculo_.Gravar();
      for (const auto& a : v.Alarmes) {
        cdsAlarme_.Acrescentar();
        cdsAlarme_.DefinirValor("CODIGOVEICULO", r.CodigoVeiculo);
        cdsAlarme_.DefinirValor("DATAHORA", a.DataHora);
        cdsAlarme_.DefinirValor("ALARME", vv::Cortado(vv::AlarmeHistorico(a.Descricao, a.DataHora, a.Velocidade), 100));
        cdsAlarme_.Gravar();
      }
      if (imagens && alarmes.GetCount() > 0) {
        // Named by the alarm's code inside the program's own image folder, never by a text.
        std::vector<int64_t> codigos;
        for (int k = 0; k < alarmes.GetCount(); ++k) {
          const auto* a = alarmes.GetItems(k);
          // The alarm's code names the file, so the path written here and the one the generator is
          // meant to fill agree without passing names around. The position k restarts at 0 for
          // each vehicle, which the image band's odd and even test depends on.
          const int64_t codigo = a->CodigoPlanoAlarmeEvento;
          codigos.push_back(codigo);
          std::string quando = vv::MomentoHistorico(a->DataHora);
          if (a->Velocidade > 0) quando += " (Vel=" + std::to_string(a->Velocidade) + " km/h)";
          const std::string arquivo = (pastaImagens / relalarmes::NomeImagemAlarme(codigo)).string();
          cdsImagensAlarmes_.Acrescentar();
          cdsImagensAlarmes_.DefinirValor("CODIGOVEICULO", r.CodigoVeiculo);
          cdsImagensAlarmes_.DefinirValor("POSICAO", k);
          cdsImagensAlarmes_.DefinirValor("CODIGOALARME", codigo);
          // Only the table's copy of the path is cut to the column. The callback that loads the
          // picture takes the path from porPosicao, where it is stored whole.
          cdsImagensAlarmes_.DefinirValor("ARQUIVO", vv::Cortado(arquivo, 500));
          cdsImagensAlarmes_.DefinirValor("ALARME", vv::Cortado(a->Descricao, 250));
          cdsImagensAlarmes_.DefinirValor("DATAHORA", vv::Cortado(quando, 50));
          cdsImagensAlarmes_.Gravar();
          (*porPosicao)[{r.CodigoVeiculo, k}] = {QString::fromStdString(arquivo), QString::fromStdString(a->Descricao),
                                                 QString::fromStdString(quando)};
        }
        // Runs once per vehicle, before the layout is opened, since the images are looked up on
        // disk when their band prints.
        GerarImagensAlarmes(r, codigos);
      }
      for (const auto& l : hv.Linhas) {
        linhas = true;
        cdsReferencia_.Acrescentar();
        cdsReferencia_.DefinirValor("CODIGOVEICULO", r.CodigoVeiculo);
        cdsReferencia_.DefinirValor("CODIGOREFERENCIA", l.CodigoReferencia);
        cdsReferencia_.DefinirValor("REFERENCIA", vv::Cortado(l.Referencia, 250));
        cdsReferencia_.DefinirValor("ENDERECO", vv::Cortado(l.Endereco, 125));
        cdsReferencia_.DefinirValor("MOTORISTA", vv::Cortado(l.Motorista, 120));
        cdsReferencia_.DefinirValor("CHEGADA", l.Chegada);
        cdsReferencia_.DefinirValor("SAIDA", l.Saida);
        cdsReferencia_.DefinirValor("CUMPRIDA", l.Cumprida);
        cdsReferencia_.DefinirValor("TIPO", vv::Cortado(l.Tipo, 1));
        // Lines not visited keep these columns unset, so no arrival, departure or stay is printed
        // for them. In chronological order INCONFORMIDADE carries the distance and the interval as
        // text, formatted by TextoIntervalo; in the other order it stays unset.
        if (l.Cumprida) {
          if (cronologica) cdsReferencia_.DefinirValor("INCONFORMIDADE", vv::TextoIntervalo(l.Distancia, l.Intervalo));
          cdsReferencia_.DefinirValor("CHEGADA_FMT", vv::MomentoHistorico(l.Chegada));
          cdsReferencia_.DefinirValor("SAIDA_FMT", vv::MomentoHistorico(l.Saida));
          cdsReferencia_.DefinirValor("PERMANENCIA", vv::PermanenciaHistorico(l.Chegada, l.Saida));
        }
        cdsReferencia_.Gravar();
      }
    }
  } catch (const std::exception& e) {
    // The layout still opens with the rows built before the error.
    erro = e.what();
  }
  // Appending leaves each table on its last row. They go back to the first so that the pipelines
  // start from the beginning.
  cdsVeiculo_.Primeiro();
  cdsAlarme_.Primeiro();
  cdsReferencia_.Primeiro();
  cdsImagensAlarmes_.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioReferenciaHistorico", "pprRelatorioReferencia");
  rel->VincularPipeline("pplVeiculo", cdsVeiculo_);
  rel->VincularPipeline("pplAlarmes", cdsAlarme_);
  rel->VincularPipeline("pplReferencias", cdsReferencia_);
  rel->VincularPipeline("pplImagens", cdsImagensAlarmes_);
  // The callbacks belong to the report itself, so they hold it by a plain pointer, which stays
  // valid for as long as they can be called.
  auto* r = rel.get();
  // In chronological order the alarms are among the visits: their own list is left out.
  rel->Registrar("srAlarmesBeforePrint", [cronologica](TEvento& ev) { ev.Visivel = !cronologica; });
  // Two images a line: the band prints on the even positions with the next alarm beside.
  const auto imagem = [r, porPosicao](int deslocamento) -> const TImagem* {
    // With the vehicle in the key, the last alarm of one vehicle is never paired with the first of
    // the next. A null result means that no alarm stands at that position.
    const auto k = std::make_pair(r->Campo("pplImagens", "CODIGOVEICULO").toLongLong(),
                                  r->Campo("pplImagens", "POSICAO").toLongLong() + deslocamento);
    auto i = porPosicao->find(k);
    return i == porPosicao->end() ? nullptr : &i->second;
  };
  // With three alarms, at positions 0, 1 and 2, the band prints twice: at 0 with alarms 0 and 1,
  // and at 2 with alarm 2 alone. Position 1 is skipped because it has already been printed on the
  // right.
  rel->Registrar("srMapasPrint", [imagens, r](TEvento& ev) {
    ev.Visivel = imagens && r->Campo("pplImagens", "POSICAO").toLongLong() % 2 == 0;
  });
  rel->Registrar("MapasAlarmesPrint", [imagem](TEvento& ev) {
    // Objects whose name ends in "2" are the right-hand ones and look one position ahead. With an
    // odd number of alarms the last right-hand place finds nothing and its frame is hidden, which
    // differs from an alarm whose file is missing.
    const TImagem* i = imagem(ev.Objeto.endsWith("2") ? 1 : 0);
    // A missing file prints an empty frame.
    if (i && QFileInfo::exists(i->Arquivo)) ev.Imagem = QImage(i->Arquivo);
    if (!i) ev.Visivel = false;
  });
  rel->Registrar("lblAlarmeImagemGetText", [imagem](TEvento& ev) {
    const TImagem* i = imagem(ev.Objeto.endsWith("2") ? 1 : 0);
    ev.Texto = i ? i->Alarme + "  " + i->DataHora : QString();
  });
  rel->Registrar("pprRelatorioReferenciaBeforePrint",
                 [this, r](TEvento&) { logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  const auto periodo = [r](const char* c) {
    return QString::fromStdString(
        plataforma::FormatDateTime("dd/mm/yyyy \" - \" hh:nn", r->Campo("pplVeiculo", c).toDouble()));
  };
  rel->Registrar("lblPeriodoAnalisadoIniGetText", [periodo](TEvento& ev) { ev.Texto = periodo("DATAHORA_INICIAL"); });
  rel->Registrar("lblPeriodoAnalisadoFimGetText", [this, periodo](TEvento& ev) {
    ev.Texto = periodo("DATAHORA_FINAL");
    if (crbPeriodoVisita->isChecked()) ev.Texto += QString("   [%1]").arg(cbxPeriodoVisita->currentText());
  });
  // The total is left blank outside chronological order and when no vehicle had a line. From 1000
  // m on it is shown in kilometres: 12500 becomes 12.5 with two decimals, while 850 prints as "850
  // m". The "(*)" points to the note that lblObservacaoDistancia prints.
  rel->Registrar("lblTotalPercorridoGetText", [cronologica, linhas, faltaDistancia, r](TEvento& ev) {
    if (!cronologica || !linhas) {
      ev.Texto.clear();
      return;
    }
    const double v = r->Campo("pplVeiculo", "TOTAL_PERCORRIDO").toDouble();
    ev.Texto = QString::fromStdString(v >= 1000 ? plataforma::FormatFloat("#.00 km", v / 1000)
                                                : plataforma::FormatFloat("0", v) + " m") +
               (faltaDistancia ? "(*)" : "");
  });
  const auto campo = [r](const char* c) { return r->Campo("pplReferencias", c); };
  auto titulo = std::make_shared<QString>();
  // The heading appears only when the vehicle or the visited state changes from the last row asked
  // for. For vehicle 7 the key "7True" prints the visited heading once, the rows after it get an
  // empty text, and "7False" brings the heading of those not visited. The last key is shared
  // state, so it relies on the rows being printed in order.
  rel->Registrar("lblReferenciasGetText", [campo, titulo](TEvento& ev) {
    const QString grupo = campo("CODIGOVEICULO") + campo("CUMPRIDA");
    ev.Texto = grupo == *titulo              ? QString()
               : campo("CUMPRIDA") == "True" ? "Clientes Visitados (OK) :"
                                             : "Clientes Não Visitados :";
    *titulo = grupo;
  });
  // A visited line may lack one of its two moments, so either of them is enough for the band to
  // print; with neither there would be nothing to show in it.
  rel->Registrar("gfbReferenciaBeforePrint", [campo](TEvento& ev) {
    ev.Visivel = campo("CUMPRIDA") == "True" && (campo("CHEGADA").toDouble() > 0 || campo("SAIDA").toDouble() > 0);
  });
  rel->Registrar("ppDBText9GetText", [campo](TEvento& ev) {
    const QString m = campo("MOTORISTA");
    ev.Texto = m.isEmpty() ? "             :" : m + " :";
  });
  rel->Registrar("lblObservacaoDistanciaGetText", [faltaDistancia](TEvento& ev) {
    ev.Texto = faltaDistancia ? "(*) Para obter a distância baixar antes o histórico de rastreamento" : "";
  });
  relatorios::ApresentacaoRelatorio()(*rel, this);
  if (!erro.empty()) Mensagem(QString::fromStdString("Erro ao montar o relatório: " + erro), this);
}

// The order is low, medium, high, and GerarImagensAlarmes reads the array by these indexes. The
// packed colour holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x00FFFF
// unpacks to 0, 255, 255.
std::array<QColor, 3> TfrmRelatorioReferenciaHistorico::CoresNiveisAlarmes() const {
  const auto cor = [](const std::string& texto) {
    const uint32_t rgb = relalarmes::CorAlarme(std::optional<std::string>(texto));
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
  };
  // The session's defaults when no user is logged.
  const auto* u = dm_.UsuarioLogado();
  if (!u) return {cor("clAqua"), cor("clYellow"), cor("clRed")};
  return {cor(u->AlarmeNivelBaixo), cor(u->AlarmeNivelMedio), cor(u->AlarmeNivelAlto)};
}

// Asks for the map pictures of one vehicle's alarms. The request is recorded in imagensPedidas_ in
// every build, but the pictures are drawn only when NORVALE_IMAGENS_ALARMES is defined; without it
// the files are not made here and the layout prints empty frames.
void TfrmRelatorioReferenciaHistorico::GerarImagensAlarmes(const sdb::TRelatorioReferencia& r,
                                                           const std::vector<int64_t>& codigos) {
  imagensPedidas_.emplace_back(r.CodigoVeiculo, codigos);
#ifdef NORVALE_IMAGENS_ALARMES
  relalarmes::TFonteImagens f;
  f.PastaMapas = dm_.PastaMapas();
  f.ChavePadrao = dm_.AbrirArquivoConfiguracao()->LerTexto("Mapa", "ChaveCamadas", "");
  f.PastaImagens = dm_.Opcoes().PastaPrograma / "Temp";
  const auto cores = CoresNiveisAlarmes();
  f.NivelBaixo = cores[0];
  f.NivelMedio = cores[1];
  f.NivelAlto = cores[2];
  // Gives the generator the alarms of one vehicle between two codes, limited to the session's
  // company and access level. It opens a table of its own at each call, so nothing is shared
  // between calls; it captures this, so it must not be used after the screen is gone.
  f.Alarmes = [this](int32_t veiculo, int64_t inicio, int64_t fim) {
    tabelas::Tabela t("GeracaoAlarmesMapas", dm_.RemoteAdapterAlarmes());
    t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t.DefinirParametro("NIVEL_ACESSO", dm_.NivelAcesso());
    t.DefinirParametro("CODIGOVEICULO", veiculo);
    t.DefinirParametro("CODIGOINICIO", inicio);
    t.DefinirParametro("CODIGOFINAL", fim);
    t.Abrir();
    std::vector<relalarmes::TAlarmeImagem> lista;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      relalarmes::TAlarmeImagem a;
      a.Codigo = Inteiro(t.ValorCampo("CODIGO"));
      a.Latitude = static_cast<int32_t>(Inteiro(t.ValorCampo("LATITUDE")));
      a.Longitude = static_cast<int32_t>(Inteiro(t.ValorCampo("LONGITUDE")));
      // A null colour leaves Cor as it was constructed. Going through Texto would turn it into an
      // empty text and lose the difference between no colour and a given one.
      if (!t.ValorCampo("COR").Nulo()) a.Cor = t.ValorCampo("COR").ComoTexto();
      a.Alarme = static_cast<int32_t>(Inteiro(t.ValorCampo("ALARME")));
      a.Descricao = Texto(t.ValorCampo("DESCRICAO"));
      a.DescricaoUsuario = Texto(t.ValorCampo("DESCRICAO_USUARIO"));
      lista.push_back(std::move(a));
    }
    return lista;
  };
  try {
    // The generator lives only inside this block, so whatever it is to produce must be done by the
    // time the block ends and the report goes on.
    relalarmes::TfrmGerarImagensAlarmes gerador(this, r, codigos, std::move(f));
  } catch (const std::exception& e) {
    // The report still prints; the missing images print as empty frames.
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioReferenciaHistorico.GerarImagensAlarmes", false);
  }
#endif
}

// Saves the kind of list in use; the constructor reads "Area" to choose the list next time. The
// base class is called outside the try, so the window closes even if the configuration cannot be
// written.
void TfrmRelatorioReferenciaHistorico::closeEvent(QCloseEvent* e) {
  try {
    auto ini = dm_.AbrirArquivoConfiguracao();
    ini->GravarBooleano(kSecao, "Area", crbArea->isChecked());
    ini->GravarBooleano(kSecao, "Roteiro", crbRoteiro->isChecked());
    ini->SalvarSeModificado();
  } catch (const std::exception& ex) {
    dm_.Log().AdicionarErroCritico(&ex, "TfrmRelatorioReferenciaHistorico.FormClose", false);
  }
  TfrmFormSkin::closeEvent(e);
}

}  // namespace cliente
