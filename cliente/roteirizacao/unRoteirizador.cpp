/*
 * Edits one vehicle itinerary: a master row with its stops, instructions, settings and speed
 * table, plus the import, cloning, calculation and map steps that work on them. CarregarDados
 * opens the master and its details, builds or reads the rows and attaches the grid models before
 * the screen is used. The stop table is sorted by POSICAO, with the departure first and the
 * arrival last, and adding, moving, removing, importing and calculating rewrite POSICAO to keep it
 * so. Changes to the stop list mark the itinerary as neither routed nor calculated. The flag
 * carregando_ silences the widgets' reactions while values are loaded.
 */
#include "cliente/roteirizacao/unRoteirizador.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/base/uMaiusculasAoDigitar.h"
#include "cliente/base/uParametrosRoteirizacao.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/roteirizacao/unRoteirizadorCalculo.h"
#include "cliente/roteirizacao/uItinerarioBrowse.h"
#include "cliente/roteirizacao/unNovoClienteReferenciaRota.h"
#include "cliente/roteirizacao/unRoteirizadorConfiguracao.h"
#include "cliente/roteirizacao/unRoteirizadorMapaTela.h"
#include "cliente/roteirizacao/unRoteirizadorParadaEdita.h"
#include "cliente/comum/uSessaoParceiros.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using tabelas::EstadoTabela;
using tabelas::OperadorWhere;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

// Stands for a start time that was not typed. LerHora gives nothing for it: trimmed, it is a lone
// colon whose two halves do not convert to numbers.
constexpr const char* kHoraVazia = "  :  ";
// The temporary key of a new itinerary: its detail rows are linked to it until the server gives
// the itinerary its own.
constexpr int kCodigoNovo = -1000;
// A road itinerary is bound to this period.
constexpr int kPeriodoRodoviario = 25;

// True for a changed row and for a new one that has not been posted, so callers can post or cancel
// either kind in the same way.
bool EmEdicao(const Tabela& t) { return t.Estado() == EstadoTabela::Edicao || t.Estado() == EstadoTabela::Insercao; }

// Can be called repeatedly. A row already being edited or inserted keeps that state, so values set
// on a new row are not disturbed by a later step.
void Editar(Tabela& t) {
  if (!EmEdicao(t)) t.Editar();
}

std::string Texto(const Tabela& t, const char* campo) { return t.ValorCampo(campo).ComoTexto(); }

// Trimmed so that a text made of spaces counts as empty in the checks on descriptions and cities.
std::string Aparado(const QString& s) { return s.trimmed().toStdString(); }

// Dates are day numbers whose fraction is the time of day, so rounding down leaves today at
// midnight.
double Hoje() { return std::floor(plataforma::Agora()); }

double DiaDe(const QDate& d) { return plataforma::CodificarData(d.year(), d.month(), d.day()); }

// Day 0 is 30 December 1899. A value of 2.75 is rounded down to 2 and gives 1 January 1900; the
// time part plays no role.
QDate DataDe(double dia) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(dia))); }

// "hh:nn" of a day fraction (the time part only).
std::string HoraDe(double t) {
  // Rounded rather than cut, because a time such as 7/24 has no exact binary form and might lose a
  // minute. A fraction of 0.9999 rounds to 1440 minutes, and the modulo turns that into 00:00
  // instead of 24:00.
  double fr = t - std::floor(t);
  int minutos = static_cast<int>(std::lround(fr * 1440.0)) % 1440;
  char b[8];
  std::snprintf(b, sizeof b, "%02d:%02d", minutos / 60, minutos % 60);
  return b;
}

// A typed "hh:nn" as a day fraction; nothing for the empty mask or a time that does not exist.
std::optional<double> LerHora(const QString& texto) {
  // The hour and minute may have one or two digits. "07:30" gives (7 * 60 + 30) / 1440 = 0.3125,
  // while "24:00" and "12:60" give nothing. Callers must treat nothing and 0.0 differently, since
  // 0.0 is midnight.
  const QString s = texto.trimmed();
  const auto partes = s.split(':');
  if (partes.size() != 2) return std::nullopt;
  bool ok1 = false, ok2 = false;
  const int h = partes[0].trimmed().toInt(&ok1), m = partes[1].trimmed().toInt(&ok2);
  if (!ok1 || !ok2 || h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
  return (h * 60 + m) / 1440.0;
}

// A stay: below one hour "45m00s", else "08h30m".
std::string FormatarPermanencia(double t) {
  // Whole days are dropped and the rest is counted in seconds. Fifteen minutes (15/1440) are 900
  // seconds and show as "15m00s"; 0.0625 is 5400 seconds and shows as "01h30m". The seconds
  // disappear from one hour upwards.
  const long segundos = std::lround((t - std::floor(t)) * 86400.0) % 86400;
  char b[16];
  if (segundos < 3600)
    std::snprintf(b, sizeof b, "%02ldm%02lds", segundos / 60, segundos % 60);
  else
    std::snprintf(b, sizeof b, "%02ldh%02ldm", segundos / 3600, segundos / 60 % 60);
  return b;
}

// Describes a text field that is filled by the table's calculation callback. LinhaSemChave skips
// such fields when rows are cloned.
tabelas::DefCampo Calculado(const char* nome, int tamanho, const char* rotulo) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tabelas::TipoCampo::Texto;
  c.Tamanho = tamanho;
  c.Calculado = true;
  c.Rotulo = rotulo;
  return c;
}

QLineEdit* EditHora(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  // The mask fixes the shape but not the range: "29:75" can still be typed, and LerHora is what
  // refuses it.
  e->setInputMask("90:00;_");
  e->setMaximumWidth(60);
  return e;
}

// The stop grid: the start and the arrival rows drawn by the screen, the other rows as the grid
// draws them.
class TDelegadoSelecionados : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* g, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    // With another kind of model the column stays at -1, no position is found and the row is
    // painted in the ordinary way.
    const auto* m = dynamic_cast<const ModeloTabela*>(i.model());
    const int n = i.model()->rowCount(), coluna = m ? m->Coluna("POSICAO") : -1;
    const QVariant posicao = coluna >= 0 ? i.model()->index(i.row(), coluna).data() : QVariant();
    // Relies on positions running from 0 to the row count minus one. With five rows, 0 is the
    // departure and 4 the arrival; a gap in POSICAO would leave the last row without its special
    // painting.
    const bool extremo = posicao.isValid() && (posicao.toInt() == 0 || posicao.toInt() == n - 1);
    if (!extremo) return QStyledItemDelegate::paint(g, o, i);
    const QString texto = i.data().toString();
    g->save();
    if (o.state & QStyle::State_Selected) {
      g->fillRect(o.rect, o.palette.highlight());
      g->setPen(o.palette.highlightedText().color());
      g->setFont(o.font);
      g->drawText(o.rect.adjusted(5, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texto);
    } else {
      g->fillRect(o.rect, o.palette.base());
      const QPixmap& img = ImagemPontoExtremo(texto == "0" ? 0 : 1);
      g->drawPixmap(o.rect.left() + 2, o.rect.top() + (o.rect.height() - img.height()) / 2, img);
    }
    g->restore();
  }
};

// The mouse wheel over any of the screen's widgets reaches the screen first.
class TFiltroRoda : public QObject {
public:
  explicit TFiltroRoda(TfrmRoteirizador& tela) : QObject(&tela), tela_(tela) {}
  bool eventFilter(QObject* objeto, QEvent* e) override {
    if (e->type() != QEvent::Wheel) return false;
    auto* w = qobject_cast<QWidget*>(objeto);
    // The filter sits on the whole application, so events of other windows pass through here as
    // well. Dialogs and popup lists are windows of their own and are left alone.
    if (!w || w->window() != &tela_) return false;
    const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
    // A negative delta means the wheel was turned down, which becomes a step of +1 in a list. A
    // purely horizontal turn has a zero vertical delta and goes on to its widget. Returning true
    // stops the event there.
    return dy != 0 && tela_.FormMouseWheel(dy < 0 ? 1 : -1);
  }

private:
  TfrmRoteirizador& tela_;
};

}  // namespace

// The pictures are drawn on the first call and kept, because a QPixmap needs a running
// QApplication and so cannot be made during static initialisation. The reference stays valid
// between calls. An index other than 0 gives the red flag.
const QPixmap& ImagemPontoExtremo(int indice) {
  // A small flag: green for picture 0, red for picture 1.
  static const std::array<QPixmap, 2> imagens = [] {
    std::array<QPixmap, 2> r;
    const QColor cores[2] = {QColor(0x2e, 0x7d, 0x32), QColor(0xc6, 0x28, 0x28)};
    for (int k = 0; k < 2; ++k) {
      r[k] = QPixmap(12, 12);
      r[k].fill(Qt::transparent);
      QPainter g(&r[k]);
      g.setPen(Qt::NoPen);
      g.setBrush(cores[k]);
      g.drawRect(2, 1, 8, 6);
      g.drawRect(2, 1, 2, 11);
    }
    return r;
  }();
  return imagens[indice == 0 ? 0 : 1];
}

TfrmRoteirizador::TfrmRoteirizador(QWidget* dono, TdmPrincipal* dm)
    : TfrmFormSkinEdit(dono, "TfrmRoteirizador"), dm_(dm) {
  Montar();
  // The filter object is a child of this screen: it leaves the application with it.
  qApp->installEventFilter(new TFiltroRoda(*this));
}

TfrmRoteirizador::~TfrmRoteirizador() {
  // The map screen reaches this screen's tables: it goes first, then the model before its table.
  delete frmRoteirizadorMapa;
  frmRoteirizadorMapa = nullptr;
  mdSelecionados_.reset();
  mdDisponiveis_.reset();
}

// Creates the tables from the shared source without opening them, then links them. Stops, settings
// and speeds follow the current itinerary row, and the instructions follow the current stop.
// Because of these links, moving the master row changes which detail rows are seen.
void TfrmRoteirizador::CriarTabelas() {
  auto fonte = parceiros::Fonte();
  auto tabela = [&](const char* nome) { return std::make_unique<Tabela>(nome, fonte); };
  qryVeiculosItinerarios_ = tabela("Roteirizador.Edita");
  qryVeiculosItinerariosClientes_ = tabela("Roteirizador.Clientes");
  qryVeiculosItinerariosInst_ = tabela("Roteirizador.Clientes.Instrucoes");
  qryVeiculosItinerariosConfig_ = tabela("Roteirizador.Configuracao");
  qryVeiculosItinerariosTabelaRoterizacao_ = tabela("Roteirizador.TabelaVelocidades");
  qryOperacoesItinerariosConfiguracao_ = tabela("RoteirizadorConfiguracao.ConfiguracaoOperacao");
  qryOperacaoTabelaRoterizacao_ = tabela("RoteirizadorConfiguracao.TabelaVelocidadesOperacao");
  qryTiposCli_ = tabela("Roteirizador.TiposClientes");
  qryTiposRef_ = tabela("Roteirizador.TiposReferencias");
  qryPeriodos_ = tabela("Roteirizador.Periodos");
  qryVerificaDuplicidade_ = tabela("VeiculosItinerarios.Browse");
  qryRotas_ = tabela("Roteirizador.Rotas");
  qryAreas_ = tabela("Roteirizador.Areas");
  qryClientesRota_ = tabela("Roteirizador.ClientesRota");
  qryClientesArea_ = tabela("Roteirizador.ClientesArea");
  qryPadroesVisitas_ = tabela("Roteirizador.PadroesVisitaSemana");
  qryPeriodosEntrega_ = tabela("Roteirizador.Periodos");
  qryPadroesEntrega_ = tabela("Roteirizador.PadroesVisitaSemana");
  qryBuscaCliente_ = tabela("Roteirizador.BuscaCliente");
  qryBuscaReferencia_ = tabela("Roteirizador.BuscaReferencia");
  for (auto* b : {qryBuscaCliente_.get(), qryBuscaReferencia_.get()}) {
    tabelas::DefCampo v = Calculado("VISUALIZACAO", 250, "Descrição");
    b->AdicionarCampoCalculado(v);
    b->DefinirCalculo([this](tabelas::LinhaCalculo& l) {
      const std::string descricao = l["DESCRICAO"].ComoTexto(), chave = l["CHAVEESTRANGEIRA"].ComoTexto();
      // The display mode is read whenever a row is computed. In mode "R", or without a foreign
      // key, the description stands alone; otherwise a key 123 and a description MERCADO give "123
      // - MERCADO".
      l.Definir("VISUALIZACAO", modoVisualizacao_ == "R" || chave.empty() ? descricao : chave + " - " + descricao);
    });
  }

  auto& it = *qryVeiculosItinerarios_;
  qryVeiculosItinerariosClientes_->DefinirMestre(it, "CODIGO", "CODIGOVEICULOITINERARIO");
  qryVeiculosItinerariosInst_->DefinirMestre(*qryVeiculosItinerariosClientes_, "CODIGO", "CODIGOCLIENTEITINERARIO");
  qryVeiculosItinerariosConfig_->DefinirMestre(it, "CODIGO", "CODIGOVEICULOITINERARIO");
  qryVeiculosItinerariosTabelaRoterizacao_->DefinirMestre(it, "CODIGO", "CODIGOVEICULOITINERARIO");
  // This order is what makes the first row the departure and the last one the arrival, which
  // Primeiro and Ultimo are used for all over the screen. Changing POSICAO may therefore move the
  // row being worked on.
  qryVeiculosItinerariosClientes_->OrdenarPor({{"CODIGOVEICULOITINERARIO"}, {"POSICAO"}});
  qryVeiculosItinerariosInst_->OrdenarPor({{"CODIGOCLIENTEITINERARIO"}, {"POSICAO"}});
  qryVeiculosItinerariosTabelaRoterizacao_->OrdenarPor({{"CODIGOVEICULOITINERARIO"}, {"DISTANCIA_PERCORRIDA"}});

  auto& par = *qryVeiculosItinerariosClientes_;
  par.AdicionarCampoCalculado(Calculado("CHEGADA", 13, "Prev Chegada"));
  par.AdicionarCampoCalculado(Calculado("PERMANENCIA_HORA", 6, "Perm"));
  par.DefinirCalculo([this](tabelas::LinhaCalculo& l) { CalcularParada(l); });
  // The stops taken out of the route on the map stay in the table, hidden from the list and the
  // calculation.
  par.DefinirFiltro("POSICAO_ROTA IS NULL OR POSICAO_ROTA <> -2");
  // btnRoterizarClick and Clonar switch this filter off for a while and on again afterwards. A new
  // path that needs the hidden rows has to do the same, or they would show up in the list.
  par.DefinirFiltrado(true);

  // New detail rows carry temporary keys until the server gives them theirs (their links too).
  for (auto* t : {qryVeiculosItinerariosClientes_.get(), qryVeiculosItinerariosInst_.get(),
                  qryVeiculosItinerariosConfig_.get(), qryVeiculosItinerariosTabelaRoterizacao_.get()})
    t->AoNovoRegistro = [](Tabela& x) {
      // The key is given when the row is created, so code can read CODIGO and locate the row
      // before the server has seen it. ParadasImportadas relies on that.
      x.DefinirValor("CODIGO", Valor(static_cast<long long>(x.ProximaChaveTemporaria())));
    };
}

// Computes the two display texts of a stop. A null or zero stay or arrival gives an empty text
// instead of a zero time.
void TfrmRoteirizador::CalcularParada(tabelas::LinhaCalculo& l) {
  const Valor& perm = l["PERMANENCIA"];
  l.Definir("PERMANENCIA_HORA",
            !perm.Nulo() && perm.ComoDecimal() != 0 ? Valor(FormatarPermanencia(perm.ComoDecimal())) : Valor(""));
  const Valor& chegada = l["DATAHORA_CHEGADA"];
  auto& it = *qryVeiculosItinerarios_;
  std::string texto;
  // Arrival times are shown only while the itinerary is marked as routed. ParadasMudaram sets
  // ROTEIRIZADO to "F", so old times are not presented as if they matched the changed stops.
  if (it.Ativa() && !it.Vazia() && Texto(it, "ROTEIRIZADO") == "T" && !chegada.Nulo() && chegada.ComoDecimal() != 0) {
    const double c = chegada.ComoDecimal();
    const std::string hora = plataforma::FormatarDataHora("hh", c) + "h" + plataforma::FormatarDataHora("nn", c) + "m";
    // A weekly itinerary has no date worth showing, so the first three letters of the weekday are
    // used, as in "SEG - 08h30m". The others show day and month.
    if (TipoItinerario() == 1 && cbxDiaSemana->currentIndex() >= 0)
      texto = cbxDiaSemana->currentText().left(3).toUpper().toStdString() + " - " + hora;
    else
      texto = plataforma::FormatarDataHora("dd/mm", c) + " - " + hora;
  }
  l.Definir("CHEGADA", texto);
}

// The arrival text depends on the itinerary type and the chosen weekday, which lie outside the
// stop rows. Changing either does not touch a row, so the calculation has to be started from here.
void TfrmRoteirizador::RecalcularParadas() {
  auto& par = *qryVeiculosItinerariosClientes_;
  // Setting the calculation again on an open table computes every row once more.
  if (par.Ativa()) par.DefinirCalculo([this](tabelas::LinhaCalculo& l) { CalcularParada(l); });
}

