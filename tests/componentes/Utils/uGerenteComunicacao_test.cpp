// The messaging framework against the real ActiveMQ: two test programs in one process, each
// with its own manager, talking through the broker.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include <atomic>

#include "componentes/Utils/uConfiguracoesGerais.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "contrato/DBDispositivos_Intf.h"
#include "plataforma/base/texto.h"
#include "plataforma/json/leitor.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/mensageria.h"

using namespace teste_msg;
using DBDispositivos_Intf::TLocalizacaoZORO;

namespace {

// Records what it receives; answers "Ping" with "Pong" and "BuscarLocalizacao" requests with a
// reply carrying the same GUID; hands "BuscarLocalizacao" replies to the registry.
class TTratadorTeste : public TProcessarSolicitacoes {
public:
  TTratadorTeste(const TParametrosProcessarSolicitacoes& p, std::shared_ptr<Caixa> caixa)
      : TProcessarSolicitacoes(p), caixa_(std::move(caixa)) {}

protected:
  void ProcessarRespostaComando() override {
    auto guardar = [&](const std::string& funcao) {
      caixa_->Guardar({funcao, Sender(), Mensagem(), UsuarioBroker(), Identificador()});
    };
    if (FuncaoAtual("Ping")) {
      guardar("Ping");
      Canal().SolicitarInformacao(Sender(), TopicoOrigem(), "Pong", "pong");
    } else if (FuncaoAtual("Pong") || FuncaoAtual("Contar") || FuncaoAtual("Eco")) {
      guardar(Funcao());
    } else if (FuncaoAtual("Dormir")) {
      guardar("Dormir");
      caixa_->Aguardar("Acordar", 1, 60s);  // deaf to the stop request on purpose
      guardar("Acordou");
    } else if (FuncaoAtual("Tipado")) {
      plataforma::json::LerNumero(CorpoJSon(), "N");
      guardar("Tipado");
    } else if (FuncaoAtual("BuscarLocalizacao")) {
      const auto corpo = CorpoJSon();
      const std::string guid = plataforma::json::LerTexto(corpo, "GUID");
      if (const auto* resultado = plataforma::json::Membro(corpo, "Result")) {
        auto resposta = JsonToObjetoRO<TLocalizacaoZORO>(resultado);
        fFuncaoInformar(guid, resposta.get());
        guardar("Resposta");
      } else {
        TLocalizacaoZORO loc;
        loc.Latitude = -23550520;
        loc.Tipo = "resposta de " + Sender();
        Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), {"GUID"}, {contrato::Variant(guid)}, {"Result"},
                                    {&loc});
        guardar("Pedido");
      }
    } else {
      TProcessarSolicitacoes::ProcessarRespostaComando();
    }
  }

private:
  std::shared_ptr<Caixa> caixa_;
};

TClasseProcessarSolicitacoes Classe(std::shared_ptr<Caixa> caixa) {
  return [caixa](const TParametrosProcessarSolicitacoes& p) -> std::unique_ptr<TProcessarSolicitacoes> {
    return std::make_unique<TTratadorTeste>(p, caixa);
  };
}

class TEsperaLocalizacao : public TdmProcessarSolicitacoes {
public:
  using TdmProcessarSolicitacoes::TdmProcessarSolicitacoes;
  void ProcessarRespostaRO(const contrato::TROComplexType* resposta) override {
    if (auto* l = dynamic_cast<const TLocalizacaoZORO*>(resposta)) {
      latitude = l->Latitude;
      tipo = l->Tipo;
    }
  }
  int32_t latitude = 0;
  std::string tipo;
};

// A frame sent straight through a STOMP connection of the given broker user.
void EnviarBruto(const std::string& usuario, const std::string& destino, const std::string& funcao,
                 const std::string& corpo, const std::string& receiver = {}, const std::string& sender = "Vigia") {
  const auto c = teste::Broker(usuario);
  plataforma::stomp::ClienteStomp cli;
  cli.Conectar(c.host, c.porta, c.login, c.senha);
  plataforma::stomp::Cabecalhos cab{{"Sender", sender}, {"Funcao", funcao}};
  if (!receiver.empty()) cab.emplace_back("Receiver", receiver);
  cab.emplace_back("TopicoResposta", "GerenciadorServicoService");
  const std::string recibo = cli.NovoRecibo();
  cli.Enviar(destino, cab, corpo, recibo);
  // Thrown, not asserted: an assertion here would only leave this helper and the test would go on.
  if (!cli.AguardarRecibo(recibo, 5s)) throw Exception("the broker did not confirm the frame to " + destino);
  cli.Desconectar();
}

class Mensageria : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("mensageria");
    plataforma::config::DefinirPastaPrograma(pasta);
    DBDispositivos_Intf::Registrar();
  }
  void TearDown() override { plataforma::config::DefinirPastaPrograma({}); }

  std::unique_ptr<Programa> Novo(const std::string& aplicacao, const std::string& identificador,
                                 std::shared_ptr<Caixa> caixa, TOpcoesGerente opcoes = {}) {
    auto p = std::make_unique<Programa>(pasta, aplicacao, identificador, Classe(std::move(caixa)), &laco.Io(), opcoes);
    p->Iniciar();
    EXPECT_TRUE(p->gerente.GerenciamentoIniciado());
    return p;
  }

  LacoPrincipal laco;  // outlives the programs
  std::filesystem::path pasta;
};

