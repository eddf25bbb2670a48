/*
 * Shows one sector run on a map screen of its own, with three grids below the map: the run's
 * figures, its partials and its pending alarms. The constructor reads the run into the one row of
 * cdsSetor, from which the later routines take the run's codes and figures. Two one-shot timers
 * then finish the opening: the first gathers areas, vehicle and alarms, the second sends them to
 * the page once the page has reported itself. Pushed data edits the local tables, goes to the page
 * when a colour or position changed, and ends in a reload of the grid's model. TratandoAlarmes
 * marks the claim on the run's alarms at the server, taken through the alarms tab or button and
 * given back there, on closing or at the latest in the destructor.
 */
#include "cliente/setores/unRastreamentoPrevisaoSetor.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "cliente/rastreio/unFormAlerta.h"
#include "cliente/rastreio/unHistoricosMapa.h"
#include "cliente/rastreio/unJustificativaAlarme.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/uIconeVeiculo.h"
#include "cliente/setores/uPrevisaoCalculo.h"
#include "cliente/setores/uPrevisaoSetores.h"
#include "cliente/setores/uSetoresMapa.h"
#include "cliente/setores/unRastreamentoPrevisao.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

using tabelas::DefCampo;
using tabelas::Tabela;
using tabelas::TipoCampo;
using tabelas::Valor;
using Json = nlohmann::ordered_json;
namespace sdb = ServidorDataBase_Intf;
namespace sda = ServidorDataBase_Async;

namespace {

// The summary grid's columns in their order, and their widths at the first use.
constexpr const char* kColunasResumo[] = {"Identificador", "Placa",       "Ignicao",  "TempoTotalCalc",
                                          "TempoExec",     "DistTotal",   "DistPerc", "UltimaAtualizacao",
                                          "Atraso",        "ParcialAtual"};
// One width per entry of kColunasResumo, in the same order: ten columns, ten numbers. A column
// added, removed or moved there needs the same change here.
constexpr const char* kLargurasResumo = "90 90 90 130 130 130 130 130 130 130";
const char* const kTempo = "hh\"h\"nn\"m\"";

// Builds one field definition for a local table. The label decides how the field is set up: with
// one, label and format are taken; without one, the width becomes 0 and the format argument is
// ignored. A size of 0 leaves the default of DefCampo untouched.
DefCampo Campo(std::string nome, TipoCampo tipo, const char* rotulo = nullptr, const char* formato = "",
               int tamanho = 0) {
  DefCampo c;
  c.Nome = std::move(nome);
  c.Tipo = tipo;
  if (tamanho) c.Tamanho = tamanho;
  if (rotulo) {
    c.Rotulo = rotulo;
    c.Formato = formato;
  } else {
    c.Largura = 0;
  }
  return c;
}

// The columns of the partials grid. PreencherParciais writes these fields by name, so a field
// renamed here must be renamed there and in the constructor's column list.
std::vector<DefCampo> CamposParciais() {
  return {Campo("Parcial", TipoCampo::Inteiro, "Parcial", "Parcial 0"),
          Campo("TmpCalc", TipoCampo::DataHora, "Tempo Previsto", kTempo),
          Campo("TmpExec", TipoCampo::DataHora, "Tempo Gasto", kTempo),
          Campo("DistCalc", TipoCampo::Decimal, "Dist. Prevista", "0.00 km"),
          Campo("DistExec", TipoCampo::Decimal, "Dist. Percorrida", "0.00 km"),
          Campo("Atraso", TipoCampo::Texto, "Atraso", "", 10),
          Campo("Situacao", TipoCampo::Texto, "Situação", "", 25)};
}

// Only the first two fields have a label and are shown; the others travel with the row unseen.
// CarregarAlarmes and AlertarAlarme both fill this table, each leaving some of the fields unset:
// the first does not write Script, the second does not write Mensagem, DataCumprimento,
// CodigoSetor or Setor.
std::vector<DefCampo> CamposAlarmes() {
  return {Campo("DataHoraAlarme", TipoCampo::DataHora, "Data Hora", "dd/mm hh\"h\"nn\"m\""),
          Campo("Descricao", TipoCampo::Texto, "Descrição", "", 3072),
          Campo("Codigo", TipoCampo::Inteiro),
          Campo("Nivel_Alarme", TipoCampo::Inteiro),
          Campo("Status", TipoCampo::Texto, nullptr, "", 1),
          Campo("Observacao", TipoCampo::Texto, nullptr, "", 3072),
          Campo("Script", TipoCampo::Texto, nullptr, "", 3072),
          Campo("CodigoEvento", TipoCampo::Inteiro),
          Campo("Mensagem", TipoCampo::Texto, nullptr, "", 1250),
          Campo("TipoAtraso", TipoCampo::Inteiro),
          Campo("DataCumprimento", TipoCampo::DataHora),
          Campo("CodigoSetor", TipoCampo::Inteiro),
          Campo("Setor", TipoCampo::Texto, nullptr, "", 250),
          Campo("Atraso", TipoCampo::Texto, nullptr, "", 20)};
}

// Codes other than 1 and 2 give an empty text, so an alarm that is not about a delay shows
// nothing.
std::string TextoTipoAtraso(int64_t tipo) { return tipo == 1 ? "Atraso Mínimo" : tipo == 2 ? "Atraso Máximo" : ""; }

// The timer comes back stopped: the caller connects it and starts it when its moment comes. The
// owner given here deletes it.
QTimer* Temporizador(QObject* dono, int ms, bool unico) {
  auto* t = new QTimer(dono);
  t->setInterval(ms);
  t->setSingleShot(unico);
  return t;
}

// Attaches the model and shows just the named fields, in the order given. The model comes first
// because the header has no sections to hide or move before it.
void Colunas(QTableView* grade, ModeloTabela* modelo, const std::vector<const char*>& visiveis) {
  grade->setModel(modelo);
  for (int c = 0; c < modelo->columnCount(); ++c) grade->setColumnHidden(c, true);
  int posicao = 0;
  for (const char* campo : visiveis) {
    const int coluna = modelo->Coluna(QString::fromUtf8(campo));
    // A field the model lacks is skipped before the position advances, so the next one takes its
    // place and no gap is left.
    if (coluna < 0) continue;
    grade->setColumnHidden(coluna, false);
    // moveSection works with visual positions while the model gives logical ones, hence the
    // translation through visualIndex. Earlier moves shift the remaining sections: a column with
    // logical index 5 may by now stand at visual position 6, and it is from 6 that it must be
    // moved.
    grade->horizontalHeader()->moveSection(grade->horizontalHeader()->visualIndex(coluna), posicao++);
  }
}

QTableView* Grade(QWidget* dono, const char* nome) {
  auto* g = new QTableView(dono);
  g->setObjectName(nome);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  // With this policy the grid opens no menu itself but emits customContextMenuRequested, which the
  // constructor turns into the screen's own menu.
  g->setContextMenuPolicy(Qt::CustomContextMenu);
  return g;
}

}  // namespace

