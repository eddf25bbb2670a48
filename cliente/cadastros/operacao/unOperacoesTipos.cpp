// The operation editor's "Clientes": the customer types the operation serves, the company's own
// ("Próprios") or shared with it by other companies ("Terceiros"), each marked "Disponível" or
// not. The lists change only on the client; the save applies the chosen types.
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/cadastros/operacao/uGradesOperacao.h"
#include "cliente/cadastros/operacao/unOperacoesEdita.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

// Builds the tables and widgets without opening any data; AbrirTiposClientes needs them to exist.
void TfrmOperacoesEdit::MontarTiposClientes(QWidget* aba) {
  auto fonte = FonteCadastros();
  qryTipoClientesSelecionados_ = std::make_unique<Tabela>("Operacoes.TiposClientesSelecionados", fonte);
  qryTipoClientesDisponiveis_ = std::make_unique<Tabela>("Operacoes.TiposClientesDisponiveis", fonte);
  qryEmpresasTerceirosClientes_ = std::make_unique<Tabela>("Operacoes.EmpresasAutorizadasTiposClientes", fonte);
  auto* g = new QGridLayout(aba);
  auto grade = [aba](const char* nome) { return operacao::GradeLeitura(nome, aba); };
  grdSelecionados = grade("grdSelecionados");
  grdDisponiveis = grade("grdDisponiveis");
  btnSelecionar = new QPushButton("<", aba);
  btnSelecionar->setObjectName("btnSelecionar");
  btnRemover = new QPushButton(">", aba);
  btnRemover->setObjectName("btnRemover");
  tcTerceirosClientes = new QTabBar(aba);
  tcTerceirosClientes->setObjectName("tcTerceirosClientes");
  tcTerceirosClientes->addTab("Próprios");
  tcTerceirosClientes->addTab("Terceiros");
  pnlEmpresa = new QWidget(aba);
  auto* l = new QHBoxLayout(pnlEmpresa);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new QLabel("Empresas", pnlEmpresa));
  cmbEmpresa = new QComboBox(pnlEmpresa);
  cmbEmpresa->setObjectName("cmbEmpresa");
  l->addWidget(cmbEmpresa, 1);
  // Hidden at first because "Próprios" is the starting tab; tcTerceirosClientesChange shows it for
  // "Terceiros".
  pnlEmpresa->hide();
  auto* meio = new QVBoxLayout;
  meio->addStretch();
  meio->addWidget(btnSelecionar);
  meio->addWidget(btnRemover);
  meio->addStretch();
  g->addWidget(new QLabel("Selecionados", aba), 0, 0);
  g->addWidget(tcTerceirosClientes, 0, 2);
  g->addWidget(pnlEmpresa, 1, 2);
  g->addWidget(grdSelecionados, 2, 0);
  g->addLayout(meio, 2, 1);
  g->addWidget(grdDisponiveis, 2, 2);
  connect(btnSelecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });
  connect(btnRemover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });
  // Only the column is passed on; the row is taken from the grid's current index by
  // NaLinhaDaGrade.
  connect(grdSelecionados, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdSelecionadosCellClick(i.column()); });
  // Connected after the tabs are added, because adding the first one already changes the current
  // tab; connected earlier, the handler would run before the combo and its panel exist.
  connect(tcTerceirosClientes, &QTabBar::currentChanged, this, [this] { tcTerceirosClientesChange(); });
  connect(cmbEmpresa, &QComboBox::activated, this, [this] { cmbEmpresaChange(); });
  grdDisponiveis->installEventFilter(this);
}

// The tables are opened for the current operation and company before the models are put over them.
// The selected list has its own display function, unlike the available one.
void TfrmOperacoesEdit::AbrirTiposClientes() {
  operacao::AbrirTipos(*qryTipoClientesSelecionados_, *qryTipoClientesDisponiveis_, *qryEmpresasTerceirosClientes_,
                       cmbEmpresa, CodigoOperacao(), EmpresaAtual());
  operacao::MostrarTiposSelecionados(mdlTiposSelecionados_, *qryTipoClientesSelecionados_, grdSelecionados);
  operacao::MostrarNaGrade(mdlTiposDisponiveis_, *qryTipoClientesDisponiveis_, grdDisponiveis);
}

// Either model may still be null, as they are made only in AbrirTiposClientes.
void TfrmOperacoesEdit::RecarregarTiposClientes() {
  if (mdlTiposSelecionados_) mdlTiposSelecionados_->Recarregar();
  if (mdlTiposDisponiveis_) mdlTiposDisponiveis_->Recarregar();
}

void TfrmOperacoesEdit::btnSelecionarClick() {
  auto& d = *qryTipoClientesDisponiveis_;
  if (!NaLinhaDaGrade(grdDisponiveis, d)) return;
  // Moves the type in the lists only; the field name tells the shared helper which column holds
  // the type's code. The flag set next notes that the choice has changed, as it also does after a
  // removal.
  operacao::SelecionarTipo(d, *qryTipoClientesSelecionados_, "CODIGOTIPOCLIENTES", CodigoOperacao());
  TiposClientesAlterados = true;
  RecarregarTiposClientes();
}

void TfrmOperacoesEdit::btnRemoverClick() {
  auto& s = *qryTipoClientesSelecionados_;
  if (!NaLinhaDaGrade(grdSelecionados, s)) return;
  operacao::DevolverTipo(s, *qryTipoClientesDisponiveis_, "CODIGOTIPOCLIENTES");
  TiposClientesAlterados = true;
  RecarregarTiposClientes();
}

void TfrmOperacoesEdit::grdSelecionadosCellClick(int coluna) {
  auto& s = *qryTipoClientesSelecionados_;
  // The column is tested first, so a click elsewhere in the grid neither moves the table's current
  // row nor toggles anything.
  if (!operacao::ColunaDisponivel(s, coluna) || !NaLinhaDaGrade(grdSelecionados, s)) return;
  operacao::AlternarDisponivel(s);
  RecarregarTiposClientes();
}

// Narrows only the available list: company 5 gives "CODIGOEMPRESA = 5". The selected types stay in
// view whichever company is picked.
void TfrmOperacoesEdit::FiltrarTiposClientes(long long empresa) {
  auto& d = *qryTipoClientesDisponiveis_;
  d.DefinirFiltro("CODIGOEMPRESA = " + std::to_string(empresa));
  d.DefinirFiltrado(true);
  RecarregarTiposClientes();
}

void TfrmOperacoesEdit::tcTerceirosClientesChange() {
  // Tab 1 is "Terceiros" by the order in which MontarTiposClientes adds them; reordering the tabs
  // would reverse this test.
  const bool terceiros = tcTerceirosClientes->currentIndex() == 1;
  pnlEmpresa->setVisible(terceiros);
  // The available list must follow the tab as well as the panel, so the company is worked out
  // again from the tab, the combo and the current company.
  FiltrarTiposClientes(operacao::EmpresaDosTipos(terceiros, cmbEmpresa, EmpresaAtual()));
}

void TfrmOperacoesEdit::cmbEmpresaChange() {
  // The first item, or no item at all (index -1), gives 0, and 0 falls back to the current
  // company. An item further down filters by the company code in its data.
  const long long empresa = cmbEmpresa->currentIndex() > 0 ? cmbEmpresa->currentData().toLongLong() : 0;
  FiltrarTiposClientes(empresa ? empresa : EmpresaAtual());
}

}  // namespace cliente
