// The operation editor's "Referências" (the reference types the operation uses, the company's own
// or shared with it, each marked "Disponível" or not) and the "Vinculações" of "Telemetria/Alarme"
// (the link tables the operation uses, each with its kind and telemetry field). The lists change
// only on the client; the save applies them.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

#include "cliente/base/ModeloTabela.h"
#include "cliente/cadastros/operacao/uGradesOperacao.h"
#include "cliente/cadastros/operacao/unDialogosOperacao.h"
#include "cliente/cadastros/operacao/unOperacoesEdita.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

namespace {

// Runs `f` with the change log of `t` switched off, so the rows it adds or deletes are not sent
// when the table is applied. The grids' lists use it because they only show what moved; the change
// to save is recorded elsewhere. The log is on afterwards whatever its state before, so a call
// nested inside another on the same table would end the outer one's silence early.
void SemRegistro(Tabela& t, const std::function<void()>& f) {
  t.DefinirRegistrarAlteracoes(false);
  f();
  t.DefinirRegistrarAlteracoes(true);
}

}  // namespace

// Builds the tab's three tables and its controls without setting the tables' parameters;
// AbrirTiposReferencias does that later, once the operation and company codes are known. It has to
// run before the other reference-type methods, which dereference these tables and widgets
// unchecked.
void TfrmOperacoesEdit::MontarTiposReferencias(QWidget* aba) {
  auto fonte = FonteCadastros();
  qryTipoReferenciasSelecionados_ = std::make_unique<Tabela>("Operacoes.TiposReferencias.Selecionados", fonte);
  qryTipoReferenciasDisponiveis_ = std::make_unique<Tabela>("Operacoes.TiposReferenciasDisponiveis", fonte);
  qryEmpresasReferenciasTipoTerceiros_ =
      std::make_unique<Tabela>("Operacoes.EmpresasAutorizadasTiposReferencias", fonte);
  auto* g = new QGridLayout(aba);
  grdReferencias = operacao::GradeLeitura("grdReferencias", aba);
  grdReferenciasDisponiveis = operacao::GradeLeitura("grdReferenciasDisponiveis", aba);
  btnInserir = operacao::BotaoAba("btnInserir", "<", aba);
  bsSkinButton3 = operacao::BotaoAba("bsSkinButton3", ">", aba);
  tcTerceirosReferencias = new QTabBar(aba);
  tcTerceirosReferencias->setObjectName("tcTerceirosReferencias");
  // The tab order matters: tcTerceirosReferenciasChange takes index 1 as "Terceiros".
  tcTerceirosReferencias->addTab("Próprios");
  tcTerceirosReferencias->addTab("Terceiros");
  pnlTerceiro = new QWidget(aba);
  auto* l = new QHBoxLayout(pnlTerceiro);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new QLabel("Empresas", pnlTerceiro));
  cmbTerceiro = new QComboBox(pnlTerceiro);
  cmbTerceiro->setObjectName("cmbTerceiro");
  l->addWidget(cmbTerceiro, 1);
  pnlTerceiro->hide();
  auto* meio = new QVBoxLayout;
  meio->addStretch();
  meio->addWidget(btnInserir);
  meio->addWidget(bsSkinButton3);
  meio->addStretch();
  g->addWidget(new QLabel("Selecionados", aba), 0, 0);
  g->addWidget(tcTerceirosReferencias, 0, 2);
  g->addWidget(pnlTerceiro, 1, 2);
  g->addWidget(grdReferencias, 2, 0);
  g->addLayout(meio, 2, 1);
  g->addWidget(grdReferenciasDisponiveis, 2, 2);
  connect(btnInserir, &QPushButton::clicked, this, [this] { btnInserirClick(); });
  connect(bsSkinButton3, &QPushButton::clicked, this, [this] { bsSkinButton3Click(); });
  connect(grdReferencias, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdReferenciasCellClick(i.column()); });
  // Connected only after both tabs are added: a tab bar emits currentChanged when it gets its
  // first tab, which would filter the available types while the tab is still being built.
  connect(tcTerceirosReferencias, &QTabBar::currentChanged, this, [this] { tcTerceirosReferenciasChange(); });
  // `activated` fires on the user's choice and not when code fills the combo or sets its index, so
  // loading the companies does not filter the list.
  connect(cmbTerceiro, &QComboBox::activated, this, [this] { cmbTerceiroChange(); });
  grdReferenciasDisponiveis->installEventFilter(this);
}

