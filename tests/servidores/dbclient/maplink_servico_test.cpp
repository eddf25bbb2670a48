// The map-vendor service end to end: PonteCliente on a database of the local Firebird server, a
// desktop client over loopback TCP, a fake map gateway on 127.0.0.1 (the real one is outside the
// system) and a local SOAP stub in place of the vendor's authentication service.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include <asio/read.hpp>
#include <asio/write.hpp>

#include <thread>

#include "plataforma/base/cp1252.h"
#include "plataforma/http/stub_http.h"
#include "servidores/dbclient/host/uClienteGateway.h"
#include "servidores/dbclient/servicos/ServidorMapLink_Impl.h"
#include "tests/suporte/gateway_mapas.h"

namespace {

using namespace teste_srv;
using dbclient::TClienteGateway;

using GatewayFalso = teste::GatewayMapas;

// The gateway and the vendor stub are members, so each test has fresh ones that are already
// listening when ConfigurarServidor writes their ports. The two virtual methods let derived
// fixtures change the settings and run the same setup.
class MapLink : public Servicos {
protected:
  const char* Nome() const override { return "dbc_maplink"; }
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.GravarTexto("MapLink", "Host", "127.0.0.1");
    dat.GravarTexto("MapLink", "Port", PortaGateway());
    // A short limit lets the silent-gateway test end quickly; with a long one its 15-second bound
    // would fail.
    dat.GravarTexto("MapLink", "TempoLimite", "800");
    dat.GravarTexto("MapLink", "UrlAutenticacao", vendor.Url("/webservices/v2.1/authentication/authentication.asmx"));
    dat.GravarTexto("MapLink", "NamespaceAutenticacao", "http://webservices.vendor.test/");
    dat.GravarBooleano("GeoCode", "Zenthar", Zenthar());
  }
  virtual bool Zenthar() const { return true; }
  virtual std::string PortaGateway() { return gateway.Porta(); }

  // The client is held by reference, because the fixture's list owns it, and the proxy talks over
  // that client's channel. The pair must not be used once the client is gone.
  struct ClienteMapa {
    Cliente& c;
    sdb::TServidorMapLink_Proxy mapa;
  };
  ClienteMapa Entrar() {
    Cliente& c = NovoCliente();
    // This is an EXPECT because the function returns a value, and the ASSERT macros work only in
    // functions returning void. After a failed login the test goes on and fails at its first call.
    EXPECT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
    return {c, sdb::TServidorMapLink_Proxy(c.canal)};
  }
  // The request the gateway should get from OPERADOR1 of company 1.
  std::string Pedido(const std::string& codigo, const std::string& payload) {
    // The company name is read from the server session of the newest client, so a test that opens
    // another client must call this before doing so.
    auto s = SessaoDe(*clientes.back());
    // The expected request comes from the server's own formatter. Comparing with it checks the
    // code, user, company and payload passed in, but not the layout, which the tests check with
    // fixed offsets.
    return TClienteGateway::MontarRequisicao(codigo, "OPERADOR1", s->Valor("NomeEmpresa").Texto(), payload);
  }

  // The logs are written by their own thread: waits for the line.
  bool NoLog(const std::string& trecho) {
    return teste::Esperar([&] { return Logs().find(trecho) != std::string::npos; }, 10s);
  }

  GatewayFalso gateway;
  plataforma::http::StubHttp vendor;
};

