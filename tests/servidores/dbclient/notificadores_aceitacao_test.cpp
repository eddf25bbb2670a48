// PonteCliente's notifiers end to end: a private ActiveMQ, a database on the local Firebird
// server, desktop clients over loopback TCP. Sessions of two companies ask for their operations;
// positions, statuses, messages and alarms that arrive over the broker reach only the entitled
// sessions and, once per batch, the "DBClient.Bridge.*" topics; with the broker down the sessions
// are still served; a failed alarm pass keeps its notices.
#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <fstream>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/eventos.h"
#include "plataforma/remoto/servidor.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/servidores/dbclient/operacoes_frota_test.h"
#include "tests/servidores/dbclient/suporte_dbclient.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"
#include "tests/suporte/programa_servidor.h"

using namespace dbclient;
using namespace std::chrono_literals;
using plataforma::stomp::ClienteStomp;

namespace {

// What one desktop client received.
struct Eventos : teste_dbc::EventosIgnorados {
  // The callbacks write the four vectors while the test thread polls them, so each callback and
  // Quantos take this lock. Tests index a vector directly once the count they waited for has been
  // reached.
  std::mutex m;
  std::vector<std::string> periodicos;  // "vehicle/device"
  std::vector<int> status, mensagens;   // vehicles
  std::vector<std::string> alarmes;     // per event: "vehicle/device/operation novos=N fin=F desc"
  void AoReceberPeriodicos(const TipoGeoReferenciamento_Intf::TPontoPeriodico* p) override {
    std::lock_guard g(m);
    periodicos.push_back(std::to_string(p->CodigoVeiculo) + "/" + std::to_string(p->CodigoAVL));
  }
  void AoAtualizarStatusVeiculo(const ServidorDataBase_Intf::TStatusVeiculo* s) override {
    std::lock_guard g(m);
    status.push_back(s->CodigoVeiculo);
  }
  void AoReceberMensagem(const ServidorDataBase_Intf::ListaMensagens* l) override {
    std::lock_guard g(m);
    for (int32_t i = 0; i < l->GetCount(); ++i) mensagens.push_back(l->GetItems(i)->CodigoVeiculo);
  }
  // Adds one string per event, not per alarm, so the vector's size tells how many notifications a
  // client got. Two alarms grouped in one event give "10/100/1 novos=2 fin=0 [501 010 PANICO p3 A]
  // [502 010 PANICO p3 A];" and a size of 1.
  void AoAlterarStatusAlarme(const ServidorDataBase_Intf::ListaAlarmesNovos* l) override {
    std::lock_guard g(m);
    std::string t;
    for (int32_t i = 0; i < l->GetCount(); ++i) {
      // This g hides the lock guard by name for the loop body; the mutex stays held until the
      // method returns.
      const auto* g = l->GetItems(i);
      t += fmt::format("{}/{}/{} novos={} fin={}", g->CodigoVeiculo, g->CodigoAVL, g->CodigoOperacao, g->Alarmes_Novos,
                       g->Alarmes_Finalizados);
      // The list of new alarms may be null, so the pointer is tested before its count. A group
      // without new alarms then ends right after "fin=N".
      for (int32_t k = 0; g->ListaDeAlarmesNovos && k < g->ListaDeAlarmesNovos->GetCount(); ++k) {
        const auto* a = g->ListaDeAlarmesNovos->GetItems(k);
        t +=
            fmt::format(" [{} {} {} p{}{}]", a->Codigo, a->Veiculo, a->Descricao, a->Prioridade, a->Alerta ? " A" : "");
      }
      t += ";";
    }
    alarmes.push_back(t);
  }
  // The vector must belong to the same Eventos the method is called on, because the lock taken is
  // this object's own: um->eventos.Quantos(um->eventos.status), never a vector of another client.
  template <class T>
  size_t Quantos(std::vector<T>& v) {
    std::lock_guard g(m);
    return v.size();
  }
};

// A desktop client with its own channel and event receiver. The receiver is built on the channel,
// and members are initialised in declaration order, so canal has to stay declared before receptor.
// Building one opens a session without identity; Entrar later finds it by the channel's ClientId
// and fills it in.
struct Cliente {
  explicit Cliente(uint16_t porta)
      : canal({.Host = "127.0.0.1", .Porta = porta, .TempoLimite = 10s, .Tls = teste::TlsTeste()}), receptor(canal) {
    ServidorDataBase_Intf::TServiceLogin_Proxy login(canal);
    try {
      login.TimeOutSessao();           // opens the session (the login service is not plugged in here)
    } catch (const std::exception&) {  // "not implemented" is expected: only the session counts
    }
    // The handler is registered before the receiver is activated, so an event that arrives right
    // after activation already has somewhere to go.
    ServidorDataBase_Intf::TEventosRastreamento_Invoker::Registrar(receptor, eventos);
    receptor.Ativar();
  }
  remoto::Canal canal;
  remoto::ReceptorEventos receptor;
  Eventos eventos;
};

class Notificadores : public ::testing::Test {
protected:
  // One broker serves the whole suite, while the folder, database, server and clients are set up
  // again for each test. A test that stops the broker must therefore start it again.
  static void SetUpTestSuite() { broker = new teste::BrokerPrivado("dbc_notificadores"); }
  static void TearDownTestSuite() {
    delete broker;
    broker = nullptr;
  }

