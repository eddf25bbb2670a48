/*
 * Lets the user pick one vehicle, one day and an hour span in a modal dialog. A search fills the
 * vehicle grid; moving to a row marks it in the SELECIONADO field, places the query's cursor there
 * and filters the periods by that vehicle's operation. Choosing a period then writes its start and
 * end into the hour edits, which DataHoraInicial and DataHoraFinal join to the day. The flag
 * carregando_ silences the combo's change signal while code refills it, and operacaoFiltrada_
 * remembers the operation whose periods are loaded.
 */
#include "cliente/setores/gis/unBaixarHistorico.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

#include "cliente/base/ModeloTabela.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreio/unSelecaoRastreamento.h"
#include "componentes/norvale/NorvaleLogger.h"

namespace cliente {

namespace {

// "hh:nn" as a fraction of a day.
std::optional<double> LerHora(const QString& texto) {
  // "06:30" gives (6 * 60 + 30) / 1440 = 0.2708. Text without a colon fails cleanly, since value()
  // answers an empty string for a missing part and toInt then reports failure.
  const QStringList p = texto.trimmed().split(':');
  bool a = false, b = false;
  const int h = p.value(0).trimmed().toInt(&a), m = p.value(1).trimmed().toInt(&b);
  // A half-typed edit ("06:7_" reads "06:7") is not a time.
  if (p.size() != 2 || p.value(1).trimmed().size() != 2 || !a || !b || h < 0 || h > 23 || m < 0 || m > 59)
    return std::nullopt;
  return (h * 60 + m) / 1440.0;
}

QString Hora(TDateTime t) { return QString::fromStdString(plataforma::FormatarDataHora("hh:nn", t)); }

}  // namespace

TfrmBaixarHistorico::TfrmBaixarHistorico(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, QStringLiteral("TfrmBaixarHistorico")),
      qryVeiculos("Gis.Veiculos", dm.RemoteAdapterDB()),
      qryPeriodos("Gis.Periodos", dm.RemoteAdapterDB()),
      dm_(dm) {
  setWindowTitle(QStringLiteral("Baixar Histórico de Rastreamento"));
  setModal(true);
  resize(640, 420);
  auto* raiz = new QVBoxLayout(this);
  auto* topo = new QGridLayout();
  raiz->addLayout(topo);
  const auto edit = [this](const char* nome, const QString& mascara) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setInputMask(mascara);
    return e;
  };
  // The day and the two hours, every digit of the day and the minutes required.
  edtData = edit("edtData", QStringLiteral("99/99/9999; "));
  edtData->setText(QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy", plataforma::Agora())));
  edtHoraInicio = edit("edtHoraInicio", QStringLiteral("09:99;_"));
  edtHoraFinal = edit("edtHoraFinal", QStringLiteral("09:99;_"));
  cbxPeriodo = new QComboBox(this);
  cbxPeriodo->setObjectName("cbxPeriodo");
  ckLimparHistorico = new QCheckBox(QStringLiteral("Limpar Históricos Anteriores"), this);
  ckLimparHistorico->setObjectName("ckLimparHistorico");
  topo->addWidget(new QLabel(QStringLiteral("Do dia"), this), 0, 0);
  topo->addWidget(edtData, 0, 1);
  topo->addWidget(cbxPeriodo, 0, 2);
  topo->addWidget(new QLabel(QStringLiteral("de"), this), 0, 3);
  topo->addWidget(edtHoraInicio, 0, 4);
  topo->addWidget(new QLabel(QStringLiteral("até"), this), 0, 5);
  topo->addWidget(edtHoraFinal, 0, 6);
  topo->addWidget(ckLimparHistorico, 1, 0, 1, 7);

  auto* grupo = new QGroupBox(QStringLiteral("Veículos"), this);
  grupo->setObjectName("gbVeiculos");
  auto* lg = new QVBoxLayout(grupo);
  auto* busca = new QHBoxLayout();
  edtBusca = new QLineEdit(grupo);
  edtBusca->setObjectName("edtBusca");
  edtBusca->installEventFilter(this);
  btProcurar = new QPushButton(QStringLiteral("Procurar"), grupo);
  btProcurar->setObjectName("btProcurar");
  // Dialog push buttons are auto-default unless told otherwise, and Enter in an edit would then
  // press one of them.
  btProcurar->setAutoDefault(false);
  busca->addWidget(new QLabel(QStringLiteral("Buscar por"), grupo));
  busca->addWidget(edtBusca, 1);
  busca->addWidget(btProcurar);
  lg->addLayout(busca);
  grdVeiculos = new QTableView(grupo);
  grdVeiculos->setObjectName("grdVeiculos");
  grdVeiculos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdVeiculos->setSelectionMode(QAbstractItemView::SingleSelection);
  grdVeiculos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lg->addWidget(grdVeiculos, 1);
  raiz->addWidget(grupo, 1);

  auto* rodape = new QHBoxLayout();
  rodape->addStretch(1);
  btnSalvar = new QPushButton(QStringLiteral("Ok"), this);
  btnSalvar->setObjectName("btnSalvar");
  btnSalvar->setAutoDefault(false);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName("btnCancelar");
  btnCancelar->setAutoDefault(false);
  rodape->addWidget(btnSalvar);
  rodape->addWidget(btnCancelar);
  raiz->addLayout(rodape);

  connect(btProcurar, &QPushButton::clicked, this, [this] { ProcurarVeiculos(); });
  // The dialog closes as accepted only after ValidarDados passes; otherwise it stays open with the
  // user's input intact.
  connect(btnSalvar, &QPushButton::clicked, this, [this] {
    if (ValidarDados()) accept();
  });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Clearing and filling the combo also emit this signal. Without the carregando_ test, each
  // refill would overwrite the hour edits.
  connect(cbxPeriodo, &QComboBox::currentIndexChanged, this, [this] {
    if (!carregando_) cbxPeriodoChange();
  });

  modelo_ = std::make_unique<ModeloTabela>(qryVeiculos);
  grdVeiculos->setModel(modelo_.get());
  // setModel gives the view a new selection model, so this connection must come after it. Going
  // from row 2 to row 5 calls AoMudarLinha(2, 5); with no earlier row the first argument is -1.
  connect(grdVeiculos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual, const QModelIndex& anterior) { AoMudarLinha(anterior.row(), atual.row()); });
  connect(grdVeiculos, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (i.column() == 0) FiltrarPeriodos(false);
  });
}

