#pragma once
// Behaviour of the geo-reference types beyond their plain fields.
#include <cstdint>
#include <string>

#include "contrato/TipoGeoReferenciamento_Intf.h"

namespace TipoGeoReferenciamento_Intf {

// Key of a periodic position for its users: vehicle and unit in decimal, joined by "_".
std::string IdentificadorPeriodico(int32_t codigoVeiculo, int32_t codigoAVL);

// Splits the unit's odometer count in metres into whole kilometres (Hodometro) and the metres
// beyond them (HodometroSobra, 0 to 999). A negative count carries no odometer: both stay 0.
void PreencherHodometro(TPontoPeriodico& ponto, int64_t metros);

}  // namespace TipoGeoReferenciamento_Intf
