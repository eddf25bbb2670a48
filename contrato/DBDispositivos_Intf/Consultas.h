#pragma once
// Lookups of the device-contract lists by their key fields, through the arrays' search by
// field name.
#include <string_view>

#include "contrato/DBDispositivos_Intf.h"

namespace DBDispositivos_Intf {

// The record of a unit by its serial number (exact text), or nullptr.
TVeiculoBaixaHistorico* LocalizarVeiculo(ListaVeiculoBaixaHistorico& lista, std::string_view numeroSerie);

// The list of units to ignore holds each serial number once and only the serial number:
// answers true when the number was entered, false when it was already there.
bool AdicionarIgnorado(ListaVeiculoCRC& lista, std::string_view numeroSerie);

}  // namespace DBDispositivos_Intf
