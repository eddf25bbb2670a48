#include "supervisao/painel/JanelaServicos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QShortcut>
#include <QVBoxLayout>

#include <asio/post.hpp>

#include <future>

#include <fmt/format.h>

#include "componentes/Utils/uConfiguracoesGerais.h"
#include "plataforma/base/datahora.h"

namespace supervisao::painel {

namespace {

constexpr int kLarguraCliente = 320;

const char* const kDica =
    "Para Habilitar/Desabilitar o serviço, deve-se alterar o \n"
    "arquivo ConfigNorvaleServers.dat. \n"
    "\n"
    "Para alguns serviços (ex. Teclado, CAN, ect) será necessário \n"
    "reiniciar também o DBDispositivos!";

struct TDefStatus {
  const char* Nome;
  const char* Titulo;
  bool TConfigNorvaleServers::*Habilitar;
  bool TConfigExecuteServers::*Campo;
};
using N = TConfigNorvaleServers;
using E = TConfigExecuteServers;
using R = TConfigRestartServers;
const TDefStatus kStatus[] = {
    {"cbxDBDispositivos", "Servidor DBDispositivos", nullptr, &E::DBDispositivos},
    {"cbxDBDispositivosHistorico", "Servidor DBDispositivos Históricos", nullptr, &E::DBDispositivosHistorico},
    {"cbxProcessos", "Servidor Processos", nullptr, &E::ServidorProcessos},
    {"cbxHistoricoStatusColeta", "Servidor Historico/StatusColeta", &N::HistoricoStatusColeta,
     &E::HistoricoStatusColeta},
    {"cbxDBClient", "Servidor DBClient", nullptr, &E::DBClient},
    {"cbxZORO", "Servidor ZORO", nullptr, &E::ZORO},
    {"cbxTeclado", "Servidor Teclado", &N::Teclado, &E::Teclado},
    {"cbxCAN", "Servidor CAN", &N::CAN, &E::CAN},
    {"cbxRFID", "Servidor RFID", &N::RFID, &E::RFID},
    {"cbxSerial", "Servidor Serial", &N::Serial, &E::Serial},
    {"cbxMifare", "Servidor Mifare", &N::Mifare, &E::Mifare},
    {"cbxAPC", "Servidor APC", &N::APC, &E::APC},
    {"cbxTunel", "Servidor Tunel", &N::Tunel, &E::Tunel},
    {"cbxDBClientWeb", "Servidor DBClient Web", nullptr, &E::DBClientWeb},
    {"cbxMacros", "Servidor Integrador Macros", &N::IntegradorMacros, &E::IntegradorMacros},
    {"cbxMapLink", "Servidor MapLink", &N::MapLink, &E::MapLink},
    {"cbxRidurUdura", "Integrador RidurUdura", &N::RidurUdura, &E::RidurUdura},
    {"cbxMinerador", "Minerador", &N::Minerador, &E::Minerador},
};

struct TDefReset {
  const char* Nome;
  const char* Titulo;
  bool TConfigRestartServers::*Campo;
  bool TConfigNorvaleServers::*Habilitar;
};
const TDefReset kReset[] = {
    {"cbxResetNomes", "Serv. Nomes", &R::ServidorNome, nullptr},
    {"cbxResetZoro", "ZORO", &R::AVL, nullptr},
    {"cbxResetDBClient", "DBClient", &R::DBClient, nullptr},
    {"cbxResetDBDispositivos", "DBDispositivos", &R::DBDispositivos, nullptr},
    {"cbxResetDBDispositivosHistorico", "DBD Históricos", &R::DBDispositivosHistorico, nullptr},
    {"cbxResetSrvProcessos", "Processos", &R::ServidorProcessos, nullptr},
    {"cbxResetAPC", "APC", &R::APC, &N::APC},
    {"cbxResetCAN", "CAN", &R::CAN, &N::CAN},
    {"cbxResetMapLink", "MapLink", &R::MapLink, &N::MapLink},
    {"cbxResetMifare", "Mifare", &R::Mifare, &N::Mifare},
    {"cbxResetRfid", "RFID", &R::RFID, &N::RFID},
    {"cbxResetHistoricoStatusColeta", "Historico Status Coleta", &R::HistoricoStatusColeta, &N::HistoricoStatusColeta},
    {"cbxResetSerial", "Serial", &R::Serial, &N::Serial},
    {"cbxResetRidurUdura", "RidurUdura", &R::RidurUdura, &N::RidurUdura},
    {"cbxResetTeclado", "Teclado", &R::Teclado, &N::Teclado},
};

// Weekday fields in screen order, with their index in the week (Sunday 0).
struct TDefDia {
  const char* Nome;
  const char* Titulo;
  int Dia;
};
const TDefDia kDiasTela[] = {
    {"edtSegunda", "Segunda:", 1}, {"edtTerca", "Terça:", 2}, {"edtQuarta", "Quarta:", 3},
    {"edtQuinta", "Quinta:", 4},   {"edtSexta", "Sexta:", 5}, {"edtSabado", "Sábado:", 6},
    {"edtDomingo", "Domingo:", 0},
};

enum TGrupo { gLoja, gProcessos, gServicos };
struct TDefDisponivel {
  const char* Nome;
  const char* Titulo;
  TGrupo Grupo;
  bool TConfigNorvaleServers::*Campo;
  bool Retirada;
};
const TDefDisponivel kDisponiveis[] = {
    {"cbxDispAlarme_V1", "Alarme V1", gLoja, &N::DBD_AlarmeV1, true},
    {"cbxDispBUS", "BUS", gLoja, &N::BUS, true},
    {"cbxDispEstatistico_TR", "Estatístico Tempo Real (BUS)", gLoja, &N::DBD_EstatisticoTR, false},
    {"cbxDispEnvioHistoricos", "Envio Históricos (Coleta)", gLoja, &N::EnvioHistoricos, false},
    {"cbxDispMacro_V1", "Macro V1", gLoja, &N::DBD_MacroV1, true},
    {"cbxMacroMobile", "Macro por Mobile", gLoja, &N::DBD_MacroMobile, false},
    {"cbxDispRotas", "Rotas", gProcessos, &N::Rotas, false},
    {"cbxDispSetores", "Setores", gProcessos, &N::Setores, false},
    {"cbxDispAPC", "APC", gServicos, &N::APC, false},
    {"cbxDispCAN", "CAN", gServicos, &N::CAN, false},
    {"cbxDispHistoricoStatusColeta", "HistóricoStatusColeta", gServicos, &N::HistoricoStatusColeta, false},
    {"cbxDispIntegradorMacros", "Integrador Macros", gServicos, &N::IntegradorMacros, false},
    {"cbxDispMapLink", "MapLink", gServicos, &N::MapLink, false},
    {"cbxDispMifare", "Mifare", gServicos, &N::Mifare, false},
    {"cbxDispMinerador", "Minerador", gServicos, &N::Minerador, false},
    {"cbxDispRFID", "RFID", gServicos, &N::RFID, false},
    {"cbxDispSerial", "Serial", gServicos, &N::Serial, false},
    {"cbxDispRidurUdura", "RidurUdura", gServicos, &N::RidurUdura, false},
    {"cbxDispTeclado", "Teclado", gServicos, &N::Teclado, false},
    {"cbxDispTunel", "Túnel", gServicos, &N::Tunel, false},
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Tight margins: each page keeps to the window's 320 pixels.
template <class L>
L* Compacto(L* layout) {
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(2);
  return layout;
}

QPushButton* BotaoAplicar(const char* nome, QWidget* pai) {
  auto* b = new QPushButton("Aplicar Alterações", pai);
  b->setObjectName(nome);
  b->setFlat(true);
  b->setEnabled(false);
  return b;
}

class TTelaQt : public ITelaPosicionavel {
public:
  explicit TTelaQt(QWidget& w) : fW(w) {}
  void DefinirTopo(int topo) override { fW.move(fW.x(), topo); }
  void DefinirEsquerda(int esquerda) override { fW.move(esquerda, fW.y()); }

private:
  QWidget& fW;
};

}  // namespace

TfrmGuardian::TfrmGuardian(QWidget* pai)
    : QWidget(pai), fPedidos(plataforma::Agora()), fTrabalho(asio::make_work_guard(fIo)) {
  setObjectName("frmGuardian");
  setWindowTitle(kTituloJanela);
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  move(389, 144);
  resize(339, 487);

  std::string passo;
  fLog = CriarLogger("Quorel\\GerenciadorServicos", "log_", passo);
  fLog->SetMaximoDias(60);
  fLogEscritor = CriarLogger("ActiveMQ\\Escritor", "log_", passo);
  fLogEscritor->SetMaximoDias(15);
  fLogLeitor = CriarLogger("ActiveMQ\\Leitor", "log_", passo);
  fLogLeitor->SetMaximoDias(15);
  for (auto* l : {fLog.get(), fLogEscritor.get(), fLogLeitor.get()}) l->SetMaximoLinhasTela(1000);

  fEntrega = std::make_shared<TEntregaOrdenada>([this] {
    QMetaObject::invokeMethod(
        this, [this] { Drenar(); }, Qt::QueuedConnection);
  });
  fThreadIo = std::thread([this] { fIo.run(); });

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  pgcCentral = new QTabWidget(this);
  pgcCentral->setObjectName("pgcCentral");
  pgcCentral->setFocusPolicy(Qt::StrongFocus);
  raiz->addWidget(pgcCentral, 1);
  stbInfo = new QLabel(this);
  stbInfo->setObjectName("stbInfo");
  stbInfo->setMinimumWidth(50);
  stbInfo->setFrameShape(QFrame::Panel);
  stbInfo->setFrameShadow(QFrame::Sunken);
  raiz->addWidget(stbInfo);

  CriarPaginaStatus();
  CriarPaginaReset();
  CriarPaginaDisponiveis();
  CriarPaginaConfigGeral();
  connect(pgcCentral, &QTabWidget::currentChanged, this, [this](int) { AjustarLargura(); });
  auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
  atalho->setContext(Qt::WindowShortcut);
  connect(atalho, &QShortcut::activated, this, [this] { MudarPagina(); });

  tmrVerificacao.setInterval(1000);
  connect(&tmrVerificacao, &QTimer::timeout, this, [this] { tmrVerificacaoTimer(); });
  FormCreate();
}

TfrmGuardian::~TfrmGuardian() {
  tmrVerificacao.stop();
  fTag = 1;
  fEntrega->Fechar();
  fGerente.Encerrar();
  fTrabalho.reset();
  fIo.stop();
  if (fThreadIo.joinable()) fThreadIo.join();
}

void TfrmGuardian::CriarPaginaStatus() {
  auto* pagina = new QWidget;
  pagina->setObjectName("tsStatusServicos");
  auto* g = Compacto(new QGridLayout(pagina));
  auto* titulo = new QLabel("Gerenciar Serviços", pagina);
  QFont f = titulo->font();
  f.setBold(true);
  titulo->setFont(f);
  g->addWidget(titulo, 0, 0);
  auto* btnMinimize = new QPushButton("Minimize", pagina);
  btnMinimize->setObjectName("btnMinimize");
  connect(btnMinimize, &QPushButton::clicked, this, [this] { showMinimized(); });
  g->addWidget(btnMinimize, 0, 1);
  int linha = 1;
  for (const auto& d : kStatus) {
    auto* c = new QCheckBox(QString::fromUtf8(d.Titulo), pagina);
    c->setObjectName(d.Nome);
    c->setEnabled(false);
    if (std::string_view(d.Nome) != "cbxDBClientWeb") c->setToolTip(QString::fromUtf8(kDica));
    g->addWidget(c, linha++, 0, 1, 2);
    fStatus.push_back({c, d.Habilitar, d.Campo});
    if (std::string_view(d.Nome) == "cbxTunel") cbxTunel = c;
  }
  btnAplicarExecucao = BotaoAplicar("btnAplicarExecucao", pagina);
  connect(btnAplicarExecucao, &QPushButton::clicked, this, [this] { btnAplicarExecucaoClick(); });
  g->addWidget(btnAplicarExecucao, linha, 0, 1, 2);
  g->setRowStretch(linha + 1, 1);
  pgcCentral->addTab(pagina, "Status Serviço");
}

void TfrmGuardian::CriarPaginaReset() {
  auto* pagina = new QWidget;
  pagina->setObjectName("tsResetServicos");
  auto* g = Compacto(new QGridLayout(pagina));
  auto* titulo = new QLabel("Informações Referentes\nao Reinício de Serviços", pagina);
  QFont f = titulo->font();
  f.setBold(true);
  f.setUnderline(true);
  titulo->setFont(f);
  titulo->setAlignment(Qt::AlignCenter);
  g->addWidget(titulo, 0, 0, 1, 4);
  g->addWidget(new QLabel("Último Reset:", pagina), 1, 0);
  lblUltimoReset = new QLabel("Desconhecido", pagina);
  lblUltimoReset->setObjectName("lblUltimoReset");
  g->addWidget(lblUltimoReset, 1, 1, 1, 3);
  // The weekday times two to a row, then the reset boxes in two columns (the first eight, then
  // the rest), so that the page keeps to the window's width.
  g->addWidget(new QLabel("Horário Reset:", pagina), 2, 0, 1, 4);
  int linha = 3;
  int i = 0;
  for (const auto& d : kDiasTela) {
    g->addWidget(new QLabel(QString::fromUtf8(d.Titulo), pagina), linha + i / 2, (i % 2) * 2);
    auto* e = new QLineEdit("00:00", pagina);
    e->setObjectName(d.Nome);
    e->setMaxLength(8);
    e->setFixedWidth(64);
    e->setEnabled(false);
    e->setToolTip("'00:00' para desligado!\n'23:59' valor máximo");
    e->installEventFilter(this);
    fDias[d.Dia] = e;
    g->addWidget(e, linha + i / 2, (i % 2) * 2 + 1, Qt::AlignLeft);
    ++i;
  }
  linha += 4;
  g->addWidget(new QLabel("Serviços a Resetar:", pagina), linha++, 0, 1, 4);
  i = 0;
  for (const auto& d : kReset) {
    auto* c = new QCheckBox(QString::fromUtf8(d.Titulo), pagina);
    c->setObjectName(d.Nome);
    c->setEnabled(false);
    c->setToolTip(QString::fromUtf8(d.Titulo));
    g->addWidget(c, linha + i % 8, (i / 8) * 2, 1, 2);
    fReset.push_back({c, d.Campo, d.Habilitar});
    ++i;
  }
  linha += 8;
  lblVersaoApp = new QLabel(Q(fmt::format("Versão App. - {}", GetBuildInfo())), pagina);
  lblVersaoApp->setObjectName("lblVersaoApp");
  g->addWidget(lblVersaoApp, linha++, 0, 1, 4);
  lblActiveMQ = new QLabel("ActiveMQ : 255.255.255.255:9999", pagina);
  lblActiveMQ->setObjectName("lblActiveMQ");
  g->addWidget(lblActiveMQ, linha++, 0, 1, 4);
  btnAplicaAlteracaoReset = BotaoAplicar("btnAplicaAlteracaoReset", pagina);
  connect(btnAplicaAlteracaoReset, &QPushButton::clicked, this, [this] { btnAplicaAlteracaoResetClick(); });
  g->addWidget(btnAplicaAlteracaoReset, linha++, 0, 1, 4);
  g->setRowStretch(linha, 1);
  pgcCentral->addTab(pagina, "Reset Serviços");
}

void TfrmGuardian::CriarPaginaDisponiveis() {
  auto* pagina = new QWidget;
  pagina->setObjectName("tsServicosDisponiveis");
  auto* v = Compacto(new QVBoxLayout(pagina));
  QGridLayout* grades[3];
  const char* titulos[3] = {"Tarefas do DBDispositivos", "Tarefas Servidor de Processos", "Gerenciar Serviços"};
  for (int i = 0; i < 3; ++i) {
    auto* rotulo = new QLabel(titulos[i], pagina);
    QFont f = rotulo->font();
    f.setBold(true);
    rotulo->setFont(f);
    v->addWidget(rotulo);
    grades[i] = Compacto(new QGridLayout);
    grades[i]->setContentsMargins(0, 0, 0, 0);
    v->addLayout(grades[i]);
  }
  int n[3] = {0, 0, 0};
  for (const auto& d : kDisponiveis) {
    auto* c = new QCheckBox(QString::fromUtf8(d.Titulo), pagina);
    c->setObjectName(d.Nome);
    const bool tunel = std::string_view(d.Nome) == "cbxDispTunel";
    c->setEnabled(tunel);
    if (d.Retirada) c->setProperty("Tag", -1);
    // The store's tasks have long captions: one to a row, the rest two to a row.
    if (d.Grupo == gLoja)
      grades[d.Grupo]->addWidget(c, n[d.Grupo], 0);
    else
      grades[d.Grupo]->addWidget(c, n[d.Grupo] / 2, n[d.Grupo] % 2);
    ++n[d.Grupo];
    if (!tunel) connect(c, &QCheckBox::clicked, this, [this] { btnAplicarDisponibilidade->setEnabled(true); });
    fDisponiveis.push_back({c, d.Retirada ? nullptr : d.Campo});
  }
  btnAplicarDisponibilidade = BotaoAplicar("btnAplicarDisponibilidade", pagina);
  connect(btnAplicarDisponibilidade, &QPushButton::clicked, this, [this] { btnAplicarDisponibilidadeClick(); });
  v->addWidget(btnAplicarDisponibilidade);
  v->addStretch(1);
  pgcCentral->addTab(pagina, "Serviços Disponíveis");
}

void TfrmGuardian::CriarPaginaConfigGeral() {
  auto* pagina = new QWidget;
  pagina->setObjectName("tsConfiguracaoDat");
  auto* g = Compacto(new QGridLayout(pagina));
  auto negrito = [pagina](const char* t) {
    auto* l = new QLabel(QString::fromUtf8(t), pagina);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
  };
  g->addWidget(negrito("Logs"), 0, 0, 1, 2);
  g->addWidget(new QLabel("Log dos Serviços", pagina), 1, 0);
  cbxLogServicos = new QComboBox(pagina);
  cbxLogServicos->setObjectName("cbxLogServicos");
  g->addWidget(cbxLogServicos, 1, 1);
  g->addWidget(negrito("Servidor AMQ"), 2, 0, 1, 2);
  g->addWidget(new QLabel("Host", pagina), 3, 0);
  edtHostAMQ = new QLineEdit(pagina);
  edtHostAMQ->setObjectName("edtHostAMQ");
  g->addWidget(edtHostAMQ, 3, 1);
  g->addWidget(new QLabel("Porta", pagina), 4, 0);
  edtPortaAMQ = new QLineEdit(pagina);
  edtPortaAMQ->setObjectName("edtPortaAMQ");
  edtPortaAMQ->setInputMask("99999;_");
  g->addWidget(edtPortaAMQ, 4, 1);
  g->addWidget(new QLabel("Log", pagina), 5, 0);
  cbxLogAMQ = new QComboBox(pagina);
  cbxLogAMQ->setObjectName("cbxLogAMQ");
  g->addWidget(cbxLogAMQ, 5, 1);
  g->addWidget(new QLabel("Replicação - USAR APENAS EM LABORATÓRIO", pagina), 6, 0, 1, 2);
  chbReplicado = new QCheckBox("Replicado", pagina);
  chbReplicado->setObjectName("chbReplicado");
  g->addWidget(chbReplicado, 7, 0, 1, 2);
  btnAplicarAlteracaoConfigGeral = BotaoAplicar("btnAplicarAlteracaoConfigGeral", pagina);
  connect(btnAplicarAlteracaoConfigGeral, &QPushButton::clicked, this,
          [this] { btnAplicarAlteracaoConfigGeralClick(); });
  g->addWidget(btnAplicarAlteracaoConfigGeral, 8, 0, 1, 2);
  btnReiniciarUI0 = new QPushButton("Reiniciar UI0", pagina);
  btnReiniciarUI0->setObjectName("btnReiniciarUI0");
  connect(btnReiniciarUI0, &QPushButton::clicked, this, [this] { btnReiniciarUI0Click(); });
  g->addWidget(btnReiniciarUI0, 9, 0, 1, 2);
  g->setRowStretch(10, 1);
  pgcCentral->addTab(pagina, "Config. Geral");
}

void TfrmGuardian::FormCreate() {
  stbInfo->setText("Aguardando Mensagens Servidor");
  fsmShowInfo = std::make_unique<TNorvaleSemaphore>("TfrmGuardian", TNorvaleSemaphore::SemLimite);
  pgcCentral->setCurrentIndex(tpcPrincipal);
  AjustarLargura();
  for (auto* lista : {cbxLogServicos, cbxLogAMQ}) lista->addItems({"Warning", "Error", "Debug"});
  LerConfiguracoesGerais(false);
  try {
    fConfig = LerConfigPainel(ArquivoPainel());
    TTelaQt tela(*this);
    PosicionarTela(tela, fConfig.Topo, fConfig.Esquerda);
    ConfigServidorStomp.Aplicacao = kAplicacaoJanela;
    ConfigServidorStomp.ClasseProcessarLeitura = TProcessarSolicitacoesGS::Classe(fEntrega, fConfig.UsuariosSupervisao);
    ConfigServidorStomp.IdentificadorDestinatario = fConfig.Identificador;
    ConfigServidorStomp.Ip = fConfig.Ip;
    ConfigServidorStomp.Porta = fConfig.Porta;
    ConfigServidorStomp.TempoEspera = 300;
    ConfigServidorStomp.Login = fConfig.Login;
    ConfigServidorStomp.Senha = fConfig.Senha;
    ConfigServidorStomp.UsuariosConfiguracao = fConfig.UsuariosConfiguracao;
    ConfigServidorStomp.LogEscritor = fLogEscritor.get();
    ConfigServidorStomp.LogLeitor = fLogLeitor.get();
    fLogEscritor->SetLogLevel(fConfig.NivelLogBroker);
    fLogLeitor->SetLogLevel(fConfig.NivelLogBroker);
    fPedidos = TPedidosPainel(plataforma::Agora());
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "FormCreate", false);
  }
  fGerente.DefinirLacoPrincipal(&fIo);
  tmrVerificacao.start();
}

void TfrmGuardian::AjustarLargura() { resize(kLarguraCliente, height()); }

void TfrmGuardian::MudarPagina() {
  pgcCentral->setCurrentIndex(pgcCentral->currentIndex() == tpcConfigReinicio ? tpcPrincipal : tpcConfigReinicio);
  AjustarLargura();
}

// ---- broker ---------------------------------------------------------------------------------------

void TfrmGuardian::TratarAMQ() {
  try {
    if (!fBrokerIniciado) {
      fBrokerIniciado = true;
      // The first start runs on the broker loop, and the window waits a moment for it so that
      // the first requests find a writer; a broker that does not answer in that time costs the
      // window no more than the moment (those requests are made again two minutes later).
      // Afterwards the manager's watchdog restarts the connection on that loop.
      auto pronto = std::make_shared<std::promise<void>>();
      auto iniciado = pronto->get_future();
      asio::post(fIo, [this, pronto] {
        try {
          fGerente.IniciarGerenciamentoComunicacao(ConfigServidorStomp);
        } catch (const std::exception& e) {
          fLog->AdicionarErroCritico(&e, "Ao verificar conexão com ActiveMQ", false);
        }
        pronto->set_value();
        try {
          fGerente.IniciarVigia(fIo, ConfigServidorStomp);
        } catch (const std::exception& e) {
          fLog->AdicionarErroCritico(&e, "Ao verificar conexão com ActiveMQ", false);
        }
      });
      iniciado.wait_for(std::chrono::seconds(3));
    }
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "Ao verificar conexão com ActiveMQ", false);
  }
}

