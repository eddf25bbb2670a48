/*
 * Shows the points of several sectors in a grid and draws the selected sector, its tracking
 * history and its points on a web map. The caller first adds the sectors and hands over the points
 * table, then shows the window; the first show loads the map page, and the page's announcement
 * leads to the first drawing. From then on a change of sector only filters the grid, and the map
 * is redrawn when its tab is next opened. All page calls go through ExecJavaScript, and printing
 * is left to the callback given to the constructor. Without a pages folder the grid works alone
 * and the map tab is hidden.
 */
#include "cliente/relatorios/operacionais/unRelatorioPacmanVisualiza.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uCorrecaoPagina.h"
#include "cliente/web/uImpressaoPagina.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

using web::Json;

namespace {

// The point column shows the map icon instead of the code.
class TIconeCodigo : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The icon is at most 16 pixels and shrinks with the row: a height of 30 gives 16 with 7 pixels
  // above, a height of 12 gives 12 with none. The cell's value is not drawn at all, although it
  // stays in the model.
  void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
    p->fillRect(opcao.rect, opcao.palette.base());
    const QIcon icone = QApplication::style()->standardIcon(QStyle::SP_ArrowRight);
    const int lado = std::min(16, opcao.rect.height());
    icone.paint(p, QRect(opcao.rect.left() + 2, opcao.rect.top() + (opcao.rect.height() - lado) / 2, lado, lado));
    (void)indice;
  }
};

// Rounds a coordinate to six decimals before it goes to the page: -23.55051999 becomes -23.55052.
double Seis(double v) { return std::round(v * 1e6) / 1e6; }

}  // namespace

// One stroke colour for each piece of history, taken by position. The list is built once, so the
// returned reference stays valid.
const std::vector<std::string>& TfrmRelatorioPacmanVisualiza::Cores() {
  static const std::vector<std::string> cores = {"red",     "blue",    "green", "#FF69B4", "#00FFFF",
                                                 "#7CFC00", "#FFA500", "black", "yellow",  "#666666"};
  return cores;
}

