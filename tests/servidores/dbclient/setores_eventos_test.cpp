// PonteCliente's sector worker end to end: a real database (embedded, made from the schema), a
// private ActiveMQ (the bridge "DBClient.Bridge.Setores" and "NotificarMacros" as their consumers
// see them), sessions of two companies on loopback TCP, and a fake customer integration service.
// Sector events come as rows of the sector buffer and as "ProcessarSetores" from the store.
#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "contrato/IntegradorVarrel_Intf_Remoto.h"
#include "contrato/IntegradorVarrel_Invk.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/datahora.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/json/escritor.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/eventos.h"
#include "plataforma/remoto/servidor.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbclient/host/uProcessarSetores.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/servidores/dbclient/suporte_dbclient.h"

using namespace dbclient;
using namespace plataforma::bd;
using namespace std::chrono_literals;
using plataforma::stomp::ClienteStomp;
using ServidorDataBase_Intf::TListaSetores;
using ServidorDataBase_Intf::TSetor;

namespace {

// Monday 14 December 2026 (the fixture's sector runs on Mondays only).
const TDateTime kSegunda = plataforma::CodificarData(2026, 12, 14);
const TDateTime kDomingo = kSegunda - 1, kTerca = kSegunda + 1;
constexpr double kHora = 1.0 / 24.0;

// A desktop client: its session and the sector events it got.
struct Cliente : teste_dbc::EventosIgnorados {
  explicit Cliente(uint16_t porta)
      : canal({.Host = "127.0.0.1", .Porta = porta, .TempoLimite = 10s, .Tls = teste::TlsTeste()}), receptor(canal) {
    ServidorDataBase_Intf::TServiceLogin_Proxy login(canal);
    try {
      login.TimeOutSessao();  // opens the session (no login service here: it answers an error)
    } catch (const std::exception&) {
      // expected: the call's only purpose is the session it opens
    }
    ServidorDataBase_Intf::TEventosRastreamento_Invoker::Registrar(receptor, *this);
    receptor.Ativar();
  }
  void Anotar(const char* evento, const TListaSetores* l) {
    std::lock_guard g(m);
    for (int32_t i = 0; l && i < l->GetCount(); ++i)
      eventos.push_back(
          fmt::format("{} {} {} {}", evento, (*l)[i]->GetVeiculo().Codigo, (*l)[i]->Controle, (*l)[i]->StatusAbertura));
  }
  void AoIniciarSetor(const TListaSetores* l) override { Anotar("Iniciar", l); }
  void AoAbrirSetor(const TListaSetores* l) override { Anotar("Abrir", l); }
  void AoFinalizarSetor(const TListaSetores* l) override { Anotar("Finalizar", l); }
  void AoAtualizarSetor(const TListaSetores* l) override {
    Anotar("Atualizar", l);
    std::lock_guard g(m);
    for (int32_t i = 0; l && i < l->GetCount(); ++i) guids.push_back((*l)[i]->GUID);
  }
  void AoTratarMsg(const DataAbstract_Intf::StringArray* l) override {
    std::lock_guard g(m);
    for (int32_t i = 0; l && i < l->GetCount(); ++i) eventos.push_back("Tratada " + (*l)[i]);
  }
  std::vector<std::string> Guids() {
    std::lock_guard g(m);
    return guids;
  }
  std::vector<std::string> Eventos() {
    std::lock_guard g(m);
    return eventos;
  }
  bool Recebeu(const std::string& e) {
    auto v = Eventos();
    return std::find(v.begin(), v.end(), e) != v.end();
  }
  remoto::Canal canal;
  remoto::ReceptorEventos receptor;
  std::mutex m;
  std::vector<std::string> eventos;
  std::vector<std::string> guids;  // of the sector updates received
};

// The customer integration service as the tests want it to answer.
struct IntegradorFalso : IntegradorVarrel_Intf::IServicoIntegrador {
  std::mutex m;
  std::map<std::string, std::string> setores;  // "control/vehicle" -> sector key (type "T1", day shift)
  std::atomic<int> chamadas{0};
  std::unique_ptr<TSetor> GetSetor(const std::string& Controle, const std::string& Identificador) override {
    ++chamadas;
    std::lock_guard g(m);
    auto it = setores.find(Controle + "/" + Identificador);
    if (it == setores.end()) return nullptr;
    auto s = std::make_unique<TSetor>();
    s->Descricao = it->second;
    s->Tipo = "T1";
    s->Controle = Controle;
    s->Turno = "DIURNO";
    s->DataHoraPrevisto = kSegunda;
    return s;
  }
  std::string GetMotorista(const std::string&, const std::string&) override { return {}; }
  // vehicle identifier -> the number of the route sheet it should run
  std::map<std::string, std::string> rdVeiculos;
  // route-sheet number -> the vehicle that must run it and its shift (sector key "S30", type "T1")
  std::map<std::string, std::pair<std::string, std::string>> rds;
  std::unique_ptr<ServidorDataBase_Intf::TVeiculo> GetVeiculo(const std::string& Identificador, TDateTime,
                                                              const std::string&) override {
    ++chamadas;
    std::lock_guard g(m);
    auto it = rdVeiculos.find(Identificador);
    if (it == rdVeiculos.end()) return nullptr;
    auto v = std::make_unique<ServidorDataBase_Intf::TVeiculo>();
    v->Identificador = it->second;
    return v;
  }
  std::unique_ptr<TSetor> GetDadosSetor(const std::string& Controle, TDateTime) override {
    ++chamadas;
    std::lock_guard g(m);
    auto it = rds.find(Controle);
    if (it == rds.end()) return nullptr;
    auto s = std::make_unique<TSetor>();
    s->Descricao = "S30";
    s->Tipo = "T1";
    s->Controle = Controle;
    s->Turno = it->second.second;
    s->GetVeiculo().Identificador = it->second.first;
    return s;
  }
  std::unique_ptr<TListaSetores> GetSetoresPainel(int32_t, TDateTime) override { return nullptr; }
  std::atomic<bool> novaExportacao{false};
  bool TemNovaExportacao() override { return novaExportacao.exchange(false); }
};

class Setores : public ::testing::Test {
protected:
  static void SetUpTestSuite() { broker = new teste::BrokerPrivado("dbc_setores"); }
  static void TearDownTestSuite() {
    delete broker;
    broker = nullptr;
  }

