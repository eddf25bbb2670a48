/*
 * Runs a modal picker over server tables, with a references page and a customers page that share
 * one grid, one pair of filter buttons and one way of marking rows. ConfigurarClientes chooses the
 * page, FiltrarDados builds a filter and chooses the customers' table, and Desenhar rebuilds the
 * grid from whatever TabelaAtual returns. Clicks on the marks column change
 * ReferenciasSelecionadas or ClientesSelecionados and then redraw, so the marks are derived from
 * those two. The read-back accessors depend on the table's current record, which is why Desenhar
 * and SelecionarTodos put it back after walking the table.
 */
#include "cliente/planejamento/planos/unReferenciasSelecionar.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "cliente/base/uTextosCoordenadas.h"
#include "cliente/comum/uSessaoParceiros.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

namespace {

// A null becomes 0, the same value CodigoItem gives for no choice, so an item loaded from a null
// code does not narrow the area or route filter.
long long Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro()); }
QString Texto(const Valor& v) { return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto()); }

// The table is created closed and bound to the shared source; the methods below test Ativa() and
// open it when they first need it.
std::unique_ptr<Tabela> NovaTabela(const char* nome) { return std::make_unique<Tabela>(nome, parceiros::Fonte()); }

// The typed text as a filter part: "<campo> LIKE '%TEXT%'" in upper case, quoted.
void ParteTexto(std::vector<std::string>& partes, const char* campo, const QLineEdit* edt) {
  const QString t = edt->text().trimmed();
  if (!t.isEmpty()) partes.push_back(std::string(campo) + " LIKE " + tabelas::CitarContem(t.toUpper().toStdString()));
}

// An empty list gives an empty string, which FiltrarDados takes as "no filter". The parts
// "CODIGOOPERACAO=3" and "CODIGOAREAS=7" would give "CODIGOOPERACAO=3 AND CODIGOAREAS=7".
std::string Juntar(const std::vector<std::string>& partes) {
  std::string r;
  for (const auto& p : partes) r += (r.empty() ? "" : " AND ") + p;
  return r;
}

long long CodigoItem(const QComboBox* c) { return c->currentIndex() < 0 ? 0 : c->currentData().toLongLong(); }

}  // namespace

