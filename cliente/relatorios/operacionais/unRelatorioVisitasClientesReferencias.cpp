/*
 * Builds the window that collects a period, vehicles and customers or references, asks the report
 * server for the visits and prints them grouped by customer. The frame in Moldura supplies the
 * operation and the vehicles; changing the operation clears both selections, refills the type
 * combos and reloads the customer grid. Checked customers live in clientes_, apart from the grid's
 * table, so the checks survive filtering, sorting and switching lists. Printing validates the
 * period, rebuilds veiculos_ from the frame, turns the server's answer into rows of two local
 * tables and binds those tables to a band layout. An error while the rows are built does not stop
 * the layout from opening.
 */
#include "cliente/relatorios/operacionais/unRelatorioVisitasClientesReferencias.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/uTextosVisitas.h"
#include "cliente/relatorios/operacionais/uVisitasClientes.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
namespace vv = visitas;
using relatorios::LerData;
using relatorios::LerHora;
using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

// A null field reads as empty text here and as 0 in Inteiro, so callers need no null test of their
// own.
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
int64_t Inteiro(const Valor& v) { return v.Nulo() ? 0 : v.ComoInteiro(); }
std::string Texto(const QLineEdit* e) { return e->text().trimmed().toStdString(); }

// "Seg 05/03 - 14h07m"; empty for none.
std::string MomentoCliente(TDateTime t) {
  // Written as a negation so that zero, negative values and NaN all give empty text; an entry or
  // exit stored as 0 therefore prints as blank.
  if (!(t > 0)) return {};
  return vv::DiaSemanaAbreviado(t) + " " + plataforma::FormatDateTime("dd/mm - hh\"h\"nn\"m\"", t);
}

}  // namespace