void TfrmGuardian::Enviar(const std::string& funcao, const TMembros& membros) {
  fGerente.Canal().SolicitarInformacao("", kAplicacaoVigia, funcao, membros.Nomes, membros.Valores, false);
}

void TfrmGuardian::EnviarSemCorpo(const std::string& funcao) {
  fGerente.Canal().SolicitarInformacao("", kAplicacaoVigia, funcao, std::string(), false);
}

void TfrmGuardian::tmrVerificacaoTimer() {
  tmrVerificacao.stop();
  if (!ProcessoNormal()) return;
  try {
    TratarAMQ();
    const bool ok = fGerente.GerenciamentoIniciado();
    lblActiveMQ->setText(Q(fmt::format("Gerenciamento ActiveMQ [{}:{}]: {}", ConfigServidorStomp.Ip,
                                       ConfigServidorStomp.Porta, ok ? "Ok" : "Falhou")));
    fPedidos.Verificar(plataforma::Agora(), [this](const std::string& funcao) { EnviarSemCorpo(funcao); });
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "tmrVerificacaoTimer", false);
  }
  if (ProcessoNormal()) tmrVerificacao.start();
}

void TfrmGuardian::Drenar() {
  if (fDrenando) return;  // an applier's dialog runs the event loop: the outer pass goes on
  fDrenando = true;
  while (auto item = fEntrega->Retirar()) {
    try {
      std::visit(
          [this](const auto& estado) {
            using T = std::decay_t<decltype(estado)>;
            if constexpr (std::is_same_v<T, TConfigNorvaleServers>)
              LerServicosDisponiveis(estado);
            else if constexpr (std::is_same_v<T, TConfigExecuteServers>)
              SetarServidorLigado(estado);
            else if constexpr (std::is_same_v<T, TConfigRestartServers>)
              LerRestartServicos(estado);
            else
              LerConfiguracoesGerais(true);
          },
          item->second);
    } catch (const std::exception& e) {
      fLog->AdicionarErroCritico(&e, "Aplicar estado recebido", false);
    }
    fEntrega->Concluir(item->first);
  }
  fDrenando = false;
}