TEST_F(Mensageria, PingPongPorNomeDeFuncao) {
  auto caixaA = std::make_shared<Caixa>(), caixaB = std::make_shared<Caixa>();
  const std::string appA = Unico("TesteA"), appB = Unico("TesteB");
  auto a = Novo(appA, appA, caixaA);
  auto b = Novo(appB, appB, caixaB);

  a->gerente.Canal().SolicitarInformacao(appB, appB, "Ping", "ping");
  ASSERT_TRUE(caixaA->Aguardar("Pong", 1));
  const auto ping = caixaB->Itens().at(0);
  EXPECT_EQ(ping.Funcao, "Ping");
  EXPECT_EQ(ping.Sender, appA);
  EXPECT_EQ(ping.Mensagem, R"({"Mensagem":"ping"})");
  EXPECT_EQ(ping.Usuario, "norvale");  // named by the broker
  const auto pong = caixaA->Itens().at(0);
  EXPECT_EQ(pong.Sender, appB);
  EXPECT_EQ(pong.Mensagem, R"({"Mensagem":"pong"})");
}

TEST_F(Mensageria, ReceiverEscolheQuemTrata) {
  // Two programs subscribed under one application name, with different identifiers.
  const std::string app = Unico("Dupla");
  auto caixa1 = std::make_shared<Caixa>(), caixa2 = std::make_shared<Caixa>();
  auto p1 = Novo(app, app + "_1", caixa1);
  auto p2 = Novo(app, app + "_2", caixa2);
  auto remetente = Novo(Unico("Remetente"), Unico("Remetente"), std::make_shared<Caixa>());

  struct Caso {
    std::string receiver;
    size_t em1, em2;
  };
  const std::vector<Caso> casos = {
      {app + "_1", 1, 0},                                                 // only the named one
      {app + "_2", 0, 1},  {"OutroPrograma", 0, 0},                       // nobody
      {app + "_1x", 0, 0}, {plataforma::MaiusculasPt(app + "_1"), 0, 0},  // case counts
      {"", 1, 1},                                                         // every subscriber of the topic
  };
  for (size_t i = 0; i < casos.size(); ++i)
    remetente->gerente.Canal().SolicitarInformacao(casos[i].receiver, app, "Eco", std::to_string(i));
  // A last message both take, so that everything before it has arrived.
  remetente->gerente.Canal().SolicitarInformacao("", app, "Contar", "fim");
  ASSERT_TRUE(caixa1->Aguardar("Contar", 1));
  ASSERT_TRUE(caixa2->Aguardar("Contar", 1));
  // Handlers run side by side, so "Contar" may finish before an earlier "Eco": wait for the
  // expected ones too, then give a stray one a moment to show up.
  size_t total1 = 0, total2 = 0;
  for (const auto& c : casos) total1 += c.em1, total2 += c.em2;
  ASSERT_TRUE(caixa1->Aguardar("Eco", total1));
  ASSERT_TRUE(caixa2->Aguardar("Eco", total2));
  // Every handler the readers made has finished: a stray one can no longer show up.
  ASSERT_TRUE(teste::Esperar([&] { return p1->gerente.HandlersAtivos() == 0 && p2->gerente.HandlersAtivos() == 0; }));

  auto conta = [](Caixa& c, size_t i) {
    size_t n = 0;
    for (auto& r : c.Itens())
      if (r.Funcao == "Eco" && r.Mensagem == "{\"Mensagem\":\"" + std::to_string(i) + "\"}") ++n;
    return n;
  };
  for (size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE("Receiver [" + casos[i].receiver + "]");
    EXPECT_EQ(conta(*caixa1, i), casos[i].em1);
    EXPECT_EQ(conta(*caixa2, i), casos[i].em2);
  }
}

TEST_F(Mensageria, DestinoBridgeComEnvioQueueVaiParaAFila) {
  auto p = Novo(Unico("Ponte"), Unico("Ponte"), std::make_shared<Caixa>());
  const std::string nome = "DBClient.Bridge." + Unico("Periodicos");
  const auto c = teste::Broker("norvale");
  plataforma::stomp::ClienteStomp fila, topico;
  fila.Conectar(c.host, c.porta, c.login, c.senha);
  fila.Inscrever("/queue/norvale." + nome, 5s);
  topico.Conectar(c.host, c.porta, c.login, c.senha);
  topico.Inscrever("/topic/norvale." + nome, 5s);

  p->gerente.Canal().SolicitarInformacao("", nome, "Periodicos", "na fila", true);
  p->gerente.Canal().SolicitarInformacao("", nome, "Periodicos", "no topico", false);

  auto q = fila.Receber(10s);
  ASSERT_TRUE(q.has_value());
  EXPECT_EQ(q->Cabecalho("destination"), "/queue/norvale." + nome);
  EXPECT_EQ(q->Corpo, R"({"Mensagem":"na fila"})");
  auto t = topico.Receber(10s);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->Cabecalho("destination"), "/topic/norvale." + nome);
  EXPECT_EQ(t->Corpo, R"({"Mensagem":"no topico"})");
  EXPECT_FALSE(fila.Receber(500ms).has_value());
  EXPECT_FALSE(topico.Receber(100ms).has_value());
}

TEST_F(Mensageria, CabecalhosDoQuadro) {
  auto p = Novo(Unico("Cabecalhos"), Unico("Cabecalhos"), std::make_shared<Caixa>());
  const std::string app = Unico("Ouvinte");
  const auto c = teste::Broker("norvale");
  plataforma::stomp::ClienteStomp ouvinte;
  ouvinte.Conectar(c.host, c.porta, c.login, c.senha);
  ouvinte.Inscrever("/topic/norvale." + app, 5s);
  p->gerente.Canal().SolicitarInformacao("", app, "SemReceiver", "");
  p->gerente.Canal().SolicitarInformacao("Alguem", app, "ComReceiver", "x");
  auto q1 = ouvinte.Receber(10s), q2 = ouvinte.Receber(10s);
  ASSERT_TRUE(q1 && q2);
  EXPECT_EQ(q1->Cabecalho("Sender"), p->cfg.IdentificadorDestinatario);
  EXPECT_EQ(q1->Cabecalho("Funcao"), "SemReceiver");
  EXPECT_FALSE(q1->TemCabecalho("Receiver"));
  EXPECT_EQ(q1->Cabecalho("TopicoResposta"), p->cfg.Aplicacao);
  EXPECT_TRUE(plataforma::LerDataHora("dd.mm.yyyy hh:nn:ss.zzz", q1->Cabecalho("DataHoraEnvio")).has_value());
  EXPECT_EQ(q1->Corpo, "");  // an empty text gives an empty body
  EXPECT_EQ(q2->Cabecalho("Receiver"), "Alguem");
}