// The callback receives the code of the sector to print, with 0 standing for all of them. It may
// be empty, and the print buttons then do nothing with it.
TfrmRelatorioPacmanVisualiza::TfrmRelatorioPacmanVisualiza(QWidget* dono, TdmPrincipal& dm,
                                                           std::function<void(int32_t)> imprimir)
    : TfrmFormSkin(dono, "TfrmRelatorioPacmanVisualiza"), dm_(dm), imprimir_(std::move(imprimir)) {
  setWindowTitle("Visualização Cumprimento de Setor");
  resize(900, 600);
  auto* raiz = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  topo->addWidget(new QLabel("Selecione o Setor", this));
  cbxSetor = new QComboBox(this);
  cbxSetor->setObjectName("cbxSetor");
  topo->addWidget(cbxSetor, 1);
  raiz->addLayout(topo);

  pgcControl = new QTabWidget(this);
  pgcControl->setObjectName("pgcControl");
  tsRelatorio = new QWidget(pgcControl);
  tsRelatorio->setObjectName("tsRelatorio");
  auto* lr = new QVBoxLayout(tsRelatorio);
  grdRelatorio = new QTableView(tsRelatorio);
  grdRelatorio->setObjectName("grdRelatorio");
  grdRelatorio->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdRelatorio->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lr->addWidget(grdRelatorio);
  pgcControl->addTab(tsRelatorio, "Relatório");
  tsMapas = new QWidget(pgcControl);
  tsMapas->setObjectName("tsMapas");
  pgcControl->addTab(tsMapas, "Mapas");
  raiz->addWidget(pgcControl, 1);

  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  btnImprimirTodos = new QPushButton("Imprimir Todos", this);
  btnImprimirTodos->setObjectName("btnImprimirTodos");
  btnImprimirSelecionado = new QPushButton("Imprimir Selecionado", this);
  btnImprimirSelecionado->setObjectName("btnImprimirSelecionado");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  for (auto* b : {btnImprimirTodos, btnImprimirSelecionado, btnCancelar}) botoes->addWidget(b);
  raiz->addLayout(botoes);

  tmrMaximize = new QTimer(this);
  tmrMaximize->setObjectName("tmrMaximize");
  // Fires once, 100 ms after the first show starts it, and maximizes the window.
  tmrMaximize->setSingleShot(true);
  tmrMaximize->setInterval(100);
  connect(tmrMaximize, &QTimer::timeout, this, [this] { setWindowState(windowState() | Qt::WindowMaximized); });

  // The page only from the pages folder; without one the view has no map.
  const auto pasta = web::PastaPaginas(dm_.GetUrlPaginasWeb(), &dm_.Log());
  if (pasta) {
    // The correction bridge exists only if the main module's correction object is of this type;
    // otherwise the container below is given a null pointer in its place.
    if (auto* areas = dynamic_cast<web::TAreasCorrecaoGoogle*>(dm_.Correcao()))
      correcao_ = std::make_unique<web::TCorrecaoPagina>(*areas);
    // Created before the page, because the page takes the container's External object in its
    // constructor. The destructor undoes the two in the opposite order.
    container_ = std::make_unique<web::TExternalContainer>(this, correcao_.get(), &dm_.CanalTCP_DB(), &dm_.Log());
    auto ini = dm_.AbrirArquivoConfiguracao();
    auto* lm = new QVBoxLayout(tsMapas);
    lm->setContentsMargins(0, 0, 0, 0);
    wbGoogle = new web::PaginaMapa(*pasta, web::LerFontesTiles(*ini), &dm_.Log(), container_->External(), tsMapas);
    wbGoogle->setObjectName("wbGoogle");
    lm->addWidget(wbGoogle);
    auto* imprimirTela = new QAction("Imprimir Tela", wbGoogle);
    imprimirTela->setObjectName("ImprimirTela1");
    imprimirTela->setShortcut(QKeySequence(Qt::Key_F12));
    // F12 works only while the map or one of its children has the focus. The same action also
    // serves as the map's context menu through the policy set below.
    imprimirTela->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    wbGoogle->addAction(imprimirTela);
    wbGoogle->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(imprimirTela, &QAction::triggered, this, [this] { ImprimirTela1Click(); });
  } else {
    pgcControl->setTabVisible(pgcControl->indexOf(tsMapas), false);
  }

  // activated is emitted for a choice made by the user, not for changes made by code, so filling
  // the box does not filter the grid.
  connect(cbxSetor, qOverload<int>(&QComboBox::activated), this, [this](int i) { cbxSetorChange(i); });
  connect(pgcControl, &QTabWidget::currentChanged, this, [this] { pgcControlChange(); });
  connect(grdRelatorio, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdRelatorioCellClick(i.row(), i.column()); });
  connect(grdRelatorio->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdRelatorioTitleClick(c); });
  connect(btnImprimirTodos, &QPushButton::clicked, this, [this] { btnImprimirTodosClick(); });
  connect(btnImprimirSelecionado, &QPushButton::clicked, this, [this] { btnImprimirSelecionadoClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

// The grid lets go of the model first, since modelo_ is destroyed before the base class deletes
// the grid.
TfrmRelatorioPacmanVisualiza::~TfrmRelatorioPacmanVisualiza() {
  grdRelatorio->setModel(nullptr);
  // The page goes before the bridge it may still call.
  delete wbGoogle;
  // The page has already removed itself from its parent tab, so it is not deleted a second time
  // with the tab; the null keeps a late call from using it.
  wbGoogle = nullptr;
}

void TfrmRelatorioPacmanVisualiza::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // Later shows, such as after hiding or minimizing, must not reload the page or go back to the
  // first tab.
  if (exibida_) return;
  exibida_ = true;
  pgcControl->setCurrentWidget(tsRelatorio);
  tmrMaximize->start();
  // Loaded once the view holds its sectors: the page's announcement draws the selected one.
  if (wbGoogle) wbGoogle->Carregar("frmRelatorioPacmanVisualiza", 'V');
}

// Takes ownership of the sector's data. The position in setores_ must equal the position of the
// item in cbxSetor, because AtivarBrowser uses the box's index to find the data, so both are
// extended here together.
void TfrmRelatorioPacmanVisualiza::AdicionarSetor(int32_t codigo, const std::string& apelido,
                                                  std::unique_ptr<web::GSetor> setor,
                                                  std::unique_ptr<web::GArrayPacman> pacman,
                                                  std::unique_ptr<web::GArrayHistorico> historico) {
  auto info = std::make_unique<TInfoSetor>();
  info->Codigo = codigo;
  info->Apelido = apelido;
  // A null argument is replaced by an empty object, which lets the drawing code use all three
  // without checking.
  info->Setor = setor ? std::move(setor) : std::make_unique<web::GSetor>();
  info->Pacman = pacman ? std::move(pacman) : std::make_unique<web::GArrayPacman>();
  info->Historico = historico ? std::move(historico) : std::make_unique<web::GArrayHistorico>();
  setores_.push_back(std::move(info));
  // Setting the item does not run the box's change: the grid keeps every sector's points.
  const QSignalBlocker bloqueio(cbxSetor);
  cbxSetor->addItem(QString::fromStdString(apelido), codigo);
}

// The table is only pointed to, so the caller must keep it alive as long as this window uses it.
// The Latitude and Longitude of its current record are what the map is centred on.
void TfrmRelatorioPacmanVisualiza::DefinirPontos(tabelas::Tabela& pontos) {
  pontos_ = &pontos;
  // Detached before the next line destroys the previous model, which the grid would otherwise
  // still refer to.
  grdRelatorio->setModel(nullptr);
  modelo_ = std::make_unique<ModeloTabela>(pontos);
  grdRelatorio->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdRelatorio);
  const int codigo = modelo_->Coluna("Codigo");
  if (codigo >= 0) {
    grdRelatorio->setItemDelegateForColumn(codigo, new TIconeCodigo(grdRelatorio));
    grdRelatorio->setColumnWidth(codigo, 22);
  }
}