void TfrmRoteirizador::Montar() {
  setWindowTitle("Cadastro de Itinerário");
  // The tables come before the widgets, because the base class is given the master table next and
  // the handlers connected below use the others.
  CriarTabelas();
  DefinirTabela(qryVeiculosItinerarios_.get());

  auto* principal = qobject_cast<QVBoxLayout*>(layout());
  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);

  auto* topo = new QWidget(corpo);
  auto* f = new QFormLayout(topo);
  edtDescricao = new QLineEdit(topo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(64);
  MaiusculasAoDigitar(edtDescricao);
  edtApelido = new QLineEdit(topo);
  edtApelido->setObjectName("edtApelido");
  edtApelido->setMaxLength(10);
  MaiusculasAoDigitar(edtApelido);
  cbxTipoItinerario = new QComboBox(topo);
  cbxTipoItinerario->setObjectName("cbxTipoItinerario");
  cbxTipoItinerario->addItems({"1 Dia", "Semanal", "Rodoviário"});
  edtPadraoCalibragem = new QLineEdit(topo);
  edtPadraoCalibragem->setObjectName("edtPadraoCalibragem");
  edtPadraoCalibragem->setReadOnly(true);
  cbxTipoPartida = new QComboBox(topo);
  cbxTipoPartida->setObjectName("cbxTipoPartida");
  cbxTipoPartida->addItems({"Localidade", "Cliente / Referência"});
  cbxTipoChegada = new QComboBox(topo);
  cbxTipoChegada->setObjectName("cbxTipoChegada");
  cbxTipoChegada->addItems({"Localidade", "Cliente / Referência"});
  edtPontoPartida = new QLineEdit(topo);
  edtPontoPartida->setObjectName("edtPontoPartida");
  edtPontoPartida->setReadOnly(true);
  edtPontoChegada = new QLineEdit(topo);
  edtPontoChegada->setObjectName("edtPontoChegada");
  edtPontoChegada->setReadOnly(true);
  f->addRow("Descrição", edtDescricao);
  f->addRow("Apelido", edtApelido);
  btnTravado = new QPushButton("Travado", topo);
  btnTravado->setObjectName("btnTravado");
  // Shown by Travar once customers have been imported, and hidden again when the user unlocks the
  // settings.
  btnTravado->setVisible(false);
  {
    auto* linhaTipo = new QWidget(topo);
    auto* h = new QHBoxLayout(linhaTipo);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(cbxTipoItinerario, 1);
    h->addWidget(btnTravado);
    f->addRow("Tipo", linhaTipo);
  }
  connect(btnTravado, &QPushButton::clicked, this, [this] { btnTravadoClick(); });
  f->addRow("Calibragem", edtPadraoCalibragem);
  // Builds the state, city and search row for one end of the route and hands the widgets back
  // through the reference parameters. The city starts disabled and the button hidden; the state
  // and city handlers turn them on later.
  auto painelEndereco = [&](const char* nome, const char* estado, const char* cidade, const char* botao,
                            QComboBox*& cbxEstado, QComboBox*& cbxCidade, QPushButton*& btn) {
    auto* p = new QWidget(topo);
    p->setObjectName(nome);
    auto* h = new QHBoxLayout(p);
    h->setContentsMargins(0, 0, 0, 0);
    cbxEstado = new QComboBox(p);
    cbxEstado->setObjectName(estado);
    cbxCidade = new QComboBox(p);
    cbxCidade->setObjectName(cidade);
    cbxCidade->setEnabled(false);
    btn = new QPushButton("...", p);
    btn->setObjectName(botao);
    btn->setVisible(false);
    h->addWidget(cbxEstado);
    h->addWidget(cbxCidade, 1);
    h->addWidget(btn);
    return p;
  };
  pnlEnderecoPartida =
      painelEndereco("pnlEnderecoPartida", "cbxEstadoPartida", "cbxCidadePartida", "btnLocalizarEnderecoPartida",
                     cbxEstadoPartida, cbxCidadePartida, btnLocalizarEnderecoPartida);
  pnlEnderecoChegada =
      painelEndereco("pnlEnderecoChegada", "cbxEstadoChegada", "cbxCidadeChegada", "btnLocalizarEnderecoChegada",
                     cbxEstadoChegada, cbxCidadeChegada, btnLocalizarEnderecoChegada);
  f->addRow("Partida", cbxTipoPartida);
  f->addRow("", pnlEnderecoPartida);
  f->addRow("", edtPontoPartida);
  f->addRow("Chegada", cbxTipoChegada);
  f->addRow("", pnlEnderecoChegada);
  f->addRow("", edtPontoChegada);
  // One set of handlers serves both ends. The flag is captured by value, so each connection keeps
  // its own end after the loop has moved on.
  for (bool chegada : {false, true}) {
    QComboBox* estado = chegada ? cbxEstadoChegada : cbxEstadoPartida;
    QComboBox* cidade = chegada ? cbxCidadeChegada : cbxCidadePartida;
    QPushButton* botao = chegada ? btnLocalizarEnderecoChegada : btnLocalizarEnderecoPartida;
    connect(estado, &QComboBox::currentIndexChanged, this, [this, chegada] { cbxEstadoChange(chegada); });
    connect(chegada ? cbxTipoChegada : cbxTipoPartida, &QComboBox::currentIndexChanged, this,
            [this, chegada] { cbxTipoPontoChange(chegada); });
    connect(cidade, &QComboBox::currentIndexChanged, this, [this, chegada] { cbxCidadeChange(chegada); });
    connect(botao, &QPushButton::clicked, this, [this, chegada] { btnLocalizarEnderecoClick(chegada); });
  }

  auto data = [](QWidget* pai, const char* nome) {
    auto* d = new QDateEdit(pai);
    d->setObjectName(nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd/MM/yyyy");
    return d;
  };
  pnlConfig1Dia = new QWidget(topo);
  pnlConfig1Dia->setObjectName("pnlConfig1Dia");
  {
    auto* h = new QHBoxLayout(pnlConfig1Dia);
    edtData = data(pnlConfig1Dia, "edtData");
    cbxPeriodo1Dia = new QComboBox(pnlConfig1Dia);
    cbxPeriodo1Dia->setObjectName("cbxPeriodo1Dia");
    edt1DiaHoraInicio = EditHora(pnlConfig1Dia, "edt1DiaHoraInicio");
    h->addWidget(new QLabel("Data", pnlConfig1Dia));
    h->addWidget(edtData);
    h->addWidget(new QLabel("Período", pnlConfig1Dia));
    h->addWidget(cbxPeriodo1Dia);
    h->addWidget(new QLabel("Início", pnlConfig1Dia));
    h->addWidget(edt1DiaHoraInicio);
  }
  pnlConfigSemanal = new QWidget(topo);
  pnlConfigSemanal->setObjectName("pnlConfigSemanal");
  {
    auto* h = new QHBoxLayout(pnlConfigSemanal);
    cbxDiaSemana = new QComboBox(pnlConfigSemanal);
    cbxDiaSemana->setObjectName("cbxDiaSemana");
    // Sunday has index 0. The index is stored in DIA_SEMANA, matches dayOfWeek() % 7 and selects
    // the weekday column during an import, so the order must stay as it is.
    cbxDiaSemana->addItems({"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"});
    // No weekday is chosen at first, because addItems has just selected Sunday by itself.
    // actGravarExecute refuses a weekly itinerary while the index is -1.
    cbxDiaSemana->setCurrentIndex(-1);
    cbxPeriodoSemanal = new QComboBox(pnlConfigSemanal);
    cbxPeriodoSemanal->setObjectName("cbxPeriodoSemanal");
    edtSemanaHoraInicio = EditHora(pnlConfigSemanal, "edtSemanaHoraInicio");
    h->addWidget(new QLabel("Dia", pnlConfigSemanal));
    h->addWidget(cbxDiaSemana);
    h->addWidget(new QLabel("Período", pnlConfigSemanal));
    h->addWidget(cbxPeriodoSemanal);
    h->addWidget(new QLabel("Início", pnlConfigSemanal));
    h->addWidget(edtSemanaHoraInicio);
  }
  pnlConfigRodoviario = new QWidget(topo);
  pnlConfigRodoviario->setObjectName("pnlConfigRodoviario");
  {
    auto* h = new QHBoxLayout(pnlConfigRodoviario);
    edtDataInicio = data(pnlConfigRodoviario, "edtDataInicio");
    edtHoraInicio = EditHora(pnlConfigRodoviario, "edtHoraInicio");
    h->addWidget(new QLabel("Data", pnlConfigRodoviario));
    h->addWidget(edtDataInicio);
    h->addWidget(new QLabel("Início", pnlConfigRodoviario));
    h->addWidget(edtHoraInicio);
  }
  f->addRow("", pnlConfig1Dia);
  f->addRow("", pnlConfigSemanal);
  f->addRow("", pnlConfigRodoviario);
  v->addWidget(topo);

  auto* grupo = new QGroupBox("Selecionados", corpo);
  auto* g = new QVBoxLayout(grupo);
  grdSelecionados = new QTableView(grupo);
  grdSelecionados->setObjectName("grdSelecionados");
  grdSelecionados->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdSelecionados->setSelectionMode(QAbstractItemView::SingleSelection);
  grdSelecionados->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->addWidget(grdSelecionados);
  auto* botoes = new QHBoxLayout;
  auto botao = [&](const char* nome, const char* texto) {
    auto* b = new QPushButton(texto, grupo);
    b->setObjectName(nome);
    botoes->addWidget(b);
    return b;
  };
  btnEditar = botao("btnEditar", "Editar");
  btnRoterizar = botao("btnRoterizar", "Mapa");
  btnCalcular = botao("btnCalcular", "Calcular");
  btnConfigurar = botao("btnConfigurar", "Calibragem");
  g->addLayout(botoes);
  auto* meio = new QHBoxLayout;
  meio->addWidget(grupo, 3);
  auto* setas = new QVBoxLayout;
  auto seta = [&](const char* nome, const char* texto, const char* dica) {
    auto* b = new QPushButton(texto, corpo);
    b->setObjectName(nome);
    b->setToolTip(dica);
    b->setMaximumWidth(40);
    setas->addWidget(b);
    return b;
  };
  setas->addStretch(1);
  btnUp = seta("btnUp", "▲", "Subir Posição");
  btnDown = seta("btnDown", "▼", "Baixar Posição");
  btnSelecionar = seta("btnSelecionar", "<", "Selecionar");
  btnRemover = seta("btnRemover", ">", "Retirnar");
  setas->addStretch(1);
  meio->addLayout(setas);
  auto* disponiveis = new QGroupBox("Disponíveis", corpo);
  auto* d = new QVBoxLayout(disponiveis);
  tcTipos = new QTabBar(disponiveis);
  tcTipos->setObjectName("tcTipos");
  // The tab index is compared as a number in many places: 0 localities, 1 customers, 2 references,
  // 3 areas, 4 routes. A new tab has to go at the end or those tests must change.
  for (const char* aba : {"Localidades", "Clientes", "Referencias", "Áreas", "Rotas"}) tcTipos->addTab(aba);
  d->addWidget(tcTipos);
  auto* filtro = new QHBoxLayout;
  EdtFiltroNome = new QLineEdit(disponiveis);
  EdtFiltroNome->setObjectName("EdtFiltroNome");
  EdtFiltroNome->setMinimumWidth(140);
  edtTipoFiltro = new QLabel("Filtrar Por Estado", disponiveis);
  edtTipoFiltro->setObjectName("edtTipoFiltro");
  cmbTipoClientes = new QComboBox(disponiveis);
  cmbTipoClientes->setObjectName("cmbTipoClientes");
  btnFiltrar = new QPushButton("Filtrar", disponiveis);
  btnFiltrar->setObjectName("btnFiltrar");
  filtro->addWidget(EdtFiltroNome, 1);
  filtro->addWidget(edtTipoFiltro);
  filtro->addWidget(cmbTipoClientes);
  filtro->addWidget(btnFiltrar);
  d->addLayout(filtro);
  grdDisponiveis = new QTableView(disponiveis);
  grdDisponiveis->setObjectName("grdDisponiveis");
  grdDisponiveis->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdDisponiveis->setSelectionMode(QAbstractItemView::SingleSelection);
  grdDisponiveis->setEditTriggers(QAbstractItemView::NoEditTriggers);
  d->addWidget(grdDisponiveis, 1);
  meio->addWidget(disponiveis, 2);
  v->addLayout(meio, 1);
  connect(btnCalcular, &QPushButton::clicked, this, [this] { btnCalcularClick(); });
  connect(btnRoterizar, &QPushButton::clicked, this, [this] { btnRoterizarClick(); });
  connect(btnEditar, &QPushButton::clicked, this, [this] { btnEditarClick(); });
  connect(btnConfigurar, &QPushButton::clicked, this, [this] { btnConfigurarClick(); });
  connect(grdSelecionados, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    // The start and the arrival are edited through their own controls.
    if (i.row() > 0 && i.row() < qryVeiculosItinerariosClientes_->QuantidadeRegistros() - 1) btnEditarClick();
  });
  principal->insertWidget(0, corpo, 1);
  connect(btnUp, &QPushButton::clicked, this, [this] { MoverParada(-1); });
  connect(btnDown, &QPushButton::clicked, this, [this] { MoverParada(1); });
  connect(btnRemover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });
  connect(btnSelecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] {
    FiltrarDisponiveis();
    if (grdDisponiveis->model() && grdDisponiveis->model()->rowCount() > 0) grdDisponiveis->setFocus();
  });
  // These widgets send their key presses to eventFilter. The read-only calibration and point texts
  // react to the same keys as the filter edit.
  for (QWidget* w : {static_cast<QWidget*>(EdtFiltroNome), static_cast<QWidget*>(edtPadraoCalibragem),
                     static_cast<QWidget*>(edtPontoPartida), static_cast<QWidget*>(edtPontoChegada),
                     static_cast<QWidget*>(grdDisponiveis), static_cast<QWidget*>(cmbTipoClientes)})
    w->installEventFilter(this);
  grdSelecionados->setItemDelegate(new TDelegadoSelecionados(grdSelecionados));
  connect(cmbTipoClientes, &QComboBox::currentIndexChanged, this, [this] {
    // While the customer or reference list is still the empty one, a type alone searches nothing.
    const int aba = tcTipos->currentIndex();
    if ((aba == 1 || aba == 2) && !Busca().Ativa()) return;
    FiltrarDisponiveis();
  });
  connect(tcTipos, &QTabBar::currentChanged, this, [this] { tcTiposChange(); });
  connect(grdDisponiveis, &QTableView::doubleClicked, this, [this] { btnSelecionarClick(); });

  connect(cbxTipoItinerario, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Shows the panel of the chosen type first and then adapts the tabs. Going to a road itinerary
    // may remove the tab in use, in which case the tab bar selects another one and tcTiposChange
    // runs.
    MostrarTipo(i);
    // Road itineraries import no route or area.
    if (i == 2) {
      while (tcTipos->count() > 3) tcTipos->removeTab(tcTipos->count() - 1);
    } else if (tcTipos->count() < 4) {
      // Added back in the same order, so the areas are tab 3 and the routes tab 4 again.
      tcTipos->addTab("Áreas");
      tcTipos->addTab("Rotas");
    }
    RecalcularParadas();
  });
  for (QComboBox* c : {cbxPeriodo1Dia, cbxPeriodoSemanal})
    connect(c, &QComboBox::currentIndexChanged, this, [this, c] { cbxPeriodoChange(c); });
  // The filter watches these edits for focus rather than keys: the time on entry is remembered and
  // the time on leaving is checked and applied.
  for (QLineEdit* e : {edt1DiaHoraInicio, edtSemanaHoraInicio, edtHoraInicio}) e->installEventFilter(this);
  for (QDateEdit* d : {edtData, edtDataInicio})
    connect(d, &QDateEdit::editingFinished, this, [this, d] { AtualizarDataInicio(d->date()); });
  connect(cbxDiaSemana, &QComboBox::currentIndexChanged, this, [this] { RecalcularParadas(); });
  // Called directly because the type combo got its first index before its signal was connected, so
  // no change event has hidden the other two panels.
  MostrarTipo(0);
  resize(900, 640);
}

// Routes keys and focus changes to the handler of the widget concerned. A key handler that returns
// true consumes the key; whatever is not consumed goes on to the base class.
bool TfrmRoteirizador::eventFilter(QObject* objeto, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto& k = *static_cast<QKeyEvent*>(e);
    if (objeto == EdtFiltroNome || objeto == edtPadraoCalibragem || objeto == edtPontoPartida ||
        objeto == edtPontoChegada) {
      if (EdtFiltroNomeKeyDown(k)) return true;
    } else if (objeto == grdDisponiveis) {
      if (grdDisponiveisKeyDown(k)) return true;
    } else if (objeto == cmbTipoClientes) {
      if (cmbTipoClientesKeyDown(k)) return true;
    }
  }
  auto* edit = qobject_cast<QLineEdit*>(objeto);
  if (edit && (edit == edt1DiaHoraInicio || edit == edtSemanaHoraInicio || edit == edtHoraInicio)) {
    // The time before editing is kept here, since AtualizarHoraInicio needs the old and the new
    // value to shift the stops' times. An empty edit stores nothing and so prevents a shift.
    if (e->type() == QEvent::FocusIn) horaAnterior_ = LerHora(edit->text());
    if (e->type() == QEvent::FocusOut) edtHoraInicioExit(edit);
  }
  return TfrmFormSkinEdit::eventFilter(objeto, e);
}

namespace {
// Qt reports the main key as Key_Return and the one on the numeric pad as Key_Enter; both count.
bool Enter(const QKeyEvent& k) { return k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter; }
bool CtrlLado(const QKeyEvent& k) {
  return (k.modifiers() & Qt::ControlModifier) && (k.key() == Qt::Key_Left || k.key() == Qt::Key_Right);
}
bool TemLinhas(const QTableView& g) { return g.model() && g.model()->rowCount() > 0; }
}  // namespace

void TfrmRoteirizador::MudarAba(int passo) {
  const int aba = tcTipos->currentIndex();
  // From "Clientes" back, up to "Rotas" on; the tab change follows the tab bar's signal.
  if (passo < 0 && aba >= 1) tcTipos->setCurrentIndex(aba - 1);
  // The last reachable tab depends on the itinerary type: with five tabs the limit is index 4, and
  // with the three of a road itinerary it is 2.
  if (passo > 0 && aba < std::min(4, tcTipos->count() - 1)) tcTipos->setCurrentIndex(aba + 1);
}

// Moves the choice in the available list from the filter edit. The focus goes to the grid even
// when the list is empty.
void TfrmRoteirizador::MoverDisponiveis(int passo) {
  grdDisponiveis->setFocus();
  if (!TemLinhas(*grdDisponiveis) || !mdDisponiveis_) return;
  const int n = mdDisponiveis_->rowCount();
  // Clamped to the list, so pressing down on the last row or up on the first one leaves the choice
  // where it is.
  const int linha = std::clamp(mdDisponiveis_->LinhaAtual() + passo, 0, n - 1);
  // The list shows a single column and hides the others. The current cell has to be in the visible
  // one, so the hidden columns before it are skipped.
  int coluna = 0;
  while (coluna < mdDisponiveis_->columnCount() - 1 && grdDisponiveis->isColumnHidden(coluna)) ++coluna;
  // Setting the current cell also moves the table's cursor, through the handler connected in
  // ExibirDisponiveis. btnSelecionarClick then reads that row.
  grdDisponiveis->setCurrentIndex(mdDisponiveis_->index(linha, coluna));
}

// Enter runs the search and moves to the results when there are some, so a second Enter can add
// the place. Up and down go straight into the list, and Ctrl with left or right changes the tab.
bool TfrmRoteirizador::EdtFiltroNomeKeyDown(QKeyEvent& k) {
  if (Enter(k)) {
    FiltrarDisponiveis();
    if (TemLinhas(*grdDisponiveis)) grdDisponiveis->setFocus();
    return true;
  }
  if (k.key() == Qt::Key_Up || k.key() == Qt::Key_Down) {
    MoverDisponiveis(k.key() == Qt::Key_Up ? -1 : 1);
    return true;
  }
  if (CtrlLado(k)) {
    MudarAba(k.key() == Qt::Key_Left ? -1 : 1);
    return true;
  }
  return false;
}

bool TfrmRoteirizador::grdDisponiveisKeyDown(QKeyEvent& k) {
  if (Enter(k)) {
    // The button's state is the shared test of whether something can be added, so the keyboard
    // obeys the same rule as the mouse. The focus then returns to the filter for the next search.
    if (btnSelecionar->isEnabled()) btnSelecionarClick();
    EdtFiltroNome->setFocus();
    return true;
  }
  if (CtrlLado(k)) {
    MudarAba(k.key() == Qt::Key_Left ? -1 : 1);
    return true;
  }
  return false;
}