TfrmReferenciasSelecionar::TfrmReferenciasSelecionar(QWidget* dono) : TfrmFormSkin(dono, "TfrmReferenciasSelecionar") {
  // Override cursors stack in Qt, so this one needs the matching restoreOverrideCursor at the end
  // of the constructor, after the lists have been loaded.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  setWindowTitle("Selecione a referência");
  setModal(true);
  qryReferencias = NovaTabela("SelecionarReferencia.Referencias");
  qryClientes = NovaTabela("SelecionarReferencia.Clientes");
  qryClientesPorArea = NovaTabela("SelecionarReferencia.ClientesPorArea");
  qryClientesPorRota = NovaTabela("SelecionarReferencia.ClientesPorRota");
  qryClientesTipos = NovaTabela("SelecionarReferencia.ClientesTipos");
  qryAreas = NovaTabela("SelecionarReferencia.Lista_Areas");
  qryRoteiros = NovaTabela("SelecionarReferencia.Lista_Roteiros");
  qryReferenciasProgramacaoHorarios = NovaTabela("SelecionarReferencia.ProgramacaoHorario");
  qryClientesPorAreaProgramacaoHorarios = NovaTabela("SelecionarReferencia.ClientesPorAreaProgramacaoHorarios");
  qryClientesPorRotaProgramacaoHorarios = NovaTabela("SelecionarReferencia.ClientesPorRotaProgramacaoHorarios");
  qryClientesPorAreaTurnos = NovaTabela("SelecionarReferencia.ClientesPorAreaTurnos");
  qryClientesPorRotaTurnos = NovaTabela("SelecionarReferencia.ClientesPorRotaTurnos");

  auto* layout = new QVBoxLayout(this);
  auto edit = [this](const char* nome) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    return e;
  };
  auto radio = [this](const char* nome, const char* texto) {
    auto* r = new QRadioButton(texto, this);
    r->setObjectName(nome);
    return r;
  };
  auto combo = [this](const char* nome) {
    auto* c = new QComboBox(this);
    c->setObjectName(nome);
    return c;
  };
  tsReferencias = new QWidget(this);
  tsReferencias->setObjectName("tsReferencias");
  {
    // Adding a widget to this layout makes tsReferencias its parent. Radio buttons exclude each
    // other among siblings, so the two operation buttons form one group and the three customer
    // kinds under tsClientes another; with one common parent, ticking a kind would untick the
    // operation.
    auto* g = new QGridLayout(tsReferencias);
    edtDescricao = edit("edtDescricao");
    edtCidade = edit("edtCidade");
    rbTodasOperacoes = radio("rbTodasOperacoes", "Todas as Operações");
    rbOperacaoAtual = radio("rbOperacaoAtual", "Apenas da Operação Atual");
    g->addWidget(new QLabel("Descrição", tsReferencias), 0, 0);
    g->addWidget(edtDescricao, 0, 1);
    g->addWidget(new QLabel("Cidade", tsReferencias), 1, 0);
    g->addWidget(edtCidade, 1, 1);
    g->addWidget(rbTodasOperacoes, 2, 0);
    g->addWidget(rbOperacaoAtual, 2, 1);
  }
  tsClientes = new QWidget(this);
  tsClientes->setObjectName("tsClientes");
  {
    auto* g = new QGridLayout(tsClientes);
    cbxTodos = radio("cbxTodos", "Clientes por tipo");
    cbxArea = radio("cbxArea", "Clientes por Área");
    cbxRoteiro = radio("cbxRoteiro", "Clientes por Roteiro");
    cmbClientesTipos = combo("cmbClientesTipos");
    cmbClientesPorArea = combo("cmbClientesPorArea");
    cmbClientesPorRoteiro = combo("cmbClientesPorRoteiro");
    edtDescricaoCliente = edit("edtDescricaoCliente");
    edtCidadeCliente = edit("edtCidadeCliente");
    g->addWidget(cbxTodos, 0, 0);
    g->addWidget(cmbClientesTipos, 0, 1);
    g->addWidget(cbxArea, 1, 0);
    g->addWidget(cmbClientesPorArea, 1, 1);
    g->addWidget(cbxRoteiro, 2, 0);
    g->addWidget(cmbClientesPorRoteiro, 2, 1);
    g->addWidget(new QLabel("Descrição", tsClientes), 3, 0);
    g->addWidget(edtDescricaoCliente, 3, 1);
    g->addWidget(new QLabel("Cidade", tsClientes), 4, 0);
    g->addWidget(edtCidadeCliente, 4, 1);
  }
  layout->addWidget(tsReferencias);
  layout->addWidget(tsClientes);
  auto* filtros = new QHBoxLayout;
  btnFiltrar = new QPushButton("Filtrar Dados", this);
  btnFiltrar->setObjectName("btnFiltrar");
  btnLimparFiltro = new QPushButton("Limpar Filtro", this);
  btnLimparFiltro->setObjectName("btnLimparFiltro");
  filtros->addWidget(btnFiltrar);
  filtros->addWidget(btnLimparFiltro);
  filtros->addStretch(1);
  layout->addLayout(filtros);
  GridReferencias = new QTableWidget(this);
  GridReferencias->setObjectName("GridReferencias");
  GridReferencias->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridReferencias->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridReferencias->verticalHeader()->hide();
  GridReferencias->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(GridReferencias, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  btnOk = new QPushButton("Ok", this);
  btnOk->setObjectName("btnOk");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancelar);
  layout->addLayout(botoes);
  resize(760, 520);

  connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { FiltrarDados(); });
  connect(btnLimparFiltro, &QPushButton::clicked, this, [this] { LimparFiltro(); });
  // A click on the marks column toggles the row and moves the table to its record. Clicks on the
  // other columns are ignored here and leave the current record where it was.
  connect(GridReferencias, &QTableWidget::cellClicked, this, [this](int linha, int coluna) {
    if (coluna == 0) Selecionar(linha);
  });
  connect(GridReferencias->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    if (coluna == 0)
      SelecionarTodos();
    else
      OrdenarReferencias(coluna);
  });
  // toggled fires for the button switched off as well as for the one switched on; the test on
  // ligado makes one change of kind run MarcarTipo once.
  for (auto* r : {cbxTodos, cbxArea, cbxRoteiro})
    connect(r, &QRadioButton::toggled, this, [this](bool ligado) {
      if (ligado) MarcarTipo();
    });

  CarregarLista(*qryClientesTipos, cmbClientesTipos);
  CarregarLista(*qryAreas, cmbClientesPorArea);
  CarregarLista(*qryRoteiros, cmbClientesPorRoteiro);
  cbxTodos->setChecked(true);
  rbTodasOperacoes->setChecked(true);
  MarcarTipo();
  // Opens on the references page. Through Mostrar and LimparFiltro this opens qryReferencias,
  // draws the empty grid and ticks rbOperacaoAtual, so it must come after the widgets, tables and
  // connections exist.
  ConfigurarClientes(false, {});
  QApplication::restoreOverrideCursor();
}

