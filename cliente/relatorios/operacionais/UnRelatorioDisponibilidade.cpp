/*
 * Runs the window of the idleness report: it gathers ticked operations or control groups, a period
 * and a minimum worked time, asks the server for the figures and presents them. The constructor
 * loads the lists once; after that, ticking a box or switching the grouping goes through
 * FiltrarPeriodos, which narrows the shifts on offer to the active combo's choice.
 * BtnImprimir1Click has the entries checked, prepares the heading texts and calls MontarRelatorio.
 * That method sends the request, waits in a local event loop while polling progress, then fills
 * cdsRelatorio_ and hands it to the band report. The heading texts are members that the report's
 * handlers read, so they must be set before the report is shown.
 */
#include "cliente/relatorios/operacionais/UnRelatorioDisponibilidade.h"

#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uDisponibilidade.h"
#include "cliente/relatorios/operacionais/uTurnosJanela.h"
#include "cliente/impressao/uRelatorio.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace dp = disponibilidade;
namespace sdb = ServidorDataBase_Intf;
using tabelas::TipoCampo;

namespace {

// Role holding an item's code beside its text and check state. FiltrarPeriodos and MontarRelatorio
// read it back through itemData.
constexpr int kCodigo = Qt::UserRole + 1;

// AdicionarItem, Marcado and ClicarItem cast the combo's model to QStandardItemModel without a
// check, so these combos must keep this kind of model. The combo is the model's parent and deletes
// it.
QComboBox* NovoComboMarcacao(QWidget* dono, const char* nome) {
  auto* c = new QComboBox(dono);
  c->setObjectName(nome);
  c->setModel(new QStandardItemModel(c));
  return c;
}

void AdicionarItem(QComboBox* c, const QString& texto, int codigo) {
  auto* m = static_cast<QStandardItemModel*>(c->model());
  auto* item = new QStandardItem(texto);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  // Qt draws a check box only for an item that has data in this role, so even an unticked item
  // needs the value set.
  item->setData(Qt::Unchecked, Qt::CheckStateRole);
  item->setData(codigo, kCodigo);
  m->appendRow(item);
}

std::string Texto(const QLineEdit* e) { return e->text().trimmed().toStdString(); }

}  // namespace

