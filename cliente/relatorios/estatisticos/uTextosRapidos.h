#pragma once
// The few number and time pictures the statistics tables write on every cell, written digit by
// digit: the general picture worked through snprintf and a heap text per piece, a sixth of the
// shaping of a large answer. Each gives exactly the text plataforma::FormatFloat and
// FormatDateTime give for its picture (the same 15 significant digits, a half rounded away from
// zero, the same milliseconds rounding); a value outside what the short path covers (not finite,
// beyond 15 integer digits) goes through those routines.
#include <string>
#include <string_view>

#include "plataforma/base/datahora.h"

namespace cliente::textos {

// FormatFloat of "#…#0" (`milhares`: "###,###,##0"), followed by "." and `casas` zeros when
// `casas` > 0, then `sufixo` as it stands: "##0.0 Km/h" is (v, 1, false, " Km/h").
std::string Numero(double v, int casas, bool milhares = false, std::string_view sufixo = {});
// FormatFloat of "" (the general form), then `sufixo`.
std::string Geral(double v, std::string_view sufixo = {});
// FormatDateTime of "hh:nn:ss" (`semSegundos` "hh:nn"), appended to `r`.
void Hora(std::string& r, TDateTime v, bool semSegundos = false);

}  // namespace cliente::textos
