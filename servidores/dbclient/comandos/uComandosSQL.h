#pragma once
// The statements of the command road, under the names its routines know them by. Every outside
// value is a bound parameter; times come from the program's clock (the configured zone), never
// from the database server's own.
namespace dbclient::sql {

// The next command code.
inline constexpr const char* Comandos_GetCodigoComandoDispositivo =
    "SELECT NEXT VALUE FOR GEN_COMANDOS_DISPOSITIVOS AS CODIGO FROM RDB$DATABASE";

// One pending command.
inline constexpr const char* Comandos_InserirPendencias =
    "INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, DESCRICAO, CODIGODISPOSITIVO, CODIGOUSUARIO, CODIGOCOMANDO, "
    "CODIGOPLANO, STATUS, PARAMETROS, IDENTIFICADOR_DISPOSITIVO, IDENTIFICADOR_COMANDO, IDENTIFICADOR_TECNOLOGIA, "
    "RESPOSTACOMANDO, PACOTES_RECEBIDOS, DATAHORA_PEDIDO) VALUES (:CODIGO, :DESCRICAO, :CODIGODISPOSITIVO, "
    ":CODIGOUSUARIO, :CODIGOCOMANDO, :CODIGOPLANO, :STATUS, :PARAMETROS, :IDENTIFICADOR_DISPOSITIVO, "
    ":IDENTIFICADOR_COMANDO, :IDENTIFICADOR_TECNOLOGIA, :RESPOSTACOMANDO, :PACOTES_RECEBIDOS, :DATAHORA_PEDIDO)";

// The travel-plan or macro payload of a command.
inline constexpr const char* Comandos_InserirPendenciasCMD =
    "INSERT INTO COMANDOS_PLANOVIAGEM (CODIGOCOMANDODISPOSITIVO, PARAMETROS) VALUES (:CODIGO, :PARAMETROS_PV)";

// The tracking unit of a vehicle.
inline constexpr const char* TempoReal_IdentificarVeiculo =
    "SELECT D.CODIGO AS CODIGODISPOSITIVO, D.NUMERO_SERIE FROM VEICULOS V "
    "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOVEICULO = V.CODIGO AND VD.REMOVIDO = 'F' AND VD.CODIGOAVLS = 0 "
    "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
    "WHERE V.CODIGO = :CODIGO_VEICULO AND V.APAGADO = 'F'";

// A real-time command of that kind already open for the unit.
inline constexpr const char* TempoReal_ExisteComando =
    "SELECT FIRST 1 CODIGO FROM COMANDOS_DISPOSITIVOS WHERE RESPOSTACOMANDO = :RESPOSTACOMANDO "
    "AND CODIGODISPOSITIVO = :CODIGODISPOSITIVO AND STATUS IN ('P', 'C', 'E')";

// The catalogue's command of a response type for a technology.
inline constexpr const char* TempoReal_Timeoutcomando =
    "SELECT DC.CODIGO, DC.IDENTIFICADOR, DC.TIMEOUT_RECONEXAO FROM DISPOSITIVOS_COMANDOS DC "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DC.CODIGOTIPODISPOSITIVO AND TD.APAGADO = 'F' "
    "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA AND T.APAGADO = 'F' "
    "WHERE DC.APAGADO = 'F' AND COALESCE(DC.INATIVO, 'F') = 'F' AND DC.RESPOSTACOMANDO = :RESPOSTACOMANDO "
    "AND T.IDENTIFICADOR = :TECNOLOGIA ORDER BY DC.CODIGO";

// The parameters of a catalogue command, in their order.
inline constexpr const char* TempoReal_Parametroscomando =
    "SELECT ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, VALORFIXO FROM DISPOSITIVOS_COMANDOS_PARAM "
    "WHERE CODIGODISPOSITIVOCOMANDO = :CODIGO AND APAGADO = 'F' AND COALESCE(INATIVO, 'F') = 'F' ORDER BY POSICAO";

// The stop of real-time tracking of a technology.
inline constexpr const char* Comandos_GetCodigoComando =
    "SELECT DC.CODIGO, DC.IDENTIFICADOR, DC.TIMEOUT_RECONEXAO FROM DISPOSITIVOS_COMANDOS DC "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DC.CODIGOTIPODISPOSITIVO AND TD.APAGADO = 'F' "
    "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA AND T.APAGADO = 'F' "
    "WHERE DC.APAGADO = 'F' AND COALESCE(DC.INATIVO, 'F') = 'F' AND DC.RESPOSTACOMANDO = 'TTR' "
    "AND T.IDENTIFICADOR = :TECNOLOGIA ORDER BY DC.CODIGO";
inline constexpr const char* Comandos_GetParametrosComando = TempoReal_Parametroscomando;

// The open commands of the last two days, oldest first. A command filed under a peripheral (a
// keypad) goes out through the tunnel link of the unit that carries its frames, so it names that
// unit (the peripheral's link to the vehicle, CODIGOAVLS): the serial and code of the unit, the
// device's own when it is no carried peripheral.
inline constexpr const char* Comandos_Inicializar =
    "SELECT C.CODIGO, C.IDENTIFICADOR_COMANDO, C.DESCRICAO, C.IDENTIFICADOR_DISPOSITIVO, C.IDENTIFICADOR_TECNOLOGIA, "
    "C.CODIGOUSUARIO, C.PARAMETROS, C.CODIGODISPOSITIVO, C.DATAHORA_TIMEOUT, C.RESPOSTACOMANDO, C.STATUS, "
    "COALESCE(U.NUMERO_SERIE, D.NUMERO_SERIE) AS NUMERO_SERIE, COALESCE(U.CODIGO, C.CODIGODISPOSITIVO) AS CODIGOAVL, "
    "P.PARAMETROS AS INFORMACAO_ADICIONAL FROM COMANDOS_DISPOSITIVOS C "
    "JOIN DISPOSITIVOS D ON D.CODIGO = C.CODIGODISPOSITIVO "
    "LEFT JOIN DISPOSITIVOS U ON U.CODIGO = (SELECT FIRST 1 VD.CODIGOAVLS FROM VEICULOS_DISPOSITIVOS VD "
    "WHERE VD.CODIGODISPOSITIVO = C.CODIGODISPOSITIVO AND COALESCE(VD.REMOVIDO, 'F') = 'F' AND VD.CODIGOAVLS > 0 "
    "AND (C.CODIGOVEICULO IS NULL OR VD.CODIGOVEICULO = C.CODIGOVEICULO) ORDER BY VD.CODIGO DESC) "
    "LEFT JOIN COMANDOS_PLANOVIAGEM P ON P.CODIGOCOMANDODISPOSITIVO = C.CODIGO "
    "WHERE C.DATAHORA_PEDIDO >= :DESDE AND C.STATUS NOT IN ('X', 'F') ORDER BY C.DATAHORA_PEDIDO, C.CODIGO";

// Old open commands end as cancelled.
inline constexpr const char* Comandos_FinalizarAntigos =
    "UPDATE COMANDOS_DISPOSITIVOS SET STATUS = 'F', RESULTADO = 'C' WHERE DATAHORA_PEDIDO >= :INICIO "
    "AND DATAHORA_PEDIDO < :FIM AND STATUS NOT IN ('X', 'F')";

inline constexpr const char* FinalizarPendencias =
    "UPDATE COMANDOS_DISPOSITIVOS SET STATUS_CLIENTE = 'O', STATUS = 'F' WHERE CODIGO = :CODIGO";

inline constexpr const char* FinalizarPendenciasJustificativa =
    "UPDATE COMANDOS_DISPOSITIVOS SET STATUS_CLIENTE = 'O', STATUS = 'F', MENSAGEM = :DESCRICAO WHERE CODIGO = :CODIGO";

}  // namespace dbclient::sql
