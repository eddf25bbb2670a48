/*
 * Builds the alarm report screen: the user picks an operation, marks entities and alarm kinds and
 * sets a period, and the server's rows are assembled, previewed and printed. Each choice reloads
 * what depends on it: operation, then report kind, then grid. Both tabs feed one list,
 * FListaVeiculos, so changing operation, kind or tab empties it; datasVinculo_ holds link dates
 * for entries from the links tab and is cleared with it. MontarRelatorio turns that list into a
 * request and fills montado_, which the preview edits and the printout reads.
 */
#include "cliente/relatorios/operacionais/unRelatorioAlarmes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "cliente/base/uDesverticalizacao.h"
#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uMontagemRelatorioAlarmes.h"
#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
namespace ra = relalarmes;
using tabelas::DefCampo;
using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

// Every date and time text of this report is read and written in these formats, whatever the
// process's own settings are.
constexpr const char* kFormatoData = "dd/mm/yyyy";
constexpr const char* kFormatoHora = "hh:nn";

// Builds a masked line edit. In the mask, the part before the semicolon is the pattern and the
// part after it the blank character, so only the pattern counts for the width: "99/99/9999;_"
// gives 10 characters, and the minimum width is that of 11 zeros plus 12 pixels. Blanks are left
// out of text(), so a half-typed field returns a shorter text than a full one.
QLineEdit* Campo(QWidget* dono, const char* nome, const char* mascara, const QString& texto) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask(mascara);
  e->setText(texto);
  const QString digitos = QString::fromLatin1(mascara).section(';', 0, 0);
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(digitos.size() + 1, '0')) + 12);
  return e;
}

// These three read a field with a null taken as empty text or zero, so the loading loops need no
// null checks. Where null and zero must be told apart, as with an operation's CODIGO, the caller
// tests Nulo() on the field itself first.
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
int32_t Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<int32_t>(v.ComoInteiro()); }
double Decimal(const Valor& v) { return v.Nulo() ? 0.0 : v.ComoDecimal(); }
std::string Txt(const QLineEdit* e) { return e->text().trimmed().toStdString(); }

DefCampo Def(const char* nome, TipoCampo tipo, int32_t tamanho, const char* rotulo, int32_t largura = -1) {
  DefCampo d;
  d.Nome = nome;
  d.Tipo = tipo;
  d.Tamanho = tamanho;
  d.Rotulo = rotulo;
  d.Largura = largura;
  return d;
}

// A table's first letter in capitals, the rest in small letters ("VEICULOS" -> "Veiculos").
QString NomeTabela(const std::string& s) {
  QString t = QString::fromStdString(s).toLower();
  if (!t.isEmpty()) t[0] = t[0].toUpper();
  return t;
}

// The design-time shape of the link tables, before a load gives them their columns.
void TabelaVinculoVazia(tabelas::Tabela& t) {
  // The filter goes before the columns do, since it may name columns, such as CODIGO_PAI, that the
  // new shape lacks. The result has the single column SELECIONADO, and other methods rely on this:
  // a link table with at most one column counts as not loaded.
  t.DefinirFiltro("");
  t.DefinirFiltrado(false);
  // The order of the last load names its columns.
  t.OrdenarPor(std::vector<tabelas::CampoIndice>{});
  t.Fechar();
  t.CriarLocal({Def("SELECIONADO", TipoCampo::Texto, 1, " ", 3)});
}

// Runs its function when the scope ends, however it ends.
template <class F>
struct AoSair {
  F f;
  ~AoSair() { f(); }
};
// Lets AoSair{lambda} take its type from the lambda, whose own type cannot be written out.
template <class F>
AoSair(F) -> AoSair<F>;

// The hourglass until the scope ends.
auto CursorEspera() {
  // Qt keeps override cursors on a stack, so nested uses are fine as long as each push has its
  // pop. The caller must keep the returned object in a named variable: a discarded result is
  // destroyed at once and takes the hourglass away before the work starts.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  return AoSair{[] { QApplication::restoreOverrideCursor(); }};
}

// Builds a read-only grid that selects whole rows and draws its marks through a delegate. The
// function passed in gets a zero-based row and says whether that row is marked, so the state lives
// outside the view and a change needs a repaint of the viewport. The table methods count rows from
// 1, which is why the callers' functions add 1.
QTableView* Grade(QWidget* dono, const char* nome, std::function<bool(int)> marcada) {
  auto* g = new QTableView(dono);
  g->setObjectName(nome);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->hide();
  g->setItemDelegate(new relatorios::TDelegadoMarcacao(g, std::move(marcada)));
  return g;
}

}  // namespace

