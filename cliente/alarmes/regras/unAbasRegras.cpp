/*
 * Builds the rule tabs of an alarm event and moves their state between the widgets and the event's
 * table row. Carregar fills the controls under the carregando_ flag and Gravar writes them back,
 * while the click handlers keep exclusive boxes, visible groups and the "*" on tab captions in
 * step through AtualizarAbasRegras. Entities, periods and comparison events live in separate
 * tables handed in by pointer, which the grids and lists mirror row by row. The current Origem
 * decides which tabs are visible and which code columns an added event fills. Validar checks the
 * rules in use and stops at the first failure.
 */
#include "cliente/alarmes/regras/unAbasRegras.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "cliente/alarmes/regras/uSimuladorPeso.h"
#include "cliente/alarmes/regras/unAlarmeEntidadeEdit.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Valor;

namespace {

// The captions of the tabs, in their order.
const char* const kCaptions[] = {"Controle Geográfico", "Controle Horário", "Distância Percorrida",
                                 "Tempo Transcorrido",  "Tempo Limite",     "Itinerário",
                                 "Cumprimento"};
// The period grid's day columns and the row's flags they show.
const char* const kDias[] = {"SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO", "DOMINGO"};
// Same order as kDias: grid column kPrimeiroDia + d shows the flag kDias[d], so a change in one
// array needs the same change in the other.
const char* const kColunasDias[] = {"SEG", "TER", "QUA", "QUI", "SEX", "SAB", "DOM"};
// Column 0 holds the description, column 1 the tick for the whole week and columns 2 to 8 the
// seven days.
constexpr int kColunaSelecao = 1, kPrimeiroDia = 2;

QString Texto(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}

// A Null reads as 0, so the tests for a code above 0 in TextoRelacao treat a missing code and a
// zero code alike.
int Inteiro(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro());
}

double Decimal(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0.0 : v.ComoDecimal();
}

// Only the exact text "T" is on; a Null or any other text is off.
bool Marca(const tabelas::Tabela& t, const char* campo) { return Texto(t, campo) == "T"; }

// A switch the database keeps as a number: any value but 0 is on.
bool Ligado(const tabelas::Tabela& t, const char* campo) { return Decimal(t, campo) != 0.0; }

// Counterparts of Marca and Ligado: some columns store "T"/"F" and others 1/0, and the writer of a
// column must match the reader that Carregar uses for it.
Valor TF(const QCheckBox* c) { return Valor(c->isChecked() ? "T" : "F"); }
Valor UmZero(const QAbstractButton* c) { return Valor(c->isChecked() ? 1 : 0); }

// This and the next four helpers give the widget a parent, which owns and deletes it, and an
// object name by which it can be found.
QCheckBox* Caixa(QWidget* pai, const char* nome, const QString& texto) {
  auto* c = new QCheckBox(texto, pai);
  c->setObjectName(nome);
  return c;
}

QRadioButton* Radio(QWidget* pai, const char* nome, const QString& texto) {
  auto* r = new QRadioButton(texto, pai);
  r->setObjectName(nome);
  return r;
}

QLineEdit* Edicao(QWidget* pai, const char* nome) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  return e;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(nome);
  return b;
}

QListWidget* Lista(QWidget* pai, const char* nome) {
  auto* l = new QListWidget(pai);
  l->setObjectName(nome);
  return l;
}

// Ticking one box of the set unticks the others; a ticked box may be unticked again.
void UmOuNenhum(QCheckBox* marcado, std::initializer_list<QCheckBox*> conjunto) {
  // Returning when the box was just unticked is what permits having none ticked. setChecked does
  // not emit clicked, so unticking the others does not run their handlers again.
  if (!marcado->isChecked()) return;
  for (QCheckBox* c : conjunto)
    if (c != marcado) c->setChecked(false);
}

}  // namespace

QString PalavraMacro(const QString& tipo) {
  // Two sets of letters meet here: InserirRelacao uses "M" and "P" for kMacro, "F" and "C" for
  // kMacro2. Any other type, "V" and "VV" included, falls to "Valor".
  if (tipo == "M" || tipo == "F") return "Função";
  if (tipo == "P" || tipo == "C") return "Campo";
  return "Valor";
}

QString PalavraImagem(const QString& tipo) {
  // The image editor stores "FN" and "CP"; the one-letter forms are kept for older rows.
  if (tipo == "FN" || tipo == "F") return "Função";
  if (tipo == "CP" || tipo == "C") return "Campo";
  return "Valor Válido";
}

// Looks one code up through a table object opened for this call only, restricted to the current
// company. Without a matching row the result is empty and *tipo is left as the caller set it.
QString DescricaoPorCodigo(const char* tabela, const char* parametro, int codigo, QString* tipo) {
  tabelas::Tabela t(tabela, FonteCadastros());
  t.DefinirParametro(parametro, Valor(codigo));
  t.DefinirParametro("CODIGOEMPRESA", Valor(EmpresaAtual()));
  t.Abrir();
  if (t.Vazia()) return {};
  // The type is filled only when the caller asks for it and the opened table has a TIPO field,
  // since the same function serves several tables.
  if (tipo && t.IndiceCampo("TIPO") >= 0) *tipo = Texto(t, "TIPO");
  return Texto(t, "DESCRICAO");
}

