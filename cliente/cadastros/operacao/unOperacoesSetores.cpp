// The operation editor's "Setores": the macro sectors the operation works in and, among their
// sectors, the ones it serves, each with its visit agenda. The lists change only on the client;
// the save writes the links (macro sectors first), an agenda-only change updating its link.
#include <QComboBox>
#include <array>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>

#include "cliente/base/ModeloTabela.h"
#include "cliente/cadastros/operacao/uGradesOperacao.h"
#include "cliente/cadastros/operacao/uRegrasOperacoes.h"
#include "cliente/cadastros/operacao/unDialogosOperacao.h"
#include "cliente/cadastros/operacao/unOperacoesEdita.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

namespace {

QTableView* GradeSetores(const char* nome, QWidget* pai) { return operacao::GradeLeitura(nome, pai); }

// The width is capped at 40 pixels, so the column of buttons stays narrow and the lists on both
// sides get the room.
QPushButton* BotaoSetores(const char* nome, const char* legenda, QWidget* pai) {
  auto* b = operacao::BotaoAba(nome, legenda, pai);
  b->setMaximumWidth(40);
  return b;
}

// A null field reads as 0, so throughout this tab 0 means "no code". GravarSetores relies on it
// for the agenda: 0 is compared like any other code, then written back as null.
long long CodigoDe(const Tabela& t, const char* campo = "CODIGO") {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}

// A row of one list copied into another that only the client changes.
void Copiar(Tabela& de, Tabela& para, std::initializer_list<const char*> campos,
            const std::vector<std::pair<const char*, Valor>>& extra = {}) {
  // Change recording is off while the row is appended, so the move leaves nothing pending on the
  // list itself; GravarSetores later works out the link changes from the lists' contents. It must
  // be switched on again after Gravar, as the table stays in use.
  para.DefinirRegistrarAlteracoes(false);
  para.Acrescentar();
  // The values come from the source's current row, so callers place the source first. Fields are
  // matched by name and must exist in both tables; the extra values follow for what the source
  // does not hold, such as the agenda in MoverSetor.
  for (const char* c : campos) para.DefinirValor(c, de.ValorCampo(c));
  for (const auto& [c, v] : extra) para.DefinirValor(c, v);
  para.Gravar();
  para.DefinirRegistrarAlteracoes(true);
}

// Deletes the current row without recording it. It must come after Copiar, which reads that same
// row; in the reverse order the sector would vanish from both lists or another one would be
// copied.
void Retirar(Tabela& t) {
  t.DefinirRegistrarAlteracoes(false);
  t.Excluir();
  t.DefinirRegistrarAlteracoes(true);
}

}  // namespace

