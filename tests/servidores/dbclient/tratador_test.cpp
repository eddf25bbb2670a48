// PonteCliente's broker handler on a private ActiveMQ: every function reaches its operation
// (names in any case), the functions that command units or touch data are obeyed only from the
// entitled broker user, the notifications to the other servers leave in the order queued, and
// bad input costs one log line while the server goes on.
#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbclient/host/NotificarServidores.h"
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

namespace {

class Tratador : public ::testing::Test {
protected:
  static void SetUpTestSuite() { broker = new teste::BrokerPrivado("dbc_tratador"); }
  static void TearDownTestSuite() {
    delete broker;
    broker = nullptr;
  }

  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbc_tratador");
    plataforma::config::DefinirPastaPrograma(pasta);
    texto = teste::TextoConexaoEmbarcado(teste::NovoBancoEmbarcado("dbc_tratador"));
    std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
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
      dat.Salvar();
    }
    // Vehicle 10 on unit 20 (serial N0000001) in control group 1, with two CRC rows.
    Executar("INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, APAGADO) VALUES (20, 'N0000001', 'F')");
    Executar(
        "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
        "VALUES (1, 10, 20, 'F', 0)");
    Executar(
        "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
        "CODIGOOPERACAOPRIMARIA, CODIGOMACRO) VALUES (1, 1, 10, 20, 5, 3)");
    Executar(
        "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (1, 10, '00', 1)");
    Executar(
        "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (2, 10, '01', 1)");

    for (const char* t : {"ServidorProcessos", "DBDispositivos", "DBDispositivosHistorico"}) {
      auto c = Conectar("norvale");
      c->Inscrever(std::string("/topic/norvale.") + t, 5000ms);
      ouvintes[t] = std::move(c);
    }
    remetentes["norvale"] = Conectar("norvale");
    remetentes["supervisao"] = Conectar("supervisao");

    dm = NovoDM(Opcoes());
    // The reader is subscribed once a request is answered.
    ASSERT_TRUE(teste::Esperar(
        [&] {
          Enviar("norvale", "SolicitarStatusVeiculo", R"({"CodigoVeiculo":999})");
          return teste::Esperar([&] { return Contar("Veiculo 999 n") > 0; }, 500ms);
        },
        60s));
  }
  void TearDown() override {
    laco.Executar([this] { dm->Parar(); });
    dm.reset();
  }

  std::unique_ptr<ClienteStomp> Conectar(const std::string& usuario) {
    plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais(usuario));
    auto c = std::make_unique<ClienteStomp>();
    c->Conectar("127.0.0.1", broker->Porta(), cred.LerTexto("ActiveMQ", "Login"), cred.LerTexto("ActiveMQ", "Senha"));
    return c;
  }
  void Enviar(const std::string& usuario, const std::string& funcao, const std::string& corpo) {
    remetentes.at(usuario)->Enviar("/topic/norvale.DBClient",
                                   {{"Sender", "Teste"}, {"Funcao", funcao}, {"TopicoResposta", "Teste"}}, corpo);
  }
  // The next message on a destination with that function (others are skipped); none in 10 s.
  std::optional<nlohmann::json> Receber(const std::string& topico, const std::string& funcao,
                                        std::chrono::milliseconds limite = 10s) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fim)
      if (auto q = ouvintes.at(topico)->Receber(100ms); q && q->Cabecalho("Funcao") == funcao)
        return q->Corpo.empty() ? nlohmann::json() : nlohmann::json::parse(q->Corpo);
    return std::nullopt;
  }
  // The functions of the messages a destination got within the time, in order.
  std::vector<std::string> Funcoes(const std::string& topico, size_t quantos) {
    std::vector<std::string> r;
    const auto fim = std::chrono::steady_clock::now() + 10s;
    while (r.size() < quantos && std::chrono::steady_clock::now() < fim)
      if (auto q = ouvintes.at(topico)->Receber(100ms)) {
        std::string f = q->Cabecalho("Funcao");
        if (!q->Corpo.empty()) f += " " + q->Corpo;
        r.push_back(f);
      }
    return r;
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
  // Every log of the program, concatenated (they are Windows-1252: searches keep to ASCII).
  std::string Logs() { return teste_dbc::TodosOsLogs(pasta); }
  size_t Contar(const std::string& trecho) {
    const std::string l = Logs();
    size_t n = 0;
    for (auto p = l.find(trecho); p != std::string::npos; p = l.find(trecho, p + 1)) ++n;
    return n;
  }

  // The application server made again (the one of SetUp stopped first). The reload requests go
  // non-persistent, and the broker keeps those only for a subscriber that is connected: the
  // writer's connection tries, 2 s apart, leave a test's subscribers time to connect first after
  // an outage. `limiteFila`: the broker queue's room.
  void NovoServidor(size_t limiteFila = TFilaStomp::kLimitePadrao) {
    if (dm) {
      laco.Executar([this] { dm->Parar(); });
      dm.reset();
    }
    TOpcoesDM o = Opcoes();
    o.OpcoesGerente.AtrasoFalha = o.OpcoesGerente.AtrasoMaximo = 2s;
    o.OpcoesGerente.LimiteFila = limiteFila;
    dm = NovoDM(o);
  }
  // The suite's server settings: quick passes, no client events.
  TOpcoesDM Opcoes() const {
    TOpcoesDM o;
    o.Pasta = pasta;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 200ms;
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 2;
    return o;
  }
  // A server started on the suite's loop.
  std::unique_ptr<TdmPrincipal> NovoDM(const TOpcoesDM& o) {
    auto d = std::make_unique<TdmPrincipal>(laco.Io(), o);
    asio::post(laco.Io(), [p = d.get()] { p->Iniciar(); });
    return d;
  }

  static inline teste::BrokerPrivado* broker = nullptr;
  teste::LacoPrincipal laco;
  std::filesystem::path pasta;
  std::string texto;
  std::map<std::string, std::unique_ptr<ClienteStomp>> ouvintes, remetentes;
  std::unique_ptr<TdmPrincipal> dm;
};

