/*
 * Lets the user mark one area in a grid and writes it to the owner's area table on saving.
 * Configurar only stores the owner; the first showEvent runs Preparar, which opens both source
 * tables, reads the current area into selecao_ and fills the local table cdsInterface_ that the
 * grid shows. Clicks change selecao_ alone, and the model asks it which row to mark, so sorting,
 * filtering or switching views keeps the choice. btnSalvarClick compares selecao_ with
 * selecaoInicial_ to know whether another row must be marked deleted.
 */
#include "cliente/comum/unAreasCliRef.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

namespace {

using tabelas::TipoCampo;
using tabelas::Valor;

std::shared_ptr<tabelas::FonteDados> Fonte() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

// A null code reads as 0, the value TSelecaoArea uses for no sector or no macro-sector.
int64_t Inteiro(const Valor& v) { return v.Nulo() ? 0 : v.ComoInteiro(); }

}  // namespace

TfrmClienteAreas::TfrmClienteAreas(QWidget* dono) : TfrmFormSkin(dono, "TfrmClienteAreas") {
  setWindowTitle("Seleção de Area");
  auto* g = new QGridLayout(this);
  cbxFiltrarPor = new QComboBox(this);
  cbxFiltrarPor->addItems({"MACRO SETOR", "SETOR"});
  g->addWidget(cbxFiltrarPor, 0, 0);
  edtBusca = new QLineEdit(this);
  g->addWidget(edtBusca, 0, 1);
  btnFiltrar = new QPushButton("Filtrar", this);
  g->addWidget(btnFiltrar, 0, 2);
  grdAreas = new QTableView(this);
  g->addWidget(grdAreas, 1, 0, 1, 3);
  btnSalvar = new QPushButton("&Salvar", this);
  btnCancelar = new QPushButton("&Cancelar", this);
  g->addWidget(btnSalvar, 2, 1);
  g->addWidget(btnCancelar, 2, 2);
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { Filtrar(); });
  connect(edtBusca, &QLineEdit::returnPressed, this, [this] { Filtrar(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Before Preparar the source tables are still closed, so a change of view refills the grid only
  // after the first show.
  connect(cbxFiltrarPor, &QComboBox::currentIndexChanged, this, [this] {
    if (mostrado_) Refazer();
  });
  connect(grdAreas, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (modelo_ && cdsInterface_->Campos().at(static_cast<size_t>(i.column())).Nome == "SELECIONADO")
      AlternarSelecao(i.row());
  });
  connect(grdAreas->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
    if (c >= 0 && c < static_cast<int>(cdsInterface_->Campos().size()))
      OrdenarPor(QString::fromStdString(cdsInterface_->Campos()[static_cast<size_t>(c)].Nome));
  });
  qrySetores_ = std::make_unique<tabelas::Tabela>("Clientes.Setores", Fonte());
  qryMacroSetores_ = std::make_unique<tabelas::Tabela>("Clientes.MacroSetores", Fonte());
  cdsInterface_ = std::make_unique<tabelas::Tabela>("cdsInterface");
  auto campo = [](const char* nome, TipoCampo tipo, int tamanho, const char* rotulo, int largura) {
    tabelas::DefCampo c;
    c.Nome = nome;
    c.Tipo = tipo;
    c.Tamanho = tamanho;
    c.Rotulo = rotulo;
    c.Largura = largura;
    return c;
  };
  cdsInterface_->CriarLocal(
      {campo("SELECIONADO", TipoCampo::Texto, 1, "", 20), campo("CODIGO", TipoCampo::Inteiro, 0, "", 0),
       campo("DESCRICAO", TipoCampo::Texto, 250, "Descrição", 250),
       campo("CODIGOMACROSETOR", TipoCampo::Inteiro, 0, "", 0), campo("TIPO", TipoCampo::Texto, 250, "Tipo", 120),
       campo("MACROSETOR", TipoCampo::Texto, 250, "Macro Setor", 200)});
  cdsInterface_->AdicionarIndice("IdxDescrAsc", "DESCRICAO");
  cdsInterface_->AdicionarIndice("IdxDescrDesc", "DESCRICAO", {.Descendente = true});
  cdsInterface_->AdicionarIndice("IdxMacroSetorAsc", "MACROSETOR");
  cdsInterface_->AdicionarIndice("IdxMacroSetorDesc", "MACROSETOR", {.Descendente = true});
  cdsInterface_->DefinirIndice("IdxDescrAsc");
}

// Defined here because the header only declares ModeloTabela, and unique_ptr needs the complete
// type to delete it.
TfrmClienteAreas::~TfrmClienteAreas() = default;

// Keeps the pointer without owning it, so the table must outlive the dialog's use of it. Nothing
// is read until the first show; a call after that does not reload the selection.
void TfrmClienteAreas::Configurar(int64_t codigo, tabelas::Tabela* areas, const QString& tipo) {
  codigo_ = codigo;
  areas_ = areas;
  tipo_ = tipo;
}

const char* TfrmClienteAreas::CampoDono() const { return tipo_ == "C" ? "CODIGOCLIENTE" : "CODIGOREFERENCIA"; }