// The queries are only named here; cbxOperacoesChange and CarregarListas open them. Order matters
// in the body: widgets, the frame and the local tables come first, then the frame's callback and
// start, which may need all of them, and the user signals last.
TfrmRelatorioVisitasClientesReferencias::TfrmRelatorioVisitasClientesReferencias(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioVisitasClientesReferencias"),
      dm_(dm),
      clientes_(std::make_unique<sdb::ListaRelClientesCompleto>()),
      veiculos_(std::make_unique<sdb::ListaVeiculosPeriodo>()),
      qryAreas_("VisitasClientesReferencias.ListarAreas", dm.RemoteAdapterRelatorios()),
      qryRoteiros_("VisitasClientesReferencias.ListarRotas", dm.RemoteAdapterRelatorios()),
      qryTiposClientes_("VisitasClientesReferencias.TiposClientes", dm.RemoteAdapterRelatorios()),
      qryTiposReferencias_("VisitasClientesReferencias.TiposReferencias", dm.RemoteAdapterRelatorios()),
      qryClientesArea_("VisitasClientesReferencias.ClientesPorArea", dm.RemoteAdapterRelatorios()),
      qryClientesRoteiro_("VisitasClientesReferencias.ClientesPorRoteiro", dm.RemoteAdapterRelatorios()),
      qryClientes_("VisitasClientesReferencias.ClientesPorOperacao", dm.RemoteAdapterRelatorios()),
      qryClientesTotal_("VisitasClientesReferencias.ClientesTotal", dm.RemoteAdapterRelatorios()),
      qryReferencias_("VisitasClientesReferencias.ReferenciasPorOperacao", dm.RemoteAdapterRelatorios()),
      qryReferenciasTotal_("VisitasClientesReferencias.ReferenciasTotal", dm.RemoteAdapterRelatorios()) {
  setWindowTitle("Visitas por Clientes/Referências ");
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  auto* raiz = new QVBoxLayout(this);
  auto* periodo = new QHBoxLayout;
  // Both dates start as today, with the times running from 00:00 to the current minute, so the
  // untouched form covers today up to now.
  const QString hoje = QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", plataforma::Agora()));
  edtDataInicial = relatorios::NovoCampoMascara(this, "edtDataInicial", "99/99/9999; ", hoje);
  edtHoraInicial = relatorios::NovoCampoMascara(this, "edtHoraInicial", "99:99; ", "00:00");
  edtDataFinal = relatorios::NovoCampoMascara(this, "edtDataFinal", "99/99/9999; ", hoje);
  edtHoraFinal =
      relatorios::NovoCampoMascara(this, "edtHoraFinal", "99:99; ",
                                   QString::fromStdString(plataforma::FormatDateTime("hh:nn", plataforma::Agora())));
  periodo->addWidget(new QLabel("No período de", this));
  periodo->addWidget(edtDataInicial);
  periodo->addWidget(new QLabel("às ", this));
  periodo->addWidget(edtHoraInicial);
  periodo->addWidget(new QLabel("até", this));
  periodo->addWidget(edtDataFinal);
  periodo->addWidget(new QLabel("às ", this));
  periodo->addWidget(edtHoraFinal);
  periodo->addStretch();
  raiz->addLayout(periodo);

  relatorios::TVarianteMoldura v;
  v.Esquema = "VisitasClientesReferencias";
  v.TabelaVeiculos = "Veiculos";
  v.TabelaVeiculosOperacao = "VeiculosOperacao";
  v.Selecao = relatorios::TModoSelecao::Multipla;
  v.TituloSelecao = relatorios::TSelecionarTodos::EsvaziaSeAlgum;
  Moldura = new relatorios::TMolduraRelatorio(this, dm_.RemoteAdapterRelatorios(), v, dm_.CodigoEmpresa(),
                                              dm_.CodigoUsuario());
  Moldura->edtBuscaVeiculo->setToolTip("Pesquisar por Placa, Identificador, Veículo e Empresa");
  Moldura->btnFiltrarVeiculo->setToolTip("Pesquisar por Placa, Identificador, Veículo e Empresa");
  raiz->addWidget(Moldura, 1);

  auto* painel = new QGroupBox(this);
  auto* g = new QGridLayout(painel);
  const auto tipo = [&](QRadioButton*& r, QComboBox*& c, const char* nr, const char* texto, const char* nc, int col) {
    r = new QRadioButton(texto, painel);
    r->setObjectName(nr);
    c = new QComboBox(painel);
    c->setObjectName(nc);
    c->addItem("TODOS", 0);
    c->setEnabled(false);
    g->addWidget(r, 0, col);
    g->addWidget(c, 1, col);
  };
  tipo(cbxArea, cmbClientesPorArea, "cbxArea", "Clientes por Área", "cmbClientesPorArea", 0);
  tipo(cbxRoteiro, cmbClientesPorRoteiro, "cbxRoteiro", "Clientes por Roteiro", "cmbClientesPorRoteiro", 1);
  tipo(cbxClientes, cmbTodosClientes, "cbxClientes", "Todos os Clientes", "cmbTodosClientes", 2);
  tipo(cbxReferencias, cmbTodasReferencias, "cbxReferencias", "Todas as Referências", "cmbTodasReferencias", 3);
  // setChecked emits no clicked signal, so cbxClientesClick does not run for this initial choice
  // and its combo has to be enabled by hand.
  cbxClientes->setChecked(true);
  cmbTodosClientes->setEnabled(true);
  edtBuscaCliente = new QLineEdit(painel);
  edtBuscaCliente->setObjectName("edtBuscaCliente");
  btnFiltrarCliente = new QPushButton("Filtrar Clientes", painel);
  btnFiltrarCliente->setObjectName("btnFiltrarCliente");
  for (QWidget* w : {static_cast<QWidget*>(edtBuscaCliente), static_cast<QWidget*>(btnFiltrarCliente)})
    w->setToolTip("Pesquisar por Cliente");
  g->addWidget(edtBuscaCliente, 2, 0, 1, 3);
  g->addWidget(btnFiltrarCliente, 2, 3);
  // The check state is asked of ClienteMarcado by row instead of being stored in the table, which
  // is why a change to clientes_ must be followed by a viewport update.
  grdClientes = relatorios::NovaGradeMarcacao(painel, [this](int linha) { return ClienteMarcado(linha); });
  grdClientes->setObjectName("grdClientes");
  g->addWidget(grdClientes, 3, 0, 1, 4);
  raiz->addWidget(painel, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz, "Visualizar");

  // Done once for all six list queries, because CarregarListas closes and reopens these same
  // objects instead of creating new ones.
  for (auto* t : {&qryClientesArea_, &qryClientesRoteiro_, &qryClientes_, &qryClientesTotal_, &qryReferencias_,
                  &qryReferenciasTotal_})
    t->AdicionarCampoCalculado(relatorios::CampoSelecao());
  // CODIGOCLIENTE is what ties the visit rows to their customer row. The text sizes here match the
  // limits passed to Cortado in Imprimir; change both together.
  cdsReferencia_.CriarLocal({{"CODIGOCLIENTE", TipoCampo::Inteiro}, {"REFERENCIA", TipoCampo::Texto, 250}});
  cdsDetalhes_.CriarLocal({{"CODIGOCLIENTE", TipoCampo::Inteiro},
                           {"CODIGOVEICULO", TipoCampo::Inteiro},
                           {"PLACA", TipoCampo::Texto, 10},
                           {"VEICULO", TipoCampo::Texto, 250},
                           {"MOTORISTA", TipoCampo::Texto, 250},
                           {"DATAHORA_ENTRADA", TipoCampo::DataHora},
                           {"DATAHORA_SAIDA", TipoCampo::DataHora},
                           {"DATA", TipoCampo::DataHora},
                           {"DETALHE", TipoCampo::Texto, 250},
                           {"IDENTIFICADOR", TipoCampo::Texto, 30},
                           {"CHEGADA_FMT", TipoCampo::Texto, 20},
                           {"SAIDA_FMT", TipoCampo::Texto, 20},
                           {"PERMANENCIA", TipoCampo::Texto, 20}});
  // These tables are emptied and refilled on each print and serve only as the layout's source, so
  // there are no edits worth tracking.
  for (auto* t : {&cdsReferencia_, &cdsDetalhes_}) t->DefinirRegistrarAlteracoes(false);
  QGuiApplication::restoreOverrideCursor();

  // Assigned before Iniciar, so that an operation change raised while the frame starts already
  // reaches cbxOperacoesChange and fills the combos and the grid.
  Moldura->AoTrocarOperacao = [this] { cbxOperacoesChange(); };
  Moldura->Iniciar();

  // clicked and activated come from the user, not from setChecked or setCurrentIndex, so refilling
  // the combos in code does not trigger reloads through these connections.
  for (auto* r : {cbxArea, cbxRoteiro, cbxClientes, cbxReferencias})
    connect(r, &QRadioButton::clicked, this, [this, r] { cbxClientesClick(r); });
  for (auto* c : {cmbClientesPorArea, cmbClientesPorRoteiro, cmbTodosClientes, cmbTodasReferencias})
    connect(c, qOverload<int>(&QComboBox::activated), this, [this](int) { CarregarListas(); });
  connect(btnFiltrarCliente, &QPushButton::clicked, this, [this] { btnFiltrarClienteClick(); });
  // The row count is asked for at the moment of the search, and the null test covers the time when
  // CarregarListas has dropped the model.
  relatorios::BuscarAoTeclarEnter(
      edtBuscaCliente, [this] { btnFiltrarClienteClick(); }, grdClientes,
      [this] { return modeloClientes_ ? modeloClientes_->rowCount() : 0; });
  connect(grdClientes, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdClientesCellClick(i.row(), i.column()); });
  connect(grdClientes->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdClientesTitleClick(c); });
  for (auto* e : {edtHoraInicial, edtHoraFinal})
    connect(e, &QLineEdit::editingFinished, this, [this, e] {
      // displayText keeps the mask's blanks, so an untouched field is five characters that trim to
      // ":" and is let through here; btnImprimirClick is where a missing time is refused. A filled
      // time that LerHora rejects gets the message and the focus back.
      if (e->displayText().size() == 5 && e->displayText().trimmed() != ":" && !LerHora(Texto(e))) {
        Mensagem("Hora está em formato inválido", this);
        e->setFocus();
      }
    });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
}