// Creates the tables and widgets but opens nothing; AbrirSetores dereferences them, so this has to
// run first. Chosen rows sit on the left and available ones on the right, which is why "<" adds
// and ">" removes.
void TfrmOperacoesEdit::MontarSetores(QWidget* aba) {
  auto fonte = FonteCadastros();
  qryMacroSetoresSelecionados_ = std::make_unique<Tabela>("Operacoes.MacroSetores.Selecionados", fonte);
  qryMacroSetoresDisponiveis_ = std::make_unique<Tabela>("Operacoes.MacroSetores.Disponiveis", fonte);
  qryOperacoesMacroSetores_ = std::make_unique<Tabela>("Operacoes.MacroSetores", fonte);
  qrySetoresSelecionados_ = std::make_unique<Tabela>("Operacoes.Setores.Selecionados", fonte);
  qrySetoresDisponiveis_ = std::make_unique<Tabela>("Operacoes.Setores.Disponiveis", fonte);
  qryOperacoesSetores_ = std::make_unique<Tabela>("Operacoes.Setores", fonte);
  qryTiposSetores_ = std::make_unique<Tabela>("Gis.TipoSetores", fonte);
  auto* v = new QVBoxLayout(aba);
  // A pair of lists with its four buttons between them.
  auto par = [aba, v](const char* nome, const char* legenda, const char* selecionados, QTableView*& gSel,
                      const char* disponiveis, QTableView*& gDisp, std::array<QPushButton*, 4> botoes) {
    auto* caixa = new QGroupBox(legenda, aba);
    caixa->setObjectName(nome);
    auto* g = new QGridLayout(caixa);
    gSel = GradeSetores(selecionados, caixa);
    gDisp = GradeSetores(disponiveis, caixa);
    auto* meio = new QVBoxLayout;
    meio->addStretch();
    for (auto* b : botoes) {
      // The buttons were made as children of the tab page, since the group box did not exist yet;
      // here they move into the box that shows them.
      b->setParent(caixa);
      meio->addWidget(b);
    }
    meio->addStretch();
    // The lists start at row 1, leaving row 0 free. The returned grid lets the sectors' pair put
    // the type combo at row 0, column 2, right above the available list.
    g->addWidget(gSel, 1, 0);
    g->addLayout(meio, 1, 1);
    g->addWidget(gDisp, 1, 2);
    v->addWidget(caixa, 1);
    return g;
  };
  btnInserirMacroSetor = BotaoSetores("btnInserirMacroSetor", "<", aba);
  btnInserirMacrosTodos = BotaoSetores("btnInserirMacrosTodos", "<<", aba);
  btnRemoverMacroSetor = BotaoSetores("btnRemoverMacroSetor", ">", aba);
  btnRemoverMacrosTodos = BotaoSetores("btnRemoverMacrosTodos", ">>", aba);
  par("gbMacroSetores", "Macro Setores", "grdMacroSetoresSelecionados", grdMacroSetoresSelecionados,
      "grdMacroSetoresDisponiveis", grdMacroSetoresDisponiveis,
      {btnInserirMacroSetor, btnInserirMacrosTodos, btnRemoverMacroSetor, btnRemoverMacrosTodos});
  btnInserirSetor = BotaoSetores("btnInserirSetor", "<", aba);
  btnInserirTodos = BotaoSetores("btnInserirTodos", "<<", aba);
  btnRemoverSetor = BotaoSetores("btnRemoverSetor", ">", aba);
  btnRemoverTodos = BotaoSetores("btnRemoverTodos", ">>", aba);
  auto* g = par("gbSetores", "Setores", "grdSetoresSelecionados", grdSetoresSelecionados, "grdSetoresDisponiveis",
                grdSetoresDisponiveis, {btnInserirSetor, btnInserirTodos, btnRemoverSetor, btnRemoverTodos});
  cbxTipo = new QComboBox(aba);
  cbxTipo->setObjectName("cbxTipo");
  g->addWidget(cbxTipo, 0, 2);
  connect(btnInserirMacroSetor, &QPushButton::clicked, this, [this] { btnInserirMacroSetorClick(); });
  connect(btnInserirMacrosTodos, &QPushButton::clicked, this, [this] { btnInserirMacrosTodosClick(); });
  connect(btnRemoverMacroSetor, &QPushButton::clicked, this, [this] { btnRemoverMacroSetorClick(); });
  connect(btnRemoverMacrosTodos, &QPushButton::clicked, this, [this] { btnRemoverMacrosTodosClick(); });
  connect(btnInserirSetor, &QPushButton::clicked, this, [this] { btnInserirSetorClick(); });
  connect(btnInserirTodos, &QPushButton::clicked, this, [this] { btnInserirTodosClick(); });
  connect(btnRemoverSetor, &QPushButton::clicked, this, [this] { btnRemoverSetorClick(); });
  connect(btnRemoverTodos, &QPushButton::clicked, this, [this] { btnRemoverTodosClick(); });
  connect(grdSetoresSelecionados, &QTableView::doubleClicked, this, [this] { grdSetoresSelecionadosDblClick(); });
  // The activated signal comes only from a choice by the user, so filling the combo or setting its
  // index in code does not run the filter. Choosing the same type again does apply it once more.
  connect(cbxTipo, &QComboBox::activated, this, [this] { cbxTipoChange(); });
  // Events of the two available lists now pass through this form's eventFilter before the grids
  // handle them.
  grdMacroSetoresDisponiveis->installEventFilter(this);
  grdSetoresDisponiveis->installEventFilter(this);
}

