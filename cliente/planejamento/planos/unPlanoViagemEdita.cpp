/*
 * Builds the travel plan editor, loads one plan with its dependent tables, lets the user attach
 * commands to events and partners to the plan, and writes it back. Montar creates the tables and
 * widgets, and CarregarDados then opens the plan row first, because the vehicle, the technology
 * and the model flag decide what is loaded after it. Event scripts live in two forms: rows in the
 * script tables, and objects inside Perifericos, which the two trees point into.
 * CarregarScriptsEntidade turns rows into objects and GravarScriptsEntidade turns objects back
 * into rows. Saving first writes with temporary codes, and qryPlanosAfterApplyUpdates then puts
 * the final script codes into the rows that refer to them.
 */
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uTiposParametrosComandoDispositivo.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/planejamento/planos/unParametrosScript.h"
#include "cliente/planejamento/planos/unScriptEdita.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using ServidorDataBase_Intf::ListaPerifericos;
using ServidorDataBase_Intf::TComando;
using ServidorDataBase_Intf::TEvento;
using ServidorDataBase_Intf::TParametro;
using ServidorDataBase_Intf::TPeriferico;
using ServidorDataBase_Intf::TScript;
using tabelas::EstadoTabela;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

TdmPrincipal* Modulo() { return ServicosListas().Modulo; }

// The result may be null, as Modulo can be, so callers create their tables with whatever this
// returns.
std::shared_ptr<tabelas::FonteDados> FontePlanos() {
  auto* dm = Modulo();
  return dm ? std::static_pointer_cast<tabelas::FonteDados>(dm->RemoteAdapterPlanoViagem()) : nullptr;
}

// Null reads as 0, so tests such as "> 0" in this code cover a missing reference and a zero one
// alike.
long long Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro()); }
// Null reads as an empty string. Code that must tell the two apart has to test Nulo() as well, as
// SincronizarConfiguracoesGerais does.
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
bool EmEdicao(const Tabela& t) { return t.Estado() == EstadoTabela::Edicao || t.Estado() == EstadoTabela::Insercao; }
// Leaves a row that is being inserted in that state; calling Editar is needed only when the table
// is just browsing.
void GarantirEdicao(Tabela& t) {
  if (!EmEdicao(t)) t.Editar();
}
// The comparison goes through QString so that case is ignored for accented letters too: "É" and
// "é" match, which a byte by byte comparison of the UTF-8 text would not give.
bool MesmoTexto(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}
std::string Aparado(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }
Valor NuloSeVazio(const std::string& s) { return s.empty() ? Valor() : Valor(s); }

// The node kinds of the event tree, in the item's user role.
enum TTipoNo { noPeriferico = 1, noEvento, noComando, noParametro };
// The kinds start at 1 because an item without this role reads as 0, which is also what Tipo
// returns for a null item. Zero therefore means "no usable node" and matches no kind.
constexpr int kPapelTipo = Qt::UserRole;
constexpr int kPapelIndice = Qt::UserRole + 1;
// Holds a plain pointer to an object owned by Perifericos; the item owns nothing. Parameter nodes
// carry no pointer, so reading this role from them gives null.
constexpr int kPapelObjeto = Qt::UserRole + 2;

// The cast from void* is not checked, so T must be the type stored for that kind of node. Test
// Tipo first wherever the kind is not already certain: a noEvento node holds a TEvento, a
// noComando node a TComando and a noPeriferico node a TPeriferico.
template <class T>
T* Objeto(QTreeWidgetItem* n) {
  return n ? static_cast<T*>(n->data(0, kPapelObjeto).value<void*>()) : nullptr;
}
int Tipo(QTreeWidgetItem* n) { return n ? n->data(0, kPapelTipo).toInt() : 0; }

}  // namespace

// ---- TLogCarregarPV ----

void TLogCarregarPV::Limpar() {
  texto_.clear();
  itens_.clear();
}

// Messages are joined by "\r", which leaves a separator in front of the first one; Mostrar trims
// it away. With entidade at -1 the message is added as text alone, with no position recorded in
// itens_.
void TLogCarregarPV::Adicionar(const QString& mensagem, int entidade, int script, int parametro) {
  texto_ = texto_.trimmed() + "\r" + mensagem;
  if (entidade != -1) itens_.push_back({entidade, script, parametro});
}

// An empty log shows nothing, so a clean load passes silently. The text is not cleared here: it
// stays until Limpar, which MontarPerifericos calls before it loads the scripts again.
void TLogCarregarPV::Mostrar() {
  const QString t = texto_.trimmed();
  if (t.isEmpty()) return;
  RegistrarErroCritico(("Erro ao carregar plano de viagem :\r" + t).toStdString());
  Mensagem(t, dono_);
}

// ---- TfrmPlanoViagemEdita ----

TfrmPlanoViagemEdita::TFontePerifericos& TfrmPlanoViagemEdita::FontePerifericos() {
  static TFontePerifericos fonte;
  return fonte;
}

TfrmPlanoViagemEdita::TfrmPlanoViagemEdita(QWidget* dono, int codigo, const QVariantList& valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmPlanoViagemEdita", codigo, valores, modo) {
  Montar();
}

// The grids are child widgets, deleted by the QWidget destructor after this class's own members
// are gone. Detaching the models here keeps a grid from reaching a model or table that has already
// been destroyed.
TfrmPlanoViagemEdita::~TfrmPlanoViagemEdita() {
  for (auto* g : {grdConfiguracoes, grdDisponiveis, grdSelecionados})
    if (g) g->setModel(nullptr);
}

void TfrmPlanoViagemEdita::ConfigurarTabela(Tabela& t, const char*) {
  // New rows take temporary codes until the server's generator replaces them on apply.
  t.AoNovoRegistro = [](Tabela& x) {
    x.DefinirValor("CODIGO", Valor(static_cast<long long>(x.ProximaChaveTemporaria())));
  };
}

