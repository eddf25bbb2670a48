// The GIS editor's route mode: a sector's routes drawn stretch by stretch (geocoded or typed),
// continued, with a run of stretches replaced, edited, shown, hidden, deleted, cloned and
// exported; every save regenerates the route's pacman points, which can be shown, moved, deleted
// and given another radius.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <memory>

#include "cliente/base/FuncoesAuxiliares.h"
#ifdef NORVALE_CLIENTE_GIS
#include "cliente/mapa/uEscritorShape.h"
#endif
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/gis/uPacmanRota.h"
#include "cliente/setores/gis/uRotasGIS.h"
#include "cliente/setores/gis/unDialogosTrecho.h"
#include "cliente/setores/gis/unGIS.h"
#include "cliente/setores/gis/unGisVisualizarRotas.h"
#include "cliente/setores/gis/unInfoMacroSetor.h"
#include "cliente/web/uPaginaMapa.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/ini.h"

namespace cliente {

using Json = nlohmann::json;
using tabelas::Valor;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
Valor Inteiro(long long v) { return Valor(v); }
// Rounds to the nearest whole micro-degree instead of truncating, so -23.5505199 becomes
// -23550520. Longitudes reach 180000000 at most, which fits in 32 bits. Points are stored and
// looked up through this one conversion, so SelecionarPonto can compare coordinates as exact
// integers.
int32_t Micro(double graus) { return static_cast<int32_t>(std::llround(graus * 1000000.0)); }

// The page's "lat,lng;lat,lng" answer (a JSON text as the page call gives it back).
std::vector<std::pair<double, double>> LerPontosTexto(const QString& resposta) {
  std::vector<std::pair<double, double>> r;
  QString texto = resposta;
  // An answer that starts with a quote is still a JSON string. It is wrapped in brackets because
  // QJsonDocument expects an array or an object at the top level, and then its only element is
  // taken. An answer without the quote is used as it is.
  if (texto.startsWith('"')) {
    const auto doc = QJsonDocument::fromJson(("[" + texto + "]").toUtf8());
    texto = doc.array().at(0).toString();
  }
  // Empty parts are skipped, so a trailing or doubled semicolon adds no point, and an empty answer
  // gives an empty list. Callers test the size of the list before they use it.
  for (const QString& item : texto.split(';', Qt::SkipEmptyParts)) {
    const QStringList partes = item.split(',');
    bool a = false, b = false;
    const double lat = partes.value(0).toDouble(&a), lng = partes.value(1).toDouble(&b);
    // Only an item with exactly two readable numbers becomes a point; others are dropped without
    // an error. "1.5,2.5;x;3,4" gives two points. With one part, value(1) is an empty string and
    // its conversion fails, so the missing index does no harm.
    if (partes.size() == 2 && a && b) r.emplace_back(lat, lng);
  }
  return r;
}

// Measures the length along the whole path, adding up its legs, and cuts it to a whole number:
// 99.9 becomes 99. This is the value stored in a stretch's DISTANCIA and shown in the dialogs.
int Comprimento(const std::vector<std::pair<double, double>>& pontos) {
  web::GArrayLatLng a;
  for (const auto& [lat, lng] : pontos) {
    web::GLatLng p;
    web::SetarGLatLng(p, lat, lng);
    a.Add(p);
  }
  return static_cast<int>(a.Distancia());
}

// The points of the stretches table's current row (its detail rows), in micro-degrees / 10^6.
web::GArrayLatLng PontosDoTrecho(tabelas::Tabela& pontos) {
  // Walks the points table with its own cursor and leaves it at the end, so a caller must not
  // count on the current point afterwards. The stretch must already be the current row. The stored
  // -23550520 comes back as -23.55052.
  web::GArrayLatLng a;
  for (pontos.Primeiro(); !pontos.Eof(); pontos.Proximo()) {
    web::GLatLng p;
    web::SetarGLatLng(p, pontos.ValorCampo("LATITUDE").ComoInteiro() / 1000000.0,
                      pontos.ValorCampo("LONGITUDE").ComoInteiro() / 1000000.0);
    a.Add(p);
  }
  return a;
}

QFuture<QString> Pronto(const QString& valor) {
  QPromise<QString> p;
  p.start();
  p.addResult(valor);
  p.finish();
  return p.future();
}

}  // namespace

// ------------------------------------------------------------------ menus

void TfrmGIS::CriarMenusRotas(const std::function<void(QMenu*)>& historico) {
  // Builds one entry and stores the action in the member passed by reference, so the popup
  // handlers can later change its text or visibility. The handler pointer is captured by value
  // because the connection outlives this call. A null handler leaves the entry unconnected.
  const auto item = [this](QMenu* m, QAction*& a, const char* nome, const QString& legenda, void (TfrmGIS::*f)()) {
    a = m->addAction(legenda);
    a->setObjectName(nome);
    if (f) connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
  };
  // Receives the actions that no member keeps. They stay reachable through their menu and their
  // object name.
  QAction* semUso = nullptr;
  QMenu* nova = pmRotas->addMenu(QStringLiteral("Criar Nova Rota"));
  nova->setObjectName("MenuItem38");
  MenuItem38 = nova->menuAction();
  item(nova, miNovaRotaComGeocode, "miNovaRotaComGeocode", QStringLiteral("Com Geocode"),
       &TfrmGIS::miNovaRotaComGeocodeClick);
  item(nova, miNovaRotaSemGeocode, "miNovaRotaSemGeocode", QStringLiteral("Sem Geocode"),
       &TfrmGIS::miNovaRotaSemGeocodeClick);
  pmRotas->addSeparator();
  item(pmRotas, MenuItem40, "MenuItem40", QStringLiteral("Selecionar Rotas"), &TfrmGIS::MenuItem40Click);
  item(pmRotas, miVerificarCumprimentoPacman, "miVerificarCumprimentoPacman",
       QStringLiteral("Verificar Cumprimento das Rotas"), &TfrmGIS::miVerificarCumprimentoPacmanClick);
  pmRotas->addSeparator();
  // The caller supplies the history entries as a function, and it runs once for each of the two
  // route menus so that each gets its own set.
  historico(pmRotas);
  item(pmRotas, semUso, "ExportarHistrico4", QStringLiteral("Exportar Histórico"), nullptr);
  pmRotas->addSeparator();
  item(pmRotas, SairdoModoRotas1, "SairdoModoRotas1", QStringLiteral("Sair do Modo Rotas"),
       &TfrmGIS::SairdoModoRotas1Click);

  item(pmRotasEdita, MenuItem51, "MenuItem51", QStringLiteral("Editar Informações"), &TfrmGIS::MenuItem51Click);
  item(pmRotasEdita, MenuItem52, "MenuItem52", QStringLiteral("Esconder Rota"), &TfrmGIS::MenuItem52Click);
  item(pmRotasEdita, MenuItem53, "MenuItem53", QStringLiteral("Apagar Rota"), &TfrmGIS::MenuItem53Click);
  item(pmRotasEdita, miClonarRota, "miClonarRota", QStringLiteral("Clonar Rota"), &TfrmGIS::miClonarRotaClick);
  item(pmRotasEdita, miExportarRota, "miExportarRota", QStringLiteral("Exportar Rota"), &TfrmGIS::miExportarRotaClick);
  pmRotasEdita->addSeparator();
  item(pmRotasEdita, miContinuarRota, "miContinuarRota", QStringLiteral("Continuar Rota"),
       &TfrmGIS::miContinuarRotaClick);
  item(pmRotasEdita, miAlterarTrechos, "miAlterarTrechos", QStringLiteral("Alterar Trechos"),
       &TfrmGIS::miAlterarTrechosClick);
  item(pmRotasEdita, miAlterarInfoTrecho, "miAlterarInfoTrecho", QStringLiteral("Alterar Info Trecho"),
       &TfrmGIS::miAlterarInfoTrechoClick);
  pmRotasEdita->addSeparator();
  item(pmRotasEdita, miExcluirPonto, "miExcluirPonto", QStringLiteral("Excluir Ponto"), &TfrmGIS::miExcluirPontoClick);
  item(pmRotasEdita, miReposicionarPonto, "miReposicionarPonto", QStringLiteral("Reposicionar Ponto"),
       &TfrmGIS::miReposicionarPontoClick);
  item(pmRotasEdita, miAlterarRaio, "miAlterarRaio", QStringLiteral("Aterar Raio"), &TfrmGIS::miAlterarRaioClick);
  miAlterarRaio->setVisible(false);
  pmRotasEdita->addSeparator();
  item(pmRotasEdita, miVisualizarPacman, "miVisualizarPacman",
       QStringLiteral("Visualizar por Segmento / Visualizar por Ponto"), &TfrmGIS::miVisualizarPacmanClick);
  pmRotasEdita->addSeparator();
  item(pmRotasEdita, miColetaDeslocamento, "miColetaDeslocamento", QStringLiteral("Coleta Diferente de Deslocamento"),
       &TfrmGIS::miColetaDeslocamentoClick);
  miColetaDeslocamento->setVisible(false);
  pmRotasEdita->addSeparator();
  historico(pmRotasEdita);
  item(pmRotasEdita, semUso, "ExportarHistrico5", QStringLiteral("Exportar Histórico"), nullptr);
  pmRotasEdita->addSeparator();
  // Both exit entries lead to the same handler, since leaving from a selected route or from the
  // bare map must undo the same state.
  item(pmRotasEdita, SairdoModoRotas2, "SairdoModoRotas2", QStringLiteral("Sair do Modo Rotas"),
       &TfrmGIS::SairdoModoRotas1Click);

  item(pmEdicaoRotas, miSalvarEdicaoRotas, "miSalvarEdicaoRotas", QStringLiteral("Salvar Edição"),
       &TfrmGIS::miSalvarEdicaoRotasClick);
  item(pmEdicaoRotas, miCancelarEdicaoRotas, "miCancelarEdicaoRotas", QStringLiteral("Cancelar Edição"),
       &TfrmGIS::miCancelarEdicaoRotasClick);

  item(pmEdicaoTrechos, miExcluirTrechos, "miExcluirTrechos", QStringLiteral("Excluir Trechos"),
       &TfrmGIS::miExcluirTrechosClick);
  pmEdicaoTrechos->addSeparator();
  item(pmEdicaoTrechos, miSalvarEdicaoTrechos, "miSalvarEdicaoTrechos", QStringLiteral("Salvar Edição"),
       &TfrmGIS::miSalvarEdicaoTrechosClick);
  item(pmEdicaoTrechos, MenuItem68, "MenuItem68", QStringLiteral("Cancelar Edição"), &TfrmGIS::MenuItem68Click);

  item(pmModoPacman, miReposicionarPacman, "miReposicionarPacman", QStringLiteral("Reposicionar Ponto"),
       &TfrmGIS::miReposicionarPacmanClick);
  item(pmModoPacman, miExcluirPacman, "miExcluirPacman", QStringLiteral("Excluir Pacman"),
       &TfrmGIS::miExcluirPacmanClick);
  pmModoPacman->addSeparator();
  item(pmModoPacman, miMostrarEsconderHistoricoPacman, "miMostrarEsconderHistoricoPacman",
       QStringLiteral("Mostrar / Esconder Histórico"), &TfrmGIS::miMostrarEsconderHistoricoClick);
  item(pmModoPacman, miSairModoPacman, "miSairModoPacman", QStringLiteral("Sair do Modo Pacman"),
       &TfrmGIS::miSairModoPacmanClick);
  item(pmEliminarHistorico, miCancelarEliminacao, "miCancelarEliminacao", QStringLiteral("Cancelar"),
       &TfrmGIS::miCancelarEliminacaoClick);
  item(pmEliminarHistorico, miAplicarEliminacao, "miAplicarEliminacao", QStringLiteral("Aplicar"),
       &TfrmGIS::miAplicarEliminacaoClick);

  // The menus are built once, but their texts and visible entries depend on the current state.
  // Recomputing them on aboutToShow, just before the menu appears, keeps them right whatever
  // changed since the last time.
  connect(pmRotas, &QMenu::aboutToShow, this, [this] { pmRotasPopup(); });
  connect(pmRotasEdita, &QMenu::aboutToShow, this, [this] { pmRotasEditaPopup(); });
  connect(pmEdicaoTrechos, &QMenu::aboutToShow, this, [this] { pmEdicaoTrechosPopup(); });
  connect(pmModoPacman, &QMenu::aboutToShow, this, [this] { pmModoPacmanPopup(); });
  connect(AtivarModoRotas1, &QAction::triggered, this, [this] { AtivarModoRotas1Click(); });
}

