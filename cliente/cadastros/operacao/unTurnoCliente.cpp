/*
 * Lets the user pick a customer's shift, visit set and delivery set, and writes the picked codes
 * into a row of the caller's table. The caller fills the public codes and ticks the boxes first;
 * the first show then opens the tables through Abrir and fills the grids. Visits and deliveries
 * run through the same code, each with its own TLado, and Escolhido links a side to its public
 * code. Moving to a set row loads the set's preview and chooses it, and the atualizando flag keeps
 * the code's own row changes from being taken for the user's. Nothing reaches the caller's row
 * before Confirmar.
 */
#include "cliente/cadastros/operacao/unTurnoCliente.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uCadastrosComum.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using tabelas::OperadorWhere;
using tabelas::Valor;

namespace {

// Field names of the agenda table, Monday first. Index d belongs to day column d + 1 of the grids,
// so this order and that of kTitulosDias must stay the same.
constexpr const char* kDias[] = {"SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO", "DOMINGO"};
constexpr const char* kTitulosDias[] = {"SEG", "TER", "QUA", "QUI", "SEX", "SAB", "DOM"};
// Column 0 holds two things in one cell: the mark under Qt::CheckStateRole and the record's code
// under this role. Handlers read the code from here instead of going back to the table.
constexpr int kPapelCodigo = Qt::UserRole + 1;

// Builds a read-only grid with whole-row, single selection. An empty first title stands for a
// check column, which gets 21 px; the periods grid, whose first title is "Descrição", keeps the
// default width.
QTableWidget* Grade(QWidget* pai, const char* nome, const QStringList& titulos) {
  auto* g = new QTableWidget(0, static_cast<int>(titulos.size()), pai);
  g->setObjectName(nome);
  g->setHorizontalHeaderLabels(titulos);
  g->verticalHeader()->hide();
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  if (!titulos.isEmpty() && titulos.front().isEmpty()) g->setColumnWidth(0, 21);
  return g;
}

QTableWidgetItem* Celula(const QString& texto) { return new QTableWidgetItem(texto); }

// A null field becomes an empty text, so ComoTexto is not called on a null value. Hora does the
// same for times.
QString Texto(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}

QString Hora(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::fromStdString(plataforma::FormatarDataHora("hh:nn", v.ComoDecimal()));
}

// Null reads as 0, so a record without a code would compare equal to a chosen code of 0.
int Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro()); }

