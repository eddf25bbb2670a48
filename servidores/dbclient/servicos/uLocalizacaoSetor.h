#pragma once
// A sector's area as the point check of the database service reads it: vertices in degrees, in
// the order added, closed implicitly, tested by the even-odd rule with half-open edges (an edge
// counts when lat_j < lat <= lat_k or lat_k < lat <= lat_j, and the point lies east of it).
#include <cstdint>
#include <utility>
#include <vector>

namespace dbclient {

class TArea {
public:
  explicit TArea(int32_t codigo) : Codigo(codigo) {}
  void Adicionar(double lat, double lng) { fVertices.emplace_back(lat, lng); }
  // A polygon of fewer than three vertices contains nothing.
  bool Contem(double lat, double lng) const;
  size_t Vertices() const { return fVertices.size(); }

  int32_t Codigo;

private:
  std::vector<std::pair<double, double>> fVertices;
};

}  // namespace dbclient
