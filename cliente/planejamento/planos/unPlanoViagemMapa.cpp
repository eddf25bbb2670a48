/*
 * Runs the map tab of the travel-plan editor: it keeps the plan's posts, fences and routes in
 * memory, draws them on an embedded web page and writes them back to the editor's tables. Carregar
 * fills the lists from the tables and Enviar sends them to the page once it is ready. Afterwards
 * the page reports numbered events through AoEstado, while the menu actions change the lists and
 * call the page through Chamar. New and edited items reach the tables when the Salvar methods run,
 * but deletions go to them at once. InstalarMapaPlano connects these methods to the editor's
 * callbacks.
 */
#include "cliente/planejamento/planos/unPlanoViagemMapa.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "cliente/base/uTextosCoordenadas.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/planejamento/planos/unCercaEletronicaEdita.h"
#include "cliente/planejamento/planos/unPlanoViagemBrowse.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "cliente/planejamento/planos/unReferenciasSelecionar.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uCorrecaoPagina.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/ini.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

namespace {

// The zoom a post chosen in the list is shown at.
constexpr int kZoomPosto = 17;

// Null reads as 0 here, so a caller that must tell null from a stored 0, such as PostoDe with its
// colours, has to test Nulo() first.
long long Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro()); }
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
// Degrees to the whole millionths the tables keep. Rounding matters because the product can fall
// just under the integer: 46633307.9999 still gives 46633308, where truncation would move the
// coordinate a little on a save.
long long Micro(double graus) { return std::llround(graus * 1000000.0); }
std::string TF(bool v) { return v ? "T" : "F"; }
// A script code as its row keeps it: none is null; a temporary one waits for the fix-up after
// the apply (the field keeps what it had); a saved one is written as it is.
void DefinirScript(Tabela& t, const char* campo, long long codigo) {
  if (codigo == 0)
    t.DefinirValor(campo, Valor());
  else if (codigo > 0)
    t.DefinirValor(campo, Valor(codigo));
}

// A colour kept as text (fences, a route's line): a Windows value in decimal, "$" and hex, an
// HTML "#rrggbb" or one of the colour names; yellow when it is none of them.
long long LerCor(const std::string& texto) {
  // Whatever the notation, the result is a number with red in the low byte: "255", "$0000FF",
  // "#FF0000" and "clRed" all give 0x0000FF.
  const QString t = QString::fromStdString(texto).trimmed();
  bool ok = false;
  if (t.startsWith('$')) {
    const long long v = t.mid(1).toLongLong(&ok, 16);
    if (ok) return v & 0xFFFFFF;
  } else if (t.startsWith('#') && t.size() == 7) {
    const long long rgb = t.mid(1).toLongLong(&ok, 16);
    // HTML puts red first, so the outer bytes are swapped and green stays in the middle: "#FF8000"
    // becomes 0x0080FF.
    if (ok) return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  } else {
    const long long v = t.toLongLong(&ok);
    // The mask keeps the low 24 bits, so a negative number still yields a colour: -1 becomes
    // 0xFFFFFF.
    if (ok) return v & 0xFFFFFF;
    static const std::pair<const char*, long long> nomes[] = {
        {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
        {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF}};
    for (const auto& [nome, valor] : nomes)
      if (t.compare(nome, Qt::CaseInsensitive) == 0) return valor;
  }
  // Also reached by a "$" text whose digits are not hex and by a "#" text that is not seven
  // characters long.
  return 0x00FFFF;
}

// Each point goes out as a [latitude, longitude] pair, the order LerPontos reads back. The tables
// hold the same values as Y and X.
QJsonArray JsonPontos(const std::vector<std::array<double, 2>>& pontos) {
  QJsonArray r;
  for (const auto& p : pontos) r.append(QJsonArray{p[0], p[1]});
  return r;
}

// Entries that are not a pair of numbers are skipped silently, so the result can be shorter than
// what the page sent, and a value that is no array gives an empty list. Callers therefore check
// the size or emptiness before they replace stored points.
std::vector<std::array<double, 2>> LerPontos(const QJsonValue& v) {
  std::vector<std::array<double, 2>> r;
  for (const auto& p : v.toArray()) {
    const QJsonArray a = p.toArray();
    if (a.size() == 2 && a[0].isDouble() && a[1].isDouble()) r.push_back({a[0].toDouble(), a[1].toDouble()});
  }
  return r;
}

}  // namespace

// Returns an empty text when the points are acceptable, otherwise the message to show. Exactly
// kMaxVerticesCerca points still pass; one more is refused. FecharCerca and the "vertices" event
// both use it, and routes are not subject to it.
QString RegraVerticesCerca(const std::vector<std::array<double, 2>>& pontos) {
  if (static_cast<int>(pontos.size()) > kMaxVerticesCerca)
    return "Não é possível criar um novo ponto. O número de pontos ultrapassou o limite permitido.";
  if (pontos.empty()) return {};
  // The size limit is on each side of the bounding box, in degrees, not on a length along the
  // ground: latitudes -23.50 and -23.10 span 0.40 whatever the vertices between them do.
  double minLat = pontos[0][0], maxLat = minLat, minLng = pontos[0][1], maxLng = minLng;
  for (const auto& p : pontos) {
    minLat = std::min(minLat, p[0]);
    maxLat = std::max(maxLat, p[0]);
    minLng = std::min(minLng, p[1]);
    maxLng = std::max(maxLng, p[1]);
  }
  if (maxLat - minLat > kDistanciaMaximaCerca || maxLng - minLng > kDistanciaMaximaCerca)
    return "Não é possível criar um novo ponto. A distância Ultrapassou o limite do tamanho permitido.";
  return {};
}

// The editor is the QObject parent and so deletes this object. Both arguments are kept as
// references, so dm has to outlive it too.
TPlanoViagemMapa::TPlanoViagemMapa(TfrmPlanoViagemEdita& editor, TdmPrincipal& dm)
    : QObject(&editor), editor_(editor), dm_(dm) {
  setObjectName("PlanoViagemMapa");
  Montar();
}

TPlanoViagemMapa::~TPlanoViagemMapa() = default;

QWidget* TPlanoViagemMapa::JanelaDona() { return &editor_; }

// With Modo 2 the plan is shown but creating, deleting and moving items is refused. The edit
// dialogs still open, with HabilitarCampos(false).
bool TPlanoViagemMapa::Visualizacao() const { return editor_.Modo == 2; }

