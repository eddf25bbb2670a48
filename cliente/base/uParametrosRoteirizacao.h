#pragma once
// The starting values of a route-planning configuration, for an operation or a vehicle
// itinerary that has none yet: the five speed bands and the one parameter row. The routines
// only add and post rows to the table they are given (any open table with the fields, remote
// or local); the caller calls them on an empty table and saves them with its record.
namespace tabelas {
class Tabela;
}

namespace cliente {

// Five bands, "0-5 Km" .. "+20 Km": DESCRICAO, DISTANCIA_PERCORRIDA (upper bound, km; 9999 for
// the last, so it takes every longer distance), VELOCIDADE_MEDIA (km/h), DELTA_DISTANCIA.
void PreencherFaixasDistancia(tabelas::Tabela& tabela);
// One row: buffer and waits, the search sizes and the 07:00 to 20:00 working window. Times go
// in as fractions of a day, or as "hh:nn:ss" into a text field. A failed post raises.
void CarregarParametrosRoteirizacao(tabelas::Tabela& tabela);

}  // namespace cliente
