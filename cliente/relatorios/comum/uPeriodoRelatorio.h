#pragma once
// The period rules every report window shares, apart from its widgets so that each rule can be
// checked alone: hour texts "hh:nn" (no seconds: "23:59" is 23:59:00), the day form with a visit
// period that may cross midnight, the date range form, the adjustment that keeps an end after its
// start, and the hour groups of 0-23 / 0-24 where an end hour of 24 is hour 0 of the next day.
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/base/datahora.h"
#include "plataforma/base/formatos.h"

namespace cliente::relatorios {

struct TPeriodo {
  TDateTime Inicio = 0;
  TDateTime Fim = 0;
};

// "hh:nn" (or "hh:nn:ss") without blanks, as a time of day; nothing for any other text.
std::optional<TDateTime> LerHora(std::string_view texto);
// "dd/mm/yyyy" without blanks, as a day; nothing for any other text.
std::optional<TDateTime> LerData(std::string_view texto);
// "hh:nn" of a time of day (whole days dropped).
std::string TextoHora(TDateTime hora);

// "No dia de": the day at the start hour up to the same day at the end hour, or to the next day
// when the end hour text is below the start hour text (a visit period across midnight).
TPeriodo PeriodoNoDia(TDateTime dia, std::string_view horaInicio, std::string_view horaFim);
// "No período de": each date at its hour.
TPeriodo PeriodoDatas(TDateTime dataInicial, std::string_view horaInicial, TDateTime dataFinal,
                      std::string_view horaFinal);

// The hour plus one hour, as a time of day ("23:30" gives "00:30").
std::string MaisUmaHora(std::string_view hora);
// The end hour after a valid date or hour was typed: the start hour plus one hour when the start
// hour text is not below the end hour's (in the range form only when both dates are one day);
// nothing when the end stays.
std::optional<std::string> AcertarHoraFimNoDia(std::string_view horaInicio, std::string_view horaFim);
std::optional<std::string> AcertarHoraFimDatas(TDateTime dataInicial, TDateTime dataFinal, std::string_view horaInicial,
                                               std::string_view horaFinal);

// The hours of a visit period: its start's time of day and that of start + duration (days).
std::pair<std::string, std::string> HorasPeriodoVisita(TDateTime inicio, double duracao);

// The hour groups (start 0-23, end 0-24).
struct THoras {
  TDateTime DataInicial = 0;
  TDateTime DataFinal = 0;
  int HoraInicial = 0;
  int HoraFinal = 0;
};
// start = date + start hour; end = date + end hour, 24 being hour 0 of the next day.
TPeriodo PeriodoHoras(const THoras& h);
// The end as printed: the end date and " 24:00" for hour 24, else the date and "hh:00".
std::string TextoFimHoras(const THoras& h, const plataforma::ConfiguracaoFormatos& f = plataforma::FormatosPadrao());
// Same start and end day: an end hour not above the start becomes start + 1 (end edited), a start
// hour not below the end becomes end - 1 (start edited).
void AcertarHorasPorFim(THoras& h);
void AcertarHorasPorInicio(THoras& h);
// A start date past the end date takes the end along, an end date before the start the start.
void AcertarDatasPorInicio(THoras& h);
void AcertarDatasPorFim(THoras& h);

}  // namespace cliente::relatorios
