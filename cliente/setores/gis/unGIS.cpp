/*
 * Runs the map editor window in which macro-sectors and sectors are drawn, edited, hidden, cloned
 * and erased. The map page draws and holds the shape being edited; this class keeps the model
 * (MacroSetores, Setores), the lists of selected items and the remote queries in step with it.
 * ExecutarJS carries commands to the page, and the page answers through AreaSelecionada,
 * RetornoBoolean and fields read by LerCampoPagina. Modo, CodigoSelecionado and the drawing flags
 * decide which context menu opens and which branch a save or cancel takes. Commands reach the page
 * only after AtivarBrowser has run.
 */
#include "cliente/setores/gis/unGIS.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QCursor>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPromise>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/unFormSkinMDI.h"
#ifdef NORVALE_CLIENTE_GIS
#include "cliente/mapa/unExportarHistorico.h"
#endif
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/gis/unGisVisualizarRotas.h"
#include "cliente/setores/gis/unInfoMacroSetor.h"
#include "cliente/setores/gis/unSelecionarSetores.h"
#include "cliente/rastreio/unCalculoViagens.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uCorrecaoPagina.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes_logicas.h"
#include "plataforma/remoto/quadro.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

using Json = nlohmann::json;
using tabelas::Valor;

namespace {

// Shared by the macro-sector and the sector save. It is a narrow UTF-8 literal, so both convert it
// with QString::fromUtf8 to keep the accents.
constexpr const char* kPoucosPontos = "Para salvar um polígono é necessário ter no mínimo 3 pontos.";

// Gives a page correction only when the session's correction object is the Google kind. The
// dynamic_cast also yields null for a null pointer, so every other case returns nullptr and the
// page container is built without a correction.
std::unique_ptr<web::ICorrecaoPagina> CorrecaoDaSessao(TdmPrincipal& dm) {
  if (auto* areas = dynamic_cast<web::TAreasCorrecaoGoogle*>(dm.Correcao()))
    return std::make_unique<web::TCorrecaoPagina>(*areas);
  return nullptr;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

Json Posicao(double latitude, double longitude) { return web::PosicaoJSON(latitude, longitude); }

// A vertex list "lat,lng;lat,lng" as the page writes it; a part that is not a number is left out
// of nothing: the list is refused whole (the page wrote it, so it is a fault there).
std::vector<std::pair<double, double>> LerPontos(const QString& texto) {
  std::vector<std::pair<double, double>> r;
  // Blank text is an empty list and not an error; the save handlers then refuse it through their
  // check for at least 3 points.
  if (texto.trimmed().isEmpty()) return r;
  // SkipEmptyParts lets a closing ";" pass: "1,2;3,4;" gives two points. A part with the wrong
  // number of values still fails below.
  for (const QString& item : texto.split(';', Qt::SkipEmptyParts)) {
    const QStringList partes = item.split(',');
    bool a = false, b = false;
    const double lat = partes.value(0).toDouble(&a), lng = partes.value(1).toDouble(&b);
    if (partes.size() != 2 || !a || !b) throw EArgumentException("ponto inválido na edição: " + S(item));
    r.emplace_back(lat, lng);
  }
  return r;
}

// Degrees to whole micro-degrees, the unit of the coordinate columns. Rounding matters because the
// product can fall just under the whole number: -23.55052 must give -23550520, not -23550519. The
// largest longitude, 180, gives 180000000, well inside 32 bits.
int32_t Micro(double graus) { return static_cast<int32_t>(std::llround(graus * 1000000.0)); }

web::GArrayLatLng ArrayDe(const std::vector<std::pair<double, double>>& pontos) {
  web::GArrayLatLng a;
  for (const auto& [lat, lng] : pontos) {
    web::GLatLng p;
    web::SetarGLatLng(p, lat, lng);
    a.Add(p);
  }
  return a;
}

// The vertices of the current master row's coordinate rows (micro-degrees).
web::GArrayLatLng PontosDaTabela(tabelas::Tabela& t) {
  web::GArrayLatLng a;
  // Walks whatever rows the detail table holds for its master's current row, so the master must be
  // placed first. The row order becomes the vertex order, and the cursor is left at the end.
  // Dividing by 1000000.0 keeps the fraction that a whole-number division would drop.
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    web::GLatLng p;
    web::SetarGLatLng(p, t.ValorCampo("LATITUDE").ComoInteiro() / 1000000.0,
                      t.ValorCampo("LONGITUDE").ComoInteiro() / 1000000.0);
    a.Add(p);
  }
  return a;
}

// Replaces the coordinate rows under the master's current row with the points.
void SubstituirCoordenadas(tabelas::Tabela& coordenadas, const std::vector<std::pair<double, double>>& pontos) {
  // Starts from the first row so that none before the cursor survives. The delete loop has no
  // Proximo because each Excluir is relied on to bring the next row under the cursor. Nothing is
  // sent to the server here: the caller does that with AplicarAtualizacoes on the top table.
  coordenadas.Primeiro();
  while (!coordenadas.Eof()) coordenadas.Excluir();
  for (const auto& [lat, lng] : pontos) {
    coordenadas.Acrescentar();
    // Every new vertex gets its own temporary key before it is posted, since the rows have no
    // stored key yet.
    coordenadas.DefinirValor("CODIGO", Valor(static_cast<long long>(coordenadas.ProximaChaveTemporaria())));
    coordenadas.DefinirValor("LATITUDE", Micro(lat));
    coordenadas.DefinirValor("LONGITUDE", Micro(lng));
    coordenadas.Gravar();
  }
}

tabelas::DefCampo Campo(const char* nome, tabelas::TipoCampo tipo, int tamanho = 0) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = tamanho;
  return c;
}

// "hh:nn" as a time of day; anything else raises with the toolkit's message.
double LerHora(const QString& texto) {
  // Returns the time as a fraction of a day, the form the tolerance columns use. "01:30" is 90
  // minutes, 90 / 1440 = 0.0625. Blanks around either number are accepted, while "24:00", "10:60",
  // "10" and "10:20:30" all raise.
  const QStringList p = texto.trimmed().split(':');
  bool a = false, b = false;
  const int h = p.value(0).trimmed().toInt(&a), m = p.value(1).trimmed().toInt(&b);
  if (p.size() != 2 || !a || !b || h < 0 || h > 23 || m < 0 || m > 59)
    throw EArgumentException("'" + S(texto) + "' is not a valid time");
  return (h * 60 + m) / 1440.0;
}

int LerDistancia(const QString& texto) {
  // Accepts the number with or without a percent sign: "10", "10%" and " 10 % " all give 10. Empty
  // text or a decimal such as "10.5" raises, and GravarDialogoSetor turns that into a message.
  QString t = texto;
  t.remove('%');
  bool ok = false;
  const int v = t.trimmed().toInt(&ok);
  if (!ok) throw EArgumentException("'" + S(t.trimmed()) + "' is not a valid integer value");
  return v;
}

QString TextoHora(double dias) {
  // The inverse of LerHora. Rounding to the nearest minute hides the error of a stored fraction:
  // 0.0208333 * 1440 = 29.99995 becomes 30 and shows "00:30", where truncating would show "00:29".
  // The remainder keeps the text within one day, so 1.0 shows "00:00".
  const int minutos = static_cast<int>(std::lround(dias * 1440.0)) % 1440;
  return QStringLiteral("%1:%2").arg(minutos / 60, 2, 10, QChar('0')).arg(minutos % 60, 2, 10, QChar('0'));
}

}  // namespace

