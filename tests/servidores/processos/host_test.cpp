// MotorProcessos' host and dispatcher as the other programs see them: messages on the fixed topics
// of a private ActiveMQ, the database embedded in this test process.
#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <mutex>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "contrato/DBDispositivos_Intf.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/json/leitor.h"
#include "plataforma/bd/reconexao.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/processos/uDMPrincipal.h"
#include "tests/suporte/log_teste.h"
#include "tests/componentes/Utils/mensageria_suporte.h"
#include "tests/servidores/processos/suporte_processos.h"
#include "tests/suporte/programa_servidor.h"

using namespace processos;
using namespace teste_proc;
using namespace teste_msg;

namespace {

Caixa gCaixa;  // what the application server received
std::atomic<bool> gResponderEnderecos{true};

// The application server's side: records what reaches "DBClient" and answers address requests,
// echoing their GUID.
class TDBClientTeste : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void ProcessarRespostaComando() override {
    gCaixa.Guardar({Funcao(), Sender(), Mensagem(), UsuarioBroker(), Identificador()});
    if (FuncaoAtual("BuscarEnderecoObjeto") && gResponderEnderecos) {
      const auto o = CorpoJSon();
      ServidorDataBase_Intf::TEndereco e;
      e.Endereco = fmt::format("rua {:.4f}", plataforma::json::LerNumero(o, "Lat"));
      Canal().SolicitarInformacao("", "ServidorProcessos", "BuscarEnderecoObjeto", {"GUID"},
                                  {contrato::Variant(plataforma::json::LerTexto(o, "GUID"))}, {"Mensagem"}, {&e});
    }
  }
};

class HostProcessos : public teste::SuiteComBroker<HostProcessos> {
protected:
  void SetUp() override {
    DBDispositivos_Intf::Registrar();
    ServidorDataBase_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    pasta = teste::PastaTemporaria("proc_host");
    plataforma::config::DefinirPastaPrograma(pasta);
    arquivo = teste::NovoBancoEmbarcado("proc_host");
    Preparar(arquivo.string());
    TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoEmbarcado(arquivo);
    banco = std::make_unique<plataforma::bd::TBancoDados>(ParametrosConexaoProcessos(cb));
    teste::GravarArquivo(pasta / "MotorProcessos.con",
                         teste::TextoConexaoDoPrograma(cb.TextoConexao, "MotorProcessos"));
    plataforma::config::ArquivoIni cred(Broker().ArquivoCredenciais());
    plataforma::config::ArquivoIni dat(pasta / "MotorProcessos.dat");
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(), Broker().Porta());
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.GravarTexto("PERIODICOS", "MinutosEntreVerificacao", "0");
    dat.GravarTexto("GeoCode", "Habilitado", "1");
    dat.Salvar();
    plataforma::config::ArquivoIni hab(pasta / "ConfigNorvaleServers.dat");
    hab.GravarTexto("HABILITADO", "Rotas", "T");
    hab.GravarTexto("HABILITADO", "Setores", "t");
    hab.Salvar();