// The check column shows a mark on the chosen row only.
void Marcar(QTableWidget* g, int linha, bool marcado) {
  // Creates the cell when the row has none yet, so callers may use item(linha, 0) right after this
  // call. Only the check state is set, which leaves a code stored under kPapelCodigo in the same
  // cell untouched.
  auto* c = g->item(linha, 0);
  if (!c) g->setItem(linha, 0, c = Celula({}));
  c->setData(Qt::CheckStateRole, marcado ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

// Builds the widgets and creates both sides' tables but opens none of them. The caller can
// therefore still set the codes and tick the boxes between construction and exec().
TfrmTurnoCliente::TfrmTurnoCliente(QWidget* dono) : TfrmFormSkin(dono, "TfrmTurnoCliente") {
  setWindowTitle("Programação para o Cliente");
  setModal(true);
  resize(640, 480);
  auto fonte = FonteCadastros();
  auto* v = new QVBoxLayout(this);
  pnlOpcoes = new QWidget(this);
  pnlOpcoes->setObjectName("pnlOpcoes");
  auto* h = new QHBoxLayout(pnlOpcoes);
  ckTurnos = new QCheckBox("Turnos", pnlOpcoes);
  ckPrevisao = new QCheckBox("Previsão de Visitas", pnlOpcoes);
  ckEntrega = new QCheckBox("Horarios de Entrega", pnlOpcoes);
  for (auto* c : {ckTurnos, ckPrevisao, ckEntrega}) {
    h->addWidget(c);
    connect(c, &QCheckBox::toggled, this, [this, c] { ClicarOpcao(c); });
  }
  v->addWidget(pnlOpcoes);

  pgcTurnos = new QTabWidget(this);
  pgcTurnos->setObjectName("pgcTurnos");
  tsTurnos = new QWidget(pgcTurnos);
  tsVisitas = new QWidget(pgcTurnos);
  tsEntrega = new QWidget(pgcTurnos);
  tsVazia = new QWidget(pgcTurnos);
  pgcTurnos->addTab(tsTurnos, "Turnos");
  pgcTurnos->addTab(tsVisitas, "Previsão de Visitas");
  pgcTurnos->addTab(tsEntrega, "Janela de Atendimento");
  pgcTurnos->addTab(tsVazia, QString());
  v->addWidget(pgcTurnos, 1);

  grdTurnos = Grade(tsTurnos, "grdTurnos", {"", "Descrição", "Inicio", "Fim", "Duração", "Frequencia", "Perm. Minima"});
  (new QVBoxLayout(tsTurnos))->addWidget(grdTurnos);
  // Only column 0 chooses a shift; a click elsewhere merely selects the row.
  connect(grdTurnos, &QTableWidget::cellClicked, this, [this](int linha, int coluna) {
    if (coluna == 0) ClicarTurno(linha);
  });
  MontarLado(Visita, tsVisitas, "A");
  MontarLado(Entrega, tsEntrega, "P");
  // Second names for the sides' own check boxes, for callers to tick. They are valid only after
  // MontarLado has created the boxes.
  ckVisitaCustomizado = Visita.ckCustomizado;
  ckEntregaCustomizado = Entrega.ckCustomizado;
  // Delivery sets need this extra handler because a click on the row that is already current
  // raises no row change, and such a click must still be able to choose or release a set.
  connect(Entrega.grdConjuntos, &QTableWidget::cellClicked, this, [this](int linha, int coluna) {
    if (coluna == 0) ClicarEntrega(linha);
  });

  auto* botoes = new QHBoxLayout();
  botoes->addStretch();
  btnCancelar = new QPushButton("Cancelar", this);
  btnConfirmar = new QPushButton("Confirmar", this);
  botoes->addWidget(btnCancelar);
  botoes->addWidget(btnConfirmar);
  v->addLayout(botoes);
  // Cancelling skips Confirmar, so the caller's row is left as it was, although the public codes
  // may have changed.
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(btnConfirmar, &QPushButton::clicked, this, [this] { Confirmar(); });

  // All three tabs start hidden, header and page.
  for (int i = 0; i < pgcTurnos->count(); ++i) pgcTurnos->setTabVisible(i, false);
  pgcTurnos->setCurrentWidget(tsVazia);
}

TfrmTurnoCliente::~TfrmTurnoCliente() = default;

// Builds one tab and its three tables. Both sides use the same three table definitions and are
// told apart by TIPOPERIODO, "A" for visits and "P" for deliveries. The tables are created before
// the signals are connected, because MudarCustomizado uses lado.conjuntos as soon as the box is
// ticked, even before the dialog is shown.
void TfrmTurnoCliente::MontarLado(TLado& lado, QWidget* pagina, const char* tipo) {
  auto fonte = FonteCadastros();
  // Only the pointer is kept, so tipo must live as long as the dialog; both calls pass string
  // literals.
  lado.Tipo = tipo;
  lado.conjuntos = std::make_unique<tabelas::Tabela>("TurnoCliente.Visitas", fonte);
  lado.periodos = std::make_unique<tabelas::Tabela>("TurnoCliente.Periodos", fonte);
  lado.agenda = std::make_unique<tabelas::Tabela>("TurnoCliente.AgendaPeriodosVisitas", fonte);
  auto* v = new QVBoxLayout(pagina);
  auto* topo = new QHBoxLayout();
  lado.ckCustomizado = new QCheckBox("Customizado", pagina);
  lado.btnCustomizar = new QPushButton("Customizar", pagina);
  lado.btnCustomizar->setEnabled(false);
  topo->addWidget(lado.ckCustomizado);
  topo->addWidget(lado.btnCustomizar);
  topo->addStretch();
  v->addLayout(topo);
  const QString sufixo = tipo[0] == 'A' ? "Visita" : "Entrega";
  lado.grdConjuntos = Grade(pagina, ("grdConjuntos" + sufixo).toUtf8().constData(), {"", "Descrição"});
  lado.grdConjuntos->horizontalHeader()->setStretchLastSection(true);
  v->addWidget(lado.grdConjuntos, 1);
  lado.pnlPrevia = new QWidget(pagina);
  auto* h = new QHBoxLayout(lado.pnlPrevia);
  lado.grdPeriodos = Grade(lado.pnlPrevia, ("grdPeriodos" + sufixo).toUtf8().constData(), {"Descrição"});
  // The empty first title makes list index and column number agree: dias[1] is "SEG" in column 1,
  // dias[7] is "DOM" in column 7.
  QStringList dias{""};
  for (const char* d : kTitulosDias) dias << d;
  lado.grdPeriodos->horizontalHeader()->setStretchLastSection(true);
  lado.grdDias = Grade(lado.pnlPrevia, ("grdDias" + sufixo).toUtf8().constData(), dias);
  // The days' columns at 30 px, or their title's width where the font needs more.
  for (int c = 1; c <= 7; ++c) {
    const auto* cab = lado.grdDias->horizontalHeader();
    const int margem = cab->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cab);
    // A title 18 px wide with a margin of 4 needs 18 + 8 + 2 = 28 and gets 30; one 34 px wide
    // needs 44 and gets 44.
    lado.grdDias->setColumnWidth(c, std::max(30, cab->fontMetrics().horizontalAdvance(dias[c]) + 2 * margem + 2));
  }
  h->addWidget(lado.grdPeriodos, 1);
  h->addWidget(lado.grdDias);
  v->addWidget(lado.pnlPrevia, 1);

  // The lambdas keep the side's address. That works because Visita and Entrega are members of the
  // dialog; Escolhido also compares addresses, so a copy of a TLado would be taken for the
  // delivery side.
  TLado* l = &lado;
  connect(lado.ckCustomizado, &QCheckBox::toggled, this, [this, l] { MudarCustomizado(*l); });
  connect(lado.btnCustomizar, &QPushButton::clicked, this, [this, l] { Customizar(*l); });
  // Moving between columns of the same row reloads nothing, and row -1, which Qt reports when no
  // cell is current, is ignored.
  connect(lado.grdConjuntos, &QTableWidget::currentCellChanged, this, [this, l](int linha, int, int anterior, int) {
    if (linha >= 0 && linha != anterior) IrParaConjunto(*l, linha);
  });
  // A period and its agenda row are selected together.
  connect(lado.grdPeriodos, &QTableWidget::cellClicked, this, [l](int linha, int) { l->grdDias->selectRow(linha); });
  // selectRow does not emit cellClicked, so the two handlers do not call each other in turn.
  connect(lado.grdDias, &QTableWidget::cellClicked, this, [l](int linha, int) { l->grdPeriodos->selectRow(linha); });
}

// Shows a tab for each ticked box. While the dialog is not yet visible, ticks by the caller change
// only which tabs are shown; once it is, ticking a box also brings its tab to the front, and
// unticking one does not.
void TfrmTurnoCliente::ClicarOpcao(QCheckBox* box) {
  pgcTurnos->setTabVisible(0, ckTurnos->isChecked());
  pgcTurnos->setTabVisible(1, ckPrevisao->isChecked());
  pgcTurnos->setTabVisible(2, ckEntrega->isChecked());
  if (!ckTurnos->isChecked() && !ckPrevisao->isChecked() && !ckEntrega->isChecked()) {
    // With no option left, the blank page is made current so that none of the three real pages
    // stays in view.
    pgcTurnos->setCurrentWidget(tsVazia);
    return;
  }
  if (!isVisible() || !box->isChecked()) return;
  pgcTurnos->setCurrentWidget(box == ckTurnos ? tsTurnos : box == ckPrevisao ? tsVisitas : tsEntrega);
}

void TfrmTurnoCliente::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (mostrado_) return;
  // Set before Abrir, so a failed opening is not tried again at the next show.
  mostrado_ = true;
  // An exception must not pass from an event handler into Qt's event loop, so it is logged and
  // reported here. If Abrir stops halfway, atualizando can stay true, and IrParaConjunto then
  // ignores row changes.
  try {
    Abrir();
  } catch (const std::exception& x) {
    RegistrarErroCritico(std::string("TfrmTurnoCliente.FormShow: ") + x.what());
    TratarErroConexao(x);
  }
}