// Enter just moves on to the list; the filtering has already run when the combo's index changed.
// The key is consumed even if the list is empty.
bool TfrmRoteirizador::cmbTipoClientesKeyDown(QKeyEvent& k) {
  if (!Enter(k)) return false;
  if (TemLinhas(*grdDisponiveis)) grdDisponiveis->setFocus();
  return true;
}

// Acts on the focused combo, not on the one under the mouse. While one of the four has the focus
// the event counts as handled, even at the end of its list, so nothing else scrolls. With the
// focus elsewhere the wheel works as usual.
bool TfrmRoteirizador::FormMouseWheel(int passo) {
  QWidget* foco = focusWidget();
  for (QComboBox* c : {cbxCidadePartida, cbxCidadeChegada, cbxEstadoPartida, cbxEstadoChegada}) {
    if (foco != c) continue;
    if (c->count() > 0) {
      const int i = std::clamp(c->currentIndex() + passo, 0, c->count() - 1);
      if (i != c->currentIndex()) c->setCurrentIndex(i);
    }
    return true;
  }
  return false;
}

// Empties one end of the route without deleting its row. POSICAO and the point type stay, so the
// row goes on being the departure or the arrival.
void TfrmRoteirizador::LimparPonto(bool chegada) {
  auto& par = *qryVeiculosItinerariosClientes_;
  if (par.Vazia()) return;
  // The cursor is put back at the end, because this runs from combo changes while the user may
  // have another stop selected.
  const tabelas::Marcador m = par.MarcadorAtual();
  if (chegada)
    par.Ultimo();
  else
    par.Primeiro();
  // A point without a description is already undefined, so the row is not edited and posted for
  // nothing.
  if (!Aparado(QString::fromStdString(Texto(par, "DESCRICAO"))).empty()) {
    Editar(par);
    for (const char* c :
         {"DESCRICAO", "LATITUDE", "LONGITUDE", "LATITUDE_ROTEIRIZACAO", "LONGITUDE_ROTEIRIZACAO", "CIDADE_ESTADO"})
      par.DefinirValor(c, Valor());
    par.Gravar();
    (chegada ? btnLocalizarEnderecoChegada : btnLocalizarEnderecoPartida)->setVisible(false);
  }
  par.IrParaMarcador(m);
}

// Locks the type, period, date and weekday, which decided which customers were imported. The
// button is only shown here; hiding it on unlocking is up to btnTravadoClick.
void TfrmRoteirizador::Travar(bool travar) {
  cbxTipoItinerario->setEnabled(!travar);
  for (QWidget* w : std::initializer_list<QWidget*>{cbxPeriodo1Dia, edtData, cbxPeriodoSemanal, cbxDiaSemana})
    w->setEnabled(!travar);
  if (travar) btnTravado->setVisible(true);
}

void TfrmRoteirizador::RemoverParada(long long codigo) {
  auto& par = *qryVeiculosItinerariosClientes_;
  if (!par.Localizar("CODIGO", {Valor(codigo)})) return;
  // Read before the deletion, because the cursor stands on another row afterwards.
  const long long posicao = par.ValorCampo("POSICAO").ComoInteiro();
  par.Excluir();
  // Closes the gap that the removed stop leaves. If position 2 of 0 to 4 goes, 3 becomes 2 and 4
  // becomes 3, so the arrival again has the highest number. Walking in POSICAO order keeps the
  // numbers distinct at each step.
  for (par.Primeiro(); !par.Eof(); par.Proximo())
    if (par.ValorCampo("POSICAO").ComoInteiro() > posicao) {
      par.Editar();
      par.DefinirValor("POSICAO", par.ValorCampo("POSICAO").ComoInteiro() - 1);
      par.Gravar();
    }
  std::erase(ParadasImportadas, codigo);
  ParadasMudaram();
}

// Returns false when the user declines, with nothing removed; callers then have to stop.
bool TfrmRoteirizador::ExcluirImportadas(const char* pergunta) {
  if (!PerguntarSimNao(pergunta, this)) return false;
  // Walks over a copy, because RemoverParada erases the key from ParadasImportadas and would
  // invalidate the loop's iterators.
  for (const long long c : std::vector<long long>(ParadasImportadas)) RemoverParada(c);
  ParadasImportadas.clear();
  return true;
}

// Unlocking removes the imported stops first, since they were selected for the period and weekday
// that are about to become editable. Declining leaves both the stops and the lock as they were.
void TfrmRoteirizador::btnTravadoClick() {
  if (!ParadasImportadas.empty()) {
    if (!ExcluirImportadas("Para modificar as configurações é necessário excluir os clientes importados da "
                           "área/rota!\r\nDeseja continuar assim mesmo?"))
      return;
    MostrarParadaAtual(Valor());
  }
  Travar(false);
  btnTravado->setVisible(false);
}

// Adds the customers of the chosen area or route that are due on the itinerary's weekday and
// period. An earlier import must be removed first, so stops from two imports are not mixed.
// Customers already among the stops are skipped, and the settings are locked if something was
// added.
void TfrmRoteirizador::ImportarRotaArea() {
  const int aba = tcTipos->currentIndex();
  auto& lista = aba == 3 ? *qryAreas_ : *qryRotas_;
  if (!lista.Ativa() || lista.Vazia() || lista.Eof()) return;
  const bool umDia = TipoItinerario() == 0;
  // The period is read from the list of the current type. An import needs one, because it decides
  // both which customers are due and their default window.
  QComboBox* periodo = umDia ? cbxPeriodo1Dia : cbxPeriodoSemanal;
  if (periodo->currentIndex() < 0) {
    Mensagem("É necessário escolher o período do itinerário.", this);
    return;
  }
  if (!ParadasImportadas.empty() &&
      !ExcluirImportadas("Já há clientes importados de uma rota/area no itinerário!\r\nPara importar novos clientes "
                         "é necessário excluir os clientes da área/rota antiga!\r\nDeseja continuar assim mesmo?"))
    return;
  const int codigoPeriodo = periodo->currentData().toInt();
  auto& periodos = *qryPeriodos_;
  if (!periodos.Localizar("CODIGO", {Valor(codigoPeriodo)})) return;
  const double inicio = periodos.ValorCampo("INICIO").ComoDecimal(), fim = periodos.ValorCampo("FIM").ComoDecimal();
  const std::string nomePeriodo = Texto(periodos, "DESCRICAO");
  // The weekday: the date's for a one-day itinerary, else the weekday list's (Sunday 0).
  const int dia = umDia ? edtData->date().dayOfWeek() % 7 : std::max(0, cbxDiaSemana->currentIndex());
  static const char* kColunas[] = {"DOMINGO", "SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO"};
  static const char* kNomes[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};
  // The delivery periods, whose windows replace the period's for a customer with a delivery pattern.
  auto& entregas = *qryPeriodosEntrega_;
  // Closed and opened again so that the operation's parameter takes effect. The filter then leaves
  // the periods of type 'P', while the itinerary lists take those of type 'A'.
  entregas.Fechar();
  entregas.DefinirParametro("CODIGOOPERACAO", operacao_);
  entregas.Abrir();
  entregas.DefinirFiltro("TIPOPERIODO = 'P'");
  entregas.DefinirFiltrado(true);
  auto& padroesEntrega = *qryPadroesEntrega_;
  auto& clientes = aba == 3 ? *qryClientesArea_ : *qryClientesRota_;
  clientes.Fechar();
  clientes.DefinirParametro(aba == 3 ? "CODIGOAREAS" : "CODIGOROTEIRO", lista.ValorCampo("CODIGO"));
  clientes.Abrir();
  auto& par = *qryVeiculosItinerariosClientes_;
  auto& padroes = *qryPadroesVisitas_;
  for (clientes.Primeiro(); !clientes.Eof(); clientes.Proximo()) {
    const long long cliente = clientes.ValorCampo("CODIGOCLIENTE").ComoInteiro();
    // Looks through the stops for the same customer, the departure and the arrival included. The
    // loop moves the stop cursor, so the insertion below positions it again.
    bool jaTem = false;
    for (par.Primeiro(); !par.Eof() && !jaTem; par.Proximo())
      jaTem = par.ValorCampo("CODIGOCLIENTE").ComoInteiro() == cliente;
    if (jaTem) continue;
    padroes.Fechar();
    padroes.DefinirParametro("CODIGOPERIODOVISITA", clientes.ValorCampo("CODIGOPERIODOVISITA"));
    padroes.Abrir();
    // Two conditions must hold: the customer's visit pattern has a row for the chosen period, and
    // that row says "T" in the weekday's column. Otherwise the customer is left out.
    if (!padroes.Localizar("CODIGOPERIODO", {Valor(codigoPeriodo)}) || Texto(padroes, kColunas[dia]) != "T") continue;
    const std::string rua = Texto(clientes, "ENDERECO"),
                      cidade = Aparado(QString::fromStdString(Texto(clientes, "CIDADE")));
    par.Ultimo();
    // The arrival gives up its place before the new row exists. With the arrival at 4, it moves to
    // 5 and the customer is added at 4, so no two rows share a position.
    const long long chegada = par.ValorCampo("POSICAO").ComoInteiro();
    par.Editar();
    par.DefinirValor("POSICAO", chegada + 1);
    par.Gravar();
    par.Acrescentar();
    par.DefinirValor("POSICAO", chegada);
    par.DefinirValor("DESCRICAO", Texto(clientes, "DESCRICAO"));
    par.DefinirValor("CODIGOCLIENTE", cliente);
    par.DefinirValor("ENDERECO", rua.empty() ? std::string() : rua + ", Nº:" + Texto(clientes, "NUMERO"));
    par.DefinirValor("CIDADE_ESTADO", cidade.empty() ? std::string() : cidade + " - " + Texto(clientes, "UF"));
    // The itinerary's period is the default window. It also stays in force when the customer's
    // delivery pattern has no row for the weekday or names a period that is not found.
    double janelaInicio = inicio, janelaTermino = fim;
    if (const Valor& entrega = clientes.ValorCampo("CODIGOPERIODOENTREGA"); !entrega.Nulo()) {
      // The first pattern row due on the weekday names the delivery period.
      padroesEntrega.Fechar();
      padroesEntrega.DefinirParametro("CODIGOPERIODOVISITA", entrega);
      padroesEntrega.Abrir();
      for (padroesEntrega.Primeiro(); !padroesEntrega.Eof(); padroesEntrega.Proximo())
        if (Texto(padroesEntrega, kColunas[dia]) == "T") {
          // The search ends at the first row due on the weekday, whether or not its period exists
          // in the filtered list.
          if (entregas.Localizar("CODIGO", {padroesEntrega.ValorCampo("CODIGOPERIODO")})) {
            janelaInicio = entregas.ValorCampo("INICIO").ComoDecimal();
            janelaTermino = entregas.ValorCampo("FIM").ComoDecimal();
          }
          break;
        }
      padroesEntrega.Fechar();
    }
    par.DefinirValor("JANELA_INICIO", janelaInicio);
    par.DefinirValor("JANELA_TERMINO", janelaTermino);
    // The stay comes from the itinerary's settings, or is 15 minutes when none is stored.
    par.DefinirValor("PERMANENCIA", ValorConfig("TEMPO_PERMANENCIA_DEFAULT", 15.0 / 1440));
    for (const auto& [para, de] :
         std::initializer_list<std::pair<const char*, const char*>>{{"LATITUDE", "LATITUDE"},
                                                                    {"LONGITUDE", "LONGITUDE"},
                                                                    {"LATITUDE_ROTEIRIZACAO", "LATITUDE_ROTERIZACAO"},
                                                                    {"LONGITUDE_ROTEIRIZACAO", "LONGITUDE_ROTERIZACAO"},
                                                                    {"RAIO", "RAIO"}})
      par.DefinirValor(para, clientes.ValorCampo(de));
    par.DefinirValor("COR", "green");
    par.DefinirValor("TIPO_PONTO", "S");
    par.DefinirValor("IMPORTADO", "T");
    // The city's codes are found by comparing names without regard to case. Without a match both
    // codes are left unset and the stop is still added.
    const auto c = std::find_if(cidades_.begin(), cidades_.end(), [&](const TCidadeLocal& x) {
      return QString::fromStdString(x.Descricao).compare(QString::fromStdString(cidade), Qt::CaseInsensitive) == 0;
    });
    if (c != cidades_.end()) {
      par.DefinirValor("CODIGOCIDADE", c->Codigo);
      par.DefinirValor("CODIGOESTADO", c->Estado);
    }
    // Fills the fields that are still null, and so has to come after the values above and before
    // posting.
    PadroesParada(par);
    par.Gravar();
    // The keys kept here are what RemoverParada needs when the user unlocks the settings or
    // imports again.
    ParadasImportadas.push_back(par.ValorCampo("CODIGO").ComoInteiro());
  }
  padroes.Fechar();
  clientes.Fechar();
  entregas.Fechar();
  const int n = static_cast<int>(ParadasImportadas.size());
  const std::string origem = (aba == 3 ? "área: " : "rota: ") + Texto(lista, "DESCRICAO");
  // The singular or plural text is picked while running, and fmt's compile-time check accepts
  // constant formats only, hence fmt::runtime.
  if (n > 0)
    Mensagem(QString::fromStdString(fmt::format(fmt::runtime(n > 1 ? "{} clientes foram importados da {}\r{} - {}"
                                                                   : "{} cliente foi importado da {}\r{} - {}"),
                                                n, origem, kNomes[dia], fmt::format("Período: {}", nomePeriodo))),
             this);
  else
    Mensagem(QString::fromStdString(
                 fmt::format("Nenhum cliente foi importado da {}\r{} - Período: {}", origem, kNomes[dia], nomePeriodo)),
             this);
  // An import that adds nothing leaves the settings free and does not by itself ask for the lock.
  if (n > 0) {
    Travar(true);
    ParadasMudaram();
  }
  MostrarParadaAtual(Valor());
}

// Switches one end of the route between a locality and a customer or reference. The row is emptied
// in both cases; for a customer or reference the choice window then fills it again.
void TfrmRoteirizador::cbxTipoPontoChange(bool chegada) {
  if (carregando_) return;
  QComboBox* tipo = chegada ? cbxTipoChegada : cbxTipoPartida;
  QLineEdit* texto = chegada ? edtPontoChegada : edtPontoPartida;
  QWidget* painel = chegada ? pnlEnderecoChegada : pnlEnderecoPartida;
  QComboBox* estado = chegada ? cbxEstadoChegada : cbxEstadoPartida;
  QComboBox* cidade = chegada ? cbxCidadeChegada : cbxCidadePartida;
  const bool cliRef = tipo->currentIndex() == 1;
  texto->setVisible(cliRef);
  painel->setVisible(!cliRef);
  texto->clear();
  for (QComboBox* c : {estado, cidade}) {
    // Blocked so that resetting the combos does not run cbxEstadoChange and cbxCidadeChange, which
    // would work on the same row.
    const QSignalBlocker b(c);
    c->setCurrentIndex(-1);
  }
  cidade->setEnabled(false);
  (chegada ? btnLocalizarEnderecoChegada : btnLocalizarEnderecoPartida)->setVisible(false);
  auto& par = *qryVeiculosItinerariosClientes_;
  if (par.Vazia()) return;
  const auto linha = [&] {
    if (chegada)
      par.Ultimo();
    else
      par.Primeiro();
  };
  linha();
  Editar(par);
  // Both possible links and the place are cleared, so a row cannot keep the code of a former
  // customer beside the data of a new point.
  for (const char* c : {"CODIGOCLIENTE", "CODIGOREFERENCIA", "LATITUDE", "LONGITUDE", "LATITUDE_ROTEIRIZACAO",
                        "LONGITUDE_ROTEIRIZACAO", "DESCRICAO", "ENDERECO", "CIDADE_ESTADO"})
    par.DefinirValor(c, Valor());
  par.Gravar();
  if (!cliRef || !dm_) return;
  roteirizacao::TfrmNovoClienteReferenciaRota escolha(this, *dm_);
  escolha.DefinirOperacao(operacao_);
  escolha.ModoVisualizacao = modoVisualizacao_;
  escolha.DefinirTipos(*qryTiposCli_, *qryTiposRef_);
  // MostrarEscolha, when set, takes the place of the modal window and returns whether a choice was
  // made.
  const bool ok = MostrarEscolha ? MostrarEscolha(escolha) : escolha.exec() == 1;
  if (!ok) {
    // Back to a locality, which clears the row again.
    tipo->setCurrentIndex(0);
    return;
  }
  texto->setText(QString::fromStdString(escolha.GetVisualizacao()));
  // The end row is selected again after the window closes, so that the values do not land on
  // whatever row is current by then.
  linha();
  Editar(par);
  par.DefinirValor(escolha.GetTipo() == "C" ? "CODIGOCLIENTE" : "CODIGOREFERENCIA", escolha.GetCodigo());
  par.DefinirValor("POSICAO_ROTA", -1);
  // The chosen coordinates are rounded as they are. The editor's points, by contrast, are in
  // degrees and get multiplied by 1e6 before they are stored.
  par.DefinirValor("LATITUDE", static_cast<long long>(std::llround(escolha.GetLatitude())));
  par.DefinirValor("LONGITUDE", static_cast<long long>(std::llround(escolha.GetLongitude())));
  par.DefinirValor("LATITUDE_ROTEIRIZACAO", static_cast<long long>(std::llround(escolha.GetLatitudeRoteirizacao())));
  par.DefinirValor("LONGITUDE_ROTEIRIZACAO", static_cast<long long>(std::llround(escolha.GetLongitudeRoteirizacao())));
  par.DefinirValor("DESCRICAO", escolha.GetVisualizacao());
  par.DefinirValor("ENDERECO", escolha.GetEnderecoSelecionado());
  par.DefinirValor("CIDADE_ESTADO", escolha.GetCidadeUF());
  par.DefinirValor("RAIO", escolha.GetRaioSelecionado());
  par.DefinirValor("COR", chegada ? "end" : "start");
  par.DefinirValor("TIPO_PONTO", chegada ? "D" : "O");
  par.Gravar();
  ParadasMudaram();
  if (mdSelecionados_) mdSelecionados_->Recarregar();
}

void TfrmRoteirizador::cbxEstadoChange(bool chegada) {
  QComboBox* estado = chegada ? cbxEstadoChegada : cbxEstadoPartida;
  QComboBox* cidade = chegada ? cbxCidadeChegada : cbxCidadePartida;
  const int codigo = estado->currentIndex() < 0 ? -1 : estado->currentData().toInt();
  {
    // Blocked while the list is rebuilt, because clearing and adding items changes the index and
    // would run cbxCidadeChange on entries the user did not pick.
    const QSignalBlocker b(cidade);
    cidade->clear();
    if (codigo != -1)
      for (const auto& c : cidades_)
        if (c.Estado == codigo) cidade->addItem(QString::fromStdString(c.Descricao), c.Codigo);
    // Adding the first item to an empty combo selects it, so the index is reset to make the user
    // choose.
    cidade->setCurrentIndex(-1);
  }
  // The list above is filled even during loading, since CarregarDados selects the saved city in it
  // right afterwards. The steps below would erase the stored point and are skipped then.
  if (carregando_) return;
  if (codigo != -1) LimparPonto(chegada);
  // "TODOS" lists no city.
  cidade->setEnabled(codigo != -1 && cidade->count() > 0);
  (chegada ? btnLocalizarEnderecoChegada : btnLocalizarEnderecoPartida)->setVisible(false);
}

