/*
 * Builds and runs the process server's window, with a log page, a settings page and a debug page
 * that can be hidden. Settings travel from the data module into the fields in MostrarConfiguracoes
 * and back through btnAplicarClick; any watched edit in between enables the apply button through
 * Marcar, unless preenchendo_ says the code itself is filling the fields. The debug page shows
 * summaries from the worker threads, refreshed by a one-shot timer that re-arms itself while
 * monitor_ is true. The factory at the end creates the window, ties its closing to a stop request
 * and hands it to its host.
 */
#include "servidores/processos/janela/uServidorProcessos.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/config/ini.h"
#include "servidores/processos/alarmes/uProcessarAlarme.h"
#include "servidores/processos/uProcessarSetores.h"

namespace janela_servidores {

namespace {

// QString::fromStdString reads the bytes as UTF-8, so the summaries and settings passed here must
// be in that encoding.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The parent owns the spin box. QSpinBox clamps later setValue calls to this range, so a stored
// setting outside it is shown, and later applied, as the nearest limit: with a range of 5 to 40, a
// loaded 3 appears as 5.
QSpinBox* Spin(QWidget* pai, const char* nome, int minimo, int maximo, int passo = 1) {
  auto* s = new QSpinBox(pai);
  s->setObjectName(nome);
  s->setRange(minimo, maximo);
  s->setSingleStep(passo);
  return s;
}

}  // namespace

// The order is fixed: Montar creates the widgets, MostrarConfiguracoes fills them, and the
// position is restored once the default size has been set, so that Montar's resize cannot override
// it.
TfrmServidorProcessos::TfrmServidorProcessos(processos::TdmPrincipal& dm, std::filesystem::path arquivoDat,
                                             QWidget* pai)
    : QWidget(pai), dm_(dm), arquivoDat_(std::move(arquivoDat)) {
  Montar();
  // Each refresh starts the next wait only when it has finished, so slow refreshes cannot pile up
  // and the interval can change between rounds.
  tmrResumo_.setSingleShot(true);
  QObject::connect(&tmrResumo_, &QTimer::timeout, [this] { tmrResumoTimer(); });
  MostrarConfiguracoes();
  PosicionarJanela(*this, arquivoDat_);
}

TfrmServidorProcessos::~TfrmServidorProcessos() {
  tmrResumo_.stop();
  // An exception leaving a destructor would end the program, so a failure to save the position is
  // dropped and only the position is lost.
  try {
    GravarPosicaoJanela(*this, arquivoDat_);
  } catch (...) {
  }
}

// Every widget gets a Qt parent, directly or through a layout or tab, and is deleted with it; the
// members are plain pointers for access. Signals are connected here, before the fields receive
// their values, which is why filling them needs preenchendo_.
void TfrmServidorProcessos::Montar() {
  setWindowTitle(QString("GPS_NorvaleGeoCode - Versão %1").arg(Q(GetBuildInfo())));
  setMinimumSize(463, 240);
  resize(526, 365);
  auto* raiz = new QVBoxLayout(this);
  abas_ = new QTabWidget(this);
  raiz->addWidget(abas_);

  memo_ = new TPaginaLog(dm_.Logger(), abas_);
  memo_->setObjectName("mmLog");
  memo_->clear();
  abas_->addTab(memo_, "&Log");

  abaConfig_ = new QWidget(abas_);
  auto* lc = new QVBoxLayout(abaConfig_);
  auto* grpLog = new QGroupBox("Log", abaConfig_);
  grpLog->setObjectName("rgLog");
  auto* hl = new QHBoxLayout(grpLog);
  auto* grupo = new QButtonGroup(this);
  // The index in this list is the button's id, its place in rgLog_ and the IndiceLog that
  // btnAplicarClick sends. The broker level list below has another order: debug is 1 here and 2
  // there.
  const char* itens[] = {"  Error", "  Debug", "  Warning"};
  for (int i = 0; i < 3; ++i) {
    rgLog_[static_cast<size_t>(i)] = new QRadioButton(itens[i], grpLog);
    grupo->addButton(rgLog_[static_cast<size_t>(i)], i);
    hl->addWidget(rgLog_[static_cast<size_t>(i)]);
  }
  // idClicked reports user clicks only, so setChecked in MostrarConfiguracoes does not reach
  // Marcar this way.
  QObject::connect(grupo, &QButtonGroup::idClicked, [this] { Marcar(); });
  lc->addWidget(grpLog);

  auto* grpAmq = new QGroupBox("Conexão ActiveMQ", abaConfig_);
  auto* ga = new QGridLayout(grpAmq);
  edtIPServidorAMQ_ = new QLineEdit(grpAmq);
  edtIPServidorAMQ_->setObjectName("edtIPServidorAMQ");
  edtPortaAMQ_ = new QLineEdit(grpAmq);
  edtPortaAMQ_->setObjectName("edtPortaAMQ");
  // Five characters hold the highest port, 65535. Only the length is limited here; the text is
  // passed on trimmed.
  edtPortaAMQ_->setMaxLength(5);
  edtIdentificador_ = new QLineEdit(grpAmq);
  edtIdentificador_->setObjectName("edtIdentificador");
  cbxNivelLog_ = new QComboBox(grpAmq);
  cbxNivelLog_->setObjectName("cbxNivelLog");
  // btnAplicarClick sends the item's text, not its index, so rewording an item changes the value
  // that is applied.
  cbxNivelLog_->addItems({"stError", "stWarning", "stDebug"});
  ga->addWidget(new QLabel("Host :", grpAmq), 0, 0);
  ga->addWidget(edtIPServidorAMQ_, 0, 1);
  ga->addWidget(new QLabel("Port :", grpAmq), 0, 2);
  ga->addWidget(edtPortaAMQ_, 0, 3);
  ga->addWidget(new QLabel("Identificador : ", grpAmq), 1, 0);
  ga->addWidget(edtIdentificador_, 1, 1);
  ga->addWidget(new QLabel("Log :", grpAmq), 1, 2);
  ga->addWidget(cbxNivelLog_, 1, 3);
  lc->addWidget(grpAmq);

  auto* grpTempo = new QGroupBox("Tempo Máximo Espera para Consultar Base", abaConfig_);
  auto* gt = new QGridLayout(grpTempo);
  edtTempoAlarme_ = Spin(grpTempo, "edtTempoAlarme", 1, 5);
  edtTempoPeriodico_ = Spin(grpTempo, "edtTempoPeriodico", 0, 5);
  edtTempoPeriodico_->setToolTip("Valor 0 será utilizado 15 segundos");
  edtMaxPeriodicoSimultaneos_ = Spin(grpTempo, "edtMaxPeriodicoSimultaneos", 100, 2000, 5);
  edtMaxPeriodicoSimultaneos_->setToolTip(
      "Máximo de periódicos que são processados\na cada ciclo da thread de periódicos");
  edtTempoLimpezaPeriodico_ = Spin(grpTempo, "edtTempoLimpezaPeriodico", 5, 40);
  edtTempoLimpezaPeriodico_->setToolTip("O tempo irá variar entre o mínimo informado e o máximo o dobro do informado.");
  gt->addWidget(new QLabel("Verificar Reprocessamento a cada", grpTempo), 0, 0);
  gt->addWidget(edtTempoAlarme_, 0, 1);
  gt->addWidget(new QLabel("Min.", grpTempo), 0, 2);
  gt->addWidget(new QLabel("Verificar Periódicos Novos a cada", grpTempo), 1, 0);
  gt->addWidget(edtTempoPeriodico_, 1, 1);
  gt->addWidget(new QLabel("Min.", grpTempo), 1, 2);
  gt->addWidget(new QLabel("Máx. Periódicos Simultâneos : ", grpTempo), 2, 0);
  gt->addWidget(edtMaxPeriodicoSimultaneos_, 2, 1);
  gt->addWidget(new QLabel("Limpar Periódicos a cada (05-40)", grpTempo), 3, 0);
  gt->addWidget(edtTempoLimpezaPeriodico_, 3, 1);
  gt->addWidget(new QLabel("Min.", grpTempo), 3, 2);
  lc->addWidget(grpTempo);

  auto* grpIt = new QGroupBox("Espera de Histórico para Processar Itinerário", abaConfig_);
  auto* gi = new QGridLayout(grpIt);
  edtItinerarioTimeoutBaixa_ = Spin(grpIt, "edtItinerarioTimeoutBaixa", 5, 30);
  edtItinerarioTimeoutBaixa_->setToolTip("Valor mínimo 5 minutos e máximo de 30 minutos");
  edtItinerarioAguardaProcessamento_ = new QLineEdit(grpIt);
  edtItinerarioAguardaProcessamento_->setObjectName("edtItinerarioAguardaProcessamento");
  // Four characters still admit 9999; the limit of 2000 is enforced in btnAplicarClick.
  edtItinerarioAguardaProcessamento_->setMaxLength(4);
  edtItinerarioAguardaProcessamento_->setToolTip("Valor máximo permitido = 2000");
  gi->addWidget(new QLabel("Timeout de espera de baixa [5-30]:", grpIt), 0, 0);
  gi->addWidget(edtItinerarioTimeoutBaixa_, 0, 1);
  gi->addWidget(new QLabel("Min.", grpIt), 0, 2);
  gi->addWidget(new QLabel("Aguarda processamento histórico:", grpIt), 1, 0);
  gi->addWidget(edtItinerarioAguardaProcessamento_, 1, 1);
  gi->addWidget(new QLabel("ms", grpIt), 1, 2);
  lc->addWidget(grpIt);

  auto* grpDelta = new QGroupBox("Delta de fim de coleta", abaConfig_);
  auto* gd = new QHBoxLayout(grpDelta);
  edtDeltaFimColeta_ = Spin(grpDelta, "edtDeltaFimColeta", 0, 300, 10);
  edtDeltaFimColeta_->setToolTip("Valor entre 0 e 300");
  gd->addWidget(new QLabel("Adicionar ao tempo apontado", grpDelta));
  gd->addWidget(edtDeltaFimColeta_);
  gd->addWidget(new QLabel("Seg.", grpDelta));
  lc->addWidget(grpDelta);

  auto* barra = new QHBoxLayout();
  btnAplicar_ = new QPushButton(" &Aplicar", abaConfig_);
  btnAplicar_->setObjectName("btnAplicar");
  btnRecarregarOperacoes_ = new QPushButton("Recarregar &Operações", abaConfig_);
  btnRecarregarOperacoes_->setObjectName("btnRecarregarOperacoes");
  btnRecarregarSetores_ = new QPushButton("Recarregar Setores", abaConfig_);
  btnRecarregarSetores_->setObjectName("btnRecarregarSetores");
  barra->addWidget(btnRecarregarOperacoes_);
  barra->addWidget(btnRecarregarSetores_);
  barra->addStretch();
  barra->addWidget(btnAplicar_);
  lc->addLayout(barra);
  // The designed client area is small for the settings: the page scrolls instead of squeezing them.
  auto* rolagem = new QScrollArea(abas_);
  rolagem->setWidgetResizable(true);
  // setWidget makes the scroll area the owner of abaConfig_, so the tab's page is now the scroll
  // area and not abaConfig_ itself.
  rolagem->setWidget(abaConfig_);
  abas_->addTab(rolagem, "&Configurações");
  QObject::connect(btnAplicar_, &QPushButton::clicked, [this] { btnAplicarClick(); });
  QObject::connect(btnRecarregarOperacoes_, &QPushButton::clicked, [this] { btnRecarregarOperacoesClick(); });
  QObject::connect(btnRecarregarSetores_, &QPushButton::clicked, [this] { btnRecarregarSetoresClick(); });
  // The broker log level and the history time-out do not enable " &Aplicar" by themselves.
  for (auto* e : {edtIPServidorAMQ_, edtPortaAMQ_, edtIdentificador_, edtItinerarioAguardaProcessamento_})
    QObject::connect(e, &QLineEdit::textChanged, [this] { Marcar(); });
  for (auto* s : {edtTempoAlarme_, edtTempoPeriodico_, edtMaxPeriodicoSimultaneos_, edtTempoLimpezaPeriodico_,
                  edtDeltaFimColeta_})
    QObject::connect(s, &QSpinBox::valueChanged, [this] { Marcar(); });
  // The page is recognised by ancestry because the settings widget sits inside the scroll area.
  // widget(i) is null when no tab is current (index -1). Coming back to this page is also what
  // re-enables the operations button after a sector reload has disabled it, provided a sector
  // thread exists.
  QObject::connect(abas_, &QTabWidget::currentChanged, [this](int i) {
    if (abas_->widget(i) && abas_->widget(i)->isAncestorOf(abaConfig_))
      btnRecarregarOperacoes_->setEnabled(dm_.ThrSetores() != nullptr);
  });

  abaDebug_ = new QWidget(abas_);
  auto* ld = new QVBoxLayout(abaDebug_);
  auto* barraD = new QHBoxLayout();
  btnVerificarThreads_ = new QPushButton("Verificar Threads", abaDebug_);
  btnVerificarThreads_->setObjectName("btnVerificarThreads");
  edtIntervalo_ = new QLineEdit("1", abaDebug_);
  edtIntervalo_->setObjectName("edtIntervalo");
  edtIntervalo_->setMaximumWidth(60);
  barraD->addWidget(btnVerificarThreads_);
  barraD->addWidget(edtIntervalo_);
  barraD->addStretch();
  ld->addLayout(barraD);
  // The label at index r belongs to the rp constant of the same value used in tmrResumoTimer, so
  // the order of those constants is also the order on screen.
  for (int r = 0; r < rpTotalRotulos; ++r) {
    auto* l = new QLabel("Sem Informação", abaDebug_);
    l->setObjectName(QString("lblResumo%1").arg(r));
    l->setFont(QFont("Monospace"));
    rotulos_[static_cast<size_t>(r)] = l;
    ld->addWidget(l);
  }
  lblUltimaVerificacao_ = new QLabel("Sem Informação", abaDebug_);
  lblUltimaVerificacao_->setObjectName("lblUltimaVerificacao");
  lblInfoAlarmes_ = new QLabel("Sem Informação", abaDebug_);
  lblInfoAlarmes_->setObjectName("lblInfoAlarmes");
  ld->addWidget(lblUltimaVerificacao_);
  ld->addWidget(lblInfoAlarmes_);
  ld->addStretch();
  abas_->addTab(abaDebug_, "&Debug");
  QObject::connect(btnVerificarThreads_, &QPushButton::clicked, [this] { btnVerificarThreadsClick(); });

  // The time is taken once, when the window is built, and is not updated afterwards.
  auto* status = new QStatusBar(this);
  status->addWidget(
      new QLabel("Conectado desde : " + QDateTime::currentDateTime().toString("dd.MM.yy hh:mm:ss"), status), 1);
  raiz->addWidget(status);

  auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
  QObject::connect(atalho, &QShortcut::activated, [this] { AlternarDebug(); });
  btnAplicar_->setEnabled(false);
}

// Setting a value fires the same change signals as typing, so preenchendo_ stays true until all
// fields are filled; otherwise opening the window would already offer to apply. The fields show
// the values held by the data module, except the identifier.
void TfrmServidorProcessos::MostrarConfiguracoes() {
  preenchendo_ = true;
  const auto& c = dm_.Configuracoes();
  plataforma::config::ArquivoIni ini(arquivoDat_);
  edtDeltaFimColeta_->setValue(dm_.DeltaFimColeta());
  // The identifier is read from the file, and the loaded configuration serves only as the default
  // when the key is absent.
  edtIdentificador_->setText(Q(ini.LerTexto("CONFIGURACAO", "Identificador", c.IdentificadorServidor)));
  edtTempoAlarme_->setValue(dm_.TempoMaximoEsperaAlarme());
  edtTempoPeriodico_->setValue(dm_.TempoMaximoEsperaPeriodico());
  edtTempoLimpezaPeriodico_->setValue(dm_.TempoMinimoEsperaLimpezaPeriodico());
  edtItinerarioAguardaProcessamento_->setText(QString::number(dm_.ItinerarioTempoAguardo()));
  edtItinerarioTimeoutBaixa_->setValue(dm_.ItinerarioTimeOut());
  edtMaxPeriodicoSimultaneos_->setValue(dm_.MaxPeriodicosProcessados());
  // A level other than debug or warning selects the first button, Error. The combo box below falls
  // back to its first item in the same way.
  rgLog_[static_cast<size_t>(dm_.Logger().LogLevel() == stDebug     ? 1
                             : dm_.Logger().LogLevel() == stWarning ? 2
                                                                    : 0)]
      ->setChecked(true);
  edtPortaAMQ_->setText(QString::number(c.PortaAMQ));
  edtIPServidorAMQ_->setText(Q(c.IpAMQ));
  cbxNivelLog_->setCurrentIndex(c.NivelLogAMQ == stWarning ? 1 : c.NivelLogAMQ == stDebug ? 2 : 0);
  btnAplicar_->setEnabled(false);
  preenchendo_ = false;
}

void TfrmServidorProcessos::Marcar() {
  if (!preenchendo_) btnAplicar_->setEnabled(true);
}

// An ordinary method, not a Qt event handler: the factory calls it once the window is shown. In a
// development environment it opens the debug page and starts monitoring; otherwise it selects the
// log page before hiding the debug tab, so the hidden tab is never the current one.
void TfrmServidorProcessos::FormShow() {
  const int debug = abas_->indexOf(abaDebug_);
  if (AmbienteDesenvolvimentoAtivo()) {
    abas_->setTabVisible(debug, true);
    abas_->setCurrentIndex(debug);
    // The click handler is a toggle, so calling it while monitoring is on would switch it off.
    if (!monitor_) btnVerificarThreadsClick();
  } else {
    abas_->setCurrentIndex(0);
    abas_->setTabVisible(debug, false);
  }
}

// Hiding the page also stops the monitor, which would otherwise go on querying the threads for
// labels that cannot be seen. Showing it does not start the monitor.
void TfrmServidorProcessos::AlternarDebug() {
  const int i = abas_->indexOf(abaDebug_);
  const bool mostrar = !abas_->isTabVisible(i);
  abas_->setTabVisible(i, mostrar);
  if (!mostrar && monitor_) btnVerificarThreadsClick();
}

void TfrmServidorProcessos::btnAplicarClick() {
  bool ok = false;
  const int espera = edtItinerarioAguardaProcessamento_->text().trimmed().toInt(&ok);
  // Text that is not a number counts as 2500 and so takes the same path as a value that is too
  // high: "", "abc" and "2001" all become 1000, while "2000" is kept. This must happen before the
  // fields are copied into c.
  if ((ok ? espera : 2500) > 2000) edtItinerarioAguardaProcessamento_->setText("1000");
  processos::TdmPrincipal::TCamposJanela c;
  c.Identificador = edtIdentificador_->text().toStdString();
  c.TempoAlarme = edtTempoAlarme_->text().toStdString();
  c.TempoPeriodico = edtTempoPeriodico_->text().toStdString();
  c.TempoLimpeza = edtTempoLimpezaPeriodico_->text().toStdString();
  c.DeltaFimColeta = edtDeltaFimColeta_->text().toStdString();
  c.Simultaneos = edtMaxPeriodicoSimultaneos_->text().toStdString();
  c.AguardaProcessamento = edtItinerarioAguardaProcessamento_->text().toStdString();
  c.TimeOut = edtItinerarioTimeoutBaixa_->text().toStdString();
  c.Ip = edtIPServidorAMQ_->text().toStdString();
  c.Porta = edtPortaAMQ_->text().trimmed().toStdString();
  c.NivelLogAMQ = cbxNivelLog_->currentText().toStdString();
  for (int i = 0; i < 3; ++i)
    if (rgLog_[static_cast<size_t>(i)]->isChecked()) c.IndiceLog = i;
  dm_.AtualizarVariaveis(c);
  preenchendo_ = true;
  // The field is refilled from c after the call, so it shows the value c holds at that point.
  edtItinerarioAguardaProcessamento_->setText(Q(c.AguardaProcessamento));
  preenchendo_ = false;
  // Comes last because the setText calls above can enable the button through Marcar.
  btnAplicar_->setEnabled(false);
}

// Override cursors form a stack in Qt, so the set here needs the restore at the end.
void TfrmServidorProcessos::btnRecarregarOperacoesClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  dm_.Logger().Adicionar("RECARREGANDO OPERAÇÕES", true, {}, stError);
  btnRecarregarOperacoes_->setEnabled(false);
  // Lets the disabled button and the wait cursor be painted before the work below. It can also
  // deliver pending clicks, which is why the button is disabled first.
  QCoreApplication::processEvents();
  // The rule engine lives in the alarm processor: both reload through it. The hand-over returns at
  // once, so the button comes back when the request is queued.
  if (auto a = dm_.ThrAlarmes()) {
    a->RecarregarOperacoes();
    a->AdicionarAlarmeLista();
  }
  btnRecarregarOperacoes_->setEnabled(true);
  QApplication::restoreOverrideCursor();
}

