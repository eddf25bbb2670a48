/*
 * Lets the user check sectors in a filterable list and prints their routes with the stretches that
 * make them up. The constructor copies the sectors into qrySetores_, a local table shared by the
 * grid's model, the click handlers and the print, so code that moves its filter or order has to
 * put them back. btnImprimirClick empties three local tables, has MontarSetor fill them sector by
 * sector from server queries, then indexes them and binds them to the report. marcados_ is a
 * running count adjusted by hand beside the mark changes, and a print starts only when it is not
 * zero.
 */
#include "cliente/relatorios/operacionais/unRelatorioLicitacao.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uRotasLicitacao.h"
#include "cliente/relatorios/operacionais/uTextosVisitas.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::TipoCampo;
using tabelas::Valor;
namespace lc = licitacao;

namespace {

using visitas::Cortado;

// A null field reads as an empty string, so callers can compare and cut the result without testing
// for null.
std::string Texto(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}

// A null reads as 0, so a missing distance or coordinate cannot be told from a real zero after
// this call.
int64_t Inteiro(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}

}  // namespace

// Joins up to two conditions and returns an empty string when neither applies. With 3 and " sul "
// the search is trimmed to "sul" and the result is CODIGOMACROSETOR = 3 AND (APELIDO LIKE p OR
// DESCRICAO LIKE p OR MACROSETOR LIKE p), p being what CitarContem makes of "sul". A macro sector
// of 0 or less adds no condition.
std::string TfrmRelatorioLicitacao::FiltroSetores(int32_t macroSetor, const std::string& busca) {
  std::string f;
  if (macroSetor > 0) f = fmt::format("CODIGOMACROSETOR = {}", macroSetor);
  const auto ini = busca.find_first_not_of(" \t");
  if (ini != std::string::npos) {
    // The length runs from the first to the last non-blank, both included: for " sul " that is 3 -
    // 1 + 1 = 3. A search of blanks alone never gets here, so both positions exist.
    const std::string p = tabelas::CitarContem(busca.substr(ini, busca.find_last_not_of(" \t") - ini + 1));
    // The parentheses keep the three alternatives together; without them the macro sector would
    // restrict just the first one.
    f += (f.empty() ? "" : " AND ") +
         ("(APELIDO LIKE " + p + " OR DESCRICAO LIKE " + p + " OR MACROSETOR LIKE " + p + ")");
  }
  return f;
}