void TfrmRoteirizador::cbxCidadeChange(bool chegada) {
  QComboBox* cidade = chegada ? cbxCidadeChegada : cbxCidadePartida;
  QPushButton* botao = chegada ? btnLocalizarEnderecoChegada : btnLocalizarEnderecoPartida;
  // An index of -1 appears when the list is reset and is no choice of a city, so the point is
  // kept.
  if (carregando_ || cidade->currentIndex() < 0) return;
  const int codigo = cidade->currentData().toInt();
  const auto c =
      std::find_if(cidades_.begin(), cidades_.end(), [&](const TCidadeLocal& x) { return x.Codigo == codigo; });
  // A city without routing cannot be searched for an address: the row stays as it is.
  if (c != cidades_.end() && c->TemRoteamento) {
    LimparPonto(chegada);
    botao->setVisible(true);
  } else {
    botao->setVisible(false);
  }
}

// Opens the stop editor for the departure or the arrival and writes the result into the first or
// last row. The editor is one shared window, so the options that make no sense for an end point
// are turned off first and everything is reset afterwards.
void TfrmRoteirizador::btnLocalizarEnderecoClick(bool chegada) {
  QComboBox* estado = chegada ? cbxEstadoChegada : cbxEstadoPartida;
  QComboBox* cidade = chegada ? cbxCidadeChegada : cbxCidadePartida;
  if (cidade->currentIndex() < 0) {
    Mensagem("Escolha a Cidade onde será realizada a pesquisa.", this);
    (estado->currentIndex() > 0 ? cidade : estado)->setFocus();
    return;
  }
  auto* editor = EditorParadas();
  if (!editor) return;
  auto& e = *editor;
  auto& par = *qryVeiculosItinerariosClientes_;
  const int codigoCidade = cidade->currentData().toInt();
  e.SetJanelaInicio(ValorConfig("HORA_INICIO_DESLOCAMENTO", 7.0 / 24));
  e.SetJanelaTermino(ValorConfig("HORA_TERMINO_DESLOCAMENTO", 20.0 / 24));
  e.DefinirCidade(codigoCidade);
  e.MostrarPermanencia(false);
  e.HabilitarCidade(false);
  e.MostrarAtendimento(false);
  e.MostrarChegadaSaida(false);
  if (chegada)
    par.Ultimo();
  else
    par.Primeiro();
  // The table holds coordinates as whole millionths of a degree: 1500000 is 1.5 degrees. A null
  // reads as 0.
  const auto graus = [&](const char* campo) {
    return par.ValorCampo(campo).Nulo() ? 0.0 : par.ValorCampo(campo).ComoDecimal() / 1e6;
  };
  // An undefined point starts with the map centred on the chosen city and an address required. A
  // defined one is shown with its stored text, radius, coordinates and city, and the address is no
  // longer compulsory.
  if (Aparado(QString::fromStdString(Texto(par, "DESCRICAO"))).empty()) {
    const auto c =
        std::find_if(cidades_.begin(), cidades_.end(), [&](const TCidadeLocal& x) { return x.Codigo == codigoCidade; });
    if (c != cidades_.end()) e.CentralizarMapa(c->Latitude / 1e6, c->Longitude / 1e6);
    e.ExigirEndereco = true;
  } else {
    e.ExigirEndereco = false;
    e.SetDescricao(Texto(par, "DESCRICAO"));
    e.SetEndereco(Texto(par, "ENDERECO"));
    e.SetRaio(static_cast<int32_t>(par.ValorCampo("RAIO").ComoInteiro()));
    e.DefinirPonto(std::make_unique<roteirizacao::TPontoLatLng>(
        graus("LATITUDE"), graus("LONGITUDE"), graus("LATITUDE_ROTEIRIZACAO"), graus("LONGITUDE_ROTEIRIZACAO")));
    e.DefinirCidade(static_cast<int32_t>(par.ValorCampo("CODIGOCIDADE").ComoInteiro()));
  }
  const bool ok = MostrarEditor ? MostrarEditor(e) : e.exec() == 1;
  if (ok) {
    // The cursor is placed on the end row again, since the choice above was made before the editor
    // ran.
    if (chegada)
      par.Ultimo();
    else
      par.Primeiro();
    Editar(par);
    par.DefinirValor("DESCRICAO", e.GetDescricao());
    par.DefinirValor("ENDERECO", e.GetEndereco());
    par.DefinirValor("COR", chegada ? "end" : "start");
    par.DefinirValor("RAIO", e.GetRaio().value_or(0));
    par.DefinirValor("TIPO_PONTO", chegada ? "D" : "O");
    if (e.Ponto) {
      // Back to whole millionths. llround matters because a product such as 1.1 * 1e6 may fall
      // just below the integer, and a plain cast would cut it.
      par.DefinirValor("LATITUDE", static_cast<long long>(std::llround(e.Ponto->Latitude * 1e6)));
      par.DefinirValor("LONGITUDE", static_cast<long long>(std::llround(e.Ponto->Longitude * 1e6)));
      par.DefinirValor("LATITUDE_ROTEIRIZACAO",
                       static_cast<long long>(std::llround(e.Ponto->LatitudeRoteirizacao * 1e6)));
      par.DefinirValor("LONGITUDE_ROTEIRIZACAO",
                       static_cast<long long>(std::llround(e.Ponto->LongitudeRoteirizacao * 1e6)));
    }
    par.DefinirValor("CODIGOCIDADE", e.CodigoCidade);
    par.DefinirValor("CODIGOESTADO", e.CodigoEstado);
    par.DefinirValor("CIDADE_ESTADO", e.CidadeEstado);
    par.Gravar();
    ParadasMudaram();
  }
  // Runs after a cancelled edit too, so the next stop does not start with this one's data or
  // options.
  e.Limpar();
  if (mdSelecionados_) mdSelecionados_->Recarregar();
  AtualizarBotoes();
}

void TfrmRoteirizador::cbxPeriodoChange(QComboBox* origem) {
  if (carregando_ || origem->currentIndex() < 0) return;
  QComboBox* outro = origem == cbxPeriodo1Dia ? cbxPeriodoSemanal : cbxPeriodo1Dia;
  {
    // Both period lists hold the same codes, so the other one follows the choice. Its signal is
    // blocked, or the two handlers would call each other.
    const QSignalBlocker b(outro);
    outro->setCurrentIndex(outro->findData(origem->currentData()));
  }
  std::string texto;
  // A road itinerary starts at the travel hours' beginning and the others at the period's. If the
  // period is not found, the start time stays as it was.
  if (TipoItinerario() == 2) {
    texto = HoraDe(ValorConfig("HORA_INICIO_DESLOCAMENTO", 7.0 / 24));
  } else {
    auto& p = *qryPeriodos_;
    if (!p.Localizar("CODIGO", {Valor(origem->currentData().toInt())})) return;
    texto = HoraDe(p.ValorCampo("INICIO").ComoDecimal());
  }
  // The time still shown is saved before it is replaced, as AtualizarHoraInicio computes the shift
  // from the difference.
  horaAnterior_ = LerHora(QString::fromStdString(HoraInicio()));
  AtualizarHoraInicio(texto);
}

// Called when a start time edit loses the focus. An invalid time is reported, replaced by 00:00
// and given the focus back; a valid one is applied to the three edits and to the stops.
void TfrmRoteirizador::edtHoraInicioExit(QLineEdit* edit) {
  if (carregando_) return;
  if (!LerHora(edit->text())) {
    // An edit left empty is no start time yet.
    if (edit->text().trimmed() == ":") return;
    Mensagem("Horário de Início é inválido", this);
    const QSignalBlocker b(edit);
    edit->setText("00:00");
    edit->setFocus();
    return;
  }
  AtualizarHoraInicio(edit->text().toStdString());
}

// Puts the new start time in the three edits and, for a routed itinerary, moves the stops' times
// by the same amount. Callers must have stored the former time in horaAnterior_ beforehand.
void TfrmRoteirizador::AtualizarHoraInicio(const std::string& texto) {
  bool algumVazio = false;
  // Checked before the edits are overwritten at the end: an unreadable time in one of them means
  // that there is no complete former state to shift from.
  for (auto* e : {edt1DiaHoraInicio, edtSemanaHoraInicio, edtHoraInicio}) algumVazio |= !LerHora(e->text());
  const auto nova = LerHora(QString::fromStdString(texto));
  auto& it = *qryVeiculosItinerarios_;
  auto& par = *qryVeiculosItinerariosClientes_;
  const std::string roteirizado = it.Ativa() && !it.Vazia() ? Texto(it, "ROTEIRIZADO") : std::string();
  // The times are shifted only when a former and a different new time exist and the itinerary is
  // routed. Otherwise there are no calculated times to keep in step, and only the edits change.
  if (!algumVazio && nova && horaAnterior_ && *nova != *horaAnterior_ && !roteirizado.empty() && roteirizado != "F" &&
      par.Ativa() && !par.Vazia()) {
    // From 07:00 to 08:30 the difference is 0.0625 of a day, so a stop reached at 09:00 is now
    // reached at 10:30. An earlier start gives a negative difference and moves the times back.
    const double diferenca = *nova - *horaAnterior_;
    const tabelas::Marcador m = par.MarcadorAtual();
    par.Primeiro();
    bool primeira = true;
    for (; !par.Eof(); par.Proximo()) {
      par.Editar();
      if (primeira) {
        const Valor& saida = par.ValorCampo("DATAHORA_SAIDA");
        // The departure keeps its day and takes the new hour as it is, rather than adding the
        // difference. If it has no departure time yet, the itinerary's own date is used.
        const double dia = saida.Nulo() ? std::floor(InicioItinerario()) : std::floor(saida.ComoDecimal());
        par.DefinirValor("DATAHORA_SAIDA", dia + *nova);
      } else {
        // Times that are null stay null, so a stop without a calculated time does not gain a false
        // one.
        for (const char* c : {"DATAHORA_CHEGADA", "DATAHORA_SAIDA"})
          if (!par.ValorCampo(c).Nulo()) par.DefinirValor(c, par.ValorCampo(c).ComoDecimal() + diferenca);
      }
      par.Gravar();
      primeira = false;
    }
    par.IrParaMarcador(m);
  }
  // Remembered as the base for the next change, also when nothing was shifted.
  horaAnterior_ = nova;
  for (auto* e : {edt1DiaHoraInicio, edtSemanaHoraInicio, edtHoraInicio}) {
    const QSignalBlocker b(e);
    e->setText(QString::fromStdString(texto));
  }
}

// Keeps both date edits and the weekday list on the same day, so changing the itinerary type does
// not lose the date.
void TfrmRoteirizador::AtualizarDataInicio(const QDate& data) {
  for (QDateEdit* d : {edtData, edtDataInicio}) {
    const QSignalBlocker b(d);
    d->setDate(data);
  }
  // Qt counts Monday 1 .. Sunday 7; the list starts on Sunday.
  cbxDiaSemana->setCurrentIndex(data.dayOfWeek() % 7);
}

void TfrmRoteirizador::MostrarTipo(int indice) {
  pnlConfig1Dia->setVisible(indice == 0);
  pnlConfigSemanal->setVisible(indice == 1);
  pnlConfigRodoviario->setVisible(indice == 2);
}

// 0 is one day, 1 weekly and 2 road. The index is compared as a number across the screen, so the
// combo's order is part of the logic.
int TfrmRoteirizador::TipoItinerario() const { return cbxTipoItinerario->currentIndex(); }

std::string TfrmRoteirizador::DescricaoItinerario() const { return edtDescricao->text().toStdString(); }

// Reads the edit that belongs to the current type. An empty mask comes back as kHoraVazia, which
// LerHora turns into nothing.
std::string TfrmRoteirizador::HoraInicio() const {
  const QLineEdit* e = TipoItinerario() == 1   ? edtSemanaHoraInicio
                       : TipoItinerario() == 2 ? edtHoraInicio
                                               : edt1DiaHoraInicio;
  const QString t = e->text();
  return t.trimmed() == ":" ? kHoraVazia : t.toStdString();
}

void TfrmRoteirizador::DefinirHoraInicio(const std::string& hora) {
  for (auto* e : {edt1DiaHoraInicio, edtSemanaHoraInicio, edtHoraInicio}) e->setText(QString::fromStdString(hora));
}

// Fills in what a stop row still lacks and leaves existing values alone. It sets fields, so the
// row must be in edit or insert state, and the caller posts it afterwards.
void TfrmRoteirizador::PadroesParada(Tabela& t) {
  if (t.ValorCampo("POSICAO").Nulo()) {
    // The rows before this one: a new row comes last.
    t.DefinirValor("POSICAO", t.Estado() == EstadoTabela::Insercao ? t.QuantidadeRegistros()
                                                                   : std::max(0, t.NumeroRegistro() - 1));
  }
  // Filled on new rows only. Unlike -2, the value -1 passes the table's filter, so the new stop is
  // listed and calculated.
  if (t.Estado() == EstadoTabela::Insercao && t.ValorCampo("POSICAO_ROTA").Nulo()) t.DefinirValor("POSICAO_ROTA", -1);
  if (t.ValorCampo("ROTEIRIZADO").Nulo()) t.DefinirValor("ROTEIRIZADO", "F");
  if (Aparado(QString::fromStdString(Texto(t, "SELECIONADO"))).empty()) t.DefinirValor("SELECIONADO", "F");
  if (t.ValorCampo("PRIORIDADE_ENTREGA").Nulo()) t.DefinirValor("PRIORIDADE_ENTREGA", 0);
  if (t.ValorCampo("IMPORTADO").Nulo()) t.DefinirValor("IMPORTADO", "F");
  // A routing coordinate of zero counts as missing and takes the point's own coordinate, so a stop
  // placed without a separate routing point can still be routed.
  if (t.ValorCampo("LATITUDE_ROTEIRIZACAO").ComoInteiro() == 0 && !t.ValorCampo("LATITUDE").Nulo())
    t.DefinirValor("LATITUDE_ROTEIRIZACAO", t.ValorCampo("LATITUDE"));
  if (t.ValorCampo("LONGITUDE_ROTEIRIZACAO").ComoInteiro() == 0 && !t.ValorCampo("LONGITUDE").Nulo())
    t.DefinirValor("LONGITUDE_ROTEIRIZACAO", t.ValorCampo("LONGITUDE"));
}

// Loads the screen in an order that matters. The master row must exist before detail rows are
// added to it, the settings before the speed table, the periods and stops before the cities, and
// all of them before the map window is created.
void TfrmRoteirizador::CarregarDados() {
  // Valores is positional: operation, vehicle, vehicle label, operation name and whether to clone.
  // A missing entry reads as 0, an empty text or false.
  operacao_ = Valores.value(0).toInt();
  veiculo_ = Valores.value(1).toInt();
  rotuloVeiculo_ = Valores.value(2).toString().toStdString();
  nomeOperacao_ = Valores.value(3).toString().toStdString();
  clone_ = Valores.value(4).toBool();
  // The combos and edits set while loading run none of their reactions.
  carregando_ = true;
  setWindowTitle(QString("%1 do Veículo %2").arg(windowTitle(), QString::fromStdString(rotuloVeiculo_)));

  auto& it = *qryVeiculosItinerarios_;
  it.DefinirParametro("CODIGO", Codigo);
  it.DefinirParametro("CODIGOIMPORT", 0);
  it.Abrir();
  for (auto* d : {qryVeiculosItinerariosClientes_.get(), qryVeiculosItinerariosInst_.get(),
                  qryVeiculosItinerariosConfig_.get(), qryVeiculosItinerariosTabelaRoterizacao_.get()})
    d->Abrir();

  // A new itinerary gets its row here, before the settings and speeds are filled in, because those
  // detail rows link to its temporary key.
  if (Modo == 0 && it.Estado() != EstadoTabela::Insercao) {
    it.Acrescentar();
    it.DefinirValor("CODIGO", kCodigoNovo);
  }
  CarregarConfigOperacao();
  for (auto* b : {qryBuscaCliente_.get(), qryBuscaReferencia_.get()}) b->DefinirParametro("CODIGOOPERACOES", operacao_);
  for (auto* t : {qryRotas_.get(), qryAreas_.get()}) {
    t->DefinirParametro("CODIGOOPERACAO", operacao_);
    t->Abrir();
  }
  CarregarConfiguracao();
  CarregarVelocidades();
  qryTiposCli_->Abrir();
  qryTiposRef_->Abrir();
  PreencherPeriodos();

  if (Modo == 0)
    NovoItinerario();
  else
    CarregarSalvo();

  CarregarCidades();
  // A locality start or arrival shows its state and city.
  for (bool chegada : {false, true}) {
    auto& par = *qryVeiculosItinerariosClientes_;
    // An end that is a customer or reference shows its text instead of the combos and needs
    // nothing here.
    if (par.Vazia() || (chegada ? cbxTipoChegada : cbxTipoPartida)->currentIndex() != 0) continue;
    if (chegada)
      par.Ultimo();
    else
      par.Primeiro();
    const int estado = static_cast<int>(par.ValorCampo("CODIGOESTADO").ComoInteiro());
    const int cidade = static_cast<int>(par.ValorCampo("CODIGOCIDADE").ComoInteiro());
    const bool definido = !Aparado(QString::fromStdString(Texto(par, "DESCRICAO"))).empty();
    par.Primeiro();
    if (estado == 0) continue;
    QComboBox* cbxEstado = chegada ? cbxEstadoChegada : cbxEstadoPartida;
    QComboBox* cbxCidade = chegada ? cbxCidadeChegada : cbxCidadePartida;
    // Choosing the state runs cbxEstadoChange, which fills the city list even during loading. Only
    // after that can the stored city be found in the list.
    cbxEstado->setCurrentIndex(cbxEstado->findData(estado));
    cbxCidade->setEnabled(cbxCidade->count() > 0);
    cbxCidade->setCurrentIndex(cbxCidade->findData(cidade));
    (chegada ? btnLocalizarEnderecoChegada : btnLocalizarEnderecoPartida)->setVisible(definido);
  }
  // A city is chosen only within a state.
  for (bool chegada : {false, true}) {
    QComboBox* cbxEstado = chegada ? cbxEstadoChegada : cbxEstadoPartida;
    QComboBox* cbxCidade = chegada ? cbxCidadeChegada : cbxCidadePartida;
    cbxCidade->setEnabled(cbxEstado->currentIndex() > 0 && cbxCidade->count() > 0);
  }
  mdSelecionados_ = std::make_unique<ModeloTabela>(*qryVeiculosItinerariosClientes_);
  grdSelecionados->setModel(mdSelecionados_.get());
  for (int c = 0; c < mdSelecionados_->columnCount(); ++c) {
    const QString campo = mdSelecionados_->Campo(c);
    grdSelecionados->setColumnHidden(
        c, !QStringList{"POSICAO", "DESCRICAO", "ENDERECO", "CIDADE_ESTADO", "CHEGADA", "PERMANENCIA_HORA"}.contains(
               campo));
  }
  edtDescricao->setText(QString::fromStdString(Texto(it, "DESCRICAO")));
  edtApelido->setText(QString::fromStdString(Texto(it, "APELIDO")));
  // Keeps the table's cursor on the row selected in the grid, as the stop buttons work on the
  // table's current row. The comparison avoids moving the table when it is already there.
  connect(grdSelecionados->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual) {
            if (atual.isValid() && atual.row() != mdSelecionados_->LinhaAtual())
              mdSelecionados_->IrParaLinha(atual.row());
            AtualizarBotoes();
          });
  // Fills the available list, which needs the states and cities loaded above.
  tcTiposChange();
  CriarMapa();
  AtualizarBotoes();
  // From here on the combos and edits react to the user again.
  carregando_ = false;
  edtDescricao->setFocus();
}

