// The command road of the application server on a real database (embedded, made from the
// schema), a real remote-call server on loopback TCP (the asking session's events) and a private
// ActiveMQ ("ReceberComandos" as a device server sees it). The clock is the test's: the list
// time-out, the real-time stop and the command time-outs pass without sleeping.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "contrato/ServidorDataBase_Invk.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/eventos.h"
#include "plataforma/remoto/servidor.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbclient/comandos/uProcessarComandos.h"
#include "servidores/dbclient/comandos/uProcessarPrepararComandos.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/tls.h"
#include "tests/servidores/dbclient/suporte_dbclient.h"

using namespace dbclient;
using namespace plataforma::bd;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using TipoGeoReferenciamento_Intf::ListaComandoDispositivo;
using TipoGeoReferenciamento_Intf::ListaStatusComando;
using TipoGeoReferenciamento_Intf::TComandoDispositivo;

namespace {

constexpr double kSeg = 1.0 / 86400.0;
constexpr double kMin = 60 * kSeg;

struct TServiceLoginVazio : ServidorDataBase_Intf::TServiceLogin_Base {};

// One private broker for the whole run: a device server's topic is watched there.
teste::BrokerPrivado& Broker() {
  static teste::BrokerPrivado b("dbc_comandos");
  return b;
}

// What a device server receives on its topic.
class OuvinteFila {
public:
  explicit OuvinteFila(const std::string& topico) {
    auto cred = Broker().Credenciais();
    cliente_.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
    cliente_.Inscrever(topico, 5s);
    thread_ = std::jthread([this](std::stop_token t) {
      while (!t.stop_requested()) {
        auto q = cliente_.Receber(100ms);
        if (!q || q->Comando != "MESSAGE") continue;
        std::lock_guard g(m_);
        mensagens_.push_back({q->Cabecalho("Funcao"), Json::parse(q->Corpo, nullptr, false)});
      }
    });
  }
  std::vector<std::pair<std::string, Json>> Mensagens() {
    std::lock_guard g(m_);
    return mensagens_;
  }
  // Codes of the commands of every "ReceberComandos", in arrival order.
  std::vector<std::vector<int64_t>> Comandos() {
    std::vector<std::vector<int64_t>> r;
    for (auto& [f, j] : Mensagens()) {
      if (f != "ReceberComandos") continue;
      std::vector<int64_t> c;
      for (auto& k : j["Comandos"]) c.push_back(k["Codigo"].get<int64_t>());
      r.push_back(c);
    }
    return r;
  }

private:
  plataforma::stomp::ClienteStomp cliente_;
  std::mutex m_;
  std::vector<std::pair<std::string, Json>> mensagens_;
  std::jthread thread_;
};

// A desktop client: its session on the server and the command events it got.
struct Cliente : teste_dbc::EventosIgnorados {
  explicit Cliente(uint16_t porta)
      : canal({.Host = "127.0.0.1", .Porta = porta, .TempoLimite = 10s, .Tls = teste::TlsTeste()}), receptor(canal) {
    ServidorDataBase_Intf::TServiceLogin_Proxy login(canal);
    try {
      login.TimeOutSessao();  // opens the session (the login service is not here: it answers an error)
    } catch (...) {
    }
    ServidorDataBase_Intf::TEventosRastreamento_Invoker::Registrar(receptor, *this);
    receptor.Ativar();
  }
  std::vector<std::pair<int, ServidorDataBase_Intf::StatusPendencia>> Pendencias() {
    std::lock_guard g(m);
    return pendencias;
  }
  void AoAtualizarComandos(const ServidorDataBase_Intf::ListaNovasPendencias* l) override {
    std::lock_guard g(m);
    for (int32_t i = 0; l && i < l->GetCount(); ++i) pendencias.emplace_back((*l)[i]->Codigo, (*l)[i]->Status);
  }

  remoto::Canal canal;
  remoto::ReceptorEventos receptor;
  std::mutex m;
  std::vector<std::pair<int, ServidorDataBase_Intf::StatusPendencia>> pendencias;
};

class RotaComandos : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbc_comandos");
    plataforma::config::DefinirPastaPrograma(pasta);
    const auto arquivo = teste::NovoBancoEmbarcado("dbc_comandos");
    params = ParametrosDeTextoConexao(LerTextoConexao(teste::TextoConexaoEmbarcado(arquivo)));
    TPoolConexoes::Opcoes po;
    po.Parametros = params;
    po.Maximo = 8;
    pool = std::make_unique<TPoolConexoes>(std::move(po));
    Executar("INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (1, 'QUOREL', '10', 'F')");
    Executar(
        "INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, APAGADO, INATIVO, IDENTIFICADOR) "
        "VALUES (2, 1, 'AVL', 'F', 'F', '00')");
    Executar(
        "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (8, 'A0000001', 2, 'F')");
    Executar("INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, APAGADO) VALUES (3, 'CAMINHAO', 'ABC1234', 'F')");
    Executar(
        "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
        "VALUES (1, 3, 8, 'F', 0)");
    Executar(
        "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, RESPOSTACOMANDO, "
        "TIMEOUT_RECONEXAO, INATIVO, APAGADO) VALUES (40, 2, '77', 'ITR', NULL, 'F', 'F')");
    Executar(
        "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, RESPOSTACOMANDO, "
        "TIMEOUT_RECONEXAO, INATIVO, APAGADO) VALUES (41, 2, '78', 'TTR', '00:05', 'F', 'F')");
    Executar(
        "INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, VALORFIXO, POSICAO, ESCALA, "
        "ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, INATIVO, APAGADO) VALUES (1, 40, '5', 2, '1:1', 'P', 1, 'N', 'F', 'F')");
    Executar(
        "INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, VALORFIXO, POSICAO, ESCALA, "
        "ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, INATIVO, APAGADO) VALUES (2, 40, '9', 1, '1:1', 'P', 2, 'N', 'F', 'F')");