// Builds the widgets first, then reads the run, then attaches the models. The map work is left to
// tmrMaximize, so the constructor returns without waiting for areas or alarms. A run that is not
// found raises, and no screen comes into being.
TfrmRastreamentoPrevisaoSetor::TfrmRastreamentoPrevisaoSetor(QWidget* dono, TdmPrincipal& dm, int32_t codigoSetor,
                                                             int32_t codigoSetorCumprimento, std::string cor)
    : TfrmRastreamentoWeb(dono, dm, "frmRastreamentoPrevisaoSetor", QStringLiteral("TfrmRastreamentoPrevisaoSetor")),
      CodigoSetor(codigoSetor),
      CodigoSetorCumprimento(codigoSetorCumprimento),
      Cor(std::move(cor)) {
  setWindowTitle(QStringLiteral("Rastreamento de Previsão de Setor"));

  pcGrids = new QTabWidget(this);
  pcGrids->setObjectName("pcGrids");
  tsResumo = new QWidget(pcGrids);
  tsEstatisticos = new QWidget(pcGrids);
  tsAlarmes = new QWidget(pcGrids);
  grdSetor = Grade(tsResumo, "grdSetor");
  grdParciais = Grade(tsEstatisticos, "grdParciais");
  grdAlarmes = Grade(tsAlarmes, "grdAlarmes");
  for (auto [aba, grade] :
       {std::pair{tsResumo, grdSetor}, std::pair{tsEstatisticos, grdParciais}, std::pair{tsAlarmes, grdAlarmes}}) {
    auto* l = new QVBoxLayout(aba);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(grade);
    // A scroll area reports this point in the coordinates of its viewport, so it is the viewport
    // and not the grid that maps it to the screen.
    connect(grade, &QWidget::customContextMenuRequested, this,
            [this, grade](const QPoint& p) { pmMenu->popup(grade->viewport()->mapToGlobal(p)); });
    // The mouse events of a header go to its viewport. The filter sees the button released there,
    // which is where a column drag ends, and eventFilter then stores the widths.
    grade->horizontalHeader()->viewport()->installEventFilter(this);
  }
  pcGrids->addTab(tsResumo, QStringLiteral("Resumo"));
  pcGrids->addTab(tsEstatisticos, QStringLiteral("Estatísticos"));
  pcGrids->addTab(tsAlarmes, QStringLiteral("Alarmes"));
  pcGrids->setMinimumHeight(130);
  pcGrids->installEventFilter(this);
  DividirAbaixoDoMapa(pcGrids);
  // Connected after the tabs are in place: the first addTab already changes the current tab, and
  // that change should not reach pcGridsChange.
  connect(pcGrids, &QTabWidget::currentChanged, this, [this](int aba) { pcGridsChange(aba); });
  btAlarmes = new QPushButton(QStringLiteral("Tratar Alarmes"), this);
  btAlarmes->setObjectName("btAlarmes");
  BarraStatus->addPermanentWidget(btAlarmes);
  connect(btAlarmes, &QPushButton::clicked, this, [this] { btAlarmesClick(); });

  // The menu's own items after the base's tools.
  pmMenu->addSeparator();
  // Adds an entry to the menu and ties it to a routine. The entries appear in the order of the
  // calls below.
  const auto item = [this](const QString& texto, auto acao) {
    auto* a = pmMenu->addAction(texto);
    connect(a, &QAction::triggered, this, acao);
    return a;
  };
  miZoom = item(QStringLiteral("Zoom"), [this] { miZoomClick(); });
  pmMenu->addSeparator();
  miFinalizarAlarme = item(QStringLiteral("Finalizar Alarme"), [this] { miFinalizarAlarmeClick(); });
  miFinalizarTodos = item(QStringLiteral("Finalizar Todos os Alarmes"), [this] { miFinalizarTodosClick(); });
  pmMenu->addSeparator();
  miRota = item(QStringLiteral("Mostrar Rota x Historico"), [this] { miRotaClick(); });
  miRemoverHistorico = item(QStringLiteral("Remover Historico"), [this] { miRemoverHistoricoClick(); });
  miMostrarPacman1 = item(QStringLiteral("Mostrar Pacman"), [this] { miMostrarPacman1Click(); });
  pmMenu->addSeparator();
  miAtividades = item(QStringLiteral("Mostrar Atividades"), [this] { miAtividadesClick(); });
  connect(pmMenu, &QMenu::aboutToShow, this, [this] { pmMenuPopup(); });
  // Called once by hand so that the entries have the right visibility and text before the menu
  // first opens. It touches the items created above, so it cannot come earlier.
  pmMenuPopup();

  // The first two timers fire once per start, after 50 ms and 100 ms. The third repeats every
  // 18,000,000 ms, which is five hours, and is started by tmrMaximizeTimer.
  tmrMaximize = Temporizador(this, 50, true);
  tmrCarregarSetores = Temporizador(this, 100, true);
  tmrPing = Temporizador(this, 18000000, false);
  connect(tmrMaximize, &QTimer::timeout, this, [this] { tmrMaximizeTimer(); });
  connect(tmrCarregarSetores, &QTimer::timeout, this, [this] { tmrCarregarSetoresTimer(); });
  connect(tmrPing, &QTimer::timeout, this, [this] {
    // The registration for the server's events is renewed by dropping it and making it again, in
    // this order; the other way round the screen would end up unregistered.
    dm_.DesRegistrarEventoRastreamento();
    dm_.RegistrarEventoRastreamento();
  });

  // The run, as the forecast screen's row is filled (a creation that cannot read it raises).
  Justificar = [this](const QString& descricao) -> std::optional<TJustificativa> {
    // Asks the operator for the justification of an alarm, with the alarm's description already
    // filled in. A cancelled dialog gives nullopt, which both finalising routines take as the
    // order to change nothing.
    alarmes::TFrmJustificativaAlarme d(this);
    d.edtDescricao->setText(descricao);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return TJustificativa{d.GetDescricao(), d.GetObservacao()};
  };
  // The three local tables get their fields before anything writes to them and before the models
  // below are built on them.
  cdsSetor.CriarLocal(setores::CamposPrevisao());
  cdsParciais.CriarLocal(CamposParciais());
  cdsAlarmes.CriarLocal(CamposAlarmes());
  Tabela corrida("RastreamentoPrevisaoSetor.Setor", dm_.RemoteAdapterDB());
  corrida.DefinirParametro("CODIGOSETOR", CodigoSetor);
  corrida.DefinirParametro("CODIGOSETORCUMPRIMENTO", CodigoSetorCumprimento);
  corrida.Abrir();
  if (corrida.Vazia()) throw Exception("Setor não encontrado!");
  setWindowTitle(QString::fromStdString(corrida.ValorCampo("DESCRICAO").ComoTexto()));
  qryIcones_ = std::make_unique<Tabela>("RastreamentoPrevisao.IconesVeiculos", dm_.RemoteAdapterDB());
  qryIcones_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryIcones_->Abrir();
  ServidorAlarme = sda::CoServidorAlarme_Async::Create(dm_.CanalTCP_DB());
  // The row opened here stays open through the filling, the sector's name and the delays, and is
  // posted once by Gravar below. AplicarAtrasos writes into the open row, so it must stay between
  // the two.
  cdsSetor.Acrescentar();
  setores::PreencherLinhaPrevisao(cdsSetor, corrida);
  // The screen shows its sector's whole name.
  cdsSetor.DefinirValor("Setor", corrida.ValorCampo("DESCRICAO"));
  // Index 0 takes ATRASO_TEMPO1 and index 3 takes ATRASO_TEMPO4. The figures are kept in atrasos_
  // because AplicarAtrasos and PreencherParciais need them again after each push.
  for (int k = 0; k < 4; ++k)
    atrasos_[static_cast<size_t>(k)] = corrida.ValorCampo(fmt::format("ATRASO_TEMPO{}", k + 1)).ComoDecimal();
  AplicarAtrasos();
  cdsSetor.Gravar();
  // Reads the posted row of cdsSetor. The models do not exist yet, which is why the reload inside
  // is guarded by a null test.
  PreencherParciais();

  mSetor_ = std::make_unique<ModeloTabela>(cdsSetor);
  mParciais_ = std::make_unique<ModeloTabela>(cdsParciais);
  mAlarmes_ = std::make_unique<ModeloTabela>(cdsAlarmes);
  Colunas(grdSetor, mSetor_.get(), {std::begin(kColunasResumo), std::end(kColunasResumo)});
  Colunas(grdParciais, mParciais_.get(),
          {"Parcial", "TmpCalc", "TmpExec", "DistCalc", "DistExec", "Atraso", "Situacao"});
  Colunas(grdAlarmes, mAlarmes_.get(), {"DataHoraAlarme", "Descricao"});
  // The stored widths follow the order of the visible columns, so they can be applied only after
  // Colunas has chosen and placed them.
  LerLarguras();
  tmrMaximize->start();
}

// The child widgets are deleted by the base class, after the members of this one are gone. Grids,
// tab control and timers are therefore cut loose here: otherwise a grid would still point to a
// destroyed model, or a tab change during the teardown would call into an object half gone.
TfrmRastreamentoPrevisaoSetor::~TfrmRastreamentoPrevisaoSetor() {
  for (QTableView* g : {grdSetor, grdParciais, grdAlarmes}) {
    g->horizontalHeader()->viewport()->removeEventFilter(this);
    g->setModel(nullptr);
  }
  pcGrids->removeEventFilter(this);
  pcGrids->disconnect(this);
  for (QTimer* t : {tmrMaximize, tmrCarregarSetores, tmrPing}) t->disconnect(this);
  // Does nothing when AoFechar has already given the alarms back. It covers a screen deleted
  // without being closed.
  FinalizarTratamentoAlarmes();
}

// The claim is released and the widths are stored while the grids and the run's row are still
// whole; the base's closing comes last.
void TfrmRastreamentoPrevisaoSetor::AoFechar() {
  FinalizarTratamentoAlarmes();
  GravarLarguras();
  TfrmRastreamentoWeb::AoFechar();
}

