/*
 * Lets the user choose a period, an operation and a set of drivers, then asks the server for their
 * driving statistics and prints them. The chosen drivers live in selecao_, not in the grid: clicks
 * change that vector, the grid's delegate looks it up to draw the marks, and reloading or
 * filtering the drivers empties it. For the report by events, the vehicles of the chosen drivers
 * lead to their events, which pass through a temporary table and a deduplicated list, while the
 * ticked events stay in a table of their own. Printing sends one request per chosen driver, merges
 * the replies, has montagem_ shape them into tables and binds those to a report template. Handlers
 * re-read periodo_ before running the queries that depend on it, so the widgets remain the source
 * of the period.
 */
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoMotorista.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/estatisticos/uPeriodoMotoristas.h"
#include "cliente/relatorios/estatisticos/uMontagemEstatisticoAVL.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoAVL.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"
#include "plataforma/remoto/quadro.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::TipoCampo;

namespace {

QRadioButton* Radio(QWidget* dono, const char* nome, const char* texto) {
  auto* r = new QRadioButton(texto, dono);
  r->setObjectName(nome);
  return r;
}

std::optional<TDateTime> LerEdit(QLineEdit* e) { return relatorios::LerData(e->text().toStdString()); }

std::string TextoData(TDateTime d) { return plataforma::FormatDateTime("dd/mm/yyyy", d); }

// Event identifiers are decimal texts compared as numbers ("046" is "46").
std::string IdentificadorNumerico(const std::string& id) {
  // The test on i + 1 keeps the last character whatever it is, so "046" gives "46", "000" gives
  // "0" and an empty text is returned as it came.
  size_t i = 0;
  while (i + 1 < id.size() && id[i] == '0') ++i;
  return id.substr(i);
}

// Heights in pixels of the drivers' panel; the lower one gives up 160 pixels to the events page
// shown beneath it.
constexpr int kAlturaMotoristas = 363, kAlturaMotoristasEventos = 203;
// Must match the EVENTO_1 to EVENTO_16 columns that Imprimir reads and the title handlers it
// registers.
constexpr int kColunasPorLinha = 16;

}  // namespace