void TfrmRoteirizador::CarregarCidades() {
  auto campo = [](const char* nome, tabelas::TipoCampo tipo, int tamanho = 0) {
    tabelas::DefCampo c;
    c.Nome = nome;
    c.Tipo = tipo;
    c.Tamanho = tamanho;
    return c;
  };
  using tabelas::TipoCampo;
  cdsEstados_ = std::make_unique<Tabela>("cdsEstados");
  cdsEstados_->CriarLocal({campo("Codigo", TipoCampo::Inteiro), campo("Descricao", TipoCampo::Texto, 64),
                           campo("UF", TipoCampo::Texto, 2)});
  cdsCidadesGrid_ = std::make_unique<Tabela>("cdsCidadesGrid");
  auto cidadeUF = campo("CidadeUF", TipoCampo::Texto, 320);
  cidadeUF.Rotulo = "Cidade - UF";
  cdsCidadesGrid_->CriarLocal(
      {campo("Codigo", TipoCampo::Inteiro), campo("CodigoEstado", TipoCampo::Inteiro),
       campo("Descricao", TipoCampo::Texto, 250), campo("DescricaoSemAcento", TipoCampo::Texto, 250),
       campo("Latitude", TipoCampo::Inteiro), campo("Longitude", TipoCampo::Inteiro),
       campo("TemGeocode", TipoCampo::Texto, 1), campo("TemRoteamento", TipoCampo::Texto, 1), cidadeUF});
  cds_ = std::make_unique<Tabela>("cds");
  cds_->CriarLocal({campo("Descricao", TipoCampo::Texto, 250)});
  auto& e = *cdsEstados_;
  e.Acrescentar();
  e.DefinirValor("Codigo", -1);
  e.DefinirValor("Descricao", "TODOS");
  e.Gravar();
  if (!dm_) return;
  const auto estados = dm_->GetEstados();
  std::unordered_map<int32_t, std::string> ufs;
  std::string primeiraUF;
  for (int32_t i = 0; i < estados->GetCount(); ++i) {
    const auto* x = (*estados)[i];
    e.Acrescentar();
    e.DefinirValor("Codigo", x->Codigo);
    e.DefinirValor("Descricao", x->Descricao);
    e.DefinirValor("UF", x->UF);
    e.Gravar();
    // Kept so that each city below finds its state's abbreviation without searching the table
    // again.
    ufs[x->Codigo] = x->UF;
    if (i == 0) primeiraUF = x->UF;
  }
  for (QComboBox* combo : {cbxEstadoPartida, cbxEstadoChegada}) {
    const QSignalBlocker b(combo);
    combo->clear();
    for (e.Primeiro(); !e.Eof(); e.Proximo())
      combo->addItem(QString::fromStdString(Texto(e, "Descricao")),
                     static_cast<int>(e.ValorCampo("Codigo").ComoInteiro()));
    // Filling the combo selected its first entry. The index goes back to -1 so that no state
    // counts as chosen until the user or the saved data picks one.
    combo->setCurrentIndex(-1);
  }
  const auto cidades = dm_->GetCidades();
  auto& c = *cdsCidadesGrid_;
  // Filled in the unaccented names' order: the list shows that order and a filter typed letter by
  // letter never sorts the 5,570 rows again.
  std::vector<const sdb::TCidade*> ordem;
  for (int32_t i = 0; i < cidades->GetCount(); ++i) ordem.push_back((*cidades)[i]);
  std::stable_sort(ordem.begin(), ordem.end(), [](const sdb::TCidade* a, const sdb::TCidade* b) {
    return a->DescricaoSemAcento < b->DescricaoSemAcento;
  });
  for (const sdb::TCidade* x : ordem) {
    // Only "F" denies routing; an empty value counts as routable. cbxCidadeChange offers the
    // address search on the strength of this flag.
    cidades_.push_back({x->Codigo, x->CodigoEstado, x->Latitude, x->Longitude, x->Descricao, x->TemRoteamento != "F"});
    c.Acrescentar();
    c.DefinirValor("Codigo", x->Codigo);
    c.DefinirValor("CodigoEstado", x->CodigoEstado);
    c.DefinirValor("Descricao", x->Descricao);
    c.DefinirValor("DescricaoSemAcento", x->DescricaoSemAcento);
    c.DefinirValor("Latitude", x->Latitude);
    c.DefinirValor("Longitude", x->Longitude);
    c.DefinirValor("TemGeocode", x->TemGeocode);
    c.DefinirValor("TemRoteamento", x->TemRoteamento);
    // A city of an unknown state takes the first state's abbreviation.
    const auto uf = ufs.find(x->CodigoEstado);
    c.DefinirValor("CidadeUF", x->Descricao + " - " + (uf != ufs.end() ? uf->second : primeiraUF));
    c.Gravar();
  }
  c.Primeiro();
}

// Tabs other than the references fall back to the customer search, so callers test the tab before
// they rely on the result.
tabelas::Tabela& TfrmRoteirizador::Busca() {
  return tcTipos->currentIndex() == 2 ? *qryBuscaReferencia_ : *qryBuscaCliente_;
}

void TfrmRoteirizador::ExibirDisponiveis(Tabela& t, const char* coluna) {
  // The model refers to the table, so the table has to stay alive while it is shown. A filter set
  // on a former model is gone with it.
  mdDisponiveis_ = std::make_unique<ModeloTabela>(t);
  QItemSelectionModel* anterior = grdDisponiveis->selectionModel();
  grdDisponiveis->setModel(mdDisponiveis_.get());
  // setModel creates a new selection model and leaves the old one to its caller, so it would pile
  // up with each tab change. On the first call the pointer may be null, which delete accepts.
  delete anterior;
  for (int c = 0; c < mdDisponiveis_->columnCount(); ++c)
    grdDisponiveis->setColumnHidden(c, mdDisponiveis_->Campo(c) != coluna);
  // The row the user picks in the list is the place "<" adds or imports.
  connect(grdDisponiveis->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual) {
            // The row is compared first, so a selection that merely follows the table's cursor
            // does not move it again.
            if (mdDisponiveis_ && atual.isValid() && atual.row() != mdDisponiveis_->LinhaAtual())
              mdDisponiveis_->IrParaLinha(atual.row());
          });
}

// Prepares the right-hand list for the tab: closes old searches, refills the filter combo, picks
// the table to show and empties the filter text. The buttons are refreshed last, because they
// depend on the list shown.
void TfrmRoteirizador::tcTiposChange() {
  const int aba = tcTipos->currentIndex();
  // A closed search is how the other methods know that nothing has been looked up yet: the type
  // filter does not run and the add button stays disabled.
  for (auto* b : {qryBuscaCliente_.get(), qryBuscaReferencia_.get()}) {
    b->DefinirFiltrado(false);
    b->Fechar();
  }
  {
    // Blocked because each item added or selected would otherwise start a filtering of a list that
    // is only half prepared.
    QSignalBlocker bloqueio(cmbTipoClientes);
    cmbTipoClientes->clear();
    if (aba == 0 && cdsEstados_) {
      edtTipoFiltro->setText("Filtrar Por Estado");
      auto& e = *cdsEstados_;
      for (e.Primeiro(); !e.Eof(); e.Proximo())
        cmbTipoClientes->addItem(QString::fromStdString(Texto(e, "Descricao")),
                                 static_cast<int>(e.ValorCampo("Codigo").ComoInteiro()));
    } else if (aba == 1 || aba == 2) {
      edtTipoFiltro->setText("Filtrar Por Tipo");
      // "Todos" stands for every type; it is the combo's, never a row of the type table.
      cmbTipoClientes->addItem("Todos", -1);
      auto& tipos = aba == 1 ? *qryTiposCli_ : *qryTiposRef_;
      if (tipos.Ativa())
        for (tipos.Primeiro(); !tipos.Eof(); tipos.Proximo())
          cmbTipoClientes->addItem(QString::fromStdString(Texto(tipos, "DESCRICAO")),
                                   static_cast<int>(tipos.ValorCampo("CODIGO").ComoInteiro()));
    }
    cmbTipoClientes->setCurrentIndex(cmbTipoClientes->count() > 0 ? 0 : -1);
  }
  edtTipoFiltro->setVisible(aba <= 2);
  cmbTipoClientes->setVisible(aba <= 2);
  if (aba == 0 && cdsCidadesGrid_) {
    cdsCidadesGrid_->DefinirFiltro("");
    cdsCidadesGrid_->DefinirFiltrado(false);
    ExibirDisponiveis(*cdsCidadesGrid_, "CidadeUF");
  } else if (aba == 3 || aba == 4) {
    auto& t = aba == 3 ? *qryAreas_ : *qryRotas_;
    t.DefinirFiltro("");
    t.DefinirFiltrado(false);
    ExibirDisponiveis(t, "DESCRICAO");
  } else if (cds_) {
    // The customers and references until a search runs.
    ExibirDisponiveis(*cds_, "Descricao");
  }
  // Forgotten so that typing the same text on the new tab runs the query again instead of being
  // taken for a repeated search.
  ultimaBusca_.clear();
  EdtFiltroNome->clear();
  EdtFiltroNome->setFocus();
  AtualizarBotoes();
}

// Filters by tab. Customers and references are looked up with a query and narrowed by type, areas
// and routes are filtered by description, and localities by state and name. Localities, areas and
// routes are already loaded, so they need no query.
void TfrmRoteirizador::FiltrarDisponiveis() {
  const int aba = tcTipos->currentIndex();
  if (aba == 1 || aba == 2) {
    auto& busca = Busca();
    const std::string texto = Aparado(EdtFiltroNome->text());
    // Only a changed text goes to the source. Changing the type alone keeps the rows already found
    // and filters them, which is why the last text is stored.
    if (texto != ultimaBusca_) {
      busca.DefinirFiltrado(false);
      busca.Fechar();
      // The empty list is shown first and stays if the text is empty, so clearing the filter
      // clears the results.
      ExibirDisponiveis(*cds_, "Descricao");
      if (!texto.empty()) {
        // Bound parameters: the typed text never joins the statement.
        busca.DefinirParametro("DESCRICAO", "%" + texto + "%");
        busca.DefinirParametro("CHAVE", EdtFiltroNome->text().toStdString());
        busca.Abrir();
        busca.OrdenarPor("DESCRICAO");
        ExibirDisponiveis(busca, "VISUALIZACAO");
      }
      ultimaBusca_ = texto;
    }
    if (busca.Ativa() && mdDisponiveis_) {
      const int tipo = cmbTipoClientes->currentIndex() < 0 ? -1 : cmbTipoClientes->currentData().toInt();
      mdDisponiveis_->DefinirFiltro(tipo == -1 ? QString() : QString("(CODIGO_TIPO = %1)").arg(tipo));
      busca.Primeiro();
    }
    AtualizarBotoes();
    return;
  }
  if (aba == 3 || aba == 4) {
    const std::string texto = Aparado(EdtFiltroNome->text());
    // The typed text is quoted by CitarContem before it joins the expression, and an empty text
    // removes the filter.
    if (mdDisponiveis_)
      mdDisponiveis_->DefinirFiltro(
          texto.empty() ? QString() : QString::fromStdString("(DESCRICAO LIKE " + tabelas::CitarContem(texto) + ")"));
    AtualizarBotoes();
    return;
  }
  if (aba != 0 || !cdsCidadesGrid_) return;
  const int estado = cmbTipoClientes->currentIndex() < 0 ? -1 : cmbTipoClientes->currentData().toInt();
  const std::string filtro =
      roteirizacao::uItinerarioBrowse::FiltroLocalidades(estado, EdtFiltroNome->text().toStdString());
  auto& c = *cdsCidadesGrid_;
  if (mdDisponiveis_)
    mdDisponiveis_->DefinirFiltro(QString::fromStdString(filtro));
  else {
    c.DefinirFiltro(filtro);
    c.DefinirFiltrado(!filtro.empty());
  }
  c.Primeiro();
  AtualizarBotoes();
}

// To be called after a change to the stops. Besides recording that a new calculation is needed,
// ROTEIRIZADO set to "F" makes CalcularParada leave the arrival texts empty.
void TfrmRoteirizador::ParadasMudaram() {
  auto& it = *qryVeiculosItinerarios_;
  Editar(it);
  it.DefinirValor("ROTEIRIZADO", "F");
  it.DefinirValor("CALCULADO", "F");
}

void TfrmRoteirizador::AtualizarBotoes() {
  auto& par = *qryVeiculosItinerariosClientes_;
  const int n = par.QuantidadeRegistros(), r = par.Vazia() ? 0 : par.NumeroRegistro();
  // Row numbers start at 1. With five rows, 2 to 4 can be edited or removed, 3 and 4 can go up,
  // and 2 and 3 can go down; the departure and the arrival stay fixed.
  const bool meio = n > 0 && r > 1 && r < n;
  btnEditar->setEnabled(meio);
  btnRemover->setEnabled(meio);
  btnUp->setEnabled(n >= 3 && r >= 3 && r != n);
  btnDown->setEnabled(n >= 3 && r < n - 1 && r != 1);
  const int aba = tcTipos->currentIndex();
  // Customers and references also need an open search, because the placeholder list shown before
  // it has nothing that can be added.
  const bool temLista = grdDisponiveis->model() && grdDisponiveis->model()->rowCount() > 0 &&
                        (aba == 0 || aba >= 3 || ((aba == 1 || aba == 2) && Busca().Ativa()));
  btnSelecionar->setEnabled(temLista);
}

void TfrmRoteirizador::MoverParada(int direcao) {
  auto& par = *qryVeiculosItinerariosClientes_;
  const int n = par.QuantidadeRegistros(), r = par.NumeroRegistro();
  // Never past the start or the arrival.
  if (n <= 1 || r <= 1 || r >= n || r + direcao <= 1 || r + direcao >= n) return;
  // Posts a pending change first, as the cursor is about to leave the row.
  if (EmEdicao(par)) par.Gravar();
  // The key is copied because the table is sorted by POSICAO: once a position changes, the row
  // number no longer identifies the stop.
  const Valor codigo = par.ValorCampo("CODIGO");
  const auto posicao = [&] { return par.ValorCampo("POSICAO").ComoInteiro(); };
  if (direcao < 0)
    par.Anterior();
  else
    par.Proximo();
  par.Editar();
  // The two rows swap positions. Moving the stop at 3 up uses a direction of -1: its neighbour
  // goes from 2 to 3, and then the stop goes from 3 to 2. In between both have the same number, so
  // the stop is found again by key.
  par.DefinirValor("POSICAO", posicao() - direcao);
  par.Gravar();
  par.Localizar("CODIGO", {codigo});
  par.Editar();
  par.DefinirValor("POSICAO", posicao() + direcao);
  par.Gravar();
  MostrarParadaAtual(codigo);
}

// Deletes the current stop unless it is the departure or the arrival, and closes the gap in the
// positions.
void TfrmRoteirizador::btnRemoverClick() {
  auto& par = *qryVeiculosItinerariosClientes_;
  const int n = par.QuantidadeRegistros(), r = par.Vazia() ? 0 : par.NumeroRegistro();
  if (n == 0 || r <= 1 || r >= n) return;
  if (EmEdicao(par)) par.Cancelar();
  // The key is dropped from the import list as well, or a later unlock would still ask about a
  // stop that no longer exists.
  std::erase(ParadasImportadas, par.ValorCampo("CODIGO").ComoInteiro());
  par.Excluir();
  ParadasMudaram();
  // The rows after it move up one place; the row that took its place stays current.
  const int linha = par.NumeroRegistro();
  // Starts at the row that followed the deleted one and lowers each position to the end by one,
  // the arrival's included.
  for (; !par.Eof(); par.Proximo()) {
    par.Editar();
    par.DefinirValor("POSICAO", par.ValorCampo("POSICAO").ComoInteiro() - 1);
    par.Gravar();
  }
  par.Primeiro();
  // The loop above ended past the last row, so the cursor is walked back to the remembered row
  // number; the order has not changed.
  for (int i = 1; i < linha && !par.Eof(); ++i) par.Proximo();
  MostrarParadaAtual(par.Eof() ? Valor() : par.ValorCampo("CODIGO"));
}