    // The application server, as a program on "DBClient".
    dbclient.Ip = "127.0.0.1";
    dbclient.Porta = Broker().Porta();
    dbclient.Aplicacao = "DBClient";
    dbclient.IdentificadorDestinatario = Unico("DBClient");
    dbclient.TempoEspera = 1200;
    LerConfiguracaoActiveMQ(cred, dbclient);
    dbclient.LogEscritor = &teste::LogNaPasta(logDbclient, pasta / "LogsDoTeste");
    dbclient.LogLeitor = &logDbclient;
    dbclient.ClasseProcessarLeitura = ClasseProcessarSolicitacoes<TDBClientTeste>();
    gerenteDbclient.IniciarGerenciamentoComunicacao(dbclient);
    // Supervision, not entitled to the application server's functions.
    plataforma::config::ArquivoIni credSup(Broker().ArquivoCredenciais("supervisao"));
    supervisao.Ip = "127.0.0.1";
    supervisao.Porta = Broker().Porta();
    supervisao.Aplicacao = "Supervisao";
    LerConfiguracaoActiveMQ(credSup, supervisao);
    supervisao.LogEscritor = &teste::LogNaPasta(logSupervisao, pasta / "LogsDoTeste");
    gerenteSupervisao.IniciarGerenciamentoEscrita(supervisao);
  }
  void IniciarHost(bool comBroker = true) {
    TOpcoesDM o;
    o.Pasta = pasta;
    o.Intervalo = std::chrono::milliseconds(100);
    o.PrazoRespostaEndereco = std::chrono::seconds(5);
    o.IniciarBroker = comBroker;
    dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    if (comBroker) {
      ASSERT_TRUE(Aguardar([&] { return dm->Passos() > 0 && dm->Gerente().GerenciamentoIniciado(); }, 30s));
    }
  }
  void TearDown() override {
    gerenteDbclient.Encerrar();
    gerenteSupervisao.Encerrar();
    PararHost();
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  void PararHost() {
    if (!dm) return;
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
  }
  // Sent as the application server (broker user "norvale") or as supervision.
  void Enviar(const std::string& funcao, const std::string& corpo, bool comoSupervisao = false) {
    (comoSupervisao ? gerenteSupervisao : gerenteDbclient).EnviarMensagemServidores("", kAplicacao, funcao, corpo);
  }
  std::string Logs() { return LerLogs(pasta / "Logs"); }

  std::filesystem::path pasta, arquivo;
  LacoPrincipal laco;
  std::unique_ptr<TdmPrincipal> dm;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  TConfigServidoresStomp dbclient, supervisao;
  TNorvaleLogger logDbclient, logSupervisao;
  TGerenteComunicacao gerenteDbclient, gerenteSupervisao;
};

int64_t TamanhoLista(const std::string& corpo) {
  const auto o = plataforma::json::Analisar(corpo);
  const auto* l = plataforma::json::Membro(o, "Lista");
  return l && l->is_array() ? static_cast<int64_t>(l->size()) : -1;
}