TfrmRelatorioDisponibilidade::TfrmRelatorioDisponibilidade(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioDisponibilidade"),
      dm_(dm),
      async_(ServidorDataBase_Async::CoServidorRelatorio_Async::Create(dm.CanalTCP_DB())),
      logo_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Relatório de Indícios de Ociosidade");
  auto* raiz = new QVBoxLayout(this);
  auto* agrupamento = new QGroupBox("Agrupamento", this);
  auto* la = new QHBoxLayout(agrupamento);
  rbGrupoControle = new QRadioButton("Grupo de Controle", agrupamento);
  rbGrupoControle->setObjectName("rbGrupoControle");
  rbOperacao = new QRadioButton("Operação", agrupamento);
  rbOperacao->setObjectName("rbOperacao");
  // Set before the signals are connected, so no handler runs here; the calls at the end of the
  // constructor apply the initial state.
  rbGrupoControle->setChecked(true);
  la->addWidget(rbGrupoControle);
  la->addWidget(rbOperacao);
  raiz->addWidget(agrupamento);
  ChkCmbBxGrupodeControle = NovoComboMarcacao(this, "ChkCmbBxGrupodeControle");
  ChkCmbBxOperacoes = NovoComboMarcacao(this, "ChkCmbBxOperacoes");
  raiz->addWidget(new QLabel("Grupo de Controle", this));
  raiz->addWidget(ChkCmbBxGrupodeControle);
  raiz->addWidget(new QLabel("Operação", this));
  raiz->addWidget(ChkCmbBxOperacoes);

  auto* periodo = new QGroupBox(this);
  auto* g = new QGridLayout(periodo);
  // The object name given to each field matters: BtnImprimir1Click finds the field to focus by
  // that name.
  const auto campo = [&](const char* nome, const QString& texto) {
    auto* e = new QLineEdit(texto, periodo);
    e->setObjectName(nome);
    // Wide enough for a whole date.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance("00/00/00000") + 12);
    return e;
  };
  const QString hoje = QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", plataforma::Agora()));
  crbPeriodoVisita = new QRadioButton("No dia de", periodo);
  crbPeriodoVisita->setObjectName("crbPeriodoVisita");
  edtDataVisita = campo("edtDataVisita", hoje);
  CbPeriodoVisita = new QComboBox(periodo);
  CbPeriodoVisita->setObjectName("CbPeriodoVisita");
  EdtHoraInicioVisita = campo("EdtHoraInicioVisita", "");
  EdtHoraTerminoVisita = campo("EdtHoraTerminoVisita", "");
  g->addWidget(crbPeriodoVisita, 0, 0);
  g->addWidget(edtDataVisita, 0, 1);
  g->addWidget(new QLabel("No Período", periodo), 0, 2);
  g->addWidget(CbPeriodoVisita, 0, 3);
  g->addWidget(new QLabel("Das", periodo), 0, 4);
  g->addWidget(EdtHoraInicioVisita, 0, 5);
  g->addWidget(new QLabel("Até", periodo), 0, 6);
  g->addWidget(EdtHoraTerminoVisita, 0, 7);
  crbPeriodoDatas = new QRadioButton("No período de", periodo);
  crbPeriodoDatas->setObjectName("crbPeriodoDatas");
  edtDataInicial = campo("edtDataInicial", hoje);
  EdtHoraInicial = campo("EdtHoraInicial", "00:00");
  edtDataFinal = campo("edtDataFinal", hoje);
  EdtHoraFinal = campo("EdtHoraFinal", "23:59");
  g->addWidget(crbPeriodoDatas, 1, 0);
  g->addWidget(edtDataInicial, 1, 1);
  g->addWidget(new QLabel(" às ", periodo), 1, 2);
  g->addWidget(EdtHoraInicial, 1, 3);
  g->addWidget(new QLabel("Até", periodo), 1, 4);
  g->addWidget(edtDataFinal, 1, 5);
  g->addWidget(new QLabel(" às ", periodo), 1, 6);
  g->addWidget(EdtHoraFinal, 1, 7);
  crbPeriodoVisita->setChecked(true);
  raiz->addWidget(periodo);

  auto* minimo = new QHBoxLayout;
  minimo->addWidget(new QLabel("Tempo total trabalhado (mínimo)", this));
  EdtHoraTrabMin = new QLineEdit("0000:00", this);
  EdtHoraTrabMin->setObjectName("EdtHoraTrabMin");
  // Four hour digits allow totals far beyond a day: 120 and a half hours is typed as 0120:30. The
  // text is set again once the mask is in place, so that the field starts with a complete value.
  EdtHoraTrabMin->setInputMask("9999:99;_");
  EdtHoraTrabMin->setText("0000:00");
  minimo->addWidget(EdtHoraTrabMin);
  minimo->addWidget(new QLabel("(hhhhh:mm)", this));
  raiz->addLayout(minimo);

  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  BtnImprimir1 = new QPushButton("Visualizar", this);
  BtnImprimir1->setObjectName("BtnImprimir1");
  BtnCancelar1 = new QPushButton("Cancelar", this);
  BtnCancelar1->setObjectName("BtnCancelar1");
  botoes->addWidget(BtnImprimir1);
  botoes->addWidget(BtnCancelar1);
  raiz->addLayout(botoes);

  relatorios::CriarTurnos(cdsPeriodosGC_);
  // The columns the report's pipeline prints. Operacao holds 36 characters, the same limit
  // MontarRelatorio cuts the names to.
  cdsRelatorio_.CriarLocal({{.Nome = "CodigoOperacao", .Tipo = TipoCampo::Inteiro},
                            {.Nome = "Operacao", .Tipo = TipoCampo::Texto, .Tamanho = 36},
                            {.Nome = "QtdeVeiculos", .Tipo = TipoCampo::Inteiro},
                            {.Nome = "QtdeVeiculosRodaram", .Tipo = TipoCampo::Inteiro},
                            {.Nome = "Percentual", .Tipo = TipoCampo::Decimal}});
  // The rows are print data, rebuilt on each run and not sent back, so no change log is needed.
  cdsRelatorio_.DefinirRegistrarAlteracoes(false);
  cdsRelatorio_.OrdenarPor("Operacao");

  // The combos' items, the groups' operations and the shifts.
  auto fonte = dm_.RemoteAdapterRelatorios();
  // "TODAS" must stay the first item of both combos: the loops that collect the request start at
  // index 1 to leave it and its code -1 out.
  AdicionarItem(ChkCmbBxOperacoes, "TODAS", -1);
  AdicionarItem(ChkCmbBxGrupodeControle, "TODAS", -1);
  {
    // This query fills the operations combo, although its name speaks of control groups; the next
    // one, named almost alike, fills the groups combo.
    tabelas::Tabela t("RelatorioDisponibilidade.GruposControle", fonte);
    t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    t.Abrir();
    // A row without a code is skipped, since it could be neither requested nor matched to a shift.
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      if (!t.ValorCampo("CODIGO").Nulo())
        AdicionarItem(ChkCmbBxOperacoes, QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()),
                      static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
  }
  {
    tabelas::Tabela t("RelatorioDisponibilidade.GrupodeControle", fonte);
    t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    t.Abrir();
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      AdicionarItem(ChkCmbBxGrupodeControle, QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()),
                    static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
  }
  // Links control groups to their operations. It is opened once and kept open, so that
  // FiltrarPeriodos can filter it at each tick instead of querying again.
  qryOperacoesDeGrupos_ =
      std::make_unique<tabelas::Tabela>("RelatorioDisponibilidade.OpecaoesDosGruposDeControle", fonte);
  qryOperacoesDeGrupos_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryOperacoesDeGrupos_->Abrir();
  // Has to follow the filling of the combos and the opening of qryOperacoesDeGrupos_, because it
  // ends in FiltrarPeriodos, which reads both.
  CarregarPeriodos();

  // The activated signal comes from the user's choice only and is sent even when the same item is
  // picked again, so one box can be ticked and unticked in a row. currentIndexChanged would miss
  // the second pick.
  for (QComboBox* c : {ChkCmbBxOperacoes, ChkCmbBxGrupodeControle})
    connect(c, qOverload<int>(&QComboBox::activated), this, [this, c](int i) { ClicarItem(c, i); });
  connect(CbPeriodoVisita, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { PeriodoEscolhido(); });
  // The two buttons of a group exclude each other, so the toggled signal of one reports a change
  // in either direction. The same holds for crbPeriodoVisita.
  connect(rbGrupoControle, &QRadioButton::toggled, this, [this](bool) { AgrupamentoEscolhido(); });
  connect(crbPeriodoVisita, &QRadioButton::toggled, this, [this](bool) { HabilitarPeriodo(); });
  connect(BtnImprimir1, &QPushButton::clicked, this, [this] { BtnImprimir1Click(); });
  connect(BtnCancelar1, &QPushButton::clicked, this, [this] { close(); });
  AgrupamentoEscolhido();
  HabilitarPeriodo();
}