// Builds the widgets first, then the local tables, the queries and the connections, and loads data
// last. While it runs, exibindo_ is still true, which keeps the type and period handlers from
// loading events of a window that is not ready.
TfrmRelatorioEstatisticoMotorista::TfrmRelatorioEstatisticoMotorista(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioEstatisticoMotorista"),
      dm_(dm),
      cdsEventosVeiculosTemp_("cdsEventosVeiculosTemp"),
      cdsEventosVeiculos_("cdsEventosVeiculos"),
      cdsEventosSelecionados_("cdsEventosSelecionados") {
  setWindowTitle("Estatístico p/ Motorista");
  auto* raiz = new QVBoxLayout(this);
  auto* linhaOperacao = new QHBoxLayout;
  linhaOperacao->addWidget(new QLabel("Selecione a Operação", this));
  cbxOperacoes = new QComboBox(this);
  cbxOperacoes->setObjectName("cbxOperacoes");
  cbxOperacoes->addItem("TODAS", 0);
  linhaOperacao->addWidget(cbxOperacoes, 1);
  raiz->addLayout(linhaOperacao);

  auto* periodo = new QGridLayout;
  periodos_ = new TPeriodoMotoristas(this, *periodo);
  // Only the pointers are copied, so these fields and periodos_ refer to the same widgets.
  crbNoDia = periodos_->crbNoDia;
  edtDiaDataIni = periodos_->edtDiaDataIni;
  spnDiaHoraIni = periodos_->spnDiaHoraIni;
  spnDiaHoraFim = periodos_->spnDiaHoraFim;
  crbPeriodoDatas = periodos_->crbPeriodoDatas;
  edtPeriodoDataIni = periodos_->edtPeriodoDataIni;
  edtPeriodoDataFim = periodos_->edtPeriodoDataFim;
  spnPeriodoHoraIni = periodos_->spnPeriodoHoraIni;
  spnPeriodoHoraFim = periodos_->spnPeriodoHoraFim;
  auto* topo = new QHBoxLayout;
  topo->addLayout(periodo);
  auto* tipos = new QVBoxLayout;
  chkAnalitico = Radio(this, "chkAnalitico", "Analítico");
  chkSintetico = Radio(this, "chkSintetico", "Sintético");
  chkPorEventos = Radio(this, "chkPorEventos", "Sintético por Eventos");
  // Without a group, Qt makes all ungrouped radio buttons under one parent exclude each other; the
  // group limits that to the report types.
  auto* grupoTipo = new QButtonGroup(this);
  for (QRadioButton* r : {chkAnalitico, chkSintetico, chkPorEventos}) {
    grupoTipo->addButton(r);
    tipos->addWidget(r);
  }
  topo->addLayout(tipos);
  topo->addStretch();
  raiz->addLayout(topo);

  auto* ordem = new QHBoxLayout;
  ordem->addWidget(new QLabel("Ordenar por", this));
  cbxOrdenacaoCombo = new QComboBox(this);
  cbxOrdenacaoCombo->setObjectName("cbxOrdenacaoCombo");
  cbxOrdenacaoCombo->addItem("Sem Ordenação", QString());
  for (const auto& [campo, rotulo] : TMontagemEstatisticoMotorista::CamposOrdenacao())
    cbxOrdenacaoCombo->addItem(QString::fromStdString(rotulo), QString::fromStdString(campo));
  // Index 0 is "Sem Ordenação", so the first field of CamposOrdenacao is the default order.
  cbxOrdenacaoCombo->setCurrentIndex(1);
  ordem->addWidget(cbxOrdenacaoCombo);
  ordem->addStretch();
  raiz->addLayout(ordem);

  auto* busca = new QHBoxLayout;
  edtBuscaMacros = new QLineEdit(this);
  edtBuscaMacros->setObjectName("edtBuscaMacros");
  btnFiltrarVeiculo = new QPushButton("Filtrar Motoristas", this);
  btnFiltrarVeiculo->setObjectName("btnFiltrarVeiculo");
  for (QWidget* w : std::initializer_list<QWidget*>{edtBuscaMacros, btnFiltrarVeiculo}) {
    w->setToolTip("Pesquisar");
    busca->addWidget(w);
  }
  raiz->addLayout(busca);
  pnlVeiculo = new QWidget(this);
  pnlVeiculo->setObjectName("pnlVeiculo");
  auto* lv = new QVBoxLayout(pnlVeiculo);
  lv->setContentsMargins(0, 0, 0, 0);
  // The mark of a row is worked out at paint time from selecao_ and is not stored in the table.
  // That is why code that changes the selection must also repaint the viewport.
  grdVeiculos = relatorios::NovaGradeMarcacao(pnlVeiculo, [this](int linha) {
    const auto [m, o] = Linha(linha);
    return MotoristaSelecionado(m, o);
  });
  grdVeiculos->setObjectName("grdVeiculos");
  lv->addWidget(grdVeiculos);
  raiz->addWidget(pnlVeiculo, 1);

  pcVeiculosSeleciona = new QStackedWidget(this);
  pcVeiculosSeleciona->setObjectName("pcVeiculosSeleciona");
  // A blank page takes index 0 so that the events page gets index 1; TipoMudou relies on this
  // order.
  pcVeiculosSeleciona->addWidget(new QWidget(this));
  auto* paginaEventos = new QWidget(this);
  paginaEventos->setObjectName("pcVeiculosEventos");
  auto* le = new QVBoxLayout(paginaEventos);
  le->setContentsMargins(0, 0, 0, 0);
  le->addWidget(new QLabel("Eventos/ Alarmes", paginaEventos));
  grdEventos = new QTableView(paginaEventos);
  grdEventos->setObjectName("grdEventos");
  grdEventos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdEventos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdEventos->verticalHeader()->hide();
  le->addWidget(grdEventos);
  pcVeiculosSeleciona->addWidget(paginaEventos);
  raiz->addWidget(pcVeiculosSeleciona);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);
  tmrAtivar = new QTimer(this);
  // A single shot 100 ms after the first show, so the window can appear before tmrAtivarTimer
  // decides whether it has to close.
  tmrAtivar->setInterval(100);
  tmrAtivar->setSingleShot(true);

  cdsEventosVeiculosTemp_.CriarLocal({{"DESCRICAO", TipoCampo::Texto, 100},
                                      {"IDENTIFICADOR", TipoCampo::Texto, 10},
                                      {"CODIGO_VEICULO", TipoCampo::Inteiro},
                                      {"CODIGO_EVENTO", TipoCampo::Inteiro}});
  cdsEventosVeiculos_.CriarLocal(CamposEventosVeiculos(86));
  cdsEventosSelecionados_.CriarLocal({{"IDENTIFICADOR", TipoCampo::Texto, 10}, {"DESCRICAO", TipoCampo::Texto, 100}});
  // The model keeps reading this table, so the table needs its fields before the model is built
  // over it.
  modeloEventos_ = std::make_unique<ModeloTabela>(cdsEventosVeiculos_);
  grdEventos->setModel(modeloEventos_.get());
  modeloEventos_->ConfigurarColunas(*grdEventos);
  // The delegate counts rows from 0 and the table from 1. A row outside the table, or one with a
  // null identifier, is drawn unmarked.
  grdEventos->setItemDelegate(new relatorios::TDelegadoMarcacao(grdEventos, [this](int linha) {
    if (linha < 0 || linha >= cdsEventosVeiculos_.QuantidadeRegistros()) return false;
    const auto& v = cdsEventosVeiculos_.ValorNaLinha(linha + 1, cdsEventosVeiculos_.IndiceCampo("IDENTIFICADOR"));
    return !v.Nulo() && EventoSelecionado(v.ComoTexto());
  }));

  qryVeiculo_ = std::make_unique<tabelas::Tabela>("EstatisticoMotorista.Listagem", dm_.RemoteAdapterRelatorios());
  qryVeiculoTodos_ =
      std::make_unique<tabelas::Tabela>("EstatisticoMotorista.ListagemTodos", dm_.RemoteAdapterRelatorios());
  qryVeiculosMotorista_ =
      std::make_unique<tabelas::Tabela>("EstatisticoMotorista.Veiculos", dm_.RemoteAdapterRelatorios());
  qryEventos_ = std::make_unique<tabelas::Tabela>("Estatisticos_ZORO.Eventos_Grid", dm_.RemoteAdapterRelatorios());
  // cbxOperacoesChange closes the active query before choosing another, so ativa_ has to point at
  // one before the first call.
  ativa_ = qryVeiculoTodos_.get();

  periodos_->aoMudar = [this] { PeriodoMudou(true); };
  // The groups only switch; the drivers stay, the events follow the new period.
  periodos_->aoTrocarGrupo = [this] {
    // Only the report by events shows this list, so with the other types the reload is skipped.
    if (!exibindo_ && PorEventos()) CarregarEventosMotoristas();
  };
  for (QRadioButton* r : {chkAnalitico, chkSintetico, chkPorEventos})
    connect(r, &QRadioButton::toggled, this, [this](bool ligado) {
      // A change of type emits toggled twice, once for the button going off and once for the one
      // going on; reacting to the second alone runs TipoMudou once.
      if (ligado) TipoMudou();
    });
  edtBuscaMacros->installEventFilter(this);
  connect(cbxOperacoes, qOverload<int>(&QComboBox::activated), this, [this](int) { cbxOperacoesChange(); });
  connect(grdVeiculos, &QTableView::clicked, this, [this](const QModelIndex& i) {
    // visualIndex turns the model's column into its place on the screen, so the column 0 tested by
    // the handler is the leftmost one even if the sections were moved.
    grdVeiculosCellClick(i.row(), grdVeiculos->horizontalHeader()->visualIndex(i.column()));
  });
  connect(grdVeiculos->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    if (!modelo_) return;
    // The title of the mark column ticks or clears all rows; the other titles sort the list.
    if (modelo_->Campo(coluna) == "SELECIONADO")
      grdVeiculosTitleClick();
    else
      modelo_->OrdenarPeloTitulo(coluna);
  });
  connect(grdEventos, &QTableView::clicked, this, [this](const QModelIndex& i) {
    grdEventosCellClick(i.row(), grdEventos->horizontalHeader()->visualIndex(i.column()));
  });
  connect(grdEventos->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    if (modeloEventos_->Campo(coluna) == "SELECIONADO") grdEventosTitleClick();
  });
  connect(btnFiltrarVeiculo, &QPushButton::clicked, this, [this] { btnFiltrarVeiculoClick(); });
  connect(tmrAtivar, &QTimer::timeout, this, [this] { tmrAtivarTimer(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });

  // Done after the connections, so that toggled reaches TipoMudou and sets the panel height and
  // the visible page for the starting type.
  chkSintetico->setChecked(true);
  LerPeriodo();
  // The operations the user reaches, closed again whatever happens.
  {
    tabelas::Tabela ops("EstatisticoMotorista.ListarOperacoesControle", dm_.RemoteAdapterRelatorios());
    ops.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    ops.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    // A failure here is logged and the window still opens, with "TODAS" and whatever operations
    // were added before the error.
    try {
      ops.Abrir();
      const int cc = ops.IndiceCampo("CODIGO"), cd = ops.IndiceCampo("DESCRICAO");
      std::vector<std::pair<std::string, int>> itens;
      for (int i = 1; i <= ops.QuantidadeRegistros(); ++i) {
        const auto& codigo = ops.ValorNaLinha(i, cc);
        // Codes of zero or below are left out; 0 is already the item data of "TODAS".
        if (codigo.Nulo() || codigo.ComoInteiro() <= 0) continue;
        itens.emplace_back(ops.ValorNaLinha(i, cd).ComoTexto(), static_cast<int>(codigo.ComoInteiro()));
      }
      // Sorted by description as plain text; being stable, the sort keeps operations of equal
      // description in the order the query gave.
      std::stable_sort(itens.begin(), itens.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [d, cod] : itens) cbxOperacoes->addItem(QString::fromStdString(d), cod);
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioEstatisticoMotorista.FormShow", false);
    }
    ops.Fechar();
  }
  cbxOperacoes->setCurrentIndex(0);
  // setCurrentIndex does not emit activated, which Qt sends for user choices only, so the first
  // load of the drivers is called by hand.
  cbxOperacoesChange();
  // From here on the handlers may load events. Both flags change after the first load, so building
  // the window does not trigger extra queries.
  exibindo_ = false;
  periodos_->Ativo = true;
}