TAbasRegras::TAbasRegras(QWidget* pai) : QTabWidget(pai) {
  setObjectName("pgcRegras");
  // Handlers connected through this do nothing while carregando_ is set. The buttons that open
  // dialogs or change lists are connected directly, without that test.
  auto conectar = [this](QAbstractButton* b, auto handler) {
    connect(b, &QAbstractButton::clicked, this, [this, handler] {
      if (!carregando_) handler();
    });
  };

  // "Controle Geográfico"
  tsGeografico = new QWidget(this);
  tsGeografico->setObjectName("tsGeografico");
  {
    auto* l = new QVBoxLayout(tsGeografico);
    auto* g = new QGroupBox("Somente gerar alarme quando o evento ocorrer", tsGeografico);
    auto* gl = new QVBoxLayout(g);
    chkDentroEntidade = Caixa(g, "chkDentroEntidade", "Dentro de uma das entidades");
    chkEntrandoEntidade = Caixa(g, "chkEntrandoEntidade", "Entrando em uma das entidades");
    chkSaindoEntidade = Caixa(g, "chkSaindoEntidade", "Saindo de uma das entidades");
    chkForaEntidade = Caixa(g, "chkForaEntidade", "Fora das entidades");
    // The four boxes are mutually exclusive but may all be off. The exclusion runs before the
    // refresh, so the captions are computed from the final marks.
    for (QCheckBox* c : {chkDentroEntidade, chkEntrandoEntidade, chkSaindoEntidade, chkForaEntidade}) {
      gl->addWidget(c);
      conectar(c, [this, c] {
        UmOuNenhum(c, {chkDentroEntidade, chkEntrandoEntidade, chkSaindoEntidade, chkForaEntidade});
        chkDentroEntidadeClick();
      });
    }
    l->addWidget(g);
    auto* ge = new QGroupBox("Entidades Geográficas", tsGeografico);
    auto* gel = new QVBoxLayout(ge);
    grdEntidades = new QTableWidget(0, 5, ge);
    grdEntidades->setObjectName("grdEntidades");
    grdEntidades->setHorizontalHeaderLabels({"Categoria", "Sub-Categoria", "Tipo", "Valor", "Distância"});
    grdEntidades->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEntidades->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEntidades->setSelectionMode(QAbstractItemView::SingleSelection);
    grdEntidades->verticalHeader()->setVisible(false);
    grdEntidades->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    gel->addWidget(grdEntidades, 1);
    auto* botoes = new QHBoxLayout;
    btnNovo = Botao(ge, "btnNovo", "Novo");
    btnEdita = Botao(ge, "btnEdita", "Editar");
    btnApaga = Botao(ge, "btnApaga", "Apagar");
    botoes->addStretch(1);
    for (QPushButton* b : {btnNovo, btnEdita, btnApaga}) botoes->addWidget(b);
    gel->addLayout(botoes);
    connect(btnNovo, &QPushButton::clicked, this, [this] { btnNovoClick(); });
    connect(btnEdita, &QPushButton::clicked, this, [this] { btnEditaClick(); });
    connect(btnApaga, &QPushButton::clicked, this, [this] { btnApagaClick(); });
    l->addWidget(ge, 1);
  }
  addTab(tsGeografico, kCaptions[0]);

  // "Controle Horário"
  tsHorario = new QWidget(this);
  tsHorario->setObjectName("tsHorario");
  {
    auto* l = new QVBoxLayout(tsHorario);
    // Nine columns: description, whole-week tick and seven days.
    grdPeriodos = new QTableWidget(0, kPrimeiroDia + 7, tsHorario);
    grdPeriodos->setObjectName("grdPeriodos");
    QStringList titulos{"Descrição", ""};
    for (const char* d : kColunasDias) titulos << d;
    grdPeriodos->setHorizontalHeaderLabels(titulos);
    // The built-in editing is off because a click has to change the table first;
    // grdPeriodosCellClick does that and then redraws the row from it.
    grdPeriodos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPeriodos->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPeriodos->verticalHeader()->setVisible(false);
    grdPeriodos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = kColunaSelecao; c < kPrimeiroDia + 7; ++c) grdPeriodos->setColumnWidth(c, 40);
    connect(grdPeriodos, &QTableWidget::cellClicked, this, [this](int r, int c) { grdPeriodosCellClick(r, c); });
    l->addWidget(grdPeriodos, 1);
    auto* g = new QGroupBox("Somente gerar alarme quando o evento ocorrer", tsHorario);
    auto* gl = new QHBoxLayout(g);
    chkDentroPeriodo = Caixa(g, "chkDentroPeriodo", "Dentro do Período");
    chkForaPeriodo = Caixa(g, "chkForaPeriodo", "Fora do Período");
    for (QCheckBox* c : {chkDentroPeriodo, chkForaPeriodo}) {
      gl->addWidget(c);
      conectar(c, [this, c] { chkSelecionarRegraPeriodo(c); });
    }
    l->addWidget(g);
  }
  addTab(tsHorario, kCaptions[1]);

  // "Distância Percorrida"
  tsDistancia = new QWidget(this);
  tsDistancia->setObjectName("tsDistancia");
  {
    auto* l = new QVBoxLayout(tsDistancia);
    auto* tipos = new QHBoxLayout;
    ChkDistanciaCalculada = Caixa(tsDistancia, "ChkDistanciaCalculada", "Usar Distância Calculada");
    ChkDistanciaFixa = Caixa(tsDistancia, "ChkDistanciaFixa", "Usar Distância Fixa");
    tipos->addWidget(ChkDistanciaCalculada);
    tipos->addWidget(ChkDistanciaFixa);
    l->addLayout(tipos);
    conectar(ChkDistanciaCalculada, [this] { ChkDistanciaCalculadaClick(); });
    conectar(ChkDistanciaFixa, [this] { ChkDistanciaFixaClick(); });
    grpDistancia = new QGroupBox("Somente gerar alarme quando a distância percorrida for", tsDistancia);
    grpDistancia->setObjectName("grpDistancia");
    auto* gl = new QGridLayout(grpDistancia);
    rbDistanciaMaior = Radio(grpDistancia, "rbDistanciaMaior", "Maior que");
    rbDistanciaMenor = Radio(grpDistancia, "rbDistanciaMenor", "Menor que");
    rbDistanciaMaior->setChecked(true);
    // Radio buttons with the same parent exclude one another by default. The two QButtonGroups
    // split the four in this box into comparison and unit; without them, choosing "km" would clear
    // "Maior que".
    auto* comparacao = new QButtonGroup(grpDistancia);
    comparacao->addButton(rbDistanciaMaior);
    comparacao->addButton(rbDistanciaMenor);
    edtDistanciaCalculada = Edicao(grpDistancia, "edtDistanciaCalculada");
    // Digits only, but an empty text still passes this validator, so ValidarRegraDistancia has to
    // test for it.
    edtDistanciaCalculada->setValidator(
        new QRegularExpressionValidator(QRegularExpression("\\d*"), edtDistanciaCalculada));
    lblDistancia = new QLabel(grpDistancia);
    ChkDistanciaMetros = Radio(grpDistancia, "ChkDistanciaMetros", "metros");
    ChkDistanciaKm = Radio(grpDistancia, "ChkDistanciaKm", "km");
    auto* unidade = new QButtonGroup(grpDistancia);
    unidade->addButton(ChkDistanciaMetros);
    unidade->addButton(ChkDistanciaKm);
    ChkDistanciaMetros->setChecked(true);
    gl->addWidget(rbDistanciaMaior, 0, 0);
    gl->addWidget(rbDistanciaMenor, 1, 0);
    gl->addWidget(edtDistanciaCalculada, 0, 1);
    gl->addWidget(lblDistancia, 0, 2);
    gl->addWidget(ChkDistanciaMetros, 1, 1);
    gl->addWidget(ChkDistanciaKm, 1, 2);
    // The comparison radios change nothing else on the tab, so they share the plain refresh
    // handler of the geographic tab.
    for (QAbstractButton* b : {rbDistanciaMaior, rbDistanciaMenor}) conectar(b, [this] { chkDentroEntidadeClick(); });
    conectar(ChkDistanciaMetros, [this] { ChkDistanciaMetrosClick(); });
    conectar(ChkDistanciaKm, [this] { ChkDistanciaKmClick(); });
    l->addWidget(grpDistancia);
    l->addWidget(new QLabel("Eventos de Comparação", tsDistancia));
    lstEventosDistancia = Lista(tsDistancia, "lstEventosDistancia");
    l->addWidget(lstEventosDistancia, 1);
    auto* botoes = new QHBoxLayout;
    btnEventosDistancia = Botao(tsDistancia, "btnEventosDistancia", "Adicionar");
    btnRemoverEventosDistancia = Botao(tsDistancia, "btnRemoverEventosDistancia", "Remover");
    botoes->addStretch(1);
    botoes->addWidget(btnEventosDistancia);
    botoes->addWidget(btnRemoverEventosDistancia);
    l->addLayout(botoes);
    connect(btnEventosDistancia, &QPushButton::clicked, this, [this] { btnEventosDistanciaClick(); });
    connect(btnRemoverEventosDistancia, &QPushButton::clicked, this, [this] { btnRemoverEventosDistanciaClick(); });
  }
  addTab(tsDistancia, kCaptions[2]);

  // "Tempo Transcorrido"
  tsTempo = new QWidget(this);
  tsTempo->setObjectName("tsTempo");
  {
    auto* l = new QVBoxLayout(tsTempo);
    auto* tipos = new QHBoxLayout;
    ChkTempoSLA = Caixa(tsTempo, "ChkTempoSLA", "Usar Tempo SLA");
    ChkTempoFixo = Caixa(tsTempo, "ChkTempoFixo", "Usar Tempo Fixo");
    tipos->addWidget(ChkTempoSLA);
    tipos->addWidget(ChkTempoFixo);
    l->addLayout(tipos);
    conectar(ChkTempoSLA, [this] { ChkTempoSLAClick(); });
    conectar(ChkTempoFixo, [this] { ChkTempoFixoClick(); });
    grpTempo = new QGroupBox("Somente gerar alarme quando o tempo transcorrido for", tsTempo);
    grpTempo->setObjectName("grpTempo");
    auto* gl = new QGridLayout(grpTempo);
    rbTempoMaior = Radio(grpTempo, "rbTempoMaior", "Maior que");
    rbTempoMenor = Radio(grpTempo, "rbTempoMenor", "Menor que");
    rbTempoMaior->setChecked(true);
    auto* comparacao = new QButtonGroup(grpTempo);
    comparacao->addButton(rbTempoMaior);
    comparacao->addButton(rbTempoMenor);
    edtTempoSLA = Edicao(grpTempo, "edtTempoSLA");
    edtTempoSLA->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d*"), edtTempoSLA));
    edtTempoTranscorrido = Edicao(grpTempo, "edtTempoTranscorrido");
    // The mask keeps the ":" in the text even when nothing is typed, so an empty box is not an
    // empty string; ConferirHora finds it through HoraDoDia, which refuses it.
    edtTempoTranscorrido->setInputMask("90:00;_");
    lblTempo = new QLabel(grpTempo);
    gl->addWidget(rbTempoMaior, 0, 0);
    gl->addWidget(rbTempoMenor, 1, 0);
    gl->addWidget(edtTempoSLA, 0, 1);
    gl->addWidget(edtTempoTranscorrido, 0, 2);
    gl->addWidget(lblTempo, 0, 3);
    for (QAbstractButton* b : {rbTempoMaior, rbTempoMenor}) conectar(b, [this] { chkDentroEntidadeClick(); });
    l->addWidget(grpTempo);
    l->addWidget(new QLabel("Eventos de Comparação", tsTempo));
    lstEventosTempo = Lista(tsTempo, "lstEventosTempo");
    l->addWidget(lstEventosTempo, 1);
    auto* botoes = new QHBoxLayout;
    btnEventosTempo = Botao(tsTempo, "btnEventosTempo", "Adicionar");
    btnRemoverEventosTempo = Botao(tsTempo, "btnRemoverEventosTempo", "Remover");
    botoes->addStretch(1);
    botoes->addWidget(btnEventosTempo);
    botoes->addWidget(btnRemoverEventosTempo);
    l->addLayout(botoes);
    connect(btnEventosTempo, &QPushButton::clicked, this, [this] { btnEventosTempoClick(); });
    connect(btnRemoverEventosTempo, &QPushButton::clicked, this, [this] { btnRemoverEventosTempoClick(); });
  }
  addTab(tsTempo, kCaptions[3]);

  // "Tempo Limite"
  tsTempoLimite = new QWidget(this);
  tsTempoLimite->setObjectName("tsTempoLimite");
  {
    auto* l = new QVBoxLayout(tsTempoLimite);
    auto* tipos = new QHBoxLayout;
    ChkTempoLimiteFixo = Caixa(tsTempoLimite, "ChkTempoLimiteFixo", "Usar Tempo Fixo");
    ChkTempoLimiteSLA = Caixa(tsTempoLimite, "ChkTempoLimiteSLA", "Usar Tempo SLA");
    tipos->addWidget(ChkTempoLimiteFixo);
    tipos->addWidget(ChkTempoLimiteSLA);
    l->addLayout(tipos);
    conectar(ChkTempoLimiteFixo, [this] { ChkTempoLimiteFixoClick(); });
    conectar(ChkTempoLimiteSLA, [this] { ChkTempoLimiteSLAClick(); });
    grpTempoLimite = new QGroupBox("Somente gerar alarme quando o tempo limite exceder", tsTempoLimite);
    grpTempoLimite->setObjectName("grpTempoLimite");
    auto* gl = new QHBoxLayout(grpTempoLimite);
    edtTempoLimite = Edicao(grpTempoLimite, "edtTempoLimite");
    edtTempoLimite->setInputMask("90:00;_");
    lblTempoLimite = new QLabel(grpTempoLimite);
    gl->addWidget(edtTempoLimite);
    gl->addWidget(lblTempoLimite);
    gl->addStretch(1);
    l->addWidget(grpTempoLimite);
    l->addWidget(new QLabel("Eventos de Finalização", tsTempoLimite));
    lstEventosTempoLimite = Lista(tsTempoLimite, "lstEventosTempoLimite");
    l->addWidget(lstEventosTempoLimite, 1);
    auto* botoes = new QHBoxLayout;
    btnEventosTempoLimite = Botao(tsTempoLimite, "btnEventosTempoLimite", "Adicionar");
    btnRemoverTempoLimite = Botao(tsTempoLimite, "btnRemoverTempoLimite", "Remover");
    botoes->addStretch(1);
    botoes->addWidget(btnEventosTempoLimite);
    botoes->addWidget(btnRemoverTempoLimite);
    l->addLayout(botoes);
    connect(btnEventosTempoLimite, &QPushButton::clicked, this, [this] { btnEventosTempoLimiteClick(); });
    connect(btnRemoverTempoLimite, &QPushButton::clicked, this, [this] { btnRemoverTempoLimiteClick(); });
  }
  addTab(tsTempoLimite, kCaptions[4]);

  // "Itinerário"
  tsItinerario = new QWidget(this);
  tsItinerario->setObjectName("tsItinerario");
  {
    auto* l = new QVBoxLayout(tsItinerario);
    auto* g = new QGroupBox("Gerar o alarme se ocorrer", tsItinerario);
    auto* gl = new QVBoxLayout(g);
    chkItinerario = Caixa(g, "chkItinerario", "Não cumprimento do itinerário");
    chkRota = Caixa(g, "chkRota", "Rota");
    chkVisita = Caixa(g, "chkVisita", "Visita");
    // Disabled until chkItinerario is ticked; ChkItinerarioClick is what enables them.
    chkRota->setEnabled(false);
    chkVisita->setEnabled(false);
    gl->addWidget(chkItinerario);
    gl->addWidget(chkRota);
    gl->addWidget(chkVisita);
    conectar(chkItinerario, [this] { ChkItinerarioClick(); });
    for (QCheckBox* c : {chkRota, chkVisita})
      conectar(c, [this, c] {
        UmOuNenhum(c, {chkRota, chkVisita});
        chkDentroEntidadeClick();
      });
    l->addWidget(g);
    l->addStretch(1);
  }
  addTab(tsItinerario, kCaptions[5]);

  // "Cumprimento"
  tsCumprimento = new QWidget(this);
  tsCumprimento->setObjectName("tsCumprimento");
  {
    auto* l = new QVBoxLayout(tsCumprimento);
    auto* g = new QGroupBox("Gerar o alarme se", tsCumprimento);
    auto* gl = new QVBoxLayout(g);
    cbMinimo = Caixa(g, "cbMinimo", "Ocorrer atraso na coleta segundo as tolerâncias mínimas.");
    cbMaximo = Caixa(g, "cbMaximo", "Ocorrer atraso na coleta segundo as tolerâncias máximas.");
    gl->addWidget(cbMinimo);
    gl->addWidget(cbMaximo);
    for (QCheckBox* c : {cbMinimo, cbMaximo}) conectar(c, [this, c] { cbMinimoClick(c); });
    l->addWidget(g);
    l->addStretch(1);
  }
  addTab(tsCumprimento, kCaptions[6]);

  // The groups start hidden and appear once one of their two type boxes is ticked, through the
  // click handlers that Carregar also calls.
  grpDistancia->setVisible(false);
  grpTempo->setVisible(false);
  grpTempoLimite->setVisible(false);
  // Must come after the addTab calls, because AplicarOrigem finds the tabs by indexOf and changes
  // their visibility.
  AplicarOrigem(kSemOrigem, QString());
}