// ---- appliers --------------------------------------------------------------------------------------

void TfrmGuardian::AtualizarStatus() {
  stbInfo->setText(Q("Info recebido às " + plataforma::FormatarDataHora("dd.mm hh:nn:ss", plataforma::Agora())));
}

void TfrmGuardian::LerServicosDisponiveis(const TConfigNorvaleServers& servicos) {
  ForcarDesligarReinicio = false;
  fsmShowInfo->Enter();
  try {
    for (auto& c : fStatus) c.Caixa->setEnabled(!c.Habilitar || servicos.*c.Habilitar);
    for (auto* e : fDias) e->setEnabled(true);
    for (auto& c : fDisponiveis) {
      if (!c.Campo) continue;  // withdrawn: never enabled, never ticked
      c.Caixa->setEnabled(true);
      c.Caixa->setChecked(servicos.*c.Campo);
    }
    for (auto& c : fReset) {
      if (!c.Habilitar) {
        c.Caixa->setEnabled(true);
        continue;
      }
      const bool disponivel = servicos.*c.Habilitar;
      c.Caixa->setEnabled(disponivel);
      if (c.Caixa->isChecked() && !disponivel) {
        c.Caixa->setChecked(false);
        ForcarDesligarReinicio = true;
      }
    }
    btnAplicarDisponibilidade->setEnabled(true);
  } catch (...) {
    fsmShowInfo->Leave();
    throw;
  }
  fsmShowInfo->Leave();
  fPedidos.Adiar(TPedido::ServicosDisponiveis, plataforma::Agora());
  btnAplicarExecucao->setEnabled(true);
  AtualizarStatus();
  // The watchdog gets the schedule again without the services that went away.
  if (ForcarDesligarReinicio) btnAplicaAlteracaoResetClick();
}

