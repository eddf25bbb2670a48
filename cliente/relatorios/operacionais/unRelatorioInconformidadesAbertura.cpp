/*
 * Loads one day's nonconformities, completes them row by row with sector data from the server, and
 * lets the user filter, sort, reassign and print them. Everything works on one table,
 * qryInconformidadesAbertura: the grid shows it through modelo_, the check boxes set its filter,
 * and the report prints it directly, so the page follows the filter and order on screen. The
 * sector types are opened once and scanned for each row during a load. Changing the date runs a
 * full load again, while filtering and sorting stay local. Work that hides or freezes the grid is
 * undone by small local structs whose destructors run on every way out.
 */
#include "cliente/relatorios/operacionais/unRelatorioInconformidadesAbertura.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cctype>
#include <cmath>
#include <tuple>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uJanelaSetoresDia.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"

namespace cliente {

namespace {

// The first two have to equal the text in INCONFORMIDADE exactly, since CarregarInconformidades
// compares them and names everything else with the third.
constexpr const char* kDigitadaErrada = "RD digitada errada";
constexpr const char* kNaoExportada = "RD não exportada";
constexpr const char* kSetorNaoEncontrado = "Setor não encontrado";

// Sector types are compared in capitals, their accented letters too.
std::string Maiusculas(const std::string& t) { return plataforma::MaiusculasPt(t); }

// The first `n` characters of a text, never cutting a character in two.
std::string Cortar(const std::string& t, int n) { return QString::fromStdString(t).left(n).toStdString(); }

}  // namespace

// The function is a static returned by reference, so assigning to it changes how every window of
// this class shows the picker. The default, exec, blocks until the dialog closes, and
// miTratarClick counts on that.
std::function<void(TfrmSelecionarSetor&)>& TfrmRelatorioInconformidadesAbertura::ExibirSelecao() {
  static std::function<void(TfrmSelecionarSetor&)> f = [](TfrmSelecionarSetor& d) { d.exec(); };
  return f;
}

// The order matters: the sector types are opened and modelo_ is created before the first load,
// which uses both, and the signals are connected after it, so setting up the widgets does not
// start another load.
TfrmRelatorioInconformidadesAbertura::TfrmRelatorioInconformidadesAbertura(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioInconformidadesAbertura"),
      dm_(dm),
      qryInconformidadesAbertura("InconformidadesAbertura.Lista", dm.RemoteAdapterRelatorios()),
      qryTiposSetores("PainelAbertura.TiposSetores", dm.RemoteAdapterDB()),
      logo_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Relatório de Inconformidades");
  auto* raiz = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  auto* data = new QVBoxLayout;
  data->addWidget(new QLabel("Data", this));
  edtData = new QDateEdit(QDate::currentDate(), this);
  edtData->setObjectName("edtData");
  edtData->setDisplayFormat("dd/MM/yyyy");
  edtData->setCalendarPopup(true);
  data->addWidget(edtData);
  topo->addLayout(data);
  auto* tipos = new QVBoxLayout;
  tipos->addWidget(new QLabel("Tipos de Inconformidades", this));
  auto* caixas = new QHBoxLayout;
  // All boxes start checked, in step with a list that opens without a filter; the first click on
  // one of them sets the first filter.
  const auto caixa = [&](const char* nome, const char* texto) {
    auto* c = new QCheckBox(texto, this);
    c->setObjectName(nome);
    c->setChecked(true);
    caixas->addWidget(c);
    return c;
  };
  chkNaoExportada = caixa("chkNaoExportada", "Não Exportada");
  chkDigitadaErrada = caixa("chkDigitadaErrada", "Digitada Errada");
  chkSetorNaoEncontrado = caixa("chkSetorNaoEncontrado", "Setor Não Encontrado");
  tipos->addLayout(caixas);
  topo->addLayout(tipos);
  topo->addStretch(1);
  raiz->addLayout(topo);
  gbLista = new QGroupBox(this);
  gbLista->setObjectName("gbLista");
  auto* lista = new QVBoxLayout(gbLista);
  grdLista = new QTableView(gbLista);
  grdLista->setObjectName("grdLista");
  grdLista->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdLista->setSelectionMode(QAbstractItemView::SingleSelection);
  grdLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdLista->setContextMenuPolicy(Qt::CustomContextMenu);
  grdLista->verticalHeader()->hide();
  grdLista->setWordWrap(false);
  lista->addWidget(grdLista);
  raiz->addWidget(gbLista, 1);
  pmMenu = new QMenu(this);
  pmMenu->setObjectName("pmMenu");
  miTratar = pmMenu->addAction("Tratar");
  miTratar->setObjectName("miTratar");
  std::tie(btnImprimir, btnFechar) = relatorios::NovosBotoesImpressao(this, *raiz);
  btnFechar->setObjectName("btnFechar");
  btnFechar->setText("Fechar");

  // The company is the session's own: the server takes it, whatever the parameter says.
  qryTiposSetores.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryTiposSetores.Abrir();
  modelo_ = std::make_unique<ModeloTabela>(qryInconformidadesAbertura);
  CarregarInconformidades();
  grdLista->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdLista);
  // These two columns get at least 100 pixels: a width of 80 becomes 100, one of 130 stays. A
  // column missing from the model gives a negative index and is skipped.
  for (const char* c : {"DATAHORA_INICIO", "DATAHORA_FIM"})
    if (const int i = modelo_->Coluna(c); i >= 0 && grdLista->columnWidth(i) < 100) grdLista->setColumnWidth(i, 100);

