/*
 * Builds the shared parts of the server windows: hooks that let the service loop drive Qt, a log
 * page, a worker monitor, change tracking, tab and position helpers, and dialogs. The loop starts
 * the QApplication through the registered hooks, pumps its events and ends it, so timers and
 * signals here depend on that pumping. Page and monitor poll with their own timers. Dialogs return
 * at once and hand the answer to a callback.
 */
#include "plataforma/janela/janela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include <cctype>
#include <memory>

#include "plataforma/base/mensagens_pendentes.h"
#include "plataforma/config/ini.h"
#include "plataforma/servico/servico.h"

namespace plataforma::janela {

// ---------------------------------------------------------------------------------------------
// Window mode

namespace {
// QApplication keeps a reference to the count and the argument array, so they live here and not in
// the start hook. Being declared last, gApp is destroyed before them if it still exists at exit.
int gArgc = 0;
std::vector<std::string> gArgs;
std::vector<char*> gArgv;
std::unique_ptr<QApplication> gApp;

void ProcessarEventos() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}
}  // namespace

void InstalarModoJanela() {
  servico::ModoJanela m;
  m.iniciar = [](int& argc, char** argv) {
    gArgs.assign(argv, argv + argc);
    gArgv.clear();
    // The pointers are taken after gArgs is filled, since growth would move the strings. The
    // closing null keeps the argv[argc] rule.
    for (auto& a : gArgs) gArgv.push_back(a.data());
    gArgv.push_back(nullptr);
    gArgc = argc;
    gApp = std::make_unique<QApplication>(gArgc, gArgv.data());
    DefinirTratadorMensagensPendentes(ProcessarEventos);
  };
  m.processarEventos = ProcessarEventos;
  m.encerrar = [] {
    // The handler goes first: a later call for pending messages must not reach a QApplication that
    // is gone.
    DefinirTratadorMensagensPendentes({});
    gApp.reset();
  };
  servico::RegistrarModoJanela(std::move(m));
}

namespace {
std::function<void(QWidget*)>& Gancho() {
  static std::function<void(QWidget*)> g;
  return g;
}
}  // namespace

void JanelaCriada(QWidget* janela) {
  if (Gancho()) Gancho()(janela);
}
void DefinirAoCriarJanela(std::function<void(QWidget*)> gancho) { Gancho() = std::move(gancho); }

// ---------------------------------------------------------------------------------------------
// Log page

TPaginaLog::TPaginaLog(Espelho espelho, QWidget* pai, int maxLinhas)
    : QPlainTextEdit(pai), espelho_(std::move(espelho)) {
  setReadOnly(true);
  setMaximumBlockCount(maxLinhas);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // Hands out the address of linhas_, which then fills without any signal; the timer moves the
  // lines to the screen in batches, ten times a second.
  if (espelho_) espelho_(&linhas_);
  timer_.setInterval(100);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Descarregar(); });
  timer_.start();
}

TPaginaLog::~TPaginaLog() {
  // Detaches while linhas_ still exists, as members are destroyed after this body. The logger is
  // held by plain pointer and must outlive the page.
  if (espelho_) espelho_(nullptr);
}

void TPaginaLog::Descarregar() {
  // Both the logger's mirror and this page live on the main thread.
  if (linhas_.empty()) return;
  QString bloco;
  for (size_t i = 0; i < linhas_.size(); ++i) {
    // Separators go between lines, not after the last, because appendPlainText starts a new
    // paragraph itself: "a" and "b" become two rows with no blank one.
    if (i) bloco += '\n';
    bloco += QString::fromStdString(linhas_[i]);
  }
  // Emptied in place, since the logger still holds this list's address.
  linhas_.clear();
  appendPlainText(bloco);
}

// ---------------------------------------------------------------------------------------------
// Worker monitor

namespace {
// The first run of digits after position `p`, or -1.
long long NumeroApos(const std::string& t, size_t p) {
  if (p == std::string::npos) return -1;
  size_t i = p + 1;
  while (i < t.size() && !std::isdigit(static_cast<unsigned char>(t[i]))) {
    // A further mark ends the search, so a field without digits does not borrow the next one's: in
    // "Fila: ; 3" the colon gives -1 and the semicolon 3.
    if (t[i] == ':' || t[i] == ';') return -1;
    ++i;
  }
  if (i >= t.size()) return -1;
  long long v = 0;
  // The limit stops the value before it can overflow: the last step starts below 10^12, so the
  // result stays under 10^13.
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && v < 1000000000000LL)
    v = v * 10 + (t[i++] - '0');
  return v;
}
}  // namespace

bool TemAtividade(const std::string& texto) {
  // "T1: 0; 4" gives 0 and 4, hence activity; the 1 before the colon is not looked at.
  return NumeroApos(texto, texto.find(':')) > 0 || NumeroApos(texto, texto.find(';')) > 0;
}

