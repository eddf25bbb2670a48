/*
 * Lets the user check vehicles and then itineraries for a period, and prints up to three reports
 * for them: stops, summaries and driving instructions. The constructor loads the itineraries of
 * the user's operations into one local table, and from then on vehicle checks and period edits
 * just change the filter and the "T"/"F" marks in it. Printing validates the choices, gathers the
 * checked codes in codigosImpressao_ and hands over to Imprimir, which fills further local tables
 * from the report service and binds them to report layouts. The stop copies must be built before
 * the stops report is laid out, and they come from the summary pass when summaries are asked for.
 * A grid without a model is the form's sign that no vehicle is checked, and handlers test for it
 * before they read rows.
 */
#include "cliente/relatorios/operacionais/unRelatorioItinerarios.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/impressao/uRelatorio.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace it = itinerarios;
using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

// Section of the configuration file shared by LerOpcoesRelatorio and GravarOpcoesRelatorio;
// changing it loses the options users have saved.
constexpr const char* kSecao = "RelatorioItinerarios";

// These three turn a null into an empty text or zero, so the rest of the form compares and adds
// without testing for null. The price is that a null code and a code 0 look the same, which
// CarregarItinerarios relies on when it skips codes that are not positive.
std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
int32_t Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<int32_t>(v.ComoInteiro()); }
double Decimal(const Valor& v) { return v.Nulo() ? 0 : v.ComoDecimal(); }
std::string Texto(const QLineEdit* e) { return e->text().trimmed().toStdString(); }

// In the masks passed here "9" demands a digit, "0" allows one to be missing, and what follows the
// semicolon is the character shown for a blank.
QLineEdit* Campo(QWidget* dono, const char* nome, const QString& texto, const char* mascara) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask(mascara);
  e->setText(texto);
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance("00/00/00000") + 12);
  return e;
}

// A remote table's fields as a local copy's: no key, no computed field, none left out but `fora`.
std::vector<tabelas::DefCampo> CamposLocais(const tabelas::Tabela& t, const std::set<std::string>& fora = {}) {
  std::vector<tabelas::DefCampo> r;
  for (const auto& c : t.Campos()) {
    if (c.Calculado || fora.count(c.Nome)) continue;
    auto copia = c;
    copia.Chave = false;
    r.push_back(std::move(copia));
  }
  return r;
}

// The row's fields the local table also has, by name.
void CopiarLinha(const tabelas::Tabela& origem, tabelas::Tabela& destino) {
  // The destination decides what is copied: a column the source lacks is left as the append made
  // it, and a source column the destination lacks is ignored. That is how SELECIONADO and FILTRADO
  // can exist in the local list without the service having to send them.
  destino.Acrescentar();
  for (const auto& c : destino.Campos()) {
    const int i = origem.IndiceCampo(c.Nome);
    if (i >= 0) destino.DefinirValor(c.Nome, origem.ValorCampo(i));
  }
  destino.Gravar();
}

// Reads a stop by its record number, counted from 1, and leaves the table's current record alone.
// The report needs this, as it asks for the previous stop while the current one is being printed.
// The column names must exist in the table, since the index found is used without a test.
it::TParadaImpressa ParadaNaLinha(const tabelas::Tabela& t, int linha) {
  const auto v = [&](const char* campo) -> const Valor& { return t.ValorNaLinha(linha, t.IndiceCampo(campo)); };
  it::TParadaImpressa p;
  p.Posicao = Inteiro(v("POSICAO"));
  p.Descricao = Texto(v("DESCRICAO"));
  p.ChaveEstrangeira = Texto(v("CHAVEESTRANGEIRA"));
  p.Endereco = Texto(v("ENDERECO"));
  p.CidadeEstado = Texto(v("CIDADE_ESTADO"));
  p.JanelaInicio = Decimal(v("JANELA_INICIO"));
  p.JanelaTermino = Decimal(v("JANELA_TERMINO"));
  p.Chegada = Decimal(v("DATAHORA_CHEGADA"));
  p.Saida = Decimal(v("DATAHORA_SAIDA"));
  p.Permanencia = Decimal(v("PERMANENCIA"));
  p.DistanciaAcumulada = Decimal(v("DISTANCIA_ACUMULADA"));
  p.TempoAcumulado = Decimal(v("TEMPO_ACUMULADO"));
  return p;
}

// The busy cursor of a print, given back however the print ends.
struct CursorOcupado {
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. Code that shows a
  // message during a print restores first and sets again afterwards, which leaves one entry for
  // the destructor to take off. Copying is disabled because a second destructor would take off one
  // too many.
  CursorOcupado() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CursorOcupado() { QGuiApplication::restoreOverrideCursor(); }
  CursorOcupado(const CursorOcupado&) = delete;
  CursorOcupado& operator=(const CursorOcupado&) = delete;
};

}  // namespace

