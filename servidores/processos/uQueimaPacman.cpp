#include "servidores/processos/uQueimaPacman.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "componentes/Geo/uQueimaCS.h"

namespace {
// Side of a grid cell in micro-degrees (about 57 m of latitude): a stretch of a few tens of metres
// and its margin cover a handful of cells. Points spread over a wide area get larger cells, so
// that the grid never holds many more cells than points.
constexpr int64_t kLadoCelula = 512;

int64_t DivisaoInferior(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a - 1) / b) - 1; }
}  // namespace

int64_t TQueimaPacman::Celula(int64_t microGraus, int64_t origem) const {
  return DivisaoInferior(microGraus - origem, fLado);
}

void TQueimaPacman::Carregar(std::vector<TPontoPacman> pontos) {
  fPontos = std::move(pontos);
  fQueimado.assign(fPontos.size(), 0);
  fInicio.clear();
  fEntradas.clear();
  fLinhas = fColunas = 0;
  int64_t latMin = INT64_MAX, latMax = INT64_MIN, lngMin = INT64_MAX, lngMax = INT64_MIN;
  size_t n = 0;
  for (const auto& p : fPontos) {
    if (p.Processado) continue;
    latMin = std::min<int64_t>(latMin, p.Latitude), latMax = std::max<int64_t>(latMax, p.Latitude);
    lngMin = std::min<int64_t>(lngMin, p.Longitude), lngMax = std::max<int64_t>(lngMax, p.Longitude);
    ++n;
  }
  if (n == 0) return;
  fLado = kLadoCelula;
  fLat0 = latMin, fLng0 = lngMin;
  for (;;) {
    fLinhas = Celula(latMax, fLat0) + 1;
    fColunas = Celula(lngMax, fLng0) + 1;
    if (fLinhas * fColunas <= static_cast<int64_t>(4 * n + 4096)) break;
    fLado *= 2;
  }
  fInicio.assign(static_cast<size_t>(fLinhas * fColunas + 1), 0);
  auto celula = [&](const TPontoPacman& p) {
    return static_cast<size_t>(Celula(p.Latitude, fLat0) * fColunas + Celula(p.Longitude, fLng0));
  };
  for (const auto& p : fPontos)
    if (!p.Processado) ++fInicio[celula(p) + 1];
  for (size_t c = 1; c < fInicio.size(); ++c) fInicio[c] += fInicio[c - 1];
  fEntradas.resize(n);
  std::vector<uint32_t> livre(fInicio.begin(), fInicio.end() - 1);
  for (uint32_t i = 0; i < fPontos.size(); ++i) {
    const TPontoPacman& p = fPontos[i];
    if (!p.Processado) fEntradas[livre[celula(p)]++] = {p.Latitude, p.Longitude, i};
  }
}

void TQueimaPacman::Candidatos(int64_t latMin, int64_t latMax, int64_t lngMin, int64_t lngMax) {
  fCandidatos.clear();
  if (fEntradas.empty()) return;
  // Bounds are strict: a point on the widened box's edge is not a candidate.
  auto olhar = [&](const Entrada& e) {
    if (e.Latitude > latMin && e.Latitude < latMax && e.Longitude > lngMin && e.Longitude < lngMax &&
        !fQueimado[e.Indice])
      fCandidatos.push_back(e.Indice);
  };
  const int64_t l0 = std::max<int64_t>(0, Celula(latMin, fLat0)), l1 = std::min(fLinhas - 1, Celula(latMax, fLat0));
  const int64_t c0 = std::max<int64_t>(0, Celula(lngMin, fLng0)), c1 = std::min(fColunas - 1, Celula(lngMax, fLng0));
  if (l0 > l1 || c0 > c1) return;
  if (static_cast<uint64_t>((l1 - l0 + 1) * (c1 - c0 + 1)) > fEntradas.size()) {
    // A long stretch (a gap in the history) covers more cells than there are points: a scan is
    // cheaper.
    for (const auto& e : fEntradas) olhar(e);
  } else {
    for (int64_t l = l0; l <= l1; ++l) {
      const size_t base = static_cast<size_t>(l * fColunas);
      for (size_t k = fInicio[base + c0]; k < fInicio[base + c1 + 1]; ++k) olhar(fEntradas[k]);
    }
  }
  // Cells are visited in grid order; points burn in route order.
  std::sort(fCandidatos.begin(), fCandidatos.end());
}

size_t TQueimaPacman::QueimarTrecho(const TPontoTrajeto& p1, const TPontoTrajeto& p2, int32_t& ordem,
                                    std::vector<TQueimado>& queimados) {
  const size_t antes = queimados.size();
  Candidatos(static_cast<int64_t>(std::min(p1.Latitude, p2.Latitude)) - kMargem,
             static_cast<int64_t>(std::max(p1.Latitude, p2.Latitude)) + kMargem,
             static_cast<int64_t>(std::min(p1.Longitude, p2.Longitude)) - kMargem,
             static_cast<int64_t>(std::max(p1.Longitude, p2.Longitude)) + kMargem);
  if (fCandidatos.empty()) return 0;
  const TPonto a = AtribuirPonto(p1.Latitude / 1000000.0, p1.Longitude / 1000000.0);
  const TPonto b = AtribuirPonto(p2.Latitude / 1000000.0, p2.Longitude / 1000000.0);
  const TDateTime meio = (p1.DataHora + p2.DataHora) / 2;
  // Metres per degree, never more than the ellipsoid's anywhere in the box: a floor of the
  // distance that is cheap to take, so that the geodesic runs only for points that may be in reach.
  const double latMaisLonge = std::max(std::fabs(a.Latitude), std::fabs(b.Latitude)) + 2.0 * kMargem / 1000000.0;
  const double mLat = 110574.0;
  const double mLng = 111319.0 * std::cos(std::min(90.0, latMaisLonge) * M_PI / 180.0);
  const double dLng = b.Longitude - a.Longitude, dLat = b.Latitude - a.Latitude;
  const double quadrado = dLng * dLng + dLat * dLat;
  for (uint32_t i : fCandidatos) {
    const TPontoPacman& p = fPontos[i];
    const TPonto alvo = AtribuirPonto(p.Latitude / 1000000.0, p.Longitude / 1000000.0);
    // The nearest point of the stretch as the exact distance finds it (in degree coordinates).
    double t =
        quadrado > 0 ? ((alvo.Longitude - a.Longitude) * dLng + (alvo.Latitude - a.Latitude) * dLat) / quadrado : -1.0;
    t = std::clamp(t, 0.0, 1.0);
    const double y = (a.Latitude + t * dLat - alvo.Latitude) * mLat;
    const double x = (a.Longitude + t * dLng - alvo.Longitude) * mLng;
    if (0.99 * std::sqrt(x * x + y * y) > p.Raio) continue;
    if (DistanciaRetaPonto(a, b, alvo) <= p.Raio) {
      fQueimado[i] = 1;
      TQueimado q;
      q.Indice = i;
      q.Codigo = p.Codigo;
      q.OrdemQueimado = p.Ativo ? ordem++ : 0;
      q.DataHora = meio;
      queimados.push_back(q);
    }
  }
  return queimados.size() - antes;
}