TEST_F(MapLink, PedidosChegamAoGatewayNoFormatoDele) {
  auto [c, mapa] = Entrar();
  gateway.Responder("Rua A, 10 - São Paulo");
  EXPECT_EQ(mapa.BuscarEndereco(-23.5, -46.6, "Mapa"), "Rua A, 10 - São Paulo");
  ASSERT_EQ(gateway.Recebidas().size(), 1u);
  EXPECT_EQ(gateway.Recebidas()[0], Pedido("End", "-23.5,-46.6"));
  // After the three-letter code the user name is right-aligned in 16 characters: seven spaces and
  // the nine letters of OPERADOR1.
  EXPECT_EQ(gateway.Recebidas()[0].substr(3, 16), "       OPERADOR1");
  // The payload length stands at offset 35 as five digits padded with zeros, and the payload
  // starts at 40. "-23.5,-46.6" has 11 characters.
  EXPECT_EQ(gateway.Recebidas()[0].substr(35, 5), "00011");

  // Each operation's code, payload and reply width (the fake answers with the width it expects).
  sdb::TEndereco e;
  e.Estado = "SP";
  e.Cidade = "São Paulo";
  e.Endereco = "Rua A";
  e.Numero = "10";
  sdb::TDadosVeiculo v;
  v.Categoria = 1;
  v.ConsumoMedio = 12.5;
  v.VelocidadeMedia = 60;
  v.TipoRoterizacao = 0;
  v.Otimizado = "S";
  v.PrecoCombustivel = 5.89;
  v.CapacidadeTanque = 300;
  sdb::ListaCidades cidades;
  auto& ca = cidades.Add();
  ca.Descricao = "CIDADE A";
  // City coordinates are whole millionths of a degree, so -23500000 has to reach the gateway as
  // -23.5.
  ca.Lat = -23500000;
  ca.Lon = -46600000;
  struct Caso {
    std::function<std::string()> chamar;
    std::string codigo, payload;
  };
  // The text forms differ by operation and must stay so: the Google address lookup sends its flag
  // as T or F, the geocodes send true or false, and the average consumption 12.5 goes out with two
  // decimals as 12.50.
  const std::vector<Caso> casos = {
      {[&] { return mapa.BuscarEnderecoGoogle(-23.5, -46.6, true, "Mapa"); }, "Goo", "-23.5,-46.6,T"},
      {[&] { return mapa.BuscarGeocode(&e, false, "Mapa"); }, "Geo", "SP,São Paulo,Rua A,10,false"},
      {[&] { return mapa.BuscarGeocodeGoogle(&e, true, "Mapa"); }, "Gcg", "SP,São Paulo,Rua A,10,true"},
      {[&] { return mapa.BuscarRota(1, 2.25, -3, 4, "Mapa"); }, "Rot", "1,2.25,-3,4"},
      {[&] { return mapa.BuscarDistanciaReal(1, 2, 3, 4.5, "Mapa"); }, "Dis", "1,2;3,4.5"},
      {[&] { return mapa.BuscarRotaRodoviaria(&v, &cidades, "Mapa"); }, "Rod",
       "1,12.50,60,0,S,5.89,300;CIDADE A,-23.5,-46.6;"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.codigo);
    // The reply repeats the operation's code, so a reply left over from the previous case would
    // not match.
    gateway.Responder("OK " + k.codigo);
    EXPECT_EQ(k.chamar(), "OK " + k.codigo);
    EXPECT_EQ(gateway.Recebidas().back(), Pedido(k.codigo, k.payload));
  }
  // "São Paulo" goes as one byte per letter: 27 bytes.
  EXPECT_EQ(gateway.Recebidas()[2].substr(35, 5), "00027");
  EXPECT_TRUE(NoLog("TServidorMapLink.BuscarGeoCode["));
  EXPECT_TRUE(NoLog(".Mapa] => \"ROD\""));
}