// Reads the four lists again for the current operation and company, so moves not yet saved are
// dropped. Each table is closed first and gets its parameters before Abrir, which reads with them.
void TfrmOperacoesEdit::AbrirSetores() {
  const Valor operacao(static_cast<long long>(CodigoOperacao()));
  const Valor empresa(static_cast<long long>(EmpresaAtual()));
  for (auto* t : {qryMacroSetoresSelecionados_.get(), qryMacroSetoresDisponiveis_.get(), qrySetoresSelecionados_.get(),
                  qrySetoresDisponiveis_.get()}) {
    t->Fechar();
    t->DefinirParametro("CODIGOOPERACAO", operacao);
    t->DefinirParametro("CODIGOEMPRESA", empresa);
    t->Abrir();
  }
  auto& tipos = *qryTiposSetores_;
  tipos.Fechar();
  tipos.DefinirParametro("CODIGOEMPRESA", empresa);
  tipos.Abrir();
  {
    // Emptying and refilling the combo changes its current index several times; the blocker holds
    // back its signals until the end of this scope.
    const QSignalBlocker b(cbxTipo);
    cbxTipo->clear();
    // The first item stands for all types and carries a constant as its data, while the others
    // carry the type's code. cbxTipoChange reads this data and not the text, so each item needs
    // it.
    cbxTipo->addItem("TODOS", static_cast<qlonglong>(operacao::kTodosTiposSetor));
    for (tipos.Primeiro(); !tipos.Eof(); tipos.Proximo())
      cbxTipo->addItem(QString::fromStdString(tipos.ValorCampo("DESCRICAO").ComoTexto()),
                       static_cast<qlonglong>(CodigoDe(tipos)));
    cbxTipo->setCurrentIndex(0);
  }
  // Each opening builds a new model over the table. The form's pointer owns it, as setModel takes
  // no ownership, and the columns are set up once the grid has its model.
  auto ligar = [](std::unique_ptr<ModeloTabela>& m, Tabela& t, QTableView* g) {
    m = std::make_unique<ModeloTabela>(t);
    g->setModel(m.get());
    m->ConfigurarColunas(*g);
  };
  ligar(mdlMacroSelecionados_, *qryMacroSetoresSelecionados_, grdMacroSetoresSelecionados);
  ligar(mdlMacroDisponiveis_, *qryMacroSetoresDisponiveis_, grdMacroSetoresDisponiveis);
  ligar(mdlSetoresSelecionados_, *qrySetoresSelecionados_, grdSetoresSelecionados);
  ligar(mdlSetoresDisponiveis_, *qrySetoresDisponiveis_, grdSetoresDisponiveis);
  // This has to follow the opening of the lists, because the filter is built from the macro
  // sectors already chosen.
  FiltrarSetoresDisponiveis();
}

// Copiar appends rows wherever the table puts them, so each list is sorted by description again
// before its model reloads. The models are null until AbrirSetores has run, hence the check.
void TfrmOperacoesEdit::RecarregarSetores() {
  qryMacroSetoresSelecionados_->OrdenarPor("DESCRICAO");
  qryMacroSetoresDisponiveis_->OrdenarPor("DESCRICAO");
  qrySetoresSelecionados_->OrdenarPor("DESCRICAO");
  qrySetoresDisponiveis_->OrdenarPor("DESCRICAO");
  for (auto* m : {mdlMacroSelecionados_.get(), mdlMacroDisponiveis_.get(), mdlSetoresSelecionados_.get(),
                  mdlSetoresDisponiveis_.get()})
    if (m) m->Recarregar();
}

// Rebuilds the available sectors' filter from the chosen macro sectors' codes: with 3 and 7
// chosen, macros is {3, 7}. The walk moves the current row of the macro sector list, so a caller
// that needs a certain row must use it before this call or find it again.
void TfrmOperacoesEdit::FiltrarSetoresDisponiveis(std::optional<long long> tipo) {
  std::vector<long long> macros;
  auto& m = *qryMacroSetoresSelecionados_;
  for (m.Primeiro(); !m.Eof(); m.Proximo()) macros.push_back(CodigoDe(m));
  auto& d = *qrySetoresDisponiveis_;
  d.DefinirFiltro(operacao::FiltroSetoresDisponiveis(macros, tipo));
  d.DefinirFiltrado(true);
  RecarregarSetores();
}

void TfrmOperacoesEdit::cbxTipoChange() { FiltrarSetoresDisponiveis(cbxTipo->currentData().toLongLong()); }

// Moves the table to the row selected in the grid and tells whether there is a record to act on.
// Grid rows count from 0 and records from 1, so grid row 2 is record 3. With no valid selection
// the table's own current row stands; a closed or empty table gives false. The customer types'
// handlers use it too.
bool TfrmOperacoesEdit::NaLinhaDaGrade(QTableView* grade, Tabela& t) {
  if (!t.Ativa() || t.Vazia()) return false;
  if (const QModelIndex i = grade->currentIndex(); i.isValid() && i.row() < t.QuantidadeRegistros())
    t.IrParaRegistro(i.row() + 1);
  return t.NumeroRegistro() > 0;
}