    remoto::ConfigServidor cs;
    cs.Trabalhadores = 2;
    cs.TempoSessao = 0ms;
    cs.Tls = teste::TlsServidorTeste();
    servidor = std::make_unique<remoto::Servidor>(std::move(cs));
    ServidorDataBase_Intf::TServiceLogin_Invoker::Registrar(*servidor,
                                                            [] { return std::make_shared<TServiceLoginVazio>(); });
    servidor->Iniciar();

    std::string passo;
    for (auto [l, p] : {std::pair{&log, "log_"}, {&logComandos, "logComandos_"}, {&logConexoes, "logConexoes_"}}) {
      *l = CriarLogger("Logs/DBClient/", p, passo);
      (*l)->SetLogLevel(stDebug);
    }
    relogio = 46000.5;  // 2025-12-09 12:00
    opcoes.Relogio = [this] { return relogio.load(); };
    opcoes.ObterConexao = [this] {
      if (bancoFora) throw EBancoDados("banco fora do ar (teste)", 0, 335544721L);  // isc_network_error
      if (aoObterConexao) aoObterConexao();
      return pool->Obter();
    };
    opcoes.Servidor = [this] { return servidor.get(); };
    opcoes.NumeroComandos = [this] { return numeroComandos.load(); };
    opcoes.Log = log.get();
    opcoes.LogComandos = logComandos.get();
    opcoes.logConexoes = logConexoes.get();
    opcoes.ArquivoConfiguracao = pasta / "PonteCliente.dat";
    opcoes.Intervalo = 20ms;
  }
  void TearDown() override {
    rota.reset();
    gerente.reset();
    if (servidor) servidor->Parar();
  }

  // With a broker link: what is sent reaches the private broker.
  void ComBroker() {
    auto cred = Broker().Credenciais();
    TConfigServidoresStomp cfg;
    cfg.Ip = "127.0.0.1";
    cfg.Porta = Broker().Porta();
    cfg.Login = cred.login;
    cfg.Senha = cred.senha;
    cfg.Aplicacao = "DBClient";
    cfg.IdentificadorDestinatario = "DBClientTeste";
    cfg.TempoEspera = 60000;
    cfg.LogEscritor = logConexoes.get();
    cfg.LogLeitor = logConexoes.get();
    gerente = std::make_unique<TGerenteComunicacao>();
    gerente->IniciarGerenciamentoEscrita(cfg);
    opcoes.Canal = [this] { return &gerente->Canal(); };
  }
  void Iniciar() {
    rota = std::make_unique<TRotaComandos>(opcoes);
    rota->Iniciar();
    // the start-up reading of the open commands is done
    ASSERT_TRUE(teste::Esperar([&] { return !Despacho().LeituraBanco(); }));
  }
  TProcessarComandos& Despacho() { return *rota->ThreadComandos(); }
  // Two whole dispatch passes after now (the first may have begun before the change).
  void DuasPassagens() {
    const auto p0 = Despacho().Passagens();
    ASSERT_TRUE(teste::Esperar([&] { return Despacho().Passagens() >= p0 + 2; }));
  }
  void Em(double t) {
    relogio = t;
    DuasPassagens();
  }

  void Executar(const std::string& sql) {
    TBancoDados b(params);
    TTransacao t(b);
    TComando c(t, sql);
    c.Executar();
    t.Commit();
  }
  struct Linha {
    int64_t Codigo;
    std::string Status, StatusCliente, Resultado, Descricao, RespostaComando, Parametros, Mensagem;
    std::optional<int> Usuario;
  };
  std::vector<Linha> Linhas() {
    TBancoDados b(params);
    TTransacao t(b);
    TComando q(
        t,
        "SELECT CODIGO, STATUS, STATUS_CLIENTE, RESULTADO, DESCRICAO, RESPOSTACOMANDO, PARAMETROS, CODIGOUSUARIO, "
        "MENSAGEM FROM COMANDOS_DISPOSITIVOS ORDER BY CODIGO");
    q.Executar();
    std::vector<Linha> r;
    auto tx = [&](const char* c) { return q.Campo(c).IsNull() ? std::string() : q.Campo(c).AsString(); };
    while (q.Proximo()) {
      Linha l{q.Campo("CODIGO").AsInt64(), tx("STATUS"),     tx("STATUS_CLIENTE"), tx("RESULTADO"), tx("DESCRICAO"),
              tx("RESPOSTACOMANDO"),       tx("PARAMETROS"), tx("MENSAGEM"),       std::nullopt};
      if (!q.Campo("CODIGOUSUARIO").IsNull()) l.Usuario = q.Campo("CODIGOUSUARIO").AsInteger();
      r.push_back(l);
    }
    t.Commit();
    return r;
  }
  std::optional<Linha> Linha_(int64_t codigo) {
    for (auto& l : Linhas())
      if (l.Codigo == codigo) return l;
    return std::nullopt;
  }
  std::optional<TProcessarComandos::TSituacao> EmVoo(int64_t codigo) {
    for (auto& s : Despacho().Situacao())
      if (s.Codigo == codigo) return s;
    return std::nullopt;
  }
  std::string Status(int64_t codigo) {
    auto s = EmVoo(codigo);
    return s ? s->Status : "<fora>";
  }
  std::string LerLogs() { return teste_dbc::TodosOsLogs(pasta); }
  static size_t Contar(const std::string& texto, const std::string& trecho) {
    size_t n = 0;
    for (size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
  }

  static std::unique_ptr<TComandoDispositivo> Comando(const std::string& resposta, int usuario = 0,
                                                      const std::string& serie = "A0000001",
                                                      const std::string& dispositivo = "00") {
    auto p = std::make_unique<TComandoDispositivo>();
    auto& k = *p;
    k.CodigoDispositivo = 8;
    k.CodigoAVL = 8;
    k.CodigoVeiculo = 3;
    k.CodigoUsuario = usuario;
    k.Descricao = "Comando " + resposta;
    k.IdentificadorComando = "12";
    k.IdentificadorDispositivo = dispositivo;
    k.IdentificadorTecnologia = "10";
    k.NumeroSerie = serie;
    k.Parametros = "TimeOut=00:05";
    k.RespostaComando = resposta;
    return p;
  }
  void Enviar(const remoto::Sessao* s, std::initializer_list<const TComandoDispositivo*> cs) {
    ListaComandoDispositivo l;
    for (auto* c : cs) l.Add().Assign(*c);
    rota->EnviarComandosDispositivos(s, l);
  }
  std::shared_ptr<remoto::Sessao> Sessao(const std::string& id, int usuario) {
    auto s = servidor->Sessoes().ProcurarOuCriar(id);
    s->DefinirValor("CODIGOUSUARIO", contrato::Variant(int32_t{usuario}));
    return s;
  }

  std::filesystem::path pasta;
  ParametrosConexao params;
  std::unique_ptr<TPoolConexoes> pool;
  std::unique_ptr<remoto::Servidor> servidor;
  std::unique_ptr<TNorvaleLogger> log, logComandos, logConexoes;
  std::atomic<double> relogio{0};
  std::atomic<bool> bancoFora{false};
  std::function<void()> aoObterConexao;
  std::atomic<int> numeroComandos{15};
  std::unique_ptr<TGerenteComunicacao> gerente;
  TOpcoesComandos opcoes;
  std::unique_ptr<TRotaComandos> rota;
};

