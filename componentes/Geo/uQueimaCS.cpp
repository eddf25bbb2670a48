/*
 * Measures point-to-point and point-to-segment distances, choosing the segment's nearest point in
 * degrees and measuring to it on the ellipsoid.
 */
#include "componentes/Geo/uQueimaCS.h"

#include "componentes/Geo/VincentyInterno.h"

TPonto AtribuirPonto(double Latitude, double Longitude) {
  TPonto p;
  p.Latitude = Latitude;
  p.Longitude = Longitude;
  p.Raio = 0;
  return p;
}

void copiarPonto(const TPonto& origem, TPonto& destino) {
  destino.Latitude = origem.Latitude;
  destino.Longitude = origem.Longitude;
  destino.Raio = origem.Raio;
}

double DistanciaPontos(const TPonto& A, const TPonto& B) {
  return geo_interno::Vincenty<double>(A.Longitude, A.Latitude, B.Longitude, B.Latitude, 0.99664718933526,
                                       0.00020955066654625);
}

double DistanciaRetaPonto(const TPonto& A, const TPonto& B, const TPonto& P) {
  const double dLng = B.Longitude - A.Longitude;
  const double dLat = B.Latitude - A.Latitude;
  const double quadrado = dLng * dLng + dLat * dLat;
  // t places the foot along A–B, 0 at A and 1 at B: longitudes A 0, B 10, P 4 on one latitude give
  // 40 / 100 = 0.4. A zero-length segment takes -1, avoiding the division and measuring to A.
  const double t =
      quadrado > 0 ? ((P.Longitude - A.Longitude) * dLng + (P.Latitude - A.Latitude) * dLat) / quadrado : -1.0;
  if (t < 0) return DistanciaPontos(A, P);
  if (t > 1) return DistanciaPontos(B, P);
  return DistanciaPontos(AtribuirPonto(A.Latitude + t * dLat, A.Longitude + t * dLng), P);
}