CorMonitor ProximaCor(bool atividade, CorMonitor atual) {
  if (atividade) return CorMonitor::Verde;
  return atual == CorMonitor::Verde ? CorMonitor::Amarelo : CorMonitor::Normal;
}

TMonitorTrabalhadores::TMonitorTrabalhadores(std::vector<QString> textosIniciais,
                                             std::function<std::vector<std::string>()> fonte,
                                             std::function<void()> sempre, QWidget* pai)
    : QWidget(pai), fonte_(std::move(fonte)), sempre_(std::move(sempre)) {
  setObjectName("monitorTrabalhadores");
  auto* v = new QVBoxLayout(this);
  int i = 0;
  // Labels and colours grow together, so one index serves both; Verificar relies on it.
  for (auto& t : textosIniciais) {
    auto* l = new QLabel(t, this);
    l->setObjectName(QString("lblTrabalhador%1").arg(i++));
    l->setFont(QFont("Monospace"));
    v->addWidget(l);
    rotulos_.push_back(l);
    cores_.push_back(CorMonitor::Normal);
  }
  hora_ = new QLabel("Sem Informação", this);
  hora_->setObjectName("lblUltimaVerificacao");
  v->addWidget(hora_);
  auto* h = new QHBoxLayout;
  botao_ = new QPushButton("Verificar Threads", this);
  botao_->setObjectName("btnLogThreads");
  numero_ = new QSpinBox(this);
  numero_->setObjectName("edtIntervaloThreads");
  numero_->setRange(1, 60);
  numero_->setValue(1);
  h->addWidget(botao_);
  h->addWidget(numero_);
  h->addStretch();
  v->addLayout(h);
  v->addStretch();
  // The click changes the mode but not the running timer: after switching on, the wait already
  // begun ends before the first check.
  QObject::connect(botao_, &QPushButton::clicked, this, [this] {
    verificando_ = !verificando_;
    botao_->setText(verificando_ ? "Parar Verificação" : "Verificar Threads");
  });
  // Single shot: Verificar arms the next tick when it is done, so a slow source delays ticks and
  // cannot stack them.
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Verificar(); });
  timer_.start(10000);
}

// With 3 in the field this gives 3030 ms while checking, and 10100 ms otherwise.
int TMonitorTrabalhadores::ProximoIntervaloMs() const { return (verificando_ ? numero_->value() : 10) * 1010; }