// The grid is a child widget, deleted by the base destructor after the members of this class are
// gone. Detaching it first means it holds no pointer to modeloClientes_ during that time.
TfrmRelatorioVisitasClientesReferencias::~TfrmRelatorioVisitasClientesReferencias() { grdClientes->setModel(nullptr); }

// Anything other than the first three buttons falls through to the customers' combo, the same
// default CarregarListas uses.
QComboBox* TfrmRelatorioVisitasClientesReferencias::ComboDe(QRadioButton* r) const {
  if (r == cbxArea) return cmbClientesPorArea;
  if (r == cbxRoteiro) return cmbClientesPorRoteiro;
  if (r == cbxReferencias) return cmbTodasReferencias;
  return cmbTodosClientes;
}

// Both selections are dropped first, since they were made under the previous operation. Then the
// four type combos are refilled from their tables and the customer grid is reloaded.
void TfrmRelatorioVisitasClientesReferencias::cbxOperacoesChange() {
  clientes_->Clear();
  veiculos_->Clear();
  const int32_t operacao = Moldura->OperacaoEscolhida();
  try {
    const std::pair<tabelas::Tabela*, QComboBox*> listas[] = {{&qryAreas_, cmbClientesPorArea},
                                                              {&qryRoteiros_, cmbClientesPorRoteiro},
                                                              {&qryTiposClientes_, cmbTodosClientes},
                                                              {&qryTiposReferencias_, cmbTodasReferencias}};
    for (auto [t, c] : listas) {
      // Each type table is fetched once for the company and stays open; later calls only change
      // the local filter. Going from operation 3 to 5 just replaces "CODIGOOPERACOES = 3" with
      // "CODIGOOPERACOES = 5", with no new opening.
      if (!t->Ativa()) {
        t->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
        t->Abrir();
      }
      t->DefinirFiltro(fmt::format("CODIGOOPERACOES = {}", operacao));
      t->DefinirFiltrado(true);
      // Silences the combo while it is emptied and refilled; the blocker ends with each pass of
      // the loop, so signals work again before the next combo.
      const QSignalBlocker b(c);
      c->clear();
      c->addItem("TODOS", 0);
      for (t->Primeiro(); !t->Eof(); t->Proximo())
        c->addItem(QString::fromStdString(Texto(t->ValorCampo("DESCRICAO"))),
                   static_cast<int>(Inteiro(t->ValorCampo("CODIGO"))));
      c->setCurrentIndex(0);
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioVisitasClientesReferencias.cbxOperacoesChange", false);
  }
  // Outside the try on purpose of flow: the grid follows the new operation even when a type list
  // failed to load and the failure was only logged.
  CarregarListas();
}

// Enables the combo of the clicked button alone and loads its list. clientes_ is left as it is, so
// items checked in one list stay selected while another is shown and are sent to the report as
// well.
void TfrmRelatorioVisitasClientesReferencias::cbxClientesClick(QRadioButton* origem) {
  const char* dica = origem == cbxArea          ? "Pesquisar por Área"
                     : origem == cbxRoteiro     ? "Pesquisar por Roteiro"
                     : origem == cbxReferencias ? "Pesquisar por Referências"
                                                : "Pesquisar por Cliente";
  edtBuscaCliente->setToolTip(dica);
  btnFiltrarCliente->setToolTip(dica);
  for (auto* r : {cbxArea, cbxRoteiro, cbxClientes, cbxReferencias}) ComboDe(r)->setEnabled(r == origem);
  ComboDe(origem)->setFocus();
  // Needs the radio button already checked, which holds inside a clicked handler, because
  // CarregarListas looks at the buttons and not at origem.
  CarregarListas();
  edtBuscaCliente->clear();
  if (clientesAtivos_) {
    clientesAtivos_->DefinirFiltrado(false);
    if (modeloClientes_) modeloClientes_->Recarregar();
  }
}

// Chooses the query from the checked button and, for customers and references, from the operation;
// then reopens it and gives the grid a new model. It does not touch clientes_, so rows already
// selected appear checked again if the new list contains them.
void TfrmRelatorioVisitasClientesReferencias::CarregarListas() {
  // A new list starts a new header cycle: the next click on the check column's title marks rows
  // instead of clearing them.
  todosClientes_ = false;
  // The order is view, model, table: the grid lets go of the model before it is destroyed, and the
  // model goes before the table it reads is closed.
  grdClientes->setModel(nullptr);
  modeloClientes_.reset();
  if (clientesAtivos_) {
    clientesAtivos_->Fechar();
    // The query objects are reused, so without this the condition of the previous type would still
    // be there when the next one is added.
    clientesAtivos_->LimparCondicoes();
  }
  const int32_t operacao = Moldura->OperacaoEscolhida();
  tabelas::Tabela* t = nullptr;
  QComboBox* combo = nullptr;
  // The one server-side condition: a field, an operator and a typed code, never typed text.
  std::string campo;
  if (cbxArea->isChecked()) {
    t = &qryClientesArea_;
    combo = cmbClientesPorArea;
    campo = "CODIGOAREAS";
  } else if (cbxRoteiro->isChecked()) {
    t = &qryClientesRoteiro_;
    combo = cmbClientesPorRoteiro;
    campo = "CODIGOROTEIRO";
  } else if (cbxReferencias->isChecked()) {
    // A positive operation uses the query restricted to it; zero or less uses the company-wide
    // one, which takes no operation parameter. Customers below follow the same rule.
    t = operacao > 0 ? &qryReferencias_ : &qryReferenciasTotal_;
    combo = cmbTodasReferencias;
    campo = "CODIGOTIPOREFERNCIA";
  } else {
    t = operacao > 0 ? &qryClientes_ : &qryClientesTotal_;
    combo = cmbTodosClientes;
    campo = "CODIGOCLIENTETIPOS";
  }
  const int escolhido = combo->currentData().toInt();
  if (escolhido > 0) t->AdicionarCondicao(campo, tabelas::OperadorWhere::Igual, Valor(escolhido));
  t->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  // With "TODAS" the area and route lists hold the customers of every operation of the company.
  if (t != &qryClientesTotal_ && t != &qryReferenciasTotal_) t->DefinirParametro("CODIGOOPERACAO", operacao);
  // The same object may still carry the search filter from an earlier display, which would hide
  // rows of the fresh list.
  t->DefinirFiltrado(false);
  t->Abrir();
  // CODIGO comes last to settle the order of equal descriptions; customers are also ordered by
  // CNPJ before it, references are not.
  t->OrdenarPor(t == &qryReferencias_ || t == &qryReferenciasTotal_
                    ? std::vector<tabelas::CampoIndice>{{"DESCRICAO"}, {"CODIGO"}}
                    : std::vector<tabelas::CampoIndice>{{"DESCRICAO"}, {"CNPJ"}, {"CODIGO"}});
  t->Primeiro();
  // The table and its model are replaced together; the click, filter and check methods test these
  // pointers and then read rows through them.
  clientesAtivos_ = t;
  modeloClientes_ = std::make_unique<ModeloTabela>(*t);
  relatorios::MostrarGradeMarcacao(*grdClientes, *modeloClientes_, *t);
}

// Filters the rows already loaded, without asking the server again. Selected customers hidden by
// the filter remain in clientes_ and still go into the report.
void TfrmRelatorioVisitasClientesReferencias::btnFiltrarClienteClick() {
  if (!clientesAtivos_ || !modeloClientes_) return;
  const std::string texto = edtBuscaCliente->text().toStdString();
  if (texto.empty()) {
    clientesAtivos_->DefinirFiltrado(false);
  } else {
    // Literal: a quote or a percent sign matches itself.
    clientesAtivos_->DefinirFiltro("DESCRICAO LIKE " + tabelas::CitarContem(texto));
    clientesAtivos_->DefinirFiltrado(true);
  }
  modeloClientes_->Recarregar();
  grdClientes->viewport()->update();
}

// Grid rows count from 0 and table records from 1, so row 0 reads record 1. The code found there
// is searched for in clientes_; a row outside the table counts as not checked.
bool TfrmRelatorioVisitasClientesReferencias::ClienteMarcado(int linha) const {
  if (!clientesAtivos_ || linha < 0 || linha >= clientesAtivos_->QuantidadeRegistros()) return false;
  const int32_t codigo =
      static_cast<int32_t>(Inteiro(clientesAtivos_->ValorNaLinha(linha + 1, clientesAtivos_->IndiceCampo("CODIGO"))));
  for (int i = 0; i < clientes_->GetCount(); ++i)
    if (clientes_->GetItems(i)->Codigo == codigo) return true;
  return false;
}

// Toggles one customer: found in clientes_ by code it is removed, otherwise it is added. Clicks on
// other columns do nothing. grdClientesTitleClick calls this too, so its effect must remain a
// plain toggle of a single row.
void TfrmRelatorioVisitasClientesReferencias::grdClientesCellClick(int linha, int coluna) {
  if (!clientesAtivos_ || !modeloClientes_ || modeloClientes_->Campo(coluna) != "SELECIONADO" || linha < 0 ||
      linha >= clientesAtivos_->QuantidadeRegistros())
    return;
  auto v = [&](const char* campo) {
    return clientesAtivos_->ValorNaLinha(linha + 1, clientesAtivos_->IndiceCampo(campo));
  };
  const int32_t codigo = static_cast<int32_t>(Inteiro(v("CODIGO")));
  for (int i = 0; i < clientes_->GetCount(); ++i)
    if (clientes_->GetItems(i)->Codigo == codigo) {
      // Returning at once matters: the deletion shifts the later items and shortens the list this
      // loop is walking, and going on would reach the code below that adds the customer again.
      clientes_->Delete(i);
      grdClientes->viewport()->update();
      return;
    }
  // The whole place is copied, not just its code, because clientes_ is what goes to the server and
  // the row may be filtered out or its table closed by then. Null columns become empty text or 0.
  auto& c = clientes_->Add();
  c.Codigo = codigo;
  c.Nome = Texto(v("DESCRICAO"));
  c.CNPJ = Texto(v("CNPJ"));
  c.Endereco = Texto(v("ENDERECO"));
  c.Numero = static_cast<int32_t>(Inteiro(v("NUMERO")));
  c.Bairro = Texto(v("BAIRRO"));
  c.Cidade = Texto(v("CIDADE"));
  c.UF = Texto(v("UF"));
  c.Latitude = static_cast<int32_t>(Inteiro(v("LATITUDE")));
  c.Longitude = static_cast<int32_t>(Inteiro(v("LONGITUDE")));
  c.Raio = static_cast<int32_t>(Inteiro(v("RAIO")));
  grdClientes->viewport()->update();
}

// A click on the check column's title marks or clears all listed rows; any other title sorts by
// that column.
void TfrmRelatorioVisitasClientesReferencias::grdClientesTitleClick(int coluna) {
  if (!clientesAtivos_ || !modeloClientes_) return;
  if (modeloClientes_->Campo(coluna) != "SELECIONADO") {
    modeloClientes_->OrdenarPeloTitulo(coluna);
    return;
  }
  grdClientes->setUpdatesEnabled(false);
  const int col = modeloClientes_->Coluna("SELECIONADO");
  for (int l = 0; l < clientesAtivos_->QuantidadeRegistros(); ++l)
    if (ClienteMarcado(l) == todosClientes_) grdClientesCellClick(l, col);
  todosClientes_ = !todosClientes_;
  grdClientes->setUpdatesEnabled(true);
  grdClientes->viewport()->update();
}

// Rebuilds the vehicle list sent to the server from the frame's selection. It runs at each print,
// so veiculos_ reflects the checks of that moment and gathers no duplicates from earlier runs.
void TfrmRelatorioVisitasClientesReferencias::SincronizarVeiculos() {
  auto& sel = Moldura->Selecao();
  // No vehicle checked means every listed vehicle, and they stay checked.
  if (sel.Vazia()) {
    for (int l = 0; l < Moldura->ModeloVeiculos().rowCount(); ++l) sel.Adicionar(Moldura->VeiculoDaLinha(l));
    Moldura->Repintar();
  }
  veiculos_->Clear();
  auto& t = Moldura->Veiculos();
  for (const auto& s : sel.Itens()) {
    auto& e = veiculos_->Add();
    e.CodigoVeiculo = s.CodigoVeiculo;
    e.Descricao = s.Descricao;
    e.Placa = s.Placa;
    // The element has two separate fields of this name, one in each class written here; qualifying
    // them is what lets both receive the operation.
    e.TVeiculosPeriodo::CodigoOperacao = s.CodigoOperacao;
    e.TVeiculos::CodigoOperacao = s.CodigoOperacao;
    e.CodigoPeriodoVisita = -1;
    e.Regioes = std::make_unique<sdb::ListaRelRegioes>();
    // The selection lacks these three settings, so they come from the frame's table, whose records
    // count from 1. The first row with the same vehicle code wins; if there is none, the fields
    // keep the values Add gave them.
    for (int l = 1; l <= t.QuantidadeRegistros(); ++l)
      if (Inteiro(t.ValorNaLinha(l, t.IndiceCampo("CODIGOVEICULO"))) == s.CodigoVeiculo) {
        e.TempoParada = Texto(t.ValorNaLinha(l, t.IndiceCampo("TEMPOPARADA")));
        e.OperadorPadrao = Texto(t.ValorNaLinha(l, t.IndiceCampo("OPERADOR"))) == "T";
        e.TempoLigarTrajeto = Texto(t.ValorNaLinha(l, t.IndiceCampo("LIGACAOTRAJETO")));
        break;
      }
  }
}

// Checks run in order and the first failure stops with its message. Vehicles are not tested,
// because SincronizarVeiculos takes an empty selection to mean all the listed ones.
void TfrmRelatorioVisitasClientesReferencias::btnImprimirClick() {
  const auto di = LerData(Texto(edtDataInicial)), df = LerData(Texto(edtDataFinal));
  const auto hi = LerHora(Texto(edtHoraInicial)), hf = LerHora(Texto(edtHoraFinal));
  if (!di || !hi) {
    Mensagem("O período inicial é inválido!", this);
    return;
  }
  if (!df || !hf) {
    Mensagem("O período final é inválido!", this);
    return;
  }
  // A TDateTime counts days, with the time as a fraction, so date plus time gives the instant:
  // 14:30 adds about 0.6042. Equal start and end pass; only an end before the start is refused.
  const TDateTime inicio = *di + *hi, fim = *df + *hf;
  if (fim < inicio) {
    Mensagem("Período Inicial não pode ser maior que o Período Final!", this);
    return;
  }
  if (clientes_->GetCount() == 0) {
    Mensagem("Selecione o Cliente", this);
    return;
  }
  Imprimir(inicio, fim);
}

// Runs in three stages: fetch the visits and fill the local tables, set their order and bind them
// to the layout, then work out the totals and show the report. Only the first stage is inside the
// try, so the others run with whatever rows exist.
void TfrmRelatorioVisitasClientesReferencias::Imprimir(TDateTime inicio, TDateTime fim) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Removes the previous run's rows, which would otherwise be printed and totalled along with the
  // new ones.
  for (auto* t : {&cdsReferencia_, &cdsDetalhes_}) relatorios::EsvaziarLocal(*t);
  std::string erro;
  try {
    SincronizarVeiculos();
    auto resposta = dm_.ServidorRelatorio().MontarRelatorioVisitaClientePeriodo(
        clientes_.get(), veiculos_.get(), inicio, fim, Moldura->OperacaoEscolhida(), dm_.CodigoEmpresa());
    // The answer as the rules read it; a vehicle the store does not hold (another company's code
    // sent by hand) gives no rows.
    std::vector<vv::TVeiculoVisitas> veiculos;
    // The test on resposta makes a null answer behave like an empty one: no vehicles, hence no
    // rows from the loop.
    for (int i = 0; resposta && i < resposta->GetCount(); ++i) {
      const sdb::TRelatorioReferencia& r = *resposta->GetItems(i);
      bool nosso = false;
      // The returned vehicle must be among those sent; one match anywhere in veiculos_ is enough
      // to keep it.
      for (int k = 0; k < veiculos_->GetCount(); ++k) nosso |= veiculos_->GetItems(k)->CodigoVeiculo == r.CodigoVeiculo;
      if (!nosso) continue;
      vv::TVeiculoVisitas v;
      v.CodigoVeiculo = r.CodigoVeiculo;
      v.Placa = r.Placa;
      v.Identificador = r.Identificador;
      v.Veiculo = r.Veiculo;
      v.Motorista = r.Motorista;
      const auto& escalas = r.GetListaEscalas();
      for (int k = 0; k < escalas.GetCount(); ++k)
        v.Escalas.push_back(
            {escalas.GetItems(k)->Motorista, escalas.GetItems(k)->DataHoraInicio, escalas.GetItems(k)->DataHoraFim});
      const auto& refs = r.GetListaReferencias();
      for (int k = 0; k < refs.GetCount(); ++k) {
        const sdb::TRelReferencias& ref = *refs.GetItems(k);
        vv::TLugarVisitado l;
        // The type's code takes precedence when present: CodigoTipo 12 gives 12, while CodigoTipo
        // 0 with CodigoReferencia 345 gives 345. This code identifies the place to the rules that
        // build the rows.
        l.Codigo = ref.CodigoTipo != 0 ? ref.CodigoTipo : static_cast<int32_t>(ref.CodigoReferencia);
        l.Referencia = ref.Referencia;
        const sdb::TDadosReferencia& d = ref.GetInfoReferencia();
        l.CNPJ = d.CNPJ;
        l.Endereco = d.Endereco;
        l.Numero = d.Numero;
        l.Bairro = d.Bairro;
        l.Cidade = d.Cidade;
        l.UF = d.UF;
        const auto& ps = ref.GetListaHorariosCumpridos();
        for (int p = 0; p < ps.GetCount(); ++p) {
          const auto* h = ps.GetItems(p);
          // Only the two named types become entry and exit; any other type the server sends is
          // treated as a checkpoint.
          l.Passagens.push_back({h->DataHora, h->Tipo == sdb::TipoHorario_EntradaPC ? vv::TTipoPassagem::Entrada
                                              : h->Tipo == sdb::TipoHorario_SaidaPC ? vv::TTipoPassagem::Saida
                                                                                    : vv::TTipoPassagem::CheckPoint});
        }
        v.Lugares.push_back(std::move(l));
      }
      veiculos.push_back(std::move(v));
    }
    // The rules return two lists, customers and visit rows, which feed the two local tables below.
    const vv::TRelatorioVisitas rel = vv::MontarRelatorioVisitas(veiculos, inicio);
    for (const auto& c : rel.Clientes) {
      cdsReferencia_.Acrescentar();
      cdsReferencia_.DefinirValor("CODIGOCLIENTE", c.CodigoCliente);
      cdsReferencia_.DefinirValor("REFERENCIA", vv::Cortado(c.Referencia, 250));
      cdsReferencia_.Gravar();
    }
    for (const auto& l : rel.Visitas) {
      cdsDetalhes_.Acrescentar();
      cdsDetalhes_.DefinirValor("CODIGOCLIENTE", l.CodigoCliente);
      cdsDetalhes_.DefinirValor("CODIGOVEICULO", l.CodigoVeiculo);
      cdsDetalhes_.DefinirValor("PLACA", vv::Cortado(l.Placa, 10));
      cdsDetalhes_.DefinirValor("VEICULO", vv::Cortado(l.Veiculo, 250));
      cdsDetalhes_.DefinirValor("MOTORISTA", vv::Cortado(l.Motorista, 250));
      cdsDetalhes_.DefinirValor("DATAHORA_ENTRADA", l.Entrada);
      cdsDetalhes_.DefinirValor("DATAHORA_SAIDA", l.Saida);
      // Dropping the fraction leaves the bare day, so 45000.75 is stored as 45000. The index below
      // sorts on this field before the entry and exit instants.
      cdsDetalhes_.DefinirValor("DATA", std::floor(l.Data));
      cdsDetalhes_.DefinirValor("DETALHE", l.Detalhe);
      cdsDetalhes_.DefinirValor("IDENTIFICADOR", vv::Cortado(l.Identificador, 30));
      // A row with DETALHE prints that text in place of a visit, so its arrival, departure and
      // stay fields are left unset. In the others a missing instant of 0 formats as empty text.
      if (l.Detalhe.empty()) {
        cdsDetalhes_.DefinirValor("CHEGADA_FMT", MomentoCliente(l.Entrada));
        cdsDetalhes_.DefinirValor("SAIDA_FMT", MomentoCliente(l.Saida));
        cdsDetalhes_.DefinirValor("PERMANENCIA", vv::PermanenciaCliente(vv::Permanencia({"", l.Entrada, l.Saida})));
      }
      cdsDetalhes_.Gravar();
    }
  } catch (const std::exception& e) {
    // The layout still opens with the rows built so far; the error is said after it.
    erro = e.what();
    // Rows already stored stay in the tables, and the saved text is shown once the report has been
    // presented.
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioVisitasClientesReferencias.btnImprimirClick", false);
  }
  tabelas::OpcoesIndice o;
  // Customers print by name, while visit rows are ordered by customer code, then day, entry and
  // exit, which keeps each customer's rows together and in time order.
  cdsReferencia_.AdicionarIndice("idxReferencia", "REFERENCIA", o);
  cdsReferencia_.DefinirIndice("idxReferencia");
  cdsDetalhes_.AdicionarIndice("idxDataHora", "CODIGOCLIENTE;DATA;DATAHORA_ENTRADA;DATAHORA_SAIDA", o);
  cdsDetalhes_.DefinirIndice("idxDataHora");
  cdsReferencia_.Primeiro();
  cdsDetalhes_.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioVisitasClientesReferencias", "pprRelatorioReferencia");
  rel->DefinirNomeDocumento(QString("Relatório de %1 até %2")
                                .arg(QString::fromStdString(plataforma::FormatDateTime("dd-mm-yyyy", inicio)),
                                     QString::fromStdString(plataforma::FormatDateTime("dd-mm-yyyy", fim))));
  rel->VincularPipeline("pplReferencias", cdsReferencia_);
  rel->VincularPipeline("pplDetalhes", cdsDetalhes_);
  // A plain pointer for handlers that are registered in the report itself: they use it while the
  // report exists and do not own it.
  auto* r = rel.get();
  rel->Registrar("pprRelatorioReferenciaBeforePrint",
                 [this, r](TEvento&) { logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  // The instants are captured by value, so the heading shows the period that was validated even if
  // the form's fields change afterwards.
  rel->Registrar("ppLabel4GetText", [inicio, fim](TEvento& ev) {
    ev.Texto = QString("Período: De: %1 Até: %2")
                   .arg(QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy - hh:nn", inicio)),
                        QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy - hh:nn", fim)));
  });
  const auto campo = [r](const char* c) { return r->Campo("pplDetalhes", c); };
  // Shows the detail text when there is one, otherwise the driver followed by " :", so "ABC"
  // becomes "ABC :". With no driver, blanks stand in for the name and the colon is kept.
  rel->Registrar("ppDBText9GetText", [campo](TEvento& ev) {
    const QString detalhe = campo("DETALHE");
    if (!detalhe.isEmpty()) {
      ev.Texto = detalhe;
      return;
    }
    const QString m = campo("MOTORISTA");
    ev.Texto = m.isEmpty() ? "             :" : m + " :";
  });
  // Blanks the arrival label on detail rows, which have no arrival to show.
  rel->Registrar("lblChegadaGetText", [campo](TEvento& ev) {
    if (!campo("DETALHE").isEmpty()) ev.Texto.clear();
  });
  // The customer's totals over its visit rows, worked out before the print: the footer prints
  // when the list has already moved to the next customer, so the header names the customer.
  std::map<int32_t, vv::TTotalCliente> totais;
  {
    // The lines are read back from cdsDetalhes_ because the rules' result ended with the try
    // block; this way the totals cover exactly the rows that will print, even after an error cut
    // the filling short.
    std::vector<vv::TLinhaVisita> linhas;
    const int cc = cdsDetalhes_.IndiceCampo("CODIGOCLIENTE"), cd = cdsDetalhes_.IndiceCampo("DETALHE"),
              ce = cdsDetalhes_.IndiceCampo("DATAHORA_ENTRADA"), cs = cdsDetalhes_.IndiceCampo("DATAHORA_SAIDA");
    for (int l = 1; l <= cdsDetalhes_.QuantidadeRegistros(); ++l) {
      vv::TLinhaVisita v;
      v.CodigoCliente = static_cast<int32_t>(Inteiro(cdsDetalhes_.ValorNaLinha(l, cc)));
      v.Detalhe = Texto(cdsDetalhes_.ValorNaLinha(l, cd));
      const Valor& e = cdsDetalhes_.ValorNaLinha(l, ce);
      const Valor& sd = cdsDetalhes_.ValorNaLinha(l, cs);
      // A null instant goes back to 0, the same mark for a missing entry or exit that
      // MomentoCliente uses.
      v.Entrada = e.Nulo() ? 0 : e.ComoDecimal();
      v.Saida = sd.Nulo() ? 0 : sd.ComoDecimal();
      linhas.push_back(std::move(v));
    }
    for (int l = 1; l <= cdsReferencia_.QuantidadeRegistros(); ++l) {
      const auto c =
          static_cast<int32_t>(Inteiro(cdsReferencia_.ValorNaLinha(l, cdsReferencia_.IndiceCampo("CODIGOCLIENTE"))));
      // Each customer's total is taken over the full list of lines, with the code telling
      // TotalCliente which customer is wanted.
      totais[c] = vv::TotalCliente(linhas, c);
    }
  }
  // Shared, not copied: the header handler writes the customer's code and the total handlers read
  // it later, so all of them must hold the same integer.
  auto atual = std::make_shared<int32_t>(0);
  // Leaves the text unchanged and serves only to record the header's customer. If this handler
  // were dropped, atual would stay 0 and the totals would no longer follow the customer.
  rel->Registrar("ppDBText1GetText",
                 [r, atual](TEvento&) { *atual = r->Campo("pplReferencias", "CODIGOCLIENTE").toInt(); });
  // Keeps its own copy of the totals next to the shared code, and returns an empty total when that
  // code has no entry in the map.
  const auto total = [totais, atual] {
    const auto i = totais.find(*atual);
    return i == totais.end() ? vv::TTotalCliente{} : i->second;
  };
  rel->Registrar("lblTotalGetText", [total](TEvento& ev) {
    const vv::TTotalCliente t = total();
    ev.Texto =
        QString::fromStdString("TOTAL DE PERMANÊNCIA NO PERÍODO: " + vv::TotalPermanencia(t.Permanencia, t.Visitas));
  });
  rel->Registrar("lblTotalVisitasGetText",
                 [total](TEvento& ev) { ev.Texto = QString("TOTAL DE VISITAS:   %1").arg(total().Visitas); });
  // Restored before the report is presented, so the wait cursor does not stay on while the user is
  // looking at it.
  QGuiApplication::restoreOverrideCursor();
  relatorios::ApresentacaoRelatorio()(*rel, this);
  if (!erro.empty()) Mensagem(QString::fromStdString("Erro ao montar o relatório: " + erro), this);
}

}  // namespace cliente
