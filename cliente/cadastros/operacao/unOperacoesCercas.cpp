// The operation editor's "Cercas Eletrônicas" (in "Configurações Gerais"): the company's fences the
// operation watches. The lists change only on the client; the link rows go with the record, and
// an apply that changed them makes the server reload the operation's fences.
#include <QGridLayout>
#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/operacao/uGradesOperacao.h"
#include "cliente/cadastros/operacao/unOperacoesEdita.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

// Builds and drives a two-list picker that moves fences between an available table and a selected
// one. Those two tables only feed the grids; the lasting change is made in qryCercas_, whose rows
// link a fence to the operation. The widgets and tables are made first, then AbrirCercas loads
// both lists and attaches their models. Each button handler moves one row or all of them through
// InserirCerca or RemoverCerca, then calls RecarregarCercas once to sort and redraw.
// AposAplicarCercas runs after an apply and asks for the reload only when told that fences
// changed.
QWidget* TfrmOperacoesEdit::MontarCercas(QWidget* pai) {
  auto fonte = FonteCadastros();
  qryCercasSelecionadasBrowse_ = std::make_unique<Tabela>("Operacoes.CercasEletronicas.Selecionadas", fonte);
  qryCercasDisponiveis_ = std::make_unique<Tabela>("Operacoes.CercasEletronicas.Disponiveis", fonte);
  auto* caixa = new QGroupBox("Cercas Eletrônicas", pai);
  caixa->setObjectName("gbCercas");
  auto* g = new QGridLayout(caixa);
  grdCercasSelecionadas = operacao::GradeLeitura("grdCercasSelecionadas", caixa);
  grdCercasDisponives = operacao::GradeLeitura("grdCercasDisponives", caixa);
  btnInserirCerca = operacao::BotaoAba("btnInserirCerca", "<", caixa);
  btnInserirCercasTodas = operacao::BotaoAba("btnInserirCercasTodas", "<<", caixa);
  btnRemoverCerca = operacao::BotaoAba("btnRemoverCerca", ">", caixa);
  btnRemoverCercasTodas = operacao::BotaoAba("btnRemoverCercasTodas", ">>", caixa);
  auto* meio = new QVBoxLayout;
  meio->addStretch();
  for (auto* b : {btnInserirCerca, btnInserirCercasTodas, btnRemoverCerca, btnRemoverCercasTodas}) meio->addWidget(b);
  meio->addStretch();
  g->addWidget(grdCercasSelecionadas, 0, 0);
  g->addLayout(meio, 0, 1);
  g->addWidget(grdCercasDisponives, 0, 2);
  connect(btnInserirCerca, &QPushButton::clicked, this, [this] { btnInserirCercaClick(); });
  connect(btnInserirCercasTodas, &QPushButton::clicked, this, [this] { btnInserirCercasTodasClick(); });
  connect(btnRemoverCerca, &QPushButton::clicked, this, [this] { btnRemoverCercaClick(); });
  connect(btnRemoverCercasTodas, &QPushButton::clicked, this, [this] { btnRemoverCercasTodasClick(); });
  // Both grids' menu: "Visualizar" only on a row with a fence.
  for (auto* grade : {grdCercasSelecionadas, grdCercasDisponives}) {
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grade, &QWidget::customContextMenuRequested, this, [this, grade](const QPoint& ponto) {
      auto& t = grade == grdCercasSelecionadas ? *qryCercasSelecionadasBrowse_ : *qryCercasDisponiveis_;
      if (!NaLinhaDaGrade(grade, t) || t.ValorCampo("CODIGOCERCA").Nulo()) return;
      QMenu menu(grade);
      menu.addAction("Visualizar", this, [this, grade] { miVisualizarClick(grade); });
      menu.exec(grade->viewport()->mapToGlobal(ponto));
    });
  }
  return caixa;
}

// Needs the tables and grids from MontarCercas. Each table is closed before its parameters are
// set, so a second call loads the lists for the operation and company now current. The models are
// built after the tables are open, and the columns are configured once the grid has its model.
void TfrmOperacoesEdit::AbrirCercas() {
  const Valor operacao(static_cast<long long>(CodigoOperacao()));
  const Valor empresa(static_cast<long long>(EmpresaAtual()));
  for (auto* t : {qryCercasSelecionadasBrowse_.get(), qryCercasDisponiveis_.get()}) {
    t->Fechar();
    t->DefinirParametro("CODIGOOPERACAO", operacao);
    t->DefinirParametro("CODIGOEMPRESA", empresa);
    t->Abrir();
    t->OrdenarPor("DESCRICAO");
  }
  mdlCercasSelecionadas_ = std::make_unique<ModeloTabela>(*qryCercasSelecionadasBrowse_);
  grdCercasSelecionadas->setModel(mdlCercasSelecionadas_.get());
  mdlCercasSelecionadas_->ConfigurarColunas(*grdCercasSelecionadas);
  mdlCercasDisponiveis_ = std::make_unique<ModeloTabela>(*qryCercasDisponiveis_);
  grdCercasDisponives->setModel(mdlCercasDisponiveis_.get());
  mdlCercasDisponiveis_->ConfigurarColunas(*grdCercasDisponives);
}

