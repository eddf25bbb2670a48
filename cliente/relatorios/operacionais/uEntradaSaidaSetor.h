#pragma once
// When a vehicle entered and left its sector during one execution, walked over its history with
// the sector's polygons: the events with their accumulated and partial distance and time, the
// folding of excursions shorter than a minimum distance, the totals inside and outside, and the
// texts the entry and exit report prints them with.
#include <functional>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace cliente::web {
class GArrayLatLng;
struct GLatLng;
}  // namespace cliente::web

namespace cliente::entrada_saida {

enum class TTipoEvento { Abertura, Entrada, Saida, Finalizacao, SemHistorico };

// "ABERTURA", "ENTRADA", "SAíDA", "FINALIZAçãO" (only a to z raised: accented letters keep their
// case), "Não há histórico".
std::string TextoTipo(TTipoEvento tipo);

struct TEvento {
  TTipoEvento Tipo = TTipoEvento::Abertura;
  TDateTime DataHora = 0;
  double DistanciaAcumulada = 0;  // km
  TDateTime TempoAcumulado = 0;
  double DistanciaParcial = 0;  // km, the stretch up to the next event
  TDateTime TempoParcial = 0;
};

// The events of one execution from `inicio` to `fim` over its history points (time order; none:
// the single no-history row). A vehicle inside at its first point has no entry before its first
// exit; a sector without areas is never entered.
std::vector<TEvento> Percorrer(const web::GArrayLatLng& pontos, const std::function<bool(const web::GLatLng&)>& dentro,
                               TDateTime inicio, TDateTime fim);

// Folds the entries and exits whose stretch is shorter than `minimoKm` into the row before them
// (an exit and the re-entry after it go together); accumulated values stay as they were.
void DobrarExcursoes(std::vector<TEvento>& eventos, double minimoKm);

struct TTotais {
  double DistanciaDentro = 0, DistanciaFora = 0;  // km
  TDateTime TempoDentro = 0, TempoFora = 0;
};

// The stretches after an entry are inside; every other stretch is outside.
TTotais Totalizar(const std::vector<TEvento>& eventos);

// "12,34 Km (56,78%)"; the percentage 0 when either value is 0.
std::string TextoDistancia(double km, double totalKm);
// A duration as whole hours and minutes, "26h00m": a day or more keeps all its hours.
std::string TextoHorasMinutos(TDateTime duracao);
// "01h02m03s", whole hours likewise.
std::string TextoHorasMinutosSegundos(TDateTime duracao);
// TextoHorasMinutos followed by " (0,00%)" of the total.
std::string TextoTempo(TDateTime duracao, TDateTime total);

// "<dd/mm/yyyy> - <weekday> - Distância Mínima: <m> metros".
std::string RotuloDia(TDateTime dia, int distanciaMinima);

}  // namespace cliente::entrada_saida