// Offers the compliance check only when a history is loaded and at least one route is on screen;
// with either one missing, the entry is hidden.
void TfrmGIS::pmRotasPopup() {
  AtualizarMenuHistorico(pmRotas);
  bool algumaVisivel = false;
  for (const auto& [codigo, e] : EstadosRotas) algumaVisivel = algumaVisivel || e.Visivel;
  miVerificarCumprimentoPacman->setVisible(HistoricoCarregado && algumaVisivel);
}

void TfrmGIS::pmRotasEditaPopup() {
  // The clicked position is taken when the menu opens and kept until an entry is chosen.
  // ReposicionarPacman moves the point to this position, so it has to be read before anything else
  // can change it.
  PontoMenu = LerPontoClicado();
  AtualizarMenuHistorico(pmRotasEdita);
  // Indexing creates a default state when the selected route has none yet, so the lines below can
  // read it without a check.
  const TEstadoRota& e = EstadosRotas[RotaSelecionada()];
  // The text names the view that the click will switch to, not the one now shown: a route seen as
  // points offers segments.
  miVisualizarPacman->setText(e.VisualizandoPacman ? QStringLiteral("Visualizar por Segmentos")
                                                   : QStringLiteral("Visualizar por Pontos"));
  miColetaDeslocamento->setText(e.VisualizandoTipo ? QStringLiteral("Coleta Igual a Deslocamento")
                                                   : QStringLiteral("Coleta Diferente de Deslocamento"));
  // Continuing, replacing or editing stretches works on the drawn segments, so these entries go
  // away while the route is shown as points.
  for (QAction* a : {miContinuarRota, miAlterarTrechos, miAlterarInfoTrecho}) a->setVisible(!e.VisualizandoPacman);
  // A selected point code of 0 means that no point is selected, so there is nothing to delete or
  // move.
  miExcluirPonto->setVisible(PacmanSelecionado != 0);
  miReposicionarPonto->setVisible(PacmanSelecionado != 0);
  miAlterarRaio->setVisible(e.VisualizandoPacman);
}

void TfrmGIS::pmEdicaoTrechosPopup() {
  // The page answers -1 or nothing while no stretch is marked. After one removal the entry stays
  // hidden until miAlterarTrechosClick starts a new edit, so only one run is removed in each edit.
  miExcluirTrechos->setVisible(!TrechosExcluidos && LerCampoPagina("iniTrecho") != QLatin1String("-1") &&
                               !LerCampoPagina("iniTrecho").isEmpty());
}

void TfrmGIS::pmModoPacmanPopup() {
  PontoMenu = LerPontoClicado();
  miMostrarEsconderHistoricoPacman->setText(HistoricoVisivel ? QStringLiteral("Esconder Histórico")
                                                             : QStringLiteral("Mostrar Histórico"));
  miReposicionarPacman->setVisible(PacmanSelecionado != 0);
  miExcluirPacman->setVisible(PacmanSelecionado != 0);
}

// ------------------------------------------------------------------ tables

void TfrmGIS::AbrirRotas() {
  // Closes first so that the table is read again with the current sector and company. The cursor
  // position is lost, so callers that need a given route read its code before and call IrParaRota
  // after.
  if (qryRotas.Ativa()) qryRotas.Fechar();
  qryRotas.DefinirParametro("CODIGOSETOR", SetorRotas);
  qryRotas.DefinirParametro("CODIGOEMPRESA", CodigoEmpresa);
  qryRotas.Abrir();
}

// Makes the route the current row, opening the table on first use. The stretch, point and pacman
// tables follow that row, so most handlers call this before they touch any of them. It returns
// false when the code is not in the sector's list.
bool TfrmGIS::IrParaRota(int codigo) {
  if (!qryRotas.Ativa()) AbrirRotas();
  return qryRotas.Localizar("CODIGO", {Inteiro(codigo)});
}

// Counts the rows the filter lets through, not all stretches of the route. InserirTrecho depends
// on this while a run is being replaced. A closed table counts as 0.
int TfrmGIS::QuantidadeTrechos() { return qryTrechos.Ativa() ? qryTrechos.QuantidadeRegistros() : 0; }

void TfrmGIS::AplicarRotas() { qryRotas.AplicarAtualizacoes(); }

// The pacman handlers shared by both modes get their table here, so the same code edits a sector's
// points or a route's.
tabelas::Tabela& TfrmGIS::TabelaPacmanAtual() { return ModoPacmanSetor ? qryPacmanSetor : qryPacman; }

