/*
 * Provides the geometry of tracks and areas, plus an integer list kept as text keys. Point lists
 * add up their legs with the shared ellipsoid distance, while bounds and polygons work in plain
 * degrees. A polygon's containment test relies on the box that CriarBounds fills from its points.
 */
#include "componentes/Geo/unAreas.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "componentes/Geo/DistanciaGPS.h"

std::string GLatLngToString(const GLatLng& p) { return fmt::format("{:.6f},{:.6f}", p.Lat, p.Lng); }

long double DistanciaLatLng(const GLatLng& A, const GLatLng& B) {
  return DistanciaPontosGPS(A.Lng, A.Lat, B.Lng, B.Lat);
}

void GBounds::Extend(const GLatLng& P) {
  // Both corner latitudes at 0 mark an empty box, so the point becomes both corners.
  if (fNorthEast.Lat == 0 && fSouthWest.Lat == 0) {
    fNorthEast = P;
    fSouthWest = P;
    return;
  }
  if (P.Lat > fNorthEast.Lat) fNorthEast.Lat = P.Lat;
  if (P.Lat < fSouthWest.Lat) fSouthWest.Lat = P.Lat;
  if (P.Lng > fNorthEast.Lng) fNorthEast.Lng = P.Lng;
  if (P.Lng < fSouthWest.Lng) fSouthWest.Lng = P.Lng;
}

bool GBounds::Contem(const GLatLng& P) const {
  return South() <= P.Lat && P.Lat <= North() && West() <= P.Lng && P.Lng <= East();
}

int64_t GArrayLatLng::Distancia() const {
  double total = 0;
  for (size_t i = 1; i < fLista.size(); ++i)
    total += DistanciaPontosGPS(fLista[i - 1].Lng, fLista[i - 1].Lat, fLista[i].Lng, fLista[i].Lat);
  // Rounding happens once, on the sum: three legs of 0.4 m give 1, where rounding each leg would
  // give 0.
  return static_cast<int64_t>(std::nearbyint(total));  // the default rounding: halves to even
}

int32_t GArrayLatLng::Add(double Lat, double Lng, TDateTime DataHora, double TempoParado, std::string_view HTML) {
  GLatLng p;
  p.Lat = Lat;
  p.Lng = Lng;
  p.DataHora = DataHora;
  p.TempoParado = TempoParado;
  p.HTML = std::string(HTML);
  fLista.push_back(std::move(p));
  return static_cast<int32_t>(fLista.size() - 1);
}

void GPolygon::CriarBounds() {
  for (int32_t i = 0; i < fPontos.Count(); ++i) fBounds.Extend(fPontos.GetItems(i));
}

// After the cheap box test, counts the edges crossed at P's latitude to the west of P; an odd
// count means inside.
bool GPolygon::Contem(const GLatLng& P) const {
  if (!fBounds.Contem(P)) return false;
  bool dentro = false;
  const int32_t n = fPontos.Count();
  for (int32_t k = 0; k < n; ++k) {
    const GLatLng vk = fPontos.GetItems(k);
    const GLatLng vj = fPontos.GetItems((k + 1) % n);
    // One end of the latitude range is open, so a vertex level with P counts once: at latitude 5,
    // edge 0 to 5 matches and edge 5 to 10 does not. Horizontal edges never match, which keeps the
    // division below from being by zero.
    if ((vk.Lat < P.Lat && P.Lat <= vj.Lat) || (vj.Lat < P.Lat && P.Lat <= vk.Lat)) {
      const double x = vk.Lng + (P.Lat - vk.Lat) / (vj.Lat - vk.Lat) * (vj.Lng - vk.Lng);
      if (x < P.Lng) dentro = !dentro;
    }
  }
  return dentro;
}

// Zero padding makes text order follow numeric order for non-negative values of up to 15 digits;
// unpadded, "10" would sort before "9".
std::string TIntegerList::ParseStr(int64_t valor) {
  std::string texto = std::to_string(valor);
  if (texto.size() < 15) texto.insert(0, 15 - texto.size(), '0');
  return texto;
}

// A sorted list returns the existing position for a duplicate; an unsorted one appends it again.
int32_t TIntegerList::Add(int64_t valor) {
  std::string chave = ParseStr(valor);
  if (!fSorted) {
    fItens.push_back(std::move(chave));
    return static_cast<int32_t>(fItens.size() - 1);
  }
  auto it = std::lower_bound(fItens.begin(), fItens.end(), chave);
  if (it != fItens.end() && *it == chave) return static_cast<int32_t>(it - fItens.begin());
  it = fItens.insert(it, std::move(chave));
  return static_cast<int32_t>(it - fItens.begin());
}

int32_t TIntegerList::IndexOf(int64_t valor) const {
  const std::string chave = ParseStr(valor);
  if (fSorted) {
    auto it = std::lower_bound(fItens.begin(), fItens.end(), chave);
    return it != fItens.end() && *it == chave ? static_cast<int32_t>(it - fItens.begin()) : -1;
  }
  auto it = std::find(fItens.begin(), fItens.end(), chave);
  return it != fItens.end() ? static_cast<int32_t>(it - fItens.begin()) : -1;
}

// Sorting on the switch is what makes the binary searches in Add and IndexOf valid. It moves
// items, so positions returned earlier may no longer match, and duplicates already held stay.
void TIntegerList::SetSorted(bool sorted) {
  if (sorted && !fSorted) std::sort(fItens.begin(), fItens.end());
  fSorted = sorted;
}
