/*
 * Reports where the checked vehicles stopped during a period, as totals or stop by stop. The
 * vehicle list is read once and filtered locally, and each check is copied to cdsSelecionados_,
 * which drives the run. A run validates the form, then for each vehicle loads its sectors and
 * outlines, gathers stop events from logistic alarms or from the tracking history, and lets the
 * pontosparada functions classify them. The sorted results go into local tables that feed the
 * printed layouts and the preview. podeFechar_ stays false while a run works, because the run lets
 * window events through.
 */
#include "cliente/relatorios/operacionais/unRelatorioPontosdeParada.h"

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
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <system_error>

#include <fmt/format.h>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/operacionais/unRelatorioPreview.h"
#include "cliente/relatorios/operacionais/uTurnosJanela.h"
#include "cliente/impressao/uRelatorio.h"
#include "cliente/rastreio/unCalculoViagens.h"
#include "cliente/web/modelo/unGoogle.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace pp = pontosparada;
using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

// Stands in for the address of a stop that has none. GeorreferenciarParadas skips rows whose
// address isn't empty, so a row holding this text counts as already handled.
constexpr const char* kSemLogradouro = "Clique aqui para ver o logradouro.";
constexpr const char* kSemDados = "Não há dados disponíveis para impressão";

// These readers turn a null into an empty text or zero, so their callers don't test for it. For
// dates, 0 therefore means "none", although as a value it is 30/12/1899.
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
int32_t Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<int32_t>(v.ComoInteiro()); }
double Data(const Valor& v) { return v.Nulo() ? 0 : v.ComoDecimal(); }
// With an input mask the edit returns its separators even when nothing was typed: a blank time
// reads as ":" and not as an empty text.
std::string Texto(const QLineEdit* e) { return e->text().trimmed().toStdString(); }

// The mask is set before the text, so the initial value is already laid out by it. The object name
// matters as well: validation finds the field to focus by this name.
QLineEdit* Campo(QWidget* dono, const char* nome, const QString& texto, const char* mascara) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask(mascara);
  e->setText(texto);
  // The sample has one digit more than a date, which with the extra 12 pixels leaves room for the
  // frame.
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance("00/00/00000") + 12);
  return e;
}

QCheckBox* Caixa(QWidget* dono, const char* nome, const QString& texto) {
  auto* c = new QCheckBox(texto, dono);
  c->setObjectName(nome);
  return c;
}

// Degrees to millionths as the history stops are stored: rounded at the ninth decimal, then cut.
int32_t Milionesimos(double graus) {
  const double v = std::round(graus * 1e6 * 1e9) / 1e9;
  // The cast cuts towards zero: -1.0000019 degrees gives -1000001.9 and is stored as -1000001.
  return static_cast<int32_t>(v);
}

}  // namespace

