/*
 * Drives a report window that takes one vehicle, one sector and one operation period, asks the
 * application server for the missed collection points and prints them. The constructor opens the
 * vehicle, sector and period tables, and the handlers then narrow them with filters and keep the
 * chosen codes in veiculo_ and setor_. Those two codes, not the grids' current rows, are what
 * btnImprimirClick validates and sends. The answer is copied into three local tables, which
 * Imprimir binds to the report layout. Periods are reloaded whenever the operation, the vehicle or
 * the sector changes, and the date feeds both the sector query and the period calculation.
 */
#include "cliente/relatorios/operacionais/unRelatorioPacmanVeiculo.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>
#include <tuple>
#include <vector>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uJanelaSetoresDia.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

using tabelas::DefCampo;
using tabelas::TipoCampo;
namespace sdb = ServidorDataBase_Intf;

namespace {

// Hints come in pairs: the text that mentions Operação is shown while no operation is chosen,
// because only then does the operation's name take part in the search. They have to follow the
// column lists built in the filter handlers.
const char* const kDicaVeiculos = "Pesquisar por Placa, Identificador, Veículo, Empresa e Operação";
const char* const kDicaVeiculosOperacao = "Pesquisar por Placa, Identificador, Veículo e Empresa";
const char* const kDicaSetores = "Pesquisar por Apelido, Descrição, Macro Setor, Agenda e Operação";
const char* const kDicaSetoresOperacao = "Pesquisar por Apelido, Descrição, Macro Setor e Agenda";

using relatorios::CampoLocal;

// Joins two filter conditions and treats an empty one as absent, so no dangling AND is produced:
// "X=1" with "" gives "X=1", "" with "Y=2" gives "Y=2", and both together give "X=1 AND Y=2".
std::string E(std::string a, const std::string& b) {
  if (b.empty()) return a;
  return a.empty() ? b : a + " AND " + b;
}

// The row of `tabela` (its filter ignored) whose `campo` is `codigo`, or 0.
int LinhaDoCodigo(tabelas::Tabela& tabela, const char* campo, int64_t codigo) {
  // The filter is switched off for the scan and put back afterwards, so a row hidden by the
  // current search is still found. On success the table is also left positioned on that row, and
  // callers rely on this to read its fields right after the call.
  const int c = tabela.IndiceCampo(campo);
  const bool filtrado = tabela.Filtrado();
  tabela.DefinirFiltrado(false);
  int achada = 0;
  // Table rows count from 1, which leaves 0 free to mean not found. The scan stops at the first
  // match.
  for (int i = 1; i <= tabela.QuantidadeRegistros() && !achada; ++i)
    if (tabela.ValorNaLinha(i, c).ComoInteiro() == codigo) achada = i;
  if (achada) tabela.IrParaRegistro(achada);
  tabela.DefinirFiltrado(filtrado);
  return achada;
}

// The check image in the column it is set for (the vehicle list's own check column).
class TMarcaNaColuna : public QStyledItemDelegate {
public:
  // The predicate receives the zero-based view row and is asked again on each paint, so a changed
  // selection needs only a repaint of the viewport, not a change in the model.
  TMarcaNaColuna(QObject* pai, std::function<bool(int linha)> marcada)
      : QStyledItemDelegate(pai), marcada_(std::move(marcada)) {}
  // The base paint is not called, so the cell shows neither its text nor the selection highlight,
  // just the image on the base colour. The image is centred vertically: a 16-pixel image in a
  // 24-pixel row starts 4 pixels down.
  void paint(QPainter* g, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    g->fillRect(o.rect, o.palette.base());
    const QPixmap& img = relatorios::ImagemSelecao(marcada_(i.row()) ? 1 : 0);
    g->drawPixmap(o.rect.left() + 2, o.rect.top() + (o.rect.height() - img.height()) / 2, img);
  }

private:
  // Captures the form's this pointer where it is built below, so the delegate must not outlive the
  // form; being a child of the grid ensures that.
  std::function<bool(int)> marcada_;
};

}  // namespace

