/*
 * Drives the MDI screen that follows a single vehicle on a map and lets an operator take its
 * pending alarms into treatment and finalise them. Abrir reuses the vehicle's open screen or
 * creates one from the fleet row; the constructor builds the widgets and enters the screen in
 * dm_.TelasRastreamento, which EntregarPeriodicos and EntregarStatus search to route incoming data
 * here. Alarm handling rests on shared state that has to move together: ModoTratamentoAlarmes, the
 * table qryAlarmes with its current record, the code list AlarmesPendentes, and the grid drawn
 * from the table. The alarm actions work on the table's current record, so the cursor must be
 * placed before they run. AoFechar gives back alarms still held and undoes the registration.
 */
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTabWidget>
#include <QAbstractItemModel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "cliente/rastreio/unFormAlerta.h"
#include "cliente/rastreio/unJustificativaAlarme.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreio/unChat.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/rastreio/unPendenciasStatus.h"
#include "cliente/rastreio/unParametrosRastreamento.h"
#include "cliente/web/uPaginaMapa.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

namespace tgr = TipoGeoReferenciamento_Intf;
using web::Json;

namespace {

// Doubles as a marker: a row whose LOGRADOURO equals this text has no address looked up yet.
// AbrirAlarmes and MontarAlarmes write it and GetInfoAlarmeTexto compares against it, so they must
// share this one constant.
constexpr const char* kCliqueLogradouro = "Clique para ver o logradouro";

// The grid's columns: field, title (empty: hidden).
struct TColunaAlarme {
  // Matched by name in EscreverLinhaAlarme. A name without a case of its own there is read through
  // Texto, so a field the table lacks shows as a blank cell.
  const char* Campo;
  const char* Titulo;
};
// The position in this array is the grid's column index, both when MontarTela sets up the headers
// and when EscreverLinhaAlarme fills a row. SELECIONADO has to stay first because column 0 gets
// the narrow width, and its title is a single space, since an empty one would hide it.
constexpr TColunaAlarme kColunasAlarmes[] = {
    {"SELECIONADO", " "},
    {"NIVEL_ALARME", "Nível"},
    {"CODIGO", ""},
    {"DATAHORA_ALARME", "Data e Hora"},
    {"VELOCIDADE", "Velocidade"},
    {"DESCRICAO", "Ocorrência"},
    {"LOGRADOURO", "Logradouro"},
    {"AGRUPAMENTO_1", ""},
    {"AGRUPAMENTO_2", ""},
    {"MOTORISTA", "Motorista"},
};

// A level outside 10, 20 and 30 gives an empty text, which is what the balloon then shows; the
// grid picks its own fallback in EscreverLinhaAlarme.
QString TextoNivel(int64_t nivel) {
  if (nivel == 10) return QStringLiteral("Baixo");
  if (nivel == 20) return QStringLiteral("Médio");
  if (nivel == 30) return QStringLiteral("Alto");
  return {};
}

// A field the table lacks and a null value both come back as empty text, so optional columns can
// be read without a test at the call.
std::string Texto(const tabelas::Tabela& t, const char* campo) {
  if (t.IndiceCampo(campo) < 0) return {};
  const tabelas::Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
// Missing field and null both read as 0, so a caller cannot tell them from a stored zero.
int64_t Inteiro(const tabelas::Tabela& t, const char* campo) {
  if (t.IndiceCampo(campo) < 0) return 0;
  const tabelas::Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}
// Cuts blanks at both ends. For "  ab " the first kept index is 2 and the last is 3, giving
// substr(2, 2) = "ab". Text made of blanks alone has no first index and must be caught before the
// subtraction.
std::string Aparado(std::string s) {
  const auto i = s.find_first_not_of(" \t\r\n");
  const auto f = s.find_last_not_of(" \t\r\n");
  return i == std::string::npos ? std::string() : s.substr(i, f - i + 1);
}

// Any text but "T", the empty one included, counts as disconnected.
QString TextoConexao(const QString& s) {
  return s == "T" ? QStringLiteral("Conectado") : QStringLiteral("Desconectado");
}
// Accepts three spellings for each state. Anything else becomes the "Indisponível" text, which
// AtualizarStatusConexao compares against to decide whether to touch the label.
QString TextoIgnicao(const QString& s) {
  if (s == "L" || s == "T" || s == "1") return QStringLiteral("Ig: Ligada");
  if (s == "D" || s == "F" || s == "0") return QStringLiteral("Ig: Desligada");
  return QStringLiteral("Ig: Indisponível");
}

}  // namespace

// ------------------------------------------------------------------ making and finding

TfrmRastreamentoVeiculoWeb::TfrmRastreamentoVeiculoWeb(QWidget* dono, TdmPrincipal& dm, const QString& Titulo_,
                                                       int CodigoVeiculo, int CodigoAVL, int CodigoTeclado,
                                                       int CodigoEmpresa_, int CodigoOperacao_,
                                                       int MaxRegistrosDistancias_, const QString& Placa_,
                                                       const QString& NumeroSerie_,
                                                       const tgr::TPontoPeriodico* UltimoPeriodico_)
    : TfrmRastreamentoWeb(dono, dm, "frmRastreamentoVeiculo", QStringLiteral("TfrmRastreamentoVeiculoWeb")),
      Titulo(Titulo_),
      Placa(Placa_),
      NumeroSerie(NumeroSerie_),
      CodigoVeiculo_(CodigoVeiculo),
      CodigoAVL_(CodigoAVL),
      CodigoTeclado_(CodigoTeclado),
      CodigoEmpresa(CodigoEmpresa_),
      MaxRegistrosDistancias(MaxRegistrosDistancias_),
      CoresViagens({"red", "blue", "green", "#FF69B4", "#00FFFF", "#7CFC00", "#FFA500", "black", "yellow", "#666666"}) {
  // Has to be set before the loop over the fleet's operations below, which looks for this code.
  CodigoOperacao = CodigoOperacao_;
  CodigoUsuario = dm_.CodigoUsuario();
  setObjectName(QStringLiteral("frmRastreamentoVeiculoWeb_%1").arg(CodigoVeiculo));
  setWindowTitle(Titulo.isEmpty() ? QStringLiteral("Rastreamento Veículo") : Titulo);
  setProperty("Tag", 193);
  // The position is assigned into the screen's own object because Abrir destroys the one it passes
  // as soon as it returns. With a null pointer the optional stays empty and the map opens without
  // a position.
  if (UltimoPeriodico_) {
    UltimoPeriodico.emplace();
    UltimoPeriodico->Assign(*UltimoPeriodico_);
  }
  // Takes the map levels and the stop defaults from the fleet screen's operation. Without a fleet
  // screen, or with no matching code, the members keep the values they already have.
  if (TfrmRastreamentoGeralWeb* frota = Frota(); frota && frota->Operacoes) {
    for (int i = 0; i < frota->Operacoes->GetCount(); ++i) {
      const auto* o = frota->Operacoes->GetItems(i);
      if (!o || o->Codigo != CodigoOperacao) continue;
      NivelRefGoogle = o->NivelRefGoogle;
      NivelCirculoGoogle = o->NivelCirculoGoogle;
      TempoPadraoParada = o->TempoPadraoParada;
      // The flag is turned into the comparison sign itself: true gives "<" and false gives ">".
      OperadorPadraoParada = o->OperadorPadraoParada ? QStringLiteral("<") : QStringLiteral(">");
      DescricaoOperacao = QString::fromStdString(o->Descricao);
    }
  }
  MostrarTemperatura = LerIniRastreamento("MostrarTemperatura", "0") == "1";
  MontarTela();
  // While any vehicle screen is open the pump buffers and delivers for them.
  dm_.TelasRastreamento.AdicionarVeiculo(this);
  dm_.TelaRastreamentoVeiculoAberta = true;
  dm_.AdicionarVeiculoEmRastreamento(CodigoVeiculo_);
  // Set after the three registrations above, because AoFechar takes it as proof that there is
  // something to undo and Tela ignores a screen without it.
  registrado_ = true;
  Liberado = true;
}

// Covers a screen destroyed without having been closed. After an earlier close registrado_ is
// already false, so this class's part is skipped and just the base's AoFechar runs again.
TfrmRastreamentoVeiculoWeb::~TfrmRastreamentoVeiculoWeb() { AoFechar(); }

void TfrmRastreamentoVeiculoWeb::AoFechar() {
  if (registrado_) {
    // Cleared before the server call, so that a second entry finds nothing left to release, and so
    // that Tela stops offering this screen while it closes.
    registrado_ = false;
    if (ModoTratamentoAlarmes) {
      // The alarms held in treatment go back to the others.
      try {
        dm_.ServidorAlarme().LiberarAlarmesEmTratamento(CodigoUsuario, CodigoVeiculo_, CodigoAVL_, CodigoOperacao);
      } catch (const std::exception& e) {
        // A failed release is logged and the closing goes on; stopping here would leave the screen
        // registered and the pump still delivering to it.
        dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.FormClose", false);
      }
      ModoTratamentoAlarmes = false;
      AvisarTratamentoOutrasTelas(false);
    }
    // The removal has to come before the flag is worked out below: with this screen still in the
    // list, the list could not be empty and the flag would stay true after the last one closed.
    dm_.TelasRastreamento.RemoverVeiculo(this);
    dm_.RemoverVeiculoEmRastreamento(CodigoVeiculo_);
    // Another vehicle screen still open keeps the flag: the pump still delivers to it.
    dm_.TelaRastreamentoVeiculoAberta = !dm_.TelasRastreamento.Veiculos.empty();
  }
  TfrmRastreamentoWeb::AoFechar();
}

// Searches the application's widgets by vehicle code alone. The registrado_ test passes over a
// screen that was closed but not yet deleted, so Abrir creates a fresh one instead of raising a
// dying one.
TfrmRastreamentoVeiculoWeb* TfrmRastreamentoVeiculoWeb::Tela(int CodigoVeiculo) {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<TfrmRastreamentoVeiculoWeb*>(w);
        t && t->registrado_ && t->CodigoVeiculo_ == CodigoVeiculo)
      return t;
  return nullptr;
}

