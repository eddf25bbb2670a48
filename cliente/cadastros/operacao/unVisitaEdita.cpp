/*
 * Edits a set of periods, for visits or for deliveries, by ticking weekdays for each period of an
 * operation. The first show loads the set, the operation's periods and one agenda row per period,
 * sorted so that a grid row and a record number lead to the same period. A click on a day changes
 * the agenda row in the table and redraws it from there. Saving stores the set before the agenda,
 * whose new rows need the set's code. The two concrete editors differ in class name, table
 * definitions, kind and title.
 */
#include "cliente/cadastros/operacao/unVisitaEdita.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uOperacaoDona.h"
#include "cliente/cadastros/operacao/unTurnoCliente.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Valor;

namespace {

// Field names in the order of DiasAgenda::Dias. Day i is shown in grid column i + 1.
constexpr const char* kDias[] = {"SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO", "DOMINGO"};
constexpr const char* kTitulosDias[] = {"SEG", "TER", "QUA", "QUI", "SEX", "SAB", "DOM"};

// Turns a number into a Valor, the reverse of the function with the same name in
// unTurnoCliente.cpp.
Valor Inteiro(long long v) { return Valor(v); }

// Who opened the editor: the customer wizard (an exclusive set of its operation) or the operation
// editor, directly or through a list (a shared set of its operation). The nearest owner decides.
struct Contexto {
  // At most one of the two pointers is set. With neither, the editor works with operation 0 and
  // treats a new set as exclusive.
  TfrmTurnoCliente* Assistente = nullptr;
  IOperacaoDona* Operacao = nullptr;
};
// Starts at the parent, not at the editor itself, and stops at the first match. With the customer
// dialog opened from an operation editor, the dialog is nearer and wins, so the set becomes
// exclusive.
Contexto ContextoDe(const QObject* editor) {
  for (const QObject* o = editor->parent(); o; o = o->parent()) {
    if (auto* a = qobject_cast<TfrmTurnoCliente*>(const_cast<QObject*>(o))) return {a, nullptr};
    if (auto* d = dynamic_cast<IOperacaoDona*>(const_cast<QObject*>(o))) return {nullptr, d};
  }
  return {};
}

}  // namespace

// Leaves code and mode to be set afterwards, as Customizar does with SetCodigo and SetModo.
// Loading waits for the first show, so both must be set before that.
TfrmPeriodoConjuntoEdita::TfrmPeriodoConjuntoEdita(QWidget* dono, const QString& classe, const char* entidade,
                                                   operacao::TipoEditorPeriodo tipo)
    : TfrmFormSkinEdit(dono, classe), tipoEditor_(tipo) {
  Montar(entidade);
}

TfrmPeriodoConjuntoEdita::TfrmPeriodoConjuntoEdita(QWidget* dono, const QString& classe, const char* entidade,
                                                   operacao::TipoEditorPeriodo tipo, int codigo, QVariantList valores,
                                                   int modo)
    : TfrmFormSkinEdit(dono, classe, codigo, std::move(valores), modo), tipoEditor_(tipo) {
  // tipoEditor_ is set in the initializer list because Montar already chooses the period type and
  // a column title by it.
  Montar(entidade);
}

