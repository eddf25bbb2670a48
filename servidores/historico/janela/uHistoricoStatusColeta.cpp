/*
 * Builds the feeder's window and keeps it in step with the running data module. Settings are
 * filled from the module and the .dat file, edits enable the apply button, and applying writes the
 * file and passes the values to the logs, the broker manager and the distributor. A single-shot
 * timer that rearms itself refreshes the worker monitor while it is switched on. Closing the
 * window asks the workers to finish and then calls AoFechar, which the factory at the end ties to
 * the service's stop request.
 */
#include "servidores/historico/janela/uHistoricoStatusColeta.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"

namespace janela_servidores {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
// The log choice's order: Error, Warning, Debug.
int IndiceDoNivel(TLogLevel n) { return n == stWarning ? 1 : n == stDebug ? 2 : 0; }
// Inverse of IndiceDoNivel; an index other than 1 or 2 gives stError, so the two functions must
// change together.
TLogLevel NivelDoIndiceAlimentador(int i) { return i == 1 ? stWarning : i == 2 ? stDebug : stError; }
// The text stored under Log/Level, which LeitorNivelLog turns back into a level at the next start.
const char* TextoDoIndice(int i) { return i == 1 ? "stWarning" : i == 2 ? "stDebug" : "stError"; }

}  // namespace

// Montar must come first, because MostrarConfiguracoes writes into the widgets it creates. The
// timer is single-shot: tmrThreadsTimer starts it again after each refresh, so a slow refresh
// cannot pile up ticks.
TfrmHistoricoStatusColeta::TfrmHistoricoStatusColeta(alim::TDMPrincipal& dm, std::filesystem::path arquivoDat,
                                                     QWidget* pai)
    : QWidget(pai), dm_(dm), arquivoDat_(std::move(arquivoDat)) {
  Montar();
  tmrThreads_.setSingleShot(true);
  QObject::connect(&tmrThreads_, &QTimer::timeout, [this] { tmrThreadsTimer(); });
  MostrarConfiguracoes();
}

// Saving the position may throw, and an exception that leaves a destructor ends the program, so it
// is swallowed: at worst the window opens elsewhere next time.
TfrmHistoricoStatusColeta::~TfrmHistoricoStatusColeta() {
  tmrThreads_.stop();
  try {
    GravarPosicaoJanela(*this, arquivoDat_);
  } catch (...) {
  }
}

