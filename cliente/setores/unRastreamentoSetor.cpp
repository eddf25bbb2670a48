/*
 * Runs the tracking window of one sector: its areas and vehicles on a map page, with a grid below
 * that lists either the vehicles or the alarms under treatment. The constructor builds widgets and
 * menus; the first showing runs Montar, which reads the data, and AtivarBrowser draws it once the
 * page reports ready. After that, pushed updates change the vehicle table, the marker list and the
 * page together, and page calls go through ExecJS. The table cdsVeiculos is shared by nearly
 * everything, and its current row decides whose alarms, chat or activities are meant. The flag
 * gradeAlarmes_ tells which model the grid holds, and TratandoAlarmes whether a treatment is
 * running. Server waits in the alarm methods keep handling window messages, so those methods check
 * that the window still exists before touching it again.
 */
#include "cliente/setores/unRastreamentoSetor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QLineEdit>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "cliente/rastreio/unChat.h"
#include "cliente/rastreio/unHistoricosMapa.h"
#include "cliente/rastreio/unJustificativaAlarme.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/gis/unGisVisualizarRotas.h"
#include "cliente/rastreio/uLogradouroEndereco.h"
#include "cliente/rastreio/uQueimaCorredor.h"
#include "cliente/setores/uSetoresMapa.h"
#include "cliente/rastreio/unCalculoViagens.h"
#include "cliente/rastreio/unFiltrarHistorico.h"
#include "cliente/rastreio/unVerificarCumprimentoSetor.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "contrato/ServidorDataBase_Async.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

using tabelas::DefCampo;
using tabelas::Tabela;
using tabelas::TipoCampo;
using tabelas::Valor;
using Json = nlohmann::ordered_json;
namespace sdb = ServidorDataBase_Intf;
namespace sda = ServidorDataBase_Async;

// Static, so the last filter chosen is shared by every window of this class and kept until the
// program ends. actVisualizarPontosParadaExecute offers it as the starting value and compares the
// new choice with it.
TfrmRastreamentoSetor::TFiltroParada TfrmRastreamentoSetor::FiltroParadas;

namespace {

// The system's dark shadow colour, the colour of a sector whose last vehicle left.
constexpr web::TColor kCorExecutado = static_cast<web::TColor>(0xFF000015);
// Doubles as a marker: actTratarAlarmesExecute writes it into LOGRADOURO and grdSetoresCellClick
// looks up a street while the row still holds exactly this text. Both sides have to go on using
// the same constant.
const char* const kCliqueLogradouro = "Clique aqui para ver o logradouro.";

// Builds one field definition. A size of zero leaves the size the definition starts with, and the
// format is taken over only together with a caption: Campo("Latitude", D) sets just name and type,
// and a format passed without a caption would be dropped.
DefCampo Campo(const char* nome, TipoCampo tipo, int tamanho = 0, const char* rotulo = nullptr,
               const char* formato = "") {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  if (tamanho) c.Tamanho = tamanho;
  if (rotulo) {
    c.Rotulo = rotulo;
    c.Formato = formato;
  }
  return c;
}

// Layout of the local vehicle table. The names are keys used as plain text elsewhere
// (AdicionarVeiculo, the update methods, TModeloVeiculos, kColunasVeiculos), so a rename here has
// to be carried to all of them; the compiler will not notice a mismatch.
std::vector<DefCampo> CamposVeiculos() {
  constexpr auto T = TipoCampo::Texto, I = TipoCampo::Inteiro, D = TipoCampo::Decimal, DH = TipoCampo::DataHora;
  return {Campo("Status", T, 64, "Status"),
          Campo("UltimaAtividade", DH, 0, "Última Atividade", "dd/mm hh:nn"),
          Campo("Controle", T, 32, "Controle"),
          Campo("CodigoVeiculo", I),
          Campo("CodigoDispositivo", I),
          Campo("Identificador", T, 10, "Veículo"),
          Campo("Placa", T, 10, "Placa"),
          Campo("Alarmes", T, 32, "Alarmes"),
          Campo("Ignicao", T, 32, "Ignição"),
          Campo("DataHora", DH, 0, "Último Periódico", "dd/mm hh:nn"),
          Campo("Latitude", D),
          Campo("Longitude", D),
          Campo("CorStatus", I),
          Campo("CorHTML", T, 10),
          Campo("NrAlarmes", I),
          Campo("Conexao", T, 32),
          Campo("Logradouro", T, 64),
          Campo("NomeMotorista", T, 250, "Motorista"),
          Campo("Concluido", D, 0, "% Concluído", "0.00")};
}

// The fields shown at first, with the sector screen's column caption each follows.
struct TColunaVeiculo {
  // Field name as in CamposVeiculos. Montar skips an entry whose name the model does not find, so
  // a typing error shows up as a column that stays hidden.
  const char* Campo;
  const char* Legenda;  // nullptr: always shown
};
// Montar hides every column first and then goes through this list, so a field absent from it, such
// as Latitude or CorStatus, stays hidden whatever the user's columns are.
constexpr TColunaVeiculo kColunasVeiculos[] = {{"Status", "Status"},
                                               {"UltimaAtividade", "Última Atividade"},
                                               {"Controle", "Controle"},
                                               {"Identificador", nullptr},
                                               {"Placa", "Placa"},
                                               {"Alarmes", "Alarmes"},
                                               {"Ignicao", "Ignição"},
                                               {"DataHora", "Último Periódico"},
                                               {"NomeMotorista", "Motorista"},
                                               {"Concluido", "% Concluído"}};

// The grid's vehicle and alarm colours (BGR colour numbers as the rows hold them).
QColor CorBGR(int64_t cor) {
  // The lowest byte is red, the next green, the third blue, and the top byte is ignored. 0x0000FF
  // gives (255, 0, 0), red; 0x0080FF gives (255, 128, 0), orange.
  const auto c = static_cast<uint32_t>(cor);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Adds only the colours of the Ignicao and Status cells. The text and the other cells come from
// the base model.
class TModeloVeiculos final : public ModeloTabela {
public:
  using ModeloTabela::ModeloTabela;
  QVariant data(const QModelIndex& i, int papel) const override {
    if (papel != Qt::BackgroundRole && papel != Qt::ForegroundRole) return ModeloTabela::data(i, papel);
    const QString campo = Campo(i.column());
    if (campo != "Ignicao" && campo != "Status") return ModeloTabela::data(i, papel);
    if (papel == Qt::ForegroundRole) return QColor(Qt::black);
    // Model rows count from zero and table records from one, hence the plus one. ValorNaLinha
    // reads the wanted record by number.
    const Valor& v = Tabela().ValorNaLinha(i.row() + 1, Tabela().IndiceCampo(campo.toStdString()));
    if (campo == "Ignicao") {
      const std::string t = v.Nulo() ? std::string() : v.ComoTexto();
      // The match is on the exact words that AtualizarIgnicaoVeiculo or the opener's row supplied:
      // Desligada is red, Ligada green, and a null or any other text grey.
      return t == "Desligada" ? CorBGR(0x0000FF) : t == "Ligada" ? CorBGR(0x008000) : CorBGR(0x808080);
    }
    const Valor& cor = Tabela().ValorNaLinha(i.row() + 1, Tabela().IndiceCampo("CorStatus"));
    const int64_t c = cor.Nulo() ? 0 : cor.ComoInteiro();
    // Zero stands for no colour here, so a null or zero CorStatus paints grey and not black, which
    // would hide the black text set above.
    return c == 0 ? CorBGR(0x808080) : CorBGR(c);
  }
};

// Shows the numeric alarm level as a word and a background colour; the other columns pass straight
// through to the base model.
class TModeloAlarmes final : public ModeloTabela {
public:
  using ModeloTabela::ModeloTabela;
  QVariant data(const QModelIndex& i, int papel) const override {
    const QString campo = Campo(i.column());
    if (campo != "NIVEL_ALARME") return ModeloTabela::data(i, papel);
    const Valor& v = Tabela().ValorNaLinha(i.row() + 1, Tabela().IndiceCampo("NIVEL_ALARME"));
    const int64_t n = v.Nulo() ? 0 : v.ComoInteiro();
    if (papel == Qt::DisplayRole) return TfrmRastreamentoSetor::TextoNivel(n);
    if (papel == Qt::BackgroundRole) {
      // Level 10 is yellow, 20 orange and 30 red. Another level falls through to the base model's
      // own background.
      if (n == 10) return CorBGR(0x00FFFF);
      if (n == 20) return CorBGR(0x0080FF);
      if (n == 30) return CorBGR(0x0000FF);
    }
    return ModeloTabela::data(i, papel);
  }
};

// A label and its value as the balloons write them (the value escaped).
std::string Linha(const char* rotulo, const std::string& valor) {
  // The value is escaped but the label goes in as it stands, so callers pass fixed text as the
  // label and data as the value.
  return std::string(rotulo) + ": <b>" + web::EscaparHTML(valor) + "</b><br/>";
}

// Letters a to z upper-cased, every other character as it is (accented ones stay lower-case).
std::string MaiusculasAscii(std::string s) {
  // Works byte by byte on UTF-8 text. The bytes of an accented letter lie outside a to z and pass
  // untouched, so "Distância" becomes "DISTâNCIA".
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Reads the current row. A field that does not exist and a null both come back as an empty string,
// so a caller cannot tell them apart but needs no check of its own.
std::string Texto(const Tabela& t, const char* campo) {
  const int i = t.IndiceCampo(campo);
  return i < 0 || t.ValorCampo(i).Nulo() ? std::string() : t.ValorCampo(i).ComoTexto();
}

// A route's colour as the page takes it: a quoted HTML colour of the stored one, black when it
// holds no colour.
std::string CorRota(const Valor& v) {
  // The result carries its own quotation marks because MostrarRota and the page take the colour as
  // a quoted literal. Null takes this exit before any parsing.
  if (v.Nulo()) return "\"#000000\"";
  std::string s = v.ComoTexto();
  try {
    // Text made up of digits and minus signs is read as a colour number, anything else as an HTML
    // colour: "255" goes the first way and "#FF0000" the second. Empty text also goes the second
    // way.
    if (!s.empty() && s.find_first_not_of("-0123456789") == std::string::npos)
      return web::ColorToHTMLAspas(static_cast<web::TColor>(std::stoll(s)));
    return web::ColorToHTMLAspas(web::HTMLToColor(s));
  } catch (const std::exception&) {
    // A number too large for stoll, a lone minus sign or a text the HTML conversion rejects with
    // an exception ends here, so a bad stored colour cannot stop the route from being drawn.
    return "\"#000000\"";
  }
}

// A wait for an answer of the channel's own call (Pronta) as the bounded wait takes it.
struct TEsperaChamada {
  // Held by reference: the call has to outlive this object. In actTratarAlarmeExecute it is a
  // local declared before the wait, which satisfies that.
  const remoto::ChamadaAssincrona& chamada;
  std::chrono::milliseconds limite;
  bool AnswerReceived() const { return chamada.Pronta(); }
  std::chrono::milliseconds RequestTimeout() const { return limite; }
};

}  // namespace

// Builds the window without reading the sector. The sector code, colour, situation and vehicles
// are dynamic properties that have to be set between construction and the first showing, when
// Montar reads them. The dialogs are stored as replaceable functions, so their callers work with a
// result and do not depend on a real dialog.
TfrmRastreamentoSetor::TfrmRastreamentoSetor(QWidget* dono, TdmPrincipal& dm)
    : TfrmRastreamentoWeb(dono, dm, "frmRastreamentoSetor", QStringLiteral("TfrmRastreamentoSetor")) {
  setProperty("Tag", 122);
  abridor_ = dono;
  // One map page: the switch between the map kinds is not offered here.
  btTrocaMapa->hide();

  grbGrid = new QGroupBox(this);
  grbGrid->setObjectName("grbGrid");
  auto* l = new QVBoxLayout(grbGrid);
  l->setContentsMargins(2, 2, 2, 2);
  grdSetores = new QTableView(grbGrid);
  grdSetores->setObjectName("grdSetores");
  grdSetores->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdSetores->setSelectionMode(QAbstractItemView::SingleSelection);
  grdSetores->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdSetores->verticalHeader()->hide();
  grdSetores->setContextMenuPolicy(Qt::CustomContextMenu);
  l->addWidget(grdSetores);
  Divisor = DividirAbaixoDoMapa(grbGrid);
  // Hidden until there is a vehicle to list; AjustarGrade shows it.
  grbGrid->hide();

  pnlSituacao = new QWidget(this);
  pnlSituacao->setObjectName("pnlSituacao");
  auto* ls = new QHBoxLayout(pnlSituacao);
  ls->setContentsMargins(4, 0, 4, 0);
  lblSituacao = new QLabel(QStringLiteral("AGUARDANDO"), pnlSituacao);
  lblSituacao->setObjectName("lblSituacao");
  ls->addWidget(lblSituacao);
  BarraStatus->addWidget(pnlSituacao);
  pnlSituacao->hide();
  btnAdicionarChat = new QPushButton(QStringLiteral("C H A T"), this);
  btnAdicionarChat->setObjectName("btnAdicionarChat");
  btnTratarAlarmes = new QPushButton(QStringLiteral("Tratar Alarmes"), this);
  btnTratarAlarmes->setObjectName("btnTratarAlarmes");
  BarraStatus->addPermanentWidget(btnAdicionarChat);
  BarraStatus->addPermanentWidget(btnTratarAlarmes);
  btnAdicionarChat->hide();
  btnTratarAlarmes->hide();
  actChat = new QAction(QStringLiteral("C H A T"), this);
  // The chat with the current row's vehicle, in the session's chat window; off without one.
  const bool comChat = LigarAcaoChat(actChat, dm_, [this]() -> int32_t {
    // Zero means no current vehicle. The function is kept by the action and evaluated later, so
    // the chat follows whichever row is current at that moment.
    return cdsVeiculos.Vazia() ? 0 : static_cast<int32_t>(cdsVeiculos.ValorCampo("CodigoVeiculo").ComoInteiro());
  });
  actChat->setEnabled(comChat);
  btnAdicionarChat->setEnabled(comChat);
  // The button triggers the action, so both share one path and one handler.
  connect(btnAdicionarChat, &QPushButton::clicked, actChat, &QAction::trigger);
  connect(btnTratarAlarmes, &QPushButton::clicked, this, [this] { actTratarAlarmesExecute(); });

  // The map menu: the base's tools under "Ferramentas" and "Remover", then the screen's items.
  const auto etiquetar = [](QAction* a, int tag) { a->setProperty("Tag", tag); };
  // They replace the base's own two submenus (which also hold "Imprimir Tela"), not sit beside them.
  for (QAction* a : pmMenu->actions())
    if (a->objectName() == "miFerramentas" || a->objectName() == "miRemover") pmMenu->removeAction(a);
  miFerramentas = new QMenu(QStringLiteral("Ferramentas"), this);
  // Tag holds the number of the right that AplicarPermissoesMenu asks for. Two entries may share a
  // number: this submenu and "Remover" carry the same one, so a single right shows or hides both.
  miFerramentas->menuAction()->setProperty("Tag", 188);
  auto* miRotear = miFerramentas->addMenu(QStringLiteral("Rotear"));
  miRotear->menuAction()->setProperty("Tag", 189);
  miRotear->addAction(actMarcarPontoPartida);
  miRotear->addAction(actMarcarPontoChegada);
  miFerramentas->addAction(actGeocode);
  etiquetar(actGeocode, 190);
  miFerramentas->addAction(actMedirDistancia);
  etiquetar(actMedirDistancia, 191);
  miFerramentas->addAction(actLocalizarEndereco);
  etiquetar(actLocalizarEndereco, 192);
  miRemover = new QMenu(QStringLiteral("Remover"), this);
  miRemover->menuAction()->setProperty("Tag", 188);
  miRemover->addAction(actRemoverRota);
  etiquetar(actRemoverRota, 189);
  miRemover->addAction(actRemoverDistancias);
  etiquetar(actRemoverDistancias, 191);
  miRemover->addAction(actRemoverEnderecos);
  etiquetar(actRemoverEnderecos, 192);
  // Both submenus are inserted before the same entry, which puts them on top in the order of the
  // calls: Ferramentas, then Remover. On an empty menu the pointer is null and Qt appends them.
  QAction* primeiro = pmMenu->actions().isEmpty() ? nullptr : pmMenu->actions().front();
  pmMenu->insertMenu(primeiro, miFerramentas);
  pmMenu->insertMenu(primeiro, miRemover);
  pmMenu->addSeparator();
  miMostrarRota = pmMenu->addAction(QStringLiteral("Mostrar Rota"));
  etiquetar(miMostrarRota, 130);
  connect(miMostrarRota, &QAction::triggered, this, [this] { actMostrarEsconderRotaExecute(); });
  miHistorico = pmMenu->addMenu(QStringLiteral("Histórico do Rastreamento"));
  miHistorico->menuAction()->setProperty("Tag", 131);
  Completo1 = miHistorico->addAction(QStringLiteral("Completo"));
  etiquetar(Completo1, 132);
  SomenteemColeta1 = miHistorico->addAction(QStringLiteral("Somente em Coleta"));
  etiquetar(SomenteemColeta1, 133);
  connect(Completo1, &QAction::triggered, this, [this] { actRastreamentoCompletoExecute(); });
  connect(SomenteemColeta1, &QAction::triggered, this, [this] { actRastreamentoColetaExecute(); });
  miVerificarCumprimento = pmMenu->addAction(QStringLiteral("Verificar Cumprimento"));
  etiquetar(miVerificarCumprimento, 134);
  connect(miVerificarCumprimento, &QAction::triggered, this, [this] { actVerificarCumprimentoExecute(); });

  PopupMenuAtalho = new QMenu(this);
  actAtividades = PopupMenuAtalho->addAction(QStringLiteral("Atividades"));
  actAtividades->setShortcut(Qt::Key_F8);
  // The shortcut works while the focus is in this window or one of its children, so several open
  // sector windows do not compete for F8.
  actAtividades->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // A shortcut only reacts when its action belongs to a widget; being listed in the popup menu
  // alone would not give this window the key.
  addAction(actAtividades);
  connect(actAtividades, &QAction::triggered, this, [this] { actAtividadesExecute(); });
  // This menu and the next take the place of pmMenu while a history or a check is on the map.
  // DefinirMenus swaps them in, and the leave actions put pmMenu back.
  pmModoHistorico = new QMenu(this);
  miVisualizarPontosParada = pmModoHistorico->addAction(QStringLiteral("Visualizar Pontos de Parada"));
  miSairModoHistorico = pmModoHistorico->addAction(QStringLiteral("Sair do Modo Historico"));
  connect(miVisualizarPontosParada, &QAction::triggered, this, [this] { actVisualizarPontosParadaExecute(); });
  connect(miSairModoHistorico, &QAction::triggered, this, [this] { actSairModoHistoricoExecute(); });
  pmModoPacman = new QMenu(this);
  miSairModoPacman = pmModoPacman->addAction(QStringLiteral("Sair do Modo Pacman"));
  connect(miSairModoPacman, &QAction::triggered, this, [this] { actSairModoPacmanExecute(); });
  pmAlarmes = new QMenu(this);
  miValidarAlarme = pmAlarmes->addAction(QStringLiteral("Validar Alarme"));
  miValidarTodosAlarmes = pmAlarmes->addAction(QStringLiteral("Validar Todos Alarmes"));
  pmAlarmes->addSeparator();
  miInvalidarAlarme = pmAlarmes->addAction(QStringLiteral("Invalidar Alarme"));
  miInvalidarTodosAlarmes = pmAlarmes->addAction(QStringLiteral("Invalidar Todos Alarmes"));
  pmAlarmes->addSeparator();
  miPararTratamento = pmAlarmes->addAction(QStringLiteral("Parar Tratamento"));
  connect(pmAlarmes, &QMenu::aboutToShow, this, [this] {
    miInvalidarAlarme->setVisible(false);
    miInvalidarTodosAlarmes->setVisible(false);
  });
  // Makes a handler that records the status letter first and then runs the action, because both
  // treatment methods read StatusTratamento when they call the server. Validating and invalidating
  // thus share the same two methods.
  const auto status = [this](const char* s, void (TfrmRastreamentoSetor::*acao)()) {
    return [this, s, acao] {
      StatusTratamento = s;
      (this->*acao)();
    };
  };
  connect(miValidarAlarme, &QAction::triggered, this, status("F", &TfrmRastreamentoSetor::actTratarAlarmeExecute));
  connect(miValidarTodosAlarmes, &QAction::triggered, this,
          status("F", &TfrmRastreamentoSetor::actTratarTodosAlarmesExecute));
  connect(miInvalidarAlarme, &QAction::triggered, this, status("I", &TfrmRastreamentoSetor::actTratarAlarmeExecute));
  connect(miInvalidarTodosAlarmes, &QAction::triggered, this,
          status("I", &TfrmRastreamentoSetor::actTratarTodosAlarmesExecute));
  connect(miPararTratamento, &QAction::triggered, this, [this] { actTratarAlarmesExecute(); });
  connect(grdSetores, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The alarm grid has a fixed menu. The vehicle grid takes the one in its "Menu" property,
    // which DefinirMenus changes with the mode; a null there means that no menu opens.
    QMenu* m = gradeAlarmes_ ? pmAlarmes : grdSetores->property("Menu").value<QMenu*>();
    if (m) m->popup(grdSetores->viewport()->mapToGlobal(p));
  });
  grdSetores->setProperty("Menu", QVariant::fromValue(PopupMenuAtalho));
  connect(grdSetores, &QTableView::doubleClicked, this, [this] { grdSetoresDblClick(); });
  connect(grdSetores, &QTableView::clicked, this, [this](const QModelIndex& i) { grdSetoresCellClick(i.row()); });

  tmrMaximize = new QTimer(this);
  tmrMaximize->setInterval(10);
  // Fires once, shortly after the first showing, so the window is maximised from the event loop
  // and not from inside its own show event.
  tmrMaximize->setSingleShot(true);
  connect(tmrMaximize, &QTimer::timeout, this, [this] { tmrMaximizeTimer(); });

  // FormCreate: the menu by the user's rights.
  AplicarPermissoesMenu(pmMenu);
  // Local tables, filled by this class and not from a query. cdsVeiculos must exist before Montar
  // attaches a model to it and adds the vehicles.
  cdsVeiculos.CriarLocal(CamposVeiculos());
  cdsVisitados.CriarLocal({Campo("Codigo", TipoCampo::Inteiro)});
  // Index by code for the visited set, which the corridor check fills and consults.
  cdsVisitados.AdicionarIndice("IndexCodigo", "Codigo");

  // Returns nothing when the user cancels, and the callers then leave the alarms untouched. The
  // callers also accept an empty function and treat it as a cancel.
  Justificar = [this](const QString& descricao) -> std::optional<TJustificativa> {
    alarmes::TFrmJustificativaAlarme d(this);
    d.edtDescricao->setText(descricao);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return TJustificativa{d.GetDescricao(), d.GetObservacao()};
  };
  EscolherDia = [this](TDateTime sugerido) -> std::optional<TDateTime> {
    auto* d = new setores::TfrmVerificarCumprimentoSetor(this, dm_.RemoteAdapterDB());
    // The global points at the dialog just while it is open. It is cleared after the deletion so
    // that nobody finds a dangling pointer.
    setores::frmVerificarCumprimentoSetor = d;
    // Day zero of TDateTime is 30 December 1899. A suggestion of 45000.75 is cut to 45000 and
    // gives 15 March 2023.
    d->edtDate->setDate(QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(sugerido))));
    std::optional<TDateTime> r;
    // The date has to be read before the dialog is deleted below.
    if (d->exec() == QDialog::Accepted) r = d->GetData();
    delete d;
    setores::frmVerificarCumprimentoSetor = nullptr;
    return r;
  };
  // The cast is unchecked: whoever calls this must pass a QDialog.
  MostrarEscolhaRotas = [](QWidget& d) { return static_cast<QDialog&>(d).exec() == QDialog::Accepted; };
  FiltrarParadas = [this](const TFiltroParada& atual) -> std::optional<TFiltroParada> {
    setores::TfrmFiltrarHistoricoPontosParada d(this);
    d.SetTempoParada(atual.Tempo);
    // Button 0 stands for ">" and button 1 for the other operator. The null check covers a group
    // without that button.
    if (auto* b = d.RgOperador->button(atual.Operador == ">" ? 0 : 1)) b->setChecked(true);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return TFiltroParada{d.GetTempoParada(), d.GetOperador()};
  };
}