// Ends the running sector thread instead of reloading in place. Pressing again before a new thread
// exists does nothing, because the thread is then missing or already reports Encerrado.
void TfrmServidorProcessos::btnRecarregarSetoresClick() {
  auto s = dm_.ThrSetores();
  if (!s || s->Encerrado()) return;
  dm_.LogSetores().Adicionar("PRESSIONADO PARA RECARREGAR SETORES", true, {}, stDebug);
  dm_.Logger().Adicionar("PRESSIONADO PARA RECARREGAR SETORES", true, {}, stDebug);
  // The host's next tick makes a new sector thread, which loads the sectors again.
  s->Finalizar();
  // Nothing in this method enables the operations button again; that happens on the next switch to
  // the settings page.
  btnRecarregarOperacoes_->setEnabled(false);
}

// One button both starts and stops the monitor, with monitor_ as the state.
void TfrmServidorProcessos::btnVerificarThreadsClick() {
  if (!monitor_) {
    dm_.Logger().Adicionar("LIGANDO THREADS", true, {}, stError);
    lblInfoAlarmes_->setText("Aguarde!!");
    // Must be set before the first refresh, since tmrResumoTimer re-arms the timer only while
    // monitor_ is true. "Aguarde!!" stays on screen until a refresh finds an alarm processor.
    monitor_ = true;
    tmrResumoTimer();
    btnVerificarThreads_->setText("Parar Verificação");
  } else {
    dm_.Logger().Adicionar("DESLIGANDO THREADS", true, {}, stError);
    monitor_ = false;
    tmrResumo_.stop();
    btnVerificarThreads_->setText("Verificar Threads");
    lblInfoAlarmes_->setText("Desligado!!");
  }
}

