/*
 * Drives the map tab of a report preview: it turns the rows the window has shown into calls on a
 * web page and answers the page's questions about what it drew. Every call goes through ExecJS,
 * which sends it at once or, while a visible-area update runs, queues it in FLote for Enviar.
 * Lists of drawn codes mirror what the page holds, so an object is added once and later only shown
 * or hidden; page and lists must change together. CarregarPagina comes first, and MapaExibido does
 * nothing until AtivarBrowser has reported the page ready.
 */
#include "cliente/relatorios/operacionais/unRelatorioPreviewMapa.h"

#include <QAction>
#include <QApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "cliente/rastreio/unHistoricosMapa.h"
#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"
#include "cliente/rastreio/unFiltrarHistorico.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uCorrecaoPagina.h"
#include "cliente/web/uImpressaoPagina.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/filtro.h"
#include "plataforma/tabelas/tabela.h"
#ifdef NORVALE_PREVIEW_EDITORES
#include "cliente/comum/uCadastroCliRefPonto.h"
#endif

namespace cliente {

namespace ra = relalarmes;
namespace sdb = ServidorDataBase_Intf;
using web::Json;

namespace {

// The page is loaded under this name whichever report opened the preview.
constexpr const char* kPagina = "frmRelatorioVisitas";
// Between batches of a visible-area update the window paints and the stop mark is read.
constexpr size_t kPassoAtualizacao = 256;

// These three readers turn a null field into an empty text or zero, so a caller can't tell a
// missing value from a stored zero. AreaCliRef relies on it: a null CODIGOSETOR reads as 0 and
// leads to the macro sector.
std::string Texto(const tabelas::Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
int32_t Inteiro(const tabelas::Valor& v) { return v.Nulo() ? 0 : static_cast<int32_t>(v.ComoInteiro()); }
double Decimal(const tabelas::Valor& v) { return v.Nulo() ? 0.0 : v.ComoDecimal(); }
Json Posicao(double lat, double lng) { return web::PosicaoJSON(lat, lng); }

// A sector's colour as the stored number (blue first, as the desktop stored it) in HTML form.
std::string CorHtml(int64_t cor) {
  // The low byte is printed first because it holds the red: 0x112233 gives "#332211", and 255
  // gives "#FF0000". Bits above the third byte are dropped by the masks.
  return fmt::format("#{:02X}{:02X}{:02X}", cor & 0xFF, (cor >> 8) & 0xFF, (cor >> 16) & 0xFF);
}

}  // namespace

std::unique_ptr<IMapaPreview> CriarMapaPreview(TfrmRelatorioPreview& preview, QWidget* tsMapas) {
  // The page only from the pages folder; without one the preview has no map.
  const auto pasta = web::PastaPaginas(preview.DM().GetUrlPaginasWeb(), &preview.DM().Log());
  if (!pasta) return nullptr;
  return std::make_unique<TMapaRelatorioPreview>(preview, tsMapas, *pasta);
}

// Builds from the inside out: the correction helper, then the bridge that receives it, then the
// page that receives the bridge's External object, then the menu and its connections. Each step
// takes a pointer made by the step before, so the order can't be changed freely. The page itself
// isn't loaded here; that waits for CarregarPagina.
TMapaRelatorioPreview::TMapaRelatorioPreview(TfrmRelatorioPreview& preview, QWidget* tsMapas,
                                             const std::filesystem::path& pasta)
    : preview_(preview), dm_(preview.DM()), pasta_(pasta), FLote(Json::array()) {
  // The cast gives null when the client has no correction or one of another kind. correcao_ then
  // stays empty and the bridge receives a null pointer in its place.
  if (auto* areas = dynamic_cast<web::TAreasCorrecaoGoogle*>(dm_.Correcao()))
    correcao_ = std::make_unique<web::TCorrecaoPagina>(*areas);
  container_ = std::make_unique<web::TExternalContainer>(this, correcao_.get(), &dm_.CanalTCP_DB(), &dm_.Log());
  auto* layout = new QVBoxLayout(tsMapas);
  layout->setContentsMargins(0, 0, 0, 0);
  auto ini = dm_.AbrirArquivoConfiguracao();
  wbGoogle = new web::PaginaMapa(pasta, web::LerFontesTiles(*ini), &dm_.Log(), container_->External(), tsMapas);
  wbGoogle->setObjectName("wbGoogle");
  layout->addWidget(wbGoogle, 1);
  BarraStatus = new QStatusBar(tsMapas);
  BarraStatus->setObjectName("BarraStatus");
  BarraStatus->setSizeGripEnabled(false);
  btMapas = new QToolButton(BarraStatus);
  btMapas->setObjectName("btMapas");
  btMapas->setToolTip("Alternar a base de mapas");
  BarraStatus->addPermanentWidget(btMapas);
  layout->addWidget(BarraStatus);

  // The menu is a child of the page, so deleting wbGoogle in the destructor also takes the menu
  // and its actions.
  pmGoogle = new QMenu(wbGoogle);
  pmGoogle->setObjectName("pmGoogle");
  const auto item = [this](QAction*& a, const char* nome, const QString& texto, bool marcavel = false) {
    a = pmGoogle->addAction(texto);
    a->setObjectName(nome);
    a->setCheckable(marcavel);
  };
  item(miMostrarHistorico, "miMostrarHistorico", "Obter Histórico Período");
  item(miRemoverHistorico, "miRemoverHistorico", "Esconder Histórico");
  item(miInserirCliente, "miInserirCliente", "Inserir Cliente");
  item(miInserirReferencia, "miInserirReferencia", "Inserir Referencia");
  item(miMostrarSetores, "miMostrarSetores", "Mostrar Setores Realizados", true);
  item(miPermanencia, "miPermanencia", "Permanência", true);
  miPermanencia->setToolTip("Tempo de Permanência");
  item(miImprimir, "miImprimir", "Imprimir");
  miImprimir->setShortcut(QKeySequence(Qt::Key_F11));
  item(miMostrarEsconderClientesReferencias, "miMostrarEsconderClientesReferencias", "Mostrar Clientes e Referências");
  // Only the stops report shows its realised sectors.
  miMostrarSetores->setVisible(preview_.ModoParadas());
#ifdef NORVALE_PREVIEW_EDITORES
  QObject::connect(miInserirCliente, &QAction::triggered, &preview_, [this] { miInserirClienteClick(); });
  QObject::connect(miInserirReferencia, &QAction::triggered, &preview_, [this] { miInserirReferenciaClick(); });
#else
  // In a build without the editors both insert entries stay visible in the menu but greyed, and
  // nothing is connected to them.
  miInserirCliente->setEnabled(false);
  miInserirReferencia->setEnabled(false);
#endif
  // Added to the page as well as to the menu, so that F11 works with the menu closed. The shortcut
  // context below limits the key to when the focus is on the page or a child of it.
  wbGoogle->addAction(miImprimir);
  miImprimir->setShortcutContext(Qt::WidgetWithChildrenShortcut);

  QObject::connect(miMostrarHistorico, &QAction::triggered, &preview_, [this] { miMostrarHistoricoClick(); });
  QObject::connect(miRemoverHistorico, &QAction::triggered, &preview_, [this] { miRemoverHistoricoClick(); });
  QObject::connect(miMostrarSetores, &QAction::triggered, &preview_, [this] { miMostrarSetoresClick(); });
  QObject::connect(miPermanencia, &QAction::triggered, &preview_, [this] { miPermanenciaClick(); });
  QObject::connect(miImprimir, &QAction::triggered, &preview_, [this] { miImprimirClick(); });
  QObject::connect(miMostrarEsconderClientesReferencias, &QAction::triggered, &preview_,
                   [this] { miMostrarEsconderClientesReferenciasClick(); });
  QObject::connect(pmGoogle, &QMenu::aboutToShow, &preview_, [this] { pmGooglePopup(); });
  // The clicked position is stored before the menu opens, because popup returns at once and
  // InserirCliRef reads the position only when an entry is chosen.
  QObject::connect(wbGoogle, &web::PaginaMapa::menuContexto, &preview_, [this](double latitude, double longitude) {
    LatitudeClicada = latitude;
    LongitudeClicada = longitude;
    pmGoogle->popup(QCursor::pos());
  });
  QObject::connect(btMapas, &QToolButton::clicked, &preview_, [this] { btMapasClick(); });
  AtualizarBotao();
}

TMapaRelatorioPreview::~TMapaRelatorioPreview() {
  // The page goes before the bridge it may still call.
  delete wbGoogle;
  wbGoogle = nullptr;
}

QWidget* TMapaRelatorioPreview::JanelaDona() { return &preview_; }

// Both counts are zero before the first answer arrives and again after a change of operation, as
// the lists don't exist then.
int TMapaRelatorioPreview::Clientes() const { return FClientes ? FClientes->GetCount() : 0; }
int TMapaRelatorioPreview::Referencias() const { return FReferencias ? FReferencias->GetCount() : 0; }

void TMapaRelatorioPreview::AtualizarBotao() {
  // The caption names the map the button switches to.
  btMapas->setText(FTipo == 'S' ? "Mapa" : "Satélite");
}

// ------------------------------------------------------------------ the page

void TMapaRelatorioPreview::ExecJS(const QString& funcao, Json argumentos) {
  if (AoChamarPagina) AoChamarPagina(funcao, argumentos);
  if (FAtualizacoes > 0) {
    FLote.push_back(Json::array({funcao.toStdString(), std::move(argumentos)}));
    return;
  }
  // The failure handler runs later, when the reference funcao may no longer be valid, so the name
  // is copied for the log line.
  const QString chamada = funcao;
  wbGoogle->Chamar(funcao, QString::fromStdString(argumentos.dump()))
      .onFailed(&preview_, [this, chamada](const web::EErroPagina& e) {
        dm_.Log().Adicionar(
            "Erro ao executar script em TfrmRelatorioPreview -> " + chamada.toStdString() + " " + e.what(), false, {},
            stError);
        return QString();
      });
}

// Sends the queue as a single "lote" call whose one argument is the list of [name, arguments]
// pairs. The queue is swapped out first, so FLote is empty and ready for new calls as soon as this
// returns. An empty queue sends nothing.
void TMapaRelatorioPreview::Enviar() {
  if (FLote.empty()) return;
  Json lote = Json::array();
  lote.swap(FLote);
  wbGoogle->Chamar("lote", QString::fromStdString(Json::array({std::move(lote)}).dump()))
      .onFailed(&preview_, [this](const web::EErroPagina& e) {
        dm_.Log().Adicionar(std::string("Erro em TfrmRelatorioPreview.AtualizarCliRef -> ") + e.what(), false, {},
                            stError);
        return QString();
      });
}

void TMapaRelatorioPreview::CarregarPagina() {
  // The flag is set before any work, so a second showing of the window neither asks for the
  // preference again nor reloads the page, which would lose the objects that the lists hold as
  // drawn.
  if (FPaginaCarregada) return;
  FPaginaCarregada = true;
  // The company's first map: "GOOGLE" the satellite, any other the vector map.
  std::string inicial;
  // A failed read is only logged: inicial stays empty and the map opens as 'V'. The comparison
  // ignores case, so "Google" becomes "GOOGLE" and selects 'S'.
  try {
    tabelas::Tabela p("Empresa.Preferencias", dm_.RemoteAdapterDB());
    p.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    p.Abrir();
    if (!p.Vazia()) inicial = Texto(p.ValorCampo("MAPA_INICIAL"));
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioPreview.FormShow", false);
  }
  // The characters pass as unsigned char because toupper is undefined for negative values, which
  // accented letters can give as plain char.
  std::transform(inicial.begin(), inicial.end(), inicial.begin(), [](unsigned char c) { return std::toupper(c); });
  FTipo = inicial == "GOOGLE" ? 'S' : 'V';
  AtualizarBotao();
  // The tab waits for the page.
  preview_.pgcControl->setTabText(preview_.pgcControl->indexOf(preview_.tsMapas), "Carregando Mapas...");
  // Disabled until AtivarBrowser enables it again, which is also where the caption returns to
  // "Mapa".
  preview_.pgcControl->setTabEnabled(preview_.pgcControl->indexOf(preview_.tsMapas), false);
  wbGoogle->Carregar(kPagina, FTipo);
}

void TMapaRelatorioPreview::AtivarBrowser(const QString&) {
  FMapaPronto = true;
  const int i = preview_.pgcControl->indexOf(preview_.tsMapas);
  preview_.pgcControl->setTabEnabled(i, true);
  preview_.pgcControl->setTabText(i, "Mapa");
}

void TMapaRelatorioPreview::btMapasClick() {
  // One page in both types: the switch keeps every object and the view.
  FTipo = FTipo == 'S' ? 'V' : 'S';
  ExecJS("setMapType", Json::array({std::string(1, FTipo)}));
  AtualizarBotao();
}

// ------------------------------------------------------------------ vehicle and event

void TMapaRelatorioPreview::VeiculoSelecionado(const TInfoVeiculo& v) {
  if (v.CodigoOperacao != FOperacaoAtual) {
    // Another operation's customers and references are asked again at its first locate.
    FClientes.reset();
    FReferencias.reset();
    FOperacoesCarregadas.clear();
    EsquecerDesenhados(false);
  }
  FOperacaoAtual = v.CodigoOperacao;
  FVeiculoAtual = v.CodigoVeiculo;
  FEnquadrarEventos = true;
  // The tracks are hidden, not deleted: FHistoricos and its keys keep their entries, so the same
  // period chosen again is shown without being rebuilt.
  ExecJS("esconderHistoricos", Json::array());
  AplicarNivelZoom(v.CodigoOperacao);
  if (tabelas::Tabela* s = preview_.SetoresRealizados()) {
    // miMostrarSetoresClick walks this table as it finds it, so this filter is what limits the
    // drawn sectors to the chosen vehicle.
    s->DefinirFiltro(fmt::format("CODIGOVEICULO={}", v.CodigoVeiculo));
    s->DefinirFiltrado(true);
  }
  // setChecked doesn't emit triggered, so clearing the two marks runs neither click method. That
  // is why the sectors and labels are removed by the explicit calls below.
  miMostrarSetores->setChecked(false);
  miPermanencia->setChecked(false);
  ExecJS("removerSetores", Json::array());
  ExecJS("removerTempoPontosParadasLabel", Json::array());
  // The layers follow the dispatcher's mark: a vehicle chosen never brings back what was hidden.
  ExecJS("mostrarEsconderCliRef", Json::array({FMostrarCliRef}));
}

// Sends the operation's two zoom levels to the page, a null one as 0. With no row for the
// operation, or after a failed read, nothing is sent and the page keeps the levels it had.
void TMapaRelatorioPreview::AplicarNivelZoom(int32_t operacao) {
  try {
    tabelas::Tabela t("Preview.NivelZoomOperacao", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGOOPERACAO", operacao);
    t.Abrir();
    if (!t.Vazia())
      ExecJS("NivelZoomRef",
             Json::array({Inteiro(t.ValorCampo("NIVELREFGOOGLE")), Inteiro(t.ValorCampo("NIVELCIRCULOGOOGLE"))}));
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioPreview.AplicarNivelZoom", false);
  }
}

void TMapaRelatorioPreview::LocalizarEvento(int32_t codigo, const TInfoVeiculo& v, bool primeiro) {
  // The located event is the view: the tab shown next keeps it.
  FEnquadrarEventos = false;
  // The customers and references are fetched before the event is shown; this call can wait for the
  // server while the window goes on painting.
  if (primeiro) CarregarCliRef(v);
  MostrarEvento(codigo);
}

void TMapaRelatorioPreview::MapaExibido() {
  // FEnquadrarEventos is set by a vehicle selection and cleared by a fit or by a locate. Going
  // back to the tab therefore doesn't undo the user's own movement of the map.
  if (!FMapaPronto || !FEnquadrarEventos) return;
  // The map opens on the chosen vehicle's events, drawn and fitted, not on the page's default
  // place.
  web::GBounds caixa;
  bool algum = false;
  for (const auto& e : preview_.Eventos()) {
    // Latitude and longitude both zero are taken as an event without a position. Including one
    // would stretch the box to the Gulf of Guinea.
    if (e.CodVeiculo != FVeiculoAtual || (e.Latitude == 0 && e.Longitude == 0)) continue;
    if (std::find(FAlarmesDesenhados.begin(), FAlarmesDesenhados.end(), e.Codigo) == FAlarmesDesenhados.end()) {
      // ChamadaAlarme gives the pair [name, arguments], the form the queue needs. ExecJS takes the
      // two apart, so only the second element is passed.
      Json c = ChamadaAlarme(e);
      ExecJS("addAlarme", std::move(c[1]));
      FAlarmesDesenhados.push_back(e.Codigo);
    }
    caixa.ExtendCoordenadas(e.Latitude, e.Longitude);
    algum = true;
  }
  // Without a positioned event the flag stays set, and the fit is tried again the next time the
  // tab is shown.
  if (!algum) return;
  // A lone event gets a street's surroundings, not a box of no size.
  if (caixa.North() == caixa.South() && caixa.East() == caixa.West()) {
    constexpr double kMargem = 0.002;
    // The corner is copied first because the box grows with each extension. An event at -23.550,
    // -46.630 gives a box from -23.552, -46.632 to -23.548, -46.628, a little over 400 metres from
    // south to north. Several events on the same spot count as a lone one.
    const double lat = caixa.North(), lng = caixa.East();
    caixa.ExtendCoordenadas(lat + kMargem, lng + kMargem);
    caixa.ExtendCoordenadas(lat - kMargem, lng - kMargem);
  }
  FEnquadrarEventos = false;
  ExecJS("zoomBounds", Json::array({caixa.ToJSON()}));
}

// Builds the drawing call of one event for both the single calls and the visible-area update.
// Identificador "A" gives a red mark and anything else a yellow one; an empty stay is written as
// "00h00m". The last argument carries the current state of the "Permanência" mark, so a mark drawn
// later agrees with those already there.
Json TMapaRelatorioPreview::ChamadaAlarme(const TEventoMapa& e) const {
  const std::string permanencia = e.Permanencia.empty() ? "00h00m" : e.Permanencia;
  return Json::array(
      {"addAlarme", Json::array({e.Codigo, Posicao(e.Latitude, e.Longitude), e.Identificador == "A" ? "red" : "yellow",
                                 permanencia, e.CodVeiculo, miPermanencia->isChecked()})});
}

void TMapaRelatorioPreview::MostrarEvento(int32_t codigo) {
  const auto& eventos = preview_.Eventos();
  const auto it =
      std::find_if(eventos.begin(), eventos.end(), [&](const TEventoMapa& e) { return e.Codigo == codigo; });
  // A code that isn't among the events of the vehicles shown so far is ignored.
  if (it == eventos.end()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The event is added before it is shown, because mostrarAlarme carries only the code. Recording
  // it in FAlarmesDesenhados stops the tab showing and the visible-area update from adding it a
  // second time.
  if (std::find(FAlarmesDesenhados.begin(), FAlarmesDesenhados.end(), codigo) == FAlarmesDesenhados.end()) {
    Json c = ChamadaAlarme(*it);
    ExecJS("addAlarme", std::move(c[1]));
    FAlarmesDesenhados.push_back(codigo);
  }
  ExecJS("mostrarAlarme", Json::array({codigo}));
  QApplication::restoreOverrideCursor();
}

// ------------------------------------------------------------------ history

void TMapaRelatorioPreview::miMostrarHistoricoClick() {
  const TInfoVeiculo* v = preview_.VeiculoAtual();
  if (!v) return;
  std::optional<TPeriodoHistorico> periodo;
  if (PedirPeriodo) {
    periodo = PedirPeriodo();
  } else {
    setores::TfrmFiltrarHistoricoRastreamento filtro(&preview_, setores::SessaoDoModulo(dm_));
    // The dialog opens filled with the report's period and receives the same two limits, since the
    // tracking rows held by the preview are those of that period.
    filtro.RestringirDatas = true;
    filtro.DataMinima = preview_.DataHoraInicio;
    filtro.DataMaxima = preview_.DataHoraFim;
    filtro.crbPeriodoDatas->setChecked(true);
    // In these formats "nn" stands for the minutes; "mm" is the month.
    filtro.EdtDataInicial->setText(
        QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", preview_.DataHoraInicio)));
    filtro.EdtHoraInicial->setText(
        QString::fromStdString(plataforma::FormatDateTime("hh:nn", preview_.DataHoraInicio)));
    filtro.EdtDataFinal->setText(
        QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", preview_.DataHoraFim)));
    filtro.EdtHoraFinal->setText(QString::fromStdString(plataforma::FormatDateTime("hh:nn", preview_.DataHoraFim)));
    if (filtro.exec() != QDialog::Accepted) return;
    // Reading the dates back throws when the typed text can't be used. The user gets the message
    // and nothing on the map has been touched yet.
    try {
      periodo = TPeriodoHistorico{filtro.DataHoraInicial(), filtro.DataHoraFinal(), filtro.LimparHistoricos()};
    } catch (const std::exception& e) {
      Mensagem(QString::fromUtf8(e.what()));
      return;
    }
  }
  if (!periodo) return;
  TfrmAguarde aguarde(&preview_, dm_.Debug());
  aguarde.SetMensagem("Carregando Histórico");
  aguarde.Mostrar(1);
  // The old tracks are hidden before the new one is drawn; after it, this call would hide the new
  // one too.
  if (periodo->Limpar) ExecJS("esconderHistoricos", Json::array());
  MostrarHistorico(v->CodigoVeiculo, v->CodigoOperacao, periodo->Inicio, periodo->Fim);
  FHistoricoMostrado = true;
  aguarde.Fechar();
}

void TMapaRelatorioPreview::miRemoverHistoricoClick() {
  ExecJS("esconderHistoricos", Json::array());
  FHistoricoMostrado = false;
}

// Shows a vehicle's track for a period, reusing one already built and otherwise cutting it from
// the preview's tracking rows. Answers false when the rows aren't open or none falls in the
// period; nothing is added then.
bool TMapaRelatorioPreview::MostrarHistorico(int32_t veiculo, int32_t operacao, TDateTime inicio, TDateTime fim) {
  const std::string de = plataforma::FormatDateTime("dd/mm/yyyy hh:nn:ss", inicio);
  const std::string ate = plataforma::FormatDateTime("dd/mm/yyyy hh:nn:ss", fim);
  // The key is the vehicle and both limits to the second, so periods one second apart are two
  // tracks. A key's position in FChavesHistoricos is the track's index in FHistoricos and on the
  // page: the two lists must grow together and lose no entry on their own.
  const std::string chave = fmt::format("{}/{}/{}", veiculo, tabelas::Citar(de), tabelas::Citar(ate));
  if (const auto it = std::find(FChavesHistoricos.begin(), FChavesHistoricos.end(), chave);
      it != FChavesHistoricos.end()) {
    ExecJS("mostrarHistoricos", Json::array({static_cast<int>(it - FChavesHistoricos.begin()), true}));
    return true;
  }
  // The operation's stop rule; an operation the user's list lacks gives a track without stops.
  std::optional<TDateTime> tempoParada;
  bool noMaximo = false;
  // This may wait for the operations up to the request time-out. When none come, tempoParada stays
  // unset, just as for an operation missing from the list.
  if (const auto* ops = preview_.AguardarOperacoes()) {
    for (int i = 0; i < ops->GetCount(); ++i) {
      const auto* o = ops->GetItems(i);
      if (o->Codigo != operacao) continue;
      tempoParada = o->TempoPadraoParada;
      noMaximo = o->OperadorPadraoParada != 0;
      break;
    }
  }
  tabelas::Tabela* t = preview_.Rastreamento();
  if (!t || !t->Ativa()) return false;
  // The tracking table belongs to the preview, so its filter is saved, replaced while the points
  // are copied out, and put back. The copy has to be made between the two changes. Both limits are
  // inclusive.
  const bool filtrado = t->Filtrado();
  const std::string filtroAntes = t->Filtro();
  t->DefinirFiltro("DATAHORA >= " + tabelas::Citar(de) + " AND DATAHORA <= " + tabelas::Citar(ate));
  t->DefinirFiltrado(true);
  web::GArrayLatLng pontos(*t);
  t->DefinirFiltro(filtroAntes);
  t->DefinirFiltrado(filtrado);
  if (pontos.Count() == 0) return false;
  // The count before Add is the index the new track will get. It also chooses the colour, so
  // successive tracks can be told apart.
  const int i = FHistoricos.Count();
  auto h = std::make_unique<web::GHistorico>(std::move(pontos), "{clickable:1,add:0}");
  h->Cor = ra::CorTrajeto(static_cast<size_t>(i));
  // The stops are computed from h->Pontos because pontos was moved into the track above and can no
  // longer be read.
  h->Paradas = ra::ParadasPreview(h->Pontos, tempoParada, noMaximo);
  FHistoricos.Add(std::move(h));
  FChavesHistoricos.push_back(chave);
  const web::GHistorico& novo = *FHistoricos.GetItem(i);
  const auto* areas = dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao());
  // The page expects a flat list: the index, the distance and duration text, then the parts from
  // HistoricoToString one by one, then two flags. The order of the arguments is their meaning.
  Json args = Json::array({i, novo.DistanciaToStr() + " " + novo.TempoFormatado("DHM")});
  for (auto& a : HistoricoToString(novo, areas)) args.push_back(std::move(a));
  args.push_back(false);
  args.push_back(true);
  ExecJS("addHistorico", std::move(args));
  // Sent after addHistorico, since the stops refer to the track by its index i.
  Json paradas = ParadasToString(novo.Paradas.get(), areas);
  ExecJS("addParadas", Json::array({i, std::move(paradas[0]), std::move(paradas[1])}));
  return true;
}

QFuture<QString> TMapaRelatorioPreview::GetInfoHistorico(int indexHistorico, int indexSegmento, double latIni,
                                                         double lngIni, double latFim, double lngFim) {
  // The page sends the positions of the form it shows: they are matched in that form.
  std::optional<web::GArrayLatLng> corrigidos;
  // Points are corrected only when there are correction areas and the index names an existing
  // track. In all other cases InfoHistorico receives a null pointer and the index unchanged. The
  // result is computed at once, so the future is already finished when returned.
  if (const auto* areas = dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao());
      areas && areas->Areas.Count() > 0 && indexHistorico >= 0 && indexHistorico < FHistoricos.Count())
    corrigidos = std::move(*areas->CorrigirPontos(FHistoricos.GetItem(indexHistorico)->Pontos, std::string(1, FTipo)));
  return QtFuture::makeReadyFuture(
      QString::fromStdString(InfoHistorico(FHistoricos, indexHistorico, indexSegmento, latIni, lngIni, latFim, lngFim,
                                           corrigidos ? &*corrigidos : nullptr)));
}

// Looks an event up in the table the window itself is showing, so filter, filter state and current
// record are saved first and restored after. The temporary filter replaces the window's instead of
// adding to it, which also finds events of vehicles shown earlier.
QFuture<QString> TMapaRelatorioPreview::GetInfoAlarme(int codigo) {
  tabelas::Tabela* d = preview_.Dados();
  if (!d) return QtFuture::makeReadyFuture(QString());
  const std::string filtro = d->Filtro();
  const bool filtrado = d->Filtrado();
  const int atual = d->NumeroRegistro();
  std::string r;
  d->DefinirFiltro(fmt::format(" CODIGOEVENTO = {}", codigo));
  d->DefinirFiltrado(true);
  if (!d->Vazia()) {
    d->Primeiro();
    ra::TEventoPreview e;
    e.Tipo = Texto(d->ValorCampo("TIPO"));
    e.Referencia = Texto(d->ValorCampo("REFERENCIA"));
    e.Permanencia = Texto(d->ValorCampo("PERMANENCIA"));
    e.Chegada = Decimal(d->ValorCampo("CHEGADA"));
    e.Saida = Decimal(d->ValorCampo("SAIDA"));
    r = ra::InfoAlarme(e);
  }
  d->DefinirFiltro(filtro);
  d->DefinirFiltrado(filtrado);
  // The record number has meaning only under the restored filter, hence its place after both
  // restores; a position outside the rows is left alone.
  if (atual > 0 && atual <= d->QuantidadeRegistros()) d->IrParaRegistro(atual);
  return QtFuture::makeReadyFuture(QString::fromStdString(r));
}

QFuture<QString> TMapaRelatorioPreview::GetInfoCliRef(int codigo, const QString& tipo) {
  try {
    // Only "ref" asks for a reference; any other type is taken as a customer. A server error is
    // logged and the page gets an empty text.
    const std::string r =
        tipo == "ref" ? dm_.ServidorDB().GetInfoReferencia(codigo) : dm_.ServidorDB().GetInfoCliente(codigo);
    return QtFuture::makeReadyFuture(QString::fromStdString(r));
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioPreview.GetInfoCliRef", false);
    return QtFuture::makeReadyFuture(QString());
  }
}

// ------------------------------------------------------------------ customers and references

void TMapaRelatorioPreview::CarregarCliRef(const TInfoVeiculo& v) {
  if (std::find(FOperacoesCarregadas.begin(), FOperacoesCarregadas.end(), v.CodigoOperacao) !=
      FOperacoesCarregadas.end())
    return;
  ++FPedidosCliRef;
  try {
    if (!servidorCliRef_) servidorCliRef_ = ServidorDataBase_Async::CoServidorDB_Async::Create(dm_.CanalTCP_DB());
    if (preview_.ModoItinerario()) {
      sdb::ListaCodigoItinerarios codigos;
      for (int32_t c : preview_.Itinerarios()) codigos.Add(c);
      servidorCliRef_->Invoke_GetCliRefPorItinerarios(&codigos);
    } else {
      servidorCliRef_->Invoke_GetCliRefPorOperacao(v.CodigoOperacao);
    }
    // Up to the request time-out, the window painting; past it the layers stay empty.
    // A limit of the caller's instead of the request time-out, when one is set.
    struct TEspera {
      // A small adapter with the two methods AguardarResposta calls, so that the limit can differ
      // from the proxy's own time-out.
      const ServidorDataBase_Async::IServidorDB_Async& proxy;
      std::chrono::milliseconds limite;
      bool AnswerReceived() const { return proxy.AnswerReceived(); }
      std::chrono::milliseconds RequestTimeout() const { return limite; }
    } espera{*servidorCliRef_, TempoLimiteCliRef.value_or(servidorCliRef_->RequestTimeout())};
    if (AguardarResposta(espera, std::chrono::milliseconds(10), EsperaMensagens::Com)) {
      auto r = preview_.ModoItinerario() ? servidorCliRef_->Retrieve_GetCliRefPorItinerarios()
                                         : servidorCliRef_->Retrieve_GetCliRefPorOperacao();
      if (r) ReceberCliRef(*r);
      // Marked only after an answer, even one without content. A time-out or an error leaves the
      // operation unmarked, so a later load asks again.
      FOperacoesCarregadas.push_back(v.CodigoOperacao);
    } else {
      dm_.Log().Adicionar(
          "TfrmRelatorioPreview.CarregarCliRef: sem resposta do servidor para os clientes e referências", false, {},
          stError);
      // The proxy still has an unanswered request, so it is dropped and the next load creates a
      // new one.
      servidorCliRef_.reset();
    }
  } catch (const std::exception& e) {
    servidorCliRef_.reset();
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioPreview.CarregarCliRef", false);
  }
  // The layers follow the dispatcher's mark: a vehicle chosen never brings back what was hidden.
  ExecJS("mostrarEsconderCliRef", Json::array({FMostrarCliRef}));
}

void TMapaRelatorioPreview::ReceberCliRef(sdb::TCliRefLista& r) {
  // The lists are moved out of the answer, which is left without them.
  FClientes = std::move(r.Clientes);
  FReferencias = std::move(r.Referencias);
}

// Clears the page and the lists of drawn codes together. If only the page were cleared, the next
// update would take the objects as still drawn and not add them. The events go too only when
// eventos is true.
void TMapaRelatorioPreview::EsquecerDesenhados(bool eventos) {
  ExecJS("limparClientes", Json::array());
  ExecJS("limparReferencias", Json::array());
  FClientesDesenhados.clear();
  FReferenciasDesenhadas.clear();
  if (!eventos) return;
  ExecJS("eliminarAlarmes", Json::array());
  FAlarmesDesenhados.clear();
}

std::pair<int, int> TMapaRelatorioPreview::TamanhoIcone(const std::string& nome) {
  // A missing file is remembered as 0 by 0 as well, so the disk is tried once for each icon name.
  if (const auto it = FIcones.find(nome); it != FIcones.end()) return it->second;
  // The icon the page draws, measured once; none (a dot on the page) when the file is missing.
  const QImageReader leitor(QString::fromStdString((pasta_ / "imagens" / (nome + ".png")).string()));
  // The reader gets the size from the image's header, without decoding the picture.
  const QSize t = leitor.size();
  const std::pair<int, int> r = t.isValid() ? std::pair{t.width(), t.height()} : std::pair{0, 0};
  FIcones.emplace(nome, r);
  return r;
}

// Returns the outline of a customer or reference as a list of positions, or null when it has none.
// The null result is also kept, so an object without an area isn't asked for at every move of the
// map. A failed query isn't kept: the exception goes up to the caller, which logs it.
Json TMapaRelatorioPreview::AreaCliRef(bool cliente, int32_t codigo) {
  // Customers and references share one cache and are told apart by the sign: customer 15 is kept
  // under 15, reference 15 under -15.
  const int32_t chave = cliente ? codigo : -codigo;
  if (const auto it = std::find_if(FAreas.begin(), FAreas.end(), [&](const auto& a) { return a.first == chave; });
      it != FAreas.end())
    return Json::parse(it->second);
  Json area = nullptr;
  if (LerArea) {
    area = LerArea(cliente, codigo);
    FAreas.emplace_back(chave, area.dump());
    return area;
  }
  tabelas::Tabela busca(cliente ? "Clientes.BuscarArea" : "Referencias.BuscarArea", dm_.RemoteAdapterDB());
  busca.DefinirParametro(cliente ? "CODIGOCLIENTE" : "CODIGOREFERENCIA", codigo);
  busca.Abrir();
  if (!busca.Vazia()) {
    busca.Primeiro();
    // The sector comes first; only when it is zero or null is the outline taken from the macro
    // sector.
    const int32_t setor = Inteiro(busca.ValorCampo("CODIGOSETOR"));
    tabelas::Tabela c(setor != 0 ? "CliRef.BuscarCoordenadaSetor" : "CliRef.BuscarCoordenadaMacroSetor",
                      dm_.RemoteAdapterDB());
    if (setor != 0)
      c.DefinirParametro("CODIGOSETOR", setor);
    else
      c.DefinirParametro("CODIGOMACROSETOR", Inteiro(busca.ValorCampo("CODIGOMACROSETOR")));
    c.Abrir();
    if (!c.Vazia()) {
      area = Json::array();
      for (c.Primeiro(); !c.Eof(); c.Proximo())
        area.push_back(Posicao(Inteiro(c.ValorCampo("LATITUDE")) / 1e6, Inteiro(c.ValorCampo("LONGITUDE")) / 1e6));
    }
  }
  FAreas.emplace_back(chave, area.dump());
  return area;
}

// Builds the drawing call of one item; indice is its position in the list, not its code, and the
// list must exist. The icon name is the kind's prefix and the type, so a customer of type 3 uses
// "tipo_cliente_3". The area may cost queries the first time an item is drawn.
Json TMapaRelatorioPreview::ChamadaCliRef(bool cliente, size_t indice) {
  const sdb::TCliRef& o = *(cliente ? FClientes : FReferencias)->GetItems(static_cast<int32_t>(indice));
  const std::string icone = fmt::format("{}{}", cliente ? "tipo_cliente_" : "tipo_referencia_", o.CodigoTipo);
  const auto [largura, altura] = TamanhoIcone(icone);
  return Json::array({cliente ? "addCliente" : "addReferencia",
                      Json::array({Posicao(o.Latitude, o.Longitude), o.Codigo, icone, largura, altura, o.Raio,
                                   o.Descricao, AreaCliRef(cliente, o.Codigo)})});
}

// Brings the page into line with the area now visible: events first, then customers, then
// references, in batches. Events pass through the window between batches, so this method can be
// entered again before it ends.
void TMapaRelatorioPreview::AtualizarCliRef(double latNE, double lngNE, double latSW, double lngSW) {
  FPararAtualizacao = false;
  // Each update takes a new number, and an older one stops when it sees that the number moved on.
  // If update 4 is running and a move of the map starts update 5, 5 runs to its end inside 4's
  // event processing, and then 4 gives up.
  const int geracao = ++FGeracao;
  const ra::TAreaVisivel area{latNE, lngNE, latSW, lngSW};
  ++FAtualizacoes;
  // Sends what is still queued on every way out, including the early returns, and only then lets
  // ExecJS send directly again. A count is used instead of a flag because updates can be nested.
  struct TFim {
    TMapaRelatorioPreview& m;
    ~TFim() {
      m.Enviar();
      --m.FAtualizacoes;
    }
  } fim{*this};
  // Between batches: what is ready goes to the page, the window paints, and a stop (a button, a
  // new move of the map) or the layers hidden meanwhile end the update.
  const auto continuar = [this, geracao](bool cliRef) {
    // The queue is emptied before events are processed, so a nested update starts with an empty
    // one and its calls can't be mixed with this batch.
    Enviar();
    QCoreApplication::processEvents();
    return !FPararAtualizacao && geracao == FGeracao && (!cliRef || FMostrarCliRef);
  };
  // Reports to AoChamarPagina the queued calls from position de on. Those put there by ExecJS were
  // already reported, so the caller has to start after them.
  const auto registrar = [this](const Json& lote, size_t de) {
    if (!AoChamarPagina) return;
    for (size_t i = de; i < lote.size(); ++i) AoChamarPagina(QString::fromStdString(lote[i][0]), lote[i][1]);
  };
  // Each kind's calls are logged as they are batched, as single calls are.
  const auto percorrer = [&](const std::vector<ra::TItemMapa>& itens, std::vector<int32_t>& desenhados, const char* get,
                             const std::function<Json(size_t)>& adicionar, bool cliRef, const char* origem) {
    try {
      // Starts after anything ExecJS has queued, such as "eliminarAlarmes", so no call is reported
      // twice. After each batch the mark is set again, because the queue was sent and event
      // handlers may have added calls of their own.
      size_t registrado = FLote.size();
      return ra::PercorrerAreaVisivel(
                 itens, area, desenhados, get, adicionar, FLote,
                 [&] {
                   registrar(FLote, registrado);
                   const bool r = continuar(cliRef);
                   registrado = FLote.size();
                   return r;
                 },
                 kPassoAtualizacao) &&
             (registrar(FLote, registrado), true);
    } catch (const std::exception& e) {
      dm_.Log().Adicionar(std::string("Erro em TfrmRelatorioPreview.AtualizarCliRef.") + origem + " -> " + e.what(),
                          false, {}, stError);
      // A failure in one kind is logged and counts as finished, so the other kinds are still
      // drawn. Only a stop returns false and ends the whole update.
      return true;
    }
  };

  const auto& eventos = preview_.Eventos();
  if (eventos.empty()) {
    ExecJS("eliminarAlarmes", Json::array());
  } else {
    std::vector<ra::TItemMapa> itens;
    itens.reserve(eventos.size());
    // The items keep the order of the events, because the callback uses an item's position to find
    // its event. The last field is true only for events of the chosen vehicle.
    for (const auto& e : eventos) itens.push_back({e.Codigo, e.Latitude, e.Longitude, e.CodVeiculo == FVeiculoAtual});
    if (!percorrer(
            itens, FAlarmesDesenhados, "alarmesGet", [&](size_t i) { return ChamadaAlarme(eventos[i]); }, false,
            "Alarmes"))
      return;
  }
  // With the layers hidden the update is complete after the events. FAtualizacoesFeitas counts
  // completed updates; a stopped one returns without adding to it.
  if (!FMostrarCliRef) {
    ++FAtualizacoesFeitas;
    return;
  }
  for (const bool cliente : {true, false}) {
    const sdb::ListaCliRef* lista = (cliente ? FClientes : FReferencias).get();
    if (!lista || lista->GetCount() == 0) {
      ExecJS(cliente ? "limparClientes" : "limparReferencias", Json::array());
      continue;
    }
    std::vector<ra::TItemMapa> itens;
    itens.reserve(static_cast<size_t>(lista->GetCount()));
    for (int32_t i = 0; i < lista->GetCount(); ++i) {
      const sdb::TCliRef& o = *lista->GetItems(i);
      itens.push_back({o.Codigo, o.Latitude, o.Longitude, true});
    }
    // The layers' mark is checked between these batches too, so hiding them in the middle of an
    // update ends it. The events' walk passes false and isn't affected.
    if (!percorrer(
            itens, cliente ? FClientesDesenhados : FReferenciasDesenhadas, cliente ? "clientesGet" : "referenciasGet",
            [&](size_t i) { return ChamadaCliRef(cliente, i); }, true, cliente ? "Clientes" : "Referencias"))
      return;
  }
  ++FAtualizacoesFeitas;
}

// Opens the editor for a new customer or reference at the clicked point and draws what was saved.
// Without the editors the body is empty, which is why the parameter may go unused.
void TMapaRelatorioPreview::InserirCliRef([[maybe_unused]] bool cliente) {
#ifdef NORVALE_PREVIEW_EDITORES
  const char* origem =
      cliente ? "TfrmRelatorioPreview.miInserirClienteClick" : "TfrmRelatorioPreview.miInserirReferenciaClick";
  try {
    TCadastroCliRefPonto p;
    p.Cliente = cliente;
    p.Latitude = LatitudeClicada;
    p.Longitude = LongitudeClicada;
    // The new item belongs to the operation of the vehicle chosen in the preview.
    p.CodigoOperacao = FOperacaoAtual;
    p.CodigoEmpresa = dm_.CodigoEmpresa();
    // The map service's synchronous call ends at the request time-out; without an answer the
    // editor opens with the address empty.
    p.BuscarEndereco = [this, origem](double lat, double lng) -> std::unique_ptr<sdb::TEndereco> {
      try {
        // The company's country chooses the lookup: "BRASIL" uses one address search, every other
        // country the other.
        auto e = dm_.PaisEmpresa() == "BRASIL"
                     ? dm_.ServidorMapLink().BuscarEnderecoObjeto(lat, lng, origem)
                     : dm_.ServidorMapLink().BuscarEnderecoObjetoGoogle(lat, lng, false, origem);
        // An empty answer is the vendor's failure: nothing to fill either.
        if (e &&
            (e->Endereco + e->Numero + e->Cidade + e->Estado + e->Cep + e->Bairro + e->Pais).find_first_not_of(" \t") ==
                std::string::npos)
          return nullptr;
        return e;
      } catch (const std::exception& e) {
        dm_.Log().AdicionarErroCritico(&e, origem, false);
        return nullptr;
      }
    };
    p.MostrarEditor = MostrarEditorCliRef;
    const auto salvo = CadastrarCliRefPonto(&preview_, p);
    // A cancelled editor leaves both the list and the map as they were.
    if (!salvo) return;
    auto& lista = cliente ? FClientes : FReferencias;
    // The list may not exist yet, as nothing has to be loaded before inserting.
    if (!lista) lista = std::make_unique<sdb::ListaCliRef>();
    lista->Add().Assign(*salvo);
    // Drawn now; the visible-area updates then only show or hide it.
    (cliente ? FClientesDesenhados : FReferenciasDesenhadas).push_back(salvo->Codigo);
    // The saved item was added last, so its position is the count minus one.
    const Json chamada = ChamadaCliRef(cliente, static_cast<size_t>(lista->GetCount() - 1));
    ExecJS(QString::fromStdString(chamada[0].get<std::string>()), chamada[1]);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, origem, false);
  }
#endif
}

void TMapaRelatorioPreview::miMostrarEsconderClientesReferenciasClick() {
  // The mark outlives vehicle changes and loads, which send it to the page again. Switching it off
  // also stops a running update of the layers at its next batch.
  FMostrarCliRef = !FMostrarCliRef;
  ExecJS("mostrarEsconderCliRef", Json::array({FMostrarCliRef}));
  ExecJS("mostrarEsconderAreasVisiveis", Json::array({FMostrarCliRef}));
}

// ------------------------------------------------------------------ sectors, labels, menu

void TMapaRelatorioPreview::miMostrarSetoresClick() {
  ExecJS("removerSetores", Json::array());
  tabelas::Tabela* copia = preview_.SetoresRealizados();
  if (!miMostrarSetores->isChecked() || !copia) return;
  TfrmAguarde aguarde(&preview_, dm_.Debug());
  const int n = copia->QuantidadeRegistros();
  aguarde.SetMensagem(QString::fromStdString(fmt::format("Carregando {} Setores", n)));
  aguarde.Mostrar(n + 1);
  web::GArraySetor setores;
  std::vector<std::string> infos;
  try {
    for (copia->Primeiro(); !copia->Eof(); copia->Proximo()) {
      tabelas::Tabela s("RelPontosDeParada.Preview.Setor", dm_.RemoteAdapterRelatorios());
      s.DefinirParametro("CODIGOSETOR", Inteiro(copia->ValorCampo("CODIGO")));
      s.Abrir();
      // A sector the database no longer returns is skipped before either list grows, so the lists
      // stay matched.
      if (s.Vazia()) continue;
      auto setor = std::make_unique<web::GSetor>();
      setor->Codigo = Inteiro(s.ValorCampo("CODIGO"));
      const std::string opcoes = "{fillColor:\"" +
                                 CorHtml(s.ValorCampo("COR").Nulo() ? 0 : s.ValorCampo("COR").ComoInteiro()) +
                                 "\",clickable:1}";
      tabelas::Tabela areas("RastreamentoGeral.Setores.Areas", dm_.RemoteAdapterDB());
      areas.DefinirParametro("CODIGOSETOR", setor->Codigo);
      areas.Abrir();
      for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) {
        tabelas::Tabela coords("RastreamentoGeral.Setores.Areas.Coordenadas", dm_.RemoteAdapterDB());
        coords.DefinirParametro("CODIGOAREA", Inteiro(areas.ValorCampo("CODIGO")));
        coords.Abrir();
        web::GArrayLatLng v(coords);
        // Fewer than three points enclose no surface, so such an area is left out; the sector
        // itself stays, even without areas.
        if (v.Count() > 2) setor->Areas.Add(std::make_unique<web::GPolygon>(std::move(v), opcoes));
      }
      // The names are placed inside HTML, so characters such as "<" are escaped to appear as text.
      const auto esc = [](const tabelas::Valor& x) { return web::EscaparHTML(Texto(x)); };
      infos.push_back("Macro Setor: <b>" + esc(s.ValorCampo("MACROSETOR")) + "</b><br/>Setor: <b>" +
                      esc(s.ValorCampo("DESCRICAO")) + "</b><br/>Apelido: <b>" + esc(s.ValorCampo("APELIDO")) +
                      "</b><br/>");
      // Added after its text, so each sector has an entry in infos at the same index. The drawing
      // loop depends on that, also when an error ends the reading midway and only the sectors read
      // so far are drawn.
      setores.Add(std::move(setor));
      aguarde.Incrementar();
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioPreview.miMostrarSetoresClick", false);
  }
  aguarde.SetMensagem(QString::fromStdString(fmt::format("Gerando Visualização de {} Setores", setores.Count())));
  // With no bounds, as when no sector has an area, the view stays where it is.
  if (auto caixa = setores.GetBounds(); caixa && !caixa->Vazio()) ExecJS("zoomBounds", Json::array({caixa->ToJSON()}));
  for (int i = 0; i < setores.Count(); ++i)
    ExecJS("addSetor", Json::array({setores.GetItem(i)->ToJSON(5), infos[static_cast<size_t>(i)]}));
  aguarde.Fechar();
}

void TMapaRelatorioPreview::miPermanenciaClick() {
  ExecJS(miPermanencia->isChecked() ? "mostrarTempoPontosParadaLabel" : "removerTempoPontosParadasLabel",
         Json::array());
}

// Runs just before the menu opens, because the tracks and the layers' mark change elsewhere.
// Hiding the history is offered only after one was asked for, and the layers' entry names what a
// click will do.
void TMapaRelatorioPreview::pmGooglePopup() {
  miRemoverHistorico->setVisible(FHistoricoMostrado);
  miMostrarEsconderClientesReferencias->setText(FMostrarCliRef ? "Esconder Clientes e Referências"
                                                               : "Mostrar Clientes e Referências");
}

void TMapaRelatorioPreview::miImprimirClick() { web::PreVisualizarImpressao(&preview_, wbGoogle); }

}  // namespace cliente
