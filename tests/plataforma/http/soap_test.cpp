// SOAP client core against the loopback stub: the request on the wire, the target address of a
// call, faults and answers that are not envelopes, time-outs, TLS, and the state after a failure.
#include <gtest/gtest.h>

#include <regex>

#include "plataforma/base/guid.h"
#include "plataforma/http/soap.h"
#include "plataforma/http/stub_http.h"
#include "plataforma/http/xml_soap.h"

namespace {

using namespace plataforma::http;
using namespace std::chrono_literals;

constexpr const char* kNs = "http://exemplo.test/servico/";

std::vector<std::pair<std::string, std::string>> Atributos(const std::string& local) {
  return {{"Action", std::string(kNs) + "Eco"},
          {"Location", local},
          {"SOAPInputNameOverride", "Eco"},
          {"SOAPOutputNameOverride", "EcoResponse"},
          {"Style", "document"},
          {"TargetNamespace", kNs},
          {"Use", "literal"}};
}

// One call of "Eco" with a child <Texto>; answers the local name of the answer element.
std::string Chamar(MensagemSoap& m, CanalHttp& c, const std::string& local, const std::string& texto = "oi") {
  ChamadaSoap chamada(m, c, Atributos(local));
  m.Inicializar("Biblioteca", "Servico", "Eco");
  m.Requisicao().append_child("HNS:Texto").text().set(texto.c_str());
  chamada.Despachar();
  return std::string(plataforma::http::NomeLocal(m.Resposta().name()));
}

struct SoapTest : ::testing::Test {
  StubHttp stub;
  MensagemSoap mensagem;
  CanalHttp canal;
  void SetUp() override { stub.Responder(200, EnvelopeResposta(kNs, "<t:EcoResponse/>")); }
};

TEST_F(SoapTest, RequisicaoNoFio) {
  mensagem.CabecalhoClientID = true;
  ASSERT_EQ(Chamar(mensagem, canal, stub.Url("/servico")), "EcoResponse");
  auto reqs = stub.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  const auto& r = reqs[0];
  EXPECT_EQ(r.Metodo, "POST");
  EXPECT_EQ(r.Caminho, "/servico");
  EXPECT_EQ(r.Cabecalhos.at("content-type"), "text/xml; charset=\"utf-8\"");
  EXPECT_EQ(r.Cabecalhos.at("soapaction"), std::string("\"") + kNs + "Eco\"");

  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(r.Corpo.c_str()));
  auto env = d.document_element();
  EXPECT_STREQ(env.name(), "SOAP-ENV:Envelope");
  EXPECT_STREQ(env.attribute("xmlns:SOAP-ENV").value(), kNsEnvelope);
  EXPECT_STREQ(env.attribute("xmlns:xsd").value(), kNsXsd);
  EXPECT_STREQ(env.attribute("xmlns:xsi").value(), kNsXsi);
  EXPECT_STREQ(env.attribute("xmlns:SOAP-ENC").value(), kNsCodificacao);
  EXPECT_STREQ(env.attribute("xmlns:HNS").value(), kNs);
  auto id = env.child("SOAP-ENV:Header").child("ROClientIDHeader");
  EXPECT_STREQ(id.attribute("xmlns").value(), "urn:Biblioteca");
  EXPECT_STREQ(id.attribute("SOAP-ENV:mustUnderstand").value(), "0");
  std::string guid = id.child_value("ID");
  EXPECT_EQ(guid, mensagem.ClientID);
  EXPECT_TRUE(std::regex_match(guid, std::regex(R"(\{[0-9A-F-]{36}\})", std::regex::icase))) << guid;
  auto body = env.child("SOAP-ENV:Body");
  EXPECT_TRUE(body.attribute("encodingStyle").empty() && body.attribute("SOAP-ENV:encodingStyle").empty());
  EXPECT_STREQ(body.attribute("xmlns:ro").value(), "urn:Biblioteca");
  EXPECT_STREQ(body.first_child().name(), "HNS:Eco");
  EXPECT_STREQ(body.first_child().child_value("HNS:Texto"), "oi");
}