// The order of the steps matters: local tables, widgets, models, signal connections, then the
// queries, and last the first operation. Until criado_ is set near the end, the period handlers
// return at once, because the lists they would act on are still being filled.
TfrmRelatorioAlarmes::TfrmRelatorioAlarmes(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "frmRelatorioAlarmes"),
      dm_(dm),
      FListaVeiculos(std::make_unique<sdb::ListaVeiculosPeriodo>()),
      qryOperacao("Relatorios.ListarOperacoesControle", dm.RemoteAdapterRelatorios()),
      qryPeriodoVisita("VisitasVeiculos.Periodos", dm.RemoteAdapterRelatorios()),
      qryAlarmesSelecao("Alarmes.Eventos", dm.RemoteAdapterRelatorios()),
      qryTipoRelatorioVeiculo("VisitasVeiculos.VeiculosOperacao", dm.RemoteAdapterRelatorios()),
      qryMotoristasLocal("Relatorios.Alarmes.MotoristasLocal", dm.RemoteAdapterRelatorios()),
      qryVinculacoes("Relatorios.Telemetria.Vinculacoes", dm.RemoteAdapterRelatorios()),
      qryTiposRelatorios("Relatorios.Alarmes.TiposRelatorios", dm.RemoteAdapterRelatorios()),
      qryDadosIntegracao("Relatorios.Alarmes.DadosIntegracao", dm.RemoteAdapterRelatorios()),
      cdsGrade("cdsGrade"),
      cdsAlarmesSelecionados("cdsAlarmesSelecionados"),
      cdsPai_("cdsPai"),
      cdsFilho_("cdsFilho"),
      cdsReferencia_("cdsReferencia") {
  setWindowTitle("Relatório de Alarmes");
  resize(733, 582);
  const auto cursor = CursorEspera();

  // Local tables first: the handlers the start-up runs read them.
  TabelaVinculoVazia(cdsPai_);
  TabelaVinculoVazia(cdsFilho_);
  // The grid has the same columns for all report kinds; a kind that has no plate or RFID leaves
  // those fields unset. Reloads recreate the table from cdsGrade.Campos(), so a column added here
  // carries over to them.
  cdsGrade.CriarLocal({Def("SELECIONADO", TipoCampo::Texto, 1, "   ", 24),
                       Def("IDENTIFICADOR", TipoCampo::Texto, 150, "Identificador", 110),
                       Def("PLACA", TipoCampo::Texto, 10, "Placa", 80),
                       Def("DESCRICAO", TipoCampo::Texto, 300, "Descrição", 260),
                       Def("CODIGO", TipoCampo::Inteiro, 0, "Código", 0), Def("RFID", TipoCampo::Texto, 150, "RFID", 0),
                       Def("TEMPOPARADA", TipoCampo::Texto, 5, "", 0), Def("OPERADOR", TipoCampo::Texto, 1, "", 0),
                       Def("LIGACAOTRAJETO", TipoCampo::Texto, 5, "", 0)});
  cdsGrade.AdicionarIndice("idxIdentificadorAsc", "IDENTIFICADOR");
  cdsGrade.AdicionarIndice("idxIdentificadorDesc", "IDENTIFICADOR", {.Descendente = true});
  cdsGrade.AdicionarIndice("idxDescricaoAsc", "DESCRICAO");
  cdsGrade.AdicionarIndice("idxDescricaoDesc", "DESCRICAO", {.Descendente = true});
  cdsAlarmesSelecionados.CriarLocal(
      {Def("CODIGOEVENTO", TipoCampo::Inteiro, 0, ""), Def("IDENTIFICADOREVENTO", TipoCampo::Texto, 10, "")});

  auto* raiz = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  topo->addWidget(new QLabel("Selecione a Operação", this));
  cbxOperacoes = new QComboBox(this);
  cbxOperacoes->setObjectName("cbxOperacoes");
  topo->addWidget(cbxOperacoes, 1);
  raiz->addLayout(topo);

  pgcRelatorios = new QTabWidget(this);
  pgcRelatorios->setObjectName("pgcRelatorios");
  // The standard page.
  auto* tsVeiculos = new QWidget(pgcRelatorios);
  tsVeiculos->setObjectName("tsVeiculos");
  auto* lv = new QVBoxLayout(tsVeiculos);
  auto* linhaTipo = new QHBoxLayout;
  linhaTipo->addWidget(new QLabel("Selecione o Relatório", tsVeiculos));
  cbxTipoRelatorio = new QComboBox(tsVeiculos);
  cbxTipoRelatorio->setObjectName("cbxTipoRelatorio");
  cbxTipoRelatorio->addItem("TODAS");
  linhaTipo->addWidget(cbxTipoRelatorio, 1);
  btnAplicarFiltroTipoRelatorio = new QPushButton("Aplicar Filtro Tipo Relatório", tsVeiculos);
  btnAplicarFiltroTipoRelatorio->setObjectName("btnAplicarFiltroTipoRelatorio");
  linhaTipo->addWidget(btnAplicarFiltroTipoRelatorio);
  lv->addLayout(linhaTipo);
  auto* linhaBusca = new QHBoxLayout;
  edtBusca = new QLineEdit(tsVeiculos);
  edtBusca->setObjectName("edtBusca");
  btnFiltrar = new QPushButton("Filtrar", tsVeiculos);
  btnFiltrar->setObjectName("btnFiltrar");
  linhaBusca->addWidget(edtBusca, 1);
  linhaBusca->addWidget(btnFiltrar);
  lv->addLayout(linhaBusca);
  // A row is marked when the list holds an entry with its identifier, not by the row's SELECIONADO
  // field, which the loads set to "F" and nothing here changes afterwards. Clearing FListaVeiculos
  // and repainting therefore unmarks the whole grid.
  grdListaGrade = Grade(tsVeiculos, "grdListaGrade", [this](int linha) {
    if (!cdsGrade.Ativa() || linha < 0 || linha >= cdsGrade.QuantidadeRegistros()) return false;
    return EntradaPorIdentificador(Texto(cdsGrade.ValorNaLinha(linha + 1, cdsGrade.IndiceCampo("IDENTIFICADOR")))) >= 0;
  });
  lv->addWidget(grdListaGrade, 1);
  pgcRelatorios->addTab(tsVeiculos, "Filtro Padrão");

  // The links page.
  auto* tsVinculacao = new QWidget(pgcRelatorios);
  tsVinculacao->setObjectName("tsVinculacao");
  auto* lk = new QGridLayout(tsVinculacao);
  lk->addWidget(new QLabel("Vinculação :", tsVinculacao), 0, 0);
  cbxVinculacao = new QComboBox(tsVinculacao);
  cbxVinculacao->setObjectName("cbxVinculacao");
  cbxVinculacao->addItem("TODAS");
  lk->addWidget(cbxVinculacao, 0, 1);
  btnVinculacao = new QPushButton("Carregar Dados Vinculação", tsVinculacao);
  btnVinculacao->setObjectName("btnVinculacao");
  lk->addWidget(btnVinculacao, 0, 2);
  lblPai = new QLabel("Pai", tsVinculacao);
  lblPai->setObjectName("lblPai");
  lblFilho = new QLabel("Filho", tsVinculacao);
  lblFilho->setObjectName("lblFilho");
  lk->addWidget(lblPai, 1, 0);
  lk->addWidget(lblFilho, 1, 2);
  edtFiltroPai = new QLineEdit(tsVinculacao);
  edtFiltroPai->setObjectName("edtFiltroPai");
  edtFiltroFilho = new QLineEdit(tsVinculacao);
  edtFiltroFilho->setObjectName("edtFiltroFilho");
  auto* procurarPai = new QHBoxLayout;
  procurarPai->addWidget(new QLabel("Procurar:", tsVinculacao));
  procurarPai->addWidget(edtFiltroPai);
  auto* procurarFilho = new QHBoxLayout;
  procurarFilho->addWidget(new QLabel("Procurar:", tsVinculacao));
  procurarFilho->addWidget(edtFiltroFilho);
  lk->addLayout(procurarPai, 2, 0, 1, 2);
  lk->addLayout(procurarFilho, 2, 2);
  // Unlike the main grid, the link grids take their marks from the table's own SELECIONADO field.
  // Marks and entries are thus two separate records of the same choice, and code that changes one
  // has to keep the other in step.
  const auto marcadoNaLinha = [](tabelas::Tabela& t, int linha) {
    const int c = t.IndiceCampo("SELECIONADO");
    return c >= 0 && linha >= 0 && linha < t.QuantidadeRegistros() && Texto(t.ValorNaLinha(linha + 1, c)) == "T";
  };
  grdPai = Grade(tsVinculacao, "grdPai", [this, marcadoNaLinha](int l) { return marcadoNaLinha(cdsPai_, l); });
  grdFilho = Grade(tsVinculacao, "grdFilho", [this, marcadoNaLinha](int l) { return marcadoNaLinha(cdsFilho_, l); });
  lk->addWidget(grdPai, 3, 0, 1, 2);
  lk->addWidget(grdFilho, 3, 2);
  lk->setRowStretch(3, 1);
  pgcRelatorios->addTab(tsVinculacao, "Filtro por Vinculações");
  raiz->addWidget(pgcRelatorios, 3);

  // The alarm kinds and the period.
  auto* grbTabela = new QGroupBox("Alarmes", this);
  grbTabela->setObjectName("grbTabela");
  auto* la = new QVBoxLayout(grbTabela);
  // Alarm marks are kept apart from the alarm query, in cdsAlarmesSelecionados, keyed by the event
  // identifier. Sorting or reopening the query leaves them alone. The lookup moves the current
  // record of that table, so a repaint can change its position; do not count on it across
  // repaints.
  grdAlarmesSelecao = Grade(grbTabela, "grdAlarmesSelecao", [this](int linha) {
    const int c = qryAlarmesSelecao.IndiceCampo("IDENTIFICADOR");
    if (!qryAlarmesSelecao.Ativa() || c < 0 || linha < 0 || linha >= qryAlarmesSelecao.QuantidadeRegistros())
      return false;
    return cdsAlarmesSelecionados.Localizar("IDENTIFICADOREVENTO", {qryAlarmesSelecao.ValorNaLinha(linha + 1, c)});
  });
  la->addWidget(grdAlarmesSelecao);
  raiz->addWidget(grbTabela, 2);

  const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
  auto* periodo = new QGridLayout;
  crbPeriodoVisita = new QRadioButton("No dia de", this);
  crbPeriodoVisita->setObjectName("crbPeriodoVisita");
  edtDataVisita = Campo(this, "edtDataVisita", "99/99/9999;_", hoje);
  cbxPeriodoVisita = new QComboBox(this);
  cbxPeriodoVisita->setObjectName("cbxPeriodoVisita");
  edtHoraInicioVisita = Campo(this, "edtHoraInicioVisita", "99:99;_", "00:00");
  edtHoraTerminoVisita = Campo(this, "edtHoraTerminoVisita", "99:99;_", "23:59");
  crbPeriodoDatas = new QRadioButton("No período de", this);
  crbPeriodoDatas->setObjectName("crbPeriodoDatas");
  edtDataInicial = Campo(this, "edtDataInicial", "99/99/9999;_", hoje);
  edtHoraInicial = Campo(this, "edtHoraInicial", "99:99;_", "00:00");
  edtDataFinal = Campo(this, "edtDataFinal", "99/99/9999;_", hoje);
  edtHoraFinal = Campo(this, "edtHoraFinal", "99:99;_", QTime::currentTime().toString("hh:mm"));
  int c = 0;
  // The same counter numbers the columns of both rows, restarting at 0 for the second, so the day
  // fields and the from-to fields line up in one grid.
  for (QWidget* w : std::initializer_list<QWidget*>{crbPeriodoVisita, edtDataVisita, cbxPeriodoVisita,
                                                    edtHoraInicioVisita, new QLabel("até", this), edtHoraTerminoVisita})
    periodo->addWidget(w, 0, c++);
  c = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{crbPeriodoDatas, edtDataInicial, edtHoraInicial,
                                                    new QLabel("até", this), edtDataFinal, edtHoraFinal})
    periodo->addWidget(w, 1, c++);
  raiz->addLayout(periodo);
  auto* opcoes = new QHBoxLayout;
  chkAlarmesTratados = new QCheckBox("Alarmes Tratados", this);
  chkAlarmesTratados->setObjectName("chkAlarmesTratados");
  chkGeorefenciarAlarmes = new QCheckBox("Georreferenciar Alarmes", this);
  chkGeorefenciarAlarmes->setObjectName("chkGeorefenciarAlarmes");
  crbOrdemCronologica = new QCheckBox("Mostrar Ordem Cronológica", this);
  crbOrdemCronologica->setChecked(true);
  crbHistoricoSintetico = new QCheckBox("Sintético", this);
  crbHistoricoSintetico->setChecked(true);
  crbMostrarImagensAlarmes = new QCheckBox("Mostrar Imagem dos Alarmes", this);
  crbNaoMostrarAlarmes = new QCheckBox("Não Mostrar Alarmes", this);
  for (QCheckBox* o : {crbOrdemCronologica, crbHistoricoSintetico, crbMostrarImagensAlarmes, crbNaoMostrarAlarmes})
    o->hide();
  opcoes->addWidget(chkAlarmesTratados);
  opcoes->addWidget(chkGeorefenciarAlarmes);
  opcoes->addStretch();
  btnImprimir = new QPushButton("Visualizar", this);
  btnImprimir->setObjectName("btnImprimir");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  opcoes->addWidget(btnImprimir);
  opcoes->addWidget(btnCancelar);
  raiz->addLayout(opcoes);

  modeloGrade_ = std::make_unique<ModeloTabela>(cdsGrade);
  grdListaGrade->setModel(modeloGrade_.get());
  modeloGrade_->ConfigurarColunas(*grdListaGrade);
  // This model is not attached to its grid yet because the alarm query has no columns until it is
  // opened; cbxOperacoesChange replaces the model and attaches it.
  modeloAlarmes_ = std::make_unique<ModeloTabela>(qryAlarmesSelecao);
  modeloPai_ = std::make_unique<ModeloTabela>(cdsPai_);
  grdPai->setModel(modeloPai_.get());
  modeloFilho_ = std::make_unique<ModeloTabela>(cdsFilho_);
  grdFilho->setModel(modeloFilho_.get());

  connect(btnAplicarFiltroTipoRelatorio, &QPushButton::clicked, this, [this] { btnAplicarFiltroTipoRelatorioClick(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
  connect(edtBusca, &QLineEdit::returnPressed, this, [this] {
    btnFiltrarClick();
    if (cdsGrade.QuantidadeRegistros() > 0) grdListaGrade->setFocus();
  });
  // textEdited fires for typing but not for setText, so writing back the capitals does not call
  // this handler again.
  connect(edtBusca, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t != t.toUpper()) edtBusca->setText(t.toUpper());
  });
  connect(grdListaGrade, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdListaGradeCellClick(i.row(), i.column()); });
  connect(grdListaGrade->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { grdListaGradeTitleClick(coluna); });
  connect(grdAlarmesSelecao, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdAlarmesSelecaoCellClick(i.row(), i.column()); });
  connect(grdAlarmesSelecao->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { grdAlarmesSelecaoTitleClick(coluna); });
  // A click on the mark column toggles the parent and its children. A click on another column only
  // makes the row current and filters the child grid to it, and the row check keeps a stale index
  // from moving the table.
  connect(grdPai, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (i.column() == 0)
      grdPaiCellClick(i.row(), i.column());
    else if (i.row() >= 0 && i.row() < cdsPai_.QuantidadeRegistros()) {
      cdsPai_.IrParaRegistro(i.row() + 1);
      cdsPaiAfterScroll();
    }
  });
  connect(grdFilho, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdFilhoCellClick(i.row(), i.column()); });
  connect(grdPai->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { grdPaiTitleClick(c); });
  connect(grdFilho->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { grdFilhoTitleClick(c); });
  // The mark column stays first: a drag to or from it is put back, and the title click that
  // ends the drag is ignored.
  for (QTableView* g : {grdPai, grdFilho})
    connect(g->horizontalHeader(), &QHeaderView::sectionMoved, this, [this, g](int, int de, int para) {
      FColunaMovida = true;
      if (de == 0 || para == 0) {
        // With signals on, putting the column back would be reported as a new move and undone
        // again without end. Dragging column 0 to place 2 gives de 0 and para 2, so moveSection(2,
        // 0) restores it; that move has para 0 and would match the same test.
        const QSignalBlocker b(g->horizontalHeader());
        g->horizontalHeader()->moveSection(para, de);
      }
    });
  connect(edtFiltroPai, &QLineEdit::textEdited, this, [this] { FiltrarPaiFilho(true); });
  connect(edtFiltroFilho, &QLineEdit::textEdited, this, [this] { FiltrarPaiFilho(false); });
  connect(cbxOperacoes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { cbxOperacoesChange(); });
  connect(cbxTipoRelatorio, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int) { cbxTipoRelatorioChange(); });
  connect(cbxVinculacao, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { cbxVinculacaoChange(); });
  connect(btnVinculacao, &QPushButton::clicked, this, [this] { btnVinculacaoClick(); });
  connect(pgcRelatorios, &QTabWidget::currentChanged, this, [this](int) { pgcRelatoriosChange(); });
  connect(crbPeriodoVisita, &QRadioButton::toggled, this, [this] { crbPeriodoVisitaClick(); });
  connect(edtDataVisita, &QLineEdit::textChanged, this, [this] { edtDataVisitaChange(); });
  // The visible dates decide which links get loaded, so a change of either date throws the loaded
  // link tables away. The chosen entry is updated only while the from-to period is the active one.
  for (QLineEdit* e : {edtDataInicial, edtDataFinal})
    connect(e, &QLineEdit::textChanged, this, [this] {
      if (crbPeriodoDatas->isChecked()) AplicarPeriodoDatas();
      LimparVinculacoes();
    });
  // The hours are checked when the field is left rather than at each key, since a half-typed hour
  // is not yet an error to report.
  for (QLineEdit* e : {edtHoraInicial, edtHoraFinal})
    connect(e, &QLineEdit::editingFinished, this, [this, e] { edtHoraInicialExit(e); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });

  // The company's drivers kept as references: the driver kind's list and the links' keys.
  qryMotoristasLocal.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  // A failure in this block is logged and the screen still opens with the operations read so far.
  // An operation joins the list only after its report kinds are read, so the one being read when
  // the failure happens is left out whole.
  try {
    qryMotoristasLocal.Abrir();
    qryOperacao.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryOperacao.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    qryOperacao.Abrir();
    qryOperacao.OrdenarPor("DESCRICAO");
    for (qryOperacao.Primeiro(); !qryOperacao.Eof(); qryOperacao.Proximo()) {
      // A row without a code cannot be used as a query parameter later, and Inteiro would turn it
      // into operation 0.
      if (qryOperacao.ValorCampo("CODIGO").Nulo()) continue;
      TOperacaoCombo o;
      o.Codigo = Inteiro(qryOperacao.ValorCampo("CODIGO"));
      o.Descricao = Texto(qryOperacao.ValorCampo("DESCRICAO"));
      o.TempoParada = Texto(qryOperacao.ValorCampo("TEMPOPARADA"));
      o.Operador = Texto(qryOperacao.ValorCampo("OPERADOR")) == "T";
      o.LigacaoTrajeto = Texto(qryOperacao.ValorCampo("LIGACAOTRAJETO"));
      o.TipoTelemetriaMotorista = Inteiro(qryOperacao.ValorCampo("TIPO_TELEMETRIA_MOTORISTA"));
      o.RFID = Texto(qryOperacao.ValorCampo("REL_TELE_MOTO_RFID")) == "T";
      o.ChaveEstrangeira = Texto(qryOperacao.ValorCampo("REL_TELE_MOTO_CHAVE_ESTRANGEIRA")) == "T";
      o.ClientesVisualizarBaixa = Texto(qryOperacao.ValorCampo("CLIENTES_VISUALIZARBAIXA"));
      o.ReferenciasVisualizarBaixa = Texto(qryOperacao.ValorCampo("REFERENCIAS_VISUALIZARBAIXA"));
      o.ModoVisualizacaoClientes = Texto(qryOperacao.ValorCampo("MODO_VISUALIZACAO_CLIENTES"));
      // The kinds the operation keeps: "01" by vehicle, "02" by driver, "03" and "04" its two
      // groupings by their own names. An operation that keeps none offers no kind.
      qryTiposRelatorios.Fechar();
      qryTiposRelatorios.DefinirParametro("CODIGO_OPERACAO", o.Codigo);
      qryTiposRelatorios.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      qryTiposRelatorios.Abrir();
      for (qryTiposRelatorios.Primeiro(); !qryTiposRelatorios.Eof(); qryTiposRelatorios.Proximo()) {
        const std::string id = Texto(qryTiposRelatorios.ValorCampo("IDENTIFICADOR"));
        const std::string descricao = Texto(qryTiposRelatorios.ValorCampo("DESCRICAO"));
        if (id == "01") o.TemPorVeiculo = true;
        if (id == "02") o.TemPorMotorista = true;
        if (id == "03") {
          o.TemAgrupamento1 = true;
          o.DescricaoAgrupamento1 = descricao;
        }
        if (id == "04") {
          o.TemAgrupamento2 = true;
          o.DescricaoAgrupamento2 = descricao;
        }
      }
      qryTiposRelatorios.Fechar();
      // The position in operacoes_ is also the position in the combo box, which Operacao() relies
      // on. Sorting or filtering one without the other would pair a description with another
      // operation's code.
      operacoes_.push_back(std::move(o));
    }
    CarregarPeriodosVisita();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioAlarmes.FormCreate", false);
  }
  // From here on the period handlers act. The call to CarregarPeriodosVisita above filled the
  // combo while they were still held back; cbxOperacoesChange below goes through them again for
  // the chosen operation.
  criado_ = true;
  {
    // Filling a combo box changes its current index, which would run cbxOperacoesChange in the
    // middle of the loop. The signals are held back and the handler is called once afterwards, and
    // only if there is an operation, since without one it shows a message.
    const QSignalBlocker b(cbxOperacoes);
    for (const auto& o : operacoes_) cbxOperacoes->addItem(QString::fromStdString(o.Descricao));
    cbxOperacoes->setCurrentIndex(operacoes_.empty() ? -1 : 0);
  }
  if (!operacoes_.empty()) cbxOperacoesChange();
  crbPeriodoVisita->setChecked(true);
  crbPeriodoVisitaClick();
}

