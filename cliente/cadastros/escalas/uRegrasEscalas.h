#pragma once
// The rules of the roster screens that need no window: the month calendar of the programming
// dialog, the times it takes and the programming rows a driver's days give.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/base/datahora.h"

namespace cliente::escalas {

// "Janeiro" .. "Dezembro" for 1..12; "" otherwise.
std::string NomeMes(int mes);
int DiasNoMes(int ano, int mes);

// Where a day of the month stands on the calendar grid: week row (0 the first) and column
// (0 Sunday .. 6 Saturday); a new row after each Saturday.
struct CelulaCalendario {
  int Linha = 0;
  int Coluna = 0;
};
CelulaCalendario PosicaoDia(int ano, int mes, int dia);
// The week rows the month needs (four to six).
int LinhasCalendario(int ano, int mes);
// The day in a cell, 0 for an empty cell.
int DiaNaCelula(int ano, int mes, int linha, int coluna);

// A time "hh:mm" (hours 0-23, minutes 0-59) as a fraction of a day; nothing when not valid
// (blank, "25:00", letters).
std::optional<double> LerHorario(std::string_view texto);
// "hh:mm" of a fraction of a day.
std::string FormatarHorario(double fracao);

// The dialog's "Ok": the message that refuses it, or nothing.
std::optional<std::string> ConferirProgramacao(const std::set<int>& dias, std::string_view inicio,
                                               std::string_view duracao);
// Even / odd days of the month added to the selection.
void SelecionarPares(std::set<int>& dias, int ano, int mes, bool pares);

// One programming row per selected day: the day at the shift start, ending the duration later
// (the next day when it passes midnight).
std::vector<std::pair<TDateTime, TDateTime>> ProgramacaoDias(int ano, int mes, const std::set<int>& dias, double inicio,
                                                             double duracao);

// The month roster's save checks, in order: the year (a whole number), the month (1..12) and the
// description; the message of the first that fails, or nothing.
std::optional<std::string> ConferirEscala(std::string_view ano, int mes, std::string_view descricao);

}  // namespace cliente::escalas
