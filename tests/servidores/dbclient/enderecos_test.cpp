// Addresses for the other servers from the map gateway: the request bytes a gateway receives (a
// fake one on loopback TCP), the reply parsed into an address, a silent or absent gateway giving
// "E:" within the configured time limit, numbers written with a point whatever the locale, and
// the broker functions "BuscarEnderecoObjeto"/"BuscarEnderecoGoogle" answered to the requester with
// its GUID (private ActiveMQ), empty while [GeoCode] AMQ is off.
#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <atomic>
#include <fstream>
#include <locale>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbclient/host/uClienteGateway.h"
#include "servidores/dbclient/host/uEnderecosMapLink.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/gateway_mapas.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"
#include "tests/suporte/programa_servidor.h"

using namespace dbclient;
using namespace std::chrono_literals;

namespace {

using GatewayFalso = teste::GatewayMapas;

// The six values all differ, so a field filled from the wrong place shows up in the comparisons.
const std::string kRespostaEndereco =
    R"({"Endereco":"Rua A","Numero":"1","Cep":"2","Cidade":"B","Estado":"C","Bairro":"D"})";

// Points the client at the fake gateway's loopback port. The 6000 ms default leaves a replying
// gateway ample time; the silent-gateway test passes 300 ms instead.
TOpcoesEnderecos Opcoes(const GatewayFalso& g, bool ativo = true, std::chrono::milliseconds limite = 6000ms) {
  TOpcoesEnderecos o;
  o.Ativo = ativo;
  o.Gateway.Host = "127.0.0.1";
  o.Gateway.Porta = g.Porta();
  o.Gateway.TempoLimite = limite;
  return o;
}

TEST(EnderecosGateway, PedidoDeEnderecoChegaExatoERespostaViraEndereco) {
  GatewayFalso g;
  g.Responder(kRespostaEndereco);
  TProcessarRequisicaoMapLink m(Opcoes(g));
  const auto e = m.BuscarEnderecoObjeto(-23.5, -46.6);
  // Stops the test here when nothing arrived, because the next line indexes the list.
  ASSERT_EQ(g.Recebidas().size(), 1u);
  // The frame is a 3-character command, two names right-aligned in 16 columns, a 5-digit body
  // length and the body. Here "-23.5,-46.6" has 11 characters, hence 00011.
  EXPECT_EQ(g.Recebidas()[0], "End      ReqMapLink      ReqMapLink00011-23.5,-46.6");
  EXPECT_EQ(e->Endereco, "Rua A");
  EXPECT_EQ(e->Numero, "1");
  EXPECT_EQ(e->Cep, "2");
  EXPECT_EQ(e->Cidade, "B");
  EXPECT_EQ(e->Estado, "C");
  EXPECT_EQ(e->Bairro, "D");

  g.Responder("Rua A, 1 - São Paulo");
  EXPECT_EQ(m.BuscarEnderecoGoogle(true, -23.5, -46.6), "Rua A, 1 - São Paulo");
  // Covers a small fraction, which must not turn into exponent notation, and a whole number, which
  // must be sent without a decimal part.
  EXPECT_EQ(m.BuscarEnderecoGoogle(false, 0.000123, 10), "Rua A, 1 - São Paulo");
  ASSERT_EQ(g.Recebidas().size(), 3u);
  EXPECT_EQ(g.Recebidas()[1], "Goo     NullSession     NullSession00013-23.5,-46.6,T");
  // The length and the body touch: 00013 is followed by "0.000123,10,F", which is 13 characters
  // long. The last letter carries the boolean argument.
  EXPECT_EQ(g.Recebidas()[2], "Goo     NullSession     NullSession000130.000123,10,F");
}

TEST(EnderecosGateway, NumerosComPontoQualquerQueSejaOLocale) {
  struct Virgula : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The global locale belongs to the whole process, so the previous one is kept and put back
  // below. The checks in between are EXPECT: a failing ASSERT would return early and leave the
  // comma in force for later tests. The locale object owns the facet and deletes it.
  const std::locale antes = std::locale::global(std::locale(std::locale::classic(), new Virgula));
  EXPECT_EQ(TClienteGateway::Numero(-23.5), "-23.5");
  EXPECT_EQ(TClienteGateway::Numero(-46.633308), "-46.633308");
  EXPECT_EQ(TClienteGateway::Numero(1.0 / 3), "0.333333333333333");
  GatewayFalso g;
  g.Responder(kRespostaEndereco);
  TProcessarRequisicaoMapLink(Opcoes(g)).BuscarEnderecoObjeto(-23.5, -46.6);
  std::locale::global(antes);
  ASSERT_EQ(g.Recebidas().size(), 1u);
  // The body starts after 3 + 16 + 16 + 5 = 40 characters. The text itself must be compared, since
  // "-23,5,-46,6" would also be 11 characters long and the length field would look right.
  EXPECT_EQ(g.Recebidas()[0].substr(40), "-23.5,-46.6");
}

TEST(EnderecosGateway, GatewayMudoOuAusenteDaErro) {
  GatewayFalso g;
  g.Mudo = true;
  TProcessarRequisicaoMapLink m(Opcoes(g, true, 300ms));
  const std::string r = m.BuscarEnderecoGoogle(true, -23.5, -46.6);
  EXPECT_EQ(r.rfind("E:", 0), 0u) << r;
  // The error text names the configured limit, which shows that the 300 ms from the options was
  // the one applied.
  EXPECT_NE(r.find("300 ms"), std::string::npos) << r;
  EXPECT_EQ(r.back(), '.');
  // An address object has no place for the "E:" text, so here a failure shows only as empty
  // fields.
  EXPECT_EQ(m.BuscarEnderecoObjeto(-23.5, -46.6)->Endereco, "");
  // Both requests reached the gateway, so the second call tried again after the first one's
  // timeout.
  EXPECT_EQ(g.Recebidas().size(), 2u);

  // Nothing listens on the port: refused at once.
  TOpcoesEnderecos o = Opcoes(g);
  o.Gateway.Porta = std::to_string(teste::PortaLivre());
  const std::string recusado = TProcessarRequisicaoMapLink(o).BuscarEnderecoGoogle(false, 1, 2);
  EXPECT_EQ(recusado.rfind("E:", 0), 0u) << recusado;
}

TEST(EnderecosGateway, SemAMQNenhumaConexao) {
  GatewayFalso g;
  g.Responder(kRespostaEndereco);
  // Host and port are valid and the gateway has a reply ready, so only the switch can explain the
  // empty results below.
  TProcessarRequisicaoMapLink m(Opcoes(g, false));
  EXPECT_EQ(m.BuscarEnderecoObjeto(-23.5, -46.6)->Endereco, "");
  EXPECT_EQ(m.BuscarEnderecoGoogle(true, -23.5, -46.6), "");
  EXPECT_EQ(g.Conexoes(), 0);
}

TEST(EnderecosGateway, RespostaPorPartes) {
  struct Caso {
    const char* resposta;
    std::vector<std::string> campos;  // Endereco, Numero, Cep, Cidade, Estado, Bairro
  };
  // Fields are taken by position between commas, not by key. In the second case " fundos" becomes
  // a piece of its own without a ":", so Numero is empty, the later values move one field on and
  // "D" is lost.
  const Caso casos[] = {
      {R"({"Endereco":"A","Numero":"1","Cep":"2","Cidade":"B","Estado":"C","Bairro":"D"})",
       {"A", "1", "2", "B", "C", "D"}},
      // A comma inside a value shifts the fields after it.
      {R"({"Endereco":"A, fundos","Numero":"1","Cep":"2","Cidade":"B","Estado":"C","Bairro":"D"})",
       {"A", "", "1", "2", "B", "C"}},
      {R"({"Endereco":"A","Numero":"1"})", {"A", "1", "", "", "", ""}},
      {"sem separador", {"", "", "", "", "", ""}},
      {"", {"", "", "", "", "", ""}},
      // Only what lies between the first and the second ":" counts.
      {R"({"Endereco":"A:B"})", {"A", "", "", "", "", ""}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.resposta);
    ServidorDataBase_Intf::TEndereco e;
    TProcessarRequisicaoMapLink::PreencherEndereco(c.resposta, e);
    EXPECT_EQ((std::vector<std::string>{e.Endereco, e.Numero, e.Cep, e.Cidade, e.Estado, e.Bairro}), c.campos);
  }
}

// ---- The broker functions in the server ----

class EnderecosBroker : public ::testing::TestWithParam<bool> {
protected:
  // One broker serves both parameter values, while the folder, database, gateway and server are
  // set up again for each test.
  static void SetUpTestSuite() { broker = new teste::BrokerPrivado("dbc_enderecos"); }
  static void TearDownTestSuite() {
    delete broker;
    broker = nullptr;
  }

  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbc_enderecos");
    plataforma::config::DefinirPastaPrograma(pasta);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the server starts and needs it.
    std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(
        teste::TextoConexaoEmbarcado(teste::NovoBancoEmbarcado("dbc_enderecos")), "NORVALE_CLIENTE");
    gateway.Responder(kRespostaEndereco);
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
      // The only setting that differs between the two parameter values.
      dat.GravarTexto("GeoCode", "AMQ", GetParam() ? "True" : "False");
      dat.GravarTexto("MapLink", "Host", "127.0.0.1");
      dat.GravarTexto("MapLink", "Port", gateway.Porta());
      dat.Salvar();
    }
    // The requester logs in with another broker account than the one written to the server's
    // configuration.
    plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais("supervisao"));
    cliente = std::make_unique<plataforma::stomp::ClienteStomp>();
    cliente->Conectar("127.0.0.1", broker->Porta(), cred.LerTexto("ActiveMQ", "Login"),
                      cred.LerTexto("ActiveMQ", "Senha"));
    // Subscribed before any request goes out, because a topic does not keep messages for a
    // subscriber that arrives later.
    cliente->Inscrever("/topic/norvale.Requisitante", 5000ms);

    TOpcoesDM o;
    o.Pasta = pasta;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 200ms;
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 2;
    dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
    // Start-up is only queued on the main loop and not awaited here; the repeated requests in
    // Perguntar absorb the delay.
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
  }
  void TearDown() override {
    // The server is stopped on the loop it was started on, and destroyed only after that.
    laco.Executar([this] { dm->Parar(); });
    dm.reset();
  }

  void Enviar(const std::string& funcao, const std::string& corpo) {
    cliente->Enviar("/topic/norvale.DBClient",
                    {{"Sender", "Requisitante"}, {"Funcao", funcao}, {"TopicoResposta", "Requisitante"}}, corpo);
  }
  // The answer with that function and GUID; none within the limit.
  std::optional<nlohmann::json> Resposta(const std::string& funcao, const std::string& guid,
                                         std::chrono::milliseconds limite) {
    // Waits in steps of 100 ms until the limit. Messages for another function or GUID are read and
    // dropped, so a late answer to an earlier try is not taken for the current one.
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fim)
      if (auto q = cliente->Receber(100ms); q && q->Cabecalho("Funcao") == funcao) {
        EXPECT_EQ(q->Cabecalho("Receiver"), "Requisitante");
        auto j = nlohmann::json::parse(q->Corpo);
        if (j.value("GUID", "") == guid) return j;
      }
    return std::nullopt;
  }
  // Asks until the server's reader is subscribed and answers (the first requests may come before).
  nlohmann::json Perguntar(const std::string& funcao, const std::string& corpoSemGuid) {
    std::optional<nlohmann::json> r;
    int n = 0;
    EXPECT_TRUE(teste::Esperar(
        [&] {
          // A new GUID for each try ties the answer to the request just sent.
          const std::string guid = fmt::format("guid-{}-{}", funcao, ++n);
          // Replaces the closing brace with the GUID member: {"Lat":-23.5,"Lon":-46.6} becomes
          // {"Lat":-23.5,"Lon":-46.6,"GUID":"guid-BuscarEnderecoObjeto-1"}. The body must
          // therefore be an object with at least one member and end exactly in "}".
          Enviar(funcao, corpoSemGuid.substr(0, corpoSemGuid.size() - 1) + R"(,"GUID":")" + guid + R"("})");
          r = Resposta(funcao, guid, 1000ms);
          return r.has_value();
        },
        60s));
    // After a timeout the caller gets a null JSON value, which has no "Mensagem".
    return r.value_or(nlohmann::json());
  }

  static inline teste::BrokerPrivado* broker = nullptr;
  GatewayFalso gateway;
  // Declared before dm, which is built on its io context, so that it is destroyed after dm.
  teste::LacoPrincipal laco;
  std::filesystem::path pasta;
  std::unique_ptr<plataforma::stomp::ClienteStomp> cliente;
  std::unique_ptr<TdmPrincipal> dm;
};

