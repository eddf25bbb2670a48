#include "cliente/rastreamento/unRastreamentoGeralWeb.h"

#include "cliente/rastreio/unChat.h"
#include "cliente/rastreio/uSomAlarmeEvento.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyle>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "cliente/base/uNomesCores.h"
#include "cliente/rastreio/uSomAlarmeEvento.h"
#include "cliente/rastreio/unFormAlerta.h"
#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/base/uVirtualTable.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreio/unColunasSelecaoRastreamento.h"
#include "cliente/rastreio/unSelecaoRastreamento.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/som/uSom.h"
#include "cliente/web/uPaginaMapa.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/remoto/quadro.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

namespace tgr = TipoGeoReferenciamento_Intf;
using web::Json;

namespace {

QPointer<TfrmRastreamentoGeralWeb> gInstancia;

std::string Chave(int veiculo, int unidade) { return fmt::format("{}_{}", veiculo, unidade); }

// The grid's columns: the field each shows and its caption.
struct TColuna {
  const char* Campo;
  const char* Legenda;
};
constexpr TColuna kColunas[] = {
    {"IDENTIFICADOR", "Identificador"},
    {"PLACA", "Placa"},
    {"DESCRICAO", "Veiculo"},
    {"NUMEROSERIE", "Nº de Série"},
    {"TEXTO_IGNICAO", "Ignição"},
    {"TEXTO_CONECTADO", "AVL"},
    {"DATAHORA", "Data Hora"},
    {"VELOCIDADE", "Vel"},
    {"GRUPOCONTROLE", "Grupo de Controle"},
    {"OPERACAO", "Operação"},
    {"ALARMES", "Alarmes"},
    {"LOGRADOURO", "Logradouro"},
    {"LATITUDE", "Latitude"},
    {"LONGITUDE", "Longitude"},
    {"MANUTENCAO", "M"},
    {"OBSERVACAO", "Observação"},
    {"TEXTO_SENSOR1", "Sensor 1"},
    {"TEXTO_SENSOR2", "Sensor 2"},
    {"TEXTO_SENSOR3", "Sensor 3"},
    {"LinhaAtual", ""},
};
// The layout kept in [Colunas] when the user has none: visible fields and their widths.
constexpr const char* kColunasPadrao =
    "LinhaAtual ALARMES IDENTIFICADOR PLACA DESCRICAO NUMEROSERIE OPERACAO TEXTO_CONECTADO TEXTO_IGNICAO DATAHORA "
    "VELOCIDADE LOGRADOURO OBSERVACAO";
// What the balloon says in place of "Aguarde..." when no street came.
constexpr const char* kLogradouroNaoLocalizado = "Endereço não localizado";
constexpr const char* kLogradouroSemResposta = "o serviço de endereços não respondeu; tente de novo mais tarde";
constexpr const char* kLargurasPadrao = "20 80 80 80 240 80 120 80 80 80 25 240 200";
// A field's width when none is stored (or the stored one is no number).
int LarguraPadraoColuna(std::string_view campo) {
  static constexpr std::pair<std::string_view, int> kLarguras[] = {
      {"LinhaAtual", 25},      {"ALARMES", 80},       {"IDENTIFICADOR", 80}, {"DESCRICAO", 200}, {"NUMEROSERIE", 60},
      {"TEXTO_CONECTADO", 80}, {"TEXTO_IGNICAO", 80}, {"DATAHORA", 80},      {"OPERACAO", 100},  {"GRUPOCONTROLE", 100},
      {"VELOCIDADE", 25},      {"LOGRADOURO", 240},   {"MANUTENCAO", 21},
  };
  for (const auto& [nome, largura] : kLarguras)
    if (nome == campo) return largura;
  return 80;
}
int Coluna(std::string_view campo) {
  for (size_t i = 0; i < std::size(kColunas); ++i)
    if (campo == kColunas[i].Campo) return static_cast<int>(i);
  return -1;
}

QString TextoIgnicao(const std::string& s) {
  if (s == "T" || s == "L" || s == "1") return QStringLiteral("Ligada");
  if (s == "F" || s == "D" || s == "0") return QStringLiteral("Desligada");
  return QStringLiteral("Desconhecido");
}
QString TextoConectado(const std::string& s) {
  return s == "T" ? QStringLiteral("Conectado") : QStringLiteral("Desconectado");
}
// A colour text of the client's settings as the grid paints it: a toolkit name ("clRed") or a
// number ("$0000FF", "255", blue-green-red); an unknown text: no colour.
QColor CorDoTexto(const std::string& texto) {
  const auto v = ValorDoTextoCor(texto);
  return v && *v <= 0xFFFFFF ? CorDoValorCor(*v) : QColor();
}

QString Graus(int32_t micro) { return QString::fromStdString(web::FormatarCoordenada(micro / 1000000.0)); }

// What the grid sorts on, per field.
QVariant ValorOrdem(const TfrmRastreamentoGeralWeb::TLinhaVeiculo& l, const QString& campo) {
  if (campo == "DATAHORA") return l.DataHora;
  if (campo == "CONECTADO") return QString::fromStdString(l.Conectado);
  if (campo == "PLACA") return QString::fromStdString(l.Placa);
  if (campo == "IDENTIFICADOR") return QString::fromStdString(l.Identificador);
  if (campo == "DESCRICAO") return QString::fromStdString(l.Descricao);
  if (campo == "VELOCIDADE") return l.Velocidade;
  if (campo == "OPERACAO") return QString::fromStdString(l.Operacao);
  if (campo == "GRUPOCONTROLE") return QString::fromStdString(l.Grupo);
  if (campo == "ALARMES") return static_cast<qlonglong>(l.AlarmesPendentes * 1000000 + l.AlarmesTratamento);
  if (campo == "NUMEROSERIE") return QString::fromStdString(l.NumeroSerie);
  return l.Codigo;
}

}  // namespace

TfrmRastreamentoGeralWeb* TfrmRastreamentoGeralWeb::Instancia() { return gInstancia.data(); }