bool TfrmClienteAreas::VisaoSetores() const { return cbxFiltrarPor->currentIndex() == 1; }

void TfrmClienteAreas::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // A dialog hidden and shown again keeps its rows and its selection.
  if (mostrado_) return;
  Preparar();
}

void TfrmClienteAreas::Preparar() {
  mostrado_ = true;
  auto* dm = ServicosListas().Modulo;
  const int empresa = dm ? dm->CodigoEmpresa() : 0;
  for (auto* t : {qrySetores_.get(), qryMacroSetores_.get()}) {
    if (t->Ativa()) t->Fechar();
    t->DefinirParametro("CODIGOEMPRESA", empresa);
    t->Abrir();
  }
  selecao_ = {};
  if (areas_) {
    if (!areas_->Ativa()) {
      areas_->DefinirParametro(CampoDono(), static_cast<long long>(codigo_));
      areas_->Abrir();
    }
    // A row already marked deleted counts as no area, so the dialog opens with nothing selected.
    const bool apagada =
        !areas_->Vazia() && !areas_->ValorCampo("APAGADO").Nulo() && areas_->ValorCampo("APAGADO").ComoTexto() == "T";
    if (!areas_->Vazia() && !apagada)
      selecao_ = {Inteiro(areas_->ValorCampo("CODIGOSETOR")), Inteiro(areas_->ValorCampo("CODIGOMACROSETOR"))};
  }
  selecaoInicial_ = selecao_;
  // mostrado_ is already true, so without the blocker a changed index would run Refazer through
  // the signal and then again below.
  const QSignalBlocker b(cbxFiltrarPor);
  cbxFiltrarPor->setCurrentIndex(selecao_.Setor != 0 ? 1 : 0);
  Refazer();
}

void TfrmClienteAreas::Refazer() {
  QryParaCdsInterface(VisaoSetores() ? *qrySetores_ : *qryMacroSetores_);
  TornarSelecaoAtual();
}

// Refills cdsInterface_ from one source. The kind of source is told by address, so origem must be
// qrySetores_ itself, not a copy, to be read as sectors.
void TfrmClienteAreas::QryParaCdsInterface(tabelas::Tabela& origem) {
  try {
    // The model reads cdsInterface_, so it goes before the rows are deleted under it; NovoModelo
    // makes another once the fill is done.
    grdAreas->setModel(nullptr);
    modelo_.reset();
    cdsInterface_->CancelarAlteracoes();
    for (cdsInterface_->Primeiro(); !cdsInterface_->Vazia();) cdsInterface_->Excluir();
    const bool setores = &origem == qrySetores_.get();
    if (origem.Ativa())
      for (origem.Primeiro(); !origem.Eof(); origem.Proximo()) {
        cdsInterface_->Acrescentar();
        cdsInterface_->DefinirValor("SELECIONADO", "F");
        cdsInterface_->DefinirValor("DESCRICAO", origem.ValorCampo("DESCRICAO"));
        if (setores) {
          for (const char* c : {"CODIGO", "CODIGOMACROSETOR", "TIPO", "MACROSETOR"})
            cdsInterface_->DefinirValor(c, origem.ValorCampo(c));
        } else {
          // A macro-sector row takes the source's code as CODIGOMACROSETOR and 0 as its sector:
          // macro-sector 7 becomes {0, 7}, while sector 12 inside it is {12, 7} in the other view.
          // Selections are compared in this form.
          cdsInterface_->DefinirValor("CODIGO", 0);
          cdsInterface_->DefinirValor("CODIGOMACROSETOR", origem.ValorCampo("CODIGO"));
        }
        cdsInterface_->Gravar();
      }
    cdsInterface_->ConfirmarAlteracoes();
    NovoModelo();
    const int descricao = cdsInterface_->IndiceCampo("DESCRICAO");
    grdAreas->setColumnWidth(descricao, setores ? 50 * 5 : 80 * 5);
    grdAreas->setColumnHidden(cdsInterface_->IndiceCampo("MACROSETOR"), !setores);
    grdAreas->setColumnHidden(cdsInterface_->IndiceCampo("TIPO"), !setores);
  } catch (const std::exception& e) {
    // The error stops here. The grid may be left without a model, which is why the methods that
    // refresh it test modelo_ first.
    if (ServicosListas().Log)
      ServicosListas().Log("TfrmClienteAreas.QryParaCdsInterface -> " + std::string(e.what()), &e);
  }
}

// Puts the cursor on the selected area's row, or on the first row when nothing is selected or the
// view does not list it. The selection itself is not touched.
void TfrmClienteAreas::TornarSelecaoAtual() {
  for (cdsInterface_->Primeiro(); !cdsInterface_->Eof(); cdsInterface_->Proximo()) {
    const TSelecaoArea linha{Inteiro(cdsInterface_->ValorCampo("CODIGO")),
                             Inteiro(cdsInterface_->ValorCampo("CODIGOMACROSETOR"))};
    if (selecao_ != TSelecaoArea{} && linha == selecao_) return;
  }
  cdsInterface_->Primeiro();
}