void TfrmOperacoesEdit::AbrirTiposReferencias() {
  operacao::AbrirTipos(*qryTipoReferenciasSelecionados_, *qryTipoReferenciasDisponiveis_,
                       *qryEmpresasReferenciasTipoTerceiros_, cmbTerceiro, CodigoOperacao(), EmpresaAtual());
  operacao::MostrarTiposSelecionados(mdlReferenciasSelecionadas_, *qryTipoReferenciasSelecionados_, grdReferencias);
  operacao::MostrarNaGrade(mdlReferenciasDisponiveis_, *qryTipoReferenciasDisponiveis_, grdReferenciasDisponiveis);
}

// The models are null until AbrirTiposReferencias has run, so an earlier call refreshes nothing.
void TfrmOperacoesEdit::RecarregarTiposReferencias() {
  if (mdlReferenciasSelecionadas_) mdlReferenciasSelecionadas_->Recarregar();
  if (mdlReferenciasDisponiveis_) mdlReferenciasDisponiveis_->Recarregar();
}

// Moves the current available type to the selected ones. With no current row it leaves before the
// flag is set, so TiposReferenciasAlterados records real moves only.
void TfrmOperacoesEdit::btnInserirClick() {
  auto& d = *qryTipoReferenciasDisponiveis_;
  if (!NaLinhaDaGrade(grdReferenciasDisponiveis, d)) return;
  operacao::SelecionarTipo(d, *qryTipoReferenciasSelecionados_, "CODIGOTIPOSREFENCIAS", CodigoOperacao());
  TiposReferenciasAlterados = true;
  RecarregarTiposReferencias();
}

void TfrmOperacoesEdit::bsSkinButton3Click() {
  auto& s = *qryTipoReferenciasSelecionados_;
  if (!NaLinhaDaGrade(grdReferencias, s)) return;
  operacao::DevolverTipo(s, *qryTipoReferenciasDisponiveis_, "CODIGOTIPOSREFENCIAS");
  TiposReferenciasAlterados = true;
  RecarregarTiposReferencias();
}

// A click toggles the mark only in the "Disponível" column; the column is tested first, so clicks
// elsewhere do not move the table's position. Toggling leaves TiposReferenciasAlterados alone, as
// no type changed lists.
void TfrmOperacoesEdit::grdReferenciasCellClick(int coluna) {
  auto& s = *qryTipoReferenciasSelecionados_;
  if (!operacao::ColunaDisponivel(s, coluna) || !NaLinhaDaGrade(grdReferencias, s)) return;
  operacao::AlternarDisponivel(s);
  RecarregarTiposReferencias();
}

// Shows the available types of one company: 7 gives the filter "CODIGOEMPRESA = 7". Each call
// replaces the previous filter, so the last company chosen wins.
void TfrmOperacoesEdit::FiltrarTiposReferencias(long long empresa) {
  auto& d = *qryTipoReferenciasDisponiveis_;
  d.DefinirFiltro("CODIGOEMPRESA = " + std::to_string(empresa));
  d.DefinirFiltrado(true);
  RecarregarTiposReferencias();
}

void TfrmOperacoesEdit::tcTerceirosReferenciasChange() {
  const bool terceiros = tcTerceirosReferencias->currentIndex() == 1;
  pnlTerceiro->setVisible(terceiros);
  FiltrarTiposReferencias(operacao::EmpresaDosTipos(terceiros, cmbTerceiro, EmpresaAtual()));
}