// Gives 0 when nothing is selected, which is also the value the print callback reads as all
// sectors; callers that need to tell the two apart must test the index.
int32_t TfrmRelatorioPacmanVisualiza::CodigoSelecionado() const {
  return cbxSetor->currentIndex() < 0 ? 0 : cbxSetor->currentData().toInt();
}

// Filters the grid and records the code. The map is not touched: pgcControlChange notices the
// difference from desenhado_ when the map tab is opened.
void TfrmRelatorioPacmanVisualiza::cbxSetorChange(int indice) {
  if (!modelo_ || indice < 0) return;
  const int32_t codigo = cbxSetor->itemData(indice).toInt();
  modelo_->DefinirFiltro(QString(" CodigoSetor = %1").arg(codigo));
  SetorAtual = codigo;
}

void TfrmRelatorioPacmanVisualiza::pgcControlChange() {
  if (pgcControl->currentWidget() != tsMapas || !wbGoogle) return;
  if (mapaDesenhado_) {
    // The map already shows this sector, so it is kept along with the zoom and position the user
    // left it in.
    if (CodigoSelecionado() == desenhado_) return;
    // The previous sector's history, outline and points are removed before the new ones are added,
    // otherwise both would be on the map.
    ExecJavaScript("removerTodoHistorico", Json::array());
    ExecJavaScript("removerSetores", Json::array());
    ExecJavaScript("removerTodosPacman", Json::array());
    AtivarBrowser("google");
    return;
  }
  // Not drawn yet: the page's announcement draws it once it is up.
  wbGoogle->show();
}

// Draws the sector selected in the box; the browser name is ignored. The steps go from zoom to
// outline, history and points, and end with centring on the grid's current point.
void TfrmRelatorioPacmanVisualiza::AtivarBrowser(const QString&) {
  if (!wbGoogle || cbxSetor->currentIndex() < 0) return;
  const TInfoSetor& s = *setores_.at(static_cast<size_t>(cbxSetor->currentIndex()));
  wbGoogle->show();
  desenhado_ = s.Codigo;
  TfrmAguarde aguarde(this, dm_.Debug());
  aguarde.Mostrar(6);
  aguarde.SetMensagem("Gerando Visualização");
  // A sector without geometry has an empty box, and the zoom is then left alone.
  if (auto caixa = s.Setor->GetBounds(); !caixa->Vazio()) ExecJavaScript("zoomBounds", Json::array({caixa->ToJSON()}));
  aguarde.Incrementar();
  ExecJavaScript("addSetor", Json::array({s.Setor->ToJSON(5)}));
  aguarde.Incrementar();
  const auto& cores = Cores();
  for (int i = 0; i < s.Historico->Count(); ++i) {
    web::GHistorico* peca = s.Historico->GetItem(i);
    // Pieces 0 to 9 take a colour from the list and later ones get "*". Piece 1 ends up with
    // {strokeColor:"blue"}; the option has to be set before ToJSON, which builds what the page
    // receives.
    const std::string cor = i < static_cast<int>(cores.size()) ? cores[static_cast<size_t>(i)] : "*";
    peca->Opcoes = "{strokeColor:\"" + cor + "\"}";
    ExecJavaScript("addHistorico", Json::array({peca->ToJSON(3)}));
  }
  aguarde.Incrementar();
  ExecJavaScript("mostrarViagens", Json::array({false}));
  aguarde.Incrementar();
  ExecJavaScript("addPacman", Json::array({SetorAtual, s.Pacman->ToJSON()}));
  aguarde.Incrementar();
  // A point asked for while the map was not yet drawn was kept here by CentralizarPonto, and is
  // used now and forgotten.
  if (centroPendente_) {
    ExecJavaScript("setCenter", Json::array({Seis(centroPendente_->first), Seis(centroPendente_->second)}));
    centroPendente_.reset();
  }
  // Must be set before CentralizarPonto, which would otherwise just store the point again and
  // return. Together with desenhado_ it also stops a tab change made in there from starting a
  // second drawing.
  mapaDesenhado_ = true;
  CentralizarPonto();
  aguarde.Fechar();
}