// The grid is a child widget and is destroyed by the base class, after the model members have
// gone. Taking the model off first keeps the grid from holding a destroyed one, and disconnecting
// the timer keeps a late tick from reaching a half-destroyed window.
TfrmRastreamentoSetor::~TfrmRastreamentoSetor() {
  grdSetores->setModel(nullptr);
  tmrMaximize->disconnect(this);
}

// Asks the opener for the list interface. Null is a normal answer, when the opener is not such a
// list, and callers have to provide a way to go on without it.
setores::IListaSetores* TfrmRastreamentoSetor::Setores() const {
  return dynamic_cast<setores::IListaSetores*>(abridor_.data());
}

// Without a list as opener there is nothing to restrict, so the column counts as allowed.
bool TfrmRastreamentoSetor::ColunaPermitida(const char* rotulo) const {
  setores::IListaSetores* s = Setores();
  return !s || s->ColunaVisivel(rotulo);
}

// Walks the menu and its submenus. An entry without a Tag reads as zero and stays available. A
// refused entry is hidden and also disabled, so a shortcut cannot reach it. Entries added after
// the call are not checked.
void TfrmRastreamentoSetor::AplicarPermissoesMenu(QMenu* menu) {
  for (QAction* a : menu->actions()) {
    const int tag = a->property("Tag").toInt();
    const bool pode = tag == 0 || dm_.VerificarPermissao(tag);
    a->setVisible(pode);
    a->setEnabled(pode);
    if (a->menu()) AplicarPermissoesMenu(a->menu());
  }
}

// The arguments form a JSON array in the order of the page function's parameters. The signal goes
// out even when the page is not active, so a listener can see calls that the page itself does not
// receive.
void TfrmRastreamentoSetor::ExecJS(const QString& funcao, const Json& argumentos) {
  emit scriptEnviado(funcao, QString::fromStdString(argumentos.dump()));
  if (PaginaAtiva()) ExecJSBrowser(funcao, argumentos);
}

// ------------------------------------------------------------------ construction

void TfrmRastreamentoSetor::showEvent(QShowEvent* e) {
  // Show events come again whenever the window is shown again, so the data is built for the first
  // one alone. The flag is set before Montar runs: a failure is logged and not repeated, and the
  // window still opens.
  if (!montado_) {
    montado_ = true;
    try {
      Montar();
    } catch (const std::exception& x) {
      Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.Create -> ") + x.what()));
    }
    tmrMaximize->start();
  }
  TfrmRastreamentoWeb::showEvent(e);
}