TfrmRelatorioDisponibilidade::~TfrmRelatorioDisponibilidade() = default;

// The combo that counts for both the shift list and the request. Ticks in the other one are kept
// but ignored until its grouping is chosen again.
QComboBox* TfrmRelatorioDisponibilidade::ComboAtivo() const {
  return rbOperacao->isChecked() ? ChkCmbBxOperacoes : ChkCmbBxGrupodeControle;
}

// An index without an item reads as unticked, because the model returns null for it.
bool TfrmRelatorioDisponibilidade::Marcado(const QComboBox* combo, int indice) const {
  const auto* m = static_cast<const QStandardItemModel*>(combo->model());
  const auto* item = m->item(indice);
  return item && item->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// Flips the clicked box, lets AplicarTodas apply the "TODAS" rule to the whole list, then writes
// every row back. Each combo has its own "TODAS" flag, so the two groupings do not mix.
void TfrmRelatorioDisponibilidade::ClicarItem(QComboBox* combo, int indice) {
  auto* m = static_cast<QStandardItemModel*>(combo->model());
  // Also protects marcados[indice] below, which does no range check.
  if (!m->item(indice)) return;
  std::vector<bool> marcados;
  for (int i = 0; i < m->rowCount(); ++i) marcados.push_back(Marcado(combo, i));
  marcados[indice] = !marcados[indice];
  dp::AplicarTodas(marcados, combo == ChkCmbBxOperacoes ? todasOperacoes_ : todosGrupos_);
  for (int i = 0; i < m->rowCount(); ++i)
    m->item(i)->setData(marcados[i] ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  FiltrarPeriodos();
}

// Copies the company's shifts into cdsPeriodosGC_ once; later choices only change the filter on
// that local table.
void TfrmRelatorioDisponibilidade::CarregarPeriodos() {
  tabelas::Tabela t("RelatorioDisponibilidade.Periodos", dm_.RemoteAdapterRelatorios());
  t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  t.Abrir();
  relatorios::CarregarTurnos(t, cdsPeriodosGC_, dp::TextoTurno);
  FiltrarPeriodos();
}

// Turns the ticks into a list of operation codes and filters the shifts by it. Operations are used
// directly; groups take one more step. With groups 3 and 7 ticked, the link table is filtered to
// those two, the operations found there are collected, and the shifts are filtered by these
// operations.
void TfrmRelatorioDisponibilidade::FiltrarPeriodos() {
  // The shifts of the checked operations, or of the checked groups' operations.
  std::vector<int32_t> codigos;
  QComboBox* c = ComboAtivo();
  for (int i = 0; i < c->count(); ++i) codigos.push_back(c->itemData(i, kCodigo).toInt());
  std::vector<bool> marcados;
  for (int i = 0; i < c->count(); ++i) marcados.push_back(Marcado(c, i));
  std::string marcadas = dp::CodigosMarcados(codigos, marcados);
  std::string operacoes = marcadas;
  // With no group ticked the step is skipped, as the filter would otherwise end in an empty "IN
  // ()".
  if (c == ChkCmbBxGrupodeControle && !marcadas.empty()) {
    qryOperacoesDeGrupos_->DefinirFiltro("CODIGOGRUPOCONTROLE IN (" + marcadas + ")");
    qryOperacoesDeGrupos_->DefinirFiltrado(true);
    std::vector<int32_t> lista;
    for (qryOperacoesDeGrupos_->Primeiro(); !qryOperacoesDeGrupos_->Eof(); qryOperacoesDeGrupos_->Proximo())
      lista.push_back(static_cast<int32_t>(qryOperacoesDeGrupos_->ValorCampo("CODIGOOPERACAO").ComoInteiro()));
    qryOperacoesDeGrupos_->DefinirFiltrado(false);
    operacoes = dp::OperacoesDosGrupos(lista);
  }
  // The old filter is dropped first. If operacoes is empty it stays off, and all the loaded shifts
  // are listed.
  cdsPeriodosGC_.DefinirFiltrado(false);
  if (!operacoes.empty()) {
    cdsPeriodosGC_.DefinirFiltro("CODIGOOPERACAO IN (" + operacoes + ")");
    cdsPeriodosGC_.DefinirFiltrado(true);
  }
  relatorios::ListarTurnos(cdsPeriodosGC_, CbPeriodoVisita, EdtHoraInicioVisita, EdtHoraTerminoVisita);
}

void TfrmRelatorioDisponibilidade::PeriodoEscolhido() {
  relatorios::HorasDoTurno(cdsPeriodosGC_, CbPeriodoVisita, EdtHoraInicioVisita, EdtHoraTerminoVisita);
}

// Enables the fields of the chosen period form and disables the other set. Disabled fields keep
// their text; the request carries both sets, and NoDia tells which one applies.
void TfrmRelatorioDisponibilidade::HabilitarPeriodo() {
  relatorios::HabilitarFormas(crbPeriodoVisita->isChecked(),
                              {edtDataVisita, CbPeriodoVisita, EdtHoraInicioVisita, EdtHoraTerminoVisita},
                              {edtDataInicial, EdtHoraInicial, edtDataFinal, EdtHoraFinal});
}

// The active combo has changed, so the shifts must be filtered again by the ticks of the new one.
void TfrmRelatorioDisponibilidade::AgrupamentoEscolhido() {
  ChkCmbBxOperacoes->setEnabled(rbOperacao->isChecked());
  ChkCmbBxGrupodeControle->setEnabled(!rbOperacao->isChecked());
  FiltrarPeriodos();
}

void TfrmRelatorioDisponibilidade::BtnImprimir1Click() {
  // One request at a time.
  if (aguardando_) return;
  dp::TPedido p;
  p.TempoMinimo = EdtHoraTrabMin->text().toStdString();
  p.PorOperacao = rbOperacao->isChecked();
  QComboBox* c = ComboAtivo();
  // Starts after "TODAS", so that only a tick on a real operation or group counts as a selection.
  for (int i = 1; i < c->count(); ++i) p.AlgumMarcado = p.AlgumMarcado || Marcado(c, i);
  p.NoDia = crbPeriodoVisita->isChecked();
  p.Dia = Texto(edtDataVisita);
  p.HoraInicio = Texto(EdtHoraInicioVisita);
  p.HoraFim = Texto(EdtHoraTerminoVisita);
  p.DataInicial = Texto(edtDataInicial);
  p.HoraInicial = Texto(EdtHoraInicial);
  p.DataFinal = Texto(edtDataFinal);
  p.HoraFinal = Texto(EdtHoraFinal);
  const auto v = dp::Verificar(p);
  if (!v.Mensagem.empty()) {
    Mensagem(QString::fromStdString(v.Mensagem), this);
    // Campo is matched against the object names set in the constructor, so renaming a field there
    // loses the focus here; the message still appears.
    if (auto* w = findChild<QWidget*>(QString::fromStdString(v.Campo))) w->setFocus();
    return;
  }
  // The end date comes from v.Fim and not from the typed day. For a shift from 22:00 to 06:00
  // whose end falls on the next day, the heading shows that next day before 06:00.
  if (p.NoDia)
    periodo_ = QString::fromStdString("Período: " + p.Dia + " - " + p.HoraInicio + " até " +
                                      plataforma::FormatDateTime("dd/mm/yyyy", v.Fim) + " - " + p.HoraFim);
  else
    periodo_ = QString::fromStdString("Período: " + p.DataInicial + " - " + p.HoraInicial + " até " + p.DataFinal +
                                      " - " + p.HoraFinal);
  permanencia_ = "Tempo total trabalhado (mínimo) : " + EdtHoraTrabMin->text();
  // MontarRelatorio handles a failed request itself. What arrives here comes from the other steps,
  // such as filling the rows or presenting the report, and is logged.
  try {
    MontarRelatorio(v.Inicio, v.Fim, v.Segundos);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "Imprimir", false);
  }
}

// Sends the request, waits for the answer without freezing the window, and presents the result. A
// failed request or an empty answer ends with a message and no report.
void TfrmRelatorioDisponibilidade::MontarRelatorio(TDateTime inicio, TDateTime fim, int64_t segundos) {
  const bool porOperacao = rbOperacao->isChecked();
  QComboBox* c = ComboAtivo();
  sdb::ListadeOperacoesSel lista;
  for (int i = 1; i < c->count(); ++i)
    if (Marcado(c, i)) {
      auto& item = lista.Add();
      item.Codigo = c->itemData(i, kCodigo).toInt();
      item.Descricao = c->itemText(i).toStdString();
    }
  agrupamento_ = porOperacao ? "Operação" : "Grupo de Controle";
  const std::string tipo = porOperacao ? "O" : "GC";
  // Removes the rows of the previous run, which would otherwise be printed along with the new
  // ones.
  while (!cdsRelatorio_.Vazia()) {
    cdsRelatorio_.Primeiro();
    cdsRelatorio_.Excluir();
  }
  aguarde_ = new TfrmAguarde(this);
  // Must be set before the event loop starts: the loop still delivers clicks, and this flag makes
  // BtnImprimir1Click ignore them.
  aguardando_ = true;
  progressoIniciado_ = false;
  std::unique_ptr<sdb::ListaRelDisponibilidade> resposta;
  std::exception_ptr falha;
  // An exception is stored rather than handled at once, so that the wait dialog and the flags are
  // reset on success and failure alike before a message opens.
  try {
    async_->Invoke_MontarRelatorioDisponibilidade(&lista, inicio, fim, static_cast<int32_t>(segundos), tipo,
                                                  dm_.CodigoUsuario());
    // The answer is looked for often; the progress every 500 ms, the window painting meanwhile.
    QEventLoop laco;
    QTimer resposta_, progresso;
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto limite = std::chrono::steady_clock::now() + async_->RequestTimeout();
    // An answer and an expired limit both end the loop and lead to the Retrieve call below; if
    // that throws, the failure is kept in falha.
    connect(&resposta_, &QTimer::timeout, &laco, [&] {
      if (async_->AnswerReceived() || std::chrono::steady_clock::now() >= limite) laco.quit();
    });
    // Errors are caught inside the handler because Qt does not support exceptions crossing its
    // event loop. A failed poll is logged and the wait goes on.
    connect(&progresso, &QTimer::timeout, &laco, [&] {
      try {
        const auto p = dm_.ServidorRelatorio().GetProgressoRelDisponibilidade();
        // The dialog appears once the server reports a total above zero. A run answered before the
        // first 500 ms poll never shows it.
        if (p->TotalProgresso > 0 && !progressoIniciado_) {
          progressoIniciado_ = true;
          // The dialog cannot be closed while polls still update it; this is lifted after the
          // loop.
          aguarde_->SetPermitirFechar(false);
          aguarde_->Mostrar(p->TotalProgresso);
          aguarde_->SetMensagem("Aguarde");
          aguarde_->SetMensagem("Processando Relatório");
        }
        if (progressoIniciado_) {
          aguarde_->SetMensagem(QString::fromStdString(dp::MensagemProgresso(porOperacao, p->Operacao)));
          aguarde_->Progresso->setValue(p->Progresso);
        }
      } catch (const std::exception& e) {
        dm_.Log().AdicionarErroCritico(&e, "Erro na chamada progresso do relatório de disponibilidade.", false);
      }
      // Outside the try block, so it also runs after a poll that failed.
      if (AposProgresso) AposProgresso();
    });
    resposta_.start(20);
    progresso.start(500);
    laco.exec();
    resposta = async_->Retrieve_MontarRelatorioDisponibilidade();
  } catch (...) {
    falha = std::current_exception();
  }
  aguarde_->SetPermitirFechar(true);
  aguarde_->Esconder();
  // Deletion is left to the event loop, as events for the dialog may still be queued; the member
  // is cleared at once so that nobody reaches it meanwhile.
  aguarde_->deleteLater();
  aguarde_ = nullptr;
  aguardando_ = false;
  progressoIniciado_ = false;
  if (falha) {
    try {
      std::rethrow_exception(falha);
    } catch (const std::exception& e) {
      // A failed request is said, not only logged: an empty report would read as no idleness.
      dm_.Log().AdicionarErroCritico(&e, "MontarRelatorio -> Relatório de Disponibilidade", false);
      Mensagem(QString::fromStdString(std::string("Não foi possível montar o relatório: ") + e.what()), this);
    }
    return;
  }
  if (!resposta || resposta->GetCount() == 0) {
    Mensagem(
        "Verifique se o Usuário autenticado possui acesso a algum Grupo de Controle, ou se existe algum grupo de "
        "controle cadastrado no sistema.",
        this);
    return;
  }
  for (int32_t i = 0; i < resposta->GetCount(); ++i) {
    const auto* r = resposta->GetItems(i);
    cdsRelatorio_.Acrescentar();
    cdsRelatorio_.DefinirValor("CodigoOperacao", r->CodigoOperacao);
    // Cut as a QString, by characters and not by UTF-8 bytes: "Operação" counts as 8, not 10, and
    // an accented letter is not split.
    cdsRelatorio_.DefinirValor("Operacao", QString::fromStdString(r->Operacao).left(36).toStdString());
    cdsRelatorio_.DefinirValor("QtdeVeiculos", r->QtdeTotVeiculos);
    cdsRelatorio_.DefinirValor("QtdeVeiculosRodaram", r->QtdeVeiculosTrabalharam);
    cdsRelatorio_.DefinirValor("Percentual", r->Percentual);
    cdsRelatorio_.Gravar();
  }
  cdsRelatorio_.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioDisponibilidade", "RelatorioDisponibilidade");
  rel->VincularPipeline("pplRelatorio", cdsRelatorio_);
  // The handlers read the members when the report calls them, not now, so the window has to
  // outlive the report's presentation.
  rel->Registrar("pplblPeriodoGetText", [this](TEvento& e) { e.Texto = periodo_; });
  rel->Registrar("pplblPermanenciaGetText", [this](TEvento& e) { e.Texto = permanencia_; });
  rel->Registrar("pplblOperacaoGetText", [this](TEvento& e) { e.Texto = agrupamento_; });
  // The report is captured as a raw pointer: the handler is registered in that same report, and an
  // owning pointer could keep it alive through itself.
  rel->Registrar("RelatorioDisponibilidadeBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
