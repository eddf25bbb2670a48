// The sector entry and exit report's walk: 20 executions of 2,880 history points each against
// a sector of 4 areas of 50 vertices, through the report's walk (GSetor::Contem on every point,
// the segments' lengths, the events), beside a plain even-odd loop over the same arrays in the
// same run (see README.md). Prints points per second of both and the ratio.
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/relatorios/operacionais/uEntradaSaidaSetor.h"
#include "cliente/web/modelo/unGoogle.h"

namespace {

using Relogio = std::chrono::steady_clock;
using cliente::web::GArrayLatLng;
using cliente::web::GLatLng;

constexpr int kExecucoes = 20, kPontosPorExecucao = 2880, kAreas = 4, kVertices = 50, kRodadas = 7;

// Four circles of 50 vertices side by side, 0.01 degree across.
std::unique_ptr<cliente::web::GSetor> Setor() {
  auto s = std::make_unique<cliente::web::GSetor>();
  for (int a = 0; a < kAreas; ++a) {
    GArrayLatLng v;
    for (int k = 0; k < kVertices; ++k) {
      GLatLng p;
      const double t = 2 * M_PI * k / kVertices;
      p.Latitude = -23.5 + 0.005 * std::sin(t);
      p.Longitude = -46.6 + a * 0.012 + 0.005 * std::cos(t);
      v.Items.push_back(p);
    }
    s->Areas.Add(std::make_unique<cliente::web::GPolygon>(v, "{}"));
  }
  return s;
}

// Each execution wanders across the four circles and out, a point every 30 s.
std::vector<GArrayLatLng> Execucoes() {
  std::vector<GArrayLatLng> e(kExecucoes);
  for (int x = 0; x < kExecucoes; ++x)
    for (int i = 0; i < kPontosPorExecucao; ++i) {
      GLatLng p;
      p.Latitude = -23.5 + 0.007 * std::sin(i * 0.01 + x);
      p.Longitude = -46.606 + 0.05 * (i % 720) / 720.0;
      p.DataHora = 46000 + i * 30.0 / 86400;
      e[x].Items.push_back(p);
    }
  return e;
}

bool ParImpar(const GArrayLatLng& poligono, double lat, double lng) {
  const auto& v = poligono.Items;
  bool dentro = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
    if ((v[i].Latitude > lat) != (v[j].Latitude > lat) &&
        lng < (v[j].Longitude - v[i].Longitude) * (lat - v[i].Latitude) / (v[j].Latitude - v[i].Latitude) +
                  v[i].Longitude)
      dentro = !dentro;
  return dentro;
}

}  // namespace

int main() {
  const auto setor = Setor();
  const auto execucoes = Execucoes();
  const double pontos = static_cast<double>(kExecucoes) * kPontosPorExecucao;
  std::vector<double> relatorio, laco, razoes;
  for (int r = 0; r < kRodadas; ++r) {
    size_t eventos = 0, trocas = 0;
    double s1 = 0, s2 = 0;
    for (int lado = 0; lado < 2; ++lado) {
      if ((lado == 0) == (r % 2 == 0)) {
        const auto a = Relogio::now();
        for (const auto& e : execucoes)
          eventos += cliente::entrada_saida::Percorrer(
                         e, [&](const GLatLng& p) { return setor->Contem(p); }, e.Items.front().DataHora,
                         e.Items.back().DataHora)
                         .size();
        s1 = std::chrono::duration<double>(Relogio::now() - a).count();
      } else {
        const auto a = Relogio::now();
        for (const auto& e : execucoes) {
          bool antes = false;
          for (size_t i = 0; i < e.Items.size(); ++i) {
            bool d = false;
            for (const auto& area : setor->Areas.Itens)
              if (ParImpar(area->Pontos, e.Items[i].Latitude, e.Items[i].Longitude)) {
                d = true;
                break;
              }
            if (i > 0 && d != antes) ++trocas;
            antes = d;
          }
        }
        s2 = std::chrono::duration<double>(Relogio::now() - a).count();
      }
    }
    relatorio.push_back(pontos / s1);
    laco.push_back(pontos / s2);
    razoes.push_back(s2 / s1);
    fmt::print("run {}: walk {:.0f} points/s ({} events), even-odd loop {:.0f} points/s ({} changes) ({:.1f} %)\n",
               r + 1, pontos / s1, eventos, pontos / s2, trocas, 100 * s2 / s1);
  }
  fmt::print(
      "Entry and exit walk of {} executions x {} points, sector of {} areas x {} vertices: median {:.0f} points/s, "
      "plain even-odd loop {:.0f} points/s; median ratio {:.1f} % (goal >= 50 %)\n",
      kExecucoes, kPontosPorExecucao, kAreas, kVertices, bench::Mediana(relatorio), bench::Mediana(laco),
      100 * bench::Mediana(razoes));
  return 0;
}
