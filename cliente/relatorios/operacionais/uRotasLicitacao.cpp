#include "cliente/relatorios/operacionais/uRotasLicitacao.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace cliente::licitacao {

namespace {

// Direction of a→b in the plane of longitude (horizontal) and latitude (vertical).
double Angulo(double aLat, double aLng, double bLat, double bLng) {
  if (bLng == aLng) return bLat >= aLat ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  double t = std::atan((bLat - aLat) / (bLng - aLng));
  if (bLng < aLng) t += std::numbers::pi;
  return t;
}

std::string DuasCasas(double v, const char* sufixo) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f%s", v, sufixo);
  std::string s = buf;
  if (const auto p = s.find('.'); p != std::string::npos) s[p] = ',';
  return s;
}

bool Minusculo(const std::string& tipo) { return tipo == "c" || tipo == "d" || tipo == "m"; }

}  // namespace

std::string InstrucaoConversao(const std::vector<TPontoJuncao>& pontos) {
  if (pontos.size() < 4) return "";
  const TPontoJuncao& a = pontos[0];
  const TPontoJuncao& b = pontos[2];
  const TPontoJuncao& c = pontos[3];
  const double theta = Angulo(a.Latitude, a.Longitude, b.Latitude, b.Longitude);
  // Rotated so that the incoming direction points along the positive longitude axis.
  const double cs = std::cos(-theta), sn = std::sin(-theta);
  const double bLat = cs * b.Latitude + sn * b.Longitude, bLng = cs * b.Longitude - sn * b.Latitude;
  const double cLat = cs * c.Latitude + sn * c.Longitude, cLng = cs * c.Longitude - sn * c.Latitude;
  double giro = -Angulo(bLat, bLng, cLat, cLng) * 180 / std::numbers::pi;
  if (giro < 0) giro += 360;
  if (giro > 30 && giro < 150) return "DIREITA";
  if (giro > 150 && giro < 210) return "VOLTE";
  if (giro >= 210 && giro <= 330) return "ESQUERDA";
  return "SIGA";
}

std::string TextoKm(int64_t metros) { return DuasCasas(static_cast<double>(metros) / 1000, " Km"); }

TRotaMontada MontarRota(int64_t distanciaTotal, const std::vector<TTrecho>& trechos, const Juncao& juncao) {
  TRotaMontada r;
  int64_t coleta = 0, deslocamento = 0, manual = 0;
  bool minuscula = false;
  for (const TTrecho& t : trechos) {
    if (t.Tipo == "DS" || t.Tipo == "c") coleta += t.Distancia;
    if (t.Tipo == "DN" || t.Tipo == "d") deslocamento += t.Distancia;
    if (t.Tipo == "DM" || t.Tipo == "m") manual += t.Distancia;
    minuscula = minuscula || Minusculo(t.Tipo);
  }
  r.Distancia = TextoKm(distanciaTotal);
  r.DistanciaColeta = TextoKm(coleta);
  r.DistanciaDeslocamento = TextoKm(deslocamento);
  r.DistanciaManual = TextoKm(manual);
  r.Eficiencia =
      DuasCasas(distanciaTotal < 1 ? 0.0 : static_cast<double>(coleta + manual) / distanciaTotal * 100, " %");

  // A lower-case route was drawn stretch by stretch: every stretch is its own line.
  for (size_t i = 0, numero = 1; i < trechos.size(); ++numero) {
    size_t fim = i;
    int64_t distancia = trechos[i].Distancia;
    if (!minuscula)
      while (fim + 1 < trechos.size() && trechos[fim + 1].Rua == trechos[i].Rua) distancia += trechos[++fim].Distancia;
    TLinha l;
    l.Codigo = trechos[fim].Codigo;
    l.Sequencia = static_cast<int32_t>(numero);
    l.Rua = trechos[i].Rua;
    l.Anterior = trechos[i].TransversalInicio;
    l.Posterior = trechos[fim].TransversalFim;
    l.Distancia = std::to_string(distancia) + " m";
    l.Instrucao =
        fim + 1 == trechos.size() ? "FIM" : InstrucaoConversao(juncao(trechos[fim].Codigo, trechos[fim + 1].Codigo));
    r.Linhas.push_back(std::move(l));
    i = fim + 1;
  }
  return r;
}

}  // namespace cliente::licitacao
