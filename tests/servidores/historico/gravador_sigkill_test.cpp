// The history store killed with SIGKILL in the middle of a long download and started again: when
// the unit sends the download again, no point of the vehicle is stored twice. The program runs as
// its own process on a private ActiveMQ with the destination rights, as its own broker user (the
// download sent as the device servers' user), over the Firebird server (TCP); the broker refuses
// neither anything.
#include <csignal>
#include <thread>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/config/ini.h"
#include "tests/suporte/log_teste.h"
#include "tests/servidores/historico/suporte_historico.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/suporte/ambiente.h"

namespace {

using namespace teste_hist;
using namespace plataforma;

// Fixture that runs the store's executable as a child process, so that it can be killed without
// ending the test. The database is reached through the server because the child and the test both
// have it open. The test publishes through `gerente`, as a device server would, and judges the
// result by the rows in `banco` and by the child's logs.
class HistoricoSigkill : public ::testing::Test {
protected:
  void SetUp() override {
    DBDispositivos_Intf::Registrar();
    pasta = teste::PastaTemporaria("hist_sigkill");
    broker = std::make_unique<teste::BrokerPrivado>("hist_sigkill_amq", true);
    arquivo = teste::NovoBancoServidor("hist_sigkill");
    teste::Semear("127.0.0.1:" + arquivo.string());
    teste::GravarArquivo(pasta / "GravadorHistorico.con",
                         teste::TextoConexaoDoPrograma(teste::TextoConexaoTcp(arquivo), "GravadorHistorico"));
    // Two broker users are in play: this file holds the sender's credentials, while the one
    // written to the .dat belongs to the store. With destination rights on, each side has to
    // connect as its own user.
    config::ArquivoIni cred(broker->ArquivoCredenciais(teste::UsuarioBrokerDe("PortaAVL")));
    config::ArquivoIni dat(pasta / "GravadorHistorico.dat");
    teste::GravarActiveMQ(dat, broker->ArquivoCredenciais(teste::UsuarioBrokerDe("GravadorHistorico")),
                          broker->Porta());
    dat.Salvar();  // AssinaturaDuravel left to the program's default (on)
    dbd::TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoTcp(arquivo);
    banco = dbd::CriarDatabase(cb, nullptr);
    remetente.Ip = "127.0.0.1";
    remetente.Porta = broker->Porta();
    remetente.Aplicacao = "AvlQuorel";
    LerConfiguracaoActiveMQ(cred, remetente);
    // The sender's log goes to a folder apart from "Logs", so its lines cannot be counted by
    // `Iniciar`. The configuration keeps a pointer to the logger, which must live as long as
    // `gerente` writes.
    remetente.LogEscritor = &teste::LogNaPasta(logRemetente, pasta / "LogsDoTeste");
    gerente.IniciarGerenciamentoEscrita(remetente);
  }
  void TearDown() override {
    // Sender and program stop first. The refusals are read after that, so they cover the whole
    // run, and before the broker that holds them is destroyed.
    gerente.Encerrar();
    programa.Parar(SIGTERM);
    banco.reset();
    EXPECT_EQ(broker->Recusas(), std::vector<std::string>{});
    broker.reset();
  }
  void Iniciar() {
    // The logs of the first run are still there at the second start. The lines already present are
    // counted first and one more is awaited; waiting for the text alone would succeed at once on
    // the old line.
    const size_t antes = teste_msg::ContarOcorrencias(Logs(), "Gerenciamento ActiveMQ Ok");
    programa.Iniciar(GRAVADOR_HISTORICO_EXE, pasta);
    ASSERT_TRUE(
        teste::Esperar([&] { return teste_msg::ContarOcorrencias(Logs(), "Gerenciamento ActiveMQ Ok") > antes; }, 60s));
  }
  std::string Logs() { return teste_msg::LerLogs(pasta / "Logs" / "DBDispositivosHistorico"); }
  // Same body as a unit's packet, sent through the communication manager that the servers use
  // instead of a bare STOMP client.
  void Enviar(const THistoricoRastreamento& p) {
    const auto corpo = ArraysToString(
        {"IdPacotes", "CodPendencia", "NumeroSerie", "Dispositivo", "Tecnologia", "TipoBaixa", "Versao"},
        {contrato::Variant(p.IDPacotes), contrato::Variant(p.CodPendencia), contrato::Variant(p.NumeroSerie),
         contrato::Variant(p.Dispositivo), contrato::Variant(p.Tecnologia), contrato::Variant(p.TipoBaixa),
         contrato::Variant(p.Versao)},
        {"Pontos", "UltimaPosicaoConhecida"}, {&p.GetPontosLista(), &p.GetUltimaPosicaoConhecida()}, false);
    gerente.EnviarMensagemServidores("", "DBDispositivosHistorico", "InserirBaixaRastreamento", corpo);
  }
  int64_t Contar(const std::string& sql) { return teste::Contar(*banco, sql); }