  // integrador: the fake integration service listens (otherwise its port is free and silent).
  // preparar: rows the server must find at its first cycle.
  void Iniciar(bool integrador = false, std::function<void()> preparar = {}) {
    ServidorDataBase_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbc_setores");
    plataforma::config::DefinirPastaPrograma(pasta);
    texto = teste::TextoConexaoEmbarcado(teste::NovoBancoEmbarcado("dbc_setores"));
    std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
    uint16_t portaIntegrador = static_cast<uint16_t>(teste::PortaLivre());
    if (integrador) {
      fIntegrador = std::make_unique<remoto::Servidor>(remoto::ConfigServidor{});
      auto svc =
          IntegradorVarrel_Intf::TServicoIntegrador_Invoker::Servico([f = falso](remoto::Chamada&) { return f; });
      svc.Padrao = remoto::PoliticaSessao::Abre;  // the outside service keeps no sessions of ours
      fIntegrador->RegistrarServico(std::move(svc));
      fIntegrador->Iniciar();
      portaIntegrador = fIntegrador->Porta();
    }
    {
      plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais());
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.GravarTexto("Log", "Level", "stDebug");
      dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
      dat.GravarTexto("ActiveMQ", "Porta", std::to_string(broker->Porta()));
      dat.GravarTexto("ActiveMQ", "Login", cred.LerTexto("ActiveMQ", "Login"));
      teste::ObedecerAdministracao(dat);
      dat.GravarTexto("ActiveMQ", "Senha", cred.LerTexto("ActiveMQ", "Senha"));
      dat.GravarTexto("AcessoRemoto", "PortaIntegrador", std::to_string(portaIntegrador));
      dat.Salvar();
    }
    // Company 1: vehicle 10 (unit N0000001) and vehicle 11; company 2: vehicle 12. Operation 5 of
    // company 1 counts its day from 05:00; its statuses: 2 starts a sector, 3 starts collecting, 4
    // finishes. Sector 30 (key S30, type T1) of macro-sector 7 runs on Mondays only.
    for (
        const char* sql : {
            "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, IDENTIFICADOR, CODIGOEMPRESA, MACRO2, APAGADO) "
            "VALUES (10, 'CAMINHAO 10', 'AAA0010', 'V10', 1, 'F', 'F')",
            "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, IDENTIFICADOR, CODIGOEMPRESA, MACRO2, APAGADO) "
            "VALUES (11, 'CAMINHAO 11', 'AAA0011', 'V11', 1, 'F', 'F')",
            "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, IDENTIFICADOR, CODIGOEMPRESA, MACRO2, APAGADO) "
            "VALUES (12, 'CAMINHAO 12', 'BBB0012', 'V12', 2, 'F', 'F')",
            "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, APAGADO, STATUS_IGNICAO) VALUES (20, 'N0000001', 'F', 'L')",
            "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
            "VALUES (1, 10, 20, 'F', 0)",
            "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, HORA_MACRO, APAGADO) "
            "VALUES (5, 'COLETA', 1, '05:00:00', 'F')",
            "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, INICIA_SETOR, FINALIZA_SETOR, "
            "INICIA_COLETA) VALUES (2, 5, 'INICIO', 'T', 'F', 'F')",
            "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, INICIA_SETOR, FINALIZA_SETOR, "
            "INICIA_COLETA) VALUES (3, 5, 'COLETANDO', 'F', 'F', 'T')",
            "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, INICIA_SETOR, FINALIZA_SETOR, "
            "INICIA_COLETA) VALUES (4, 5, 'FIM', 'F', 'T', 'F')",
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (7, 1, 'NORTE', 'F')",
            "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVE_ESTRANGEIRA, APAGADO) "
            "VALUES (8, 1, 'DOMICILIAR', 'T1', 'F')",
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, CHAVE_ESTRANGEIRA, APAGADO) "
            "VALUES (30, 7, 8, 'SETOR 30', 'S30', 'S30', 'F')",
            "INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (40, 'SEGUNDAS', 1, 'F')",
            "INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, SEGUNDA, TERCA, QUARTA, QUINTA, SEXTA, "
            "SABADO, DOMINGO, APAGADO) VALUES (1, 40, 'T', 'F', 'F', 'F', 'F', 'F', 'F', 'F')",
            "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR, CODIGOAGENDA) VALUES (1, 5, 30, 40)",
        })
      Executar(sql);
    if (preparar) preparar();

    for (const char* t : {"DBClient.Bridge.Setores", "ServidorProcessos"}) Ouvir(t);
    remetente = Conectar();

    TOpcoesDM o;
    o.Pasta = pasta;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 200ms;
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 4;
    // A broker back from an outage is rejoined at once (the restart guard is for flapping brokers).
    o.OpcoesGerente.JanelaReinicio = 0ms;
    o.OpcoesGerente.AtrasoFalha = 1500ms;
    dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    ASSERT_TRUE(teste::Esperar(
        [&] { return dm->ServidorAtivo() && Trabalhador() && dm->Gerente().GerenciamentoIniciado(); }, 60s));