// Routes each point to the screen open for its vehicle and AVL codes. Points of vehicles without a
// screen are dropped here.
void TfrmRastreamentoVeiculoWeb::EntregarPeriodicos(TdmPrincipal& dm, const tgr::ListaPontoPeriodico& Periodicos) {
  if (dm.TelasRastreamento.Veiculos.empty()) return;
  for (int i = 0; i < Periodicos.GetCount(); ++i) {
    const tgr::TPontoPeriodico* p = Periodicos.GetItems(i);
    if (!p) continue;
    // The cast gives null both when no screen matches and when the one found is of another class,
    // so one test covers the two cases.
    if (auto* t = dynamic_cast<TfrmRastreamentoVeiculoWeb*>(
            dm.TelasRastreamento.TelaRastreamentoVeiculo(p->CodigoVeiculo, p->CodigoAVL)))
      t->AtualizarPeriodico(*p);
  }
}

// Same routing as EntregarPeriodicos, for a single connection and ignition status.
void TfrmRastreamentoVeiculoWeb::EntregarStatus(TdmPrincipal& dm, const ServidorDataBase_Intf::TStatusVeiculo& Status) {
  if (dm.TelasRastreamento.Veiculos.empty()) return;
  auto* t = dynamic_cast<TfrmRastreamentoVeiculoWeb*>(
      dm.TelasRastreamento.TelaRastreamentoVeiculo(Status.CodigoVeiculo, Status.CodigoAVL));
  if (!t) return;
  // A status without one of the two keeps what the screen knows of it, as the fleet's row does.
  t->AtualizarStatusConexao(Status.Conectado.empty() ? t->Conectado : QString::fromStdString(Status.Conectado),
                            Status.Ignicao.empty() ? t->StatusIgnicao : QString::fromStdString(Status.Ignicao));
}

// Looked up on each use instead of being stored, since the fleet screen may not exist. Test the
// result before dereferencing it.
TfrmRastreamentoGeralWeb* TfrmRastreamentoVeiculoWeb::Frota() const { return TfrmRastreamentoGeralWeb::Instancia(); }

// Returns the vehicle's screen, or null when the fleet has no row for it. An open screen is
// matched by vehicle alone: asking for the same vehicle under another operation raises the open
// screen and leaves its operation unchanged.
TfrmRastreamentoVeiculoWeb* TfrmRastreamentoVeiculoWeb::Abrir(TdmPrincipal& dm, TfrmRastreamentoGeralWeb& frota,
                                                              int CodigoVeiculo, int CodigoOperacao) {
  if (TfrmRastreamentoVeiculoWeb* aberta = Tela(CodigoVeiculo)) {
    // Inside an MDI area it is the subwindow that has to be made active; raising the inner widget
    // would not bring it forward.
    if (QMdiSubWindow* sub = aberta->SubJanela(); sub && sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
    aberta->raise();
    aberta->activateWindow();
    return aberta;
  }
  const TfrmRastreamentoGeralWeb::TLinhaVeiculo* l = frota.Linha(CodigoVeiculo);
  if (!l) return nullptr;
  std::unique_ptr<tgr::TPontoPeriodico> ultimo;
  // A row with no date, or with either coordinate at 0, counts as having no position.
  // AtualizarPeriodico applies the same coordinate rule to points that arrive later.
  if (l->DataHora != 0 && l->Latitude != 0 && l->Longitude != 0) {
    ultimo = std::make_unique<tgr::TPontoPeriodico>();
    ultimo->CodigoVeiculo = l->Codigo;
    ultimo->CodigoAVL = l->CodigoAVL;
    ultimo->DataHora = l->DataHora;
    ultimo->Latitude = l->Latitude;
    ultimo->Longitude = l->Longitude;
    ultimo->Velocidade = l->Velocidade;
    ultimo->Logradouro = l->Logradouro;
    ultimo->Identificador = l->Identificador;
    ultimo->Placa = l->Placa;
  }
  const QString titulo = QString::fromStdString(l->Identificador + " - " + l->Placa);
  // An operation code of 0 means "use the one in the vehicle's row".
  const int operacao = CodigoOperacao ? CodigoOperacao : l->CodigoOperacao;
  // The constructor creates the status labels and actions, so the status and alarm updates below
  // can only follow it. The fleet screen becomes the parent.
  auto* t =
      new TfrmRastreamentoVeiculoWeb(&frota, dm, titulo, l->Codigo, l->CodigoAVL, l->CodigoTeclado, dm.CodigoEmpresa(),
                                     operacao, l->MaxRegistrosDistancias, QString::fromStdString(l->Placa),
                                     QString::fromStdString(l->NumeroSerie), ultimo.get());
  t->AtualizarStatusConexao(QString::fromStdString(l->Conectado), QString::fromStdString(l->StatusIgnicao));
  t->Inicializar();
  // The count is the fleet row's of that operation: its pending alarms and those in treatment
  // (another screen treating them leaves them this vehicle's alarms all the same).
  QColor cor;
  int64_t total = 0;
  frota.SituacaoAlarmesVeiculo(l->Codigo, operacao, cor, total);
  t->AtualizarTotalAlarmes(static_cast<int>(total));
  // Must come after AtualizarTotalAlarmes, which paints the label red. The fleet's colour replaces
  // that until the next count arrives and paints it red again.
  if (total > 0 && cor.isValid()) t->lblAlarmes->setStyleSheet(QStringLiteral("color: %1;").arg(cor.name()));
  return t;
}

// Registers the factory under the class name, so the MDI frame can open this screen without
// knowing its constructor. The factory answers null when there is no login or when the owner is
// not the fleet screen.
void RegistrarTelaRastreamentoVeiculo(TdmPrincipal& dm) {
  // The stored lambda can outlive the module. QPointer turns null when the module is destroyed,
  // where a plain reference would dangle.
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmRastreamentoVeiculoWeb", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    // The fleet screen names the vehicle it opens in its property before asking.
    auto* frota = qobject_cast<TfrmRastreamentoGeralWeb*>(dono);
    if (!frota) return nullptr;
    // A property that was not set reads as 0. For the operation, Abrir then falls back to the one
    // in the row.
    return TfrmRastreamentoVeiculoWeb::Abrir(*modulo, *frota, frota->property("CodigoVeiculoAbrir").toInt(),
                                             frota->property("CodigoOperacaoAbrir").toInt());
  });
}

