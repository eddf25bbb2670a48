/*
 * Shows, for one date, how many vehicles are in operation, with totals by sub-prefecture, status,
 * control group and operation. edtDataChange copies the date's schedule from the qrySetores query
 * into the local table cdsSetores and collects the filter options; btnFiltrarClick turns the
 * chosen options into a filter text, and AtualizarTotais counts the rows into the four grids.
 * Events about single sectors patch cdsSetores through AdicionarSetor, AtualizarStatusSetor and
 * RemoverSetor, which then recount. The constructor registers the panel with the data module and
 * Finalizar undoes that once, on closing or on destruction.
 */
#include "cliente/rastreamento/unPainelFrotas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include <fmt/format.h>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/uPainelFrotasRegra.h"
#include "plataforma/base/datahora.h"

namespace cliente {

namespace {

using tabelas::DefCampo;
using tabelas::Tabela;
using tabelas::TipoCampo;
using tabelas::Valor;

// The open panel or null: set by the constructor, cleared by the destructor, and read by the
// screen factory so that it reuses an open panel.
TfrmPainelFrotas* gInstancia = nullptr;

QString Q(const std::string& s) { return QString::fromStdString(s); }
// A null field reads as empty text, which the callers treat as "no value".
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }

// These four are the values of Tipo in cdsOpcoesFiltro and decide which combo an option goes to.
const char* const kOperacao = "OPERAÇÃO";
const char* const kAgenda = "AGENDA";
const char* const kTurno = "TURNO";
const char* const kMacroSetor = "MACROSETOR";
// The first entry of each combo; index 0 means no restriction, whatever its text.
const char* const kTodos = "TODOS";

DefCampo Campo(const char* nome, TipoCampo tipo, int tamanho = 0, const char* rotulo = "", int largura = 0) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = tamanho;
  c.Rotulo = rotulo;
  c.Largura = largura;
  return c;
}

// The date as a day number counted from 30 December 1899, without a time part: 1 January 1900
// gives 2 and 1 January 2000 gives 36526.
double DataDe(const QDate& d) { return static_cast<double>(QDate(1899, 12, 30).daysTo(d)); }

// The schedule's columns the panel keeps.
const char* const kColunasSetor[] = {
    "CODIGOSETOR",    "SETOR",        "CODIGOMACROSETOR", "CODIGOGRUPO",         "CODIGOVEICULO",
    "CODIGOOPERACAO", "OPERACAO",     "AGENDA",           "CODIGOGRUPOCONTROLE", "GRUPOCONTROLE",
    "TURNO",          "CODIGOSTATUS", "STATUS",           "CODIGOPREFEITURA",    "SUB_PREFEITURA",
    "CONTROLE",       "SITUACAO",     "MACROSETOR"};

// Sets the field from the schedule's row where both have it.
void Copiar(Tabela& destino, const Tabela& origem, const char* campo) {
  // A column missing on either side is skipped, so the destination keeps what it had.
  if (destino.IndiceCampo(campo) < 0 || origem.IndiceCampo(campo) < 0) return;
  destino.DefinirValor(campo, origem.ValorCampo(campo));
}

// A totals grid: read-only rows, the cells drawn with a margin.
QTableView* GradeTotais(QWidget* pai, const char* nome) {
  auto* g = new QTableView(pai);
  g->setObjectName(nome);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  g->setStyleSheet("QTableView::item { padding-left: 5px; padding-top: 4px; }");
  return g;
}

}  // namespace

TfrmPainelFrotas* TfrmPainelFrotas::Instancia() { return gInstancia; }

