#include "servidores/perifericos/janela/uJanelaPeriferico.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QRegularExpression>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/janela/janela.h"
#include "servidores/avl/GPSUtils.h"

namespace janela_servidores {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
// The log choice's order: Warning, Error, Debug.
int IndiceDoNivel(TLogLevel n) { return n == stWarning ? 0 : n == stDebug ? 2 : 1; }
TLogLevel NivelDoIndice(int i) { return i == 0 ? stWarning : i == 2 ? stDebug : stError; }

// The minutes of a time-out field, when its text reads as a time: PortaCAN reads "00:" and the
// minutes (0 to 59); the others read the text itself, whole hours (0 to 23) taken as minutes.
std::optional<int> Minutos(const QString& texto, bool comPrefixo) {
  bool ok = false;
  const int n = texto.trimmed().toInt(&ok);
  if (!ok || n < 0) return std::nullopt;
  if (comPrefixo ? n > 59 : n > 23) return std::nullopt;
  return n;
}

}  // namespace

TfrmPeriferico::TfrmPeriferico(TPerfilPeriferico perfil, TOperacoesPeriferico operacoes, QWidget* pai)
    : QWidget(pai), perfil_(std::move(perfil)), op_(std::move(operacoes)) {
  Montar();
  Preencher(op_.Mostrar());
  // The test page only in the development setting (Ctrl+A shows it).
  abas_->setTabVisible(abas_->indexOf(abaComandos_), AmbienteDesenvolvimentoAtivo());
  PosicionarJanela(*this, op_.ArquivoDat);
  abas_->setCurrentIndex(0);
}

TfrmPeriferico::~TfrmPeriferico() {
  try {
    GravarPosicaoJanela(*this, op_.ArquivoDat);
  } catch (...) {
  }
}

