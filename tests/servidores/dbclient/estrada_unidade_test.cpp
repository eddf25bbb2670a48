// One unit's whole road on a private ActiveMQ and a database of the local Firebird server: a
// simulated unit (N0000100, device 100 of vehicle 10) -> EnlaceTunel -> PortaAVL ->
// GravadorDispositivos, each its own program, and the application server (PonteCliente, in this
// process) whose commands go back the same way to the unit.
//   - The broker restarted: positions the unit makes after the broker's port opens again are in
//     the database within 15 s of that opening, and the application server is back too.
//   - A travel plan sent while the unit is away, with command keys above 2^31, then cancelled:
//     every command of the plan still open is finished and taken out of the dispatch, and once the
//     unit is back none of them reaches it, while a command sent after the cancel does, once, and
//     its status, reported under its key, finishes its row.
//   - A command sent while the unit is away is handed to the AVL server, which finds no tunnel
//     holding the unit: the command waits for the unit, open, and reaches it once it is back.
//   - Each program on its own broker user with its destination rights: under the tunnel's user, a
//     "ReceberComandos" to the AVL server and an "InformarConfiguracoesGerais" to it (a topic the
//     tunnel may write) are dropped by the server's sender checks, the same function to the store
//     and the application server (topics it may not write) is refused by the broker, and nothing
//     changes: the application server's command after them reaches the unit, the tunnel's never.
#include <signal.h>

#include <fmt/chrono.h>

#include <mutex>
#include <thread>

#include "ferramentas/simulador/simulador.h"
#include "servidores/avl/uComandoDispositivo.h"
#include "servidores/dbclient/comandos/uProcessarComandos.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/servidores/dbclient/servicos_suporte.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

namespace teste_srv {
namespace {

teste::BrokerPrivado& Broker() {
  static teste::BrokerPrivado b("dbc_estrada_amq", true);  // with the destination rights
  return b;
}

using teste::PortaAberta;

// The parameter text of command "12" (one numeric byte) with `valor`, and the bytes the unit gets
// for it: each command of the tests carries its own value, so the unit's bytes tell them apart.
std::string Parametros(int valor) {
  return fmt::format(
      "TimeOut=00:10\rTotalParametros=1\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\rTIPO_CAMPO=N\rVALOR={}\r",
      valor);
}
std::string BytesNaUnidade(int valor) { return CodificarComandoZORO("12", Parametros(valor), "", false, {}).Dados; }

class EstradaUnidade : public Servicos {
protected:
  const char* Nome() const override { return "dbc_estrada"; }
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override { GravarBroker(dat, "PonteCliente"); }
  void AjustarDM(dbclient::TOpcoesDM& o) override {
    o.IniciarBroker = true;
    // No pause after the first logins, and a command left unanswered is sent again after 3 s
    // instead of 55: the unit's return is what the tests wait on.
    o.AjustarComandos = [](dbclient::TOpcoesComandos& c) {
      c.PausaPrimeiroLogin = 0ms;
      c.Intervalo = 100ms;
      c.TimeOutLista = 3 * dbclient::kSegundoComandos;
    };
  }
  void PrepararBanco() override {
    // Command keys past 2^31, as a fleet that has run for years has them.
    Executar("ALTER SEQUENCE GEN_COMANDOS_DISPOSITIVOS RESTART WITH 3000000000");
  }
  void SetUp() override {
    ASSERT_TRUE(Broker().Ativo());
    Servicos::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(teste::Esperar([&] { return dm->Gerente().GerenciamentoIniciado(); }, 60s));
    portaTunel = teste::PortaLivre();
    for (const char* nome : {"GravadorDispositivos", "PortaAVL", "EnlaceTunel"}) {
      const auto dir = pasta / nome;
      std::filesystem::create_directories(dir);
      plataforma::config::ArquivoIni dat(dir / (std::string(nome) + ".dat"));
      GravarBroker(dat, nome);
      dat.GravarInteiro("Configuracoes", "Port", portaTunel);
      dat.GravarInteiro("Configuracao", "FusoHorarioPadrao", -3);
      dat.Salvar();
      teste::GravarArquivo(dir / (std::string(nome) + ".con"), teste::TextoConexaoDoPrograma(texto, nome));
    }
    gravador.Iniciar(GRAVADOR_EXE, pasta / "GravadorDispositivos");
    avl.Iniciar(PORTAAVL_EXE, pasta / "PortaAVL");
    tunel.Iniciar(ENLACETUNEL_EXE, pasta / "EnlaceTunel");
  }
  void TearDown() override {
    PararUnidade();
    for (auto* p : {&tunel, &avl, &gravador}) p->Parar(SIGTERM);
    Servicos::TearDown();
  }
  // Each program logs in as its own broker user, as the set-up makes them.
  void GravarBroker(plataforma::config::ArquivoIni& dat, const std::string& nome) {
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(teste::UsuarioBrokerDe(nome)), Broker().Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarTexto("ActiveMQ", "Identificador", nome + "Estrada");
    dat.GravarTexto("Log", "Level", "stDebug");
  }