// Creates the tables, their links, the widgets and the connections, but opens no table: that is
// left to CarregarDados. The wait cursor set here is taken off by FinalizarCarga at the end of the
// load, not by this method.
void TfrmPlanoViagemEdita::Montar() {
  setObjectName("frmPlanoViagemEdita");
  legenda_ = "Edição do Plano de Viagem";
  setWindowTitle(legenda_);
  resize(900, 620);
  QApplication::setOverrideCursor(Qt::WaitCursor);

  // Construction values.
  CodigoPlano = Codigo;
  // Valores is positional: operation, technology, vehicle, device, model flag. A missing position
  // yields an invalid QVariant, which converts to 0 or false. For a plan that already exists,
  // CarregarDados replaces the vehicle, the device and the model flag with what the plan row says.
  CodigoOperacao = Valores.value(0).toInt();
  CodigoTecnologia = Valores.value(1).toInt();
  if (Valores.size() > 2) {
    CodigoVeiculo = Valores.value(2).toInt();
    CodigoDispositivo = Valores.value(3).toInt();
    Modelo = Valores.value(4).toBool();
  }

  const auto fonte = FontePlanos();
  // tabelas_ owns the tables and the qry members are plain pointers into it. They stay valid while
  // the vector grows because the vector moves the unique_ptr objects, not the tables themselves.
  auto tabela = [&](const char* nome) {
    tabelas_.push_back(std::make_unique<Tabela>(nome, fonte));
    return tabelas_.back().get();
  };
  qryPlanos = tabela("PlanoViagem.Edita");
  qryPlanosCercas = tabela("PlanoViagem.PlanosCercas");
  qryPlanosCercasPontos = tabela("PlanoViagem.PlanosCercasPontos");
  qryRotas = tabela("PlanoViagem.PlanosRotas");
  qryRotasPontos = tabela("PlanoViagem.PlanosRotasPontos");
  qryPontosVirtuais = tabela("PlanoViagem.PlanosPontosVirtuais");
  qryPlanosProgramacaoHorario = tabela("PlanoViagem.PlanosProgramacaoHorario");
  qryPlanosTurnos = tabela("PlanoViagem.PlanosTurnos");
  qryPlanosEventos = tabela("PlanoViagem.PlanosEventos");
  qryPlanosEventosParametros = tabela("PlanoViagem.PlanosEventosParametros");
  qryScripts = tabela("PlanoViagem.Scripts");
  qryScriptsComandos = tabela("PlanoViagem.ScriptsComandos");
  qryScriptsComandosParametros = tabela("PlanoViagem.ScriptsComandosParametros");
  qryPlanosConfiguracoesGerais = tabela("PlanoViagem.PlanosConfiguracoesGerais");
  qryPlanosParceiros = tabela("PlanoViagem.PlanosParceiros");
  qryDadosVeiculo = tabela("PlanoViagem.DadosVeiculo");
  qryVeiculosDispositivos = tabela("PlanoViagem.VeiculosDispositivos");
  qryParceirosDisponiveis = tabela("PlanoViagem.ParceirosDisponiveisPlano");
  // Master and detail: opened, applied and deleted in cascade.
  qryPlanosCercas->DefinirMestre(*qryPlanos, "CODIGO", "CODIGOPLANOVIAGEM");
  qryPlanosCercasPontos->DefinirMestre(*qryPlanosCercas, "CODIGO", "CODIGOCERCA");
  qryRotas->DefinirMestre(*qryPlanos, "CODIGO", "CODIGOPLANO");
  qryRotasPontos->DefinirMestre(*qryRotas, "CODIGO", "CODIGOPLANOROTA");
  qryPontosVirtuais->DefinirMestre(*qryPlanos, "CODIGO", "CODIGOPLANOVIAGEM");
  qryPlanosProgramacaoHorario->DefinirMestre(*qryPontosVirtuais, "CODIGO", "CODIGOPLANOSPONTOS");
  qryPlanosTurnos->DefinirMestre(*qryPontosVirtuais, "CODIGO", "CODIGOPONTOVIRTUAL");
  qryPlanosEventos->DefinirMestre(*qryPlanos, "CODIGO", "CODIGOPLANO");
  qryPlanosEventosParametros->DefinirMestre(*qryPlanosEventos, "CODIGO", "CODIGOPLANOEVENTO");
  qryScripts->DefinirMestre(*qryPlanos, "CODIGO", "CODIGOPLANOVIAGEM");
  qryScriptsComandos->DefinirMestre(*qryScripts, "CODIGO", "CODIGOSCRIPT");
  qryScriptsComandosParametros->DefinirMestre(*qryScriptsComandos, "CODIGO", "CODIGOSCRIPTCOMANDO");
  qryPlanosConfiguracoesGerais->DefinirMestre(*qryPlanos, "CODIGO", "CODIGOPLANOVIAGEM");
  qryPlanosParceiros->DefinirMestre(*qryPlanos, "CODIGO", "CODIGOPLANO");
  // The three lookup tables get no temporary codes. In qryParceirosDisponiveis this matters,
  // because btnRemoverClick puts the partner's real code into CODIGO of the row it adds.
  for (auto& t : tabelas_)
    if (t.get() != qryDadosVeiculo && t.get() != qryVeiculosDispositivos && t.get() != qryParceirosDisponiveis)
      ConfigurarTabela(*t, nullptr);
  // The available partners are a working list: moving one changes nothing to apply.
  qryParceirosDisponiveis->DefinirRegistrarAlteracoes(false);
  // Replaces the handler that the loop above has just set, so this assignment must come after the
  // loop, and qryPlanosAfterInsert has to hand out the temporary code itself.
  qryPlanos->AoNovoRegistro = [this](Tabela& t) { qryPlanosAfterInsert(t); };
  DefinirTabela(qryPlanos);

  // Screen.
  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);
  auto* topo = new QHBoxLayout;
  lblVeiculo = new QLabel(corpo);
  lblVeiculo->setObjectName("lblVeiculo");
  lblSerie = new QLabel(corpo);
  lblSerie->setObjectName("lblSerie");
  topo->addWidget(lblVeiculo);
  topo->addWidget(lblSerie);
  topo->addStretch();
  v->addLayout(topo);
  pgcPlano = new QTabWidget(corpo);
  pgcPlano->setObjectName("pgcPlano");
  tsGeral = new QWidget(pgcPlano);
  tsGeral->setObjectName("tsGeral");
  auto* g = new QGridLayout(tsGeral);
  edtDescricao = new QLineEdit(tsGeral);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  g->addWidget(new QLabel("Descrição", tsGeral), 0, 0);
  g->addWidget(edtDescricao, 0, 1);
  MontarMotorista(g, 1);
  g->setRowStretch(4, 1);
  pgcPlano->addTab(tsGeral, "Geral");

  tsEventos = new QWidget(pgcPlano);
  tsEventos->setObjectName("tsEventos");
  auto* h = new QHBoxLayout(tsEventos);
  tvEventos = new QTreeWidget(tsEventos);
  tvEventos->setObjectName("tvEventos");
  tvEventos->setHeaderLabel("Eventos");
  tvComandos = new QTreeWidget(tsEventos);
  tvComandos->setObjectName("tvComandos");
  tvComandos->setHeaderLabel("Comandos");
  auto* meio = new QVBoxLayout;
  btnAdicionarComando = new QPushButton("<", tsEventos);
  btnAdicionarComando->setObjectName("btnAdicionarComando");
  btnRemoverComando = new QPushButton(">", tsEventos);
  btnRemoverComando->setObjectName("btnRemoverComando");
  // Both buttons start disabled and are released by HabilitarAcoes once the plan is loaded. Auto
  // default is switched off because Enter in a dialog would otherwise press one of them.
  for (auto* b : {btnAdicionarComando, btnRemoverComando}) {
    b->setAutoDefault(false);
    b->setEnabled(false);
    meio->addWidget(b);
  }
  meio->addStretch();
  h->addWidget(tvEventos, 1);
  h->addLayout(meio);
  h->addWidget(tvComandos, 1);
  pgcPlano->addTab(tsEventos, "Eventos");

  tsMapa = new QWidget(pgcPlano);
  tsMapa->setObjectName("tsMapa");
  pgcPlano->addTab(tsMapa, "Mapa");
  tsConfiguracoes = new QWidget(pgcPlano);
  tsConfiguracoes->setObjectName("tsConfiguracoes");
  auto* c = new QVBoxLayout(tsConfiguracoes);
  grdConfiguracoes = new QTableView(tsConfiguracoes);
  grdConfiguracoes->setObjectName("grdConfiguracoes");
  c->addWidget(grdConfiguracoes);
  pgcPlano->addTab(tsConfiguracoes, "Configurações Gerais");
  tsParceiros = new QWidget(pgcPlano);
  tsParceiros->setObjectName("tsParceiros");
  {
    auto* pg = new QGridLayout(tsParceiros);
    EdtFiltroNome = new QLineEdit(tsParceiros);
    EdtFiltroNome->setObjectName("EdtFiltroNome");
    edtTipoParceiro = new QLineEdit(tsParceiros);
    edtTipoParceiro->setObjectName("edtTipoParceiro");
    btnFiltrar = new QPushButton("Filtrar", tsParceiros);
    btnFiltrar->setObjectName("btnFiltrar");
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel("Parceiro", tsParceiros));
    filtro->addWidget(EdtFiltroNome);
    filtro->addWidget(new QLabel("Tipo de Parceiro", tsParceiros));
    filtro->addWidget(edtTipoParceiro);
    filtro->addWidget(btnFiltrar);
    pg->addLayout(filtro, 0, 2);
    grdSelecionados = new QTableView(tsParceiros);
    grdSelecionados->setObjectName("grdSelecionados");
    grdDisponiveis = new QTableView(tsParceiros);
    grdDisponiveis->setObjectName("grdDisponiveis");
    for (auto* g : {grdSelecionados, grdDisponiveis}) {
      g->setSelectionBehavior(QAbstractItemView::SelectRows);
      g->setSelectionMode(QAbstractItemView::SingleSelection);
      g->setEditTriggers(QAbstractItemView::NoEditTriggers);
      // A click on a column title sorts that list by the column, ascending; the row the table is
      // on stays the grid's current one.
      connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, [g](int coluna) {
        auto* m = dynamic_cast<ModeloTabela*>(g->model());
        if (!m || !m->Tabela().Ativa()) return;
        try {
          m->sort(coluna, Qt::AscendingOrder);
        } catch (const std::exception&) {
          return;  // a column the table cannot sort by: the order stays
        }
        g->horizontalHeader()->setSortIndicator(coluna, Qt::AscendingOrder);
        // NumeroRegistro counts from 1 and grid rows from 0, so record 3 is row 2. A value of 0
        // means there is no current record, and then nothing is selected.
        if (m->Tabela().NumeroRegistro() > 0) g->selectRow(m->Tabela().NumeroRegistro() - 1);
      });
    }
    btnSelecionar = new QPushButton("<", tsParceiros);
    btnSelecionar->setObjectName("btnSelecionar");
    btnRemover = new QPushButton(">", tsParceiros);
    btnRemover->setObjectName("btnRemover");
    auto* mover = new QVBoxLayout;
    mover->addWidget(btnSelecionar);
    mover->addWidget(btnRemover);
    mover->addStretch();
    pg->addWidget(grdSelecionados, 1, 0);
    pg->addLayout(mover, 1, 1);
    pg->addWidget(grdDisponiveis, 1, 2);
    for (auto* b : {btnFiltrar, btnSelecionar, btnRemover}) b->setAutoDefault(false);
  }
  pgcPlano->addTab(tsParceiros, "Parceiros");
  v->addWidget(pgcPlano, 1);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);

  // The hidden "Eventos" button the post, fence and route dialogs borrow.
  btnEventos = new QPushButton("Eventos", this);
  btnEventos->setObjectName("btnEventos");
  btnEventos->hide();
  btnCancelarEnvio = new QPushButton("Cancelar Envio", pnlBotao);
  btnCancelarEnvio->setObjectName("btnCancelarEnvio");
  btnCancelarEnvio->setAutoDefault(false);
  btnCancelarEnvio->hide();
  actEnviar = new QAction("Ativar Plano", this);
  actEnviar->setObjectName("actEnviar");
  actEnviar->setEnabled(!Modelo);
  actEnviar->setVisible(!Modelo);
  btnEnviar = new QPushButton("Ativar Plano", pnlBotao);
  btnEnviar->setObjectName("btnEnviar");
  btnEnviar->setAutoDefault(false);
  if (auto* barra = qobject_cast<QBoxLayout*>(pnlBotao->layout())) {
    barra->insertWidget(0, btnEnviar);
    barra->insertWidget(1, btnCancelarEnvio);
  }
  // A QPushButton does not follow a QAction by itself. This copies the enabled and visible state
  // now and again at each change, so other code changes actEnviar alone and the button follows.
  const auto seguirAcao = [this] {
    btnEnviar->setEnabled(actEnviar->isEnabled());
    btnEnviar->setVisible(actEnviar->isVisible());
  };
  seguirAcao();
  connect(actEnviar, &QAction::changed, this, seguirAcao);
  connect(actEnviar, &QAction::triggered, this, [this] { actEnviarExecute(); });
  connect(btnEnviar, &QPushButton::clicked, this, [this] {
    if (actEnviar->isEnabled()) actEnviarExecute();
  });
  connect(btnCancelarEnvio, &QPushButton::clicked, this, [this] { btnCancelarEnvioClick(); });
  Ligar(edtDescricao, "DESCRICAO");

  connect(btnAdicionarComando, &QPushButton::clicked, this, [this] {
    if (btnAdicionarComando->isEnabled()) btnAdicionarComandoClick();
  });
  connect(btnRemoverComando, &QPushButton::clicked, this, [this] { btnRemoverComandoClick(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { bsSkinButtonClick(); });
  connect(btnSelecionar, &QPushButton::clicked, this, [this] { btnSelecionarClick(); });
  connect(btnRemover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });
  connect(tvComandos, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (btnAdicionarComando->isEnabled()) btnAdicionarComandoClick();
  });
  connect(tvEventos, &QTreeWidget::currentItemChanged, this, [this] { tvEventosChange(); });
  // Sends the command tree's key presses through eventFilter, which is where Enter is turned into
  // attaching a command.
  tvComandos->installEventFilter(this);
  // The base's cancel closes at once; this one asks first when there are changes.
  disconnect(actCancelar, &QAction::triggered, this, nullptr);
  connect(actCancelar, &QAction::triggered, this, [this] { actCancelarExecute(); });

  LogCarregar = std::make_unique<TLogCarregarPV>(this);
  pgcPlano->setCurrentWidget(tsGeral);
  Aguarde = new TfrmAguarde(this);
  Aguarde->setObjectName("frmAguardePlano");
}

