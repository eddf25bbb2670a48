#pragma once
// The application server's own statements, kept here under the names its routines know them by.
// Every outside value is a bound parameter.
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