TfrmReferenciasSelecionar::~TfrmReferenciasSelecionar() = default;

// Reads the whole table into the combo, with the description as text and the code as item data,
// then closes it, since the combo is all that is used later. Signals are blocked so that filling
// it is not seen as a choice.
void TfrmReferenciasSelecionar::CarregarLista(Tabela& t, QComboBox* combo) {
  const QSignalBlocker bloqueio(combo);
  combo->clear();
  if (!t.Ativa()) t.Abrir();
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    combo->addItem(Texto(t.ValorCampo("DESCRICAO")), QVariant(Inteiro(t.ValorCampo("CODIGO"))));
  t.Fechar();
  // An empty table still leaves one item with code 0, so there is always a current item and its
  // code adds no filter.
  if (combo->count() == 0) combo->addItem("TODOS", QVariant(0LL));
  combo->setCurrentIndex(0);
}

// The customers' tables take the operation as a query parameter, while the references are narrowed
// by operacao_ in the filter of FiltrarDados. The tables are neither opened nor closed here; that
// happens in LimparFiltro and FiltrarDados.
void TfrmReferenciasSelecionar::SetOperacao(int codigo) {
  operacao_ = codigo;
  for (auto* t : {qryClientes.get(), qryClientesPorArea.get(), qryClientesPorRota.get()})
    t->DefinirParametro("CODIGOOPERACOES", Valor(static_cast<long long>(codigo)));
}

// The codes are used for the customers page and ignored for the references page. They are added to
// what ClientesSelecionados already holds, replacing an entry with the same code.
void TfrmReferenciasSelecionar::ConfigurarClientes(bool clientes, const std::vector<long long>& codigos) {
  clientes_ = clientes;
  tsReferencias->setVisible(!clientes);
  tsClientes->setVisible(clientes);
  if (clientes) {
    setWindowTitle("Selecione o Cliente");
    // TipoAtual does not produce "X", so these customers always count as chosen under another
    // group: they show greyed, and in multi-selection a click or select-all neither removes nor
    // replaces them.
    for (long long c : codigos) ClientesSelecionados[c] = {c, "X", 0};
  }
  Mostrar();
}

// Enables the combo of the ticked kind and moves the focus there. The grid is not reloaded; the
// new kind reaches the list at the next FiltrarDados.
void TfrmReferenciasSelecionar::MarcarTipo() {
  cmbClientesTipos->setEnabled(cbxTodos->isChecked());
  cmbClientesPorArea->setEnabled(cbxArea->isChecked());
  cmbClientesPorRoteiro->setEnabled(cbxRoteiro->isChecked());
  if (cbxTodos->isChecked()) cmbClientesTipos->setFocus();
  if (cbxArea->isChecked()) cmbClientesPorArea->setFocus();
  if (cbxRoteiro->isChecked()) cmbClientesPorRoteiro->setFocus();
}