// The order matters here: widgets first, then the tables that read the date field, then the models
// over those tables, and the signal connections last, so that no handler can run while a table or
// model is still null.
TfrmRelatorioPacmanVeiculo::TfrmRelatorioPacmanVeiculo(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioPacmanVeiculo"), dm_(dm), logo_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Pacman p/ Veículo");
  auto* raiz = new QVBoxLayout(this);
  // The shared helper builds the operation, date, search and filter widgets and returns them with
  // their row, which is then extended with the period box.
  const auto topo = relatorios::NovoTopoSetoresDia(this, *raiz, dm_, "Pacman.ListarOperacoesControle");
  cbxOperacoes = topo.Operacoes;
  edtData = topo.Data;
  edtBuscaSetores = topo.Busca;
  btnFiltrarSetores = topo.Filtrar;
  topo.Linha->addWidget(new QLabel("Período", this));
  cbxPeriodos = new QComboBox(this);
  cbxPeriodos->setObjectName("cbxPeriodos");
  topo.Linha->addWidget(cbxPeriodos, 1);

  auto* buscaVeiculo = new QHBoxLayout;
  edtBuscaVeiculo = new QLineEdit(this);
  edtBuscaVeiculo->setObjectName("edtBuscaVeiculo");
  edtBuscaVeiculo->setMaxLength(300);
  btnFiltrarVeiculo = new QPushButton("Filtrar Veículos", this);
  btnFiltrarVeiculo->setObjectName("btnFiltrarVeiculo");
  buscaVeiculo->addWidget(edtBuscaVeiculo, 1);
  buscaVeiculo->addWidget(btnFiltrarVeiculo);
  raiz->insertLayout(1, buscaVeiculo);

  // The lambda reads qryListaVeiculos_ when it is called, not now, so it can be created before the
  // table exists; the grid has no model and therefore no rows to paint until later in the
  // constructor.
  grdVeiculos = relatorios::NovaGradeMarcacao(this, [this](int linha) {
    const int c = qryListaVeiculos_->IndiceCampo("CODIGOVEICULO");
    // A zero code means nothing is chosen, so no row is marked. View rows start at 0 and table
    // rows at 1, hence the + 1: view row 4 is table row 5. The bound check keeps a late paint from
    // reading past a list that has shrunk.
    return veiculo_ && linha < qryListaVeiculos_->QuantidadeRegistros() &&
           qryListaVeiculos_->ValorNaLinha(linha + 1, c).ComoInteiro() == veiculo_;
  });
  grdVeiculos->setObjectName("grdVeiculos");
  // The sector's mark is also derived from the selected code, so one sector at most is shown as
  // chosen even though the rows carry their own SELECIONADO value.
  grdSetores = relatorios::NovaGradeMarcacao(this, [this](int linha) {
    const int c = qryListaSetores_->IndiceCampo("CODIGO");
    return setor_ && linha < qryListaSetores_->QuantidadeRegistros() &&
           qryListaSetores_->ValorNaLinha(linha + 1, c).ComoInteiro() == setor_;
  });
  grdSetores->setObjectName("grdSetores");
  raiz->addWidget(grdVeiculos, 1);
  raiz->addWidget(grdSetores, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz, "Visualizar");
  edtBuscaVeiculo->setToolTip(kDicaVeiculos);
  edtBuscaSetores->setToolTip(kDicaSetores);

  auto fonte = dm_.RemoteAdapterRelatorios();
  qryListaVeiculos_ = std::make_unique<tabelas::Tabela>("Pacman.Veiculos", fonte);
  qryListaVeiculos_->DefinirRegistrarAlteracoes(false);
  {
    // The vehicle list does not carry the check: it joins as a field of this side.
    DefCampo selecao = CampoLocal("SELECIONADO", TipoCampo::Texto, 1);
    selecao.Rotulo = " ";
    selecao.Largura = 3;
    // The field has to be added before Abrir and before the model is built, since the model's
    // column for it is looked up further down.
    qryListaVeiculos_->AdicionarCampoCalculado(selecao);
  }
  qryListaVeiculos_->DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  qryListaVeiculos_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryListaVeiculos_->Abrir();
  qryListaSetores_ = std::make_unique<tabelas::Tabela>("Pacman.Setores.Veiculo", fonte);
  qryListaSetores_->DefinirRegistrarAlteracoes(false);
  // Needs both qryListaSetores_ and edtData to exist already, because the query takes its day from
  // the date field.
  AbrirSetores();
  qryPeriodos_ = std::make_unique<tabelas::Tabela>("Pacman.Periodos", fonte);
  qryPeriodos_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryPeriodos_->Abrir();
  // The tuples hold the address of each model member, so the assignment in the loop fills the
  // member itself and not a copy.
  for (auto [grade, tabela, modelo] : {std::tuple{grdVeiculos, qryListaVeiculos_.get(), &modeloVeiculos_},
                                       std::tuple{grdSetores, qryListaSetores_.get(), &modeloSetores_}}) {
    *modelo = std::make_unique<ModeloTabela>(*tabela);
    grade->setModel(modelo->get());
    (*modelo)->ConfigurarColunas(*grade);
    grade->setColumnWidth(0, 22);
  }
  // The added check field is not the first column of the model, so it is given its delegate and
  // moved to the front here. A missing column or one already at 0 is left as it is.
  if (const int marca = modeloVeiculos_->Coluna("SELECIONADO"); marca > 0) {
    grdVeiculos->setItemDelegateForColumn(marca, new TMarcaNaColuna(grdVeiculos, [this](int linha) {
                                            const int c = qryListaVeiculos_->IndiceCampo("CODIGOVEICULO");
                                            return veiculo_ && linha < qryListaVeiculos_->QuantidadeRegistros() &&
                                                   qryListaVeiculos_->ValorNaLinha(linha + 1, c).ComoInteiro() ==
                                                       veiculo_;
                                          }));
    // moveSection works with visual positions, so the logical column is translated first. The move
    // changes just what is displayed: the model keeps its column numbers, and the click handlers
    // can go on asking Campo(coluna) for the field name.
    grdVeiculos->horizontalHeader()->moveSection(grdVeiculos->horizontalHeader()->visualIndex(marca), 0);
    grdVeiculos->setColumnWidth(marca, 22);
  }

  cdsRelatorioVeiculos.CriarLocal(
      {CampoLocal("Codigo", TipoCampo::Inteiro), CampoLocal("Descricao", TipoCampo::Texto, 250)});
  // The indexes give the report its row order: sectors by vehicle and then code, and points by
  // sector and then street, so that the points of one sector stay together.
  cdsRelatorioVeiculos.AdicionarIndice("IndexPrimary", "Codigo");
  cdsRelatorioVeiculos.DefinirIndice("IndexPrimary");
  cdsRelatorioSetores.CriarLocal(
      {CampoLocal("Codigo", TipoCampo::Inteiro), CampoLocal("CodigoVeiculo", TipoCampo::Inteiro),
       CampoLocal("Descricao", TipoCampo::Texto, 64), CampoLocal("NrPacman", TipoCampo::Inteiro),
       CampoLocal("Cumpridos", TipoCampo::Inteiro), CampoLocal("NaoCumpridos", TipoCampo::Inteiro),
       CampoLocal("Porcentagem", TipoCampo::Decimal)});
  cdsRelatorioSetores.AdicionarIndice("IndexMaster", "CodigoVeiculo;Codigo");
  cdsRelatorioSetores.DefinirIndice("IndexMaster");
  cdsRelatorioPontos.CriarLocal(
      {CampoLocal("Codigo", TipoCampo::Inteiro), CampoLocal("CodigoSetor", TipoCampo::Inteiro),
       CampoLocal("Rota", TipoCampo::Texto, 64), CampoLocal("Rua", TipoCampo::Texto, 250),
       CampoLocal("Anterior", TipoCampo::Texto, 250), CampoLocal("Posterior", TipoCampo::Texto, 250),
       CampoLocal("Tipo", TipoCampo::Texto, 20)});
  cdsRelatorioPontos.AdicionarIndice("IndexMaster", "CodigoSetor;Rua");
  cdsRelatorioPontos.DefinirIndice("IndexMaster");

  connect(cbxOperacoes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cbxOperacoesChange(); });
  connect(btnFiltrarVeiculo, &QPushButton::clicked, this, [this] { btnFiltrarVeiculoClick(); });
  // Enter in the search box filters as the button does and then moves the focus to the grid, but
  // only if some row is left to land on.
  connect(edtBuscaVeiculo, &QLineEdit::returnPressed, this, [this] {
    btnFiltrarVeiculoClick();
    if (modeloVeiculos_->rowCount() > 0) grdVeiculos->setFocus();
  });
  connect(btnFiltrarSetores, &QPushButton::clicked, this, [this] { btnFiltrarSetoresClick(); });
  connect(edtBuscaSetores, &QLineEdit::returnPressed, this, [this] {
    btnFiltrarSetoresClick();
    if (modeloSetores_->rowCount() > 0) grdSetores->setFocus();
  });
  connect(edtData, &QDateEdit::dateChanged, this, [this] { edtDataChange(); });
  connect(grdVeiculos, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdVeiculosCellClick(i.row(), i.column()); });
  connect(grdSetores, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdSetoresCellClick(i.row(), i.column()); });
  // The lambda copies the pointer to the member, not the loop's own variable, so it stays valid
  // for the life of the form. The check column is left out of sorting.
  for (auto [grade, modelo] : {std::pair{grdVeiculos, &modeloVeiculos_}, std::pair{grdSetores, &modeloSetores_}})
    connect(grade->horizontalHeader(), &QHeaderView::sectionClicked, this, [modelo](int c) {
      if ((*modelo)->Campo(c) != "SELECIONADO") (*modelo)->OrdenarPeloTitulo(c);
    });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
  // Run once by hand, as the signals were connected after the boxes were filled: this sets the
  // first filters, hints and period list.
  cbxOperacoesChange();
}

