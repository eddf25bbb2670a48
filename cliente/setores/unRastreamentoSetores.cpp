/*
 * Keeps one day's sectors in step between a grid, a map page and the single-sector screens opened
 * from it. The rows of cdsSetores are the centre: GetSetor turns the current row into a map object
 * in Setores and a marker in Veiculos, and ExecJS carries both to the page. Opening goes in
 * stages: the constructor and FormCreate prepare controls and tables, a timer after the first show
 * loads the day, and drawing starts once both rows and page are there. Drawing, filtering and the
 * visible-area refresh advance one sector per timer tick, sharing indexes and flags that decide
 * which pass gives way. Handlers of pushed events move the table's cursor and may lift its filter
 * to reach a row, so they put both back before leaving.
 */
#include "cliente/setores/unRastreamentoSetores.h"
#include "cliente/setores/unRastreamentoSetor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <QImage>
#include <QFrame>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>

#include <fmt/format.h>

#include "cliente/rastreio/unFormAlerta.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uNomesCores.h"
#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreio/unChat.h"
#include "cliente/setores/uIconeVeiculo.h"
#include "cliente/rastreio/unColunasSelecaoRastreamento.h"
#include "cliente/setores/uSetoresDia.h"
#include "cliente/setores/unPesquisarSetor.h"
#include "cliente/som/uSom.h"
#include "cliente/som/unThreadTocador.h"
#include "cliente/setores/uSetoresEventos.h"
#include "cliente/web/modelo/unGoogle.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

using setores::CamposOpcoesFiltro;
using setores::CamposSetores;
using tabelas::Tabela;

namespace {

// A weak reference: the constructor sets it, and it reads null once the widget is gone, so
// Instancia can be asked at any moment. The factory uses it to hand back the open screen instead
// of building a second one.
QPointer<TfrmRastreamentoSetores> gInstancia;

// The grid's cells by the sector rules: the current row in #97BCE1, then the field's own colour
// (ignition, age of the last activity, status, shift) with its text in black, or a plain cell
// without text; the maintenance column shows its icon only.
class TDelegadoSetores final : public QStyledItemDelegate {
public:
  // The grid is the parent and deletes the delegate. The model is borrowed: the screen's
  // destructor takes it off the grid before deleting it, so that no paint arrives here with an
  // index of a dead model.
  TDelegadoSetores(QTableView* grade, ModeloTabela* modelo) : QStyledItemDelegate(grade), modelo_(modelo) {}
  // Decides the cell in layers: the icon column first, then what PinturaCelula answers for the
  // row, with the default drawing kept for cells the rules leave alone. It reads the table by row
  // number and leaves the cursor where it is, because a repaint can come while other code stands
  // on a row.
  void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
    const tabelas::Tabela& t = modelo_->Tabela();
    // A repaint may still carry an index the filtered table no longer has. Such a cell goes to the
    // default drawing, so PinturaCelula is not asked for a row beyond the end.
    if (!indice.isValid() || t.Vazia() || indice.row() >= modelo_->rowCount()) {
      QStyledItemDelegate::paint(p, opcao, indice);
      return;
    }
    // The copy is filled from the model here (text, alignment, palette), because the drawing below
    // uses o.text and o.displayAlignment directly; the option received does not carry the cell's
    // text yet.
    QStyleOptionViewItem o(opcao);
    initStyleOption(&o, indice);
    const bool atual = modelo_->LinhaAtual() == indice.row();
    const QColor fundo = atual ? QColor(0x97, 0xBC, 0xE1) : o.palette.color(QPalette::Base);
    const QString campo = modelo_->Campo(indice.column());
    // This column is settled before the row colours are looked at, so it stays white on the
    // current row too. The icon is centred by height: in a row of 22 pixels a 14-pixel icon starts
    // (22 - 14) / 2 = 4 pixels down. A text other than "T" leaves the cell white and empty.
    if (campo == QLatin1String("Manutencao")) {
      p->fillRect(o.rect, Qt::white);
      if (o.text == QLatin1String("T")) {
        const QPixmap icone = o.widget->style()
                                  ->standardPixmap(QStyle::SP_MessageBoxWarning)
                                  .scaled(14, 14, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p->drawPixmap(o.rect.left() + 2, o.rect.top() + (o.rect.height() - icone.height()) / 2, icone);
      }
      return;
    }
    // The model counts rows from 0 and the table from 1, hence the + 1: the first grid line is
    // record 1. The present time goes in at each paint, so a colour that depends on elapsed time
    // follows at the next repaint without the row being written.
    const auto pintura = setores::PinturaCelula(t, indice.row() + 1, campo.toStdString(), plataforma::Agora());
    using M = setores::TPinturaCelula::TModo;
    // A cell without a rule of its own keeps the normal look of the grid. On the current row it
    // falls through instead, to be filled with the highlight colour and written in black below.
    if (pintura.Modo == M::Grade && !atual) {
      QStyledItemDelegate::paint(p, opcao, indice);
      return;
    }
    // A field with its own colour keeps it even on the current row; the highlight fills the other
    // modes. Modo Plana stops after the fill, so its text is not drawn.
    p->fillRect(o.rect, pintura.Modo == M::Cor ? CorDoValorCor(pintura.Cor) : fundo);
    if (pintura.Modo == M::Plana) return;
    p->setPen(Qt::black);
    p->drawText(o.rect.adjusted(2, 0, -2, 0), static_cast<int>(o.displayAlignment | Qt::AlignVCenter), o.text);
  }

private:
  ModeloTabela* modelo_;
};

// These captions are also keys. PreencherOpcoes compares them, with accents removed, with the Tipo
// written by the loading; ConfigurarPermissoesColunas finds the entries to remove by the same
// text, and actLocalizarEnderecoExecute compares with "OPERAÇÃO". A changed spelling has to be
// changed in those places too.
constexpr const char* kFiltrarPor[] = {"MACRO SETOR", "OPERAÇÃO", "GRUPO", "AGENDA", "TURNO", "TIPO"};

QDate ParaQDate(TDateTime d) {
  const auto p = plataforma::Decodificar(d);
  return QDate(p.ano, p.mes, p.dia);
}
// The result is the day at midnight, without a fraction. That is why the day followed can be
// compared with std::floor(plataforma::Agora()) to tell whether it is today.
TDateTime DeQDate(const QDate& d) { return plataforma::CodificarData(d.year(), d.month(), d.day()); }

// An elapsed time as the screen's log lines write it: "nn.ss.zzz".
std::string TempoTexto(std::chrono::steady_clock::time_point inicio) {
  // Minutes, seconds and milliseconds come from one count: 65432 ms gives 65432 / 60000 = 1, 65 %
  // 60 = 5 and 432, written "01.05.432". The steady clock keeps the measure right when the system
  // time is adjusted during the load.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  return fmt::format("{:02}.{:02}.{:03}", ms.count() / 60000, ms.count() / 1000 % 60, ms.count() % 1000);
}

// A combo of check boxes: "TODOS" checks or unchecks them all, unchecking another entry unchecks
// "TODOS"; its text is "TODOS" (set so, or only "TODOS" checked) or the checked entries joined.
void DefinirTextoMarcavel(QComboBox* lista, const QString& texto) {
  // The property is what the code reads back, through TextoMarcavel, and the edit text is what the
  // user sees. They are set together because Qt may replace the edit text of an editable combo
  // when an entry is picked, which would lose the joined list.
  lista->setProperty("Texto", texto);
  lista->setEditText(texto);
}
void PreencherMarcavel(QComboBox* lista, const QStringList& itens) {
  auto* modelo = qobject_cast<QStandardItemModel*>(lista->model());
  // The model's signals are held while it is emptied and filled, so that neither the combo nor the
  // itemChanged handler works on a half-built list. The text is set explicitly at the end in place
  // of what the handler would have computed.
  QSignalBlocker b(modelo);
  modelo->clear();
  for (const QString& t : QStringList{QStringLiteral("TODOS")} + itens) {
    auto* item = new QStandardItem(t);
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
    modelo->appendRow(item);
  }
  DefinirTextoMarcavel(lista, QStringLiteral("TODOS"));
}
// The combo is made editable, with a read-only line, because that is how it can show a joined text
// that is not one of its entries. The model belongs to the combo and is replaced before the first
// fill, since the fill expects a QStandardItemModel.
QComboBox* NovaMarcavel(QWidget* pai, const char* nome) {
  auto* lista = new QComboBox(pai);
  lista->setObjectName(nome);
  lista->setModel(new QStandardItemModel(lista));
  lista->setEditable(true);
  lista->lineEdit()->setReadOnly(true);
  lista->setMinimumWidth(140);
  PreencherMarcavel(lista, {});
  auto* modelo = static_cast<QStandardItemModel*>(lista->model());
  QObject::connect(modelo, &QStandardItemModel::itemChanged, lista, [lista, modelo](QStandardItem* item) {
    // The loop below changes other boxes, and each change would call this handler again with a
    // partly updated list. Holding the model's signals lets one pass compute the final text.
    QSignalBlocker b(modelo);
    QStandardItem* todos = modelo->item(0);
    const bool marcado = item->checkState() == Qt::Checked;
    if (item == todos) {
      for (int i = 1; i < modelo->rowCount(); ++i)
        modelo->item(i)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    } else if (!marcado && todos) {
      todos->setCheckState(Qt::Unchecked);
    }
    QStringList marcados;
    for (int i = 0; i < modelo->rowCount(); ++i)
      if (modelo->item(i)->checkState() == Qt::Checked) marcados << modelo->item(i)->text();
    DefinirTextoMarcavel(
        lista, marcados == QStringList{QStringLiteral("TODOS")} ? QStringLiteral("TODOS") : marcados.join(','));
    // Announced by hand with the text just stored, so the listeners run also when the line shows
    // the same text as before and Qt has no change to report.
    emit lista->currentTextChanged(lista->property("Texto").toString());
  });
  return lista;
}

// Single shot, so a pass goes on by starting the timer again at the end of its step; between two
// steps the event loop handles clicks and pushed events. It also makes isActive() mean that the
// pass has a step waiting, which the passes ask of one another.
QTimer* Temporizador(QObject* dono) {
  auto* t = new QTimer(dono);
  t->setInterval(10);
  t->setSingleShot(true);
  return t;
}

}  // namespace

TfrmRastreamentoSetores* TfrmRastreamentoSetores::Instancia() { return gInstancia.data(); }

// Builds and wires the controls, then leaves FormCreate for the end, because it fills the combos,
// tabs, menu and grid created here. What needs the day's rows waits for the first show.
TfrmRastreamentoSetores::TfrmRastreamentoSetores(QWidget* dono, TdmPrincipal& dm)
    : TfrmRastreamentoWeb(dono, dm, "frmRastreamentoSetores", QStringLiteral("TfrmRastreamentoSetores")) {
  gInstancia = this;
  mapLink_ = ServidorDataBase_Async::CoServidorMapLink_Async::Create(dm.CanalTCP_DB());
  setWindowTitle(QStringLiteral("Setores"));
  setProperty("Tag", 122);

  auto* filtros = new QWidget(this);
  auto* lf = new QHBoxLayout(filtros);
  lf->setContentsMargins(2, 2, 2, 2);
  cbxFiltrarPor = new QComboBox(filtros);
  cbxFiltrarPor->setObjectName("cbxFiltrarPor");
  for (const char* i : kFiltrarPor) cbxFiltrarPor->addItem(QString::fromUtf8(i));
  cbxOpcoesFiltro = NovaMarcavel(filtros, "cbxOpcoesFiltro");
  cbxSituacao = NovaMarcavel(filtros, "cbxSituacao");
  PreencherMarcavel(cbxSituacao, {QStringLiteral("AGUARDANDO"), QStringLiteral("ATIVO"), QStringLiteral("EXECUTADO")});
  cbxStatus = new QComboBox(filtros);
  cbxStatus->setObjectName("cbxStatus");
  cbxStatus->addItem(QStringLiteral("TODOS"));
  cbxStatus->setMinimumWidth(120);
  cbxStatus->hide();
  edtData = new QDateEdit(filtros);
  edtData->setObjectName("edtData");
  edtData->setCalendarPopup(true);
  edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  edtData->setDate(ParaQDate(plataforma::Agora()));
  // The disabled state serves as a flag too: edtDataChange and habilitarFiltrar do nothing while
  // the date is disabled. So the controls can change during the loading without starting another
  // load or enabling the button.
  edtData->setEnabled(false);
  btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), filtros);
  btnFiltrar->setObjectName("btnFiltrar");
  btnFiltrar->setEnabled(false);
  lf->addWidget(cbxFiltrarPor);
  lf->addWidget(cbxOpcoesFiltro);
  lf->addWidget(new QLabel(QStringLiteral("Situação"), filtros));
  lf->addWidget(cbxSituacao);
  lf->addWidget(cbxStatus);
  lf->addWidget(edtData);
  lf->addWidget(btnFiltrar);
  lf->addStretch();
  Layout()->addWidget(filtros);

  grbGrid = new QGroupBox(QStringLiteral("Setores"), this);
  grbGrid->setObjectName("grbGrid");
  auto* lg = new QVBoxLayout(grbGrid);
  lg->setContentsMargins(2, 2, 2, 2);
  tabTipos = new QTabBar(grbGrid);
  tabTipos->setObjectName("tabTipos");
  tabTipos->hide();
  grdSetores = new QTableView(grbGrid);
  grdSetores->setObjectName("grdSetores");
  grdSetores->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A selected row would draw its columns' titles in bold, wider than their widths, and cut them.
  grdSetores->horizontalHeader()->setHighlightSections(false);
  grdSetores->setSelectionMode(QAbstractItemView::SingleSelection);
  grdSetores->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdSetores->verticalHeader()->hide();
  lg->addWidget(tabTipos);
  lg->addWidget(grdSetores);
  grbGrid->setFixedHeight(220);
  AdicionarAbaixoDoMapa(grbGrid);

  // The day's query waits for this short delay after the first show, so that the window is already
  // standing when the load begins. Being single shot, it runs the load one time per start.
  tmrMaximize = new QTimer(this);
  tmrMaximize->setInterval(100);
  tmrMaximize->setSingleShot(true);
  connect(tmrMaximize, &QTimer::timeout, this, [this] { tmrMaximizeTimer(); });
  tmrAddSetor = Temporizador(this);
  tmrAtivarBrowser = Temporizador(this);
  tmrAtualizarTela = Temporizador(this);
  connect(tmrAddSetor, &QTimer::timeout, this, [this] { tmrAddSetorTimer(); });
  connect(tmrAtivarBrowser, &QTimer::timeout, this, [this] { tmrAtivarBrowserTimer(); });
  connect(tmrAtualizarTela, &QTimer::timeout, this, [this] { tmrAtualizarTelaTimer(); });
  tmrAplicarFiltro = Temporizador(this);
  connect(tmrAplicarFiltro, &QTimer::timeout, this, [this] { tmrAplicarFiltroTimer(); });
  // Starting a running QTimer restarts its half second. Moving through ten rows quickly therefore
  // sends the page one selection, for the row where the user stopped, instead of ten.
  tmrSelecionarSetor = new QTimer(this);
  tmrSelecionarSetor->setInterval(500);
  tmrSelecionarSetor->setSingleShot(true);
  connect(tmrSelecionarSetor, &QTimer::timeout, this, [this] {
    // Half a second has passed since the row was chosen, so the conditions are tested at firing
    // time: the page may have gone or the screen may have been marked to close in between.
    if (SetorSelecionado > 0 && PaginaAtiva() && !marcadoFechar_)
      ExecJS("selecionarSetor", nlohmann::ordered_json::array({SetorSelecionado}));
  });
  // Choices in the combos do not filter by themselves; they make the button available. The two
  // tests keep it off before the rows exist and while another day is being loaded.
  const auto habilitarFiltrar = [this] {
    if (!cdsSetores.Ativa() || !edtData->isEnabled()) return;
    btnFiltrar->setEnabled(true);
    btnFiltrar->setToolTip(QStringLiteral("Aplicar o filtro selecionado"));
  };
  connect(cbxFiltrarPor, &QComboBox::currentIndexChanged, this, [this] { cbxFiltrarPorChange(); });
  connect(cbxOpcoesFiltro, &QComboBox::currentTextChanged, this, habilitarFiltrar);
  connect(cbxStatus, &QComboBox::currentIndexChanged, this, habilitarFiltrar);
  connect(cbxSituacao, &QComboBox::currentTextChanged, this, [this, habilitarFiltrar] {
    {
      QSignalBlocker b(cbxStatus);
      cbxStatus->setCurrentIndex(0);
    }
    habilitarFiltrar();
    if (auto ini = dm_.AbrirArquivoConfiguracao()) {
      ini->GravarTexto("RastreamentoSetores", "Situacao", TextoMarcavel(cbxSituacao).toStdString());
      ini->Salvar();
    }
    VerificarPanels();
  });
  connect(tabTipos, &QTabBar::currentChanged, this, [this](int) { AplicarFiltro(); });
  connect(edtData, &QDateEdit::dateChanged, this, [this](const QDate&) { edtDataChange(); });
  // An empty table is filled again from the day's query already in memory before the filter is
  // applied. With rows present, the button applies the filter alone.
  connect(btnFiltrar, &QPushButton::clicked, this, [this] {
    if (cdsSetores.Vazia()) InicializarSetores();
    AplicarFiltro();
  });

  // The menu the grid and the map share, after the base's tools.
  pmMenu->addSeparator();
  // The number goes on the action as the property "Tag", which FormCreate later tests against the
  // user's rights. An item added without it would read 0 and pass as open to everybody.
  const auto item = [this](const QString& texto, const char* nome, int tag, auto acao) {
    auto* a = pmMenu->addAction(texto);
    a->setObjectName(nome);
    a->setProperty("Tag", tag);
    connect(a, &QAction::triggered, this, acao);
    return a;
  };
  miVisualizarTodos =
      item(QStringLiteral("Visualizar Todos"), "miVisualizarTodos", 126, [this] { actVisualizarTodosExecute(); });
  miAutoCentralizar =
      item(QStringLiteral("Auto-Centralizar"), "miAutoCentralizar", 127, [this] { miAutoCentralizarClick(); });
  miAutoCentralizar->setToolTip(QStringLiteral("Mantém sempre todos os setores visíveis na tela"));
  // Checked, every sector a pushed start brings fits the map with the others.
  miAutoCentralizar->setCheckable(true);
  miZoomSetor = item(QStringLiteral("Zoom"), "miZoomSetor", 128, [this] { actZoomExecute(); });
  miIdentificarVeiculo = item(QStringLiteral("Identificar Veículo"), "miIdentificarVeiculo", 135,
                              [this] { actIdentificarVeiculoExecute(); });
  miAtividades = item(QStringLiteral("Atividades"), "miAtividades", 129, [this] { actAtividadesExecute(); });
  miAtividades->setShortcut(QKeySequence(Qt::Key_F8));
  // An action that lives in a closed menu has no widget to give its shortcut a context. Adding it
  // to the screen makes F8 work without opening the menu.
  addAction(miAtividades);
  actAbrirSetor = item(QStringLiteral("Abrir Setor"), "miAbrirSetor", 137, [this] {
    if (SetorSelecionado > 0) AbrirFormSetor(SetorSelecionado);
  });
  miPesquisarSetor =
      item(QStringLiteral("Pesquisar Setor"), "miPesquisarSetor", 181, [this] { actPesquisarSetorExecute(); });
  miLocalizarSetor = pmMenu->addMenu(QStringLiteral("Abrir Setor Neste Ponto"));
  // Only on the grid's titles (their own menu), by its right.
  miSelecionarColunas = new QAction(QStringLiteral("Selecionar Colunas"), this);
  miSelecionarColunas->setObjectName("miSelecionarColunas");
  miSelecionarColunas->setProperty("Tag", 193);
  connect(miSelecionarColunas, &QAction::triggered, this, [this] { miSelecionarColunasClick(); });
  actChat = new QAction(QStringLiteral("C H A T"), this);
  actChat->setObjectName("actChat");
  connect(actChat, &QAction::triggered, this, [this] { actChatExecute(); });
  btnAdicionarChat = new QToolButton(this);
  btnAdicionarChat->setObjectName("btnAdicionarChat");
  btnAdicionarChat->setDefaultAction(actChat);
  BarraStatus->addPermanentWidget(btnAdicionarChat);
  btnAdicionarChat->setVisible(false);
  progressoSetores = new QProgressBar(this);
  progressoSetores->setObjectName("progressoSetores");
  progressoSetores->setToolTip(QStringLiteral("Progresso da atualização dos setores na tela"));
  progressoSetores->setFormat(QStringLiteral("Atualizando"));
  progressoSetores->hide();
  BarraStatus->addWidget(progressoSetores, 1);
  // The name and the tag go on the submenu's action, not on the QMenu, because the permission pass
  // walks over actions. Set on the menu itself, the right would not be tested.
  miLocalizarSetor->menuAction()->setObjectName("miLocalizarSetor");
  miLocalizarSetor->menuAction()->setProperty("Tag", 136);
  connect(pmMenu, &QMenu::aboutToShow, this, [this] { pmMenuPopup(); });
  grdSetores->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grdSetores, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // exec returns after the menu closes, so the flag is up while aboutToShow runs pmMenuPopup,
    // which hides the items meant for the map. It must come down afterwards, or the next menu
    // opened on the map would be treated as the grid's.
    menuDaGrade_ = true;
    pmMenu->exec(grdSetores->viewport()->mapToGlobal(p));
    menuDaGrade_ = false;
  });

  // The message bar floats over the map, at the bottom, and grows upwards with its buttons.
  pnlMsg = new QFrame(this);
  pnlMsg->setObjectName("pnlMsg");
  pnlMsg->setFrameShape(QFrame::StyledPanel);
  pnlMsg->setAutoFillBackground(true);
  auto* lm = new QVBoxLayout(pnlMsg);
  lm->setContentsMargins(0, 0, 0, 0);
  lm->setSpacing(0);
  btnTituloMsg = new QPushButton(QStringLiteral("Mensagens"), pnlMsg);
  btnTituloMsg->setObjectName("btnTituloMsg");
  btnTituloMsg->setFixedHeight(28);
  lm->addWidget(btnTituloMsg);
  // The stretch stays the last item of the layout. MostrarMsg inserts its buttons at count() - 1,
  // just before it, so they stack under the caption in order of arrival.
  lm->addStretch();
  connect(btnTituloMsg, &QPushButton::clicked, this, [this] {
    msgRecolhido_ = !msgRecolhido_;
    AjustarPainelMensagens();
  });
  pnlMsg->hide();
  RelogioSom = som::RelogioSistema();

  FormCreate();
}

