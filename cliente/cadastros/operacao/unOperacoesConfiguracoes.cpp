// The operation editor's "Configurações Gerais": the settings' controls, how they are read from
// the record as it opens and written back before its post, the daylight-saving windows and zones,
// the address search's default country, state and city, and the checks the save runs while the
// tab is shown to the user.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QButtonGroup>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>

#include <cmath>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/cadastros/operacao/uRegrasOperacoes.h"
#include "cliente/cadastros/operacao/unOperacoesEdita.h"
#include "cliente/comum/uCadastrosComum.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;

namespace {

// Builds the general settings tab and carries its values between the controls and the operation's
// record. Opening fills missing defaults, then loads the controls with carregandoConfiguracoes_
// set, so that loading is not taken for a user's edit. User changes put the record into editing,
// and qryOperacoesBeforePost gathers the controls into it, returning false to stop the post.
// VerificarConfiguracoes stops at the first bad value and leads the user to it. The
// daylight-saving entry window is derived from the exit window and the two zones, while the
// address combos cascade from country to state to city.
constexpr const char* kFormato =
    "Formato do campo \"%1\" está incorreto ou fora do intervalo permitido.\rO intervalo de preenchimento vai de "
    "00:00 até 23:59.";

// An empty text counts as missing too, so the defaults given on opening replace it just as they
// replace a null.
bool Vazio(const Valor& v) { return v.Nulo() || v.ComoTexto().empty(); }

QLineEdit* Edit(const char* nome, QWidget* pai, int tamanho) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  e->setMaxLength(tamanho);
  return e;
}

QComboBox* Combo(const char* nome, QWidget* pai, const QStringList& itens = {}) {
  auto* c = new QComboBox(pai);
  c->setObjectName(nome);
  c->addItems(itens);
  return c;
}

// A time edit left with only its separators (or nothing) typed.
bool SemHora(const QString& texto) {
  // Spaces go first, so an untouched "  :  " becomes ":" and counts as no time.
  QString t = texto;
  t.remove(' ');
  return t.isEmpty() || t == "::" || t == ":";
}

// Gives the whole day number, dropping any time typed with the date, so that DataHora can add the
// hour from its own edit without counting a time twice. Text that does not parse gives none.
std::optional<double> Data(const QString& texto) {
  double d = 0;
  if (!tabelas::LerDataHoraTexto(texto.trimmed().toStdString(), d)) return std::nullopt;
  return std::floor(d);
}

// Date edit + "hh:mm" edit as a date-time; none when either is not valid.
std::optional<double> DataHora(const QLineEdit* data, const QLineEdit* hora) {
  const auto d = Data(data->text());
  const auto h = operacao::HoraDoDia(hora->text().toStdString());
  if (!d || !h) return std::nullopt;
  // Dates are counted in days and hours are fractions of a day: day 45000 with 06:00, which is
  // 0.25, gives 45000.25.
  return *d + *h;
}

void MostrarDataHora(double dt, QLineEdit* data, QLineEdit* hora) {
  data->setText(QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy", dt)));
  hora->setText(QString::fromStdString(operacao::HoraDoDiaTexto(dt)));
}

// Refills a combo with a blank first item whose data is 0, then one item per row with its CODIGO
// as data. A closed table leaves just the blank. The table's cursor ends past the last row, so a
// caller that needs a certain row must locate it again.
void Preencher(QComboBox* c, Tabela& t, const char* campo = "DESCRICAO") {
  const QSignalBlocker b(c);
  c->clear();
  c->addItem(QString(), 0);
  if (!t.Ativa()) return;
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    c->addItem(QString::fromStdString(t.ValorCampo(campo).ComoTexto()),
               static_cast<qlonglong>(t.ValorCampo("CODIGO").ComoInteiro()));
  c->setCurrentIndex(0);
}

// Both the blank item at index 0 and no selection at index -1 give 0, which callers read as no
// choice.
long long Escolhido(const QComboBox* c) { return c->currentIndex() > 0 ? c->currentData().toLongLong() : 0; }

}  // namespace