// Members are destroyed before the base class deletes the child grids, and cdsEventosVeiculos_,
// declared after modeloEventos_, goes even before the model that reads it. Detaching the models
// first keeps the grids from reaching either of them during that teardown.
TfrmRelatorioEstatisticoMotorista::~TfrmRelatorioEstatisticoMotorista() {
  grdVeiculos->setModel(nullptr);
  grdEventos->setModel(nullptr);
}

void TfrmRelatorioEstatisticoMotorista::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // A window can be shown many times; ativado_ lets the check for operations start on the first
  // one only.
  if (!ativado_) {
    ativado_ = true;
    tmrAtivar->start();
  }
}

void TfrmRelatorioEstatisticoMotorista::tmrAtivarTimer() {
  tmrAtivar->stop();
  tabelas::Tabela ops("EstatisticoMotorista.ListarOperacoesControle", dm_.RemoteAdapterRelatorios());
  ops.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  ops.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  int n = 0;
  try {
    ops.Abrir();
    n = ops.QuantidadeRegistros();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioEstatisticoMotorista.tmrAtivarTimer", false);
  }
  ops.Fechar();
  // A query that failed leaves n at 0 and so closes the window just as an empty list does; the log
  // tells the two cases apart.
  if (n == 0) {
    Mensagem("Estatística não disponível", this);
    close();
  }
}

