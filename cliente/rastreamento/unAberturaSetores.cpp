/*
 * Runs the fleet release panel: agenda, exported or waiting sectors, nonconformities and vehicles
 * in operation, each a grid over its own table. The first show opens the tables, builds the grids'
 * models and enters the panel in the data module's registry. Pushed openings and closings then
 * move rows between the tables, after which one method recounts the titles and reloads the models.
 * The handlers share each table's cursor, so lookups put it back when their block ends. Closing
 * takes the panel out of the registry before its lookup tables are closed.
 */
#include "cliente/rastreamento/unAberturaSetores.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <vector>
#include <thread>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/uAberturaSetoresRegra.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"

namespace cliente {

namespace {

using tabelas::DefCampo;
using tabelas::Marcador;
using tabelas::Tabela;
using tabelas::TipoCampo;
using tabelas::Valor;
namespace sa = ServidorDataBase_Async;

// The panel now alive, or null. The constructor sets it and the destructor clears it, so the
// screen factory can hand back the open panel instead of building a second one.
TfrmAberturaSetores* gInstancia = nullptr;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
std::string Maiusculas(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// The period given to an arrival whose sector is in neither the agenda nor the export.
const std::string kSemAgenda = Maiusculas("Sem Agenda");

// The one asynchronous proxy of the panels of one session's module: made on first use and gone
// with the module (its channel goes with it).
std::shared_ptr<sa::IServidorDB_Async> ProxyPainel(TdmPrincipal& dm) {
  // Keyed by the module's address. The entry must go when the module does, or a later module
  // created at the same address would be given the old one's proxy.
  static std::map<const TdmPrincipal*, std::shared_ptr<sa::IServidorDB_Async>> proxies;
  auto it = proxies.find(&dm);
  if (it == proxies.end()) {
    it = proxies.emplace(&dm, sa::CoServidorDB_Async::Create(dm.CanalTCP_DB())).first;
    // The address serves only as a key here: by the time this signal is emitted the module is
    // already being destroyed and must not be used.
    QObject::connect(&dm, &QObject::destroyed, [d = &dm] { proxies.erase(d); });
  }
  return it->second;
}

// A value as the field keeps it (a code into a text column, say).
Valor Convertido(const DefCampo& campo, Valor v) {
  // Null stays null whatever the field's type, so copying an unset field does not turn it into ""
  // or 0.
  if (v.Nulo()) return v;
  switch (campo.Tipo) {
    // A number bound for a text column becomes its text, 12 giving "12".
    case TipoCampo::Texto: return v.ETexto() ? v : Valor(v.ComoTexto());
    case TipoCampo::Inteiro:
      // Text bound for an integer column is trimmed and parsed: " 42 " gives 42, while blank text,
      // "abc" or a number too large for the type gives null instead of an exception.
      if (v.ETexto()) {
        const std::string t = plataforma::Aparar(v.T());
        if (t.empty()) return nullptr;
        try {
          return Valor(static_cast<long long>(std::stoll(t)));
        } catch (...) {
          return nullptr;
        }
      }
      return v;
    default: return v;
  }
}

// Sets the field where the table has it.
void Definir(Tabela& t, std::string_view campo, Valor v) {
  // A missing field is skipped silently. This lets one list of fields fill tables with different
  // columns: the export table, for one, has no CONTROLE_ESPERADO or INCONFORMIDADE.
  const int i = t.IndiceCampo(campo);
  if (i < 0) return;
  t.DefinirValor(campo, Convertido(t.Campos()[i], std::move(v)));
}

// The table's current row taken back when the block ends (gone rows leave the cursor where it is).
struct Lembrar {
  Tabela& t;
  Marcador m;
  // Mark 0 stands for "nothing to restore": a table closed at this point is left alone at the end,
  // even if it was opened meanwhile.
  explicit Lembrar(Tabela& tabela) : t(tabela), m(tabela.Ativa() ? tabela.MarcadorAtual() : 0) {}
  ~Lembrar() {
    // The table may have been closed inside the block, so it is asked again before the cursor
    // moves.
    if (m && t.Ativa()) t.IrParaMarcador(m);
  }
};

// A grid model that paints the cells the panel marks.
class ModeloCores : public ModeloTabela {
public:
  using Pintura = std::function<bool(int linha, const QString& campo)>;
  // The callback decides cell by cell, from the table's row number and the field's name, whether a
  // cell is painted red; an empty callback paints nothing.
  ModeloCores(tabelas::Tabela& t, QObject* pai, Pintura vermelho)
      : ModeloTabela(t, pai), vermelho_(std::move(vermelho)) {}
  QVariant data(const QModelIndex& i, int papel) const override {
    // Model rows count from 0 and table rows from 1, hence the + 1: the grid's first line asks
    // about row 1. Other roles go straight to the base model.
    if ((papel == Qt::BackgroundRole || papel == Qt::ForegroundRole) && i.isValid() && vermelho_ &&
        vermelho_(i.row() + 1, Campo(i.column())))
      return papel == Qt::BackgroundRole ? QVariant(QColor(Qt::red)) : QVariant(QColor(Qt::black));
    return ModeloTabela::data(i, papel);
  }

private:
  Pintura vermelho_;
};

// Common setup of the four grids: whole-row single selection, no editing, clickable headers for
// sorting, and the custom menu policy without which the context menu signal would not be emitted.
QTableView* NovaGrade(QWidget* pai, const char* nome) {
  auto* g = new QTableView(pai);
  g->setObjectName(nome);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->setDefaultSectionSize(18);
  g->verticalHeader()->hide();
  g->horizontalHeader()->setSectionsClickable(true);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  g->setContextMenuPolicy(Qt::CustomContextMenu);
  return g;
}

// Largura is counted in characters, not pixels; the start turns it into pixels. The internal
// fields are given an empty label and width 0.
DefCampo Campo(const char* nome, TipoCampo tipo, int tamanho, const char* rotulo, int largura) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = tamanho;
  c.Rotulo = rotulo;
  c.Largura = largura;
  return c;
}

}  // namespace

TfrmAberturaSetores* TfrmAberturaSetores::Instancia() { return gInstancia; }

// Only names the queries and builds the widgets. No table is opened and no grid has a model until
// the first show runs Iniciar, so code reachable before that must cope with null models.
TfrmAberturaSetores::TfrmAberturaSetores(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmAberturaSetores"),
      qryAgendaPendente("PainelAbertura.SetoresPendentes", dm.RemoteAdapterDB()),
      qryInconformidades("PainelAbertura.SetoresInconformidades", dm.RemoteAdapterDB()),
      qrySetoresAbertos("PainelAbertura.SetoresAbertos", dm.RemoteAdapterDB()),
      qrySetoresRealizados("PainelAbertura.SetoresRealizados", dm.RemoteAdapterDB()),
      qryTiposSetores("PainelAbertura.TiposSetores", dm.RemoteAdapterDB()),
      qryDataHoraAbertura("PainelAbertura.DataHoraAbertura", dm.RemoteAdapterDB()),
      qryVeiculosUsuario("PainelAbertura.VeiculosUsuario", dm.RemoteAdapterDB()),
      dm_(dm) {
  gInstancia = this;
  setWindowTitle("Liberação de Frota");
  auto* v = new QVBoxLayout(this);

  sgbFiltros = new QGroupBox("Filtros", this);
  sgbFiltros->setObjectName("sgbFiltros");
  auto* f = new QHBoxLayout(sgbFiltros);
  f->addWidget(new QLabel("Período", sgbFiltros));
  cbxPeriodos = new QComboBox(sgbFiltros);
  cbxPeriodos->setObjectName("cbxPeriodos");
  cbxPeriodos->setMinimumWidth(140);
  f->addWidget(cbxPeriodos);
  f->addWidget(new QLabel("Operação", sgbFiltros));
  cbxOperacoes = new QComboBox(sgbFiltros);
  cbxOperacoes->setObjectName("cbxOperacoes");
  cbxOperacoes->setMinimumWidth(180);
  f->addWidget(cbxOperacoes);
  btnCancelarFiltro = new QPushButton("Exibir todos", sgbFiltros);
  btnCancelarFiltro->setObjectName("btnCancelarFiltro");
  btnCancelarFiltro->setToolTip("Remover filtro");
  btnCancelarFiltro->setAutoDefault(false);
  btnCancelarFiltro->hide();
  f->addWidget(btnCancelarFiltro);
  f->addStretch();
  v->addWidget(sgbFiltros);

  spcPainel = new QTabWidget(this);
  spcPainel->setObjectName("spcPainel");
  stsLiberacao = new QWidget(spcPainel);
  stsLiberacao->setObjectName("stsLiberacao");
  stsChegada = new QWidget(spcPainel);
  stsChegada->setObjectName("stsChegada");
  spcPainel->addTab(stsLiberacao, "Liberação");
  spcPainel->addTab(stsChegada, "Chegada");
  v->addWidget(spcPainel, 1);

  auto* lib = new QVBoxLayout(stsLiberacao);
  spcSplitter = new QSplitter(Qt::Vertical, stsLiberacao);
  spcSplitter->setObjectName("spcSplitter");
  lib->addWidget(spcSplitter);
  spcLiberacao = new QTabWidget(spcSplitter);
  spcLiberacao->setObjectName("spcLiberacao");
  stsAgenda = new QWidget(spcLiberacao);
  stsAgenda->setObjectName("stsAgenda");
  stsExportacao = new QWidget(spcLiberacao);
  stsExportacao->setObjectName("stsExportacao");
  spcLiberacao->addTab(stsAgenda, "Agenda");
  spcLiberacao->addTab(stsExportacao, "Exportação");
  // Builds a tab's titled group with its grid and hands the grid back through the reference
  // parameter. The titles start empty because CarregarContadorPaginas writes them with the counts.
  auto grupo = [](QWidget* aba, const char* nome, const char* titulo, QTableView*& grade, const char* nomeGrade) {
    auto* l = new QVBoxLayout(aba);
    auto* g = new QGroupBox(titulo, aba);
    g->setObjectName(nome);
    auto* lg = new QVBoxLayout(g);
    grade = NovaGrade(g, nomeGrade);
    lg->addWidget(grade);
    l->addWidget(g);
    return g;
  };
  gbAgenda = grupo(stsAgenda, "gbAgenda", "", sdgAgenda, "sdgAgenda");
  gbExportacao = grupo(stsExportacao, "gbExportacao", "", sdgExportacao, "sdgExportacao");
  sgbInconformidades = new QGroupBox("Inconformidades", spcSplitter);
  sgbInconformidades->setObjectName("sgbInconformidades");
  {
    auto* l = new QVBoxLayout(sgbInconformidades);
    sdgInconformidades = NovaGrade(sgbInconformidades, "sdgInconformidades");
    l->addWidget(sdgInconformidades);
  }
  gbChegada = grupo(stsChegada, "gbChegada", "", sdgChegada, "sdgChegada");

  tmrMaximize = new QTimer(this);
  // Maximizing is put off by 10 ms, once, so that it runs from the event loop after the show event
  // has been handled.
  tmrMaximize->setInterval(10);
  tmrMaximize->setSingleShot(true);
  connect(tmrMaximize, &QTimer::timeout, this, [this] {
    // Inside an MDI area the subwindow is the one to maximize; the panel maximizes itself only
    // when it is a visible window without a parent.
    if (QMdiSubWindow* s = SubJanela())
      s->showMaximized();
    else if (parentWidget() == nullptr && isVisible())
      showMaximized();
  });
  tmrAtualizarEventos = new QTimer(this);
  // 300000 ms is 5 minutes. Each handled event restarts the timer, so the period is measured from
  // the last event, not from the start.
  tmrAtualizarEventos->setInterval(300000);
  connect(tmrAtualizarEventos, &QTimer::timeout, this, [this] { tmrAtualizarEventosTimer(); });

  pmMenu = new QMenu(this);
  pmMenu->setObjectName("pmMenu");
  miApoio = pmMenu->addAction("Apoio");
  miApoio->setObjectName("miApoio");
  miAtividades = pmMenu->addAction("Atividades");
  miAtividades->setObjectName("miAtividades");
  miTratar = pmMenu->addAction("Tratar");
  miTratar->setObjectName("miTratar");
  connect(miApoio, &QAction::triggered, this, [this] { miApoioClick(); });
  connect(miTratar, &QAction::triggered, this, [this] { miTratarClick(); });
  for (QTableView* g : {sdgInconformidades, sdgChegada}) {
    connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) {
      // The items are shown or hidden for the current row first, then the menu opens; the other
      // way round it would open with the state of its previous use.
      pmMenuPopup(g);
      pmMenu->popup(g->viewport()->mapToGlobal(p));
    });
    connect(g, &QTableView::doubleClicked, this, [this, g] { miAtividadesClick(g); });
  }
  // The menu is shared by two grids and the action does not say which one opened it, so the focus
  // decides; without focus on the arrivals grid, the nonconformities are used.
  connect(miAtividades, &QAction::triggered, this,
          [this] { miAtividadesClick(sdgChegada->hasFocus() ? sdgChegada : sdgInconformidades); });
  for (QTableView* g : {sdgAgenda, sdgExportacao, sdgInconformidades, sdgChegada})
    connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, g](int c) { OrdenarGrade(g, c); });
  // Any change of the index filters at once, including changes made by code. Code that fills or
  // resets the combos therefore has to block their signals.
  connect(cbxPeriodos, &QComboBox::currentIndexChanged, this, [this] { Filtrar(); });
  connect(cbxOperacoes, &QComboBox::currentIndexChanged, this, [this] { Filtrar(); });
  connect(btnCancelarFiltro, &QPushButton::clicked, this, [this] {
    {
      // Both combos go back to "all" with their signals blocked, so the filter is applied once
      // below and not once per combo.
      const QSignalBlocker a(cbxPeriodos), b(cbxOperacoes);
      cbxPeriodos->setCurrentIndex(0);
      cbxOperacoes->setCurrentIndex(0);
    }
    Filtrar();
  });
  AplicarSkin(this);
}

