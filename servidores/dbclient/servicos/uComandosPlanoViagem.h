#pragma once
// The statements of the database service's device-command, sector and configuration-group
// operations and of the travel-plan service, kept in one place, and the check every command a
// client sends passes before it is written.
#include <cstdint>
#include <string>

#include "contrato/TipoGeoReferenciamento_Intf.h"

namespace remoto {
class Sessao;
}

namespace dbclient {

class TdmPrincipal;

// The session holds the vehicle: the operation loader gave it the vehicle ("CODIGOVEICULO_"
// value) and it still has it.
bool SessaoDetemVeiculo(const remoto::Sessao& sessao, int32_t codigoVeiculo);

// A command a client sends is accepted only when its device is installed in a vehicle the
// session holds, its serial number and identifiers are that device's and command's (they are
// what reaches the unit and picks its device server), and the user's level may send that
// command in one of the vehicle's operations: the operation loader's lists, so the check costs
// no database round trip. `motivo` tells why a command is refused.
bool ComandoAdmitido(TdmPrincipal& dm, const remoto::Sessao& sessao,
                     const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando, std::string& motivo);

}  // namespace dbclient
