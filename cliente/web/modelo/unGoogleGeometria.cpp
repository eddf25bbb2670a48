// The web-map model's geometry: line thinning, bearing, perpendicular foot, distances to a
// segment and a polyline, the corridor that burns pacman points and the calibration transform.
#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "cliente/web/modelo/unGoogle.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "plataforma/tabelas/tabela.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace cliente::web {

namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;
constexpr double kCircunferencia = 40075016.685578486;

struct TDiferenca {
  double dLng;
  double dLat;
  double Quadrado() const { return dLng * dLng + dLat * dLat; }
};

// Planar difference a -> b in degrees, longitude scaled by the cosine of the mean latitude.
TDiferenca Diferenca(const GLatLng& a, const GLatLng& b) {
  double dLng = b.Longitude - a.Longitude;
  const double dLat = b.Latitude - a.Latitude;
  if (std::fabs(dLng) > 180) dLng = 360 - std::fabs(dLng);
  dLng *= std::cos((a.Latitude + b.Latitude) * static_cast<double>(kPi) / 360);
  return {dLng, dLat};
}

}  // namespace

std::unique_ptr<GArrayLatLng> GArrayLatLng::Simplificar(int tolerancia) const {
  const int n = Count();
  if (n < 3 || tolerancia <= 0) return Clone();
  const double tol = tolerancia * 360.0 / kCircunferencia;
  const double tol2 = tol * tol;
  // Index pairs still to work and the indexes kept; both grow as the input needs (a long
  // zigzag can need more than any fixed size).
  std::vector<std::pair<int, int>> pilha;
  std::vector<int> mantidos;
  pilha.reserve(64);
  pilha.emplace_back(0, n - 1);
  while (!pilha.empty()) {
    const auto [f, l] = pilha.back();
    pilha.pop_back();
    if (l - f < 2) {
      mantidos.push_back(f);
      continue;
    }
    const TDiferenca s = Diferenca(Items[static_cast<size_t>(f)], Items[static_cast<size_t>(l)]);
    const double s2 = s.Quadrado();
    double maximo = -1;
    int candidato = f;
    for (int i = f + 1; i < l; ++i) {
      const TDiferenca a = Diferenca(Items[static_cast<size_t>(f)], Items[static_cast<size_t>(i)]);
      const TDiferenca b = Diferenca(Items[static_cast<size_t>(l)], Items[static_cast<size_t>(i)]);
      const double a2 = a.Quadrado(), b2 = b.Quadrado();
      double d2;
      if (a2 >= s2 + b2)
        d2 = b2;
      else if (b2 >= s2 + a2)
        d2 = a2;
      else {
        const double c = a.dLng * s.dLat - a.dLat * s.dLng;
        d2 = c * c / s2;
      }
      if (d2 > maximo) {
        maximo = d2;
        candidato = i;
      }
    }
    if (maximo < tol2) {
      mantidos.push_back(f);
    } else {
      pilha.emplace_back(candidato, l);
      pilha.emplace_back(f, candidato);
    }
  }
  mantidos.push_back(n - 1);
  auto r = std::make_unique<GArrayLatLng>();
  r->Items.reserve(mantidos.size());
  for (int i : mantidos) r->Items.push_back(Items[static_cast<size_t>(i)]);
  return r;
}

int Azimute(const GLatLng& de, const GLatLng& para) {
  const long double rad = kPi / 180;
  const long double fP = de.Latitude * rad, fQ = para.Latitude * rad;
  const long double dl = (para.Longitude - de.Longitude) * rad;
  long double t =
      std::atan2(std::sin(dl) * std::cos(fQ), std::cos(fP) * std::sin(fQ) - std::sin(fP) * std::cos(fQ) * std::cos(dl));
  if (t < 0) t += 2 * kPi;
  return static_cast<int>(std::nearbyint(t * 180 / kPi));
}

GLatLng ProjecaoPerpendicular(const GLatLng& p, const GLatLng& a, const GLatLng& b) {
  GLatLng f;
  if (a.Longitude == b.Longitude) {
    SetarGLatLng(f, p.Latitude, a.Longitude);
  } else if (a.Latitude == b.Latitude) {
    SetarGLatLng(f, a.Latitude, p.Longitude);
  } else {
    const double m = (b.Latitude - a.Latitude) / (b.Longitude - a.Longitude);
    const double x = (m * (p.Latitude - a.Latitude) + m * m * a.Longitude + p.Longitude) / (m * m + 1);
    SetarGLatLng(f, a.Latitude + m * (x - a.Longitude), x);
  }
  return f;
}

