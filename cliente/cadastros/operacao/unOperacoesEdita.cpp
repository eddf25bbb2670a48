/*
 * Builds and runs the edit window of one operation: a description, a visible mark and a tab widget
 * whose pages hold technologies, settings or embedded lists. The constructor makes the tables and
 * ties the detail tables to the operation record, FormCreate builds the widgets and applies
 * permissions, and FormShow loads the data on the first show. From then on pgcCentralChange
 * decides which list a tab receives, and asks to save a new operation first, because the lists
 * work with the operation's code. Changes gather in qryOperacoes_ and leave through
 * AplicarRegistro or actGravarExecute, both of which end in AposAplicar to tell the server side.
 * Two static flags mark customer and reference type changes, which the save turns into reload
 * requests.
 */
#include "cliente/cadastros/operacao/unOperacoesEdita.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <utility>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/cadastros/operacao/uGradesOperacao.h"
#include "cliente/cadastros/operacao/uRegrasOperacoes.h"
#include "cliente/cadastros/operacao/unAreaBrowse.h"
#include "cliente/cadastros/operacao/unPeriodoBrowse.h"
#include "cliente/cadastros/operacao/unTecnologiasEmpresaEdita.h"
#include "cliente/cadastros/operacao/unVisitasBrowse.h"
#include "cliente/comum/uEditorAlarmes.h"
#include "cliente/comum/uFabricaPlanosModelo.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/som/uSom.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
namespace sda = ServidorDataBase_Async;
using tabelas::Tabela;
using tabelas::Valor;

// These two flags are static, so they belong to the class and not to one window. FormCreate clears
// them and actGravarExecute reads them after the apply to decide which reloads to request.
bool TfrmOperacoesEdit::TiposClientesAlterados = false;
bool TfrmOperacoesEdit::TiposReferenciasAlterados = false;

namespace {

// Shared by the save, the tab change, the technology copy and VerificarDescricao, so the user
// reads the same text wherever a blank description stops the work.
constexpr const char* kDescricaoVazia = "O campo \"Descrição\" deve ser preenchido.";
constexpr const char* kDuplicado =
    "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.";

// The tabs: name, caption, functionality tag under parent 98.
struct TAba {
  const char* Nome;
  const char* Legenda;
  // Compared as text with the permission list, so a tab with tag 0 is shown only if that list
  // holds the entry "0".
  int Tag;
};
// The order matters: FormCreate adds the pages in this order and later reads kAbas[i] for the page
// at index i. The tag is not the index; tbConfiguracoes, for example, sits at index 6 with tag 8.
// The object names are the keys by which Aba and pgcCentralChange recognise a page.
constexpr TAba kAbas[] = {{"tbTecnologia", "Tecnologias", 1},
                          {"tbClientes", "Clientes", 2},
                          {"tbReferencias", "Referências", 3},
                          {"tbPadraoVisita", "Períodos de Visitas", 4},
                          {"tbProgramacao", "Janelas de Atendimento", 5},
                          {"tbRoteirosAreas", "Rotas / Areas", 6},
                          {"tbConfiguracoes", "Configurações Gerais", 8},
                          {"tbSetores", "Setores", 9},
                          {"tbMacros", "Macros", 119},
                          {"tbMacros2", "Macros II", 251},
                          {"tbTelemetria", "Telemetria/Alarme", 252},
                          {"tbTurnosPeriodos", "Turnos", 0},
                          {"tbItinerarios", "Itinerarios", 0},
                          {"tbCalibragem", "Calibragem", 0},
                          {"tbPlanoViagem", "Plano Viagem", 0}};

// Each counter batch is awaited with the window's messages processed; a short step, so that a
// hundred batches do not spend most of their time asleep after their answers came.
constexpr std::chrono::milliseconds kIntervaloContadores{10};

// May be null, so callers test the result before using it.
TdmPrincipal* Modulo() { return ServicosListas().Modulo; }

// Without a permission callback the result is an empty list, in which Tem finds nothing: the tabs
// stay hidden and the alarm-model buttons disabled.
std::vector<std::string> Tags(int pai) {
  auto& s = ServicosListas();
  if (s.TagsFuncionalidades) return s.TagsFuncionalidades(pai);
  return {};
}

// The tags arrive as text, so the number is converted before the search: 119 matches the entry
// "119" exactly, not "0119".
bool Tem(const std::vector<std::string>& tags, int tag) {
  return std::find(tags.begin(), tags.end(), std::to_string(tag)) != tags.end();
}

// Null is tested first, so the text is read only from a value that exists.
bool Vazio(const Valor& v) { return v.Nulo() || v.ComoTexto().empty(); }

// Gives 0 for a closed table, an empty one, an absent field or a null value. Callers therefore
// treat 0 as "no current record" without checking the table themselves, while a temporary key
// comes through as the negative number it is.
long long Inteiro(const Tabela& t, const char* campo) {
  if (!t.Ativa() || t.Vazia() || t.IndiceCampo(campo) < 0) return 0;
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : v.ComoInteiro();
}

QTableView* Grade(const char* nome, QWidget* pai) { return operacao::GradeLeitura(nome, pai); }

QPushButton* Botao(const char* nome, const char* legenda, QWidget* pai) {
  return operacao::BotaoAba(nome, legenda, pai);
}

}  // namespace