// Adds the chosen place just before the arrival after the user has confirmed it in the stop
// editor. Areas and routes take the import path instead. If a repeated customer or reference has
// an overlapping window, the editor is offered again.
void TfrmRoteirizador::btnSelecionarClick() {
  const int aba = tcTipos->currentIndex();
  if (aba == 3 || aba == 4) {
    ImportarRotaArea();
    return;
  }
  Tabela* origem = aba == 0 ? cdsCidadesGrid_.get() : (aba == 1 || aba == 2) ? &Busca() : nullptr;
  if (!origem || !origem->Ativa() || origem->Vazia() || origem->Eof()) return;
  auto* editor = EditorParadas();
  if (!editor) return;
  auto& e = *editor;
  auto& o = *origem;
  auto& par = *qryVeiculosItinerariosClientes_;
  const bool cliente = aba == 1;
  const long long codigo = o.ValorCampo(aba == 0 ? "Codigo" : "CODIGO").ComoInteiro();
  // Runs again only after a refused window. Cancelling the editor or saving the stop leaves the
  // method.
  for (;;) {
    if (!VerificarLimitePontos()) return;
    e.MostrarChegadaSaida(false);
    e.MostrarSaida(false);
    // The proposed window is the travel hours for a road itinerary and the chosen period's hours
    // for the others. Without a period both stay at zero.
    double inicio = 0, termino = 0;
    if (TipoItinerario() == 2) {
      inicio = ValorConfig("HORA_INICIO_DESLOCAMENTO", 7.0 / 24);
      termino = ValorConfig("HORA_TERMINO_DESLOCAMENTO", 20.0 / 24);
    } else if (cbxPeriodo1Dia->currentIndex() >= 0 &&
               qryPeriodos_->Localizar("CODIGO", {Valor(cbxPeriodo1Dia->currentData().toInt())})) {
      inicio = qryPeriodos_->ValorCampo("INICIO").ComoDecimal();
      termino = qryPeriodos_->ValorCampo("FIM").ComoDecimal();
    }
    e.SetJanelaInicio(inicio);
    e.SetJanelaTermino(termino);
    e.SetPermanencia(ValorConfig("TEMPO_PERMANENCIA_DEFAULT", 15.0 / 1440));
    e.HabilitarCidade(false);
    if (aba == 0) {
      // A locality is only a city, so the user has to give an address, starting from the city's
      // centre on the map.
      e.ExigirEndereco = true;
      e.DefinirCidade(static_cast<int32_t>(o.ValorCampo("Codigo").ComoInteiro()));
      e.CentralizarMapa(o.ValorCampo("Latitude").ComoDecimal() / 1e6, o.ValorCampo("Longitude").ComoDecimal() / 1e6);
    } else {
      // A customer or reference has its own registered address, so that is shown but not editable
      // here; the window and the stay can still be set.
      e.HabilitarEndereco(false);
      e.SetRaio(static_cast<int32_t>(o.ValorCampo("RAIO").ComoInteiro()));
      e.SetDescricao(Texto(o, "VISUALIZACAO"));
      e.DefinirCidadePorNome(Texto(o, "CIDADE"));
      const std::string rua = Texto(o, "ENDERECO"), numero = Texto(o, "NUMERO");
      // The number is joined only when there is one: RUA A and 10 give "RUA A, Nº: 10", and a
      // missing street gives an empty address.
      e.SetEndereco(rua.empty() ? std::string() : numero.empty() ? rua : rua + ", Nº: " + numero);
      const auto graus = [&](const char* campo) { return o.ValorCampo(campo).ComoDecimal() / 1e6; };
      e.DefinirPonto(std::make_unique<roteirizacao::TPontoLatLng>(
          graus("LATITUDE"), graus("LONGITUDE"), graus("LATITUDE_ROTERIZACAO"), graus("LONGITUDE_ROTERIZACAO")));
    }
    const bool ok = MostrarEditor ? MostrarEditor(e) : e.exec() == 1;
    if (!ok) {
      if (EmEdicao(par)) par.Cancelar();
      e.Limpar();
      return;
    }
    const double ji = e.GetJanelaInicio().value_or(0), jt = e.GetJanelaTermino().value_or(0);
    if (aba != 0) {
      // Another stop of the same customer or reference whose window overlaps the new one.
      const char* chave = cliente ? "CODIGOCLIENTE" : "CODIGOREFERENCIA";
      // Repeating a customer or reference is allowed as long as the windows do not overlap. Stops
      // without a complete window cannot be compared and are passed over.
      bool intercalada = false;
      for (par.Primeiro(); !par.Eof() && !intercalada; par.Proximo()) {
        if (par.ValorCampo(chave).ComoInteiro() != codigo) continue;
        if (par.ValorCampo("JANELA_INICIO").Nulo() || par.ValorCampo("JANELA_TERMINO").Nulo()) continue;
        intercalada = JanelasIntercaladas(ji, jt, par.ValorCampo("JANELA_INICIO").ComoDecimal(),
                                          par.ValorCampo("JANELA_TERMINO").ComoDecimal());
        if (intercalada) break;
      }
      if (intercalada) {
        // The shared editor is hidden before the message and reset, and the loop then opens it
        // with the defaults again, so what was typed is not kept.
        e.hide();
        Mensagem(cliente ? "Esse cliente já existe no itinerário.\rClientes repetidos não podem ter janelas de "
                           "atedimento intercaladas."
                         : "Essa referência já existe no itinerário.\rReferências repetidas não podem ter janelas de "
                           "atedimento intercaladas.",
                 this);
        e.Limpar();
        continue;
      }
    }
    // The new stop takes the arrival's place; the arrival moves one down.
    par.Ultimo();
    // With the arrival at 4, it moves to 5 first and the new stop is then added at 4.
    const long long chegada = par.ValorCampo("POSICAO").ComoInteiro();
    par.Editar();
    par.DefinirValor("POSICAO", chegada + 1);
    par.Gravar();
    par.Acrescentar();
    par.DefinirValor("POSICAO", chegada);
    par.DefinirValor("JANELA_INICIO", ji);
    par.DefinirValor("JANELA_TERMINO", jt);
    par.DefinirValor("PERMANENCIA", e.GetPermanencia().value_or(0));
    if (e.Ponto) {
      par.DefinirValor("LATITUDE", static_cast<long long>(std::llround(e.Ponto->Latitude * 1e6)));
      par.DefinirValor("LONGITUDE", static_cast<long long>(std::llround(e.Ponto->Longitude * 1e6)));
      par.DefinirValor("LATITUDE_ROTEIRIZACAO",
                       static_cast<long long>(std::llround(e.Ponto->LatitudeRoteirizacao * 1e6)));
      par.DefinirValor("LONGITUDE_ROTEIRIZACAO",
                       static_cast<long long>(std::llround(e.Ponto->LongitudeRoteirizacao * 1e6)));
    }
    par.DefinirValor("RAIO", e.GetRaio().value_or(0));
    par.DefinirValor("TIPO_PONTO", "S");
    if (aba == 0) {
      par.DefinirValor("COR", "blue");
      par.DefinirValor("CIDADE_ESTADO", e.CidadeEstado);
    } else {
      // Both the city and the state are needed for this text; with one of them missing it is left
      // empty instead of showing half of it.
      const QString cidade = QString::fromStdString(Texto(o, "CIDADE")).toUpper(),
                    uf = QString::fromStdString(Texto(o, "UF")).toUpper();
      par.DefinirValor("CIDADE_ESTADO",
                       cidade.isEmpty() || uf.isEmpty() ? std::string() : (cidade + " - " + uf).toStdString());
      par.DefinirValor(cliente ? "CODIGOCLIENTE" : "CODIGOREFERENCIA", codigo);
      par.DefinirValor("COR", cliente ? "green" : "red");
    }
    // Zero means that the editor has no code, so the field stays unset and no false link is
    // stored.
    if (e.CodigoCidade != 0) par.DefinirValor("CODIGOCIDADE", e.CodigoCidade);
    if (e.CodigoEstado != 0) par.DefinirValor("CODIGOESTADO", e.CodigoEstado);
    par.DefinirValor("DESCRICAO", e.GetDescricao());
    par.DefinirValor("ENDERECO", e.GetEndereco());
    PadroesParada(par);
    par.Gravar();
    // Copied before the grid is reloaded, so that the new stop can be found and selected.
    const Valor nova = par.ValorCampo("CODIGO");
    e.Limpar();
    MostrarParadaAtual(nova);
    return;
  }
}

// The common end of changes to the stop list: marks the itinerary as changed, reloads the grid,
// places the cursor and refreshes the buttons. A null key means that the cursor stays where the
// table has it.
void TfrmRoteirizador::MostrarParadaAtual(const Valor& codigo) {
  auto& par = *qryVeiculosItinerariosClientes_;
  ParadasMudaram();
  if (mdSelecionados_) mdSelecionados_->Recarregar();
  if (!codigo.Nulo()) par.Localizar("CODIGO", {codigo});
  if (mdSelecionados_ && mdSelecionados_->LinhaAtual() >= 0) {
    // Blocked because the table is already on the right row and the handler would react to a
    // selection that only mirrors it.
    const QSignalBlocker b(grdSelecionados->selectionModel());
    grdSelecionados->selectRow(mdSelecionados_->LinhaAtual());
  }
  AtualizarBotoes();
}

// Reads the operation's preferences with a table that lives for this call only. If the operation
// has no such row, or there is no data module, the members keep their former values.
void TfrmRoteirizador::CarregarConfigOperacao() {
  if (!dm_) return;
  Tabela cfg("Roteirizador.ConfigOperacao", parceiros::Fonte());
  cfg.DefinirParametro("CODIGOPERACAO", operacao_);
  cfg.Abrir();
  if (!cfg.Vazia()) {
    distanciaReal_ = Texto(cfg, "DISTANCIA_REAL_GOOGLE") == "T";
    modoVisualizacao_ = Texto(cfg, "MODO_VISUALIZACAO_CLIENTES");
    nivelReferencias_ = static_cast<int>(cfg.ValorCampo("NIVELREFGOOGLE").ComoInteiro());
    nivelCirculoReferencias_ = static_cast<int>(cfg.ValorCampo("NIVELCIRCULOGOOGLE").ComoInteiro());
  }
  cfg.Fechar();
}

// Creates the hidden map window once, and only if the data module is there. Other methods test the
// pointer before they use the map.
void TfrmRoteirizador::CriarMapa() {
  if (!dm_ || frmRoteirizadorMapa) return;
  auto* m = new roteirizacao::TfrmRoteirizadorMapa(this, *dm_, *this);
  frmRoteirizadorMapa = m;
  m->NivelReferencias = nivelReferencias_;
  m->NivelCirculoReferencias = nivelCirculoReferencias_;
  // A saved itinerary's route is read from these tables when the map first shows.
  m->ItinerarioSalvo = Modo != 0;
  if (TipoItinerario() == 1 && cbxDiaSemana->currentIndex() >= 0)
    m->DefinirDiaSemana(cbxDiaSemana->currentText().toUpper().toStdString());
  // Has to run before the two reads below, which take the vehicle's average speed and correction
  // factor from the map window.
  m->CarregarVeiculo(veiculo_);
  auto& it = *qryVeiculosItinerarios_;
  Editar(it);
  it.DefinirValor("VELOCIDADE_MEDIA", m->VelocidadeMedia);
  fatorCorrecao_ = m->FatorCorrecaoVeiculo;
}

// Lets callers ask for a setting without checking the table. The default is used when the table is
// closed or empty or the field is null; a stored zero is a value and is returned.
double TfrmRoteirizador::ValorConfig(const char* campo, double padrao) const {
  const auto& cfg = *qryVeiculosItinerariosConfig_;
  if (!cfg.Ativa() || cfg.Vazia() || cfg.ValorCampo(campo).Nulo()) return padrao;
  return cfg.ValorCampo(campo).ComoDecimal();
}

// Finds the widget where the user can repair a missing departure or arrival: the type combo for a
// customer or reference, else the search button, the city or the state, whichever is the next step
// that can be taken.
QWidget* TfrmRoteirizador::FocoPonto(bool chegada, bool calcular) const {
  QComboBox* tipo = chegada ? cbxTipoChegada : cbxTipoPartida;
  if (tipo->currentIndex() == 1) return tipo;
  QPushButton* botao = chegada ? btnLocalizarEnderecoChegada : btnLocalizarEnderecoPartida;
  // isVisibleTo asks whether the button would show together with this screen, so the answer does
  // not depend on the screen being on display at that moment.
  if (botao->isVisibleTo(const_cast<TfrmRoteirizador*>(this))) return botao;
  QComboBox* estado = chegada ? cbxEstadoChegada : cbxEstadoPartida;
  // "Calcular" reads "TODOS" (-1) as no state; a city list that takes no focus (none for "TODOS")
  // leaves it on the state.
  QComboBox* cidade = chegada ? cbxCidadeChegada : cbxCidadePartida;
  const bool escolhido = estado->currentIndex() >= 0 && !(calcular && estado->currentData().toInt() == -1);
  return escolhido && cidade->isEnabled() ? static_cast<QWidget*>(cidade) : estado;
}

// The ends count as defined when their description is not blank. The pending row is posted first,
// and the cursor returns to the stop the user had selected.
bool TfrmRoteirizador::VerificarPartidaChegada(bool calcular) {
  auto& par = *qryVeiculosItinerariosClientes_;
  if (EmEdicao(par)) par.Gravar();
  const tabelas::Marcador m = par.MarcadorAtual();
  auto vazio = [&] { return Aparado(QString::fromStdString(Texto(par, "DESCRICAO"))).empty(); };
  par.Primeiro();
  const bool semPartida = par.Vazia() || vazio();
  par.Ultimo();
  // Looked at only when the departure is defined, so the user gets one message at a time and the
  // focus goes to the matching end.
  const bool semChegada = !semPartida && vazio();
  par.IrParaMarcador(m);
  if (semPartida || semChegada) {
    Mensagem(semPartida ? "É necessário definir o ponto de partida." : "É necessário definir o ponto de chegada.",
             this);
    FocoPonto(semChegada, calcular)->setFocus();
    return false;
  }
  return true;
}

// Returns the start as date plus time, or nothing after telling the user what is wrong. Callers
// just stop on nothing.
std::optional<double> TfrmRoteirizador::InicioVerificado() {
  const int tipo = TipoItinerario();
  QLineEdit* hora = tipo == 1 ? edtSemanaHoraInicio : tipo == 2 ? edtHoraInicio : edt1DiaHoraInicio;
  const auto h = LerHora(hora->text());
  if (!h) {
    Mensagem("Horário de Início é inválido", this);
    hora->selectAll();
    hora->setFocus();
    return std::nullopt;
  }
  // Only a road itinerary has travel hours to respect. With the defaults the start may be from
  // 07:00 to 20:00, both included: 07:00 is minute 420 on either side of the comparison.
  if (tipo == 2) {
    const double inicio = ValorConfig("HORA_INICIO_DESLOCAMENTO", 7.0 / 24);
    const double fim = ValorConfig("HORA_TERMINO_DESLOCAMENTO", 20.0 / 24);
    // Compared in whole minutes: the stored hours are day fractions.
    const long m = std::lround(*h * 1440), mi = std::lround((inicio - std::floor(inicio)) * 1440),
               mf = std::lround((fim - std::floor(fim)) * 1440);
    if (m < mi || m > mf) {
      Mensagem("O início do itinerário deve estar dentro do horário de deslocamento.", this);
      hora->selectAll();
      hora->setFocus();
      return std::nullopt;
    }
  }
  return InicioItinerario();
}

// Checks the stops, runs the calculation window and applies the order it returns. The checks come
// from cheap to dependent: row count, ends, start time, data module. Nothing is renumbered until a
// whole route has been read and accepted.
void TfrmRoteirizador::btnCalcularClick() {
  auto& par = *qryVeiculosItinerariosClientes_;
  if (EmEdicao(par)) par.Gravar();
  if (!VerificarLimitePontos()) return;
  // Four rows are the departure, the arrival and two destinations. With fewer there is no order to
  // choose.
  if (par.QuantidadeRegistros() < 4) {
    Mensagem("É necessário definir pelo menos 2 destinos além do ponto de partida e de chegada", this);
    return;
  }
  if (!VerificarPartidaChegada(true)) return;
  const auto inicio = InicioVerificado();
  if (!inicio) return;
  if (!dm_) {
    Mensagem("O cálculo do itinerário não está disponível nesta instalação.", this);
    return;
  }
  const bool mapaAberto = frmRoteirizadorMapa && frmRoteirizadorMapa->isVisible();
  std::string rota;
  {
    // The window works on the stop rows and the matrix; it is freed before the rows are renumbered.
    std::unique_ptr<TfrmRoteirizadorCalculo> calculo = std::make_unique<TfrmRoteirizadorCalculo>(
        this, *dm_, par, *inicio, *inicio + 10.0, std::floor(*inicio), distanciaReal_, fatorCorrecao_, matriz_);
    // Road itineraries are calculated without the stops' attendance windows.
    calculo->IgnorarJanelas = TipoItinerario() == 2;
    calculo->TabelaVelocidades = qryVeiculosItinerariosTabelaRoterizacao_.get();
    calculo->TempoMaximoEspera = ValorConfig("TEMPO_MAXIMO_ESPERA", 30.0 / 1440);
    calculo->TempoTolerancia = ValorConfig("TEMPO_TOLERANCIA", 5.0 / 1440);
    calculo->MaxFilhosPesquisados = static_cast<int>(ValorConfig("MAX_FILHOS_PESQUISADOS", 3));
    calculo->MaxNosPesquisados = static_cast<int>(ValorConfig("MAX_NOS_PESQUISADOS", 2));
    if (mapaAberto) {
      // The QPointer turns null if the map is destroyed while the calculation window is open, so
      // the callback cannot reach a dead window.
      QPointer<roteirizacao::TfrmRoteirizadorMapa> mapa(frmRoteirizadorMapa);
      calculo->RemoverParadaCodigo = [mapa](int codigo) {
        if (mapa) mapa->RemoverParadaCodigo(codigo);
      };
    }
    // Leaving here destroys the calculation window and applies no route.
    if (calculo->exec() != QDialog::Accepted) return;
    rota = calculo->RotaCalculada;
  }
  const QString semSolucao =
      "Não foi possível encontrar uma solução para essa roteirização.\rVerifique as janelas de atendimento e tente "
      "novamente.";
  // An empty text and one that does not match the stops end with the same message.
  // AplicarRotaCalculada checks everything before its first change, so a refusal leaves the order
  // as it was.
  if (rota.empty() || !AplicarRotaCalculada(par, rota)) {
    Mensagem(semSolucao, this);
    return;
  }
  // The stops changed: the itinerary is neither routed nor calculated any more.
  auto& it = *qryVeiculosItinerarios_;
  Editar(it);
  it.DefinirValor("ROTEIRIZADO", "F");
  it.DefinirValor("CALCULADO", "F");
  par.Primeiro();
  // Lets the waiting paint events run, so the grid can show the new order before the map takes
  // over.
  QCoreApplication::processEvents();
  // An open map is only told to redraw; calling exec on it again from here would be wrong, so the
  // method ends.
  if (mapaAberto) {
    frmRoteirizadorMapa->AtualizarRota();
    return;
  }
  // The map takes a while to draw the new order; "Mapa" frees the wait before it shows.
  if (!Aguarde) Aguarde = new TfrmAguarde(this);
  Aguarde->Mostrar(3);
  Aguarde->SetMensagem("Atualizando mapa");
  btnRoterizarClick();
  // btnRoterizarClick frees the wait window before showing the map, but one of its checks may make
  // it return earlier. This second call covers that case and does nothing if the window has
  // already gone.
  LiberarAguarde();
}

// May be called at any time, since a null pointer ends it. deleteLater leaves the destruction to
// the event loop, so events still queued for the window do not meet a deleted object.
void TfrmRoteirizador::LiberarAguarde() {
  if (!Aguarde) return;
  Aguarde->Fechar();
  Aguarde->deleteLater();
  Aguarde = nullptr;
}

// 32 rows are 30 stops plus the departure and the arrival. Below that the answer is yes at once.
// At exactly 32 the question comes up each time, because the earlier consent is cleared. Above 32
// the consent is remembered until the count falls back to 32 or less.
bool TfrmRoteirizador::VerificarLimitePontos() {
  const int linhas = qryVeiculosItinerariosClientes_->QuantidadeRegistros();
  if (linhas <= 32) limiteAceito_ = false;
  if (linhas < 32 || limiteAceito_) return true;
  if (!PerguntarSimNao("O número de pontos deve ser no máximo 30 para que a roterização funcione normalmente.\r\n"
                       "Deseja continuar assim mesmo?",
                       this))
    return false;
  limiteAceito_ = true;
  return true;
}

// One editor is created on first use and shared by the end points, new stops and edits, so users
// of it call Limpar when done. It is a child of this screen, which owns it. Null means that there
// is no data module.
roteirizacao::TfrmRoteirizadorParadaEdita* TfrmRoteirizador::EditorParadas() {
  if (!editor_ && dm_) editor_ = new roteirizacao::TfrmRoteirizadorParadaEdita(this, *dm_);
  return editor_;
}