TEST_F(Mensageria, PedidoComGuidRecebeRespostaPeloRegistro) {
  auto caixaA = std::make_shared<Caixa>(), caixaB = std::make_shared<Caixa>();
  const std::string appA = Unico("Requerente"), appB = Unico("Respondente");
  auto a = Novo(appA, appA, caixaA);
  auto b = Novo(appB, appB, caixaB);

  auto espera = std::make_shared<TEsperaLocalizacao>(a->gerente.OperacoesRegistro(), 20s);
  espera->AssociarResposta();
  a->gerente.Canal().SolicitarInformacao(appB, appB, "BuscarLocalizacao", {"GUID", "Serial"},
                                         {contrato::Variant(espera->GUID()), contrato::Variant("123")});
  ASSERT_NO_THROW(espera->AguardarResposta("TesteRequerente.BuscarLocalizacao"));
  EXPECT_EQ(espera->latitude, -23550520);
  EXPECT_EQ(espera->tipo, "resposta de " + appA);
  EXPECT_EQ(a->gerente.CanalCompartilhado()->Registro()->Tamanho(), 0u);
}

TEST_F(Mensageria, SemRespondedorFalhaNoPrazoComOTextoDaOperacao) {
  const std::string app = Unico("Sozinho");
  auto a = Novo(app, app, std::make_shared<Caixa>());
  auto espera = std::make_shared<TEsperaLocalizacao>(a->gerente.OperacoesRegistro(), 1500ms);
  espera->AssociarResposta();
  a->gerente.Canal().SolicitarInformacao("", Unico("Ninguem"), "BuscarLocalizacao", {"GUID"},
                                         {contrato::Variant(espera->GUID())});
  const auto t0 = std::chrono::steady_clock::now();
  try {
    espera->AguardarResposta("TDMTunelMQ.IdentificarVeiculo");
    FAIL() << "no error at the deadline";
  } catch (const EExternalException& e) {
    EXPECT_STREQ(e.what(), "TDMTunelMQ.IdentificarVeiculo");
  }
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 1300ms);
  EXPECT_EQ(a->gerente.CanalCompartilhado()->Registro()->Tamanho(), 0u);  // unregistered at the deadline
}

TEST_F(Mensageria, RespostaDepoisQueORequerenteDesistiuNaoChamaNinguem) {
  auto caixa = std::make_shared<Caixa>();
  const std::string app = Unico("Desistente");
  auto a = Novo(app, app, caixa);
  std::string guid;
  {
    auto espera = std::make_shared<TEsperaLocalizacao>(a->gerente.OperacoesRegistro(), 20s);
    espera->AssociarResposta();
    guid = espera->GUID();
  }  // gone without waiting
  TLocalizacaoZORO loc;
  a->gerente.Canal().SolicitarInformacao("", app, "BuscarLocalizacao", {"GUID"}, {contrato::Variant(guid)}, {"Result"},
                                         {&loc});
  ASSERT_TRUE(caixa->Aguardar("Resposta", 1));
  EXPECT_EQ(a->gerente.CanalCompartilhado()->Registro()->Tamanho(), 0u);
}

TEST_F(Mensageria, HandlerPresoEPedidoParaPararEEsquecidoSemAtrasarOsOutros) {
  auto caixa = std::make_shared<Caixa>();
  const std::string app = Unico("Preso");
  TOpcoesGerente opcoes;  // the limits shortened (7 and 15 s in the programs), the rule the same
  opcoes.PedirParadaHandler = 2s;
  opcoes.EsquecerHandler = 4s;
  auto a = Novo(app, app, caixa, opcoes);
  auto remetente = Novo(Unico("Remetente"), Unico("Remetente"), std::make_shared<Caixa>());

  remetente->gerente.Canal().SolicitarInformacao("", app, "Dormir", "");
  ASSERT_TRUE(caixa->Aguardar("Dormir", 1));
  const auto t0 = std::chrono::steady_clock::now();
  const std::string id = caixa->Itens().at(0).Identificador;

  // Other traffic goes on and is handled while the sleeper holds its worker.
  std::chrono::steady_clock::duration pedido{}, esquecido{};
  size_t enviados = 0;
  teste::Esperar(
      [&] {
        remetente->gerente.Canal().SolicitarInformacao("", app, "Contar", std::to_string(enviados++));
        const std::string logs = a->Logs();
        if (pedido == pedido.zero() && logs.find("[" + id + "] Setando TERMINATE por TIMEOUT") != std::string::npos)
          pedido = std::chrono::steady_clock::now() - t0;
        if (esquecido == esquecido.zero() && logs.find("[" + id + "] FORÇAR TERMINO item TIMEOUT") != std::string::npos)
          esquecido = std::chrono::steady_clock::now() - t0;
        return esquecido != esquecido.zero();
      },
      30s, 200ms);
  EXPECT_TRUE(caixa->Aguardar("Contar", enviados, 10s)) << caixa->Contar("Contar") << " of " << enviados;
  EXPECT_EQ(caixa->Contar("Acordou"), 0u);  // all the counting happened while it slept
  ASSERT_NE(pedido, pedido.zero());
  ASSERT_NE(esquecido, esquecido.zero());
  // Asked to stop past 2 whole seconds, forgotten past 4 (checked once a second).
  EXPECT_GE(pedido, 2s);
  EXPECT_LT(pedido, esquecido);
  EXPECT_GE(esquecido, 4s);
  const std::string logs = a->Logs();
  EXPECT_EQ(ContarOcorrencias(logs, "[" + id + "] Setando TERMINATE por TIMEOUT"), 1u);
  EXPECT_EQ(ContarOcorrencias(logs, "[" + id + "] FORÇAR TERMINO item TIMEOUT"), 1u);
  // The forgotten handler still finishes its work: the manager waits for it when it goes.
  caixa->Guardar({"Acordar", "", "", "", ""});
  a.reset();
  EXPECT_EQ(caixa->Contar("Acordou"), 1u);
}

