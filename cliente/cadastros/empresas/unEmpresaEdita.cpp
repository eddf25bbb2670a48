/*
 * Edits one company together with the lists that hang from it. The constructor builds the tabs,
 * grids and field bindings; CarregarDados opens the record and then the lists through AbrirListas.
 * Button handlers change the lists' tables on the client, and actGravarExecute validates, saves
 * the company and sends those tables with AplicarListas. Modo steers the flow: 0 is a new company,
 * 1 an edit, 2 a view with controls disabled. Lists filled before a new company has a code are
 * stamped with it at the save. A second dialog here releases device types.
 */
#include "cliente/cadastros/empresas/unEmpresaEdita.h"

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "cliente/base/unInformarDescricao.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uNomesCores.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/cadastros/empresas/uTesteEmail.h"
#include "cliente/cadastros/empresas/uValidarCNPJ.h"
#include "cliente/cadastros/empresas/unEmpresaBrowse.h"
#include "cliente/comum/unFlags.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::Valor;

namespace {

// 100 * 1024 bytes. CarregarLogotipo refuses what is larger, so a file of exactly 102400 bytes
// still passes.
constexpr int64_t kTamanhoMaximoLogo = 102400;
// Lowest value of each zoom level's spin box. They rise with the level, so a value valid for one
// level is also valid for the levels below it.
constexpr int kMinimoNivel[4] = {0, 5, 10, 15};
// Used for a new company, and for a stored one whose first level is null.
constexpr int kPadraoNivel[4] = {5, 10, 25, 50};
// Rows follow the items of cmbTipo, so the combo's index picks the row and the second column is
// what TIPOEMPRESA stores. CarregarDados maps the codes back to the same indexes by hand; a new or
// moved row has to be changed there too.
const char* const kTipos[3][2] = {{"Gerenciador de Risco", "GR"}, {"Rastreador", "RS"}, {"Cliente", "CL"}};
// Indexed by alarm level 0 to 2, in the order of the colour buttons and of imgAlarme.
const char* const kCamposAlarme[3] = {"ALARMENIVELALTO", "ALARMENIVELMEDIO", "ALARMENIVELBAIXO"};
// A sensor's texts (column, on, off) and what an empty one becomes.
const char* const kCamposSensor[3] = {"COLUNA", "ATIVO", "INATIVO"};
// Both arguments count from 0: sensor 0 gives "Sensor 1", "Ligado" and "Desligado" for texts 0, 1
// and 2.
QString PadraoSensor(int sensor, int texto) {
  return texto == 0 ? QString("Sensor %1").arg(sensor + 1) : texto == 1 ? "Ligado" : "Desligado";
}
// Builds the column name from zero-based indexes: sensor 1 with text 2 gives "SENSOR2_INATIVO".
// The edits' object names are made from it as well.
std::string CampoSensor(int sensor, int texto) {
  return "SENSOR" + std::to_string(sensor + 1) + "_" + kCamposSensor[texto];
}

// The "BUS" tab: its groups in order, each setting a time (maximo < 0) or a whole number in
// [minimo, maximo].
struct TAjusteBus {
  // Also the box's title, which the constructor compares to see where a new group starts.
  const char* Grupo;
  const char* Rotulo;
  // The column's name, reused as the control's object name and as the key in HorasBus or
  // NumerosBus.
  const char* Campo;
  int Minimo, Maximo;
  const char* Unidade;
};
// kHora sits in Maximo as a marker, not as a limit: it selects a time edit instead of a spin box.
constexpr int kHora = -1, kSemLimite = 999999999;
// Settings of one group must stay next to each other, because a change of title opens a new box.
// The last group also receives the Chrome check box.
constexpr TAjusteBus kAjustesBus[] = {
    {"Tolerâncias para Chegada e Saída", "Chegada Adiantada : ", "BUS_TOLERANCIA_CHEG_ADIANTADA", 0, kHora, ""},
    {"Tolerâncias para Chegada e Saída", "Chegada Atrasada : ", "BUS_TOLERANCIA_CHEG_ATRASADA", 0, kHora, ""},
    {"Tolerâncias para Chegada e Saída", "Saída Adiantada : ", "BUS_TOLERANCIA_SAIDA_ADIANTADA", 0, kHora, ""},
    {"Tolerâncias para Chegada e Saída", "Saída Atrasada : ", "BUS_TOLERANCIA_SAIDA_ATRASADA", 0, kHora, ""},
    {"Deltas para Chegada e Saída", "Chegada Adiantada : ", "BUS_TOLER_DELTA_CHEG_ADIANTADA", 0, kHora, ""},
    {"Deltas para Chegada e Saída", "Chegada Atrasada : ", "BUS_TOLER_DELTA_CHEG_ATRASADA", 0, kHora, ""},
    {"Deltas para Chegada e Saída", "Saída Adiantada : ", "BUS_TOLER_DELTA_SAIDA_ADIANTADA", 0, kHora, ""},
    {"Deltas para Chegada e Saída", "Saída Atrasada : ", "BUS_TOLER_DELTA_SAIDA_ATRASADA", 0, kHora, ""},
    {"Previsão de Chegada", "Deltas para Chegada Adiantada : ", "BUS_PREVISAO_DELTA_CHEGADA_AD", 0, kHora, ""},
    {"Previsão de Chegada", "Deltas para Chegada Atrasada : ", "BUS_PREVISAO_DELTA_CHEGADA_AT", 0, kHora, ""},
    {"Previsão de Chegada", "Percentual de Calcúlo : ", "BUS_PERCENTUAL_CALC_PREVISAO", 0, 100, "%"},
    {"Itinerário", "Pontos Entrada : ", "BUS_ITINERARIO_ENTRADA", 0, kSemLimite, ""},
    {"Itinerário", "Pontos Saída : ", "BUS_ITINERARIO_SAIDA", 0, kSemLimite, ""},
    {"Itinerário", "Pontos Distância : ", "BUS_ITINERARIO_DISTANCIA", 0, kSemLimite, "Metros"},
    {"Compressão", "Entrada Linha Ativa : ", "BUS_COMPRESSAO_ENTLINHA_ATIVA", 0, 100, ""},
    {"Compressão", "Entrada Linha Inativa : ", "BUS_COMPRESSAO_ENTLINHA_INATIVA", 0, 100, ""},
    {"Compressão", "Pontos Saída : ", "BUS_COMPRESSAO_SAIDA", 0, 100, ""},
    {"Comboio", "Tolerância Tempo : ", "BUS_COMBOIO_TOLER_TEMPO", 0, kHora, ""},
    {"Comboio", "Distância : ", "BUS_COMBOIO_TOLER_DISTANCIA_MET", 0, 100000, "Metros"},
    {"Terminal", "Pontos Saída : ", "BUS_TERMINAL_SAIDA", 0, kSemLimite, ""},
    {"Gerais", "Hora para Deletar Linhas Finalizadas : ", "BUS_HORA_DEL_LINHAS_FINALIZADAS", 0, kHora, ""},
};

// A time of day kept as the fraction of a day the date-time fields hold, and back.
QTime HoraDoDia(const Valor& v) {
  if (v.Nulo()) return QTime(0, 0);
  double dia = v.ComoDecimal();
  // Drops the date part and keeps the time. Taking the floor also brings a negative number into
  // range: -0.25 becomes 0.75.
  dia -= std::floor(dia);
  // 0.75 * 86400 = 64800 seconds, which is 18:00:00. Rounding absorbs the error of the stored
  // fraction; when it reaches 86400 the remainder turns it into midnight.
  return QTime(0, 0).addSecs(static_cast<int>(std::llround(dia * 86400.0)) % 86400);
}
// The result has no date part and stays below 1: 06:00:00 is 21600 seconds, so 0.25.
double FracaoDoDia(const QTime& t) { return QTime(0, 0).secsTo(t) / 86400.0; }

// An inserted row counts as being edited. Callers test this before Editar, so a new row is not
// asked to switch from insertion to edition.
bool EmEdicao(const tabelas::Tabela& t) {
  return t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao;
}

QString Texto(const Valor& v) { return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto()); }

// Restores the cursor when the scope ends, whichever return is taken. Qt stacks override cursors,
// so each set needs its own restore.
struct TCursorEspera {
  TCursorEspera() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TCursorEspera() { QGuiApplication::restoreOverrideCursor(); }
};

std::shared_ptr<tabelas::FonteDados> Fonte() { return ServicosListas().ObterFonte(); }

// Whether another undeleted company (not `codigo`) has that nickname.
bool ApelidoEmUso(const QString& apelido, int codigo) {
  tabelas::Tabela t("Empresas.verificaApelidoEmpresa", Fonte());
  t.DefinirParametro("APELIDO", apelido.trimmed().toStdString());
  // Callers pass 0 for a company that is not stored yet; an existing one passes its own code so
  // that it does not collide with itself.
  t.DefinirParametro("CODIGO", codigo);
  t.Abrir();
  return !t.Vazia() && t.ValorCampo("COUNT_OF_CODIGO").ComoInteiro() != 0;
}
// Can be null; the callers here test it before using the session's company or user.
TdmPrincipal* Modulo() { return ServicosListas().Modulo; }

}  // namespace

