// The alarm report's nearest customer or reference, no server: 50,000 alarm positions over a
// city with 10,000 places, each described by the latitude-ordered box search, beside a pass that
// measures every place for the same points (the brute-force nearest). The brute force is timed
// on every 50th point (1,000 points; all 50,000 would take minutes) and both sides are compared
// per point. Paired passes, alternated; the ratio is the median of 5 paired ratios. Run the
// program 3 times and quote the medians.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/comum/medidas.h"
#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"

namespace ra = cliente::relalarmes;

namespace {

constexpr int kLocais = 10000, kAlarmes = 50000, kPassoTodos = 50;

struct TPonto {
  double Latitude, Longitude;
};

}  // namespace

int main() {
  std::mt19937 gen(82);
  // A city of about 55 × 55 km, as the demo fleet's.
  std::uniform_real_distribution<double> lat(-23.80, -23.30), lon(-46.90, -46.40);
  std::uniform_int_distribution<int> raio(20, 300);
  ra::TLocaisOperacao locais;
  for (int i = 0; i < kLocais; ++i)
    locais.Adicionar({i, "LOCAL " + std::to_string(i), raio(gen), i % 2 ? 'C' : 'R', lat(gen), lon(gen)});
  std::vector<TPonto> alarmes;
  for (int i = 0; i < kAlarmes; ++i) alarmes.push_back({lat(gen), lon(gen)});
  const auto& todos = locais.Locais();  // ordered once, as the report loads an operation's places once

  size_t caracteres = 0;
  const auto caixa = [&] {
    const long long t0 = bench::AgoraNs();
    for (const auto& p : alarmes) caracteres += locais.DescreverLocalProximo(p.Latitude, p.Longitude).size();
    return (bench::AgoraNs() - t0) / 1e3 / kAlarmes;  // µs per point
  };
  const auto forca = [&] {
    const long long t0 = bench::AgoraNs();
    int n = 0;
    for (size_t i = 0; i < alarmes.size(); i += kPassoTodos, ++n)
      caracteres += ra::DescreverLocalProximoTodos(todos, alarmes[i].Latitude, alarmes[i].Longitude).size();
    return (bench::AgoraNs() - t0) / 1e3 / n;
  };
  std::vector<double> tc, tf, razao;
  for (int i = 0; i < 5; ++i) {
    tc.push_back(caixa());
    tf.push_back(forca());
    razao.push_back(tc.back() / tf.back());
  }
  std::printf(
      "nearest place of %d alarm points over %d places: box search %.2f us per point (%.1f ms for all); "
      "brute force %.1f us per point; ratio %.4f (goal <= 0.3)  [%zu]\n",
      kAlarmes, kLocais, bench::Mediana(tc), bench::Mediana(tc) * kAlarmes / 1e3, bench::Mediana(tf),
      bench::Mediana(razao), caracteres);
  return 0;
}
