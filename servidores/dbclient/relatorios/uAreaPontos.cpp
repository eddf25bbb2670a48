// Burning of pacman points along a track's segments.
#include "servidores/dbclient/relatorios/uAreaPontos.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "componentes/Geo/DistanciaGPS.h"

namespace dbclient {

namespace {
// A bound of the filter text: a decimal number of at most 15 significant digits.
std::string Numero(double v) { return fmt::format("{:.15g}", v); }
}  // namespace

TAreaPontos::TAreaPontos(TCoordenada a, TCoordenada b, double margemMetros) : fA(a), fB(b), fA0(a), fB0(b) {
  const double margem = margemMetros * kFator;
  fMaiorLat = std::max(a.Latitude, b.Latitude) + margem;
  fMenorLat = std::min(a.Latitude, b.Latitude) - margem;
  fMaiorLon = std::max(a.Longitude, b.Longitude) + margem;
  fMenorLon = std::min(a.Longitude, b.Longitude) - margem;
}

std::string TAreaPontos::toFilter() const {
  return "LATITUDE < " + Numero(fMaiorLat * 1000000) + " AND LATITUDE > " + Numero(fMenorLat * 1000000) +
         " AND LONGITUDE < " + Numero(fMaiorLon * 1000000) + " AND LONGITUDE > " + Numero(fMenorLon * 1000000) +
         " AND QUEIMADO = 'F'";
}

bool TAreaPontos::NaCaixa(int64_t lat, int64_t lon) const {
  const double la = static_cast<double>(lat), lo = static_cast<double>(lon);
  return la < fMaiorLat * 1000000 && la > fMenorLat * 1000000 && lo < fMaiorLon * 1000000 && lo > fMenorLon * 1000000;
}

void TAreaPontos::Add(std::unique_ptr<ServidorDataBase_Intf::TPacmanPontos> p) {
  if (p) fCandidatos.push_back(std::move(p));
}

void TAreaPontos::Queimar(const std::function<void(int32_t)>& queimar) {
  // Into the segment's frame: A at the origin, then B turned onto the longitude axis.
  for (auto& p : fCandidatos) {
    p->Latitude -= fA.Latitude;
    p->Longitude -= fA.Longitude;
  }
  fB.Latitude -= fA.Latitude;
  fB.Longitude -= fA.Longitude;
  fA = {0, 0};
  double teta;
  if (fB.Longitude == 0) {
    teta = fB.Latitude >= 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  } else {
    teta = std::atan(fB.Latitude / fB.Longitude);
    if (fB.Longitude < 0) teta += std::numbers::pi;
  }
  teta = -teta;
  const double c = std::cos(teta), s = std::sin(teta);
  auto girar = [&](double lat, double lon) { return TCoordenada{c * lat + s * lon, c * lon - s * lat}; };
  for (auto& p : fCandidatos) {
    auto n = std::make_unique<ServidorDataBase_Intf::TPacmanPontos>();
    n->Codigo = p->Codigo;
    n->Raio = p->Raio;
    const TCoordenada r = girar(p->Latitude, p->Longitude);
    n->Latitude = r.Latitude;
    n->Longitude = r.Longitude;
    p = std::move(n);
  }
  fB = girar(fB.Latitude, fB.Longitude);
  const double L = fB.Longitude;
  for (const auto& p : fCandidatos) {
    const double raio = p->Raio;
    const bool perto = DistanciaPontosGPS(fA.Longitude, fA.Latitude, p->Longitude, p->Latitude) <= raio ||
                       DistanciaPontosGPS(fB.Longitude, fB.Latitude, p->Longitude, p->Latitude) <= raio ||
                       (p->Longitude > 0 && p->Longitude < L && std::abs(p->Latitude) <= raio * kFator);
    if (perto) queimar(p->Codigo);
  }
}

}  // namespace dbclient