void TPlanoViagemMapa::Montar() {
  QWidget* aba = editor_.tsMapa;
  editor_.pgcPlano->setTabText(editor_.pgcPlano->indexOf(aba), "PCs/RTs/CEs");
  auto* v = new QVBoxLayout(aba);
  v->setContentsMargins(0, 0, 0, 0);
  auto* topo = new QHBoxLayout;
  const auto combo = [&](const char* nome, const char* rotulo) {
    auto* c = new QComboBox(aba);
    c->setObjectName(nome);
    c->setMinimumWidth(160);
    topo->addWidget(new QLabel(rotulo, aba));
    topo->addWidget(c);
    return c;
  };
  cbPontos = combo("cbPontos", "Pontos Virtuais");
  cbCercas = combo("cbCercas", "Cercas Eletrônicas");
  cbRotas = combo("cbRotas", "Rotas");
  topo->addStretch();
  v->addLayout(topo);

  // Without a page folder no browser is created and the tab keeps only its combos, actions and
  // labels. This is why the methods that talk to the page test wbMapa first.
  const auto pasta = web::PastaPaginas(dm_.GetUrlPaginasWeb(), &dm_.Log());
  if (pasta) {
    // If the correction object is of another kind, the cast gives null, correcao_ stays empty and
    // the container receives a null pointer.
    if (auto* areas = dynamic_cast<web::TAreasCorrecaoGoogle*>(dm_.Correcao()))
      correcao_ = std::make_unique<web::TCorrecaoPagina>(*areas);
    // The container gets a raw pointer to what correcao_ owns, so correcao_ must be made first and
    // must not be replaced while the container lives.
    container_ = std::make_unique<web::TExternalContainer>(this, correcao_.get(), &dm_.CanalTCP_DB(), &dm_.Log());
    auto ini = dm_.AbrirArquivoConfiguracao();
    wbMapa = new web::PaginaMapa(*pasta, web::LerFontesTiles(*ini), &dm_.Log(), container_->External(), aba);
    wbMapa->setObjectName("GIS");
    v->addWidget(wbMapa, 1);
    connect(wbMapa, &web::PaginaMapa::estadoAlterado, this, [this] { AoEstado(); });
    // The clicked position is stored before anything else because miCriarPCClick and the address
    // finder read PontoAtual later, when the mouse has already moved onto the menu. AjustarMenu
    // has to run before popup so that the menu opens with the actions that fit what lies under the
    // click.
    connect(wbMapa, &web::PaginaMapa::menuContexto, this, [this](double lat, double lng) {
      PontoAtual = std::make_pair(lat, lng);
      AjustarMenu();
      pmPonto->popup(QCursor::pos());
    });
    // Loading starts only after the signals are connected, so the page's first states are not
    // missed.
    wbMapa->Carregar("frmPlanoViagemMapa", 'V');
  } else {
    v->addStretch(1);
  }
  auto* rodape = new QHBoxLayout;
  PainelLon = new QLabel("Lon: ", aba);
  PainelLon->setObjectName("PainelLon");
  PainelLat = new QLabel("Lat: ", aba);
  PainelLat->setObjectName("PainelLat");
  rodape->addWidget(PainelLon);
  rodape->addWidget(PainelLat);
  rodape->addStretch();
  v->addLayout(rodape);

  // The menu and its actions (their keys work anywhere on the tab).
  pmPonto = new QMenu(aba);
  pmPonto->setObjectName("pmPonto");
  const auto acao = [&](const char* nome, const QString& texto, QKeySequence tecla = {}) {
    auto* a = new QAction(texto, aba);
    a->setObjectName(nome);
    if (!tecla.isEmpty()) {
      a->setShortcut(tecla);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // The shortcut context works through the widget an action belongs to. Without this line the
    // keys would depend on the menu alone and not work from the tab.
    aba->addAction(a);
    return a;
  };
  miCriarPC = acao("miCriarPC", "Criar Ponto de &Controle Virtual", QKeySequence(Qt::Key_F7));
  miApagarPonto = acao("miApagarPonto", "Apagar Ponto de Controle Virtual");
  miEditar = acao("miEditar", "Editar Ponto de Controle Virtual");
  actInserirReferencias = acao("actInserirReferencias", "Inserir Referências");
  actInserirClientes = acao("actInserirClientes", "Inserir Clientes");
  actApagarCercaSelecionada =
      acao("actApagarCercaSelecionada", "Apagar cerca(s) selecionada(s)", QKeySequence(Qt::Key_Delete));
  actLocalizar = acao("actLocalizar", "Localizar Rua/Avenida/Cidade/Trajeto");
  actCriarCercaEletronica = acao("actCriarCercaEletronica", "Criar cerca eletrônica");
  actCriarCercaEletronica->setCheckable(true);
  actFecharCerca = acao("actFecharCerca", "Fechar cerca eletrônica");
  actCancelarCerca = acao("actCancelarCerca", "Cancelar cerca", QKeySequence(Qt::CTRL | Qt::Key_Q));
  actLimparUltimoVertice = acao("actLimparUltimoVertice", "Limpar último vértice");
  actLimparCercas = acao("actLimparCercas", "Limpar cercas eletrônicas");
  actMoverCerca = acao("actMoverCerca", "Mover cerca");
  actEditarPontos = acao("actEditarPontos", "Editar pontos cerca", QKeySequence(Qt::Key_F10));
  actEditarPontos->setCheckable(true);
  actEditarCerca = acao("actEditarCerca", "Editar cerca");
  actCriarRota = acao("actCriarRota", "Criar Rota");
  actCriarRota->setCheckable(true);
  actFecharRota = acao("actFecharRota", "Finalizar Rota");
  actCancelarRota = acao("actCancelarRota", "Cancelar Rota");
  actEditarPontosRTs = acao("actEditarPontosRTs", "Editar pontos Rota");
  actEditarPontosRTs->setCheckable(true);
  actEditarRota = acao("actEditarRota", "Editar Rota");
  actApagarRotaSelecionada = acao("actApagarRotaSelecionada", "Apagar Rota(s) Selecionada(s)");
  // The address finder is another family's screen, made by the factory when the program has it.
  actLocalizar->setEnabled(TfrmFormSkinMDI::ClasseRegistrada("TfrmLocalizarLogradouros"));
  pmPonto->addActions({miCriarPC, miApagarPonto, miEditar});
  pmPonto->addSeparator();
  pmPonto->addActions({actInserirReferencias, actInserirClientes, actApagarCercaSelecionada, actLocalizar});
  pmPonto->addSeparator();
  pmPonto->addActions({actCriarCercaEletronica, actFecharCerca, actCancelarCerca, actLimparUltimoVertice,
                       actLimparCercas, actMoverCerca, actEditarPontos, actEditarCerca});
  pmPonto->addSeparator();
  pmPonto->addActions(
      {actCriarRota, actFecharRota, actCancelarRota, actEditarPontosRTs, actEditarRota, actApagarRotaSelecionada});

  connect(miCriarPC, &QAction::triggered, this, [this] { miCriarPCClick(); });
  for (QAction* a : {actInserirReferencias, actInserirClientes})
    connect(a, &QAction::triggered, this, [this, a] { actInserirReferenciasExecute(a); });
  connect(miEditar, &QAction::triggered, this, [this] { miEditarClick(); });
  connect(actLocalizar, &QAction::triggered, this, [this] { actLocalizarLocalidadesExecute(); });
  connect(miApagarPonto, &QAction::triggered, this, [this] { miApagarPontoClick(); });
  // Both drawing actions are connected to toggled, not triggered, so that a setChecked from code
  // also starts or cancels the drawing. Code that must change the check mark without telling the
  // page has to use a QSignalBlocker.
  connect(actCriarCercaEletronica, &QAction::toggled, this, [this](bool v) { IniciarDesenho(true, v); });
  connect(actCriarRota, &QAction::toggled, this, [this](bool v) { IniciarDesenho(false, v); });
  connect(actFecharCerca, &QAction::triggered, this, [this] { Chamar("fecharDesenho", {}); });
  connect(actFecharRota, &QAction::triggered, this, [this] { Chamar("fecharDesenho", {}); });
  // Cancelling only clears the check mark; the toggled signal then runs IniciarDesenho(true,
  // false), which sends cancelarDesenho.
  connect(actCancelarCerca, &QAction::triggered, this, [this] { actCriarCercaEletronica->setChecked(false); });
  connect(actCancelarRota, &QAction::triggered, this, [this] { actCriarRota->setChecked(false); });
  connect(actLimparUltimoVertice, &QAction::triggered, this, [this] { Chamar("limparUltimoVertice", {}); });
  connect(actLimparCercas, &QAction::triggered, this, [this] { LimparCercas(); });
  connect(actApagarCercaSelecionada, &QAction::triggered, this, [this] { ApagarCercasSelecionadas(); });
  connect(actApagarRotaSelecionada, &QAction::triggered, this, [this] { ApagarRotasSelecionadas(); });
  connect(actEditarCerca, &QAction::triggered, this, [this] { EditarCerca(cercaAtual_); });
  connect(actEditarRota, &QAction::triggered, this, [this] { EditarRota(rotaAtual_); });
  // The shape edited is the one last found under the context menu, as AjustarMenu stored it in
  // cercaAtual_ or rotaAtual_. If that id is no longer in the list, the page is told false and
  // editing is not switched on.
  const auto vertices = [this](bool cerca, bool ligar) {
    const long long id = cerca ? cercaAtual_ : rotaAtual_;
    auto* f = Forma(cerca ? Cercas : Rotas, id);
    verticesAntes_ = f ? f->Pontos : std::vector<std::array<double, 2>>{};
    Chamar("editarVertices", {cerca ? "cerca" : "rota", static_cast<double>(id), ligar && f != nullptr});
  };
  // The lambda is captured by value because it is a local of Montar, while the connection lives on
  // after Montar returns.
  connect(actEditarPontos, &QAction::toggled, this, [vertices](bool v) { vertices(true, v); });
  connect(actEditarPontosRTs, &QAction::toggled, this, [vertices](bool v) { vertices(false, v); });
  // The combos use activated, which fires only on a choice by the user. Refilling them in
  // PreencherCombos or setting the text in miEditarClick therefore does not move the map.
  connect(cbPontos, qOverload<int>(&QComboBox::activated), this, [this] { cbPontosChange(); });
  connect(cbCercas, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (i >= 0 && i < static_cast<int>(Cercas.size()))
      Chamar("zoomShape", {"cerca", static_cast<double>(cbCercas->itemData(i).toLongLong())});
  });
  connect(cbRotas, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (i >= 0 && i < static_cast<int>(Rotas.size()))
      Chamar("zoomShape", {"rota", static_cast<double>(cbRotas->itemData(i).toLongLong())});
  });
  // Changing the editor's tab ends fence moving and vertex editing.
  connect(editor_.pgcPlano, &QTabWidget::currentChanged, this, [this] {
    // Clearing the check mark emits toggled, which sends editarVertices with false to the page.
    if (actEditarPontos->isChecked()) actEditarPontos->setChecked(false);
  });
}

// ---- the page

void TPlanoViagemMapa::Chamar(const char* funcao, const QJsonArray& argumentos) {
  // The call is asynchronous and a failure is only logged. Callers therefore change the lists
  // without waiting, and the lists, not the page, are what gets saved.
  if (!wbMapa) return;
  // The function name is copied into the handler because it may run after the caller's char
  // pointer has gone. Passing this as the context drops the handler if the map object is destroyed
  // first.
  wbMapa->Chamar(funcao, QString::fromUtf8(QJsonDocument(argumentos).toJson(QJsonDocument::Compact)))
      .onFailed(this, [this, nome = QString(funcao)](const web::EErroPagina& e) {
        dm_.Log().Adicionar(("PlanoViagemMapa." + nome + ": " + e.what()).toStdString(), false);
        return QString();
      });
}

void TPlanoViagemMapa::ChamarPagina(const std::string& funcao, const nlohmann::json& argumentos) {
  if (!wbMapa) return;
  const QString nome = QString::fromStdString(funcao);
  // The entry for callers outside this class, who build their arguments with nlohmann::json. They
  // are sent as given, so the caller supplies the same array of arguments that Chamar would
  // serialise.
  wbMapa->Chamar(nome, QString::fromStdString(argumentos.dump()))
      .onFailed(this, [this, nome](const web::EErroPagina& e) {
        dm_.Log().Adicionar(("PlanoViagemMapa." + nome + ": " + e.what()).toStdString(), false);
        return QString();
      });
}