// On the customers page the list is the one used by the last FiltrarDados, kept in atual_, and
// qryClientes until there has been one. The returned table stays owned by the form.
Tabela& TfrmReferenciasSelecionar::TabelaAtual() {
  if (!clientes_) return *qryReferencias;
  if (atual_) return *atual_;
  return *qryClientes;
}

// Gives the table when it is open, has rows and stands on a record, otherwise null. The accessors
// below rely on this to return empty text, 0 or false instead of reading a field without a record.
const Tabela* TfrmReferenciasSelecionar::Atual() const {
  const Tabela* t = !clientes_ ? qryReferencias.get() : (atual_ ? atual_ : qryClientes.get());
  return t->Ativa() && !t->Vazia() && t->NumeroRegistro() > 0 ? t : nullptr;
}

// A list not opened yet goes through LimparFiltro and so starts empty. One already open keeps its
// filter and rows, and just the Ok button is brought up to date.
void TfrmReferenciasSelecionar::Mostrar() {
  auto& t = TabelaAtual();
  if (t.Ativa())
    btnOk->setEnabled(!t.Vazia());
  else
    LimparFiltro();
}

void TfrmReferenciasSelecionar::LimparFiltro() {
  auto& t = TabelaAtual();
  // An empty list until the user filters.
  t.DefinirFiltro("CODIGO=0");
  if (!t.Ativa()) t.Abrir();
  t.DefinirFiltrado(true);
  if (clientes_) {
    edtDescricaoCliente->clear();
    edtCidadeCliente->clear();
  } else {
    edtDescricao->clear();
    edtCidade->clear();
    // Resets the references page to the current operation, so the next FiltrarDados starts with
    // the CODIGOOPERACAO part.
    rbOperacaoAtual->setChecked(true);
  }
  btnOk->setEnabled(!t.Vazia());
  Desenhar();
}

void TfrmReferenciasSelecionar::FiltrarDados() {
  // A new filter changes the rows, so the next click on the marks title must select them instead
  // of clearing them.
  todos_ = false;
  std::vector<std::string> partes;
  if (!clientes_) {
    if (rbOperacaoAtual->isChecked()) partes.push_back("CODIGOOPERACAO=" + std::to_string(operacao_));
    ParteTexto(partes, "DESCRICAO", edtDescricao);
    ParteTexto(partes, "CIDADE", edtCidade);
  } else {
    // The ticked kind decides both the table and the code field. With area 7 chosen the list is
    // qryClientesPorArea with "CODIGOAREAS=7"; with code 0 it is the same table without that part.
    if (cbxArea->isChecked()) {
      atual_ = qryClientesPorArea.get();
      if (const long long a = CodigoItem(cmbClientesPorArea); a > 0)
        partes.push_back("CODIGOAREAS=" + std::to_string(a));
    } else if (cbxRoteiro->isChecked()) {
      atual_ = qryClientesPorRota.get();
      if (const long long r = CodigoItem(cmbClientesPorRoteiro); r > 0)
        partes.push_back("CODIGOROTEIRO=" + std::to_string(r));
    } else {
      atual_ = qryClientes.get();
      // The first entry of the types combo stands for no restriction whatever its code is, so the
      // position is tested here and not the code as for areas and routes.
      if (cmbClientesTipos->count() > 1 && cmbClientesTipos->currentIndex() > 0)
        partes.push_back("CODIGOCLIENTETIPOS=" + std::to_string(CodigoItem(cmbClientesTipos)));
    }
    ParteTexto(partes, "DESCRICAO", edtDescricaoCliente);
    ParteTexto(partes, "CIDADE", edtCidadeCliente);
  }
  auto& t = TabelaAtual();
  const std::string filtro = Juntar(partes);
  t.DefinirFiltro(filtro);
  if (!t.Ativa()) t.Abrir();
  // With no parts filtering is switched off and the whole list shows; otherwise the "CODIGO=0"
  // filter left by LimparFiltro would have to be overwritten by a condition that matches
  // everything.
  t.DefinirFiltrado(!filtro.empty());
  t.Primeiro();
  btnOk->setEnabled(!t.Vazia());
  Desenhar();
}

