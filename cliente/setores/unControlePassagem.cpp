/*
 * Lets the user mark a circle on a map and finds which company vehicles passed through it in a
 * period. miVerificarClick asks the server for points within the sweep radius, cuts them into
 * stretches of one vehicle and gives each to ProcessarTrecho, which reads the full track, fills
 * its gaps and tests the circle. Each result is a pair: a track in Historicos and a row of
 * cdsPassagens whose Index is the track's position. AreaDefinida, ResultadosVisiveis and
 * SetorSelecionado steer the map menu. Sectors and routes already loaded stay in GArraySetor and
 * GArrayRota, and drawing goes through ExecutarScript.
 */
#include "cliente/setores/unControlePassagem.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/gis/unGisVisualizarRotas.h"
#include "cliente/setores/gis/unSelecionarSetores.h"
#include "cliente/setores/unControlePassagemPeriodo.h"
#include "cliente/rastreio/unSelecaoRastreamento.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uCorrecaoPagina.h"
#include "cliente/web/uImpressaoPagina.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "componentes/norvale/NorvaleLogger.h"
#include <fmt/format.h>
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

using Json = nlohmann::json;
using tabelas::Valor;

namespace {

// In days, like any TDateTime difference. 0.003473 x 86400 is about 300.07 seconds, so two points
// exactly five minutes apart still join despite the rounding of the subtraction.
constexpr double kIntervaloTrecho = 0.003473;    // about 5 minutes between two points of one run
constexpr double kParadaMinima = 150.0 / 86400;  // "00:02:30"
constexpr double kPeriodoMaximo = 7.0;           // days
constexpr const char* kNenhumVeiculo = "Nenhum veículo passou nessa área no período informado.";
constexpr const char* kFormatoRaio = "Campo \"Raio\" está em formato inválido. Deve ser um número inteiro.";

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Hora(TDateTime t, const char* formato = "dd/mm hh:nn") { return plataforma::FormatarDataHora(formato, t); }

web::GLatLng Ponto(double lat, double lng) {
  web::GLatLng p;
  web::SetarGLatLng(p, lat, lng);
  return p;
}

tabelas::DefCampo Campo(const char* nome, tabelas::TipoCampo tipo, int tamanho = 0, const char* rotulo = "",
                        int largura = -1) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = tamanho;
  c.Rotulo = rotulo;
  c.Largura = largura;
  return c;
}

// Hides the wait dialog however a command ends.
struct TEsconderAguarde {
  // Not owned. Commands that end in a message box call Esconder through this pointer first, so the
  // box does not share the screen with the wait dialog. The destructor then calls Esconder a
  // second time, which the dialog has to tolerate.
  TfrmAguarde* a;
  ~TEsconderAguarde() { a->Esconder(); }
};