TEST_F(Mensageria, InformarConfiguracoesGerais) {
  struct Caso {
    const char* nome;
    std::string usuario;
    std::string funcao;
    std::string corpo;
    TConfigGeral::TValores esperado;  // TemAlteracao/Geracao not compared
    std::string linhaLog;             // a line the program's log must then hold
  };
  TConfigGeral::TValores inicial;  // stError, "localhost", 61613, stError, false
  auto com = [&](auto f) {
    auto v = inicial;
    f(v);
    return v;
  };
  const std::vector<Caso> casos = {
      {"completa da supervisao", "supervisao", "InformarConfiguracoesGerais",
       R"({"PortaAMQ":61614,"LogAMQ":2,"Replicado":true,"HostAMQ":"127.0.0.5","Log":0})", com([](auto& v) {
         v.PortaAMQ = 61614;
         v.LogAMQ = stDebug;
         v.Replicado = true;
         v.HostAMQ = "127.0.0.5";
         v.LogGeral = stWarning;
       }),
       ""},
      {"parcial muda so o que traz", "supervisao", "informarconfiguracoesgerais", R"({"HostAMQ":"127.0.0.6"})",
       com([](auto& v) { v.HostAMQ = "127.0.0.6"; }), ""},
      {"de um usuario comum e recusada", "norvale", "InformarConfiguracoesGerais", R"({"HostAMQ":"intruso"})", inicial,
       "recusada: usuário do ActiveMQ [norvale] não autorizado"},
      {"membro de outro tipo nao muda nada", "supervisao", "InformarConfiguracoesGerais",
       R"({"HostAMQ":"meio","PortaAMQ":"61614"})", inicial, "Invalid class typecast"},
      {"membro nulo e de outro tipo", "supervisao", "InformarConfiguracoesGerais",
       R"({"HostAMQ":"meio","PortaAMQ":null})", inicial, "Invalid class typecast"},
      {"corpo que nao e JSON", "supervisao", "InformarConfiguracoesGerais", "PortaAMQ=1", inicial,
       "Corpo da mensagem não é JSON válido"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ConfigGeral().AjustarParametros(stError, "localhost", 61613, stError, false, false);
    auto caixa = std::make_shared<Caixa>();
    const std::string app = Unico("Config");
    auto p = Novo(app, app, caixa);
    EnviarBruto(c.usuario, "/topic/norvale." + app, c.funcao, c.corpo);
    EnviarBruto("norvale", "/topic/norvale." + app, "Contar", "");  // handled after it has been read
    ASSERT_TRUE(caixa->Aguardar("Contar", 1));
    if (!c.linhaLog.empty()) {
      EXPECT_TRUE(AguardarLog(p->pasta, c.linhaLog, 1, 5s));
    }
    p.reset();  // the handlers run in parallel: this waits for every one of them
    const auto v = ConfigGeral().Ler();
    EXPECT_EQ(v.LogGeral, c.esperado.LogGeral);
    EXPECT_EQ(v.HostAMQ, c.esperado.HostAMQ);
    EXPECT_EQ(v.PortaAMQ, c.esperado.PortaAMQ);
    EXPECT_EQ(v.LogAMQ, c.esperado.LogAMQ);
    EXPECT_EQ(v.Replicado, c.esperado.Replicado);
    EXPECT_EQ(v.TemAlteracao, c.linhaLog.empty());
  }
}

TEST_F(Mensageria, ConfigGeralDeVariosHandlersAoMesmoTempo) {
  ConfigGeral().AjustarParametros(stError, "localhost", 61613, stError, false, false);
  auto caixa = std::make_shared<Caixa>();
  const std::string app = Unico("Concorrente");
  auto p = Novo(app, app, caixa);
  const auto c = teste::Broker("supervisao");
  plataforma::stomp::ClienteStomp cli;
  cli.Conectar(c.host, c.porta, c.login, c.senha);
  // Host-only and port-only changes interleaved: each member ends with a value of its own kind.
  for (int i = 0; i < 200; ++i) {
    const std::string corpo =
        i % 2 ? fmt::format(R"({{"HostAMQ":"h{}"}})", i) : fmt::format(R"({{"PortaAMQ":{}}})", 1000 + i);
    cli.Enviar("/topic/norvale." + app, {{"Sender", "Vigia"}, {"Funcao", "InformarConfiguracoesGerais"}}, corpo);
  }
  const std::string recibo = cli.NovoRecibo();
  cli.Enviar("/topic/norvale." + app, {{"Sender", "Vigia"}, {"Funcao", "Contar"}}, "", recibo);
  ASSERT_TRUE(cli.AguardarRecibo(recibo, 5s));
  ASSERT_TRUE(caixa->Aguardar("Contar", 1));
  p.reset();  // every handler has returned
  const auto v = ConfigGeral().Ler();
  EXPECT_EQ(v.HostAMQ.substr(0, 1), "h");
  EXPECT_GE(v.PortaAMQ, 1000);
  EXPECT_EQ(v.PortaAMQ % 2, 0);
  EXPECT_EQ(v.LogGeral, stError);
  EXPECT_FALSE(v.Replicado);
}

TEST_F(Mensageria, EntradaRuimDeixaUmaLinhaEOProgramaSegue) {
  auto caixa = std::make_shared<Caixa>();
  const std::string app = Unico("Robusto");
  auto p = Novo(app, app, caixa);
  struct Caso {
    const char* funcao;
    const char* corpo;
    const char* linha;
  };
  const std::vector<Caso> casos = {
      {"Tipado", "isto nao e json", "Corpo da mensagem não é JSON válido"},
      {"Tipado", R"({"N":"sete"})", "Invalid class typecast"},
      {"FuncaoDesconhecida", R"({"a":1})", "WARNING Função [FuncaoDesconhecida] vinda de [Vigia]"},
  };
  for (const auto& c : casos) EnviarBruto("norvale", "/topic/norvale." + app, c.funcao, c.corpo);
  EnviarBruto("norvale", "/topic/norvale." + app, "Contar", "");
  ASSERT_TRUE(caixa->Aguardar("Contar", 1));  // it carries on
  for (const auto& c : casos) {
    SCOPED_TRACE(c.linha);
    EXPECT_TRUE(AguardarLog(p->pasta, c.linha, 1, 5s));
    EXPECT_EQ(ContarOcorrencias(p->Logs(), c.linha), 1u);
  }
  EXPECT_EQ(caixa->Contar("Tipado"), 0u);
}

TEST_F(Mensageria, SenhasNaoChegamAosLogs) {
  auto caixa = std::make_shared<Caixa>();
  const std::string app = Unico("Sigilo");
  auto p = Novo(app, app, caixa);
  p->gerente.Canal().SolicitarInformacao(
      "", app, "Eco", {"Usuario", "SenhaUsuario", "ProxyPassword"},
      {contrato::Variant("ana"), contrato::Variant("segredo-1"), contrato::Variant("segredo-2")});
  EnviarBruto("norvale", "/topic/norvale." + app, "Desconhecida", R"({"senha":"segredo-3"})");
  ASSERT_TRUE(caixa->Aguardar("Eco", 1));
  ASSERT_TRUE(AguardarLog(p->pasta, "WARNING Função [Desconhecida]", 1, 5s));
  const std::string logs = p->Logs();
  EXPECT_NE(logs.find(R"("SenhaUsuario":"***")"), std::string::npos);
  for (const char* s : {"segredo-1", "segredo-2", "segredo-3"}) EXPECT_EQ(logs.find(s), std::string::npos) << s;
  EXPECT_EQ(logs.find(p->cfg.Senha), std::string::npos);  // nor the broker password
  EXPECT_EQ(caixa->Itens().at(0).Mensagem,
            R"({"Usuario":"ana","SenhaUsuario":"segredo-1","ProxyPassword":"segredo-2"})");
}

TEST_F(Mensageria, EntreEscritoresOEnvioEsperaNaFilaSemEscritorAlgumFalha) {
  TOpcoesGerente opcoes;
  opcoes.JanelaReinicio = 0ms;  // the restart below need not wait out the guard
  auto caixa = std::make_shared<Caixa>();
  const std::string app = Unico("SemEscritor");
  Programa p(pasta, app, app, Classe(caixa), &laco.Io(), opcoes);
  // Never started: no writer will take it.
  EXPECT_THROW(p.gerente.EnviarMensagemServidores("", app, "Eco", "{}"), EEnvioRecusado);
  EXPECT_THROW(p.gerente.Canal().SolicitarInformacao("", app, "Eco", "x"), EEnvioRecusado);
  p.Iniciar();
  // The threads stop (a lost broker, the restart guard): what is sent meanwhile waits in the
  // queue and goes with the next writer.
  p.gerente.TerminarGerenciamentoComunicacao();
  EXPECT_NO_THROW(p.gerente.Canal().SolicitarInformacao("", app, "Eco", "entre"));
  EXPECT_NO_THROW(p.gerente.EnviarMensagemServidores("", app, "Eco", "{}"));
  p.Iniciar();
  EXPECT_TRUE(caixa->Aguardar("Eco", 2, 15s));
  // Stopped for good: refused again.
  p.gerente.Encerrar();
  EXPECT_THROW(p.gerente.Canal().SolicitarInformacao("", app, "Eco", "x"), EEnvioRecusado);
  EXPECT_TRUE(AguardarLog(p.pasta, "Nenhum escritor do ActiveMQ em execução", 1, 5s));
}

TEST_F(Mensageria, InicioSeguidoEsperaEParaAsThreads) {
  // Two starts closer than the guard's window: the second stops both threads and waits the
  // delay of a first failure in a row.
  TOpcoesGerente opcoes;
  opcoes.JanelaReinicio = 10s;
  opcoes.AtrasoFalha = 2s;
  const std::string app = Unico("Guarda");
  Programa p(pasta, app, app, Classe(std::make_shared<Caixa>()), &laco.Io(), opcoes);
  p.Iniciar();
  const uint64_t criadas = p.gerente.ThreadsCriadas();
  const auto t0 = std::chrono::steady_clock::now();
  p.Iniciar();
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 1900ms);
  EXPECT_EQ(p.gerente.ThreadsCriadas(), criadas + 2);  // both made again
  EXPECT_TRUE(p.gerente.GerenciamentoIniciado());
  EXPECT_TRUE(AguardarLog(p.pasta, "Término forçado pelo Gerenciador de Comunicação", 2, 5s));
}