bool TfrmRelatorioEstatisticoMotorista::eventFilter(QObject* o, QEvent* e) {
  // Enter in the search box filters as the button does and moves the focus to the grid if rows are
  // left. Returning true consumes the key, so it goes no further as an ordinary key press.
  if (o == edtBuscaMacros && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      btnFiltrarVeiculoClick();
      if (modelo_ && modelo_->rowCount() > 0) grdVeiculos->setFocus();
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(o, e);
}

bool TfrmRelatorioEstatisticoMotorista::PorEventos() const { return chkPorEventos->isChecked(); }

std::pair<std::string, int32_t> TfrmRelatorioEstatisticoMotorista::Linha(int linha) const {
  // A row that cannot be read yields an empty driver and operation 0 instead of an error, so
  // callers that need a real row check the range first.
  if (!ativa_ || !ativa_->Ativa() || !modelo_ || linha < 0 || linha >= modelo_->rowCount()) return {};
  // Grid rows start at 0 and table rows at 1: grid row 4 is record 5.
  const auto& m = ativa_->ValorNaLinha(linha + 1, ativa_->IndiceCampo("MOTORISTA"));
  const auto& o = ativa_->ValorNaLinha(linha + 1, ativa_->IndiceCampo("CODIGOOPERACAO"));
  return {m.Nulo() ? std::string() : m.ComoTexto(), o.Nulo() ? 0 : static_cast<int32_t>(o.ComoInteiro())};
}

// Both parts must match, because the same driver may be listed under more than one operation and
// each row is ticked on its own.
bool TfrmRelatorioEstatisticoMotorista::MotoristaSelecionado(const std::string& motorista, int32_t operacao) const {
  return std::any_of(selecao_.begin(), selecao_.end(),
                     [&](const TMotorista& m) { return m.Motorista == motorista && m.CodigoOperacao == operacao; });
}

void TfrmRelatorioEstatisticoMotorista::LerPeriodo() { periodos_->Ler(periodo_); }

void TfrmRelatorioEstatisticoMotorista::PeriodoMudou(bool motoristas) {
  // The drivers come first: loading them empties the selection, and the event reload that follows
  // then clears the event list to match.
  if (motoristas) CarregarMotoristas();
  if (PorEventos()) CarregarEventosMotoristas();
}

void TfrmRelatorioEstatisticoMotorista::edtDiaDataIniChange() { periodos_->DiaMudou(); }

void TfrmRelatorioEstatisticoMotorista::edtPeriodoDataIniChange() { periodos_->InicioPeriodoMudou(); }

void TfrmRelatorioEstatisticoMotorista::edtPeriodoDataFimChange() { periodos_->FimPeriodoMudou(); }

void TfrmRelatorioEstatisticoMotorista::TipoMudou() {
  const bool porEventos = PorEventos();
  pnlVeiculo->setFixedHeight(porEventos ? kAlturaMotoristasEventos : kAlturaMotoristas);
  pcVeiculosSeleciona->setCurrentIndex(porEventos ? 1 : 0);
  pcVeiculosSeleciona->setVisible(porEventos);
  // With no driver chosen there is nothing to query, and during construction the load would come
  // too early.
  if (porEventos && !selecao_.empty() && !exibindo_) CarregarEventosMotoristas();
}

void TfrmRelatorioEstatisticoMotorista::cbxOperacoesChange() {
  // Closes the query being left before ativa_ moves on; CarregarMotoristas closes and opens only
  // the one it finds active.
  ativa_->Fechar();
  // Index 0 is "TODAS" and -1 means no current item; both use the query that takes no operation.
  ativa_ = cbxOperacoes->currentIndex() <= 0 ? qryVeiculoTodos_.get() : qryVeiculo_.get();
  CarregarMotoristas();
  // The selection is empty now: so is the event list.
  CarregarEventosMotoristas();
}

// Reopens the active query for the current period and puts a new model over it. The selection is
// emptied because its rows may not be in the new list, while a text left in the search box is
// applied again at the end.
void TfrmRelatorioEstatisticoMotorista::CarregarMotoristas() {
  LerPeriodo();
  selecao_.clear();
  const relatorios::TPeriodo p = relatorios::PeriodoHoras(periodo_);
  ativa_->Fechar();
  // Only this query has an operation parameter, filled from the code stored as the combo item's
  // data.
  if (ativa_ == qryVeiculo_.get()) ativa_->DefinirParametro("CODIGOOPERACAO", cbxOperacoes->currentData().toInt());
  ativa_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  ativa_->DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  // The list covers up to minute 59 of the end hour; the report itself ends at minute 00.
  ativa_->DefinirParametro("DATA_INI", p.Inicio);
  // Date-times count in days, so 59.0 / 1440 is 59 minutes: an end of 14:00 becomes 14:59.
  ativa_->DefinirParametro("DATA_FIM", p.Fim + 59.0 / 1440);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Restoring the cursor in a destructor covers the case where Abrir throws, which would otherwise
  // leave the whole application with the wait cursor.
  struct TCursor {
    ~TCursor() { QGuiApplication::restoreOverrideCursor(); }
  } cursor;
  ativa_->Abrir();
  // The assignment below destroys the previous model, so the grid lets go of it first.
  grdVeiculos->setModel(nullptr);
  modelo_ = std::make_unique<ModeloTabela>(*ativa_);
  grdVeiculos->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdVeiculos);
  // The catalogue gives the columns' widths in characters.
  const int caractere = grdVeiculos->fontMetrics().averageCharWidth();
  // Runs after ConfigurarColunas so that these widths prevail. A width of 20 characters at an
  // average of 7 pixels gives 140 pixels; columns of 3 characters or fewer keep the size they had.
  for (int col = 0; col < modelo_->columnCount(); ++col)
    if (const int largura = ativa_->Campos()[static_cast<size_t>(col)].Largura; largura > 3)
      grdVeiculos->horizontalHeader()->resizeSection(col, largura * caractere);
  const QString texto = edtBuscaMacros->text();
  if (!texto.isEmpty())
    modelo_->DefinirFiltro(QString::fromStdString("MOTORISTA LIKE " + tabelas::CitarContem(texto.toStdString())));
}

void TfrmRelatorioEstatisticoMotorista::btnFiltrarVeiculoClick() {
  // Emptied before the filter changes, so no driver hidden by the search can remain chosen and be
  // printed unseen.
  selecao_.clear();
  if (!modelo_ || !ativa_->Ativa()) return;
  const std::string texto = edtBuscaMacros->text().toStdString();
  // An empty text sets an empty filter in place of the earlier one.
  modelo_->DefinirFiltro(texto.empty() ? QString()
                                       : QString::fromStdString("MOTORISTA LIKE " + tabelas::CitarContem(texto)));
  grdVeiculos->viewport()->update();
}