// Gives null when the session's correction is absent or of another kind, and the map container is
// then built with a null correction.
std::unique_ptr<web::ICorrecaoPagina> CorrecaoDaSessao(TdmPrincipal& dm) {
  if (auto* areas = dynamic_cast<web::TAreasCorrecaoGoogle*>(dm.Correcao()))
    return std::make_unique<web::TCorrecaoPagina>(*areas);
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ the check's steps

namespace passagem {

// Accepts surrounding blanks and a sign, but at most nine digits, so the largest value, 999999999,
// fits an int and toInt cannot overflow. "12.5", "12 m" and an empty text give nullopt.
std::optional<int> Inteiro(const QString& texto) {
  static const QRegularExpression inteiro(QStringLiteral("^\\s*[-+]?\\d{1,9}\\s*$"));
  if (!inteiro.match(texto).hasMatch()) return std::nullopt;
  return texto.trimmed().toInt();
}

namespace {

// The points between a and b, in order: the midpoint (code twice b's, time halfway, moving), the
// points between a and it before it and those between it and b after it, until every step is
// within the radius. A midpoint that no longer moves (the micro-degree grid reached) ends the
// halving there.
//
// The geodesic distance is dear and a half's is about half the whole's: `distancia` is a step's
// known or estimated length and `erro` bounds how far the estimate may be off, so the exact
// distance is computed only when the estimate cannot tell on which side of the radius it lies.
// A half's estimate is off by at most half its whole's error, plus the midpoint's rounding to
// micro-degrees (under 0.1 m) and how unevenly a degree's length changes along the step (under a
// thousandth of it, plus its square over a twelfth of the Earth's radius near the poles).
void PreencherTrecho(const TPontoPassagem& a, const TPontoPassagem& b, int raio, double distancia, double erro,
                     std::vector<TPontoPassagem>& saida) {
  // Measures exactly only when the radius falls within the estimate's margin. With radius 300, an
  // estimate of 250 give or take 2.8 is settled as short enough and one of 500 give or take 3.2 as
  // too long, both without a measurement; 299 give or take 2 is measured.
  if (distancia - erro <= raio && distancia + erro > raio) {
    distancia = web::DistanciaLatLng(Ponto(a.Latitude, a.Longitude), Ponto(b.Latitude, b.Longitude));
    erro = 0;
  }
  if (distancia <= raio) return;
  TPontoPassagem novo;
  // Codes of added points are not unique. With b's code 7 the midpoint gets 14, the next one on
  // a's side 28, and the next one on b's side 14 again.
  novo.Codigo = b.Codigo * 2;
  novo.Veiculo = b.Veiculo;
  novo.DataHora = a.DataHora + (b.DataHora - a.DataHora) / 2;
  // The plain midpoint (web::PontoMedio's), in whole micro-degrees as the table holds them.
  novo.Latitude = std::round((a.Latitude + b.Latitude) / 2 * 1000000.0) / 1000000.0;
  novo.Longitude = std::round((a.Longitude + b.Longitude) / 2 * 1000000.0) / 1000000.0;
  const bool igualA = novo.Latitude == a.Latitude && novo.Longitude == a.Longitude;
  const bool igualB = novo.Latitude == b.Latitude && novo.Longitude == b.Longitude;
  // At this size the midpoint rounds onto one of the ends, so halving again would produce the same
  // step without end. The point is still added once.
  if (igualA || igualB) {
    saida.push_back(novo);
    return;
  }
  // Worked through for a measured 1000 m step and radius 300: the halves are 500 m with error 0 +
  // 0.2 + 1000 x 0.003 = 3.2, still too long. Their halves are 250 m with error 1.6 + 0.2 + 500 x
  // 0.002 = 2.8, which ends it. Three points are added for a single exact distance.
  const double metade = distancia / 2, erroMetade = erro / 2 + 0.2 + distancia * (0.001 + distancia * 2e-6);
  // First half, midpoint, second half: this order is what keeps saida sorted by time without a
  // later sort.
  PreencherTrecho(a, novo, raio, metade, erroMetade, saida);
  saida.push_back(novo);
  PreencherTrecho(novo, b, raio, metade, erroMetade, saida);
}

}  // namespace

// Leaves the track alone for a radius of zero or less, which no step could satisfy, and for fewer
// than two points, which have no step. The original points all remain, in their order, with the
// added ones between them.
void Preencher(std::vector<TPontoPassagem>& pontos, int raio) {
  if (raio <= 0 || pontos.size() < 2) return;
  // Built anew in one pass: inserting into the list would move its tail once per new point.
  std::vector<TPontoPassagem> saida;
  saida.reserve(pontos.size());
  saida.push_back(pontos.front());
  for (size_t i = 1; i < pontos.size(); ++i) {
    const TPontoPassagem &a = pontos[i - 1], &b = pontos[i];
    PreencherTrecho(a, b, raio, web::DistanciaLatLng(Ponto(a.Latitude, a.Longitude), Ponto(b.Latitude, b.Longitude)), 0,
                    saida);
    // PreencherTrecho adds only what lies strictly between the two points, so the step's end is
    // added here and the first point of all was added before the loop.
    saida.push_back(pontos[i]);
  }
  pontos = std::move(saida);
}

// Entrada and the position come from the first point inside the circle and Saida from the last,
// even when the vehicle left in between: inside at 10:00, outside at 10:05 and inside at 10:10
// gives 10:00 to 10:10. A point at exactly the radius counts as outside. Run Preencher first,
// since only points are tested and a crossing between two distant ones would go unseen.
std::optional<TResultadoPassagem> Passou(const std::vector<TPontoPassagem>& pontos, const web::GLatLng& centro,
                                         int raio) {
  std::optional<TResultadoPassagem> r;
  for (const auto& p : pontos) {
    if (web::DistanciaLatLng(Ponto(p.Latitude, p.Longitude), centro) >= raio) continue;
    if (!r) {
      r = TResultadoPassagem{p.DataHora, p.DataHora, p.Latitude, p.Longitude};
    }
    r->Saida = p.DataHora;
  }
  return r;
}

// Length in days of the stop that ends at point i, or 0 if it is moving or the next point is
// stopped too, so that a run of stopped points yields one time. Example: previous point at 10:00,
// this stop at 10:05 with no moving time, next point at 10:10 with two minutes of movement. The
// walk ends at the next point and gives 10 - 2 = 8 minutes.
double TempoParado(const std::vector<TPontoPassagem>& pontos, size_t i) {
  if (!pontos[i].Parado) return 0;
  if (i + 1 < pontos.size() && pontos[i + 1].Parado) return 0;
  const TDateTime t0 = i > 0 ? pontos[i - 1].DataHora : pontos[i].DataHora;
  size_t j = i;
  while (j + 1 < pontos.size() && pontos[j].TempoMovimento == 0) ++j;
  const double tempo =
      pontos[j].TempoMovimento != 0 ? pontos[j].DataHora - t0 - pontos[j].TempoMovimento : pontos[j].DataHora - t0;
  // Moving time can exceed the gap between the two points; the result is then 0 instead of a
  // negative stop.
  return std::max(0.0, tempo);
}

// Rounds to a multiple of 3 and folds the circle into 0 to 117 for a non-negative azimuth, so
// directions 120 degrees apart give the same number. 200 / 3 rounds to 67, 67 x 3 is 201, and one
// subtraction leaves 81.
int AnguloArredondado(int azimute) {
  int a = static_cast<int>(std::nearbyint(azimute / 3.0)) * 3;
  while (a >= 120) a -= 120;
  return a;
}

}  // namespace passagem

// ------------------------------------------------------------------ the screen

TfrmControlePassagem::TfrmControlePassagem(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, QStringLiteral("TfrmControlePassagem")),
      qryVeiculos("ControlePassagem.Veiculos", dm.RemoteAdapterDB()),
      qryIdentificador("ControlePassagem.IdentificadorVeiculo", dm.RemoteAdapterDB()),
      qryCidadePadrao("ControlePassagem.CidadePadrao", dm.RemoteAdapterDB()),
      qryRastreamento("ControlePassagem.Rastreamento", dm.RemoteAdapterDB()),
      qryTiposSetores("Gis.TipoSetores", dm.RemoteAdapterDB()),
      qryAreasSetor("RastreamentoSetores.SetoresAtivos.Areas", dm.RemoteAdapterDB()),
      qryAreasCoordenadas("RastreamentoSetores.SetoresAtivos.Areas.Coordenadas", dm.RemoteAdapterDB()),
      qryInfoSetor("RastreamentoSetores.InfoSetor", dm.RemoteAdapterDB()),
      qryRotas("Gis.Setores.Rotas", dm.RemoteAdapterDB()),
      qryTrechos("Gis.Setores.Rotas.Trechos", dm.RemoteAdapterDB()),
      qryPontos("Gis.Setores.Rotas.Trechos.Pontos", dm.RemoteAdapterDB()),
      dm_(dm),
      correcao_(CorrecaoDaSessao(dm)) {
  setWindowTitle(QStringLiteral("Controle de Passagem"));
  resize(800, 600);
  Aguarde = new TfrmAguarde(this, dm.Debug());
  // Several dialogs are opened through function members, with these as their defaults, so the
  // command code works from the answer and not from the widget. A cancelled text prompt gives
  // nullopt, distinct from an accepted empty text.
  PerguntarTexto = [this](const QString& titulo, const QString& pergunta,
                          const QString& proposta) -> std::optional<QString> {
    bool ok = false;
    const QString r = QInputDialog::getText(this, titulo, pergunta, QLineEdit::Normal, proposta, &ok);
    if (!ok) return std::nullopt;
    return r;
  };
  MostrarPeriodo = [](TfrmControlePassagemPeriodo& d) { return d.exec() == QDialog::Accepted; };
  MostrarRotas = [](TfrmGisVisualizarRotas& d) { return d.exec() == QDialog::Accepted; };
  MostrarSelecaoSetores = [](TfrmSelecionarSetores& d) { d.exec(); };
  for (tabelas::Tabela* t :
       {&qryTiposSetores, &qryAreasSetor, &qryAreasCoordenadas, &qryInfoSetor, &qryRotas, &qryTrechos, &qryPontos})
    t->DefinirParametro("CODIGOEMPRESA", dm.CodigoEmpresa());
  // The detail tables follow their master's current row. AddListaSetor and AdicionarRota depend on
  // this: they move through areas, routes or stretches and read the matching points without
  // opening the detail tables themselves. Routes chain two levels, so moving qryRotas also changes
  // what qryPontos holds.
  qryAreasCoordenadas.DefinirMestre(qryAreasSetor, "CODIGO", "CODIGOAREA");
  qryTrechos.DefinirMestre(qryRotas, "CODIGO", "CODIGOROTA");
  qryPontos.DefinirMestre(qryTrechos, "CODIGO", "CODIGOTRECHO");

  // Field order matters: the grid hides the columns from position 3 on, and column 0 is the one
  // that reacts to clicks and is drawn as a tick. Index ties a row to its track in Historicos.
  // AnguloIni and AnguloFim stay null until Destacar first needs them, and that null is how it
  // knows they are still to be computed.
  cdsPassagens.CriarLocal(
      {Campo("Selecionado", tabelas::TipoCampo::Texto, 1, " ", 20),
       Campo("Veiculo", tabelas::TipoCampo::Texto, 10, "Veículo", 90),
       Campo("Horario", tabelas::TipoCampo::Texto, 64, "Horário de Passagem", 220),
       Campo("Mostrando", tabelas::TipoCampo::Booleano, 0, "", 0),
       Campo("Datahora", tabelas::TipoCampo::Texto, 32, "", 0), Campo("Index", tabelas::TipoCampo::Inteiro, 0, "", 0),
       Campo("Lat", tabelas::TipoCampo::Decimal, 0, "", 0), Campo("Lng", tabelas::TipoCampo::Decimal, 0, "", 0),
       Campo("AnguloIni", tabelas::TipoCampo::Inteiro, 0, "", 0),
       Campo("AnguloFim", tabelas::TipoCampo::Inteiro, 0, "", 0),
       Campo("DataHoraInicio", tabelas::TipoCampo::DataHora, 0, "", 0),
       Campo("DataHoraFim", tabelas::TipoCampo::DataHora, 0, "", 0)});
  // Local cache that Identificador fills, one row per vehicle asked for.
  cdsVeiculos.CriarLocal(
      {Campo("Codigo", tabelas::TipoCampo::Inteiro), Campo("Identificador", tabelas::TipoCampo::Texto, 10)});
  cdsSetoresSelecionados.CriarLocal(
      {Campo("Codigo", tabelas::TipoCampo::Inteiro), Campo("CodigoMacroSetor", tabelas::TipoCampo::Inteiro),
       Campo("CodigoTipo", tabelas::TipoCampo::Inteiro), Campo("Apelido", tabelas::TipoCampo::Texto, 10),
       Campo("Descricao", tabelas::TipoCampo::Texto, 250, "Descrição"), Campo("Cor", tabelas::TipoCampo::Texto, 64),
       Campo("Tipo", tabelas::TipoCampo::Texto, 64), Campo("NrRotas", tabelas::TipoCampo::Inteiro, 0, "Nr de Rotas")});
  qryRastreamento.DefinirParametro("ANTES", 5);
  qryRastreamento.DefinirParametro("DEPOIS", 5);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  gbPassagens = new QGroupBox(QStringLiteral("Passagens"), this);
  gbPassagens->setObjectName("gbPassagens");
  auto* lg = new QVBoxLayout(gbPassagens);
  grdPassagens = new QTableView(gbPassagens);
  grdPassagens->setObjectName("grdPassagens");
  grdPassagens->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdPassagens->setSelectionMode(QAbstractItemView::SingleSelection);
  grdPassagens->setEditTriggers(QAbstractItemView::NoEditTriggers);
  modeloPassagens_ = std::make_unique<ModeloTabela>(cdsPassagens);
  grdPassagens->setModel(modeloPassagens_.get());
  // The grid shows the first three fields; the rest are the rows' own.
  for (int c = 3; c < modeloPassagens_->columnCount(); ++c) grdPassagens->setColumnHidden(c, true);
  grdPassagens->horizontalHeader()->setStretchLastSection(true);
  // "T": the track is shown, drawn as the ticked image.
  setores::DesenharMarcas(*grdPassagens, 0);
  lg->addWidget(grdPassagens);
  gbPassagens->setVisible(false);
  gbPassagens->setMaximumHeight(180);

  const std::string base = dm.GetUrlPaginasWeb();
  // Without a pages folder the map widget is still created, with an empty path, but the start
  // timer returns before loading anything into it.
  const auto pasta = base.empty() ? std::nullopt : web::PastaPaginas(base, &dm.Log());
  auto ini = dm.AbrirArquivoConfiguracao();
  const web::TFontesTiles tiles = web::LerFontesTiles(*ini);
  // A blank tile source means no satellite view: the start timer then hides the switch button and
  // opens the plain map.
  SateliteDisponivel = !QString::fromStdString(tiles.Satelite).trimmed().isEmpty();
  container_ = std::make_unique<web::TExternalContainer>(this, correcao_.get(), &dm.CanalTCP_DB(), &dm.Log());
  wbMapa = new web::PaginaMapa(pasta.value_or(std::filesystem::path()), tiles, &dm.Log(), container_->External(), this);
  wbMapa->setObjectName("wbMapa");
  raiz->addWidget(wbMapa, 1);
  raiz->addWidget(gbPassagens);
  auto* barra = new QStatusBar(this);
  btTrocaMapa = new QToolButton(barra);
  btTrocaMapa->setObjectName("btTrocaMapa");
  barra->addPermanentWidget(btTrocaMapa);
  raiz->addWidget(barra);
  connect(btTrocaMapa, &QToolButton::clicked, this, [this] { btTrocaMapaClick(); });
  // The clicked point is stored before the menu opens because the commands work on PontoClicado,
  // not on the cursor. pmMapaPopup must also come before popup, or the menu would show the items
  // of the previous state.
  connect(wbMapa, &web::PaginaMapa::menuContexto, this, [this](double lat, double lng) {
    PontoClicado = Ponto(lat, lng);
    pmMapaPopup();
    pmMapa->popup(QCursor::pos());
  });

  // The map menu; a tagged item needs its right.
  pmMapa = new QMenu(this);
  pmMapa->setObjectName("pmMapa");
  // Creates a menu item and stores whether the user has its right in the "permitido" property,
  // which pmMapaPopup consults at each opening. Tag 0 needs no right, and a null f leaves the item
  // without a handler.
  const auto item = [this](QAction*& a, const char* nome, const QString& legenda, int tag,
                           void (TfrmControlePassagem::*f)()) {
    a = pmMapa->addAction(legenda);
    a->setObjectName(nome);
    a->setData(tag);
    const bool pode = tag == 0 || dm_.VerificarPermissao(tag);
    a->setProperty("permitido", pode);
    a->setEnabled(pode);
    a->setVisible(pode);
    if (f) connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
  };
  item(miLocalizarEndereco, "miLocalizarEndereco", QStringLiteral("Localizar Endereço"), 300,
       &TfrmControlePassagem::miLocalizarEnderecoClick);
  item(miRemoverEnderecos, "miRemoverEnderecos", QStringLiteral("Remover Endereços"), 301,
       &TfrmControlePassagem::miRemoverEnderecosClick);
  // Without the address finder in the screen factory there is nothing to open.
  if (!TfrmFormSkinMDI::ClasseRegistrada("TfrmLocalizarLogradouros")) {
    miLocalizarEndereco->setProperty("permitido", false);
    miLocalizarEndereco->setEnabled(false);
  }
  pmMapa->addSeparator();
  miMostrarSetor = pmMapa->addMenu(QStringLiteral("Mostrar Setor Neste Ponto"));
  miMostrarSetor->setObjectName("miMostrarSetor");
  miMostrarSetor->menuAction()->setData(178);
  {
    // A submenu comes from addMenu and cannot go through item, so its menuAction gets the same
    // marks here. pmMapaPopup reads this right for the "Localizar Setor" item as well.
    const bool pode = dm_.VerificarPermissao(178);
    miMostrarSetor->menuAction()->setProperty("permitido", pode);
    miMostrarSetor->menuAction()->setEnabled(pode);
    miMostrarSetor->menuAction()->setVisible(pode);
  }
  item(miLocalizarSetor, "miLocalizarSetor", QStringLiteral("Localizar Setor"), 302,
       &TfrmControlePassagem::miLocalizarSetorClick);
  item(miRemoverSetores, "miRemoverSetores", QStringLiteral("Remover Setores"), 303,
       &TfrmControlePassagem::miRemoverSetoresClick);
  item(miMostrarRota, "miMostrarRota", QStringLiteral("Mostrar Rotas"), 179, &TfrmControlePassagem::miMostrarRotaClick);
  item(miRemoverSetor, "miRemoverSetor", QStringLiteral("Remover Setor"), 305,
       &TfrmControlePassagem::miRemoverSetorClick);
  pmMapa->addSeparator();
  item(miDefinirArea, "miDefinirArea", QStringLiteral("Definir Área"), 306, &TfrmControlePassagem::miDefinirAreaClick);
  item(miAlterarRaio, "miAlterarRaio", QStringLiteral("Alterar Raio de Passagem"), 307,
       &TfrmControlePassagem::miAlterarRaioClick);
  item(miAlterarRaioVarredura, "miAlterarRaioVarredura", QStringLiteral("Alterar Raio de Varredura"), 308,
       &TfrmControlePassagem::miAlterarRaioVarreduraClick);
  item(miReposicionar, "miReposicionar", QStringLiteral("Reposicionar"), 309,
       &TfrmControlePassagem::miReposicionarClick);
  item(miRemoverArea, "miRemoverArea", QStringLiteral("Remover Área"), 310, &TfrmControlePassagem::miRemoverAreaClick);
  item(miLimpar, "miLimpar", QStringLiteral("Remover Área"), 310, &TfrmControlePassagem::miLimparClick);
  item(miVerificar, "miVerificar", QStringLiteral("Verificar Passagem"), 311, &TfrmControlePassagem::miVerificarClick);
  pmMapa->addSeparator();
  item(ImprimirTela, "ImprimirTela", QStringLiteral("Imprimir Tela"), 304, &TfrmControlePassagem::ImprimirTelaClick);
  ImprimirTela->setShortcut(QKeySequence(Qt::Key_F12));
  // F12 works outside the menu too.
  addAction(ImprimirTela);
  // A failure to read the sector types is logged and costs only the submenu's entries; the screen
  // still opens.
  try {
    CriarSubmenuTipos();
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmControlePassagem.FormCreate -> " + std::string(e.what()), false, {}, stError);
  }

  // Single shot, restarted at each row change: running through the rows with the arrow keys
  // highlights just the one where the selection rests for half a second.
  tmrDestaque = new QTimer(this);
  tmrDestaque->setSingleShot(true);
  tmrDestaque->setInterval(500);
  connect(tmrDestaque, &QTimer::timeout, this, [this] { Destacar(); });
  connect(grdPassagens->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    tmrDestaque->stop();
    tmrDestaque->start();
  });
  // A click on the tick has three outcomes. A hidden track is shown and highlighted. A shown track
  // that was not the last one clicked is only highlighted and becomes the last. A shown track that
  // was already the last is hidden. Hiding a track other than the last one therefore takes two
  // clicks.
  connect(grdPassagens, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (i.column() != 0) return;
    // The values below are read from the table's current row, which does not have to be the
    // clicked one until this call moves it.
    modeloPassagens_->IrParaLinha(i.row());
    const int indice = static_cast<int>(cdsPassagens.ValorCampo("Index").ComoInteiro());
    const bool mostrando = cdsPassagens.ValorCampo("Mostrando").ComoBooleano();
    if (mostrando && indice != UltimaPassagem) {
      UltimaPassagem = indice;
      tmrDestaque->start();
      return;
    }
    cdsPassagens.Editar();
    cdsPassagens.DefinirValor("Mostrando", !mostrando);
    cdsPassagens.DefinirValor("Selecionado", mostrando ? "F" : "T");
    cdsPassagens.Gravar();
    ExecutarScript("mostrarHistorico", Json::array({indice, !mostrando}));
    UltimaPassagem = indice;
    if (!mostrando) tmrDestaque->start();
    // The row was changed in the table behind the view, so the model has to reload for the new
    // tick to appear.
    modeloPassagens_->Recarregar();
  });

  // Leaves the showing and loading to the event loop, which runs after the constructor has
  // finished, so the handler finds the screen complete.
  tmr = new QTimer(this);
  tmr->setSingleShot(true);
  tmr->setInterval(10);
  connect(tmr, &QTimer::timeout, this, [this, pasta] {
    showMaximized();
    if (!pasta) return;
    std::string mapaInicial;
    // A failure here is only logged. mapaInicial may then be empty, which opens the plain map, and
    // AtivarBrowser checks whether the default city's query is open before using it.
    try {
      tabelas::Tabela pref("Empresa.Preferencias", dm_.RemoteAdapterDB());
      pref.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      pref.Abrir();
      if (!pref.Vazia()) mapaInicial = pref.ValorCampo("MAPA_INICIAL").ComoTexto();
      qryCidadePadrao.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      qryCidadePadrao.Abrir();
    } catch (const std::exception& e) {
      dm_.Log().Adicionar("Erro em TfrmControlePassagem.FormShow -> " + std::string(e.what()), false, {}, stError);
    }
    // Satellite needs both the company's preference and a configured source. The button names the
    // view it switches to, not the one on display.
    TipoMapa = mapaInicial == "GOOGLE" && SateliteDisponivel ? 'S' : 'V';
    btTrocaMapa->setVisible(SateliteDisponivel);
    btTrocaMapa->setText(TipoMapa == 'S' ? QStringLiteral("Mapa") : QStringLiteral("Satélite"));
    wbMapa->Carregar("frmControlePassagem", TipoMapa);
  });
  tmr->start();
}