// The message owns both its sound and its button. The player is told to stop first; the button is
// then deleted, which also takes it out of the panel's layout and children. Dropping a message
// from the list is therefore enough to silence it and clear its row.
TMensagemSetor::~TMensagemSetor() {
  if (Tocador) Tocador->Terminate();
  delete Botao;
}

// Gives a borrowed pointer, or null when the key is unknown. The messages are held by unique_ptr,
// so later additions do not move them; the pointer lasts until that message is removed.
TMensagemSetor* TListaMensagensSetor::Localizar(const std::string& chave) const {
  for (const auto& m : itens_)
    if (m->Chave == chave) return m.get();
  return nullptr;
}

TMensagemSetor* TListaMensagensSetor::Add(std::unique_ptr<TMensagemSetor> m) {
  itens_.push_back(std::move(m));
  return itens_.back().get();
}

// Matches by address rather than key, so exactly the given message goes. Its destructor runs here,
// and the caller must not use the pointer afterwards.
void TListaMensagensSetor::Remover(TMensagemSetor* m) {
  std::erase_if(itens_, [m](const std::unique_ptr<TMensagemSetor>& i) { return i.get() == m; });
}

// Takes the screen apart in dependency order: the sector screens it feeds, the grid's link to the
// table, the signals that call back into it, and last its entries in the session. Qt deletes the
// child widgets after the members are gone, so what could still reach a member is cut here.
TfrmRastreamentoSetores::~TfrmRastreamentoSetores() {
  // Its sector screens live among the main window's screens, fed only by this one: they go with it.
  for (const QPointer<TfrmFormSkin>& f : telasSetor_)
    if (f && !f->Encerrado()) f->close();
  // The grid's model reads the screen's tables, which go before the widgets (children of the base);
  // neither the grid nor the filter controls may call the screen while they go.
  if (grdSetores->selectionModel()) grdSetores->selectionModel()->disconnect(this);
  grdSetores->setModel(nullptr);
  delete modelo_;
  for (QObject* o : {static_cast<QObject*>(tabTipos), static_cast<QObject*>(edtData),
                     static_cast<QObject*>(tmrMaximize), static_cast<QObject*>(tmrAddSetor),
                     static_cast<QObject*>(tmrAtivarBrowser), static_cast<QObject*>(tmrAtualizarTela),
                     static_cast<QObject*>(tmrAplicarFiltro), static_cast<QObject*>(cbxFiltrarPor),
                     static_cast<QObject*>(cbxOpcoesFiltro), static_cast<QObject*>(cbxSituacao),
                     static_cast<QObject*>(cbxStatus), static_cast<QObject*>(grdSetores->horizontalHeader())})
    o->disconnect(this);
  // A screen refused early in FormCreate did not get as far as registering, and must not undo the
  // registration of another. For the same reason the pointer is cleared only if it is this
  // screen's. mapaPronto_ rises right after RegistrarEventoRastreamento, so it tells whether there
  // is an event registration to release.
  if (registrado_) {
    if (dm_.TelasRastreamento.Setores == this) dm_.TelasRastreamento.Setores = nullptr;
    dm_.TelaRastreamentoSetoresAberta = false;
    // The session's tracking events stay while another screen that takes them is open.
    if (mapaPronto_) dm_.LiberarEventoRastreamento();
  }
  if (gInstancia == this) gInstancia = nullptr;
}

void TfrmRastreamentoSetores::Log(const QString& texto) { TfrmRastreamentoWeb::Log(texto); }

void TfrmRastreamentoSetores::Recusar(const QString& mensagem) {
  // The flag takes effect at once, while the closing itself waits for the event loop. In between,
  // showEvent, the timers and the pushed handlers see it and return, so a refused screen does not
  // start loading or drawing.
  marcadoFechar_ = true;
  if (Aguarde) Aguarde->Esconder();
  // After the creation: the screen closes once its caller has it.
  QTimer::singleShot(0, this, [this, mensagem] {
    cliente::Mensagem(mensagem, this);
    close();
  });
}

// Prepares what does not depend on the day: statuses, permitted sectors, rights, queries, type
// tabs, saved choices, the grid and its menu. It stops at the first missing requirement through
// Recusar, and an exception ends the same way with its own text, so the screen does not stay open
// half prepared.
void TfrmRastreamentoSetores::FormCreate() {
  try {
    auto status = dm_.GetListaSetorStatus();
    if (!status || status->Count() == 0) {
      Recusar(QStringLiteral("Não há nenhum status de setores cadastrado para esta empresa."));
      return;
    }
    statusEmpresa_ = std::move(status);
    cdsSetores.CriarLocal(CamposSetores());
    cdsOpcoesFiltro.CriarLocal(CamposOpcoesFiltro());
    // Screen-local tables, never applied anywhere: a change log would only grow with every pushed
    // position, status and alarm of the shift.
    cdsSetores.DefinirRegistrarAlteracoes(false);
    cdsOpcoesFiltro.DefinirRegistrarAlteracoes(false);
    setores::CriarTabelaStatus(cdsStatus);
    {
      // Column COMPRESSAO_NIVEL1 goes to index 0 and COMPRESSAO_NIVEL4 to index 3. Without a row
      // the levels keep the values they had. The array is used when a sector's geometry is sent
      // and is passed on to the single-sector screen.
      Tabela n("RastreamentoSetores.NiveisCompressao", dm_.RemoteAdapterDB());
      n.Abrir();
      if (!n.Vazia())
        for (int i = 0; i < 4; ++i)
          NiveisCompressao[i] = static_cast<int>(n.ValorCampo(fmt::format("COMPRESSAO_NIVEL{}", i + 1)).ComoInteiro());
    }
    {
      Tabela p("RastreamentoSetores.SetoresPermitidos", dm_.RemoteAdapterDB());
      p.Abrir();
      if (p.Vazia()) {
        Recusar(QStringLiteral("Não há nenhum setor habilitado para seu usuário."));
        return;
      }
      for (p.Primeiro(); !p.Eof(); p.Proximo())
        permitidos_.insert(static_cast<int32_t>(p.ValorCampo("CODIGO").ComoInteiro()));
    }
    // The sounds of new alarms: the operations' ones read once here.
    Reprodutor = std::make_unique<som::TReprodutorSom>();
    Reprodutor->Log = [this](const std::string& t) { dm_.Log().Adicionar(t, false, {}, stError); };
    Sons.CarregarOperacoes();
    // Child right "3" allows sector colours: without it colour changes are still computed and
    // stored but not sent to the page, and AbrirFormSetor passes the row's CorPadrao. Child right
    // "1" shows the chat button. A null list leaves both as they were.
    if (auto filhas = dm_.TagsFilhas(122)) {
      direitoCores_ = std::find(filhas->begin(), filhas->end(), "3") != filhas->end();
      btnAdicionarChat->setVisible(std::find(filhas->begin(), filhas->end(), "1") != filhas->end());
    }
    // These two queries serve a single sector at a time, when the user's bulk load does not have
    // it; GetSetor sets the sector code and opens them. The company is set here once for the three
    // queries.
    qryAreas = std::make_unique<Tabela>("RastreamentoSetores.SetoresAtivos.Areas", dm_.RemoteAdapterDB());
    qryCoordenadas =
        std::make_unique<Tabela>("RastreamentoSetores.SetoresAtivos.Areas.Coordenadas", dm_.RemoteAdapterDB());
    qryIcones = std::make_unique<Tabela>("RastreamentoGeral.IconesVeiculos", dm_.RemoteAdapterDB());
    for (Tabela* t : {qryAreas.get(), qryCoordenadas.get(), qryIcones.get()})
      t->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    // Master and detail: the coordinates follow the area on which qryAreas stands, CODIGO feeding
    // the parameter CODIGOAREA. GetSetor therefore opens the areas alone and hands both queries to
    // the reader.
    qryCoordenadas->DefinirMestre(*qryAreas, "CODIGO", "CODIGOAREA");
    qryIcones->Abrir();
    {
      // Every type becomes a tab and an entry of tipos_. PodarAbas later removes tabs without
      // sectors on the day, while tipos_ keeps the full list for the "Abrir Setor Neste Ponto"
      // items built below.
      Tabela t("Gis.TipoSetores", dm_.RemoteAdapterDB());
      t.Abrir();
      for (t.Primeiro(); !t.Eof(); t.Proximo()) {
        tabTipos->addTab(QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()));
        tipos_.emplace_back(static_cast<int32_t>(t.ValorCampo("CODIGO").ComoInteiro()),
                            QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()));
      }
    }
    if (auto ini = dm_.AbrirArquivoConfiguracao()) {
      // The situations checked last time.
      const QString situacao =
          QString::fromStdString(ini->LerTexto("RastreamentoSetores", "Situacao", "TODOS")).trimmed();
      if (situacao != "TODOS" && !situacao.isEmpty()) {
        auto* m = static_cast<QStandardItemModel*>(cbxSituacao->model());
        QSignalBlocker b(cbxSituacao);
        for (const QString& t : situacao.split(','))
          for (int i = 1; i < m->rowCount(); ++i)
            if (m->item(i)->text() == t.trimmed()) m->item(i)->setCheckState(Qt::Checked);
      }
      const auto filtrarPor = ini->LerInteiro("RastreamentoSetores", "FiltrarPor", 0);
      QSignalBlocker b(cbxFiltrarPor);
      if (filtrarPor >= 0 && filtrarPor < cbxFiltrarPor->count())
        cbxFiltrarPor->setCurrentIndex(static_cast<int>(filtrarPor));
    }
    // The pump's sector receiver: with the open flag on it keeps the sector news and positions
    // for the screen and hands them over once the map is drawn.
    dm_.TelasRastreamento.Setores = this;
    dm_.TelaRastreamentoSetoresAberta = true;
    registrado_ = true;
    // The screen is the model's parent, but the destructor deletes it by hand, because the model
    // reads tables that are members of the screen and go before its child objects.
    modelo_ = new ModeloTabela(cdsSetores, this);
    grdSetores->setModel(modelo_);
    // The order matters: the first call works out colunas_ from rights and settings, the second
    // lays the grid out by it. Both come before the header's signals are connected, so that
    // arranging the columns does not count as a change by the user.
    ConfigurarPermissoesColunas();
    OrdemColunasGrid();
    // A column moved or resized by the user is kept in the settings.
    connect(grdSetores->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { GravarColunas(); });
    connect(grdSetores->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { GravarColunas(); });
    grdSetores->setItemDelegate(new TDelegadoSetores(grdSetores, modelo_));
    // A title click orders the rows by its field; a right click on the titles offers the columns.
    grdSetores->horizontalHeader()->setSectionsClickable(true);
    connect(grdSetores->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { grdSetoresTitleClick(c); });
    grdSetores->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdSetores->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
      if (!miSelecionarColunas->property("Permitido").toBool()) return;
      QMenu menu(this);
      menu.addAction(miSelecionarColunas);
      menu.exec(grdSetores->horizontalHeader()->mapToGlobal(p));
    });
    // Tooltip events of a header arrive at its viewport, not at the header itself, so the filter
    // has to sit there.
    grdSetores->horizontalHeader()->viewport()->installEventFilter(this);
    // A click on a row's street invitation looks the street up.
    connect(grdSetores, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
      if (i.isValid() && modelo_->Campo(i.column()) == QLatin1String("Logradouro") &&
          i.data().toString() == QStringLiteral("Clique aqui para ver o logradouro."))
        BuscarLogradouro();
    });
    // The grid's current row is the selected sector.
    connect(grdSetores->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
              if (!atual.isValid() || atual.row() >= cdsSetores.QuantidadeRegistros()) return;
              cdsSetores.IrParaRegistro(atual.row() + 1);
              SetorSelecionado = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoSetor").ComoInteiro());
              // The filter's own passes move the grid too: only the user's choice is shown.
              if (!tmrAplicarFiltro->isActive()) tmrSelecionarSetor->start();
            });
    connect(grdSetores, &QTableView::doubleClicked, this, [this] { grdSetoresDblClick(); });
    // The menu's items by the user's rights: an item whose tag the user lacks is hidden and off.
    std::function<void(QMenu*)> permissoes = [&](QMenu* menu) {
      for (QAction* a : menu->actions()) {
        const int tag = a->property("Tag").toInt();
        const bool pode = tag == 0 || dm_.VerificarPermissao(tag);
        a->setVisible(pode);
        a->setEnabled(pode);
        a->setProperty("Permitido", pode);
        if (a->menu()) permissoes(a->menu());
      }
    };
    permissoes(pmMenu);
    // This action belongs to the titles' own menu and is not in pmMenu, so the pass above does not
    // reach it. Without this line the property would read false and the titles would have no menu.
    miSelecionarColunas->setProperty("Permitido", dm_.VerificarPermissao(193));
    // "Abrir Setor Neste Ponto": an item per sector type (its code kept on the item, not as a tag).
    for (const auto& [codigo, descricao] : tipos_) {
      const QString legenda = QStringLiteral("Tipo ") + descricao;
      QAction* a = miLocalizarSetor->addAction(legenda);
      a->setProperty("CodigoTipo", codigo);
      connect(a, &QAction::triggered, this,
              [this, codigo, legenda] { actAbrirSetorNestePontoExecute(codigo, legenda); });
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.FormCreate -> ") + e.what()));
    Recusar(QString::fromStdString(e.what()));
  }
}

// Showing can happen again, for instance after the window was hidden, and must not load the day a
// second time; mostrado_ lets the first show through. A screen already refused does not start the
// load.
void TfrmRastreamentoSetores::showEvent(QShowEvent* e) {
  TfrmRastreamentoWeb::showEvent(e);
  if (mostrado_ || marcadoFechar_) return;
  mostrado_ = true;
  tmrMaximize->start();
}

// Runs the first load of the day. The query must be open before PodarAbas searches it, the bulk
// areas must be in memory before InicializarSetores creates map objects through GetSetor, and the
// filter comes after the rows. With no sector on the day the screen is refused.
void TfrmRastreamentoSetores::tmrMaximizeTimer() {
  if (marcadoFechar_) return;
  try {
    const TDateTime data = DeQDate(edtData->date());
    grbGrid->setTitle(QString::fromStdString(setores::LegendaDiaSemana(data)));
    qrySetores = std::make_unique<Tabela>("RastreamentoSetores.Setores", dm_.RemoteAdapterDB());
    setores::PrepararDia(*qrySetores, data);
    qrySetores->Abrir();
    if (qrySetores->Vazia()) {
      Recusar(
          QStringLiteral("Não há nenhum setor agendado para o dia de hoje. Verifique os grupos de setor "
                         "liberados para seu usuário."));
      return;
    }
    PodarAbas();
    edtData->setEnabled(true);
    btnFiltrar->setEnabled(true);
    CarregarAreasSetores();
    InicializarSetores();
    AplicarFiltro();
    // The page announced itself before the rows were there: they are drawn now, one per tick.
    if (mapaPronto_ && !desenhoPendente_) MontarHistoricoSetores();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.tmrMaximizeTimer -> ") + e.what()));
  }
}

void TfrmRastreamentoSetores::PodarAbas() {
  // The tabs of types without a sector on the day go.
  QSignalBlocker b(tabTipos);
  // Walks from the last tab to the first, because removing one shifts the indexes after it. The
  // tab's caption is searched in the column TIPO without regard to case, so captions and query
  // must carry the same descriptions.
  for (int i = tabTipos->count() - 1; i >= 0; --i) {
    tabelas::OpcoesLocalizar semCaixa;
    semCaixa.SemCaixa = true;
    const bool tem = qrySetores->Localizar("TIPO", {tabelas::Valor(tabTipos->tabText(i).toStdString())}, semCaixa);
    if (!tem) tabTipos->removeTab(i);
  }
  // The searches above left the query wherever the last one ended; it goes back to the first
  // record for the loading that follows.
  qrySetores->Primeiro();
  if (tabTipos->count() > 0) tabTipos->setCurrentIndex(0);
  tabTipos->setVisible(tabTipos->count() > 0);
}