// Runs when a row is added to qryPlanos. Modelo must be settled before that, since it picks the
// status: 0 for a model plan, 1 otherwise, and CarregarDados later reads status 0 back as the
// model flag. The time is taken once, so start, end and creation hold exactly the same value.
void TfrmPlanoViagemEdita::qryPlanosAfterInsert(Tabela& t) {
  t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
  const double agora = plataforma::Agora();
  t.DefinirValor("INICIO", Valor(agora));
  t.DefinirValor("TERMINO", Valor(agora));
  if (auto* dm = Modulo()) t.DefinirValor("CODIGOEMPRESA", Valor(static_cast<long long>(dm->CodigoEmpresa())));
  t.DefinirValor("CODIGOPLANOSSTATUS", Valor(Modelo ? 0 : 1));
  t.DefinirValor("UTILIZAR_ESCALAS", Valor("T"));
  t.DefinirValor("TIPO_PLANO", Valor("S"));
  t.DefinirValor("DATAHORA_CRIACAO", Valor(agora));
}

void TfrmPlanoViagemEdita::AposEditar(const std::string&) {
  // A plan opened for viewing is never put in edit mode.
  if (Modo != 2) return;
  qryPlanos->Cancelar();
  ExibirCampos();
  Mensagem("Não é permitido realizar alterações nesse plano de viagem", this);
}

// The order of the steps matters. The plan row supplies the vehicle and the device, those select
// the vehicle data, the vehicle data supplies the technology, and the technology selects the
// peripherals that the scripts and trees are built from. A std::exception in any step is logged
// and ends the load, and FinalizarCarga runs on both paths.
void TfrmPlanoViagemEdita::CarregarDados() {
  // Shown here rather than while the form is made: the wait lets events run, the loading among them.
  Aguarde->Mostrar(15);
  try {
    // 1. The plan row.
    Aguarde->SetMensagem("Abrindo informações do plano de viagem");
    Aguarde->Incrementar();
    qryPlanos->DefinirParametro("CODIGO", CodigoPlano);
    qryPlanos->Abrir();
    // A plan code of 0, or one that finds no row, leads to a new row. That row is posted at once
    // so that the detail tables have a master row with a code, even though it is still a temporary
    // one. A vehicle or device of 0 is left out, so the field is not filled with a code that
    // refers to nothing.
    if (CodigoPlano > 0 && !qryPlanos->Vazia()) {
      CodigoVeiculo = static_cast<int>(Inteiro(qryPlanos->ValorCampo("CODIGOVEICULO")));
      CodigoDispositivo = static_cast<int>(Inteiro(qryPlanos->ValorCampo("CODIGODISPOSITIVO")));
      Modelo = Inteiro(qryPlanos->ValorCampo("CODIGOPLANOSSTATUS")) == 0;
    } else {
      qryPlanos->Acrescentar();
      qryPlanos->DefinirValor("CODIGOOPERACOES", Valor(CodigoOperacao));
      if (CodigoVeiculo > 0) qryPlanos->DefinirValor("CODIGOVEICULO", Valor(CodigoVeiculo));
      if (CodigoDispositivo > 0) qryPlanos->DefinirValor("CODIGODISPOSITIVO", Valor(CodigoDispositivo));
      qryPlanos->Gravar();
    }
    // 2. Auxiliary tables.
    Aguarde->SetMensagem("Abrindo tabelas auxiliares");
    Aguarde->Incrementar();
    qryDadosVeiculo->DefinirParametro("CODIGOVEICULO", CodigoVeiculo);
    qryDadosVeiculo->DefinirParametro("CODIGODISPOSITIVO", CodigoDispositivo);
    qryDadosVeiculo->Abrir();
    // The code comes from the row and not from CodigoPlano, because a plan that was just added has
    // its temporary code only in the row.
    qryParceirosDisponiveis->DefinirParametro("CODIGOPLANO", Inteiro(qryPlanos->ValorCampo("CODIGO")));
    qryParceirosDisponiveis->Abrir();
    qryParceirosDisponiveis->OrdenarPor(std::vector<tabelas::CampoIndice>{{"PARCEIRO"}, {"TIPO_PARCEIRO"}});
    qryPlanosParceiros->OrdenarPor(std::vector<tabelas::CampoIndice>{{"CODIGOPLANO"}, {"PARCEIRO"}, {"TIPO_PARCEIRO"}});
    modeloDisponiveis_ = std::make_unique<ModeloTabela>(*qryParceirosDisponiveis);
    grdDisponiveis->setModel(modeloDisponiveis_.get());
    modeloDisponiveis_->ConfigurarColunas(*grdDisponiveis);
    modeloSelecionados_ = std::make_unique<ModeloTabela>(*qryPlanosParceiros);
    grdSelecionados->setModel(modeloSelecionados_.get());
    for (int c = 0; c < modeloSelecionados_->columnCount(); ++c) {
      const QString campo = modeloSelecionados_->Campo(c);
      grdSelecionados->setColumnHidden(c, campo != "PARCEIRO" && campo != "TIPO_PARCEIRO");
    }
    // A model plan has no vehicle, so the list is opened for vehicle 0. PerifericoVisivel and
    // NoComando do not consult this table for a model plan.
    qryVeiculosDispositivos->DefinirParametro("CODIGOVEICULO", Modelo ? 0 : CodigoVeiculo);
    qryVeiculosDispositivos->Abrir();
    CarregarMotorista();
    // 3. Caption.
    const bool temVeiculo = !Modelo && !qryDadosVeiculo->Vazia();
    if (Modelo) {
      setWindowTitle(QString("%1 » Plano de Viagem Modelo").arg(legenda_));
      lblVeiculo->hide();
      lblSerie->hide();
    } else if (temVeiculo) {
      // The vehicle's own technology replaces the one passed at construction. This has to happen
      // before MontarPerifericos, which asks for the peripherals by technology.
      CodigoTecnologia = static_cast<int>(Inteiro(qryDadosVeiculo->ValorCampo("CODIGOTECNOLOGIA")));
      const QString placa = QString::fromStdString(Texto(qryDadosVeiculo->ValorCampo("VEICULO")));
      const QString serie = QString::fromStdString(Texto(qryDadosVeiculo->ValorCampo("NUMERO_SERIE")));
      setWindowTitle(QString("%1 » %2 [%3]").arg(legenda_, placa, serie));
      lblVeiculo->setText(placa);
      lblSerie->setText(serie);
    }
    actEnviar->setVisible(!Modelo);
    // 4. A unit still receiving a plan can have its sending cancelled.
    Aguarde->SetMensagem("Verificando informações do plano de viagem");
    Aguarde->Incrementar();
    // Three conditions must hold: vehicle data was found for a plan that is not a model, there is
    // a vehicle code, and the flag reads "T". The result is kept in recebendo_ because
    // HabilitarAcoes needs it again after the load and at a later show.
    const bool enviando =
        temVeiculo && CodigoVeiculo > 0 && Texto(qryDadosVeiculo->ValorCampo("ENVIANDO_PLANOVIAGEM")) == "T";
    recebendo_ = enviando;
    btnCancelarEnvio->setVisible(enviando);
    btnCancelarEnvio->setEnabled(enviando);
    // 5. The map and the general settings.
    Aguarde->SetMensagem("Carregando Mapas...");
    Aguarde->Incrementar();
    // Runs before the grid model is created, so the grid starts with the settings already matched
    // to the device types, sorted by position and with the hidden ones filtered out.
    SincronizarConfiguracoesGerais();
    modeloConfiguracoes_ = std::make_unique<ModeloTabela>(*qryPlanosConfiguracoesGerais);
    grdConfiguracoes->setModel(modeloConfiguracoes_.get());
    for (int c = 0; c < modeloConfiguracoes_->columnCount(); ++c) {
      const QString campo = modeloConfiguracoes_->Campo(c);
      grdConfiguracoes->setColumnHidden(c, campo != "DESCRICAO" && campo != "VALORFIXO");
    }
    modeloConfiguracoes_->DefinirTitulo("DESCRICAO", "Parametro");
    modeloConfiguracoes_->DefinirTitulo("VALORFIXO", "Valor");
    if (Modo == 2) grdConfiguracoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // 6. Peripherals, scripts and the event trees.
    Aguarde->SetMensagem("Abrindo dispositivos da tecnologia");
    Aguarde->Incrementar();
    // Must come before MontarArvores: the trees draw the commands from the script objects that
    // this call fills.
    MontarPerifericos();
    Aguarde->SetMensagem("Carregando Eventos");
    Aguarde->Incrementar();
    MontarArvores();
    // 7-8. The map's posts, fences and routes.
    Aguarde->SetMensagem("Carregando Postos de Controle");
    Aguarde->Incrementar();
    // An optional hook. It runs after the peripherals and scripts are loaded, and when it is unset
    // the map page simply receives nothing.
    if (CarregarMapa) CarregarMapa(*this);
    Aguarde->SetMensagem("Finalizando...");
    Aguarde->Incrementar();
    ExibirCampos();
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string("TfrmPlanoViagemEdita.CarregarDados: ") + e.what());
    // Called before the message so that the wait cursor and the progress window are gone while the
    // user reads the error.
    FinalizarCarga();
    Mensagem(QString::fromStdString(e.what()), this);
    return;
  }
  FinalizarCarga();
}