TEST_F(MapLink, EnderecoObjetoLidoDaResposta) {
  auto [c, mapa] = Entrar();
  gateway.Responder(R"({"Endereco":"A","Numero":"1","Cep":"2","Cidade":"B","Estado":"C","Bairro":"D"})");
  auto e = mapa.BuscarEnderecoObjeto(-23.5, -46.6, "Mapa");
  ASSERT_TRUE(e);
  // All six fields are compared in the order of the reply, so two swapped fields would show up.
  EXPECT_EQ(std::vector<std::string>({e->Endereco, e->Numero, e->Cep, e->Cidade, e->Estado, e->Bairro}),
            std::vector<std::string>({"A", "1", "2", "B", "C", "D"}));
  // A comma inside a value shifts the later fields (the gateway's format has no escape).
  gateway.Responder(R"({"Endereco":"A, 5","Numero":"1","Cep":"2","Cidade":"B","Estado":"C","Bairro":"D"})");
  e = mapa.BuscarEnderecoObjeto(-23.5, -46.6, "Mapa");
  // Values are taken by their place between commas, not by name. The comma in "A, 5" makes one
  // piece too many: Numero comes out empty and Cep receives the 1 that was meant for Numero.
  EXPECT_EQ(e->Endereco, "A");
  EXPECT_EQ(e->Numero, "");
  EXPECT_EQ(e->Cep, "1");
  // The Google form keeps quotes and reads the country too.
  gateway.Responder("e:A,n:1,c:2,ci:B,es:C,b:D,p:Brasil");
  e = mapa.BuscarEnderecoObjetoGoogle(-23.5, -46.6, false, "Mapa");
  EXPECT_EQ(e->Bairro, "D");
  EXPECT_EQ(e->Pais, "Brasil");
  // Offset 40 skips the fixed header, leaving the payload alone. The false argument arrives as F.
  EXPECT_EQ(gateway.Recebidas().back().substr(40), "-23.5,-46.6,F");
  // An empty reply leaves the address empty and says so.
  gateway.Responder("");
  e = mapa.BuscarEnderecoObjeto(1, 2, "Mapa");
  EXPECT_EQ(e->Endereco, "");
  EXPECT_TRUE(NoLog("Retorno consulta zerada [1,2]"));
}

TEST_F(MapLink, GatewayAusenteOuMudoDaErroATempo) {
  auto [c, mapa] = Entrar();
  // The gateway is silenced only after the login, so the next call waits for a reply until the
  // configured limit ends it.
  gateway.Mudo = true;
  const auto t0 = std::chrono::steady_clock::now();
  const std::string r = mapa.BuscarEndereco(1, 2, "Mapa");
  // A lookup that returns text reports failure in the text itself: it starts with "E:" and ends
  // with a full stop. A caller has to test for that prefix, since no exception is thrown.
  EXPECT_EQ(r.rfind("E:", 0), 0u) << r;
  EXPECT_EQ(r.back(), '.');
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 15s);
  // The route lookup takes the other way: the same silence reaches the client as an exception.
  EXPECT_THROW(mapa.BuscarRota(1, 2, 3, 4, "Mapa"), std::exception);
  // The object form answers an empty address and logs the step that failed.
  auto e = mapa.BuscarEnderecoObjeto(1, 2, "Mapa");
  EXPECT_EQ(e->Endereco, "");
  EXPECT_TRUE(NoLog("TServidorMapLink.BuscarEnderecoObjeto.Aguardar-MSG"));
}

TEST_F(MapLink, PayloadGrandeDemaisRecusadoSemConexao) {
  auto [c, mapa] = Entrar();
  sdb::TEndereco e;
  // The length field has five digits, so 99999 is the most it can state. This street alone has
  // 100000 characters, and the request must be refused before anything is sent.
  e.Endereco = std::string(100000, 'x');
  const std::string r = mapa.BuscarGeocode(&e, false, "Mapa");
  EXPECT_EQ(r.rfind("E:", 0), 0u) << r;
  EXPECT_EQ(gateway.Recebidas().size(), 0u);
}

TEST_F(MapLink, SemLoginNadaChegaAoGateway) {
  Cliente& anonimo = NovoCliente();
  sdb::TServidorMapLink_Proxy mapa(anonimo.canal);
  EXPECT_THROW(mapa.BuscarEndereco(1, 2, "Mapa"), std::exception);
  // Without a login even a call with no list of points raises an error and returns no empty
  // result. The zero connections below cover both calls.
  EXPECT_THROW(mapa.Roterizar(nullptr, "Mapa"), std::exception);
  EXPECT_EQ(gateway.Conexoes(), 0);
}

