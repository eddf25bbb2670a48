#pragma once
// The driver-list commands of the RFID and Mifare readers: the whole list ("ELR", followed by a
// closing command with the list's checksum and batch number), the cards added and removed
// ("ALR"), and the clearing request ("ZLR"), for which nothing is built.
#include <cstdint>
#include <string>
#include <vector>

#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

void RegistrarComandosMotoristas(TProcessarEnvioComandos& w);

// Most cards a reader's list holds.
inline constexpr size_t kMaximoCartoes = 800;

// The items of a comma text: a comma or a blank ends an item, double quotes group one.
std::vector<std::string> LerTextoVirgulas(const std::string& texto);
// A card code read as bytes (each pair of hexadecimal digits one byte; an odd last digit is
// ignored), big-endian, as a signed 64-bit value; `soma` gets the sum of the bytes. A character
// that is not a hexadecimal digit raises EConvertError.
int64_t ValorCartao(const std::string& codigo, int64_t* soma = nullptr);

}  // namespace dbd