// ------------------------------------------------------------------ the frame

void TfrmRastreamentoVeiculoWeb::MontarTela() {
  // The status bar shows the labels in the order of these calls.
  const auto rotulo = [this](QLabel*& l, const char* nome, const QString& texto) {
    l = new QLabel(texto, this);
    l->setObjectName(nome);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(110);
    BarraStatus->addWidget(l);
  };
  rotulo(lblIgnicao, "lblIgnicao", QStringLiteral("Ig: Indisponível"));
  rotulo(lblConectado, "lblConectado", QStringLiteral("Desconectado"));
  rotulo(lblAlarmes, "lblAlarmes", QStringLiteral("Nenhum Alarme"));

  const auto acao = [this](QAction*& a, const char* nome, const QString& legenda) { a = NovaAcao(nome, legenda); };
  acao(actTratarAlarmes, "actTratarAlarmes", QStringLiteral("Tratar Alarmes"));
  acao(actTratarAlarme, "actTratarAlarme", QStringLiteral("Validar Alarme"));
  acao(actTratarTodosAlarmes, "actTratarTodosAlarmes", QStringLiteral("Validar Todos Alarmes"));
  acao(actChat, "actChat", QStringLiteral("C H A T"));
  acao(actSairModoPacman, "actSairModoPacman", QStringLiteral("Sair Modo Pacman"));
  connect(actTratarAlarmes, &QAction::triggered, this, [this] { actTratarAlarmesExecute(); });
  connect(actTratarAlarme, &QAction::triggered, this, [this] { actTratarAlarmeExecute(); });
  connect(actTratarTodosAlarmes, &QAction::triggered, this, [this] { actTratarTodosAlarmesExecute(); });
  // The chat takes the vehicle code through the lambda, when it asks for it. The value returned by
  // LigarAcaoChat decides whether the action can be used.
  actChat->setEnabled(LigarAcaoChat(actChat, dm_, [this] { return CodigoVeiculo_; }));

  const auto botao = [this](QToolButton*& b, const char* nome, const QString& dica, QAction* a) {
    b = new QToolButton(this);
    b->setObjectName(nome);
    b->setToolTip(dica);
    // The button follows its default action's enabled state and text, so the code elsewhere
    // changes the action and leaves the button alone.
    b->setDefaultAction(a);
    BarraStatus->addPermanentWidget(b);
  };
  botao(btnTratarAlarmes, "btnTratarAlarmes", QStringLiteral("Tratar Alarmes"), actTratarAlarmes);
  botao(btnAdicionarChat, "btnAdicionarChat", QStringLiteral("Abrir Chat"), actChat);
  // Stays off until AtualizarTotalAlarmes reports a count.
  actTratarAlarmes->setEnabled(false);

  pgAlarmes = new QTabWidget(this);
  pgAlarmes->setObjectName("pgAlarmes");
  tbAlarmes = new QWidget(pgAlarmes);
  tbAlarmes->setObjectName("tbAlarmes");
  auto* la = new QVBoxLayout(tbAlarmes);
  la->setContentsMargins(0, 0, 0, 0);
  grdAlarmesPendentes = new QTableWidget(0, static_cast<int>(std::size(kColunasAlarmes)), tbAlarmes);
  grdAlarmesPendentes->setObjectName("grdAlarmesPendentes");
  QStringList titulos;
  for (const auto& c : kColunasAlarmes) titulos << QString::fromUtf8(c.Titulo);
  grdAlarmesPendentes->setHorizontalHeaderLabels(titulos);
  for (int i = 0; i < static_cast<int>(std::size(kColunasAlarmes)); ++i)
    grdAlarmesPendentes->setColumnHidden(i, kColunasAlarmes[i].Titulo[0] == '\0');
  grdAlarmesPendentes->setColumnWidth(0, 20);
  grdAlarmesPendentes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdAlarmesPendentes->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdAlarmesPendentes->setSelectionMode(QAbstractItemView::SingleSelection);
  grdAlarmesPendentes->verticalHeader()->hide();
  grdAlarmesPendentes->setContextMenuPolicy(Qt::CustomContextMenu);
  la->addWidget(grdAlarmesPendentes);
  // Grid row r shows table record r + 1, as PreencherGradeAlarmes wrote it, so a click on row 0
  // moves the table to record 1. The range test covers a click that comes when the table is closed
  // or shorter than the grid.
  connect(grdAlarmesPendentes, &QTableWidget::cellClicked, this, [this](int linha, int) {
    if (!qryAlarmes || !qryAlarmes->Ativa() || linha < 0 || linha >= qryAlarmes->QuantidadeRegistros()) return;
    qryAlarmes->IrParaRegistro(linha + 1);
    // Set before the click handler runs, because the handler redraws the grid and the arrow goes
    // to the row with this code.
    CodigoAlarmeSelecionado = Inteiro(*qryAlarmes, "CODIGO");
    grdAlarmesPendentesCellClick();
  });
  tbPeriodicos = new QWidget(pgAlarmes);
  tbPeriodicos->setObjectName("tbPeriodicos");
  tbDistancias = new QWidget(pgAlarmes);
  tbDistancias->setObjectName("tbDistancias");
  pgAlarmes->addTab(tbAlarmes, QStringLiteral("Alarmes Pendentes"));
  pgAlarmes->addTab(tbPeriodicos, QStringLiteral("Histórico de Periódicos"));
  pgAlarmes->addTab(tbDistancias, QStringLiteral("Distâncias"));
  // The three tabs and the panel start hidden. The alarm tab appears when actTratarAlarmesExecute
  // enters treatment, and EsconderAbaAlarmes hides the panel again once no tab is left showing.
  for (int i = 0; i < pgAlarmes->count(); ++i) pgAlarmes->setTabVisible(i, false);
  pgAlarmes->setVisible(false);
  AdicionarAbaixoDoMapa(pgAlarmes);

  pmAlarmes = new QMenu(this);
  pmAlarmes->setObjectName("pmAlarmes");
  // The chosen status is stored and not passed along: the two execute methods read
  // StatusTratamentoAlarme when they call the server, so it has to be set before they start. The
  // status pointer may be captured because the callers pass string literals.
  const auto item = [this](QAction*& a, const char* nome, const QString& legenda, const char* status, bool todos) {
    a = pmAlarmes->addAction(legenda);
    a->setObjectName(nome);
    connect(a, &QAction::triggered, this, [this, status, todos] {
      StatusTratamentoAlarme = QString::fromLatin1(status);
      todos ? actTratarTodosAlarmesExecute() : actTratarAlarmeExecute();
    });
  };
  item(miValidarAlarme, "miValidarAlarme", QStringLiteral("Validar Alarme"), "F", false);
  item(miValidarTodosAlarmes, "miValidarTodosAlarmes", QStringLiteral("Validar Todos Alarmes"), "F", true);
  item(miInvalidarAlarme, "miInvalidarAlarme", QStringLiteral("Invalidar Alarme"), "I", false);
  item(miInvalidarTodosAlarmes, "miInvalidarTodosAlarmes", QStringLiteral("Invalidar Todos Alarmes"), "I", true);
  miPararTratamento = pmAlarmes->addAction(QStringLiteral("Parar Tratamento"));
  miPararTratamento->setObjectName("miPararTratamento");
  // The same method enters and leaves treatment. This menu is attached to the map once treatment
  // has begun, and there the call means leaving.
  connect(miPararTratamento, &QAction::triggered, this, [this] { actTratarAlarmesExecute(); });
  connect(pmAlarmes, &QMenu::aboutToShow, this, [this] { pmAlarmesPopup(); });
  // For a scrolling view Qt reports the point in viewport coordinates, so it is the viewport that
  // maps it to the screen. Mapping from the grid itself would shift the menu by the header's
  // height.
  connect(grdAlarmesPendentes, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmAlarmes->popup(grdAlarmesPendentes->viewport()->mapToGlobal(p)); });

  pmEliminarHistorico = new QMenu(this);
  pmEliminarHistorico->setObjectName("pmEliminarHistorico");
  pmEliminarHistorico->addAction(QStringLiteral("Cancelar"));
  pmEliminarHistorico->addAction(QStringLiteral("Aplicar"));
  pmPacman = new QMenu(this);
  pmPacman->setObjectName("pmPacman");
  pmPacman->addAction(QStringLiteral("Esconder Histórico"));
  pmPacman->addAction(actSairModoPacman);
  // The first entry is renamed just before the menu opens, to match HistoricoVisivel. It is found
  // by position, so the history entry must remain the first one added.
  connect(pmPacman, &QMenu::aboutToShow, this, [this] {
    pmPacman->actions().first()->setText(HistoricoVisivel ? QStringLiteral("Esconder Histórico")
                                                          : QStringLiteral("Mostrar Histórico"));
  });
  // Besides clearing the page, this hands the map back its regular popup menu.
  connect(actSairModoPacman, &QAction::triggered, this, [this] {
    JS("destruirPacmanCumpridos", Json::array());
    SetPopupMenuMapas(pmMenu);
  });
  MontarPeriodicos();
  MontarDistancias();
  MontarMenu();
  MontarCalibragem();
  // Comes last, when the widgets, menus and actions built above exist.
  AplicarPermissoes();
}