// The pointers are stored and used later by the clicks, so the tables must outlive these tabs or
// be replaced by another call. Null or inactive tables are tolerated and leave the period grid
// empty.
void TAbasRegras::SetTabelas(tabelas::Tabela* periodosOperacao, tabelas::Tabela* periodos, tabelas::Tabela* relacao) {
  periodosOperacao_ = periodosOperacao;
  periodos_ = periodos;
  relacao_ = relacao;
  if (periodos_ && periodos_->Ativa()) periodos_->Primeiro();
  if (periodosOperacao_ && periodosOperacao_->Ativa()) periodosOperacao_->Primeiro();
  PreencherPeriodos();
}

// ---------------------------------------------------------------- "Entidades Geográficas"

void TAbasRegras::SetEntidades(tabelas::Tabela* entidades, tabelas::Tabela* tiposReferencias, tabelas::Tabela* cercas) {
  entidades_ = entidades;
  tiposReferencias_ = tiposReferencias;
  cercas_ = cercas;
  // Rows marked as deleted stay in the table, so the filter is what keeps them out of the grid and
  // out of the record numbers the grid relies on.
  if (entidades_ && entidades_->Ativa()) {
    entidades_->DefinirFiltro("APAGADO = 'F'");
    entidades_->DefinirFiltrado(true);
  }
  PreencherEntidades();
}

// Rebuilds the grid from the filtered table. Grid row r always stands for record r + 1;
// EntidadeAtual and the edit and delete buttons depend on that, so the grid has to be refilled
// after any change of rows or filter.
void TAbasRegras::PreencherEntidades() {
  grdEntidades->setRowCount(0);
  if (!entidades_ || !entidades_->Ativa()) return;
  auto& t = *entidades_;
  grdEntidades->setRowCount(t.QuantidadeRegistros());
  for (int r = 0; r < grdEntidades->rowCount(); ++r) {
    const auto texto = [&](const char* campo) {
      const Valor& v = t.ValorNaLinha(r + 1, t.IndiceCampo(campo));
      return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
    };
    // The subtype is appended only when there is one: "A / B" or just "A".
    const QString tipo = texto("SUBTIPO").isEmpty() ? texto("TIPO") : texto("TIPO") + " / " + texto("SUBTIPO");
    int c = 0;
    for (const QString& x : {texto("CATEGORIA"), texto("SUBCATEGORIA"), tipo, texto("VALOR"), texto("DISTANCIA")})
      grdEntidades->setItem(r, c++, new QTableWidgetItem(x));
  }
  // The selection follows the table's current record, clamped to the grid: record 5 with four rows
  // left selects row 3, the last one.
  if (grdEntidades->rowCount() > 0)
    grdEntidades->selectRow(std::max(0, std::min(grdEntidades->rowCount() - 1, t.NumeroRegistro() - 1)));
}

