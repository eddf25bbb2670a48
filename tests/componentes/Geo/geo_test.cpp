// Geometry shared by the servers and the client: geodesic distance, point to segment, boxes,
// polygons and integer keys. Reference distances come from GeographicLib (Karney's geodesic
// algorithm on WGS-84), not from this code.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "componentes/Geo/DistanciaGPS.h"
#include "componentes/Geo/uQueimaCS.h"
#include "componentes/Geo/unAreas.h"

namespace {

struct ParReferencia {
  const char* nome;
  double lat1, lng1, lat2, lng2;
  double metros;  // GeographicLib
};

const ParReferencia kPares[] = {
    {"Sao Paulo a Rio de Janeiro", -23.5505, -46.6333, -22.9068, -43.1729, 361260.861146},
    {"quarteirao", -23.55, -46.63, -23.551, -46.6285, 189.002195},
    {"um grau de meridiano no equador", 0, 0, 1, 0, 110574.388558},
    {"um grau do equador", 0, 0, 0, 1, 111319.490793},
    {"Nova York a Singapura", 40.64, -73.78, 1.36, 103.99, 15347512.940513},
    {"dez metros ao sul", -23.5, -46.6, -23.50009, -46.6, 9.967595},
    {"nove metros a oeste", -23.5, -46.6, -23.5, -46.60009, 9.192693},
    {"diagonal curta", -23.5, -46.6, -23.501, -46.601, 150.660248},
};

TEST(DistanciaGeodesica, ParesConhecidosDentroDeUmMilimetro) {
  for (const auto& p : kPares) {
    SCOPED_TRACE(p.nome);
    EXPECT_NEAR(DistanciaPontosGPS(p.lng1, p.lat1, p.lng2, p.lat2), p.metros, 1e-3);
    // Both points swapped: only the first point's reduced latitude is nudged, so the last digits
    // may differ, never a millimetre.
    EXPECT_NEAR(DistanciaPontosGPS(p.lng2, p.lat2, p.lng1, p.lat1), p.metros, 1e-3);
    EXPECT_NEAR(DistanciaPontos(AtribuirPonto(p.lat1, p.lng1), AtribuirPonto(p.lat2, p.lng2)), p.metros, 1e-3);
    GLatLng a, b;
    a.Lat = p.lat1, a.Lng = p.lng1, b.Lat = p.lat2, b.Lng = p.lng2;
    EXPECT_NEAR(static_cast<double>(DistanciaLatLng(a, b)), p.metros, 1e-3);
  }
}

TEST(DistanciaGeodesica, PontosIguaisDaoExatamenteZeroEQuaseIguaisPassamPelaIteracao) {
  for (const auto& p : kPares) {
    EXPECT_EQ(DistanciaPontosGPS(p.lng1, p.lat1, p.lng1, p.lat1), 0.0) << p.nome;
    EXPECT_EQ(DistanciaPontos(AtribuirPonto(p.lat2, p.lng2), AtribuirPonto(p.lat2, p.lng2)), 0.0) << p.nome;
  }
  // The next double after -23.5: a different point, iterated, and still well under a millimetre.
  const double vizinha = std::nextafter(-23.5, 0.0);
  const double d = DistanciaPontosGPS(-46.6, -23.5, -46.6, vizinha);
  EXPECT_TRUE(std::isfinite(d));
  EXPECT_LT(std::fabs(d), 1e-3);
  // In double precision both reduced latitudes round to the same value; without the first
  // point's nudge the arc's sine is 0 and the result is not a number.
  for (double lat : {-23.5, 0.0}) {
    const double dd = DistanciaPontos(AtribuirPonto(lat, -46.6), AtribuirPonto(std::nextafter(lat, 1.0), -46.6));
    EXPECT_TRUE(std::isfinite(dd)) << lat;
    EXPECT_LT(std::fabs(dd), 1e-3) << lat;
  }
}

TEST(DistanciaGeodesica, PontosQuaseAntipodasTerminamNoLimiteDePassos) {
  // The iteration does not settle here; the result is whatever the last pass gives, never an
  // error and never a hang.
  const double d = DistanciaPontosGPS(0, 0, 179.9, 0.1);
  EXPECT_TRUE(std::isfinite(d));
  EXPECT_GT(d, 19.0e6);
  EXPECT_LT(d, 20.1e6);
}

struct CasoReta {
  const char* nome;
  TPonto A, B, P;
  double metros;
};

TEST(DistanciaRetaPonto, PeDaPerpendicularExtremosESegmentoDegenerado) {
  const CasoReta casos[] = {
      // Along the equator from 0 to 1 degree east; P a thousandth of a degree north of the middle.
      {"pe no meio", {0, 0}, {0, 1}, {0.001, 0.5}, 110.574276},
      {"alem do fim mede ate B", {0, 0}, {0, 1}, {0, 1.5}, 55659.745397},
      {"antes do inicio mede ate A", {0, 1}, {0, 0}, {0, 1.5}, 55659.745397},
      {"A igual a B mede ate A", {-23.5, -46.6}, {-23.5, -46.6}, {-23.501, -46.601}, 150.660248},
      {"projecao em t = 0", {0, 0}, {0, 1}, {0.001, 0}, 110.574276},
      {"ponto sobre o segmento", {0, 0}, {0, 1}, {0, 0.25}, 0},
  };
  for (const auto& c : casos) {
    EXPECT_NEAR(DistanciaRetaPonto(c.A, c.B, c.P), c.metros, 1e-3) << c.nome;
  }
}

TEST(Pontos, AtribuirZeraORaioECopiarLevaOsTresCampos) {
  TPonto p = AtribuirPonto(-23.5, -46.6);
  EXPECT_EQ(p.Latitude, -23.5);
  EXPECT_EQ(p.Longitude, -46.6);
  EXPECT_EQ(p.Raio, 0);
  TPonto origem{1.5, 2.5, 30}, destino;
  copiarPonto(origem, destino);
  EXPECT_EQ(destino.Latitude, 1.5);
  EXPECT_EQ(destino.Longitude, 2.5);
  EXPECT_EQ(destino.Raio, 30);
}

GLatLng LL(double lat, double lng) {
  GLatLng p;
  p.Lat = lat;
  p.Lng = lng;
  return p;
}

TEST(Caixa, BordasDentroForaAoLadoEPrimeiroPontoNoEquadorNaoConta) {
  GBounds caixa;
  caixa.Extend(LL(-10, -50));
  caixa.Extend(LL(-11, -49));
  caixa.Extend(LL(-10.5, -49.5));  // inside: moves nothing
  EXPECT_EQ(caixa.North(), -10);
  EXPECT_EQ(caixa.South(), -11);
  EXPECT_EQ(caixa.East(), -49);
  EXPECT_EQ(caixa.West(), -50);
  struct {
    GLatLng p;
    bool dentro;
  } casos[] = {
      {LL(-10, -50), true},           {LL(-11, -49), true},           {LL(-10, -49.5), true},
      {LL(-10.5, -50), true},         {LL(-10.5, -49.5), true},       {LL(-9.999999, -49.5), false},
      {LL(-11.000001, -49.5), false}, {LL(-10.5, -50.000001), false}, {LL(-10.5, -48.999999), false},
  };
  for (const auto& c : casos) EXPECT_EQ(caixa.Contem(c.p), c.dentro) << GLatLngToString(c.p);

  // A first point on the equator leaves both corner latitudes at 0: the next point starts over.
  GBounds equador;
  equador.Extend(LL(0, 10));
  equador.Extend(LL(5, 20));
  EXPECT_EQ(equador.South(), 5);
  EXPECT_EQ(equador.West(), 20);
}

TEST(Poligono, RegraParImparComBordasEstritas) {
  // A square from 10 to 11 degrees south and 50 to 49 west, given as contract points in
  // micro-degrees, plus a notch cut into its east side.
  struct PontoMicro {
    int32_t Latitude, Longitude;
  };
  const std::vector<PontoMicro> pontos = {{-10000000, -50000000}, {-10000000, -49000000}, {-10400000, -49000000},
                                          {-10500000, -49500000}, {-10600000, -49000000}, {-11000000, -49000000},
                                          {-11000000, -50000000}};
  GPolygon poligono(pontos, L"{}");
  EXPECT_EQ(poligono.Pontos().Count(), 7);
  EXPECT_EQ(poligono.Bounds().North(), -10);
  EXPECT_EQ(poligono.Bounds().West(), -50);
  struct {
    const char* nome;
    GLatLng p;
    bool dentro;
  } casos[] = {
      {"meio", LL(-10.2, -49.8), true},
      {"no entalhe", LL(-10.5, -49.2), false},
      {"fora da caixa", LL(-12, -49.5), false},
      {"lado oeste (norte-sul) fica fora", LL(-10.2, -50), false},
      {"lado leste (norte-sul) fica dentro", LL(-10.2, -49), true},
      {"lado norte conta (limite superior incluido)", LL(-10, -49.8), true},
      {"lado sul nao conta (limite inferior excluido)", LL(-11, -49.8), false},
  };
  for (const auto& c : casos) EXPECT_EQ(poligono.Contem(c.p), c.dentro) << c.nome;
}

TEST(ListaDePontos, DistanciaEmMetrosInteirosEPontosLidosAteUmErro) {
  GArrayLatLng vazia;
  EXPECT_EQ(vazia.Distancia(), 0);
  EXPECT_EQ(vazia.Add(0, 0, 0, 0, ""), 0);
  EXPECT_EQ(vazia.Distancia(), 0);
  EXPECT_EQ(vazia.Add(0, 1, 0, 0, ""), 1);
  EXPECT_EQ(vazia.Add(1, 1, 0, 0, "fim"), 2);
  EXPECT_EQ(vazia.Distancia(), 221894);  // 111319.490793 + 110574.388558 = 221893.88
  EXPECT_EQ(vazia.Last().HTML, "fim");
  EXPECT_EQ(vazia.First().Lng, 0);

  // A query whose third row fails to read: the first two points stay.
  struct CampoFalso {
    double v;
    int32_t AsInteger() const { return static_cast<int32_t>(v); }
    TDateTime AsDateTime() const { return v; }
  };
  struct ConsultaFalha {
    int linha = 0;
    int IndiceCampo(std::string_view nome) const {
      return nome == "LATITUDE" ? 0 : nome == "LONGITUDE" ? 1 : nome == "DATAHORA" ? 2 : -1;
    }
    bool Proximo() {
      if (++linha == 3) throw std::runtime_error("conexao perdida");
      return true;
    }
    CampoFalso Campo(unsigned i) const { return {i == 0 ? -23500000.0 : i == 1 ? -46600000.0 + linha : 45000.5}; }
  } consulta;
  GArrayLatLng lidos(consulta, nullptr);
  ASSERT_EQ(lidos.Count(), 2);
  EXPECT_EQ(lidos.GetItems(0).Lat, -23.5);
  EXPECT_EQ(lidos.GetItems(1).Lng, -46.599998);
  EXPECT_EQ(lidos.GetItems(1).DataHora, 45000.5);
}

TEST(TIntegerList, ChavesDeQuinzeCaracteresEBuscas) {
  EXPECT_EQ(TIntegerList::ParseStr(7), "000000000000007");
  EXPECT_EQ(TIntegerList::ParseStr(-5), "0000000000000-5");
  EXPECT_EQ(TIntegerList::ParseStr(123456789012345), "123456789012345");
  EXPECT_EQ(TIntegerList::ParseStr(1234567890123456), "1234567890123456");

  TIntegerList ordenada;
  ordenada.SetSorted(true);
  ordenada.Add(30);
  ordenada.Add(4);
  ordenada.Add(100);
  EXPECT_EQ(ordenada.Add(30), 1);  // repeated key: the index already holding it
  EXPECT_EQ(ordenada.Count(), 3);
  EXPECT_EQ(ordenada.IndexOf(4), 0);
  EXPECT_EQ(ordenada.IndexOf(100), 2);
  EXPECT_TRUE(ordenada.Exist(30));
  EXPECT_FALSE(ordenada.Exist(31));

  TIntegerList livre;
  livre.Add(30);
  livre.Add(4);
  EXPECT_EQ(livre.IndexOf(4), 1);
  EXPECT_EQ(livre.Strings(0), "000000000000030");
}

}  // namespace