// The order counts: the tables exist before they are linked, and the new-record handlers are set
// before FormShow appends anything. FormCreate comes last, once the tables are in place. No table
// is opened in this body; FormShow does that.
TfrmOperacoesEdit::TfrmOperacoesEdit(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmOperacoesEdit") {
  setWindowTitle("Operações");
  resize(980, 640);
  auto fonte = FonteCadastros();
  qryOperacoes_ = std::make_unique<Tabela>("Operacoes.Edita", fonte);
  qryTecnologiasOperacoes_ = std::make_unique<Tabela>("Operacoes.Tecnologia", fonte);
  qryPontosParadas_ = std::make_unique<Tabela>("Operacoes.PontosParada", fonte);
  qryFaixaGiroMotor_ = std::make_unique<Tabela>("Operacoes.FaixaGiroMotor", fonte);
  qryFaixaHorarioMov_ = std::make_unique<Tabela>("Operacoes.FaixaHorarioMov", fonte);
  qryFaixaVelocidade_ = std::make_unique<Tabela>("Operacoes.FaixaVelocidade", fonte);
  qryCercas_ = std::make_unique<Tabela>("Operacoes.CercasEletronicas", fonte);
  // Each detail table follows the operation's CODIGO through its own link field. The field name
  // differs between tables, CODIGOOPERACOES in some and CODIGOOPERACAO in others, so it has to be
  // checked for each table added here.
  qryTecnologiasOperacoes_->DefinirMestre(*qryOperacoes_, "CODIGO", "CODIGOOPERACOES");
  qryPontosParadas_->DefinirMestre(*qryOperacoes_, "CODIGO", "CODIGOOPERACOES");
  qryFaixaGiroMotor_->DefinirMestre(*qryOperacoes_, "CODIGO", "CODIGOOPERACAO");
  qryFaixaHorarioMov_->DefinirMestre(*qryOperacoes_, "CODIGO", "CODIGOOPERACAO");
  qryFaixaVelocidade_->DefinirMestre(*qryOperacoes_, "CODIGO", "CODIGOOPERACAO");
  qryCercas_->DefinirMestre(*qryOperacoes_, "CODIGO", "CODIGOOPERACOES");
  qryTecnologias_ = std::make_unique<Tabela>("Operacoes.EmpresasTecnologiasDisponiveisOperacao", fonte);
  qryAlarmes_ = std::make_unique<Tabela>("Operacoes.Alarmes", fonte);
  qryOperacoes_->AoNovoRegistro = [this](Tabela& t) { qryOperacoesAfterInsert(t); };
  // A new alarm model: a model of this company, live, for the current technology row.
  qryAlarmes_->AoNovoRegistro = [this](Tabela& t) {
    t.DefinirValor("MODELO", Valor("T"));
    t.DefinirValor("APAGADO", Valor("F"));
    t.DefinirValor("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
    // Despite its name, this field receives the key of the current technology row, not that of the
    // operation. AbrirAlarmes filters by the same key, so a model stored with the operation's code
    // would not show up in the list.
    t.DefinirValor("CODIGOOPERACOES", Valor(static_cast<long long>(CodigoOperacaoTecnologia())));
  };
  DefinirTabela(qryOperacoes_.get());
  FormCreate();
}

// Deletes the embedded lists still in the map. After AoFechar the map is empty and the loop has
// nothing to do.
TfrmOperacoesEdit::~TfrmOperacoesEdit() {
  for (auto& [aba, lista] : listas_)
    if (lista) delete lista.data();
}

// Works in a fixed order: the header and the empty pages, then the Montar methods that fill those
// pages, then the connections, and the permissions last, because they touch buttons that
// MontarTecnologias creates.
void TfrmOperacoesEdit::FormCreate() {
  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);
  v->setContentsMargins(4, 4, 4, 0);
  auto* cabecalho = new QHBoxLayout;
  cabecalho->addWidget(new QLabel("Descrição", corpo));
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  Maiusculas(edtDescricao);
  cabecalho->addWidget(edtDescricao, 1);
  chkVisivel = new QCheckBox("Visível", corpo);
  chkVisivel->setObjectName("chkVisivel");
  chkVisivel->setChecked(true);
  cabecalho->addWidget(chkVisivel);
  v->addLayout(cabecalho);
  // The macro lists' status tabs.
  tcStatus = new QTabBar(corpo);
  tcStatus->setObjectName("tcStatus");
  for (const char* s : {"Em Edição", "Em Vigência", "Finalizados"}) tcStatus->addTab(s);
  // The one-letter status is kept as tab data, so it can be read without depending on the caption.
  tcStatus->setTabData(0, "E");
  tcStatus->setTabData(1, "V");
  tcStatus->setTabData(2, "F");
  // Hidden at the start; pgcCentralChange shows it on the two macro tabs.
  tcStatus->hide();
  v->addWidget(tcStatus);
  pgcCentral = new QTabWidget(corpo);
  pgcCentral->setObjectName("pgcCentral");
  for (const auto& a : kAbas) {
    auto* aba = new QWidget(pgcCentral);
    aba->setObjectName(a.Nome);
    pgcCentral->addTab(aba, a.Legenda);
  }
  v->addWidget(pgcCentral, 1);
  btnCriarPadroes = Botao("btnCriarPadroes", "&Criar Padrões", corpo);
  auto* rodape = new QHBoxLayout;
  rodape->addWidget(btnCriarPadroes);
  rodape->addStretch();
  v->addLayout(rodape);
  // The pages are looked up by object name, so these calls have to come after the loop that
  // creates them.
  MontarTecnologias(Aba("tbTecnologia"));
  MontarConfiguracoes(Aba("tbConfiguracoes"));
  MontarSetores(Aba("tbSetores"));
  MontarTiposClientes(Aba("tbClientes"));
  MontarTiposReferencias(Aba("tbReferencias"));
  MontarVinculacoes(Aba("tbTelemetria"));
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
  Ligar(edtDescricao, "DESCRICAO");
  // Uses clicked and not toggled: Qt does not emit clicked for setChecked, so loading the mark in
  // FormShow does not put the record into edit.
  connect(chkVisivel, &QCheckBox::clicked, this, [this] { chkVisivelClick(); });
  connect(btnCriarPadroes, &QPushButton::clicked, this, [this] { btnCriarPadroesClick(); });
  // Drops the connections from this signal to this window before adding the new one. Otherwise the
  // inherited cancel handling would run as well as actCancelarOperacao, on a record that may be
  // closed by then.
  disconnect(actCancelar, &QAction::triggered, this, nullptr);
  connect(actCancelar, &QAction::triggered, this, [this] { actCancelarOperacao(); });

  // Permissions: the alarm-model buttons under 99, the tabs under 98.
  const auto botoes = Tags(99);
  btnNovoTecnologia->setEnabled(Tem(botoes, 1));
  btnApagaTecnologia->setEnabled(Tem(botoes, 2));
  // The permission is also kept as a property, because HabilitarBotoesAlarmes recomputes the
  // enabled state later and could not tell a button that is not permitted from one that is
  // disabled for the moment.
  btnNovoTecnologia->setProperty("permitido", Tem(botoes, 1));
  btnApagaTecnologia->setProperty("permitido", Tem(botoes, 2));
  const auto abas = Tags(98);
  int primeira = -1;
  for (int i = 0; i < pgcCentral->count(); ++i) {
    const bool mostrar = Tem(abas, kAbas[i].Tag);
    pgcCentral->setTabVisible(i, mostrar);
    // A hidden page is disabled too, since pgcCentralChange and IrParaPeriodosVisitas test
    // isEnabled to refuse a page the user may not open.
    pgcCentral->widget(i)->setEnabled(mostrar);
    if (mostrar && primeira < 0) primeira = i;
  }
  {
    const QSignalBlocker bloqueio(pgcCentral);
    if (primeira >= 0) pgcCentral->setCurrentIndex(primeira);
    if (pgcCentral->isTabVisible(0)) pgcCentral->setCurrentIndex(0);
  }
  abaAnterior_ = pgcCentral->currentIndex();
  // Connected after the starting page is chosen, so building the window does not run the tab logic
  // before the tables are open. FormShow makes the first call itself.
  connect(pgcCentral, &QTabWidget::currentChanged, this, [this](int i) { pgcCentralChange(i); });
  // Lets that first call skip the description and save checks, which would otherwise greet a new,
  // still blank operation with a message.
  primeiraTroca_ = true;
  TiposClientesAlterados = false;
  TiposReferenciasAlterados = false;
}

// Lays out three titled grids: the technologies in use and the available ones side by side with
// the copy button between them, and the alarm models across the full width below. The permission
// code in FormCreate relies on the two model buttons made here.
void TfrmOperacoesEdit::MontarTecnologias(QWidget* aba) {
  auto* g = new QGridLayout(aba);
  // A titled box holding one grid.
  auto grupo = [aba](const char* nome, const char* legenda, const char* nomeGrade, QTableView*& grade) {
    auto* caixa = new QGroupBox(legenda, aba);
    caixa->setObjectName(nome);
    auto* l = new QVBoxLayout(caixa);
    grade = Grade(nomeGrade, caixa);
    l->addWidget(grade);
    return std::pair{caixa, l};
  };
  auto* emUso = grupo("pnlTecnologiasEmUso", "Tecnologias Liberadas", "grdTecnologiasEmUso", grdTecnologiasEmUso).first;
  auto* meio = new QVBoxLayout;
  btnCopiar = Botao("btnCopiar", "<", aba);
  btnRetirar = Botao("btnRetirar", ">", aba);
  btnRetirar->hide();  // a technology is never taken out of an operation here
  meio->addStretch();
  meio->addWidget(btnCopiar);
  meio->addWidget(btnRetirar);
  meio->addStretch();
  auto* disponiveis = grupo("pnlTecnologiasDisponiveis", "Tecnologias Disponiveis", "grdDispositivosDisponiveis",
                            grdDispositivosDisponiveis)
                          .first;
  g->addWidget(emUso, 0, 0);
  g->addLayout(meio, 0, 1);
  g->addWidget(disponiveis, 0, 2);
  // Here the box's layout is kept as well, because this group also takes a row of buttons under
  // its grid; for the other two groups only the box is used.
  auto [modelos, l3] = grupo("pnlAlarmes", "Padrões de Alarmes", "grdLista", grdLista);
  auto* barra = new QHBoxLayout;
  btnNovoTecnologia = Botao("btnNovoTecnologia", "Novo", modelos);
  btnApagaTecnologia = Botao("btnApagaTecnologia", "Apagar", modelos);
  btnAlarmes = Botao("btnAlarmes", "&Customizar Alarmes", modelos);
  btnCustomizar = Botao("btnCustomizar", "&Customizar Comandos / Eventos", modelos);
  for (auto* b : {btnNovoTecnologia, btnApagaTecnologia, btnAlarmes, btnCustomizar}) barra->addWidget(b);
  barra->addStretch();
  l3->addLayout(barra);
  g->addWidget(modelos, 1, 0, 1, 3);
  g->setRowStretch(1, 1);
  connect(btnCopiar, &QPushButton::clicked, this, [this] { btnCopiarClick(); });
  connect(btnNovoTecnologia, &QPushButton::clicked, this, [this] { btnNovoTecnologiaClick(); });
  connect(btnApagaTecnologia, &QPushButton::clicked, this, [this] { btnApagaTecnologiaClick(); });
  connect(btnAlarmes, &QPushButton::clicked, this, [this] { btnAlarmesClick(); });
  connect(btnCustomizar, &QPushButton::clicked, this, [this] { btnCustomizarClick(); });
  connect(grdLista, &QTableView::doubleClicked, this, [this] { btnAlarmesClick(); });
  connect(grdTecnologiasEmUso, &QTableView::doubleClicked, this, [this] { btnCustomizarClick(); });
  // Routes the grid's key presses through eventFilter, where Enter acts as the copy button.
  grdDispositivosDisponiveis->installEventFilter(this);
}