TfrmRastreamentoGeralWeb::TfrmRastreamentoGeralWeb(QWidget* dono, TdmPrincipal& dm)
    : TfrmRastreamentoWeb(dono, dm, "frmRastreamentoGeral", QStringLiteral("TfrmRastreamentoGeralWeb")) {
  gInstancia = this;
  setWindowTitle(QStringLiteral("Geral"));
  setProperty("Tag", 90);

  grbVeiculos = new QGroupBox(QStringLiteral("Veículos"), this);
  grbVeiculos->setObjectName("grbVeiculos");
  auto* lg = new QVBoxLayout(grbVeiculos);
  lg->setContentsMargins(2, 2, 2, 2);
  grdVeiculos = new QTableWidget(0, static_cast<int>(std::size(kColunas)), grbVeiculos);
  grdVeiculos->setObjectName("grdVeiculos");
  QStringList titulos;
  for (const TColuna& c : kColunas) titulos << QString::fromUtf8(c.Legenda);
  // The sensors' columns carry the session's names of the sensors.
  for (int n = 1; n <= 3; ++n)
    if (const std::string nome = dm.SensorColuna(n); !nome.empty())
      titulos[Coluna(fmt::format("TEXTO_SENSOR{}", n))] = QString::fromStdString(nome);
  // The session's names of the sensors are not columns here yet; the street shows only when the
  // company does not fetch it by itself.
  grdVeiculos->setHorizontalHeaderLabels(titulos);
  grdVeiculos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdVeiculos->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A selected row would draw its columns' titles in bold, wider than their widths, and cut them.
  grdVeiculos->horizontalHeader()->setHighlightSections(false);
  grdVeiculos->setSelectionMode(QAbstractItemView::SingleSelection);
  grdVeiculos->verticalHeader()->hide();
  // The current row's mark and the chosen row in the highlight colour ($E1BC97: blue, green, red).
  QPalette cores = grdVeiculos->palette();
  cores.setColor(QPalette::Highlight, QColor(0x97, 0xBC, 0xE1));
  cores.setColor(QPalette::HighlightedText, Qt::black);
  grdVeiculos->setPalette(cores);
  grdVeiculos->horizontalHeader()->setSectionsMovable(true);
  grdVeiculos->horizontalHeaderItem(Coluna("MANUTENCAO"))->setToolTip(QStringLiteral("Manutenção"));
  AplicarColunas();
  Selecionarcolunas1 = new QAction(QStringLiteral("Selecionar Colunas"), this);
  Selecionarcolunas1->setObjectName("Selecionarcolunas1");
  Selecionarcolunas1->setProperty("Tag", 104);
  Selecionarcolunas1->setVisible(dm.VerificarPermissao(104));
  connect(Selecionarcolunas1, &QAction::triggered, this, [this] { Selecionarcolunas1Click(); });
  // A right click on the titles offers the column chooser only.
  grdVeiculos->horizontalHeader()->setContextMenuPolicy(Qt::ActionsContextMenu);
  grdVeiculos->horizontalHeader()->addAction(Selecionarcolunas1);
  connect(grdVeiculos, &QTableWidget::currentCellChanged, this, [this](int linha) {
    const auto marca = [this](int r, const QIcon& icone) {
      if (r < 0 || r >= grdVeiculos->rowCount()) return;
      if (QTableWidgetItem* i = grdVeiculos->item(r, Coluna("LinhaAtual"))) i->setIcon(icone);
    };
    marca(linhaMarcada_, QIcon());
    linhaMarcada_ = linha;
    marca(linha, style()->standardIcon(QStyle::SP_ArrowRight));
  });
  connect(grdVeiculos->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
    if (!aplicandoColunas_) SalvarColunas();
  });
  // A column's edge dragged resizes it many times: the layout is kept once the drag rests.
  auto* salvar = new QTimer(this);
  salvar->setSingleShot(true);
  salvar->setInterval(300);
  connect(salvar, &QTimer::timeout, this, [this] { SalvarColunas(); });
  connect(grdVeiculos->horizontalHeader(), &QHeaderView::sectionResized, this, [this, salvar] {
    if (!aplicandoColunas_) salvar->start();
  });
  connect(grdVeiculos->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdVeiculosClickTitulo(c); });
  connect(grdVeiculos, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
    if (linha >= 0 && linha < static_cast<int>(ordem_.size())) {
      const TLinhaVeiculo& l = linhas_[ordem_[linha]];
      if (l.Latitude == 0 || l.Longitude == 0) {
        cliente::Mensagem(QStringLiteral("Veículo ainda não informou localização."), this);
        return;
      }
      ExecJSBrowser("veiculoZoom", Json::array({l.Codigo, 15}));
    }
  });
  lg->addWidget(grdVeiculos);
  // The box's height: the one kept (written back at once), the map taking the rest; a drag of the
  // divider keeps the new one once it rests.
  grbVeiculos->setMinimumHeight(20);
  divisorVeiculos = DividirAbaixoDoMapa(grbVeiculos);
  {
    const int altura = AlturaVeiculos();
    auto ini = dm.AbrirArquivoConfiguracao();
    ini->GravarInteiro("Veiculos", "Height", altura);
    ini->Salvar();
    divisorVeiculos->setSizes({std::max(height() - altura, 1), altura});
  }
  auto* salvarAltura = new QTimer(this);
  salvarAltura->setSingleShot(true);
  salvarAltura->setInterval(300);
  connect(salvarAltura, &QTimer::timeout, this, [this] { pgVeiculosResize(); });
  connect(divisorVeiculos, &QSplitter::splitterMoved, this, [salvarAltura] { salvarAltura->start(); });

  const auto acao = [this](QAction*& a, const char* nome, const QString& legenda, QKeySequence atalho) {
    a = new QAction(legenda, this);
    a->setObjectName(nome);
    a->setShortcut(atalho);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
  };
  acao(actAbrirVeiculo, "actAbrirVeiculo", QStringLiteral("Abrir Veículo"), QKeySequence(Qt::Key_F9));
  acao(actLocalizarVeiculos, "actLocalizarVeiculos", QStringLiteral("Localizar Veículos"),
       QKeySequence(Qt::CTRL | Qt::Key_F));
  acao(actRefreshGrid, "actRefreshGrid", QStringLiteral("Atualizar"), QKeySequence(Qt::Key_F5));
  acao(actRecreateGrid, "actRecreateGrid", QStringLiteral("Recriar"), QKeySequence(Qt::Key_F6));
  connect(actRefreshGrid, &QAction::triggered, this, [this] { PlotarVtbVeiculos(); });
  connect(actRecreateGrid, &QAction::triggered, this, [this] { PlotarVtbVeiculos(); });
  connect(actAbrirVeiculo, &QAction::triggered, this, [this] {
    const int r = grdVeiculos->currentRow();
    if (r >= 0 && r < static_cast<int>(ordem_.size())) CriarTelaRastreamentoVeiculo(linhas_[ordem_[r]].Codigo, 0);
  });
  // Functionalities below the screen's entry in the menu tree, "Rastreamento Geral": 1 the chat, 2
  // the vehicle's own screen. The vehicle's screen comes from the factory: until it is registered
  // "Abrir Veículo" stays off.
  const std::vector<std::string> funcionalidades =
      dm.TagsFilhas(kTagRastreamentoGeral).value_or(std::vector<std::string>{});
  const auto tem = [&](const char* t) {
    return std::find(funcionalidades.begin(), funcionalidades.end(), t) != funcionalidades.end();
  };
  actAbrirVeiculo->setVisible(tem("2"));
  actAbrirVeiculo->setEnabled(TfrmFormSkinMDI::ClasseRegistrada("TfrmRastreamentoVeiculoWeb") && tem("2"));
  actChat = new QAction(QStringLiteral("C H A T"), this);
  actChat->setObjectName("actChat");
  // The session's chat window (none when the program made none: the button shows, off).
  actChat->setEnabled(qobject_cast<TfrmChat*>(dm.Chat()) != nullptr);
  connect(actChat, &QAction::triggered, this, [this] { btnAdicionarChatClick(); });
  const auto botao = [this](QToolButton*& b, const char* nome, const QString& dica, QAction* a, int tag) {
    b = new QToolButton(BarraStatus);
    b->setObjectName(nome);
    b->setDefaultAction(a);
    b->setToolTip(dica);
    b->setProperty("Tag", tag);
    BarraStatus->addPermanentWidget(b);
  };
  botao(btnAdicionarChat, "btnAdicionarChat", QStringLiteral("Abrir Chat"), actChat, 1);
  botao(btnDetalhes, "btnDetalhes", QStringLiteral("Abrir Veículo"), actAbrirVeiculo, 2);
  btnAdicionarChat->setVisible(tem("1"));
  btnDetalhes->setVisible(tem("2"));
  connect(actLocalizarVeiculos, &QAction::triggered, this, [this] { actLocalizarVeiculosExecute(); });

  // The map menu's own items, each under its permission tag.
  pmMenu->addSeparator();
  miLocalizarVeiculos = pmMenu->addAction(QStringLiteral("Localizar Veículos"));
  miLocalizarVeiculos->setObjectName("miLocalizarVeiculos");
  miLocalizarVeiculos->setProperty("Tag", 151);
  miLocalizarVeiculos->setVisible(dm.VerificarPermissao(151));
  connect(miLocalizarVeiculos, &QAction::triggered, this, [this] { actLocalizarVeiculosExecute(); });
  miVisualizarSetores = pmMenu->addAction(QStringLiteral("Visualizar Setores"));
  miVisualizarSetores->setObjectName("miVisualizarSetores");
  miVisualizarSetores->setProperty("Tag", 120);
  miVisualizarSetores->setVisible(dm.VerificarPermissao(120));
  connect(miVisualizarSetores, &QAction::triggered, this, [this] { miVisualizarSetoresClick(); });
  qryPadroesPeriodos = std::make_unique<tabelas::Tabela>("RastreamentoGeral.PadroesPeriodos", dm_.RemoteAdapterDB());
  // The grid's "Clique para ver o logradouro.": the street of the selected vehicle on request.
  mniLocalizarLogradouro = new QAction(QStringLiteral("Clique para ver o logradouro."), this);
  mniLocalizarLogradouro->setObjectName("mniLocalizarLogradouro");
  mniLocalizarLogradouro->setVisible(false);
  connect(mniLocalizarLogradouro, &QAction::triggered, this, [this] { mniLocalizarLogradouroClick(); });
  mapLinkVeiculos_ = ServidorDataBase_Async::CoServidorMapLink_Async::Create(dm.CanalTCP_DB());

  const auto temporizador = [this](QTimer*& t, const char* nome, int ms, void (TfrmRastreamentoGeralWeb::*f)()) {
    t = new QTimer(this);
    t->setObjectName(nome);
    t->setInterval(ms);
    connect(t, &QTimer::timeout, this, f);
  };
  temporizador(tmrVeiculoAMarcar, "tmrVeiculoAMarcar", 100, &TfrmRastreamentoGeralWeb::tmrVeiculoAMarcarTimer);
  temporizador(tmrRetry, "tmrRetry", 60000, &TfrmRastreamentoGeralWeb::tmrRetryTimer);
  temporizador(tmrAtualizarLogradouro, "tmrAtualizarLogradouro", 250,
               &TfrmRastreamentoGeralWeb::tmrAtualizarLogradouroTimer);
  temporizador(tmrActivate, "tmrActivate", 100, &TfrmRastreamentoGeralWeb::tmrActivateTimer);
  tmrRefresh = new QTimer(this);
  tmrRefresh->setObjectName("tmrRefresh");
  tmrRefresh->setInterval(10000);
  // The grid is repainted every 10 s while the screen is in front (the age colours move on).
  connect(tmrRefresh, &QTimer::timeout, this, [this] {
    if (!Ativa()) {
      tmrRefresh->stop();
      return;
    }
    PlotarVtbVeiculos();
  });
  // A row chosen in the grid is marked on the map once the choice rests.
  connect(grdVeiculos, &QTableWidget::currentCellChanged, this, [this](int linha, int, int anterior, int) {
    if (linha < 0 || linha == anterior || linha >= static_cast<int>(ordem_.size()) || plotando_) return;
    PedirMarcacao(linhas_[ordem_[linha]].Codigo, false);
  });
  connect(grdVeiculos, &QTableWidget::cellClicked, this, [this](int linha, int coluna) {
    // Without automatic streets a click on the street prompt offers the street of the vehicle.
    const auto* item = grdVeiculos->item(linha, coluna);
    const bool pedir = !GeocodeAutomatico && item && item->text() == QStringLiteral("Clique para ver o logradouro.");
    mniLocalizarLogradouro->setVisible(pedir);
    if (pedir && linha < static_cast<int>(ordem_.size())) PedirMarcacao(linhas_[ordem_[linha]].Codigo, true);
  });
  grdVeiculos->setContextMenuPolicy(Qt::ActionsContextMenu);
  grdVeiculos->addAction(mniLocalizarLogradouro);

  Reprodutor = std::make_unique<som::TReprodutorSom>();
  Reprodutor->Log = [this](const std::string& t) { dm_.Log().Adicionar(t, false, {}, stError); };
  tmrFiltrar = new QTimer(this);
  tmrFiltrar->setSingleShot(true);
  tmrFiltrar->setInterval(1000);
  connect(tmrFiltrar, &QTimer::timeout, this, [this] { tmrFiltrarTimer(); });

  auto* panelOperacao = new QWidget(this);
  panelOperacao->setObjectName("panelOperacao");
  auto* lo = new QHBoxLayout(panelOperacao);
  lo->setContentsMargins(4, 2, 4, 2);
  cmbFiltrarPor = new QComboBox(panelOperacao);
  cmbFiltrarPor->setObjectName("cmbFiltrarPor");
  cmbFiltrarPor->addItems({QStringLiteral("OPERAÇÕES"), QStringLiteral("GRUPOS DE CONTROLE")});
  cmbFiltrarPor->setCurrentIndex(LerIniRastreamento("RastreamentoModoPesquisa", "O") == "G" ? 1 : 0);
  cmbOperacoes = new QComboBox(panelOperacao);
  cmbOperacoes->setObjectName("cmbOperacoes");
  cmbOperacoes->setMinimumWidth(250);
  itensOperacoes_ = new QStandardItemModel(cmbOperacoes);
  cmbOperacoes->setModel(itensOperacoes_);
  btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), panelOperacao);
  btnFiltrar->setObjectName("btnFiltrar");
  lo->addWidget(cmbFiltrarPor);
  lo->addWidget(cmbOperacoes);
  lo->addWidget(btnFiltrar);
  lo->addStretch(1);
  Layout()->addWidget(panelOperacao);
  connect(cmbFiltrarPor, &QComboBox::currentIndexChanged, this, [this] { cmbFiltrarPorChange(); });
  connect(itensOperacoes_, &QStandardItemModel::itemChanged, this, [this] { cmbOperacoesClick(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });

  if (!CarregarOperacoesEGrupos()) return;
  CarregarOperacoesSom();
  CarregarVeiculos();
  CarregarOperacao();
  dm_.TelasRastreamento.Frota = this;
  dm_.TelaRastreamentoGeralAberta = true;
  registrado_ = true;
}

TfrmRastreamentoGeralWeb::~TfrmRastreamentoGeralWeb() { AoFechar(); }

void TfrmRastreamentoGeralWeb::AoFechar() {
  // Nothing of an activation runs on a closed screen.
  tmrActivate->stop();
  if (registrado_) {
    registrado_ = false;
    if (dm_.TelasRastreamento.Frota == this) dm_.TelasRastreamento.Frota = nullptr;
    dm_.TelaRastreamentoGeralAberta = false;
    // The session's tracking events stay while another screen that takes them is open.
    if (eventosRegistrados_) dm_.LiberarEventoRastreamento();
    eventosRegistrados_ = false;
  }
  TfrmRastreamentoWeb::AoFechar();
}

bool TfrmRastreamentoGeralWeb::PodeFechar() {
  if (!TfrmRastreamentoWeb::PodeFechar()) return false;
  std::vector<QPointer<TfrmRastreamentoVeiculoWeb>> veiculos;
  for (IRecebedorVeiculo* r : dm_.TelasRastreamento.Veiculos)
    if (auto* t = dynamic_cast<TfrmRastreamentoVeiculoWeb*>(r)) veiculos.emplace_back(t);
  if (veiculos.empty()) return true;
  // The first vehicle screen decides: one still being made holds the close without a word.
  if (!veiculos.front()->Liberado) return false;
  if (!FecharSemPerguntar &&
      !PerguntarSimNao(QStringLiteral("Realmente deseja encerrar todas as janelas de rastreamento ?"), this))
    return false;
  for (auto it = veiculos.rbegin(); it != veiculos.rend(); ++it)
    if (*it) (*it)->close();
  return true;
}

bool TfrmRastreamentoGeralWeb::CarregarOperacoesEGrupos() {
  // Both asked at once; each waited for with the event loop running, up to the request time-out:
  // a server that does not answer is a lost connection and the screen closes.
  try {
    auto operacoes = ServidorDataBase_Async::CoServidorDB_Async::Create(dm_.CanalTCP_DB());
    auto grupos = ServidorDataBase_Async::CoServidorDB_Async::Create(dm_.CanalTCP_DB());
    operacoes->Invoke_GetOperacoes(dm_.CodigoUsuario());
    grupos->Invoke_GetGruposControle(dm_.CodigoEmpresa());
    const auto limite = [&](const ServidorDataBase_Async::IROAsyncInterface& p) {
      return TempoLimiteServidor ? std::min(*TempoLimiteServidor, p.RequestTimeout()) : p.RequestTimeout();
    };
    for (const ServidorDataBase_Async::IROAsyncInterface* p :
         {static_cast<const ServidorDataBase_Async::IROAsyncInterface*>(grupos.get()),
          static_cast<const ServidorDataBase_Async::IROAsyncInterface*>(operacoes.get())})
      if (!AguardarResposta(TEsperaLimitada{*p, limite(*p)}, std::chrono::milliseconds(10), EsperaMensagens::Com))
        throw ERONetworkError("sem resposta do servidor para as operações e os grupos de controle");
    GruposControle = grupos->Retrieve_GetGruposControle();
    Operacoes = operacoes->Retrieve_GetOperacoes();
    return true;
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoGeralWeb.FormCreate", false);
    TratarErroConexao(e);
    return false;
  }
}