void TfrmOperacoesEdit::MontarConfiguracoes(QWidget* aba) {
  auto fonte = FonteCadastros();
  // The three address tables are only created here; MostrarCidadePadrao opens them when it first
  // needs them.
  qryPais_ = std::make_unique<Tabela>("RoteirizadorParadaEdita.Pais", fonte);
  qryEstados_ = std::make_unique<Tabela>("RoteirizadorParadaEdita.Estados", fonte);
  qryCidades_ = std::make_unique<Tabela>("RoteirizadorParadaEdita.Cidades", fonte);
  auto* g = new QGridLayout(aba);
  auto caixa = [aba](const char* legenda) {
    auto* c = new QGroupBox(legenda, aba);
    return std::pair{c, new QFormLayout(c)};
  };
  auto [historicos, fh] = caixa("Históricos de Rastreamento");
  cbxClientes =
      Combo("cbxClientes", historicos, {"Visualizar todos Clientes", "Visualizar somente os Clientes do itinerário "});
  cbxReferencias = Combo("cbxReferencias", historicos,
                         {"Visualizar todas Referências", "Visualizar somente as Referências do itinerário"});
  edtPadraoParada = Edit("edtPadraoParada", historicos, 8);
  EdtLigacaoTrajeto = Edit("EdtLigacaoTrajeto", historicos, 8);
  edtDistanciaLigacaoTrajeto = Edit("edtDistanciaLigacaoTrajeto", historicos, 10);
  edtMaxRegistros = Edit("edtMaxRegistros", historicos, 10);
  // The pattern also matches an empty text, so these edits can be cleared.
  for (auto* e : {edtDistanciaLigacaoTrajeto, edtMaxRegistros})
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  fh->addRow(cbxClientes);
  fh->addRow(cbxReferencias);
  fh->addRow("Tempo para Ponto de Parada", edtPadraoParada);
  fh->addRow("Tempo de Ligação Trajeto", EdtLigacaoTrajeto);
  fh->addRow("Dist. máx. de Ligação Trajeto", edtDistanciaLigacaoTrajeto);
  fh->addRow("Máximo de registros retornados", edtMaxRegistros);
  // How customers show in the history: exactly one box stays checked.
  chkVisualizarRazao = new QCheckBox("Visualizar apenas Razão Social dos Clientes", historicos);
  chkVisualizarRazao->setObjectName("chkVisualizarRazao");
  chkVisualizarChaveEstrangeira = new QCheckBox("Visualizar apenas Chave Estrangeira dos Clientes", historicos);
  chkVisualizarChaveEstrangeira->setObjectName("chkVisualizarChaveEstrangeira");
  chkVisualizarAmbos = new QCheckBox("Visualizar Razão Social e Chave Estrangeira dos Clientes", historicos);
  chkVisualizarAmbos->setObjectName("chkVisualizarAmbos");
  for (auto* c : {chkVisualizarRazao, chkVisualizarChaveEstrangeira, chkVisualizarAmbos}) {
    fh->addRow(c);
    connect(c, &QCheckBox::clicked, this, [this, c] { chkModoVisualizacaoClick(c); });
  }
  cbxMaiorIgual = new QRadioButton("Maior Igual", historicos);
  cbxMaiorIgual->setObjectName("cbxMaiorIgual");
  cbxMenorIgual = new QRadioButton("Menor Igual", historicos);
  cbxMenorIgual->setObjectName("cbxMenorIgual");
  auto* distancias = new QHBoxLayout;
  distancias->addWidget(cbxMaiorIgual);
  distancias->addWidget(cbxMenorIgual);
  fh->addRow("Obter Distâncias", distancias);
  cbxUsarGoogle = new QRadioButton("Usar Google", historicos);
  cbxUsarGoogle->setObjectName("cbxUsarGoogle");
  cbxUsarMapLink = new QRadioButton("Usar MapLink", historicos);
  cbxUsarMapLink->setObjectName("cbxUsarMapLink");
  auto* real = new QHBoxLayout;
  real->addWidget(cbxUsarGoogle);
  real->addWidget(cbxUsarMapLink);
  fh->addRow("Cálculo de Distância Real", real);
  // The two pairs are independent choices.
  auto* g1 = new QButtonGroup(historicos);
  // Radio buttons with the same parent exclude each other by default. Without the groups, choosing
  // "Usar Google" would uncheck "Maior Igual".
  g1->addButton(cbxMaiorIgual);
  g1->addButton(cbxMenorIgual);
  auto* g2 = new QButtonGroup(historicos);
  g2->addButton(cbxUsarGoogle);
  g2->addButton(cbxUsarMapLink);
  for (auto* r : {cbxMaiorIgual, cbxMenorIgual, cbxUsarGoogle, cbxUsarMapLink})
    connect(r, &QRadioButton::clicked, this, [this] {
      if (qryOperacoes_->Ativa() && !qryOperacoes_->Vazia()) EditarOperacao();
    });
  g->addWidget(historicos, 0, 0);

  auto [integracao, fi] = caixa("Integracão Datasul");
  cbxEnviarDadosDatasul = new QCheckBox("Enviar Dados Datasul", integracao);
  cbxEnviarDadosDatasul->setObjectName("cbxEnviarDadosDatasul");
  edtDataEnvioDatasul = Edit("edtDataEnvioDatasul", integracao, 10);
  edtHoraEnvioDatasul = Edit("edtHoraEnvioDatasul", integracao, 5);
  fi->addRow(cbxEnviarDadosDatasul);
  auto* envio = new QHBoxLayout;
  envio->addWidget(edtDataEnvioDatasul);
  envio->addWidget(edtHoraEnvioDatasul);
  fi->addRow("Data e Hora Inicial do Envio", envio);
  chkIntegraMacro = new QCheckBox("Integra Macros", integracao);
  chkIntegraMacro->setObjectName("chkIntegraMacro");
  edtIPMacroDestino = Edit("edtIPMacroDestino", integracao, 15);
  // Only digits and dots are typed.
  edtIPMacroDestino->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), edtIPMacroDestino));
  fi->addRow(chkIntegraMacro);
  fi->addRow("IP Macro Destino", edtIPMacroDestino);
  edtHoraMaxima = Edit("edtHoraMaxima", integracao, 5);
  fi->addRow("Hora máxima para abertura de setores", edtHoraMaxima);
  g->addWidget(integracao, 0, 1);

  auto [verao, fv] = caixa("Horário de Verão (GMT)");
  edtDtAvlHorarioVerao_Inicio = Edit("edtDtAvlHorarioVerao_Inicio", verao, 10);
  EdtHrAvlHORARIOVERAO_INICIO = Edit("EdtHrAvlHORARIOVERAO_INICIO", verao, 5);
  edtDtAvlHORARIOVERAO_FIM = Edit("edtDtAvlHORARIOVERAO_FIM", verao, 10);
  EdtHrAvlHORARIOVERAO_FIM = Edit("EdtHrAvlHORARIOVERAO_FIM", verao, 5);
  edtDtServHORARIOVERAO_INICIO = Edit("edtDtServHORARIOVERAO_INICIO", verao, 10);
  EdtHrServHORARIOVERAO_INICIO = Edit("EdtHrServHORARIOVERAO_INICIO", verao, 5);
  edtDtServHORARIOVERAO_FIM = Edit("edtDtServHORARIOVERAO_FIM", verao, 10);
  EdtHrServHORARIOVERAO_FIM = Edit("EdtHrServHORARIOVERAO_FIM", verao, 5);
  auto par = [](QLineEdit* a, QLineEdit* b) {
    auto* l = new QHBoxLayout;
    l->addWidget(a);
    l->addWidget(b);
    return l;
  };
  fv->addRow(new QLabel("Mensagens de Saída (Servidor -> AVL)", verao));
  fv->addRow("Início", par(edtDtAvlHorarioVerao_Inicio, EdtHrAvlHORARIOVERAO_INICIO));
  fv->addRow("Fim", par(edtDtAvlHORARIOVERAO_FIM, EdtHrAvlHORARIOVERAO_FIM));
  fv->addRow(new QLabel("Mensagens de Entrada (AVL -> Servidor)", verao));
  fv->addRow("Início", par(edtDtServHORARIOVERAO_INICIO, EdtHrServHORARIOVERAO_INICIO));
  fv->addRow("Fim", par(edtDtServHORARIOVERAO_FIM, EdtHrServHORARIOVERAO_FIM));
  // The daylight list has one more zone at its end and otherwise matches the official list
  // position by position, so index 2 is (GMT-03:00) in both. The same index conversions serve the
  // two combos, so new zones must keep this alignment.
  CbxFusoOficial = Combo("CbxFusoOficial", verao, {"(GMT-05:00)", "(GMT-04:00)", "(GMT-03:00)", "(GMT-02:00)"});
  CbxFusoVerao =
      Combo("CbxFusoVerao", verao, {"(GMT-05:00)", "(GMT-04:00)", "(GMT-03:00)", "(GMT-02:00)", "(GMT-01:00)"});
  // Starts with no zone at all, since a combo with items would otherwise show its first one. An
  // index of -1 keeps the zone out of the record on posting and fails the check on saving.
  CbxFusoOficial->setCurrentIndex(-1);
  CbxFusoVerao->setCurrentIndex(-1);
  fv->addRow("Fuso Oficial:", CbxFusoOficial);
  fv->addRow("Fuso Verão:", CbxFusoVerao);
  g->addWidget(verao, 1, 0);

  auto [endereco, fe] = caixa("Pesquisar Endereço");
  chkUsarPadrao = new QCheckBox("Usar cidade padrão", endereco);
  chkUsarPadrao->setObjectName("chkUsarPadrao");
  cmbPais = Combo("cmbPais", endereco);
  cmbEstados = Combo("cmbEstados", endereco);
  cmbCidades = Combo("cmbCidades", endereco);
  fe->addRow(chkUsarPadrao);
  fe->addRow("País", cmbPais);
  fe->addRow("Estado", cmbEstados);
  fe->addRow("Cidade", cmbCidades);
  g->addWidget(endereco, 1, 1);
  g->addWidget(MontarSons(aba), 2, 0);
  g->addWidget(MontarAlarmesCores(aba), 2, 1);
  g->addWidget(MontarCercas(aba), 3, 0, 1, 2);
  g->setRowStretch(2, 1);

  Ligar(edtPadraoParada, "TEMPOPARADA");
  Ligar(EdtLigacaoTrajeto, "LIGACAOTRAJETO");
  Ligar(edtDistanciaLigacaoTrajeto, "DISTANCIATRAJETO");
  Ligar(edtMaxRegistros, "MAXREGISTROSDISTANCIAS");
  Ligar(edtIPMacroDestino, "IPMACRODESTINO");
  // The combos of the history views write their field at once.
  for (auto [combo, campo] :
       {std::pair{cbxClientes, "CLIENTES_VISUALIZARBAIXA"}, std::pair{cbxReferencias, "REFERENCIAS_VISUALIZARBAIXA"}})
    connect(combo, &QComboBox::activated, this, [this, campo](int item) {
      auto& t = *qryOperacoes_;
      if (!t.Ativa() || t.Vazia() || item < 0) return;
      EditarOperacao();
      // Item 0, which shows all, is stored as "T" and item 1, itinerary only, as "I". The value is
      // posted at once without calling qryOperacoesBeforePost, so the tab's other controls are not
      // gathered here.
      t.DefinirValor(campo, Valor(item == 0 ? "T" : "I"));
      t.Gravar();
    });
  connect(CbxFusoOficial, &QComboBox::activated, this, [this] {
    // The daylight zone must follow the official one before the entry window is computed, because
    // the window's end uses the daylight zone.
    CbxFusoOficialChange();
    CalcularHorarioEntrada();
  });
  // A daylight zone picked by hand leaves the official one alone and only recomputes the window.
  connect(CbxFusoVerao, &QComboBox::activated, this, [this] { CalcularHorarioEntrada(); });
  // Dates recompute the window as they are typed, hours only once the edit is left or Enter is
  // pressed. Both paths ignore text that does not yet form a date and time.
  for (auto* e : {edtDtAvlHorarioVerao_Inicio, edtDtAvlHORARIOVERAO_FIM})
    connect(e, &QLineEdit::textEdited, this, [this] { CalcularHorarioEntrada(); });
  for (auto* e : {EdtHrAvlHORARIOVERAO_INICIO, EdtHrAvlHORARIOVERAO_FIM})
    connect(e, &QLineEdit::editingFinished, this, [this] { CalcularHorarioEntrada(); });
  // Toggled is also raised when code changes the box, so the date and hour follow the box on
  // loading as well as on a click.
  connect(cbxEnviarDadosDatasul, &QCheckBox::toggled, this, [this](bool ligado) {
    edtDataEnvioDatasul->setEnabled(ligado);
    edtHoraEnvioDatasul->setEnabled(ligado);
  });
  for (QWidget* w : std::initializer_list<QWidget*>{edtDataEnvioDatasul, edtHoraEnvioDatasul, edtHoraMaxima,
                                                    edtDtAvlHorarioVerao_Inicio, EdtHrAvlHORARIOVERAO_INICIO,
                                                    edtDtAvlHORARIOVERAO_FIM, EdtHrAvlHORARIOVERAO_FIM})
    if (auto* e = qobject_cast<QLineEdit*>(w))
      connect(e, &QLineEdit::textEdited, this, [this] {
        // Typing starts the edit, because these texts reach the record only in
        // qryOperacoesBeforePost and a save needs a record in editing to take them.
        if (!carregandoConfiguracoes_ && qryOperacoes_->Ativa() && !qryOperacoes_->Vazia()) EditarOperacao();
      });
  // Clicked is raised by the user and not by setChecked, so loading the record through these boxes
  // does not start an edit.
  for (auto* c : {cbxEnviarDadosDatasul, chkIntegraMacro})
    connect(c, &QCheckBox::clicked, this, [this] {
      if (qryOperacoes_->Ativa() && !qryOperacoes_->Vazia()) EditarOperacao();
    });
  connect(chkUsarPadrao, &QCheckBox::clicked, this, [this] { chkUsarPadraoClick(); });
  connect(cmbPais, &QComboBox::activated, this, [this] { cmbPaisChange(); });
  connect(cmbEstados, &QComboBox::activated, this, [this] { cmbEstadosChange(); });
  // The entry window is computed.
  for (auto* e : {edtDtServHORARIOVERAO_INICIO, EdtHrServHORARIOVERAO_INICIO, edtDtServHORARIOVERAO_FIM,
                  EdtHrServHORARIOVERAO_FIM})
    e->setEnabled(false);
  // The combos stay disabled until the default city is switched on by chkUsarPadraoClick or found
  // in the record by MostrarCidadePadrao.
  for (auto* c : {cmbPais, cmbEstados, cmbCidades}) c->setEnabled(false);
}

