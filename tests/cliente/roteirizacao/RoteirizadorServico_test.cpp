// The service-visit routing engine: driving hours, window tests, fixed positions, the search's
// limits and ties, its traces, and its best distance against a plain exhaustive search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cliente/roteirizacao/unRoteirizadorServico.h"
#include "plataforma/base/datahora.h"

using namespace cliente::roteirizacao::unRoteirizadorServico;
using plataforma::CodificarData;
using plataforma::CodificarHora;

namespace {

// Dates and times are one double counted in days: the whole part is the date and the fraction the
// time of day. Adding 1 moves to the next day, and a span such as 20 minutes is just a fraction
// that can be added.
const double kDia = CodificarData(2026, 11, 12);
double H(int h, int m = 0, int s = 0) { return CodificarHora(h, m, s); }
const double kVelocidade = 40;  // km/h

// An aggregate filled by position: code, X, Y, stay, window start, window end, exclusion start,
// exclusion end. The trailing values may be left out and are then 0, which for a window means
// there is none. Reordering the fields would silently change every table of points below.
struct Ponto {
  int Codigo;
  double X, Y;  // km on a plane
  double Permanencia = 0;
  double JanelaInicio = 0, JanelaFim = 0, ExclusaoInicio = 0, ExclusaoFim = 0;
};

double Km(const Ponto& a, const Ponto& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// Every stop with its distances to the others, as the distribution screen builds them.
std::unique_ptr<TArrayDestinos> Montar(const std::vector<Ponto>& pontos) {
  // Two passes are needed: each distance entry points to its destination stop, so all stops must
  // be in the list before the first distance is added. Those pointers lead to objects of the same
  // list, so list and distances have to live together.
  auto lista = std::make_unique<TArrayDestinos>();
  for (const auto& p : pontos)
    lista->AddNovo(p.Codigo, 0, p.Permanencia, p.JanelaInicio, p.JanelaFim, p.ExclusaoInicio, p.ExclusaoFim, p.Y, p.X,
                   "C", "", "P" + std::to_string(p.Codigo));
  for (size_t i = 0; i < pontos.size(); ++i)
    for (size_t j = 0; j < pontos.size(); ++j) {
      // A stop gets no distance to itself. Two different stops at the same place, such as a start
      // and an end both at 0,0, still get an entry with distance 0.
      if (i == j) continue;
      TDistanciaDestino d;
      d.Distancia = Km(pontos[i], pontos[j]);
      d.Velocidade = kVelocidade;
      // Hours divided by 24, to be in days like every other time: 40 km at 40 km/h gives 1/24.
      d.Tempo = d.Distancia / kVelocidade / 24;
      d.Destino = lista->Items(static_cast<int>(j));
      lista->Items(static_cast<int>(i))->AdicionarDistancia(d);
    }
  return lista;
}

std::vector<int> Codigos(const TArrayDestinos& rota) {
  std::vector<int> c;
  for (int i = 0; i < rota.Count(); ++i) c.push_back(rota.Items(i)->Codigo);
  return c;
}

// The trace lines of one test.
struct Rastro {
  // The log callback holds a pointer to this object, so it must stay in place while registered,
  // and the destructor clears the callback before the lines go away. Create it before the search
  // whose trace is to be read.
  std::vector<std::string> Linhas;
  Rastro() {
    DefinirLog([this](const std::string& l) { Linhas.push_back(l); });
  }
  ~Rastro() { DefinirLog(nullptr); }
  bool Tem(const std::string& texto) const {
    return std::any_of(Linhas.begin(), Linhas.end(), [&](const auto& l) { return l.find(texto) != std::string::npos; });
  }
};

// The defaults are meant to get out of the way: limits far above the handful of visits in these
// tests, driving allowed all day and no window tolerance. A test changes just the values it is
// about.
struct Limites {
  int Filhos = 100, Nos = 100;
  double Ini = 0, Fim = H(23, 59, 59);
  double Antes = 0, Depois = 0;
};

std::unique_ptr<TArrayDestinos> Roteirizar(const std::vector<Ponto>& pontos, double inicio, const Limites& l = {},
                                           const std::vector<int>& fixas = {}) {
  // The first point of the list acts as the start and the last as the end; those between are the
  // visits. The finder takes over the list and is gone when this function returns, while the tests
  // go on reading codes, arrivals and totals from the route. The result is null when no route was
  // found.
  auto f = TPathFinder::Create(Montar(pontos), inicio, l.Antes, l.Depois, l.Ini, l.Fim, l.Filhos, l.Nos);
  // Fixed positions are read by the search itself, so they must be added before it runs; their
  // order here is their order on the route.
  for (int c : fixas) f->PosicoesFixas.Add(c);
  return f->Roteirizar();
}

TEST(RoteirizadorServico, HorarioDeDeslocamento) {
  // Driving 06:00-22:00: the part of a trip outside it moves to the next driving period.
  TPathFinder f(Montar({{1, 0, 0}, {2, 1, 0}}), kDia, 0, 0, H(6), H(22), 1, 1);
  // With driving from 06:00 to 22:00, a trip from 21:00 to 23:00 is one hour past the end and
  // arrives at 07:00 next day. Leaving at 10:00 and arriving at 05:00 next day is 19 hours: 12 fit
  // before 22:00 and the other 7 run from 06:00, giving 13:00. A trip that leaves outside the
  // hours starts over, whole, at the next 06:00.
  const struct {
    const char* Caso;
    double Saida, Chegada, Esperada;
  } casos[] = {
      {"inside", kDia + H(10), kDia + H(11), kDia + H(11)},
      {"past the end", kDia + H(21), kDia + H(23), kDia + 1 + H(7)},
      {"before the start, next day", kDia + H(10), kDia + 1 + H(5), kDia + 1 + H(13)},
      {"leaving after the end", kDia + H(23), kDia + H(23, 30), kDia + 1 + H(6, 30)},
      {"leaving before the start", kDia + H(4), kDia + H(5), kDia + H(7)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Caso);
    // AjustarHorario changes its first argument in place, so each of the two calls gets its own
    // copy of the raw arrival.
    double chegada = c.Chegada;
    f.AjustarHorario(chegada, c.Saida);
    EXPECT_NEAR(chegada, c.Esperada, 1e-9);
    // A stop given the same driving hours moves it the same way.
    TDestino d(1, 0, 0, 0, 0, 0, 0, 0, 0, "C", "", "");
    d.HoraInicioDeslocamento = H(6);
    d.HoraFimDeslocamento = H(22);
    double daParada = c.Chegada;
    d.AjustarHorario(daParada, c.Saida);
    EXPECT_NEAR(daParada, c.Esperada, 1e-9);
  }
}

TEST(RoteirizadorServico, InicioForaDoHorarioDeDeslocamento) {
  // 40 km at 40 km/h: the visit is one hour after the (moved) start.
  const struct {
    double Inicio, Movido;
    const char* Texto;
  } casos[] = {
      {kDia + H(23), kDia + 1 + H(6),
       "(Data hora de início está fora do horário de deslocamento, setando início para "
       "13/11/2026 06:00)"},
      {kDia + H(5), kDia + H(6),
       "(Data hora de início está fora do horário de deslocamento, setando início para "
       "12/11/2026 06:00)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Texto);
    Rastro rastro;
    Limites l;
    l.Ini = H(6);
    l.Fim = H(22);
    auto rota = Roteirizar({{1, 0, 0}, {2, 40, 0}, {3, 0, 0}}, c.Inicio, l);
    ASSERT_TRUE(rota);
    EXPECT_EQ(Codigos(*rota), (std::vector<int>{1, 2, 3}));
    // The hour of driving counts from the moved start: a start given as 23:00 or as 05:00 leads to
    // an arrival at 07:00, on the next day and on the same day respectively.
    EXPECT_NEAR(rota->Items(1)->ChegadaPrevista, c.Movido + H(1), 1e-9);
    // The start keeps the time it was given.
    EXPECT_NEAR(rota->Items(0)->ChegadaPrevista, c.Inicio, 1e-9);
    EXPECT_NE(MensagemRoteirizacao().find(c.Texto), std::string::npos) << MensagemRoteirizacao();
    EXPECT_TRUE(rastro.Tem("data hora de início está fora do horário de deslocamento"));
  }
}

TEST(RoteirizadorServico, JanelasDeAtendimento) {
  // With 20 minutes on each side, the window 08:00-18:00 admits 07:40 to 18:20, and the exclusion
  // 12:00-13:00 refuses 11:40 to 13:20. The arrivals in the table lie five minutes to either side
  // of these bounds, or further.
  const double antes = H(0, 20), depois = H(0, 20);
  const struct {
    const char* Caso;
    Ponto Alvo;
    double Chegada;
    bool Proibida;
  } casos[] = {
      {"no window", {5, 0, 0}, kDia + H(3), false},
      {"inside", {5, 0, 0, 0, H(8), H(18)}, kDia + H(9), false},
      {"early within the tolerance", {5, 0, 0, 0, H(8), H(18)}, kDia + H(7, 45), false},
      {"too early", {5, 0, 0, 0, H(8), H(18)}, kDia + H(7, 35), true},
      {"too late", {5, 0, 0, 0, H(8), H(18)}, kDia + H(18, 25), true},
      // 23:50 + 00:20 passes midnight: read as 23:59:59, not as 00:10.
      {"end past midnight", {5, 0, 0, 0, H(20), H(23, 50)}, kDia + H(23, 59, 30), false},
      // The early tolerance widens the exclusion 12:00-13:00 on both sides.
      {"before the widened exclusion", {5, 0, 0, 0, H(8), H(18), H(12), H(13)}, kDia + H(11, 35), false},
      {"in the widened exclusion, before", {5, 0, 0, 0, H(8), H(18), H(12), H(13)}, kDia + H(11, 45), true},
      {"in the widened exclusion, after", {5, 0, 0, 0, H(8), H(18), H(12), H(13)}, kDia + H(13, 15), true},
      {"after the widened exclusion", {5, 0, 0, 0, H(8), H(18), H(12), H(13)}, kDia + H(13, 25), false},
      {"before the window, with exclusion", {5, 0, 0, 0, H(8), H(18), H(12), H(13)}, kDia + H(7, 30), true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Caso);
    // The target goes in the middle because the first and last points are the start and the end,
    // which are refused whatever the hour.
    auto lista = Montar({{1, 0, 0}, c.Alvo, {9, 0, 0}});
    TPathFinder f(std::move(lista), kDia, antes, depois, 0, H(23, 59, 59), 5, 5);
    // Roteirizar is not called in this test, so the stops are prepared explicitly before their
    // windows are tested.
    f.PrepararDestinos();
    // Empty on purpose: a target already on the route would be refused for that reason and hide
    // the window result.
    TArrayDestinos rota;
    const TDestino& alvo = *f.BuscarDestino(5);
    EXPECT_EQ(f.Destinos->Items(0)->VisitaProibida(rota, alvo, c.Chegada), c.Proibida) << "stop's test";
    // The finder compares the bounds as they are: the same for windows given without a date.
    EXPECT_EQ(f.VisitaProibida(rota, alvo, c.Chegada), c.Proibida) << "finder's test";
    // The start, the end and a stop already on the route are never visited.
    EXPECT_TRUE(f.VisitaProibida(rota, *f.BuscarDestino(1), c.Chegada));
    EXPECT_TRUE(f.VisitaProibida(rota, *f.BuscarDestino(9), c.Chegada));
    // The route receives a clone, so the refusal that follows has to recognise the stop by
    // something other than its address. It tells most in the cases where the window admits the
    // arrival, since the others were refused anyway.
    rota.Add(alvo.Clonar());
    EXPECT_TRUE(f.VisitaProibida(rota, alvo, c.Chegada));
  }
}

TEST(RoteirizadorServico, LimitesDaBusca) {
  // Both orders of the two visits cost 4 km (1+1+2 and 2+1+1), so expecting 2 before 3 also relies
  // on the search keeping the first of equal routes, which tries the nearer stop first.
  const std::vector<Ponto> dois = {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {9, 0, 0}};
  const std::vector<Ponto> um = {{1, 0, 0}, {2, 1, 0}, {9, 0, 0}};
  const struct {
    const char* Caso;
    std::vector<Ponto> Pontos;
    // A limit of 0 does not act alike in both: with Nos at 0 a single visit still gets its route
    // and two visits get none, while Filhos at 0 gives none for the two visits.
    int Filhos, Nos;
    std::vector<int> Esperada;  // empty: no route
  } casos[] = {
      {"NosPercorrer 0, two visits", dois, 5, 0, {}},
      {"NosPercorrer 0, one visit", um, 5, 0, {1, 2, 9}},
      {"FilhosPercorrer 0", dois, 0, 5, {}},
      {"both lifted", dois, 5, 5, {1, 2, 3, 9}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Caso);
    Rastro rastro;
    Limites l;
    l.Filhos = c.Filhos;
    l.Nos = c.Nos;
    auto rota = Roteirizar(c.Pontos, kDia + H(8), l);
    if (c.Esperada.empty()) {
      EXPECT_FALSE(rota);
      EXPECT_TRUE(rastro.Tem("Melhor rota não encontrada"));
    } else {
      ASSERT_TRUE(rota);
      EXPECT_EQ(Codigos(*rota), c.Esperada);
      EXPECT_TRUE(rastro.Tem("Melhor rota: "));
    }
  }
}

TEST(RoteirizadorServico, JanelaQueTerminaAntesDaChegadaNaoTemRota) {
  Rastro rastro;
  // 40 km from an 08:00 start: the earliest arrival is 09:00, the window ends at 08:30.
  auto rota = Roteirizar({{1, 0, 0}, {2, 40, 0, 0, H(7), H(8, 30)}, {9, 0, 0}}, kDia + H(8));
  EXPECT_FALSE(rota);
  EXPECT_TRUE(rastro.Tem("Melhor rota não encontrada"));
  // The trace line ties the missing route to the window: the stop was tried at 09:00 and refused,
  // rather than never reached.
  EXPECT_TRUE(rastro.Tem("visita às 09:00 é proibida? sim"));
}

TEST(RoteirizadorServico, PosicoesFixas) {
  // Visits on a line at 1, 2 and 3 km; 3 is fixed first, then the search places the others.
  const std::vector<Ponto> pontos = {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}, {9, 0, 0}};
  // Stops 2, 3 and 4 lie at 1, 2 and 3 km. With 4 fixed first, going on to 3 and 2 costs 6 km in
  // all, against 8 km for 2 and then 3. Code 77 matches no stop: it is skipped with a trace line
  // and takes up no position, so 4 still comes first. The last case keeps the given order although
  // its 8 km is not the shortest.
  const struct {
    const char* Caso;
    std::vector<int> Fixas;
    // The arrival check below finds the first visit's point by its code minus one, so codes 1 to 4
    // must stay in step with their places in pontos.
    std::vector<int> Esperada;
    bool Nil;
  } casos[] = {
      {"one fixed", {4}, {1, 4, 3, 2, 9}, false},
      {"a code not among the stops", {77, 4}, {1, 4, 3, 2, 9}, true},
      {"every visit fixed", {3, 2, 4}, {1, 3, 2, 4, 9}, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Caso);
    Rastro rastro;
    auto rota = Roteirizar(pontos, kDia + H(8), {}, c.Fixas);
    ASSERT_TRUE(rota);
    EXPECT_EQ(Codigos(*rota), c.Esperada);
    EXPECT_EQ(rastro.Tem("TmpDestino = nil"), c.Nil);
    // 3 km at 40 km/h from the start to the first fixed visit.
    EXPECT_NEAR(rota->Items(1)->ChegadaPrevista - kDia - H(8),
                Km(pontos[0], pontos[c.Esperada[1] - 1]) / kVelocidade / 24, 1e-9);
  }
}

TEST(RoteirizadorServico, DezesseisVisitasGulosas) {
  // Limits 1/1: the nearest admissible stop every time. Scattered visits, 10 minutes on site.
  std::mt19937 gerador(85);
  std::uniform_real_distribution<double> coord(0, 30);
  std::vector<Ponto> pontos = {{1, 15, 15}};
  // Values in a braced list are evaluated left to right, so X is always drawn before Y and the
  // seed gives the same points on each run.
  for (int i = 0; i < 16; ++i) pontos.push_back({100 + i, coord(gerador), coord(gerador), H(0, 10)});
  pontos.push_back({9, 15, 15});
  Limites l;
  l.Filhos = l.Nos = 1;
  const double inicio = kDia + H(8);
  auto rota = Roteirizar(pontos, inicio, l);
  ASSERT_TRUE(rota);
  // The start, 16 visits and the end.
  ASSERT_EQ(rota->Count(), 18);
  // The greedy order and its arrivals, worked out here from the points.
  std::vector<bool> usado(pontos.size(), false);
  size_t atual = 0;
  double chegada = inicio;
  for (int pos = 1; pos <= 16; ++pos) {
    // Index 0 is the start and can never be a candidate, so it doubles as "none chosen yet". The
    // loop below also stops short of the last point, the end.
    size_t melhor = 0;
    for (size_t j = 1; j + 1 < pontos.size(); ++j)
      if (!usado[j] && (melhor == 0 || Km(pontos[atual], pontos[j]) < Km(pontos[atual], pontos[melhor]))) melhor = j;
    // The stay is spent after arriving, so it delays the next arrival and not the stop's own. The
    // start has no stay.
    chegada += (atual == 0 ? 0 : pontos[atual].Permanencia) + Km(pontos[atual], pontos[melhor]) / kVelocidade / 24;
    usado[melhor] = true;
    atual = melhor;
    EXPECT_EQ(rota->Items(pos)->Codigo, pontos[melhor].Codigo) << pos;
    EXPECT_NEAR(rota->Items(pos)->ChegadaPrevista, chegada, 1e-9) << pos;
  }
  EXPECT_EQ(rota->Ultimo()->Codigo, 9);
  // The expected arrival at the end is the last visit's arrival plus the drive alone; the 10
  // minutes on site at that visit are not added.
  EXPECT_NEAR(rota->Ultimo()->ChegadaPrevista, chegada + Km(pontos[atual], pontos.back()) / kVelocidade / 24, 1e-9);
}

TEST(RoteirizadorServico, CustosIguaisMantemOPrimeiro) {
  // 2 and 3 at the same distance from the start, on either side: both orders cost 4 km. The
  // distance lists keep ties in insertion order, so 2 is tried, and kept, first.
  for (const auto& ordem : {std::vector<Ponto>{{1, 0, 0}, {2, 1, 0}, {3, -1, 0}, {9, 0, 0}},
                            std::vector<Ponto>{{1, 0, 0}, {3, -1, 0}, {2, 1, 0}, {9, 0, 0}}}) {
    auto rota = Roteirizar(ordem, kDia + H(8));
    ASSERT_TRUE(rota);
    // The expected order follows the input order. The second list swaps the two visits, which
    // shows that insertion decides the tie and not the lower code.
    EXPECT_EQ(Codigos(*rota), (std::vector<int>{1, ordem[1].Codigo, ordem[2].Codigo, 9}));
    EXPECT_NEAR(rota->DistanciaTotal(), 4, 1e-9);
  }
}

TEST(RoteirizadorServico, MensagemEsvaziadaACadaBusca) {
  // This search has to come first: it leaves a refusal in the message, which the next search must
  // clear. Without it the last check would pass even if nothing were ever emptied.
  auto proibida = Roteirizar({{1, 0, 0}, {2, 40, 0, 0, H(7), H(8, 30)}, {9, 0, 0}}, kDia + H(8));
  EXPECT_NE(MensagemRoteirizacao().find("Visita proibida ao cliente P2 às 09:00"), std::string::npos);
  auto livre = Roteirizar({{1, 0, 0}, {2, 1, 0}, {9, 0, 0}}, kDia + H(8));
  ASSERT_TRUE(livre);
  EXPECT_EQ(MensagemRoteirizacao().find("Visita proibida"), std::string::npos) << MensagemRoteirizacao();
}

TEST(RoteirizadorServico, ListasDoMotor) {
  // Distances: ascending, ties after the equal ones.
  TDestino d(1, 0, 0, 0, 0, 0, 0, 0, 0, "C", "", "");
  TDestino a(2, 0, 0, 0, 0, 0, 0, 0, 0, "C", "", ""), b(3, 0, 0, 0, 0, 0, 0, 0, 0, "C", "", ""),
      c(4, 0, 0, 0, 0, 0, 0, 0, 0, "C", "", "");
  // The values are time, stop, distance, speed and a text. Times rise in the order of insertion
  // while distances do not, so a list sorted by time would fail the checks below: b at 2 km comes
  // first, then a and c, both at 5 km.
  d.AdicionarDistancia({0.1, &a, 5, 40, ""});
  d.AdicionarDistancia({0.2, &b, 2, 40, ""});
  d.AdicionarDistancia({0.3, &c, 5, 40, ""});
  ASSERT_EQ(d.Distancias.Count(), 3);
  EXPECT_EQ(d.Distancias.Items(0).Destino, &b);
  EXPECT_EQ(d.Distancias.Items(1).Destino, &a);
  EXPECT_EQ(d.Distancias.Items(2).Destino, &c);
  EXPECT_DOUBLE_EQ(d.DistanciaAte(4), 5);
  EXPECT_DOUBLE_EQ(d.TempoAte(4), 0.3);
  // An unknown code gives 0 and no error, so the result alone cannot be told from a real distance
  // of 0.
  EXPECT_DOUBLE_EQ(d.DistanciaAte(99), 0);
  TDestino copia(9, 0, 0, 0, 0, 0, 0, 0, 0, "C", "", "");
  copia.CopiarDistancias(d.Distancias);
  EXPECT_EQ(copia.Distancias.Items(2).Destino, &c);

  // Speeds: the first pair whose limit is above the distance; a last pair with limit 0 for longer.
  TArrayDistanciasVelocidade v;
  // The speed comes first, then the distance limit. The limit itself belongs to the next pair: 0.5
  // km gives 20, exactly 1 km gives 40 and exactly 10 km gives 70.
  v.Add(20, 1);
  v.Add(40, 10);
  v.Add(70, 0);
  const struct { double Km, Velocidade; } velocidades[] = {{0.5, 20}, {1, 40}, {9.9, 40}, {10, 70}, {500, 70}};
  for (const auto& c : velocidades) EXPECT_DOUBLE_EQ(v.BuscarVelocidade(c.Km), c.Velocidade) << c.Km;

  // Joining names: empty items skipped, ",;," made ";".
  std::string texto;
  // Joined with commas and without the empty item, the text is "A,B,;,C"; replacing ",;," then
  // leaves "A,B;C".
  TPathFinder::ToString({"A", "", "B", ";", "C"}, texto);
  EXPECT_EQ(texto, "A,B;C");

  TIntegerList fixas;
  fixas.Add(12345678);
  // Text that is not a number is accepted here; the conversion fails later, when GetInteger reads
  // it.
  fixas.Add("x");
  EXPECT_EQ(fixas.GetInteger(0), 12345678);
  EXPECT_THROW(fixas.GetInteger(1), std::exception);

  TArrayDestinos vazia;
  EXPECT_DOUBLE_EQ(vazia.DistanciaTotal(), 0);
  EXPECT_EQ(vazia.Localizar(1), nullptr);
}

TEST(RoteirizadorServico, PosicaoFixaInvalidaFalhaComOPasso) {
  Rastro rastro;
  auto f = TPathFinder::Create(Montar({{1, 0, 0}, {2, 1, 0}, {9, 0, 0}}), kDia + H(8), 0, 0, 0, H(23, 59, 59), 5, 5);
  f->PosicoesFixas.Add("abc");
  // The conversion error does not leave Roteirizar: it is turned into a null route, and the trace
  // names the step that failed. Callers therefore have to test the result instead of catching an
  // exception.
  EXPECT_FALSE(f->Roteirizar());
  EXPECT_TRUE(rastro.Tem("Exception em TPathFinder.Roteirizar (Adicionar Posicao Fixa) ("));
  EXPECT_TRUE(rastro.Tem("Erro ao verificar ordem fixa"));
}

// ---- Against a plain exhaustive search

double HoraDoDia(double t) { return t - std::floor(t); }

// The driving-hour rule, on its own.
double Mover(double chegada, double saida, double ini, double fim) {
  const double ts = HoraDoDia(saida), tc = HoraDoDia(chegada);
  // The departure is tested first. A trip that leaves outside the hours keeps its full length and
  // is counted from the opening: on the next day if it left after the end, on the same day if
  // before the start.
  if (ts < ini || ts > fim) return std::floor(saida) + (ts > fim ? 1 : 0) + ini + (chegada - saida);
  // The part past the end is carried over: with hours 06:00-22:00, 23:00 becomes 07:00 of the next
  // day.
  if (tc > fim) return std::floor(chegada) + 1 + ini + (tc - fim);
  // An arrival before the opening has driven through the night. What lies after the previous day's
  // end is counted from the opening: for 05:00, 6 + 5 + 24 - 22 = 13:00.
  if (tc < ini) return std::floor(chegada) + ini + tc + 1 - fim;
  return chegada;
}

bool Admitida(const Ponto& p, double chegada, const Limites& l) {
  // Either bound at 0 means no window. Exclusions are not looked at, as the random instances below
  // set none.
  if (p.JanelaInicio == 0 || p.JanelaFim == 0) return true;
  // Just the time of day counts, so an arrival moved to the next day is admitted if its hour fits
  // the window.
  const double t = HoraDoDia(chegada);
  const double lo = std::max(0.0, p.JanelaInicio - l.Antes);
  // An end that passes midnight with the tolerance is held at 23:59:59: 23:50 plus 00:20 would
  // otherwise exceed 1, which no time of day reaches.
  const double hi = p.JanelaFim + l.Depois > 1 ? H(23, 59, 59) : p.JanelaFim + l.Depois;
  return lo <= t && t <= hi;
}

// The smallest total over every order whose arrivals all keep their windows; none when no order does.
std::optional<double> MelhorExaustivo(const std::vector<Ponto>& pontos, double inicio, const Limites& l) {
  // Holds the indexes of the visits, leaving out the start at 0 and the end in last place, so
  // pontos needs at least those two. They begin in ascending order, which next_permutation needs
  // to go through every order once.
  std::vector<size_t> ordem(pontos.size() - 2);
  std::iota(ordem.begin(), ordem.end(), 1);
  double partida = inicio;
  if (HoraDoDia(inicio) > l.Fim || HoraDoDia(inicio) < l.Ini)
    partida = std::floor(inicio) + (HoraDoDia(inicio) > l.Fim ? 1 : 0) + l.Ini;
  std::optional<double> melhor;
  do {
    double t = partida, km = 0;
    size_t atual = 0;
    bool ok = true;
    for (size_t prox : ordem) {
      const double d = Km(pontos[atual], pontos[prox]);
      // The departure given to Mover is the arrival at the current stop, so the stay counts as
      // part of the trip. With hours 07:00-17:00, arriving at 16:50, staying 20 minutes and
      // driving 10 gives 17:20, which moves to 07:20 next day.
      const double chegada =
          Mover(t + pontos[atual].Permanencia * (atual != 0) + d / kVelocidade / 24, t, l.Ini, l.Fim);
      if (!Admitida(pontos[prox], chegada, l)) {
        ok = false;
        break;
      }
      km += d;
      t = chegada;
      atual = prox;
    }
    // In a do-while, continue jumps to the condition, so the next permutation is still produced.
    if (!ok) continue;
    // The leg to the end adds its distance but is not tested against a window.
    km += Km(pontos[atual], pontos.back());
    if (!melhor || km < *melhor) melhor = km;
  } while (std::next_permutation(ordem.begin(), ordem.end()));
  return melhor;
}

TEST(RoteirizadorServico, MesmaDistanciaQueABuscaExaustiva) {
  std::mt19937 gerador(20261112);
  // Despite its name, minutos draws a plain fraction from 0 to 1, scaled where it is used.
  std::uniform_real_distribution<double> coord(0, 40), minutos(0, 1);
  int comRota = 0, semRota = 0;
  for (int caso = 0; caso < 200; ++caso) {
    // Four to eight visits, so at most 8! = 40320 orders per instance, which keeps the exhaustive
    // search affordable.
    const int visitas = 4 + caso % 5;
    Limites l;
    l.Antes = H(0, 20);
    l.Depois = H(0, 20);
    l.Ini = caso % 3 == 0 ? H(7) : 0;
    l.Fim = caso % 3 == 0 ? H(17) : H(23, 59, 59);
    std::vector<Ponto> pontos = {{1, coord(gerador), coord(gerador)}};
    for (int i = 0; i < visitas; ++i) {
      // The stay is 5 to 34 whole minutes.
      Ponto p{10 + i, coord(gerador), coord(gerador), H(0, 5 + static_cast<int>(minutos(gerador) * 30))};
      if (minutos(gerador) < 0.6) {
        // Windows open on the hour from 08:00 to 13:00 and last one to four hours, so they end by
        // 17:00 at the latest.
        const int ini = 8 + static_cast<int>(minutos(gerador) * 6);
        p.JanelaInicio = H(ini);
        p.JanelaFim = H(ini + 1 + static_cast<int>(minutos(gerador) * 4));
      }
      pontos.push_back(p);
    }
    pontos.push_back({2, coord(gerador), coord(gerador)});
    // 08:00 lies within both sets of driving hours used here, so the start itself is never moved
    // in these instances.
    const double inicio = kDia + H(8);
    SCOPED_TRACE("case " + std::to_string(caso));
    const auto esperado = MelhorExaustivo(pontos, inicio, l);
    auto rota = Roteirizar(pontos, inicio, l);
    // Whether a route exists must agree before the totals are compared, since esperado holds no
    // value when no order is admissible.
    ASSERT_EQ(static_cast<bool>(rota), esperado.has_value());
    if (!rota) {
      ++semRota;
      continue;
    }
    ++comRota;
    // Totals are compared and not the orders, as different orders may share the smallest distance.
    EXPECT_NEAR(rota->DistanciaTotal(), *esperado, 1e-9);
  }
  // Both outcomes are exercised by the instances.
  EXPECT_GT(comRota, 0);
  // Without instances of both kinds, the loop could pass while checking only one side of the
  // comparison.
  EXPECT_GT(semRota, 0);
}

}  // namespace