// Creates the tables without opening them, then the controls, then the bindings. The tables must
// come first because the grid models take references to them, and the controls must exist before
// they are connected or bound. Data arrives later, in CarregarDados.
TfrmEmpresaEdita::TfrmEmpresaEdita(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmEmpresaEdita", codigo, std::move(valores), modo) {
  setObjectName("frmEmpresaEdita");
  setWindowTitle("Edição < Empresas >");
  qryEmpresas_ = std::make_unique<tabelas::Tabela>("Empresas.Edita", Fonte());
  qryPais_ = std::make_unique<tabelas::Tabela>("RoteirizadorParadaEdita.Pais", Fonte());
  qryEstados_ = std::make_unique<tabelas::Tabela>("RoteirizadorParadaEdita.Estados", Fonte());
  qryCidades_ = std::make_unique<tabelas::Tabela>("RoteirizadorParadaEdita.Cidades", Fonte());
  // The base receives a plain pointer; qryEmpresas_ remains the owner.
  DefinirTabela(qryEmpresas_.get());
  auto tabela = [](const char* nome) { return std::make_unique<tabelas::Tabela>(nome, Fonte()); };
  tecDisponiveis_ = tabela("Empresas.EmpresasTecnologiasDisponiveis");
  tecLiberadas_ = tabela("Empresas.EmpresasTecnologiasLiberadas");
  empresasTecnologias_ = tabela("Empresas.EmpresasTecnologias");
  autorizadas_ = tabela("Empresas.EmpresasAutorizadas");
  disponiveis_ = tabela("Empresas.EmpresasClientesDisponiveis");
  dispLiberados_ = tabela("Empresa.DispositivosLiberados");
  contratados_ = tabela("Empresa.DispositivosContratados");
  utilizados_ = tabela("Empresa.DispositivosUtilizados");
  tabelas_ = tabela("Empresas.Tabelas");
  alias_ = tabela("Empresas.AliasTabelas");
  empresasTipos_ = tabela("Empresas.EmpresasTiposDispositivos");
  tiposTecnologia_ = tabela("Empresas.Tecnologia_TiposDispositivos");
  flagsEmpresas_ = tabela("Flags.Empresas");
  escala_ = tabela("Empresas.EmpresaEscalaPontosParada");
  escalaPadrao_ = tabela("Empresas.PadraoEmpresaEscalaPontosParada");

  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  auto edit = [&](QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    return e;
  };
  edtNome = edit(corpo, "edtNome");
  edtRazaoSocial = edit(corpo, "edtRazaoSocial");
  edtCNPJ = edit(corpo, "edtCNPJ");
  edtRua = edit(corpo, "edtRua");
  edtNumero = edit(corpo, "edtNumero");
  edtBairro = edit(corpo, "edtBairro");
  edtCEP = edit(corpo, "edtCEP");
  edtCidade = edit(corpo, "edtCidade");
  edtComplemento = edit(corpo, "edtComplemento");
  edtUF = edit(corpo, "edtUF");
  edtApelido = edit(corpo, "edtApelido");
  edtChaveGoogle = edit(corpo, "edtChaveGoogle");
  cmbTipo = new QComboBox(corpo);
  for (const auto& t : kTipos) cmbTipo->addItem(t[0]);
  cmbPais = new QComboBox(corpo);
  cmbMapaInicial = new QComboBox(corpo);
  // CarregarDados selects these by index and actGravarExecute stores their upper-cased text, so
  // changing an item's order or wording affects both.
  cmbMapaInicial->addItems({"Google", "MapLink", "Open Street Map"});
  chkGoogle = new QCheckBox("Habilitar Google Maps", corpo);
  chkVisivel = new QCheckBox("Visível ", corpo);
  int linha = 0;
  // Places a label at the given column and its control in the next one, on the row held by linha.
  // Columns 0 and 2 therefore give two pairs per row, and the caller advances the row.
  auto par = [&](const QString& rotulo, QWidget* w, int col) {
    g->addWidget(new QLabel(rotulo, corpo), linha, col);
    g->addWidget(w, linha, col + 1);
  };
  par("Nome", edtNome, 0);
  par("Razão Social", edtRazaoSocial, 2);
  ++linha;
  par("CNPJ", edtCNPJ, 0);
  par("Apelido", edtApelido, 2);
  ++linha;
  par("Rua", edtRua, 0);
  par("Nº", edtNumero, 2);
  ++linha;
  par("Bairro", edtBairro, 0);
  par("CEP", edtCEP, 2);
  ++linha;
  par("Cidade", edtCidade, 0);
  par("UF", edtUF, 2);
  ++linha;
  par("Complemento", edtComplemento, 0);
  par("Tipo", cmbTipo, 2);
  ++linha;
  par("País", cmbPais, 0);
  par("Chave Google", edtChaveGoogle, 2);
  ++linha;
  lblMapaInicial = new QLabel("Mapa Inicial", corpo);
  auto* mapa = new QHBoxLayout;
  mapa->addWidget(lblMapaInicial);
  mapa->addWidget(cmbMapaInicial, 1);
  g->addWidget(chkGoogle, linha, 0);
  g->addLayout(mapa, linha, 1);
  // A click of the user's only: the record's loading sets the box without the question.
  connect(chkGoogle, &QCheckBox::clicked, this, &TfrmEmpresaEdita::chkGoogleClick);
  g->addWidget(chkVisivel, linha++, 2);
  auto* cores = new QHBoxLayout;
  btnAlarmesAltos = new QPushButton("Alarmes Altos", corpo);
  btnAlarmesMedios = new QPushButton("Alarmes Médios", corpo);
  bsSkinSpeedButton1 = new QPushButton("Alarmes Baixos", corpo);
  QPushButton* botoesCor[3] = {btnAlarmesAltos, btnAlarmesMedios, bsSkinSpeedButton1};
  for (int n = 0; n < 3; ++n) {
    imgAlarme[n] = new QLabel(corpo);
    imgAlarme[n]->setFixedSize(20, 20);
    cores->addWidget(botoesCor[n]);
    cores->addWidget(imgAlarme[n]);
    // The index is captured by value, since the loop variable is gone by the time the button is
    // clicked.
    connect(botoesCor[n], &QPushButton::clicked, this, [this, n] { EscolherCorAlarme(n); });
  }
  cores->addStretch();
  g->addLayout(cores, linha++, 0, 1, 4);
  // The colour question is a replaceable function. Qt's dialog returns an invalid colour when
  // cancelled, which becomes no value here.
  EscolherCor = [this](const QColor& atual) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(atual, this);
    if (!c.isValid()) return std::nullopt;
    return c;
  };

  // The order of the tabs is part of the code: the widgets below are fetched by index, Validar
  // switches to 6 and AtualizarBotaoCadastrar works on 8. A tab inserted in the middle shifts
  // them.
  pgcEmpresa = new QTabWidget(corpo);
  for (const char* aba : {"Tecnologias", "Empresas", "Escala Padrão Pontos de Paradas", "Logotipo", "Datasul", "Macros",
                          "Preferências", "BUS", "Dispositivos Contratados"})
    pgcEmpresa->addTab(new QWidget(pgcEmpresa), aba);
  // Hidden and not removed, so the indexes of the later tabs stay as they are.
  pgcEmpresa->setTabVisible(2, false);
  g->addWidget(pgcEmpresa, linha++, 0, 1, 4);

  // Builds a grid over one of the lists' tables. The view is the model's parent, so it deletes the
  // model, and RecarregarGrades finds the view again through that parent. modelos_ holds plain
  // pointers in creation order.
  auto grade = [this](QWidget* pai, tabelas::Tabela& t) {
    auto* v = new QTableView(pai);
    modelos_.push_back(new ModeloTabela(t, v));
    v->setModel(modelos_.back());
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    return v;
  };
  // "Tecnologias"
  auto* tec = pgcEmpresa->widget(0);
  auto* gt = new QGridLayout(tec);
  btnLiberar = new QPushButton("<", tec);
  btnRemover = new QPushButton(">", tec);
  btnLiberarDispositivos = new QPushButton("Liberar Dispositivos", tec);
  btnLiberarFlags = new QPushButton("Liberar Flags", tec);
  gt->addWidget(grade(tec, *tecLiberadas_), 0, 0, 4, 1);
  gt->addWidget(btnLiberar, 0, 1);
  gt->addWidget(btnRemover, 1, 1);
  gt->addWidget(grade(tec, *tecDisponiveis_), 0, 2, 4, 1);
  gt->addWidget(btnLiberarDispositivos, 4, 0);
  gt->addWidget(btnLiberarFlags, 4, 2);
  connect(btnLiberar, &QPushButton::clicked, this, &TfrmEmpresaEdita::actLiberarExecute);
  connect(btnRemover, &QPushButton::clicked, this, &TfrmEmpresaEdita::actRemoverExecute);
  connect(btnLiberarDispositivos, &QPushButton::clicked, this, &TfrmEmpresaEdita::actCustomizarExecute);
  connect(btnLiberarFlags, &QPushButton::clicked, this, &TfrmEmpresaEdita::btnLiberarFlagsClick);
  // "Empresas"
  auto* emp = pgcEmpresa->widget(1);
  auto* ge = new QGridLayout(emp);
  btnInserirEmpresa = new QPushButton("<", emp);
  btnRemoverEmpresa = new QPushButton(">", emp);
  ge->addWidget(grade(emp, *autorizadas_), 0, 0, 2, 1);
  ge->addWidget(btnInserirEmpresa, 0, 1);
  ge->addWidget(btnRemoverEmpresa, 1, 1);
  ge->addWidget(grade(emp, *disponiveis_), 0, 2, 2, 1);
  connect(btnInserirEmpresa, &QPushButton::clicked, this, &TfrmEmpresaEdita::btnInserirClick);
  connect(btnRemoverEmpresa, &QPushButton::clicked, this, &TfrmEmpresaEdita::btnRemoverClick);
  // "Macros": the table aliases.
  auto* mac = pgcEmpresa->widget(5);
  auto* gm = new QGridLayout(mac);
  btnAdicionarAlias = new QPushButton("<", mac);
  btnRemoverAlias = new QPushButton(">", mac);
  gm->addWidget(grade(mac, *alias_), 0, 0, 2, 1);
  gm->addWidget(btnAdicionarAlias, 0, 1);
  gm->addWidget(btnRemoverAlias, 1, 1);
  gm->addWidget(grade(mac, *tabelas_), 0, 2, 2, 1);
  connect(btnAdicionarAlias, &QPushButton::clicked, this, &TfrmEmpresaEdita::btnAdicionarAliasClick);
  connect(btnRemoverAlias, &QPushButton::clicked, this, &TfrmEmpresaEdita::btnRemoverAliasClick);
  // "Dispositivos Contratados"
  auto* dc = pgcEmpresa->widget(8);
  auto* gd = new QGridLayout(dc);
  cbTipoDispositivo = new QComboBox(dc);
  spinQuantidade = new QSpinBox(dc);
  // Zero is allowed on purpose: for a type already contracted it means removal, as
  // btnCadastrarClick handles.
  spinQuantidade->setRange(0, 1000000);
  btnCadastrar = new QPushButton("Cadastrar", dc);
  gd->addWidget(new QLabel("Tipo Dispositivo", dc), 0, 0);
  gd->addWidget(cbTipoDispositivo, 0, 1);
  gd->addWidget(new QLabel("Quantidade", dc), 0, 2);
  gd->addWidget(spinQuantidade, 0, 3);
  gd->addWidget(btnCadastrar, 0, 4);
  gd->addWidget(grade(dc, *contratados_), 1, 0, 1, 5);
  connect(btnCadastrar, &QPushButton::clicked, this, &TfrmEmpresaEdita::btnCadastrarClick);
  connect(cbTipoDispositivo, &QComboBox::currentIndexChanged, this, [this] { AtualizarBotaoCadastrar(); });

  // "Escala Padrão Pontos de Paradas", hidden.
  auto* escala = new QGridLayout(pgcEmpresa->widget(2));
  escala->addWidget(grade(pgcEmpresa->widget(2), *escala_), 0, 0);

  // "Logotipo"
  auto* logo = new QGridLayout(pgcEmpresa->widget(3));
  imgLogo = new QLabel(pgcEmpresa->widget(3));
  // The height is fixed, and MostrarLogotipo derives the width from it to keep the picture's
  // proportions.
  imgLogo->setFixedHeight(100);
  imgLogo->setScaledContents(true);
  btnExcluirLogo = new QPushButton("Excluir Logotipo", pgcEmpresa->widget(3));
  logo->addWidget(imgLogo, 0, 0);
  logo->addWidget(btnExcluirLogo, 0, 1);
  connect(btnExcluirLogo, &QPushButton::clicked, this, &TfrmEmpresaEdita::btnExcluirLogoClick);

  // "Datasul"
  auto* ds = pgcEmpresa->widget(4);
  auto* gds = new QVBoxLayout(ds);
  chkUsarDatasul = new QCheckBox("Usar Sistema de Manutenção Datasul", ds);
  gds->addWidget(chkUsarDatasul);
  auto* integracao = new QGroupBox("Integração DataSul", ds);
  auto* gi = new QGridLayout(integracao);
  edtChaveDatasul = edit(integracao, "edtChaveDatasul");
  edtNamespaceDatasul = edit(integracao, "edtNamespaceDatasul");
  edtUsuarioDatasul = edit(integracao, "edtUsuarioDatasul");
  edtSenhaDatasul = edit(integracao, "edtSenhaDatasul");
  edtSenhaDatasul->setEchoMode(QLineEdit::Password);
  int li = 0;
  for (auto [rotulo, w] : std::initializer_list<std::pair<const char*, QLineEdit*>>{{"Chave", edtChaveDatasul},
                                                                                    {"Namespace", edtNamespaceDatasul},
                                                                                    {"Usuário", edtUsuarioDatasul},
                                                                                    {"Senha", edtSenhaDatasul}}) {
    gi->addWidget(new QLabel(rotulo, integracao), li, 0);
    gi->addWidget(w, li++, 1);
  }
  gds->addWidget(integracao);
  gds->addStretch();

  // "BUS"
  auto* bus = pgcEmpresa->widget(7);
  auto* gb = new QGridLayout(bus);
  QGroupBox* grupo = nullptr;
  QGridLayout* gg = nullptr;
  int ng = 0, lg = 0;
  for (const TAjusteBus& a : kAjustesBus) {
    // Compares with the box under construction, so a title that comes back after another group
    // would open a second box with the same name.
    if (!grupo || grupo->title() != QString(a.Grupo)) {
      grupo = new QGroupBox(a.Grupo, bus);
      gg = new QGridLayout(grupo);
      // Two boxes per row: the third group has ng = 2 and lands on row 1, column 0.
      gb->addWidget(grupo, ng / 2, ng % 2);
      ++ng;
      lg = 0;
    }
    gg->addWidget(new QLabel(a.Rotulo, grupo), lg, 0);
    if (a.Maximo == kHora) {
      auto* h = new QTimeEdit(grupo);
      h->setDisplayFormat("HH:mm:ss");
      h->setObjectName(a.Campo);
      // Times are not bound with Ligar. CarregarDados and actGravarExecute convert them by hand
      // through this list, while the numbers in NumerosBus are bound.
      HorasBus.emplace_back(a.Campo, h);
      gg->addWidget(h, lg, 1);
    } else {
      auto* n = new QSpinBox(grupo);
      n->setObjectName(a.Campo);
      n->setRange(a.Minimo, a.Maximo);
      n->setSingleStep(1);
      NumerosBus.emplace_back(a.Campo, n);
      gg->addWidget(n, lg, 1);
    }
    if (*a.Unidade) gg->addWidget(new QLabel(a.Unidade, grupo), lg, 2);
    ++lg;
  }
  // After the loop grupo, gg and lg still point at the last group, so the box goes under its final
  // setting.
  chkUsarChrome = new QCheckBox("Usar Navegador Chrome", grupo);
  gg->addWidget(chkUsarChrome, lg, 0, 1, 2);

  // "Preferências": the address search, compression levels, the mail server and the sensors.
  auto* pref = pgcEmpresa->widget(6);
  auto* gp = new QGridLayout(pref);
  for (int n = 0; n < 4; ++n) {
    spinNivel[n] = new QSpinBox(pref);
    spinNivel[n]->setObjectName(QString("spinNivel%1").arg(n + 1));
    spinNivel[n]->setRange(kMinimoNivel[n], 100);
    spinNivel[n]->setSingleStep(5);
    gp->addWidget(new QLabel(QString("Compressão do %1° Nível de Zoom").arg(n + 1), pref), n, 0);
    gp->addWidget(spinNivel[n], n, 1);
    gp->addWidget(new QLabel("metros", pref), n, 2);
    // The handler takes the level counted from 1. valueChanged also fires for changes made by
    // code, which is why spinNivelChange has its guard.
    connect(spinNivel[n], &QSpinBox::valueChanged, this, [this, n] { spinNivelChange(n + 1); });
  }
  edtServidorEmail = edit(pref, "edtServidorEmail");
  edtPortaEmail = edit(pref, "edtPortaEmail");
  edtUsuarioEmail = edit(pref, "edtUsuarioEmail");
  edtSenhaEmail = edit(pref, "edtSenhaEmail");
  edtSenhaEmail->setEchoMode(QLineEdit::Password);
  edtEmail = edit(pref, "edtEmail");
  edtEmailTeste = edit(pref, "edtEmailTeste");
  chkAutenticacao = new QCheckBox("Requer Autenticação", pref);
  chkSSL = new QCheckBox("Criptografada (SSL)", pref);
  btnTestarConexao = new QPushButton("Testar Conexão", pref);
  // Rows 0 to 3 belong to the four compression levels.
  int lp = 4;
  for (auto [rotulo, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
           {"Servidor Saída de Emails (SMTP)", edtServidorEmail},
           {"Porta (SMTP)", edtPortaEmail},
           {"Usuário", edtUsuarioEmail},
           {"Senha", edtSenhaEmail},
           {"Email Envio", edtEmail},
           {"Email para envio de teste de configuração", edtEmailTeste}}) {
    gp->addWidget(new QLabel(rotulo, pref), lp, 0);
    gp->addWidget(w, lp++, 1);
  }
  gp->addWidget(chkAutenticacao, lp, 0);
  gp->addWidget(chkSSL, lp++, 1);
  gp->addWidget(btnTestarConexao, lp, 0);
  connect(btnTestarConexao, &QPushButton::clicked, this, &TfrmEmpresaEdita::btnTestarConexaoClick);
  // User and password can be edited only when the server asks for a login. toggled fires on a
  // change of state alone, so CarregarDados sets the same condition itself after loading.
  auto autenticacao = [this] {
    edtUsuarioEmail->setEnabled(chkAutenticacao->isChecked());
    edtSenhaEmail->setEnabled(chkAutenticacao->isChecked());
  };
  connect(chkAutenticacao, &QCheckBox::toggled, this, autenticacao);

  auto* endereco = new QGroupBox("Pesquisar Endereço", pref);
  auto* gen = new QGridLayout(endereco);
  chkUsarPadrao = new QCheckBox("Usar cidade padrão", endereco);
  cmbEstados = new QComboBox(endereco);
  cmbEstados->setObjectName("cmbEstados");
  cmbCidades = new QComboBox(endereco);
  cmbCidades->setObjectName("cmbCidades");
  cmbEstados->setMinimumWidth(80);
  cmbCidades->setMinimumWidth(200);
  gen->addWidget(chkUsarPadrao, 0, 0, 1, 2);
  gen->addWidget(new QLabel("Estado", endereco), 1, 0);
  gen->addWidget(cmbEstados, 1, 1);
  gen->addWidget(new QLabel("Cidade", endereco), 2, 0);
  gen->addWidget(cmbCidades, 2, 1);
  // Sits to the right of the four compression rows, spanning them.
  gp->addWidget(endereco, 0, 3, 4, 1);
  // clicked comes from the user and not from setChecked, so CarregarDados calls the handler
  // itself.
  connect(chkUsarPadrao, &QCheckBox::clicked, this, &TfrmEmpresaEdita::chkUsarPadraoClick);
  // Unlike clicked, this signal also fires when code changes the combo; the filling methods block
  // it while they rebuild the items.
  connect(cmbPais, &QComboBox::currentIndexChanged, this, &TfrmEmpresaEdita::cmbPaisChange);
  connect(cmbEstados, &QComboBox::currentIndexChanged, this, &TfrmEmpresaEdita::cmbEstadosChange);

  auto* sensores = new QGroupBox("Rastreamento Geral", pref);
  auto* gs = new QHBoxLayout(sensores);
  for (int n = 0; n < 3; ++n) {
    auto* caixa = new QGroupBox(QString("Sensor %1").arg(n + 1), sensores);
    auto* gc = new QGridLayout(caixa);
    int k = 0;
    for (const char* rotulo : {"Texto da Coluna", "Texto Ativo", "Texto Inativo"}) {
      edtSensor[n][k] = edit(caixa, ("edt" + CampoSensor(n, k)).c_str());
      edtSensor[n][k]->setMaxLength(20);
      edtSensor[n][k]->setMinimumWidth(150);
      gc->addWidget(new QLabel(rotulo, caixa), k, 0);
      gc->addWidget(edtSensor[n][k], k, 1);
      ++k;
    }
    gs->addWidget(caixa);
  }
  // lp is still the row of the test button, so the sensors start one row below it.
  gp->addWidget(sensores, lp + 1, 0, 1, 4);

  // Goes in at the top of the base form's layout and takes the stretch, so what that layout
  // already holds stays below.
  if (auto* base = qobject_cast<QVBoxLayout*>(layout())) base->insertWidget(0, corpo, 1);

  edtCNPJ->setInputMask("99.999.999/9999-99");
  edtNumero->setMaxLength(6);
  edtPortaEmail->setMaxLength(6);
  edtUF->setMaxLength(2);
  edtApelido->setMaxLength(20);
  // eventFilter restricts the keys of these three edits.
  for (auto* e : {edtCNPJ, edtCEP, edtUF}) e->installEventFilter(this);
  // Upper-cases while typing. setText does not emit textEdited, so the handler does not call
  // itself, but it moves the cursor to the end, hence the saved position. Passwords, the Google
  // key and the Datasul fields are left out and keep their case.
  for (auto* e : {edtNome, edtRazaoSocial, edtRua, edtBairro, edtCEP, edtCidade, edtComplemento, edtUF, edtApelido,
                  edtServidorEmail, edtUsuarioEmail, edtEmail, edtEmailTeste})
    connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
      const int pos = e->cursorPosition();
      e->setText(t.toUpper());
      e->setCursorPosition(pos);
    });

  // Ligar ties a control to a column of the company's record. What needs a conversion is absent
  // from this list: the CNPJ, the times, the combos and the T/F boxes except chkVisivel.
  // CarregarDados reads those and actGravarExecute writes them.
  Ligar(edtNome, "DESCRICAO");
  Ligar(edtRazaoSocial, "RAZAOSOCIAL");
  Ligar(edtRua, "ENDERECO_RUA");
  Ligar(edtNumero, "ENDERECO_NUMERO");
  Ligar(edtBairro, "ENDERECO_BAIRRO");
  Ligar(edtCEP, "ENDERECO_CEP");
  Ligar(edtCidade, "ENDERECO_CIDADE");
  Ligar(edtComplemento, "ENDERECO_COMPLEMENTO");
  Ligar(edtUF, "ENDERECO_UF");
  Ligar(edtApelido, "APELIDO");
  Ligar(edtChaveGoogle, "CHAVEGOOGLE");
  Ligar(chkVisivel, "VISIBILIDADE");
  Ligar(edtServidorEmail, "SERVIDOR_EMAIL");
  Ligar(edtPortaEmail, "PORTA_EMAIL");
  Ligar(edtUsuarioEmail, "USUARIO_EMAIL");
  // The password edit starts empty (the stored one never reaches the client); left empty the
  // server keeps what it holds.
  Ligar(edtSenhaEmail, "SENHA_EMAIL");
  Ligar(edtEmail, "EMAIL");
  Ligar(edtChaveDatasul, "CHAVE_DATASUL");
  Ligar(edtNamespaceDatasul, "NAMESPACE_DATASUL");
  Ligar(edtUsuarioDatasul, "NOME_USUARIO_DATASUL");
  // Like the mail password: never fetched, an empty edit keeps the stored one.
  Ligar(edtSenhaDatasul, "SENHA_DATASUL");
  for (int n = 0; n < 3; ++n)
    for (int k = 0; k < 3; ++k) Ligar(edtSensor[n][k], CampoSensor(n, k));
  // Runs after the BUS tab is built, since that is what fills NumerosBus.
  for (auto& [campo, spin] : NumerosBus) Ligar(spin, campo);
}