// Runs once, at the first show, and relies on the codes and ticks set by the caller. The set
// tables must be open before the choices are settled, and the choices settled before
// PreencherConjuntos draws the marks.
void TfrmTurnoCliente::Abrir() {
  TCursorEspera espera;
  const Valor operacao(static_cast<long long>(CodigoOperacao));
  // 1. The operation's shifts.
  if (!qryTurnos_) qryTurnos_ = std::make_unique<tabelas::Tabela>("TurnoCliente.Edita", FonteCadastros());
  qryTurnos_->LimparCondicoes();
  qryTurnos_->AdicionarCondicao("CODIGOOPERACOES", OperadorWhere::Igual, operacao);
  qryTurnos_->Abrir();
  PreencherTurnos();
  // 2. Both set lists, without the row-change rule while they open.
  for (TLado* l : {&Visita, &Entrega}) {
    // Held until both grids are filled. Without it, the first current row of each grid would count
    // as a move by the user and replace the code given by the caller.
    l->atualizando = true;
    l->conjuntos->LimparCondicoes();
    l->conjuntos->AdicionarCondicao("CODIGOOPERACOES", OperadorWhere::Igual, operacao);
    l->conjuntos->AdicionarCondicao("TIPOPERIODO", OperadorWhere::Igual, Valor(l->Tipo));
    // The list holds shared sets only. A customer's own set is therefore not found in it, which is
    // how Customizar tells the two apart.
    l->conjuntos->AdicionarCondicao("EXCLUSIVO", OperadorWhere::Igual, Valor("F"));
    l->conjuntos->Abrir();
  }
  // 3. and 4. The candidates: the visit list's first set unless a set was given; the delivery
  // list's given set or none.
  int candidatoVisita = -1;
  // Both 0 and -1 count as "no set given". With shared sets 12 and 15 and no code given, the visit
  // side starts on 12; with an empty list the candidate stays -1.
  if (CodigoPeriodoVisita < 1) {
    Visita.conjuntos->Primeiro();
    if (!Visita.conjuntos->Vazia()) candidatoVisita = Inteiro(Visita.conjuntos->ValorCampo("CODIGO"));
  } else {
    Visita.conjuntos->Localizar("CODIGO", {Valor(static_cast<long long>(CodigoPeriodoVisita))});
    candidatoVisita = CodigoPeriodoVisita;
  }
  // The delivery side gets no default. Its 0 matches no listed set with a positive code, so no row
  // is marked, and Confirmar later turns the 0 into -1.
  int candidatoEntrega = 0;
  if (CodigoPeriodoEntrega > 0) {
    Entrega.conjuntos->Localizar("CODIGO", {Valor(static_cast<long long>(CodigoPeriodoEntrega))});
    candidatoEntrega = CodigoPeriodoEntrega;
  }
  // 5.
  if (!Visita.ckCustomizado->isChecked()) CodigoPeriodoVisita = candidatoVisita;
  // A side with "Customizado" ticked keeps the code it was given, since that code may belong to a
  // set outside the list.
  if (!Entrega.ckCustomizado->isChecked()) CodigoPeriodoEntrega = candidatoEntrega;
  PreencherConjuntos(Visita, true);
  PreencherConjuntos(Entrega, true);
  Visita.atualizando = false;
  Entrega.atualizando = false;
  // The visit preview of the set the list stands on.
  if (!Visita.conjuntos->Vazia()) MudouLinha(Visita);
}