// Zero-based grid row of the selection, or -1 when the table is missing, closed or empty or no
// valid row is selected. Callers add 1 to get the record number.
int TAbasRegras::EntidadeAtual() const {
  if (!entidades_ || !entidades_->Ativa() || entidades_->Vazia()) return -1;
  const int linha = grdEntidades->currentRow();
  return linha >= 0 && linha < entidades_->QuantidadeRegistros() ? linha : -1;
}

void TAbasRegras::btnNovoClick() {
  if (!entidades_) return;
  TfrmAlarmeEntidadeEdit d(this);
  d.FonteEntidades = entidades_;
  d.dsTiposReferencias = tiposReferencias_;
  d.dsCercas = cercas_;
  d.PreencherListas();
  // The row is appended only after acceptance, so a cancelled dialog adds no record here.
  if (d.exec() != QDialog::Accepted) return;
  entidades_->Acrescentar();
  d.GravarEm(*entidades_);
  entidades_->Gravar();
  PreencherEntidades();
}

void TAbasRegras::btnEditaClick() {
  const int linha = EntidadeAtual();
  if (linha < 0) {
    Mensagem("Nenhum registro para Editar.", this);
    return;
  }
  // The record must be current before CodigoEntidade and CarregarDe read from it.
  entidades_->IrParaRegistro(linha + 1);
  TfrmAlarmeEntidadeEdit d(this);
  d.FonteEntidades = entidades_;
  d.dsTiposReferencias = tiposReferencias_;
  d.dsCercas = cercas_;
  d.PreencherListas();
  d.CodigoEntidade = static_cast<int>(entidades_->ValorCampo("CODIGO").ComoInteiro());
  d.CarregarDe(*entidades_);
  if (d.exec() != QDialog::Accepted) return;
  // Positions again, since the dialog was handed this same table and another record may be current
  // when it closes.
  entidades_->IrParaRegistro(linha + 1);
  entidades_->Editar();
  d.GravarEm(*entidades_);
  entidades_->Gravar();
  PreencherEntidades();
}

void TAbasRegras::btnApagaClick() {
  const int linha = EntidadeAtual();
  if (linha < 0) {
    Mensagem("Nenhum registro para Apagar.", this);
    return;
  }
  if (Confirmar("Deseja apagar o registro selecionado?", this) != 1) return;
  entidades_->IrParaRegistro(linha + 1);
  // Kept with the mark: the server reads only the rows not deleted.
  entidades_->Editar();
  entidades_->DefinirValor("APAGADO", Valor("T"));
  entidades_->Gravar();
  // The filter is set again before the refill so that the row just marked "T" drops out of the
  // grid.
  entidades_->DefinirFiltro("APAGADO = 'F'");
  entidades_->DefinirFiltrado(true);
  PreencherEntidades();
}

// ---------------------------------------------------------------- marks and origin

bool TAbasRegras::RegraGeograficaAtiva() const {
  return chkDentroEntidade->isChecked() || chkEntrandoEntidade->isChecked() || chkSaindoEntidade->isChecked() ||
         chkForaEntidade->isChecked();
}

bool TAbasRegras::RegraHorarioAtiva() const { return chkDentroPeriodo->isChecked() || chkForaPeriodo->isChecked(); }

bool TAbasRegras::RegraDistanciaAtiva() const {
  // One radio of the pair is checked from construction on, so in practice the two type boxes
  // decide whether the rule is in use.
  return (rbDistanciaMaior->isChecked() || rbDistanciaMenor->isChecked()) &&
         (ChkDistanciaCalculada->isChecked() || ChkDistanciaFixa->isChecked());
}

bool TAbasRegras::RegraTempoAtiva() const {
  return (rbTempoMaior->isChecked() || rbTempoMenor->isChecked()) &&
         (ChkTempoSLA->isChecked() || ChkTempoFixo->isChecked());
}

bool TAbasRegras::RegraTempoLimiteAtiva() const {
  return ChkTempoLimiteFixo->isChecked() || ChkTempoLimiteSLA->isChecked();
}

bool TAbasRegras::RegraItinerarioAtiva() const {
  // "Itinerário" counts as in use only with a route or visit chosen. Validar therefore tests
  // chkItinerario itself, to catch the case where neither is.
  return chkItinerario->isChecked() && (chkRota->isChecked() || chkVisita->isChecked());
}

bool TAbasRegras::RegraCumprimentoAtiva() const { return cbMinimo->isChecked() || cbMaximo->isChecked(); }

// From 0 to 7; a tab counts once however many of its boxes are marked.
int TAbasRegras::RegrasEmUso() const {
  int n = 0;
  for (bool b : {RegraGeograficaAtiva(), RegraHorarioAtiva(), RegraDistanciaAtiva(), RegraTempoAtiva(),
                 RegraTempoLimiteAtiva(), RegraItinerarioAtiva(), RegraCumprimentoAtiva()})
    n += b ? 1 : 0;
  return n;
}

void TAbasRegras::AtualizarAbasRegras() {
  // The order must match kCaptions and the order of the addTab calls, because the index i is used
  // for the flag, the caption and the tab.
  const bool ativas[] = {RegraGeograficaAtiva(),  RegraHorarioAtiva(),    RegraDistanciaAtiva(),  RegraTempoAtiva(),
                         RegraTempoLimiteAtiva(), RegraItinerarioAtiva(), RegraCumprimentoAtiva()};
  for (int i = 0; i < count(); ++i) setTabText(i, (ativas[i] ? "* " : "") + QString(kCaptions[i]));
  // Called after the captions are updated, so the listener can ask RegrasEmUso for the current
  // state.
  if (AoMudarRegra) AoMudarRegra();
}

void TAbasRegras::chkDentroEntidadeClick() { AtualizarAbasRegras(); }

// Shows the tabs that fit the origin. The range tests rely on the numeric order of the origin
// constants, so renumbering them or inserting one changes which tabs appear. For kPeriodico,
// "Cumprimento" is shown and "Tempo Limite" is hidden.
void TAbasRegras::AplicarOrigem(int origem, const QString& textoOrigem) {
  Origem = origem;
  setTabVisible(indexOf(tsDistancia), origem >= kTerminalRemoto && origem <= kMacro2);
  setTabVisible(indexOf(tsTempo), origem >= kTerminalRemoto && origem <= kMacro2);
  setTabVisible(indexOf(tsTempoLimite), origem > kPeriodico);
  setTabVisible(indexOf(tsItinerario), origem >= kPeriodico && origem <= kMacro2);
  setTabVisible(indexOf(tsCumprimento), origem == kPeriodico);
  chkItinerario->setText(textoOrigem == "Periódico" ? "Quebra de sequência" : "Não cumprimento do itinerário");
  // A change of origin by the user drops the itinerary mark, whose stored type depends on the
  // origin (see Gravar). The handler is called by hand because setChecked emits no clicked signal,
  // and it also clears and disables route and visit.
  if (!carregando_ && chkItinerario->isChecked()) {
    chkItinerario->setChecked(false);
    ChkItinerarioClick();
  }
}

// ---------------------------------------------------------------- "Controle Horário"

void TAbasRegras::chkSelecionarRegraPeriodo(QCheckBox* marcado) {
  // Inside and outside the period exclude each other, though both may be off.
  UmOuNenhum(marcado, {chkDentroPeriodo, chkForaPeriodo});
  AtualizarAbasRegras();
}