TFrmRelPontosDeParada::TFrmRelPontosDeParada(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "FrmRelPontosDeParada"),
      dm_(dm),
      qryListarVeiculos_("RelPontosDeParada.Veiculos", dm.RemoteAdapterRelatorios()),
      cdsSelecionados_("cdsSelecionados"),
      cdsPeriodosGC_("cdsPeriodosGC"),
      cdsEventosOrdenados_("cdsEventosOrdenados"),
      cdsTotalizador_("cdsTotalizador"),
      cdsSetoresRealizados_("cdsSetoresRealizados") {
  setWindowTitle("Relatório de Pontos de Parada");
  auto* raiz = new QVBoxLayout(this);

  gbGrupoControle = new QGroupBox("Grupo de Controle", this);
  auto* lg = new QHBoxLayout(gbGrupoControle);
  CbGrupoControle = new QComboBox(gbGrupoControle);
  CbGrupoControle->setObjectName("CbGrupoControle");
  CbGrupoControle->addItem("TODOS");
  lg->addWidget(CbGrupoControle);
  gbGrupoControle->hide();
  raiz->addWidget(gbGrupoControle);

  auto* gbOperacao = new QGroupBox("Operação", this);
  auto* lo = new QHBoxLayout(gbOperacao);
  cbOperacao = new QComboBox(gbOperacao);
  cbOperacao->setObjectName("cbOperacao");
  lo->addWidget(cbOperacao);
  raiz->addWidget(gbOperacao);

  auto* periodo = new QGroupBox(this);
  auto* g = new QGridLayout(periodo);
  const QString hoje = QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", plataforma::Agora()));
  const QString agora = QString::fromStdString(plataforma::FormatDateTime("hh:nn", plataforma::Agora()));
  constexpr const char* kData = "99/99/0000; ";
  constexpr const char* kHora = "99:99; ";
  chkPeriodoVisita = new QRadioButton("No dia de", periodo);
  chkPeriodoVisita->setObjectName("chkPeriodoVisita");
  edtDataVisita = Campo(periodo, "edtDataVisita", hoje, kData);
  cbPeriodoVisita = new QComboBox(periodo);
  cbPeriodoVisita->setObjectName("cbPeriodoVisita");
  // The two times start blank; they are filled from the shift chosen in the combo, by ListarTurnos
  // and HorasDoTurno.
  EdtHoraInicioVisita = Campo(periodo, "EdtHoraInicioVisita", "", kHora);
  EdtHoraTerminoVisita = Campo(periodo, "EdtHoraTerminoVisita", "", kHora);
  g->addWidget(chkPeriodoVisita, 0, 0);
  g->addWidget(edtDataVisita, 0, 1);
  g->addWidget(new QLabel("no período", periodo), 0, 2);
  g->addWidget(cbPeriodoVisita, 0, 3);
  g->addWidget(new QLabel("das", periodo), 0, 4);
  g->addWidget(EdtHoraInicioVisita, 0, 5);
  g->addWidget(new QLabel("até", periodo), 0, 6);
  g->addWidget(EdtHoraTerminoVisita, 0, 7);
  chkPeriodoDatas = new QRadioButton("No período de", periodo);
  chkPeriodoDatas->setObjectName("chkPeriodoDatas");
  edtDataInicial = Campo(periodo, "edtDataInicial", hoje, kData);
  // The proposed range runs from midnight to the moment the window opened: opened at 14:35, it
  // reads 00:00 to 14:35 of the same day.
  EdtHoraInicial = Campo(periodo, "EdtHoraInicial", "00:00", kHora);
  edtDataFinal = Campo(periodo, "edtDataFinal", hoje, kData);
  EdtHoraFinal = Campo(periodo, "EdtHoraFinal", agora, kHora);
  g->addWidget(chkPeriodoDatas, 1, 0);
  g->addWidget(edtDataInicial, 1, 1);
  g->addWidget(new QLabel(" às ", periodo), 1, 2);
  g->addWidget(EdtHoraInicial, 1, 3);
  g->addWidget(new QLabel("até", periodo), 1, 4);
  g->addWidget(edtDataFinal, 1, 5);
  g->addWidget(new QLabel(" às ", periodo), 1, 6);
  g->addWidget(EdtHoraFinal, 1, 7);
  chkParadasLogisticas = Caixa(periodo, "chkParadasLogisticas", "Paradas Logísticas");
  g->addWidget(chkParadasLogisticas, 2, 0, 1, 3);
  raiz->addWidget(periodo);

  auto* busca = new QHBoxLayout;
  EdtBuscaVeiculo = new QLineEdit(this);
  EdtBuscaVeiculo->setObjectName("EdtBuscaVeiculo");
  // The window filters the events of this edit itself; eventFilter turns Enter into a search.
  EdtBuscaVeiculo->installEventFilter(this);
  BtnFiltrarVeiculo = new QPushButton("Filtrar Veículos", this);
  BtnFiltrarVeiculo->setObjectName("BtnFiltrarVeiculo");
  chkSintetico = Caixa(this, "chkSintetico", "Sintético");
  busca->addWidget(EdtBuscaVeiculo, 1);
  busca->addWidget(BtnFiltrarVeiculo);
  busca->addWidget(chkSintetico);
  raiz->addLayout(busca);

  auto* parametros = new QGroupBox("Parâmetros de Busca", this);
  auto* lp = new QGridLayout(parametros);
  EdtPermanencia = new QLineEdit(parametros);
  EdtPermanencia->setObjectName("EdtPermanencia");
  EdtPermanencia->setInputMask("99:99:99; ");
  EdtPermanencia->setText("00:00:00");
  chkForaDoSetor = Caixa(parametros, "chkForaDoSetor", "Considerar Fora do Setor");
  chkVigenciaSetor = Caixa(parametros, "chkVigenciaSetor", "Considerar Vigência de Setor (Macro)");
  chkDentroDoSetor = Caixa(parametros, "chkDentroDoSetor", "Considerar Dentro do Setor");
  chkGeoreferenciar = Caixa(parametros, "chkGeoreferenciar", "Georreferenciar Paradas");
  // Hidden and disabled, so the user can't change it, but GeorreferenciarParadas still reads its
  // state to decide whether to look up addresses.
  chkGeoreferenciar->setEnabled(false);
  chkGeoreferenciar->hide();
  lp->addWidget(new QLabel("Parada Mínima", parametros), 0, 0);
  lp->addWidget(EdtPermanencia, 0, 1);
  lp->addWidget(new QLabel("(hh:mm:ss)", parametros), 0, 2);
  lp->addWidget(chkForaDoSetor, 1, 0, 1, 3);
  lp->addWidget(chkVigenciaSetor, 2, 0, 1, 3);
  lp->addWidget(chkDentroDoSetor, 3, 0, 1, 3);
  lp->addWidget(chkGeoreferenciar, 4, 0, 1, 3);
  raiz->addWidget(parametros);

  // The grid asks this for a row's check mark. Rows outside the table answer unchecked, since the
  // filter can shrink the list; grid row 0 is table record 1.
  grdVeiculos = relatorios::NovaGradeMarcacao(this, [this](int linha) {
    if (linha < 0 || linha >= qryListarVeiculos_.QuantidadeRegistros()) return false;
    return Texto(qryListarVeiculos_.ValorNaLinha(linha + 1, qryListarVeiculos_.IndiceCampo("SELECIONADO"))) == "T";
  });
  grdVeiculos->setObjectName("grdVeiculos");
  raiz->addWidget(grdVeiculos, 1);
  auto [imprimir, cancelar] = relatorios::NovosBotoesImpressao(this, *raiz, "Visualizar");
  BtnImprimir1 = imprimir;
  BtnImprimir1->setObjectName("BtnImprimir1");
  BtnCancelar1 = cancelar;
  BtnCancelar1->setObjectName("BtnCancelar1");

  // AtualizarSelecao copies these columns from the vehicle list by name, so a column added here
  // needs the same name there and an entry in its list.
  cdsSelecionados_.CriarLocal({{.Nome = "IDENTIFICADOR", .Tipo = TipoCampo::Texto, .Tamanho = 10},
                               {.Nome = "CODIGOVEICULO", .Tipo = TipoCampo::Inteiro},
                               {.Nome = "PLACA", .Tipo = TipoCampo::Texto, .Tamanho = 10},
                               {.Nome = "VEICULO", .Tipo = TipoCampo::Texto, .Tamanho = 250},
                               {.Nome = "CODIGODISPOSITIVO", .Tipo = TipoCampo::Inteiro},
                               {.Nome = "CODIGOOPERACAO", .Tipo = TipoCampo::Inteiro},
                               {.Nome = "TEMPOPARADA", .Tipo = TipoCampo::Texto, .Tamanho = 8},
                               {.Nome = "OPERACAO", .Tipo = TipoCampo::Texto, .Tamanho = 250},
                               {.Nome = "OPERADOR", .Tipo = TipoCampo::Texto, .Tamanho = 250},
                               {.Nome = "LIGACAOTRAJETO", .Tipo = TipoCampo::Texto, .Tamanho = 8},
                               {.Nome = "EMPRESA", .Tipo = TipoCampo::Texto, .Tamanho = 20},
                               {.Nome = "GRUPOCONTROLE", .Tipo = TipoCampo::Texto, .Tamanho = 36}});
  // The shift table must exist before CarregarPeriodos fills it near the end of the constructor.
  relatorios::CriarTurnos(cdsPeriodosGC_);
  CriarTabelas();
  cdsSelecionados_.DefinirRegistrarAlteracoes(false);

  // The operations, the vehicles (read once, filtered here) and the shifts.
  {
    tabelas::Tabela ops("RelPontosDeParada.ListarOperacoesControle", dm_.RemoteAdapterRelatorios());
    ops.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    ops.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    ops.Abrir();
    ops.OrdenarPor("DESCRICAO");
    // "TODAS" has to stay at index 0: cbOperacaoChange and FiltrarVeiculos take any index up to 0
    // as "no operation chosen".
    cbOperacao->addItem("TODAS", 0);
    for (ops.Primeiro(); !ops.Eof(); ops.Proximo())
      cbOperacao->addItem(QString::fromStdString(Texto(ops.ValorCampo("DESCRICAO"))),
                          Inteiro(ops.ValorCampo("CODIGO")));
  }
  qryListarVeiculos_.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  qryListarVeiculos_.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryListarVeiculos_.Abrir();
  qryListarVeiculos_.DefinirRegistrarAlteracoes(false);
  // The model refers to the vehicle table, so the table is opened first and both live as long as
  // the window.
  modelo_ = std::make_unique<ModeloTabela>(qryListarVeiculos_);
  grdVeiculos->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdVeiculos);
  CarregarPeriodos();

  // currentIndexChanged also fires for changes made in code, so the combos are filled before these
  // connections; otherwise each item added could start a filter on half-built data.
  connect(cbOperacao, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { cbOperacaoChange(); });
  connect(CbGrupoControle, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { FiltrarVeiculos(); });
  connect(cbPeriodoVisita, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { PeriodoEscolhido(); });
  // One connection is enough for the pair: the two radio buttons share a parent and exclude each
  // other, so choosing the other one toggles this one off.
  connect(chkPeriodoVisita, &QRadioButton::toggled, this, [this](bool) { HabilitarPeriodo(); });
  for (QCheckBox* c : {chkDentroDoSetor, chkForaDoSetor, chkVigenciaSetor, chkSintetico})
    connect(c, &QCheckBox::toggled, this, [this](bool) { HabilitarParametrosBusca(); });
  connect(BtnFiltrarVeiculo, &QPushButton::clicked, this, [this] { FiltrarVeiculos(); });
  connect(grdVeiculos, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdVeiculosCellClick(i.row(), i.column()); });
  connect(grdVeiculos->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdVeiculosTitleClick(c); });
  connect(BtnImprimir1, &QPushButton::clicked, this, [this] { BtnImprimir1Click(); });
  connect(BtnCancelar1, &QPushButton::clicked, this, [this] { close(); });

  chkPeriodoVisita->setChecked(true);
  chkDentroDoSetor->setChecked(true);
  chkForaDoSetor->setChecked(true);
  // Called directly as well, so the enabled fields match the checks whatever signals the lines
  // above did or didn't raise.
  HabilitarPeriodo();
  HabilitarParametrosBusca();
  cbOperacao->setCurrentIndex(0);
  // The first item added to a combo becomes current by itself, so setting index 0 again raises no
  // signal; the initial filter has to be applied here.
  FiltrarVeiculos();
}

TFrmRelPontosDeParada::~TFrmRelPontosDeParada() {
  // The bitmaps report windows leave beside the program; never a folder, never the working one.
  try {
    ApagarBitmapsTemporarios(dm_.Opcoes().PastaPrograma / "Temp");
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TFrmRelPontosDeParada.FormDestroy", false);
  }
  // The model is a member and goes before the grid, a child widget; the grid lets go of it first.
  grdVeiculos->setModel(nullptr);
}