TEST_F(Tratador, CadaFuncaoChegaASuaOperacao) {
  struct Caso {
    const char* funcao;
    const char* corpo;
    const char* linha;  // what the operation it reached writes to a log
  };
  const Caso casos[] = {
      {"InformarNovosAlarmes", R"({"Lista":[{"CodigoAlarmeVeiculo":1}]})",
       "Avisando 1 novos alarmes - TProcessarAlarmes"},
      {"informarnovosperiodicos", R"({"Lista":[{"CodigoVeiculo":10}]})", "Copiar Lista"},
      {"InformaCumprimentoSetor", R"({"Porcentagem":50,"CodigoSetor":4,"DataHora":46000,"Descricao":"S4"})",
       "AtualizarCumprimentoSetores"},
      {"AtualizarParciais", R"({"Item":{"CodigoSetor":4}})", "AtualizarParciaisSetores"},
      {"BuscarEnderecoObjeto", R"({"Lat":-23.5,"Lon":-46.6})", "BuscarEnderecoObjeto n"},
      {"BuscarEnderecoGoogle", R"({"Lat":-23.5,"Lon":-46.6,"rua":true})", "BuscarEnderecoGoogle n"},
      {"InformarNovoStatusVeiculo", R"({"Lista":[{}]})", "Adicionado 1 itens de status"},
      {"InformarNovasMensagens", R"({"Lista":[{}]})", "TProcessarMensagens: 1 mensagens recebidas"},
      {"STATUSCOMANDOSTEMPOREAL", R"({"Lista":[{}]})", "TProcessarMensagens: 1 mensagens recebidas"},
      // The command road: status reports reach the dispatch worker's queue, lists the preparation.
      {"AtualizarStatusComandoListaDBC", R"({"Lista":[{"Codigo":5}]})", "[.5] A Atualizar Status"},
      {"Acumular", R"({"CodigoComandosDispositivos":6,"Informacao":"10/20"})", "[.6] A Atualizar Status"},
      {"AtualizarStatusPendencia",
       R"({"CodigoPendencia":7,"StatusPendencia":"E","NumeroSerie":"N0000001","IdentificadorDispositivo":"00",)"
       R"("IdentificadorTecnologia":"10"})",
       "[N0000001.7] A Atualizar Status para E"},
      // an "X" the device server could not deliver comes with its time to try again
      {"AtualizarStatusPendencia",
       R"({"CodigoPendencia":8,"StatusPendencia":"X","TempoTimeout":46000.5,"NumeroSerie":"N0000001",)"
       R"("IdentificadorDispositivo":"00","IdentificadorTecnologia":"10"})",
       "[N0000001.8] A Atualizar Status para X (Aguardando Reconexao)"},
      {"EnviarComandosDispositivo", R"({"Lista":[{"Codigo":0,"NumeroSerie":"N0000001"}]})",
       "Processando ListaExecuta: 001"},
      {"ComandosTempoReal", R"({"CodigoVeiculo":999,"Status":true})", "999 sem unidade"},
      {"SolicitarStatusTodosVeiculos", R"({"CodigoGrupoControle":77})", "GrupoControle 77 n"},
      {"solicitarstatusveiculo", R"({"CodigoVeiculo":88})", "Veiculo 88 n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.funcao);
    const size_t antes = Contar(c.linha);
    Enviar("norvale", c.funcao, c.corpo);
    EXPECT_TRUE(teste::Esperar([&] { return Contar(c.linha) > antes; }));
  }
  // The two primary-operation functions change the vehicle's control-group rows.
  Enviar("norvale", "AtualizarMacroOperacaoPrimaria", R"({"CodigoVeiculo":10,"CodigoMacroNew":8})");
  EXPECT_TRUE(teste::Esperar([&] { return Valor("SELECT CODIGOMACRO FROM GRUPOSCONTROLE_VEICULOS") == "8"; }));
  Enviar("norvale", "atualizaroperacaoprimaria",
         R"({"CodigoVeiculo":10,"CodigoOperacaoNew":7,"CodigoOperacaoOld":5,"DataHoraIniNew":46001.5,)"
         R"("DataHoraIniOld":46000.25,"CodigoMacroNew":9})");
  EXPECT_TRUE(
      teste::Esperar([&] { return Valor("SELECT CODIGOOPERACAOPRIMARIA FROM GRUPOSCONTROLE_VEICULOS") == "7"; }));
  EXPECT_EQ(Valor("SELECT CODIGOMACRO FROM GRUPOSCONTROLE_VEICULOS"), "9");
  EXPECT_EQ(Valor("SELECT CODIGOOPERACAO FROM GRUPOSCONTROLE_VEICULOS_HIST_OP"), "5");
}

TEST_F(Tratador, CRCDoGrupoPedeAListaEOStatusDasUnidades) {
  Enviar("norvale", "AlteraCRCVeiculoCG", R"({"CodigoVeiculo":10,"CodigoCRC":4242,"IdentificadorDispositivo":"01"})");
  auto pendencia = Receber("DBDispositivos", "InserirPendencia");
  ASSERT_TRUE(pendencia);
  EXPECT_EQ(Valor("SELECT CRC FROM VEICULOS_CG_CRC WHERE DISPOSITIVO_IDENTIFICADOR = '01'"), "4242");
  Enviar("norvale", "AlteraCRCVeiculoCG", R"({"CodigoVeiculo":10,"CodigoCRC":4343,"IdentificadorDispositivo":"00"})");
  // "00": the CRC list is reloaded at the store (only now: not after "01"), then every unit of
  // the vehicle is asked its status.
  const auto funcoes = Funcoes("DBDispositivos", 2);
  ASSERT_EQ(funcoes.size(), 2u);
  EXPECT_EQ(funcoes[0].rfind("InserirPendencia", 0), 0u) << funcoes[0];
  EXPECT_EQ(funcoes[1], "AtualizarListaCRC");
  EXPECT_EQ(Valor("SELECT CRC FROM VEICULOS_CG_CRC WHERE DISPOSITIVO_IDENTIFICADOR = '00'"), "4343");
  const auto& p = *pendencia;
  EXPECT_EQ(p.value("NumeroSerie", ""), "N0000001");
  EXPECT_EQ(p.value("IdentificadorDispositivo", ""), "00");
  EXPECT_EQ(p.value("Tecnologia", ""), "10");
  EXPECT_EQ(p.value("Comando", "?"), "");
  EXPECT_EQ(p.value("Parametros", ""), "k\n");
}

TEST_F(Tratador, FuncoesDeDadosSoDoUsuarioAutorizado) {
  const std::string lista = R"({"Lista":[{"CodigoVeiculo":10,"NumeroSerie":"N0000001","NovoCRC":"ABCD"}]})";
  Enviar("supervisao", "AtualizarVeiculosCG", lista);
  Enviar("supervisao", "EnviarComandosDispositivo", R"({"Lista":[{"Codigo":0}]})");
  Enviar("supervisao", "AtualizarOperacaoPrimaria", R"({"CodigoVeiculo":10,"CodigoOperacaoNew":6})");
  EXPECT_TRUE(teste::Esperar([&] { return Contar("recusado: usu") >= 3; }));
  EXPECT_EQ(Contar("AtualizarVeiculosCG 1 ve"), 0u);
  EXPECT_EQ(Valor("SELECT CODIGOOPERACAOPRIMARIA FROM GRUPOSCONTROLE_VEICULOS"), "5");
  Enviar("norvale", "atualizarveiculoscg", lista);
  auto m = Receber("DBDispositivos", "AtualizarVeiculosCG");
  ASSERT_TRUE(m);
  ASSERT_TRUE((*m)["Mensagem"].is_array());
  ASSERT_EQ((*m)["Mensagem"].size(), 1u);
  EXPECT_EQ((*m)["Mensagem"][0].value("NovoCRC", ""), "ABCD");
  EXPECT_EQ(Funcoes("DBDispositivos", 1), std::vector<std::string>{});  // the refused one never left
}

TEST_F(Tratador, NotificacoesSaemNaOrdemDaFila) {
  dm->AtualizarVeiculoDBD();
  dm->RecarregarSetor(4);
  dm->RecarregarSetor(9);
  dm->Notificacoes().Adicionar(uint8_t{20}, 1);  // no such kind: one line, the rest still goes
  dm->RecarregarSetor(4);
  TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG cg;
  cg.Add().NumeroSerie = "N0000001";
  EXPECT_TRUE(dm->AtualizarVeiculosCG(cg));
  dm->AlterouTecnologia();
  cg.GetItems(0)->NumeroSerie = "MUDOU";  // the queued copy is what leaves
  EXPECT_EQ(Funcoes("ServidorProcessos", 4),
            (std::vector<std::string>{"RecarregarOperacoes", R"(RecarregarSetor {"CodigoSetor":4})",
                                      R"(RecarregarSetor {"CodigoSetor":9})", R"(RecarregarSetor {"CodigoSetor":4})"}));
  EXPECT_EQ(Funcoes("DBDispositivosHistorico", 1), std::vector<std::string>{"AtualizarVeiculo"});
  const auto dbd = Funcoes("DBDispositivos", 3);
  ASSERT_EQ(dbd.size(), 3u);
  EXPECT_EQ(dbd[0], "AtualizarVeiculo");
  EXPECT_NE(dbd[1].find("N0000001"), std::string::npos) << dbd[1];
  EXPECT_EQ(dbd[2], "AtualizarTecnologia");
  EXPECT_EQ(Contar("TipoNotificacaoDesconhecido"), 1u);
}

// A durable subscriber of one destination, kept on the broker while it is away: the functions of
// what reached it, in order, each acknowledged.
struct AssinanteDuravel {
  AssinanteDuravel(const teste::BrokerPrivado& b, std::string topico) : broker(b), id("TesteNotif" + topico) {
    destino = "/topic/norvale." + topico;
    Conectar();
  }
  void Conectar() {
    plataforma::config::ArquivoIni cred(broker.ArquivoCredenciais("norvale"));
    cliente.Conectar("127.0.0.1", broker.Porta(), cred.LerTexto("ActiveMQ", "Login"),
                     cred.LerTexto("ActiveMQ", "Senha"), 10s, id);
    cliente.InscreverDuravel(destino, id, 100, 5s);
  }
  // Reads until a message whose function and body text hold `ultimo` (none within 20 s: what came).
  std::vector<std::string> Ate(const std::string& ultimo) {
    std::vector<std::string> r;
    const auto fim = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < fim) {
      auto q = cliente.Receber(200ms);
      if (!q || q->Comando != "MESSAGE") continue;
      cliente.Confirmar(q->Cabecalho("message-id"));
      std::string f = q->Cabecalho("Funcao");
      if (!q->Corpo.empty()) f += " " + q->Corpo;
      r.push_back(f);
      if (f.find(ultimo) != std::string::npos) break;
    }
    return r;
  }
  const teste::BrokerPrivado& broker;
  std::string id, destino;
  ClienteStomp cliente;
};

