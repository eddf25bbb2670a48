#pragma once
// What the GIS editor writes about routes apart from its widgets: the stretch's balloon text and
// colour, the route export's file name, and the moves of stretch sequence numbers while a run of
// stretches is replaced.
#include <string>
#include <vector>

#include "cliente/web/modelo/unGoogle.h"

namespace cliente::gis {

// Numbers 1,000,000 and above mark the stretches moved aside while a run is replaced.
constexpr int kSequenciaAfastada = 1000000;

// Upper case of the ASCII letters only: accented letters keep their case ("Sequência" gives
// "SEQUêNCIA").
std::string MaiusculasAscii(std::string texto);
// "COLETA" for "DS", "DESLOCAMENTO" for "DN", "MANUAL" otherwise.
std::string PalavraTipo(const std::string& tipo);
// "blue" for "DS", "red" for "DN", "green" otherwise.
std::string CorTipo(const std::string& tipo);
// The stretch's balloon: seven "LABEL: <b>value</b><br/>" lines (the distance's ends " m</b>"),
// the values escaped for HTML.
std::string TextoTrecho(const std::string& rota, const std::string& rua, const std::string& transversalInicio,
                        const std::string& transversalFim, long long sequencia, const std::string& tipo,
                        long long distancia);
// The export's file name without extension: APELIDO + " - " + DESCRICAO (DESCRICAO alone without
// an apelido), without the characters / \ | ? * : < > " nor control characters, and without
// leading dots or blanks, so the name stays one file inside the chosen folder; "rota" when
// nothing is left.
std::string NomeArquivoRota(const std::string& apelido, const std::string& descricao);

// The parts of a track to keep after a polygon deletion. Keeping the inside (erasing outside):
// each run of inside points, with the point before it and the first point after it. Keeping the
// outside (erasing inside): each run of outside points up to the first inside point after it.
std::vector<std::vector<web::GLatLng>> PartesPorPoligono(const std::vector<web::GLatLng>& pontos,
                                                         const web::GPolygon& poligono, bool manterDentro);

}  // namespace cliente::gis