TfrmRelatorioLicitacao::TfrmRelatorioLicitacao(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioLicitacao"), dm_(dm), logo_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Relatório de Rotas");
  auto fonte = dm_.RemoteAdapterRelatorios();
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(new QLabel("Filtrar por Macro Setor", this));
  cbxOperacoes = new QComboBox(this);
  cbxOperacoes->setObjectName("cbxOperacoes");
  // The item's data is the macro sector code that Filtrar reads; 0 makes FiltroSetores leave that
  // condition out.
  cbxOperacoes->addItem("TODAS", 0);
  raiz->addWidget(cbxOperacoes);
  auto* busca = new QHBoxLayout;
  edtBuscaArea = new QLineEdit(this);
  edtBuscaArea->setObjectName("edtBuscaArea");
  btnFiltrar = new QPushButton("Filtrar", this);
  btnFiltrar->setObjectName("btnFiltrar");
  edtBuscaArea->setToolTip("Pesquisar por Apelido, Descrição e Macro Setor");
  btnFiltrar->setToolTip("Pesquisar por Apelido, Descrição e Macro Setor");
  busca->addWidget(edtBuscaArea);
  busca->addWidget(btnFiltrar);
  raiz->addLayout(busca);
  grdAreas = new QTableView(this);
  grdAreas->setObjectName("grdAreas");
  grdAreas->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdAreas->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdAreas->verticalHeader()->hide();
  grdAreas->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // The delegate asks Marcado for the state of a row, so a changed mark shows as soon as the
  // viewport is repainted.
  grdAreas->setItemDelegate(new relatorios::TDelegadoMarcacao(this, [this](int linha) { return Marcado(linha); }));
  raiz->addWidget(grdAreas, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnImprimir = new QPushButton("Visualizar", this);
  btnImprimir->setObjectName("btnImprimir");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnImprimir);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);

  // The text sizes here are the ones MontarSetor cuts its values to; change a size in both places.
  cdsAreas_.CriarLocal({{"Codigo", TipoCampo::Inteiro},
                        {"Apelido", TipoCampo::Texto, 10},
                        {"Descricao", TipoCampo::Texto, 64},
                        {"Operacao", TipoCampo::Texto, 64},
                        {"Tipo", TipoCampo::Texto, 64},
                        {"MacroSetor", TipoCampo::Texto, 64}});
  cdsRotas_.CriarLocal({{"Codigo", TipoCampo::Inteiro},
                        {"Apelido", TipoCampo::Texto, 10},
                        {"Descricao", TipoCampo::Texto, 64},
                        {"Distancia", TipoCampo::Texto, 15},
                        {"CodigoArea", TipoCampo::Inteiro},
                        {"DistanciaColeta", TipoCampo::Texto, 16},
                        {"DistanciaDeslocamento", TipoCampo::Texto, 16},
                        {"DistanciaManual", TipoCampo::Texto, 16},
                        {"Eficiencia", TipoCampo::Texto, 16}});
  cdsTrechos_.CriarLocal({{"Codigo", TipoCampo::Inteiro},
                          {"CodigoRota", TipoCampo::Inteiro},
                          {"Distancia", TipoCampo::Texto, 15},
                          {"Instrucao", TipoCampo::Texto, 20},
                          {"Sequencia", TipoCampo::Inteiro},
                          {"Rua", TipoCampo::Texto, 64},
                          {"Anterior", TipoCampo::Texto, 64},
                          {"Posterior", TipoCampo::Texto, 64},
                          {"Posicao", TipoCampo::Inteiro}});
  for (auto* t : {&cdsAreas_, &cdsRotas_, &cdsTrechos_}) t->DefinirRegistrarAlteracoes(false);

  {
    tabelas::Tabela macro("Licitacao.MacroSetores", fonte);
    macro.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    macro.Abrir();
    for (macro.Primeiro(); !macro.Eof(); macro.Proximo())
      cbxOperacoes->addItem(QString::fromStdString(Texto(macro, "DESCRICAO")),
                            static_cast<int>(Inteiro(macro, "CODIGO")));
  }
  cbxOperacoes->setCurrentIndex(0);

  // The sectors as a local copy: the check column is this window's own and never goes back.
  {
    tabelas::Tabela setores("Licitacao.Setores", fonte);
    setores.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    setores.Abrir();
    // The check column first; the list does not carry it.
    tabelas::DefCampo selecao;
    selecao.Nome = "SELECIONADO";
    selecao.Tamanho = 1;
    selecao.Rotulo = " ";
    selecao.Largura = 3;
    std::vector<tabelas::DefCampo> campos{selecao};
    for (auto c : setores.Campos())
      if (c.Nome != "SELECIONADO") {
        // The copy stores the value read from the server's list, so a field calculated there
        // becomes an ordinary one here.
        c.Calculado = false;
        campos.push_back(std::move(c));
      }
    qrySetores_.CriarLocal(campos);
    qrySetores_.DefinirRegistrarAlteracoes(false);
    for (setores.Primeiro(); !setores.Eof(); setores.Proximo()) {
      qrySetores_.Acrescentar();
      // Walks the new field list rather than the server's, because SELECIONADO has no source value
      // and starts as "F".
      for (const auto& c : campos)
        qrySetores_.DefinirValor(c.Nome, c.Nome == "SELECIONADO" ? Valor("F") : setores.ValorCampo(c.Nome));
      qrySetores_.Gravar();
    }
  }
  // The same order restaurarLista goes back to after a print.
  qrySetores_.OrdenarPor("DESCRICAO");
  qrySetores_.Primeiro();
  // The model works directly on qrySetores_: grid row n is record n + 1, which the click handlers
  // and Marcado rely on.
  modelo_ = std::make_unique<ModeloTabela>(qrySetores_);
  grdAreas->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdAreas);
  grdAreas->setColumnWidth(0, 22);

  // The activated signal comes from a choice by the user, not from setCurrentIndex, so the index
  // set above would not filter the list.
  connect(cbxOperacoes, qOverload<int>(&QComboBox::activated), this, [this](int) { Filtrar(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { Filtrar(); });
  relatorios::BuscarAoTeclarEnter(
      edtBuscaArea, [this] { Filtrar(); }, grdAreas, [this] { return modelo_->rowCount(); });
  connect(grdAreas, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdAreasCellClick(i.row(), i.column()); });
  connect(grdAreas->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { grdAreasTitleClick(c); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
}

// The grid is a child widget and outlives the members, modelo_ included; detaching it here keeps
// it from reaching a model already destroyed.
TfrmRelatorioLicitacao::~TfrmRelatorioLicitacao() { grdAreas->setModel(nullptr); }

// Reads by position instead of through the current record, so painting does not depend on where
// the table stands. Grid rows count from 0 and records from 1; a row out of range, a missing
// column or a null mark counts as unchecked.
bool TfrmRelatorioLicitacao::Marcado(int linha) const {
  const int c = qrySetores_.IndiceCampo("SELECIONADO");
  if (c < 0 || linha < 0 || linha >= qrySetores_.QuantidadeRegistros()) return false;
  const Valor& v = qrySetores_.ValorNaLinha(linha + 1, c);
  return !v.Nulo() && v.ComoTexto() == "T";
}

// Replaces the previous filter with one built from both the combo box and the search text, so
// either control can trigger it. The marks themselves are not touched.
void TfrmRelatorioLicitacao::Filtrar() {
  modelo_->DefinirFiltro(
      QString::fromStdString(FiltroSetores(cbxOperacoes->currentData().toInt(), edtBuscaArea->text().toStdString())));
  grdAreas->viewport()->update();
}

// Reacts only to the check column. A mark of "F" or null becomes "T" and adds 1 to marcados_; "T"
// becomes "F" and takes 1 away.
void TfrmRelatorioLicitacao::grdAreasCellClick(int linha, int coluna) {
  if (modelo_->Campo(coluna) != "SELECIONADO" || linha < 0 || linha >= modelo_->rowCount()) return;
  qrySetores_.IrParaRegistro(linha + 1);
  const bool marcar = Texto(qrySetores_, "SELECIONADO") != "T";
  qrySetores_.Editar();
  qrySetores_.DefinirValor("SELECIONADO", Valor(marcar ? "T" : "F"));
  qrySetores_.Gravar();
  marcados_ += marcar ? 1 : -1;
  grdAreas->viewport()->update();
}

void TfrmRelatorioLicitacao::grdAreasTitleClick(int coluna) {
  if (modelo_->Campo(coluna) != "SELECIONADO") {
    modelo_->OrdenarPeloTitulo(coluna);
    return;
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Keeps the grid from repainting while the loop moves the current record and writes the marks.
  grdAreas->setUpdatesEnabled(false);
  todos_ = !todos_;
  for (qrySetores_.Primeiro(); !qrySetores_.Eof(); qrySetores_.Proximo()) {
    qrySetores_.Editar();
    qrySetores_.DefinirValor("SELECIONADO", Valor(todos_ ? "T" : "F"));
    qrySetores_.Gravar();
  }
  qrySetores_.Primeiro();
  grdAreas->setUpdatesEnabled(true);
  marcados_ = todos_ ? qrySetores_.QuantidadeRegistros() : 0;
  modelo_->Recarregar();
  grdAreas->viewport()->update();
  QGuiApplication::restoreOverrideCursor();
}

// Gives a print three empty tables with the same fields, so rows of an earlier or failed build
// cannot mix with the new ones.
void TfrmRelatorioLicitacao::EsvaziarLocais() {
  for (auto* t : {&cdsAreas_, &cdsRotas_, &cdsTrechos_}) {
    t->DefinirIndice("");
    // Taken as a copy, because the table is closed before the list is used to create it again.
    const auto campos = t->Campos();
    t->Fechar();
    t->CriarLocal(campos);
    t->DefinirRegistrarAlteracoes(false);
  }
}

// Adds one sector to the local tables, with its routes and their stretches. The caller owns
// substituto, the next code for a placeholder route, and passes it by reference so that two
// sectors without routes get different codes. Errors are not caught here: btnImprimirClick undoes
// a partial build.
void TfrmRelatorioLicitacao::MontarSetor(int32_t setor, int32_t& substituto) {
  auto fonte = dm_.RemoteAdapterRelatorios();
  // Besides finding the sector, this makes it the current record, which the reads below and the
  // unchecking at the end depend on. A code not found adds nothing.
  if (!qrySetores_.Localizar("CODIGO", {Valor(static_cast<long long>(setor))})) return;
  if (AntesDoSetor) AntesDoSetor(setor);
  cdsAreas_.Acrescentar();
  cdsAreas_.DefinirValor("Codigo", setor);
  cdsAreas_.DefinirValor("Apelido", Cortado(Texto(qrySetores_, "APELIDO"), 10));
  cdsAreas_.DefinirValor("Descricao", Cortado(Texto(qrySetores_, "DESCRICAO"), 64));
  cdsAreas_.DefinirValor("Tipo", Cortado(Texto(qrySetores_, "TIPO"), 64));
  cdsAreas_.DefinirValor("MacroSetor", Cortado(Texto(qrySetores_, "MACROSETOR"), 64));
  cdsAreas_.Gravar();

  tabelas::Tabela rotas("Licitacao.Rotas", fonte);
  rotas.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  rotas.DefinirParametro("CODIGOSETOR", setor);
  rotas.Abrir();
  // A sector without routes still gets a route row carrying the message and a stretch row tied to
  // it. Starting from 1000000, the first such sector uses route 1000000 and stretch 2000000, the
  // next one 1000001 and 2000002.
  if (rotas.Vazia()) {
    cdsRotas_.Acrescentar();
    cdsRotas_.DefinirValor("Codigo", substituto);
    cdsRotas_.DefinirValor("CodigoArea", setor);
    cdsRotas_.DefinirValor("Descricao", std::string("Nenhuma rota cadastrada neste setor"));
    cdsRotas_.Gravar();
    cdsTrechos_.Acrescentar();
    cdsTrechos_.DefinirValor("Codigo", static_cast<long long>(substituto) * 2);
    cdsTrechos_.DefinirValor("CodigoRota", substituto);
    cdsTrechos_.Gravar();
    ++substituto;
    return;  // stays checked
  }
  // Walks the routes from last to first; with three it visits records 3, 2 and 1 and leaves by the
  // break at record 1, before Anterior is called. The printed order does not come from here but
  // from the index on cdsRotas_.
  for (rotas.Ultimo(); !rotas.Bof() && rotas.NumeroRegistro() > 0;) {
    const int32_t rota = static_cast<int32_t>(Inteiro(rotas, "CODIGO"));
    const int64_t distancia = Inteiro(rotas, "DISTANCIA");
    tabelas::Tabela trechos("Licitacao.Rotas.Trechos", fonte);
    trechos.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    trechos.DefinirParametro("CODIGOROTA", rota);
    trechos.Abrir();
    std::vector<lc::TTrecho> lista;
    for (trechos.Primeiro(); !trechos.Eof(); trechos.Proximo())
      lista.push_back({static_cast<int32_t>(Inteiro(trechos, "CODIGO")), Texto(trechos, "RUA"),
                       Texto(trechos, "TRANSVERSAL_INICIO"), Texto(trechos, "TRANSVERSAL_FIM"), Texto(trechos, "TIPO"),
                       Inteiro(trechos, "DISTANCIA")});
    // Handed to MontarRota to look up the points where two stretches meet. A call runs its own
    // query for the ordered pair x, y and returns an empty list when there are none. It captures
    // local variables by reference, so it must not be kept beyond this iteration.
    const lc::Juncao juncao = [&](int32_t x, int32_t y) {
      tabelas::Tabela pontos("Licitacao.Rotas.Trechos.Pontos", fonte);
      pontos.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      pontos.DefinirParametro("TRECHOINICIO", x);
      pontos.DefinirParametro("TRECHOFINAL", y);
      pontos.Abrir();
      std::vector<lc::TPontoJuncao> r;
      // Coordinates arrive as whole millionths of a degree: -23550520 becomes -23.55052.
      for (pontos.Primeiro(); !pontos.Eof(); pontos.Proximo())
        r.push_back({Inteiro(pontos, "LATITUDE") / 1e6, Inteiro(pontos, "LONGITUDE") / 1e6});
      return r;
    };
    const lc::TRotaMontada m = lc::MontarRota(distancia, lista, juncao);
    cdsRotas_.Acrescentar();
    cdsRotas_.DefinirValor("Codigo", rota);
    cdsRotas_.DefinirValor("CodigoArea", setor);
    cdsRotas_.DefinirValor("Apelido", Cortado(Texto(rotas, "APELIDO"), 10));
    cdsRotas_.DefinirValor("Descricao", Cortado(Texto(rotas, "DESCRICAO"), 64));
    cdsRotas_.DefinirValor("Distancia", m.Distancia);
    cdsRotas_.DefinirValor("DistanciaColeta", m.DistanciaColeta);
    cdsRotas_.DefinirValor("DistanciaDeslocamento", m.DistanciaDeslocamento);
    cdsRotas_.DefinirValor("DistanciaManual", m.DistanciaManual);
    cdsRotas_.DefinirValor("Eficiencia", m.Eficiencia);
    cdsRotas_.Gravar();
    // Gives an empty route one row with the message, linked by CodigoRota like a real stretch.
    if (lista.empty()) {
      cdsTrechos_.Acrescentar();
      cdsTrechos_.DefinirValor("CodigoRota", rota);
      cdsTrechos_.DefinirValor("Rua", std::string("Nenhum trecho nesta rota"));
      cdsTrechos_.Gravar();
    }
    for (const lc::TLinha& l : m.Linhas) {
      cdsTrechos_.Acrescentar();
      cdsTrechos_.DefinirValor("Codigo", l.Codigo);
      cdsTrechos_.DefinirValor("CodigoRota", rota);
      cdsTrechos_.DefinirValor("Sequencia", l.Sequencia);
      cdsTrechos_.DefinirValor("Rua", Cortado(l.Rua, 64));
      cdsTrechos_.DefinirValor("Anterior", Cortado(l.Anterior, 64));
      cdsTrechos_.DefinirValor("Posterior", Cortado(l.Posterior, 64));
      cdsTrechos_.DefinirValor("Distancia", Cortado(l.Distancia, 15));
      cdsTrechos_.DefinirValor("Instrucao", Cortado(l.Instrucao, 20));
      cdsTrechos_.Gravar();
    }
    if (rotas.NumeroRegistro() == 1) break;
    rotas.Anterior();
  }
  // Printed: it leaves the checked rows.
  qrySetores_.Editar();
  // Left until the routes have been copied, since the filter set by btnImprimirClick passes only
  // rows marked "T" and this one stops matching once saved.
  qrySetores_.DefinirValor("SELECIONADO", Valor("F"));
  qrySetores_.Gravar();
  --marcados_;
}

// Builds the tables for the checked sectors and then shows the report. A failed build puts the
// list back, tells the user and returns before any report is created.
void TfrmRelatorioLicitacao::btnImprimirClick() {
  if (marcados_ == 0) {
    Mensagem("É obrigatório selecionar um setor.", this);
    return;
  }
  // Held by pointer so that it can be closed early, before the error message or the report
  // appears.
  auto aguarde = std::make_unique<TfrmAguarde>(this);
  aguarde->SetMensagem("Processando Relatório");
  aguarde->Mostrar(4);
  EsvaziarLocais();
  const std::string filtro = qrySetores_.Filtro();
  const bool filtrado = qrySetores_.Filtrado();
  const int marcadosAntes = marcados_;
  // The codes are gathered first because MontarSetor unchecks rows as it goes; walking the table
  // filtered on SELECIONADO at the same time would lose its place.
  std::vector<int32_t> marcadosAntesDoBuild;
  for (qrySetores_.Primeiro(); !qrySetores_.Eof(); qrySetores_.Proximo())
    if (Texto(qrySetores_, "SELECIONADO") == "T")
      marcadosAntesDoBuild.push_back(static_cast<int32_t>(Inteiro(qrySetores_, "CODIGO")));
  grdAreas->setUpdatesEnabled(false);
  // Shared by the success and failure paths. It restores the filter saved above but sorts by
  // DESCRICAO, whatever title the user had sorted by.
  const auto restaurarLista = [&] {
    qrySetores_.DefinirFiltro(filtro);
    qrySetores_.DefinirFiltrado(filtrado);
    qrySetores_.OrdenarPor("DESCRICAO");
    qrySetores_.Primeiro();
    grdAreas->setUpdatesEnabled(true);
    modelo_->Recarregar();
    grdAreas->viewport()->update();
  };
  try {
    qrySetores_.DefinirFiltro("SELECIONADO = 'T'");
    qrySetores_.DefinirFiltrado(true);
    qrySetores_.Primeiro();
    // Starts again for each print, which is possible because the local tables were emptied.
    int32_t substituto = 1000000;
    for (const int32_t setor : marcadosAntesDoBuild) MontarSetor(setor, substituto);
    tabelas::OpcoesIndice o;
    cdsAreas_.AdicionarIndice("IndexAreas", "Codigo", o);
    cdsAreas_.DefinirIndice("IndexAreas");
    // Sorting by sector and then by route keeps a sector's routes together: pairs 5/9, 5/2 and 3/7
    // come out as 3/7, 5/2, 5/9.
    cdsRotas_.AdicionarIndice("IndexRotas", "CodigoArea;Codigo", o);
    cdsRotas_.DefinirIndice("IndexRotas");
    cdsTrechos_.AdicionarIndice("IndexTrechos", "CodigoRota;Posicao", o);
    cdsTrechos_.DefinirIndice("IndexTrechos");
    // The list is usable again before the report opens; sectors printed with routes now show
    // unchecked.
    restaurarLista();
    aguarde.reset();
  } catch (const std::exception& e) {
    // The list as it was before the build (its filter, its display, its checks) and the error
    // said, rather than a list left on the checked rows and frozen.
    aguarde.reset();
    EsvaziarLocais();
    // Rows already unchecked by the build do not pass SELECIONADO = 'T', so that filter has to go
    // before their marks can be put back.
    qrySetores_.DefinirFiltro("");
    for (qrySetores_.Primeiro(); !qrySetores_.Eof(); qrySetores_.Proximo()) {
      const int32_t c = static_cast<int32_t>(Inteiro(qrySetores_, "CODIGO"));
      const bool era =
          std::find(marcadosAntesDoBuild.begin(), marcadosAntesDoBuild.end(), c) != marcadosAntesDoBuild.end();
      // Writes only the rows whose mark changed. If 4 and 7 were checked and the build failed on 7
      // after finishing 4, then 4 alone is set back to "T".
      if ((Texto(qrySetores_, "SELECIONADO") == "T") != era) {
        qrySetores_.Editar();
        qrySetores_.DefinirValor("SELECIONADO", Valor(era ? "T" : "F"));
        qrySetores_.Gravar();
      }
    }
    // MontarSetor lowered the count for each sector it finished; in the example above it goes from
    // 1 back to 2.
    marcados_ = marcadosAntes;
    restaurarLista();
    Mensagem(QString::fromStdString(std::string("Não foi possível montar o relatório: ") + e.what()), this);
    return;
  }
  cdsAreas_.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioLicitacao", "pprRelatorio");
  // The report reads the member tables themselves, so they must stay filled while it is being
  // shown.
  rel->VincularPipeline("pplAreas", cdsAreas_);
  rel->VincularPipeline("pplRotas", cdsRotas_);
  rel->VincularPipeline("pplTrechos", cdsTrechos_);
  // The handler holds the report as a plain pointer, since it is registered on that same report.
  // The company logo is passed as a loading function, not as an image.
  rel->Registrar("pprRelatorioBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
