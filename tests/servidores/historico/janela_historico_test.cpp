// The store's window over the running history store (real broker, the seeded database), on the
// offscreen platform: "Inserir Comando Historico" off stops the download commands of gaps until
// the minutes of [ComandosBaixa] Minutos pass, then comes back on by itself.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QPushButton>

#include <fmt/format.h>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/historico/janela/uNucleoHistorico.h"
#include "tests/servidores/dbdispositivos/janela_suporte.h"
#include "tests/servidores/historico/suporte_historico.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

namespace {

using namespace teste_hist;
using namespace janela_servidores;
using plataforma::config::ArquivoIni;
using plataforma::stomp::ClienteStomp;

// Fixture that runs the history store and its operator window on the test's own thread, both
// driven by `laco`. `Lacuna` publishes a packet that leaves a gap, and `ComandosBHR` listens where
// the resulting download command would appear. Together they show whether a setting made in the
// window changes what the running store does.
class JanelaHistorico : public teste::SuiteComBroker<JanelaHistorico> {
protected:
  void SetUp() override {
    DBDispositivos_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    ServidorTramix_Intf::Registrar();
    const std::string nome = teste_msg::Unico("janela_hist");
    pasta = teste::PastaTemporaria(nome);
    plataforma::config::DefinirPastaPrograma(pasta);
    const auto arquivo = teste::NovoBancoEmbarcado(nome);
    teste::Semear(arquivo.string());
    dbd::TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoEmbarcado(arquivo);
    banco = dbd::CriarDatabase(cb, nullptr);
    teste::GravarArquivo(pasta / "GravadorHistorico.con",
                         teste::TextoConexaoDoPrograma(cb.TextoConexao, "GravadorHistorico"));
    ArquivoIni dat(Dat());
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(), Broker().Porta());
    dat.GravarTexto("Log", "Level", "stDebug");
    // Three minutes, which the first test finds again as 180 seconds until the option comes back
    // on.
    dat.GravarInteiro("ComandosBaixa", "Minutos", 3);
    dat.Salvar();
    // The technology's download template, without a wait between two downloads.
    teste::Executar(*banco,
                    "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, RESPOSTACOMANDO, "
                    "TIMEOUT_RECONEXAO, APAGADO, INATIVO) SELECT FIRST 1 9001, TD.CODIGO, 'BH', 'BHR', '00:00', 'F', "
                    "'F' FROM TIPOS_DISPOSITIVOS TD JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA WHERE "
                    "T.IDENTIFICADOR = '10' AND TD.RASTREADOR = 'T'");
    // The partner connection may be switched by the operator (BUS on in the servers' file).
    ArquivoIni hab(pasta / "ConfigNorvaleServers.dat");
    hab.GravarTexto("HABILITADO", "BUS", "T");
    hab.Salvar();
    // Subscribed before the store starts, because the topic does not keep a command for a listener
    // that comes later.
    dbclient = Par("DBClient");
    envio = Par("Envio");
    hist::TOpcoesDM o;
    o.Pasta = pasta;
    o.PrimeiroPasso = std::chrono::milliseconds(10);
    o.IntervaloPasso = std::chrono::milliseconds(500);
    dm = std::make_unique<hist::TdmPrincipal>(laco.Io(), o);
    dm->Iniciar();
    ASSERT_TRUE(laco.Aguardar([&] { return dm->Passos() > 0 && dm->Gerente().GerenciamentoIniciado(); }));
    // These three are created while the loop turns. The window reaches into them, so it is not
    // built until all are there.
    ASSERT_TRUE(laco.Aguardar([&] { return dm->Distribuidor() && dm->EnvioComandos() && dm->CMD(); }));
    // The call also fills `nucleo`, which the fixture keeps alive for as long as the window
    // exists.
    janela = CriarJanelaGravadorHistorico(*dm, Dat(), nucleo);
    janela->show();
    janela->FormShow();
  }
  void TearDown() override {
    // Taken down from the outside in: window, then its core, then the store they both work on,
    // then the test's connection.
    janela.reset();
    nucleo.reset();
    if (dm) dm->Parar();
    dm.reset();
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  std::filesystem::path Dat() const { return pasta / "GravadorHistorico.dat"; }
  std::unique_ptr<ClienteStomp> Par(const std::string& topico) {
    const auto cred = Broker().Credenciais("norvale");
    auto c = std::make_unique<ClienteStomp>();
    c->Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
    c->Inscrever("/topic/norvale." + topico, std::chrono::milliseconds(5000));
    return c;
  }
  // A packet of one point that skips the periodic packets before `id`.
  void Lacuna(const std::string& ns, int id) {
    const TDateTime t0 = plataforma::CodificarDataHora(2026, 12, 1, 12, 0, 0);
    auto p = NovoPacote(ns, id, 0);
    NovoPonto(*p, t0 + id / 1440.0, -23000000, -46000000);
    const auto corpo = ArraysToString(
        {"IdPacotes", "CodPendencia", "NumeroSerie", "Dispositivo", "Tecnologia", "TipoBaixa", "Versao"},
        {contrato::Variant(p->IDPacotes), contrato::Variant(p->CodPendencia), contrato::Variant(p->NumeroSerie),
         contrato::Variant(p->Dispositivo), contrato::Variant(p->Tecnologia), contrato::Variant(p->TipoBaixa),
         contrato::Variant(p->Versao)},
        {"Pontos", "UltimaPosicaoConhecida"}, {&p->GetPontosLista(), &p->GetUltimaPosicaoConhecida()}, false);
    // Sent with the same headers a unit's packet would have, so the window's settings are tried on
    // the normal path into the store.
    envio->Enviar("/topic/norvale.DBDispositivosHistorico",
                  {{"Sender", "Resposta"}, {"Funcao", "InserirBaixaRastreamento"}, {"TopicoResposta", "Resposta"}},
                  corpo);
  }
  // "BHR" commands sent to the application server while `espera` runs (the loop and the window
  // turn meanwhile).
  size_t ComandosBHR(std::chrono::milliseconds espera) {
    size_t n = 0;
    const auto fim = std::chrono::steady_clock::now() + espera;
    // Ends at the first message with a command, so an expected command returns early, while a
    // result of 0 means that the whole of `espera` went by without one.
    while (n == 0 && std::chrono::steady_clock::now() < fim) {
      // The store shares this thread. Without this turn it would handle neither the packet nor its
      // own steps, and the wait would find nothing.
      laco.Girar();
      auto q = dbclient->Receber(std::chrono::milliseconds(50));
      // `Receber` gives no message when its 50 ms pass, so `q` is tested before it is read.
      if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "EnviarComandosDispositivo")
        n += teste_msg::ContarOcorrencias(q->Corpo, "\"RespostaComando\":\"BHR\"");
    }
    return n;
  }
  std::string Logs() { return teste_msg::LerLogs(pasta / "Logs" / "DBDispositivosHistorico"); }