// Rebuilds the period grid, one row for each record of periodos_, with the description looked up
// in periodosOperacao_. As with the entities, grid row r is record r + 1.
void TAbasRegras::PreencherPeriodos() {
  grdPeriodos->setRowCount(0);
  if (!periodos_ || !periodos_->Ativa()) return;
  grdPeriodos->setRowCount(periodos_->QuantidadeRegistros());
  const int campoPeriodo = periodos_->IndiceCampo("CODIGOPERIODO");
  for (int r = 0; r < grdPeriodos->rowCount(); ++r) {
    const Valor& codigo = periodos_->ValorNaLinha(r + 1, campoPeriodo);
    QString descricao;
    if (periodosOperacao_ && periodosOperacao_->Ativa() && !codigo.Nulo()) {
      // Localizar moves the current record of periodosOperacao_, so the position is saved before
      // and restored after, found or not. A code without a match leaves the description empty.
      const auto marcador = periodosOperacao_->MarcadorAtual();
      if (periodosOperacao_->Localizar("CODIGO", {codigo})) descricao = Texto(*periodosOperacao_, "DESCRICAO");
      periodosOperacao_->IrParaMarcador(marcador);
    }
    grdPeriodos->setItem(r, 0, new QTableWidgetItem(descricao));
    grdPeriodosDrawColumnCell(r);
  }
}

// Redraws one row's ticks from the table, replacing the cell items; setItem deletes the item it
// replaces. The whole-week tick is derived from the seven days and is not stored.
void TAbasRegras::grdPeriodosDrawColumnCell(int linha) {
  if (!periodos_ || linha < 0 || linha >= periodos_->QuantidadeRegistros()) return;
  // A Null day is shown as not ticked and counts as no day.
  bool todos = true;
  for (int d = 0; d < 7; ++d) {
    const Valor& v = periodos_->ValorNaLinha(linha + 1, periodos_->IndiceCampo(kDias[d]));
    const bool marcado = !v.Nulo() && v.ComoTexto() == "T";
    todos = todos && marcado;
    auto* item = new QTableWidgetItem;
    item->setData(Qt::CheckStateRole, marcado ? Qt::Checked : Qt::Unchecked);
    grdPeriodos->setItem(linha, kPrimeiroDia + d, item);
  }
  auto* selecao = new QTableWidgetItem;
  selecao->setData(Qt::CheckStateRole, todos ? Qt::Checked : Qt::Unchecked);
  grdPeriodos->setItem(linha, kColunaSelecao, selecao);
}

// Toggles a day, or the whole week, in the table and then redraws the row. Clicks on the
// description column are ignored. Column 4, for example, is kDias[4 - 2], "QUARTA".
void TAbasRegras::grdPeriodosCellClick(int linha, int coluna) {
  if (!periodos_ || coluna < kColunaSelecao || linha < 0 || linha >= periodos_->QuantidadeRegistros()) return;
  // The record must be current before marcado reads it and before Editar opens it for change.
  periodos_->IrParaRegistro(linha + 1);
  const auto marcado = [&](const char* dia) { return Texto(*periodos_, dia) == "T"; };
  periodos_->Editar();
  if (coluna == kColunaSelecao) {
    // The whole week: on when Monday is off, else off.
    const char* valor = marcado("SEGUNDA") ? "F" : "T";
    for (const char* d : kDias) periodos_->DefinirValor(d, Valor(valor));
  } else {
    const char* d = kDias[coluna - kPrimeiroDia];
    periodos_->DefinirValor(d, Valor(marcado(d) ? "F" : "T"));
  }
  periodos_->Gravar();
  // The whole row is redrawn, not just the clicked cell, because one day can change the whole-week
  // tick too.
  grdPeriodosDrawColumnCell(linha);
}

bool TAbasRegras::ValidarRegraHorario() {
  // One ticked day in any period is enough. A missing, closed or empty table leaves algum false
  // and the check fails.
  bool algum = false;
  if (periodos_ && periodos_->Ativa())
    for (int r = 1; r <= periodos_->QuantidadeRegistros() && !algum; ++r)
      for (const char* d : kDias) {
        const Valor& v = periodos_->ValorNaLinha(r, periodos_->IndiceCampo(d));
        if (!v.Nulo() && v.ComoTexto() == "T") {
          algum = true;
          break;
        }
      }
  if (algum) return true;
  return Falhar(tsHorario, grdPeriodos, "É necessário informar ao menos um período.");
}

// ---------------------------------------------------------------- "Distância Percorrida"

void TAbasRegras::ChkDistanciaCalculadaClick() {
  // The percentage form: three digits, a fixed label and no unit radios. When the box has just
  // been unticked, the layout is left alone and only the visibility of the group and the captions
  // change.
  UmOuNenhum(ChkDistanciaCalculada, {ChkDistanciaCalculada, ChkDistanciaFixa});
  if (ChkDistanciaCalculada->isChecked()) {
    // QLineEdit cuts a longer text to the new limit, so "12500" typed as a fixed distance becomes
    // "125" here.
    edtDistanciaCalculada->setMaxLength(3);
    lblDistancia->setText("% da Distância Calculada");
    ChkDistanciaMetros->setVisible(false);
    ChkDistanciaKm->setVisible(false);
  }
  grpDistancia->setVisible(ChkDistanciaCalculada->isChecked() || ChkDistanciaFixa->isChecked());
  AtualizarAbasRegras();
}

void TAbasRegras::ChkDistanciaFixaClick() {
  UmOuNenhum(ChkDistanciaFixa, {ChkDistanciaCalculada, ChkDistanciaFixa});
  if (ChkDistanciaFixa->isChecked()) {
    edtDistanciaCalculada->setMaxLength(5);
    ChkDistanciaMetros->setVisible(true);
    ChkDistanciaKm->setVisible(true);
    // A click by the user starts in metres and keeps the typed number as it is. During a load the
    // unit is left for SetDistancia to choose.
    if (!carregando_) {
      ChkDistanciaMetros->setChecked(true);
      unidadeKm_ = false;
    }
    lblDistancia->setText(ChkDistanciaKm->isChecked() ? "km" : "Metros");
  }
  grpDistancia->setVisible(ChkDistanciaCalculada->isChecked() || ChkDistanciaFixa->isChecked());
  AtualizarAbasRegras();
}

void TAbasRegras::ChkDistanciaMetrosClick() {
  lblDistancia->setText("Metros");
  // unidadeKm_ remembers the unit the number is in, since the radio has already changed when this
  // runs. Clicking the unit already chosen therefore converts nothing: 5 km becomes 5000 once, and
  // a second click leaves 5000.
  if (unidadeKm_ && !carregando_) {
    bool ok = false;
    const long long v = edtDistanciaCalculada->text().toLongLong(&ok);
    if (ok) edtDistanciaCalculada->setText(QString::number(v * 1000));
  }
  unidadeKm_ = false;
}

void TAbasRegras::ChkDistanciaKmClick() {
  lblDistancia->setText("km");
  // Going to kilometres can lose metres: 2500 becomes 2, 3500 becomes 4 and 400 becomes 0, and
  // going back multiplies the rounded number. An empty or unreadable box is left as it is.
  if (!unidadeKm_ && !carregando_) {
    bool ok = false;
    const long long v = edtDistanciaCalculada->text().toLongLong(&ok);
    // To the nearest whole kilometre, halves to the even one.
    if (ok) edtDistanciaCalculada->setText(QString::number(static_cast<long long>(std::nearbyint(v / 1000.0))));
  }
  // Set even when nothing was converted, so that the flag keeps following the checked radio.
  unidadeKm_ = true;
}

// The number to store: metres for a fixed distance, the plain percentage for a calculated one. "3"
// with km gives 3000; an empty or unreadable box gives 0.
int TAbasRegras::GetDistancia() const {
  if (edtDistanciaCalculada->text().trimmed().isEmpty()) return 0;
  const int v = edtDistanciaCalculada->text().trimmed().toInt();
  return ChkDistanciaFixa->isChecked() && ChkDistanciaKm->isChecked() ? v * 1000 : v;
}

// Inverse of GetDistancia. A fixed distance that is a whole number of kilometres is shown in km,
// so 3000 appears as 3 km, 2500 as 2500 metres and 0 as 0 km. The type box must be set before the
// call, because it decides how the value is read.
void TAbasRegras::SetDistancia(int valor) {
  if (ChkDistanciaFixa->isChecked() && valor % 1000 == 0) {
    ChkDistanciaKm->setChecked(true);
    // The flag is set together with the radio; otherwise the next click on a unit would convert
    // from the wrong one.
    unidadeKm_ = true;
    lblDistancia->setText("km");
    edtDistanciaCalculada->setText(QString::number(valor / 1000));
    return;
  }
  if (ChkDistanciaFixa->isChecked()) {
    ChkDistanciaMetros->setChecked(true);
    unidadeKm_ = false;
    lblDistancia->setText("Metros");
  }
  edtDistanciaCalculada->setText(QString::number(valor));
}