// Second stage of opening, called by Abrir after the constructor. Where the user's option is off
// an empty list takes the place of the operation's clients or references, so the pointer is set
// either way. The type menu is filled after both lists are in place.
void TfrmRastreamentoVeiculoWeb::Inicializar() {
  // The page loads at the first show (the base); the commands come from the fleet's operation.
  CarregarComandos();
  Clientes = VisualizarTodosClientes() ? dm_.GetClientesOperacao(CodigoOperacao)
                                       : std::make_unique<ServidorDataBase_Intf::ListaCliRef>();
  Referencias = VisualizarTodasReferencias() ? dm_.GetReferenciasOperacao(CodigoOperacao)
                                             : std::make_unique<ServidorDataBase_Intf::ListaCliRef>();
  PopulaMenuItensTiposCliRef();
}

// Returns whether the unit was connected before this call, so a caller can notice a change: going
// from "T" to "F" returns true. The old value therefore has to be read before the member is
// overwritten.
bool TfrmRastreamentoVeiculoWeb::AtualizarStatusConexao(const QString& conexao, const QString& ignicao) {
  const bool antes = Conectado == "T";
  Conectado = conexao;
  StatusIgnicao = ignicao;
  lblConectado->setText(TextoConexao(conexao));
  if (conexao != "T") {
    // A disconnected unit's ignition is not known.
    lblConectado->setStyleSheet(QStringLiteral("color: red;"));
    lblIgnicao->setText(QStringLiteral("Ig: Indisponível"));
    lblIgnicao->setStyleSheet(QStringLiteral("color: rgb(128,128,128);"));
  } else {
    lblConectado->setStyleSheet(QStringLiteral("color: rgb(0,128,0);"));
    const QString texto = TextoIgnicao(ignicao);
    // A connected unit that sends no known ignition value leaves the label as it was, so "Ig:
    // Ligada" stays on display when an empty ignition follows it.
    if (texto != QStringLiteral("Ig: Indisponível")) {
      lblIgnicao->setText(texto);
      lblIgnicao->setStyleSheet(texto == QStringLiteral("Ig: Ligada") ? QStringLiteral("color: rgb(0,128,0);")
                                                                      : QStringLiteral("color: red;"));
    }
  }
  return antes;
}

namespace {
// Builds the arguments of the page's atualizarPeriodico: position, balloon HTML, title, and a flag
// that is true at speed 0.
Json MovimentoPeriodico(const tgr::TPontoPeriodico& p, const QString& titulo) {
  // Coordinates are stored as whole millionths of a degree, so -23550520 becomes -23.55052. The
  // divisor is a double because an integer division would drop the fraction.
  const double lat = p.Latitude / 1000000.0, lng = p.Longitude / 1000000.0;
  const std::string html = "<b>" + web::EscaparHTML(titulo.toStdString()) + "</b><br />" +
                           web::EscaparHTML(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", p.DataHora)) +
                           "<br />" + std::to_string(p.Velocidade) + " Km/h";
  return Json::array({web::PosicaoJSON(lat, lng), html, titulo.toStdString(), p.Velocidade == 0});
}
}  // namespace

// The base part runs on each activation, while this screen's own setup is sent once, guarded by
// ativado_.
void TfrmRastreamentoVeiculoWeb::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  if (ativado_) return;
  ativado_ = true;
  Liberado = false;
  JS("NivelZoomRef", Json::array({NivelRefGoogle, NivelCirculoGoogle}));
  // The type's icon the fleet screen shows for the vehicle (the plain dot when its type has none).
  const TfrmRastreamentoGeralWeb* frota = Frota();
  JS("setIconeVeiculo", Json::array({frota ? frota->IconeTipoVeiculo(CodigoVeiculo_) : std::string()}));
  // Draws the position the screen already holds: the one passed at opening, or a newer one that
  // AtualizarPeriodico stored while the page could not take calls yet.
  if (UltimoPeriodico) {
    JS("atualizarPeriodico", MovimentoPeriodico(*UltimoPeriodico, windowTitle()));
    // Centred on the newest position, close enough to read the streets.
    JS("setCenter", Json::array({UltimoPeriodico->Latitude / 1000000.0, UltimoPeriodico->Longitude / 1000000.0}));
    JS("setZoom", Json::array({17}));
  }
  Liberado = true;
}

void TfrmRastreamentoVeiculoWeb::FalhouBrowser(const QString& tipo) {
  Log(QStringLiteral("TfrmRastreamentoVeiculoWeb.FalhouBrowser(%1)").arg(tipo));
  TfrmRastreamentoWeb::FalhouBrowser(tipo);
}

// Keeps the newest position and moves the vehicle on the map. The tests come before anything is
// stored, so a rejected point leaves both the map and UltimoPeriodico untouched.
void TfrmRastreamentoVeiculoWeb::AtualizarPeriodico(const tgr::TPontoPeriodico& p) {
  // While the history is on display new points are dropped, not queued. The vehicle moves again
  // with the first point that arrives after the history is hidden.
  if (HistoricoVisivel) return;
  // Points can arrive late or twice. One with the same or an earlier time is ignored, so the
  // vehicle does not jump back.
  if (UltimoPeriodico && p.DataHora <= UltimoPeriodico->DataHora) return;
  if (p.Latitude == 0 || p.Longitude == 0) return;
  if (!UltimoPeriodico) UltimoPeriodico.emplace();
  // Stored before the page is tested, so that AtivarBrowser can draw the position when the page
  // becomes ready.
  UltimoPeriodico->Assign(p);
  if (!PaginaAtiva()) return;
  JS("atualizarPeriodico", MovimentoPeriodico(p, windowTitle()));
  // A one-time request: it is cleared on use, and later points move the vehicle without moving the
  // map under the user.
  if (CentralizarProximoPeriodico) {
    CentralizarProximoPeriodico = false;
    JS("setCenter", Json::array({p.Latitude / 1000000.0, p.Longitude / 1000000.0}));
  }
}

// Short form for this class's calls to the page. The qualified name goes straight to the base's
// QString version, apart from the std::string one defined below.
void TfrmRastreamentoVeiculoWeb::JS(const char* funcao, const Json& argumentos) {
  TfrmRastreamentoWeb::ExecJSBrowser(QString::fromLatin1(funcao), argumentos);
}