  connect(edtData, &QDateEdit::dateChanged, this, [this] { edtDataChange(); });
  // clicked comes from the user and not from setChecked, so code that sets a box has to call
  // chkNaoExportadaClick itself.
  for (auto* c : {chkNaoExportada, chkDigitadaErrada, chkSetorNaoEncontrado})
    connect(c, &QCheckBox::clicked, this, [this] { chkNaoExportadaClick(); });
  connect(grdLista->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { grdListaTitleClick(c); });
  // The row chosen by the mouse or the keys is the one "Tratar" moves.
  connect(grdLista->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    if (i.isValid()) modelo_->IrParaLinha(i.row());
  });
  grdLista->installEventFilter(this);
  connect(grdLista, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
    // The row under the pointer becomes the current one before the menu opens, so "Tratar" acts on
    // the row that was clicked. A click below the last row keeps the current one.
    if (const QModelIndex i = grdLista->indexAt(p); i.isValid()) modelo_->IrParaLinha(i.row());
    pmMenuPopup();
    pmMenu->popup(grdLista->viewport()->mapToGlobal(p));
  });
  connect(miTratar, &QAction::triggered, this, [this] { miTratarClick(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnFechar, &QPushButton::clicked, this, [this] { close(); });
}

// Members are destroyed before the child widgets, which go with the base class, so the grid would
// outlive modelo_. It lets go of the model first.
TfrmRelatorioInconformidadesAbertura::~TfrmRelatorioInconformidadesAbertura() { grdLista->setModel(nullptr); }

bool TfrmRelatorioInconformidadesAbertura::eventFilter(QObject* alvo, QEvent* e) {
  // The mouse over the list gives it the keys.
  if (alvo == grdLista && e->type() == QEvent::Enter) grdLista->setFocus();
  // The event is not consumed; the base class handles it as usual.
  return TfrmFormSkin::eventFilter(alvo, e);
}

// Reloads the day in two passes. The first settles the kind text of each row; the second asks the
// server for the sector behind each control, one call per row, and either names the row or removes
// it. Both run without the filter, which is put back at the end.
void TfrmRelatorioInconformidadesAbertura::CarregarInconformidades() {
  const QDate dia = edtData->date();
  auto& l = qryInconformidadesAbertura;
  // Every row is named, the ones the kind boxes hide as well: a box checked later shows them
  // named, and a row of another company's sector type never comes back with it.
  const std::string filtro = l.Filtro();
  const bool filtrado = l.Filtrado();
  // Whatever happens on the way, the list ends with its kind filter on its first row, shown
  // again, and the dialog goes.
  struct Final {
    TfrmRelatorioInconformidadesAbertura& j;
    // A reference is enough: the text is declared before this struct and so destroyed after it.
    const std::string& filtro;
    bool filtrado;
    ~Final() {
      auto& l = j.qryInconformidadesAbertura;
      l.DefinirFiltro(filtro);
      l.DefinirFiltrado(filtrado);
      // If opening failed the table is closed and has no first row to go to.
      if (l.Ativa()) l.Primeiro();
      j.modelo_->Recarregar();
      j.grdLista->setUpdatesEnabled(true);
      delete j.aguarde_;
      j.aguarde_ = nullptr;
    }
  } final{*this, filtro, filtrado};
  aguarde_ = new TfrmAguarde(this, dm_.Debug());
  aguarde_->SetMensagem(QString("Carregando inconformidades do dia %1").arg(dia.toString("dd/MM/yyyy")));
  // Four steps, one for each Incrementar below: rows read, kinds named, sectors looked up, counter
  // updated.
  aguarde_->Mostrar(4);
  grdLista->setUpdatesEnabled(false);
  l.DefinirFiltrado(false);

  l.Fechar();
  // The day stays in the table as its parameter. MoverParaSetor and btnImprimirClick read it back
  // from there, so they use the day that was loaded.
  l.DefinirParametro("DATA", relatorios::DiaDoCampo(*edtData));
  l.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  l.Abrir();
  aguarde_->Incrementar();
  for (l.Primeiro(); !l.Eof(); l.Proximo()) {
    const std::string t = l.ValorCampo("INCONFORMIDADE").ComoTexto();
    l.Editar();
    // Two exact texts are kept; any other, an empty one included, becomes the third.
    l.DefinirValor("INCONFORMIDADE", t == kDigitadaErrada ? kDigitadaErrada
                                     : t == kNaoExportada ? kNaoExportada
                                                          : kSetorNaoEncontrado);
    l.Gravar();
  }
  aguarde_->Incrementar();
  const TDateTime data = relatorios::DiaDoCampo(*edtData);
  // The loop has no step of its own because a removal already moves on. With rows A, B and C,
  // removing B makes C current, and a Proximo after that would skip C.
  for (l.Primeiro(); !l.Eof();) {
    auto setor = dm_.ServidorDB().GetSetorControle(l.ValorCampo("CONTROLE").ComoTexto(), data);
    // A control the server knows no sector for keeps its row, with TIPO and SETOR as they were
    // loaded.
    if (!setor) {
      l.Proximo();
      continue;
    }
    const std::string tipo = Maiusculas(setor->Tipo);
    bool achou = false;
    // The break leaves the cursor on the matching type, and DESCRICAO is read from that row
    // further down.
    for (qryTiposSetores.Primeiro(); !qryTiposSetores.Eof(); qryTiposSetores.Proximo())
      if (Maiusculas(qryTiposSetores.ValorCampo("CHAVE_ESTRANGEIRA").ComoTexto()) == tipo) {
        achou = true;
        break;
      }
    if (!achou) {
      l.Excluir();  // the row after it is now the current one
      continue;
    }
    l.Editar();
    l.DefinirValor("TIPO", Cortar(qryTiposSetores.ValorCampo("DESCRICAO").ComoTexto(), 20));
    l.DefinirValor("SETOR", Cortar(setor->Descricao, 20));
    l.Gravar();
    l.Proximo();
  }
  aguarde_->Incrementar();
  // Restored here although Final does it again: the counter on the next lines has to see the
  // filtered list, while Final covers leaving by an exception.
  l.DefinirFiltro(filtro);
  l.DefinirFiltrado(filtrado);
  AtualizarContador();
  aguarde_->Incrementar();
}

// Zero and one take the singular: "0 Inconformidade", "1 Inconformidade", "2 Inconformidades". A
// closed table counts as zero.
void TfrmRelatorioInconformidadesAbertura::AtualizarContador() {
  const int n = qryInconformidadesAbertura.Ativa() ? qryInconformidadesAbertura.QuantidadeRegistros() : 0;
  gbLista->setTitle(QString(n > 1 ? "%1 Inconformidades" : "%1 Inconformidade").arg(n));
}

void TfrmRelatorioInconformidadesAbertura::edtDataChange() { CarregarInconformidades(); }

// Serves all three boxes. The filter is rebuilt from scratch on each click, and the counter is
// updated on the way out, once the new filter is in place.
void TfrmRelatorioInconformidadesAbertura::chkNaoExportadaClick() {
  struct Final {
    TfrmRelatorioInconformidadesAbertura& j;
    ~Final() {
      j.AtualizarContador();
      j.grdLista->setUpdatesEnabled(true);
    }
  } final{*this};
  grdLista->setUpdatesEnabled(false);
  // The fixed first term lets each box simply append an OR. With only "Digitada Errada" checked
  // the filter is STATUS_ABERTURA = 0 OR STATUS_ABERTURA = 1; with none checked, rows of status 0
  // remain.
  std::string filtro = "STATUS_ABERTURA = 0";
  if (chkNaoExportada->isChecked()) filtro += " OR STATUS_ABERTURA = 2";
  if (chkDigitadaErrada->isChecked()) filtro += " OR STATUS_ABERTURA = 1";
  if (chkSetorNaoEncontrado->isChecked()) filtro += " OR STATUS_ABERTURA = 3";
  // The filter belongs to the table, so it holds through the next loads.
  qryInconformidadesAbertura.DefinirFiltro(filtro);
  qryInconformidadesAbertura.DefinirFiltrado(true);
  modelo_->Recarregar();
}

void TfrmRelatorioInconformidadesAbertura::grdListaTitleClick(int coluna) {
  auto& l = qryInconformidadesAbertura;
  if (!l.Ativa() || coluna < 0) return;
  struct Final {
    TfrmRelatorioInconformidadesAbertura& j;
    ~Final() { j.grdLista->setUpdatesEnabled(true); }
  } final{*this};
  grdLista->setUpdatesEnabled(false);
  const std::string campo = modelo_->Campo(coluna).toStdString();
  const auto& ordem = l.Ordenacao();
  // True when this same column is already sorted upwards, so clicks on one title alternate:
  // ascending, descending, ascending. Another title starts ascending. It has to be worked out
  // before ordem_ is overwritten and before the sort changes the table's order.
  const bool ascendente = !ordem.empty() && ordem_ == campo && !ordem.front().Descendente;
  ordem_ = campo;
  modelo_->sort(coluna, ascendente ? Qt::DescendingOrder : Qt::AscendingOrder);
  l.Primeiro();
}

void TfrmRelatorioInconformidadesAbertura::pmMenuPopup() {
  miTratar->setVisible(qryInconformidadesAbertura.Ativa() && !qryInconformidadesAbertura.Vazia());
}

// The picker receives this window as its destination and returns its choice through
// SetorSelecionado. The dialog is destroyed when this method ends, so whatever shows it must be
// done with it on return.
void TfrmRelatorioInconformidadesAbertura::miTratarClick() {
  if (!qryInconformidadesAbertura.Ativa() || qryInconformidadesAbertura.Vazia()) return;
  auto dialogo = std::make_unique<TfrmSelecionarSetor>(this, dm_, *this);
  ExibirSelecao()(*dialogo);
}

// The server is asked first and the row leaves the list only if it agrees, so after a refusal the
// list still shows the row.
void TfrmRelatorioInconformidadesAbertura::MoverParaSetor(int32_t CodigoSetor, const std::string& InformacaoAdicional) {
  auto& l = qryInconformidadesAbertura;
  if (!l.Ativa() || l.Vazia()) return;
  const tabelas::Valor& data = l.Parametro("DATA");
  // Spaces around the flag are ignored: " T " counts as true, while "F" or an empty text is false.
  const bool macro2 = plataforma::Aparar(l.ValorCampo("MACRO2").ComoTexto()) == "T";
  // The day is sent without a time: 45000.75 goes as 45000.
  if (!dm_.ServidorDB().UpdateInconformidadeSetor(
          CodigoSetor, InformacaoAdicional, static_cast<int32_t>(l.ValorCampo("CODIGOVEICULO").ComoInteiro()),
          l.ValorCampo("CONTROLE").ComoTexto(), std::floor(data.ComoDecimal()), false, macro2))
    return;
  l.Excluir();
  modelo_->Recarregar();
  AtualizarContador();
}

void TfrmRelatorioInconformidadesAbertura::btnImprimirClick() {
  auto& l = qryInconformidadesAbertura;
  if (!l.Ativa() || l.Vazia()) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  // The heading shows the day that was loaded, taken from the parameter.
  const std::string dia = plataforma::FormatarDataHora("dd/mm/yyyy", l.Parametro("DATA").ComoDecimal());
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioInconformidadesAbertura", "pprInconformidades");
  rel->VincularPipeline("pplInconformidades", l);
  rel->Registrar("ppLabel9GetText", [dia](TEvento& e) { e.Texto = QString::fromStdString(dia); });
  rel->Registrar("pprInconformidadesBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

// Once the tables are closed, the methods that test Ativa find nothing to work on and return
// early.
void TfrmRelatorioInconformidadesAbertura::AoFechar() {
  TfrmFormSkin::AoFechar();
  qryInconformidadesAbertura.Fechar();
  qryTiposSetores.Fechar();
}

void RegistrarRelatorioInconformidadesAbertura() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmRelatorioInconformidadesAbertura", [](QWidget* dono) -> TfrmFormSkin* {
    // The module is looked up when a window is asked for, not at registration, so registering may
    // come before it exists; without a module no window is created.
    TdmPrincipal* dm = ServicosListas().Modulo;
    return dm ? new TfrmRelatorioInconformidadesAbertura(dono, *dm) : nullptr;
  });
}

}  // namespace cliente