bool TAbasRegras::ValidarRegraDistancia() {
  // Reports one problem at a time: events first, then an empty, an unreadable and a non-positive
  // number. Each case puts the focus on the control to correct.
  if (lstEventosDistancia->count() == 0)
    return Falhar(tsDistancia, btnEventosDistancia, "É necessário informar ao menos um evento de comparação.");
  const QString texto = edtDistanciaCalculada->text().trimmed();
  if (texto.isEmpty())
    return Falhar(tsDistancia, edtDistanciaCalculada, "É necessário informar um parâmetro de distância!");
  bool ok = false;
  const long long v = texto.toLongLong(&ok);
  if (!ok) return Falhar(tsDistancia, edtDistanciaCalculada, "É necessário informar um valor inteiro válido.");
  if (v <= 0) return Falhar(tsDistancia, edtDistanciaCalculada, "É necessário informar um valor maior que zero.");
  return true;
}

// ---------------------------------------------------------------- "Tempo Transcorrido"

void TAbasRegras::ChkTempoSLAClick() {
  // Percentage and fixed time have separate boxes in the same group, and only the one that fits
  // the ticked type is visible. With neither ticked, the whole group is hidden.
  UmOuNenhum(ChkTempoSLA, {ChkTempoSLA, ChkTempoFixo});
  if (ChkTempoSLA->isChecked()) {
    edtTempoSLA->setVisible(true);
    edtTempoTranscorrido->setVisible(false);
    lblTempo->setText("% do tempo SLA");
  }
  grpTempo->setVisible(ChkTempoSLA->isChecked() || ChkTempoFixo->isChecked());
  AtualizarAbasRegras();
}

void TAbasRegras::ChkTempoFixoClick() {
  // Mirror of ChkTempoSLAClick: the masked time box replaces the percentage box and the label
  // changes to the time format.
  UmOuNenhum(ChkTempoFixo, {ChkTempoSLA, ChkTempoFixo});
  if (ChkTempoFixo->isChecked()) {
    edtTempoSLA->setVisible(false);
    edtTempoTranscorrido->setVisible(true);
    lblTempo->setText("HH:MM");
  }
  grpTempo->setVisible(ChkTempoSLA->isChecked() || ChkTempoFixo->isChecked());
  AtualizarAbasRegras();
}

namespace {

// The check of a fixed time box: readable, and above 00:00.
QString ConferirHora(const QLineEdit* e) {
  // Returns the message to show, or an empty text when the time is good. "00:00" is readable but
  // refused, since its day fraction is 0.
  const auto dia = alarmes::HoraDoDia(e->text().toStdString());
  if (!dia) return "É necessário informar um valor válido.";
  if (*dia <= 0) return "É necessário informar um valor maior que zero.";
  return {};
}

}  // namespace

bool TAbasRegras::ValidarRegraTempo() {
  if (lstEventosTempo->count() == 0)
    return Falhar(tsTempo, btnEventosTempo, "É necessário informar ao menos um evento de comparação.");
  // Only emptiness is tested here, because the validator of the box already limits it to digits.
  if (ChkTempoSLA->isChecked() && edtTempoSLA->text().trimmed().isEmpty())
    return Falhar(tsTempo, edtTempoSLA, "É necessário informar uma tolerância para o tempo SLA.");
  if (ChkTempoFixo->isChecked())
    if (const QString erro = ConferirHora(edtTempoTranscorrido); !erro.isEmpty())
      return Falhar(tsTempo, edtTempoTranscorrido, erro);
  return true;
}

// ---------------------------------------------------------------- "Tempo Limite"

void TAbasRegras::ChkTempoLimiteSLAClick() {
  // The SLA form has no value to type, so the box is hidden and only the label remains; Gravar
  // writes no TEMPOLIMITE_VALOR for it.
  UmOuNenhum(ChkTempoLimiteSLA, {ChkTempoLimiteFixo, ChkTempoLimiteSLA});
  if (ChkTempoLimiteSLA->isChecked()) {
    edtTempoLimite->setVisible(false);
    lblTempoLimite->setText("Tempo SLA");
  }
  grpTempoLimite->setVisible(ChkTempoLimiteFixo->isChecked() || ChkTempoLimiteSLA->isChecked());
  AtualizarAbasRegras();
}

void TAbasRegras::ChkTempoLimiteFixoClick() {
  UmOuNenhum(ChkTempoLimiteFixo, {ChkTempoLimiteFixo, ChkTempoLimiteSLA});
  if (ChkTempoLimiteFixo->isChecked()) {
    edtTempoLimite->setVisible(true);
    lblTempoLimite->setText("HH:MM");
  }
  grpTempoLimite->setVisible(ChkTempoLimiteFixo->isChecked() || ChkTempoLimiteSLA->isChecked());
  AtualizarAbasRegras();
}

bool TAbasRegras::ValidarRegraTempoLimite() {
  if (lstEventosTempoLimite->count() == 0)
    return Falhar(tsTempoLimite, btnEventosTempoLimite, "É necessário informar ao menos um evento de finalização.");
  // The time is checked only for the fixed form, the one in which the box is visible.
  if (ChkTempoLimiteFixo->isChecked())
    if (const QString erro = ConferirHora(edtTempoLimite); !erro.isEmpty())
      return Falhar(tsTempoLimite, edtTempoLimite, erro);
  return true;
}

// ---------------------------------------------------------------- "Itinerário", "Cumprimento"

void TAbasRegras::ChkItinerarioClick() {
  // Ticking the itinerary enables both kinds and preselects the route; unticking disables and
  // clears both. A visit mark is lost either way, so Carregar sets the stored kind after this
  // call.
  const bool ligado = chkItinerario->isChecked();
  chkRota->setEnabled(ligado);
  chkVisita->setEnabled(ligado);
  chkRota->setChecked(ligado);
  chkVisita->setChecked(false);
  AtualizarAbasRegras();
}

bool TAbasRegras::ValidarRegraItinerario() {
  // Reached when the user ticked the itinerary and then unticked the preselected route without
  // choosing the visit.
  if (chkRota->isChecked() || chkVisita->isChecked()) return true;
  return Falhar(tsItinerario, chkRota, "É necessário informar o \"Tipo do Itinerário\".");
}

void TAbasRegras::cbMinimoClick(QCheckBox* marcado) {
  // Minimum and maximum tolerance exclude each other, which fits the single CUMPRIMENTO_VALOR
  // column they share.
  UmOuNenhum(marcado, {cbMinimo, cbMaximo});
  AtualizarAbasRegras();
}

bool TAbasRegras::ValidarRegraGeografica() { return true; }

bool TAbasRegras::Falhar(QWidget* aba, QWidget* foco, const QString& mensagem) {
  // The tab is brought to the front first, so the user sees the box the message is about. The
  // constant false lets the validators return this call directly.
  setCurrentWidget(aba);
  Mensagem(mensagem, this);
  if (foco) foco->setFocus();
  return false;
}

bool TAbasRegras::Validar() {
  // Each rule is checked only when in use, and the first failure ends the check, so the user sees
  // one message at a time. "Cumprimento" has nothing more to check, as one ticked box already
  // completes it.
  if (RegraGeograficaAtiva() && !ValidarRegraGeografica()) return false;
  if (RegraHorarioAtiva() && !ValidarRegraHorario()) return false;
  if (RegraDistanciaAtiva() && !ValidarRegraDistancia()) return false;
  if (RegraTempoAtiva() && !ValidarRegraTempo()) return false;
  if (RegraTempoLimiteAtiva() && !ValidarRegraTempoLimite()) return false;
  // Tests the box and not RegraItinerarioAtiva, which is false without a kind and would skip the
  // very case to be reported.
  if (chkItinerario->isChecked() && !ValidarRegraItinerario()) return false;
  return true;
}

// ---------------------------------------------------------------- load and write-back