QJsonObject TPlanoViagemMapa::JsonPosto(const TPostoPlano& p) const {
  // JSON numbers are doubles, so ids are converted here and cast back to long long when an event
  // returns them. Integers up to 2^53 in size survive this exactly, temporary negative ones
  // included.
  return {{"id", static_cast<double>(p.Codigo)},
          {"descricao", QString::fromStdString(p.Descricao)},
          {"lat", p.Latitude},
          {"lng", p.Longitude},
          {"raio", p.Raio},
          {"corPonto", QString::fromStdString(CorHtmlDeBGR(p.CorPonto))},
          {"corFonte", QString::fromStdString(CorHtmlDeBGR(p.CorFonte))}};
}

QJsonObject TPlanoViagemMapa::JsonCerca(const TFormaPlano& c) const {
  return {{"id", static_cast<double>(c.Id)},
          {"descricao", QString::fromStdString(c.Descricao)},
          {"cor", QString::fromStdString(CorHtmlDeBGR(c.Cor))},
          {"corFonte", QString::fromStdString(CorHtmlDeBGR(c.CorFonte))},
          {"pontos", JsonPontos(c.Pontos)}};
}

QJsonObject TPlanoViagemMapa::JsonRota(const TFormaPlano& r) const {
  // A route is a fence object plus two keys, so a key added to or renamed in JsonCerca changes
  // both kinds.
  QJsonObject o = JsonCerca(r);
  o["corBorda"] = QString::fromStdString(CorHtmlDeBGR(r.CorBorda));
  o["largura"] = r.Largura;
  return o;
}

void TPlanoViagemMapa::Enviar() {
  // Before the page is ready this does nothing and loses nothing: the data stays in the lists, and
  // AtivarBrowser calls here again.
  if (!wbMapa || !wbMapa->Pronta()) return;
  QJsonArray postos, cercas, rotas;
  for (const auto& p : Postos) postos.append(JsonPosto(p));
  for (const auto& c : Cercas) cercas.append(JsonCerca(c));
  for (const auto& r : Rotas) rotas.append(JsonRota(r));
  const QJsonObject plano{{"postos", postos}, {"cercas", cercas}, {"rotas", rotas}, {"visualizacao", Visualizacao()}};
  // The whole plan travels as one argument, an object inside a one-element array. desenhos_ counts
  // only the loads the page completed; a failed one goes to the log.
  wbMapa->Chamar("carregarCamadas", QString::fromUtf8(QJsonDocument(QJsonArray{plano}).toJson(QJsonDocument::Compact)))
      .then(this, [this](const QString&) { ++desenhos_; })
      .onFailed(this, [this](const web::EErroPagina& e) {
        dm_.Log().AdicionarErroCritico(&e, "PlanoViagemMapa.carregarCamadas", false);
      });
}

// If the last event handled was 40 and the counter were kept, events 1 to 40 of the reloaded page
// would be dropped by AoEstado as already seen. The page also starts without shapes, so the whole
// plan is sent again.
void TPlanoViagemMapa::AtivarBrowser(const QString&) {
  // A page that reloaded numbers its events from the start again.
  ultimoEvento_ = 0;
  Enviar();
}

void TPlanoViagemMapa::AoEstado() {
  const auto& e = wbMapa->Estado();
  if (e.PosicaoMouse) {
    PainelLon->setText("Lon: " + QString::fromStdString(FormatarLongitude(e.PosicaoMouse->second)));
    PainelLat->setText("Lat: " + QString::fromStdString(FormatarLatitude(e.PosicaoMouse->first)));
  }
  // A state without a click keeps the earlier point, so PontoAtual is always the last place
  // clicked, if there was one.
  if (e.PontoClicado) PontoAtual = e.PontoClicado;
  const QJsonObject evento = QJsonDocument::fromJson(e.Campo("evento").toUtf8()).object();
  const int seq = evento.value("seq").toInt();
  // A state can be reported again with the same event still in it, for example when only the mouse
  // moved; the number keeps it from being handled twice. A state with no event reads as 0 and
  // stops here too, so the page's numbers have to start at 1.
  if (seq <= ultimoEvento_) return;
  ultimoEvento_ = seq;
  fila_.push_back(evento);
  // A dialog one event opens lets the next ones in: they wait for it.
  if (tratando_) return;
  // While a handler has a dialog open, its event loop can call AoEstado again. That inner call
  // only queues its event and returns; this outer loop handles it once the dialog closes, so
  // events keep their order and dialogs do not stack.
  tratando_ = true;
  while (!fila_.empty()) {
    const QJsonObject proximo = fila_.front();
    fila_.pop_front();
    // An exception must not leave the loop: tratando_ would stay true and each later event would
    // be queued but never handled.
    try {
      TratarEvento(proximo);
    } catch (const std::exception& x) {
      dm_.Log().AdicionarErroCritico(&x, "PlanoViagemMapa.TratarEvento", false);
    }
  }
  tratando_ = false;
}

// The page has already applied the change it reports. This method brings the lists into line with
// it, or, where the new vertices are refused, has the page draw the stored shape again.
void TPlanoViagemMapa::TratarEvento(const QJsonObject& evento) {
  const QString tipo = evento.value("tipo").toString();
  if (tipo == "recusado") {
    const QString motivo = evento.value("motivo").toString();
    Mensagem(motivo == "limite"
                 ? "Não é possível criar um novo ponto. O número de pontos ultrapassou o limite permitido."
                 : "Não é possível criar um novo ponto. A distância Ultrapassou o limite do tamanho permitido.");
  } else if (tipo == "fechado") {
    const auto pontos = LerPontos(evento.value("pontos"));
    if (evento.value("desenho").toString() == "rota")
      FecharRota(pontos);
    else
      FecharCerca(pontos);
  } else if (tipo == "cancelado") {
    // The page has already ended the drawing. Without the blockers, clearing the marks would emit
    // toggled and send cancelarDesenho back to it.
    const QSignalBlocker b1(actCriarCercaEletronica), b2(actCriarRota);
    actCriarCercaEletronica->setChecked(false);
    actCriarRota->setChecked(false);
  } else if (tipo == "movido" && !Visualizacao()) {
    const long long id = static_cast<long long>(evento.value("id").toDouble());
    const auto pontos = LerPontos(evento.value("pontos"));
    if (evento.value("alvo").toString() == "posto") {
      auto* p = PostoPorCodigo(id);
      // A post is moved by exactly one point. The new position stays in Postos until SalvarPostos
      // writes it.
      if (p && pontos.size() == 1) {
        p->Latitude = pontos[0][0];
        p->Longitude = pontos[0][1];
      }
    } else if (auto* c = Forma(Cercas, id); c && pontos.size() == c->Pontos.size()) {
      // A move keeps the number of vertices, so a list of another length, such as one LerPontos
      // had to shorten, is ignored and the stored points remain.
      c->Pontos = pontos;
    }
  } else if (tipo == "vertices" && !Visualizacao()) {
    const long long id = static_cast<long long>(evento.value("id").toDouble());
    const bool cerca = evento.value("alvo").toString() != "rota";
    auto* f = Forma(cerca ? Cercas : Rotas, id);
    if (!f) return;
    const auto pontos = LerPontos(evento.value("pontos"));
    const QString falha = cerca ? RegraVerticesCerca(pontos) : QString();
    // An empty list is refused without a message, for routes as well, so a shape never loses its
    // points through an unreadable event. In both refused cases f still holds the old points,
    // which is what makes the redraw an undo.
    if (!falha.isEmpty() || pontos.empty()) {
      // The edit that breaks a rule is undone on the page.
      if (!falha.isEmpty()) Mensagem(falha);
      Chamar(cerca ? "atualizarCerca" : "atualizarRota", {cerca ? JsonCerca(*f) : JsonRota(*f)});
      return;
    }
    f->Pontos = pontos;
  } else if (tipo == "duploClique") {
    // A double click opens the editor only for a fence and only when the plan can be changed.
    const QJsonObject sob = evento.value("sob").toObject();
    if (!Visualizacao() && sob.value("tipo").toString() == "cerca")
      EditarCerca(static_cast<long long>(sob.value("id").toDouble()));
  }
}

// ---- loading