// The broker queue refuses every send until the program's writer has connected once (the
// application server started while the broker was down): the notices wait in their own queue
// and go when the broker is there, in the order queued, none twice; a notice for two programs
// that one of them got already is not sent to it again. An outage later loses nothing either.
TEST_F(Tratador, NotificacaoRecusadaEsperaOBrokerENaoSeDuplica) {
  AssinanteDuravel processos(*broker, "ServidorProcessos"), dbd(*broker, "DBDispositivos");
  processos.cliente.Desconectar();
  dbd.cliente.Desconectar();
  laco.Executar([this] { dm->Parar(); });
  dm.reset();
  broker->Parar();

  NovoServidor();
  ASSERT_TRUE(
      teste::Esperar([&] { return dm->Trabalhador<TProcessarNotificacoes>("NotificarServidores") != nullptr; }, 30s));
  ServidorDataBase_Intf::TListaSetores setores;
  setores.Add().Controle = "931";
  dm->RecarregarSetor(4);
  dm->NotificarMacros(setores);
  dm->AtualizarVeiculoDBD();  // "RecarregarOperacoes", then "AtualizarVeiculo" to both stores
  dm->RecarregarSetor(9);
  ASSERT_TRUE(teste::Esperar([&] { return Contar("TNotificarServidores.Notificar.ServidorProcessos.Setor") > 0; }));
  EXPECT_EQ(dm->Notificacoes().Pendentes(), 5u);
  dm->RecarregarSetor(11);  // queued during the wait: after the refused ones
  broker->Iniciar();
  processos.Conectar();
  dbd.Conectar();

  const auto p = processos.Ate(R"({"CodigoSetor":11})");
  ASSERT_EQ(p.size(), 5u) << ::testing::PrintToString(p);
  EXPECT_EQ(p[0], R"(RecarregarSetor {"CodigoSetor":4})");
  EXPECT_EQ(p[1].rfind("NotificarMacros ", 0), 0u) << p[1];
  EXPECT_NE(p[1].find("931"), std::string::npos) << p[1];
  EXPECT_EQ(p[2], "RecarregarOperacoes");
  EXPECT_EQ(p[3], R"(RecarregarSetor {"CodigoSetor":9})");
  EXPECT_EQ(dbd.Ate("AtualizarVeiculo"), std::vector<std::string>{"AtualizarVeiculo"});
  EXPECT_TRUE(teste::Esperar([&] { return dm->Notificacoes().Pendentes() == 0u; }));
  EXPECT_EQ(Contar("TNotificarServidores.Notificar.ServidorProcessos.Setor"), 1u);  // one line for the wait
  EXPECT_EQ(Contar("retidas enviadas"), 1u);

  // An outage once connected: the broker queue keeps them for the next writer.
  processos.cliente.Desconectar();
  dbd.cliente.Desconectar();
  broker->Parar();
  dm->RecarregarSetor(12);
  dm->NotificarMacros(setores);
  ASSERT_TRUE(teste::Esperar([&] { return dm->Notificacoes().Pendentes() == 0u; }));
  broker->Iniciar();
  processos.Conectar();
  dbd.Conectar();
  const auto q = processos.Ate("NotificarMacros");
  ASSERT_EQ(q.size(), 2u) << ::testing::PrintToString(q);
  EXPECT_EQ(q[0], R"(RecarregarSetor {"CodigoSetor":12})");
  // Nothing doubled: the next notice follows at once.
  dm->RecarregarSetor(13);
  EXPECT_EQ(processos.Ate(R"({"CodigoSetor":13})"), std::vector<std::string>{R"(RecarregarSetor {"CodigoSetor":13})"});
  dm->AtualizarTecnologia();
  EXPECT_EQ(dbd.Ate("AtualizarTecnologia"), std::vector<std::string>{"AtualizarTecnologia"});
}

