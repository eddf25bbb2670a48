/*
 * Runs the window where an itinerary's stops are drawn on a map page, edited and routed. The route
 * object Rota is built at the first show from the planner's tables, and the menu commands, buttons
 * and page callbacks then work on it. Commands go to the page as JSON through Enviar, and the page
 * answers through callbacks such as ReceberRoteirizacao. A routing run is asynchronous: Encadear
 * starts the timer at each request, and the run goes on with an answer or is ended by the
 * time-out. PosicaoMouse and ParadaSelecionada tell the menu commands where and on which stop to
 * act. btnSalvarClick, also run on closing, writes the route back to the planner's tables.
 */
#include "cliente/roteirizacao/unRoteirizadorMapaTela.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cliente/nucleo/uDMPrincipal.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "cliente/roteirizacao/unNovoClienteReferenciaRota.h"
#include "cliente/roteirizacao/unRelatorioInstrucoesItinerario.h"
#include "cliente/roteirizacao/unResumoItinerario.h"
#include "cliente/roteirizacao/unRoteirizadorParadaEdita.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uCorrecaoPagina.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_Async.h"
#include "plataforma/base/datahora.h"

namespace cliente::roteirizacao {

namespace {

using json = nlohmann::json;

// The cast yields null both when the session has no correction object and when it is of another
// type. correcao_ may therefore be null, and code that uses it has to test it first, as
// pmBrowserPopup does.
std::unique_ptr<web::ICorrecaoPagina> CorrecaoDaSessao(TdmPrincipal& dm) {
  if (auto* areas = dynamic_cast<web::TAreasCorrecaoGoogle*>(dm.Correcao()))
    return std::make_unique<web::TCorrecaoPagina>(*areas);
  return nullptr;
}

// The text after the first ":" of a map-service error answer.
std::string DepoisDosDoisPontos(const std::string& s) {
  // Only the first colon cuts: "E:host: refused" gives "host: refused". A text without a colon
  // comes back whole, so a message is not lost.
  const auto p = s.find(':');
  return p == std::string::npos ? s : s.substr(p + 1);
}

// Field n counts from zero. "3;42.5" with ';' and n = 1 skips one separator, finds no further one
// and returns "42.5". Too few separators give an empty text, which the caller cannot tell from a
// field that is there but empty.
std::string CampoSeparado(const std::string& s, char sep, int n) {
  size_t ini = 0;
  for (int i = 0; i < n; ++i) {
    ini = s.find(sep, ini);
    if (ini == std::string::npos) return {};
    // Steps past the separator just found; without it the next find would return the same position
    // again.
    ++ini;
  }
  const auto fim = s.find(sep, ini);
  return s.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
}

// A whole number or a decimal of the toll service's answer ("n;cost", decimal point).
std::optional<double> Numero(const std::string& s) {
  // std::stod throws on text that does not start with a number, on an empty text and on a value
  // out of range. The three cases end as nullopt, so callers have a single failure to test.
  try {
    size_t n = 0;
    const double v = std::stod(s, &n);
    // stod stops quietly at the first character it cannot read: "12abc" gives 12 with n = 2
    // against a size of 5, and is refused here. It also accepts "inf" and "nan", hence the test
    // for a finite value.
    if (n != s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Copies field by field into an object that already exists, so a field not listed here keeps the
// target's value. A vehicle field the route comes to need must be added to this list as well.
void CopiarVeiculo(const ServidorDataBase_Intf::TDadosVeiculo& de, ServidorDataBase_Intf::TDadosVeiculo& para) {
  para.Categoria = de.Categoria;
  para.ConsumoMedio = de.ConsumoMedio;
  para.VelocidadeMedia = de.VelocidadeMedia;
  para.TipoRoterizacao = de.TipoRoterizacao;
  para.Otimizado = de.Otimizado;
  para.PrecoCombustivel = de.PrecoCombustivel;
  para.CapacidadeTanque = de.CapacidadeTanque;
}

}  // namespace

// The order of construction matters: correcao_ comes before container_, which takes its pointer,
// and container_ before wbGoogle, which takes its External(). Rota is left empty here; FormShow
// builds it. The page starts loading in the last statement, when the widgets, the menu and the
// timer its callbacks touch are in place.
TfrmRoteirizadorMapa::TfrmRoteirizadorMapa(QWidget* dono, TdmPrincipal& dm, IPlanejadorRota& planejador)
    : TfrmFormSkin(dono, QStringLiteral("TfrmRoteirizadorMapa")),
      qryParametrosVeiculo("RoteirizadorMapa.ParametrosVeiculo", dm.RemoteAdapterDB()),
      cdsReferencias("cdsReferencias"),
      qryEstados("RoteirizadorParadaEdita.Estados", dm.RemoteAdapterDB()),
      qryCidades("RoteirizadorParadaEdita.Cidades", dm.RemoteAdapterDB()),
      dm_(dm),
      planejador_(planejador),
      correcao_(CorrecaoDaSessao(dm)) {
  setWindowTitle(QStringLiteral("Itinerário"));
  resize(900, 640);
  {
    std::vector<tabelas::DefCampo> campos;
    const auto campo = [&](const char* nome, tabelas::TipoCampo tipo, int tamanho = 0) {
      tabelas::DefCampo d;
      d.Nome = nome;
      d.Tipo = tipo;
      d.Tamanho = tamanho;
      campos.push_back(d);
    };
    campo("Codigo", tabelas::TipoCampo::Inteiro);
    campo("Descricao", tabelas::TipoCampo::Texto, 250);
    campo("Latitude", tabelas::TipoCampo::Decimal);
    campo("Longitude", tabelas::TipoCampo::Decimal);
    campo("Raio", tabelas::TipoCampo::Inteiro);
    campo("CorRaio", tabelas::TipoCampo::Texto, 20);
    campo("Contato", tabelas::TipoCampo::Texto, 64);
    campo("Telefone", tabelas::TipoCampo::Texto, 15);
    campo("Tipo", tabelas::TipoCampo::Texto, 1);
    cdsReferencias.CriarLocal(campos);
    // The default comes from the table's new-record hook, so code that adds a row need not fill in
    // Tipo itself.
    cdsReferencias.AoNovoRegistro = [](tabelas::Tabela& t) { t.DefinirValor("Tipo", std::string("R")); };
  }

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  auto* pnlWebBrowser = new QWidget(this);
  pnlWebBrowser->setObjectName("pnlWebBrowser");
  auto* pilha = new QStackedLayout(pnlWebBrowser);
  // StackAll keeps both the page and the label shown, with the current one on top. The default
  // mode would hide the widget that is not current.
  pilha->setStackingMode(QStackedLayout::StackAll);
  lblCarregando = new QLabel(QStringLiteral("Carregando Mapa..."), pnlWebBrowser);
  lblCarregando->setObjectName("lblCarregando");
  lblCarregando->setAlignment(Qt::AlignCenter);

  mapLink_ = std::make_unique<ServidorDataBase_Intf::TServidorMapLink_AsyncProxy>(dm.CanalTCP_DB());
  container_ = std::make_unique<web::TExternalContainer>(this, correcao_.get(), &dm.CanalTCP_DB(), &dm.Log());
  const std::string base = dm.GetUrlPaginasWeb();
  const auto pasta = base.empty() ? std::nullopt : web::PastaPaginas(base, &dm.Log());
  // Fixed here for the life of the screen. It is false when no page address is configured or no
  // page folder results from it; Carregar is then skipped, Enviar drops its commands and
  // PaginaCarregada stays false.
  paginasLigadas_ = pasta.has_value();
  auto ini = dm.AbrirArquivoConfiguracao();
  // The page widget is created even when the pages are off, with an empty folder, so the layout
  // and the signal connection below need no separate case.
  wbGoogle = new web::PaginaMapa(pasta.value_or(std::filesystem::path()), web::LerFontesTiles(*ini), &dm.Log(),
                                 container_->External(), pnlWebBrowser);
  wbGoogle->setObjectName("wbGoogle");
  pilha->addWidget(wbGoogle);
  pilha->addWidget(lblCarregando);
  // With the pages off the loading label stays on top. The cast gives both branches of the
  // conditional one common type, which the two unrelated pointer types do not have by themselves.
  pilha->setCurrentWidget(paginasLigadas_ ? static_cast<QWidget*>(wbGoogle) : lblCarregando);
  raiz->addWidget(pnlWebBrowser, 1);
  connect(wbGoogle, &web::PaginaMapa::menuContexto, this, [this](double lat, double lng) {
    // The position is stored before pmBrowserPopup, which may replace it with the page's own
    // clicked point and which sets what the menu shows. Only then does the menu open; the other
    // way round it would appear with the state of the previous click.
    PosicaoMouse = {lat, lng};
    pmBrowserPopup();
    pmBrowser->popup(QCursor::pos());
  });

  auto* pnlBotao = new QWidget(this);
  auto* lb = new QHBoxLayout(pnlBotao);
  // Takes the member pointer by reference so that the button created here lands in the class's
  // field. The inner lambda drops the bool that clicked carries, since the handlers take no
  // argument.
  const auto botao = [&](QPushButton*& b, const char* nome, const QString& legenda, void (TfrmRoteirizadorMapa::*f)()) {
    b = new QPushButton(legenda, pnlBotao);
    b->setObjectName(nome);
    lb->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, f] { (this->*f)(); });
  };
  botao(btnRoteirizar, "btnRoteirizar", QStringLiteral("Roteirizar"), &TfrmRoteirizadorMapa::btnRoteirizarClick);
  botao(btnCalcularDescanso, "btnCalcularDescanso", QStringLiteral("Calcular Pontos de Descanso"),
        &TfrmRoteirizadorMapa::btnCalcularDescansoClick);
  botao(btnCalcular, "btnCalcular", QStringLiteral("Calcular Melhor Rota"), &TfrmRoteirizadorMapa::btnCalcularClick);
  // The stretch takes up the free width, so the button added after it sits at the right edge.
  lb->addStretch(1);
  botao(btnSalvar, "btnSalvar", QStringLiteral("&OK"), &TfrmRoteirizadorMapa::btnSalvarClick);
  btnCalcularDescanso->setVisible(false);
  raiz->addWidget(pnlBotao);

  auto* barra = new QStatusBar(this);
  barra->setObjectName("BarraStatus");
  PainelLon = new QLabel(barra);
  PainelLat = new QLabel(barra);
  barra->addWidget(PainelLon);
  barra->addWidget(PainelLat);
  raiz->addWidget(barra);

  pmBrowser = new QMenu(this);
  pmBrowser->setObjectName("pmBrowser");
  const auto item = [this](QMenu* menu, QAction*& a, const char* nome, const QString& legenda,
                           void (TfrmRoteirizadorMapa::*f)()) {
    a = menu->addAction(legenda);
    a->setObjectName(nome);
    // An entry may be given no handler, as nullptr is passed for one below. It then stays
    // unconnected, because a call through a null member pointer would be undefined.
    if (f) connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
  };
  QMenu* inserir = pmBrowser->addMenu(QStringLiteral("Inserir"));
  QMenu* localidade = inserir->addMenu(QStringLiteral("Localidade"));
  item(localidade, miCoordenadasMouse, "miCoordenadasMouse", QStringLiteral("Coordenadas do Mouse"),
       &TfrmRoteirizadorMapa::miCoordenadasMouseClick);
  item(localidade, miLocalizarEndereco, "miLocalizarEndereco", QStringLiteral("Localizar Endereço"),
       &TfrmRoteirizadorMapa::miLocalizarEnderecoClick);
  item(inserir, miClienteReferencia, "miClienteReferencia", QStringLiteral("Cliente / Referência"),
       &TfrmRoteirizadorMapa::miClienteReferenciaClick);
  item(inserir, miPassagemObrigatoria, "PassagemObrigatria1", QStringLiteral("Passagem Obrigatória"),
       &TfrmRoteirizadorMapa::PassagemObrigatoriaClick);
  QMenu* reposicionar = pmBrowser->addMenu(QStringLiteral("Re-Posicionar"));
  // A submenu is shown or hidden through the action that represents it in its parent menu. Keeping
  // that action lets pmBrowserPopup switch the whole group at once.
  miReposicionar = reposicionar->menuAction();
  item(reposicionar, miNasCoordenadasDoMouse, "NasCoordenadasdoMouse1", QStringLiteral("Coordenadas do Mouse"),
       &TfrmRoteirizadorMapa::NasCoordenadasDoMouseClick);
  item(reposicionar, miReposicionarParaEndereco, "miReposicionarParaEndereco",
       QStringLiteral("A Partir de um Endereço"), nullptr);
  item(reposicionar, miReposicionarParaReferencia, "miReposicionarParaReferencia",
       QStringLiteral("A Partir de uma Referência"), &TfrmRoteirizadorMapa::miReposicionarParaReferenciaClick);
  item(pmBrowser, miEditar, "miEditar", QStringLiteral("Editar"), &TfrmRoteirizadorMapa::miEditarClick);
  item(pmBrowser, miExcluir, "miExcluir", QStringLiteral("Excluir"), &TfrmRoteirizadorMapa::miExcluirClick);
  item(pmBrowser, miRetirarRota, "miRetirarRota", QStringLiteral("Retirar da Rota"),
       &TfrmRoteirizadorMapa::miRetirarRotaClick);
  item(pmBrowser, miInserirRota, "miInserirRota", QStringLiteral("Inserir na Rota"),
       &TfrmRoteirizadorMapa::miInserirRotaClick);
  pmBrowser->addSeparator();
  item(pmBrowser, miResumoRota, "miResumoRota", QStringLiteral("Resumo da Rota"),
       &TfrmRoteirizadorMapa::miResumoRotaClick);
  item(pmBrowser, miMarcarTrechos, "miMarcarTrechos", QStringLiteral("Marcar Trechos"),
       &TfrmRoteirizadorMapa::miMarcarTrechosClick);
  // The check mark is the only record in this screen of whether marking is on:
  // miMarcarTrechosClick and miInstrucoesClick both read it from here.
  miMarcarTrechos->setCheckable(true);
  item(pmBrowser, miInstrucoes, "miInstrucoes", QStringLiteral("Relatório de Instruções"),
       &TfrmRoteirizadorMapa::miInstrucoesClick);
  miReposicionarParaEndereco->setVisible(false);

  tmrTimeout = new QTimer(this);
  tmrTimeout->setObjectName("tmrTimeout");
  // Ten seconds is the limit for one request, not for a whole run. Encadear starts the timer again
  // at each new request, so a run of twelve requests that take two seconds each lasts 24 seconds
  // without expiring.
  tmrTimeout->setInterval(10000);
  tmrTimeout->setSingleShot(true);
  connect(tmrTimeout, &QTimer::timeout, this, [this] { tmrTimeoutTimer(); });

  if (paginasLigadas_) wbGoogle->Carregar("frmRoteirizadorMapa", 'V');
}

// The page is deleted by hand because, as a child widget, it would otherwise go in the base
// class's destructor. By then container_, correcao_ and Rota, being members of this class, would
// already be destroyed while the page could still call on them.
TfrmRoteirizadorMapa::~TfrmRoteirizadorMapa() {
  tmrTimeout->stop();
  // The page may call back while it goes: nothing of this screen answers it any more.
  delete wbGoogle;
  // The null tests in Enviar and PaginaCarregada rely on this: a late call during the rest of the
  // destruction finds no page instead of a dangling pointer.
  wbGoogle = nullptr;
}

// ------------------------------------------------------------------ planner's calls

void TfrmRoteirizadorMapa::DefinirDiaSemana(const std::string& dia) {
  if (dia.empty()) {
    RotuloDiaSemana.clear();
    return;
  }
  // The label reaches the page as a JSON text, which quotes it itself.
  std::string r = dia;
  // The search goes on after the inserted text, so a replacement that contained the searched text
  // could not loop forever. The letters are multi-byte in UTF-8, which is why whole strings are
  // exchanged and not single characters.
  const auto trocar = [&](const std::string& de, const std::string& para) {
    for (size_t p = r.find(de); p != std::string::npos; p = r.find(de, p + para.size())) r.replace(p, de.size(), para);
  };
  // Only these two letters are raised; the others stay as they came. "TERçA" becomes "TERÇA" and
  // "SáBADO" becomes "SÁBADO".
  trocar("á", "Á");
  trocar("ç", "Ç");
  RotuloDiaSemana = r;
}

// Reads the vehicle into the screen's fields and into DadosVeiculo. The planner's itinerary must
// already be on its row, since the simulated speed and the fuel price come from there. A route
// that exists already is not touched: CriarRota copies DadosVeiculo only when it builds one.
void TfrmRoteirizadorMapa::CarregarVeiculo(int32_t codigo) {
  CodigoVeiculo = codigo;
  qryParametrosVeiculo.Fechar();
  qryParametrosVeiculo.DefinirParametro("CODIGOVEICULO", codigo);
  qryParametrosVeiculo.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryParametrosVeiculo.Abrir();
  if (!qryParametrosVeiculo.Vazia()) {
    const auto& tanque = qryParametrosVeiculo.ValorCampo("CAPACIDADETANQUE");
    // A missing capacity counts as 100 and a missing correction factor as 1, which leaves a
    // product unchanged; the branch for a vehicle not found uses the same two values. The cast
    // cuts the decimals: 67.9 becomes 67.
    CapacidadeTanque = tanque.Nulo() ? 100 : static_cast<int32_t>(tanque.ComoDecimal());
    Categoria = static_cast<int32_t>(qryParametrosVeiculo.ValorCampo("CATEGORIA").ComoInteiro());
    const auto& fator = qryParametrosVeiculo.ValorCampo("FATOR_CORRECAO");
    FatorCorrecaoVeiculo = fator.Nulo() ? 1 : fator.ComoDecimal();
    ConsumoMedio = qryParametrosVeiculo.ValorCampo("CONSUMOMEDIO").ComoDecimal();
    VelocidadeMedia = static_cast<int32_t>(qryParametrosVeiculo.ValorCampo("VELOCIDADEMEDIA").ComoDecimal());
  } else {
    // A vehicle the session may not see: nothing of it is used.
    CapacidadeTanque = 100;
    Categoria = 0;
    FatorCorrecaoVeiculo = 1;
    ConsumoMedio = 0;
    VelocidadeMedia = 0;
  }
  qryParametrosVeiculo.Fechar();
  auto& it = planejador_.Itinerario();
  // This is the itinerary's own speed, kept apart from the vehicle's VelocidadeMedia. The summary
  // offers it as the simulated speed. Without an itinerary row it is zero, as is the fuel price
  // below.
  VelocidadeMediaItinerario = it.Vazia() ? 0 : static_cast<int32_t>(it.ValorCampo("VELOCIDADE_MEDIA").ComoInteiro());
  DadosVeiculo.TipoRoterizacao = 0;
  DadosVeiculo.Otimizado = "false";
  DadosVeiculo.Categoria = Categoria;
  DadosVeiculo.ConsumoMedio = ConsumoMedio;
  DadosVeiculo.VelocidadeMedia = VelocidadeMedia;
  DadosVeiculo.CapacidadeTanque = CapacidadeTanque;
  DadosVeiculo.PrecoCombustivel = it.Vazia() ? 0 : it.ValorCampo("PRECO_COMBUSTIVEL").ComoDecimal();
}

void TfrmRoteirizadorMapa::DefinirTitulo(const std::string& descricao) {
  setWindowTitle(QString::fromStdString(fmt::format("{} » {}", "Itinerário", descricao)));
}

// The order counts: the stops are first brought in line with the planner's rows, the times are
// then computed from them, and the drawing comes last so that it shows both. Without a route
// nothing is lost, because CriarRota reads the planner's rows when it builds one.
void TfrmRoteirizadorMapa::AtualizarRota() {
  if (!Rota) return;
  Rota->Sincronizar(planejador_.Paradas(), InicioDeslocamento, FimDeslocamento, HoraPartida);
  Rota->RecalcularHorarios();
  Rota->DesenharParadas();
}

// The planner knows a stop by its code and the route by its index, so the code is translated
// first. A code the route does not hold gives a negative index and is ignored.
void TfrmRoteirizadorMapa::RemoverParadaCodigo(int32_t codigo) {
  if (!Rota) return;
  const int i = Rota->IndiceParada(codigo);
  if (i >= 0) Rota->ExcluirParada(i);
}

// ------------------------------------------------------------------ showing and closing

void TfrmRoteirizadorMapa::CriarRota() {
  // A saved itinerary is rebuilt from its stored stops, instructions and itinerary row. A new one
  // has just the stops, so the travel window and the departure time come from this screen.
  if (ItinerarioSalvo)
    Rota = std::make_unique<TRota>(*this, planejador_.Paradas(), planejador_.Instrucoes(), planejador_.Itinerario());
  else
    Rota = std::make_unique<TRota>(*this, planejador_.Paradas(), InicioDeslocamento, FimDeslocamento, HoraPartida);
  // A route read from the tables has no vehicle yet: the screen's.
  if (Rota->Veiculo().VelocidadeMedia == 0 && Rota->Veiculo().ConsumoMedio == 0 && Rota->Veiculo().Categoria == 0)
    CopiarVeiculo(DadosVeiculo, Rota->Veiculo());
}

void TfrmRoteirizadorMapa::FormShow() {
  // A route left from an earlier show only takes over the planner's changes; the first show builds
  // it further down.
  if (Rota) AtualizarRota();
  // Pending events are handled before the route is built, so that the window can paint first. Rota
  // is tested after this call and not before it.
  QCoreApplication::processEvents();
  if (!Rota) {
    CriarRota();
    // A page already up draws the new route now; one still loading does it when ready.
    if (PaginaCarregada()) AtivarBrowser(QStringLiteral("google"));
  }
}

void TfrmRoteirizadorMapa::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  FormShow();
}

// salvando_ is true while btnSalvarClick runs, so a close that arrives in the meantime does not
// start a second save. Without a route there is nothing to write.
void TfrmRoteirizadorMapa::closeEvent(QCloseEvent* e) {
  // Every way out writes the route, as "&OK" does.
  if (!salvando_ && Rota) btnSalvarClick();
  TfrmFormSkin::closeEvent(e);
}

// Stricter than the test in Enviar: a page that is still loading does not count here, while Enviar
// lets its commands wait in the queue.
bool TfrmRoteirizadorMapa::PaginaCarregada() const { return paginasLigadas_ && wbGoogle && wbGoogle->Pronta(); }

// ------------------------------------------------------------------ page traffic

std::optional<std::string> TfrmRoteirizadorMapa::Chamar(const std::string& funcao, const std::string& argumentos) {
  // nullopt stands for no answer, be it that the page is not ready, the wait ran out or the call
  // was cancelled. An empty string, in contrast, is an answer the page gave.
  if (!PaginaCarregada()) return std::nullopt;
  auto f = wbGoogle->Chamar(QString::fromStdString(funcao), QString::fromStdString(argumentos), EsperaPagina);
  const QString r = web::AguardarChamada(f, EsperaPagina);
  if (!f.isFinished() || f.isCanceled()) return std::nullopt;
  try {
    f.result();
  } catch (const std::exception& e) {
    LogErro("Erro ExecJavaScript -> " + funcao + ": " + e.what());
    return std::nullopt;
  }
  return r.toStdString();
}

void TfrmRoteirizadorMapa::Enviar(const std::string& funcao, const std::string& argumentos) {
  // Commands while the page is off are dropped; before it is ready they wait in its queue.
  if (!paginasLigadas_ || !wbGoogle) return;
  auto f = wbGoogle->Chamar(QString::fromStdString(funcao), QString::fromStdString(argumentos), EsperaPagina);
  // Nobody waits for this call, so a failure is just logged. The function name is captured by
  // value, since the caller's string may be gone when the failure arrives, and the screen is
  // passed as context so that the handler runs in its thread.
  f.onFailed(this, [this, funcao](const web::EErroPagina& e) {
    LogErro("Erro ExecJavaScript -> " + funcao + ": " + e.what());
    // The handler has to return the future's own type, although nobody reads the value.
    return QString();
  });
}

void TfrmRoteirizadorMapa::AtivarBrowser(const QString&) {
  // From now on the mouse over the map gives it the focus.
  if (wbGoogle && !seguirMouse_) {
    // This method can run more than once, from FormShow and when the page reports ready; the flag
    // makes the filter be installed a single time. It is set even before a route exists, as the
    // focus handling does not need one.
    seguirMouse_ = true;
    wbGoogle->installEventFilter(this);
  }
  if (!Rota) return;
  // Brings the route up to date before IniciarMapa composes its text from it, so the page starts
  // with the current stops.
  AtualizarRota();
  const std::string iniciar = Rota->IniciarMapa();
  if (!iniciar.empty()) Enviar("iniciar", iniciar);
}

bool TfrmRoteirizadorMapa::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == wbGoogle && e->type() == QEvent::Enter && seguirMouse_) MouseSobreMapa();
  // The event is passed on to the base class, not swallowed, so the page still gets its own Enter
  // event.
  return TfrmFormSkin::eventFilter(objeto, e);
}