void TfrmGuardian::SetarServidorLigado(const TConfigExecuteServers& servicos) {
  // A short pause that serves the window's events (a state that arrives meanwhile waits for the
  // drain in progress, so states are still applied one at a time).
  Aguarde(150);
  fsmShowInfo->Enter();
  for (auto& c : fStatus) {
    const bool valor = servicos.*c.Campo;
    if (!c.Habilitar || c.Caixa == cbxTunel)
      c.Caixa->setChecked(valor);
    else
      c.Caixa->setChecked(c.Caixa->isEnabled() && valor);
  }
  fsmShowInfo->Leave();
  fPedidos.Adiar(TPedido::ServidorLigado, plataforma::Agora());
  AtualizarStatus();
}

void TfrmGuardian::LerRestartServicos(const TConfigRestartServers& servicos) {
  lblUltimoReset->setText(Q(DateTimeToStrSec(servicos.DataHoraUltimoReinicio)));
  btnAplicaAlteracaoReset->setEnabled(true);
  for (int d = 0; d < 7; ++d) fDias[d]->setText(Q(plataforma::FormatarDataHora("hh:nn", servicos.DiasSemana[d])));
  fsmShowInfo->Enter();
  for (auto& c : fReset) c.Caixa->setChecked(servicos.*c.Campo);
  fsmShowInfo->Leave();
  fPedidos.Adiar(TPedido::RestartServicos, plataforma::Agora());
  AtualizarStatus();
}