TfrmGIS::TfrmGIS(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, QStringLiteral("TfrmGIS")),
      qryMacroSetores("Gis.MacroSetores.Edita", dm.RemoteAdapterDB()),
      qryMacroSetoresCoordenadas("Gis.MacroSetores.Coordenadas", dm.RemoteAdapterDB()),
      qryMacroSetoresSetores("Gis.MacroSetores.Setores", dm.RemoteAdapterDB()),
      qryTiposSetores("Gis.TipoSetores", dm.RemoteAdapterDB()),
      qrySetores("Gis.Setores.Edita", dm.RemoteAdapterDB()),
      qryAreas("Gis.Setores.Areas", dm.RemoteAdapterDB()),
      qryAreasCoordenadas("Gis.Setores.Areas.Coordenadas", dm.RemoteAdapterDB()),
      qryTodosMacroSetores("Gis.MacroSetores.Browse", dm.RemoteAdapterDB()),
      qryVerificarMacroSetorOperacao("Gis.MacroSetores.VerificarAssociacaoOperacao", dm.RemoteAdapterDB()),
      qryVerificarSetorOperacao("Gis.Setores.VerificarAssociacaoOperacao", dm.RemoteAdapterDB()),
      qryRotas("Gis.Setores.Rotas", dm.RemoteAdapterDB()),
      qryTrechos("Gis.Setores.Rotas.Trechos", dm.RemoteAdapterDB()),
      qryPontos("Gis.Setores.Rotas.Trechos.Pontos", dm.RemoteAdapterDB()),
      qryPacman("Gis.Setores.Rotas.Pacman", dm.RemoteAdapterDB()),
      qryPacmanSetor("Gis.Setores.Pacman", dm.RemoteAdapterDB()),
      qryHistorico("Gis.Historico", dm.RemoteAdapterDB()),
      dm_(dm),
      correcao_(CorrecaoDaSessao(dm)) {
  setWindowTitle(QStringLiteral("GIS"));
  // The default way of showing the macro-sector selection is modal. The dialog goes through this
  // replaceable function so that a caller can drive it differently.
  MostrarSelecaoMacroSetores = [](TfrmSelecionarMacroSetores& d) { d.exec(); };
  resize(736, 548);
  CodigoEmpresa = dm.CodigoEmpresa();
  Modo = QStringLiteral("M");
  // The detail tables follow their master's current row, and the code below opens, applies and
  // cancels only the top table of each chain. Sectors have three levels: qrySetores, then
  // qryAreas, then qryAreasCoordenadas, so the right area must be current before its coordinates
  // are read or replaced.
  qryMacroSetoresCoordenadas.DefinirMestre(qryMacroSetores, "CODIGO", "CODIGOMACROSETOR");
  qryMacroSetoresSetores.DefinirMestre(qryMacroSetores, "CODIGO", "CODIGOMACROSETOR");
  qryAreas.DefinirMestre(qrySetores, "CODIGO", "CODIGOSETOR");
  qryAreasCoordenadas.DefinirMestre(qryAreas, "CODIGO", "CODIGOAREA");
  qryTrechos.DefinirMestre(qryRotas, "CODIGO", "CODIGOROTA");
  qryPontos.DefinirMestre(qryTrechos, "CODIGO", "CODIGOTRECHO");
  qryPacman.DefinirMestre(qryRotas, "CODIGO", "CODIGOROTA");
  // Each new macro-sector row belongs to this company without the save handler having to set it.
  // The colour 0 is only a start value, replaced by the dialog's colour before the row is posted.
  qryMacroSetores.AoNovoRegistro = [this](tabelas::Tabela& t) {
    t.DefinirValor("CODIGOEMPRESA", CodigoEmpresa);
    t.DefinirValor("COR", 0);
  };

  // The menus come before the page and before CriarSubmenuTipos, because the page's context menu
  // signal opens one of them and the sector types are added to miLocalizarSetor, which is created
  // here.
  CriarMenus();
  tmr = new QTimer(this);
  tmr->setInterval(10);
  tmr->setSingleShot(true);
  // Maximises the window from the event loop, shortly after construction has ended. The timer is
  // started only at the end of the constructor, so a window that is about to close for lack of map
  // pages is never maximised.
  connect(tmr, &QTimer::timeout, this, [this] { showMaximized(); });

  const std::string base = dm.GetUrlPaginasWeb();
  // An empty address gives no folder without asking PastaPaginas. Both that and a folder that
  // cannot be obtained end in the same message below.
  const auto pasta = base.empty() ? std::nullopt : web::PastaPaginas(base, &dm.Log());
  if (!pasta) {
    cliente::Mensagem(QStringLiteral("É necessário estar com o Google habilitado para utilizar este cadastro."), this);
    // The window cannot usefully close while it is still being constructed, so the close is queued
    // and runs once the event loop is reached. The return leaves wbGoogle without a page, which is
    // why the methods that use it test the pointer.
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  // Built before the page, since the page receives this container's External object as the target
  // of its calls back into the program.
  container_ = std::make_unique<web::TExternalContainer>(this, correcao_.get(), &dm.CanalTCP_DB(), &dm.Log());
  auto ini = dm.AbrirArquivoConfiguracao();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  wbGoogle = new web::PaginaMapa(*pasta, web::LerFontesTiles(*ini), &dm.Log(), container_->External(), this);
  wbGoogle->setObjectName("wbGoogle");
  layout->addWidget(wbGoogle);
  connect(wbGoogle, &web::PaginaMapa::menuContexto, this, [this](double lat, double lng) { MostrarMenu(lat, lng); });

  // cdsMacroSetores and cdsSetores are in-memory lists of what the user has put on the map. The
  // selection dialogs work on these same tables, so a row must be added when an item is shown and
  // removed when it is hidden.
  cdsMacroSetores.CriarLocal(
      {Campo("Codigo", tabelas::TipoCampo::Inteiro), Campo("Apelido", tabelas::TipoCampo::Texto, 10),
       Campo("Descricao", tabelas::TipoCampo::Texto, 250), Campo("Cor", tabelas::TipoCampo::Texto, 64)});
  cdsSetores.CriarLocal(
      {Campo("Codigo", tabelas::TipoCampo::Inteiro), Campo("CodigoMacroSetor", tabelas::TipoCampo::Inteiro),
       Campo("CodigoTipo", tabelas::TipoCampo::Inteiro), Campo("Apelido", tabelas::TipoCampo::Texto, 10),
       Campo("Descricao", tabelas::TipoCampo::Texto, 250), Campo("Cor", tabelas::TipoCampo::Texto, 64),
       Campo("Tipo", tabelas::TipoCampo::Texto, 64), Campo("NrRotas", tabelas::TipoCampo::Inteiro)});
  cdsVisitados.CriarLocal({Campo("Codigo", tabelas::TipoCampo::Inteiro)});
  // A failure to load the sector types is only logged. The editor still opens, with the "Localizar
  // Setor neste ponto" submenu empty or partly filled.
  try {
    // Only the parameter is set here. The table is opened each time the sector dialog is prepared,
    // so that the dialog lists the macro-sectors as they are then.
    qryTodosMacroSetores.DefinirParametro("CODIGOEMPRESA", CodigoEmpresa);
    CriarSubmenuTipos();
  } catch (const std::exception& e) {
    dm.Log().Adicionar("Erro em TfrmGIS.FormCreate -> " + std::string(e.what()), false, {}, stError);
  }
  wbGoogle->Carregar("frmGIS", 'V');
  tmr->start();
}

TfrmGIS::~TfrmGIS() = default;

void TfrmGIS::AoFechar() {
  for (auto* t : {&qryTodosMacroSetores, &qryTiposSetores, &qryMacroSetores, &qrySetores, &qryRotas, &qryPacmanSetor})
    if (t->Ativa()) t->Fechar();
  TfrmFormSkin::AoFechar();
}

void TfrmGIS::btnFecharClick() {
  if (Confirmar(QStringLiteral("Tem certeza que deseja sair?"), this) == 1) close();
}

// ------------------------------------------------------------------ menus

void TfrmGIS::CriarMenus() {
  const auto menu = [this](QMenu*& m, const char* nome) {
    m = new QMenu(this);
    m->setObjectName(nome);
  };
  // Adds one entry and returns its action through the reference. A null method leaves the entry
  // unconnected, which is used where the handler needs an argument or the entry only carries a
  // submenu.
  const auto item = [this](QMenu* m, QAction*& a, const char* nome, const QString& legenda, void (TfrmGIS::*f)()) {
    a = m->addAction(legenda);
    a->setObjectName(nome);
    if (f) connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
  };
  // Receives the actions nobody needs to reach later. Each call overwrites it, and the entries
  // themselves stay owned by their menus.
  QAction* semUso = nullptr;
  // The history items every menu repeats; "Por Viagem" gets its trips when the menu opens.
  const auto historico = [&](QMenu* m) {
    // AtualizarMenuHistorico finds these entries by their captions, not by pointer or object name.
    // A caption changed here must be changed there too, or the entry will no longer be hidden,
    // renamed or filled.
    item(m, semUso, "miObterHistorico", QStringLiteral("Obter Histórico"), &TfrmGIS::miObterHistoricoClick);
    m->addSeparator();
    QAction* mostrar = nullptr;
    item(m, mostrar, "miMostrarEsconderHistorico", QStringLiteral("Esconder Histórico"),
         &TfrmGIS::miMostrarEsconderHistoricoClick);
    QMenu* apagar = m->addMenu(QStringLiteral("Apagar Histórico"));
    apagar->setObjectName("miApagarHistorico");
    item(apagar, semUso, "miApagarTodoHistorico", QStringLiteral("Todo Histórico"),
         &TfrmGIS::miApagarTodoHistoricoClick);
    item(apagar, semUso, "miApagarHistoricoDentro", QStringLiteral("Dentro do Polígono"),
         &TfrmGIS::miApagarHistoricoDentroClick);
    item(apagar, semUso, "miApagarHistoricoFora", QStringLiteral("Fora do Polígono"),
         &TfrmGIS::miApagarHistoricoForaClick);
    apagar->addMenu(QStringLiteral("Por Viagem"))->setObjectName("miApagarHistoricoViagem");
  };
  menu(pmMacroSetor, "pmMacroSetor");
  item(pmMacroSetor, Setores1, "Setores1", QStringLiteral("Ativar Modo Setor"), &TfrmGIS::Setores1Click);
  pmMacroSetor->setDefaultAction(Setores1);
  pmMacroSetor->addSeparator();
  item(pmMacroSetor, CriarNovoMacroSetor1, "CriarNovoMacroSetor1", QStringLiteral("Criar Novo Macro Setor"),
       &TfrmGIS::CriarNovoMacroSetor1Click);
  pmMacroSetor->addSeparator();
  item(pmMacroSetor, SelecionarMacroSetores1, "SelecionarMacroSetores1", QStringLiteral("Selecionar Macro Setores"),
       nullptr);
  connect(SelecionarMacroSetores1, &QAction::triggered, this, [this] {
    try {
      const auto d = SelecaoMacroSetores();
      MostrarSelecaoMacroSetores(*d);
    } catch (const std::exception& e) {
      dm_.Log().Adicionar("Erro em TfrmGIS.SelecionarMacroSetores1Click -> " + std::string(e.what()), false, {},
                          stError);
      TratarErroConexao(e);
    }
  });
  item(pmMacroSetor, LocalizarMacroSetornesteponto1, "LocalizarMacroSetornesteponto1",
       QStringLiteral("Localizar Macro Setor neste ponto"), &TfrmGIS::LocalizarMacroSetornesteponto1Click);
  pmMacroSetor->addSeparator();
  historico(pmMacroSetor);
  item(pmMacroSetor, semUso, "miExportarHistorico", QStringLiteral("Exportar Histórico"), nullptr);

  menu(pmMacroSetorEdita, "pmMacroSetorEdita");
  item(pmMacroSetorEdita, miMacroEditaInfo, "miMacroEditaInfo", QStringLiteral("Editar Informações"),
       &TfrmGIS::miMacroEditaInfoClick);
  item(pmMacroSetorEdita, miMacroEditaPoly, "miMacroEditaPoly", QStringLiteral("Editar Polígono"),
       &TfrmGIS::miMacroEditaPolyClick);
  item(pmMacroSetorEdita, miMacroEscondeMacro, "miMacroEscondeMacro", QStringLiteral("Esconder Macro Setor"), nullptr);
  connect(miMacroEscondeMacro, &QAction::triggered, this, [this] {
    // The hide must come first: EscolherMenu(0) clears CodigoSelecionado, after which the code of
    // the item to hide would be lost. The same order is kept for sectors below.
    EsconderMacroSetor(CodigoSelecionado);
    EscolherMenu(0);
  });
  item(pmMacroSetorEdita, miApagarMacroSetor1, "miApagarMacroSetor1", QStringLiteral("Apagar Macro Setor"), nullptr);
  connect(miApagarMacroSetor1, &QAction::triggered, this, [this] { ApagarMacroSetor(CodigoSelecionado); });
  pmMacroSetorEdita->addSeparator();
  historico(pmMacroSetorEdita);
  item(pmMacroSetorEdita, semUso, "miMacroExportaMacro", QStringLiteral("Exportar Histórico"), nullptr);
  item(pmMacroSetorEdita, miMacroExportaSetor, "miMacroExportaSetor", QStringLiteral("Exportar Macro Setor"),
       &TfrmGIS::miMacroExportaSetorClick);

  menu(pmSetor, "pmSetor");
  item(pmSetor, miSetorAtivaMacroSetor, "miSetorAtivaMacroSetor", QStringLiteral("Ativar Modo Macro Setor"),
       &TfrmGIS::miSetorAtivaMacroSetorClick);
  pmSetor->setDefaultAction(miSetorAtivaMacroSetor);
  pmSetor->addSeparator();
  item(pmSetor, miNovoSetor, "miNovoSetor", QStringLiteral("Criar Novo Setor"), &TfrmGIS::miNovoSetorClick);
  pmSetor->addSeparator();
  item(pmSetor, miSelecionarSetor, "miSelecionarSetor", QStringLiteral("Selecionar Setores"), nullptr);
  connect(miSelecionarSetor, &QAction::triggered, this, [this] {
    TfrmSelecionarSetores d(this, dm_, this, cdsSetores);
    if (AoMostrarSelecao) AoMostrarSelecao(d);
    d.exec();
  });
  miLocalizarSetor = pmSetor->addMenu(QStringLiteral("Localizar Setor neste ponto"));
  miLocalizarSetor->setObjectName("miLocalizarSetor");
  pmSetor->addSeparator();
  historico(pmSetor);
  item(pmSetor, semUso, "ExportarHistrico1", QStringLiteral("Exportar Histórico"), nullptr);

  menu(pmSetorEdita, "pmSetorEdita");
  item(pmSetorEdita, MenuItem25, "MenuItem25", QStringLiteral("Editar Informações"), &TfrmGIS::MenuItem25Click);
  item(pmSetorEdita, MenuItem27, "MenuItem27", QStringLiteral("Esconder Setor"), nullptr);
  connect(MenuItem27, &QAction::triggered, this, [this] {
    EsconderSetor(CodigoSelecionado);
    EscolherMenu(0);
  });
  item(pmSetorEdita, MenuItem28, "MenuItem28", QStringLiteral("Apagar Setor"), nullptr);
  connect(MenuItem28, &QAction::triggered, this, [this] { ApagarSetor(CodigoSelecionado); });
  item(pmSetorEdita, miClonarSetor, "miClonarSetor", QStringLiteral("Clonar Setor"), &TfrmGIS::miClonarSetorClick);
  item(pmSetorEdita, miVerificarCumprimento, "miVerificarCumprimento", QStringLiteral("Verificar Cumprimento"),
       &TfrmGIS::miVerificarCumprimentoClick);
  item(pmSetorEdita, mnPontoCentro, "mnPontoCentro", QStringLiteral("Centro"), &TfrmGIS::mnPontoCentroClick);
  pmSetorEdita->addSeparator();
  item(pmSetorEdita, AdicionarNovoPolgono1, "AdicionarNovoPolgono1", QStringLiteral("Adicionar Novo Polígono"),
       &TfrmGIS::AdicionarNovoPolgono1Click);
  item(pmSetorEdita, miSetorEditaPoligono, "miSetorEditaPoligono", QStringLiteral("Editar Polígono"),
       &TfrmGIS::miSetorEditaPoligonoClick);
  item(pmSetorEdita, miEsconderPoligono, "miEsconderPoligono", QStringLiteral("Esconder Polígono"),
       &TfrmGIS::miEsconderPoligonoClick);
  // Hidden at first because its visibility depends on the selected sector. pmSetorEditaPopup
  // decides it each time the menu opens.
  miEsconderPoligono->setVisible(false);
  item(pmSetorEdita, miApagarPoligono, "miApagarPoligono", QStringLiteral("Apagar Polígono"),
       &TfrmGIS::miApagarPoligonoClick);
  item(pmSetorEdita, miExibirPoligonos, "miExibirPoligonos", QStringLiteral("Exibir Polígonos"),
       &TfrmGIS::miExibirPoligonosClick);
  // Stays hidden until a polygon has been hidden, when miEsconderPoligonoClick shows it; showing
  // the polygons again hides it.
  miExibirPoligonos->setVisible(false);
  pmSetorEdita->addSeparator();
  item(pmSetorEdita, AtivarModoRotas1, "AtivarModoRotas1", QStringLiteral("Ativar Modo Rotas"), nullptr);
  pmSetorEdita->addSeparator();
  historico(pmSetorEdita);
  item(pmSetorEdita, semUso, "ExportarHistrico3", QStringLiteral("Exportar Histórico"), nullptr);
  item(pmSetorEdita, ExportarSetor1, "ExportarSetor1", QStringLiteral("Exportar Setor"), &TfrmGIS::ExportarSetor1Click);

  menu(pmRotas, "pmRotas");
  menu(pmRotasEdita, "pmRotasEdita");
  menu(pmEdicaoRotas, "pmEdicaoRotas");
  menu(pmEdicaoTrechos, "pmEdicaoTrechos");
  menu(pmEliminarHistorico, "pmEliminarHistorico");
  menu(pmModoPacman, "pmModoPacman");

  menu(pmEdicaoMacroSetor, "pmEdicaoMacroSetor");
  item(pmEdicaoMacroSetor, miExcluirVerticeMacroSetor, "miExcluirVerticeMacroSetor", QStringLiteral("Excluir Vértice"),
       nullptr);
  // Changes the shape only in the page. The model and the database get the result when the edit is
  // saved, so cancelling the edit brings no change to them.
  connect(miExcluirVerticeMacroSetor, &QAction::triggered, this, [this] { ExecutarJS("deletarVertice"); });
  pmEdicaoMacroSetor->addSeparator();
  item(pmEdicaoMacroSetor, miSalvarEdicao, "miSalvarEdicao", QStringLiteral("Salvar Edição"),
       &TfrmGIS::miSalvarEdicaoClick);
  item(pmEdicaoMacroSetor, miCancelarEdicao, "miCancelarEdicao", QStringLiteral("Cancelar Edição"),
       &TfrmGIS::miCancelarEdicaoClick);

  menu(pmEdicaoSetor, "pmEdicaoSetor");
  item(pmEdicaoSetor, miExcluirVerticeSetor, "miExcluirVerticeSetor", QStringLiteral("Excluir Vértice"), nullptr);
  connect(miExcluirVerticeSetor, &QAction::triggered, this, [this] { ExecutarJS("deletarVerticeArea"); });
  pmEdicaoSetor->addSeparator();
  item(pmEdicaoSetor, miSalvarSetor, "miSalvarSetor", QStringLiteral("Salvar Edição"), &TfrmGIS::miSalvarSetorClick);
  item(pmEdicaoSetor, miCancelaEdicaoSetor, "miCancelaEdicaoSetor", QStringLiteral("Cancelar Edição"),
       &TfrmGIS::miCancelaEdicaoSetorClick);

  // aboutToShow fires before the menu is drawn, which gives these handlers the chance to hide
  // entries that do not apply at the clicked point.
  connect(pmEdicaoMacroSetor, &QMenu::aboutToShow, this, [this] { pmEdicaoMacroSetorPopup(); });
  connect(pmEdicaoSetor, &QMenu::aboutToShow, this, [this] { pmEdicaoSetorPopup(); });
  connect(pmSetorEdita, &QMenu::aboutToShow, this, [this] { pmSetorEditaPopup(); });
  for (QMenu* m : {pmMacroSetor, pmSetor, pmMacroSetorEdita})
    connect(m, &QMenu::aboutToShow, this, [this, m] {
      // Reads the point again from the page's own fields, replacing the one MostrarMenu stored.
      // The handlers that search at a point use PontoMenu, so it must be set before an entry can
      // be chosen.
      PontoMenu = LerPontoClicado();
      AtualizarMenuHistorico(m);
    });

  // Window shortcuts, armed by the editing states: they work while the page has the focus.
  const auto acao = [this](QAction*& a, const char* nome, const QString& legenda) {
    a = new QAction(legenda, this);
    a->setObjectName(nome);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  };
  acao(actGeocode, "actGeocode", QStringLiteral("Geocode"));
  acao(actExcluirPonto, "actExcluirPonto", QStringLiteral("Excluir Ponto"));
  acao(actTransversais, "actTransversais", QStringLiteral("Transversais"));
  acao(actCancelarPontoMacroSetor, "actCancelarPontoMacroSetor", QStringLiteral("Cancelar Ponto"));
  acao(actCancelarPontoSetor, "actCancelarPontoSetor", QStringLiteral("Cancelar Ponto"));
  // Two Esc actions exist because the page has two drawing tools: this one undoes a vertex of a
  // new macro-sector or of a new sector's first polygon, the other a vertex of a polygon added to
  // an existing sector.
  connect(actCancelarPontoMacroSetor, &QAction::triggered, this, [this] { ExecutarJS("retirarVertice"); });
  connect(actCancelarPontoSetor, &QAction::triggered, this, [this] { ExecutarJS("retirarVerticeArea"); });
  connect(actGeocode, &QAction::triggered, this, [this] { actGeocodeExecute(); });
  connect(actTransversais, &QAction::triggered, this, [this] { actTransversaisExecute(); });
  connect(actExcluirPonto, &QAction::triggered, this, [this] { actExcluirPontoExecute(); });
  // The history builder captures this method's local variables by reference, so it may be used
  // only during this call and must not be stored.
  CriarMenusRotas(historico);
}

void TfrmGIS::CriarSubmenuTipos() {
  qryTiposSetores.DefinirParametro("CODIGOEMPRESA", CodigoEmpresa);
  // The table stays open after this loop on purpose: PrepararDialogoSetor walks it again to fill
  // the list of types without reopening it. It is closed in AoFechar.
  qryTiposSetores.Abrir();
  for (qryTiposSetores.Primeiro(); !qryTiposSetores.Eof(); qryTiposSetores.Proximo()) {
    const std::string descricao = qryTiposSetores.ValorCampo("DESCRICAO").ComoTexto();
    const int codigo = static_cast<int>(qryTiposSetores.ValorCampo("CODIGO").ComoInteiro());
    QAction* a = miLocalizarSetor->addAction(QStringLiteral("Tipo %1").arg(Q(descricao)));
    // Builds an object name from the description without blanks, accents or hyphens, so
    // "Coleta-Norte" gives "miLocalizarSetorColetaNorte". The name plays no part in the search,
    // which uses the code captured by value.
    std::string nome = web::RemoverAcentos(web::RemoverEspacos(descricao));
    nome.erase(std::remove(nome.begin(), nome.end(), '-'), nome.end());
    a->setObjectName(Q("miLocalizarSetor" + nome));
    a->setData(codigo);
    connect(a, &QAction::triggered, this, [this, codigo] { LocalizarSetorClick(codigo); });
  }
}

void TfrmGIS::MostrarMenu(double latitude, double longitude) {
  web::SetarGLatLng(PontoMenu, latitude, longitude);
  // No menu is chosen until AtivarBrowser runs, so an earlier click does nothing. popup returns at
  // once; the handlers tied to aboutToShow run before the menu appears.
  if (MenuAtual) MenuAtual->popup(QCursor::pos());
}

void TfrmGIS::ArmarEsc(QAction* acao, bool armar) {
  // Gives Esc to an action or takes it away. Qt treats one key held by two enabled actions of a
  // window as ambiguous and triggers neither, so every path that ends a drawing must disarm the
  // action it armed.
  acao->setShortcut(armar ? QKeySequence(Qt::Key_Escape) : QKeySequence());
}

void TfrmGIS::EscolherMenu(int codigo) {
  // While history is being eliminated, that menu has priority and the selection is left as it was,
  // so a click on a shape does not change CodigoSelecionado.
  if (Eliminando) {
    MenuAtual = pmEliminarHistorico;
    return;
  }
  // Zero means that nothing is selected. In sector mode, code 12 gives pmSetorEdita and 0 gives
  // pmSetor, but while a new sector is being drawn both give pmEdicaoSetor. In route mode an edit
  // in progress keeps its own menu, though the code is still stored.
  CodigoSelecionado = codigo;
  if (Modo == QLatin1String("M")) {
    MenuAtual = codigo != 0 ? pmMacroSetorEdita : pmMacroSetor;
  } else if (Modo == QLatin1String("S")) {
    MenuAtual = DesenhandoSetor ? pmEdicaoSetor : codigo != 0 ? pmSetorEdita : pmSetor;
  } else if (Modo == QLatin1String("R")) {
    if (!EditandoRota) MenuAtual = codigo != 0 ? pmRotasEdita : pmRotas;
  }
}

void TfrmGIS::AtualizarMenuHistorico(QMenu* menu) {
  QMenu* porViagem = nullptr;
  QAction* exportar = nullptr;
  for (QAction* a : menu->actions()) {
    const QString t = a->text();
    // Both captions are tested because this method swaps the text itself: the entry found as
    // "Esconder" on one opening may read "Mostrar" on the next.
    if (t == QStringLiteral("Esconder Histórico") || t == QStringLiteral("Mostrar Histórico")) {
      a->setVisible(HistoricoCarregado);
      a->setText(HistoricoVisivel ? QStringLiteral("Esconder Histórico") : QStringLiteral("Mostrar Histórico"));
    } else if (t == QStringLiteral("Apagar Histórico") || t == QStringLiteral("Exportar Histórico")) {
      a->setVisible(HistoricoVisivel);
      if (t == QStringLiteral("Exportar Histórico")) exportar = a;
      if (a->menu())
        for (QAction* f : a->menu()->actions())
          if (f->text() == QLatin1String("Por Viagem")) porViagem = f->menu();
    }
  }
  // With the history hidden, the delete and export entries were just made invisible, so their
  // lists of trips need no rebuilding.
  if (!HistoricoVisivel) return;
  // The submenu is created on the first opening and kept. Later openings find it already attached
  // and only clear and refill it.
  if (exportar && !exportar->menu()) exportar->setMenu(new QMenu(this));
  QMenu* menuExportar = exportar ? exportar->menu() : nullptr;
  for (QMenu* m : {porViagem, menuExportar})
    if (m) m->clear();
  // The trips are listed anew on each opening, so the indexes stay right after a trip has been
  // removed. Captions count from 1 and indexes from 0: "1ª Viagem" calls RemoverViagem(0) or
  // ExportarViagem(0).
  for (int i = 0; i < Historicos.Count(); ++i) {
    const QString legenda = QStringLiteral("%1ª Viagem").arg(i + 1);
    const QString nome = QStringLiteral("mi%1aViagem").arg(i + 1);
    if (porViagem) {
      QAction* a = porViagem->addAction(legenda);
      a->setObjectName(nome);
      a->setData(i);
      connect(a, &QAction::triggered, this, [this, i] { RemoverViagem(i); });
    }
    if (menuExportar) {
      QAction* a = menuExportar->addAction(legenda);
      a->setObjectName(nome);
      a->setData(i);
      connect(a, &QAction::triggered, this, [this, i] { ExportarViagem(i); });
    }
  }
}

// ------------------------------------------------------------------ the page

QFuture<QString> TfrmGIS::ExecutarJS(const QString& funcao, const Json& argumentos) {
  const QString args = Q(argumentos.dump());
  // This text is only for the log. The array's dump loses its brackets, so the arguments [12,"a"]
  // of f are logged as f(12,"a"); the page receives the function name and the whole array.
  const QString texto = funcao + "(" + args.mid(1, args.size() - 2) + ")";
  if (!ativa_ || !wbGoogle) {
    // The page is not up yet: what is sent now never reaches it.
    dm_.Log().Adicionar("ExecJavaScript -> " + S(texto), false, {}, stDebug);
    // Returns an already finished future with an empty text, so callers can wait on it as on any
    // other and return at once.
    QPromise<QString> p;
    p.start();
    p.addResult(QString());
    p.finish();
    return p.future();
  }
  dm_.Log().Adicionar("ExecJavaScript -> " + S(texto), false, {}, stDebug);
  // A page error is logged and becomes an empty text, the same result as for a page that is not
  // up. Callers therefore need no handler for EErroPagina, but cannot tell an empty answer from a
  // failed call.
  return wbGoogle->Chamar(funcao, args, TempoLimitePagina).onFailed(this, [this, texto](const web::EErroPagina& e) {
    dm_.Log().Adicionar("Erro ao executar Javascript -> " + S(texto) + " " + e.what(), false, {}, stError);
    return QString();
  });
}

QString TfrmGIS::ExecutarJSEsperando(const QString& funcao, const Json& argumentos) {
  // Waits half a second longer than the call's own limit, so that the call can time out first and
  // deliver its result through the normal path.
  return web::AguardarChamada(ExecutarJS(funcao, argumentos), TempoLimitePagina + std::chrono::milliseconds(500));
}

// Without a page the field is empty, which the callers' conversions read as 0.
QString TfrmGIS::LerCampoPagina(const QString& nome) { return wbGoogle ? wbGoogle->Estado().Campo(nome) : QString(); }

web::GLatLng TfrmGIS::LerPontoClicado() {
  web::GLatLng p;
  web::SetarGLatLng(p, LerCampoPagina("latitude").toDouble(), LerCampoPagina("longitude").toDouble());
  return p;
}

void TfrmGIS::FalhaGravacao(const char* rotina, const std::exception& e) {
  dm_.Log().Adicionar(fmt::format("Erro em TfrmGIS.{} -> {}", rotina, e.what()), false, {}, stError);
  const QString texto = Q(e.what());
  // Network errors and refused permissions show no message here; they are still logged and passed
  // to TratarErroConexao. Every other error shows its own text.
  if (!dynamic_cast<const ERONetworkError*>(&e) && !texto.startsWith(QStringLiteral("Usuário sem permissão")))
    cliente::Mensagem(texto, this);
  TratarErroConexao(e);
}

bool TfrmGIS::PerguntarPagina(const QString& funcao) {
  // Both flags are cleared before the question is sent, so that an answer to an earlier question
  // cannot be taken for this one.
  RespostaRecebida = false;
  RespostaPagina = false;
  QFuture<QString> f = ExecutarJS(funcao);
  // The answer comes by RetornoBoolean; a page that never answers leaves the question false
  // after the page-call time-out, instead of holding the screen.
  QEventLoop laco;
  QTimer relogio, passo;
  relogio.setSingleShot(true);
  connect(&relogio, &QTimer::timeout, &laco, &QEventLoop::quit);
  connect(&passo, &QTimer::timeout, &laco, [&] {
    // Besides a real answer, a finished call with an empty result ends the wait, since that is
    // what ExecutarJS gives when the page is down or the call failed. resultCount is checked first
    // because a cancelled future is finished but has no result to read.
    if (RespostaRecebida || (f.isFinished() && f.resultCount() > 0 && f.result().isEmpty())) laco.quit();
  });
  relogio.start(TempoLimitePagina);
  passo.start(10);
  // The answer may already have arrived while the call was being made, and then no loop is run.
  // Otherwise the nested loop keeps handling events, so other handlers of this window can run
  // before this method returns.
  if (!RespostaRecebida) laco.exec();
  return RespostaRecebida && RespostaPagina;
}

void TfrmGIS::AtivarBrowser(const QString&) {
  // Must be set before the first call: ExecutarJS drops everything while it is false, including
  // "iniciar" on the next lines.
  ativa_ = true;
  MenuAtual = pmMacroSetor;
  ExecutarJS("iniciar");
  // The editor opens on the company's default city, not on the whole country.
  try {
    tabelas::Tabela t("Empresa.Preferencias", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t.Abrir();
    const auto grau = [&](const char* campo) {
      // A missing row or a null column gives 0, and a centre is used only when both values differ
      // from 0. For example -23550520 becomes -23.55052. Otherwise the page keeps its own starting
      // view.
      return t.Vazia() || t.ValorCampo(campo).Nulo() ? 0.0 : t.ValorCampo(campo).ComoInteiro() / 1e6;
    };
    if (const double lat = grau("LATITUDE_CIDADE"), lng = grau("LONGITUDE_CIDADE"); lat != 0 && lng != 0) {
      ExecutarJS("setCenter", Json::array({lat, lng}));
      ExecutarJS("setZoom", Json::array({13}));
    }
  } catch (const std::exception& e) {
    // The preferences only set the first view, so a failure to read them is logged and the editor
    // goes on.
    dm_.Log().AdicionarErroCritico(&e, "TfrmGIS.AtivarBrowser", false);
  }
}

void TfrmGIS::AreaSelecionada(int codigo) { EscolherMenu(codigo); }

void TfrmGIS::RetornoBoolean(bool valor) {
  // Delivers the page's answer to the wait in PerguntarPagina. The value is stored before the flag
  // that announces it.
  RespostaPagina = valor;
  RespostaRecebida = true;
}

std::vector<std::pair<double, double>> TfrmGIS::PontosEditados() {
  // Asks the page to write its current vertices into the edit buffer and waits, because reading
  // the buffer at once would return an older shape. LerPontos raises on a malformed list, so
  // callers keep this call inside their try block.
  ExecutarJSEsperando("atualizarPontosDelphi");
  return LerPontos(wbGoogle ? wbGoogle->Estado().BufferEdicao : QString());
}

// ------------------------------------------------------------------ modes

void TfrmGIS::Setores1Click() {
  ExecutarJS("alternarModo", Json::array({"setor"}));
  // The page and Modo must change together: the page decides what a click selects, and
  // EscolherMenu uses Modo to decide whether that code means a macro-sector or a sector.
  Modo = QStringLiteral("S");
  MenuAtual = pmSetor;
}

void TfrmGIS::miSetorAtivaMacroSetorClick() {
  ExecutarJS("alternarModo", Json::array({"macro"}));
  Modo = QStringLiteral("M");
  MenuAtual = pmMacroSetor;
}

// ------------------------------------------------------------------ model helpers

std::string TfrmGIS::OpcoesMacroSetor(int codigo, const std::string& cor) const {
  // Builds the options in script notation, with unquoted keys, and not as strict JSON. The colour
  // is put between quotes without escaping, so it must be a plain colour text such as ColorToHTML
  // returns.
  return "{id:" + std::to_string(codigo) + ",cor:\"" + cor +
         "\",strokeColor:\"black\", strokeWeight:2, strokeOpacity:0.8, fillColor:\"black\", fillOpacity:0.2, "
         "clickable:1, zoom:1}";
}

// Returns null when the item has not been loaded. The collection keeps ownership, so the pointer
// must not be deleted and stops being valid when the item is removed.
web::GPolygon* TfrmGIS::MacroSetor(int codigo) const { return MacroSetores.BuscarCodigo(codigo); }
web::GSetor* TfrmGIS::Setor(int codigo) const { return Setores.BuscarCodigo(codigo); }

std::vector<std::pair<int32_t, QString>> TfrmGIS::ListaDe(tabelas::Tabela& t, const char* descricao) {
  std::vector<std::pair<int32_t, QString>> r;
  // Expects an open table and leaves its cursor at the end, so a caller that needs the current row
  // afterwards must place it again.
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    r.emplace_back(static_cast<int32_t>(t.ValorCampo("CODIGO").ComoInteiro()), Q(t.ValorCampo(descricao).ComoTexto()));
  return r;
}

// ------------------------------------------------------------------ macro-sectors

void TfrmGIS::CarregarMacroSetor(int codigo) {
  // Loads the macro-sector into the model without drawing it; one already loaded is left alone,
  // and an unknown code adds nothing. The query stays open on the row so that the caller can still
  // read its description and list fields, and the caller must close it.
  if (MacroSetor(codigo)) return;
  qryMacroSetores.Fechar();
  qryMacroSetores.DefinirParametro("CODIGOMACROSETOR", codigo);
  qryMacroSetores.Abrir();
  if (qryMacroSetores.Vazia()) return;
  const std::string cor = web::ColorToHTML(static_cast<web::TColor>(qryMacroSetores.ValorCampo("COR").ComoInteiro()));
  auto p = std::make_unique<web::GPolygon>(PontosDaTabela(qryMacroSetoresCoordenadas), OpcoesMacroSetor(codigo, cor));
  p->Codigo = codigo;
  MacroSetoresVisiveis.insert(codigo);
  MacroSetores.Add(std::move(p));
}

void TfrmGIS::SelecionarMacroSetorLista(int codigo) {
  // A code already in the list is not added twice.
  if (cdsMacroSetores.Localizar("Codigo", {codigo})) return;
  // Reuses the query when it is open on this very code, as it is after CarregarMacroSetor, and
  // saves a second trip to the server. Otherwise it is reopened on the right row.
  if (qryMacroSetores.Parametro("CODIGOMACROSETOR").ComoInteiro() != codigo || !qryMacroSetores.Ativa()) {
    qryMacroSetores.Fechar();
    qryMacroSetores.DefinirParametro("CODIGOMACROSETOR", codigo);
    qryMacroSetores.Abrir();
  }
  if (qryMacroSetores.Vazia()) return;
  cdsMacroSetores.Acrescentar();
  cdsMacroSetores.DefinirValor("Codigo", codigo);
  cdsMacroSetores.DefinirValor("Apelido", qryMacroSetores.ValorCampo("APELIDO"));
  cdsMacroSetores.DefinirValor("Descricao", qryMacroSetores.ValorCampo("DESCRICAO"));
  cdsMacroSetores.DefinirValor(
      "Cor", web::ColorToHTMLAspas(static_cast<web::TColor>(qryMacroSetores.ValorCampo("COR").ComoInteiro())));
  cdsMacroSetores.Gravar();
}

void TfrmGIS::AdicionarMacroSetor(int codigo) {
  try {
    web::GPolygon* p = MacroSetor(codigo);
    if (p) {
      // Three cases: a polygon already drawn only needs to be shown again; one loaded but never
      // drawn is sent whole; one not in the model is loaded and then sent. If the code has no row
      // the method ends without touching the page or the list.
      if (p->Exibido) {
        ExecutarJS("showMacroSetor", Json::array({codigo}));
      } else {
        // Loaded before (found at a point) but never drawn: its description from its row.
        qryMacroSetores.Fechar();
        qryMacroSetores.DefinirParametro("CODIGOMACROSETOR", codigo);
        qryMacroSetores.Abrir();
        const std::string descricao =
            qryMacroSetores.Vazia() ? std::string() : qryMacroSetores.ValorCampo("DESCRICAO").ComoTexto();
        ExecutarJS("addMacroSetor", Json::array({p->ToJSON(0), descricao}));
      }
      MacroSetoresVisiveis.insert(codigo);
    } else {
      CarregarMacroSetor(codigo);
      p = MacroSetor(codigo);
      if (!p) return;
      ExecutarJS("addMacroSetor", Json::array({p->ToJSON(0), qryMacroSetores.ValorCampo("DESCRICAO").ComoTexto()}));
    }
    // Comes before the close, because it takes the short name, description and colour from the row
    // that may still be open.
    SelecionarMacroSetorLista(codigo);
    qryMacroSetores.Fechar();
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmGIS.AdicionarMacroSetor -> " + std::string(e.what()), false, {}, stError);
    TratarErroConexao(e);
  }
}

void TfrmGIS::EsconderMacroSetor(int codigo) {
  // Takes the macro-sector off the list and the map but keeps its polygon in the model, so showing
  // it again needs no new drawing.
  if (cdsMacroSetores.Localizar("Codigo", {codigo})) cdsMacroSetores.Excluir();
  MacroSetoresVisiveis.erase(codigo);
  ExecutarJS("hideMacroSetor", Json::array({codigo}));
}

void TfrmGIS::CriarNovoMacroSetor1Click() {
  ExecutarJS("novoMacroSetor");
  MenuAtual = pmEdicaoMacroSetor;
  ArmarEsc(actCancelarPontoMacroSetor, true);
}

void TfrmGIS::miCancelarEdicaoClick() {
  ArmarEsc(actCancelarPontoMacroSetor, false);
  // With a selected code an existing polygon was being edited; with 0 a new one was being drawn.
  // The page ends each in its own way.
  ExecutarJS(CodigoSelecionado != 0 ? "cancelarEdicaoMacroSetor" : "finalizarNovoMacroSetor");
  MenuAtual = pmMacroSetor;
}

void TfrmGIS::miMacroEditaPolyClick() {
  web::GPolygon* p = MacroSetor(CodigoSelecionado);
  if (!p) return;
  // Sends the vertices held in the model, which are those last loaded or saved.
  Json linha = Json::object();
  linha["pontos"] = p->Pontos.ToJSON();
  linha["opcoes"] = web::OpcoesParaJSON("{add:0,color:\"black\"}");
  ExecutarJS("editarMacroSetor", Json::array({linha}));
  MenuAtual = pmEdicaoMacroSetor;
}

void TfrmGIS::miSalvarEdicaoClick() {
  try {
    const auto pontos = PontosEditados();
    // A polygon needs three vertices. The menu and the drawing state are left untouched, so the
    // user can go on adding points and save again.
    if (pontos.size() < 3) {
      cliente::Mensagem(QString::fromUtf8(kPoucosPontos), this);
      qryMacroSetores.Fechar();
      return;
    }
    MenuAtual = pmMacroSetor;
    qryMacroSetores.Fechar();
    // For a new macro-sector the code is 0. The query is opened all the same, because the new row
    // is added to this open table further down.
    qryMacroSetores.DefinirParametro("CODIGOMACROSETOR", CodigoSelecionado);
    qryMacroSetores.Abrir();
    if (CodigoSelecionado != 0 && !qryMacroSetores.Vazia()) {
      SubstituirCoordenadas(qryMacroSetoresCoordenadas, pontos);
      if (dm_.Debug()) cliente::Mensagem(QStringLiteral("Houve alteração na macro setor."), this);
      qryMacroSetores.AplicarAtualizacoes();
      // Only once the new points are stored: the processing server reads them when told, and a
      // refused save leaves it nothing to read again.
      dm_.SolicitarRecarregarMacroSetor(CodigoSelecionado);
      web::GPolygon* p = MacroSetor(CodigoSelecionado);
      const std::string cor =
          web::ColorToHTML(static_cast<web::TColor>(qryMacroSetores.ValorCampo("COR").ComoInteiro()));
      if (p) {
        // The model and the page change only after the update was applied; if the server refuses
        // it, the exception skips both.
        p->SetPontos(ArrayDe(pontos));
        p->Opcoes = OpcoesMacroSetor(CodigoSelecionado, cor);
        ExecutarJS("salvarEdicaoMacroSetor", Json::array({p->ToJSON(0)}));
      }
    } else {
      ArmarEsc(actCancelarPontoMacroSetor, false);
      TfrmInfoMacroSetor d(this, dm_.RemoteAdapterDB(), CodigoEmpresa);
      d.TipoCadastro = QStringLiteral("M");
      d.resize(d.width(), 153);
      // The page ends its drawing before the dialog opens, whatever the user then answers. The
      // vertices are already in pontos, so accepting can draw the finished shape and cancelling
      // leaves nothing to clean up.
      ExecutarJS("finalizarNovoMacroSetor");
      if (AoPrepararDialogo) AoPrepararDialogo(d);
      if (d.exec() == QDialog::Accepted) {
        qryMacroSetores.Acrescentar();
        // A temporary key holds the new row together with its coordinate rows until they are
        // stored. The code is read again after AplicarAtualizacoes, and that value goes to the
        // list, the model and the page.
        qryMacroSetores.DefinirValor("CODIGO", Valor(static_cast<long long>(qryMacroSetores.ProximaChaveTemporaria())));
        qryMacroSetores.DefinirValor("APELIDO", LimparTextoJS(S(d.edtApelido->text().trimmed())));
        qryMacroSetores.DefinirValor("DESCRICAO", LimparTextoJS(S(d.edtDescricao->text().trimmed())));
        qryMacroSetores.DefinirValor("APAGADO", "F");
        qryMacroSetores.DefinirValor("COR", d.Cor());
        qryMacroSetores.Gravar();
        SubstituirCoordenadas(qryMacroSetoresCoordenadas, pontos);
        qryMacroSetores.AplicarAtualizacoes();
        const int codigo = static_cast<int>(qryMacroSetores.ValorCampo("CODIGO").ComoInteiro());
        const std::string descricao = qryMacroSetores.ValorCampo("DESCRICAO").ComoTexto();
        cdsMacroSetores.Acrescentar();
        cdsMacroSetores.DefinirValor("Codigo", codigo);
        cdsMacroSetores.DefinirValor("Apelido", qryMacroSetores.ValorCampo("APELIDO"));
        cdsMacroSetores.DefinirValor("Descricao", descricao);
        cdsMacroSetores.DefinirValor("Cor", web::ColorToHTMLAspas(d.Cor()));
        cdsMacroSetores.Gravar();
        auto p = std::make_unique<web::GPolygon>(ArrayDe(pontos), OpcoesMacroSetor(codigo, web::ColorToHTML(d.Cor())));
        p->Codigo = codigo;
        MacroSetoresVisiveis.insert(codigo);
        // The unique_ptr has been moved from and must not be used any more, so the page call uses
        // the pointer that Add returns.
        web::GPolygon* novo = MacroSetores.Add(std::move(p));
        ExecutarJS("addMacroSetor", Json::array({novo->ToJSON(0), descricao}));
      }
    }
    qryMacroSetores.Fechar();
  } catch (const std::exception& e) {
    // Drops the changes still waiting in the table, so that the next apply does not send the rest
    // of a failed save.
    qryMacroSetores.CancelarAlteracoes();
    qryMacroSetores.Fechar();
    dm_.Log().Adicionar("Erro em TfrmGIS.miSalvarEdicaoClick -> " + std::string(e.what()), false, {}, stError);
    cliente::Mensagem(Q(e.what()), this);
    TratarErroConexao(e);
  }
}

void TfrmGIS::miMacroEditaInfoClick() {
  try {
    qryMacroSetores.Fechar();
    qryMacroSetores.DefinirParametro("CODIGOMACROSETOR", CodigoSelecionado);
    qryMacroSetores.Abrir();
    if (qryMacroSetores.Vazia()) return;
    TfrmInfoMacroSetor d(this, dm_.RemoteAdapterDB(), CodigoEmpresa);
    d.TipoCadastro = QStringLiteral("M");
    d.CodigoRegistro = CodigoSelecionado;
    d.resize(d.width(), 152);
    // The fields are filled from the row just read and not from the selected list, so the dialog
    // shows what is stored now.
    d.edtApelido->setText(Q(qryMacroSetores.ValorCampo("APELIDO").ComoTexto()));
    d.edtDescricao->setText(Q(qryMacroSetores.ValorCampo("DESCRICAO").ComoTexto()));
    d.SetCor(static_cast<TColor>(qryMacroSetores.ValorCampo("COR").ComoInteiro()));
    if (AoPrepararDialogo) AoPrepararDialogo(d);
    if (d.exec() == QDialog::Accepted) {
      qryMacroSetores.Editar();
      qryMacroSetores.DefinirValor("APELIDO", LimparTextoJS(S(d.edtApelido->text().trimmed())));
      qryMacroSetores.DefinirValor("DESCRICAO", LimparTextoJS(S(d.edtDescricao->text().trimmed())));
      qryMacroSetores.DefinirValor("COR", d.Cor());
      qryMacroSetores.Gravar();
      qryMacroSetores.AplicarAtualizacoes();
      // The macro-sector may be on the map without being in the list, so a missing row is simply
      // skipped.
      if (cdsMacroSetores.Localizar("Codigo", {CodigoSelecionado})) {
        cdsMacroSetores.Editar();
        cdsMacroSetores.DefinirValor("Apelido", qryMacroSetores.ValorCampo("APELIDO"));
        cdsMacroSetores.DefinirValor("Descricao", qryMacroSetores.ValorCampo("DESCRICAO"));
        cdsMacroSetores.DefinirValor("Cor", web::ColorToHTMLAspas(d.Cor()));
        cdsMacroSetores.Gravar();
      }
      ExecutarJS("alterarMacroSetor",
                 Json::array({CodigoSelecionado, web::ColorToHTML(d.Cor()), S(d.edtDescricao->text()), true}));
    }
    qryMacroSetores.Fechar();
  } catch (const std::exception& e) {
    qryMacroSetores.CancelarAlteracoes();
    qryMacroSetores.Fechar();
    FalhaGravacao("miMacroEditaInfoClick", e);
  }
}

QString TfrmGIS::AssociacoesOperacao(tabelas::Tabela& t, const char* parametro, int codigo) {
  t.Fechar();
  t.DefinirParametro(parametro, codigo);
  t.Abrir();
  // Returns the end of a sentence, or an empty text when no operation uses the item. Two
  // operations A and B give "das seguintes operações: " followed by A and B on their own lines.
  // The callers put it after "desassociá-lo ", so the wording must fit that start.
  QStringList nomes;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) nomes << Q(t.ValorCampo("DESCRICAO").ComoTexto());
  t.Fechar();
  if (nomes.isEmpty()) return {};
  return (nomes.size() == 1 ? QStringLiteral("da seguinte operação: ") : QStringLiteral("das seguintes operações: ")) +
         "\r" + nomes.join("\r");
}

void TfrmGIS::ApagarMacroSetor(int codigo) {
  try {
    // The use by operations is checked before the question, so the user is not asked to confirm
    // something that would be refused.
    const QString uso = AssociacoesOperacao(qryVerificarMacroSetorOperacao, "CODIGOMACROSETOR", codigo);
    if (!uso.isEmpty()) {
      cliente::Mensagem(QStringLiteral("Para apagar o Macro Setor, é necessário desassociá-lo ") + uso, this);
      return;
    }
    web::GPolygon* p = MacroSetor(codigo);
    QString descricao;
    if (cdsMacroSetores.Localizar("Codigo", {codigo}))
      descricao = Q(cdsMacroSetores.ValorCampo("Descricao").ComoTexto());
    (void)p;
    if (!PerguntarSimNao(Formatar(QStringLiteral("Tem certeza que deseja excluir permanentemente o macro setor "
                                                 "\"%s\" e todos os seus setores?"),
                                  {descricao}),
                         this))
      return;
    qryMacroSetores.Fechar();
    qryMacroSetores.DefinirParametro("CODIGOMACROSETOR", codigo);
    qryMacroSetores.Abrir();
    if (!qryMacroSetores.Vazia()) {
      EsconderMacroSetor(codigo);
      EscolherMenu(0);
      qryMacroSetores.Editar();
      // The row is marked as erased and not deleted, unlike a sector in ApagarSetor. The marks on
      // the macro-sector and on its sectors wait in the tables until the single apply below, so a
      // failure cancels them together.
      qryMacroSetores.DefinirValor("APAGADO", "T");
      qryMacroSetores.Gravar();
      // Its live sectors go with it, in the same apply, as the question said.
      for (qryMacroSetoresSetores.Primeiro(); !qryMacroSetoresSetores.Eof(); qryMacroSetoresSetores.Proximo()) {
        qryMacroSetoresSetores.Editar();
        qryMacroSetoresSetores.DefinirValor("APAGADO", "T");
        qryMacroSetoresSetores.Gravar();
      }
    }
    qryMacroSetores.AplicarAtualizacoes();
    qryMacroSetores.Fechar();
  } catch (const std::exception& e) {
    qryMacroSetores.CancelarAlteracoes();
    qryMacroSetores.Fechar();
    dm_.Log().Adicionar("Erro em TfrmGIS.ApagarMacroSetor -> " + std::string(e.what()), false, {}, stError);
    cliente::Mensagem(Q(e.what()), this);
    TratarErroConexao(e);
  }
}

std::unique_ptr<TfrmSelecionarMacroSetores> TfrmGIS::SelecaoMacroSetores() {
  // The dialog shows and hides through these two callbacks, so each choice updates the map and the
  // shared list by the same path as the menus. The callbacks hold this window, which must outlive
  // the dialog.
  return std::make_unique<TfrmSelecionarMacroSetores>(
      this, dm_, [this](int codigo) { AdicionarMacroSetor(codigo); },
      [this](int codigo) { EsconderMacroSetor(codigo); }, cdsMacroSetores);
}

void TfrmGIS::LocalizarMacroSetornesteponto1Click() {
  try {
    auto lista = dm_.ServidorDB().LocalizarMacroSetor(CodigoEmpresa, PontoMenu.Latitude, PontoMenu.Longitude);
    // A null list from the server counts as no result.
    const int n = lista ? lista->GetCount() : 0;
    if (n == 0) {
      cliente::Mensagem(QStringLiteral("Nenhum Macro Setor neste ponto."), this);
      return;
    }
    if (n == 1) {
      AdicionarMacroSetor((*lista)[0]);
      return;
    }
    std::vector<int> codigos;
    for (int i = 0; i < n; ++i) {
      // Several matches are only loaded into the model; nothing is drawn until the user picks from
      // the dialog, which is limited to these codes. A single match skips the dialog and is shown
      // at once.
      CarregarMacroSetor((*lista)[i]);
      codigos.push_back((*lista)[i]);
    }
    qryMacroSetores.Fechar();
    const auto d = SelecaoMacroSetores();
    d->FiltrarCodigos(codigos);
    MostrarSelecaoMacroSetores(*d);
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmGIS.LocalizarMacroSetornesteponto1Click -> " + std::string(e.what()), false, {},
                        stError);
    TratarErroConexao(e);
  }
}