// The model is a member and dies before the grid, which the QWidget base destructor deletes later
// as a child. Detaching it here keeps the view from outliving a model it still points to.
TfrmBaixarHistorico::~TfrmBaixarHistorico() { grdVeiculos->setModel(nullptr); }

void TfrmBaixarHistorico::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  try {
    // The periods are offered only once a search found vehicles.
    carregando_ = true;
    cbxPeriodo->clear();
    cbxPeriodo->setCurrentIndex(-1);
    carregando_ = false;
    // Forgets the loaded operation, so the next row change filters the periods again.
    operacaoFiltrada_ = -1;
    edtBusca->setFocus();
    // The query is closed before its parameters change, so that Abrir runs with the new company
    // and search text.
    if (qryVeiculos.Ativa()) qryVeiculos.Fechar();
    qryVeiculos.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryVeiculos.DefinirParametro("BUSCA", edtBusca->text().toStdString());
    qryVeiculos.Abrir();
    modelo_->Recarregar();
    modelo_->ConfigurarColunas(*grdVeiculos);
    if (const int c = modelo_->Coluna(QStringLiteral("SELECIONADO")); c >= 0) setores::DesenharMarcas(*grdVeiculos, c);
    if (qryPeriodos.Ativa()) qryPeriodos.Fechar();
    // The periods are opened for the whole company; FiltrarPeriodos later narrows them by
    // operation without opening the query again.
    qryPeriodos.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryPeriodos.Abrir();
  } catch (const std::exception& ex) {
    dm_.Log().Adicionar("Erro em TfrmBaixarHistorico.FormShow -> " + std::string(ex.what()), false, {}, stError);
    TratarErroConexao(ex);
  }
}

