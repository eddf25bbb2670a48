/*
 * Lists the RD nonconformities of a period, for all operations or for one, refreshes them on a
 * timer, and lets the user give a finished run a new control or print the list. Two tables hold
 * the two queries and atual_ points to the one on show; filtering, the menu and the print go
 * through it or its model. cbxOperacoesChange is the single place that loads: the combo, dates,
 * hours, timer and a successful change all end there. It stops the timer on entry and starts it
 * again on exit, so a refresh never comes due during a load's own work.
 */
#include "cliente/relatorios/operacionais/unRelatorioInconformidadesRD.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uJanelaSetoresDia.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

// Reuses the description dialog with other labels. AlterarSetor1Click reads the new control from
// edtDescricao, which takes at most 64 characters.
TfrmInformarSetor::TfrmInformarSetor(QWidget* dono) : TfrmInformarDescricao(dono) {
  setObjectName("frmInformarSetor");
  setWindowTitle("Código Controle");
  lblDescricao->setText("Novo Controle");
  edtDescricao->setMaxLength(64);
}

// A static returned by reference, so replacing it affects every window of this class. The result
// is compared with QDialog::Accepted; anything else cancels the change.
std::function<int(TfrmInformarSetor&)>& TfrmRelatorioInconformidadesRD::ExibirDialogo() {
  static std::function<int(TfrmInformarSetor&)> f = [](TfrmInformarSetor& d) { return d.exec(); };
  return f;
}

namespace {

// A whole hour from 0 to 23, which the load turns into a fraction of a day.
QSpinBox* Hora(QWidget* dono, const char* nome, int valor) {
  auto* s = new QSpinBox(dono);
  s->setObjectName(nome);
  s->setRange(0, 23);
  s->setValue(valor);
  return s;
}

}  // namespace