// Fills the local tables from the open query and refreshes whatever shows them. The grid, options,
// status list and panels are updated after an error too, so they match the rows that did arrive.
void TfrmRastreamentoSetores::InicializarSetores() {
  if (!qrySetores || !qrySetores->Ativa()) return;
  const auto inicio = std::chrono::steady_clock::now();
  try {
    const TDateTime data = DeQDate(edtData->date());
    // Initialised by position, so the order of the arguments must follow the structure. The
    // boolean says whether the day shown is today, comparing whole days: a date at midnight equals
    // today's 14:30 once both are floored.
    setores::TCargaSetores carga{*qrySetores, cdsSetores, cdsOpcoesFiltro,
                                 cdsStatus,   data,       std::floor(data) == std::floor(plataforma::Agora()),
                                 {},          {},         {}};
    carga.Log = [this](const std::string& s) { Log(QString::fromStdString(s)); };
    // GetSetor takes no argument and works on the current row of cdsSetores. The loading calls it
    // back while standing on the row that needs a map object, so the cursor must not be moved in
    // between.
    carga.GetSetor = [this] { GetSetor(); };
    setores::CarregarSetores(carga);
    std::string ordem = "Setor";
    bool descendente = false;
    if (auto ini = dm_.AbrirArquivoConfiguracao()) {
      ordem = ini->LerTexto("RastreamentoSetores", "Ordem", "Setor");
      descendente = ini->LerBooleano("RastreamentoSetores", "Descending", false);
    }
    setores::DefinirOrdem(cdsSetores, ordem, descendente);
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.InicializarSetores -> ") + e.what()));
  }
  if (modelo_) modelo_->Recarregar();
  // The options are rebuilt when none was picked. A choice made by the user is left in place,
  // since refilling would uncheck it and silently widen the filter.
  if (TextoMarcavel(cbxOpcoesFiltro) == "TODOS") PreencherOpcoes();
  PreencherStatus();
  VerificarPanels();
  Log(QString::fromStdString("Tempo de inicializacao dos setores " + TempoTexto(inicio)));
}

QString TfrmRastreamentoSetores::TextoMarcavel(const QComboBox* lista) { return lista->property("Texto").toString(); }

std::vector<std::string> TfrmRastreamentoSetores::Marcados(const QComboBox* lista) {
  std::vector<std::string> r;
  const auto* m = static_cast<const QStandardItemModel*>(lista->model());
  for (int i = 1; i < m->rowCount(); ++i)
    if (m->item(i)->checkState() == Qt::Checked) r.push_back(m->item(i)->text().toStdString());
  return r;
}

void TfrmRastreamentoSetores::cbxFiltrarPorChange() {
  if (auto ini = dm_.AbrirArquivoConfiguracao()) {
    ini->GravarInteiro("RastreamentoSetores", "FiltrarPor", cbxFiltrarPor->currentIndex());
    ini->Salvar();
  }
  PreencherOpcoes();
  if (cdsSetores.Ativa() && edtData->isEnabled()) {
    btnFiltrar->setEnabled(true);
    btnFiltrar->setToolTip(QStringLiteral("Aplicar o filtro selecionado"));
  }
}

void TfrmRastreamentoSetores::PreencherOpcoes() {
  QStringList itens;
  if (cdsOpcoesFiltro.Ativa() && cbxFiltrarPor->count() > 0) {
    // The options of the grouping, as the loading wrote its kind (accents folded).
    const std::string tipo = web::RemoverAcentos(cbxFiltrarPor->currentText().toStdString());
    std::vector<std::string> descricoes;
    for (cdsOpcoesFiltro.Primeiro(); !cdsOpcoesFiltro.Eof(); cdsOpcoesFiltro.Proximo())
      if (cdsOpcoesFiltro.ValorCampo("Tipo").ComoTexto() == tipo)
        descricoes.push_back(cdsOpcoesFiltro.ValorCampo("Descricao").ComoTexto());
    // Sorted by bytes, not by the rules of a language, so descriptions that begin with an accented
    // letter come after those with plain letters.
    std::sort(descricoes.begin(), descricoes.end());
    for (const auto& d : descricoes) itens << QString::fromStdString(d);
  }
  // Refilling sets the combo's text, which would reach habilitarFiltrar as if the user had chosen
  // something. The loading also calls this method, so the signal is held.
  QSignalBlocker b(cbxOpcoesFiltro);
  PreencherMarcavel(cbxOpcoesFiltro, itens);
}

void TfrmRastreamentoSetores::PreencherStatus() {
  const QString atual = cbxStatus->currentText();
  QSignalBlocker b(cbxStatus);
  cbxStatus->clear();
  cbxStatus->addItem(QStringLiteral("TODOS"));
  if (cdsStatus.Ativa())
    for (cdsStatus.Primeiro(); !cdsStatus.Eof(); cdsStatus.Proximo()) {
      const QString d = QString::fromStdString(cdsStatus.ValorCampo("Descricao").ComoTexto());
      if (d != "TODOS" && cbxStatus->findText(d) < 0) cbxStatus->addItem(d);
    }
  cbxStatus->setCurrentIndex(std::max(0, cbxStatus->findText(atual)));
}

void TfrmRastreamentoSetores::VerificarPanels() {
  const std::vector<std::string> situacoes = Marcados(cbxSituacao);
  const bool ativo = TextoMarcavel(cbxSituacao) == "ATIVO" ||
                     std::find(situacoes.begin(), situacoes.end(), "ATIVO") != situacoes.end();
  if (ativo) PreencherStatus();
  cbxStatus->setVisible(ativo && cdsSetores.Ativa() && !cdsSetores.Vazia());
}

// Works in two halves. The grid is filtered at once; the map follows if the page is ready and no
// drawing pass is under way, first creating missing objects, then marking vehicles, and leaving
// the showing and hiding to tmrAplicarFiltroTimer, one sector per tick.
void TfrmRastreamentoSetores::AplicarFiltro() {
  if (!cdsSetores.Ativa()) return;
  try {
    setores::TFiltroSetores f;
    f.Tipo = tabTipos->count() > 0 ? tabTipos->tabText(tabTipos->currentIndex()).toStdString() : "";
    if (cbxFiltrarPor->count() > 0) {
      f.Agrupamento = cbxFiltrarPor->currentText().toStdString();
      f.TodasOpcoes = TextoMarcavel(cbxOpcoesFiltro) == "TODOS";
      f.Opcoes = Marcados(cbxOpcoesFiltro);
    }
    f.TodasSituacoes = TextoMarcavel(cbxSituacao) == "TODOS";
    f.Situacoes = Marcados(cbxSituacao);
    f.Status = cbxStatus->isVisible() || !f.TodasSituacoes ? cbxStatus->currentText().toStdString() : "TODOS";
    // Without type tabs there is no type to filter by, and the filter is lifted altogether instead
    // of comparing with an empty type.
    if (f.Tipo.empty()) {
      cdsSetores.DefinirFiltrado(false);
    } else {
      cdsSetores.DefinirFiltro(setores::ExpressaoFiltro(f));
      cdsSetores.DefinirFiltrado(true);
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AplicarFiltro -> ") + e.what()));
  }
  if (modelo_) modelo_->Recarregar();
  // The map follows once it is drawn; the passes still drawing read the filter themselves.
  if (!mapaPronto_ || !PaginaAtiva() || recarregando_ || desenhoPendente_ || marcadoFechar_) return;
  try {
    ExecJS("removerIdentificarVeiculo");
    // The rows the filter keeps whose sector has no map object yet (today's waiting and executed
    // sectors, which the loading leaves off the map): each gets its object now, and its vehicle's
    // marker, and goes to the page.
    {
      // The walk follows the filtered rows and moves the cursor, which also stands for the grid's
      // current line, so the position is kept and restored. A sector with several rows gets its
      // object at the first of them; the others find it in Setores.
      const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
      for (cdsSetores.Primeiro(); !cdsSetores.Eof(); cdsSetores.Proximo()) {
        const auto codigo = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoSetor").ComoInteiro());
        if (Setores.Buscar(codigo)) continue;
        setores::TSetorMapa* novo = GetSetor();
        if (!novo) continue;
        novo->Passa = true;
        MarcarVeiculosSetor(*novo);
        EnviarSetorPassando(*novo, "AplicarFiltro");
        novo->Enviado = true;
        for (int32_t v : novo->Veiculos)
          if (web::TVeiculoGoogle* m = Veiculos.Buscar(v); m && !m->Exibido)
            ExecJS("addVeiculo", nlohmann::ordered_json::array({m->ToJSON(), 1}));
      }
      cdsSetores.IrParaMarcador(atual);
    }
    web::GBounds caixa;
    // All the marks are settled in this loop before anything is shown or hidden, because a vehicle
    // can belong to more than one sector and the timed pass looks at its mark. The zoom rectangle
    // takes in the sectors that pass.
    for (int i = 0; i < Setores.Count(); ++i) {
      setores::TSetorMapa* s = Setores.Item(i);
      s->Passa = PassaFiltro(s->Objeto.Codigo);
      if (s->Passa) {
        MarcarVeiculosSetor(*s);
        if (auto b = s->Objeto.GetBounds()) caixa.Union(*b);
      } else {
        DesmarcarVeiculosSetor(*s);
      }
    }
    MostrarVeiculosMarcados();
    if (!caixa.Vazio()) ExecJS("zoomBounds", nlohmann::ordered_json::array({caixa.ToJSON()}));
    // A filter applied while the previous pass is still running starts over from the first sector,
    // since the decisions behind the earlier steps may have changed.
    indiceFiltro_ = 0;
    tmrAplicarFiltro->start();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AplicarFiltro -> ") + e.what()));
  }
}

// Shows or hides one sector per tick with its vehicles, by the Passa that AplicarFiltro left on
// it. It starts its timer again until the index reaches the end, then resets it.
void TfrmRastreamentoSetores::tmrAplicarFiltroTimer() {
  tmrAplicarFiltro->stop();
  // The visible area's refresh runs first; the pass goes on after it.
  if (marcadoFechar_) return;
  // The two passes would otherwise alternate showing and hiding the same shapes. This one puts
  // itself off by a tick without advancing the index, so no sector is skipped.
  if (tmrAtualizarTela->isActive()) {
    tmrAplicarFiltro->start();
    return;
  }
  // A close asked for during the step is noted by PodeFechar instead of being granted, and
  // FecharSePendente carries it out at the end. Otherwise the screen could go while the loop still
  // uses the sector.
  podeFechar_ = false;
  try {
    if (indiceFiltro_ < Setores.Count()) {
      setores::TSetorMapa* s = Setores.Item(indiceFiltro_++);
      if (s->Passa) {
        EnviarSetorMapa(*s, true);
        s->Enviado = true;
        for (int32_t v : s->Veiculos)
          if (const web::TVeiculoGoogle* m = Veiculos.Buscar(v); m && m->Marcado)
            ExecJS("mostrarVeiculo", nlohmann::ordered_json::array({v}));
      } else if (s->Enviado) {
        ExecJS("esconderSetor", nlohmann::ordered_json::array({s->Objeto.Codigo}));
        for (int32_t v : s->Veiculos)
          if (const web::TVeiculoGoogle* m = Veiculos.Buscar(v); m && !m->Marcado)
            ExecJS("esconderVeiculo", nlohmann::ordered_json::array({v}));
      }
      tmrAplicarFiltro->start();
    } else {
      indiceFiltro_ = 0;
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.tmrAplicarFiltroTimer -> ") + e.what()));
  }
  podeFechar_ = true;
  grdSetores->viewport()->update();
  FecharSePendente();
}

QDate TfrmRastreamentoSetores::DiaSeguido() const { return edtData->date(); }

// Disabling the date first makes a second change during the reload fall out at the test above it.
// The drawing started by AtivarBrowser is stopped, since its index runs over sectors about to be
// removed.
void TfrmRastreamentoSetores::edtDataChange() {
  if (!edtData->isEnabled() || marcadoFechar_) return;
  edtData->setEnabled(false);
  btnFiltrar->setEnabled(false);
  tmrAtivarBrowser->stop();
  desenhoPendente_ = false;
  FimProgressoDesenho();
  LimparHistoricoSetores();
}

// Empties the screen from the outside in: the page, the pass state, the tables, then the map
// objects. After that it loads the new day. Index and flags go to their initial values before the
// lists shrink, so that no later tick uses an index of the old day.
void TfrmRastreamentoSetores::LimparHistoricoSetores() {
  try {
    // Another day: the page's vehicles, highlight and sectors go, and so do the rows, options,
    // statuses and map objects of the shown one.
    if (PaginaAtiva()) {
      ExecJS("removerIdentificarVeiculo");
      ExecJS("removerVeiculos");
      ExecJS("removerSetores");
    }
    veiculosInicializados_ = false;
    telaPedida_ = false;
    tmrAddSetor->stop();
    recarregando_ = false;
    indice_ = 0;
    {
      QSignalBlocker b(grdSetores);
      // The filter goes first: with it on, the table would look empty while hidden rows remained,
      // and rows of the old day would mix with the new one.
      cdsSetores.DefinirFiltrado(false);
      cdsSetores.DefinirFiltro("");
      while (!cdsSetores.Vazia()) {
        cdsSetores.Primeiro();
        cdsSetores.Excluir();
      }
    }
    while (!cdsOpcoesFiltro.Vazia()) {
      cdsOpcoesFiltro.Primeiro();
      cdsOpcoesFiltro.Excluir();
    }
    setores::CriarTabelaStatus(cdsStatus);
    Setores.Limpar();
    while (Veiculos.Count() > 0) Veiculos.Delete(Veiculos.GetItem(0)->Codigo);
    IniciarHistoricoSetores();
    // The new day may have no sector at all, in which case the screen was refused and is about to
    // close; there is nothing to zoom to.
    if (marcadoFechar_) return;
    const web::GBounds caixa = Setores.LimitesPassando();
    if (!caixa.Vazio() && PaginaAtiva()) ExecJS("zoomBounds", nlohmann::ordered_json::array({caixa.ToJSON()}));
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.LimparHistoricoSetores -> ") + e.what()));
  }
  // Comes after the catch, so a failed load still lets the user pick another day. A refused screen
  // keeps the date disabled.
  if (!marcadoFechar_) edtData->setEnabled(true);
}

// Repeats the first load for another date, reusing the query object: it is closed, given the new
// day and opened again. The final call starts the paced drawing, since here the page is normally
// already in place.
void TfrmRastreamentoSetores::IniciarHistoricoSetores() {
  try {
    const TDateTime data = DeQDate(edtData->date());
    grbGrid->setTitle(QString::fromStdString(setores::LegendaDiaSemana(data)));
    const auto inicio = std::chrono::steady_clock::now();
    qrySetores->Fechar();
    setores::PrepararDia(*qrySetores, data);
    qrySetores->Abrir();
    Log(QString::fromStdString("qrySetores.Open " + TempoTexto(inicio)));
    if (qrySetores->Vazia()) {
      Recusar(
          QStringLiteral("Não há nenhum setor agendado para o dia de hoje. Verifique os grupos de setor "
                         "liberados para seu usuário."));
      return;
    }
    {
      // The tabs again from the company's types, those without a sector on the day gone.
      QSignalBlocker b(tabTipos);
      while (tabTipos->count() > 0) tabTipos->removeTab(0);
      Tabela t("Gis.TipoSetores", dm_.RemoteAdapterDB());
      t.Abrir();
      for (t.Primeiro(); !t.Eof(); t.Proximo())
        tabTipos->addTab(QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()));
    }
    PodarAbas();
    CarregarAreasSetores();
    InicializarSetores();
    AplicarFiltro();
    btnFiltrar->setEnabled(true);
    MontarHistoricoSetores();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.IniciarHistoricoSetores -> ") + e.what()));
  }
}

// Starts the drawing of the sectors one per tick. indice_ is shared with the pass AtivarBrowser
// starts, which is why tmrMaximizeTimer calls this method only when that one is not pending.
void TfrmRastreamentoSetores::MontarHistoricoSetores() {
  indice_ = 0;
  recarregando_ = true;
  ProgressoDesenho(0);
  tmrAddSetor->start();
}

// Answers for the two drawing passes and the visible-area refresh; the filter's pass is not
// counted.
bool TfrmRastreamentoSetores::Desenhando() const {
  return recarregando_ || desenhoPendente_ || tmrAtualizarTela->isActive();
}

// Called when the page is ready. If the rows arrived first, it starts drawing them here; if not,
// Setores is empty and tmrMaximizeTimer starts the drawing when it finds mapaPronto_ set. It then
// asks for the user's operations and opens the screen to pushed events.
void TfrmRastreamentoSetores::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  if (marcadoFechar_) return;
  try {
    if (Setores.Count() > 0) {
      // What the grid's filter keeps shows; the map takes in the sectors shown, then they go to
      // the page one per tick.
      web::GBounds caixa;
      for (int i = 0; i < Setores.Count(); ++i) {
        setores::TSetorMapa* s = Setores.Item(i);
        s->Passa = PassaFiltro(s->Objeto.Codigo);
        if (s->Passa) caixa.Union(*s->Objeto.GetBounds());
      }
      if (!caixa.Vazio()) ExecJS("zoomBounds", nlohmann::ordered_json::array({caixa.ToJSON()}));
      indice_ = 0;
      desenhoPendente_ = true;
      tmrAtivarBrowser->start();
    }
    // The user's operations: the server sends the session the positions of their vehicles from
    // then on. Waited for with the event loop running, up to the request time-out; the chat takes
    // the vehicles that can chat from them.
    auto proxy = ServidorDataBase_Async::CoServidorDB_Async::Create(dm_.CanalTCP_DB());
    proxy->Invoke_GetOperacoes(dm_.CodigoUsuario());
    podeFechar_ = false;
    const bool respondeu = AguardarResposta(*proxy, std::chrono::milliseconds(10), EsperaMensagens::Com);
    podeFechar_ = true;
    FecharSePendente();
    if (respondeu) {
      Operacoes = proxy->Retrieve_GetOperacoes();
      if (auto* chat = qobject_cast<TfrmChat*>(dm_.Chat()); chat && Operacoes)
        chat->AdicionarVeiculosOperacoes(*Operacoes);
    } else
      Log(QStringLiteral("AtivarBrowser -> sem resposta do servidor para as operações"));
    // The wait ran the event loop, so the screen may have been marked to close meanwhile. Leaving
    // here avoids registering for events that would then need to be released.
    if (marcadoFechar_) return;
    dm_.RegistrarEventoRastreamento();
    // Set last: from here the handlers of positions, statuses and runs stop ignoring what they
    // receive. The destructor reads the same flag to know that the event registration was made.
    mapaPronto_ = true;
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AtivarBrowser -> ") + e.what()));
  }
}

// A refusal is a postponement. The request is remembered, and marcadoFechar_ makes the passes and
// handlers stop early, so the step in progress ends soon and FecharSePendente can close the
// screen.
bool TfrmRastreamentoSetores::PodeFechar() {
  if (podeFechar_ && !executandoJS_) return true;
  fecharPendente_ = true;
  marcadoFechar_ = true;
  return false;
}

void TfrmRastreamentoSetores::FecharSePendente() {
  if (!fecharPendente_ || !podeFechar_ || executandoJS_) return;
  fecharPendente_ = false;
  // Closing goes through the event loop, so that it happens after the callers up the stack have
  // returned; they may still touch members after this method.
  QTimer::singleShot(0, this, [this] { close(); });
}

// All scripts go through here, so scriptEnviado gives an observer the calls in the order of
// sending, before each runs. While the flag is up PodeFechar refuses to close; the pending close
// is tried again once the script has been handed over.
void TfrmRastreamentoSetores::ExecJS(const QString& funcao, const nlohmann::ordered_json& argumentos) {
  executandoJS_ = true;
  emit scriptEnviado(funcao, QString::fromStdString(argumentos.dump()));
  ExecJSBrowser(funcao, argumentos);
  executandoJS_ = false;
  FecharSePendente();
}