TEST_F(MapLink, TelaOrigemLogadaSemControlesECortada) {
  // The carriage return, the line feed and the byte 01 are removed, not replaced, so the two
  // halves of the name join up.
  EXPECT_EQ(dbclient::TServidorMapLink::TelaParaLog("Ma\r\npa\x01"), "Mapa");
  EXPECT_EQ(dbclient::TServidorMapLink::TelaParaLog(std::string(300, 'a')).size(), 200u);
  auto [c, mapa] = Entrar();
  gateway.Responder("x");
  // The screen name comes from the client. A line break kept in it would split the log entry and
  // make its second half look like an entry of its own.
  mapa.BuscarEndereco(1, 2, "Tela\nFalsa] => \"END\"");
  EXPECT_EQ(Logs().find("Tela\nFalsa"), std::string::npos);
}

TEST_F(MapLink, RoterizarVizinhosDoCache) {
  // Customer 5 -> reference 7 is cached; the other direction is not.
  Executar(
      "INSERT INTO ROTERIZACAO_DISTANCIA (CODIGO, CODIGO_ORIGEM, TIPO_ORIGEM, CODIGO_DESTINO, TIPO_DESTINO, "
      "DISTANCIA, TEMPO) VALUES (1, 5, 'C', 7, 'R', 1234, 56)");
  // This row has the same codes 5 and 7 but leads to a customer, not a reference. If the lookup
  // ignored the point types, 999/9 could turn up in place of 1234/56.
  Executar(
      "INSERT INTO ROTERIZACAO_DISTANCIA (CODIGO, CODIGO_ORIGEM, TIPO_ORIGEM, CODIGO_DESTINO, TIPO_DESTINO, "
      "DISTANCIA, TEMPO) VALUES (2, 5, 'C', 7, 'C', 999, 9)");
  auto [c, mapa] = Entrar();
  sdb::ListaPontos pontos;
  auto ponto = [&](int chave, int codigo, sdb::TipoPontoRoterizacao tipo) {
    auto& p = pontos.Add();
    p.Chave = chave;
    p.Codigo = codigo;
    p.Tipo = tipo;
    // The key is subtracted to give each point its own coordinates, so the -23000003 checked later
    // can come from key 3 only.
    p.Latitude = -23000000 - chave;
    p.Longitude = -46000000 - chave;
  };
  ponto(1, 5, sdb::TipoPontoRoterizacao_Cliente);
  ponto(2, 5, sdb::TipoPontoRoterizacao_Cliente);
  ponto(3, 7, sdb::TipoPontoRoterizacao_Referencia);
  ponto(4, 5, sdb::TipoPontoRoterizacao_Localidade);
  auto r = mapa.Roterizar(&pontos, "Roteiro");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->GetCount(), 4);
  // Writes the neighbours of a point as key:distance/time, separated by spaces, so one comparison
  // covers which neighbours there are, their order and their values.
  auto chaves = [&](int i) {
    std::string s;
    const auto& v = r->GetItems(i)->GetListaVizinhos();
    for (int32_t k = 0; k < v.GetCount(); ++k)
      s += fmt::format("{}{}:{}/{}", s.empty() ? "" : " ", v.GetItems(k)->Chave, v.GetItems(k)->Distancia,
                       v.GetItems(k)->Tempo);
    return s;
  };
  // No neighbour for the duplicate; the cached pair carried; everything next to the locality at 0.
  EXPECT_EQ(chaves(0), "3:1234/56 4:0/0");
  EXPECT_EQ(chaves(1), "3:1234/56 4:0/0");
  // For the reference the pair with customer 5 is stored in the other direction only. Both
  // customers are still listed, at 0/0, so a missing distance doesn't remove a neighbour.
  EXPECT_EQ(chaves(2), "1:0/0 2:0/0 4:0/0");
  EXPECT_EQ(chaves(3), "1:0/0 2:0/0 3:0/0");
  EXPECT_EQ(r->GetItems(2)->Latitude, -23000003);
  EXPECT_FALSE(r->GetItems(0)->EnviarMapLink);
  // The whole answer came from the cached distances and the point types, without a connection to
  // the gateway.
  EXPECT_EQ(gateway.Conexoes(), 0);
}