void TPlanoViagemMapa::Carregar() {
  // Everything is rebuilt from the editor's tables, so changes in the lists that were not saved
  // are lost. The tables must already be open and hold the plan.
  Programacoes.clear();
  Postos.clear();
  Cercas.clear();
  Rotas.clear();
  auto& pv = *editor_.qryPontosVirtuais;
  for (pv.Primeiro(); !pv.Eof(); pv.Proximo()) {
    TPostoMapa p;
    // The row's marker is kept so that saving and deleting find this same row again, even when its
    // code is not a positive one that could be searched for.
    p.Linha = pv.MarcadorAtual();
    p.Codigo = Inteiro(pv.ValorCampo("CODIGO"));
    p.Descricao = Texto(pv.ValorCampo("DESCRICAO"));
    p.Longitude = Inteiro(pv.ValorCampo("LONGITUDE")) / 1000000.0;
    p.Latitude = Inteiro(pv.ValorCampo("LATITUDE")) / 1000000.0;
    p.Raio = static_cast<int>(Inteiro(pv.ValorCampo("RAIO")));
    // A missing, zero or negative radius becomes 25, the same default PostoDe uses.
    if (p.Raio <= 0) p.Raio = 25;
    p.CorPonto = Inteiro(pv.ValorCampo("CORPONTO"));
    p.CorFonte = Inteiro(pv.ValorCampo("CORFONTE"));
    p.ScriptEntrada = Inteiro(pv.ValorCampo("CODIGOSCRIPTENTRADA"));
    p.ScriptSaida = Inteiro(pv.ValorCampo("CODIGOSCRIPTSAIDA"));
    p.PontoParada = Texto(pv.ValorCampo("PONTOPARADA")) == "T";
    p.CheckPoint = Texto(pv.ValorCampo("CHECKPOINT")) == "T";
    p.NotificarEntradaSaida = Texto(pv.ValorCampo("NOTIFICACAO_ENTRADASAIDA")) == "T";
    p.Observacao = Texto(pv.ValorCampo("OBSERVACAO"));
    p.Tipo = Texto(pv.ValorCampo("TIPO"));
    if (p.Tipo.empty()) p.Tipo = "P";
    p.CodigoTipo = Inteiro(pv.ValorCampo("CODIGOTIPO"));
    // No parameter is set on the shift and schedule tables, so this relies on them showing only
    // the rows of the post pv stands on. They have to be read inside the loop, before pv moves on.
    auto& turnos = *editor_.qryPlanosTurnos;
    if (turnos.Ativa() && !turnos.Vazia()) {
      turnos.Primeiro();
      p.Duracao = static_cast<int>(Inteiro(turnos.ValorCampo("DURACAO")));
      p.Frequencia = static_cast<int>(Inteiro(turnos.ValorCampo("FREQUENCIA")));
      const Valor& perm = turnos.ValorCampo("PERMANENCIA_MINIMA");
      p.Permanencia = perm.Nulo() ? 0 : perm.ComoDecimal();
      const Valor& ini = turnos.ValorCampo("INICIO");
      // Only the fraction of the stored value is kept: 45000.25 becomes 0.25. Null gives 0.
      p.Inicio = ini.Nulo() ? 0 : ini.ComoDecimal() - std::floor(ini.ComoDecimal());
    }
    auto& horarios = *editor_.qryPlanosProgramacaoHorario;
    if (horarios.Ativa() && !horarios.Vazia()) {
      auto& lista = Programacoes[p.Codigo];
      for (auto& h : ProgramacaoDe(horarios, p.Codigo)) lista.push_back(h);
    }
    Postos.push_back(std::move(p));
  }
  // Fences and routes are read by the same code; rota selects the columns that differ. The vertex
  // table is walked for each shape while t stands on its row, so it has to follow that row.
  const auto formas = [this](Tabela& t, Tabela& pontos, std::vector<TFormaPlano>& destino, bool rota) {
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      TFormaPlano f;
      f.Linha = t.MarcadorAtual();
      f.Codigo = Inteiro(t.ValorCampo("CODIGO"));
      // The page and the lists know a shape by Id, which must be unique even for a row without a
      // positive code. Such a row takes the next value counting down: with proximoId_ at -4 it
      // gets -5. The counter is not reset on a reload, so an id is not given out twice.
      f.Id = f.Codigo > 0 ? f.Codigo : --proximoId_;
      f.Descricao = Texto(t.ValorCampo("DESCRICAO"));
      f.Cor = LerCor(Texto(t.ValorCampo("COR")));
      if (rota) {
        f.CorFonte = Inteiro(t.ValorCampo("CORFONTE"));
        f.CorBorda = Inteiro(t.ValorCampo("CORBORDA"));
        f.Largura = static_cast<int>(Inteiro(t.ValorCampo("LARGURA")));
        // A route without a usable width is drawn with 50.
        if (f.Largura <= 0) f.Largura = 50;
      } else {
        // A fence keeps both colours as text, while a route has only its line colour as text and
        // the other two as numbers. SalvarFormas writes them back in the same forms.
        f.CorFonte = LerCor(Texto(t.ValorCampo("COR_FONTE")));
      }
      f.ScriptEntrada = Inteiro(t.ValorCampo("CODIGOSCRIPTENTRADA"));
      f.ScriptSaida = Inteiro(t.ValorCampo("CODIGOSCRIPTSAIDA"));
      // The rows give the vertices in drawing order, and each is stored as latitude then
      // longitude: Y -23550520 and X -46633308 become {-23.55052, -46.633308}.
      for (pontos.Primeiro(); !pontos.Eof(); pontos.Proximo())
        f.Pontos.push_back({Inteiro(pontos.ValorCampo("Y")) / 1000000.0, Inteiro(pontos.ValorCampo("X")) / 1000000.0});
      destino.push_back(std::move(f));
    }
  };
  formas(*editor_.qryPlanosCercas, *editor_.qryPlanosCercasPontos, Cercas, false);
  formas(*editor_.qryRotas, *editor_.qryRotasPontos, Rotas, true);
  // The actions that open an edit dialog are left out of this list, so a plan that is only being
  // viewed still lets its details be opened.
  const bool edita = !Visualizacao();
  for (auto* a : {miCriarPC, miApagarPonto, actInserirReferencias, actInserirClientes, actApagarCercaSelecionada,
                  actCriarCercaEletronica, actFecharCerca, actCancelarCerca, actLimparUltimoVertice, actLimparCercas,
                  actMoverCerca, actEditarPontos, actCriarRota, actFecharRota, actCancelarRota, actEditarPontosRTs,
                  actApagarRotaSelecionada})
    a->setEnabled(edita);
  PreencherCombos();
  Enviar();
}

