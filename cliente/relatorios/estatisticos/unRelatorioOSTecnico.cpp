/*
 * Lists one day's service orders in a grid, narrows them by a search text and prints what the list
 * shows. A valid date in edtData reloads qryOrdemServico_ and rebuilds modelo_, which the filter,
 * the title sort and the print all need, so each of them does nothing while it is null. Printing
 * copies the listed rows into cdsRelatorio_, whose own index sets the printed order, and hands
 * that table to the report template.
 */
#include "cliente/relatorios/estatisticos/unRelatorioOSTecnico.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::TipoCampo;

namespace {

// Cuts to n bytes so that a value fits the text field it goes to. The sizes passed in
// btnImprimirClick repeat those given to CriarLocal and must change with them.
std::string Cortado(const std::string& t, size_t n) { return t.size() > n ? t.substr(0, n) : t; }

}  // namespace

TfrmRelatorioOSTecnico::TfrmRelatorioOSTecnico(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioOSTecnico"), dm_(dm), logo_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Ordem de Serviço por Técnico");
  auto* raiz = new QVBoxLayout(this);
  auto* dia = new QHBoxLayout;
  dia->addWidget(new QLabel("No dia de", this));
  edtData = new QLineEdit(this);
  edtData->setObjectName("edtData");
  edtData->setInputMask("99/99/0000;_");
  dia->addWidget(edtData);
  dia->addStretch(1);
  raiz->addLayout(dia);
  grdOS = new QTableView(this);
  grdOS->setObjectName("grdOS");
  grdOS->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdOS->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdOS->verticalHeader()->hide();
  raiz->addWidget(grdOS, 1);
  auto* busca = new QHBoxLayout;
  edtBuscaOS = new QLineEdit(this);
  edtBuscaOS->setObjectName("edtBuscaOS");
  edtBuscaOS->installEventFilter(this);
  btnFiltrarOS = new QPushButton("Filtrar OS", this);
  btnFiltrarOS->setObjectName("btnFiltrarOS");
  busca->addWidget(edtBuscaOS, 1);
  busca->addWidget(btnFiltrarOS);
  raiz->addLayout(busca);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz, "Visualizar");

  // The execution order prints as text, as the template shows it; ORDEM keeps it as a number so
  // that order 10 follows order 2.
  cdsRelatorio_.CriarLocal({{"CODIGOOS", TipoCampo::Texto, 20},
                            {"DESCRICAO", TipoCampo::Texto, 250},
                            {"ORDEMEXECUCAO", TipoCampo::Texto, 20},
                            {"ORDEM", TipoCampo::Inteiro},
                            {"DATA", TipoCampo::DataHora},
                            {"MATRICULA", TipoCampo::Texto, 20},
                            {"TECNICO", TipoCampo::Texto, 250}});
  qryOrdemServico_ = std::make_unique<tabelas::Tabela>("Relatorios.OSTecnico", dm_.RemoteAdapterRelatorios());

  connect(btnFiltrarOS, &QPushButton::clicked, this, [this] { btnFiltrarOSClick(); });
  connect(grdOS->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { grdOSTitleClick(c); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
  // Every valid date typed or set reloads the day's orders.
  connect(edtData, &QLineEdit::textChanged, this, [this] { edtDataDateChange(); });
  // Setting the text fires textChanged and so runs the first load, which is why the table, the
  // grid and the search box are created, and the signal connected, before it.
  edtData->setText(QDate::currentDate().toString("dd/MM/yyyy"));
}

// The members die before the child widgets, which the QWidget base deletes later, so the grid lets
// go of modelo_ while the model still exists.
TfrmRelatorioOSTecnico::~TfrmRelatorioOSTecnico() { grdOS->setModel(nullptr); }

bool TfrmRelatorioOSTecnico::eventFilter(QObject* o, QEvent* e) {
  if (o == edtBuscaOS && e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      btnFiltrarOSClick();
      edtBuscaOS->setFocus();
      // Enter is consumed here, so it reaches neither the edit nor its parents.
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(o, e);
}

void TfrmRelatorioOSTecnico::edtDataDateChange() {
  const auto dia = relatorios::LerData(edtData->text().toStdString());
  // A half-typed date leaves the last loaded list in place.
  if (!dia) return;
  // Taken down from the outside in: the grid points at the model and the model refers to the
  // table. If Abrir throws, modelo_ stays null, and the search, the sort and the print do nothing
  // until a load succeeds.
  grdOS->setModel(nullptr);
  modelo_.reset();
  qryOrdemServico_->Fechar();
  qryOrdemServico_->DefinirParametro("DATA", *dia);
  qryOrdemServico_->Abrir();
  modelo_ = std::make_unique<ModeloTabela>(*qryOrdemServico_);
  grdOS->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdOS);
  relatorios::LargurasEmCaracteres(*grdOS, *qryOrdemServico_);
  // The new model knows nothing of the search text still in the box, so it is applied again.
  btnFiltrarOSClick();
}

void TfrmRelatorioOSTecnico::btnFiltrarOSClick() {
  if (!modelo_) return;
  const std::string t = edtBuscaOS->text().toStdString();
  if (t.empty()) {
    modelo_->DefinirFiltro(QString());
    return;
  }
  // The same pattern goes into three LIKE terms joined by OR, so a row stays when any one of the
  // fields matches.
  const std::string p = tabelas::CitarContem(t);
  modelo_->DefinirFiltro(
      QString::fromStdString("CODIGO_OS LIKE " + p + " OR TECNICO LIKE " + p + " OR DESCRICAO_OS LIKE " + p));
}

void TfrmRelatorioOSTecnico::grdOSTitleClick(int coluna) {
  if (modelo_) modelo_->OrdenarPeloTitulo(coluna);
}

void TfrmRelatorioOSTecnico::btnImprimirClick() {
  if (!modelo_) return;
  // Declared before the fill, so the guard lives until the method returns, past the presentation
  // that still reads cdsRelatorio_.
  relatorios::TLimpezaLocais limpeza{&cdsRelatorio_};
  // The listed rows, in the list's order and under its search; the list ends after its last row.
  auto& q = *qryOrdemServico_;
  for (q.Primeiro(); !q.Eof(); q.Proximo()) {
    const auto& ordem = q.ValorCampo("ORDEMEXEC");
    cdsRelatorio_.Acrescentar();
    cdsRelatorio_.DefinirValor("CODIGOOS", Cortado(q.ValorCampo("CODIGO_OS").ComoTexto(), 20));
    cdsRelatorio_.DefinirValor("DATA", q.ValorCampo("DATA"));
    cdsRelatorio_.DefinirValor("DESCRICAO", Cortado(q.ValorCampo("DESCRICAO_OS").ComoTexto(), 250));
    cdsRelatorio_.DefinirValor("MATRICULA", Cortado(q.ValorCampo("MATRICULA").ComoTexto(), 20));
    cdsRelatorio_.DefinirValor("ORDEMEXECUCAO", ordem.ComoTexto());
    // A row without an execution order leaves ORDEM unset instead of gaining a 0 that the server
    // never sent.
    if (!ordem.Nulo()) cdsRelatorio_.DefinirValor("ORDEM", ordem.ComoInteiro());
    cdsRelatorio_.DefinirValor("TECNICO", Cortado(q.ValorCampo("TECNICO").ComoTexto(), 250));
    cdsRelatorio_.Gravar();
  }
  if (cdsRelatorio_.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  // MATRICULA keeps two technicians of the same name apart, and ORDEM then sorts each one's orders
  // by number.
  cdsRelatorio_.AdicionarIndice("idxTecnico", "TECNICO;MATRICULA;ORDEM");
  cdsRelatorio_.DefinirIndice("idxTecnico");
  cdsRelatorio_.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioOSTecnico", "pprUsuarios");
  rel->VincularPipeline("pplRelatorio", cdsRelatorio_);
  // Order 3 prints as "03 ª" and order 12 as "12 ª". Past the last row there is no current record
  // to read, so the text is left as it is.
  rel->Registrar("ppOrdemGetText", [this](TEvento& e) {
    if (cdsRelatorio_.Eof()) return;
    e.Texto = QString::fromStdString(fmt::format("{:02d} ª", cdsRelatorio_.ValorCampo("ORDEM").ComoInteiro()));
  });
  // r is a plain pointer because the report itself holds this handler.
  rel->Registrar("pprUsuariosBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
