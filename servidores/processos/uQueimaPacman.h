#pragma once
// The pacman burn of one compliance, in memory: the compliance's pacman points are loaded once,
// indexed on a grid of micro-degree cells, and each stretch of the vehicle's track (two
// consecutive history points) looks only at the points inside its bounding box widened by
// 0.00025 degrees on every side. A point burns when the stretch passes within its radius (a point
// exactly at its radius burns), at most once, at the first stretch that reaches it; inside one
// stretch the points burn in route order. The caller writes each burnt point to the database once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plataforma/base/datahora.h"

class TQueimaPacman {
public:
  // A pacman point of the compliance, in route order. Processado: burnt by an earlier pass (by
  // this vehicle or another sharing the compliance); such a point never burns again.
  struct TPontoPacman {
    int32_t Codigo = 0;
    int32_t Latitude = 0;   // micro-degrees
    int32_t Longitude = 0;  // micro-degrees
    int32_t Raio = 0;       // metres
    bool Ativo = true;      // only active points take a burn order number
    bool Processado = false;
  };
  // A history point of the vehicle.
  struct TPontoTrajeto {
    int32_t Latitude = 0;   // micro-degrees
    int32_t Longitude = 0;  // micro-degrees
    TDateTime DataHora = 0;
  };
  // A point burnt now: its index in the loaded list, its code, its burn order (0 for an inactive
  // point) and its time (the mean of the stretch's two times).
  struct TQueimado {
    size_t Indice = 0;
    int32_t Codigo = 0;
    int32_t OrdemQueimado = 0;
    TDateTime DataHora = 0;
  };

  // Half the widening of a stretch's box on each side, in micro-degrees (25 x 1e-5 degrees).
  static constexpr int32_t kMargem = 250;

  TQueimaPacman() = default;
  explicit TQueimaPacman(std::vector<TPontoPacman> pontos) { Carregar(std::move(pontos)); }

  // Replaces the loaded points (and forgets every burn of this object).
  void Carregar(std::vector<TPontoPacman> pontos);

  // Burns what the stretch p1-p2 passes. ordem is the next burn order number (in/out: each active
  // point burnt takes it and moves it on). The burnt points are appended to queimados in burn order;
  // answers how many were appended.
  size_t QueimarTrecho(const TPontoTrajeto& p1, const TPontoTrajeto& p2, int32_t& ordem,
                       std::vector<TQueimado>& queimados);
  // Every consecutive pair of the history in order. P: any type with Latitude, Longitude
  // (micro-degrees) and DataHora.
  template <class P>
  std::vector<TQueimado> Queimar(const std::vector<P>& historico, int32_t& ordem);

  size_t Count() const { return fPontos.size(); }
  const TPontoPacman& Ponto(size_t i) const { return fPontos.at(i); }
  // Burnt by this object since it was loaded.
  bool Queimado(size_t i) const { return fQueimado.at(i) != 0; }

private:
  // The grid: cells of fLado micro-degrees over the points' bounding box, each cell's points
  // (position and index, in route order) side by side in fEntradas from fInicio[cell].
  struct Entrada {
    int32_t Latitude;
    int32_t Longitude;
    uint32_t Indice;
  };
  int64_t Celula(int64_t microGraus, int64_t origem) const;
  void Candidatos(int64_t latMin, int64_t latMax, int64_t lngMin, int64_t lngMax);

  std::vector<TPontoPacman> fPontos;
  std::vector<uint8_t> fQueimado;
  int64_t fLado = 512;
  int64_t fLat0 = 0, fLng0 = 0;  // south-west corner of cell (0, 0)
  int64_t fLinhas = 0, fColunas = 0;
  std::vector<uint32_t> fInicio;  // fLinhas * fColunas + 1
  std::vector<Entrada> fEntradas;
  std::vector<uint32_t> fCandidatos;  // reused between stretches
};

template <class P>
std::vector<TQueimaPacman::TQueimado> TQueimaPacman::Queimar(const std::vector<P>& historico, int32_t& ordem) {
  std::vector<TQueimado> queimados;
  for (size_t k = 1; k < historico.size(); ++k) {
    const TPontoTrajeto p1{historico[k - 1].Latitude, historico[k - 1].Longitude, historico[k - 1].DataHora};
    const TPontoTrajeto p2{historico[k].Latitude, historico[k].Longitude, historico[k].DataHora};
    QueimarTrecho(p1, p2, ordem, queimados);
  }
  return queimados;
}