TfrmEmpresaEdita::~TfrmEmpresaEdita() {
  // The grids' models read the lists' tables, which go before the views do: the views let go of
  // them first (the dialog's own hide would otherwise lay out their titles from freed tables).
  hide();
  for (auto* v : findChildren<QTableView*>()) v->setModel(nullptr);
}

// Loads in a fixed order: the company's record, the lists, the colours and logo, then country,
// state and city. The lists need the mode and code, and the cities depend on the state, which
// depends on the country.
void TfrmEmpresaEdita::CarregarDados() {
  auto& e = *qryEmpresas_;
  {
    TCursorEspera espera;
    e.Fechar();
    e.DefinirParametro("EMPRESA", Codigo);
    e.Abrir();
    // A new company starts as an inserted row with its defaults, so the code below reads them like
    // stored values.
    if (Modo == 0) {
      e.Acrescentar();
      e.DefinirValor("APAGADO", "F");
      e.DefinirValor("ATIVA", "T");
      e.DefinirValor("VISIBILIDADE", "T");
      e.DefinirValor("TIPOEMPRESA", "GR");
      // The new company is tied to the session's company as its instance.
      if (auto* m = Modulo()) e.DefinirValor("CODIGOINSTANCIA", m->CodigoEmpresa());
      for (int n = 0; n < 4; ++n) e.DefinirValor("COMPRESSAO_NIVEL" + std::to_string(n + 1), kPadraoNivel[n]);
      for (int n = 0; n < 3; ++n)
        for (int k = 0; k < 3; ++k) e.DefinirValor(CampoSensor(n, k), PadraoSensor(n, k).toStdString());
    } else if (Modo == 1 && !e.Vazia()) {
      e.Editar();
    }
    // Keeps spinNivelChange from adjusting the other levels while the four values are being set
    // one by one.
    ajustando_ = true;
    // There is a row to read when the table has one or when a row is being inserted; otherwise the
    // controls get their defaults.
    const bool comDados = !e.Vazia() || EmEdicao(e);
    // A null first level stands for all four: the others are then not read and the standard values
    // are shown.
    const bool nulo = !comDados || e.ValorCampo("COMPRESSAO_NIVEL1").Nulo();
    for (int n = 0; n < 4; ++n)
      spinNivel[n]->setValue(
          nulo ? kPadraoNivel[n]
               : static_cast<int>(e.ValorCampo("COMPRESSAO_NIVEL" + std::to_string(n + 1)).ComoInteiro()));
    ajustando_ = false;
    // The check box has no column of its own. A non-blank key means Google Maps is enabled, and it
    // also decides whether the initial map is shown.
    const QString chave = comDados ? Texto(e.ValorCampo("CHAVEGOOGLE")).trimmed() : QString();
    chkGoogle->setChecked(!chave.isEmpty());
    edtChaveGoogle->setEnabled(!chave.isEmpty());
    cmbMapaInicial->setVisible(!chave.isEmpty());
    lblMapaInicial->setVisible(!chave.isEmpty());
    const QString mapa = comDados ? Texto(e.ValorCampo("MAPA_INICIAL")) : QString();
    // Whatever is neither GOOGLE nor MAPLINK falls to Open Street Map, including an empty column.
    cmbMapaInicial->setCurrentIndex(mapa == "GOOGLE" ? 0 : mapa == "MAPLINK" ? 1 : 2);
    const QString tipo = comDados ? Texto(e.ValorCampo("TIPOEMPRESA")) : QString();
    // Codes other than GR and RS show as Cliente, among them CL and an empty value.
    cmbTipo->setCurrentIndex(tipo == "GR" ? 0 : tipo == "RS" ? 1 : 2);
    if (comDados) {
      chkAutenticacao->setChecked(Texto(e.ValorCampo("AUTENTICACAO_EMAIL")) == "T");
      chkSSL->setChecked(Texto(e.ValorCampo("SSL")) == "T");
      chkUsarDatasul->setChecked(Texto(e.ValorCampo("USAR_DATASUL")) == "T");
      chkUsarChrome->setChecked(Texto(e.ValorCampo("USAR_CHROME")) == "T");
      // Fills the controls tied with Ligar; the lines around it load those that are not.
      ExibirCampos();
      edtCNPJ->setText(Texto(e.ValorCampo("CNPJ")));
      for (auto& [campo, hora] : HorasBus) hora->setTime(HoraDoDia(e.ValorCampo(campo)));
    }
    if (Modo == 0 || Modo == 1) edtRazaoSocial->setFocus();
  }
  AbrirListas();
  DesenharCores();
  // The logo.
  if (!e.Vazia() && !e.ValorCampo("LOGOTIPO_FORMATO").Nulo())
    MostrarLogotipo(QByteArray::fromStdString(e.ValorCampo("LOGOTIPO").ComoTexto()));
  else {
    imgLogo->hide();
    btnExcluirLogo->hide();
  }
  // A view-only record also locks the controls whose click would change the record directly.
  if (Modo == 2)
    for (QWidget* w : std::initializer_list<QWidget*>{btnExcluirLogo, edtChaveGoogle, chkGoogle}) w->setEnabled(false);
  // The countries, states and cities; the company's country, and its default city with that
  // city's state.
  for (auto* t : {qryPais_.get(), qryEstados_.get(), qryCidades_.get()}) {
    t->Fechar();
    t->Abrir();
  }
  auto& p = *qryPais_;
  {
    // clear and addItem would fire the change handler during the filling. It is held back here and
    // run once afterwards.
    const QSignalBlocker bloqueio(cmbPais);
    cmbPais->clear();
    // The blank first item carries code 0, which Validar reads as no country chosen.
    cmbPais->addItem(QString(), 0);
    for (p.Primeiro(); !p.Eof(); p.Proximo())
      cmbPais->addItem(Texto(p.ValorCampo("DESCRICAO")), static_cast<int>(p.ValorCampo("CODIGO").ComoInteiro()));
    const int pais = !e.Vazia() || EmEdicao(e) ? static_cast<int>(e.ValorCampo("CODIGOPAIS").ComoInteiro()) : 0;
    // An unknown code gives -1 from findData, which becomes the blank item.
    cmbPais->setCurrentIndex(std::max(0, cmbPais->findData(pais)));
  }
  cmbPaisChange();
  // Unticked before the search, so a company without a default city ends with both combos empty.
  chkUsarPadrao->setChecked(false);
  const int cidade = !e.Vazia() || EmEdicao(e) ? static_cast<int>(e.ValorCampo("CIDADE_PADRAO").ComoInteiro()) : 0;
  // A successful search leaves the table on the city's row, from which the next line reads its
  // state.
  if (cidade != 0 && qryCidades_->Localizar("CODIGO", {Valor(cidade)})) {
    const int estado = static_cast<int>(qryCidades_->ValorCampo("CODIGOESTADO").ComoInteiro());
    // The order of these three lines matters. PreencherCidades fills nothing while the box is
    // unticked, and choosing the state is what loads the cities through the combo's signal; only
    // then can the city be found.
    chkUsarPadrao->setChecked(true);
    cmbEstados->setCurrentIndex(cmbEstados->findData(estado));
    cmbCidades->setCurrentIndex(cmbCidades->findData(cidade));
  }
  chkUsarPadraoClick();
  edtUsuarioEmail->setEnabled(chkAutenticacao->isChecked());
  edtSenhaEmail->setEnabled(chkAutenticacao->isChecked());
}

