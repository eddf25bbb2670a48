/*
 * Lets the user search stored locations, mark one and hand it to the caller. FiltrarDados and
 * LimparFiltro both close the table, set its conditions anew and pass through Reabrir, which opens
 * the table and rebuilds the grid's model. The choice is kept as a code in selecionado_, not as a
 * row, so the mark follows the location when the rows are sorted. On OK the table is narrowed to
 * that code, and the text accessors then read its current row.
 */
#include "cliente/planejamento/clientes/unLocalizacaoBuscar.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <fmt/format.h>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/uRegrasClientes.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

namespace {

// ObterFonte wins when it is set, so the source is asked for at each call; otherwise the fixed
// Fonte is used.
std::shared_ptr<tabelas::FonteDados> Fonte() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

// The button mirrors its action: a click triggers it, and each change of the action copies its
// enabled state. The state is also copied once here, because changed is not emitted for what was
// set earlier.
QPushButton* Botao(QWidget* pai, QAction* a) {
  auto* b = new QPushButton(a->text(), pai);
  QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
  QObject::connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
  b->setEnabled(a->isEnabled());
  return b;
}

}  // namespace

TfrmLocalizacaoBuscar::TfrmLocalizacaoBuscar(QWidget* dono) : TfrmFormSkin(dono, "TfrmLocalizacaoBuscar") {
  setWindowTitle("Buscar Localização");
  auto* g = new QGridLayout(this);
  auto edicao = [&](const char* rotulo, int coluna) {
    g->addWidget(new QLabel(rotulo, this), 0, coluna);
    auto* e = new QLineEdit(this);
    g->addWidget(e, 1, coluna);
    return e;
  };
  edtCodigo = edicao("Identificador", 0);
  edtDescricao = edicao("Descrição", 1);
  edtContato = edicao("Contato", 2);
  edtTelefone = edicao("Telefone", 3);
  edtTelefone->setInputMask("(00) 9999 9999; ");
  actFiltrar = new QAction("Filtrar Dados", this);
  actLimpar = new QAction("Limpar Filtro", this);
  actSelecionar = new QAction("Ok", this);
  actCancelar = new QAction("Cancelar", this);
  GridLocalizacoes = new QTableView(this);
  g->addWidget(GridLocalizacoes, 2, 0, 1, 4);
  auto* botoes = new QHBoxLayout;
  for (auto* a : {actFiltrar, actLimpar}) botoes->addWidget(Botao(this, a));
  botoes->addStretch();
  for (auto* a : {actSelecionar, actCancelar}) botoes->addWidget(Botao(this, a));
  g->addLayout(botoes, 3, 0, 1, 4);
  connect(actFiltrar, &QAction::triggered, this, [this] { FiltrarDados(); });
  connect(actLimpar, &QAction::triggered, this, [this] { LimparFiltro(); });
  connect(actCancelar, &QAction::triggered, this, &QDialog::reject);
  connect(actSelecionar, &QAction::triggered, this, [this] {
    try {
      // The current row need not be the marked one, so the table is narrowed to the selection:
      // with 42 selected the filter is CODIGO=42 and Primeiro lands on it.
      qryLocalizacoes_->DefinirFiltro(fmt::format("CODIGO={}", selecionado_));
      qryLocalizacoes_->DefinirFiltrado(true);
      qryLocalizacoes_->Primeiro();
    } catch (const std::exception&) {
      // The dialog closes with its selection whatever the filter does.
    }
    accept();
  });
  // The first column shown is the selection mark: a click there selects the row (or drops it); a
  // click on any other column's title sorts the list by it, ascending.
  connect(GridLocalizacoes, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (modelo_ && modelo_->Campo(i.column()) == "SELECIONADO") AlternarSelecao(i.row());
  });
  connect(GridLocalizacoes->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
    if (!modelo_ || modelo_->Campo(c).isEmpty() || modelo_->Campo(c) == "SELECIONADO") return;
    modelo_->sort(c, Qt::AscendingOrder);
    GridLocalizacoes->horizontalHeader()->setSortIndicator(c, Qt::AscendingOrder);
  });
  actSelecionar->setEnabled(false);
  qryLocalizacoes_ = std::make_unique<tabelas::Tabela>("LocalizacaoBuscar.Localizacao", Fonte());
  auto* dm = ServicosListas().Modulo;
  // Without a module the company is 0. The parameter has to be set before LimparFiltro, which
  // opens the table.
  qryLocalizacoes_->DefinirParametro("CODIGOEMPRESA", dm ? dm->CodigoEmpresa() : 0);
  LimparFiltro();
}