// ------------------------------------------------------------------ sectors

void TfrmGIS::CarregarSetor(int codigo) {
  // Works like CarregarMacroSetor: it loads without drawing, ignores an unknown code and leaves
  // qrySetores open for the caller to read and close.
  if (Setor(codigo)) return;
  qrySetores.Fechar();
  qrySetores.DefinirParametro("CODIGOSETOR", codigo);
  qrySetores.Abrir();
  if (qrySetores.Vazia()) return;
  auto s = std::make_unique<web::GSetor>();
  s->Codigo = codigo;
  s->CodigoMacroSetor = static_cast<int32_t>(qrySetores.ValorCampo("CODIGOMACROSETOR").ComoInteiro());
  s->CodigoTipo = static_cast<int32_t>(qrySetores.ValorCampo("CODIGOTIPO").ComoInteiro());
  s->Apelido = qrySetores.ValorCampo("APELIDO").ComoTexto();
  s->Descricao = qrySetores.ValorCampo("DESCRICAO").ComoTexto();
  s->Cor = web::ColorToHTML(static_cast<web::TColor>(qrySetores.ValorCampo("COR").ComoInteiro()));
  // The centre is kept in micro-degrees as stored and is turned into degrees only when it is sent
  // to the page.
  s->LatitudeReferencia = static_cast<int32_t>(qrySetores.ValorCampo("CENTRO_LATITUDE").ComoInteiro());
  s->LongitudeReferencia = static_cast<int32_t>(qrySetores.ValorCampo("CENTRO_LONGITUDE").ComoInteiro());
  for (qryAreas.Primeiro(); !qryAreas.Eof(); qryAreas.Proximo()) {
    // An area without vertices cannot be drawn and gets no polygon. Because of this, the model may
    // hold fewer areas than the table.
    if (qryAreasCoordenadas.Vazia()) continue;
    const int area = static_cast<int>(qryAreas.ValorCampo("CODIGO").ComoInteiro());
    auto p = std::make_unique<web::GPolygon>(
        PontosDaTabela(qryAreasCoordenadas),
        "{id:" + std::to_string(area) +
            ",strokeColor:\"black\",strokeWeight:2,strokeOpacity:0.8,fillColor:\"black\",fillOpacity:0.2,compressed:0,"
            "clickable:1}");
    p->Codigo = area;
    s->Areas.Add(std::move(p));
  }
  Setores.Add(std::move(s));
}