TfrmControlePassagem::~TfrmControlePassagem() = default;

// Calls a function of the page with a JSON array as its arguments. A page error is logged and
// becomes an empty text, so callers may ignore the returned future, as the commands below do. The
// handler is bound to this screen as its context.
QFuture<QString> TfrmControlePassagem::ExecutarScript(const QString& funcao, const Json& argumentos) {
  const QString args = Q(argumentos.dump());
  dm_.Log().Adicionar("ExecJSBrowser -> " + funcao.toStdString() + args.toStdString(), false, {}, stDebug);
  return wbMapa->Chamar(funcao, args).onFailed(this, [this, funcao, args](const web::EErroPagina& e) {
    dm_.Log().Adicionar("Erro ao executar script em frmControlePassagem -> " + funcao.toStdString() +
                            args.toStdString() + " " + e.what(),
                        false, {}, stError);
    return QString();
  });
}

// The finder is shown again when open, else made for the clicked point; it finds the company's
// default city and country itself.
void TfrmControlePassagem::miLocalizarEnderecoClick() {
  if (Localizador) {
    Localizador->show();
    Localizador->raise();
    Localizador->activateWindow();
    return;
  }
  Localizador = TfrmFormSkinMDI::Criar("TfrmLocalizarLogradouros", this);
  if (!Localizador) return;
  // The finder is known here only through the screen factory, so the point is handed over by
  // property name before it is shown.
  Localizador->setProperty("Latitude", PontoClicado.Latitude);
  Localizador->setProperty("Longitude", PontoClicado.Longitude);
  Localizador->show();
}