// Creates the four tables and the widgets without opening anything. The table names come from the
// entity: "PrevisaoVisitas" gives "PrevisaoVisitas.Edita", "PrevisaoVisitas.Periodos" and so on.
void TfrmPeriodoConjuntoEdita::Montar(const char* entidade) {
  tipoPeriodo_ = tipoEditor_ == operacao::TipoEditorPeriodo::Visita ? "A" : "P";
  const std::string e = entidade;
  auto fonte = FonteCadastros();
  conjunto_ = std::make_unique<tabelas::Tabela>(e + ".Edita", fonte);
  periodos_ = std::make_unique<tabelas::Tabela>(e + ".Periodos", fonte);
  agenda_ = std::make_unique<tabelas::Tabela>(e + ".AgendaPeriodosVisitas", fonte);
  lista_ = std::make_unique<tabelas::Tabela>(e + ".Browse", fonte);
  // The base class gets a plain pointer; conjunto_ remains the owner.
  DefinirTabela(conjunto_.get());
  resize(620, 460);

  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);
  pnlDescricao = new QWidget(corpo);
  auto* h = new QHBoxLayout(pnlDescricao);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(new QLabel("Descrição", pnlDescricao));
  edtDescricao = new QLineEdit(pnlDescricao);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(64);
  Maiusculas(edtDescricao);
  h->addWidget(edtDescricao, 1);
  v->addWidget(pnlDescricao);
  auto* grades = new QHBoxLayout();
  auto grade = [corpo](const char* nome, const QStringList& titulos) {
    auto* g = new QTableWidget(0, static_cast<int>(titulos.size()), corpo);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(titulos);
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
  };
  grdPeriodos = grade("grdPeriodos", {tipoEditor_ == operacao::TipoEditorPeriodo::Visita ? "Períodos" : "Descrição"});
  grdPeriodos->setColumnWidth(0, 330);
  grdPeriodos->setSelectionBehavior(QAbstractItemView::SelectRows);
  QStringList dias{""};
  for (const char* d : kTitulosDias) dias << d;
  grdDias = grade("grdDias", dias);
  grdDias->setColumnWidth(0, 21);
  // The days' columns at 30 px, or their title's width where the font needs more.
  for (int c = 1; c <= 7; ++c) {
    const auto* cab = grdDias->horizontalHeader();
    const int margem = cab->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cab);
    grdDias->setColumnWidth(c, std::max(30, cab->fontMetrics().horizontalAdvance(dias[c]) + 2 * margem + 2));
  }
  grades->addWidget(grdPeriodos, 1);
  grades->addWidget(grdDias);
  v->addLayout(grades, 1);
  // The body goes in above whatever the base class has already placed in the layout, and takes the
  // spare height.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
  Ligar(edtDescricao, "DESCRICAO");

  connect(grdDias, &QTableWidget::cellClicked, this, [this](int linha, int coluna) { ClicarDia(linha, coluna); });
  connect(grdPeriodos, &QTableWidget::cellClicked, this, [this] { AjustarLinhaGrid(grdPeriodos); });
  connect(grdPeriodos, &QTableWidget::currentCellChanged, this, [this] { AjustarLinhaGrid(grdPeriodos); });
  // The arrow keys in the day grid move the periods grid along, as a click there does.
  connect(grdDias, &QTableWidget::currentCellChanged, this, [this] { AjustarLinhaGrid(grdDias); });
  // One scroll for both grids.
  connect(grdDias->verticalScrollBar(), &QScrollBar::valueChanged, grdPeriodos->verticalScrollBar(),
          &QScrollBar::setValue);
  // The two connections do not run in circles, because setValue emits valueChanged only when the
  // value really changes.
  connect(grdPeriodos->verticalScrollBar(), &QScrollBar::valueChanged, grdDias->verticalScrollBar(),
          &QScrollBar::setValue);
}

void TfrmPeriodoConjuntoEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  // Made by the factory or a list (plain constructor): load at the first show.
  if (!carregado_) CarregarDados();
}

