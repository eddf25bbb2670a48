/*
 * Runs the shared Vincenty iteration in long double, deriving both flattening arguments from the
 * one constant f.
 */
#include "componentes/Geo/DistanciaGPS.h"

#include "componentes/Geo/VincentyInterno.h"

double DistanciaPontosGPS(double Longitude1, double Latitude1, double Longitude2, double Latitude2) {
  using R = long double;
  const R f = 0.00335281066474L;
  return static_cast<double>(geo_interno::Vincenty<R>(Longitude1, Latitude1, Longitude2, Latitude2, 1 - f, f / 16));
}