  std::filesystem::path pasta;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  std::unique_ptr<ClienteStomp> dbclient, envio;
  teste_janela::LacoComJanela laco;
  std::unique_ptr<hist::TdmPrincipal> dm;
  std::unique_ptr<INucleoServidorDB> nucleo;
  std::unique_ptr<TfrmPrincipalServidorDB> janela;
};

TEST_F(JanelaHistorico, InserirComandoDesligadoNaoGeraBHRAteOsMinutosPassaremEVoltaMarcado) {
  const std::string ns = "N0000012";
  // With 5 as the last periodic packet, both 7 and 9 skip a number and count as gaps.
  teste::Executar(*banco, fmt::format("UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = 5 WHERE "
                                      "CODIGODISPOSITIVO = (SELECT CODIGO FROM DISPOSITIVOS WHERE NUMERO_SERIE = '{}')",
                                      ns));
  auto* caixa = janela->findChild<QCheckBox*>("cbInserirComandoHistorico");
  auto* aplicar = janela->findChild<QPushButton*>("btnAplicar");
  ASSERT_TRUE(caixa && aplicar);
  ASSERT_TRUE(caixa->isEnabled());
  ASSERT_TRUE(caixa->isChecked());
  // Clearing the box just marks a change; the store is told when the apply button is clicked.
  caixa->setChecked(false);
  ASSERT_TRUE(aplicar->isEnabled());
  const QDateTime antes = QDateTime::currentDateTime();
  aplicar->click();
  EXPECT_FALSE(dm->InserirComandoHistorico.load());
  EXPECT_TRUE(janela->TimerDesligarComando().isActive());
  // `antes` was taken before the click, and 3 minutes are 180 seconds. The margin of 2 covers the
  // time of the click and the rounding to whole seconds.
  EXPECT_NEAR(antes.secsTo(janela->HoraReligarComando()), 180, 2);
  EXPECT_NE(Logs().find("Opção Inserir Baixa de Histórico: False"), std::string::npos);
  // Switching the option off must leave the configured minutes in the file as they were.
  EXPECT_EQ(ArquivoIni(Dat()).LerInteiro("ComandosBaixa", "Minutos", 0), 3);
  // The handler is called directly instead of waiting for the timer. With just under three minutes
  // left the label starts with "0" and is not yet "00:00".
  janela->tmrDesligarComandoTimer();
  EXPECT_TRUE(janela->findChild<QLabel*>("lblTempoComando")->text().startsWith("0"));
  EXPECT_NE(janela->findChild<QLabel*>("lblTempoComando")->text(), "00:00");

  // A gap while it is off: the vehicle's worker says why and no command goes out.
  Lacuna(ns, 7);
  // The refusal is awaited first. The silence checked next then follows a packet that was really
  // handled, and not one still on its way.
  ASSERT_TRUE(
      laco.Aguardar([&] { return Logs().find("para não gerar comando de baixa de histórico") != std::string::npos; }));
  EXPECT_EQ(ComandosBHR(std::chrono::milliseconds(1500)), 0u);

  // The minutes are over (the re-check time is moved to now): the box is checked again by
  // itself, " Aplicar" stays as it was, and the next gap asks for the download.
  janela->HoraReligarComando() = QDateTime::currentDateTime();
  ASSERT_TRUE(laco.Aguardar([&] { return caixa->isChecked(); }, std::chrono::seconds(5)));
  EXPECT_FALSE(janela->TimerDesligarComando().isActive());
  // The box was checked by the window and not by the operator, so it must not count as a change
  // waiting to be applied.
  EXPECT_FALSE(aplicar->isEnabled());
  EXPECT_TRUE(dm->InserirComandoHistorico.load());
  Lacuna(ns, 9);
  // The same kind of gap that gave 0 commands above now gives one, so the difference comes from
  // the option alone.
  EXPECT_EQ(ComandosBHR(std::chrono::seconds(30)), 1u);
  teste_janela::SalvarPaginas(*janela, *janela->Abas(), pasta, "janela_historico");
}

