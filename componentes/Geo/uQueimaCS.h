#pragma once
// Points with a radius and the distances the pacman burn measures: from a pacman point to the
// stretch of track between two history points.
#include <cstdint>

struct TPonto {
  double Latitude = 0;   // decimal degrees
  double Longitude = 0;  // decimal degrees
  int32_t Raio = 0;      // metres
};

// A point at (latitude, longitude) with radius 0.
TPonto AtribuirPonto(double Latitude, double Longitude);
void copiarPonto(const TPonto& origem, TPonto& destino);
// Metres from A to B on the ellipsoid (the same formula as DistanciaPontosGPS, in double).
double DistanciaPontos(const TPonto& A, const TPonto& B);
// Metres from P to the segment A–B. The foot of the perpendicular is found in plain degree
// coordinates; beyond either end the distance is to that end. A = B measures to A.
double DistanciaRetaPonto(const TPonto& A, const TPonto& B, const TPonto& P);