// Customer 15 with cbxArea ticked and area 7 in the combo gives {15, "A", 7}. The group is read
// from the combo at the moment of the call.
TTipoClienteInserido TfrmReferenciasSelecionar::TipoAtual(long long codigo) const {
  if (cbxTodos->isChecked()) return {codigo, "T", CodigoItem(cmbClientesTipos)};
  if (cbxArea->isChecked()) return {codigo, "A", CodigoItem(cmbClientesPorArea)};
  if (cbxRoteiro->isChecked()) return {codigo, "R", CodigoItem(cmbClientesPorRoteiro)};
  return {codigo, "", 0};
}

// For a reference, tells whether its code is in the list. For a customer, true means chosen under
// the present kind and group; chosen under another one gives false with *outroGrupo true. Customer
// 15 held as {"A", 7} while area 8 is in the combo is such a case. outroGrupo may be null.
bool TfrmReferenciasSelecionar::Selecionado(long long codigo, bool* outroGrupo) const {
  if (outroGrupo) *outroGrupo = false;
  if (!clientes_)
    return std::find(ReferenciasSelecionadas.begin(), ReferenciasSelecionadas.end(), codigo) !=
           ReferenciasSelecionadas.end();
  auto it = ClientesSelecionados.find(codigo);
  if (it == ClientesSelecionados.end()) return false;
  const auto agora = TipoAtual(codigo);
  const bool mesmo = it->second.Tipo == agora.Tipo && it->second.CodigoGrupo == agora.CodigoGrupo;
  if (outroGrupo) *outroGrupo = !mesmo;
  return mesmo;
}

void TfrmReferenciasSelecionar::Selecionar(int linha) {
  auto& t = TabelaAtual();
  if (!t.Ativa() || t.Vazia() || linha < 0 || linha >= t.QuantidadeRegistros()) return;
  // Grid rows count from 0 and records from 1, so row 0 is record 1. This also leaves the table on
  // the clicked record, which the accessors read.
  t.IrParaRegistro(linha + 1);
  const long long codigo = Inteiro(t.ValorCampo("CODIGO"));
  if (!clientes_) {
    auto& r = ReferenciasSelecionadas;
    auto it = std::find(r.begin(), r.end(), codigo);
    if (!SelecaoUnica) {
      if (it != r.end())
        r.erase(it);
      else
        r.push_back(codigo);
    } else if (ClientesSelecionados.size() == 1) {
      // In single-selection mode a reference and a customer exclude each other: choosing a
      // reference drops the one customer held.
      ClientesSelecionados.clear();
      r = {codigo};
    } else {
      // A second click on the chosen reference clears the choice; a click on another one replaces
      // it.
      r = (r.size() == 1 && r[0] == codigo) ? std::vector<long long>{} : std::vector<long long>{codigo};
    }
  } else {
    const TTipoClienteInserido novo = TipoAtual(codigo);
    if (novo.Tipo.empty()) {
      Mensagem(QString("Não foi possível inserir o cliente na lista") + QChar('\r') +
                   "O tipo do cliente não pôde ser identificado",
               this);
      return;
    }
    bool outro = false;
    const bool mesmo = Selecionado(codigo, &outro);
    if (!SelecaoUnica) {
      // In multi-selection a customer held under another kind or group is left alone: it must be
      // removed under the group it was added with. The map keeps one entry per customer, so
      // replacing it here would lose that group.
      if (mesmo)
        ClientesSelecionados.erase(codigo);
      else if (!outro)
        ClientesSelecionados[codigo] = novo;
    } else if (ReferenciasSelecionadas.size() == 1) {
      // The counterpart of the rule for references: the one reference held gives way to the
      // customer.
      ReferenciasSelecionadas.clear();
      ClientesSelecionados[codigo] = novo;
    } else if (ClientesSelecionados.size() == 1) {
      // Clicking the chosen customer again clears it, and another customer replaces it. The same
      // customer seen under another group changes nothing.
      if (mesmo)
        ClientesSelecionados.clear();
      else if (!outro) {
        ClientesSelecionados.clear();
        ClientesSelecionados[codigo] = novo;
      }
    } else {
      ClientesSelecionados[codigo] = novo;
    }
  }
  Desenhar();
  // Desenhar clears the grid, which drops its selection, so the clicked row has to be selected
  // again.
  GridReferencias->selectRow(linha);
}

