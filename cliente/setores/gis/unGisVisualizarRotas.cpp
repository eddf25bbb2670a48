/*
 * Lists the routes of one sector in a grid and reports which of them are ticked. The tick lives in
 * the VISUALIZANDO column of qryListaRotas as "T" or "F", so the grid, the marking methods and
 * RotasMarcadas work on the same rows. CarregarRotas has to come first: while the table is closed,
 * marking does nothing and RotasMarcadas gives an empty list. EscolherRotas runs the whole
 * sequence for a caller that wants a single answer.
 */
#include "cliente/setores/gis/unGisVisualizarRotas.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreio/unSelecaoRastreamento.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

QPointer<TfrmGisVisualizarRotas> frmGisVisualizarRotas;

namespace {

// The distance and pacman count read centred.
class TDelegadoCentro : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    o->displayAlignment = Qt::AlignCenter;
  }
};

}  // namespace

TfrmGisVisualizarRotas::TfrmGisVisualizarRotas(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, QStringLiteral("TfrmGisVisualizarRotas")),
      qryListaRotas("Gis.Setores.Rotas", dm.RemoteAdapterDB()) {
  setWindowTitle(QStringLiteral("Selecionar Rotas"));
  // The company is fixed for the life of the form, while the sector is set by each CarregarRotas.
  qryListaRotas.DefinirParametro("CODIGOEMPRESA", dm.CodigoEmpresa());
  tabelas::DefCampo codigo;
  codigo.Nome = "Codigo";
  codigo.Tipo = tabelas::TipoCampo::Inteiro;
  cdsSelecionados.CriarLocal({codigo});

  auto* raiz = new QVBoxLayout(this);
  gbRotas = new QGroupBox(this);
  gbRotas->setObjectName("gbRotas");
  auto* lg = new QVBoxLayout(gbRotas);
  grdRotas = new QTableView(gbRotas);
  grdRotas->setObjectName("grdRotas");
  grdRotas->setSelectionMode(QAbstractItemView::SingleSelection);
  grdRotas->setSelectionBehavior(QAbstractItemView::SelectItems);
  grdRotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdRotas->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  lg->addWidget(grdRotas);
  raiz->addWidget(gbRotas, 1);
  auto* rodape = new QHBoxLayout();
  rodape->addStretch(1);
  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  rodape->addWidget(btnOK);
  raiz->addLayout(rodape);
  connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  actFechar = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  actFechar->setObjectName("actFechar");
  connect(actFechar, &QShortcut::activated, this, [this] { actFecharExecute(); });
  resize(560, 300);
}

// The grid is a child widget, which Qt deletes only after the members of this class are gone. It
// therefore lets go of the model first, so that it never points to a destroyed one.
TfrmGisVisualizarRotas::~TfrmGisVisualizarRotas() {
  grdRotas->setModel(nullptr);
  modelo_.reset();
}

void TfrmGisVisualizarRotas::CarregarRotas(int codigoSetor) {
  qryListaRotas.DefinirParametro("CODIGOSETOR", codigoSetor);
  // With the table already open, the rows loaded earlier stay on show, whatever sector is passed.
  if (!qryListaRotas.Ativa()) qryListaRotas.Abrir();
  if (!modelo_) {
    modelo_ = std::make_unique<ModeloTabela>(qryListaRotas);
    grdRotas->setModel(modelo_.get());
    setores::MarcarSelecionados(*grdRotas, *modelo_, QStringLiteral("VISUALIZANDO"));
    // Coluna gives a negative index for a column that is absent, which is then skipped. The view
    // does not own its delegates, so the grid is made their parent.
    for (const char* c : {"DISTANCIA", "NR_PACMAN"})
      if (const int i = modelo_->Coluna(QString::fromLatin1(c)); i >= 0)
        grdRotas->setItemDelegateForColumn(i, new TDelegadoCentro(grdRotas));
  }
  AtualizarGrade();
}

void TfrmGisVisualizarRotas::AtualizarGrade() {
  if (!modelo_) return;
  modelo_->Recarregar();
  modelo_->ConfigurarColunas(*grdRotas);
  grdRotas->viewport()->update();
}

// A code that is not in the list is ignored. The search moves the table's current row, and the
// grid is refreshed at each call.
void TfrmGisVisualizarRotas::Marcar(int codigo, const char* valor) {
  if (!qryListaRotas.Ativa() || !qryListaRotas.Localizar("CODIGO", {tabelas::Valor(static_cast<long long>(codigo))}))
    return;
  qryListaRotas.Editar();
  qryListaRotas.DefinirValor("VISUALIZANDO", valor);
  qryListaRotas.Gravar();
  AtualizarGrade();
}