TfrmPainelFrotas::TfrmPainelFrotas(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmPainelFrotas"),
      qrySetores("PainelFrotas.Setores", dm.RemoteAdapterDB()),
      qrySetoresPermitidos("PainelFrotas.SetoresPermitidos", dm.RemoteAdapterDB()),
      dm_(dm) {
  gInstancia = this;
  setWindowTitle("Painel de Frotas");
  auto* v = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  auto* titulo = new QLabel("Veículos em Operação", this);
  lblVeiculosemOperacao = new QLabel("00", this);
  lblVeiculosemOperacao->setObjectName("lblVeiculosemOperacao");
  QFont f = titulo->font();
  f.setPointSize(f.pointSize() + 6);
  f.setBold(true);
  titulo->setFont(f);
  lblVeiculosemOperacao->setFont(f);
  topo->addWidget(titulo);
  topo->addWidget(lblVeiculosemOperacao);
  topo->addStretch();
  v->addLayout(topo);

  auto* quadros = new QHBoxLayout;
  // Builds one titled box with its grid inside. The grid pointer is taken by reference, so the
  // call also fills the class's member.
  auto quadro = [&](const char* nome, const char* texto, QTableView*& grade, const char* nomeGrade) {
    auto* g = new QGroupBox(texto, this);
    g->setObjectName(nome);
    auto* l = new QVBoxLayout(g);
    grade = GradeTotais(g, nomeGrade);
    l->addWidget(grade);
    quadros->addWidget(g, 1);
    return g;
  };
  grbSubPrefeitura =
      quadro("grbSubPrefeitura", "Por Sub-Prefeitura", grdTotalporSubPrefeitura, "grdTotalporSubPrefeitura");
  grbStatus = quadro("grbStatus", "Por Status", grdTotalporStatus, "grdTotalporStatus");
  grbGrupoControle =
      quadro("grbGrupoControle", "Por Grupo de Controle", grdTotalporGrupoControle, "grdTotalporGrupoControle");
  grbOperacao = quadro("grbOperacao", "Por Operação", grdTotalporOperacao, "grdTotalporOperacao");
  v->addLayout(quadros, 1);

  auto* filtros = new QHBoxLayout;
  auto combo = [&](const char* rotulo, const char* nome) {
    filtros->addWidget(new QLabel(rotulo, this));
    auto* c = new QComboBox(this);
    c->setObjectName(nome);
    c->setMinimumWidth(140);
    filtros->addWidget(c);
    return c;
  };
  filtros->addWidget(new QLabel("Filtrar por Data", this));
  edtData = new QDateEdit(QDate::currentDate(), this);
  edtData->setObjectName("edtData");
  edtData->setDisplayFormat("dd/MM/yyyy");
  edtData->setCalendarPopup(true);
  filtros->addWidget(edtData);
  CbxAgenda = combo("Agenda", "CbxAgenda");
  CbxMacroSetor = combo("Macrosetor", "CbxMacroSetor");
  CbxOperacao = combo("Operação", "CbxOperacao");
  CbxTurno = combo("Turno", "CbxTurno");
  btnFiltrar = new QPushButton("Filtrar", this);
  btnFiltrar->setObjectName("btnFiltrar");
  btnFiltrar->setToolTip("Aguarde...");
  // Keeps Enter in another field of the dialog from pressing this button.
  btnFiltrar->setAutoDefault(false);
  filtros->addWidget(btnFiltrar);
  filtros->addStretch();
  v->addLayout(filtros);

  tmrMaximize = new QTimer(this);
  // The short delay lets the show event finish before the window is maximized from the event loop.
  // The panel may also stand outside an MDI window, hence the null test.
  tmrMaximize->setInterval(10);
  tmrMaximize->setSingleShot(true);
  connect(tmrMaximize, &QTimer::timeout, this, [this] {
    if (QMdiSubWindow* s = SubJanela()) s->showMaximized();
  });

  // FormCreate: the local tables, the permitted sectors, the flag, the statuses, the options.
  cdsSetores.CriarLocal({
      Campo("CODIGOSETOR", TipoCampo::Inteiro),
      Campo("SETOR", TipoCampo::Texto, 250),
      Campo("CODIGOMACROSETOR", TipoCampo::Inteiro),
      Campo("CODIGOGRUPO", TipoCampo::Inteiro),
      Campo("CODIGOVEICULO", TipoCampo::Inteiro),
      Campo("CODIGOOPERACAO", TipoCampo::Inteiro),
      Campo("OPERACAO", TipoCampo::Texto, 250),
      Campo("AGENDA", TipoCampo::Texto, 64),
      Campo("CODIGOGRUPOCONTROLE", TipoCampo::Inteiro),
      Campo("GRUPOCONTROLE", TipoCampo::Texto, 250),
      Campo("TURNO", TipoCampo::Texto, 64),
      Campo("CODIGOSTATUS", TipoCampo::Inteiro),
      Campo("STATUS", TipoCampo::Texto, 64),
      Campo("CODIGOPREFEITURA", TipoCampo::Inteiro),
      Campo("SUB_PREFEITURA", TipoCampo::Texto, 250),
      Campo("CONTROLE", TipoCampo::Texto, 64),
      Campo("SITUACAO", TipoCampo::Texto, 10),
      Campo("MACROSETOR", TipoCampo::Texto, 250),
  });
  cdsOpcoesFiltro.CriarLocal({Campo("Codigo", TipoCampo::Inteiro), Campo("Tipo", TipoCampo::Texto, 32),
                              Campo("Descricao", TipoCampo::Texto, 64)});
  // The four totals tables share one layout and the same index names, so AtualizarTotais can fill
  // them in one loop and OrdenarTotais can sort any of them without knowing which it has.
  for (Tabela* t : {&cdsTotalporSubPrefeitura, &cdsTotalporStatus, &cdsTotalporOperacao, &cdsTotalporGrupoControle}) {
    t->CriarLocal({Campo("DESCRICAO", TipoCampo::Texto, 65, "Descrição", 30),
                   Campo("TOTAL", TipoCampo::Inteiro, 0, "Total", 8), Campo("CODIGO", TipoCampo::Inteiro),
                   Campo("CodigoOperacao", TipoCampo::Inteiro)});
    t->AdicionarIndice("idxDescricaoAsc", "DESCRICAO");
    t->AdicionarIndice("idxDescricaoDesc", "DESCRICAO", {.Descendente = true});
    t->AdicionarIndice("idxTotalAsc", "TOTAL");
    t->AdicionarIndice("idxTotalDesc", "TOTAL", {.Descendente = true});
    t->DefinirIndice("idxDescricaoAsc");
  }
  mSub_ = new ModeloTabela(cdsTotalporSubPrefeitura, this);
  mStatus_ = new ModeloTabela(cdsTotalporStatus, this);
  mGrupo_ = new ModeloTabela(cdsTotalporGrupoControle, this);
  mOperacao_ = new ModeloTabela(cdsTotalporOperacao, this);
  grdTotalporSubPrefeitura->setModel(mSub_);
  grdTotalporStatus->setModel(mStatus_);
  grdTotalporGrupoControle->setModel(mGrupo_);
  grdTotalporOperacao->setModel(mOperacao_);
  for (QTableView* g : {grdTotalporSubPrefeitura, grdTotalporStatus, grdTotalporGrupoControle, grdTotalporOperacao}) {
    // The cast holds because each of these grids received a ModeloTabela just above; OrdenarTotais
    // depends on the same thing.
    static_cast<ModeloTabela*>(g->model())->ConfigurarColunas(*g);
    // AjustarColunas shares out the width itself, so the header must not stretch the last column.
    g->horizontalHeader()->setStretchLastSection(false);
    connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, g](int c) { OrdenarTotais(g, c); });
  }
  // Both codes stay in the totals rows but are of no use to the reader, so their columns are
  // hidden. They are found by name, not by position.
  for (const char* oculta : {"CODIGO", "CodigoOperacao"})
    for (QTableView* g : {grdTotalporSubPrefeitura, grdTotalporStatus, grdTotalporGrupoControle, grdTotalporOperacao})
      g->setColumnHidden(static_cast<ModeloTabela*>(g->model())->Coluna(oculta), true);

  qrySetoresPermitidos.DefinirParametro("CODIGOUSUARIO", dm.CodigoUsuario());
  // Stays open until Finalizar, because AdicionarSetor looks up each started sector in it.
  qrySetoresPermitidos.Abrir();
  dm.TelaPainelFrotasAberta = true;
  dm.TelasRastreamento.PainelFrotas = this;
  status_ = dm.GetListaSetorStatus();
  for (const char* tipo : {kOperacao, kAgenda, kTurno, kMacroSetor}) {
    cdsOpcoesFiltro.Acrescentar();
    cdsOpcoesFiltro.DefinirValor("Codigo", 0);
    cdsOpcoesFiltro.DefinirValor("Tipo", std::string(tipo));
    cdsOpcoesFiltro.DefinirValor("Descricao", std::string(kTodos));
    cdsOpcoesFiltro.Gravar();
  }

  connect(edtData, &QDateEdit::dateChanged, this, [this] { edtDataChange(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
  AplicarSkin(this);
}

// Finalizar runs here only if closing did not run it already. The grids are deleted by hand
// because members, the totals tables among them, are destroyed right after this body, whereas
// child widgets wait for the base class destructor; a grid left until then could still be showing
// a table that is gone.
TfrmPainelFrotas::~TfrmPainelFrotas() {
  if (!finalizado_) Finalizar();
  for (QTableView* g : {grdTotalporSubPrefeitura, grdTotalporStatus, grdTotalporGrupoControle, grdTotalporOperacao})
    delete g;
  if (gInstancia == this) gInstancia = nullptr;
}

void TfrmPainelFrotas::Log(const std::string& texto) { dm_.Log().Adicionar(texto, false, {}, stDebug); }

// A window can be shown many times, but the first load must happen once, so mostrado_ lets only
// the first show through.
void TfrmPainelFrotas::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

void TfrmPainelFrotas::FormShow() {
  tmrMaximize->start();
  dm_.RegistrarEventoRastreamento();
  AjustarColunas();
  edtDataChange();
  for (QComboBox* c : {CbxAgenda, CbxMacroSetor, CbxOperacao, CbxTurno}) c->setCurrentIndex(0);
  btnFiltrarClick();
}

void TfrmPainelFrotas::resizeEvent(QResizeEvent* e) {
  TfrmFormSkin::resizeEvent(e);
  AjustarColunas();
}

// Gives the description 85% of the width and the total the rest: 400 pixels become 340 and 60. The
// minimums win in a narrow grid, so 100 pixels become 85 and 30, a little more than fits. Columns
// 0 and 1 are the first two fields of the totals tables.
void TfrmPainelFrotas::AjustarColunas() {
  for (QTableView* g : {grdTotalporSubPrefeitura, grdTotalporStatus, grdTotalporGrupoControle, grdTotalporOperacao}) {
    const int largura = g->viewport()->width();
    g->setColumnWidth(0, std::max(60, largura * 85 / 100));
    g->setColumnWidth(1, std::max(30, largura - largura * 85 / 100));
  }
}

void TfrmPainelFrotas::AoFechar() {
  Finalizar();
  TfrmFormSkin::AoFechar();
}

// Reached both from AoFechar and from the destructor; finalizado_ makes the second call do
// nothing, so the tracking events are released once.
void TfrmPainelFrotas::Finalizar() {
  if (finalizado_) return;
  finalizado_ = true;
  // Cleared before LiberarEventoRastreamento, so that call already finds this panel marked as
  // closed.
  dm_.TelaPainelFrotasAberta = false;
  // Cleared only while it still points here, so another panel's registration is left alone.
  if (dm_.TelasRastreamento.PainelFrotas == this) dm_.TelasRastreamento.PainelFrotas = nullptr;
  // The session's tracking events stay while another screen that takes them is open.
  dm_.LiberarEventoRastreamento();
  qrySetores.Fechar();
  qrySetoresPermitidos.Fechar();
}

// ---------------------------------------------------------------- load and options

void TfrmPainelFrotas::AbrirProgramacao() {
  // Reopens the schedule for the chosen date and user. The weekday filter left by edtDataChange is
  // switched off, so callers start from all rows and must set their own filter after this call.
  // Errors are left to the callers, which both call it inside a try block.
  qrySetores.Fechar();
  qrySetores.DefinirFiltrado(false);
  qrySetores.DefinirParametro("DATA", DataDe(edtData->date()));
  qrySetores.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  qrySetores.Abrir();
}

// Adds an option unless its kind already has it. Operations and macro-sectors are recognised by
// code and may have an empty description; agendas and shifts have no code of their own, are
// recognised by text, and are skipped when empty.
void TfrmPainelFrotas::AdicionarOpcao(const std::string& tipo, int64_t codigo, const std::string& descricao,
                                      bool porCodigo) {
  if (descricao.empty() && !porCodigo) return;
  const bool achou = porCodigo ? cdsOpcoesFiltro.Localizar("Codigo;Tipo", {codigo, tipo})
                               : cdsOpcoesFiltro.Localizar("Descricao;Tipo", {descricao, tipo});
  if (achou) return;
  const int novo = cdsOpcoesFiltro.QuantidadeRegistros();
  cdsOpcoesFiltro.Acrescentar();
  cdsOpcoesFiltro.DefinirValor("Codigo", porCodigo ? codigo : static_cast<int64_t>(novo));
  cdsOpcoesFiltro.DefinirValor("Tipo", tipo);
  cdsOpcoesFiltro.DefinirValor("Descricao", descricao);
  cdsOpcoesFiltro.Gravar();
}

void TfrmPainelFrotas::edtDataChange() {
  try {
    static const char* const kDias[] = {"DOMINGO", "SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO"};
    // Qt numbers Monday 1 to Sunday 7, and the remainder turns Sunday into 0. A Wednesday gives 3
    // and thus the column QUARTA, so the filter below reads "CODIGOVEICULO > 0 AND QUARTA='T'".
    const char* dia = kDias[edtData->date().dayOfWeek() % 7];
    // Deletes row by row, which keeps the table's structure. cdsOpcoesFiltro is not emptied, so
    // options met on earlier dates stay available.
    while (!cdsSetores.Vazia()) {
      cdsSetores.Primeiro();
      cdsSetores.Excluir();
    }
    AbrirProgramacao();
    qrySetores.DefinirFiltro(std::string("CODIGOVEICULO > 0 AND ") + dia + "='T'");
    qrySetores.DefinirFiltrado(true);
    // Localizar below must see every row already copied, so the filter is off during the copy and
    // its former state is put back afterwards.
    const bool filtrado = cdsSetores.Filtrado();
    cdsSetores.DefinirFiltrado(false);
    for (qrySetores.Primeiro(); !qrySetores.Eof(); qrySetores.Proximo()) {
      // One row per sector, operation and vehicle: a sector served by two vehicles gives two rows,
      // while a repeated schedule row is skipped.
      if (cdsSetores.Localizar("CODIGOSETOR;CODIGOOPERACAO;CODIGOVEICULO",
                               {qrySetores.ValorCampo("CODIGOSETOR"), qrySetores.ValorCampo("CODIGOOPERACAO"),
                                qrySetores.ValorCampo("CODIGOVEICULO")}))
        continue;
      AdicionarOpcao(kAgenda, 0, Texto(qrySetores.ValorCampo("AGENDA")), false);
      AdicionarOpcao(kOperacao, qrySetores.ValorCampo("CODIGOOPERACAO").ComoInteiro(),
                     Texto(qrySetores.ValorCampo("OPERACAO")), true);
      AdicionarOpcao(kTurno, 0, Texto(qrySetores.ValorCampo("TURNO")), false);
      AdicionarOpcao(kMacroSetor, qrySetores.ValorCampo("CODIGOMACROSETOR").ComoInteiro(),
                     Texto(qrySetores.ValorCampo("MACROSETOR")), true);
      cdsSetores.Acrescentar();
      for (const char* c : kColunasSetor) Copiar(cdsSetores, qrySetores, c);
      cdsSetores.Gravar();
      // Only a row with a CONTROLE value enters the sector registry here, and RemoverSetor needs
      // that entry later. GetSetor reads the current row of cdsSetores, so it must follow Gravar.
      if (!Texto(qrySetores.ValorCampo("CONTROLE")).empty()) GetSetor();
    }
    cdsSetores.DefinirFiltrado(filtrado);
    PreencherCombos();
    // Counts every copied row; the next AtualizarTotais replaces it with the number in operation.
    lblVeiculosemOperacao->setText(QString::number(cdsSetores.QuantidadeRegistros()));
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmPainelFrotas.edtDataChange -> ") + e.what());
  }
}

void TfrmPainelFrotas::PreencherCombos() {
  const std::pair<QComboBox*, const char*> combos[] = {
      {CbxAgenda, kAgenda}, {CbxMacroSetor, kMacroSetor}, {CbxOperacao, kOperacao}, {CbxTurno, kTurno}};
  for (const auto& [combo, tipo] : combos) {
    const int indice = combo->currentIndex();
    const QString texto = combo->currentText();
    // Clearing and refilling would otherwise emit index changes for choices the user did not make.
    const QSignalBlocker b(combo);
    combo->clear();
    for (cdsOpcoesFiltro.Primeiro(); !cdsOpcoesFiltro.Eof(); cdsOpcoesFiltro.Proximo()) {
      if (Texto(cdsOpcoesFiltro.ValorCampo("Tipo")) != tipo) continue;
      // The combo item stores only the address of this object, and opcoes_ owns it. The object
      // must live as long as the item, because Opcao turns the address back into a pointer.
      opcoes_.push_back(std::make_unique<TOpcoesFiltro>(
          TOpcoesFiltro{cdsOpcoesFiltro.ValorCampo("Codigo").ComoInteiro(), std::string(tipo)}));
      combo->addItem(Q(Texto(cdsOpcoesFiltro.ValorCampo("Descricao"))),
                     QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(opcoes_.back().get())));
    }
    combo->setCurrentIndex(indice >= 0 && indice < combo->count() && combo->itemText(indice) == texto ? indice : 0);
  }
}

// Returns the option behind the combo's current item, still owned by opcoes_, or null when nothing
// is selected.
const TOpcoesFiltro* TfrmPainelFrotas::Opcao(QComboBox* combo) const {
  if (combo->currentIndex() < 0) return nullptr;
  return reinterpret_cast<const TOpcoesFiltro*>(static_cast<quintptr>(combo->currentData().toULongLong()));
}

// Finds or creates the registry entry for the sector in the current row of cdsSetores and adds the
// row's operation, group and vehicle codes to it. Several rows of one sector therefore share one
// entry. The registry owns the result; an error is logged and gives null.
web::GSetor* TfrmPainelFrotas::GetSetor() {
  try {
    const auto codigo = static_cast<int32_t>(cdsSetores.ValorCampo("CODIGOSETOR").ComoInteiro());
    web::GSetor* s = registro_.BuscarCodigo(codigo);
    if (!s) {
      auto novo = std::make_unique<web::GSetor>();
      novo->Codigo = codigo;
      novo->Descricao = Texto(cdsSetores.ValorCampo("SETOR"));
      novo->Info = Texto(cdsSetores.ValorCampo("SUB_PREFEITURA"));
      s = registro_.Add(std::move(novo));
    }
    s->Codigos2.Add(cdsSetores.ValorCampo("CODIGOOPERACAO").ComoInteiro());
    s->Codigos3.Add(cdsSetores.ValorCampo("CODIGOGRUPO").ComoInteiro());
    s->Codigos1.Add(cdsSetores.ValorCampo("CODIGOVEICULO").ComoInteiro());
    return s;
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmPainelFrota.GetSetor (") + Texto(cdsSetores.ValorCampo("SETOR")) + ")-> " + e.what());
    return nullptr;
  }
}

// ---------------------------------------------------------------- filter and totals

void TfrmPainelFrotas::btnFiltrarClick() {
  // Operations and macro-sectors filter by code, agendas and shifts by their visible text. Index 0
  // or no selection gives nullopt, so that field sets no condition.
  auto codigo = [this](QComboBox* c) -> std::optional<int64_t> {
    return c->currentIndex() > 0 && Opcao(c) ? std::optional<int64_t>(Opcao(c)->Codigo) : std::nullopt;
  };
  auto texto = [](QComboBox* c) -> std::optional<std::string> {
    return c->currentIndex() > 0 ? std::optional<std::string>(c->currentText().toStdString()) : std::nullopt;
  };
  // Only the filter text is stored here; AtualizarTotais reads it back from the table, so later
  // events recount with the same choice.
  cdsSetores.DefinirFiltro(
      rastreamento::FiltroPainelFrotas(codigo(CbxOperacao), texto(CbxAgenda), texto(CbxTurno), codigo(CbxMacroSetor)));
  AtualizarTotais();
}

// Every change to the sectors ends here. It recounts cdsSetores under the stored filter and
// rewrites the four totals tables. The models are reloaded and totaisAtualizados is emitted even
// when the count failed, so listeners hear of every attempt.
void TfrmPainelFrotas::AtualizarTotais() {
  try {
    // Kept as a copy because the calculation works on the table itself; the text is put back
    // afterwards.
    const std::string filtro = cdsSetores.Filtro();
    const auto totais = rastreamento::CalcularQuatroTotais(cdsSetores, filtro);
    // The pairs point into totais, which has to stay alive until the loop is over.
    const std::pair<Tabela*, const std::vector<rastreamento::TTotalPainel>*> pares[] = {
        {&cdsTotalporOperacao, &totais.Operacao},
        {&cdsTotalporStatus, &totais.Status},
        {&cdsTotalporSubPrefeitura, &totais.SubPrefeitura},
        {&cdsTotalporGrupoControle, &totais.GrupoControle}};
    for (const auto& [t, lista] : pares) {
      while (!t->Vazia()) {
        t->Primeiro();
        t->Excluir();
      }
      for (const auto& x : *lista) {
        t->Acrescentar();
        t->DefinirValor("DESCRICAO", x.Descricao);
        t->DefinirValor("TOTAL", x.Total);
        t->DefinirValor("CODIGO", x.Codigo);
        t->DefinirValor("CodigoOperacao", x.CodigoOperacao);
        t->Gravar();
      }
      t->Primeiro();
    }
    lblVeiculosemOperacao->setText(QString::number(totais.EmOperacao));
    cdsSetores.DefinirFiltro(filtro);
    // Leaves the table unfiltered, so the next search by an event also finds sectors outside the
    // user's selection.
    cdsSetores.DefinirFiltrado(false);
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmPainelFrotas.AtualizarTotais -> ") + e.what());
  }
  for (ModeloTabela* m : {mSub_, mStatus_, mGrupo_, mOperacao_}) m->Recarregar();
  emit totaisAtualizados();
}

// Clicking a header sorts descending, unless that descending index is already active, in which
// case it turns ascending. Starting from idxDescricaoAsc, a click on Total gives idxTotalDesc and
// a second one idxTotalAsc. A column other than DESCRICAO sorts by total.
void TfrmPainelFrotas::OrdenarTotais(QTableView* grade, int coluna) {
  auto* m = static_cast<ModeloTabela*>(grade->model());
  Tabela& t = m->Tabela();
  const bool descricao = m->Campo(coluna).compare("DESCRICAO", Qt::CaseInsensitive) == 0;
  const std::string desc = descricao ? "idxDescricaoDesc" : "idxTotalDesc";
  t.DefinirIndice(t.Indice() == desc ? (descricao ? "idxDescricaoAsc" : "idxTotalAsc") : desc);
  t.Primeiro();
  m->Recarregar();
}

// ---------------------------------------------------------------- pushed events

bool TfrmPainelFrotas::NaData(const sdb::TSetor& setor) const {
  // The floor drops the time of day, so today is compared with the chosen date as whole day
  // numbers.
  return rastreamento::SetorNaDataDoPainel(setor.DataHoraPrevisto, DataDe(edtData->date()),
                                           std::floor(plataforma::Agora()));
}

// Takes in a sector that has just started. It goes on only if the user may see the sector and its
// date is the panel's; the permission query is tested for being open first, since Finalizar closes
// it. The row's contents come from a freshly opened schedule rather than from the event.
void TfrmPainelFrotas::AdicionarSetor(const sdb::TSetor& Setor) {
  try {
    if (!qrySetoresPermitidos.Ativa() || !qrySetoresPermitidos.Localizar("CODIGOSETOR", {Setor.Codigo}) ||
        !NaData(Setor))
      return;
    Log("AdicionarSetor");
    AbrirProgramacao();
    // With nothing scheduled for the date there is no row to copy, so only the totals are
    // refreshed.
    if (qrySetores.Vazia()) {
      qrySetores.Fechar();
      AtualizarTotais();
      return;
    }
    // The started sector's own row (its vehicle's), not whichever row the day begins with.
    rastreamento::LocalizarSetorIniciado(qrySetores, Setor.Codigo, Setor.GetVeiculo().Codigo);
    AdicionarOpcao(kAgenda, 0, Texto(qrySetores.ValorCampo("AGENDA")), false);
    AdicionarOpcao(kOperacao, qrySetores.ValorCampo("CODIGOOPERACAO").ComoInteiro(),
                   Texto(qrySetores.ValorCampo("OPERACAO")), true);
    AdicionarOpcao(kTurno, 0, Texto(qrySetores.ValorCampo("TURNO")), false);
    // With a filter on, a hidden row would not be found and the sector would be added a second
    // time.
    cdsSetores.DefinirFiltrado(false);
    if (cdsSetores.Localizar("CODIGOSETOR;CODIGOVEICULO", {Setor.Codigo, Setor.GetVeiculo().Codigo}))
      cdsSetores.Editar();
    else
      cdsSetores.Acrescentar();
    for (const char* c : {"CODIGOSETOR", "SETOR", "CODIGOVEICULO", "CODIGOOPERACAO", "OPERACAO", "AGENDA",
                          "CODIGOGRUPOCONTROLE", "GRUPOCONTROLE", "TURNO", "CODIGOSTATUS", "STATUS", "CODIGOPREFEITURA",
                          "SUB_PREFEITURA", "CONTROLE", "SITUACAO"})
      Copiar(cdsSetores, qrySetores, c);
    cdsSetores.Gravar();
    try {
      GetSetor();
    } catch (const std::exception& e) {
      Log(std::string("Erro em TfrmPainelFrotas.AdicionarSetor.innerException -> ") + e.what());
    }
    qrySetores.Fechar();
  } catch (const std::exception& e) {
    // An error between Editar or Acrescentar and Gravar leaves the row half written. Cancelling
    // discards it and brings the table back to browsing before the totals are counted.
    if (cdsSetores.Estado() != tabelas::EstadoTabela::Navegacao &&
        cdsSetores.Estado() != tabelas::EstadoTabela::Inativa)
      cdsSetores.Cancelar();
    Log(std::string("Erro em TfrmPainelFrotas.AdicionarSetor -> ") + e.what());
  }
  AtualizarTotais();
}

// Looks the row up by vehicle alone and changes only its status. If the vehicle has no row, the
// status list is missing or the code is not in it, the row stays as it was; the totals are
// recounted all the same.
void TfrmPainelFrotas::AtualizarStatusSetor(const sdb::TSetor& Setor) {
  if (!NaData(Setor)) return;
  try {
    Log("AtualizarStatusSetor");
    cdsSetores.DefinirFiltrado(false);
    if (cdsSetores.Localizar("CODIGOVEICULO", {Setor.GetVeiculo().Codigo}))
      if (TSetorStatus* st = status_ ? status_->Localizar(Setor.GetStatus().Codigo) : nullptr) {
        cdsSetores.Editar();
        cdsSetores.DefinirValor("CODIGOSTATUS", st->Codigo);
        cdsSetores.DefinirValor("STATUS", st->Descricao);
        cdsSetores.Gravar();
      }
  } catch (const std::exception& e) {
    Log(std::string("Erro em TfrmPainelFrotas.AtualizarStatusSetor -> ") + e.what());
  }
  AtualizarTotais();
}

// Despite the name, no row is deleted: the matching one gets the executed value in SITUACAO and
// stays in the table. It must match both vehicle and control, and its sector must be in the
// registry with at least one vehicle code.
void TfrmPainelFrotas::RemoverSetor(const sdb::TSetor& Setor) {
  if (Setor.Codigo == 0 || !NaData(Setor)) return;
  // Names the step in progress, so the log message tells a failed search from a failed change.
  std::string passo = "Buscar setor";
  try {
    // An empty table has no current record to read, so 0 is logged instead.
    Log(fmt::format("RemoverSetor({})", cdsSetores.Vazia() ? 0 : cdsSetores.ValorCampo("CODIGOSETOR").ComoInteiro()));
    cdsSetores.DefinirFiltrado(false);
    if (cdsSetores.Localizar("CODIGOVEICULO;CONTROLE", {Setor.GetVeiculo().Codigo, Setor.Controle})) {
      const web::GSetor* s =
          registro_.BuscarCodigo(static_cast<int32_t>(cdsSetores.ValorCampo("CODIGOSETOR").ComoInteiro()));
      if (s && s->Codigos1.Count() > 0) {
        passo = "cdsSetores.Delete";
        cdsSetores.Editar();
        cdsSetores.DefinirValor("SITUACAO", std::string(rastreamento::kSituacaoExecutado));
        cdsSetores.Gravar();
      }
    }
  } catch (const std::exception& e) {
    Log("Erro em TfrmPainelFrotas.RemoverSetor (" + passo + ")-> " + e.what());
  }
  AtualizarTotais();
}

// Registers a factory under the class name. The factory can outlive the data module, so it holds a
// QPointer, which turns null when the module is destroyed. It yields no screen without a logged-in
// user and returns the open panel instead of creating a second one.
void RegistrarTelaPainelFrotas(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmPainelFrotas", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    if (auto* aberta = TfrmPainelFrotas::Instancia()) return aberta;
    return new TfrmPainelFrotas(dono, *modulo);
  });
}

}  // namespace cliente
