/*
 * Parses a text map of streets, neighbourhood outlines and known addresses, then answers address,
 * geocoding and routing queries from it. Ler fills the lists of lines, outlines and addresses,
 * works out where each street's numbering starts, and last calls MontarGrafo, which needs the
 * finished lines. The queries are const and work on that shared data: MaisProxima projects a point
 * onto the street segments, and Endereco and Rota build on its result. Endereco and Localizar use
 * the same origin and axis in opposite directions, one turning a position into a number and the
 * other a number into a position.
 */
#include "ferramentas/gatewaymapas/mapa_ruas.h"

#include "plataforma/base/texto.h"
#include "plataforma/base/excecoes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <queue>
#include <stdexcept>

#include <fmt/format.h>

namespace gatewaymapas {

namespace {

constexpr double kRaioTerra = 6371000.0;
constexpr double kGrau = M_PI / 180.0;
// Streets whose points lie this close are taken as joined (the demo city's blocks are 110-170 m).
constexpr double kJuncao = 200.0;

// Carriage returns are trimmed too, so files with CRLF line ends read the same as those with LF.
// Text made only of blanks gives an empty string.
std::string Aparar(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return std::string(s.substr(a, b - a + 1));
}

double Numero(const std::string& t, size_t linha) {
  size_t usados = 0;
  double v = 0;
  try {
    v = std::stod(t, &usados);
  } catch (const std::exception&) {
    usados = 0;
  }
  // The whole text must be consumed: "12abc" stops after 2 of 5 characters and is refused. stod
  // also accepts "inf" and "nan", hence the isfinite test, and the range checks in Ponto rely on
  // it because NaN would pass them.
  if (usados == 0 || usados != t.size() || !std::isfinite(v))
    throw Exception(fmt::format("linha {}: \"{}\" não é um número", linha, t));
  return v;
}

TPonto Ponto(const std::string& par, size_t linha) {
  // Splits at the first comma; a second one stays in the longitude text and makes Numero raise.
  const size_t v = par.find(',');
  if (v == std::string::npos) throw Exception(fmt::format("linha {}: \"{}\" não é lat,lon", linha, par));
  const TPonto p{Numero(par.substr(0, v), linha), Numero(par.substr(v + 1), linha)};
  if (p.Lat < -90 || p.Lat > 90 || p.Lon < -180 || p.Lon > 180)
    throw Exception(fmt::format("linha {}: \"{}\" fora do globo", linha, par));
  return p;
}

// Runs of spaces between pairs give empty pieces, which are skipped. One bad pair raises and
// rejects the whole record.
std::vector<TPonto> Pontos(const std::string& texto, size_t linha) {
  std::vector<TPonto> r;
  for (const std::string& par : plataforma::Dividir(Aparar(texto), ' '))
    if (!par.empty()) r.push_back(Ponto(par, linha));
  return r;
}

// Metres east and north of `o` (a plane around the point; the city is a few km wide).
struct TXY {
  double x, y;
};
// Longitude is scaled by the cosine of the latitude of `o`, so results are comparable only when
// they share the same `o`.
TXY Plano(TPonto o, TPonto p) {
  return {(p.Lon - o.Lon) * kGrau * kRaioTerra * std::cos(o.Lat * kGrau), (p.Lat - o.Lat) * kGrau * kRaioTerra};
}

// The point of segment a-b nearest to p, and how far along (0..1).
TPonto Projetar(TPonto p, TPonto a, TPonto b, double* t = nullptr) {
  const TXY pb = Plano(a, b), pp = Plano(a, p);
  const double l2 = pb.x * pb.x + pb.y * pb.y;
  // The dot product over the squared length gives the fraction along a-b. Two equal points have
  // length 0 and would divide by zero, so f becomes 0 and `a` is the answer. The clamp keeps the
  // result on the segment when p lies beyond an end.
  double f = l2 > 0 ? (pp.x * pb.x + pp.y * pb.y) / l2 : 0;
  f = std::clamp(f, 0.0, 1.0);
  if (t) *t = f;
  return {a.Lat + (b.Lat - a.Lat) * f, a.Lon + (b.Lon - a.Lon) * f};
}

// Counts the edges crossed by a ray going east from p; an odd count means inside. The outline
// needs no repeated closing point, since j starts at the last point and joins it to the first.
bool Dentro(TPonto p, const std::vector<TPonto>& contorno) {
  bool dentro = false;
  for (size_t i = 0, j = contorno.size() - 1; i < contorno.size(); j = i++) {
    const TPonto& a = contorno[i];
    const TPonto& b = contorno[j];
    // The first test passes only if the edge's ends lie on different sides of p's latitude, so
    // b.Lat - a.Lat cannot be zero in the division. Comparing both ends with the same strict `>`
    // counts a corner shared by two edges once when the outline passes through it.
    if ((a.Lat > p.Lat) != (b.Lat > p.Lat) && p.Lon < (b.Lon - a.Lon) * (p.Lat - a.Lat) / (b.Lat - a.Lat) + a.Lon)
      dentro = !dentro;
  }
  return dentro;
}

}  // namespace

double TMapaRuas::Distancia(TPonto a, TPonto b) {
  const double f1 = a.Lat * kGrau, f2 = b.Lat * kGrau;
  const double df = f2 - f1, dl = (b.Lon - a.Lon) * kGrau;
  const double h =
      std::sin(df / 2) * std::sin(df / 2) + std::cos(f1) * std::cos(f2) * std::sin(dl / 2) * std::sin(dl / 2);
  // Haversine formula. Rounding can push the root just above 1 for opposite points of the globe,
  // where asin would give NaN, so it is capped.
  return 2 * kRaioTerra * std::asin(std::min(1.0, std::sqrt(h)));
}

std::string TMapaRuas::Normalizar(std::string_view texto) {
  // The accented letters of Portuguese (UTF-8, two bytes from 0xC3) become their base letter.
  static const char* const kBase = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";
  std::string r;
  for (size_t i = 0; i < texto.size(); ++i) {
    const auto c = static_cast<unsigned char>(texto[i]);
    // A two-byte letter yields one output character, and the extra ++i skips its second byte:
    // "São" becomes "SAO". A 0xC3 at the very end, or one with no valid second byte, is treated as
    // an ordinary character.
    if (c == 0xC3 && i + 1 < texto.size()) {
      const auto d = static_cast<unsigned char>(texto[i + 1]);
      if (d >= 0x80 && d <= 0xBF) {
        r += static_cast<char>(std::toupper(static_cast<unsigned char>(kBase[d - 0x80])));
        ++i;
        continue;
      }
    }
    r += static_cast<char>(std::toupper(c));
  }
  return Aparar(r);
}

TMapaRuas TMapaRuas::Ler(std::istream& in) {
  TMapaRuas m;
  std::string l;
  // n also counts blank and comment lines, so the number in an error message matches the file as
  // seen in an editor.
  for (size_t n = 1; std::getline(in, l); ++n) {
    const std::string t = Aparar(l);
    if (t.empty() || t[0] == '#') continue;
    const auto c = plataforma::Dividir(t, '|');
    if (c[0] == "R" && c.size() == 3) {
      TLinha linha{Aparar(c[1]), Pontos(c[2], n)};
      if (linha.Nome.empty()) throw Exception(fmt::format("linha {}: rua sem nome", n));
      // A line with fewer than two points has no segment and is dropped without an error, though
      // its points were still parsed and checked. Every stored line therefore has at least one
      // segment, which MaisProxima and Localizar build on.
      if (linha.Pontos.size() >= 2) m.fLinhas.push_back(std::move(linha));
    } else if (c[0] == "B" && c.size() == 3) {
      TBairro b{Aparar(c[1]), Pontos(c[2], n)};
      // Fewer than three points enclose no area, so such an outline is dropped.
      if (b.Contorno.size() >= 3) m.fBairros.push_back(std::move(b));
    } else if (c[0] == "P" && c.size() == 8) {
      m.fEnderecos.push_back(
          {Aparar(c[1]), Aparar(c[2]), Aparar(c[3]), Aparar(c[4]), Aparar(c[5]), Aparar(c[6]), Ponto(Aparar(c[7]), n)});
    } else {
      throw Exception(fmt::format("linha {}: registro desconhecido \"{}\"", n, t.substr(0, 40)));
    }
  }
  // Each street's numbering: from its west end when it runs more east-west, else from its north end.
  std::map<std::string, std::vector<const TLinha*>> porNome;
  // The pointers refer to elements of fLinhas, so that vector must not grow while porNome is in
  // use. Lines are grouped by their exact name, and the map leaves fRuas in name order.
  for (const TLinha& l2 : m.fLinhas) porNome[l2.Nome].push_back(&l2);
  for (const auto& [nome, linhas] : porNome) {
    // The bounds start inverted, so the first point replaces all four.
    double la0 = 90, la1 = -90, lo0 = 180, lo1 = -180;
    for (const TLinha* l2 : linhas)
      for (const TPonto& p : l2->Pontos) {
        la0 = std::min(la0, p.Lat), la1 = std::max(la1, p.Lat);
        lo0 = std::min(lo0, p.Lon), lo1 = std::max(lo1, p.Lon);
      }
    TRua r;
    // Compares the width and height of the box around all the street's lines; a tie counts as
    // east-west. The origin is the middle of the box's west or north side, so it need not lie on a
    // drawn line.
    r.LesteOeste = Distancia({la0, lo0}, {la0, lo1}) >= Distancia({la0, lo0}, {la1, lo0});
    r.Origem = r.LesteOeste ? TPonto{(la0 + la1) / 2, lo0} : TPonto{la1, (lo0 + lo1) / 2};
    m.fRuas.emplace_back(nome, r);
  }
  m.MontarGrafo();
  return m;
}

// Appends to fNos and fInicio without clearing them, so it must run once, after fLinhas is
// complete. Points keep their line order, which lets Rota find a segment's ends as fInicio[line] +
// Trecho and the node after it.
void TMapaRuas::MontarGrafo() {
  for (const TLinha& l : fLinhas) {
    fInicio.push_back(fNos.size());
    fNos.insert(fNos.end(), l.Pontos.begin(), l.Pontos.end());
  }
  fArestas.assign(fNos.size(), {});
  // Edges go both ways with the same length, so streets have no direction of travel.
  auto ligar = [&](size_t i, size_t j) {
    const double d = Distancia(fNos[i], fNos[j]);
    fArestas[i].emplace_back(j, d);
    fArestas[j].emplace_back(i, d);
  };
  std::vector<size_t> linhaDe(fNos.size());
  for (size_t i = 0; i < fLinhas.size(); ++i)
    for (size_t k = 0; k < fLinhas[i].Pontos.size(); ++k) {
      linhaDe[fInicio[i] + k] = i;
      if (k) ligar(fInicio[i] + k - 1, fInicio[i] + k);
    }
  // The joins through a grid of cells a block wide (in degrees of latitude; a degree of longitude
  // is shorter, so a cell is never narrower than a block): only neighbouring cells are compared.
  const double celulaGraus = kJuncao / (kGrau * kRaioTerra);
  std::map<std::pair<long, long>, std::vector<size_t>> celulas;
  auto celula = [&](const TPonto& p) {
    // floor, unlike a plain cast, also rounds negative coordinates down; a cast would merge the
    // cells on both sides of zero.
    return std::pair{static_cast<long>(std::floor(p.Lat / celulaGraus)),
                     static_cast<long>(std::floor(p.Lon / celulaGraus))};
  };
  for (size_t i = 0; i < fNos.size(); ++i) celulas[celula(fNos[i])].push_back(i);
  for (size_t i = 0; i < fNos.size(); ++i) {
    const auto [cl, cc] = celula(fNos[i]);
    for (long dl = -1; dl <= 1; ++dl)
      for (long dc = -1; dc <= 1; ++dc) {
        const auto it = celulas.find({cl + dl, cc + dc});
        if (it == celulas.end()) continue;
        // j > i makes a pair join once, since ligar already adds both directions. Points of the
        // same line are left out because that line's own edges connect them.
        for (size_t j : it->second)
          if (j > i && linhaDe[i] != linhaDe[j] && Distancia(fNos[i], fNos[j]) <= kJuncao) ligar(i, j);
      }
  }
}

// Scans all segments and keeps the first of equally near ones. The result is empty only when the
// map has no lines.
std::optional<TMapaRuas::TProjecao> TMapaRuas::MaisProxima(TPonto p) const {
  std::optional<TProjecao> melhor;
  for (size_t i = 0; i < fLinhas.size(); ++i) {
    const auto& pts = fLinhas[i].Pontos;
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
      const TPonto q = Projetar(p, pts[k], pts[k + 1]);
      const double d = Distancia(p, q);
      if (!melhor || d < melhor->Distancia) melhor = TProjecao{i, k, q, d};
    }
  }
  return melhor;
}

