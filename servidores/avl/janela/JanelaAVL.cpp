#include "servidores/avl/janela/JanelaAVL.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "plataforma/janela/janela.h"
#include "servidores/avl/DataModulePrincipal.h"
#include "servidores/avl/uFuncoesDBD.h"

namespace avl::janela {

namespace pj = plataforma::janela;

TValidacao ValidarConfiguracaoServidor(const std::string& identificadorAtual, const std::string& enderecoAtual,
                                       int portaAtual, const std::string& identificador, const std::string& endereco,
                                       int porta) {
  const std::string id = plataforma::Aparar(identificador), ip = plataforma::Aparar(endereco);
  if (porta < 1024) return {TValidacao::Erro, "Favor informar uma porta maior do que 1024!"};
  if (id.empty()) return {TValidacao::Erro, "A informação de um identificador para o servidor é obrigatório!"};
  if (ip.empty()) return {TValidacao::Erro, "A informação de um endereço para o servidor é obrigatório!"};
  if (!StringsIguais(id, identificadorAtual))
    return {TValidacao::Aviso,
            "Cuidado!!!\r\rAlteração de identificação do servidor único pode fazer \rcom que mais de um servidor "
            "trate a mesma mensagem \rcausando informações duplicadas no sistema.\r\rDeseja continuar?"};
  if (!StringsIguais(ip, enderecoAtual) || porta != portaAtual)
    return {TValidacao::Aviso,
            "Cuidado!!!\r\rAlteração de configuração de IP e/ou Porta do ActiveMQ \rpode fazer com que informações "
            "não sejam passadas para o ActiveMQ\rou até mesmo que informações indesejadas sejam enviadas para o "
            "ambiente de produção! \r Favor certificar que a opção 'REPLICAÇÃO' está ligada\"\r\rDeseja continuar?"};
  return {};
}

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// A minutes field read as a time: a whole number of minutes, 1 to 5.
bool LerMinutos(const QString& t, int& minutos) {
  bool ok = false;
  minutos = t.trimmed().toInt(&ok);
  return ok && minutos >= 1 && minutos <= 5;
}

std::string TextoMinutos(int m) { return fmt::format("{:02}:{:02}:00", m / 60, m % 60); }

// Bytes of a hexadecimal text ("0A", "0A 1B"); false when it is not one.
bool DeHexa(const QString& texto, std::string& bytes) {
  QString t = texto;
  t.remove(' ');
  if (t.isEmpty() || t.size() % 2) return false;
  bytes.clear();
  for (int i = 0; i < t.size(); i += 2) {
    bool ok = false;
    const int v = t.mid(i, 2).toInt(&ok, 16);
    if (!ok) return false;
    bytes += static_cast<char>(v);
  }
  return true;
}

class TfrmPrincipal : public QMainWindow {
public:
  TfrmPrincipal(plataforma::servico::Contexto& ctx, TDMPrincipal& dm) : ctx_(ctx), dm_(dm) {
    setObjectName("frmPrincipalAVL");
    setWindowTitle(Q(fmt::format("GPS_QuorelAVL - Versão {}", GetBuildInfo())));
    {
      plataforma::config::ArquivoIni ini(ctx_.ArquivoDat());
      minutos_ = static_cast<int>(ini.LerInteiro("ComandosBaixa", "Minutos", 5, true));
      ini.SalvarSeModificado();
    }
    abas_ = new QTabWidget(this);
    abas_->setObjectName("pgcPrincipal");
    setCentralWidget(abas_);
    auto* pgLog = new QWidget;
    pgLog->setObjectName("pgLog");
    auto* vl = new QVBoxLayout(pgLog);
    auto* mm = new pj::TPaginaLog(dm_.Logger.get(), pgLog);
    mm->setObjectName("mmLog");
    vl->addWidget(mm);
    abas_->addTab(pgLog, "Log");
    MontarConfiguracoes();
    MontarComandos();
    MontarStatus();
    pj::MostrarAba(abas_, pgComandos_, AmbienteDesenvolvimentoAtivo());
    auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
    atalho->setContext(Qt::WindowShortcut);
    QObject::connect(atalho, &QShortcut::activated, this,
                     [this] { pj::MostrarAba(abas_, pgComandos_, !pj::AbaVisivel(abas_, pgComandos_)); });
    QObject::connect(&tmrReabilitar_, &QTimer::timeout, this, [this] { TickReabilitar(); });
    tmrReabilitar_.setInterval(1000);
    QObject::connect(&tmrNaoRepassar_, &QTimer::timeout, this, [this] { cbxNaoRepassar_->setChecked(false); });
    tmrNaoRepassar_.setSingleShot(true);
    QObject::connect(&tmrTela_, &QTimer::timeout, this, [this] { Atualizar(); });
    tmrTela_.start(1000);
    CarregarConfiguracao();
    ArmarReabilitar();
    pj::PosicionarJanela(*this, ctx_.ArquivoDat());
    resize(860, 620);
    show();
    pj::JanelaCriada(this);
  }
  ~TfrmPrincipal() override {
    dm_.naoRepassar = false;
    pj::GravarPosicao(*this, ctx_.ArquivoDat());
  }

private:
  template <class W>
  W* Nomear(W* w, const char* nome) {
    w->setObjectName(nome);
    return w;
  }