// Finalizar normally ran when the window closed; it runs here for a panel destroyed without that,
// since the data module would otherwise keep a pointer to it.
TfrmAberturaSetores::~TfrmAberturaSetores() {
  if (!finalizado_) Finalizar();
  // The grids go before the tables they show (the window's own end still paints them).
  for (QTableView* g : {sdgAgenda, sdgExportacao, sdgInconformidades, sdgChegada}) delete g;
  // Cleared only when it still points to this panel, so destroying an older panel does not hide a
  // newer one.
  if (gInstancia == this) gInstancia = nullptr;
}

void TfrmAberturaSetores::Log(const std::string& texto) { dm_.Log().Adicionar(texto, false, {}, stDebug); }

void TfrmAberturaSetores::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // A window can be shown many times; the tables are opened and the panel registered on the first
  // show only.
  if (mostrado_) return;
  mostrado_ = true;
  Iniciar();
  tmrMaximize->start();
}

void TfrmAberturaSetores::AoFechar() {
  Finalizar();
  TfrmFormSkin::AoFechar();
}

// ---------------------------------------------------------------- opening

void TfrmAberturaSetores::AbrirAgenda() {
  // The order must stay Sunday first, to match DiaSemana, which runs from 1 for Sunday to 7 for
  // Saturday.
  static const char* const kDias[] = {"DOMINGO", "SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO"};
  qryAgendaPendente.Fechar();
  qryAgendaPendente.DefinirParametro("CODIGOUSUARIO", CodigoUsuario);
  // Exactly one weekday parameter is "T". On a Tuesday DiaSemana is 3, so index 2, "TERCA", gets
  // "T" and the other six get "F".
  for (int i = 0; i < 7; ++i) qryAgendaPendente.DefinirParametro(kDias[i], std::string(i + 1 == DiaSemana ? "T" : "F"));
  qryAgendaPendente.Abrir();
}