// Returns a pointer into fEnderecos, or null when nothing lies within `raio`. An address exactly
// at `raio` counts, and among equal distances the last one wins.
const TEnderecoPonto* TMapaRuas::EnderecoMaisProximo(TPonto p, double raio) const {
  const TEnderecoPonto* melhor = nullptr;
  double dm = raio;
  for (const TEnderecoPonto& e : fEnderecos)
    if (const double d = Distancia(p, e.Ponto); d <= dm) dm = d, melhor = &e;
  return melhor;
}

// Where outlines overlap, the first in the file wins; outside all of them the name is empty.
std::string TMapaRuas::BairroDe(TPonto p) const {
  for (const TBairro& b : fBairros)
    if (Dentro(p, b.Contorno)) return b.Nome;
  return {};
}

long TMapaRuas::NumeroEm(const std::string& rua, TPonto p, bool* lado) const {
  for (const auto& [nome, r] : fRuas)
    if (nome == rua) {
      const TXY xy = Plano(r.Origem, p);
      // Plano's y grows northwards while numbers grow southwards from the north end, hence the
      // minus: a point 120.4 m south of the origin has y = -120.4 and gets number 120. Points at
      // or before the origin get 1. For an unknown street the result is also 1 and `lado` is left
      // untouched.
      const double ao_longo = r.LesteOeste ? xy.x : -xy.y;
      if (lado) *lado = r.LesteOeste ? xy.y > 0 : xy.x < 0;
      return std::max(1L, std::lround(ao_longo));
    }
  return 1;
}

