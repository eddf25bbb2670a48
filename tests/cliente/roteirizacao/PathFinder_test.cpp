// The one-vehicle route search: its cost keys and waits, its window, closing and breadth rules on
// small hand-checked instances, its best cost beside a plain exhaustive search on seeded random
// instances, and its thread (stop, release, end notification).
#include "cliente/roteirizacao/unPathFinder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/suporte/espera.h"

namespace {

using namespace cliente::roteirizacao::unPathFinder;
namespace sdb = ServidorDataBase_Intf;

constexpr double kMinuto = 1.0 / 1440;
const TDateTime kDia = plataforma::CodificarData(2026, 12, 21);

TDateTime Hora(int h, int m, int s = 0) { return kDia + plataforma::CodificarHora(h, m, s); }

struct TDefPonto {
  int Chave;
  int32_t Latitude, Longitude;
  TDateTime Inicio = 0, Termino = 0;
  double Permanencia = 0;
};

// Points 0 and 1 are the start and end bases, the rest stops; the matrix is read from
// `Km`/`Segundos` by the points' places (a negative distance leaves the pair out).
struct TInstancia {
  std::vector<TDefPonto> Pontos;
  std::vector<std::vector<double>> Km;
  std::vector<std::vector<int>> Segundos;
  double Tolerancia = 5 * kMinuto;
  double EsperaMaxima = 60 * kMinuto;
  int MaxFilhosRaiz = 3, MaxFilhos = 2;
  bool IgnorarJanelas = false;
  double FatorCorrecao = 1;
  std::vector<int> Iniciais, Finais;
  int MaxRotas = 1;
};

// Distances in km straight between the points (micro-degrees read as metres ÷ 1000), times at
// 36 km/h: a matrix that holds the triangle inequality.
void MatrizPlana(TInstancia& inst) {
  const size_t n = inst.Pontos.size();
  inst.Km.assign(n, std::vector<double>(n, 0));
  inst.Segundos.assign(n, std::vector<int>(n, 0));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      const double dx = inst.Pontos[i].Latitude - inst.Pontos[j].Latitude;
      const double dy = inst.Pontos[i].Longitude - inst.Pontos[j].Longitude;
      inst.Km[i][j] = std::round(std::hypot(dx, dy)) / 1000;
      inst.Segundos[i][j] = static_cast<int>(std::lround(inst.Km[i][j] * 100));
    }
}

std::unique_ptr<TPathFinder> Montar(const TInstancia& inst, std::shared_ptr<TProgresso> progresso = nullptr) {
  const TDefPonto& a = inst.Pontos[0];
  const TDefPonto& b = inst.Pontos[1];
  auto ini = std::make_unique<TPontoCentral>(a.Chave, a.Latitude, a.Longitude, a.Inicio, a.Termino, inst.Tolerancia,
                                             inst.EsperaMaxima, progresso, 0, inst.MaxRotas, inst.MaxFilhosRaiz);
  auto fim = std::make_unique<TPontoCentral>(b.Chave, b.Latitude, b.Longitude, b.Inicio, b.Termino, inst.Tolerancia,
                                             inst.EsperaMaxima, progresso, 0, inst.MaxRotas, inst.MaxFilhosRaiz);
  TPontoCentral* pi = ini.get();
  TPontoCentral* pf = fim.get();
  auto busca = std::make_unique<TPathFinder>(std::move(ini), std::move(fim));
  busca->IgnorarJanelas = inst.IgnorarJanelas;
  busca->FatorCorrecao = inst.FatorCorrecao;
  pi->AdicionarChavesFinais(inst.Finais);
  pf->AdicionarChavesFinais(inst.Finais);
  for (size_t k = 2; k < inst.Pontos.size(); ++k) {
    const TDefPonto& p = inst.Pontos[k];
    busca->AdicionarPonto(std::make_unique<TPontoCliente>(p.Chave, p.Latitude, p.Longitude, p.Inicio, p.Termino,
                                                          p.Permanencia, pi, pf, inst.Finais, inst.MaxFilhos));
  }
  busca->DefinirPosicoesIniciais(inst.Iniciais);
  for (size_t i = 0; i < inst.Pontos.size(); ++i) {
    auto& linha = busca->Matriz.Add();
    linha.Chave = inst.Pontos[i].Chave;
    linha.Latitude = inst.Pontos[i].Latitude;
    linha.Longitude = inst.Pontos[i].Longitude;
    for (size_t j = 0; j < inst.Pontos.size(); ++j) {
      if (i == j || inst.Km[i][j] < 0) continue;
      auto& v = linha.GetListaVizinhos().Add();
      v.Chave = inst.Pontos[j].Chave;
      v.Distancia = inst.Km[i][j];
      v.Tempo = inst.Segundos[i][j];
    }
  }
  return busca;
}

