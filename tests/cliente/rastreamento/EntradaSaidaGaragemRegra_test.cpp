// The garage entry and exit rule: circle and area garages against a sector's start and finish,
// the nonconformity texts, and the settings read back as integers and known columns only.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "cliente/rastreamento/uEntradaSaidaGaragemRegra.h"
#include "componentes/Geo/DistanciaGPS.h"

namespace {

using namespace cliente::rastreamento;

struct Ponto {
  int32_t Lat = 0, Lon = 0;
};

constexpr Ponto kCentroCircular{-23555000, -46670000};
constexpr Ponto kCentroArea{-23600000, -46700000};
constexpr Ponto kFora{-23700000, -46800000};

void AdicionarCircular(TListaGaragem& l, int32_t codigo, const std::string& nome, Ponto c, int32_t raio) {
  auto g = std::make_unique<TGaragem>();
  g->Codigo = codigo;
  g->Nome = nome;
  g->Latitude = c.Lat;
  g->Longitude = c.Lon;
  g->Raio = raio;
  l.Add(std::move(g));
}

// A square of 0.002 degrees around the centre; its reference's circle is far away, so only the
// polygon can hold a point.
void AdicionarArea(TListaGaragem& l, int32_t codigo, const std::string& nome, Ponto c) {
  auto g = std::make_unique<TGaragem>();
  g->Codigo = codigo;
  g->Nome = nome;
  g->Latitude = kFora.Lat + 500000;
  g->Longitude = kFora.Lon;
  g->Raio = 50;
  cliente::web::GArrayLatLng pontos;
  const double la = c.Lat / 1e6, lo = c.Lon / 1e6;
  for (auto [dl, dn] : {std::pair{-0.001, -0.001}, {-0.001, 0.001}, {0.001, 0.001}, {0.001, -0.001}}) {
    cliente::web::GLatLng p;
    p.Latitude = la + dl;
    p.Longitude = lo + dn;
    pontos.Items.push_back(p);
  }
  g->Poligonos.Add(std::make_unique<cliente::web::GPolygon>(std::move(pontos), "{}"));
  l.Add(std::move(g));
}

// The screen's list: the all-row first (a huge circle around the first garage, skipped by its
// name), a circle garage, a garage without a centre's latitude (never matched) and an area garage.
TListaGaragem Garagens() {
  TListaGaragem l;
  AdicionarCircular(l, -1, " Todas", kCentroCircular, 100000000);
  AdicionarCircular(l, 10, "GARAGEM CENTRAL", kCentroCircular, 150);
  AdicionarCircular(l, 11, "SEM CENTRO", {0, kFora.Lon}, 100000000);
  AdicionarArea(l, 12, "PATIO LESTE", kCentroArea);
  return l;
}

struct Caso {
  const char* Nome;
  Ponto Inicio, Fim;
  const char* Setor;
  bool Classificado;
  bool EmGaragem;
  const char* Garagem;
  int32_t Codigo;
  const char* Incoformidade;
};

TEST(EntradaSaidaGaragemRegra, InicioEFimContraGaragensCircularesEDeArea) {
  const auto garagens = Garagens();
  const Caso casos[] = {
      {"fora e fora", kFora, kFora, "S1", true, false, "", 0, "Inicio fora da garagem"},
      {"dentro e dentro", kCentroCircular, kCentroCircular, "S1", true, true, "GARAGEM CENTRAL", 10,
       "Fim dentro da garagem"},
      {"fora e dentro", kFora, kCentroCircular, "S1", true, false, "GARAGEM CENTRAL", 10,
       "Inicio fora da garagem / Fim dentro da garagem"},
      {"dentro e fora", kCentroCircular, kFora, "S1", true, true, "GARAGEM CENTRAL", 10, ""},
      {"dentro da area e fora", kCentroArea, kFora, "S1", true, true, "PATIO LESTE", 12, ""},
      {"fora e dentro da area", kFora, kCentroArea, "S1", true, false, "PATIO LESTE", 12,
       "Inicio fora da garagem / Fim dentro da garagem"},
      {"sem inicio", {0, 0}, kFora, "S1", true, false, "", 0, "Inicio fora da garagem"},
      {"sem setor", kFora, kCentroCircular, "", false, false, "", 0, ""},
      {"sem posicoes", {0, 0}, {0, 0}, "S1", false, false, "", 0, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    const auto s = SituacaoGaragem(garagens, c.Inicio.Lat, c.Inicio.Lon, c.Fim.Lat, c.Fim.Lon, c.Setor);
    ASSERT_EQ(s.has_value(), c.Classificado);
    if (!s) continue;
    EXPECT_EQ(s->EmGaragem, c.EmGaragem);
    EXPECT_EQ(s->NomeGaragem, c.Garagem);
    EXPECT_EQ(s->CodigoGaragem, c.Codigo);
    EXPECT_EQ(s->Incoformidade, c.Incoformidade);
  }
}

// The radius must be greater than the distance: a start on the centre of a garage of radius 0,
// or one whose radius is the distance rounded down, is outside; rounded up, inside.
TEST(EntradaSaidaGaragemRegra, NoRaioContaComoFora) {
  const Ponto p{kCentroCircular.Lat + 1000, kCentroCircular.Lon};
  const double d = DistanciaPontosGPS(p.Lon / 1e6, p.Lat / 1e6, kCentroCircular.Lon / 1e6, kCentroCircular.Lat / 1e6);
  ASSERT_GT(d, 100.0);
  ASSERT_NE(d, std::floor(d));
  struct {
    Ponto Inicio;
    int32_t Raio;
    bool Dentro;
  } const casos[] = {{kCentroCircular, 0, false},
                     {p, static_cast<int32_t>(std::floor(d)), false},
                     {p, static_cast<int32_t>(std::ceil(d)), true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Raio);
    TListaGaragem l;
    AdicionarCircular(l, 1, "G", kCentroCircular, c.Raio);
    const auto s = SituacaoGaragem(l, c.Inicio.Lat, c.Inicio.Lon, kFora.Lat, kFora.Lon, "S1");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->EmGaragem, c.Dentro);
    EXPECT_EQ(s->Incoformidade, c.Dentro ? "" : "Inicio fora da garagem");
  }
}

TEST(EntradaSaidaGaragemRegra, ConfiguracaoLidaComoInteirosEColunasConhecidas) {
  const struct {
    const char* Texto;
    int32_t Valor;
  } chaves[] = {{" 12", 12}, {"-1", -1}, {" 0", 0}, {"abc", -1}, {"", -1}, {"12x", -1}, {"99999999999", -1}};
  for (const auto& c : chaves) EXPECT_EQ(LerInteiroConfiguracao(c.Texto, -1), c.Valor) << c.Texto;

  EXPECT_EQ(LerNomesColunas(" identificador  PLACA\tDescricao "),
            (std::vector<std::string>{"IDENTIFICADOR", "PLACA", "DESCRICAO"}));
  const std::vector<std::string> escolhiveis{"IDENTIFICADOR", "PLACA", "DESCRICAO", "INCOFORMIDADE"};
  EXPECT_EQ(ColunasEscolhidas(LerNomesColunas("INCOFORMIDADE NAOEXISTE CODIGO placa INCOFORMIDADE"), escolhiveis),
            (std::vector<std::string>{"INCOFORMIDADE", "PLACA"}));
}

}  // namespace