void TMapaRuas::Completar(TEnderecoPonto& e) const {
  // City, state and postcode of the nearest known address (the city has one of each per quarter).
  const TEnderecoPonto* perto = EnderecoMaisProximo(e.Ponto, std::numeric_limits<double>::max());
  // Only empty fields are filled, and e.Ponto must be set first because both lookups use it. The
  // outline takes precedence over the nearest address for the neighbourhood.
  if (e.Bairro.empty()) e.Bairro = BairroDe(e.Ponto);
  if (!perto) return;
  if (e.Bairro.empty()) e.Bairro = perto->Bairro;
  if (e.Cidade.empty()) e.Cidade = perto->Cidade;
  if (e.Estado.empty()) e.Estado = perto->Estado;
  if (e.Cep.empty()) e.Cep = perto->Cep;
}

std::optional<TEnderecoPonto> TMapaRuas::Endereco(double lat, double lon, double raio) const {
  const TPonto p{lat, lon};
  const auto rua = MaisProxima(p);
  const TEnderecoPonto* conhecido = EnderecoMaisProximo(p, raio);
  // A known address nearer than any street (a garage's gate off the drawn streets) answers itself.
  if (conhecido && (!rua || Distancia(p, conhecido->Ponto) < rua->Distancia)) {
    TEnderecoPonto e = *conhecido;
    e.Ponto = p;
    Completar(e);
    return e;
  }
  // A known address within `raio` would have been nearer than a street outside it and been
  // answered above, so here neither is in range.
  if (!rua || rua->Distancia > raio) return std::nullopt;
  TEnderecoPonto e;
  e.Rua = fLinhas[rua->Linha].Nome;
  bool norte = false;
  // Numbers start at 1, so the parity test is reliable. At 120 m, a point on the north or west
  // side gets 121 and one on the other side keeps 120.
  long n = NumeroEm(e.Rua, p, &norte);
  // Odd numbers on one side, even on the other.
  if ((n % 2 == 1) != norte) ++n;
  e.Numero = std::to_string(n);
  e.Ponto = rua->Ponto;
  e.Bairro = BairroDe(p);
  Completar(e);
  return e;
}