// ------------------------------------------------------------------ map objects

bool TfrmRastreamentoSetores::ColunaPermitida(std::string_view rotulo) const {
  // A title counts as permitted when a visible column carries it, so a column hidden by rights or
  // by choice also disappears from the map's balloons. Before the model exists nothing is held
  // back.
  if (!modelo_) return true;
  const QString r = QString::fromUtf8(rotulo.data(), static_cast<qsizetype>(rotulo.size()));
  for (int c = 0; c < modelo_->columnCount(); ++c)
    if (!grdSetores->isColumnHidden(c) && modelo_->headerData(c, Qt::Horizontal).toString() == r) return true;
  return false;
}

bool TfrmRastreamentoSetores::IconeVeiculo(int32_t codigo, std::string& nome, int& largura, int& altura) {
  if (!qryIcones) return false;
  return setores::GravarIconeVeiculo(*qryIcones, codigo, web::PastaPaginas(dm_.GetUrlPaginasWeb(), &dm_.Log()), nome,
                                     largura, altura);
}

// Reads the areas of the user's sectors in one query, in place of one query per sector. The set is
// emptied before the read and again after a failure, so that GetSetor does not take a half-read
// set for a complete one.
void TfrmRastreamentoSetores::CarregarAreasSetores() {
  AreasSetores.Limpar();
  try {
    Tabela t("RastreamentoSetores.SetoresAtivos.AreasUsuario", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    t.Abrir();
    AreasSetores.Carregar(t);
  } catch (const std::exception& e) {
    // Each sector is then read on its own, as GetSetor does for one missing here.
    AreasSetores.Limpar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.CarregarAreasSetores -> ") + e.what()));
  }
}

// Works on the current row of cdsSetores, which the caller must have positioned. A sector run by
// two vehicles has two rows: the first call creates the object, the second finds it and adds its
// operation, group and vehicle. Null means that the row could not be processed, with the error
// logged.
setores::TSetorMapa* TfrmRastreamentoSetores::GetSetor() {
  try {
    const auto codigo = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoSetor").ComoInteiro());
    setores::TSetorMapa* s = Setores.Buscar(codigo);
    if (!s) {
      const auto inicio = std::chrono::steady_clock::now();
      auto novo = std::make_unique<setores::TSetorMapa>();
      novo->Objeto.Codigo = codigo;
      novo->Objeto.Apelido = cdsSetores.ValorCampo("Apelido").ComoTexto();
      novo->Objeto.Descricao = cdsSetores.ValorCampo("Setor").ComoTexto();
      novo->MacroSetor = cdsSetores.ValorCampo("MacroSetor").ComoTexto();
      novo->CodigoTipo = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoTipo").ComoInteiro());
      novo->Objeto.Info =
          setores::InfoSetor(cdsSetores, [this](std::string_view rotulo) { return ColunaPermitida(rotulo); });
      const std::string opcoes = setores::OpcoesPoligono(cdsSetores.ValorCampo("Cor").ComoTexto());
      // The bulk set answers first. A sector missing from it is read by its own master and detail
      // queries, which are closed afterwards, ready for the parameter of the next sector.
      if (!AreasSetores.LerAreas(novo->Objeto, opcoes)) {
        qryAreas->Fechar();
        qryAreas->DefinirParametro("CODIGOSETOR", codigo);
        qryAreas->Abrir();
        setores::LerAreas(novo->Objeto, *qryAreas, *qryCoordenadas, opcoes);
        qryAreas->Fechar();
      }
      // The object enters the list after its areas were read. If that reading throws, nothing
      // stays in Setores and a later call can try again from the start.
      s = Setores.Adicionar(std::move(novo));
      Log(QString::fromStdString("Setor " + s->Objeto.Descricao + " carregado em " + TempoTexto(inicio)));
    }
    s->Operacoes.insert(static_cast<int32_t>(cdsSetores.ValorCampo("CodigoOperacao").ComoInteiro()));
    s->Grupos.insert(static_cast<int32_t>(cdsSetores.ValorCampo("CodigoGrupo").ComoInteiro()));
    // The colours belong to the row as well as to the object, so the grid and the map agree. This
    // runs for every row of the sector, not just the one that created it.
    cdsSetores.Editar();
    setores::AplicarCoresLinha(*s, cdsSetores, direitoCores_);
    cdsSetores.Gravar();
    const auto veiculo = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoVeiculo").ComoInteiro());
    // A row without a vehicle, code 0, gives the sector no marker. For the others the marker is
    // replaced from the present row; when the vehicle has no icon of its own the name is cleared,
    // so no leftover text is used as one.
    if (veiculo != 0) {
      std::string icone;
      int largura = 0, altura = 0;
      if (!IconeVeiculo(veiculo, icone, largura, altura)) icone.clear();
      setores::TrocarMarcador(Veiculos, setores::MarcadorDaLinha(cdsSetores, icone, largura, altura));
      s->Veiculos.insert(veiculo);
    }
    return s;
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.GetSetor -> ") + e.what()));
    return nullptr;
  }
}

void TfrmRastreamentoSetores::EnviarSetorMapa(setores::TSetorMapa& s, bool passa) {
  if (!PaginaAtiva()) return;
  // A sector the page already holds is asked for by its code, which spares sending the polygons
  // again. The first time the whole text goes, with -1 as the last argument for a sector that
  // passes the filter and 0 for one that does not.
  if (s.Enviado) {
    ExecJS("mostrarSetor", nlohmann::ordered_json::array({s.Objeto.Codigo}));
    return;
  }
  ExecJS("addSetor", nlohmann::ordered_json::array({setores::TextosSetor(s, NiveisCompressao), "", passa ? -1 : 0}));
}

void TfrmRastreamentoSetores::EnviarSetorPassando(setores::TSetorMapa& s, const char* passo) {
  // One sector the page cannot take is logged and left out: the pass goes on with the next.
  try {
    EnviarSetorMapa(s, s.Passa);
  } catch (const std::exception& e) {
    Log(QString::fromStdString("Erro em TfrmRastreamentoSetores." + std::string(passo) + " -> Setor " +
                               std::to_string(s.Objeto.Codigo) + ": " + e.what()));
  }
}

// Puts the situation and the vehicles after the text fixed at creation. Everything comes from
// memory, so the future is ready on return. The screen's table is used for the search, and its
// filter and position are restored before leaving, also after an error.
QFuture<QString> TfrmRastreamentoSetores::GetInfoSetor(int codigo) {
  const setores::TSetorMapa* s = Setores.Buscar(codigo);
  if (!s || marcadoFechar_) return QtFuture::makeReadyFuture(QString());
  std::string texto = s->Objeto.Info;
  // The sector's rows (every vehicle that runs it), whatever the grid's filter shows.
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  const bool filtrado = cdsSetores.Filtrado();
  // The matching rows are collected first and visited afterwards: the situation is read from the
  // first, and the vehicles are then listed from the same set.
  std::vector<tabelas::Marcador> linhas;
  try {
    cdsSetores.DefinirFiltrado(false);
    for (cdsSetores.Primeiro(); !cdsSetores.Eof(); cdsSetores.Proximo())
      if (cdsSetores.ValorCampo("CodigoSetor").ComoInteiro() == codigo) linhas.push_back(cdsSetores.MarcadorAtual());
    const auto campo = [&](const char* c) {
      return cdsSetores.ValorCampo(c).Nulo() ? std::string() : cdsSetores.ValorCampo(c).ComoTexto();
    };
    if (!linhas.empty()) {
      cdsSetores.IrParaMarcador(linhas.front());
      const std::string situacao = campo("Situacao");
      texto += "<br/><br/>Situação: <b>" + web::EscaparHTML(situacao) + "</b><br/>";
      if (situacao == "ATIVO") {
        texto += "Sendo Executado Por:<br/><br/>";
        // The columns the user sees decide what the balloon tells. The time belongs to the
        // activity, so it needs both columns: with "Última Atividade" visible but "Status" hidden,
        // neither line appears.
        const bool status = ColunaPermitida("Status"), desde = status && ColunaPermitida("Última Atividade");
        for (const tabelas::Marcador& m : linhas) {
          cdsSetores.IrParaMarcador(m);
          texto += "&nbsp;&nbsp;&nbsp;Veículo: <b>" + web::EscaparHTML(campo("Placa")) + "</b><br/>";
          if (!status) continue;
          texto += "&nbsp;&nbsp;&nbsp;Atividade: <b>" + web::EscaparHTML(campo("Status")) + "</b><br/>";
          if (!desde) continue;
          const TDateTime ultimo =
              cdsSetores.ValorCampo("UltimoEvento").Nulo() ? 0 : cdsSetores.ValorCampo("UltimoEvento").ComoDecimal();
          texto += "&nbsp;&nbsp;&nbsp;Desde: <b>" +
                   (ultimo > 0 ? plataforma::FormatarDataHora("dd/mm hh:nn", ultimo) : std::string()) +
                   "</b><br/><br/>";
        }
      }
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.GetInfoSetor -> ") + e.what()));
  }
  // The filter returns before the cursor, as in the other handlers: the marker was taken in the
  // table as it was then. Reversing the two could leave the grid on another row.
  cdsSetores.DefinirFiltrado(filtrado);
  cdsSetores.IrParaMarcador(atual);
  return QtFuture::makeReadyFuture(QString::fromStdString(texto));
}

void TfrmRastreamentoSetores::AreaSelecionada(int codigo) {
  if (marcadoFechar_ || !modelo_) return;
  // Set before the search, so the choice made on the map holds even when the filter hides the
  // sector's row; the zoom and the opening of the sector's screen work from the code alone.
  SetorSelecionado = codigo;
  // The sector's first row among those the grid shows; none: the grid stays where it was.
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  for (cdsSetores.Primeiro(); !cdsSetores.Eof(); cdsSetores.Proximo())
    if (cdsSetores.ValorCampo("CodigoSetor").ComoInteiro() == codigo) {
      // The walk has left the cursor on the wanted record, and LinhaAtual gives its line in the
      // grid. Selecting it fires the grid's own handler, so the position must not be restored in
      // this case.
      grdSetores->selectRow(modelo_->LinhaAtual());
      return;
    }
  cdsSetores.IrParaMarcador(atual);
}

void TfrmRastreamentoSetores::grdSetoresDblClick() {
  if (cdsSetores.Vazia() || marcadoFechar_ || !PaginaAtiva()) return;
  const setores::TSetorMapa* s = Setores.Buscar(SetorSelecionado);
  if (!s) return;
  if (const auto caixa = s->Objeto.GetBounds()) ExecJS("zoomBounds", nlohmann::ordered_json::array({caixa->ToJSON()}));
}

// Returns the vehicle's text with its street. A street known for the same position time is added
// at once; otherwise a request is sent and the future is completed by a timer, so the screen is
// not blocked by the map server.
QFuture<QString> TfrmRastreamentoSetores::GetInfoVeiculo(int codigo) {
  web::TVeiculoGoogle* m = Veiculos.Buscar(codigo);
  if (!m || marcadoFechar_) return QtFuture::makeReadyFuture(QString());
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  bool filtroDesligado = false;
  std::string texto;
  if (LocalizarLinhaVeiculo(codigo, filtroDesligado)) {
    const auto campo = [&](const char* c) {
      return cdsSetores.ValorCampo(c).Nulo() ? std::string() : cdsSetores.ValorCampo(c).ComoTexto();
    };
    const auto quando = [](TDateTime d) {
      return d > 0 ? plataforma::FormatarDataHora("dd/mm hh:nn", d) : std::string();
    };
    const TDateTime ultimo =
        cdsSetores.ValorCampo("UltimoEvento").Nulo() ? 0 : cdsSetores.ValorCampo("UltimoEvento").ComoDecimal();
    texto = fmt::format(
        "Veículo: <b>{}</b><br />Placa: <b>{}</b><br />Data e Hora: <b>{}</b><br />Velocidade: <b>{} Km/h</b><br />"
        "Executando o Setor: <b>{}</b><br />Atividade Atual: <b>{}</b><br />Desde: <b>{}</b><br />",
        web::EscaparHTML(m->Identificacao), web::EscaparHTML(m->Placa), quando(m->DataHora), m->Velocidade,
        web::EscaparHTML(campo("Setor")), web::EscaparHTML(campo("Status")), quando(ultimo));
  }
  RestaurarFiltro(filtroDesligado);
  cdsSetores.IrParaMarcador(atual);
  // An empty text means that no row has the vehicle, even without the filter, and no street is
  // looked up for it.
  if (texto.empty()) return QtFuture::makeReadyFuture(QString());
  // The street of this position time is known.
  if (const auto e = Logradouros.find(codigo);
      e != Logradouros.end() && e->second.DataHora == m->DataHora && !e->second.Logradouro.empty())
    return QtFuture::makeReadyFuture(QString::fromStdString(texto + e->second.Logradouro));
  // There is one proxy and so one open request at a time. A second balloon asked for in the
  // meantime gets its text without the street, and can have it at a later opening.
  if (logradouroPendente_) return QtFuture::makeReadyFuture(QString::fromStdString(texto));
  // The entry is made before asking, with the position time and no street. When the answer comes,
  // it is stored if the entry still has that time; if a later position replaced it, the street
  // goes to this answer but is not kept.
  Logradouros[codigo] = TLogradouroDataHora{{}, m->DataHora};
  const bool brasil = dm_.PaisEmpresa() == "BRASIL";
  try {
    const char* origem = "TfrmRastreamentoSetores.GetEnderecoVeiculo";
    if (brasil)
      mapLink_->Invoke_BuscarEnderecoObjeto(m->Latitude, m->Longitude, origem);
    else
      mapLink_->Invoke_BuscarEnderecoObjetoGoogle(m->Latitude, m->Longitude, false, origem);
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.GetEnderecoVeiculo -> ") + e.what()));
    return QtFuture::makeReadyFuture(QString::fromStdString(texto));
  }
  logradouroPendente_ = true;
  // Shared, because the timer's closure must own the promise after this method returns. If the
  // screen goes first, the timer goes with it and the promise is destroyed, which cancels the
  // future instead of leaving it open.
  auto promessa = std::make_shared<QPromise<QString>>();
  promessa->start();
  QFuture<QString> futuro = promessa->future();
  const auto pedido = std::chrono::steady_clock::now();
  // The closure gets copies of the code, the text and the time, not the marker: the marker can be
  // replaced or deleted before the answer arrives.
  const TDateTime dataHora = m->DataHora;
  auto* espera = new QTimer(this);
  espera->setInterval(50);
  connect(espera, &QTimer::timeout, this, [this, espera, promessa, texto, codigo, dataHora, pedido, brasil] {
    std::string resultado = texto;
    if (!mapLink_->AnswerReceived()) {
      // Within the time-out the tick just returns and looks again 50 ms later. Past it, the code
      // goes on to the common ending below with the text it has.
      if (std::chrono::steady_clock::now() - pedido <= mapLink_->RequestTimeout()) return;
      // Given up: the window goes without its street (one log line).
      Log(QStringLiteral("TfrmRastreamentoSetores.GetEnderecoVeiculo: o servidor de mapas não respondeu a tempo"));
    } else {
      try {
        std::unique_ptr<sdb::TEndereco> e =
            brasil ? mapLink_->Retrieve_BuscarEnderecoObjeto() : mapLink_->Retrieve_BuscarEnderecoObjetoGoogle();
        const std::string rua = e ? web::TextoLogradouro(e->Estado, e->Cidade, e->Endereco, true) : std::string();
        if (!rua.empty()) {
          const std::string linha = "Logradouro: <b>" + rua + "</b><br />";
          auto& guardado = Logradouros[codigo];
          if (guardado.DataHora == dataHora) guardado.Logradouro = linha;
          resultado += linha;
          if (PaginaAtiva() && !marcadoFechar_)
            ExecJS("atualizarLogradouro", nlohmann::ordered_json::array({resultado}));
        }
      } catch (const std::exception& x) {
        Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.GetEnderecoVeiculo -> ") + x.what()));
      }
    }
    // Answer, error and time-out meet here: the timer ends, the next request is allowed and the
    // future gets a result. Leaving by another way would keep logradouroPendente_ set and block
    // later street lookups.
    espera->stop();
    espera->deleteLater();
    logradouroPendente_ = false;
    promessa->addResult(QString::fromStdString(resultado));
    promessa->finish();
  });
  espera->start();
  return futuro;
}

// Looks up the street of the current row's vehicle for the grid. It shares the cache with the
// balloon, so a street found by one is ready for the other until the vehicle's position time
// changes.
void TfrmRastreamentoSetores::BuscarLogradouro() {
  if (marcadoFechar_ || cdsSetores.Vazia()) return;
  const auto codigo = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoVeiculo").ComoInteiro());
  const web::TVeiculoGoogle* m = Veiculos.Buscar(codigo);
  if (!m) return;
  try {
    if (const auto e = Logradouros.find(codigo);
        e != Logradouros.end() && e->second.DataHora == m->DataHora && !e->second.Logradouro.empty()) {
      ExibirLogradouroGrid(e->second.Logradouro, codigo);
      return;
    }
    ExibirLogradouroGrid("Aguarde...", codigo);
    // Taken before the lookup, so that the kept street carries the time of the position asked
    // about even if the marker is updated meanwhile. The stored line ends with a break, like the
    // one GetInfoVeiculo keeps, because it may be appended to a balloon.
    const TDateTime dataHora = m->DataHora;
    const std::string endereco = GetEndereco(m->Latitude, m->Longitude).toStdString();
    // Nothing found is not kept: the next click asks again.
    if (!endereco.empty()) Logradouros[codigo] = TLogradouroDataHora{endereco + "<br />", dataHora};
    // The wait ends with what was found, or with saying that nothing was.
    ExibirLogradouroGrid(endereco.empty() ? std::string("Endereço não localizado") : endereco, codigo);
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.BuscarLogradouro -> ") + e.what()));
    ExibirLogradouroGrid("Endereço não localizado", codigo);
  }
}

void TfrmRastreamentoSetores::ExibirLogradouroGrid(const std::string& texto, int32_t codigoVeiculo) {
  // The grid shows plain text: the markup goes and the escaped characters read as themselves.
  std::string t = texto;
  // After each replacement the search goes on behind the new text, so what was just written is not
  // replaced again and the loop ends even if the replacement contained the searched text.
  const auto trocar = [&t](std::string_view de, std::string_view para) {
    for (size_t i = t.find(de); i != std::string::npos; i = t.find(de, i + para.size())) t.replace(i, de.size(), para);
  };
  for (const char* marca : {"Logradouro: <b>", "</b>", "<br/>", "<br />"}) trocar(marca, "");
  // "&amp;" has to come last. With "&amp;lt;" in the text, the earlier entries find nothing and
  // the last gives "&lt;", the text as written; converted first, it would be taken for a tag's
  // sign in the next step.
  for (const auto& [de, para] :
       {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
    trocar(de, para);
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  bool filtroDesligado = false;
  if (LocalizarLinhaVeiculo(codigoVeiculo, filtroDesligado)) {
    cdsSetores.Editar();
    cdsSetores.DefinirValor("Logradouro", t);
    cdsSetores.Gravar();
  }
  RestaurarFiltro(filtroDesligado);
  cdsSetores.IrParaMarcador(atual);
  grdSetores->viewport()->update();
}

void TfrmRastreamentoSetores::MarcarVeiculosSetor(const setores::TSetorMapa& s) {
  for (int32_t v : s.Veiculos)
    if (web::TVeiculoGoogle* m = Veiculos.Buscar(v)) m->Marcar();
}

void TfrmRastreamentoSetores::DesmarcarVeiculosSetor(const setores::TSetorMapa& s) {
  for (int32_t v : s.Veiculos)
    if (web::TVeiculoGoogle* m = Veiculos.Buscar(v)) m->Desmarcar();
}

void TfrmRastreamentoSetores::MostrarVeiculosMarcados() {
  if (!PaginaAtiva()) return;
  // A vehicle may run more than one of the sectors that pass. The set lets its first appearance
  // send the script and stops the repeats.
  std::set<int32_t> mostrados;
  for (int i = 0; i < Setores.Count(); ++i) {
    const setores::TSetorMapa* s = Setores.Item(i);
    if (!s->Passa) continue;
    for (int32_t v : s->Veiculos) {
      const web::TVeiculoGoogle* m = Veiculos.Buscar(v);
      if (m && m->Marcado && mostrados.insert(v).second) ExecJS("mostrarVeiculo", nlohmann::ordered_json::array({v}));
    }
  }
}

// Relies on the table's own filter: the search sees the rows the filter keeps, so finding the code
// means the sector passes. It must be called with the filter in its normal state; with it lifted,
// any sector with a row would pass. One visible row of several is enough.
bool TfrmRastreamentoSetores::PassaFiltro(int32_t codigoSetor) {
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  const bool passa = cdsSetores.Localizar("CodigoSetor", {tabelas::Valor(codigoSetor)});
  cdsSetores.IrParaMarcador(atual);
  return passa;
}

// ------------------------------------------------------------------ pushed updates

bool TfrmRastreamentoSetores::LocalizarLinhaVeiculo(int32_t codigo, bool& filtroDesligado) {
  // Tries the visible rows, then lifts the filter and tries them all. filtroDesligado tells
  // whether it was lifted, and is true even when the vehicle was not found. The filter stays off
  // on return so that the caller can edit a hidden row; RestaurarFiltro must follow in both cases.
  filtroDesligado = false;
  if (cdsSetores.Localizar("CodigoVeiculo", {tabelas::Valor(codigo)})) return true;
  if (!cdsSetores.Filtrado()) return false;
  filtroDesligado = true;
  cdsSetores.DefinirFiltrado(false);
  return cdsSetores.Localizar("CodigoVeiculo", {tabelas::Valor(codigo)});
}

void TfrmRastreamentoSetores::LocalizarVeiculo(int32_t codigoVeiculo) {
  if (marcadoFechar_ || !cdsSetores.Ativa() || cdsSetores.Vazia()) return;
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  bool filtroDesligado = false;
  try {
    // The single-sector screen takes the row's operation, colour and situation: opened on the row.
    if (LocalizarLinhaVeiculo(codigoVeiculo, filtroDesligado))
      AbrirFormSetor(static_cast<int32_t>(cdsSetores.ValorCampo("CodigoSetor").ComoInteiro()));
    else
      Log(QString::fromStdString(fmt::format("LocalizarVeiculo({}) -> veículo sem setor na grade", codigoVeiculo)));
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.LocalizarVeiculo -> ") + e.what()));
  }
  RestaurarFiltro(filtroDesligado);
  cdsSetores.IrParaMarcador(atual);
  grdSetores->viewport()->update();
}

void TfrmRastreamentoSetores::RestaurarFiltro(bool filtroDesligado) {
  if (filtroDesligado) cdsSetores.DefinirFiltrado(true);
}

// Brings one pushed position to the marker, the row, the sector's colour and the sector's open
// screen, in that order. A vehicle without a marker is logged and dropped.
void TfrmRastreamentoSetores::AtualizarPosicaoVeiculo(const TipoGeoReferenciamento_Intf::TPontoPeriodico& p) {
  if (!mapaPronto_ || marcadoFechar_) return;
  web::TVeiculoGoogle* m = Veiculos.Buscar(p.CodigoVeiculo);
  if (!m) {
    Log(QString::fromStdString(fmt::format("AtualizarPosicaoVeiculo({}) -> veículo sem marcador", p.CodigoVeiculo)));
    return;
  }
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  bool filtroDesligado = false;
  try {
    // Coordinates arrive as whole millionths of a degree: -23550520 becomes -23.55052. The
    // comparison with the marker must come before AtualizarDados, which overwrites the position it
    // is compared with.
    const double latitude = p.Latitude / 1e6, longitude = p.Longitude / 1e6;
    // A move due north or due east changes one coordinate only; it moves the marker too.
    const bool mudou = setores::PosicaoMudou(*m, latitude, longitude);
    m->AtualizarDados(p);
    if (m->Exibido && mudou && PaginaAtiva())
      ExecJS("atualizarVeiculo", nlohmann::ordered_json::array({m->Codigo, web::PosicaoJSON(latitude, longitude)}));
    if (LocalizarLinhaVeiculo(p.CodigoVeiculo, filtroDesligado)) {
      Log(QString::fromStdString("AtualizarPosicaoVeiculo(" + cdsSetores.ValorCampo("Identificador").ComoTexto() +
                                 ")"));
      const auto codigoSetor = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoSetor").ComoInteiro());
      cdsSetores.Editar();
      // The street in the row belonged to the previous position. Going back to the invitation
      // avoids showing it beside the new one, and the next click looks up the right address.
      cdsSetores.DefinirValor("Logradouro", "Clique aqui para ver o logradouro.");
      if (setores::TSetorMapa* s = Setores.Buscar(codigoSetor)) {
        // The colour depends on whether the vehicle is inside the sector's polygons. The page
        // hears of it when it differs from the last one, so a vehicle driving about inside its
        // sector sends no colour script.
        const std::string& cor = setores::CorAtualSetor(s->Cores, s->Objeto.ContemPonto(m->Latitude, m->Longitude));
        if (cor != s->Objeto.CorAtual) {
          s->Objeto.CorAtual = cor;
          if (direitoCores_ && PaginaAtiva())
            ExecJS("alterarCorSetor", nlohmann::ordered_json::array({codigoSetor, cor}));
        }
        // Colours are kept with quotes, as the page wants them, while HTMLToColor takes them bare:
        // "#696969" with its quotes has 9 characters, and substr(1, 7) gives the 7 inside. An
        // empty colour leaves the row's colour as it was.
        if (!cor.empty()) {
          cdsSetores.DefinirValor("CorAtual",
                                  static_cast<int64_t>(web::HTMLToColor(
                                      cor.size() >= 2 && cor.front() == '"' ? cor.substr(1, cor.size() - 2) : cor)));
          cdsSetores.DefinirValor("CorSetor", cor);
        }
        cdsSetores.DefinirValor("DataHoraVeiculo", p.DataHora);
        cdsSetores.DefinirValor("Latitude", m->Latitude);
        cdsSetores.DefinirValor("Longitude", m->Longitude);
      }
      cdsSetores.Gravar();
      // Forwarded after the row is saved, with the colour read back from it. The sector's screen
      // thus gets the same colour the grid shows, or 0 when the row has none.
      if (setores::ITelaSetor* t = TelaSetor(codigoSetor)) {
        web::GLatLng posicao;
        web::SetarGLatLng(posicao, latitude, longitude);
        const tabelas::Valor& cor = cdsSetores.ValorCampo("CorAtual");
        t->AtualizarPosicaoVeiculo(p.CodigoVeiculo, posicao, p.DataHora,
                                   cor.Nulo() ? 0 : static_cast<web::TColor>(cor.ComoInteiro()));
      }
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AtualizarPosicaoVeiculo -> ") + e.what()));
  }
  RestaurarFiltro(filtroDesligado);
  cdsSetores.IrParaMarcador(atual);
  grdSetores->viewport()->update();
}

// Treats each unit's news on its own: an error in one is logged and the next still runs. The
// pending count is read again from the database rather than increased, so an alarm delivered twice
// is not counted twice.
void TfrmRastreamentoSetores::AdicionarAlarmesNovos(const sdb::ListaAlarmesNovos& lista) {
  if (marcadoFechar_ || !cdsSetores.Ativa()) return;
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  const TDateTime hoje = plataforma::Agora();
  for (int32_t i = 0; i < lista.GetCount(); ++i) {
    const sdb::TNovoAlarme* n = lista.GetItems(i);
    if (!n) continue;
    const bool filtrado = cdsSetores.Filtrado();
    try {
      // Every row of the vehicle's unit, hidden by the filter or not: the count is the vehicle's.
      cdsSetores.DefinirFiltrado(false);
      std::vector<tabelas::Marcador> linhas;
      for (cdsSetores.Primeiro(); !cdsSetores.Eof(); cdsSetores.Proximo())
        if (cdsSetores.ValorCampo("CodigoVeiculo").ComoInteiro() == n->CodigoVeiculo &&
            cdsSetores.ValorCampo("CodigoDispositivo").ComoInteiro() == n->CodigoAVL)
          linhas.push_back(cdsSetores.MarcadorAtual());
      // None of the day's rows has this vehicle and unit, so there is no count to show and no
      // alert is raised for it here.
      if (linhas.empty()) {
        cdsSetores.DefinirFiltrado(filtrado);
        continue;
      }
      int64_t nrAlarmes = 0;
      {
        Tabela t("TotalAlarmes.Resumo", dm_.RemoteAdapterDB());
        t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
        t.DefinirParametro("CODIGOVEICULO", n->CodigoVeiculo);
        t.DefinirParametro("CODIGOAVL", n->CodigoAVL);
        t.DefinirParametro("CODIGOOPERACAO", n->CodigoOperacao);
        t.Abrir();
        for (t.Primeiro(); !t.Eof(); t.Proximo())
          if (!t.ValorCampo("TOTAL_RAST_SETORES").Nulo()) nrAlarmes += t.ValorCampo("TOTAL_RAST_SETORES").ComoInteiro();
      }
      // The rows may have different operations; the first non-zero one is used below to choose the
      // sound. The count and the text go to every row collected, and to the open screen of each
      // row's sector.
      int32_t operacaoLinha = 0;
      for (const tabelas::Marcador& m : linhas) {
        cdsSetores.IrParaMarcador(m);
        if (!operacaoLinha) operacaoLinha = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoOperacao").ComoInteiro());
        const bool tratando = cdsSetores.ValorCampo("TratandoAlarme").ComoTexto() == "T";
        cdsSetores.Editar();
        cdsSetores.DefinirValor("NrAlarmes", nrAlarmes);
        cdsSetores.DefinirValor("Alarmes", setores::TextoAlarmesLinha(nrAlarmes, tratando));
        cdsSetores.Gravar();
        if (setores::ITelaSetor* t =
                TelaSetor(static_cast<int32_t>(cdsSetores.ValorCampo("CodigoSetor").ComoInteiro())))
          t->AtualizarAlarmesVeiculo(n->CodigoVeiculo, nrAlarmes, cdsSetores.ValorCampo("Alarmes").ComoTexto());
      }
      // The rows are finished, so the filter returns before alert windows are created. The same
      // restoring after the catch serves the path where an error left the filter off.
      cdsSetores.DefinirFiltrado(filtrado);
      const sdb::ListaAlarmesPendentes& novos = n->GetListaDeAlarmesNovos();
      for (int32_t k = 0; k < novos.GetCount(); ++k) {
        const sdb::TAlarme* a = novos.GetItems(k);
        // An alarm raises an alert here if it is marked both for alerting and for this screen.
        // alertas_ then has the last word before the window is made, and the sound depends on
        // Ringar alone.
        if (!a || !a->Alerta || !a->NotificarRastSetores) continue;
        dm_.Log().Adicionar(fmt::format("Recebendo novo alarme alarmeevento({}) datahora({})", a->CodigoAlarmeEvento,
                                        plataforma::FormatarDataHora("dd/mm hh:nn:ss", a->DataHora)),
                            false, {}, stDebug);
        if (!alertas_.Alertar(a->Codigo, a->DataHora, hoje, dm_.EventosVeiculos())) continue;
        auto* alerta = new alarmes::TfrmAlertaAlarme(this, dm_);
        alerta->AdicionarAlarme(a->CodigoVeiculo, QString::fromStdString(a->Veiculo),
                                QString::fromStdString(a->Motorista), QString::fromStdString(a->Descricao));
        if (a->Ringar) Sons.Tocar(*Reprodutor, a->CodigoAlarmeEvento, operacaoLinha, a->Prioridade);
      }
    } catch (const std::exception& e) {
      Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AdicionarAlarmesNovos -> ") + e.what()));
    }
    cdsSetores.DefinirFiltrado(filtrado);
  }
  cdsSetores.IrParaMarcador(atual);
  grdSetores->viewport()->update();
}

void TfrmRastreamentoSetores::AtualizarAlarmesVeiculo(int32_t CodigoVeiculo, int32_t CodigoOperacao,
                                                      bool EmTratamento) {
  if (!cdsSetores.Ativa()) return;
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  const bool filtrado = cdsSetores.Filtrado();
  // Changes the treatment state and its text and leaves the number as it is. Vehicle and operation
  // must both match, so the same vehicle's rows in another operation keep theirs. Rows hidden by
  // the filter are reached as well.
  try {
    cdsSetores.DefinirFiltrado(false);
    for (cdsSetores.Primeiro(); !cdsSetores.Eof(); cdsSetores.Proximo()) {
      if (cdsSetores.ValorCampo("CodigoVeiculo").ComoInteiro() != CodigoVeiculo ||
          cdsSetores.ValorCampo("CodigoOperacao").ComoInteiro() != CodigoOperacao)
        continue;
      const int64_t n =
          cdsSetores.ValorCampo("NrAlarmes").Nulo() ? 0 : cdsSetores.ValorCampo("NrAlarmes").ComoInteiro();
      cdsSetores.Editar();
      cdsSetores.DefinirValor("TratandoAlarme", EmTratamento ? "T" : "F");
      // With 3 alarms the row reads "3 Em Tratamento" or "3 Pendentes"; a row without a count is
      // written with 0.
      cdsSetores.DefinirValor("Alarmes",
                              EmTratamento ? fmt::format("{} Em Tratamento", n) : fmt::format("{} Pendentes", n));
      cdsSetores.Gravar();
      if (setores::ITelaSetor* t = TelaSetor(static_cast<int32_t>(cdsSetores.ValorCampo("CodigoSetor").ComoInteiro())))
        t->AtualizarAlarmesVeiculo(CodigoVeiculo, n, cdsSetores.ValorCampo("Alarmes").ComoTexto());
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AtualizarAlarmesVeiculo -> ") + e.what()));
  }
  cdsSetores.DefinirFiltrado(filtrado);
  cdsSetores.IrParaMarcador(atual);
  grdSetores->viewport()->update();
}

void TfrmRastreamentoSetores::AtualizarTotalAlarmesVeiculo(int32_t CodigoVeiculo, int32_t CodigoOperacao,
                                                           int64_t Restantes) {
  if (!cdsSetores.Ativa()) return;
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  const bool filtrado = cdsSetores.Filtrado();
  try {
    cdsSetores.DefinirFiltrado(false);
    for (cdsSetores.Primeiro(); !cdsSetores.Eof(); cdsSetores.Proximo()) {
      if (cdsSetores.ValorCampo("CodigoVeiculo").ComoInteiro() != CodigoVeiculo ||
          cdsSetores.ValorCampo("CodigoOperacao").ComoInteiro() != CodigoOperacao)
        continue;
      // A negative remainder is taken as none. With nothing left the treatment ends by itself:
      // Restantes = 0 writes "F" even if the row said "T", while with 2 left a row under treatment
      // stays so.
      const int64_t n = std::max<int64_t>(Restantes, 0);
      const bool tratando = n > 0 && cdsSetores.ValorCampo("TratandoAlarme").ComoTexto() == "T";
      cdsSetores.Editar();
      cdsSetores.DefinirValor("NrAlarmes", n);
      cdsSetores.DefinirValor("TratandoAlarme", tratando ? "T" : "F");
      cdsSetores.DefinirValor("Alarmes", setores::TextoAlarmesLinha(n, tratando));
      cdsSetores.Gravar();
      if (setores::ITelaSetor* t = TelaSetor(static_cast<int32_t>(cdsSetores.ValorCampo("CodigoSetor").ComoInteiro())))
        t->AtualizarAlarmesVeiculo(CodigoVeiculo, n, cdsSetores.ValorCampo("Alarmes").ComoTexto());
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AtualizarTotalAlarmesVeiculo -> ") +
                               e.what()));
  }
  cdsSetores.DefinirFiltrado(filtrado);
  cdsSetores.IrParaMarcador(atual);
  grdSetores->viewport()->update();
}

void TfrmRastreamentoSetores::AtualizarStatusVeiculos(const sdb::ListaStatusVeiculo& lista) {
  if (!mapaPronto_ || marcadoFechar_) return;
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  try {
    for (int32_t i = 0; i < lista.GetCount(); ++i) {
      const auto* status = lista.GetItems(i);
      if (!status) continue;
      web::TVeiculoGoogle* m = Veiculos.Buscar(status->CodigoVeiculo);
      bool filtroDesligado = false;
      // The search may have lifted the filter and still found nothing, so it is restored before
      // going to the next vehicle; each turn of the loop must start with the filter as it was
      // found.
      if (!m || !LocalizarLinhaVeiculo(status->CodigoVeiculo, filtroDesligado)) {
        RestaurarFiltro(filtroDesligado);
        continue;
      }
      const std::string texto = setores::TextoIgnicaoVeiculo(status->Conectado, status->Ignicao);
      // The text sums up connection and ignition, so comparing it tells whether there is news. An
      // equal text leaves the page, the row and the sector's screen untouched.
      if (texto != cdsSetores.ValorCampo("StatusIgnicao").ComoTexto()) {
        Log(QString::fromStdString("AtualizarStatusVeiculo(" + cdsSetores.ValorCampo("Identificador").ComoTexto() +
                                   ")"));
        // A vehicle with its own icon keeps it; the coloured default marker is for the others. The
        // row and the sector's screen receive the new text in both cases.
        const bool iconeProprio =
            qryIcones && qryIcones->Ativa() && qryIcones->Localizar("CODIGO", {tabelas::Valor(status->CodigoVeiculo)});
        if (!iconeProprio && PaginaAtiva()) {
          // The connection is tested first: a unit marked "F" is gray whatever its ignition says.
          // For the rest, ignition "L" is green and other values are red.
          const char* cor = status->Conectado == "F" ? "gray" : status->Ignicao == "L" ? "green" : "red";
          m->Icone = cor;
          ExecJS("updateStatusIgnicao", nlohmann::ordered_json::array({m->Codigo, cor}));
        }
        cdsSetores.Editar();
        cdsSetores.DefinirValor("Ignicao", status->Ignicao == "L");
        cdsSetores.DefinirValor("StatusIgnicao", texto);
        cdsSetores.Gravar();
        if (setores::ITelaSetor* t =
                TelaSetor(static_cast<int32_t>(cdsSetores.ValorCampo("CodigoSetor").ComoInteiro())))
          t->AtualizarIgnicaoVeiculo(status->CodigoVeiculo, texto);
      }
      RestaurarFiltro(filtroDesligado);
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AtualizarStatusVeiculos -> ") + e.what()));
  }
  cdsSetores.IrParaMarcador(atual);
  grdSetores->viewport()->update();
}

void TfrmRastreamentoSetores::AtualizarCumprimento(const sdb::TSetorCumprimentoPacman& c) {
  if (!mapaPronto_ || marcadoFechar_) return;
  try {
    setores::AtualizarCumprimentoGrade(cdsSetores, c, DeQDate(edtData->date()),
                                       [this](const std::string& s) { Log(QString::fromStdString(s)); });
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AtualizarCumprimento -> ") + e.what()));
  }
  grdSetores->viewport()->update();
}

// ------------------------------------------------------------------ pushed runs

namespace {
// The dark colour of an ended sector (the system's dark shadow).
constexpr const char* kCorSetorExecutado = "\"#696969\"";
std::string Texto(const char* s) { return s; }
}  // namespace

bool TfrmRastreamentoSetores::OutroDia(const sdb::TSetor& setor) {
  return setores::EventoDeOutroDia(cdsSetores, setor, DeQDate(edtData->date()), std::floor(plataforma::Agora()));
}

// Writes into the current row without opening or saving the edit, so the caller must have it in
// edit mode. The field is set in the last step: if the query fails, the names in the row stay as
// they were.
void TfrmRastreamentoSetores::GravaMotoristaVeiculoSetor() {
  try {
    Tabela m("RastreamentoSetores.Motoristas", dm_.RemoteAdapterDB());
    m.DefinirParametro("CODIGOVEICULO", cdsSetores.ValorCampo("CodigoVeiculo").ComoInteiro());
    m.DefinirParametro("SESSAO", cdsSetores.ValorCampo("Controle").ComoTexto());
    m.Abrir();
    std::string nomes = cdsSetores.ValorCampo("NomeMotorista").ComoTexto();
    for (m.Primeiro(); !m.Eof(); m.Proximo())
      nomes += (nomes.empty() ? "" : ", ") + m.ValorCampo("MOTORISTA").ComoTexto();
    cdsSetores.DefinirValor("NomeMotorista", nomes);
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.GravaMotoristaVeiculoSetor -> ") +
                               e.what()));
  }
}

// Call it after the row has been saved with its new status, or the row itself would still count as
// a user of the old one. All the rows are searched, because a hidden one may still need the status
// in the list. The cursor is moved and left to the caller to restore.
void TfrmRastreamentoSetores::RemoverStatusSemLinhas(const std::string& status) {
  if (status.empty()) return;
  const bool filtrado = cdsSetores.Filtrado();
  cdsSetores.DefinirFiltrado(false);
  const bool temLinha = cdsSetores.Localizar("Status", {tabelas::Valor(status)});
  cdsSetores.DefinirFiltrado(filtrado);
  if (!temLinha && cdsStatus.Localizar("Descricao", {tabelas::Valor(status)})) cdsStatus.Excluir();
}

// Takes in a run that has just started: the row from the database, the map object, the marker, and
// the vehicle on the sector's open screen. A run of a day other than the one followed, or of a
// sector not permitted, is left out.
void TfrmRastreamentoSetores::AdicionarSetor(const sdb::TSetor& setor) {
  if (!mapaPronto_ || marcadoFechar_ || setor.Codigo == 0 || SetorNaoPermitido(setor.Codigo)) return;
  if (std::floor(setores::DiaDaCorrida(setor, std::floor(plataforma::Agora()))) != std::floor(DeQDate(edtData->date())))
    return;
  const sdb::TVeiculo& veiculo = setor.GetVeiculo();
  Log(QString::fromStdString("AdicionarSetor(" + setor.Descricao + ")"));
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  try {
    Tabela ativo("RastreamentoSetores.SetorAtivo", dm_.RemoteAdapterDB());
    ativo.DefinirParametro("CODIGOSETOR", setor.Codigo);
    ativo.DefinirParametro("CODIGOVEICULO", veiculo.Codigo);
    ativo.DefinirParametro("CONTROLE", setor.Controle);
    ativo.Abrir();
    // The event carries little more than codes, so the run is read again by sector, vehicle and
    // control. If it is not found there is nothing to fill a row with, and the event is logged and
    // dropped.
    if (ativo.Vazia()) {
      Log(QString::fromStdString(fmt::format("Não encontrou o setor ativo -> Setor({}) Veículo({}) Controle ({})",
                                             setor.Codigo, veiculo.Codigo, setor.Controle)));
      return;
    }
    setores::TInicioCorrida inicio;
    {
      Tabela alarmes("TotalAlarmes.Resumo", dm_.RemoteAdapterDB());
      alarmes.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
      alarmes.DefinirParametro("CODIGOVEICULO", ativo.ValorCampo("CODIGOVEICULO").ComoInteiro());
      alarmes.DefinirParametro("CODIGOAVL", ativo.ValorCampo("CODIGODISPOSITIVO").ComoInteiro());
      alarmes.DefinirParametro("CODIGOOPERACAO", ativo.ValorCampo("CODIGOOPERACAO").ComoInteiro());
      alarmes.Abrir();
      if (!alarmes.Vazia()) {
        inicio.Alarmes = alarmes.ValorCampo("TOTAL_RAST_SETORES").ComoInteiro();
        inicio.Tratando = alarmes.ValorCampo("STATUS").ComoTexto() == "T";
      }
    }
    inicio.Motoristas = [this] { GravaMotoristaVeiculoSetor(); };
    setores::RegistrarInicioCorrida(ativo, cdsSetores, cdsOpcoesFiltro, cdsStatus, inicio);
    // Asked now, with the filter still on and the new row already written. Further down the filter
    // may be lifted to reach the row, and the same question would then be answered yes for hidden
    // sectors.
    const bool passa = PassaFiltro(setor.Codigo);
    // The map object and the marker come from the sector's filled row, shown by the filter or not.
    bool filtroDesligado = false;
    if (!cdsSetores.Localizar("CodigoSetor;CodigoVeiculo",
                              {tabelas::Valor(setor.Codigo), tabelas::Valor(veiculo.Codigo)})) {
      filtroDesligado = cdsSetores.Filtrado();
      cdsSetores.DefinirFiltrado(false);
      cdsSetores.Localizar("CodigoSetor;CodigoVeiculo", {tabelas::Valor(setor.Codigo), tabelas::Valor(veiculo.Codigo)});
    }
    // Has to be asked before GetSetor, which creates the object when it is missing. A sector
    // already on the map is not sent again; it just gains the vehicle.
    const bool novo = Setores.Buscar(setor.Codigo) == nullptr;
    setores::TSetorMapa* s = GetSetor();
    RestaurarFiltro(filtroDesligado);
    if (!s) return;
    s->Passa = passa;
    if (novo) {
      if (miAutoCentralizar->isChecked()) miAutoCentralizarClick();
      EnviarSetorMapa(*s, passa);
    }
    s->Enviado = s->Enviado || novo;
    if (web::TVeiculoGoogle* m = Veiculos.Buscar(veiculo.Codigo)) {
      m->Operacoes.Add(setor.CodigoOperacao);
      m->Marcar();
      if (PaginaAtiva()) ExecJS("addVeiculo", nlohmann::ordered_json::array({m->ToJSON(), passa ? 1 : 0}));
      m->Exibido = true;
      // The open screen of the sector takes the vehicle with its row.
      if (setores::ITelaSetor* t = TelaSetor(setor.Codigo)) {
        const bool filtrado = cdsSetores.Filtrado();
        // The sector's screen copies the row it is handed, so the table must stand on the row of
        // this sector and vehicle, hidden or not. It receives a clone of the marker, which it
        // owns, and the two screens' markers stay independent.
        cdsSetores.DefinirFiltrado(false);
        if (cdsSetores.Localizar("CodigoSetor;CodigoVeiculo",
                                 {tabelas::Valor(setor.Codigo), tabelas::Valor(veiculo.Codigo)}))
          t->AdicionarVeiculo(cdsSetores, m->Clone());
        cdsSetores.DefinirFiltrado(filtrado);
      }
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AdicionarSetor.outterException -> ") +
                               e.what()));
  }
  cdsSetores.IrParaMarcador(atual);
  grdSetores->viewport()->update();
}

// Applies a run's new status to marker, row, colour and messages. It needs a row for the sector
// and vehicle, a marker, and a status known to the company; if one is missing, none of them is
// changed. The filter stays off throughout, since the row may be hidden.
void TfrmRastreamentoSetores::AtualizarStatusSetor(const sdb::TSetor& setor) {
  if (!mapaPronto_ || marcadoFechar_ || OutroDia(setor)) return;
  const sdb::TVeiculo& veiculo = setor.GetVeiculo();
  const sdb::TStatusSetor& st = setor.GetStatus();
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  const bool filtrado = cdsSetores.Filtrado();
  cdsSetores.DefinirFiltrado(false);
  try {
    web::TVeiculoGoogle* m = nullptr;
    TSetorStatus* status = statusEmpresa_ ? statusEmpresa_->Localizar(st.Codigo) : nullptr;
    if (cdsSetores.Localizar("CodigoSetor;CodigoVeiculo",
                             {tabelas::Valor(setor.Codigo), tabelas::Valor(veiculo.Codigo)})) {
      Log(QString::fromStdString("AtualizarSetor(" + cdsSetores.ValorCampo("Setor").ComoTexto() + "," + st.Descricao +
                                 ")"));
      m = Veiculos.Buscar(veiculo.Codigo);
    }
    if (m && !status)
      Log(QString::fromStdString(fmt::format("AtualizarSetor -> status {} desconhecido da empresa", st.Codigo)));
    if (m && status) {
      // Events can arrive out of order, so the marker's time moves forward and not back.
      if (veiculo.DataHora > m->DataHora) m->DataHora = veiculo.DataHora;
      if (setores::PosicaoMudou(*m, veiculo.Latitude, veiculo.Longitude)) {
        m->Latitude = veiculo.Latitude;
        m->Longitude = veiculo.Longitude;
        if (PaginaAtiva())
          ExecJS("atualizarVeiculo",
                 nlohmann::ordered_json::array({m->Codigo, web::PosicaoJSON(m->Latitude, m->Longitude)}));
      }
      // Read before the edit overwrites it; the end of the method needs the old name to see
      // whether the status list must lose it.
      const std::string antigo = cdsSetores.ValorCampo("Status").ComoTexto();
      cdsSetores.Editar();
      cdsSetores.DefinirValor("CodigoStatus", status->Codigo);
      cdsSetores.DefinirValor("Cor", setores::CorHTMLAspas(status->Cor));
      cdsSetores.DefinirValor("CorPeriodicoFora", setores::CorHTMLAspas(status->CorPeriodicoFora));
      cdsSetores.DefinirValor("CorPeriodicoDentro", setores::CorHTMLAspas(status->CorPeriodicoDentro));
      cdsSetores.DefinirValor("Status", status->Descricao);
      cdsSetores.DefinirValor("VerificaPeriodicoFora", status->VerificaPeriodicoFora);
      cdsSetores.DefinirValor("VerificaPeriodicoDentro", status->VerificaPeriodicoDentro);
      cdsSetores.DefinirValor("Latitude", veiculo.Latitude);
      cdsSetores.DefinirValor("Longitude", veiculo.Longitude);
      cdsSetores.DefinirValor("UltimoEvento", veiculo.DataHora);
      GravaMotoristaVeiculoSetor();
      cdsSetores.Gravar();
      if (setores::TSetorMapa* s = Setores.Buscar(setor.Codigo)) {
        // The object's colour rule is replaced by the new status's one first, and the colour in
        // force is then worked out for the present position. AtualizarPosicaoVeiculo goes on using
        // the same rule for the positions that follow.
        s->Cores = {cdsSetores.ValorCampo("Cor").ComoTexto(), cdsSetores.ValorCampo("CorPeriodicoFora").ComoTexto(),
                    cdsSetores.ValorCampo("CorPeriodicoDentro").ComoTexto(), status->VerificaPeriodicoFora,
                    status->VerificaPeriodicoDentro};
        const std::string& cor = setores::CorAtualSetor(s->Cores, s->Objeto.ContemPonto(m->Latitude, m->Longitude));
        if (cor != s->Objeto.CorAtual) {
          s->Objeto.CorAtual = cor;
          if (direitoCores_ && PaginaAtiva())
            ExecJS("alterarCorSetor", nlohmann::ordered_json::array({setor.Codigo, cor}));
        }
        cdsSetores.Editar();
        if (!cor.empty())
          cdsSetores.DefinirValor("CorAtual", static_cast<int64_t>(web::HTMLToColor(cor.substr(1, cor.size() - 2))));
        cdsSetores.DefinirValor("CorSetor", cor);
        cdsSetores.Gravar();
        if (setores::ITelaSetor* t = TelaSetor(setor.Codigo)) {
          const tabelas::Valor& c = cdsSetores.ValorCampo("CorAtual");
          t->AtualizarStatusVeiculo(veiculo.Codigo, c.Nulo() ? 0 : static_cast<web::TColor>(c.ComoInteiro()),
                                    status->Descricao);
        }
        // The message of the branch of the colour rule that applied.
        const bool dentro = s->Objeto.ContemPonto(m->Latitude, m->Longitude);
        if (status->VerificaPeriodicoFora && !dentro) {
          if (status->MostraMsgFora) MostrarMsg(setor.GUID, setor.Codigo, *status, m->Codigo, TCasoMensagem::Fora);
        } else if (!status->VerificaPeriodicoFora && status->VerificaPeriodicoDentro && dentro) {
          if (status->MostraMsgDentro) MostrarMsg(setor.GUID, setor.Codigo, *status, m->Codigo, TCasoMensagem::Dentro);
        } else if (status->MostraMsg) {
          MostrarMsg(setor.GUID, setor.Codigo, *status, m->Codigo, TCasoMensagem::Status);
        }
      }
      if (antigo != status->Descricao) {
        RemoverStatusSemLinhas(antigo);
        // The row has its new status already, so the old name can be judged by the remaining rows.
        // The new one enters the list if no entry equals it apart from case, which avoids "Coleta"
        // beside "COLETA".
        if (!cdsStatus.Localizar("Descricao", {tabelas::Valor(status->Descricao)}, {.SemCaixa = true})) {
          cdsStatus.Acrescentar();
          cdsStatus.DefinirValor("Descricao", status->Descricao);
          cdsStatus.Gravar();
        }
      }
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AtualizarStatusSetor -> ") + e.what()));
  }
  cdsSetores.DefinirFiltrado(filtrado);
  cdsSetores.IrParaMarcador(atual);
  grdSetores->viewport()->update();
}

// Ends a run: the vehicle leaves the map and the row stays as "EXECUTADO" without status. The
// sector turns to the ended colour when its last vehicle leaves; while others run it, it takes the
// colour of one of them.
void TfrmRastreamentoSetores::RemoverSetor(const sdb::TSetor& setor) {
  if (!mapaPronto_ || marcadoFechar_ || setor.Codigo == 0 || OutroDia(setor)) return;
  const int32_t veiculo = setor.GetVeiculo().Codigo;
  const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
  const bool filtrado = cdsSetores.Filtrado();
  // Updated along the way so that the log line of an error names the step that failed.
  std::string passo = "Verificar data";
  try {
    cdsSetores.DefinirFiltrado(false);
    // The run is identified by vehicle and control, not by sector. The vehicle may have run the
    // same sector earlier in the day, and that row must not be touched.
    const bool achou =
        cdsSetores.Localizar("CodigoVeiculo;Controle", {tabelas::Valor(veiculo), tabelas::Valor(setor.Controle)});
    cdsSetores.DefinirFiltrado(filtrado);
    if (achou) {
      cdsSetores.DefinirFiltrado(false);
      cdsSetores.Localizar("CodigoVeiculo;Controle", {tabelas::Valor(veiculo), tabelas::Valor(setor.Controle)});
      const auto codigoSetor = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoSetor").ComoInteiro());
      Log(QString::fromStdString("RemoverSetor(" + cdsSetores.ValorCampo("Setor").ComoTexto() + ")"));
      if (PaginaAtiva()) ExecJS("removerVeiculo", nlohmann::ordered_json::array({veiculo}));
      passo = "Deletar Veículo";
      Veiculos.Delete(veiculo);
      if (setores::ITelaSetor* t = TelaSetor(codigoSetor)) t->RemoverVeiculo(veiculo);
      passo = "Buscar setor";
      setores::TSetorMapa* s = Setores.Buscar(codigoSetor);
      if (s) {
        passo = "Deletar Veículo associado ao setor";
        s->Veiculos.erase(veiculo);
      }
      const std::string antigo = cdsSetores.ValorCampo("Status").ComoTexto();
      // Counted after this vehicle was taken out of the set. A sector without a map object counts
      // as having none, which skips the search for another active row.
      const bool semVeiculos = !s || s->Veiculos.empty();
      if (semVeiculos && s) {
        passo = "AplicarCorStatus (count<0)";
        s->Objeto.CorAtual = kCorSetorExecutado;
        if (direitoCores_ && PaginaAtiva())
          ExecJS("alterarCorSetor", nlohmann::ordered_json::array({codigoSetor, Texto(kCorSetorExecutado)}));
      }
      passo = "cdsSetores.edit";
      cdsSetores.Editar();
      cdsSetores.DefinirValor("Situacao", "EXECUTADO");
      cdsSetores.DefinirValor("CodigoStatus", nullptr);
      cdsSetores.DefinirValor("Status", nullptr);
      cdsSetores.DefinirValor("Cor", nullptr);
      cdsSetores.DefinirValor("CorSetor", Texto(kCorSetorExecutado));
      cdsSetores.Gravar();
      if (!semVeiculos) {
        RemoverStatusSemLinhas(antigo);
        passo = "AplicarCorStatus";
        // The row just closed is "EXECUTADO", so the first "ATIVO" row found belongs to a vehicle
        // still running the sector, and its colour goes to the page. One is enough, as the polygon
        // has a single colour.
        cdsSetores.DefinirFiltrado(false);
        for (cdsSetores.Primeiro(); !cdsSetores.Eof(); cdsSetores.Proximo())
          if (cdsSetores.ValorCampo("CodigoSetor").ComoInteiro() == codigoSetor &&
              cdsSetores.ValorCampo("Situacao").ComoTexto() == "ATIVO") {
            const std::string cor = cdsSetores.ValorCampo("CorSetor").ComoTexto();
            if (direitoCores_ && PaginaAtiva() && !cor.empty())
              ExecJS("alterarCorSetor", nlohmann::ordered_json::array({codigoSetor, cor}));
            break;
          }
      } else {
        RemoverStatusSemLinhas(antigo);
      }
      cdsSetores.DefinirFiltrado(filtrado);
      // Asked with the filter restored. With "ATIVO" chosen, for example, a sector whose last run
      // has ended has no visible row any more, and its shape is hidden along with it.
      if (s && !PassaFiltro(codigoSetor)) {
        s->Passa = false;
        if (PaginaAtiva()) ExecJS("esconderSetor", nlohmann::ordered_json::array({codigoSetor}));
      }
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString("Erro em TfrmRastreamentoSetores.RemoverSetor (" + passo + ")-> " + e.what()));
  }
  cdsSetores.DefinirFiltrado(filtrado);
  cdsSetores.IrParaMarcador(atual);
  grdSetores->viewport()->update();
}

// ------------------------------------------------------------------ paced passes

void TfrmRastreamentoSetores::tmrAddSetorTimer() {
  tmrAddSetor->stop();
  // The visible area's refresh runs first; it starts this pass again when it ends.
  if (tmrAtualizarTela->isActive() || marcadoFechar_) return;
  try {
    if (indice_ < Setores.Count()) {
      const auto inicio = std::chrono::steady_clock::now();
      setores::TSetorMapa* s = Setores.Item(indice_);
      // The filter is asked sector by sector at drawing time, so a filter changed during the pass
      // already applies to the sectors not drawn yet.
      s->Passa = PassaFiltro(s->Objeto.Codigo);
      if (s->Passa)
        MarcarVeiculosSetor(*s);
      else
        DesmarcarVeiculosSetor(*s);
      ProgressoDesenho(indice_);
      EnviarSetorPassando(*s, "tmrAddSetorTimer");
      ++indice_;
      tmrAddSetor->start();
      TfrmRastreamentoWeb::Log(QString::fromStdString("Demorou " + TempoTexto(inicio)));
      return;
    }
    // The end of the pass: the flag falls, the controls open, and the vehicles go last, when their
    // sectors are on the page.
    indice_ = 0;
    recarregando_ = false;
    FimProgressoDesenho();
    edtData->setEnabled(true);
    btnFiltrar->setEnabled(true);
    // The vehicles go to the page in bulk one time per day shown; the flag is set before sending
    // so that the other passes do not send them too. For a past or future day no such call is made
    // here, as their positions are the present ones.
    if (!veiculosInicializados_) {
      veiculosInicializados_ = true;
      if (std::floor(DeQDate(edtData->date())) == std::floor(plataforma::Agora()) && PaginaAtiva())
        ExecJS("inicializarVeiculos", nlohmann::ordered_json::array({Veiculos.ToJSON(), 0}));
    }
    MostrarVeiculosMarcados();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.tmrAddSetorTimer -> ") + e.what()));
  }
}

// Draws the sectors that were ready before the page was. It uses the Passa computed by
// AtivarBrowser, and like the other drawing pass it gives way to the visible-area refresh, which
// starts it again afterwards.
void TfrmRastreamentoSetores::tmrAtivarBrowserTimer() {
  tmrAtivarBrowser->stop();
  if (tmrAtualizarTela->isActive() || marcadoFechar_) return;
  podeFechar_ = false;
  try {
    if (indice_ < Setores.Count()) {
      setores::TSetorMapa* s = Setores.Item(indice_);
      ProgressoDesenho(indice_);
      EnviarSetorPassando(*s, "tmrAtivarBrowserTimer");
      ++indice_;
      tmrAtivarBrowser->start();
    } else {
      if (!veiculosInicializados_) {
        veiculosInicializados_ = true;
        ExecJS("inicializarVeiculos", nlohmann::ordered_json::array({Veiculos.ToJSON(), 0}));
      }
      // The marks are set for all the sectors after the vehicles were sent, because showing a
      // vehicle on the page has to follow its creation there.
      for (int i = 0; i < Setores.Count(); ++i) {
        setores::TSetorMapa* s = Setores.Item(i);
        if (s->Passa)
          MarcarVeiculosSetor(*s);
        else
          DesmarcarVeiculosSetor(*s);
      }
      MostrarVeiculosMarcados();
      indice_ = 0;
      desenhoPendente_ = false;
      FimProgressoDesenho();
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.tmrAtivarBrowserTimer -> ") + e.what()));
  }
  podeFechar_ = true;
  edtData->setEnabled(true);
  btnFiltrar->setEnabled(true);
  FecharSePendente();
}

// Starts a refresh for the area the map now shows. The limits are read and parsed before the
// drawing passes are stopped, so a page without limits or with an unreadable text leaves those
// passes running. A refresh under way starts over with the new area.
void TfrmRastreamentoSetores::AtualizarTelaSetores() {
  if (marcadoFechar_) return;
  cancelarTela_ = false;
  if (Pagina()->Estado().Limites.isEmpty()) return;
  try {
    limitesTela_ = web::GBounds(Pagina()->Estado().Limites.toStdString());
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AtualizarTelaSetores -> ") + e.what()));
    return;
  }
  telaPedida_ = true;
  tmrAddSetor->stop();
  tmrAtivarBrowser->stop();
  indiceTela_ = 0;
  tmrAtualizarTela->start();
}

// Takes effect at the next tick of the refresh, which sees the flag and stops; the step in
// progress is not interrupted.
void TfrmRastreamentoSetores::CancelarAtualizarTelaSetores() { cancelarTela_ = true; }

void TfrmRastreamentoSetores::ProgressoDesenho(int indice) {
  progressoSetores->setRange(0, Setores.Count());
  progressoSetores->setValue(indice);
  progressoSetores->show();
}

void TfrmRastreamentoSetores::FimProgressoDesenho() { progressoSetores->hide(); }

void TfrmRastreamentoSetores::tmrAtualizarTelaTimer() {
  tmrAtualizarTela->stop();
  if (marcadoFechar_ || cancelarTela_) {
    indiceTela_ = 0;
    FimProgressoDesenho();
    return;
  }
  podeFechar_ = false;
  try {
    // Done at the first tick alone. The vehicles are sent here if no drawing pass is pending,
    // since such a pass would send them itself at its end.
    if (indiceTela_ == 0) {
      if (!veiculosInicializados_ && !recarregando_ && !desenhoPendente_ && Setores.Count() > 0 &&
          std::floor(DeQDate(edtData->date())) == std::floor(plataforma::Agora())) {
        veiculosInicializados_ = true;
        ExecJS("inicializarVeiculos", nlohmann::ordered_json::array({Veiculos.ToJSON(), 0}));
      }
      MostrarVeiculosMarcados();
    }
    // The next sector on the page that passes the filter: shown inside the visible area, hidden
    // outside it.
    while (indiceTela_ < Setores.Count()) {
      setores::TSetorMapa* s = Setores.Item(indiceTela_++);
      if (!s->Enviado || !s->Passa) continue;
      if (s->Objeto.GetBounds()->Intersecta(limitesTela_))
        EnviarSetorPassando(*s, "tmrAtualizarTelaTimer");
      else
        ExecJS("esconderSetor", nlohmann::ordered_json::array({s->Objeto.Codigo}));
      ProgressoDesenho(indiceTela_);
      tmrAtualizarTela->start();
      podeFechar_ = true;
      FecharSePendente();
      return;
    }
    indiceTela_ = 0;
    // The bar is shared by the passes, so it stays if a drawing pass is about to go on.
    if (!recarregando_ && !desenhoPendente_) FimProgressoDesenho();
    // The passes the refresh stopped go on.
    if (recarregando_) tmrAddSetor->start();
    if (desenhoPendente_) tmrAtivarBrowser->start();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.tmrAtualizarTelaTimer -> ") + e.what()));
  }
  podeFechar_ = true;
  FecharSePendente();
}

// ------------------------------------------------------------------ columns

void TfrmRastreamentoSetores::ConfigurarPermissoesColunas() {
  try {
    const std::vector<std::string> permissoes = dm_.TagsFilhasMenu(122, 0);
    auto ini = dm_.AbrirArquivoConfiguracao();
    // The saved order and widths are read if the settings say they were recreated; otherwise empty
    // texts go in and ConfigurarColunas starts from its defaults. When it asks for saving, the
    // lists and the mark are written together, so the next opening finds them valid.
    const bool recriado = ini && ini->LerBooleano("Colunas", "Recriado", false);
    colunas_ = setores::ConfigurarColunas(
        permissoes, recriado, recriado ? ini->LerTexto("Colunas", "RastreamentoSetores", "") : "",
        recriado ? ini->LerTexto("Colunas", "RastreamentoSetoresTamanhoColuna", "") : "");
    if (colunas_.Gravar && ini) {
      ini->GravarTexto("Colunas", "RastreamentoSetores", setores::JuntarLista(colunas_.Ordem));
      ini->GravarTexto("Colunas", "RastreamentoSetoresTamanhoColuna", setores::JuntarLista(colunas_.Larguras));
      ini->GravarBooleano("Colunas", "Recriado", true);
      ini->Salvar();
    }
    // The groupings whose column the user may not see leave "Filtrar por" (the group and the type
    // have none on the grid).
    const std::pair<const char*, const char*> agrupamentos[] = {
        {"MACRO SETOR", "MacroSetor"}, {"OPERAÇÃO", "Operacao"}, {"GRUPO", nullptr},
        {"AGENDA", "Agenda"},          {"TURNO", "Turno"},       {"TIPO", nullptr}};
    QSignalBlocker b(cbxFiltrarPor);
    for (const auto& [legenda, campo] : agrupamentos) {
      // A grouping without a field, the null entries, is removed as well as one whose field was
      // refused. The combo is silenced, since removing the current entry would change the
      // selection and be saved as a choice of the user.
      const bool pode =
          campo && std::find(colunas_.Recusados.begin(), colunas_.Recusados.end(), campo) == colunas_.Recusados.end();
      if (!pode) cbxFiltrarPor->removeItem(cbxFiltrarPor->findText(QString::fromUtf8(legenda)));
    }
    cbxFiltrarPor->setVisible(cbxFiltrarPor->count() > 0);
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.ConfigurarPermissoesColunas -> ") +
                               e.what()));
  }
}

void TfrmRastreamentoSetores::OrdemColunasGrid() {
  if (!modelo_) return;
  try {
    // Hiding, sizing and moving sections fire the same header signals as the user's own changes.
    // The flag makes GravarColunas ignore them, and it falls at the end even after an error.
    gravandoColunas_ = true;
    auto* titulos = grdSetores->horizontalHeader();
    for (int c = 0; c < modelo_->columnCount(); ++c) grdSetores->setColumnHidden(c, true);
    const auto coluna = [this](const std::string& chave) {
      for (int c = 0; c < modelo_->columnCount(); ++c)
        if (setores::ChaveColuna(modelo_->Campo(c).toStdString()) == chave) return c;
      return -1;
    };
    int posicao = 0;
    // Hides everything and brings back the saved columns one by one, from the left. Ordem and
    // Larguras run side by side: width i belongs to key i. A key without a column, without a
    // permission rule or refused to the user is passed over without taking a position.
    for (size_t i = 0; i < colunas_.Ordem.size(); ++i) {
      const int c = coluna(colunas_.Ordem[i]);
      if (c < 0 || setores::PermissaoColuna(modelo_->Campo(c).toStdString()) < 0) continue;
      if (std::find(colunas_.Ocultos.begin(), colunas_.Ocultos.end(), modelo_->Campo(c).toStdString()) !=
          colunas_.Ocultos.end())
        continue;
      grdSetores->setColumnHidden(c, false);
      int largura = 0;
      const std::string& texto = colunas_.Larguras[i];
      // The saved width must be a whole positive number from start to end. "80" gives 80; "80px"
      // stops before the end, "0" is not positive and an empty text is an error, so these three
      // take the default width.
      const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), largura);
      grdSetores->setColumnWidth(c, erro == std::errc() && fim == texto.data() + texto.size() && largura > 0
                                        ? largura
                                        : setores::LarguraPadraoColuna(colunas_.Ordem[i]));
      titulos->moveSection(titulos->visualIndex(c), posicao++);
    }
    // "Setor" always shows, in its place of the default order.
    if (const int c = modelo_->Coluna(QStringLiteral("Setor")); c >= 0) {
      grdSetores->setColumnHidden(c, false);
      grdSetores->setColumnWidth(c, setores::LarguraPadraoColuna("SETOR"));
      // "Setor" is not part of the saved order, so it is placed after the others: fourth from the
      // left, or last when fewer than three were shown. With two columns, min(3, 2) = 2 puts it
      // third.
      titulos->moveSection(titulos->visualIndex(c), std::min(3, posicao));
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.OrdemColunasGrid -> ") + e.what()));
  }
  gravandoColunas_ = false;
}

// Reads the header in visual order, which is what the user arranged, and keeps key and width at
// the same index. Columns out of sight are left out, and "Setor" too, as OrdemColunasGrid places
// it by its own rule.
void TfrmRastreamentoSetores::GravarColunas() {
  if (gravandoColunas_ || !modelo_) return;
  std::vector<std::string> ordem, larguras;
  auto* titulos = grdSetores->horizontalHeader();
  for (int v = 0; v < titulos->count(); ++v) {
    const int c = titulos->logicalIndex(v);
    if (grdSetores->isColumnHidden(c) || modelo_->Campo(c) == "Setor") continue;
    ordem.push_back(setores::ChaveColuna(modelo_->Campo(c).toStdString()));
    larguras.push_back(std::to_string(grdSetores->columnWidth(c)));
  }
  // Dragging a border fires this many times, and some signals leave order and widths as they were.
  // Comparing with the last state avoids rewriting the settings without a change.
  if (ordem == colunas_.Ordem && larguras == colunas_.Larguras) return;
  colunas_.Ordem = ordem;
  colunas_.Larguras = larguras;
  if (auto ini = dm_.AbrirArquivoConfiguracao()) {
    ini->GravarTexto("Colunas", "RastreamentoSetores", setores::JuntarLista(ordem));
    ini->GravarTexto("Colunas", "RastreamentoSetoresTamanhoColuna", setores::JuntarLista(larguras));
    ini->Salvar();
  }
}

// The direction depends on the field clicked, the table's present order and the saved direction,
// so it is worked out before the new order is set. Field and direction are saved for the next
// load; without settings the order is ascending. The selection goes to the first row of the new
// order.
void TfrmRastreamentoSetores::grdSetoresTitleClick(int coluna) {
  if (!modelo_ || coluna < 0 || coluna >= modelo_->columnCount()) return;
  try {
    const std::string campo = modelo_->Campo(coluna).toStdString();
    bool descendente = false;
    if (auto ini = dm_.AbrirArquivoConfiguracao()) {
      ini->GravarTexto("RastreamentoSetores", "Ordem", campo);
      descendente = setores::OrdemDescendenteAoClicar(cdsSetores.Indice(), campo,
                                                      ini->LerBooleano("RastreamentoSetores", "Descending", false));
      ini->GravarBooleano("RastreamentoSetores", "Descending", descendente);
      ini->Salvar();
    }
    setores::DefinirOrdem(cdsSetores, campo, descendente);
    modelo_->Recarregar();
    cdsSetores.Primeiro();
    if (modelo_->rowCount() > 0) grdSetores->selectRow(0);
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.grdSetoresTitleClick -> ") + e.what()));
  }
}

void TfrmRastreamentoSetores::miSelecionarColunasClick() {
  if (!modelo_) return;
  QStringList recusados;
  for (const std::string& c : colunas_.Recusados) recusados << QString::fromStdString(c);
  TfrmColunasSelecaoRastreamento escolha(this, *modelo_, grdSetores, recusados,
                                         QStringLiteral("RastreamentoGeralVeiculos"), false);
  if (escolha.exec() != QDialog::Accepted) return;
  // A column shown again takes its key's default width; the order and widths go to the settings.
  for (int c = 0; c < modelo_->columnCount(); ++c)
    if (!grdSetores->isColumnHidden(c) && grdSetores->columnWidth(c) < 5)
      grdSetores->setColumnWidth(c,
                                 setores::LarguraPadraoColuna(setores::ChaveColuna(modelo_->Campo(c).toStdString())));
  GravarColunas();
}

bool TfrmRastreamentoSetores::eventFilter(QObject* alvo, QEvent* e) {
  // The maintenance column's title explains its "M"; no other title has a hint.
  if (e->type() == QEvent::ToolTip && modelo_ && alvo == grdSetores->horizontalHeader()->viewport()) {
    const QPoint p = static_cast<QHelpEvent*>(e)->pos();
    const int c = grdSetores->horizontalHeader()->logicalIndexAt(p);
    if (c >= 0 && modelo_->Campo(c) == QLatin1String("Manutencao"))
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), QStringLiteral("Manutenção"));
    else
      QToolTip::hideText();
    // The event counts as handled for every title of the header, so the default treatment does not
    // add a hint of its own.
    return true;
  }
  return TfrmRastreamentoWeb::eventFilter(alvo, e);
}