// Returns how many files were really deleted. Errors come back as codes: a folder that is missing
// or can't be read gives 0, and a failed step ends the walk with the count so far.
int TFrmRelPontosDeParada::ApagarBitmapsTemporarios(const std::filesystem::path& pasta) {
  std::error_code ec;
  int n = 0;
  std::filesystem::directory_iterator it(pasta, ec), fim;
  for (; !ec && it != fim; it.increment(ec)) {
    std::error_code e2;
    // Links and anything that isn't a regular file are left alone; so is an entry whose type can't
    // be read. e2 is separate from ec so that trouble with one file doesn't stop the walk.
    if (it->is_symlink(e2) || !it->is_regular_file(e2)) continue;
    std::string ext = it->path().extension().string();
    // Lower-cased so that ".BMP" matches too. The parameter is unsigned char because tolower is
    // undefined for negative values, which a plain char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".bmp") continue;
    if (std::filesystem::remove(it->path(), e2)) ++n;
    QApplication::processEvents();
  }
  return n;
}

void TFrmRelPontosDeParada::LimparDados() {
  for (auto* t : {&cdsEventosOrdenados_, &cdsTotalizador_, &cdsSetoresRealizados_}) {
    // The filter comes off first: under a filter the table could look empty while hidden rows of
    // the last run remained.
    t->DefinirFiltrado(false);
    while (!t->Vazia()) {
      t->Ultimo();
      t->Excluir();
    }
  }
}

// Creates the three tables a run fills. The stops carry titles and formats because the preview
// shows that table directly; the totals feed only the summary layout, and the third lists which
// sectors belong to which vehicle.
void TFrmRelPontosDeParada::CriarTabelas() {
  cdsEventosOrdenados_.CriarLocal(
      {{.Nome = "SELECIONADO", .Tipo = TipoCampo::Texto, .Tamanho = 1, .Largura = 0},
       {.Nome = "CODIGOEVENTO", .Tipo = TipoCampo::Inteiro, .Largura = 0},
       {.Nome = "CODIGOMACROSETOR", .Tipo = TipoCampo::Inteiro, .Largura = 0},
       {.Nome = "CODIGOSETOR", .Tipo = TipoCampo::Inteiro, .Largura = 0},
       {.Nome = "CODIGOVEICULO", .Tipo = TipoCampo::Inteiro, .Largura = 0},
       {.Nome = "CODIGOOPERACAO", .Tipo = TipoCampo::Inteiro, .Largura = 0},
       {.Nome = "IDENTIFICADOR_VEICULO", .Tipo = TipoCampo::Texto, .Tamanho = 20, .Rotulo = "Veículo"},
       {.Nome = "PLACA", .Tipo = TipoCampo::Texto, .Tamanho = 20, .Rotulo = "Placa"},
       {.Nome = "DESCRICAOSETOR", .Tipo = TipoCampo::Texto, .Tamanho = 20, .Rotulo = "Setor"},
       {.Nome = "FREQUENCIA", .Tipo = TipoCampo::Texto, .Tamanho = 25, .Rotulo = "Frequência"},
       {.Nome = "CHEGADA", .Tipo = TipoCampo::DataHora, .Rotulo = "Chegada", .Formato = "dd/mm/yyyy hh:nn:ss"},
       {.Nome = "SAIDA", .Tipo = TipoCampo::DataHora, .Rotulo = "Saída", .Formato = "dd/mm/yyyy hh:nn:ss"},
       {.Nome = "PERMANENCIA", .Tipo = TipoCampo::Texto, .Tamanho = 20, .Calculado = true, .Rotulo = "Permanência"},
       {.Nome = "LOGRADOURO", .Tipo = TipoCampo::Texto, .Tamanho = 80, .Rotulo = "Logradouro"},
       {.Nome = "APELIDOSETOR", .Tipo = TipoCampo::Texto, .Tamanho = 20, .Largura = 0},
       {.Nome = "MACROSETOR", .Tipo = TipoCampo::Texto, .Tamanho = 20, .Largura = 0},
       {.Nome = "TURNO", .Tipo = TipoCampo::Texto, .Tamanho = 20, .Largura = 0},
       {.Nome = "GRUPOCONTROLE", .Tipo = TipoCampo::Texto, .Tamanho = 36, .Largura = 0},
       {.Nome = "OPERACOES", .Tipo = TipoCampo::Texto, .Tamanho = 36, .Rotulo = "Operação"},
       {.Nome = "LATITUDE", .Tipo = TipoCampo::Inteiro, .Largura = 0},
       {.Nome = "LONGITUDE", .Tipo = TipoCampo::Inteiro, .Largura = 0},
       {.Nome = "RAIO", .Tipo = TipoCampo::Inteiro, .Largura = 0},
       {.Nome = "REFERENCIA", .Tipo = TipoCampo::Texto, .Tamanho = 20, .Largura = 0},
       {.Nome = "TIPO", .Tipo = TipoCampo::Texto, .Tamanho = 1, .Largura = 0},
       {.Nome = "GEOREFERENCIADO", .Tipo = TipoCampo::Texto, .Tamanho = 1, .Largura = 0},
       {.Nome = "ORIGEMEVENTO", .Tipo = TipoCampo::Texto, .Tamanho = 1, .Largura = 0},
       {.Nome = "TOTPERMANENCIA", .Tipo = TipoCampo::Decimal, .Largura = 0}});
  // PERMANENCIA is never written by the run: it is worked out from the row's two times. An arrival
  // of 45292.5 and a departure of 45292.75 give 0.25 day, that is six hours.
  cdsEventosOrdenados_.DefinirCalculo([](tabelas::LinhaCalculo& l) {
    const double saida = Data(l["SAIDA"]), chegada = Data(l["CHEGADA"]);
    l.Definir("PERMANENCIA", Valor(pp::FormatarPermanencia(saida - chegada)));
  });
  cdsTotalizador_.CriarLocal({{.Nome = "CODIGOMACROSETOR", .Tipo = TipoCampo::Inteiro},
                              {.Nome = "CODIGOSETOR", .Tipo = TipoCampo::Inteiro},
                              {.Nome = "QTDPARADAS", .Tipo = TipoCampo::Inteiro},
                              {.Nome = "TURNO", .Tipo = TipoCampo::Texto, .Tamanho = 20},
                              {.Nome = "TOTTEMPO", .Tipo = TipoCampo::Texto, .Tamanho = 20},
                              {.Nome = "IDENTIFICADOR_VEICULO", .Tipo = TipoCampo::Texto, .Tamanho = 20},
                              {.Nome = "APELIDOSETOR", .Tipo = TipoCampo::Texto, .Tamanho = 30},
                              {.Nome = "MACROSETOR", .Tipo = TipoCampo::Texto, .Tamanho = 30},
                              {.Nome = "GRUPOCONTROLE", .Tipo = TipoCampo::Texto, .Tamanho = 36},
                              {.Nome = "FREQUENCIA", .Tipo = TipoCampo::Texto, .Tamanho = 64},
                              {.Nome = "DESCRICAOSETOR", .Tipo = TipoCampo::Texto, .Tamanho = 250},
                              {.Nome = "OPERACOES", .Tipo = TipoCampo::Texto, .Tamanho = 36},
                              {.Nome = "TOTALPERMANENCIA", .Tipo = TipoCampo::Decimal},
                              {.Nome = "PLACA", .Tipo = TipoCampo::Texto, .Tamanho = 20}});
  cdsSetoresRealizados_.CriarLocal(
      {{.Nome = "CODIGO", .Tipo = TipoCampo::Inteiro}, {.Nome = "CODIGOVEICULO", .Tipo = TipoCampo::Inteiro}});
  for (auto* t : {&cdsEventosOrdenados_, &cdsTotalizador_, &cdsSetoresRealizados_})
    t->DefinirRegistrarAlteracoes(false);
}

