#include "servidores/tunel/janela/JanelaTunel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <set>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "plataforma/janela/janela.h"
#include "plataforma/janela/senha_painel.h"

namespace tunel::janela {

namespace pj = plataforma::janela;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The per-device log panel's lines ("Tunel.TravaLogTela"): written by the link threads, copied
// into the panel by the screen timer.
class TLogTelaJanela : public ILogTela {
public:
  bool Ativo() const override { return ativo_.load(std::memory_order_relaxed); }
  void LogTela(const std::string& serial, const std::string& texto) override {
    std::lock_guard g(trava_);
    if (filtra_ && serial != selecionado_) return;
    linhas_.push_back(plataforma::FormatarDataHora("hh:nn:ss:zzz", plataforma::Agora()) + " - " + texto);
    while (linhas_.size() > 300) linhas_.pop_front();
    alterado_ = true;
  }
  void Ativar(bool v) { ativo_ = v; }
  void Filtro(bool filtra, const std::string& selecionado) {
    std::lock_guard g(trava_);
    // A new filter starts a clean panel, so what shows is what the filter lets through.
    if (filtra != filtra_ || selecionado != selecionado_) linhas_.clear();
    filtra_ = filtra;
    selecionado_ = selecionado;
    alterado_ = true;
  }
  bool Copiar(QString& texto) {
    std::lock_guard g(trava_);
    if (!alterado_) return false;
    alterado_ = false;
    QStringList l;
    for (auto& x : linhas_) l << Q(x);
    texto = l.join('\n');
    return true;
  }

private:
  std::atomic<bool> ativo_{false};
  std::mutex trava_;
  std::deque<std::string> linhas_;
  bool filtra_ = false, alterado_ = false;
  std::string selecionado_;
};

struct TReplicaJanela {
  TConfigReplica R;
  bool Ativo = false;
  bool Pendente = false;
};

const QStringList kNiveis{"stError", "stWarning", "stDebug"};

class TfrmPrincipal : public QMainWindow {
public:
  TfrmPrincipal(plataforma::servico::Contexto& ctx, TNucleoTunel n) : ctx_(ctx), n_(n) {
    setObjectName("frmPrincipalTunel");
    setWindowTitle(Q(fmt::format("Tunel - Versão {}", GetBuildInfo())));
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    abas_ = new QTabWidget(central);
    abas_->setObjectName("pgcPrincipal");
    v->addWidget(abas_, 3);
    MontarServidor();
    MontarConfiguracoes();
    MontarReplicacao();
    MontarPainelLog(v);
    setCentralWidget(central);
    MontarStatus();

    n_.Servidor->DefinirLogTela(&logTela_);
    auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), this);
    atalho->setContext(Qt::WindowShortcut);
    QObject::connect(atalho, &QShortcut::activated, this, [this] { AlternarPainelLog(); });
    QObject::connect(&tmrTela_, &QTimer::timeout, this, [this] { TelaTimer(); });
    tmrTela_.start(250);
    LeConfiguracoes();
    pj::PosicionarJanela(*this, ctx_.ArquivoDat());
    resize(900, 640);
    show();
    n_.Log->Adicionar(fmt::format("Total de Replicações Cadastradas: {:02d}", replicas_.size()), true, {}, stError);
    pj::JanelaCriada(this);
  }
  ~TfrmPrincipal() override {
    n_.Servidor->DefinirLogTela(nullptr);
    pj::GravarPosicao(*this, ctx_.ArquivoDat());
  }

protected:
  // The tunnel's window never closes by itself: the stop button ends the program.
  void closeEvent(QCloseEvent* e) override { e->ignore(); }