  // The order matters: settings and fleet data are written before the server starts and reads
  // them, the bridge topics are subscribed before anything can be published, and the clients
  // connect once the server's port is open. A failed ASSERT here ends the setup and the test body
  // does not run.
  void SetUp() override {
    ASSERT_TRUE(broker->Ativo());
    ServidorDataBase_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbc_notificadores");
    plataforma::config::DefinirPastaPrograma(pasta);
    texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("dbc_notificadores"));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the server reads it. The server connects as NORVALE_CLIENTE, while the tests
    // keep using the connection in texto for their own SQL.
    std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
    {
      plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais());
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      // Warnings are what the checks below look for (the default level writes errors only).
      dat.GravarTexto("Log", "Level", "stWarning");
      dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
      dat.GravarTexto("ActiveMQ", "Porta", std::to_string(broker->Porta()));
      dat.GravarTexto("ActiveMQ", "Login", cred.LerTexto("ActiveMQ", "Login"));
      teste::ObedecerAdministracao(dat);
      dat.GravarTexto("ActiveMQ", "Senha", cred.LerTexto("ActiveMQ", "Senha"));
      // The settings have to be on disk by now, since the server created further down is told its
      // folder and not these values.
      dat.Salvar();
    }
    for (const auto& s : teste_dbc::FrotaDuasEmpresas()) teste_dbc::Executar(texto, s);
    // A topic does not keep messages for a plain subscriber that comes later, so these
    // subscriptions precede the server. The short names become the keys that Ponte looks up with
    // at(), which throws for any other name.
    for (const char* t : {"Periodicos", "Status", "Alarmes"}) {
      auto c = Conectar();
      c->Inscrever(std::string("/topic/norvale.DBClient.Bridge.") + t, 5000ms);
      ponte[t] = std::move(c);
    }
    remetente = Conectar();