// The models are members and are destroyed before the base class deletes the child grids, so the
// grids must let go of them first.
TfrmRelatorioPacmanVeiculo::~TfrmRelatorioPacmanVeiculo() {
  grdVeiculos->setModel(nullptr);
  grdSetores->setModel(nullptr);
}

// The parameters are set while the table is closed and the query runs again on Abrir, so each call
// brings the list of the day now in the date field. If Abrir throws, the list remains closed;
// edtDataChange is prepared for that.
void TfrmRelatorioPacmanVeiculo::AbrirSetores() {
  auto& l = *qryListaSetores_;
  l.Fechar();
  l.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  l.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  l.DefinirParametro("DATA", relatorios::DiaDoCampo(*edtData));
  l.Abrir();
}

// Refills the period box for one operation, or for all of them when the code is 0, then sorted by
// operation. Each call discards the user's choice and returns to the first item.
void TfrmRelatorioPacmanVeiculo::CarregarPeriodos(int operacao) {
  auto& p = *qryPeriodos_;
  cbxPeriodos->clear();
  if (operacao) {
    // This table calls the column CODIGOOPERACOES, whereas the vehicle and sector lists use
    // CODIGOOPERACAO; the two names are not interchangeable in a filter.
    p.DefinirFiltro("CODIGOOPERACOES = " + std::to_string(operacao));
    p.DefinirFiltrado(true);
  } else {
    p.DefinirFiltrado(false);
    p.OrdenarPor("OPERACAO");
  }
  if (p.Vazia()) {
    // The item is added without data, and that is how PeriodoSelecionado tells it apart from a
    // real period.
    cbxPeriodos->addItem(kSemPeriodos);
  } else {
    // Each item carries the period's code as its data, which is later used to find the row again
    // whatever the filter or order is by then.
    for (p.Primeiro(); !p.Eof(); p.Proximo())
      cbxPeriodos->addItem(QString::fromStdString(cumprimento::TextoPeriodo(
                               p.ValorCampo("OPERACAO").ComoTexto(), p.ValorCampo("DESCRICAO").ComoTexto(),
                               p.ValorCampo("INICIO").ComoDecimal(), p.ValorCampo("FIM").ComoDecimal())),
                           static_cast<int>(p.ValorCampo("CODIGO").ComoInteiro()));
  }
  cbxPeriodos->setCurrentIndex(0);
}