// Reads the properties, then the sector's record, its areas and its vehicles. The order matters:
// the rights are settled before vehicles are added, because SetSituacao depends on them, and the
// grid's model exists before AjustarGrade has rows to show.
void TfrmRastreamentoSetor::Montar() {
  CodigoSetor = property("CodigoSetor").toInt();
  const int operacao = property("CodigoOperacao").toInt();
  Setor.Cor = Setor.CorAtual = property("Cor").toString().toStdString();
  Situacao = property("Situacao").toString().toStdString();
  const QVariantList niveis = property("NiveisCompressao").toList();
  // At most four levels are taken. With a shorter list, the remaining positions keep the values
  // they already had.
  for (int i = 0; i < 4 && i < niveis.size(); ++i) NiveisCompressao[i] = niveis[i].toInt();
  setores::IListaSetores* opener = Setores();
  if (opener) direitoCores_ = opener->DireitoCores();
  situacaoPermitida_ = ColunaPermitida("Situação");
  // Four steps, matched by the four calls of Incrementar below. The gauge is not closed here but
  // in AtivarBrowser, once the map has been drawn.
  Aguarde->Mostrar(4);

  qryInfoSetor = std::make_unique<Tabela>("RastreamentoSetor.InfoSetor", dm_.RemoteAdapterDB());
  qryInfoSetor->DefinirParametro("CODIGOSETOR", CodigoSetor);
  qryInfoSetor->DefinirParametro("CODIGOOPERACAO", operacao);
  qryInfoSetor->Abrir();
  const Tabela& info = *qryInfoSetor;
  Aguarde->SetMensagem(QString::fromStdString(fmt::format("Abrindo Setor: {}", Texto(info, "DESCRICAO"))));
  // The operation is taken from the record that was read and not from the property used as the
  // query's parameter. An empty result or a null gives zero, and the later alarm calls use this
  // value.
  CodigoOperacaoSetor = static_cast<int32_t>(
      info.Vazia() || info.ValorCampo("CODIGOOPERACAO").Nulo() ? 0 : info.ValorCampo("CODIGOOPERACAO").ComoInteiro());
  CodigoOperacao = CodigoOperacaoSetor;
  const auto inteiro = [&](const char* c) {
    return static_cast<int32_t>(info.Vazia() || info.ValorCampo(c).Nulo() ? 0 : info.ValorCampo(c).ComoInteiro());
  };
  Setor.Codigo = CodigoSetor;
  Setor.CodigoMacroSetor = inteiro("CODIGOMACROSETOR");
  Setor.CodigoTipo = inteiro("CODIGOTIPO");
  Setor.CodigoOperacao = CodigoOperacaoSetor;
  Setor.Apelido = Texto(info, "APELIDO");
  Setor.Descricao = Texto(info, "DESCRICAO");
  // The text is assembled as escaped markup, ready for the page. The Apelido line is left out when
  // there is none, and the last line is written by hand because Linha would add a trailing break.
  Setor.Info = Linha("Setor", Setor.Descricao) + (Setor.Apelido.empty() ? "" : Linha("Apelido", Setor.Apelido)) +
               Linha("Macro Setor", Texto(info, "MACROSETOR")) + Linha("Agenda", Texto(info, "AGENDA")) +
               "Operação: <b>" + web::EscaparHTML(Texto(info, "OPERACAO")) + "</b>";
  Aguarde->Incrementar();

  // The polygons: the opener's own of the sector (copied, so a reload of the opener leaves this
  // screen's intact), else the sector's areas read here.
  const setores::TSetorMapa* s = opener ? opener->SetorNoMapa(CodigoSetor) : nullptr;
  if (s && s->Objeto.Areas.Count() > 0) {
    for (const auto& a : s->Objeto.Areas.Itens) {
      // New polygon objects are made from the points and owned by Setor, with the colour this
      // window was given.
      auto p = std::make_unique<web::GPolygon>(a->Pontos, setores::OpcoesPoligono(Setor.Cor));
      Setor.Areas.Add(std::move(p));
    }
  } else {
    Tabela areas("RastreamentoSetores.SetoresAtivos.Areas", dm_.RemoteAdapterDB());
    Tabela coordenadas("RastreamentoSetores.SetoresAtivos.Areas.Coordenadas", dm_.RemoteAdapterDB());
    // Ties the coordinates to the current area, so LerAreas sees the points of the area it stands
    // on. The link is made before the areas are opened.
    coordenadas.DefinirMestre(areas, "CODIGO", "CODIGOAREA");
    areas.DefinirParametro("CODIGOSETOR", CodigoSetor);
    areas.Abrir();
    setores::LerAreas(Setor, areas, coordenadas, setores::OpcoesPoligono(Setor.Cor));
  }
  Aguarde->Incrementar();
  setWindowTitle(QString::fromStdString(Setor.Descricao));
  // Without the right the panel keeps the hidden state the constructor gave it, and SetSituacao
  // will not show it either.
  if (situacaoPermitida_) {
    if (Situacao.empty()) {
      pnlSituacao->hide();
    } else {
      lblSituacao->setText(QString::fromStdString(Situacao));
      pnlSituacao->show();
    }
  }
  mVeiculos_ = std::make_unique<TModeloVeiculos>(cdsVeiculos);
  grdSetores->setModel(mVeiculos_.get());
  for (int c = 0; c < mVeiculos_->columnCount(); ++c) grdSetores->setColumnHidden(c, true);
  for (const auto& col : kColunasVeiculos) {
    const int c = mVeiculos_->Coluna(QString::fromUtf8(col.Campo));
    // A column follows the visibility of the opener's column with the same caption: Placa is
    // hidden when the opener hides its Placa. Identificador has no caption in the list and is
    // shown in all cases.
    if (c >= 0) grdSetores->setColumnHidden(c, col.Legenda && !ColunaPermitida(col.Legenda));
  }
  Aguarde->Incrementar();

  // The vehicles the opener handed, each with a copy of its marker.
  if (opener) {
    // This is the opener's own table, by reference. Its position and filter are saved here and put
    // back after the loop, or the opener's grid would jump or show other rows.
    Tabela& linhas = opener->LinhasSetores();
    const tabelas::Marcador atual = linhas.MarcadorAtual();
    const bool filtrado = linhas.Filtrado();
    // The filter is lifted so that a vehicle the opener currently filters out can still be found
    // and added.
    linhas.DefinirFiltrado(false);
    for (const QVariant& v : property("Veiculos").toList()) {
      const web::TVeiculoGoogle* m = opener->VeiculoNoMapa(v.toInt());
      // A vehicle needs both a marker and a row for this sector; with either missing it is
      // skipped. Localizar also leaves the table on the row that AdicionarVeiculo copies from.
      if (!m || !linhas.Localizar("CodigoSetor;CodigoVeiculo", {Valor(CodigoSetor), Valor(v.toInt())})) continue;
      AdicionarVeiculo(linhas, m->Clone());
    }
    linhas.DefinirFiltrado(filtrado);
    // The filter goes back before the position, so the bookmark is used on the same view in which
    // it was taken.
    linhas.IrParaMarcador(atual);
  }
  Aguarde->Incrementar();
}

void TfrmRastreamentoSetor::tmrMaximizeTimer() {
  // A window placed inside a parent keeps the size given there; a free one is maximised.
  if (!parentWidget() || !qobject_cast<QWidget*>(parentWidget())) showMaximized();
  if (!cdsVeiculos.Vazia()) {
    btnAdicionarChat->show();
    btnTratarAlarmes->show();
  }
}

// Called when the page reports ready. Everything added up to now is drawn here in one go, and the
// bounds are sent first so that the map is already placed when the markers arrive.
void TfrmRastreamentoSetor::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  paginaCarregada_ = tipo;
  // The map is drawn once per showing, whatever page reports follow.
  if (inicializando_) return;
  inicializando_ = true;
  try {
    // Starts empty and grows with the sector's bounds and every vehicle's position, so a vehicle
    // outside its sector is in view as well. If nothing extends it, no zoom is sent.
    web::GBounds b;
    if (auto sb = Setor.GetBounds()) b = *sb;
    for (int i = 0; i < Veiculos.Count(); ++i)
      b.ExtendCoordenadas(Veiculos.GetItem(i)->Latitude, Veiculos.GetItem(i)->Longitude);
    if (!b.Vazio()) ExecJS("zoomBounds", Json::array({b.ToJSON()}));
    for (int i = 0; i < Veiculos.Count(); ++i) {
      web::TVeiculoGoogle* m = Veiculos.GetItem(i);
      ExecJS("addVeiculo", Json::array({m->ToJSON()}));
      m->Exibido = true;
    }
    Json niveis = Json::array();
    // The sector is turned into JSON once per compression level, and addSetor receives the results
    // as one array in the order of NiveisCompressao.
    for (int n : NiveisCompressao) niveis.push_back(Setor.ToJSON(n));
    ExecJS("addSetor", Json::array({niveis, Setor.Info}));
    // Setor.CorAtual can already differ from Setor.Cor, since updates may have arrived before the
    // page was ready.
    ExecJS("alterarCorSetor", Json::array({CodigoSetor, Setor.CorAtual, true}));
    ExecJS("setorSelecionado", Json::array({CodigoSetor}));
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.AtivarBrowser -> ") + e.what()));
  }
  Aguarde->Fechar();
  // Set last, also after a logged error. Until then AdicionarVeiculo sends no marker, because the
  // loop above draws what is in the list; from now on it sends each new vehicle by itself. This
  // keeps a vehicle from being drawn twice.
  mapaPronto_ = true;
}

void TfrmRastreamentoSetor::FalhouBrowser(const QString& tipo) { TfrmRastreamentoWeb::FalhouBrowser(tipo); }

// The opener answers when it can. Otherwise the text built in Montar is returned for this sector's
// code and an empty text for any other code.
QFuture<QString> TfrmRastreamentoSetor::GetInfoSetor(int codigo) {
  if (setores::IListaSetores* s = Setores()) return s->GetInfoSetor(codigo);
  return QtFuture::makeReadyFuture(codigo == CodigoSetor ? QString::fromStdString(Setor.Info) : QString());
}

QFuture<QString> TfrmRastreamentoSetor::GetInfoVeiculo(int codigo) {
  if (setores::IListaSetores* s = Setores()) return s->GetInfoVeiculo(codigo);
  return QtFuture::makeReadyFuture(QString());
}

// ------------------------------------------------------------------ vehicles

QString TfrmRastreamentoSetor::TituloGrade() const {
  // One vehicle gives "1 Veículo Ativo", three give "3 Veículos Ativos".
  const int n = cdsVeiculos.QuantidadeRegistros();
  return n == 1 ? QStringLiteral("1 Veículo Ativo") : QString::fromStdString(fmt::format("{} Veículos Ativos", n));
}

// Fits the vehicle grid to its rows and updates title and buttons. It belongs to the vehicle view;
// callers skip it while the alarms are shown, since it would undo the height and title that
// MostrarAlarmes has set.
void TfrmRastreamentoSetor::AjustarGrade() {
  const int n = cdsVeiculos.QuantidadeRegistros();
  grbGrid->setVisible(n > 0);
  // The height is 43 pixels plus 22 for each vehicle, so three vehicles give 109. Equal minimum
  // and maximum fix it.
  grbGrid->setMinimumHeight(n * 22 + 43);
  grbGrid->setMaximumHeight(n * 22 + 43);
  grbGrid->setTitle(TituloGrade());
  if (Divisor) {
    // With a fixed height there is nothing to drag, so the handle between map and grid is hidden.
    // MostrarAlarmes shows it again.
    Divisor->handle(1)->setVisible(false);
    // The map takes the rest: the grid's pane is the box's height.
    Divisor->setSizes({std::max(0, Divisor->height() - (n * 22 + 43)), n * 22 + 43});
  }
  btnTratarAlarmes->setVisible(n > 0);
  btnAdicionarChat->setVisible(n > 0);
}