TEST_F(Mensageria, VigiaRecriaOLeitorQueTerminou) {
  TOpcoesGerente opcoes;
  opcoes.JanelaReinicio = 0ms;
  auto caixa = std::make_shared<Caixa>();
  const std::string app = Unico("Vigiado");
  Programa p(pasta, app, app, Classe(caixa), &laco.Io(), opcoes);
  p.gerente.IniciarVigia(laco.Io(), p.cfg, 200ms);
  auto iniciado = [&] { return teste::Esperar([&] { return p.gerente.GerenciamentoIniciado(); }, 10s, 100ms); };
  ASSERT_TRUE(iniciado());
  const uint64_t criadas = p.gerente.ThreadsCriadas();
  p.gerente.TerminarGerenciamentoComunicacao();
  // Made again by the watchdog, and running.
  ASSERT_TRUE(teste::Esperar(
      [&] { return p.gerente.ThreadsCriadas() >= criadas + 2 && p.gerente.GerenciamentoIniciado(); }, 10s, 100ms));
  p.gerente.Canal().SolicitarInformacao("", app, "Contar", "depois");
  EXPECT_TRUE(caixa->Aguardar("Contar", 1));
}

// Servers ask the reader for a minute's wait: a stop must still not wait for that minute (a
// service stop, a restart and every test's end would).
TEST_F(Mensageria, EsperaLongaNaConfiguracaoNaoSeguraOEncerramento) {
  auto caixa = std::make_shared<Caixa>();
  const std::string app = Unico("EsperaLonga");
  auto p = std::make_unique<Programa>(pasta, app, app, Classe(caixa), &laco.Io());
  p->Iniciar();
  ASSERT_TRUE(p->gerente.GerenciamentoIniciado());
  // The wait comes with a change of settings, which the reader applies by connecting again.
  auto cfg = p->cfg;
  cfg.TempoEspera = 60000;
  p->gerente.AplicarAlteracaoGerenteComunicacao(cfg, stDebug);
  ASSERT_TRUE(AguardarLog(p->pasta / "Leitor", "Tentar conexão com ActiveMQ", 2, 20s));
  // A message handled after it: the reader is back in its loop with the long wait in force.
  ASSERT_TRUE(teste::Esperar(
      [&] {
        p->gerente.Canal().SolicitarInformacao("", app, "Contar", "um");
        return caixa->Aguardar("Contar", 1, 300ms);
      },
      20s));
  auto fim = std::async(std::launch::async, [&] { p->gerente.Encerrar(); });
  EXPECT_EQ(fim.wait_for(20s), std::future_status::ready) << "the stop waited for the reader's receive";
  fim.wait();
}