void TPlanoViagemMapa::PreencherCombos() {
  // Posts are listed by name in the user's alphabetical order, and with no id attached, so
  // cbPontosChange has to find the post by its text. Fences and routes keep the order of their
  // lists and carry their Id as item data for the zoom.
  cbPontos->clear();
  std::vector<QString> nomes;
  for (const auto& p : Postos) nomes.push_back(QString::fromStdString(p.Descricao));
  std::sort(nomes.begin(), nomes.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
  for (const auto& n : nomes) cbPontos->addItem(n);
  for (auto [combo, lista] : {std::pair{cbCercas, &Cercas}, std::pair{cbRotas, &Rotas}}) {
    combo->clear();
    for (const auto& f : *lista) combo->addItem(QString::fromStdString(f.Descricao), QVariant(f.Id));
  }
}

// ---- saving

void TPlanoViagemMapa::SalvarPostos() {
  auto& t = *editor_.qryPontosVirtuais;
  for (auto& p : Postos) {
    // The marker is tried first, then a positive code; only a post found by neither gets a new
    // row. Temporary codes are not searched for, so a new post is appended once and afterwards
    // found through its marker.
    if ((p.Linha != 0 && t.IrParaMarcador(p.Linha)) || (p.Codigo > 0 && t.Localizar("CODIGO", {Valor(p.Codigo)}))) {
      t.Editar();
    } else {
      t.Acrescentar();
      t.DefinirValor("APAGADO", Valor("F"));
    }
    t.DefinirValor("LONGITUDE", Valor(Micro(p.Longitude)));
    t.DefinirValor("LATITUDE", Valor(Micro(p.Latitude)));
    t.DefinirValor("DESCRICAO", Valor(p.Descricao));
    t.DefinirValor("RAIO", Valor(p.Raio));
    t.DefinirValor("CORFONTE", Valor(p.CorFonte));
    t.DefinirValor("CORPONTO", Valor(p.CorPonto));
    t.DefinirValor("PONTOPARADA", Valor(TF(p.PontoParada)));
    t.DefinirValor("CHECKPOINT", Valor(TF(p.CheckPoint)));
    t.DefinirValor("NOTIFICACAO_ENTRADASAIDA", Valor(TF(p.NotificarEntradaSaida)));
    t.DefinirValor("OBSERVACAO", Valor(p.Observacao));
    const std::string tipo = p.Tipo.empty() ? "P" : p.Tipo;
    t.DefinirValor("TIPO", Valor(tipo));
    // A plain post ("P") has no origin, so its reference is cleared even if CodigoTipo still holds
    // a value. The other types store the code of the row they came from, with 0 written as null.
    t.DefinirValor("CODIGOTIPO", tipo == "P" || p.CodigoTipo == 0 ? Valor() : Valor(p.CodigoTipo));
    DefinirScript(t, "CODIGOSCRIPTENTRADA", p.ScriptEntrada);
    DefinirScript(t, "CODIGOSCRIPTSAIDA", p.ScriptSaida);
    t.Gravar();
    // Remembering the marker makes a second save edit this row instead of appending another one.
    p.Linha = t.MarcadorAtual();
    // A customer's post keeps its shift.
    if (tipo == "C" && p.Duracao > 0 && p.Frequencia > 0) {
      auto& turnos = *editor_.qryPlanosTurnos;
      // An existing shift row is edited and a new one is made only if there is none, so a post
      // keeps one row. The code comes from the row just stored, not from p.Codigo.
      if (turnos.Vazia()) {
        turnos.Acrescentar();
        turnos.DefinirValor("CODIGOPONTOVIRTUAL", t.ValorCampo("CODIGO"));
      } else {
        turnos.Primeiro();
        turnos.Editar();
      }
      turnos.DefinirValor("DURACAO", Valor(static_cast<double>(p.Duracao)));
      turnos.DefinirValor("FREQUENCIA", Valor(p.Frequencia));
      turnos.DefinirValor("PERMANENCIA_MINIMA", Valor(p.Permanencia));
      turnos.DefinirValor("INICIO", Valor(p.Inicio));
      turnos.Gravar();
    }
    // Its time programming, rewritten from the post's list.
    if (auto it = Programacoes.find(p.Codigo); it != Programacoes.end()) {
      // No entry in Programacoes leaves the stored rows untouched, whereas an entry with an empty
      // list deletes them all.
      auto& horarios = *editor_.qryPlanosProgramacaoHorario;
      // The table must be showing only this post's rows, since the loop deletes until nothing is
      // left. It goes to the first row on each turn because the current one has just been removed.
      while (!horarios.Vazia()) {
        horarios.Primeiro();
        horarios.Excluir();
      }
      for (const auto& h : it->second) {
        horarios.Acrescentar();
        horarios.DefinirValor("CODIGOPLANOSPONTOS", t.ValorCampo("CODIGO"));
        horarios.DefinirValor("MOSTRAR_DATAHORA", Valor(TF(h.MostrarDataHora)));
        horarios.DefinirValor("DATAHORA_CHEGADA", Valor(h.Chegada));
        horarios.DefinirValor("PERMANENCIA", Valor(h.Permanencia));
        horarios.DefinirValor("TOLERANCIA", Valor(h.Tolerancia));
        const std::pair<const char*, bool> dias[] = {{"DOMINGO", h.Domingo}, {"SEGUNDA", h.Segunda}, {"TERCA", h.Terca},
                                                     {"QUARTA", h.Quarta},   {"QUINTA", h.Quinta},   {"SEXTA", h.Sexta},
                                                     {"SABADO", h.Sabado}};
        for (const auto& [campo, v] : dias) horarios.DefinirValor(campo, Valor(TF(v)));
        horarios.Gravar();
      }
    }
    // Entry in entry, exit in exit: the fix-up writes each new server code into its own field.
    if (p.ScriptEntrada != 0 || p.ScriptSaida != 0)
      editor_.ScriptsPostos.push_back({p.Linha, Inteiro(t.ValorCampo("CODIGO")), p.ScriptEntrada, p.ScriptSaida, 0, 0});
  }
}

namespace {

// The common save for fences and routes; ligacao names the column that ties a vertex row to its
// shape. A shape with too few points is skipped before any write, so a row it already has stays as
// it was.
void SalvarFormas(TfrmPlanoViagemEdita& editor, Tabela& t, Tabela& vertices, const char* ligacao,
                  std::vector<TFormaPlano>& formas, std::vector<TScriptsEntidades>& links, bool rota) {
  for (auto& f : formas) {
    // A fence needs three vertices; a route is saved from its first point.
    if (rota ? f.Pontos.empty() : f.Pontos.size() <= 2) continue;
    // As with posts, the marker comes first and the search by code serves only saved shapes;
    // otherwise a row is appended.
    if ((f.Linha != 0 && t.IrParaMarcador(f.Linha)) || (f.Codigo > 0 && t.Localizar("CODIGO", {Valor(f.Codigo)})))
      t.Editar();
    else
      t.Acrescentar();
    t.DefinirValor("DESCRICAO", Valor(f.Descricao));
    t.DefinirValor("COR", Valor(std::to_string(f.Cor)));
    if (rota) {
      t.DefinirValor("CORFONTE", Valor(f.CorFonte));
      t.DefinirValor("CORBORDA", Valor(f.CorBorda));
      t.DefinirValor("LARGURA", Valor(f.Largura));
    } else {
      t.DefinirValor("COR_FONTE", Valor(std::to_string(f.CorFonte)));
    }
    DefinirScript(t, "CODIGOSCRIPTENTRADA", f.ScriptEntrada);
    DefinirScript(t, "CODIGOSCRIPTSAIDA", f.ScriptSaida);
    t.Gravar();
    f.Linha = t.MarcadorAtual();
    // The code is taken after Gravar and copied into a Valor of its own, since the vertex rows
    // below need it while the tables are being changed.
    const Valor codigo = t.ValorCampo("CODIGO");
    if (f.ScriptEntrada != 0 || f.ScriptSaida != 0)
      links.push_back({f.Linha, Inteiro(codigo), f.ScriptEntrada, f.ScriptSaida, 0, 0});
    // The vertex rows are written again, in drawing order.
    while (!vertices.Vazia()) {
      vertices.Primeiro();
      vertices.Excluir();
    }
    // The order of insertion is the order in which the shape is drawn, so the points must not be
    // sorted or merged here. Index 1 is the longitude and goes to X; index 0 is the latitude and
    // goes to Y.
    for (const auto& p : f.Pontos) {
      vertices.Acrescentar();
      vertices.DefinirValor(ligacao, codigo);
      vertices.DefinirValor("X", Valor(Micro(p[1])));
      vertices.DefinirValor("Y", Valor(Micro(p[0])));
      vertices.Gravar();
    }
  }
  (void)editor;
}

}  // namespace

void TPlanoViagemMapa::SalvarCercas() {
  SalvarFormas(editor_, *editor_.qryPlanosCercas, *editor_.qryPlanosCercasPontos, "CODIGOCERCA", Cercas,
               editor_.ScriptsCercas, false);
}

void TPlanoViagemMapa::SalvarRotas() {
  SalvarFormas(editor_, *editor_.qryRotas, *editor_.qryRotasPontos, "CODIGOPLANOROTA", Rotas, editor_.ScriptsRotas,
               true);
}

// ---- posts

TPostoMapa* TPlanoViagemMapa::PostoPorCodigo(long long codigo) {
  // The pointer leads into the vector. Adding to or erasing from Postos can make it invalid, so it
  // must not be kept across such a change. The same holds for Forma.
  for (auto& p : Postos)
    if (p.Codigo == codigo) return &p;
  return nullptr;
}

TFormaPlano* TPlanoViagemMapa::Forma(std::vector<TFormaPlano>& lista, long long id) {
  for (auto& f : lista)
    if (f.Id == id) return &f;
  return nullptr;
}

// What the page last reported as lying under the mouse, with its "tipo" and "id". Without a page,
// or when the field is not valid JSON, the object is empty, so a test of "tipo" fails and the
// callers do nothing.
QJsonObject TPlanoViagemMapa::Sob() const {
  return wbMapa ? QJsonDocument::fromJson(wbMapa->Estado().Campo("sob").toUtf8()).object() : QJsonObject();
}

void TPlanoViagemMapa::miCriarPCClick() {
  if (Visualizacao() || !wbMapa || !wbMapa->Pronta()) return;
  // The last clicked point is preferred; the mouse position serves only when nothing was clicked
  // yet, as when F7 is pressed first. With neither there is no place to put a post.
  std::optional<std::pair<double, double>> ponto = PontoAtual;
  if (!ponto) ponto = wbMapa->Estado().PosicaoMouse;
  if (!ponto) return;
  editor_.MontarPerifericos();
  TfrmPostoControleEdita d(editor_);
  // While the dialog is open it works on this map's data through these two callbacks: the schedule
  // goes into Programacoes and an imported reference fills the dialog's fields.
  d.AoProgramarHorario = [this](long long codigo, const std::string& tipo) { ProgramarHorario(codigo, tipo); };
  d.AoImportarReferencia = [this](TfrmPostoControleEdita& dialogo) { InserirReferenciaPosto(dialogo); };
  d.HabilitarCampos(true);
  TPostoMapa novo;
  // A null post and a non-null novo ask the dialog for a new post; miEditarClick passes them the
  // other way round. The list given to it is a copy of the plan's posts.
  if (d.CarregarPosto(ponto->first, ponto->second, {Postos.begin(), Postos.end()}, nullptr, &novo) != QDialog::Accepted)
    return;
  Postos.push_back(novo);
  editor_.MontarArvores();
  Chamar("addPosto", {JsonPosto(novo)});
  PreencherCombos();
}

void TPlanoViagemMapa::actLocalizarLocalidadesExecute() {
  if (Visualizacao() || !wbMapa) return;
  TfrmFormSkin* f = TfrmFormSkinMDI::Criar("TfrmLocalizarLogradouros", &editor_);
  if (!f) return;
  // It opens near the point under the menu; the matches the user clicks are drawn on this map (the
  // editor, its owner, hands them to the page).
  std::optional<std::pair<double, double>> ponto = PontoAtual;
  if (!ponto) ponto = wbMapa->Estado().PosicaoMouse;
  if (ponto) {
    // The position is handed over as dynamic properties because the finder is created by name and
    // its class is not known here. They are set before show so that it can open at that place.
    f->setProperty("Latitude", ponto->first);
    f->setProperty("Longitude", ponto->second);
  }
  f->show();
}

void TPlanoViagemMapa::miEditarClick() {
  const QJsonObject sob = Sob();
  if (sob.value("tipo").toString() != "posto") return;
  auto* p = PostoPorCodigo(static_cast<long long>(sob.value("id").toDouble()));
  if (!p) return;
  editor_.MontarPerifericos();
  TfrmPostoControleEdita d(editor_);
  d.AoProgramarHorario = [this](long long codigo, const std::string& tipo) { ProgramarHorario(codigo, tipo); };
  d.AoImportarReferencia = [this](TfrmPostoControleEdita& dialogo) { InserirReferenciaPosto(dialogo); };
  d.HabilitarCampos(!Visualizacao());
  // The dialog gets copies of all the posts for comparison, but p itself points into Postos and
  // receives the accepted changes, which are then sent to the page.
  const std::vector<TPostoPlano> todos(Postos.begin(), Postos.end());
  if (d.CarregarPosto(p->Latitude, p->Longitude, todos, p, nullptr) != QDialog::Accepted) return;
  Chamar("atualizarPosto", {JsonPosto(*p)});
  PreencherCombos();
  // Refilling the combo cleared its choice. The edited post is selected again by its name, which
  // may be a new one.
  cbPontos->setCurrentText(QString::fromStdString(p->Descricao));
}

void TPlanoViagemMapa::ApagarLinha(Tabela& t, tabelas::Marcador linha, long long codigo) {
  // A shape never saved has no row, and then nothing happens. ApagarScriptsDe works on the table's
  // current row, so it has to come before Excluir, after which the table stands elsewhere.
  if ((linha != 0 && t.IrParaMarcador(linha)) || (codigo > 0 && t.Localizar("CODIGO", {Valor(codigo)}))) {
    editor_.ApagarScriptsDe(t);
    t.Excluir();
  }
}

void TPlanoViagemMapa::miApagarPontoClick() {
  if (Visualizacao()) return;
  const QJsonObject sob = Sob();
  if (sob.value("tipo").toString() != "posto") return;
  // The code is copied because it is still needed for the page call after erase has destroyed the
  // post. For the same reason the row and the schedule are removed while the iterator is still
  // valid.
  const long long codigo = static_cast<long long>(sob.value("id").toDouble());
  auto it = std::find_if(Postos.begin(), Postos.end(), [&](const TPostoMapa& p) { return p.Codigo == codigo; });
  if (it == Postos.end()) return;
  ApagarLinha(*editor_.qryPontosVirtuais, it->Linha, it->Codigo);
  Programacoes.erase(it->Codigo);
  Postos.erase(it);
  Chamar("removerPosto", {static_cast<double>(codigo)});
  PreencherCombos();
}

void TPlanoViagemMapa::cbPontosChange() {
  const std::string descricao = cbPontos->currentText().toStdString();
  // The match is by name alone: if two posts share one, the first in Postos is shown.
  for (const auto& p : Postos)
    if (p.Descricao == descricao) {
      Chamar("centralizarPosto", {static_cast<double>(p.Codigo), kZoomPosto});
      return;
    }
}

// codigo is the post's code in memory, temporary or saved, and is the key under which SalvarPostos
// later looks for the schedule. The list is replaced only on acceptance. Changes are allowed only
// for type "P" on a plan that can be edited.
void TPlanoViagemMapa::ProgramarHorario(long long codigo, const std::string& tipo) {
  TfrmProgramacaoHorario d(&editor_);
  auto it = Programacoes.find(codigo);
  d.CarregarProgramacao(!Visualizacao() && tipo == "P", it == Programacoes.end() ? nullptr : &it->second);
  if (d.exec() != QDialog::Accepted) return;
  Programacoes[codigo] = d.GetProgramacao(codigo);
}

// ---- posts from references and customers

TListaProgramacao TPlanoViagemMapa::ProgramacaoDe(Tabela& t, long long codigo) {
  // Reads the whole table from its first row and leaves it at the end. The rows are taken as they
  // come, so the caller has to have opened the table for the right post, reference or customer;
  // codigo is only stamped on each entry.
  TListaProgramacao lista;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    TProgramacaoHorarios h;
    h.Codigo = codigo;
    const auto dia = [&](const char* campo) { return Texto(t.ValorCampo(campo)) == "T"; };
    // Only a post's own programming rows say whether a specific date and time is shown.
    if (t.IndiceCampo("MOSTRAR_DATAHORA") >= 0) h.MostrarDataHora = dia("MOSTRAR_DATAHORA");
    h.Domingo = dia("DOMINGO");
    h.Segunda = dia("SEGUNDA");
    h.Terca = dia("TERCA");
    h.Quarta = dia("QUARTA");
    h.Quinta = dia("QUINTA");
    h.Sexta = dia("SEXTA");
    h.Sabado = dia("SABADO");
    const auto real = [&](const char* campo) {
      const Valor& v = t.ValorCampo(campo);
      return v.Nulo() ? 0.0 : v.ComoDecimal();
    };
    h.Chegada = real("DATAHORA_CHEGADA");
    h.Permanencia = real("PERMANENCIA");
    h.Tolerancia = real("TOLERANCIA");
    lista.push_back(h);
  }
  return lista;
}