// Choosing an operation rebuilds both list filters from the operation and the two search texts,
// and drops the chosen vehicle, since it may not belong to the new operation.
void TfrmRelatorioPacmanVeiculo::cbxOperacoesChange() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Item 0 of the box stands for all operations and becomes code 0, as does an empty selection; a
  // real operation starts at item 1.
  const int operacao = cbxOperacoes->currentIndex() > 0 ? cbxOperacoes->currentData().toInt() : 0;
  if (cbxOperacoes->currentIndex() < 0) {
    Mensagem("É obrigatório selecionar uma operação.", this);
  } else {
    const std::string ts = edtBuscaSetores->text().toStdString(), tv = edtBuscaVeiculo->text().toStdString();
    std::vector<const char*> cs = {"APELIDO", "DESCRICAO", "MACROSETOR", "AGENDA"};
    std::vector<const char*> cv = {"PLACA", "IDENTIFICADOR", "VEICULO", "EMPRESA"};
    if (!operacao) {
      cs.push_back("OPERACAO");
      cv.push_back("OPERACAO");
    }
    // For operation 7 this gives "(CODIGOOPERACAO=7)", to which E adds the text condition if there
    // is one. With code 0 it is empty and the text condition stands alone.
    const std::string op = operacao ? "(CODIGOOPERACAO=" + std::to_string(operacao) + ")" : "";
    modeloSetores_->DefinirFiltro(QString::fromStdString(E(op, relatorios::FiltroTexto(ts, cs))));
    modeloVeiculos_->DefinirFiltro(QString::fromStdString(E(op, relatorios::FiltroTexto(tv, cv))));
    veiculo_ = 0;
  }
  edtBuscaVeiculo->setToolTip(operacao ? kDicaVeiculosOperacao : kDicaVeiculos);
  edtBuscaSetores->setToolTip(operacao ? kDicaSetoresOperacao : kDicaSetores);
  CarregarPeriodos(operacao);
  grdVeiculos->viewport()->update();
  QApplication::restoreOverrideCursor();
}