void TfrmGIS::SelecionarSetorLista(int codigo) {
  if (cdsSetores.Localizar("Codigo", {codigo})) return;
  // As for macro-sectors, the open query is reused only when it stands on this code.
  if (qrySetores.Parametro("CODIGOSETOR").ComoInteiro() != codigo || !qrySetores.Ativa()) {
    qrySetores.Fechar();
    qrySetores.DefinirParametro("CODIGOSETOR", codigo);
    qrySetores.Abrir();
  }
  if (qrySetores.Vazia()) return;
  AcrescentarSetorSelecionado(cdsSetores, codigo, qrySetores);
}

void TfrmGIS::AdicionarSetor(int codigo) {
  try {
    web::GSetor* s = Setor(codigo);
    if (s && s->Exibido) {
      ExecutarJS("showSetor", Json::array({codigo}));
      s->Visivel = true;
    } else {
      // Remembered before the load, because s is then assigned again and would no longer tell
      // whether the sector was already in the model.
      const bool novo = !s;
      CarregarSetor(codigo);
      s = Setor(codigo);
      if (!s) return;
      s->Visivel = true;
      ExecutarJS("addSetor", Json::array({s->ToJSON(0), s->Cor, s->Descricao}));
      // Both values at 0 mean that no centre was set; one of them being different is enough. For
      // example -23550520 and -46633308 place the icon at -23.55052, -46.633308.
      if (novo && (s->LatitudeReferencia != 0 || s->LongitudeReferencia != 0))
        ExecutarJS(
            "mostrarIconeCentro",
            Json::array({Posicao(s->LatitudeReferencia / 1000000.0, s->LongitudeReferencia / 1000000.0), codigo}));
    }
    SelecionarSetorLista(codigo);
    qrySetores.Fechar();
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmGIS.AdicionarSetor -> " + std::string(e.what()), false, {}, stError);
    TratarErroConexao(e);
  }
}

