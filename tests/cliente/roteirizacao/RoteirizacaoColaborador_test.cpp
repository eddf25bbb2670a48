// A collaborator's circuit routed by the engine: the detour, speed and limit tables, the found
// itinerary with its order and arrivals, and the fallback to deadline order without arrivals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cliente/roteirizacao/uRoteirizacaoColaborador.h"

using namespace cliente::roteirizacao::distribuicao;

namespace {

const double kDia = 46338;  // 12/11/2026
const double kLat = -23.55, kLng = -46.63;

TEST(RoteirizacaoColaborador, Tabelas) {
  const struct {
    double Km, Fator, Velocidade;
  } casos[] = {{0, 1.35, 20},  {4.99, 1.35, 20}, {5, 1.30, 30},  {9.99, 1.30, 30}, {10, 1.25, 40},
               {15, 1.20, 40}, {19.9, 1.20, 40}, {20, 1.15, 50}, {40, 1.15, 60},   {300, 1.15, 60}};
  const auto v = TabelaVelocidades();
  for (const auto& c : casos) {
    EXPECT_DOUBLE_EQ(FatorDesvio(c.Km), c.Fator) << c.Km;
    EXPECT_DOUBLE_EQ(v.BuscarVelocidade(c.Km), c.Velocidade) << c.Km;
  }
  const struct {
    int N, Filhos, Nos;
  } limites[] = {{1, 5, 4},  {6, 5, 4},  {7, 4, 3},  {9, 4, 3},  {10, 3, 2},
                 {12, 3, 2}, {13, 2, 2}, {15, 2, 2}, {16, 1, 1}, {40, 1, 1}};
  for (const auto& l : limites) EXPECT_EQ(LimitesBusca(l.N), std::make_pair(l.Filhos, l.Nos)) << l.N;
  // 1 km north, straight line, stretched by 1.35.
  EXPECT_NEAR(DistanciaDestinos(kLat, kLng, kLat + 1 / 111.195, kLng), 1.35, 1e-3);
}

TCircuitoColaborador Circuito(int n, double prazo) {
  TCircuitoColaborador c;
  c.Matricula = "M1";
  c.EncontroLat = kLat, c.EncontroLng = kLng;
  c.BaseLat = kLat + 0.02, c.BaseLng = kLng + 0.02;
  c.DataProgramacao = kDia;
  c.HoraInicio = 8.0 / 24;
  for (int i = 0; i < n; ++i)
    c.Visitas.push_back(
        {100 + i, kLat + 0.003 * (i % 4), kLng + 0.004 * (i / 4), 15.0 / 1440, kDia + prazo + i / 1440.0});
  return c;
}

TEST(RoteirizacaoColaborador, ItinerarioEncontrado) {
  for (int n : {1, 12, 16}) {
    SCOPED_TRACE(n);
    const auto c = Circuito(n, 23.0 / 24);
    const auto r = RoteirizarColaborador(c);
    ASSERT_TRUE(r.Roteirizado);
    ASSERT_EQ(r.Visitas.size(), static_cast<size_t>(n));
    ASSERT_EQ(r.Caminho.size(), static_cast<size_t>(n + 2));
    EXPECT_EQ(r.Caminho.front(), std::make_pair(kLat, kLng));
    EXPECT_EQ(r.Caminho.back(), std::make_pair(c.BaseLat, c.BaseLng));
    double antes = kDia + 8.0 / 24;
    std::vector<bool> visto(n, false);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(r.Visitas[i].Ordem, i + 1);
      ASSERT_TRUE(r.Visitas[i].DataHoraPrevista.has_value());
      // Each arrival after the previous one's 15 minutes on site (the first after the start).
      EXPECT_GE(*r.Visitas[i].DataHoraPrevista, antes + (i > 0 ? 15.0 / 1440 : 0) - 1e-9);
      antes = *r.Visitas[i].DataHoraPrevista;
      visto[r.Visitas[i].Id - 100] = true;
    }
    EXPECT_EQ(std::count(visto.begin(), visto.end(), true), n);
  }
}

TEST(RoteirizacaoColaborador, PrazoAntesDoInicioVoltaParaOrdemDosPrazos) {
  std::vector<std::string> linhas;
  cliente::roteirizacao::unRoteirizadorServico::DefinirLog([&](const std::string& l) { linhas.push_back(l); });
  auto c = Circuito(3, 23.0 / 24);
  c.Visitas[1].DataHoraIndicador = kDia + 7.0 / 24;  // before the collaborator's 08:00 start
  c.Visitas[0].DataHoraIndicador = kDia + 22.0 / 24;
  const auto r = RoteirizarColaborador(c);
  cliente::roteirizacao::unRoteirizadorServico::DefinirLog(nullptr);
  EXPECT_FALSE(r.Roteirizado);
  std::vector<int> ids;
  for (const auto& v : r.Visitas) {
    ids.push_back(v.Id);
    EXPECT_FALSE(v.DataHoraPrevista.has_value());
  }
  EXPECT_EQ(ids, (std::vector<int>{101, 100, 102}));
  EXPECT_EQ(r.Visitas.back().Ordem, 3);
  // The path goes through the stops as given.
  ASSERT_EQ(r.Caminho.size(), 5u);
  EXPECT_EQ(r.Caminho[1], std::make_pair(c.Visitas[0].Lat, c.Visitas[0].Lng));
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Não foi possível roteirizar serviços do colaborador: M1"),
            linhas.end());
  EXPECT_TRUE(RoteirizarColaborador(Circuito(0, 0)).Caminho.empty());
}

}  // namespace