// Keeps the four levels from decreasing as the level rises. With 5, 10, 25, 50, setting level 1 to
// 30 gives 30, 30, 30, 50. Setting level 4 to 15 instead gives 5, 10, 15, 15.
void TfrmEmpresaEdita::spinNivelChange(int n) {
  if (ajustando_ || n < 1 || n > 4) return;
  // The setValue calls below fire this same handler; the flag makes those inner calls return at
  // once.
  ajustando_ = true;
  const int i = n - 1;
  const int v = spinNivel[i]->value();
  // Raising a level lifts the ones above it; lowering it pulls the ones below down.
  for (int k = i + 1; k < 4; ++k)
    if (spinNivel[k]->value() < v) spinNivel[k]->setValue(v);
  for (int k = i - 1; k >= 0; --k)
    if (spinNivel[k]->value() > v) spinNivel[k]->setValue(std::max(v, kMinimoNivel[k]));
  ajustando_ = false;
}

void TfrmEmpresaEdita::MostrarLogotipo(const QByteArray& bytes) {
  QPixmap figura;
  figura.loadFromData(bytes);
  // Scales to the label's height: a picture of 300 x 150 in a height of 100 gets a width of 200.
  // The test avoids a division by zero when the bytes do not decode to an image.
  if (figura.height() > 0) imgLogo->setFixedWidth(imgLogo->height() * figura.width() / figura.height());
  imgLogo->setPixmap(figura);
  imgLogo->show();
  btnExcluirLogo->show();
}