void TfrmPeriferico::Montar() {
  setWindowTitle(perfil_.Legenda);
  resize(600, 460);
  auto* raiz = new QVBoxLayout(this);
  abas_ = new QTabWidget(this);
  raiz->addWidget(abas_);
  memo_ = new TPaginaLog(*op_.Log, abas_);
  memo_->setObjectName("mmLog");
  abas_->addTab(memo_, "Log");

  auto* abaConfig = new QWidget(abas_);
  auto* lc = new QVBoxLayout(abaConfig);
  auto* grpAmq = new QGroupBox("Conexão Servidor ActiveMQ", abaConfig);
  auto* ga = new QGridLayout(grpAmq);
  edtHost_ = new QLineEdit(grpAmq);
  edtHost_->setObjectName("edtHost");
  edtPorta_ = new QLineEdit(grpAmq);
  edtPorta_->setObjectName("edtPorta");
  edtPorta_->setInputMask("99999;_");
  edtIdentificador_ = new QLineEdit(grpAmq);
  edtIdentificador_->setObjectName("edtIdentificador");
  cbxLogMQ_ = new QComboBox(grpAmq);
  cbxLogMQ_->setObjectName("cbxLogMQ");
  cbxLogMQ_->addItems({"stError", "stWarning", "stDebug"});
  auto* lblTopico = new QLabel(perfil_.Topico.isEmpty() ? QString("Desconhecido") : perfil_.Topico, grpAmq);
  lblTopico->setObjectName("lblTopico");
  lblTopico->setToolTip("Lista utilizada para leitura no ActiveMQ");
  ga->addWidget(new QLabel("Host :", grpAmq), 0, 0);
  ga->addWidget(edtHost_, 0, 1);
  ga->addWidget(new QLabel("Port :", grpAmq), 0, 2);
  ga->addWidget(edtPorta_, 0, 3);
  ga->addWidget(new QLabel("Identificador Único Servidor: ", grpAmq), 1, 0);
  ga->addWidget(edtIdentificador_, 1, 1);
  ga->addWidget(cbxLogMQ_, 1, 3);
  ga->addWidget(new QLabel("Tópico de Leitura:", grpAmq), 2, 0);
  ga->addWidget(lblTopico, 2, 1);
  lc->addWidget(grpAmq);

  auto* grpLog = new QGroupBox("Log", abaConfig);
  grpLog->setObjectName("rgLog");
  auto* hl = new QHBoxLayout(grpLog);
  auto* grupo = new QButtonGroup(this);
  const char* itens[] = {"  Warning", "  Error", "  Debug"};
  for (int i = 0; i < 3; ++i) {
    rgLog_[static_cast<size_t>(i)] = new QRadioButton(itens[i], grpLog);
    grupo->addButton(rgLog_[static_cast<size_t>(i)], i);
    hl->addWidget(rgLog_[static_cast<size_t>(i)]);
  }
  lc->addWidget(grpLog);

  auto* grpGeral = new QGroupBox("Configurações Gerais", abaConfig);
  auto* gg = new QGridLayout(grpGeral);
  edtTimeOutTunel_ = new QLineEdit(grpGeral);
  edtTimeOutTunel_->setObjectName("edtTimeOutTunel");
  edtTimeOutTunel_->setToolTip(QString("1 - %1").arg(perfil_.MaximoTunel));
  edtTimeOutDB_ = new QLineEdit(grpGeral);
  edtTimeOutDB_->setObjectName("edtTimeOutDB");
  cbReplicado_ = new QCheckBox("Replicado", grpGeral);
  cbReplicado_->setObjectName("cbReplicado");
  cbDesconectarZoro_ = new QCheckBox("Desconectar ZORO ao Fechar?", grpGeral);
  cbDesconectarZoro_->setEnabled(false);
  gg->addWidget(new QLabel("TimeOut Tunel: ", grpGeral), 0, 0);
  gg->addWidget(edtTimeOutTunel_, 0, 1);
  gg->addWidget(new QLabel("min.", grpGeral), 0, 2);
  gg->addWidget(new QLabel("TimeOut DBD: ", grpGeral), 1, 0);
  gg->addWidget(edtTimeOutDB_, 1, 1);
  gg->addWidget(new QLabel("min.", grpGeral), 1, 2);
  gg->addWidget(cbReplicado_, 2, 0);
  gg->addWidget(cbDesconectarZoro_, 2, 1, 1, 2);
  lc->addWidget(grpGeral);

  auto* grpHorario = new QGroupBox("Lista de Horário de Verão", abaConfig);
  grpHorario->setToolTip("Tempo para atualizar a lista de horário de verão");
  auto* gh = new QHBoxLayout(grpHorario);
  edtTempoConsulta_ = new QSpinBox(grpHorario);
  edtTempoConsulta_->setObjectName("edtTempoConsulta");
  edtTempoConsulta_->setRange(1, 48);
  btnAtualizar_ = new QPushButton("Atualizar", grpHorario);
  btnAtualizar_->setObjectName("btnAtualizarListaHorarioVerao");
  btnAtualizar_->setToolTip("Forçar Atualização da Lista");
  gh->addWidget(new QLabel("Intervalo em horas (1 - 48): ", grpHorario));
  gh->addWidget(edtTempoConsulta_);
  gh->addWidget(btnAtualizar_);
  lc->addWidget(grpHorario);

  auto* grpSinc = new QGroupBox("Usar Sincronização de Histórico", abaConfig);
  auto* gs = new QHBoxLayout(grpSinc);
  rbSincSim_ = new QRadioButton("Sim", grpSinc);
  rbSincNao_ = new QRadioButton("Não", grpSinc);
  rbSincSim_->setChecked(true);
  gs->addWidget(rbSincSim_);
  gs->addWidget(rbSincNao_);
  grpSinc->setEnabled(perfil_.Sincronizacao);
  lc->addWidget(grpSinc);

  auto* barra = new QHBoxLayout();
  btnAplicar_ = new QPushButton(" Aplicar", abaConfig);
  btnAplicar_->setObjectName("btnAplicar");
  btnRestaurar_ = new QPushButton(" Restaurar", abaConfig);
  btnRestaurar_->setObjectName("btnRestaurar");
  barra->addStretch();
  barra->addWidget(btnAplicar_);
  barra->addWidget(btnRestaurar_);
  lc->addLayout(barra);
  abas_->addTab(abaConfig, "Configurações");
  QObject::connect(btnAplicar_, &QPushButton::clicked, [this] { btnAplicarClick(); });
  QObject::connect(btnRestaurar_, &QPushButton::clicked, [this] { btnRestaurarClick(); });
  QObject::connect(btnAtualizar_, &QPushButton::clicked, [this] { btnAtualizarListaHorarioVeraoClick(); });
  for (auto* e : {edtHost_, edtPorta_, edtIdentificador_, edtTimeOutTunel_, edtTimeOutDB_})
    QObject::connect(e, &QLineEdit::textChanged, [this] { Marcar(); });
  QObject::connect(cbxLogMQ_, &QComboBox::currentIndexChanged, [this] { Marcar(); });
  QObject::connect(grupo, &QButtonGroup::idClicked, [this] { Marcar(); });
  QObject::connect(cbReplicado_, &QCheckBox::toggled, [this] { Marcar(); });
  QObject::connect(edtTempoConsulta_, &QSpinBox::valueChanged, [this] { Marcar(); });

  abaComandos_ = new QWidget(abas_);
  auto* lt = new QGridLayout(abaComandos_);
  edtNumeroSerie_ = new QLineEdit("00000003", abaComandos_);
  edtNumeroSerie_->setObjectName("edtNumeroSerie");
  edtDispositivo_ = new QLineEdit(QString::fromStdString(perfil_.Dispositivo), abaComandos_);
  edtDispositivo_->setObjectName("edtDispositivo");
  edtComando_ = new QLineEdit(perfil_.ComandoInicial, abaComandos_);
  edtComando_->setObjectName("edtComando");
  btnEnviarSemK_ = new QPushButton(perfil_.BotaoComando, abaComandos_);
  btnEnviarSemK_->setObjectName("btnEnviarSemK");
  lt->addWidget(new QLabel("Número de Série AVL :", abaComandos_), 0, 0);
  lt->addWidget(edtNumeroSerie_, 0, 1);
  lt->addWidget(new QLabel("Dispositivo :", abaComandos_), 1, 0);
  lt->addWidget(edtDispositivo_, 1, 1);
  lt->addWidget(new QLabel("Comando : ", abaComandos_), 2, 0);
  lt->addWidget(edtComando_, 2, 1);
  lt->addWidget(btnEnviarSemK_, 3, 1);
  MontarExtras(lt);
  abas_->addTab(abaComandos_, "Comandos");
  QObject::connect(btnEnviarSemK_, &QPushButton::clicked, [this] { btnEnviarSemKClick(); });

  auto* status = new QStatusBar(this);
  status->addWidget(new QLabel(perfil_.TextoStatus, status), 1);
  raiz->addWidget(status);
  auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
  QObject::connect(atalho, &QShortcut::activated, [this] { AlternarComandos(); });
}

