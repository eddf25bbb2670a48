/*
 * Keeps a local table of customers and references, shows it in a grid and hands the chosen row
 * back to the owner as a TCliRef. AdicionarCliRef and AlterarCliRef feed the table, Filtrar
 * narrows what the grid shows, and Localizar reads the table's current row. The grid and the table
 * have separate cursors, so selection changes are passed on through modelo_->IrParaLinha before
 * Localizar relies on them. After a change to the rows or the filter, modelo_->Recarregar brings
 * the grid up to date.
 */
#include "cliente/rastreamento/unLocalizarPC.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "plataforma/tabelas/filtro.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

using tabelas::TipoCampo;
using tabelas::Valor;

namespace {
// The exact text "SEM CHAVE" stands for an item without an identifier, so the column stays blank
// for it; other text passes unchanged.
std::string Fk(const std::string& identificador) {
  return identificador == "SEM CHAVE" ? std::string() : identificador;
}
}  // namespace

TfrmLocalizarPostoControle::TfrmLocalizarPostoControle(QWidget* dono, IDonoLocalizarCliRef& owner)
    : TfrmFormSkin(dono, QStringLiteral("TfrmLocalizarPostoControle")), owner_(owner) {
  setObjectName("frmLocalizarPostoControle");
  setWindowTitle(QStringLiteral("Localizar Cliente ou Referência"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setModal(false);
  cdClientesReferencias = std::make_unique<tabelas::Tabela>("cdClientesReferencias");
  // Besides what the grid displays, the columns carry what Localizar needs to rebuild a TCliRef,
  // and Tipo, which decides the owner's method to call.
  cdClientesReferencias->CriarLocal({
      {.Nome = "Codigo", .Tipo = TipoCampo::Inteiro, .Largura = 0},
      {.Nome = "CodigoTipo", .Tipo = TipoCampo::Inteiro, .Largura = 0},
      {.Nome = "Categoria", .Tipo = TipoCampo::Texto, .Tamanho = 32, .Largura = 90},
      {.Nome = "Descricao", .Tipo = TipoCampo::Texto, .Tamanho = 50, .Rotulo = "Descrição", .Largura = 250},
      {.Nome = "Longitude", .Tipo = TipoCampo::Decimal, .Largura = 0},
      {.Nome = "Latitude", .Tipo = TipoCampo::Decimal, .Largura = 0},
      {.Nome = "Raio", .Tipo = TipoCampo::Inteiro, .Largura = 0},
      {.Nome = "Tipo", .Tipo = TipoCampo::Texto, .Tamanho = 1, .Largura = 0},
      {.Nome = "Fk", .Tipo = TipoCampo::Texto, .Tamanho = 64, .Rotulo = "Identificador", .Largura = 120},
  });
  cdClientesReferencias->DefinirRegistrarAlteracoes(false);
  // With case ignored, typing "posto" also finds "POSTO".
  cdClientesReferencias->DefinirFiltroSemCaixa(true);

  auto* raiz = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  topo->addWidget(new QLabel(QStringLiteral("Pesquisar por"), this));
  edpesquisa = new QLineEdit(this);
  edpesquisa->setObjectName("edpesquisa");
  // The Enter key in this field and in the grid is handled by eventFilter.
  edpesquisa->installEventFilter(this);
  topo->addWidget(edpesquisa);
  raiz->addLayout(topo);
  modelo_ = std::make_unique<ModeloTabela>(*cdClientesReferencias);
  sbresult = new QTableView(this);
  sbresult->setObjectName("sbresult");
  sbresult->setModel(modelo_.get());
  sbresult->setSelectionBehavior(QAbstractItemView::SelectRows);
  sbresult->setSelectionMode(QAbstractItemView::SingleSelection);
  sbresult->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sbresult->verticalHeader()->hide();
  sbresult->installEventFilter(this);
  modelo_->ConfigurarColunas(*sbresult);
  raiz->addWidget(sbresult);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnSalvar = new QPushButton(QStringLiteral("Localizar"), this);
  btnSalvar->setObjectName("btnSalvar");
  btnSalvar->setVisible(false);
  btnCancelar = new QPushButton(QStringLiteral("Fechar"), this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);
  connect(edpesquisa, &QLineEdit::textChanged, this, [this](const QString& t) { Filtrar(t); });
  connect(sbresult, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    // The table's cursor must be on the clicked row first, because Localizar takes no argument and
    // reads the current record.
    modelo_->IrParaLinha(i.row());
    Localizar();
  });
  // This has to come after setModel, which is what gives the view the selection model connected
  // here. It makes keyboard movement in the grid move the table's cursor too, so Enter acts on the
  // highlighted row.
  connect(sbresult->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) { modelo_->IrParaLinha(i.row()); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { Localizar(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { hide(); });
  resize(480, 360);
  // Opens 60 pixels below the owner's top left corner; without an owner the window system picks
  // the place.
  if (dono) move(dono->mapToGlobal(QPoint(0, 60)));
}

// Defined here because the header only forward-declares Tabela and ModeloTabela, and unique_ptr
// needs the complete types to delete them.
TfrmLocalizarPostoControle::~TfrmLocalizarPostoControle() = default;

// The duplicate check runs on a clone with its filter off: it sees rows the current search hides
// and does not move the cursor of the displayed table. Code 5 may be there twice, once as "C" and
// once as "R", since the key is the pair.
void TfrmLocalizarPostoControle::AdicionarCliRef(const ServidorDataBase_Intf::TCliRef& Item, const QString& Tipo) {
  const std::string tipo = Tipo.toStdString();
  auto todos = cdClientesReferencias->Clonar();
  todos->DefinirFiltrado(false);
  if (todos->Localizar("Codigo;Tipo", {Valor(static_cast<int64_t>(Item.Codigo)), Valor(tipo)})) return;
  cdClientesReferencias->Acrescentar();
  cdClientesReferencias->DefinirValor("Codigo", Valor(static_cast<int64_t>(Item.Codigo)));
  cdClientesReferencias->DefinirValor("CodigoTipo", Valor(static_cast<int64_t>(Item.CodigoTipo)));
  cdClientesReferencias->DefinirValor("Categoria", Valor(std::string(Tipo == "R" ? "Referência" : "Cliente")));
  cdClientesReferencias->DefinirValor("Descricao", Valor(Item.Descricao));
  cdClientesReferencias->DefinirValor("Longitude", Valor(Item.Longitude));
  cdClientesReferencias->DefinirValor("Latitude", Valor(Item.Latitude));
  cdClientesReferencias->DefinirValor("Raio", Valor(static_cast<int64_t>(Item.Raio)));
  cdClientesReferencias->DefinirValor("Tipo", Valor(tipo));
  cdClientesReferencias->DefinirValor("Fk", Valor(Fk(Item.Identificador)));
  cdClientesReferencias->Gravar();
  modelo_->Recarregar();
}

// Finds and edits the row through an unfiltered clone, so a row hidden by the search is changed as
// well and the user's current row stays put. An unknown item is ignored, not added; position,
// radius and type code keep their values.
void TfrmLocalizarPostoControle::AlterarCliRef(const ServidorDataBase_Intf::TCliRef& Item, const QString& Tipo) {
  auto todos = cdClientesReferencias->Clonar();
  todos->DefinirFiltrado(false);
  if (!todos->Localizar("Codigo;Tipo", {Valor(static_cast<int64_t>(Item.Codigo)), Valor(Tipo.toStdString())})) return;
  todos->Editar();
  todos->DefinirValor("Descricao", Valor(Item.Descricao));
  todos->DefinirValor("Fk", Valor(Fk(Item.Identificador)));
  todos->Gravar();
  modelo_->Recarregar();
}

// The kind is matched by its stored letter, so typing "r" keeps every row of Tipo "R" whatever its
// description. Empty text switches the filter off.
void TfrmLocalizarPostoControle::Filtrar(const QString& texto) {
  const std::string p = tabelas::CitarContem(texto.toStdString());
  try {
    cdClientesReferencias->DefinirFiltro("DESCRICAO LIKE " + p + " OR TIPO LIKE " + p + " OR FK LIKE " + p);
    cdClientesReferencias->DefinirFiltrado(!texto.isEmpty());
  } catch (const std::exception&) {
    // A text the filter cannot take leaves the list as it was.
  }
  modelo_->Recarregar();
}

// Does nothing when there is no current record, for instance when the search matches no row.
void TfrmLocalizarPostoControle::Localizar() {
  if (!cdClientesReferencias->Ativa() || cdClientesReferencias->Vazia() || cdClientesReferencias->NumeroRegistro() < 1)
    return;
  ServidorDataBase_Intf::TCliRef c;
  const auto& t = *cdClientesReferencias;
  c.Codigo = static_cast<int32_t>(t.ValorCampo("Codigo").ComoInteiro());
  c.CodigoTipo = static_cast<int32_t>(t.ValorCampo("CodigoTipo").ComoInteiro());
  c.Descricao = t.ValorCampo("Descricao").Nulo() ? std::string() : t.ValorCampo("Descricao").ComoTexto();
  c.Latitude = t.ValorCampo("Latitude").ComoDecimal();
  c.Longitude = t.ValorCampo("Longitude").ComoDecimal();
  c.Raio = static_cast<int32_t>(t.ValorCampo("Raio").ComoInteiro());
  // Both kinds share one table and codes may repeat between them, so the letter alone tells the
  // owner which kind the code belongs to.
  if (t.ValorCampo("Tipo").ComoTexto() == "C")
    owner_.LocalizarCliente(c);
  else
    owner_.LocalizarReferencia(c);
}

// Enter in the search field moves to the grid, and Enter in the grid locates the row. Returning
// true swallows the key, so it does not travel on to the dialog and press a default button there.
bool TfrmLocalizarPostoControle::eventFilter(QObject* objeto, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      if (objeto == edpesquisa) {
        sbresult->setFocus();
        return true;
      }
      if (objeto == sbresult) {
        Localizar();
        return true;
      }
    }
  }
  return TfrmFormSkin::eventFilter(objeto, e);
}

}  // namespace cliente