void TfrmReferenciasSelecionar::SelecionarTodos() {
  auto& t = TabelaAtual();
  if (!t.Ativa() || t.Vazia()) return;
  const int atual = t.NumeroRegistro();
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    const long long codigo = Inteiro(t.ValorCampo("CODIGO"));
    bool outro = false;
    const bool mesmo = Selecionado(codigo, &outro);
    if (!clientes_) {
      auto& r = ReferenciasSelecionadas;
      if (todos_)
        r.erase(std::remove(r.begin(), r.end(), codigo), r.end());
      else if (!mesmo)
        r.push_back(codigo);
    } else if (todos_) {
      // Removes a customer when it was chosen under the present group; those held under another
      // kind, or as "X", stay.
      if (mesmo) ClientesSelecionados.erase(codigo);
    } else if (!mesmo && !outro) {
      const auto novo = TipoAtual(codigo);
      if (!novo.Tipo.empty()) ClientesSelecionados[codigo] = novo;
    }
  }
  if (atual > 0) t.IrParaRegistro(atual);
  todos_ = !todos_;
  Desenhar();
}

void TfrmReferenciasSelecionar::OrdenarReferencias(int coluna) {
  // The index is the grid column, so this order must match the titles and fields in Desenhar:
  // column 4 sorts by CIDADE. Column 0 holds the marks and has no field.
  static const char* const campos[] = {"", "DESCRICAO", "ENDERECO", "NUMERO", "CIDADE", "UF"};
  if (clientes_ || coluna <= 0 || coluna >= static_cast<int>(std::size(campos)) || !qryReferencias->Ativa()) return;
  qryReferencias->OrdenarPor(campos[coluna]);
  Desenhar();
}

void TfrmReferenciasSelecionar::Desenhar() {
  auto& t = TabelaAtual();
  // clear() removes the header labels along with the cells, so the titles must be set again on
  // each redraw.
  GridReferencias->clear();
  const QStringList titulos{"", "Descrição", "Endereço", "Número", "Cidade", "UF"};
  GridReferencias->setColumnCount(titulos.size());
  GridReferencias->setHorizontalHeaderLabels(titulos);
  GridReferencias->setColumnWidth(0, 28);
  GridReferencias->setColumnWidth(1, 250);
  if (!t.Ativa()) {
    GridReferencias->setRowCount(0);
    return;
  }
  // The loop below moves the table to its end; without going back to this record the accessors
  // would lose the chosen row after each redraw.
  const int atual = t.NumeroRegistro();
  GridReferencias->setRowCount(t.QuantidadeRegistros());
  int linha = 0;
  for (t.Primeiro(); !t.Eof(); t.Proximo(), ++linha) {
    bool outro = false;
    const bool marcado = Selecionado(Inteiro(t.ValorCampo("CODIGO")), &outro);
    // Ticked for chosen under the present group, crossed for chosen under another one, empty for
    // not chosen. For references outro stays false, so the crossed box does not appear.
    auto* marca = new QTableWidgetItem(marcado ? "☑" : (outro ? "☒" : "☐"));
    GridReferencias->setItem(linha, 0, marca);
    int coluna = 1;
    for (const char* campo : {"DESCRICAO", "ENDERECO", "NUMERO", "CIDADE", "UF"}) {
      auto* item = new QTableWidgetItem(Texto(t.ValorCampo(campo)));
      // A customer chosen under another kind or group shows greyed.
      if (outro) item->setForeground(QColor(192, 192, 192));
      GridReferencias->setItem(linha, coluna++, item);
    }
  }
  if (atual > 0) t.IrParaRegistro(atual);
}