void TfrmGIS::InserirTrecho(const QString& rua, const QString& inicio, const QString& fim, const QString& tipo,
                            const std::vector<std::pair<double, double>>& pontos) {
  // Counted before the new row is appended, otherwise the row would count itself. With four
  // visible stretches the new one gets 5. When the later stretches were set aside and filtered
  // out, the count covers only the ones before the gap, so the number fills the gap.
  const int sequencia = QuantidadeTrechos() + 1;
  qryTrechos.Acrescentar();
  // The key is provisional until the server gives the real one. Code that needs the final key
  // reads it after AplicarRotas.
  qryTrechos.DefinirValor("CODIGO", Inteiro(qryTrechos.ProximaChaveTemporaria()));
  qryTrechos.DefinirValor("RUA", S(rua));
  qryTrechos.DefinirValor("TRANSVERSAL_INICIO", S(inicio));
  qryTrechos.DefinirValor("TRANSVERSAL_FIM", S(fim));
  qryTrechos.DefinirValor("TIPO", S(tipo));
  qryTrechos.DefinirValor("DISTANCIA", Comprimento(pontos));
  qryTrechos.DefinirValor("SEQUENCIA", sequencia);
  qryTrechos.Gravar();
  // The stretch is saved before its points because they are detail rows of the current stretch.
  // They are appended in path order.
  for (const auto& [lat, lng] : pontos) {
    qryPontos.Acrescentar();
    qryPontos.DefinirValor("CODIGO", Inteiro(qryPontos.ProximaChaveTemporaria()));
    qryPontos.DefinirValor("LATITUDE", Micro(lat));
    qryPontos.DefinirValor("LONGITUDE", Micro(lng));
    qryPontos.Gravar();
  }
}

// Reads the current rows of the route and stretch tables, so it must run while the wanted stretch
// is current, for example straight after InserirTrecho.
std::string TfrmGIS::TextoTrechoAtual() {
  return gis::TextoTrecho(qryRotas.ValorCampo("DESCRICAO").ComoTexto(), qryTrechos.ValorCampo("RUA").ComoTexto(),
                          qryTrechos.ValorCampo("TRANSVERSAL_INICIO").ComoTexto(),
                          qryTrechos.ValorCampo("TRANSVERSAL_FIM").ComoTexto(),
                          qryTrechos.ValorCampo("SEQUENCIA").ComoInteiro(), qryTrechos.ValorCampo("TIPO").ComoTexto(),
                          qryTrechos.ValorCampo("DISTANCIA").ComoInteiro());
}

// Rebuilds the current route's points from its stretches and their points. The save paths call it
// between two AplicarRotas calls: the first gives the stretches their final keys, the second sends
// the points that refer to them.
void TfrmGIS::GerarPacman() {
  auto ini = dm_.AbrirArquivoConfiguracao();
  gis::GerarPacman(qryTrechos, qryPontos, qryPacman, ini.get());
}

// Forgets the points held in memory after the table changed. The next miVisualizarPacmanClick that
// shows this route then reads them again and sends them to the page.
void TfrmGIS::LiberarPacman(int codigo) {
  auto& e = EstadosRotas[codigo];
  e.Pacman.Itens.clear();
  e.PacmanCarregado = false;
}

// Space confirms a stretch, through the geocoded or the typed action, and Escape takes back a
// point. Arming one action does not release the other; DesarmarRota clears all three. The geocoded
// flow disarms itself while it waits, so a second Space cannot start the same stretch twice.
void TfrmGIS::ArmarRota(bool geocode, bool armar) {
  (geocode ? actGeocode : actTransversais)->setShortcut(armar ? QKeySequence(Qt::Key_Space) : QKeySequence());
  actExcluirPonto->setShortcut(armar ? QKeySequence(Qt::Key_Escape) : QKeySequence());
}

void TfrmGIS::DesarmarRota() {
  for (QAction* a : {actGeocode, actExcluirPonto, actTransversais}) a->setShortcut(QKeySequence());
}

// ------------------------------------------------------------------ route mode in and out

void TfrmGIS::AtivarModoRotas1Click() {
  try {
    // The sector is copied on entry, and the route table, the selection window and new routes all
    // use this copy, so a later change of selection does not move them to another sector.
    SetorRotas = CodigoSelecionado;
    // The selection window is built once per stay in route mode. Leaving the mode destroys it, so
    // the next entry loads the routes of the sector selected then.
    if (!selecaoRotas_) {
      selecaoRotas_ = std::make_unique<TfrmGisVisualizarRotas>(this, dm_);
      selecaoRotas_->CarregarRotas(SetorRotas);
    }
    MenuAtual = pmRotas;
    ExecutarJS("alternarModo", Json::array({"rota"}));
    Modo = QStringLiteral("R");
    AbrirRotas();
    miVerificarCumprimentoPacman->setText(QStringLiteral("Verificar Cumprimento das Rotas"));
    SetoresVisiveis = true;
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmGIS.AtivarModoRotas1Click -> " + std::string(e.what()), false, {}, stError);
    TratarErroConexao(e);
  }
}

void TfrmGIS::SairdoModoRotas1Click() {
  // Must run before the states are cleared below, since it needs to know whether the selected
  // route was being shown as points.
  if (EstadosRotas[RotaSelecionada()].VisualizandoPacman) ExecutarJS("esconderPacmanLabel");
  if (qryRotas.Ativa()) qryRotas.Fechar();
  MenuAtual = pmSetor;
  ExecutarJS("alternarModo", Json::array({"setor"}));
  // Only the sectors that were marked visible are drawn again, so sectors hidden by the user stay
  // hidden.
  for (const auto& s : Setores.Itens)
    if (s->Visivel) ExecutarJS("showSetor", Json::array({s->Codigo}));
  Modo = QStringLiteral("S");
  selecaoRotas_.reset();
  // The page is told to hide each route while the list still holds their codes. The list and the
  // states are then emptied together, because AdicionarRota reads both to decide whether a route
  // is already drawn.
  for (const auto& r : Rotas.Itens) ExecutarJS("hideRota", Json::array({r->Codigo}));
  Rotas.Itens.clear();
  EstadosRotas.clear();
  PacmanSelecionado = 0;
}

// ------------------------------------------------------------------ showing routes

void TfrmGIS::MenuItem40Click() {
  if (!selecaoRotas_) return;
  selecaoRotas_->RecarregarRotas();
  if (MostrarSelecaoRotas)
    MostrarSelecaoRotas(*selecaoRotas_);
  else
    selecaoRotas_->exec();
  // The marks are copied before any route is shown or hidden. Both calls below can unmark a route
  // in the same window, which must not happen while its list is being walked.
  std::vector<std::pair<int, bool>> marcas;
  auto& lista = selecaoRotas_->qryListaRotas;
  for (lista.Primeiro(); !lista.Eof(); lista.Proximo())
    marcas.emplace_back(static_cast<int>(lista.ValorCampo("CODIGO").ComoInteiro()),
                        lista.ValorCampo("VISUALIZANDO").ComoTexto() == "T");
  for (const auto& [codigo, ver] : marcas) {
    // Every route in the list passes through here, including those that did not change. Both
    // methods return at once when the route is already in the wanted state, so only real changes
    // reach the page.
    if (ver)
      AdicionarRota(codigo);
    else
      EsconderRota(codigo);
  }
}