bool TfrmEmpresaEdita::CarregarLogotipo(const QString& arquivo) {
  // Lower-cased so that "Logo.JPG" is accepted. The decision rests on the file's name and not on
  // its content.
  const QString extensao = "." + QFileInfo(arquivo).suffix().toLower();
  if (extensao != ".jpg" && extensao != ".jpeg" && extensao != ".bmp") {
    Mensagem("Apenas imagens JPG e BMP são aceitas", this);
    return false;
  }
  QFile f(arquivo);
  const int64_t tamanho = f.open(QIODevice::ReadOnly) ? f.size() : -1;
  // The size is checked before the file is read, so an oversized one is not loaded into memory.
  if (tamanho > kTamanhoMaximoLogo) {
    Mensagem("O tamanho máximo permitido para o logotipo é de 100kb", this);
    return false;
  }
  const QByteArray bytes = tamanho >= 0 ? f.readAll() : QByteArray();
  MostrarLogotipo(bytes);
  auto& e = *qryEmpresas_;
  if (!EmEdicao(e)) e.Editar();
  // The picture goes into the record being edited; it reaches the database with the company's
  // save.
  e.DefinirValor("LOGOTIPO", Valor(bytes.toStdString()));
  // Both .jpg and .jpeg are stored as JPG. A non-null format is what CarregarDados takes as proof
  // that there is a logo, so the two columns must change together.
  e.DefinirValor("LOGOTIPO_FORMATO", extensao == ".bmp" ? "BMP" : "JPG");
  return true;
}

void TfrmEmpresaEdita::btnExcluirLogoClick() {
  auto& e = *qryEmpresas_;
  if (!EmEdicao(e)) e.Editar();
  // Clears picture and format together, for the same reason they are set together. The removal is
  // kept when the company is saved.
  e.DefinirValor("LOGOTIPO", Valor());
  e.DefinirValor("LOGOTIPO_FORMATO", Valor());
  imgLogo->clear();
  imgLogo->hide();
  btnExcluirLogo->hide();
}

// Stops at the first rule broken, shows its message, moves the focus to the control and returns
// false. It reads the controls and changes no field, so btnInserirClick can run it too before
// writing a new company.
bool TfrmEmpresaEdita::Validar() {
  auto falhar = [this](const QString& texto, QWidget* foco) {
    Mensagem(texto, this);
    if (foco) foco->setFocus();
    return false;
  };
  const QString nome = edtNome->text().trimmed();
  if (nome.isEmpty()) return falhar("O campo \"Nome\" deve ser preenchido", edtNome);
  // Unique among the undeleted companies of every instance: the name, the corporate name and the
  // nickname (what a user types at login), each told apart by its own message.
  tabelas::Tabela dup("Empresas.VerificarDuplicidade", Fonte());
  dup.DefinirParametro("NOME", nome.toStdString());
  dup.DefinirParametro("RAZAOSOCIAL", edtRazaoSocial->text().trimmed().toStdString());
  dup.DefinirParametro("APELIDO", edtApelido->text().trimmed().toStdString());
  // Zero for a new company; otherwise its own code, so that its stored names do not count as
  // duplicates.
  dup.DefinirParametro("CODIGO", Modo == 0 ? 0 : Codigo);
  dup.Abrir();
  // A query that returns no row counts as zero duplicates.
  auto conta = [&](const char* c) { return dup.Vazia() ? 0 : dup.ValorCampo(c).ComoInteiro(); };
  if (conta("NOMES") > 0)
    return falhar("Já existe um cadastro com o \"Nome\" informado! Por favor use um nome diferente.", edtNome);
  // The corporate name is optional, so an empty one is not compared.
  if (!edtRazaoSocial->text().trimmed().isEmpty() && conta("RAZOES") > 0)
    return falhar("Já existe uma Empresa com a Razão Social informada! Por favor altere a Razão Social.",
                  edtRazaoSocial);
  if (!edtApelido->text().trimmed().isEmpty() && conta("APELIDOS") > 0)
    return falhar("Já existe uma Empresa com o Apelido informado! Por favor altere o Apelido.", edtApelido);
  if (edtApelido->text().trimmed().isEmpty()) return falhar("O campo \"Apelido\" deve ser preenchido!", edtApelido);
  // An edit left with just the mask's punctuation cleans down to empty, which ValidarCNPJ accepts:
  // the CNPJ is optional.
  if (!ValidarCNPJ(edtCNPJ->text().toStdString())) return falhar("CNPJ informado não é valido", edtCNPJ);
  if (cmbPais->currentData().toInt() == 0) return falhar("O preenchimento do campo \"País\" é obrigatório.", cmbPais);
  if (chkUsarPadrao->isChecked() && (cmbEstados->currentIndex() < 0 || cmbCidades->currentIndex() < 0)) {
    // Brings the preferences tab forward first, so that the combo receiving the focus is visible.
    pgcEmpresa->setCurrentIndex(6);
    if (cmbEstados->currentIndex() < 0)
      return falhar("Após marcada a opção \"Usar Cidade Padrão\" o preenchimento do campo Estado é obrigatório.",
                    cmbEstados);
    return falhar("Após marcada a opção \"Usar Cidade Padrão\" o preenchimento do campo Cidade é obrigatório.",
                  cmbCidades);
  }
  if (ApelidoEmUso(edtApelido->text(), Modo == 0 ? 0 : Codigo))
    return falhar("Apelido já cadastrado para outra empresa!", edtApelido);
  return true;
}

// Copies into the record what the bindings do not cover, validates, lets the base class save, and
// sends the lists only after that save succeeded. A return before the base call leaves the record
// open with the user's values in it.
void TfrmEmpresaEdita::actGravarExecute() {
  auto& e = *qryEmpresas_;
  // Taking the focus from the edit being typed in makes it emit editingFinished before its value
  // is needed.
  focusNextChild();
  if (!EmEdicao(e)) e.Editar();
  // With no item selected the index is -1, which the clamp turns into 0 and so into GR.
  e.DefinirValor("TIPOEMPRESA", kTipos[std::clamp(cmbTipo->currentIndex(), 0, 2)][1]);
  for (int n = 0; n < 4; ++n) e.DefinirValor("COMPRESSAO_NIVEL" + std::to_string(n + 1), spinNivel[n]->value());
  if (!Validar()) return;
  // The mask leaves its punctuation in an empty edit: no digit typed, no CNPJ.
  const QString cnpj = edtCNPJ->text();
  bool temDigito = false;
  for (QChar c : cnpj) temDigito = temDigito || c.isDigit();
  e.DefinirValor("CNPJ", temDigito ? Valor(cnpj.toStdString()) : Valor());
  e.DefinirValor("SSL", chkSSL->isChecked() ? "T" : "F");
  e.DefinirValor("AUTENTICACAO_EMAIL", chkAutenticacao->isChecked() ? "T" : "F");
  e.DefinirValor("CODIGOPAIS", cmbPais->currentData().toInt());
  // The column takes ten characters of the name: "Open Street Map" is stored as "OPEN STREE". It
  // loads correctly because CarregarDados treats anything but GOOGLE and MAPLINK as that map.
  e.DefinirValor("MAPA_INICIAL", cmbMapaInicial->currentText().toUpper().left(10).toStdString());
  e.DefinirValor("USAR_DATASUL", chkUsarDatasul->isChecked() ? "T" : "F");
  e.DefinirValor("USAR_CHROME", chkUsarChrome->isChecked() ? "T" : "F");
  // Zero means no default city, and CarregarDados skips the search for it.
  e.DefinirValor("CIDADE_PADRAO",
                 chkUsarPadrao->isChecked() && cmbCidades->currentIndex() >= 0 ? cmbCidades->currentData().toInt() : 0);
  // An emptied sensor text goes back to its default, in the edit and in the record alike, so the
  // screen matches what is stored.
  for (int n = 0; n < 3; ++n)
    for (int k = 0; k < 3; ++k)
      if (edtSensor[n][k]->text().isEmpty()) {
        edtSensor[n][k]->setText(PadraoSensor(n, k));
        e.DefinirValor(CampoSensor(n, k), PadraoSensor(n, k).toStdString());
      }
  // A time left at zero on a setting never stored stays unset.
  for (auto& [campo, hora] : HorasBus)
    if (!e.ValorCampo(campo).Nulo() || hora->time() != QTime(0, 0)) e.DefinirValor(campo, FracaoDoDia(hora->time()));
  const QString chave = edtChaveGoogle->text().trimmed();
  if (chkGoogle->isChecked() && chave.isEmpty()) {
    Mensagem("Para habilitar o Google Maps é necessário informar a chave do Google Maps.", this);
    edtChaveGoogle->setFocus();
    return;
  }
  TfrmFormSkinEdit::actGravarExecute();
  // The base class reports through Salvou whether the record was written. Without this return the
  // lists would be sent for a company that was not saved.
  if (!Salvou) return;
  // Comes after the company's own save because the new rows need its code.
  AplicarListas();
  auto* m = Modulo();
  if (!m) return;
  m->ServidorDB().AtualizarPermissoesAdmin(edtApelido->text().trimmed().toStdString());
  m->NotificarAtualizarEmails();
  // The session's own values follow only its own company, and only now that the save went through.
  if (Codigo != m->CodigoEmpresa()) return;
  // The texts handed to the session get the same defaults as the edits, so none of them is empty.
  std::string sensores[3][3];
  for (int n = 0; n < 3; ++n)
    for (int k = 0; k < 3; ++k) {
      const std::string v = e.ValorCampo(CampoSensor(n, k)).ComoTexto();
      sensores[n][k] = v.empty() ? PadraoSensor(n, k).toStdString() : v;
    }
  m->DefinirValoresEmpresa(e.ValorCampo("ALARMENIVELALTO").ComoTexto(), e.ValorCampo("ALARMENIVELMEDIO").ComoTexto(),
                           e.ValorCampo("ALARMENIVELBAIXO").ComoTexto(), chave.toStdString(),
                           cmbPais->currentText().toUpper().toStdString(), sensores);
  m->SetAcessoDatasul(chkUsarDatasul->isChecked());
}

// Tests the values now on the screen, saved or not. The method that connects is recorded in
// METODO_SSL before the message is sent, so a failed send still leaves it in the record.
void TfrmEmpresaEdita::btnTestarConexaoClick() {
  if (edtEmailTeste->text().trimmed().isEmpty()) {
    Mensagem("O campo \"e-mail de teste\" precisa ser preenchido.", this);
    edtEmailTeste->setFocus();
    return;
  }
  TCursorEspera espera;
  TConfigTesteEmail c;
  c.Servidor = edtServidorEmail->text().toStdString();
  c.Porta = edtPortaEmail->text().toStdString();
  c.Autenticacao = chkAutenticacao->isChecked();
  c.Usuario = edtUsuarioEmail->text().toStdString();
  // The password typed in the edit, never the stored one (which the client does not hold).
  c.Senha = edtSenhaEmail->text().toStdString();
  c.Criptografada = chkSSL->isChecked();
  c.ArquivoCA = ArquivoCA;
  // One object serves both steps: the connection found by TestarMetodosSSL lives inside it and
  // EnviarEmail sends over it.
  TTesteEmail teste;
  const std::string metodo = teste.TestarMetodosSSL(c);
  if (metodo.empty()) {
    Mensagem("Falha na Conexão - Servidor SMTP", this);
    return;
  }
  auto& e = *qryEmpresas_;
  if (!EmEdicao(e)) e.Editar();
  e.DefinirValor("METODO_SSL", metodo);
  e.Gravar();
  std::string erro;
  if (teste.EnviarEmail(edtEmail->text().toStdString(), edtEmailTeste->text().toStdString(), erro))
    Mensagem("E-mail enviado com Sucesso.", this);
  else
    MensagemFmt("%s - %s", {"Falha no Envio!", QString::fromStdString(erro)}, this);
}

