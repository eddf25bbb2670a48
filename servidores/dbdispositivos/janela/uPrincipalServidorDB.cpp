/*
 * Builds the operator window and carries its edits to the settings file and to the running program
 * through nucleo_. The constructor creates and connects the widgets, FormShow then fills them from
 * the file and the core, and edits enable an apply button whose handler writes the file and calls
 * the core. Three timers run beside this: one refreshes worker and reader status, one counts down
 * a pause of the history commands, and one repeats the control-group choice. FormShow must run
 * after construction and before the operator edits, since it loads the values and clears the
 * change marks. Handler exceptions are logged instead of leaving the event loop.
 */
#include "servidores/dbdispositivos/janela/uPrincipalServidorDB.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QShortcut>
#include <QVBoxLayout>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/janela/janela.h"

namespace janela_servidores {

namespace {

// Reads the bytes as UTF-8, which is what QString::fromStdString expects.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The parent owns the label and deletes it, so callers keep a pointer only when they need to
// change the text later.
QLabel* NovoRotulo(const QString& texto, QWidget* pai) {
  auto* l = new QLabel(texto, pai);
  return l;
}

}  // namespace

// Maps a level to the radio button's position: stDebug gives 1, stWarning gives 2, and stError or
// a level without a button gives 0. The order differs from the broker combo box, where stWarning
// is 1 and stDebug is 2, so the two indices must not be mixed.
int IndiceNivelLog(TLogLevel nivel) { return nivel == stDebug ? 1 : nivel == stWarning ? 2 : 0; }
// Inverse of IndiceNivelLog for the three offered levels; an index outside 1 and 2 falls back to
// stError.
TLogLevel NivelDoIndice(int indice) { return indice == 1 ? stDebug : indice == 2 ? stWarning : stError; }
// Text stored under Log/Level. It must follow the same index order as NivelDoIndice, or the file
// and the running logger would disagree after an apply.
const char* TextoNivelIndice(int indice) { return indice == 1 ? "stDebug" : indice == 2 ? "stWarning" : "stError"; }

// The core is held by reference and is used until the destructor ends, so it must outlive the
// window.
TfrmPrincipalServidorDB::TfrmPrincipalServidorDB(INucleoServidorDB& nucleo, const QString& legenda, QWidget* pai)
    : QWidget(pai), nucleo_(nucleo) {
  // Comes first because the lines below dereference widgets that are null until Montar has created
  // them.
  Montar(legenda);
  // Creation: the history box is the operator's only where the program lets it be switched;
  // thread checking off, re-check timer off, thread-check timer on (first after 10 s).
  cbInserirComando_->setChecked(true);
  // Where the core does not allow switching, the box stays checked and the operator cannot start
  // the pause that btnAplicarClick would otherwise begin.
  cbInserirComando_->setEnabled(nucleo_.ComandoHistoricoAlteravel());
  // Single shot: tmrThreadsTimer starts it again at its end, so a slow pass delays the next one
  // instead of piling up behind it.
  tmrThreads_.setSingleShot(true);
  // One tick per second drives the mm:ss countdown. The timer is only configured here;
  // btnAplicarClick starts it when a pause begins.
  tmrDesligarComando_.setInterval(1000);
  QObject::connect(&tmrThreads_, &QTimer::timeout, [this] { tmrThreadsTimer(); });
  QObject::connect(&tmrDesligarComando_, &QTimer::timeout, [this] { tmrDesligarComandoTimer(); });
  tmrThreads_.start(10000);
  // A periodic worker made again after an error takes the box's state too.
  tmrEnvioCG_.setInterval(1000);
  QObject::connect(&tmrEnvioCG_, &QTimer::timeout, [this] { nucleo_.DefinirNaoEnviarCG(cbEnvioCG_->isChecked()); });
  tmrEnvioCG_.start();
  // No pause is pending, so the return time starts as the present; a tick arriving now would count
  // as expired.
  religar_ = QDateTime::currentDateTime();
  abas_->setCurrentIndex(0);
}

// Stops the timers before anything else, then stores the window position while the widget and the
// core are both still usable.
TfrmPrincipalServidorDB::~TfrmPrincipalServidorDB() {
  tmrThreads_.stop();
  tmrDesligarComando_.stop();
  tmrEnvioCG_.stop();
  // An exception escaping a destructor would end the program, so failing to store the position is
  // dropped silently.
  try {
    GravarPosicaoJanela(*this, nucleo_.ArquivoDat());
  } catch (...) {
  }
}

// Creates all widgets and connects their signals. Each widget gets a Qt parent that deletes it, so
// the member pointers do not own anything. Within a tab, signals are connected after the widgets
// their handlers touch exist; keep that order when adding fields, because a handler may run on the
// first change.
void TfrmPrincipalServidorDB::Montar(const QString& legenda) {
  setWindowTitle(legenda);
  resize(640, 420);
  auto* raiz = new QVBoxLayout(this);
  abas_ = new QTabWidget(this);
  raiz->addWidget(abas_);

  // "Log"
  memo_ = new TPaginaLog(nucleo_.Log(), abas_);
  memo_->setObjectName("mmLog");
  abas_->addTab(memo_, "Log");

  // "Configurações"
  abaConfig_ = new QWidget(abas_);
  auto* lc = new QVBoxLayout(abaConfig_);
  auto* grpLog = new QGroupBox("Log", abaConfig_);
  grpLog->setObjectName("rgLog");
  auto* hl = new QHBoxLayout(grpLog);
  auto* grupoLog = new QButtonGroup(this);
  // The position here becomes the button id passed to rgLogClick, so the order must match
  // IndiceNivelLog, NivelDoIndice and TextoNivelIndice.
  const char* itens[] = {"  Error", "  Debug", "  Warning"};
  for (int i = 0; i < 3; ++i) {
    rgLog_[static_cast<size_t>(i)] = new QRadioButton(itens[i], grpLog);
    grupoLog->addButton(rgLog_[static_cast<size_t>(i)], i);
    hl->addWidget(rgLog_[static_cast<size_t>(i)]);
  }
  // idClicked comes from user clicks only. Checking a button from code, as FormShow does, does not
  // reach rgLogClick, so indiceLog_ has to be set there by hand.
  QObject::connect(grupoLog, &QButtonGroup::idClicked, [this](int i) { rgLogClick(i); });
  lc->addWidget(grpLog);

  auto* grpFluxo = new QGroupBox("Controle Fluxo", abaConfig_);
  auto* gf = new QGridLayout(grpFluxo);
  cbInserirComando_ = new QCheckBox("Inserir Comando Historico", grpFluxo);
  cbInserirComando_->setObjectName("cbInserirComandoHistorico");
  lblTempoComando_ = NovoRotulo("00:00", grpFluxo);
  lblTempoComando_->setObjectName("lblTempoComando");
  lblTempoComando_->setToolTip("Tempo para o comando ser ligado automaticamente");
  cbReplicado_ = new QCheckBox("Replicado", grpFluxo);
  cbReplicado_->setObjectName("cbReplicado");
  cbEnvioListaMotoristas_ = new QCheckBox("Envio Lista Motoristas RFID/Mifare", grpFluxo);
  cbEnvioListaMotoristas_->setObjectName("cbEnvioListaMotoristas");
  gf->addWidget(cbInserirComando_, 0, 0);
  gf->addWidget(lblTempoComando_, 0, 1);
  gf->addWidget(cbReplicado_, 1, 0);
  gf->addWidget(cbEnvioListaMotoristas_, 2, 0, 1, 2);
  lc->addWidget(grpFluxo);

  auto* grpTrans = new QGroupBox("Controle Transacional", abaConfig_);
  auto* gt = new QHBoxLayout(grpTrans);
  gt->addWidget(NovoRotulo("TimeOutTransação (s) :", grpTrans));
  // The initial text is set before textChanged is connected, so it does not count as an operator
  // change.
  edtTimeOut_ = new QLineEdit("10", grpTrans);
  edtTimeOut_->setObjectName("edtTimeOut");
  gt->addWidget(edtTimeOut_);
  cbControleAton_ = new QCheckBox("Controle Aton", grpTrans);
  cbControleAton_->setObjectName("cbControleAton");
  cbControleAton_->setToolTip("Permite corrigir problema de GC a cada uma hora");
  gt->addWidget(cbControleAton_);
  lc->addWidget(grpTrans);

  auto* barra = new QHBoxLayout();
  btnDBC_ = new QPushButton("DBC", abaConfig_);
  btnDBC_->setObjectName("btnDBC");
  btnDBC_->setToolTip("Testa conexão com DBClient");
  btnRecarregarListas_ = new QPushButton("RECARREGAR LISTAS", abaConfig_);
  btnRecarregarListas_->setObjectName("btnRecarregarListas");
  btnRecarregarListas_->setToolTip("Recarrega as lista internas com informações de veículos");
  btnAplicar_ = new QPushButton(" Aplicar", abaConfig_);
  btnAplicar_->setObjectName("btnAplicar");
  barra->addWidget(btnDBC_);
  barra->addWidget(btnRecarregarListas_);
  barra->addStretch();
  barra->addWidget(btnAplicar_);
  lc->addStretch();
  lc->addLayout(barra);
  abas_->addTab(abaConfig_, "Configurações");
  QObject::connect(btnAplicar_, &QPushButton::clicked, [this] { btnAplicarClick(); });
  QObject::connect(btnDBC_, &QPushButton::clicked, [this] { btnDBCClick(); });
  QObject::connect(btnRecarregarListas_, &QPushButton::clicked, [this] { btnRecarregarListasClick(); });
  // Connected only now because MarcarConfiguracao dereferences btnAplicar_, which had to be
  // created first.
  for (auto* c : {cbInserirComando_, cbReplicado_, cbEnvioListaMotoristas_, cbControleAton_})
    QObject::connect(c, &QCheckBox::toggled, [this] { MarcarConfiguracao(); });
  QObject::connect(edtTimeOut_, &QLineEdit::textChanged, [this] { MarcarConfiguracao(); });

  // "Conexões"
  abaConexoes_ = new QWidget(abas_);
  auto* lx = new QVBoxLayout(abaConexoes_);
  auto* grpAmq = new QGroupBox("Configuração ActiveMQ", abaConexoes_);
  auto* ga = new QGridLayout(grpAmq);
  edtHost_ = new QLineEdit(grpAmq);
  edtHost_->setObjectName("edtHost");
  edtPorta_ = new QLineEdit(grpAmq);
  edtPorta_->setObjectName("edtPorta");
  // Five characters are enough for the largest TCP port, 65535.
  edtPorta_->setMaxLength(5);
  edtIdentificador_ = new QLineEdit(grpAmq);
  edtIdentificador_->setObjectName("edtIdentificador");
  cbxLogAMQ_ = new QComboBox(grpAmq);
  cbxLogAMQ_->setObjectName("cbxLogAMQ");
  // FormShow selects by these positions and btnAplicarConexaoClick writes the selected text to the
  // file, so both the order and the exact spelling matter.
  cbxLogAMQ_->addItems({"stError", "stWarning", "stDebug"});
  ga->addWidget(NovoRotulo("Host : ", grpAmq), 0, 0);
  ga->addWidget(edtHost_, 0, 1);
  ga->addWidget(NovoRotulo("Port : ", grpAmq), 1, 0);
  ga->addWidget(edtPorta_, 1, 1);
  ga->addWidget(NovoRotulo("Identificador : ", grpAmq), 2, 0);
  ga->addWidget(edtIdentificador_, 2, 1);
  ga->addWidget(NovoRotulo("Log :", grpAmq), 3, 0);
  ga->addWidget(cbxLogAMQ_, 3, 1);
  lx->addWidget(grpAmq);
  grpBus_ = new QGroupBox(abaConexoes_);
  grpBus_->setObjectName("grpBus");
  auto* gb = new QGridLayout(grpBus_);
  rbxConexaoBus_ = new QCheckBox("Utilizar conexão Servidor BUS", grpBus_);
  rbxConexaoBus_->setObjectName("rbxConexaoBus");
  rbnRO_ = new QRadioButton("Utilizar conexão RO via URL:", grpBus_);
  rbnRO_->setObjectName("rbnRO");
  rbnAMQ_ = new QRadioButton("Utilizar conexão ActiveMQ", grpBus_);
  rbnAMQ_->setObjectName("rbnAMQ");
  edtUrl_ = new QLineEdit(grpBus_);
  edtUrl_->setObjectName("edtUrl");
  gb->addWidget(rbxConexaoBus_, 0, 0, 1, 2);
  gb->addWidget(rbnRO_, 1, 0);
  gb->addWidget(edtUrl_, 1, 1);
  gb->addWidget(rbnAMQ_, 2, 0);
  lx->addWidget(grpBus_);
  lx->addStretch();
  auto* barraX = new QHBoxLayout();
  btnAplicarConexao_ = new QPushButton(" Aplicar", abaConexoes_);
  btnAplicarConexao_->setObjectName("btnAplicarConexao");
  barraX->addStretch();
  barraX->addWidget(btnAplicarConexao_);
  lx->addLayout(barraX);
  abas_->addTab(abaConexoes_, "Conexões");
  QObject::connect(btnAplicarConexao_, &QPushButton::clicked, [this] { btnAplicarConexaoClick(); });
  for (auto* e : {edtHost_, edtPorta_, edtIdentificador_, edtUrl_})
    QObject::connect(e, &QLineEdit::textChanged, [this] { MarcarConexao(); });
  QObject::connect(cbxLogAMQ_, &QComboBox::currentIndexChanged, [this] { MarcarConexao(); });
  // Besides marking the change, the box decides whether the connection choices below it can be
  // used.
  QObject::connect(rbxConexaoBus_, &QCheckBox::toggled, [this] {
    AtualizarGrupoBus();
    MarcarConexao();
  });
  // Listening to one radio button covers both: they exclude each other inside the group, so
  // choosing rbnAMQ_ unchecks rbnRO_ and fires this signal.
  QObject::connect(rbnRO_, &QRadioButton::toggled, [this] {
    AtualizarGrupoBus();
    MarcarConexao();
  });

  // "Modo Debug"
  abaDebug_ = new QWidget(abas_);
  auto* ld = new QVBoxLayout(abaDebug_);
  ld->addWidget(
      NovoRotulo("ATENÇÃO!!!! A opção assinalada abaixo NÃO será processada pelo DBDispositivos!", abaDebug_));
  ld->addWidget(NovoRotulo("NA DÚVIDA - DEIXE TUDO DESMARCADO!!!!!!!", abaDebug_));
  auto* gd = new QGridLayout();
  struct C {
    const char* texto;
    const char* dica;
  };
  // The order is significant: cbEnvioCG_ is picked from the resulting list by position. A null
  // hint means the box gets no tooltip.
  const C caixas[] = {{"Eventos", "Alarme V1"},
                      {"Periódicos", nullptr},
                      {"Status Ignição", nullptr},
                      {"Telemetria", nullptr},
                      {"Histórico", nullptr},
                      {"Login", nullptr},
                      {"CAN", nullptr},
                      {"Macros", nullptr},
                      {"Envio de CG", nullptr},
                      {"Comandos", "Enviar comandos para o DBClient"},
                      {"Comandos Novos", "Colocar comandos de baixa"},
                      {"RFID", nullptr}};
  int i = 0;
  for (const auto& c : caixas) {
    auto* cb = new QCheckBox(c.texto, abaDebug_);
    if (c.dica) cb->setToolTip(c.dica);
    // Fills rows of four: box 5 goes to row 1, column 1, and box 8 to row 2, column 0.
    gd->addWidget(cb, i / 4, i % 4);
    debug_.push_back(cb);
    QObject::connect(cb, &QCheckBox::toggled, [this] { MarcarConexao(); });
    ++i;
  }
  // Index 8 is the ninth entry of caixas, "Envio de CG". Inserting an entry before it requires
  // changing this index too.
  cbEnvioCG_ = debug_[8];
  cbEnvioCG_->setObjectName("cbEnvioCG");
  // Takes effect at once, without an apply button; tmrEnvioCG_ then repeats the same call every
  // second.
  QObject::connect(cbEnvioCG_, &QCheckBox::toggled, [this](bool v) { nucleo_.DefinirNaoEnviarCG(v); });
  ld->addLayout(gd);
  // One text per TRotuloTrabalhador value, in enum order. The loop below runs to rtTotalRotulos,
  // so a new enumerator needs a text here as well.
  const char* iniciais[] = {"Sem Informação Alarmes V1",     "Sem Informação Alarmes V2",
                            "Sem Informação Estatístico",    "Sem Informação Periódico",
                            "Sem Informação Histórico",      "Sem Informação Comandos DBC",
                            "Sem Informação Comando Status", "Sem Informação Comando Envio"};
  for (int r = 0; r < rtTotalRotulos; ++r) {
    auto* l = NovoRotulo(iniciais[r], abaDebug_);
    l->setObjectName(QString("lblTrabalhador%1").arg(r));
    l->setFont(QFont("Monospace"));
    rotulos_[static_cast<size_t>(r)] = l;
    ld->addWidget(l);
  }
  lblUltimaVerificacao_ = NovoRotulo("Sem Informação", abaDebug_);
  lblUltimaVerificacao_->setObjectName("lblUltimaVerificacao");
  ld->addWidget(lblUltimaVerificacao_);
  auto* barraD = new QHBoxLayout();
  btnLogThreads_ = new QPushButton("Verificar Threads", abaDebug_);
  btnLogThreads_->setObjectName("btnLogThreads");
  edtIntervalo_ = new QLineEdit("1", abaDebug_);
  edtIntervalo_->setObjectName("edtIntervalo");
  edtIntervalo_->setMaximumWidth(60);
  barraD->addWidget(btnLogThreads_);
  barraD->addWidget(edtIntervalo_);
  barraD->addStretch();
  ld->addLayout(barraD);
  ld->addStretch();
  abas_->addTab(abaDebug_, "Modo Debug");
  QObject::connect(btnLogThreads_, &QPushButton::clicked, [this] { btnLogThreadsClick(); });

  // Status bar: start time, the broker reader's statistics, a free panel.
  auto* status = new QStatusBar(this);
  stsInicio_ = new QLabel("Conectado desde : " + QDateTime::currentDateTime().toString("dd.MM.yy hh:mm:ss"), status);
  stsLeitura_ = new QLabel("[000] 00h 00m 00s 000ms", status);
  stsLeitura_->setObjectName("stsLeitura");
  stsLeitura_->setToolTip(
      "[Qtde Mensagens lidas AMQ em 1 minuto]\nDiferença de tempo entre a criação e o consumo da última mensagem lida");
  status->addWidget(stsInicio_);
  status->addWidget(stsLeitura_);
  // The stretch factor of 1 lets this empty label take the spare width, keeping the other two at
  // their natural size.
  status->addWidget(new QLabel(status), 1);
  raiz->addWidget(status);

  // Ctrl+D alone (Ctrl+Shift+D is another sequence and does nothing).
  auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
  QObject::connect(atalho, &QShortcut::activated, [this] { AlternarDebug(); });
}

// Loads the fields from the settings file and from the core's current state, then clears both
// apply buttons. While mostrando_ is set, the change signals fired by filling the fields do not
// mark anything. Values with a live counterpart, such as replication and the log level, come from
// the core and not from the file.
void TfrmPrincipalServidorDB::FormShow() {
  mostrando_ = true;
  plataforma::config::ArquivoIni ini(nucleo_.ArquivoDat());
  edtHost_->setText(Q(ini.LerTexto("ActiveMQ", "IP", "127.0.0.1")));
  edtPorta_->setText(Q(ini.LerTexto("ActiveMQ", "Porta", "61613")));
  edtIdentificador_->setText(Q(ini.LerTexto("ActiveMQ", "Identificador", nucleo_.TituloAplicacao())));
  const std::string nivel = ini.LerTexto("ActiveMQ", "LogLevel", "stDebug");
  // A missing key reads as stDebug and selects 2, while an unrecognised text selects 0, stError.
  cbxLogAMQ_->setCurrentIndex(nivel == "stWarning" ? 1 : nivel == "stDebug" ? 2 : 0);
  // Length of the history-command pause in minutes; there is no field for it, so it changes only
  // through the file.
  minutos_ = static_cast<int>(ini.LerInteiro("ComandosBaixa", "Minutos", 5));
  // A saved "on" counts only if the core supports the bus, so the box cannot appear checked in a
  // disabled group.
  rbxConexaoBus_->setChecked(ini.LerBooleano("ServidorProcessosTramix", "ligado", false) && nucleo_.BusHabilitado());
  edtUrl_->setText(Q(ini.LerTexto("ServidorProcessosTramix", "url", "")));
  // A missing key means RO; a stored text other than "RO" selects the ActiveMQ option.
  if (ini.LerTexto("ServidorProcessosTramix", "TipoConexao", "RO") == "RO")
    rbnRO_->setChecked(true);
  else
    rbnAMQ_->setChecked(true);
  grpBus_->setEnabled(nucleo_.BusHabilitado());
  // Called explicitly because toggled fires only on a change: a box that was unchecked and stays
  // so would leave its dependent fields enabled.
  AtualizarGrupoBus();
  edtTimeOut_->setText(QString::number(ini.LerInteiro("Configuracoes", "TimeOutTransacao", 10)));
  cbControleAton_->setChecked(ini.LerBooleano("Configuracoes", "ControleGC", false));
  cbReplicado_->setChecked(nucleo_.Replicado());
  cbEnvioListaMotoristas_->setChecked(nucleo_.EnvioListaMotoristas());
  cbInserirComando_->setChecked(nucleo_.InserirComandoHistorico());
  PosicionarJanela(*this, nucleo_.ArquivoDat());
  abas_->setCurrentIndex(0);
  // Set before the button is checked, so that rgLogClick compares later clicks with the level in
  // force.
  indiceLog_ = IndiceNivelLog(nucleo_.Log().LogLevel());
  rgLog_[static_cast<size_t>(indiceLog_)]->setChecked(true);
  btnAplicar_->setEnabled(false);
  btnAplicarConexao_->setEnabled(false);
  // Hidden, not removed: the tab keeps its index, and AlternarDebug can show it again.
  abas_->setTabVisible(abas_->indexOf(abaDebug_), AmbienteDesenvolvimentoAtivo());
  mostrando_ = false;
}

// Enables the apply button of the settings tab, except while FormShow is filling the fields.
void TfrmPrincipalServidorDB::MarcarConfiguracao() {
  if (!mostrando_) btnAplicar_->setEnabled(true);
}

// Same rule as MarcarConfiguracao, for the button of the connections tab.
void TfrmPrincipalServidorDB::MarcarConexao() {
  if (!mostrando_) btnAplicarConexao_->setEnabled(true);
}

// The URL needs both conditions: bus on and RO chosen. With the bus on and ActiveMQ chosen, both
// radio buttons are usable but the URL is not.
void TfrmPrincipalServidorDB::AtualizarGrupoBus() {
  rbnRO_->setEnabled(rbxConexaoBus_->isChecked());
  rbnAMQ_->setEnabled(rbxConexaoBus_->isChecked());
  edtUrl_->setEnabled(rbxConexaoBus_->isChecked() && rbnRO_->isChecked());
}

// Shows or hides the debug tab. Hiding it unchecks its boxes, and through the toggled signal a
// checked cbEnvioCG_ also tells the core to send again, so no debug option stays active out of
// sight.
void TfrmPrincipalServidorDB::AlternarDebug() {
  const int i = abas_->indexOf(abaDebug_);
  const bool mostrar = !abas_->isTabVisible(i);
  abas_->setTabVisible(i, mostrar);
  if (!mostrar)
    for (auto* c : debug_) c->setChecked(false);
}

void TfrmPrincipalServidorDB::rgLogClick(int indice) {
  // A click on the button already selected is not a change and must not enable the apply button.
  if (indice == indiceLog_) return;
  indiceLog_ = indice;
  MarcarConfiguracao();
}

// Applies the settings tab in numbered steps, part to the file and part to the running core. An
// exception ends the sequence at the failing step, is logged, and leaves the button enabled so the
// operator can try again.
void TfrmPrincipalServidorDB::btnAplicarClick() {
  auto& log = nucleo_.Log();
  try {
    plataforma::config::ArquivoIni ini(nucleo_.ArquivoDat());
    // 1. log level, at once
    ini.GravarTexto("Log", "Level", TextoNivelIndice(indiceLog_));
    nucleo_.AplicarNivelLog(NivelDoIndice(indiceLog_));
    // 2. transaction time-out: the next start uses it
    ini.GravarInteiro("Configuracoes", "TimeOutTransacao", NumeroOu(edtTimeOut_->text(), 10));
    // 3. replication
    nucleo_.AtualizarListaIgnorados(cbReplicado_->isChecked(), false);
    ini.GravarBooleano("Configuracoes", "Replicado", cbReplicado_->isChecked());
    // 4. garbage-collection control
    ini.GravarBooleano("Configuracoes", "ControleGC", cbControleAton_->isChecked());
    nucleo_.DefinirControleGC(cbControleAton_->isChecked());
    // 5. history commands: off for `Minutos` minutes, then back on by themselves
    const bool marcado = cbInserirComando_->isChecked();
    // The return time is set only when a pause begins. With minutos_ at 5 it is 300 seconds ahead;
    // applying another setting two minutes later leaves it alone, so the pause is not extended.
    if (!tmrDesligarComando_.isActive() && !marcado) religar_ = QDateTime::currentDateTime().addSecs(minutos_ * 60LL);
    // An active timer means the commands are paused, so equality marks a real switch: checked
    // while paused logs "True", unchecked while not paused logs "False". The other two
    // combinations change nothing and are not logged.
    if (marcado == tmrDesligarComando_.isActive())
      log.AdicionarFmt("Opção Inserir Baixa de Histórico: %s", true, stError, marcado ? "True" : "False");
    // Checking the box ends the pause early; leaving it unchecked during a pause keeps the
    // countdown running undisturbed.
    if (marcado)
      tmrDesligarComando_.stop();
    else if (!tmrDesligarComando_.isActive())
      tmrDesligarComando_.start();
    nucleo_.DefinirInserirComandoHistorico(marcado);
    // Saved before the calls below, so a failure in one of them does not cost the values written
    // so far.
    ini.Salvar();
    // 6. the services window hears of it
    nucleo_.EnviarConfiguracoesGerais();
    // 7. driver lists to the readers
    if (cbEnvioListaMotoristas_->isChecked() != nucleo_.EnvioListaMotoristas()) {
      // Reached only when the box differs from the core's state, so an unrelated apply does not
      // trigger the core's switch again.
      nucleo_.DefinirEnvioListaMotoristas(cbEnvioListaMotoristas_->isChecked());
      ini.GravarBooleano("Configuracoes", "EnvioListaMotoristasMifareRFID", cbEnvioListaMotoristas_->isChecked());
    }
    // 8.
    ini.GravarInteiro("ComandosBaixa", "Minutos", minutos_);
    ini.Salvar();
    btnAplicar_->setEnabled(false);
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "btnAplicarClick");
  }
}

