/*
 * Finds how long vehicles stayed near a place by walking their position lists, and supplies the
 * helpers around that search. Requisicoes splits the window into requests, Permanencias groups the
 * positions into stays, and Mantida and TextoDuracao judge and print a duration. Both of these go
 * through Segundos, so the filter and the printed text agree to the second.
 */
#include "cliente/relatorios/operacionais/uPermanenciaCliRef.h"

#include <cmath>
#include <cstdio>

#include "componentes/Geo/unAreas.h"

namespace cliente::cliref {

namespace {

constexpr double kSegundoDia = 1.0 / 86400.0;

// Rounds to the nearest second, because a difference of two day fractions can land just under the
// whole value.
int64_t Segundos(TDateTime d) { return std::llround(d * 86400.0); }

}  // namespace

bool DentroDoRaio(const TPosicao& p, const TLugar& l) {
  GLatLng a, b;
  a.Lat = p.Latitude / 1e6;
  a.Lng = p.Longitude / 1e6;
  b.Lat = l.Latitude / 1e6;
  b.Lng = l.Longitude / 1e6;
  return DistanciaLatLng(a, b) <= l.Raio;
}

// Rows of one vehicle must be adjacent, or its stays are split. Inside at 10:30 and 10:20, outside
// at 10:10, inside at 10:00 gives a 10-minute stay from 10:20 and a zero-length one from 10:00;
// with somenteNoRaio just the first.
std::vector<TPermanencia> Permanencias(const std::vector<TPosicao>& posicoes, const TLugar& lugar, bool somenteNoRaio) {
  std::vector<TPermanencia> r;
  size_t i = 0;
  while (i < posicoes.size()) {
    // One vehicle's rows: [i, fim).
    size_t fim = i;
    while (fim < posicoes.size() && posicoes[fim].CodigoVeiculo == posicoes[i].CodigoVeiculo) ++fim;
    for (size_t k = i; k < fim;) {
      if (!DentroDoRaio(posicoes[k], lugar)) {
        if (somenteNoRaio) break;  // the newest position (or the one after a stay) is outside
        ++k;
        continue;
      }
      // A run inside: from k (newest) to the last inside row before an outside one or the vehicle's end.
      size_t ultima = k;
      while (ultima + 1 < fim && DentroDoRaio(posicoes[ultima + 1], lugar)) ++ultima;
      const TPosicao& p = posicoes[k];
      TPermanencia s;
      s.CodigoReferencia = lugar.Codigo;
      s.CodigoVeiculo = p.CodigoVeiculo;
      s.CodigoDispositivo = p.CodigoDispositivo;
      s.Identificador = p.Identificador;
      s.Modelo = p.Modelo;
      s.Placa = p.Placa;
      s.Entrada = posicoes[ultima].DataHora;
      s.Duracao = p.DataHora - posicoes[ultima].DataHora;
      r.push_back(std::move(s));
      k = ultima + 1;
    }
    // Moves to the next vehicle even when the break above left rows unread.
    i = fim;
  }
  return r;
}

std::string TextoDuracao(TDateTime duracao) {
  const int64_t s = Segundos(duracao);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lldh%02lldm%02llds", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

bool LerPermanenciaMinima(const std::string& texto, TDateTime& duracao) {
  int h = 0, m = 0, s = 0;
  char a = 0, b = 0;
  // Hours have no upper limit: "30:00:00" is accepted as 1.25 days. On failure duracao keeps its
  // value.
  if (std::sscanf(texto.c_str(), "%d%c%d%c%d", &h, &a, &m, &b, &s) != 5 || a != ':' || b != ':' || h < 0 || m < 0 ||
      m > 59 || s < 0 || s > 59)
    return false;
  duracao = (h * 3600 + m * 60 + s) * kSegundoDia;
  return true;
}

bool Mantida(TDateTime duracao, TDateTime minimo) {
  const int64_t d = Segundos(duracao), m = Segundos(minimo);
  return m == 0 ? d > 0 : d >= m;
}

std::vector<TIntervalo> Requisicoes(TDateTime inicio, TDateTime fim) {
  std::vector<TIntervalo> r;
  const double dias = std::trunc(fim - inicio);
  // Must precede the next test, since a window reversed by a few hours also truncates to zero
  // days.
  if (fim < inicio) return r;
  if (dias == 0) return {{inicio, fim}};
  for (int k = 1; k <= static_cast<int>(dias); ++k) {
    const TDateTime de = inicio + (k - 1);
    // The last request absorbs the remainder: 2.5 days become one of 1 day and one of 1.5.
    r.push_back({de, k == static_cast<int>(dias) ? fim : de + 1});
  }
  return r;
}

}  // namespace cliente::cliref