// Returning true swallows the key, and other events go on to the base class. The filter sees key
// presses, so text that arrives by pasting with the mouse does not pass through these tests.
bool TfrmEmpresaEdita::eventFilter(QObject* alvo, QEvent* ev) {
  if ((alvo == edtCNPJ || alvo == edtCEP || alvo == edtUF) && ev->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(ev);
    const QString t = k->text();
    if (alvo == edtUF) {
      // Only the letters A-Z, a-z and backspace.
      if (k->key() == Qt::Key_Backspace) return TfrmFormSkinEdit::eventFilter(alvo, ev);
      // Keys without printable text, such as Tab or the arrows, pass. The limit of 128 rejects
      // accented letters, which isLetter alone would accept.
      if (!t.isEmpty() && t.at(0).isPrint() && !(t.at(0).unicode() < 128 && t.at(0).isLetter())) return true;
    } else {
      // Digits only; backspace is discarded too.
      if (k->key() == Qt::Key_Backspace) return true;
      if (!t.isEmpty() && t.at(0).isPrint() && !(t.at(0).unicode() < 128 && t.at(0).isDigit())) return true;
    }
  }
  return TfrmFormSkinEdit::eventFilter(alvo, ev);
}

// Opens the lists for this company, with code 0 for a new one. It runs after the record is loaded
// and ends by refreshing the grids and buttons, because the tables do not notify their views.
void TfrmEmpresaEdita::AbrirListas() {
  const int empresa = Modo == 0 ? 0 : Codigo;
  for (auto* t :
       {tecDisponiveis_.get(), tecLiberadas_.get(), empresasTecnologias_.get(), empresasTipos_.get(),
        autorizadas_.get(), disponiveis_.get(), dispLiberados_.get(), contratados_.get(), utilizados_.get()}) {
    t->Fechar();
    t->DefinirParametro("EMPRESA", empresa);
    t->Abrir();
  }
  // The stop-point scale; a new company starts from the session's company's.
  escala_->Fechar();
  escala_->DefinirParametro("EMPRESA", empresa);
  escala_->Abrir();
  if (Modo == 0) {
    escalaPadrao_->Fechar();
    escalaPadrao_->Abrir();
    // Copies the standard ranges as new rows without a company code, which AplicarListas fills in.
    for (escalaPadrao_->Primeiro(); !escalaPadrao_->Eof(); escalaPadrao_->Proximo()) {
      escala_->Acrescentar();
      for (const char* campo : {"DISTANCIA_MINIMA", "DISTANCIA_MAXIMA", "INTERVALO"})
        escala_->DefinirValor(campo, escalaPadrao_->ValorCampo(campo));
      escala_->Gravar();
    }
    escalaPadrao_->Fechar();
  }
  escala_->Primeiro();
  // The company's own flags; a company not stored yet has none (0 would name every company).
  flagsEmpresas_->Fechar();
  flagsEmpresas_->DefinirParametro("CODIGO_EMPRESA", empresa == 0 ? -1 : empresa);
  flagsEmpresas_->Abrir();
  // The tables that already have an alias leave the list of those that can get one.
  tabelas_->Fechar();
  tabelas_->Abrir();
  alias_->Fechar();
  alias_->DefinirParametro("CODIGO_EMPRESA", empresa);
  alias_->Abrir();
  // The removal affects the list on the screen: tabelas_ is not among the tables AplicarListas
  // sends. The same holds for the lists of available and released technologies and of available
  // companies.
  for (alias_->Primeiro(); !alias_->Eof(); alias_->Proximo())
    if (tabelas_->Localizar("NOME_TABELA", {alias_->ValorCampo("TABELA")})) tabelas_->Excluir();
  tabelas_->Primeiro();
  alias_->Primeiro();
  cbTipoDispositivo->clear();
  auto& l = *dispLiberados_;
  for (l.Primeiro(); !l.Eof(); l.Proximo())
    cbTipoDispositivo->addItem(Texto(l.ValorCampo("DESCRICAO")),
                               static_cast<int>(l.ValorCampo("CODIGOTIPODISPOSITIVO").ComoInteiro()));
  // Adding the first item to an empty combo selects it; this undoes that, so the user has to
  // choose a type.
  cbTipoDispositivo->setCurrentIndex(-1);
  RecarregarGrades();
  AtualizarBotoesTecnologias();
}

void TfrmEmpresaEdita::RecarregarGrades() {
  // The grids learn of what the lists' tables opened, gained or lost only when told.
  // Their columns are those the catalogue shows: the codes stay hidden.
  for (ModeloTabela* m : modelos_) {
    m->Recarregar();
    if (auto* v = qobject_cast<QTableView*>(m->QObject::parent())) m->ConfigurarColunas(*v);
  }
}

void TfrmEmpresaEdita::AtualizarBotoesTecnologias() {
  // The device, flag and remove buttons act on the current released technology, so they need at
  // least one.
  const bool liberadas = tecLiberadas_->Ativa() && !tecLiberadas_->Vazia();
  btnLiberarDispositivos->setEnabled(liberadas);
  btnLiberarFlags->setEnabled(liberadas);
  btnRemover->setEnabled(liberadas);
  btnLiberar->setEnabled(tecDisponiveis_->Ativa() && !tecDisponiveis_->Vazia());
}

// Moves the current row between the two visible lists and mirrors the change in
// empresasTecnologias_, the link table that the save sends. The visible lists themselves are not
// sent.
void TfrmEmpresaEdita::MoverTecnologia(bool liberar) {
  auto& origem = liberar ? *tecDisponiveis_ : *tecLiberadas_;
  auto& destino = liberar ? *tecLiberadas_ : *tecDisponiveis_;
  if (!origem.Ativa() || !destino.Ativa() || origem.Vazia()) return;
  // Taken as a copy, because the row it comes from is deleted further down.
  const Valor codigo = origem.ValorCampo("CODIGO");
  destino.Acrescentar();
  destino.DefinirValor("CODIGO", codigo);
  destino.DefinirValor("DESCRICAO", origem.ValorCampo("DESCRICAO"));
  destino.Gravar();
  auto& et = *empresasTecnologias_;
  if (liberar) {
    et.Acrescentar();
    // A new company has no code to write yet; the column stays null until AplicarListas stamps it.
    if (Modo != 0) et.DefinirValor("CODIGOEMPRESA", Codigo);
    et.DefinirValor("CODIGOTECNOLOGIA", codigo);
    et.Gravar();
  } else if (et.Localizar("CODIGOTECNOLOGIA", {codigo})) {
    et.Excluir();
  }
  // Deleted last, since the description and code are read from this row.
  origem.Excluir();
  RecarregarGrades();
  AtualizarBotoesTecnologias();
}

// For a new company the row is first posted to the client's table, which needs a name and a free
// nickname. Nothing is sent to the server by this method, unlike btnInserirClick.
void TfrmEmpresaEdita::actLiberarExecute() {
  auto& e = *qryEmpresas_;
  if (e.Estado() == tabelas::EstadoTabela::Insercao) {
    auto falhar = [this](const QString& texto, QWidget* foco) {
      Mensagem(texto, this);
      foco->setFocus();
    };
    if (edtNome->text().trimmed().isEmpty()) return falhar("O campo \"Nome\" deve ser preenchido", edtNome);
    if (edtApelido->text().trimmed().isEmpty()) return falhar("O campo \"Apelido\" deve ser preenchido!", edtApelido);
    if (ApelidoEmUso(edtApelido->text(), 0)) return falhar("Apelido já cadastrado para outra empresa!", edtApelido);
    e.DefinirValor("SSL", chkSSL->isChecked() ? "T" : "F");
    e.DefinirValor("AUTENTICACAO_EMAIL", chkAutenticacao->isChecked() ? "T" : "F");
    e.Gravar();
    // Back to editing so the user can go on. The state is no longer insertion, so a second release
    // skips this block.
    e.Editar();
  }
  MoverTecnologia(true);
}

// Enabling asks the user to accept the responsibility for the Google contract; refusing unticks
// the box again. Disabling clears the key from the record without a question.
void TfrmEmpresaEdita::chkGoogleClick() {
  auto mostrarMapa = [this](bool mostrar) {
    // Either way the initial map goes back to the first item, Google.
    cmbMapaInicial->setCurrentIndex(0);
    cmbMapaInicial->setVisible(mostrar);
    lblMapaInicial->setVisible(mostrar);
  };
  if (chkGoogle->isChecked()) {
    if (Confirmar("Atenção! Ao habilitar o Google Maps a empresa está se responsabilizando em contratar o Google "
                  "Maps para uso corporativo.",
                  this) == 1) {
      mostrarMapa(true);
      edtChaveGoogle->setEnabled(true);
      edtChaveGoogle->setFocus();
    } else {
      const QSignalBlocker bloqueio(chkGoogle);
      chkGoogle->setChecked(false);
      mostrarMapa(false);
    }
    return;
  }
  // Unticked: the company has no Google key any more.
  auto& e = *qryEmpresas_;
  if (!EmEdicao(e)) e.Editar();
  e.DefinirValor("CHAVEGOOGLE", Valor());
  e.Gravar();
  edtChaveGoogle->clear();
  edtChaveGoogle->setEnabled(false);
  mostrarMapa(false);
}

// Lists the states of the chosen country, or of all countries when none is chosen. The combo ends
// with no selection.
void TfrmEmpresaEdita::PreencherEstados() {
  const QSignalBlocker bloqueio(cmbEstados);
  cmbEstados->clear();
  const int pais = cmbPais->currentData().toInt();
  auto& t = *qryEstados_;
  if (!t.Ativa()) return;
  // Column positions are looked up once and not for each row.
  const int iCodigo = t.IndiceCampo("CODIGO"), iUF = t.IndiceCampo("UF"), iPais = t.IndiceCampo("CODIGOPAIS");
  // Rows are numbered from 1.
  for (int n = 1; n <= t.QuantidadeRegistros(); ++n) {
    if (pais != 0 && t.ValorNaLinha(n, iPais).ComoInteiro() != pais) continue;
    cmbEstados->addItem(Texto(t.ValorNaLinha(n, iUF)), static_cast<int>(t.ValorNaLinha(n, iCodigo).ComoInteiro()));
  }
  // The blocker is still active, so this does not reach cmbEstadosChange; cmbPaisChange calls it
  // explicitly.
  cmbEstados->setCurrentIndex(-1);
}