std::string Resolver(const TInstancia& inst) {
  auto busca = Montar(inst);
  busca->Executar();
  return busca->TextoRota();
}

// The stops' keys of a route text, in order.
std::vector<int> Chaves(const std::string& texto) {
  std::vector<int> r;
  size_t i = 0;
  while (i < texto.size()) {
    size_t fim = texto.find(';', i);
    if (fim == std::string::npos) fim = texto.size();
    r.push_back(std::stoi(texto.substr(i, texto.find('*', i) - i)));
    i = fim + 1;
  }
  return r;
}

// The key is the shortest decimal text of the cost cut after the third decimal: over seeded costs
// of every magnitude a key must match that text as the general formatter writes it.
TEST(PathFinderTextos, CustoComoTextoMaisCurto) {
  auto referencia = [](double x) {
    std::string s = fmt::format("{}", x);
    if (s.find_first_of("eE") != std::string::npos) s = fmt::format("{:.20f}", x);
    const size_t ponto = s.find('.');
    if (ponto == std::string::npos)
      s += ".000";
    else if (s.size() - ponto - 1 < 3)
      s.append(3 - (s.size() - ponto - 1), '0');
    else
      s.resize(ponto + 4);
    if (s.size() < 15) s.insert(0, 15 - s.size(), '0');
    return s;
  };
  std::mt19937_64 g(20261220);
  std::uniform_real_distribution<double> expoente(-8, 17), mantissa(1, 10);
  std::uniform_int_distribution<int> metros(0, 2000000);
  for (int k = 0; k < 200000; ++k) {
    const double x = k % 2 ? mantissa(g) * std::pow(10.0, std::floor(expoente(g))) * (k % 7 ? 1 : -1)
                           : metros(g) / 1000.0;  // kilometres to the metre, as the matrix holds them
    ASSERT_EQ(FormatarCusto(x), referencia(x)) << fmt::format("{}", x);
  }
}

TEST(PathFinderTextos, CustoEEspera) {
  struct {
    double x;
    const char* esperado;
  } custos[] = {{12.5, "00000000012.500"},          {7, "00000000007.000"},
                {3.14159, "00000000003.141"},       {0, "00000000000.000"},
                {0.1, "00000000000.100"},           {1234.56789, "00000001234.567"},
                {2.675, "00000000002.675"},         {1.005, "00000000001.005"},
                {0.29, "00000000000.290"},          {0.00001, "00000000000.000"},
                {-1.5, "000000000-1.500"},          {123456789012.345, "123456789012.345"},
                {1e20, "100000000000000000000.000"}};
  for (const auto& c : custos) EXPECT_EQ(FormatarCusto(c.x), c.esperado) << c.x;

  struct {
    double x;
    const char* esperado;
  } esperas[] = {{20 * kMinuto, "21"},           {11.5 * kMinuto, "12"}, {0, "1"}, {(2 * 60 + 5) * kMinuto, "126"},
                 {1 + 5 * kMinuto, "6"},            // whole days are not counted
                 {kMinuto - 0.0004 / 86400, "2"}};  // rounded to the millisecond first
  for (const auto& c : esperas) EXPECT_EQ(MinutosEspera(c.x), c.esperado) << c.x;
}