// A program that stops with the broker there sends what it had queued before its writer goes:
// the tunnel hands its last unit messages (and the re-import's last line) to the queue at its
// stop, and a queue that the ending process drops with it loses them. What its handlers keep
// queueing during the stop is not waited for: a busy program would never stop before the limit.
TEST_F(Mensageria, EncerrarEnviaOQueAindaEstaNaFila) {
  auto caixa = std::make_shared<Caixa>();
  const std::string destino = Unico("Destino");
  auto receptor = Novo(destino, destino, caixa);
  TOpcoesGerente opcoes;
  opcoes.EsperaEnvioParada = 120s;  // far beyond the wait below: the stop must not need it
  opcoes.LimiteFila = 10000;        // the other sender below keeps it full, not huge
  auto remetente = Novo(Unico("Remetente"), Unico("Remetente"), std::make_shared<Caixa>(), opcoes);
  // Far more than the writer has in flight at once (8 batches of 256): most are still queued
  // when the stop comes.
  constexpr int kN = 5000;
  for (int i = 0; i < kN; ++i) remetente->gerente.EnviarMensagemServidores("", destino, "Contar", std::to_string(i));
  std::atomic<bool> parado{false};
  // Another sender keeps the queue from ever being empty (to a topic nobody reads).
  std::thread outro([&, ninguem = Unico("Ninguem")] {
    while (!parado) {
      try {
        remetente->gerente.EnviarMensagemServidores("", ninguem, "Eco", "mais");
      } catch (const EFilaCheia&) {
        std::this_thread::sleep_for(1ms);
      } catch (const EEnvioRecusado&) {
        return;  // the writer is gone
      }
    }
  });
  auto parada = std::async(std::launch::async, [&] { remetente->gerente.Encerrar(); });
  const bool parou = parada.wait_for(30s) == std::future_status::ready;
  parado = true;
  outro.join();
  parada.wait();
  EXPECT_TRUE(parou) << "the stop waited for what was queued after it";
  ASSERT_TRUE(caixa->Aguardar("Contar", kN, 30s)) << caixa->Contar("Contar") << " of " << kN << " arrived";
  std::set<std::string> distintos;
  for (auto& r : caixa->Itens()) distintos.insert(r.Mensagem);
  EXPECT_EQ(distintos.size(), static_cast<size_t>(kN));
}

// ---------------------------------------------------------------------------------------------
// Without the broker

