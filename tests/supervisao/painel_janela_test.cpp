// The services window on the offscreen platform over a private broker: a test program plays the
// watchdog ("GerenciadorServicoService", supervision user) and the device-data store (servers'
// user); one test runs the real watchdog over an installed PortaAVL.
#include <algorithm>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include "componentes/Utils/uConfiguracoesGerais.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "supervisao/painel/InstanciaUnica.h"
#include "supervisao/painel/JanelaServicos.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/supervisao/instalacao.h"
#include "tests/suporte/ambiente.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace supervisao::painel;
using namespace teste_msg;
using nlohmann::ordered_json;
using plataforma::config::ArquivoIni;

Caixa* gCaixa = nullptr;
class TGravador : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void ProcessarRespostaComando() override {
    if (gCaixa) gCaixa->Guardar({Funcao(), Sender(), Mensagem(), UsuarioBroker(), Identificador()});
  }
};

// Waits on the condition while the window's events run.
template <class C>
bool Aguardar(C&& condicao, std::chrono::milliseconds limite = 30s) {
  return teste::Esperar(
      [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condicao();
      },
      limite, 5ms);
}

// Runs `acao`, answering the error dialog it brings; the dialog's text, empty when none came.
QString ResponderDialogo(const std::function<void()>& acao) {
  QString texto;
  QTimer vigia;
  vigia.setInterval(10);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      texto = m->text();
      m->accept();
    }
  });
  vigia.start();
  acao();
  Aguardar([&] { return !texto.isEmpty(); }, 300ms);
  return texto;
}

// The broker has the destination rights: the services window and the watchdog's stand-in run as
// the supervision's user, the store's stand-in as the store's, and the broker refuses them nothing.
class PainelJanelaTest : public teste::SuiteComBroker<PainelJanelaTest> {
public:
  static constexpr bool kDireitosBroker = true;

protected:
  void SetUp() override {
    recusasAntes = Broker().Recusas().size();
    pasta = teste::PastaTemporaria(Unico("painel"));
    fs::create_directories(pasta);
    plataforma::config::DefinirPastaPrograma(pasta);
    GravarPainel(pasta);
    gCaixa = &caixa;
    vigia = NovoPrograma("GerenciadorServicoService", "supervisao");
  }
  void TearDown() override {
    janela.reset();
    vigia.reset();
    gCaixa = nullptr;
    EXPECT_EQ(Broker().Recusas(recusasAntes), std::vector<std::string>{});
  }
  size_t recusasAntes = 0;

  void GravarPainel(const fs::path& dir) {
    ArquivoIni dat(dir / "PainelServicos.dat");
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais("supervisao"), Broker().Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.Salvar();
  }

  std::unique_ptr<Programa> NovoPrograma(const std::string& aplicacao, const std::string& usuario) {
    auto p = std::make_unique<Programa>(pasta, aplicacao, Unico(aplicacao), ClasseProcessarSolicitacoes<TGravador>(),
                                        &laco.Io(), TOpcoesGerente{}, usuario, Broker().Porta());
    const auto cred = Broker().Credenciais(usuario);
    p->cfg.Login = cred.login;
    p->cfg.Senha = cred.senha;
    p->Iniciar();
    EXPECT_TRUE(teste::Esperar([&] { return p->gerente.GerenciamentoIniciado(); }));
    return p;
  }

  TfrmGuardian& Janela() {
    if (!janela) {
      janela = std::make_unique<TfrmGuardian>();
      janela->show();
    }
    return *janela;
  }
  template <class W = QCheckBox>
  W* C(const char* nome) {
    auto* w = Janela().findChild<W*>(nome);
    EXPECT_NE(w, nullptr) << nome;
    return w;
  }