void TfrmRastreamentoSetor::AdicionarVeiculo(const Tabela& linha, std::unique_ptr<web::TVeiculoGoogle> marcador) {
  // Takes ownership of the marker. A null marker or a vehicle already listed ends here, so
  // repeated pushes for the same vehicle do not make a second row. The row passed as linha must be
  // the vehicle's own.
  if (!marcador || CodigosVeiculos.Exist(marcador->Codigo)) return;
  try {
    // Created with the first vehicle and reused afterwards, also by actTratarAlarmesExecute.
    if (!ServidorAlarme) ServidorAlarme = sda::CoServidorAlarme_Async::Create(dm_.CanalTCP_DB());
    // The code is read before the marker is moved into the list; afterwards the pointer is empty,
    // which is also why the marker is looked up again.
    const int32_t codigo = marcador->Codigo;
    web::TVeiculoGoogle* m = Veiculos.Buscar(codigo);
    if (!m) {
      Veiculos.Add(std::move(marcador));
      m = Veiculos.Buscar(codigo);
    }
    CodigosVeiculos.Add(codigo);
    const tabelas::Marcador atual = cdsVeiculos.MarcadorAtual();
    // Noted before the append, which moves the current row. In a table that had rows, the user's
    // row is restored; in an empty one, the new vehicle stays current.
    const bool vazia = cdsVeiculos.Vazia();
    cdsVeiculos.Acrescentar();
    const auto copiar = [&](const char* para, const char* de) {
      const int i = linha.IndiceCampo(de);
      // A source field that is missing or null leaves the destination null and raises nothing.
      // Several names differ on the two sides: DataHora comes from DataHoraVeiculo and CorStatus
      // from CorAtual.
      if (i >= 0 && !linha.ValorCampo(i).Nulo()) cdsVeiculos.DefinirValor(para, linha.ValorCampo(i));
    };
    copiar("Status", "Status");
    copiar("UltimaAtividade", "UltimoEvento");
    copiar("Controle", "Controle");
    cdsVeiculos.DefinirValor("CodigoVeiculo", codigo);
    copiar("CodigoDispositivo", "CodigoDispositivo");
    copiar("Identificador", "Identificador");
    copiar("Placa", "Placa");
    copiar("Alarmes", "Alarmes");
    copiar("Ignicao", "StatusIgnicao");
    copiar("DataHora", "DataHoraVeiculo");
    copiar("Latitude", "Latitude");
    copiar("Longitude", "Longitude");
    copiar("CorStatus", "CorAtual");
    copiar("CorHTML", "CorSetor");
    copiar("NrAlarmes", "NrAlarmes");
    copiar("Logradouro", "Logradouro");
    copiar("NomeMotorista", "NomeMotorista");
    copiar("Concluido", "Concluído");
    cdsVeiculos.Gravar();
    if (!vazia) cdsVeiculos.IrParaMarcador(atual);
    // While the alarms are shown the vehicle model is left alone. MostrarAlarmes(false) reloads it
    // and adjusts the grid when the treatment ends.
    if (!gradeAlarmes_ && mVeiculos_) mVeiculos_->Recarregar();
    if (!gradeAlarmes_) AjustarGrade();
    // A vehicle that starts after the map was drawn shows on it too.
    if (mapaPronto_ && m) {
      ExecJS("addVeiculo", Json::array({m->ToJSON()}));
      m->Exibido = true;
    }
    SetSituacao("ATIVO");
  } catch (const std::exception& e) {
    // An error between append and post would leave the table in insert mode, and later updates
    // would then work on the unfinished row. Cancelling brings it back to browsing.
    if (cdsVeiculos.Estado() != tabelas::EstadoTabela::Navegacao) cdsVeiculos.Cancelar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.AdicionarVeiculo -> ") + e.what()));
  }
}

// The reverse of AdicionarVeiculo: row, code, marker and page marker go together. A code that is
// not listed changes nothing.
void TfrmRastreamentoSetor::RemoverVeiculo(int32_t codigo) {
  try {
    const tabelas::Marcador atual = cdsVeiculos.MarcadorAtual();
    if (!cdsVeiculos.Localizar("CodigoVeiculo", {Valor(codigo)})) return;
    cdsVeiculos.Excluir();
    cdsVeiculos.IrParaMarcador(atual);
    // The screen forgets the vehicle: a later start of the sector adds it again.
    CodigosVeiculos.Remover(codigo);
    // The marker leaves the list as well, so the bounds, the double click and the position updates
    // no longer find the vehicle.
    Veiculos.Delete(codigo);
    if (!gradeAlarmes_ && mVeiculos_) mVeiculos_->Recarregar();
    if (!gradeAlarmes_) AjustarGrade();
    ExecJS("removerVeiculo", Json::array({codigo}));
    if (cdsVeiculos.Vazia()) {
      btnTratarAlarmes->hide();
      btnAdicionarChat->hide();
      SetSituacao("EXECUTADO");
      // The situation changes for everyone, subject to its own right, but the sector is recoloured
      // just for users with the right to colours.
      if (direitoCores_) {
        Setor.CorAtual = web::ColorToHTMLAspas(kCorExecutado);
        ExecJS("alterarCorSetor", Json::array({CodigoSetor, Setor.CorAtual, true}));
      }
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.RemoverVeiculo -> ") + e.what()));
  }
}

void TfrmRastreamentoSetor::AtualizarPosicaoVeiculo(int32_t codigo, const web::GLatLng& p, TDateTime dataHora,
                                                    web::TColor cor) {
  // Kept outside the try block because the position is put back after the catch, whether or not
  // the update succeeded.
  const tabelas::Marcador atual = cdsVeiculos.MarcadorAtual();
  try {
    if (!cdsVeiculos.Localizar("CodigoVeiculo", {Valor(codigo)})) return;
    const std::string html = web::ColorToHTMLAspas(cor);
    cdsVeiculos.Editar();
    // The colour arrives with the position. Row and page are told about it only when it differs
    // from the sector's present colour, so a normal stream of positions does not repaint the
    // sector.
    if (html != Setor.CorAtual) {
      Setor.CorAtual = html;
      cdsVeiculos.DefinirValor("CorStatus", static_cast<int64_t>(cor));
      if (direitoCores_) ExecJS("alterarCorSetor", Json::array({CodigoSetor, html, true}));
    }
    // Every position is the row's last periodic.
    cdsVeiculos.DefinirValor("DataHora", dataHora);
    cdsVeiculos.DefinirValor("Latitude", p.Latitude);
    cdsVeiculos.DefinirValor("Longitude", p.Longitude);
    cdsVeiculos.Gravar();
    // The marker object is kept in step with the row: AtivarBrowser draws from it and the double
    // click centres the map on it.
    if (web::TVeiculoGoogle* m = Veiculos.Buscar(codigo)) {
      m->Latitude = p.Latitude;
      m->Longitude = p.Longitude;
      m->DataHora = dataHora;
    }
    ExecJS("atualizarVeiculo", Json::array({codigo, web::PosicaoJSON(p.Latitude, p.Longitude)}));
  } catch (const std::exception& e) {
    if (cdsVeiculos.Estado() != tabelas::EstadoTabela::Navegacao) cdsVeiculos.Cancelar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.AtualizarPosicaoVeiculo -> ") + e.what()));
  }
  cdsVeiculos.IrParaMarcador(atual);
  // No row was added or removed, so a repaint is enough: the cells are read from the table again
  // through the model.
  if (!gradeAlarmes_ && mVeiculos_) grdSetores->viewport()->update();
}

// Sets a vehicle's state and colour. The row takes the colour in every case, while the sector
// takes it when it differs, so the sector shows the colour of the latest change among its
// vehicles.
void TfrmRastreamentoSetor::AtualizarStatusVeiculo(int32_t codigo, web::TColor cor, const std::string& status) {
  const tabelas::Marcador atual = cdsVeiculos.MarcadorAtual();
  try {
    if (!cdsVeiculos.Localizar("CodigoVeiculo", {Valor(codigo)})) return;
    cdsVeiculos.Editar();
    cdsVeiculos.DefinirValor("CorStatus", static_cast<int64_t>(cor));
    cdsVeiculos.DefinirValor("Status", status);
    cdsVeiculos.Gravar();
    const std::string html = web::ColorToHTMLAspas(cor);
    if (html != Setor.CorAtual) {
      // Remembered even without the right to colours; that right decides just whether the page is
      // told.
      Setor.CorAtual = html;
      if (direitoCores_) ExecJS("alterarCorSetor", Json::array({CodigoSetor, html, true}));
    }
  } catch (const std::exception& e) {
    if (cdsVeiculos.Estado() != tabelas::EstadoTabela::Navegacao) cdsVeiculos.Cancelar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.AtualizarStatusVeiculo -> ") + e.what()));
  }
  cdsVeiculos.IrParaMarcador(atual);
  if (!gradeAlarmes_ && mVeiculos_) mVeiculos_->Recarregar();
}

// The text is stored as it comes, and TModeloVeiculos colours the cell by its exact wording. For
// an unknown vehicle nothing is written.
void TfrmRastreamentoSetor::AtualizarIgnicaoVeiculo(int32_t codigo, const std::string& texto) {
  const tabelas::Marcador atual = cdsVeiculos.MarcadorAtual();
  if (cdsVeiculos.Localizar("CodigoVeiculo", {Valor(codigo)})) {
    cdsVeiculos.Editar();
    cdsVeiculos.DefinirValor("Ignicao", texto);
    cdsVeiculos.Gravar();
  }
  cdsVeiculos.IrParaMarcador(atual);
  if (!gradeAlarmes_ && mVeiculos_) mVeiculos_->Recarregar();
}

// NrAlarmes is more than a display value: actTratarAlarmesExecute refuses to start a treatment
// when it is null or not above zero. The treatment methods therefore lower it as alarms are
// finalised.
void TfrmRastreamentoSetor::AtualizarAlarmesVeiculo(int32_t codigo, int64_t numero, const std::string& texto) {
  const tabelas::Marcador atual = cdsVeiculos.MarcadorAtual();
  if (cdsVeiculos.Localizar("CodigoVeiculo", {Valor(codigo)})) {
    cdsVeiculos.Editar();
    cdsVeiculos.DefinirValor("NrAlarmes", numero);
    cdsVeiculos.DefinirValor("Alarmes", texto);
    cdsVeiculos.Gravar();
  }
  cdsVeiculos.IrParaMarcador(atual);
  if (!gradeAlarmes_ && mVeiculos_) mVeiculos_->Recarregar();
}

void TfrmRastreamentoSetor::SetSituacao(const std::string& texto) {
  // Without the right to the column nothing changes, not even the stored Situacao.
  if (!situacaoPermitida_) return;
  Situacao = texto;
  lblSituacao->setText(QString::fromStdString(texto));
  pnlSituacao->show();
}

// ------------------------------------------------------------------ routes

std::string TfrmRastreamentoSetor::InfoTrecho(const std::string& rota, const std::string& rua,
                                              const std::string& inicio, const std::string& fim, int64_t sequencia,
                                              const std::string& tipo, int64_t distancia) {
  // Same shape as Linha but with the label in capitals through MaiusculasAscii, so "Rota" becomes
  // "ROTA" and "Sequência" becomes "SEQUêNCIA".
  const auto linha = [](const char* rotulo, const std::string& valor) {
    return MaiusculasAscii(rotulo) + ": <b>" + web::EscaparHTML(valor) + "</b><br/>";
  };
  // DN is worded Deslocamento and DS Coleta; any other type, including an empty one, is Manual.
  // MostrarRota picks the line colour by the same three cases.
  const std::string palavra = tipo == "DN" ? "Deslocamento" : tipo == "DS" ? "Coleta" : "Manual";
  return linha("Rota", rota) + linha("Rua", rua) + linha("T. Início", inicio) + linha("T. Fim", fim) +
         linha("Sequência", std::to_string(sequencia)) + linha("Tipo", MaiusculasAscii(palavra)) +
         MaiusculasAscii("Distância") + ": <b>" + std::to_string(distancia) + " m</b>";
}

// A toggle. Hiding needs no question; showing asks for the routes first, and a cancel leaves state
// and menu text as they were.
void TfrmRastreamentoSetor::actMostrarEsconderRotaExecute() {
  try {
    if (RotasVisiveis) {
      RotasVisiveis = false;
      ExecJS("removerRotas", Json::array({CodigoSetor}));
      ExecJS("alterarCorSetor", Json::array({CodigoSetor, Setor.CorAtual, true}));
      // Just the list of shown routes is emptied. The loaded ones stay in Rotas, so showing them
      // again costs no query.
      RotasExibidas.clear();
      miMostrarRota->setText(QStringLiteral("Mostrar Rota"));
      return;
    }
    // None ticked is a choice here: nothing is drawn and the routes count as shown.
    const auto escolhidas = EscolherRotas(
        this, dm_, CodigoSetor,
        [this](TfrmGisVisualizarRotas& d) { return MostrarEscolhaRotas ? MostrarEscolhaRotas(d) : false; }, true);
    if (!escolhidas) return;
    Aguarde->Mostrar(static_cast<int>(escolhidas->size()));
    // Opened once for all chosen routes; MostrarRota moves its current row to the route it needs.
    Tabela rotas("Gis.Setores.Rotas", dm_.RemoteAdapterDB());
    rotas.DefinirParametro("CODIGOSETOR", CodigoSetor);
    rotas.Abrir();
    for (int r : *escolhidas) MostrarRota(r, rotas);
    ExecJS("setorClickable", Json::array({0}));
    RotasVisiveis = true;
    miMostrarRota->setText(QStringLiteral("Esconder Rota"));
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.actMostrarEsconderRotaExecute -> ") +
                               e.what()));
  }
  Aguarde->Fechar();
}

