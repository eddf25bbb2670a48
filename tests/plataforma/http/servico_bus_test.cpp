// The partner bus history client against the loopback stub: the request's action, element orders
// and values, where it goes, and its failures.
#include <gtest/gtest.h>

#include "plataforma/base/datahora.h"
#include "plataforma/http/clientes/ServicoBus_dbDisp.h"
#include "plataforma/http/stub_http.h"
#include "plataforma/http/xml_soap.h"

namespace {

using namespace ServidorTramix_Intf;
using namespace plataforma::http;
using namespace std::chrono_literals;

const std::string kNs = "http://parceiro.test/bus/";

std::unique_ptr<ArrayOfVeiculoTramix_dbDisp> UmVeiculoDoisPontos() {
  auto lista = std::make_unique<ArrayOfVeiculoTramix_dbDisp>();
  auto& v = lista->Add();
  v.Codigo = 10;
  v.NumeroSerieAVL = "AVL-0001";
  v.HistoricoPeriodico = EHistoricoPeriodicoNet_dbDisp_PeriodicoSemHistoricoNet;
  v.DataUltimoPeriodicoConhecido = plataforma::CodificarDataHora(1900, 1, 2, 12, 0, 0);
  auto& p1 = v.GetListaHistoricosBus().Add();
  p1.Codigo = 1;
  p1.SequencialControleVeiculo = 7;
  p1.EmColeta = "T";
  auto& p2 = v.GetListaHistoricosBus().Add();
  p2.Codigo = 2;
  p2.GetListaRFID().Add("TAG-A");
  p2.GetListaRFID().Add("TAG-B");
  return lista;
}

std::vector<std::string> Filhos(pugi::xml_node n) {
  std::vector<std::string> r;
  for (auto c : n.children())
    if (c.type() == pugi::node_element) r.emplace_back(NomeLocal(c.name()));
  return r;
}

size_t Posicao(const std::vector<std::string>& v, const std::string& nome) {
  return static_cast<size_t>(std::find(v.begin(), v.end(), nome) - v.begin());
}

struct ServicoBusTest : ::testing::Test {
  StubHttp stub;
  MensagemSoap mensagem;
  CanalHttp canal;
  ConfiguracaoServicoBus config{"127.0.0.1", kNs};
  void SetUp() override {
    stub.Responder(200, EnvelopeResposta(kNs, "<t:recebeHistoricosResponse/>"));
    ConfigurarCanalServicoBus(canal, stub.Url("/servicoDbDisp"));
  }
};

TEST_F(ServicoBusTest, UmVeiculoDeDoisPontosNoFio) {
  TServicoBus_dbDisp_Proxy proxy(mensagem, canal, config);
  proxy.recebeHistoricos(*UmVeiculoDoisPontos());
  auto reqs = stub.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Cabecalhos.at("soapaction"), "\"" + kNs + "IServicoBus_dbDisp/recebeHistoricos\"");
  EXPECT_EQ(reqs[0].Caminho, "/servicoDbDisp");

  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(reqs[0].Corpo.c_str()));
  auto env = d.document_element();
  EXPECT_FALSE(env.child("SOAP-ENV:Header").first_child());
  auto op = env.child("SOAP-ENV:Body").first_child();
  EXPECT_STREQ(op.name(), "HNS:recebeHistoricos");
  EXPECT_EQ(env.attribute("xmlns:HNS").value(), kNs);
  auto lista = op.child("HNS:ListaVeiculosTramix");
  ASSERT_EQ(Filhos(lista), std::vector<std::string>{"VeiculoTramix_dbDisp"});
  auto v = lista.first_child();
  auto campos = Filhos(v);
  EXPECT_EQ(campos, (std::vector<std::string>{"Codigo", "CodigoDispositivoAVL", "CodigoEmpresa",
                                              "DataUltimoPeriodicoConhecido", "DataUltimoPeriodicoConhecidoGMT",
                                              "HistoricoPeriodico", "NumeroSerieAVL", "ListaHistoricosBus"}));
  EXPECT_STREQ(v.child_value("HNS:HistoricoPeriodico"), "PeriodicoSemHistoricoNet");
  EXPECT_STREQ(v.child_value("HNS:DataUltimoPeriodicoConhecido"), "1900-01-02T12:00:00");
  auto pontos = v.child("HNS:ListaHistoricosBus");
  ASSERT_EQ(Filhos(pontos), (std::vector<std::string>{"HistoricoTramix_dbDisp", "HistoricoTramix_dbDisp"}));
  auto p1 = pontos.first_child();
  auto cp = Filhos(p1);
  ASSERT_EQ(cp.size(), 30u);
  EXPECT_EQ(Posicao(cp, "SequencialControleVeiculo"), Posicao(cp, "TempoMovimento") + 1);
  EXPECT_EQ(Posicao(cp, "EmColeta"), Posicao(cp, "SequencialControleVeiculo") + 1);
  EXPECT_EQ(Posicao(cp, "Velocidade") + 1, Posicao(cp, "TempoMovimento"));
  EXPECT_STREQ(p1.child_value("HNS:SequencialControleVeiculo"), "7");
  EXPECT_STREQ(p1.child_value("HNS:EmColeta"), "T");
  auto rfid1 = p1.child("HNS:ListaRFID");
  ASSERT_TRUE(rfid1);
  EXPECT_FALSE(rfid1.first_child());
  auto rfid2 = p1.next_sibling().child("HNS:ListaRFID");
  ASSERT_EQ(Filhos(rfid2), (std::vector<std::string>{"string", "string"}));
  EXPECT_STREQ(rfid2.first_child().child_value(), "TAG-A");
  EXPECT_STREQ(rfid2.last_child().child_value(), "TAG-B");
  // Every element of the request, from the operation down, is in the service namespace; none
  // carries a type annotation.
  struct Verificar : pugi::xml_tree_walker {
    int fora = 0, tipados = 0;
    bool for_each(pugi::xml_node& n) override {
      if (n.type() == pugi::node_element && std::string_view(n.name()).substr(0, 4) != "HNS:") ++fora;
      if (n.type() == pugi::node_element && !n.attribute("xsi:type").empty()) ++tipados;
      return true;
    }
  } w;
  op.traverse(w);
  EXPECT_EQ(w.fora, 0);
  EXPECT_EQ(w.tipados, 0);
}