TEST_F(MapLink, AutenticarNoServicoDoFornecedor) {
  auto [c, mapa] = Entrar();
  vendor.Responder(
      200,
      R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><getTokenResponse xmlns="http://webservices.vendor.test/"><getTokenResult>tok-123</getTokenResult></getTokenResponse></soap:Body></soap:Envelope>)");
  EXPECT_EQ(mapa.Autenticar("cliente", "s3gr3d0-Vendor"), "tok-123");
  auto reqs = vendor.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Caminho, "/webservices/v2.1/authentication/authentication.asmx");
  // The stub's header is looked up by its lower-case name. The value is the configured namespace
  // followed by the method name, in quotes, so it changes with the NamespaceAutenticacao setting.
  EXPECT_EQ(reqs[0].Cabecalhos["soapaction"], "\"http://webservices.vendor.test/getToken\"");
  // The password has to reach the vendor in the request body, yet must not appear in the logs,
  // even though this fixture logs at debug level.
  EXPECT_NE(reqs[0].Corpo.find("s3gr3d0-Vendor"), std::string::npos);
  EXPECT_EQ(Logs().find("s3gr3d0-Vendor"), std::string::npos);
  // A fault of the vendor reaches the client.
  vendor.Responder(500, "nada");
  EXPECT_THROW(mapa.Autenticar("cliente", "x"), std::exception);
}

// The fake gateway still runs, but the server's settings point to another port, so the connection
// itself fails here, not the wait for a reply.
class MapLinkSemGateway : public MapLink {
protected:
  // A port where nothing listens: the connection is refused.
  std::string PortaGateway() override { return std::to_string(teste::PortaLivre()); }
};

TEST_F(MapLinkSemGateway, ConexaoRecusadaDaErroEEnderecoVazio) {
  auto [c, mapa] = Entrar();
  const std::string r = mapa.BuscarEndereco(1, 2, "Mapa");
  EXPECT_EQ(r.rfind("E:", 0), 0u) << r;
  EXPECT_EQ(r.back(), '.');
  // A refused connection follows the same conventions as a silent gateway: text lookups answer
  // "E:", the route lookup throws and the object form is empty.
  EXPECT_EQ(mapa.BuscarDistanciaReal(1, 2, 3, 4, "Mapa").rfind("E:", 0), 0u);
  EXPECT_THROW(mapa.BuscarRota(1, 2, 3, 4, "Mapa"), std::exception);
  EXPECT_EQ(mapa.BuscarEnderecoObjetoGoogle(1, 2, true, "Mapa")->Endereco, "");
}

class MapLinkDesligado : public MapLink {
protected:
  // This value goes to the GeoCode setting when the fixture writes the server's configuration, so
  // the server starts with the lookups switched off.
  bool Zenthar() const override { return false; }
};

TEST_F(MapLinkDesligado, NenhumaConexaoEVaziosSemConfiguracao) {
  auto [c, mapa] = Entrar();
  // Switched off is not treated as a failure: the text is empty, without the "E:" prefix, and the
  // route lookup below returns instead of throwing.
  EXPECT_EQ(mapa.BuscarEndereco(1, 2, "Mapa"), "");
  EXPECT_EQ(mapa.BuscarRota(1, 2, 3, 4, "Mapa"), "");
  EXPECT_EQ(mapa.BuscarEnderecoObjeto(1, 2, "Mapa")->Endereco, "");
  sdb::ListaPontos pontos;
  pontos.Add().Codigo = 1;
  pontos.Add().Codigo = 2;
  // Two points go in and none come back, so a caller can't count on getting one result per point.
  EXPECT_EQ(mapa.Roterizar(&pontos, "Mapa")->GetCount(), 0);
  EXPECT_EQ(gateway.Conexoes(), 0);
  // The log is stored in Windows-1252, so the ã of the searched text must be converted from UTF-8
  // or it would never match.
  EXPECT_TRUE(NoLog(plataforma::Utf8ParaCp1252("TServidorMapLink.BuscarEndereco não executado!!")));
}

}  // namespace