// Start 15 and end 16 at one place; 22 on the way to 31, which opens 11.5 minutes after the
// vehicle gets there. Going to 31 first is feasible too, one km longer.
TInstancia Exemplo() {
  TInstancia inst;
  inst.Pontos = {{15, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {16, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {22, 10000, 0, Hora(8, 0), Hora(9, 0), 10 * kMinuto},
                 {31, 10000, 5000, Hora(8, 36, 30), Hora(8, 45), 5 * kMinuto}};
  // 15/16, 22, 31 by place.
  const double km[4][4] = {{0, 0, 10, 12}, {0, 0, 10, 11}, {10, 10, 0, 5}, {12, 11, 5, 0}};
  inst.Km.assign(4, std::vector<double>(4));
  inst.Segundos.assign(4, std::vector<int>(4));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      inst.Km[i][j] = km[i][j];
      inst.Segundos[i][j] = static_cast<int>(km[i][j] * 60);
    }
  return inst;
}

TEST(PathFinderRegras, TextoDaRota) {
  TInstancia inst = Exemplo();
  auto busca = Montar(inst);
  busca->Executar();
  EXPECT_EQ(busca->TextoRota(), "15*0;22*0;31*12;16*0");
  ASSERT_EQ(busca->Inicio->Rotas.size(), 1u);
  EXPECT_EQ(busca->Inicio->Rotas[0].Chave, FormatarCusto(10 + 5 + 11));
  // The same instance again: the same answer.
  EXPECT_EQ(Resolver(inst), "15*0;22*0;31*12;16*0");
}

// One stop, 10 minutes from the base (departure 08:00): its window against the arrival at 08:10.
TEST(PathFinderRegras, JanelaDaParada) {
  struct {
    const char* nome;
    TDateTime inicio, termino;
    bool ignorar;
    const char* esperado;
  } casos[] = {
      {"3 min early, within tolerance", Hora(8, 13), Hora(9, 0), false, "1*0;3*0;2*0"},
      {"20 min early: waits", Hora(8, 30), Hora(9, 0), false, "1*0;3*21;2*0"},
      {"ended 6 min before, tolerance 5", Hora(7, 0), Hora(8, 4), false, ""},
      {"ended 4 min before: still in", Hora(7, 0), Hora(8, 6), false, "1*0;3*0;2*0"},
      {"opens 70 min later, wait 60", Hora(9, 20), Hora(10, 0), false, ""},
      {"late, windows off", Hora(7, 0), Hora(8, 4), true, "1*0;3*0;2*0"},
      {"too early, windows off: the wait is written", Hora(9, 20), Hora(10, 0), true, "1*0;3*71;2*0"},
  };
  for (const auto& c : casos) {
    TInstancia inst;
    inst.Pontos = {{1, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                   {2, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                   {3, 10000, 0, c.inicio, c.termino, 10 * kMinuto}};
    MatrizPlana(inst);
    inst.Segundos[0][2] = 600;
    inst.IgnorarJanelas = c.ignorar;
    EXPECT_EQ(Resolver(inst), c.esperado) << c.nome;
  }
}

// Below the root, a child whose window is missed (or not yet near) is never taken.
TEST(PathFinderRegras, JanelaAbaixoDaRaiz) {
  TInstancia base;
  base.Pontos = {{1, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {2, 30000, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {3, 10000, 0, Hora(8, 0), Hora(18, 0), 10 * kMinuto},
                 {4, 20000, 0, Hora(8, 0), Hora(18, 0), 10 * kMinuto}};
  MatrizPlana(base);  // 100 s per km: 3 at 08:16:40, 4 after 3 at 08:43:20, 4 straight at 08:33:20
  struct {
    const char* nome;
    TDateTime inicio4, termino4;
    bool ignorar;
    const char* esperado;
  } casos[] = {
      {"both open all day: nearest first", Hora(8, 0), Hora(18, 0), false, "1*0;3*0;4*0;2*0"},
      {"4 closes before 3's stay ends: 4 first", Hora(8, 0), Hora(8, 36), false, "1*0;4*0;3*0;2*0"},
      {"4 opens two hours after: never", Hora(10, 0), Hora(18, 0), false, ""},
      {"4 opens two hours after, windows off", Hora(10, 0), Hora(18, 0), true, "1*0;3*0;4*77;2*0"},
  };
  for (const auto& c : casos) {
    TInstancia inst = base;
    inst.Pontos[3].Inicio = c.inicio4;
    inst.Pontos[3].Termino = c.termino4;
    inst.IgnorarJanelas = c.ignorar;
    EXPECT_EQ(Resolver(inst), c.esperado) << c.nome;
  }
}

// The look-ahead: from 3, going to 4 would leave 5 (the open stop of earliest deadline) out of
// reach, so 4 is no child and the one child 3 may take is 5. Without it the search would spend
// 3's only child on a dead end.
TEST(PathFinderRegras, AntevisaoDoPrazo) {
  TInstancia inst;
  inst.Pontos = {{1, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {2, 30000, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {3, 10000, 0, Hora(8, 0), Hora(18, 0), 10 * kMinuto},
                 {4, 20000, 0, Hora(8, 0), Hora(18, 0), 10 * kMinuto},
                 {5, 10000, 12000, Hora(8, 0), Hora(9, 0), 10 * kMinuto}};
  MatrizPlana(inst);
  inst.MaxFilhosRaiz = 0;
  inst.MaxFilhos = 1;
  EXPECT_EQ(Resolver(inst), "1*0;3*0;5*0;4*0;2*0");
}

// 3 and 4 share a place: never one right after the other, even though that is shortest (both
// orders around 5 cost the same: the later found holds).
TEST(PathFinderRegras, ParadasNoMesmoLugarNuncaSeguidas) {
  TInstancia inst;
  inst.Pontos = {{1, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {2, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {3, 10000, 0, Hora(8, 0), Hora(20, 0)},
                 {4, 10000, 0, Hora(8, 0), Hora(20, 0)},
                 {5, 10000, 3000, Hora(8, 0), Hora(20, 0)}};
  MatrizPlana(inst);
  EXPECT_EQ(Resolver(inst), "1*0;4*0;5*0;3*0;2*0");
}

// A and B mirror each other about the bases: both orders cost the same, and the one found later
// (B first, since A was added first and is looked at first) is the answer.
TEST(PathFinderRegras, CustosIguaisFicaOUltimo) {
  TInstancia inst;
  inst.Pontos = {{1, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {2, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {10, 10000, 3000, Hora(8, 0), Hora(20, 0)},
                 {20, 10000, -3000, Hora(8, 0), Hora(20, 0)}};
  MatrizPlana(inst);
  auto busca = Montar(inst);
  busca->Executar();
  EXPECT_EQ(busca->TextoRota(), "1*0;20*0;10*0;2*0");
}

// Start-fixed A, B, C (placed so nearest-first would never pick them in that order) and
// end-fixed Y, Z: every route runs base, A, B, C, ..., Y, Z, end base, the legs through the fixed
// stops in its cost; the fixed ones before the destination carry the last searched stop's wait.
TEST(PathFinderRegras, PosicoesFixas) {
  TInstancia inst;
  inst.Pontos = {{1, 0, 0, Hora(8, 0), Hora(8, 0) + 10},     {2, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {101, 30000, 0, Hora(8, 0), Hora(20, 0)},   {102, 20000, 0, Hora(8, 0), Hora(20, 0)},
                 {103, 10000, 0, Hora(8, 0), Hora(20, 0)},   {104, 5000, 5000, Hora(8, 0), Hora(20, 0)},
                 {105, 6000, 6000, Hora(8, 0), Hora(20, 0)}, {201, 1000, 0, Hora(8, 0), Hora(20, 0)},
                 {202, 40000, 0, Hora(8, 0), Hora(20, 0)}};
  MatrizPlana(inst);
  inst.Iniciais = {101, 102, 103};
  inst.Finais = {201, 202};
  auto busca = Montar(inst);
  busca->Executar();
  const std::string texto = busca->TextoRota();
  const std::vector<int> ordem = Chaves(texto);
  ASSERT_EQ(ordem.size(), 9u) << texto;
  EXPECT_EQ(std::vector<int>(ordem.begin(), ordem.begin() + 4), (std::vector<int>{1, 101, 102, 103}));
  EXPECT_EQ(std::vector<int>(ordem.end() - 3, ordem.end()), (std::vector<int>{201, 202, 2}));
  // 1 -> 101 -> 102 -> 103 -> 105 -> 104 -> 201 -> 202 -> 2 (1.3 km shorter than 104 first).
  const double d = inst.Km[0][2] + inst.Km[2][3] + inst.Km[3][4] + inst.Km[4][6] + inst.Km[6][5] + inst.Km[5][7] +
                   inst.Km[7][8] + inst.Km[8][1];
  EXPECT_EQ(texto, "1*0;101*0;102*0;103*0;105*0;104*0;201*0;202*0;2*0");
  ASSERT_EQ(busca->Inicio->Rotas.size(), 1u);
  EXPECT_EQ(busca->Inicio->Rotas[0].Chave, FormatarCusto(d));

  // The last searched stop waits 21 minutes: so do the end-fixed ones.
  TInstancia espera = inst;
  espera.Iniciais.clear();
  espera.Pontos.erase(espera.Pontos.begin() + 2, espera.Pontos.begin() + 6);  // 105, 201, 202 left
  MatrizPlana(espera);
  espera.Pontos[2].Inicio = Hora(8, 0) + espera.Segundos[0][2] / 86400.0 + 20 * kMinuto;
  EXPECT_EQ(Resolver(espera), "1*0;105*21;201*21;202*21;2*0");
}

// The root looks at no more than MaxFilhos + 1 entries, skipped ones included: the end base at
// the start's place is the first, stop 3 (too early to be served from the base) the second.
TEST(PathFinderRegras, LimiteDaRaizContaOsPulados) {
  TInstancia inst;
  inst.Pontos = {{1, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {2, 0, 0, Hora(8, 0), Hora(8, 0) + 10},
                 {3, 1000, 0, Hora(10, 0), Hora(20, 0)},
                 {4, 0, 2000, Hora(8, 0), Hora(20, 0), 60 * kMinuto},
                 {5, 0, -3000, Hora(8, 0), Hora(20, 0), 60 * kMinuto}};
  MatrizPlana(inst);
  inst.MaxFilhos = 10;
  struct {
    int raiz;
    const char* esperado;
  } casos[] = {{1, ""}, {2, "1*0;4*0;3*53;5*0;2*0"}, {3, "1*0;5*0;3*50;4*0;2*0"}};  // the mirror tour, found later
  for (const auto& c : casos) {
    inst.MaxFilhosRaiz = c.raiz;
    EXPECT_EQ(Resolver(inst), c.esperado) << "root limit " << c.raiz;
  }
}

// Below the root a stop takes no more than its limit of feasible children: with one child per
// stop and one root entry the search is the nearest-neighbour tour; with two it does no worse.
TEST(PathFinderRegras, LimiteDeFilhosDaParada) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> coord(-20000, 20000);
  for (int caso = 0; caso < 20; ++caso) {
    TInstancia inst;
    // The end base far away, so that it is never the root's one entry.
    inst.Pontos = {{1, coord(rng), coord(rng), Hora(8, 0), Hora(8, 0) + 10},
                   {2, 100000, 100000, Hora(8, 0), Hora(8, 0) + 10}};
    for (int k = 0; k < 8; ++k) inst.Pontos.push_back({10 + k, coord(rng), coord(rng), Hora(8, 0), Hora(20, 0)});
    MatrizPlana(inst);
    // The greedy tour: from the base, always the nearest stop left.
    std::string guloso = "1*0";
    std::vector<bool> usado(inst.Pontos.size(), false);
    size_t atual = 0;
    for (size_t passo = 2; passo < inst.Pontos.size(); ++passo) {
      size_t melhor = 0;
      for (size_t x = 2; x < inst.Pontos.size(); ++x)
        if (!usado[x] && (melhor == 0 || inst.Km[atual][x] < inst.Km[atual][melhor])) melhor = x;
      usado[melhor] = true;
      atual = melhor;
      guloso += ";" + std::to_string(inst.Pontos[melhor].Chave) + "*0";
    }
    guloso += ";2*0";
    inst.MaxFilhosRaiz = 0;
    inst.MaxFilhos = 1;
    auto um = Montar(inst);
    um->Executar();
    EXPECT_EQ(um->TextoRota(), guloso) << "case " << caso;
    inst.MaxFilhos = 2;
    auto dois = Montar(inst);
    dois->Executar();
    ASSERT_EQ(dois->Inicio->Rotas.size(), 1u);
    EXPECT_LE(dois->Inicio->Rotas[0].Chave, um->Inicio->Rotas[0].Chave) << "case " << caso;
    EXPECT_GT(dois->NosVisitados(), um->NosVisitados()) << "case " << caso;
  }
}

// ---- The exhaustive search under the same rules ----

struct TExaustiva {
  const TInstancia& I;
  double Melhor = -1;

  double Tempo(size_t a, size_t b) const {
    double s = std::nearbyint(I.Segundos[a][b] * (2 - I.FatorCorrecao));
    return std::max(30.0, s) / 86400;
  }
  // The look-ahead: the open point of earliest deadline must still be reachable after x.
  bool Inviavel(const std::vector<bool>& visitado, size_t x, double t) const {
    const TDefPonto& px = I.Pontos[x];
    if (px.Inicio - I.EsperaMaxima > t || px.Termino + I.Tolerancia < t) return true;
    double a = t;
    if (px.Inicio - I.Tolerancia > a) a = px.Inicio;
    std::vector<size_t> ordem(I.Pontos.size());
    for (size_t k = 0; k < ordem.size(); ++k) ordem[k] = k;
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t p, size_t q) {
      return plataforma::FormatarDataHora("yyyymmddhhnnss", I.Pontos[p].Termino) <
             plataforma::FormatarDataHora("yyyymmddhhnnss", I.Pontos[q].Termino);
    });
    for (size_t p : ordem) {
      if (p == x) return false;
      if (visitado[p]) continue;
      return I.Pontos[p].Termino + I.Tolerancia < a + Tempo(x, p);
    }
    return false;
  }
  void Descer(std::vector<bool>& visitado, size_t c, double d, double t, size_t restantes) {
    if (I.Pontos[c].Inicio - I.Tolerancia > t) t = I.Pontos[c].Inicio;
    if (restantes == 0) {
      const double custo = d + I.Km[c][1];
      if (Melhor < 0 || custo < Melhor) Melhor = custo;
      return;
    }
    visitado[c] = true;
    for (size_t x = 2; x < I.Pontos.size(); ++x) {
      if (visitado[x]) continue;
      const double tx = t + I.Pontos[c].Permanencia + Tempo(c, x);
      if (Inviavel(visitado, x, tx)) continue;
      Descer(visitado, x, d + I.Km[c][x], tx, restantes - 1);
    }
    visitado[c] = false;
  }
  double Resolver() {
    std::vector<bool> visitado(I.Pontos.size(), false);
    visitado[0] = true;
    const size_t paradas = I.Pontos.size() - 2;
    for (size_t x = 2; x < I.Pontos.size(); ++x) {
      const double t = I.Pontos[0].Inicio + Tempo(0, x);
      if (I.Pontos[x].Termino + I.Tolerancia < t || I.Pontos[x].Inicio - I.EsperaMaxima > t) continue;
      Descer(visitado, x, I.Km[0][x], t, paradas - 1);
    }
    return Melhor;
  }
};

TInstancia Aleatoria(std::mt19937& rng, int paradas) {
  std::uniform_int_distribution<int> coord(-20000, 20000);
  std::uniform_int_distribution<int> abre(0, 6 * 60), duracao(2 * 60, 6 * 60), estadia(5, 20);
  TInstancia inst;
  inst.Pontos.push_back({1, coord(rng), coord(rng), Hora(7, 0), Hora(7, 0) + 10});
  inst.Pontos.push_back({2, coord(rng), coord(rng), Hora(7, 0), Hora(7, 0) + 10});
  for (int k = 0; k < paradas; ++k) {
    const TDateTime inicio = Hora(7, 0) + abre(rng) * kMinuto;
    inst.Pontos.push_back(
        {100 + k, coord(rng), coord(rng), inicio, inicio + duracao(rng) * kMinuto, estadia(rng) * kMinuto});
  }
  MatrizPlana(inst);
  return inst;
}

TEST(PathFinderOraculo, LimitesLevantadosAchamOOtimo) {
  std::mt19937 rng(20261221);
  int comRota = 0;
  for (int caso = 0; caso < 200; ++caso) {
    TInstancia inst = Aleatoria(rng, 4 + caso % 5);
    inst.MaxFilhosRaiz = 1000;
    inst.MaxFilhos = 1000;
    TExaustiva exaustiva{inst};
    const double otimo = exaustiva.Resolver();
    auto busca = Montar(inst);
    busca->Executar();
    if (otimo < 0) {
      EXPECT_EQ(busca->TextoRota(), "") << "case " << caso;
      continue;
    }
    ++comRota;
    ASSERT_EQ(busca->Inicio->Rotas.size(), 1u) << "case " << caso;
    EXPECT_EQ(busca->Inicio->Rotas[0].Chave, FormatarCusto(otimo)) << "case " << caso;
  }
  // The instances must exercise both outcomes.
  EXPECT_GT(comRota, 50) << comRota;
  EXPECT_LT(comRota, 200);
}

// ---- The thread ----

TInstancia Grande(int paradas) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-50000, 50000);
  TInstancia inst;
  inst.Pontos.push_back({1, 0, 0, Hora(6, 0), Hora(6, 0) + 10});
  inst.Pontos.push_back({2, 0, 0, Hora(6, 0), Hora(6, 0) + 10});
  for (int k = 0; k < paradas; ++k)
    inst.Pontos.push_back({100 + k, coord(rng), coord(rng), Hora(6, 0), Hora(6, 0) + 5, 5 * kMinuto});
  MatrizPlana(inst);
  return inst;
}

struct TAvisos {
  std::atomic<int> Fins{0};
  std::atomic<int> Textos{0};
  std::atomic<bool> OutraThread{false};
  std::string Texto;  // written before Fins is raised
};

void Ligar(TPathFinder& busca, TProgresso& progresso, const std::shared_ptr<TAvisos>& avisos) {
  const auto principal = std::this_thread::get_id();
  progresso.Ligar([avisos](const std::string&) { ++avisos->Textos; }, [] {});
  busca.AoTerminar([avisos, principal](const std::string& texto) {
    avisos->OutraThread = std::this_thread::get_id() != principal;
    avisos->Texto = texto;
    ++avisos->Fins;
  });
}

TEST(PathFinderThread, TerminaEAvisaUmaVez) {
  auto progresso = std::make_shared<TProgresso>();
  auto avisos = std::make_shared<TAvisos>();
  auto busca = Montar(Exemplo(), progresso);
  Ligar(*busca, *progresso, avisos);
  busca->Iniciar();
  busca->Iniciar();  // started once
  ASSERT_TRUE(teste::Esperar([&] { return avisos->Fins.load() == 1; }));
  EXPECT_TRUE(avisos->OutraThread);
  EXPECT_EQ(avisos->Texto, "15*0;22*0;31*12;16*0");
  EXPECT_GT(avisos->Textos.load(), 0);
  busca.reset();
  EXPECT_EQ(avisos->Fins.load(), 1);
}

TEST(PathFinderThread, ParadaDuranteABuscaNaoEntregaNada) {
  auto progresso = std::make_shared<TProgresso>();
  auto avisos = std::make_shared<TAvisos>();
  auto busca = Montar(Grande(60), progresso);
  Ligar(*busca, *progresso, avisos);
  busca->Iniciar();
  ASSERT_TRUE(teste::Esperar([&] { return avisos->Textos.load() > 0; }));
  EXPECT_FALSE(busca->Concluida());  // 60 stops at the defaults: far from done
  busca->Terminar();
  ASSERT_TRUE(teste::Esperar([&] { return busca->Concluida(); }, std::chrono::seconds(5)));
  const int textos = avisos->Textos.load();
  busca.reset();
  EXPECT_EQ(avisos->Fins.load(), 0);
  EXPECT_EQ(avisos->Textos.load(), textos);
}

TEST(PathFinderThread, LiberarSemPararNaoEntregaNada) {
  auto progresso = std::make_shared<TProgresso>();
  auto avisos = std::make_shared<TAvisos>();
  auto busca = Montar(Grande(60), progresso);
  Ligar(*busca, *progresso, avisos);
  busca->Iniciar();
  ASSERT_TRUE(teste::Esperar([&] { return avisos->Textos.load() > 0; }));
  busca.reset();  // detaches, stops and joins
  const int textos = avisos->Textos.load();
  EXPECT_EQ(avisos->Fins.load(), 0);
  std::this_thread::yield();
  EXPECT_EQ(avisos->Textos.load(), textos);
}

TEST(PathFinderThread, ParadaAntesDeIniciar) {
  auto progresso = std::make_shared<TProgresso>();
  auto avisos = std::make_shared<TAvisos>();
  auto busca = Montar(Exemplo(), progresso);
  Ligar(*busca, *progresso, avisos);
  busca->Terminar();
  busca->Iniciar();
  EXPECT_TRUE(busca->ParadaPedida());
  EXPECT_FALSE(busca->Concluida());
  busca.reset();
  EXPECT_EQ(avisos->Fins.load(), 0);
  EXPECT_EQ(avisos->Textos.load(), 0);
}

}  // namespace