// Filters the list without touching veiculo_: a chosen vehicle that is filtered out stays chosen,
// and its mark is drawn again when its row returns.
void TfrmRelatorioPacmanVeiculo::btnFiltrarVeiculoClick() {
  const int operacao = cbxOperacoes->currentIndex() > 0 ? cbxOperacoes->currentData().toInt() : 0;
  std::vector<const char*> cv = {"PLACA", "IDENTIFICADOR", "VEICULO", "EMPRESA"};
  if (!operacao) cv.push_back("OPERACAO");
  const std::string op = operacao ? "(CODIGOOPERACAO=" + std::to_string(operacao) + ")" : "";
  modeloVeiculos_->DefinirFiltro(
      QString::fromStdString(E(relatorios::FiltroTexto(edtBuscaVeiculo->text().toStdString(), cv), op)));
}

void TfrmRelatorioPacmanVeiculo::btnFiltrarSetoresClick() {
  const int operacao = cbxOperacoes->currentIndex() > 0 ? cbxOperacoes->currentData().toInt() : 0;
  std::vector<const char*> cs = {"APELIDO", "DESCRICAO", "MACROSETOR", "AGENDA", "TIPO"};
  // The operation's name is searched only without a vehicle and without an operation.
  if (!operacao && !veiculo_) cs.push_back("OPERACAO");
  // The conditions pile up from the vehicle to the text to the operation. With vehicle 12,
  // operation 3 and no text condition the result is "(CODIGOVEICULO=12) AND (CODIGOOPERACAO=3)".
  std::string f = veiculo_ ? "(CODIGOVEICULO=" + std::to_string(veiculo_) + ")" : "";
  f = E(f, relatorios::FiltroTexto(edtBuscaSetores->text().toStdString(), cs));
  if (operacao) f = E(f, "(CODIGOOPERACAO=" + std::to_string(operacao) + ")");
  modeloSetores_->DefinirFiltro(QString::fromStdString(f));
}