// ------------------------------------------------------------------ messages

void TfrmRastreamentoSetores::AjustarPainelMensagens() {
  const int n = Mensagens.Count();
  if (n == 0) {
    pnlMsg->hide();
    return;
  }
  btnTituloMsg->setText(n == 1 ? QStringLiteral("1 Mensagem") : QStringLiteral("%1 Mensagens").arg(n));
  // Rows of 28 pixels up to 32; rolled up only the caption shows.
  constexpr int kLinha = 28;
  // The panel grows upwards: the height gained is taken from the top. Three messages give 3 x 28 +
  // 28 = 112 pixels and a top 84 pixels above the caption's rolled-up place. Forty messages show
  // 32 rows while the caption still says 40. The top does not go above 0.
  const int linhas = msgRecolhido_ ? 0 : std::min(n, 32);
  for (int i = 0; i < n; ++i) Mensagens.Items(i)->Botao->setVisible(!msgRecolhido_ && i < 32);
  // Its foot on the map's lower edge, so the grid stays free.
  const int ancora =
      Pagina() ? Pagina()->mapTo(this, QPoint(0, Pagina()->height())).y() - kLinha - 4 : height() - kLinha - 30;
  pnlMsg->setGeometry(8, std::max(0, ancora - linhas * kLinha), 280, linhas * kLinha + kLinha);
  pnlMsg->show();
  pnlMsg->raise();
}