void TfrmGuardian::LerConfiguracoesGerais(bool habilitarTela) {
  const auto v = ConfigGeral().Ler();
  cbxLogServicos->setCurrentIndex(static_cast<int>(v.LogGeral));
  edtHostAMQ->setText(Q(v.HostAMQ));
  edtPortaAMQ->setText(QString::number(v.PortaAMQ));
  cbxLogAMQ->setCurrentIndex(static_cast<int>(v.LogAMQ));
  chbReplicado->setChecked(v.Replicado);
  for (QWidget* w : std::initializer_list<QWidget*>{cbxLogServicos, edtHostAMQ, edtPortaAMQ, cbxLogAMQ, chbReplicado,
                                                    btnAplicarAlteracaoConfigGeral})
    w->setEnabled(habilitarTela);
  if (habilitarTela) {
    fPedidos.Adiar(TPedido::ConfigGerais, plataforma::Agora());
    ConfigGeral().SetarConfigurado(v.Geracao);
  }
}

// ---- operator actions ------------------------------------------------------------------------------

void TfrmGuardian::MostrarErro(const QString& texto) { QMessageBox::critical(this, windowTitle(), texto); }

void TfrmGuardian::HabilitarComponentes(QWidget* pagina) {
  // Check boxes, edit fields and push buttons; the flat apply button keeps its state.
  for (auto* w : pagina->findChildren<QWidget*>()) {
    if (auto* b = qobject_cast<QPushButton*>(w); b && b->isFlat()) continue;
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w))
      w->setEnabled(false);
  }
}