void TfrmRastreamentoGeralWeb::CarregarVeiculos() {
  linhas_.clear();
  try {
    tabelas::Tabela t("RastreamentoGeral.Veiculos", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    t.Abrir();
    const auto inteiro = [&](const char* c) {
      const auto& v = t.ValorCampo(c);
      return v.Nulo() ? int64_t{0} : v.ComoInteiro();
    };
    const auto texto = [&](const char* c) {
      const auto& v = t.ValorCampo(c);
      return v.Nulo() ? std::string() : v.ComoTexto();
    };
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      TLinhaVeiculo l;
      l.Codigo = static_cast<int>(inteiro("CODIGO"));
      l.CodigoAVL = static_cast<int>(inteiro("CODIGOAVLS"));
      l.CodigoTeclado = static_cast<int>(inteiro("CODIGOTECLADO"));
      l.CodigoGrupo = static_cast<int>(inteiro("CODIGOGRUPOCONTROLE"));
      l.CodigoOperacao = static_cast<int>(inteiro("CODIGOOPERACAO"));
      l.CodigoTipo = static_cast<int>(inteiro("CODIGOTIPO"));
      l.MaxRegistrosDistancias = static_cast<int>(inteiro("MAXREGISTROSDISTANCIAS"));
      l.Identificador = texto("IDENTIFICADOR");
      l.Placa = texto("PLACA");
      l.Descricao = texto("DESCRICAO");
      l.Observacao = texto("OBSERVACAO");
      l.NumeroSerie = texto("NUMEROSERIE");
      l.StatusIgnicao = texto("STATUS_IGNICAO");
      l.Conectado = texto("CONECTADO");
      l.Grupo = texto("GRUPOCONTROLE");
      l.Operacao = texto("OPERACAO");
      l.Manutencao = texto("MANUTENCAO");
      l.DataHora = t.ValorCampo("DATAHORA").Nulo() ? 0 : t.ValorCampo("DATAHORA").ComoDecimal();
      l.Velocidade = static_cast<int>(inteiro("VELOCIDADE"));
      l.Latitude = static_cast<int32_t>(inteiro("LATITUDE"));
      l.Longitude = static_cast<int32_t>(inteiro("LONGITUDE"));
      l.AlarmesPendentes = inteiro("ALARMES_PENDENTES");
      l.AlarmesTratamento = inteiro("ALARMES_TRATAMENTO");
      linhas_.push_back(std::move(l));
    }
    Log(QString::fromStdString(fmt::format("qryVeiculos -> {} registros", linhas_.size())));
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoGeralWeb.CarregarVeiculos", false);
    TratarErroConexao(e);
  }
  // The chat's entries carry the connection of the operations list, as old as the server's copy
  // of it: a unit that connected since would stay refused there. The rows just read are current.
  if (auto* chat = qobject_cast<TfrmChat*>(dm_.Chat()))
    for (const TLinhaVeiculo& l : linhas_) {
      if (l.Conectado.empty()) continue;
      sdb::TStatusVeiculo s;
      s.CodigoVeiculo = l.Codigo;
      s.CodigoAVL = l.CodigoAVL;
      s.Conectado = l.Conectado;
      chat->AtualizarStatusVeiculo(s);
    }
  // The markers: one per vehicle with a position (its first unit's).
  for (const TLinhaVeiculo& l : linhas_) {
    if (l.Latitude == 0 || l.Longitude == 0 || veiculos_.Buscar(l.Codigo)) continue;
    auto v = std::make_unique<web::TVeiculoGoogle>(l.Codigo, l.CodigoGrupo);
    v->Latitude = l.Latitude / 1000000.0;
    v->Longitude = l.Longitude / 1000000.0;
    v->Identificacao = l.Identificador;
    v->Placa = l.Placa;
    v->Descricao = l.Descricao;
    v->Observacao = l.Observacao;
    v->Velocidade = l.Velocidade;
    v->DataHora = l.DataHora;
    v->CodigoTipo = l.CodigoTipo;
    if (l.CodigoOperacao) v->Operacoes.Add(l.CodigoOperacao);
    veiculos_.Add(std::move(v));
  }
}

const TfrmRastreamentoGeralWeb::TLinhaVeiculo* TfrmRastreamentoGeralWeb::Linha(int codigoVeiculo, int codigoAVL) const {
  for (const TLinhaVeiculo& l : linhas_)
    if (l.Codigo == codigoVeiculo && (codigoAVL == 0 || l.CodigoAVL == codigoAVL)) return &l;
  return nullptr;
}

bool TfrmRastreamentoGeralWeb::SituacaoAlarmesVeiculo(int codigoVeiculo, int codigoOperacao, QColor& cor,
                                                      int64_t& total) const {
  for (const TLinhaVeiculo& l : linhas_)
    if (l.Codigo == codigoVeiculo && l.CodigoOperacao == codigoOperacao) {
      total = l.AlarmesPendentes + l.AlarmesTratamento;
      if (total <= 0) return false;
      cor = l.PrioridadeAlarme == 0 ? QColor() : Contexto().CorPrioridade(l.PrioridadeAlarme);
      return true;
    }
  return false;
}

int TfrmRastreamentoGeralWeb::LinhaGrade(int codigoVeiculo) const {
  for (size_t i = 0; i < ordem_.size(); ++i)
    if (linhas_[ordem_[i]].Codigo == codigoVeiculo) return static_cast<int>(i);
  return -1;
}

int TfrmRastreamentoGeralWeb::LinhaGrade(const TLinhaVeiculo& l) const {
  // A vehicle of two operations has two rows in the table and one in the grid (its first): only
  // that one is written there, or the other would paint its own operation's colours over it.
  const int r = LinhaGrade(l.Codigo);
  return r >= 0 && &linhas_[ordem_[r]] == &l ? r : -1;
}

QString TfrmRastreamentoGeralWeb::TextoAlarmes(int64_t pendentes, int64_t tratamento) {
  if (pendentes == 1) return QStringLiteral("1 Pendente");
  if (pendentes > 1) return QStringLiteral("%1 Pendentes").arg(pendentes);
  if (tratamento > 0) return QStringLiteral("%1 Em Tratamento").arg(tratamento);
  return QStringLiteral("Normal");
}

QColor TfrmRastreamentoGeralWeb::TContextoGrade::CorPrioridade(int prioridade) const {
  switch (prioridade) {
    case 0: return Qt::white;
    case 10: return CorBaixo;
    case 20: return CorMedio;
    case 30: return CorAlto;
    default: return {};
  }
}

TfrmRastreamentoGeralWeb::TContextoGrade TfrmRastreamentoGeralWeb::Contexto() const {
  TContextoGrade c;
  if (const sdb::TUsuarioLogado* u = dm_.UsuarioLogado()) {
    // A colour text that is none keeps the default.
    for (auto [texto, cor] : {std::pair{&u->AlarmeNivelBaixo, &c.CorBaixo},
                              std::pair{&u->AlarmeNivelMedio, &c.CorMedio}, std::pair{&u->AlarmeNivelAlto, &c.CorAlto}})
      if (const QColor lida = CorDoTexto(*texto); lida.isValid()) *cor = lida;
  }
  for (int n = 0; n < 3; ++n) {
    c.SensorAtivo[n] = dm_.SensorAtivo(n + 1);
    c.SensorInativo[n] = dm_.SensorInativo(n + 1);
  }
  c.Manutencao = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  if (Operacoes)
    for (int i = 0; i < Operacoes->GetCount(); ++i) {
      const sdb::TOperacoesClientes* o = Operacoes->GetItems(i);
      c.IdadeOperacao[o->Codigo] = {o->Tempo_Min_AlarmePeriodico, o->Tempo_Max_AlarmePeriodico,
                                    CorDoTexto(o->Cor_Min_AlarmePeriodico), CorDoTexto(o->Cor_Max_AlarmePeriodico)};
    }
  c.Agora = plataforma::Agora();
  return c;
}

int TfrmRastreamentoGeralWeb::QuantidadeColunas() { return static_cast<int>(std::size(kColunas)); }

void TfrmRastreamentoGeralWeb::EscreverLinha(int r, const TLinhaVeiculo& l) {
  EscreverLinha(*grdVeiculos, r, l, Contexto());
}

void TfrmRastreamentoGeralWeb::EscreverLinha(QTableWidget& grade, int r, const TLinhaVeiculo& l,
                                             const TContextoGrade& contexto) {
  // A new cell gets its text, colour and mark before it enters the grid (one change each), an
  // existing one only what differs.
  const auto celula = [&](int c, const QString& texto, const QColor& fundo = QColor(), const QIcon* icone = nullptr) {
    QTableWidgetItem* item = grade.item(r, c);
    const bool novo = !item;
    if (novo)
      item = new QTableWidgetItem(texto);
    else if (item->text() != texto)
      item->setText(texto);
    if (fundo.isValid() && (novo || item->background().color() != fundo)) item->setBackground(fundo);
    if (icone) item->setIcon(*icone);
    if (novo) grade.setItem(r, c, item);
    return item;
  };
  static const int cIdentificador = Coluna("IDENTIFICADOR"), cPlaca = Coluna("PLACA"), cDescricao = Coluna("DESCRICAO"),
                   cSerie = Coluna("NUMEROSERIE"), cIgnicao = Coluna("TEXTO_IGNICAO"),
                   cConectado = Coluna("TEXTO_CONECTADO"), cDataHora = Coluna("DATAHORA"),
                   cVelocidade = Coluna("VELOCIDADE"), cGrupo = Coluna("GRUPOCONTROLE"), cOperacao = Coluna("OPERACAO"),
                   cAlarmes = Coluna("ALARMES"), cLogradouro = Coluna("LOGRADOURO"), cLatitude = Coluna("LATITUDE"),
                   cLongitude = Coluna("LONGITUDE"), cManutencao = Coluna("MANUTENCAO"),
                   cObservacao = Coluna("OBSERVACAO"), cSensor1 = Coluna("TEXTO_SENSOR1"),
                   cLinhaAtual = Coluna("LinhaAtual");
  const auto q = [](const std::string& s) { return QString::fromStdString(s); };
  celula(cIdentificador, q(l.Identificador));
  celula(cPlaca, q(l.Placa));
  celula(cDescricao, q(l.Descricao));
  celula(cSerie, q(l.NumeroSerie));
  // Disconnected: red, its ignition unknown and grey; connected: green, the ignition green or red.
  const bool conectado = l.Conectado == "T";
  const QString ignicao = l.Conectado == "F" ? QStringLiteral("Desconhecido") : TextoIgnicao(l.StatusIgnicao);
  celula(cIgnicao, ignicao,
         !conectado || ignicao == QStringLiteral("Desconhecido") ? QColor(Qt::gray)
         : ignicao == QStringLiteral("Ligada")                   ? QColor(Qt::green)
                                                                 : QColor(Qt::red));
  celula(cConectado, TextoConectado(l.Conectado), conectado ? QColor(Qt::green) : QColor(Qt::red));
  // "dd/mm/yy hh'h'nn": the hour and minutes parted by an "h".
  // The position's age in the colours of the vehicle's operation. The operation's limits are
  // seconds (the operation editor stores its "hh:mm" so, 21600 by default: six hours).
  QColor idade;
  if (const auto o = contexto.IdadeOperacao.find(l.CodigoOperacao);
      l.DataHora != 0 && o != contexto.IdadeOperacao.end()) {
    const auto segundos = static_cast<int64_t>(std::floor((contexto.Agora - l.DataHora) * 86400 + 1e-6));
    idade = segundos >= o->second.Max   ? o->second.CorMax
            : segundos >= o->second.Min ? o->second.CorMin
                                        : QColor(Qt::white);
  }
  celula(cDataHora,
         l.DataHora == 0 ? QString()
                         : q(plataforma::FormatarDataHora("dd/mm/yy hh", l.DataHora) + "h" +
                             plataforma::FormatarDataHora("nn", l.DataHora)),
         idade);
  celula(cVelocidade, QString::number(l.Velocidade));
  celula(cGrupo, q(l.Grupo));
  celula(cOperacao, q(l.Operacao));
  // The alarm cell in the colour of the vehicle's alarm priority; without alarms white.
  celula(
      cAlarmes, TextoAlarmes(l.AlarmesPendentes, l.AlarmesTratamento),
      l.AlarmesPendentes + l.AlarmesTratamento == 0 ? QColor(Qt::white) : contexto.CorPrioridade(l.PrioridadeAlarme));
  celula(cLogradouro, q(l.Logradouro));
  celula(cLatitude, Graus(l.Latitude));
  celula(cLongitude, Graus(l.Longitude));
  // Maintenance as the grid's mark; the current row's mark in the first column.
  static const QIcon kSemMarca;
  const bool manutencao = l.Manutencao == "T";
  celula(cManutencao, QString(), QColor(), manutencao ? &contexto.Manutencao : &kSemMarca)
      ->setToolTip(manutencao ? QStringLiteral("Manutenção") : QString());
  celula(cObservacao, q(l.Observacao));
  for (int n = 0; n < 3; ++n) {
    // A sensor's on text green, its off text red, anything else (unknown, disconnected) grey.
    const std::string& t = l.TextoSensor[n];
    celula(cSensor1 + n, q(t),
           l.Conectado != "T"               ? QColor(Qt::gray)
           : t == contexto.SensorAtivo[n]   ? QColor(Qt::green)
           : t == contexto.SensorInativo[n] ? QColor(Qt::red)
                                            : QColor(Qt::gray));
  }
  if (!grade.item(r, cLinhaAtual)) grade.setItem(r, cLinhaAtual, new QTableWidgetItem());
}

