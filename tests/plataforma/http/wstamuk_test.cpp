// The field-service client against the loopback stub: requests of the odd type pairs, answers
// with nested lists and missing elements, passwords kept out of the log, the call's state.
#include <gtest/gtest.h>

#include "plataforma/base/datahora.h"
#include "plataforma/http/clientes/WsTamuk.h"
#include "plataforma/http/stub_http.h"
#include "plataforma/http/xml_soap.h"

namespace {

using namespace NewLibrary_Intf;
using namespace plataforma::http;

const std::string kNs = "http://campo.test/ws/";

std::vector<std::string> Filhos(pugi::xml_node n) {
  std::vector<std::string> r;
  for (auto c : n.children())
    if (c.type() == pugi::node_element) r.emplace_back(NomeLocal(c.name()));
  return r;
}

struct WsTamukTest : ::testing::Test {
  StubHttp stub;
  MensagemSoap mensagem;
  CanalHttp canal;
  ConfiguracaoWsTamuk config{"127.0.0.1", kNs};
  std::vector<std::string> log;
  std::unique_ptr<TWsTamuk_Proxy> proxy;
  void SetUp() override {
    ConfigurarCanalWsTamuk(canal, config);
    canal.TargetUrl = stub.Url("/WsTamuk.asmx");
    proxy = std::make_unique<TWsTamuk_Proxy>(mensagem, canal, config, "",
                                             [this](std::string_view l) { log.emplace_back(l); });
    proxy->LogEnvelopes = true;
  }
  pugi::xml_document Pedido(size_t i = 0) {
    pugi::xml_document d;
    EXPECT_TRUE(d.load_string(stub.Requisicoes().at(i).Corpo.c_str()));
    return d;
  }
};

TEST_F(WsTamukTest, LoginNoFioERespostaComListas) {
  stub.Responder(200,
                 EnvelopeResposta(kNs,
                                  "<t:LoginResponse><t:LoginResult>"
                                  "<t:Status><t:Status>OK</t:Status></t:Status>"
                                  "<t:RSR><t:RSR_Inicial>100</t:RSR_Inicial><t:Vetor>1;2</t:Vetor></t:RSR>"
                                  "<t:Estoque><t:TEstoque><t:CodigoProduto>P1</t:CodigoProduto><t:Qtde>2.5</t:Qtde>"
                                  "</t:TEstoque><t:TEstoque><t:CodigoProduto>P2</t:CodigoProduto></t:TEstoque>"
                                  "</t:Estoque><t:OS><t:TOS><t:CodigoOS>OS-9</t:CodigoOS><t:cidade>Recife</t:cidade>"
                                  "<t:Area><t:id>4</t:id></t:Area></t:TOS></t:OS>"
                                  "</t:LoginResult></t:LoginResponse>"));
  TReqLogin req;
  req.GetCabecalho().Placa = "ABC1D23";
  req.GetCabecalho().DataHora = plataforma::CodificarDataHora(2011, 3, 5, 7, 4, 9);
  req.Senha = "s3gr3d0";
  auto resp = proxy->Login(req);
  ASSERT_TRUE(resp);

  auto r = stub.Requisicoes().at(0);
  EXPECT_EQ(r.Cabecalhos.at("soapaction"), "\"" + kNs + "Login\"");
  auto d = Pedido();
  auto env = d.document_element();
  auto id = env.child("SOAP-ENV:Header").child("ROClientIDHeader");
  EXPECT_STREQ(id.attribute("xmlns").value(), "urn:NewLibrary");
  EXPECT_STREQ(id.child_value("ID"), mensagem.ClientID.c_str());
  auto op = env.child("SOAP-ENV:Body").first_child();
  EXPECT_STREQ(op.name(), "HNS:Login");
  auto pObj = op.child("HNS:pObj");
  EXPECT_EQ(Filhos(pObj), (std::vector<std::string>{"Cabecalho", "Senha"}));
  EXPECT_STREQ(pObj.child("HNS:Cabecalho").child_value("HNS:DataHora"), "2011-03-05T07:04:09");
  EXPECT_STREQ(pObj.child_value("HNS:Senha"), "s3gr3d0");

  EXPECT_EQ(resp->GetStatus().Status, "OK");
  EXPECT_EQ(resp->GetRSR().RSR_Inicial, "100");
  EXPECT_EQ(resp->GetRSR().Quantidade, 0);  // missing int32: zero
  ASSERT_EQ(resp->GetEstoque().GetCount(), 2);
  EXPECT_DOUBLE_EQ(resp->GetEstoque().GetItems(0)->Qtde, 2.5);
  EXPECT_EQ(resp->GetEstoque().GetItems(1)->CodigoProduto, "P2");
  ASSERT_EQ(resp->GetOS().GetCount(), 1);
  EXPECT_EQ(resp->GetOS().GetItems(0)->cidade, "Recife");
  EXPECT_EQ(resp->GetOS().GetItems(0)->GetArea().id, 4);
  EXPECT_FALSE(resp->GetOS().GetItems(0)->DadosTecnicos);  // missing nested: none

  ASSERT_FALSE(log.empty());
  for (const auto& l : log) EXPECT_EQ(l.find("s3gr3d0"), std::string::npos) << l;
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](auto& l) { return l.find("HNS:Login") != std::string::npos; }));
}