// ---- preparation ------------------------------------------------------------------------------

TEST_F(RotaComandos, PreparacaoGravaPendentesComOUsuarioDaSessao) {
  Iniciar();
  auto s = Sessao("sessao-12", 12);
  auto a = Comando("AAA", 57);  // the client names user 57: the session's user is stored
  auto b = Comando("BBB", 57);
  b->PacoteDados = "3/9";
  b->InformacaoAdicional = "plano";
  auto dup = Comando("AAA");  // same unit, device and response type: a duplicate
  auto din1 = Comando("DIN");
  auto din2 = Comando("DIN");
  Enviar(s.get(), {a.get(), b.get(), dup.get(), din1.get(), din2.get()});
  auto semSessao = Comando("CCC", 0, "A0000002");
  auto sistema = Comando("DDD", 100, "A0000002");
  sistema->Status = "C";
  Enviar(nullptr, {semSessao.get(), sistema.get()});
  ASSERT_TRUE(teste::Esperar([&] { return Linhas().size() == 6; }));
  std::map<std::string, std::vector<Linha>> porTipo;
  for (auto& l : Linhas()) porTipo[l.RespostaComando].push_back(l);
  ASSERT_EQ(porTipo["AAA"].size(), 1u);
  EXPECT_EQ(porTipo["AAA"][0].Usuario, 12);
  EXPECT_EQ(porTipo["AAA"][0].Descricao, "Comando AAA | 12");
  EXPECT_EQ(porTipo["AAA"][0].Status, "P");
  EXPECT_EQ(porTipo["DIN"].size(), 2u);
  EXPECT_EQ(porTipo["CCC"][0].Usuario, std::nullopt);
  EXPECT_EQ(porTipo["CCC"][0].Descricao, "Comando CCC | 0");
  EXPECT_EQ(porTipo["DDD"][0].Usuario, 100);
  EXPECT_EQ(porTipo["DDD"][0].Status, "C");
  {
    TBancoDados bd(params);
    TTransacao t(bd);
    TComando q(t,
               "SELECT C.PACOTES_RECEBIDOS, P.PARAMETROS FROM COMANDOS_DISPOSITIVOS C JOIN COMANDOS_PLANOVIAGEM P "
               "ON P.CODIGOCOMANDODISPOSITIVO = C.CODIGO");
    q.Executar();
    ASSERT_TRUE(q.Proximo());
    EXPECT_EQ(q.Campo("PACOTES_RECEBIDOS").AsString(), "3/9");
    EXPECT_EQ(q.Campo("PARAMETROS").AsString(), "plano");
    EXPECT_FALSE(q.Proximo());  // only the command with a payload has a plan row
    t.Commit();
  }
  // every prepared command is in flight with its session
  ASSERT_TRUE(teste::Esperar([&] { return Despacho().QuantidadeComandos() == 6; }));
  for (auto& v : Despacho().Situacao()) {
    if (Linha_(v.Codigo)->RespostaComando == "AAA") {
      EXPECT_EQ(v.IdSessao, "sessao-12");
    }
  }
  EXPECT_NE(LerLogs().find("Novo Comando Descartado por estar DUPLICADO"), std::string::npos);
}

TEST_F(RotaComandos, CapacidadeSegueOUsuarioDaSessaoNaoODoCliente) {
  numeroComandos = 0;  // the list counts as full
  Iniciar();
  auto anonimo = Sessao("sessao-sistema", 0);
  // user 57 from the client would pass the capacity rule; the session's user 0 does not
  Enviar(anonimo.get(), {Comando("AAA", 57).get()});
  // without a session the named user stands: 57 is not subject to the rule, 100 is
  Enviar(nullptr, {Comando("BBB", 57, "A0000002").get(), Comando("CCC", 100, "A0000003").get()});
  ASSERT_TRUE(teste::Esperar([&] { return Linhas().size() == 1; }));
  ASSERT_TRUE(teste::Esperar([&] { return Contar(LerLogs(), "por EXCESSO de comando") == 2; }));
  EXPECT_EQ(Linhas().size(), 1u);
  EXPECT_EQ(Linhas()[0].RespostaComando, "BBB");
  EXPECT_EQ(Linhas()[0].Usuario, 57);
}

