// The service-order client against the loopback stub: parameters under their names, Result read
// back as a struct or a Boolean, the wake-up call that reads nothing, the estoque password kept
// out of the log.
#include <gtest/gtest.h>

#include "plataforma/base/datahora.h"
#include "plataforma/http/clientes/ServicoSOAP.h"
#include "plataforma/http/stub_http.h"
#include "plataforma/http/xml_soap.h"

namespace {

using namespace SOAP_Intf;
using namespace plataforma::http;

const std::string kNs = "http://servico.test/os/";

struct ServicoSOAPTest : ::testing::Test {
  StubHttp stub;
  MensagemSoap mensagem;
  CanalHttp canal;
  std::vector<std::string> log;
  std::unique_ptr<TServicoSOAP_Proxy> proxy;
  void SetUp() override {
    canal.TargetUrl = stub.Url("/ServicoSOAP");
    proxy = std::make_unique<TServicoSOAP_Proxy>(mensagem, canal, ConfiguracaoServicoSOAP{kNs},
                                                 [this](std::string_view l) { log.emplace_back(l); });
    proxy->LogEnvelopes = true;
  }
  pugi::xml_node Operacao(pugi::xml_document& d, size_t i) {
    EXPECT_TRUE(d.load_string(stub.Requisicoes().at(i).Corpo.c_str()));
    return d.document_element().child("SOAP-ENV:Body").first_child();
  }
};

TEST_F(ServicoSOAPTest, StructsEBooleanos) {
  EXPECT_NE(log.at(0).find("plain HTTP"), std::string::npos);
  stub.Responder(200, EnvelopeResposta(kNs,
                                       "<t:EnvioEstoqueResponse><t:Result><t:Status><t:Status>OK</t:Status>"
                                       "</t:Status></t:Result></t:EnvioEstoqueResponse>"));
  TReqEnvioEstoque req;
  auto& envio = req.GetEnvioEstoque().Add();
  envio.Senha = "estoque-secreto";
  envio.GetEstoque().Add().CodigoProduto = "P1";
  auto r = proxy->EnvioEstoque(req);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetStatus().Status, "OK");
  pugi::xml_document d;
  auto op = Operacao(d, 0);
  EXPECT_STREQ(op.name(), "HNS:EnvioEstoque");
  EXPECT_STREQ(op.child("HNS:Log").child("HNS:EnvioEstoque").first_child().name(), "HNS:TEnvioEstoque");
  for (const auto& l : log) EXPECT_EQ(l.find("estoque-secreto"), std::string::npos) << l;

  stub.Responder(200, EnvelopeResposta(kNs,
                                       "<t:GetColaboradoresResponse><t:Result>true</t:Result>"
                                       "</t:GetColaboradoresResponse>"));
  EXPECT_TRUE(proxy->GetColaboradores(plataforma::CodificarDataHora(2026, 12, 17)));
  pugi::xml_document d2;
  EXPECT_STREQ(Operacao(d2, 1).child_value("HNS:DataProgramacao"), "2026-12-17T00:00:00");

  stub.Responder(200, EnvelopeResposta(kNs, "<t:PingResponse/>"));
  EXPECT_FALSE(proxy->Ping());  // no Result: false
  proxy->SetarEventoThreadEnvioTamuk();
  pugi::xml_document d3;
  auto acordar = Operacao(d3, 3);
  EXPECT_STREQ(acordar.name(), "HNS:SetarEventoThreadEnvioTamuk");
  EXPECT_FALSE(acordar.first_child());
  EXPECT_TRUE(mensagem.Atributos.empty());
}

TEST_F(ServicoSOAPTest, ArvoreComOPacoteMobile) {
  stub.Responder(200, EnvelopeResposta(kNs,
                                       "<t:EnivoArvoreTrResponse><t:Result>true</t:Result>"
                                       "</t:EnivoArvoreTrResponse>"));
  Mobile_Intf::TMobile pacote;
  EXPECT_TRUE(proxy->EnivoArvoreTr(pacote));
  pugi::xml_document d;
  auto op = Operacao(d, 0);
  EXPECT_STREQ(op.name(), "HNS:EnivoArvoreTr");
  EXPECT_TRUE(op.child("HNS:PacoteMobile"));
}

TEST(SOAPTipos, CargaServicoOrdenadaDifereDaDeclarada) {
  TReqCargaServico c;
  pugi::xml_document d;
  auto r = d.append_child("r");
  EscritorXml(r, "", true).Escrever("E", c);
  EscritorXml(r, "", false).Escrever("O", c);
  std::vector<std::string> e, o;
  for (auto n : r.child("E").children()) e.emplace_back(n.name());
  for (auto n : r.child("O").children()) o.emplace_back(n.name());
  EXPECT_EQ(e, (std::vector<std::string>{"Lista_OS", "Retranca", "DataProgramacao"}));
  EXPECT_EQ(o, (std::vector<std::string>{"DataProgramacao", "Lista_OS", "Retranca"}));
}

}  // namespace