// The signal goes out before the call, with the same arguments as JSON text, so a listener learns
// of the call even if the base then raises.
void TfrmRastreamentoPrevisaoSetor::ExecJS(const QString& funcao, const Json& argumentos) {
  emit scriptEnviado(funcao, QString::fromStdString(argumentos.dump()));
  ExecJSBrowser(funcao, argumentos);
}

// ------------------------------------------------------------------ the run's figures

void TfrmRastreamentoPrevisaoSetor::AplicarAtrasos() {
  // Rule A for every partial, rule D for the total, rule C for the partial in progress.
  setores::AplicarAtrasos(cdsSetor, atrasos_);
  // Rule B: the open partials of an ended run take the estimate.
  if (cdsSetor.ValorCampo("Situacao").ComoTexto() == setores::kSituacaoFechado) {
    // The planned time of the first partial is the basis of the estimate for each of the four, not
    // the time of the partial being estimated.
    const double tmp1 = cdsSetor.ValorCampo("Parcial1TmpCalc").ComoDecimal();
    for (int k = 1; k <= 4; ++k) {
      // A closed partial keeps the delay that the general rules above have just written; only open
      // ones are overwritten. The row must already be in edit, as this method neither opens nor
      // posts it.
      if (cdsSetor.ValorCampo(fmt::format("Parcial{}Fechada", k)).ComoBooleano()) continue;
      cdsSetor.DefinirValor(
          fmt::format("Atraso{}", k),
          setores::EstimativaParcial(cdsSetor.ValorCampo(fmt::format("Parcial{}DistExec", k)).ComoDecimal(),
                                     cdsSetor.ValorCampo(fmt::format("Parcial{}DistCalc", k)).ComoDecimal(), tmp1));
    }
  }
}

// Rebuilds the partials grid from the run's row. The figures are first copied into a plain
// structure, with partial k at index k - 1, and setores::LinhasParciais turns that into the rows
// to show.
void TfrmRastreamentoPrevisaoSetor::PreencherParciais() {
  setores::TParciaisPrevisao p;
  p.Fechado = cdsSetor.ValorCampo("Situacao").ComoTexto() == setores::kSituacaoFechado;
  for (int k = 1; k <= 4; ++k) {
    const auto i = static_cast<size_t>(k - 1);
    // The delay comes from atrasos_, the figures read from the server, and not from the row's
    // Atraso1 to Atraso4, which may already hold an estimate.
    p.Atraso[i] = atrasos_[i];
    p.Fechada[i] = cdsSetor.ValorCampo(fmt::format("Parcial{}Fechada", k)).ComoBooleano();
    p.Atrasada[i] = cdsSetor.ValorCampo(fmt::format("Parcial{}Atrasada", k)).ComoBooleano();
    p.TmpCalc[i] = cdsSetor.ValorCampo(fmt::format("Parcial{}TmpCalc", k)).ComoDecimal();
    p.TmpExec[i] = cdsSetor.ValorCampo(fmt::format("Parcial{}TmpExec", k)).ComoDecimal();
    p.DistCalc[i] = cdsSetor.ValorCampo(fmt::format("Parcial{}DistCalc", k)).ComoDecimal();
    p.DistExec[i] = cdsSetor.ValorCampo(fmt::format("Parcial{}DistExec", k)).ComoDecimal();
  }
  const auto linhas = setores::LinhasParciais(p);
  // The rows are replaced as a whole. Going back to the first one before each deletion empties the
  // table wherever its cursor stood.
  while (!cdsParciais.Vazia()) {
    cdsParciais.Primeiro();
    cdsParciais.Excluir();
  }
  for (const auto& l : linhas) {
    cdsParciais.Acrescentar();
    cdsParciais.DefinirValor("Parcial", l.Parcial);
    cdsParciais.DefinirValor("TmpCalc", l.TmpCalc);
    cdsParciais.DefinirValor("TmpExec", l.TmpExec);
    cdsParciais.DefinirValor("DistCalc", l.DistCalc);
    cdsParciais.DefinirValor("DistExec", l.DistExec);
    cdsParciais.DefinirValor("Atraso", l.Atraso);
    cdsParciais.DefinirValor("Situacao", l.Situacao);
    cdsParciais.Gravar();
  }
  cdsParciais.Primeiro();
  // Null while the constructor runs; from then on the grid has to be told that its rows were
  // replaced.
  if (mParciais_) mParciais_->Recarregar();
}

// ------------------------------------------------------------------ start-up and drawing

void TfrmRastreamentoPrevisaoSetor::tmrMaximizeTimer() {
  pcGrids->setCurrentWidget(tsResumo);
  // The flag is set before the registration, so it already holds when the first event can arrive.
  dm_.TelaPrevisaoAberta = true;
  dm_.RegistrarEventoRastreamento();
  tmrPing->start();
  try {
    MontarVisualizacao();
  } catch (const std::exception& e) {
    // An error in gathering the map data is logged and the screen stays open with its grids.
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisaoSetor.MontarVisualizacao -> ") + e.what()));
  }
}

// Gathers what the map will show but sends nothing: tmrCarregarSetoresTimer does the drawing. The
// sector's code is set first, and a code other than 0 is what that timer takes as the sign that
// the view is built. After a failure further down, the drawing therefore goes ahead with what was
// gathered until then.
void TfrmRastreamentoPrevisaoSetor::MontarVisualizacao() {
  Setor.Codigo = CodigoSetor;
  Setor.Descricao = cdsSetor.ValorCampo("Setor").ComoTexto();
  Setor.Cor = Setor.CorAtual = Cor;
  Setor.Visivel = true;
  // The description becomes part of a balloon's HTML, so its special characters are escaped; a
  // name with "<" would otherwise be read as a tag.
  Setor.Info = "Setor: <b>" + web::EscaparHTML(Setor.Descricao) + "</b><br/>";
  {
    Tabela areas("RastreamentoPrevisao.Setores.Areas", dm_.RemoteAdapterDB());
    Tabela coordenadas("RastreamentoPrevisao.Setores.Areas.Coordenadas", dm_.RemoteAdapterDB());
    // The coordinates are tied to the area under the cursor, CODIGO to CODIGOAREA. The tie and the
    // parameters are set before areas is opened and LerAreas walks through both tables.
    coordenadas.DefinirMestre(areas, "CODIGO", "CODIGOAREA");
    areas.DefinirParametro("CODIGOSETOR", CodigoSetor);
    areas.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    coordenadas.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    areas.Abrir();
    // Cor goes into the options text as it stands: no quotes are added around it here.
    setores::LerAreas(Setor, areas, coordenadas, "{fillColor:" + Cor + ",clickable:1, zIndex: POLYGON_ZINDEX}");
  }
  const auto veiculo = static_cast<int32_t>(cdsSetor.ValorCampo("CodigoVeiculo").ComoInteiro());
  // A run without a vehicle has code 0. It gets no marker, Veiculos stays empty, and the loops and
  // position updates that use the list find nothing to do.
  if (veiculo != 0) {
    auto m = std::make_unique<web::TVeiculoGoogle>(veiculo, 0);
    if (!setores::GravarIconeVeiculo(*qryIcones_, veiculo, web::PastaPaginas(dm_.GetUrlPaginasWeb(), &dm_.Log()),
                                     m->Icone, m->IconeLargura, m->IconeAltura)) {
      // With no icon to be had for the vehicle, the marker falls back to "green" at 12 by 20, so
      // it still has an image and a size.
      m->Icone = "green";
      m->IconeLargura = 12;
      m->IconeAltura = 20;
    }
    m->DataHora = cdsSetor.ValorCampo("DataHoraVeiculo").ComoDecimal();
    m->Latitude = cdsSetor.ValorCampo("Latitude").ComoDecimal();
    m->Longitude = cdsSetor.ValorCampo("Longitude").ComoDecimal();
    m->Identificacao = cdsSetor.ValorCampo("Identificador").ComoTexto();
    m->Placa = cdsSetor.ValorCampo("Placa").ComoTexto();
    // Ownership of the marker passes to the list here and m is empty afterwards, so its fields are
    // filled before this line.
    Veiculos.Add(std::move(m));
    Setor.Codigos1.Add(veiculo);
  }
  CarregarAlarmes();
}