// Handles three cases: a route already visible is left alone, one drawn earlier and hidden is just
// shown again, and one never drawn is read from the tables, kept in memory and sent to the page
// with all its stretches in one call.
void TfrmGIS::AdicionarRota(int codigo) {
  try {
    web::GRota* existente = Rota(codigo);
    TEstadoRota& e = EstadosRotas[codigo];
    if (existente && e.Visivel) return;
    if (existente) {
      ExecutarJS("showRota", Json::array({codigo}));
      e.Visivel = true;
      return;
    }
    if (!IrParaRota(codigo)) return;
    auto rota = std::make_unique<web::GRota>();
    rota->Codigo = codigo;
    rota->Apelido = qryRotas.ValorCampo("APELIDO").ComoTexto();
    rota->Descricao = qryRotas.ValorCampo("DESCRICAO").ComoTexto();
    rota->Cor = qryRotas.ValorCampo("COR").ComoTexto();
    Json lista = Json::array();
    for (qryTrechos.Primeiro(); !qryTrechos.Eof(); qryTrechos.Proximo()) {
      const std::string tipo = qryTrechos.ValorCampo("TIPO").ComoTexto();
      // Reads the points of the stretch that is current now, so it has to happen inside the loop,
      // before the cursor moves to the next stretch.
      auto trecho = std::make_unique<web::GPolyline>(PontosDoTrecho(qryPontos), "{}");
      trecho->Codigo = static_cast<int32_t>(qryTrechos.ValorCampo("CODIGO").ComoInteiro());
      Json item = Json::object();
      item["pontos"] = trecho->Pontos.ToJSON();
      // Each stretch carries the route's code as its id, and its own sequence number tells it
      // apart from the others.
      item["opcoes"] = {{"id", codigo},
                        {"strokeColor", gis::CorTipo(tipo)},
                        {"html", TextoTrechoAtual()},
                        {"clickable", 1},
                        {"sequencia", qryTrechos.ValorCampo("SEQUENCIA").ComoInteiro()}};
      lista.push_back(std::move(item));
      rota->Trechos.Add(std::move(trecho));
    }
    // A route without stretches has nothing to draw. Its mark in the window is taken back and the
    // state created at the top is erased, which ends the life of the reference e; the return right
    // after keeps it from being used again.
    if (lista.empty()) {
      cliente::Mensagem(QStringLiteral("Não há trechos criados para esta rota."), this);
      if (selecaoRotas_) selecaoRotas_->DesmarcarRota(codigo);
      EstadosRotas.erase(codigo);
      return;
    }
    Rotas.Add(std::move(rota));
    e.Visivel = true;
    ExecutarJS("addRota", Json::array({codigo, lista}));
  } catch (const std::exception& ex) {
    dm_.Log().Adicionar("Erro em TfrmGIS.AdicionarRota -> " + std::string(ex.what()), false, {}, stError);
    TratarErroConexao(ex);
  }
}

void TfrmGIS::EsconderRota(int codigo) {
  // Uses find instead of indexing so that asking to hide an unknown route creates no state for it.
  auto it = EstadosRotas.find(codigo);
  if (!Rota(codigo) || it == EstadosRotas.end() || !it->second.Visivel) return;
  if (selecaoRotas_) selecaoRotas_->DesmarcarRota(codigo);
  ExecutarJS("hideRota", Json::array({codigo}));
  // The route stays in memory and on the page, only hidden, so AdicionarRota can bring it back
  // without reading the tables. The points flag is cleared as well, so the next points click
  // switches the view on.
  it->second.Visivel = false;
  it->second.VisualizandoPacman = false;
}

// ------------------------------------------------------------------ drawing a route

void TfrmGIS::miNovaRotaComGeocodeClick() { IniciarNovaRota(true); }

void TfrmGIS::miNovaRotaSemGeocodeClick() { IniciarNovaRota(false); }

// Puts the page and the menus into drawing mode and adds a provisional route row at once, because
// the stretches drawn next need a current route to belong to. That row lives until
// miSalvarEdicaoRotasClick or miCancelarEdicaoRotasClick settles it.
void TfrmGIS::IniciarNovaRota(bool comGeocode) {
  ExecutarJS("novaRota");
  HistoricoVisivel = false;
  MenuAtual = pmEdicaoRotas;
  // While the route is drawn a right click keeps its menu (save, cancel).
  EditandoRota = true;
  ArmarRota(comGeocode, true);
  RotaComGeocode = comGeocode;
  // A geocoded route cannot be saved until ConfirmarTransversais has stored a stretch and set this
  // flag.
  TrechoConfirmado = false;
  if (!qryRotas.Ativa()) AbrirRotas();
  qryRotas.Acrescentar();
  // The provisional key is negative, and that sign is how the save and cancel handlers tell a new
  // route from one already stored.
  qryRotas.DefinirValor("CODIGO", Inteiro(qryRotas.ProximaChaveTemporaria()));
  qryRotas.DefinirValor("CODIGOSETOR", SetorRotas);
  qryRotas.Gravar();
}

void TfrmGIS::actGeocodeExecute() {
  const auto pontos = LerPontosTexto(ExecutarJSEsperando("atualizarPontosDelphi"));
  if (pontos.size() < 2) return;
  // Space and Escape are released while the address is looked up and the crossings are chosen.
  // They return below on failure, or at the end of ConfirmarTransversais.
  ArmarRota(true, false);
  const auto& a = pontos[pontos.size() - 2];
  const auto& b = pontos.back();
  // The address is asked for at the middle of the last leg, not at an end point, where streets may
  // cross. Points (-23.50, -46.60) and (-23.52, -46.62) give (-23.51, -46.61).
  const double lat = (a.first + b.first) / 2, lng = (a.second + b.second) / 2;
  // Cleared first so that the address of the previous stretch can never be taken for this one. An
  // exception and a search without a result both leave it empty, and the single test below covers
  // them.
  EnderecoGeocode.clear();
  try {
    auto endereco = BuscarEnderecoCoordenadaObjeto(dm_.CanalTCP_DB(), dm_.PaisEmpresa() == "BRASIL",
                                                   "TfrmGIS.actGeocodeExecute", lat, lng);
    if (endereco) EnderecoGeocode = endereco->Endereco;
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmGIS.actGeocodeExecute -> " + std::string(e.what()), false, {}, stError);
  }
  if (EnderecoGeocode.empty()) {
    cliente::Mensagem(QStringLiteral("ERRO DE ATUALIZAÇÃO: Falha na comunicação com o servidor! Tente novamente."),
                      this);
    ArmarRota(true, true);
    return;
  }
  ExecutarJS("selecionarTransversais");
}

// Returns at once and answers later, when the user closes the dialog. An accepted stretch gives
// its colour and text joined by a semicolon, a cancelled or failed one gives "false", and fewer
// than two points gives an empty text.
QFuture<QString> TfrmGIS::ConfirmarTransversais(const QString& anterior, const QString& posterior, bool final) {
  // QPromise cannot be copied, yet both the continuation and the closing function need it, so they
  // share it through a pointer that also keeps it alive after this method returns.
  auto promessa = std::make_shared<QPromise<QString>>();
  promessa->start();
  QFuture<QString> resposta = promessa->future();
  // Turns null if the window is destroyed before the answer comes, which the code below tests
  // before using any member.
  QPointer<TfrmGIS> eu(this);
  ExecutarJS("atualizarPontosDelphi").then(this, [this, eu, promessa, anterior, posterior, final](const QString& t) {
    const auto pontos = LerPontosTexto(t);
    if (!eu || pontos.size() < 2) {
      promessa->addResult(QString());
      promessa->finish();
      return;
    }
    TrechoConfirmado = false;
    const int metros = Comprimento(pontos);
    auto* d = new TfrmGISGeocode(this);
    // The dialog must outlive its closing because its fields are read afterwards. The closing
    // function destroys it instead.
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    d->SetRua(Q(EnderecoGeocode));
    d->SetDistancia(metros);
    d->SetAnterior(anterior);
    d->SetPosterior(posterior);
    const auto concluir = [this, eu, d, promessa, pontos, final](int resultado) {
      QString r = QStringLiteral("false");
      if (eu && resultado == QDialog::Accepted) {
        try {
          InserirTrecho(d->GetRua(), d->GetAnterior(), d->GetPosterior(), d->GetTipo(), pontos);
          // Built before ConcluirTrechoFinal runs, since that method opens the route table again
          // and the new stretch is then no longer sure to be the current row.
          r = Q(gis::CorTipo(S(d->GetTipo())) + ";" + TextoTrechoAtual());
          TrechoConfirmado = true;
          if (final) ConcluirTrechoFinal();
        } catch (const std::exception& e) {
          dm_.Log().Adicionar("Erro em TfrmGIS.ConfirmarTransversais -> " + std::string(e.what()), false, {}, stError);
          TratarErroConexao(e);
          r = QStringLiteral("false");
        }
      }
      // Deleted later and not at once, because this code can be running inside the dialog's own
      // finished signal.
      d->deleteLater();
      if (eu) {
        // The keys come back after a cancel, a failure or an ordinary stretch. They stay off only
        // when the last stretch was stored, as ConcluirTrechoFinal has then ended the edit and
        // disarmed them.
        if (!(final && r != QLatin1String("false"))) ArmarRota(true, true);
        if (wbGoogle) wbGoogle->setFocus();
      }
      // Reached after acceptance, cancellation and a caught failure alike, so whoever waits on the
      // future gets an answer.
      promessa->addResult(r);
      promessa->finish();
    };
    if (MostrarGeocode) {
      // Tests answer it on their own turn of the loop, as a user would.
      QTimer::singleShot(0, d, [d, concluir, this] { concluir(MostrarGeocode(*d)); });
      return;
    }
    // open() shows the dialog without blocking, and the result arrives through the signal. With
    // exec() this continuation would not return until the user had answered.
    connect(d, &QDialog::finished, d, concluir);
    d->open();
  });
  return resposta;
}