// Copies the company's shifts, in operation order, to a local table, so that choosing an operation
// later filters them without another query. ListarTurnos then fills the combo and the two time
// fields.
void TFrmRelPontosDeParada::CarregarPeriodos() {
  tabelas::Tabela t("RelPontosdeparada.Periodos", dm_.RemoteAdapterRelatorios());
  t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  t.Abrir();
  t.OrdenarPor("OPERACAO");
  relatorios::CarregarTurnos(t, cdsPeriodosGC_, pp::TextoTurno);
  relatorios::ListarTurnos(cdsPeriodosGC_, cbPeriodoVisita, EdtHoraInicioVisita, EdtHoraTerminoVisita);
}

void TFrmRelPontosDeParada::PeriodoEscolhido() {
  relatorios::HorasDoTurno(cdsPeriodosGC_, cbPeriodoVisita, EdtHoraInicioVisita, EdtHoraTerminoVisita);
}

// Keeps the shifts and the vehicles on the same operation. The shifts are filtered and listed
// again only when the index differs from the last one applied; the vehicles are filtered every
// time, as the search text may have changed.
void TFrmRelPontosDeParada::cbOperacaoChange() {
  const int i = cbOperacao->currentIndex();
  if (i <= 0) {
    cdsPeriodosGC_.DefinirFiltrado(false);
    // "TODAS" forgets the last operation applied, so choosing it again filters the shifts again.
    ultimaOperacao_ = 0;
    relatorios::ListarTurnos(cdsPeriodosGC_, cbPeriodoVisita, EdtHoraInicioVisita, EdtHoraTerminoVisita);
  } else if (i != ultimaOperacao_) {
    cdsPeriodosGC_.DefinirFiltro("CODIGOOPERACAO = " + std::to_string(cbOperacao->currentData().toInt()));
    cdsPeriodosGC_.DefinirFiltrado(true);
    ultimaOperacao_ = i;
    relatorios::ListarTurnos(cdsPeriodosGC_, cbPeriodoVisita, EdtHoraInicioVisita, EdtHoraTerminoVisita);
  }
  FiltrarVeiculos();
}

// Applies the operation and the search text together to the loaded list. Vehicles already checked
// stay in cdsSelecionados_ when the filter hides them, so they still take part in the report.
void TFrmRelPontosDeParada::FiltrarVeiculos() {
  // After a new filter the next click on the check title marks the rows, whatever the last one
  // did.
  selecionarTodos_ = false;
  const int32_t operacao = cbOperacao->currentIndex() > 0 ? cbOperacao->currentData().toInt() : 0;
  const std::string filtro = pp::FiltroVeiculos(operacao, Texto(EdtBuscaVeiculo));
  // Switched off first, so an empty expression leaves the whole list in view instead of the
  // previous filter.
  qryListarVeiculos_.DefinirFiltrado(false);
  if (!filtro.empty()) {
    qryListarVeiculos_.DefinirFiltro(filtro);
    qryListarVeiculos_.DefinirFiltrado(true);
  }
  if (modelo_) modelo_->Recarregar();
}