TfrmRelatorioAlarmes::~TfrmRelatorioAlarmes() {
  // The alarm map images of the program's image folder go with the screen; no other file.
  try {
    ra::ApagarImagensAlarmes(dm_.Opcoes().PastaPrograma / "Temp");
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioAlarmes.FormDestroy", false);
  }
  // The models are members and are destroyed before the base class deletes the child widgets, so
  // the grids let go of them first.
  for (QTableView* g : {grdListaGrade, grdAlarmesSelecao, grdPai, grdFilho}) g->setModel(nullptr);
}

// Gives the chosen operation, or null when nothing is chosen or the index does not fit. The
// pointer stays valid for the life of the form because operacoes_ is filled only in the
// constructor.
const TOperacaoCombo* TfrmRelatorioAlarmes::Operacao() const {
  const int i = cbxOperacoes->currentIndex();
  return i >= 0 && static_cast<size_t>(i) < operacoes_.size() ? &operacoes_[static_cast<size_t>(i)] : nullptr;
}

// The grouping's name as the chosen operation keeps it: another operation's grouping of the same
// kind may be named otherwise, and the report is titled by the one it lists.
std::string TfrmRelatorioAlarmes::DescricaoAgrupamento(int tipo) const {
  const TOperacaoCombo* o = Operacao();
  if (!o) return {};
  // Kind 2 is the first grouping and any other number gives the second, so callers should pass
  // only 2 or 3.
  return tipo == 2 ? o->DescricaoAgrupamento1 : o->DescricaoAgrupamento2;
}

// Null means no kind is chosen. cbxOperacoesChange rebuilds tipos_, so a pointer from here must
// not be kept across a change of operation; the same goes for Vinculacao() and vinculacoes_.
const TTipoRelatorio* TfrmRelatorioAlarmes::Tipo() const {
  const int i = cbxTipoRelatorio->currentIndex();
  return i >= 0 && static_cast<size_t>(i) < tipos_.size() ? &tipos_[static_cast<size_t>(i)] : nullptr;
}

const TVinculacaoCombo* TfrmRelatorioAlarmes::Vinculacao() const {
  const int i = cbxVinculacao->currentIndex();
  return i >= 0 && static_cast<size_t>(i) < vinculacoes_.size() ? &vinculacoes_[static_cast<size_t>(i)] : nullptr;
}

// The period's code is stored as the item's data, not its position. The result is -1 when the
// combo is empty, and the entries use that same -1 for "no visit period".
int32_t TfrmRelatorioAlarmes::PeriodoVisitaEscolhido() const {
  return cbxPeriodoVisita->currentIndex() >= 0 && cbxPeriodoVisita->currentData().isValid()
             ? cbxPeriodoVisita->currentData().toInt()
             : -1;
}

// Returns the position of the first entry with this identifier in the chosen operation, or -1;
// with no operation chosen, the identifier alone decides. The field is named through its base
// class because the entry inherits a CodigoOperacao from both TVeiculosPeriodo and TVeiculos.
// Positions shift after a removal or a sort, so use the result at once.
int TfrmRelatorioAlarmes::EntradaPorIdentificador(const std::string& identificador) const {
  const TOperacaoCombo* o = Operacao();
  for (int32_t i = 0; i < FListaVeiculos->GetCount(); ++i) {
    const auto* e = FListaVeiculos->GetItems(i);
    if (e->Identificador == identificador && (!o || e->TVeiculosPeriodo::CodigoOperacao == o->Codigo)) return i;
  }
  return -1;
}

// The same search by record code, used for link children.
int TfrmRelatorioAlarmes::EntradaPorCodigo(int32_t codigo) const {
  const TOperacaoCombo* o = Operacao();
  for (int32_t i = 0; i < FListaVeiculos->GetCount(); ++i) {
    const auto* e = FListaVeiculos->GetItems(i);
    if (e->CodigoVeiculo == codigo && (!o || e->TVeiculosPeriodo::CodigoOperacao == o->Codigo)) return i;
  }
  return -1;
}

void TfrmRelatorioAlarmes::RemoverEntrada(int i) {
  // The code has to be read before Delete, since the entry is gone afterwards. Entries from the
  // main grid have no link dates, and erasing a missing key does nothing.
  datasVinculo_.erase(FListaVeiculos->GetItems(i)->CodigoVeiculo);
  FListaVeiculos->Delete(i);
}

// ---- operation, kinds and entities ---------------------------------------------------------

void TfrmRelatorioAlarmes::cbxOperacoesChange() {
  // Reloads what hangs on the operation, in this order: alarm kinds, visit periods, report kinds,
  // grid and links. The entry list is emptied first because its entries belong to the operation
  // chosen before.
  const auto cursor = CursorEspera();
  FListaVeiculos->Clear();
  datasVinculo_.clear();
  const TOperacaoCombo* o = Operacao();
  if (!o) {
    Mensagem("É obrigatório selecionar uma operação.", this);
    return;
  }
  cdsGrade.Fechar();
  // Recreating the table from its own column list is how it is emptied here while its columns
  // stay.
  cdsGrade.CriarLocal(cdsGrade.Campos());
  modeloGrade_->Recarregar();
  qryAlarmesSelecao.Fechar();
  qryAlarmesSelecao.DefinirParametro("CODIGOOPERACAO", o->Codigo);
  qryAlarmesSelecao.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryAlarmesSelecao.Abrir();
  // Reopening the query may bring other columns, so the model is built anew, and with it go the
  // titles, widths and hidden columns set below. IDENTIFICADOR is hidden but must stay in the
  // query: the marks and the click handler read it.
  modeloAlarmes_ = std::make_unique<ModeloTabela>(qryAlarmesSelecao);
  modeloAlarmes_->DefinirTitulo("DESCRICAO_USUARIO", "Descrição Alarme");
  modeloAlarmes_->DefinirTitulo("SELECIONADO", "   ");
  grdAlarmesSelecao->setModel(modeloAlarmes_.get());
  modeloAlarmes_->ConfigurarColunas(*grdAlarmesSelecao);
  if (const int c = modeloAlarmes_->Coluna("IDENTIFICADOR"); c >= 0) grdAlarmesSelecao->setColumnHidden(c, true);
  grdAlarmesSelecao->horizontalHeader()->setStretchLastSection(true);
  CarregarPeriodosOperacao(o->Codigo);

  // The position in the combo is not the kind's number. An operation that keeps only vehicles and
  // its second grouping gets {0, ...} and {3, ...}, so index 1 stands for kind 3. Code that needs
  // the kind must go through Tipo()->Tipo and not the combo's index.
  tipos_.clear();
  if (o->TemPorVeiculo) tipos_.push_back({0, "Por Veículos"});
  if (o->TemPorMotorista) tipos_.push_back({1, "Por Motoristas"});
  if (o->TemAgrupamento1) tipos_.push_back({2, "Por " + o->DescricaoAgrupamento1});
  if (o->TemAgrupamento2) tipos_.push_back({3, "Por " + o->DescricaoAgrupamento2});
  {
    const QSignalBlocker b(cbxTipoRelatorio);
    cbxTipoRelatorio->clear();
    for (const auto& t : tipos_) cbxTipoRelatorio->addItem(QString::fromStdString(t.Descricao));
    cbxTipoRelatorio->setCurrentIndex(tipos_.empty() ? -1 : 0);
  }
  // Called directly because the blocker above kept the combo from reporting its new choice. It
  // must run even when tipos_ is empty, so that the grid of the former kind does not stay on
  // screen.
  cbxTipoRelatorioChange();
  CarregarVinculacoes();
}

void TfrmRelatorioAlarmes::cbxTipoRelatorioChange() {
  // The filter is switched off first so that a search made under the former kind does not hide
  // rows of the new one.
  cdsGrade.DefinirFiltrado(false);
  cdsGrade.Fechar();
  cdsGrade.CriarLocal(cdsGrade.Campos());
  modeloGrade_->Recarregar();
  const QString dica = Tipo() && Tipo()->Tipo == 0 ? "Pesquisar por Placa, Identificador e Descrição"
                                                   : "Pesquisar por Identificador e Descrição";
  edtBusca->setToolTip(dica);
  btnFiltrar->setToolTip(dica);
  // The kind's list comes with the kind, as the vehicle reports' grids come filled: the button
  // reloads it.
  if (Tipo() && Operacao()) CarregarGrade(false);
}

void TfrmRelatorioAlarmes::btnAplicarFiltroTipoRelatorioClick() { CarregarGrade(true); }