    TOpcoesDM o;
    o.Pasta = pasta;
    // Short first pass and watch intervals keep the waits of the tests brief; the one-hour
    // interval is longer than any wait in them, so that periodic work is not due while they run.
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 200ms;
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 4;
    dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
    // Iniciar runs on the main loop's thread and the post returns at once, which is why readiness
    // is polled afterwards. TearDown hands Parar to the same loop.
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    ASSERT_TRUE(teste::Esperar(
        [&] {
          auto c = dm->CarregadorOperacoes();
          return dm->ServidorAtivo() && c && c->Carregado() && dm->Gerente().GerenciamentoIniciado();
        },
        60s));
    // The reader is subscribed once a request is answered.
    ASSERT_TRUE(teste::Esperar(
        [&] {
          // A request published before the server has subscribed is lost, so it is sent again
          // after each 500 ms without an answer. Vehicle 999 is not in the fleet, and the log line
          // about it proves that a request made the full trip; without this wait a test's first
          // message could vanish.
          Enviar("SolicitarStatusVeiculo", R"({"CodigoVeiculo":999})");
          return teste::Esperar([&] { return Contar("Veiculo 999 n") > 0; }, 500ms);
        },
        60s));
    // Company 1 at level 0 and at level 2, company 2 at level 0; each asks for its operations.
    um = std::make_unique<Cliente>(dm->PortaServidor());
    umNivel2 = std::make_unique<Cliente>(dm->PortaServidor());
    dois = std::make_unique<Cliente>(dm->PortaServidor());
    Entrar(*um, "um", 1, 0);
    Entrar(*umNivel2, "umNivel2", 1, 2);
    Entrar(*dois, "dois", 2, 0);
  }
  // The clients go first, while the server is still there to see them leave; then the server is
  // stopped on its loop, and destroyed last.
  void TearDown() override {
    um.reset();
    umNivel2.reset();
    dois.reset();
    laco.Executar([this] { dm->Parar(); });
    dm.reset();
  }

  // Each call opens a separate connection owned by the caller, so the subscribers and the sender
  // do not share one. It uses the "norvale" credentials, requested separately from those written
  // to the server's settings.
  std::unique_ptr<ClienteStomp> Conectar() {
    plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais("norvale"));
    auto c = std::make_unique<ClienteStomp>();
    c->Conectar("127.0.0.1", broker->Porta(), cred.LerTexto("ActiveMQ", "Login"), cred.LerTexto("ActiveMQ", "Senha"));
    return c;
  }
  // Plays the part of the other services on the broker: the Funcao header names the operation, and
  // the body carries its JSON.
  void Enviar(const std::string& funcao, const std::string& corpo) {
    remetente->Enviar("/topic/norvale.DBClient", {{"Sender", "Teste"}, {"Funcao", funcao}, {"TopicoResposta", "Teste"}},
                      corpo);
  }
  // The session of a client, logged in for tracking events, after asking for its operations.
  std::shared_ptr<remoto::Sessao> Entrar(Cliente& c, const std::string& nome, int empresa, int nivel) {
    // Writes the session values directly, in place of a login. They must be set before the
    // operations are requested, because company and level decide what the session is entitled to.
    // EXPECT is used since ASSERT cannot appear in a function that returns a value, hence the
    // explicit return when no session is found.
    auto s = dm->ServidorRemoto()->Sessoes().Procurar(c.canal.ClientId(), false);
    EXPECT_TRUE(s);
    if (!s) return nullptr;
    s->DefinirValor("LOGIN", contrato::Variant(true));
    s->DefinirValor("EventoRastreamento", contrato::Variant(true));
    s->DefinirValor("CODIGOEMPRESA", contrato::Variant(int32_t{empresa}));
    s->DefinirValor("NIVELACESSO", contrato::Variant(int32_t{nivel}));
    s->DefinirValor("NomeUsuario", contrato::Variant(nome));
    // Asking for 1 and 2 has to yield a single entry: a session of one company does not get the
    // other's operation.
    auto l = dm->RetornarListaOperacoesDoCliente(*s, {1, 2});
    EXPECT_TRUE(l && l->GetCount() == 1);
    return s;
  }
  // Messages of a bridge topic within the time, as JSON bodies.
  std::vector<nlohmann::json> Ponte(const std::string& topico, const std::string& funcao, size_t quantos,
                                    std::chrono::milliseconds limite = 10s) {
    std::vector<nlohmann::json> r;
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (r.size() < quantos && std::chrono::steady_clock::now() < fim)
      if (auto q = ponte.at(topico)->Receber(100ms); q && q->Cabecalho("Funcao") == funcao)
        r.push_back(nlohmann::json::parse(q->Corpo));
    return r;
  }
  // Counts occurrences across the test's logs, which only grow while it runs. Tests that expect a
  // new line therefore take the count beforehand and compare against it.
  size_t Contar(const std::string& trecho) {
    const std::string t = teste_dbc::TodosOsLogs(pasta);
    size_t n = 0;
    for (size_t p = t.find(trecho); p != std::string::npos; p = t.find(trecho, p + 1)) ++n;
    return n;
  }
  // Doubled braces are literal braces for fmt. The body is one element, which callers join with
  // commas inside a "Lista" array.
  static std::string Posicao(int veiculo, int avl) {
    return fmt::format(R"({{"CodigoVeiculo":{},"CodigoAVL":{},"DataHora":{},"Latitude":-23500000}})", veiculo, avl,
                       kData);
  }
  // The notice carries Prioridade 1 and no description, yet the clients are expected to show
  // "PANICO p3": both come from the server's own data about the event, not from the message.
  static std::string Alarme(int codigo, int veiculo, int avl, int operacao, int empresa, int nivel) {
    return fmt::format(R"({{"CodigoAlarmeVeiculo":{},"CodigoVeiculo":{},"CodigoDispositivo":{},"CodigoOperacao":{},)"
                       R"("CodigoEmpresa":{},"NivelAcesso":{},"CodigoAlarmeEvento":7,"Prioridade":1,"DataHora":{}}})",
                       codigo, veiculo, avl, operacao, empresa, nivel, kData);
  }

  static constexpr double kData = 46000.5;
  static inline teste::BrokerPrivado* broker = nullptr;
  // Declared before dm, which is built on its Io(), so that the loop is destroyed after the
  // server.
  teste::LacoPrincipal laco;
  std::filesystem::path pasta;
  std::string texto;
  std::map<std::string, std::unique_ptr<ClienteStomp>> ponte;
  std::unique_ptr<ClienteStomp> remetente;
  std::unique_ptr<TdmPrincipal> dm;
  std::unique_ptr<Cliente> um, umNivel2, dois;
};

