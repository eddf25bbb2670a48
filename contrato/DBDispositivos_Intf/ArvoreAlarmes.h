#pragma once
// Interpretation of the dynamic values of version-2 events through the tree technology ->
// device type -> event -> parameters. The i-th parameter of an event applies to the i-th
// dynamic value, so the values must keep their places (empty ones included).
#include <string>
#include <string_view>

#include "contrato/DBDispositivos_Intf.h"

namespace DBDispositivos_Intf {

// The event node for technology, device type and event number (the number written as decimal
// text), or nullptr when any level is missing. The first match of each level wins.
TAlarmesEventos* LocalizarEventoAlarme(ListaAlarmesTecnologia& arvore, std::string_view tecnologia,
                                       std::string_view dispositivo, int evento);

// Scales the event's dynamic values in place and answers the event's validation time (0 when no
// parameter holds it). The decimal separator is the one of the system's number settings, given
// by the caller so the result never depends on the process locale.
int AplicarParametrosAlarme(ListaAlarmesTecnologia& arvore, std::string_view tecnologia, std::string_view dispositivo,
                            TAlarmesV2& alarme, char separadorDecimal);

// Whole-text real number with the given decimal separator (blanks around it allowed, optional
// sign and exponent, no thousands separators); false when the text is not one.
bool LerReal(std::string_view texto, char separadorDecimal, double& valor);

// Two decimals with the given separator ("%03.2f": never shorter than three characters).
std::string FormatarDuasCasas(double valor, char separadorDecimal);

}  // namespace DBDispositivos_Intf