void TfrmServidorProcessos::closeEvent(QCloseEvent* e) {
  e->accept();
  // AoFechar may be unset, and calling an empty std::function throws.
  if (AoFechar) AoFechar();
}

// Runs from the timer and also directly when monitoring starts, hence the stop at the top. While
// the program is ending the threads are no longer queried and the labels keep their last text.
void TfrmServidorProcessos::tmrResumoTimer() {
  tmrResumo_.stop();
  if (!dm_.TerminarExecucao()) {
    lblUltimaVerificacao_->setText("Última Verificação: " + QDateTime::currentDateTime().toString("dd.MM hh:mm:ss"));
    // The cast gives null both for a missing thread and for one of another type. In that case the
    // alarm labels keep their previous text, whereas the route and sector labels below are reset
    // to a "Sem Informação" text.
    if (auto* a = dynamic_cast<processos::TProcessarAlarme*>(dm_.ThrAlarmes().get())) {
      // The qualified name calls TProcessar's own Resumo even if the derived class overrides it.
      rotulos_[rpAlarmes]->setText(Q(a->processos::TProcessar::Resumo()));
      rotulos_[rpReprocessamento]->setText(Q(a->ResumoReprocessamento()));
      rotulos_[rpColetor]->setText(Q(a->ResumoColetor()));
      rotulos_[rpCumprimentos]->setText(Q(a->ResumoCumprimentos()));
      rotulos_[rpPacMan]->setText(Q(a->ResumoPacMan()));
      rotulos_[rpServidor]->setText(Q(a->ResumoServidor()));
      // Each arg call fills the lowest marker still open, so the order of the calls must follow %1
      // to %4.
      lblInfoAlarmes_->setText(QString("Rodadas: %1 | Inseridos: %2 | Enviados: %3 | Pendentes: %4")
                                   .arg(a->Rodadas())
                                   .arg(a->AlarmesInseridos())
                                   .arg(a->AlarmesEnviados())
                                   .arg(a->Pendentes()));
    }
    if (auto r = dm_.ThrRotas())
      rotulos_[rpRotas]->setText(Q(r->Resumo()));
    else
      rotulos_[rpRotas]->setText("Sem Informação Rotas");
    if (auto* s = dynamic_cast<processos::TProcessarSetores*>(dm_.ThrSetores().get())) {
      rotulos_[rpSetores]->setText(Q(s->Resumo()));
      rotulos_[rpSetoresMacros]->setText(Q(s->ResumoMacros()));
      rotulos_[rpSetoresPeriodicos]->setText(Q(s->ResumoPeriodicos()));
      rotulos_[rpCmdMotoristas]->setText(Q(s->ResumoCmdMotoristas()));
    } else {
      rotulos_[rpSetores]->setText("Sem Informação Setores");
      rotulos_[rpSetoresMacros]->setText("Sem Informação Setores Macros");
      rotulos_[rpSetoresPeriodicos]->setText("Sem Informação Setores Periodicos");
      rotulos_[rpCmdMotoristas]->setText("Sem Informação Cmd Motoristas");
    }
    if (auto p = dm_.ThrPeriodicos()) rotulos_[rpPeriodico]->setText(Q(p->Resumo()));
    for (auto* l : rotulos_) ColorirRotulo(*l);
  }
  // The interval field is read on every round, so a new entry takes effect from the next wait
  // without restarting the monitor.
  if (monitor_) tmrResumo_.start(IntervaloMonitor(edtIntervalo_->text(), 5));
}

}  // namespace janela_servidores

#include "plataforma/janela/janela.h"
#include "servidores/processos/janela/JanelaProcessos.h"

namespace janela_servidores {

// AoFechar is set before the window is shown, so even an immediate close requests the stop. The
// lambda keeps a reference to ctx, which must therefore outlive the window.
std::unique_ptr<plataforma::servico::IJanela> CriarJanelaProcessos(plataforma::servico::Contexto& ctx,
                                                                   processos::TdmPrincipal& dm) {
  auto janela = std::make_unique<TfrmServidorProcessos>(dm, ctx.ArquivoDat());
  janela->AoFechar = [&ctx] { ctx.SolicitarParada(); };
  janela->show();
  janela->FormShow();
  // Needs the raw pointer before the move below, after which janela is null.
  plataforma::janela::JanelaCriada(janela.get());
  return std::make_unique<TJanelaHospedada>(std::move(janela));
}

}  // namespace janela_servidores