// Loads everything the panel shows, in an order the steps depend on, and lets events in last. An
// error is logged and ends the start early; the wait window is closed and Iniciando cleared in
// either case.
void TfrmAberturaSetores::Iniciar() {
  // While this is set, the loading steps leave the wait window up instead of hiding it between one
  // step and the next.
  Iniciando = true;
  try {
    aguarde_ = std::make_unique<TfrmAguarde>(this, dm_.Debug());
    Hoje = plataforma::Agora();
    // Qt numbers Monday 1 to Sunday 7. The remainder moves Sunday to the front: Sunday 7 % 7 + 1 =
    // 1, Monday 1 % 7 + 1 = 2, Saturday 6 % 7 + 1 = 7.
    DiaSemana = QDate::currentDate().dayOfWeek() % 7 + 1;
    CodigoEmpresa = dm_.CodigoEmpresa();
    CodigoUsuario = dm_.CodigoUsuario();
    // The whole part of the date-time is the day, the fraction the time of day: 45000.75 becomes
    // 45000. The day parameters expect the value without the time.
    const double dia = std::floor(Hoje);

    qryTiposSetores.DefinirParametro("CODIGOEMPRESA", CodigoEmpresa);
    qryTiposSetores.Abrir();
    qryVeiculosUsuario.DefinirParametro("CODIGOUSUARIO", CodigoUsuario);
    qryVeiculosUsuario.Abrir();
    qrySetoresAbertos.DefinirParametro("CODIGOUSUARIO", CodigoUsuario);
    qrySetoresAbertos.DefinirParametro("DATA", dia);
    qrySetoresAbertos.Abrir();
    qrySetoresRealizados.DefinirParametro("DATA", dia);
    qrySetoresRealizados.Abrir();
    AbrirAgenda();

    // This table has no query behind it: its rows come from the export's answer or, failing that,
    // from the agenda. The fields without a label are kept for lookups and filters.
    qryExportadoPendente.CriarLocal({
        Campo("CONTROLE", TipoCampo::Texto, 10, "Controle", 10),
        Campo("VEICULO", TipoCampo::Texto, 10, "Veículo", 10),
        Campo("PLACA", TipoCampo::Texto, 10, "Placa", 10),
        Campo("SETOR", TipoCampo::Texto, 250, "Setor", 20),
        Campo("APELIDO_SETOR", TipoCampo::Texto, 10, "Apelido", 20),
        Campo("MACROSETOR", TipoCampo::Texto, 250, "Macrosetor", 20),
        Campo("TIPO", TipoCampo::Texto, 250, "Tipo", 20),
        Campo("OPERACAO", TipoCampo::Texto, 250, "Operação", 20),
        Campo("PERIODO", TipoCampo::Texto, 64, "Período", 20),
        Campo("CODIGOSETOR", TipoCampo::Inteiro, 0, "", 0),
        Campo("DATA", TipoCampo::DataHora, 0, "", 0),
        Campo("STATUS_ABERTURA", TipoCampo::Inteiro, 0, "", 0),
        Campo("CODIGOOPERACAO", TipoCampo::Inteiro, 0, "", 0),
        Campo("CODIGOVEICULO", TipoCampo::Inteiro, 0, "", 0),
        Campo("CODIGOMACROSETOR", TipoCampo::Inteiro, 0, "", 0),
        Campo("CODIGOTIPO", TipoCampo::Inteiro, 0, "", 0),
    });
    // The order matters: this sets ModoExportacao and fills the export table, the periods are then
    // looked up in the agenda and the export, and only after that are the completed sectors
    // removed from both.
    CarregarExportacao();
    AtualizarPeriodos();
    RemoverRealizados();
    CarregarInconformidades();

    // Red marks what an exported work order lacks: the sector cell when its sector code is 0, the
    // plate cell when the plate is blank or only spaces.
    auto vermelhoExportacao = [this](int linha, const QString& campo) {
      if (campo == "SETOR")
        return qryExportadoPendente.ValorNaLinha(linha, qryExportadoPendente.IndiceCampo("CODIGOSETOR"))
                   .ComoInteiro() == 0;
      if (campo == "PLACA")
        return plataforma::Aparar(
                   Texto(qryExportadoPendente.ValorNaLinha(linha, qryExportadoPendente.IndiceCampo("PLACA"))))
            .empty();
      return false;
    };
    mAgenda_ = new ModeloTabela(qryAgendaPendente, this);
    mExportacao_ = new ModeloCores(qryExportadoPendente, this, vermelhoExportacao);
    // Here the sector cell is red on every row, whatever its values.
    mInconformidades_ = new ModeloCores(qryInconformidades, this, [](int, const QString& c) { return c == "SETOR"; });
    mChegada_ = new ModeloTabela(qrySetoresAbertos, this);
    sdgAgenda->setModel(mAgenda_);
    sdgExportacao->setModel(mExportacao_);
    sdgInconformidades->setModel(mInconformidades_);
    sdgChegada->setModel(mChegada_);
    for (QTableView* g : {sdgAgenda, sdgExportacao, sdgInconformidades, sdgChegada}) {
      static_cast<ModeloTabela*>(g->model())->ConfigurarColunas(*g);
      // Widths in characters.
      auto* m = static_cast<ModeloTabela*>(g->model());
      // With an average letter of 7 pixels, a field 20 characters wide gets 20 * 7 + 8 = 148
      // pixels. Widths of 0 and 1 are left as ConfigurarColunas set them.
      const int letra = g->fontMetrics().averageCharWidth();
      for (int c = 0; c < m->columnCount(); ++c) {
        const auto& def = m->Tabela().Campos()[c];
        if (def.Largura > 1) g->setColumnWidth(c, def.Largura * letra + 8);
      }
    }
    // Fields needed for lookups but not for reading. Coluna gives a negative number for a field
    // without a column, and such names are passed over.
    for (const char* h : {"PENDENTE",         "CODIGOSETOR",    "CODIGOVEICULO", "VEICULO",         "PLACA",
                          "CODIGOMACROSETOR", "EMPRESA",        "CODIGOTIPO",    "STATUS_ABERTURA", "CODIGOOPERACAO",
                          "CODIGOPERIODO",    "INICIO_PERIODO", "FIM_PERIODO",   "SEGUNDA",         "TERCA",
                          "QUARTA",           "QUINTA",         "SEXTA",         "SABADO",          "DOMINGO"})
      if (const int c = mAgenda_->Coluna(h); c >= 0) sdgAgenda->setColumnHidden(c, true);
    // Has to follow the loading, since the choices offered are collected from the loaded rows.
    PreencherFiltros();

    // Set only now that tables and models exist. Loading the export runs the event loop, so with
    // the flag set earlier a pushed event could reach the panel half built.
    dm_.TelaLiberacaoFrotaAberta = true;
    dm_.TelasRastreamento.LiberacaoFrota = this;
    spcPainel->setCurrentWidget(stsLiberacao);
    spcLiberacao->setCurrentWidget(stsAgenda);
    dm_.RegistrarEventoRastreamento();
    // The height of the nonconformities pane, 120 when none is stored. It is written back at once
    // so the key exists in the file from the first use.
    if (auto ini = dm_.AbrirArquivoConfiguracao()) {
      const int altura = ini->LerInteiro("PainelAbertura", "Height", 120);
      ini->GravarInteiro("PainelAbertura", "Height", altura);
      ini->SalvarSeModificado();
      // The upper pane gets the rest but never less than 100: a splitter 700 high with a stored
      // 120 gives 580 and 120.
      spcSplitter->setSizes({std::max(100, spcSplitter->height() - altura), altura});
    }
    CarregarContadorPaginas();
    tmrAtualizarEventos->start();
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.Iniciar -> ") + e.what());
  }
  // The start's steps each show the wait and leave hiding it to the start's end (Iniciando), so
  // it is closed whole here: one Esconder left it up for good, counting the steps still open.
  if (aguarde_) aguarde_->Fechar();
  Iniciando = false;
}