// Loads everything once; later calls return at once. The order matters: the owner gives the
// operation, the operation selects the periods, and the periods decide which agenda rows must be
// added.
void TfrmPeriodoConjuntoEdita::CarregarDados() {
  if (carregado_) return;
  carregado_ = true;
  TCursorEspera espera;
  // 1.
  PeriodoExclusivo = false;
  const Contexto ctx = ContextoDe(this);
  operacao_ = ctx.Assistente ? ctx.Assistente->CodigoOperacao : ctx.Operacao ? ctx.Operacao->CodigoOperacao() : 0;
  // 2. and 3. The set, or a new one with its defaults.
  conjunto_->DefinirParametro("CODIGO", Inteiro(Codigo));
  conjunto_->Abrir();
  // A code that matches no set, such as the -1 passed for a new one, leaves the table empty. The
  // emptiness decides here, not Modo.
  if (conjunto_->Vazia()) {
    conjunto_->Acrescentar();
    // A temporary key for the time until saving; actGravarExecute reads the code again once the
    // updates have been applied.
    conjunto_->DefinirValor("CODIGO", Inteiro(conjunto_->ProximaChaveTemporaria()));
    conjunto_->DefinirValor("APAGADO", Valor("F"));
    conjunto_->DefinirValor("CODIGOEMPRESA", Inteiro(EmpresaAtual()));
    // Only a set made under an operation editor is shared. One made from the customer dialog is
    // exclusive and so stays out of that dialog's list.
    conjunto_->DefinirValor("EXCLUSIVO", Valor(ctx.Operacao ? "F" : "T"));
    conjunto_->DefinirValor("CODIGOOPERACOES", Inteiro(operacao_));
    conjunto_->DefinirValor("TIPOPERIODO", Valor(tipoPeriodo_));
  } else if (Modo != 2) {
    conjunto_->Editar();
  }
  // 4. The periods of the operation and type.
  periodos_->LimparCondicoes();
  periodos_->AdicionarCondicao("CODIGOOPERACOES", tabelas::OperadorWhere::Igual, Inteiro(operacao_));
  periodos_->AdicionarCondicao("TIPOPERIODO", tabelas::OperadorWhere::Igual, Valor(tipoPeriodo_));
  periodos_->Abrir();
  // Turns off the description and duplicate checks, as exclusive sets are saved without a visible
  // description.
  if (!ctx.Operacao) PeriodoExclusivo = true;
  // 5. and 6. One agenda row per period, a period without one getting a new empty row.
  agenda_->DefinirParametro("CODIGOPERIODOVISITA", Inteiro(Codigo));
  agenda_->Abrir();
  for (periodos_->Primeiro(); !periodos_->Eof(); periodos_->Proximo()) {
    // A copy, so the period's code stays the same while the agenda rows are added and edited
    // below.
    const Valor periodo = periodos_->ValorCampo("CODIGO");
    if (agenda_->Localizar("CODIGOPERIODO", {periodo})) {
      agenda_->Editar();
      // SELECIONADO is derived from APAGADO at each load: "F" gives "T", and anything else gives
      // "F".
      agenda_->DefinirValor("SELECIONADO", Valor(agenda_->ValorCampo("APAGADO").ComoTexto() == "F" ? "T" : "F"));
      agenda_->Gravar();
      continue;
    }
    agenda_->Acrescentar();
    agenda_->DefinirValor("CODIGO", Inteiro(agenda_->ProximaChaveTemporaria()));
    agenda_->DefinirValor("CODIGOPERIODO", periodo);
    // For a new set the field stays null. actGravarExecute looks for exactly these nulls and fills
    // in the code once it is known.
    if (Codigo > 0) agenda_->DefinirValor("CODIGOPERIODOVISITA", Inteiro(Codigo));
    for (const char* d : kDias) agenda_->DefinirValor(d, Valor("F"));
    // A period without days still has a row, marked as deleted, so that each grid row has a record
    // to click on.
    agenda_->DefinirValor("APAGADO", Valor("T"));
    agenda_->DefinirValor("SELECIONADO", Valor("F"));
    agenda_->Gravar();
  }
  // 7. Row n of both grids is the same period.
  periodos_->OrdenarPor("CODIGO");
  // Periods 3, 7 and 9 take rows 0, 1 and 2, and their agenda rows must fall in the same places.
  // This holds as long as the agenda has one row per listed period and none for others; Desenhar
  // and ClicarDia find the record by row number alone.
  agenda_->OrdenarPor("CODIGOPERIODO");
  // 8.
  pnlDescricao->setVisible(conjunto_->ValorCampo("EXCLUSIVO").ComoTexto() != "T");
  ExibirCampos();
  // 9.
  const int n = periodos_->QuantidadeRegistros();
  grdPeriodos->setRowCount(n);
  grdDias->setRowCount(n);
  int linha = 0;
  // Desenhar moves agenda_ but not periodos_, so this loop keeps its place.
  for (periodos_->Primeiro(); !periodos_->Eof(); periodos_->Proximo(), ++linha) {
    grdPeriodos->setItem(linha, 0,
                         new QTableWidgetItem(QString::fromStdString(periodos_->ValorCampo("DESCRICAO").ComoTexto())));
    Desenhar(linha);
  }
  if (n > 0) {
    grdPeriodos->setCurrentCell(0, 0);
    grdDias->setCurrentCell(0, 0);
  }
  if (tipoEditor_ == operacao::TipoEditorPeriodo::Visita) {
    grdDias->setVerticalScrollBarPolicy(n <= 15 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    grdPeriodos->setVerticalScrollBarPolicy(n <= 15 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  }
  // 10.
  grdPeriodos->setEnabled(Modo != 2);
  // Mode 2 is for viewing: the set is not put into edit mode above, the grids are disabled, and
  // ClicarDia checks the mode once more.
  grdDias->setEnabled(Modo != 2);
}

// Reads the agenda's current record, so the caller must have moved to the right row first.
operacao::DiasAgenda TfrmPeriodoConjuntoEdita::Dias() const {
  operacao::DiasAgenda d;
  for (size_t i = 0; i < 7; ++i) d.Dias[i] = agenda_->ValorCampo(kDias[i]).ComoTexto() == "T";
  d.Selecionado = agenda_->ValorCampo("SELECIONADO").ComoTexto() == "T";
  // Anything but "F" counts as deleted, while a day or SELECIONADO counts as set only when it is
  // exactly "T".
  d.Apagado = agenda_->ValorCampo("APAGADO").ComoTexto() != "F";
  return d;
}

// Redraws one row from the table. Record numbers start at 1, so row 0 is record 1; agenda_ is left
// standing on that record.
void TfrmPeriodoConjuntoEdita::Desenhar(int linha) {
  agenda_->IrParaRegistro(linha + 1);
  const auto d = Dias();
  // A new cell each time is fine: setItem takes ownership and deletes the cell it replaces.
  auto marca = [](bool m) {
    auto* c = new QTableWidgetItem();
    c->setData(Qt::CheckStateRole, m ? Qt::Checked : Qt::Unchecked);
    return c;
  };
  // Column 0 marks a row with any day set.
  grdDias->setItem(linha, 0, marca(d.Algum()));
  // SEXTA has index 4 and is drawn in column 5, as column 0 holds the row's own mark.
  for (int c = 0; c < 7; ++c) grdDias->setItem(linha, c + 1, marca(d.Dias[static_cast<size_t>(c)]));
}

// Moves the other grid to the row of origem. Both grids' row changes lead here, so the other
// grid's signals are blocked during the move and it does not answer back.
void TfrmPeriodoConjuntoEdita::AjustarLinhaGrid(QTableWidget* origem) {
  QTableWidget* outra = origem == grdPeriodos ? grdDias : grdPeriodos;
  const int linha = origem->currentRow();
  if (linha >= 0 && outra->currentRow() != linha) {
    const QSignalBlocker b(outra);
    // The day grid keeps its current column; when it has none, reported as -1, column 0 is used.
    outra->setCurrentCell(linha, outra == grdDias ? std::max(0, grdDias->currentColumn()) : 0);
  }
}

// Applies a click to the agenda row: read the days, let CliqueDia work out the new state, write it
// back and redraw. The change stays in the table until actGravarExecute applies it.
void TfrmPeriodoConjuntoEdita::ClicarDia(int linha, int coluna) {
  if (Modo == 2 || linha < 0 || linha >= agenda_->QuantidadeRegistros()) return;
  grdDias->setCurrentCell(linha, coluna);
  AjustarLinhaGrid(grdDias);
  agenda_->IrParaRegistro(linha + 1);
  auto d = Dias();
  // The previously clicked column is not a member of this editor; operacao keeps it by editor
  // kind, and the reference lets the next line update it in place.
  int& anterior = operacao::ColunaAnterior(tipoEditor_);
  anterior = operacao::CliqueDia(d, coluna, anterior);
  agenda_->Editar();
  // All seven days are written, since a click may change more than the clicked one.
  for (size_t i = 0; i < 7; ++i) agenda_->DefinirValor(kDias[i], Valor(d.Dias[i] ? "T" : "F"));
  agenda_->DefinirValor("SELECIONADO", Valor(d.Selecionado ? "T" : "F"));
  agenda_->DefinirValor("APAGADO", Valor(d.Apagado ? "T" : "F"));
  agenda_->Gravar();
  Desenhar(linha);
}

// Looks for another set with the typed description among those of the same operation and type. Its
// own code is left out, so a saved set does not collide with itself. Exclusive sets are not
// checked.
bool TfrmPeriodoConjuntoEdita::Duplicado() {
  if (PeriodoExclusivo) return false;
  lista_->Fechar();
  lista_->DefinirParametro("CODIGOOPERACOES", Inteiro(operacao_));
  lista_->DefinirParametro("TIPOPERIODO", Valor(tipoPeriodo_));
  lista_->Abrir();
  // The typed text joins the filter as a quoted value.
  lista_->DefinirFiltro("DESCRICAO = " + tabelas::Citar(edtDescricao->text().toStdString()) + " AND CODIGO <> " +
                        std::to_string(Codigo));
  lista_->DefinirFiltrado(true);
  const bool duplicado = lista_->QuantidadeRegistros() > 0;
  lista_->Fechar();
  return duplicado;
}

// Checks the description, then stores the set and the agenda in that order. A failed check shows a
// message, returns the focus to the field and leaves the dialog open with nothing stored.
void TfrmPeriodoConjuntoEdita::actGravarExecute() {
  if (!carregado_) return;
  if (operacao::DescricaoVazia(edtDescricao->text().toStdString()) && !PeriodoExclusivo) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtDescricao->setFocus();
    return;
  }
  if (Duplicado()) {
    Mensagem("Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.", this);
    edtDescricao->setFocus();
    return;
  }
  // The set first, so that new agenda rows carry its code.
  GarantirEdicao(*conjunto_);
  conjunto_->Gravar();
  conjunto_->AplicarAtualizacoes();
  // Read only after the updates are applied, when a new set no longer needs its temporary key.
  // Customizar takes the chosen code from this member.
  Codigo = static_cast<int>(conjunto_->ValorCampo("CODIGO").ComoInteiro());
  Salvou = true;
  for (agenda_->Primeiro(); !agenda_->Eof(); agenda_->Proximo()) {
    // Rows that already carry a set code are left alone. For a new set with three periods all
    // three are null and get the code; for an existing set only null rows are filled.
    if (!agenda_->ValorCampo("CODIGOPERIODOVISITA").Nulo()) continue;
    agenda_->Editar();
    agenda_->DefinirValor("CODIGOPERIODOVISITA", Inteiro(Codigo));
    agenda_->Gravar();
  }
  // Applied after the loop, so that new rows go out with their set code already filled in.
  if (agenda_->AlteracoesPendentes()) agenda_->AplicarAtualizacoes();
  done(QDialog::Accepted);
}

// The short form, used by the factory; code and mode follow through the setters.
TfrmVisitaEdita::TfrmVisitaEdita(QWidget* dono)
    : TfrmPeriodoConjuntoEdita(dono, "TfrmVisitaEdita", "PrevisaoVisitas", operacao::TipoEditorPeriodo::Visita) {
  setWindowTitle("Cadastro de Previsão de Visitas");
}
// The long form takes code, values and mode at once. They go on to the base class, and loading
// still waits for the first show.
TfrmVisitaEdita::TfrmVisitaEdita(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmPeriodoConjuntoEdita(dono, "TfrmVisitaEdita", "PrevisaoVisitas", operacao::TipoEditorPeriodo::Visita, codigo,
                               std::move(valores), modo) {
  setWindowTitle("Cadastro de Previsão de Visitas");
}

// The delivery counterpart of TfrmVisitaEdita: kind Entrega gives period type "P" and titles the
// first grid "Descrição" instead of "Períodos".
TfrmProgramacaoEntregaEdita::TfrmProgramacaoEntregaEdita(QWidget* dono)
    : TfrmPeriodoConjuntoEdita(dono, "TfrmProgramacaoEntregaEdita", "ProgramacaoEntrega",
                               operacao::TipoEditorPeriodo::Entrega) {
  setWindowTitle("Cadastro de Programação de Horarios para Entrega");
}
TfrmProgramacaoEntregaEdita::TfrmProgramacaoEntregaEdita(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmPeriodoConjuntoEdita(dono, "TfrmProgramacaoEntregaEdita", "ProgramacaoEntrega",
                               operacao::TipoEditorPeriodo::Entrega, codigo, std::move(valores), modo) {
  setWindowTitle("Cadastro de Programação de Horarios para Entrega");
}

// The two names must match the ones Customizar passes to TfrmFormSkinMDI::Criar.
void RegistrarPeriodosConjuntos() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmVisitaEdita",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmVisitaEdita(dono); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmProgramacaoEntregaEdita", [](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmProgramacaoEntregaEdita(dono);
  });
}

}  // namespace cliente
