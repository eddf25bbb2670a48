#pragma once
// Vincenty's inverse formula, iterating on the longitude difference, in the working precision R.
// Shared by DistanciaPontosGPS (extended precision) and DistanciaPontos (double precision, with
// its own spelling of the constants). Not part of the library's interface.
#include <cmath>

namespace geo_interno {

template <class R>
R Vincenty(R lng1, R lat1, R lng2, R lat2, R umMenosF, R fSobre16) {
  if (lng1 == lng2 && lat1 == lat2) return 0;
  const R grau = static_cast<R>(3.14159265358979323846264338327950288L) / 180;
  const R f = static_cast<R>(0.00335281066474L);
  const R b = static_cast<R>(6356752.3142L);
  const R e2Linha = static_cast<R>(0.00673949674227L);
  lng1 *= grau;
  lat1 *= grau;
  lng2 *= grau;
  lat2 *= grau;

  const R L = lng2 - lng1;
  const R U1 = std::atan(umMenosF * std::tan(lat1));
  const R U2 = std::atan(umMenosF * std::tan(lat2));
  // The first point's reduced latitude is nudged so that two points differing only in their
  // last digits never divide by a zero sine of the arc.
  const R sinU1 = std::sin(U1) + static_cast<R>(1e-15L);
  const R cosU1 = std::cos(U1) + static_cast<R>(1e-15L);
  const R sinU2 = std::sin(U2);
  const R cosU2 = std::cos(U2);

  R lambda = L, lambdaP = 0;
  R sinSigma = 0, cosSigma = 0, sigma = 0, cos2Alpha = 0, cos2SigmaM = 0;
  int passo = 1;
  for (;;) {
    const R sinLambda = std::sin(lambda);
    const R cosLambda = std::cos(lambda);
    sinSigma = std::hypot(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda);
    cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    sigma = std::atan2(sinSigma, cosSigma);
    const R sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
    cos2Alpha = (1 + sinAlpha) * (1 - sinAlpha);
    // On the equator cos²α is 0 and the term has no meaning.
    cos2SigmaM = std::fabs(cos2Alpha) >= static_cast<R>(1e-50L) ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : R(0);
    const R C = fSobre16 * cos2Alpha * (4 + f * (4 - 3 * cos2Alpha));
    lambdaP = L + (1 - C) * f * sinAlpha *
                      (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (2 * cos2SigmaM * cos2SigmaM - 1)));
    ++passo;
    if (passo >= 100 || std::fabs(lambdaP - lambda) <= static_cast<R>(1e-12L)) break;
    lambda = lambdaP;
  }

  const R u2 = cos2Alpha * e2Linha;
  const R A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
  const R B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
  const R deltaSigma =
      B * sinSigma *
      (cos2SigmaM + B / 4 *
                        (cosSigma * (2 * cos2SigmaM * cos2SigmaM - 1) -
                         B / 6 * cos2SigmaM * (4 * sinSigma * sinSigma - 3) * (4 * cos2SigmaM * cos2SigmaM - 3)));
  return b * A * (sigma - deltaSigma);
}

}  // namespace geo_interno