    // Company 1 holding vehicle 10; company 1 without it; company 2 holding vehicle 10's code too
    // (a forged or stale value must not matter: the company differs).
    const uint16_t porta = dm->PortaServidor();
    for (int i = 0; i < 3; ++i) clientes.push_back(std::make_unique<Cliente>(porta));
    Sessao(*clientes[0], 1, {10, 11});
    Sessao(*clientes[1], 1, {});
    Sessao(*clientes[2], 2, {10, 11, 12});
  }
  void TearDown() override {
    clientes.clear();
    if (dm) {
      laco.Executar([this] { dm->Parar(); });
      dm.reset();
    }
    if (fIntegrador) fIntegrador->Parar();
  }

  void Sessao(Cliente& c, int32_t empresa, std::vector<int32_t> veiculos) {
    auto s = dm->ServidorRemoto()->Sessoes().Procurar(c.canal.ClientId(), false);
    ASSERT_TRUE(s);
    s->DefinirValor("LOGIN", contrato::Variant(true));
    s->DefinirValor("EventoRastreamento", contrato::Variant(true));
    s->DefinirValor("CODIGOEMPRESA", contrato::Variant(empresa));
    for (int32_t v : veiculos) s->DefinirValor("CODIGOVEICULO_" + std::to_string(v), contrato::Variant(true));
  }
  std::shared_ptr<TProcessarSetores> Trabalhador() {
    return dm->Trabalhador<TProcessarSetores>(trabalhador::ThreadSetores);
  }

  std::unique_ptr<ClienteStomp> Conectar() {
    plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais("norvale"));
    auto c = std::make_unique<ClienteStomp>();
    c->Conectar("127.0.0.1", broker->Porta(), cred.LerTexto("ActiveMQ", "Login"), cred.LerTexto("ActiveMQ", "Senha"));
    return c;
  }
  void Ouvir(const std::string& t) {
    auto c = Conectar();
    c->Inscrever("/topic/norvale." + t, 5000ms);
    ouvintes[t] = std::move(c);
  }
  // The functions (and bodies) a destination got, in order, until `parar` holds or 20 s pass.
  std::vector<std::pair<std::string, nlohmann::json>> Mensagens(
      const std::string& topico,
      std::function<bool(const std::vector<std::pair<std::string, nlohmann::json>>&)> parar) {
    std::vector<std::pair<std::string, nlohmann::json>> r;
    const auto fim = std::chrono::steady_clock::now() + 20s;
    while (!parar(r) && std::chrono::steady_clock::now() < fim)
      if (auto q = ouvintes.at(topico)->Receber(100ms); q && q->Comando == "MESSAGE")
        r.emplace_back(q->Cabecalho("Funcao"),
                       q->Corpo.empty() ? nlohmann::json() : nlohmann::json::parse(q->Corpo, nullptr, false));
    return r;
  }
  static auto Ate(const std::string& funcao) {
    return [funcao](const std::vector<std::pair<std::string, nlohmann::json>>& v) {
      return std::any_of(v.begin(), v.end(), [&](auto& p) { return p.first == funcao; });
    };
  }

  void Executar(const std::string& sql) { teste_dbc::Executar(texto, sql); }
  std::string Valor(const std::string& sql) {
    TBancoDados b(ParametrosDeTextoConexao(LerTextoConexao(texto)));
    TTransacao t(b);
    TComando q(t, sql);
    q.Executar();
    std::string r = q.Proximo() ? (q.Campo(0u).IsNull() ? "-" : q.Campo(0u).AsString()) : "";
    t.Commit();
    return r;
  }
  // A driver's sector macro as the store buffers it.
  void Buffer(int32_t veiculo, int32_t controle, int32_t status, TDateTime quando, const std::string& setor = "S30",
              const std::string& serie = "N0000001") {
    TBancoDados b(ParametrosDeTextoConexao(LerTextoConexao(texto)));
    TTransacao t(b);
    TComando c(t,
               "INSERT INTO SETORES_BUFFER (SETOR, TIPO, CONTROLE, CODIGO_VEICULO, CODIGODISPOSITIVOAPONTAMENTO, "
               "NUMERO_SERIE, IDENTIFICADOR_VEICULO, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, CODIGO_STATUS, "
               "PROCESSADO) VALUES (:SETOR, 'T1', :CONTROLE, :VEICULO, 20, :SERIE, 'V', :DATAHORA, :DATAHORA, "
               "-23500000, -46600000, :STATUS, 'F')");
    c.SetString("SETOR", setor);
    c.SetInteger("CONTROLE", controle);
    c.SetInteger("VEICULO", veiculo);
    c.SetString("SERIE", serie);
    c.SetDateTime("DATAHORA", quando);
    c.SetInteger("STATUS", status);
    c.Executar();
    t.Commit();
  }
  size_t Contar(const std::string& trecho) {
    const std::string l = teste_dbc::TodosOsLogs(pasta);
    size_t n = 0;
    for (auto p = l.find(trecho); p != std::string::npos; p = l.find(trecho, p + 1)) ++n;
    return n;
  }
  bool Processado(int32_t controle) {
    return Valor(fmt::format("SELECT COUNT(*) FROM SETORES_BUFFER WHERE CONTROLE = {} AND PROCESSADO = 'T'",
                             controle)) == "1";
  }

  static inline teste::BrokerPrivado* broker = nullptr;
  teste::LacoPrincipal laco;
  std::filesystem::path pasta;
  std::string texto;
  std::map<std::string, std::unique_ptr<ClienteStomp>> ouvintes;
  std::unique_ptr<ClienteStomp> remetente;
  std::shared_ptr<IntegradorFalso> falso = std::make_shared<IntegradorFalso>();
  std::unique_ptr<remoto::Servidor> fIntegrador;
  std::unique_ptr<TdmPrincipal> dm;
  std::vector<std::unique_ptr<Cliente>> clientes;
};