void TfrmRastreamentoSetor::MostrarRota(int32_t rota, Tabela& rotas) {
  // Already on the map: a route chosen twice is drawn once.
  if (std::find(RotasExibidas.begin(), RotasExibidas.end(), rota) != RotasExibidas.end()) return;
  // Loaded earlier and then hidden. The page still has it and is asked to show it, without reading
  // segments and points again.
  if (Rotas.BuscarCodigo(rota)) {
    Aguarde->SetMensagem(QStringLiteral("Processando"));
    ExecJS("showRota", Json::array({rota}));
    RotasExibidas.push_back(rota);
    return;
  }
  // A chosen code that the sector's routes do not contain is skipped silently.
  if (!rotas.Localizar("CODIGO", {Valor(rota)})) return;
  auto g = std::make_unique<web::GRota>();
  g->Codigo = rota;
  g->Apelido = Texto(rotas, "APELIDO");
  g->Descricao = Texto(rotas, "DESCRICAO");
  g->Cor = CorRota(rotas.ValorCampo("COR"));
  Tabela trechos("Gis.Setores.Rotas.Trechos", dm_.RemoteAdapterDB());
  trechos.DefinirParametro("CODIGOROTA", rota);
  trechos.Abrir();
  for (trechos.Primeiro(); !trechos.Eof(); trechos.Proximo()) {
    const std::string tipo = Texto(trechos, "TIPO");
    const auto inteiro = [&](const char* c) {
      return trechos.ValorCampo(c).Nulo() ? int64_t{0} : trechos.ValorCampo(c).ComoInteiro();
    };
    const std::string info =
        InfoTrecho(g->Descricao, Texto(trechos, "RUA"), Texto(trechos, "TRANSVERSAL_INICIO"),
                   Texto(trechos, "TRANSVERSAL_FIM"), inteiro("SEQUENCIA"), tipo, inteiro("DISTANCIA"));
    // The quotation marks are part of the value, because it is pasted into the option text below.
    // DN is red, DS blue and the rest green.
    const char* traco = tipo == "DN" ? "\"red\"" : tipo == "DS" ? "\"blue\"" : "\"green\"";
    Tabela pontos("Gis.Setores.Rotas.Trechos.Pontos", dm_.RemoteAdapterDB());
    pontos.DefinirParametro("CODIGOTRECHO", trechos.ValorCampo("CODIGO"));
    pontos.Abrir();
    // The doubled braces are how fmt writes a single brace. For route 12 of type DS the text
    // begins with id:12 and holds strokeColor:"blue". The POLYLINE names stay as words, to be
    // resolved by the page.
    auto linha = std::make_unique<web::GPolyline>(
        web::GArrayLatLng(), fmt::format("{{id:{},zIndex: POLYLINE_ZINDEX, geodesic: POLYLINE_GEODESIC,strokeColor:{},"
                                         "clickable:1}}",
                                         rota, traco));
    for (pontos.Primeiro(); !pontos.Eof(); pontos.Proximo()) {
      web::GLatLng p;
      // Coordinates are stored as whole millionths of a degree: 12345678 becomes 12.345678.
      web::SetarGLatLng(p, pontos.ValorCampo("LATITUDE").ComoInteiro() / 1e6,
                        pontos.ValorCampo("LONGITUDE").ComoInteiro() / 1e6);
      linha->Pontos.Add(p);
    }
    Json j = linha->ToJSON(0);
    // The balloon goes as a JSON text; its values were escaped.
    j["html"] = info;
    ExecJS("addTrecho", Json::array({j}));
    // Lets the window handle its messages between segments, so a long route does not freeze it.
    // Other events of the window can therefore run in the middle of this loop.
    QCoreApplication::processEvents();
    // Moved into the route after its JSON has been taken; the pointer is empty from here on.
    g->Trechos.Add(std::move(linha));
  }
  // Registered once all segments have been sent. If a query fails halfway, the route is not in
  // Rotas, and the next attempt loads it anew instead of taking it for complete.
  Rotas.Add(std::move(g));
  RotasExibidas.push_back(rota);
  ExecJS("addRotaSetor", Json::array({rota}));
}

// ------------------------------------------------------------------ grid and the rest

void TfrmRastreamentoSetor::grdSetoresDblClick() {
  // In the alarm view the clicked row is an alarm, so cdsVeiculos would give the wrong subject for
  // it.
  if (gradeAlarmes_ || cdsVeiculos.Vazia()) return;
  if (web::TVeiculoGoogle* m =
          Veiculos.Buscar(static_cast<int32_t>(cdsVeiculos.ValorCampo("CodigoVeiculo").ComoInteiro())))
    ExecJS("setCenter", Json::array({web::SeisDecimais(m->Latitude), web::SeisDecimais(m->Longitude)}));
}

void TfrmRastreamentoSetor::actAtividadesExecute() {
  if (gradeAlarmes_ || cdsVeiculos.Vazia()) return;
  // Created by class name. A null result means it could not be created, and the action ends
  // quietly.
  TfrmFormSkin* dialogo = TfrmFormSkinMDI::Criar("TfrmSetoresAtividades", this);
  if (!dialogo) return;
  // The dialog gets its vehicle through properties, so they have to be set before exec.
  dialogo->setProperty("CodigoVeiculo", static_cast<int>(cdsVeiculos.ValorCampo("CodigoVeiculo").ComoInteiro()));
  dialogo->setProperty("Veiculo", QString::fromStdString(Texto(cdsVeiculos, "Placa")));
  dialogo->setProperty("Controle", QString::fromStdString(Texto(cdsVeiculos, "Controle")));
  try {
    dialogo->exec();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.actAtividadesExecute -> ") + e.what()));
  }
  delete dialogo;
  // Sent after the dialog has ended, also after a logged error, so that the point left by
  // PlotarAtividade goes with it.
  ExecJS("esconderAtividade");
}

void TfrmRastreamentoSetor::PlotarAtividade(double latitude, double longitude, const std::string& balao) {
  ExecJS("plotarAtividade", Json::array({web::PosicaoJSON(latitude, longitude), balao}));
}

// Centres first and then sets a fixed close zoom, unlike the double click on a vehicle, which
// leaves the zoom alone.
void TfrmRastreamentoSetor::CentralizarAtividade(double latitude, double longitude) {
  ExecJS("setCenter", Json::array({web::SeisDecimais(latitude), web::SeisDecimais(longitude)}));
  ExecJS("setZoom", Json::array({17}));
}

void TfrmRastreamentoSetor::DefinirMenus(QMenu* menu, bool grade) {
  // The map's menu changes in every case, the grid's when grade is true. MostrarAlarmes passes
  // false, because the grid's menu handler already picks pmAlarmes from gradeAlarmes_.
  SetPopupMenuMapas(menu);
  if (grade) grdSetores->setProperty("Menu", QVariant::fromValue(menu));
}

// ------------------------------------------------------------------ close

void TfrmRastreamentoSetor::AoFechar() {
  try {
    if (TratandoAlarmes) {
      // The reservation is given back while cdsVeiculos still has its current row, which names the
      // vehicle and unit to release. The flag is lowered afterwards, so AtualizarResumoAlarmes
      // reports the alarms as pending.
      LiberarAlarmes();
      TratandoAlarmes = false;
    }
    AtualizarResumoAlarmes();
    tmrMaximize->stop();
    Historicos.Itens.clear();
    Setor.Codigos1.Clear();
    Setor.Codigos2.Clear();
    Setor.Codigos3.Clear();
    Setor.Rotas.Itens.clear();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.FormClose.") + e.what()));
  }
  try {
    // The grid lets go of its model first, then the model goes, then the table it reads. Another
    // order would leave one of them pointing at a destroyed object. The separate try block makes
    // this cleanup run even when the release above failed.
    grdSetores->setModel(nullptr);
    mAlarmes_.reset();
    qryAlarmes.reset();
    qryPacmanSetor.reset();
    if (qryInfoSetor) qryInfoSetor->Fechar();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.FormClose(parte2).") + e.what()));
  }
  TfrmRastreamentoWeb::AoFechar();
}

// ------------------------------------------------------------------ history

std::string TfrmRastreamentoSetor::CorHistorico(int indice) {
  static const char* const kPaleta[] = {"red",     "blue",    "green", "#FF69B4", "#00FFFF",
                                        "#7CFC00", "#FFA500", "black", "yellow",  "#666666"};
  // Indexes outside 0 to 9 are pulled to the nearest end: 12 gets the last colour of the list and
  // a negative one gets red.
  const int i = std::clamp(indice, 0, 9);
  return std::string("{add:0,clickable:1, zIndex: POLYLINE_ZINDEX, geodesic: POLYLINE_GEODESIC,strokeColor:\"") +
         kPaleta[i] + "\"}";
}

std::optional<TDateTime> TfrmRastreamentoSetor::Dia() {
  // Today without the time of day, used when there is no list as opener. Otherwise the day the
  // opener follows is suggested, counted in days from 30 December 1899.
  TDateTime sugerido = std::floor(plataforma::Agora());
  if (setores::IListaSetores* s = Setores()) sugerido = QDate(1899, 12, 30).daysTo(s->DiaSeguido());
  return EscolherDia ? EscolherDia(sugerido) : std::nullopt;
}

template <class Lista>
void TfrmRastreamentoSetor::AdicionarTrilhas(const Lista& lista, const std::string& nome) {
  for (int32_t i = 0; i < lista.GetCount(); ++i) {
    const auto* v = lista.GetItems(i);
    // A vehicle without points adds no track. Its list index is skipped too, so the i passed below
    // can run ahead of the number of tracks stored.
    if (!v || v->GetRastreamento().GetCount() == 0) continue;
    // A new calculator for each vehicle, so nothing carries over from one to the next. Its result
    // goes into Historicos, which EnviarHistoricos then sends.
    setores::TFrmCalculoViagens calculo(dm_.RemoteAdapterDB());
    calculo.AdicionarPontosHistoricoSetores(v->GetRastreamento(), &Historicos, dm_.CodigoUsuario(), v->CodigoVeiculo,
                                            CodigoOperacaoSetor, v->Identificador, i, nome);
  }
}

// Sends the stored tracks to the page. The position in Historicos is the key on both sides: the
// page passes it back to GetInfoHistorico, so the list must not be reordered while the tracks are
// shown.
void TfrmRastreamentoSetor::EnviarHistoricos(bool paradas) {
  // Null when the session's correction object is of another kind; the helpers below receive it as
  // it is.
  const auto* areas = dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao());
  for (int i = 0; i < Historicos.Count(); ++i) {
    web::GHistorico* h = Historicos.GetItem(i);
    h->Opcoes = CorHistorico(i);
    // The page function takes its arguments by position: index, legend, the parts made from the
    // track, then two flags. Their order here is part of the contract with the page.
    Json args = Json::array({i, LegendaHistorico(*h)});
    for (auto& a : HistoricoToString(*h, areas)) args.push_back(a);
    args.push_back(false);
    args.push_back(true);
    ExecJS("addHistorico", args);
    if (paradas) {
      // The stops use the same index as their track, which lets alterarPontosParada replace them
      // later.
      Json p = Json::array({i});
      for (auto& a : ParadasToString(h->Paradas.get(), areas)) p.push_back(a);
      ExecJS("addParadas", p);
    }
  }
}

// Shows a past day's whole tracks with activities and stops. The server is asked after the day has
// been chosen, and a cancel leaves the map untouched.
void TfrmRastreamentoSetor::actRastreamentoCompletoExecute() {
  const auto dia = Dia();
  if (!dia) return;
  Aguarde->Mostrar(0);
  Aguarde->SetMensagem(QStringLiteral("Buscando Histórico do Setor"));
  try {
    auto lista = dm_.ServidorRelatorio().GetRastreamentoCompleto(CodigoSetor, *dia);
    // No list at all means that no vehicle ran the sector on that day.
    if (!lista) {
      Aguarde->Fechar();
      cliente::Mensagem(QStringLiteral("Nenhum veículo executou este setor neste dia."), this);
      return;
    }
    DefinirMenus(pmModoHistorico, true);
    web::GBounds b;
    // The view starts from the sector's own bounds and is widened by every point, so tracks that
    // leave the sector are still in sight.
    if (auto s = Setor.GetBounds()) b = *s;
    for (int32_t i = 0; i < lista->GetCount(); ++i) {
      const auto& pontos = lista->GetItems(i)->GetRastreamento();
      for (int32_t k = 0; k < pontos.GetCount(); ++k)
        b.ExtendCoordenadas(pontos.GetItems(k)->Latitude / 1e6, pontos.GetItems(k)->Longitude / 1e6);
    }
    if (b.Vazio()) {
      Aguarde->Fechar();
      cliente::Mensagem(QStringLiteral("Nenhum histórico encontrado no período."), this);
      return;
    }
    ExecJS("zoomBounds", Json::array({b.ToJSON()}));
    if (RotasVisiveis) ExecJS("mostrarRotaVsHistorico", Json::array({CodigoSetor}));
    // Tracks of an earlier query are dropped first, so the indexes start again at zero and match
    // what is sent below.
    Historicos.Itens.clear();
    for (int32_t i = 0; i < lista->GetCount(); ++i) {
      const sdb::TRastreamentoCompleto* v = lista->GetItems(i);
      if (!v || v->GetRastreamento().GetCount() == 0) continue;
      {
        setores::TFrmCalculoViagens calculo(dm_.RemoteAdapterDB());
        calculo.AdicionarPontosHistoricoSetores(v->GetRastreamento(), &Historicos, dm_.CodigoUsuario(),
                                                v->CodigoVeiculo, CodigoOperacaoSetor, v->Identificador, i,
                                                "HistCompleto");
      }
      const auto& atividades = v->GetAtividades();
      for (int32_t k = 0; k < atividades.GetCount(); ++k) {
        const sdb::TAtividade* a = atividades.GetItems(k);
        // The escaped pieces make up the balloon; the plain description goes along as a separate
        // argument.
        const std::string info = Linha("Veículo", v->Identificador) + Linha("Atividade", a->Descricao) +
                                 Linha("Data Hora", plataforma::FormatarDataHora("dd/mm hh:nn:ss", a->DataHora));
        ExecJS("addAtividade",
               Json::array({web::PosicaoJSON(a->Latitude / 1e6, a->Longitude / 1e6), info, a->Descricao}));
      }
    }
    EnviarHistoricos(true);
    ModoHistorico = true;
    // Remembered so that actSairModoHistoricoExecute knows there are stops to take off the page.
    ParadasAtividades = true;
    ExecJS("mostrarPainelViagens");
    ExecJS("setorClickable", Json::array({0}));
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.actRastreamentoCompletoExecute -> ") +
                               e.what()));
    cliente::Mensagem(QString::fromUtf8(e.what()), this);
  }
  Aguarde->Fechar();
}