// Rebuilds the shift grid from the open query and marks the row whose code equals CodigoTurno. If
// none matches, no row is marked.
void TfrmTurnoCliente::PreencherTurnos() {
  auto& t = *qryTurnos_;
  grdTurnos->setRowCount(0);
  int n = 0;
  for (t.Primeiro(); !t.Eof(); t.Proximo(), ++n) {
    grdTurnos->insertRow(n);
    const int codigo = Inteiro(t.ValorCampo("CODIGO"));
    Marcar(grdTurnos, n, codigo == CodigoTurno);
    // Marcar has just created this cell, so item(n, 0) is not null here; the two lines cannot
    // change places.
    grdTurnos->item(n, 0)->setData(kPapelCodigo, codigo);
    grdTurnos->setItem(n, 1, Celula(Texto(t, "DESCRICAO")));
    grdTurnos->setItem(n, 2, Celula(Hora(t, "INICIO")));
    grdTurnos->setItem(n, 3, Celula(Hora(t, "FIM")));
    grdTurnos->setItem(n, 4, Celula(Texto(t, "DURACAO")));
    grdTurnos->setItem(n, 5, Celula(Texto(t, "FREQUENCIA")));
    grdTurnos->setItem(n, 6, Celula(Hora(t, "PERMANENCIA_MINIMA")));
  }
}