void TfrmGuardian::Aplicar(QPushButton* botao, const std::function<void()>& trabalho) {
  // Leaving a weekday field runs its check before anything is read.
  for (auto* e : fDias)
    if (e->hasFocus()) edtSegundaExit(e);
  pgcCentral->setFocus();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  botao->setEnabled(false);
  tmrVerificacao.stop();
  try {
    trabalho();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    MostrarErro(Q(e.what()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  QApplication::restoreOverrideCursor();
  if (ProcessoNormal()) tmrVerificacao.start();
}

TConfigExecuteServers TfrmGuardian::MarcadosExecucao() const {
  TConfigExecuteServers r;
  for (const auto& c : fStatus) r.*c.Campo = c.Caixa->isChecked();
  return r;
}

void TfrmGuardian::btnAplicarExecucaoClick() {
  Aplicar(btnAplicarExecucao, [this] {
    Enviar("HabilitarServicos", MembrosHabilitarServicos(MarcadosExecucao()));
    HabilitarComponentes(pgcCentral->widget(0));
  });
}

void TfrmGuardian::btnAplicaAlteracaoResetClick() {
  Aplicar(btnAplicaAlteracaoReset, [this] {
    HabilitarComponentes(pgcCentral->widget(1));
    TConfigRestartServers r;
    for (int d = 0; d < 7; ++d) {
      const std::string texto = fDias[d]->text().toStdString();
      const auto hora = LerHora(texto);
      if (!hora) throw EConvertError("'" + texto + "' não é um horário válido");
      r.DiasSemana[d] = *hora;
    }
    for (const auto& c : fReset) r.*c.Campo = c.Caixa->isChecked();
    Enviar("InformarReiniciarServicos", MembrosInformarReiniciarServicos(r));
  });
}

void TfrmGuardian::btnAplicarDisponibilidadeClick() {
  Aplicar(btnAplicarDisponibilidade, [this] {
    HabilitarComponentes(pgcCentral->widget(2));
    TConfigNorvaleServers r;
    for (const auto& c : fDisponiveis)
      if (c.Campo) r.*c.Campo = c.Caixa->isChecked();
    Enviar("InformarServicosDisponiveis", MembrosInformarServicosDisponiveis(r));
  });
}

void TfrmGuardian::btnAplicarAlteracaoConfigGeralClick() {
  bool ok = false;
  const QString texto = edtPortaAMQ->text().trimmed();
  const int porta = texto.toInt(&ok);
  if (!ok) {
    MostrarErro(QString("'%1' não é um valor inteiro válido").arg(texto));
    return;
  }
  try {
    ConfigGeral().AlterarConfiguracoes(
        static_cast<TLogLevel>(cbxLogServicos->currentIndex()), edtHostAMQ->text().toStdString(), porta,
        static_cast<TLogLevel>(cbxLogAMQ->currentIndex()), chbReplicado->isChecked(), false);
    const auto v = ConfigGeral().Ler();
    Enviar("InformarConfiguracoesGerais",
           MembrosInformarConfiguracoesGerais(cbxLogServicos->currentIndex(), v.HostAMQ, v.PortaAMQ,
                                              cbxLogAMQ->currentIndex(), v.Replicado));
  } catch (const std::exception& e) {
    MostrarErro(Q(e.what()));
    return;
  }
  fPedidos.Adiar(TPedido::ConfigGerais, plataforma::Agora());
  btnAplicarAlteracaoConfigGeral->setEnabled(false);
}

void TfrmGuardian::btnReiniciarUI0Click() {
  btnReiniciarUI0->setEnabled(false);
  try {
    fLog->Adicionar("Solicitado Reiniciar UI0", true, {}, stDebug);
    EnviarSemCorpo("ReiniciarUI0");
    Aguarde(500);
  } catch (const std::exception& e) {
    btnReiniciarUI0->setEnabled(true);
    MostrarErro(Q(e.what()));
    return;
  }
  btnReiniciarUI0->setEnabled(true);
}

void TfrmGuardian::edtSegundaExit(QLineEdit* campo) {
  const std::string texto = campo->text().toStdString();
  if (LerHora(texto)) return;
  campo->setText("00:00");
  setFocus();
  MostrarErro(Q("'" + texto + "' não é um horário válido"));
}

bool TfrmGuardian::eventFilter(QObject* objeto, QEvent* evento) {
  auto* campo = qobject_cast<QLineEdit*>(objeto);
  if (campo && std::find(fDias.begin(), fDias.end(), campo) != fDias.end()) {
    if (evento->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(evento);
      if (k->key() == Qt::Key_Backspace) return true;
      const QString t = k->text();
      if (!t.isEmpty() && t[0].unicode() >= 0x20 && t[0].unicode() != 0x7f) {
        for (QChar c : t)
          if ((c < QChar('0') || c > QChar('9')) && c != QChar(':')) return true;
      }
    } else if (evento->type() == QEvent::FocusOut) {
      QMetaObject::invokeMethod(
          this, [this, campo] { edtSegundaExit(campo); }, Qt::QueuedConnection);
    }
  }
  return QWidget::eventFilter(objeto, evento);
}

// ---- close -----------------------------------------------------------------------------------------

void TfrmGuardian::closeEvent(QCloseEvent* evento) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  tmrVerificacao.stop();
  fTag = 1;
  fEntrega->Fechar();
  if (fGerente.GerenciamentoIniciado()) fGerente.TerminarGerenciamentoComunicacao();
  fGerente.Encerrar();
  QApplication::processEvents();
  try {
    GravarFechamento(ArquivoPainel(), MarcadosExecucao(), y(), x());
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "FormClose", false);
  }
  QApplication::restoreOverrideCursor();
  evento->accept();
}

}  // namespace supervisao::painel