// Ends the replacement of a run: the stretches set aside get their place back, everything is
// stored, the points are generated again and the editor returns to the route menu. Renumbering
// comes first so that the stored sequence has no gap.
void TfrmGIS::ConcluirTrechoFinal() {
  RenumerarAfastados();
  qryTrechos.DefinirFiltrado(false);
  qryTrechos.DefinirFiltro("");
  AplicarRotas();
  // Read after the first apply, when a provisional key would already have been replaced by the
  // server's.
  const int codigo = static_cast<int>(qryRotas.ValorCampo("CODIGO").ComoInteiro());
  GerarPacman();
  AplicarRotas();
  LiberarPacman(codigo);
  AbrirRotas();
  IrParaRota(codigo);
  MenuAtual = pmRotas;
  EditandoRota = false;
  DesarmarRota();
}

// Brings back the stretches set aside by miExcluirTrechosClick. Say numbers 3 and 4 of six were
// removed and one was drawn in their place: the visible ones are 1 to 3, so the old 5 and 6 become
// 4 and 5. Without stretches set aside, the filter matches nothing and the loop does not run.
void TfrmGIS::RenumerarAfastados() {
  // Counted before the filter changes, so it covers the kept and the newly drawn stretches, and
  // numbering goes on from there.
  int m = QuantidadeTrechos();
  qryTrechos.DefinirFiltro("SEQUENCIA > " + std::to_string(gis::kSequenciaAfastada));
  qryTrechos.DefinirFiltrado(true);
  // Each renumbered row falls below the filter's limit and leaves the set, so the count drops by
  // one per turn until it reaches zero.
  while (qryTrechos.QuantidadeRegistros() > 0) {
    // A gap in the moved run must not hold the screen: the next one that exists is taken.
    if (!qryTrechos.Localizar("SEQUENCIA", {Inteiro(ProximaSequencia + gis::kSequenciaAfastada)})) {
      // Finds the smallest number still set aside and restarts from it. If the one expected for 5
      // does not exist and the next belongs to 7, the counter jumps to 7 and the original order is
      // kept.
      long long menor = -1;
      for (qryTrechos.Primeiro(); !qryTrechos.Eof(); qryTrechos.Proximo()) {
        const long long s = qryTrechos.ValorCampo("SEQUENCIA").ComoInteiro();
        if (menor < 0 || s < menor) menor = s;
      }
      ProximaSequencia = static_cast<int>(menor - gis::kSequenciaAfastada);
      qryTrechos.Localizar("SEQUENCIA", {Inteiro(menor)});
    }
    qryTrechos.Editar();
    qryTrechos.DefinirValor("SEQUENCIA", ++m);
    qryTrechos.Gravar();
    ++ProximaSequencia;
  }
  qryTrechos.DefinirFiltrado(false);
  qryTrechos.DefinirFiltro("");
}

// The typed counterpart of the geocoded flow: no address is looked up, and the user fills in the
// street and the crossings. The row is stored before the page is called, because the text sent
// there is read from the new current row.
void TfrmGIS::actTransversaisExecute() {
  const auto pontos = LerPontosTexto(ExecutarJSEsperando("atualizarPontosDelphi"));
  if (pontos.size() < 2) return;
  TfrmGISTransversais d(this);
  d.SetDistancia(Comprimento(pontos));
  const int resultado = MostrarTransversais ? MostrarTransversais(d) : d.exec();
  if (resultado != QDialog::Accepted) return;
  try {
    InserirTrecho(d.GetRua(), d.GetAnterior(), d.GetPosterior(), d.Tipo(), pontos);
    ExecutarJS("novoTrechoSemGeocode", Json::array({gis::CorTipo(S(d.Tipo())), TextoTrechoAtual()}));
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmGIS.actTransversaisExecute -> " + std::string(e.what()), false, {}, stError);
    TratarErroConexao(e);
  }
}

// Escape works in two steps. While the stretch being drawn has more than one point, only a point
// is removed on the page. With one or none, the last finished stretch goes, both from the page and
// from the table.
void TfrmGIS::actExcluirPontoExecute() {
  const auto pontos = LerPontosTexto(ExecutarJSEsperando("atualizarPontosDelphi"));
  if (pontos.size() > 1) {
    ExecutarJS("excluirPonto");
    return;
  }
  ExecutarJS("excluirTrecho");
  // Sequence numbers run from 1 without gaps among the visible stretches, so the count is also the
  // number of the last one. With three stretches, number 3 is deleted.
  const int n = QuantidadeTrechos();
  if (n > 0 && qryTrechos.Localizar("SEQUENCIA", {Inteiro(n)})) qryTrechos.Excluir();
}

void TfrmGIS::miSalvarEdicaoRotasClick() {
  // Applies to geocoded drawing only. A continued route passes even with nothing added, because
  // miContinuarRotaClick sets the flag in advance.
  if (RotaComGeocode && !TrechoConfirmado) {
    cliente::Mensagem(QStringLiteral("Verifique se os pontos de início e de fim da rota foram informados!"), this);
    return;
  }
  try {
    const int codigo = static_cast<int>(qryRotas.ValorCampo("CODIGO").ComoInteiro());
    // A negative code means the server does not know the route yet, so its name and description
    // have to be asked for first. An existing route skips the dialog and only has its stretches
    // and points saved.
    if (codigo < 0) {
      ExecutarJS("finalizarNovaRota");
      TfrmInfoMacroSetor d(this, nullptr, CodigoEmpresa);
      d.TipoCadastro = QStringLiteral("R");
      d.setWindowTitle(QStringLiteral("Informações da Rota"));
      d.resize(d.width(), 188);
      // The colour and event fields are hidden because nothing here reads them back for a route.
      d.pnlCor->setVisible(false);
      d.cbPacman->setText(QStringLiteral("Rota Ativa"));
      d.cbPacman->setChecked(qryRotas.ValorCampo("ATIVO").ComoTexto() == "T");
      d.cbxGeracaoEventos->setVisible(false);
      d.lblGeracaoEventos->setVisible(false);
      if (AoPrepararDialogo) AoPrepararDialogo(d);
      if (d.exec() != QDialog::Accepted) {
        ExecutarJS("destruirNovaRota");
        // Cancelling the dialog drops the provisional row, and nothing of the drawing has been
        // sent to the server yet.
        qryRotas.Excluir();
        // The drawing ended: the editor is back to the routes.
        EditandoRota = false;
        MenuAtual = pmRotas;
        DesarmarRota();
        return;
      }
      ExecutarJS("destruirNovaRota");
      qryRotas.Editar();
      qryRotas.DefinirValor("APELIDO", LimparTextoJS(S(d.edtApelido->text().trimmed())));
      qryRotas.DefinirValor("DESCRICAO", LimparTextoJS(S(d.edtDescricao->text().trimmed())));
      qryRotas.DefinirValor("ATIVO", d.cbPacman->isChecked() ? "T" : "F");
      qryRotas.Gravar();
      // The stretches take their server keys first, so each pacman point names its stretch's.
      AplicarRotas();
      // The code is read again because the apply replaced the provisional one; the negative value
      // read above no longer identifies the route.
      const int nova = static_cast<int>(qryRotas.ValorCampo("CODIGO").ComoInteiro());
      GerarPacman();
      AplicarRotas();
      if (selecaoRotas_) selecaoRotas_->RecarregarRotas();
      AbrirRotas();
      // The route is found again by the key the server gave it: another route may have the same
      // description.
      AdicionarRota(nova);
      if (selecaoRotas_) selecaoRotas_->MarcarRota(nova);
    } else {
      ExecutarJS("salvarRota");
      AplicarRotas();
      GerarPacman();
      AplicarRotas();
      // Points already loaded for viewing are out of date now that new ones were generated, so
      // they are dropped and read again on demand.
      if (EstadosRotas[codigo].PacmanCarregado) LiberarPacman(codigo);
    }
  } catch (const std::exception& e) {
    FalhaGravacao("miSalvarEdicaoRotasClick", e);
  }
  // Runs after a reported failure as well, so the editor leaves drawing mode in both cases.
  EditandoRota = false;
  MenuAtual = pmRotas;
  DesarmarRota();
}

void TfrmGIS::miCancelarEdicaoRotasClick() {
  // Decides which drawing the page must discard: a route never stored is destroyed there, while an
  // existing one only ends its continuation.
  const bool nova = qryRotas.Ativa() && qryRotas.ValorCampo("CODIGO").ComoInteiro() < 0;
  if (nova) {
    ExecutarJS("finalizarNovaRota");
    ExecutarJS("destruirNovaRota");
  } else {
    ExecutarJS("finalizarContinuarRota");
  }
  EditandoRota = false;
  MenuAtual = pmRotas;
  try {
    // Reading the table again returns to the stored rows, leaving out the stretches drawn since
    // the edit began.
    AbrirRotas();
  } catch (const std::exception& e) {
    TratarErroConexao(e);
  }
  DesarmarRota();
  RotaComGeocode = false;
  TrechoConfirmado = false;
}