// The order of the steps matters: widgets, then the local tables' columns, then the model over
// them, then the first load and filter, and signals last. Loading before the signals are connected
// keeps the initial values from firing handlers, and moldura_->Iniciar() comes at the end so the
// frame starts with its callbacks in place.
TfrmRelatorioItinerarios::TfrmRelatorioItinerarios(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioItinerarios"),
      dm_(dm),
      cdsItinerarios_("cdsItinerarios"),
      cdsTodosItinerarios_("cdsTodosItinerarios"),
      cdsVeiculosItinerariosClientes_("cdsVeiculosItinerariosClientes"),
      cdsTodosResumo_("cdsTodosResumo"),
      cdsTodasInstrucoes_("cdsTodasInstrucoes"),
      qryVeiculosItinerarios_("Itinerarios.Itinerario", dm.RemoteAdapterRelatorios()),
      qryInformacoesRelatorio_("Itinerarios.ResumoItinerario", dm.RemoteAdapterRelatorios()),
      logoResumos_(std::make_unique<relatorios::TLogoTemplate>()),
      logoInstrucoes_(std::make_unique<relatorios::TLogoTemplate>()) {
  setWindowTitle("Itinerários ");
  auto* raiz = new QVBoxLayout(this);

  relatorios::TVarianteMoldura v;
  v.Esquema = "Itinerarios";
  v.Selecao = relatorios::TModoSelecao::Multipla;
  // A selection is the pair of vehicle and operation, so one vehicle listed under two operations
  // can be checked in one and not in the other. VeiculosSelecionados and the Contem calls use the
  // same pair.
  v.Chave = relatorios::TChaveSelecao::VeiculoOperacao;
  // The check title has its own all-checked flag here (grdVeiculosTitleClick).
  v.TituloSelecao = relatorios::TSelecionarTodos::Nada;
  v.BuscaPorOperacao = true;
  moldura_ =
      new relatorios::TMolduraRelatorio(this, dm.RemoteAdapterRelatorios(), v, dm.CodigoEmpresa(), dm.CodigoUsuario());
  raiz->addWidget(moldura_, 1);

  auto* periodo = new QGroupBox("No período de", this);
  auto* g = new QGridLayout(periodo);
  const QString hoje =
      QString::fromStdString(plataforma::FormatDateTime("dd/mm/yyyy", plataforma::Agora(), it::Formatos()));
  constexpr const char* kData = "99/99/0000;_";
  constexpr const char* kHora = "99:99;_";
  edtDataInicial = Campo(periodo, "edtDataInicial", hoje, kData);
  edtHoraInicial = Campo(periodo, "edtHoraInicial", "00:00", kHora);
  edtDataFinal = Campo(periodo, "edtDataFinal", hoje, kData);
  edtHoraFinal = Campo(periodo, "edtHoraFinal", "23:59", kHora);
  g->addWidget(edtDataInicial, 0, 0);
  g->addWidget(edtHoraInicial, 0, 1);
  g->addWidget(new QLabel("até", periodo), 0, 2);
  g->addWidget(edtDataFinal, 0, 3);
  g->addWidget(edtHoraFinal, 0, 4);
  raiz->addWidget(periodo);

  // The grid counts rows from 0 and the table from 1, so grid row 0 reads record 1. The range test
  // covers a paint that asks for a row the current filter no longer has.
  grdItinerarios = relatorios::NovaGradeMarcacao(this, [this](int linha) {
    if (linha < 0 || linha >= cdsItinerarios_.QuantidadeRegistros()) return false;
    return Texto(cdsItinerarios_.ValorNaLinha(linha + 1, cdsItinerarios_.IndiceCampo("SELECIONADO"))) == "T";
  });
  grdItinerarios->setObjectName("grdItinerarios");
  raiz->addWidget(grdItinerarios, 1);

  auto* opcoes = new QHBoxLayout;
  chkItinerario = new QCheckBox("Itinerário", this);
  chkItinerario->setObjectName("chkItinerario");
  chkResumo = new QCheckBox("Resumo", this);
  chkResumo->setObjectName("chkResumo");
  chkInstrucoes = new QCheckBox("Instruções", this);
  chkInstrucoes->setObjectName("chkInstrucoes");
  gbFonteTempo = new QGroupBox(this);
  auto* lf = new QHBoxLayout(gbFonteTempo);
  chkGoogle = new QRadioButton("Google", gbFonteTempo);
  chkGoogle->setObjectName("chkGoogle");
  chkGoogle->setToolTip(
      "Válido somente para Itinerário Diario e Semanal. \nItinerário Rodoviário utiliza velocidade média do "
      "Calibrador.");
  chkCalibrador = new QRadioButton("Calibrador", gbFonteTempo);
  chkCalibrador->setObjectName("chkCalibrador");
  chkCalibrador->setChecked(true);
  chkSimulador = new QRadioButton("Simulador", gbFonteTempo);
  chkSimulador->setObjectName("chkSimulador");
  for (auto* r : {chkGoogle, chkCalibrador, chkSimulador}) lf->addWidget(r);
  for (QWidget* w : {static_cast<QWidget*>(chkItinerario), static_cast<QWidget*>(chkResumo),
                     static_cast<QWidget*>(chkInstrucoes), static_cast<QWidget*>(gbFonteTempo)})
    opcoes->addWidget(w);
  opcoes->addStretch(1);
  raiz->addLayout(opcoes);
  auto [imprimir, cancelar] = relatorios::NovosBotoesImpressao(this, *raiz, "Visualizar");
  btnImprimir = imprimir;
  btnImprimir->setObjectName("btnImprimir");
  btnCancelar = cancelar;
  btnCancelar->setObjectName("btnCancelar");

  // SELECIONADO has to stay the first column, because grdItinerariosCellClick takes column 0 for
  // the check. FILTRADO is a work column that AtualizarGradeItinerarios uses to tell visible
  // itineraries from hidden ones.
  cdsItinerarios_.CriarLocal(
      {{.Nome = "SELECIONADO", .Tipo = TipoCampo::Texto, .Tamanho = 1, .Rotulo = " ", .Largura = 3},
       {.Nome = "CODIGO", .Tipo = TipoCampo::Inteiro, .Largura = 0},
       {.Nome = "CODIGOVEICULO", .Tipo = TipoCampo::Inteiro, .Largura = 0},
       {.Nome = "DESCRICAO", .Tipo = TipoCampo::Texto, .Tamanho = 64, .Rotulo = "Descrição do Itinerário"},
       {.Nome = "DATAHORA_INICIO", .Tipo = TipoCampo::DataHora, .Largura = 0},
       {.Nome = "DATAHORA_TERMINO", .Tipo = TipoCampo::DataHora, .Largura = 0},
       {.Nome = "DIA_SEMANA", .Tipo = TipoCampo::Inteiro, .Largura = 0},
       {.Nome = "USAR_DIASSEMANA", .Tipo = TipoCampo::Texto, .Tamanho = 1, .Largura = 0},
       {.Nome = "CODIGOOPERACAO", .Tipo = TipoCampo::Inteiro, .Largura = 0},
       {.Nome = "OPERACAO", .Tipo = TipoCampo::Texto, .Tamanho = 250, .Rotulo = "Operação"},
       {.Nome = "FILTRADO", .Tipo = TipoCampo::Texto, .Tamanho = 1, .Largura = 0}});
  cdsItinerarios_.DefinirRegistrarAlteracoes(false);
  cdsTodosResumo_.CriarLocal(it::CamposResumo());
  cdsTodosResumo_.DefinirRegistrarAlteracoes(false);
  // The order of these columns is part of the contract with the service: GerarInstrucoes fills
  // them by position and not by name. Inserting or moving one shifts the values of those after it.
  cdsTodasInstrucoes_.CriarLocal({{.Nome = "CODIGO_ITINERARIO", .Tipo = TipoCampo::Inteiro},
                                  {.Nome = "CODIGO", .Tipo = TipoCampo::Inteiro},
                                  {.Nome = "INSTRUCAO", .Tipo = TipoCampo::Texto, .Tamanho = 500},
                                  {.Nome = "DESCRICAO", .Tipo = TipoCampo::Texto, .Tamanho = 250},
                                  {.Nome = "CODIGOCLIENTEITINERARIO", .Tipo = TipoCampo::Inteiro},
                                  {.Nome = "POSICAO", .Tipo = TipoCampo::Inteiro},
                                  {.Nome = "ITINERARIO", .Tipo = TipoCampo::Inteiro},
                                  {.Nome = "CODIGOVEICULO", .Tipo = TipoCampo::Inteiro},
                                  {.Nome = "VEICULO", .Tipo = TipoCampo::Texto, .Tamanho = 250},
                                  {.Nome = "PLACA", .Tipo = TipoCampo::Texto, .Tamanho = 10},
                                  {.Nome = "OPERACAO", .Tipo = TipoCampo::Texto, .Tamanho = 250},
                                  {.Nome = "CODIGOOPERACAO", .Tipo = TipoCampo::Inteiro}});
  cdsTodasInstrucoes_.DefinirRegistrarAlteracoes(false);
  // Built once the table has its columns, and before AplicarFiltro, which reloads it. The grid
  // does not get it yet: AtualizarGradeItinerarios attaches it when a vehicle is checked.
  modeloItinerarios_ = std::make_unique<ModeloTabela>(cdsItinerarios_);

  LerOpcoesRelatorio();
  CarregarItinerarios();
  AplicarFiltro(FiltroAtual());

  // A change of operation drops the checked vehicles, while a click on a vehicle recomputes which
  // itineraries are listed. Both must be set before Iniciar().
  moldura_->AoTrocarOperacao = [this] { LimparVeiculosSelecionados(); };
  moldura_->AoClicarVeiculo = [this](const relatorios::TVeiculoSelecionado&) { AtualizarGradeItinerarios(); };
  connect(moldura_->grdVeiculos->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdVeiculosTitleClick(c); });
  connect(grdItinerarios, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdItinerariosCellClick(i.row(), i.column()); });
  connect(grdItinerarios->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdItinerariosTitleClick(c); });
  for (QLineEdit* e : {edtHoraInicial, edtHoraFinal})
    connect(e, &QLineEdit::editingFinished, this, [this, e] { edtHoraExit(e); });
  for (QLineEdit* e : {edtDataInicial, edtDataFinal})
    connect(e, &QLineEdit::editingFinished, this, [this] { FiltraPeriodosVeiculos(); });
  connect(chkResumo, &QCheckBox::toggled, this, [this](bool v) { gbFonteTempo->setVisible(v); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
  // The toggled signal is connected after the saved options were applied, so the initial
  // visibility of the time source box is set by hand.
  gbFonteTempo->setVisible(chkResumo->isChecked());

  moldura_->Iniciar();
}

// The model is a member and is destroyed before the child widgets, which go with the QWidget base.
// Detaching it first keeps the grid from holding a model that is gone.
TfrmRelatorioItinerarios::~TfrmRelatorioItinerarios() { grdItinerarios->setModel(nullptr); }

// Handlers catch and log through here because an exception must not travel through Qt's event
// loop. The routine is plain text and does not always match the method that logs it:
// CarregarItinerarios logs "FormCreate" and AtualizarGradeItinerarios logs "grdVeiculosCellClick".
// To trace a log entry, search for the text itself.
void TfrmRelatorioItinerarios::Registrar(const std::exception& e, const std::string& rotina) {
  dm_.Log().AdicionarErroCritico(&e, "Erro em ---> " + rotina, false);
}

// A key missing from the file gives the defaults passed here: stops and summary on, instructions
// off. If the file fails to open, the error is logged and the form still opens, with the options
// as they stand going through OpcoesLidas like those read.
void TfrmRelatorioItinerarios::LerOpcoesRelatorio() {
  it::TOpcoesRelatorio o;
  try {
    auto ini = dm_.AbrirArquivoConfiguracao();
    o.Itinerario = ini->LerBooleano(kSecao, "Itinerario", true);
    o.Resumo = ini->LerBooleano(kSecao, "Resumo", true);
    o.Instrucoes = ini->LerBooleano(kSecao, "Instrucoes", false);
  } catch (const std::exception& e) {
    Registrar(e, "LerOpcoesRelatorio");
  }
  o = it::OpcoesLidas(o);
  chkItinerario->setChecked(o.Itinerario);
  chkResumo->setChecked(o.Resumo);
  chkInstrucoes->setChecked(o.Instrucoes);
}

// A failure to save is logged and goes no further, so it cannot keep the window from closing.
void TfrmRelatorioItinerarios::GravarOpcoesRelatorio() {
  try {
    auto ini = dm_.AbrirArquivoConfiguracao();
    ini->GravarBooleano(kSecao, "Itinerario", chkItinerario->isChecked());
    ini->GravarBooleano(kSecao, "Resumo", chkResumo->isChecked());
    ini->GravarBooleano(kSecao, "Instrucoes", chkInstrucoes->isChecked());
    ini->SalvarSeModificado();
  } catch (const std::exception& e) {
    Registrar(e, "GravarOpcoesRelatorio");
  }
}

// The options are saved only when the form may close; the base class gets the event in both cases
// and has the last word on it.
void TfrmRelatorioItinerarios::closeEvent(QCloseEvent* e) {
  if (PodeFechar()) GravarOpcoesRelatorio();
  TfrmFormSkin::closeEvent(e);
}

// Called once, from the constructor. It appends without emptying the table, so a second call would
// list the itineraries twice. The list of operations is opened outside the try, so a failure there
// leaves the constructor as an exception, while a failure in one operation is logged and the next
// ones still load.
void TfrmRelatorioItinerarios::CarregarItinerarios() {
  // Every routed itinerary of each of the user's operations, once.
  tabelas::Tabela ops("Itinerarios.ListarOperacoesControle", dm_.RemoteAdapterRelatorios());
  ops.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  ops.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  ops.Abrir();
  tabelas::Tabela q("Itinerarios.ListarItinerariosPorOperacao", dm_.RemoteAdapterRelatorios());
  for (ops.Primeiro(); !ops.Eof(); ops.Proximo()) {
    const int32_t operacao = Inteiro(ops.ValorCampo("CODIGO"));
    if (operacao <= 0) continue;
    try {
      q.DefinirParametro("CODIGOOPERACAO", operacao);
      q.Abrir();
      for (q.Primeiro(); !q.Eof(); q.Proximo()) {
        CopiarLinha(q, cdsItinerarios_);
        // The row just appended is the one to complete, so the cursor goes to the end before the
        // edit.
        cdsItinerarios_.Ultimo();
        cdsItinerarios_.Editar();
        // Both marks need a real letter: the later walks compare with "F", and the filter FILTRADO
        // = 'F' selects by value. A row left null would slip past them.
        if (Texto(cdsItinerarios_.ValorCampo("SELECIONADO")).empty())
          cdsItinerarios_.DefinirValor("SELECIONADO", std::string("F"));
        cdsItinerarios_.DefinirValor("FILTRADO", std::string("F"));
        cdsItinerarios_.Gravar();
      }
    } catch (const std::exception& e) {
      Registrar(e, "FormCreate");
    }
    // Outside the try, so the query is closed after a failure as well and the next operation
    // starts from a closed one.
    q.Fechar();
  }
}

it::TVeiculosSelecionados TfrmRelatorioItinerarios::VeiculosSelecionados() const {
  it::TVeiculosSelecionados s;
  for (const auto& v : moldura_->Selecao().Itens()) s.Adicionar({v.CodigoVeiculo, v.CodigoOperacao});
  return s;
}

void TfrmRelatorioItinerarios::LimparVeiculosSelecionados() {
  moldura_->Selecao().Limpar();
  todosVeiculos_ = false;
  grdItinerarios->setModel(nullptr);
}

// inicio and fim may be null and are written only when the result is true, so a caller must not
// read them after a false. With avisar off, an invalid period is refused silently. An exception is
// logged and counts as an invalid period.
bool TfrmRelatorioItinerarios::ValidarPeriodos(bool avisar, TDateTime* inicio, TDateTime* fim) {
  try {
    const auto p =
        it::ValidarPeriodos(Texto(edtDataInicial), Texto(edtHoraInicial), Texto(edtDataFinal), Texto(edtHoraFinal));
    if (!p.Valido) {
      if (avisar && !p.Mensagem.empty()) Mensagem(QString::fromStdString(p.Mensagem), this);
      return false;
    }
    if (inicio) *inicio = p.Inicio;
    if (fim) *fim = p.Fim;
    return true;
  } catch (const std::exception& e) {
    Registrar(e, "ValidarPeriodos");
    return false;
  }
}

// With an invalid period both dates go on as 0 and no message is shown, since this also runs while
// the form is being built and on each vehicle click. Telling the user is left to ValidarPeriodos.
std::string TfrmRelatorioItinerarios::FiltroAtual() {
  TDateTime inicio = 0, fim = 0;
  const auto p =
      it::ValidarPeriodos(Texto(edtDataInicial), Texto(edtHoraInicial), Texto(edtDataFinal), Texto(edtHoraFinal));
  if (p.Valido) {
    inicio = p.Inicio;
    fim = p.Fim;
  }
  return it::FiltroItinerarios(VeiculosSelecionados(), inicio, fim);
}

// An empty filter turns filtering off instead of being applied as a condition. The model is
// reloaded because the number of visible rows may have changed under the grid.
void TfrmRelatorioItinerarios::AplicarFiltro(const std::string& filtro) {
  cdsItinerarios_.DefinirFiltro(filtro);
  cdsItinerarios_.DefinirFiltrado(!filtro.empty());
  modeloItinerarios_->Recarregar();
}

void TfrmRelatorioItinerarios::MarcarFiltrados(bool passam) {
  // FILTRADO "T" on the rows the current filter lets through (all rows "F" first).
  if (!passam) {
    // The filter has to be off here, or the rows it hides would keep an old "T".
    cdsItinerarios_.DefinirFiltrado(false);
    for (cdsItinerarios_.Primeiro(); !cdsItinerarios_.Eof(); cdsItinerarios_.Proximo()) {
      cdsItinerarios_.Editar();
      cdsItinerarios_.DefinirValor("FILTRADO", std::string("F"));
      cdsItinerarios_.Gravar();
    }
    return;
  }
  // This walk sees just the rows of the filter in force, so the caller must have set the wanted
  // filter before passing true.
  for (cdsItinerarios_.Primeiro(); !cdsItinerarios_.Eof(); cdsItinerarios_.Proximo()) {
    cdsItinerarios_.Editar();
    cdsItinerarios_.DefinirValor("FILTRADO", std::string("T"));
    cdsItinerarios_.Gravar();
  }
}

void TfrmRelatorioItinerarios::AtualizarGradeItinerarios() {
  try {
    // The steps below switch filters several times on the table the grid shows. Painting is held
    // back meanwhile, and turned on again after the catch so that an error does not leave the grid
    // frozen.
    grdItinerarios->setUpdatesEnabled(false);
    if (moldura_->Selecao().Vazia()) {
      grdItinerarios->setModel(nullptr);
    } else {
      if (grdItinerarios->model() == nullptr) {
        relatorios::MostrarGradeMarcacao(*grdItinerarios, *modeloItinerarios_, cdsItinerarios_);
      }
    }
    // A check never survives on a hidden itinerary; without a checked vehicle every one is hidden.
    const std::string filtro = FiltroAtual();
    // Suppose itineraries A of vehicle 5 and B of vehicle 7 are both checked, and vehicle 7 has
    // just been unchecked. First A and B get "F"; the filter for vehicle 5 then passes A, which
    // becomes "T"; the filter FILTRADO = 'F' finds B and clears its check. The last filter lists
    // A, still checked.
    MarcarFiltrados(false);
    if (!moldura_->Selecao().Vazia()) {
      cdsItinerarios_.DefinirFiltro(filtro);
      cdsItinerarios_.DefinirFiltrado(true);
      MarcarFiltrados(true);
    }
    cdsItinerarios_.DefinirFiltro("FILTRADO = 'F' ");
    cdsItinerarios_.DefinirFiltrado(true);
    for (cdsItinerarios_.Primeiro(); !cdsItinerarios_.Eof(); cdsItinerarios_.Proximo()) {
      // The walk edits SELECIONADO while the filter looks at FILTRADO, so an edited row does not
      // drop out of the filter in the middle of the walk. Rows already at "F" are skipped to save
      // a write.
      if (Texto(cdsItinerarios_.ValorCampo("SELECIONADO")) == "F") continue;
      cdsItinerarios_.Editar();
      cdsItinerarios_.DefinirValor("SELECIONADO", std::string("F"));
      cdsItinerarios_.Gravar();
    }
    AplicarFiltro(filtro);
  } catch (const std::exception& e) {
    Registrar(e, "grdVeiculosCellClick");
  }
  grdItinerarios->setUpdatesEnabled(true);
}

void TfrmRelatorioItinerarios::grdVeiculosCellClick(int linha, int coluna) {
  try {
    moldura_->grdVeiculosCellClick(linha, coluna);
  } catch (const std::exception& e) {
    Registrar(e, "grdVeiculosCellClick");
  }
}

void TfrmRelatorioItinerarios::grdVeiculosTitleClick(int coluna) {
  try {
    if (moldura_->ModeloVeiculos().Campo(coluna) != "SELECIONADO") return;
    auto& s = moldura_->Selecao();
    const int n = moldura_->ModeloVeiculos().rowCount();
    if (todosVeiculos_) {
      for (int i = 0; i < n; ++i) {
        const auto v = moldura_->VeiculoDaLinha(i);
        // Alternar flips the state, so it may be called only for a vehicle that is in the
        // selection; on another it would check it.
        if (!s.Contem(v.CodigoVeiculo, v.CodigoOperacao)) continue;
        s.Alternar(v);
      }
      // The itinerary flag is dropped as well, so that the next click on that grid's title checks
      // its rows rather than unchecking them.
      todosVeiculos_ = todosItinerarios_ = false;
    } else {
      for (int i = 0; i < n; ++i) {
        const auto v = moldura_->VeiculoDaLinha(i);
        if (!s.Contem(v.CodigoVeiculo, v.CodigoOperacao)) s.Adicionar(v);
      }
      todosVeiculos_ = true;
    }
    // The selection was changed directly, without clicks on the cells, so the vehicle grid and the
    // itinerary list are both refreshed here.
    moldura_->Repintar();
    AtualizarGradeItinerarios();
  } catch (const std::exception& e) {
    Registrar(e, "GeraVeiculosItinerariosClientes->grdVeiculosTitleClick Filter:" + cdsItinerarios_.Filtro());
  }
}

void TfrmRelatorioItinerarios::grdItinerariosCellClick(int linha, int coluna) {
  try {
    if (grdItinerarios->model() == nullptr || coluna != 0 || linha < 0 ||
        linha >= cdsItinerarios_.QuantidadeRegistros())
      return;
    // Grid row 0 is record 1. The position must be set before Editar, which works on the current
    // record.
    cdsItinerarios_.IrParaRegistro(linha + 1);
    cdsItinerarios_.Editar();
    const bool marcado = Texto(cdsItinerarios_.ValorCampo("SELECIONADO")) == "T";
    cdsItinerarios_.DefinirValor("SELECIONADO", std::string(marcado ? "F" : "T"));
    cdsItinerarios_.Gravar();
    // A repaint is enough: the set of rows is the same, and the mark is drawn from the table
    // through the function given to NovaGradeMarcacao.
    grdItinerarios->viewport()->update();
  } catch (const std::exception& e) {
    Registrar(e, "grdItinerariosCellClick");
  }
}

void TfrmRelatorioItinerarios::grdItinerariosTitleClick(int coluna) {
  try {
    if (grdItinerarios->model() == nullptr || modeloItinerarios_->Campo(coluna) != "SELECIONADO") return;
    // A table at its start and its end at once is empty, and 0 then means there is no position to
    // go back to. Otherwise the record number is kept, because the walk below leaves the cursor at
    // the end.
    const int atual = cdsItinerarios_.Eof() && cdsItinerarios_.Bof() ? 0 : cdsItinerarios_.NumeroRegistro();
    const std::string valor = todosItinerarios_ ? "F" : "T";
    // The walk follows the filter in force, so itineraries hidden from the grid are not checked by
    // the title.
    for (cdsItinerarios_.Primeiro(); !cdsItinerarios_.Eof(); cdsItinerarios_.Proximo()) {
      cdsItinerarios_.Editar();
      cdsItinerarios_.DefinirValor("SELECIONADO", valor);
      cdsItinerarios_.Gravar();
    }
    todosItinerarios_ = !todosItinerarios_;
    if (atual > 0 && atual <= cdsItinerarios_.QuantidadeRegistros()) cdsItinerarios_.IrParaRegistro(atual);
    grdItinerarios->viewport()->update();
  } catch (const std::exception& e) {
    Registrar(e, "grdItinerariosTitleClick");
  }
}

// An invalid hour shows its message and gets the focus back, and the list stays as it was until
// the hour is corrected.
void TfrmRelatorioItinerarios::edtHoraExit(QLineEdit* edit) {
  const std::string m = it::VerificarHora(Texto(edit));
  if (!m.empty()) {
    Mensagem(QString::fromStdString(m), this);
    edit->setFocus();
    return;
  }
  FiltraPeriodosVeiculos();
}

// A valid change of period clears the checks of all itineraries, visible or not, so a print cannot
// include one chosen for the earlier period. The filter is turned off first for that reason. An
// invalid period leaves both the checks and the list untouched.
void TfrmRelatorioItinerarios::FiltraPeriodosVeiculos() {
  try {
    if (!ValidarPeriodos(true)) return;
    cdsItinerarios_.DefinirFiltrado(false);
    for (cdsItinerarios_.Primeiro(); !cdsItinerarios_.Eof(); cdsItinerarios_.Proximo()) {
      if (Texto(cdsItinerarios_.ValorCampo("SELECIONADO")) == "F") continue;
      cdsItinerarios_.Editar();
      cdsItinerarios_.DefinirValor("SELECIONADO", std::string("F"));
      cdsItinerarios_.Gravar();
    }
    AplicarFiltro(FiltroAtual());
  } catch (const std::exception& e) {
    Registrar(e, "FiltraPeriodosVeiculos --Filter:" + cdsItinerarios_.Filtro());
  }
}

// Google is what remains when neither of the other two is checked.
it::TFonteTempo TfrmRelatorioItinerarios::Fonte() const {
  if (chkCalibrador->isChecked()) return it::TFonteTempo::Calibrador;
  if (chkSimulador->isChecked()) return it::TFonteTempo::Simulador;
  return it::TFonteTempo::Google;
}

void TfrmRelatorioItinerarios::btnImprimirClick() {
  // One print at a time: the window services its events between itineraries.
  if (imprimindo_) return;
  it::TPedidoImpressao p;
  p.VeiculoMarcado = !moldura_->Selecao().Vazia();
  if (!p.VeiculoMarcado) {
    Mensagem("Selecione pelo menos um veículo para visualizar o relatório", this);
    return;
  }
  CursorOcupado cursor;
  p.Periodo =
      it::ValidarPeriodos(Texto(edtDataInicial), Texto(edtHoraInicial), Texto(edtDataFinal), Texto(edtHoraFinal));
  // Without a model the grid shows nothing, so the count is 0 even though cdsItinerarios_ still
  // holds rows. The codes below are gathered under the same condition.
  p.ItinerariosListados = grdItinerarios->model() ? cdsItinerarios_.QuantidadeRegistros() : 0;
  p.Opcoes = {chkItinerario->isChecked(), chkResumo->isChecked(), chkInstrucoes->isChecked()};
  codigosImpressao_.clear();
  if (grdItinerarios->model())
    for (int i = 1; i <= cdsItinerarios_.QuantidadeRegistros(); ++i)
      if (Texto(cdsItinerarios_.ValorNaLinha(i, cdsItinerarios_.IndiceCampo("SELECIONADO"))) == "T")
        codigosImpressao_.push_back(Inteiro(cdsItinerarios_.ValorNaLinha(i, cdsItinerarios_.IndiceCampo("CODIGO"))));
  p.ItinerariosMarcados = static_cast<int>(codigosImpressao_.size());
  bool imprime = false;
  // Returns the message and sets imprime; a refusal can come without a message, and the print then
  // ends silently.
  const std::string m = it::VerificarImpressao(p, imprime);
  if (!imprime) {
    if (!m.empty()) {
      // The wait cursor is lifted while the message is open and put back for CursorOcupado to
      // remove.
      QGuiApplication::restoreOverrideCursor();
      Mensagem(QString::fromStdString(m), this);
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    return;
  }
  // The whole part of a TDateTime is the day and the fraction the time, so 45000.75 becomes 45000.
  // Weekly dates are searched from this start of day, whatever the initial hour.
  dataInicial_ = std::floor(p.Periodo.Inicio);
  dataFinal_ = std::floor(p.Periodo.Fim);
  imprimindo_ = true;
  try {
    Imprimir(p.Periodo.Inicio, p.Periodo.Fim);
  } catch (const std::exception& e) {
    // Logged and said: a print that failed must not read as one without itineraries.
    Registrar(e, "btnImprimirClick");
    // Cleared before the message, which runs its own event loop, and on the normal way out as
    // well; a path that left it set would block printing until the form is opened again.
    imprimindo_ = false;
    QGuiApplication::restoreOverrideCursor();
    Mensagem(QString::fromStdString(std::string("Não foi possível montar o relatório: ") + e.what()), this);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return;
  }
  imprimindo_ = false;
}

// Opens the two queries limited to the checked codes, builds the working tables, then shows
// summaries, stops and instructions in that order, as far as each is checked. The start goes
// unnamed because the weekly dates are counted from dataInicial_.
void TfrmRelatorioItinerarios::Imprimir(TDateTime /*inicio*/, TDateTime fim) {
  struct Fechar {
    tabelas::Tabela& a;
    tabelas::Tabela& b;
    // Closes both queries however the print ends, exceptions included. They are members, so left
    // open they would carry this print's state into the next one.
    ~Fechar() {
      a.Fechar();
      b.Fechar();
    }
  } fechar{qryVeiculosItinerarios_, qryInformacoesRelatorio_};
  qryVeiculosItinerarios_.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryVeiculosItinerarios_.Abrir();
  qryVeiculosItinerarios_.DefinirFiltro(it::MontarFiltroCodigos("CODIGO", codigosImpressao_));
  qryVeiculosItinerarios_.DefinirFiltrado(true);
  qryInformacoesRelatorio_.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryInformacoesRelatorio_.Abrir();
  qryInformacoesRelatorio_.DefinirFiltro(it::MontarFiltroCodigos("ITINERARIO", codigosImpressao_));
  qryInformacoesRelatorio_.DefinirFiltrado(true);

  CarregarTodosItinerarios();
  // Without summaries the stop copies are made here. With summaries GerarResumoItinerario makes
  // them while it counts the stops, and running both would copy the stops twice.
  if (!chkResumo->isChecked() && cdsTodosItinerarios_.Ativa()) {
    for (cdsTodosItinerarios_.Primeiro(); !cdsTodosItinerarios_.Eof(); cdsTodosItinerarios_.Proximo()) {
      // The hook and the events serviced below may move this table's cursor, so the position is
      // noted and restored before the loop goes on.
      const int n = cdsTodosItinerarios_.NumeroRegistro();
      GeraVeiculosItinerariosClientes(Inteiro(cdsTodosItinerarios_.ValorCampo("ITINERARIO")),
                                      Texto(cdsTodosItinerarios_.ValorCampo("USAR_DIASSEMANA")) == "T",
                                      Inteiro(cdsTodosItinerarios_.ValorCampo("DIA_SEMANA")), fim, nullptr, nullptr);
      if (AoProcessarItinerario) AoProcessarItinerario();
      QApplication::processEvents();
      cdsTodosItinerarios_.IrParaRegistro(n);
    }
  }
  if (chkResumo->isChecked()) {
    // The table lives as long as the form, so the summaries of the previous print are removed
    // first.
    relatorios::EsvaziarLocal(cdsTodosResumo_);
    for (qryInformacoesRelatorio_.Primeiro(); !qryInformacoesRelatorio_.Eof(); qryInformacoesRelatorio_.Proximo()) {
      GerarResumoItinerario(fim);
      if (AoProcessarItinerario) AoProcessarItinerario();
      QApplication::processEvents();
    }
    ImprimirResumos();
  }
  if (chkItinerario->isChecked()) ImprimirItinerarios();
  if (chkInstrucoes->isChecked()) GerarInstrucoes();
}

// Rebuilds the itineraries to print from the checked vehicles, and empties the stop copies of the
// previous print. It has to run before GeraVeiculosItinerariosClientes, whose rows would otherwise
// be lost.
void TfrmRelatorioItinerarios::CarregarTodosItinerarios() {
  if (cdsVeiculosItinerariosClientes_.Ativa()) relatorios::EsvaziarLocal(cdsVeiculosItinerariosClientes_);
  const std::set<int32_t> escolhidos(codigosImpressao_.begin(), codigosImpressao_.end());
  std::set<int32_t> vistos;
  bool criada = cdsTodosItinerarios_.Ativa();
  if (criada) relatorios::EsvaziarLocal(cdsTodosItinerarios_);
  tabelas::Tabela q("Itinerarios.TodosItinerarios", dm_.RemoteAdapterRelatorios());
  const auto selecionados = VeiculosSelecionados();
  for (const auto& v : selecionados.Itens()) {
    q.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    q.DefinirParametro("CODIGOVEICULO", v.Veiculo);
    q.DefinirParametro("CODIGOOPERACAO", v.Operacao);
    q.Abrir();
    // The columns are copied from the query, so the table can be created only after the first
    // Abrir. Later prints empty it and keep its structure. If no vehicle gives a query, it stays
    // inactive, and the callers test Ativa().
    if (!criada) {
      cdsTodosItinerarios_.CriarLocal(CamposLocais(q, {"TEMPO_TOTAL_SIMULADO"}));
      cdsTodosItinerarios_.DefinirRegistrarAlteracoes(false);
      criada = true;
    }
    for (q.Primeiro(); !q.Eof(); q.Proximo()) {
      const int32_t codigo = Inteiro(q.ValorCampo("ITINERARIO"));
      // The first test drops itineraries that were not checked, the second those already copied.
      // If code 12 comes back for two selected pairs of vehicle and operation, the first insert
      // succeeds and the second reports a duplicate, so it is stored once.
      if (!escolhidos.count(codigo) || !vistos.insert(codigo).second) continue;
      CopiarLinha(q, cdsTodosItinerarios_);
    }
    q.Fechar();
  }
  if (criada) cdsTodosItinerarios_.OrdenarPor("ITINERARIO");
}

// Copies an itinerary's stops into the table of the stops report. A weekly one is copied once for
// each of its dates in the period: with three dates the copies are numbered 1, 2 and 3. Any other
// gets a single copy, numbered 1. contagem and datas may be null; the summary pass uses them to
// get the stop counts and the dates.
void TfrmRelatorioItinerarios::GeraVeiculosItinerariosClientes(int32_t itinerario, bool semanal, int diaSemana,
                                                               TDateTime fim, it::TContagem* contagem,
                                                               std::vector<TDateTime>* datas) {
  std::vector<TDateTime> dias;
  if (semanal) {
    try {
      dias = it::DatasSemanais(dataInicial_, fim, diaSemana);
    } catch (const std::exception& e) {
      Registrar(e, "grdVeiculosCellClick");
    }
    // No date in the period, or a failure to work the dates out, means no copy at all. contagem
    // and datas stay as the caller passed them, so an empty datas gives no summary either.
    if (dias.empty()) return;
  }
  tabelas::Tabela paradas("Itinerarios.Itinerario.Clientes", dm_.RemoteAdapterRelatorios());
  paradas.DefinirParametro("CODIGOVEICULOITINERARIO", itinerario);
  paradas.Abrir();
  paradas.OrdenarPor({{"CODIGOVEICULOITINERARIO"}, {"POSICAO"}});
  // Created from the columns of the first stops read and kept for later prints, which just empty
  // it.
  if (!cdsVeiculosItinerariosClientes_.Ativa() || cdsVeiculosItinerariosClientes_.Campos().empty()) {
    cdsVeiculosItinerariosClientes_.CriarLocal(it::CamposCopiasParadas(paradas.Campos()));
    cdsVeiculosItinerariosClientes_.DefinirRegistrarAlteracoes(false);
  }
  if (semanal) {
    for (size_t k = 0; k < dias.size(); ++k)
      it::PopularParadas(paradas, cdsVeiculosItinerariosClientes_, static_cast<int32_t>(k + 1), dias[k]);
  } else {
    it::PopularParadas(paradas, cdsVeiculosItinerariosClientes_, 1);
  }
  if (datas) *datas = dias;
  if (!contagem) return;
  try {
    // Every copy of an itinerary is equal: its stops are counted once.
    for (paradas.Primeiro(); !paradas.Eof(); paradas.Proximo()) {
      it::TParada s;
      s.PosicaoRota = Inteiro(paradas.ValorCampo("POSICAO_ROTA"));
      s.TipoPonto = Texto(paradas.ValorCampo("TIPO_PONTO"));
      s.Descricao = Texto(paradas.ValorCampo("DESCRICAO"));
      s.CodigoCliente = Inteiro(paradas.ValorCampo("CODIGOCLIENTE"));
      s.CodigoReferencia = Inteiro(paradas.ValorCampo("CODIGOREFERENCIA"));
      s.Permanencia = Decimal(paradas.ValorCampo("PERMANENCIA"));
      it::Contar(*contagem, s);
    }
  } catch (const std::exception& e) {
    Registrar(e, "GeraVeiculosItinerariosClientes->chkResumo.Checked");
    // Thrown again so that GerarResumoItinerario leaves out the summary instead of printing one
    // with partial counts. The stops already copied remain.
    throw;
  }
}

// Works on the current row of qryInformacoesRelatorio_ and joins it by code to
// qryVeiculosItinerarios_, which holds the costs, distances and times. Without a match there is
// neither a summary nor a stop copy for that itinerary. A failure is logged and ends this
// itinerary alone, so the caller goes on to the next.
void TfrmRelatorioItinerarios::GerarResumoItinerario(TDateTime fim) {
  const int32_t codigo = Inteiro(qryInformacoesRelatorio_.ValorCampo("ITINERARIO"));
  if (!qryVeiculosItinerarios_.Localizar("CODIGO", {codigo})) return;
  const auto& q = qryVeiculosItinerarios_;
  const bool semanal = Texto(q.ValorCampo("USAR_DIASSEMANA")) == "T";
  it::TContagem contagem;
  std::vector<TDateTime> datas;
  try {
    GeraVeiculosItinerariosClientes(codigo, semanal, Inteiro(q.ValorCampo("DIA_SEMANA")), fim, &contagem, &datas);
  } catch (const std::exception& e) {
    Registrar(e, "GeraVeiculosItinerariosClientes-> 1 Try...");
    return;
  }
  it::TItinerario r;
  r.Codigo = codigo;
  r.NomeItinerario = Texto(qryInformacoesRelatorio_.ValorCampo("NOMEITINERARIO"));
  r.NomeVeiculo = Texto(qryInformacoesRelatorio_.ValorCampo("NOMEVEICULO"));
  r.NomeOperacao = Texto(qryInformacoesRelatorio_.ValorCampo("NOMEOPERACAO"));
  r.Identificador = Texto(qryInformacoesRelatorio_.ValorCampo("IDENTIFICADOR"));
  r.Categoria = Inteiro(qryInformacoesRelatorio_.ValorCampo("CATEGORIA"));
  r.TipoItinerario = Texto(q.ValorCampo("TIPO_ITINERARIO"));
  r.PrecoCombustivel = Decimal(q.ValorCampo("PRECO_COMBUSTIVEL"));
  r.ConsumoMedio = Decimal(q.ValorCampo("CONSUMO_MEDIO"));
  r.DistanciaTotal = Decimal(q.ValorCampo("DISTANCIA_TOTAL"));
  r.CustoTotal = Decimal(q.ValorCampo("CUSTO_TOTAL"));
  r.CustoPedagio = Decimal(q.ValorCampo("CUSTO_PEDAGIO"));
  r.ConsumoCombustivel = Decimal(q.ValorCampo("CONSUMO_COMBUSTIVEL"));
  r.CustoCombustivel = Decimal(q.ValorCampo("CUSTO_COMBUSTIVEL"));
  r.NumeroPedagios = Inteiro(q.ValorCampo("NUMERO_PEDAGIOS"));
  r.VelocidadeMedia = Inteiro(q.ValorCampo("VELOCIDADE_MEDIA"));
  r.TempoTotal = Decimal(q.ValorCampo("TEMPO_TOTAL"));
  r.TempoTotalSimulado = Decimal(q.ValorCampo("TEMPO_TOTAL_SIMULADO"));
  r.TempoTotalCalibrador = Decimal(q.ValorCampo("TEMPO_TOTAL_CALIBRADOR"));
  try {
    // A weekly itinerary gets one summary per date, numbered like its stop copies: two dates give
    // summaries 1 and 2 with the same counts. Any other gets one summary, numbered 0, with the
    // date from its DATA field.
    if (semanal) {
      for (size_t k = 0; k < datas.size(); ++k)
        it::AcrescentarResumo(cdsTodosResumo_,
                              it::GerarResumo(r, contagem, Fonte(), static_cast<int32_t>(k + 1), datas[k]));
    } else {
      it::AcrescentarResumo(cdsTodosResumo_, it::GerarResumo(r, contagem, Fonte(), 0, Decimal(q.ValorCampo("DATA"))));
    }
  } catch (const std::exception& e) {
    Registrar(e, "GeraTodosResumos");
  }
}

// The report is given by reference and freed when this method returns, so whatever presents it
// must be done with it by then. The callback holds a raw pointer to the same report it is
// registered on.
void TfrmRelatorioItinerarios::ImprimirResumos() {
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioItinerarios", "pprTodosResumos");
  cdsTodosResumo_.Primeiro();
  rel->VincularPipeline("pplTodosResumos", cdsTodosResumo_);
  rel->Registrar("pprTodosResumosBeforePrint", [this, r = rel.get()](TEvento&) {
    logoResumos_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); });
  });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