double DistanciaPontoSegmento(const GLatLng& p, const GLatLng& a, const GLatLng& b) {
  const GLatLng f = ProjecaoPerpendicular(p, a, b);
  GBounds caixa;
  caixa.Extend(a);
  caixa.Extend(b);
  if (caixa.Contem(f)) return DistanciaLatLng(p, f);
  return std::min(DistanciaLatLng(p, a), DistanciaLatLng(p, b));
}

double GArrayLatLng::DistanciaPonto(const GLatLng& p) const {
  // One point: the distance to it; none: no distance at all.
  if (Items.empty()) return std::numeric_limits<double>::infinity();
  if (Items.size() == 1) return DistanciaLatLng(p, Items[0]);
  double menor = std::numeric_limits<double>::infinity();
  for (size_t i = 1; i < Items.size(); ++i) menor = std::min(menor, DistanciaPontoSegmento(p, Items[i - 1], Items[i]));
  return menor;
}

// ---------------------------------------------------------------- corridor

TAreaPontos::TAreaPontos(const GLatLng& inicio, const GLatLng& fim, int largura) : Inicio(inicio), Fim(fim) {
  const long double w = largura * kGrausPorMetro;
  if (Inicio.Latitude >= Fim.Latitude) {
    LatitudeMaxima = static_cast<double>(Inicio.Latitude + w);
    LatitudeMinima = static_cast<double>(Fim.Latitude - w);
  } else {
    LatitudeMinima = static_cast<double>(Inicio.Latitude - w);
    LatitudeMaxima = static_cast<double>(Fim.Latitude + w);
  }
  if (Inicio.Longitude >= Fim.Longitude) {
    LongitudeMaxima = static_cast<double>(Inicio.Longitude + w);
    LongitudeMinima = static_cast<double>(Fim.Longitude - w);
  } else {
    LongitudeMinima = static_cast<double>(Inicio.Longitude - w);
    LongitudeMaxima = static_cast<double>(Fim.Longitude + w);
  }
}

std::string TAreaPontos::toFilter() const {
  const auto texto = [](double v) { return fmt::format("{:.15g}", v * 1e6); };
  const double latMax = std::max(LatitudeMaxima, LatitudeMinima), latMin = std::min(LatitudeMaxima, LatitudeMinima);
  const double lngMax = std::max(LongitudeMaxima, LongitudeMinima), lngMin = std::min(LongitudeMaxima, LongitudeMinima);
  return "LATITUDE < " + texto(latMax) + " AND LATITUDE > " + texto(latMin) + " AND LONGITUDE < " + texto(lngMax) +
         " AND LONGITUDE > " + texto(lngMin) + " AND QUEIMADO = " + "'F'";
}

void TAreaPontos::Add(const ServidorDataBase_Intf::TPacmanPontos& p) {
  Pontos.push_back({p.Codigo, p.Latitude, p.Longitude, p.Raio});
}

std::vector<int32_t> TAreaPontos::Queimados() {
  // Translation to the step's start.
  for (auto& c : Pontos) {
    c.Latitude -= Inicio.Latitude;
    c.Longitude -= Inicio.Longitude;
  }
  Fim.Latitude -= Inicio.Latitude;
  Fim.Longitude -= Inicio.Longitude;
  Inicio.Latitude = 0;
  Inicio.Longitude = 0;
  // Rotation that lays the step on the positive longitude axis.
  long double alfa;
  if (Fim.Longitude == 0)
    alfa = Fim.Latitude >= 0 ? kPi / 2 : -kPi / 2;
  else {
    alfa = std::atan(static_cast<long double>(Fim.Latitude) / Fim.Longitude);
    if (Fim.Longitude < 0) alfa += kPi;
  }
  const long double teta = -alfa, c = std::cos(teta), s = std::sin(teta);
  auto girar = [&](double& lat, double& lng) {
    const long double la = c * lat + s * lng;
    const long double lo = c * lng - s * lat;
    lat = static_cast<double>(la);
    lng = static_cast<double>(lo);
  };
  for (auto& p : Pontos) girar(p.Latitude, p.Longitude);
  girar(Fim.Latitude, Fim.Longitude);

  std::vector<int32_t> codigos;
  for (const auto& p : Pontos) {
    const bool perto = DistanciaPontosGPS(0, 0, p.Longitude, p.Latitude) <= p.Raio ||
                       DistanciaPontosGPS(Fim.Longitude, Fim.Latitude, p.Longitude, p.Latitude) <= p.Raio ||
                       (0 < p.Longitude && p.Longitude < Fim.Longitude &&
                        std::fabs(p.Latitude) <= static_cast<double>(p.Raio * kGrausPorMetro));
    if (perto) codigos.push_back(p.Codigo);
  }
  return codigos;
}