// Index 0, or -1 for an empty combo, means no particular company and falls back to the session's
// own. An item whose data is 42 filters by 42; data that does not convert to a number gives 0 and
// falls back too.
void TfrmOperacoesEdit::cmbTerceiroChange() {
  const long long empresa = cmbTerceiro->currentIndex() > 0 ? cmbTerceiro->currentData().toLongLong() : 0;
  FiltrarTiposReferencias(empresa ? empresa : EmpresaAtual());
}

// ---------------------------------------------------------------- telemetry links

QWidget* TfrmOperacoesEdit::MontarVinculacoes(QWidget* aba) {
  auto fonte = FonteCadastros();
  qryVinculacaoTabelasSelecionadas_ = std::make_unique<Tabela>("Operacoes.VinculacaoTabelasSelecionadas", fonte);
  qryVinculacaoTabelasDisponiveis_ = std::make_unique<Tabela>("Operacoes.VinculacaoTabelasDisponiveis", fonte);
  // The link rows themselves, shown in no grid. The two tables above only feed the lists, while
  // additions and removals are recorded in this one.
  qryVinculacaoTabelas_ = std::make_unique<Tabela>("Operacoes.VinculacaoTabelas", fonte);
  auto* caixa = new QGroupBox("Vinculações", aba);
  caixa->setObjectName("gbVinculacoes");
  auto* g = new QGridLayout(caixa);
  grdVinculacoesSelecionadas = operacao::GradeLeitura("grdVinculacoesSelecionadas", caixa);
  grdVinculacoesDisponiveis = operacao::GradeLeitura("grdVinculacoesDisponiveis", caixa);
  btnAdcionarVinc = operacao::BotaoAba("btnAdcionarVinc", "<", caixa);
  btnRemoverVinc = operacao::BotaoAba("btnRemoverVinc", ">", caixa);
  auto* meio = new QVBoxLayout;
  meio->addStretch();
  meio->addWidget(btnAdcionarVinc);
  meio->addWidget(btnRemoverVinc);
  meio->addStretch();
  g->addWidget(grdVinculacoesSelecionadas, 0, 0);
  g->addLayout(meio, 0, 1);
  g->addWidget(grdVinculacoesDisponiveis, 0, 2);
  connect(btnAdcionarVinc, &QPushButton::clicked, this, [this] { btnAdcionarVincClick(); });
  connect(btnRemoverVinc, &QPushButton::clicked, this, [this] { btnRemoverVincClick(); });
  // The tab may already have a layout from other controls. A widget accepts only one, so a new one
  // is made just when it is missing and the group is appended to whichever is there.
  if (!aba->layout()) new QVBoxLayout(aba);
  aba->layout()->addWidget(caixa);
  return caixa;
}

void TfrmOperacoesEdit::AbrirVinculacoes() {
  const Valor operacao(static_cast<long long>(CodigoOperacao()));
  const Valor empresa(static_cast<long long>(EmpresaAtual()));
  for (auto* t :
       {qryVinculacaoTabelasSelecionadas_.get(), qryVinculacaoTabelasDisponiveis_.get(), qryVinculacaoTabelas_.get()}) {
    // Closed first so that the method can run again with another operation code, each table being
    // reopened with the new parameters.
    t->Fechar();
    t->DefinirParametro("CODIGO_OPERACAO", operacao);
    t->DefinirParametro("CODIGOEMPRESA", empresa);
    t->Abrir();
  }
  mdlVinculacoesSelecionadas_ = std::make_unique<ModeloTabela>(*qryVinculacaoTabelasSelecionadas_);
  grdVinculacoesSelecionadas->setModel(mdlVinculacoesSelecionadas_.get());
  mdlVinculacoesSelecionadas_->ConfigurarColunas(*grdVinculacoesSelecionadas);
  mdlVinculacoesDisponiveis_ = std::make_unique<ModeloTabela>(*qryVinculacaoTabelasDisponiveis_);
  grdVinculacoesDisponiveis->setModel(mdlVinculacoesDisponiveis_.get());
  mdlVinculacoesDisponiveis_->ConfigurarColunas(*grdVinculacoesDisponiveis);
}