// Called when the page reports itself. The drawing is left to a 100 ms timer, and a second report
// within that time starts the wait again.
void TfrmRastreamentoPrevisaoSetor::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  Log(QStringLiteral("TfrmRastreamentoPrevisaoSetor.AtivarBrowser(") + tipo + ")");
  // One first drawing, whatever page reports come after it.
  if (!desenhado_) tmrCarregarSetores->start();
}

void TfrmRastreamentoPrevisaoSetor::tmrCarregarSetoresTimer() {
  // With the page not active the drawing is dropped and the timer is not started again; the next
  // AtivarBrowser does that.
  if (desenhado_ || !PaginaAtiva()) return;
  if (Setor.Codigo == 0) {
    // The view is not built yet: the drawing follows it.
    tmrCarregarSetores->start();
    return;
  }
  // Set before the first call to the page, so an error halfway through is logged once and the
  // drawing is not repeated over what the page already has.
  desenhado_ = true;
  try {
    // The visible region covers the sector's areas and the vehicle together. A sector without
    // bounds starts from an empty region, and if the region is still empty after the vehicles, the
    // page keeps its zoom.
    web::GBounds b;
    if (auto s = Setor.GetBounds()) b = *s;
    for (int i = 0; i < Veiculos.Count(); ++i) {
      const web::TVeiculoGoogle* m = Veiculos.GetItem(i);
      b.ExtendCoordenadas(m->Latitude, m->Longitude);
    }
    if (!b.Vazio()) ExecJS("zoomBounds", Json::array({b.ToJSON()}));
    ExecJS("addSetor", Json::array({Setor.ToJSON(5), ""}));
    for (int i = 0; i < Veiculos.Count(); ++i) {
      web::TVeiculoGoogle* m = Veiculos.GetItem(i);
      ExecJS("addVeiculo", Json::array({m->ToJSON(), 1}));
      // Marks the marker as known to the page. Until then AtualizarPosicaoVeiculo changes only the
      // stored position, and the marker is drawn here at its latest place.
      m->Exibido = true;
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisaoSetor.tmrCarregarSetores -> ") + e.what()));
  }
}

// ------------------------------------------------------------------ pushes

void TfrmRastreamentoPrevisaoSetor::AtualizarParciais(const sdb::TParciais& r, const std::string& cor) {
  // The comparison is by fulfilment code, so a push for another run of the same sector is ignored
  // too.
  if (r.CodigoSetorCumprimento != CodigoSetorCumprimento) return;
  try {
    const setores::TParciaisPush p = ParciaisPush(r);
    cdsSetor.Primeiro();
    cdsSetor.Editar();
    setores::AplicarParciais(cdsSetor, p);
    // The push brings the partials, but the delays and the time of the last update are read from
    // the server. When the query gives no row, the former values of both stay in use.
    Tabela atrasos("RastreamentoPrevisaoSetor.Atraso", dm_.RemoteAdapterDB());
    atrasos.DefinirParametro("CODIGO_SETOR_CUMPRIMENTO", CodigoSetorCumprimento);
    atrasos.Abrir();
    if (!atrasos.Vazia()) {
      cdsSetor.DefinirValor("UltimaAtualizacao", atrasos.ValorCampo("ULTIMA_ATUALIZACAO"));
      for (int k = 0; k < 4; ++k)
        atrasos_[static_cast<size_t>(k)] = atrasos.ValorCampo(fmt::format("ATRASO_TEMPO{}", k + 1)).ComoDecimal();
    }
    // Runs after the pushed figures and the new delays are in place, since it derives the row's
    // delay fields from them, and before Gravar, since it writes into the open row.
    AplicarAtrasos();
    // The page is told of the colour only when it differs from the one in use, so a run of pushes
    // with the same colour causes no page calls.
    if (cor != Cor) {
      Cor = cor;
      ExecJS("alterarCorSetor", Json::array({CodigoSetor, Cor}));
    }
    cdsSetor.Gravar();
    PreencherParciais();
  } catch (const std::exception& e) {
    // An error may have struck between Editar and Gravar. Cancelling takes the row out of edit and
    // drops the half-made changes; if it was already posted there is nothing to cancel.
    if (cdsSetor.Estado() != tabelas::EstadoTabela::Navegacao) cdsSetor.Cancelar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisaoSetor.AtualizarParciais -> ") + e.what()));
  }
  if (mSetor_) mSetor_->Recarregar();
}

void TfrmRastreamentoPrevisaoSetor::AtualizarPosicaoVeiculo(const TipoGeoReferenciamento_Intf::TPontoPeriodico& p) {
  // Markers are found by vehicle, so a position of a vehicle that is not in this run ends here.
  web::TVeiculoGoogle* m = Veiculos.Buscar(p.CodigoVeiculo);
  if (!m) return;
  try {
    // The marker moves when either coordinate changed.
    const bool mudou = std::llround(m->Latitude * 1e6) != p.Latitude || std::llround(m->Longitude * 1e6) != p.Longitude;
    // Pushed coordinates are whole millionths of a degree: -23550520 stands for -23.55052. The
    // marker's decimal value is scaled and rounded back before the comparison, because the bare
    // product may come out a hair off the whole number and look like a movement.
    if (mudou && m->Exibido)
      ExecJS("atualizarVeiculo", Json::array({p.CodigoVeiculo, web::PosicaoJSON(p.Latitude / 1e6, p.Longitude / 1e6)}));
    // The marker takes the new data only after the comparison, which needs the old coordinates.
    // The row below then copies its position from the marker.
    m->AtualizarDados(p);
    cdsSetor.Primeiro();
    if (cdsSetor.ValorCampo("CodigoVeiculo").ComoInteiro() == p.CodigoVeiculo) {
      Log(QString::fromStdString("AtualizarPosicaoVeiculo(" + cdsSetor.ValorCampo("Identificador").ComoTexto() + ")"));
      cdsSetor.Editar();
      cdsSetor.DefinirValor("DataHoraVeiculo", p.DataHora);
      cdsSetor.DefinirValor("Latitude", m->Latitude);
      cdsSetor.DefinirValor("Longitude", m->Longitude);
      cdsSetor.Gravar();
    }
  } catch (const std::exception& e) {
    if (cdsSetor.Estado() != tabelas::EstadoTabela::Navegacao) cdsSetor.Cancelar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AtualizarPosicaoVeiculo -> ") + e.what()));
  }
  if (mSetor_) mSetor_->Recarregar();
}

void TfrmRastreamentoPrevisaoSetor::AtualizarStatusVeiculo(int32_t veiculo, const std::string& ignicao) {
  cdsSetor.Primeiro();
  // The test for 0 matters for a run without a vehicle: its row holds 0, and a status for code 0
  // would otherwise match it.
  if (cdsSetor.Vazia() || cdsSetor.ValorCampo("CodigoVeiculo").ComoInteiro() != veiculo || veiculo == 0) return;
  cdsSetor.Editar();
  cdsSetor.DefinirValor("Ignicao", ignicao);
  cdsSetor.Gravar();
  if (mSetor_) mSetor_->Recarregar();
}

void TfrmRastreamentoPrevisaoSetor::FinalizarSetor(const std::string& cor) {
  try {
    cdsSetor.Primeiro();
    cdsSetor.Editar();
    // The state is changed first because AplicarAtrasos looks at it: the open partials get their
    // estimates only in a closed run.
    cdsSetor.DefinirValor("Situacao", setores::kSituacaoFechado);
    if (cor != Cor) {
      Cor = cor;
      ExecJS("alterarCorSetor", Json::array({CodigoSetor, Cor}));
    }
    // Rule B only: the partial in progress and the total stay as they were.
    const Valor parcial = cdsSetor.ValorCampo("ParcialAtual"), total = cdsSetor.ValorCampo("Atraso");
    // This recalculates the total and the partial in progress as well. Both were copied by value
    // just before, so the copies keep the old texts while the fields change.
    AplicarAtrasos();
    cdsSetor.DefinirValor("ParcialAtual", parcial);
    cdsSetor.DefinirValor("Atraso", total);
    cdsSetor.Gravar();
    // Follows Gravar because it reads the state and the partials from the row, and the closed
    // state changes what the partials grid shows.
    PreencherParciais();
  } catch (const std::exception& e) {
    if (cdsSetor.Estado() != tabelas::EstadoTabela::Navegacao) cdsSetor.Cancelar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisaoSetor.FinalizarSetor -> ") + e.what()));
  }
  if (mSetor_) mSetor_->Recarregar();
}

// ------------------------------------------------------------------ balloons

QFuture<QString> TfrmRastreamentoPrevisaoSetor::GetInfoSetor(int codigo) {
  // The forecast screen supplies the balloon of a sector. With that screen not open the answer is
  // an empty text.
  if (TfrmRastreamentoPrevisao* previsao = TfrmRastreamentoPrevisao::Instancia()) return previsao->GetInfoSetor(codigo);
  return QtFuture::makeReadyFuture(QString());
}

QFuture<QString> TfrmRastreamentoPrevisaoSetor::GetInfoVeiculo(int codigo) {
  QString texto;
  if (TfrmRastreamentoPrevisao* previsao = TfrmRastreamentoPrevisao::Instancia())
    texto = previsao->GetInfoVeiculo(codigo).result();
  // The forecast screen's text comes first, and result() returns once it is ready. This screen
  // adds the partial in progress: 2 gives "Executando: Parcial 2", while 0 or less means that none
  // is open.
  const int n = setores::ParcialAtualLinha(cdsSetor);
  texto += n > 0 ? QString::fromStdString(fmt::format("<br/> Executando: <b> Parcial {} </b>", n))
                 : QStringLiteral("<br/><b> Todas as parciais foram fechadas. </b>");
  return QtFuture::makeReadyFuture(texto);
}

// ------------------------------------------------------------------ menu

void TfrmRastreamentoPrevisaoSetor::pmMenuPopup() {
  TfrmRastreamentoWeb::pmMenuPopup();
  // The two finalising entries appear only while this screen holds the claim on the alarms.
  miFinalizarAlarme->setVisible(TratandoAlarmes);
  miFinalizarTodos->setVisible(TratandoAlarmes);
  // The two entries take turns: the route is offered while no history is shown, its removal while
  // one is.
  miRota->setVisible(!HistoricoVisivel);
  miRemoverHistorico->setVisible(HistoricoVisivel);
  miMostrarPacman1->setText(PacmanVisivel ? QStringLiteral("Remover Pacman") : QStringLiteral("Mostrar Pacman"));
  // The dialog is created by its class name, so the entry is greyed out while that class is not in
  // the factory.
  miAtividades->setEnabled(TfrmFormSkinMDI::ClasseRegistrada("TfrmSetoresAtividades"));
}

void TfrmRastreamentoPrevisaoSetor::miZoomClick() {
  // A sector without bounds leaves the map where it is.
  if (auto b = Setor.GetBounds()) ExecJS("zoomBounds", Json::array({b->ToJSON()}));
}

void TfrmRastreamentoPrevisaoSetor::miAtividadesClick() {
  cdsSetor.Primeiro();
  if (cdsSetor.Vazia()) return;
  // The dialog is known here only by its base type, so the run is handed over as named properties,
  // set before exec. With this screen as its owner, it can have its points drawn by
  // PlotarAtividade and CentralizarAtividade below.
  TfrmFormSkin* dialogo = TfrmFormSkinMDI::Criar("TfrmSetoresAtividades", this);
  if (!dialogo) return;
  dialogo->setProperty("CodigoVeiculo", static_cast<int>(cdsSetor.ValorCampo("CodigoVeiculo").ComoInteiro()));
  dialogo->setProperty("Identificador", QString::fromStdString(cdsSetor.ValorCampo("Identificador").ComoTexto()));
  dialogo->setProperty("Controle", QString::fromStdString(cdsSetor.ValorCampo("Controle").ComoTexto()));
  try {
    dialogo->exec();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisaoSetor.miAtividadesClick -> ") + e.what()));
  }
  // Reached also after an error in the dialog, which is caught above, so the dialog is freed on
  // both ways out.
  delete dialogo;
  // The activity's marker belongs to the dialog's time on screen and is taken off the map when it
  // ends.
  ExecJS("esconderAtividade");
}

void TfrmRastreamentoPrevisaoSetor::PlotarAtividade(double latitude, double longitude, const std::string& balao) {
  // Nothing is sent, nor kept for later, while the page is not active.
  if (!PaginaAtiva()) return;
  nlohmann::ordered_json marcador = nlohmann::ordered_json::object();
  marcador["id"] = "atividade";
  marcador["latlng"] = web::PosicaoJSON(latitude, longitude);
  marcador["html"] = balao;
  // The inner array is the list of markers, here of one; the outer one is the list of arguments.
  // The page function thus receives a single argument that is itself a list.
  ExecJS("plotarAtividade", nlohmann::ordered_json::array({nlohmann::ordered_json::array({marcador})}));
}

void TfrmRastreamentoPrevisaoSetor::CentralizarAtividade(double latitude, double longitude) {
  if (!PaginaAtiva()) return;
  // The centre is set before the zoom, so the map closes in on the point and not on the place
  // shown before.
  ExecJS("setCenter", nlohmann::ordered_json::array({web::SeisDecimais(latitude), web::SeisDecimais(longitude)}));
  ExecJS("setZoom", nlohmann::ordered_json::array({17}));
}

// ------------------------------------------------------------------ widths

bool TfrmRastreamentoPrevisaoSetor::eventFilter(QObject* objeto, QEvent* e) {
  // A release over any of the three headers stores the widths, but GravarLarguras writes those of
  // the summary grid. The event is not consumed: it goes on to the base filter and the header
  // still ends its drag.
  if (e->type() == QEvent::MouseButtonRelease)
    for (QTableView* g : {grdSetor, grdParciais, grdAlarmes})
      if (objeto == g->horizontalHeader()->viewport()) GravarLarguras();
  if (objeto == pcGrids && e->type() == QEvent::MouseMove) pcGrids->setFocus();
  return TfrmRastreamentoWeb::eventFilter(objeto, e);
}

void TfrmRastreamentoPrevisaoSetor::LerLarguras() {
  LerLargurasColunas(dm_, grdSetor, "RecriadoPrevisaoSetor", "RastreamentoPrevisaoSetorTamanhoColuna", kLargurasResumo);
  // Set only after the reading has succeeded. Until then GravarLarguras writes nothing, so stored
  // widths cannot be replaced by those of a grid that has not received them yet.
  largurasLidas_ = true;
}

void TfrmRastreamentoPrevisaoSetor::GravarLarguras() {
  if (!largurasLidas_) return;
  try {
    GravarLargurasColunas(dm_, grdSetor, "RastreamentoPrevisaoSetorTamanhoColuna");
  } catch (const std::exception& e) {
    // A failure to store the widths is logged and goes no further, since this runs from the event
    // filter and during closing.
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.gridMouseUp -> ") + e.what()));
  }
}

// ------------------------------------------------------------------ alarms

void TfrmRastreamentoPrevisaoSetor::CarregarAlarmes() {
  Log(QStringLiteral("Carregando Alarmes"));
  const auto inicio = std::chrono::steady_clock::now();
  Tabela alarmes("RastreamentoPrevisaoSetor.Alarmes", dm_.RemoteAdapterAlarmes());
  alarmes.DefinirParametro("CODIGOSETOR", CodigoSetor);
  alarmes.Abrir();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  Log(QString::fromStdString(fmt::format("Tempo = {} ms", ms.count())));
  // Newest first as read; each row goes in front of the previous one, so the grid lists the
  // oldest first.
  for (alarmes.Primeiro(); !alarmes.Eof(); alarmes.Proximo()) {
    const int64_t codigo = alarmes.ValorCampo("CODIGO").ComoInteiro();
    // The search keeps each code in the list once.
    if (BuscarAlarmePendente(codigo) < 0) AlarmesPendentes.push_back(codigo);
    // Inserting with the cursor on the first row puts the new one before it. Alarms read as 10h,
    // 9h, 8h end up in the grid as 8h, 9h, 10h.
    cdsAlarmes.Primeiro();
    cdsAlarmes.Inserir();
    cdsAlarmes.DefinirValor("Codigo", codigo);
    cdsAlarmes.DefinirValor("DataHoraAlarme", alarmes.ValorCampo("DATAHORA_ALARME"));
    cdsAlarmes.DefinirValor("Descricao", alarmes.ValorCampo("DESCRICAO"));
    cdsAlarmes.DefinirValor("Nivel_Alarme", alarmes.ValorCampo("NIVEL_ALARME"));
    cdsAlarmes.DefinirValor("Status", alarmes.ValorCampo("STATUS"));
    cdsAlarmes.DefinirValor("Observacao", alarmes.ValorCampo("OBSERVACAO"));
    cdsAlarmes.DefinirValor("CodigoEvento", alarmes.ValorCampo("CODIGOEVENTO"));
    cdsAlarmes.DefinirValor("Mensagem", alarmes.ValorCampo("MENSAGEM"));
    cdsAlarmes.DefinirValor("TipoAtraso", alarmes.ValorCampo("TIPOATRASO"));
    cdsAlarmes.DefinirValor("DataCumprimento", alarmes.ValorCampo("DATA_CUMPRIMENTO"));
    cdsAlarmes.DefinirValor("CodigoSetor", alarmes.ValorCampo("CODIGOSETOR"));
    cdsAlarmes.DefinirValor("Setor", alarmes.ValorCampo("SETOR"));
    // The readable text is derived from the same TIPOATRASO code stored above, as it is for pushed
    // alarms.
    cdsAlarmes.DefinirValor("Atraso", TextoTipoAtraso(alarmes.ValorCampo("TIPOATRASO").ComoInteiro()));
    cdsAlarmes.Gravar();
  }
  cdsAlarmes.Primeiro();
  if (mAlarmes_) mAlarmes_->Recarregar();
}

// Gives the position of the code in the list, counted from 0, or -1. Callers must test for less
// than 0, since 0 is a valid find.
int TfrmRastreamentoPrevisaoSetor::BuscarAlarmePendente(int64_t codigo) const {
  for (size_t i = 0; i < AlarmesPendentes.size(); ++i)
    if (AlarmesPendentes[i] == codigo) return static_cast<int>(i);
  return -1;
}

void TfrmRastreamentoPrevisaoSetor::AlertarAlarme(const sdb::TAlarme& a) {
  try {
    if (BuscarAlarmePendente(a.Codigo) >= 0) return;
    // The code is noted before the window and the row are made. A second push of the same alarm
    // ends at the test above, even if this one fails further down.
    AlarmesPendentes.push_back(a.Codigo);
    // The window needs both the user's setting for vehicle events and the alarm's own mark. The
    // row is added to the grid in either case.
    if (dm_.EventosVeiculos() && a.Alerta) {
      auto* alerta = new alarmes::TfrmAlertaAlarme(this, dm_);
      alerta->AdicionarAlarme(a.CodigoVeiculo, QString::fromStdString(a.Motorista), QString::fromStdString(a.Veiculo),
                              QString::fromStdString(a.Descricao));
    }
    cdsAlarmes.Inserir();
    cdsAlarmes.DefinirValor("Codigo", a.Codigo);
    // The row shows what the alarm is about, as the loaded ones do.
    cdsAlarmes.DefinirValor("Descricao", a.Descricao);
    cdsAlarmes.DefinirValor("Observacao", a.Descricao);
    cdsAlarmes.DefinirValor("Nivel_Alarme", a.Nivel);
    cdsAlarmes.DefinirValor("DataHoraAlarme", a.DataHora);
    cdsAlarmes.DefinirValor("Script", a.Script);
    cdsAlarmes.DefinirValor("CodigoEvento", a.CodigoAlarmeEvento);
    cdsAlarmes.DefinirValor("TipoAtraso", a.TipoAtraso);
    // A pushed alarm carries no status of its own here, so the row gets "P".
    cdsAlarmes.DefinirValor("Status", std::string("P"));
    cdsAlarmes.DefinirValor("Atraso", TextoTipoAtraso(a.TipoAtraso));
    cdsAlarmes.Gravar();
  } catch (const std::exception& e) {
    if (cdsAlarmes.Estado() != tabelas::EstadoTabela::Navegacao) cdsAlarmes.Cancelar();
    dm_.Log().AdicionarErroCritico(&e, "Erro em Alertar Alarmes", false);
  }
  if (mAlarmes_) mAlarmes_->Recarregar();
}

void TfrmRastreamentoPrevisaoSetor::btAlarmesClick() {
  const QSignalBlocker sem(pcGrids);  // a tab changed from here raises no tab change
  // What decides is whether the alarms are being handled, not which tab is in front. The tab is
  // changed by hand because the blocked signal keeps pcGridsChange out, and the start or end is
  // then called once.
  if (TratandoAlarmes) {
    pcGrids->setCurrentWidget(tsResumo);
    FinalizarTratamentoAlarmes();
  } else {
    pcGrids->setCurrentWidget(tsAlarmes);
    IniciarTratamentoAlarmes();
  }
}

// Going to the alarms tab starts the handling and leaving it ends it. The tests of TratandoAlarmes
// make a change that alters nothing harmless. With no current tab the index is -1, the widget is
// null, and this counts as leaving.
void TfrmRastreamentoPrevisaoSetor::pcGridsChange(int aba) {
  const bool alarmes = pcGrids->widget(aba) == tsAlarmes;
  if (alarmes && !TratandoAlarmes) IniciarTratamentoAlarmes();
  if (!alarmes && TratandoAlarmes) FinalizarTratamentoAlarmes();
}

// Asks the server for the claim on the run's alarms. TratandoAlarmes becomes true only when the
// server grants it; with no alarms, a refusal or an error it stays false and the operator gets a
// message.
void TfrmRastreamentoPrevisaoSetor::IniciarTratamentoAlarmes() {
  if (AlarmesPendentes.empty()) {
    cliente::Mensagem(QStringLiteral("Nenhum alarme para este setor!"), this);
    // The return to the summary is the screen's own doing, so its signal is held back from
    // pcGridsChange.
    const QSignalBlocker sem(pcGrids);
    pcGrids->setCurrentWidget(tsResumo);
    return;
  }
  if (TratandoAlarmes) return;
  // The three codes are read before the wait, because during it messages are handled and the row,
  // or the whole screen, may change.
  cdsSetor.Primeiro();
  const auto veiculo = static_cast<int32_t>(cdsSetor.ValorCampo("CodigoVeiculo").ComoInteiro());
  const auto unidade = static_cast<int32_t>(cdsSetor.ValorCampo("CodigoDispositivo").ComoInteiro());
  const auto operacao = static_cast<int32_t>(cdsSetor.ValorCampo("CodigoOperacao").ComoInteiro());
  bool aceito = false;
  // The window keeps its messages while the service answers; a screen freed meanwhile is left alone
  // (the proxy goes with this call).
  QPointer<TfrmRastreamentoPrevisaoSetor> viva(this);
  auto servico = ServidorAlarme;
  try {
    servico->Invoke_TratarAlarmePrevisao(veiculo, unidade, operacao);
    aceito = AguardarERecuperar(*servico, std::chrono::milliseconds(50), EsperaMensagens::Com,
                                [](sda::IServidorAlarme_Async& p) { return p.Retrieve_TratarAlarmePrevisao(); });
    // The screen may have been closed and freed during the wait. No member may be touched before
    // this test, on the normal path as well as in the catch below, where even the log is reached
    // through a member.
    if (!viva) return;
  } catch (const std::exception& e) {
    if (!viva) return;
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoPrevisaoSetor.IniciarTratamentoAlarmes", false);
    cliente::Mensagem(QString::fromUtf8(e.what()), this);
    return;
  }
  // A refusal means that another operator holds the alarms. Nothing has been changed at this
  // point, so there is nothing to undo.
  if (!aceito) {
    cliente::Mensagem(QStringLiteral("Já há um operador tratando estes alarmes."), this);
    return;
  }
  TratandoAlarmes = true;
  btAlarmes->setText(QStringLiteral("Finalizar Tratamento"));
}

void TfrmRastreamentoPrevisaoSetor::FinalizarTratamentoAlarmes() {
  // This makes repeated calls harmless: closing, the destructor, the button and a tab change may
  // all come here, and the first one does the work.
  if (!TratandoAlarmes) return;
  // Cleared before the call to the server, so an error there does not lead to a second attempt
  // when the screen is destroyed.
  TratandoAlarmes = false;
  try {
    cdsSetor.Primeiro();
    // A fresh proxy: the screen's may still wait for an answer it keeps.
    auto servico = sda::CoServidorAlarme_Async::Create(dm_.CanalTCP_DB());
    // The call is sent and no answer is retrieved, so closing the screen does not wait for the
    // server.
    servico->Invoke_LiberarAlarmesEmTratamento(
        dm_.CodigoUsuario(), static_cast<int32_t>(cdsSetor.ValorCampo("CodigoVeiculo").ComoInteiro()),
        static_cast<int32_t>(cdsSetor.ValorCampo("CodigoDispositivo").ComoInteiro()),
        static_cast<int32_t>(cdsSetor.ValorCampo("CodigoOperacao").ComoInteiro()));
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoPrevisaoSetor.FinalizarTratamentoAlarmes", false);
  }
  btAlarmes->setText(QStringLiteral("Tratar Alarmes"));
}

void TfrmRastreamentoPrevisaoSetor::miFinalizarAlarmeClick() {
  if (cdsAlarmes.Vazia()) return;
  const QModelIndex atual = grdAlarmes->currentIndex();
  // The grid counts rows from 0 and the table counts records from 1: the third line has row 2 and
  // is record 3. With no line selected, the table's current record is used.
  if (atual.isValid()) cdsAlarmes.IrParaRegistro(atual.row() + 1);
  const int64_t codigo = cdsAlarmes.ValorCampo("Codigo").ComoInteiro();
  cdsSetor.Primeiro();
  dm_.Log().InicioProcedimento(fmt::format("Finalizar Alarme ({}) Veiculo ({}) Empresa ({})", codigo,
                                           cdsSetor.ValorCampo("CodigoVeiculo").ComoInteiro(), dm_.CodigoEmpresa()),
                               false);
  try {
    const QString descricaoAlarme = QString::fromStdString(cdsAlarmes.ValorCampo("Descricao").ComoTexto());
    // Without a justification, because the dialog was cancelled or no routine is set, neither the
    // server nor the grid is touched.
    const auto j = Justificar ? Justificar(descricaoAlarme) : std::optional<TJustificativa>{};
    if (j) {
      // A description left as it was offered is sent as an empty text; only one the operator has
      // changed is passed on.
      const std::string descricao = j->Descricao == descricaoAlarme ? std::string() : j->Descricao.toStdString();
      auto servico = sda::CoServidorAlarme_Async::Create(dm_.CanalTCP_DB());
      // The alarm is validated: the one-character status "F".
      servico->Invoke_FinalizarAlarme(codigo, dm_.CodigoEmpresa(), descricao, j->Observacao.toStdString(), "F");
      // The row goes as soon as the request is sent, without waiting for an answer. An error in
      // sending leaves by the catch, and the row stays in the grid.
      cdsAlarmes.Excluir();
      if (mAlarmes_) mAlarmes_->Recarregar();
      if (cdsAlarmes.Vazia()) cliente::Mensagem(QStringLiteral("Todos os alarmes foram finalizados!"), this);
      // The code was read before the row was deleted, so it can still be passed on here.
      AtualizarMonitorAlarmes({codigo});
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "Erro em TfrmRastreamentoPrevisaoSetor.miFinalizarAlarme ->", false);
  }
  // Reached after a finalised alarm, a cancelled dialog and a caught error alike, so the log entry
  // opened above is closed in each case.
  dm_.Log().TerminoProcedimento(false);
}

void TfrmRastreamentoPrevisaoSetor::miFinalizarTodosClick() {
  if (!cliente::PerguntarSimNao(QStringLiteral("Essa ação finalizará TODOS OS alarmes. Deseja continuar?\r"
                                               "Deseja continuar assim mesmo?"),
                                this))
    return;
  cdsSetor.Primeiro();
  dm_.Log().InicioProcedimento(
      fmt::format("Finalizando Todos os Alarmes do Veiculo ({})", cdsSetor.ValorCampo("CodigoVeiculo").ComoInteiro()),
      false);
  try {
    // One justification serves all the alarms, and the description offered is that of the first
    // row.
    cdsAlarmes.Primeiro();
    const QString descricaoAlarme = QString::fromStdString(cdsAlarmes.ValorCampo("Descricao").ComoTexto());
    const auto j = Justificar ? Justificar(descricaoAlarme) : std::optional<TJustificativa>{};
    if (j) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      const std::string descricao = j->Descricao == descricaoAlarme ? std::string() : j->Descricao.toStdString();
      // The codes are collected while the rows are being removed, because the alarm monitor has to
      // be told which ones are gone and the table can no longer say.
      std::vector<int64_t> finalizados;
      while (!cdsAlarmes.Vazia()) {
        cdsAlarmes.Primeiro();
        finalizados.push_back(cdsAlarmes.ValorCampo("Codigo").ComoInteiro());
        cdsAlarmes.Excluir();
      }
      if (mAlarmes_) mAlarmes_->Recarregar();
      auto servico = sda::CoServidorAlarme_Async::Create(dm_.CanalTCP_DB());
      // One call covers the whole run, identified by its fulfilment, vehicle, device and operation
      // codes, instead of one call per alarm.
      servico->Invoke_FinalizarTodosAlarmesPrevisao(
          dm_.CodigoUsuario(), dm_.CodigoEmpresa(), CodigoSetorCumprimento,
          static_cast<int32_t>(cdsSetor.ValorCampo("CodigoVeiculo").ComoInteiro()),
          static_cast<int32_t>(cdsSetor.ValorCampo("CodigoDispositivo").ComoInteiro()),
          static_cast<int32_t>(cdsSetor.ValorCampo("CodigoOperacao").ComoInteiro()), descricao,
          j->Observacao.toStdString());
      AtualizarMonitorAlarmes(finalizados);
      QApplication::restoreOverrideCursor();
    }
  } catch (const std::exception& e) {
    // Restoring has no effect in Qt when no override cursor is set, so this also serves an error
    // raised before the wait cursor was shown.
    QApplication::restoreOverrideCursor();
    dm_.Log().AdicionarErroCritico(&e, "Erro em TfrmRastreamentoPrevisaoSetor.miFinalizarTodos ->", false);
  }
  dm_.Log().TerminoProcedimento(false);
}

