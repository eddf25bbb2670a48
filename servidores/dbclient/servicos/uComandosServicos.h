#pragma once
// The statements of the client services (login, database service, alarm service), under the
// names the services know them by. Every outside value is a bound parameter; company and user
// are always the caller's session's.
namespace dbclient::sql::servicos {

// ---- ServiceLogin ----

inline constexpr const char* Inserir_Login_Usuario =
    "INSERT INTO USUARIOS_ACESSO (CODIGO_USUARIO, DATAHORA_LOGIN, INFORMACOES_ACESSO) "
    "VALUES (:CODIGO_USUARIO, :DATAHORA_LOGIN, :INFORMACOES_ACESSO)";

// Whatever the row's logout time: the session's own logout stamps it.
inline constexpr const char* Inserir_Logout_Usuario =
    "UPDATE USUARIOS_ACESSO SET DATAHORA_LOGOUT = :DATAHORA_LOGOUT "
    "WHERE CODIGO_USUARIO = :CODIGO_USUARIO AND DATAHORA_LOGIN = :DATAHORA_LOGIN";

inline constexpr const char* Permissao_Insert =
    "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (:CODIGOTIPOUSUARIO, :CODIGOPERFIL)";

inline constexpr const char* Permissao_Delete =
    "DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = :CODIGOTIPOUSUARIO AND CODIGOPERFIL = :CODIGOPERFIL";

// A user type of the caller's company, not deleted (the permission edits reach no other company),
// or of any company for an administrator of the operating company (:TODAS = 1).
inline constexpr const char* TipoUsuarioDaEmpresa =
    "SELECT CODIGO FROM TIPOS_USUARIOS WHERE CODIGO = :CODIGOTIPOUSUARIO "
    "AND (CODIGOEMPRESA = :CODIGOEMPRESA OR :TODAS = 1) AND APAGADO = 'F'";

// The stored user behind a session re-creation: active, of that active company.
inline constexpr const char* ConfirmarUsuario =
    "SELECT U.CODIGOTIPOUSUARIO, COALESCE(TU.NIVEL_ACESSO, 0) AS NIVEL_ACESSO, E.DESCRICAO AS NOMEEMPRESA "
    "FROM USUARIOS U JOIN EMPRESAS E ON E.CODIGO = U.CODIGOEMPRESA "
    "LEFT JOIN TIPOS_USUARIOS TU ON TU.CODIGO = U.CODIGOTIPOUSUARIO "
    "WHERE U.CODIGO = :CODIGO AND U.CODIGOEMPRESA = :CODIGOEMPRESA AND U.APAGADO = 'F' AND E.APAGADO = 'F'";

// ---- ServidorDB: device batches, control groups, user operations, layouts, plans ----

inline constexpr const char* Lotes_TotalDispositivosInstalados =
    "SELECT COUNT(*) AS TOTAL FROM DISPOSITIVOS D "
    "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' "
    "WHERE D.CODIGOLOTE = :CODIGOLOTE";

inline constexpr const char* Lotes_RemoverDispositivosVeiculos =
    "UPDATE VEICULOS_DISPOSITIVOS SET REMOVIDO = 'T' WHERE REMOVIDO = 'F' "
    "AND CODIGODISPOSITIVO IN (SELECT CODIGO FROM DISPOSITIVOS WHERE CODIGOLOTE = :CODIGOLOTE)";

// The batch, and a device's batch, are the session's company's.
inline constexpr const char* Lotes_DaEmpresa =
    "SELECT CODIGO FROM LOTES WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :CODIGOEMPRESA";
inline constexpr const char* Lotes_DispositivoDaEmpresa =
    "SELECT D.CODIGO FROM DISPOSITIVOS D JOIN LOTES L ON L.CODIGO = D.CODIGOLOTE "
    "WHERE D.CODIGO = :CODIGO AND L.CODIGOEMPRESA = :CODIGOEMPRESA";
inline constexpr const char* Lotes_GruposControle_Veiculos_Delete =
    "DELETE FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGODISPOSITIVO = :CODIGODISPOSITIVO";

// A new key for a link between a user and a control group.
inline constexpr const char* getCodigoUsuariosGruposControle =
    "SELECT GEN_ID(GEN_USUARIOS_GRUPOSCONTROLE, 1) AS NovoCodigo FROM RDB$DATABASE";

inline constexpr const char* RastreamentoGeral_OperacoesUsuario =
    "SELECT DISTINCT OT.CODIGOOPERACOES FROM USUARIOS_GRUPOSCONTROLE UG "
    "JOIN GRUPOSCONTROLE GC ON GC.CODIGO = UG.CODIGOGRUPOCONTROLE AND GC.APAGADO = 'F' "
    "JOIN GRUPOSCONTROLE_VEICULOS GCV ON GCV.CODIGOGRUPOCONTROLE = GC.CODIGO "
    "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = GCV.CODIGOOPERACOES "
    "JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES AND O.APAGADO = 'F' "
    "WHERE UG.CODIGOUSUARIO = :CODIGOUSUARIO ORDER BY OT.CODIGOOPERACOES";

inline constexpr const char* RastreamentoGeral_GruposControle =
    "SELECT CODIGO, DESCRICAO FROM GRUPOSCONTROLE WHERE CODIGOEMPRESA = :CODIGOEMPRESA AND APAGADO = 'F' "
    "ORDER BY DESCRICAO";

// A browse layout of a user and screen: the row updated, or inserted when there is none, in one
// statement matching the key on (user, screen).
inline constexpr const char* Norvale_Gravar_Usuarios_Formularios =
    "MERGE INTO USUARIOS_FORMULARIOS F USING RDB$DATABASE ON F.CODIGO_USUARIO = :CODIGO_USUARIO AND "
    "F.NOME_FORMULARIO = :NOME_FORMULARIO "
    "WHEN MATCHED THEN UPDATE SET DESCRICAO_CAMPOS = :DESCRICAO_CAMPOS, TAMANHO_CAMPOS = :TAMANHO_CAMPOS "
    "WHEN NOT MATCHED THEN INSERT (CODIGO, CODIGO_USUARIO, NOME_FORMULARIO, DESCRICAO_CAMPOS, TAMANHO_CAMPOS) "
    "VALUES (NEXT VALUE FOR GEN_USUARIOS_FORMULARIOS, :CODIGO_USUARIO, :NOME_FORMULARIO, :DESCRICAO_CAMPOS, "
    ":TAMANHO_CAMPOS)";

// Moves a travel plan to another vehicle; both must be the caller's company's.
inline constexpr const char* AlteraVeiculoPlanoViagem =
    "UPDATE PLANOS SET CODIGOVEICULO = :CODIGOVEICULO WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :CODIGOEMPRESA "
    "AND EXISTS (SELECT 1 FROM VEICULOS V WHERE V.CODIGO = :CODIGOVEICULO AND V.CODIGOEMPRESA = :CODIGOEMPRESA)";

// ---- ServidorAlarme ----

// The treat commands: the company's pending alarms of the vehicle unit whose event belongs to a
// live alarm set of the operation, shows on the screen `FLAG` and has a level not below the
// session's. `FLAG` and `EXTRA` are fixed texts of this program (see uServidorAlarme).
#define NORVALE_SQL_TRATAR(FLAG, EXTRA)                                                                          \
  "UPDATE VEICULOS_ALARMES VA SET STATUS = 'T', CODIGOUSUARIO = :CODIGOUSUARIO, NIVELACESSO = :NIVELACESSO "     \
  "WHERE VA.CODIGOVEICULO = :CODIGOVEICULO AND VA.CODIGOAVL = :CODIGOAVL AND VA.CODIGOEMPRESA = :CODIGOEMPRESA " \
  "AND VA.STATUS = 'P' " EXTRA                                                                                   \
  "AND EXISTS (SELECT 1 FROM ALARMES_EVENTOS AE "                                                                \
  "JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME AND A.APAGADO = 'F' "                                            \
  "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = A.CODIGOOPERACOES AND OT.CODIGOOPERACOES = :CODIGOOPERACAO "      \
  "LEFT JOIN TIPOS_USUARIOS TU ON TU.CODIGO = AE.CODIGOTIPOUSUARIO "                                             \
  "WHERE AE.CODIGO = VA.CODIGOALARMEEVENTO AND AE." FLAG " = 'T' AND COALESCE(TU.NIVEL_ACESSO, 0) >= :NIVELACESSO)"

inline constexpr const char* TratarAlarme = NORVALE_SQL_TRATAR("NOTIFICAR_RAST_GERAL", "");
inline constexpr const char* TratarAlarmeData =
    NORVALE_SQL_TRATAR("NOTIFICAR_RAST_ALARMES", "AND VA.DATAHORA_ALARME BETWEEN :DATAINI AND :DATAFIM ");
inline constexpr const char* TratarAlarmeSetor = NORVALE_SQL_TRATAR("NOTIFICAR_RAST_SETORES", "");
inline constexpr const char* TratarAlarmePrevisao = NORVALE_SQL_TRATAR("NOTIFICAR_RAST_PREVISAO", "");
#undef NORVALE_SQL_TRATAR

// The counter rows of the vehicle unit, when the vehicle is the caller's company's.
#define NORVALE_SQL_RESUMO_STATUS(LETRA)                                                               \
  "UPDATE VEICULOS_ALARMES_RESUMO SET STATUS = '" LETRA                                                \
  "' WHERE CODIGOVEICULO = :CODIGOVEICULO "                                                            \
  "AND CODIGOAVL = :CODIGOAVL AND CODIGOOPERACAO = :CODIGOOPERACAO AND NIVEL_USUARIO >= :NIVELACESSO " \
  "AND EXISTS (SELECT 1 FROM VEICULOS V WHERE V.CODIGO = :CODIGOVEICULO AND V.CODIGOEMPRESA = :CODIGOEMPRESA)"
inline constexpr const char* TratarAlarmeResumo = NORVALE_SQL_RESUMO_STATUS("T");
inline constexpr const char* LiberarAlarmeResumo = NORVALE_SQL_RESUMO_STATUS("P");
#undef NORVALE_SQL_RESUMO_STATUS

inline constexpr const char* LiberarAlarmesUsuario =
    "UPDATE VEICULOS_ALARMES VA SET STATUS = 'P', CODIGOUSUARIO = NULL, NIVELACESSO = NULL "
    "WHERE VA.CODIGOUSUARIO = :CODIGOUSUARIO AND VA.CODIGOVEICULO = :CODIGOVEICULO AND VA.CODIGOAVL = :CODIGOAVL "
    "AND VA.CODIGOEMPRESA = :CODIGOEMPRESA AND VA.STATUS = 'T' "
    "AND EXISTS (SELECT 1 FROM ALARMES_EVENTOS AE JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME "
    "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = A.CODIGOOPERACOES AND OT.CODIGOOPERACOES = :CODIGOOPERACAO "
    "WHERE AE.CODIGO = VA.CODIGOALARMEEVENTO)";

inline constexpr const char* LiberarTodosOsAlarmes =
    "UPDATE VEICULOS_ALARMES SET STATUS = 'P', CODIGOUSUARIO = NULL, NIVELACESSO = :NIVELACESSO "
    "WHERE CODIGOUSUARIO = :CODIGOUSUARIO AND CODIGOEMPRESA = :CODIGOEMPRESA AND STATUS = 'T'";

// One open alarm of the caller's company: an alarm already finished is not finished again (its
// counters were lowered then).
inline constexpr const char* FinalizarAlarme =
    "UPDATE VEICULOS_ALARMES SET STATUS = :STATUS, DATAHORA_TERMINO = :DATAHORA_TERMINO, OBSERVACAO = :OBSERVACAO "
    "WHERE CODIGO = :CODIGOVEICULOSALARMES AND CODIGOEMPRESA = :CODIGOEMPRESA AND STATUS IN ('P', 'T')";

inline constexpr const char* FinalizarAlarmeDescricao =
    "INSERT INTO VEICULOS_ALARMES_JUSTIFICATIVA (CODIGOVEICULOSALARMES, DESCRICAO, CODIGOEMPRESA) "
    "VALUES (:CODIGOVEICULOSALARMES, :DESCRICAO, :CODIGOEMPRESA)";

inline constexpr const char* DadosAlarme =
    "SELECT VA.CODIGOALARMEEVENTO, VA.CODIGOVEICULO, VA.CODIGOAVL, OT.CODIGOOPERACOES, A.CODIGOEMPRESA, "
    "AE.ALARME AS PRIORIDADE, COALESCE(TU.NIVEL_ACESSO, 0) AS NIVEL_ACESSO, AE.NOTIFICAR_RAST_GERAL, "
    "AE.NOTIFICAR_RAST_SETORES FROM VEICULOS_ALARMES VA "
    "JOIN ALARMES_EVENTOS AE ON AE.CODIGO = VA.CODIGOALARMEEVENTO "
    "LEFT JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME "
    "LEFT JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = A.CODIGOOPERACOES "
    "LEFT JOIN TIPOS_USUARIOS TU ON TU.CODIGO = AE.CODIGOTIPOUSUARIO WHERE VA.CODIGO = :CODIGO";

// The alarm lists of the finish members: the user's alarms in treatment of the vehicle unit,
// with a position, newest first.
#define NORVALE_SQL_LISTA_ALARMES(JUNCAO_OPERACAO, FILTRO)                                              \
  "SELECT VA.CODIGO, AE.ALARME AS PRIORIDADE, COALESCE(TU.NIVEL_ACESSO, 0) AS NIVEL_ACESSO, "           \
  "VA.CODIGOALARMEEVENTO, AE.NOTIFICAR_RAST_GERAL, AE.NOTIFICAR_RAST_SETORES FROM VEICULOS_ALARMES VA " \
  "JOIN ALARMES_EVENTOS AE ON AE.CODIGO = VA.CODIGOALARMEEVENTO " JUNCAO_OPERACAO                       \
  "LEFT JOIN TIPOS_USUARIOS TU ON TU.CODIGO = AE.CODIGOTIPOUSUARIO "                                    \
  "WHERE VA.CODIGOUSUARIO = :CODIGOUSUARIO AND VA.CODIGOEMPRESA = :CODIGOEMPRESA "                      \
  "AND VA.CODIGOVEICULO = :CODIGOVEICULO AND VA.CODIGOAVL = :CODIGOAVL AND VA.STATUS = 'T' "            \
  "AND VA.LATITUDE <> 0 AND VA.LONGITUDE <> 0 AND " FILTRO " ORDER BY VA.DATAHORA_ALARME DESC"
#define NORVALE_SQL_DA_OPERACAO                   \
  "JOIN ALARMES A ON A.CODIGO = AE.CODIGOALARME " \
  "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = A.CODIGOOPERACOES AND OT.CODIGOOPERACOES = :CODIGOOPERACAO "

inline constexpr const char* FinalizarTodosAlarmesData_ListaAlarmes = NORVALE_SQL_LISTA_ALARMES(
    NORVALE_SQL_DA_OPERACAO, "AE.NOTIFICAR_RAST_ALARMES = 'T' AND VA.DATAHORA_ALARME BETWEEN :DATAINI AND :DATAFIM");
inline constexpr const char* FinalizarTodosAlarmesPrevisao_ListaAlarmes = NORVALE_SQL_LISTA_ALARMES(
    NORVALE_SQL_DA_OPERACAO,
    "AE.NOTIFICAR_RAST_PREVISAO = 'T' AND VA.CODIGOSETORCUMPRIMENTO = :CODIGOSETORCUMPRIMENTO");
inline constexpr const char* FinalizarTipoAlarmes_ListaAlarmes =
    NORVALE_SQL_LISTA_ALARMES("", "AE.NOTIFICAR_RAST_GERAL = 'T' AND VA.CODIGOALARMEEVENTO = :CODIGOALARMEEVENTO");
inline constexpr const char* FinalizarTipoAlarmesData_ListaAlarmes =
    NORVALE_SQL_LISTA_ALARMES("",
                              "AE.NOTIFICAR_RAST_ALARMES = 'T' AND VA.CODIGOALARMEEVENTO = :CODIGOALARMEEVENTO "
                              "AND VA.DATAHORA_ALARME BETWEEN :DATAINI AND :DATAFIM");
#undef NORVALE_SQL_DA_OPERACAO
#undef NORVALE_SQL_LISTA_ALARMES

// Lowers the open-alarm counters of the vehicle unit's rows at the level and above after `TOTAL`
// alarms were finished; a row whose counter runs out goes back to 'P'. The status is what `TOTAL`
// finishes of one alarm each would leave: a counter whose letter is not 'T' is tested as one
// alarm's finish would test it.
inline constexpr const char* AtualizarVeiculosAlarmeResumo =
    "UPDATE VEICULOS_ALARMES_RESUMO SET "
    "TOTAL_RAST_GERAL = CASE WHEN :RAST_GERAL = 'T' THEN "
    "(CASE WHEN COALESCE(TOTAL_RAST_GERAL, 0) - :TOTAL > 0 THEN TOTAL_RAST_GERAL - :TOTAL ELSE 0 END) "
    "ELSE TOTAL_RAST_GERAL END, "
    "TOTAL_RAST_SETORES = CASE WHEN :RAST_SETORES = 'T' THEN "
    "(CASE WHEN COALESCE(TOTAL_RAST_SETORES, 0) - :TOTAL > 0 THEN TOTAL_RAST_SETORES - :TOTAL ELSE 0 END) "
    "ELSE TOTAL_RAST_SETORES END, "
    "STATUS = CASE WHEN COALESCE(TOTAL_RAST_GERAL, 0) - (CASE WHEN :RAST_GERAL = 'T' THEN :TOTAL ELSE 1 END) <= 0 "
    "OR COALESCE(TOTAL_RAST_SETORES, 0) - (CASE WHEN :RAST_SETORES = 'T' THEN :TOTAL ELSE 1 END) <= 0 "
    "THEN 'P' ELSE 'T' END "
    "WHERE CODIGOVEICULO = :CODIGOVEICULO AND CODIGOAVL = :CODIGOAVL AND CODIGOOPERACAO = :CODIGOOPERACAO "
    "AND NIVEL_USUARIO >= :NIVEL_ACESSO";

inline constexpr const char* NivelAcessoTipoUsuario =
    "SELECT NIVEL_ACESSO FROM TIPOS_USUARIOS WHERE CODIGO = :CODIGOTIPOUSUARIO AND CODIGOEMPRESA = :CODIGOEMPRESA";

// Every open alarm of the vehicle (all units) and event, of the caller's company.
inline constexpr const char* FinalizarAlarmeContadores =
    "UPDATE VEICULOS_ALARMES SET STATUS = 'F', DATAHORA_TERMINO = :DATAHORA_TERMINO, CODIGOUSUARIO = :CODIGOUSUARIO, "
    "NIVELACESSO = :NIVELACESSO, OBSERVACAO = :OBSERVACAO WHERE CODIGOALARMEEVENTO = :CODIGOALARMEEVENTO "
    "AND CODIGOVEICULO = :CODIGOVEICULO AND CODIGOEMPRESA = :CODIGOEMPRESA AND STATUS IN ('P', 'T')";

inline constexpr const char* AtualizarVeiculosAlarmesResumoContadores =
    "UPDATE VEICULOS_ALARMES_RESUMO SET "
    "TOTAL_RAST_GERAL = CASE WHEN :RAST_GERAL = 'T' THEN "
    "(CASE WHEN COALESCE(TOTAL_RAST_GERAL, 0) - :TOTAL > 0 THEN TOTAL_RAST_GERAL - :TOTAL ELSE 0 END) "
    "ELSE TOTAL_RAST_GERAL END, "
    "TOTAL_RAST_SETORES = CASE WHEN :RAST_SETORES = 'T' THEN "
    "(CASE WHEN COALESCE(TOTAL_RAST_SETORES, 0) - :TOTAL > 0 THEN TOTAL_RAST_SETORES - :TOTAL ELSE 0 END) "
    "ELSE TOTAL_RAST_SETORES END "
    "WHERE CODIGOVEICULO = :CODIGOVEICULO AND CODIGOOPERACAO = :CODIGOOPERACAO AND NIVEL_USUARIO >= :NIVEL_ACESSO";

inline constexpr const char* AlterarNivelUsuario =
    "UPDATE VEICULOS_ALARMES SET STATUS = 'P', CODIGOUSUARIO = NULL, NIVELACESSO = :NIVELACESSO "
    "WHERE CODIGOVEICULO = :CODIGOVEICULO AND CODIGOAVL = :CODIGOAVL AND CODIGOEMPRESA = :CODIGOEMPRESA "
    "AND STATUS IN ('T', 'P')";

inline constexpr const char* AtualizarEnderecosAlarmes =
    "UPDATE VEICULOS_ALARMES SET ENDERECO = :ENDERECO, BAIRRO = :BAIRRO, CIDADE = :CIDADE, UF = :UF "
    "WHERE CODIGO = :CODIGOALARME AND CODIGOEMPRESA = :CODIGOEMPRESA";

}  // namespace dbclient::sql::servicos