// Like the complete history, but with the points recorded while collecting and without activity
// markers.
void TfrmRastreamentoSetor::actRastreamentoColetaExecute() {
  const auto dia = Dia();
  if (!dia) return;
  Aguarde->Mostrar(0);
  Aguarde->SetMensagem(QStringLiteral("Buscando Histórico do Setor"));
  try {
    auto lista = dm_.ServidorRelatorio().GetRastreamentoEmColeta(CodigoSetor, *dia);
    // Both a missing list and one without vehicles count as nobody having run the sector.
    if (!lista || lista->GetCount() == 0) {
      Aguarde->Fechar();
      cliente::Mensagem(QStringLiteral("Nenhum veículo executou este setor neste dia."), this);
      return;
    }
    DefinirMenus(pmModoHistorico, true);
    web::GBounds b;
    if (auto s = Setor.GetBounds()) b = *s;
    for (int32_t i = 0; i < lista->GetCount(); ++i) {
      const auto& pontos = lista->GetItems(i)->GetRastreamento();
      for (int32_t k = 0; k < pontos.GetCount(); ++k)
        b.ExtendCoordenadas(pontos.GetItems(k)->Latitude / 1e6, pontos.GetItems(k)->Longitude / 1e6);
    }
    if (!b.Vazio()) ExecJS("zoomBounds", Json::array({b.ToJSON()}));
    if (RotasVisiveis) ExecJS("mostrarRotaVsHistorico", Json::array({CodigoSetor}));
    Historicos.Itens.clear();
    AdicionarTrilhas(*lista, "Coleta");
    EnviarHistoricos(true);
    ModoHistorico = true;
    ParadasAtividades = true;
    ExecJS("mostrarPainelViagens");
    ExecJS("setorClickable", Json::array({0}));
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.actRastreamentoColetaExecute -> ") +
                               e.what()));
    cliente::Mensagem(QString::fromUtf8(e.what()), this);
  }
  Aguarde->Fechar();
}

// Compares the day's collection tracks with the chosen routes and shows the result as pacman
// points. Each way out, including a cancel and an error, closes the log entry opened at the start,
// so a new early return has to do so too.
void TfrmRastreamentoSetor::actVerificarCumprimentoExecute() {
  const auto inicio = std::chrono::steady_clock::now();
  dm_.Log().InicioProcedimento("TfrmRastreamentoSetor.VerificarCumprimento", false);
  try {
    // Routes and day are both asked before the server is called, so giving up at either question
    // costs no query.
    const auto rotas = EscolherRotas(this, dm_, CodigoSetor, [this](TfrmGisVisualizarRotas& d) {
      return MostrarEscolhaRotas ? MostrarEscolhaRotas(d) : false;
    });
    if (!rotas) {
      dm_.Log().TerminoProcedimento(false);
      return;
    }
    const auto dia = Dia();
    if (!dia) {
      dm_.Log().TerminoProcedimento(false);
      return;
    }
    Aguarde->Mostrar(0);
    Aguarde->SetMensagem(QStringLiteral("Buscando Histórico do Setor"));
    auto lista = dm_.ServidorRelatorio().GetRastreamentoEmColeta(CodigoSetor, *dia);
    if (!lista) {
      Aguarde->Fechar();
      cliente::Mensagem(QStringLiteral("Nenhum veículo executou este setor neste dia."), this);
      dm_.Log().TerminoProcedimento(false);
      return;
    }
    DefinirMenus(pmModoPacman, true);
    if (auto s = Setor.GetBounds()) ExecJS("zoomBounds", Json::array({s->ToJSON()}));
    Historicos.Itens.clear();
    AdicionarTrilhas(*lista, "Cumprimento");
    EnviarHistoricos(false);
    ModoHistorico = true;
    ExecJS("mostrarPainelViagens");
    Aguarde->SetMensagem(QStringLiteral("Verificando Histórico"));
    std::vector<const web::GArrayLatLng*> trilhas;
    // These are pointers into Historicos. The list must keep its contents until the last corridor
    // has been checked.
    for (int i = 0; i < Historicos.Count(); ++i) trilhas.push_back(&Historicos.GetItem(i)->Pontos);
    const int64_t passos = setores::PassosTrilhas(trilhas);
    // The gauge gets the steps of all tracks times the number of routes: 5000 steps and three
    // routes make 15000. The cap keeps the product within an int.
    Aguarde->Mostrar(static_cast<int>(std::min<int64_t>(passos * static_cast<int64_t>(rotas->size()), 1 << 30)));
    // Each check starts from an empty visited set.
    while (!cdsVisitados.Vazia()) {
      cdsVisitados.Primeiro();
      cdsVisitados.Excluir();
    }
    web::GArrayPacman pacman;
    pacman.ColorirQueimados = true;
    setores::TOpcoesQueima opcoes;
    // Called as the check advances; together with the message handling below, it makes the gauge
    // move.
    opcoes.AoPasso = [this](int64_t) { Aguarde->Incrementar(); };
    // The window's pending messages at every segment, so the gauge moves.
    opcoes.Ceder = [] { QCoreApplication::processEvents(); };
    opcoes.CederACada = 1;
    for (int rota : *rotas) {
      // The points are read per route, while the visited set and the pacman array are shared by
      // the routes of this check.
      Tabela pontos("RastreamentoSetor.Setores.Rotas.Pacman", dm_.RemoteAdapterDB());
      pontos.DefinirParametro("CODIGOROTA", rota);
      pontos.Abrir();
      setores::QueimarCorredor(pontos, &cdsVisitados, trilhas, opcoes);
      // Read after QueimarCorredor has gone through the table. Just the DS points become pacman
      // points; those of other types are left out.
      for (pontos.Primeiro(); !pontos.Eof(); pontos.Proximo())
        if (Texto(pontos, "TIPO") == "DS") pacman.Add(std::make_unique<web::GPacman>(pontos));
    }
    // Kept in a member for as long as this mode lasts; actSairModoPacmanExecute and AoFechar
    // release it.
    qryPacmanSetor = std::make_unique<Tabela>("RastreamentoSetor.Pacman", dm_.RemoteAdapterDB());
    qryPacmanSetor->DefinirParametro("CODIGOSETOR", CodigoSetor);
    qryPacmanSetor->Abrir();
    ExecJS("addPacman", Json::array({CodigoSetor, pacman.ToJSON()}));
    Aguarde->Fechar();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
    // Milliseconds over 86400000 give a fraction of a day, the unit the formatter expects. 90500
    // ms come out as 01.30.500.
    const std::string tempo = plataforma::FormatarDataHora("nn.ss.zzz", ms.count() / 86400000.0);
    dm_.Log().Adicionar("Verificado em " + tempo, false, {}, stDebug);
    dm_.Log().TerminoProcedimento(false);
    cliente::Mensagem(QString::fromStdString(fmt::format("Verificado em {}!", tempo)), this);
  } catch (const std::exception& e) {
    Aguarde->Fechar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.actVerificarCumprimentoExecute -> ") +
                               e.what()));
    dm_.Log().TerminoProcedimento(false);
  }
}

// Undoes what the two history actions set up: menus, stored tracks, and what they drew. Routes are
// told to leave the comparison view only if they are shown.
void TfrmRastreamentoSetor::actSairModoHistoricoExecute() {
  DefinirMenus(pmMenu, true);
  ModoHistorico = false;
  Historicos.Itens.clear();
  if (RotasVisiveis) ExecJS("esconderRotaVsHistorico", Json::array({CodigoSetor}));
  // Tested before the flag is lowered at the end; turning the two round would leave the stops on
  // the page.
  if (ParadasAtividades) ExecJS("removerParadas");
  ExecJS("clearAtividades");
  ExecJS("removerTodosHistoricos");
  ParadasAtividades = false;
}

// The counterpart for the check: it frees the pacman query, restores the menus and removes the
// points from the page.
void TfrmRastreamentoSetor::actSairModoPacmanExecute() {
  qryPacmanSetor.reset();
  DefinirMenus(pmMenu, true);
  ModoHistorico = false;
  Historicos.Itens.clear();
  ExecJS("removerPacman");
}

std::unique_ptr<web::GListaPontosParada> TfrmRastreamentoSetor::CalcularPontosParada(const web::GArrayLatLng& pontos,
                                                                                     bool maior, TDateTime minimo) {
  // The list covers the time from the first to the last point, or zero to zero for an empty track.
  auto lista = std::make_unique<web::GListaPontosParada>(pontos.Items.empty() ? 0 : pontos.Items.front().DataHora,
                                                         pontos.Items.empty() ? 0 : pontos.Items.back().DataHora);
  for (const auto& p : pontos.Items) {
    // A point where the vehicle did not stop is no stop, even when the filter asks for short ones.
    if (p.TempoParado == 0) continue;
    // Both directions include the limit itself: with five minutes, a stop of exactly five passes
    // "at least" as well as "at most".
    if (maior ? !(minimo <= p.TempoParado) : !(p.TempoParado <= minimo)) continue;
    auto parada = std::make_unique<web::GPontoParada>();
    parada->Latitude = p.Latitude;
    parada->Longitude = p.Longitude;
    parada->Inicio = p.DataHora;
    parada->Tempo = p.TempoParado;
    // Times are in days, so adding the time stopped to the arrival gives the moment of departure.
    parada->Fim = p.DataHora + p.TempoParado;
    lista->Adicionar(parada);
  }
  return lista;
}

void TfrmRastreamentoSetor::actVisualizarPontosParadaExecute() {
  ParadasAtividades = true;
  if (!FiltrarParadas) return;
  std::optional<TFiltroParada> f;
  try {
    // The dialog raises on input it cannot use; the message is shown and the old filter stays.
    f = FiltrarParadas(FiltroParadas);
  } catch (const std::exception& e) {
    cliente::Mensagem(QString::fromUtf8(e.what()), this);
    return;
  }
  if (!f) return;
  // The same choice again changes nothing, so the stops on the page are left as they are.
  if (f->Tempo == FiltroParadas.Tempo && f->Operador == FiltroParadas.Operador) return;
  FiltroParadas = *f;
  const auto* areas = dynamic_cast<const web::TAreasCorrecaoGoogle*>(dm_.Correcao());
  for (int i = 0; i < Historicos.Count(); ++i) {
    web::GHistorico* h = Historicos.GetItem(i);
    // Computed afresh from the track's points and not from the stops shown, so a wider filter
    // brings back stops that a narrower one had removed.
    h->Paradas = CalcularPontosParada(h->Pontos, FiltroParadas.Operador == ">", FiltroParadas.Tempo);
    Json p = Json::array({i});
    for (auto& a : ParadasToString(h->Paradas.get(), areas)) p.push_back(a);
    ExecJS("alterarPontosParada", p);
  }
}

QFuture<QString> TfrmRastreamentoSetor::GetInfoHistorico(int indexHistorico, int indexSegmento, double latIni,
                                                         double lngIni, double latFim, double lngFim) {
  // The answer is computed at once; the future is already finished and only serves the interface.
  return QtFuture::makeReadyFuture(
      QString::fromStdString(InfoHistorico(indexHistorico, indexSegmento, latIni, lngIni, latFim, lngFim)));
}

std::string TfrmRastreamentoSetor::InfoHistorico(int indexHistorico, int indexSegmento, double latIni, double lngIni,
                                                 double latFim, double lngFim) const {
  // An index beyond the list returns a text naming both numbers, which makes a mismatch with the
  // page visible. Negative indexes give an empty text.
  if (indexHistorico > Historicos.Count() - 1)
    return fmt::format("IndexHistorico > Historicos.Count-1 -> {} > {}", indexHistorico, Historicos.Count() - 1);
  if (indexHistorico < 0 || indexSegmento < 0) return {};
  const web::GArrayLatLng& p = Historicos.GetItem(indexHistorico)->Pontos;
  if (indexSegmento > p.Count() - 1)
    return fmt::format("IndexSegmento > Historicos[IndexHistorico].Pontos.Count-1 -> {} > {}", indexSegmento,
                       p.Count() - 1);
  // Exact comparison without tolerance: a segment's end is found only if the page returns the very
  // coordinates of a stored point.
  const auto em = [&](int i, double lat, double lng) {
    const web::GLatLng& g = p.Items[static_cast<size_t>(i)];
    return g.Latitude == lat && g.Longitude == lng;
  };
  // The end is searched from the start of the track, then the beginning backwards from just before
  // that end, so the nearest one wins. On points A, B, A, C a segment from A to C gives end 3 and
  // beginning 2, not 0.
  int fim = -1, ini = -1;
  for (int i = 0; i < p.Count() && fim < 0; ++i)
    if (em(i, latFim, lngFim)) fim = i;
  for (int i = (fim < 0 ? p.Count() : fim) - 1; i >= 0 && ini < 0; --i)
    if (em(i, latIni, lngIni)) ini = i;
  // When the segment number lies beyond the end found, both positions move one point on, as far as
  // the track allows: end 3 and beginning 2 with segment 5 become 4 and 3.
  if (indexSegmento > std::max(fim, 0)) {
    if (fim >= 0 && fim + 1 < p.Count()) ++fim;
    if (ini >= 0 && ini + 1 < p.Count()) ++ini;
  }
  if (fim < 0 && ini < 0) return {};
  const auto ponto = [&](int i) -> const web::GLatLng& { return p.Items[static_cast<size_t>(i)]; };
  double metros = 0, tempo = 0;
  int maxima = 0;
  // The point that supplies vehicle, date and text: the end if it was found, otherwise the
  // beginning.
  int ref = fim >= 0 ? fim : ini;
  if (fim >= 0 && ini >= 0 && ini < fim) {
    // Adds the legs between the two points. With beginning 2 and end 4 these are 2 to 3 and 3 to
    // 4; the speed at point 2 belongs to the leg before and is not counted.
    for (int k = ini + 1; k <= fim; ++k) {
      metros += web::DistanciaLatLng(ponto(k - 1), ponto(k));
      maxima = std::max(maxima, ponto(k).Velocidade);
    }
    tempo = ponto(fim).DataHora - ponto(ini).DataHora;
  } else {
    // With one end known there is no distance to add, so speed and time come from that point and
    // the one before it.
    maxima = ponto(ref).Velocidade;
    // A track's first point has none before it: no time.
    tempo = ref > 0 ? ponto(ref).DataHora - ponto(ref - 1).DataHora : 0;
  }
  // A point that brings its own text is shown with it, in place of the one computed here.
  if (!ponto(ref).Informacao.empty()) return ponto(ref).Informacao;
  // Exactly 1000 metres are still written in metres; above that the value is divided and written
  // in kilometres.
  const std::string distancia = metros == 0     ? std::string("0m")
                                : metros > 1000 ? plataforma::FormatFloat("0.00Km", metros / 1000)
                                                : plataforma::FormatFloat("0m", metros);
  // The difference is in days, so 86400 turns it into seconds: 75 seconds are written 01m15s.
  // Without a positive time the text is 00s.
  const long long segundos = std::llround(tempo * 86400);
  const std::string duracao =
      tempo > 0 ? fmt::format("{:02}m{:02}s", (segundos / 60) % 60, segundos % 60) : std::string("00s");
  // Indexes count from zero and journeys from one, so index 0 is headed "1ª Viagem".
  return "<b>" + fmt::format("{}ª Viagem", indexHistorico + 1) + "</b><br/><b>" +
         fmt::format("Informações do trajeto {}", indexSegmento) + "</b><br/>" + Linha("Veículo", ponto(ref).Texto) +
         Linha("Data e Hora", plataforma::FormatarDataHora("dd/mm/yy hh:nn:ss", ponto(ref).DataHora)) +
         "Velocidade Máxima: <b>" + std::to_string(maxima) + "Km/h</b><br/>" + "Distância: <b>" + distancia +
         "</b><br/>" + "Tempo: <b>" + duracao + "</b>";
}