// Toggles one driver. In the report by events only this driver's vehicles are queried, and their
// events are added to or taken from the temporary table, instead of reloading those of the whole
// selection.
void TfrmRelatorioEstatisticoMotorista::grdVeiculosCellClick(int linha, int coluna) {
  if (coluna != 0 || !modelo_ || !ativa_->Ativa() || modelo_->rowCount() == 0) return;
  // The vehicle and event queries below take their limits from periodo_, so it has to be current
  // first.
  LerPeriodo();
  const auto [motorista, operacao] = Linha(linha);
  const auto it = std::find_if(selecao_.begin(), selecao_.end(), [&](const TMotorista& m) {
    return m.Motorista == motorista && m.CodigoOperacao == operacao;
  });
  const bool porEventos = PorEventos();
  // Queried before the selection is touched: if the query throws, selecao_ is unchanged. The call
  // does not alter selecao_ either, so the iterator found above stays valid.
  const auto veiculos = porEventos ? VeiculosMotorista(motorista) : std::vector<std::pair<int32_t, int32_t>>{};
  if (it != selecao_.end()) {
    selecao_.erase(it);
    if (porEventos) {
      for (const auto& [v, d] : veiculos) RemoverEventosVeiculo(v);
      MontarListaEventos();
    }
  } else {
    selecao_.push_back({motorista, operacao});
    if (porEventos) {
      for (const auto& [v, d] : veiculos) CarregarEventosVeiculo(operacao, v, d);
      MontarListaEventos();
    }
  }
  // With the last driver unticked, the full reload takes its empty path and clears both event
  // tables.
  if (selecao_.empty()) CarregarEventosMotoristas();
  grdVeiculos->viewport()->update();
}

void TfrmRelatorioEstatisticoMotorista::grdVeiculosTitleClick() {
  if (!modelo_ || !ativa_->Ativa()) return;
  grdVeiculos->setUpdatesEnabled(false);
  const int n = modelo_->rowCount();
  // Filtering and reloading empty the selection, so equal counts mean that every listed row is
  // chosen. With 3 of 5 rows ticked the click ticks all 5; with 5 of 5 it clears them.
  const bool cheia = static_cast<int>(selecao_.size()) == n;
  selecao_.clear();
  { relatorios::TLimpezaLocais esvaziar{&cdsEventosVeiculos_, &cdsEventosVeiculosTemp_}; }
  if (!cheia)
    for (int i = 0; i < n; ++i) {
      const auto [motorista, operacao] = Linha(i);
      selecao_.push_back({motorista, operacao});
    }
  grdVeiculos->setUpdatesEnabled(true);
  grdVeiculos->scrollToTop();
  grdVeiculos->viewport()->update();
  // Other report types skip the event queries when ticking, since they do not show the list;
  // clearing always takes the cheap path without queries.
  if (cheia || PorEventos()) CarregarEventosMotoristas();
}

std::vector<std::pair<int32_t, int32_t>> TfrmRelatorioEstatisticoMotorista::VeiculosMotorista(
    const std::string& motorista) {
  auto& q = *qryVeiculosMotorista_;
  const relatorios::TPeriodo p = relatorios::PeriodoHoras(periodo_);
  // The same query object serves one driver after another, so it is closed before its parameters
  // change and again once the rows are copied out.
  q.Fechar();
  q.DefinirParametro("CD_MOTORISTA", motorista);
  q.DefinirParametro("DATAHORA_INI", p.Inicio);
  q.DefinirParametro("DATAHORA_FIM", p.Fim);
  q.Abrir();
  std::vector<std::pair<int32_t, int32_t>> r;
  for (q.Primeiro(); !q.Eof(); q.Proximo())
    r.emplace_back(static_cast<int32_t>(q.ValorCampo("CODIGOVEICULO").ComoInteiro()),
                   static_cast<int32_t>(q.ValorCampo("CODIGODISPOSITIVO").ComoInteiro()));
  q.Fechar();
  return r;
}

// Adds the events of one vehicle and device to the temporary table without clearing it, so
// successive calls accumulate. MontarListaEventos must follow for the result to reach the grid.
void TfrmRelatorioEstatisticoMotorista::CarregarEventosVeiculo(int32_t operacao, int32_t veiculo, int32_t dispositivo) {
  auto& q = *qryEventos_;
  const relatorios::TPeriodo p = relatorios::PeriodoHoras(periodo_);
  q.Fechar();
  q.DefinirParametro("CODIGO_OPERACAO", operacao);
  q.DefinirParametro("CODIGOVEICULO", veiculo);
  q.DefinirParametro("CODIGODISPOSITIVO", dispositivo);
  q.DefinirParametro("DATAINICIO", p.Inicio);
  // The same 59 minutes as in the driver list: events of the end hour count up to minute 59.
  q.DefinirParametro("DATAFIM", p.Fim + 59.0 / 1440);
  q.Abrir();
  std::set<int64_t> candidatos;
  auto& t = cdsEventosVeiculosTemp_;
  // Starts with the event codes that earlier calls left in the table, so that duplicates are
  // caught across calls and not just within this query.
  for (int i = 1; i <= t.QuantidadeRegistros(); ++i)
    candidatos.insert(t.ValorNaLinha(i, t.IndiceCampo("CODIGO_EVENTO")).ComoInteiro());
  for (q.Primeiro(); !q.Eof(); q.Proximo()) {
    // insert reports false for a code already seen, which keeps one row per event code.
    if (!candidatos.insert(q.ValorCampo("CODIGOEVENTO").ComoInteiro()).second) continue;
    t.Acrescentar();
    t.DefinirValor("IDENTIFICADOR", q.ValorCampo("IDENTIFICADOR"));
    t.DefinirValor("CODIGO_EVENTO", q.ValorCampo("CODIGOEVENTO"));
    const std::string d = q.ValorCampo("DESCRICAO_USUARIO").ComoTexto();
    // Cut to 100, the size DESCRICAO was created with.
    t.DefinirValor("DESCRICAO", d.size() > 100 ? d.substr(0, 100) : d);
    t.DefinirValor("CODIGO_VEICULO", veiculo);
    t.Gravar();
  }
  q.Fechar();
}