void TfrmRastreamentoGeralWeb::PlotarVtbVeiculos() {
  const int atual = grdVeiculos->currentRow() >= 0 && grdVeiculos->currentRow() < static_cast<int>(ordem_.size())
                        ? linhas_[ordem_[grdVeiculos->currentRow()]].Codigo
                        : 0;
  ordem_.clear();
  // The table holds a row per vehicle and operation; a vehicle of two of the chosen operations is
  // still one truck: one row (its first), and the caption's count is the fleet's.
  std::set<int> vistos;
  for (size_t i = 0; i < linhas_.size(); ++i)
    if (PassaFiltro(linhas_[i]) && vistos.insert(linhas_[i].Codigo).second) ordem_.push_back(static_cast<int>(i));
  Ordenar(linhas_, ordem_, OrdemTexto, OrdemDescendente);
  plotando_ = true;
  EscreverLinhas(*grdVeiculos, linhas_, ordem_, Contexto());
  if (atual) {
    const int r = LinhaGrade(atual);
    if (r >= 0) grdVeiculos->setCurrentCell(r, 0);
  }
  plotando_ = false;
}

void TfrmRastreamentoGeralWeb::Ordenar(const std::vector<TLinhaVeiculo>& linhas, std::vector<int>& ordem,
                                       const QString& campos, bool descendente) {
  const QStringList nomes = campos.split(';', Qt::SkipEmptyParts);
  if (nomes.isEmpty() || ordem.empty()) return;
  // Each row's sort values taken once, not at every comparison.
  const size_t n = nomes.size();
  std::vector<QVariant> chaves(linhas.size() * n);
  for (int i : ordem)
    for (size_t k = 0; k < n; ++k) chaves[static_cast<size_t>(i) * n + k] = ValorOrdem(linhas[i], nomes[k]);
  std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
    for (size_t k = 0; k < n; ++k) {
      const auto cmp =
          QVariant::compare(chaves[static_cast<size_t>(a) * n + k], chaves[static_cast<size_t>(b) * n + k]);
      if (cmp == QPartialOrdering::Less) return !descendente;
      if (cmp == QPartialOrdering::Greater) return descendente;
    }
    return false;
  });
}

void TfrmRastreamentoGeralWeb::EscreverLinhas(QTableWidget& grade, const std::vector<TLinhaVeiculo>& linhas,
                                              const std::vector<int>& ordem, const TContextoGrade& contexto) {
  grade.setUpdatesEnabled(false);
  grade.setRowCount(static_cast<int>(ordem.size()));
  for (size_t r = 0; r < ordem.size(); ++r) EscreverLinha(grade, static_cast<int>(r), linhas[ordem[r]], contexto);
  grade.setUpdatesEnabled(true);
}

void TfrmRastreamentoGeralWeb::OrdenarPor(const QString& campo) {
  // A click on the column already sorted turns the order; another column sorts ascending.
  if (OrdemTexto == campo)
    OrdemDescendente = !OrdemDescendente;
  else {
    OrdemTexto = campo;
    OrdemDescendente = false;
  }
  PlotarVtbVeiculos();
}

void TfrmRastreamentoGeralWeb::grdVeiculosClickTitulo(int coluna) {
  if (coluna < 0 || coluna >= static_cast<int>(std::size(kColunas))) return;
  QString campo = QString::fromUtf8(kColunas[coluna].Campo);
  if (campo == "TEXTO_IGNICAO" || campo == "TEXTO_CONECTADO") campo = campo == "TEXTO_CONECTADO" ? "CONECTADO" : campo;
  OrdenarPor(campo);
}

// ------------------------------------------------------------------ column layout

void TfrmRastreamentoGeralWeb::AplicarColunas() {
  auto ini = dm_.AbrirArquivoConfiguracao();
  if (!ini->LerBooleano("Colunas", "Recriado")) {
    ini->GravarTexto("Colunas", "RastreamentoGeralVeiculos", kColunasPadrao);
    ini->GravarTexto("Colunas", "RastreamentoGeralVeiculosTamanhoColuna", kLargurasPadrao);
    ini->GravarBooleano("Colunas", "Recriado", true);
    ini->Salvar();
  }
  const QStringList nomes =
      QString::fromStdString(ini->LerTexto("Colunas", "RastreamentoGeralVeiculos", kColunasPadrao))
          .split(' ', Qt::SkipEmptyParts);
  const QStringList larguras =
      QString::fromStdString(ini->LerTexto("Colunas", "RastreamentoGeralVeiculosTamanhoColuna", kLargurasPadrao))
          .split(' ', Qt::SkipEmptyParts);
  aplicandoColunas_ = true;
  QHeaderView* titulos = grdVeiculos->horizontalHeader();
  for (int c = 0; c < grdVeiculos->columnCount(); ++c) grdVeiculos->setColumnHidden(c, true);
  int posicao = 0;
  for (int n = 0; n < nomes.size(); ++n) {
    const int c = Coluna(nomes[n].toStdString());
    if (c < 0 || !grdVeiculos->isColumnHidden(c)) continue;
    // The street shows only when the company does not fetch it by itself.
    if (nomes[n] == "LOGRADOURO" && GeocodeAutomatico) continue;
    grdVeiculos->setColumnHidden(c, false);
    titulos->moveSection(titulos->visualIndex(c), posicao++);
    bool numero = false;
    const int largura = n < larguras.size() ? larguras[n].toInt(&numero) : 0;
    grdVeiculos->setColumnWidth(c, numero && largura > 0 ? largura : LarguraPadraoColuna(kColunas[c].Campo));
  }
  aplicandoColunas_ = false;
}

void TfrmRastreamentoGeralWeb::SalvarColunas() {
  QStringList nomes{"LinhaAtual", "ALARMES"}, larguras{"20", "80"};
  QHeaderView* titulos = grdVeiculos->horizontalHeader();
  for (int v = 0; v < titulos->count(); ++v) {
    const int c = titulos->logicalIndex(v);
    const QString nome = QString::fromUtf8(kColunas[c].Campo);
    if (grdVeiculos->isColumnHidden(c) || nomes.contains(nome)) continue;
    nomes << nome;
    larguras << QString::number(grdVeiculos->columnWidth(c));
  }
  // A street hidden only because the company fetches it stays in the layout.
  if (GeocodeAutomatico) {
    const auto guardados = QString::fromStdString(
        dm_.AbrirArquivoConfiguracao()->LerTexto("Colunas", "RastreamentoGeralVeiculos", kColunasPadrao));
    if (guardados.split(' ', Qt::SkipEmptyParts).contains("LOGRADOURO") && !nomes.contains("LOGRADOURO")) {
      nomes << "LOGRADOURO";
      larguras << QString::number(LarguraPadraoColuna("LOGRADOURO"));
    }
  }
  auto ini = dm_.AbrirArquivoConfiguracao();
  ini->GravarTexto("Colunas", "RastreamentoGeralVeiculos", nomes.join(' ').toStdString());
  ini->GravarTexto("Colunas", "RastreamentoGeralVeiculosTamanhoColuna", larguras.join(' ').toStdString());
  ini->GravarBooleano("Colunas", "Recriado", true);
  ini->Salvar();
}

void TfrmRastreamentoGeralWeb::Selecionarcolunas1Click() {
  // The grid's columns as the chooser's fields, in the grid's column order (the chooser shows and
  // hides the grid's column of each field); the current row's mark and the alarms always show.
  std::vector<tabelas::DefCampo> campos;
  for (int c = 0; c < grdVeiculos->columnCount(); ++c) {
    tabelas::DefCampo d;
    d.Nome = kColunas[c].Campo;
    d.Rotulo = grdVeiculos->horizontalHeaderItem(c)->text().toStdString();
    d.Tamanho = 250;
    if (d.Nome == "LinhaAtual") d.Largura = 0;
    campos.push_back(std::move(d));
  }
  tabelas::Tabela t;
  t.CriarLocal(campos);
  ModeloTabela modelo(t);
  TfrmColunasSelecaoRastreamento escolha(this, modelo, grdVeiculos, {"ALARMES"}, "RastreamentoGeralVeiculos", true);
  if (escolha.exec() != QDialog::Accepted) return;
  // A column shown again takes its field's default width.
  for (int c = 0; c < grdVeiculos->columnCount(); ++c)
    if (!grdVeiculos->isColumnHidden(c) && grdVeiculos->columnWidth(c) < 5)
      grdVeiculos->setColumnWidth(c, LarguraPadraoColuna(kColunas[c].Campo));
  SalvarColunas();
}

void TfrmRastreamentoGeralWeb::showEvent(QShowEvent* e) {
  const bool primeira = !mostrada_;
  TfrmRastreamentoWeb::showEvent(e);
  mostrada_ = true;
  // The company's street preference is known from the first show on.
  if (primeira) AplicarColunas();
  // Among the main window's screens, coming to the front is the tab's activation.
  if (QMdiSubWindow* sub = SubJanela(); primeira && sub && sub->mdiArea())
    connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* ativa) {
      if (ativa && ativa == SubJanela()) FormActivate();
    });
}

int TfrmRastreamentoGeralWeb::AlturaVeiculos() const {
  return std::max(20, static_cast<int>(dm_.AbrirArquivoConfiguracao()->LerInteiro("Veiculos", "Height", 120)));
}

void TfrmRastreamentoGeralWeb::pgVeiculosResize() {
  const int altura = std::max(20, grbVeiculos->height());
  auto ini = dm_.AbrirArquivoConfiguracao();
  ini->GravarInteiro("Veiculos", "Height", altura);
  ini->Salvar();
}

// ------------------------------------------------------------------ vehicle finder

void TfrmRastreamentoGeralWeb::actLocalizarVeiculosExecute() {
  vtbBusca_.reset();
  {
    setores::TfrmLocalizarVeiculos localizar(this);
    localizar.exec();
  }
  vtbBusca_.reset();
}