void TfrmRastreamentoVeiculoWeb::ExecJSBrowser(const std::string& Funcao, const nlohmann::ordered_json& Argumentos) {
  TfrmRastreamentoWeb::ExecJSBrowser(QString::fromStdString(Funcao), Argumentos);
}

// ------------------------------------------------------------------ alarms

void TfrmRastreamentoVeiculoWeb::AtualizarTotalAlarmes(int total) {
  TotalAlarmes = total;
  if (total > 0) {
    lblAlarmes->setStyleSheet(QStringLiteral("color: red;"));
    lblAlarmes->setText(total == 1 ? QStringLiteral("1 Alarme") : QStringLiteral("%1 Alarmes").arg(total));
    actTratarAlarmes->setEnabled(true);
  } else {
    lblAlarmes->setStyleSheet(QString());
    lblAlarmes->setText(QStringLiteral("Nenhum Alarme"));
    if (total == 0 && ModoTratamentoAlarmes) SairModoAlarmes();
    // Zero disables the action. A negative total shows the same text as zero but leaves the action
    // enabled and does not end treatment.
    actTratarAlarmes->setEnabled(total < 0);
  }
}

// The panel is shared with the history and distance tabs, so it is hidden as a whole only when
// neither of them is showing.
void TfrmRastreamentoVeiculoWeb::EsconderAbaAlarmes() {
  pgAlarmes->setTabVisible(pgAlarmes->indexOf(tbAlarmes), false);
  if (!pgAlarmes->isTabVisible(pgAlarmes->indexOf(tbPeriodicos)) &&
      !pgAlarmes->isTabVisible(pgAlarmes->indexOf(tbDistancias)))
    pgAlarmes->setVisible(false);
}

// Undoes the local side of treatment: table, grid, code list, tab, caption and map menu. It makes
// no server call and tells no other screen; actTratarAlarmesExecute does both around it when the
// operator leaves with alarms still open.
void TfrmRastreamentoVeiculoWeb::SairModoAlarmes() {
  ModoTratamentoAlarmes = false;
  if (qryAlarmes) qryAlarmes->Fechar();
  grdAlarmesPendentes->setRowCount(0);
  AlarmesPendentes.clear();
  EsconderAbaAlarmes();
  actTratarAlarmes->setText(QStringLiteral("Tratar Alarmes"));
  JS("addAlarme", Json::array());
  SetPopupMenuMapas(pmMenu);
}

// Toggles treatment. Entering asks the server to hold the vehicle's alarms for this operator,
// loads them and shows the tab; leaving releases them. The server's hold comes first, since it
// decides whether this operator may proceed.
void TfrmRastreamentoVeiculoWeb::actTratarAlarmesExecute() {
  // Off during the server calls and message boxes, so that the toggle cannot be started again
  // halfway. The return paths below turn it back on.
  actTratarAlarmes->setEnabled(false);
  TfrmRastreamentoGeralWeb* frota = Frota();
  if (ModoTratamentoAlarmes) {
    // The last two arguments are the pending alarms and those in treatment. With 5 alarms, leaving
    // sends (5, 0) and entering sends (0, 5).
    if (frota) frota->AtualizarAlarmesVeiculo(CodigoVeiculo_, CodigoOperacao, TotalAlarmes, 0);
    try {
      dm_.ServidorAlarme().LiberarAlarmesEmTratamento(CodigoUsuario, CodigoVeiculo_, CodigoAVL_, CodigoOperacao);
    } catch (const std::exception& e) {
      // If the release fails it is logged and the screen leaves the mode all the same.
      dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actTratarAlarmesExecute", false);
    }
    SairModoAlarmes();
    AvisarTratamentoOutrasTelas(false);
    actTratarAlarmes->setEnabled(true);
    return;
  }
  bool aceito = false;
  try {
    aceito = dm_.ServidorAlarme().TratarAlarme(CodigoVeiculo_, CodigoAVL_, CodigoOperacao);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actTratarAlarmesExecute", false);
    actTratarAlarmes->setEnabled(true);
    return;
  }
  if (!aceito) {
    cliente::Mensagem(QStringLiteral("Já há um operador tratando estes alarmes."), this);
    actTratarAlarmes->setEnabled(true);
    return;
  }
  // The fleet row is changed as soon as the server accepts. The branch for an empty list below has
  // to reverse it.
  if (frota) frota->AtualizarAlarmesVeiculo(CodigoVeiculo_, CodigoOperacao, 0, TotalAlarmes);
  try {
    // A failure that leaves the table closed or empty is picked up by the test that follows, which
    // gives the alarms back.
    AbrirAlarmes();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actTratarAlarmesExecute", false);
  }
  if (!qryAlarmes || !qryAlarmes->Ativa() || qryAlarmes->Vazia()) {
    // Accepted with nothing to show: the alarms held go back at once and the action stays usable.
    try {
      dm_.ServidorAlarme().LiberarAlarmesEmTratamento(CodigoUsuario, CodigoVeiculo_, CodigoAVL_, CodigoOperacao);
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actTratarAlarmesExecute", false);
    }
    if (frota) frota->AtualizarAlarmesVeiculo(CodigoVeiculo_, CodigoOperacao, TotalAlarmes, 0);
    if (qryAlarmes) qryAlarmes->Fechar();
    cliente::Mensagem(QStringLiteral("Já há um operador tratando estes alarmes."), this);
    actTratarAlarmes->setEnabled(true);
    return;
  }
  pgAlarmes->setVisible(true);
  pgAlarmes->setTabVisible(pgAlarmes->indexOf(tbAlarmes), true);
  pgAlarmes->setCurrentWidget(tbAlarmes);
  actTratarAlarmes->setText(QStringLiteral("Sair Modo Alarmes"));
  SetPopupMenuMapas(pmAlarmes);
  // Set once there are alarms held and on display. AoFechar releases on the strength of this flag,
  // and MontarAlarmes adds rows to the table while it is on.
  ModoTratamentoAlarmes = true;
  AvisarTratamentoOutrasTelas(true);
  actTratarAlarmes->setEnabled(true);
}

void TfrmRastreamentoVeiculoWeb::AvisarTratamentoOutrasTelas(bool emTratamento) {
  // The sector screen's row of the vehicle shows whether its alarms are held in treatment.
  if (dm_.TelaRastreamentoSetoresAberta && dm_.TelasRastreamento.Setores)
    dm_.TelasRastreamento.Setores->AtualizarAlarmesVeiculo(CodigoVeiculo_, CodigoOperacao, emTratamento);
}

void TfrmRastreamentoVeiculoWeb::AvisarFinalizacaoOutrasTelas(int64_t restantes,
                                                              const std::vector<int64_t>& finalizados) {
  // The sector screen's row takes the count left here and the alarm monitor lists the finalised
  // ones no more, without either being opened again: both are told what was finalised, since the
  // server finishes the alarms after the call and a read at once may still find them.
  try {
    if (dm_.TelaRastreamentoSetoresAberta && dm_.TelasRastreamento.Setores)
      dm_.TelasRastreamento.Setores->AtualizarTotalAlarmesVeiculo(CodigoVeiculo_, CodigoOperacao, restantes);
    if (dm_.TelaRastreamentoAlarmesAberta && dm_.TelasRastreamento.Alarmes)
      dm_.TelasRastreamento.Alarmes->ReabrirAlarmes(finalizados);
  } catch (const std::exception& e) {
    // Only logged: the server has already taken the finalisation, and a failure in another screen
    // must not stop this one from finishing its own update.
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.AvisarFinalizacaoOutrasTelas", false);
  }
}