std::vector<TEnderecoPonto> TMapaRuas::Localizar(std::string_view cidade, std::string_view rua,
                                                 std::string_view numero) const {
  std::vector<TEnderecoPonto> r;
  const std::string procurada = Normalizar(rua);
  if (procurada.empty()) return r;
  const std::string c = Normalizar(cidade);
  long n = 0;
  try {
    // stol reads the leading digits, so "123A" searches for 123. Text without a number gives 0,
    // which aims at the street's origin and leaves Numero empty in the result.
    n = numero.empty() ? 0 : std::stol(std::string(numero));
  } catch (const std::exception&) {
    n = 0;
  }
  for (const auto& [nome, info] : fRuas) {
    if (Normalizar(nome).find(procurada) == std::string::npos) continue;
    // The street's point `n` metres from its start: on the line whose stretch holds it, else the
    // nearest point of the street to there.
    const TXY alvoXY{info.LesteOeste ? static_cast<double>(n) : 0.0, info.LesteOeste ? 0.0 : -static_cast<double>(n)};
    // Inverse of Plano around the origin: number 150 on a north-south street aims about 0.00135
    // degrees south of it.
    const TPonto alvo{info.Origem.Lat + alvoXY.y / (kGrau * kRaioTerra),
                      info.Origem.Lon + alvoXY.x / (kGrau * kRaioTerra * std::cos(info.Origem.Lat * kGrau))};
    std::optional<TPonto> melhor;
    double dm = 0;
    for (const TLinha& l : fLinhas) {
      if (l.Nome != nome) continue;
      for (size_t k = 0; k + 1 < l.Pontos.size(); ++k) {
        const TPonto q = Projetar(alvo, l.Pontos[k], l.Pontos[k + 1]);
        if (const double d = Distancia(alvo, q); !melhor || d < dm) melhor = q, dm = d;
      }
    }
    if (!melhor) continue;
    TEnderecoPonto e;
    e.Rua = nome;
    e.Numero = n > 0 ? std::to_string(n) : std::string();
    e.Ponto = *melhor;
    e.Bairro = BairroDe(*melhor);
    Completar(e);
    // Street lines carry no city, so this test must follow Completar, which takes it from the
    // nearest known address.
    if (!c.empty() && Normalizar(e.Cidade) != c) continue;
    r.push_back(std::move(e));
  }
  for (const TEnderecoPonto& e : fEnderecos)
    if (Normalizar(e.Rua).find(procurada) != std::string::npos && (c.empty() || Normalizar(e.Cidade) == c) &&
        std::none_of(r.begin(), r.end(), [&](const TEnderecoPonto& x) { return x.Rua == e.Rua; }))
      r.push_back(e);
  return r;
}