// ------------------------------------------------------------------ alarms

QString TfrmRastreamentoSetor::TextoNivel(int64_t nivel) {
  return nivel == 10 ? QStringLiteral("Baixo") : nivel == 20 ? QStringLiteral("Médio") : QStringLiteral("Alto");
}

// Switches the grid between alarms and vehicles. For the alarms, qryAlarmes has to be open
// already, because the model is built directly on it.
void TfrmRastreamentoSetor::MostrarAlarmes(bool alarmes) {
  // Set before anything else: the grid's handlers and the update methods use it to decide which
  // table a row belongs to.
  gradeAlarmes_ = alarmes;
  if (alarmes) {
    mAlarmes_ = std::make_unique<TModeloAlarmes>(*qryAlarmes);
    grdSetores->setModel(mAlarmes_.get());
    mAlarmes_->ConfigurarColunas(*grdSetores);
    for (const char* oculto :
         {"CODIGO", "STATUS", "OBSERVACAO", "LONGITUDE", "LATITUDE", "SINALGPS", "SCRIPT", "CODIGOEVENTO", "MENSAGEM",
          "COR", "CODIGOEMPRESA", "TIPO_AGRUPAMENTO_1", "TIPO_AGRUPAMENTO_2", "DESCRICAO_USUARIO"})
      if (int c = mAlarmes_->Coluna(oculto); c >= 0) grdSetores->setColumnHidden(c, true);
    // The grouping columns only with their kind, titled by it (the last row's).
    qryAlarmes->Ultimo();
    for (int k = 1; k <= 2; ++k) {
      const std::string tipo = Texto(*qryAlarmes, fmt::format("TIPO_AGRUPAMENTO_{}", k).c_str());
      const QString campo = QString::fromStdString(fmt::format("AGRUPAMENTO_{}", k));
      // A TIPO_AGRUPAMENTO_1 holding "Turno" shows the column AGRUPAMENTO_1 under the title Turno;
      // an empty one hides it.
      if (int c = mAlarmes_->Coluna(campo); c >= 0) {
        grdSetores->setColumnHidden(c, tipo.empty());
        if (!tipo.empty()) mAlarmes_->DefinirTitulo(campo, QString::fromStdString(tipo));
      }
    }
    // Back to the first record, as reading the kinds had moved the table to its last.
    qryAlarmes->Primeiro();
    // Unlike the vehicle view, the height has no upper limit, and the handle shown below lets the
    // user drag it.
    grbGrid->setMinimumHeight(153);
    grbGrid->setMaximumHeight(QWIDGETSIZE_MAX);
    if (Divisor) Divisor->handle(1)->setVisible(true);
    grbGrid->setTitle(
        QString::fromStdString(fmt::format("Tratando Alarmes do Veículo » {}", Texto(cdsVeiculos, "Identificador"))));
    DefinirMenus(pmAlarmes, false);
    btnTratarAlarmes->setText(QStringLiteral("Parar Tratamento"));
    return;
  }
  grdSetores->setModel(mVeiculos_.get());
  // The vehicles may have changed while the alarms were shown, and the update methods skipped the
  // model in that time, so it is reloaded here.
  if (mVeiculos_) mVeiculos_->Recarregar();
  // Destroyed after the grid has taken the vehicle model, so the grid does not keep a deleted one.
  mAlarmes_.reset();
  btnTratarAlarmes->setText(QStringLiteral("Tratar Alarmes"));
  SetPopupMenuMapas(pmMenu);
  grdSetores->setProperty("Menu", QVariant::fromValue<QMenu*>(nullptr));
  AjustarGrade();
}

void TfrmRastreamentoSetor::LiberarAlarmes() {
  // The local list is closed first, so callers must have finished reading it. Vehicle and unit
  // come from the current row of cdsVeiculos.
  if (qryAlarmes) qryAlarmes->Fechar();
  try {
    // A proxy of its own: the screen's may still wait for an answer.
    auto servico = sda::CoServidorAlarme_Async::Create(dm_.CanalTCP_DB());
    // Sent without waiting for an answer. A failure to send is logged and not passed on, so
    // stopping a treatment or closing the window goes ahead.
    servico->Invoke_LiberarAlarmesEmTratamento(
        dm_.CodigoUsuario(), static_cast<int32_t>(cdsVeiculos.ValorCampo("CodigoVeiculo").ComoInteiro()),
        static_cast<int32_t>(cdsVeiculos.ValorCampo("CodigoDispositivo").ComoInteiro()), CodigoOperacaoSetor);
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.LiberarAlarmes -> ") + e.what()));
  }
}

void TfrmRastreamentoSetor::EncerrarTratamento() {
  // Resets this window's side alone; giving the reservation back to the service is the task of
  // LiberarAlarmes.
  TratandoAlarmes = false;
  qryAlarmes.reset();
  MostrarAlarmes(false);
}

// Starts or stops the treatment with the same button. Starting has two stages: the service first
// grants the treatment, then the pending alarms are read, and an empty list is examined further
// before giving up.
void TfrmRastreamentoSetor::actTratarAlarmesExecute() {
  // Checked just for a start. A running treatment has to be stoppable even if the count has fallen
  // to zero meanwhile.
  if (!TratandoAlarmes && (cdsVeiculos.Vazia() || cdsVeiculos.ValorCampo("NrAlarmes").Nulo() ||
                           cdsVeiculos.ValorCampo("NrAlarmes").ComoInteiro() <= 0)) {
    cliente::Mensagem(QStringLiteral("Não há alarmes para tratar!"), this);
    return;
  }
  // Disabled until the method ends, because the waits below handle messages and a second click
  // could otherwise enter here again. Each return that leaves the window open has to enable it.
  btnTratarAlarmes->setEnabled(false);
  // Turns null if the window is destroyed during a wait. After such a wait it must be tested
  // before any member is used.
  QPointer<TfrmRastreamentoSetor> viva(this);
  try {
    if (TratandoAlarmes) {
      // The release comes first because it needs the vehicle row; the summary comes last because
      // it reads the flag that EncerrarTratamento lowers.
      LiberarAlarmes();
      ExecJS("addAlarme");
      EncerrarTratamento();
      AtualizarResumoAlarmes();
      QCoreApplication::processEvents();
      btnTratarAlarmes->setEnabled(true);
      return;
    }
    Aguarde->Mostrar(0);
    Aguarde->SetMensagem(QStringLiteral("Carregando Alarmes"));
    const auto veiculo = static_cast<int32_t>(cdsVeiculos.ValorCampo("CodigoVeiculo").ComoInteiro());
    const auto unidade = static_cast<int32_t>(cdsVeiculos.ValorCampo("CodigoDispositivo").ComoInteiro());
    // The local shared pointer keeps the proxy alive through the wait, even if the window and its
    // member are gone by then.
    auto servico = ServidorAlarme ? ServidorAlarme : sda::CoServidorAlarme_Async::Create(dm_.CanalTCP_DB());
    servico->Invoke_TratarAlarmeSetor(veiculo, unidade, CodigoOperacaoSetor);
    // Looks for the answer every 50 milliseconds and handles window messages in between.
    const bool aceito =
        AguardarERecuperar(*servico, std::chrono::milliseconds(50), EsperaMensagens::Com,
                           [](sda::IServidorAlarme_Async& p) { return p.Retrieve_TratarAlarmeSetor(); });
    if (!viva) return;
    if (!aceito) {
      // Refused by the service: nothing was reserved, so there is nothing to give back.
      Aguarde->Fechar();
      cliente::Mensagem(QStringLiteral("Já há um operador tratando estes alarmes."), this);
      btnTratarAlarmes->setEnabled(true);
      return;
    }
    qryAlarmes = std::make_unique<Tabela>("RastreamentoSetor.AlarmesPendentes", dm_.RemoteAdapterAlarmes());
    qryAlarmes->DefinirParametro("CODIGOOPERACAO", CodigoOperacaoSetor);
    qryAlarmes->DefinirParametro("CODIGOVEICULO", veiculo);
    qryAlarmes->DefinirParametro("CODIGOAVL", unidade);
    qryAlarmes->Abrir();
    if (qryAlarmes->Vazia()) {
      // Nothing reserved for this user: another operator's treatment, or nothing left to treat
      // (then the reservation is given back at once, so nothing stays held).
      bool outroOperador = false;
      {
        Tabela usuarios("GUI_UsuarioAlarmesOcorrencia", dm_.RemoteAdapterAlarmes());
        usuarios.DefinirParametro("CODIGOVEICULO", veiculo);
        usuarios.Abrir();
        for (usuarios.Primeiro(); !usuarios.Eof(); usuarios.Proximo())
          if (usuarios.ValorCampo("CODIGOUSUARIO").ComoInteiro() != dm_.CodigoUsuario()) outroOperador = true;
      }
      // Released only if no other user appears for the vehicle; otherwise the reservation belongs
      // to someone else's work.
      if (!outroOperador) LiberarAlarmes();
      qryAlarmes.reset();
      Aguarde->Fechar();
      cliente::Mensagem(outroOperador ? QStringLiteral("Já há um operador tratando estes alarmes.")
                                      : QStringLiteral("Não há alarmes para tratar!"),
                        this);
      AtualizarResumoAlarmes();
      btnTratarAlarmes->setEnabled(true);
      return;
    }
    NrAlarmesTratamento = qryAlarmes->QuantidadeRegistros();
    // Raised before the summary is updated, since AtualizarResumoAlarmes reports the alarms as
    // under treatment or as pending by this flag.
    TratandoAlarmes = true;
    AtualizarResumoAlarmes();
    for (qryAlarmes->Primeiro(); !qryAlarmes->Eof(); qryAlarmes->Proximo()) {
      qryAlarmes->Editar();
      // Streets are not looked up for the whole list. Each row starts with the invitation text,
      // and a click on the row fetches its street.
      qryAlarmes->DefinirValor("LOGRADOURO", std::string(kCliqueLogradouro));
      qryAlarmes->Gravar();
    }
    qryAlarmes->ConfirmarAlteracoes();
    MostrarAlarmes(true);
    Aguarde->Fechar();
  } catch (const std::exception& e) {
    if (!viva) return;
    Aguarde->Fechar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.actTratarAlarmesExecute -> ") + e.what()));
    cliente::Mensagem(QString::fromUtf8(e.what()), this);
  }
  btnTratarAlarmes->setEnabled(true);
}