TfrmLocalizacaoBuscar::~TfrmLocalizacaoBuscar() = default;

void TfrmLocalizacaoBuscar::Reabrir() {
  // The view lets go of the model before it is destroyed, and the model is rebuilt after Abrir
  // because it reads the open table.
  GridLocalizacoes->setModel(nullptr);
  modelo_.reset();
  qryLocalizacoes_->Abrir();
  modelo_ = std::make_unique<ModeloMarcado>(*qryLocalizacoes_, "SELECIONADO", [this](int linha) {
    const int codigo = qryLocalizacoes_->IndiceCampo("CODIGO");
    // Model rows count from 0 and table rows from 1, hence linha + 1. A selection of -1 marks no
    // row, nor does a null code.
    return selecionado_ != -1 && codigo >= 0 && !qryLocalizacoes_->ValorNaLinha(linha + 1, codigo).Nulo() &&
           qryLocalizacoes_->ValorNaLinha(linha + 1, codigo).ComoInteiro() == selecionado_;
  });
  GridLocalizacoes->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*GridLocalizacoes);
}

void TfrmLocalizacaoBuscar::LimparFiltro() {
  setEnabled(false);
  if (qryLocalizacoes_->Ativa()) qryLocalizacoes_->Fechar();
  qryLocalizacoes_->LimparCondicoes();
  // An empty list until the user filters.
  qryLocalizacoes_->AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, tabelas::Valor(0));
  Reabrir();
  setEnabled(true);
  for (auto* e : {edtCodigo, edtDescricao, edtContato, edtTelefone}) e->clear();
}

void TfrmLocalizacaoBuscar::FiltrarDados() {
  // The new result may not hold the row selected before, so the selection is dropped and Ok stays
  // disabled until a row is marked again.
  selecionado_ = -1;
  actSelecionar->setEnabled(false);
  setEnabled(false);
  if (qryLocalizacoes_->Ativa()) qryLocalizacoes_->Fechar();
  qryLocalizacoes_->LimparCondicoes();
  for (auto& c : CondicoesBuscaLocalizacao(edtCodigo->text().toStdString(), edtDescricao->text().toStdString(),
                                           edtContato->text().toStdString(), edtTelefone->text().toStdString()))
    qryLocalizacoes_->AdicionarCondicao(c.Campo, c.Operador, c.Conteudo);
  Reabrir();
  setEnabled(true);
}

void TfrmLocalizacaoBuscar::AlternarSelecao(int linha) {
  // A row outside the result is ignored; with 3 records, rows 0 to 2 are accepted.
  if (linha < 0 || linha >= qryLocalizacoes_->QuantidadeRegistros()) return;
  qryLocalizacoes_->IrParaRegistro(linha + 1);
  const int64_t codigo = qryLocalizacoes_->ValorCampo("CODIGO").ComoInteiro();
  // One location at most is selected: clicking 42 selects it, clicking 7 moves the mark there, and
  // clicking 7 again gives -1 and disables Ok.
  selecionado_ = codigo == selecionado_ ? -1 : codigo;
  actSelecionar->setEnabled(selecionado_ != -1);
  // The mark is drawn from the selection: a repaint shows the new one.
  GridLocalizacoes->viewport()->update();
}

// A closed table, an empty result and a null value all give an empty text, so the accessors can be
// called in any state of the list.
QString TfrmLocalizacaoBuscar::Campo(const char* nome) const {
  if (!qryLocalizacoes_->Ativa() || qryLocalizacoes_->Vazia()) return {};
  const auto& v = qryLocalizacoes_->ValorCampo(nome);
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}

QString TfrmLocalizacaoBuscar::ContatoLocalizacao() const { return Campo("CONTATO"); }
QString TfrmLocalizacaoBuscar::DescricaoLocalizacao() const { return Campo("DESCRICAO"); }
QString TfrmLocalizacaoBuscar::TelefoneLocalizacao() const { return Campo("TELEFONE"); }
QString TfrmLocalizacaoBuscar::CodigoSistemaLocalizacao() const { return Campo("CODIGOSISTEMA"); }

}  // namespace cliente
