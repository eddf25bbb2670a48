#pragma once
// Burning of a sector's pacman points along a vehicle's track: each segment A→B of the track
// takes the unburnt points strictly inside its box (widened by a corridor margin) as candidates,
// moves them into the segment's own frame (A at the origin, B on the longitude axis) and burns
// those within their radius of either end or of the segment itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"

namespace dbclient {

struct TCoordenada {
  double Latitude = 0;  // degrees
  double Longitude = 0;
};

// One track (the positions of one collection period), in degrees.
class TListaPontos {
public:
  explicit TListaPontos(int32_t codigoSetor) : fCodigoSetor(codigoSetor) {}
  void Adicionar(TCoordenada c) { fPontos.push_back(c); }
  const TCoordenada& Ponto(size_t i) const { return fPontos.at(i); }
  size_t Count() const { return fPontos.size(); }
  int32_t CodigoSetor() const { return fCodigoSetor; }

private:
  int32_t fCodigoSetor;
  std::vector<TCoordenada> fPontos;
};

// The tracks of one call.
class TListaListas {
public:
  void Adicionar(std::unique_ptr<TListaPontos> l) { fListas.push_back(std::move(l)); }
  const TListaPontos& Lista(size_t i) const { return *fListas.at(i); }
  size_t Count() const { return fListas.size(); }

private:
  std::vector<std::unique_ptr<TListaPontos>> fListas;
};

// One segment and its candidates.
class TAreaPontos {
public:
  // Degrees per metre, for the margin and for the corridor test.
  static constexpr double kFator = 0.00001;

  TAreaPontos(TCoordenada a, TCoordenada b, double margemMetros);

  // The filter text that selects the box's unburnt rows of the points table (micro-degrees,
  // strict bounds).
  std::string toFilter() const;
  // True when a stored point (micro-degrees) lies strictly inside the box: the same selection
  // as toFilter, without the burnt mark.
  bool NaCaixa(int64_t latitudeMicro, int64_t longitudeMicro) const;

  // The area owns its candidates (only Codigo, Latitude, Longitude in degrees and Raio are used).
  void Add(std::unique_ptr<ServidorDataBase_Intf::TPacmanPontos> p);
  size_t Candidatos() const { return fCandidatos.size(); }

  // Judges every candidate in list order and calls `queimar` with the code of each burnt one.
  void Queimar(const std::function<void(int32_t codigo)>& queimar);

  // The segment's ends as received, and (after Queimar) B in the segment frame.
  TCoordenada A0() const { return fA0; }
  TCoordenada B0() const { return fB0; }
  TCoordenada B() const { return fB; }

private:
  TCoordenada fA, fB, fA0, fB0;
  double fMaiorLat, fMaiorLon, fMenorLat, fMenorLon;
  std::vector<std::unique_ptr<ServidorDataBase_Intf::TPacmanPontos>> fCandidatos;
};

}  // namespace dbclient