// Empties the grid and the entry list, then loads the entities of the chosen kind from the query
// that fits it. With avisar false, as on a change of kind, an undefined kind or an empty result
// passes without a message; the button passes true. The entries go as well, so a reload drops what
// the user had marked.
void TfrmRelatorioAlarmes::CarregarGrade(bool avisar) {
  cdsGrade.DefinirFiltrado(false);
  cdsGrade.DefinirIndice("");
  cdsGrade.Fechar();
  cdsGrade.CriarLocal(cdsGrade.Campos());
  FListaVeiculos->Clear();
  datasVinculo_.clear();
  modeloGrade_->Recarregar();
  const TTipoRelatorio* tipo = Tipo();
  const TOperacaoCombo* o = Operacao();
  if (!tipo || !o) {
    if (avisar) Mensagem("Tipo do relatório não definido!", this);
    return;
  }
  const auto cursor = CursorEspera();
  const int placa = modeloGrade_->Coluna("PLACA");
  // Only vehicles have a plate, so the column is hidden for the other kinds.
  if (placa >= 0) grdListaGrade->setColumnHidden(placa, tipo->Tipo != 0);
  // Starts a row with the fields common to all kinds and leaves it open: the caller adds its own
  // fields and must then call Gravar, as each loop below does.
  const auto linha = [this](int32_t codigo, const std::string& identificador, const std::string& descricao) {
    cdsGrade.Acrescentar();
    cdsGrade.DefinirValor("SELECIONADO", Valor(std::string("F")));
    cdsGrade.DefinirValor("CODIGO", codigo);
    cdsGrade.DefinirValor("IDENTIFICADOR", identificador);
    cdsGrade.DefinirValor("DESCRICAO", descricao);
  };
  if (tipo->Tipo == 0) {
    qryTipoRelatorioVeiculo.Fechar();
    qryTipoRelatorioVeiculo.DefinirParametro("CODIGOOPERACOES", o->Codigo);
    qryTipoRelatorioVeiculo.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    qryTipoRelatorioVeiculo.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryTipoRelatorioVeiculo.Abrir();
    for (qryTipoRelatorioVeiculo.Primeiro(); !qryTipoRelatorioVeiculo.Eof(); qryTipoRelatorioVeiculo.Proximo()) {
      auto& q = qryTipoRelatorioVeiculo;
      linha(Inteiro(q.ValorCampo("CODIGOVEICULO")), Texto(q.ValorCampo("IDENTIFICADOR")),
            Texto(q.ValorCampo("VEICULO")));
      cdsGrade.DefinirValor("PLACA", Texto(q.ValorCampo("PLACA")));
      cdsGrade.DefinirValor("TEMPOPARADA", Texto(q.ValorCampo("TEMPOPARADA")));
      cdsGrade.DefinirValor("OPERADOR", Texto(q.ValorCampo("OPERADOR")));
      cdsGrade.DefinirValor("LIGACAOTRAJETO", Texto(q.ValorCampo("LIGACAOTRAJETO")));
      cdsGrade.Gravar();
    }
    qryTipoRelatorioVeiculo.Fechar();
  } else if (tipo->Tipo == 1 && o->TipoTelemetriaMotorista == 0) {
    // Closed and opened again to read the drivers afresh, and left open afterwards:
    // AdicionarEntradaVinculacao looks up the driver's key in this same table.
    qryMotoristasLocal.Fechar();
    qryMotoristasLocal.Abrir();
    for (qryMotoristasLocal.Primeiro(); !qryMotoristasLocal.Eof(); qryMotoristasLocal.Proximo()) {
      auto& q = qryMotoristasLocal;
      linha(Inteiro(q.ValorCampo("CODIGO")), Texto(q.ValorCampo("CHAVEESTRANGEIRA")), Texto(q.ValorCampo("DESCRICAO")));
      cdsGrade.DefinirValor("RFID", Texto(q.ValorCampo("RFID")));
      cdsGrade.Gravar();
    }
  } else if ((tipo->Tipo == 1 && o->TipoTelemetriaMotorista == 1) || tipo->Tipo == 2 || tipo->Tipo == 3) {
    // The operation's grouping records of the kind: its drivers ("02") or one of its groupings.
    auto& q = qryDadosIntegracao;
    q.Fechar();
    // Kind 1 asks for "02", kind 2 for "03" and kind 3 for "04", the same identifiers the
    // constructor reads for each operation. Drivers come this way only when
    // TipoTelemetriaMotorista is 1; with 0 the branch above takes them from the company's own
    // list.
    q.DefinirParametro("IDENTIFICADOR", std::string(tipo->Tipo == 1 ? "02" : tipo->Tipo == 2 ? "03" : "04"));
    q.DefinirParametro("CODIGO_OPERACAO", o->Codigo);
    q.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    q.Abrir();
    for (q.Primeiro(); !q.Eof(); q.Proximo()) {
      linha(Inteiro(q.ValorCampo("CODIGO")), Texto(q.ValorCampo("IDENTIFICADOR")), Texto(q.ValorCampo("DESCRICAO")));
      cdsGrade.Gravar();
    }
    q.Fechar();
  }
  if (cdsGrade.Vazia()) {
    if (avisar) Mensagem("Nenhuma informação encontrada com o filtro definido!", this);
    return;
  }
  // The grid opens sorted by ascending identifier. The title click compares this index name, so
  // the first click on that title gives the descending order.
  cdsGrade.DefinirIndice("idxIdentificadorAsc");
  cdsGrade.Primeiro();
  modeloGrade_->Recarregar();
}

void TfrmRelatorioAlarmes::btnFiltrarClick() {
  // An empty grid with a filter on may still have rows behind the filter, so only an empty grid
  // without one is reported as having nothing to filter.
  if (cdsGrade.Vazia() && !cdsGrade.Filtrado()) {
    Mensagem("Não existem dados para serem filtrados!", this);
    return;
  }
  const std::string texto = edtBusca->text().toStdString();
  cdsGrade.DefinirFiltrado(false);
  // An empty search shows all rows again and keeps the marked entries, while a search with text
  // drops them just below. That way no entry made before the search is left behind on a row it
  // hides.
  if (texto.empty()) {
    modeloGrade_->Recarregar();
    return;
  }
  FListaVeiculos->Clear();
  datasVinculo_.clear();
  // The text is matched literally: quoted, never joined as typed.
  const std::string p = tabelas::CitarContem(texto);
  cdsGrade.DefinirFiltro("PLACA LIKE " + p + " OR IDENTIFICADOR LIKE " + p + " OR DESCRICAO LIKE " + p);
  cdsGrade.DefinirFiltrado(true);
  modeloGrade_->Recarregar();
  if (cdsGrade.Vazia()) Mensagem("Nenhuma informação encontrada com o filtro definido!", this);
}

// Makes a list entry from a grid row, given with a zero-based number. Rows are read by number, so
// the current record is not needed. No dates are set here: for this tab MontarRelatorio gives all
// entries the period on screen at the moment of printing.
void TfrmRelatorioAlarmes::AdicionarEntrada(int linha) {
  const TOperacaoCombo* o = Operacao();
  const TTipoRelatorio* tipo = Tipo();
  if (!o || !tipo) return;
  auto v = [&](const char* campo) { return cdsGrade.ValorNaLinha(linha + 1, cdsGrade.IndiceCampo(campo)); };
  auto& e = FListaVeiculos->Add();
  e.CodigoVeiculo = Inteiro(v("CODIGO"));
  e.Descricao = Texto(v("DESCRICAO"));
  e.Identificador = Texto(v("IDENTIFICADOR"));
  // A plain cast, so the numbers 0 to 3 given to the kinds in cbxOperacoesChange must agree with
  // the values of TipoRelatorioAlarmes.
  e.TipoRelatorio = static_cast<sdb::TipoRelatorioAlarmes>(tipo->Tipo);
  e.Placa = tipo->Tipo == 0 ? Texto(v("PLACA")) : std::string();
  e.RFID = tipo->Tipo == 1 && o->RFID ? Texto(v("RFID")) : std::string();
  // Both base classes have a field of this name; each is set, since a reader of the entry may look
  // at either one.
  e.TVeiculosPeriodo::CodigoOperacao = o->Codigo;
  e.TVeiculos::CodigoOperacao = o->Codigo;
  e.TempoParada = o->TempoParada;
  e.OperadorPadrao = o->Operador;
  e.TempoLigarTrajeto = o->LigacaoTrajeto;
  e.CodigoPeriodoVisita = crbPeriodoVisita->isChecked() ? PeriodoVisitaEscolhido() : -1;
  e.PorPeriodo = false;
}

void TfrmRelatorioAlarmes::grdListaGradeCellClick(int linha, int coluna) {
  if (coluna != 0 || cdsGrade.Vazia() || linha < 0 || linha >= cdsGrade.QuantidadeRegistros()) return;
  const std::string id = Texto(cdsGrade.ValorNaLinha(linha + 1, cdsGrade.IndiceCampo("IDENTIFICADOR")));
  // The click toggles: an entry that exists is removed, else one is added. After a removal the
  // period combo follows the operation of the last entry left, or shows the periods of all
  // operations when none is left. Refilling the combo also sets its choice back to the first
  // period.
  if (const int i = EntradaPorIdentificador(id); i >= 0) {
    RemoverEntrada(i);
    if (FListaVeiculos->GetCount() > 0)
      CarregarPeriodosOperacao(
          FListaVeiculos->GetItems(FListaVeiculos->GetCount() - 1)->TVeiculosPeriodo::CodigoOperacao);
    else
      CarregarPeriodosVisita();
  } else {
    AdicionarEntrada(linha);
    if (const TOperacaoCombo* o = Operacao()) CarregarPeriodosOperacao(o->Codigo);
  }
  // Nothing in the table changed, only the list behind the marks, so a repaint is enough and the
  // model is not reloaded.
  grdListaGrade->viewport()->update();
  grdAlarmesSelecao->viewport()->update();
}

void TfrmRelatorioAlarmes::grdListaGradeTitleClick(int coluna) {
  const QString campo = modeloGrade_->Campo(coluna);
  // The two text columns switch between their ascending and descending index; coming from another
  // column, the ascending one is used first.
  if (campo == "DESCRICAO")
    cdsGrade.DefinirIndice(cdsGrade.Indice() == "idxDescricaoAsc" ? "idxDescricaoDesc" : "idxDescricaoAsc");
  else if (campo == "IDENTIFICADOR")
    cdsGrade.DefinirIndice(cdsGrade.Indice() == "idxIdentificadorAsc" ? "idxIdentificadorDesc" : "idxIdentificadorAsc");
  else if (campo == "SELECIONADO") {
    // With as many entries as rows, all are taken as marked and the click unmarks them: 12 of 12
    // leaves none, 5 of 12 leaves 12. The list is emptied before the rows are added, so the 5 are
    // not entered twice.
    const int n = cdsGrade.QuantidadeRegistros();
    const bool todos = FListaVeiculos->GetCount() == n;
    FListaVeiculos->Clear();
    datasVinculo_.clear();
    if (!todos)
      for (int i = 0; i < n; ++i) AdicionarEntrada(i);
  }
  cdsGrade.Primeiro();
  modeloGrade_->Recarregar();
}

void TfrmRelatorioAlarmes::grdAlarmesSelecaoCellClick(int linha, int coluna) {
  // The column is checked by its field name, since its position depends on what the query returns.
  if (modeloAlarmes_->Campo(coluna) != "SELECIONADO" || linha < 0 || linha >= qryAlarmesSelecao.QuantidadeRegistros())
    return;
  const Valor id = qryAlarmesSelecao.ValorNaLinha(linha + 1, qryAlarmesSelecao.IndiceCampo("IDENTIFICADOR"));
  // Localizar leaves the table on the row it finds, and Excluir then removes that row. Nothing may
  // move the table between the two calls.
  if (cdsAlarmesSelecionados.Localizar("IDENTIFICADOREVENTO", {id})) {
    cdsAlarmesSelecionados.Excluir();
  } else {
    cdsAlarmesSelecionados.Acrescentar();
    cdsAlarmesSelecionados.DefinirValor("IDENTIFICADOREVENTO", id);
    cdsAlarmesSelecionados.Gravar();
  }
  grdAlarmesSelecao->viewport()->update();
}

void TfrmRelatorioAlarmes::grdAlarmesSelecaoTitleClick(int coluna) {
  if (!qryAlarmesSelecao.Ativa()) return;
  if (modeloAlarmes_->Campo(coluna) == "SELECIONADO") {
    cdsAlarmesSelecionados.Fechar();
    cdsAlarmesSelecionados.CriarLocal(cdsAlarmesSelecionados.Campos());
    // The direction comes from this flag and not from counting marks: after a "mark all", the next
    // click unmarks, even if the user changed single marks in between. The table is emptied first
    // in both cases, so marking all cannot leave an alarm in it twice.
    FTodosAlarmesMarcados = !FTodosAlarmesMarcados;
    if (FTodosAlarmesMarcados)
      for (qryAlarmesSelecao.Primeiro(); !qryAlarmesSelecao.Eof(); qryAlarmesSelecao.Proximo()) {
        cdsAlarmesSelecionados.Acrescentar();
        cdsAlarmesSelecionados.DefinirValor("IDENTIFICADOREVENTO", qryAlarmesSelecao.ValorCampo("IDENTIFICADOR"));
        cdsAlarmesSelecionados.Gravar();
      }
  } else {
    modeloAlarmes_->OrdenarPeloTitulo(coluna);
  }
  qryAlarmesSelecao.Primeiro();
  grdAlarmesSelecao->viewport()->update();
}

