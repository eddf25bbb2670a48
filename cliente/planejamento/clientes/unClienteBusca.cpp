/*
 * Shows a table of customers with a filter, a single selection and a printout. The constructor
 * makes the table closed; the caller opens it and then calls Mostrar, which lays a marking model
 * over it. Filtering and clicking both end in Selecionar, which copies the code and name into
 * selecionado_, and OK closes the dialog once that copy exists. The marks are worked out from the
 * copy, not stored in the rows.
 */
#include "cliente/planejamento/clientes/unClienteBusca.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/impressao/uListagem.h"

namespace cliente {

namespace {

// The function, when set, wins over the fixed source, so an adapter made after the hooks were
// filled is still found.
std::shared_ptr<tabelas::FonteDados> Fonte() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

}  // namespace

TfrmClienteBusca::TfrmClienteBusca(QWidget* dono) : TfrmFormSkin(dono, "TfrmClienteBusca") {
  setWindowTitle("Busca Clientes");
  auto* g = new QGridLayout(this);
  edtFiltro = new QLineEdit(this);
  g->addWidget(edtFiltro, 0, 0);
  btnFiltrar = new QPushButton("Filtrar Clientes", this);
  g->addWidget(btnFiltrar, 0, 1);
  grdClientes = new QTableView(this);
  g->addWidget(grdClientes, 1, 0, 1, 2);
  btnImprimir = new QPushButton("Imprimir", this);
  g->addWidget(btnImprimir, 2, 0);
  btnOk = new QPushButton("OK", this);
  g->addWidget(btnOk, 2, 1);
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { FiltrarClientes(); });
  connect(edtFiltro, &QLineEdit::returnPressed, this, [this] { FiltrarClientes(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] {
    auto l = MontarListagem();
    if (!l) {
      Mensagem("Não há dados disponíveis para impressão", this);
      return;
    }
    VisualizarListagem(*l, this);
  });
  // The first column shown is the selection mark: a click there selects the row; a click on
  // another column's title sorts the list by it, ascending.
  connect(grdClientes, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (modelo_ && modelo_->Campo(i.column()) == "SELECIONADO") Selecionar(i.row());
  });
  connect(grdClientes->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
    // A click before Mostrar, on a column without a field or on the mark column does nothing,
    // since the mark is not a field of the table to sort by.
    if (!modelo_ || modelo_->Campo(c).isEmpty() || modelo_->Campo(c) == "SELECIONADO") return;
    modelo_->sort(c, Qt::AscendingOrder);
    grdClientes->horizontalHeader()->setSortIndicator(c, Qt::AscendingOrder);
  });
  qryClientes_ = std::make_unique<tabelas::Tabela>("ClienteBusca.Clientes", Fonte());
}

// Defined here because the header just declares ModeloTabela and TListagem; a unique_ptr needs the
// full type to delete its object.
TfrmClienteBusca::~TfrmClienteBusca() = default;

void TfrmClienteBusca::Mostrar() {
  // The view lets go of the old model first, because the assignment below destroys it.
  grdClientes->setModel(nullptr);
  // View rows count from 0 and table records from 1, so row 0 reads record 1. Comparing customer
  // codes rather than row numbers keeps the mark on the same customer after a sort or a filter.
  modelo_ = std::make_unique<ModeloMarcado>(*qryClientes_, "SELECIONADO", [this](int linha) {
    const int codigo = qryClientes_->IndiceCampo("CODIGO");
    return selecionado_ && codigo >= 0 && !qryClientes_->ValorNaLinha(linha + 1, codigo).Nulo() &&
           qryClientes_->ValorNaLinha(linha + 1, codigo).ComoInteiro() == selecionado_->Codigo;
  });
  grdClientes->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdClientes);
}

void TfrmClienteBusca::Selecionar(int linha) {
  if (linha < 0 || linha >= qryClientes_->QuantidadeRegistros()) return;
  qryClientes_->IrParaRegistro(linha + 1);
  const auto& nome = qryClientes_->ValorCampo("DESCRICAO");
  selecionado_ = TClienteSelecionado{qryClientes_->ValorCampo("CODIGO").ComoInteiro(),
                                     nome.Nulo() ? QString() : QString::fromStdString(nome.ComoTexto())};
  // The selection changes no table value, so the grid is repainted to ask the model for the marks
  // again.
  grdClientes->viewport()->update();
}

void TfrmClienteBusca::FiltrarClientes() {
  const std::string t = edtFiltro->text().toStdString();
  if (t.empty()) {
    qryClientes_->DefinirFiltrado(false);
  } else {
    qryClientes_->DefinirFiltro("CHAVEESTRANGEIRA = " + tabelas::Citar(t) + " OR DESCRICAO LIKE " +
                                tabelas::CitarContem(t) + " OR ENDERECO LIKE " + tabelas::CitarContem(t));
    qryClientes_->DefinirFiltrado(true);
  }
  // The set of rows has changed, so the model is rebuilt, but not before the caller has first
  // shown the grid.
  if (modelo_) Mostrar();
  // With no row or several rows left, the earlier selection stays as it was.
  if (qryClientes_->QuantidadeRegistros() == 1) Selecionar(0);
}

void TfrmClienteBusca::btnOkClick() {
  if (!selecionado_) {
    Mensagem("Selecione o Cliente", this);
    return;
  }
  accept();
}

// Walks the table with its own cursor, in its current order and filter, and leaves it at the end.
// The selection does not suffer, as it is held apart from the cursor.
std::unique_ptr<TListagem> TfrmClienteBusca::MontarListagem() {
  if (!qryClientes_->Ativa() || qryClientes_->Vazia()) return nullptr;
  TDadosListagem d;
  d.Titulo = "Clientes não georeferenciados";
  // One list gives the headings, the widths and the cells, so a column added here stays aligned in
  // all three.
  const struct {
    const char* campo;
    const char* titulo;
    int largura;
  } colunas[] = {{"CHAVEESTRANGEIRA", "Chave", 90},
                 {"CIDADE", "Cidade", 120},
                 {"DESCRICAO", "Descrição", 200},
                 {"ENDERECO", "Endereco", 200},
                 {"UF", "UF", 30}};
  for (const auto& c : colunas) {
    d.Colunas << c.titulo;
    d.Larguras.push_back(c.largura);
    d.Numericas.push_back(false);
  }
  for (qryClientes_->Primeiro(); !qryClientes_->Eof(); qryClientes_->Proximo()) {
    QStringList linha;
    for (const auto& c : colunas) {
      const auto& v = qryClientes_->ValorCampo(c.campo);
      linha << (v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto()));
    }
    d.Linhas.push_back(linha);
  }
  auto l = std::make_unique<TListagem>(std::move(d));
  l->DefinirNomeDocumento(QString("%1 - %2").arg("Listagem", windowTitle()));
  return l;
}

}  // namespace cliente