void TfrmPeriferico::Preencher(const TConfigPeriferico& c) {
  preenchendo_ = true;
  edtHost_->setText(Q(c.Host));
  edtPorta_->setText(QString::number(c.Porta));
  edtIdentificador_->setText(Q(c.Identificador));
  cbxLogMQ_->setCurrentIndex(std::clamp(c.NivelLogMQ, 0, 2));
  rgLog_[static_cast<size_t>(IndiceDoNivel(c.NivelLog))]->setChecked(true);
  edtTimeOutTunel_->setText(QString::number(static_cast<int>(std::lround(c.TimeOutTunelMinutos))));
  edtTimeOutDB_->setText(QString::number(static_cast<int>(std::lround(c.TimeOutDBMinutos))));
  cbReplicado_->setChecked(c.Replicado);
  edtTempoConsulta_->setValue(c.TempoConsulta);
  btnAplicar_->setEnabled(false);
  btnRestaurar_->setEnabled(false);
  preenchendo_ = false;
}

void TfrmPeriferico::Marcar() {
  if (preenchendo_) return;
  btnAplicar_->setEnabled(true);
  btnRestaurar_->setEnabled(true);
}

void TfrmPeriferico::Mostrar(const QString& texto, QWidget* foco) {
  ultimaMensagem_ = texto;
  plataforma::janela::Informar(this, windowTitle(), texto);
  if (foco) foco->setFocus();
}

void TfrmPeriferico::btnAplicarClick() {
  const auto tunel = Minutos(edtTimeOutTunel_->text(), perfil_.TempoComPrefixo);
  if (!tunel) return Mostrar(perfil_.ErroTunel, edtTimeOutTunel_);
  const auto db = Minutos(edtTimeOutDB_->text(), perfil_.TempoComPrefixo);
  if (!db) return Mostrar("Tempo de TimeOut DBD é inválido", edtTimeOutDB_);
  TConfigPeriferico c;
  c.Host = edtHost_->text().trimmed().toStdString();
  c.Porta = edtPorta_->text().trimmed().toInt();
  c.Identificador = edtIdentificador_->text().toStdString();
  c.NivelLogMQ = cbxLogMQ_->currentIndex();
  for (int i = 0; i < 3; ++i)
    if (rgLog_[static_cast<size_t>(i)]->isChecked()) c.NivelLog = NivelDoIndice(i);
  c.TimeOutTunelMinutos = *tunel;
  c.TimeOutDBMinutos = *db;
  c.Replicado = cbReplicado_->isChecked();
  c.TempoConsulta = edtTempoConsulta_->value();
  // Rejected settings keep both buttons on.
  if (op_.Aplicar(c, [this](const std::string& aviso) { Mostrar(Q(aviso)); })) {
    btnAplicar_->setEnabled(false);
    btnRestaurar_->setEnabled(false);
  }
}