// A real-time request that arrives while a pass is under way is taken by the next one.
TEST_F(RotaComandos, PedidoTempoRealDuranteUmaPassagemEsperaAProxima) {
  std::atomic<bool> armado{false};
  aoObterConexao = [&] {
    // the preparation takes its connection after it emptied its queues
    if (armado.exchange(false)) rota->AdicionarPedidoTempoReal(3, true);
  };
  Iniciar();
  armado = true;
  Enviar(nullptr, {Comando("AAA", 0, "A0000009").get()});
  ASSERT_TRUE(teste::Esperar([&] {
    for (auto& l : Linhas())
      if (l.RespostaComando == "ITR") return true;
    return false;
  })) << "the request made during the pass was lost";
  for (auto& l : Linhas())
    if (l.RespostaComando == "ITR") {
      EXPECT_EQ(l.Descricao, "Tempo Real Web - Inicio | 0");
      // null time-out: 23:59; two parameters in their position order
      EXPECT_EQ(l.Parametros,
                "TimeOut=23:59\rTotalParametros=2\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=2\rTIPO_CAMPO=N\rVALOR=9"
                "\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\rTIPO_CAMPO=N\rVALOR=5");
    }
}

TEST_F(RotaComandos, TempoLimiteQueNaoEHoraDaUmaLinhaDeLog) {
  Executar("UPDATE DISPOSITIVOS_COMANDOS SET TIMEOUT_RECONEXAO = 'xx:yy' WHERE CODIGO = 40");
  Iniciar();
  rota->AdicionarPedidoTempoReal(3, true);
  ASSERT_TRUE(teste::Esperar([&] { return LerLogs().find("'xx:yy' is not a valid time") != std::string::npos; }));
  // the road carries on: a later command is prepared
  Enviar(nullptr, {Comando("AAA").get()});
  ASSERT_TRUE(teste::Esperar([&] { return Linhas().size() == 1; }));
  EXPECT_EQ(Linhas()[0].RespostaComando, "AAA");
  EXPECT_EQ(Contar(LerLogs(), "is not a valid time"), 1u);
}

// ---- dispatch and status, on the broker ---------------------------------------------------------

TEST_F(RotaComandos, DoisComandosUmEnvioOXTerminaOSegundoSegueEOEventoSoParaQuemPediu) {
  ComBroker();
  OuvinteFila avl("/topic/norvale.AvlQuorel");
  Iniciar();
  Cliente quemPediu(servidor->Porta()), outro(servidor->Porta());
  auto s = servidor->Sessoes().Procurar(quemPediu.canal.ClientId(), false);
  ASSERT_TRUE(s);
  s->DefinirValor("CODIGOUSUARIO", contrato::Variant(int32_t{12}));
  auto so = servidor->Sessoes().Procurar(outro.canal.ClientId(), false);
  ASSERT_TRUE(so);
  so->DefinirValor("CODIGOUSUARIO", contrato::Variant(int32_t{13}));

  Enviar(s.get(), {Comando("AAA").get(), Comando("BBB").get()});
  ASSERT_TRUE(teste::Esperar([&] { return Linhas().size() == 2; }));
  const int64_t primeiro = Linhas()[0].Codigo, segundo = Linhas()[1].Codigo;
  for (auto& l : Linhas()) EXPECT_EQ(l.Status, "P");
  ASSERT_TRUE(teste::Esperar([&] { return avl.Comandos().size() == 1; }));
  DuasPassagens();
  ASSERT_EQ(avl.Comandos().size(), 1u);  // one command per unit at a time
  EXPECT_EQ(avl.Comandos()[0], std::vector<int64_t>{primeiro});
  EXPECT_EQ(Status(primeiro), "C");
  EXPECT_EQ(Status(segundo), "P");

  rota->AtualizarStatusCliente(primeiro, "X", "10", "00", "A0000001");
  ASSERT_TRUE(teste::Esperar([&] { return Linha_(primeiro)->Status == "F"; }));
  EXPECT_EQ(Linha_(primeiro)->StatusCliente, "O");
  ASSERT_TRUE(teste::Esperar([&] { return avl.Comandos().size() == 2; }));
  EXPECT_EQ(avl.Comandos()[1], std::vector<int64_t>{segundo});
  ASSERT_TRUE(teste::Esperar([&] { return !EmVoo(primeiro); }));  // the time-out pass takes it out

  ASSERT_TRUE(teste::Esperar([&] { return !quemPediu.Pendencias().empty(); }));
  EXPECT_EQ(quemPediu.Pendencias()[0],
            std::pair(static_cast<int>(primeiro), ServidorDataBase_Intf::StatusPendencia_spExecutado));
  // the other session saw nothing (a later event to the asking one comes after anything stray)
  rota->AtualizarStatusCliente(segundo, "E", "10", "00", "A0000001");
  ASSERT_TRUE(teste::Esperar([&] { return quemPediu.Pendencias().size() == 2; }));
  EXPECT_EQ(quemPediu.Pendencias()[1].second, ServidorDataBase_Intf::StatusPendencia_spExecutando);
  EXPECT_TRUE(outro.Pendencias().empty());
}