void TfrmRoteirizadorMapa::MouseSobreMapa() {
  // Only while the program is the active one: the mouse passing over an inactive window must not
  // pull the focus from another program.
  if (QGuiApplication::applicationState() != Qt::ApplicationActive || !wbGoogle) return;
  wbGoogle->setFocus();
  // The map's own element takes the keys and the wheel (a focus, not a click: a click would add a
  // stop in the page's insert mode).
  Enviar("focarmapa", "[]");
}

void TfrmRoteirizadorMapa::ReceberRoteirizacao(int index, int indexProximo, int posicao, const QString& instrucoes) {
  if (!Rota) return;
  // The page hands back the run's number in the second argument.
  const auto andamento = Rota->ReceberRoteirizacao(index, indexProximo, posicao, instrucoes.toStdString());
  // An ignored answer leaves the timer running on purpose: the request still awaited needs its
  // limit, and stopping the timer here would leave a lost answer without a time-out.
  if (andamento == TRota::TAndamento::Ignorado) return;
  tmrTimeout->stop();
  Encadear(andamento);
}

void TfrmRoteirizadorMapa::ReceberRetornoJavaScript(const QString& resposta) {
  if (!Rota) return;
  // The text is stored before the flag is raised, so code that waits for RespostaRecebida finds
  // the answer already in place.
  Rota->RespostaJavaScript = resposta.toStdString();
  Rota->RespostaRecebida = true;
}