// Brings the map tab forward and centres it on the points table's current record, opening that
// point's information. With an empty table the tab still changes, but nothing is centred.
void TfrmRelatorioPacmanVisualiza::CentralizarPonto() {
  if (!pontos_ || !wbGoogle) return;
  if (pgcControl->currentWidget() != tsMapas) pgcControl->setCurrentWidget(tsMapas);  // runs the tab change
  if (pontos_->Vazia()) return;
  const double lat = pontos_->ValorCampo("Latitude").ComoDecimal();
  const double lng = pontos_->ValorCampo("Longitude").ComoDecimal();
  // Stored before the check so that a point clicked before the first drawing is not lost:
  // AtivarBrowser picks it up. If the map is drawn, it is sent at once and cleared.
  centroPendente_ = {lat, lng};
  if (!mapaDesenhado_) return;
  ExecJavaScript("setCenter", Json::array({Seis(lat), Seis(lng)}));
  ExecJavaScript("exibirInfoPacman", Json::array({Seis(lat), Seis(lng)}));
  centroPendente_.reset();
}

void TfrmRelatorioPacmanVisualiza::grdRelatorioCellClick(int linha, int coluna) {
  if (!modelo_ || linha < 0 || linha >= modelo_->rowCount()) return;
  // The table has to be on the clicked row first, because CentralizarPonto reads the coordinates
  // from the current record.
  modelo_->IrParaLinha(linha);
  if (modelo_->Campo(coluna).toUpper() == "CODIGO") CentralizarPonto();
}

// Sorts by switching between two named indexes. For the field Rua the first click picks idxRuaAsc
// and the next idxRuaDesc, and coming from another column always starts with Asc. The icon column
// does not sort; it just returns to the first record.
void TfrmRelatorioPacmanVisualiza::grdRelatorioTitleClick(int coluna) {
  if (!modelo_ || !pontos_) return;
  const QString campo = modelo_->Campo(coluna);
  if (campo.toUpper() != "CODIGO") {
    const QString asc = "idx" + campo + "Asc";
    const QString atual = QString::fromStdString(pontos_->Indice());
    modelo_->DefinirIndice(atual == asc ? "idx" + campo + "Desc" : asc);
  }
  pontos_->Primeiro();
  grdRelatorio->viewport()->update();
}

void TfrmRelatorioPacmanVisualiza::btnImprimirTodosClick() {
  // The sector filter is lifted first, so the points of all sectors are in view when the callback
  // prints.
  if (modelo_) modelo_->DefinirFiltro(QString());
  if (imprimir_) imprimir_(0);
  QCoreApplication::processEvents();
}

void TfrmRelatorioPacmanVisualiza::btnImprimirSelecionadoClick() {
  // The index is tested because an empty selection would give code 0 and print all sectors instead
  // of one.
  if (imprimir_ && cbxSetor->currentIndex() >= 0) imprimir_(CodigoSelecionado());
}

void TfrmRelatorioPacmanVisualiza::ImprimirTela1Click() {
  if (wbGoogle) web::PreVisualizarImpressao(this, wbGoogle);
}

void TfrmRelatorioPacmanVisualiza::ExecJavaScript(const QString& funcao, const Json& argumentos) {
  // The page receives the array's text, while the log shows a readable call: "[1,2]" loses its
  // brackets and becomes setCenter(1,2), and an empty array gives removerSetores().
  const QString args = QString::fromStdString(argumentos.dump());
  const QString chamada = funcao + "(" + args.mid(1, args.size() - 2) + ")";
  dm_.Log().Adicionar("ExecJavaScript -> " + chamada.toStdString(), false, {}, stDebug);
  if (!wbGoogle || !wbGoogle->Pronta()) return;  // before the page is complete the call is dropped
  // The call is asynchronous, so an error on the page reaches the log here and not the caller.
  // Passing this as the context ties the handler to the window's life, and the empty string fills
  // the result the failed call did not give.
  wbGoogle->Chamar(funcao, args).onFailed(this, [this, chamada](const web::EErroPagina& e) {
    dm_.Log().Adicionar("Erro ao executar Javascript -> " + chamada.toStdString() + " " + e.what(), false, {}, stError);
    return QString();
  });
}

}  // namespace cliente