TEST_F(SoapTest, SemClientIDCabecalhoVazio) {
  Chamar(mensagem, canal, stub.Url("/"));
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(stub.Requisicoes().at(0).Corpo.c_str()));
  auto cab = d.document_element().child("SOAP-ENV:Header");
  EXPECT_TRUE(cab);
  EXPECT_FALSE(cab.first_child());
}

TEST_F(SoapTest, LocationSoQuandoOCanalNaoTemEndereco) {
  // No target address: the call's Location, and none again after the call.
  Chamar(mensagem, canal, stub.Url("/embutido"));
  EXPECT_EQ(stub.Requisicoes().back().Caminho, "/embutido");
  EXPECT_TRUE(canal.TargetUrl.empty());
  EXPECT_TRUE(mensagem.Atributos.empty());
  // A set target address wins and stays.
  canal.TargetUrl = stub.Url("/configurado");
  Chamar(mensagem, canal, stub.Url("/embutido"));
  EXPECT_EQ(stub.Requisicoes().back().Caminho, "/configurado");
  EXPECT_EQ(canal.TargetUrl, stub.Url("/configurado"));
}

// Every bad answer gives its own error; afterwards the message and the channel are clean and the
// next good call goes through.
TEST_F(SoapTest, RespostasRuinsEDepoisUmaBoa) {
  struct Caso {
    const char* nome;
    int status;
    std::string corpo;
    std::string tipo;
    std::string erro;
    bool canal;  // ECanalHttp rather than the envelope's errors
  };
  const Caso casos[] = {
      {"falha", 500, EnvelopeFalha("SOAP-ENV:Server", "Sem saldo"), "text/xml",
       "An exception of type SOAP-ENV:Server was raised on the server: Sem saldo", false},
      {"lixo", 200, "isto nao e xml", "text/xml", "Invalid SOAP Envelope. ", false},
      {"raiz errada", 200, "<html><body>x</body></html>", "text/xml", "SOAP Envelope node missing or not root.", false},
      {"sem body", 200, std::string("<e:Envelope xmlns:e=\"") + kNsEnvelope + "\"><e:Header/></e:Envelope>", "text/xml",
       "SOAP envelope does not contain a Body.", false},
      {"body vazio", 200, std::string("<e:Envelope xmlns:e=\"") + kNsEnvelope + "\"><e:Body> </e:Body></e:Envelope>",
       "text/xml", "SOAP Body does not contain a message nor a fault", false},
      {"pagina de erro", 500, "<html><body><h1>Internal Server Error</h1></body></html>", "text/html", "HTTP error 500",
       true},
      {"404 vazio", 404, "", "text/plain", "HTTP error 404", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    stub.Responder(c.status, c.corpo, c.tipo);
    try {
      Chamar(mensagem, canal, stub.Url("/"));
      ADD_FAILURE() << "no error";
    } catch (const ECanalHttp& e) {
      EXPECT_TRUE(c.canal) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.erro), std::string::npos) << e.what();
    } catch (const EROException& e) {
      EXPECT_FALSE(c.canal) << e.what();
      EXPECT_EQ(std::string(e.what()).substr(0, c.erro.size()), c.erro);
    }
    EXPECT_TRUE(mensagem.Atributos.empty());
    EXPECT_TRUE(canal.TargetUrl.empty());
    EXPECT_FALSE(mensagem.Requisicao());
    stub.Responder(200, EnvelopeResposta(kNs, "<t:EcoResponse/>"));
    EXPECT_EQ(Chamar(mensagem, canal, stub.Url("/")), "EcoResponse");
  }
}

TEST_F(SoapTest, FalhaSemPrefixoDoServidor) {
  mensagem.PrefixoServidor = false;
  stub.Responder(500, EnvelopeFalha("SOAP-ENV:Server", "Sem saldo"));
  try {
    Chamar(mensagem, canal, stub.Url("/"));
    FAIL();
  } catch (const EROUnregisteredServerException& e) {
    EXPECT_STREQ(e.what(), "Sem saldo");
  }
}

// A fault whose code names a registered exception class raises that class, with the shorter
// text; written with a prefix the code still finds the class by its local name.
NORVALE_EXCECAO(ESaldoInsuficiente, EROException);