// Two identical positions travel in one batch: neither is dropped as a duplicate, so the session
// gets two events, while the bridge gets one message with two elements.
TEST_F(Notificadores, PosicoesSoParaAsSessoesDaEmpresaEUmaVezNaPonte) {
  Enviar("InformarNovosPeriodicos", "{\"Lista\":[" + Posicao(10, 100) + "," + Posicao(10, 100) + "]}");
  ASSERT_TRUE(teste::Esperar([&] { return um->eventos.Quantos(um->eventos.periodicos) == 2; }));
  const auto ponteMsgs = Ponte("Periodicos", "AtualizarPosicaoVeiculos", 2, 3s);
  ASSERT_EQ(ponteMsgs.size(), 1u);
  const auto& lista = ponteMsgs[0].at("Mensagem");
  ASSERT_EQ(lista.size(), 2u);
  // The date arrives as a number and leaves for the bridge as formatted text.
  EXPECT_EQ(lista[0].at("DataHora"), plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", kData));
  EXPECT_EQ(lista[0].at("CodigoVeiculo"), 10);
  EXPECT_EQ(um->eventos.periodicos, (std::vector<std::string>{"10/100", "10/100"}));
  EXPECT_EQ(umNivel2->eventos.Quantos(umNivel2->eventos.periodicos), 2u);  // positions know no level
  // The wait of up to 3 s on the bridge has already passed here, giving a misdirected event time
  // to show up before the zero is checked.
  EXPECT_EQ(dois->eventos.Quantos(dois->eventos.periodicos), 0u);

  // A position that no session holds: one log line, and the server goes on.
  const size_t antes = Contar("sem sess");
  Enviar("InformarNovosPeriodicos", "{\"Lista\":[" + Posicao(77, 770) + "]}");
  EXPECT_TRUE(teste::Esperar([&] { return Contar("sem sess") == antes + 1; }));
  // A position that company 2 does hold follows the ownerless one: its arrival shows that
  // processing went on, and the unchanged log count that it was not reported too.
  Enviar("InformarNovosPeriodicos", "{\"Lista\":[" + Posicao(20, 200) + "]}");
  EXPECT_TRUE(teste::Esperar([&] { return dois->eventos.Quantos(dois->eventos.periodicos) == 1; }));
  EXPECT_EQ(Contar("sem sess"), antes + 1);
}

TEST_F(Notificadores, VeiculoDeDoisDispositivosRecarregadoChegaAsSessoesDeAmbos) {
  auto c = dm->CarregadorOperacoes();
  // Read before the reload is requested; read afterwards, a quick pass might already be counted
  // and the wait would never end.
  const auto antes = c->Passagens();
  teste_dbc::Executar(texto, "UPDATE VEICULOS SET DESCRICAO = 'DEZ NOVO' WHERE CODIGO = 10");
  dm->RecarregarVeiculos(10);
  ASSERT_TRUE(teste::Esperar([&] { return c->Passagens() > antes; }));
  // A session that asks for its operations after the reload.
  Cliente novo(dm->PortaServidor());
  Entrar(novo, "novo", 1, 0);
  Enviar("InformarNovosPeriodicos", "{\"Lista\":[" + Posicao(10, 100) + "," + Posicao(10, 101) + "]}");
  ASSERT_TRUE(teste::Esperar([&] { return novo.eventos.Quantos(novo.eventos.periodicos) == 2; }));
  EXPECT_EQ(novo.eventos.periodicos, (std::vector<std::string>{"10/100", "10/101"}));
  // This session asked for its operations before the reload, so it checks that existing
  // entitlements survive the pass, for devices 100 and 101 alike.
  EXPECT_TRUE(teste::Esperar([&] { return um->eventos.Quantos(um->eventos.periodicos) == 2; }));
}

TEST_F(Notificadores, StatusEMensagensSoAQuemTemOVeiculo) {
  Enviar("InformarNovoStatusVeiculo", R"({"Lista":[{"CodigoVeiculo":20,"CodigoAVL":200,"Conectado":"F","Ignicao":"F"},)"
                                      R"({"CodigoVeiculo":99,"CodigoAVL":990,"Conectado":"T"}]})");
  ASSERT_TRUE(teste::Esperar([&] { return dois->eventos.Quantos(dois->eventos.status) == 1; }));
  // Vehicle 99 is nobody's; the whole list goes to the bridge all the same.
  const auto p = Ponte("Status", "AtualizarStatusVeiculos", 1);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].at("Mensagem").size(), 2u);
  Enviar("InformarNovasMensagens", R"({"Lista":[{"Codigo":1,"CodigoVeiculo":10,"Mensagem":"oi"}]})");
  ASSERT_TRUE(teste::Esperar([&] { return um->eventos.Quantos(um->eventos.mensagens) == 1; }));
  EXPECT_TRUE(teste::Esperar([&] { return umNivel2->eventos.Quantos(umNivel2->eventos.mensagens) == 1; }));
  EXPECT_EQ(um->eventos.Quantos(um->eventos.status), 0u);
  EXPECT_EQ(dois->eventos.Quantos(dois->eventos.mensagens), 0u);
  // The loader keeps the new status: a session asking now reads it.
  auto s = dm->ServidorRemoto()->Sessoes().Procurar(dois->canal.ClientId(), false);
  // Asking again makes the session take the loader's present data. The value's key joins vehicle
  // and device, here 20 and 200, and must show the "F" sent above.
  dm->RetornarListaOperacoesDoCliente(*s, {2});
  EXPECT_EQ(s->Valor("AVL_20_200").Texto(), "F");
}