// "ProcessarSetores" from the store wakes the worker; a start row in the buffer gives the realized
// and active rows, the start and the opening only to the company's session holding the vehicle;
// the bridge and the processing server are told; collection and finish follow.
TEST_F(Setores, InicioChegaSoASessaoDaEmpresaQueTemOVeiculo) {
  Iniciar();
  // The consumer of the bridge is told to reload before anything else.
  auto primeiras = Mensagens("DBClient.Bridge.Setores", [](auto& v) { return !v.empty(); });
  ASSERT_FALSE(primeiras.empty());
  EXPECT_EQ(primeiras.front().first, "RecarregarSetores");

  // A list from the store with no buffer row behind it: only the broker hand-over brings it (sent
  // again until the server's reader has subscribed).
  const TDateTime quando = kSegunda + 10 * kHora;
  const std::string lista =
      fmt::format(R"({{"Lista":[{{"Controle":"899","Descricao":"S30","Tipo":"T1","Status":{{"Codigo":2}},)"
                  R"("Veiculo":{{"Codigo":10,"CodigoDispositivoApontamento":20,"NumeroSerie":"N0000001",)"
                  R"("DataHora":{},"Latitude":-23500000,"Longitude":-46600000}}}}]}})",
                  plataforma::json::TextoNumero(quando));
  ASSERT_TRUE(teste::Esperar(
      [&] {
        remetente->Enviar("/topic/norvale.DBClient",
                          {{"Sender", "Teste"}, {"Funcao", "ProcessarSetores"}, {"TopicoResposta", "Teste"}}, lista);
        return teste::Esperar(
            [&] { return Valor("SELECT COUNT(*) FROM SETORES_REALIZADOS WHERE CONTROLE = 899") == "1"; }, 2s);
      },
      60s));

  Buffer(10, 900, 2, quando);
  ASSERT_TRUE(teste::Esperar([&] { return clientes[0]->Recebeu("Abrir 10 900 0"); }));
  EXPECT_TRUE(clientes[0]->Recebeu("Iniciar 10 900 0"));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_REALIZADOS WHERE CODIGOSETOR = 30 AND CONTROLE = 900 "
                  "AND STATUS_ABERTURA = '0' AND DATAHORA_FIM IS NULL AND LATITUDE = -23500000"),
            "1");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_ATIVOS WHERE CODIGOSETOR = 30 AND CODIGOVEICULO = 10 "
                  "AND CONTROLE = 900 AND CODIGOEMPRESA = 1 AND CODIGODISPOSITIVOAPONTAMENTO = 20"),
            "1");
  EXPECT_TRUE(teste::Esperar([&] { return Processado(900); }));

  auto bridge = Mensagens("DBClient.Bridge.Setores", Ate("AbrirSetores"));
  auto adicionar = std::find_if(bridge.begin(), bridge.end(), [](auto& p) { return p.first == "AdicionarSetor"; });
  ASSERT_NE(adicionar, bridge.end());
  EXPECT_EQ(adicionar->second["Mensagem"][0]["Codigo"], 30);
  EXPECT_EQ(adicionar->second["Mensagem"][0]["Veiculo"]["Codigo"], 10);
  EXPECT_TRUE(adicionar->second["Mensagem"][0]["Veiculo"]["DataHora"].is_string());  // dates as text on the bridge
  auto processos = Mensagens("ServidorProcessos", Ate("NotificarMacros"));
  ASSERT_FALSE(processos.empty());
  EXPECT_EQ(processos.back().first, "NotificarMacros");
  EXPECT_TRUE(processos.back().second["Mensagem"].is_array());

  // Collection: an update and an open collection period; finish: the active row goes, the
  // realized row ends, a finish reaches the session.
  auto contar = [&](const std::string& e) {
    auto v = clientes[0]->Eventos();
    return std::count(v.begin(), v.end(), e);
  };
  const auto atualizacoes = contar("Atualizar 10 900 0"), finais = contar("Finalizar 10 900 0");
  Buffer(10, 900, 3, quando + kHora);
  ASSERT_TRUE(teste::Esperar([&] { return contar("Atualizar 10 900 0") > atualizacoes; }));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_COLETA C JOIN SETORES_REALIZADOS R ON R.CODIGO = "
                  "C.CODIGOSETORREALIZADO WHERE R.CONTROLE = 900 AND C.DATAHORA_FIM IS NULL"),
            "1");
  Buffer(10, 900, 4, quando + 2 * kHora);
  ASSERT_TRUE(teste::Esperar([&] { return contar("Finalizar 10 900 0") > finais; }));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_ATIVOS WHERE CONTROLE = 900"), "0");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_REALIZADOS WHERE CONTROLE = 900 AND DATAHORA_FIM IS NOT NULL"), "1");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_COLETA WHERE DATAHORA_FIM IS NOT NULL"), "1");

  // A dispatcher treats the update's message: its treatment follows the update; an identifier
  // that names no update sent reaches nobody.
  const auto guids = clientes[0]->Guids();
  ASSERT_FALSE(guids.empty());
  ASSERT_EQ(guids.back().size(), 22u);
  dm->TratarMsgSetores("desconhecida");
  dm->TratarMsgSetores(guids.back());
  ASSERT_TRUE(teste::Esperar([&] { return clientes[0]->Recebeu("Tratada " + guids.back()); }));
  EXPECT_FALSE(clientes[0]->Recebeu("Tratada desconhecida"));

  // The company's session without the vehicle and the other company's session got nothing.
  EXPECT_TRUE(clientes[1]->Eventos().empty());
  EXPECT_TRUE(clientes[2]->Eventos().empty());
}

