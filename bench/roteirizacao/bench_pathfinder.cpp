// The one-vehicle route search (service windows, waits, look-ahead) beside a plain exhaustive
// search under the same rules: with its limits lifted it must find every best cost (checked and
// printed), with the defaults (3 at the root, 2 below) it is timed against the exhaustive optimum
// at 9 stops with the cost gap; then its nodes, nodes/s and time at the defaults over 10 to 100
// stops, and the peak resident memory. Seeded instances; medians of several runs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/comum/medidas.h"
#include "cliente/roteirizacao/unPathFinder.h"

using namespace cliente::roteirizacao::unPathFinder;

namespace {

constexpr double kMinuto = 1.0 / 1440;
const TDateTime kInicio = plataforma::CodificarDataHora(2026, 12, 21, 7, 0);
constexpr double kOrcamentoMs = 1000;
constexpr double kTolerancia = 5 * kMinuto, kEsperaMaxima = 60 * kMinuto;

struct TDef {
  int Chave;
  int32_t Lat, Lng;
  TDateTime Ini, Fim;
  double Perm;
};

struct TInst {
  std::vector<TDef> P;  // start, end, stops
  std::vector<std::vector<double>> Km;
  std::vector<std::vector<int>> Seg;
};

// Stops in a 40 km square, 36 km/h, windows of 4 to 8 hours opening in the first 4 (or all day).
TInst Instancia(std::mt19937& g, int paradas, bool janelas) {
  std::uniform_int_distribution<int> coord(-20000, 20000), abre(0, 4 * 60), dura(4 * 60, 8 * 60), fica(5, 20);
  TInst inst;
  inst.P.push_back({1, coord(g), coord(g), kInicio, kInicio + 10, 0});
  inst.P.push_back({2, coord(g), coord(g), kInicio, kInicio + 10, 0});
  for (int k = 0; k < paradas; ++k) {
    const TDateTime ini = janelas ? kInicio + abre(g) * kMinuto : kInicio;
    const TDateTime fim = janelas ? ini + dura(g) * kMinuto : kInicio + 5;
    inst.P.push_back({100 + k, coord(g), coord(g), ini, fim, fica(g) * kMinuto});
  }
  const size_t n = inst.P.size();
  inst.Km.assign(n, std::vector<double>(n));
  inst.Seg.assign(n, std::vector<int>(n));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      inst.Km[i][j] =
          std::round(std::hypot(double(inst.P[i].Lat - inst.P[j].Lat), double(inst.P[i].Lng - inst.P[j].Lng))) / 1000;
      inst.Seg[i][j] = static_cast<int>(std::lround(inst.Km[i][j] * 100));
    }
  return inst;
}

struct TResultado {
  std::string Custo;  // FormatarCusto of the best, empty without a route
  double Ms = 0;
  long long Nos = 0;
  bool Completa = true;
};

// The search alone is timed (its linking and sorting included), not the building of its input.
// With a budget a clock thread stops the search when the budget is spent.
TResultado Motor(const TInst& inst, int raiz, int filhos, double orcamentoMs = 0) {
  auto ini = std::make_unique<TPontoCentral>(1, inst.P[0].Lat, inst.P[0].Lng, inst.P[0].Ini, inst.P[0].Fim, kTolerancia,
                                             kEsperaMaxima, nullptr, 0, 1, raiz);
  auto fim = std::make_unique<TPontoCentral>(2, inst.P[1].Lat, inst.P[1].Lng, inst.P[1].Ini, inst.P[1].Fim, kTolerancia,
                                             kEsperaMaxima, nullptr, 0, 1, raiz);
  TPontoCentral* pi = ini.get();
  TPontoCentral* pf = fim.get();
  TPathFinder busca(std::move(ini), std::move(fim));
  for (size_t k = 2; k < inst.P.size(); ++k) {
    const TDef& d = inst.P[k];
    busca.AdicionarPonto(std::make_unique<TPontoCliente>(d.Chave, d.Lat, d.Lng, d.Ini, d.Fim, d.Perm, pi, pf,
                                                         std::vector<int>{}, filhos));
  }
  for (size_t i = 0; i < inst.P.size(); ++i) {
    auto& linha = busca.Matriz.Add();
    linha.Chave = inst.P[i].Chave;
    for (size_t j = 0; j < inst.P.size(); ++j) {
      if (i == j) continue;
      auto& v = linha.GetListaVizinhos().Add();
      v.Chave = inst.P[j].Chave;
      v.Distancia = inst.Km[i][j];
      v.Tempo = inst.Seg[i][j];
    }
  }
  TResultado r;
  const long long t0 = bench::AgoraNs();
  if (orcamentoMs <= 0) {
    busca.Executar();
  } else {
    std::stop_source parada;
    std::jthread relogio([&parada, orcamentoMs](std::stop_token fim) {
      std::mutex m;
      std::condition_variable_any cv;
      std::unique_lock trava(m);
      if (!cv.wait_for(trava, fim, std::chrono::duration<double, std::milli>(orcamentoMs), [] { return false; }))
        if (!fim.stop_requested()) parada.request_stop();
    });
    busca.Executar(parada.get_token());
    relogio.request_stop();
    relogio.join();
    r.Completa = !parada.stop_requested();
  }
  r.Ms = (bench::AgoraNs() - t0) / 1e6;
  r.Nos = busca.NosVisitados();
  if (!pi->Rotas.empty()) r.Custo = pi->Rotas[0].Chave;
  return r;
}

