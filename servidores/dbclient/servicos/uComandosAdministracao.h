#pragma once
// Statements of the database service's administration operations.

namespace dbclient::sql::administracao {

// The companies an administrator reaches: his own and those it manages.
inline constexpr const char* EmpresasAlcancadas =
    "SELECT CODIGO FROM EMPRESAS WHERE CODIGO = :CODIGOEMPRESA OR CODIGOINSTANCIA = :CODIGOEMPRESA";

inline constexpr const char* EmpresaUsuario = "SELECT CODIGOEMPRESA FROM USUARIOS WHERE CODIGO = :CODIGOUSUARIO";

inline constexpr const char* EmpresaPorApelido =
    "SELECT FIRST 1 CODIGO FROM EMPRESAS WHERE APELIDO = :APELIDOEMPRESA AND APAGADO = 'F' ORDER BY CODIGO";

// "Empresas.InserirPermissoesAdministrador"
inline constexpr const char* InserirPermissoesAdministrador =
    "EXECUTE PROCEDURE SP_PERMISSOES_ADMINISTRADOR(:APELIDOEMPRESA)";

}  // namespace dbclient::sql::administracao
