/*
 * Lets the user pick one reference point of an operation through a search box, a type combo and a
 * read-only grid. The first show loads the type list and leaves the grid empty; from then on
 * Enter, "Filtrar" and a new choice in the combo all run the same search. A search reads into a
 * fresh table that replaces the previous one when it succeeds, and the grid is filled from it in
 * the same row order. The two getters turn the grid's current row into a record of that table, so
 * grid and table must stay in step.
 */
#include "cliente/alarmes/regras/unSelecionarReferenciaOperacao.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cliente/alarmes/regras/uEntidadesComum.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Valor;

TfrmSelecionarReferenciaOperacao::TfrmSelecionarReferenciaOperacao(QWidget* dono)
    : TfrmFormSkin(dono, "TfrmSelecionarReferenciaOperacao") {
  setWindowTitle("Selecione uma Referência");
  setModal(true);
  resize(560, 420);
  auto fonte = FonteCadastros();
  qryReferencias_ = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.BuscarReferencias", fonte);
  qryTiposReferencias_ = std::make_unique<tabelas::Tabela>("Operacoes.TiposReferenciasSelecionadas", fonte);
  auto* layout = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  cbxTiposReferencias = new QComboBox(this);
  cbxTiposReferencias->setObjectName("cbxTiposReferencias");
  edtFiltro = new QLineEdit(this);
  edtFiltro->setObjectName("edtFiltro");
  edtFiltro->installEventFilter(this);
  btnFiltrar = new QPushButton("Filtrar", this);
  btnFiltrar->setObjectName("btnFiltrar");
  topo->addWidget(cbxTiposReferencias);
  topo->addWidget(edtFiltro, 1);
  topo->addWidget(btnFiltrar);
  layout->addLayout(topo);
  grbReferencias = new QGroupBox("Nenhum filtro aplicado", this);
  grbReferencias->setObjectName("grbReferencias");
  auto* g = new QVBoxLayout(grbReferencias);
  grdReferencias = new QTableWidget(0, 3, grbReferencias);
  grdReferencias->setObjectName("grdReferencias");
  grdReferencias->setHorizontalHeaderLabels({"Identificador", "Descrição", "Tipo"});
  grdReferencias->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdReferencias->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdReferencias->setSelectionMode(QAbstractItemView::SingleSelection);
  grdReferencias->verticalHeader()->setVisible(false);
  grdReferencias->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  g->addWidget(grdReferencias);
  layout->addWidget(grbReferencias, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  btnOK = new QPushButton("&OK", this);
  btnOK->setObjectName("btnOK");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  layout->addLayout(botoes);
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
  // The activated signal comes from the user's choice, not from code, so filling the combo does
  // not start a search through it.
  connect(cbxTiposReferencias, qOverload<int>(&QComboBox::activated), this, [this] { cbxTiposReferenciasChange(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

TfrmSelecionarReferenciaOperacao::~TfrmSelecionarReferenciaOperacao() = default;

// A dialog can be hidden and shown again; the flag keeps the later shows from running FormShow
// again, which would empty the table while the grid still lists the previous search.
void TfrmSelecionarReferenciaOperacao::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

bool TfrmSelecionarReferenciaOperacao::eventFilter(QObject* alvo, QEvent* e) {
  // edtFiltroKeyDown: Enter searches.
  if (alvo == edtFiltro && e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      btnFiltrarClick();
      // Enter is consumed here. Passed on, it would reach the dialog, whose default button could
      // be clicked by the same key press.
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

void TfrmSelecionarReferenciaOperacao::FormShow() {
  // Nothing is listed before the first search.
  qryReferencias_->DefinirParametro("CODIGOOPERACAO", -1);
  // Operation -1 with an empty text opens the table without rows of the operation, so the getters
  // find an active table. The real operation code is set right after the opening, once that first
  // read is done.
  qryReferencias_->DefinirParametro("BUSCA", Valor(""));
  qryReferencias_->Abrir();
  qryReferencias_->DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
  qryTiposReferencias_->DefinirParametro("CODIGOOPERACOES", CodigoOperacao);
  qryTiposReferencias_->Abrir();
  qryTiposReferenciasAfterOpen();
}

void TfrmSelecionarReferenciaOperacao::qryTiposReferenciasAfterOpen() {
  AcrescentarTodasDaOperacao(*qryTiposReferencias_, "CODIGOTIPOSREFENCIAS");
  // Clearing and filling change the current index several times; with the signals blocked no slot
  // sees the half-filled list.
  const QSignalBlocker bloqueio(cbxTiposReferencias);
  cbxTiposReferencias->clear();
  auto& t = *qryTiposReferencias_;
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    cbxTiposReferencias->addItem(QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()),
                                 static_cast<int>(t.ValorCampo("CODIGOTIPOSREFENCIAS").ComoInteiro()));
  cbxTiposReferencias->setCurrentIndex(0);
}

void TfrmSelecionarReferenciaOperacao::cbxTiposReferenciasChange() { btnFiltrarClick(); }

void TfrmSelecionarReferenciaOperacao::btnFiltrarClick() {
  // The search reads into a table of its own: a search the server refuses leaves the listed rows
  // and the table behind them as they were, so "&OK" still hands back the row the grid shows.
  auto nova = std::make_unique<tabelas::Tabela>("OperacoesAlarmes.BuscarReferencias", FonteCadastros());
  auto& r = *nova;
  try {
    r.DefinirParametro("CODIGOOPERACAO", CodigoOperacao);
    // The text travels as a bound value and is matched literally (no wildcard of its own).
    r.DefinirParametro("BUSCA", Valor(edtFiltro->text().trimmed().toStdString()));
    // Each item carries its type code as data. A code of zero or less adds no type condition, and
    // neither does an empty combo, whose invalid data converts to 0.
    const int tipo = cbxTiposReferencias->currentData().toInt();
    if (tipo > 0) r.AdicionarCondicao("CODIGOTIPOSREFENCIAS", tabelas::OperadorWhere::Igual, Valor(tipo));
    r.Abrir();
    r.OrdenarPor({{"TIPO"}, {"DESCRICAO"}});
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string("Erro em TfrmSelecionarReferenciaOperacao.Filtrar -> ") + e.what());
    return;
  }
  // The move passes on ownership, not the object, so the reference r still names the same table
  // below. Up to this line a failed search has changed neither the grid nor the old table.
  qryReferencias_ = std::move(nova);
  grdReferencias->setRowCount(r.QuantidadeRegistros());
  int linha = 0;
  for (r.Primeiro(); !r.Eof(); r.Proximo(), ++linha) {
    int coluna = 0;
    for (const char* campo : {"CHAVEESTRANGEIRA", "DESCRICAO", "TIPO"}) {
      const Valor& v = r.ValorCampo(campo);
      grdReferencias->setItem(linha, coluna++,
                              new QTableWidgetItem(v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto())));
    }
  }
  // Table and grid both go to their first row, so "&OK" right after a search hands back the first
  // result.
  r.Primeiro();
  if (grdReferencias->rowCount() > 0) grdReferencias->selectRow(0);
  grbReferencias->setTitle(QString("%1 referências encontradas").arg(r.QuantidadeRegistros()));
}

int TfrmSelecionarReferenciaOperacao::GetCodigoReferencia() const {
  // Without a current row the first one is taken. Grid rows count from 0 and table records from 1,
  // so grid row 2 reads record 3. This holds while the grid keeps the table's order: letting the
  // user sort the grid would return the wrong code.
  const int linha = grdReferencias->currentRow() >= 0 ? grdReferencias->currentRow() : 0;
  if (!qryReferencias_->Ativa() || linha >= qryReferencias_->QuantidadeRegistros()) return 0;
  return static_cast<int>(
      qryReferencias_->ValorNaLinha(linha + 1, qryReferencias_->IndiceCampo("CODIGO")).ComoInteiro());
}

QString TfrmSelecionarReferenciaOperacao::GetDescricaoReferencia() const {
  const int linha = grdReferencias->currentRow() >= 0 ? grdReferencias->currentRow() : 0;
  // The same row rule as in GetCodigoReferencia, so code and description come from one record. A
  // closed or empty table gives an empty text.
  if (!qryReferencias_->Ativa() || linha >= qryReferencias_->QuantidadeRegistros()) return {};
  const auto texto = [&](const char* campo) {
    const Valor& v = qryReferencias_->ValorNaLinha(linha + 1, qryReferencias_->IndiceCampo(campo));
    return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
  };
  return TextoReferencia(texto("CHAVEESTRANGEIRA"), texto("DESCRICAO"));
}

void TfrmSelecionarReferenciaOperacao::btnOKClick() {
  if (grdReferencias->rowCount() == 0) {
    Mensagem("A referência deve ser informada", this);
    return;
  }
  done(QDialog::Accepted);
}

}  // namespace cliente
