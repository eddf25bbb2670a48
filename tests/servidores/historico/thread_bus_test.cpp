// The forwarding thread in remote-call mode against a loopback stub of the partner's service: a
// vehicle goes out in the next pass; a failed call drops its batch and the thread carries on.
#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/http/stub_http.h"
#include "plataforma/http/xml_soap.h"
#include "servidores/historico/uThreadBus.h"
#include "tests/suporte/log_teste.h"
#include "tests/servidores/historico/suporte_historico.h"

namespace {

using namespace teste_hist;
using namespace plataforma;

TEST(ThreadBusRO, VeiculoEnviadoAoParceiroEFalhaNaoParaAThread) {
  DBDispositivos_Intf::Registrar();
  ServidorTramix_Intf::Registrar();
  const std::string ns = "http://parceiro.test/bus/";
  http::StubHttp stub;
  stub.Responder(500, "erro");
  TGerenteComunicacao gerente;  // never started: nothing may go through the broker
  TNorvaleLogger log;
  teste::LogNaPasta(log, teste::PastaTemporaria("ThreadBusRO"));
  hist::TConexaoSrvBus c;
  c.RO = true;
  c.Url = stub.Url("/servicoDbDisp");
  c.Servico = {"127.0.0.1", ns};
  hist::ThreadBus bus(
      gerente, log, [] { return true; }, c);
  hist::TInfoVeiculo info{7, 70, 1, "N0000007"};
  DBDispositivos_Intf::ListaPontosBaixaHistorico pontos;
  DBDispositivos_Intf::TLocalizacaoZORO ultima;
  pontos.Add().Codigo = 123;
  bus.RecebeHistorico(info, pontos, ultima);
  ASSERT_TRUE(teste::Esperar([&] { return stub.Requisicoes().size() == 1; }, 20s));
  // The failed batch is not sent again; the next vehicle goes in the next pass.
  stub.Responder(200, http::EnvelopeResposta(ns, "<t:recebeHistoricosResponse/>"));
  bus.RecebeHistorico(info, pontos, ultima);
  ASSERT_TRUE(teste::Esperar([&] { return bus.Enviados() == 1; }, 20s));
  EXPECT_EQ(stub.Requisicoes().size(), 2u);
  EXPECT_FALSE(bus.Terminado());
  EXPECT_NE(stub.Requisicoes().back().Corpo.find("N0000007"), std::string::npos);
  EXPECT_NE(stub.Requisicoes().back().Corpo.find("123"), std::string::npos);
}

}  // namespace