// Creates the widgets and connects them. Each has a Qt parent that deletes it, so the raw pointers
// kept in the members are not owned and must not be deleted.
void TfrmHistoricoStatusColeta::Montar() {
  setWindowTitle(QString("HistoricoStatusColeta - Versão %1").arg(Q(GetBuildInfo())));
  resize(560, 420);
  auto* raiz = new QVBoxLayout(this);
  abas_ = new QTabWidget(this);
  raiz->addWidget(abas_);

  memo_ = new TPaginaLog(dm_.Log(), abas_);
  memo_->setObjectName("mmLog");
  memo_->clear();
  abas_->addTab(memo_, "&Log");

  auto* abaConfig = new QWidget(abas_);
  auto* lc = new QVBoxLayout(abaConfig);
  auto* grpLog = new QGroupBox("Log", abaConfig);
  grpLog->setObjectName("rgLog");
  auto* hl = new QHBoxLayout(grpLog);
  auto* grupo = new QButtonGroup(this);
  const char* itens[] = {"  Error", "  Warning", "  Debug"};
  // The button's id in the group equals its index in rgLog_, which is also the index used by
  // IndiceDoNivel and TextoDoIndice. Reordering the texts means changing those functions too.
  for (int i = 0; i < 3; ++i) {
    rgLog_[static_cast<size_t>(i)] = new QRadioButton(itens[i], grpLog);
    grupo->addButton(rgLog_[static_cast<size_t>(i)], i);
    hl->addWidget(rgLog_[static_cast<size_t>(i)]);
  }
  QObject::connect(grupo, &QButtonGroup::idClicked, [this] { Marcar(); });
  lc->addWidget(grpLog);

  auto* grpAmq = new QGroupBox("Conexão ActiveMQ", abaConfig);
  auto* ga = new QGridLayout(grpAmq);
  edtHost_ = new QLineEdit(grpAmq);
  edtHost_->setObjectName("edtHost");
  edtPorta_ = new QLineEdit(grpAmq);
  edtPorta_->setObjectName("edtPorta");
  edtPorta_->setMaxLength(5);
  edtIdentificador_ = new QLineEdit(grpAmq);
  edtIdentificador_->setObjectName("edtIdentificador");
  cbxLogAMQ_ = new QComboBox(grpAmq);
  cbxLogAMQ_->setObjectName("cbxLogAMQ");
  // Same order as the log buttons, since IndiceDoNivel also selects the entry here. The texts
  // themselves are saved and read back through LeitorNivelLog.
  cbxLogAMQ_->addItems({"stError", "stWarning", "stDebug"});
  cbEnvioQueue_ = new QCheckBox("Envio Msg Queue", grpAmq);
  cbEnvioQueue_->setObjectName("cbEnvioQueue");
  ga->addWidget(new QLabel("Host :", grpAmq), 0, 0);
  ga->addWidget(edtHost_, 0, 1);
  ga->addWidget(new QLabel("Port :", grpAmq), 0, 2);
  ga->addWidget(edtPorta_, 0, 3);
  ga->addWidget(new QLabel("Identificador : ", grpAmq), 1, 0);
  ga->addWidget(edtIdentificador_, 1, 1);
  ga->addWidget(new QLabel("Log :", grpAmq), 1, 2);
  ga->addWidget(cbxLogAMQ_, 1, 3);
  ga->addWidget(cbEnvioQueue_, 2, 0, 1, 2);
  lc->addWidget(grpAmq);

  auto* grpTempo = new QGroupBox("Controle Timeout", abaConfig);
  auto* gt = new QGridLayout(grpTempo);
  edtTimeoutHistorico_ = new QSpinBox(grpTempo);
  edtTimeoutHistorico_->setObjectName("edtTimeoutHistorico");
  // These limits, and the 60 to 2880 below, match those in TDMPrincipal::LerConfiguracoes. A wider
  // range here would let the user save a value that the next start replaces with the default.
  edtTimeoutHistorico_->setRange(30, 2880);
  edtTimeoutHistorico_->setSingleStep(5);
  edtTimeoutHistorico_->setToolTip("Tempo de espera por históricos Min(30 min) Max(2880 min)");
  edtTimeoutMacro_ = new QSpinBox(grpTempo);
  edtTimeoutMacro_->setObjectName("edtTimeoutMacro");
  edtTimeoutMacro_->setRange(60, 2880);
  edtTimeoutMacro_->setSingleStep(15);
  edtTimeoutMacro_->setToolTip("Tempo de espera por apontamentos Min(60 min) Max(2880 min)");
  gt->addWidget(new QLabel("TimeOut Histórico (m) :", grpTempo), 0, 0);
  gt->addWidget(edtTimeoutHistorico_, 0, 1);
  gt->addWidget(new QLabel("TimeOut Apontamento (m) :", grpTempo), 1, 0);
  gt->addWidget(edtTimeoutMacro_, 1, 1);
  lc->addWidget(grpTempo);
  lc->addStretch();
  auto* barra = new QHBoxLayout();
  btnAplicar_ = new QPushButton(" &Aplicar", abaConfig);
  btnAplicar_->setObjectName("btnAplicar");
  barra->addStretch();
  barra->addWidget(btnAplicar_);
  lc->addLayout(barra);
  abas_->addTab(abaConfig, "&Configurações");
  QObject::connect(btnAplicar_, &QPushButton::clicked, [this] { AtualizarVariaveis(); });
  for (auto* e : {edtHost_, edtPorta_, edtIdentificador_})
    QObject::connect(e, &QLineEdit::textChanged, [this] { Marcar(); });
  QObject::connect(cbxLogAMQ_, &QComboBox::currentIndexChanged, [this] { Marcar(); });
  QObject::connect(cbEnvioQueue_, &QCheckBox::toggled, [this] { Marcar(); });
  for (auto* s : {edtTimeoutHistorico_, edtTimeoutMacro_})
    QObject::connect(s, &QSpinBox::valueChanged, [this] { Marcar(); });

  abaDebug_ = new QWidget(abas_);
  auto* ld = new QVBoxLayout(abaDebug_);
  auto* barraD = new QHBoxLayout();
  btnVerificarThreads_ = new QPushButton("Verificar Threads", abaDebug_);
  btnVerificarThreads_->setObjectName("btnVerificarThreads");
  edtIntervalo_ = new QLineEdit("5", abaDebug_);
  edtIntervalo_->setObjectName("edtIntervalo");
  edtIntervalo_->setMaximumWidth(60);
  barraD->addWidget(btnVerificarThreads_);
  barraD->addWidget(edtIntervalo_);
  barraD->addStretch();
  ld->addLayout(barraD);
  // Ten labels, the number of lines ResumoThreads fills up to even when fewer workers exist.
  for (int i = 0; i < 10; ++i) {
    auto* l = new QLabel("Sem Informação", abaDebug_);
    l->setObjectName(QString("lblHistoricos%1").arg(i));
    l->setFont(QFont("Monospace"));
    lblHistoricos_[static_cast<size_t>(i)] = l;
    ld->addWidget(l);
  }
  lblUltimaVerificacao_ = new QLabel("Sem Informação", abaDebug_);
  lblUltimaVerificacao_->setObjectName("lblUltimaVerificacao");
  ld->addWidget(lblUltimaVerificacao_);
  ld->addStretch();
  abas_->addTab(abaDebug_, "&Debug");
  QObject::connect(btnVerificarThreads_, &QPushButton::clicked, [this] { btnVerificarThreadsClick(); });

  auto* status = new QStatusBar(this);
  status->addWidget(
      new QLabel("Conectado desde : " + QDateTime::currentDateTime().toString("dd.MM.yy hh:mm:ss"), status), 1);
  raiz->addWidget(status);
  auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
  QObject::connect(atalho, &QShortcut::activated, [this] { AlternarDebug(); });
}