void TfrmGisVisualizarRotas::MarcarRota(int codigo) { Marcar(codigo, "T"); }
void TfrmGisVisualizarRotas::DesmarcarRota(int codigo) { Marcar(codigo, "F"); }

// Walks the table's own cursor and leaves it at the end, so a caller must not count on the current
// row afterwards. Rows 3 "T", 5 "F" and 8 "T" give {3, 8}.
std::vector<int> TfrmGisVisualizarRotas::RotasMarcadas() {
  std::vector<int> r;
  if (!qryListaRotas.Ativa()) return r;
  for (qryListaRotas.Primeiro(); !qryListaRotas.Eof(); qryListaRotas.Proximo())
    if (qryListaRotas.ValorCampo("VISUALIZANDO").ComoTexto() == "T")
      r.push_back(static_cast<int>(qryListaRotas.ValorCampo("CODIGO").ComoInteiro()));
  return r;
}

void TfrmGisVisualizarRotas::RecarregarRotas() {
  cdsSelecionados.Primeiro();
  while (!cdsSelecionados.Vazia()) cdsSelecionados.Excluir();
  // The ticks must be copied out before Fechar, because the reopened rows no longer carry them.
  for (int codigo : RotasMarcadas()) {
    cdsSelecionados.Acrescentar();
    cdsSelecionados.DefinirValor("Codigo", codigo);
    cdsSelecionados.Gravar();
  }
  // Every tick comes back "F" from the server; the remembered ones are set again.
  qryListaRotas.Fechar();
  qryListaRotas.DefinirFiltrado(false);
  qryListaRotas.Abrir();
  for (cdsSelecionados.Primeiro(); !cdsSelecionados.Eof(); cdsSelecionados.Proximo()) {
    const int codigo = static_cast<int>(cdsSelecionados.ValorCampo("Codigo").ComoInteiro());
    // With 3 and 8 remembered and 8 no longer listed, only 3 is ticked again. The rows are written
    // here rather than through Marcar, so the grid refreshes once at the end.
    if (qryListaRotas.Localizar("CODIGO", {tabelas::Valor(static_cast<long long>(codigo))})) {
      qryListaRotas.Editar();
      qryListaRotas.DefinirValor("VISUALIZANDO", "T");
      qryListaRotas.Gravar();
    }
  }
  AtualizarGrade();
}

void TfrmGisVisualizarRotas::actFecharExecute() { done(QDialog::Rejected); }

std::optional<std::vector<int>> EscolherRotas(QWidget* dono, TdmPrincipal& dm, int codigoSetor,
                                              const std::function<bool(TfrmGisVisualizarRotas&)>& mostrar,
                                              bool nenhumaEhEscolha) {
  // The QPointer turns null when its dialog is destroyed elsewhere, for instance by its parent,
  // and deleting null does nothing.
  delete frmGisVisualizarRotas.data();
  auto* d = new TfrmGisVisualizarRotas(dono, dm);
  frmGisVisualizarRotas = d;
  // Frees the dialog on each way out, exceptions included, so `mostrar` must neither delete it nor
  // keep the reference. The result is a separate vector and outlives it.
  struct TLiberar {
    TfrmGisVisualizarRotas* d;
    ~TLiberar() { delete d; }
  } liberar{d};
  d->CarregarRotas(codigoSetor);
  std::vector<int> r;
  if (d->qryListaRotas.Vazia()) {
    Mensagem(QStringLiteral("Não há rota criada para esse setor."), dono);
    return std::nullopt;
  }
  // A sole route is returned whatever its tick says, and `mostrar` is not called.
  if (d->qryListaRotas.QuantidadeRegistros() == 1) {
    d->qryListaRotas.Primeiro();
    r.push_back(static_cast<int>(d->qryListaRotas.ValorCampo("CODIGO").ComoInteiro()));
    return r;
  }
  if (!mostrar(*d)) return std::nullopt;
  r = d->RotasMarcadas();
  if (r.empty() && !nenhumaEhEscolha) {
    Mensagem(QStringLiteral("Nenhuma rota selecionada."), dono);
    return std::nullopt;
  }
  return r;
}

}  // namespace cliente
