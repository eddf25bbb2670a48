#pragma once
// The configuration-group command ("ECG"): every configuration value of a unit's type with the
// vehicle's and its group's overrides, the vehicle's speed and engine-speed ranges, speed factor
// or plate, the new checksum and the vehicle's alarm patterns, as one "AEV" command.
#include <cstdint>
#include <string>

#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

void RegistrarComandoCG(TProcessarEnvioComandos& w);

// The alarm-pattern text of a vehicle's unit: "TotalAlarmes=" and the events that raise an
// alarm, then "TotalAlarmes=" and the report and status events that do not; every line ended by
// a carriage return. Empty when the vehicle watches no event of that type.
std::string MontaComandoPadraoAlarmes(TConstrucaoComando& c, int32_t codigoVeiculo, int32_t codigoDispositivo,
                                      const std::string& identificadorTipoDispositivo);

}  // namespace dbd