// Runs each second during a pause: turns the history commands back on when the time has come, and
// otherwise only refreshes the countdown label.
void TfrmPrincipalServidorDB::tmrDesligarComandoTimer() {
  const QDateTime agora = QDateTime::currentDateTime();
  if (agora >= religar_) {
    tmrDesligarComando_.stop();
    // Checking the box fires toggled, which would enable the apply button. Its state is saved and
    // restored, so this automatic change is not offered as a pending edit, while a real pending
    // one is kept.
    const bool aplicar = btnAplicar_->isEnabled();
    cbInserirComando_->setChecked(true);
    btnAplicar_->setEnabled(aplicar);
    nucleo_.DefinirInserirComandoHistorico(true);
    // Makes the remainder computed below zero, so the label ends at 00:00.
    religar_ = agora;
  }
  // Clamped at zero so that a passed return time never shows as negative. With 299 seconds left,
  // 299 / 60 is 4 and 299 % 60 is 59, shown as 04:59.
  const qint64 resta = std::max<qint64>(0, agora.secsTo(religar_));
  lblTempoComando_->setText(QString("%1:%2").arg(resta / 60, 2, 10, QChar('0')).arg(resta % 60, 2, 10, QChar('0')));
}

// Validates first, then writes the file, then passes the same values to the running connections.
// Both checks throw before the file is opened, so a rejected form changes nothing.
void TfrmPrincipalServidorDB::btnAplicarConexaoClick() {
  auto& log = nucleo_.Log();
  try {
    // The URL matters only for a bus connection over RO; blanks alone count as empty.
    if (rbxConexaoBus_->isChecked() && rbnRO_->isChecked() && edtUrl_->text().trimmed().isEmpty())
      throw Exception("Obrigatório informar URL");
    bool ok = false;
    const int porta = edtPorta_->text().trimmed().toInt(&ok);
    // Empty or non-numeric text leaves ok false, so the operator is told instead of port 0 being
    // stored.
    if (!ok) throw EConvertError("'" + edtPorta_->text().toStdString() + "' is not a valid integer value");
    plataforma::config::ArquivoIni ini(nucleo_.ArquivoDat());
    ini.GravarTexto("ActiveMQ", "IP", edtHost_->text().toStdString());
    ini.GravarInteiro("ActiveMQ", "Porta", porta);
    ini.GravarTexto("ActiveMQ", "Identificador", edtIdentificador_->text().toStdString());
    ini.GravarTexto("ActiveMQ", "LogLevel", cbxLogAMQ_->currentText().toStdString());
    ini.Salvar();
    nucleo_.AplicarConexao(edtIdentificador_->text().toStdString(), edtHost_->text().toStdString(), porta,
                           LeitorNivelLog(cbxLogAMQ_->currentText().toStdString()));
    // The bus values are not written to the file above; they go to the core, and only if it
    // supports the bus.
    if (nucleo_.BusHabilitado())
      nucleo_.AplicarConexaoBus(rbxConexaoBus_->isChecked(), rbnRO_->isChecked() ? "RO" : "AMQ",
                                edtUrl_->text().trimmed().toStdString());
    // Reached only when each step succeeded; after an error the button stays enabled for another
    // attempt.
    btnAplicarConexao_->setEnabled(false);
  } catch (const std::exception& e) {
    log.Adicionar(std::string("btnAplicarConexao -> ") + e.what(), true, {}, stError);
    // open() returns at once, so the box cannot be a local object; it lives on the heap and
    // WA_DeleteOnClose frees it when dismissed.
    auto* m =
        new QMessageBox(QMessageBox::Warning, windowTitle(), QString::fromStdString(e.what()), QMessageBox::Ok, this);
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->open();
  }
}

