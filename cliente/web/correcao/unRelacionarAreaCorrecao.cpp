/*
 * Shows the session's correction tables in three grids and two combo boxes and turns clicks into
 * calls on the inherited correction object. The two radio buttons choose the map type, which
 * filters the five tables behind the grids and combos. Each change runs through Executar, which
 * catches errors and then reloads the views from the tables. The tables belong to the base class,
 * so they exist before the models are built on them and outlive those models.
 */
#include "cliente/web/correcao/unRelacionarAreaCorrecao.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/web/correcao/unNomeCoordenadas.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente::web {

namespace {

// Builds a read-only grid over one table model. The model is attached before ConfigurarColunas
// runs, because a table view has no columns to set up until it has a model.
QTableView* Grade(QWidget* pai, const char* nome, ModeloTabela& modelo) {
  auto* g = new QTableView(pai);
  g->setObjectName(nome);
  g->setModel(&modelo);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);  // one row per record
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->setVisible(true);  // the record indicator
  modelo.ConfigurarColunas(*g);
  return g;
}

QPushButton* Botao(QWidget* pai, const char* nome, const char* legenda) {
  auto* b = new QPushButton(legenda, pai);
  b->setObjectName(nome);
  // Keeps Enter from pressing whichever button happens to have the focus.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TFrmRelacionarAreaCorrecao::TFrmRelacionarAreaCorrecao(QWidget* dono, const ServidorDataBase_Intf::ListaGoogle& lista,
                                                       TServidorAreasCorrecao servidor)
    : TfrmFormSkin(dono, "TFrmRelacionarAreaCorrecao"), TAreasCorrecaoGoogle(lista, std::move(servidor)) {
  setWindowTitle("Relacionamento de Calibragem");
  setModal(true);
  // The models refer to tables of the TAreasCorrecaoGoogle base, which is fully constructed and
  // filled by now.
  mRelacoes = std::make_unique<ModeloTabela>(qryRelacionarCorrecao_Area);
  mAreas = std::make_unique<ModeloTabela>(qryAreas);
  mCorrecoes = std::make_unique<ModeloTabela>(qryCorrecoes);

  auto* raiz = new QVBoxLayout(this);
  auto* barra = new QHBoxLayout;
  rd_Mapa = new QRadioButton("Vetorial", this);
  rd_Mapa->setObjectName("rd_Mapa");
  rd_Satelite = new QRadioButton("Satelital", this);
  rd_Satelite->setObjectName("rd_Satelite");
  // Radio buttons with the same parent exclude each other, so checking this one is enough to leave
  // "Vetorial" off.
  rd_Satelite->setChecked(true);
  auto* rotuloProcurar = new QLabel("&Procurar Por", this);
  edtProcurar = new QLineEdit(this);
  edtProcurar->setObjectName("edtProcurar");
  rotuloProcurar->setBuddy(edtProcurar);
  btProcurar = Botao(this, "btProcurar", "Procurar");
  barra->addWidget(rd_Mapa);
  barra->addWidget(rd_Satelite);
  barra->addStretch();
  barra->addWidget(rotuloProcurar);
  barra->addWidget(edtProcurar);
  barra->addWidget(btProcurar);
  raiz->addLayout(barra);

  pgcPrincipal = new QTabWidget(this);
  pgcPrincipal->setObjectName("pgcPrincipal");
  tsCorrecaoArea = new QWidget;
  tsCorrecaoArea->setObjectName("tsCorrecaoArea");
  {
    auto* l = new QVBoxLayout(tsCorrecaoArea);
    grdAreasCorrecoes = Grade(tsCorrecaoArea, "grdAreasCorrecoes", *mRelacoes);
    l->addWidget(grdAreasCorrecoes);
    auto* linha = new QHBoxLayout;
    ComboArea = new QComboBox(tsCorrecaoArea);
    ComboArea->setObjectName("ComboArea");
    ComboCorrecao = new QComboBox(tsCorrecaoArea);
    ComboCorrecao->setObjectName("ComboCorrecao");
    btnIncluirAreaCorrecao = Botao(tsCorrecaoArea, "btnIncluirAreaCorrecao", "Incluir");
    btnExcluirAreaCorrecao = Botao(tsCorrecaoArea, "btnExcluirAreaCorrecao", "Excluir");
    linha->addWidget(new QLabel("Área", tsCorrecaoArea));
    linha->addWidget(ComboArea, 1);
    linha->addWidget(new QLabel("Correção", tsCorrecaoArea));
    linha->addWidget(ComboCorrecao, 1);
    linha->addWidget(btnIncluirAreaCorrecao);
    linha->addWidget(btnExcluirAreaCorrecao);
    l->addLayout(linha);
  }
  tsArea = new QWidget;
  tsArea->setObjectName("tsArea");
  {
    auto* l = new QVBoxLayout(tsArea);
    grdAreas = Grade(tsArea, "grdAreas", *mAreas);
    l->addWidget(grdAreas);
    btnExcluirArea = Botao(tsArea, "btnExcluirArea", "Excluir");
    // Stays off until a row of the grid is clicked; changing the tab switches it off again.
    btnExcluirArea->setEnabled(false);
    l->addWidget(btnExcluirArea, 0, Qt::AlignRight);
  }
  tsCorrecoes = new QWidget;
  tsCorrecoes->setObjectName("tsCorrecoes");
  {
    auto* l = new QVBoxLayout(tsCorrecoes);
    grdCorrecoes = Grade(tsCorrecoes, "grdCorrecoes", *mCorrecoes);
    l->addWidget(grdCorrecoes);
    btnExcluirCorrecao = Botao(tsCorrecoes, "btnExcluirCorrecao", "Excluir");
    btnExcluirCorrecao->setEnabled(false);
    l->addWidget(btnExcluirCorrecao, 0, Qt::AlignRight);
  }
  pgcPrincipal->addTab(tsCorrecaoArea, "Correções Áreas");
  pgcPrincipal->addTab(tsArea, "Áreas");
  pgcPrincipal->addTab(tsCorrecoes, "Correções");
  raiz->addWidget(pgcPrincipal, 1);
  auto* rodape = new QHBoxLayout;
  btnCancelar = Botao(this, "btnCancelar", "Fechar");
  rodape->addStretch();
  rodape->addWidget(btnCancelar);
  raiz->addLayout(rodape);

  // Both radio buttons share this handler. A new map type replaces the rows, so the correction
  // picked before may no longer be in the grid.
  auto tipo = [this] {
    btnExcluirCorrecao->setEnabled(false);
    Filtrar();
  };
  // clicked fires for the user's clicks but not for setChecked, so showEvent can reset the map
  // type without running this handler and has to call Filtrar itself.
  connect(rd_Mapa, &QRadioButton::clicked, this, tipo);
  connect(rd_Satelite, &QRadioButton::clicked, this, tipo);
  // Connected after the tabs were added, so the change of current tab that the first addTab causes
  // does not reach it. A later change drops the picks made on the tab being left.
  connect(pgcPrincipal, &QTabWidget::currentChanged, this, [this] {
    btnExcluirArea->setEnabled(false);
    btnExcluirCorrecao->setEnabled(false);
    ComboArea->setCurrentIndex(-1);
    ComboCorrecao->setCurrentIndex(-1);
  });
  connect(grdAreas, &QTableView::clicked, this, [this] { btnExcluirArea->setEnabled(true); });
  connect(grdCorrecoes, &QTableView::clicked, this, [this] { btnExcluirCorrecao->setEnabled(true); });
  connect(grdAreas, &QTableView::doubleClicked, this, [this] { Renomear(grdAreas); });
  connect(grdCorrecoes, &QTableView::doubleClicked, this, [this] { Renomear(grdCorrecoes); });
  connect(btnIncluirAreaCorrecao, &QPushButton::clicked, this, [this] { btnIncluirAreaCorrecaoClick(); });
  connect(btnExcluirAreaCorrecao, &QPushButton::clicked, this, [this] { btnExcluirAreaCorrecaoClick(); });
  connect(btnExcluirArea, &QPushButton::clicked, this, [this] { btnExcluirAreaClick(); });
  connect(btnExcluirCorrecao, &QPushButton::clicked, this, [this] { btnExcluirCorrecaoClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  resize(640, 420);
}

// Defined here because the header only declares ModeloTabela, and unique_ptr needs the complete
// type to delete it.
TFrmRelacionarAreaCorrecao::~TFrmRelacionarAreaCorrecao() = default;

// The two radio buttons are the only record of the map type; filters and new relations both read
// it from here.
std::string TFrmRelacionarAreaCorrecao::TipoMapa() const { return rd_Mapa->isChecked() ? "V" : "S"; }

// The object is reused through the session, so each showing starts over from the satellite type
// and the first tab. Filtrar runs before the base class handles the event, and it also reloads
// grids and combos with whatever the session saved since the last showing.
void TFrmRelacionarAreaCorrecao::showEvent(QShowEvent* e) {
  rd_Satelite->setChecked(true);
  pgcPrincipal->setCurrentWidget(tsCorrecaoArea);
  Filtrar();
  TfrmFormSkin::showEvent(e);
}

// The base class reports through this hook without knowing of any window; here the text becomes a
// message box.
void TFrmRelacionarAreaCorrecao::Informar(const std::string& texto) { Mensagem(QString::fromStdString(texto), this); }

// Puts the same filter on the full lists, the lists of free areas and corrections, and the
// relations, so the screen shows one map type at a time. The lookups of the base class lift the
// filter on a clone and still find the rows of the other type.
void TFrmRelacionarAreaCorrecao::Filtrar() {
  const std::string filtro = "TIPO_MAPA = " + tabelas::Citar(TipoMapa());
  for (auto* t :
       {&qryAreas, &qryAreasDisponiveis, &qryCorrecoes, &qryCorrecoesDisponiveis, &qryRelacionarCorrecao_Area}) {
    t->DefinirFiltro(filtro);
    t->DefinirFiltrado(true);
  }
  Atualizar();
}

void TFrmRelacionarAreaCorrecao::Atualizar() {
  mRelacoes->Recarregar();
  mAreas->Recarregar();
  mCorrecoes->Recarregar();
  CarregarCombos();
}

// Fills the combos from the lists of free areas and corrections. Walking them moves their cursors,
// which disturbs no grid, since the grids show other tables. Each item carries its CODIGO as data,
// so two entries with the same description stay distinct.
void TFrmRelacionarAreaCorrecao::CarregarCombos() {
  auto carregar = [](QComboBox* combo, tabelas::Tabela& t) {
    combo->clear();
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      combo->addItem(QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()),
                     QVariant::fromValue<qlonglong>(t.ValorCampo("CODIGO").ComoInteiro()));
    // Adding the first item to an empty combo selects it; -1 undoes that, so the user has to
    // choose and a relation is not made from a default.
    combo->setCurrentIndex(-1);
  };
  carregar(ComboArea, qryAreasDisponiveis);
  carregar(ComboCorrecao, qryCorrecoesDisponiveis);
}

template <class F>
void TFrmRelacionarAreaCorrecao::Executar(const char* onde, F&& f) {
  // Errors derived from std::exception are handled here so that they do not escape into Qt's event
  // loop from a click handler.
  try {
    f();
  } catch (const std::exception& e) {
    // The server's error: logged, and a lost server handled as every screen does.
    RegistrarErroCritico(std::string(onde) + " -> " + e.what());
    TratarErroConexao(e);
  }
  // Reached after success and after a handled error alike, so the views follow the tables even
  // when an action stopped midway.
  Atualizar();
}

int32_t TFrmRelacionarAreaCorrecao::CodigoAtual(QTableView* grade, ModeloTabela& modelo, tabelas::Tabela& tabela) {
  // The view's own current row wins; the model's row serves when the view has none, for instance
  // when nothing was clicked yet.
  const int linha = grade->currentIndex().isValid() ? grade->currentIndex().row() : modelo.LinhaAtual();
  if (linha < 0 || linha >= modelo.rowCount()) return 0;
  // ValorCampo reads the record under the cursor, so the cursor must move to the row first. It
  // stays there, and Renomear relies on that to read and edit the same record.
  modelo.IrParaLinha(linha);
  return static_cast<int32_t>(tabela.ValorCampo("CODIGO").ComoInteiro());
}

void TFrmRelacionarAreaCorrecao::btnIncluirAreaCorrecaoClick() {
  // Index -1 means no choice was made, and its item data would convert to code 0.
  if (ComboArea->currentIndex() < 0 || ComboCorrecao->currentIndex() < 0) {
    Mensagem("É necessário selecionar a Área e a Correção!", this);
    return;
  }
  // The codes are copied out before the call because the reload at the end of Executar clears both
  // combos.
  const auto area = static_cast<int32_t>(ComboArea->currentData().toLongLong());
  const auto correcao = static_cast<int32_t>(ComboCorrecao->currentData().toLongLong());
  Executar("btnIncluirAreaCorrecaoClick", [&] { IncluirRelacao(area, correcao, TipoMapa()); });
}

void TFrmRelacionarAreaCorrecao::btnExcluirAreaCorrecaoClick() {
  const int32_t relacao = CodigoAtual(grdAreasCorrecoes, *mRelacoes, qryRelacionarCorrecao_Area);
  // 0 stands for an empty grid, or for one without a current row.
  if (relacao == 0) {
    Mensagem("Não há relacionamento a ser excluído!", this);
    return;
  }
  Executar("btnExcluirAreaCorrecaoClick", [&] {
    if (!RemoverRelacao(relacao))
      Mensagem(QString("Problemas ao Excluir Relacionamento. Verifique!") + "\r" +
                   "O relacionamento continua gravado no servidor.",
               this);
  });
}

void TFrmRelacionarAreaCorrecao::btnExcluirAreaClick() {
  const int32_t area = CodigoAtual(grdAreas, *mAreas, qryAreas);
  if (area == 0) return;
  Executar("btnExcluirAreaClick", [&] {
    // Relacionada is decided from the session's own relations, before the server is asked; Falhou
    // means the server refused, so the row is still in the grid after the reload.
    switch (ExcluirArea(area)) {
      case TExclusao::Excluida: Mensagem("Área Excluída Com Sucesso!", this); break;
      case TExclusao::Falhou: Mensagem("Problemas ao Excluir Área. Verifique!", this); break;
      case TExclusao::Relacionada:
        Mensagem(
            QString("Não é possível efetuar a exclusão!") + "\r" + "A área selecionada está relacionada! Verifique!",
            this);
        break;
    }
  });
}

void TFrmRelacionarAreaCorrecao::btnExcluirCorrecaoClick() {
  const int32_t correcao = CodigoAtual(grdCorrecoes, *mCorrecoes, qryCorrecoes);
  if (correcao == 0) return;
  Executar("btnExcluirCorrecaoClick", [&] {
    // The three outcomes are those of an area: a related correction is refused until its relation
    // is removed, which the message tells the user.
    switch (ExcluirCorrecao(correcao)) {
      case TExclusao::Excluida: Mensagem("Correção Excluída Com Sucesso!", this); break;
      case TExclusao::Falhou: Mensagem("Problemas ao Excluir Correção. Verifique!", this); break;
      case TExclusao::Relacionada:
        Mensagem("Não é possível excluir uma correção que está relacionada. Exclua o relacionamento primeiro.", this);
        break;
    }
  });
}

// Works on the areas when given grdAreas and on the corrections for any other grid, so it must not
// be called with the relations grid.
void TFrmRelacionarAreaCorrecao::Renomear(QTableView* grade) {
  ModeloTabela& modelo = grade == grdAreas ? *mAreas : *mCorrecoes;
  tabelas::Tabela& tabela = grade == grdAreas ? qryAreas : qryCorrecoes;
  // Also places the table's cursor on the chosen row; the reads and the edit below act on that
  // record.
  if (CodigoAtual(grade, modelo, tabela) == 0) return;
  TFrmNomeCoordenadas dlg(this);
  dlg.edtNome->setText(QString::fromStdString(tabela.ValorCampo("DESCRICAO").ComoTexto()));
  if (dlg.exec() != QDialog::Accepted) return;
  // For the session only: the server keeps its name, the relations their copies.
  tabela.Editar();
  tabela.DefinirValor("DESCRICAO", dlg.Nome().toStdString());
  tabela.Gravar();
  Atualizar();
}

}  // namespace cliente::web