void TfrmRelatorioEstatisticoMotorista::RemoverEventosVeiculo(int32_t veiculo) {
  auto& t = cdsEventosVeiculosTemp_;
  t.Primeiro();
  while (!t.Eof()) {
    // Proximo runs only when the row stays; the loop counts on Excluir leaving the cursor on the
    // row that followed, so advancing after a deletion would skip one.
    if (t.ValorCampo("CODIGO_VEICULO").ComoInteiro() == veiculo)
      t.Excluir();
    else
      t.Proximo();
  }
}

void TfrmRelatorioEstatisticoMotorista::MontarListaEventos() {
  { relatorios::TLimpezaLocais esvaziar{&cdsEventosVeiculos_}; }
  // A second deduplication, by identifier this time: two event codes with identifiers "046" and
  // "46" share one line, and the first one met gives its description and codes.
  std::set<std::string> listados;
  for (cdsEventosVeiculosTemp_.Primeiro(); !cdsEventosVeiculosTemp_.Eof(); cdsEventosVeiculosTemp_.Proximo()) {
    const std::string id = IdentificadorNumerico(cdsEventosVeiculosTemp_.ValorCampo("IDENTIFICADOR").ComoTexto());
    if (!listados.insert(id).second) continue;
    cdsEventosVeiculos_.Acrescentar();
    for (const char* f : {"DESCRICAO", "IDENTIFICADOR", "CODIGO_VEICULO", "CODIGO_EVENTO"})
      cdsEventosVeiculos_.DefinirValor(f, cdsEventosVeiculosTemp_.ValorCampo(f));
    cdsEventosVeiculos_.Gravar();
  }
  cdsEventosVeiculos_.Primeiro();
  // The rows changed beneath the model, so it reloads and the columns are set up again. The narrow
  // width of the mark column has to come after that, or the setup could replace it.
  modeloEventos_->Recarregar();
  modeloEventos_->ConfigurarColunas(*grdEventos);
  grdEventos->setColumnWidth(0, 22);
  grdEventos->viewport()->update();
}

void TfrmRelatorioEstatisticoMotorista::CarregarEventosMotoristas() {
  LerPeriodo();
  // A disabled grid takes no clicks, so the selection cannot be changed through it while the loop
  // below holds references into selecao_. The destructor enables it again on every way out,
  // exceptions included.
  grdVeiculos->setEnabled(false);
  struct TRestaurar {
    QTableView* g;
    ~TRestaurar() {
      g->setEnabled(true);
      g->viewport()->update();
    }
  } restaurar{grdVeiculos};
  { relatorios::TLimpezaLocais esvaziar{&cdsEventosVeiculosTemp_}; }
  if (selecao_.empty()) {
    MontarListaEventos();
    return;
  }
  TfrmAguarde aguarde(this);
  const int n = static_cast<int>(selecao_.size());
  aguarde.Mostrar(n);
  // Declared after aguarde and therefore destroyed before it, so the reference it holds is still
  // valid when it hides and closes the progress window.
  struct TFechar {
    TfrmAguarde& a;
    ~TFechar() {
      a.Esconder();
      a.Fechar();
    }
  } fechar{aguarde};
  for (int i = 0; i < n; ++i) {
    aguarde.SetMensagem(QString("Carregando Eventos do Veículo: %1 de %2").arg(i + 1).arg(n));
    aguarde.Incrementar();
    const auto& m = selecao_[static_cast<size_t>(i)];
    // The vehicles are looked up per driver, and each pair is then queried with the operation of
    // the chosen row, so a driver ticked under two operations is queried for both.
    for (const auto& [v, d] : VeiculosMotorista(m.Motorista)) CarregarEventosVeiculo(m.CodigoOperacao, v, d);
  }
  MontarListaEventos();
}

bool TfrmRelatorioEstatisticoMotorista::EventoSelecionado(const std::string& identificador) const {
  // Both sides are stripped of leading zeros, so a tick stored as "46" also marks a listed "046".
  const std::string id = IdentificadorNumerico(identificador);
  const auto& s = cdsEventosSelecionados_;
  const int c = s.IndiceCampo("IDENTIFICADOR");
  for (int i = 1; i <= s.QuantidadeRegistros(); ++i)
    if (IdentificadorNumerico(s.ValorNaLinha(i, c).ComoTexto()) == id) return true;
  return false;
}

void TfrmRelatorioEstatisticoMotorista::grdEventosCellClick(int linha, int coluna) {
  // Tested before the column, so a click anywhere in an empty list gives the message.
  if (cdsEventosVeiculos_.Vazia()) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  if (coluna != 0 || linha < 0 || linha >= cdsEventosVeiculos_.QuantidadeRegistros()) return;
  cdsEventosVeiculos_.IrParaRegistro(linha + 1);
  const std::string id = IdentificadorNumerico(cdsEventosVeiculos_.ValorCampo("IDENTIFICADOR").ComoTexto());
  auto& s = cdsEventosSelecionados_;
  bool removido = false;
  // A click on a ticked event removes the tick. The loop stops right after the deletion, because
  // its own step would otherwise move a cursor that the deletion has already changed.
  for (s.Primeiro(); !s.Eof(); s.Proximo())
    if (IdentificadorNumerico(s.ValorCampo("IDENTIFICADOR").ComoTexto()) == id) {
      s.Excluir();
      removido = true;
      break;
    }
  if (!removido) {
    s.Acrescentar();
    // Stored without leading zeros; this is also the form handed to the assembly when printing.
    s.DefinirValor("IDENTIFICADOR", id);
    s.DefinirValor("DESCRICAO", cdsEventosVeiculos_.ValorCampo("DESCRICAO"));
    s.Gravar();
  }
  grdEventos->viewport()->update();
}

