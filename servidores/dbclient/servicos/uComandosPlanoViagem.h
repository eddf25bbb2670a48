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
namespace plataforma::bd {
class TTransacao;
}

namespace dbclient {

namespace sql::comandos_servicos {

// The device as a command must name it, with the vehicles it is installed in and, per vehicle,
// the command's identifier when the command is of the device's type and a user of level
// :NIVEL or lower in rank (the higher the number, the fewer the rights) may use it in one of the
// vehicle's live operations: the same rule the operation loader applies to the client's lists.
inline constexpr const char* VerificarComando =
    "SELECT VD.CODIGOVEICULO, D.NUMERO_SERIE, TD.IDENTIFICADOR AS ID_DISPOSITIVO, T.IDENTIFICADOR AS ID_TECNOLOGIA, "
    "(SELECT FIRST 1 DC.IDENTIFICADOR FROM DISPOSITIVOS_COMANDOS DC WHERE DC.CODIGO = :CODIGOCOMANDO "
    "AND DC.CODIGOTIPODISPOSITIVO = D.CODIGOTIPODISPOSITIVO AND COALESCE(DC.APAGADO, 'F') = 'F' "
    "AND EXISTS (SELECT 1 FROM TIPOSUSUARIOS_COMANDOS TC "
    "JOIN TIPOS_USUARIOS TU ON TU.CODIGO = TC.CODIGOTIPOUSUARIO "
    "JOIN GRUPOSCONTROLE_VEICULOS GV ON GV.CODIGOOPERACOES = TC.CODIGOOPERACOES "
    "JOIN GRUPOSCONTROLE G ON G.CODIGO = GV.CODIGOGRUPOCONTROLE AND G.APAGADO = 'F' "
    "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = GV.CODIGOOPERACOES "
    "JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES AND O.APAGADO = 'F' "
    "WHERE TC.CODIGODISPOSITIVOCOMANDO = DC.CODIGO AND GV.CODIGOVEICULO = VD.CODIGOVEICULO "
    "AND TU.NIVEL_ACESSO >= :NIVEL)) AS ID_COMANDO "
    "FROM DISPOSITIVOS D "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO "
    "LEFT JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
    "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' "
    "WHERE D.CODIGO = :CODIGODISPOSITIVO AND D.APAGADO = 'F' ORDER BY VD.CODIGOVEICULO";

}  // namespace sql::comandos_servicos

// The session holds the vehicle: the operation loader gave it the vehicle ("CODIGOVEICULO_"
// value) and it still has it.
bool SessaoDetemVeiculo(const remoto::Sessao& sessao, int32_t codigoVeiculo);

// A command a client sends is accepted only when its device is installed in a vehicle the
// session holds, its serial number and identifiers are that device's and command's (they are
// what reaches the unit and picks its device server), and the user's level may send that
// command in one of the vehicle's operations. `motivo` tells why a command is refused.
bool ComandoAdmitido(plataforma::bd::TTransacao& t, const remoto::Sessao& sessao,
                     const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando, std::string& motivo);

}  // namespace dbclient
