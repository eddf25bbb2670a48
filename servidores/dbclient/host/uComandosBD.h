#pragma once
// The application server's own statements, kept here under the names its routines know them by.
// Every outside value is a bound parameter.
// The command road's statements live beside it and are reached from here too, so every
// statement of the program can be found from this one header.
#include "servidores/dbclient/comandos/uComandosSQL.h"

namespace dbclient::sql {

// Closes a session's access row: the row of that user and login time still without a logout.
inline constexpr const char* Inserir_Logout_Usuarios =
    "UPDATE USUARIOS_ACESSO SET DATAHORA_LOGOUT = :DATAHORA_LOGOUT "
    "WHERE CODIGO_USUARIO = :CODIGO_USUARIO AND DATAHORA_LOGIN = :DATAHORA_LOGIN AND DATAHORA_LOGOUT IS NULL";

}  // namespace dbclient::sql

namespace dbclient::sql {

// Hands back the alarms a user held in treatment.
inline constexpr const char* LiberarAlarmesUsuario =
    "UPDATE VEICULOS_ALARMES SET STATUS = 'P', CODIGOUSUARIO = NULL "
    "WHERE CODIGOUSUARIO = :CODIGOUSUARIO AND STATUS = 'T'";

// The logged-user cache's query: one user of a company, by the company's nickname and the user's
// name (both compared in upper case).
inline constexpr const char* UsuarioLogado =
    "SELECT U.CODIGO, U.NOME, E.DESCRICAO AS NOMEEMPRESA, U.SENHA, U.CODIGOEMPRESA, U.CODIGOTIPOUSUARIO, "
    "TU.DESCRICAO AS TIPO_USUARIO, U.APAGADO, E.APELIDO, TU.NIVEL_ACESSO, E.ALARMENIVELALTO, E.ALARMENIVELMEDIO, "
    "E.ALARMENIVELBAIXO, E.CHAVEGOOGLE, E.USAR_DATASUL, U.USUARIO_DATASUL, U.SENHA_DATASUL, U.VISUALIZA_MSG_SETORES "
    "FROM EMPRESAS E JOIN USUARIOS U ON U.CODIGOEMPRESA = E.CODIGO "
    "JOIN TIPOS_USUARIOS TU ON TU.CODIGO = U.CODIGOTIPOUSUARIO "
    "WHERE U.APAGADO = 'F' AND E.APAGADO = 'F' AND UPPER(E.APELIDO) = :APELIDO AND UPPER(U.NOME) = :NOME";

}  // namespace dbclient::sql

namespace dbclient::sql {

// ---- Primary operation and macro of a vehicle's control-group rows ----

// Every row of the vehicle whose macro differs from the new one (a null macro differs too).
inline constexpr const char* OperacaoPrimaria_UpdateMacro =
    "UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOMACRO = :CODIGOMACRO "
    "WHERE CODIGOVEICULO = :CODIGOVEICULO AND CODIGOMACRO IS DISTINCT FROM :CODIGOMACRO_NOVO";

// The vehicle's control-group rows whose unit is still linked to it.
inline constexpr const char* GruposControle_VeiculoEmGruposdeControle =
    "SELECT GV.CODIGO, GV.CODIGOGRUPOCONTROLE, GV.CODIGOVEICULO, GV.CODIGOOPERACOES, GV.CODIGOOPERACAOPRIMARIA, "
    "GV.DATAHORA_INI_OPERACAOPRIMARIA FROM GRUPOSCONTROLE_VEICULOS GV "
    "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOVEICULO = GV.CODIGOVEICULO AND VD.CODIGODISPOSITIVO = GV.CODIGODISPOSITIVO "
    "AND VD.REMOVIDO = 'F' WHERE GV.CODIGOVEICULO = :CODIGOVEICULO";

// The old primary operation's period.
inline constexpr const char* OperacaoPrimariaHistorico_Insert =
    "INSERT INTO GRUPOSCONTROLE_VEICULOS_HIST_OP (CODIGO, CODIGOVEICULO, CODIGOOPERACAO, DATAHORA_INI, DATAHORA_FIM) "
    "VALUES (NEXT VALUE FOR GEN_GRUPOSCONTROLE_VEICULOS_HIS, :CODIGOVEICULO, :CODIGOOPERACAO, :DATAHORA_INI, "
    ":DATAHORA_FIM)";

// Every row of the vehicle gets the new primary operation, its start and its macro (null: none).
inline constexpr const char* OperacaoPrimaria_Update =
    "UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOOPERACAOPRIMARIA = :CODIGOOPERACAOPRIMARIA, "
    "DATAHORA_INI_OPERACAOPRIMARIA = :DATAHORA_INI_OPERACAOPRIMARIA, CODIGOMACRO = :CODIGOMACRO "
    "WHERE CODIGOVEICULO = :CODIGOVEICULO";

// ---- Status requests ----

// The serial numbers of the tracking units linked to a vehicle.
inline constexpr const char* GruposControle_Veiculo =
    "SELECT DISTINCT D.NUMERO_SERIE FROM VEICULOS_DISPOSITIVOS VD JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO "
    "WHERE VD.CODIGOVEICULO = :CODIGOVEICULO AND VD.REMOVIDO = 'F' AND VD.CODIGOAVLS = 0";

// The serial numbers of a control group's units.
inline constexpr const char* GruposControle_VeiculosPertencentes =
    "SELECT D.NUMERO_SERIE FROM GRUPOSCONTROLE_VEICULOS GV JOIN DISPOSITIVOS D ON D.CODIGO = GV.CODIGODISPOSITIVO "
    "WHERE GV.CODIGOGRUPOCONTROLE = :CODIGOGRUPOCONTROLE";

// ---- Control-group CRCs ----

inline constexpr const char* CG_Geral_AlteraVeiculoCRC =
    "UPDATE VEICULOS_CG_CRC SET CRC = :CRC WHERE CODIGO_VEICULO = :CODIGO_VEICULO "
    "AND DISPOSITIVO_IDENTIFICADOR = :DISPOSITIVO_IDENTIFICADOR";

}  // namespace dbclient::sql
