#pragma once
// The printed texts of the visit reports (vehicle visits, customer and reference visits, reference
// history): stays, intervals with the distance run, totals. A stay of a day or more prints its
// whole hours (26h03m00s, 126h05m), never cut nor folded into the hour of the day.
#include <cstdint>
#include <string>

#include "plataforma/base/datahora.h"

namespace cliente::visitas {

// Whole seconds of a span of days, rounded to the millisecond first as a time text would.
int64_t SegundosInteiros(TDateTime duracao);

// The interval to the previous row with the distance run along the history: "2,30 km em 01h05m",
// "800 m em 12m30s"; "(*) em 40m00s" when no distance was found (no history between the rows);
// empty when the interval is 0.
std::string TextoIntervalo(double distanciaMetros, TDateTime intervalo);

// A vehicle visit's stay: "00h45m10s" below an hour, else the whole hours with two digits at least
// ("26h03m00s"); empty when there is no departure or the stay is negative.
std::string PermanenciaVeiculo(TDateTime chegada, TDateTime saida);

// A customer visit's stay: "05m09s" below an hour (also "00m00s" without a departure), else the
// whole hours without leading zero and the minutes ("2h05m", "126h05m").
std::string PermanenciaCliente(TDateTime permanencia);

// The sum of a customer's stays: "02h05m09s", "05m09s", "126h05m00s"; "00s" with no visit.
std::string TotalPermanencia(TDateTime total, int visitas);

// A reference-history stay: "02h05m" from an hour, else "12m30s"; a stay of a day or more keeps its
// whole hours ("26h05m"). Empty without a departure or with a negative stay.
std::string PermanenciaHistorico(TDateTime chegada, TDateTime saida);

// "Dom" ... "Sáb" of a date.
std::string DiaSemanaAbreviado(TDateTime dt);

// A vehicle visit's arrival or departure: "Dom 10/05 08h05m09s"; empty for none.
std::string MomentoVisitaVeiculo(TDateTime dt);
// A reference-history arrival or departure: "05/03 -> 14h07m"; empty for none.
std::string MomentoHistorico(TDateTime dt);
// An alarm among the visits: "* * " and its text in capitals, with " (Vel=45 km/h)" above 0.
std::string NomeAlarmeVisita(const std::string& descricao, int velocidade);
// A reference-history alarm line: "- Porta : 05/03 ->14h07m", with " (Vel=45 km/h)" above 0.
std::string AlarmeHistorico(const std::string& descricao, TDateTime dt, int velocidade);

// The text's first `largura` characters (UTF-8, whole characters): the local tables' widths.
std::string Cortado(const std::string& texto, size_t largura);

// A text cut to `largura` characters (UTF-8, whole characters) followed by " ... " when it was
// longer; the vehicle visits' addresses print 85.
std::string Reticencias(const std::string& texto, size_t largura);

}  // namespace cliente::visitas