// Creates the button and, if the status asks for it, the sound. The three cases use separate
// texts, durations and sounds of the same status, picked at the start. Nothing is shown when
// EventosSetores is off.
void TfrmRastreamentoSetores::MostrarMsg(const std::string& chave, int32_t CodigoSetor, TSetorStatus& status,
                                         int32_t CodigoVeiculo, TCasoMensagem caso) {
  if (!dm_.EventosSetores()) return;
  try {
    const bool fora = caso == TCasoMensagem::Fora, dentro = caso == TCasoMensagem::Dentro;
    const bool toca = fora ? status.TocaSomFora : dentro ? status.TocaSomDentro : status.TocaSom;
    const int tempo = fora ? status.TempoSomFora : dentro ? status.TempoSomDentro : status.TempoSom;
    // A reference into the company's status, so the sound read below stays there for the next
    // messages. An optional without value means not read yet; an empty text means read, and that
    // there is none.
    std::optional<std::string>& som = fora ? status.SomFora : dentro ? status.SomDentro : status.Som;
    auto* botao = new QPushButton(pnlMsg);
    botao->setText(QString::fromStdString(status.Descricao) + (fora     ? QStringLiteral(" FORA DO SETOR")
                                                               : dentro ? QStringLiteral(" DENTRO DO SETOR")
                                                                        : QString()));
    // The tooltip carries the key by which TratarMsg finds the message from its button. Changing
    // its text would break that link.
    botao->setToolTip(QString::fromStdString(chave));
    botao->setProperty("Tag", CodigoSetor);
    // The image: 0 for a message that rings, 1 for a silent one.
    botao->setProperty("Imagem", toca ? 0 : 1);
    botao->setFixedHeight(28);
    static_cast<QVBoxLayout*>(pnlMsg->layout())->insertWidget(pnlMsg->layout()->count() - 1, botao);
    connect(botao, &QPushButton::clicked, this, [this, botao] { TratarMsg(botao); });
    if (toca && !som) {
      // Once per status and case; what the database gives is kept, an empty sound too.
      const char* tabela = fora     ? "RastreamentoSetores.SomForaStatus"
                           : dentro ? "RastreamentoSetores.SomDentroStatus"
                                    : "RastreamentoSetores.SomStatus";
      Tabela t(tabela, dm_.RemoteAdapterDB());
      t.DefinirParametro("CODIGOSTATUS", status.Codigo);
      t.Abrir();
      const char* coluna = fora ? "SOM_FORA" : dentro ? "SOM_DENTRO" : "SOM";
      som = t.Vazia() || t.ValorCampo(coluna).Nulo() ? std::string() : t.ValorCampo(coluna).ComoTexto();
    }
    auto m = std::make_unique<TMensagemSetor>();
    m->Chave = chave;
    m->CodigoSetor = CodigoSetor;
    m->CodigoVeiculo = CodigoVeiculo;
    m->Botao = botao;
    if (toca && som && !som->empty())
      m->Tocador = std::make_unique<som::TTocadorSom>(QByteArray::fromStdString(*som), tempo, *Reprodutor, RelogioSom);
    Mensagens.Add(std::move(m));
    AjustarPainelMensagens();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.MostrarMsg.") + e.what()));
  }
}