  // The unit connects (again) and reports a position every half second.
  void IniciarUnidade() {
    simulador::TOpcoes o;
    o.Porta = static_cast<uint16_t>(portaTunel);
    o.Quantidade = 1;
    o.Inicio = 100;
    o.Intervalo = 500ms;
    o.EsperaReconexao = 200ms;
    sim = std::make_unique<simulador::TSimulador>(o);
    sim->AoComando = [this](const std::string&, uint8_t, const std::string& payload) {
      std::lock_guard g(mu);
      recebidos.push_back(payload);
    };
    sim->Iniciar();
  }
  void PararUnidade() {
    if (sim) sim->Parar();
    sim.reset();
  }
  // The AVL server was handed command `codigo` and gave it back to the dispatch for the unit's
  // absence (the tunnel holds no link to it): the dispatch then knows the unit is away.
  bool Aguardando(int64_t codigo) {
    auto* d = dm->RotaComandos() ? dm->RotaComandos()->ThreadComandos() : nullptr;
    if (!d) return false;
    for (const auto& s : d->Situacao())
      if (s.Codigo == codigo) return s.Status == "A";
    return false;
  }
  // The newest command of the unit outside plan 345.
  int64_t UltimoAvulso() {
    const auto t = Texto(
        "SELECT FIRST 1 CODIGO FROM COMANDOS_DISPOSITIVOS WHERE CODIGODISPOSITIVO = 100 AND CODIGO > 2147483647 "
        "AND CODIGOPLANO IS DISTINCT FROM 345 ORDER BY CODIGO DESC");
    return t.empty() ? 0 : std::stoll(t);
  }
  std::vector<std::string> Recebidos() {
    std::lock_guard g(mu);
    return recebidos;
  }
  // The unit's positions in the database made at or after `desde` (their GMT time).
  int Posicoes(std::chrono::system_clock::time_point desde) {
    return std::stoi(
        Texto(fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP WHERE CODIGODISPOSITIVO = 100 "
                          "AND DATAHORA_GMT >= '{:%Y-%m-%d %H:%M:%S}'",
                          std::chrono::floor<std::chrono::seconds>(desde))));
  }

  int portaTunel = 0;
  teste::ProgramaFilho gravador, avl, tunel;
  std::unique_ptr<simulador::TSimulador> sim;
  std::mutex mu;
  std::vector<std::string> recebidos;  // command payloads the unit got
};

TEST_F(EstradaUnidade, BrokerReiniciadoAsPosicoesVoltamEm15sDaPortaAberta) {
  const auto inicio = std::chrono::system_clock::now();
  IniciarUnidade();
  ASSERT_TRUE(teste::Esperar([&] { return Posicoes(inicio) > 0; }, 90s, 100ms)) << "no position reached the database";

  Broker().Parar();
  std::thread iniciar([] { Broker().Iniciar(); });
  const bool abriu = teste::Esperar([] { return PortaAberta(Broker().Porta()); }, 120s, 10ms);
  const auto abertura = std::chrono::steady_clock::now();
  // A position made after this second was made after the port opened.
  const auto desde = std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now());
  iniciar.join();
  ASSERT_TRUE(abriu) << "the broker did not come back";

