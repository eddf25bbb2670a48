#pragma once
// The device command kinds of the store's command builder: downloads of missing data (alarms,
// statistics, RFID, Mifare, passenger counter), macro commands, the mobile calibrations and the
// odometer calibration. RegistrarComandos registers every kind of the program on a builder.
#include <cstdint>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"
#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

// Registers on `w` every kind this program builds.
void RegistrarComandos(TProcessarEnvioComandos& w);

// The template-road kinds ("BAL", "BEST", "MC1", "MC2", "TDI", "BRF", "BMF", "BCP", "CIM", "COM").
void RegistrarComandosModelo(TProcessarEnvioComandos& w);

// "dd/mm/yyyy hh:nn:ss".
std::string DataHoraComando(TDateTime dt);

// The two ways command texts join their lines: every line ended by a carriage return, or one
// carriage return between lines and none after the last.
std::string JuntarTerminado(const std::vector<std::string>& linhas);
std::string JuntarSeparado(const std::vector<std::string>& linhas);
// The five parameter lines of a template row (ESCALA, ARREDONDAMENTO, TAMANHOBYTES as an integer,
// TIPO_CAMPO, VALOR) appended to `linhas`; `total` counts the rows.
void LinhasParametrosComando(plataforma::bd::TComando& q, std::vector<std::string>& linhas, int& total);
// A decimal integer (blanks around allowed); EConvertError otherwise.
int64_t LerInteiro(const std::string& texto);

}  // namespace dbd