// ---------------------------------------------------------------- macro sectors

void TfrmOperacoesEdit::btnInserirMacroSetorClick() {
  auto& d = *qryMacroSetoresDisponiveis_;
  if (!NaLinhaDaGrade(grdMacroSetoresDisponiveis, d)) return;
  Copiar(d, *qryMacroSetoresSelecionados_, {"CODIGO", "DESCRICAO", "APELIDO"});
  Retirar(d);
  // The sectors on offer depend on the chosen macro sectors, so the filter is rebuilt and not just
  // the lists reloaded.
  FiltrarSetoresDisponiveis();
}

void TfrmOperacoesEdit::btnInserirMacrosTodosClick() {
  auto& d = *qryMacroSetoresDisponiveis_;
  if (!d.Ativa()) return;
  // Each pass removes the first row, so the loop needs no Proximo and ends when the list is empty:
  // three rows take three passes.
  for (d.Primeiro(); !d.Vazia();) {
    Copiar(d, *qryMacroSetoresSelecionados_, {"CODIGO", "DESCRICAO", "APELIDO"});
    Retirar(d);
    d.Primeiro();
  }
  FiltrarSetoresDisponiveis();
}

// Sends the chosen sectors that match the filter back to the available list, asking first if there
// are any. False means the user declined and nothing was moved, and the callers then keep the
// macro sectors; with no matching sector it returns true without asking.
bool TfrmOperacoesEdit::RetirarSetoresDosMacros(const std::string& filtro) {
  auto& s = *qrySetoresSelecionados_;
  s.DefinirFiltro(filtro);
  s.DefinirFiltrado(true);
  bool seguir = true;
  // The count is taken with the filter on, so the question names just the sectors about to leave.
  if (const int n = s.QuantidadeRegistros(); n > 0) {
    seguir = PerguntarSimNao(QString("Se você excluir este Macro Setor da operação, %1 setores serão automaticamente "
                                     "excluídos!\rDeseja continuar assim mesmo?")
                                 .arg(n),
                             this);
    if (seguir)
      for (s.Primeiro(); !s.Vazia();) {
        // The agenda's code and description are not copied, so a sector sent back loses its agenda
        // and needs a new choice when it is inserted again.
        Copiar(s, *qrySetoresDisponiveis_,
               {"CODIGO", "CODIGOMACROSETOR", "DESCRICAO", "APELIDO", "CODIGOTIPO", "TIPO"});
        Retirar(s);
        s.Primeiro();
      }
  }
  // The filter is lifted after either answer; left on, it would hide the remaining chosen sectors
  // from the grid and from GravarSetores, which would then delete their links.
  s.DefinirFiltrado(false);
  s.DefinirFiltro({});
  return seguir;
}

void TfrmOperacoesEdit::btnRemoverMacroSetorClick() {
  auto& m = *qryMacroSetoresSelecionados_;
  if (!NaLinhaDaGrade(grdMacroSetoresSelecionados, m)) return;
  // The code is kept before the question is asked, and the row is found again by it afterwards, so
  // the macro sector removed is the one picked. For code 12 the filter reads "CODIGOMACROSETOR =
  // 12".
  const long long macro = CodigoDe(m);
  if (!RetirarSetoresDosMacros("CODIGOMACROSETOR = " + std::to_string(macro))) {
    RecarregarSetores();
    return;
  }
  if (!m.Localizar("CODIGO", {Valor(macro)})) return;
  Copiar(m, *qryMacroSetoresDisponiveis_, {"CODIGO", "DESCRICAO", "APELIDO"});
  Retirar(m);
  FiltrarSetoresDisponiveis();
}

void TfrmOperacoesEdit::btnRemoverMacrosTodosClick() {
  auto& m = *qryMacroSetoresSelecionados_;
  if (!m.Ativa() || m.Vazia()) return;
  // This filter matches every nonzero macro sector code, so a single question covers the sectors
  // of all the macro sectors; declining keeps the whole list.
  if (!RetirarSetoresDosMacros("CODIGOMACROSETOR <> 0 ")) {
    RecarregarSetores();
    return;
  }
  for (m.Primeiro(); !m.Vazia();) {
    Copiar(m, *qryMacroSetoresDisponiveis_, {"CODIGO", "DESCRICAO", "APELIDO"});
    Retirar(m);
    m.Primeiro();
  }
  FiltrarSetoresDisponiveis();
}

// ---------------------------------------------------------------- sectors