// Only a click on the check column selects. A second click on the same vehicle keeps it selected,
// as there is no toggle here.
void TfrmRelatorioPacmanVeiculo::grdVeiculosCellClick(int linha, int coluna) {
  auto& l = *qryListaVeiculos_;
  if (!l.Ativa() || l.Vazia() || modeloVeiculos_->Campo(coluna) != "SELECIONADO" || linha < 0 ||
      linha >= modeloVeiculos_->rowCount())
    return;
  // The check is drawn from the selected code (the list's own mark is a field of this side).
  l.IrParaRegistro(linha + 1);
  veiculo_ = static_cast<int32_t>(l.ValorCampo("CODIGOVEICULO").ComoInteiro());
  // This replaces the whole sector filter, so an earlier operation or search condition no longer
  // applies until the sector filter button is used again.
  modeloSetores_->DefinirFiltro(QString("(CODIGOVEICULO=%1)").arg(veiculo_));
  // The periods come from the vehicle's own operation, so they fit the vehicle even when the
  // operation box is on all operations.
  CarregarPeriodos(static_cast<int>(l.ValorCampo("CODIGOOPERACAO").ComoInteiro()));
  grdVeiculos->viewport()->update();
}

// Flips the row's own T/F value and makes the row the chosen sector. The report uses setor_, so
// the last sector clicked is the one printed.
void TfrmRelatorioPacmanVeiculo::grdSetoresCellClick(int linha, int coluna) {
  auto& l = *qryListaSetores_;
  if (!l.Ativa() || l.Vazia() || modeloSetores_->Campo(coluna) != "SELECIONADO" || linha < 0 ||
      linha >= modeloSetores_->rowCount())
    return;
  l.IrParaRegistro(linha + 1);
  l.Editar();
  l.DefinirValor("SELECIONADO", l.ValorCampo("SELECIONADO").ComoTexto() == "T" ? "F" : "T");
  l.Gravar();
  setor_ = static_cast<int32_t>(l.ValorCampo("CODIGO").ComoInteiro());
  auto& v = *qryListaVeiculos_;
  // The operation is read from the vehicle list's current record; code 0, meaning all periods, is
  // passed when that list is closed or empty.
  CarregarPeriodos(v.Ativa() && !v.Vazia() ? static_cast<int>(v.ValorCampo("CODIGOOPERACAO").ComoInteiro()) : 0);
  grdSetores->viewport()->update();
}

void TfrmRelatorioPacmanVeiculo::edtDataChange() {
  // However the reload ends (a server gone makes it throw), the list is enabled again with the
  // vehicle's filter.
  struct Final {
    TfrmRelatorioPacmanVeiculo& j;
    ~Final() {
      // Reopening the query brings the sectors of all vehicles, so the vehicle's condition is
      // applied again; with none chosen the filter is cleared.
      j.modeloSetores_->DefinirFiltro(j.veiculo_ ? QString("(CODIGOVEICULO=%1)").arg(j.veiculo_) : QString());
      j.grdSetores->setEnabled(true);
    }
  } final{*this};
  // The grid takes no clicks during the reload. The guard above must be declared before this line,
  // so that its destructor runs on a normal return and on an exception alike.
  grdSetores->setEnabled(false);
  AbrirSetores();
}