// Moves the current row of the available table, so the caller must have placed the cursor on it.
// The grids are not refreshed here, which lets the "all" button move many rows with a single
// redraw.
void TfrmOperacoesEdit::InserirCerca() {
  auto& d = *qryCercasDisponiveis_;
  auto& s = *qryCercasSelecionadasBrowse_;
  const Valor cerca = d.ValorCampo("CODIGOCERCA");
  // A fence already linked only leaves the available list.
  if (!s.Localizar("CODIGOCERCA", {cerca})) {
    // Change recording is off around edits to the display tables, since the pending change is the
    // row added to qryCercas_ below. It must be switched on again after the post.
    s.DefinirRegistrarAlteracoes(false);
    s.Acrescentar();
    s.DefinirValor("CODIGOCERCA", cerca);
    s.DefinirValor("DESCRICAO", d.ValorCampo("DESCRICAO"));
    s.Gravar();
    s.DefinirRegistrarAlteracoes(true);
    EditarOperacao();
    auto& l = *qryCercas_;
    l.Acrescentar();
    // The new link has no real key yet, so it takes a temporary one from the table.
    l.DefinirValor("CODIGO", Valor(static_cast<long long>(l.ProximaChaveTemporaria())));
    l.DefinirValor("CODIGOCERCA", cerca);
    l.DefinirValor("CODIGOOPERACOES", Valor(static_cast<long long>(CodigoOperacao())));
    l.Gravar();
  }
  d.DefinirRegistrarAlteracoes(false);
  d.Excluir();
  d.DefinirRegistrarAlteracoes(true);
}

void TfrmOperacoesEdit::RemoverCerca() {
  auto& d = *qryCercasDisponiveis_;
  auto& s = *qryCercasSelecionadasBrowse_;
  // Taken as a copy because the selected row is deleted before this code is used to find the link
  // row.
  const Valor cerca = s.ValorCampo("CODIGOCERCA");
  if (!d.Localizar("CODIGOCERCA", {cerca})) {
    d.DefinirRegistrarAlteracoes(false);
    d.Acrescentar();
    d.DefinirValor("CODIGOCERCA", cerca);
    d.DefinirValor("DESCRICAO", s.ValorCampo("DESCRICAO"));
    d.Gravar();
    d.DefinirRegistrarAlteracoes(true);
  }
  s.DefinirRegistrarAlteracoes(false);
  s.Excluir();
  s.DefinirRegistrarAlteracoes(true);
  // The operation enters editing only when there is a link row to delete; otherwise just the two
  // lists change.
  if (qryCercas_->Localizar("CODIGOCERCA", {cerca})) {
    EditarOperacao();
    qryCercas_->Excluir();
  }
}

void TfrmOperacoesEdit::RecarregarCercas() {
  qryCercasSelecionadasBrowse_->OrdenarPor("DESCRICAO");
  qryCercasDisponiveis_->OrdenarPor("DESCRICAO");
  if (mdlCercasSelecionadas_) mdlCercasSelecionadas_->Recarregar();
  if (mdlCercasDisponiveis_) mdlCercasDisponiveis_->Recarregar();
}

void TfrmOperacoesEdit::btnInserirCercaClick() {
  if (!NaLinhaDaGrade(grdCercasDisponives, *qryCercasDisponiveis_)) return;
  InserirCerca();
  RecarregarCercas();
}

void TfrmOperacoesEdit::btnInserirCercasTodasClick() {
  auto& d = *qryCercasDisponiveis_;
  if (!d.Ativa()) return;
  // InserirCerca deletes the current row, so the loop returns to the first row instead of
  // advancing: three rows take three passes. It ends only because that delete happens even for a
  // fence already linked.
  for (d.Primeiro(); !d.Vazia(); d.Primeiro()) InserirCerca();
  RecarregarCercas();
}

void TfrmOperacoesEdit::btnRemoverCercaClick() {
  if (!NaLinhaDaGrade(grdCercasSelecionadas, *qryCercasSelecionadasBrowse_)) return;
  RemoverCerca();
  RecarregarCercas();
}

void TfrmOperacoesEdit::btnRemoverCercasTodasClick() {
  auto& s = *qryCercasSelecionadasBrowse_;
  if (!s.Ativa()) return;
  // The same draining loop as for inserting: RemoverCerca must delete the current selected row on
  // each pass, or the loop would not end.
  for (s.Primeiro(); !s.Vazia(); s.Primeiro()) RemoverCerca();
  RecarregarCercas();
}

// Gives out one shared callable by reference, created on the first call. While nothing is assigned
// to it, miVisualizarClick returns without showing a fence.
TVisualizarCercaOperacao& VisualizarCercaOperacao() {
  static TVisualizarCercaOperacao v;
  return v;
}

// The row is checked again here, although the menu checked it before opening, because the fence's
// code and description are read from the table's current row.
void TfrmOperacoesEdit::miVisualizarClick(QTableView* grade) {
  auto& t = grade == grdCercasSelecionadas ? *qryCercasSelecionadasBrowse_ : *qryCercasDisponiveis_;
  if (!NaLinhaDaGrade(grade, t) || t.ValorCampo("CODIGOCERCA").Nulo() || !VisualizarCercaOperacao()) return;
  VisualizarCercaOperacao()(this, static_cast<int>(t.ValorCampo("CODIGOCERCA").ComoInteiro()),
                            "Cerca " + QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()));
}

void TfrmOperacoesEdit::AposAplicarCercas(bool alteradas) {
  if (!alteradas) return;
  auto* dm = ServicosListas().Modulo;
  if (!dm) return;
  if (dm->Debug()) QMessageBox::information(this, "Informação", "HouveAlteracaoCercasOperacao");
  dm->SolicitarRecarregarCercasOperacao(CodigoOperacao());
}

}  // namespace cliente