std::optional<std::pair<long long, QString>> TfrmOperacoesEdit::EscolherAgenda(int atual) {
  // Runs the agenda dialog modally. A result without value means it was cancelled, and callers
  // then change nothing. The current agenda is preset only when above 0, so -1 for a new sector,
  // or 0 from a null field, opens it without one.
  TfrmProgramacaoSetor dialogo(this);
  dialogo.CodigoOperacao = CodigoOperacao();
  if (atual > 0) dialogo.CodigoAgenda = atual;
  if (dialogo.exec() != QDialog::Accepted) return std::nullopt;
  return std::pair{static_cast<long long>(dialogo.CodigoSelecionado()), dialogo.DescricaoSelecionada()};
}

// Moves the available list's current sector. The agenda's code is what the save compares and
// writes; its description is stored beside it in the row.
void TfrmOperacoesEdit::MoverSetor(const std::pair<long long, QString>& agenda) {
  auto& d = *qrySetoresDisponiveis_;
  Copiar(d, *qrySetoresSelecionados_, {"CODIGO", "CODIGOMACROSETOR", "DESCRICAO", "APELIDO", "CODIGOTIPO", "TIPO"},
         {{"CODIGOAGENDA", Valor(agenda.first)}, {"PROGRAMACAO", Valor(agenda.second.toStdString())}});
  Retirar(d);
}

void TfrmOperacoesEdit::btnInserirSetorClick() {
  auto& d = *qrySetoresDisponiveis_;
  if (!NaLinhaDaGrade(grdSetoresDisponiveis, d)) return;
  const long long setor = CodigoDe(d);
  const auto agenda = EscolherAgenda(-1);
  // The dialog ran its own event loop in between, so the sector is looked up again by code before
  // it is moved.
  if (!agenda || !d.Localizar("CODIGO", {Valor(setor)})) return;
  MoverSetor(*agenda);
  RecarregarSetores();
}

void TfrmOperacoesEdit::btnInserirTodosClick() {
  auto& d = *qrySetoresDisponiveis_;
  if (!d.Ativa() || d.Vazia()) return;
  // The agenda is asked once and given to each sector moved. The list is still filtered, so only
  // sectors that pass the current filter go.
  const auto agenda = EscolherAgenda(-1);
  if (!agenda) return;
  for (d.Primeiro(); !d.Vazia(); d.Primeiro()) MoverSetor(*agenda);
  RecarregarSetores();
}

void TfrmOperacoesEdit::btnRemoverSetorClick() {
  auto& s = *qrySetoresSelecionados_;
  if (!NaLinhaDaGrade(grdSetoresSelecionados, s)) return;
  Copiar(s, *qrySetoresDisponiveis_, {"CODIGO", "CODIGOMACROSETOR", "DESCRICAO", "APELIDO", "CODIGOTIPO", "TIPO"});
  Retirar(s);
  RecarregarSetores();
}

void TfrmOperacoesEdit::btnRemoverTodosClick() {
  auto& s = *qrySetoresSelecionados_;
  if (!s.Ativa()) return;
  for (s.Primeiro(); !s.Vazia(); s.Primeiro()) {
    Copiar(s, *qrySetoresDisponiveis_, {"CODIGO", "CODIGOMACROSETOR", "DESCRICAO", "APELIDO", "CODIGOTIPO", "TIPO"});
    Retirar(s);
  }
  RecarregarSetores();
}

void TfrmOperacoesEdit::grdSetoresSelecionadosDblClick() {
  auto& s = *qrySetoresSelecionados_;
  if (!NaLinhaDaGrade(grdSetoresSelecionados, s)) return;
  const long long setor = CodigoDe(s);
  const auto agenda = EscolherAgenda(static_cast<int>(CodigoDe(s, "CODIGOAGENDA")));
  // As on insertion, the row is found again by its code; a cancelled dialog leaves the old agenda
  // in place.
  if (!agenda || !s.Localizar("CODIGO", {Valor(setor)})) return;
  // The new agenda is kept only in the list, unrecorded; GravarSetores finds it by comparing it
  // with the stored link.
  s.DefinirRegistrarAlteracoes(false);
  s.Editar();
  s.DefinirValor("CODIGOAGENDA", Valor(agenda->first));
  s.DefinirValor("PROGRAMACAO", Valor(agenda->second.toStdString()));
  s.Gravar();
  s.DefinirRegistrarAlteracoes(true);
  RecarregarSetores();
}