TEST_F(JanelaHistorico, ReplicadoAplicadoLeAListaDeIgnoradosEGrava) {
  ArquivoIni dat(Dat());
  // The list is stored as a total plus entries numbered from 0. It is written after the store has
  // started, so applying the setting has to read it from the file again.
  dat.GravarInteiro("IGNORADOS", "TOTAL", 1);
  dat.GravarTexto("IGNORADOS", "DISPOSITIVO_0", "N0000001");
  dat.Salvar();
  // Replication is still off, so a serial outside the list is not replicated either.
  EXPECT_FALSE(dm->VerificarReplicado("N0000002"));
  janela->findChild<QCheckBox*>("cbReplicado")->setChecked(true);
  janela->findChild<QPushButton*>("btnAplicar")->click();
  EXPECT_TRUE(ArquivoIni(Dat()).LerBooleano("Configuracoes", "Replicado", false));
  // With replication on, N0000002 counts as replicated while N0000001, the one entry of the list,
  // stays exempt.
  EXPECT_TRUE(dm->VerificarReplicado("N0000002"));
  EXPECT_FALSE(dm->VerificarReplicado("N0000001"));
  // The thread check shows the history workers and the two command workers.
  janela->findChild<QPushButton*>("btnLogThreads")->click();
  // Called directly, so the labels are filled without waiting for the timer's interval.
  janela->tmrThreadsTimer();
  EXPECT_TRUE(janela->RotuloTrabalhador(rtHistorico)->text().startsWith("Históricos["))
      << janela->RotuloTrabalhador(rtHistorico)->text().toStdString();
  EXPECT_TRUE(janela->RotuloTrabalhador(rtComandosDBC)->text().startsWith("TProcessarCMD_DBC"));
  EXPECT_EQ(janela->windowTitle(), "Servidor DB - Quorel");
}