  void MontarConfiguracoes() {
    auto* pg = Nomear(new QWidget, "pgConfiguracoes");
    auto* v = new QVBoxLayout(pg);
    auto* gGerais = new QGroupBox("Configurações Gerais", pg);
    auto* f = new QFormLayout(gGerais);
    edtTimeOutTunel_ = Nomear(new QLineEdit(gGerais), "edtTimeOutTunel");
    edtTimeOutDBD_ = Nomear(new QLineEdit(gGerais), "edtTimeOutDBD");
    cbxDesconectar_ = Nomear(new QCheckBox("Desconectar ZORO ao Fechar?", gGerais), "cbxDesconectarAoFechar");
    cbxReplicado_ = Nomear(new QCheckBox("Replicado", gGerais), "cbxReplicado");
    f->addRow("TimeOut Tunel: ", edtTimeOutTunel_);
    f->addRow("TimeOut DBD: ", edtTimeOutDBD_);
    f->addRow(cbxDesconectar_);
    f->addRow(cbxReplicado_);
    v->addWidget(gGerais);
    auto* gVerao = new QGroupBox("Lista de Horário de Verão", pg);
    auto* hv = new QHBoxLayout(gVerao);
    spnTempoConsulta_ = Nomear(new QSpinBox(gVerao), "spnTempoConsulta");
    spnTempoConsulta_->setRange(1, 48);
    auto* btnAtualizarGMT = Nomear(new QPushButton("Atualizar", gVerao), "btnAtualizarGMT");
    hv->addWidget(new QLabel("Intervalo em horas (1 - 48): ", gVerao));
    hv->addWidget(spnTempoConsulta_);
    hv->addWidget(btnAtualizarGMT);
    v->addWidget(gVerao);
    QObject::connect(btnAtualizarGMT, &QPushButton::clicked, this, [this] { dm_.ForcarPedidoHorarioGMT(); });
    auto* gSinc = new QGroupBox("Usar Sincronização de Histórico", pg);
    auto* hs = new QHBoxLayout(gSinc);
    rbSim_ = Nomear(new QRadioButton("Sim", gSinc), "rbSincronizacaoSim");
    rbNao_ = Nomear(new QRadioButton("Não", gSinc), "rbSincronizacaoNao");
    hs->addWidget(rbSim_);
    hs->addWidget(rbNao_);
    lblReabilitar_ = Nomear(new QLabel("00:00", gSinc), "lblTempoReabilitar");
    hs->addWidget(lblReabilitar_);
    v->addWidget(gSinc);
    auto* gLog = new QGroupBox("Log", pg);
    auto* hl = new QHBoxLayout(gLog);
    rbWarning_ = Nomear(new QRadioButton("  Warning", gLog), "rbLogWarning");
    rbError_ = Nomear(new QRadioButton("  Error", gLog), "rbLogError");
    rbDebug_ = Nomear(new QRadioButton("  Debug", gLog), "rbLogDebug");
    for (auto* r : {rbWarning_, rbError_, rbDebug_}) hl->addWidget(r);
    v->addWidget(gLog);
    auto* gMQ = new QGroupBox("Conexão Servidor ActiveMQ", pg);
    auto* fm = new QFormLayout(gMQ);
    edtHost_ = Nomear(new QLineEdit(gMQ), "edtHost");
    edtPort_ = Nomear(new QLineEdit(gMQ), "edtPort");
    edtPort_->setInputMask("00000");
    edtIdentificador_ = Nomear(new QLineEdit(gMQ), "edtIdentificador");
    cbxLogMQ_ = Nomear(new QComboBox(gMQ), "cbxLogMQ");
    cbxLogMQ_->addItems({"stError", "stWarning", "stDebug"});
    lblTopico_ = Nomear(new QLabel(gMQ), "lblTopicoLeitura");
    fm->addRow("Host :", edtHost_);
    fm->addRow("Port :", edtPort_);
    fm->addRow("Identificador Único Servidor: ", edtIdentificador_);
    fm->addRow("Log :", cbxLogMQ_);
    fm->addRow("Tópico de Leitura:", lblTopico_);
    v->addWidget(gMQ);
    auto* hb = new QHBoxLayout;
    btnAplicar_ = Nomear(new QPushButton(" Aplicar", pg), "btnAplicar");
    btnRestaurar_ = Nomear(new QPushButton(" Restaurar", pg), "btnRestaurar");
    hb->addStretch();
    hb->addWidget(btnAplicar_);
    hb->addWidget(btnRestaurar_);
    v->addLayout(hb);
    v->addStretch();
    abas_->addTab(pg, "Configurações");
    pj::LigarAlteracoes(pg, [this] {
      btnAplicar_->setEnabled(true);
      btnRestaurar_->setEnabled(true);
    });
    QObject::connect(btnAplicar_, &QPushButton::clicked, this, [this] { Aplicar(); });
    QObject::connect(btnRestaurar_, &QPushButton::clicked, this, [this] {
      CarregarConfiguracao();
      if (!tmrReabilitar_.isActive()) fim_ = QDateTime::currentDateTime().addSecs(60LL * minutos_);
      tmrReabilitar_.stop();
      if (rbNao_->isChecked()) tmrReabilitar_.start();
    });
  }