TVirtualTable& TfrmRastreamentoGeralWeb::TabelaVeiculos() {
  if (!vtbBusca_) {
    // The grid's columns as fields (hidden ones zero wide, which the finder does not search) and
    // its rows in the order they show.
    std::vector<tabelas::DefCampo> campos;
    for (int c = 0; c < grdVeiculos->columnCount(); ++c) {
      tabelas::DefCampo d;
      d.Nome = c < static_cast<int>(std::size(kColunas)) ? kColunas[c].Campo : fmt::format("COLUNA{}", c);
      d.Rotulo = grdVeiculos->horizontalHeaderItem(c) ? grdVeiculos->horizontalHeaderItem(c)->text().toStdString() : "";
      d.Tamanho = 250;
      d.Largura = grdVeiculos->isColumnHidden(c) ? 0 : 80;
      campos.push_back(std::move(d));
    }
    tabelas::Tabela t;
    t.CriarLocal(campos);
    for (int r = 0; r < grdVeiculos->rowCount(); ++r) {
      t.Acrescentar();
      for (int c = 0; c < grdVeiculos->columnCount(); ++c)
        if (const QTableWidgetItem* i = grdVeiculos->item(r, c))
          t.DefinirValor(campos[c].Nome, i->text().toStdString());
      t.Gravar();
    }
    vtbBusca_ = std::make_unique<TVirtualTable>(t);
    vtbBusca_->DefinirLinhaAtual(std::max(grdVeiculos->currentRow(), 0));
  }
  return *vtbBusca_;
}

// ------------------------------------------------------------------ filter

rastreamento::TModoFiltro TfrmRastreamentoGeralWeb::ModoFiltro() const {
  return cmbFiltrarPor->currentIndex() == 1 ? rastreamento::TModoFiltro::GruposControle
                                            : rastreamento::TModoFiltro::Operacoes;
}

QString TfrmRastreamentoGeralWeb::SecaoSelecao() const {
  return ModoFiltro() == rastreamento::TModoFiltro::GruposControle ? QStringLiteral("RastreamentoGrupoControle")
                                                                   : QStringLiteral("RastreamentoOperacao");
}

bool TfrmRastreamentoGeralWeb::PassaFiltro(const TLinhaVeiculo& l) const {
  if (CodigosSelecionados.empty()) return true;
  const int codigo = ModoFiltro() == rastreamento::TModoFiltro::GruposControle ? l.CodigoGrupo : l.CodigoOperacao;
  return std::find(CodigosSelecionados.begin(), CodigosSelecionados.end(), codigo) != CodigosSelecionados.end();
}

std::vector<int> TfrmRastreamentoGeralWeb::CodigosMarcados() const {
  std::vector<int> r;
  for (int i = 1; i < itensOperacoes_->rowCount(); ++i)
    if (itensOperacoes_->item(i)->checkState() == Qt::Checked) r.push_back(itensOperacoes_->item(i)->data().toInt());
  return r;
}

void TfrmRastreamentoGeralWeb::CarregarOperacao() {
  const bool grupos = ModoFiltro() == rastreamento::TModoFiltro::GruposControle;
  Log(grupos ? "CarregarGrupoControleOperacao" : "CarregarOperacao");
  // The stored choice is read as a list of integers, nothing else.
  auto ini = dm_.AbrirArquivoConfiguracao();
  const std::vector<int> guardados = rastreamento::LerCodigosSelecao(
      ini->LerTexto(SecaoSelecao().toStdString(), std::to_string(dm_.CodigoEmpresa()), ""));
  QSignalBlocker bloqueio(itensOperacoes_);
  itensOperacoes_->clear();
  const auto item = [this](const QString& texto, int codigo, bool marcado) {
    auto* i = new QStandardItem(texto);
    i->setCheckable(true);
    i->setData(codigo);
    i->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    itensOperacoes_->appendRow(i);
  };
  item(QStringLiteral("TODOS"), 0, false);
  const auto temLinhas = [&](int codigo) {
    return std::any_of(linhas_.begin(), linhas_.end(),
                       [&](const TLinhaVeiculo& l) { return (grupos ? l.CodigoGrupo : l.CodigoOperacao) == codigo; });
  };
  int adicionados = 0, marcados = 0;
  const auto adicionar = [&](int codigo, const std::string& descricao) {
    if (!temLinhas(codigo)) return;
    const bool marcado = std::find(guardados.begin(), guardados.end(), codigo) != guardados.end();
    item(QString::fromStdString(descricao), codigo, marcado);
    ++adicionados;
    marcados += marcado;
  };
  if (grupos && GruposControle)
    for (int i = 0; i < GruposControle->GetCount(); ++i)
      adicionar(GruposControle->GetItems(i)->Codigo, GruposControle->GetItems(i)->Descricao);
  if (!grupos && Operacoes)
    for (int i = 0; i < Operacoes->GetCount(); ++i)
      adicionar(Operacoes->GetItems(i)->Codigo, Operacoes->GetItems(i)->Descricao);
  // Every entry listed is ticked, and so with no entry at all.
  TodosMarcados = marcados == adicionados;
  itensOperacoes_->item(0)->setCheckState(TodosMarcados ? Qt::Checked : Qt::Unchecked);
  CodigosSelecionados = TodosMarcados ? std::vector<int>{} : CodigosMarcados();
  cmbOperacoes->setCurrentIndex(0);
  PlotarVtbVeiculos();
  AplicarFiltroMarcadores();
}

void TfrmRastreamentoGeralWeb::cmbFiltrarPorChange() {
  auto ini = dm_.AbrirArquivoConfiguracao();
  ini->GravarTexto("Rastreamento", "RastreamentoModoPesquisa",
                   ModoFiltro() == rastreamento::TModoFiltro::GruposControle ? "G" : "O");
  ini->Salvar();
  CarregarOperacao();
}

void TfrmRastreamentoGeralWeb::RecarregarOperacoes() {
  // Changed operation data: the operations and groups again from the server, their sounds, and
  // the filter's list rebuilt from them with "TODOS" and every entry ticked. The list keeps the
  // filter's mode: operation codes read as control groups would filter the wrong vehicles. What
  // the grid and the map show stays as the last "Filtrar" left it, until the user filters again.
  Log("RecarregarOperacoes");
  if (!CarregarOperacoesEGrupos()) return;
  CarregarOperacoesSom();
  const bool grupos = ModoFiltro() == rastreamento::TModoFiltro::GruposControle;
  {
    QSignalBlocker bloqueio(itensOperacoes_);
    cmbOperacoes->setEnabled(false);
    itensOperacoes_->clear();
    const auto item = [this](const QString& texto, int codigo, bool marcado) {
      auto* i = new QStandardItem(texto);
      i->setCheckable(true);
      i->setData(codigo);
      i->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
      itensOperacoes_->appendRow(i);
    };
    item(QStringLiteral("TODOS"), 0, true);
    const auto adicionar = [&](int codigo, const std::string& descricao) {
      if (std::any_of(linhas_.begin(), linhas_.end(),
                      [&](const TLinhaVeiculo& l) { return (grupos ? l.CodigoGrupo : l.CodigoOperacao) == codigo; }))
        item(QString::fromStdString(descricao), codigo, false);
    };
    if (grupos && GruposControle)
      for (int i = 0; i < GruposControle->GetCount(); ++i)
        adicionar(GruposControle->GetItems(i)->Codigo, GruposControle->GetItems(i)->Descricao);
    if (!grupos && Operacoes)
      for (int i = 0; i < Operacoes->GetCount(); ++i)
        adicionar(Operacoes->GetItems(i)->Codigo, Operacoes->GetItems(i)->Descricao);
    TodosMarcados = false;
    cmbOperacoes->setCurrentIndex(0);
  }
  cmbOperacoesClick();
  cmbOperacoes->setEnabled(true);
  // The rows carry the operation's name as the grid shows it: a renamed operation shows there too.
  if (Operacoes)
    for (TLinhaVeiculo& l : linhas_)
      for (int i = 0; i < Operacoes->GetCount(); ++i)
        if (Operacoes->GetItems(i)->Codigo == l.CodigoOperacao) l.Operacao = Operacoes->GetItems(i)->Descricao;
  PlotarVtbVeiculos();
}

void TfrmRastreamentoGeralWeb::AtualizarTela() {
  Log("Atualizando Tela");
  TfrmRastreamentoWeb::AtualizarTela();
  if (!CarregarOperacoesEGrupos()) return;
  CarregarOperacoesSom();
  CarregarOperacao();
  if (eventosRegistrados_)
    dm_.RegistrarEventoRastreamento();  // it drops the session's registration first
  else
    QTimer::singleShot(3000, this, [this] { AtualizarPlanosViagem(); });
  grdVeiculos->setEnabled(true);
}