  static void Enviar(Programa& p, const std::string& funcao, const ordered_json& corpo) {
    p.gerente.Canal().EnviarMensagemServidores("", "GerenciadorServicoApp", funcao, corpo.dump());
  }
  // The window's reader is subscribed once a state reaches it: sent again until one does.
  bool EnviarAte(Programa& p, const std::string& funcao, const ordered_json& corpo,
                 const std::function<bool()>& feito) {
    return teste::Esperar(
        [&] {
          Enviar(p, funcao, corpo);
          return Aguardar(feito, 500ms);
        },
        30s, 1ms);
  }
  // Waits, with the window's events running, until the fake watchdog got `n` of the function.
  bool Recebido(const std::string& funcao, size_t n = 1) {
    return Aguardar([&] { return caixa.Contar(funcao) >= n; });
  }
  bool RecusaNoLog(size_t n) {
    return Aguardar(
        [&] { return ContarOcorrencias(LerLogs(pasta / "Logs" / "ActiveMQ" / "Leitor"), "não autorizado") >= n; });
  }
  ordered_json Ultimo(const std::string& funcao) {
    const auto itens = caixa.Itens();
    for (auto it = itens.rbegin(); it != itens.rend(); ++it)
      if (it->Funcao == funcao) return ordered_json::parse(it->Mensagem);
    return {};
  }

  static ordered_json Disponiveis() {
    // Keypad and tunnel not available, CAN available; the withdrawn flags say on and stay off.
    return {{"APC", false},         {"CAN", true}, {"Teclado", false}, {"Tunel", false}, {"DBD_MacroMobile", true},
            {"DBD_AlarmeV1", true}, {"BUS", true}, {"Rotas", true}};
  }
  void AplicarDisponiveis() {
    ASSERT_TRUE(EnviarAte(*vigia, "LerServicosDisponiveis", Disponiveis(),
                          [&] { return Janela().stbInfo->text().startsWith("Info recebido às "); }));
  }

  fs::path pasta;
  Caixa caixa;
  LacoPrincipal laco;
  std::unique_ptr<Programa> vigia;
  std::unique_ptr<TfrmGuardian> janela;
};