void TAreaPontos::Queimar(tabelas::Tabela& pacman, tabelas::Tabela& queimados) {
  for (int32_t codigo : Queimados()) {
    pacman.DefinirFiltro("CODIGO=" + std::to_string(codigo));
    pacman.DefinirFiltrado(true);
    pacman.Primeiro();
    if (pacman.Eof()) continue;
    pacman.Editar();
    pacman.DefinirValor("QUEIMADO", "T");
    pacman.Gravar();
    queimados.Acrescentar();
    queimados.DefinirValor(queimados.Campos().at(0).Nome, codigo);
    queimados.Gravar();
  }
}

// ---------------------------------------------------------------- calibration

namespace {

struct TVetor {
  long double x, y;
  long double Modulo() const { return std::sqrt(x * x + y * y); }
};

TVetor Girar(long double t, TVetor v) {
  return {std::cos(t) * v.x + std::sin(t) * v.y, -std::sin(t) * v.x + std::cos(t) * v.y};
}

long double Angulo(TVetor v) {
  long double a = std::acos(v.x / v.Modulo());
  if (v.y < 0) a = -a;
  return a - kPi / 2;
}

long double M(const GLatLng& p) { return std::cos(p.Latitude * kPi / 10800) * p.Longitude; }

}  // namespace

void GCalibrador::Calcular(const GArrayLatLng& pontos) {
  const GLatLng &A = pontos.Items.at(0), &D = pontos.Items.at(1), &B = pontos.Items.at(2), &E = pontos.Items.at(3),
                &C = pontos.Items.at(4), &F = pontos.Items.at(5);
  const TVetor s{static_cast<long double>(A.Longitude) - B.Longitude,
                 static_cast<long double>(B.Latitude) - A.Latitude};
  const long double t1 = Angulo(s);
  COS_BA = std::cos(t1);
  SEN_BA = std::sin(t1);
  const TVetor s1 = Girar(t1, s);
  const TVetor t = {static_cast<long double>(C.Longitude) - B.Longitude,
                    static_cast<long double>(B.Latitude) - C.Latitude};
  const TVetor t1v = Girar(t1, t);
  const long double mD = M(D), mE = M(E), mF = M(F);
  const TVetor g{mD - mE, static_cast<long double>(E.Latitude) - D.Latitude};
  const long double t2 = Angulo(g);
  const long double k = s1.y / g.Modulo();
  const long double p = std::cos(t2) * k, q = std::sin(t2) * k;
  const TVetor w{mF - mE, static_cast<long double>(E.Latitude) - F.Latitude};
  const long double r1 = p * w.x + q * w.y;
  const long double r2 = -q * w.x + p * w.y;
  ESCALA_LONGITUDE = t1v.x / r1;
  ESCALA_LATITUDE = (t1v.y - r2) / r1;
  COS_MENOSRELATIVO = std::cos(-t2) / k;
  SEN_MENOSRELATIVO = std::sin(-t2) / k;
  B_LONGITUDE = B.Longitude;
  B_LATITUDE = B.Latitude;
  M_LATITUDE = E.Latitude;
  COS_M = mE;
}

GLatLng GCalibrador::Corrigir(const GLatLng& p, bool inversa) const {
  long double u = p.Longitude - B_LONGITUDE;
  long double v = B_LATITUDE - p.Latitude;
  long double u2 = COS_BA * u + SEN_BA * v;
  long double v2 = -SEN_BA * u + COS_BA * v;
  u = u2;
  v = v2;
  if (ESCALA_LONGITUDE != 0) u = u / ESCALA_LONGITUDE;
  v = v - ESCALA_LATITUDE * u;
  u2 = COS_MENOSRELATIVO * u + SEN_MENOSRELATIVO * v;
  v2 = -SEN_MENOSRELATIVO * u + COS_MENOSRELATIVO * v;
  const long double y = M_LATITUDE - v2;
  const long double x = (COS_M + u2) / std::cos(y * kPi / 10800);
  GLatLng r;
  if (inversa)
    SetarGLatLng(r, static_cast<double>(2 * static_cast<long double>(p.Latitude) - y),
                 static_cast<double>(2 * static_cast<long double>(p.Longitude) - x));
  else
    SetarGLatLng(r, static_cast<double>(y), static_cast<double>(x));
  return r;
}

}  // namespace cliente::web
