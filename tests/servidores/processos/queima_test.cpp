// The in-memory pacman burn: which points a stretch of track burns, in what order and at what
// time; the grid index must burn exactly what a scan of every point would.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "componentes/Geo/uQueimaCS.h"
#include "servidores/processos/uQueimaPacman.h"

namespace {

using TPontoPacman = TQueimaPacman::TPontoPacman;
using TPontoTrajeto = TQueimaPacman::TPontoTrajeto;
using TQueimado = TQueimaPacman::TQueimado;

TPontoPacman PM(int32_t codigo, int32_t lat, int32_t lng, int32_t raio, bool ativo = true, bool processado = false) {
  TPontoPacman p;
  p.Codigo = codigo;
  p.Latitude = lat;
  p.Longitude = lng;
  p.Raio = raio;
  p.Ativo = ativo;
  p.Processado = processado;
  return p;
}

std::vector<int32_t> Codigos(const std::vector<TQueimado>& q) {
  std::vector<int32_t> r;
  for (auto& x : q) r.push_back(x.Codigo);
  return r;
}

// A street running east along latitude -23.5 from -46.600 to -46.599 (about 102 m).
const TPontoTrajeto kInicio{-23500000, -46600000, 46000.0};
const TPontoTrajeto kFim{-23500000, -46599000, 46000.01};

TEST(QueimaPacman, RaioDistanciaEExtremosDoTrecho) {
  struct Caso {
    const char* nome;
    TPontoPacman ponto;
    bool queima;
  };
  const Caso casos[] = {
      // On the track itself: distance 0, radius 0; burns only because d <= radius.
      {"exatamente no raio (zero, sobre o trajeto)", PM(1, -23500000, -46599500, 0), true},
      {"dentro do raio", PM(2, -23500100, -46599500, 12), true},  // about 11.07 m north
      {"fora do raio", PM(3, -23500100, -46599500, 11), false},
      // West of the stretch's start: measured to the start, about 10.2 m.
      {"antes do inicio mede ate o inicio", PM(4, -23500000, -46600100, 11), true},
      {"antes do inicio, raio curto", PM(5, -23500000, -46600100, 10), false},
      // On the widened box's edge (250 micro-degrees south): out even with a huge radius.
      {"na borda da caixa alargada", PM(6, -23500250, -46599500, 1000), false},
      {"logo dentro da caixa alargada", PM(7, -23500249, -46599500, 1000), true},
      {"ja processado nao queima de novo", PM(8, -23500000, -46599500, 50, true, true), false},
  };
  for (const auto& c : casos) {
    TQueimaPacman queima({c.ponto});
    int32_t ordem = 1;
    std::vector<TQueimado> q;
    queima.QueimarTrecho(kInicio, kFim, ordem, q);
    EXPECT_EQ(q.size(), c.queima ? 1u : 0u) << c.nome;
    EXPECT_EQ(queima.Queimado(0), c.queima) << c.nome;
  }
  // The reference distances of the cases above, so that a change of the geometry shows here.
  const TPonto a = AtribuirPonto(-23.5, -46.6), b = AtribuirPonto(-23.5, -46.599);
  EXPECT_NEAR(DistanciaRetaPonto(a, b, AtribuirPonto(-23.5001, -46.5995)), 11.07, 0.01);
  EXPECT_NEAR(DistanciaRetaPonto(a, b, AtribuirPonto(-23.5, -46.6001)), 10.21, 0.01);
}

TEST(QueimaPacman, OrdemDaRotaNoTrechoPrimeiroTrechoGanhaEInativosSemOrdem) {
  // Route order is the reverse of the driving direction; point 30 is inactive; point 40 lies
  // by the second stretch only; point 10 is passed by both stretches.
  TQueimaPacman queima({PM(10, -23500000, -46599100, 20), PM(20, -23500000, -46599500, 20),
                        PM(30, -23500000, -46599700, 20, false), PM(40, -23499000, -46599000, 20),
                        PM(50, -23500000, -46599900, 20)});
  const std::vector<TPontoTrajeto> historico = {kInicio, kFim, {-23499000, -46599000, 46000.02}};
  int32_t ordem = 7;
  const auto q = queima.Queimar(historico, ordem);
  EXPECT_EQ(Codigos(q), (std::vector<int32_t>{10, 20, 30, 50, 40}));
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(q[0].OrdemQueimado, 7);
  EXPECT_EQ(q[1].OrdemQueimado, 8);
  EXPECT_EQ(q[2].OrdemQueimado, 0);  // inactive: no order number, the counter does not move
  EXPECT_EQ(q[3].OrdemQueimado, 9);
  EXPECT_EQ(q[4].OrdemQueimado, 10);
  EXPECT_EQ(ordem, 11);
  EXPECT_DOUBLE_EQ(q[0].DataHora, 46000.005);  // the first stretch's mean time
  EXPECT_DOUBLE_EQ(q[4].DataHora, 46000.015);
  EXPECT_EQ(q[3].Indice, 4u);

  // Fed again, nothing burns twice.
  std::vector<TQueimado> outra;
  EXPECT_EQ(queima.QueimarTrecho(kInicio, kFim, ordem, outra), 0u);
}

// What a scan of every point gives: the reference for the index.
std::vector<TQueimado> Varredura(const std::vector<TPontoPacman>& pontos, const std::vector<TPontoTrajeto>& h,
                                 int32_t& ordem) {
  std::vector<bool> feito(pontos.size());
  std::vector<TQueimado> r;
  for (size_t k = 1; k < h.size(); ++k) {
    const int64_t latMin = std::min(h[k - 1].Latitude, h[k].Latitude) - 250,
                  latMax = std::max(h[k - 1].Latitude, h[k].Latitude) + 250,
                  lngMin = std::min(h[k - 1].Longitude, h[k].Longitude) - 250,
                  lngMax = std::max(h[k - 1].Longitude, h[k].Longitude) + 250;
    const TPonto a = AtribuirPonto(h[k - 1].Latitude / 1e6, h[k - 1].Longitude / 1e6);
    const TPonto b = AtribuirPonto(h[k].Latitude / 1e6, h[k].Longitude / 1e6);
    for (size_t i = 0; i < pontos.size(); ++i) {
      const auto& p = pontos[i];
      if (feito[i] || p.Processado || p.Latitude <= latMin || p.Latitude >= latMax || p.Longitude <= lngMin ||
          p.Longitude >= lngMax)
        continue;
      if (DistanciaRetaPonto(a, b, AtribuirPonto(p.Latitude / 1e6, p.Longitude / 1e6)) <= p.Raio) {
        feito[i] = true;
        r.push_back({i, p.Codigo, p.Ativo ? ordem++ : 0, (h[k - 1].DataHora + h[k].DataHora) / 2});
      }
    }
  }
  return r;
}

TEST(QueimaPacman, IndiceQueimaOMesmoQueAVarreduraDeTodosOsPontos) {
  // Points scattered across the equator and the prime meridian (cells on both sides of 0), a
  // track of short steps and a few long jumps (the long ones take the scan path).
  std::mt19937 gerador(20240131);
  std::uniform_int_distribution<int32_t> coord(-6000, 6000), raio(0, 60), passo(-400, 400);
  std::vector<TPontoPacman> pontos;
  for (int i = 0; i < 3000; ++i)
    pontos.push_back(PM(i + 1, coord(gerador), coord(gerador), raio(gerador), i % 7 != 0, i % 11 == 0));
  std::vector<TPontoTrajeto> h;
  TPontoTrajeto atual{0, 0, 45000};
  for (int k = 0; k < 2000; ++k) {
    h.push_back(atual);
    atual.Latitude = std::clamp(atual.Latitude + passo(gerador), -6500, 6500);
    atual.Longitude = std::clamp(atual.Longitude + passo(gerador), -6500, 6500);
    if (k % 300 == 299) atual.Latitude = -atual.Latitude, atual.Longitude = -atual.Longitude;
    atual.DataHora += 1.0 / 86400;
  }
  int32_t ordemRef = 1, ordem = 1;
  const auto esperado = Varredura(pontos, h, ordemRef);
  TQueimaPacman queima(pontos);
  const auto obtido = queima.Queimar(h, ordem);
  ASSERT_GT(esperado.size(), 500u);
  ASSERT_EQ(obtido.size(), esperado.size());
  for (size_t i = 0; i < esperado.size(); ++i) {
    EXPECT_EQ(obtido[i].Codigo, esperado[i].Codigo) << i;
    EXPECT_EQ(obtido[i].OrdemQueimado, esperado[i].OrdemQueimado) << i;
    EXPECT_EQ(obtido[i].DataHora, esperado[i].DataHora) << i;
  }
  EXPECT_EQ(ordem, ordemRef);
}

}  // namespace