void TfrmEmpresaEdita::PreencherCidades() {
  const QSignalBlocker bloqueio(cmbCidades);
  cmbCidades->clear();
  const int estado = cmbEstados->currentIndex() < 0 ? 0 : cmbEstados->currentData().toInt();
  auto& t = *qryCidades_;
  // Without a state, or with the default city turned off, the list stays empty. chkUsarPadraoClick
  // relies on that when it tests the count.
  if (estado == 0 || !chkUsarPadrao->isChecked() || !t.Ativa()) return;
  const int iCodigo = t.IndiceCampo("CODIGO"), iEstado = t.IndiceCampo("CODIGOESTADO"),
            iDescricao = t.IndiceCampo("DESCRICAO");
  for (int n = 1; n <= t.QuantidadeRegistros(); ++n)
    if (t.ValorNaLinha(n, iEstado).ComoInteiro() == estado)
      cmbCidades->addItem(Texto(t.ValorNaLinha(n, iDescricao)),
                          static_cast<int>(t.ValorNaLinha(n, iCodigo).ComoInteiro()));
  cmbCidades->setCurrentIndex(-1);
}

// The cities have to be rebuilt after the states, because the selected state was just cleared.
void TfrmEmpresaEdita::cmbPaisChange() {
  PreencherEstados();
  cmbEstadosChange();
}

void TfrmEmpresaEdita::cmbEstadosChange() { PreencherCidades(); }

void TfrmEmpresaEdita::chkUsarPadraoClick() {
  // The states are chosen by country, so the box cannot stay ticked without one.
  if (chkUsarPadrao->isChecked() && cmbPais->currentData().toInt() == 0) {
    chkUsarPadrao->setChecked(false);
    Mensagem("Para utilizar a opção \"Usar Cidade Padrão\" é necessário primeiramente preencher o campo \"País\".",
             this);
    cmbPais->setFocus();
    return;
  }
  const bool usar = chkUsarPadrao->isChecked();
  // In view mode the combos stay disabled even when a default city is shown.
  cmbEstados->setEnabled(usar && Modo != 2);
  cmbCidades->setEnabled(usar && Modo != 2);
  if (!usar) {
    // Clearing the state fires its handler, which also empties the cities now that the box is
    // unticked.
    cmbEstados->setCurrentIndex(-1);
    cmbCidades->setCurrentIndex(-1);
  }
  // Ticked with a state already chosen: its cities (a city already chosen stays).
  if (usar && cmbCidades->count() == 0) PreencherCidades();
}

// Looks for the colour in the company's record, then in the logged user's settings, and falls back
// to black when neither gives a readable text. The level is 0 for high, 1 for medium and 2 for
// low.
QColor TfrmEmpresaEdita::CorAlarme(int nivel) const {
  const auto& e = *qryEmpresas_;
  std::string texto;
  if (e.Ativa() && (!e.Vazia() || EmEdicao(e))) texto = Texto(e.ValorCampo(kCamposAlarme[nivel])).toStdString();
  if (texto.empty()) {
    const auto* dm = Modulo();
    const auto* u = dm ? dm->UsuarioLogado() : nullptr;
    if (u) texto = nivel == 0 ? u->AlarmeNivelAlto : nivel == 1 ? u->AlarmeNivelMedio : u->AlarmeNivelBaixo;
  }
  const auto v = ValorDoTextoCor(texto);
  return v ? CorDoValorCor(*v) : QColor(Qt::black);
}

void TfrmEmpresaEdita::DesenharCores() {
  for (int n = 0; n < 3; ++n) {
    QPixmap amostra(imgAlarme[n]->size());
    // A new pixmap has undefined content, so the corners around the circle must be cleared.
    amostra.fill(Qt::transparent);
    QPainter pintor(&amostra);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(CorAlarme(n));
    pintor.setBrush(CorAlarme(n));
    // One pixel less in width and height, so that the outline fits inside the 20 x 20 sample.
    pintor.drawEllipse(amostra.rect().adjusted(0, 0, -1, -1));
    // The painter must finish before the pixmap it draws on is handed to the label.
    pintor.end();
    imgAlarme[n]->setPixmap(amostra);
  }
}

void TfrmEmpresaEdita::EscolherCorAlarme(int nivel) {
  auto& e = *qryEmpresas_;
  if (!e.Ativa() || (e.Vazia() && !EmEdicao(e))) return;
  // Editing starts before the question, so a cancelled choice leaves the record open but
  // unchanged.
  if (!EmEdicao(e)) e.Editar();
  const std::optional<QColor> cor = EscolherCor ? EscolherCor(CorAlarme(nivel)) : std::nullopt;
  if (!cor || !cor->isValid()) return;
  // Stored as the text form that CorAlarme parses back, so redrawing picks up the new colour at
  // once.
  e.DefinirValor(kCamposAlarme[nivel], TextoDoValorCor(ValorCorDe(*cor)));
  DesenharCores();
}

// Shows the device types of the current released technology, marking those the company already
// has. The dialog writes straight into empresasTipos_, so closing it by any means keeps the
// changes until the company is saved or abandoned.
void TfrmEmpresaEdita::actCustomizarExecute() {
  if (!tecLiberadas_->Ativa() || tecLiberadas_->Vazia()) return;
  auto& tipos = *tiposTecnologia_;
  tipos.Fechar();
  tipos.DefinirParametro("CODIGOTECNOLOGIA", tecLiberadas_->ValorCampo("CODIGO"));
  tipos.Abrir();
  TfrmEmpresasDispositivos d(this);
  QTreeWidgetItem* raiz = d.AdicionarTecnologia(Texto(tecLiberadas_->ValorCampo("DESCRICAO")));
  for (tipos.Primeiro(); !tipos.Eof(); tipos.Proximo()) {
    TfrmEmpresasDispositivos::TTipoDispositivo t;
    t.Codigo = static_cast<int>(tipos.ValorCampo("CODIGO").ComoInteiro());
    t.Tabela = empresasTipos_.get();
    // Found in the company's list means released; the result becomes the node's initial state.
    t.Ativo = empresasTipos_->Localizar("CODIGOTIPODISPOSITIVO", {Valor(t.Codigo)});
    t.CodigoEmpresa = Modo == 0 ? 0 : Codigo;
    d.AdicionarTipo(raiz, Texto(tipos.ValorCampo("DESCRICAO")), t);
  }
  raiz->setExpanded(true);
  d.exec();
  tipos.Fechar();
}

void TfrmEmpresaEdita::btnLiberarFlagsClick() {
  if (!tecLiberadas_->Ativa() || tecLiberadas_->Vazia()) return;
  // Owned by this editor, the flag screen is in its company mode.
  TfrmFlags f(this, flagsEmpresas_.get());
  f.DescricaoTecnologia = Texto(tecLiberadas_->ValorCampo("DESCRICAO"));
  f.CodigoTecnologia = static_cast<int>(tecLiberadas_->ValorCampo("CODIGO").ComoInteiro());
  f.CodigoEmpresa = Modo == 0 ? 0 : Codigo;
  f.CodigoVinculo = f.CodigoEmpresa;
  f.exec();
}

// The two tables name the same company differently. In disponiveis_ the client is CODIGOEMPRESA;
// in autorizadas_ that column is the company being edited and the client is CODIGOAUTORIZADA. With
// company 7 authorizing client 12, the new row holds 7 and 12; the way back turns 12 into
// CODIGOEMPRESA again.
void TfrmEmpresaEdita::MoverEmpresa(bool autorizar) {
  auto& origem = autorizar ? *disponiveis_ : *autorizadas_;
  auto& destino = autorizar ? *autorizadas_ : *disponiveis_;
  if (!origem.Ativa() || !destino.Ativa() || origem.Vazia()) return;
  destino.Acrescentar();
  destino.DefinirValor("DESCRICAO", origem.ValorCampo("DESCRICAO"));
  if (autorizar) {
    // Needs the real code, which is why btnInserirClick stores a new company before calling this.
    destino.DefinirValor("CODIGOEMPRESA", Codigo);
    destino.DefinirValor("CODIGOAUTORIZADA", origem.ValorCampo("CODIGOEMPRESA"));
  } else {
    destino.DefinirValor("CODIGOEMPRESA", origem.ValorCampo("CODIGOAUTORIZADA"));
  }
  destino.Gravar();
  origem.Excluir();
  RecarregarGrades();
  AtualizarBotoesTecnologias();
}

void TfrmEmpresaEdita::btnInserirClick() {
  auto& e = *qryEmpresas_;
  if (Modo == 0 && e.Estado() == tabelas::EstadoTabela::Insercao) {
    // The company is written now, so it must pass what the save asks of it first.
    e.DefinirValor("TIPOEMPRESA", kTipos[std::clamp(cmbTipo->currentIndex(), 0, 2)][1]);
    for (int n = 0; n < 4; ++n) e.DefinirValor("COMPRESSAO_NIVEL" + std::to_string(n + 1), spinNivel[n]->value());
    if (!Validar()) return;
    e.DefinirValor("CODIGOPAIS", cmbPais->currentData().toInt());
    e.DefinirValor("SSL", chkSSL->isChecked() ? "T" : "F");
    e.DefinirValor("AUTENTICACAO_EMAIL", chkAutenticacao->isChecked() ? "T" : "F");
    e.Gravar();
    // Sends the row now, so that its code can be read on the next line.
    e.AplicarAtualizacoes();
    Codigo = static_cast<int>(e.ValorCampo("CODIGO").ComoInteiro());
    // From here on the company is an existing one: later steps use its code, and a second click
    // skips this block.
    Modo = 1;
    e.Editar();
  }
  MoverEmpresa(true);
}

void TfrmEmpresaEdita::AtualizarBotaoCadastrar() {
  // The combo's signal also fires while AbrirListas refills it; the search is needed just when the
  // devices tab is in front.
  if (pgcEmpresa->currentIndex() != 8) return;
  const bool existe = contratados_->Ativa() && cbTipoDispositivo->currentIndex() >= 0 &&
                      contratados_->Localizar("DESCRICAO", {Valor(cbTipoDispositivo->currentText().toStdString())});
  btnCadastrar->setText(existe ? "Alterar" : "Cadastrar");
}