TEST_F(Notificadores, DoisAlarmesDoMesmoVeiculoUmGrupoParaQuemONivelAdmite) {
  // Level 1 alarms: company 1's level-0 session receives them, its level-2 session does not,
  // company 2's session does not.
  Enviar("InformarNovosAlarmes",
         "{\"Lista\":[" + Alarme(501, 10, 100, 1, 1, 1) + "," + Alarme(502, 10, 100, 1, 1, 1) + "]}");
  ASSERT_TRUE(teste::Esperar([&] { return um->eventos.Quantos(um->eventos.alarmes) == 1; }));
  EXPECT_EQ(um->eventos.alarmes[0], "10/100/1 novos=2 fin=0 [501 010 PANICO p3 A] [502 010 PANICO p3 A];");
  const auto p = Ponte("Alarmes", "AtualizarAlarmes", 2, 3s);
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0].at("Mensagem").size(), 1u);
  EXPECT_EQ(p[0].at("Mensagem")[0].at("Alarmes_Novos"), 2);
  EXPECT_EQ(umNivel2->eventos.Quantos(umNivel2->eventos.alarmes), 0u);
  EXPECT_EQ(dois->eventos.Quantos(dois->eventos.alarmes), 0u);
  // A finished alarm: the groups with the count, nothing to the bridge.
  dm->AvisarAlarmeFinalizado(*[] {
    auto l = std::make_unique<ServidorDataBase_Intf::ListaAvisoNovosAlarmes>();
    auto& a = l->Add();
    a.CodigoVeiculo = 10;
    a.CodigoDispositivo = 100;
    a.CodigoOperacao = 1;
    a.CodigoEmpresa = 1;
    a.NivelAcesso = 2;
    return l;
  }());
  ASSERT_TRUE(teste::Esperar([&] { return umNivel2->eventos.Quantos(umNivel2->eventos.alarmes) == 1; }));
  EXPECT_EQ(umNivel2->eventos.alarmes[0], "10/100/1 novos=0 fin=1;");
  EXPECT_TRUE(Ponte("Alarmes", "AtualizarAlarmes", 1, 2s).empty());
}