TEST_F(ServicoBusTest, VeiculoSemPontosDaUmaListaVazia) {
  ArrayOfVeiculoTramix_dbDisp lista;
  lista.Add().Codigo = 3;
  TServicoBus_dbDisp_Proxy(mensagem, canal, config).recebeHistoricos(lista);
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(stub.Requisicoes().at(0).Corpo.c_str()));
  auto v = d.document_element().child("SOAP-ENV:Body").first_child().first_child().first_child();
  auto pontos = v.child("HNS:ListaHistoricosBus");
  ASSERT_TRUE(pontos);
  EXPECT_FALSE(pontos.first_child());
}

TEST_F(ServicoBusTest, SemUrlVaiAoLocalEmbutido) {
  std::unique_ptr<StubHttp> embutido;
  try {
    embutido = std::make_unique<StubHttp>(false, 13101);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "port 13101 of 127.0.0.1 is taken: " << e.what();
  }
  embutido->Responder(200, EnvelopeResposta(kNs, "<t:recebeHistoricosResponse/>"));
  ConfigurarCanalServicoBus(canal, "");
  TServicoBus_dbDisp_Proxy proxy(mensagem, canal, config);
  proxy.recebeHistoricos(*UmVeiculoDoisPontos());
  ASSERT_EQ(embutido->Contagem(), 1u);
  EXPECT_EQ(embutido->Requisicoes()[0].Caminho, "/servicoDbDisp");
  EXPECT_TRUE(canal.TargetUrl.empty());
  // With url set, the built-in location is left alone.
  ConfigurarCanalServicoBus(canal, stub.Url("/outro"));
  proxy.recebeHistoricos(*UmVeiculoDoisPontos());
  EXPECT_EQ(embutido->Contagem(), 1u);
  EXPECT_EQ(stub.Requisicoes().back().Caminho, "/outro");
}