std::vector<TPonto> TMapaRuas::Rota(TPonto a, TPonto b) const {
  const auto pa = MaisProxima(a), pb = MaisProxima(b);
  // An end with no street within kJuncao gets a straight line instead of a detour to a distant
  // street.
  if (!pa || !pb || pa->Distancia > kJuncao || pb->Distancia > kJuncao) return {a, b};
  // The street graph with the two ends added, each joined to its segment's points.
  const size_t A = fNos.size(), B = A + 1;
  std::vector<TPonto> nos = fNos;
  nos.push_back(pa->Ponto);
  nos.push_back(pb->Ponto);
  // Edges of the two temporary nodes are kept apart, so the shared graph stays unchanged and its
  // edges need not be copied.
  std::vector<std::vector<std::pair<size_t, double>>> extras(nos.size());
  auto ligar = [&](size_t i, size_t j) {
    const double d = Distancia(nos[i], nos[j]);
    extras[i].emplace_back(j, d);
    extras[j].emplace_back(i, d);
  };
  for (const auto& [no, p] : {std::pair{A, *pa}, std::pair{B, *pb}}) {
    ligar(no, fInicio[p.Linha] + p.Trecho);
    ligar(no, fInicio[p.Linha] + p.Trecho + 1);
  }
  // Without this edge, two points on one segment would be routed through one of its ends: at 20 m
  // and 30 m along it, 50 m instead of 10 m.
  if (pa->Linha == pb->Linha && pa->Trecho == pb->Trecho) ligar(A, B);
  std::vector<double> dist(nos.size(), std::numeric_limits<double>::infinity());
  // nos.size() means "no predecessor". A keeps it, since no path is shorter than 0, and that ends
  // the walk back below.
  std::vector<size_t> anterior(nos.size(), nos.size());
  using Item = std::pair<double, size_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> fila;
  dist[A] = 0;
  fila.emplace(0, A);
  while (!fila.empty()) {
    const auto [d, i] = fila.top();
    fila.pop();
    // Dijkstra's search: a shorter path adds a new queue entry instead of updating the old one, so
    // outdated entries are skipped here. Lengths are never negative, so B's distance is final once
    // it leaves the queue.
    if (d > dist[i]) continue;
    if (i == B) break;
    auto relaxar = [&](size_t j, double w) {
      if (d + w < dist[j]) {
        dist[j] = d + w;
        anterior[j] = i;
        fila.emplace(dist[j], j);
      }
    };
    // fArestas has no rows for A and B; their edges exist only in extras.
    if (i < A)
      for (const auto& [j, w] : fArestas[i]) relaxar(j, w);
    for (const auto& [j, w] : extras[i]) relaxar(j, w);
  }
  if (!std::isfinite(dist[B])) return {a, b};
  // Built backwards from b and then reversed. The asked points are added around their projections,
  // so the path includes the steps to and from the street.
  std::vector<TPonto> r{b};
  for (size_t i = B; i != nos.size(); i = anterior[i]) r.push_back(nos[i]);
  r.push_back(a);
  std::reverse(r.begin(), r.end());
  return r;
}

}  // namespace gatewaymapas
