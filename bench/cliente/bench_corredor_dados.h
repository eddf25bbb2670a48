#pragma once
// The corridor benchmarks' ground: five routes of 2,000 pacman points each (20 streets of 100
// points 0.0005 degree apart, the routes side by side to the east) and a 20,000-point track along
// every second street of every route, 3 micro-degrees off its line, with steps of half the points'
// spacing.
#include <cstdint>
#include <vector>

#include "cliente/web/modelo/unGoogle.h"

namespace bench_corredor {

constexpr int kPontosTrilha = 20000, kRotas = 5, kPontosRota = 2000;

struct TPonto {
  int32_t Codigo, Latitude, Longitude, Raio;
};

inline std::vector<TPonto> PontosRota(int rota) {
  std::vector<TPonto> v;
  for (int i = 0; i < kPontosRota; ++i)
    v.push_back({rota * 100000 + i + 1, -23500000 + (i / 100) * 500, -46600000 + rota * 50000 + (i % 100) * 500, 20});
  return v;
}

inline cliente::web::GArrayLatLng Trilha() {
  cliente::web::GArrayLatLng t;
  const int porRua = 200, ruas = kPontosTrilha / porRua;
  for (int i = 0; i < kPontosTrilha; ++i) {
    const int rua = i / porRua, k = i % porRua;
    cliente::web::GLatLng p;
    p.Latitude = (-23500000 + ((rua * 2) % 20) * 500 + 3) / 1e6;
    p.Longitude = (-46600000 + (rua * kRotas / ruas) * 50000 + k * 250) / 1e6;
    t.Items.push_back(p);
  }
  return t;
}

}  // namespace bench_corredor