TEST_F(Notificadores, AlarmeDePassagemQueFalhouNaoSePerde) {
  // The alarm worker's connection is taken by a first alarm; then every attachment but ours is
  // cut, so the next pass fails on its database reads.
  Enviar("InformarNovosAlarmes", "{\"Lista\":[" + Alarme(601, 10, 100, 1, 1, 1) + "]}");
  ASSERT_TRUE(teste::Esperar([&] { return um->eventos.Quantos(um->eventos.alarmes) == 1; }));
  // Taken before the connections are cut, so that a failure logged in between is not missed by the
  // comparison below.
  const size_t falhas = Contar("TProcessarAlarmes.Processar -> ");
  teste_dbc::Executar(texto, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
  Enviar("InformarNovosAlarmes", "{\"Lista\":[" + Alarme(602, 10, 100, 1, 1, 1) + "]}");
  ASSERT_TRUE(teste::Esperar([&] { return um->eventos.Quantos(um->eventos.alarmes) == 2; }, 20s));
  // Without this check the test would also pass if the cut had not disturbed the worker. The next
  // one shows that the retry delivers 602 alone, with 601 not repeated.
  EXPECT_GT(Contar("TProcessarAlarmes.Processar -> "), falhas);  // it did fail once
  EXPECT_EQ(um->eventos.alarmes[1], "10/100/1 novos=1 fin=0 [602 010 PANICO p3 A];");
}

// Last: it stops the suite's broker (and starts it again).
TEST_F(Notificadores, BrokerForaAsSessoesContinuamServidas) {
  broker->Parar();
  // Waits until the server has noticed the loss, so that what follows runs in its disconnected
  // state.
  ASSERT_TRUE(teste::Esperar([&] { return !dm->Gerente().GerenciamentoIniciado(); }, 30s));
  TipoGeoReferenciamento_Intf::ListaPontoPeriodico pos;
  auto& p = pos.Add();
  p.CodigoVeiculo = 10;
  p.CodigoAVL = 101;
  // With no broker to carry them, the position and the alarm are handed to the server by direct
  // calls. They belong to different companies, so both um and dois must be served.
  dm->InformarNovosPeriodicos(pos);
  ServidorDataBase_Intf::ListaAvisoNovosAlarmes al;
  auto& a = al.Add();
  a.CodigoVeiculo = 20;
  a.CodigoDispositivo = 200;
  a.CodigoOperacao = 2;
  a.CodigoEmpresa = 2;
  a.CodigoAlarmeEvento = 7;
  a.CodigoAlarmeVeiculo = 701;
  dm->AvisarNovoAlarme(al);
  EXPECT_TRUE(teste::Esperar([&] { return um->eventos.Quantos(um->eventos.periodicos) == 1; }));
  EXPECT_TRUE(teste::Esperar([&] { return dois->eventos.Quantos(dois->eventos.alarmes) == 1; }));
  // The log shows that publishing was attempted and failed, and the events above that this failure
  // did not keep the alarm from its session.
  EXPECT_GT(Contar("Envio Alarme ActiveMQ falhou"), 0u);
  broker->Iniciar();
}

}  // namespace