TEST_F(WsTamukTest, EnderecoSemTlsAvisaNoInicio) {
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find("plain HTTP"), std::string::npos) << log[0];
  StubHttp tls(true);
  CanalHttp c2;
  c2.TargetUrl = tls.Url("/WsTamuk.asmx");
  std::vector<std::string> log2;
  TWsTamuk_Proxy seguro(mensagem, c2, config, "", [&](std::string_view l) { log2.emplace_back(l); });
  EXPECT_TRUE(log2.empty());
}

TEST_F(WsTamukTest, ParesDeTiposTrocados) {
  stub.Responder(200, EnvelopeResposta(kNs,
                                       "<t:ConfimacaoCombustivelResponse><t:ConfimacaoCombustivelResult>"
                                       "<t:Status><t:DescricaoErro>nenhum</t:DescricaoErro></t:Status>"
                                       "</t:ConfimacaoCombustivelResult></t:ConfimacaoCombustivelResponse>"));
  TReqConfirmaCombustivel conf;
  conf.GetNrLitros().NrListros = 40.5;
  conf.CodigoLiberacao = "L1";
  std::unique_ptr<TRespConfirmaCombustivel> r1 = proxy->ConfimacaoCombustivel(conf);
  ASSERT_TRUE(r1);
  EXPECT_EQ(r1->GetStatus().DescricaoErro, "nenhum");
  auto d = Pedido(0);
  auto pObj = d.document_element().child("SOAP-ENV:Body").child("HNS:ConfimacaoCombustivel").child("HNS:pObj");
  EXPECT_EQ(Filhos(pObj), (std::vector<std::string>{"NrLitros", "CodigoLiberacao", "Cabecalho"}));
  EXPECT_STREQ(pObj.child("HNS:NrLitros").child_value("HNS:NrListros"), "40.5");

  stub.Responder(200, EnvelopeResposta(kNs,
                                       "<t:ServicosRoteiradosResponse><t:ServicosRoteiradosResult>"
                                       "<t:Status><t:Status>OK</t:Status></t:Status>"
                                       "</t:ServicosRoteiradosResult></t:ServicosRoteiradosResponse>"));
  TReqServicosRoteirizados sr;
  sr.GetListaTecnico().Add().GetlistaOSRoteirizada().Add().CodigoOS = "R1";
  std::unique_ptr<TRespServicoRoteirizados> r2 = proxy->ServicosRoteirados(sr);
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->GetStatus().Status, "OK");
  auto d2 = Pedido(1);
  EXPECT_EQ(stub.Requisicoes().at(1).Cabecalhos.at("soapaction"), "\"" + kNs + "ServicosRoteirados\"");
  auto tec = d2.document_element().child("SOAP-ENV:Body").first_child().child("HNS:pObj").child("HNS:ListaTecnico");
  EXPECT_STREQ(tec.first_child().name(), "HNS:TTecnico");
  EXPECT_STREQ(tec.first_child().child("HNS:listaOSRoteirizada").first_child().name(), "HNS:TOSRoterizada");
}

TEST_F(WsTamukTest, SemElementoDeResultadoNaoHaResultado) {
  stub.Responder(200, EnvelopeResposta(kNs, "<t:LogoutResponse/>"));
  EXPECT_FALSE(proxy->Logout(TReqLogout{}));
}

