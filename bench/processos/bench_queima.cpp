// Pacman burn benchmark: the burn engine (grid index over the compliance's points) against a
// brute force that measures the distance from each stretch of track to every pacman point not
// yet burnt, both in the same run, on the same points and the same track.
//
// The city: pacman points on a street lattice 30 m apart (jittered, radius 25 m), an area that
// grows with the number of points so the density stays that of a city; the track: a vehicle
// driving along the streets, a history point every 60 m, turning at random and staying inside.
//
//   build/bench/processos/bench_queima                 # 1,000 and 10,000 points; scale 1,000,000 positions x 100,000 points
//   build/bench/processos/bench_queima --posicoes 200000 --pontos-escala 50000
//
// Reports medians of 3 rounds: ns per position of both methods and their ratio (goal: the engine
// at least 10x faster at 10,000 points), then the scale run in positions/s with its ns per position
// beside the same walk over 10,000 points (goal: within 2x; an index, not a scan).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/comum/medidas.h"
#include "componentes/Geo/uQueimaCS.h"
#include "servidores/processos/uQueimaPacman.h"

namespace {

using TPontoPacman = TQueimaPacman::TPontoPacman;
using TPontoTrajeto = TQueimaPacman::TPontoTrajeto;

constexpr int32_t kPasso = 270;            // lattice step, micro-degrees (about 30 m)
constexpr int32_t kOrigemLat = -23600000;  // a city's south-west corner
constexpr int32_t kOrigemLng = -46750000;

struct Cidade {
  std::vector<TPontoPacman> pontos;
  int32_t lado = 0;  // lattice points per side
};

Cidade CriarCidade(size_t n, uint32_t semente) {
  Cidade c;
  c.lado = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(n))));
  std::mt19937 g(semente);
  std::uniform_int_distribution<int32_t> tremor(-20, 20);
  for (size_t i = 0; i < n; ++i) {
    TPontoPacman p;
    p.Codigo = static_cast<int32_t>(i + 1);
    p.Latitude = kOrigemLat + static_cast<int32_t>(i / c.lado) * kPasso + tremor(g);
    p.Longitude = kOrigemLng + static_cast<int32_t>(i % c.lado) * kPasso + tremor(g);
    p.Raio = 25;
    c.pontos.push_back(p);
  }
  return c;
}

std::vector<TPontoTrajeto> CriarTrajeto(const Cidade& c, size_t n, uint32_t semente) {
  std::mt19937 g(semente);
  std::uniform_int_distribution<int> virar(0, 9), direcao(0, 3);
  std::vector<TPontoTrajeto> h;
  h.reserve(n);
  int32_t linha = c.lado / 2, coluna = c.lado / 2, d = 0;
  const int dl[] = {1, 0, -1, 0}, dc[] = {0, 1, 0, -1};
  TDateTime t = 46000;
  for (size_t k = 0; k < n; ++k) {
    h.push_back({kOrigemLat + linha * kPasso, kOrigemLng + coluna * kPasso, t});
    t += 10.0 / 86400;
    if (virar(g) == 0) d = direcao(g);
    for (int tentativa = 0; tentativa < 4; ++tentativa) {
      const int32_t l = linha + 2 * dl[d], co = coluna + 2 * dc[d];
      if (l >= 0 && l < c.lado && co >= 0 && co < c.lado) {
        linha = l, coluna = co;
        break;
      }
      d = (d + 1) % 4;
    }
  }
  return h;
}

// ns per position of the engine, from a freshly loaded table; burnt counts what it burnt.
double MedirMotor(const Cidade& c, const std::vector<TPontoTrajeto>& h, size_t& queimados) {
  TQueimaPacman q(c.pontos);
  int32_t ordem = 1;
  std::vector<TQueimaPacman::TQueimado> saida;
  saida.reserve(c.pontos.size());
  const long long t0 = bench::AgoraNs();
  for (size_t k = 1; k < h.size(); ++k) q.QueimarTrecho(h[k - 1], h[k], ordem, saida);
  const long long t1 = bench::AgoraNs();
  queimados = saida.size();
  return static_cast<double>(t1 - t0) / static_cast<double>(h.size() - 1);
}