// Reads the held alarms into a new table, replacing the previous one, and rebuilds from it the
// code list, the selection and the grid. Exceptions are left to the caller.
void TfrmRastreamentoVeiculoWeb::AbrirAlarmes() {
  qryAlarmes = std::make_unique<tabelas::Tabela>("RastreamentoVeiculo.AlarmesPendentes", dm_.RemoteAdapterAlarmes());
  // Company and user are the session's on the server, whatever is sent here.
  qryAlarmes->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryAlarmes->DefinirParametro("CODIGOUSUARIO", CodigoUsuario);
  qryAlarmes->DefinirParametro("CODIGOVEICULO", CodigoVeiculo_);
  qryAlarmes->DefinirParametro("CODIGOAVL", CodigoAVL_);
  qryAlarmes->DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
  qryAlarmes->Abrir();
  // Turned off before the first local edit. From here on the table is a display list whose rows
  // are edited, added and deleted on this side.
  qryAlarmes->DefinirRegistrarAlteracoes(false);
  // Ordered by date first; the level decides between alarms of the same moment.
  qryAlarmes->OrdenarPor({{"DATAHORA_ALARME", true}, {"NIVEL_ALARME", true}});
  AlarmesPendentes.clear();
  for (qryAlarmes->Primeiro(); !qryAlarmes->Eof(); qryAlarmes->Proximo()) {
    // AlarmesPendentes repeats the table's codes so that MontarAlarmes can recognise an alarm that
    // is already listed.
    AlarmesPendentes.push_back(Inteiro(*qryAlarmes, "CODIGO"));
    qryAlarmes->Editar();
    // LOGRADOURO is not one of the sort fields, so writing it does not move the row while the loop
    // walks the table.
    qryAlarmes->DefinirValor("LOGRADOURO", tabelas::Valor(std::string(kCliqueLogradouro)));
    qryAlarmes->Gravar();
  }
  qryAlarmes->Primeiro();
  // 0 stands for no selection.
  CodigoAlarmeSelecionado = qryAlarmes->Vazia() ? 0 : Inteiro(*qryAlarmes, "CODIGO");
  PreencherGradeAlarmes();
}

// Writes the table's current record into grid row linha, counted from 0. The caller places the
// cursor first; this method does not move it.
void TfrmRastreamentoVeiculoWeb::EscreverLinhaAlarme(int linha) {
  // The grid hears of the row once, at its end, instead of once per cell.
  QAbstractItemModel* modelo = grdAlarmesPendentes->model();
  const int colunas = static_cast<int>(std::size(kColunasAlarmes));
  struct TAviso {
    QAbstractItemModel* m;
    int linha, colunas;
    bool antes;
    // Runs at the end of the method even if reading a field throws, so the model does not stay
    // mute. If signals were already blocked on entry, it leaves them blocked and announces
    // nothing.
    ~TAviso() {
      m->blockSignals(antes);
      if (!antes) emit m->dataChanged(m->index(linha, 0), m->index(linha, colunas - 1));
    }
  } aviso{modelo, linha, colunas, modelo->blockSignals(true)};
  for (int c = 0; c < colunas; ++c) {
    const std::string_view campo = kColunasAlarmes[c].Campo;
    QString t;
    // Stays 0 for the other columns, so the background colours below touch the level cell alone.
    const int64_t nivel = campo == "NIVEL_ALARME" ? Inteiro(*qryAlarmes, "NIVEL_ALARME") : 0;
    if (campo == "NIVEL_ALARME") {
      // A level other than 10 or 20 reads "Alto", but the red background needs exactly 30: a level
      // of 40 would show "Alto" without a colour.
      t = nivel == 10 || nivel == 20 ? TextoNivel(nivel) : QStringLiteral("Alto");
    } else if (campo == "SELECIONADO") {
      t = Inteiro(*qryAlarmes, "CODIGO") == CodigoAlarmeSelecionado ? QStringLiteral("►") : QString();
    } else if (campo == "DATAHORA_ALARME") {
      const tabelas::Valor& v = qryAlarmes->ValorCampo(campo);
      t = v.Nulo() ? QString()
                   : QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", v.ComoDecimal()));
    } else if (campo == "VELOCIDADE") {
      t = QStringLiteral("%1 Km/h").arg(Inteiro(*qryAlarmes, "VELOCIDADE"));
    } else {
      t = QString::fromStdString(Texto(*qryAlarmes, kColunasAlarmes[c].Campo));
    }
    auto* item = new QTableWidgetItem(t);
    if (nivel == 10) item->setBackground(QColor(Qt::yellow));
    if (nivel == 20) item->setBackground(QColor(255, 128, 0));
    if (nivel == 30) item->setBackground(QColor(Qt::red));
    // The grid takes ownership of the item and deletes the one it replaces, so a row can be
    // rewritten without clearing it first.
    grdAlarmesPendentes->setItem(linha, c, item);
  }
}

// Redraws the whole grid by walking the table, then puts the cursor back. The alarm actions act on
// the current record, so without that last step they would hit the last row drawn.
void TfrmRastreamentoVeiculoWeb::PreencherGradeAlarmes() {
  // Emptied before the table is tested, so a closed table leaves no old rows on display.
  grdAlarmesPendentes->setRowCount(0);
  if (!qryAlarmes || !qryAlarmes->Ativa()) return;
  const int atual = qryAlarmes->NumeroRegistro();
  const int n = qryAlarmes->QuantidadeRegistros();
  grdAlarmesPendentes->setRowCount(n);
  // Records count from 1 and grid rows from 0, so record 1 goes to row 0.
  for (int r = 1; r <= n; ++r) {
    qryAlarmes->IrParaRegistro(r);
    EscreverLinhaAlarme(r - 1);
  }
  if (atual > 0) qryAlarmes->IrParaRegistro(atual);
}

// Shows the current alarm's balloon on the map. The grid's click handler has already moved the
// table to the clicked row.
void TfrmRastreamentoVeiculoWeb::grdAlarmesPendentesCellClick() {
  if (!qryAlarmes || !qryAlarmes->Ativa() || qryAlarmes->Vazia()) return;
  const int64_t nivel = Inteiro(*qryAlarmes, "NIVEL_ALARME");
  // Anything other than 10 and 20 is drawn red, a missing level included.
  const char* cor = nivel == 10 ? "yellow" : nivel == 20 ? "orange" : "red";
  const int64_t codigo = Inteiro(*qryAlarmes, "CODIGO");
  const double lat = Inteiro(*qryAlarmes, "LATITUDE") / 1000000.0, lng = Inteiro(*qryAlarmes, "LONGITUDE") / 1000000.0;
  // Comes before the redraw below, because it may write a newly found address into the row, and
  // the grid should show it.
  const QString html = GetInfoAlarmeTexto();
  JS("addAlarme", Json::array({html.toStdString(), codigo, web::PosicaoJSON(lat, lng), cor}));
  PreencherGradeAlarmes();
}