// 3,000 buffered positions with SIMULTANEOS 1300: the first message carries 1,300 positions, the
// rest follow, and the buffer ends empty; the sector switch "t" made no sector worker.
TEST_F(HostProcessos, PosicoesDoBufferChegamAoDBClientEmLotes) {
  Executar(*banco, "UPDATE VEICULOS_DISPOSITIVOS SET REMOVIDO = 'T'");
  Bufferizar(*banco, 3000);
  IniciarHost();
  ASSERT_TRUE(gCaixa.Aguardar("InformarNovosPeriodicos", 3, 60s));
  std::vector<int64_t> tamanhos;
  for (auto& r : gCaixa.Itens())
    if (r.Funcao == "InformarNovosPeriodicos") tamanhos.push_back(TamanhoLista(r.Mensagem));
  std::sort(tamanhos.begin(), tamanhos.end());  // handlers run side by side
  EXPECT_EQ(tamanhos, (std::vector<int64_t>{400, 1300, 1300}));
  EXPECT_TRUE(Aguardar([&] { return Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP") == 0; }));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO"), 3000);
  EXPECT_EQ(dm->ThrSetores(), nullptr);
  EXPECT_NE(dm->ThrRotas(), nullptr);
  const std::string logs = Logs();
  EXPECT_EQ(ContarOcorrencias(logs, "Criando thread de Periódicos"), 1u);
  EXPECT_EQ(ContarOcorrencias(logs, "Criando thread de Setores"), 0u);
}

TEST_F(HostProcessos, DespachanteRecusaQuemNaoTemDireitoEIgnoraListaVazia) {
  IniciarHost();
  ASSERT_TRUE(Aguardar([&] { return dm->ProximaVerificacaoEventos() > 0; }));
  const TDateTime antes = dm->ProximaVerificacaoEventos();
  // An empty list changes nothing, not even the next poll.
  Enviar("NotificarEventosColetor", R"({"Mensagem":[]})");
  Enviar("RecarregarCerca", R"({"CodigoCerca":5})", true);
  Enviar("FuncaoQueNaoExiste", "{}");
  ASSERT_TRUE(AguardarLog(pasta / "Logs", "FuncaoQueNaoExiste", 1));
  ASSERT_TRUE(AguardarLog(pasta / "Logs", "RecarregarCerca recusado: usuário do broker [supervisao]", 1));
  EXPECT_EQ(dm->ProximaVerificacaoEventos(), antes);
  // With items and no alarm processor, the next poll still moves 5 minutes away.
  std::this_thread::sleep_for(1100ms);
  Enviar("NotificarEventosColetor", R"({"Mensagem":[{"Codigo":1,"CodigoVeiculo":2,"Valor":"x"}]})");
  ASSERT_TRUE(Aguardar([&] { return dm->ProximaVerificacaoEventos() > antes; }, 10s));
  EXPECT_NEAR((dm->ProximaVerificacaoEventos() - plataforma::Agora()) * 1440.0, 5.0, 0.1);
  EXPECT_EQ(ContarOcorrencias(Logs(), "[FuncaoQueNaoExiste] vinda de"), 1u);
}

// A sector macro published while the server is down reaches the sector thread once it is back:
// the server's subscription keeps what comes meanwhile (the store sends it persistent).
TEST_F(HostProcessos, MacroPublicadaComOServidorParadoChegaAoSetor) {
  plataforma::config::ArquivoIni hab(pasta / "ConfigNorvaleServers.dat");
  hab.GravarTexto("HABILITADO", "Setores", "T");
  hab.Salvar();
  IniciarHost();
  ASSERT_TRUE(Aguardar([&] { return dm->ThrSetores() != nullptr; }, 30s));
  PararHost();

  // A plain subscriber beside it: once it has the macro, the broker has dispatched it.
  plataforma::stomp::ClienteStomp testemunha;
  const auto cred = Broker().Credenciais();
  testemunha.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
  testemunha.Inscrever("/topic/norvale." + std::string(kAplicacao), 5000ms);
  ServidorDataBase_Intf::TListaSetores macros;
  auto& m = macros.Add();
  m.Controle = Unico("RD");
  m.GetStatus().Codigo = 2;
  m.GetVeiculo().Codigo = 7;
  m.GetVeiculo().NumeroSerie = "NV000007";
  m.GetVeiculo().DataHora = plataforma::Agora();
  {
    TEscopoEnvio persistente({}, true);  // as the store sends unit data
    gerenteDbclient.Canal().SolicitarInformacaoObjetosRO("", kAplicacao, "NotificarMacros", {"Mensagem"}, {&macros});
  }
  bool visto = false;
  for (auto fim = std::chrono::steady_clock::now() + 20s; !visto && std::chrono::steady_clock::now() < fim;)
    if (auto q = testemunha.Receber(200ms); q && q->Comando == "MESSAGE")
      visto = q->Cabecalho("Funcao") == "NotificarMacros";
  testemunha.Desconectar();
  ASSERT_TRUE(visto);

  IniciarHost();
  EXPECT_TRUE(AguardarLog(pasta / "Logs", "Controle(" + m.Controle + ")", 1, 30s)) << Logs();
}

// A drawn route of three segments: address requests reach "DBClient", the answers (echoing the
// request's GUID) come back through the broker, the names are stored and the route released.
TEST_F(HostProcessos, RotaDesenhadaRecebeRuasPeloServidorDeAplicacao) {
  Executar(*banco, "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'MACRO')");
  Executar(*banco, "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO) VALUES (1, 1, 'SETOR 1')");
  Executar(*banco,
           "INSERT INTO ROTAS_TEMP (CODIGO, DESCRICAO, CODIGOSETOR, AGUARDANDO_PROCESSAMENTO, "
           "PROCESSANDO_GEOCODE, AGENDAMENTO_GEOCODE, APAGADO) VALUES (3, 'ROTA', 1, 'T', 'F', "
           "CURRENT_TIMESTAMP - 1, 'F')");
  for (int i = 1; i <= 7; ++i)
    Executar(*banco, fmt::format("INSERT INTO ROTAS_PONTOS_TMP (CODIGO, CODIGO_ROTA_TMP, LATITUDE, LONGITUDE, "
                                 "SEQUENCIA) VALUES ({}, 3, {}, -46630000, {})",
                                 i, -23550000 - i * 1000, i));
  for (int s = 0; s < 3; ++s)
    Executar(*banco, fmt::format("INSERT INTO ROTAS_TRECHOS_TMP (CODIGO, CODIGO_ROTA_TMP, PT_INICIO, PT_FIM, "
                                 "SEQUENCIA, POSSUI_GEOCODE) VALUES ({}, 3, {}, {}, {}, 'F')",
                                 s + 1, s * 2 + 1, s * 2 + 3, s + 1));
  IniciarHost();
  ASSERT_TRUE(Aguardar(
      [&] {
        return Contar(*banco, "SELECT COUNT(*) FROM ROTAS_TEMP WHERE CODIGO = 3 AND AGUARDANDO_PROCESSAMENTO = 'F'") ==
               1;
      },
      60s));
  EXPECT_GE(gCaixa.Contar("BuscarEnderecoObjeto"), 3u);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM ROTAS_TRECHOS_TMP WHERE CODIGO_ROTA_TMP = 3 AND POSSUI_GEOCODE = 'T' "
                   "AND RUA STARTING WITH 'RUA -23.'"),
            3);
}