// Finds a page by object name and gives null when there is none. Pages are searched by name
// because a position says nothing about what a page holds.
QWidget* TfrmOperacoesEdit::Aba(const QString& nome) const {
  for (int i = 0; i < pgcCentral->count(); ++i)
    if (pgcCentral->widget(i)->objectName() == nome) return pgcCentral->widget(i);
  return nullptr;
}

// The key is normally the page name, but the routes and areas page holds two lists under the keys
// "tbRoteirosAreas.Rotas" and "tbRoteirosAreas.Areas". Null means there is no living list, which
// EmbutirLista takes as leave to create one.
TfrmFormSkin* TfrmOperacoesEdit::ListaDaAba(const QString& aba) const {
  auto it = listas_.find(aba);
  return it == listas_.end() ? nullptr : it->second.data();
}

void TfrmOperacoesEdit::Logar(const std::string& texto, const std::exception* e) {
  // The log is optional; without one the text is dropped.
  if (auto& log = ServicosListas().Log) log(texto, e);
}

// ---------------------------------------------------------------- what the lists read

int TfrmOperacoesEdit::CodigoOperacao() const { return static_cast<int>(Inteiro(*qryOperacoes_, "CODIGO")); }

// The code of the technology itself, taken from the current link row. The key of that row is a
// different number, given by CodigoOperacaoTecnologia.
int TfrmOperacoesEdit::CodigoTecnologia() const {
  return static_cast<int>(Inteiro(*qryTecnologiasOperacoes_, "CODIGOTECNOLOGIA"));
}

// A closed table, an empty one and a null field all give an empty string, so a caller cannot tell
// them apart.
QString TfrmOperacoesEdit::DescricaoOperacao() const {
  const auto& t = *qryOperacoes_;
  if (!t.Ativa() || t.Vazia()) return {};
  const auto& v = t.ValorCampo("DESCRICAO");
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}

QString TfrmOperacoesEdit::ModoVisualizacao() const {
  const auto& t = *qryOperacoes_;
  if (!t.Ativa() || t.Vazia()) return {};
  const auto& v = t.ValorCampo("MODO_VISUALIZACAO_CLIENTES");
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}

// Opens its own table at each call, so the answer reflects the periods stored at that moment. The
// type "A" is the one the visit-periods tab uses. A failed query counts as no period, and the
// exception goes no further.
bool TfrmOperacoesEdit::SemPeriodoVisita() const {
  try {
    Tabela t("Periodos.Browse", FonteCadastros());
    t.DefinirParametro("CODIGOOPERACOES", Valor(static_cast<long long>(CodigoOperacao())));
    t.DefinirParametro("TIPOPERIODO", Valor("A"));
    t.Abrir();
    return t.QuantidadeRegistros() < 1;
  } catch (const std::exception&) {
    return true;
  }
}

bool TfrmOperacoesEdit::AbaPeriodosVisitas() const {
  auto* atual = pgcCentral->currentWidget();
  return atual && atual->objectName() == "tbPadraoVisita";
}

void TfrmOperacoesEdit::RepintarAbaAtual() {
  if (auto* w = pgcCentral->currentWidget()) w->update();
}

void TfrmOperacoesEdit::IrParaPeriodosVisitas() {
  // The switch emits currentChanged, so it passes through the same checks in pgcCentralChange as a
  // click on the tab.
  if (auto* a = Aba("tbPadraoVisita"); a && a->isEnabled()) pgcCentral->setCurrentWidget(a);
}

// The key of the row that joins operation and technology, which is what the alarm models are filed
// under. It is 0 when there is no row.
int TfrmOperacoesEdit::CodigoOperacaoTecnologia() const {
  const auto& t = *qryTecnologiasOperacoes_;
  if (!t.Ativa()) return 0;
  return static_cast<int>(Inteiro(t, "CODIGO"));
}

// ---------------------------------------------------------------- opening