TEST_F(ServicoBusTest, FalhaDeixaTudoLimpoEAProximaPassa) {
  TServicoBus_dbDisp_Proxy proxy(mensagem, canal, config);
  stub.Responder(500, EnvelopeFalha("soap:Server", "Lote recusado"));
  try {
    proxy.recebeHistoricos(*UmVeiculoDoisPontos());
    FAIL();
  } catch (const EROUnregisteredServerException& e) {
    EXPECT_STREQ(e.what(), "An exception of type soap:Server was raised on the server: Lote recusado");
  }
  EXPECT_TRUE(mensagem.Atributos.empty());
  stub.Responder(200, EnvelopeResposta(kNs, "<t:recebeHistoricosResponse/>"));
  proxy.recebeHistoricos(*UmVeiculoDoisPontos());
  auto reqs = stub.Requisicoes();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].Corpo.size(), reqs[1].Corpo.size());  // the same request both times
}

TEST_F(ServicoBusTest, ParceiroQueNaoRespondeEsgotaEmCincoSegundos) {
  TServicoBus_dbDisp_Proxy proxy(mensagem, canal, config);
  stub.Silenciar();
  auto inicio = std::chrono::steady_clock::now();
  EXPECT_THROW(proxy.recebeHistoricos(*UmVeiculoDoisPontos()), ECanalHttp);
  auto gasto = std::chrono::steady_clock::now() - inicio;
  EXPECT_GE(gasto, 4500ms);  // the channel's 5 s, not an earlier give-up
  EXPECT_LT(gasto, 30s);     // hang guard
  EXPECT_TRUE(mensagem.Atributos.empty());
  EXPECT_EQ(canal.TargetUrl, stub.Url("/servicoDbDisp"));
}

TEST(ServidorTramixTipos, AtributosDosTipos) {
  VeiculoTramix_dbDisp v;
  ASSERT_EQ(v.GetAttributeCount(), 1);
  EXPECT_EQ(v.GetAttributeName(0), "ImportedFromNamespace");
  EXPECT_EQ(v.GetAttributeValue(0), "http://tempuri.org/");
  EXPECT_EQ(v.GetAttributeName(1), "");
  ArrayOfString a;
  ASSERT_EQ(a.GetAttributeCount(), 3);
  EXPECT_EQ(a.GetAttributeName(0), "minOccurs");
  EXPECT_EQ(a.GetAttributeValue(0), "0");
  EXPECT_EQ(a.GetAttributeName(1), "maxOccurs");
  EXPECT_EQ(a.GetAttributeValue(1), "-1");
  EXPECT_EQ(a.GetAttributeName(2), "ImportedFromNamespace");
  EXPECT_EQ(a.GetAttributeValue(-1), "");
  EXPECT_EQ(a.GetItemType().tipo, contrato::Tipo::WideString);
}

// Written in the write order, read back in the declared order: the same values.
TEST(ServidorTramixTipos, IdaEVoltaEmXml) {
  auto lista = UmVeiculoDoisPontos();
  pugi::xml_document d;
  auto raiz = d.append_child("r");
  EscritorXml(raiz, "HNS").Escrever("Lista", *lista);
  auto lido = LeitorXml::Ler(raiz.first_child(), ArrayOfVeiculoTramix_dbDisp::StaticClassInfo());
  auto& l = dynamic_cast<ArrayOfVeiculoTramix_dbDisp&>(*lido);
  ASSERT_EQ(l.GetCount(), 1);
  auto* v = l.GetItems(0);
  EXPECT_EQ(v->NumeroSerieAVL, "AVL-0001");
  EXPECT_EQ(v->HistoricoPeriodico, EHistoricoPeriodicoNet_dbDisp_PeriodicoSemHistoricoNet);
  ASSERT_EQ(v->GetListaHistoricosBus().GetCount(), 2);
  EXPECT_EQ(v->GetListaHistoricosBus().GetItems(0)->SequencialControleVeiculo, 7);
  EXPECT_EQ(v->GetListaHistoricosBus().GetItems(1)->GetListaRFID().GetItems(1), "TAG-B");
}

}  // namespace