// Finds the chosen period's row and turns its start and end into date-times of the day in the date
// field. An empty box, the no-period item and a code no longer in the table all give nullopt.
std::optional<cumprimento::TPeriodoDia> TfrmRelatorioPacmanVeiculo::PeriodoSelecionado() {
  if (cbxPeriodos->currentIndex() < 0 || !cbxPeriodos->currentData().isValid()) return std::nullopt;
  auto& p = *qryPeriodos_;
  if (!LinhaDoCodigo(p, "CODIGO", cbxPeriodos->currentData().toInt())) return std::nullopt;
  const bool filtrado = p.Filtrado();
  // LinhaDoCodigo has put the filter back by now, and the row it stopped on may be one the filter
  // hides, so the filter is lifted again while the fields are read.
  p.DefinirFiltrado(false);
  const auto r = cumprimento::PeriodoDoDia(relatorios::DiaDoCampo(*edtData), p.ValorCampo("INICIO").ComoDecimal(),
                                           p.ValorCampo("FIM").ComoDecimal());
  p.DefinirFiltrado(filtrado);
  return r;
}

// Checks the choices, calls the server, rebuilds the three local tables and prints. Each refusal
// returns before the tables are touched, so they keep the previous report's rows.
void TfrmRelatorioPacmanVeiculo::btnImprimirClick() {
  if (!veiculo_) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  if (!setor_) {
    Mensagem("É obrigatório selecionar um setor.", this);
    return;
  }
  const auto periodo = PeriodoSelecionado();
  if (!periodo) {
    Mensagem(kSemPeriodos, this);
    return;
  }
  sdb::TPacmanVeiculo pedido;
  pedido.CodigoVeiculo = veiculo_;
  pedido.DataExecucao = relatorios::DiaDoCampo(*edtData);
  pedido.DataHoraInicial = periodo->Inicio;
  pedido.DataHoraFinal = periodo->Fim;
  pedido.CodigoSetor = setor_;
  sdb::ListaPacmanAreas areas;
  // The area list sent along has a single entry, the same sector as in the request.
  areas.Add().CodigoArea = setor_;
  auto pontos = dm_.ServidorRelatorio().MontarRelatorioPacman(&pedido, &areas);
  // A null answer and an empty list differ: null means there was no tracking to compare, while a
  // list with no items means that no point was missed, and the report is still printed.
  if (!pontos) {
    Mensagem("Não há rastreamento no período.", this);
    return;
  }
  // The last report's rows stay until the next one starts.
  for (auto* t : {&cdsRelatorioVeiculos, &cdsRelatorioSetores, &cdsRelatorioPontos})
    while (t->QuantidadeRegistros() > 0) {
      t->Primeiro();
      t->Excluir();
    }
  std::string veiculo;
  // The lookup also moves the vehicle list to this record, which the two reads below depend on. If
  // the vehicle is not found the description stays empty.
  if (LinhaDoCodigo(*qryListaVeiculos_, "CODIGOVEICULO", veiculo_))
    veiculo = qryListaVeiculos_->ValorCampo("IDENTIFICADOR").ComoTexto() + " - " +
              qryListaVeiculos_->ValorCampo("PLACA").ComoTexto();
  cdsRelatorioVeiculos.Acrescentar();
  cdsRelatorioVeiculos.DefinirValor("Codigo", veiculo_);
  cdsRelatorioVeiculos.DefinirValor("Descricao", veiculo);
  cdsRelatorioVeiculos.Gravar();
  for (int i = 0; i < pontos->GetCount(); ++i) {
    const sdb::TPacmanPontos& p = *pontos->GetItems(i);
    auto& r = cdsRelatorioPontos;
    r.Acrescentar();
    r.DefinirValor("Codigo", p.Codigo);
    r.DefinirValor("CodigoSetor", p.CodigoSetor);
    r.DefinirValor("Tipo", cumprimento::TipoPonto(p.Tipo));
    r.DefinirValor("Rua", p.Rua);
    r.DefinirValor("Anterior", p.Anterior);
    r.DefinirValor("Posterior", p.Posterior);
    r.Gravar();
  }
  std::string descricao;
  int nr = 0;
  if (LinhaDoCodigo(*qryListaSetores_, "CODIGO", setor_)) {
    descricao = qryListaSetores_->ValorCampo("APELIDO").ComoTexto() + " - " +
                qryListaSetores_->ValorCampo("DESCRICAO").ComoTexto();
    nr = static_cast<int>(qryListaSetores_->ValorCampo("NR_PACMAN").ComoInteiro());
  }
  const int naoCumpridos = pontos->GetCount();
  cdsRelatorioSetores.Acrescentar();
  cdsRelatorioSetores.DefinirValor("Codigo", setor_);
  cdsRelatorioSetores.DefinirValor("CodigoVeiculo", veiculo_);
  // Cut to the 64 declared for the field when the local table was created.
  cdsRelatorioSetores.DefinirValor("Descricao", descricao.substr(0, 64));
  cdsRelatorioSetores.DefinirValor("NrPacman", nr);
  cdsRelatorioSetores.DefinirValor("NaoCumpridos", naoCumpridos);
  cdsRelatorioSetores.DefinirValor("Cumpridos", nr - naoCumpridos);
  // With 40 points and 5 missed, 35 were passed and the result is 35 * 100.0 / 40 = 87.5. The
  // 100.0 keeps the division from being an integer one, and a sector with 0 points gives 0.0
  // instead of dividing by zero.
  cdsRelatorioSetores.DefinirValor("Porcentagem", nr == 0 ? 0.0 : (nr - naoCumpridos) * 100.0 / nr);
  cdsRelatorioSetores.Gravar();
  bool doSetor = false;
  // Looks for at least one returned point of this sector. Without any, a single text row is added
  // below, so that the sector's section of the report has a line to show.
  for (int i = 0; i < pontos->GetCount() && !doSetor; ++i) doSetor = pontos->GetItems(i)->CodigoSetor == setor_;
  if (!doSetor) {
    cdsRelatorioPontos.Acrescentar();
    cdsRelatorioPontos.DefinirValor("CodigoSetor", setor_);
    cdsRelatorioPontos.DefinirValor("Rua", "Todos Pontos Cumpridos");
    cdsRelatorioPontos.Gravar();
  }
  Imprimir(*periodo);
}