void TfrmRastreamentoGeralWeb::cmbOperacoesClick() {
  std::vector<bool> marcados;
  for (int i = 0; i < itensOperacoes_->rowCount(); ++i)
    marcados.push_back(itensOperacoes_->item(i)->checkState() == Qt::Checked);
  rastreamento::AplicarCliqueTodos(marcados, TodosMarcados);
  QSignalBlocker bloqueio(itensOperacoes_);
  for (int i = 0; i < itensOperacoes_->rowCount(); ++i)
    itensOperacoes_->item(i)->setCheckState(marcados[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
}

void TfrmRastreamentoGeralWeb::btnFiltrarClick() {
  if (itensOperacoes_->rowCount() == 0) return;
  tmrFiltrar->start();
}

void TfrmRastreamentoGeralWeb::tmrFiltrarTimer() {
  Log("TfrmRastreamentoGeralWeb.AplicarFiltro");
  tmrFiltrar->stop();
  RemoverSetores();
  const bool todos = itensOperacoes_->item(0)->checkState() == Qt::Checked;
  if (todos) {
    CodigosSelecionados.clear();
  } else {
    CodigosSelecionados = CodigosMarcados();
    // "TODOS" leaves the stored choice as it was.
    auto ini = dm_.AbrirArquivoConfiguracao();
    ini->GravarTexto(SecaoSelecao().toStdString(), std::to_string(dm_.CodigoEmpresa()),
                     rastreamento::JuntarCodigos(CodigosSelecionados));
    ini->Salvar();
  }
  PlotarVtbVeiculos();
  AplicarFiltroMarcadores();
  grbVeiculos->setTitle(QStringLiteral("Visualizando %1 Veículos").arg(ordem_.size()));
  grdVeiculos->setFocus();
}

void TfrmRastreamentoGeralWeb::AplicarFiltroMarcadores() {
  if (!ativado_) return;
  const bool grupos = ModoFiltro() == rastreamento::TModoFiltro::GruposControle;
  const int primeiro = CodigosSelecionados.empty() ? 0 : CodigosSelecionados.front();
  ExecJSBrowser("definirFiltro", Json::array({grupos ? 0 : primeiro, grupos ? primeiro : 0}));
  Json mostrar = Json::array(), ocultar = Json::array();
  for (int i = 0; i < veiculos_.Count(); ++i) {
    web::TVeiculoGoogle* v = veiculos_.GetItem(i);
    v->Exibido = MarcadorPassaFiltro(*v);
    (v->Exibido ? mostrar : ocultar).push_back(v->Codigo);
  }
  ExecJSBrowser("exibirVeiculos", Json::array({std::move(mostrar), std::move(ocultar)}));
}

bool TfrmRastreamentoGeralWeb::MarcadorPassaFiltro(const web::TVeiculoGoogle& v) const {
  std::vector<int> operacoes;
  for (int k = 0; k < v.Operacoes.Count(); ++k) operacoes.push_back(v.Operacoes.GetItem(k));
  return rastreamento::MarcadorPassa(!CodigosSelecionados.empty(), ModoFiltro(), CodigosSelecionados, operacoes,
                                     v.Grupo);
}

// ------------------------------------------------------------------ sectors

void TfrmRastreamentoGeralWeb::RemoverSetores() {
  if (Setores.Count() > 0) Log(QStringLiteral("Removendo %1 Setores").arg(Setores.Count()));
  Setores.Itens.clear();
  ExecJSBrowser("removerSetores", Json::array());
}

void TfrmRastreamentoGeralWeb::miVisualizarSetoresClick() {
  Log("miVisualizarSetoresClick");
  tabelas::Tabela& padroes = *qryPadroesPeriodos;
  try {
    padroes.Fechar();
    padroes.DefinirFiltrado(false);
    padroes.DefinirFiltro("");
    padroes.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    padroes.Abrir();
    // With operations filtered, the patterns of those operations (integers only reach the filter).
    if (!CodigosSelecionados.empty() && ModoFiltro() == rastreamento::TModoFiltro::Operacoes) {
      padroes.DefinirFiltro("CODIGOOPERACOES IN (" + rastreamento::JuntarCodigos(CodigosSelecionados) + ")");
      padroes.DefinirFiltrado(true);
    }
    if (padroes.Vazia()) {
      cliente::Mensagem(QStringLiteral("Não há padrões de agenda cadastrados para essa operação"), this);
      return;
    }
    {
      setores::TfrmPadroesAgenda escolha(this);
      escolha.DefinirListaAreas(padroes);
      if (escolha.exec() != QDialog::Accepted) return;
    }
    // The ticked patterns, in the chooser's order.
    struct TPadrao {
      int Codigo, Operacao;
      std::string Descricao;
    };
    std::vector<TPadrao> escolhidos;
    for (padroes.Primeiro(); !padroes.Eof(); padroes.Proximo())
      if (!padroes.ValorCampo("SELECIONADO").Nulo() && padroes.ValorCampo("SELECIONADO").ComoTexto() == "T")
        escolhidos.push_back(
            {static_cast<int>(padroes.ValorCampo("CODIGO").ComoInteiro()),
             padroes.ValorCampo("CODIGOOPERACOES").Nulo()
                 ? 0
                 : static_cast<int>(padroes.ValorCampo("CODIGOOPERACOES").ComoInteiro()),
             padroes.ValorCampo("DESCRICAO").Nulo() ? std::string() : padroes.ValorCampo("DESCRICAO").ComoTexto()});
    // Every pattern unticked again for the next choice.
    for (padroes.Primeiro(); !padroes.Eof(); padroes.Proximo()) {
      padroes.Editar();
      padroes.DefinirValor("SELECIONADO", "F");
      padroes.Gravar();
    }
    padroes.DefinirFiltrado(false);
    if (escolhidos.empty()) {
      cliente::Mensagem(QStringLiteral("Escolha pelo menos um padrão de agenda para visualizar."), this);
      return;
    }
    RemoverSetores();
    Aguarde->Mostrar(3);
    tabelas::Tabela setores("RastreamentoGeral.Setores", dm_.RemoteAdapterDB());
    tabelas::Tabela areas("RastreamentoGeral.Setores.Areas", dm_.RemoteAdapterDB());
    tabelas::Tabela coordenadas("RastreamentoGeral.Setores.Areas.Coordenadas", dm_.RemoteAdapterDB());
    const auto texto = [](const tabelas::Tabela& t, const char* c) {
      return t.ValorCampo(c).Nulo() ? std::string() : t.ValorCampo(c).ComoTexto();
    };
    for (const TPadrao& p : escolhidos) {
      setores.Fechar();
      setores.DefinirParametro("CODIGOOPERACAO", p.Operacao);
      setores.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
      setores.DefinirParametro("CODIGOAGENDA", p.Codigo);
      setores.Abrir();
      if (setores.Vazia()) continue;
      Aguarde->SetMensagem(QStringLiteral("Carregando %1 setores com a agenda %2")
                               .arg(setores.QuantidadeRegistros())
                               .arg(QString::fromStdString(p.Descricao)));
      for (setores.Primeiro(); !setores.Eof(); setores.Proximo()) {
        auto s = std::make_unique<web::GSetor>();
        s->Codigo = static_cast<int32_t>(setores.ValorCampo("CODIGO").ComoInteiro());
        s->CodigoOperacao = p.Operacao;
        s->CodigoMacroSetor = setores.ValorCampo("CODIGOMACROSETOR").Nulo()
                                  ? 0
                                  : static_cast<int32_t>(setores.ValorCampo("CODIGOMACROSETOR").ComoInteiro());
        s->Apelido = texto(setores, "APELIDO");
        s->Descricao = texto(setores, "DESCRICAO");
        // The balloon's four lines, every value escaped.
        using web::EscaparHTML;
        s->Info = "Macro Setor: <b>" + EscaparHTML(texto(setores, "MACROSETOR")) + "</b><br/>Setor: <b>" +
                  EscaparHTML(s->Descricao) + "</b><br/>Apelido: <b>" + EscaparHTML(s->Apelido) +
                  "</b><br/>Agenda: <b>" + EscaparHTML(p.Descricao) + "</b>";
        const web::TColor cor =
            setores.ValorCampo("COR").Nulo() ? 0 : static_cast<web::TColor>(setores.ValorCampo("COR").ComoInteiro());
        s->Cor = web::ColorToHTML(cor);
        const std::string opcoes = "{fillColor:" + web::ColorToHTMLAspas(cor) + ",clickable:1, zIndex: POLYGON_ZINDEX}";
        areas.Fechar();
        areas.DefinirParametro("CODIGOSETOR", s->Codigo);
        areas.Abrir();
        for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) {
          coordenadas.Fechar();
          coordenadas.DefinirParametro("CODIGOAREA", areas.ValorCampo("CODIGO").ComoInteiro());
          coordenadas.Abrir();
          auto poligono = std::make_unique<web::GPolygon>(coordenadas, opcoes);
          if (poligono->Pontos.Items.size() >= 3) s->Areas.Add(std::move(poligono));
        }
        if (s->Areas.Count() > 0) Setores.Add(std::move(s));
      }
    }
    if (Setores.Count() == 0) {
      Aguarde->Fechar();
      cliente::Mensagem(QStringLiteral("Nenhum setor cadastrado nesta operação com os padrões de agenda escolhidos."),
                        this);
      return;
    }
    if (auto caixa = Setores.GetBounds())
      ExecJSBrowser(
          "zoomBounds",
          Json::array({Json{{"sw", web::PosicaoJSON(caixa->SouthWest)}, {"ne", web::PosicaoJSON(caixa->NorthEast)}}}));
    Aguarde->SetMensagem(QStringLiteral("Gerando Visualização de %1 Setores").arg(Setores.Count()));
    for (int i = 0; i < Setores.Count(); ++i) {
      web::GSetor* s = Setores.GetItem(i);
      Json j = s->ToJSON(5);
      // Each polygon opens the sector's balloon.
      for (Json& area : j["areas"]) area["html"] = s->Info;
      ExecJSBrowser("addSetor", Json::array({std::move(j)}));
    }
    Aguarde->Fechar();
  } catch (const std::exception& e) {
    Aguarde->Fechar();
    padroes.DefinirFiltrado(false);
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoGeralWeb.miVisualizarSetoresClick", false);
  }
}

// ------------------------------------------------------------------ page

std::string TfrmRastreamentoGeralWeb::IconeTipoVeiculo(int codigoVeiculo) const {
  const TLinhaVeiculo* l = Linha(codigoVeiculo);
  if (!l || std::find(tiposComIcone_.begin(), tiposComIcone_.end(), l->CodigoTipo) == tiposComIcone_.end()) return {};
  return fmt::format("imagens/tipo_veiculo_{}.png", l->CodigoTipo);
}

void TfrmRastreamentoGeralWeb::CarregarIconesTipos() {
  // Icons go under the pages folder's imagens/, named from their integer codes, only when the
  // blob is a PNG image.
  tiposComIcone_.clear();
  try {
    tabelas::Tabela t("RastreamentoGeral.IconesTiposVeiculos", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t.Abrir();
    const auto pasta = web::PastaPaginas(dm_.GetUrlPaginasWeb(), &dm_.Log());
    if (!pasta) return;
    std::filesystem::create_directories(*pasta / "imagens");
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      const int codigo = static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro());
      const std::string icone = t.ValorCampo("ICONE").Nulo() ? std::string() : t.ValorCampo("ICONE").ComoTexto();
      if (icone.size() < sizeof kPng ||
          !std::equal(std::begin(kPng), std::end(kPng), icone.begin(),
                      [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }))
        continue;
      std::ofstream(*pasta / "imagens" / fmt::format("tipo_veiculo_{}.png", codigo), std::ios::binary) << icone;
      tiposComIcone_.push_back(codigo);
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoGeralWeb.CarregarIconesTipos", false);
  }
}

void TfrmRastreamentoGeralWeb::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  Log("TfrmRastreamentoGeralWeb.AtivarBrowser(" + tipo + ")");
  tmrRetry->stop();
  if (ativado_) return;
  AtivarBrowserPassos();
}

void TfrmRastreamentoGeralWeb::AtivarBrowserPassos() {
  // Each step named for the log; a failure reloads the page every minute until it answers.
  const char* passo = "IniciarVeiculosGoogle";
  try {
    IniciarVeiculosGoogle();
    passo = "BrowserAtivado";
    ativado_ = true;
    tmrRefresh->start();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, std::string("TfrmRastreamentoGeralWeb.AtivarBrowser.") + passo, false);
    tmrRetry->start();
  }
}

void TfrmRastreamentoGeralWeb::tmrRetryTimer() {
  Log("TfrmRastreamentoGeralWeb.RetryNavigate");
  tmrRetry->stop();
  // The reloaded page is new: its announcement draws the vehicles again.
  ativado_ = false;
  try {
    Pagina()->Carregar("frmRastreamentoGeral", TipoMapa());
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "tmrRetryTimer.wbGoogle", false);
    tmrRetry->start();
  }
}

void TfrmRastreamentoGeralWeb::IniciarVeiculosGoogle() {
  const auto inicio = std::chrono::steady_clock::now();
  CarregarIconesTipos();
  for (int codigo : tiposComIcone_) ExecJSBrowser("addTipoVeiculo", Json::array({codigo}));
  // The markers in batches, one call each, the event loop running between them.
  constexpr int kLote = 200;
  Json lote = Json::array();
  marcadores_ = 0;
  for (int i = 0; i < veiculos_.Count(); ++i) {
    veiculos_.GetItem(i)->Exibido = true;
    lote.push_back(veiculos_.GetItem(i)->ToJSON());
    if (static_cast<int>(lote.size()) == kLote || i == veiculos_.Count() - 1) {
      ExecJSBrowser("addVeiculo", Json::array({lote}));
      marcadores_ += static_cast<int>(lote.size());
      lote = Json::array();
      QCoreApplication::processEvents();
    }
  }
  ExecJSBrowser("iniciarListeners", Json::array());
  AplicarFiltroMarcadores();
  if (auto caixa = veiculos_.GetBounds(0, 0))
    ExecJSBrowser(
        "zoomBounds",
        Json::array({Json{{"sw", web::PosicaoJSON(caixa->SouthWest)}, {"ne", web::PosicaoJSON(caixa->NorthEast)}}}));
  Log(QString::fromStdString(fmt::format(
      "IniciarVeiculosGoogle: {} veículos em {} ms", marcadores_,
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count())));
  // The session takes the tracking events (positions, statuses, alarms) from now on.
  if (!eventosRegistrados_) {
    dm_.RegistrarEventoRastreamento();
    eventosRegistrados_ = true;
  }
  // Positions that came while the page was loading.
  AtualizarPeriodicos();
}

void TfrmRastreamentoGeralWeb::MarcarVeiculo(int codigo) {
  // A click on the marker: the grid follows (without a marking of its own) and the vehicle is
  // marked at once. A grid choice still waiting to rest is older than the click and is dropped.
  tmrVeiculoAMarcar->stop();
  const int r = LinhaGrade(codigo);
  if (r >= 0) {
    plotando_ = true;
    grdVeiculos->setCurrentCell(r, grdVeiculos->currentColumn() < 0 ? 0 : grdVeiculos->currentColumn());
    plotando_ = false;
  }
  MarcarNaPagina(codigo, false);
}