void TfrmRastreamentoSetores::TratarMsg(QPushButton* botao) {
  TMensagemSetor* m = botao ? Mensagens.Localizar(botao->toolTip().toStdString()) : nullptr;
  if (!m) return;
  try {
    if (m->Tocador) m->Tocador->Terminate();
    m->Botao->hide();
    // The question runs the event loop, and the message may be removed while it is open. Key,
    // sector and vehicle are copied beforehand, and the message is searched again afterwards
    // instead of using the old pointer.
    const std::string chave = m->Chave;
    const int32_t setor = m->CodigoSetor, veiculo = m->CodigoVeiculo;
    const bool sim = PerguntarSimNao(QStringLiteral("Gostaria de adicionar este setor ao filtro existente?"), this);
    // A message handled meanwhile by another client is gone already.
    m = Mensagens.Localizar(chave);
    if (sim) dm_.ServidorDB().TratarMsgSetores(chave);
    // The message's row shows whatever the filter: the grid's filter is off while it is found.
    cdsSetores.DefinirFiltrado(false);
    if (modelo_) modelo_->Recarregar();
    if (cdsSetores.Localizar("CodigoSetor;CodigoVeiculo", {tabelas::Valor(setor), tabelas::Valor(veiculo)})) {
      SetorSelecionado = setor;
      if (modelo_) grdSetores->selectRow(modelo_->LinhaAtual());
    }
    if (setores::TSetorMapa* s = Setores.Buscar(setor); s && PaginaAtiva()) {
      s->Passa = true;
      EnviarSetorMapa(*s, true);
      s->Enviado = true;
      ExecJS("mostrarVeiculo", nlohmann::ordered_json::array({veiculo}));
      ExecJS("selecionarSetor", nlohmann::ordered_json::array({setor}));
    }
    if (m) Mensagens.Remover(m);
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.TratarMsg.") + e.what()));
    if (TMensagemSetor* r = Mensagens.Localizar(botao->toolTip().toStdString())) Mensagens.Remover(r);
  }
  AjustarPainelMensagens();
}