bool TFrmRelPontosDeParada::eventFilter(QObject* o, QEvent* e) {
  if (o == EdtBuscaVeiculo && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      FiltrarVeiculos();
      // The focus moves to the grid only if the search found something; otherwise it stays in the
      // edit for another try.
      if (!qryListarVeiculos_.Vazia()) grdVeiculos->setFocus();
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(o, e);
}

// Flips one vehicle's check. The SELECIONADO column is what the grid paints, while
// cdsSelecionados_ is what the report reads, so both are updated.
void TFrmRelPontosDeParada::grdVeiculosCellClick(int linha, int coluna) {
  if (coluna != 0 || qryListarVeiculos_.Vazia() || linha < 0 || linha >= qryListarVeiculos_.QuantidadeRegistros())
    return;
  if (modelo_->Campo(coluna) != "SELECIONADO") return;
  qryListarVeiculos_.IrParaRegistro(linha + 1);
  const std::string novo = Texto(qryListarVeiculos_.ValorCampo("SELECIONADO")) == "T" ? "F" : "T";
  qryListarVeiculos_.Editar();
  qryListarVeiculos_.DefinirValor("SELECIONADO", novo);
  qryListarVeiculos_.Gravar();
  // Must run while the list still stands on the clicked row: AtualizarSelecao reads the vehicle
  // from the current record.
  AtualizarSelecao(novo);
  grdVeiculos->viewport()->update();
}

// The check title marks or unmarks the rows now in view, alternating through selecionarTodos_; any
// other title sorts by its column.
void TFrmRelPontosDeParada::grdVeiculosTitleClick(int coluna) {
  if (modelo_->Campo(coluna) == "SELECIONADO") {
    const std::string valor = selecionarTodos_ ? "F" : "T";
    for (qryListarVeiculos_.Primeiro(); !qryListarVeiculos_.Eof(); qryListarVeiculos_.Proximo()) {
      qryListarVeiculos_.Editar();
      qryListarVeiculos_.DefinirValor("SELECIONADO", valor);
      qryListarVeiculos_.Gravar();
    }
    AtualizarSelecao(selecionarTodos_ ? "APAGATODOS" : "TODOS");
    selecionarTodos_ = !selecionarTodos_;
    qryListarVeiculos_.Primeiro();
    modelo_->Recarregar();
    return;
  }
  modelo_->OrdenarPeloTitulo(coluna);
}

void TFrmRelPontosDeParada::AtualizarSelecao(const std::string& texto) {
  const auto copiar = [this] {
    cdsSelecionados_.Acrescentar();
    for (const char* c : {"CODIGOVEICULO", "CODIGODISPOSITIVO", "CODIGOOPERACAO", "EMPRESA", "IDENTIFICADOR",
                          "LIGACAOTRAJETO", "PLACA", "OPERACAO", "OPERADOR", "TEMPOPARADA", "VEICULO", "GRUPOCONTROLE"})
      cdsSelecionados_.DefinirValor(c, qryListarVeiculos_.ValorCampo(c));
    cdsSelecionados_.Gravar();
  };
  if (texto.size() == 1) {
    // The key is the identifier with the operation, compared without case, so a vehicle listed
    // under two operations makes two entries. An entry already there is removed whichever letter
    // came; a new one is added only for "T".
    if (cdsSelecionados_.Localizar(
            "IDENTIFICADOR;CODIGOOPERACAO",
            {qryListarVeiculos_.ValorCampo("IDENTIFICADOR"), qryListarVeiculos_.ValorCampo("CODIGOOPERACAO")},
            {.SemCaixa = true}))
      cdsSelecionados_.Excluir();
    else if (texto == "T")
      copiar();
    return;
  }
  while (!cdsSelecionados_.Vazia()) {
    cdsSelecionados_.Primeiro();
    cdsSelecionados_.Excluir();
  }
  if (texto != "TODOS") return;
  // The copy walks the list with its own cursor, so the position is noted and put back. An empty
  // list has no position to restore.
  const int linha = qryListarVeiculos_.NumeroRegistro();
  for (qryListarVeiculos_.Primeiro(); !qryListarVeiculos_.Eof(); qryListarVeiculos_.Proximo()) copiar();
  if (linha > 0) qryListarVeiculos_.IrParaRegistro(linha);
}

void TFrmRelPontosDeParada::HabilitarPeriodo() {
  relatorios::HabilitarFormas(chkPeriodoVisita->isChecked(),
                              {edtDataVisita, cbPeriodoVisita, EdtHoraInicioVisita, EdtHoraTerminoVisita},
                              {edtDataInicial, EdtHoraInicial, edtDataFinal, EdtHoraFinal});
}

// The rule for which options exclude each other lives in pontosparada. Only the enabled state
// changes here: a box that gets disabled keeps its check, and the run still reads it.
void TFrmRelPontosDeParada::HabilitarParametrosBusca() {
  const auto h = pp::HabilitarParametrosBusca(chkVigenciaSetor->isChecked(), chkDentroDoSetor->isChecked(),
                                              chkForaDoSetor->isChecked());
  chkVigenciaSetor->setEnabled(h.Vigencia);
  chkDentroDoSetor->setEnabled(h.Dentro);
  chkForaDoSetor->setEnabled(h.Fora);
}

void TFrmRelPontosDeParada::BtnImprimir1Click() {
  // One run at a time: a click while one works (the wait dialog lets events run) does nothing.
  if (!podeFechar_) return;
  // The form is passed on as raw text, for both kinds of period; VerificarPedido does the parsing
  // and returns the limits, the minimum stop and, if something is wrong, a message with the name
  // of the field.
  pp::TPedido p;
  p.NoDia = chkPeriodoVisita->isChecked();
  p.Dia = Texto(edtDataVisita);
  p.HoraInicio = Texto(EdtHoraInicioVisita);
  p.HoraFim = Texto(EdtHoraTerminoVisita);
  p.DataInicial = Texto(edtDataInicial);
  p.HoraInicial = Texto(EdtHoraInicial);
  p.DataFinal = Texto(edtDataFinal);
  p.HoraFinal = Texto(EdtHoraFinal);
  p.VeiculoSelecionado = !cdsSelecionados_.Vazia();
  p.Vigencia = chkVigenciaSetor->isChecked();
  p.Dentro = chkDentroDoSetor->isChecked();
  p.Fora = chkForaDoSetor->isChecked();
  p.ParadaMinima = Texto(EdtPermanencia);
  const auto v = pp::VerificarPedido(p);
  if (!v.Mensagem.empty()) {
    Mensagem(QString::fromStdString(v.Mensagem), this);
    // Works because each edit's object name equals the name VerificarPedido reports. A name that
    // matches no widget just leaves the focus where it was.
    if (auto* w = findChild<QWidget*>(QString::fromStdString(v.Campo))) w->setFocus();
    return;
  }
  // The minimum and the two caption texts are kept in members because the report's label handlers
  // read them later, while printing.
  minimo_ = v.Minimo;
  permanencia_ = "Acima de: " + EdtPermanencia->text();
  // In the single-day form only one date is typed, so the closing date shown is the one
  // VerificarPedido worked out, not a field of the form.
  if (p.NoDia)
    periodo_ = QString::fromStdString("Período: " + p.Dia + " - " + p.HoraInicio + " até " +
                                      plataforma::FormatDateTime("dd/mm/yyyy", v.Fim) + " - " + p.HoraFim);
  else
    periodo_ = QString::fromStdString("Período: " + p.DataInicial + " - " + p.HoraInicial + " até " + p.DataFinal +
                                      " - " + p.HoraFinal);
  // Set before the run starts, because the run processes window events and another click could
  // arrive in the middle of it.
  podeFechar_ = false;
  try {
    MontarRelatorio(v.Inicio, v.Fim);
  } catch (const std::exception& e) {
    // Said as well as logged: a run that failed must not read as a period without stops.
    dm_.Log().AdicionarErroCritico(&e, "Imprimir", false);
    // The wait dialog comes down before the message is shown. It is created by the run itself, so
    // a failure early in the first run can find none.
    if (aguarde_) aguarde_->Esconder();
    podeFechar_ = true;
    Mensagem(QString::fromStdString(std::string("Não foi possível montar o relatório: ") + e.what()), this);
    return;
  }
  podeFechar_ = true;
}

// Records that the vehicle served the sector and makes sure the sector's outline is loaded. With
// two vehicles in the same sector there are two rows but only one query for the outline.
void TFrmRelPontosDeParada::AdicionarSetorRealizado(int32_t setor, int32_t veiculo) {
  cdsSetoresRealizados_.Acrescentar();
  cdsSetoresRealizados_.DefinirValor("CODIGO", setor);
  cdsSetoresRealizados_.DefinirValor("CODIGOVEICULO", veiculo);
  cdsSetoresRealizados_.Gravar();
  if (poligonos_.contains(setor)) return;
  // Every area of the sector makes one outline, fetched once per window.
  tabelas::Tabela t("RelPontosDeParada.BuscarCoordenadasSetor", dm_.RemoteAdapterRelatorios());
  t.DefinirParametro("CODIGOSETOR", setor);
  t.Abrir();
  auto poligono = std::make_unique<web::GPolygon>(t, "");
  poligono->Codigo = setor;
  // Stored only once it is complete: if the query throws, no entry is left behind and the next
  // call tries again.
  poligonos_.emplace(setor, std::move(poligono));
}

// Reads the stop alarms of one vehicle in time for DepurarEventos to pair and clean them.
// cdsSelecionados_ must stand on this vehicle, because the operation's name is taken from its
// current row.
std::vector<pp::TEvento> TFrmRelPontosDeParada::EventosLogisticos(const pp::TVeiculo& v, TDateTime inicio,
                                                                  TDateTime fim) {
  std::vector<pp::TEvento> r;
  tabelas::Tabela t("RelPontosDeParadas.Eventos", dm_.RemoteAdapterRelatorios());
  t.DefinirParametro("CODIGOVEICULO", v.Codigo);
  t.DefinirParametro("DATAHORA_INI", inicio);
  t.DefinirParametro("DATAHORA_FIM", fim);
  t.Abrir();
  const std::string operacao = Texto(cdsSelecionados_.ValorCampo("OPERACAO"));
  t.Primeiro();
  if (!t.Eof() && Texto(t.ValorCampo("TIPOEVENTO")) == "NPF") {
    // A stop begun before the period: its start is the last one before the first end. None
    // found, an empty row the cleaning drops.
    tabelas::Tabela npi("RelPontosDeParada.NPI", dm_.RemoteAdapterRelatorios());
    npi.DefinirParametro("CODIGOVEICULO", v.Codigo);
    // Searches back from the time of that first event, not from the start of the period.
    npi.DefinirParametro("DATAHORA", t.ValorCampo("DATAHORA_ALARME"));
    npi.Abrir();
    pp::TEvento e;
    e.CodigoOperacao = v.CodigoOperacao;
    e.Operacao = operacao;
    npi.Primeiro();
    if (!npi.Eof()) {
      e.Codigo = npi.ValorCampo("CODIGO").Nulo() ? 0 : npi.ValorCampo("CODIGO").ComoInteiro();
      e.DataHoraAlarme = Data(npi.ValorCampo("DATAHORA_ALARME"));
      e.Latitude = Inteiro(npi.ValorCampo("LATITUDE"));
      e.Longitude = Inteiro(npi.ValorCampo("LONGITUDE"));
      e.TipoEvento = Texto(npi.ValorCampo("TIPOEVENTO"));
      e.Logradouro = Texto(npi.ValorCampo("LOGRADOURO"));
    }
    // Added before the listed events, so the start comes ahead of the end it belongs to. Without a
    // match it carries only the operation, with code and time 0.
    r.push_back(std::move(e));
  }
  // Starts from the first record again, since the test above only looked at it.
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    pp::TEvento e;
    e.Codigo = t.ValorCampo("CODIGO").Nulo() ? 0 : t.ValorCampo("CODIGO").ComoInteiro();
    e.DataHoraAlarme = Data(t.ValorCampo("DATAHORA_ALARME"));
    e.Latitude = Inteiro(t.ValorCampo("LATITUDE"));
    e.Longitude = Inteiro(t.ValorCampo("LONGITUDE"));
    e.TipoEvento = Texto(t.ValorCampo("TIPOEVENTO"));
    e.CodigoOperacao = Inteiro(t.ValorCampo("CODIGOOPERACOES"));
    e.Operacao = Texto(t.ValorCampo("OPERACAO"));
    e.Logradouro = Texto(t.ValorCampo("LOGRADOURO"));
    e.DataHoraFim = Data(t.ValorCampo("DATAHORA_FIM"));
    // A null counts as not synchronized, because only the text "T" gives true.
    e.Sincronizado = Texto(t.ValorCampo("EVENTO_SINCRONIZADO")) == "T";
    r.push_back(std::move(e));
  }
  return r;
}