TPostoMapa TPlanoViagemMapa::PostoDe(const Tabela& t, const std::string& tipo) {
  TPostoMapa p;
  // The new post gets a temporary code of its own, while the code of the row it comes from goes to
  // CodigoTipo, so that one source can be told from another.
  p.Codigo = ProximoCodigoTemporario(editor_);
  p.Descricao = Texto(t.ValorCampo("DESCRICAO"));
  p.Longitude = Inteiro(t.ValorCampo("LONGITUDE")) / 1000000.0;
  p.Latitude = Inteiro(t.ValorCampo("LATITUDE")) / 1000000.0;
  p.Raio = static_cast<int>(Inteiro(t.ValorCampo("RAIO")));
  if (p.Raio <= 0) p.Raio = 25;
  // Yellow points and blue labels unless the row says otherwise.
  p.CorPonto = t.ValorCampo("CORPONTO").Nulo() ? 0x00FFFF : Inteiro(t.ValorCampo("CORPONTO"));
  p.CorFonte = t.ValorCampo("CORFONTE").Nulo() ? 0xFF0000 : Inteiro(t.ValorCampo("CORFONTE"));
  // The source tables spell this column PONTO_PARADA, whereas the plan's own table, read in
  // Carregar, uses PONTOPARADA.
  p.PontoParada = Texto(t.ValorCampo("PONTO_PARADA")) == "T";
  p.CheckPoint = Texto(t.ValorCampo("CHECKPOINT")) == "T";
  p.NotificarEntradaSaida = Texto(t.ValorCampo("NOTIFICACAO_ENTRADASAIDA")) == "T";
  p.Observacao = Texto(t.ValorCampo("OBSERVACAO"));
  p.Tipo = tipo;
  p.CodigoTipo = Inteiro(t.ValorCampo("CODIGO"));
  return p;
}

void TPlanoViagemMapa::actInserirReferenciasExecute(QAction* sender) {
  if (Visualizacao()) return;
  // Both menu actions arrive here; the one that was triggered decides between customers and
  // references.
  const bool clientes = sender == actInserirClientes;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Override cursors form a stack in Qt, so each set needs one restore. This guard undoes the wait
  // cursor on each way out, whichever of the two sets put it there.
  struct Restaurar {
    ~Restaurar() { QApplication::restoreOverrideCursor(); }
  } restaurar;
  TfrmReferenciasSelecionar d(&editor_);
  d.SetOperacao(editor_.CodigoOperacao);
  d.SelecaoUnica = false;
  std::vector<long long> jaNoPlano;
  // The codes of customers already in the plan go to the selection screen. CodigoTipo is used
  // because Codigo is the post's own code and not the customer's.
  for (const auto& p : Postos)
    if (p.Tipo == "C") jaNoPlano.push_back(p.CodigoTipo);
  d.ConfigurarClientes(clientes, jaNoPlano);
  // The normal cursor is back while the user chooses, and the wait cursor returns for the
  // insertion that follows.
  QApplication::restoreOverrideCursor();
  const int resultado = d.exec();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (resultado != QDialog::Accepted) return;
  InserirPostosSelecionados(d, clientes);
}

namespace {

// Each row of the table's view by its code, in one pass: a search per chosen code reads the
// table from its start, which thousands of chosen places pay for each one.
std::unordered_map<long long, int> LinhasPorCodigo(Tabela& t) {
  std::unordered_map<long long, int> linhas;
  const int campo = t.IndiceCampo("CODIGO");
  if (campo < 0) return linhas;
  // Counting down lets the lowest row win when a code appears twice, because later writes replace
  // earlier ones: with code 7 in rows 2 and 5, the map ends with 2. Row numbers start at 1, and
  // they hold only while the table's filter and order do not change.
  for (int n = t.QuantidadeRegistros(); n >= 1; --n) linhas[Inteiro(t.ValorNaLinha(n, campo))] = n;
  return linhas;
}

}  // namespace