void TMonitorTrabalhadores::Verificar() {
  // Verificar can also be called directly; the pending tick is dropped so that it cannot fire
  // inside this check if a callback pumps events.
  timer_.stop();
  try {
    if (verificando_) {
      hora_->setText("Última Verificação: " + QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"));
      std::vector<std::string> textos = fonte_ ? fonte_() : std::vector<std::string>{};
      for (size_t i = 0; i < rotulos_.size(); ++i) {
        // With fewer texts than labels, the rest keep their old text and are coloured from it
        // again; surplus texts are ignored.
        if (i < textos.size()) rotulos_[i]->setText(QString::fromStdString(textos[i]));
        cores_[i] = ProximaCor(TemAtividade(rotulos_[i]->text().toStdString()), cores_[i]);
        switch (cores_[i]) {
          case CorMonitor::Verde: rotulos_[i]->setStyleSheet("color: green;"); break;
          case CorMonitor::Amarelo: rotulos_[i]->setStyleSheet("color: #b8a000;"); break;
          case CorMonitor::Normal: rotulos_[i]->setStyleSheet(QString()); break;
        }
      }
    }
    if (sempre_) sempre_();
  } catch (...) {
    // A failing source costs one check; the monitor goes on.
  }
  // Outside the try, so a failed check still arms the next one.
  timer_.start(ProximoIntervaloMs());
}

// ---------------------------------------------------------------------------------------------
// Apply/restore, position, debug page, dialogs

void LigarAlteracoes(QWidget* raiz, std::function<void()> aoAlterar) {
  // One shared copy of the callback serves the connections and lives until the last of them is
  // gone. Controls added under raiz later are not connected.
  auto f = std::make_shared<std::function<void()>>(std::move(aoAlterar));
  auto chamar = [f] { (*f)(); };
  for (auto* w : raiz->findChildren<QLineEdit*>()) {
    // The inner editor of a spin box or combo box is left out, since the outer control is
    // connected itself and one edit could report twice.
    if (qobject_cast<QSpinBox*>(w->parent()) || qobject_cast<QComboBox*>(w->parent())) continue;
    QObject::connect(w, &QLineEdit::textEdited, w, chamar);
  }
  // valueChanged also fires when code changes the value, unlike textEdited and activated, so
  // filling a spin box after this call counts as a change.
  for (auto* w : raiz->findChildren<QSpinBox*>()) QObject::connect(w, &QSpinBox::valueChanged, w, chamar);
  for (auto* w : raiz->findChildren<QComboBox*>()) QObject::connect(w, &QComboBox::activated, w, chamar);
  for (auto* w : raiz->findChildren<QAbstractButton*>())
    if (w->isCheckable()) QObject::connect(w, &QAbstractButton::clicked, w, chamar);
}

void PosicionarJanela(QWidget& janela, const std::filesystem::path& arquivoDat) {
  config::ArquivoIni ini(arquivoDat);
  const int topo = static_cast<int>(ini.LerInteiro("POSICIONAMENTO", "TOP", -1));
  const int esquerda = static_cast<int>(ini.LerInteiro("POSICIONAMENTO", "LEFT", -1));
  // -1 both: left where it is; at or below 0: 0 (the rule of the programs' other windows).
  if (topo == -1 && esquerda == -1) return;
  // A single missing value reads as -1 and becomes 0: TOP 40 without LEFT places the window at x
  // 0, y 40.
  janela.move(esquerda > 0 ? esquerda : 0, topo > 0 ? topo : 0);
  ServirMensagensPendentes();
}

void GravarPosicao(const QWidget& janela, const std::filesystem::path& arquivoDat) {
  try {
    config::ArquivoIni ini(arquivoDat);
    // x() and y() include the window frame, as move() does, so the saved pair fits
    // PosicionarJanela unchanged.
    ini.GravarInteiro("POSICIONAMENTO", "TOP", janela.y());
    ini.GravarInteiro("POSICIONAMENTO", "LEFT", janela.x());
    ini.SalvarSeModificado();
  } catch (const std::exception&) {
    // A settings file that cannot be written only loses the window's place.
  }
}

void MostrarAba(QTabWidget* abas, QWidget* pagina, bool visivel) {
  const int i = abas->indexOf(pagina);
  // Hiding keeps the page inside the tab widget, so indexOf still finds it when it is to be shown
  // again.
  if (i >= 0) abas->setTabVisible(i, visivel);
}

bool AbaVisivel(QTabWidget* abas, QWidget* pagina) {
  const int i = abas->indexOf(pagina);
  return i >= 0 && abas->isTabVisible(i);
}

void InstalarPaginaDebug(QWidget* janela, QTabWidget* abas, QWidget* pagina, std::function<void(bool)> aoAlternar) {
  auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), janela);
  atalho->setContext(Qt::WindowShortcut);
  // The state is read from the tab itself, so calls to MostrarAba from elsewhere stay in step.
  // abas and pagina are plain pointers and must stay valid while the shortcut can fire.
  QObject::connect(atalho, &QShortcut::activated, janela, [abas, pagina, aoAlternar] {
    const bool visivel = !AbaVisivel(abas, pagina);
    MostrarAba(abas, pagina, visivel);
    if (aoAlternar) aoAlternar(visivel);
  });
}

void Perguntar(QWidget* pai, const QString& titulo, const QString& texto, QMessageBox::StandardButtons botoes,
               std::function<void(QMessageBox::StandardButton)> resposta, QMessageBox::Icon icone) {
  auto* caixa = new QMessageBox(icone, titulo, texto, botoes, pai);
  caixa->setAttribute(Qt::WA_DeleteOnClose);
  caixa->setObjectName("caixaMensagem");
  QObject::connect(caixa, &QMessageBox::finished, caixa, [caixa, resposta](int) {
    auto* b = caixa->clickedButton();
    // No clicked button, or one that is not a standard button, counts as Cancel, even when botoes
    // did not offer it.
    const auto padrao = b ? caixa->standardButton(b) : QMessageBox::Cancel;
    if (resposta) resposta(padrao == QMessageBox::NoButton ? QMessageBox::Cancel : padrao);
  });
  // open() returns at once, so whatever resposta refers to must still exist when the box closes.
  caixa->open();
}

void Informar(QWidget* pai, const QString& titulo, const QString& texto, QMessageBox::Icon icone) {
  Perguntar(pai, titulo, texto, QMessageBox::Ok, {}, icone);
}

void PedirTexto(QWidget* pai, const QString& titulo, const QString& rotulo, const QString& inicial, bool senha,
                std::function<void(bool, const QString&)> resposta) {
  auto* d = new QInputDialog(pai);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setObjectName("dialogoTexto");
  d->setWindowTitle(titulo);
  d->setLabelText(rotulo);
  d->setTextValue(inicial);
  if (senha) d->setTextEchoMode(QLineEdit::Password);
  // resposta is called without a test, so it must not be empty. On cancel it receives false along
  // with the text as it stood.
  QObject::connect(d, &QInputDialog::finished, d,
                   [d, resposta](int r) { resposta(r == QDialog::Accepted, d->textValue()); });
  d->open();
}

}  // namespace plataforma::janela