// A device server that could not deliver a command (its unit away, or silent) reports "X" with a
// time to try again: the command did not reach the unit, so it is not finished. It waits ("A"),
// holds the unit's next command behind it, and goes out again as soon as the unit logs in, or
// after the list time-out. A plain "X" and a real-time start keep being taken as executed.
TEST_F(RotaComandos, XComTempoDeNovaTentativaEsperaAUnidadeEVoltaNoLogin) {
  opcoes.PausaPrimeiroLogin = 1ms;
  ComBroker();
  OuvinteFila avl("/topic/norvale.AvlQuorel");
  Iniciar();
  Cliente quemPediu(servidor->Porta());
  auto sessao = servidor->Sessoes().Procurar(quemPediu.canal.ClientId(), false);
  ASSERT_TRUE(sessao);
  sessao->DefinirValor("CODIGOUSUARIO", contrato::Variant(int32_t{12}));
  struct TCaso {
    const char* nome;
    const char* resposta;
    double reconexao;  // minutes from now; 0: none
    bool espera;
  };
  const TCaso casos[] = {
      {"unit away", "AAA", 2, true},
      {"plain X", "AAA", 0, false},
      {"real-time start", "ITR", 2, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const size_t enviados = avl.Comandos().size(), eventos = quemPediu.Pendencias().size(), linhas = Linhas().size();
    Enviar(sessao.get(), {Comando(c.resposta, 12, "A0000001").get(), Comando("BBB", 12, "A0000001").get()});
    ASSERT_TRUE(teste::Esperar([&] { return Linhas().size() == linhas + 2 && avl.Comandos().size() > enviados; }));
    const int64_t primeiro = Linhas()[linhas].Codigo, segundo = Linhas()[linhas + 1].Codigo;
    ASSERT_EQ(avl.Comandos()[enviados], std::vector<int64_t>{primeiro});
    rota->AtualizarStatusCliente(primeiro, "X", "10", "00", "A0000001",
                                 c.reconexao == 0 ? 0 : relogio + c.reconexao * kMin);
    ASSERT_TRUE(teste::Esperar([&] { return quemPediu.Pendencias().size() > eventos; }));
    const auto evento = quemPediu.Pendencias()[eventos];
    EXPECT_EQ(evento.first, static_cast<int>(primeiro));
    if (c.espera) {
      EXPECT_EQ(evento.second, ServidorDataBase_Intf::StatusPendencia_spAguardando);
      EXPECT_EQ(Status(primeiro), "A");
      DuasPassagens();
      EXPECT_EQ(Linha_(primeiro)->Status, "P") << "finished while it never reached the unit";
      EXPECT_EQ(Status(segundo), "P") << "the unit's next command went before the one it waits for";
      EXPECT_EQ(avl.Comandos().size(), enviados + 1);
      // The unit back: the command goes out again at once, the list time-out still far.
      ServidorDataBase_Intf::ListaStatusVeiculo logins;
      auto& v = logins.Add();
      v.NumeroSerie = "A0000001";
      v.Tecnologia = "10";
      v.Conectado = "T";
      rota->ProcessarLoginAVL(logins);
      ASSERT_TRUE(teste::Esperar([&] { return avl.Comandos().size() == enviados + 2; }));
      EXPECT_EQ(avl.Comandos()[enviados + 1], std::vector<int64_t>{primeiro});
      rota->AtualizarStatusCliente(primeiro, "X", "10", "00", "A0000001");
    } else {
      EXPECT_NE(evento.second, ServidorDataBase_Intf::StatusPendencia_spAguardando);
      EXPECT_NE(Status(primeiro), "A");
    }
    if (c.resposta != std::string("ITR")) {
      ASSERT_TRUE(teste::Esperar([&] { return Linha_(primeiro)->Status == "F"; }));
      ASSERT_TRUE(teste::Esperar(
          [&] { return !avl.Comandos().empty() && avl.Comandos().back() == std::vector<int64_t>{segundo}; }));
    }
    // Nothing left for the next case.
    rota->CancelarComandos({primeiro, segundo});
    ASSERT_TRUE(teste::Esperar([&] { return !EmVoo(primeiro) && !EmVoo(segundo); }));
  }
}

TEST_F(RotaComandos, SemRespostaVoltaAPendenteEESentDeNovoApos55s) {
  ComBroker();
  OuvinteFila avl("/topic/norvale.AvlQuorel");
  Iniciar();
  Enviar(nullptr, {Comando("AAA").get()});
  ASSERT_TRUE(teste::Esperar([&] { return avl.Comandos().size() == 1; }));
  const int64_t codigo = avl.Comandos()[0][0];
  const double t0 = relogio;
  Em(t0 + 54 * kSeg);
  EXPECT_EQ(Status(codigo), "C");
  EXPECT_EQ(avl.Comandos().size(), 1u);
  relogio = t0 + 56 * kSeg;
  ASSERT_TRUE(teste::Esperar([&] { return avl.Comandos().size() == 2; }));
  EXPECT_EQ(avl.Comandos()[1], std::vector<int64_t>{codigo});
  EXPECT_EQ(Linha_(codigo)->Status, "P");  // the row stays pending meanwhile
}

TEST_F(RotaComandos, DispositivoDesconhecidoVaiCVoltaPESaiNoSeuTempoLimite) {
  ComBroker();
  OuvinteFila avl("/topic/norvale.AvlQuorel");
  Iniciar();
  auto k = Comando("AAA", 0, "A0000001", "99");
  k->DataHoraTimeOut = 5 * kMin;  // its own time-out: 5 minutes, plus the 3-minute delta
  Enviar(nullptr, {k.get()});
  ASSERT_TRUE(teste::Esperar([&] { return Linhas().size() == 1 && EmVoo(Linhas()[0].Codigo); }));
  const int64_t codigo = Linhas()[0].Codigo;
  ASSERT_TRUE(teste::Esperar([&] { return Status(codigo) == "C"; }));
  const double t0 = relogio;
  Em(t0 + 56 * kSeg);
  // back to "P" by the list time-out, then chosen again
  EXPECT_EQ(Contar(LerLogs(), fmt::format("Alterando Status por TimeOut {} de <C> para <P>", codigo)), 1u);
  EXPECT_EQ(Status(codigo), "C");
  Em(t0 + 7 * kMin);
  EXPECT_TRUE(EmVoo(codigo));
  Em(t0 + 8 * kMin + 1 * kSeg);
  EXPECT_FALSE(EmVoo(codigo));
  EXPECT_EQ(Linha_(codigo)->Status, "F");
  EXPECT_TRUE(avl.Comandos().empty());  // no server carries identifier "99"
  EXPECT_TRUE(rota->ListaComandosExecutando().empty());
}

TEST_F(RotaComandos, TempoRealInicioSeguidoDeTerminoAos15Minutos) {
  ComBroker();
  OuvinteFila avl("/topic/norvale.AvlQuorel");
  OuvinteFila ponte("/topic/norvale.DBClient.Bridge.StatusComandosTempoReal");
  Iniciar();
  rota->AdicionarPedidoTempoReal(3, true);
  ASSERT_TRUE(teste::Esperar([&] { return avl.Comandos().size() == 1; }));
  const int64_t itr = avl.Comandos()[0][0];
  EXPECT_EQ(Linha_(itr)->RespostaComando, "ITR");
  const double t0 = relogio;
  rota->AtualizarStatusCliente(itr, "X", "10", "00", "A0000001");
  ASSERT_TRUE(teste::Esperar([&] { return EmVoo(itr) && EmVoo(itr)->ProximoEnvio != 0; }));
  // the real-time state reaches the bridge's consumer
  ASSERT_TRUE(teste::Esperar([&] { return !ponte.Mensagens().empty(); }));
  {
    auto [funcao, corpo] = ponte.Mensagens()[0];
    EXPECT_EQ(funcao, "StatusComandosTempoReal");
    EXPECT_EQ(corpo["Mensagem"]["CodigoVeiculo"], 3);
    EXPECT_EQ(corpo["Mensagem"]["Status"], "X");
    EXPECT_EQ(corpo["Mensagem"]["RespostaComando"], "ITR");
  }
  Em(t0 + 14 * kMin);
  EXPECT_EQ(avl.Comandos().size(), 1u);
  relogio = t0 + 15 * kMin + 2 * kSeg;
  ASSERT_TRUE(teste::Esperar([&] { return avl.Comandos().size() == 2; }));
  const int64_t ttr = avl.Comandos()[1][0];
  EXPECT_EQ(Linha_(ttr)->RespostaComando, "TTR");
  EXPECT_EQ(Linha_(ttr)->Descricao, "Termino Tempo Real - DBClient | 0");
  EXPECT_EQ(Linha_(ttr)->Parametros, "TimeOut=00:05\rTotalParametros=0");
  Em(relogio + 30 * kSeg);
  EXPECT_EQ(avl.Comandos().size(), 2u);  // one stop only while it is in flight
  size_t paradas = 0;
  for (auto& l : Linhas()) paradas += l.RespostaComando == "TTR";
  EXPECT_EQ(paradas, 1u);
  // the stop executed ends both
  rota->AtualizarStatusCliente(ttr, "X", "10", "00", "A0000001");
  ASSERT_TRUE(teste::Esperar([&] { return !EmVoo(itr) && !EmVoo(ttr); }));
  EXPECT_EQ(Linha_(itr)->Status, "F");
  EXPECT_EQ(Linha_(ttr)->Status, "F");
}

// A stop whose catalogue time-out is not a time cannot be built: tried on every pass while the
// start stays in flight, logged once.
TEST_F(RotaComandos, ParadaSemTempoLimiteValidoLogaUmaVez) {
  Executar("UPDATE DISPOSITIVOS_COMANDOS SET TIMEOUT_RECONEXAO = '9x:00' WHERE CODIGO = 41");
  Iniciar();
  rota->AdicionarPedidoTempoReal(3, true);
  ASSERT_TRUE(teste::Esperar([&] { return Linhas().size() == 1; }));
  const int64_t itr = Linhas()[0].Codigo;
  ASSERT_TRUE(teste::Esperar([&] { return Status(itr) == "C"; }));
  rota->AtualizarStatusCliente(itr, "X", "10", "00", "A0000001");
  ASSERT_TRUE(teste::Esperar([&] { return EmVoo(itr) && EmVoo(itr)->ProximoEnvio != 0; }));
  Em(relogio + 16 * kMin);
  DuasPassagens();
  EXPECT_EQ(Contar(LerLogs(), "MontarComandoPararTempoReal"), 1u);
  EXPECT_EQ(Linhas().size(), 1u);
  EXPECT_TRUE(EmVoo(itr));
}

// ---- dispatch without a broker link: what is chosen is still marked sent -------------------------

TEST_F(RotaComandos, CodigosDeUmaUnidadeSaemEmOrdemNumerica) {
  Iniciar();
  for (int64_t c : {1000, 999}) {
    auto k = Comando(c == 999 ? "AAA" : "BBB");
    k->Codigo = c;
    k->Status = "P";
    rota->AdicionarComando(*k, kSessaoNula);
  }
  ASSERT_TRUE(teste::Esperar([&] { return Status(999) == "C"; }));
  EXPECT_EQ(Status(1000), "P");
}

TEST_F(RotaComandos, RelatoriosDeUmaPassagemQueFalhouEsperamAProxima) {
  Iniciar();
  Cliente cliente(servidor->Porta());
  auto s = servidor->Sessoes().Procurar(cliente.canal.ClientId(), false);
  s->DefinirValor("CODIGOUSUARIO", contrato::Variant(int32_t{12}));
  Enviar(s.get(), {Comando("AAA").get()});
  ASSERT_TRUE(teste::Esperar([&] { return Linhas().size() == 1 && Status(Linhas()[0].Codigo) == "C"; }));
  const int64_t codigo = Linhas()[0].Codigo;
  bancoFora = true;
  rota->AtualizarStatusCliente(codigo, "X", "10", "00", "A0000001");
  DuasPassagens();
  // Kept for the next pass: a pass under way holds it out of the queue until it fails, so it is
  // awaited there rather than read once.
  EXPECT_TRUE(teste::Esperar([&] { return Despacho().StatusNaFila() == 1u; }));
  EXPECT_EQ(Linha_(codigo)->Status, "P");
  bancoFora = false;
  ASSERT_TRUE(teste::Esperar([&] { return Linha_(codigo)->Status == "F"; }));
  ASSERT_TRUE(teste::Esperar([&] { return cliente.Pendencias().size() == 1; }));
  EXPECT_EQ(cliente.Pendencias()[0].second, ServidorDataBase_Intf::StatusPendencia_spExecutado);
}

// The window is told while the dispatch worker reads the open commands: with the database away
// the reading stays due and shown, and it ends once the database is back.
TEST_F(RotaComandos, LeituraDosComandosAbertosInformadaAJanelaAteTerminar) {
  bancoFora = true;
  rota = std::make_unique<TRotaComandos>(opcoes);
  rota->Iniciar();
  ASSERT_TRUE(teste::Esperar([&] { return rota->ListaComandos().LendoBanco(); }));
  DuasPassagens();
  EXPECT_TRUE(Despacho().LeituraBanco());
  EXPECT_TRUE(rota->ListaComandos().LendoBanco());
  bancoFora = false;
  ASSERT_TRUE(teste::Esperar([&] { return !Despacho().LeituraBanco(); }));
  EXPECT_FALSE(rota->ListaComandos().LendoBanco());
}

TEST_F(RotaComandos, RecriarAThreadDeComandosLimpaAsChavesEmExecucao) {
  Iniciar();
  Enviar(nullptr, {Comando("AAA").get()});
  ASSERT_TRUE(teste::Esperar([&] { return Despacho().QuantidadeComandos() == 1; }));
  EXPECT_EQ(rota->ListaComandosExecutando(), std::set<std::string>{"A0000001-00-AAA"});
  Executar("UPDATE COMANDOS_DISPOSITIVOS SET STATUS = 'F'");  // ended meanwhile
  rota->RecriarThreadComandos();
  ASSERT_TRUE(teste::Esperar([&] { return !Despacho().LeituraBanco(); }));
  EXPECT_TRUE(rota->ListaComandosExecutando().empty());
  Enviar(nullptr, {Comando("AAA").get()});
  ASSERT_TRUE(teste::Esperar([&] { return Linhas().size() == 2; })) << "dropped as a duplicate of a finished command";
}

TEST_F(RotaComandos, PausaDoPrimeiroLoginNaoPrendeALista) {
  opcoes.PausaPrimeiroLogin = 60s;  // ended early by the stop at the end of the test
  Iniciar();
  ServidorDataBase_Intf::ListaStatusVeiculo logins;
  auto& v = logins.Add();
  v.NumeroSerie = "A0000001";
  v.Tecnologia = "10";
  v.Conectado = "T";
  rota->ProcessarLoginAVL(logins);
  ASSERT_TRUE(teste::Esperar([&] { return Despacho().EmPausa(); }));
  auto feito = std::async(std::launch::async, [&] {
    auto k = Comando("AAA");
    k->Codigo = 77;
    rota->AdicionarComando(*k, kSessaoNula);
    rota->ProcessarLoginAVL(logins);
  });
  EXPECT_EQ(feito.wait_for(10s), std::future_status::ready) << "the pause holds the list";
  EXPECT_TRUE(Despacho().EmPausa());
  EXPECT_TRUE(EmVoo(77));
}

TEST_F(RotaComandos, LoginDaUnidadeReenviaOQueEstavaEnviado) {
  opcoes.PausaPrimeiroLogin = 1ms;
  Iniciar();
  auto k = Comando("AAA");
  k->Codigo = 70;
  k->Status = "P";
  rota->AdicionarComando(*k, kSessaoNula);
  ASSERT_TRUE(teste::Esperar([&] { return Status(70) == "C"; }));
  rota->AtualizarStatusCliente(70, "A", "10", "00", "A0000001");
  ASSERT_TRUE(teste::Esperar([&] { return Status(70) == "A"; }));
  ServidorDataBase_Intf::ListaStatusVeiculo logins;
  auto& v = logins.Add();
  v.NumeroSerie = "A0000001";
  v.Tecnologia = "10";
  v.Conectado = "F";  // a disconnection changes nothing
  rota->ProcessarLoginAVL(logins);
  DuasPassagens();
  EXPECT_EQ(Status(70), "A");
  relogio = relogio + 56 * kSeg;  // the list time-out passed
  v.Conectado = "T";
  const auto antes = Contar(LerLogs(), "Status do comando 70 alterado para <C>");
  rota->ProcessarLoginAVL(logins);
  ASSERT_TRUE(teste::Esperar([&] { return Contar(LerLogs(), "Status do comando 70 alterado para <C>") > antes; }));
}

TEST_F(RotaComandos, LimpezaDiariaERecargaDosDoisUltimosDias) {
  const double agora = relogio;
  auto inserir = [&](int codigo, double pedido, const char* status) {
    TBancoDados b(params);
    TTransacao t(b);
    TComando c(
        t,
        "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO, STATUS, RESPOSTACOMANDO, "
        "IDENTIFICADOR_DISPOSITIVO, IDENTIFICADOR_TECNOLOGIA, DATAHORA_PEDIDO) VALUES (:C, 8, :S, :R, '00', '10', :P)");
    c.SetInteger("C", codigo);
    c.SetString("S", status);
    c.SetString("R", "R" + std::to_string(codigo));
    c.SetDateTime("P", pedido);
    c.Executar();
    t.Commit();
  };
  inserir(1, agora - 1, "P");    // yesterday: read back
  inserir(2, agora - 2.5, "C");  // older than two days: finished as cancelled
  inserir(3, agora - 0.5, "X");  // executed: not read
  inserir(4, agora - 5, "P");    // before the clean-up's window: left alone
  Iniciar();
  EXPECT_TRUE(EmVoo(1));
  EXPECT_FALSE(EmVoo(2));
  EXPECT_FALSE(EmVoo(3));
  EXPECT_EQ(Linha_(2)->Status, "F");
  EXPECT_EQ(Linha_(2)->Resultado, "C");
  EXPECT_EQ(Linha_(4)->Status, "P");
  EXPECT_EQ(rota->ListaComandosExecutando(), std::set<std::string>{"A0000001-00-R1"});
  // cancelled from the window: finished with the justification
  rota->CancelarComandos({1, 555});
  ASSERT_TRUE(teste::Esperar([&] { return !EmVoo(1); }));
  EXPECT_EQ(Linha_(1)->Status, "F");
  EXPECT_EQ(Linha_(1)->Mensagem, "Comando Finalizado pelo DB-Client");
}

// The open commands read again at start (a restart of the application server): one filed under a
// keypad that unit 8 carries goes out to the keypad server naming the unit's serial, the one its
// tunnel link answers to; a keypad whose link is gone, or that no unit carries, keeps its own.
TEST_F(RotaComandos, RecargaDeComandoDoTecladoSaiComASerieDaUnidadeQueOCarrega) {
  Executar(
      "INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, DESCRICAO, APAGADO, INATIVO, IDENTIFICADOR) "
      "VALUES (3, 1, 'TECLADO', 'F', 'F', '10')");
  struct Caso {
    int dispositivo;
    const char* removido;
    int unidade;      // CODIGOAVLS of the keypad's link to vehicle 3
    const char* sai;  // the serial the command goes out with
  };
  const std::vector<Caso> casos{{9, "F", 8, "A0000001"}, {10, "T", 8, "K0000010"}, {11, "F", 0, "K0000011"}};
  const double agora = relogio;
  for (const auto& c : casos) {
    Executar(fmt::format(
        "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES ({0}, 'K00000{0:02}', "
        "3, 'F')",
        c.dispositivo));
    Executar(fmt::format(
        "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) VALUES "
        "({0}, 3, {0}, '{1}', {2})",
        c.dispositivo, c.removido, c.unidade));
    TBancoDados b(params);
    TTransacao t(b);
    TComando k(t,
               "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO, CODIGOVEICULO, STATUS, RESPOSTACOMANDO, "
               "IDENTIFICADOR_COMANDO, IDENTIFICADOR_DISPOSITIVO, IDENTIFICADOR_TECNOLOGIA, PARAMETROS, "
               "DATAHORA_PEDIDO) VALUES (:C, :C, 3, 'P', 'EMM', '10', '10', '10', 'TimeOut=00:05', :P)");
    k.SetInteger("C", c.dispositivo);
    k.SetDateTime("P", agora - 0.5);
    k.Executar();
    t.Commit();
  }
  ComBroker();
  OuvinteFila teclado("/topic/norvale.TecladoQuorel");
  Iniciar();
  // The keypad server's commands, with the serial each names.
  auto series = [&] {
    std::map<int64_t, std::string> r;
    for (auto& [f, j] : teclado.Mensagens())
      if (f == "ReceberComandos")
        for (auto& k : j["Comandos"]) r[k["Codigo"].get<int64_t>()] = k["NumeroSerie"].get<std::string>();
    return r;
  };
  ASSERT_TRUE(teste::Esperar([&] { return series().size() == casos.size(); })) << ::testing::PrintToString(series());
  for (const auto& c : casos) EXPECT_EQ(series()[c.dispositivo], c.sai) << "device " << c.dispositivo;
}

TEST_F(RotaComandos, ListaDeServidoresPadraoEAte8Entradas) {
  Iniciar();
  plataforma::config::ArquivoIni ini(pasta / "PonteCliente.dat");
  EXPECT_EQ(ini.Valor("Servidores", "Total"), "8");
  EXPECT_EQ(ini.Valor("Servidores", "Nome_Fila_0"), "AvlQuorel");
  EXPECT_EQ(ini.Valor("Servidores", "Identificador_7"), "28");
  {
    const auto s = Despacho().Servidores();
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[7].NomeFila, "APCQuorel");
    EXPECT_EQ(s[7].Identificador, "28");
  }
  // The list always has eight places; what is in them is what the file says: at most the first
  // eight of a longer list, a placeholder for a missing name, and empty places past a shorter one.
  struct Caso {
    const char* Nome;
    int Total;
    std::vector<std::pair<std::string, std::string>> Esperado;  // name, identifier of entries 0..7
  } casos[] = {
      {"ten entries",
       10,
       {{"AvlQuorel", "00"},
        {"CanQuorel", "12"},
        {"MifareQuorel", "31"},
        {"MobileQuorel", "11"},
        {"RfidQuorel", "13"},
        {"SerialQuorel", "14"},
        {"TecladoQuorel", "10"},
        {"Oitavo", "28"}}},
      {"two entries, the second without a name",
       2,
       {{"AvlQuorel", "00"}, {"ServidorNaoConfigurado", "12"}, {}, {}, {}, {}, {}, {}}},
  };
  for (const auto& c : casos) {
    rota.reset();
    {
      plataforma::config::ArquivoIni arq(pasta / "PonteCliente.dat");
      arq.GravarInteiro("Servidores", "Total", c.Total);
      arq.GravarTexto("Servidores", "Nome_Fila_7", "Oitavo");
      arq.GravarTexto("Servidores", "Nome_Fila_8", "Nono");
      arq.GravarTexto("Servidores", "Identificador_8", "99");
      if (c.Total == 2) arq.ApagarChave("Servidores", "Nome_Fila_1");
      arq.Salvar();
    }
    Iniciar();
    const auto s = Despacho().Servidores();
    ASSERT_EQ(s.size(), 8u) << c.Nome;
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(s[i].NomeFila, c.Esperado[i].first) << c.Nome << ", entry " << i;
      EXPECT_EQ(s[i].Identificador, c.Esperado[i].second) << c.Nome << ", entry " << i;
    }
  }
}

