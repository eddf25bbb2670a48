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
                     const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando, std::string& motivo,
                     bool conferirSerie = true);

namespace sql::comandos_servicos {

// A pendency's priority.
inline constexpr const char* AlterarPrioridadePendencia =
    "UPDATE COMANDOS_DISPOSITIVOS SET PRIORIDADE = :PRIORIDADE WHERE CODIGO = :CODIGOPENDENCIA";
// The device is in a batch, a connected tracker of a registered technology (its current vehicle
// link is not required).
inline constexpr const char* VerificarTiposDispositivos =
    "SELECT FIRST 1 D.CODIGO FROM DISPOSITIVOS D "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' "
    "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
    "LEFT JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' "
    "WHERE D.CODIGO = :CODIGO AND D.CODIGOLOTE IS NOT NULL AND D.CONECTADO = 'T'";
// Some alarm configuration uses the event.
inline constexpr const char* VerificarEventos =
    "SELECT FIRST 1 CODIGO FROM ALARMES_EVENTOS WHERE CODIGOEVENTO = :CODIGO";
// The highest technology code.
inline constexpr const char* TotalTecnologiasCadastradas = "SELECT MAX(CODIGO) AS TOTAL FROM TECNOLOGIAS";

}  // namespace sql::comandos_servicos

}  // namespace dbclient
