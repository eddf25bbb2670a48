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

namespace dbclient::sql::cumprimento {

// The sector belongs to the caller's company through its macro-sector (DaEmpresa).
inline constexpr const char* SetorDaEmpresa =
    "SELECT 1 FROM SETORES S JOIN MACROSETORES M ON M.CODIGO = S.CODIGOMACROSETOR "
    "WHERE S.CODIGO = :CODIGO AND M.CODIGOEMPRESA = :CODIGOEMPRESA";

// The route's sector belongs to the caller's company (DaEmpresa).
inline constexpr const char* RotaDaEmpresa =
    "SELECT 1 FROM SETORES_ROTAS R JOIN SETORES S ON S.CODIGO = R.CODIGOSETOR "
    "JOIN MACROSETORES M ON M.CODIGO = S.CODIGOMACROSETOR WHERE R.CODIGO = :CODIGO AND M.CODIGOEMPRESA = :CODIGOEMPRESA";

// "AberturaManual.FinalizarStatus"
inline constexpr const char* FinalizarStatus =
    "SELECT 1 FROM OPERACOES_STATUS_SETORES WHERE CODIGO = :CODIGOSTATUS AND FINALIZA_SETOR = 'T'";

// "AberturaManual.DeletarSetorAtivo"
inline constexpr const char* DeletarSetorAtivo =
    "DELETE FROM SETORES_ATIVOS WHERE CODIGOEMPRESA = :CODIGOEMPRESA AND CODIGOSETOR = :CODIGOSETOR "
    "AND CONTROLE = :CONTROLE";

// "AberturaManual.GerarChaveSetoresRealizados"
inline constexpr const char* GerarChaveSetoresRealizados =
    "SELECT NEXT VALUE FOR GEN_SETORES_REALIZADOS FROM RDB$DATABASE";

// "AberturaManual.InserirSetorRealizado"
inline constexpr const char* InserirSetorRealizado =
    "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATAHORA_INICIO, DATAHORA_FIM, "
    "DATA_EXECUCAO, STATUS_ABERTURA, CODIGOSTATUS) VALUES (:CODIGO, :CODIGOSETOR, :CODIGOVEICULO, :CONTROLE, "
    ":DATAHORA_INICIO, :DATAHORA_FIM, :DATA_EXECUCAO, '0', :CODIGOSTATUS)";

// "AberturaManual.InserirSetorAtivo"
inline constexpr const char* InserirSetorAtivo =
    "INSERT INTO SETORES_ATIVOS (CODIGO, CODIGOEMPRESA, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, CONTROLE, "
    "DATAHORA_ATIVACAO, DATA_EXECUCAO, CODIGOSETOR_REALIZADO) VALUES (NEXT VALUE FOR GEN_SETORES_ATIVOS, "
    ":CODIGOEMPRESA, :CODIGOSETOR, :CODIGOVEICULO, :CODIGOSTATUS, :CONTROLE, :DATAHORA_ATIVACAO, :DATA_EXECUCAO, "
    ":CODIGOSETOR_REALIZADO)";

// "SetoresColeta.Processado"
inline constexpr const char* SetoresColetaProcessado =
    "UPDATE SETORES_COLETA SC SET SC.PROCESSADO = 'T' WHERE SC.DATAHORA_INICIO < :DATAHORA AND EXISTS "
    "(SELECT 1 FROM SETORES_REALIZADOS SR WHERE SR.CODIGO = SC.CODIGOSETORREALIZADO AND SR.CODIGOSETOR = :CODIGOSETOR)";

// "cmd.Importador.Rotas.Delete.Pacmans", "cmd.Importador.Rotas.Delete.Trechos"
inline constexpr const char* DeletePacmans = "DELETE FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA = :CODIGOROTA";
inline constexpr const char* DeleteTrechos = "DELETE FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = :CODIGOROTA";
// The stretches' vertices go with them: left behind, a rebuilt route would read them twice.
inline constexpr const char* DeletePontosTrechos =
    "DELETE FROM SETORES_ROTAS_TRECHOS_PONTOS WHERE CODIGOROTA = :CODIGOROTA";

// "RastreamentoVeiculo.VerificarViagensColeta": the collection passes of a vehicle in a sector on
// a day (a worked sector whose start equals its end is not one).
inline constexpr const char* VerificarViagensColeta =
    "SELECT SC.CODIGO, V.CODIGO AS CODIGOVEICULO, V.IDENTIFICADOR, V.PLACA, SC.DATAHORA_INICIO, SC.DATAHORA_FIM "
    "FROM SETORES_COLETA SC JOIN SETORES_REALIZADOS SR ON SR.CODIGO = SC.CODIGOSETORREALIZADO "
    "JOIN VEICULOS V ON V.CODIGO = SR.CODIGOVEICULO "
    "WHERE SR.CODIGOSETOR = :CODIGOSETOR AND SR.DATA_EXECUCAO = :DATA AND SR.CODIGOVEICULO = :CODIGOVEICULO "
    "AND SR.DATAHORA_INICIO <> COALESCE(SR.DATAHORA_FIM, TIMESTAMP '1979-12-31 00:00:00') "
    "ORDER BY SC.DATAHORA_INICIO, SC.CODIGO";

// "RastreamentoVeiculo.UltimoPontoRastreamento"
inline constexpr const char* UltimoPontoRastreamento =
    "SELECT MAX(DATAHORA) FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = :CODIGOVEICULO";

// "RastreamentoVeiculo.Rastreamento": in time order.
inline constexpr const char* Rastreamento =
    "SELECT LATITUDE, LONGITUDE, DATAHORA, VELOCIDADE, TEMPOMOVIMENTO, PARADO FROM RASTREAMENTO_HISTORICO "
    "WHERE CODIGOVEICULO = :CODIGOVEICULO AND DATAHORA BETWEEN :INICIO AND :FIM ORDER BY DATAHORA";

}  // namespace dbclient::sql::cumprimento