void TfrmGIS::EsconderSetor(int codigo) {
  if (cdsSetores.Localizar("Codigo", {codigo})) cdsSetores.Excluir();
  if (web::GSetor* s = Setor(codigo)) s->Visivel = false;
  ExecutarJS("hideSetor", Json::array({codigo}));
  if (IconesCentro) ExecutarJS("removerIconeCentro", Json::array({codigo}));
}

void TfrmGIS::miNovoSetorClick() {
  // A new sector is drawn with the page's macro-sector tool, so the Esc action armed below is the
  // macro-sector one. DesenhandoSetor must be set before EscolherMenu(0), which would otherwise
  // replace the editing menu with pmSetor.
  ExecutarJS("novoMacroSetor");
  MenuAtual = pmEdicaoSetor;
  DesenhandoSetor = true;
  ArmarEsc(actCancelarPontoMacroSetor, true);
  EscolherMenu(0);
}

void TfrmGIS::PrepararDialogoSetor(TfrmInfoMacroSetor& d, bool comLinha) {
  d.TipoCadastro = QStringLiteral("S");
  d.setWindowTitle(QStringLiteral("Informações do Setor"));
  d.resize(d.width(), 471);
  qryTodosMacroSetores.Fechar();
  qryTodosMacroSetores.Abrir();
  d.DefinirTipos(ListaDe(qryTiposSetores, "DESCRICAO"));
  d.DefinirMacroSetores(ListaDe(qryTodosMacroSetores, "DESCRICAO"));
  // Lets the same code fill the dialog for an edit and for a new sector: without a row every field
  // reads as a null value, and the fallbacks below supply the defaults.
  const auto v = [&](const char* campo) -> Valor { return comLinha ? qrySetores.ValorCampo(campo) : Valor(); };
  d.SetarCodigo(static_cast<int32_t>(v("CODIGOMACROSETOR").ComoInteiro()));
  d.SetarTipo(static_cast<int32_t>(v("CODIGOTIPO").ComoInteiro()));
  d.edtApelido->setText(Q(v("APELIDO").ComoTexto()));
  d.edtDescricao->setText(Q(v("DESCRICAO").ComoTexto()));
  d.edtIdentificador->setText(Q(v("CHAVE_ESTRANGEIRA").ComoTexto()));
  d.SetCor(static_cast<TColor>(v("COR").ComoInteiro()));
  d.SetarGeracaoEventos(Q(v("GERACAO_EVENTOS").ComoTexto()));
  d.cbPacman->setChecked(v("VERIFICA_PACMAN").ComoTexto() == "T");
  // For the two times, a stored 0 counts as not set and shows the default "00:30" or "01:00". For
  // the two distances only null does, so a stored 0 stays "0".
  const double tmin = v("TOLERANCIA_TPO_MIN").Nulo() ? 0 : v("TOLERANCIA_TPO_MIN").ComoDecimal();
  const double tmax = v("TOLERANCIA_TPO_MAX").Nulo() ? 0 : v("TOLERANCIA_TPO_MAX").ComoDecimal();
  d.edtTmpoMin->setText(tmin == 0 ? QStringLiteral("00:30") : TextoHora(tmin));
  d.edtTmpoMax->setText(tmax == 0 ? QStringLiteral("01:00") : TextoHora(tmax));
  d.edtDistMin->setText(v("TOLERANCIA_DIST_MIN").Nulo() ? QStringLiteral("10")
                                                        : QString::number(v("TOLERANCIA_DIST_MIN").ComoInteiro()));
  d.edtDistMax->setText(v("TOLERANCIA_DIST_MAX").Nulo() ? QStringLiteral("30")
                                                        : QString::number(v("TOLERANCIA_DIST_MAX").ComoInteiro()));
  // The position in this list is the alarm index passed to SetCorAlarme. GravarDialogoSetor uses
  // the same order for CorAlarme, so the two lists must change together or the colours will swap
  // fields.
  const char* cores[4] = {"COR_TPO_MIN", "COR_TPO_MAX", "COR_DIST_MIN", "COR_DIST_MAX"};
  const TColor padrao[4] = {0x00FFFF, 0x0000FF, 0x00FFFF, 0x0000FF};
  for (int i = 0; i < 4; ++i) {
    TColor c = padrao[i];
    if (!v(cores[i]).Nulo() && !v(cores[i]).ComoTexto().empty()) {
      try {
        c = TextoParaCor(Q(v(cores[i]).ComoTexto()));
      } catch (const std::exception&) {
        // A colour text the toolkit does not read shows the default.
      }
    }
    d.SetCorAlarme(i, c);
  }
}