void TAbasRegras::Carregar(const tabelas::Tabela& t) {
  // Set for the whole load so that the handlers called below neither reset the unit to metres nor
  // react to connected clicks. They still refresh the captions and call AoMudarRegra with a
  // half-loaded row; the refresh at the end is the one that sees the complete state.
  carregando_ = true;
  chkDentroEntidade->setChecked(Marca(t, "ENTIDADE_DENTRO"));
  chkEntrandoEntidade->setChecked(Marca(t, "ENTIDADE_ENTRANDO"));
  chkSaindoEntidade->setChecked(Marca(t, "ENTIDADE_SAINDO"));
  chkForaEntidade->setChecked(Marca(t, "ENTIDADE_FORA"));
  chkDentroPeriodo->setChecked(Marca(t, "PERIODO_DENTRO"));
  chkForaPeriodo->setChecked(Marca(t, "PERIODO_FORA"));

  ChkDistanciaCalculada->setChecked(Ligado(t, "DISTANCIA_CALCULADA"));
  // The two types exclude each other on the tab, so a row with both switches on loads as
  // calculated.
  ChkDistanciaFixa->setChecked(!ChkDistanciaCalculada->isChecked() && Ligado(t, "DISTANCIA_FIXA"));
  (Texto(t, "DISTANCIA_MAIOR") == "F" ? rbDistanciaMenor : rbDistanciaMaior)->setChecked(true);
  // setChecked emits no clicked signal, so the handlers are called by hand to set limits, labels
  // and visibility. Both are needed: each lays out its tab only when its own box is ticked.
  ChkDistanciaCalculadaClick();
  ChkDistanciaFixaClick();
  // After the handlers, because SetDistancia looks at the fixed box and the text is subject to the
  // length limit they set; a limit of 3 left by an earlier row would cut "12500".
  SetDistancia(Inteiro(t, "DISTANCIA_VALOR"));

  // SLA wins when both switches are on. A Null in TEMPOTRANSCORRIDO_MAIOR loads as "Maior que",
  // the same choice the constructor makes.
  ChkTempoSLA->setChecked(Ligado(t, "TEMPOTRANSCORRIDO_SLA"));
  ChkTempoFixo->setChecked(!ChkTempoSLA->isChecked() && Ligado(t, "TEMPOTRANSCORRIDO_FIXO"));
  (t.ValorCampo("TEMPOTRANSCORRIDO_MAIOR").Nulo() || Ligado(t, "TEMPOTRANSCORRIDO_MAIOR") ? rbTempoMaior : rbTempoMenor)
      ->setChecked(true);
  ChkTempoSLAClick();
  ChkTempoFixoClick();
  // One column with two meanings: a whole percentage for SLA, a fraction of a day for the fixed
  // time. 0.0625 is shown as "01:30". The box that does not apply is emptied, so no value of an
  // earlier row stays in it.
  const double tempo = Decimal(t, "TEMPOTRANSCORRIDO_VALOR");
  edtTempoSLA->setText(ChkTempoSLA->isChecked() ? QString::number(std::llround(tempo)) : QString());
  edtTempoTranscorrido->setText(
      ChkTempoFixo->isChecked() ? QString::fromStdString(alarmes::TextoHoraDoDia(tempo, false)) : QString());

  // Here the fixed time has precedence when both switches are on, unlike in the elapsed-time rule
  // above.
  ChkTempoLimiteFixo->setChecked(Ligado(t, "TEMPOLIMITE_FIXO"));
  ChkTempoLimiteSLA->setChecked(!ChkTempoLimiteFixo->isChecked() && Ligado(t, "TEMPOLIMITE_SLA"));
  ChkTempoLimiteFixoClick();
  ChkTempoLimiteSLAClick();
  edtTempoLimite->setText(ChkTempoLimiteFixo->isChecked()
                              ? QString::fromStdString(alarmes::TextoHoraDoDia(Decimal(t, "TEMPOLIMITE_VALOR"), false))
                              : QString());

  // Any type but 0 ticks the itinerary, and the origin-dependent 1 or 2 is not told apart when
  // loading.
  chkItinerario->setChecked(Inteiro(t, "ITINERARIO_TIPO") != 0);
  ChkItinerarioClick();
  // Must follow ChkItinerarioClick, which preselects the route; these two lines put the stored
  // kind in its place, 1 for route and 2 for visit.
  chkRota->setChecked(chkItinerario->isChecked() && Inteiro(t, "ITINERARIO_VALOR") == 1);
  chkVisita->setChecked(chkItinerario->isChecked() && Inteiro(t, "ITINERARIO_VALOR") == 2);
  cbMinimo->setChecked(Inteiro(t, "CUMPRIMENTO_VALOR") == 1);
  cbMaximo->setChecked(Inteiro(t, "CUMPRIMENTO_VALOR") == 2);
  // Cleared before the last refresh, so whatever AoMudarRegra triggers runs with the handlers
  // active again.
  carregando_ = false;
  AtualizarAbasRegras();
}

// Inverse of Carregar, column by column. It only sets values: opening the row for edit and saving
// it belong to the caller, and nothing is validated here, so Validar should have passed first.
void TAbasRegras::Gravar(tabelas::Tabela& t) {
  t.DefinirValor("ENTIDADE_DENTRO", TF(chkDentroEntidade));
  t.DefinirValor("ENTIDADE_ENTRANDO", TF(chkEntrandoEntidade));
  t.DefinirValor("ENTIDADE_SAINDO", TF(chkSaindoEntidade));
  t.DefinirValor("ENTIDADE_FORA", TF(chkForaEntidade));
  t.DefinirValor("PERIODO_DENTRO", TF(chkDentroPeriodo));
  t.DefinirValor("PERIODO_FORA", TF(chkForaPeriodo));

  t.DefinirValor("DISTANCIA_CALCULADA", UmZero(ChkDistanciaCalculada));
  t.DefinirValor("DISTANCIA_FIXA", UmZero(ChkDistanciaFixa));
  t.DefinirValor("DISTANCIA_MAIOR", Valor(rbDistanciaMaior->isChecked() ? "T" : "F"));
  // A fixed distance is stored in metres whatever unit the tab shows, which is why the unit has no
  // column of its own.
  t.DefinirValor("DISTANCIA_VALOR", Valor(GetDistancia()));

  t.DefinirValor("TEMPOTRANSCORRIDO_SLA", UmZero(ChkTempoSLA));
  t.DefinirValor("TEMPOTRANSCORRIDO_FIXO", UmZero(ChkTempoFixo));
  t.DefinirValor("TEMPOTRANSCORRIDO_MAIOR", UmZero(rbTempoMaior));
  // Percentage or day fraction, as Carregar expects for the ticked type: "01:30" is stored as
  // 0.0625. With neither type ticked, or with an unreadable time, the column keeps its previous
  // value.
  if (ChkTempoSLA->isChecked()) {
    t.DefinirValor("TEMPOTRANSCORRIDO_VALOR", Valor(edtTempoSLA->text().trimmed().toLongLong()));
  } else if (ChkTempoFixo->isChecked()) {
    if (const auto dia = alarmes::HoraDoDia(edtTempoTranscorrido->text().toStdString()))
      t.DefinirValor("TEMPOTRANSCORRIDO_VALOR", Valor(*dia));
  }

  t.DefinirValor("TEMPOLIMITE_FIXO", UmZero(ChkTempoLimiteFixo));
  t.DefinirValor("TEMPOLIMITE_SLA", UmZero(ChkTempoLimiteSLA));
  // Written only for a readable fixed time; otherwise the earlier value stays in the row.
  if (ChkTempoLimiteFixo->isChecked())
    if (const auto dia = alarmes::HoraDoDia(edtTempoLimite->text().toStdString()))
      t.DefinirValor("TEMPOLIMITE_VALOR", Valor(*dia));

  // 0 when off, 1 when the origin is kPeriodico and 2 for any other. Origem must therefore be up
  // to date, through AplicarOrigem, before the row is written.
  t.DefinirValor("ITINERARIO_TIPO", Valor(!chkItinerario->isChecked() ? 0 : Origem == kPeriodico ? 1 : 2));
  t.DefinirValor("ITINERARIO_VALOR", Valor(!chkItinerario->isChecked() ? 0
                                           : chkRota->isChecked()      ? 1
                                           : chkVisita->isChecked()    ? 2
                                                                       : 0));
  // 0 for none, 1 for the minimum and 2 for the maximum tolerance, as Carregar reads them.
  t.DefinirValor("CUMPRIMENTO_VALOR", Valor(cbMaximo->isChecked() ? 2 : cbMinimo->isChecked() ? 1 : 0));
}

// ---------------------------------------------------------------- event lists

QStringList TAbasRegras::Itens(const QListWidget* lista) const {
  QStringList r;
  for (int i = 0; i < lista->count(); ++i) r << lista->item(i)->text();
  return r;
}