// MotorProcessos takes the sector news through a durable subscription: sent while it is down,
// they wait on the broker's disk, through a restart of the broker too, and reach it once it
// subscribes again. (A non-persistent copy is kept only in the broker's memory for the absent
// subscriber, and is gone after the restart.)
TEST_F(Setores, NotificarMacrosEsperaOAssinanteDuravelAusente) {
  Iniciar();
  const std::string id = "TesteSetoresMotorAusente";
  plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais("norvale"));
  const std::string login = cred.LerTexto("ActiveMQ", "Login"), senha = cred.LerTexto("ActiveMQ", "Senha");
  ClienteStomp motor;
  motor.Conectar("127.0.0.1", broker->Porta(), login, senha, 10s, id);
  motor.InscreverDuravel("/topic/norvale.ServidorProcessos", id, 100, 5s);
  motor.Desconectar();

  Buffer(10, 920, 2, kSegunda + 10 * kHora);
  ASSERT_TRUE(teste::Esperar([&] { return Processado(920); }));
  // Seen by a live listener: the broker has it, and has kept it for the absent subscriber or not.
  auto vivos = Mensagens("ServidorProcessos", Ate("NotificarMacros"));
  ASSERT_TRUE(Ate("NotificarMacros")(vivos));
  broker->Parar();
  broker->Iniciar();

  motor.Conectar("127.0.0.1", broker->Porta(), login, senha, 10s, id);
  motor.InscreverDuravel("/topic/norvale.ServidorProcessos", id, 100, 5s);
  std::optional<nlohmann::json> corpo;
  std::string persistente;
  const auto fim = std::chrono::steady_clock::now() + 15s;
  while (!corpo && std::chrono::steady_clock::now() < fim) {
    auto q = motor.Receber(200ms);
    if (!q || q->Comando != "MESSAGE") continue;
    motor.Confirmar(q->Cabecalho("message-id"));
    if (q->Cabecalho("Funcao") != "NotificarMacros") continue;
    corpo = nlohmann::json::parse(q->Corpo, nullptr, false);
    persistente = q->Cabecalho("persistent");
  }
  motor.Desconectar();
  ASSERT_TRUE(corpo) << "NotificarMacros lost for the absent durable subscriber";
  EXPECT_EQ(persistente, "true");
  ASSERT_TRUE((*corpo)["Mensagem"].is_array());
  ASSERT_FALSE((*corpo)["Mensagem"].empty());
  EXPECT_EQ((*corpo)["Mensagem"][0]["Controle"], "920");
}

// The execution date and the opening state: 03:00 counts for the day before the operation's
// 05:00; the Monday-only sector opened on another day is a nonconformity (1); an unknown key 3.
TEST_F(Setores, DataDeExecucaoEStatusAbertura) {
  Iniciar();
  struct Caso {
    int32_t controle;
    TDateTime quando;
    const char* setor;
    const char* dataExecucao;
    const char* statusAbertura;
  };
  const Caso casos[] = {
      {901, kSegunda + 10 * kHora, "S30", "2026-12-14", "0"},
      {902, kTerca + 3 * kHora, "S30", "2026-12-14", "0"},     // before 05:00: Monday's
      {903, kTerca + 5 * kHora, "S30", "2026-12-15", "1"},     // 05:00 exactly: Tuesday's
      {904, kDomingo + 10 * kHora, "S30", "2026-12-13", "1"},  // Sunday: not scheduled
      {905, kSegunda + 11 * kHora, "X99", "2026-12-14", "3"},  // not a sector of the company
  };
  for (const auto& c : casos) Buffer(11, c.controle, 2, c.quando, c.setor);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.controle);
    ASSERT_TRUE(teste::Esperar([&] { return Processado(c.controle); }));
    EXPECT_EQ(Valor(fmt::format("SELECT CAST(DATA_EXECUCAO AS DATE) || ' ' || STATUS_ABERTURA FROM SETORES_REALIZADOS "
                                "WHERE CONTROLE = {}",
                                c.controle)),
              std::string(c.dataExecucao) + " " + c.statusAbertura);
  }
  // The unknown key left a sectorless row and no active one; the others are active.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_REALIZADOS WHERE CONTROLE = 905 AND CODIGOSETOR IS NULL"), "1");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_ATIVOS WHERE CONTROLE = 905"), "0");
  EXPECT_TRUE(teste::Esperar([&] { return clientes[0]->Recebeu("Abrir 11 904 1"); }));
  EXPECT_TRUE(teste::Esperar([&] { return clientes[0]->Recebeu("Abrir 11 905 3"); }));
}

// A sector event whose processing fails stays unprocessed and is done once the fault is gone;
// the server goes on with the other events meanwhile. The processing server hears of the event
// once, when it is processed, not on every pass that failed it.
TEST_F(Setores, EventoQueFalhaNaoEMarcadoProcessado) {
  Iniciar();
  Executar("CREATE EXCEPTION E_TESTE_SETOR 'falha de teste'");
  Executar(
      "CREATE TRIGGER T_TESTE_SETOR FOR SETORES_REALIZADOS BEFORE INSERT AS BEGIN "
      "IF (NEW.CONTROLE = 910) THEN EXCEPTION E_TESTE_SETOR; END");
  // The trigger holds the exception it raises: the application server's role does not.
  Executar("GRANT USAGE ON EXCEPTION E_TESTE_SETOR TO TRIGGER T_TESTE_SETOR");
  Buffer(11, 910, 2, kSegunda + 8 * kHora);
  Buffer(11, 911, 2, kSegunda + 9 * kHora);
  ASSERT_TRUE(teste::Esperar([&] { return Processado(911); }));
  // The log files are Windows-1252: the line is looked for by its ASCII part.
  ASSERT_TRUE(teste::Esperar([&] { return Contar("atualizado (falha no processamento)") >= 2; }));
  EXPECT_FALSE(Processado(910));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_REALIZADOS WHERE CONTROLE = 910"), "0");
  // How many announcements to the processing server name a control, among those received so far.
  std::vector<std::pair<std::string, nlohmann::json>> avisos;
  auto anunciado = [&](const std::string& controle) {
    size_t n = 0;
    for (const auto& [funcao, corpo] : avisos)
      if (funcao == "NotificarMacros" && corpo.is_object() && corpo["Mensagem"].is_array())
        for (const auto& s : corpo["Mensagem"])
          if (s.value("Controle", "") == controle) ++n;
    return n;
  };
  // Everything the server has sent so far (911 was announced before the failures were counted).
  auto receber = [&] {
    auto r = Mensagens("ServidorProcessos", [](auto& v) { return !v.empty(); });
    avisos.insert(avisos.end(), r.begin(), r.end());
    return !r.empty();
  };
  ASSERT_TRUE(teste::Esperar([&] { return receber() && anunciado("911") >= 1; }));
  EXPECT_EQ(anunciado("910"), 0u);
  Executar("DROP TRIGGER T_TESTE_SETOR");
  EXPECT_TRUE(teste::Esperar([&] { return Processado(910); }));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_REALIZADOS WHERE CONTROLE = 910"), "1");
  EXPECT_TRUE(teste::Esperar([&] {
    receber();
    return anunciado("910") >= 1;
  }));
  EXPECT_EQ(anunciado("910"), 1u);
}