void TPlanoViagemMapa::InserirPostosSelecionados(TfrmReferenciasSelecionar& d, bool clientes) {
  // Posts are collected here first and reach Postos and the page only after the loops have ended,
  // so a failure midway adds no post to the plan.
  std::vector<TPostoMapa> novos;
  auto& aguarde = *editor_.Aguarde;
  // Builds one post from the source table's current row. The caller has to position that table and
  // open the schedule and shift tables for the same code beforehand; either of these may be null
  // and is then skipped.
  const auto criar = [&](Tabela& origem, const std::string& tipo, Tabela* horarios, Tabela* turno) {
    TPostoMapa p = PostoDe(origem, tipo);
    aguarde.SetMensagem(QString("Inserindo: %1").arg(QString::fromStdString(p.Descricao)));
    aguarde.Incrementar();
    if (turno && turno->Ativa() && !turno->Vazia()) {
      turno->Primeiro();
      p.Duracao = static_cast<int>(Inteiro(turno->ValorCampo("DURACAO")));
      p.Frequencia = static_cast<int>(Inteiro(turno->ValorCampo("FREQUENCIA")));
      const Valor& perm = turno->ValorCampo("PERMANENCIA_MINIMA");
      p.Permanencia = perm.Nulo() ? 0 : perm.ComoDecimal();
      const Valor& ini = turno->ValorCampo("INICIO");
      p.Inicio = ini.Nulo() ? 0 : ini.ComoDecimal() - std::floor(ini.ComoDecimal());
    }
    // The schedule is filed under the post's temporary code, where SalvarPostos will look for it.
    if (horarios && horarios->Ativa() && !horarios->Vazia())
      Programacoes[p.Codigo] = ProgramacaoDe(*horarios, p.Codigo);
    novos.push_back(std::move(p));
  };
  std::vector<Tabela*> abertas;
  // Runs on both the normal and the failing path, so the waiting window is hidden and the tables
  // opened here are closed in either case. A customer's tables can be listed more than once and
  // are then closed repeatedly.
  const auto fechar = [&] {
    aguarde.Esconder();
    for (Tabela* t : abertas) t->Fechar();
  };
  try {
    if (!clientes) {
      aguarde.Mostrar(static_cast<int>(d.ReferenciasSelecionadas.size()) + 2);
      auto& refs = *d.qryReferencias;
      // The selection screen may have left a filter on the table, and a chosen row outside it
      // would not be found. It has to be removed before LinhasPorCodigo numbers the rows.
      refs.DefinirFiltrado(false);
      refs.DefinirFiltro("");
      if (!refs.Ativa()) refs.Abrir();
      abertas = {&refs, d.qryReferenciasProgramacaoHorarios.get()};
      const auto linhas = LinhasPorCodigo(refs);
      for (long long codigo : d.ReferenciasSelecionadas) {
        // Codes of zero or less and codes no longer in the table are passed over without a
        // message.
        const auto achou = codigo <= 0 ? linhas.end() : linhas.find(codigo);
        if (achou == linhas.end()) continue;
        refs.IrParaRegistro(achou->second);
        auto& h = *d.qryReferenciasProgramacaoHorarios;
        // The query is closed before the parameter changes and opened again after it, so that the
        // rows read belong to this reference and not to the previous one.
        h.Fechar();
        h.DefinirParametro("CODIGOREFERENCIAS", Valor(codigo));
        h.Abrir();
        criar(refs, "R", &h, nullptr);
      }
    } else {
      aguarde.Mostrar(static_cast<int>(d.ClientesSelecionados.size()) + 2);
      auto& cli = *d.qryClientes;
      cli.DefinirFiltrado(false);
      cli.DefinirFiltro("");
      if (!cli.Ativa()) cli.Abrir();
      abertas = {&cli};
      const auto linhas = LinhasPorCodigo(cli);
      for (const auto& [codigo, item] : d.ClientesSelecionados) {
        // Items of type "X" are not inserted as posts; they are skipped like an unknown code.
        const auto achou = item.Tipo == "X" || codigo <= 0 ? linhas.end() : linhas.find(codigo);
        if (achou == linhas.end()) continue;
        cli.IrParaRegistro(achou->second);
        Tabela* turno = d.TabelaTurnos(item.Tipo);
        Tabela* horarios = d.TabelaProgramacaoHorarios(item.Tipo);
        // The customer's group lives in a different parameter by type: "A" uses CODIGOAREAS and
        // the others CODIGOROTEIRO. The name must match the tables picked just above for that same
        // type.
        const char* grupo = item.Tipo == "A" ? "CODIGOAREAS" : "CODIGOROTEIRO";
        for (Tabela* t : {turno, horarios}) {
          if (!t) continue;
          t->Fechar();
          t->DefinirParametro("CODIGOCLIENTE", Valor(codigo));
          t->DefinirParametro(grupo, Valor(item.CodigoGrupo));
          t->Abrir();
          abertas.push_back(t);
        }
        criar(cli, "C", horarios, turno);
      }
    }
  } catch (...) {
    // The cleanup runs and the error then goes on to the caller unchanged.
    fechar();
    throw;
  }
  fechar();
  // The page is told before the move, because JsonPosto reads the post's text and a moved-from
  // post may have lost it.
  for (auto& p : novos) {
    Chamar("addPosto", {JsonPosto(p)});
    Postos.push_back(std::move(p));
  }
  // The posts in novos were moved from but are still counted, so this asks whether any were
  // created.
  if (!novos.empty()) editor_.MontarArvores();
  PreencherCombos();
}

void TPlanoViagemMapa::InserirReferenciaPosto(TfrmPostoControleEdita& dialogo) {
  TfrmReferenciasSelecionar d(&dialogo);
  d.SetOperacao(editor_.CodigoOperacao);
  d.SelecaoUnica = true;
  d.ConfigurarClientes(false, {});
  // Exactly one reference is needed, since the dialog describes a single post; anything else
  // leaves it unchanged.
  if (d.exec() != QDialog::Accepted || d.ReferenciasSelecionadas.size() != 1) return;
  auto& refs = *d.qryReferencias;
  const long long codigo = d.ReferenciasSelecionadas.front();
  if (!refs.Ativa() || !refs.Localizar("CODIGO", {Valor(codigo)})) return;
  dialogo.PosicaoLatitude = d.LatitudeSelecionada();
  dialogo.PosicaoLongitude = d.LongitudeSelecionada();
  // The map is centred on the reference at once, while the post's dialog is still open.
  Chamar("setCenter", {dialogo.PosicaoLatitude, dialogo.PosicaoLongitude});
  dialogo.edtDescricao->setText(d.DescricaoSelecionada());
  dialogo.edtLatitude->setText(d.LatitudeTexto());
  dialogo.edtLongitude->setText(d.LongitudeTexto());
  // The list is taken in steps of 25 from 25 upwards: a radius of 100 gives index 3 and one of 60
  // gives 1. A radius below 25 would give -1, so it is held at the first entry.
  dialogo.cbRaio->setCurrentIndex(std::max(0, d.RaioSelecionado() / 25 - 1));
  dialogo.SetTipo(d.TipoSelecionado());
  dialogo.CodigoTipo = codigo;
  dialogo.chkCheckPoint->setChecked(d.CheckPointSelecionado());
  dialogo.chkNotificar->setChecked(d.NotificacaoSelecionada());
  dialogo.chkPontoParada->setChecked(d.PontoParadaSelecionado());
  auto& h = *d.qryReferenciasProgramacaoHorarios;
  h.DefinirParametro("CODIGOREFERENCIAS", Valor(codigo));
  h.Abrir();
  // Written straight into Programacoes under the code of the post being edited. A reference
  // without a schedule removes the one the post had, so times of an earlier reference do not
  // remain.
  TListaProgramacao lista = ProgramacaoDe(h, dialogo.Codigo);
  h.Fechar();
  if (lista.empty())
    Programacoes.erase(dialogo.Codigo);
  else
    Programacoes[dialogo.Codigo] = std::move(lista);
}

// ---- fences and routes

void TPlanoViagemMapa::IniciarDesenho(bool cerca, bool ligar) {
  if (ligar && Visualizacao()) return;
  if (ligar) {
    // One drawing at a time.
    QAction* outra = cerca ? actCriarRota : actCriarCercaEletronica;
    // The other action is unchecked with its signals blocked, so no cancelarDesenho is sent and
    // the page receives only the new iniciarDesenho.
    if (outra->isChecked()) {
      const QSignalBlocker b(outra);
      outra->setChecked(false);
    }
    QJsonArray args{cerca ? "cerca" : "rota"};
    // A fence takes its limits to the page, which can refuse a vertex while drawing. They are the
    // same constants RegraVerticesCerca checks when the shape arrives. A route is sent without
    // limits.
    if (cerca) args.append(QJsonObject{{"maxVertices", kMaxVerticesCerca}, {"maxGrau", kDistanciaMaximaCerca}});
    Chamar("iniciarDesenho", args);
  } else {
    Chamar("cancelarDesenho", {});
  }
}

void TPlanoViagemMapa::FecharCerca(const std::vector<std::array<double, 2>>& pontos) {
  {
    // The page has finished the drawing itself, so the mark is cleared without sending
    // cancelarDesenho. This comes first so that the action is also off when the shape is then
    // refused or its dialog cancelled.
    const QSignalBlocker b(actCriarCercaEletronica);
    actCriarCercaEletronica->setChecked(false);
  }
  if (pontos.empty() || !RegraVerticesCerca(pontos).isEmpty()) return;
  editor_.MontarPerifericos();
  TfrmCercaEletronicaEdita d(editor_);
  d.HabilitarCampos(!Visualizacao());
  // The finished drawing is not in Cercas yet, so a cancelled dialog simply leaves it out of the
  // plan.
  if (d.exec() != QDialog::Accepted) return;
  TFormaPlano c;
  // Codigo stays unset because the row does not exist yet; until it is saved, the page and the
  // list know the fence by this temporary id.
  c.Id = --proximoId_;
  d.GetDados(c.Descricao, c.Cor, c.CorFonte, c.ScriptEntrada, c.ScriptSaida);
  c.Pontos = pontos;
  Cercas.push_back(c);
  editor_.MontarArvores();
  Chamar("addCerca", {JsonCerca(c)});
  PreencherCombos();
}

void TPlanoViagemMapa::FecharRota(const std::vector<std::array<double, 2>>& pontos) {
  {
    const QSignalBlocker b(actCriarRota);
    actCriarRota->setChecked(false);
  }
  if (pontos.empty()) return;
  editor_.MontarPerifericos();
  TfrmRotaEdita d(editor_);
  d.HabilitarCampos(!Visualizacao());
  if (d.exec() != QDialog::Accepted) return;
  TFormaPlano r;
  // Fences and routes draw their temporary ids from the same counter, so the two lists never share
  // one.
  r.Id = --proximoId_;
  d.GetDados(r.Descricao, r.Cor, r.CorFonte, r.CorBorda, r.ScriptEntrada, r.ScriptSaida, r.Largura);
  r.Pontos = pontos;
  Rotas.push_back(r);
  editor_.MontarArvores();
  Chamar("addRota", {JsonRota(r)});
  PreencherCombos();
}