void TfrmRoteirizadorMapa::SelecionarPontoParada(int codigo) {
  // Both the code and the index are kept because a move shifts indexes while the code stays;
  // PosicaoSegmento finds the stop again by its code. An index of -1 means no usable selection,
  // and the stop commands test for it.
  CodigoSelecionado = codigo;
  ParadaSelecionada = Rota ? Rota->IndiceParada(codigo) : -1;
}

void TfrmRoteirizadorMapa::PosicaoSegmento(int posicao) {
  if (!Rota || ParadaSelecionada < 0) return;
  // The argument is looked up as a stop's code, not used as a position. The selected stop is meant
  // to follow that stop, hence the + 1: found at index 3, it gives 4 as the target.
  const int alvo = Rota->IndiceParada(posicao);
  if (alvo < 0) return;
  Rota->ReordenarParada(ParadaSelecionada, alvo + 1);
  // The move has changed the indexes, so the selection is looked up again before another command
  // uses it.
  ParadaSelecionada = Rota->IndiceParada(CodigoSelecionado);
  Rota->NomearParadas();
  Rota->DesenharParadas();
  Rota->MapearPixel();
}

void TfrmRoteirizadorMapa::MarcarTrechos(int pontoInicio, int segmentoInicio, int pontoFinal, int segmentoFinal,
                                         bool marcar) {
  if (Rota) Rota->MarcarTrechos(pontoInicio, segmentoInicio, pontoFinal, segmentoFinal, marcar);
}