  std::filesystem::path pasta, arquivo;
  std::unique_ptr<teste::BrokerPrivado> broker;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  TConfigServidoresStomp remetente;
  // Declared before `gerente` and thus destroyed after it, since the manager may log through it
  // until it ends.
  TNorvaleLogger logRemetente;
  TGerenteComunicacao gerente;
  teste::ProgramaFilho programa;
};

TEST_F(HistoricoSigkill, NovaBaixaDepoisDeSigkillNaoGravaPontoDuasVezes) {
  const std::string ns = "N0000020";
  const TDateTime t0 = CodificarDataHora(2026, 12, 1, 0, 0, 0);
  auto baixa = NovoPacote(ns, 0, 1, true);
  // One point per minute from 00:00, the last at i = 1000, which is 16:40. All 1001 times are
  // different, so the time alone identifies a point in the final check.
  for (int i = 0; i < 1001; ++i) NovoPonto(*baixa, t0 + i / 1440.0, -23000000 - i, -46000000);
  // The tail shared by both counts. It goes through the serial, so rows of other vehicles do not
  // enter.
  const std::string rh =
      "FROM RASTREAMENTO_HISTORICO R JOIN DISPOSITIVOS D ON D.CODIGO = R.CODIGODISPOSITIVO WHERE D.NUMERO_SERIE = '" +
      ns + "'";
  Iniciar();
  Enviar(*baixa);
  // A row seen from this connection is a committed one. Polling every millisecond lets the kill
  // follow the first commit closely, while the rest of the 1001 points is expected to be still
  // under way.
  ASSERT_TRUE(teste::Esperar([&] { return Contar("SELECT COUNT(*) " + rh) >= 1; }, 60s, std::chrono::milliseconds(1)));
  // SIGKILL cannot be caught, so the program gets no chance to finish its work, acknowledge a
  // message or close the database.
  programa.Parar(SIGKILL);
  Iniciar();
  // The unit downloads again, then sends one later point.
  Enviar(*baixa);
  auto depois = NovoPacote(ns, 0, 1, true);
  // 2000 minutes after the start is 09:20 on the next day, later than the whole download, so it
  // adds one new row: 1001 + 1 = 1002.
  NovoPonto(*depois, t0 + 2000 / 1440.0, -23100000, -46000000);
  Enviar(*depois);
  // Waits for at least 1002, so that stored duplicates also end the wait and are then reported by
  // the exact checks below instead of by a timeout.
  ASSERT_TRUE(teste::Esperar([&] { return Contar("SELECT COUNT(*) " + rh) >= 1002; }, 120s))
      << Contar("SELECT COUNT(*) " + rh) << "\n"
      << Logs().substr(Logs().size() > 6000 ? Logs().size() - 6000 : 0);
  EXPECT_EQ(Contar("SELECT COUNT(*) " + rh), 1002);
  // The two counts work together: 1002 rows with 1002 different times leave no room for a point
  // stored twice or for one lost at the kill.
  EXPECT_EQ(Contar("SELECT COUNT(DISTINCT R.DATAHORA_GMT) " + rh), 1002);
}

}  // namespace