bool JanelasIntercaladas(double inicio1, double termino1, double inicio2, double termino2) {
  auto janela = [](double a, double b) {
    // Only the time of day counts. A window that ends before it begins runs past midnight, so its
    // end gets one day more: 22:00 to 02:00 becomes about 0.917 to 1.083.
    const double i = a - std::floor(a);
    double t = b - std::floor(b);
    if (t < i) t += 1;
    return std::pair{i, t};
  };
  const auto [i1, t1] = janela(inicio1, termino1);
  const auto [i2, t2] = janela(inicio2, termino2);
  // Compared in whole seconds, so two windows that touch never read as overlapping.
  const auto s = [](double x) { return std::llround(x * 86400.0); };
  // Both comparisons are strict. 08:00 to 10:00 and 09:00 to 11:00 overlap, while 08:00 to 10:00
  // and 10:00 to 12:00 only touch and give false.
  return s(t2) > s(i1) && s(i2) < s(t1);
}

// Opens the current stop in the shared editor and writes the result back to the same row. If the
// new window overlaps another stop of the same customer or reference, the user is told and the
// editor opens again with the stored values.
void TfrmRoteirizador::btnEditarClick() {
  auto& par = *qryVeiculosItinerariosClientes_;
  if (par.Vazia() || par.Eof()) return;
  if (!VerificarLimitePontos()) return;
  auto* editor = EditorParadas();
  if (!editor) {
    Mensagem("O editor de paradas não está disponível nesta instalação.", this);
    return;
  }
  auto& e = *editor;
  // The key identifies the stop throughout. The overlap search moves the cursor, so the row is
  // located again at the start of each round and before saving.
  const long long codigo = par.ValorCampo("CODIGO").ComoInteiro();
  const auto numero = [&](const char* campo) {
    const Valor& v = par.ValorCampo(campo);
    return v.Nulo() ? 0.0 : v.ComoDecimal();
  };
  for (;;) {
    par.Localizar("CODIGO", {Valor(codigo)});
    e.MostrarChegadaSaida(false);
    e.MostrarSaida(false);
    e.SetDescricao(Texto(par, "DESCRICAO"));
    e.SetEndereco(Texto(par, "ENDERECO"));
    e.DefinirCidade(static_cast<int32_t>(par.ValorCampo("CODIGOCIDADE").ComoInteiro()));
    e.SetJanelaInicio(numero("JANELA_INICIO"));
    e.SetJanelaTermino(numero("JANELA_TERMINO"));
    e.SetPermanencia(numero("PERMANENCIA"));
    e.DefinirPonto(std::make_unique<roteirizacao::TPontoLatLng>(numero("LATITUDE") / 1e6, numero("LONGITUDE") / 1e6,
                                                                numero("LATITUDE_ROTEIRIZACAO") / 1e6,
                                                                numero("LONGITUDE_ROTEIRIZACAO") / 1e6));
    e.SetRaio(static_cast<int32_t>(par.ValorCampo("RAIO").ComoInteiro()));
    // Rest stops are recognised by their description, in any letter case, and have no attendance
    // to edit.
    if (QString::fromStdString(Texto(par, "DESCRICAO")).toUpper().contains("DESCANSO")) e.MostrarAtendimento(false);
    const long long cliente = par.ValorCampo("CODIGOCLIENTE").ComoInteiro(),
                    referencia = par.ValorCampo("CODIGOREFERENCIA").ComoInteiro();
    // A stop linked to a customer or reference takes its address and city from there, so both are
    // locked in the editor.
    const bool ligada = cliente != 0 || referencia != 0;
    e.HabilitarEndereco(!ligada);
    e.HabilitarCidade(!ligada);
    const bool ok = MostrarEditor ? MostrarEditor(e) : e.exec() == 1;
    if (!ok) {
      if (EmEdicao(par)) par.Cancelar();
      e.Limpar();
      return;
    }
    const double inicio = e.GetJanelaInicio().value_or(0), termino = e.GetJanelaTermino().value_or(0);
    if (ligada) {
      // Another stop of the same reference (or customer) whose window overlaps the new one.
      const char* chave = referencia != 0 ? "CODIGOREFERENCIA" : "CODIGOCLIENTE";
      const long long valor = referencia != 0 ? referencia : cliente;
      bool intercalada = false;
      for (par.Primeiro(); !par.Eof() && !intercalada; par.Proximo()) {
        // The stop being edited is left out; compared with its own stored window it would nearly
        // always seem to overlap.
        if (par.ValorCampo("CODIGO").ComoInteiro() == codigo || par.ValorCampo(chave).ComoInteiro() != valor) continue;
        if (par.ValorCampo("JANELA_INICIO").Nulo() || par.ValorCampo("JANELA_TERMINO").Nulo()) continue;
        intercalada = JanelasIntercaladas(inicio, termino, par.ValorCampo("JANELA_INICIO").ComoDecimal(),
                                          par.ValorCampo("JANELA_TERMINO").ComoDecimal());
        if (intercalada) break;
      }
      if (intercalada) {
        e.hide();
        Mensagem(referencia != 0 ? "Referências repetidas não podem ter janelas de atedimento intercaladas."
                                 : "Clientes repetidos não podem ter janelas de atedimento intercaladas.",
                 this);
        e.Limpar();
        continue;
      }
    }
    // The search above left the cursor on another row or past the end, so the stop is found again
    // before it is written.
    par.Localizar("CODIGO", {Valor(codigo)});
    Editar(par);
    par.DefinirValor("DESCRICAO", e.GetDescricao());
    par.DefinirValor("JANELA_INICIO", inicio);
    par.DefinirValor("JANELA_TERMINO", termino);
    par.DefinirValor("PERMANENCIA", e.GetPermanencia().value_or(0));
    par.DefinirValor("RAIO", e.GetRaio().value_or(0));
    par.DefinirValor("ENDERECO", e.GetEndereco());
    if (e.CodigoCidade != 0) par.DefinirValor("CODIGOCIDADE", e.CodigoCidade);
    if (e.CodigoEstado != 0) par.DefinirValor("CODIGOESTADO", e.CodigoEstado);
    par.DefinirValor("CIDADE_ESTADO", e.CidadeEstado);
    if (e.Ponto) {
      par.DefinirValor("LATITUDE", static_cast<long long>(std::llround(e.Ponto->Latitude * 1e6)));
      par.DefinirValor("LONGITUDE", static_cast<long long>(std::llround(e.Ponto->Longitude * 1e6)));
      par.DefinirValor("LATITUDE_ROTEIRIZACAO",
                       static_cast<long long>(std::llround(e.Ponto->LatitudeRoteirizacao * 1e6)));
      par.DefinirValor("LONGITUDE_ROTEIRIZACAO",
                       static_cast<long long>(std::llround(e.Ponto->LongitudeRoteirizacao * 1e6)));
    }
    // Completes what the editor did not supply, for example routing coordinates that are still
    // zero.
    PadroesParada(par);
    par.Gravar();
    e.Limpar();
    // The stops changed: the itinerary is neither routed nor calculated any more.
    auto& it = *qryVeiculosItinerarios_;
    Editar(it);
    it.DefinirValor("ROTEIRIZADO", "F");
    it.DefinirValor("CALCULADO", "F");
    return;
  }
}

// Lets the user change the calculation settings and speed table of this itinerary. The window
// works directly on both tables, and here only the reference to the chosen model and its name on
// the screen are updated.
void TfrmRoteirizador::btnConfigurarClick() {
  auto& it = *qryVeiculosItinerarios_;
  const Valor& escolhida = it.ValorCampo("CODIGOOPERACAOITINERARIOCONFIG");
  TfrmItinerarioConfig d(this, operacao_, escolhida.Nulo() ? 0 : static_cast<int>(escolhida.ComoInteiro()),
                         *qryVeiculosItinerariosConfig_, *qryVeiculosItinerariosTabelaRoterizacao_);
  if (d.exec() != QDialog::Accepted) return;
  // The settings the calculation and the map read are the settings row's, now changed.
  const int modelo = d.ModeloSelecionado();
  Editar(it);
  // A model of 0 means that the settings follow none, which is stored as null and shown as
  // "CUSTOMIZADO".
  it.DefinirValor("CODIGOOPERACAOITINERARIOCONFIG", modelo != 0 ? Valor(modelo) : Valor());
  edtPadraoCalibragem->setText(modelo != 0 ? d.cbxConfigsOperacao->currentText() : QString("CUSTOMIZADO"));
}

// Prepares the map window for the itinerary type and shows it modally. The checks come before the
// stop filter is touched, so an early return does not leave the hidden stops visible.
void TfrmRoteirizador::btnRoterizarClick() {
  auto& par = *qryVeiculosItinerariosClientes_;
  // An unposted change of the stop row is dropped here, whereas btnCalcularClick posts it.
  if (EmEdicao(par)) par.Cancelar();
  if (!VerificarPartidaChegada()) return;
  if (!frmRoteirizadorMapa) {
    Mensagem("O mapa do itinerário não está disponível nesta instalação.", this);
    return;
  }
  auto& m = *frmRoteirizadorMapa;
  m.DefinirTitulo(DescricaoItinerario());
  const int tipo = TipoItinerario();
  if (tipo == 2) {
    m.InicioDeslocamento = ValorConfig("HORA_INICIO_DESLOCAMENTO", 7.0 / 24);
    m.FimDeslocamento = ValorConfig("HORA_TERMINO_DESLOCAMENTO", 20.0 / 24);
  } else {
    // The chosen period's hours.
    auto& p = *qryPeriodos_;
    // If no period is chosen the search fails, and the map keeps the hours it had.
    if (p.Localizar("CODIGO", {Valor(PeriodoEscolhido())})) {
      m.InicioDeslocamento = p.ValorCampo("INICIO").ComoDecimal();
      m.FimDeslocamento = p.ValorCampo("FIM").ComoDecimal();
    }
    QLineEdit* hora = tipo == 1 ? edtSemanaHoraInicio : edt1DiaHoraInicio;
    // An empty time gets its own message, apart from the one InicioVerificado gives for an invalid
    // time.
    if (hora->text().trimmed() == ":") {
      Mensagem("Preencha a hora de início do itinerário.", this);
      hora->selectAll();
      hora->setFocus();
      return;
    }
  }
  const auto inicio = InicioVerificado();
  if (!inicio) return;
  m.DefinirDiaSemana(tipo == 1 && cbxDiaSemana->currentIndex() >= 0
                         ? cbxDiaSemana->currentText().toUpper().toStdString()
                         : std::string());
  m.btnCalcularDescanso->setVisible(tipo == 2);
  m.HoraPartida = *inicio;
  m.PermanenciaPadrao = ValorConfig("TEMPO_PERMANENCIA_DEFAULT", 15.0 / 1440);
  m.ItinerarioRodoviario = tipo == 2;
  // The map works on every stop row, those out of the route included.
  par.DefinirFiltrado(false);
  // The wait window left by btnCalcularClick has to close before the map's modal loop starts, or
  // it would stay up as long as the map is open.
  LiberarAguarde();
  // Returns only when the map is closed. The filter goes back on after that, and the arrival texts
  // are computed again because the map works on the same tables.
  m.exec();
  par.DefinirFiltrado(true);
  RecalcularParadas();
  par.Primeiro();
}

// Gives an itinerary without a settings row its own one, copied from the operation's model, or
// from the general parameters when the operation has none. An existing row is left as it is. The
// operation's table stays open, because CarregarVelocidades reads it next and closes it.
void TfrmRoteirizador::CarregarConfiguracao() {
  auto& op = *qryOperacoesItinerariosConfiguracao_;
  auto& cfg = *qryVeiculosItinerariosConfig_;
  auto& it = *qryVeiculosItinerarios_;
  op.DefinirParametro("CODIGOOPERACAO", operacao_);
  op.Abrir();
  if (cfg.Vazia()) {
    if (op.Vazia()) {
      CarregarParametrosRoteirizacao(cfg);
    } else {
      const Valor escolhida = it.ValorCampo("CODIGOOPERACAOITINERARIOCONFIG");
      // Without a model named on the itinerary, or if that one is not found, no other row is
      // searched for.
      if (!escolhida.Nulo()) op.Localizar("CODIGO", {escolhida});
      cfg.Acrescentar();
      for (const char* c : {"DISTANCIA_BUFFER", "TAMANHO_BUFFER", "TEMPO_PERMANENCIA_DEFAULT", "TEMPO_TOLERANCIA",
                            "TEMPO_MAXIMO_ESPERA", "MAX_FILHOS_PESQUISADOS", "MAX_NOS_PESQUISADOS",
                            "HORA_INICIO_DESLOCAMENTO", "HORA_TERMINO_DESLOCAMENTO"})
        cfg.DefinirValor(c, op.ValorCampo(c));
      cfg.Gravar();
      Editar(it);
      it.DefinirValor("CODIGOOPERACAOITINERARIOCONFIG", op.ValorCampo("CODIGO"));
    }
  }
  // Read again, because the block above may have just set it. The name shown is the model's, or
  // "CUSTOMIZADO" when there is no link or the model no longer exists.
  const Valor escolhida = it.ValorCampo("CODIGOOPERACAOITINERARIOCONFIG");
  if (escolhida.Nulo() || !op.Localizar("CODIGO", {escolhida}))
    edtPadraoCalibragem->setText("CUSTOMIZADO");
  else
    edtPadraoCalibragem->setText(QString::fromStdString(Texto(op, "DESCRICAO")));
}

// Gives an itinerary without speed rows a table of its own. Must run after CarregarConfiguracao,
// which opens the operation's settings.
void TfrmRoteirizador::CarregarVelocidades() {
  auto& vel = *qryVeiculosItinerariosTabelaRoterizacao_;
  auto& op = *qryOperacoesItinerariosConfiguracao_;
  if (vel.Vazia()) {
    auto& opv = *qryOperacaoTabelaRoterizacao_;
    bool copiou = false;
    if (!op.Vazia()) {
      op.Primeiro();
      opv.DefinirParametro("CODIGOITINERARIOCONFIG", op.ValorCampo("CODIGO"));
      opv.Abrir();
      for (opv.Primeiro(); !opv.Eof(); opv.Proximo()) {
        vel.Acrescentar();
        for (const char* c : {"DESCRICAO", "DISTANCIA_PERCORRIDA", "VELOCIDADE_MEDIA", "DELTA_DISTANCIA"})
          vel.DefinirValor(c, opv.ValorCampo(c));
        vel.Gravar();
        copiou = true;
      }
      opv.Fechar();
    }
    // The standard distance ranges are used when the operation has no settings and also when its
    // speed table turns out to be empty.
    if (!copiou) PreencherFaixasDistancia(vel);
  }
  // Opened by CarregarConfiguracao and not needed by the loading any more.
  op.Fechar();
}

void TfrmRoteirizador::PreencherPeriodos() {
  auto& p = *qryPeriodos_;
  p.DefinirParametro("CODIGOOPERACAO", operacao_);
  p.Abrir();
  // Only the itinerary periods; the delivery ones belong to the stops.
  for (auto* c : {cbxPeriodo1Dia, cbxPeriodoSemanal}) {
    // Blocked because filling the list would otherwise call cbxPeriodoChange and with it change
    // the start time. The first period is selected in both lists, so they begin in step.
    QSignalBlocker b(c);
    c->clear();
    for (p.Primeiro(); !p.Eof(); p.Proximo())
      if (Texto(p, "TIPOPERIODO") == "A")
        c->addItem(QString::fromStdString(Texto(p, "DESCRICAO")),
                   static_cast<int>(p.ValorCampo("CODIGO").ComoInteiro()));
    c->setCurrentIndex(c->count() > 0 ? 0 : -1);
  }
  p.Primeiro();
}

// Gives the new master row its first values, sets the widgets to a one-day itinerary for today and
// adds the two end rows that the rest of the screen expects to exist.
void TfrmRoteirizador::NovoItinerario() {
  auto& it = *qryVeiculosItinerarios_;
  // The row made at the start of the loading, posted by the detail rows added since.
  if (it.Vazia() && it.Estado() != EstadoTabela::Insercao) {
    it.Acrescentar();
    it.DefinirValor("CODIGO", kCodigoNovo);
  } else {
    Editar(it);
  }
  it.DefinirValor("CODIGOOPERACAO", operacao_);
  it.DefinirValor("CODIGOVEICULO", veiculo_);
  it.DefinirValor("DATA", Hoje());
  // Provisional, like the period below: RegrasItinerario writes both again from the type chosen on
  // the screen when the itinerary is saved.
  it.DefinirValor("TIPO_ITINERARIO", "R");
  it.DefinirValor("USAR_PERMANENCIA_HISTORICO", "F");
  it.DefinirValor("USAR_DISTANCIAREAL", "T");
  it.DefinirValor("CODIGOPERIODO", kPeriodoRodoviario);
  it.DefinirValor("APAGADO", "F");
  cbxTipoPartida->setCurrentIndex(0);
  cbxTipoChegada->setCurrentIndex(0);
  // A locality is chosen on its panel; the read-only texts name a customer or reference only.
  edtPontoPartida->setVisible(false);
  edtPontoChegada->setVisible(false);
  pnlEnderecoPartida->setVisible(true);
  pnlEnderecoChegada->setVisible(true);
  auto& p = *qryPeriodos_;
  // The start time proposed is the beginning of the first period in the list, or an empty one when
  // the operation has no itinerary period.
  const bool temPeriodo =
      cbxPeriodo1Dia->count() > 0 && p.Localizar("CODIGO", {Valor(cbxPeriodo1Dia->itemData(0).toInt())});
  DefinirHoraInicio(temPeriodo ? HoraDe(p.ValorCampo("INICIO").ComoDecimal()) : kHoraVazia);
  const QDate hoje = QDate::currentDate();
  edtData->setDate(hoje);
  edtDataInicio->setDate(hoje);
  // The start at position 0 and the arrival at 1, both still undefined (empty description).
  auto& par = *qryVeiculosItinerariosClientes_;
  // These rows must be added in this order and kept, since the first and last rows are treated as
  // the ends from now on. Their keys come from AoNovoRegistro.
  for (int posicao : {0, 1}) {
    par.Acrescentar();
    par.DefinirValor("POSICAO", posicao);
    par.DefinirValor("TIPO_PONTO", posicao == 0 ? "O" : "D");
    par.DefinirValor("COR", posicao == 0 ? "start" : "end");
    PadroesParada(par);
    par.Gravar();
  }
  par.Primeiro();
  cbxTipoItinerario->setCurrentIndex(0);
}