bool TfrmGIS::GravarDialogoSetor(TfrmInfoMacroSetor& d, bool novo) {
  double tmin = 0, tmax = 0;
  int dmin = 0, dmax = 0;
  // All four texts are converted before any field is written, so a false result leaves the row's
  // values as they were. The caller must have the row in insert or edit state, and then posts it
  // on true or cancels it on false.
  try {
    tmin = LerHora(d.edtTmpoMin->text());
    tmax = LerHora(d.edtTmpoMax->text());
    dmin = LerDistancia(d.edtDistMin->text());
    dmax = LerDistancia(d.edtDistMax->text());
  } catch (const std::exception& e) {
    cliente::Mensagem(Q(e.what()), this);
    return false;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  qrySetores.DefinirValor("CODIGOMACROSETOR", d.CodigoMacroSetor());
  qrySetores.DefinirValor("CODIGOTIPO", d.CodigoTipo());
  qrySetores.DefinirValor("APELIDO", LimparTextoJS(S(d.edtApelido->text().trimmed())));
  qrySetores.DefinirValor("DESCRICAO", LimparTextoJS(S(d.edtDescricao->text().trimmed())));
  qrySetores.DefinirValor("CHAVE_ESTRANGEIRA", S(d.edtIdentificador->text()));
  qrySetores.DefinirValor("COR", d.Cor());
  const char* cores[4] = {"COR_TPO_MIN", "COR_TPO_MAX", "COR_DIST_MIN", "COR_DIST_MAX"};
  for (int i = 0; i < 4; ++i) qrySetores.DefinirValor(cores[i], S(CorParaTexto(d.CorAlarme(i))));
  qrySetores.DefinirValor("TOLERANCIA_TPO_MIN", tmin);
  qrySetores.DefinirValor("TOLERANCIA_TPO_MAX", tmax);
  qrySetores.DefinirValor("TOLERANCIA_DIST_MIN", dmin);
  qrySetores.DefinirValor("TOLERANCIA_DIST_MAX", dmax);
  qrySetores.DefinirValor("GERACAO_EVENTOS", S(d.GeracaoEventos()));
  // One check box drives both columns, so the two always leave this dialog with the same value.
  const char* pacman = d.cbPacman->isChecked() ? "T" : "F";
  qrySetores.DefinirValor("VERIFICA_PACMAN", pacman);
  qrySetores.DefinirValor("VERIFICA_INCONFORMIDADE", pacman);
  if (novo) qrySetores.DefinirValor("APAGADO", "F");
  QApplication::restoreOverrideCursor();
  return true;
}

void TfrmGIS::miSalvarSetorClick() {
  try {
    const auto pontos = PontosEditados();
    // Returns before DesenhandoSetor is cleared, so the drawing goes on and the editing menu stays
    // in place.
    if (pontos.size() < 3) {
      cliente::Mensagem(QString::fromUtf8(kPoucosPontos), this);
      qrySetores.Fechar();
      return;
    }
    DesenhandoSetor = false;
    MenuAtual = pmSetor;
    qrySetores.Fechar();
    qrySetores.DefinirParametro("CODIGOSETOR", CodigoSelecionado);
    qrySetores.Abrir();
    if (CodigoSelecionado != 0 && !qrySetores.Vazia()) {
      // The page's "area" field tells which polygon was edited. AdicionarNovoPolgono1Click sets it
      // to 0, so 0 here means a polygon to be added to the selected sector, and any other value
      // the code of an existing one.
      const int area = LerCampoPagina("area").toInt();
      if (dm_.Debug()) cliente::Mensagem(QStringLiteral("Houve alteração no setor."), this);
      web::GSetor* s = Setor(CodigoSelecionado);
      if (area != 0) {
        // Placing qryAreas on the edited polygon is also what makes qryAreasCoordenadas hold its
        // vertices. Without a match nothing is replaced, since the rows would belong to another
        // area.
        if (qryAreas.Localizar("CODIGO", {area})) {
          SubstituirCoordenadas(qryAreasCoordenadas, pontos);
          qrySetores.AplicarAtualizacoes();
          if (web::GPolygon* p = s ? s->Areas.BuscarCodigo(area) : nullptr) {
            p->SetPontos(ArrayDe(pontos));
            p->Opcoes = "{id:" + std::to_string(area) + ",cor:\"" + s->Cor +
                        "\",strokeColor:\"black\", strokeWeight:2, strokeOpacity:0.8, fillColor:\"black\", "
                        "fillOpacity:0.2, compressed:0, clickable:1}";
            ExecutarJS("salvarEdicaoArea", Json::array({p->ToJSON(0)}));
          }
        }
      } else {
        DesenhandoArea = false;
        ArmarEsc(actCancelarPontoSetor, false);
        // Counted before the new row is added: with two areas stored, the new one becomes "AREA
        // 3".
        const int n = qryAreas.QuantidadeRegistros();
        qryAreas.Acrescentar();
        qryAreas.DefinirValor("CODIGO", Valor(static_cast<long long>(qryAreas.ProximaChaveTemporaria())));
        qryAreas.DefinirValor("DESCRICAO", "AREA " + std::to_string(n + 1));
        qryAreas.Gravar();
        SubstituirCoordenadas(qryAreasCoordenadas, pontos);
        qrySetores.AplicarAtualizacoes();
        // Returns to the new area, taken as the last row, to read its code after the apply; the
        // model and the page must know the polygon by that code.
        qryAreas.Ultimo();
        const int novaArea = static_cast<int>(qryAreas.ValorCampo("CODIGO").ComoInteiro());
        if (s) {
          auto p = std::make_unique<web::GPolygon>(
              ArrayDe(pontos), "{id:" + std::to_string(novaArea) +
                                   ",strokeColor:\"black\", strokeWeight:2, strokeOpacity:0.8, fillColor:\"black\", "
                                   "fillOpacity:0.2, clickable:1}");
          p->Codigo = novaArea;
          web::GPolygon* np = s->Areas.Add(std::move(p));
          ExecutarJS("salvarNovaArea", Json::array({np->ToJSON(0), s->Descricao}));
        }
      }
      dm_.SolicitarRecarregarSetor(CodigoSelecionado);
    } else {
      ArmarEsc(actCancelarPontoMacroSetor, false);
      TfrmInfoMacroSetor d(this, dm_.RemoteAdapterDB(), CodigoEmpresa);
      PrepararDialogoSetor(d, false);
      ExecutarJS("finalizarNovoMacroSetor");
      if (AoPrepararDialogo) AoPrepararDialogo(d);
      bool gravado = false;
      if (d.exec() == QDialog::Accepted) {
        qrySetores.Acrescentar();
        qrySetores.DefinirValor("CODIGO", Valor(static_cast<long long>(qrySetores.ProximaChaveTemporaria())));
        gravado = GravarDialogoSetor(d, true);
        // A value that does not convert: the message was shown and nothing is stored.
        if (!gravado) qrySetores.Cancelar();
      }
      if (gravado) {
        // The sector row is posted before its first area is added, because the area is linked to
        // the sector's CODIGO.
        qrySetores.Gravar();
        qryAreas.Acrescentar();
        qryAreas.DefinirValor("CODIGO", Valor(static_cast<long long>(qryAreas.ProximaChaveTemporaria())));
        qryAreas.DefinirValor("DESCRICAO", "AREA 1");
        qryAreas.Gravar();
        SubstituirCoordenadas(qryAreasCoordenadas, pontos);
        qrySetores.AplicarAtualizacoes();
        const int codigo = static_cast<int>(qrySetores.ValorCampo("CODIGO").ComoInteiro());
        qryAreas.Primeiro();
        const int area = static_cast<int>(qryAreas.ValorCampo("CODIGO").ComoInteiro());
        dm_.ServidorDB().SetSetoresColetaProcessado(codigo, plataforma::Agora() - 1);
        // The query's parameter still holds the code it was opened with, so this call reopens it
        // on the new code and lists what was really stored. The model below is then filled from
        // the dialog, not from the query.
        SelecionarSetorLista(codigo);
        auto s = std::make_unique<web::GSetor>();
        s->Codigo = codigo;
        s->CodigoMacroSetor = d.CodigoMacroSetor();
        s->CodigoTipo = d.CodigoTipo();
        s->Apelido = LimparTextoJS(S(d.edtApelido->text().trimmed()));
        s->Descricao = LimparTextoJS(S(d.edtDescricao->text().trimmed()));
        s->Cor = web::ColorToHTML(d.Cor());
        auto p = std::make_unique<web::GPolygon>(
            ArrayDe(pontos), "{id:" + std::to_string(area) + ",cor:\"" + s->Cor +
                                 "\",strokeColor:\"black\", strokeWeight:2, strokeOpacity:0.8, fillColor:\"black\", "
                                 "fillOpacity:0.2, clickable:1}");
        p->Codigo = area;
        s->Areas.Add(std::move(p));
        s->Visivel = true;
        web::GSetor* ns = Setores.Add(std::move(s));
        ExecutarJS("addSetor", Json::array({ns->ToJSON(0), ns->Cor, ns->Descricao}));
      }
    }
    qrySetores.Fechar();
  } catch (const std::exception& e) {
    // Covers an exception raised in GravarDialogoSetor between setting the wait cursor and
    // restoring it. With no override cursor set, Qt ignores the call.
    QApplication::restoreOverrideCursor();
    qrySetores.CancelarAlteracoes();
    qrySetores.Fechar();
    dm_.Log().Adicionar("Erro em TfrmGIS.miSalvarSetorClick -> " + std::string(e.what()), false, {}, stError);
    cliente::Mensagem(Q(e.what()), this);
    TratarErroConexao(e);
  }
}

void TfrmGIS::miCancelaEdicaoSetorClick() {
  // Both flags are cleared before any menu is chosen, since EscolherMenu keeps the editing menu
  // while DesenhandoSetor is true.
  DesenhandoSetor = false;
  DesenhandoArea = false;
  if (CodigoSelecionado != 0) {
    // The same rule as in the save: a field other than "0" means an existing polygon, whose old
    // shape is restored; "0" means a polygon being added, which is dropped and whose Esc action is
    // disarmed.
    if (LerCampoPagina("area") != QLatin1String("0")) {
      ExecutarJS("cancelarEdicaoArea");
      MenuAtual = pmSetorEdita;
    } else {
      ArmarEsc(actCancelarPontoSetor, false);
      ExecutarJS("cancelarNovaArea");
      MenuAtual = pmSetorEdita;
      EscolherMenu(0);
    }
  } else {
    ArmarEsc(actCancelarPontoMacroSetor, false);
    ExecutarJS("finalizarNovoMacroSetor");
    MenuAtual = pmSetor;
  }
}

void TfrmGIS::MenuItem25Click() {
  try {
    qrySetores.Fechar();
    qrySetores.DefinirParametro("CODIGOSETOR", CodigoSelecionado);
    qrySetores.Abrir();
    if (qrySetores.Vazia()) return;
    TfrmInfoMacroSetor d(this, dm_.RemoteAdapterDB(), CodigoEmpresa);
    d.CodigoRegistro = CodigoSelecionado;
    PrepararDialogoSetor(d, true);
    if (AoPrepararDialogo) AoPrepararDialogo(d);
    if (d.exec() == QDialog::Accepted) {
      qrySetores.Editar();
      // A text that does not convert has already shown its message. The edit is cancelled, the
      // query closed, and the user must open the dialog again.
      if (!GravarDialogoSetor(d, false)) {
        qrySetores.Cancelar();
        qrySetores.Fechar();
        return;
      }
      if (d.cbPacman->isChecked())
        dm_.ServidorDB().SetSetoresColetaProcessado(CodigoSelecionado, plataforma::Agora() - 1);
      qrySetores.Gravar();
      qrySetores.AplicarAtualizacoes();
      if (cdsSetores.Localizar("Codigo", {CodigoSelecionado})) {
        cdsSetores.Editar();
        cdsSetores.DefinirValor("Apelido", qrySetores.ValorCampo("APELIDO"));
        cdsSetores.DefinirValor("Descricao", qrySetores.ValorCampo("DESCRICAO"));
        cdsSetores.DefinirValor("Cor", web::ColorToHTMLAspas(d.Cor()));
        cdsSetores.Gravar();
      }
      // Keeps the loaded sector equal to the stored row, as later questions, exports and redraws
      // take their data from the model.
      if (web::GSetor* s = Setor(CodigoSelecionado)) {
        s->CodigoMacroSetor = d.CodigoMacroSetor();
        s->CodigoTipo = d.CodigoTipo();
        s->Apelido = qrySetores.ValorCampo("APELIDO").ComoTexto();
        s->Descricao = qrySetores.ValorCampo("DESCRICAO").ComoTexto();
        s->Cor = web::ColorToHTML(d.Cor());
        s->Visivel = true;
      }
      ExecutarJS("alterarSetor",
                 Json::array({CodigoSelecionado, web::ColorToHTML(d.Cor()), S(d.edtDescricao->text()), true}));
    }
    qrySetores.Fechar();
  } catch (const std::exception& e) {
    qrySetores.CancelarAlteracoes();
    qrySetores.Fechar();
    dm_.Log().Adicionar("Erro em TfrmGIS.MenuItem25Click -> " + std::string(e.what()), false, {}, stError);
    cliente::Mensagem(Q(e.what()), this);
    TratarErroConexao(e);
  }
}

void TfrmGIS::ApagarSetor(int codigo) {
  try {
    const QString uso = AssociacoesOperacao(qryVerificarSetorOperacao, "CODIGOSETOR", codigo);
    if (!uso.isEmpty()) {
      cliente::Mensagem(QStringLiteral("Para apagar o Setor, é necessário desassociá-lo ") + uso, this);
      return;
    }
    web::GSetor* s = Setor(codigo);
    const QString descricao = s ? Q(s->Descricao) : QString();
    if (!PerguntarSimNao(Formatar(QStringLiteral("Tem certeza que deseja excluir permanentemente o setor \"%s\" e "
                                                 "todas as suas áreas e rotas?"),
                                  {descricao}),
                         this))
      return;
    qrySetores.Fechar();
    qrySetores.DefinirParametro("CODIGOSETOR", codigo);
    qrySetores.Abrir();
    if (!qrySetores.Vazia()) {
      // The row is really deleted here, while a macro-sector is only marked. The sector leaves the
      // map after the apply has succeeded, so a refused delete keeps it visible.
      qrySetores.Excluir();
      qrySetores.AplicarAtualizacoes();
    }
    qrySetores.Fechar();
    EsconderSetor(codigo);
    EscolherMenu(0);
  } catch (const std::exception& e) {
    qrySetores.CancelarAlteracoes();
    qrySetores.Fechar();
    dm_.Log().Adicionar("Erro em TfrmGIS.ApagarSetor -> " + std::string(e.what()), false, {}, stError);
    cliente::Mensagem(Q(e.what()), this);
    TratarErroConexao(e);
  }
}

void TfrmGIS::LocalizarSetorClick(int codigoTipo) {
  try {
    // The same three outcomes as for macro-sectors, but limited to the type of the chosen submenu
    // entry. The point is the one read when the menu opened.
    auto lista = dm_.ServidorDB().LocalizarSetor(CodigoEmpresa, codigoTipo, PontoMenu.Latitude, PontoMenu.Longitude);
    const int n = lista ? lista->GetCount() : 0;
    if (n == 0) {
      cliente::Mensagem(QStringLiteral("Nenhum Setor neste ponto."), this);
      return;
    }
    if (n == 1) {
      AdicionarSetor((*lista)[0]);
      return;
    }
    std::vector<int> codigos;
    for (int i = 0; i < n; ++i) {
      CarregarSetor((*lista)[i]);
      codigos.push_back((*lista)[i]);
    }
    qrySetores.Fechar();
    TfrmSelecionarSetores d(this, dm_, this, cdsSetores);
    d.RestringirSetores(codigos);
    if (AoMostrarSelecao) AoMostrarSelecao(d);
    d.exec();
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmGIS.LocalizarSetorClick -> " + std::string(e.what()), false, {}, stError);
    TratarErroConexao(e);
  }
}

void TfrmGIS::mnPontoCentroClick() {
  try {
    qrySetores.Fechar();
    qrySetores.DefinirParametro("CODIGOSETOR", CodigoSelecionado);
    qrySetores.Abrir();
    if (qrySetores.Vazia()) return;
    qrySetores.Editar();
    // PontoMenu was read from the page when this menu opened, so the centre is the place of the
    // right click and not the mouse position at the time of the choice.
    qrySetores.DefinirValor("CENTRO_LATITUDE", Micro(PontoMenu.Latitude));
    qrySetores.DefinirValor("CENTRO_LONGITUDE", Micro(PontoMenu.Longitude));
    qrySetores.Gravar();
    qrySetores.AplicarAtualizacoes();
    ExecutarJS("addIconeCentro", Json::array({Posicao(PontoMenu.Latitude, PontoMenu.Longitude), CodigoSelecionado}));
    IconesCentro = true;
    qrySetores.Fechar();
  } catch (const std::exception& e) {
    qrySetores.CancelarAlteracoes();
    qrySetores.Fechar();
    FalhaGravacao("mnPontoCentroClick", e);
  }
}

void TfrmGIS::ExportarSetor1Click() {
  const web::GSetor* s = Setor(CodigoSelecionado);
  // Stops before GetItem(0) can be asked of an empty list. Only the sector's first polygon is
  // exported, even when it has several.
  if (!s || s->Areas.Count() == 0) return;
  ExportarPoligono(s->Areas.GetItem(0)->Pontos, QStringLiteral("Exportar Setor"));
}

void TfrmGIS::miMacroExportaSetorClick() {
  if (const web::GPolygon* m = MacroSetor(CodigoSelecionado))
    ExportarPoligono(m->Pontos, QStringLiteral("Exportar Macro Setor"));
}

void TfrmGIS::ExportarPoligono(const web::GArrayLatLng& pontos, const QString& titulo) {
#ifdef NORVALE_CLIENTE_GIS
  // The history export as a polygon's: one shape, no times, speeds or options.
  gis::TfrmExportarHistorico d(this);
  d.setWindowTitle(titulo);
  d.SalvarHistoricoTitulo = titulo;
  d.ShapeUnico = true;
  // The dialog gets a pointer to the caller's points and not a copy, so they must stay alive and
  // unchanged until it is done.
  d.Pontos = &pontos;
  d.chkPolyline->setChecked(true);
  d.chkDatahora->setChecked(false);
  d.chkVelocidade->setChecked(false);
  // The hidden options box leaves a gap, so the fields box moves to its left edge and takes up
  // both widths plus 10 pixels: with widths of 200 and 150 it becomes 360 wide.
  d.grbCampos->move(d.grbOpcoes->x(), d.grbCampos->y());
  d.grbCampos->resize(d.grbCampos->width() + d.grbOpcoes->width() + 10, d.grbCampos->height());
  d.grbOpcoes->hide();
  if (MostrarExportacao)
    MostrarExportacao(d);
  else
    d.exec();
#else
  (void)pontos;
  (void)titulo;
#endif
}

void TfrmGIS::miClonarSetorClick() {
  try {
    qrySetores.Fechar();
    qrySetores.DefinirParametro("CODIGOSETOR", CodigoSelecionado);
    qrySetores.Abrir();
    if (qrySetores.Vazia()) return;
    TfrmInfoMacroSetor d(this, nullptr, CodigoEmpresa);
    d.TipoCadastro = QStringLiteral("C");
    d.setWindowTitle(QStringLiteral("Informações Clone Setor"));
    d.resize(d.width(), 153);
    d.edtApelido->setText(Q(qrySetores.ValorCampo("APELIDO").ComoTexto()));
    d.edtDescricao->setText(Q(qrySetores.ValorCampo("DESCRICAO").ComoTexto() + " CLONE"));
    d.pnlCor->setVisible(false);
    // Only the names were needed from the row. The server makes the copy from the sector's code,
    // so the query need not stay open during the dialog.
    qrySetores.Fechar();
    if (AoPrepararDialogo) AoPrepararDialogo(d);
    if (d.exec() != QDialog::Accepted) return;
    const std::string descricao = LimparTextoJS(S(d.edtDescricao->text().trimmed()));
    const std::string apelido = LimparTextoJS(S(d.edtApelido->text().trimmed()));
    // The clone exists only on the server after this: it is not added to the model, the list or
    // the map, and the user has to select it to see it.
    if (dm_.ServidorDB().ClonarSetor(CodigoSelecionado, descricao, apelido))
      cliente::Mensagem(QStringLiteral("Setor clonado com sucesso."), this);
    else
      Alerta(QStringLiteral("Houve uma falha ao clonar o setor!"), this);
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmGIS.miClonarSetorClick -> " + std::string(e.what()), false, {}, stError);
    Alerta(QStringLiteral("Houve uma falha ao clonar o setor!"), this);
    TratarErroConexao(e);
  }
}

void TfrmGIS::AdicionarNovoPolgono1Click() {
  ExecutarJS("novaArea");
  MenuAtual = pmEdicaoSetor;
  // Marks the drawing as a new polygon. Since CodigoSelecionado is kept, the save adds it to the
  // selected sector instead of creating another one.
  ExecutarJS("definirCampo", Json::array({"area", "0"}));
  ArmarEsc(actCancelarPontoSetor, true);
  DesenhandoArea = true;
}

void TfrmGIS::miSetorEditaPoligonoClick() {
  ExecutarJS("editarArea");
  MenuAtual = pmEdicaoSetor;
}

void TfrmGIS::miEsconderPoligonoClick() {
  // The page answers with the number of the sector's polygons still visible, so the call has to be
  // waited for.
  const QString visiveis = ExecutarJSEsperando("esconderArea");
  miExibirPoligonos->setVisible(true);
  const int area = LerCampoPagina("area").toInt();
  // The sector's code is kept aside because EscolherMenu(0) clears the selection before the code
  // is used for the last time.
  const int setor = CodigoSelecionado;
  EscolherMenu(0);
  AreasOcultas[setor].insert(area);
  const int restantes = visiveis.toInt();
  // With three polygons, hiding one leaves 2 and changes nothing more; hiding another leaves 1,
  // and the flag makes the menu stop offering to hide the last one. At 0 the whole sector is
  // hidden.
  if (restantes == 1) PoligonoUnico = true;
  if (restantes <= 0) EsconderSetor(setor);
}

void TfrmGIS::miExibirPoligonosClick() {
  // Indexing AreasOcultas by a sector without hidden polygons creates an empty set, so the loop
  // then does nothing.
  for (int area : AreasOcultas[CodigoSelecionado]) ExecutarJS("exibirArea", Json::array({area}));
  AreasOcultas[CodigoSelecionado].clear();
  if (web::GSetor* s = Setor(CodigoSelecionado)) s->Visivel = true;
  PoligonoUnico = false;
  miExibirPoligonos->setVisible(false);
}

void TfrmGIS::miApagarPoligonoClick() {
  try {
    const int area = LerCampoPagina("area").toInt();
    web::GSetor* s = Setor(CodigoSelecionado);
    if (!s) return;
    if (!PerguntarSimNao(
            Formatar(QStringLiteral("Tem certeza que deseja excluir permanentemente este polígono do setor \"%s\"?"),
                     {Q(s->Descricao)}),
            this))
      return;
    ExecutarJS("removerArea", Json::array({area}));
    qrySetores.Fechar();
    qrySetores.DefinirParametro("CODIGOSETOR", CodigoSelecionado);
    qrySetores.Abrir();
    if (qryAreas.Localizar("CODIGO", {area})) {
      qryAreas.Excluir();
      qrySetores.AplicarAtualizacoes();
    }
    // The polygon is destroyed here, so no pointer to it may be used afterwards. The model is
    // changed only after the delete was applied.
    auto& areas = s->Areas.Itens;
    areas.erase(std::remove_if(areas.begin(), areas.end(), [&](const auto& p) { return p->Codigo == area; }),
                areas.end());
    qrySetores.Fechar();
    AreasOcultas[CodigoSelecionado].erase(area);
    // The erased area has just left the hidden set, so both counts speak of the remaining ones.
    // With one hidden and two left a polygon is still visible; with one hidden and one left
    // nothing is, and the sector is hidden.
    if (static_cast<int>(AreasOcultas[CodigoSelecionado].size()) >= s->Areas.Count()) EsconderSetor(CodigoSelecionado);
  } catch (const std::exception& e) {
    qrySetores.CancelarAlteracoes();
    qrySetores.Fechar();
    FalhaGravacao("miApagarPoligonoClick", e);
  }
}

void TfrmGIS::pmSetorEditaPopup() {
  PontoMenu = LerPontoClicado();
  AtualizarMenuHistorico(pmSetorEdita);
  web::GSetor* s = Setor(CodigoSelecionado);
  // The last polygon of a sector can be neither erased nor hidden by itself; for that there are
  // the entries for the whole sector. A sector that is not loaded counts as having none.
  const bool varios = s && s->Areas.Count() > 1;
  miApagarPoligono->setVisible(varios);
  miEsconderPoligono->setVisible(varios && !PoligonoUnico);
  if (PoligonoUnico) {
    miEsconderPoligono->setVisible(false);
    miExibirPoligonos->setVisible(true);
  }
}

void TfrmGIS::pmEdicaoMacroSetorPopup() {
  // The menu waits for the page to say whether a vertex is close to the click. No answer within
  // the time limit counts as no, and the entry stays hidden.
  miExcluirVerticeMacroSetor->setVisible(PerguntarPagina("verificarPontoProximo"));
}

void TfrmGIS::pmEdicaoSetorPopup() {
  // While a new shape is being drawn the page is not asked: points are taken back with Esc, and
  // deleting a chosen vertex is offered only for an existing polygon.
  if (DesenhandoSetor || DesenhandoArea) {
    miExcluirVerticeSetor->setVisible(false);
    return;
  }
  miExcluirVerticeSetor->setVisible(PerguntarPagina("verificarPontoProximoArea"));
}

}  // namespace cliente

namespace cliente {

void RegistrarTelaGIS(TdmPrincipal& dm) {
  // The factory may be called long after this function returns. The QPointer turns null when the
  // module is destroyed, and then, or when nobody is logged in, no window is created and the
  // caller gets nullptr.
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmGIS", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    return new TfrmGIS(dono, *modulo);
  });
}

}  // namespace cliente