void TfrmRastreamentoPrevisaoSetor::AtualizarMonitorAlarmes(const std::vector<int64_t>& finalizados) {
  // The alarm monitor, when open, lists the finalised alarms no more: it is told which, since the
  // server finishes them after the call.
  if (dm_.TelaRastreamentoAlarmesAberta && dm_.TelasRastreamento.Alarmes)
    dm_.TelasRastreamento.Alarmes->ReabrirAlarmes(finalizados);
}

// ------------------------------------------------------------------ route, track and pacman

web::GArrayLatLng TfrmRastreamentoPrevisaoSetor::Trilha(Tabela& coletas) {
  // Reads the vehicle's positions over the time of the run's collections. The table must come in
  // open and with at least one row, which both callers check, and it goes back closed.
  cdsSetor.Primeiro();
  Tabela historico("RastreamentoPrevisaoSetor.HistoricoVeiculo", dm_.RemoteAdapterDB());
  historico.DefinirParametro("CODIGOVEICULO", cdsSetor.ValorCampo("CodigoVeiculo"));
  historico.DefinirParametro("CODIGODISPOSITIVO", cdsSetor.ValorCampo("CodigoDispositivo"));
  historico.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  coletas.Primeiro();
  historico.DefinirParametro("DATAHORA_INICIO", coletas.ValorCampo("DATAHORA_INICIO"));
  // From the first period's start to the last one's end, or to now while it is open.
  coletas.Ultimo();
  const Valor& fim = coletas.ValorCampo("DATAHORA_FIM");
  // A null end means that the collection is still running. Periods 08:00 to 10:00 and 11:00 to
  // open give one stretch from 08:00 to now, with the hour between them included.
  historico.DefinirParametro("DATAHORA_FIM", fim.Nulo() ? Valor(plataforma::Agora()) : fim);
  // fim is held by reference, so the table is closed only after its value has gone into the
  // parameter.
  coletas.Fechar();
  historico.Abrir();
  web::GArrayLatLng pontos(historico);
  historico.Fechar();
  return pontos;
}