void TfrmClienteAreas::AlternarSelecao(int linha) {
  if (linha < 0 || linha >= cdsInterface_->QuantidadeRegistros()) return;
  // Grid rows count from 0, records from 1.
  cdsInterface_->IrParaRegistro(linha + 1);
  const TSelecaoArea desta{VisaoSetores() ? Inteiro(cdsInterface_->ValorCampo("CODIGO")) : 0,
                           Inteiro(cdsInterface_->ValorCampo("CODIGOMACROSETOR"))};
  // A second click on the marked row clears the choice: with {12, 7} selected, clicking sector 12
  // gives {0, 0} and clicking sector 13 of the same macro-sector gives {13, 7}.
  selecao_ = desta == selecao_ ? TSelecaoArea{} : desta;
  // The mark is worked out from selecao_ by the model's callback, not stored in the table, so the
  // view has to be told to repaint.
  grdAreas->viewport()->update();
}

// Ascending comes first: only a column already in ascending order turns to descending. Titles of
// other columns change nothing.
void TfrmClienteAreas::OrdenarPor(const QString& campo) {
  if (campo == "DESCRICAO")
    cdsInterface_->DefinirIndice(cdsInterface_->Indice() == "IdxDescrAsc" ? "IdxDescrDesc" : "IdxDescrAsc");
  else if (campo == "MACROSETOR")
    cdsInterface_->DefinirIndice(cdsInterface_->Indice() == "IdxMacroSetorAsc" ? "IdxMacroSetorDesc"
                                                                               : "IdxMacroSetorAsc");
  else
    return;
  cdsInterface_->Primeiro();
  // The rows come in the new order.
  if (modelo_) modelo_->Recarregar();
}

void TfrmClienteAreas::Filtrar() {
  const std::string t = edtBusca->text().toStdString();
  if (t.empty()) {
    cdsInterface_->DefinirFiltrado(false);
  } else {
    cdsInterface_->DefinirFiltro("DESCRICAO LIKE " + tabelas::CitarContem(t));
    cdsInterface_->DefinirFiltrado(true);
  }
  // The filter changes which rows there are, so the model is built anew instead of being reloaded.
  if (modelo_) {
    grdAreas->setModel(nullptr);
    NovoModelo();
  }
}

// The SELECIONADO column marks the row of the dialog's selection: a sector in the sectors view,
// a macro-sector as a whole in the macro-sectors view.
void TfrmClienteAreas::NovoModelo() {
  modelo_ = std::make_unique<ModeloMarcado>(*cdsInterface_, "SELECIONADO", [this](int linha) {
    if (selecao_ == TSelecaoArea{}) return false;
    const int64_t setor = Inteiro(cdsInterface_->ValorNaLinha(linha + 1, cdsInterface_->IndiceCampo("CODIGO")));
    const int64_t macro =
        Inteiro(cdsInterface_->ValorNaLinha(linha + 1, cdsInterface_->IndiceCampo("CODIGOMACROSETOR")));
    return TSelecaoArea{VisaoSetores() ? setor : 0, macro} == selecao_;
  });
  grdAreas->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdAreas);
}

void TfrmClienteAreas::btnSalvarClick() {
  if (areas_) {
    if (areas_->Vazia())
      areas_->Acrescentar();
    else
      areas_->Editar();
    if (selecao_ != TSelecaoArea{}) {
      areas_->DefinirValor("CODIGOSETOR", static_cast<long long>(selecao_.Setor));
      areas_->DefinirValor("CODIGOMACROSETOR", static_cast<long long>(selecao_.MacroSetor));
      areas_->DefinirValor("APAGADO", "F");
    } else {
      // Clearing the choice leaves the row's area codes as they were and only marks it deleted.
      areas_->DefinirValor("APAGADO", "T");
    }
    areas_->DefinirValor(CampoDono(), static_cast<long long>(codigo_));
    areas_->Gravar();
    // The search below moves the cursor. The marker keeps the row just written out of that search
    // and then brings the cursor back to it, since the caller reads the current row.
    const auto atual = areas_->MarcadorAtual();
    if (selecao_ != selecaoInicial_ && selecaoInicial_ != TSelecaoArea{}) {
      // With the area changed from {12, 7} to {0, 9}, another row of this owner still holding {12,
      // 7} is marked deleted. The first match ends the search.
      for (areas_->Primeiro(); !areas_->Eof(); areas_->Proximo()) {
        if (areas_->MarcadorAtual() == atual) continue;
        if (Inteiro(areas_->ValorCampo("CODIGOSETOR")) == selecaoInicial_.Setor &&
            Inteiro(areas_->ValorCampo("CODIGOMACROSETOR")) == selecaoInicial_.MacroSetor &&
            Inteiro(areas_->ValorCampo(CampoDono())) == codigo_) {
          areas_->Editar();
          areas_->DefinirValor("APAGADO", "T");
          areas_->Gravar();
          break;
        }
      }
      areas_->IrParaMarcador(atual);
    }
  }
  accept();
}

}  // namespace cliente