// Each restoreOverrideCursor call takes one cursor off Qt's stack, and the matching push is in
// Montar. The two must stay paired: without this call the whole application would keep the wait
// cursor.
void TfrmPlanoViagemEdita::FinalizarCarga() {
  // 9. Always, also after an error.
  LogCarregar->Mostrar();
  QApplication::restoreOverrideCursor();
  HabilitarAcoes();
  Aguarde->Esconder();
}

// Sets the final state from three facts: mode 2 (viewing), model plan, and unit still receiving.
// For example, an editable vehicle plan whose unit is receiving lets the user change commands, but
// keeps saving and activating disabled. A model plan can be saved but not activated.
void TfrmPlanoViagemEdita::HabilitarAcoes() {
  const bool edita = Modo != 2;
  btnAdicionarComando->setEnabled(edita);
  btnRemoverComando->setEnabled(edita);
  // A unit still receiving a plan takes no other one until that sending ends or is cancelled.
  actGravar->setEnabled(edita && !recebendo_);
  btnSalvar->setEnabled(edita && !recebendo_);
  actEnviar->setEnabled(edita && !Modelo && !recebendo_);
}

void TfrmPlanoViagemEdita::showEvent(QShowEvent* e) {
  // The base applies the mode to the controls at the first show; the loading's state stays.
  TfrmFormSkinEdit::showEvent(e);
  // Before the load the plan table is closed and the base's state is left alone, since
  // FinalizarCarga will call HabilitarAcoes later. Once it is open, the rules have to be applied
  // again over what the base has just set.
  if (qryPlanos->Ativa()) HabilitarAcoes();
}

// Brings the plan's general settings in line with the templates of its device types: a missing
// setting is added, an existing one gets the template's fields where they differ. It returns
// without touching anything when the table is closed, or when a plan that is not a model has no
// vehicle to take device types from.
void TfrmPlanoViagemEdita::SincronizarConfiguracoesGerais() {
  auto& g = *qryPlanosConfiguracoesGerais;
  if (!g.Ativa() || (!Modelo && CodigoVeiculo <= 0)) return;
  // The device types: the technology's for a model plan, the vehicle's otherwise.
  std::vector<long long> tipos;
  const auto fonte = FontePlanos();
  if (Modelo) {
    Tabela t("PlanoViagem.ListaPerifericosTecnologia", fonte);
    t.DefinirParametro("CODIGOTECNOLOGIA", CodigoTecnologia);
    t.Abrir();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) tipos.push_back(Inteiro(t.ValorCampo("CODIGOTIPODISPOSITIVO")));
  } else {
    Tabela t("PlanoViagem.VerificarTiposDispositivosVeiculo", fonte);
    t.DefinirParametro("CODIGOVEICULO", CodigoVeiculo);
    t.Abrir();
    for (t.Primeiro(); !t.Eof(); t.Proximo()) tipos.push_back(Inteiro(t.ValorCampo("CODIGOTIPODISPOSITIVO")));
  }
  // The filter hides the settings marked invisible. It has to be off during the matching, or those
  // rows would not be found and would be added again at each load.
  g.DefinirFiltrado(false);
  for (const long long tipo : tipos) {
    Tabela modelo("PlanoViagem.TipoDispositivoConfiguracoesGerais", fonte);
    modelo.DefinirParametro("CODIGOTIPO_DISPOSITIVO", tipo);
    modelo.Abrir();
    // The settings are details of the plan row, so a plan still being inserted is posted before
    // rows are added under it.
    if (qryPlanos->Estado() == EstadoTabela::Insercao) qryPlanos->Gravar();
    for (modelo.Primeiro(); !modelo.Eof(); modelo.Proximo()) {
      // A plan setting of the same identifier follows the template, its value only when the
      // setting is hidden from the plan (a shown one keeps the user's value). The identifier is the
      // device type's own: another type's setting of the same identifier is that type's, never
      // this one's (taking it would move it to this type and leave its own type without it).
      // A setting stored without a type is taken by the first type that names it.
      const std::string id = Texto(modelo.ValorCampo("IDENTIFICAO"));
      // On success the table is left standing on the matching row, and the Editar below relies on
      // that position. The search for the exact type runs first over the whole table, so a row of
      // this type wins even when a row without a type comes before it.
      const auto procurar = [&](bool semTipo) {
        for (g.Primeiro(); !g.Eof(); g.Proximo()) {
          if (!MesmoTexto(Texto(g.ValorCampo("IDENTIFICAO")), id)) continue;
          const Valor& dono = g.ValorCampo("CODIGOTIPO_DISPOSITIVO");
          if (semTipo ? dono.Nulo() : !dono.Nulo() && Inteiro(dono) == tipo) return true;
        }
        return false;
      };
      const bool achou = procurar(false) || procurar(true);
      const bool oculto = Texto(modelo.ValorCampo("INVISIVEL_PLANOVIAGEM")) == "T";
      bool mudou = !achou;
      for (const auto& c : modelo.Campos()) {
        // The template's CODIGO must not overwrite the setting's own key, and fields that the
        // plan's table does not have are skipped.
        if (c.Nome == "CODIGO" || g.IndiceCampo(c.Nome) < 0) continue;
        // Say the template holds 30 and the plan 45. A shown setting keeps 45, a hidden one goes
        // back to 30, and a setting that is only now being added takes 30 either way.
        if (achou && c.Nome == "VALORFIXO" && !oculto) continue;
        const Valor& v = modelo.ValorCampo(c.Nome);
        // Nullness is compared as well because Texto gives an empty string for both null and
        // empty. Equal fields are skipped before the row enters edit mode, so a setting that
        // already matches its template is not changed just by opening the plan.
        if (achou && Texto(g.ValorCampo(c.Nome)) == Texto(v) && g.ValorCampo(c.Nome).Nulo() == v.Nulo()) continue;
        // The row is opened at the first field that has to be written, and later fields find it
        // already in edit mode. A setting that was not found is appended here instead.
        if (!EmEdicao(g)) {
          if (achou)
            g.Editar();
          else
            g.Acrescentar();
        }
        g.DefinirValor(c.Nome, v);
        mudou = true;
      }
      if (mudou && EmEdicao(g)) g.Gravar();
    }
  }
  g.OrdenarPor(std::vector<tabelas::CampoIndice>{{"CODIGOPLANOVIAGEM"}, {"POSICAO"}});
  g.DefinirFiltro("INVISIVEL_PLANOVIAGEM = 'F'");
  g.DefinirFiltrado(true);
}

// ---- Peripherals and scripts ----

void TfrmPlanoViagemEdita::MontarPerifericos() {
  const bool mudou = Modelo ? perifericosTecnologia_ != CodigoTecnologia
                            : (perifericosTecnologia_ != CodigoTecnologia || perifericosVeiculo_ != CodigoVeiculo);
  if (mudou && FontePerifericos()) {
    Aguarde->SetMensagem("Montando dispositivos da tecnologia");
    const std::string serie = qryDadosVeiculo->Ativa() && !qryDadosVeiculo->Vazia()
                                  ? Texto(qryDadosVeiculo->ValorCampo("NUMERO_SERIE"))
                                  : std::string();
    if (auto lista = FontePerifericos()(Modelo, CodigoTecnologia, CodigoVeiculo, CodigoOperacao, serie))
      Perifericos.Assign(*lista);
    perifericosTecnologia_ = CodigoTecnologia;
    perifericosVeiculo_ = CodigoVeiculo;
  }
  Aguarde->SetMensagem("Montando plano de viagem");
  LogCarregar->Limpar();
  // The events' scripts.
  Aguarde->SetMensagem("Associando Scripts aos Eventos");
  // A clone has its own cursor, so walking it leaves qryPlanosEventos on its current row. Events
  // without a script, or whose peripheral is not in the list, are passed over.
  auto eventos = qryPlanosEventos->Clonar();
  for (eventos->Primeiro(); !eventos->Eof(); eventos->Proximo()) {
    const long long script = Inteiro(eventos->ValorCampo("CODIGOSCRIPT"));
    if (script <= 0) continue;
    TPeriferico* p = PerifericoPorIdentificador(Texto(eventos->ValorCampo("IDENTIFICADOR_PERIFERICO")));
    if (!p) continue;
    const std::string id = Texto(eventos->ValorCampo("IDENTIFICADOR_EVENTO"));
    auto& lista = p->GetEventos();
    for (int i = 0; i < lista.GetCount(); ++i)
      if (TEvento* e = lista[i]; e && MesmoTexto(e->Identificador, id)) {
        CarregarScriptsEntidade(static_cast<int>(script), e->GetScript());
        break;
      }
  }
  // The posts' and fences' scripts, so that their problems are reported too.
  Aguarde->SetMensagem("Associando Scripts aos Pontos de Controle");
  for (Tabela* t : {qryPontosVirtuais, qryPlanosCercas}) {
    if (t == qryPlanosCercas) Aguarde->SetMensagem("Associando Scripts às Cercas Eletrônicas");
    auto c = t->Clonar();
    for (c->Primeiro(); !c->Eof(); c->Proximo())
      for (const char* campo : {"CODIGOSCRIPTENTRADA", "CODIGOSCRIPTSAIDA"})
        if (const long long s = Inteiro(c->ValorCampo(campo)); s > 0) {
          TScript descarte;
          CarregarScriptsEntidade(static_cast<int>(s), descarte);
        }
  }
}