// Shows levels, time-outs and queue sending as the module holds them, and the broker address,
// port, identifier and log level as the file holds them.
void TfrmHistoricoStatusColeta::MostrarConfiguracoes() {
  // Setting texts, spin boxes and the combo box emits the same change signals as typing does.
  // While this flag is set Marcar ignores them, so filling the form does not look like an edit.
  preenchendo_ = true;
  plataforma::config::ArquivoIni ini(arquivoDat_);
  rgLog_[static_cast<size_t>(IndiceDoNivel(dm_.Log().LogLevel()))]->setChecked(true);
  edtTimeoutHistorico_->setValue(dm_.TimeoutHistoricoMinutos());
  edtTimeoutMacro_->setValue(dm_.TimeoutMacroMinutos());
  edtPorta_->setText(Q(ini.LerTexto("ActiveMQ", "Porta", "61613")));
  edtHost_->setText(Q(ini.LerTexto("ActiveMQ", "IP", "127.0.0.1")));
  edtIdentificador_->setText(Q(ini.LerTexto("ActiveMQ", "Identificador", "HistoricoStatusColeta")));
  cbEnvioQueue_->setChecked(dm_.EnvioQueue());
  cbxLogAMQ_->setCurrentIndex(IndiceDoNivel(LeitorNivelLog(ini.LerTexto("ActiveMQ", "LogLevel", "stDebug"))));
  btnAplicar_->setEnabled(false);
  preenchendo_ = false;
}

void TfrmHistoricoStatusColeta::Marcar() {
  if (!preenchendo_) btnAplicar_->setEnabled(true);
}

// Shows the debug tab and starts the monitor in a development environment; otherwise the log tab
// is selected before the debug tab is hidden. The monitor_ test matters because the click handler
// is a toggle and would switch a running monitor off.
void TfrmHistoricoStatusColeta::FormShow() {
  const int debug = abas_->indexOf(abaDebug_);
  if (AmbienteDesenvolvimentoAtivo()) {
    abas_->setTabVisible(debug, true);
    abas_->setCurrentIndex(debug);
    if (!monitor_) btnVerificarThreadsClick();
  } else {
    abas_->setCurrentIndex(0);
    abas_->setTabVisible(debug, false);
  }
  PosicionarJanela(*this, arquivoDat_, 0);
}

void TfrmHistoricoStatusColeta::AlternarDebug() {
  const int i = abas_->indexOf(abaDebug_);
  const bool mostrar = !abas_->isTabVisible(i);
  abas_->setTabVisible(i, mostrar);
  // Hiding the tab also stops a running monitor, through the same toggle. Showing the tab does not
  // start it.
  if (!mostrar && monitor_) btnVerificarThreadsClick();
}