void TPlanoViagemMapa::EditarCerca(long long id) {
  // Called from the menu with the shape last clicked and from a double click with the shape
  // reported by the page. An id that is no longer in the list is ignored.
  auto* c = Forma(Cercas, id);
  if (!c) return;
  editor_.MontarPerifericos();
  TfrmCercaEletronicaEdita d(editor_);
  d.HabilitarCampos(!Visualizacao());
  d.SetDados(c->Descricao, c->Cor, c->CorFonte, c->ScriptEntrada, c->ScriptSaida);
  if (d.exec() != QDialog::Accepted) return;
  // Only the dialog's own data is replaced; the points, the Id and the row marker stay, so the
  // next save updates the same row.
  d.GetDados(c->Descricao, c->Cor, c->CorFonte, c->ScriptEntrada, c->ScriptSaida);
  editor_.MontarArvores();
  Chamar("atualizarCerca", {JsonCerca(*c)});
  PreencherCombos();
}

void TPlanoViagemMapa::EditarRota(long long id) {
  auto* r = Forma(Rotas, id);
  if (!r) return;
  editor_.MontarPerifericos();
  TfrmRotaEdita d(editor_);
  d.HabilitarCampos(!Visualizacao());
  d.SetDados(r->Descricao, r->Cor, r->CorFonte, r->CorBorda, r->ScriptEntrada, r->ScriptSaida, r->Largura);
  if (d.exec() != QDialog::Accepted) return;
  d.GetDados(r->Descricao, r->Cor, r->CorFonte, r->CorBorda, r->ScriptEntrada, r->ScriptSaida, r->Largura);
  editor_.MontarArvores();
  Chamar("atualizarRota", {JsonRota(*r)});
  PreencherCombos();
}

// Ids the page has marked as selected, under the key "cercas" or "rotas". The selection is kept by
// the page alone, so without a page, or with a field that cannot be read, nothing is selected.
std::vector<long long> TPlanoViagemMapa::Selecionadas(const char* tipo) const {
  std::vector<long long> r;
  if (!wbMapa) return r;
  const QJsonObject s = QJsonDocument::fromJson(wbMapa->Estado().Campo("selecao").toUtf8()).object();
  for (const auto& v : s.value(tipo).toArray()) r.push_back(static_cast<long long>(v.toDouble()));
  return r;
}

void TPlanoViagemMapa::ApagarCercasSelecionadas() {
  if (Visualizacao()) return;
  QJsonArray removidas;
  // An id missing from the list is skipped and not sent to the page. The loop runs over a separate
  // list of ids, so erasing from Cercas does not disturb it.
  for (const long long id : Selecionadas("cercas")) {
    auto it = std::find_if(Cercas.begin(), Cercas.end(), [&](const TFormaPlano& f) { return f.Id == id; });
    if (it == Cercas.end()) continue;
    ApagarLinha(*editor_.qryPlanosCercas, it->Linha, it->Codigo);
    Cercas.erase(it);
    removidas.append(static_cast<double>(id));
  }
  // The ids are wrapped once more because the function takes one argument that is itself a list:
  // removing 12 and -3 sends [[12,-3]].
  Chamar("removerCercas", QJsonArray{QJsonValue(removidas)});
  PreencherCombos();
}

void TPlanoViagemMapa::ApagarRotasSelecionadas() {
  if (Visualizacao()) return;
  QJsonArray removidas;
  for (const long long id : Selecionadas("rotas")) {
    auto it = std::find_if(Rotas.begin(), Rotas.end(), [&](const TFormaPlano& f) { return f.Id == id; });
    if (it == Rotas.end()) continue;
    ApagarLinha(*editor_.qryRotas, it->Linha, it->Codigo);
    Rotas.erase(it);
    removidas.append(static_cast<double>(id));
  }
  Chamar("removerRotas", QJsonArray{QJsonValue(removidas)});
  PreencherCombos();
}

void TPlanoViagemMapa::LimparCercas() {
  if (Visualizacao()) return;
  // A drawing in progress is cancelled first; if the action was checked, its toggled signal sends
  // cancelarDesenho.
  actCriarCercaEletronica->setChecked(false);
  for (const auto& c : Cercas) ApagarLinha(*editor_.qryPlanosCercas, c.Linha, c.Codigo);
  // Every fence row of the plan goes, also one the map did not show.
  auto& t = *editor_.qryPlanosCercas;
  // Goes back to the first row on each turn because the current one was just deleted. The scripts
  // are removed first, while the table still stands on the row they belong to.
  while (!t.Vazia()) {
    t.Primeiro();
    editor_.ApagarScriptsDe(t);
    t.Excluir();
  }
  Cercas.clear();
  Chamar("limparCercas", {});
  PreencherCombos();
}

void TPlanoViagemMapa::AjustarMenu() {
  // The ids are stored only when the click is on a shape of that kind, so elsewhere the last fence
  // and the last route remain the ones that the edit actions work on.
  const QJsonObject sob = Sob();
  const QString tipo = sob.value("tipo").toString();
  const long long id = static_cast<long long>(sob.value("id").toDouble());
  if (tipo == "cerca") cercaAtual_ = id;
  if (tipo == "rota") rotaAtual_ = id;
  const bool cerca = actCriarCercaEletronica->isChecked(), rota = actCriarRota->isChecked();
  const bool vCerca = actEditarPontos->isChecked(), vRota = actEditarPontosRTs->isChecked();
  // While something is being drawn or its vertices edited, only the actions of that mode remain
  // visible. With a fence being drawn, for example, the menu shows create, close, cancel and clear
  // last vertex, and nothing about posts or routes.
  const bool livre = !cerca && !rota && !vCerca && !vRota;
  const bool posto = livre && tipo == "posto";
  miCriarPC->setVisible(livre && !posto);
  miEditar->setVisible(posto);
  miApagarPonto->setVisible(posto);
  actFecharCerca->setVisible(cerca);
  actCancelarCerca->setVisible(cerca);
  actLimparUltimoVertice->setVisible(cerca);
  actCriarCercaEletronica->setVisible(livre || cerca);
  // An editing mode that is on has to stay visible wherever the click lands, or the user could not
  // switch it off from the menu. Otherwise it needs a shape of its kind under the mouse.
  actEditarPontos->setVisible(vCerca || (livre && tipo == "cerca"));
  actEditarCerca->setVisible(livre && tipo == "cerca");
  actMoverCerca->setVisible(livre && tipo == "cerca");
  actApagarCercaSelecionada->setVisible(livre);
  actLimparCercas->setVisible(livre);
  actFecharRota->setVisible(rota);
  actCancelarRota->setVisible(rota);
  actCriarRota->setVisible(livre || rota);
  actEditarPontosRTs->setVisible(vRota || (livre && tipo == "rota"));
  actEditarRota->setVisible(livre && tipo == "rota");
  actApagarRotaSelecionada->setVisible(livre && tipo == "rota");
  for (auto* a : {actInserirReferencias, actInserirClientes, actLocalizar}) a->setVisible(livre);
  actLimparCercas->setEnabled(!Visualizacao());
  actEditarPontos->setEnabled(!Visualizacao());
  actEditarPontosRTs->setEnabled(!Visualizacao());
}

// ---- installing

TPlanoViagemMapa* InstalarMapaPlano(TfrmPlanoViagemEdita& editor, TdmPrincipal& dm) {
  // The plain new does not leak: the constructor gives the object to the editor as a child.
  auto* mapa = new TPlanoViagemMapa(editor, dm);
  // The callbacks hold the raw pointer, which is valid because the map lives until its editor is
  // destroyed. They ignore the editor passed in, since each map serves the one it was installed
  // on.
  editor.CarregarMapa = [mapa](TfrmPlanoViagemEdita&) { mapa->Carregar(); };
  editor.SalvarCercas = [mapa](TfrmPlanoViagemEdita&) { mapa->SalvarCercas(); };
  editor.SalvarRotas = [mapa](TfrmPlanoViagemEdita&) { mapa->SalvarRotas(); };
  editor.SalvarPostos = [mapa](TfrmPlanoViagemEdita&) { mapa->SalvarPostos(); };
  editor.PaginaLocalizador = [mapa](const std::string& funcao, const nlohmann::json& argumentos) {
    mapa->ChamarPagina(funcao, argumentos);
  };
  return mapa;
}

void RegistrarMapaPlanoViagem(TdmPrincipal& dm) {
  // The factory must already be set when this runs; otherwise nothing is installed. Each call
  // wraps the factory once more, so a second call would give every editor two maps.
  auto fabrica = FabricaPlanoViagemEdita();
  if (!fabrica) return;
  // The earlier factory is captured as a copy, because calling FabricaPlanoViagemEdita() from
  // inside would run this same lambda without end. dm is captured by reference and has to outlive
  // the factory.
  FabricaPlanoViagemEdita() = [fabrica, &dm](QWidget* dono, int codigo, const QVariantList& valores,
                                             int modo) -> TfrmFormSkinEdit* {
    TfrmFormSkinEdit* f = fabrica(dono, codigo, valores, modo);
    // The cast also covers a null form or one of another class, which is returned without a map.
    if (auto* e = qobject_cast<TfrmPlanoViagemEdita*>(f)) InstalarMapaPlano(*e, dm);
    return f;
  };
}

}  // namespace cliente