void TfrmControlePassagem::miRemoverEnderecosClick() {
  // The count must fall together with the page's markers, since pmMapaPopup offers this item only
  // while it is above zero.
  EnderecosPlotados = 0;
  ExecutarScript("removerEnderecos");
}

void TfrmControlePassagem::ZoomEndereco(double latitude, double longitude) {
  ExecutarScript("setCenter", Json::array({latitude, longitude}));
  ExecutarScript("setZoom", Json::array({17}));
}

void TfrmControlePassagem::PlotarEndereco(double latitude, double longitude, const QString& balao,
                                          const QString& endereco) {
  // The balloon is the finder's own markup over the gazetteer's texts, which it escapes.
  (void)endereco;
  ExecutarScript("plotarEndereco", Json::array({web::PosicaoJSON(latitude, longitude), balao.toStdString()}));
  ++EnderecosPlotados;
}

Json TfrmControlePassagem::PosicaoJSON(const web::GLatLng& p) const {
  return web::PosicaoJSON(p.Latitude, p.Longitude);
}

void TfrmControlePassagem::AtivarBrowser(const QString&) {
  ativa_ = true;
  // The page is told the base map here; until this point TipoMapa was only passed to the load. The
  // city's view follows, if there is one.
  ExecutarScript("setMapType", Json::array({std::string(1, TipoMapa)}));
  if (!qryCidadePadrao.Ativa() || qryCidadePadrao.Vazia()) return;
  // Stored in whole micro-degrees: -23550500 is -23.5505. A zero in either coordinate is taken as
  // not filled in, and the page keeps its own view.
  const double lat = qryCidadePadrao.ValorCampo("LATITUDE").ComoInteiro() / 1000000.0;
  const double lng = qryCidadePadrao.ValorCampo("LONGITUDE").ComoInteiro() / 1000000.0;
  if (lat == 0 || lng == 0) return;
  // The city's streets, as the tracking screens open on it: at a region's zoom a city's streets
  // are not drawn yet and the map reads as empty.
  ExecutarScript("setCenter", Json::array({lat, lng}));
  ExecutarScript("setZoom", Json::array({13}));
}

void TfrmControlePassagem::btTrocaMapaClick() {
  // The page keeps every drawn object and the view: only the base changes.
  TipoMapa = TipoMapa == 'S' ? 'V' : 'S';
  ExecutarScript("setMapType", Json::array({std::string(1, TipoMapa)}));
  btTrocaMapa->setText(TipoMapa == 'S' ? QStringLiteral("Mapa") : QStringLiteral("Satélite"));
}

void TfrmControlePassagem::pmMapaPopup() {
  // By the right each item was given, not by isEnabled(): Qt disables an action it hides, so an
  // item hidden once would never show again.
  const auto permitido = [](QAction* a) { return a->property("permitido").toBool(); };
  const auto mostrar = [&](QAction* a, bool regra) { a->setVisible(regra && permitido(a)); };
  // Sets each item's visibility from the screen's state on each opening. miRemoverArea and
  // miLimpar carry the same caption but exclude each other: the first removes an area without
  // results, the second clears the results with it.
  mostrar(miDefinirArea, !AreaDefinida);
  mostrar(miRemoverArea, AreaDefinida && !ResultadosVisiveis);
  mostrar(miLimpar, ResultadosVisiveis);
  for (QAction* a : {miVerificar, miReposicionar, miAlterarRaio, miAlterarRaioVarredura}) mostrar(a, AreaDefinida);
  const bool setores = permitido(miMostrarSetor->menuAction());
  miMostrarSetor->menuAction()->setVisible(AreaDefinida && setores);
  mostrar(miLocalizarSetor, AreaDefinida && setores);
  bool algumVisivel = false;
  // Asks for sectors that are visible, not merely loaded, because hidden ones remain in
  // GArraySetor.
  for (const auto& s : GArraySetor.Itens) algumVisivel = algumVisivel || s->Visivel;
  mostrar(miRemoverSetores, algumVisivel);
  mostrar(miMostrarRota, SetorSelecionado != 0);
  miMostrarRota->setText(SetoresComRotas.count(SetorSelecionado) ? QStringLiteral("Esconder Rotas")
                                                                 : QStringLiteral("Mostrar Rotas"));
  mostrar(miRemoverSetor, SetorSelecionado != 0);
  mostrar(miLocalizarEndereco, !AreaDefinida);
  mostrar(miRemoverEnderecos, EnderecosPlotados > 0);
}

// Asks until the answer is a whole number within the limits; a cancel or a blank answer gives
// nullopt. Each kind of refusal has its own message and its own text proposed for the next try.
// When defining an area, "abc" proposes 0, "5" proposes 10 and "400" proposes 300.
std::optional<int> TfrmControlePassagem::PerguntarRaio(const TPerguntaRaio& p) {
  QString proposta;
  while (true) {
    const auto r = PerguntarTexto(p.Titulo, p.Pergunta, proposta);
    if (!r || r->trimmed().isEmpty()) return std::nullopt;
    const auto raio = passagem::Inteiro(*r);
    if (!raio) {
      cliente::Mensagem(QString::fromUtf8(kFormatoRaio), this);
      proposta = p.PropostaFormato;
    } else if (*raio < p.Minimo) {
      cliente::Mensagem(p.MensagemMinimo, this);
      proposta = p.PropostaMinimo;
    } else if (*raio > p.Maximo) {
      cliente::Mensagem(p.MensagemMaximo, this);
      proposta = p.PropostaMaximo;
    } else {
      return raio;
    }
  }
}

namespace {
const QString kMinimoPassagem = QStringLiteral("O raio de passagem deve ser maior que 10 metros.");
const QString kMaximoPassagem = QStringLiteral("O raio de passagem deve ser menor que 300 metros.");
}  // namespace

void TfrmControlePassagem::miDefinirAreaClick() {
  const auto raio = PerguntarRaio({QStringLiteral("Definir área de pesquisa"),
                                   QStringLiteral("Informe o raio (em metros)"), QStringLiteral("0"), 10,
                                   kMinimoPassagem, QStringLiteral("10"), 300, kMaximoPassagem, QStringLiteral("300")});
  if (!raio) return;
  // Nothing changes before this point, so cancelling the question leaves the addresses and the
  // menu as they were.
  AreaDefinida = true;
  if (EnderecosPlotados > 0) {
    EnderecosPlotados = 0;
    ExecutarScript("removerEnderecos");
  }
  Centro = PontoClicado;
  RaioPassagem = *raio;
  // Starts at the passage radius's upper limit, so the sweep is never the smaller of the two here.
  // The page is sent only the passage radius.
  RaioVarredura = 300;
  ExecutarScript("addArea", Json::array({PosicaoJSON(Centro), RaioPassagem}));
}

// Takes the results off the screen, for callers about to change the area they were computed for.
// It does nothing when none are shown, so callers need not ask. Historicos and the grid's rows
// stay in memory until the next check replaces them.
void TfrmControlePassagem::EsconderResultados() {
  if (!ResultadosVisiveis) return;
  ResultadosVisiveis = false;
  gbPassagens->setVisible(false);
  ExecutarScript("limparHistoricos");
  ExecutarScript("setCenter", Json::array({Centro.Latitude, Centro.Longitude}));
}