// Applies the form in order: log level, broker settings, time-outs. An exception skips the
// remaining steps and is logged.
void TfrmHistoricoStatusColeta::AtualizarVariaveis() {
  auto& log = dm_.Log();
  try {
    plataforma::config::ArquivoIni ini(arquivoDat_);
    int indice = 0;
    for (int i = 0; i < 3; ++i)
      if (rgLog_[static_cast<size_t>(i)]->isChecked()) indice = i;
    const TLogLevel nivel = NivelDoIndiceAlimentador(indice);
    // The main log is set before the distributor, because the distributor's thread copies its
    // level from the main log with each batch and would otherwise bring the old one back.
    log.SetLogLevel(nivel);
    if (auto d = dm_.Distribuidor()) d->AlterarNivelLog(nivel);
    ini.GravarTexto("Log", "Level", TextoDoIndice(indice));
    bool ok = false;
    const int porta = edtPorta_->text().trimmed().toInt(&ok);
    // Text such as "abc" or an empty field stops here, before broker or time-out settings are
    // touched; " 61613 " passes because it is trimmed first.
    if (!ok) throw EConvertError("'" + edtPorta_->text().toStdString() + "' is not a valid integer value");
    ini.GravarInteiro("ActiveMQ", "Porta", porta);
    ini.GravarTexto("ActiveMQ", "IP", edtHost_->text().toStdString());
    ini.GravarTexto("ActiveMQ", "Identificador", edtIdentificador_->text().toStdString());
    ini.GravarTexto("ActiveMQ", "LogLevel", cbxLogAMQ_->currentText().toStdString());
    ini.GravarBooleano("ActiveMQ", "EnvioQueue", cbEnvioQueue_->isChecked());
    // Saved before the connection is changed, so the broker settings are on disk even if applying
    // them throws.
    ini.Salvar();
    TConfigServidoresStomp c;
    c.IdentificadorDestinatario = edtIdentificador_->text().toStdString();
    c.Ip = edtHost_->text().toStdString();
    c.Porta = porta;
    c.TempoEspera = 60000;
    dm_.Gerente().AplicarAlteracaoGerenteComunicacao(c, LeitorNivelLog(cbxLogAMQ_->currentText().toStdString()));
    const int historico = edtTimeoutHistorico_->value(), macro = edtTimeoutMacro_->value();
    auto d = dm_.Distribuidor();
    // Compared with the distributor's live value, or with the module's when there is no
    // distributor yet, so an unchanged time-out is not written. A new value reaches a worker the
    // next time getThread routes a vehicle to it.
    if (historico != (d ? d->TimeoutHistoricoMinutos.load() : dm_.TimeoutHistoricoMinutos())) {
      ini.GravarInteiro("CONFIGURACAO", "TimeoutHistoricoMinutos", historico);
      if (d) d->TimeoutHistoricoMinutos = historico;
    }
    if (macro != (d ? d->TimeoutMacroMinutos.load() : dm_.TimeoutMacroMinutos())) {
      ini.GravarInteiro("CONFIGURACAO", "TimeoutMacroMinutos", macro);
      if (d) d->TimeoutMacroMinutos = macro;
    }
    ini.SalvarSeModificado();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "Erro em DMPrincipal.AtualizarVariaveis");
  }
  btnAplicar_->setEnabled(false);
}

// Toggles the monitor. Switching on calls the timer method directly, so the first reading appears
// at once and not after the first interval.
void TfrmHistoricoStatusColeta::btnVerificarThreadsClick() {
  if (!monitor_) {
    dm_.Log().Adicionar("LIGANDO THREADS", true, {}, stError);
    monitor_ = true;
    btnVerificarThreads_->setText("Parar Verificação");
    tmrThreadsTimer();
  } else {
    dm_.Log().Adicionar("DESLIGANDO THREADS", true, {}, stError);
    monitor_ = false;
    tmrThreads_.stop();
    btnVerificarThreads_->setText("Verificar Threads");
  }
}

void TfrmHistoricoStatusColeta::tmrThreadsTimer() {
  tmrThreads_.stop();
  lblUltimaVerificacao_->setText("Última Verificação: " + QDateTime::currentDateTime().toString("dd.MM hh:mm:ss"));
  if (auto d = dm_.Distribuidor()) {
    const auto linhas = d->ResumoThreads();
    // Bounded by both sizes, so a different number of lines cannot run past the labels. Without a
    // distributor the labels keep their last text.
    for (size_t i = 0; i < lblHistoricos_.size() && i < linhas.size(); ++i) lblHistoricos_[i]->setText(Q(linhas[i]));
  }
  for (auto* l : lblHistoricos_) ColorirRotulo(*l);
  // Interval 2 to 60 (5 when not a number) times 1010 ms.
  if (monitor_) tmrThreads_.start(std::clamp(NumeroOu(edtIntervalo_->text(), 5), 2, 60) * 1010);
}

// Finalizar just asks the workers to end and does not wait, so the window closes without delay;
// the waiting happens when the service stops. AoFechar is tested because calling an empty
// std::function throws.
void TfrmHistoricoStatusColeta::closeEvent(QCloseEvent* e) {
  if (auto d = dm_.Distribuidor()) d->Finalizar();
  e->accept();
  if (AoFechar) AoFechar();
}

}  // namespace janela_servidores

#include "plataforma/janela/janela.h"
#include "servidores/historico/janela/JanelaHistorico.h"

namespace janela_servidores {

// The close callback is set before the window is shown, so no close can be missed. It holds ctx by
// reference, so the context must outlive the window. FormShow follows show(), and ownership then
// passes to the hosting object that is returned.
std::unique_ptr<plataforma::servico::IJanela> CriarJanelaAlimentador(plataforma::servico::Contexto& ctx,
                                                                     alim::TDMPrincipal& dm) {
  auto janela = std::make_unique<TfrmHistoricoStatusColeta>(dm, ctx.ArquivoDat());
  janela->AoFechar = [&ctx] { ctx.SolicitarParada(); };
  janela->show();
  janela->FormShow();
  plataforma::janela::JanelaCriada(janela.get());
  return std::make_unique<TJanelaHospedada>(std::move(janela));
}

}  // namespace janela_servidores