  const auto prazo = abertura + 15s;
  auto restante = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
  };
  const bool posicoes = teste::Esperar([&] { return Posicoes(desde) > 0; }, restante(), 100ms);
  const auto decorrido = std::chrono::steady_clock::now() - abertura;
  EXPECT_TRUE(posicoes) << "no position made after the broker came back reached the database within 15 s ("
                        << std::chrono::duration_cast<std::chrono::milliseconds>(decorrido).count() << " ms)";
  EXPECT_TRUE(teste::Esperar([&] { return dm->Gerente().GerenciamentoIniciado(); }, std::max(restante(), 0ms)))
      << "the application server did not reconnect within 15 s of the port opening";
}

// The broker's administration account watches every destination of the system for a while, as
// a monitoring tool does, and leaves: the wildcard topic the broker made for it must not keep the
// road's programs, each on its own user, from subscribing again. The tunnel, the AVL server and
// the store are started again, and the unit's positions reach the database.
TEST_F(EstradaUnidade, AssinanteCuringaNaoParaAEstrada) {
  const auto inicio = std::chrono::system_clock::now();
  IniciarUnidade();
  ASSERT_TRUE(teste::Esperar([&] { return Posicoes(inicio) > 0; }, 90s, 100ms)) << "no position reached the database";

  {
    const auto cred = Broker().Credenciais("norvale");
    plataforma::stomp::ClienteStomp vigia;
    vigia.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
    vigia.Inscrever("/topic/norvale.>", 5s);
    vigia.Inscrever("/queue/norvale.>", 5s);
    // It saw the road's traffic: its subscription was in place.
    ASSERT_TRUE(teste::Esperar([&] { return vigia.Receber(200ms).has_value(); }, 30s)) << "the watch saw nothing";
    vigia.Desconectar();
  }
  for (auto* p : {&tunel, &avl, &gravador}) p->Parar(SIGTERM);
  const auto desde = std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now());
  gravador.Iniciar(GRAVADOR_EXE, pasta / "GravadorDispositivos");
  avl.Iniciar(PORTAAVL_EXE, pasta / "PortaAVL");
  tunel.Iniciar(ENLACETUNEL_EXE, pasta / "EnlaceTunel");
  EXPECT_TRUE(teste::Esperar([&] { return Posicoes(desde) > 0; }, 120s, 200ms))
      << "no position made after the restart reached the database; the broker refused: "
      << fmt::format("{}", fmt::join(Broker().Recusas(), " / "));
}