// Bad input at start: no ".con" (one line, the tick goes on and takes the file once it appears)
// and the broker down (one line "Falhou" however many ticks).
TEST_F(HostProcessos, SemArquivoDeConexaoESemBrokerUmaLinhaCadaEOTickContinua) {
  std::filesystem::remove(pasta / "MotorProcessos.con");
  plataforma::config::ArquivoIni dat(pasta / "MotorProcessos.dat");
  dat.GravarTexto("ActiveMQ", "Porta", std::to_string(teste::PortaLivre()));  // nobody listens there
  dat.Salvar();
  IniciarHost(false);
  // Through the tick's own broker step: started here by hand, as the first tick would.
  ASSERT_TRUE(Aguardar([&] { return dm->Passos() >= 10; }));
  EXPECT_EQ(ContarOcorrencias(Logs(), "Não encontrou arquivo de configuração"), 1u);
  EXPECT_EQ(dm->ThrPeriodicos(), nullptr);
  {
    std::ofstream con(pasta / "MotorProcessos.con");
    con << teste::TextoConexaoEmbarcado(arquivo);
  }
  EXPECT_TRUE(Aguardar([&] { return dm->ThrPeriodicos() != nullptr; }, 10s));
  PararHost();
  TOpcoesDM o;
  o.Pasta = pasta;
  o.Intervalo = std::chrono::milliseconds(100);
  dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
  asio::post(laco.Io(), [this] { dm->Iniciar(); });
  ASSERT_TRUE(Aguardar([&] { return dm->Passos() >= 20; }, 30s));
  EXPECT_EQ(ContarOcorrencias(Logs(), "Gerenciamento ActiveMQ Falhou"), 1u);
}

// A ".con" naming a database that is not there: one line for the program however many ticks and
// workers try it, the workers made once (they wait for the database, none dies and is made again),
// the tick goes on; once the file is there the mover reads the buffer.
TEST_F(HostProcessos, ConexaoParaBancoInexistenteUmaLinhaEOTickContinua) {
  const auto ausente = teste::PastaTemporaria("proc_sem_banco") / "NAO_EXISTE.FDB";
  teste::GravarArquivo(pasta / "MotorProcessos.con",
                       teste::TextoConexaoDoPrograma(teste::TextoConexaoEmbarcado(ausente), "MotorProcessos"));
  IniciarHost(false);
  ASSERT_TRUE(Aguardar([&] { return dm->Passos() >= 30; }, 30s));
  const uint64_t passos = dm->Passos();
  EXPECT_TRUE(Aguardar([&] { return dm->Passos() >= passos + 10; }, 10s));  // the tick did not stop
  std::string logs = Logs();
  EXPECT_EQ(ContarOcorrencias(logs, plataforma::bd::kLinhaBancoFora), 1u) << logs;
  EXPECT_LE(ContarOcorrencias(logs, "Criando thread de Periódicos"), 1u);
  banco.reset();  // the file is copied closed
  std::filesystem::copy_file(arquivo, ausente);
  EXPECT_TRUE(Aguardar([&] { return dm->ThrPeriodicos() && dm->ThrPeriodicos()->Leituras() > 0; }, 60s));
  logs = Logs();
  EXPECT_EQ(ContarOcorrencias(logs, plataforma::bd::kLinhaBancoFora), 1u) << logs;
  EXPECT_LE(ContarOcorrencias(logs, "Criando thread de Periódicos"), 1u);
}

}  // namespace