// Derives stops from the tracking points when the logistic alarms aren't wanted. The points are
// first split into tracks, then each track gives its stops of at least the minimum asked for. Here
// too cdsSelecionados_ must stand on the vehicle.
std::vector<pp::TEvento> TFrmRelPontosDeParada::EventosHistorico(const pp::TVeiculo& v, TDateTime inicio, TDateTime fim,
                                                                 double minimo) {
  std::vector<pp::TEvento> r;
  tabelas::Tabela t("RelPontosDeParada.HistoricoRastreamento", dm_.RemoteAdapterRelatorios());
  t.DefinirParametro("CODIGOVEICULO", v.Codigo);
  t.DefinirParametro("DATAHORA_INICIO", inicio);
  t.DefinirParametro("DATAHORA_FIM", fim);
  t.Abrir();
  // Without points there is nothing to split, so the calculation object isn't even created.
  if (t.Vazia()) return r;
  web::GArrayHistorico trilhas;
  {
    setores::TFrmCalculoViagens calculo(dm_.RemoteAdapterDB());
    calculo.ProcessarHistoricoPontosParada(t, &trilhas, dm_.CodigoUsuario(), v.Codigo, v.CodigoOperacao);
  }
  const std::string operacao = Texto(cdsSelecionados_.ValorCampo("OPERACAO"));
  for (const auto& trilha : trilhas.Itens) {
    trilha->Paradas = setores::TFrmCalculoViagens::CalcularPontosParada(trilha->Pontos, true, minimo);
    for (const auto& s : trilha->Paradas->Itens) {
      pp::TEvento e;
      e.Codigo = s->Codigo;
      // One event holds both the start and the end of the stop, unlike the alarms, so this path
      // needs no DepurarEventos.
      e.DataHoraAlarme = s->Inicio;
      e.DataHoraAlarmeFim = s->Fim;
      e.Latitude = Milionesimos(s->Latitude);
      e.Longitude = Milionesimos(s->Longitude);
      e.CodigoOperacao = v.CodigoOperacao;
      e.Operacao = operacao;
      e.Logradouro = s->Logradouro;
      r.push_back(std::move(e));
    }
  }
  return r;
}