private:
  QLineEdit* Edit(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    return e;
  }
  QComboBox* ComboNiveis(QWidget* pai, const char* nome) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->addItems(kNiveis);
    return c;
  }
  QPushButton* Botao(QWidget* pai, const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
  }

  void MontarServidor() {
    auto* pg = new QWidget;
    pg->setObjectName("pgServidor");
    auto* v = new QVBoxLayout(pg);
    mmLog_ = new pj::TPaginaLog(n_.Log, pg);
    mmLog_->setObjectName("mmLog");
    v->addWidget(mmLog_);
    auto* h = new QHBoxLayout;
    btnParar_ = Botao(pg, "Parar", "btnParar");
    btnParar_->setToolTip("Parar o Tunel");
    auto* btnImportar = Botao(pg, "Importar Buffer", "btnImportarBuffer");
    auto* btnMinimizar = Botao(pg, "Minimizar", "btnMinimizar");
    h->addWidget(btnParar_);
    h->addWidget(btnImportar);
    h->addStretch();
    h->addWidget(btnMinimizar);
    v->addLayout(h);
    abas_->addTab(pg, "Servidor");
    QObject::connect(btnParar_, &QPushButton::clicked, this, [this] { PararTunel(); });
    QObject::connect(btnImportar, &QPushButton::clicked, this, [this] {
      n_.Log->Adicionar("Botão \"Importar Buffer\" pressionado", true, {}, stError);
      n_.Envio->SolicitarImportacao();
    });
    QObject::connect(btnMinimizar, &QPushButton::clicked, this, [this] { showMinimized(); });
  }

  void MontarConfiguracoes() {
    auto* pg = new QWidget;
    pg->setObjectName("pgConfiguracoes");
    auto* v = new QVBoxLayout(pg);
    auto* gTunel = new QGroupBox("Configurações", pg);
    auto* f = new QFormLayout(gTunel);
    edtPort_ = Edit(gTunel, "edtPort");
    edtDeltaPing_ = Edit(gTunel, "edtDeltaTimeOutPing");
    edtTimeOutResposta_ = Edit(gTunel, "edtTimeOutResposta");
    cbxZerada_ = new QCheckBox("Desconectar ao receber mensagem zerada", gTunel);
    cbxZerada_->setObjectName("cbxDesconectAoReceberMsgmZerada");
    edtStringBuffer_ = Edit(gTunel, "edtStringComandosBuffer");
    edtDelayBuffer_ = Edit(gTunel, "edtDelayBuffer");
    cbxNivelLog_ = ComboNiveis(gTunel, "cbxNivelLog");
    cbxNivelEnvio_ = ComboNiveis(gTunel, "cbxNivelLogEnvio");
    f->addRow("Porta TCP :", edtPort_);
    f->addRow("Delta TimeOut Ping (min) :", edtDeltaPing_);
    f->addRow("TimeOut Resposta (min) :", edtTimeOutResposta_);
    f->addRow("", cbxZerada_);
    f->addRow("Comandos no Buffer :", edtStringBuffer_);
    f->addRow("Delay Buffer (ms) :", edtDelayBuffer_);
    f->addRow("Log :", cbxNivelLog_);
    f->addRow("Log Envio :", cbxNivelEnvio_);
    auto* gMQ = new QGroupBox("Conexão Servidor ActiveMQ", pg);
    auto* f2 = new QFormLayout(gMQ);
    edtIdentificador_ = Edit(gMQ, "edtIdentificador");
    edtIP_ = Edit(gMQ, "edtIP");
    edtPorta_ = Edit(gMQ, "edtPortaActiveMQ");
    cbxNivelMQ_ = ComboNiveis(gMQ, "cbxNivelLogActiveMQ");
    f2->addRow("Identificador :", edtIdentificador_);
    f2->addRow("Host :", edtIP_);
    f2->addRow("Port :", edtPorta_);
    f2->addRow("Log :", cbxNivelMQ_);
    v->addWidget(gTunel);
    v->addWidget(gMQ);
    auto* h = new QHBoxLayout;
    btnAplicar_ = Botao(pg, "Aplicar Configurações", "btnAplicar");
    btnCancela_ = Botao(pg, "Cancela", "btnCancela");
    h->addStretch();
    h->addWidget(btnAplicar_);
    h->addWidget(btnCancela_);
    v->addLayout(h);
    v->addStretch();
    abas_->addTab(pg, "Configurações");
    pj::LigarAlteracoes(pg, [this] {
      btnAplicar_->setEnabled(true);
      btnCancela_->setEnabled(true);
    });
    QObject::connect(btnAplicar_, &QPushButton::clicked, this, [this] { AplicarConfiguracoes(); });
    QObject::connect(btnCancela_, &QPushButton::clicked, this, [this] { AtualizaConfiguracoes(); });
  }

  void MontarReplicacao() {
    auto* pg = new QWidget;
    pg->setObjectName("pgReplicacao");
    auto* v = new QVBoxLayout(pg);
    auto* g = new QGroupBox(" Servidores ", pg);
    auto* f = new QFormLayout(g);
    cbxServidores_ = new QComboBox(g);
    cbxServidores_->setObjectName("cbxServidores");
    edtIPRep_ = Edit(g, "edtIPReplicacao");
    edtPortaRep_ = Edit(g, "edtPortaReplicacao");
    lblStatusRep_ = new QLabel(g);
    lblStatusRep_->setObjectName("lblStatusReplicacao");
    f->addRow("Servidor :", cbxServidores_);
    f->addRow("IP :", edtIPRep_);
    f->addRow("Porta :", edtPortaRep_);
    f->addRow("Status :", lblStatusRep_);
    v->addWidget(g);
    lblErroRep_ = new QLabel("", pg);
    lblErroRep_->setObjectName("lblErroReplicacao");
    lblErroRep_->setStyleSheet("color: red;");
    v->addWidget(lblErroRep_);
    auto* h = new QHBoxLayout;
    btnNovo_ = Botao(pg, "Novo", "btnNovo");
    btnExcluir_ = Botao(pg, "Excluir", "btnExcluir");
    btnAplicarRep_ = Botao(pg, "Aplicar Configurações", "btnAplicarReplicacao");
    btnCancelaRep_ = Botao(pg, "Cancela", "btnCancelaReplicacao");
    for (auto* b : {btnNovo_, btnExcluir_, btnAplicarRep_, btnCancelaRep_}) h->addWidget(b);
    v->addLayout(h);
    v->addStretch();
    abas_->addTab(pg, "&Replicação");
    QObject::connect(cbxServidores_, &QComboBox::currentIndexChanged, this, [this](int) { MostrarReplica(); });
    for (auto* e : {edtIPRep_, edtPortaRep_})
      QObject::connect(e, &QLineEdit::textEdited, this, [this] { EntrarEdicao(); });
    QObject::connect(btnNovo_, &QPushButton::clicked, this, [this] { NovaReplica(); });
    QObject::connect(btnExcluir_, &QPushButton::clicked, this, [this] { ExcluirReplica(); });
    QObject::connect(btnAplicarRep_, &QPushButton::clicked, this, [this] { AplicarReplicacao(); });
    QObject::connect(btnCancelaRep_, &QPushButton::clicked, this, [this] { CancelarReplicacao(); });
  }

  void MontarPainelLog(QVBoxLayout* v) {
    pnlLog_ = new QGroupBox("Log por Equipamento", this);
    pnlLog_->setObjectName("pnlLog");
    auto* l = new QVBoxLayout(pnlLog_);
    auto* h = new QHBoxLayout;
    cbxEquipamentos_ = new QComboBox(pnlLog_);
    cbxEquipamentos_->setObjectName("cbxEquipamentos");
    cbxEquipamentos_->setMinimumContentsLength(12);
    btnAtualizarLista_ = Botao(pnlLog_, "Atualizar Lista de Equipamentos", "btnAtualizarLista");
    cbxFiltra_ = new QCheckBox("Filtra", pnlLog_);
    cbxFiltra_->setObjectName("cbxFiltra");
    btnDesconecta_ = Botao(pnlLog_, "Desconecta Equipamento", "btnDesconectaEquipamento");
    h->addWidget(cbxEquipamentos_);
    h->addWidget(btnAtualizarLista_);
    h->addWidget(cbxFiltra_);
    h->addWidget(btnDesconecta_);
    h->addStretch();
    l->addLayout(h);
    mmLogTela_ = new QPlainTextEdit(pnlLog_);
    mmLogTela_->setObjectName("mmLogTela");
    mmLogTela_->setReadOnly(true);
    mmLogTela_->setLineWrapMode(QPlainTextEdit::NoWrap);
    l->addWidget(mmLogTela_);
    v->addWidget(pnlLog_, 2);
    pnlLog_->setVisible(false);
    HabilitarPainel(false);
    QObject::connect(btnAtualizarLista_, &QPushButton::clicked, this, [this] { AtualizarListaEquipamentos(); });
    QObject::connect(cbxEquipamentos_, &QComboBox::currentIndexChanged, this, [this](int) {
      cbxFiltra_->setEnabled(painelAtivo_ && !cbxEquipamentos_->currentText().isEmpty());
      AtualizarFiltro();
    });
    QObject::connect(cbxFiltra_, &QCheckBox::toggled, this, [this](bool) { AtualizarFiltro(); });
    QObject::connect(btnDesconecta_, &QPushButton::clicked, this, [this] { DesconectarEquipamento(); });
  }

  void MontarStatus() {
    auto mk = [this](const char* nome, const QString& texto) {
      auto* l = new QLabel(texto, this);
      l->setObjectName(nome);
      l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      statusBar()->addWidget(l);
      return l;
    };
    pnlInicio_ = mk("pnlInicio", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"));
    pnlUltimoId_ = mk("pnlUltimoId", "00000");
    pnlConexoes_ = mk("pnlConexoes", "0000");
    pnlAtividade_ = mk("pnlAtividade", "Inicializando Tunel, aguarde");
    pnlContadores_ = mk("pnlContadores", "E[00] W[00] X[00]");
    pnlContadores_->setToolTip("Total mensagens na thread que \r\nenvia para os servidores Quorel");
  }

  // ---- settings page
  void LeConfiguracoes() {
    const auto& c = *n_.Cfg;
    edtPort_->setText(Q(fmt::format("{:06d}", c.Port)));
    edtDeltaPing_->setText(Q(fmt::format("{:03d}", c.DeltaTimeOutPing)));
    edtTimeOutResposta_->setText(Q(fmt::format("{:03d}", c.TimeOutResposta)));
    cbxZerada_->setChecked(c.DesconectAoReceberMsgmZerada);
    edtStringBuffer_->setText(Q(c.StringComandosBuffer));
    edtDelayBuffer_->setText(Q(fmt::format("{:05d}", c.DelayBuffer)));
    cbxNivelLog_->setCurrentText(Q(NomeLogLevel(LeitorNivelLog(c.LogLevel))));
    cbxNivelEnvio_->setCurrentText(Q(NomeLogLevel(LeitorNivelLog(c.NivelLogEnvio))));
    MostrarBroker();
    btnAplicar_->setEnabled(false);
    btnCancela_->setEnabled(false);
    replicas_.clear();
    cbxServidores_->clear();
    for (auto& r : c.Replicas) replicas_.push_back({r, true, false});
    for (auto& r : replicas_) cbxServidores_->addItem(Q(r.R.Nome));
    FimEdicaoReplicacao();
  }
  void MostrarBroker() {
    const auto& c = *n_.Cfg;
    edtIdentificador_->setText(Q(c.Identificador));
    edtIP_->setText(Q(c.IP));
    edtPorta_->setText(QString::number(c.Porta));
    cbxNivelMQ_->setCurrentText(Q(NomeLogLevel(LeitorNivelLog(c.NivelLogActiveMQ))));
  }
  static int Numero(QLineEdit* e, int padrao) {
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    return ok ? v : padrao;
  }
  void AplicarConfiguracoes() {
    try {
      auto& c = *n_.Cfg;
      plataforma::config::ArquivoIni ini(ctx_.ArquivoDat());
      c.Identificador = S(edtIdentificador_->text().trimmed());
      c.IP = S(edtIP_->text().trimmed());
      c.Porta = Numero(edtPorta_, 61613);
      ini.GravarInteiro("Configuracoes", "Port", Numero(edtPort_, 739));
      ini.GravarInteiro("Configuracoes", "DeltaTimeOutPing", Numero(edtDeltaPing_, 10));
      ini.GravarInteiro("Configuracoes", "TimeOutResposta", Numero(edtTimeOutResposta_, 2));
      ini.GravarTexto("Configuracoes", "DesconectAoReceberMsgmZerada", cbxZerada_->isChecked() ? "1" : "0");
      ini.GravarTexto("Configuracoes", "StringComandosBuffer", S(edtStringBuffer_->text()));
      ini.GravarInteiro("Configuracoes", "DelayBuffer", Numero(edtDelayBuffer_, 500));
      const TLogLevel nivelMQ = LeitorNivelLog(S(cbxNivelMQ_->currentText()));
      n_.LogLeitor->SetLogLevel(nivelMQ);
      n_.LogEscritor->SetLogLevel(nivelMQ);
      c.NivelLogActiveMQ = S(cbxNivelMQ_->currentText());
      ini.GravarTexto("ActiveMQ", "NivelLog", c.NivelLogActiveMQ);
      ini.GravarTexto("ActiveMQ", "Identificador", c.Identificador);
      ini.GravarTexto("ActiveMQ", "IP", c.IP);
      ini.GravarInteiro("ActiveMQ", "Porta", c.Porta);
      c.LogLevel = S(cbxNivelLog_->currentText());
      ini.GravarTexto("Log", "Level", c.LogLevel);
      n_.Log->SetLogLevel(LeitorNivelLog(c.LogLevel));
      n_.Broker->IdentificadorDestinatario = c.Identificador;
      n_.Broker->Ip = c.IP;
      n_.Broker->Porta = c.Porta;
      GerenteComunicacao().AplicarAlteracaoGerenteComunicacao(*n_.Broker, nivelMQ);
      c.NivelLogEnvio = S(cbxNivelEnvio_->currentText());
      ini.GravarTexto("EnvioMsg", "NivelLog", c.NivelLogEnvio);
      n_.Envio->DefinirNivelLog(LeitorNivelLog(c.NivelLogEnvio));
      // The TCP port takes effect at the next start.
      c.Port = Numero(edtPort_, 739);
      c.DeltaTimeOutPing = Numero(edtDeltaPing_, 10);
      c.TimeOutResposta = Numero(edtTimeOutResposta_, 2);
      c.DesconectAoReceberMsgmZerada = cbxZerada_->isChecked();
      c.StringComandosBuffer = S(edtStringBuffer_->text());
      c.DelayBuffer = Numero(edtDelayBuffer_, 500);
      ini.SalvarSeModificado();
      btnAplicar_->setEnabled(false);
      btnCancela_->setEnabled(false);
    } catch (const std::exception& e) {
      n_.Log->AdicionarErroCritico(&e, "AplicarConfiguracoes");
    }
  }
  void AtualizaConfiguracoes() {
    try {
      plataforma::config::ArquivoIni ini(ctx_.ArquivoDat());
      auto& c = *n_.Cfg;
      c.Port = static_cast<int>(ini.LerInteiro("Configuracoes", "Port", 739));
      c.DeltaTimeOutPing = static_cast<int>(ini.LerInteiro("Configuracoes", "DeltaTimeOutPing", 10));
      c.TimeOutResposta = static_cast<int>(ini.LerInteiro("Configuracoes", "TimeOutResposta", 2));
      c.DesconectAoReceberMsgmZerada = ini.LerBooleano("Configuracoes", "DesconectAoReceberMsgmZerada", false);
      c.StringComandosBuffer = ini.LerTexto("Configuracoes", "StringComandosBuffer", "5B61; 5B5C; 5B40");
      c.DelayBuffer = static_cast<int>(ini.LerInteiro("Configuracoes", "DelayBuffer", 500));
      const TLogLevel nivelMQ = LeitorNivelLog(S(cbxNivelMQ_->currentText()));
      n_.LogLeitor->SetLogLevel(nivelMQ);
      n_.LogEscritor->SetLogLevel(nivelMQ);
      ini.GravarTexto("ActiveMQ", "NivelLog", NomeLogLevel(nivelMQ));
      c.NivelLogActiveMQ = NomeLogLevel(nivelMQ);
      ini.SalvarSeModificado();
      const auto replicas = replicas_;
      edtPort_->setText(Q(fmt::format("{:06d}", c.Port)));
      edtDeltaPing_->setText(Q(fmt::format("{:03d}", c.DeltaTimeOutPing)));
      edtTimeOutResposta_->setText(Q(fmt::format("{:03d}", c.TimeOutResposta)));
      cbxZerada_->setChecked(c.DesconectAoReceberMsgmZerada);
      edtStringBuffer_->setText(Q(c.StringComandosBuffer));
      edtDelayBuffer_->setText(Q(fmt::format("{:05d}", c.DelayBuffer)));
      MostrarBroker();
      btnAplicar_->setEnabled(false);
      btnCancela_->setEnabled(false);
    } catch (const std::exception& e) {
      n_.Log->AdicionarErroCritico(&e, "AtualizaConfiguracoes");
    }
  }

  // ---- replication page
  void EntrarEdicao() {
    if (!copia_) {
      copia_ = replicas_;
      copiaNomes_.clear();
      for (int i = 0; i < cbxServidores_->count(); ++i) copiaNomes_ << cbxServidores_->itemText(i);
    }
    btnNovo_->setEnabled(false);
    btnExcluir_->setEnabled(false);
    btnAplicarRep_->setEnabled(true);
    btnCancelaRep_->setEnabled(true);
  }
  void FimEdicaoReplicacao() {
    btnNovo_->setEnabled(true);
    btnExcluir_->setEnabled(true);
    btnAplicarRep_->setEnabled(false);
    btnCancelaRep_->setEnabled(false);
    mostrada_ = -1;
    MostrarReplica();
  }
  void GuardarEdicao() {
    if (mostrada_ >= 0 && mostrada_ < static_cast<int>(replicas_.size()) && !replicas_[mostrada_].Ativo) {
      replicas_[mostrada_].R.Host = S(edtIPRep_->text().trimmed());
      replicas_[mostrada_].R.Porta = Numero(edtPortaRep_, 0);
    }
  }
  void MostrarReplica() {
    if (copia_) GuardarEdicao();
    const int i = cbxServidores_->currentIndex();
    mostrada_ = i;
    if (i < 0 || i >= static_cast<int>(replicas_.size())) {
      edtIPRep_->clear();
      edtPortaRep_->clear();
      lblStatusRep_->clear();
      edtIPRep_->setEnabled(false);
      edtPortaRep_->setEnabled(false);
      return;
    }
    const auto& r = replicas_[i];
    edtIPRep_->setText(Q(r.R.Host));
    edtPortaRep_->setText(QString::number(r.R.Porta));
    lblStatusRep_->setText(Q(n_.Publicador->StatusReplicacao(r.R.Host, r.R.Porta)));
    edtIPRep_->setEnabled(!r.Ativo);
    edtPortaRep_->setEnabled(!r.Ativo);
  }
  void NovaReplica() {
    pj::PedirTexto(this, "Novo Servidor", "Descrição", "", false, [this](bool ok, const QString& nome) {
      if (!ok || nome.trimmed().isEmpty()) return;
      EntrarEdicao();
      TReplicaJanela r;
      r.R.Nome = S(nome.trimmed());
      r.R.Host = "127.0.0.1";
      r.R.Porta = 0;
      r.Pendente = true;
      replicas_.push_back(r);
      cbxServidores_->addItem(nome.trimmed());
      cbxServidores_->setCurrentIndex(cbxServidores_->count() - 1);
    });
  }
  void ExcluirReplica() {
    const int i = cbxServidores_->currentIndex();
    if (i < 0) return;
    pj::Perguntar(this, "Exclusão", "Confirma Exclusão do Servidor " + cbxServidores_->currentText(),
                  QMessageBox::Yes | QMessageBox::No, [this, i](QMessageBox::StandardButton b) {
                    if (b != QMessageBox::Yes || i >= static_cast<int>(replicas_.size())) return;
                    EntrarEdicao();
                    auto r = replicas_[i];
                    r.Pendente = true;
                    excluidas_.push_back(r);
                    replicas_.erase(replicas_.begin() + i);
                    mostrada_ = -1;
                    cbxServidores_->removeItem(i);
                    cbxServidores_->setCurrentIndex(i > 0 ? i - 1 : (cbxServidores_->count() ? 0 : -1));
                  });
  }
  void AplicarReplicacao() {
    GuardarEdicao();
    auto parar = [this](const QString& atividade, const QString& texto) {
      lblErroRep_->setText(texto);
      pnlAtividade_->setText("ERRO EM " + atividade);
    };
    QString lista;
    pnlAtividade_->setText("Verificando portas zeradas");
    for (auto& r : replicas_)
      if (r.R.Porta == 0) lista += Q(fmt::format("\r{}:{}", r.R.Host, r.R.Porta));
    if (!lista.isEmpty()) {
      parar("Verificando portas zeradas", "Seguintes servidores estão com as portas zeradas: \r" + lista);
      return Fim();
    }
    pnlAtividade_->setText("Verificando configurações duplicadas");
    std::set<std::string> chaves{fmt::format("{}_{:05d}", n_.Cfg->IP, n_.Cfg->Porta)};
    for (auto& r : replicas_)
      if (!chaves.insert(fmt::format("{}_{:05d}", r.R.Host, r.R.Porta)).second)
        lista += Q(fmt::format("\r{}:{}", r.R.Host, r.R.Porta));
    if (!lista.isEmpty()) {
      parar("Verificando configurações duplicadas", "Seguintes servidores estão dupplicados: \r" + lista);
      return Fim();
    }
    pnlAtividade_->setText("Conectar servidores Replicação");
    for (auto& r : replicas_) {
      if (r.Ativo) continue;
      try {
        n_.Publicador->CriarReplicacao(r.R.Host, r.R.Porta);
        r.Ativo = true;
        r.Pendente = false;
      } catch (const std::exception&) {
        lista += Q(fmt::format("\r{}:{}", r.R.Host, r.R.Porta));
      }
    }
    if (!lista.isEmpty()) {
      parar("Conectar servidores Replicação", "Seguintes servidores não conectaram: \r" + lista);
      return Fim();
    }
    pnlAtividade_->setText("Verificando Cancelamento");
    for (auto& r : excluidas_)
      if (r.Ativo) n_.Publicador->RemoverReplicacao(r.R.Host, r.R.Porta);
    excluidas_.clear();
    try {
      plataforma::config::ArquivoIni ini(ctx_.ArquivoDat());
      const long long total = ini.LerInteiro("ReplicacaoAMQ", "TOTAL", 0);
      ini.GravarInteiro("ReplicacaoAMQ", "TOTAL", static_cast<long long>(replicas_.size()));
      for (size_t i = 0; i < replicas_.size(); ++i) {
        ini.GravarTexto("ReplicacaoAMQ", "NOME_" + std::to_string(i), replicas_[i].R.Nome);
        ini.GravarTexto("ReplicacaoAMQ", "HOST_" + std::to_string(i), replicas_[i].R.Host);
        ini.GravarInteiro("ReplicacaoAMQ", "PORTA_" + std::to_string(i), replicas_[i].R.Porta);
      }
      for (long long i = static_cast<long long>(replicas_.size()); i < total; ++i)
        for (const char* k : {"NOME_", "HOST_", "PORTA_"}) ini.ApagarChave("ReplicacaoAMQ", k + std::to_string(i));
      ini.SalvarSeModificado();
    } catch (const std::exception& e) {
      n_.Log->AdicionarErroCritico(&e, "AplicarConfiguracoes");
    }
    // The activation timer keeps every applied replica alive.
    n_.Cfg->Replicas.clear();
    for (auto& r : replicas_)
      if (r.Ativo) n_.Cfg->Replicas.push_back(r.R);
    copia_.reset();
    lblErroRep_->clear();
    pnlAtividade_->clear();
    FimEdicaoReplicacao();
    Fim();
  }
  void Fim() {
    n_.Log->Adicionar(fmt::format("Total de Replicações Cadastradas: {:02d}", replicas_.size()), true, {}, stError);
    MostrarReplica();
  }
  void CancelarReplicacao() {
    pnlAtividade_->setText("Cancelando Inserções");
    if (copia_) replicas_ = *copia_;
    for (auto& r : replicas_) r.Pendente = false;
    excluidas_.clear();
    pnlAtividade_->setText("Restaurando Servidores");
    mostrada_ = -1;
    cbxServidores_->clear();
    cbxServidores_->addItems(copiaNomes_);
    copia_.reset();
    pnlAtividade_->clear();
    FimEdicaoReplicacao();
    cbxServidores_->setCurrentIndex(cbxServidores_->count() ? 0 : -1);
  }

  // ---- log panel
  void HabilitarPainel(bool v) {
    for (QWidget* w : pnlLog_->findChildren<QWidget*>()) w->setEnabled(v);
    if (v) cbxFiltra_->setEnabled(!cbxEquipamentos_->currentText().isEmpty());
  }
  void AlternarPainelLog() {
    if (painelAtivo_) {
      MudarPainel(false);
      return;
    }
    pj::PedirTexto(this, "Senha para visualizar log", "Senha", "", true, [this](bool ok, const QString& senha) {
      if (ok && pj::SenhaConfere(S(senha), n_.Cfg->SenhaLog)) MudarPainel(true);
    });
  }
  void MudarPainel(bool v) {
    painelAtivo_ = v;
    if (v) AtualizarListaEquipamentos();
    HabilitarPainel(v);
    pnlLog_->setVisible(v);
    logTela_.Ativar(v);
  }
  void AtualizarListaEquipamentos() {
    btnAtualizarLista_->setEnabled(false);
    const QString mantido = cbxEquipamentos_->currentText();
    std::vector<std::string> lista;
    for (auto& s : n_.Servidor->getListaConexao())
      if (!s.empty()) lista.push_back(s);
    std::sort(lista.begin(), lista.end());
    QSignalBlocker b(cbxEquipamentos_);
    cbxEquipamentos_->clear();
    for (auto& s : lista) cbxEquipamentos_->addItem(Q(s));
    cbxEquipamentos_->setCurrentIndex(cbxEquipamentos_->findText(mantido));
    btnAtualizarLista_->setEnabled(painelAtivo_);
    cbxFiltra_->setEnabled(painelAtivo_ && !cbxEquipamentos_->currentText().isEmpty());
    if (cbxEquipamentos_->currentText().isEmpty() && cbxFiltra_->isChecked()) cbxFiltra_->setChecked(false);
  }
  void AtualizarFiltro() {
    logTela_.Filtro(cbxFiltra_->isChecked() && !cbxEquipamentos_->currentText().isEmpty(),
                    S(cbxEquipamentos_->currentText()));
  }
  void DesconectarEquipamento() {
    const QString serial = cbxEquipamentos_->currentText();
    if (serial.isEmpty()) return;
    pj::Perguntar(this, "Desconectar", "Desconectar o Equipamento " + serial, QMessageBox::Yes | QMessageBox::No,
                  [this, s = S(serial)](QMessageBox::StandardButton b) {
                    if (b != QMessageBox::Yes) return;
                    n_.Log->Adicionar(fmt::format("Procurando Equipamento [{}] para desconectar", s), true, {},
                                      stError);
                    if (auto c = n_.Servidor->getConexao(s)) {
                      n_.Log->Adicionar(
                          fmt::format("------ Equipamento [{}] encontrado e esta sendo desconectado manualmente", s),
                          true, {}, stError);
                      c->Desconectar("Desconectado Manualmente");
                    }
                  });
  }

  // ---- stop
  void PararTunel() {
    const std::string moldura(68, ' ');
    std::string m;
    for (int i = 0; i < 34; ++i) m += "<>";
    n_.Log->Adicionar(m, true, {}, stError);
    n_.Log->Adicionar("<>             Tunel Encerrado por pedido do usuario              <>", true, {}, stError);
    n_.Log->Adicionar(m, true, {}, stError);
    n_.Servidor->SinalizarShutdown();
    emShutdown_ = true;
    pnlAtividade_->setText("  Em processo Shutdown");
    btnParar_->setEnabled(false);
    QTimer::singleShot(40000, this, [this] { ctx_.SolicitarParada(); });
  }

  void TelaTimer() {
    try {
      if (++tique_ % 4 == 0) {
        if (painelAtivo_) {
          cbxEquipamentos_->setEnabled(!cbxFiltra_->isChecked());
          QString t;
          if (logTela_.Copiar(t)) {
            mmLogTela_->setPlainText(t);
            mmLogTela_->moveCursor(QTextCursor::End);
          }
        }
        pnlConexoes_->setText(Q(fmt::format("{:04d}", n_.Servidor->TotalConexoes())));
        pnlUltimoId_->setText(Q(fmt::format("{:05d}", n_.Servidor->UltimoID())));
        if (!emShutdown_ && !copia_) {
          if (!GerenteComunicacao().GerenciamentoIniciado())
            pnlAtividade_->setText(Q(fmt::format("Erro Ativando ActiveMQ {}:{}", n_.Cfg->IP, n_.Cfg->Porta)));
          else if (pnlAtividade_->text().startsWith("Inicializando") || pnlAtividade_->text().startsWith("Erro Ativ"))
            pnlAtividade_->clear();
        }
        if (!btnAplicarRep_->isEnabled() && tique_ % 40 == 0) MostrarReplica();
      }
      pnlContadores_->setText(Q(fmt::format("E[{:02d}] W[{:02d}] X[{:02d}]", n_.Gerenciador->TotalComandos(),
                                            n_.Envio->EmEspera(), n_.Envio->EmMaos())));
    } catch (const std::exception& e) {
      n_.Log->AdicionarErroCritico(&e, "tmrTelaTimer");
      tique_ = 0;
    }
  }

  plataforma::servico::Contexto& ctx_;
  TNucleoTunel n_;
  TLogTelaJanela logTela_;
  QTabWidget* abas_;
  pj::TPaginaLog* mmLog_;
  QPushButton *btnParar_, *btnAplicar_, *btnCancela_, *btnNovo_, *btnExcluir_, *btnAplicarRep_, *btnCancelaRep_,
      *btnAtualizarLista_, *btnDesconecta_;
  QLineEdit *edtPort_, *edtDeltaPing_, *edtTimeOutResposta_, *edtStringBuffer_, *edtDelayBuffer_, *edtIdentificador_,
      *edtIP_, *edtPorta_, *edtIPRep_, *edtPortaRep_;
  QCheckBox *cbxZerada_, *cbxFiltra_;
  QComboBox *cbxNivelLog_, *cbxNivelEnvio_, *cbxNivelMQ_, *cbxServidores_, *cbxEquipamentos_;
  QLabel *lblStatusRep_, *lblErroRep_, *pnlInicio_, *pnlUltimoId_, *pnlConexoes_, *pnlAtividade_, *pnlContadores_;
  QGroupBox* pnlLog_;
  QPlainTextEdit* mmLogTela_;
  QTimer tmrTela_;
  int tique_ = 0;
  bool painelAtivo_ = false, emShutdown_ = false;
  std::vector<TReplicaJanela> replicas_, excluidas_;
  std::optional<std::vector<TReplicaJanela>> copia_;
  QStringList copiaNomes_;
  int mostrada_ = -1;
};

class TJanelaTunel : public plataforma::servico::IJanela {
public:
  TJanelaTunel(plataforma::servico::Contexto& ctx, TNucleoTunel n) : w_(ctx, n) {}

private:
  TfrmPrincipal w_;
};

}  // namespace

std::unique_ptr<plataforma::servico::IJanela> CriarJanela(plataforma::servico::Contexto& ctx, TNucleoTunel nucleo) {
  return std::make_unique<TJanelaTunel>(ctx, nucleo);
}

}  // namespace tunel::janela