// The brute force: each stretch measured against every point not yet burnt.
double MedirForcaBruta(const Cidade& c, const std::vector<TPontoTrajeto>& h, size_t& queimados) {
  std::vector<uint8_t> feito(c.pontos.size());
  std::vector<TPonto> alvos;
  for (auto& p : c.pontos) {
    TPonto a = AtribuirPonto(p.Latitude / 1e6, p.Longitude / 1e6);
    a.Raio = p.Raio;
    alvos.push_back(a);
  }
  queimados = 0;
  const long long t0 = bench::AgoraNs();
  for (size_t k = 1; k < h.size(); ++k) {
    const TPonto a = AtribuirPonto(h[k - 1].Latitude / 1e6, h[k - 1].Longitude / 1e6);
    const TPonto b = AtribuirPonto(h[k].Latitude / 1e6, h[k].Longitude / 1e6);
    for (size_t i = 0; i < alvos.size(); ++i)
      if (!feito[i] && DistanciaRetaPonto(a, b, alvos[i]) <= alvos[i].Raio) {
        feito[i] = 1;
        ++queimados;
      }
  }
  const long long t1 = bench::AgoraNs();
  return static_cast<double>(t1 - t0) / static_cast<double>(h.size() - 1);
}

size_t Opcao(int argc, char** argv, const char* nome, size_t padrao) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], nome) == 0) return std::strtoull(argv[i + 1], nullptr, 10);
  return padrao;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t posicoes = Opcao(argc, argv, "--posicoes", 1000000);
  const size_t pontosEscala = Opcao(argc, argv, "--pontos-escala", 100000);
  constexpr int kRodadas = 3;

  std::printf("Burn cost per position, engine vs brute force (same points, same track, fresh table), medians of %d\n",
              kRodadas);
  std::printf("%10s %10s %14s %16s %10s %10s\n", "points", "positions", "engine ns/pos", "brute ns/pos", "ratio",
              "burnt");
  double motor10k = 0;
  for (size_t n : {size_t{1000}, size_t{10000}}) {
    const Cidade c = CriarCidade(n, 7);
    // Enough track for the brute force to take a second or so; the engine gets the same track.
    const auto h = CriarTrajeto(c, n >= 10000 ? 400 : 4000, 11);
    std::vector<double> motor, bruta;
    size_t qm = 0, qb = 0;
    for (int r = 0; r < kRodadas; ++r) {
      motor.push_back(MedirMotor(c, h, qm));
      bruta.push_back(MedirForcaBruta(c, h, qb));
    }
    if (qm != qb) std::printf("  !! burnt differ: engine %zu, brute force %zu\n", qm, qb);
    const double m = bench::Mediana(motor), b = bench::Mediana(bruta);
    std::printf("%10zu %10zu %14.0f %16.0f %9.0fx %10zu\n", n, h.size(), m, b, b / m, qm);
  }

  std::printf("\nScale: %zu positions, medians of %d\n", posicoes, kRodadas);
  std::printf("%10s %14s %14s %10s\n", "points", "positions/s", "engine ns/pos", "burnt");
  for (size_t n : {size_t{10000}, pontosEscala}) {
    const Cidade c = CriarCidade(n, 7);
    const auto h = CriarTrajeto(c, posicoes, 13);
    std::vector<double> motor;
    size_t qm = 0;
    for (int r = 0; r < kRodadas; ++r) motor.push_back(MedirMotor(c, h, qm));
    const double m = bench::Mediana(motor);
    if (n == 10000) motor10k = m;
    std::printf("%10zu %14.0f %14.0f %10zu\n", n, 1e9 / m, m, qm);
    if (n != 10000)
      std::printf("cost per position at %zu points / at 10,000 points: %.2f (goal <= 2)\n", n, m / motor10k);
  }
  return 0;
}