void TfrmRelatorioEstatisticoMotorista::grdEventosTitleClick() {
  // One tick is enough for the click to clear them all, including ticks of events not listed now.
  // With 1 of 5 ticked, a first click leaves none and a second ticks all 5.
  const bool nenhum = cdsEventosSelecionados_.Vazia();
  { relatorios::TLimpezaLocais esvaziar{&cdsEventosSelecionados_}; }
  if (nenhum)
    for (cdsEventosVeiculos_.Primeiro(); !cdsEventosVeiculos_.Eof(); cdsEventosVeiculos_.Proximo()) {
      cdsEventosSelecionados_.Acrescentar();
      cdsEventosSelecionados_.DefinirValor(
          "IDENTIFICADOR", IdentificadorNumerico(cdsEventosVeiculos_.ValorCampo("IDENTIFICADOR").ComoTexto()));
      cdsEventosSelecionados_.DefinirValor("DESCRICAO", cdsEventosVeiculos_.ValorCampo("DESCRICAO"));
      cdsEventosSelecionados_.Gravar();
    }
  cdsEventosVeiculos_.Primeiro();
  grdEventos->scrollToTop();
  grdEventos->viewport()->update();
}

// Requests the statistics driver by driver, merges them and prints if the assembly yields rows.
// The last print's tables and requests are cleared only after the selection check, so a refused
// attempt leaves them as they were.
void TfrmRelatorioEstatisticoMotorista::btnImprimirClick() {
  fim24_ = false;
  LerPeriodo();
  if (selecao_.empty()) {
    Mensagem("É necessário informar ao menos um \"Motorista\"!", this);
    return;
  }
  montagem_.Esvaziar();
  requisicoes_.clear();
  // An end hour of 24 is 00:00 of the next day, printed as the chosen day's 24:00.
  relatorios::THoras h = periodo_;
  if (h.HoraFinal == 24) {
    // Works on the copy h: day 10 at hour 24 is sent as day 11 at 00:00, while periodo_ keeps day
    // 10 for the printed text.
    h.DataFinal += 1;
    h.HoraFinal = 0;
    fim24_ = true;
  }
  // Hours become fractions of a day, so 18 adds 0.75.
  const TDateTime inicio = h.DataInicial + h.HoraInicial / 24.0, fim = h.DataFinal + h.HoraFinal / 24.0;
  // True for both summary types; the choice of events matters later, in the assembly and the
  // template.
  const bool sintetico = !chkAnalitico->isChecked();
  sdb::ListaEstatisticos resultado;
  {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The block ends before any message is shown, so the normal cursor is back by then, and also
    // if a request throws.
    struct TFim {
      QTableView* g;
      ~TFim() {
        g->viewport()->update();
        QGuiApplication::restoreOverrideCursor();
      }
    } fimImpressao{grdVeiculos};
    for (const TMotorista& m : selecao_) {
      sdb::ListaVeiculosEstatistico lista;
      auto& v = lista.Add();
      v.Motorista = m.Motorista;
      // The qualified name selects the member as declared in TVeiculosEstatistico.
      v.TVeiculosEstatistico::CodigoOperacao = m.CodigoOperacao;
      v.DataHoraInicio = inicio;
      v.DataHoraFim = fim;
      v.Sintetico = sintetico;
      requisicoes_.push_back({m.Motorista, m.CodigoOperacao, inicio, fim, sintetico});
      auto resposta = dm_.ServidorRelatorio().MontarRelatorioEstatisticoMotorista(&lista);
      // A null reply adds nothing and null items are skipped. Each remaining item is copied into
      // an object that resultado takes over, so the merged list does not depend on the reply,
      // which ends with this turn of the loop.
      for (int32_t k = 0; resposta && k < resposta->GetCount(); ++k) {
        if (!resposta->GetItems(k)) continue;
        auto e = std::make_unique<sdb::TEstatistico>();
        e->Assign(*resposta->GetItems(k));
        resultado.Add(std::move(e));
      }
    }
  }
  TOpcoesMontagemMotorista o;
  o.Inicio = inicio;
  o.Fim = fim;
  o.PorEventos = PorEventos();
  for (int i = 1; i <= cdsEventosSelecionados_.QuantidadeRegistros(); ++i)
    o.Escolhidos.insert(
        cdsEventosSelecionados_.ValorNaLinha(i, cdsEventosSelecionados_.IndiceCampo("IDENTIFICADOR")).ComoTexto());
  o.Ordenacao = cbxOrdenacaoCombo->currentData().toString().toStdString();
  // Evaluated left to right: Montar runs only if the server returned something, and cdsVeiculos is
  // tested only after Montar succeeded. Any of the three outcomes ends in the same notice of no
  // data.
  if (resultado.GetCount() == 0 ||
      !montagem_.Montar(resultado, o,
                        [this](const std::string& aviso) { Mensagem(QString::fromStdString(aviso), this); }) ||
      montagem_.cdsVeiculos.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  Imprimir();
}

void TfrmRelatorioEstatisticoMotorista::PercentuaisHorimetroVazios(TRelatorioBandas& r, tabelas::Tabela& estatisticos) {
  for (const char* campo : {"PERCENTUAL_MOVIMENTO", "PERCENTUAL_PARADO", "PERCENTUAL_HORIMETRO"})
    r.Registrar(QString("Formatar.Estatistico.%1").arg(campo), [t = &estatisticos, campo](TEvento& e) {
      const auto& v = t->ValorCampo(campo);
      e.Texto = QString::fromStdString(TMontagemEstatisticoAVL::TextoPercentualTempo(v.Nulo() ? 0 : v.ComoDecimal()));
    });
}

void TfrmRelatorioEstatisticoMotorista::Imprimir() {
  auto& m = montagem_;
  const bool porEventos = PorEventos();
  // The template prints from the tables inside montagem_, so they must stay unchanged until the
  // presentation below is over.
  const TfrmRelatorioEstatisticoAVL::TTabelasSintetico tabelas{
      m.cdsVeiculos,       m.cdsEstatisticos,    m.cdsEventos,        m.cdsExcessos,
      m.cdsFaixaGiroMotor, m.cdsFaixaVelocidade, m.cdsFaixaHorarioMov};
  auto rel = TfrmRelatorioEstatisticoAVL::ModeloSintetico(
      "TfrmRelatorioEstatisticoMotorista", porEventos ? "pprRelatorioReferenciaPorLinha" : "pprRelatorioReferencia",
      tabelas, porEventos);
  TRelatorioBandas* r = rel.get();
  // The period's end: the chosen day's 24:00 after an end hour of 24.
  const TDateTime diaFim = periodo_.DataFinal;
  // The day is captured by value from periodo_, which was not shifted: day 10 until hour 24 prints
  // as day 10 with "24:00". Empty texts stay empty.
  auto fim = [this, diaFim](TEvento& e) {
    if (fim24_ && !e.Texto.isEmpty()) e.Texto = QString::fromStdString(TextoData(diaFim) + " 24:00");
  };
  if (porEventos) {
    rel->Registrar("FimPorLinhaGetText", fim);
    // The headings over the page's first line: its event abbreviations, lower case, in two lines.
    rel->Registrar("pprRelatorioReferenciaPorLinhaBeforePrint", [this, r](TEvento&) {
      // Page 0 matches no printed page, so the titles appear on the first page of this print even
      // if the previous one ended on the same number.
      paginaTitulos_ = 0;
      logoPorLinha_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); });
    });
    rel->Registrar("ppGroupHeaderBand1BeforePrint", [this](TEvento& e) {
      // Shows the titles once per page: the first group on page 1 prints them, later groups there
      // find the page already noted and hide them, and page 2 shows them again.
      e.Visivel = e.Pagina != paginaTitulos_;
      paginaTitulos_ = e.Pagina;
    });
    std::map<int64_t, std::vector<std::string>> titulos;
    for (int i = 1; i <= m.cdsEstatisticos.QuantidadeRegistros(); ++i) {
      m.cdsEstatisticos.IrParaRegistro(i);
      const int64_t pk = m.cdsEstatisticos.ValorCampo("PK").ComoInteiro();
      // The titles come from the first statistics row of each PK; later rows with the same key are
      // skipped.
      if (titulos.count(pk)) continue;
      auto& t = titulos[pk];
      for (int n = 1; n <= kColunasPorLinha; ++n)
        t.push_back(m.cdsEstatisticos.ValorCampo("EVENTO_" + std::to_string(n) + "_DESCRICAO").ComoTexto());
    }
    for (int n = 1; n <= kColunasPorLinha; ++n)
      for (int l = 1; l <= 2; ++l)
        rel->Registrar(QString("TituloEvento%1_%2GetText").arg(n).arg(l), [titulos, r, n, l](TEvento& e) {
          // Looked up at print time with the PK of the vehicle record being printed; a key without
          // statistics leaves the title empty. The handlers own copies of the map, while r remains
          // valid because rel lives until the end of this method.
          const auto t = titulos.find(r->Campo("pplRelatorioVeiculos", "PK").toLongLong());
          std::string texto;
          if (t != titulos.end()) {
            // Event columns count from 1 and the vector from 0. SplitarLabels yields both lines of
            // the title, and each handler takes the one it was registered for.
            const auto partes = TMontagemEstatisticoAVL::SplitarLabels(t->second[static_cast<size_t>(n - 1)]);
            texto = l == 1 ? partes.first : partes.second;
          }
          e.Texto = QString::fromStdString(texto);
        });
    // Silver, then white; the count goes on across prints while the window lives.
    rel->Registrar("ppRegion1Print", [this](TEvento& e) {
      // Not reset between prints: after three calls in one print, the next begins at 4 and so in
      // white.
      ++linhasImpressas_;
      e.Cor = linhasImpressas_ % 2 == 1 ? QColor(192, 192, 192) : QColor(Qt::white);
    });
  } else {
    PercentuaisHorimetroVazios(*rel, m.cdsEstatisticos);
    const QString tipo = chkAnalitico->isChecked() ? "Analítico" : "Sintético";
    rel->Registrar("TituloGetText",
                   [tipo](TEvento& e) { e.Texto = QString("%1 (%2)").arg("Estatístico p/ Motorista", tipo); });
    rel->Registrar("FormatarDistancia", [](TEvento& e) {
      if (!e.Texto.isEmpty()) e.Texto += " Km";
    });
    rel->Registrar("pprRelatorioReferenciaBeforePrint",
                   [this, r](TEvento&) { logoReferencia_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  }
  // Registered for both templates, as the handler itself does nothing unless the end hour was 24.
  rel->Registrar("ppDBText28GetText", fim);
  // Comes last, because the handlers must be registered before the report is presented.
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