namespace dbclient::sql::passagem {

// The vehicle of a statistics record.
inline constexpr const char* VeiculoEstatistico = "SELECT CODIGOVEICULO FROM ESTATISTICOS_ZORO WHERE CODIGO = :CODIGO";

// "Estatisticos_Zoro_Eventos.NaoTelemetria.Update" for every event of the record.
inline constexpr const char* LimparEventos =
    "UPDATE ESTATISTICOS_ZORO_EVENTOS SET NAOTELEMETRIA = 'F' WHERE CODIGO_ESTATISTICOS_ZORO = :CODIGO";

// "Estatisticos_Zoro.NaoTelemetria.Update"
inline constexpr const char* AtualizarEstatistico =
    "UPDATE ESTATISTICOS_ZORO SET NAOTELEMETRIA = :NAOTELEMETRIA, CODIGO_VEIC_PER_IGNORA_TELE = :CODIGO_PER "
    "WHERE CODIGO = :CODIGO";

// "Estatisticos_Zoro_Eventos.NaoTelemetria.Update"
inline constexpr const char* MarcarEvento =
    "UPDATE ESTATISTICOS_ZORO_EVENTOS SET NAOTELEMETRIA = 'T' WHERE CODIGO_ESTATISTICOS_ZORO = :CODIGO "
    "AND IDENTIFICADOR_EVENTO = :IDENTIFICADOR";

// "Estatisticos_Zoro_Alarmes.NaoTelemetria.Update"
inline constexpr const char* MarcarAlarmes =
    "UPDATE VEICULOS_ALARMES VA SET VA.NAOTELEMETRIA = :NAOTELEMETRIA WHERE VA.CODIGOVEICULO = :CODIGOVEICULO "
    "AND VA.DATAHORA_ALARME BETWEEN :DATAINI AND :DATAFIM AND EXISTS (SELECT 1 FROM ALARMES_EVENTOS AE "
    "JOIN DISPOSITIVOS_EVENTOS DE ON DE.CODIGO = AE.CODIGOEVENTO WHERE AE.CODIGO = VA.CODIGOALARMEEVENTO "
    "AND DE.IDENTIFICADOR = :IDENTIFICADOR)";

// "Estatisticos_Zoro_Alarmes.NaoTelemetriaTodos.Update"
inline constexpr const char* MarcarAlarmesTodos =
    "UPDATE VEICULOS_ALARMES SET NAOTELEMETRIA = :NAOTELEMETRIA WHERE CODIGOVEICULO = :CODIGOVEICULO "
    "AND DATAHORA_ALARME BETWEEN :DATAINI AND :DATAFIM";

// "ControlePassagem.Verificar": positions in a box around a point, of the vehicles in the user's
// control groups of the company.
inline constexpr const char* Verificar =
    "SELECT RH.CODIGO, RH.CODIGOVEICULO, RH.DATAHORA, RH.LATITUDE, RH.LONGITUDE FROM RASTREAMENTO_HISTORICO RH "
    "WHERE RH.DATAHORA BETWEEN :DATAHORA_INI AND :DATAHORA_FIM "
    "AND RH.LATITUDE BETWEEN :LATITUDE_MIN AND :LATITUDE_MAX AND RH.LONGITUDE BETWEEN :LONGITUDE_MIN AND :LONGITUDE_MAX "
    "AND RH.CODIGOVEICULO IN (SELECT GV.CODIGOVEICULO FROM GRUPOSCONTROLE_VEICULOS GV "
    "JOIN GRUPOSCONTROLE G ON G.CODIGO = GV.CODIGOGRUPOCONTROLE "
    "JOIN USUARIOS_GRUPOSCONTROLE UG ON UG.CODIGOGRUPOCONTROLE = G.CODIGO "
    "WHERE UG.CODIGOUSUARIO = :CODIGOUSUARIO AND G.CODIGOEMPRESA = :CODIGOEMPRESA) "
    "ORDER BY RH.CODIGOVEICULO, RH.DATAHORA";

}  // namespace dbclient::sql::passagem

