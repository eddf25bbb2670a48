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
#include "cliente/cadastros/uCadastrosComum.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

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
  connect(grdSelecionados, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdSelecionadosCellClick(i.column()); });
  connect(tcTerceirosClientes, &QTabBar::currentChanged, this, [this] { tcTerceirosClientesChange(); });
  connect(cmbEmpresa, &QComboBox::activated, this, [this] { cmbEmpresaChange(); });
  grdDisponiveis->installEventFilter(this);
}

void TfrmOperacoesEdit::AbrirTiposClientes() {
  const Valor operacao(static_cast<long long>(CodigoOperacao()));
  const Valor empresa(static_cast<long long>(EmpresaAtual()));
  auto& s = *qryTipoClientesSelecionados_;
  s.Fechar();
  s.DefinirParametro("CODIGOOPERACOES", operacao);
  s.DefinirParametro("CODIGOEMPRESA", empresa);
  s.Abrir();
  auto& d = *qryTipoClientesDisponiveis_;
  d.Fechar();
  d.DefinirParametro("CODIGOEMPRESA", empresa);
  d.DefinirParametro("CODIOGOOPERACOES", operacao);
  d.Abrir();
  auto& e = *qryEmpresasTerceirosClientes_;
  e.Fechar();
  e.DefinirParametro("CODIGOEMPRESA", empresa);
  e.Abrir();
  {
    const QSignalBlocker b(cmbEmpresa);
    cmbEmpresa->clear();
    cmbEmpresa->addItem(QString(), 0);
    for (e.Primeiro(); !e.Eof(); e.Proximo())
      cmbEmpresa->addItem(QString::fromStdString(e.ValorCampo("DESCRICAO").ComoTexto()),
                          static_cast<qlonglong>(e.ValorCampo("CODIGO").ComoInteiro()));
  }
  mdlTiposSelecionados_ = std::make_unique<ModeloTabela>(s);
  grdSelecionados->setModel(mdlTiposSelecionados_.get());
  mdlTiposSelecionados_->ConfigurarColunas(*grdSelecionados);
  mdlTiposDisponiveis_ = std::make_unique<ModeloTabela>(d);
  grdDisponiveis->setModel(mdlTiposDisponiveis_.get());
  mdlTiposDisponiveis_->ConfigurarColunas(*grdDisponiveis);
}

void TfrmOperacoesEdit::RecarregarTiposClientes() {
  if (mdlTiposSelecionados_) mdlTiposSelecionados_->Recarregar();
  if (mdlTiposDisponiveis_) mdlTiposDisponiveis_->Recarregar();
}

void TfrmOperacoesEdit::btnSelecionarClick() {
  auto& d = *qryTipoClientesDisponiveis_;
  if (!d.Ativa() || d.Vazia()) return;
  if (const QModelIndex i = grdDisponiveis->currentIndex(); i.isValid() && i.row() < d.QuantidadeRegistros())
    d.IrParaRegistro(i.row() + 1);
  if (d.NumeroRegistro() < 1) return;
  auto& s = *qryTipoClientesSelecionados_;
  s.Acrescentar();
  s.DefinirValor("CODIGO", Valor(static_cast<long long>(s.ProximaChaveTemporaria())));
  s.DefinirValor("CODIGOTIPOCLIENTES", d.ValorCampo("CODIGO"));
  s.DefinirValor("CODIGOOPERACOES", Valor(static_cast<long long>(CodigoOperacao())));
  s.DefinirValor("DESCRICAO", d.ValorCampo("DESCRICAO"));
  s.DefinirValor("REFERENCIAVEL", Valor("T"));
  s.DefinirValor("PROPRIETARIO", d.ValorCampo("CODIGOEMPRESA"));
  s.Gravar();
  d.DefinirRegistrarAlteracoes(false);
  d.Excluir();
  d.DefinirRegistrarAlteracoes(true);
  TiposClientesAlterados = true;
  RecarregarTiposClientes();
}

void TfrmOperacoesEdit::btnRemoverClick() {
  auto& s = *qryTipoClientesSelecionados_;
  if (!s.Ativa() || s.Vazia()) return;
  if (const QModelIndex i = grdSelecionados->currentIndex(); i.isValid() && i.row() < s.QuantidadeRegistros())
    s.IrParaRegistro(i.row() + 1);
  if (s.NumeroRegistro() < 1) return;
  auto& d = *qryTipoClientesDisponiveis_;
  d.DefinirRegistrarAlteracoes(false);
  d.Acrescentar();
  d.DefinirValor("CODIGO", s.ValorCampo("CODIGOTIPOCLIENTES"));
  d.DefinirValor("DESCRICAO", s.ValorCampo("DESCRICAO"));
  d.DefinirValor("CODIGOEMPRESA", s.ValorCampo("PROPRIETARIO"));
  d.Gravar();
  d.DefinirRegistrarAlteracoes(true);
  // The link goes at the save (a type added in this session just goes).
  s.Excluir();
  TiposClientesAlterados = true;
  RecarregarTiposClientes();
}

void TfrmOperacoesEdit::grdSelecionadosCellClick(int coluna) {
  auto& s = *qryTipoClientesSelecionados_;
  if (coluna != 1 || !s.Ativa() || s.Vazia()) return;
  if (const QModelIndex i = grdSelecionados->currentIndex(); i.isValid() && i.row() < s.QuantidadeRegistros())
    s.IrParaRegistro(i.row() + 1);
  s.Editar();
  s.DefinirValor("REFERENCIAVEL", Valor(s.ValorCampo("REFERENCIAVEL").ComoTexto() == "T" ? "F" : "T"));
  s.Gravar();
  RecarregarTiposClientes();
}

void TfrmOperacoesEdit::FiltrarTiposClientes(long long empresa) {
  auto& d = *qryTipoClientesDisponiveis_;
  d.DefinirFiltro("CODIGOEMPRESA = " + std::to_string(empresa));
  d.DefinirFiltrado(true);
  RecarregarTiposClientes();
}

void TfrmOperacoesEdit::tcTerceirosClientesChange() {
  const bool terceiros = tcTerceirosClientes->currentIndex() == 1;
  pnlEmpresa->setVisible(terceiros);
  if (!terceiros) {
    FiltrarTiposClientes(EmpresaAtual());
    return;
  }
  const long long empresa = cmbEmpresa->currentIndex() > 0 ? cmbEmpresa->currentData().toLongLong() : 0;
  FiltrarTiposClientes(empresa ? empresa : -1);
}

void TfrmOperacoesEdit::cmbEmpresaChange() {
  const long long empresa = cmbEmpresa->currentIndex() > 0 ? cmbEmpresa->currentData().toLongLong() : 0;
  FiltrarTiposClientes(empresa ? empresa : EmpresaAtual());
}

}  // namespace cliente
