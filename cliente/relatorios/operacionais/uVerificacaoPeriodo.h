#pragma once
// The period checks the stops and idleness windows share, in their order, each with its message
// and the field the window focuses (both name their fields alike): the day form ("No dia de") and
// the range form ("No período de").
#include <string>

#include "plataforma/base/datahora.h"

namespace cliente::periodos {

struct TPeriodoVerificado {
  std::string Mensagem;  // empty: every check passed
  std::string Campo;
  TDateTime Inicio = 0, Fim = 0;
};

// The day, the start hour, the end hour and, when refused, equal hours; the end on the next day
// when the start hour is later.
TPeriodoVerificado VerificarDia(const std::string& dia, const std::string& horaInicio, const std::string& horaFim,
                                bool recusarHorasIguais);

// The start date and time, the end date and time, a start date after the end date, equal times
// (whatever the dates) when refused, and a later start time on the same date.
TPeriodoVerificado VerificarFaixa(const std::string& dataInicial, const std::string& horaInicial,
                                  const std::string& dataFinal, const std::string& horaFinal, bool recusarHorasIguais);

}  // namespace cliente::periodos