TEST_F(EstradaUnidade, PlanoCanceladoComChavesAlemDe2a31NenhumComandoChegaAUnidade) {
  // The road works (the unit's positions reach the database); then the unit goes away.
  const auto inicio = std::chrono::system_clock::now();
  IniciarUnidade();
  ASSERT_TRUE(teste::Esperar([&] { return Posicoes(inicio) > 0; }, 90s, 100ms)) << "no position reached the database";
  PararUnidade();

  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  sdb::TServidorPlanoViagem_Proxy pv(c.canal);
  pv.IniciarEnvioPV(true, 100, 345, "10", "N0000100");
  for (int valor : {5, 6, 7})
    pv.ProgramarDados("PLANO", 100, 2, 345, "00", "12", "10", "N0000100", Parametros(valor), "");
  pv.IniciarEnvioPV(false, 100, 345, "10", "N0000100");
  ASSERT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = 345 AND CODIGO > 2147483647"), "5");
  // The start command went to the AVL server, which found the unit away and gave it back: the
  // dispatch holds it and the plan's commands behind it, all of them still open, until the unit
  // is back.
  const int64_t inicio345 = std::stoll(Texto("SELECT MIN(CODIGO) FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = 345"));
  ASSERT_TRUE(teste::Esperar([&] { return Aguardando(inicio345); }, 60s))
      << "the AVL server never gave back the start command of the away unit";
  EXPECT_EQ(dm->RotaComandos()->QuantidadeComandos(), 5u);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = 345 AND STATUS = 'P'"), "5");

  Executar("INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (345, 'PLANO', 1, 'F')");
  pv.CancelarEnvioPV(345, 100);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = 345 AND "
                  "(STATUS IS DISTINCT FROM 'F' OR STATUS_CLIENTE IS DISTINCT FROM 'O' OR "
                  "RESULTADO IS DISTINCT FROM 'C')"),
            "0");
  EXPECT_TRUE(teste::Esperar([&] { return dm->RotaComandos()->QuantidadeComandos() == 0; }))
      << dm->RotaComandos()->QuantidadeComandos() << " commands still in the dispatch";

  // The unit back, and a command outside the plan: it reaches the unit, nothing of the plan does.
  // The dispatch sends a unit's commands one at a time in key order, so any plan command still
  // held would have gone before it.
  IniciarUnidade();
  pv.ProgramarDados("AVULSO", 100, 2, 0, "00", "12", "10", "N0000100", Parametros(9), "");
  const auto barreira = BytesNaUnidade(9);
  ASSERT_TRUE(teste::Esperar(
      [&] {
        const auto r = Recebidos();
        return std::find(r.begin(), r.end(), barreira) != r.end();
      },
      60s))
      << "the command sent after the cancel did not reach the unit";
  for (int valor : {5, 6, 7}) {
    const auto r = Recebidos();
    EXPECT_EQ(std::count(r.begin(), r.end(), BytesNaUnidade(valor)), 0)
        << "plan command " << valor << " reached the unit";
  }
  // Its status comes back up the road under its own key: the row is finished, and the dispatch,
  // which sends a command again until its status arrives, sent it once.
  const std::string status =
      "SELECT FIRST 1 STATUS FROM COMANDOS_DISPOSITIVOS WHERE CODIGODISPOSITIVO = 100 AND CODIGO > 2147483647 "
      "AND CODIGOPLANO IS DISTINCT FROM 345 ORDER BY CODIGO DESC";
  EXPECT_TRUE(teste::Esperar([&] { return Texto(status) == "F"; }, 60s))
      << "the row of the command sent after the cancel stayed '" << Texto(status) << "'";
  const auto r = Recebidos();
  EXPECT_EQ(std::count(r.begin(), r.end(), barreira), 1) << "the command sent after the cancel reached the unit again";
}

TEST_F(EstradaUnidade, ComandoParaUnidadeAusenteEsperaEChegaQuandoElaVolta) {
  const auto inicio = std::chrono::system_clock::now();
  IniciarUnidade();
  ASSERT_TRUE(teste::Esperar([&] { return Posicoes(inicio) > 0; }, 90s, 100ms)) << "no position reached the database";
  PararUnidade();

  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  sdb::TServidorPlanoViagem_Proxy pv(c.canal);
  pv.ProgramarDados("AVULSO", 100, 2, 0, "00", "12", "10", "N0000100", Parametros(4), "");
  const int64_t codigo = UltimoAvulso();
  ASSERT_GT(codigo, 0);
  ASSERT_TRUE(teste::Esperar([&] { return Aguardando(codigo); }, 60s))
      << "the AVL server never gave back the command of the away unit";
  const std::string status = fmt::format("SELECT STATUS FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = {}", codigo);
  EXPECT_EQ(Texto(status), "P") << "the command was finished while it never reached the unit";

  IniciarUnidade();
  const auto bytes = BytesNaUnidade(4);
  ASSERT_TRUE(teste::Esperar(
      [&] {
        const auto r = Recebidos();
        return std::find(r.begin(), r.end(), bytes) != r.end();
      },
      60s))
      << "the command sent while the unit was away never reached it";
  EXPECT_TRUE(teste::Esperar([&] { return Texto(status) == "F"; }, 60s))
      << "the command's row stayed '" << Texto(status) << "'";
  const auto r = Recebidos();
  EXPECT_EQ(std::count(r.begin(), r.end(), bytes), 1) << "the command reached the unit more than once";
}