// Brings the grid in line with the table's current record and the side's chosen code. The record
// gives the current row and the code gives the mark, so the two can differ, as when a delivery
// list stands on a set that is not chosen.
void TfrmTurnoCliente::PreencherConjuntos(TLado& lado, bool linhas) {
  auto& t = *lado.conjuntos;
  // The earlier value is restored at the end rather than false, because Abrir and MudarCustomizado
  // call this with the flag already set and still need it afterwards.
  const bool antes = lado.atualizando;
  lado.atualizando = true;
  // Records count from 1 and grid rows from 0; 0 here means that there is no record to stand on.
  const int atual = t.Vazia() ? 0 : t.NumeroRegistro();
  // The rows once, at the opening; afterwards only the marks move.
  if (linhas) {
    lado.grdConjuntos->setUpdatesEnabled(false);
    lado.grdConjuntos->setRowCount(t.QuantidadeRegistros());
    const int codigo = t.IndiceCampo("CODIGO"), descricao = t.IndiceCampo("DESCRICAO");
    for (int n = 0; n < t.QuantidadeRegistros(); ++n) {
      Marcar(lado.grdConjuntos, n, false);
      lado.grdConjuntos->item(n, 0)->setData(kPapelCodigo, Inteiro(t.ValorNaLinha(n + 1, codigo)));
      const Valor& d = t.ValorNaLinha(n + 1, descricao);
      lado.grdConjuntos->setItem(n, 1, Celula(d.Nulo() ? QString() : QString::fromStdString(d.ComoTexto())));
    }
    lado.grdConjuntos->setUpdatesEnabled(true);
  }
  // No mark while the customer's own set is chosen.
  const int escolhido = lado.ckCustomizado->isChecked() ? -2 : Escolhido(lado);
  for (int n = 0; n < lado.grdConjuntos->rowCount(); ++n) {
    const bool marcado = lado.grdConjuntos->item(n, 0)->data(kPapelCodigo).toInt() == escolhido;
    // Only cells whose mark changes are written: going from set 12 to set 15 touches two rows,
    // however long the list is.
    if (marcado != Marcado(lado.grdConjuntos, n)) Marcar(lado.grdConjuntos, n, marcado);
  }
  // Record 3 is grid row 2. The row change this raises ends in IrParaConjunto, which returns
  // because atualizando is set.
  if (atual > 0) lado.grdConjuntos->setCurrentCell(atual - 1, 1);
  lado.atualizando = antes;
}