TEST_P(EnderecosBroker, PedidosDeEnderecoRespondidosComOGuid) {
  const bool ativo = GetParam();
  // Open to every broker user (here the supervision's).
  const auto objeto = Perguntar("BuscarEnderecoObjeto", R"({"Lat":-23.5,"Lon":-46.6})");
  // Guards the lookups below: indexing a const JSON object with a missing key is undefined
  // behaviour.
  ASSERT_TRUE(objeto.contains("Mensagem")) << objeto.dump();
  // With the switch off an answer still comes, with empty fields, so the requester is not left
  // waiting.
  EXPECT_EQ(objeto["Mensagem"].value("Endereco", ""), ativo ? "Rua A" : "");
  EXPECT_EQ(objeto["Mensagem"].value("Bairro", ""), ativo ? "D" : "");

  gateway.Responder("Rua A, 1");
  const auto texto = Perguntar("BuscarEnderecoGoogle", R"({"Lat":-23.5,"Lon":-46.6,"rua":true})");
  // The "?" default keeps a missing "Mensagem" from passing as the empty text expected when the
  // switch is off.
  EXPECT_EQ(texto.value("Mensagem", "?"), ativo ? "Rua A, 1" : "");

  if (ativo) {
    ASSERT_FALSE(gateway.Recebidas().empty());
    // First and last are checked instead of a total, since Perguntar may have asked more than
    // once.
    EXPECT_EQ(gateway.Recebidas()[0], "End      ReqMapLink      ReqMapLink00011-23.5,-46.6");
    EXPECT_EQ(gateway.Recebidas().back(), "Goo     NullSession     NullSession00013-23.5,-46.6,T");
  } else {
    EXPECT_EQ(gateway.Conexoes(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(AMQ, EnderecosBroker, ::testing::Values(true, false),
                         [](const auto& i) { return i.param ? std::string("Ligado") : std::string("Desligado"); });

}  // namespace