  QPushButton* BotaoComando(QWidget* pai, QLayout* l, const char* texto, const char* nome, std::function<void()> acao) {
    auto* b = Nomear(new QPushButton(texto, pai), nome);
    l->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, this, [this, acao] {
      try {
        acao();
      } catch (const std::exception& e) {
        pj::Informar(this, "Erro",
                     Q(fmt::format("Erro no envio da mensagem : {} » {}", NomeClasseExcecao(e), e.what())));
      }
    });
    return b;
  }

  void MontarComandos() {
    pgComandos_ = Nomear(new QWidget, "pgComandos");
    auto* v = new QVBoxLayout(pgComandos_);
    auto* f = new QFormLayout;
    cbxNumeroSerie_ = Nomear(new QComboBox(pgComandos_), "cbxNumeroSerie");
    cbxNumeroSerie_->setEditable(true);
    edtSemK_ = Nomear(new QLineEdit("0A", pgComandos_), "edtComandoSemK");
    edtRegiao_ = Nomear(new QLineEdit("0", pgComandos_), "edtRegiao");
    edtOffset_ = Nomear(new QLineEdit("0", pgComandos_), "edtOffset");
    edtEndereco_ = Nomear(new QLineEdit("$0000", pgComandos_), "edtEndereco");
    edtDados_ = Nomear(new QLineEdit("FFFF", pgComandos_), "edtDados");
    spnSegundos_ = Nomear(new QSpinBox(pgComandos_), "spnSegundos");
    spnSegundos_->setRange(0, 255);
    f->addRow("Nº Série ZORO :", cbxNumeroSerie_);
    f->addRow("Comando (hexa) :", edtSemK_);
    f->addRow("Região :", edtRegiao_);
    f->addRow("Offset :", edtOffset_);
    f->addRow("Endereço :", edtEndereco_);
    f->addRow("Dados :", edtDados_);
    f->addRow("Segundos :", spnSegundos_);
    v->addLayout(f);
    auto* grade = new QHBoxLayout;
    BotaoComando(pgComandos_, grade, "Enviar Comando sem k", "btnEnviarSemK", [this] {
      std::string bytes;
      if (cbxNumeroSerie_->currentText().trimmed().isEmpty() || !DeHexa(edtSemK_->text(), bytes)) {
        pj::Informar(this, "Atenção", "Favor preencher corretamente os campos");
        return;
      }
      Pendencia("", "k" + bytes);
    });
    BotaoComando(pgComandos_, grade, "Receber Regiao", "btnReceberRegiao",
                 [this] { Pendencia("TRG", "TRG\n" + S(edtRegiao_->text()) + "\r" + S(edtOffset_->text())); });
    BotaoComando(pgComandos_, grade, "Escrever Hexa", "btnEscreverHexa", [this] {
      bool ok = false;
      const int regiao = edtRegiao_->text().trimmed().toInt(&ok);
      QString e = edtEndereco_->text().trimmed();
      if (e.startsWith('$')) e = e.mid(1);
      const int endereco = e.toInt(nullptr, 16);
      const std::string cmd = (ok && regiao != 0) || endereco <= 0 ? "TRG" : "PRG";
      Pendencia(cmd, cmd + "\n" + S(edtRegiao_->text()) + "\r" + S(edtEndereco_->text()) + "\r" + S(edtDados_->text()));
    });
    BotaoComando(pgComandos_, grade, "Enviar Região", "btnEnviarRegiao", [this] { EnviarRegiao(); });
    v->addLayout(grade);
    auto* grade2 = new QHBoxLayout;
    BotaoComando(pgComandos_, grade2, "Tempo Real", "btnTempoReal", [this] {
      const int s = spnSegundos_->value();
      Pendencia("", s <= 0 ? std::string("k\x09\x00", 3) : std::string("k\x09", 2) + static_cast<char>(s));
    });
    BotaoComando(pgComandos_, grade2, "Periódico", "btnPeriodico", [this] {
      Pendencia("", std::string("k\x07\x00\x00\x7A\x00\x01", 7) + static_cast<char>(spnSegundos_->value()));
    });
    BotaoComando(pgComandos_, grade2, "Hi 2 All", "btnHi2All", [this] {
      for (int i = 0; i < cbxNumeroSerie_->count(); ++i) {
        uFuncoesDBD::InserirPendencia(dm_.Canal(), S(cbxNumeroSerie_->itemText(i)), "00", "10", "", "k\x0A");
        if ((i + 1) % 30 == 0) Aguarde(300);
      }
    });
    BotaoComando(pgComandos_, grade2, "Testar", "btnTestar", [this] { uFuncoesDBD::TestarConexao(dm_.Canal(), "00"); });
    BotaoComando(pgComandos_, grade2, "Reconectar", "btnReconectar", [] {});
    btnAtualizarLista_ = BotaoComando(pgComandos_, grade2, "Atualizar Lista de ZORO", "btnAtualizarLista", [this] {
      dm_.Logger->Adicionar("Botão \"Atualizar Lista de ZORO\" pressionado", true, {}, stError);
      // The list stays as it is until the tunnels' answers replace it.
      dm_.AtualizarListaAVL();
      btnAtualizarLista_->setEnabled(false);
    });
    v->addLayout(grade2);
    auto* hr = new QHBoxLayout;
    cbxNaoRepassar_ =
        Nomear(new QCheckBox("Parar Repasse Cmd para DBD e Túnel  (em minutos) :", pgComandos_), "cbxNaoRepassar");
    spnNaoRepassar_ = Nomear(new QSpinBox(pgComandos_), "spnNaoRepassar");
    spnNaoRepassar_->setRange(1, 5);
    hr->addWidget(cbxNaoRepassar_);
    hr->addWidget(spnNaoRepassar_);
    hr->addStretch();
    v->addLayout(hr);
    v->addStretch();
    QObject::connect(cbxNaoRepassar_, &QCheckBox::toggled, this, [this](bool marcado) {
      dm_.naoRepassar = marcado;
      spnNaoRepassar_->setEnabled(!marcado);
      if (marcado)
        tmrNaoRepassar_.start(spnNaoRepassar_->value() * 60000);
      else
        tmrNaoRepassar_.stop();
    });
    abas_->addTab(pgComandos_, "Comandos");
  }