// Puts a stored itinerary on the screen. Cloning comes last, because it reads the stored rows and
// then replaces the date and period shown.
void TfrmRoteirizador::CarregarSalvo() {
  auto& it = *qryVeiculosItinerarios_;
  auto& par = *qryVeiculosItinerariosClientes_;
  const double inicio = it.ValorCampo("DATAHORA_INICIO").ComoDecimal();
  DefinirHoraInicio(it.ValorCampo("DATAHORA_INICIO").Nulo() ? kHoraVazia : HoraDe(inicio));
  const std::string tipo = Texto(it, "TIPO_ITINERARIO");
  // "D" is a one-day itinerary, "S" a weekly one, and other values count as road. RegrasItinerario
  // writes the same letters back.
  if (tipo == "D") {
    cbxTipoItinerario->setCurrentIndex(0);
    edtData->setDate(DataDe(inicio));
  } else if (tipo == "S") {
    cbxTipoItinerario->setCurrentIndex(1);
    edtData->setDate(QDate::currentDate());
    cbxDiaSemana->setCurrentIndex(static_cast<int>(it.ValorCampo("DIA_SEMANA").ComoInteiro()));
  } else {
    cbxTipoItinerario->setCurrentIndex(2);
    edtDataInicio->setDate(DataDe(inicio));
  }
  const int periodo = static_cast<int>(it.ValorCampo("CODIGOPERIODO").ComoInteiro());
  for (auto* c : {cbxPeriodo1Dia, cbxPeriodoSemanal}) {
    const int i = c->findData(periodo);
    // A period that is not in the list leaves the combo as it was. A road itinerary's period code
    // is one such case if the list does not hold it.
    if (i >= 0) c->setCurrentIndex(i);
  }
  auto ponto = [&](const char* campoTipo, QComboBox* combo, QLineEdit* texto) {
    // "E" and an empty type both mean a locality, shown with the state and city panel; other
    // values show the description of the end row.
    const bool cliente = Texto(it, campoTipo) != "E" && !Texto(it, campoTipo).empty();
    combo->setCurrentIndex(cliente ? 1 : 0);
    texto->setText(cliente ? QString::fromStdString(Texto(par, "DESCRICAO")) : QString());
    texto->setVisible(cliente);
    (combo == cbxTipoChegada ? pnlEnderecoChegada : pnlEnderecoPartida)->setVisible(!cliente);
  };
  if (!par.Vazia()) {
    par.Primeiro();
    ponto("TIPO_PONTOPARTIDA", cbxTipoPartida, edtPontoPartida);
    par.Ultimo();
    ponto("TIPO_PONTOCHEGADA", cbxTipoChegada, edtPontoChegada);
    par.Primeiro();
  }
  // From here on Codigo and the current rows belong to the copy, not to the itinerary that was
  // opened.
  if (clone_) Clonar();
  Editar(it);
}

namespace {

using TLinha = std::vector<std::pair<std::string, Valor>>;

// The current row's values but its key.
TLinha LinhaSemChave(const Tabela& t) {
  TLinha l;
  // Calculated fields are left out because the table computes them itself for the copy.
  for (const auto& c : t.Campos())
    if (c.Nome != "CODIGO" && !c.Calculado) l.emplace_back(c.Nome, t.ValorCampo(c.Nome));
  return l;
}

// Reads the rows visible under the current filter and master row, and leaves the cursor past the
// last one.
std::vector<TLinha> Linhas(Tabela& t) {
  std::vector<TLinha> ls;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) ls.push_back(LinhaSemChave(t));
  return ls;
}

// A copy appended to `t` (a detail of the current master row, whose link fields it takes).
void Copiar(Tabela& t, const TLinha& l, const char* ligacao) {
  // The row is left open, so the caller can still change fields and must post it. The link field
  // is skipped because it would tie the copy to the old itinerary.
  t.Acrescentar();
  for (const auto& [campo, valor] : l)
    if (campo != ligacao) t.DefinirValor(campo, valor);
}

}  // namespace

// Copies the itinerary with its stops, settings and speeds into a new one and stores it at once.
// The order is essential: read everything, undo changes to the source, add the master row, then
// add the details under it.
void TfrmRoteirizador::Clonar() {
  auto& it = *qryVeiculosItinerarios_;
  auto& par = *qryVeiculosItinerariosClientes_;
  auto& cfg = *qryVeiculosItinerariosConfig_;
  auto& vel = *qryVeiculosItinerariosTabelaRoterizacao_;
  if (EmEdicao(it)) it.Gravar();
  // Read before the new row is current: the details follow the master's current row.
  const TLinha origem = LinhaSemChave(it);
  // Every stop is copied, those out of the route too.
  par.DefinirFiltrado(false);
  // Held in memory, because the detail tables show other rows as soon as the new master row
  // becomes current.
  const auto paradas = Linhas(par), configuracao = Linhas(cfg), velocidades = Linhas(vel);
  // The source stays as stored: the defaults the loading gave it go to the copy only.
  for (Tabela* t : {&vel, &cfg, &par, &it}) {
    // The details are undone before the master they depend on, which comes last in the list.
    if (EmEdicao(*t)) t->Cancelar();
    if (t->TemAlteracoesPendentes()) t->CancelarAlteracoes();
  }

  it.Acrescentar();
  it.DefinirValor("CODIGO", Valor(static_cast<long long>(it.ProximaChaveTemporaria())));
  for (const auto& [campo, valor] : origem)
    if (campo != "PLACA") it.DefinirValor(campo, valor);
  // The copy starts without a description, so actGravarExecute will not save it until the user has
  // typed one.
  it.DefinirValor("DESCRICAO", "");
  it.DefinirValor("ROTEIRIZADO", "F");
  // Posted before the details are added, so that they are linked to the new row.
  it.Gravar();
  for (const auto& l : paradas) {
    Copiar(par, l, "CODIGOVEICULOITINERARIO");
    par.DefinirValor("ROTEIRIZADO", "F");
    par.Gravar();
  }
  for (const auto& l : configuracao) {
    Copiar(cfg, l, "CODIGOVEICULOITINERARIO");
    cfg.Gravar();
  }
  for (const auto& l : velocidades) {
    Copiar(vel, l, "CODIGOVEICULOITINERARIO");
    vel.Gravar();
  }
  // The copy takes the first period and its start time instead of the source's; the dates are set
  // to today below.
  if (cbxPeriodo1Dia->count() > 0) {
    cbxPeriodo1Dia->setCurrentIndex(0);
    cbxPeriodoSemanal->setCurrentIndex(0);
    if (qryPeriodos_->Localizar("CODIGO", {Valor(cbxPeriodo1Dia->itemData(0).toInt())}))
      DefinirHoraInicio(HoraDe(qryPeriodos_->ValorCampo("INICIO").ComoDecimal()));
  }
  edtData->setDate(QDate::currentDate());
  edtDataInicio->setDate(QDate::currentDate());
  // The server stores the copy and the key is then read again, as a temporary one stood there
  // before. Since the copy now exists without the user having saved, done() deletes it when the
  // screen is rejected.
  it.AplicarAtualizacoes();
  Codigo = static_cast<int>(it.ValorCampo("CODIGO").ComoInteiro());
  it.Localizar("CODIGO", {Valor(Codigo)});
  par.DefinirFiltrado(true);
  par.Primeiro();
}

// Rejecting a clone removes the copy that Clonar has already stored. Other results and ordinary
// itineraries go straight to the base class.
void TfrmRoteirizador::done(int resultado) {
  if (resultado == QDialog::Rejected && clone_ && !cloneDescartado_ && Codigo > 0) {
    // Set before the attempt, so a second rejection does not try the deletion again, whether or
    // not the first one worked.
    cloneDescartado_ = true;
    try {
      auto& it = *qryVeiculosItinerarios_;
      if (EmEdicao(it)) it.Cancelar();
      if (it.Localizar("CODIGO", {Valor(Codigo)})) {
        it.Excluir();
        it.AplicarAtualizacoes();
      }
    } catch (const std::exception& e) {
      // A failed deletion is reported, but the screen still closes.
      Mensagem(QString::fromUtf8(e.what()), this);
    }
  }
  TfrmFormSkinEdit::done(resultado);
}

// The one-day list also serves the road type. 0 means that no period is chosen.
int TfrmRoteirizador::PeriodoEscolhido() const {
  const QComboBox* c = TipoItinerario() == 1 ? cbxPeriodoSemanal : cbxPeriodo1Dia;
  return c->currentIndex() < 0 ? 0 : c->currentData().toInt();
}

// Adds the time of day to the day number: day 45000 with 07:30 gives 45000.3125. A weekly
// itinerary has no date and uses today. An unreadable time counts as midnight, so callers who care
// check it first through InicioVerificado.
double TfrmRoteirizador::InicioItinerario() const {
  const int tipo = TipoItinerario();
  const QLineEdit* hora = tipo == 1 ? edtSemanaHoraInicio : tipo == 2 ? edtHoraInicio : edt1DiaHoraInicio;
  const double dia = tipo == 1 ? Hoje() : DiaDe(tipo == 2 ? edtDataInicio->date() : edtData->date());
  return dia + LerHora(hora->text()).value_or(0.0);
}

// Copies the screen's values into the master row, which must already be in edit state. It decides
// the letters and flags that CarregarSalvo reads back.
void TfrmRoteirizador::RegrasItinerario() {
  auto& it = *qryVeiculosItinerarios_;
  auto& par = *qryVeiculosItinerariosClientes_;
  it.DefinirValor("DESCRICAO", Aparado(edtDescricao->text()));
  it.DefinirValor("APELIDO", Aparado(edtApelido->text()));
  // Stores what kind of point an end is: "E" for a locality, "C" for a customer, "R" for a
  // reference. A code of zero counts as no link, and if neither code is set the field keeps its
  // former value.
  auto tipoPonto = [&](QComboBox* combo, bool primeiro, const char* campo) {
    if (combo->currentIndex() == 0) {
      it.DefinirValor(campo, "E");
      return;
    }
    if (par.Vazia()) return;
    if (primeiro)
      par.Primeiro();
    else
      par.Ultimo();
    if (!par.ValorCampo("CODIGOCLIENTE").Nulo() && par.ValorCampo("CODIGOCLIENTE").ComoInteiro() != 0)
      it.DefinirValor(campo, "C");
    else if (!par.ValorCampo("CODIGOREFERENCIA").Nulo() && par.ValorCampo("CODIGOREFERENCIA").ComoInteiro() != 0)
      it.DefinirValor(campo, "R");
  };
  tipoPonto(cbxTipoPartida, true, "TIPO_PONTOPARTIDA");
  tipoPonto(cbxTipoChegada, false, "TIPO_PONTOCHEGADA");
  switch (TipoItinerario()) {
    case 0:
      it.DefinirValor("TIPO_ITINERARIO", "D");
      it.DefinirValor("CODIGOPERIODO", PeriodoEscolhido());
      it.DefinirValor("DATAHORA_INICIO", InicioItinerario());
      break;
    case 1:
      it.DefinirValor("TIPO_ITINERARIO", "S");
      it.DefinirValor("CODIGOPERIODO", PeriodoEscolhido());
      it.DefinirValor("DIA_SEMANA", cbxDiaSemana->currentIndex());
      it.DefinirValor("DATAHORA_INICIO", InicioItinerario());
      break;
    default:
      it.DefinirValor("TIPO_ITINERARIO", "R");
      it.DefinirValor("DATAHORA_INICIO", InicioItinerario());
      // A road itinerary that has no end time yet gets a zero, and a stored one is kept.
      if (it.ValorCampo("DATAHORA_TERMINO").Nulo()) it.DefinirValor("DATAHORA_TERMINO", 0.0);
      it.DefinirValor("CODIGOPERIODO", kPeriodoRodoviario);
      break;
  }
  it.DefinirValor("USAR_PERMANENCIA_HISTORICO", "F");
  it.DefinirValor("USAR_DIASSEMANA", TipoItinerario() == 1 ? "T" : "F");
  it.DefinirValor("USAR_DISTANCIAREAL", "T");
  if (it.ValorCampo("ROTEIRIZADO").Nulo()) it.DefinirValor("ROTEIRIZADO", "F");
  if (it.ValorCampo("CALCULADO").Nulo()) it.DefinirValor("CALCULADO", "F");
}

// Searches among the itineraries of the same operation and vehicle. The description is passed as a
// value of the condition, not as part of its text, and the conditions of an earlier search are
// cleared first.
bool TfrmRoteirizador::DescricaoRepetida(const std::string& descricao) {
  auto& d = *qryVerificaDuplicidade_;
  d.Fechar();
  d.DefinirParametro("CODIGOOPERACAO", operacao_);
  d.DefinirParametro("CODIGOVEICULO", veiculo_);
  d.LimparCondicoes();
  d.AdicionarCondicao("I.DESCRICAO", OperadorWhere::Igual, Valor(descricao));
  d.Abrir();
  const bool repetida = !d.Vazia();
  d.Fechar();
  return repetida;
}

// Checks what the user must have filled in, one message at a time, and only then writes the
// screen's values and hands over to the base class. A return before that leaves the screen open
// for correction.
void TfrmRoteirizador::actGravarExecute() {
  const std::string descricao = Aparado(edtDescricao->text());
  if (descricao.empty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  // Only a new itinerary is compared; an existing one would find itself under its own description.
  if (Modo == 0 && DescricaoRepetida(descricao)) {
    Mensagem("Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.", this);
    edtDescricao->setFocus();
    return;
  }
  auto& par = *qryVeiculosItinerariosClientes_;
  // Posted first, because the checks below move the cursor from the first row to the last.
  if (EmEdicao(par)) par.Gravar();
  par.Primeiro();
  if (par.Vazia() || Aparado(QString::fromStdString(Texto(par, "DESCRICAO"))).empty()) {
    Mensagem("É necessário definir o ponto de partida.", this);
    return;
  }
  par.Ultimo();
  if (Aparado(QString::fromStdString(Texto(par, "DESCRICAO"))).empty()) {
    Mensagem("É necessário definir o ponto de chegada.", this);
    return;
  }
  // Each type needs something different: a one-day itinerary a period, a weekly one a weekday and
  // a period, a road one a readable start time.
  switch (TipoItinerario()) {
    case 0:
      if (cbxPeriodo1Dia->currentIndex() < 0) {
        Mensagem("Período deve ser informado.", this);
        cbxPeriodo1Dia->setFocus();
        return;
      }
      break;
    case 1:
      if (cbxDiaSemana->currentIndex() < 0) {
        Mensagem("Dia da semana deve ser informado.", this);
        cbxDiaSemana->setFocus();
        return;
      }
      if (cbxPeriodoSemanal->currentIndex() < 0) {
        Mensagem("Período deve ser informado.", this);
        cbxPeriodoSemanal->setFocus();
        return;
      }
      break;
    default:
      if (!LerHora(edtHoraInicio->text())) {
        Mensagem("Hora de início deve ser informado.", this);
        edtHoraInicio->setFocus();
        return;
      }
      break;
  }
  auto& it = *qryVeiculosItinerarios_;
  Editar(it);
  // Must come before the base class's part, so that the values are in the row when it is stored.
  RegrasItinerario();
  TfrmFormSkinEdit::actGravarExecute();
}

void RegistrarRoteirizador(TdmPrincipal* dm) {
  // The factory may be called long after this registration. If the module has gone by then the
  // pointer reads as null, and the screen opens with the functions that depend on it turned off.
  QPointer<TdmPrincipal> modulo(dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmRoteirizador", [modulo](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmRoteirizador(dono, modulo.data());
  });
}

namespace {

// Accepts the text only if all of it is a number: "12" gives 12, while "12a", " 12", an empty text
// and a value too large for the type give nothing.
std::optional<long long> Inteiro(std::string_view s) {
  long long v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

}  // namespace

// Reads a route written as key*wait pairs separated by semicolons and renumbers the stops in that
// order, with an extra row for each wait. With "10*0;25*15;30*0", stop 10 is the departure and
// keeps its place, a 15-minute waiting point gets position 1, stop 25 gets 2 and stop 30 gets 3.
// Returns false, with nothing changed, for a malformed text or an unknown key.
bool AplicarRotaCalculada(Tabela& par, const std::string& rota) {
  std::vector<std::pair<long long, long long>> itens;
  size_t inicio = 0;
  // The comparison includes the end of the text, so an empty route or one that ends in a semicolon
  // yields an empty last item. That has no asterisk and makes the whole route invalid.
  while (inicio <= rota.size()) {
    // find gives npos after the last separator, and the minimum turns that into the end of the
    // text.
    const size_t fim = std::min(rota.find(';', inicio), rota.size());
    const std::string_view item(rota.data() + inicio, fim - inicio);
    const size_t asterisco = item.find('*');
    if (asterisco == std::string_view::npos) return false;
    const auto chave = Inteiro(item.substr(0, asterisco)), espera = Inteiro(item.substr(asterisco + 1));
    if (!chave || !espera || *espera < 0) return false;
    itens.emplace_back(*chave, *espera);
    inicio = fim + 1;
  }
  // A route needs at least the departure and one more point.
  if (itens.size() < 2) return false;
  // Every key must be a stop of the table before anything is changed.
  for (const auto& [chave, espera] : itens)
    if (!par.Localizar("CODIGO", {Valor(chave)})) return false;

  // Position 0 belongs to the departure, the first item, which is not touched; numbering therefore
  // begins with the second. The counter numbers the waiting points separately.
  int posicao = 1, contador = 1;
  for (size_t i = 1; i < itens.size(); ++i) {
    const auto [chave, espera] = itens[i];
    if (espera > 0) {
      par.Localizar("CODIGO", {Valor(chave)});
      // The waiting point lies where the next stop is. The values are copied now because adding a
      // row moves the cursor away from that stop.
      std::vector<std::pair<const char*, Valor>> lugar;
      for (const char* c : {"LATITUDE", "LONGITUDE", "LATITUDE_ROTEIRIZACAO", "LONGITUDE_ROTEIRIZACAO", "ENDERECO",
                            "CIDADE_ESTADO", "CODIGOCIDADE", "CODIGOESTADO"})
        lugar.emplace_back(c, par.ValorCampo(c));
      par.Acrescentar();
      par.DefinirValor("DESCRICAO", fmt::format("PONTO DE ESPERA {}", contador));
      par.DefinirValor("TIPO_PONTO", "DD");
      par.DefinirValor("RAIO", 100);
      par.DefinirValor("COR", "pause");
      // The wait is given in minutes and the stay is stored as a fraction of a day: 15 becomes
      // about 0.0104.
      par.DefinirValor("PERMANENCIA", static_cast<double>(espera) / 1440.0);
      for (const auto& [campo, valor] : lugar) {
        const bool chaveLugar = std::string_view(campo) == "CODIGOCIDADE" || std::string_view(campo) == "CODIGOESTADO";
        // A city or state code that is null or zero is no link, so the field is left unset rather
        // than given a zero.
        if (chaveLugar && (valor.Nulo() || valor.ComoInteiro() == 0)) continue;
        par.DefinirValor(campo, valor);
      }
      par.DefinirValor("POSICAO", posicao);
      // The defaults are written out because PadroesParada belongs to the screen and this function
      // has only the table. With -1 the row also passes the filter that hides stops taken out of
      // the route.
      par.DefinirValor("POSICAO_ROTA", -1);
      par.DefinirValor("ROTEIRIZADO", "F");
      par.DefinirValor("SELECIONADO", "F");
      par.DefinirValor("PRIORIDADE_ENTREGA", 0);
      par.DefinirValor("IMPORTADO", "F");
      par.Gravar();
      ++posicao;
      ++contador;
    }
    // Located in any case, since the cursor may stand on the waiting point just added or on the
    // stop handled before.
    par.Localizar("CODIGO", {Valor(chave)});
    par.Editar();
    par.DefinirValor("POSICAO", posicao);
    par.Gravar();
    ++posicao;
  }
  return true;
}

}  // namespace cliente