void TAbasRegras::EsvaziarListasComparacao() {
  // Empties only the two widgets shown to the user; the rows of relacao_ are not touched, and
  // neither is the list of the time-limit rule.
  lstEventosDistancia->clear();
  lstEventosTempo->clear();
}

// Text for the current record of relacao_, which must not be null. Which code columns count
// depends on Origem, and the first one above 0 wins in the order function, field, value. No usable
// code, or an origin without a case, gives an empty text.
QString TAbasRegras::TextoRelacao(const char* regra) const {
  const tabelas::Tabela& r = *relacao_;
  const int funcao = Inteiro(r, "CODIGOFUNCAO"), campo = Inteiro(r, "CODIGOCAMPO"), valor = Inteiro(r, "CODIGOVALOR");
  switch (Origem) {
    case kMacro:
      if (funcao > 0) return "Função: " + DescricaoPorCodigo("OperacoesAlarmes.Macros.Funcao", "CODIGO", funcao);
      if (campo > 0) return "Campo: " + DescricaoPorCodigo("OperacoesAlarmes.Macros.Campo", "CODIGO", campo);
      if (valor > 0) return "Valor: " + DescricaoPorCodigo("OperacoesAlarmes.Macros.Valor", "CODIGO", valor);
      return {};
    case kMacro2:
      // For kMacro2 the three kinds are looked up in one table, so only the word in front differs;
      // kMacro has a table for each kind.
      for (auto [codigo, palavra] : {std::pair{funcao, "Função"}, {campo, "Campo"}, {valor, "Valor"}})
        if (codigo > 0)
          return QString(palavra) + ": " + DescricaoPorCodigo("OperacoesAlarmes.Macros2Arvore", "CODIGO", codigo);
      return {};
    case kTerminalRemoto: {
      // The distance rule names its event by the function, field or value code. The two time rules
      // go by CODIGOTR below and take the word from the type found along with the description.
      if (std::string_view(regra) == "D") {
        for (auto [codigo, palavra] : {std::pair{funcao, "FUNÇÃO"}, {campo, "Campo"}, {valor, "Valor"}})
          if (codigo > 0)
            return QString(palavra) + ": " +
                   DescricaoPorCodigo("OperacoesAlarmes.ImagensTR.Descricao", "CODIGO", codigo);
        return {};
      }
      const int tr = Inteiro(r, "CODIGOTR");
      if (tr <= 0) return {};
      QString tipo;
      const QString d = DescricaoPorCodigo("OperacoesAlarmes.ImagensTR.Descricao", "CODIGO", tr, &tipo);
      return PalavraImagem(tipo) + ": " + d;
    }
    case kEventos: return valor > 0 ? DescricaoPorCodigo("OperacoesAlarmes.Eventos", "ALARME", valor) : QString();
    default: return {};
  }
}

// Refills the three event lists by filtering relacao_ once for each rule code: "D", "TT" and "TL".
// A missing or closed table leaves the lists empty.
void TAbasRegras::PreencherListas() {
  lstEventosDistancia->clear();
  lstEventosTempo->clear();
  lstEventosTempoLimite->clear();
  if (!relacao_ || !relacao_->Ativa()) return;
  // The table is shared, so its filter and filtered state are saved here and put back at the end.
  // The current record is not restored.
  const std::string filtro = relacao_->Filtro();
  const bool filtrado = relacao_->Filtrado();
  for (auto [regra, lista] :
       {std::pair{"D", lstEventosDistancia}, {"TT", lstEventosTempo}, {"TL", lstEventosTempoLimite}}) {
    relacao_->DefinirFiltro(std::string("REGRA = ") + tabelas::Citar(regra));
    relacao_->DefinirFiltrado(true);
    for (relacao_->Primeiro(); !relacao_->Eof(); relacao_->Proximo()) {
      auto* item = new QListWidgetItem(TextoRelacao(regra), lista);
      // The row's CODIGO travels with the list item; Remover uses it to find the record, since the
      // position in the list says nothing about the position in the table.
      item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(relacao_->ValorCampo("CODIGO").ComoInteiro()));
    }
  }
  relacao_->DefinirFiltro(filtro);
  relacao_->DefinirFiltrado(filtrado);
}

void TAbasRegras::InserirRelacao(const char* regra, const TEventoEscolhido& e) {
  if (!relacao_) return;
  // Called before the append, so the owner can bring its event row into position first.
  if (PosicionarEvento) PosicionarEvento();
  auto& r = *relacao_;
  r.Acrescentar();
  r.DefinirValor("REGRA", Valor(regra));
  QString texto;
  // Puts the chosen code in the column that fits its type. The three letters given differ from one
  // another, so at most one column is set, and a type matching none leaves all three as they were.
  const auto codigoPorTipo = [&](const QString& funcao, const QString& campo, const QString& valor) {
    if (e.Tipo == funcao) r.DefinirValor("CODIGOFUNCAO", Valor(e.Codigo));
    if (e.Tipo == campo) r.DefinirValor("CODIGOCAMPO", Valor(e.Codigo));
    if (e.Tipo == valor) r.DefinirValor("CODIGOVALOR", Valor(e.Codigo));
  };
  switch (Origem) {
    case kMacro:
    case kMacro2:
      if (Origem == kMacro)
        codigoPorTipo("M", "P", "VV");
      else
        codigoPorTipo("F", "C", "V");
      // The mark is shown in brackets only when there is one, for example "Campo: [X] Y" against
      // "Campo: Y".
      texto = PalavraMacro(e.Tipo) + ": " + (e.Marca.isEmpty() ? QString() : "[" + e.Marca + "] ") + e.Descricao;
      break;
    case kTerminalRemoto:
      if (std::string_view(regra) == "D") {
        // For the distance rule the code goes both to the column of its type, which TextoRelacao
        // reads for this rule, and to CODIGOTR just below.
        r.DefinirValor(e.Tipo == "F" ? "CODIGOFUNCAO" : e.Tipo == "C" ? "CODIGOCAMPO" : "CODIGOVALOR", Valor(e.Codigo));
      }
      r.DefinirValor("CODIGOTR", Valor(e.Codigo));
      texto = PalavraImagem(e.Tipo) + ": " + e.Descricao;
      break;
    case kEventos:
      r.DefinirValor("CODIGOVALOR", Valor(e.Codigo));
      texto = e.Descricao;
      break;
    default: break;
  }
  r.Gravar();
  // The same rule codes as in PreencherListas; anything other than "D" or "TT" goes to the
  // time-limit list.
  QListWidget* lista = std::string_view(regra) == "D"    ? lstEventosDistancia
                       : std::string_view(regra) == "TT" ? lstEventosTempo
                                                         : lstEventosTempoLimite;
  auto* item = new QListWidgetItem(texto, lista);
  // CODIGO is read back from the saved row, not taken from the chosen event, because the item must
  // identify the relation and not the event's own code.
  item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(r.ValorCampo("CODIGO").ComoInteiro()));
}

void TAbasRegras::Adicionar(const char* regra) {
  TEventoEscolhido e;
  // Nothing happens without a chooser or when it returns false, so an abandoned choice adds
  // neither row nor item.
  if (!Escolher || !Escolher(e)) return;
  InserirRelacao(regra, e);
}

void TAbasRegras::Remover(QListWidget* lista) {
  QListWidgetItem* item = lista->currentItem();
  if (lista->count() == 0 || !item) return;
  // The row goes first, while the item that holds its code still exists.
  if (relacao_ && relacao_->Localizar("CODIGO", {Valor(item->data(Qt::UserRole).toLongLong())})) relacao_->Excluir();
  // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
  delete item;
}

// The codes passed here must stay equal to the ones PreencherListas filters by, or an added event
// would not come back on the next refill.
void TAbasRegras::btnEventosDistanciaClick() { Adicionar("D"); }
void TAbasRegras::btnEventosTempoClick() { Adicionar("TT"); }
void TAbasRegras::btnEventosTempoLimiteClick() { Adicionar("TL"); }
void TAbasRegras::btnRemoverEventosDistanciaClick() { Remover(lstEventosDistancia); }
void TAbasRegras::btnRemoverEventosTempoClick() { Remover(lstEventosTempo); }
void TAbasRegras::btnRemoverTempoLimiteClick() { Remover(lstEventosTempoLimite); }

}  // namespace cliente