void TfrmControlePassagem::miAlterarRaioClick() {
  const auto raio =
      PerguntarRaio({QStringLiteral("Alterar raio de passagem"),
                     QStringLiteral("Informe o raio de passagem (em metros)! Atual: %1 metros").arg(RaioPassagem),
                     QStringLiteral("10"), 10, kMinimoPassagem, QStringLiteral("10"), 300, kMaximoPassagem, QString()});
  if (!raio) return;
  EsconderResultados();
  RaioPassagem = *raio;
  // Keeps the sweep at least as wide as the passage radius, since the server only returns points
  // within the sweep. With a sweep of 25, a new passage radius of 200 raises the sweep to 200 and
  // the page is told of that first.
  if (RaioVarredura < RaioPassagem) {
    RaioVarredura = RaioPassagem;
    ExecutarScript("alterarRaioEscopo", Json::array({RaioVarredura}));
  }
  ExecutarScript("alterarRaio", Json::array({RaioPassagem}));
}

void TfrmControlePassagem::miAlterarRaioVarreduraClick() {
  const auto raio = PerguntarRaio(
      {QStringLiteral("Alterar raio de varredura"),
       QStringLiteral("Informe o raio de varredura (em metros)! Atual: %1 metros").arg(RaioVarredura),
       QStringLiteral("100"), 25, QStringLiteral("O raio de varredura não pode ser menor que 25 metros."),
       QStringLiteral("25"), 500, QStringLiteral("O raio de varredura não pode ser maior que 500 metros."), QString()});
  if (!raio) return;
  EsconderResultados();
  // The same rule from the other side: asking for a sweep of 50 while the passage radius is 200
  // gives 200, without a message.
  RaioVarredura = std::max(*raio, RaioPassagem);
  ExecutarScript("alterarRaioEscopo", Json::array({RaioVarredura}));
}

void TfrmControlePassagem::miReposicionarClick() {
  // Goes first because it recentres the page on the old Centro; after the assignment it would use
  // the new point.
  EsconderResultados();
  Centro = PontoClicado;
  ExecutarScript("reposicionar", Json::array({PosicaoJSON(Centro)}));
}

// Removing the area takes the shown sectors with it. The centre and both radii keep their values
// until miDefinirAreaClick overwrites them.
void TfrmControlePassagem::miRemoverAreaClick() {
  AreaDefinida = false;
  ExecutarScript("removerArea");
  miRemoverSetoresClick();
}

void TfrmControlePassagem::miLimparClick() {
  SetorSelecionado = 0;
  ResultadosVisiveis = false;
  AreaDefinida = false;
  gbPassagens->setVisible(false);
  ExecutarScript("limparResultados");
  // Only the flags fall: the sector objects stay in GArraySetor, so showing one again finds it
  // there without reading its areas anew.
  for (auto& s : GArraySetor.Itens) s->Visivel = false;
  SetoresComRotas.clear();
  ExecutarScript("setCenter", Json::array({Centro.Latitude, Centro.Longitude}));
}

// Looks in the local cache first and asks the server once per vehicle. An unknown vehicle is
// cached with an empty identifier, so it is not asked for again either.
std::string TfrmControlePassagem::Identificador(int32_t veiculo) {
  if (cdsVeiculos.Localizar("Codigo", {veiculo})) return cdsVeiculos.ValorCampo("Identificador").ComoTexto();
  qryIdentificador.Fechar();
  qryIdentificador.DefinirParametro("CODIGOVEICULO", veiculo);
  qryIdentificador.Abrir();
  const std::string id =
      qryIdentificador.Vazia() ? std::string() : qryIdentificador.ValorCampo("IDENTIFICADOR").ComoTexto();
  qryIdentificador.Fechar();
  cdsVeiculos.Acrescentar();
  cdsVeiculos.DefinirValor("Codigo", veiculo);
  cdsVeiculos.DefinirValor("Identificador", id);
  cdsVeiculos.Gravar();
  return id;
}

std::vector<TPontoPassagem> TfrmControlePassagem::LerRastreamento(int32_t veiculo, TDateTime inicio, TDateTime fim) {
  std::vector<TPontoPassagem> r;
  qryRastreamento.Fechar();
  qryRastreamento.DefinirParametro("CODIGOVEICULO", veiculo);
  qryRastreamento.DefinirParametro("DATAHORA_INI", inicio);
  qryRastreamento.DefinirParametro("DATAHORA_FIM", fim);
  qryRastreamento.Abrir();
  for (qryRastreamento.Primeiro(); !qryRastreamento.Eof(); qryRastreamento.Proximo()) {
    TPontoPassagem p;
    p.Codigo = qryRastreamento.ValorCampo("CODIGO").ComoInteiro();
    p.Veiculo = veiculo;
    p.DataHora = qryRastreamento.ValorCampo("DATAHORA").ComoDecimal();
    p.Latitude = qryRastreamento.ValorCampo("LATITUDE").ComoInteiro() / 1000000.0;
    p.Longitude = qryRastreamento.ValorCampo("LONGITUDE").ComoInteiro() / 1000000.0;
    p.Parado = qryRastreamento.ValorCampo("PARADO").ComoTexto() == "T";
    // A null moving time becomes 0, the value TempoParado takes as not informed when it walks on
    // to the next point.
    p.TempoMovimento = qryRastreamento.ValorCampo("TEMPOMOVIMENTO").Nulo()
                           ? 0
                           : qryRastreamento.ValorCampo("TEMPOMOVIMENTO").ComoDecimal();
    r.push_back(p);
  }
  qryRastreamento.Fechar();
  // Preencher, Passou and the merging of tracks all assume time order. A stable sort leaves points
  // of the same instant in the order the query gave them.
  std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.DataHora < b.DataHora; });
  return r;
}

// Turns one stretch of server points into a result. The stretch supplies only the vehicle and the
// time span: the track itself is read again from the database, filled and then tested against the
// circle. A track that did not pass leaves no trace. The stretch is emptied on return, ready for
// the caller's next one.
void TfrmControlePassagem::ProcessarTrecho(std::vector<TPontoPassagem>& trecho, const std::string& identificador) {
  if (trecho.empty()) return;
  const TDateTime primeiro = trecho.front().DataHora;
  std::vector<TPontoPassagem> pontos = LerRastreamento(trecho.front().Veiculo, primeiro, trecho.back().DataHora);
  // Read before the clear below, which destroys the points it comes from.
  const int32_t veiculo = trecho.front().Veiculo;
  trecho.clear();
  passagem::Preencher(pontos, RaioPassagem);
  const auto passou = passagem::Passou(pontos, Centro, RaioPassagem);
  if (!passou) return;
  const std::string cabecalho = "Veículo <b>" + web::EscaparHTML(identificador) + "</b><br />";
  const auto linhaPassou = [](TDateTime entrada, TDateTime saida) {
    return "Passou na área entre<br /><b>" + Hora(entrada, "dd/mm hh:nn:ss") + "</b> e <b>" +
           Hora(saida, "dd/mm hh:nn:ss") + "</b>";
  };
  // Merged into the vehicle's earlier track when the fetched tracks overlap in time.
  for (auto& t : Historicos) {
    // Looks for a track of the same vehicle that reaches this stretch's start. If it ends at 10:20
    // and the stretch begins at 10:15, the points after 10:20 are appended and no new row is made;
    // had the stretch begun at 10:25, it would become a track of its own.
    if (t.Veiculo != veiculo || t.Pontos.empty() || t.Pontos.back().DataHora < primeiro) continue;
    // Copied before the loop, because appending changes what back() returns and the comparison has
    // to stay with the old end.
    const TDateTime ultimo = t.Pontos.back().DataHora;
    for (const auto& p : pontos)
      if (p.DataHora > ultimo) t.Pontos.push_back(p);
    for (cdsPassagens.Primeiro(); !cdsPassagens.Eof(); cdsPassagens.Proximo()) {
      // Finds the grid row of this track by its position in Historicos, the same number stored in
      // Index.
      if (static_cast<size_t>(cdsPassagens.ValorCampo("Index").ComoInteiro()) !=
          static_cast<size_t>(&t - &Historicos[0]))
        continue;
      // The merged row keeps its own entry time and only its end moves: 10:00 to 10:10 followed by
      // an exit at 10:30 reads 10:00 to 10:30.
      const TDateTime entrada = cdsPassagens.ValorCampo("DataHoraInicio").ComoDecimal();
      cdsPassagens.Editar();
      cdsPassagens.DefinirValor("DataHoraFim", passou->Saida);
      cdsPassagens.DefinirValor("Horario", "Entre " + Hora(entrada) + " e " + Hora(passou->Saida));
      cdsPassagens.Gravar();
      t.Html = cabecalho + linhaPassou(entrada, passou->Saida);
      break;
    }
    return;
  }
  TTrilha trilha;
  trilha.Veiculo = veiculo;
  trilha.Html = cabecalho + linhaPassou(passou->Entrada, passou->Saida);
  for (size_t i = 0; i < pontos.size(); ++i) {
    // Stops shorter than two and a half minutes are not marked on the map. The mark's text runs
    // from this point's time to the next point's, or to its own at the end of the track.
    const double parado = passagem::TempoParado(pontos, i);
    if (parado < kParadaMinima) continue;
    const TDateTime fim = i + 1 < pontos.size() ? pontos[i + 1].DataHora : pontos[i].DataHora;
    trilha.Paradas.push_back(
        {{"lat", web::SeisDecimais(pontos[i].Latitude)},
         {"lng", web::SeisDecimais(pontos[i].Longitude)},
         {"texto", "Parado de " + Hora(pontos[i].DataHora, "hh:nn:ss") + " a " + Hora(fim, "hh:nn:ss")}});
  }
  // Moved only after the stops have been collected, since this empties pontos. passou holds its
  // own copies of the times and the position.
  trilha.Pontos = std::move(pontos);
  cdsPassagens.Acrescentar();
  cdsPassagens.DefinirValor("Selecionado", "T");
  cdsPassagens.DefinirValor("Mostrando", true);
  cdsPassagens.DefinirValor("Veiculo", identificador);
  cdsPassagens.DefinirValor("Datahora", Hora(primeiro, "dd/mm hh:nn:ss"));
  // The size before the push_back at the end of this method, so the first track gets 0. The row
  // and the track have to be added together, or the numbering no longer matches.
  cdsPassagens.DefinirValor("Index", static_cast<int>(Historicos.size()));
  cdsPassagens.DefinirValor("Lat", passou->Latitude);
  cdsPassagens.DefinirValor("Lng", passou->Longitude);
  cdsPassagens.DefinirValor("DataHoraInicio", passou->Entrada);
  cdsPassagens.DefinirValor("DataHoraFim", passou->Saida);
  cdsPassagens.DefinirValor("Horario", "Entre " + Hora(passou->Entrada) + " e " + Hora(passou->Saida));
  cdsPassagens.Gravar();
  Historicos.push_back(std::move(trilha));
}