TEST_F(WsTamukTest, FalhaDepoisChamadaLimpa) {
  canal.TargetUrl.clear();
  std::unique_ptr<StubHttp> padrao;
  try {
    padrao = std::make_unique<StubHttp>(false, 10230);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "port 10230 of 127.0.0.1 is taken: " << e.what();
  }
  padrao->Responder(500, EnvelopeFalha("soap:Client", "Tecnico desconhecido"));
  try {
    proxy->Pausa(TReqPausa{});
    FAIL();
  } catch (const EROUnregisteredServerException& e) {
    EXPECT_STREQ(e.what(), "An exception of type soap:Client was raised on the server: Tecnico desconhecido");
  }
  EXPECT_TRUE(mensagem.Atributos.empty());
  EXPECT_TRUE(canal.TargetUrl.empty());
  padrao->Responder(200, EnvelopeResposta(kNs,
                                          "<t:PausaResponse><t:PausaResult><t:Status><t:Status>OK</t:Status>"
                                          "</t:Status></t:PausaResult></t:PausaResponse>"));
  auto r = proxy->Pausa(TReqPausa{});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetStatus().Status, "OK");
  EXPECT_EQ(padrao->Requisicoes().at(1).Caminho, "/WsTamuk.asmx");
  EXPECT_TRUE(canal.TargetUrl.empty());
}

TEST_F(WsTamukTest, NomeDeInterfaceDadoNaoMudaOFio) {
  stub.Responder(200, EnvelopeResposta(kNs, "<t:LogoutResponse/>"));
  proxy->Logout(TReqLogout{});
  TWsTamuk_Proxy outro(mensagem, canal, config, "OutroNome");
  EXPECT_EQ(outro.__GetInterfaceName(), "OutroNome");
  outro.Logout(TReqLogout{});
  auto a = Pedido(0), b = Pedido(1);
  auto ca = a.document_element().child("SOAP-ENV:Body"), cb = b.document_element().child("SOAP-ENV:Body");
  EXPECT_EQ(EnvelopeParaLog(a, {}).substr(EnvelopeParaLog(a, {}).find("<SOAP-ENV:Body")),
            EnvelopeParaLog(b, {}).substr(EnvelopeParaLog(b, {}).find("<SOAP-ENV:Body")));
  EXPECT_STREQ(ca.first_child().name(), cb.first_child().name());
}

TEST(NewLibraryTipos, CabecalhoEmOrdemEstritaEOrdenada) {
  TCabecalho c;
  pugi::xml_document d;
  auto raiz = d.append_child("r");
  EscritorXml(raiz, "", true).Escrever("Estrito", c);
  EscritorXml(raiz, "", false).Escrever("Ordenado", c);
  auto e = raiz.child("Estrito"), o = raiz.child("Ordenado");
  EXPECT_EQ(Filhos(e), (std::vector<std::string>{"Placa", "MatriculaTecnico", "DataHora", "Latitude", "Longitude",
                                                 "CodRetranca"}));
  EXPECT_EQ(Filhos(o), (std::vector<std::string>{"CodRetranca", "DataHora", "Latitude", "Longitude", "MatriculaTecnico",
                                                 "Placa"}));
  EXPECT_STREQ(e.child_value("DataHora"), "1899-12-30T00:00:00");
  EXPECT_STREQ(e.child_value("Latitude"), "0");
  EXPECT_STREQ(e.child_value("Placa"), "");
}

TEST(NewLibraryTipos, AreaNovaEscritaComSuaMacroArea) {
  TArea a;
  pugi::xml_document d;
  EscritorXml(d.append_child("r"), "").Escrever("Area", a);
  auto n = d.first_child().child("Area");
  EXPECT_EQ(Filhos(n), (std::vector<std::string>{"id", "Descricao", "MacroArea"}));
  auto m = n.child("MacroArea");
  EXPECT_EQ(Filhos(m), (std::vector<std::string>{"id", "Descricao", "ListaArea", "Apelido", "PontoEncontro"}));
  EXPECT_FALSE(m.child("ListaArea").first_child());
  EXPECT_STREQ(m.child("PontoEncontro").first_child().child_value(), "0");
}

TEST(NewLibraryTipos, IniciarAtendimentoComReinicio) {
  TReqIniciarAtendimento r;
  r.RenicioOS = true;
  pugi::xml_document d;
  EscritorXml(d.append_child("r"), "").Escrever("pObj", r);
  EXPECT_STREQ(d.first_child().child("pObj").child_value("RenicioOS"), "true");
  TReqIniciarAtendimento vazio;
  EXPECT_EQ(vazio.GetAttributeCount(), 1);
  EXPECT_EQ(ArrayOfTOS().GetAttributeName(1), "maxOccurs");
}

}  // namespace
