#pragma once
// The device command kinds of the store's command builder: downloads of missing data (alarms,
// statistics, RFID, Mifare, passenger counter), macro commands, the mobile calibrations and the
// odometer calibration. RegistrarComandos registers every kind of the program on a builder.
#include <string>

#include "plataforma/base/datahora.h"
#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

// Registers on `w` every kind this program builds.
void RegistrarComandos(TProcessarEnvioComandos& w);

// The template-road kinds ("BAL", "BEST", "MC1", "MC2", "TDI", "BRF", "BMF", "BCP", "CIM", "COM").
void RegistrarComandosModelo(TProcessarEnvioComandos& w);

// "dd/mm/yyyy hh:nn:ss".
std::string DataHoraComando(TDateTime dt);

}  // namespace dbd
