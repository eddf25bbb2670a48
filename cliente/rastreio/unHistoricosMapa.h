#pragma once
// Tracks of a vehicle's history as the alarm pages draw them (the monitor's map and the alarm
// report's preview share these): each track and its stops go in the vector map's positions and
// in the satellite's, each corrected by the session's correction areas of that type, with null in
// place of the satellite's when both come out the same; the segment balloon a click on a track
// asks for; the stops of a point list and the cut of a driver's shift into tracks by the
// operation's connection time. No Qt.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/web/modelo/unGoogle.h"

namespace cliente::web {
class TAreasCorrecaoGoogle;
}

namespace cliente {

// Every track is clickable (the page asks for the segment balloon).
inline constexpr const char* OpcoesHistoricoMapa = "{clickable:true}";
// The shortest stop the tracks show.
inline constexpr double ParadaMinimaHistorico = (2 * 60 + 30) / 86400.0;  // 00:02:30

// The stops of the points: every point stopped at least `minimo` (a day fraction) is one, from its
// time for its stop's duration, inside the window of the first to the last point's time.
std::unique_ptr<web::GListaPontosParada> CriarPontosParada(const web::GArrayLatLng& pontos, double minimo);
// The same with the rule of the caller's: `eParada` of a point's whole seconds stopped (above 0).
std::unique_ptr<web::GListaPontosParada> CriarPontosParada(const web::GArrayLatLng& pontos,
                                                           const std::function<bool(long long)>& eParada);

// A track of the points with the tracks' options and its stops.
std::unique_ptr<web::GHistorico> CriarHistoricoMapa(web::GArrayLatLng pontos);

// The track's arguments of the page's addHistorico after its index and caption: [line, points,
// satellite line, satellite points], the lines simplified with tolerance 3 and every position
// corrected by the areas of its map type ("V", "S"); the satellite pair null when the two point
// lists are equal. areas null: no correction (both the same).
web::Json HistoricoToString(const web::GHistorico& historico, const web::TAreasCorrecaoGoogle* areas);

// The stops' argument of addParadas after the index: [vector map's stops, satellite's stops],
// the second null when both lists have the same positions.
web::Json ParadasToString(const web::GListaPontosParada* paradas, const web::TAreasCorrecaoGoogle* areas);

// The caption addHistorico shows for a track: its distance and duration ("12.30Km 1h05m").
std::string LegendaHistorico(const web::GHistorico& historico);

// The balloon of the segment `indexSegmento` of the track `indexHistorico` whose page positions
// run from (latIni, lngIni) to (latFim, lngFim): the moment, top speed, distance and time of the
// points matched by position (six decimals, as the page has them) in `pontos`, the track's
// points in the form the page shows. An index out of range answers its text; positions that
// match no point answer "".
std::string InfoHistorico(const web::GArrayHistorico& historicos, int indexHistorico, int indexSegmento, double latIni,
                          double lngIni, double latFim, double lngFim, const web::GArrayLatLng* pontos = nullptr);

// The operation's connection time of the tracks ("hh:nn:ss", a day fraction): one hour when
// there is none or it holds "00:60:00".
double LerTempoLigacao(const std::optional<std::string>& texto);

// A driver's shift cut into tracks: a point later than the previous one by more than `ligacao`
// closes the current track and opens the next with itself; the last point closes the last track.
std::vector<web::GArrayLatLng> CortarItinerario(const web::GArrayLatLng& pontos, double ligacao);

}  // namespace cliente