void TfrmPeriferico::btnRestaurarClick() { Preencher(op_.Mostrar()); }

void TfrmPeriferico::btnAtualizarListaHorarioVeraoClick() {
  if (op_.ForcarPedidoHorarioGMT) op_.ForcarPedidoHorarioGMT();
}

void TfrmPeriferico::AlternarComandos() {
  const int i = abas_->indexOf(abaComandos_);
  abas_->setTabVisible(i, !abas_->isTabVisible(i));
}

void TfrmPeriferico::btnEnviarSemKClick() {
  const std::string serial = edtNumeroSerie_->text().trimmed().toStdString();
  const std::string hex = edtComando_->text().trimmed().toStdString();
  if (serial.empty() || hex.empty()) return Mostrar("Favor preencher corretamente os campos");
  try {
    op_.InserirPendencia(serial, perfil_.Dispositivo, "10", "", "p" + HexParaBytes(hex));
  } catch (const std::exception& e) {
    Mostrar(QString("Erro no envio da mensagem : %1 » %2").arg(typeid(e).name(), QString::fromStdString(e.what())));
    op_.Log->AdicionarErroCritico(&e, "btnEnviarSemKClick");
  }
}

std::filesystem::path ArquivoRegiao(const std::filesystem::path& pastaPrograma, const std::string& nome) {
  static const QRegularExpression forma(R"(^regiao[0-9]+\.bin$)");
  if (!forma.match(QString::fromStdString(nome)).hasMatch()) return {};
  return pastaPrograma / nome;
}

void TfrmPeriferico::MontarExtras(QGridLayout* lt) {
  int linha = 4;
  auto botao = [&](const char* texto, const char* nome, const char* dica, void (TfrmPeriferico::*acao)()) {
    auto* b = new QPushButton(texto, abaComandos_);
    b->setObjectName(nome);
    if (dica) b->setToolTip(dica);
    QObject::connect(b, &QPushButton::clicked, [this, acao] { (this->*acao)(); });
    lt->addWidget(b, linha++, 1);
  };
  if (op_.EnviarMensagem) {
    edtMensagem_ = new QLineEdit(abaComandos_);
    edtMensagem_->setObjectName("edtMensagem");
    lt->addWidget(new QLabel("Mensagem :", abaComandos_), linha, 0);
    lt->addWidget(edtMensagem_, linha++, 1);
    botao("Enviar Msg", "btnEnviarMensagem", nullptr, &TfrmPeriferico::btnEnviarMensagemClick);
    botao("Enviar Aviso", "btnAviso", nullptr, &TfrmPeriferico::btnAvisoClick);
  }
  if (op_.EnviarRegiao) {
    edtArquivo_ = new QLineEdit("regiao6.bin", abaComandos_);
    edtArquivo_->setObjectName("edtArquivo");
    edtRegiao_ = new QLineEdit("6", abaComandos_);
    edtRegiao_->setObjectName("edtRegiao");
    edtOffset_ = new QLineEdit("0", abaComandos_);
    edtOffset_->setObjectName("edtOffset");
    lt->addWidget(new QLabel("Arquivo :", abaComandos_), linha, 0);
    lt->addWidget(edtArquivo_, linha++, 1);
    lt->addWidget(new QLabel("Região :", abaComandos_), linha, 0);
    lt->addWidget(edtRegiao_, linha++, 1);
    lt->addWidget(new QLabel("OffSet :", abaComandos_), linha, 0);
    lt->addWidget(edtOffset_, linha++, 1);
    botao("Enviar região", "btnEnviar", nullptr, &TfrmPeriferico::btnEnviarClick);
  }
  if (op_.EnviarListaCG)
    botao("Enviar Lista CG", "btnEnviarListaCG", "Verificar limite de saida de comandos (DBClient)",
          &TfrmPeriferico::btnEnviarListaCGClick);
  if (op_.EnviarCGDispositivo)
    botao("Enviar CG Dispositivo", "btnEnviarCG", "Processo envia uma nova CG de teclado para o dispositivo definido",
          &TfrmPeriferico::btnEnviarCGClick);
  if (op_.EnviarListaMotoristas)
    botao("Lista Motoristas", "btnListaMotoristas", nullptr, &TfrmPeriferico::btnListaMotoristasClick);
  lt->setRowStretch(linha, 1);
}

void TfrmPeriferico::btnEnviarMensagemClick() {
  try {
    op_.EnviarMensagem(edtNumeroSerie_->text().trimmed().toStdString(), edtMensagem_->text().toStdString());
  } catch (const std::exception& e) {
    op_.Log->AdicionarErroCritico(&e, "btnEnviarMensagemClick");
    Mostrar(QString("Erro no envio da mensagem : %1").arg(QString::fromStdString(e.what())));
  }
}