TEST_F(SoapTest, FalhaDeClasseRegistradaMantemAClasse) {
  contrato::RegistrarExcecao("ESaldoInsuficiente", [](const std::string& m) { throw ESaldoInsuficiente(m); });
  struct Caso {
    const char* codigo;
    bool prefixo;
    const char* mensagem;
  };
  for (const Caso c : {Caso{"ESaldoInsuficiente", true, "An exception was raised on the server: Sem saldo"},
                       Caso{"ns1:ESaldoInsuficiente", true, "An exception was raised on the server: Sem saldo"},
                       Caso{"ESaldoInsuficiente", false, "Sem saldo"}}) {
    SCOPED_TRACE(c.codigo);
    mensagem.PrefixoServidor = c.prefixo;
    stub.Responder(500, EnvelopeFalha(c.codigo, "Sem saldo"));
    try {
      Chamar(mensagem, canal, stub.Url("/"));
      ADD_FAILURE() << "no error";
    } catch (const ESaldoInsuficiente& e) {
      EXPECT_STREQ(e.what(), c.mensagem);
    }
  }
  contrato::DesregistrarExcecao("ESaldoInsuficiente");
  mensagem.PrefixoServidor = true;
  stub.Responder(500, EnvelopeFalha("ESaldoInsuficiente", "Sem saldo"));
  EXPECT_THROW(Chamar(mensagem, canal, stub.Url("/")), EROUnregisteredServerException);
}

TEST_F(SoapTest, ServidorQueNaoRespondeEsgotaOTempo) {
  stub.Silenciar();
  canal.TempoRecebimento = 1000ms;
  auto inicio = std::chrono::steady_clock::now();
  try {
    Chamar(mensagem, canal, stub.Url("/"));
    FAIL() << "no time-out";
  } catch (const ECanalHttp& e) {
    EXPECT_NE(std::string(e.what()).find("Time-out"), std::string::npos) << e.what();
  }
  EXPECT_EQ(stub.Contagem(), 1u);                             // the request arrived; the answer never came
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 20s);  // a hang guard, not a pace
  EXPECT_TRUE(canal.TargetUrl.empty());
}

TEST_F(SoapTest, SemServidorNaPorta) {
  uint16_t porta;
  {
    StubHttp outro;
    porta = outro.Porta();
  }
  EXPECT_THROW(Chamar(mensagem, canal, "http://127.0.0.1:" + std::to_string(porta) + "/"), ECanalHttp);
  EXPECT_TRUE(mensagem.Atributos.empty());
}

TEST(SoapTls, CertificadoNaoConfiavelFalhaEConfiavelPassa) {
  StubHttp stub(true);
  stub.Responder(200, EnvelopeResposta(kNs, "<t:EcoResponse/>"));
  MensagemSoap m;
  CanalHttp c;
  try {
    Chamar(m, c, stub.Url("/"));
    FAIL() << "an untrusted certificate was accepted";
  } catch (const ECanalHttp& e) {
    EXPECT_NE(std::string(e.what()).find("HTTP channel failure"), std::string::npos) << e.what();
  }
  EXPECT_EQ(stub.Contagem(), 0u);
  c.Autoridades = stub.CertificadoPem();
  EXPECT_EQ(Chamar(m, c, stub.Url("/")), "EcoResponse");
  EXPECT_EQ(stub.Contagem(), 1u);
}

TEST(SoapLog, SenhasMascaradas) {
  MensagemSoap m;
  m.Atributos = {{"TargetNamespace", kNs}};
  m.Inicializar("B", "S", "Login");
  auto p = m.Requisicao().append_child("HNS:pObj");
  p.append_child("HNS:Usuario").text().set("ana");
  p.append_child("HNS:Senha").text().set("segredo1");
  p.append_child("HNS:Envio").append_child("HNS:SenhaTecnicoDestino").text().set("segredo2");
  std::string log = EnvelopeParaLog(m.Documento(), {"Senha", "SenhaTecnicoDestino"});
  EXPECT_EQ(log.find("segredo"), std::string::npos) << log;
  EXPECT_NE(log.find("ana"), std::string::npos);
  EXPECT_NE(m.Finalizar().find("segredo1"), std::string::npos);  // the request itself is untouched
}

}  // namespace