void TfrmRelatorioPacmanVeiculo::Imprimir(const cumprimento::TPeriodoDia& periodo) {
  // Appending left each table on its last row, so all are rewound before the report reads them;
  // the vehicle's description below is read from the current record as well.
  for (auto* t : {&cdsRelatorioVeiculos, &cdsRelatorioSetores, &cdsRelatorioPontos}) t->Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioPacmanVeiculo", "pprRelatorioPacman");
  rel->VincularPipeline("pplSetores", cdsRelatorioSetores);
  rel->VincularPipeline("pplPontos", cdsRelatorioPontos);
  const QString veiculo = QString::fromStdString(cdsRelatorioVeiculos.ValorCampo("Descricao").ComoTexto());
  // The handlers run later, while the report is being produced, so they capture finished texts by
  // value and do not go back to the tables.
  rel->Registrar("lblVeiculoGetText", [veiculo](TEvento& e) { e.Texto = veiculo; });
  // In this format mm is the month and nn the minutes.
  const QString texto = QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy hh:nn", periodo.Inicio) + " - " +
                                               plataforma::FormatDateTime("dd/mm/yyyy hh:nn", periodo.Fim));
  rel->Registrar("ppLabel19GetText", [texto](TEvento& e) { e.Texto = texto; });
  rel->Registrar("pprRelatorioPacmanBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