TEST_F(JanelaHistorico, ConexaoDoParceiroExigeURLEReiniciaOEncaminhamento) {
  auto* bus = janela->findChild<QCheckBox*>("rbxConexaoBus");
  auto* url = janela->findChild<QLineEdit*>("edtUrl");
  auto* aplicar = janela->findChild<QPushButton*>("btnAplicarConexao");
  ASSERT_TRUE(bus && url && aplicar);
  ASSERT_TRUE(janela->findChild<QWidget*>("grpBus")->isEnabled());
  // The connection starts switched off, and the address field stays locked until it is switched
  // on.
  EXPECT_FALSE(bus->isChecked());
  EXPECT_FALSE(url->isEnabled());
  bus->setChecked(true);
  EXPECT_TRUE(url->isEnabled());  // the remote-call choice is the default
  aplicar->click();
  // Applying without an address must be refused: the reason goes to the log, and the file, checked
  // next, must not say that the connection is on.
  ASSERT_TRUE(laco.Aguardar([&] { return Logs().find("Obrigatório informar URL") != std::string::npos; }));
  EXPECT_FALSE(ArquivoIni(Dat()).LerBooleano("ServidorProcessosTramix", "ligado", false));
  // The refusal also leaves a message box open on the window. It is closed so that the second
  // attempt starts from a clear window.
  for (auto* m : janela->findChildren<QMessageBox*>()) m->close();

  // Nothing has to answer at this address. The test looks at the saved settings, the log line and
  // the creation of the forwarding thread, not at a delivery.
  url->setText("http://127.0.0.1:9/servico");
  aplicar->click();
  EXPECT_FALSE(aplicar->isEnabled());
  ArquivoIni dat(Dat());
  EXPECT_TRUE(dat.LerBooleano("ServidorProcessosTramix", "ligado", false));
  EXPECT_EQ(dat.LerTexto("ServidorProcessosTramix", "TipoConexao", ""), "RO");
  EXPECT_EQ(dat.LerTexto("ServidorProcessosTramix", "url", ""), "http://127.0.0.1:9/servico");
  // The forwarding thread does not exist until the loop has turned, so it is awaited.
  ASSERT_TRUE(laco.Aguardar([&] { return dm->Bus() != nullptr; }));
  EXPECT_NE(Logs().find("Ativar Servidor Tramix - http://127.0.0.1:9/servico"), std::string::npos);
  // The broker choice: the running forwarding thread is replaced by one through the broker.
  const auto antiga = dm->Bus();
  janela->findChild<QRadioButton*>("rbnAMQ")->setChecked(true);
  aplicar->click();
  EXPECT_EQ(ArquivoIni(Dat()).LerTexto("ServidorProcessosTramix", "TipoConexao", ""), "AMQ");
  // The replacement passes through a moment without a thread, so the condition asks for one that
  // exists and is not `antiga`.
  ASSERT_TRUE(laco.Aguardar([&] { return dm->Bus() && dm->Bus() != antiga; }));
  EXPECT_NE(Logs().find("Ativar Servidor Tramix - ActiveMQ"), std::string::npos);
}

}  // namespace

NORVALE_MAIN_JANELA