// The tables and atual_ are set before the first load, which is called directly because the
// signals are connected only afterwards. Filling the combo therefore does not load anything.
TfrmRelatorioInconformidadesRD::TfrmRelatorioInconformidadesRD(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioInconformidadesRD"),
      dm_(dm),
      logo_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Inconformidades RD");
  auto* raiz = new QVBoxLayout(this);
  auto* op = new QHBoxLayout;
  op->addWidget(new QLabel("Selecione a Operação", this));
  cbxOperacoes = new QComboBox(this);
  cbxOperacoes->setObjectName("cbxOperacoes");
  op->addWidget(cbxOperacoes, 1);
  raiz->addLayout(op);
  auto* periodo = new QHBoxLayout;
  periodo->addWidget(new QLabel("Período a ser analisado ", this));
  periodo->addWidget(new QLabel("De", this));
  // The period proposed runs from yesterday at 0 to today at 23.
  edtDataInicial = new QDateEdit(QDate::currentDate().addDays(-1), this);
  edtDataInicial->setObjectName("edtDataInicial");
  edtDataFinal = new QDateEdit(QDate::currentDate(), this);
  edtDataFinal->setObjectName("edtDataFinal");
  for (auto* d : {edtDataInicial, edtDataFinal}) {
    d->setDisplayFormat("dd/MM/yyyy");
    d->setCalendarPopup(true);
  }
  spedtHoraIni = Hora(this, "spedtHoraIni", 0);
  spedtHoraFim = Hora(this, "spedtHoraFim", 23);
  periodo->addWidget(edtDataInicial);
  periodo->addWidget(new QLabel("às ", this));
  periodo->addWidget(spedtHoraIni);
  periodo->addWidget(new QLabel("Hora(s)", this));
  periodo->addWidget(new QLabel("até", this));
  periodo->addWidget(edtDataFinal);
  periodo->addWidget(new QLabel("às ", this));
  periodo->addWidget(spedtHoraFim);
  periodo->addWidget(new QLabel("Hora(s)", this));
  periodo->addStretch(1);
  raiz->addLayout(periodo);
  auto* busca = new QHBoxLayout;
  edtBuscaVeiculo = new QLineEdit(this);
  edtBuscaVeiculo->setObjectName("edtBuscaVeiculo");
  btnFiltrarVeiculo = new QPushButton("Filtrar Veículos", this);
  btnFiltrarVeiculo->setObjectName("btnFiltrarVeiculo");
  for (QWidget* w : std::initializer_list<QWidget*>{edtBuscaVeiculo, btnFiltrarVeiculo})
    w->setToolTip("Pesquisar por Placa, Identificador e Veículo");
  busca->addWidget(edtBuscaVeiculo, 1);
  busca->addWidget(btnFiltrarVeiculo);
  raiz->addLayout(busca);
  grdVeiculos = new QTableView(this);
  grdVeiculos->setObjectName("grdVeiculos");
  grdVeiculos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdVeiculos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdVeiculos->setContextMenuPolicy(Qt::CustomContextMenu);
  raiz->addWidget(grdVeiculos, 1);
  pmInconformidades = new QMenu(this);
  pmInconformidades->setObjectName("pmInconformidades");
  AlterarSetor1 = pmInconformidades->addAction("Informar Novo Controle");
  AlterarSetor1->setObjectName("AlterarSetor1");
  auto botoes = relatorios::NovosBotoesImpressao(this, *raiz);
  btn_Imprimir = botoes.first;
  btn_Imprimir->setObjectName("btn_Imprimir");
  btnCancelar = botoes.second;
  tmrRefresh = new QTimer(this);
  tmrRefresh->setObjectName("tmrRefresh");
  // Only the interval, ten seconds, is set here; the first load starts the timer when it ends.
  tmrRefresh->setInterval(10000);

  // This has to stay the first entry: cbxOperacoesChange takes index 0 as no particular operation.
  // The others follow it sorted by description.
  cbxOperacoes->addItem("TODAS", 0);
  {
    tabelas::Tabela ops("Inconformidades.ListarOperacoesControle", dm_.RemoteAdapterRelatorios());
    ops.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    ops.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    ops.Abrir();
    ops.OrdenarPor("DESCRICAO");
    for (ops.Primeiro(); !ops.Eof(); ops.Proximo())
      cbxOperacoes->addItem(QString::fromStdString(ops.ValorCampo("DESCRICAO").ComoTexto()),
                            static_cast<int>(ops.ValorCampo("CODIGO").ComoInteiro()));
  }
  auto fonte = dm_.RemoteAdapterRelatorios();
  qryTodas_ = std::make_unique<tabelas::Tabela>("Inconformidades.MostrarVeiculos", fonte);
  qryOperacao_ = std::make_unique<tabelas::Tabela>("Inconformidades.MostrarVeiculosOperacoes", fonte);
  // Points to a table from here on, so the methods below use it without a null test. On the first
  // load it is already the right table, and the missing modelo_ is what gets the grid set up.
  atual_ = qryTodas_.get();
  cbxOperacoes->setCurrentIndex(0);
  cbxOperacoesChange();

  connect(cbxOperacoes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cbxOperacoesChange(); });
  for (auto* s : {spedtHoraIni, spedtHoraFim})
    connect(s, qOverload<int>(&QSpinBox::valueChanged), this, [this] { edtDataInicialChange(); });
  connect(edtDataInicial, &QDateEdit::dateChanged, this, [this] { edtDataInicialChange(); });
  connect(edtDataFinal, &QDateEdit::dateChanged, this, [this] { edtDataFinalChange(); });
  connect(btnFiltrarVeiculo, &QPushButton::clicked, this, [this] { btnFiltrarVeiculoClick(); });
  connect(tmrRefresh, &QTimer::timeout, this, [this] { tmrRefreshTimer(); });
  connect(grdVeiculos, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
    pmInconformidadesPopup();
    pmInconformidades->popup(grdVeiculos->viewport()->mapToGlobal(p));
  });
  connect(AlterarSetor1, &QAction::triggered, this, [this] { AlterarSetor1Click(); });
  connect(btn_Imprimir, &QPushButton::clicked, this, [this] { btn_ImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
}

// The timer stops so that no refresh reaches a window being taken apart. The grid lets go of its
// model because modelo_, a member, is destroyed before the child widgets.
TfrmRelatorioInconformidadesRD::~TfrmRelatorioInconformidadesRD() {
  tmrRefresh->stop();
  grdVeiculos->setModel(nullptr);
}

// Closes the table for the current choice, gives it fresh parameters and opens it again.
void TfrmRelatorioInconformidadesRD::cbxOperacoesChange() {
  tmrRefresh->stop();
  struct Final {
    TfrmRelatorioInconformidadesRD& j;
    // Runs on each exit, the one with the message included, so the grid is usable again and the
    // next refresh is counted from the end of this load.
    ~Final() {
      j.grdVeiculos->setEnabled(true);
      j.tmrRefresh->start();
    }
  } final{*this};
  if (cbxOperacoes->currentIndex() < 0) {
    Mensagem("É obrigatório selecionar uma operação.", this);
    return;
  }
  grdVeiculos->setEnabled(false);
  // Zero means all operations and picks the table that has no operation parameter.
  const int operacao = cbxOperacoes->currentIndex() > 0 ? cbxOperacoes->currentData().toInt() : 0;
  tabelas::Tabela* t = operacao ? qryOperacao_.get() : qryTodas_.get();
  // The filter belongs to its table: each keeps its own across a switch.
  const std::string filtro = t->Filtro();
  const bool filtrado = t->Filtrado();
  t->Fechar();
  t->DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  t->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  if (operacao) t->DefinirParametro("CODIGOOPERACOES", operacao);
  // Dates count in days, so hours are added as a fraction: 18 hours add 18 / 24 = 0.75.
  t->DefinirParametro("DATAHORA_INICIO", relatorios::DiaDoCampo(*edtDataInicial) + spedtHoraIni->value() / 24.0);
  t->DefinirParametro("DATAHORA_FIM", relatorios::DiaDoCampo(*edtDataFinal) + spedtHoraFim->value() / 24.0);
  t->Abrir();
  t->DefinirFiltro(filtro);
  t->DefinirFiltrado(filtrado);
  t->OrdenarPor("VEICULO");
  t->Primeiro();
  // The model and columns are rebuilt only when the other table comes on show or at the first
  // load. A plain refresh keeps the model and so the column widths the user has set.
  if (t != atual_ || !modelo_) {
    atual_ = t;
    // Detached first, because the assignment below destroys the old model while the grid would
    // still be using it.
    grdVeiculos->setModel(nullptr);
    modelo_ = std::make_unique<ModeloTabela>(*t);
    grdVeiculos->setModel(modelo_.get());
    modelo_->ConfigurarColunas(*grdVeiculos);
    relatorios::LargurasEmCaracteres(*grdVeiculos, *t);
    // One table always serves a chosen operation and the other always serves all, so setting this
    // when the table changes is enough; going from one operation to another needs no update.
    if (const int c = modelo_->Coluna("DESCRICAO_OPERACAO"); c >= 0) grdVeiculos->setColumnHidden(c, operacao != 0);
  } else {
    modelo_->Recarregar();
  }
}

// Also serves the hour fields. Only the dates are compared: a start on the 12th with an end on the
// 10th becomes the 10th, and then the list loads.
void TfrmRelatorioInconformidadesRD::edtDataInicialChange() {
  if (edtDataInicial->date() > edtDataFinal->date()) {
    // Without the blocker, setDate would call this method again and the list would load twice.
    const QSignalBlocker b(edtDataInicial);
    edtDataInicial->setDate(edtDataFinal->date());
  }
  cbxOperacoesChange();
}

// The same rule holds from this side: an end moved before the start keeps its date and pulls the
// start back to it.
void TfrmRelatorioInconformidadesRD::edtDataFinalChange() { edtDataInicialChange(); }

// Sets the filter on the table being shown, looking for the text in three fields. Later loads save
// it and put it back.
void TfrmRelatorioInconformidadesRD::btnFiltrarVeiculoClick() {
  const std::string t = edtBuscaVeiculo->text().toStdString();
  modelo_->DefinirFiltro(QString::fromStdString(relatorios::FiltroTexto(t, {"PLACA", "IDENTIFICADOR", "VEICULO"})));
}

void TfrmRelatorioInconformidadesRD::tmrRefreshTimer() {
  // Noted before the reload, which closes the table and goes back to its first row. Zero stands
  // for nothing to return to.
  const int64_t codigo = atual_->Vazia() ? 0 : atual_->ValorCampo("CODIGO_SETOR_REALIZADO").ComoInteiro();
  cbxOperacoesChange();
  if (!codigo) return;
  const int c = atual_->IndiceCampo("CODIGO_SETOR_REALIZADO");
  // Records count from 1. The rows are read without moving the cursor, which jumps once the run is
  // found; if the run is no longer listed, the first row stays current.
  for (int i = 1; i <= atual_->QuantidadeRegistros(); ++i)
    if (atual_->ValorNaLinha(i, c).ComoInteiro() == codigo) {
      atual_->IrParaRegistro(i);
      break;
    }
}

void TfrmRelatorioInconformidadesRD::pmInconformidadesPopup() {
  // With nothing listed there is no run to change, so the entry is hidden.
  AlterarSetor1->setVisible(atual_->Ativa() && !atual_->Vazia());
}

void TfrmRelatorioInconformidadesRD::AlterarSetor1Click() {
  if (!atual_->Ativa() || atual_->Vazia()) return;
  // An end time that is null or zero marks a run still open, whose control cannot be changed yet.
  if (atual_->ValorCampo("DATAHORA_FIM").Nulo() || atual_->ValorCampo("DATAHORA_FIM").ComoDecimal() == 0) {
    Mensagem("Não é possível alterar o controle da Rd pois a macro ainda não foi finalizada.", this);
    return;
  }
  // The run as chosen now; the reload waits until the dialog is gone.
  const int64_t realizado = atual_->ValorCampo("CODIGO_SETOR_REALIZADO").ComoInteiro();
  const std::string identificador = atual_->ValorCampo("IDENTIFICADOR").ComoTexto();
  const std::string controle = atual_->ValorCampo("CONTROLE").ComoTexto();
  // The dialog runs its own event loop, in which the timer would go on firing and reload the list
  // behind it.
  tmrRefresh->stop();
  struct Retomar {
    QTimer* t;
    // Restarts the timer on every way out: cancelled, changed or refused.
    ~Retomar() { t->start(); }
  } retomar{tmrRefresh};
  // Still used after it closes, as the source of the text and the parent of the messages, so it
  // has to survive its own closing.
  auto* dialogo = new TfrmInformarSetor(this);
  if (ExibirDialogo()(*dialogo) != QDialog::Accepted) return;
  const std::string novo = dialogo->edtDescricao->text().toStdString();
  // The old control goes along with the run's code and identifier, next to the new one. The list
  // reloads only when the server reports the change; otherwise nothing here has changed.
  if (dm_.ServidorRelatorio().AlteraSetoresInconformidades(realizado, identificador, controle, novo)) {
    cbxOperacoesChange();
    Mensagem("RD Alterada com sucesso", dialogo);
  } else {
    Mensagem("Esta RD não foi localizada na tabela de integração", dialogo);
  }
}

void TfrmRelatorioInconformidadesRD::btn_ImprimirClick() {
  if (!atual_->Ativa() || atual_->Vazia()) {
    Mensagem("Não há dados disponíveis para impressão", this);
    return;
  }
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioInconformidadesRD", "pprInconformidadesRD");
  // The report reads the table on show, so it prints with the current filter and in the VEICULO
  // order set by the load.
  rel->VincularPipeline("pplInconformidades", *atual_);
  rel->Registrar("pprInconformidadesRDBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