// ---- period ----------------------------------------------------------------------------------

void TfrmRelatorioAlarmes::PreencherPeriodos() {
  {
    // Fills the combo with the periods the query's current filter lets through and chooses the
    // first. The signals are held back while the items change, and the call after this block
    // brings the hours in line with the new choice once.
    const QSignalBlocker b(cbxPeriodoVisita);
    cbxPeriodoVisita->clear();
    if (qryPeriodoVisita.Ativa())
      for (qryPeriodoVisita.Primeiro(); !qryPeriodoVisita.Eof(); qryPeriodoVisita.Proximo())
        cbxPeriodoVisita->addItem(
            QString::fromStdString(ra::PrimeirosCaracteres(Texto(qryPeriodoVisita.ValorCampo("OPERACAO")), 14) + " - " +
                                   Texto(qryPeriodoVisita.ValorCampo("DESCRICAO"))),
            Inteiro(qryPeriodoVisita.ValorCampo("CODIGO")));
    cbxPeriodoVisita->setCurrentIndex(cbxPeriodoVisita->count() > 0 ? 0 : -1);
  }
  edtDataVisitaChange();
}

void TfrmRelatorioAlarmes::CarregarPeriodosVisita() {
  // Shows the periods of all the operations. The query is opened only once; later calls just lift
  // the filter and read the rows already there.
  qryPeriodoVisita.DefinirFiltrado(false);
  if (!qryPeriodoVisita.Ativa()) {
    qryPeriodoVisita.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryPeriodoVisita.Abrir();
    qryPeriodoVisita.OrdenarPor("OPERACAO");
  }
  PreencherPeriodos();
}

void TfrmRelatorioAlarmes::CarregarPeriodosOperacao(int32_t operacao) {
  // The opening has to come before the filter, because CarregarPeriodosVisita switches filtering
  // off.
  if (!qryPeriodoVisita.Ativa()) CarregarPeriodosVisita();
  qryPeriodoVisita.DefinirFiltro(fmt::format("CODIGOOPERACOES = {}", operacao));
  qryPeriodoVisita.DefinirFiltrado(true);
  PreencherPeriodos();
}

void TfrmRelatorioAlarmes::edtDataVisitaChange() {
  if (!criado_) return;
  // Runs at each key typed in the date. The entry is updated only when the text reads as a date,
  // so half-typed input leaves it as it was.
  if (ra::LerDataHora(Txt(edtDataVisita))) AplicarPeriodoDia();
  const int32_t codigo = PeriodoVisitaEscolhido();
  if (codigo >= 0 && qryPeriodoVisita.Ativa() && qryPeriodoVisita.Localizar("CODIGO", {Valor(codigo)})) {
    // The period keeps its start and its duration, and the two hour texts are worked out from
    // them. Only the first five characters fit the "99:99" mask, so a text such as 08:30:00 goes
    // in as 08:30.
    const auto [ini, fim] = relatorios::HorasPeriodoVisita(Decimal(qryPeriodoVisita.ValorCampo("INICIO")),
                                                           Decimal(qryPeriodoVisita.ValorCampo("DURACAO")));
    edtHoraInicioVisita->setText(QString::fromStdString(ini).left(5));
    edtHoraTerminoVisita->setText(QString::fromStdString(fim).left(5));
  }
  // Links loaded for the former day or hours no longer match the fields, so they are dropped and
  // the user has to load them again.
  LimparVinculacoes();
}

void TfrmRelatorioAlarmes::crbPeriodoVisitaClick() {
  if (!criado_) return;
  // Only the fields of the active period can be edited. The other group keeps its texts, so
  // switching back brings the former values.
  const bool dia = crbPeriodoVisita->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{edtDataVisita, cbxPeriodoVisita, edtHoraInicioVisita, edtHoraTerminoVisita})
    w->setEnabled(dia);
  for (QWidget* w : std::initializer_list<QWidget*>{edtDataInicial, edtHoraInicial, edtDataFinal, edtHoraFinal})
    w->setEnabled(!dia);
  if (dia)
    AplicarPeriodoDia();
  else
    AplicarPeriodoDatas();
  LimparVinculacoes();
}

void TfrmRelatorioAlarmes::AplicarPeriodoDatas() {
  // Changes only the entry of the grid's current record, if that row is marked; other entries are
  // left alone. MontarRelatorio sets the visit period and the dates of all entries again before it
  // asks the server.
  if (!cdsGrade.Ativa() || cdsGrade.NumeroRegistro() <= 0) return;
  const int i = EntradaPorIdentificador(Texto(cdsGrade.ValorCampo("IDENTIFICADOR")));
  if (i < 0) return;
  auto* e = FListaVeiculos->GetItems(i);
  e->PorPeriodo = true;
  e->CodigoPeriodoVisita = -1;
  e->GetRegioes().Clear();
}

void TfrmRelatorioAlarmes::AplicarPeriodoDia() {
  if (!cdsGrade.Ativa() || cdsGrade.NumeroRegistro() <= 0) return;
  const int i = EntradaPorIdentificador(Texto(cdsGrade.ValorCampo("IDENTIFICADOR")));
  if (i < 0) return;
  auto* e = FListaVeiculos->GetItems(i);
  e->PorPeriodo = crbPeriodoVisita->isChecked();
  e->CodigoPeriodoVisita = PeriodoVisitaEscolhido();
  grdAlarmesSelecao->viewport()->update();
}

void TfrmRelatorioAlarmes::edtHoraInicialExit(QLineEdit* campo) {
  const std::string t = Txt(campo);
  // The mask leaves blanks out of the text, so five characters mean a fully typed hour, as 25:70.
  // Only that is checked and reported; a shorter text passes here and is caught when the report is
  // asked for.
  if (t.size() == 5 && !ra::LerHora(t)) {
    Mensagem("A hora informada é uma hora inválida", this);
    campo->setFocus();
    LimparVinculacoes();
    return;
  }
  // Both hours have the form hh:mm, so comparing them as text gives their order in time. With the
  // same day, 14:30 against 13:00 is out of order, and the final hour is replaced by one worked
  // out from 14:30. On different days any pair of hours is accepted.
  if (Txt(edtDataInicial) == Txt(edtDataFinal) && Txt(edtHoraInicial) >= Txt(edtHoraFinal) &&
      ra::LerHora(Txt(edtHoraInicial)))
    edtHoraFinal->setText(QString::fromStdString(relatorios::MaisUmaHora(Txt(edtHoraInicial))));
  AplicarPeriodoDatas();
  LimparVinculacoes();
}

// Returns true when there is an error, after showing it and moving the focus to the field; false
// means the printing may go on. The single-day period is not checked here: MontarRelatorio refuses
// dates and hours it cannot read.
bool TfrmRelatorioAlarmes::ValidarDataPeriodo() {
  if (!crbPeriodoDatas->isChecked()) return false;
  const auto f = ra::ValidarDataPeriodo(Txt(edtDataInicial), Txt(edtHoraInicial), Txt(edtDataFinal), Txt(edtHoraFinal));
  if (!f) return false;
  Mensagem(QString::fromStdString(f->Mensagem), this);
  switch (f->Campo) {
    case ra::CampoPeriodo::DataInicial: edtDataInicial->setFocus(); break;
    case ra::CampoPeriodo::HoraInicial: edtHoraInicial->setFocus(); break;
    case ra::CampoPeriodo::DataFinal: edtDataFinal->setFocus(); break;
    case ra::CampoPeriodo::HoraFinal: edtHoraFinal->setFocus(); break;
    case ra::CampoPeriodo::Nenhum: break;
  }
  return true;
}

// Here true means all is well, the opposite sense of ValidarDataPeriodo, so take care when
// combining the two.
bool TfrmRelatorioAlarmes::ValidarSelecao() {
  if (FListaVeiculos->GetCount() == 0) {
    Mensagem("É necessário escolher um item da Grade!", this);
    return false;
  }
  if (cdsAlarmesSelecionados.Vazia()) {
    Mensagem("Selecione pelo menos um alarme para visualizar o relatório", this);
    return false;
  }
  return true;
}

void TfrmRelatorioAlarmes::btnImprimirClick() {
  if (ValidarDataPeriodo()) return;
  if (ValidarSelecao()) MontarRelatorio();
}

// ---- links -----------------------------------------------------------------------------------

// The link tables back to their empty shape, each grid on a new model of it: a model made over
// the columns of an earlier load must not see the next one.
void TfrmRelatorioAlarmes::EsvaziarVinculos() {
  // The order is detach the grids, destroy the models, then reshape the tables. A model still
  // alive during the reshaping would refer to columns that are gone.
  grdPai->setModel(nullptr);
  grdFilho->setModel(nullptr);
  modeloPai_.reset();
  modeloFilho_.reset();
  TabelaVinculoVazia(cdsPai_);
  TabelaVinculoVazia(cdsFilho_);
  modeloPai_ = std::make_unique<ModeloTabela>(cdsPai_);
  grdPai->setModel(modeloPai_.get());
  modeloFilho_ = std::make_unique<ModeloTabela>(cdsFilho_);
  grdFilho->setModel(modeloFilho_.get());
}