void TfrmRastreamentoGeralWeb::PedirMarcacao(int codigo, bool zoom) {
  marcarCodigo_ = codigo;
  marcarZoom_ = zoom;
  marcarPedido_ = std::chrono::steady_clock::now();
  tmrVeiculoAMarcar->start();
}

void TfrmRastreamentoGeralWeb::tmrVeiculoAMarcarTimer() {
  if (std::chrono::steady_clock::now() - marcarPedido_ < std::chrono::milliseconds(600)) return;
  tmrVeiculoAMarcar->stop();
  MarcarNaPagina(marcarCodigo_, marcarZoom_);
}

void TfrmRastreamentoGeralWeb::MarcarNaPagina(int codigo, bool zoom) {
  if (!ativado_ || !veiculos_.Buscar(codigo)) return;
  const std::string balao = BalaoVeiculo(codigo);
  ++marcacoes_;
  ExecJSBrowser("marcarVeiculo", Json::array({codigo, zoom, balao}));
  const web::TVeiculoGoogle* v = veiculos_.Buscar(codigo);
  const auto cache = LogradourosVeiculos.find(codigo);
  const bool conhecido =
      cache != LogradourosVeiculos.end() && !cache->second.Logradouro.empty() && cache->second.DataHora == v->DataHora;
  if (GeocodeAutomatico && !conhecido) GetEnderecoVeiculo(codigo, balao, v->Latitude, v->Longitude);
}

std::string TfrmRastreamentoGeralWeb::BalaoVeiculo(int codigo) {
  const web::TVeiculoGoogle* v = veiculos_.Buscar(codigo);
  if (!v) return {};
  // A vehicle enters the cache the first time its balloon is asked, with the marker's time then.
  auto [e, novo] = LogradourosVeiculos.try_emplace(codigo, TLogradouroDataHora{{}, v->DataHora});
  std::string balao = web::InfoVeiculoHTML(*v);
  if (!e->second.Logradouro.empty() && e->second.DataHora == v->DataHora)
    balao += "<br/>" + e->second.Logradouro;
  else if (GeocodeAutomatico)
    balao += "<br/>Logradouro: <b>Aguarde...</b>";
  return balao;
}

void TfrmRastreamentoGeralWeb::GetEnderecoVeiculo(int codigo, const std::string& balao, double latitude,
                                                  double longitude) {
  tmrAtualizarLogradouro->stop();
  try {
    const char* origem = "TfrmRastreamentoGeralWeb.GetEnderecoVeiculo";
    if (dm_.PaisEmpresa() == "BRASIL")
      mapLinkVeiculos_->Invoke_BuscarEnderecoObjeto(latitude, longitude, origem);
    else
      mapLinkVeiculos_->Invoke_BuscarEnderecoObjetoGoogle(latitude, longitude, false, origem);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoGeralWeb.GetEnderecoVeiculo", false);
    return;
  }
  // The balloon without its waiting line: the answer's line takes its place.
  logradouroBalao_ = balao;
  if (const auto p = logradouroBalao_.find("<br/>Logradouro: <b>Aguarde...</b>"); p != std::string::npos)
    logradouroBalao_.erase(p);
  logradouroVeiculo_ = codigo;
  logradouroPedido_ = std::chrono::steady_clock::now();
  tmrAtualizarLogradouro->start();
}

void TfrmRastreamentoGeralWeb::tmrAtualizarLogradouroTimer() {
  if (!mapLinkVeiculos_->AnswerReceived()) {
    // A service that does not answer within the request time-out is given up (one log line).
    if (std::chrono::steady_clock::now() - logradouroPedido_ > mapLinkVeiculos_->RequestTimeout()) {
      tmrAtualizarLogradouro->stop();
      dm_.Log().Adicionar("TfrmRastreamentoGeralWeb.GetEnderecoVeiculo: o servidor de mapas não respondeu a tempo",
                          false, {}, stError);
      LogradouroNaoObtido(kLogradouroSemResposta);
    }
    return;
  }
  tmrAtualizarLogradouro->stop();
  std::unique_ptr<sdb::TEndereco> e;
  try {
    e = dm_.PaisEmpresa() == "BRASIL" ? mapLinkVeiculos_->Retrieve_BuscarEnderecoObjeto()
                                      : mapLinkVeiculos_->Retrieve_BuscarEnderecoObjetoGoogle();
  } catch (const std::exception& x) {
    dm_.Log().AdicionarErroCritico(&x, "TfrmRastreamentoGeralWeb.tmrAtualizarLogradouroTimer", false);
    LogradouroNaoObtido(kLogradouroSemResposta);
    return;
  }
  const std::string rua = e ? web::TextoLogradouro(e->Estado, e->Cidade, e->Endereco, false) : std::string();
  // A lookup that found no street, city or state leaves the vehicle as it was; the balloon says so
  // instead of waiting.
  if (rua.empty()) return LogradouroNaoObtido(kLogradouroNaoLocalizado);
  const std::string linha = "Logradouro: <b>" + web::TextoLogradouro(e->Estado, e->Cidade, e->Endereco, true) + "</b>";
  web::TVeiculoGoogle* v = veiculos_.Buscar(logradouroVeiculo_);
  if (!GeocodeAutomatico) {
    // On request the street also goes into the vehicle's rows and its marker.
    for (TLinhaVeiculo& l : linhas_)
      if (l.Codigo == logradouroVeiculo_) {
        l.Logradouro = rua;
        if (const int r = LinhaGrade(l); r >= 0) EscreverLinha(r, l);
      }
    if (v && e->Cidade != e->Endereco) v->Logradouro = rua;
  }
  LogradourosVeiculos[logradouroVeiculo_] = TLogradouroDataHora{linha, v ? v->DataHora : 0};
  logradouroBalao_ += "<br/>" + linha;
  ExecJSBrowser("atualizarLogradouro", Json::array({logradouroVeiculo_, logradouroBalao_}));
}

void TfrmRastreamentoGeralWeb::LogradouroNaoObtido(const char* motivo) {
  // Not kept in the cache: the next opening of the balloon asks again.
  logradouroBalao_ += std::string("<br/>Logradouro: <b>") + motivo + "</b>";
  ExecJSBrowser("atualizarLogradouro", Json::array({logradouroVeiculo_, logradouroBalao_}));
}

void TfrmRastreamentoGeralWeb::mniLocalizarLogradouroClick() {
  const int r = grdVeiculos->currentRow();
  if (r < 0 || r >= static_cast<int>(ordem_.size())) return;
  const TLinhaVeiculo& l = linhas_[ordem_[r]];
  const web::TVeiculoGoogle* v = veiculos_.Buscar(l.Codigo);
  if (!v || (!l.Logradouro.empty() && l.Logradouro != "Clique para ver o logradouro.")) return;
  GetEnderecoVeiculo(l.Codigo, web::InfoVeiculoHTML(*v), v->Latitude, v->Longitude);
}

void TfrmRastreamentoGeralWeb::AbrirVeiculo(int codigo) { CriarTelaRastreamentoVeiculo(codigo, 0); }

QFuture<QString> TfrmRastreamentoGeralWeb::GetInfoVeiculo(int codigo) {
  // The page asks the balloon of a vehicle: the grid goes to its row (no marking of the row's own)
  // and the vehicle is marked at once, not zoomed.
  if (!linhas_.empty()) MarcarVeiculo(codigo);
  return QtFuture::makeReadyFuture(QString::fromStdString(BalaoVeiculo(codigo)));
}

void TfrmRastreamentoGeralWeb::CriarTelaRastreamentoVeiculo(int32_t CodigoVeiculo, int32_t CodigoOperacao) {
  // The vehicle's own screen comes from its factory; until it is registered nothing opens.
  if (!TfrmFormSkinMDI::ClasseRegistrada("TfrmRastreamentoVeiculoWeb")) {
    Log(QString::fromStdString(
        fmt::format("TfrmRastreamentoGeralWeb.CriarTelaRastreamentoVeiculo({}, {}): tela do veículo indisponível",
                    CodigoVeiculo, CodigoOperacao)));
    return;
  }
  setProperty("CodigoVeiculoAbrir", CodigoVeiculo);
  setProperty("CodigoOperacaoAbrir", CodigoOperacao);
  if (TfrmFormSkin* f = TfrmFormSkinMDI::Criar("TfrmRastreamentoVeiculoWeb", this)) {
    f->setObjectName(QStringLiteral("frmRastreamentoVeiculoWeb_%1").arg(CodigoVeiculo));
    f->setProperty("CodigoVeiculo", CodigoVeiculo);
    f->setProperty("CodigoOperacao", CodigoOperacao);
    if (auto* principal = TfrmFormSkinMDI::Principal())
      principal->MostrarNaArea(f);
    else
      f->show();
  }
}

// ------------------------------------------------------------------ positions

bool TfrmRastreamentoGeralWeb::Ativa() const {
  // Among the main window's screens: the current one, whatever window of the program (an alarm
  // alert, a dialog) is in front of the main window.
  if (QMdiSubWindow* sub = SubJanela()) return sub->mdiArea() && sub->mdiArea()->currentSubWindow() == sub;
  // A window of its own: in front, or behind one of its own windows (its alerts, its dialogs).
  for (const QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget())
    if (w == this) return true;
  return QApplication::activeWindow() == nullptr;
}

void TfrmRastreamentoGeralWeb::AdicionarPeriodicos(const tgr::ListaPontoPeriodico& Periodicos) {
  Log("Adicionando Novos Periódicos");
  TfrmRastreamentoVeiculoWeb::EntregarPeriodicos(dm_, Periodicos);
  for (int i = 0; i < Periodicos.GetCount(); ++i) {
    const tgr::TPontoPeriodico* p = Periodicos.GetItems(i);
    if (!p) continue;
    // A position without a place moves nothing.
    if (p->Latitude == 0 || p->Longitude == 0) continue;
    const TLinhaVeiculo* l = Linha(p->CodigoVeiculo, p->CodigoAVL);
    if (!l) continue;
    // An older position than the one shown would move the vehicle back: it is neither drawn nor
    // written into the grid.
    if (l->DataHora != 0 && p->DataHora < l->DataHora) continue;
    const std::string chave = Chave(p->CodigoVeiculo, p->CodigoAVL);
    auto existente = novos_.find(chave);
    if (existente != novos_.end() && p->DataHora < existente->second.DataHora) continue;
    tgr::TPontoPeriodico& destino = novos_[chave];
    destino.Assign(*p);
    destino.Identificador = chave;
  }
  if (Ativa()) AtualizarPeriodicos();
}

void TfrmRastreamentoGeralWeb::AtualizarPeriodicos() {
  if (!ativado_ || novos_.empty()) return;
  Log("Plotando Novos Periódicos");
  auto pendentes = std::move(novos_);
  novos_.clear();
  Json lote = Json::array();
  for (auto& [chave, p] : pendentes) {
    for (TLinhaVeiculo& l : linhas_) {
      if (l.Codigo != p.CodigoVeiculo || l.CodigoAVL != p.CodigoAVL) continue;
      if (l.DataHora != 0 && p.DataHora < l.DataHora) continue;
      l.DataHora = p.DataHora;
      l.Latitude = p.Latitude;
      l.Longitude = p.Longitude;
      l.Velocidade = p.Velocidade;
      l.Logradouro = p.Logradouro.empty() ? "Clique para ver o logradouro." : p.Logradouro;
      const int r = LinhaGrade(l);
      if (r >= 0) EscreverLinha(r, l);
      if (Json j = PlotarPeriodicoVeiculo(l); !j.is_null()) lote.push_back(std::move(j));
    }
  }
  // The tick's moves go to the page in one call.
  if (!lote.empty()) ExecJSBrowser("atualizarVeiculos", Json::array({std::move(lote)}));
  if (!OrdemTexto.isEmpty()) PlotarVtbVeiculos();
}