QString TfrmReferenciasSelecionar::DescricaoSelecionada() const {
  const auto* t = Atual();
  return t ? Texto(t->ValorCampo("DESCRICAO")) : QString();
}
double TfrmReferenciasSelecionar::LatitudeSelecionada() const {
  const auto* t = Atual();
  // The field holds millionths of a degree as an integer: -23550520 gives -23.55052. A table
  // without the field, or no current record, gives 0.
  return t && t->IndiceCampo("LATITUDE") >= 0 ? Inteiro(t->ValorCampo("LATITUDE")) / 1000000.0 : 0;
}
double TfrmReferenciasSelecionar::LongitudeSelecionada() const {
  const auto* t = Atual();
  return t && t->IndiceCampo("LONGITUDE") >= 0 ? Inteiro(t->ValorCampo("LONGITUDE")) / 1000000.0 : 0;
}
QString TfrmReferenciasSelecionar::LatitudeTexto() const {
  // Tests the record as well, because LatitudeSelecionada alone returns 0 both for no record and
  // for a point on the equator.
  return Atual() ? QString::fromStdString(FormatarLatitude(LatitudeSelecionada())) : QString();
}
QString TfrmReferenciasSelecionar::LongitudeTexto() const {
  return Atual() ? QString::fromStdString(FormatarLongitude(LongitudeSelecionada())) : QString();
}
int TfrmReferenciasSelecionar::RaioSelecionado() const {
  const auto* t = Atual();
  return t && t->IndiceCampo("RAIO") >= 0 ? static_cast<int>(Inteiro(t->ValorCampo("RAIO"))) : 0;
}
// "C" is given for the list by customer type alone; rows from the area and route tables count as
// "R", the same as references.
std::string TfrmReferenciasSelecionar::TipoSelecionado() const {
  return clientes_ && (!atual_ || atual_ == qryClientes.get()) ? "C" : "R";
}
namespace {
// Null table, absent field and null value all read as false; just the exact text "T" is true.
bool Verdade(const Tabela* t, const char* campo) {
  return t && t->IndiceCampo(campo) >= 0 && Texto(t->ValorCampo(campo)) == "T";
}
}  // namespace
bool TfrmReferenciasSelecionar::CheckPointSelecionado() const { return Verdade(Atual(), "CHECKPOINT"); }
bool TfrmReferenciasSelecionar::NotificacaoSelecionada() const { return Verdade(Atual(), "NOTIFICACAO_ENTRADASAIDA"); }
bool TfrmReferenciasSelecionar::PontoParadaSelecionado() const { return Verdade(Atual(), "PONTO_PARADA"); }

// Customers chosen by type ("T") or given by the caller ("X") have no such table and give null, so
// the caller must test the result. The form keeps ownership.
Tabela* TfrmReferenciasSelecionar::TabelaTurnos(const std::string& tipo) {
  if (tipo == "A") return qryClientesPorAreaTurnos.get();
  if (tipo == "R") return qryClientesPorRotaTurnos.get();
  return nullptr;
}
Tabela* TfrmReferenciasSelecionar::TabelaProgramacaoHorarios(const std::string& tipo) {
  if (tipo == "A") return qryClientesPorAreaProgramacaoHorarios.get();
  if (tipo == "R") return qryClientesPorRotaProgramacaoHorarios.get();
  return nullptr;
}

}  // namespace cliente