void TfrmGIS::miContinuarRotaClick() {
  MenuAtual = pmEdicaoRotas;
  EditandoRota = true;
  ExecutarJS("continuarRota", Json::array({RotaSelecionada()}));
  // Makes the route current, so that InserirTrecho numbers the new stretches after the existing
  // ones.
  IrParaRota(RotaSelecionada());
  HistoricoVisivel = false;
  RotaComGeocode = true;
  // The route already has its stretches, so it may be saved without confirming another one.
  TrechoConfirmado = true;
  ArmarRota(true, true);
}

// ------------------------------------------------------------------ replacing stretches

void TfrmGIS::miAlterarTrechosClick() {
  ExecutarJS("editarRota", Json::array({RotaSelecionada()}));
  MenuAtual = pmEdicaoTrechos;
  EditandoRota = true;
  IrParaRota(RotaSelecionada());
  HistoricoVisivel = false;
  // Allows the removal entry again; pmEdicaoTrechosPopup shows it once the page reports a marked
  // stretch.
  TrechosExcluidos = false;
  miSalvarEdicaoTrechos->setVisible(true);
}

void TfrmGIS::miExcluirTrechosClick() {
  // Waits for the page to finish, because the marked range is read from it right after.
  ExecutarJSEsperando("excluirTrechos");
  TrechosExcluidos = true;
  const int a = LerCampoPagina("iniTrecho").toInt(), b = LerCampoPagina("fimTrecho").toInt();
  const int n = QuantidadeTrechos();
  // A range that is unset, reversed or past the last stretch leaves the table untouched.
  if (a < 0 || b < a || b >= n) return;
  // Stretch numbers a+1 .. b+1 (the page counts from 0) go; the ones after them move aside.
  std::vector<long long> excluir, afastar;
  // The keys are collected in a first pass, and the changes come after it. Deleting rows or
  // changing their sequence during the walk could move the cursor and skip stretches.
  int i = 0;
  for (qryTrechos.Primeiro(); !qryTrechos.Eof(); qryTrechos.Proximo(), ++i) {
    const long long c = qryTrechos.ValorCampo("CODIGO").ComoInteiro();
    if (i >= a && i <= b) excluir.push_back(c);
    if (i > b) afastar.push_back(c);
  }
  for (long long c : excluir)
    if (qryTrechos.Localizar("CODIGO", {Inteiro(c)})) qryTrechos.Excluir();
  for (long long c : afastar) {
    if (!qryTrechos.Localizar("CODIGO", {Inteiro(c)})) continue;
    qryTrechos.Editar();
    // The large offset keeps the original order while freeing the low numbers for the stretches
    // drawn in the gap. RenumerarAfastados takes the offset away again.
    qryTrechos.DefinirValor("SEQUENCIA", qryTrechos.ValorCampo("SEQUENCIA").ComoInteiro() + gis::kSequenciaAfastada);
    qryTrechos.Gravar();
  }
  if (!afastar.empty()) {
    // Hides the stretches set aside, so that counting and numbering see only those before the gap
    // and the new ones.
    qryTrechos.DefinirFiltro("SEQUENCIA < " + std::to_string(gis::kSequenciaAfastada));
    qryTrechos.DefinirFiltrado(true);
    // The gap must be redrawn before the route can be saved.
    miSalvarEdicaoTrechos->setVisible(false);
  } else {
    // The run reached the end of the route, so no gap is left in the middle and the route can be
    // saved right away.
    miSalvarEdicaoTrechos->setVisible(true);
  }
  qryTrechos.Ultimo();
  ArmarRota(true, true);
  RotaComGeocode = true;
  // The number the first stretch set aside had before the offset. The page's b counts from 0 and
  // the table's numbers from 1: removing 1 to 2 deletes numbers 2 and 3, and the first one kept
  // after them is 4, which is b + 2.
  ProximaSequencia = b + 2;
}

void TfrmGIS::miSalvarEdicaoTrechosClick() {
  try {
    ExecutarJS("salvarRota");
    // The filter is lifted before the points are generated, so that they are built from all the
    // route's stretches.
    qryTrechos.DefinirFiltrado(false);
    AplicarRotas();
    const int codigo = static_cast<int>(qryRotas.ValorCampo("CODIGO").ComoInteiro());
    GerarPacman();
    AplicarRotas();
    LiberarPacman(codigo);
  } catch (const std::exception& e) {
    FalhaGravacao("miSalvarEdicaoTrechosClick", e);
  }
  EditandoRota = false;
  MenuAtual = pmRotas;
  DesarmarRota();
}

void TfrmGIS::MenuItem68Click() {
  ExecutarJS("cancelarEditarRota");
  qryTrechos.DefinirFiltrado(false);
  qryTrechos.DefinirFiltro("");
  try {
    // The code is read before the table is opened again, since that loses the position. The reload
    // then brings back the removed and renumbered stretches as they are stored.
    const int codigo = static_cast<int>(qryRotas.ValorCampo("CODIGO").ComoInteiro());
    AbrirRotas();
    IrParaRota(codigo);
  } catch (const std::exception& e) {
    TratarErroConexao(e);
  }
  EditandoRota = false;
  MenuAtual = pmRotas;
  DesarmarRota();
}

// ------------------------------------------------------------------ stretch and route data

void TfrmGIS::miAlterarInfoTrechoClick() {
  try {
    const int codigo = RotaSelecionada();
    if (!IrParaRota(codigo)) return;
    // The page's selected stretch is matched against SEQUENCIA here, not against a position
    // counted from 0 as the removal range is.
    const int sequencia = LerCampoPagina("trechoSelecionado").toInt();
    if (!qryTrechos.Localizar("SEQUENCIA", {Inteiro(sequencia)})) return;
    TfrmGISGeocode d(this);
    d.SetRua(Q(qryTrechos.ValorCampo("RUA").ComoTexto()));
    d.SetDistancia(static_cast<int>(qryTrechos.ValorCampo("DISTANCIA").ComoInteiro()));
    d.SetAnterior(Q(qryTrechos.ValorCampo("TRANSVERSAL_INICIO").ComoTexto()));
    d.SetPosterior(Q(qryTrechos.ValorCampo("TRANSVERSAL_FIM").ComoTexto()));
    d.SetTipo(Q(qryTrechos.ValorCampo("TIPO").ComoTexto()));
    const int resultado = MostrarGeocode ? MostrarGeocode(d) : d.exec();
    if (resultado != QDialog::Accepted) return;
    const Valor trecho = qryTrechos.ValorCampo("CODIGO");
    // The pacman point carries its own copy of the street, crossings and type, so it is updated
    // along with the stretch. Without a point for this stretch the step is skipped.
    if (qryPacman.Localizar("CODIGOTRECHO", {trecho})) {
      qryPacman.Editar();
      // The copies in the pacman table are cut to 64 bytes, while the stretch below keeps the full
      // text. A shorter text is left whole.
      qryPacman.DefinirValor("RUA", S(d.GetRua()).substr(0, 64));
      qryPacman.DefinirValor("TRANSVERSAL_INICIO", S(d.GetAnterior()).substr(0, 64));
      qryPacman.DefinirValor("TRANSVERSAL_FIM", S(d.GetPosterior()).substr(0, 64));
      qryPacman.DefinirValor("TIPO", S(d.GetTipo()));
      qryPacman.Gravar();
    }
    LiberarPacman(codigo);
    qryTrechos.Editar();
    qryTrechos.DefinirValor("RUA", S(d.GetRua()));
    qryTrechos.DefinirValor("TRANSVERSAL_INICIO", S(d.GetAnterior()));
    qryTrechos.DefinirValor("TRANSVERSAL_FIM", S(d.GetPosterior()));
    qryTrechos.DefinirValor("TIPO", S(d.GetTipo()));
    qryTrechos.Gravar();
    // The text is built from the row, so this comes after the new values are saved in it.
    ExecutarJS("atualizarTrechoSelecionado", Json::array({TextoTrechoAtual(), gis::CorTipo(S(d.GetTipo()))}));
    AplicarRotas();
  } catch (const std::exception& e) {
    FalhaGravacao("miAlterarInfoTrechoClick", e);
  }
}

