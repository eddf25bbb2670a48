// The demonstration's map gateway, asked through the application server's own gateway client on
// loopback: addresses, geocodes, routes and distances from a small city of three streets.
#include <gtest/gtest.h>

#include <sstream>

#include "ferramentas/gatewaymapas/gateway.h"
#include "servidores/dbclient/host/uClienteGateway.h"

namespace {

using dbclient::TClienteGateway;
using gatewaymapas::TMapaRuas;

// Two east-west streets 111 m apart (the first in two pieces, the second starting 327 m further
// east), the cross street at their east end, a garage off the streets, the north neighbourhood.
const char* const kRuas =
    "# a small city\n"
    "R|RUA DAS ACACIAS|-23.5605,-46.6792 -23.5605,-46.6728\n"
    "R|RUA DAS ACACIAS|-23.5605,-46.6712 -23.5605,-46.6648\n"
    "R|RUA DAS BEGONIAS|-23.5615,-46.6760 -23.5615,-46.6728\n"
    "R|RUA BEATRIZ MOURA|-23.5605,-46.6728 -23.5615,-46.6728\n"
    "B|ZONA NORTE|-23.5600,-46.6800 -23.5600,-46.6640 -23.5640,-46.6640 -23.5640,-46.6800\n"
    "P|AVENIDA DAS NACOES|1500|VILA INDUSTRIAL|SÃO PAULO|SP|04500-000|-23.5550,-46.6700\n";

std::shared_ptr<const TMapaRuas> Mapa() {
  std::istringstream in(kRuas);
  return std::make_shared<const TMapaRuas>(TMapaRuas::Ler(in));
}

class GatewayMapas : public ::testing::Test {
protected:
  // One request through PonteCliente's client, as its map service sends it.
  std::string Pedir(const std::string& codigo, const std::string& payload) {
    TClienteGateway c({"127.0.0.1", std::to_string(gateway.Porta()), std::chrono::milliseconds(4000)});
    return c.Requisitar(codigo, TClienteGateway::Campo16("OPERADOR"), TClienteGateway::Campo16("DEMO"), payload,
                        gatewaymapas::TGatewayMapas::Largura(codigo));
  }
  std::unique_ptr<ServidorDataBase_Intf::TEndereco> Endereco(double lat, double lon) {
    auto e = std::make_unique<ServidorDataBase_Intf::TEndereco>();
    TClienteGateway::LerEndereco(Pedir("End", TClienteGateway::Numero(lat) + "," + TClienteGateway::Numero(lon)), *e,
                                 dbclient::TFormatoEndereco::Gateway);
    return e;
  }

  gatewaymapas::TGatewayMapas gateway{Mapa(), "127.0.0.1", 0};
};

TEST_F(GatewayMapas, EnderecoDeUmPontoEARuaMaisProximaComNumeroBairroECidade) {
  struct Caso {
    double lat, lon;
    const char *rua, *bairro;
    long numeroMin, numeroMax;
  } casos[] = {
      // 20 m north of the first street, about 325 m from its west end: an odd number.
      {-23.56032, -46.67600, "RUA DAS ACACIAS", "ZONA NORTE", 315, 335},
      // On its second piece the numbering goes on from the same west end.
      {-23.56050, -46.66800, "RUA DAS ACACIAS", "ZONA NORTE", 1135, 1155},
      // 20 m from the second street's own west end.
      {-23.56160, -46.67580, "RUA DAS BEGONIAS", "ZONA NORTE", 16, 24},
      // Between the two streets at their east end: the cross street, numbered from its north end.
      {-23.56100, -46.67275, "RUA BEATRIZ MOURA", "ZONA NORTE", 45, 65},
      // Nearer the garage than any street: the garage's own address.
      {-23.55505, -46.67000, "AVENIDA DAS NACOES", "VILA INDUSTRIAL", 1500, 1500},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.rua);
    const auto e = Endereco(c.lat, c.lon);
    EXPECT_EQ(e->Endereco, c.rua);
    EXPECT_EQ(e->Bairro, c.bairro);
    EXPECT_EQ(e->Cidade, "SÃO PAULO");
    EXPECT_EQ(e->Estado, "SP");
    EXPECT_EQ(e->Cep, "04500-000");
    const long n = std::stol(e->Numero);
    EXPECT_GE(n, c.numeroMin);
    EXPECT_LE(n, c.numeroMax);
  }
  // Sides: odd north, even south of an east-west street.
  EXPECT_EQ(std::stol(Endereco(-23.56040, -46.6760)->Numero) % 2, 1);
  EXPECT_EQ(std::stol(Endereco(-23.56060, -46.6760)->Numero) % 2, 0);
  // Far from every street and address: nothing (the server then leaves the address empty).
  EXPECT_EQ(Pedir("End", "-23.6,-46.6"), "");
  EXPECT_EQ(Pedir("End", "lixo"), "");
}