// A row without a cell in column 0 counts as unmarked.
bool TfrmTurnoCliente::Marcado(const QTableWidget* grade, int linha) {
  const auto* c = grade->item(linha, 0);
  return c && c->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// Answers a row change made by the user: moves the table to the same record, then lets MudouLinha
// work from it. The table must move first, as MudouLinha reads only the current record.
void TfrmTurnoCliente::IrParaConjunto(TLado& lado, int linha) {
  if (lado.atualizando) return;
  lado.conjuntos->IrParaRegistro(linha + 1);
  MudouLinha(lado);
}

// Loads the preview of the record the set table stands on and, with the dialog visible and the set
// shared, makes that set the chosen one. An empty list leaves preview and choice as they are.
void TfrmTurnoCliente::MudouLinha(TLado& lado) {
  auto& c = *lado.conjuntos;
  if (c.Vazia()) return;
  const bool customizado = lado.ckCustomizado->isChecked();
  // 1. The periods of the set's operation and type; 2. the set's agenda rows (none while the
  // customer's own set is chosen).
  lado.periodos->Fechar();
  lado.periodos->LimparCondicoes();
  lado.periodos->AdicionarCondicao("CODIGOOPERACOES", OperadorWhere::Igual, c.ValorCampo("CODIGOOPERACOES"));
  lado.periodos->AdicionarCondicao("TIPOPERIODO", OperadorWhere::Igual, Valor(lado.Tipo));
  lado.periodos->Abrir();
  lado.periodos->OrdenarPor("CODIGO");
  lado.agenda->Fechar();
  lado.agenda->DefinirParametro(
      "CODIGOPERIODOVISITA",
      customizado ? Valor(-1LL) : Valor(static_cast<long long>(Inteiro(c.ValorCampo("CODIGO")))));
  lado.agenda->Abrir();
  // 3. and 4. One line per period, sorted by code; a period without an agenda row shows no day.
  auto& p = *lado.periodos;
  lado.grdPeriodos->setUpdatesEnabled(false);
  lado.grdDias->setUpdatesEnabled(false);
  // Both grids get the same number of rows, so that a row number selected in one names the same
  // period in the other.
  lado.grdPeriodos->setRowCount(p.QuantidadeRegistros());
  lado.grdDias->setRowCount(p.QuantidadeRegistros());
  int n = 0;
  for (p.Primeiro(); !p.Eof(); p.Proximo(), ++n) {
    lado.grdPeriodos->setItem(n, 0, Celula(Texto(p, "DESCRICAO")));
    // Localizar also moves the agenda to the period's row, which the day loop then reads. When it
    // finds nothing, tem keeps the loop from reading the row of some other period.
    const bool tem = lado.agenda->Localizar("CODIGOPERIODO", {p.ValorCampo("CODIGO")});
    bool todos = true;
    for (int d = 0; d < 7; ++d) {
      const bool marcado = tem && lado.agenda->ValorCampo(kDias[d]).ComoTexto() == "T";
      // One unset day is enough to clear the mark: with SEGUNDA to SABADO set and DOMINGO not,
      // column 0 stays empty.
      todos = todos && marcado;
      auto* celula = Celula({});
      celula->setData(Qt::CheckStateRole, marcado ? Qt::Checked : Qt::Unchecked);
      lado.grdDias->setItem(n, d + 1, celula);
    }
    // The preview marks a period only when all seven days are set.
    Marcar(lado.grdDias, n, todos);
  }
  lado.grdPeriodos->setUpdatesEnabled(true);
  lado.grdDias->setUpdatesEnabled(true);
  // 5. Moving in the list chooses the set, while the dialog is on screen and the set is shared.
  if (isVisible() && !customizado) {
    // The code is stored before the call below, which compares every row with it; in the other
    // order the mark would stay on the previous set.
    Escolhido(lado) = Inteiro(c.ValorCampo("CODIGO"));
    PreencherConjuntos(lado);
  }
}

// Works like a group of radio buttons: the clicked row gets the mark and the others lose it. A
// second click on the same row keeps the shift; it is cleared by leaving ckTurnos unticked at
// Confirmar.
void TfrmTurnoCliente::ClicarTurno(int linha) {
  if (linha < 0 || linha >= grdTurnos->rowCount()) return;
  CodigoTurno = grdTurnos->item(linha, 0)->data(kPapelCodigo).toInt();
  for (int n = 0; n < grdTurnos->rowCount(); ++n) Marcar(grdTurnos, n, n == linha);
}

// Chooses the clicked delivery set. Clicks are ignored while the customer's own set is in use.
void TfrmTurnoCliente::ClicarEntrega(int linha) {
  auto& c = *Entrega.conjuntos;
  if (Entrega.ckCustomizado->isChecked() || c.Vazia() || linha < 0) return;
  if (c.QuantidadeRegistros() == 1) {
    const int codigo = Inteiro(c.ValorNaLinha(1, c.IndiceCampo("CODIGO")));
    // A single set works as a switch, as there is no other row to move to. With set 12 alone,
    // clicks take the code from 0 to 12, then to -1, then back to 12.
    CodigoPeriodoEntrega = CodigoPeriodoEntrega == codigo ? -1 : codigo;
    if (CodigoPeriodoEntrega == codigo) c.Primeiro();
  } else {
    c.IrParaRegistro(linha + 1);
    CodigoPeriodoEntrega = Inteiro(c.ValorCampo("CODIGO"));
  }
  PreencherConjuntos(Entrega);
}

// Switches a side between shared sets and the customer's own. The chosen code itself is left
// alone: ticking the box only removes the mark, and unticking it brings back the mark of a code
// that is in the list.
void TfrmTurnoCliente::MudarCustomizado(TLado& lado) {
  const bool ticado = lado.ckCustomizado->isChecked();
  lado.btnCustomizar->setEnabled(ticado);
  lado.pnlPrevia->setVisible(!ticado);
  lado.grdConjuntos->setEnabled(!ticado);
  lado.grdPeriodos->setEnabled(!ticado);
  lado.grdDias->setEnabled(!ticado);
  // Callers tick the box before the dialog is shown, when the table is not open yet. The widgets
  // are set by then, and Abrir fills the grid later.
  if (!lado.conjuntos->Ativa()) return;
  const bool antes = lado.atualizando;
  lado.atualizando = true;
  if (ticado)
    lado.conjuntos->Primeiro();
  else if (Escolhido(lado) != -1)
    lado.conjuntos->Localizar("CODIGO", {Valor(static_cast<long long>(Escolhido(lado)))});
  PreencherConjuntos(lado);
  lado.atualizando = antes;
}

// Opens the set editor for the side and takes over the code it ends with. With shared set 12
// chosen, the editor gets mode 0 and code -1; with own set 40, which the list does not hold, it
// gets mode 1 and code 40.
void TfrmTurnoCliente::Customizar(TLado& lado) {
  lado.atualizando = true;
  int& escolhido = Escolhido(lado);
  // A shared set chosen: a new set of the customer's own; the customer's own set: edit it.
  const bool compartilhado =
      lado.conjuntos->Ativa() && lado.conjuntos->Localizar("CODIGO", {Valor(static_cast<long long>(escolhido))});
  // The set editor works on this tab's kind: the visit tab is current for a visit set.
  pgcTurnos->setCurrentWidget(&lado == &Visita ? tsVisitas : tsEntrega);
  const QString classe = &lado == &Visita ? "TfrmVisitaEdita" : "TfrmProgramacaoEntregaEdita";
  // The dialog is passed as owner because the editor searches its parents for it, to take over
  // CodigoOperacao and to make the new set exclusive.
  std::unique_ptr<TfrmFormSkin> f(TfrmFormSkinMDI::Criar(classe, this));
  // If the created form is not a TfrmFormSkinEdit, the chosen code stays as it was.
  if (auto* editor = qobject_cast<TfrmFormSkinEdit*>(f.get())) {
    editor->SetModo(compartilhado ? 0 : 1);
    editor->SetCodigo(compartilhado ? -1 : escolhido);
    editor->exec();
    escolhido = editor->Codigo;
  }
  f.reset();
  lado.atualizando = false;
  // Only marks and current row are renewed. The rows need no rebuilding, since a set made here is
  // exclusive and the list holds shared ones.
  PreencherConjuntos(lado);
}

// Settles the three codes, writes them to the caller's current row and closes the dialog as
// accepted. Without a TabelaDestino nothing is written, and the result is read from the public
// codes.
void TfrmTurnoCliente::Confirmar() {
  // 1. Whatever is being typed ends first.
  pgcTurnos->setCurrentIndex((pgcTurnos->currentIndex() + 1) % pgcTurnos->count());
  focusNextChild();
  // 2.
  if (!ckTurnos->isChecked()) CodigoTurno = -1;
  if (!ckPrevisao->isChecked()) CodigoPeriodoVisita = -1;
  // Abrir leaves 0 when no delivery set was given; it becomes -1 here so that it is written as
  // null and not as a code.
  if (!ckEntrega->isChecked() || CodigoPeriodoEntrega == 0) CodigoPeriodoEntrega = -1;
  // 3. Each value as its own edit of the caller's current row.
  if (auto* t = TabelaDestino) {
    auto escrever = [t](std::initializer_list<std::pair<const char*, Valor>> valores) {
      t->Editar();
      for (const auto& [campo, v] : valores) t->DefinirValor(campo, v);
      t->Gravar();
    };
    // -1 is stored as null and any other number as it is.
    auto codigo = [](int c) { return c == -1 ? Valor() : Valor(static_cast<long long>(c)); };
    escrever({{"CODIGOTURNO", codigo(CodigoTurno)}});
    escrever(
        {{"CODIGOPERIODOVISITA", codigo(CodigoPeriodoVisita)},
         {"VISITACUSTOMIZADA", Valor(CodigoPeriodoVisita != -1 && Visita.ckCustomizado->isChecked() ? "T" : "F")}});
    // The flag needs both a code and the tick: with "Customizado" ticked but code -1, the row gets
    // a null code and "F". The visit flag above follows the same rule.
    escrever({{"CODIGOPERIODOENTREGA", codigo(CodigoPeriodoEntrega)},
              {"PROGRAMACAOCUSTOMIZADA",
               Valor(CodigoPeriodoEntrega != -1 && Entrega.ckCustomizado->isChecked() ? "T" : "F")}});
  }
  done(QDialog::Accepted);
}

// Registers the dialog under its class name, so that it can be created by name with just an owner.
void RegistrarTurnoCliente() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmTurnoCliente",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmTurnoCliente(dono); });
}

}  // namespace cliente