namespace dbclient::sql::mapa_web {

// The itinerary's operation belongs to the caller's company (DaEmpresa).
inline constexpr const char* ItinerarioDaEmpresa =
    "SELECT 1 FROM VEICULOS_ITINERARIOS VI JOIN OPERACOES O ON O.CODIGO = VI.CODIGOOPERACAO "
    "WHERE VI.CODIGO = :CODIGO AND O.CODIGOEMPRESA = :CODIGOEMPRESA";

// "RastreamentoGeral.ModoVisualizacaoOperacaoItinerario"
inline constexpr const char* ModoVisualizacaoOperacaoItinerario =
    "SELECT O.MODO_VISUALIZACAO_CLIENTES FROM VEICULOS_ITINERARIOS VI JOIN OPERACOES O ON O.CODIGO = VI.CODIGOOPERACAO "
    "WHERE VI.CODIGO = :CODIGOITINERARIO";

#define NORVALE_CLIREF_CAMPOS(A, TIPO)                                                                              \
  "SELECT DISTINCT " A ".CODIGO, " A ".DESCRICAO, " A ".LATITUDE, " A ".LONGITUDE, COALESCE(" A                     \
  ".RAIO, 25) AS RAIO, COALESCE(NULLIF(" A ".CHAVEESTRANGEIRA, ''), 'SEM CHAVE') AS CHAVE_ESTRANGEIRA, " A "." TIPO \
  " AS CODIGOTIPO "
#define NORVALE_CLIREF_COORDENADAS(A) \
  " AND " A ".LATITUDE IS NOT NULL AND " A ".LATITUDE <> 0 AND " A ".LONGITUDE IS NOT NULL AND " A ".LONGITUDE <> 0 "

// "RastreamentoGeral.ClientesPorItinerario"
inline constexpr const char* ClientesPorItinerario =
    NORVALE_CLIREF_CAMPOS("C", "CODIGOCLIENTETIPOS")
    "FROM VEICULOS_ITINERARIOS VI JOIN VEICULOS_ITINERARIOS_CLIENTES VIC ON VIC.CODIGOVEICULOITINERARIO = VI.CODIGO "
    "JOIN CLIENTES C ON C.CODIGO = VIC.CODIGOCLIENTE "
    "JOIN OPERACOES_TIPOSCLIENTES OT ON OT.CODIGOOPERACOES = VI.CODIGOOPERACAO AND OT.CODIGOTIPOCLIENTES = "
    "C.CODIGOCLIENTETIPOS WHERE VI.CODIGO = :CODIGOITINERARIO AND C.APAGADO = 'F'" NORVALE_CLIREF_COORDENADAS("C")
    "ORDER BY 1";

// "RastreamentoGeral.ReferenciasPorItinerario"
inline constexpr const char* ReferenciasPorItinerario =
    NORVALE_CLIREF_CAMPOS("R", "CODIGOTIPOREFERNCIA")
    "FROM VEICULOS_ITINERARIOS VI JOIN VEICULOS_ITINERARIOS_CLIENTES VIC ON VIC.CODIGOVEICULOITINERARIO = VI.CODIGO "
    "JOIN REFERENCIAS R ON R.CODIGO = VIC.CODIGOREFERENCIA "
    "JOIN OPERACOES_TIPOSREFERNCIAS OT ON OT.CODIGOOPERACOES = VI.CODIGOOPERACAO AND OT.CODIGOTIPOSREFENCIAS = "
    "R.CODIGOTIPOREFERNCIA WHERE VI.CODIGO = :CODIGOITINERARIO AND R.APAGADO = 'F'" NORVALE_CLIREF_COORDENADAS("R")
    "ORDER BY 1";

// "ReferenciasMapaWeb.ClientesPorEmpresa"
inline constexpr const char* ClientesPorEmpresa =
    NORVALE_CLIREF_CAMPOS("C", "CODIGOCLIENTETIPOS")
    "FROM CLIENTES C JOIN CLIENTES_TIPOS T ON T.CODIGO = C.CODIGOCLIENTETIPOS AND T.CODIGOEMPRESA = :CODIGOEMPRESA "
    "AND T.APAGADO = 'F' WHERE C.APAGADO = 'F'" NORVALE_CLIREF_COORDENADAS("C") "ORDER BY 1";

// "ReferenciasMapaWeb.ReferenciasPorEmpresa"
inline constexpr const char* ReferenciasPorEmpresa =
    NORVALE_CLIREF_CAMPOS("R", "CODIGOTIPOREFERNCIA")
    "FROM REFERENCIAS R JOIN REFERENCIAS_TIPO T ON T.CODIGO = R.CODIGOTIPOREFERNCIA AND T.CODIGOEMPRESA = "
    ":CODIGOEMPRESA AND T.APAGADO = 'F' WHERE R.APAGADO = 'F'" NORVALE_CLIREF_COORDENADAS("R") "ORDER BY 1";

#undef NORVALE_CLIREF_CAMPOS
#undef NORVALE_CLIREF_COORDENADAS

}  // namespace dbclient::sql::mapa_web