TEST_F(GatewayMapas, EnderecoGoogleTemOPaisNoSetimoCampo) {
  ServidorDataBase_Intf::TEndereco e;
  TClienteGateway::LerEndereco(Pedir("Goo", "-23.5605,-46.676,F"), e, dbclient::TFormatoEndereco::Google);
  // The Google form is read as it comes: plain named values.
  EXPECT_EQ(e.Endereco, "RUA DAS ACACIAS");
  EXPECT_EQ(e.Cidade, "SÃO PAULO");
  EXPECT_EQ(e.Pais, "BRASIL");
}

TEST_F(GatewayMapas, GeocodeDaOPontoDoNumeroNaRua) {
  // State, city, street, number, roads: candidates "street,number,lon,lat,neighbourhood,city,state;".
  const std::string r = Pedir("Geo", "SP,SAO PAULO,acácias,650,false");
  ASSERT_FALSE(r.empty());
  std::vector<std::string> campos;
  std::stringstream ss(r.substr(0, r.find(';')));
  for (std::string c; std::getline(ss, c, ',');) campos.push_back(c);
  ASSERT_EQ(campos.size(), 7u) << r;
  EXPECT_EQ(campos[0], "RUA DAS ACACIAS");
  EXPECT_EQ(campos[1], "650");
  EXPECT_NEAR(std::stod(campos[2]), -46.6792 + 0.0064, 0.0002);  // 650 m east of the west end
  EXPECT_NEAR(std::stod(campos[3]), -23.5605, 1e-6);
  EXPECT_EQ(campos[4], "ZONA NORTE");
  EXPECT_EQ(campos[5], "SÃO PAULO");
  EXPECT_EQ(r.back(), ';');
  // The same search on the Google code; another city or an unknown street finds nothing.
  EXPECT_EQ(Pedir("Gcg", "SP,SAO PAULO,acácias,650,false"), r);
  EXPECT_EQ(Pedir("Geo", "RJ,RIO DE JANEIRO,ACACIAS,650,false"), "");
  EXPECT_EQ(Pedir("Geo", "SP,SAO PAULO,RUA INEXISTENTE,1,false"), "");
  // A known address by its street.
  EXPECT_NE(Pedir("Geo", "SP,,NACOES,1500,false").find("AVENIDA DAS NACOES,1500,-46.670000,-23.555000"),
            std::string::npos);
}

TEST_F(GatewayMapas, RotaEDistanciaSeguemAsRuas) {
  // From the first street's west end to the second's: along the first, down the cross street and
  // back west along the second (about 654 + 111 + 327 m), not the 340 m straight across.
  const std::string d = Pedir("Dis", "-23.5605,-46.6792;-23.5615,-46.6760");
  EXPECT_NEAR(std::stod(d), 1.09, 0.02) << d;
  const std::string r = Pedir("Rot", "-23.5605,-46.6792,-23.5615,-46.6760");
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r.front(), '[');
  EXPECT_EQ(r.back(), ']');
  EXPECT_NE(r.find(R"("lng": -46.672800, "lat": -23.561500)"), std::string::npos) << r;  // the turn's corner
  EXPECT_NE(r.find(R"("rua": "RUA BEATRIZ MOURA")"), std::string::npos) << r;
  // Along one street: its stretch only.
  EXPECT_NEAR(std::stod(Pedir("Dis", "-23.5605,-46.6792;-23.5605,-46.6760")), 0.327, 0.005);
  // A road route inside the city: no tolls.
  EXPECT_EQ(Pedir("Rod", "1,12.50,40,1,T,5.90,200;A,-23.5605,-46.6792;B,-23.5615,-46.6792;"), "0;0.00");
}

TEST(MapaRuas, ArquivoMalFormadoDizALinha) {
  for (const char* t : {"R|RUA A|-23.5,-46.6 x,y\n", "Q|?\n", "R|RUA A|-95,-46.6 -23,-46\n"}) {
    std::istringstream in(std::string("# ok\n") + t);
    try {
      TMapaRuas::Ler(in);
      ADD_FAILURE() << t;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("linha 2"), std::string::npos) << e.what();
    }
  }
}

TEST(GatewayMapasEscuta, SoNaPropriaMaquina) {
  EXPECT_THROW(gatewaymapas::TGatewayMapas(Mapa(), "0.0.0.0", 0), std::runtime_error);
}

}  // namespace