// Builds the balloon's HTML for the current alarm, escaping the values taken from the table. As a
// side effect it stores an address it had to look up. On an exception it logs and returns what was
// put together so far, which is empty if the main block was not reached.
QString TfrmRastreamentoVeiculoWeb::GetInfoAlarmeTexto() {
  if (!qryAlarmes || !qryAlarmes->Ativa() || qryAlarmes->Vazia()) return {};
  std::string r;
  try {
    const auto e = [](const std::string& s) { return web::EscaparHTML(s); };
    const int64_t nivel = Inteiro(*qryAlarmes, "NIVEL_ALARME");
    const std::string logradouro = Aparado(Texto(*qryAlarmes, "LOGRADOURO"));
    std::string endereco;
    // Any text but the marker is taken as the known address, so no lookup is made for it.
    if (logradouro != kCliqueLogradouro) {
      endereco = "Logradouro: <b>" + e(logradouro) + "</b>";
    } else {
      // The base's answer has its values escaped already.
      endereco =
          GetEndereco(Inteiro(*qryAlarmes, "LATITUDE") / 1000000.0, Inteiro(*qryAlarmes, "LONGITUDE") / 1000000.0)
              .toStdString();
    }
    const tabelas::Valor& dh = qryAlarmes->ValorCampo("DATAHORA_ALARME");
    r = "<b>Alarme</b><br />Ocorrência: <b>" + e(Aparado(Texto(*qryAlarmes, "DESCRICAO"))) + "</b><br />" +
        "Nível: <b>" + e(TextoNivel(nivel).toStdString()) + "</b><br />" + "Data e Hora: <b>" +
        (dh.Nulo() ? std::string() : e(plataforma::FormatarDataHora("dd/mm hh:nn:ss", dh.ComoDecimal()))) +
        "</b><br />" + "Velocidade: <b>" + e(Aparado(Texto(*qryAlarmes, "VELOCIDADE"))) + "</b><br />" + endereco +
        "<br />";
    // Optional fields: one that is missing, null or blank adds no line.
    const std::pair<const char*, const char*> extras[] = {
        {"Motorista", "MOTORISTA"}, {"Observação", "OBSERVACAO"}, {"Instrução para o operador", "SCRIPT"}};
    for (const auto& [titulo, campo] : extras)
      if (const std::string v = Aparado(Texto(*qryAlarmes, campo)); !v.empty())
        r += std::string(titulo) + ": <b>" + e(v) + "</b>";
    // An empty answer is not stored. The marker then stays in the row, and the next click asks for
    // the address again.
    if (!endereco.empty() && logradouro == kCliqueLogradouro) {
      // The address found is kept in the row (shown again without asking) as the street reads,
      // without the line's markup and its escapes: the next balloon escapes it once more.
      qryAlarmes->Editar();
      qryAlarmes->DefinirValor("LOGRADOURO", tabelas::Valor(LogradouroSemMarcacao(endereco)));
      qryAlarmes->Gravar();
    }
  } catch (const std::exception& ex) {
    dm_.Log().AdicionarErroCritico(&ex, "GetInfoAlarme", false);
  }
  return QString::fromStdString(r);
}

// The number passed in is ignored: the answer is for the table's current record. The text is built
// before returning, so the future is already finished when the caller gets it.
QFuture<QString> TfrmRastreamentoVeiculoWeb::GetInfoAlarme(int) {
  return QtFuture::makeReadyFuture(GetInfoAlarmeTexto());
}

// Runs before the menu is shown and hides the two invalidate entries, which leaves the validate
// ones and the one that stops treatment.
void TfrmRastreamentoVeiculoWeb::pmAlarmesPopup() {
  miInvalidarAlarme->setVisible(false);
  miInvalidarTodosAlarmes->setVisible(false);
}

// Asks for the description and note that go with a finalisation. False means the operator
// cancelled, and the callers then stop before anything is sent.
bool TfrmRastreamentoVeiculoWeb::PedirJustificativa(const QString& descricao, const QString& observacao, QString& d,
                                                    QString& o) {
  // When Justificar is set it answers in place of the dialog, with the same arguments and result.
  if (Justificar) return Justificar(descricao, observacao, d, o);
  alarmes::TFrmJustificativaAlarme dlg(this);
  dlg.edtDescricao->setText(descricao);
  if (!observacao.trimmed().isEmpty()) dlg.edtObs->setPlainText(observacao);
  if (dlg.exec() != QDialog::Accepted) return false;
  d = dlg.GetDescricao();
  o = dlg.GetObservacao();
  return true;
}