void TfrmOperacoesEdit::showEvent(QShowEvent* e) {
  // The base class goes first, so the enabling below has the last word on the state of the tabs.
  TfrmFormSkinEdit::showEvent(e);
  // Viewing only still moves between the tabs.
  pgcCentral->setEnabled(true);
  // The pages live in a stacked widget inside the tab widget. In Qt, enabling a parent does not
  // enable a child that was disabled explicitly, so this one is enabled on its own.
  if (auto* paginas = pgcCentral->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
    paginas->setEnabled(true);
  // A window can receive several show events; the flag makes FormShow load the data once, so a
  // later show does not discard what is being edited.
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

// Loads the operation first, because the detail tables, the available technologies and the later
// panels depend on its key. Modo 0 appends a new record, 2 is viewing only, and other values open
// the stored one. An error stops the loading and is logged, and the window stays open with what
// was loaded until then.
void TfrmOperacoesEdit::FormShow() {
  TCursorEspera cursor;
  try {
    auto& o = *qryOperacoes_;
    // Closed before the company and the condition are set, so that Abrir runs with the new values.
    o.Fechar();
    o.DefinirParametro("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
    o.LimparCondicoes();
    o.AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, Valor(static_cast<long long>(Codigo)));
    o.Abrir();
    qryOperacoesAfterOpen();
    if (Modo == 0) {
      // Appending fires AoNovoRegistro, which fills the defaults and the temporary key. The
      // after-open step then runs a second time, now with a record to show.
      o.Acrescentar();
      qryOperacoesAfterOpen(true);
      // A new operation has no technology row yet, so the model list is opened with the key -1 in
      // place of a row's.
      AbrirAlarmes(-1);
      // The company's stop-point scale, in its order.
      Tabela escala("Operacoes.EmpresaEscalaPontosParada", FonteCadastros());
      escala.DefinirParametro("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
      escala.Abrir();
      for (escala.Primeiro(); !escala.Eof(); escala.Proximo()) {
        auto& p = *qryPontosParadas_;
        p.Acrescentar();
        // Each copied row gets its own temporary key, so the rows stay distinct until they are
        // stored.
        p.DefinirValor("CODIGO", Valor(static_cast<long long>(p.ProximaChaveTemporaria())));
        for (const char* c : {"DISTANCIA_MINIMA", "DISTANCIA_MAXIMA", "INTERVALO"})
          p.DefinirValor(c, escala.ValorCampo(c));
        p.Gravar();
      }
    } else if (!o.Vazia()) {
      // Only "F" clears the mark; another text shows the operation as visible.
      chkVisivel->setChecked(o.ValorCampo("VISIVEL").ComoTexto() != "F");
    }
    // The technologies the company may still add, the technology rows' alarm models.
    auto& d = *qryTecnologias_;
    d.Fechar();
    d.DefinirParametro("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
    d.DefinirParametro("CODIGOOPERACOES", Valor(static_cast<long long>(CodigoOperacao())));
    d.Abrir();
    mdlTecnologias_ = std::make_unique<ModeloTabela>(*qryTecnologiasOperacoes_);
    grdTecnologiasEmUso->setModel(mdlTecnologias_.get());
    mdlDisponiveis_ = std::make_unique<ModeloTabela>(d);
    grdDispositivosDisponiveis->setModel(mdlDisponiveis_.get());
    mdlTecnologias_->ConfigurarColunas(*grdTecnologiasEmUso);
    mdlDisponiveis_->ConfigurarColunas(*grdDispositivosDisponiveis);
    // Connected after setModel, because Qt gives the view a new selection model with each model
    // set, and a connection to the earlier one would not fire.
    connect(grdTecnologiasEmUso->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
              if (!atual.isValid() || EmEdicao(*qryTecnologiasOperacoes_)) return;
              // View rows count from 0 and records from 1, so view row 2 is record 3. The move is
              // skipped while the link row is in edit, since leaving it would disturb the pending
              // values.
              qryTecnologiasOperacoes_->IrParaRegistro(atual.row() + 1);
              qryTecnologiasOperacoesAfterScroll();
            });
    connect(grdDispositivosDisponiveis->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
              if (atual.isValid()) qryTecnologias_->IrParaRegistro(atual.row() + 1);
            });
    // For a new operation the alarm list was already opened above with -1.
    if (Modo != 0) {
      qryTecnologiasOperacoes_->Primeiro();
      AbrirAlarmes(CodigoOperacaoTecnologia());
    }
    AbrirTiposClientes();
    AbrirTiposReferencias();
    AbrirVinculacoes();
    AbrirCercas();
    AbrirSetores();
    MostrarCidadePadrao();
    ExibirCampos();
    HabilitarBotoesAlarmes();
    // Made last, so it may not exist if a step above failed; its users test the pointer first.
    aguarde_ = new TfrmAguarde(this);
  } catch (const std::exception& e) {
    Logar("Erro em TfrmOperacoesEdit.FormShow -> " + std::string(e.what()), &e);
  }
  // The tab change once, whatever happened.
  pgcCentralChange(pgcCentral->currentIndex());
}

// Runs from AoNovoRegistro while the record is being appended. The temporary key identifies the
// operation until it is applied; the times are texts in the form hh:mm:ss.
void TfrmOperacoesEdit::qryOperacoesAfterInsert(Tabela& t) {
  t.DefinirValor("CODIGO", Valor(static_cast<long long>(t.ProximaChaveTemporaria())));
  t.DefinirValor("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
  t.DefinirValor("APAGADO", Valor("F"));
  t.DefinirValor("OPERADOR", Valor("T"));
  t.DefinirValor("TEMPOPARADA", Valor("00:02:00"));
  t.DefinirValor("LIGACAOTRAJETO", Valor("01:00:00"));
  t.DefinirValor("ENVIAR_TELEMETRIA_COMPLETA", Valor("F"));
}

// Fills what an older record may lack and leaves filled fields alone. TempoParadaAoEditar decides
// the stop time, which is written back only if it differs, so an unchanged value does not touch
// the record.
void TfrmOperacoesEdit::qryOperacoesAfterEdit() {
  auto& t = *qryOperacoes_;
  if (Vazio(t.ValorCampo("OPERADOR"))) t.DefinirValor("OPERADOR", Valor("T"));
  const auto& parada = t.ValorCampo("TEMPOPARADA");
  const std::string atual = parada.Nulo() ? std::string() : parada.ComoTexto();
  const std::string novo = operacao::TempoParadaAoEditar(atual);
  if (novo != atual) t.DefinirValor("TEMPOPARADA", Valor(novo));
  if (Vazio(t.ValorCampo("LIGACAOTRAJETO"))) t.DefinirValor("LIGACAOTRAJETO", Valor("01:00:00"));
}

// Can be called repeatedly: with the record already in edit it returns at once, so the defaults
// and the refresh of the time edits run only on the change into edit.
void TfrmOperacoesEdit::EditarOperacao() {
  auto& t = *qryOperacoes_;
  if (EmEdicao(t)) return;
  t.Editar();
  AposEditar({});
}

// The argument names the field the user is typing in, whose edit keeps its text and cursor. With
// "TEMPOPARADA", only the edit of LIGACAOTRAJETO is refreshed; with an empty name both are.
void TfrmOperacoesEdit::AposEditar(const std::string& campo) {
  qryOperacoesAfterEdit();
  // The times the defaults filled show in their edits (not in the one being typed).
  for (auto [edit, nome] : {std::pair{edtPadraoParada, "TEMPOPARADA"}, std::pair{EdtLigacaoTrajeto, "LIGACAOTRAJETO"}})
    if (campo != nome) edit->setText(QString::fromStdString(qryOperacoes_->ValorCampo(nome).ComoTexto()));
}

// Completes the record before it is sent. The display mode is filled when null or blank, the two
// numeric fields only when null, so a stored 0 stays 0. VISIVEL is different: it is overwritten
// from the check box each time.
void TfrmOperacoesEdit::PadroesAntesDeAplicar() {
  auto& t = *qryOperacoes_;
  EditarOperacao();
  if (Vazio(t.ValorCampo("MODO_VISUALIZACAO_CLIENTES"))) t.DefinirValor("MODO_VISUALIZACAO_CLIENTES", Valor("R"));
  if (t.ValorCampo("NIVELCIRCULOGOOGLE").Nulo()) t.DefinirValor("NIVELCIRCULOGOOGLE", Valor(4LL));
  if (t.ValorCampo("CODIGOPAIS").Nulo()) t.DefinirValor("CODIGOPAIS", Valor(0LL));
  t.DefinirValor("VISIVEL", Valor(chkVisivel->isChecked() ? "T" : "F"));
}

void TfrmOperacoesEdit::chkVisivelClick() {
  auto& t = *qryOperacoes_;
  if (!t.Ativa() || t.Vazia()) return;
  EditarOperacao();
  t.DefinirValor("VISIVEL", Valor(chkVisivel->isChecked() ? "T" : "F"));
  // Posts the record locally at once; the change still waits in the table until an apply sends it.
  t.Gravar();
}

// ---------------------------------------------------------------- applying

void TfrmOperacoesEdit::AplicarRegistro(bool houveAlteracoes) {
  // Applies the operation without closing the window, for the tab change and the technology copy.
  // A record in edit has to pass qryOperacoesBeforePost first; if that refuses, the method returns
  // with nothing applied and AposAplicar does not run.
  auto& t = *qryOperacoes_;
  if (EmEdicao(t)) {
    if (!qryOperacoesBeforePost()) return;
    t.Gravar();
  }
  // Read before the apply, which uses up the pending changes; afterwards AposAplicarCercas could
  // no longer be told whether the fences had changed.
  const bool cercas = qryCercas_->AlteracoesPendentes();
  t.AplicarAtualizacoes();
  AposAplicarCercas(cercas);
  AposAplicar(houveAlteracoes);
}

// The follow-up shared by both ways of applying. The alarm check needs the code the window was
// opened with, so a new operation, with 0, skips it. The notifications go out for changes in the
// record or for technology changes made in the sub-editor, and use the record's own code.
void TfrmOperacoesEdit::AposAplicar(bool houveAlteracoes) {
  auto* dm = Modulo();
  if (Codigo != 0 && dm) {
    // The server checks the operation's alarm patterns; it is given no device type.
    TCursorEspera cursor;
    sdb::ListaTiposDispositivos tipos;
    dm->ServidorDB().VerificarPadraoAlarmes(Codigo, &tipos);
  }
  if ((houveAlteracoes || tecnologiasAlteradas_) && dm) {
    const int codigo = CodigoOperacao();
    dm->NotificarAlterouOperacao(codigo);
    dm->SolicitarRecarregarConfigAlarmesOperacao(codigo);
  }
  // Tells actGravarExecute that this step already ran, so a save without further changes does not
  // repeat it.
  aplicou_ = true;
}

// Checks the description held by the record and falls back on the edit when the record has none,
// trimming both. Blank or duplicate text gives a message, puts the focus back on the edit and
// returns false, so callers just stop.
bool TfrmOperacoesEdit::VerificarDescricao() {
  auto& t = *qryOperacoes_;
  std::string texto =
      QString::fromStdString(Vazio(t.ValorCampo("DESCRICAO")) ? std::string() : t.ValorCampo("DESCRICAO").ComoTexto())
          .trimmed()
          .toStdString();
  if (texto.empty()) texto = edtDescricao->text().trimmed().toStdString();
  if (texto.empty()) {
    Mensagem(kDescricaoVazia, this);
    edtDescricao->setFocus();
    return false;
  }
  // A window opened for a new operation has no code of its own, so the record's key is used, which
  // is the temporary one until the first apply.
  const int codigo = Codigo < 1 ? CodigoOperacao() : Codigo;
  if (DescricaoDuplicada(FonteCadastros(), "Operacoes.Valida_Duplicacao", texto, codigo, EmpresaAtual())) {
    Mensagem(kDuplicado, this);
    edtDescricao->setFocus();
    return false;
  }
  return true;
}

// Runs the checks first and writes afterwards, so a refused description or setting leaves the
// tables as they were. The selected types, the links and the sectors are stored before the
// operation itself, and the window closes only once the operation has passed its own checks.
void TfrmOperacoesEdit::actGravarExecute() {
  auto& t = *qryOperacoes_;
  // The edit is tested by itself because VerificarDescricao looks at the record first: an emptied
  // edit over a record that still holds text would pass there.
  if (edtDescricao->text().trimmed().isEmpty()) {
    Mensagem(kDescricaoVazia, this);
    edtDescricao->setFocus();
    return;
  }
  if (!VerificarDescricao()) return;
  // The general settings are checked only for a user who sees them.
  if (auto* c = Aba("tbConfiguracoes");
      c && pgcCentral->isTabVisible(pgcCentral->indexOf(c)) && !VerificarConfiguracoes())
    return;
  // Pending input reaches the record; a stop-point row being edited is posted.
  focusNextChild();
  // An open row would otherwise not be part of what the apply sends.
  if (EmEdicao(*qryPontosParadas_)) qryPontosParadas_->Gravar();
  // The chosen customer and reference types and the telemetry links.
  if (qryTipoClientesSelecionados_->Ativa()) qryTipoClientesSelecionados_->AplicarAtualizacoes();
  if (qryTipoReferenciasSelecionados_->Ativa()) qryTipoReferenciasSelecionados_->AplicarAtualizacoes();
  if (qryVinculacaoTabelas_->Ativa() && qryVinculacaoTabelas_->AlteracoesPendentes())
    qryVinculacaoTabelas_->AplicarAtualizacoes();
  GravarSetores();
  EditarOperacao();
  qryOperacoesAfterEdit();
  PadroesAntesDeAplicar();
  // Index 0 is not a choice in either combo and gives 0. The city also needs the check box: an
  // entry at index 3 with the code 57 is stored as 57 when the box is ticked and as 0 when it is
  // not.
  const long long cidade = cmbCidades->currentIndex() > 0 ? cmbCidades->currentData().toLongLong() : 0;
  t.DefinirValor("CIDADE_PADRAO", Valor(chkUsarPadrao->isChecked() ? cidade : 0LL));
  t.DefinirValor("CODIGOPAIS", Valor(cmbPais->currentIndex() > 0 ? cmbPais->currentData().toLongLong() : 0LL));
  if (!qryOperacoesBeforePost()) return;
  t.Gravar();
  // Asked after Gravar, so that the values just posted count, and before the apply, which empties
  // the pending list.
  const bool alteracoes = t.TemAlteracoesPendentes();
  if (alteracoes) {
    const bool cercas = qryCercas_->AlteracoesPendentes();
    t.AplicarAtualizacoes();
    AposAplicarCercas(cercas);
    // The after-apply step sees the code the editor was opened with (0 for a new operation).
    AposAplicar(true);
    // From here on Codigo is the stored key, so the reload requests below also work for an
    // operation that was opened as new.
    Codigo = CodigoOperacao();
  } else if (!aplicou_) {
    // Nothing to send and no apply so far in this window: the follow-up still runs once, so an
    // existing operation gets its alarm check even on a plain save.
    AposAplicar(false);
  }
  Salvou = alteracoes;
  if (auto* dm = Modulo()) {
    if (TiposClientesAlterados) dm->RecarregarClientesOperacao(Codigo);
    if (TiposReferenciasAlterados) dm->RecarregarReferenciasOperacao(Codigo);
  }
  done(QDialog::Accepted);
}

// Undoes from the inside out: the edit in progress, then the posted changes, then the table is
// closed. The closed table is also the sign by which PodeFechar knows that the question has been
// answered.
void TfrmOperacoesEdit::actCancelarOperacao() {
  if (!PerguntarSimNao("Tem certeza de que deseja abandonar as alterações?", this)) return;
  auto& t = *qryOperacoes_;
  if (t.Ativa()) {
    if (EmEdicao(t)) t.Cancelar();
    if (t.TemAlteracoesPendentes()) t.CancelarAlteracoes();
    t.Fechar();
  }
  done(QDialog::Rejected);
}

bool TfrmOperacoesEdit::PodeFechar() {
  // Closed with its record already closed (the cancel asked already).
  if (!qryOperacoes_->Ativa()) return true;
  // With the record still open, the base class decides whether the window may close.
  return TfrmFormSkinEdit::PodeFechar();
}

// The embedded lists are closed before they are deleted, so their own closing steps can run, and
// the map is emptied so that the destructor does not meet them again. The base class comes last,
// after the tables used here are closed.
void TfrmOperacoesEdit::AoFechar() {
  for (auto& [aba, lista] : listas_)
    if (lista) {
      lista->close();
      delete lista.data();
    }
  listas_.clear();
  qryEstados_->Fechar();
  qryCidades_->Fechar();
  TfrmFormSkinEdit::AoFechar();
}

// Qt sends this event both when the window becomes active and when it stops being so, hence the
// test of isActiveWindow before the refresh.
void TfrmOperacoesEdit::changeEvent(QEvent* e) {
  TfrmFormSkinEdit::changeEvent(e);
  // FormActivate: the macro trees' list is refreshed while its tab is the active one.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
    if (auto* w = pgcCentral->currentWidget(); w && w->objectName() == "tbMacros2")
      if (auto* l = ListaDaAba("tbMacros2")) l->AtualizarTela();
  }
}

// ---------------------------------------------------------------- tabs

void TfrmOperacoesEdit::IrParaTecnologias() {
  // Takes the user back to the first tab after a refused change. The signals are blocked, so the
  // return does not start the checks again; if the tab is hidden by permission the method leaves
  // the selection as it is.
  auto* a = Aba("tbTecnologia");
  if (!a || !pgcCentral->isTabVisible(pgcCentral->indexOf(a))) return;
  const QSignalBlocker bloqueio(pgcCentral);
  pgcCentral->setCurrentWidget(a);
  abaAnterior_ = pgcCentral->currentIndex();
}

// Guards the change of tab and then fills the new page. The first part makes sure there is a
// description and a stored operation, going back to the technologies when the user declines or a
// check fails. The second part shows the panels of the tab and embeds its list, which for most
// tabs happens on the first visit and is kept.
void TfrmOperacoesEdit::pgcCentralChange(int indice) {
  if (trocando_ || indice < 0) return;
  QWidget* aba = pgcCentral->widget(indice);
  if (!aba || !aba->isEnabled()) return;
  // Clears trocando_ on every way out, early returns and exceptions included. The flag is needed
  // because the messages and saves below can lead to another tab change while this one is still
  // running.
  struct Reentrada {
    bool& b;
    ~Reentrada() { b = false; }
  } reentrada{trocando_ = true};
  auto& t = *qryOperacoes_;
  if (primeiraTroca_) {
    primeiraTroca_ = false;
  } else if (t.Ativa() && !t.Vazia()) {
    if (edtDescricao->text().trimmed().isEmpty()) {
      IrParaTecnologias();
      Mensagem(kDescricaoVazia, this);
      edtDescricao->setFocus();
      return;
    }
    // -1 is the temporary key of an operation not yet stored. The lists on the other tabs are
    // filed under the operation's code, so it has to be saved before they open.
    if (CodigoOperacao() == -1) {
      if (!PerguntarSimNao("Para navegar nas abas será necessário salvar a Operação. Deseja Continuar?", this)) {
        IrParaTecnologias();
        return;
      }
      try {
        if (!VerificarDescricao()) {
          IrParaTecnologias();
          return;
        }
        // The defaults go in before the apply, so the stored record is complete; afterwards the
        // record is put back into edit for the user to go on.
        PadroesAntesDeAplicar();
        AplicarRegistro(true);
        EditarOperacao();
      } catch (const std::exception& e) {
        IrParaTecnologias();
        Alerta(QString::fromStdString(e.what()), this);
        return;
      }
    }
  }
  abaAnterior_ = indice;
  const QString nome = aba->objectName();
  // The panels of each tab.
  btnAlarmes->setVisible(nome == "tbTecnologia");
  btnCriarPadroes->setVisible(nome == "tbPadraoVisita" || nome == "tbProgramacao");
  tcStatus->setVisible(nome == "tbMacros" || nome == "tbMacros2");
  // Read after the possible save above, so the lists receive the stored code and not the temporary
  // one.
  const int codigo = CodigoOperacao();
  // Builds the preparation step for the two period tabs, which share one form class and differ in
  // the type: "A" for visit periods and "P" for service windows. It captures by value, so the
  // returned function does not depend on this call's variables.
  auto periodos = [this, codigo](const QString& tipo) {
    return [this, codigo, tipo](TfrmFormSkin& f) {
      if (auto* p = qobject_cast<TfrmPeriodoBrowse*>(&f)) {
        p->SetarTipoPeriodo(tipo);
        p->CodigoOperacao = codigo;
      }
      if (Modo == 2) f.setEnabled(false);
    };
  };
  if (nome == "tbPadraoVisita") {
    // The period lists are discarded and made anew at each entry; without this EmbutirLista would
    // find the old one and return.
    LiberarLista(nome);
    EmbutirLista(nome, "TfrmPeriodoBrowse", 102, periodos("A"));
  } else if (nome == "tbProgramacao") {
    LiberarLista(nome);
    EmbutirLista(nome, "TfrmPeriodoBrowse", 103, periodos("P"));
  } else if (nome == "tbRoteirosAreas") {
    // The page is passed explicitly, because these keys are not page names and Aba would find
    // nothing for them.
    EmbutirLista("tbRoteirosAreas.Rotas", "TfrmRoteirosBrowse", 200, {}, aba);
    EmbutirLista("tbRoteirosAreas.Areas", "TfrmAreaBrowse", 205, {}, aba);
    // Counted at every entry: a period made on its own tab in between lets "Novo" open again.
    const bool semPeriodo = SemPeriodoVisita();
    for (const char* chave : {"tbRoteirosAreas.Rotas", "tbRoteirosAreas.Areas"})
      if (auto* l = qobject_cast<TfrmOperacaoListaBrowse*>(ListaDaAba(chave))) l->SemPeriodoVisita = semPeriodo;
  } else if (nome == "tbTurnosPeriodos") {
    EmbutirLista(nome, "TfrmTurnosBrowse", 0);
  } else if (nome == "tbItinerarios") {
    EmbutirLista(nome, "TfrmItinerariosOperacaoBrowse", 0);
  } else if (nome == "tbCalibragem") {
    EmbutirLista(nome, "TfrmOperacaoCalibradoresBrowse", 0);
  } else if (nome == "tbPlanoViagem") {
    if (!TemTecnologia()) {
      IrParaTecnologias();
      Mensagem("Informe a tecnologia da operação", this);
      return;
    }
    // The model plans of the operation and its current technology, at the top of the tab.
    const int tecnologia = static_cast<int>(Inteiro(*qryTecnologiasOperacoes_, "CODIGOTECNOLOGIA"));
    if (!FabricaPlanosModelo()) return;
    EmbutirLista(
        nome, "TfrmPlanoViagemBrowse", 105, {}, nullptr,
        [codigo, tecnologia](QWidget* dono) { return FabricaPlanosModelo()(dono, codigo, tecnologia); }, 0);
  } else if (nome == "tbMacros") {
    EmbutirLista(nome, "TfrmMacrosBrowse", 0);
  } else if (nome == "tbMacros2") {
    EmbutirLista(nome, "TfrmOperacoesMacros2", 0);
    // Set at each entry, so the macro trees start again from the first status, "E".
    tcStatus->setCurrentIndex(0);
  }
}

void TfrmOperacoesEdit::EmbutirLista(const QString& chave, const QString& classe, int permissao,
                                     const std::function<void(TfrmFormSkin&)>& preparar, QWidget* destino,
                                     const TFabricaFormulario& fabrica, int topo) {
  // An existing list is kept with its state, and the preparation step is not run on it again. A
  // caller that needs fresh values has to call LiberarLista first.
  if (ListaDaAba(chave)) return;
  QWidget* aba = destino ? destino : Aba(chave);
  if (!aba) return;
  TfrmFormSkin* f = nullptr;
  try {
    f = fabrica ? fabrica(aba) : TfrmFormSkinMDI::Criar(classe, aba);
    if (!f) return;  // the class is not registered: the tab stays empty
    // Turns the form from a window into an ordinary child widget, so that it can sit inside the
    // page.
    f->setWindowFlags(Qt::Widget);
    // A permission of 0 means the list is given no option, as with the shifts and itineraries.
    if (auto* b = qobject_cast<TfrmFormSkinBrowse*>(f); b && permissao) b->SetOpcao(permissao);
    // Run before show, so the list already knows its operation and type when it appears.
    if (preparar) preparar(*f);
    // Made once per page: on the routes and areas page the second list finds the layout and goes
    // below the first.
    if (!aba->layout()) {
      auto* l = new QVBoxLayout(aba);
      l->setContentsMargins(0, topo, 0, 0);
    }
    aba->layout()->addWidget(f);
    listas_[chave] = f;
    f->show();
  } catch (const std::exception& e) {
    // A list that cannot be made is discarded without a word.
    Logar("Erro em TfrmOperacoesEdit.pgcCentralChange -> " + std::string(e.what()), &e);
    // Still null if the creation itself failed, in which case the delete does nothing. The map
    // entry goes too, so the next visit to the tab tries again.
    delete f;
    listas_.erase(chave);
  }
}

void TfrmOperacoesEdit::LiberarLista(const QString& aba) {
  auto it = listas_.find(aba);
  if (it == listas_.end()) return;
  delete it->second.data();
  listas_.erase(it);
}

// Opens the pattern window that belongs to the current tab: delivery schedules on tbProgramacao,
// visits otherwise. It is modal and is destroyed on return; a class that cannot be created simply
// opens nothing.
void TfrmOperacoesEdit::btnCriarPadroesClick() {
  auto* atual = pgcCentral->currentWidget();
  if (!atual) return;
  const bool janelas = atual->objectName() == "tbProgramacao";
  std::unique_ptr<TfrmFormSkin> f(
      TfrmFormSkinMDI::Criar(janelas ? "TfrmProgramacaoEntregaBrowse" : "TfrmVisitasBrowse", this));
  if (!f) return;
  if (auto* conjuntos = dynamic_cast<TfrmPeriodosConjuntosBrowse*>(f.get()))
    conjuntos->CodigoOperacao = CodigoOperacao();
  f->exec();
}

// ---------------------------------------------------------------- technologies

bool TfrmOperacoesEdit::TemTecnologia() const {
  return qryTecnologiasOperacoes_->Ativa() && !qryTecnologiasOperacoes_->Vazia();
}

// Needs three things for the model buttons: a technology row, a mode other than viewing, and the
// permission noted in FormCreate. It is called again after a technology is added, since the first
// one is what unlocks them.
void TfrmOperacoesEdit::HabilitarBotoesAlarmes() {
  const bool tem = TemTecnologia() && Modo != 2;
  btnNovoTecnologia->setEnabled(tem && btnNovoTecnologia->property("permitido").toBool());
  btnApagaTecnologia->setEnabled(tem && btnApagaTecnologia->property("permitido").toBool());
  btnCriarPadroes->setEnabled(tem);
}

// Reopens the models for one technology row. The argument is the key of that row, although the
// parameter is called CODIGOOPERACOES. The grid receives a new model each time, so its columns are
// configured again.
void TfrmOperacoesEdit::AbrirAlarmes(int codigoOperacaoTecnologia) {
  auto& a = *qryAlarmes_;
  a.Fechar();
  a.DefinirParametro("CODIGOOPERACOES", Valor(static_cast<long long>(codigoOperacaoTecnologia)));
  a.DefinirParametro("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
  a.Abrir();
  mdlAlarmes_ = std::make_unique<ModeloTabela>(a);
  grdLista->setModel(mdlAlarmes_.get());
  mdlAlarmes_->ConfigurarColunas(*grdLista);
}

void TfrmOperacoesEdit::qryTecnologiasOperacoesAfterScroll() {
  if (EmEdicao(*qryTecnologiasOperacoes_)) return;
  try {
    AbrirAlarmes(CodigoOperacaoTecnologia());
  } catch (const std::exception& e) {
    // Only logged: this runs as the user moves through the grid, where a message for each row
    // would get in the way.
    Logar("Erro em TfrmOperacoesEdit.qryTecnologiasOperacoesAfterScroll -> " + std::string(e.what()), &e);
  }
}

// Returning true consumes the Enter key, so the grid does not handle it as well. Other keys and
// objects go on to the base class.
bool TfrmOperacoesEdit::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == grdDispositivosDisponiveis && e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      btnCopiarClick();
      return true;
    }
  }
  // Enter in an available list acts as its "<".
  if ((alvo == grdMacroSetoresDisponiveis || alvo == grdSetoresDisponiveis || alvo == grdDisponiveis ||
       alvo == grdReferenciasDisponiveis) &&
      e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      if (alvo == grdMacroSetoresDisponiveis)
        btnInserirMacroSetorClick();
      else if (alvo == grdDisponiveis)
        btnSelecionarClick();
      else if (alvo == grdReferenciasDisponiveis)
        btnInserirClick();
      else
        btnInserirSetorClick();
      return true;
    }
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

// Adds the selected available technology to the operation and stores it at once. A new operation
// is saved first, after asking, so that the link row can carry a real operation code. The row then
// moves from one grid to the other, and its alarm models are opened.
void TfrmOperacoesEdit::btnCopiarClick() {
  auto& d = *qryTecnologias_;
  if (!d.Ativa() || d.Vazia() || d.NumeroRegistro() < 1) return;
  auto& t = *qryOperacoes_;
  try {
    if (edtDescricao->text().trimmed().isEmpty()) {
      Mensagem(kDescricaoVazia, this);
      edtDescricao->setFocus();
      return;
    }
    if (!VerificarDescricao()) return;
    if (CodigoOperacao() == -1 && Modo == 0) {
      EditarOperacao();
      if (!PerguntarSimNao("Para atribuir uma Tecnologia será necessário salvar a Operação. Deseja Continuar?", this))
        return;
      t.DefinirValor("MODO_VISUALIZACAO_CLIENTES", Valor("R"));
      t.DefinirValor("VISIVEL", Valor(chkVisivel->isChecked() ? "T" : "F"));
      t.DefinirValor("NIVELCIRCULOGOOGLE", Valor(4LL));
      t.DefinirValor("CODIGOPAIS", Valor(0LL));
      AplicarRegistro(true);
    }
    EditarOperacao();
    auto& ot = *qryTecnologiasOperacoes_;
    // Copied out before the available row is deleted below; the code is needed once more at the
    // end to find the new link row.
    const Valor tecnologia = d.ValorCampo("CODIGO");
    const Valor descricao = d.ValorCampo("DESCRICAO");
    ot.Acrescentar();
    ot.DefinirValor("CODIGO", Valor(static_cast<long long>(ot.ProximaChaveTemporaria())));
    ot.DefinirValor("CODIGOTECNOLOGIA", tecnologia);
    ot.DefinirValor("CODIGOOPERACOES", Valor(static_cast<long long>(CodigoOperacao())));
    ot.DefinirValor("DESCRICAO", descricao);
    // The available row leaves its list here only; the server's list follows at the next open.
    d.DefinirRegistrarAlteracoes(false);
    d.Excluir();
    // Recording is switched back on at once, so later changes to this table are tracked again.
    d.DefinirRegistrarAlteracoes(true);
    ot.Gravar();
    AplicarRegistro(true);
    EditarOperacao();
    // Finds the row again by its technology, because the apply may have replaced the temporary
    // key; AbrirAlarmes needs the key the row has now.
    ot.Localizar("CODIGOTECNOLOGIA", {tecnologia});
    AbrirAlarmes(CodigoOperacaoTecnologia());
    if (mdlTecnologias_) mdlTecnologias_->Recarregar();
    if (mdlDisponiveis_) mdlDisponiveis_->Recarregar();
    HabilitarBotoesAlarmes();
  } catch (const std::exception& e) {
    Logar("Erro em TfrmOperacoesEdit.btnCopiarClick -> " + std::string(e.what()), &e);
    Alerta(QString::fromStdString(e.what()), this);
  }
}

void TfrmOperacoesEdit::btnNovoTecnologiaClick() {
  if (!TemTecnologia()) return;
  // Mode 0 with code 0 asks the editor for a new alarm model; the technology it belongs to travels
  // in Valores.
  AbrirEditorTecnologia("TfrmAlarmeEdita", 0, 0);
}

void TfrmOperacoesEdit::btnAlarmesClick() {
  auto& t = *qryOperacoes_;
  if (t.Ativa() && !t.Vazia() && Modo != 2) EditarOperacao();
  // The code is 0 when the list is closed or empty and negative for a temporary key, so one test
  // covers the cases where there is no stored model to open.
  const long long modelo = Inteiro(*qryAlarmes_, "CODIGO");
  if (modelo <= 0) {
    Mensagem("Nenhum registro para Editar.", this);
    return;
  }
  AbrirEditorTecnologia("TfrmAlarmeEdita", 1, static_cast<int>(modelo));
}

void TfrmOperacoesEdit::btnApagaTecnologiaClick() {
  auto& a = *qryAlarmes_;
  if (Inteiro(a, "CODIGO") <= 0) {
    Mensagem("Nenhum registro para Apagar.", this);
    return;
  }
  if (!PerguntarSimNao("Deseja apagar o registro selecionado?", this)) return;
  try {
    a.Excluir();
    // The deletion is sent straight away and does not wait for the window's save button.
    a.AplicarAtualizacoes();
    if (mdlAlarmes_) mdlAlarmes_->Recarregar();
  } catch (const std::exception& e) {
    Logar("Erro em TfrmOperacoesEdit.btnApagaTecnologiaClick -> " + std::string(e.what()), &e);
    Alerta(QString::fromStdString(e.what()), this);
  }
}

void TfrmOperacoesEdit::btnCustomizarClick() {
  if (!TemTecnologia() || qryTecnologiasOperacoes_->NumeroRegistro() < 1) {
    Mensagem("Nenhum registro para Editar.", this);
    return;
  }
  AbrirEditorTecnologia("TfrmTecnologiasEmpresaEdita", 1,
                        static_cast<int>(Inteiro(*qryTecnologiasOperacoes_, "CODIGOTECNOLOGIA")));
}

// Runs a sub-editor and deals with what it changed. The context goes in through Valores; the
// results are collected while the editor still exists, and only then is it destroyed. If
// technologies or alarm rules changed, the module is notified and, once it confirms the reload,
// the counters of the confirmed alarms are updated.
void TfrmOperacoesEdit::AbrirEditorTecnologia(const QString& classe, int modo, int codigo) {
  const auto& ot = *qryTecnologiasOperacoes_;
  // The order is part of the agreement with the editors: technology code, key of the link row,
  // operation code.
  const QVariantList valores{static_cast<int>(Inteiro(ot, "CODIGOTECNOLOGIA")), static_cast<int>(Inteiro(ot, "CODIGO")),
                             static_cast<int>(Inteiro(ot, "CODIGOOPERACOES"))};
  const bool alarmes = classe == "TfrmAlarmeEdita";
  std::unique_ptr<TfrmFormSkin> f(TfrmFormSkinMDI::Criar(classe, this));
  auto* editor = dynamic_cast<TfrmFormSkinEdit*>(f.get());
  if (!editor) return;
  editor->Valores = valores;
  editor->SetCodigo(codigo);
  editor->SetModo(modo);
  // The model list stays closed while the alarm editor runs and is opened again below, whether or
  // not the user confirmed, so the grid shows what is stored.
  if (alarmes) qryAlarmes_->Fechar();
  const int resultado = editor->exec();
  bool tecnologias = false, regras = false;
  sdb::ListaAlarmesEventosAlterados alterados;
  if (auto* e = dynamic_cast<TfrmTecnologiasEmpresaEdita*>(editor)) tecnologias = e->Alterado;
  if (auto* e = dynamic_cast<IEditorAlarmes*>(editor)) {
    regras = e->RegrasAlarmesAlteradas();
    alterados.Assign(e->AlarmesConfirmados());
  }
  // The values needed afterwards were taken above; the editor must not be used from here on.
  f.reset();
  try {
    if (alarmes) AbrirAlarmes(CodigoOperacaoTecnologia());
    auto& t = *qryOperacoes_;
    if (resultado == QDialog::Accepted && t.Ativa() && !t.Vazia() && Modo != 2) EditarOperacao();
    // Remembered for AposAplicar, which then sends the notifications even if the operation record
    // itself did not change.
    if (tecnologias) tecnologiasAlteradas_ = true;
    auto* dm = Modulo();
    if ((tecnologias || regras) && dm) {
      const int operacao = CodigoOperacao();
      dm->NotificarAlterouOperacao(operacao);
      if (aguarde_) {
        aguarde_->SetPermitirFechar(false);
        aguarde_->SetMensagem("Atualizando regras de alarmes");
        aguarde_->Mostrar(4);
      }
      if (dm->SolicitarRecarregarConfigAlarmesOperacao(operacao) && alterados.GetCount() > 0)
        AtualizarContadores(alterados);
      if (aguarde_) aguarde_->Esconder();
    }
  } catch (const std::exception& e) {
    // The waiting window is hidden on the error path too, since it was told not to let the user
    // close it.
    if (aguarde_) aguarde_->Esconder();
    Logar("Erro em TfrmOperacoesEdit.AbrirEditorTecnologia -> " + std::string(e.what()), &e);
    Alerta(QString::fromStdString(e.what()), this);
  }
}

// Sends the pending alarms of each changed event to the alarm service in batches of at most 100,
// waiting for one answer before sending the next. With 250 records the batches are 100, 100 and
// 50. It returns false without a module or when a wait fails, leaving the remaining batches
// unsent.
bool TfrmOperacoesEdit::AtualizarContadores(const sdb::ListaAlarmesEventosAlterados& lista) {
  auto* dm = Modulo();
  if (!dm) return false;
  int total = 0;
  for (int i = 0; i < lista.GetCount(); ++i) total += lista.GetItems(i)->TotalAlarmes;
  if (aguarde_) {
    aguarde_->SetMensagem(QString("Aguarde... finalizando %1 alarmes").arg(total));
    // At least 1, because a Qt progress bar with minimum and maximum both 0 shows a busy animation
    // in place of a value.
    aguarde_->Progresso->setMaximum(std::max(total, 1));
  }
  // Created at the first use and kept for later calls.
  if (!servicoAlarme_) servicoAlarme_ = sda::CoServidorAlarme_Async::Create(dm->CanalTCP_DB());
  auto adaptador = dm->RemoteAdapterAlarmes();
  int feitos = 0;
  for (int i = 0; i < lista.GetCount(); ++i) {
    const sdb::TAlarmesEventosAlterados* evento = lista.GetItems(i);
    Tabela contadores("DadosAlarmesContadores", adaptador);
    contadores.DefinirParametro("CODIGOALARMEEVENTO", Valor(static_cast<long long>(evento->CodigoAlarmeEvento)));
    contadores.Abrir();
    sdb::ListaAvisoNovosAlarmes lote;
    // Counts down the records of this event, so that the last, smaller batch is sent too. Without
    // it, 50 records left over after the full hundreds would stay in the list.
    int restantes = contadores.QuantidadeRegistros();
    for (contadores.Primeiro(); !contadores.Eof(); contadores.Proximo()) {
      auto& a = lote.Add();
      a.CodigoVeiculo = static_cast<int32_t>(Inteiro(contadores, "CODIGOVEICULO"));
      a.CodigoDispositivo = static_cast<int32_t>(Inteiro(contadores, "CODIGOAVL"));
      a.CodigoOperacao = static_cast<int32_t>(Inteiro(contadores, "CODIGOOPERACAO"));
      a.CodigoEmpresa = EmpresaAtual();
      a.CodigoAlarmeEvento = evento->CodigoAlarmeEvento;
      a.CodigoAlarmeVeiculo = Inteiro(contadores, "CODIGO");
      a.Prioridade = static_cast<int32_t>(Inteiro(contadores, "PRIORIDADE"));
      a.NivelAcesso = static_cast<int32_t>(Inteiro(contadores, "NIVEL_ACESSO"));
      --restantes;
      if (lote.GetCount() < 100 && restantes > 0) continue;
      feitos += lote.GetCount();
      if (aguarde_) {
        aguarde_->SetMensagem(QString("Aguarde... finalizando %1 de %2 alarmes").arg(feitos).arg(total));
        // Limited to the maximum, as the records read now may be more than the total announced by
        // the events.
        aguarde_->Progresso->setValue(std::min(feitos, aguarde_->Progresso->maximum()));
      }
      servicoAlarme_->Invoke_AtualizarAlarmesContadores(EmpresaAtual(), dm->CodigoUsuario(), dm->NivelAcesso(),
                                                        CodigoOperacao(), evento, &lote);
      lote.Clear();
      if (!AguardarResposta(*servicoAlarme_, kIntervaloContadores, EsperaMensagens::Com)) return false;
      // Completes the call that was just answered, before the next batch uses the same service
      // object.
      servicoAlarme_->Retrieve_AtualizarAlarmesContadores();
    }
  }
  return true;
}

// Puts the class in the registry under its name, from which TfrmFormSkinMDI::Criar makes forms. It
// has to run before the window is requested by name.
void RegistrarOperacoesEdita() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmOperacoesEdit",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmOperacoesEdit(dono); });
}

}  // namespace cliente