// Loads the record into the controls. An empty table is accepted only for a new operation, where
// the default values are not written but the controls are still set.
void TfrmOperacoesEdit::qryOperacoesAfterOpen(bool novo) {
  auto& t = *qryOperacoes_;
  if (!t.Ativa() || (t.Vazia() && !novo)) return;
  carregandoConfiguracoes_ = true;
  // The destructor clears the loading flag on every way out, an exception included. If the flag
  // stayed set, typing in the settings would no longer put the record into editing.
  struct Fim {
    bool& b;
    ~Fim() { b = false; }
  } fim{carregandoConfiguracoes_};
  // A default put into the record: the record enters editing (with its editing defaults) and the
  // value is posted on the client.
  auto padrao = [this, &t, novo](const char* campo, Valor v) {
    // A value already stored is kept, and a new record gets none of these defaults.
    if (novo || !Vazio(t.ValorCampo(campo))) return;
    // qryOperacoesAfterEdit runs only when this code itself starts the edit, so a record already
    // in editing does not go through it twice.
    if (!EmEdicao(t)) {
      t.Editar();
      qryOperacoesAfterEdit();
    }
    t.DefinirValor(campo, std::move(v));
    t.Gravar();
  };
  padrao("TEMPO_MIN_ALARMEPERIODICO", Valor(21600LL));
  padrao("TEMPO_MAX_ALARMEPERIODICO", Valor(86400LL));
  padrao("COR_MIN_ALARMEPERIODICO", Valor("clYellow"));
  padrao("COR_MIN_ALARMEMACROS", Valor("clYellow"));
  padrao("COR_MAX_ALARMEPERIODICO", Valor("clRed"));
  padrao("COR_MAX_ALARMEMACROS", Valor("clRed"));
  padrao("TEMPO_MIN_ALARMEMACROS", Valor(6LL));
  padrao("TEMPO_MAX_ALARMEMACROS", Valor(24LL));
  const auto& macro = t.ValorCampo("HORA_MACRO");
  if (!macro.Nulo()) edtHoraMaxima->setText(QString::fromStdString(operacao::HoraDoDiaTexto(macro.ComoDecimal())));
  // A null field leaves its two edits as they are; nothing is cleared here.
  for (auto [campo, data, hora] :
       {std::tuple{"HORARIOVERAO_AVL_INICIO", edtDtAvlHorarioVerao_Inicio, EdtHrAvlHORARIOVERAO_INICIO},
        std::tuple{"HORARIOVERAO_AVL_FIM", edtDtAvlHORARIOVERAO_FIM, EdtHrAvlHORARIOVERAO_FIM},
        std::tuple{"HORARIOVERAO_SERVIDOR_INICIO", edtDtServHORARIOVERAO_INICIO, EdtHrServHORARIOVERAO_INICIO},
        std::tuple{"HORARIOVERAO_SERVIDOR_FIM", edtDtServHORARIOVERAO_FIM, EdtHrServHORARIOVERAO_FIM}})
    if (const auto& v = t.ValorCampo(campo); !v.Nulo()) MostrarDataHora(v.ComoDecimal(), data, hora);
  const QSignalBlocker b1(CbxFusoOficial), b2(CbxFusoVerao);
  // The field stores the zone's offset while the combo works with positions, so the value is
  // converted here and back again in qryOperacoesBeforePost.
  if (const auto& v = t.ValorCampo("FUSOHORARIO_OFICIAL"); !v.Nulo())
    CbxFusoOficial->setCurrentIndex(operacao::IndiceDoFuso(static_cast<int>(v.ComoInteiro())));
  if (const auto& v = t.ValorCampo("FUSOHORARIO_VERAO"); !v.Nulo())
    CbxFusoVerao->setCurrentIndex(operacao::IndiceDoFuso(static_cast<int>(v.ComoInteiro())));
  // The ERP export: the hour "00:00" when never set, the date today when none.
  const auto& envio = t.ValorCampo("DATAHORA_INICIOENVIODATASUL");
  edtHoraEnvioDatasul->setText(envio.Nulo() ? "00:00"
                                            : QString::fromStdString(operacao::HoraDoDiaTexto(envio.ComoDecimal())));
  // Zero counts as no date, because qryOperacoesBeforePost stores 0 when the export is off and no
  // date was ever set. Without this test the edit would show day zero instead of today.
  const double dia = !envio.Nulo() && envio.ComoDecimal() != 0 ? envio.ComoDecimal() : plataforma::Agora();
  edtDataEnvioDatasul->setText(QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy", dia)));
  cbxEnviarDadosDatasul->setChecked(t.ValorCampo("ENVIAR_ESTATISTICODATASUL").ComoTexto() == "T");
  // Set explicitly because toggled is raised only on a change: a box that was unchecked and stays
  // so would leave the edits enabled.
  edtDataEnvioDatasul->setEnabled(cbxEnviarDadosDatasul->isChecked());
  edtHoraEnvioDatasul->setEnabled(cbxEnviarDadosDatasul->isChecked());
  chkIntegraMacro->setChecked(t.ValorCampo("INTEGRAMACROS").ComoTexto() == "T");
  const std::string modo = t.ValorCampo("MODO_VISUALIZACAO_CLIENTES").ComoTexto();
  // Any other stored value leaves the three boxes unchecked until the user clicks one.
  chkVisualizarRazao->setChecked(modo == "R");
  chkVisualizarChaveEstrangeira->setChecked(modo == "C");
  chkVisualizarAmbos->setChecked(modo == "A");
  const std::string operador = t.ValorCampo("OPERADOR").ComoTexto();
  // A value that is neither "T" nor "F" checks nothing, so the pair keeps its present state. The
  // distance source below works the same way.
  if (operador == "T") cbxMaiorIgual->setChecked(true);
  if (operador == "F") cbxMenorIgual->setChecked(true);
  const std::string google = t.ValorCampo("DISTANCIA_REAL_GOOGLE").ComoTexto();
  if (google == "T") cbxUsarGoogle->setChecked(true);
  if (google == "F") cbxUsarMapLink->setChecked(true);
  CarregarAlarmesCores();
  (t.ValorCampo("SOM_NO_BD").ComoTexto() == "T" ? chkSomDB : chkSomLocal)->setChecked(true);
  AtualizarSons();
  // The old history views "R" and "A" are read as "I" and written so.
  for (auto [campo, combo] :
       {std::pair{"CLIENTES_VISUALIZARBAIXA", cbxClientes}, std::pair{"REFERENCIAS_VISUALIZARBAIXA", cbxReferencias}}) {
    const std::string atual = t.ValorCampo(campo).Nulo() ? std::string() : t.ValorCampo(campo).ComoTexto();
    const std::string lido = operacao::VisualizarBaixaAoAbrir(atual);
    // The record is touched only when the stored view differs from the one read, so opening an
    // up-to-date record causes no edit for this. With an empty table the view is only shown in the
    // combo.
    if (lido != atual && !t.Vazia()) {
      if (!EmEdicao(t)) {
        t.Editar();
        qryOperacoesAfterEdit();
      }
      t.DefinirValor(campo, Valor(lido));
      t.Gravar();
    }
    const QSignalBlocker b(combo);
    combo->setCurrentIndex(operacao::ItemVisualizarBaixa(lido));
  }
}

// Copies the tab's controls into the record, which must be in editing, and tells the caller
// whether it may post. Only a bad export date or hour refuses. Fields set before that refusal keep
// their new values in the record being edited.
bool TfrmOperacoesEdit::qryOperacoesBeforePost() {
  auto& t = *qryOperacoes_;
  QString ip = edtIPMacroDestino->text();
  ip.remove(' ');
  // Spaces are dropped so that the stored address is the same text VerificarConfiguracoes checks.
  t.DefinirValor("IPMACRODESTINO", Valor(ip.toStdString()));
  t.DefinirValor("INTEGRAMACROS", Valor(chkIntegraMacro->isChecked() ? "T" : "F"));
  t.DefinirValor("SOM_NO_BD", Valor(chkSomDB->isChecked() ? "T" : "F"));
  t.DefinirValor("DISTANCIA_REAL_GOOGLE", Valor(cbxUsarGoogle->isChecked() ? "T" : "F"));
  t.DefinirValor("OPERADOR", Valor(cbxMaiorIgual->isChecked() ? "T" : "F"));
  GravarAlarmesCores();
  // A pair that does not form a valid date and time is passed over, so the field keeps its earlier
  // value and is not cleared.
  for (auto [campo, data, hora] :
       {std::tuple{"HORARIOVERAO_AVL_INICIO", edtDtAvlHorarioVerao_Inicio, EdtHrAvlHORARIOVERAO_INICIO},
        std::tuple{"HORARIOVERAO_AVL_FIM", edtDtAvlHORARIOVERAO_FIM, EdtHrAvlHORARIOVERAO_FIM},
        std::tuple{"HORARIOVERAO_SERVIDOR_INICIO", edtDtServHORARIOVERAO_INICIO, EdtHrServHORARIOVERAO_INICIO},
        std::tuple{"HORARIOVERAO_SERVIDOR_FIM", edtDtServHORARIOVERAO_FIM, EdtHrServHORARIOVERAO_FIM}})
    if (const auto dt = DataHora(data, hora)) t.DefinirValor(campo, Valor(*dt));
  // With no zone chosen the index is -1, which has no offset to store, so the field stays as it
  // was.
  if (CbxFusoOficial->currentIndex() >= 0)
    t.DefinirValor("FUSOHORARIO_OFICIAL", Valor(operacao::FusoDoIndice(CbxFusoOficial->currentIndex())));
  if (CbxFusoVerao->currentIndex() >= 0)
    t.DefinirValor("FUSOHORARIO_VERAO", Valor(operacao::FusoDoIndice(CbxFusoVerao->currentIndex())));
  if (cbxEnviarDadosDatasul->isChecked()) {
    t.DefinirValor("ENVIAR_ESTATISTICODATASUL", Valor("T"));
    // The date and hour are required only while the export is on. On failure the user is told and
    // taken to the tab, and the post does not go ahead.
    const auto dt = DataHora(edtDataEnvioDatasul, edtHoraEnvioDatasul);
    if (!dt) {
      Mensagem("Horário para Envio de dados para Datasul é inválido", this);
      IrParaConfiguracoes();
      return false;
    }
    t.DefinirValor("DATAHORA_INICIOENVIODATASUL", Valor(*dt));
  } else {
    t.DefinirValor("ENVIAR_ESTATISTICODATASUL", Valor("F"));
    // A date already stored survives switching the export off, so it is shown again on the next
    // opening. Only a null becomes 0, which opening reads as no date.
    if (t.ValorCampo("DATAHORA_INICIOENVIODATASUL").Nulo()) t.DefinirValor("DATAHORA_INICIOENVIODATASUL", Valor(0.0));
  }
  if (const auto h = operacao::HoraDoDia(edtHoraMaxima->text().toStdString())) {
    const auto& atual = t.ValorCampo("HORA_MACRO");
    // Hours are fractions of a day and may differ by rounding after a round trip through text. One
    // minute is about 0.0007 of a day, far above this tolerance, so a real change is still written
    // while an unchanged hour is not set again.
    if (atual.Nulo() || std::abs(atual.ComoDecimal() - *h) > 1e-9) t.DefinirValor("HORA_MACRO", Valor(*h));
  }
  return true;
}

// Does nothing when the tab is missing or hidden. Signals are blocked so that the switch does not
// run the page control's change handling, and for that reason abaAnterior_ has to be updated by
// hand.
void TfrmOperacoesEdit::IrParaConfiguracoes() {
  auto* a = Aba("tbConfiguracoes");
  if (!a || !pgcCentral->isTabVisible(pgcCentral->indexOf(a))) return;
  const QSignalBlocker bloqueio(pgcCentral);
  pgcCentral->setCurrentWidget(a);
  abaAnterior_ = pgcCentral->currentIndex();
}

// Always returns false, so a check can report and fail in one return statement. The tab is shown
// before the message, so the user sees the settings behind it and the focus lands on a visible
// control.
bool TfrmOperacoesEdit::FalhaConfiguracao(const QString& mensagem, QWidget* foco) {
  IrParaConfiguracoes();
  Mensagem(mensagem, this);
  if (foco) foco->setFocus();
  return false;
}

// The checks run in a fixed order and the first failure ends them, so the user gets one message at
// a time. Later steps rely on earlier ones: the window is compared only after its hours and dates
// have passed.
bool TfrmOperacoesEdit::VerificarConfiguracoes() {
  // The stop and path-link times: an edit left without a time is named as such.
  for (auto [edit, rotulo] : {std::pair{EdtLigacaoTrajeto, "Tempo de Ligação Trajeto"},
                              std::pair{edtPadraoParada, "Tempo para Ponto de Parada"}}) {
    if (operacao::HoraValida(edit->text().toStdString())) continue;
    return FalhaConfiguracao(SemHora(edit->text()) ? QString("Informar valor para o campo: \"%1\"").arg(rotulo)
                                                   : QString(kFormato).arg(rotulo),
                             edit);
  }
  // An empty distance passes, and so does 10000 itself; 10001 fails. The edit takes at most ten
  // digits, so the conversion cannot overflow.
  if (const QString d = edtDistanciaLigacaoTrajeto->text().trimmed(); !d.isEmpty() && d.toLongLong() > 10000)
    return FalhaConfiguracao(
        "O valor do campo \"Distância Máxima de Trajeto\" está acima do intervalo permitido (0 - 10000)",
        edtDistanciaLigacaoTrajeto);
  // The hour edits: only an edit whose hour and minutes are both blank is "obligatory".
  auto hora = [this](QLineEdit* edit, const QString& rotulo) {
    if (operacao::HoraValida(edit->text().toStdString())) return true;
    QString t = edit->text();
    t.remove(' ');
    const bool semNada = t.isEmpty() && edit->text().size() >= 5;
    return FalhaConfiguracao(
        semNada
            ? QString("O campo %1 é de preenchimento obrigatório. Por favor preencha e tente novamente.").arg(rotulo)
            : QString(kFormato).arg(rotulo),
        edit);
  };
  if (!hora(edtHoraMaxima, "Hora máxima para abertura de setores")) return false;
  // The hour is checked even when the export is off. Opening fills it with "00:00" when none is
  // stored, so an operation that never used the export still has an hour here.
  if (!hora(edtHoraEnvioDatasul, "Data e Hora Inicial do Envio")) return false;
  if (!operacao::IpMacroValido(edtIPMacroDestino->text().remove(' ').toStdString()))
    return FalhaConfiguracao("O valor do campo IP Macro Destino esta com o formato incorreto.", edtIPMacroDestino);
  if (!hora(EdtHrAvlHORARIOVERAO_INICIO, "Hora início de Mensagens de Saída(Servidor -> AVL)")) return false;
  if (!hora(EdtHrAvlHORARIOVERAO_FIM, "Hora fim de Mensagens de Saída(Servidor -> AVL)")) return false;
  // Only the exit dates are asked for, since the entry dates are computed from them and their
  // edits are disabled.
  const auto inicioData = Data(edtDtAvlHorarioVerao_Inicio->text());
  if (!inicioData)
    return FalhaConfiguracao(
        "O campo Data Início de Mensagens de Saída(Servidor -> AVL) não pode ficar em branco, por "
        "favor preencha e tente novamente",
        edtDtAvlHorarioVerao_Inicio);
  const auto fimData = Data(edtDtAvlHORARIOVERAO_FIM->text());
  if (!fimData)
    return FalhaConfiguracao(
        "O campo Data Fim de Mensagens de Saída (Servidor -> AVL) não pode ficar em branco, por "
        "favor preencha e tente novamente",
        edtDtAvlHORARIOVERAO_FIM);
  // DataHora is read without a test because both dates and both hours were checked above. This
  // holds only while HoraValida accepts no text that HoraDoDia cannot read, so the two must stay
  // in step.
  const double inicio = *DataHora(edtDtAvlHorarioVerao_Inicio, EdtHrAvlHORARIOVERAO_INICIO);
  const double fim = *DataHora(edtDtAvlHORARIOVERAO_FIM, EdtHrAvlHORARIOVERAO_FIM);
  // Equal instants are allowed; only a start later than the end fails.
  if (inicio > fim)
    return FalhaConfiguracao(
        "Data Hora Inicial de Mensagens de Saída(Servidor -> AVL) não pode ser maior que a sua Data Hora Fim",
        edtDtAvlHORARIOVERAO_FIM);
  // The whole hours between each exit instant and its entry instant are the zone's offset.
  auto horas = [](double saida, std::optional<double> entrada) {
    // Rounding to minutes comes before the division, so a tiny error in the fractions cannot lose
    // an hour. An exit at 10:00 with an entry at 07:00 differs by -0.125 day, which is -180
    // minutes and gives -3. A missing entry gives -1000, which matches no zone in the combos and
    // makes the comparison fail.
    return entrada ? static_cast<int>(std::lround((*entrada - saida) * 24 * 60)) / 60 : -1000;
  };
  // The index is tested first so that FusoDoIndice is not asked about -1. The start is held to the
  // official zone and the end to the daylight zone, the same pairing CalcularHorarioEntrada uses
  // to fill the entry edits.
  if (CbxFusoOficial->currentIndex() < 0 ||
      horas(inicio, DataHora(edtDtServHORARIOVERAO_INICIO, EdtHrServHORARIOVERAO_INICIO)) !=
          operacao::FusoDoIndice(CbxFusoOficial->currentIndex()))
    return FalhaConfiguracao(
        "A Data Hora Início de Mensagens de Entrada e Saída não está de acordo com o Fuso Oficial.", CbxFusoOficial);
  if (CbxFusoVerao->currentIndex() < 0 || horas(fim, DataHora(edtDtServHORARIOVERAO_FIM, EdtHrServHORARIOVERAO_FIM)) !=
                                              operacao::FusoDoIndice(CbxFusoVerao->currentIndex()))
    return FalhaConfiguracao("A Data Hora Fim de Mensagens de Entrada e Saída não está de acordo com o Fuso Verão.",
                             CbxFusoVerao);
  return true;
}

// Unlike most settings here, this one is posted as soon as it is clicked and does not wait for the
// save.
void TfrmOperacoesEdit::chkModoVisualizacaoClick(QCheckBox* clicado) {
  // The clicked box alone stays checked; a click that would leave none checks it again.
  for (auto* c : {chkVisualizarRazao, chkVisualizarChaveEstrangeira, chkVisualizarAmbos}) c->setChecked(c == clicado);
  auto& t = *qryOperacoes_;
  if (!t.Ativa() || t.Vazia()) return;
  EditarOperacao();
  t.DefinirValor("MODO_VISUALIZACAO_CLIENTES", Valor(chkVisualizarAmbos->isChecked()              ? "A"
                                                     : chkVisualizarChaveEstrangeira->isChecked() ? "C"
                                                                                                  : "R"));
  // The post takes the whole tab with it, since qryOperacoesBeforePost gathers the other controls
  // first. If it refuses because of the export date, the new mode stays in the record being edited
  // and is not posted.
  if (qryOperacoesBeforePost()) t.Gravar();
}

// Proposes the daylight zone that goes with the official one; the user can still pick another
// afterwards. It does not compute the window, which the caller does next.
void TfrmOperacoesEdit::CbxFusoOficialChange() {
  const int i = CbxFusoOficial->currentIndex();
  if (i < 0) return;
  const QSignalBlocker b(CbxFusoVerao);
  // The result is held to the last item, so an index past the end cannot leave the combo without a
  // selection.
  CbxFusoVerao->setCurrentIndex(std::min(operacao::IndiceVeraoDoOficial(i), CbxFusoVerao->count() - 1));
}

// The start of the window is converted with the official zone and the end with the daylight zone,
// each on its own. A half whose zone is missing or whose exit does not parse keeps the entry
// values already shown. Writing the entry edits raises no textEdited, so the calculation does not
// trigger itself.
void TfrmOperacoesEdit::CalcularHorarioEntrada() {
  if (CbxFusoOficial->currentIndex() >= 0)
    if (const auto saida = DataHora(edtDtAvlHorarioVerao_Inicio, EdtHrAvlHORARIOVERAO_INICIO))
      MostrarDataHora(operacao::HorarioEntrada(*saida, CbxFusoOficial->currentIndex()), edtDtServHORARIOVERAO_INICIO,
                      EdtHrServHORARIOVERAO_INICIO);
  if (CbxFusoVerao->currentIndex() >= 0)
    if (const auto saida = DataHora(edtDtAvlHORARIOVERAO_FIM, EdtHrAvlHORARIOVERAO_FIM))
      MostrarDataHora(operacao::HorarioEntrada(*saida, CbxFusoVerao->currentIndex()), edtDtServHORARIOVERAO_FIM,
                      EdtHrServHORARIOVERAO_FIM);
  if (!carregandoConfiguracoes_ && qryOperacoes_->Ativa() && !qryOperacoes_->Vazia()) EditarOperacao();
}

// ---------------------------------------------------------------- address search

void TfrmOperacoesEdit::chkUsarPadraoClick() {
  const bool usar = chkUsarPadrao->isChecked();
  for (auto* c : {cmbPais, cmbEstados, cmbCidades}) {
    c->setEnabled(usar);
    // Switching the default off returns the three combos to their blank item. Setting an index
    // from code does not raise activated, so the lists are not filtered again here.
    if (!usar) c->setCurrentIndex(0);
  }
  if (qryOperacoes_->Ativa() && !qryOperacoes_->Vazia()) EditarOperacao();
}

// Narrows the states to the chosen country, so country 1 gives the filter "CODIGOPAIS=1"; the
// blank item lifts the filter and lists every state the table holds. The cities are emptied
// because the state they belonged to is no longer selected.
void TfrmOperacoesEdit::cmbPaisChange() {
  const long long pais = Escolhido(cmbPais);
  auto& e = *qryEstados_;
  e.DefinirFiltro(pais ? "CODIGOPAIS=" + std::to_string(pais) : std::string());
  e.DefinirFiltrado(pais != 0);
  Preencher(cmbEstados, e, "UF");
  cmbCidades->clear();
  cmbCidades->addItem(QString(), 0);
}

void TfrmOperacoesEdit::cmbEstadosChange() {
  const long long estado = Escolhido(cmbEstados);
  auto& c = *qryCidades_;
  // Cities are narrowed only with the box checked and a state chosen; otherwise the filter is
  // lifted and the whole table fills the combo. Code that calls this to show a stored city must
  // therefore check the box first.
  const bool narrowing = chkUsarPadrao->isChecked() && estado;
  c.DefinirFiltro(narrowing ? "CODIGOESTADO=" + std::to_string(estado) : std::string());
  c.DefinirFiltrado(narrowing);
  Preencher(cmbCidades, c);
}

void TfrmOperacoesEdit::MostrarCidadePadrao() {
  // A table already open is left as it is, so showing another record does not read the lists
  // again.
  for (auto* t : {qryPais_.get(), qryEstados_.get(), qryCidades_.get()})
    if (!t->Ativa()) t->Abrir();
  Preencher(cmbPais, *qryPais_);
  Preencher(cmbEstados, *qryEstados_, "UF");
  cmbCidades->clear();
  cmbCidades->addItem(QString(), 0);
  chkUsarPadrao->setChecked(false);
  chkUsarPadraoClick();
  auto& o = *qryOperacoes_;
  if (!o.Ativa() || o.Vazia()) return;
  const bool estava = EmEdicao(o);
  const long long pais = o.ValorCampo("CODIGOPAIS").Nulo() ? 0 : o.ValorCampo("CODIGOPAIS").ComoInteiro();
  const long long cidade = o.ValorCampo("CIDADE_PADRAO").Nulo() ? 0 : o.ValorCampo("CIDADE_PADRAO").ComoInteiro();
  if (pais != 0) {
    // findData gives -1 for a code not in the list, and the maximum turns that into the blank
    // item. The states and cities below are selected the same way.
    cmbPais->setCurrentIndex(std::max(0, cmbPais->findData(static_cast<qlonglong>(pais))));
    cmbPaisChange();
  }
  if (cidade != 0) {
    // Setting the box from code does not raise clicked, so the combos are enabled by hand in the
    // next step. It has to be checked before cmbEstadosChange runs, or the cities would not be
    // narrowed to the state.
    chkUsarPadrao->setChecked(true);
    for (auto* c : {cmbPais, cmbEstados, cmbCidades}) c->setEnabled(true);
    auto& cidades = *qryCidades_;
    // A filter left from an earlier choice could hide the stored city, so it is lifted before the
    // search. The state is then taken from the city's own row.
    cidades.DefinirFiltrado(false);
    if (cidades.Localizar("CODIGO", {Valor(cidade)})) {
      const long long estado = cidades.ValorCampo("CODIGOESTADO").ComoInteiro();
      cmbEstados->setCurrentIndex(std::max(0, cmbEstados->findData(static_cast<qlonglong>(estado))));
      cmbEstadosChange();
      // The city is selected last because cmbEstadosChange refills its combo and goes back to the
      // blank item, which would undo an earlier selection.
      cmbCidades->setCurrentIndex(std::max(0, cmbCidades->findData(static_cast<qlonglong>(cidade))));
    }
  }
  // Showing them changes nothing in the record.
  if (!estava && EmEdicao(o)) o.Cancelar();
}

}  // namespace cliente