// Tells the opener's list and, when open, the fleet screen how the current vehicle's alarms stand.
// Call it after TratandoAlarmes has its new value.
void TfrmRastreamentoSetor::AtualizarResumoAlarmes() {
  if (cdsVeiculos.Vazia()) return;
  const auto veiculo = static_cast<int32_t>(cdsVeiculos.ValorCampo("CodigoVeiculo").ComoInteiro());
  const auto unidade = static_cast<int32_t>(cdsVeiculos.ValorCampo("CodigoDispositivo").ComoInteiro());
  try {
    if (setores::IListaSetores* s = Setores())
      s->AtualizarAlarmesVeiculo(veiculo, CodigoOperacaoSetor, TratandoAlarmes);
    if (dm_.TelaRastreamentoGeralAberta && dm_.TelasRastreamento.Frota) {
      // The rows are summed, leaving out nulls, and the sum goes to one of two places: a total of
      // 5 is passed as 0 pending and 5 in treatment, or as 5 and 0 when no treatment runs.
      Tabela t("TotalAlarmes.Resumo", dm_.RemoteAdapterDB());
      t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
      t.DefinirParametro("CODIGOVEICULO", veiculo);
      t.DefinirParametro("CODIGOAVL", unidade);
      t.DefinirParametro("CODIGOOPERACAO", CodigoOperacaoSetor);
      t.Abrir();
      int64_t soma = 0;
      for (t.Primeiro(); !t.Eof(); t.Proximo())
        if (!t.ValorCampo("TOTAL_RAST_GERAL").Nulo()) soma += t.ValorCampo("TOTAL_RAST_GERAL").ComoInteiro();
      dm_.TelasRastreamento.Frota->AtualizarAlarmesVeiculo(veiculo, CodigoOperacaoSetor, TratandoAlarmes ? 0 : soma,
                                                           TratandoAlarmes ? soma : 0);
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.AtualizarResumoAlarmes -> ") + e.what()));
  }
}

void TfrmRastreamentoSetor::actTratarAlarmeExecute() {
  if (!gradeAlarmes_ || !qryAlarmes || qryAlarmes->Vazia()) return;
  const QModelIndex atual = grdSetores->currentIndex();
  // The grid's selection and the table's current record are separate, so the table is moved to the
  // selected row first; rows count from zero, records from one.
  if (atual.isValid()) qryAlarmes->IrParaRegistro(atual.row() + 1);
  const QString descricaoAlarme = QString::fromStdString(Texto(*qryAlarmes, "DESCRICAO"));
  const auto j = Justificar ? Justificar(descricaoAlarme) : std::optional<TJustificativa>{};
  if (!j) return;
  // An unchanged description is sent as an empty text; just an edited one travels to the server.
  const std::string descricao = j->Descricao == descricaoAlarme ? std::string() : j->Descricao.toStdString();
  // Read before the call, because the wait lets other events move the table's current record.
  const int64_t codigo = qryAlarmes->ValorCampo("CODIGO").ComoInteiro();
  const auto empresa = static_cast<int32_t>(qryAlarmes->ValorCampo("CODIGOEMPRESA").ComoInteiro());
  QPointer<TfrmRastreamentoSetor> viva(this);
  try {
    // The row goes only once the server finalised the alarm.
    sdb::TServidorAlarme_AsyncProxy proxy(dm_.CanalTCP_DB());
    auto chamada =
        proxy.Invoke_FinalizarAlarme(codigo, empresa, descricao, j->Observacao.toStdString(),
                                     StatusTratamento.empty() ? std::string("F") : StatusTratamento, TempoLimiteAlarme);
    // The wait and the call share the same time limit. Messages are handled meanwhile, so the
    // window can be closed before the answer comes.
    AguardarResposta(TEsperaChamada{chamada, TempoLimiteAlarme}, std::chrono::milliseconds(50), EsperaMensagens::Com);
    if (!viva) return;
    proxy.Retrieve_FinalizarAlarme(chamada);
  } catch (const std::exception& e) {
    if (!viva) return;
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.actTratarAlarmeExecute -> ") + e.what()));
    cliente::Mensagem(QString::fromUtf8(e.what()), this);
    return;
  }
  // The treatment may have ended or the record moved during the wait, so the row is found again by
  // its code before it is deleted.
  if (!qryAlarmes || !qryAlarmes->Localizar("CODIGO", {Valor(codigo)})) return;
  qryAlarmes->Excluir();
  qryAlarmes->ConfirmarAlteracoes();
  const int resto = qryAlarmes->QuantidadeRegistros();
  const auto veiculo = static_cast<int32_t>(cdsVeiculos.ValorCampo("CodigoVeiculo").ComoInteiro());
  if (resto > 0) {
    // With four left the vehicle's row reads "4 Pendentes"; with none it reads "Normal" and the
    // treatment ends by itself.
    AtualizarAlarmesVeiculo(veiculo, resto, fmt::format("{} Pendentes", resto));
    if (mAlarmes_) mAlarmes_->Recarregar();
    return;
  }
  AtualizarAlarmesVeiculo(veiculo, 0, "Normal");
  EncerrarTratamento();
}

// Finalises everything the grid lists under one justification, in batches. The rows are removed
// after the last batch has been answered, so an error leaves the list and the treatment in place.
void TfrmRastreamentoSetor::actTratarTodosAlarmesExecute() {
  if (!gradeAlarmes_ || !qryAlarmes || qryAlarmes->Vazia()) return;
  if (!PerguntarSimNao(QStringLiteral("Essa ação finalizará TODOS OS alarmes. Deseja continuar?\r"
                                      "Deseja continuar assim mesmo?"),
                       this))
    return;
  qryAlarmes->Primeiro();
  const QString descricaoAlarme = QString::fromStdString(Texto(*qryAlarmes, "DESCRICAO"));
  const auto j = Justificar ? Justificar(descricaoAlarme) : std::optional<TJustificativa>{};
  if (!j) return;
  QPointer<TfrmRastreamentoSetor> viva(this);
  btnTratarAlarmes->setEnabled(false);
  // The override cursor is a stack for the whole application, so every way out from here has to
  // restore it exactly once, also when the window is gone.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int total = qryAlarmes->QuantidadeRegistros();
  Aguarde->Mostrar(total);
  Aguarde->SetMensagem(QString::fromStdString(fmt::format("Aguarde... finalizando {} alarmes", total)));
  bool falhou = false;
  try {
    const std::string descricao = j->Descricao == descricaoAlarme ? std::string() : j->Descricao.toStdString();
    const std::string observacao = j->Observacao.toStdString();
    const auto empresa = static_cast<int32_t>(qryAlarmes->ValorCampo("CODIGOEMPRESA").ComoInteiro());
    const auto veiculo = static_cast<int32_t>(cdsVeiculos.ValorCampo("CodigoVeiculo").ComoInteiro());
    const auto unidade = static_cast<int32_t>(cdsVeiculos.ValorCampo("CodigoDispositivo").ComoInteiro());
    // The server's list of the same alarms (with their kinds and levels), kept to the ones the
    // grid lists: exactly those are finalised.
    Tabela lista("RastreamentoSetor.FinalizarAlarmes.ListaAlarmes", dm_.RemoteAdapterAlarmes());
    lista.DefinirParametro("CODIGOOPERACAO", CodigoOperacaoSetor);
    lista.DefinirParametro("CODIGOVEICULO", veiculo);
    lista.DefinirParametro("CODIGOAVL", unidade);
    lista.Abrir();
    std::set<int64_t> listados;
    for (qryAlarmes->Primeiro(); !qryAlarmes->Eof(); qryAlarmes->Proximo())
      listados.insert(qryAlarmes->ValorCampo("CODIGO").ComoInteiro());
    std::vector<int64_t> enviados;
    sdb::ListaAvisoNovosAlarmes avisos;
    int enviadosTotal = 0;
    auto servico = sda::CoServidorAlarme_Async::Create(dm_.CanalTCP_DB());
    const auto enviar = [&]() {
      // Nothing collected, nothing sent: this covers the final call when the last batch was
      // exactly full.
      if (avisos.GetCount() == 0) return;
      enviadosTotal += avisos.GetCount();
      Aguarde->SetMensagem(
          QString::fromStdString(fmt::format("Aguarde... finalizando {} de {} alarmes", enviadosTotal, total)));
      servico->Invoke_FinalizarTodosAlarmesSetor(descricao, observacao, &avisos,
                                                 StatusTratamento.empty() ? std::string("F") : StatusTratamento);
      // The vehicle's count falls with each batch: of 250 alarms, 150 are left after the first
      // hundred.
      AtualizarAlarmesVeiculo(veiculo, total - enviadosTotal, "");
      avisos.Clear();
      AguardarResposta(*servico, std::chrono::milliseconds(100), EsperaMensagens::Com);
      // Leaves the lambda and the loop around it at once. The catch block sees that the window is
      // gone, restores the cursor and touches nothing else.
      if (!viva) throw Exception("tela fechada");
      // The answer carries nothing to read; a server's error raises here.
      servico->Retrieve_FinalizarTodosAlarmesSetor();
    };
    for (lista.Primeiro(); !lista.Eof(); lista.Proximo()) {
      const int64_t codigo = lista.ValorCampo("CODIGO").ComoInteiro();
      // An alarm that arrived after the grid was loaded is in the server's list but not in the
      // set, and stays pending.
      if (!listados.count(codigo)) continue;
      sdb::TAvisoNovosAlarmes& a = avisos.Add();
      a.CodigoVeiculo = veiculo;
      a.CodigoDispositivo = unidade;
      a.CodigoOperacao = CodigoOperacaoSetor;
      a.CodigoEmpresa = empresa;
      a.CodigoAlarmeVeiculo = codigo;
      a.CodigoAlarmeEvento = static_cast<int32_t>(lista.ValorCampo("CODIGOALARMEEVENTO").ComoInteiro());
      a.Prioridade = static_cast<int32_t>(lista.ValorCampo("PRIORIDADE").ComoInteiro());
      a.NivelAcesso = static_cast<int32_t>(lista.ValorCampo("NIVEL_ACESSO").ComoInteiro());
      a.NotificarRastVeiculos = Texto(lista, "NOTIFICAR_RAST_GERAL");
      a.NotificarRastSetores = Texto(lista, "NOTIFICAR_RAST_SETORES");
      enviados.push_back(codigo);
      // Batches of one hundred: 250 alarms go as 100, 100 and 50, the last by the call after the
      // loop.
      if (avisos.GetCount() == 100) enviar();
    }
    enviar();
    Aguarde->Fechar();
    // Every listed row goes.
    while (!qryAlarmes->Vazia()) {
      qryAlarmes->Primeiro();
      qryAlarmes->Excluir();
    }
    if (dm_.TelaRastreamentoSetoresAberta)
      if (setores::IListaSetores* s = Setores()) s->ReabrirSetores();
  } catch (const std::exception& e) {
    falhou = true;
    if (!viva) {
      // The cursor belongs to the application and not to the window, so it is restored even here.
      QApplication::restoreOverrideCursor();
      return;
    }
    Aguarde->Fechar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetor.actTratarTodosAlarmesExecute -> ") +
                               e.what()));
    cliente::Mensagem(QString::fromUtf8(e.what()), this);
  }
  // After an error the treatment stays open, and the user can try again or stop it.
  if (!falhou) EncerrarTratamento();
  QCoreApplication::processEvents();
  QApplication::restoreOverrideCursor();
  btnTratarAlarmes->setEnabled(true);
  Aguarde->Fechar();
}

// Marks the clicked alarm on the map in the colour of its level: 10 yellow, 20 orange, anything
// else red. In the vehicle view it does nothing.
void TfrmRastreamentoSetor::grdSetoresCellClick(int linha) {
  if (!gradeAlarmes_ || !qryAlarmes || qryAlarmes->Vazia()) return;
  qryAlarmes->IrParaRegistro(linha + 1);
  const int64_t nivel =
      qryAlarmes->ValorCampo("NIVEL_ALARME").Nulo() ? 0 : qryAlarmes->ValorCampo("NIVEL_ALARME").ComoInteiro();
  const char* cor = nivel == 10 ? "yellow" : nivel == 20 ? "orange" : "red";
  const double lat = qryAlarmes->ValorCampo("LATITUDE").ComoInteiro() / 1e6;
  const double lng = qryAlarmes->ValorCampo("LONGITUDE").ComoInteiro() / 1e6;
  ExecJS("addAlarme", Json::array({qryAlarmes->ValorCampo("CODIGO").ComoInteiro(), web::PosicaoJSON(lat, lng), cor}));
  // Once the street has replaced the invitation text, further clicks on the row do not look it up
  // again.
  if (Texto(*qryAlarmes, "LOGRADOURO") == kCliqueLogradouro) LerLogradouroAlarme();
}

void TfrmRastreamentoSetor::LerLogradouroAlarme() {
  // Code and position are read before the lookup, because afterwards the table may stand on
  // another record or be gone.
  const int64_t codigo = qryAlarmes->ValorCampo("CODIGO").ComoInteiro();
  const double lat = qryAlarmes->ValorCampo("LATITUDE").ComoInteiro() / 1e6;
  const double lng = qryAlarmes->ValorCampo("LONGITUDE").ComoInteiro() / 1e6;
  QPointer<TfrmRastreamentoSetor> viva(this);
  QString texto = GetEndereco(lat, lng);
  // The lookup may take time in which the window closes, the treatment ends or the alarm is
  // finalised; in each case the street is dropped.
  if (!viva || !qryAlarmes || !qryAlarmes->Localizar("CODIGO", {Valor(codigo)})) return;
  // The row keeps the street as it reads, without the line's markup and its escapes: the grid
  // shows it as text and the next balloon escapes it once more.
  qryAlarmes->Editar();
  qryAlarmes->DefinirValor("LOGRADOURO", LogradouroDaLinha(texto.toStdString()));
  qryAlarmes->Gravar();
  qryAlarmes->ConfirmarAlteracoes();
  if (mAlarmes_) mAlarmes_->Recarregar();
}

// ------------------------------------------------------------------ factory

void RegistrarTelaRastreamentoSetor(TdmPrincipal& dm) {
  // A guarded pointer, because the registered function stays behind and may be called after the
  // module is gone.
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmRastreamentoSetor", [modulo](QWidget* dono) -> TfrmFormSkin* {
    // Returning null when the module is gone or nobody is logged in means that no window is
    // created, so whoever creates by class name has to check the result.
    if (!modulo || !modulo->Logado()) return nullptr;
    return new TfrmRastreamentoSetor(dono, *modulo);
  });
}

}  // namespace cliente