TEST_F(EstradaUnidade, UsuarioDoTunelNaoComandaUnidadesNemReconfiguraServidores) {
  const auto inicio = std::chrono::system_clock::now();
  IniciarUnidade();
  ASSERT_TRUE(teste::Esperar([&] { return Posicoes(inicio) > 0; }, 90s, 100ms)) << "no position reached the database";

  const auto cred = Broker().Credenciais(teste::UsuarioBrokerDe("EnlaceTunel"));
  plataforma::stomp::ClienteStomp tunel;
  tunel.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
  // Were it obeyed, the AVL server would leave for a port where no broker listens.
  const std::string configuracao = nlohmann::ordered_json{
      {"HostAMQ", "127.0.0.1"},
      {"PortaAMQ", teste::PortaLivre()},
      {"Log", "stError"},
      {"LogAMQ", "stError"}}.dump();
  const std::string comando =
      nlohmann::ordered_json{{"Comandos", nlohmann::ordered_json::array({{{"Codigo", 990001},
                                                                          {"NumeroSerie", "N0000100"},
                                                                          {"IdentificadorComando", "12"},
                                                                          {"IdentificadorDispositivo", "00"},
                                                                          {"CodigoUsuario", 1},
                                                                          {"Parametros", Parametros(8)}}})}}
          .dump();
  struct TCaso {
    const char* destino;
    const char* funcao;
    const std::string& corpo;
    bool broker;  // refused by the broker (else taken by the broker and dropped by the receiver)
  };
  const TCaso casos[] = {
      {"/topic/norvale.AvlQuorel", "InformarConfiguracoesGerais", configuracao, false},
      {"/topic/norvale.AvlQuorel", "ReceberComandos", comando, false},
      {"/topic/norvale.DBDispositivos", "InformarConfiguracoesGerais", configuracao, true},
      {"/topic/norvale.DBClient", "InformarConfiguracoesGerais", configuracao, true},
  };
  int recibo = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.funcao) + " to " + c.destino);
    if (!tunel.EstaConectado()) tunel.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
    const std::string id = "r" + std::to_string(++recibo);
    tunel.Enviar(c.destino, {{"Sender", "DBClient"}, {"Funcao", c.funcao}}, c.corpo, id);
    if (c.broker) {
      try {
        EXPECT_FALSE(tunel.AguardarRecibo(id, 10s)) << "the broker took it";
      } catch (const plataforma::stomp::EStompRecusado& e) {
        EXPECT_NE(e.MensagemBroker().find("not authorized to write"), std::string::npos) << e.MensagemBroker();
        continue;
      }
      ADD_FAILURE() << "the broker did not refuse it";
    } else {
      EXPECT_TRUE(tunel.AguardarRecibo(id, 10s)) << "the broker did not take it";
    }
  }
  // The AVL server's sender checks drop both (each a line of its log, naming the tunnel's user).
  const auto logsAvl = pasta / "PortaAVL" / "Logs";
  EXPECT_TRUE(
      teste_msg::AguardarLog(logsAvl, "ReceberComandos recusado: usuário do broker [" + cred.login + "]", 1, 30s));
  EXPECT_TRUE(teste_msg::AguardarLog(
      logsAvl, "[InformarConfiguracoesGerais] vinda de [DBClient] recusada: usuário do ActiveMQ [" + cred.login + "]",
      1, 30s));

  // Nothing changed: the application server's command reaches the unit through the same AVL
  // server; the tunnel's, sent before it, never does.
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  sdb::TServidorPlanoViagem_Proxy pv(c.canal);
  pv.ProgramarDados("AVULSO", 100, 2, 0, "00", "12", "10", "N0000100", Parametros(9), "");
  ASSERT_TRUE(teste::Esperar(
      [&] {
        const auto r = Recebidos();
        return std::find(r.begin(), r.end(), BytesNaUnidade(9)) != r.end();
      },
      60s))
      << "the application server's command did not reach the unit";
  const auto r = Recebidos();
  EXPECT_EQ(std::count(r.begin(), r.end(), BytesNaUnidade(8)), 0) << "the tunnel's command reached the unit";
}

}  // namespace
}  // namespace teste_srv