Json TfrmRastreamentoGeralWeb::PlotarPeriodicoVeiculo(const TLinhaVeiculo& l) {
  web::TVeiculoGoogle* v = veiculos_.Buscar(l.Codigo);
  const double lat = l.Latitude / 1000000.0, lng = l.Longitude / 1000000.0;
  if (!v) {
    // A vehicle that had no position gets its marker now.
    auto novo = std::make_unique<web::TVeiculoGoogle>(l.Codigo, l.CodigoGrupo);
    novo->Identificacao = l.Identificador;
    novo->Placa = l.Placa;
    novo->Descricao = l.Descricao;
    novo->CodigoTipo = l.CodigoTipo;
    if (l.CodigoOperacao) novo->Operacoes.Add(l.CodigoOperacao);
    novo->Latitude = lat;
    novo->Longitude = lng;
    v = novo.get();
    if (veiculos_.Add(std::move(novo)) < 0) return nullptr;
    ExecJSBrowser("addVeiculo", Json::array({Json::array({v->ToJSON()})}));
    // Under a filter that leaves the vehicle out its new marker stays hidden, as the others (the
    // page shows a marker as it is added).
    v->Exibido = MarcadorPassaFiltro(*v);
    if (!v->Exibido) ExecJSBrowser("exibirVeiculos", Json::array({Json::array(), Json::array({v->Codigo})}));
    ++marcadores_;
  }
  v->Latitude = lat;
  v->Longitude = lng;
  v->Velocidade = l.Velocidade;
  v->DataHora = l.DataHora;
  v->Logradouro = l.Logradouro;
  const Json pos = web::PosicaoJSON(lat, lng);
  // No balloon rides with the move: a click asks for it (GetInfoVeiculo) with the data of then.
  return Json::array({l.Codigo, pos, pos, "", l.Identificador, l.Velocidade == 0});
}

void TfrmRastreamentoGeralWeb::changeEvent(QEvent* e) {
  TfrmRastreamentoWeb::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && !SubJanela()) FormActivate();
}

void TfrmRastreamentoGeralWeb::FormActivate() {
  if (!tmrActivate->isActive()) tmrActivate->start();
}

void TfrmRastreamentoGeralWeb::tmrActivateTimer() {
  tmrActivate->stop();
  if (!ativado_ || !Ativa()) return;
  // What came while the screen was behind another: positions, then the grid, then which markers
  // the visible part of the map holds.
  AtualizarPeriodicos();
  PlotarVtbVeiculos();
  tmrRefresh->start();
  AtualizarTelaVeiculos();
}

void TfrmRastreamentoGeralWeb::AtualizarTelaVeiculos() {
  if (!ativado_ || plotandoVeiculos_) return;
  // The page's visible bounds, "N;E;S;W"; nothing is hidden while they are not known.
  const QStringList partes = Pagina()->Estado().Limites.split(';');
  double limite[4] = {};
  bool ok = partes.size() == 4;
  for (int i = 0; ok && i < 4; ++i) limite[i] = partes[i].toDouble(&ok);
  if (!ok) return;
  const double norte = limite[0], leste = limite[1], sul = limite[2], oeste = limite[3];
  // Bounds of no extent are those of a map without its size (hidden behind the vehicle screens):
  // they would hide every vehicle but the one in the centre.
  if (norte <= sul || leste == oeste) return;
  plotandoVeiculos_ = true;
  tmrRefresh->stop();
  try {
    Json mostrar = Json::array(), ocultar = Json::array();
    for (int i = 0; i < veiculos_.Count(); ++i) {
      web::TVeiculoGoogle* v = veiculos_.GetItem(i);
      if (!MarcadorPassaFiltro(*v)) continue;
      // Borders included; a view over the antimeridian has its west east of its east.
      const bool dentro = v->Latitude >= sul && v->Latitude <= norte &&
                          (oeste <= leste ? v->Longitude >= oeste && v->Longitude <= leste
                                          : v->Longitude >= oeste || v->Longitude <= leste);
      if (dentro && !v->Exibido) {
        mostrar.push_back(v->Codigo);
        v->Exibido = true;
      } else if (!dentro && v->Exibido) {
        ocultar.push_back(v->Codigo);
        v->Exibido = false;
      }
    }
    if (!mostrar.empty() || !ocultar.empty())
      ExecJSBrowser("exibirVeiculos", Json::array({std::move(mostrar), std::move(ocultar)}));
  } catch (const std::exception& e) {
    dm_.Log().Adicionar(std::string("Erro em TfrmRastreamentoGeralWeb.AtualizarTelaVeiculos -> ") + e.what(), false, {},
                        stError);
  }
  plotandoVeiculos_ = false;
  tmrRefresh->start();
}

// ------------------------------------------------------------------ alarms and statuses

void TfrmRastreamentoGeralWeb::AtualizarAlarmesVeiculo(int CodigoVeiculo, int CodigoOperacao, int64_t Pendentes,
                                                       int64_t Tratamento) {
  for (TLinhaVeiculo& l : linhas_) {
    if (l.Codigo != CodigoVeiculo || (CodigoOperacao != 0 && l.CodigoOperacao != CodigoOperacao)) continue;
    l.AlarmesPendentes = Pendentes;
    l.AlarmesTratamento = Tratamento;
    const int r = LinhaGrade(l);
    if (r >= 0) EscreverLinha(r, l);
  }
}

void TfrmRastreamentoGeralWeb::AtualizacaoAlarmes(const sdb::ListaAlarmesNovos& Alarmes) {
  // The counts follow every round, whatever the user's vehicle-event option (which only governs
  // the alerts and sounds): they are read again from the server for each vehicle named.
  bool tocou = false;
  for (int i = 0; i < Alarmes.GetCount(); ++i) {
    const sdb::TNovoAlarme* a = Alarmes.GetItems(i);
    if (!a || !Linha(a->CodigoVeiculo)) continue;
    try {
      tabelas::Tabela t("TotalAlarmes.Resumo", dm_.RemoteAdapterDB());
      t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
      t.DefinirParametro("CODIGOVEICULO", a->CodigoVeiculo);
      t.DefinirParametro("CODIGOAVL", 0);
      t.DefinirParametro("CODIGOOPERACAO", 0);
      t.Abrir();
      int64_t pendentes = 0, tratamento = 0;
      for (t.Primeiro(); !t.Eof(); t.Proximo()) {
        const std::string status = t.ValorCampo("STATUS").ComoTexto();
        const int64_t total =
            t.ValorCampo("TOTAL_RAST_GERAL").Nulo() ? 0 : t.ValorCampo("TOTAL_RAST_GERAL").ComoInteiro();
        (status == "P" ? pendentes : tratamento) += total;
      }
      // The round's priority colours the cell while the vehicle has alarms; read only as a number.
      bool numero = false;
      const int prioridade = QString::fromStdString(a->Prioridade).trimmed().toInt(&numero);
      for (TLinhaVeiculo& l : linhas_)
        if (l.Codigo == a->CodigoVeiculo) {
          if (numero && prioridade > 0) l.PrioridadeAlarme = prioridade;
          if (pendentes + tratamento < 1) l.PrioridadeAlarme = 0;
        }
      AtualizarAlarmesVeiculo(a->CodigoVeiculo, 0, pendentes, tratamento);
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoGeralWeb.AtualizacaoAlarmes", false);
    }
    // Alerts and sounds follow the user's vehicle-event option; one sound per round.
    if (!dm_.EventosVeiculos() || !a->ListaDeAlarmesNovos) continue;
    for (int k = 0; k < a->ListaDeAlarmesNovos->GetCount(); ++k) {
      const sdb::TAlarme* n = a->ListaDeAlarmesNovos->GetItems(k);
      if (!n || !n->NotificarRastGeral) continue;
      // No alert for a sector-compliance alarm, nor while the vehicle's own screen is open: that
      // screen shows it already, and rings it. The sound goes with the alert window: an alarm
      // this screen does not raise it does not ring either.
      const bool alertar = n->Alerta && n->CodigoSetorCumprimento < 1 &&
                           !dm_.TelasRastreamento.TelaRastreamentoVeiculo(n->CodigoVeiculo, n->CodigoAVL);
      if (!alertar) continue;
      auto* alerta = new alarmes::TfrmAlertaAlarme(this, dm_);
      alerta->FCodigoOperacao = n->CodigoOperacao;
      // The alarm's description and driver in its lines, the vehicle as its caption.
      alerta->AdicionarAlarmeGeral(this, a->CodigoVeiculo, QString::fromStdString(n->Descricao),
                                   QString::fromStdString(n->Motorista), QString::fromStdString(n->Veiculo));
      if (n->Ringar && !tocou) {
        const TLinhaVeiculo* l = Linha(a->CodigoVeiculo);
        TocarSomAlarme(n->CodigoAlarmeEvento, n->CodigoOperacao ? n->CodigoOperacao : (l ? l->CodigoOperacao : 0),
                       n->Prioridade);
        tocou = true;
      }
    }
  }
}

void TfrmRastreamentoGeralWeb::CarregarOperacoesSom() {
  Sons.CarregarOperacoes();
  if (auto* chat = qobject_cast<TfrmChat*>(dm_.Chat()); chat && Operacoes) chat->AdicionarVeiculosOperacoes(*Operacoes);
}

void TfrmRastreamentoGeralWeb::btnAdicionarChatClick() {
  auto* chat = qobject_cast<TfrmChat*>(dm_.Chat());
  const int r = grdVeiculos->currentRow();
  if (!chat || r < 0 || r >= static_cast<int>(ordem_.size())) return;
  const TListaComandosChat* entrada = chat->LocalizarChat(linhas_[ordem_[r]].Codigo);
  if (!entrada) {
    cliente::Mensagem(QStringLiteral("Veículo não possui um teclado associado!"), this);
    return;
  }
  chat->show();
  chat->raise();
  const TListaComandosChat copia = *entrada;
  chat->AdicionarVeiculo(copia);
}

void TfrmRastreamentoGeralWeb::TocarSomAlarme(int CodigoAlarmeEvento, int CodigoOperacao, int Prioridade) {
  Sons.Tocar(*Reprodutor, CodigoAlarmeEvento, CodigoOperacao, Prioridade);
}

void TfrmRastreamentoGeralWeb::AdicionarStatus(const sdb::ListaStatusVeiculo& Status) {
  auto* chat = dm_.EventosChat() ? qobject_cast<TfrmChat*>(dm_.Chat()) : nullptr;
  for (int i = 0; i < Status.GetCount(); ++i) {
    const sdb::TStatusVeiculo* s = Status.GetItems(i);
    if (!s) continue;
    if (chat) chat->AtualizarStatusVeiculo(*s);
    TfrmRastreamentoVeiculoWeb::EntregarStatus(dm_, *s);
    for (TLinhaVeiculo& l : linhas_) {
      if (l.Codigo != s->CodigoVeiculo || (s->CodigoAVL != 0 && l.CodigoAVL != s->CodigoAVL)) continue;
      if (!s->Conectado.empty()) l.Conectado = s->Conectado;
      if (!s->Ignicao.empty()) l.StatusIgnicao = s->Ignicao;
      // The sensors: "A" in the first leaves their texts (unknown while disconnected).
      const std::string* estados[] = {&s->StatusSensor1, &s->StatusSensor2, &s->StatusSensor3};
      for (int n = 0; n < 3; ++n)
        if (s->Conectado == "F")
          l.TextoSensor[n] = "Desconhecido";
        else if (s->StatusSensor1 != "A")
          l.TextoSensor[n] = *estados[n] == "L" ? dm_.SensorAtivo(n + 1) : dm_.SensorInativo(n + 1);
      const int r = LinhaGrade(l);
      if (r >= 0) EscreverLinha(r, l);
    }
  }
}

void TfrmRastreamentoGeralWeb::AtualizarPlanosViagem() {
  CarregarVeiculos();
  PlotarVtbVeiculos();
}

// ------------------------------------------------------------------ factory

void RegistrarTelaRastreamentoGeral(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmRastreamentoGeralWeb", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    if (TfrmRastreamentoGeralWeb* aberta = TfrmRastreamentoGeralWeb::Instancia()) return aberta;
    return new TfrmRastreamentoGeralWeb(dono, *modulo);
  });
}

}  // namespace cliente