void TfrmPeriferico::btnAvisoClick() {
  try {
    op_.EnviarAviso(edtNumeroSerie_->text().trimmed().toStdString(), edtMensagem_->text().toStdString());
  } catch (const std::exception& e) {
    op_.Log->AdicionarErroCritico(&e, "btnAvisoClick");
    Mostrar(QString("Erro no envio da mensagem : %1").arg(QString::fromStdString(e.what())));
  }
}

void TfrmPeriferico::btnEnviarClick() {
  const auto arquivo = ArquivoRegiao(op_.ArquivoDat.parent_path(), edtArquivo_->text().trimmed().toStdString());
  if (arquivo.empty()) return Mostrar("Arquivo de região inválido: informe regiao<N>.bin da pasta do programa");
  try {
    if (!op_.EnviarRegiao(edtNumeroSerie_->text().trimmed().toStdString(), arquivo, NumeroOu(edtRegiao_->text(), 0),
                          edtOffset_->text().toStdString()))
      Mostrar("Arquivo não encontrado: " + QString::fromStdString(arquivo.filename().string()));
  } catch (const std::exception& e) {
    op_.Log->AdicionarErroCritico(&e, "btnEnviarClick");
    Mostrar(QString("Erro no envio da mensagem : %1").arg(QString::fromStdString(e.what())));
  }
}

void TfrmPeriferico::btnEnviarListaCGClick() {
  plataforma::janela::Perguntar(this, windowTitle(), "Confirma o envio de CG para todos os dispositivos conectados?",
                                QMessageBox::Yes | QMessageBox::No, [this](QMessageBox::StandardButton r) {
                                  if (r != QMessageBox::Yes) return;
                                  op_.Log->Adicionar("Enviar CG (interface) - Dispositivos Conectados", true, {},
                                                     stError);
                                  try {
                                    op_.EnviarListaCG();
                                  } catch (const std::exception& e) {
                                    op_.Log->AdicionarErroCritico(&e, "Enviar lista de CGs");
                                    Mostrar("Falha ao enviar lista de CGs! Verificar log.");
                                  }
                                });
}

void TfrmPeriferico::btnEnviarCGClick() {
  const std::string serial = edtNumeroSerie_->text().trimmed().toStdString();
  if (serial.empty()) return;
  plataforma::janela::Perguntar(
      this, windowTitle(),
      QString("Confirma o envio de CG para o dispositivo? [%1]").arg(QString::fromStdString(serial)),
      QMessageBox::Yes | QMessageBox::No, [this, serial](QMessageBox::StandardButton r) {
        if (r != QMessageBox::Yes) return;
        op_.Log->AdicionarFmt("Enviar CG por interface (%s)", true, stError, serial);
        try {
          op_.EnviarCGDispositivo(serial);
        } catch (const std::exception& e) {
          op_.Log->AdicionarErroCritico(&e, "Enviar CG para Dispositivo");
          Mostrar("Falha ao enviar CG para Dispositivo!");
        }
      });
}

void TfrmPeriferico::btnListaMotoristasClick() {
  const std::string serial = edtNumeroSerie_->text().trimmed().toStdString();
  plataforma::janela::Perguntar(this, windowTitle(), "Confirma o envio da lista completa de motoristas?",
                                QMessageBox::Yes | QMessageBox::No, [this, serial](QMessageBox::StandardButton r) {
                                  if (r != QMessageBox::Yes) return;
                                  op_.Log->Adicionar("VerificarListaMotoristas - Manual", true, {}, stError);
                                  try {
                                    op_.EnviarListaMotoristas(serial);
                                  } catch (const std::exception& e) {
                                    op_.Log->AdicionarErroCritico(&e, "Enviar lista completa de motoristas");
                                    Mostrar("Falha ao enviar lista completa de motoristas! Verificar log.");
                                  }
                                });
}

void TfrmPeriferico::closeEvent(QCloseEvent* e) {
  if (!op_.ConfirmarFechamento || fechar_) {
    e->accept();
    if (op_.AoFechar) op_.AoFechar();
    return;
  }
  e->ignore();
  plataforma::janela::Perguntar(this, windowTitle(), "Confirma o fechamento do sistema",
                                QMessageBox::Yes | QMessageBox::No, [this](QMessageBox::StandardButton r) {
                                  if (r == QMessageBox::Yes && op_.AoFechar) op_.AoFechar();
                                });
}

}  // namespace janela_servidores