// Runs the whole report: clears the last results, gathers the stops vehicle by vehicle in memory,
// sorts them, writes the tables and shows the output. Exceptions pass through to
// BtnImprimir1Click, which reports them and frees the window for another run.
void TFrmRelPontosDeParada::MontarRelatorio(TDateTime inicio, TDateTime fim) {
  // Noted here because the output step walks the vehicle list to uncheck it; the position is put
  // back at the end.
  const int linhaGrade = qryListarVeiculos_.NumeroRegistro();
  LimparDados();
  // Created on the first run and reused; the window is its parent and frees it.
  if (!aguarde_) {
    aguarde_ = new TfrmAguarde(this, dm_.Debug());
    aguarde_->SetMensagem("Aguarde");
  }
  aguarde_->SetPermitirFechar(false);
  aguarde_->SetMensagem("Processando Relatório");
  QApplication::processEvents();

  pp::TOpcoes opcoes;
  // The options are read once, before the loop. Window events are processed between vehicles, and
  // a box changed meanwhile must not give part of the vehicles other rules.
  opcoes.Logistico = chkParadasLogisticas->isChecked();
  opcoes.Vigencia = chkVigenciaSetor->isChecked();
  opcoes.Dentro = chkDentroDoSetor->isChecked();
  opcoes.Fora = chkForaDoSetor->isChecked();
  const bool sintetico = chkSintetico->isChecked();
  std::vector<pp::TParada> paradas;
  std::vector<pp::TTotal> totais;
  const int total = cdsSelecionados_.QuantidadeRegistros();
  bool mostrado = false;
  int n = 0;
  // The loop's position is shared: EventosLogisticos and EventosHistorico read the operation's
  // name from this same record, so nothing called inside may move it.
  for (cdsSelecionados_.Primeiro(); !cdsSelecionados_.Eof(); cdsSelecionados_.Proximo()) {
    ++n;
    if (!mostrado) {
      aguarde_->Mostrar(total);
      mostrado = true;
    }
    aguarde_->SetMensagem(QString::fromStdString(fmt::format("Abrindo informações do Veículo: {} de {}", n, total)));
    QApplication::processEvents();
    pp::TVeiculo v;
    v.Codigo = Inteiro(cdsSelecionados_.ValorCampo("CODIGOVEICULO"));
    v.CodigoOperacao = Inteiro(cdsSelecionados_.ValorCampo("CODIGOOPERACAO"));
    v.Identificador = Texto(cdsSelecionados_.ValorCampo("IDENTIFICADOR"));
    v.Placa = Texto(cdsSelecionados_.ValorCampo("PLACA"));
    v.GrupoControle = Texto(cdsSelecionados_.ValorCampo("GRUPOCONTROLE"));

    // The vehicle's fulfilled sectors; under the validity option the search covers only the
    // span of its executions (none: nothing found).
    TDateTime de = inicio, ate = fim;
    std::unique_ptr<tabelas::Tabela> setores;
    if (opcoes.Vigencia) {
      tabelas::Tabela mm("RelPontosDeParadas.SetorVigencia.MinMax", dm_.RemoteAdapterRelatorios());
      mm.DefinirParametro("CODIGOVEICULO", v.Codigo);
      mm.DefinirParametro("DATAHORA_INICIO", inicio);
      mm.DefinirParametro("DATAHORA_FIM", fim);
      mm.Abrir();
      mm.Primeiro();
      // Null limits become 0 for both ends, so the searches below cover only the instant 0 and
      // find no stops. Without a row at all, the period asked for stays in force.
      if (!mm.Eof()) {
        de = Data(mm.ValorCampo("DATAHORA_INICIAL"));
        ate = Data(mm.ValorCampo("DATAHORA_FINAL"));
      }
      setores = std::make_unique<tabelas::Tabela>("RelPontosDeParada.SetoresRealizadosVeiculos.Vigencia",
                                                  dm_.RemoteAdapterRelatorios());
    } else {
      setores = std::make_unique<tabelas::Tabela>("RelPontosDeParada.SetoresRealizadosVeiculos",
                                                  dm_.RemoteAdapterRelatorios());
      // Only this query takes the operation; the validity one is bound by vehicle and dates alone.
      setores->DefinirParametro("CODIGOOPERACAO", v.CodigoOperacao);
    }
    setores->DefinirParametro("CODIGOVEICULO", v.Codigo);
    setores->DefinirParametro("DATA_EXEC_INI", de);
    setores->DefinirParametro("DATA_EXEC_FIM", ate);
    setores->Abrir();
    std::vector<pp::TSetor> lista;
    for (setores->Primeiro(); !setores->Eof(); setores->Proximo()) {
      pp::TSetor s;
      s.Codigo = Inteiro(setores->ValorCampo("CODIGO"));
      s.CodigoMacroSetor = Inteiro(setores->ValorCampo("CODIGOMACROSETOR"));
      s.MacroSetor = Texto(setores->ValorCampo("MACROSETOR"));
      s.Descricao = Texto(setores->ValorCampo("SETORDESCRICAO"));
      s.Apelido = Texto(setores->ValorCampo("SETORAPELIDO"));
      s.Turno = Texto(setores->ValorCampo("TURNO"));
      s.Frequencia = Texto(setores->ValorCampo("FREQUENCIA"));
      // The execution times exist only in the validity query, so they are read only then;
      // otherwise both keep their defaults.
      if (opcoes.Vigencia) {
        s.Inicio = Data(setores->ValorCampo("DATAHORA_INICIO"));
        s.Fim = Data(setores->ValorCampo("DATAHORA_FIM"));
      }
      // Has to come before the classification below, whose test looks the outlines up in
      // poligonos_.
      AdicionarSetorRealizado(s.Codigo, v.Codigo);
      lista.push_back(std::move(s));
    }

    // The events use the same narrowed span as the sectors, not the period typed in the form.
    auto eventos = opcoes.Logistico ? EventosLogisticos(v, de, ate) : EventosHistorico(v, de, ate, minimo_);
    if (opcoes.Logistico) pp::DepurarEventos(eventos);
    // The classifier asks this whether a point lies in a sector. A sector without a loaded outline
    // answers no, so its stops count as outside it.
    auto desta = pp::ClassificarEventos(eventos, lista, opcoes, v, [this](int32_t setor, double lat, double lon) {
      auto it = poligonos_.find(setor);
      web::GLatLng p;
      p.Latitude = lat;
      p.Longitude = lon;
      return it != poligonos_.end() && it->second->Contem(p);
    });
    // Totals are taken before short stops are dropped, which is why the minimum is handed to
    // TotalizarParadas as well.
    if (sintetico) pp::TotalizarParadas(totais, desta, v, minimo_);
    // The history path already received the minimum when its stops were calculated, so only the
    // logistic stops are filtered here.
    if (opcoes.Logistico) pp::FiltrarMinimo(desta, minimo_);
    paradas.insert(paradas.end(), std::make_move_iterator(desta.begin()), std::make_move_iterator(desta.end()));
    // An optional hook for whoever uses the window; it is called once per vehicle, if set.
    if (AoProcessarVeiculo) AoProcessarVeiculo();
  }

  // Orders by vehicle, then arrival, then operation. Identifiers compare as text, so "10" comes
  // before "9". Stops equal in all three keep the order in which they were gathered.
  std::stable_sort(paradas.begin(), paradas.end(), [](const pp::TParada& a, const pp::TParada& b) {
    if (a.Identificador != b.Identificador) return a.Identificador < b.Identificador;
    if (a.Chegada != b.Chegada) return a.Chegada < b.Chegada;
    return a.Operacao < b.Operacao;
  });
  for (const auto& p : paradas) {
    auto& t = cdsEventosOrdenados_;
    t.Acrescentar();
    t.DefinirValor("CODIGOEVENTO", static_cast<long long>(p.CodigoEvento));
    t.DefinirValor("CODIGOMACROSETOR", p.CodigoMacroSetor);
    t.DefinirValor("CODIGOSETOR", p.CodigoSetor);
    t.DefinirValor("CODIGOVEICULO", p.CodigoVeiculo);
    t.DefinirValor("CODIGOOPERACAO", p.CodigoOperacao);
    t.DefinirValor("CHEGADA", p.Chegada);
    t.DefinirValor("SAIDA", p.Saida);
    t.DefinirValor("IDENTIFICADOR_VEICULO", p.Identificador);
    t.DefinirValor("APELIDOSETOR", p.ApelidoSetor);
    t.DefinirValor("MACROSETOR", p.MacroSetor);
    t.DefinirValor("TURNO", p.Turno);
    t.DefinirValor("GRUPOCONTROLE", p.GrupoControle);
    t.DefinirValor("FREQUENCIA", p.Frequencia);
    t.DefinirValor("DESCRICAOSETOR", p.DescricaoSetor);
    t.DefinirValor("OPERACOES", p.Operacao);
    t.DefinirValor("LATITUDE", p.Latitude);
    t.DefinirValor("LONGITUDE", p.Longitude);
    t.DefinirValor("LOGRADOURO", p.Logradouro);
    t.DefinirValor("TIPO", std::string("E"));
    t.DefinirValor("GEOREFERENCIADO", std::string(p.Georreferenciado() ? "T" : "F"));
    t.DefinirValor("ORIGEMEVENTO", std::string(1, p.Origem));
    // The stay goes in as a number beside the calculated text column, since a text such as
    // PERMANENCIA can't be added up.
    t.DefinirValor("TOTPERMANENCIA", p.Permanencia());
    t.DefinirValor("PLACA", p.Placa);
    t.Gravar();
  }
  // Sorts by vehicle alone; being stable, it keeps the order TotalizarParadas gave to each
  // vehicle's lines.
  std::stable_sort(totais.begin(), totais.end(),
                   [](const pp::TTotal& a, const pp::TTotal& b) { return a.Identificador < b.Identificador; });
  for (const auto& s : totais) {
    auto& t = cdsTotalizador_;
    t.Acrescentar();
    t.DefinirValor("CODIGOMACROSETOR", s.CodigoMacroSetor);
    t.DefinirValor("CODIGOSETOR", s.CodigoSetor);
    t.DefinirValor("QTDPARADAS", s.QtdParadas);
    t.DefinirValor("TURNO", s.Turno);
    t.DefinirValor("TOTTEMPO", s.TotTempo);
    t.DefinirValor("IDENTIFICADOR_VEICULO", s.Identificador);
    t.DefinirValor("APELIDOSETOR", s.ApelidoSetor);
    t.DefinirValor("MACROSETOR", s.MacroSetor);
    t.DefinirValor("GRUPOCONTROLE", s.GrupoControle);
    t.DefinirValor("FREQUENCIA", s.Frequencia);
    t.DefinirValor("DESCRICAOSETOR", s.DescricaoSetor);
    t.DefinirValor("OPERACOES", s.Operacao);
    t.DefinirValor("TOTALPERMANENCIA", s.TotalPermanencia);
    t.DefinirValor("PLACA", s.Placa);
    t.Gravar();
  }
  Saida(inicio, fim);
  // The number is checked again, because the list may hold fewer rows than when it was noted.
  if (linhaGrade > 0 && linhaGrade <= qryListarVeiculos_.QuantidadeRegistros())
    qryListarVeiculos_.IrParaRegistro(linhaGrade);
}

// Chooses between the summary and the detailed path. A summary without totals returns early and
// leaves the vehicles checked, so the user can change the period and try again; the paths that
// reach the end uncheck them.
void TFrmRelPontosDeParada::Saida(TDateTime inicio, TDateTime fim) {
  const bool sintetico = chkSintetico->isChecked();
  if (sintetico && cdsTotalizador_.Vazia()) {
    aguarde_->Esconder();
    Mensagem(kSemDados, this);
    return;
  }
  aguarde_->Esconder();
  if (sintetico) {
    ImprimirSintetico();
  } else {
    // Comes before the preview, so every row shown there has a text in its address column.
    GeorreferenciarParadas();
    if (cdsEventosOrdenados_.Vazia()) {
      Mensagem(kSemDados, this);
    } else {
      TfrmRelatorioPreview preview(this, dm_, "FrmRelPontosDeParada");
      cdsEventosOrdenados_.DefinirFiltrado(false);
      cdsEventosOrdenados_.Primeiro();
      preview.Preparar(cdsEventosOrdenados_);
      preview.UsarMapLink = dm_.PaisEmpresa() == "BRASIL";
      // Hands over the sectors served by each vehicle, and only if there are any.
      if (!cdsSetoresRealizados_.Vazia()) preview.CopiarDados(cdsSetoresRealizados_);
      preview.DataHoraInicio = inicio;
      preview.DataHoraFim = fim;
      for (cdsSelecionados_.Primeiro(); !cdsSelecionados_.Eof(); cdsSelecionados_.Proximo())
        preview.AdicionarVeiculo(
            Texto(cdsSelecionados_.ValorCampo("IDENTIFICADOR")), Inteiro(cdsSelecionados_.ValorCampo("CODIGOVEICULO")),
            Inteiro(cdsSelecionados_.ValorCampo("CODIGOOPERACAO")),
            Texto(cdsSelecionados_.ValorCampo("OPERADOR")) == "T", Texto(cdsSelecionados_.ValorCampo("LIGACAOTRAJETO")),
            Texto(cdsSelecionados_.ValorCampo("TEMPOPARADA")), true, "", "", "", "");
      // The detailed report is printed only if the preview returns true.
      if (preview.Exibir()) ImprimirAnalitico();
    }
  }
  ReiniciarVeiculos();
}

