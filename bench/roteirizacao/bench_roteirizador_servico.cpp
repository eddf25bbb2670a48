// The service-visit routing engine with the distribution's search limits by circuit size, beside
// a plain exhaustive search at 9 visits (every order summed in full, same distances, no windows), and its search time and nodes per second at 6,
// 12, 16 and 30 visits. Prints medians over seeded instances and the peak resident memory.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

#include "bench/comum/medidas.h"
#include "cliente/roteirizacao/unRoteirizadorServico.h"

using namespace cliente::roteirizacao::unRoteirizadorServico;

namespace {

// Coordinates on a flat plane, in km; Montar hands Y to AddNovo before X.
struct Ponto {
  double X, Y;
};

double Km(const Ponto& a, const Ponto& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// The distribution's limits by the number of services.
std::pair<int, int> Limites(int n) {
  // The limits shrink as the circuit grows: 9 visits get 4 and 3, while 16 and 30 both get 1 and
  // 1. The first number goes to Create as filhos, the second as nos.
  if (n <= 6) return {5, 4};
  if (n <= 9) return {4, 3};
  if (n <= 12) return {3, 2};
  if (n <= 15) return {2, 2};
  return {1, 1};
}

std::vector<Ponto> Instancia(std::mt19937& g, int visitas) {
  std::uniform_real_distribution<double> c(0, 20);
  std::vector<Ponto> p;
  // Two points more than the visits: the first is the route's start and the last its end, so 9
  // visits give 11 points. The braces fix the order of the draws, X before Y.
  for (int i = 0; i < visitas + 2; ++i) p.push_back({c(g), c(g)});
  return p;
}

std::unique_ptr<TArrayDestinos> Montar(const std::vector<Ponto>& p) {
  TArrayDistanciasVelocidade v;
  v.Add(20, 5), v.Add(30, 10), v.Add(40, 20), v.Add(50, 40), v.Add(60, 0);
  auto l = std::make_unique<TArrayDestinos>();
  // All stops go in before any distance, because a distance refers to its destination stop in this
  // list. Visits carry 10 minutes as a fraction of a day, the two ends zero.
  for (size_t i = 0; i < p.size(); ++i)
    l->AddNovo(static_cast<int>(i + 1), 0, i == 0 || i + 1 == p.size() ? 0 : 10.0 / 1440, 0, 0, 0, 0, p[i].Y, p[i].X,
               "C", "", std::to_string(i + 1));
  for (size_t a = 0; a + 1 < p.size(); ++a)
    for (size_t b = 1; b < p.size(); ++b) {
      // With the loop bounds, no leg enters the start, leaves the end or joins the two directly.
      // For 9 visits that leaves 90 legs: 9 from the start, 72 between visits and 9 to the end.
      if (a == b || (a == 0 && b + 1 == p.size())) continue;
      TDistanciaDestino d;
      d.Distancia = Km(p[a], p[b]);
      d.Velocidade = v.BuscarVelocidade(d.Distancia);
      // Km over km/h gives hours, and 24 turns them into days: 10 km at 20 km/h is 0.5 h, about
      // 0.0208.
      d.Tempo = d.Distancia / d.Velocidade / 24;
      d.Destino = l->Items(static_cast<int>(b));
      l->Items(static_cast<int>(a))->AdicionarDistancia(d);
    }
  return l;
}

// The route's distance; `ms` the search alone (the stops and their distances built before).
double Rotear(const std::vector<Ponto>& p, int filhos, int nos, double* ms = nullptr) {
  // Times are in days: 8.0 / 24 is 08:00, 20.0 / 1440 is 20 minutes and 86399.0 / 86400 is
  // 23:59:59.
  auto f = TPathFinder::Create(Montar(p), 46338 + 8.0 / 24, 20.0 / 1440, 20.0 / 1440, 0, 86399.0 / 86400, filhos, nos);
  const auto t0 = std::chrono::steady_clock::now();
  auto r = f->Roteirizar();
  if (ms) *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return r ? r->DistanciaTotal() : -1;
}

// Over a precomputed distance matrix, as the engine's stops hold their distances.
double Exaustivo(const std::vector<Ponto>& p) {
  const size_t n = p.size();
  std::vector<double> m(n * n);
  for (size_t a = 0; a < n; ++a)
    for (size_t b = 0; b < n; ++b) m[a * n + b] = Km(p[a], p[b]);
  // Holds the visits 1 to n - 2; the ends stay fixed. The ascending start lets next_permutation
  // pass through all orders, 362,880 for 9 visits. At least one visit is needed, as o[0] is read
  // below.
  std::vector<size_t> o(n - 2);
  std::iota(o.begin(), o.end(), 1);
  double melhor = 1e300;
  do {
    // Row 0 of the matrix is the start, so this is the leg to the first visit.
    double km = m[o[0]];
    for (size_t i = 1; i < o.size(); ++i) km += m[o[i - 1] * n + o[i]];
    km += m[o.back() * n + n - 1];
    melhor = std::min(melhor, km);
  } while (std::next_permutation(o.begin(), o.end()));
  return melhor;
}

double MsDesde(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  std::mt19937 g(85);
  {
    std::vector<double> motor, exaustivo, folga;
    for (int k = 0; k < 15; ++k) {
      const auto p = Instancia(g, 9);
      const auto [fi, no] = Limites(9);
      auto t0 = std::chrono::steady_clock::now();
      // Without `ms`, the time taken here also covers building the stops and distances, as the
      // exhaustive side's covers its matrix.
      const double km = Rotear(p, fi, no);
      motor.push_back(MsDesde(t0));
      t0 = std::chrono::steady_clock::now();
      const double otimo = Exaustivo(p);
      exaustivo.push_back(MsDesde(t0));
      // Percent above the optimum: 105 km against 100 km is 5.
      folga.push_back((km / otimo - 1) * 100);
    }
    std::printf(
        "9 visits: engine %.3f ms, exhaustive %.3f ms (median), %.0fx faster; distance gap median %.2f%%, "
        "worst %.2f%%\n",
        bench::Mediana(motor), bench::Mediana(exaustivo), bench::Mediana(exaustivo) / bench::Mediana(motor),
        bench::Mediana(folga), *std::max_element(folga.begin(), folga.end()));
  }
  for (int n : {6, 12, 16, 30}) {
    std::vector<double> tempos, taxas, nos;
    for (int k = 0; k < 15; ++k) {
      const auto p = Instancia(g, n);
      const auto [fi, no] = Limites(n);
      const long long antes = NosVisitados();
      double ms = 0;
      Rotear(p, fi, no, &ms);
      tempos.push_back(ms);
      nos.push_back(static_cast<double>(NosVisitados() - antes));
      // Nodes per ms times 1000: 5,000 nodes in 2 ms are 2.5 million per second.
      taxas.push_back(nos.back() / ms * 1000);
    }
    std::printf("%2d visits (limits %d/%d): %.3f ms per search, %.0f nodes, %.2f M nodes/s (medians)\n", n,
                Limites(n).first, Limites(n).second, bench::Mediana(tempos), bench::Mediana(nos),
                bench::Mediana(taxas) / 1e6);
  }
  std::printf("peak resident memory %.1f MiB\n", bench::MemoriaMiB().first);
}