void TfrmControlePassagem::miVerificarClick() {
  // 1. The period, at most a week.
  TDateTime inicio = 0, fim = 0;
  while (true) {
    TfrmControlePassagemPeriodo d(this);
    // Opens with the last period entered. It is stored before the length check, so a period that
    // is too long comes back for correction instead of being lost.
    if (UltimoPeriodo) {
      d.SetInicio(UltimoPeriodo->first);
      d.SetFim(UltimoPeriodo->second);
    }
    if (!MostrarPeriodo(d)) return;
    inicio = *d.Inicio();
    fim = *d.Fim();
    UltimoPeriodo = std::make_pair(inicio, fim);
    // A minute's rounding of the time boxes is not a week's excess.
    if (fim - inicio > kPeriodoMaximo + 1e-9) {
      cliente::Mensagem(QStringLiteral("O período não pode ser maior que uma semana!"), this);
      continue;
    }
    break;
  }
  // Comes after the period is accepted: cancelling the dialog keeps the previous results on
  // screen.
  EsconderResultados();
  Aguarde->SetMensagem(QStringLiteral("Verificando Histórico"));
  Aguarde->Mostrar(1);
  TEsconderAguarde fecharAguarde{Aguarde};
  try {
    Aguarde->SetMensagem(QStringLiteral("Iniciando consulta..."));
    const auto t0 = std::chrono::steady_clock::now();
    // The server takes the centre in whole micro-degrees. lround is used because a product such as
    // -23550499.9999 would lose a unit if cut off.
    auto lista =
        dm_.ServidorDB().GetHistoricoVeiculo(inicio, fim, static_cast<int32_t>(std::lround(Centro.Latitude * 1e6)),
                                             static_cast<int32_t>(std::lround(Centro.Longitude * 1e6)), RaioVarredura);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    dm_.Log().Adicionar(fmt::format("TfrmControlePassagem.miVerificarClick -> Carregou históricos em {:02}.{:02}.{:03}",
                                    ms / 60000, ms / 1000 % 60, ms % 1000),
                        false, {}, stDebug);
    std::vector<TPontoPassagem> pontos;
    // A null list is treated like an empty one.
    for (int i = 0; lista && i < lista->GetCount(); ++i) {
      const auto* h = lista->GetItems(i);
      pontos.push_back({h->CODIGO, h->CODIGOVEICULO, h->DATAHORA, h->LATITUDE / 1000000.0, h->LONGITUDE / 1000000.0});
    }
    if (pontos.empty()) {
      fecharAguarde.a->Esconder();
      cliente::Mensagem(QString::fromUtf8(kNenhumVeiculo), this);
      return;
    }
    // Only the company's vehicles, beside the server's own filter.
    std::set<int32_t> daEmpresa;
    qryVeiculos.Fechar();
    qryVeiculos.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryVeiculos.Abrir();
    for (qryVeiculos.Primeiro(); !qryVeiculos.Eof(); qryVeiculos.Proximo())
      daEmpresa.insert(static_cast<int32_t>(qryVeiculos.ValorCampo("CODIGO").ComoInteiro()));
    qryVeiculos.Fechar();
    // This may leave no points at all. The loop below then does not run, ProcessarTrecho returns
    // at once on the empty stretch, and the check on Historicos reports that no vehicle passed.
    std::erase_if(pontos, [&](const TPontoPassagem& p) { return !daEmpresa.count(p.Veiculo); });

    TodosHistoricos = false;
    cdsPassagens.Primeiro();
    while (!cdsPassagens.Vazia()) cdsPassagens.Excluir();
    // Rows and tracks go together, because a row left behind would point by Index at a track of
    // the new search.
    Historicos.clear();
    ExecutarScript("mostrarResultados");
    const int total = static_cast<int>(pontos.size()) + 1;
    // The same dialog, its gauge set anew: a second Mostrar would nest, and the one Esconder at
    // the end would leave it on screen.
    Aguarde->Progresso->setMaximum(total);
    std::vector<TPontoPassagem> trecho;
    int32_t atual = 0;
    std::string identificador;
    TDateTime anterior = 0;
    for (size_t k = 0; k < pontos.size(); ++k) {
      const TPontoPassagem& p = pontos[k];
      Aguarde->SetMensagem(QStringLiteral("Carregando histórico: %1 de %2").arg(k + 1).arg(total));
      // A stretch lasts while the vehicle is the same and the gap is at most about five minutes.
      // Points of one vehicle at 10:00, 10:04 and 10:12 make two stretches: the first two
      // together, then the third, eight minutes later.
      const bool continua = !trecho.empty() && p.Veiculo == atual && p.DataHora - anterior <= kIntervaloTrecho;
      if (!continua) {
        // Must come before the vehicle and identifier are replaced, as they still describe the
        // stretch that has just ended. On the first point the stretch is empty and the call
        // returns at once.
        ProcessarTrecho(trecho, identificador);
        atual = p.Veiculo;
        identificador = Identificador(atual);
      }
      trecho.push_back(p);
      anterior = p.DataHora;
    }
    // The last stretch has no following point to close it, so it is processed here.
    ProcessarTrecho(trecho, identificador);
    if (Historicos.empty()) {
      fecharAguarde.a->Esconder();
      modeloPassagens_->Recarregar();
      cliente::Mensagem(QString::fromUtf8(kNenhumVeiculo), this);
      return;
    }
    for (size_t i = 0; i < Historicos.size(); ++i) {
      Aguarde->SetMensagem(QStringLiteral("Gerando histórico: %1 de %2").arg(i + 1).arg(Historicos.size()));
      web::GArrayLatLng a;
      for (const auto& p : Historicos[i].Pontos) a.Add(Ponto(p.Latitude, p.Longitude));
      Json trilha = Json::object();
      // Only the drawn line is simplified; Historicos keeps the full points. Tracks are sent in
      // the order of Historicos, since later calls name a track by its Index alone.
      trilha["pontos"] = a.Simplificar(3)->ToJSON();
      trilha["html"] = Historicos[i].Html;
      ExecutarScript("addHistorico", Json::array({trilha, Historicos[i].Paradas}));
    }
    gbPassagens->setTitle(QStringLiteral("%1 passagens entre %2 e %3")
                              .arg(cdsPassagens.QuantidadeRegistros())
                              .arg(Q(Hora(inicio, "dd/mm/yyyy hh:nn")), Q(Hora(fim, "dd/mm/yyyy hh:nn"))));
    gbPassagens->setVisible(true);
    ExecutarScript("setCenter", Json::array({Centro.Latitude, Centro.Longitude}));
    modeloPassagens_->Recarregar();
    cdsPassagens.Primeiro();
    ResultadosVisiveis = true;
  } catch (const std::exception& e) {
    // LerRastreamento does not close its query when reading fails, so an open one is closed here
    // before the error is reported.
    if (qryRastreamento.Ativa()) qryRastreamento.Fechar();
    dm_.Log().Adicionar("Erro em TfrmControlePassagem.miVerificarClick -> " + std::string(e.what()), false, {},
                        stError);
    fecharAguarde.a->Esconder();
    modeloPassagens_->Recarregar();
    cliente::Mensagem(QStringLiteral("Não foi possível verificar as passagens: ") + Q(e.what()), this);
  }
}

