#pragma once
// The application server's own statements, kept here under the names its routines know them by.
// Every outside value is a bound parameter.
namespace dbclient::sql {

// Closes a session's access row: the row of that user and login time still without a logout.
inline constexpr const char* Inserir_Logout_Usuarios =
    "UPDATE USUARIOS_ACESSO SET DATAHORA_LOGOUT = :DATAHORA_LOGOUT "
    "WHERE CODIGO_USUARIO = :CODIGO_USUARIO AND DATAHORA_LOGIN = :DATAHORA_LOGIN AND DATAHORA_LOGOUT IS NULL";

}  // namespace dbclient::sql