// Returns the first match, ignoring case, or null when the plan names a peripheral that is not in
// the list. The pointer belongs to Perifericos and must not be deleted by the caller.
TPeriferico* TfrmPlanoViagemEdita::PerifericoPorIdentificador(const std::string& identificador) {
  for (int i = 0; i < Perifericos.GetCount(); ++i)
    if (TPeriferico* p = Perifericos[i]; p && MesmoTexto(p->Identificador, identificador)) return p;
  return nullptr;
}

// Fills a script object from its rows and moves qryScripts to that script on the way. A code that
// is not found leaves the object untouched. A command whose peripheral or definition is unknown is
// logged but still kept with its stored identifiers and values; dropping it here would make the
// next GravarScriptsEntidade delete its row.
void TfrmPlanoViagemEdita::CarregarScriptsEntidade(int codigo, TScript& script) {
  // The script row as current: its command rows, and each command's parameters, follow it.
  auto* scripts = qryScripts;
  if (!scripts->Localizar("CODIGO", {Valor(codigo)})) return;
  script.Codigo = codigo;
  script.Descricao = Texto(scripts->ValorCampo("DESCRICAO"));
  script.IdentificadorPeriferico = Texto(scripts->ValorCampo("IDENTIFICADOR_DISPOSITIVO"));
  auto& comandos = script.GetComandos();
  comandos.Clear();
  auto* linhas = qryScriptsComandos;
  int posicaoComando = 0;
  for (linhas->Primeiro(); !linhas->Eof(); linhas->Proximo(), ++posicaoComando) {
    TComando& c = comandos.Add();
    c.Codigo = static_cast<int32_t>(Inteiro(linhas->ValorCampo("CODIGO")));
    c.IdentificadorComando = Texto(linhas->ValorCampo("IDENTIFICADOR_COMANDO"));
    c.IdentificadorPeriferico = Texto(linhas->ValorCampo("IDENTIFICADOR_PERIFERICO"));
    const TComando* definicao = nullptr;
    TPeriferico* p = PerifericoPorIdentificador(c.IdentificadorPeriferico);
    if (!p) {
      LogCarregar->Adicionar(
          QString("Não foi possível identificar o periférico %1 para o comando %2")
              .arg(QString::fromStdString(c.IdentificadorPeriferico), QString::fromStdString(c.IdentificadorComando)),
          CodigoPlano, codigo, posicaoComando);
    } else {
      // Despite the field's name this stores the peripheral's code, not its position in the list.
      // NoComando later looks up the executing device by this value.
      c.IndicePeriferico = p->Codigo;
      auto& cs = p->GetComandos();
      // The search does not stop at the first hit, so if two definitions share an identifier the
      // last one is used.
      for (int i = 0; i < cs.GetCount(); ++i)
        if (cs[i] && MesmoTexto(cs[i]->IdentificadorComando, c.IdentificadorComando)) definicao = cs[i];
      if (definicao) {
        c.IndiceComando = definicao->IndiceComando;
        c.Descricao = definicao->Descricao;
      } else {
        LogCarregar->Adicionar(
            QString("Comando %1 não foi localizado na lista dos comandos disponíveis para o periférico %2.")
                .arg(QString::fromStdString(c.IdentificadorComando), QString::fromStdString(p->Descricao)),
            CodigoPlano, codigo, posicaoComando);
      }
    }
    auto* parametros = qryScriptsComandosParametros;
    int posicao = 0;
    // Stored parameters are matched to the definition by their position, not by INDICE. With two
    // defined parameters and three stored rows, positions 0 and 1 get their description,
    // visibility and mask, while position 2 keeps only its stored values and is logged.
    for (parametros->Primeiro(); !parametros->Eof(); parametros->Proximo(), ++posicao) {
      TParametro& par = c.GetParametros().Add();
      par.Codigo = static_cast<int32_t>(Inteiro(parametros->ValorCampo("CODIGO")));
      par.Indice = static_cast<int32_t>(Inteiro(parametros->ValorCampo("INDICE")));
      par.Valor = Texto(parametros->ValorCampo("VALOR"));
      par.TipoCampo = Texto(parametros->ValorCampo("TIPO_CAMPO"));
      par.Escala = Texto(parametros->ValorCampo("ESCALA"));
      par.Arredondamento = Texto(parametros->ValorCampo("ARREDONDAMENTO"));
      par.TamanhoBytes = static_cast<int32_t>(Inteiro(parametros->ValorCampo("TAMANHOBYTES")));
      if (!definicao) continue;
      auto& defs = definicao->GetParametros();
      if (posicao < defs.GetCount() && defs[posicao]) {
        par.Descricao = defs[posicao]->Descricao;
        par.InvisivelPV = defs[posicao]->InvisivelPV;
        par.Mascara = defs[posicao]->Mascara;
      } else {
        LogCarregar->Adicionar(QString("  O Parâmetro %1 do Comando %2 não foi localizado no dispositivo %3")
                                   .arg(posicao)
                                   .arg(QString::fromStdString(c.Descricao), QString::fromStdString(p->Descricao)),
                               CodigoPlano, codigo, posicao);
      }
    }
  }
}

// Writes one script with its commands and parameters and returns the script's code, or 0 when it
// has no commands, in which case an existing row is deleted. The script object itself is not given
// the new code: the caller must store the returned value. The codes of its commands and parameters
// are updated in place, through the pointers the script holds.
int TfrmPlanoViagemEdita::GravarScriptsEntidade(const TScript& script, const std::string& descricao) {
  if (qryPlanos->Estado() == EstadoTabela::Insercao) qryPlanos->Gravar();
  auto& s = *qryScripts;
  const bool existe = script.Codigo != 0 && s.Localizar("CODIGO", {Valor(script.Codigo)});
  const int nComandos = script.Comandos ? script.Comandos->GetCount() : 0;
  if (nComandos == 0) {
    if (existe) s.Excluir();
    return 0;
  }
  if (existe)
    s.Editar();
  else
    s.Acrescentar();
  s.DefinirValor("DESCRICAO", Valor(descricao));
  s.DefinirValor("IDENTIFICADOR_DISPOSITIVO", Valor(script.IdentificadorPeriferico));
  // The script row is posted before its commands, and each command before its parameters, because
  // the detail rows hang on the current master row. The code read back is the one given to a new
  // row, which may still be temporary.
  s.Gravar();
  const int codigo = static_cast<int>(Inteiro(s.ValorCampo("CODIGO")));
  // Command rows no longer in the script go.
  auto& c = *qryScriptsComandos;
  std::vector<long long> manter;
  for (int i = 0; i < nComandos; ++i) manter.push_back((*script.Comandos)[i]->Codigo);
  // The cursor advances only when nothing was deleted, because a deletion already brings the next
  // row under it. If the script still holds commands 11 and 13 and the table has 11, 12 and 13,
  // row 12 is removed.
  for (c.Primeiro(); !c.Eof();) {
    if (std::find(manter.begin(), manter.end(), Inteiro(c.ValorCampo("CODIGO"))) == manter.end())
      c.Excluir();
    else
      c.Proximo();
  }
  for (int i = 0; i < nComandos; ++i) {
    TComando& cm = *(*script.Comandos)[i];
    if (cm.Codigo != 0 && c.Localizar("CODIGO", {Valor(cm.Codigo)}))
      c.Editar();
    else
      c.Acrescentar();
    c.DefinirValor("IDENTIFICADOR_COMANDO", Valor(cm.IdentificadorComando));
    c.DefinirValor("IDENTIFICADOR_PERIFERICO", Valor(cm.IdentificadorPeriferico));
    c.Gravar();
    // Keeping the code in the object lets a second save find this row and edit it; with the code
    // still 0 it would append the command again.
    cm.Codigo = static_cast<int32_t>(Inteiro(c.ValorCampo("CODIGO")));
    auto& p = *qryScriptsComandosParametros;
    auto& ps = cm.GetParametros();
    for (int k = 0; k < ps.GetCount(); ++k) {
      TParametro& par = *ps[k];
      if (par.Codigo != 0 && p.Localizar("CODIGO", {Valor(par.Codigo)}))
        p.Editar();
      else
        p.Acrescentar();
      p.DefinirValor("INDICE", Valor(par.Indice));
      p.DefinirValor("VALOR", Valor(par.Valor));
      p.DefinirValor("ESCALA", Valor(par.Escala));
      p.DefinirValor("ARREDONDAMENTO", NuloSeVazio(par.Arredondamento));
      p.DefinirValor("TAMANHOBYTES", Valor(par.TamanhoBytes));
      // A parameter without a field type is stored as "S", so the column does not receive an empty
      // text.
      p.DefinirValor("TIPO_CAMPO", Valor(par.TipoCampo.empty() ? std::string("S") : par.TipoCampo));
      p.Gravar();
      par.Codigo = static_cast<int32_t>(Inteiro(p.ValorCampo("CODIGO")));
    }
  }
  return codigo;
}

// Adds full copies, so changes made to the given list do not reach the editor's own peripherals
// until AtualizarPerifericos brings them back. The list is not cleared first: what it already
// holds stays.
void TfrmPlanoViagemEdita::ListarPerifericos(ListaPerifericos& lista) const {
  for (int i = 0; i < Perifericos.GetCount(); ++i) {
    auto p = std::make_unique<TPeriferico>();
    p->Assign(*Perifericos[i]);
    lista.Add(std::move(p));
  }
}

void TfrmPlanoViagemEdita::AtualizarPerifericos(const ListaPerifericos& lista) {
  // Assign may replace the objects that this pointer refers to. Clearing it first also makes the
  // next tvEventosChange rebuild the command tree instead of taking it as up to date.
  perifericoComandos_ = nullptr;
  Perifericos.Assign(lista);
}

// ---- The event and command trees ----