// Highlights the selected row's track, called by the timer after a row change or a click. It does
// nothing without a selection or when the track is hidden.
void TfrmControlePassagem::Destacar() {
  if (!grdPassagens->currentIndex().isValid()) return;
  modeloPassagens_->IrParaLinha(grdPassagens->currentIndex().row());
  if (!cdsPassagens.ValorCampo("Mostrando").ComoBooleano()) return;
  const int indice = static_cast<int>(cdsPassagens.ValorCampo("Index").ComoInteiro());
  // An Index outside Historicos is ignored instead of being used to read past its end.
  if (indice < 0 || static_cast<size_t>(indice) >= Historicos.size()) return;
  // Computed the first time a row is highlighted and then kept in the row. The angles come from
  // the first and last steps of the track simplified as it was for drawing, so they match the
  // drawn line's ends. A track with a single point has no direction and keeps 0 for both.
  if (cdsPassagens.ValorCampo("AnguloIni").Nulo()) {
    web::GArrayLatLng a;
    for (const auto& p : Historicos[indice].Pontos) a.Add(Ponto(p.Latitude, p.Longitude));
    auto s = a.Simplificar(3);
    int ini = 0, fim = 0;
    if (s->Count() >= 2) {
      ini = passagem::AnguloArredondado(web::Azimute(s->GetItems(0), s->GetItems(1)));
      fim = passagem::AnguloArredondado(web::Azimute(s->GetItems(s->Count() - 2), s->GetItems(s->Count() - 1)));
    }
    cdsPassagens.Editar();
    cdsPassagens.DefinirValor("AnguloIni", ini);
    cdsPassagens.DefinirValor("AnguloFim", fim);
    cdsPassagens.Gravar();
  }
  ExecutarScript("destacaHistorico", Json::array({indice,
                                                  web::PosicaoJSON(cdsPassagens.ValorCampo("Lat").ComoDecimal(),
                                                                   cdsPassagens.ValorCampo("Lng").ComoDecimal()),
                                                  std::to_string(cdsPassagens.ValorCampo("AnguloIni").ComoInteiro()),
                                                  std::to_string(cdsPassagens.ValorCampo("AnguloFim").ComoInteiro())}));
}

// ------------------------------------------------------------------ sectors and routes

void TfrmControlePassagem::CriarSubmenuTipos() {
  // Adds one submenu entry per sector type. The handler holds copies of the code and caption,
  // because the query is closed again at the end.
  qryTiposSetores.Abrir();
  for (qryTiposSetores.Primeiro(); !qryTiposSetores.Eof(); qryTiposSetores.Proximo()) {
    const std::string descricao = qryTiposSetores.ValorCampo("DESCRICAO").ComoTexto();
    const int tipo = static_cast<int>(qryTiposSetores.ValorCampo("CODIGO").ComoInteiro());
    const QString legenda = QStringLiteral("%1 %2").arg(QStringLiteral("Tipo"), Q(descricao));
    QAction* a = miMostrarSetor->addAction(legenda);
    a->setObjectName(Q("miLocalizarSetor" + web::RemoverAcentos(web::RemoverEspacos(descricao))));
    a->setData(tipo);
    connect(a, &QAction::triggered, this, [this, tipo, legenda] { LocalizarSetor(tipo, legenda); });
  }
  qryTiposSetores.Fechar();
}

// Leaves qryInfoSetor open on the sector's row, which is where callers read the fields from;
// MostrarSetor closes it when done. False means the sector was not found.
bool TfrmControlePassagem::LerInfoSetor(int codigo) {
  qryInfoSetor.Fechar();
  qryInfoSetor.DefinirParametro("CODIGOSETOR", codigo);
  qryInfoSetor.Abrir();
  return !qryInfoSetor.Vazia();
}

web::GSetor* TfrmControlePassagem::AddListaSetor(int codigo) {
  // A sector already loaded is returned as it is, without a query, so later changes to it in the
  // database do not show on this screen.
  if (auto* s = GArraySetor.BuscarCodigo(codigo)) return s;
  if (!LerInfoSetor(codigo)) return nullptr;
  const auto texto = [this](const char* campo) { return qryInfoSetor.ValorCampo(campo).ComoTexto(); };
  auto s = std::make_unique<web::GSetor>();
  s->Codigo = codigo;
  s->CodigoMacroSetor = static_cast<int32_t>(qryInfoSetor.ValorCampo("CODIGOMACROSETOR").ComoInteiro());
  s->CodigoTipo = static_cast<int32_t>(qryInfoSetor.ValorCampo("CODIGOTIPO").ComoInteiro());
  s->CodigoOperacao = static_cast<int32_t>(qryInfoSetor.ValorCampo("CODIGOOPERACAO").ComoInteiro());
  s->Apelido = texto("APELIDO");
  s->Descricao = texto("DESCRICAO");
  s->Cor = web::ColorToHTML(static_cast<web::TColor>(qryInfoSetor.ValorCampo("COR").ComoInteiro()));
  // The balloon: every data value escaped.
  const auto linha = [](const std::string& rotulo, const std::string& valor) {
    return rotulo + ": <b>" + web::EscaparHTML(valor) + "</b>";
  };
  std::string info = linha("Setor", s->Descricao) + "<br/>";
  if (!s->Apelido.empty()) info += linha("Apelido", s->Apelido) + "<br/>";
  info += linha("Macro Setor", texto("MACROSETOR")) + "<br/>";
  info += linha("Operação", texto("OPERACAO")) + "<br/>";
  info += linha("Agenda", texto("AGENDA"));
  s->Info = info;
  const std::string opcoes =
      "{fillColor:" + web::ColorToHTMLAspas(static_cast<web::TColor>(qryInfoSetor.ValorCampo("COR").ComoInteiro())) +
      ",clickable:1,add:1,strokeWeight:3}";
  qryAreasSetor.Fechar();
  qryAreasSetor.DefinirParametro("CODIGOSETOR", codigo);
  qryAreasSetor.Abrir();
  for (qryAreasSetor.Primeiro(); !qryAreasSetor.Eof(); qryAreasSetor.Proximo()) {
    // The points follow the current area row, so an area without any adds no polygon.
    if (qryAreasCoordenadas.Vazia()) continue;
    s->Areas.Add(std::make_unique<web::GPolygon>(qryAreasCoordenadas, opcoes));
  }
  qryAreasSetor.Fechar();
  // The list takes ownership, and the returned pointer is the one later found by BuscarCodigo.
  return GArraySetor.Add(std::move(s));
}

void TfrmControlePassagem::MostrarSetor(int codigo) {
  try {
    SetSetorSelecionado(codigo);
    web::GSetor* s = AddListaSetor(codigo);
    if (!s) return;
    // A sector the page already has is shown again by its code alone; otherwise its full drawing
    // is sent with the balloon text.
    if (s->Exibido) {
      ExecutarScript("showSetor", Json::array({codigo}));
    } else {
      Json j = s->ToJSON(5);
      ExecutarScript("addSetor", Json::array({std::move(j), s->Info}));
    }
    s->Visivel = true;
    // Reads the sector again because AddListaSetor may have answered from memory without running
    // the query. The query is skipped when the sector is already listed, so a sector is not
    // entered twice.
    if (!cdsSetoresSelecionados.Localizar("Codigo", {codigo}) && LerInfoSetor(codigo))
      AcrescentarSetorSelecionado(cdsSetoresSelecionados, codigo, qryInfoSetor);
    qryInfoSetor.Fechar();
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmControlePassagem.MostrarSetor -> " + std::string(e.what()), false, {}, stError);
    cliente::Mensagem(QStringLiteral("Não foi possível mostrar o setor: ") + Q(e.what()), this);
  }
}

void TfrmControlePassagem::LocalizarSetor(int tipo, const QString& legenda) {
  Aguarde->Mostrar(1);
  Aguarde->SetMensagem(QStringLiteral("Localizando Setor"));
  TEsconderAguarde fechar{Aguarde};
  try {
    auto lista =
        dm_.ServidorDB().LocalizarSetor(dm_.CodigoEmpresa(), tipo, PontoClicado.Latitude, PontoClicado.Longitude);
    // A null list counts as no sector. One sector found is shown directly; several are offered in
    // a selection dialog limited to their codes.
    const int n = lista ? lista->GetCount() : 0;
    if (n == 0) {
      fechar.a->Esconder();
      cliente::Mensagem(QStringLiteral("Nenhum setor \"%1\" neste ponto.").arg(legenda), this);
      return;
    }
    if (n == 1) {
      Aguarde->SetMensagem(QStringLiteral("Gerando Visualização"));
      MostrarSetor((*lista)[0]);
      return;
    }
    fechar.a->Esconder();
    cliente::Mensagem(QStringLiteral("Mais de um setor \"%1\" neste ponto.").arg(legenda), this);
    std::vector<int> codigos;
    for (int i = 0; i < n; ++i) {
      // Loads each candidate into GArraySetor before the dialog opens. They are not shown yet,
      // since only MostrarSetor sets Visivel.
      AddListaSetor((*lista)[i]);
      codigos.push_back((*lista)[i]);
    }
    TfrmSelecionarSetores d(this, dm_, this, cdsSetoresSelecionados);
    d.RestringirSetores(codigos);
    MostrarSelecaoSetores(d);
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmControlePassagem.LocalizarSetor -> " + std::string(e.what()), false, {}, stError);
    fechar.a->Esconder();
    cliente::Mensagem(QStringLiteral("Não foi possível localizar o setor: ") + Q(e.what()), this);
  }
}

