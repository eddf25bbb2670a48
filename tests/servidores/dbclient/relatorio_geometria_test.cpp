// Burning of pacman points along one segment: the frame every segment is turned into, the
// corridor and the circles at both ends, and the box that bounds the candidates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "servidores/dbclient/relatorios/uAreaPontos.h"

namespace {

using dbclient::TAreaPontos;
using dbclient::TCoordenada;
namespace sdb = ServidorDataBase_Intf;

std::unique_ptr<sdb::TPacmanPontos> Ponto(int32_t codigo, double lat, double lon, int32_t raio) {
  auto p = std::make_unique<sdb::TPacmanPontos>();
  p->Codigo = codigo;
  p->Latitude = lat;
  p->Longitude = lon;
  p->Raio = raio;
  return p;
}

std::vector<int32_t> Queimados(TAreaPontos& a) {
  std::vector<int32_t> r;
  a.Queimar([&](int32_t c) { r.push_back(c); });
  return r;
}

TEST(AreaPontos, QualquerRumoTerminaNoEixoDaLongitude) {
  struct Caso {
    const char* nome;
    TCoordenada b;
  };
  const TCoordenada a{-23.5, -46.6};
  for (const Caso& c : std::vector<Caso>{{"norte", {-23.499, -46.6}},
                                         {"sul", {-23.501, -46.6}},
                                         {"leste", {-23.5, -46.599}},
                                         {"oeste", {-23.5, -46.601}},
                                         {"nordeste", {-23.499, -46.599}},
                                         {"sudoeste", {-23.501, -46.601}}}) {
    SCOPED_TRACE(c.nome);
    TAreaPontos area(a, c.b, 25);
    area.Add(Ponto(1, c.b.Latitude, c.b.Longitude, 1));
    EXPECT_EQ(Queimados(area), std::vector<int32_t>{1});  // B itself lies on its own circle
    const double comprimento = std::hypot(c.b.Latitude - a.Latitude, c.b.Longitude - a.Longitude);
    EXPECT_NEAR(area.B().Latitude, 0, 1e-12);
    EXPECT_GT(area.B().Longitude, 0);
    EXPECT_NEAR(area.B().Longitude, comprimento, 1e-12);
    EXPECT_DOUBLE_EQ(area.A0().Latitude, a.Latitude);  // the copies keep the segment as received
    EXPECT_DOUBLE_EQ(area.B0().Longitude, c.b.Longitude);
  }
}

TEST(AreaPontos, CorredorECirculosDasPontas) {
  // A segment due east: the frame is exact, so the lateral offsets below are what the corridor sees.
  const TCoordenada a{0, 0}, b{0, 0.001};
  struct Caso {
    const char* nome;
    double lat, lon;
    int32_t raio;
    bool queimado;
  };
  for (const Caso& c : std::vector<Caso>{
           {"no meio, dentro do raio lateral", 0.00009, 0.0005, 10, true},
           {"no meio, fora do raio lateral", 0.00011, 0.0005, 10, false},
           {"longitude exatamente 0: so o circulo de A", 0.00009, 0.0, 9, false},
           {"longitude exatamente L: so o circulo de B", 0.00009, 0.001, 9, false},
           {"um pouco depois de A: o corredor", 0.00009, 0.0001, 10, true},
           {"antes de A, dentro do circulo", 0.0, -0.00005, 10, true},
           {"depois de B, fora do circulo", 0.0, 0.00115, 10, false},
       }) {
    SCOPED_TRACE(c.nome);
    TAreaPontos area(a, b, 25);
    area.Add(Ponto(7, c.lat, c.lon, c.raio));
    EXPECT_EQ(Queimados(area).size(), c.queimado ? 1u : 0u);
  }
}

TEST(AreaPontos, PontasCoincidentesQueimamSoAoRedor) {
  const TCoordenada p{-23.5, -46.6};
  TAreaPontos area(p, p, 25);
  area.Add(Ponto(1, -23.5, -46.60005, 10));  // about 5 m
  area.Add(Ponto(2, -23.5, -46.60015, 10));  // about 15 m
  EXPECT_EQ(Queimados(area), std::vector<int32_t>{1});
}

TEST(AreaPontos, CaixaLimitaOsCandidatosPelaMargem) {
  TAreaPontos area({0, 0}, {0, 0.001}, 25);  // margin 0.00025 degrees
  EXPECT_TRUE(area.NaCaixa(0, 500));
  EXPECT_TRUE(area.NaCaixa(249, -249));
  EXPECT_FALSE(area.NaCaixa(250, 500));  // strict bounds
  EXPECT_FALSE(area.NaCaixa(0, 1250));
  EXPECT_FALSE(area.NaCaixa(-300, 500));
  EXPECT_EQ(area.toFilter(),
            "LATITUDE < 250 AND LATITUDE > -250 AND LONGITUDE < 1250 AND LONGITUDE > -250 AND QUEIMADO = 'F'");
}

}  // namespace