TEST(FilaStomp, CheiaRecusaERegistraELimiteNaoPerdeOQueJaEsta) {
  const auto pasta = teste::PastaTemporaria("fila");
  plataforma::config::DefinirPastaPrograma(pasta);
  std::string passo;
  auto log = CriarLogger("ActiveMQ\\Fila", "f_", passo);
  TFilaStomp fila(3);
  fila.DefinirEscritor(42);
  for (int i = 0; i < 3; ++i) EnfileirarMensagem(fila, log.get(), "", "X", "Y", "F", std::to_string(i), false);
  EXPECT_THROW(EnfileirarMensagem(fila, log.get(), "", "X", "Y", "F", "3", false), EEnvioRecusado);
  EXPECT_EQ(fila.Tamanho(), 3u);
  EXPECT_NE(LerLogs(pasta).find("Fila de envio do ActiveMQ cheia (3 mensagens)"), std::string::npos);
  // Confirmation is what takes messages out; a failure sends the unconfirmed again.
  auto lote = fila.ProximoLote(2, 1 << 20);
  ASSERT_EQ(lote.size(), 2u);
  fila.Reenviar();
  lote = fila.ProximoLote(10, 1 << 20);
  ASSERT_EQ(lote.size(), 3u);
  EXPECT_EQ(lote[0]->MensagemEnviada, "0");
  fila.Confirmar(2);
  EXPECT_EQ(fila.Tamanho(), 1u);
  EXPECT_FALSE(fila.TemNaoEnviados());
  fila.Reenviar();
  lote = fila.ProximoLote(10, 1 << 20);
  ASSERT_EQ(lote.size(), 1u);
  EXPECT_EQ(lote[0]->MensagemEnviada, "2");
  // Between two writers the queue takes messages (they wait for the next writer); closed, it
  // refuses them.
  fila.RetirarEscritor(42);
  EXPECT_NO_THROW(EnfileirarMensagem(fila, log.get(), "", "X", "Y", "F", "4", false));
  EXPECT_EQ(fila.Tamanho(), 2u);
  fila.Fechar();
  EXPECT_THROW(EnfileirarMensagem(fila, log.get(), "", "X", "Y", "F", "5", false), EEnvioRecusado);
  EXPECT_EQ(fila.Tamanho(), 2u);
  plataforma::config::DefinirPastaPrograma({});
}

}  // namespace

// Reaches the queue's lock, as another producer or the writer holding it too long would.
struct TAcessoFilaTeste {
  static TNorvaleSemaphore& Trava(TFilaStomp& f) { return f.AcessoLista; }
};

namespace {

TEST(FilaStomp, TravaOcupadaFalhaAposTresEsperasEORegistroDizQuantas) {
  const auto pasta = teste::PastaTemporaria("fila_trava");
  plataforma::config::DefinirPastaPrograma(pasta);
  std::string passo;
  auto log = CriarLogger("ActiveMQ\\Trava", "t_", passo);
  TFilaStomp fila;
  fila.DefinirEscritor(1);
  TAcessoFilaTeste::Trava(fila).Enter();
  const auto t0 = std::chrono::steady_clock::now();
  try {
    EnfileirarMensagem(fila, log.get(), "", "X", "Y", "F", "corpo", false);
    ADD_FAILURE() << "queued while the lock was held";
  } catch (const EExternalException& e) {
    EXPECT_STREQ(e.what(), "[4] tentativas - Acessar Lista");
  }
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 4500ms);  // three waits of 1.5 s, two pauses
  TAcessoFilaTeste::Trava(fila).Leave();
  EXPECT_EQ(fila.Tamanho(), 0u);
  EXPECT_NE(LerLogs(pasta).find("Enviar (, X, Y, F, corpo) - [4] tentativas - Acessar Lista"), std::string::npos)
      << LerLogs(pasta);
  plataforma::config::DefinirPastaPrograma({});
}

TEST(Mensagem, TipoEnvio) {
  struct Caso {
    bool fila;
    const char* nome;
    const char* destino;
  };
  for (const auto& c : std::vector<Caso>{
           {true, "DBClient.Bridge.Periodicos", "/queue/norvale.DBClient.Bridge.Periodicos"},
           {false, "DBClient.Bridge.Periodicos", "/topic/norvale.DBClient.Bridge.Periodicos"},
           {true, "DBDispositivos", "/topic/norvale.DBDispositivos"},
           {true, "Bridge.HistoricosRastreamento", "/queue/norvale.Bridge.HistoricosRastreamento"},
       })
    EXPECT_EQ(TipoEnvio(c.fila, c.nome), c.destino);
}

TEST(Mensagem, MascararSenhas) {
  struct Caso {
    const char* corpo;
    const char* esperado;
  };
  for (const auto& c : std::vector<Caso>{
           {R"({"A":1})", R"({"A":1})"},
           {R"({"Senha":"x","B":2})", R"({"Senha":"***","B":2})"},
           {R"({"L":[{"novaSENHA":"x"},{"ProxyPassword":5}]})",
            R"({"L":[{"novaSENHA":"***"},{"ProxyPassword":"***"}]})"},
           {"senha=abc", "***"},
           {"", ""},
       })
    EXPECT_EQ(MascararSenhas(c.corpo), c.esperado) << c.corpo;
}

TEST(Mensagem, ArraysToString) {
  EXPECT_EQ(ArraysToString({"A", "B"}, {contrato::Variant::Nulo(), contrato::Variant(int32_t(5))}, {}, {}, false),
            R"({"A":"","B":5})");
  EXPECT_EQ(ArraysToString({"A", "B", "C"}, {contrato::Variant(), contrato::Variant(true), contrato::Variant("a/b")},
                           {}, {}, false),
            R"({"B":true,"C":"a\/b"})");
  const auto data = contrato::Variant::DeDataHora(plataforma::CodificarDataHora(1900, 1, 1, 12));
  EXPECT_EQ(ArraysToString({"D"}, {data}, {}, {}, false), R"({"D":2.5})");
  EXPECT_EQ(ArraysToString({"D"}, {data}, {}, {}, true), R"({"D":"1900-01-01 12:00:00"})");
  try {
    ArraysToString({"A", "B"}, {contrato::Variant(1)}, {}, {}, false);
    FAIL();
  } catch (const EExternalException& e) {
    EXPECT_STREQ(e.what(),
                 "Quantidade de parametros e valores divergem para serem convertidos em mensagem para o ACTIVEMQ");
  }
}

}  // namespace