void TfrmGIS::MenuItem51Click() {
  try {
    if (!IrParaRota(RotaSelecionada())) return;
    TfrmInfoMacroSetor d(this, nullptr, CodigoEmpresa);
    d.TipoCadastro = QStringLiteral("R");
    d.CodigoRegistro = RotaSelecionada();
    d.setWindowTitle(QStringLiteral("Informações da Rota"));
    d.resize(d.width(), 188);
    d.edtApelido->setText(Q(qryRotas.ValorCampo("APELIDO").ComoTexto()));
    d.edtDescricao->setText(Q(qryRotas.ValorCampo("DESCRICAO").ComoTexto()));
    d.cbPacman->setText(QStringLiteral("Rota Ativa"));
    d.cbPacman->setChecked(qryRotas.ValorCampo("ATIVO").ComoTexto() == "T");
    d.pnlCor->setVisible(false);
    d.cbxGeracaoEventos->setVisible(false);
    d.lblGeracaoEventos->setVisible(false);
    if (AoPrepararDialogo) AoPrepararDialogo(d);
    if (d.exec() != QDialog::Accepted) return;
    qryRotas.Editar();
    qryRotas.DefinirValor("APELIDO", LimparTextoJS(S(d.edtApelido->text().trimmed())));
    qryRotas.DefinirValor("DESCRICAO", LimparTextoJS(S(d.edtDescricao->text().trimmed())));
    qryRotas.DefinirValor("ATIVO", d.cbPacman->isChecked() ? "T" : "F");
    qryRotas.Gravar();
    AplicarRotas();
  } catch (const std::exception& e) {
    // Drops the edit that could not be stored, so it does not go along with the next apply on this
    // table.
    qryRotas.CancelarAlteracoes();
    FalhaGravacao("MenuItem51Click", e);
  }
}

void TfrmGIS::MenuItem52Click() {
  EsconderRota(RotaSelecionada());
  EscolherMenu(0);
}

void TfrmGIS::MenuItem53Click() {
  const int codigo = RotaSelecionada();
  try {
    if (!IrParaRota(codigo)) return;
    if (!PerguntarSimNao(
            Formatar(
                QStringLiteral("Tem certeza que deseja excluir permanentemente a rota \"%s\" e todos os seus pontos?"),
                {Q(qryRotas.ValorCampo("DESCRICAO").ComoTexto())}),
            this))
      return;
    qryRotas.Excluir();
    // The deletion is sent before the route leaves the screen. If the server refuses, the
    // exception skips the lines below, the row is restored and the route stays drawn.
    AplicarRotas();
    EsconderRota(codigo);
    EscolherMenu(0);
    if (selecaoRotas_) selecaoRotas_->RecarregarRotas();
  } catch (const std::exception& e) {
    qryRotas.CancelarAlteracoes();
    FalhaGravacao("MenuItem53Click", e);
  }
}

void TfrmGIS::miClonarRotaClick() {
  try {
    if (!IrParaRota(RotaSelecionada())) return;
    TfrmInfoMacroSetor d(this, nullptr, CodigoEmpresa);
    d.TipoCadastro = QStringLiteral("R");
    d.setWindowTitle(QStringLiteral("Informações Clone Rota"));
    d.resize(d.width(), 153);
    d.edtApelido->setText(Q(qryRotas.ValorCampo("APELIDO").ComoTexto()));
    // Suggests a different description for the copy: "Centro" becomes "Centro CLONE". The user may
    // change it before accepting.
    d.edtDescricao->setText(Q(qryRotas.ValorCampo("DESCRICAO").ComoTexto() + " CLONE"));
    d.pnlCor->setVisible(false);
    d.cbxGeracaoEventos->setVisible(false);
    d.lblGeracaoEventos->setVisible(false);
    if (AoPrepararDialogo) AoPrepararDialogo(d);
    if (d.exec() != QDialog::Accepted) return;
    const std::string descricao = LimparTextoJS(S(d.edtDescricao->text().trimmed()));
    const std::string apelido = LimparTextoJS(S(d.edtApelido->text().trimmed()));
    // The server makes the copy itself, so no local row exists for it. The selection window and
    // the route table are read again to show it.
    if (dm_.ServidorDB().ClonarRota(RotaSelecionada(), descricao, apelido)) {
      cliente::Mensagem(QStringLiteral("Rota clonada com sucesso."), this);
      if (selecaoRotas_) selecaoRotas_->RecarregarRotas();
      AbrirRotas();
    } else {
      Alerta(QStringLiteral("Houve uma falha ao clonar a rota!"), this);
    }
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmGIS.miClonarRotaClick -> " + std::string(e.what()), false, {}, stError);
    Alerta(QStringLiteral("Houve uma falha ao clonar a rota!"), this);
    TratarErroConexao(e);
  }
}

void TfrmGIS::miExportarRotaClick() {
  const QString pasta = EscolherPastaExportacao
                            ? EscolherPastaExportacao()
                            : QFileDialog::getExistingDirectory(this, QStringLiteral("Select folder"));
  // An empty folder means the user cancelled the choice.
  if (pasta.isEmpty()) return;
  try {
    if (!IrParaRota(RotaSelecionada())) return;
#ifdef NORVALE_CLIENTE_GIS
    namespace fs = std::filesystem;
    // One sanitised name: only its files, inside the chosen folder, are removed and written.
    const std::string nome =
        gis::NomeArquivoRota(qryRotas.ValorCampo("APELIDO").ComoTexto(), qryRotas.ValorCampo("DESCRICAO").ComoTexto());
    const fs::path base = fs::path(S(pasta)) / fs::u8path(nome);
    // Leftovers of an earlier export under the same name are removed first, so no old companion
    // file stays beside the new ones. The error code form of remove is used so that a file that
    // does not exist raises nothing.
    for (const char* ext : {".shp", ".shx", ".dbf", ".shp~", ".shx~", ".dbf~", ".cpg", ".prj"}) {
      std::error_code erro;
      fs::remove(fs::path(base.string() + ext), erro);
    }
    std::string setor, apelidoSetor;
    // When the sector is not in memory, its two columns are written empty and the export goes on.
    if (const web::GSetor* s = Setor(SetorRotas)) {
      setor = s->Descricao;
      apelidoSetor = s->Apelido;
    }
    // The order of these fields fixes the indexes 0 to 9 used in the loop below, so a field added
    // or moved here needs the same change there. DBF field names hold at most 10 characters, which
    // is why some are cut short.
    gis::TEscritorShape shape(fs::path(base.string() + ".shp"), gis::TTipoShape::Polilinha,
                              {{"SETOR", 'C', 64},
                               {"APELIDO_SE", 'C', 15},
                               {"ROTA", 'C', 64},
                               {"APELIDO_RO", 'C', 15},
                               {"SEQUENCIA", 'N', 10},
                               {"RUA", 'C', 128},
                               {"ANTERIOR", 'C', 128},
                               {"POSTERIOR", 'C', 128},
                               {"TIPO", 'C', 2},
                               {"DISTANCIA", 'N', 10}});
    for (qryTrechos.Primeiro(); !qryTrechos.Eof(); qryTrechos.Proximo()) {
      // Each stretch becomes one polyline with its own record; the values and points that follow
      // belong to it until the next call.
      shape.NovaForma();
      shape.DefinirTexto(0, setor);
      shape.DefinirTexto(1, apelidoSetor);
      shape.DefinirTexto(2, qryRotas.ValorCampo("DESCRICAO").ComoTexto());
      shape.DefinirTexto(3, qryRotas.ValorCampo("APELIDO").ComoTexto());
      shape.DefinirInteiro(4, qryTrechos.ValorCampo("SEQUENCIA").ComoInteiro());
      shape.DefinirTexto(5, qryTrechos.ValorCampo("RUA").ComoTexto());
      shape.DefinirTexto(6, qryTrechos.ValorCampo("TRANSVERSAL_INICIO").ComoTexto());
      shape.DefinirTexto(7, qryTrechos.ValorCampo("TRANSVERSAL_FIM").ComoTexto());
      shape.DefinirTexto(8, qryTrechos.ValorCampo("TIPO").ComoTexto());
      shape.DefinirInteiro(9, qryTrechos.ValorCampo("DISTANCIA").ComoInteiro());
      // Shapefile coordinates are x and then y, so longitude goes before latitude, the reverse of
      // the order used with the page.
      for (qryPontos.Primeiro(); !qryPontos.Eof(); qryPontos.Proximo())
        shape.AdicionarPonto(qryPontos.ValorCampo("LONGITUDE").ComoInteiro() / 1000000.0,
                             qryPontos.ValorCampo("LATITUDE").ComoInteiro() / 1000000.0);
    }
    shape.Salvar();
    cliente::Mensagem(QStringLiteral("Rota exportada com sucesso."), this);
#endif
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmGIS.miExportarRotaClick -> " + std::string(e.what()), false, {}, stError);
    cliente::Mensagem(QStringLiteral("Houve um erro ao exportar a rota.") + "\r" + Q(e.what()), this);
  }
}