void TfrmPrincipalServidorDB::btnRecarregarListasClick() {
  auto& log = nucleo_.Log();
  log.Adicionar("Botão RECARREGAR LISTAS foi pressionado", true, {}, stError);
  // Names the step in progress, so the log tells which of the two reloads failed. A failure in the
  // first skips the second.
  std::string passo = "AtualizarVeiculos";
  try {
    nucleo_.AtualizarVeiculos();
    passo = "Atualizar Lista Ignorados Replicação";
    // Passes true for forcar, unlike the apply button, and keeps the replication state the core
    // already has.
    nucleo_.AtualizarListaIgnorados(nucleo_.Replicado(), true);
  } catch (const std::exception& e) {
    log.Adicionar("btnRecarregarListas -> " + passo + " " + e.what(), true, {}, stError);
  }
}

void TfrmPrincipalServidorDB::btnDBCClick() {
  try {
    nucleo_.TestarDBC();
  } catch (const std::exception& e) {
    nucleo_.Log().AdicionarErroCritico(&e, "TesteEnvioDBC");
  }
}

// Only flips the flag and the caption. The pending timer is not restarted, so the first check
// happens at its next tick, about ten seconds later at most when checking was off.
void TfrmPrincipalServidorDB::btnLogThreadsClick() {
  verificando_ = !verificando_;
  btnLogThreads_->setText(verificando_ ? "Parar Verificação" : "Verificar Threads");
}