// An unknown key is normal here, for instance when this client has already handled the message,
// and nothing happens then. Removing the message also stops its sound and deletes its button.
void TfrmRastreamentoSetores::RemoverMensagemSetor(const std::string& chave) {
  TMensagemSetor* m = Mensagens.Localizar(chave);
  if (!m) return;
  Mensagens.Remover(m);
  AjustarPainelMensagens();
}

// ------------------------------------------------------------------ menu

namespace {
// An item the user's rights let through (the permission pass left it on).
bool Permitido(const QAction* a) { return a->property("Permitido").toBool(); }
}  // namespace

void TfrmRastreamentoSetores::pmMenuPopup() {
  // The base prepares its items first, so the rules below have the last word on what they share.
  // They use the current row and the selected sector for the row's commands, and the origin of the
  // menu for the map's.
  TfrmRastreamentoWeb::pmMenuPopup();
  const bool linha = SetorSelecionado > 0 && !cdsSetores.Vazia();
  const std::string situacao = linha ? cdsSetores.ValorCampo("Situacao").ComoTexto() : std::string();
  const bool mapa = !menuDaGrade_;
  // Changes the visibility of permitted items alone. An item the user has no right to was hidden
  // at the start and is not touched, so no state of the row can bring it back.
  const auto regra = [](QAction* a, bool visivel) {
    if (Permitido(a)) a->setVisible(visivel);
  };
  regra(miZoomSetor, linha && situacao == "ATIVO");
  regra(miIdentificarVeiculo, linha && situacao == "ATIVO");
  // Besides the row's situation, the dialog's class has to be registered: the factory would give
  // null otherwise and the item would do nothing.
  regra(miAtividades, linha && (situacao == "ATIVO" || situacao == "EXECUTADO") &&
                          TfrmFormSkinMDI::ClasseRegistrada("TfrmSetoresAtividades"));
  regra(actAbrirSetor, linha);
  regra(miPesquisarSetor, TfrmFormSkinMDI::ClasseRegistrada("TfrmPesquisarSetor"));
  // Under the point a shown sector answers itself; the server is asked only elsewhere.
  bool dentro = false;
  for (int i = 0; mapa && !dentro && i < Setores.Count(); ++i) {
    const setores::TSetorMapa* s = Setores.Item(i);
    dentro = s->Passa && s->Objeto.ContemPonto(PontoClicado.Latitude, PontoClicado.Longitude);
  }
  regra(miLocalizarSetor->menuAction(), mapa && !dentro);
  regra(miAutoCentralizar, mapa);
  regra(miVisualizarTodos, mapa);
  for (QAction* a : pmMenu->actions())
    if (a->menu() && a->menu() != miLocalizarSetor) regra(a, mapa);
}

void TfrmRastreamentoSetores::actLocalizarEnderecoExecute() {
  // When the rows are grouped by operation, the address search is tied to the operation of the
  // current row. It is set before the base runs the command; with another grouping CodigoOperacao
  // keeps its value.
  if (cbxFiltrarPor->currentText() == QStringLiteral("OPERAÇÃO") && !cdsSetores.Vazia()) {
    const tabelas::Valor& operacao = cdsSetores.ValorCampo("CodigoOperacao");
    CodigoOperacao = operacao.Nulo() ? 0 : static_cast<int>(operacao.ComoInteiro());
  }
  TfrmRastreamentoWeb::actLocalizarEnderecoExecute();
}

void TfrmRastreamentoSetores::actVisualizarTodosExecute() {
  const web::GBounds caixa = Setores.LimitesPassando();
  if (!caixa.Vazio() && PaginaAtiva()) ExecJS("zoomBounds", nlohmann::ordered_json::array({caixa.ToJSON()}));
}

// Takes in every sector with bounds, without looking at Passa, so hidden ones count in the frame
// too. AdicionarSetor calls it for a new sector while the item is checked.
void TfrmRastreamentoSetores::miAutoCentralizarClick() {
  web::GBounds caixa;
  for (int i = 0; i < Setores.Count(); ++i)
    if (auto b = Setores.Item(i)->Objeto.GetBounds()) caixa.Union(*b);
  if (!caixa.Vazio() && PaginaAtiva()) ExecJS("zoomBounds", nlohmann::ordered_json::array({caixa.ToJSON()}));
}

void TfrmRastreamentoSetores::actZoomExecute() {
  const setores::TSetorMapa* s = Setores.Buscar(SetorSelecionado);
  if (!s || !PaginaAtiva()) return;
  if (auto b = s->Objeto.GetBounds(); b && !b->Vazio())
    ExecJS("zoomBounds", nlohmann::ordered_json::array({b->ToJSON()}));
}

void TfrmRastreamentoSetores::actIdentificarVeiculoExecute() {
  if (cdsSetores.Vazia() || !PaginaAtiva()) return;
  nlohmann::ordered_json linhas = nlohmann::ordered_json::array();
  web::GBounds caixa;
  try {
    const auto setor = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoSetor").ComoInteiro());
    const auto veiculo =
        cdsSetores.ValorCampo("CodigoVeiculo").Nulo() ? 0 : cdsSetores.ValorCampo("CodigoVeiculo").ComoInteiro();
    const setores::TSetorMapa* s = Setores.Buscar(setor);
    const web::TVeiculoGoogle* v = veiculo > 0 ? Veiculos.Buscar(static_cast<int32_t>(veiculo)) : nullptr;
    // Measures the vehicle against the corner points of the sector's areas, not against their
    // edges. The strict comparison keeps the first of two equally near points. A sector without
    // points gives no line, and the empty list then clears the previous one from the page.
    if (s && v) {
      // One marker per vehicle: one line, to the first point at the smallest distance.
      const web::GLatLng de = v->GetPosicao();
      double menor = 1e18;
      std::optional<web::GLatLng> ate;
      for (const auto& area : s->Objeto.Areas.Itens)
        for (const auto& p : area->Pontos.Items)
          if (const double d = web::DistanciaLatLng(de, p); d < menor) {
            menor = d;
            ate = p;
          }
      if (ate) {
        caixa.Extend(de);
        caixa.Extend(*ate);
        web::GPolyline linha(web::GArrayLatLng(),
                             "zIndex: POLYLINE_ZINDEX, geodesic: POLYLINE_GEODESIC, strokeColor:\"black\", "
                             "strokeWeight:1, strokeOpacity:0.75");
        linha.Pontos.Add(de);
        linha.Pontos.Add(*ate);
        linhas.push_back(linha.ToJSON(0));
      }
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.actIdentificarVeiculoExecute -> ") +
                               e.what()));
  }
  // Sent also after an error: the page drops the line it showed.
  ExecJS("identificarVeiculo",
         nlohmann::ordered_json::array({linhas, caixa.Vazio() ? nlohmann::ordered_json() : caixa.ToJSON()}));
}

void TfrmRastreamentoSetores::actChatExecute() {
  auto* chat = qobject_cast<TfrmChat*>(dm_.Chat());
  if (!chat || cdsSetores.Vazia()) return;
  const tabelas::Valor& v = cdsSetores.ValorCampo("CodigoVeiculo");
  const TListaComandosChat* entrada = v.Nulo() ? nullptr : chat->LocalizarChat(static_cast<int32_t>(v.ComoInteiro()));
  if (!entrada) {
    cliente::Mensagem(QStringLiteral("Veículo não possui um teclado associado!"), this);
    return;
  }
  chat->show();
  chat->raise();
  // A copy: opening the conversation may change the chat's list.
  const TListaComandosChat copia = *entrada;
  chat->AdicionarVeiculo(copia);
}

// The dialog answers through properties, read before it is deleted. The operation is left in
// operacaoAbrir_ for AbrirFormSetor, where it takes the place of the current row's; it is zeroed
// at the start so that a cancelled search leaves nothing behind.
void TfrmRastreamentoSetores::actPesquisarSetorExecute() {
  operacaoAbrir_ = 0;
  TfrmFormSkin* dialogo = TfrmFormSkinMDI::Criar("TfrmPesquisarSetor", this);
  if (!dialogo) return;
  int32_t codigo = 0;
  try {
    if (dialogo->exec() == QDialog::Accepted) {
      codigo = dialogo->property("CodigoSetor").toInt();
      operacaoAbrir_ = dialogo->property("CodigoOperacao").toInt();
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.actPesquisarSetorExecute -> ") + e.what()));
  }
  delete dialogo;
  if (codigo > 0) AbrirFormSetor(codigo);
}

void TfrmRastreamentoSetores::actAbrirSetorNestePontoExecute(int32_t codigoTipo, const QString& legenda) {
  // Copied at the start, because the messages and screens opened below let the user click
  // elsewhere and change the point.
  const double latitude = PontoClicado.Latitude, longitude = PontoClicado.Longitude;
  if (Aguarde) {
    Aguarde->SetMensagem(QStringLiteral("Localizando Setor"));
    Aguarde->Mostrar(0);
  }
  try {
    // The sectors in memory are tried first, and one of the wanted type around the point saves the
    // request to the server. The first match ends the search, whether or not the filter shows it.
    for (int i = 0; i < Setores.Count(); ++i) {
      const setores::TSetorMapa* s = Setores.Item(i);
      if (s->CodigoTipo == codigoTipo && s->Objeto.ContemPonto(latitude, longitude)) {
        if (Aguarde) Aguarde->Esconder();
        AbrirFormSetor(s->Objeto.Codigo);
        return;
      }
    }
    auto lista = dm_.ServidorDB().LocalizarSetorPorUsuario(dm_.CodigoUsuario(), codigoTipo, latitude, longitude);
    if (!lista || lista->GetCount() == 0) {
      if (Aguarde) Aguarde->Esconder();
      cliente::Mensagem(QStringLiteral("Nenhum setor \"%1\" neste ponto.").arg(legenda), this);
      return;
    }
    cliente::Mensagem(QStringLiteral("Encontrados %1 setores neste ponto.").arg(lista->GetCount()), this);
    for (int32_t i = 0; i < lista->GetCount(); ++i) {
      const auto* so = lista->GetItems(i);
      if (!so) continue;
      statusTela_ = false;
      if (Aguarde) Aguarde->SetMensagem(QStringLiteral("Gerando Visualização"));
      // Set again for each sector found, because AbrirFormSetor uses it up and returns it to zero.
      // The sector may have no row here, so its operation has to come from the server's answer.
      operacaoAbrir_ = so->CodigoOperacao;
      AbrirFormSetor(so->CodigoSetor);
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.actAbrirSetorNestePontoExecute -> ") +
                               e.what()));
  }
  if (Aguarde) Aguarde->Esconder();
}

// Gives one screen per sector: an open one is brought to the front, otherwise a new one is made.
// Situation and colour are taken from the current row where they apply, so the caller should stand
// on the sector's row. Null means that the factory could not create it.
TfrmFormSkin* TfrmRastreamentoSetores::AbrirFormSetor(int32_t codigoSetor) {
  for (const QPointer<TfrmFormSkin>& f : telasSetor_)
    if (f && f->property("CodigoSetor").toInt() == codigoSetor && !f->Encerrado()) {
      // The operation asked for is used up even when the screen was already open. Left in place,
      // it would be applied to the next sector opened.
      operacaoAbrir_ = 0;
      if (QMdiSubWindow* sub = f->SubJanela(); sub && sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
      f->raise();
      f->activateWindow();
      return f;
    }
  const setores::TSetorMapa* s = Setores.Buscar(codigoSetor);
  const bool linha = !cdsSetores.Vazia();
  // A sector without a map object here is shown in the ended colour and without a situation.
  // Without the right to colours, the row's CorPadrao replaces either.
  std::string cor = s ? s->Objeto.CorAtual : std::string(kCorSetorExecutado);
  if (!direitoCores_ && linha) cor = cdsSetores.ValorCampo("CorPadrao").ComoTexto();
  const std::string situacao = s && linha ? cdsSetores.ValorCampo("Situacao").ComoTexto() : std::string();
  const int32_t operacao = operacaoAbrir_ > 0 ? operacaoAbrir_
                           : linha ? static_cast<int32_t>(cdsSetores.ValorCampo("CodigoOperacao").ComoInteiro())
                                   : 0;
  operacaoAbrir_ = 0;
  TfrmFormSkin* tela = TfrmFormSkinMDI::Criar("TfrmRastreamentoSetor", this);
  if (!tela) {
    Log(QString::fromStdString(fmt::format("AbrirFormSetor({}) -> a tela do setor não está disponível", codigoSetor)));
    return nullptr;
  }
  // Recorded before it is shown, so that TelaSetor finds it for events pushed from then on. The
  // list holds weak references: a screen that has been deleted reads as null and is passed over.
  telasSetor_.emplace_back(tela);
  tela->setProperty("CodigoSetor", codigoSetor);
  tela->setProperty("CodigoOperacao", operacao);
  tela->setProperty("Cor", QString::fromStdString(cor));
  tela->setProperty("Situacao", QString::fromStdString(situacao));
  tela->setProperty("NiveisCompressao",
                    QVariantList{NiveisCompressao[0], NiveisCompressao[1], NiveisCompressao[2], NiveisCompressao[3]});
  // The vehicles of the sector's rows that have a marker, hidden by the filter or not.
  QVariantList veiculos;
  {
    // The same vehicle can have several rows in the sector, so repeats are left out. Filter and
    // cursor are restored before the screen is shown, since showing it may run code that reads the
    // table.
    const tabelas::Marcador atual = cdsSetores.MarcadorAtual();
    const bool filtrado = cdsSetores.Filtrado();
    cdsSetores.DefinirFiltrado(false);
    for (cdsSetores.Primeiro(); !cdsSetores.Eof(); cdsSetores.Proximo())
      if (cdsSetores.ValorCampo("CodigoSetor").ComoInteiro() == codigoSetor) {
        const auto v = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoVeiculo").ComoInteiro());
        if (v != 0 && Veiculos.Buscar(v) && !veiculos.contains(v)) veiculos << v;
      }
    cdsSetores.DefinirFiltrado(filtrado);
    cdsSetores.IrParaMarcador(atual);
  }
  tela->setProperty("Veiculos", veiculos);
  // Among the main window's screens, as every screen: shown on its own it was a small floating
  // window over the frame.
  if (auto* principal = TfrmFormSkinMDI::Principal())
    principal->MostrarNaArea(tela);
  else
    tela->show();
  return tela;
}

setores::ITelaSetor* TfrmRastreamentoSetores::TelaSetor(int32_t codigoSetor) const {
  // Only the screens this one opened (asked for every pushed event: no walk over the children).
  for (const QPointer<TfrmFormSkin>& f : telasSetor_)
    if (auto* t = dynamic_cast<setores::ITelaSetor*>(f.data());
        t && !f->Encerrado() && t->CodigoSetorTela() == codigoSetor)
      return t;
  return nullptr;
}

// The row's vehicle, plate and control go to the dialog before it runs. The right is tested again
// here because F8 arrives without opening the menu. When the dialog ends, the page is told to hide
// the activity it may have plotted.
void TfrmRastreamentoSetores::actAtividadesExecute() {
  if (cdsSetores.Vazia() || !Permitido(miAtividades)) return;
  TfrmFormSkin* dialogo = TfrmFormSkinMDI::Criar("TfrmSetoresAtividades", this);
  if (!dialogo) return;
  dialogo->setProperty("CodigoVeiculo", static_cast<int>(cdsSetores.ValorCampo("CodigoVeiculo").ComoInteiro()));
  dialogo->setProperty("Veiculo", QString::fromStdString(cdsSetores.ValorCampo("Placa").ComoTexto()));
  dialogo->setProperty("Controle", QString::fromStdString(cdsSetores.ValorCampo("Controle").ComoTexto()));
  try {
    dialogo->exec();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.actAtividadesExecute -> ") + e.what()));
  }
  delete dialogo;
  if (PaginaAtiva()) ExecJS("esconderAtividade");
}

void TfrmRastreamentoSetores::PlotarAtividade(double latitude, double longitude, const std::string& balao) {
  if (PaginaAtiva())
    ExecJS("plotarAtividade", nlohmann::ordered_json::array({web::PosicaoJSON(latitude, longitude), balao}));
}

void TfrmRastreamentoSetores::CentralizarAtividade(double latitude, double longitude) {
  if (!PaginaAtiva()) return;
  ExecJS("setCenter", nlohmann::ordered_json::array({web::SeisDecimais(latitude), web::SeisDecimais(longitude)}));
  ExecJS("setZoom", nlohmann::ordered_json::array({17}));
}

// ------------------------------------------------------------------ factory

void RegistrarTelaRastreamentoSetores(TdmPrincipal& dm) {
  // The factory entry can outlive the module, so it keeps a weak reference and gives null once the
  // module is gone or nobody is logged in. With a screen already open it returns that one, and the
  // owner passed in is not used.
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmRastreamentoSetores", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    if (TfrmRastreamentoSetores* aberta = TfrmRastreamentoSetores::Instancia()) return aberta;
    return new TfrmRastreamentoSetores(dono, *modulo);
  });
  // The dialogs and the single-sector screen of the sector screens' family.
  RegistrarTelaRastreamentoSetor(dm);
  RegistrarSetoresAtividades(dm);
  RegistrarPesquisarSetor(dm);
}

}  // namespace cliente
