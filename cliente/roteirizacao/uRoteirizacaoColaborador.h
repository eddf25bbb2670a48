#pragma once
// One collaborator's circuit turned into an itinerary by the service-visit engine: from the
// sector's meeting point through the circuit's services to the collaborator's base, distances
// straight-line stretched by a detour factor, times from a speed table by distance, search limits
// by circuit size. Without tables or Qt: the screen copies the circuit in and the order, arrivals
// and drawn path back.
//
// Units: positions degrees, distances km, date-times day counts.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cliente/roteirizacao/unRoteirizadorServico.h"

namespace cliente::roteirizacao::distribuicao {

inline constexpr int kCodigoEncontro = 12345678;
inline constexpr int kCodigoBase = 87654321;

// The detour factor on a straight-line distance in km.
double FatorDesvio(double km);
// Straight-line km between two positions times its detour factor.
double DistanciaDestinos(double lat1, double lng1, double lat2, double lng2);
// 20 km/h below 5 km, 30 below 10, 40 below 20, 50 below 40, 60 beyond.
unRoteirizadorServico::TArrayDistanciasVelocidade TabelaVelocidades();
// FilhosPercorrer and NosPercorrer for a circuit of n services.
std::pair<int, int> LimitesBusca(int n);

struct TVisitaCircuito {
  int Id = 0;
  double Lat = 0, Lng = 0;
  double TempoMaxAtend = 0;      // its time of day is the time on site
  double DataHoraIndicador = 0;  // the deadline
};

struct TParadaItinerario {
  int Id = 0;
  double Lat = 0, Lng = 0;
  int Ordem = 0;                           // 1 for the first visit
  std::optional<double> DataHoraPrevista;  // empty when no route was found
};

struct TItinerarioColaborador {
  bool Roteirizado = false;
  std::vector<TParadaItinerario> Visitas;          // in visiting order
  std::vector<std::pair<double, double>> Caminho;  // lat, lng of every stop drawn, start to base
};

struct TCircuitoColaborador {
  std::string Matricula;
  double EncontroLat = 0, EncontroLng = 0;
  double BaseLat = 0, BaseLng = 0;
  double DataProgramacao = 0;  // its date counts
  double HoraInicio = 0;       // time of day the collaborator starts
  std::vector<TVisitaCircuito> Visitas;
};

// Found: the engine's order with its arrivals. Not found: the stops in their given order drawn,
// the visits numbered by deadline, no arrivals, and a trace line through the engine's log.
TItinerarioColaborador RoteirizarColaborador(const TCircuitoColaborador& c);

}  // namespace cliente::roteirizacao::distribuicao