// Switches the colouring by type for whatever the route shows now. Points are recoloured by the
// page, stretches already sent are only shown or hidden, and on the first use the stretches are
// read from the tables and sent one by one.
void TfrmGIS::miColetaDeslocamentoClick() {
  const int codigo = RotaSelecionada();
  TEstadoRota& e = EstadosRotas[codigo];
  e.VisualizandoTipo = !e.VisualizandoTipo;
  if (e.VisualizandoPacman) {
    ExecutarJS("mostrarPacmanTipo", Json::array({e.VisualizandoTipo}));
  } else if (e.TrechosTipoCarregados) {
    ExecutarJS("mostrarTrechosTipo", Json::array({e.VisualizandoTipo}));
  } else if (IrParaRota(codigo)) {
    for (qryTrechos.Primeiro(); !qryTrechos.Eof(); qryTrechos.Proximo()) {
      web::GPolyline p(PontosDoTrecho(qryPontos), "{}");
      Json j = Json::object();
      j["pontos"] = p.Pontos.ToJSON();
      // Type "DS" is drawn in red and every other type in blue.
      j["opcoes"] = {{"color", qryTrechos.ValorCampo("TIPO").ComoTexto() == "DS" ? "red" : "blue"}};
      ExecutarJS("addTrecho", Json::array({j}));
    }
    // Set only after all the stretches were sent, so the next click just switches them and does
    // not send them again.
    e.TrechosTipoCarregados = true;
  }
}

void TfrmGIS::miEsconderMostrarSetorClick() {
  SetoresVisiveis = !SetoresVisiveis;
  ExecutarJS("mostrarSetor", Json::array({SetoresVisiveis}));
}

// ------------------------------------------------------------------ pacman points

void TfrmGIS::miVisualizarPacmanClick() {
  // Switches the route between segments and points. The points are read and sent only the first
  // time; later clicks show or hide what the page already has, until LiberarPacman marks them as
  // out of date.
  const int codigo = RotaSelecionada();
  TEstadoRota& e = EstadosRotas[codigo];
  e.VisualizandoPacman = !e.VisualizandoPacman;
  miAlterarRaio->setVisible(e.VisualizandoPacman);
  if (!e.VisualizandoPacman) {
    ExecutarJS("esconderPacman");
    return;
  }
  if (e.PacmanCarregado) {
    ExecutarJS("mostrarPacman");
    return;
  }
  try {
    if (!IrParaRota(codigo)) return;
    e.Pacman.Itens.clear();
    e.Pacman.ColorirQueimados = false;
    for (qryPacman.Primeiro(); !qryPacman.Eof(); qryPacman.Proximo())
      e.Pacman.Add(std::make_unique<web::GPacman>(qryPacman));
    ExecutarJS("iniciarPacman", Json::array({e.Pacman.ToJSON()}));
    // Set after the page received the points. If reading them fails, the flag stays false and a
    // later click that shows them reads them again.
    e.PacmanCarregado = true;
  } catch (const std::exception& ex) {
    dm_.Log().Adicionar("Erro em TfrmGIS.miVisualizarPacmanClick -> " + std::string(ex.what()), false, {}, stError);
    TratarErroConexao(ex);
  }
}

void TfrmGIS::SelecionarPonto(double lat, double lng) {
  // The pair 0, 0 means that no point is selected; it is not treated as a position.
  if (lat == 0 && lng == 0) {
    PacmanSelecionado = 0;
    return;
  }
  tabelas::Tabela& t = TabelaPacmanAtual();
  // Cleared before the search, so a closed table or a position without a point leaves nothing
  // selected and no earlier selection behind.
  PacmanSelecionado = 0;
  if (!t.Ativa()) return;
  // Both sides are whole micro-degrees rounded the same way, so the match is exact: -23.55052 is
  // looked up as -23550520. Comparing the fractional values directly could miss by a tiny rounding
  // difference.
  if (t.Localizar("LATITUDE;LONGITUDE", {Inteiro(Micro(lat)), Inteiro(Micro(lng))}))
    PacmanSelecionado = static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro());
}

void TfrmGIS::miExcluirPontoClick() {
  try {
    if (!qryPacman.Localizar("CODIGO", {Inteiro(PacmanSelecionado)})) return;
    if (!PerguntarSimNao(QStringLiteral("Tem certeza que deseja excluir permanentemente o ponto selecionado?"), this))
      return;
    ExecutarJS("excluirPacmanSelecionado");
    qryPacman.Excluir();
    // The remaining points are renumbered before the apply, so the deletion and the new numbers
    // are sent together.
    gis::RenumerarPacman(qryPacman);
    qryPacman.AplicarAtualizacoes();
    PacmanSelecionado = 0;
  } catch (const std::exception& e) {
    qryPacman.CancelarAlteracoes();
    FalhaGravacao("miExcluirPontoClick", e);
  }
}

void TfrmGIS::miReposicionarPontoClick() { ReposicionarPacman(qryPacman, "miReposicionarPontoClick"); }

// The selected pacman point moves to the clicked spot, on the page and in its table.
void TfrmGIS::ReposicionarPacman(tabelas::Tabela& t, const char* origem) {
  try {
    if (!t.Ativa() || !t.Localizar("CODIGO", {Inteiro(PacmanSelecionado)})) return;
    // The target is the position saved when the menu opened. The page moves the point first; if
    // storing it fails, the table's change is cancelled and the failure is reported.
    ExecutarJS("reposicionarPacmanSelecionado", Json::array({web::PosicaoJSON(PontoMenu)}));
    t.Editar();
    t.DefinirValor("LATITUDE", Micro(PontoMenu.Latitude));
    t.DefinirValor("LONGITUDE", Micro(PontoMenu.Longitude));
    t.Gravar();
    t.AplicarAtualizacoes();
  } catch (const std::exception& e) {
    t.CancelarAlteracoes();
    FalhaGravacao(origem, e);
  }
}

void TfrmGIS::miAlterarRaioClick() {
  try {
    if (!qryPacman.Localizar("CODIGO", {Inteiro(PacmanSelecionado)})) return;
    const long long atual = qryPacman.ValorCampo("RAIO").ComoInteiro();
    TfrmAlterarRaioPacman d(this);
    d.edtRaio->setText(QString::number(atual));
    const int resultado = MostrarRaio ? MostrarRaio(d) : d.exec();
    if (resultado != QDialog::Accepted) return;
    const auto raio = d.Raio();
    // An invalid entry gives no value, and an unchanged radius needs no save; in both cases the
    // method ends without touching the table or the page.
    if (!raio || *raio == atual) return;
    qryPacman.Editar();
    qryPacman.DefinirValor("RAIO", *raio);
    qryPacman.Gravar();
    qryPacman.AplicarAtualizacoes();
    // The page is updated last, so it shows the new radius only after the table's changes were
    // applied without an exception.
    ExecutarJS("atualizarRaioPacman", Json::array({*raio}));
  } catch (const std::exception& e) {
    qryPacman.CancelarAlteracoes();
    FalhaGravacao("miAlterarRaioClick", e);
  }
}

void TfrmGIS::miReposicionarPacmanClick() { ReposicionarPacman(TabelaPacmanAtual(), "miReposicionarPacmanClick"); }

void TfrmGIS::miExcluirPacmanClick() {
  if (!PerguntarSimNao(QStringLiteral("Tem certeza que deseja excluir permanentemente o ponto selecionado?"), this))
    return;
  // The table is chosen once and held by reference, so the deletion, the apply and the cancel
  // after a failure all work on the same one.
  tabelas::Tabela& t = TabelaPacmanAtual();
  try {
    if (!t.Ativa() || !t.Localizar("CODIGO", {Inteiro(PacmanSelecionado)})) return;
    ExecutarJS("excluirPacmanSelecionado");
    t.Excluir();
    // Only a route's points are renumbered after a deletion; a sector's points keep their values.
    if (!ModoPacmanSetor) gis::RenumerarPacman(t);
    t.AplicarAtualizacoes();
    PacmanSelecionado = 0;
  } catch (const std::exception& e) {
    t.CancelarAlteracoes();
    FalhaGravacao("miExcluirPacmanClick", e);
  }
}

}  // namespace cliente