// Copies by field name and skips fields `destino` lacks, so the two tables need not have the same
// columns. `origem` must already be on the row to copy.
void TfrmOperacoesEdit::CopiarRegistroVinculacao(Tabela& origem, Tabela& destino) {
  SemRegistro(destino, [&] {
    destino.Acrescentar();
    for (const auto& campo : origem.Campos())
      if (destino.IndiceCampo(campo.Nome) >= 0) destino.DefinirValor(campo.Nome, origem.ValorCampo(campo.Nome));
    destino.Gravar();
  });
}

void TfrmOperacoesEdit::btnAdcionarVincClick() {
  auto& d = *qryVinculacaoTabelasDisponiveis_;
  if (!NaLinhaDaGrade(grdVinculacoesDisponiveis, d)) return;
  // Kept before the dialog opens, because it identifies the row afterwards and also becomes the
  // link's reference.
  const Valor tabela = d.ValorCampo("CODIGO");
  TfrmFiltroTelemetria dialogo(this);
  // The modal dialog runs its own event loop, during which the table's position may change, so the
  // row is located again by its code. On cancel, or if the row is gone, nothing has been changed
  // yet.
  if (dialogo.exec() != QDialog::Accepted || !d.Localizar("CODIGO", {tabela})) return;
  CopiarRegistroVinculacao(d, *qryVinculacaoTabelasSelecionadas_);
  auto& l = *qryVinculacaoTabelas_;
  // This row is added with recording on, unlike the copies between the lists, so it is the one
  // that reaches the save. It takes a temporary key of its own; CODIGO_VINCULACOES_TABELAS holds
  // the chosen table's code.
  l.Acrescentar();
  l.DefinirValor("CODIGO", Valor(static_cast<long long>(l.ProximaChaveTemporaria())));
  l.DefinirValor("CODIGO_OPERACOES", Valor(static_cast<long long>(CodigoOperacao())));
  l.DefinirValor("CODIGO_VINCULACOES_TABELAS", tabela);
  // A fence link has no telemetry field (-1), which the one-character column holds as empty.
  if (dialogo.CampoTelemetria > 0) l.DefinirValor("CAMPO_TELEMETRIA", Valor(std::to_string(dialogo.CampoTelemetria)));
  l.DefinirValor("TIPO", Valor(std::to_string(dialogo.TipoVinculacao)));
  l.Gravar();
  // Deleted last, since the copy above reads this row, and unrecorded, because the table merely
  // leaves the available list.
  SemRegistro(d, [&d] { d.Excluir(); });
  RecarregarVinculacoes();
}

// The reverse of btnAdcionarVincClick, without a dialog: the kind and telemetry field go away with
// the link row.
void TfrmOperacoesEdit::btnRemoverVincClick() {
  auto& s = *qryVinculacaoTabelasSelecionadas_;
  if (!NaLinhaDaGrade(grdVinculacoesSelecionadas, s)) return;
  const Valor tabela = s.ValorCampo("CODIGO");
  CopiarRegistroVinculacao(s, *qryVinculacaoTabelasDisponiveis_);
  auto& l = *qryVinculacaoTabelas_;
  // The link is found by the linked table's code, not by its own CODIGO, and its deletion is
  // recorded for the save. If there is no such link, the row still changes lists.
  if (l.Localizar("CODIGO_VINCULACOES_TABELAS", {tabela}, {.SemCaixa = true})) l.Excluir();
  SemRegistro(s, [&s] { s.Excluir(); });
  RecarregarVinculacoes();
}

void TfrmOperacoesEdit::RecarregarVinculacoes() {
  if (mdlVinculacoesSelecionadas_) mdlVinculacoesSelecionadas_->Recarregar();
  if (mdlVinculacoesDisponiveis_) mdlVinculacoesDisponiveis_->Recarregar();
}

}  // namespace cliente