namespace {

// The track's arguments of "addHistorico": its length and duration, then its line and points as
// the session's correction areas place them on the vector map, and on the satellite (null when
// both place them alike), as every other track of the client is drawn.
Json ArgumentosHistorico(web::GHistorico& h, const web::TAreasCorrecaoGoogle* areas) {
  // The first argument is a text with the length and the duration; the parts of the track are then
  // appended as arguments of their own, not as one nested list.
  Json r = Json::array({h.DistanciaToStr() + " " + h.TempoFormatado("HM")});
  for (auto& a : HistoricoToString(h, areas)) r.push_back(std::move(a));
  h.Exibido = true;
  return r;
}

constexpr const char* kOpcoesTrilha = "clickable:1, zIndex: POLYLINE_ZINDEX, geodesic: POLYLINE_GEODESIC,add:0";

}  // namespace

// Draws the planned route, cut into the four partials and coloured by partial, together with the
// track actually travelled. The readings come first and the drawing after them, so a query that
// fails leaves no half-drawn route.
void TfrmRastreamentoPrevisaoSetor::miRotaClick() {
  ExecJSBrowser("clearHistoricos", Json::array());
  // Set at the start, so the menu offers the removal even when the drawing fails partway.
  HistoricoVisivel = true;
  Aguarde->Mostrar(7);
  Aguarde->SetMensagem(QStringLiteral("Buscando Rota"));
  try {
    // The 0 sent here is replaced by 0.4 when miRemoverHistoricoClick undoes the view.
    ExecJS("mudarCorSetor", Json::array({0}));
    cdsSetor.Primeiro();
    Tabela rotas("RastreamentoPrevisaoSetor.Rotas", dm_.RemoteAdapterDB());
    Tabela trechos("RastreamentoPrevisaoSetor.Rotas.Trechos", dm_.RemoteAdapterDB());
    Tabela pontos("RastreamentoPrevisaoSetor.Rotas.Trechos.Pontos", dm_.RemoteAdapterDB());
    // The stretches follow the route under the cursor. The points are not tied to them: they are
    // read by the route's code and matched below through a map.
    trechos.DefinirMestre(rotas, "CODIGO", "CODIGOROTA");
    for (Tabela* t : {&rotas, &trechos, &pontos}) t->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    rotas.DefinirParametro("CODIGOROTA", cdsSetor.ValorCampo("CodigoRota"));
    rotas.Abrir();
    // The route's points in one reading (one per stretch would cost a statement per stretch):
    // each stretch's first point, in the stretches' order.
    pontos.DefinirParametro("CODIGOROTA", cdsSetor.ValorCampo("CodigoRota"));
    pontos.Abrir();
    std::unordered_map<int64_t, web::GLatLng> primeiroDoTrecho;
    for (pontos.Primeiro(); !pontos.Eof(); pontos.Proximo()) {
      web::GLatLng p;
      web::SetarGLatLng(p, pontos.ValorCampo("LATITUDE").ComoDecimal() / 1e6,
                        pontos.ValorCampo("LONGITUDE").ComoDecimal() / 1e6);
      // try_emplace keeps what is already there, so the first point read for a stretch wins.
      // Points A and B of stretch 7 and C of stretch 8 leave A for 7 and C for 8.
      primeiroDoTrecho.try_emplace(pontos.ValorCampo("CODIGOTRECHO").ComoInteiro(), p);
    }
    pontos.Fechar();
    // The map has no order, so the list is built by walking the stretches in theirs. A stretch
    // without points is left out.
    std::vector<web::GLatLng> primeiros;
    for (trechos.Primeiro(); !trechos.Eof(); trechos.Proximo())
      if (auto it = primeiroDoTrecho.find(trechos.ValorCampo("CODIGO").ComoInteiro()); it != primeiroDoTrecho.end())
        primeiros.push_back(it->second);
    // The stretches depend on this table as their master, so it is closed only after they have
    // been read.
    rotas.Fechar();
    std::array<double, 4> dist{};
    for (int k = 1; k <= 4; ++k)
      dist[static_cast<size_t>(k - 1)] = cdsSetor.ValorCampo(fmt::format("Parcial{}DistCalc", k)).ComoDecimal();
    // Cuts the points by the planned distances of the partials 1 to 4, held at the indexes 0 to 3.
    // The pieces come back under the same indexes.
    auto partes = setores::CortarRotaParciais(primeiros, dist);
    Tabela coletas("RastreamentoPrevisaoSetor.Coletas", dm_.RemoteAdapterDB());
    coletas.DefinirParametro("CODIGOSETORREALIZADO", cdsSetor.ValorCampo("CodigoSetorRealizado"));
    coletas.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    coletas.Abrir();
    // Kept in a variable because Trilha closes the table, and the question is asked again after
    // that.
    const bool semColeta = coletas.Vazia();
    std::unique_ptr<web::GHistorico> trilha;
    if (!semColeta) trilha = std::make_unique<web::GHistorico>(Trilha(coletas), kOpcoesTrilha);
    Aguarde->SetMensagem(QStringLiteral("Buscando Histórico de Coletas"));
    for (int k = 1; k <= 4; ++k) {
      const std::string cor = setores::CorParcialRota(k);
      // Each piece is moved into its line and used just this once. In the format the doubled
      // braces stand for single ones: for k = 2 the text starts with {id:2, and the partial's
      // colour follows twice.
      web::GPolyline linha(std::move(partes[static_cast<size_t>(k - 1)]),
                           fmt::format("{{id:{},cor:{},strokeColor:{},clickable:0}}", k, cor, cor));
      ExecJS("addRota", Json::array({k, linha.ToJSON(0)}));
    }
    if (semColeta) {
      // Tells the removal that there is no track to clear. The planned route drawn above stays on
      // the map.
      HistoricoAdicionado = false;
      cliente::Mensagem(QStringLiteral("Nenhum histórico de coleta para o período!"), this);
    } else {
      // The cast gives null when the session's correction is of another type, and null is then
      // passed on as the areas.
      ExecJS("addHistorico",
             ArgumentosHistorico(*trilha, dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao())));
      HistoricoAdicionado = true;
    }
    // The map is fitted as in the first drawing, to the sector and the vehicle at its present
    // position; the route does not take part.
    web::GBounds b;
    if (auto s = Setor.GetBounds()) b = *s;
    for (int i = 0; i < Veiculos.Count(); ++i)
      b.ExtendCoordenadas(Veiculos.GetItem(i)->Latitude, Veiculos.GetItem(i)->Longitude);
    if (!b.Vazio()) ExecJS("zoomBounds", Json::array({b.ToJSON()}));
  } catch (const std::exception& e) {
    // Logged once; the command ends and the screen goes on.
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisaoSetor.miRotaClick -> ") + e.what()));
  }
  // Stands after the catch, so the waiting window closes after an error as well.
  Aguarde->Fechar();
}