// Every order of the stops, a prefix dropped as soon as a step breaks the rules the engine
// applies (the root's window test, the waits, the window and look-ahead test of each child).
struct TExaustiva {
  const TInst& I;
  std::vector<size_t> PorPrazo;
  std::vector<char> Visitado;
  double Melhor = -1;

  explicit TExaustiva(const TInst& i) : I(i), Visitado(i.P.size(), 0) {
    for (size_t k = 0; k < I.P.size(); ++k) PorPrazo.push_back(k);
    std::stable_sort(PorPrazo.begin(), PorPrazo.end(), [&](size_t a, size_t b) {
      return plataforma::FormatarDataHora("yyyymmddhhnnss", I.P[a].Fim) <
             plataforma::FormatarDataHora("yyyymmddhhnnss", I.P[b].Fim);
    });
  }
  double T(size_t a, size_t b) const { return std::max(30.0, double(I.Seg[a][b])) / 86400; }
  bool Inviavel(size_t x, double t) const {
    if (I.P[x].Ini - kEsperaMaxima > t || I.P[x].Fim + kTolerancia < t) return true;
    const double a = I.P[x].Ini - kTolerancia > t ? I.P[x].Ini : t;
    for (size_t p : PorPrazo) {
      if (p == x) return false;
      if (Visitado[p]) continue;
      return I.P[p].Fim + kTolerancia < a + T(x, p);
    }
    return false;
  }
  void Descer(size_t c, double d, double t, size_t faltam) {
    if (I.P[c].Ini - kTolerancia > t) t = I.P[c].Ini;
    if (faltam == 0) {
      const double custo = d + I.Km[c][1];
      if (Melhor < 0 || custo < Melhor) Melhor = custo;
      return;
    }
    Visitado[c] = 1;
    for (size_t x = 2; x < I.P.size(); ++x) {
      if (Visitado[x]) continue;
      const double tx = t + I.P[c].Perm + T(c, x);
      if (!Inviavel(x, tx)) Descer(x, d + I.Km[c][x], tx, faltam - 1);
    }
    Visitado[c] = 0;
  }
  TResultado Resolver() {
    const long long t0 = bench::AgoraNs();
    Visitado[0] = 1;
    for (size_t x = 2; x < I.P.size(); ++x) {
      const double t = I.P[0].Ini + T(0, x);
      if (I.P[x].Fim + kTolerancia < t || I.P[x].Ini - kEsperaMaxima > t) continue;
      Descer(x, I.Km[0][x], t, I.P.size() - 3);
    }
    TResultado r;
    r.Ms = (bench::AgoraNs() - t0) / 1e6;
    if (Melhor >= 0) r.Custo = FormatarCusto(Melhor);
    return r;
  }
};

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::mt19937 g(20261221);
  bool todosIguais = true;
  std::printf("limits lifted beside the exhaustive search (windows, 20 instances per size):\n");
  for (int n = 6; n <= 9; ++n) {
    std::vector<double> motor, exaustiva;
    int iguais = 0, total = 0, semRota = 0;
    for (int k = 0; k < 20; ++k) {
      TInst inst = Instancia(g, n, true);
      TResultado e = TExaustiva(inst).Resolver();
      TResultado m = Motor(inst, 1000, 1000);
      ++total;
      if (e.Custo.empty()) ++semRota;
      if (e.Custo == m.Custo)
        ++iguais;
      else
        todosIguais = false;
      motor.push_back(m.Ms);
      exaustiva.push_back(e.Ms);
    }
    std::printf(
        "  %d stops: %d/%d best costs equal (%d without a route), engine %.3f ms, exhaustive %.3f ms, "
        "ratio %.2f (medians)\n",
        n, iguais, total, semRota, bench::Mediana(motor), bench::Mediana(exaustiva),
        bench::Mediana(exaustiva) / bench::Mediana(motor));
  }
  std::printf("  every best cost equal: %s\n", todosIguais ? "yes" : "NO");

  {
    std::vector<double> motor, exaustiva, folga, razoes;
    int perdidas = 0, comRota = 0;
    for (int k = 0; k < 30; ++k) {
      TInst inst = Instancia(g, 9, true);
      TResultado e = TExaustiva(inst).Resolver();
      if (e.Custo.empty()) continue;
      ++comRota;
      TResultado m = Motor(inst, 3, 2);
      motor.push_back(m.Ms);
      exaustiva.push_back(e.Ms);
      razoes.push_back(e.Ms / m.Ms);
      if (m.Custo.empty()) {
        ++perdidas;
        continue;
      }
      const double otimo = std::atof(e.Custo.c_str());
      folga.push_back((std::atof(m.Custo.c_str()) - otimo) / otimo * 100);
    }
    std::printf(
        "defaults 3/2 at 9 stops (%d instances with a route): engine %.3f ms, exhaustive %.3f ms, "
        "%.0fx faster (median of ratios %.0fx); cost gap median %.2f%%, worst %.2f%%; no route found "
        "where one exists: %d\n",
        comRota, bench::Mediana(motor), bench::Mediana(exaustiva), bench::Mediana(exaustiva) / bench::Mediana(motor),
        bench::Mediana(razoes), bench::Mediana(folga),
        folga.empty() ? 0.0 : *std::max_element(folga.begin(), folga.end()), perdidas);
  }

  std::printf("defaults 3/2 by size (windows all day, 5 instances each, a search stopped after %.0f ms):\n",
              kOrcamentoMs);
  std::printf("  %6s %14s %12s %14s %10s %10s\n", "stops", "nodes", "ms", "M nodes/s", "complete", "peak MiB");
  double taxa10 = 0, taxa100 = 0;
  for (int n : {10, 20, 30, 50, 100}) {
    std::vector<double> tempos, nos, taxas;
    int completas = 0;
    for (int k = 0; k < 5; ++k) {
      TInst inst = Instancia(g, n, false);
      // The small sizes end well inside the budget: run bare and repeated, so that the clock
      // thread's start and the machine's noise do not weigh on a search of a fraction of a ms.
      TResultado m;
      if (n <= 20) {
        std::vector<double> vezes;
        for (int r = 0; r < 15; ++r) {
          m = Motor(inst, 3, 2);
          vezes.push_back(m.Ms);
        }
        m.Ms = bench::Mediana(vezes);
      } else {
        m = Motor(inst, 3, 2, kOrcamentoMs);
      }
      completas += m.Completa;
      tempos.push_back(m.Ms);
      nos.push_back(double(m.Nos));
      taxas.push_back(m.Nos / (m.Ms / 1000));
    }
    const double taxa = bench::Mediana(taxas);
    if (n == 10) taxa10 = taxa;
    if (n == 100) taxa100 = taxa;
    std::printf("  %6d %14.0f %12.3f %14.3f %8d/5 %10.1f\n", n, bench::Mediana(nos), bench::Mediana(tempos), taxa / 1e6,
                completas, bench::MemoriaMiB().first);
  }
  std::printf("nodes/s at 100 stops: %.0f%% of nodes/s at 10\n", taxa100 / taxa10 * 100);
  return todosIguais ? 0 : 1;
}