void TfrmRelatorioAlarmes::CarregarVinculacoes() {
  vinculacoes_.clear();
  EsvaziarVinculos();
  const TOperacaoCombo* o = Operacao();
  try {
    if (o) {
      qryVinculacoes.Fechar();
      qryVinculacoes.DefinirParametro("CODIGO_OPERACAO", o->Codigo);
      qryVinculacoes.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      qryVinculacoes.Abrir();
      qryVinculacoes.OrdenarPor("DESCRICAO");
      // vinculacoes_ is filled in the order of DESCRICAO, and the combo further down walks the
      // same sorted query, so that both share their positions as Vinculacao() expects.
      for (qryVinculacoes.Primeiro(); !qryVinculacoes.Eof(); qryVinculacoes.Proximo()) {
        TVinculacaoCombo v;
        v.Codigo = Inteiro(qryVinculacoes.ValorCampo("CODIGO"));
        v.CodigoTabelaPai = Inteiro(qryVinculacoes.ValorCampo("CODIGO_TABELA_PAI"));
        v.CodigoTabelaFilho = Inteiro(qryVinculacoes.ValorCampo("CODIGO_TABELA_FILHO"));
        v.DescricaoTabelaPai = Texto(qryVinculacoes.ValorCampo("DESCRICAO_TABELA_PAI"));
        v.DescricaoTabelaFilho = Texto(qryVinculacoes.ValorCampo("DESCRICAO_TABELA_FILHO"));
        vinculacoes_.push_back(v);
      }
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioAlarmes.CarregarVinculacoes", false);
  }
  {
    const QSignalBlocker b(cbxVinculacao);
    cbxVinculacao->clear();
    if (qryVinculacoes.Ativa())
      for (qryVinculacoes.Primeiro(); !qryVinculacoes.Eof(); qryVinculacoes.Proximo())
        cbxVinculacao->addItem(QString::fromStdString(Texto(qryVinculacoes.ValorCampo("DESCRICAO"))));
    cbxVinculacao->setCurrentIndex(vinculacoes_.empty() ? -1 : 0);
  }
  qryVinculacoes.Fechar();
  // Called by hand because the combo's signals were blocked; it sets the two labels, also when no
  // link was found.
  cbxVinculacaoChange();
}

void TfrmRelatorioAlarmes::cbxVinculacaoChange() {
  EsvaziarVinculos();
  // The entries belong to the link only while the links tab is open. On the standard tab they come
  // from the main grid and must outlive a reload of the links.
  if (pgcRelatorios->currentIndex() == 1) {
    FListaVeiculos->Clear();
    datasVinculo_.clear();
  }
  const TVinculacaoCombo* v = Vinculacao();
  lblPai->setText(v ? NomeTabela(v->DescricaoTabelaPai) : QString("Pai"));
  lblFilho->setText(v ? NomeTabela(v->DescricaoTabelaFilho) : QString("Filho"));
}

void TfrmRelatorioAlarmes::btnVinculacaoClick() {
  const TVinculacaoCombo* v = Vinculacao();
  if (!v) {
    Mensagem("Não há Vinculações associadas a esta Operação!", this);
    return;
  }
  // While this is set, cdsPaiAfterScroll does nothing, so moving through the parents during the
  // load does not filter the children.
  FCarregandoVinculacao = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Undoes the cursor and the flag however the method ends. If an error left the flag set, clicks
  // on a parent would no longer filter its children.
  struct Restaurar {
    bool& carregando;
    ~Restaurar() {
      QApplication::restoreOverrideCursor();
      carregando = false;
    }
  } restaurar{FCarregandoVinculacao};
  const bool dia = crbPeriodoVisita->isChecked();
  const auto ini = ra::LerDataHora(dia ? Txt(edtDataVisita) + " " + Txt(edtHoraInicioVisita)
                                       : Txt(edtDataInicial) + " " + Txt(edtHoraInicial));
  const auto fim = ra::LerDataHora(dia ? Txt(edtDataVisita) + " " + Txt(edtHoraTerminoVisita)
                                       : Txt(edtDataFinal) + " " + Txt(edtHoraFinal));
  EsvaziarVinculos();
  FListaVeiculos->Clear();
  datasVinculo_.clear();
  grdPai->setModel(nullptr);
  grdFilho->setModel(nullptr);
  // No model watches the tables while they get their new columns.
  modeloPai_.reset();
  modeloFilho_.reset();
  // If either end of the period cannot be read, the load is skipped and both grids come back empty
  // with new models, so the handlers still find a model to work with.
  if (ini && fim) {
    TServicosDesverticalizacao s;
    s.Db = dm_.RemoteAdapterDB();
    s.Log = &dm_.Log();
    s.SqlDinamico = [this](const std::string& pedido) { return dm_.ServidorDB().DesverticalizacaoSqlDinamico(pedido); };
    Desverticalizar(s, true, cdsPai_, cdsFilho_, v->Codigo, *ini, *fim, grdPai->width(), grdFilho->width());
  }
  modeloPai_ = std::make_unique<ModeloTabela>(cdsPai_);
  grdPai->setModel(modeloPai_.get());
  modeloPai_->ConfigurarColunas(*grdPai);
  modeloFilho_ = std::make_unique<ModeloTabela>(cdsFilho_);
  grdFilho->setModel(modeloFilho_.get());
  modeloFilho_->ConfigurarColunas(*grdFilho);
  // Dragging columns is allowed from the first load on; the handler connected in the constructor
  // keeps the mark column in its place.
  grdPai->horizontalHeader()->setSectionsMovable(true);
  grdFilho->horizontalHeader()->setSectionsMovable(true);
  cdsPai_.Ultimo();
  cdsPai_.Primeiro();
}

void TfrmRelatorioAlarmes::cdsPaiAfterScroll() {
  // Filters the child table to the current parent. The handlers that move cdsPai_ call this
  // themselves after the move. It does nothing when there is no parent, during a load, or when the
  // table has no COD column because nothing is loaded.
  if (cdsPai_.Vazia() || FCarregandoVinculacao || cdsPai_.IndiceCampo("COD") < 0) return;
  const Valor& cod = cdsPai_.ValorCampo("COD");
  if (cod.Nulo()) return;
  FCodigoPai = cod;
  // A number as it is; a text quoted (its quotes doubled), never joined as read.
  const std::string valor = cod.EInteiro() ? std::to_string(cod.ComoInteiro()) : tabelas::Citar(cod.ComoTexto());
  // Kept apart from the table's filter so that FiltrarPaiFilho can add a search to it. For the
  // parent with code 42 it reads CODIGO_PAI = 42.
  FFiltroFilhos = "CODIGO_PAI = " + valor;
  cdsFilho_.DefinirFiltro(FFiltroFilhos);
  cdsFilho_.DefinirFiltrado(true);
  modeloFilho_->Recarregar();
  grdPai->viewport()->update();
}

void TfrmRelatorioAlarmes::FiltrarPaiFilho(bool pai) {
  tabelas::Tabela& t = pai ? cdsPai_ : cdsFilho_;
  // At most one column means the table is in its empty shape, and a filter on DESCRICAO would name
  // a column that is not there.
  if (t.Campos().size() <= 1 || t.IndiceCampo("DESCRICAO") < 0) return;
  const std::string texto = (pai ? edtFiltroPai : edtFiltroFilho)->text().toStdString();
  const bool vazio = QString::fromStdString(texto).trimmed().isEmpty();
  const std::string padrao = "DESCRICAO LIKE " + tabelas::CitarContem(texto);
  if (pai) {
    t.DefinirFiltro(vazio ? std::string() : padrao);
    t.DefinirFiltrado(!vazio);
    modeloPai_->Recarregar();
  } else {
    // The child search is joined to the parent's condition, as in CODIGO_PAI = 42 AND DESCRICAO
    // LIKE followed by the quoted text, so typing does not bring in children of other parents. An
    // empty search goes back to the parent's condition alone, and filtering is off when that is
    // empty too.
    t.DefinirFiltro(vazio ? FFiltroFilhos : (FFiltroFilhos.empty() ? padrao : FFiltroFilhos + " AND " + padrao));
    t.DefinirFiltrado(!t.Filtro().empty());
    modeloFilho_->Recarregar();
  }
}

void TfrmRelatorioAlarmes::AdicionarEntradaVinculacao() {
  // Makes an entry from the current record of cdsFilho_, so the caller must be on the right child.
  // Unlike the main grid's entries, it gets its period at once, from the fields as they stand when
  // the child is marked.
  const TOperacaoCombo* o = Operacao();
  if (!o) return;
  auto& e = FListaVeiculos->Add();
  e.CodigoVeiculo = Inteiro(cdsFilho_.ValorCampo("CODIGO_FILHO"));
  const std::string retorno = Texto(cdsFilho_.ValorCampo("CAMPO_RETORNO"));
  e.Identificador = retorno;
  // If the child is one of the company's drivers, the driver's key replaces the returned field as
  // identifier. This is why link entries are looked up by code and not by identifier.
  if (qryMotoristasLocal.Ativa() && qryMotoristasLocal.Localizar("CODIGO", {Valor(e.CodigoVeiculo)}))
    e.Identificador = Texto(qryMotoristasLocal.ValorCampo("CHAVEESTRANGEIRA"));
  e.RFID = o->RFID ? retorno : std::string();
  e.Descricao = cdsFilho_.IndiceCampo("DESCRICAO") >= 0 ? Texto(cdsFilho_.ValorCampo("DESCRICAO")) : retorno;
  e.TVeiculosPeriodo::CodigoOperacao = o->Codigo;
  e.TVeiculos::CodigoOperacao = o->Codigo;
  e.TempoParada = o->TempoParada;
  e.OperadorPadrao = o->Operador;
  e.TempoLigarTrajeto = o->LigacaoTrajeto;
  // Entries from the links are sent as drivers whatever the link's child table is called; the
  // print step separately uses the Vinculacao layout for this tab.
  e.TipoRelatorio = sdb::TipoRelatorioAlarmes_Motorista;
  const bool dia = crbPeriodoVisita->isChecked();
  e.CodigoPeriodoVisita = dia ? PeriodoVisitaEscolhido() : -1;
  const auto hora = [](const std::string& h) { return ra::LerHora(h).value_or(0); };
  const auto data = ra::LerDataHora(dia ? Txt(edtDataVisita) : Txt(edtDataInicial)).value_or(0);
  const auto dataFim = ra::LerDataHora(dia ? Txt(edtDataVisita) : Txt(edtDataFinal)).value_or(0);
  e.DataHoraInicial = data + hora(Txt(dia ? edtHoraInicioVisita : edtHoraInicial));
  e.DataHoraFinal = dataFim + hora(Txt(dia ? edtHoraTerminoVisita : edtHoraFinal));
  // Dates count in days, so adding 1 is one day. For the day mode with 22:00 to 06:00, the end
  // would lie 16 hours before the start, and it moves to 06:00 of the next day. Equal hours give a
  // full day.
  if (e.DataHoraFinal <= e.DataHoraInicial) e.DataHoraFinal += 1;
  // This child's own link dates: its entry's period is cut by them when the report is built.
  datasVinculo_[e.CodigoVeiculo] = {Decimal(cdsFilho_.ValorCampo("DATA_VINCULACAO")),
                                    Decimal(cdsFilho_.ValorCampo("DATA_DESVINCULACAO"))};
}

void TfrmRelatorioAlarmes::MarcarFilho(const std::string& valor) {
  // Writes the mark in the current child row and brings the entry list in line with it. An "F" for
  // a child without an entry changes only the mark.
  cdsFilho_.Editar();
  cdsFilho_.DefinirValor("SELECIONADO", Valor(valor));
  cdsFilho_.Gravar();
  // Looked up by the child's record: the identifier may have become the driver's key.
  const int i = EntradaPorCodigo(Inteiro(cdsFilho_.ValorCampo("CODIGO_FILHO")));
  if (i >= 0)
    RemoverEntrada(i);
  else if (valor == "T")
    AdicionarEntradaVinculacao();
}

void TfrmRelatorioAlarmes::grdPaiCellClick(int linha, int coluna) {
  if (coluna != 0 || cdsPai_.Vazia() || cdsPai_.IndiceCampo("COD") < 0 || linha < 0 ||
      linha >= cdsPai_.QuantidadeRegistros())
    return;
  // The parent has to be current and the child filter set before the loop below, which walks the
  // filtered children. Setting the filter again also lifts a search typed for the children, so
  // those it hid are reached too. The loop changes SELECIONADO alone, which the filter does not
  // use, so no row drops out on the way.
  cdsPai_.IrParaRegistro(linha + 1);
  cdsPaiAfterScroll();
  const std::string novo = Texto(cdsPai_.ValorCampo("SELECIONADO")) == "T" ? "F" : "T";
  cdsPai_.Editar();
  cdsPai_.DefinirValor("SELECIONADO", Valor(novo));
  cdsPai_.Gravar();
  for (cdsFilho_.Primeiro(); !cdsFilho_.Eof(); cdsFilho_.Proximo()) {
    const bool tinha = EntradaPorCodigo(Inteiro(cdsFilho_.ValorCampo("CODIGO_FILHO"))) >= 0;
    // The child follows its parent: an entry it had goes, a newly marked child gets one.
    if (tinha || novo == "T")
      MarcarFilho(novo);
    else {
      cdsFilho_.Editar();
      cdsFilho_.DefinirValor("SELECIONADO", Valor(novo));
      cdsFilho_.Gravar();
    }
  }
  cdsFilho_.Primeiro();
  // The flag is taken from the first child, so that the next click on the child title turns the
  // marks the other way.
  FTodosFilhosMarcados = !cdsFilho_.Vazia() && Texto(cdsFilho_.ValorCampo("SELECIONADO")) == "T";
  modeloPai_->Recarregar();
  modeloFilho_->Recarregar();
}

void TfrmRelatorioAlarmes::grdFilhoCellClick(int linha, int coluna) {
  if (coluna != 0 || cdsFilho_.Vazia() || cdsFilho_.IndiceCampo("CODIGO_FILHO") < 0 || linha < 0 ||
      linha >= cdsFilho_.QuantidadeRegistros())
    return;
  cdsFilho_.IrParaRegistro(linha + 1);
  const std::string novo = Texto(cdsFilho_.ValorCampo("SELECIONADO")) == "T" ? "F" : "T";
  FTodosFilhosMarcados = novo == "T";
  MarcarFilho(novo);
  // Marking a child marks its current parent as well. Unmarking one leaves the parent marked,
  // since other children may still be chosen.
  if (novo == "T" && !cdsPai_.Vazia() && cdsPai_.NumeroRegistro() > 0) {
    cdsPai_.Editar();
    cdsPai_.DefinirValor("SELECIONADO", Valor(std::string("T")));
    cdsPai_.Gravar();
  }
  modeloFilho_->Recarregar();
  grdPai->viewport()->update();
}

// In every case after a title click of a link grid: the drag mark cleared and both grids shown
// again.
void TfrmRelatorioAlarmes::TerminarTituloVinculo() {
  FColunaMovida = false;
  modeloPai_->Recarregar();
  modeloFilho_->Recarregar();
}

void TfrmRelatorioAlarmes::grdPaiTitleClick(int coluna) {
  // Declared before the first return so that it runs on every way out. That is how the drag mark
  // is used up: the click that ends a drag is ignored, and the next one works again.
  const AoSair fim{[this] { TerminarTituloVinculo(); }};
  if (FColunaMovida || modeloPai_->Campo(coluna) != "SELECIONADO" || cdsPai_.IndiceCampo("COD") < 0) return;
  // Before marking all, the list is emptied so that children already entered do not count as
  // existing entries in MarcarFilho, which would remove them.
  if (!FTodosPaisMarcados) {
    FListaVeiculos->Clear();
    datasVinculo_.clear();
  }
  const std::string valor = FTodosPaisMarcados ? "F" : "T";
  for (cdsPai_.Primeiro(); !cdsPai_.Eof(); cdsPai_.Proximo()) {
    cdsPai_.Editar();
    cdsPai_.DefinirValor("SELECIONADO", Valor(valor));
    cdsPai_.Gravar();
    // Must follow each step to the next parent: the inner loop sees only the children the filter
    // lets through, and without this call it would go over the former parent's children again.
    cdsPaiAfterScroll();
    for (cdsFilho_.Primeiro(); !cdsFilho_.Eof(); cdsFilho_.Proximo()) MarcarFilho(valor);
  }
  FTodosPaisMarcados = !FTodosPaisMarcados;
  // The loop ends past the last parent, so the first is made current again and the child grid
  // shows its children.
  cdsPai_.Primeiro();
  cdsPaiAfterScroll();
}

void TfrmRelatorioAlarmes::grdFilhoTitleClick(int coluna) {
  const AoSair fim{[this] { TerminarTituloVinculo(); }};
  if (FColunaMovida || modeloFilho_->Campo(coluna) != "SELECIONADO" || cdsFilho_.IndiceCampo("CODIGO_FILHO") < 0)
    return;
  const std::string valor = FTodosFilhosMarcados ? "F" : "T";
  for (cdsFilho_.Primeiro(); !cdsFilho_.Eof(); cdsFilho_.Proximo()) MarcarFilho(valor);
  FTodosFilhosMarcados = !FTodosFilhosMarcados;
  // The current parent takes the same mark as its children, so the two grids agree after the
  // click.
  if (!cdsPai_.Vazia() && cdsPai_.NumeroRegistro() > 0 && !cdsFilho_.Vazia()) {
    cdsPai_.Editar();
    cdsPai_.DefinirValor("SELECIONADO", Valor(valor));
    cdsPai_.Gravar();
  }
  cdsFilho_.Primeiro();
}

void TfrmRelatorioAlarmes::pgcRelatoriosChange() {
  if (pgcRelatorios->currentIndex() == 1) {
    for (tabelas::Tabela* t : {&cdsPai_, &cdsFilho_}) {
      if (t->IndiceCampo("SELECIONADO") < 0) continue;
      // The filter is lifted so that the children of the other parents are unmarked too, then put
      // back as it was; its text is not touched.
      const bool filtrado = t->Filtrado();
      t->DefinirFiltrado(false);
      for (t->Primeiro(); !t->Eof(); t->Proximo()) {
        t->Editar();
        t->DefinirValor("SELECIONADO", Valor(std::string("F")));
        t->Gravar();
      }
      t->DefinirFiltrado(filtrado);
    }
    FTodosPaisMarcados = FTodosFilhosMarcados = false;
    modeloPai_->Recarregar();
    modeloFilho_->Recarregar();
  }
  // The tab decides how MontarRelatorio treats the entries, so those made on one tab must not
  // reach the other. The main grid reads its marks from this list and needs only a repaint,
  // whereas the link tables had their own marks reset above.
  FListaVeiculos->Clear();
  datasVinculo_.clear();
  grdListaGrade->viewport()->update();
}

void TfrmRelatorioAlarmes::LimparVinculacoes() {
  // Nothing is done while the screen is being built or when no links are loaded. This also keeps
  // each key typed in a date field from rebuilding two empty grids.
  if (!criado_ || cdsPai_.Campos().size() <= 1) return;
  EsvaziarVinculos();
  if (pgcRelatorios->currentIndex() == 1) {
    FListaVeiculos->Clear();
    datasVinculo_.clear();
  }
}

// ---- the report ------------------------------------------------------------------------------

std::vector<ra::TLocal> TfrmRelatorioAlarmes::LocaisOperacao(int32_t operacao) {
  // Collects the operation's references ('R') and then its customers ('C') in one list, telling
  // them apart by Tipo, since codes of the two tables may coincide. The table objects are local,
  // so each call asks the server again.
  std::vector<ra::TLocal> r;
  for (const auto& [nome, tipo] :
       {std::pair{"VisitasVeiculos.ReferenciasOperacao", 'R'}, std::pair{"VisitasVeiculos.ClientesOperacao", 'C'}}) {
    tabelas::Tabela t(nome, dm_.RemoteAdapterRelatorios());
    t.DefinirParametro("CODIGOOPERACOES", operacao);
    t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t.Abrir();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      ra::TLocal l;
      l.Codigo = Inteiro(t.ValorCampo("CODIGO"));
      l.Descricao = Texto(t.ValorCampo("DESCRICAO"));
      l.Raio = Inteiro(t.ValorCampo("RAIO"));
      l.Tipo = tipo;
      // Coordinates are stored as whole millionths of a degree: -23550520 becomes -23.55052.
      l.Latitude = Inteiro(t.ValorCampo("LATITUDE")) / 1e6;
      l.Longitude = Inteiro(t.ValorCampo("LONGITUDE")) / 1e6;
      r.push_back(std::move(l));
    }
  }
  return r;
}