// Gives each stop without an address either the click prompt or, with the option on, the address
// found for its position. Addresses found are also sent to the server, so that later runs can read
// them with the events.
void TFrmRelPontosDeParada::GeorreferenciarParadas() {
  const bool buscar = chkGeoreferenciar->isChecked();
  const bool brasil = dm_.PaisEmpresa() == "BRASIL";
  const bool logistico = chkParadasLogisticas->isChecked();
  const int n = cdsEventosOrdenados_.QuantidadeRegistros();
  aguarde_->SetMensagem("Georreferenciando Pontos de Parada");
  aguarde_->Mostrar(n);
  bool falhou = false;
  int i = 0;
  // The window's events run every 50 ms or so: once per row cost more than the rows themselves.
  auto proximaVez = std::chrono::steady_clock::now();
  for (cdsEventosOrdenados_.Primeiro(); !cdsEventosOrdenados_.Eof(); cdsEventosOrdenados_.Proximo()) {
    aguarde_->SetMensagem(QString::fromStdString(fmt::format("Parada {} de {}", ++i, n)));
    if (const auto agora = std::chrono::steady_clock::now(); agora >= proximaVez) {
      QApplication::processEvents();
      proximaVez = agora + std::chrono::milliseconds(50);
    }
    if (!Texto(cdsEventosOrdenados_.ValorCampo("LOGRADOURO")).empty()) continue;
    // The row is in edit mode from here on, so every way out of the loop body has to call Gravar
    // first.
    cdsEventosOrdenados_.Editar();
    if (!buscar) {
      // The preview resolves it on a click.
      cdsEventosOrdenados_.DefinirValor("LOGRADOURO", std::string(kSemLogradouro));
      cdsEventosOrdenados_.Gravar();
      continue;
    }
    // The table keeps coordinates in millionths of a degree: -23550520 is looked up as -23.55052.
    const auto e = BuscarEnderecoCoordenadaObjeto(dm_.CanalTCP_DB(), brasil, "TFrmRelPontosDeParada.Motor3",
                                                  Inteiro(cdsEventosOrdenados_.ValorCampo("LATITUDE")) / 1e6,
                                                  Inteiro(cdsEventosOrdenados_.ValorCampo("LONGITUDE")) / 1e6);
    const std::string endereco = e ? e->Endereco : std::string();
    // Gives the position counted from 1, or 0 when the text is absent, so that a text found at the
    // very start still ranks above one that isn't there.
    const auto pos = [&](std::string_view t) {
      const size_t p = endereco.find(t);
      return p == std::string::npos ? size_t{0} : p + 1;
    };
    if (pos("Error") > pos("E:Connection Closed Gracefully..")) {
      // The address stays empty in this row, and the flag holds for the rest of the loop: later
      // addresses are still shown in the report but no longer sent to the server.
      falhou = true;
      cdsEventosOrdenados_.Gravar();
      continue;
    }
    // "Sem nome" counts as no address. A found address implies that e isn't null, which the next
    // line and the calls below rely on when they read e.
    const bool achou = !endereco.empty() && endereco != "Sem nome";
    const std::string texto = achou ? endereco + ", " + e->Numero : std::string("Endereço não localizado");
    cdsEventosOrdenados_.DefinirValor("LOGRADOURO", texto);
    cdsEventosOrdenados_.DefinirValor("GEOREFERENCIADO", std::string(achou ? "T" : "F"));
    cdsEventosOrdenados_.Gravar();
    if (falhou || !achou) continue;
    const int32_t codigo = Inteiro(cdsEventosOrdenados_.ValorCampo("CODIGOEVENTO"));
    // The event's code refers to different records in the two modes, an alarm or a history entry,
    // so each has its own call; the history one takes city and state too.
    if (logistico)
      dm_.ServidorRelatorio().InserirAlarmeEndereco(codigo, texto);
    else
      dm_.ServidorRelatorio().InserirAlarmeEnderecoRastreamentoHistorico(codigo, texto, e->Cidade, e->Estado);
  }
  aguarde_->Esconder();
}

// Prints one line per total. The captions come from periodo_ and permanencia_, set when the run
// was validated, so they describe that run even if the form has changed since.
void TFrmRelPontosDeParada::ImprimirSintetico() {
  auto rel = TRelatorioBandas::DoRecurso("TFrmRelPontosDeParada", "pprRelatorioPontosDeParada");
  cdsTotalizador_.Primeiro();
  rel->VincularPipeline("ppRelPontosDeParada", cdsTotalizador_);
  rel->Registrar("pplblPeriodoGetText", [this](TEvento& e) { e.Texto = periodo_; });
  rel->Registrar("pplblPermanenciaGetText", [this](TEvento& e) { e.Texto = permanencia_; });
  // The handler uses the report through a raw pointer; rel is local, so the presentation below has
  // to finish with it before this method returns.
  rel->Registrar("pprRelatorioPontosDeParadaBeforePrint", [this, r = rel.get()](TEvento&) {
    relatorios::TLogoTemplate logo;
    logo.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); });
  });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

void TFrmRelPontosDeParada::ImprimirAnalitico() {
  auto rel = TRelatorioBandas::DoRecurso("TFrmRelPontosDeParada", "pprRelatorioPontosDeParadaAnalitico");
  // The preview worked on this same table and may have left a filter or another position; the
  // print starts from all rows, at the first.
  cdsEventosOrdenados_.DefinirFiltrado(false);
  cdsEventosOrdenados_.Primeiro();
  rel->VincularPipeline("pplRelPontosdeParadaAnalitico", cdsEventosOrdenados_);
  rel->Registrar("pplblPeriodoAGetText", [this](TEvento& e) { e.Texto = periodo_; });
  rel->Registrar("pplblPermanenciaAGetText", [this](TEvento& e) { e.Texto = permanencia_; });
  rel->Registrar("ppDBCalc1GetText", [r = rel.get()](TEvento& e) {
    // The sum arrives as a number of days and goes through the same function as the PERMANENCIA
    // column, so the total and the lines read alike.
    e.Texto = QString::fromStdString(pp::FormatarPermanencia(r->Variavel("ppDBCalc1")));
  });
  rel->Registrar("pprRelatorioPontosDeParadaAnaliticoBeforePrint", [this, r = rel.get()](TEvento&) {
    relatorios::TLogoTemplate logo;
    logo.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); });
  });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

// Unchecks every vehicle after a report. The filter is noted and lifted first, so that checked
// vehicles it hides are reached too, and is put back at the end.
void TFrmRelPontosDeParada::ReiniciarVeiculos() {
  const std::string filtro = qryListarVeiculos_.Filtrado() ? qryListarVeiculos_.Filtro() : std::string();
  qryListarVeiculos_.DefinirFiltrado(false);
  for (qryListarVeiculos_.Primeiro(); !qryListarVeiculos_.Eof(); qryListarVeiculos_.Proximo()) {
    // Rows already unchecked aren't written again. A null isn't "F", so it is rewritten as "F" on
    // the first pass.
    if (Texto(qryListarVeiculos_.ValorCampo("SELECIONADO")) == "F") continue;
    qryListarVeiculos_.Editar();
    qryListarVeiculos_.DefinirValor("SELECIONADO", std::string("F"));
    qryListarVeiculos_.Gravar();
  }
  // The column alone isn't enough: the next run reads cdsSelecionados_, which has to be emptied
  // with it.
  AtualizarSelecao("APAGATODOS");
  if (!filtro.empty()) {
    qryListarVeiculos_.DefinirFiltro(filtro);
    qryListarVeiculos_.DefinirFiltrado(true);
  }
  modelo_->Recarregar();
}

}  // namespace cliente