bool TfrmBaixarHistorico::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == edtBusca && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      // Enter in the search edit starts the search, and returning true keeps the key from going on
      // to the dialog.
      ProcurarVeiculos();
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(objeto, e);
}

void TfrmBaixarHistorico::ProcurarVeiculos() {
  try {
    if (qryVeiculos.Ativa()) qryVeiculos.Fechar();
    qryVeiculos.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryVeiculos.DefinirParametro("BUSCA", edtBusca->text().toStdString());
    qryVeiculos.Abrir();
    modelo_->Recarregar();
    modelo_->ConfigurarColunas(*grdVeiculos);
    // The new result may show the same operation as before, so the remembered one is dropped to
    // force a fresh filter.
    operacaoFiltrada_ = -1;
    if (qryVeiculos.Vazia()) {
      // No vehicle means no operation to offer periods for; the combo is emptied under the flag,
      // so the hour edits keep their text.
      carregando_ = true;
      cbxPeriodo->clear();
      carregando_ = false;
      return;
    }
    grdVeiculos->setFocus();
    grdVeiculos->selectRow(0);
    // Called directly because selectRow emits no row change when row 0 is already current. If the
    // signal did fire, the repeat just writes the same mark again.
    AoMudarLinha(-1, 0);
  } catch (const std::exception& ex) {
    dm_.Log().Adicionar("Erro em TfrmBaixarHistorico.ProcurarVeiculos -> " + std::string(ex.what()), false, {},
                        stError);
    TratarErroConexao(ex);
  }
}

void TfrmBaixarHistorico::MarcarLinha(int linha, const char* valor) {
  // Row -1, meaning no previous or current row, ends here, so callers need not test for it.
  if (linha < 0 || linha >= qryVeiculos.QuantidadeRegistros()) return;
  // Editing works on the query's current record, so the cursor has to move first. It stays on this
  // row afterwards.
  modelo_->IrParaLinha(linha);
  qryVeiculos.Editar();
  qryVeiculos.DefinirValor("SELECIONADO", valor);
  qryVeiculos.Gravar();
}

void TfrmBaixarHistorico::AoMudarLinha(int anterior, int atual) {
  if (!qryVeiculos.Ativa() || qryVeiculos.Vazia()) return;
  // The old row is unmarked before the new one is marked, which leaves one "T" as the selection
  // moves and leaves the cursor on the new row. FiltrarPeriodos depends on that cursor to read the
  // right operation.
  if (anterior != atual) MarcarLinha(anterior, "F");
  MarcarLinha(atual, "T");
  if (atual >= 0) modelo_->IrParaLinha(atual);
  grdVeiculos->viewport()->update();
  FiltrarPeriodos(true);
}

void TfrmBaixarHistorico::FiltrarPeriodos(bool limpar) {
  if (!qryVeiculos.Ativa() || qryVeiculos.Vazia() || !qryPeriodos.Ativa()) return;
  const long long operacao = qryVeiculos.ValorCampo("CODIGOOPERACOES").ComoInteiro();
  // Moving between two vehicles of the same operation keeps the chosen period and its hours. An
  // operation without periods leaves the combo empty, so it is filtered again at each call.
  if (operacao == operacaoFiltrada_ && cbxPeriodo->count() > 0) return;
  operacaoFiltrada_ = operacao;
  qryPeriodos.DefinirFiltro("CODIGOOPERACOES = " + std::to_string(operacao));
  qryPeriodos.DefinirFiltrado(true);
  PreencherPeriodos();
  if (limpar) {
    carregando_ = true;
    cbxPeriodo->setCurrentIndex(-1);
    carregando_ = false;
  }
}