void TfrmRelatorioAlarmes::MontarDadosEstatisticos() {
  FAguarde->SetMensagem("Atualizando dados estatísticos");
  QApplication::processEvents();
  // The stays of the rows that are neither alarms nor events: the rows of this report are all
  // alarms, so the list goes empty, as the route service expects it from this report.
  sdb::ListaDadosPermanencia lista;
  // A failure here is logged and told to the user, but it does not stop the report, which is
  // already built at this point.
  try {
    sdb::TServidorRoterizador_Proxy(dm_.CanalTCP_DB()).InformarTempoPermanencia(&lista);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "MontarDadosEstatisticos", false);
    Mensagem("Não foi possível atualizar os dados estatísticos", this);
  }
  QApplication::processEvents();
}

bool TfrmRelatorioAlarmes::AlarmesTratados() const { return chkAlarmesTratados->isChecked(); }

bool TfrmRelatorioAlarmes::Preview(std::optional<int32_t>& entidade) {
  // Copies montado_.Referencias into a table for the preview window, shows it, and copies the
  // user's marks and the addresses back. Returns false when the user cancels; entidade gets the
  // entity chosen in the window, if there is one.
  cdsReferencia_.DefinirFiltrado(false);
  cdsReferencia_.Fechar();
  cdsReferencia_.CriarLocal(
      {Def("IMPRIMIR", TipoCampo::Texto, 1, "Imp.", 40), Def("SELECIONADO", TipoCampo::Texto, 1, " ", 24),
       Def("REFERENCIA", TipoCampo::Texto, 300, "Alarme", 220), Def("CHEGADA", TipoCampo::DataHora, 0, "Chegada", 120),
       Def("SAIDA", TipoCampo::DataHora, 0, "Saída", 120), Def("PERMANENCIA", TipoCampo::Texto, 20, "Permanência", 80),
       Def("ENDERECO", TipoCampo::Texto, 300, "Endereço", 320),
       Def("OBSERVACAO", TipoCampo::Texto, 500, "Observação", 160), Def("STATUS", TipoCampo::Texto, 1, "Status", 0),
       Def("CODIGOVEICULO", TipoCampo::Inteiro, 0, "", 0), Def("CODIGOOPERACAO", TipoCampo::Inteiro, 0, "", 0),
       Def("CODIGOEVENTO", TipoCampo::Inteiro, 0, "", 0), Def("CODIGOREFERENCIA", TipoCampo::Inteiro, 0, "", 0),
       Def("LATITUDE", TipoCampo::Inteiro, 0, "", 0), Def("LONGITUDE", TipoCampo::Inteiro, 0, "", 0),
       Def("RAIO", TipoCampo::Inteiro, 0, "", 0), Def("TIPO", TipoCampo::Texto, 1, "", 0),
       Def("GEOREFERENCIADO", TipoCampo::Texto, 1, "", 0), Def("ORDEM", TipoCampo::Inteiro, 0, "", 0)});
  for (size_t i = 0; i < montado_.Referencias.size(); ++i) {
    const auto& r = montado_.Referencias[i];
    cdsReferencia_.Acrescentar();
    cdsReferencia_.DefinirValor("IMPRIMIR", Valor(std::string("F")));
    cdsReferencia_.DefinirValor("SELECIONADO", Valor(std::string()));
    cdsReferencia_.DefinirValor("REFERENCIA", r.Referencia);
    // A missing time is stored as 0, and the stay is left blank unless both times are known.
    cdsReferencia_.DefinirValor("CHEGADA", r.Chegada.value_or(0));
    cdsReferencia_.DefinirValor("SAIDA", r.Saida.value_or(0));
    cdsReferencia_.DefinirValor("PERMANENCIA",
                                r.Chegada && r.Saida ? ra::TextoPermanencia(*r.Chegada, *r.Saida) : std::string());
    cdsReferencia_.DefinirValor("ENDERECO", r.Endereco);
    cdsReferencia_.DefinirValor("OBSERVACAO", r.Observacao);
    cdsReferencia_.DefinirValor("STATUS", r.Status);
    cdsReferencia_.DefinirValor("CODIGOVEICULO", r.CodigoVeiculo);
    cdsReferencia_.DefinirValor("CODIGOOPERACAO", r.CodigoOperacao);
    cdsReferencia_.DefinirValor("CODIGOEVENTO", static_cast<long long>(r.CodigoReferencia));
    cdsReferencia_.DefinirValor("CODIGOREFERENCIA", static_cast<long long>(r.CodigoReferencia));
    cdsReferencia_.DefinirValor("LATITUDE", r.Latitude);
    cdsReferencia_.DefinirValor("LONGITUDE", r.Longitude);
    cdsReferencia_.DefinirValor("RAIO", 0);
    cdsReferencia_.DefinirValor("TIPO", Valor(std::string("A")));
    cdsReferencia_.DefinirValor("GEOREFERENCIADO", Valor(std::string(r.Georreferenciado ? "T" : "F")));
    // The row's index in montado_.Referencias is the way back after the preview: it still finds
    // the right element if the table was sorted in between.
    cdsReferencia_.DefinirValor("ORDEM", static_cast<long long>(i));
    cdsReferencia_.Gravar();
  }
  // Set back before the window opens, so that the choices of an earlier printout do not carry
  // over. MontarRelatorio reads filtroImpressao_ and imprimirSelecionados_ after the preview.
  filtroImpressao_.clear();
  filtroPreview_.clear();
  imprimirSelecionados_ = false;
  TfrmRelatorioPreview p(this, dm_, "frmRelatorioAlarmes", this);
  p.Preparar(cdsReferencia_);
  p.DataHoraInicio = montado_.Veiculos.empty() ? 0 : montado_.Veiculos.front().DataHoraInicial;
  p.DataHoraFim = montado_.Veiculos.empty() ? 0 : montado_.Veiculos.front().DataHoraFinal;
  p.UsarMapLink = dm_.PaisEmpresa() == "BRASIL";
  const bool porVinculo = pgcRelatorios->currentIndex() == 1;
  const TTipoRelatorio* tipo = Tipo();
  // On the links tab the entities are drivers, whatever kind the other tab has chosen; without a
  // kind, vehicles are assumed. Kinds 2 and 3 take the name the operation gives its grouping.
  const int t = porVinculo ? 1 : tipo ? tipo->Tipo : 0;
  p.lblSelecionarVeiculo->setText(t == 0   ? QString("Selecione o Veículo")
                                  : t == 1 ? QString("Selecione o Motorista")
                                           : QString::fromStdString("Selecione o " + DescricaoAgrupamento(t)));
  const TOperacaoCombo* op = Operacao();
  for (const auto& v : montado_.Veiculos) {
    const std::string descricao = !v.Veiculo.empty() ? v.Veiculo : v.Identificador;
    p.AdicionarVeiculo(descricao, v.CodigoVeiculo, v.CodigoOperacao, op && op->Operador, op ? op->LigacaoTrajeto : "",
                       op ? op->TempoParada : "", false, "", op ? op->ClientesVisualizarBaixa : "",
                       op ? op->ReferenciasVisualizarBaixa : "", op ? op->ModoVisualizacaoClientes : "");
  }
  const bool ok = p.Exibir();
  if (const TInfoVeiculo* v = p.VeiculoAtual()) entidade = v->CodigoVeiculo;
  // The marks and the addresses back into the rows.
  cdsReferencia_.DefinirFiltrado(false);
  // Done after a cancel as well, which is harmless because the caller then prints nothing. The
  // filter is lifted first so that rows the window had hidden are copied too.
  for (cdsReferencia_.Primeiro(); !cdsReferencia_.Eof(); cdsReferencia_.Proximo()) {
    const auto i = static_cast<size_t>(Inteiro(cdsReferencia_.ValorCampo("ORDEM")));
    if (i >= montado_.Referencias.size()) continue;
    auto& r = montado_.Referencias[i];
    r.Imprimir = Texto(cdsReferencia_.ValorCampo("IMPRIMIR")) == "T";
    r.Endereco = Texto(cdsReferencia_.ValorCampo("ENDERECO"));
    r.Georreferenciado = Texto(cdsReferencia_.ValorCampo("GEOREFERENCIADO")) == "T";
  }
  return ok;
}