// An active row whose realized row has already ended: a collection start under it records no
// collection period (it would belong to no execution); the event is processed all the same.
TEST_F(Setores, ColetaSemSetorRealizadoAbertoNaoGravaPeriodo) {
  Iniciar();
  const TDateTime inicio = kSegunda + 8 * kHora;
  Executar(
      fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, "
                  "CODIGODISPOSITIVOAPONTAMENTO, CODIGOSTATUS, CONTROLE, DATAHORA_INICIO, DATAHORA_FIM) VALUES "
                  "(NEXT VALUE FOR GEN_SETORES_REALIZADOS, 30, 11, 20, 2, 935, '{}', '{}')",
                  plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", inicio),
                  plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", inicio + kHora)));
  Executar(
      "INSERT INTO SETORES_ATIVOS (CODIGOEMPRESA, CODIGOSETOR, CODIGOVEICULO, CONTROLE, CODIGOSTATUS, "
      "CODIGODISPOSITIVOAPONTAMENTO) VALUES (1, 30, 11, 935, 2, 20)");
  Buffer(11, 935, 3, inicio + 2 * kHora);
  ASSERT_TRUE(teste::Esperar([&] { return Processado(935); }));
  EXPECT_EQ(Valor("SELECT CODIGOSTATUS FROM SETORES_ATIVOS WHERE CONTROLE = 935"), "3");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_COLETA"), "0");
}

// A serial that would leave the units' log folder: one line, the sector log instead, the event
// processed and the server on.
TEST_F(Setores, NumeroDeSerieForaDaPastaVaiParaOLogDeSetores) {
  Iniciar();
  Buffer(11, 920, 2, kSegunda + 10 * kHora, "S30", "../x");
  Buffer(11, 920, 3, kSegunda + 11 * kHora, "S30", "../x");
  ASSERT_TRUE(teste::Esperar(
      [&] { return Valor("SELECT COUNT(*) FROM SETORES_BUFFER WHERE CONTROLE = 920 AND PROCESSADO = 'T'") == "2"; }));
  EXPECT_EQ(Contar("número de série recusado [../x]"), 0u);  // Windows-1252 in the file
  EXPECT_EQ(Contar("rie recusado [../x]"), 1u);
  EXPECT_FALSE(std::filesystem::exists(pasta / "Logs" / "DBClient" / "x"));
  EXPECT_FALSE(std::filesystem::exists(pasta / "Logs" / "DBClient" / "ProcessarSetor" / ".." / "x"));
  // The unit with a sound serial has its own log.
  Buffer(10, 921, 2, kSegunda + 10 * kHora);
  ASSERT_TRUE(teste::Esperar([&] { return Processado(921); }));
  EXPECT_TRUE(std::filesystem::is_directory(pasta / "Logs" / "DBClient" / "ProcessarSetor" / "N0000001"));
}

// Broker down: the sessions are still served and the bridge message is dropped; once it is back,
// "RecarregarSetores" goes before any other bridge message.
TEST_F(Setores, DepoisDeQuedaDoBrokerRecarregarSetoresVaiPrimeiro) {
  Iniciar();
  broker->Parar();
  ASSERT_TRUE(teste::Esperar([&] { return !dm->Gerente().GerenciamentoIniciado(); }));
  Buffer(10, 930, 2, kSegunda + 10 * kHora);
  ASSERT_TRUE(teste::Esperar([&] { return clientes[0]->Recebeu("Abrir 10 930 0"); }));
  ASSERT_TRUE(teste::Esperar([&] { return Contar("ActiveMQ: Gerenciamento n") > 0; }));
  broker->Iniciar();
  Ouvir("DBClient.Bridge.Setores");
  ASSERT_TRUE(teste::Esperar([&] { return dm->Gerente().GerenciamentoIniciado(); }, 60s));
  Buffer(10, 931, 2, kSegunda + 11 * kHora);
  ASSERT_TRUE(teste::Esperar([&] { return clientes[0]->Recebeu("Abrir 10 931 0"); }));
  // The sector log tells the order the bridge got them in.
  ASSERT_TRUE(teste::Esperar([&] { return Contar("ActiveMQ: Enviando \"AdicionarSetor\"") > 0; }));
  const std::string log = teste_dbc::LerLog(pasta, "logSetores_");
  const auto queda = log.rfind("ActiveMQ: Gerenciamento n");
  const auto recarregar = log.find("ActiveMQ: Enviando \"RecarregarSetores\"", queda);
  const auto adicionar = log.find("ActiveMQ: Enviando \"AdicionarSetor\"", queda);
  ASSERT_NE(recarregar, std::string::npos);
  ASSERT_NE(adicionar, std::string::npos);
  EXPECT_LT(recarregar, adicionar);
  // As the consumer sees it, when it was listening in time.
  auto bridge = Mensagens("DBClient.Bridge.Setores", Ate("AbrirSetores"));
  if (!bridge.empty() && bridge.front().first != "AbrirSetores" && bridge.front().first != "AdicionarSetor")
    EXPECT_EQ(bridge.front().first, "RecarregarSetores");
}

// Active sectors whose newest macro event is more than three days old are finished at the first
// cycle; a younger one stays, and so does one without any event (nothing to count from).
TEST_F(Setores, SetorAtivoInativoHaMaisDeTresDiasEFinalizado) {
  const TDateTime agora = plataforma::Agora();
  Iniciar(false, [&] {
    for (int c : {940, 941, 942})
      Executar(
          fmt::format("INSERT INTO SETORES_ATIVOS (CODIGOEMPRESA, CODIGOSETOR, CODIGOVEICULO, CONTROLE, "
                      "CODIGOSTATUS, CODIGODISPOSITIVOAPONTAMENTO) VALUES (1, 30, 10, {}, 3, 20)",
                      c));
    auto evento = [&](int controle, TDateTime quando) {
      TBancoDados b(ParametrosDeTextoConexao(LerTextoConexao(texto)));
      TTransacao t(b);
      TComando c(t,
                 "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, DATAHORA, CHAVE_ESTRANGEIRA) "
                 "VALUES (GEN_ID(GEN_MCR_FUNCOES, 1), 10, :D, :C)");
      c.SetDateTime("D", quando);
      c.SetString("C", std::to_string(controle));
      c.Executar();
      t.Commit();
    };
    evento(940, agora - 3.0 - 1.0 / 1440);  // three days and a minute
    evento(941, agora - 3.0 + 1.0 / 24);    // an hour short of three days
  });
  // Done at the first cycle, before the sessions of this test exist: the rows and the log tell.
  ASSERT_TRUE(teste::Esperar([&] { return Contar("Finalizando setor inativo Controle=940") == 1; }));
  EXPECT_EQ(Valor("SELECT LIST(CONTROLE) FROM (SELECT CONTROLE FROM SETORES_ATIVOS ORDER BY CONTROLE)"), "941,942");
  EXPECT_EQ(Contar("Finalizando setor inativo"), 1u);
}

// A vehicle that left the garage (status 4) without a realized sector on that day gets a
// nonconformity row (5); with one it is only marked checked (6).
TEST_F(Setores, SaidaDaGaragemSemSetorGeraInconformidade) {
  Iniciar();
  Executar(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, DATAHORA_INICIO, "
      "STATUS_ABERTURA) VALUES (GEN_ID(GEN_SETORES_REALIZADOS, 1), 30, 11, 950, '2026-12-14', '2026-12-14 06:00', '0')");
  Executar(
      "INSERT INTO VEICULOS_STATUS (CODIGO, CODIGOVEICULO, CODIGOSTATUS, DATAHORA) VALUES (1, 11, 4, "
      "'2026-12-14 07:00')");
  Executar(
      "INSERT INTO VEICULOS_STATUS (CODIGO, CODIGOVEICULO, CODIGOSTATUS, DATAHORA) VALUES (2, 12, 4, "
      "'2026-12-14 07:30')");
  ASSERT_TRUE(
      teste::Esperar([&] { return Valor("SELECT COUNT(*) FROM VEICULOS_STATUS WHERE CODIGOSTATUS = 6") == "2"; }));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_REALIZADOS WHERE CODIGOVEICULO = 11"), "1");
  EXPECT_EQ(Valor("SELECT STATUS_ABERTURA || ' ' || CODIGOSTATUS || ' ' || CAST(DATA_EXECUCAO AS DATE) || ' ' || "
                  "DATAHORA_INICIO FROM SETORES_REALIZADOS WHERE CODIGOVEICULO = 12"),
            "5 2 2026-12-14 2026-12-14 07:30:00.0000");
}

// Recomposition from the buffer while the integration service is down: the sectorless execution
// of the last day whose opening row named a sector becomes that sector's execution, with the
// realized row's pointing unit; one started two days ago is left alone. The service down costs
// one log line, however often it is tried.
TEST_F(Setores, RecomposicaoPeloBufferComIntegradorFora) {
  const TDateTime agora = plataforma::Agora();
  Iniciar(false, [&] {
    for (auto [controle, inicio] : {std::pair{960, agora - 2 * kHora}, {961, agora - 2.0}}) {
      TBancoDados b(ParametrosDeTextoConexao(LerTextoConexao(texto)));
      TTransacao t(b);
      TComando r(
          t,
          "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVOAPONTAMENTO, CODIGOSTATUS, "
          "CONTROLE, DATA_EXECUCAO, DATAHORA_INICIO, STATUS_ABERTURA) VALUES (GEN_ID(GEN_SETORES_REALIZADOS, 1), "
          "10, 20, 2, :C, :E, :I, '2')");
      r.SetInteger("C", controle);
      r.SetDateTime("E", std::floor(inicio));
      r.SetDateTime("I", inicio);
      r.Executar();
      TComando bf(t,
                  "INSERT INTO SETORES_BUFFER (SETOR, TIPO, CONTROLE, CODIGO_VEICULO, CODIGODISPOSITIVOAPONTAMENTO, "
                  "NUMERO_SERIE, DATAHORA, CODIGO_STATUS, PROCESSADO) VALUES ('S30', 'T1', :C, 10, 20, 'N0000001', "
                  ":I, 2, 'T')");
      bf.SetInteger("C", controle);
      bf.SetDateTime("I", inicio);
      bf.Executar();
      t.Commit();
    }
  });
  // Done at the first cycle (before the sessions of this test exist): the rows tell.
  ASSERT_TRUE(teste::Esperar([&] {
    return Valor("SELECT CODIGOSETOR || ' ' || STATUS_ABERTURA FROM SETORES_REALIZADOS WHERE CONTROLE = 960") == "30 0";
  }));
  EXPECT_EQ(Valor("SELECT CODIGODISPOSITIVOAPONTAMENTO FROM SETORES_ATIVOS WHERE CONTROLE = 960"), "20");
  EXPECT_EQ(Valor("SELECT COALESCE(CODIGOSETOR, 0) FROM SETORES_REALIZADOS WHERE CONTROLE = 961"), "0");
  // An event without a sector key asks the (silent) integration service: one line, the event goes on.
  TBancoDados b(ParametrosDeTextoConexao(LerTextoConexao(texto)));
  for (int c : {962, 963}) {
    TTransacao t(b);
    TComando bf(t,
                "INSERT INTO SETORES_BUFFER (CONTROLE, CODIGO_VEICULO, CODIGODISPOSITIVOAPONTAMENTO, NUMERO_SERIE, "
                "DATAHORA, CODIGO_STATUS, PROCESSADO) VALUES (:C, 10, 20, 'N0000001', :I, 2, 'F')");
    bf.SetInteger("C", c);
    bf.SetDateTime("I", kSegunda + 10 * kHora);
    bf.Executar();
    t.Commit();
  }
  ASSERT_TRUE(teste::Esperar([&] { return Processado(962) && Processado(963); }));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM SETORES_REALIZADOS WHERE CONTROLE IN (962, 963) AND CODIGOSETOR IS NULL"), "2");
  EXPECT_EQ(Contar("Falha na comunica"), 1u);
}

// With the integration service up: a new export recomposes the sectorless execution from the
// route sheet the service gives for its control and vehicle, and the sessions hear of the export.
TEST_F(Setores, RecomposicaoPelaIntegracaoQuandoHaNovaExportacao) {
  Iniciar(true);
  {
    std::lock_guard g(falso->m);
    falso->setores["970/V10"] = "S30";
  }
  const TDateTime inicio = plataforma::Agora() - kHora;
  {
    TBancoDados b(ParametrosDeTextoConexao(LerTextoConexao(texto)));
    TTransacao t(b);
    TComando r(t,
               "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVOAPONTAMENTO, CODIGOSTATUS, "
               "CONTROLE, DATA_EXECUCAO, DATAHORA_INICIO, STATUS_ABERTURA) VALUES (GEN_ID(GEN_SETORES_REALIZADOS, 1), "
               "10, 20, 2, 970, :E, :I, '2')");
    r.SetDateTime("E", std::floor(inicio));
    r.SetDateTime("I", inicio);
    r.Executar();
    t.Commit();
  }
  falso->novaExportacao = true;
  ASSERT_TRUE(teste::Esperar([&] { return clientes[0]->Recebeu("Abrir 10 970 0"); }));
  EXPECT_EQ(Valor("SELECT CODIGOSETOR || ' ' || STATUS_ABERTURA || ' ' || CAST(DATA_EXECUCAO AS DATE) FROM "
                  "SETORES_REALIZADOS WHERE CONTROLE = 970"),
            "30 0 2026-12-14");
  EXPECT_EQ(
      Valor("SELECT CODIGOVEICULO || ' ' || CODIGODISPOSITIVOAPONTAMENTO FROM SETORES_ATIVOS WHERE CONTROLE = 970"),
      "10 20");
  EXPECT_EQ(Contar("Falha na comunica"), 0u);
}

// A start the integration service finds no route sheet for keeps, on its realized row, the text
// that says what was expected instead: the vehicle's own route sheet, the vehicle that should run
// this control, or that the shift is wrong.
TEST_F(Setores, ControleEsperadoGuardaOTextoDaIntegracao) {
  Iniciar(true);
  {
    std::lock_guard g(falso->m);
    falso->rdVeiculos["V10"] = "12";
    falso->rds["12"] = {"V10", "DIURNO"};
    falso->rds["981"] = {"V99", "DIURNO"};
    falso->rds["982"] = {"V11", "NOTURNO"};
  }
  TBancoDados b(ParametrosDeTextoConexao(LerTextoConexao(texto)));
  for (auto [controle, veiculo] : {std::pair{980, 10}, {981, 11}, {982, 11}}) {
    TTransacao t(b);
    TComando bf(t,
                "INSERT INTO SETORES_BUFFER (CONTROLE, CODIGO_VEICULO, IDENTIFICADOR_VEICULO, "
                "CODIGODISPOSITIVOAPONTAMENTO, NUMERO_SERIE, DATAHORA, CODIGO_STATUS, PROCESSADO) VALUES (:C, :V, :ID, "
                "20, 'N0000001', :I, 2, 'F')");
    bf.SetInteger("C", controle);
    bf.SetInteger("V", veiculo);
    bf.SetString("ID", "V" + std::to_string(veiculo));
    bf.SetDateTime("I", kSegunda + 10 * kHora);
    bf.Executar();
    t.Commit();
  }
  ASSERT_TRUE(teste::Esperar([&] { return Processado(980) && Processado(981) && Processado(982); }));
  EXPECT_EQ(Valor("SELECT LIST(X, ';') FROM (SELECT CONTROLE || '=' || STATUS_ABERTURA || '/' || "
                  "COALESCE(CONTROLE_ESPERADO, '-') AS X FROM SETORES_REALIZADOS WHERE CONTROLE IN (980, 981, 982) "
                  "ORDER BY CONTROLE)"),
            "980=1/RD 12;981=1/Veiculo V99;982=1/Turno Errado");
}

TEST(SetoresNomes, NumeroDeSerieSeguro) {
  for (const char* s : {"N0000001", "ABC-12_3", "a.b"}) EXPECT_TRUE(NumeroSerieSeguro(s)) << s;
  for (const char* s : {"", ".", "..", "../x", "a/b", "a\\b", "x..", "C:", "a\nb"})
    EXPECT_FALSE(NumeroSerieSeguro(s)) << s;
}

TEST(SetoresNomes, PeriodoETurnoDoHorario) {
  struct Caso {
    double hora;
    const char* periodo;
  };
  for (const Caso c : {Caso{3.99, "N"}, {4.0, "D"}, {12.0, "D"}, {17.0, "D"}, {17.01, "N"}, {23.5, "N"}}) {
    const TDateTime t = kSegunda + c.hora * kHora;
    EXPECT_EQ(PeriodoDoHorario(t), c.periodo) << c.hora;
    EXPECT_EQ(TurnoDoHorario(t), std::string(c.periodo) == "D" ? "DIURNO" : "NOTURNO");
  }
}

}  // namespace