void TfrmRastreamentoPrevisaoSetor::miRemoverHistoricoClick() {
  HistoricoVisivel = false;
  // The track is cleared only when one was added, while the routes are removed in either case,
  // since they are drawn even without a collection.
  if (HistoricoAdicionado) ExecJS("clearHistoricos");
  ExecJS("removerRotas");
  ExecJS("mudarCorSetor", Json::array({0.4}));
}

void TfrmRastreamentoPrevisaoSetor::miMostrarPacman1Click() {
  const bool visivel = PacmanVisivel;
  // The flag turns over before the work begins. If the drawing fails, the menu then offers the
  // removal, and the next click clears whatever reached the page.
  PacmanVisivel = !PacmanVisivel;
  try {
    if (visivel) {
      ExecJS("removerPacman");
      ExecJS("clearHistoricos");
      return;
    }
    cdsSetor.Primeiro();
    Tabela coletas("RastreamentoPrevisaoSetor.Coletas", dm_.RemoteAdapterDB());
    coletas.DefinirParametro("CODIGOSETORREALIZADO", cdsSetor.ValorCampo("CodigoSetorRealizado"));
    coletas.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    coletas.Abrir();
    if (coletas.Vazia()) {
      cliente::Mensagem(QStringLiteral("Nenhum histórico de coleta para o período!"), this);
    } else {
      // The track is a local object: the page receives its content as arguments, and nothing of it
      // is kept here afterwards.
      web::GHistorico trilha(Trilha(coletas), kOpcoesTrilha);
      ExecJS("addHistorico",
             ArgumentosHistorico(trilha, dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao())));
      // Makes the menu offer "Remover Historico" for this track too.
      HistoricoVisivel = true;
    }
    // Read and drawn also when there was no collection: the message above does not end the
    // command.
    Tabela pacman("RastreamentoPrevisao.Pacman", dm_.RemoteAdapterDB());
    pacman.DefinirParametro("CODIGOCUMPRIMENTO", CodigoSetorCumprimento);
    pacman.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    pacman.Abrir();
    web::GArrayPacman lista;
    // Only the rows of type "DS" enter the list; the others are read and passed over. With none of
    // that type the page still gets the call, with an empty list.
    for (pacman.Primeiro(); !pacman.Eof(); pacman.Proximo())
      if (pacman.ValorCampo("TIPO").ComoTexto() == "DS") lista.Add(std::make_unique<web::GPacman>(pacman));
    ExecJS("addPacman", Json::array({CodigoSetor, lista.ToJSON()}));
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisaoSetor.miMostrarPacman1Click -> ") +
                               e.what()));
  }
}

}  // namespace cliente