  void MontarStatus() {
    auto mk = [this](const char* nome, const QString& texto) {
      auto* l = Nomear(new QLabel(texto, this), nome);
      statusBar()->addWidget(l);
      return l;
    };
    pnlDispositivos_ = mk("pnlDispositivos", "000 dispositivo conectado");
    const QDateTime agora = QDateTime::currentDateTime();
    mk("pnlConectadoDesde", "Conectado desde " + agora.toString("dd.MM.yy") + " às " + agora.toString("hh:mm:ss"));
    pnlThreads_ = mk("pnlThreads", "00 Thr. Ativas");
    pnlStatusLista_ = mk("pnlStatusLista", "");
  }

  void Pendencia(const std::string& comando, const std::string& parametros) {
    const std::string serial = S(cbxNumeroSerie_->currentText().trimmed());
    if (serial.empty()) {
      pj::Informar(this, "Atenção", "Favor preencher corretamente os campos");
      return;
    }
    uFuncoesDBD::InserirPendencia(dm_.Canal(), serial, "00", "10", comando, parametros);
  }

  // "regiao<N>.bin" from the program's folder; N must be a number, so the name never leaves it.
  void EnviarRegiao() {
    bool ok = false;
    const int regiao = edtRegiao_->text().trimmed().toInt(&ok);
    if (!ok || regiao < 0 || regiao > 255) {
      pj::Informar(this, "Atenção", "Favor preencher corretamente os campos");
      return;
    }
    const auto arquivo = ctx_.PastaConfig() / ("regiao" + std::to_string(regiao) + ".bin");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(arquivo, ec)) return;
    std::ifstream f(arquivo, std::ios::binary);
    const std::string dados((std::istreambuf_iterator<char>(f)), {});
    const int offset = edtOffset_->text().trimmed().toInt();
    std::string p = "k\x07";
    p += static_cast<char>(regiao);
    p += static_cast<char>((offset >> 8) & 0xFF);
    p += static_cast<char>(offset & 0xFF);
    p += static_cast<char>((dados.size() >> 8) & 0xFF);
    p += static_cast<char>(dados.size() & 0xFF);
    p += dados;
    Pendencia("PRG", p);
  }

  // ---- settings
  void CarregarConfiguracao() {
    const bool sinc = dm_.UsarSincronizacaoHistoricoPeriodico;
    rbSim_->setChecked(sinc);
    rbNao_->setChecked(!sinc);
    switch (dm_.Logger->LogLevel()) {
      case stWarning: rbWarning_->setChecked(true); break;
      case stError: rbError_->setChecked(true); break;
      default: rbDebug_->setChecked(true); break;
    }
    edtTimeOutTunel_->setText(QString::number(std::lround(dm_.timeOut * 1440)));
    edtTimeOutDBD_->setText(QString::number(std::lround(dm_.timeOutDB * 1440)));
    cbxReplicado_->setChecked(dm_.replicado);
    cbxDesconectar_->setChecked(dm_.DesconectarAoFechar);
    const auto mq = dm_.ConfiguracaoMQ();
    edtIdentificador_->setText(Q(mq.IdentificadorDestinatario));
    edtHost_->setText(Q(mq.Ip));
    edtPort_->setText(QString::number(mq.Porta));
    lblTopico_->setText(Q(mq.Aplicacao.empty() ? dm_.TopicoLeitura() : mq.Aplicacao));
    cbxLogMQ_->setCurrentText(Q(NomeLogLevel(dm_.logActiveMQLeitor->LogLevel())));
    spnTempoConsulta_->setValue(dm_.tempoConsulta);
    btnAplicar_->setEnabled(false);
    btnRestaurar_->setEnabled(false);
  }

  void Aplicar() {
    int minDBD = 0, minTunel = 0;
    if (!LerMinutos(edtTimeOutDBD_->text(), minDBD)) {
      pj::Informar(this, "Atenção", "Tempo de TimeOutDB é inválido");
      edtTimeOutDBD_->setFocus();
      return;
    }
    if (!LerMinutos(edtTimeOutTunel_->text(), minTunel)) {
      pj::Informar(this, "Atenção", "Tempo de TimeOutTunel é inválido");
      edtTimeOutTunel_->setFocus();
      return;
    }
    const auto mq = dm_.ConfiguracaoMQ();
    const int porta = edtPort_->text().trimmed().toInt();
    const auto v = ValidarConfiguracaoServidor(mq.IdentificadorDestinatario, mq.Ip, mq.Porta,
                                               S(edtIdentificador_->text()), S(edtHost_->text()), porta);
    auto seguir = [this, minDBD, minTunel, porta] {
      SalvarConfiguracao(minDBD, minTunel, porta);
      btnAplicar_->setEnabled(false);
      btnRestaurar_->setEnabled(false);
      ArmarReabilitar();
    };
    if (v.tipo == TValidacao::Erro) {
      pj::Informar(this, "Atenção", Q(v.texto), QMessageBox::Critical);
    } else if (v.tipo == TValidacao::Aviso) {
      pj::Perguntar(
          this, "Atenção", Q(v.texto), QMessageBox::Yes | QMessageBox::No,
          [seguir](QMessageBox::StandardButton b) {
            if (b == QMessageBox::Yes) seguir();
          },
          QMessageBox::Warning);
    } else {
      seguir();
    }
  }

  void SalvarConfiguracao(int minDBD, int minTunel, int porta) {
    try {
      plataforma::config::ArquivoIni ini(ctx_.ArquivoDat());
      dm_.timeOut = minTunel / 1440.0;
      dm_.timeOutDB = minDBD / 1440.0;
      ini.GravarInteiro("Configuracao", "TamanhoMinimoBaixaHistorico", dm_.TamanhoMinimoBaixaHistorico);
      dm_.replicado = cbxReplicado_->isChecked();
      ini.GravarTexto("Configuracao", "Replicado", BooleanToStr(dm_.replicado));
      dm_.DesconectarAoFechar = cbxDesconectar_->isChecked();
      ini.GravarTexto("Configuracao", "DesconectarAoFechar", BooleanToStr(dm_.DesconectarAoFechar));
      ini.GravarTexto("Configuracao", "TimeOutDB", TextoMinutos(minDBD));
      ini.GravarTexto("Configuracao", "TimeOut", TextoMinutos(minTunel));
      auto mq = dm_.ConfiguracaoMQ();
      mq.Ip = S(edtHost_->text().trimmed());
      mq.Porta = porta;
      mq.IdentificadorDestinatario = S(edtIdentificador_->text().trimmed());
      ini.GravarTexto("ActiveMQ", "IP", mq.Ip);
      ini.GravarInteiro("ActiveMQ", "Porta", mq.Porta);
      ini.GravarTexto("ActiveMQ", "Identificador", mq.IdentificadorDestinatario);
      ini.GravarTexto("ActiveMQ", "LogLevel", S(cbxLogMQ_->currentText()));
      dm_.tempoConsulta = spnTempoConsulta_->value();
      ini.GravarInteiro("HorarioVerao", "TempoConsulta", dm_.tempoConsulta);
      const TLogLevel nivel = rbWarning_->isChecked() ? stWarning : rbError_->isChecked() ? stError : stDebug;
      dm_.Logger->SetLogLevel(nivel);
      dm_.LogOV->SetLogLevel(nivel);
      dm_.LogProcessar->SetLogLevel(nivel);
      ini.GravarTexto("Log", "Level", NomeLogLevel(nivel));
      dm_.UsarSincronizacaoHistoricoPeriodico = rbSim_->isChecked();
      ini.GravarTexto("Configuracao", "UsarSincronizacaoHistoricoPeriodico",
                      BooleanToStr(dm_.UsarSincronizacaoHistoricoPeriodico));
      ini.SalvarSeModificado();
      dm_.Logger->Adicionar(fmt::format("* * * * Usar Sincronização Histórico Periódico: {}",
                                        dm_.UsarSincronizacaoHistoricoPeriodico ? "True" : "False"),
                            true, {}, stError);
      const TLogLevel nivelMQ = LeitorNivelLog(S(cbxLogMQ_->currentText()));
      dm_.DefinirConfiguracaoMQ(mq);
      dm_.Gerente().AplicarAlteracaoGerenteComunicacao(mq, nivelMQ);
    } catch (const std::exception& e) {
      dm_.Logger->AdicionarErroCritico(&e, "SalvarConfiguracao");
    }
  }

  // Switching the history synchronisation off lasts `Minutos` minutes.
  void ArmarReabilitar() {
    if (!tmrReabilitar_.isActive()) fim_ = QDateTime::currentDateTime().addSecs(60LL * minutos_);
    if (rbNao_->isChecked()) {
      if (!tmrReabilitar_.isActive()) tmrReabilitar_.start();
    } else {
      tmrReabilitar_.stop();
    }
  }
  void TickReabilitar() {
    const QDateTime agora = QDateTime::currentDateTime();
    if (agora > fim_) {
      rbSim_->setChecked(true);
      fim_ = agora;
      tmrReabilitar_.stop();
      Aplicar();
    }
    const qint64 resta = std::max<qint64>(0, agora.secsTo(fim_));
    lblReabilitar_->setText(QString::asprintf("%02lld:%02lld", resta / 60, resta % 60));
  }

  void Atualizar() {
    auto* l = dm_.ListaAVL();
    std::vector<std::string> lista = l ? l->Todos() : std::vector<std::string>{};
    std::sort(lista.begin(), lista.end());
    const size_t n = lista.size();
    pnlDispositivos_->setText(
        Q(fmt::format("{:03d} dispositivo{} conectado{}", n, n > 1 ? "s" : "", n > 1 ? "s" : "")));
    pnlThreads_->setText(Q(fmt::format("{:02d} Thr. Ativas", l ? l->getTotalThreadsAtivas() : 0)));
    btnAtualizarLista_->setEnabled(dm_.BotaoAtualizarHabilitado());
    // The chosen serial stays chosen (typed ones too).
    if (lista != serials_) {
      serials_ = lista;
      const QString mantido = cbxNumeroSerie_->currentText();
      QSignalBlocker b(cbxNumeroSerie_);
      cbxNumeroSerie_->clear();
      for (auto& s : lista) cbxNumeroSerie_->addItem(Q(s));
      cbxNumeroSerie_->setCurrentText(mantido);
    }
  }

  plataforma::servico::Contexto& ctx_;
  TDMPrincipal& dm_;
  int minutos_ = 5;
  QTabWidget* abas_;
  QWidget* pgComandos_;
  QLineEdit *edtTimeOutTunel_, *edtTimeOutDBD_, *edtHost_, *edtPort_, *edtIdentificador_, *edtSemK_, *edtRegiao_,
      *edtOffset_, *edtEndereco_, *edtDados_;
  QCheckBox *cbxDesconectar_, *cbxReplicado_, *cbxNaoRepassar_;
  QSpinBox *spnTempoConsulta_, *spnSegundos_, *spnNaoRepassar_;
  QRadioButton *rbSim_, *rbNao_, *rbWarning_, *rbError_, *rbDebug_;
  QComboBox *cbxLogMQ_, *cbxNumeroSerie_;
  QLabel *lblTopico_, *lblReabilitar_, *pnlDispositivos_, *pnlThreads_, *pnlStatusLista_;
  QPushButton *btnAplicar_, *btnRestaurar_, *btnAtualizarLista_;
  QTimer tmrReabilitar_, tmrNaoRepassar_, tmrTela_;
  QDateTime fim_;
  std::vector<std::string> serials_;
};

class TJanelaAVL : public plataforma::servico::IJanela {
public:
  TJanelaAVL(plataforma::servico::Contexto& ctx, TDMPrincipal& dm) : w_(ctx, dm) {}

private:
  TfrmPrincipal w_;
};

}  // namespace

std::unique_ptr<plataforma::servico::IJanela> CriarJanela(plataforma::servico::Contexto& ctx, TDMPrincipal& dm) {
  return std::make_unique<TJanelaAVL>(ctx, dm);
}

}  // namespace avl::janela