bool TfrmPlanoViagemEdita::eventFilter(QObject* alvo, QEvent* e) {
  // Enter on the command tree attaches, as the "<" button does.
  if (alvo == tvComandos && e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      if (btnAdicionarComando->isEnabled()) btnAdicionarComandoClick();
      // The key is consumed even when the button is disabled, so Enter here goes no further,
      // neither to the tree nor to the dialog.
      return true;
    }
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

// The first peripheral in the list is visible for every plan, and a model plan shows them all. For
// a vehicle plan the others appear only when their code is among the devices installed in the
// vehicle.
bool TfrmPlanoViagemEdita::PerifericoVisivel(int indice) const {
  if (indice == 0 || Modelo) return true;
  const int codigo = Perifericos[indice]->Codigo;
  auto d = qryVeiculosDispositivos->Clonar();
  return d->Ativa() && d->Localizar("CODIGODISPOSITIVO", {Valor(codigo)});
}

// Turns a stored value into what the tree shows, depending on the kind that TipoParametro reads
// from the mask; the stored value itself does not change. For kind 5 the code is compared as text:
// " 12 " finds the device with code 12, but "012" does not and is shown as it stands.
QString TfrmPlanoViagemEdita::TextoParametro(const TParametro& p) const {
  const QString mascara = QString::fromStdString(p.Mascara);
  const QString valor = QString::fromStdString(p.Valor);
  switch (TipoParametro(mascara)) {
    case 5:  // one of the unit's devices: its name
      for (const auto& [nome, codigo] : NomesPerifericos)
        if (QString::number(codigo) == valor.trimmed()) return QString::fromStdString(nome);
      return valor;
    case 7: {  // the vehicle's variables in place
      const bool dados = qryDadosVeiculo->Ativa() && !qryDadosVeiculo->Vazia();
      return SubstituirVariaveisComando(
          mascara, valor, dados ? QString::fromStdString(Texto(qryDadosVeiculo->ValorCampo("VEICULO"))) : QString(),
          QString::number(CodigoVeiculo));
    }
    default: return valor;
  }
}

// Returns a node without a parent, so the caller has to add it to a tree or event node, which then
// owns it. The node keeps a pointer to c, not a copy, so c must be the object held by the script.
// Parameters flagged InvisivelPV get no child node.
QTreeWidgetItem* TfrmPlanoViagemEdita::NoComando(const TComando& c) {
  // The executing device's nickname: the peripheral's for a model plan, the installed device's for
  // a vehicle plan.
  QString apelido = "Dispositivo não encontrado";
  if (Modelo) {
    for (int i = 0; i < Perifericos.GetCount(); ++i)
      if (Perifericos[i]->Codigo == c.IndicePeriferico) apelido = QString::fromStdString(Perifericos[i]->Apelido);
  } else if (auto d = qryVeiculosDispositivos->Clonar();
             d->Ativa() && d->Localizar("CODIGODISPOSITIVO", {Valor(c.IndicePeriferico)})) {
    apelido = QString::fromStdString(Texto(d->ValorCampo("APELIDO")));
  }
  // The two texts are inserted in a single arg call, so a nickname that happens to contain "%2" is
  // not taken for the place of the description.
  auto* n = new QTreeWidgetItem(QStringList{QString("%1 » %2").arg(apelido, QString::fromStdString(c.Descricao))});
  n->setData(0, kPapelTipo, noComando);
  n->setData(0, kPapelObjeto, QVariant::fromValue(static_cast<void*>(const_cast<TComando*>(&c))));
  QFont f = n->font(0);
  f.setBold(true);
  n->setFont(0, f);
  n->setForeground(0, QBrush(QColor(0, 0, 128)));
  if (c.Parametros)
    for (int k = 0; k < c.Parametros->GetCount(); ++k) {
      const TParametro& p = *(*c.Parametros)[k];
      if (p.InvisivelPV) continue;
      auto* np = new QTreeWidgetItem(n, QStringList{QString::fromStdString(p.Descricao) + ": " + TextoParametro(p)});
      np->setData(0, kPapelTipo, noParametro);
      np->setForeground(0, QBrush(QColor(0, 128, 0)));
    }
  return n;
}

void TfrmPlanoViagemEdita::MontarArvores() {
  tvEventos->clear();
  tvComandos->clear();
  NomesPerifericos.clear();
  perifericoComandos_ = nullptr;
  // The names are collected in a loop of their own because NoComando, called in the next loop,
  // already uses them to show device parameters. A command may name a peripheral that comes later
  // in the list. The entry with code 0 is left out.
  for (int i = 0; i < Perifericos.GetCount(); ++i)
    if (Perifericos[i]->Codigo != 0) NomesPerifericos.emplace_back(Perifericos[i]->Descricao, Perifericos[i]->Codigo);
  for (int i = 0; i < Perifericos.GetCount(); ++i) {
    if (!PerifericoVisivel(i)) continue;
    TPeriferico& p = *Perifericos[i];
    auto* raiz = new QTreeWidgetItem(QStringList{QString::fromStdString(p.Descricao)});
    raiz->setData(0, kPapelTipo, noPeriferico);
    raiz->setData(0, kPapelIndice, i);
    raiz->setData(0, kPapelObjeto, QVariant::fromValue(static_cast<void*>(&p)));
    auto& eventos = p.GetEventos();
    bool comComandos = false;
    for (int k = 0; k < eventos.GetCount(); ++k) {
      TEvento& e = *eventos[k];
      if (!e.VisivelEventos) continue;
      auto* ne = new QTreeWidgetItem(raiz, QStringList{QString::fromStdString(e.Descricao)});
      ne->setData(0, kPapelTipo, noEvento);
      ne->setData(0, kPapelObjeto, QVariant::fromValue(static_cast<void*>(&e)));
      auto& cs = e.GetScript().GetComandos();
      for (int j = 0; j < cs.GetCount(); ++j) ne->addChild(NoComando(*cs[j]));
      if (cs.GetCount() > 0) {
        QFont f = ne->font(0);
        f.setBold(true);
        ne->setFont(0, f);
        comComandos = true;
      }
    }
    // A peripheral with no visible event gets no root. It has not been added to the tree yet, so
    // it must be deleted here or it would leak.
    if (raiz->childCount() == 0) {
      delete raiz;
      continue;
    }
    if (comComandos) {
      QFont f = raiz->font(0);
      f.setBold(true);
      raiz->setFont(0, f);
    }
    tvEventos->addTopLevelItem(raiz);
  }
  tvEventosChange();
}

// Rebuilds the command tree for the peripheral of the current event node, or for the first
// peripheral when no node is current. With A selected, A's visible commands are listed in full,
// and from the others only the interchangeable ones.
void TfrmPlanoViagemEdita::tvEventosChange() {
  QTreeWidgetItem* n = tvEventos->currentItem();
  while (n && n->parent()) n = n->parent();
  const auto* selecionado = n ? Objeto<TPeriferico>(n) : (Perifericos.GetCount() ? Perifericos[0] : nullptr);
  // Moving between events of the same peripheral stops here, which keeps the user's selected
  // command and avoids rebuilding an identical tree.
  if (selecionado == perifericoComandos_ && tvComandos->topLevelItemCount() > 0) return;
  perifericoComandos_ = selecionado;
  tvComandos->clear();
  for (int i = 0; i < Perifericos.GetCount(); ++i) {
    if (!PerifericoVisivel(i)) continue;
    TPeriferico& p = *Perifericos[i];
    auto* raiz = new QTreeWidgetItem(QStringList{QString::fromStdString(p.Descricao)});
    raiz->setData(0, kPapelTipo, noPeriferico);
    raiz->setData(0, kPapelObjeto, QVariant::fromValue(static_cast<void*>(&p)));
    auto& cs = p.GetComandos();
    for (int k = 0; k < cs.GetCount(); ++k) {
      TComando& c = *cs[k];
      if (c.InstanciaVisibilidade == "O" || !c.VisivelEventos) continue;
      // Another peripheral's commands only when they are interchangeable.
      if (&p != selecionado && !c.Intercambiavel) continue;
      auto* nc = new QTreeWidgetItem(raiz, QStringList{QString::fromStdString(c.Descricao)});
      nc->setData(0, kPapelTipo, noComando);
      nc->setData(0, kPapelObjeto, QVariant::fromValue(static_cast<void*>(&c)));
    }
    if (raiz->childCount() == 0) {
      delete raiz;
      continue;
    }
    tvComandos->addTopLevelItem(raiz);
    raiz->setExpanded(true);
  }
  // The item selected is a peripheral's root, not a command. Pressing "<" straight away therefore
  // gives the "Nenhum comando selecionado." message until a command is picked.
  if (tvComandos->topLevelItemCount() > 0) tvComandos->setCurrentItem(tvComandos->topLevelItem(0));
}

// Attaches a copy of the selected command definition to an event. The target may be the event node
// itself or a command or parameter under it, since the loop climbs until it meets an event.
// Nothing reaches the tables here; SalvarEventos writes the scripts when the plan is saved.
void TfrmPlanoViagemEdita::btnAdicionarComandoClick() {
  QTreeWidgetItem* alvo = tvEventos->currentItem();
  while (alvo && Tipo(alvo) != noEvento) alvo = alvo->parent();
  if (!alvo) {
    Mensagem("É preciso informar o evento a que este comando será associado.", this);
    return;
  }
  QTreeWidgetItem* nc = tvComandos->currentItem();
  if (Tipo(nc) != noComando) {
    Mensagem("Nenhum comando selecionado.", this);
    return;
  }
  TEvento* e = Objeto<TEvento>(alvo);
  const TPeriferico* p = Objeto<TPeriferico>(alvo->parent());
  auto copia = std::make_unique<TComando>();
  copia->Assign(*Objeto<TComando>(nc));
  // The copy carries the definition's codes. With 0 here, and in each parameter below,
  // GravarScriptsEntidade sees a new command and appends rows instead of looking for existing
  // ones.
  copia->Codigo = 0;
  // The executing peripheral: the one the command is offered under when its definition names none.
  if (const auto* dono = Objeto<TPeriferico>(nc->parent()); dono && copia->IdentificadorPeriferico.empty())
    copia->IdentificadorPeriferico = dono->Identificador;
  if (copia->Parametros)
    for (int k = 0; k < copia->Parametros->GetCount(); ++k) (*copia->Parametros)[k]->Codigo = 0;
  // The values the definition leaves open are asked now; cancelled, nothing is attached.
  if (!PerguntarParametros(*copia, NomesPerifericos, this)) return;
  auto& script = e->GetScript();
  script.IdentificadorPeriferico = p ? p->Identificador : std::string();
  // The reference is taken before the unique_ptr is moved. The move hands over ownership but
  // leaves the object at the same address, so the tree node can point to the command now held by
  // the script.
  TComando& c = *copia;
  script.GetComandos().Add(std::move(copia));
  auto* no = NoComando(c);
  alvo->addChild(no);
  // An event with commands, and its peripheral, are drawn bold.
  for (auto* n : {alvo, alvo->parent()})
    if (n) {
      QFont f = n->font(0);
      f.setBold(true);
      n->setFont(0, f);
    }
  no->setExpanded(true);
  alvo->setExpanded(true);
  // Makes the new node current, so the next "<" climbs from it to the same event. The peripheral
  // does not change, so tvEventosChange returns early and the command tree keeps its selection.
  tvEventos->setCurrentItem(no);
}

void TfrmPlanoViagemEdita::btnRemoverComandoClick() {
  QTreeWidgetItem* n = tvEventos->currentItem();
  if (Tipo(n) != noComando) {
    Mensagem("É preciso selecionar o comando a ser removido.", this);
    return;
  }
  if (QTreeWidgetItem* pai = n->parent(); Tipo(pai) == noEvento) {
    auto& cs = Objeto<TEvento>(pai)->GetScript().GetComandos();
    // The children of an event node are its commands in script order, so the node's position is
    // also the command's index: the second child is index 1. This holds only while the tree and
    // the script are changed together, as here and in btnAdicionarComandoClick.
    const int i = pai->indexOfChild(n);
    if (i >= 0 && i < cs.GetCount()) cs.Delete(i);
  }
  delete n;
}

bool TfrmPlanoViagemEdita::EditarScripts(int tipo, ListaPerifericos& lista) {
  // The vehicle is read from the plan row, where null counts as 0, so a plan without a vehicle is
  // refused here. A model plan needs none.
  if (!Modelo && Inteiro(qryPlanos->ValorCampo("CODIGOVEICULO")) <= 0) {
    Mensagem("Favor associar um veículo a este plano de viagem.", this);
    return false;
  }
  TfrmScriptEdita editor(this);
  editor.Modelo = Modelo;
  editor.CodigoVeiculo = CodigoVeiculo;
  editor.CodigoTecnologia = CodigoTecnologia;
  if (qryDadosVeiculo->Ativa() && !qryDadosVeiculo->Vazia())
    editor.Placa = Texto(qryDadosVeiculo->ValorCampo("VEICULO"));
  if (auto d = qryVeiculosDispositivos->Clonar(); d->Ativa())
    for (d->Primeiro(); !d->Eof(); d->Proximo())
      editor.Dispositivos.emplace_back(static_cast<int>(Inteiro(d->ValorCampo("CODIGODISPOSITIVO"))),
                                       Texto(d->ValorCampo("APELIDO")));
  editor.SetNomesPerifericos(NomesPerifericos);
  MontarPerifericos();
  return editor.Editar(tipo, lista, Perifericos, Modo != 2);
}

// The dialog is recognised by its object name, so renaming one of these three dialogs would make
// its button do nothing. A null or unknown dialog returns false and leaves the list as it was.
bool TfrmPlanoViagemEdita::btnEventosClick(QWidget* dialogo, ListaPerifericos& lista) {
  const QString classe = dialogo ? dialogo->objectName() : QString();
  if (classe == "frmRotaEdita") return EditarScripts(TfrmScriptEdita::teRota, lista);
  if (classe == "frmCercaEdita") return EditarScripts(TfrmScriptEdita::teCerca, lista);
  if (classe == "frmPostoControleEdita") return EditarScripts(TfrmScriptEdita::tePostoControle, lista);
  return false;
}

// Goes through the events of every peripheral and makes the plan's event rows match. An event with
// commands gets its script, its row, a link entry and its parameters, in that order; one without
// commands loses its script and its row.
void TfrmPlanoViagemEdita::SalvarEventos() {
  auto& ev = *qryPlanosEventos;
  for (int i = 0; i < Perifericos.GetCount(); ++i) {
    TPeriferico& p = *Perifericos[i];
    auto& eventos = p.GetEventos();
    for (int k = 0; k < eventos.GetCount(); ++k) {
      TEvento& e = *eventos[k];
      auto& script = e.GetScript();
      // The plan's event row of this peripheral and event.
      bool existe = false;
      for (ev.Primeiro(); !ev.Eof(); ev.Proximo())
        if (MesmoTexto(Texto(ev.ValorCampo("IDENTIFICADOR_PERIFERICO")), p.Identificador) &&
            MesmoTexto(Texto(ev.ValorCampo("IDENTIFICADOR_EVENTO")), e.Identificador)) {
          existe = true;
          break;
        }
      if (script.GetComandos().GetCount() == 0) {
        GravarScriptsEntidade(script, e.Descricao);
        // The script row is gone, so its code must be forgotten too. A command attached later will
        // then be saved under a new script.
        script.Codigo = 0;
        if (existe) ev.Excluir();
        continue;
      }
      script.Codigo = GravarScriptsEntidade(script, e.Descricao);
      if (existe)
        ev.Editar();
      else
        ev.Acrescentar();
      ev.DefinirValor("IDENTIFICADOR_PERIFERICO", Valor(p.Identificador));
      ev.DefinirValor("IDENTIFICADOR_EVENTO", Valor(e.Identificador));
      // The script's code as it stands; a temporary one is replaced after the apply.
      ev.DefinirValor("CODIGOSCRIPT", Valor(script.Codigo));
      ev.Gravar();
      // Recorded after the post, so that the marker and the code belong to the stored row. The
      // script code kept here is the one from before the apply, and qryPlanosAfterApplyUpdates
      // uses it to recognise which event to update.
      ScriptsEventos.push_back(
          {ev.MarcadorAtual(), Inteiro(ev.ValorCampo("CODIGO")), static_cast<long long>(script.Codigo), 0, 0, 0});
      auto& par = *qryPlanosEventosParametros;
      auto& defs = e.GetParametros();
      for (int j = 0; j < defs.GetCount(); ++j) {
        const TParametro& d = *defs[j];
        // The parameter table follows the current event row, so this search sees that event's
        // parameters alone. An INDICE that is already stored is edited, so saving again does not
        // duplicate it.
        if (par.Localizar("INDICE", {Valor(d.Indice)}))
          par.Editar();
        else
          par.Acrescentar();
        par.DefinirValor("INDICE", Valor(d.Indice));
        par.DefinirValor("VALOR", Valor(d.Valor));
        par.DefinirValor("MASCARA", Valor(d.Mascara));
        par.DefinirValor("ESCALA", Valor(d.Escala));
        par.DefinirValor("TIPO_CAMPO", Valor(d.TipoCampo));
        par.DefinirValor("ARREDONDAMENTO", NuloSeVazio(d.Arredondamento));
        par.DefinirValor("TAMANHOBYTES", Valor(d.TamanhoBytes));
        par.Gravar();
      }
    }
  }
}

// Reads the script codes from the entity's current row, so it has to be called before that row is
// deleted. A null field counts as 0 and is skipped, and a code with no script row is ignored.
void TfrmPlanoViagemEdita::ApagarScriptsDe(Tabela& entidade) {
  for (const char* campo : {"CODIGOSCRIPTENTRADA", "CODIGOSCRIPTSAIDA"}) {
    const long long s = Inteiro(entidade.ValorCampo(campo));
    if (s != 0 && qryScripts->Localizar("CODIGO", {Valor(s)})) qryScripts->Excluir();
  }
}

// ---- Partners ----

void TfrmPlanoViagemEdita::bsSkinButtonClick() {
  std::string filtro;
  const auto parte = [&](QLineEdit* e, const char* campo) {
    const QString t = e->text().trimmed();
    if (t.isEmpty()) return;
    filtro += (filtro.empty() ? "" : " AND ") + std::string(campo) + " LIKE " +
              tabelas::CitarContem(t.toUpper().toStdString());
  };
  parte(EdtFiltroNome, "PARCEIRO");
  parte(edtTipoParceiro, "TIPO_PARCEIRO");
  qryParceirosDisponiveis->DefinirFiltro(filtro);
  qryParceirosDisponiveis->DefinirFiltrado(!filtro.empty());
  if (modeloDisponiveis_) modeloDisponiveis_->Recarregar();
}

// Moves the partner on the grid's current row from the available list to the plan. The fields are
// copied before d.Excluir, since that changes the current row, and the plan row is posted first
// because the new row is its detail.
void TfrmPlanoViagemEdita::btnSelecionarClick() {
  auto& d = *qryParceirosDisponiveis;
  auto& s = *qryPlanosParceiros;
  if (Modo == 2 || !d.Ativa() || !s.Ativa() || d.Vazia()) return;
  if (modeloDisponiveis_) modeloDisponiveis_->IrParaLinha(grdDisponiveis->currentIndex().row());
  if (EmEdicao(*qryPlanos)) qryPlanos->Gravar();
  s.Acrescentar();
  // The available row's CODIGO becomes CODIGOPARCEIRO here, while the new row has a CODIGO of its
  // own. Partner 40 is thus stored as CODIGOPARCEIRO 40, and btnRemoverClick turns that back into
  // CODIGO 40.
  s.DefinirValor("CODIGOPARCEIRO", d.ValorCampo("CODIGO"));
  s.DefinirValor("APAGADO", Valor("F"));
  s.DefinirValor("PARCEIRO", d.ValorCampo("PARCEIRO"));
  s.DefinirValor("TIPO_PARCEIRO", d.ValorCampo("TIPO_PARCEIRO"));
  s.Gravar();
  d.Excluir();
  if (modeloDisponiveis_) modeloDisponiveis_->Recarregar();
  if (modeloSelecionados_) modeloSelecionados_->Recarregar();
}

// The reverse of btnSelecionarClick. The partner is put back into the available list before the
// plan's row is deleted, because its values are read from that row. The available list records no
// changes, so only the deletion is left to apply.
void TfrmPlanoViagemEdita::btnRemoverClick() {
  auto& d = *qryParceirosDisponiveis;
  auto& s = *qryPlanosParceiros;
  if (Modo == 2 || !d.Ativa() || !s.Ativa() || s.Vazia()) return;
  if (modeloSelecionados_) modeloSelecionados_->IrParaLinha(grdSelecionados->currentIndex().row());
  d.Acrescentar();
  d.DefinirValor("CODIGO", s.ValorCampo("CODIGOPARCEIRO"));
  d.DefinirValor("PARCEIRO", s.ValorCampo("PARCEIRO"));
  d.DefinirValor("TIPO_PARCEIRO", s.ValorCampo("TIPO_PARCEIRO"));
  d.Gravar();
  s.Excluir();
  if (modeloDisponiveis_) modeloDisponiveis_->Recarregar();
  if (modeloSelecionados_) modeloSelecionados_->Recarregar();
}

// ---- Saving ----

void TfrmPlanoViagemEdita::actGravarExecute() {
  Aguarde->Mostrar(8);
  // Hides the progress window on whichever way the method is left, an exception included.
  struct Esconder {
    TfrmAguarde* a;
    ~Esconder() {
      if (a) a->Esconder();
    }
  } esconder{Aguarde};
  ScriptsCercas.clear();
  ScriptsEventos.clear();
  ScriptsPostos.clear();
  ScriptsRotas.clear();
  // 1.
  Aguarde->SetMensagem("Removendo scripts sem comandos associados");
  Aguarde->SetMensagem("Salvando Plano de viagem");
  GarantirEdicao(*qryPlanos);
  // 2. The hidden CELULAR1 alternates, so the plan row always carries a change.
  if (Aparado(Texto(qryPlanos->ValorCampo("CELULAR1"))).empty())
    qryPlanos->DefinirValor("CELULAR1", Valor("lixo"));
  else
    qryPlanos->DefinirValor("CELULAR1", Valor());
  // 3.
  if (Texto(qryPlanos->ValorCampo("APAGADO")).empty() || (Modo == 0 && Codigo > 0))
    qryPlanos->DefinirValor("APAGADO", Valor("F"));
  // 4. A model plan keeps no vehicle.
  if (Modelo && !qryPlanos->ValorCampo("CODIGOVEICULO").Nulo()) qryPlanos->DefinirValor("CODIGOVEICULO", Valor());
  qryPlanos->Gravar();
  // 5. Every shown general setting of a model plan must have a value.
  if (Modelo) {
    Aguarde->SetMensagem("Verificando Configurações Gerais");
    auto g = qryPlanosConfiguracoesGerais->Clonar();
    for (g->Primeiro(); !g->Eof(); g->Proximo()) {
      // The clone is checked row by row for the flag instead of relying on the grid's filter.
      // Anything but "F", a null included, counts as not shown and needs no value.
      if (Texto(g->ValorCampo("INVISIVEL_PLANOVIAGEM")) != "F") continue;  // not shown
      if (Aparado(Texto(g->ValorCampo("VALORFIXO"))).empty()) {
        pgcPlano->setCurrentWidget(tsConfiguracoes);
        Aguarde->Esconder();
        Mensagem("Todas as Configurações Gerais devem ser informadas", this);
        // The window was already hidden, before the message, so the guard is told not to hide it a
        // second time.
        esconder.a = nullptr;
        return;
      }
    }
  }
  // 6.
  Aguarde->SetMensagem("Salvando Cercas Eletrônicas");
  if (SalvarCercas) SalvarCercas(*this);
  Aguarde->SetMensagem("Salvando Rotas");
  if (SalvarRotas) SalvarRotas(*this);
  Aguarde->SetMensagem("Salvando Eventos");
  SalvarEventos();
  Aguarde->SetMensagem("Salvando Postos de Controle");
  if (SalvarPostos) SalvarPostos(*this);
  // 7. The base save, then the scripts' server codes into their entities.
  std::vector<std::pair<tabelas::Marcador, long long>> scripts;
  {
    // Taken before the apply, while the old codes can still be read. The marker identifies the row
    // and the number is its code at this moment; after the apply the same row can be reached again
    // and its new code compared with the old one.
    auto s = qryScripts->Clonar();
    for (s->Primeiro(); !s->Eof(); s->Proximo())
      scripts.emplace_back(s->MarcadorAtual(), Inteiro(s->ValorCampo("CODIGO")));
  }
  // The plan row was posted further up, so it is put back into edit mode before the base's save
  // takes over.
  qryPlanos->Editar();
  TfrmFormSkinEdit::actGravarExecute();
  qryPlanosAfterApplyUpdates(scripts);
  CodigoPlano = Codigo;
}

// Finds the scripts whose code changed in the apply, notes the new code in the link lists, and
// then writes it into the rows that refer to them. A script that already had its final code needs
// none of this.
void TfrmPlanoViagemEdita::qryPlanosAfterApplyUpdates(
    const std::vector<std::pair<tabelas::Marcador, long long>>& scriptsAntes) {
  Aguarde->Mostrar(static_cast<int>(scriptsAntes.size()));
  struct Esconder {
    TfrmAguarde* a;
    ~Esconder() {
      if (a) a->Esconder();
    }
  } esconder{Aguarde};
  qryScripts->DefinirFiltrado(false);
  const int total = static_cast<int>(scriptsAntes.size());
  int n = 0;
  for (const auto& [linha, antigo] : scriptsAntes) {
    Aguarde->SetMensagem(QString("Preparando scripts : %1 de %2").arg(++n).arg(total));
    // A marker that no longer leads to a row is skipped, as is a script whose code stayed the
    // same.
    if (!qryScripts->IrParaMarcador(linha)) continue;
    const long long novo = Inteiro(qryScripts->ValorCampo("CODIGO"));
    if (novo == antigo) continue;
    // One script code updates at most one link: entry first, else exit.
    bool achou = false;
    for (auto* links : {&ScriptsCercas, &ScriptsEventos, &ScriptsPostos, &ScriptsRotas}) {
      for (auto& l : *links) {
        // Say a script was listed with code 5 and its row now reads 412: the link whose
        // EntradaAntigo is 5 gets EntradaNovo 412. Requiring the new code to be 0 keeps a side
        // that was already resolved from being overwritten.
        if (l.EntradaAntigo == antigo && l.EntradaNovo == 0) {
          l.EntradaNovo = novo;
          achou = true;
        } else if (l.SaidaAntigo == antigo && l.SaidaNovo == 0) {
          l.SaidaNovo = novo;
          achou = true;
        }
        if (achou) break;
      }
      if (achou) break;
    }
  }
  struct Alvo {
    const char* mensagem;
    std::vector<TScriptsEntidades>* links;
    Tabela* tabela;
    const char *entrada, *saida;
  };
  // Pairs each link list with the table and fields it corrects. An event has a single script
  // field, so its exit field is null and the update below leaves that side out.
  const Alvo alvos[] = {
      {"Atualizando Scripts das Cercas Eletrônicas", &ScriptsCercas, qryPlanosCercas, "CODIGOSCRIPTENTRADA",
       "CODIGOSCRIPTSAIDA"},
      {"Atualizando Scripts dos Eventos", &ScriptsEventos, qryPlanosEventos, "CODIGOSCRIPT", nullptr},
      {"Atualizando Scripts dos Postos de controle ", &ScriptsPostos, qryPontosVirtuais, "CODIGOSCRIPTENTRADA",
       "CODIGOSCRIPTSAIDA"},
      {"Atualizando Scripts das Rotas", &ScriptsRotas, qryRotas, "CODIGOSCRIPTENTRADA", "CODIGOSCRIPTSAIDA"},
  };
  for (const auto& a : alvos) {
    Aguarde->SetMensagem(a.mensagem);
    // The entity is found by its row: its own code may have been temporary as well.
    auto t = a.tabela->Clonar();
    for (const auto& l : *a.links) {
      // Nothing changed for this link, so its row is not put into edit mode and causes no extra
      // update.
      if (l.EntradaNovo <= 0 && l.SaidaNovo <= 0) continue;
      if (!t->IrParaMarcador(l.Linha)) continue;
      t->Editar();
      if (l.EntradaNovo > 0) t->DefinirValor(a.entrada, Valor(l.EntradaNovo));
      if (l.SaidaNovo > 0 && a.saida) t->DefinirValor(a.saida, Valor(l.SaidaNovo));
      t->Gravar();
    }
    // The corrected links are a second round of changes, made after the main save. They are
    // applied through qryPlanos, the master table, and only when this table has something pending.
    if (a.tabela->AlteracoesPendentes()) qryPlanos->AplicarAtualizacoes();
  }
}

// Asks only when the plan row is being edited or changes are waiting to be applied; answering no
// keeps the form open. The edit in progress is cancelled before the posted changes are discarded,
// and then the dialog closes as rejected.
void TfrmPlanoViagemEdita::actCancelarExecute() {
  if (qryPlanos->Ativa() && (EmEdicao(*qryPlanos) || qryPlanos->TemAlteracoesPendentes())) {
    if (!PerguntarSimNao("Tem certeza de que deseja abandonar as alterações?", this)) return;
    qryPlanos->Cancelar();
    qryPlanos->CancelarAlteracoes();
  }
  done(QDialog::Rejected);
}

}  // namespace cliente