// Asks the server for the day's exported sectors and waits without freezing the window. Null means
// failure or no answer in time. As a side effect it sets ModoExportacao, which the rest of the
// panel relies on.
std::unique_ptr<sdb::TListaSetores> TfrmAberturaSetores::CarregarListaSetoresExportados() {
  std::unique_ptr<sdb::TListaSetores> lista;
  try {
    auto proxy = ProxyPainel(dm_);
    proxy->Invoke_GetSetoresExportadosPainel(CodigoEmpresa, Hoje);
    if (aguarde_) {
      aguarde_->SetMensagem("Carregando Setores");
      aguarde_->Mostrar(10);
    }
    // Awaited with the messages running, up to the request's time-out: a service that never
    // answers leaves the panel waiting for the export, as a failed answer does.
    const auto limite = std::chrono::steady_clock::now() + TempoLimiteExportacao.value_or(proxy->RequestTimeout());
    int voltas = 0;
    bool respondeu = true;
    // Each turn handles pending messages, for up to about 100 ms, and then sleeps 100 ms. Handlers
    // of this panel can therefore run before the method returns, so callers must not count on the
    // tables or cursors being untouched.
    while (!proxy->AnswerReceived()) {
      if (std::chrono::steady_clock::now() >= limite) {
        respondeu = false;
        break;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
      // The answer may have arrived while messages were handled; asking again saves the sleep.
      if (proxy->AnswerReceived()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // The progress moves every tenth turn, which is at least one second because each turn sleeps
      // 100 ms.
      if (++voltas % 10 == 0 && aguarde_) aguarde_->Incrementar();
    }
    if (aguarde_ && !Iniciando) aguarde_->Esconder();
    if (respondeu)
      lista = proxy->Retrieve_GetSetoresExportadosPainel();
    else
      Log("Erro em TfrmAberturaSetores.CarregarListaSetoresExportados -> o servidor não respondeu no tempo limite");
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.CarregarListaSetoresExportados ->") + e.what());
    lista.reset();
  }
  if (aguarde_ && !Iniciando) aguarde_->Esconder();
  // True only for a list with at least one sector, so an empty answer counts as no export, like a
  // failure. It also guarantees a non-null list to a caller that finds the mode set.
  ModoExportacao = lista && lista->GetCount() > 0;
  spcLiberacao->setTabText(spcLiberacao->indexOf(stsExportacao), ModoExportacao ? "Exportação" : "Aguardando");
  return lista;
}

// Refills the export table from scratch. With an export it holds the exported work orders; without
// one it holds a copy of the agenda, shown as the sectors still waiting.
void TfrmAberturaSetores::CarregarExportacao() {
  qryExportadoPendente.Primeiro();
  while (!qryExportadoPendente.Vazia()) {
    // Deleting moves the cursor, so each turn starts again from the first row until none is left.
    qryExportadoPendente.Primeiro();
    qryExportadoPendente.Excluir();
  }
  auto lista = CarregarListaSetoresExportados();
  // The list needs no null check here, because the mode is set only when it came with items.
  if (ModoExportacao) {
    for (int i = 0; i < lista->GetCount(); ++i)
      if (auto* s = lista->GetItems(i)) InserirRegistroDataSet(*s, qryExportadoPendente, false);
    return;
  }
  Lembrar l(qryAgendaPendente);
  const double dia = std::floor(Hoje);
  for (qryAgendaPendente.Primeiro(); !qryAgendaPendente.Eof(); qryAgendaPendente.Proximo()) {
    qryExportadoPendente.Acrescentar();
    // CONTROLE is not among the copied fields, so rows made from the agenda have no control. That
    // is why RemoverRealizados matches them by sector code when there is no export.
    for (const char* c :
         {"CODIGOSETOR", "SETOR", "APELIDO_SETOR", "MACROSETOR", "CODIGOTIPO", "TIPO", "STATUS_ABERTURA",
          "CODIGOOPERACAO", "OPERACAO", "CODIGOVEICULO", "PLACA", "VEICULO", "PERIODO"})
      Definir(qryExportadoPendente, c, qryAgendaPendente.ValorCampo(c));
    // The agenda describes weekdays, so the copied row takes the panel's day as its date.
    Definir(qryExportadoPendente, "DATA", dia);
    qryExportadoPendente.Gravar();
  }
}

// Gives each arrival the period of its sector, taken from the agenda first, then from the export,
// else "SEM AGENDA". It must run again after the arrivals are reread, because the reread replaces
// the derived values.
void TfrmAberturaSetores::AtualizarPeriodos() {
  Lembrar l(qrySetoresAbertos);
  const tabelas::OpcoesLocalizar sem{.SemCaixa = true};
  // Every arrival once, the period filter off meanwhile: a row read again holds the server's
  // period, which the chosen period may hide although the period derived here is that one; and
  // ordered by period, a rewritten row moves past the rows not yet reached.
  struct TFiltro {
    Tabela& t;
    bool filtrada;
    ~TFiltro() { t.DefinirFiltrado(filtrada); }
  } filtro{qrySetoresAbertos, qrySetoresAbertos.Filtrado()};
  qrySetoresAbertos.DefinirFiltrado(false);
  std::vector<Marcador> linhas;
  linhas.reserve(static_cast<size_t>(qrySetoresAbertos.QuantidadeRegistros()));
  for (qrySetoresAbertos.Primeiro(); !qrySetoresAbertos.Eof(); qrySetoresAbertos.Proximo())
    linhas.push_back(qrySetoresAbertos.MarcadorAtual());
  for (const Marcador m : linhas) {
    // A row that has disappeared since its mark was taken is skipped.
    if (!qrySetoresAbertos.IrParaMarcador(m)) continue;
    const Valor codigo = qrySetoresAbertos.ValorCampo("CODIGOSETOR");
    std::string periodo = kSemAgenda;
    {
      // Scoped so that both lookup tables are back on their rows before the arrival is edited.
      Lembrar a(qryAgendaPendente), e(qryExportadoPendente);
      if (qryAgendaPendente.Localizar("CODIGOSETOR", {codigo}, sem))
        periodo = Texto(qryAgendaPendente.ValorCampo("PERIODO"));
      else if (qryExportadoPendente.Localizar("CODIGOSETOR", {codigo}, sem))
        periodo = Texto(qryExportadoPendente.ValorCampo("PERIODO"));
    }
    qrySetoresAbertos.Editar();
    Definir(qrySetoresAbertos, "PERIODO", periodo);
    qrySetoresAbertos.Gravar();
  }
}

// Takes the sectors already completed today out of the waiting lists. Each completed row removes
// at most one row from each list, because RemoverRegistro acts on the first match.
void TfrmAberturaSetores::RemoverRealizados() {
  Lembrar l(qrySetoresRealizados);
  for (qrySetoresRealizados.Primeiro(); !qrySetoresRealizados.Eof(); qrySetoresRealizados.Proximo()) {
    // Exported work orders are told apart by their control, as one sector can have several; rows
    // copied from the agenda have only the sector code to go by.
    if (ModoExportacao)
      RemoverRegistro(qryExportadoPendente, "CONTROLE", {qrySetoresRealizados.ValorCampo("CONTROLE")});
    else
      RemoverRegistro(qryExportadoPendente, "CODIGOSETOR", {qrySetoresRealizados.ValorCampo("CODIGOSETOR")});
    RemoverRegistro(qryAgendaPendente, "CODIGOSETOR", {qrySetoresRealizados.ValorCampo("CODIGOSETOR")});
  }
}

// Rereads the day's nonconformities and completes each one from the server's sector record. That
// is one server call per row, so the time taken grows with the number of rows.
void TfrmAberturaSetores::CarregarInconformidades() {
  qryInconformidades.Fechar();
  qryInconformidades.DefinirParametro("CODIGOUSUARIO", CodigoUsuario);
  qryInconformidades.DefinirParametro("DATA", std::floor(Hoje));
  qryInconformidades.Abrir();
  // Each row once, by its mark: the table keeps the order the user chose, and a row given its
  // sector's name or type can move past the rows not yet reached.
  std::vector<Marcador> linhas;
  linhas.reserve(static_cast<size_t>(qryInconformidades.QuantidadeRegistros()));
  for (qryInconformidades.Primeiro(); !qryInconformidades.Eof(); qryInconformidades.Proximo())
    linhas.push_back(qryInconformidades.MarcadorAtual());
  for (const Marcador m : linhas) {
    // Rows can be deleted further down in this loop, so a mark is checked before its row is used.
    if (!qryInconformidades.IrParaMarcador(m)) continue;
    std::unique_ptr<sdb::TSetor> setor;
    try {
      // A failed call is logged and leaves this row without a sector; it then takes the same path
      // as a row the server knows nothing about, and the loop goes on.
      setor = dm_.ServidorDB().GetSetorControle(Texto(qryInconformidades.ValorCampo("CONTROLE")), Hoje);
    } catch (const std::exception& e) {
      Log(std::string("Erro em TfrmAberturaSetores.Iniciar -> ") + e.what());
    }
    if (setor) {
      Lembrar t(qryTiposSetores);
      // The server's record names the type by its foreign key. The row shows the matching
      // description, and a sector whose type is not in the company's list is taken off the panel.
      if (qryTiposSetores.Localizar("CHAVE_ESTRANGEIRA", {setor->Tipo}, {.SemCaixa = true})) {
        qryInconformidades.Editar();
        Definir(qryInconformidades, "TIPO", qryTiposSetores.ValorCampo("DESCRICAO"));
        Definir(qryInconformidades, "SETOR", setor->Descricao);
        // Called between Editar and Gravar because it writes into the current row without opening
        // an edit itself.
        PreencherHoraAbertura(qryInconformidades);
        qryInconformidades.Gravar();
      } else {
        qryInconformidades.Excluir();
      }
    } else if (Texto(qryInconformidades.ValorCampo("DATAHORA_INICIO")).empty()) {
      // Without a server record the sector's name and type stay as read; only a missing start time
      // is looked up.
      qryInconformidades.Editar();
      PreencherHoraAbertura(qryInconformidades);
      qryInconformidades.Gravar();
    }
  }
  qryInconformidades.Primeiro();
}

// Fills the start time of the current row from its control and vehicle. The table must already be
// in edit or insertion. A table without the field, or a row that already has a time, is left as it
// is and costs no query.
void TfrmAberturaSetores::PreencherHoraAbertura(Tabela& t) {
  if (t.IndiceCampo("DATAHORA_INICIO") < 0 || !t.ValorCampo("DATAHORA_INICIO").Nulo()) return;
  // The query is shared by successive rows, so it is closed before it receives the next row's
  // parameters.
  qryDataHoraAbertura.Fechar();
  qryDataHoraAbertura.DefinirParametro("CONTROLE", Texto(t.ValorCampo("CONTROLE")));
  qryDataHoraAbertura.DefinirParametro("CODIGOVEICULO", t.ValorCampo("CODIGOVEICULO").ComoInteiro());
  qryDataHoraAbertura.Abrir();
  // When no opening time is found the field simply stays null.
  if (!qryDataHoraAbertura.Vazia() && !qryDataHoraAbertura.ValorCampo("DATAHORA_INICIO").Nulo())
    t.DefinirValor("DATAHORA_INICIO", qryDataHoraAbertura.ValorCampo("DATAHORA_INICIO"));
  qryDataHoraAbertura.Fechar();
}

// Appends a sector to any of the panel's tables and leaves the cursor on the row it was on. A
// caller that wants to change the new row must locate it again.
void TfrmAberturaSetores::InserirRegistroDataSet(const sdb::TSetor& Setor, Tabela& Tabela, bool) {
  try {
    // Works on a copy, because the type and description may be replaced below while the caller's
    // sector must stay unchanged.
    sdb::TSetor s;
    s.Assign(Setor);
    // For nonconformities of status 3 the server's record supplies type and description. If its
    // type is not in the company's list, nothing is inserted; if the server has no record, the
    // event's own values are used.
    if (&Tabela == &qryInconformidades && s.StatusAbertura == 3) {
      if (auto doServidor = dm_.ServidorDB().GetSetorControle(s.Controle, Hoje)) {
        Lembrar t(qryTiposSetores);
        if (!qryTiposSetores.Localizar("CHAVE_ESTRANGEIRA", {doServidor->Tipo}, {.SemCaixa = true})) return;
        s.Tipo = Texto(qryTiposSetores.ValorCampo("DESCRICAO"));
        s.Descricao = doServidor->Descricao;
      }
    }
    Lembrar l(Tabela);
    Tabela.Acrescentar();
    // Each assignment is skipped when the table lacks the field, so this one list serves the
    // export, arrival and nonconformity tables.
    Definir(Tabela, "CODIGOSETOR", s.Codigo);
    Definir(Tabela, "SETOR", s.Descricao);
    Definir(Tabela, "APELIDO_SETOR", s.Apelido);
    Definir(Tabela, "MACROSETOR", s.MacroSetor);
    Definir(Tabela, "CODIGOTIPO", s.CodigoTipo);
    Definir(Tabela, "TIPO", s.Tipo);
    Definir(Tabela, "DATA", s.DataHoraPrevisto);
    Definir(Tabela, "STATUS_ABERTURA", s.StatusAbertura);
    Definir(Tabela, "CODIGOOPERACAO", s.CodigoOperacao);
    Definir(Tabela, "OPERACAO", s.Operacao);
    Definir(Tabela, "CODIGOVEICULO", s.GetVeiculo().Codigo);
    Definir(Tabela, "PLACA", s.GetVeiculo().Placa);
    Definir(Tabela, "VEICULO", s.GetVeiculo().Identificador);
    Definir(Tabela, "PERIODO", s.Turno);
    Definir(Tabela, "CONTROLE", s.Controle);
    Definir(Tabela, "CONTROLE_ESPERADO", s.ControleEsperado);
    Definir(Tabela, "INCONFORMIDADE", rastreamento::TextoInconformidade(s.StatusAbertura));
    // Has to come after CONTROLE and CODIGOVEICULO are set, since it reads both from the row being
    // inserted.
    if (&Tabela == &qrySetoresAbertos || &Tabela == &qryInconformidades) PreencherHoraAbertura(Tabela);
    Tabela.Gravar();
  } catch (const std::exception& e) {
    // An error halfway leaves the table in insertion; the unfinished row is discarded so that it
    // neither appears in the grid nor blocks the next operation.
    if (Tabela.Estado() == tabelas::EstadoTabela::Insercao) Tabela.Cancelar();
    Log(std::string("Erro em TfrmAberturaSetores.InserirRegistroDataSet -> ") + e.what());
  }
}

// Takes the first row matching the given fields off a table, doing nothing when there is none.
// Errors are logged and not passed on, so a caller's following removals still run.
void TfrmAberturaSetores::RemoverRegistro(Tabela& Tabela, const std::string& Campos, const std::vector<Valor>& Valor) {
  try {
    Lembrar l(Tabela);
    if (!Tabela.Localizar(Campos, Valor, {.SemCaixa = true})) return;
    // An agenda row is marked as no longer pending instead of deleted, so a later opening in the
    // same sector can still find its period there.
    if (&Tabela == &qryAgendaPendente) {
      Tabela.Editar();
      Tabela.DefinirValor("PENDENTE", std::string("F"));
      Tabela.Gravar();
    } else {
      Tabela.Excluir();
    }
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.RemoverRegistro ->") + e.what());
  }
}

// ---------------------------------------------------------------- counters, filters, order

void TfrmAberturaSetores::CarregarContadorPaginas() {
  // Recounts the titles of tabs and groups and then reloads the grids. Whatever changes the tables
  // ends by calling this, or the screen would go on showing the old rows and numbers.
  try {
    Lembrar l(qryExportadoPendente);
    const int iAgenda = spcLiberacao->indexOf(stsAgenda), iExport = spcLiberacao->indexOf(stsExportacao);
    spcLiberacao->setTabText(iAgenda, QString("Agenda - %1").arg(qryAgendaPendente.QuantidadeRegistros()));
    gbAgenda->setTitle(QString("%1 Setores na Agenda").arg(qryAgendaPendente.QuantidadeRegistros()));
    // The count leaves out the work orders without a sector.
    const std::string filtro = qryExportadoPendente.Filtro();
    // The sector condition is joined to the user's filter only when that filter is in force; a
    // filter text that is present but switched off is ignored for the count.
    const bool filtrado = qryExportadoPendente.Filtrado();
    qryExportadoPendente.DefinirFiltro(filtrado && !filtro.empty() ? "CODIGOSETOR <> 0 AND " + filtro
                                                                   : std::string("CODIGOSETOR <> 0"));
    qryExportadoPendente.DefinirFiltrado(true);
    const int exportados = qryExportadoPendente.QuantidadeRegistros();
    if (ModoExportacao) {
      spcLiberacao->setTabText(iExport, QString("Exportação - %1").arg(exportados));
      gbExportacao->setTitle(QString("%1 RDs na Exportação").arg(exportados));
    } else {
      spcLiberacao->setTabText(iExport, QString("Aguardando - %1").arg(exportados));
      gbExportacao->setTitle(QString("%1 Setores Aguardando").arg(exportados));
      colunasOcultas_ = true;
    }
    // The export grid's model exists only after the start has built it, so until then the wish to
    // hide the columns is just remembered.
    if (colunasOcultas_ && mExportacao_)
      for (const char* c : {"CONTROLE", "VEICULO", "PLACA"})
        sdgExportacao->setColumnHidden(mExportacao_->Coluna(c), true);
    int pendentes = 0;
    // Has its own handler so that a failed count shows as 0 and the filter is still put back
    // below. The count runs with the rows without a sector filtered out.
    try {
      pendentes = rastreamento::ContarPendencias(qryAgendaPendente, qryExportadoPendente, ModoExportacao);
    } catch (const std::exception& e) {
      Log(std::string("Erro em TfrmAberturaSetores.ContarPendencias -> ") + e.what());
    }
    // Two numbers share the title, pending sectors and then nonconformities: 12 pending with 3
    // nonconformities reads "Liberação - 12 / 3".
    spcPainel->setTabText(spcPainel->indexOf(stsLiberacao),
                          QString("Liberação - %1 / %2").arg(pendentes).arg(qryInconformidades.QuantidadeRegistros()));
    sgbInconformidades->setTitle(QString("%1 Inconformidades").arg(qryInconformidades.QuantidadeRegistros()));
    // Only now does the export table get back the filter it had, after both counts that depend on
    // the narrower one.
    qryExportadoPendente.DefinirFiltro(filtro);
    qryExportadoPendente.DefinirFiltrado(filtrado);
    spcPainel->setTabText(spcPainel->indexOf(stsChegada), QString("%1 - %2")
                                                              .arg(ModoExportacao ? "Chegada" : "Em Execução")
                                                              .arg(qrySetoresAbertos.QuantidadeRegistros()));
    gbChegada->setTitle(QString("%1 Veículos em Operação").arg(qrySetoresAbertos.QuantidadeRegistros()));
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.CarregarContadorPaginas ->") + e.what());
  }
  // Outside the handler, so the grids are reloaded even when a count failed. A model is null while
  // the start has not created it.
  for (ModeloTabela* m : {mAgenda_, mExportacao_, mInconformidades_, mChegada_})
    if (m) m->Recarregar();
  emit contadoresAtualizados();
}

void TfrmAberturaSetores::PreencherFiltros() {
  // Adding the first item and setting the index change the current index; with the signals blocked
  // the filter is not applied in the middle of filling.
  const QSignalBlocker a(cbxPeriodos), b(cbxOperacoes);
  cbxOperacoes->clear();
  cbxPeriodos->clear();
  operacoesOferecidas_.clear();
  periodosOferecidos_.clear();
  cbxOperacoes->addItem(Q(Maiusculas("Todas")));
  cbxPeriodos->addItem(Q(Maiusculas("Todos")));
  if (aguarde_) {
    aguarde_->SetMensagem("Carregando Filtro");
    aguarde_->Mostrar(3);
  }
  // The choices come from the three tables the filter applies to, so what is offered matches at
  // least one loaded row. Nonconformities are not filtered and add nothing.
  for (Tabela* t : {&qrySetoresAbertos, &qryAgendaPendente, &qryExportadoPendente}) {
    for (t->Primeiro(); !t->Eof(); t->Proximo()) {
      const Valor& op = t->ValorCampo("CODIGOOPERACAO");
      // Operations are told apart by code: rows with the same code give one entry, under the name
      // found first. Rows without an operation give none.
      if (!op.Nulo() && std::find(operacoesOferecidas_.begin(), operacoesOferecidas_.end(), op.ComoInteiro()) ==
                            operacoesOferecidas_.end()) {
        operacoesOferecidas_.push_back(op.ComoInteiro());
        cbxOperacoes->addItem(Q(Texto(t->ValorCampo("OPERACAO"))), static_cast<qlonglong>(op.ComoInteiro()));
      }
      const std::string periodo = Texto(t->ValorCampo("PERIODO"));
      // Periods have no code and are compared by their text; an empty period is not offered.
      if (!periodo.empty() &&
          std::find(periodosOferecidos_.begin(), periodosOferecidos_.end(), periodo) == periodosOferecidos_.end()) {
        periodosOferecidos_.push_back(periodo);
        if (const int i = cbxPeriodos->findText(Q(periodo), Qt::MatchExactly); i > 0) cbxPeriodos->removeItem(i);
        cbxPeriodos->addItem(Q(periodo));
      }
    }
    t->Primeiro();
    if (aguarde_) aguarde_->Incrementar();
  }
  if (aguarde_ && !Iniciando) aguarde_->Esconder();
  cbxOperacoes->setCurrentIndex(0);
  cbxPeriodos->setCurrentIndex(0);
}

void TfrmAberturaSetores::Filtrar() {
  try {
    if (aguarde_) {
      aguarde_->SetMensagem("Aplicando Filtro");
      aguarde_->Mostrar(3);
    }
    std::optional<std::string> periodo, operacao;
    // Index 0 is the "all" entry and leaves the value unset, so that side puts no condition in the
    // filter. With both unset the resulting filter is expected empty and the button to clear it is
    // hidden.
    if (cbxPeriodos->currentIndex() > 0) periodo = cbxPeriodos->currentText().toStdString();
    if (cbxOperacoes->currentIndex() > 0) operacao = cbxOperacoes->currentText().toStdString();
    const std::string filtro = rastreamento::FiltroLiberacao(periodo, operacao);
    SetFiltro(filtro);
    btnCancelarFiltro->setVisible(!filtro.empty());
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.Filtrar -> ") + e.what());
  }
  // Placed after the handler so the wait window is hidden even when filtering failed.
  if (aguarde_) aguarde_->Esconder();
}

void TfrmAberturaSetores::SetFiltro(const std::string& filtro) {
  // One filter text goes to all three tables, so each must have the fields it names. A failure in
  // one table is logged and the others are still filtered.
  for (Tabela* t : {&qrySetoresAbertos, &qryAgendaPendente, &qryExportadoPendente}) {
    try {
      // An edit left open is dropped before the filter changes, since the row being edited might
      // not pass the new one.
      if (t->Estado() == tabelas::EstadoTabela::Edicao || t->Estado() == tabelas::EstadoTabela::Insercao) t->Cancelar();
      // Switched off while the text is replaced, then on again only for a text that is not empty.
      t->DefinirFiltrado(false);
      t->DefinirFiltro(filtro);
      t->DefinirFiltrado(!filtro.empty());
    } catch (const std::exception& e) {
      Log(std::string("Erro em TfrmAberturaSetores.SetFiltro -> ") + e.what());
    }
    if (aguarde_) aguarde_->Incrementar();
  }
  CarregarContadorPaginas();
}

// Sorts by the clicked column, turning the direction when it is already the main one: the first
// click on a column sorts ascending, the second descending, the third ascending again.
void TfrmAberturaSetores::OrdenarGrade(QTableView* grade, int coluna) {
  auto* m = static_cast<ModeloTabela*>(grade->model());
  // Before the start has run the grids have no model, and a click on a header does nothing.
  if (!m) return;
  Tabela& t = m->Tabela();
  const std::string campo = m->Campo(coluna).toStdString();
  const auto& ordem = t.Ordenacao();
  // Worked out before OrdenarPor is called, because ordem refers to the table's own list, which
  // the new order replaces.
  const bool descendente = !ordem.empty() && ordem.front().Campo == campo && !ordem.front().Descendente;
  const std::string filtro = t.Filtro();
  const bool filtrado = t.Filtrado();
  if (&t == &qryAgendaPendente) {
    // Sorted over the rows still waiting; its own filter comes back after.
    t.DefinirFiltro(filtrado && !filtro.empty() ? filtro + " AND PENDENTE = 'T'" : std::string("PENDENTE = 'T'"));
    t.DefinirFiltrado(true);
  }
  t.OrdenarPor(campo, descendente);
  // The narrower filter was only for the sort; the user's filter and its on or off state return
  // before the grid is reloaded.
  if (&t == &qryAgendaPendente) {
    t.DefinirFiltro(filtro);
    t.DefinirFiltrado(filtrado);
  }
  t.Primeiro();
  m->Recarregar();
  grade->horizontalHeader()->setSortIndicatorShown(true);
  grade->horizontalHeader()->setSortIndicator(coluna, descendente ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---------------------------------------------------------------- pushed events

bool TfrmAberturaSetores::VeiculoDoUsuario(int32_t codigo) {
  // Events are dropped when the vehicle is not one of the user's. Once Finalizar has closed this
  // table the answer is false for any vehicle, and the closed table is not searched.
  Lembrar l(qryVeiculosUsuario);
  return qryVeiculosUsuario.Ativa() && qryVeiculosUsuario.Localizar("CODIGO", {codigo});
}

void TfrmAberturaSetores::ProcessarEventoAbertura(const sdb::TSetor& Setor) {
  // Stopped while the event is handled and started again at the end, error or not, which gives the
  // full 5 minutes anew.
  tmrAtualizarEventos->stop();
  try {
    if (VeiculoDoUsuario(Setor.GetVeiculo().Codigo)) {
      // Status 0 is an opening without problems; any other value goes to the nonconformities.
      if (Setor.StatusAbertura != 0)
        ProcessarAberturaInconformidade(Setor);
      else
        ProcessarAberturaSucesso(Setor);
    }
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.ProcessarEventoAbertura -> ") + e.what());
  }
  tmrAtualizarEventos->start();
}

void TfrmAberturaSetores::ProcessarEventoFechamento(const sdb::TSetor& Setor) {
  tmrAtualizarEventos->stop();
  try {
    if (VeiculoDoUsuario(Setor.GetVeiculo().Codigo)) ProcessarFechamento(Setor);
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.ProcessarEventoFechamento -> ") + e.what());
  }
  tmrAtualizarEventos->start();
}

// Puts the vehicle among the arrivals and takes its sector off the waiting lists and its
// nonconformity off the list below. The period comes from the agenda, else from the event's shift,
// else from another arrival of the same sector, else "SEM AGENDA".
void TfrmAberturaSetores::ProcessarAberturaSucesso(const sdb::TSetor& Setor) {
  try {
    const auto& veiculo = Setor.GetVeiculo();
    {
      Lembrar a(qrySetoresAbertos), g(qryAgendaPendente);
      // One row per vehicle: a vehicle already found among the arrivals keeps its row and no
      // second one is added.
      if (!qrySetoresAbertos.Localizar("VEICULO", {veiculo.Identificador})) {
        std::string periodo = kSemAgenda;
        // Read before the insertion, as afterwards the search could find the new row itself
        // instead of an earlier arrival.
        if (qrySetoresAbertos.Localizar("CODIGOSETOR", {Setor.Codigo}))
          periodo = Texto(qrySetoresAbertos.ValorCampo("PERIODO"));
        InserirRegistroDataSet(Setor, qrySetoresAbertos, true);
        const std::string filtro = qryAgendaPendente.Filtro();
        const bool filtrado = qryAgendaPendente.Filtrado();
        // The period filter chosen by the user could hide the very agenda row that holds the
        // period, so the search runs unfiltered and the filter is restored after it.
        qryAgendaPendente.DefinirFiltrado(false);
        if (qryAgendaPendente.Localizar("CODIGOSETOR", {Setor.Codigo}))
          periodo = Texto(qryAgendaPendente.ValorCampo("PERIODO"));
        else if (!Setor.Turno.empty())
          periodo = Setor.Turno;
        qryAgendaPendente.DefinirFiltro(filtro);
        qryAgendaPendente.DefinirFiltrado(filtrado);
        // The insertion put the cursor back where it was, so the new row is located by sector and
        // vehicle before its period, first filled with the event's shift, is replaced.
        if (qrySetoresAbertos.Localizar("CODIGOSETOR;CODIGOVEICULO", {Setor.Codigo, veiculo.Codigo})) {
          qrySetoresAbertos.Editar();
          Definir(qrySetoresAbertos, "PERIODO", periodo);
          qrySetoresAbertos.Gravar();
        }
      }
    }
    RemoverRegistro(qryAgendaPendente, "CODIGOSETOR", {Setor.Codigo});
    RemoverRegistro(qryExportadoPendente, "CONTROLE", {Setor.Controle});
    // Tells whether the vehicle is listed under this very control. If it is, a nonconformity of
    // the vehicle goes whatever its control; if the vehicle is listed under control 10 and the
    // event says 11, only one of control 11 goes.
    bool chegou;
    {
      Lembrar a(qrySetoresAbertos);
      chegou =
          qrySetoresAbertos.Localizar("CONTROLE;VEICULO", {Setor.Controle, veiculo.Identificador}, {.SemCaixa = true});
    }
    if (chegou)
      RemoverRegistro(qryInconformidades, "VEICULO", {veiculo.Identificador});
    else
      RemoverRegistro(qryInconformidades, "CONTROLE;VEICULO", {Setor.Controle, veiculo.Identificador});
    CarregarContadorPaginas();
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.ProcessarAberturaSucesso ->") + e.what());
  }
}

// Adds a nonconformity unless the same control and vehicle are already listed, so an event
// received twice gives one row.
void TfrmAberturaSetores::ProcessarAberturaInconformidade(const sdb::TSetor& Setor) {
  try {
    sdb::TSetor s;
    s.Assign(Setor);
    if (!s.Tipo.empty()) {
      Lembrar t(qryTiposSetores);
      // The type may arrive as the foreign key or already as the description; both end up as the
      // description. A type found in neither column drops the event, while an empty type passes
      // unchecked.
      if (!qryTiposSetores.Localizar("CHAVE_ESTRANGEIRA", {s.Tipo}) &&
          !qryTiposSetores.Localizar("DESCRICAO", {s.Tipo}))
        return;
      s.Tipo = Texto(qryTiposSetores.ValorCampo("DESCRICAO"));
    }
    bool existe;
    {
      Lembrar i(qryInconformidades);
      existe = qryInconformidades.Localizar("CONTROLE;VEICULO", {s.Controle, s.GetVeiculo().Identificador});
    }
    if (!existe) {
      InserirRegistroDataSet(s, qryInconformidades, true);
      CarregarContadorPaginas();
    }
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.ProcessarAberturaInconformidade -> ") + e.what());
  }
}

// A closed sector leaves all four tables. The agenda is matched by sector code, the export by
// control, and the nonconformities and arrivals by vehicle.
void TfrmAberturaSetores::ProcessarFechamento(const sdb::TSetor& Setor) {
  RemoverRegistro(qryAgendaPendente, "CODIGOSETOR", {Setor.Codigo});
  RemoverRegistro(qryExportadoPendente, "CONTROLE", {Setor.Controle});
  RemoverRegistro(qryInconformidades, "VEICULO", {Setor.GetVeiculo().Identificador});
  RemoverRegistro(qrySetoresAbertos, "VEICULO", {Setor.GetVeiculo().Identificador});
  CarregarContadorPaginas();
}

void TfrmAberturaSetores::RecarregarSetoresExportacao() {
  try {
    // Fetched before the table is emptied, so the old rows stay in view while the answer is
    // awaited.
    auto lista = CarregarListaSetoresExportados();
    qryExportadoPendente.Primeiro();
    while (!qryExportadoPendente.Vazia()) {
      qryExportadoPendente.Primeiro();
      qryExportadoPendente.Excluir();
    }
    if (lista) {
      // The completed sectors are reread first, so that an exported work order finished since the
      // last read is not listed as waiting again.
      qrySetoresRealizados.Reabrir();
      for (int i = 0; i < lista->GetCount(); ++i) {
        auto* s = lista->GetItems(i);
        if (!s) continue;
        Lembrar r(qrySetoresRealizados);
        if (!qrySetoresRealizados.Localizar("CONTROLE", {s->Controle}))
          InserirRegistroDataSet(*s, qryExportadoPendente, true);
      }
    }
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.RecarregarSetoresExportacao ->") + e.what());
  }
  // Handled apart from the export, so that an error there does not keep the other tables from
  // being refreshed.
  try {
    Recarregar();
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.RecarregarSetoresExportacao ->") + e.what());
  }
  qryExportadoPendente.Primeiro();
  if (qrySetoresRealizados.Ativa()) qrySetoresRealizados.Primeiro();
  CarregarContadorPaginas();
}

// The nonconformities, the agenda and the arrivals read again, their filters kept.
void TfrmAberturaSetores::Recarregar() {
  // Taken before the tables are read again, because the filters are set anew on each table once it
  // is open.
  const std::string fAgenda = qryAgendaPendente.Filtro(), fChegada = qrySetoresAbertos.Filtro();
  const bool agendaFiltrada = qryAgendaPendente.Filtrado(), chegadaFiltrada = qrySetoresAbertos.Filtrado();
  CarregarInconformidades();
  AbrirAgenda();
  qryAgendaPendente.DefinirFiltro(fAgenda);
  qryAgendaPendente.DefinirFiltrado(agendaFiltrada);
  qrySetoresAbertos.Reabrir();
  qrySetoresAbertos.DefinirFiltro(fChegada);
  qrySetoresAbertos.DefinirFiltrado(chegadaFiltrada);
  // The reread arrivals carry the server's periods, so the derived ones are worked out again, now
  // against the fresh agenda.
  AtualizarPeriodos();
}

void TfrmAberturaSetores::tmrAtualizarEventosTimer() {
  tmrAtualizarEventos->stop();
  try {
    // Registering again renews the panel's event registration after 5 minutes in which no event
    // restarted the timer.
    dm_.DesRegistrarEventoRastreamento();
    dm_.RegistrarEventoRastreamento();
    tmrAtualizarEventos->start();
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.tmrAtualizarEventosTimer -> ") + e.what());
  }
}

// ---------------------------------------------------------------- nonconformities

void TfrmAberturaSetores::pmMenuPopup(QTableView* grade) {
  const bool linhas = qryInconformidades.Ativa() && !qryInconformidades.Vazia();
  // The status may be held as text, so it is converted before the comparisons. With no row it is
  // -1, which matches none of the ranges below.
  const int64_t status =
      linhas ? Convertido(DefCampo{.Tipo = TipoCampo::Inteiro}, qryInconformidades.ValorCampo("STATUS_ABERTURA"))
                   .ComoInteiro()
             : -1;
  miAtividades->setVisible(linhas);
  // The activities dialog belongs to the sector screen's family; until the factory holds it the
  // item stays disabled.
  miAtividades->setEnabled(TfrmFormSkinMDI::ClasseRegistrada("TfrmSetoresAtividades"));
  miApoio->setVisible(linhas && status == 4);
  // Treating is offered for statuses 1 to 3 on the nonconformities grid only, and support for
  // status 4: a row with status 2 shows the first and hides the second.
  miTratar->setVisible(grade == sdgInconformidades && linhas && status >= 1 && status <= 3);
}

void TfrmAberturaSetores::miAtividadesClick(QTableView* grade) {
  // The activities dialog of the sector screens' family, from the factory, on the grid's row: its
  // vehicle, plate and control. This panel has no map: the dialog's clicks show nothing.
  tabelas::Tabela& t = grade == sdgChegada ? qrySetoresAbertos : qryInconformidades;
  if (!t.Ativa() || t.Vazia()) return;
  // The factory gives null when the class is not registered, and the click then does nothing. That
  // also covers the double click, which does not pass through the disabled menu item.
  TfrmFormSkin* dialogo = TfrmFormSkinMDI::Criar("TfrmSetoresAtividades", this);
  if (!dialogo) return;
  // The dialog's class is unknown here, so its inputs travel as properties; they are set before
  // exec because the dialog runs until it is closed.
  dialogo->setProperty("CodigoVeiculo", static_cast<int>(t.ValorCampo("CODIGOVEICULO").ComoInteiro()));
  dialogo->setProperty("Veiculo", QString::fromStdString(Texto(t.ValorCampo("PLACA"))));
  dialogo->setProperty("Controle", QString::fromStdString(Texto(t.ValorCampo("CONTROLE"))));
  try {
    dialogo->exec();
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.miAtividadesClick -> ") + e.what());
  }
  delete dialogo;
}

// Asks the server to accept the current nonconformity as support and, only if it agrees, moves the
// row to the arrivals. A refusal leaves both tables unchanged and tells the user.
void TfrmAberturaSetores::miApoioClick() {
  try {
    if (qryInconformidades.Vazia()) return;
    const auto codigoSetor = static_cast<int32_t>(qryInconformidades.ValorCampo("CODIGOSETOR").ComoInteiro());
    const auto codigoVeiculo = static_cast<int32_t>(qryInconformidades.ValorCampo("CODIGOVEICULO").ComoInteiro());
    // The day the list was read with identifies the record on the server; the panel's own day
    // stands in when the parameter was never set.
    const Valor& data = qryInconformidades.Parametro("DATA");
    if (!dm_.ServidorDB().UpdateInconformidadeApoio(codigoSetor, codigoVeiculo,
                                                    data.Nulo() ? std::floor(Hoje) : data.ComoDecimal())) {
      Mensagem("Não foi possível tratar a inconformidade.", this);
      return;
    }
    {
      Lembrar a(qrySetoresAbertos);
      std::string periodo = kSemAgenda;
      // Looked up before the new row is appended: the arrival takes the period of another vehicle
      // already working in the same sector, if there is one.
      if (qrySetoresAbertos.Localizar("CODIGOSETOR", {codigoSetor}))
        periodo = Texto(qrySetoresAbertos.ValorCampo("PERIODO"));
      qrySetoresAbertos.Acrescentar();
      // The values are read from the current nonconformity, which is why that row may be deleted
      // only after the copy is stored.
      for (const char* c : {"CODIGOSETOR", "SETOR", "APELIDO_SETOR", "CONTROLE", "CODIGOVEICULO", "VEICULO", "PLACA",
                            "CODIGOMACROSETOR", "EMPRESA", "MACROSETOR", "CODIGOTIPO", "TIPO", "DATA",
                            "STATUS_ABERTURA", "CODIGOOPERACAO", "OPERACAO", "DATAHORA_INICIO"})
        if (qryInconformidades.IndiceCampo(c) >= 0) Definir(qrySetoresAbertos, c, qryInconformidades.ValorCampo(c));
      Definir(qrySetoresAbertos, "PERIODO", periodo);
      qrySetoresAbertos.Gravar();
    }
    qryInconformidades.Excluir();
    CarregarContadorPaginas();
  } catch (const std::exception& e) {
    if (qrySetoresAbertos.Estado() == tabelas::EstadoTabela::Insercao) qrySetoresAbertos.Cancelar();
    Log(std::string("Erro em TfrmAberturaSetores.miApoioClick -> ") + e.what());
  }
}

void TfrmAberturaSetores::miTratarClick() {
  auto* dialogo = new TfrmSelecionarSetor(this, dm_, *this);
  // When ExibirSelecao is set it shows the dialog in place of exec. The dialog is deleted right
  // after either one returns, so the callback must not keep a reference to it.
  if (ExibirSelecao)
    ExibirSelecao(*dialogo);
  else
    dialogo->exec();
  delete dialogo;
}

// Assigns the current nonconformity to the chosen sector on the server. The row leaves the list
// only when the server accepts; otherwise it stays and can be treated again.
void TfrmAberturaSetores::MoverInconformidade(int32_t CodigoSetor, const std::string& InformacaoAdicional) {
  try {
    if (qryInconformidades.Vazia()) return;
    const Valor& data = qryInconformidades.Parametro("DATA");
    // Only "T", with surrounding spaces ignored, counts as set; a null or missing mark is false.
    const bool macro2 = plataforma::Aparar(Texto(qryInconformidades.ValorCampo("MACRO2"))) == "T";
    if (!dm_.ServidorDB().UpdateInconformidadeSetor(
            CodigoSetor, InformacaoAdicional,
            static_cast<int32_t>(qryInconformidades.ValorCampo("CODIGOVEICULO").ComoInteiro()),
            Texto(qryInconformidades.ValorCampo("CONTROLE")), data.Nulo() ? std::floor(Hoje) : data.ComoDecimal(), true,
            macro2))
      return;
    qryInconformidades.Excluir();
    CarregarContadorPaginas();
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.MoverInconformidade -> ") + e.what());
  }
}

// ---------------------------------------------------------------- closing

void TfrmAberturaSetores::Finalizar() {
  // Reached from both the close and the destructor. The flag is raised before any work, so the
  // second call does nothing even if the first one failed halfway.
  if (finalizado_) return;
  finalizado_ = true;
  try {
    tmrAtualizarEventos->stop();
    // The panel leaves the registry before its tables close. The pointer is cleared only when it
    // is this panel's, so one opened later keeps its own entry.
    dm_.TelaLiberacaoFrotaAberta = false;
    if (dm_.TelasRastreamento.LiberacaoFrota == this) dm_.TelasRastreamento.LiberacaoFrota = nullptr;
    qryTiposSetores.Fechar();
    qryVeiculosUsuario.Fechar();
    dm_.LiberarEventoRastreamento();
    if (auto ini = dm_.AbrirArquivoConfiguracao()) {
      const auto tamanhos = spcSplitter->sizes();
      // A pane dragged shut has size 0 and is not stored, so the next start opens with the last
      // visible height.
      if (tamanhos.size() == 2 && tamanhos[1] > 0) ini->GravarInteiro("PainelAbertura", "Height", tamanhos[1]);
      ini->SalvarSeModificado();
    }
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmAberturaSetores.Finalizar -> ") + e.what());
  }
}

void RegistrarTelaAberturaSetores(TdmPrincipal& dm) {
  // The registered function can outlive the module; the guarded pointer turns null when the module
  // is destroyed, and the function then returns no screen.
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmAberturaSetores", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    // An open panel is returned as it is, with its present parent; the owner passed in matters
    // only for a new one.
    if (auto* aberta = TfrmAberturaSetores::Instancia()) return aberta;
    return new TfrmAberturaSetores(dono, *modulo);
  });
}

}  // namespace cliente