// ---------------------------------------------------------------- the save's step

void TfrmOperacoesEdit::GravarSetores() {
  const Valor operacao(static_cast<long long>(CodigoOperacao()));
  const Valor empresa(static_cast<long long>(EmpresaAtual()));
  // Without both lists open there is no choice to compare with. Going on with empty sets would
  // make the loops below delete every link of the operation.
  if (!qryMacroSetoresSelecionados_->Ativa() || !qrySetoresSelecionados_->Ativa()) return;
  // Macro sectors: links no longer chosen go, new ones come.
  {
    std::set<long long> escolhidos;
    auto& m = *qryMacroSetoresSelecionados_;
    for (m.Primeiro(); !m.Eof(); m.Proximo()) escolhidos.insert(CodigoDe(m));
    auto& l = *qryOperacoesMacroSetores_;
    l.Fechar();
    l.DefinirParametro("CODIGOOPERACAO", operacao);
    l.DefinirParametro("CODIGOEMPRESA", empresa);
    l.Abrir();
    for (l.Primeiro(); !l.Eof();) {
      // A link whose macro sector is chosen is kept and its code leaves the set, so what remains
      // is what must be inserted. With {2, 5} chosen and links to 2 and 9, 2 stays, 9 is deleted
      // and 5 is left to add. There is no Proximo after Excluir, since the next row takes the
      // deleted one's place.
      if (escolhidos.erase(CodigoDe(l, "CODIGOMACROSETOR")))
        l.Proximo();
      else
        l.Excluir();
    }
    for (long long macro : escolhidos) {
      l.Acrescentar();
      // New links get a temporary key from the table.
      l.DefinirValor("CODIGO", Valor(static_cast<long long>(l.ProximaChaveTemporaria())));
      l.DefinirValor("CODIGOOPERACAO", operacao);
      l.DefinirValor("CODIGOMACROSETOR", Valor(macro));
      l.Gravar();
    }
    l.AplicarAtualizacoes();
    l.Fechar();
  }
  // Sectors: the same, and a link whose agenda changed takes the new one in place.
  {
    // Maps each chosen sector to its agenda. With 4 on agenda 1 and 6 on agenda 3, and stored
    // links 4 on agenda 2 and 8 on any, link 4 is changed to agenda 1, link 8 is deleted and 6 is
    // inserted with agenda 3.
    std::map<long long, long long> escolhidos;
    auto& s = *qrySetoresSelecionados_;
    for (s.Primeiro(); !s.Eof(); s.Proximo()) escolhidos[CodigoDe(s)] = CodigoDe(s, "CODIGOAGENDA");
    auto& l = *qryOperacoesSetores_;
    l.Fechar();
    l.DefinirParametro("CODIGOOPERACAO", operacao);
    l.DefinirParametro("CODIGOEMPRESA", empresa);
    l.Abrir();
    for (l.Primeiro(); !l.Eof();) {
      auto it = escolhidos.find(CodigoDe(l, "CODIGOSETOR"));
      if (it == escolhidos.end()) {
        l.Excluir();
        continue;
      }
      // An unchanged link is not edited, so it adds no update. A null agenda on both sides
      // compares as 0 with 0 and counts as unchanged.
      if (CodigoDe(l, "CODIGOAGENDA") != it->second) {
        l.Editar();
        l.DefinirValor("CODIGOAGENDA", it->second ? Valor(it->second) : Valor());
        l.Gravar();
      }
      // Erased only after its agenda has been used, as erasing invalidates the iterator.
      escolhidos.erase(it);
      l.Proximo();
    }
    for (const auto& [setor, agenda] : escolhidos) {
      l.Acrescentar();
      l.DefinirValor("CODIGO", Valor(static_cast<long long>(l.ProximaChaveTemporaria())));
      l.DefinirValor("CODIGOOPERACAO", operacao);
      l.DefinirValor("CODIGOSETOR", Valor(setor));
      l.DefinirValor("CODIGOAGENDA", agenda ? Valor(agenda) : Valor());
      l.Gravar();
    }
    l.AplicarAtualizacoes();
    l.Fechar();
  }
  // With the lists closed, another save returns at the check above until AbrirSetores reads them
  // again.
  for (auto* t : {qryMacroSetoresSelecionados_.get(), qryMacroSetoresDisponiveis_.get(), qrySetoresSelecionados_.get(),
                  qrySetoresDisponiveis_.get()})
    t->Fechar();
}

}  // namespace cliente
