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

namespace dbclient::sql::programacao {

// "Envio_CG.InserirPendencia": a command a dispatcher programs, pending under the session's user.
inline constexpr const char* InserirPendencia =
    "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, DESCRICAO, CODIGODISPOSITIVO, CODIGOUSUARIO, CODIGOCOMANDO, "
    "DATAHORA_PEDIDO, STATUS, PARAMETROS, IDENTIFICADOR_DISPOSITIVO, IDENTIFICADOR_COMANDO, IDENTIFICADOR_TECNOLOGIA, "
    "RESPOSTACOMANDO) VALUES (:CODIGO, :DESCRICAO, :CODIGODISPOSITIVO, :CODIGOUSUARIO, :CODIGOCOMANDO, "
    ":DATAHORA_PEDIDO, 'P', :PARAMETROS, :IDENTIFICADOR_DISPOSITIVO, :IDENTIFICADOR_COMANDO, "
    ":IDENTIFICADOR_TECNOLOGIA, 'AEV')";

// "Envio_CG.InserirPendenciaCMD"
inline constexpr const char* InserirPendenciaCMD =
    "INSERT INTO COMANDOS_PLANOVIAGEM (CODIGOCOMANDODISPOSITIVO, PARAMETROS) VALUES (:CODIGO, :PARAMETROS_PV)";

// The vehicle a device is installed in.
inline constexpr const char* VeiculoDoDispositivo =
    "SELECT FIRST 1 VD.CODIGOVEICULO FROM VEICULOS_DISPOSITIVOS VD WHERE VD.CODIGODISPOSITIVO = :CODIGODISPOSITIVO "
    "AND VD.REMOVIDO = 'F' ORDER BY VD.CODIGO DESC";

// "OperacaoPrimaria.ListarVeiculos": vehicles whose primary operation is an entry of the
// operation and whose macro set differs from the new one, with their linked units.
inline constexpr const char* ListarVeiculos =
    "SELECT DISTINCT GV.CODIGOVEICULO, D.NUMERO_SERIE FROM GRUPOSCONTROLE_VEICULOS GV "
    "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = GV.CODIGOOPERACAOPRIMARIA "
    "AND OT.CODIGOOPERACOES = :CODIGOOPERACAOPRIMARIA "
    "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOVEICULO = GV.CODIGOVEICULO "
    "AND VD.CODIGODISPOSITIVO = GV.CODIGODISPOSITIVO AND VD.REMOVIDO = 'F' "
    "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO "
    "WHERE GV.CODIGOMACRO IS DISTINCT FROM :CODIGOMACRO";

// The operation belongs to the caller's company (DaEmpresa).
inline constexpr const char* OperacaoDaEmpresa =
    "SELECT 1 FROM OPERACOES WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :CODIGOEMPRESA";

// The control group belongs to the caller's company (DaEmpresa).
inline constexpr const char* GrupoControleDaEmpresa =
    "SELECT 1 FROM GRUPOSCONTROLE WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :CODIGOEMPRESA";

}  // namespace dbclient::sql::programacao