// Adds, changes or removes the contracted quantity of one device type. A type already in the list
// is changed, and removed when the quantity is 0; a new one needs more than 0. Neither adding nor
// changing may go below the number already in use on vehicles.
void TfrmEmpresaEdita::btnCadastrarClick() {
  if (cbTipoDispositivo->currentText().isEmpty()) {
    Mensagem("Selecione um dispositivo.", this);
    cbTipoDispositivo->setFocus();
    return;
  }
  const int tipo = cbTipoDispositivo->currentData().toInt();
  const QString descricao = cbTipoDispositivo->currentText();
  const int q = spinQuantidade->value();
  // Stays at -1 when the type has no usage row, and then no quantity from 0 up can be refused.
  int usados = -1;
  if (utilizados_->Localizar("CODIGO", {Valor(tipo)}))
    usados = static_cast<int>(utilizados_->ValorCampo("QUANTIDADE_UTILIZADA").ComoInteiro());
  auto& c = *contratados_;
  if (c.Localizar("CODIGO_TIPO_DISPOSITIVO", {Valor(tipo)})) {
    if (q == 0) {
      if (!PerguntarSimNao("Com a quantidade 0 o dispositivo será removido.\rTem certeza de que deseja continuar?",
                           this))
        return;
      c.Excluir();
      contratosAlterados_ = true;
      AtualizarBotaoCadastrar();
      return;
    }
    if (!PerguntarSimNao("Tem certeza de que deseja alterar a quantidade?", this)) return;
    // With 5 in use, a quantity of 5 is accepted and 4 is refused.
    if (usados > q) {
      Mensagem(QString("Há %1 %2 já associados a veículos. Não é possível alterar para %3.")
                   .arg(usados)
                   .arg(descricao)
                   .arg(q),
               this);
      return;
    }
    c.Editar();
    c.DefinirValor("QUANTIDADE_CONTRATADA", q);
    c.Gravar();
    // Tells AplicarListas that this table has something to send.
    contratosAlterados_ = true;
    RecarregarGrades();
    return;
  }
  if (q == 0) {
    Mensagem("A quantidade não pode ser 0.", this);
    spinQuantidade->setFocus();
    return;
  }
  if (usados > q) {
    Mensagem(
        QString("Há %1 %2 já associados a veículos. Não é possível cadastrar %3.").arg(usados).arg(descricao).arg(q),
        this);
    return;
  }
  c.Acrescentar();
  c.DefinirValor("DESCRICAO", descricao.toStdString());
  c.DefinirValor("QUANTIDADE_CONTRATADA", q);
  c.DefinirValor("CODIGO_TIPO_DISPOSITIVO", tipo);
  // A new company still has no positive code here; the stamp in AplicarListas replaces it.
  c.DefinirValor("CODIGO_EMPRESA", Codigo);
  c.Gravar();
  contratosAlterados_ = true;
  RecarregarGrades();
  AtualizarBotaoCadastrar();
}

// Gives the current table an alias and takes it out of the list of those without one, so a table
// cannot get a second alias here.
void TfrmEmpresaEdita::btnAdicionarAliasClick() {
  auto& t = *tabelas_;
  if (!t.Ativa() || t.Vazia()) {
    Mensagem("Não há tabelas para adicionar!", this);
    return;
  }
  // The dialog refuses a description the aliases already hold, whatever its case.
  TfrmInformarDescricao dlg(this);
  dlg.DefinirTabela(alias_.get());
  // A cancelled dialog returns before either table has changed.
  if (dlg.exec() != QDialog::Accepted) return;
  auto& a = *alias_;
  a.Acrescentar();
  if (Modo != 0) a.DefinirValor("CODIGO_EMPRESA", Codigo);
  a.DefinirValor("TABELA", t.ValorCampo("NOME_TABELA"));
  a.DefinirValor("DESCRICAO", dlg.edtDescricao->text().toStdString());
  a.Gravar();
  t.Excluir();
  RecarregarGrades();
}

void TfrmEmpresaEdita::btnRemoverAliasClick() {
  auto& a = *alias_;
  if (!a.Ativa() || a.Vazia()) {
    Mensagem("Não há itens a remover", this);
    return;
  }
  auto& t = *tabelas_;
  // The table's name goes back to the available list before the alias row that holds it is
  // deleted.
  t.Acrescentar();
  t.DefinirValor("NOME_TABELA", a.ValorCampo("TABELA"));
  t.Gravar();
  a.Excluir();
  RecarregarGrades();
}

// Sends the lists' pending changes after the company is stored. Each table is stamped first,
// because its rows may date from before the code existed.
void TfrmEmpresaEdita::AplicarListas() {
  // Rows made before a new company had its code take it now.
  auto carimbar = [this](tabelas::Tabela& t, const char* campo) {
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      const Valor& v = t.ValorCampo(campo);
      // Rows with a positive code are left untouched, so existing rows are not marked as changed.
      if (!v.Nulo() && v.ComoInteiro() > 0) continue;
      t.Editar();
      t.DefinirValor(campo, Codigo);
      t.Gravar();
    }
  };
  carimbar(*empresasTecnologias_, "CODIGOEMPRESA");
  empresasTecnologias_->AplicarAtualizacoes();
  carimbar(*empresasTipos_, "CODIGOEMPRESA");
  empresasTipos_->AplicarAtualizacoes();
  carimbar(*flagsEmpresas_, "CODIGO_EMPRESA");
  flagsEmpresas_->AplicarAtualizacoes();
  carimbar(*escala_, "CODIGOEMPRESA");
  escala_->AplicarAtualizacoes();
  carimbar(*alias_, "CODIGO_EMPRESA");
  alias_->AplicarAtualizacoes();
  carimbar(*autorizadas_, "CODIGOEMPRESA");
  autorizadas_->AplicarAtualizacoes();
  // Sent only when btnCadastrarClick changed something. Clearing the flag keeps the next save from
  // sending it again.
  if (contratosAlterados_) {
    carimbar(*contratados_, "CODIGO_EMPRESA");
    contratados_->AplicarAtualizacoes();
    contratosAlterados_ = false;
  }
}

// ---- TfrmEmpresasDispositivos ----

namespace {
// The item data role where a tree node keeps the address of its device type.
constexpr int kPapelTipo = Qt::UserRole + 1;
}

// Adds the type to the company's table and marks it active. Without a table it does nothing, and
// without a company code the column stays empty for the stamp at the save.
void TfrmEmpresasDispositivos::TTipoDispositivo::Ativar() {
  if (!Tabela) return;
  Tabela->Acrescentar();
  if (CodigoEmpresa > 0) Tabela->DefinirValor("CODIGOEMPRESA", Valor(CodigoEmpresa));
  Tabela->DefinirValor("CODIGOTIPODISPOSITIVO", Valor(Codigo));
  Tabela->Gravar();
  Ativo = true;
}

// Deletes the row if it is there; the type ends inactive in either case.
void TfrmEmpresasDispositivos::TTipoDispositivo::Desativar() {
  if (Tabela && Tabela->Localizar("CODIGOTIPODISPOSITIVO", {Valor(Codigo)})) Tabela->Excluir();
  Ativo = false;
}

TfrmEmpresasDispositivos::TfrmEmpresasDispositivos(QWidget* dono) : TfrmFormSkin(dono, "TfrmEmpresasDispositivos") {
  setObjectName("frmEmpresasDispositivos");
  setWindowTitle("Liberação de Dispositivos");
  // Names the title bar parts wanted, which leaves out the minimize and maximize buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  trvDispositivos = new QTreeWidget(this);
  trvDispositivos->setObjectName("trvDispositivos");
  trvDispositivos->setHeaderHidden(true);
  trvDispositivos->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(trvDispositivos);
  btnOk = new QPushButton("Ok", this);
  layout->addWidget(btnOk, 0, Qt::AlignRight);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  mnDispositivos = new QMenu(this);
  mniAtivar = mnDispositivos->addAction("Ativar");
  mniDesativar = mnDispositivos->addAction("Desativar");
  connect(mniAtivar, &QAction::triggered, this, &TfrmEmpresasDispositivos::mniAtivarClick);
  connect(mniDesativar, &QAction::triggered, this, &TfrmEmpresasDispositivos::mniDesativarClick);
  connect(trvDispositivos, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // A right click does not choose the node by itself here: it is made current first, so the menu
    // acts on the node under the mouse.
    if (QTreeWidgetItem* no = trvDispositivos->itemAt(p)) trvDispositivos->setCurrentItem(no);
    // The point is relative to the tree's viewport, so that is the widget that must convert it.
    if (mnDispositivosPopup()) mnDispositivos->exec(trvDispositivos->viewport()->mapToGlobal(p));
  });
  resize(320, 360);
}

// The technology node gets no type data, which is how Tipo tells it apart and why it has no menu.
QTreeWidgetItem* TfrmEmpresasDispositivos::AdicionarTecnologia(const QString& descricao) {
  auto* no = new QTreeWidgetItem(trvDispositivos, QStringList{descricao});
  return no;
}

void TfrmEmpresasDispositivos::AdicionarTipo(QTreeWidgetItem* raiz, const QString& descricao,
                                             const TTipoDispositivo& tipo) {
  // The copy lives on the heap, so its address, kept in the node, stays valid when the vector
  // grows. tipos_ owns it and must outlast the use of the nodes.
  tipos_.push_back(std::make_unique<TTipoDispositivo>(tipo));
  auto* no = new QTreeWidgetItem(raiz, QStringList{descricao});
  no->setData(0, kPapelTipo, QVariant::fromValue(reinterpret_cast<quintptr>(tipos_.back().get())));
  Desenhar(no);
}

// Gives null for no node and for one without the role, whose missing value converts to 0.
TfrmEmpresasDispositivos::TTipoDispositivo* TfrmEmpresasDispositivos::Tipo(QTreeWidgetItem* no) {
  return no ? reinterpret_cast<TTipoDispositivo*>(no->data(0, kPapelTipo).value<quintptr>()) : nullptr;
}

void TfrmEmpresasDispositivos::Desenhar(QTreeWidgetItem* no) {
  // A released type in bold navy; the selection's own text colour while it is selected.
  const TTipoDispositivo* t = Tipo(no);
  const bool ativo = t && t->Ativo;
  QFont f = no->font(0);
  f.setBold(ativo);
  no->setFont(0, f);
  // An empty variant removes the node's own colour, so it follows the palette again.
  if (ativo)
    no->setForeground(0, QColor(Qt::darkBlue));
  else
    no->setData(0, Qt::ForegroundRole, QVariant());
}

// Prepares the menu for the current node and says whether to open it. Just one of the two actions
// is visible, the opposite of the present state.
bool TfrmEmpresasDispositivos::mnDispositivosPopup() {
  TTipoDispositivo* t = Tipo(trvDispositivos->currentItem());
  if (!t) return false;
  mniAtivar->setVisible(!t->Ativo);
  mniDesativar->setVisible(t->Ativo);
  return true;
}

void TfrmEmpresasDispositivos::mniAtivarClick() {
  QTreeWidgetItem* no = trvDispositivos->currentItem();
  // Tests the state again before acting, so triggering the action on an active type does not add a
  // second row.
  if (TTipoDispositivo* t = Tipo(no); t && !t->Ativo) {
    t->Ativar();
    Desenhar(no);
  }
}

void TfrmEmpresasDispositivos::mniDesativarClick() {
  QTreeWidgetItem* no = trvDispositivos->currentItem();
  if (TTipoDispositivo* t = Tipo(no); t && t->Ativo) {
    t->Desativar();
    Desenhar(no);
  }
}

// Fills the slot that the company list reads when an action runs. The editor is created as a new
// company, with code 0, no values and mode 0.
void RegistrarEmpresaEdita() {
  FabricaEmpresaEdita() = [](QWidget* dono) -> TfrmFormSkinEdit* { return new TfrmEmpresaEdita(dono, 0, {}, 0); };
}

}  // namespace cliente