// Finalises the current alarm: asks for the justification, calls the server, and only then removes
// the row, lowers the count and informs the other screens.
void TfrmRastreamentoVeiculoWeb::actTratarAlarmeExecute() {
  if (!qryAlarmes || !qryAlarmes->Ativa() || qryAlarmes->Vazia()) return;
  // Read before the dialog opens, since the table's cursor may stand elsewhere by the time it
  // closes.
  const int64_t codigo = Inteiro(*qryAlarmes, "CODIGO");
  const int empresa = static_cast<int>(Inteiro(*qryAlarmes, "CODIGOEMPRESA"));
  dm_.Log().Adicionar(fmt::format("Finalizar Alarme ({}) Veiculo ({}) Empresa ({})", codigo, CodigoVeiculo_, empresa),
                      false, {}, stDebug);
  try {
    const QString descricao = QString::fromStdString(Texto(*qryAlarmes, "DESCRICAO"));
    const QString observacaoLinha = QString::fromStdString(Texto(*qryAlarmes, "OBSERVACAO"));
    QString d, o;
    if (!PedirJustificativa(descricao, observacaoLinha, d, o)) return;
    // A description the operator left unchanged is sent as empty text; one that was edited is sent
    // in full.
    if (d == descricao) d.clear();
    // A blank note falls back to the one already in the row.
    if (o.trimmed().isEmpty()) o = observacaoLinha;
    dm_.Log().Adicionar("Enviando evento de finalização ao servidor", false, {}, stDebug);
    // Awaited: the row goes and the count drops only once the server took it; a refusal keeps
    // the row and shows the server's message.
    try {
      dm_.ServidorAlarme().FinalizarAlarme(codigo, empresa, d.toStdString(), o.toStdString(),
                                           StatusTratamentoAlarme.toStdString());
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actFinalizarAlarmeExecute", false);
      cliente::Mensagem(QString::fromUtf8(e.what()), this);
      return;
    }
    // The row is searched again by its code, because the dialog runs an event loop in which new
    // alarms can enter the table and move the cursor.
    if (qryAlarmes->Localizar("CODIGO", {tabelas::Valor(codigo)})) qryAlarmes->Excluir();
    std::erase(AlarmesPendentes, codigo);
    dm_.Log().Adicionar("Atualizando contagem", false, {}, stDebug);
    // From 3 alarms this gives 2 and treatment goes on. From 1 it gives 0, which leaves the mode
    // and closes the table; that is why the table is tested again below.
    AtualizarTotalAlarmes(TotalAlarmes - 1);
    dm_.Log().Adicionar("Atualizando contagem frmRastreamentoGeralWeb", false, {}, stDebug);
    // The alarms left are all held in treatment: none pending.
    if (TfrmRastreamentoGeralWeb* frota = Frota())
      frota->AtualizarAlarmesVeiculo(CodigoVeiculo_, CodigoOperacao, 0, TotalAlarmes);
    AvisarFinalizacaoOutrasTelas(TotalAlarmes, {codigo});
    if (qryAlarmes && qryAlarmes->Ativa()) {
      if (qryAlarmes->Vazia()) EsconderAbaAlarmes();
      CodigoAlarmeSelecionado = qryAlarmes->Vazia() ? 0 : Inteiro(*qryAlarmes, "CODIGO");
      PreencherGradeAlarmes();
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actFinalizarAlarmeExecute", false);
  }
}

// Finalises the vehicle's alarms in batches after one confirmation and one justification. The
// alarms come from a new query, not from the grid, so those the grid does not list are covered
// too.
void TfrmRastreamentoVeiculoWeb::actTratarTodosAlarmesExecute() {
  if (!qryAlarmes || !qryAlarmes->Ativa() || qryAlarmes->Vazia()) return;
  dm_.Log().Adicionar(fmt::format("Finalizando Todos os Alarmes do Veiculo ({})", CodigoVeiculo_), false, {}, stDebug);
  try {
    if (!PerguntarSimNao(QStringLiteral("Essa ação finalizará TODOS OS alarmes. Deseja continuar?"), this)) return;
    qryAlarmes->Primeiro();
    // The first row's description is offered as the text for the whole set.
    const QString descricao = QString::fromStdString(Texto(*qryAlarmes, "DESCRICAO"));
    QString d, o;
    if (!PedirJustificativa(descricao, QString(), d, o)) return;
    if (d == descricao) d.clear();
    const int empresa = static_cast<int>(Inteiro(*qryAlarmes, "CODIGOEMPRESA"));
    // Disabled once both questions are answered, so the returns above need not restore it. From
    // here the normal end and the catch both turn it back on.
    actTratarTodosAlarmes->setEnabled(false);
    TfrmAguarde espera(this);
    tabelas::Tabela lista("FinalizarTodosAlarmes.ListaAlarmes", dm_.RemoteAdapterAlarmes());
    lista.DefinirParametro("CODIGOUSUARIO", CodigoUsuario);
    lista.DefinirParametro("CODIGOEMPRESA", empresa);
    lista.DefinirParametro("CODIGOVEICULO", CodigoVeiculo_);
    lista.DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
    lista.DefinirParametro("CODIGOAVL", CodigoAVL_);
    lista.Abrir();
    const int total = lista.QuantidadeRegistros();
    espera.Mostrar(total);
    int feitos = 0;
    std::vector<int64_t> finalizados;
    sdb::ListaAvisoNovosAlarmes lote;
    // The loop header does not advance: Proximo is called in the body before the batch test, so
    // that Eof is already known when the last alarm joins its batch.
    for (lista.Primeiro(); !lista.Eof();) {
      auto& a = lote.Add();
      a.CodigoVeiculo = CodigoVeiculo_;
      a.CodigoDispositivo = CodigoAVL_;
      a.CodigoOperacao = CodigoOperacao;
      a.CodigoEmpresa = empresa;
      a.CodigoAlarmeVeiculo = Inteiro(lista, "CODIGO");
      a.CodigoAlarmeEvento = static_cast<int>(Inteiro(lista, "CODIGOALARMEEVENTO"));
      a.Prioridade = static_cast<int>(Inteiro(lista, "PRIORIDADE"));
      a.NivelAcesso = static_cast<int>(Inteiro(lista, "NIVEL_ACESSO"));
      // The flags travel as the alarm event's own 'T'/'F' texts: the server lowers the counters of
      // the screens they name.
      a.NotificarRastVeiculos = Texto(lista, "NOTIFICAR_RAST_GERAL");
      a.NotificarRastSetores = Texto(lista, "NOTIFICAR_RAST_SETORES");
      lista.Proximo();
      // Sends at 100 alarms or at the end of the list. 250 alarms go as 100, 100 and 50; 200 go as
      // 100 and 100, with no empty batch after them.
      if (lote.GetCount() == 100 || lista.Eof()) {
        // Counted before the call, so the message includes the batch being sent: for 250 alarms it
        // reads 100, 200, then 250.
        feitos += lote.GetCount();
        const QString mensagem = QStringLiteral("Aguarde... finalizando %1 de %2 alarmes").arg(feitos).arg(total);
        espera.SetMensagem(mensagem);
        if (OnLoteAlarmes) OnLoteAlarmes(lote.GetCount(), mensagem);
        // A failure leaves the loop for the catch at the end, so the batches after it are not
        // sent.
        dm_.ServidorAlarme().FinalizarTodosAlarmes(d.toStdString(), o.toStdString(), &lote,
                                                   StatusTratamentoAlarme.toStdString());
        // Codes are collected after the server took the batch and before Clear empties it.
        for (int k = 0; k < lote.GetCount(); ++k) finalizados.push_back(lote.GetItems(k)->CodigoAlarmeVeiculo);
        // For 250 alarms the count goes 150, 50, 0. The final 0 ends treatment, which closes
        // qryAlarmes.
        AtualizarTotalAlarmes(total - feitos);
        lote.Clear();
      }
    }
    espera.Esconder();
    actTratarTodosAlarmes->setEnabled(true);
    // The table may already be closed by the count reaching 0. It is still open when, for example,
    // the server's list came back empty and no batch ran; its rows are then removed here.
    if (qryAlarmes && qryAlarmes->Ativa()) {
      while (!qryAlarmes->Vazia()) {
        qryAlarmes->Primeiro();
        qryAlarmes->Excluir();
      }
    }
    AlarmesPendentes.clear();
    grdAlarmesPendentes->setRowCount(0);
    EsconderAbaAlarmes();
    if (TfrmRastreamentoGeralWeb* frota = Frota()) frota->AtualizarAlarmesVeiculo(CodigoVeiculo_, CodigoOperacao, 0, 0);
    AvisarFinalizacaoOutrasTelas(0, finalizados);
  } catch (const std::exception& e) {
    actTratarTodosAlarmes->setEnabled(true);
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoVeiculoWeb.actFinalizarTodosAlarmesExecute", false);
  }
}

// Takes in a newly reported alarm: adds it to the table and grid during treatment, then shows the
// alert and plays the sound if asked for. The total on the label is not changed here.
void TfrmRastreamentoVeiculoWeb::MontarAlarmes(const sdb::TAlarme& a) {
  try {
    // A code seen before is dropped entirely, with no second row, window or sound.
    if (std::find(AlarmesPendentes.begin(), AlarmesPendentes.end(), a.Codigo) != AlarmesPendentes.end()) return;
    if (ModoTratamentoAlarmes && qryAlarmes && qryAlarmes->Ativa()) {
      try {
        qryAlarmes->Acrescentar();
        qryAlarmes->DefinirValor("CODIGO", tabelas::Valor(a.Codigo));
        qryAlarmes->DefinirValor("DESCRICAO", tabelas::Valor(a.Descricao));
        qryAlarmes->DefinirValor("COR", tabelas::Valor(a.Cor));
        // The speed arrives as text. atoi reads the leading digits, so "80" gives 80 and an empty
        // text gives 0.
        qryAlarmes->DefinirValor("VELOCIDADE", tabelas::Valor(static_cast<int64_t>(std::atoi(a.Velocidade.c_str()))));
        qryAlarmes->DefinirValor("LONGITUDE", tabelas::Valor(static_cast<int64_t>(a.Longitude)));
        qryAlarmes->DefinirValor("LATITUDE", tabelas::Valor(static_cast<int64_t>(a.Latitude)));
        qryAlarmes->DefinirValor("SINALGPS", tabelas::Valor(static_cast<int64_t>(a.SinalGPS)));
        // The alarm's priority becomes the row's level, which the grid and the balloon compare
        // with 10, 20 and 30.
        qryAlarmes->DefinirValor("NIVEL_ALARME", tabelas::Valor(static_cast<int64_t>(a.Prioridade)));
        qryAlarmes->DefinirValor("DATAHORA_ALARME", tabelas::Valor(a.DataHora));
        // Without an address the row gets the marker, so a click on it looks the address up.
        qryAlarmes->DefinirValor("LOGRADOURO",
                                 tabelas::Valor(a.Logradouro.empty() ? std::string(kCliqueLogradouro) : a.Logradouro));
        qryAlarmes->Gravar();
      } catch (...) {
        // Takes the table out of its unfinished insert before the error goes on to the outer
        // catch; later reads would otherwise meet a half-filled record.
        qryAlarmes->Cancelar();
        throw;
      }
      // The new row joins the grid where the table's order put it; the rows shown stay as they are.
      const int linha = std::clamp(qryAlarmes->NumeroRegistro() - 1, 0, grdAlarmesPendentes->rowCount());
      grdAlarmesPendentes->insertRow(linha);
      EscreverLinhaAlarme(linha);
    }
    // The alert window and the sound follow the user's vehicle-event option, with the fleet
    // screen's sound caches (the operation's sound that of the vehicle's row).
    if (dm_.EventosVeiculos()) {
      TfrmRastreamentoGeralWeb* frota = Frota();
      if (a.Alerta) {
        auto* alerta = new alarmes::TfrmAlertaAlarme(this, dm_);
        alerta->FCodigoOperacao = a.CodigoOperacao;
        // As the fleet screen shows it: the description and the driver, the vehicle as caption.
        alerta->AdicionarAlarmeGeral(frota, a.CodigoVeiculo, QString::fromStdString(a.Descricao),
                                     QString::fromStdString(a.Motorista), QString::fromStdString(a.Veiculo));
      }
      if (a.Ringar && frota) {
        const TfrmRastreamentoGeralWeb::TLinhaVeiculo* l = frota->Linha(a.CodigoVeiculo);
        frota->TocarSomAlarme(a.CodigoAlarmeEvento, l ? l->CodigoOperacao : a.CodigoOperacao, a.Prioridade);
      }
    }
    // Recorded last: an alarm whose handling threw is not in the list, so it is not taken for a
    // duplicate if it is delivered again.
    AlarmesPendentes.push_back(a.Codigo);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "Erro em MontarAlarmes", false);
  }
}

}  // namespace cliente