namespace {

// A date handed over as a plain TDateTime is a double: toward the bridge destinations it must
// still travel as text, as a date-time value does; elsewhere, and for values that are no dates,
// numbers stay numbers.
TEST(Mensagem, DatasParaOBridgeViajamComoTexto) {
  TCanalComunicacao canal;
  canal.Fila()->DefinirEscritor(1);
  const TDateTime meioDia = plataforma::CodificarDataHora(1900, 1, 1, 12);  // 2.5
  struct Caso {
    const char* destino;
    std::vector<std::string> nomes;
    std::vector<contrato::Variant> valores;
    const char* corpo;
  };
  const std::vector<Caso> casos = {
      {"DBClient.Bridge.Periodicos",
       {"DataHora", "Valor"},
       {contrato::Variant(meioDia), contrato::Variant(2.5)},
       R"({"DataHora":"1900-01-01 12:00:00","Valor":2.5})"},
      {"DBClient.Bridge.Periodicos",
       {"UltimaDataGPS"},
       {contrato::Variant::DeDataHora(meioDia)},
       R"({"UltimaDataGPS":"1900-01-01 12:00:00"})"},
      {"DBClient.Bridge.Periodicos",
       {"dataenvio"},
       {contrato::Variant(meioDia)},
       R"({"dataenvio":"1900-01-01 12:00:00"})"},
      {"DBDispositivos",
       {"DataHora", "Valor"},
       {contrato::Variant(meioDia), contrato::Variant(2.5)},
       R"({"DataHora":2.5,"Valor":2.5})"},
      {"Bridge.HistoricosRastreamento", {"DataHora"}, {contrato::Variant(meioDia)}, R"({"DataHora":2.5})"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.destino) + " " + c.nomes[0]);
    canal.SolicitarInformacao("", c.destino, "F", c.nomes, c.valores);
    canal.SolicitarInformacao("", c.destino, "F", c.nomes, c.valores, {}, {});
    auto lote = canal.Fila()->ProximoLote(10, 1 << 20);
    ASSERT_EQ(lote.size(), 2u);
    EXPECT_EQ(lote[0]->MensagemEnviada, c.corpo);
    EXPECT_EQ(lote[1]->MensagemEnviada, c.corpo);
    canal.Fila()->Confirmar(2);
  }
}

// A text that is not UTF-8 is the sender's mistake: the message still goes, readable, and the
// mistake is logged.
TEST(Mensagem, TextoForaDeUtf8VaiComoWindows1252EFicaNoLog) {
  const auto pasta = teste::PastaTemporaria("utf8");
  plataforma::config::DefinirPastaPrograma(pasta);
  std::string passo;
  auto log = CriarLogger("ActiveMQ\\Utf8", "u_", passo);
  TCanalComunicacao canal;
  canal.DefinirLogEscritor(log.get());
  canal.Fila()->DefinirEscritor(1);
  canal.SolicitarInformacao("", "DBDispositivos", "Certo", {"T"}, {contrato::Variant("ação")});
  canal.SolicitarInformacao("", "DBDispositivos", "Errado", {"T"},
                            {contrato::Variant("\x93"
                                               "cota\xe7\xe3o\x94")});
  auto lote = canal.Fila()->ProximoLote(10, 1 << 20);
  ASSERT_EQ(lote.size(), 2u);
  EXPECT_EQ(lote[0]->MensagemEnviada, R"({"T":"ação"})");
  EXPECT_EQ(lote[1]->MensagemEnviada, R"({"T":"“cotação”"})");
  EXPECT_NO_THROW(plataforma::json::Analisar(lote[1]->MensagemEnviada));
  const std::string logs = LerLogs(pasta);
  EXPECT_EQ(ContarOcorrencias(logs, "Texto inválido na mensagem"), 1u) << logs;
  EXPECT_NE(logs.find("Texto inválido na mensagem Errado para DBDispositivos"), std::string::npos);
  EXPECT_NE(logs.find("4 bytes fora de UTF-8"), std::string::npos);
  plataforma::config::DefinirPastaPrograma({});
}

TEST(RegistroRespostas, PrimeiroRegistroFicaEGuidDesconhecidoEIgnorado) {
  auto registro = std::make_shared<TRegistroRespostas>();
  auto primeiro = std::make_shared<TEsperaLocalizacao>(registro->Operacoes(), 5s);
  auto segundo = std::make_shared<TEsperaLocalizacao>(registro->Operacoes(), 5s);
  primeiro->AssociarResposta();
  registro->AssociaThreadAguardaResposta(primeiro->GUID(), segundo);  // the first one stays
  TLocalizacaoZORO loc;
  loc.Latitude = 7;
  registro->InformarThreadAguardaResposta("{00000000-0000-0000-0000-000000000000}", &loc);
  EXPECT_FALSE(primeiro->Respondido());
  registro->InformarThreadAguardaResposta(primeiro->GUID(), &loc);
  EXPECT_TRUE(primeiro->Respondido());
  EXPECT_EQ(primeiro->latitude, 7);
  EXPECT_FALSE(segundo->Respondido());
  EXPECT_EQ(registro->Tamanho(), 0u);
  // A waiting object not owned by a shared_ptr could never be reached: refused at once.
  TEsperaLocalizacao solto(registro->Operacoes(), 5s);
  EXPECT_THROW(solto.AssociarResposta(), Exception);
}

}  // namespace