void TfrmRoteirizadorMapa::AtualizaCoordenadas(const QString& latitude, const QString& longitude) {
  PainelLat->setText(latitude);
  PainelLon->setText(longitude);
}

// ------------------------------------------------------------------ ITelaRota's rest

void TfrmRoteirizadorMapa::RoteirizarNovamente() {
  // A road itinerary is waited for until the run has ended. In the other case the call returns at
  // once and the run goes on through the page's callbacks.
  if (ItinerarioRodoviario)
    RoteirizarAguardando();
  else
    Roteirizar();
}

std::string TfrmRoteirizadorMapa::BuscarEndereco(double latitude, double longitude, const std::string& origem) {
  try {
    auto chamada = mapLink_->Invoke_BuscarEndereco(latitude, longitude, origem);
    // The answer is awaited with the window's messages going, up to the request's own time-out
    // (Retrieve_ reports it then).
    while (!chamada.Pronta() && std::chrono::steady_clock::now() < chamada.Prazo()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      // The short sleep keeps the loop from taking a whole processor core while the answer is on
      // its way.
      if (!chamada.Pronta()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return mapLink_->Retrieve_BuscarEndereco(chamada);
  } catch (const std::exception& e) {
    // An exception becomes a text starting with "E:", the mark the callers look for, so they
    // handle a failed call and an error text in one place.
    return std::string("E:") + e.what();
  }
}

// Finds the city by name when there is one, else the city nearest to the coordinates. If nothing
// is found the result holds the text that came in and zero for both codes. An exception is logged
// and does not reach the caller, so one stop without a city does not end the command.
ITelaRota::TCidadeParada TfrmRoteirizadorMapa::CidadeDaParada(const std::string& cidadeEstado, double latitude,
                                                              double longitude) {
  TCidadeParada r{cidadeEstado, 0, 0};
  try {
    // The two tables are opened at the first need and left open, so later stops are looked up
    // without loading them again.
    if (!qryCidades.Ativa()) qryCidades.Abrir();
    if (!qryEstados.Ativa()) qryEstados.Abrir();
    bool achou = false;
    if (!cidadeEstado.empty()) {
      // Cuts the state off: "CAMPINAS - SP" gives "CAMPINAS". Without the separator find returns
      // npos and substr takes the whole text.
      const auto traco = cidadeEstado.find(" - ");
      const std::string nome = MaiusculasAZ(cidadeEstado.substr(0, traco));
      qryCidades.Primeiro();
      // The cursor moves on only when the row did not match, so the loop leaves it on the city
      // found; the codes below are read from the current row.
      while (!qryCidades.Eof() && !achou) {
        // The map service's names come without accents as often as with them.
        if (MaiusculasAZ(qryCidades.ValorCampo("DESCRICAO").ComoTexto()) == nome ||
            MaiusculasAZ(qryCidades.ValorCampo("DESCRICAO_SEM_ACENTO").ComoTexto()) == nome)
          achou = true;
        else
          qryCidades.Proximo();
      }
    } else {
      // -1 means that no city has been measured yet. Distances are not negative, so the first row
      // always replaces it.
      double melhor = -1;
      int64_t codigo = 0;
      for (qryCidades.Primeiro(); !qryCidades.Eof(); qryCidades.Proximo()) {
        // The table holds whole millionths of a degree: -23550520 stands for -23.55052. The
        // distance function is given longitude before latitude, the reverse of this method's own
        // parameters.
        const double d =
            DistanciaPontosGPS(longitude, latitude, qryCidades.ValorCampo("LONGITUDE").ComoDecimal() / 1000000.0,
                               qryCidades.ValorCampo("LATITUDE").ComoDecimal() / 1000000.0);
        // The strict comparison keeps the first of two cities at the same distance.
        if (melhor < 0 || d < melhor) {
          melhor = d;
          codigo = qryCidades.ValorCampo("CODIGO").ComoInteiro();
        }
      }
      // The search has run to the end of the table, so the cursor must go back to the nearest city
      // before its fields are read. With an empty table melhor is still -1 and nothing counts as
      // found.
      achou = melhor >= 0 && qryCidades.Localizar("CODIGO", {tabelas::Valor(codigo)});
    }
    if (!achou) return r;
    r.CodigoCidade = static_cast<int32_t>(qryCidades.ValorCampo("CODIGO").ComoInteiro());
    r.CodigoEstado = static_cast<int32_t>(qryCidades.ValorCampo("CODIGOESTADO").ComoInteiro());
    std::string uf;
    // A state that is not in the table leaves uf empty, and the text then ends in " - ". The codes
    // found so far are kept.
    if (qryEstados.Localizar("CODIGO", {tabelas::Valor(static_cast<int64_t>(r.CodigoEstado))}))
      uf = qryEstados.ValorCampo("UF").ComoTexto();
    r.CidadeEstado = qryCidades.ValorCampo("DESCRICAO").ComoTexto() + " - " + uf;
  } catch (const std::exception& e) {
    LogErro(std::string("TfrmRoteirizadorMapa.CidadeDaParada: ") + e.what());
  }
  return r;
}

void TfrmRoteirizadorMapa::MostrarAguarde(int maximo) {
  // Created at the first use and kept as a child of the screen for the later ones. Until then
  // Aguarde and FecharAguarde find no window and do nothing, so they may be called without a
  // MostrarAguarde before them.
  if (!aguarde_) aguarde_ = new TfrmAguarde(this);
  aguarde_->Mostrar(maximo);
}

void TfrmRoteirizadorMapa::FecharAguarde() {
  if (aguarde_) aguarde_->Esconder();
}

void TfrmRoteirizadorMapa::Aguarde(const std::string& texto) {
  if (aguarde_) aguarde_->SetMensagem(QString::fromStdString(texto));
}

void TfrmRoteirizadorMapa::Mensagem(const std::string& texto) {
  // The qualified name reaches the free function. Written without it, the call would look up this
  // class's own method, which hides the other.
  cliente::Mensagem(QString::fromStdString(texto), this);
}

void TfrmRoteirizadorMapa::LogErro(const std::string& texto) { dm_.Log().Adicionar(texto, false, {}, stError); }

// ------------------------------------------------------------------ routing run

void TfrmRoteirizadorMapa::Encadear(TRota::TAndamento andamento) {
  // Pedido says that another request is under way: the run's number is noted for the time-out and
  // the ten seconds start afresh. Any other state means no answer is awaited, so the timer stops
  // and the wait window closes.
  if (andamento == TRota::TAndamento::Pedido) {
    execucaoPedida_ = Rota->NumeroRoteirizacao();
    tmrTimeout->start();
    return;
  }
  tmrTimeout->stop();
  FecharAguarde();
}

void TfrmRoteirizadorMapa::Roteirizar() {
  if (!Rota) return;
  MostrarAguarde(Rota->Quantidade() + 2);
  // The first request may end the run at once; Encadear then closes the wait window opened just
  // before. That is why the window has to be opened first.
  Encadear(Rota->Roteirizar(&planejador_.Paradas()));
}

void TfrmRoteirizadorMapa::RoteirizarAguardando() {
  if (!Rota) return;
  Roteirizar();
  // The run may be over already when Roteirizar returns, and then no loop is needed.
  if (RoteirizacaoEncerrada()) return;
  // A nested event loop keeps timers and page callbacks alive; the answers that end the run arrive
  // through it. A blocking wait would keep them out. The loop leaves only once
  // RoteirizacaoEncerrada is true, so the end of a run, by answer or by time-out, has to make it
  // true.
  QEventLoop laco;
  QTimer verificar;
  // The state is polled four times a second, so the caller goes on at most about a quarter of a
  // second after the end of the run.
  verificar.setInterval(250);
  connect(&verificar, &QTimer::timeout, &laco, [&] {
    if (RoteirizacaoEncerrada()) laco.quit();
  });
  verificar.start();
  laco.exec();
  FecharAguarde();
}

void TfrmRoteirizadorMapa::tmrTimeoutTimer() {
  tmrTimeout->stop();
  FecharAguarde();
  // The number noted when the request went out is handed over, so that the route can tell which
  // run the time-out belongs to.
  if (Rota) Rota->TempoEsgotado(execucaoPedida_);
}

// ------------------------------------------------------------------ buttons

std::string TfrmRoteirizadorMapa::CalcularPedagios(const char* origem) {
  // Asks for tolls only on a road itinerary whose route is complete and has no figures yet.
  // Otherwise the result is an empty text, which is not an error: callers look for "E:". Once
  // Calculado is set, another call sends nothing.
  if (!ItinerarioRodoviario || !Rota || !Rota->Roteirizado || Rota->Calculado) return {};
  Aguarde("Calculando pedágios");
  std::string resposta;
  try {
    // Held in a local until the method's request is done, because the call is given just the raw
    // pointer.
    const auto cidades = Rota->ListarCidades();
    auto chamada = mapLink_->Invoke_BuscarRotaRodoviaria(&Rota->Veiculo(), cidades.get(), origem);
    while (!chamada.Pronta() && std::chrono::steady_clock::now() < chamada.Prazo()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      if (!chamada.Pronta()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    resposta = mapLink_->Retrieve_BuscarRotaRodoviaria(chamada);
  } catch (const std::exception& e) {
    resposta = std::string("E:") + e.what();
  }
  if (resposta.find("E:") != std::string::npos) return resposta;
  // "3;42.50" reads as 3 tolls at a total cost of 42.5. Both fields must be whole numbers or
  // decimals with nothing after them.
  const auto n = Numero(CampoSeparado(resposta, ';', 0));
  const auto custo = Numero(CampoSeparado(resposta, ';', 1));
  // An answer that does not read is no toll figure: asked again next time.
  if (!n || !custo) return "E:" + resposta;
  // Raised only here, together with both figures; the earlier returns leave the route without the
  // flag.
  Rota->Calculado = true;
  Rota->NumeroPedagios = static_cast<int32_t>(*n);
  Rota->CustoPedagio = *custo;
  return resposta;
}

void TfrmRoteirizadorMapa::btnSalvarClick() {
  if (!Rota) return;
  // Set before the first call that handles events, since the toll request lets window messages
  // through and a close could arrive meanwhile.
  salvando_ = true;
  MostrarAguarde(3);
  // The result is not looked at: a toll service that does not answer must not keep the itinerary
  // from being saved. Calculado then stays false, and the summary asks again.
  CalcularPedagios("TfrmRoteirizadorMapa.btnSalvarClick");
  Aguarde("Salvando itinerário");
  Rota->Salvar(planejador_.Itinerario(), planejador_.Instrucoes(), planejador_.Paradas());
  FecharAguarde();
  // The result is set apart from accept(), which is called just for a visible window. In this way
  // a hidden one reports Accepted too.
  setResult(QDialog::Accepted);
  if (isVisible()) accept();
  salvando_ = false;
}

void TfrmRoteirizadorMapa::btnRoteirizarClick() {
  if (!Rota) return;
  auto& v = Rota->Veiculo();
  // The route's vehicle takes the screen's category and tank size before the run starts, since a
  // vehicle loaded after the route was built reaches DadosVeiculo and the screen's fields alone.
  v.Categoria = Categoria;
  v.CapacidadeTanque = CapacidadeTanque;
  v.TipoRoterizacao = 1;
  v.Otimizado = "false";
  if (ItinerarioRodoviario)
    RoteirizarAguardando();
  else
    Roteirizar();
}

void TfrmRoteirizadorMapa::btnCalcularDescansoClick() {
  if (!Rota) return;
  if (!Rota->Roteirizado) {
    if (!PerguntarSimNao(QStringLiteral("É necessário roteirizar a rota primeiro!\nDeseja roteirizar agora?"), this))
      return;
    btnRoteirizarClick();
  }
  // Index 0 means from the first stop on; miEditarClick starts at the edited stop instead. Rest
  // stops change the times, the positions and the names, so these are redone in turn before the
  // drawing.
  Rota->CalcularPontosDescanso(planejador_.Paradas(), 0);
  Rota->RecalcularHorarios();
  Rota->RenumerarPosicoes();
  Rota->NomearParadas();
  Rota->DesenharParadas();
  Rota->MapearPixel();
}

void TfrmRoteirizadorMapa::btnCalcularClick() {
  if (!Rota) return;
  // The stops go into the planner's table, and the departure time to the planner, before Calcular
  // is called. After it, the edits made on this screen would come too late for the calculation.
  Rota->GravarNaTabelaParadas(planejador_.Paradas());
  planejador_.DefinirHoraInicio(plataforma::FormatarDataHora("hh:nn", Rota->HoraPartida));
  planejador_.Calcular();
}

void TfrmRoteirizadorMapa::miMarcarTrechosClick() {
  if (!Rota) return;
  // The item's own toggle happened already when it was triggered from the menu.
  const bool marcar = miMarcarTrechos->isChecked();
  // TrechosMarcados gives the items separated by commas but without brackets, so they are added to
  // make a JSON array; no marked stretch gives "[]". The option is -1 when marking is switched on
  // and 0 when it is off.
  const json opcao = {{"opcao", marcar ? -1 : 0}, {"trechos", json::parse("[" + Rota->TrechosMarcados() + "]")}};
  Enviar("marcartrechos", json::array({opcao}).dump());
}

void TfrmRoteirizadorMapa::miResumoRotaClick() {
  if (!Rota) return;
  MostrarAguarde(3);
  Aguarde("Gerando resumo");
  // The totals are worked out before the figures are copied below, so that the summary reflects
  // the stops as they are now.
  Rota->CalcularTotais();
  TfrmResumoItinerario resumo(this, ItinerarioRodoviario);
  resumo.HoraPartida = Rota->HoraPartida;
  resumo.Logo = [this] { return dm_.CarregarLogoEmpresa().value_or(QByteArray()); };
  resumo.Exibir = ExibirImpressao;
  // A reference into the dialog, not a copy: the values changed there by the user are read back
  // through f after it closes.
  auto& f = resumo.Figuras;
  const auto preencher = [&] {
    f.Itinerario = planejador_.DescricaoItinerario();
    f.Operacao = planejador_.RotuloOperacao();
    f.Veiculo = planejador_.RotuloVeiculo();
    f.Categoria = Categoria;
    f.VelocidadeMedia = VelocidadeMedia;
    f.VelocidadeMediaSimulada = VelocidadeMediaItinerario;
    f.PrecoCombustivel = Rota->Veiculo().PrecoCombustivel;
    f.ConsumoMedio = Rota->Veiculo().ConsumoMedio;
    f.DistanciaTotal = Rota->DistanciaTotal;
    f.CustoTotal = Rota->CustoTotal;
    f.TempoTotal = Rota->TempoTotal;
    f.TempoTotalSimulado = Rota->TempoTotalSimulado;
    f.TempoTotalCalibrador = Rota->TempoTotalCalibrador;
    f.ConsumoCombustivel = Rota->ConsumoCombustivel;
    f.CustoCombustivel = Rota->CustoCombustivel;
    f.NumeroPedagios = Rota->NumeroPedagios;
    f.CustoPedagio = Rota->CustoPedagio;
    Rota->ContarParadas(f);
    // Time on the move is the total less the time stopped: 9 in total with 2 stopped gives 7.
    // TempoParado is not set by the assignments above, so ContarParadas, which receives f, has to
    // come first.
    f.TempoMovimento = f.TempoTotal - f.TempoParado;
    f.TempoMovimentoSimulado = f.TempoTotalSimulado - f.TempoParado;
    f.TempoMovimentoCalibrador = f.TempoTotalCalibrador - f.TempoParado;
  };
  preencher();
  if (ItinerarioRodoviario && !Rota->Calculado) {
    // A failed toll request shows a message and no more; the summary still opens, with the toll
    // figures copied earlier.
    const std::string r = CalcularPedagios("TfrmRoteirizadorMapa.miResumoRotaClick");
    if (r.find("E:") != std::string::npos) {
      FecharAguarde();
      Mensagem("Não foi possível efetuar o cálculo dos pedágios nesse momento.\n" + DepoisDosDoisPontos(r));
    } else {
      f.NumeroPedagios = Rota->NumeroPedagios;
      f.CustoPedagio = Rota->CustoPedagio;
    }
  }
  FecharAguarde();
  resumo.FormShow();
  // A callback set in MostrarResumo takes the place of the modal dialog. Otherwise exec()
  // returning 1, which is QDialog::Accepted, counts as confirmed; without that the route keeps its
  // vehicle and times.
  const bool ok = MostrarResumo ? MostrarResumo(resumo) : resumo.exec() == 1;
  if (!ok) return;
  // The times are computed and drawn anew only when the speed differs from the vehicle's. The
  // screen's own speed field follows, so that the next summary starts from the new value.
  if (f.VelocidadeMediaSimulada != Rota->Veiculo().VelocidadeMedia) {
    Rota->DefinirVelocidadeMedia(f.VelocidadeMediaSimulada);
    Rota->RecalcularHorarios();
    Rota->DesenharParadas();
    VelocidadeMediaItinerario = f.VelocidadeMediaSimulada;
  }
  // Written after RecalcularHorarios, so the dialog's simulated time is the one that stands. The
  // vehicle's consumption and price change in memory only and reach the tables with the next save.
  Rota->TempoTotalSimulado = f.TempoTotalSimulado;
  Rota->Veiculo().ConsumoMedio = f.ConsumoMedio;
  Rota->Veiculo().PrecoCombustivel = f.PrecoCombustivel;
}

void TfrmRoteirizadorMapa::miInstrucoesClick() {
  if (!Rota) return;
  if (miMarcarTrechos->isChecked()) {
    // setChecked does not emit triggered, so the handler is called by hand to tell the page that
    // marking is off. Without it the menu and the map would disagree.
    miMarcarTrechos->setChecked(false);
    miMarcarTrechosClick();
  }
  TfrmRelatorioInstrucoesItinerario relatorio(this);
  relatorio.CarregarInstrucoes(*Rota);
  relatorio.NomeOperacao = planejador_.RotuloOperacao();
  relatorio.NomeVeiculo = planejador_.RotuloVeiculo();
  relatorio.DescricaoItinerario = planejador_.DescricaoItinerario();
  relatorio.Logo = [this] { return dm_.CarregarLogoEmpresa().value_or(QByteArray()); };
  relatorio.Exibir = ExibirImpressao;
  relatorio.MarcarSalvas = [this](bool marcar) {
    // Every stop's saved instruction rows; the planner's current rows come back as they were.
    auto& paradas = planejador_.Paradas();
    auto& instrucoes = planejador_.Instrucoes();
    if (!paradas.Ativa() || !instrucoes.Ativa()) return;
    // An empty stop table has no current row to read a code from or to go back to; the flag guards
    // both ends of the walk.
    const bool vazia = paradas.Vazia();
    const int64_t atual = vazia ? 0 : paradas.ValorCampo("CODIGO").ComoInteiro();
    for (paradas.Primeiro(); !paradas.Eof(); paradas.Proximo())
      for (instrucoes.Primeiro(); !instrucoes.Eof(); instrucoes.Proximo()) {
        instrucoes.Editar();
        instrucoes.DefinirValor("SELECIONADO", std::string(marcar ? "T" : "F"));
        instrucoes.Gravar();
      }
    if (!vazia) paradas.Localizar("CODIGO", {tabelas::Valor(atual)});
  };
  relatorio.FormShow();
  const bool ok = MostrarInstrucoes ? MostrarInstrucoes(relatorio) : relatorio.exec() == 1;
  // The selections made in the report reach the route only when it is confirmed.
  if (ok) relatorio.Instrucoes.Aplicar(*Rota);
}

// ------------------------------------------------------------------ stop commands

std::pair<int32_t, int32_t> TfrmRoteirizadorMapa::NovaLinhaParada() {
  auto& t = planejador_.Paradas();
  // One above the highest position in use: rows at 0, 1 and 4 give 5, and an empty table gives 0.
  // Gaps left by deleted stops are not filled.
  int32_t posicao = 0;
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    posicao = std::max(posicao, static_cast<int32_t>(t.ValorCampo("POSICAO").ComoInteiro()) + 1);
  t.Acrescentar();
  // A temporary key serves until the row has a real one. This default and the three after it fill
  // just the fields that are null, so values the table sets itself on a new row stand.
  if (t.ValorCampo("CODIGO").Nulo()) t.DefinirValor("CODIGO", t.ProximaChaveTemporaria());
  if (t.ValorCampo("POSICAO").Nulo()) t.DefinirValor("POSICAO", posicao);
  if (t.ValorCampo("POSICAO_ROTA").Nulo()) t.DefinirValor("POSICAO_ROTA", -1);
  if (t.ValorCampo("ROTEIRIZADO").Nulo()) t.DefinirValor("ROTEIRIZADO", std::string("F"));
  t.Gravar();
  // Both numbers are read back from the stored row, not taken from the locals, because the table
  // may have supplied its own.
  return {static_cast<int32_t>(t.ValorCampo("CODIGO").ComoInteiro()),
          static_cast<int32_t>(t.ValorCampo("POSICAO").ComoInteiro())};
}

void TfrmRoteirizadorMapa::PassagemObrigatoriaClick() {
  // A passage is placed before the last stop, which a route without stops does not have.
  if (!Rota || Rota->Quantidade() == 0) return;
  const auto [codigo, posicao] = NovaLinhaParada();
  auto p = std::make_unique<TPontoParadaRota>();
  // pmBrowserPopup recognises these stops by comparing the description with this same upper-case
  // text and hides "Editar" for them. The two texts must change together.
  p->Descricao = MaiusculasAZ("Passagem Obrigatória");
  p->Permanencia = 0;
  p->Codigo = codigo;
  p->PosicaoRota = posicao;
  p->Latitude = p->LatitudeRoteirizacao = PosicaoMouse.first;
  p->Longitude = p->LongitudeRoteirizacao = PosicaoMouse.second;
  p->TipoPonto = "S";
  p->Raio = 50;
  p->Cor = "orange";
  // Counted before the insertion, this is the last stop's index, so the new stop goes in front of
  // it: with 5 stops it takes index 4 and the former last one moves to 5.
  const int indice = Rota->Quantidade() - 1;
  // The plain pointer is taken before the move empties p. The stop's index is then looked up by
  // its code, not assumed to equal the requested one.
  auto* nova = p.get();
  Rota->InserirParada(std::move(p), indice, false);
  Rota->AlterarMarker(*nova, false, Rota->IndiceParada(nova->Codigo));
  Enviar("centralizar", json::array({nova->Latitude, nova->Longitude}).dump());
}

void TfrmRoteirizadorMapa::NasCoordenadasDoMouseClick() {
  if (!Rota || ParadaSelecionada < 0 || ParadaSelecionada >= Rota->Quantidade()) return;
  MostrarAguarde(2);
  Aguarde("Buscando Endereço");
  const std::string r =
      BuscarEndereco(PosicaoMouse.first, PosicaoMouse.second, "TfrmRoteirizadorMapa.NasCoordenadasdoMouse1Click");
  // The address is fetched before anything is changed, so a failed search leaves the stop where it
  // was.
  if (r.find("E:") != std::string::npos) {
    FecharAguarde();
    Mensagem(DepoisDosDoisPontos(r));
    return;
  }
  FecharAguarde();
  // "{rua:..., numero:..., x:..., cidade:..., estado:...}": quotes and braces out, upper case,
  // each field's value after its ":".
  std::string t;
  for (char c : r)
    if (c != '{' && c != '}' && c != '"') t += c;
  t = MaiusculasAZ(t);
  // Fields are taken by position and their names ignored. In "NUMERO:10" the value is what follows
  // the colon, and a blank left before the name by the comma falls away with it. A missing field
  // gives an empty text.
  const auto valor = [&](int n) {
    const std::string campo = CampoSeparado(t, ',', n);
    const auto p = campo.find(':');
    return p == std::string::npos ? std::string() : campo.substr(p + 1);
  };
  auto& s = Rota->Parada(ParadaSelecionada);
  // Positions 0 and 1 are the street and the number, 3 and 4 the city and the state; position 2 is
  // not used.
  s.Endereco = valor(0) + ", Nº: " + valor(1);
  s.CidadeEstado = valor(3) + " - " + valor(4);
  // Only the two codes are taken from the lookup; the stop keeps the city text of the address
  // answer. If the city is not found both codes become zero.
  const auto cidade = CidadeDaParada(s.CidadeEstado, PosicaoMouse.first, PosicaoMouse.second);
  s.CodigoCidade = cidade.CodigoCidade;
  s.CodigoEstado = cidade.CodigoEstado;
  Rota->ReposicionarParada(ParadaSelecionada, PosicaoMouse.first, PosicaoMouse.second);
  Rota->DesenharParadas();
  Rota->MapearPixel();
}

void TfrmRoteirizadorMapa::miReposicionarParaReferenciaClick() {
  if (!Rota || ParadaSelecionada < 0 || ParadaSelecionada >= Rota->Quantidade()) return;
  TfrmNovoClienteReferenciaRota escolha(this, dm_);
  escolha.DefinirOperacao(planejador_.CodigoOperacao());
  escolha.DefinirTipos(planejador_.TiposClientes(), planejador_.TiposReferencias());
  escolha.SomenteReferencias();
  const bool ok = MostrarEscolha ? MostrarEscolha(escolha) : escolha.exec() == 1;
  if (!ok) return;
  auto& s = Rota->Parada(ParadaSelecionada);
  s.Raio = escolha.GetRaioSelecionado();
  s.Cor = "red";
  // The choice gives whole millionths of a degree, while the route and the page work in degrees.
  const double lat = escolha.GetLatitude() / 1000000.0, lng = escolha.GetLongitude() / 1000000.0;
  Rota->ReposicionarParada(ParadaSelecionada, lat, lng);
  Rota->DesenharParadas();
  Rota->MapearPixel();
  Enviar("centralizar", json::array({lat, lng}).dump());
}

TfrmRoteirizadorParadaEdita& TfrmRoteirizadorMapa::Editor() {
  // The planner's editor when it has one (owned by the planner); else one of this screen's own.
  if (auto* e = planejador_.EditorParadas()) return *e;
  if (!editor_) editor_ = new TfrmRoteirizadorParadaEdita(this, dm_);
  return *editor_;
}

bool TfrmRoteirizadorMapa::MostrarEditorModal() {
  auto& e = Editor();
  // A callback in MostrarEditor replaces the modal dialog; its answer has the same meaning, true
  // for confirmed.
  return MostrarEditor ? MostrarEditor(e) : e.exec() == 1;
}

void TfrmRoteirizadorMapa::DefaultsEditor() {
  // One editor serves several commands and keeps its fields between them. The insert commands
  // therefore load these defaults before showing it, and end with Limpar.
  auto& e = Editor();
  e.SetJanelaInicio(InicioDeslocamento);
  e.SetJanelaTermino(FimDeslocamento);
  e.SetPermanencia(PermanenciaPadrao);
}

void TfrmRoteirizadorMapa::miCoordenadasMouseClick() {
  if (!Rota || Rota->Quantidade() == 0) return;
  MostrarAguarde(3);
  Aguarde("Buscando Endereço");
  const std::string r =
      BuscarEndereco(PosicaoMouse.first, PosicaoMouse.second, "TfrmRoteirizadorMapa.miCoordenadasMouseClick");
  // Closed before the error message or the editor opens, so that the wait window does not stay up
  // beside them.
  FecharAguarde();
  if (r.find("E:") != std::string::npos) {
    Mensagem("Falha na comunicação com o servidor MapLink\n" + DepoisDosDoisPontos(r));
    return;
  }
  std::string t;
  for (char c : r)
    if (c != '{' && c != '}' && c != '"') t += c;
  t = MaiusculasAZ(t);
  const auto valor = [&](int n) {
    const std::string campo = CampoSeparado(t, ',', n);
    const auto p = campo.find(':');
    return p == std::string::npos ? std::string() : campo.substr(p + 1);
  };
  auto& e = Editor();
  // In the editor's own form, so that the number reaches its number edit.
  e.SetEndereco(valor(0) + ", Nº: " + valor(1));
  DefaultsEditor();
  e.DefinirPonto(std::make_unique<TPontoLatLng>(PosicaoMouse.first, PosicaoMouse.second));
  // The city comes from the address found at the clicked point and is then locked, so that it
  // cannot be made to disagree with the coordinates.
  e.DefinirCidadePorNome(valor(3));
  e.HabilitarCidade(false);
  e.MostrarChegadaSaida(false);
  // The clicked point serves both as the stop's place and as its routing point, as there is no
  // separate road position here.
  if (MostrarEditorModal())
    InserirParadaDoEditor(PosicaoMouse.first, PosicaoMouse.second, PosicaoMouse.first, PosicaoMouse.second);
  e.Limpar();
}

// Needs a route, and an editor whose fields are still filled: callers run Limpar only after this.
// The planner's row is created first because the stop carries its code. lat and lng place the
// stop, latR and lngR are the point used for routing.
void TfrmRoteirizadorMapa::InserirParadaDoEditor(double lat, double lng, double latR, double lngR) {
  auto& e = Editor();
  const auto [codigo, posicao] = NovaLinhaParada();
  auto p = std::make_unique<TPontoParadaRota>();
  p->Codigo = codigo;
  p->Descricao = e.GetDescricao();
  p->Endereco = e.GetEndereco();
  p->CidadeEstado = e.CidadeEstado;
  p->CodigoCidade = e.CodigoCidade;
  p->CodigoEstado = e.CodigoEstado;
  // Fields left blank in the editor fall back to fixed values: no stay, a radius of 100 and a
  // window of 0 to 0.
  p->Permanencia = e.GetPermanencia().value_or(0);
  p->Raio = e.GetRaio().value_or(100);
  p->JanelaInicio = e.GetJanelaInicio().value_or(0);
  p->JanelaTermino = e.GetJanelaTermino().value_or(0);
  p->PosicaoRota = -2;
  p->Latitude = lat;
  p->Longitude = lng;
  p->LatitudeRoteirizacao = latR;
  p->LongitudeRoteirizacao = lngR;
  p->TipoPonto = "S";
  p->Cor = "blue";
  auto* nova = p.get();
  Rota->InserirParada(std::move(p), Rota->Quantidade() - 1, false);
  Rota->AlterarMarker(*nova, false, Rota->IndiceParada(nova->Codigo));
}

void TfrmRoteirizadorMapa::miLocalizarEnderecoClick() {
  if (!Rota || Rota->Quantidade() == 0) return;
  auto& e = Editor();
  DefaultsEditor();
  e.HabilitarCidade(true);
  e.MostrarChegadaSaida(false);
  // Offers the city nearest to the clicked point as a starting value; unlike in
  // miCoordenadasMouseClick it stays open to change.
  e.DefinirCidadeMaisProxima(TPontoLatLng(PosicaoMouse.first, PosicaoMouse.second));
  // The address must be one of the search's results.
  e.ExigirEndereco = true;
  // Confirming is not enough: without a chosen point there are no coordinates, so no stop is
  // created.
  if (MostrarEditorModal() && e.Ponto)
    InserirParadaDoEditor(e.Ponto->Latitude, e.Ponto->Longitude, e.Ponto->LatitudeRoteirizacao,
                          e.Ponto->LongitudeRoteirizacao);
  e.Limpar();
}

void TfrmRoteirizadorMapa::miClienteReferenciaClick() {
  if (!Rota || Rota->Quantidade() == 0) return;
  // Lives outside the loop, so a second round after a clash uses the same choice window and not a
  // new one.
  TfrmNovoClienteReferenciaRota escolha(this, dm_);
  escolha.DefinirOperacao(planejador_.CodigoOperacao());
  escolha.DefinirTipos(planejador_.TiposClientes(), planejador_.TiposReferencias());
  auto& e = Editor();
  // A window that clashes with the same customer's (reference's) shows its message and the
  // command starts again from the pick.
  for (;;) {
    const bool ok = MostrarEscolha ? MostrarEscolha(escolha) : escolha.exec() == 1;
    if (!ok) break;
    e.SetDescricao(escolha.GetVisualizacao());
    e.SetEndereco(escolha.GetEnderecoSelecionado() + ", Nº: " + std::to_string(escolha.GetNumero()));
    e.DefinirCidadePorNome(escolha.GetCidade());
    DefaultsEditor();
    e.SetRaio(escolha.GetRaioSelecionado());
    e.DefinirPonto(std::make_unique<TPontoLatLng>(escolha.GetLatitude() / 1000000.0, escolha.GetLongitude() / 1000000.0,
                                                  escolha.GetLatitudeRoteirizacao() / 1000000.0,
                                                  escolha.GetLongitudeRoteirizacao() / 1000000.0));
    e.HabilitarCidade(false);
    e.HabilitarEndereco(false);
    e.MostrarChegadaSaida(false);
    if (!MostrarEditorModal()) break;
    // Whatever is not "C" is handled as a reference, for the window test as well as for the colour
    // and the code field below.
    const char tipo = escolha.GetTipo() == "C" ? 'C' : 'R';
    const int32_t chave = escolha.GetCodigo();
    const double inicio = e.GetJanelaInicio().value_or(0), termino = e.GetJanelaTermino().value_or(0);
    // Tested before NovaLinhaParada, so a clash leaves no stray row in the planner's table. A
    // customer may appear twice as long as the windows do not interleave.
    if (!Rota->JanelaLivre(tipo, chave, inicio, termino)) {
      // The editor is hidden first so that it does not stand in front of the message.
      e.hide();
      Mensagem(std::string(
          tipo == 'C' ? "Esse cliente já existe no itinerário.\nClientes repetidos não podem ter janelas de "
                        "atedimento intercaladas."
                      : "Essa referência já existe no itinerário.\nReferências repetidas não podem ter janelas "
                        "de atedimento intercaladas."));
      continue;
    }
    const auto [codigo, posicao] = NovaLinhaParada();
    auto p = std::make_unique<TPontoParadaRota>();
    p->Codigo = codigo;
    if (tipo == 'C') {
      p->CodigoCliente = chave;
      p->Cor = "green";
    } else {
      p->CodigoReferencia = chave;
      p->Cor = "red";
    }
    p->Descricao = e.GetDescricao();
    p->Endereco = e.GetEndereco();
    p->CodigoCidade = e.CodigoCidade;
    p->CodigoEstado = e.CodigoEstado;
    p->CidadeEstado = escolha.GetCidadeUF();
    p->JanelaInicio = inicio;
    p->JanelaTermino = termino;
    p->Permanencia = e.GetPermanencia().value_or(0);
    p->Raio = e.GetRaio().value_or(100);
    if (e.Ponto) {
      p->Latitude = e.Ponto->Latitude;
      p->Longitude = e.Ponto->Longitude;
      p->LatitudeRoteirizacao = e.Ponto->LatitudeRoteirizacao;
      p->LongitudeRoteirizacao = e.Ponto->LongitudeRoteirizacao;
    }
    p->PosicaoRota = posicao;
    p->TipoPonto = "S";
    auto* nova = p.get();
    Rota->InserirParada(std::move(p), Rota->Quantidade() - 1, false);
    Rota->AlterarMarker(*nova, false, Rota->IndiceParada(nova->Codigo));
    Enviar("centralizar", json::array({nova->Latitude, nova->Longitude}).dump());
    // The loop is there just for the clash; a stop inserted once ends it.
    break;
  }
  e.Limpar();
}

void TfrmRoteirizadorMapa::miEditarClick() {
  if (!Rota || ParadaSelecionada < 0 || ParadaSelecionada >= Rota->Quantidade()) return;
  auto& e = Editor();
  for (;;) {
    // Fetched anew in each round. Nothing is written to the stop before the window test has
    // passed, so a retry shows its stored values again.
    auto& s = Rota->Parada(ParadaSelecionada);
    // True for a stop that comes from the customer or reference register. Its city and address are
    // locked, and its window is checked against the other visits to the same place.
    const bool cadastro = s.CodigoCliente != 0 || s.CodigoReferencia != 0;
    e.SetDescricao(s.Descricao);
    e.SetEndereco(s.Endereco);
    e.SetJanelaInicio(s.JanelaInicio);
    e.SetJanelaTermino(s.JanelaTermino);
    e.SetPermanencia(s.Permanencia);
    e.SetChegada(s.DataHoraChegada);
    e.SetSaida(s.DataHoraSaida);
    e.SetRaio(s.Raio);
    e.DefinirPonto(
        std::make_unique<TPontoLatLng>(s.Latitude, s.Longitude, s.LatitudeRoteirizacao, s.LongitudeRoteirizacao));
    if (s.CodigoCidade != 0) e.DefinirCidade(s.CodigoCidade);
    if (cadastro) {
      e.HabilitarCidade(false);
      e.HabilitarEndereco(false);
    }
    if (!Rota->Roteirizado) e.MostrarChegadaSaida(false);
    const std::string& k = s.TipoPonto;
    // The find looks for the type inside the letters: "D" is found in "ODH", "DN" is not. An empty
    // type is excluded first because find reports an empty text as present at position 0.
    if (!k.empty() && std::string_view("ODH").find(k) != std::string_view::npos) e.MostrarAtendimento(false);
    if (!k.empty() && std::string_view("OD").find(k) != std::string_view::npos) e.MostrarPermanencia(false);
    // A stop of type "O" has no arrival to show and one of type "D" no departure.
    if (k == "O") e.MostrarChegada(false);
    if (k == "D") e.MostrarSaida(false);
    if (!MostrarEditorModal()) break;
    // A blank window field means unchanged here and keeps the stop's own value, whereas an insert
    // takes zero.
    const double inicio = e.GetJanelaInicio().value_or(s.JanelaInicio);
    const double termino = e.GetJanelaTermino().value_or(s.JanelaTermino);
    // The stop's own code goes along so that it is not found to clash with itself.
    if (cadastro &&
        !Rota->JanelaLivre(s.CodigoCliente != 0 ? 'C' : 'R',
                           s.CodigoCliente != 0 ? s.CodigoCliente : s.CodigoReferencia, inicio, termino, s.Codigo)) {
      e.hide();
      Mensagem(std::string(s.CodigoCliente != 0
                               ? "Clientes repetidos não podem ter janelas de atedimento intercaladas."
                               : "Referências repetidas não podem ter janelas de atedimento intercaladas."));
      continue;
    }
    s.Endereco = e.GetEndereco();
    s.JanelaInicio = inicio;
    s.JanelaTermino = termino;
    if (e.GetDescricao() != s.Descricao) {
      s.Descricao = e.GetDescricao();
      Rota->AlterarMarker(s, Rota->Roteirizado, ParadaSelecionada);
    }
    if (k == "O") {
      s.DataHoraSaida = e.GetSaida();
      // The departure of the "O" stop is that of the whole route. The screen's HoraPartida must
      // follow too, since AtualizarRota passes it to Sincronizar and would otherwise bring the old
      // time back.
      HoraPartida = s.DataHoraSaida;
      Rota->HoraPartida = HoraPartida;
      Rota->DesenharParadas();
    }
    // Only the routing point is compared; a change of the marker's own coordinates in the editor
    // does not move the stop.
    if (e.Ponto && (e.Ponto->LatitudeRoteirizacao != s.LatitudeRoteirizacao ||
                    e.Ponto->LongitudeRoteirizacao != s.LongitudeRoteirizacao))
      Rota->ReposicionarRoteirizacao(ParadaSelecionada, e.Ponto->LatitudeRoteirizacao, e.Ponto->LongitudeRoteirizacao);
    // The stop is looked up again because repositioning works on the route's list; from here on s2
    // is used in place of s.
    auto& s2 = Rota->Parada(ParadaSelecionada);
    const int32_t raio = e.GetRaio().value_or(s2.Raio);
    if (raio != s2.Raio) {
      Enviar("alterarraio", json::array({json{{"codigo", s2.Codigo}, {"raio", raio}}}).dump());
      s2.Raio = raio;
    }
    const double permanencia = e.GetPermanencia().value_or(s2.Permanencia);
    // The stay is a floating-point number that has passed through an edit field, so a tiny
    // difference does not count as a change and spares a new calculation.
    if (std::abs(permanencia - s2.Permanencia) > 1e-9) {
      s2.Permanencia = permanencia;
      if (Rota->Roteirizado) {
        if (s2.TipoPonto == "DN") s2.TipoPonto = "DE";
        // Rest points follow from the times, so these are brought up to date first. The rest
        // points are then worked out from the edited stop on, and since they shift the times
        // again, a second pass follows.
        Rota->RecalcularHorarios();
        if (ItinerarioRodoviario) {
          Rota->CalcularPontosDescanso(planejador_.Paradas(), ParadaSelecionada);
          Rota->RecalcularHorarios();
          Rota->RenumerarPosicoes();
          Rota->NomearParadas();
        }
      }
      Rota->DesenharParadas();
    }
    break;
  }
  // Reached after cancelling as well as after saving, so that locked or hidden fields are not
  // carried into the next command.
  e.Limpar();
}

void TfrmRoteirizadorMapa::miExcluirClick() {
  // The first and last stops cannot be deleted: with 5 stops only indexes 1 to 3 pass. No
  // selection, -1, is refused by the same test.
  if (!Rota || ParadaSelecionada <= 0 || ParadaSelecionada >= Rota->Quantidade() - 1) return;
  Rota->ExcluirParada(ParadaSelecionada);
  // After the deletion the same index would point to the stop that followed, so the selection is
  // dropped.
  ParadaSelecionada = -1;
  Rota->NomearParadas();
  Rota->DesenharParadas();
  Rota->MapearPixel();
}

void TfrmRoteirizadorMapa::miRetirarRotaClick() {
  // The ends are protected as in miExcluirClick, but the selection is kept here. For a stop whose
  // NaRota() is false the menu offers "Inserir na Rota" in place of this command.
  if (!Rota || ParadaSelecionada <= 0 || ParadaSelecionada >= Rota->Quantidade() - 1) return;
  Rota->RetirarDaRota(ParadaSelecionada);
  Rota->NomearParadas();
  Rota->DesenharParadas();
  Rota->MapearPixel();
}

void TfrmRoteirizadorMapa::miInserirRotaClick() { Enviar("inserir", "[]"); }

void TfrmRoteirizadorMapa::pmBrowserPopup() {
  if (PaginaCarregada()) {
    const auto& e = wbGoogle->Estado();
    // The point the page recorded for the click takes precedence over the one that came with the
    // menu signal. When it reports map type "S" and the session has a correction, the point is
    // converted to map coordinates, longitude first.
    if (e.PontoClicado) {
      double lat = e.PontoClicado->first, lng = e.PontoClicado->second;
      if (e.TipoMapa == "S" && correcao_) correcao_->CorrigirSateliteParaMapa(lng, lat);
      PosicaoMouse = {lat, lng};
    }
  }
  const bool roteirizada = Rota && Rota->Roteirizado;
  // Hidden at each opening and shown again below only for the types "DN" and "DD"; otherwise it
  // would stay visible from an earlier stop.
  miReposicionarParaReferencia->setVisible(false);
  miResumoRota->setVisible(roteirizada);
  miInstrucoes->setVisible(roteirizada);
  // True for a stop between the two ends, the same range that deleting accepts: 1 to 3 out of 5
  // stops. Without a route, a selection or an inner stop, the commands on a single stop disappear.
  const bool meio = Rota && ParadaSelecionada > 0 && ParadaSelecionada < Rota->Quantidade() - 1;
  miReposicionar->setVisible(meio);
  if (meio) {
    const auto& s = Rota->Parada(ParadaSelecionada);
    miExcluir->setVisible(true);
    miEditar->setVisible(s.Descricao != MaiusculasAZ("Passagem Obrigatória"));
    // Exactly one of the two entries shows, depending on whether the stop is in the route at the
    // moment.
    miInserirRota->setVisible(!s.NaRota());
    miRetirarRota->setVisible(s.NaRota());
    // These two types can be moved to a reference but not taken out of the route, so the setting
    // made just above is overruled.
    if (s.TipoPonto == "DN" || s.TipoPonto == "DD") {
      miReposicionarParaReferencia->setVisible(true);
      miRetirarRota->setVisible(false);
    }
  } else {
    miExcluir->setVisible(false);
    miEditar->setVisible(false);
    miInserirRota->setVisible(false);
    miRetirarRota->setVisible(false);
  }
}

}  // namespace cliente::roteirizacao
