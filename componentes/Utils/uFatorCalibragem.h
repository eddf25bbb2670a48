#pragma once
// A vehicle's odometer calibration factor as the store reads it: the text of its active value of
// the "$51" configuration item (pulses per kilometre times 256). Shared with the log reprocessor,
// which rebuilds the macros and alarms the store lost and must convert their odometers alike.
#include <optional>
#include <string>
#include <string_view>

namespace dbd {

// A select-list subquery giving that text, or NULL when the vehicle has none (the newest active
// value when it has several). `veiculo` is the outer query's column holding the vehicle's code;
// `tipoDispositivo`, when given, its column holding the unit's type, whose item alone then counts.
std::string SqlValorFatorCalibragem(std::string_view veiculo, std::string_view tipoDispositivo = {});

// Pulses per kilometre from that text, kept to the thousandth the column's values are written
// with; 0 (no factor) for a NULL, empty or non-numeric text, which leaves the odometer
// unconverted instead of failing the vehicle's load.
double FatorCalibragem(std::string_view valor);

// A decimal number written as text ("," or "." before the decimals, blanks around it); none for
// anything else.
std::optional<double> Decimal(std::string_view texto);

}  // namespace dbd