// One monitoring pass: with checking on it refreshes the worker labels, and in either case it
// updates the broker reader's statistics in the status bar.
void TfrmPrincipalServidorDB::tmrThreadsTimer() {
  // The handler is public and can be called directly; stopping cancels a tick still pending before
  // the restart at the end.
  tmrThreads_.stop();
  try {
    if (verificando_) {
      lblUltimaVerificacao_->setText("Última Verificação: " +
                                     QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"));
      const auto resumos = nucleo_.Resumos();
      // An empty entry means there is nothing new, so that label keeps its previous text.
      for (size_t i = 0; i < resumos.size(); ++i)
        if (resumos[i]) rotulos_[i]->setText(Q(*resumos[i]));
      // Covers all labels, including those whose text did not change in this pass.
      for (auto* l : rotulos_) ColorirRotulo(*l);
    }
    stsLeitura_->setText(Q(nucleo_.InformacaoLeituraStomp()));
  } catch (const std::exception& e) {
    nucleo_.Log().AdicionarErroCritico(&e, "tmrThreadsTimer");
  }
  // Outside the try block, so monitoring goes on after a failed pass. The interval is read again
  // each time: from the field while checking, otherwise 10 * 1010 = 10100 ms.
  tmrThreads_.start(verificando_ ? IntervaloMonitor(edtIntervalo_->text(), 5) : 10 * 1010);
}

// Never closes the window directly: the event is refused and the decision is left to the answer of
// the question.
void TfrmPrincipalServidorDB::closeEvent(QCloseEvent* e) {
  // The answer comes without blocking the main loop; Yes runs the program's stop, which destroys
  // the window.
  e->ignore();
  plataforma::janela::Perguntar(this, windowTitle(), "Confirma o fechamento do sistema",
                                QMessageBox::Yes | QMessageBox::No, [this](QMessageBox::StandardButton r) {
                                  // Nothing may follow this call, since the window and the
                                  // captured pointer may be gone when it returns. Without a
                                  // handler assigned, Yes leaves the window open.
                                  if (r == QMessageBox::Yes && AoConfirmarFechamento) AoConfirmarFechamento();
                                });
}

}  // namespace janela_servidores