// ---- the window's lists -------------------------------------------------------------------------

TEST(ListasServidor, ComandosEUsuarios) {
  TListaComandosServidor c;
  c.Adicionar({"5", "a", "S1", "00", 0, "P", "AAA"});
  c.Adicionar({"5", "b", "S2", "00", 0, "P", "BBB"});
  c.AtualizarStatus("5", "C");  // the first entry with the code
  EXPECT_EQ(c.Entradas()[0].Status, "C");
  EXPECT_EQ(c.Entradas()[1].Status, "P");
  c.Remover("9");  // not listed: nothing changes
  EXPECT_EQ(c.Quantidade(), 2u);
  c.Remover("5");
  ASSERT_EQ(c.Quantidade(), 1u);
  EXPECT_EQ(c.ChavesExecutando(), std::set<std::string>{"S2-00-BBB"});
  c.Limpar();
  EXPECT_TRUE(c.ChavesExecutando().empty());

  TListaUsuariosLogados u;
  u.Adicionar("7", "ACME", "ANA", 1.0);
  u.Atualizar("7", true);
  u.Adicionar("7", "ACME", "ANA", 2.0);  // a new login: one row, a new time, no events yet
  ASSERT_EQ(u.Copia().size(), 1u);
  EXPECT_EQ(u.Copia()[0].ConectadoDesde, 2.0);
  EXPECT_FALSE(u.Copia()[0].RecebeEventos);
  u.Remover("7");
  EXPECT_TRUE(u.Copia().empty());
}

}  // namespace