void TfrmControlePassagem::miLocalizarSetorClick() {
  try {
    TfrmSelecionarSetores d(this, dm_, this, cdsSetoresSelecionados);
    MostrarSelecaoSetores(d);
  } catch (const std::exception& e) {
    dm_.Log().Adicionar("Erro em TfrmControlePassagem.miLocalizarSetorClick -> " + std::string(e.what()), false, {},
                        stError);
    cliente::Mensagem(QStringLiteral("Não foi possível localizar o setor: ") + Q(e.what()), this);
  }
}

// Repeats until the search finds nothing, so it does nothing for a code not in the list and would
// also remove repeated rows.
void TfrmControlePassagem::TirarSetorSelecionado(int codigo) {
  while (cdsSetoresSelecionados.Localizar("Codigo", {codigo})) cdsSetoresSelecionados.Excluir();
}

// Keeps the three records of a shown sector in step: the selection table, the object's Visivel
// flag and the page. The object itself stays loaded.
void TfrmControlePassagem::EsconderSetor(int codigo) {
  TirarSetorSelecionado(codigo);
  if (auto* s = GArraySetor.BuscarCodigo(codigo)) s->Visivel = false;
  ExecutarScript("hideSetor", Json::array({codigo}));
}

void TfrmControlePassagem::miRemoverSetorClick() {
  // Copied because the selection is reset at the end, while the code is needed throughout.
  const int codigo = SetorSelecionado;
  if (codigo == 0) return;
  EsconderSetor(codigo);
  SetoresComRotas.erase(codigo);
  SetSetorSelecionado(0);
}

void TfrmControlePassagem::miRemoverSetoresClick() {
  ExecutarScript("limparSetores");
  SetSetorSelecionado(0);
  // Goes through all loaded sectors, including hidden ones, for which removing the row and
  // clearing the flag change nothing.
  for (auto& s : GArraySetor.Itens) {
    TirarSetorSelecionado(s->Codigo);
    s->Visivel = false;
  }
  SetoresComRotas.clear();
}

void TfrmControlePassagem::miMostrarRotaClick() {
  const int setor = SetorSelecionado;
  if (setor == 0) return;
  // The item works as a switch: a sector whose routes are shown has them removed here, and
  // pmMapaPopup reads the same set to choose the caption.
  if (SetoresComRotas.count(setor)) {
    SetoresComRotas.erase(setor);
    ExecutarScript("removerRotas");
    return;
  }
  try {
    const auto rotas = EscolherRotas(this, dm_, setor, MostrarRotas);
    // No choice was made, so nothing is marked and the menu still offers to show the routes.
    if (!rotas) return;
    Aguarde->Mostrar(static_cast<int>(rotas->size()));
    Aguarde->SetMensagem(QStringLiteral("Processando"));
    TEsconderAguarde fechar{Aguarde};
    // Opened once for the sector and kept open over the loop, because AdicionarRota looks each
    // route up in it.
    qryRotas.Fechar();
    qryRotas.DefinirParametro("CODIGOSETOR", setor);
    qryRotas.Abrir();
    for (int codigo : *rotas) AdicionarRota(codigo);
    qryRotas.Fechar();
    // Reached only when all chosen routes were added. If one throws, the sector stays unmarked and
    // the menu keeps offering "Mostrar Rotas".
    SetoresComRotas.insert(setor);
  } catch (const std::exception& e) {
    if (qryRotas.Ativa()) qryRotas.Fechar();
    dm_.Log().Adicionar("Erro em TfrmControlePassagem.miMostrarRotaClick -> " + std::string(e.what()), false, {},
                        stError);
    cliente::Mensagem(QStringLiteral("Não foi possível mostrar as rotas: ") + Q(e.what()), this);
  }
}

namespace {

// Upper case by ASCII rules only: accented letters keep their case, as the labels always read.
std::string MaiusculasASCII(std::string s) {
  // The bytes of accented UTF-8 letters lie outside a to z and pass through unchanged, so
  // "Sequência" becomes "SEQUêNCIA".
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Reads the colour as a decimal number, and the whole text must be consumed: "255" gives 255,
// while "255x", an empty text or one too large for the type gives 0.
web::TColor CorDaRota(const std::string& texto) {
  try {
    size_t fim = 0;
    const long long v = std::stoll(texto, &fim);
    if (fim == texto.size()) return static_cast<web::TColor>(v);
  } catch (const std::exception&) {
  }
  return 0;
}

}  // namespace

void TfrmControlePassagem::AdicionarRota(int codigo) {
  // A route loaded before is shown again by its code, without reading its stretches and points.
  if (GArrayRota.BuscarCodigo(codigo)) {
    ExecutarScript("showRota", Json::array({codigo}));
    return;
  }
  // Also moves the master table to this route, which is what makes qryTrechos below hold its
  // stretches. A code absent from the sector's routes is ignored.
  if (!qryRotas.Localizar("CODIGO", {codigo})) return;
  auto rota = std::make_unique<web::GRota>();
  rota->Codigo = codigo;
  rota->Apelido = qryRotas.ValorCampo("APELIDO").ComoTexto();
  rota->Descricao = qryRotas.ValorCampo("DESCRICAO").ComoTexto();
  const std::string cor = web::ColorToHTMLAspas(CorDaRota(qryRotas.ValorCampo("COR").ComoTexto()));
  rota->Cor = cor;
  rota->Opcoes = "{id:" + std::to_string(codigo) + ",cor:" + cor + ",strokeColor:" + cor + ",clickable:1}";
  const auto linha = [](const std::string& rotulo, const std::string& valor) {
    return MaiusculasASCII(rotulo) + ": <b>" + web::EscaparHTML(valor) + "</b>";
  };
  Json trechos = Json::array();
  for (qryTrechos.Primeiro(); !qryTrechos.Eof(); qryTrechos.Proximo()) {
    const std::string tipo = qryTrechos.ValorCampo("TIPO").ComoTexto();
    const char* corTrecho = tipo == "DS" ? "blue" : tipo == "DN" ? "red" : "green";
    const char* nomeTipo = tipo == "DS" ? "Coleta" : tipo == "DN" ? "Deslocamento" : "Manual";
    const std::string html = linha("Rota", rota->Descricao) + "<br/>" +
                             linha("Rua", qryTrechos.ValorCampo("RUA").ComoTexto()) + "<br/>" +
                             linha("T. INÍCIO", qryTrechos.ValorCampo("TRANSVERSAL_INICIO").ComoTexto()) + "<br/>" +
                             linha("T. FIM", qryTrechos.ValorCampo("TRANSVERSAL_FIM").ComoTexto()) + "<br/>" +
                             linha("Sequência", qryTrechos.ValorCampo("SEQUENCIA").ComoTexto()) + "<br/>" +
                             linha("Tipo", MaiusculasASCII(nomeTipo)) + "<br/>" + MaiusculasASCII("Distância") +
                             ": <b>" + web::EscaparHTML(qryTrechos.ValorCampo("DISTANCIA").ComoTexto()) + " m</b>";
    web::GArrayLatLng pontos;
    for (qryPontos.Primeiro(); !qryPontos.Eof(); qryPontos.Proximo())
      pontos.Add(Ponto(qryPontos.ValorCampo("LATITUDE").ComoInteiro() / 1000000.0,
                       qryPontos.ValorCampo("LONGITUDE").ComoInteiro() / 1000000.0));
    // Add takes ownership and returns a pointer to the stored stretch, used to produce its JSON.
    // The stretch's own colour goes into its options, separate from the route's colour.
    auto* p = rota->Trechos.Add(std::make_unique<web::GPolyline>(
        std::move(pontos), "{id:" + std::to_string(codigo) + ",strokeColor:\"" + corTrecho + "\",clickable:1}"));
    Json j = p->ToJSON(0);
    // The balloon travels inside the stretch's own JSON object, so each stretch of the route has
    // its own text.
    j["html"] = html;
    trechos.push_back(std::move(j));
  }
  GArrayRota.Add(std::move(rota));
  ExecutarScript("addRota", Json::array({codigo, std::move(trechos)}));
}

void TfrmControlePassagem::ImprimirTelaClick() { web::PreVisualizarImpressao(this, wbMapa); }

void RegistrarTelaControlePassagem(TdmPrincipal& dm) {
  // The factory function can outlive the module; the QPointer becomes null when it is destroyed,
  // and the test below then yields no screen. The same happens while nobody is logged in, so
  // callers must expect null.
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmControlePassagem", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    return new TfrmControlePassagem(dono, *modulo);
  });
}

}  // namespace cliente