void TfrmRelatorioItinerarios::ImprimirItinerarios() {
  auto& c = cdsVeiculosItinerariosClientes_;
  // No stop copied (a weekly itinerary without a date in the period): nothing to lay out.
  if (!c.Ativa() || c.Campos().empty() || !cdsTodosItinerarios_.Ativa()) return;
  c.DefinirFiltrado(false);
  // Sorted by copy number first, so a weekly itinerary 10 with two dates and a plain 11 print as
  // 10 (copy 1), 11 (copy 1), 10 (copy 2). The stops of one copy stay together and in position
  // order, which the interval text below depends on.
  c.OrdenarPor({{"Ordem"}, {"CODIGOVEICULOITINERARIO"}, {"POSICAO"}});
  c.Primeiro();
  cdsTodosItinerarios_.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioItinerarios", "pprItinerariosGroup2");
  rel->VincularPipeline("pplVeiculosItinerariosClientes", c);
  rel->VincularPipeline("pplTodosItinerarios", cdsTodosItinerarios_);
  rel->Registrar("pprItinerariosGroup2BeforePrint", [this](TEvento&) {
    // The logo is read on the first print only; every print copies it into the footer's image.
    if (logoItinerarioCarregado_) return;
    // Set before the read, so a company without a logo is not looked up again at each print.
    logoItinerarioCarregado_ = true;
    if (auto l = dm_.CarregarLogoEmpresa()) logoItinerario_ = *l;
  });
  rel->Registrar("ppImage4Print", [this](TEvento& e) {
    if (!logoItinerario_.isEmpty()) e.Imagem = QImage::fromData(logoItinerario_);
  });
  // The header shows the itinerary of the stop being printed.
  rel->Registrar("pdbtxtCODIGOVEICULOITINERARIOGetText", [this, &c](TEvento& e) {
    // This text event serves as a hook: it moves the itinerary table to the code of the current
    // stop, and the text is then cleared so that the code itself is not printed.
    cdsTodosItinerarios_.Localizar("ITINERARIO", {Inteiro(c.ValorCampo("CODIGOVEICULOITINERARIO"))});
    e.Texto.clear();
  });
  // Each text reads the current stop afresh, so the events do not depend on the order in which the
  // layout fires them.
  const auto atual = [&c] { return ParadaNaLinha(c, c.NumeroRegistro()); };
  const auto q = [](const std::string& s) { return QString::fromStdString(s); };
  rel->Registrar("pplblDataItinerario2GetText", [&c, q](TEvento& e) {
    const double saida = Decimal(c.ValorCampo("DATAHORA_SAIDA"));
    e.Texto = q(plataforma::FormatDateTime("dd/mm", saida, it::Formatos()));
  });
  rel->Registrar("pdbtxtDESCRICAO2GetText", [atual, q](TEvento& e) { e.Texto = q(it::TextoDescricao(atual())); });
  rel->Registrar("ppDBTxtParadasAtendimentoGetText", [atual, q](TEvento& e) { e.Texto = q(it::TextoJanela(atual())); });
  rel->Registrar("pdbtxtDATAHORA_CHEGADA2GetText",
                 [atual, q](TEvento& e) { e.Texto = q(it::TextoInstante(atual().Chegada)); });
  rel->Registrar("pdbtxtDATAHORA_SAIDA2GetText",
                 [atual, q](TEvento& e) { e.Texto = q(it::TextoInstante(atual().Saida)); });
  rel->Registrar("pplblParadasPermanencia2GetText",
                 [atual, q](TEvento& e) { e.Texto = q(it::TextoPermanencia(atual())); });
  rel->Registrar("pplblIntervalo2GetText", [&c, atual, q](TEvento& e) {
    const int n = c.NumeroRegistro();
    it::TParadaImpressa anterior;
    // The interval is measured from the previous row only if that row is of the same itinerary and
    // the same copy. If row 5 opens copy 2, row 4 is the last stop of another route, and anterior
    // stays at its defaults. Record 1 has no previous row.
    if (n > 1) {
      const auto mesma = [&](const char* campo) {
        const int i = c.IndiceCampo(campo);
        return Inteiro(c.ValorNaLinha(n, i)) == Inteiro(c.ValorNaLinha(n - 1, i));
      };
      if (mesma("CODIGOVEICULOITINERARIO") && mesma("Ordem")) anterior = ParadaNaLinha(c, n - 1);
    }
    e.Texto = q(it::TextoIntervalo(atual(), anterior));
  });
  rel->Registrar("pplblDistanciaAcumulada2GetText",
                 [atual, q](TEvento& e) { e.Texto = q(it::TextoDistanciaAcumulada(atual())); });
  rel->Registrar("pplblParadasTempoAcumulado2GetText",
                 [atual, q](TEvento& e) { e.Texto = q(it::TextoTempoAcumulado(atual())); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

// Asks the service for the instructions of each checked code and gathers them in one table, in the
// order the codes were listed in the grid. The report is shown only if at least one row came back.
void TfrmRelatorioItinerarios::GerarInstrucoes() {
  relatorios::EsvaziarLocal(cdsTodasInstrucoes_);
  tabelas::Tabela q("Itinerarios.TodasInstrucoes", dm_.RemoteAdapterRelatorios());
  for (const int32_t codigo : codigosImpressao_) {
    q.DefinirParametro("CODIGO", codigo);
    q.Abrir();
    for (q.Primeiro(); !q.Eof(); q.Proximo()) {
      cdsTodasInstrucoes_.Acrescentar();
      // Field by field in order: the remote table spells the first one its own way.
      const auto& campos = cdsTodasInstrucoes_.Campos();
      // Stops at the shorter of the two column lists, so a query with fewer columns leaves the
      // last local ones unset. INSTRUCAO is the one value that is converted on the way, by
      // TextoInstrucao.
      for (size_t i = 0; i < campos.size() && i < q.Campos().size(); ++i) {
        const auto& v = q.ValorCampo(static_cast<int>(i));
        if (campos[i].Nome == "INSTRUCAO")
          cdsTodasInstrucoes_.DefinirValor(campos[i].Nome, Valor(it::TextoInstrucao(Texto(v))));
        else
          cdsTodasInstrucoes_.DefinirValor(campos[i].Nome, v);
      }
      cdsTodasInstrucoes_.Gravar();
    }
    q.Fechar();
  }
  // Reached when none of the checked itineraries has instructions. The user is told why no report
  // appears, with the wait cursor lifted while the message is open.
  if (cdsTodasInstrucoes_.Vazia()) {
    QGuiApplication::restoreOverrideCursor();
    Mensagem("É necessário roteirizar o(s) itinerário(s) para obter o relatório de instruções", this);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return;
  }
  ImprimirInstrucoes();
}

// Needs cdsTodasInstrucoes_ filled, which GerarInstrucoes makes sure of before calling it.
void TfrmRelatorioItinerarios::ImprimirInstrucoes() {
  cdsTodasInstrucoes_.Primeiro();
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioItinerarios", "pprTodasInstrucoes");
  rel->VincularPipeline("pplTodasInstrucoes", cdsTodasInstrucoes_);
  rel->Registrar("pprTodasInstrucoesBeforePrint", [this, r = rel.get()](TEvento&) {
    logoInstrucoes_->Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); });
  });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