void TfrmRelatorioAlarmes::Travar(bool travar) {
  for (QWidget* w : std::initializer_list<QWidget*>{cbxOperacoes, pgcRelatorios, grdAlarmesSelecao, btnImprimir,
                                                    btnCancelar, chkAlarmesTratados, chkGeorefenciarAlarmes})
    w->setEnabled(!travar);
}

void TfrmRelatorioAlarmes::MontarRelatorio() {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  // The controls stay locked while the report is built: a second "Visualizar" waits for it.
  Travar(true);
  // Unlocks the controls, restores the cursor and hides the waiting window on each way out,
  // including a cancelled preview and an exception. FAguarde is tested because its creation may
  // itself have failed.
  struct Restaurar {
    TfrmRelatorioAlarmes& j;
    ~Restaurar() {
      j.Travar(false);
      QApplication::restoreOverrideCursor();
      if (j.FAguarde) j.FAguarde->Esconder();
    }
  } restaurar{*this};
  if (!FAguarde) FAguarde = std::make_unique<TfrmAguarde>(this);
  // Emptied first: if the request fails, the rest of the method must not find the rows of the
  // former report.
  montado_ = {};
  FAguarde->Mostrar(7);
  FAguarde->SetMensagem("Aguarde");

  const bool dia = crbPeriodoVisita->isChecked();
  const bool porVinculo = pgcRelatorios->currentIndex() == 1;
  std::unique_ptr<sdb::ListaRelatorioReferencias> resultado;
  std::vector<ra::TEntradaRelatorio> entradas;
  std::string nomeDocumento;
  try {
    const auto ini = ra::LerDataHora(dia ? Txt(edtDataVisita) + " " + Txt(edtHoraInicioVisita)
                                         : Txt(edtDataInicial) + " " + Txt(edtHoraInicial));
    const auto fim = ra::LerDataHora(dia ? Txt(edtDataVisita) + " " + Txt(edtHoraTerminoVisita)
                                         : Txt(edtDataFinal) + " " + Txt(edtHoraFinal));
    // Thrown to the catch of this same method, so an unreadable period is logged and told like a
    // failed request.
    if (!ini || !fim) throw Exception("período ilegível");
    for (int32_t i = 0; i < FListaVeiculos->GetCount(); ++i) {
      auto* e = FListaVeiculos->GetItems(i);
      e->CodigoPeriodoVisita = dia ? PeriodoVisitaEscolhido() : -1;
      if (!porVinculo) {
        e->DataHoraInicial = *ini;
        e->DataHoraFinal = *fim;
      } else {
        // Each entry's own child row's link dates.
        const auto d = datasVinculo_.find(e->CodigoVeiculo);
        const auto [v, dv] = d != datasVinculo_.end() ? d->second : std::pair<TDateTime, TDateTime>{0, 0};
        const ra::TPeriodo p = ra::PeriodoVinculacao(*ini, *fim, e->DataHoraFinal, v, dv);
        e->DataHoraInicial = p.Inicio;
        e->DataHoraFinal = p.Fim;
      }
      // An entry whose two ends are both 0 has no period left and is not adjusted, so it does not
      // turn into one with a made-up end.
      if (e->DataHoraInicial != 0 || e->DataHoraFinal != 0)
        e->DataHoraFinal = ra::AjustarFimPeriodo(e->DataHoraInicial, e->DataHoraFinal);
    }
    // Sorting moves the entries, so entradas is filled only after it and follows the order sent to
    // the server. Positions found earlier in the list no longer hold.
    ra::OrdenarEntradasPorOperacao(*FListaVeiculos);
    grdListaGrade->viewport()->update();
    // The children's link dates stay with their entries: a second printout of the same entries
    // cuts their periods again by the same dates.
    FAguarde->Incrementar();
    // The list goes out in batches and the window handles its events while waiting. This is why
    // the controls are locked: a click could otherwise change the list in the middle of the
    // request.
    resultado = ra::PedirAlarmesEmLotes(
        *FListaVeiculos,
        [this](const sdb::ListaVeiculosPeriodo& lote) {
          return dm_.ServidorRelatorio().MontarRelatorioAlarmes(&lote, dm_.CodigoEmpresa());
        },
        [] { QApplication::processEvents(); });
    for (int32_t i = 0; i < FListaVeiculos->GetCount(); ++i) {
      const auto* e = FListaVeiculos->GetItems(i);
      entradas.push_back({e->CodigoVeiculo, e->TVeiculosPeriodo::CodigoOperacao, e->DataHoraInicial, e->DataHoraFinal});
    }
    // The whole part of a date is the day: 45000.25 and 45000.75 both give 45000. With a single
    // day the document is named by the first date alone, else by both.
    const bool mesmoDia = std::floor(*ini) == std::floor(*fim);
    nomeDocumento = ra::NomeDocumento(*ini, dia || mesmoDia ? std::nullopt : std::optional<TDateTime>(*fim));
  } catch (const std::exception& e) {
    // One cursor is taken off and one is put on, so the stack is as deep as before and the restore
    // at the end of the method still matches. After the message the method goes on with no result:
    // montado_ stays empty and the preview is skipped.
    QApplication::restoreOverrideCursor();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    dm_.Log().AdicionarErroCritico(&e, "MontarRelatorioVeiculosPeriodo", false);
    FAguarde->Esconder();
    Mensagem("Erro ao processar relatório.", this);
    resultado.reset();
  }

  if (resultado) {
    FAguarde->SetMensagem("Montando relatório");
    // A set, so each marked alarm kind counts once when the rows are chosen.
    std::set<std::string> tipos;
    for (cdsAlarmesSelecionados.Primeiro(); !cdsAlarmesSelecionados.Eof(); cdsAlarmesSelecionados.Proximo())
      tipos.insert(Texto(cdsAlarmesSelecionados.ValorCampo("IDENTIFICADOREVENTO")));
    // The assembling code gets its server calls as functions and does not need to know this
    // screen. They capture this and are used only during the call below.
    ra::TServicosMontagem s;
    s.LocaisOperacao = [this](int32_t op) { return LocaisOperacao(op); };
    const bool brasil = dm_.PaisEmpresa() == "BRASIL";
    s.Geocodificar = [this, brasil](const std::string& proximo, double lat, double lon) {
      return BuscarEnderecoCoordenada(dm_.CanalTCP_DB(), brasil, proximo, "TfrmRelatorioAlarmes.MontarRelatorio", lat,
                                      lon);
    };
    s.InserirAlarmeEndereco = [this](int64_t codigo, const std::string& endereco) {
      dm_.ServidorRelatorio().InserirAlarmeEndereco(static_cast<int32_t>(codigo), endereco);
    };
    // The rows come first, since MontarDistancias works on the montado_ built here.
    montado_ = ra::MontarLinhas(*resultado, entradas, tipos, chkGeorefenciarAlarmes->isChecked(), s);
    ra::MontarDistancias(*resultado, montado_);
  }
  MontarDadosEstatisticos();
  FAguarde->Esconder();

  // The preview: rows checked and marked, addresses filled; a cancel prints nothing.
  std::optional<int32_t> entidade;
  // Without rows there is nothing to preview, and the flow goes on to the check for data before
  // printing.
  if (!montado_.Referencias.empty() && !Preview(entidade)) return;

  ra::TOpcoesImpressao o;
  const TTipoRelatorio* tipo = Tipo();
  // The links tab has its own layout and wins over the kind combo. Otherwise the kind's number is
  // cast, so TTipoImpressao must keep the order of the kinds 0 to 3; without a kind, 0 is used.
  o.Tipo = porVinculo ? ra::TTipoImpressao::Vinculacao
                      : static_cast<ra::TTipoImpressao>(tipo ? std::min<int>(tipo->Tipo, 3) : 0);
  o.DescricaoAgrupamento1 = DescricaoAgrupamento(2);
  o.DescricaoAgrupamento2 = DescricaoAgrupamento(3);
  if (const TVinculacaoCombo* v = Vinculacao()) {
    o.Pai = v->DescricaoTabelaPai;
    o.Filho = v->DescricaoTabelaFilho;
  }
  o.Filtro.SomenteTratados = chkAlarmesTratados->isChecked();
  o.Filtro.AlgumMarcado = !filtroImpressao_.empty();
  // The printout is limited to the entity chosen in the preview only if the user asked for it
  // there; otherwise all are printed.
  if (imprimirSelecionados_) o.SomenteEntidade = entidade;
  o.Logo = dm_.CarregarLogoEmpresa();
  o.NomeDocumento = nomeDocumento;
  if (dia && qryPeriodoVisita.Ativa()) {
    // Each entity's operation by its first visit period, the periods' own filter kept.
    const std::string filtro = qryPeriodoVisita.Filtro();
    const bool filtrado = qryPeriodoVisita.Filtrado();
    auto& operacoes = o.OperacoesPeriodoVisita.emplace();
    for (const auto& v : montado_.Veiculos) {
      // Entities of the same operation share one lookup: 30 vehicles of 2 operations change the
      // filter twice. An operation without visit periods is stored with an empty name, so it is
      // not looked up again either.
      if (operacoes.count(v.CodigoOperacao)) continue;
      qryPeriodoVisita.DefinirFiltro(fmt::format("CODIGOOPERACOES = {}", v.CodigoOperacao));
      qryPeriodoVisita.DefinirFiltrado(true);
      std::string nome;
      if (!qryPeriodoVisita.Vazia()) {
        qryPeriodoVisita.Primeiro();
        nome = Texto(qryPeriodoVisita.ValorCampo("OPERACAO"));
      }
      operacoes[v.CodigoOperacao] = nome;
    }
    qryPeriodoVisita.DefinirFiltro(filtro);
    qryPeriodoVisita.DefinirFiltrado(filtrado);
  }
  ra::TImpressaoAlarmes impressao(montado_, o);
  // Checked after the print filters are applied, so a report may have rows and still nothing to
  // print, for example when none of them passes the filter.
  if (!impressao.TemDados()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  relatorios::ApresentacaoRelatorio()(impressao.Relatorio(), this);
}

void RegistrarRelatorioAlarmes() {
  // Registers a function that creates the form by its class name. The module is fetched when the
  // form is opened, not at registration, so this may run before the module exists; if it is still
  // missing then, no form is created and the caller gets null.
  TfrmFormSkinMDI::RegistrarClasse("TfrmRelatorioAlarmes", [](QWidget* dono) -> TfrmFormSkin* {
    TdmPrincipal* dm = ServicosListas().Modulo;
    return dm ? new TfrmRelatorioAlarmes(dono, *dm) : nullptr;
  });
}

}  // namespace cliente