// A notice for two programs whose second message the broker queue refuses (full while the broker
// is away) waits for that one only: the first program gets it once.
TEST_F(Tratador, NotificacaoParaDoisProgramasNaoRepeteOPrimeiro) {
  AssinanteDuravel processos(*broker, "ServidorProcessos"), dbd(*broker, "DBDispositivos"),
      historico(*broker, "DBDispositivosHistorico");
  NovoServidor(2);
  ASSERT_TRUE(
      teste::Esperar([&] { return dm->Trabalhador<TProcessarNotificacoes>("NotificarServidores") != nullptr; }, 30s));
  dm->RecarregarSetor(1);  // once it arrives, the writer is connected
  ASSERT_EQ(processos.Ate(R"({"CodigoSetor":1})").size(), 1u);
  ASSERT_TRUE(teste::Esperar([&] { return dm->Notificacoes().Pendentes() == 0u; }));
  for (auto* a : {&processos, &dbd, &historico}) a->cliente.Desconectar();
  broker->Parar();
  // "RecarregarOperacoes" and the first "AtualizarVeiculo" fill the queue's two places.
  dm->AtualizarVeiculoDBD();
  ASSERT_TRUE(
      teste::Esperar([&] { return Contar("TNotificarServidores.Notificar.DBD.ServidorDBD.AtualizarVeiculo") > 0; }));
  EXPECT_EQ(dm->Notificacoes().Pendentes(), 1u);
  broker->Iniciar();
  for (auto* a : {&processos, &dbd, &historico}) a->Conectar();
  EXPECT_EQ(historico.Ate("AtualizarVeiculo"), std::vector<std::string>{"AtualizarVeiculo"});
  EXPECT_EQ(processos.Ate("RecarregarOperacoes"), std::vector<std::string>{"RecarregarOperacoes"});
  dm->AtualizarTecnologia();  // what follows: nothing came between
  EXPECT_EQ(dbd.Ate("AtualizarTecnologia"), (std::vector<std::string>{"AtualizarVeiculo", "AtualizarTecnologia"}));
}

TEST_F(Tratador, EntradaRuimCustaUmaLinhaEOServidorContinua) {
  Enviar("norvale", "FuncaoQueNaoExiste", R"({"x":1})");
  EXPECT_TRUE(teste::Esperar([&] { return Contar("[FuncaoQueNaoExiste]") > 0; }));
  EXPECT_NE(Logs().find("identificada! Mensagem"), std::string::npos);
  Enviar("norvale", "SolicitarStatusVeiculo", "{nope");
  EXPECT_TRUE(teste::Esperar([&] { return Contar("Processando Fun") > 0; }));
  // Still serving.
  Enviar("norvale", "SolicitarStatusVeiculo", R"({"CodigoVeiculo":77})");
  EXPECT_TRUE(teste::Esperar([&] { return Contar("Veiculo 77 n") > 0; }));
  EXPECT_EQ(Contar("Processando Fun"), 1u);
  EXPECT_EQ(Contar("identificada! Mensagem"), 1u);  // one warning line
}

}  // namespace