TEST_F(PainelJanelaTest, PrimeiroTickPedeOsQuatroEstadosComTudoDesabilitado) {
  auto& j = Janela();
  EXPECT_EQ(j.windowTitle(), "Gerenciador de Servidores");
  EXPECT_EQ(j.stbInfo->text(), "Aguardando Mensagens Servidor");
  EXPECT_EQ(j.lblUltimoReset->text(), "Desconhecido");
  for (auto* c : j.findChildren<QCheckBox*>())
    EXPECT_EQ(c->isEnabled(), c->objectName() == "cbxDispTunel") << c->objectName().toStdString();
  for (auto* b : j.findChildren<QPushButton*>()) {
    if (b->isFlat()) {
      EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
  }
  EXPECT_TRUE(C<QPushButton>("btnReiniciarUI0")->isEnabled());
  EXPECT_FALSE(C<QLineEdit>("edtSegunda")->isEnabled());
  EXPECT_EQ(C<QLineEdit>("edtSegunda")->text(), "00:00");
  const auto geral = ConfigGeral().Ler();
  EXPECT_EQ(C<QLineEdit>("edtHostAMQ")->text().toStdString(), geral.HostAMQ);
  EXPECT_FALSE(C<QLineEdit>("edtHostAMQ")->isEnabled());
  EXPECT_EQ(C<QComboBox>("cbxLogServicos")->count(), 3);

  ASSERT_TRUE(Recebido("LerConfiguracoesGerais"));
  std::vector<std::string> funcoes;
  for (auto& i : caixa.Itens()) {
    funcoes.push_back(i.Funcao);
    EXPECT_EQ(i.Sender, "GerenciadorServicoApp");
    EXPECT_EQ(i.Mensagem, "");
    EXPECT_EQ(i.Usuario, "supervisao");
  }
  // The writer sends again what the broker did not confirm in time, so on a busy machine the four
  // may arrive later and in any order.
  for (const char* f : {"LerServicosDisponiveis", "SetarServidorLigado", "LerRestartServicos"})
    ASSERT_TRUE(Recebido(f)) << f;
  funcoes.clear();
  for (auto& i : caixa.Itens()) funcoes.push_back(i.Funcao);
  std::sort(funcoes.begin(), funcoes.end());
  EXPECT_EQ(funcoes, (std::vector<std::string>{"LerConfiguracoesGerais", "LerRestartServicos", "LerServicosDisponiveis",
                                               "SetarServidorLigado"}));
  EXPECT_GT(j.Pedidos().Proximo(TPedido::ServidorLigado), plataforma::Agora() + 1.5 / 1440)
      << "asked again two minutes later";
  EXPECT_TRUE(Aguardar([&] { return j.lblActiveMQ->text().endsWith(": Ok"); }));
}

TEST_F(PainelJanelaTest, EstadosHabilitamPorDisponibilidadeESoDaSupervisao) {
  auto& j = Janela();
  AplicarDisponiveis();
  for (const char* sempre : {"cbxDBDispositivos", "cbxZORO", "cbxDBClientWeb", "cbxProcessos", "cbxResetNomes",
                             "cbxResetZoro", "cbxCAN", "cbxResetCAN", "cbxDispRotas", "cbxMacroMobile"})
    EXPECT_TRUE(C(sempre)->isEnabled()) << sempre;
  for (const char* fora : {"cbxTeclado", "cbxTunel", "cbxAPC", "cbxResetTeclado", "cbxResetAPC", "cbxDispAlarme_V1",
                           "cbxDispBUS", "cbxDispMacro_V1"})
    EXPECT_FALSE(C(fora)->isEnabled()) << fora;
  EXPECT_TRUE(C("cbxMacroMobile")->isChecked());
  EXPECT_TRUE(C("cbxDispRotas")->isChecked());
  EXPECT_FALSE(C("cbxDispAlarme_V1")->isChecked()) << "withdrawn: never ticked";
  EXPECT_TRUE(C<QLineEdit>("edtDomingo")->isEnabled());
  EXPECT_TRUE(C<QPushButton>("btnAplicarExecucao")->isEnabled());
  EXPECT_TRUE(C<QPushButton>("btnAplicarDisponibilidade")->isEnabled());
  EXPECT_FALSE(C<QPushButton>("btnAplicaAlteracaoReset")->isEnabled());

  // A state from another broker user is refused and changes nothing.
  auto intruso = NovoPrograma("Intruso", "norvale");
  Enviar(*intruso, "LerServicosDisponiveis", {{"Teclado", true}, {"Tunel", true}});
  ASSERT_TRUE(RecusaNoLog(1));
  EXPECT_FALSE(C("cbxTeclado")->isEnabled());

  // Running state: a box whose service is not available stays unticked; the tunnel shows it anyway.
  ordered_json ligado = {{"ZORO", true}, {"Teclado", true}, {"Tunel", true}, {"CAN", true}, {"DBClientWeb", true}};
  ASSERT_TRUE(EnviarAte(*vigia, "SetarServidorLigado", ligado, [&] { return C("cbxZORO")->isChecked(); }));
  EXPECT_FALSE(C("cbxTeclado")->isChecked());
  EXPECT_TRUE(C("cbxTunel")->isChecked());
  EXPECT_TRUE(C("cbxCAN")->isChecked());
  EXPECT_TRUE(C("cbxDBClientWeb")->isChecked());
  ASSERT_TRUE(EnviarAte(*vigia, "SetarServidorLigado", {{"AVL", true}}, [&] { return !C("cbxTunel")->isChecked(); }));
  EXPECT_FALSE(C("cbxZORO")->isChecked()) << "the running state names it ZORO";

  // Restart schedule; then the availability takes APC away and the schedule goes out without it.
  const ordered_json restart = {
      {"DataHoraUltimoReinicio", 46000.0}, {"DiasSemana.Quarta", 0.5}, {"AVL", true}, {"APC", true}};
  ASSERT_TRUE(
      EnviarAte(*vigia, "LerRestartServicos", restart, [&] { return C<QLineEdit>("edtQuarta")->text() == "12:00"; }));
  EXPECT_EQ(C<QLineEdit>("edtSegunda")->text(), "00:00");
  EXPECT_TRUE(C("cbxResetZoro")->isChecked());
  EXPECT_TRUE(C("cbxResetAPC")->isChecked());
  EXPECT_TRUE(C<QPushButton>("btnAplicaAlteracaoReset")->isEnabled());
  EXPECT_NE(j.lblUltimoReset->text(), "Desconhecido");
  Enviar(*vigia, "LerServicosDisponiveis", Disponiveis());
  ASSERT_TRUE(Recebido("InformarReiniciarServicos"));
  EXPECT_FALSE(C("cbxResetAPC")->isChecked());
  const auto enviado = Ultimo("InformarReiniciarServicos");
  EXPECT_EQ(enviado["APC"], false);
  EXPECT_EQ(enviado["AVL"], true);
  EXPECT_DOUBLE_EQ(enviado["DiasSemana.Quarta"].get<double>(), 0.5);
}

TEST_F(PainelJanelaTest, BotoesAplicarEnviamAoVigia) {
  AplicarDisponiveis();
  ASSERT_TRUE(EnviarAte(*vigia, "SetarServidorLigado", {{"ZORO", true}, {"DBDispositivos", true}},
                        [&] { return C("cbxZORO")->isChecked(); }));
  C("cbxZORO")->setChecked(false);
  C<QPushButton>("btnAplicarExecucao")->click();
  ASSERT_TRUE(Recebido("HabilitarServicos"));
  auto h = Ultimo("HabilitarServicos");
  EXPECT_EQ(h["AVL"], false);
  EXPECT_EQ(h["DBDispositivos"], true);
  EXPECT_EQ(h["BUS"], false);
  EXPECT_FALSE(C("cbxDBDispositivos")->isEnabled()) << "page 0 waits for the next availability state";
  EXPECT_FALSE(C<QPushButton>("btnMinimize")->isEnabled());

  C("cbxDispSetores")->click();
  C<QPushButton>("btnAplicarDisponibilidade")->click();
  ASSERT_TRUE(Recebido("InformarServicosDisponiveis"));
  auto d = Ultimo("InformarServicosDisponiveis");
  EXPECT_EQ(d["Setores"], true);
  EXPECT_EQ(d["Rotas"], true);
  EXPECT_EQ(d["DBD_AlarmeV1"], false);
  EXPECT_EQ(d["BUS"], false);
  EXPECT_FALSE(C("cbxDispSetores")->isEnabled());

  C<QPushButton>("btnReiniciarUI0")->click();
  ASSERT_TRUE(Recebido("ReiniciarUI0"));
  EXPECT_TRUE(C<QPushButton>("btnReiniciarUI0")->isEnabled());
}

TEST_F(PainelJanelaTest, HorarioInvalidoTrazDialogoEVoltaA0000) {
  auto& j = Janela();
  AplicarDisponiveis();
  auto* segunda = C<QLineEdit>("edtSegunda");
  segunda->setFocus();
  segunda->setText("");
  QTest::keyClicks(segunda, "1a:3x0");
  EXPECT_EQ(segunda->text(), "1:30") << "only digits and ':' get in";
  QTest::keyClick(segunda, Qt::Key_Backspace);
  EXPECT_EQ(segunda->text(), "1:30") << "Backspace is dropped too";

  segunda->setText("25:00");
  EXPECT_EQ(ResponderDialogo([&] { j.edtSegundaExit(segunda); }), "'25:00' não é um horário válido");
  EXPECT_EQ(segunda->text(), "00:00");

  // A bad time that reaches the apply stops it: nothing goes out, the button stays off.
  ASSERT_TRUE(EnviarAte(*vigia, "LerRestartServicos", {{"DiasSemana.Terca", 0.25}},
                        [&] { return C<QPushButton>("btnAplicaAlteracaoReset")->isEnabled(); }));
  C<QLineEdit>("edtSexta")->setText("23:61");
  EXPECT_EQ(ResponderDialogo([&] { C<QPushButton>("btnAplicaAlteracaoReset")->click(); }),
            "'23:61' não é um horário válido");
  EXPECT_FALSE(C<QPushButton>("btnAplicaAlteracaoReset")->isEnabled());
  ASSERT_TRUE(EnviarAte(*vigia, "LerRestartServicos", {{"DiasSemana.Terca", 0.25}},
                        [&] { return C<QPushButton>("btnAplicaAlteracaoReset")->isEnabled(); }));
  C<QLineEdit>("edtSexta")->setText("23:59");
  C<QPushButton>("btnAplicaAlteracaoReset")->click();
  ASSERT_TRUE(Recebido("InformarReiniciarServicos"));
  const auto enviado = Ultimo("InformarReiniciarServicos");
  EXPECT_EQ(caixa.Contar("InformarReiniciarServicos"), 1u);
  EXPECT_NEAR(enviado["DiasSemana.Sexta"].get<double>(), (23 * 60 + 59) / 1440.0, 1e-9);
  EXPECT_DOUBLE_EQ(enviado["DiasSemana.Terca"].get<double>(), 0.25);
  EXPECT_FALSE(C<QLineEdit>("edtSexta")->isEnabled()) << "page 1 waits for the next availability state";
}

TEST_F(PainelJanelaTest, ConfiguracoesGeraisSoDoUsuarioDaLoja) {
  Janela();
  AplicarDisponiveis();
  const ordered_json geral = {
      {"Log", 2}, {"HostAMQ", "broker.teste"}, {"PortaAMQ", 61999}, {"LogAMQ", 0}, {"Replicado", true}};
  Enviar(*vigia, "InformarConfiguracoesGerais", geral);  // the supervision user is not the store
  ASSERT_TRUE(RecusaNoLog(1));
  EXPECT_FALSE(C<QLineEdit>("edtHostAMQ")->isEnabled());

  auto loja = NovoPrograma("DBDispositivos", "gravador");
  ASSERT_TRUE(
      EnviarAte(*loja, "InformarConfiguracoesGerais", geral, [&] { return C<QLineEdit>("edtHostAMQ")->isEnabled(); }));
  EXPECT_EQ(C<QLineEdit>("edtHostAMQ")->text(), "broker.teste");
  EXPECT_EQ(C<QLineEdit>("edtPortaAMQ")->text(), "61999");
  EXPECT_EQ(C<QComboBox>("cbxLogServicos")->currentIndex(), 2);
  EXPECT_EQ(C<QComboBox>("cbxLogAMQ")->currentIndex(), 0);
  EXPECT_TRUE(C("chbReplicado")->isChecked());

  C<QLineEdit>("edtPortaAMQ")->setText("");
  EXPECT_FALSE(ResponderDialogo([&] { C<QPushButton>("btnAplicarAlteracaoConfigGeral")->click(); }).isEmpty());
  EXPECT_EQ(caixa.Contar("InformarConfiguracoesGerais"), 0u);

  C<QLineEdit>("edtPortaAMQ")->setText("61614");
  C<QComboBox>("cbxLogServicos")->setCurrentIndex(1);
  C<QPushButton>("btnAplicarAlteracaoConfigGeral")->click();
  ASSERT_TRUE(Recebido("InformarConfiguracoesGerais"));
  EXPECT_EQ(Ultimo("InformarConfiguracoesGerais").dump(),
            R"({"Log":1,"HostAMQ":"broker.teste","PortaAMQ":61614,"LogAMQ":0,"Replicado":true})");
  EXPECT_FALSE(C<QPushButton>("btnAplicarAlteracaoConfigGeral")->isEnabled()) << "until the store answers";
}

TEST_F(PainelJanelaTest, CtrlDAlternaPaginasEFechamentoGravaChavesAntigas) {
  auto& j = Janela();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
  QTest::keyClick(&j, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(j.pgcCentral->currentIndex(), tpcConfigReinicio);
  QTest::keyClick(&j, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(j.pgcCentral->currentIndex(), tpcPrincipal);

  C("cbxZORO")->setChecked(true);
  C("cbxMacros")->setChecked(true);
  j.close();
  ArquivoIni dat(pasta / "PainelServicos.dat");
  EXPECT_EQ(dat.LerTexto("Conexao", "ZORO"), "1");
  EXPECT_EQ(dat.LerTexto("Conexao", "MACROS"), "1");
  EXPECT_EQ(dat.LerTexto("Conexao", "DB"), "0");
  EXPECT_TRUE(dat.ExisteChave("POSICIONAMENTO", "TOP"));
  EXPECT_TRUE(dat.ExisteChave("ActiveMQ", "Login")) << "its broker settings stay as they were";
  janela.reset();

  // The watchdog has its own file now: the window's copy of the switches goes.
  ArquivoIni(pasta / "VigiaServicos.dat").Salvar();
  Janela().close();
  EXPECT_FALSE(ArquivoIni(pasta / "PainelServicos.dat").ExisteSecao("Conexao"));
}

TEST_F(PainelJanelaTest, ImagensDasQuatroPaginas) {
  auto& j = Janela();
  AplicarDisponiveis();
  ASSERT_TRUE(EnviarAte(*vigia, "SetarServidorLigado",
                        {{"ZORO", true}, {"DBDispositivos", true}, {"ServidorProcessos", true}, {"CAN", true}},
                        [&] { return C("cbxZORO")->isChecked(); }));
  ASSERT_TRUE(EnviarAte(*vigia, "LerRestartServicos",
                        {{"DataHoraUltimoReinicio", 46000.0}, {"DiasSemana.Segunda", 0.125}, {"AVL", true}},
                        [&] { return C<QLineEdit>("edtSegunda")->text() == "03:00"; }));
  for (int i = 0; i < 4; ++i) {
    j.pgcCentral->setCurrentIndex(i);
    QCoreApplication::processEvents();
    const QString arquivo = QString("%1/painel_pagina_%2.png").arg(PASTA_BUILD).arg(i);
    EXPECT_TRUE(j.grab().save(arquivo)) << arquivo.toStdString();
  }
}

// The real watchdog over an installed AVL server: unticking "Servidor ZORO" and applying stops it.
TEST_F(PainelJanelaTest, DesmarcarZoroParaPortaAVL) {
  vigia.reset();
  teste_supervisao::Instalacao inst(Unico("painel_vigia"));
  const auto avl = inst.Instalar("PalvoxAVLQuorel", "PortaAVL");
  pasta = inst.Pasta() / "Vigia";
  fs::create_directories(pasta);
  plataforma::config::DefinirPastaPrograma(pasta);
  GravarPainel(pasta);
  ArquivoIni dat(pasta / "VigiaServicos.dat");
  teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais("supervisao"), Broker().Porta());
  dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
  dat.GravarTexto("Servicos", "Tabela", inst.Tabela().string());
  dat.GravarInteiro("Vigia", "EsperaInicial", 0);
  dat.GravarInteiro("Vigia", "PausaInicioServico", 100);
  dat.GravarInteiro("Vigia", "PrimeiraVerificacaoNomes", 3600);
  dat.GravarTexto("Conexao", "ZORO", "1");
  dat.Salvar();
  teste::ProgramaFilho vigiaReal;
  vigiaReal.Iniciar(VIGIA_SERVICOS, pasta);
  ASSERT_TRUE(teste_supervisao::Instalacao::AguardarEstado("PortaAVL", avl, 4));

  // The window asks every two minutes; the watchdog also broadcasts whenever its state changes.
  auto& j = Janela();
  ASSERT_TRUE(Aguardar([&] { return C("cbxZORO")->isChecked() && C("cbxZORO")->isEnabled(); }, 60s));
  C("cbxZORO")->setChecked(false);
  C<QPushButton>("btnAplicarExecucao")->click();
  EXPECT_TRUE(teste_supervisao::Instalacao::AguardarEstado("PortaAVL", avl, 1));
  // The watchdog broadcasts its new state: page 0 is enabled again, ZORO unticked.
  EXPECT_TRUE(Aguardar([&] { return C("cbxZORO")->isEnabled() && !C("cbxZORO")->isChecked(); }));
  janela.reset();
  (void)j;
  vigiaReal.Parar(SIGTERM);
}

// Window and watchdog share a folder: the switches the window leaves at close are what the
// watchdog starts with on its first start (it takes the window's file as its own).
TEST_F(PainelJanelaTest, PrimeiroInicioDoVigiaHerdaAsChavesDaJanela) {
  vigia.reset();
  teste_supervisao::Instalacao inst(Unico("painel_herda"));
  const auto avl = inst.Instalar("PalvoxAVLQuorel", "PortaAVL");
  pasta = inst.Pasta() / "Vigia";
  fs::create_directories(pasta);
  plataforma::config::DefinirPastaPrograma(pasta);
  GravarPainel(pasta);
  {
    // What an installation adds for the watchdog; the window leaves other sections alone.
    ArquivoIni dat(pasta / "PainelServicos.dat");
    dat.GravarTexto("Servicos", "Tabela", inst.Tabela().string());
    dat.GravarInteiro("Vigia", "EsperaInicial", 0);
    dat.GravarInteiro("Vigia", "PausaInicioServico", 100);
    dat.GravarInteiro("Vigia", "PrimeiraVerificacaoNomes", 3600);
    dat.Salvar();
  }
  C("cbxZORO")->setChecked(true);
  Janela().close();
  janela.reset();
  ASSERT_FALSE(fs::exists(pasta / "VigiaServicos.dat"));

  teste::ProgramaFilho vigiaReal;
  vigiaReal.Iniciar(VIGIA_SERVICOS, pasta);
  EXPECT_TRUE(teste_supervisao::Instalacao::AguardarEstado("PortaAVL", avl, 4));
  ASSERT_TRUE(teste::Esperar([&] { return fs::exists(pasta / "VigiaServicos.dat"); }));

  // From now on the watchdog's file holds the switches: the window's copy goes at its close.
  Janela().close();
  janela.reset();
  EXPECT_FALSE(ArquivoIni(pasta / "PainelServicos.dat").ExisteSecao("Conexao"));
  vigiaReal.Parar(SIGTERM);
}

TEST(PainelInstancia, SegundaCopiaMostraAPrimeiraETermina) {
  const QString nome = QString::fromStdString(Unico("painel_instancia"));
  TInstanciaUnica primeira(nome);
  int mostrada = 0;
  ASSERT_TRUE(primeira.Assumir([&] { ++mostrada; }));
  TInstanciaUnica segunda(nome);
  EXPECT_FALSE(segunda.Assumir([] { FAIL() << "the second copy never shows a window"; }));
  EXPECT_TRUE(Aguardar([&] { return mostrada == 1; }));
}

TEST(PainelInstancia, SegundoProgramaTerminaSemJanela) {
  const fs::path dir = teste::PastaTemporaria(Unico("painel_programa"));
  fs::create_directories(dir);
  ArquivoIni dat(dir / "PainelServicos.dat");
  dat.GravarInteiro("ActiveMQ", "Porta", 1);  // no broker: the window runs all the same
  dat.Salvar();
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess primeiro;
  primeiro.setProcessEnvironment(env);
  primeiro.start(PAINEL_SERVICOS, {"--config-dir", QString::fromStdString(dir.string())});
  ASSERT_TRUE(primeiro.waitForStarted());
  // The first copy listens once it took the socket.
  ASSERT_TRUE(teste::Esperar([&] {
    QLocalSocket s;
    s.connectToServer(QString("PainelServicos-%1").arg(::getuid()));
    return s.waitForConnected(100);
  }));
  QProcess segundo;
  segundo.setProcessEnvironment(env);
  segundo.start(PAINEL_SERVICOS, {"--config-dir", QString::fromStdString(dir.string())});
  ASSERT_TRUE(segundo.waitForFinished(30000));
  EXPECT_EQ(segundo.exitCode(), 0);
  EXPECT_EQ(primeiro.state(), QProcess::Running) << "the first copy goes on";
  primeiro.terminate();
  primeiro.waitForFinished(30000);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no screen.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  QApplication app(argc, argv);
  DefinirThreadPrincipal();
  DefinirTratadorMensagensPendentes([] { QCoreApplication::processEvents(); });
  return RUN_ALL_TESTS();
}