void TfrmBaixarHistorico::PreencherPeriodos() {
  carregando_ = true;
  cbxPeriodo->clear();
  // The visible text is the description and the item's data is the period's code, which
  // cbxPeriodoChange uses to find the row again.
  for (qryPeriodos.Primeiro(); !qryPeriodos.Eof(); qryPeriodos.Proximo())
    cbxPeriodo->addItem(QString::fromStdString(qryPeriodos.ValorCampo("DESCRICAO").ComoTexto()),
                        QVariant::fromValue(static_cast<long long>(qryPeriodos.ValorCampo("CODIGO").ComoInteiro())));
  // The first item added to an empty combo becomes current by itself. Setting -1 makes the user
  // choose a period on purpose.
  cbxPeriodo->setCurrentIndex(-1);
  carregando_ = false;
}

void TfrmBaixarHistorico::cbxPeriodoChange() {
  if (cbxPeriodo->currentIndex() < 0) {
    edtHoraInicio->setText(QStringLiteral("00:00"));
    edtHoraFinal->setText(QStringLiteral("00:00"));
    return;
  }
  const long long codigo = cbxPeriodo->currentData().toLongLong();
  // The lookup moves the periods' cursor to the chosen code, and the fields below are read from
  // there. When the code is not found, the hours stay as they were.
  if (!qryPeriodos.Localizar("CODIGO", {tabelas::Valor(codigo)})) return;
  edtHoraInicio->setText(Hora(qryPeriodos.ValorCampo("INICIO").ComoDecimal()));
  edtHoraFinal->setText(Hora(qryPeriodos.ValorCampo("FIM").ComoDecimal()));
}

int TfrmBaixarHistorico::CodigoVeiculo() {
  const int linha = grdVeiculos->currentIndex().row();
  // Puts the query's cursor on the grid's current row before reading the code. Without a current
  // row, the record under the cursor is used.
  if (linha >= 0) modelo_->IrParaLinha(linha);
  return static_cast<int>(qryVeiculos.ValorCampo("CODIGO").ComoInteiro());
}

TDateTime TfrmBaixarHistorico::DataHoraInicial() const {
  const auto dia = plataforma::LerDataHora("dd/mm/yyyy", edtData->text().toStdString());
  // floor drops any time of day, so the result is the whole day plus a fraction: day 45000 with
  // "18:00" gives 45000.75. An hour that cannot be read counts as midnight.
  return std::floor(dia.value_or(0)) + LerHora(edtHoraInicio->text()).value_or(0);
}

TDateTime TfrmBaixarHistorico::DataHoraFinal() const {
  const auto dia = plataforma::LerDataHora("dd/mm/yyyy", edtData->text().toStdString());
  return std::floor(dia.value_or(0)) + LerHora(edtHoraFinal->text()).value_or(0);
}

bool TfrmBaixarHistorico::ValidarDados() {
  if (!qryVeiculos.Ativa() || qryVeiculos.Vazia()) {
    Mensagem(QStringLiteral("É obrigatório selecionar pelo menos um veículo!"), this);
    return false;
  }
  // A period is required even when the hours were typed by hand; the hours may still be changed
  // after choosing it.
  if (cbxPeriodo->currentIndex() < 0) {
    Mensagem(QStringLiteral("Período deve ser informado."), this);
    cbxPeriodo->setFocus();
    return false;
  }
  if (!LerHora(edtHoraInicio->text())) {
    Mensagem(QStringLiteral("Horário de Início é inválido"), this);
    return false;
  }
  if (!LerHora(edtHoraFinal->text())) {
    Mensagem(QStringLiteral("Horário Fim é inválido"), this);
    return false;
  }
  // An end earlier than the start passes, as in "22:00" to "02:00", because the caller takes it as
  // the next day. Equal hours are refused.
  if (edtHoraInicio->text() == edtHoraFinal->text()) {
    Mensagem(QStringLiteral("Hora inicial não pode ser igual à hora final."), this);
    return false;
  }
  return true;
}

}  // namespace cliente
