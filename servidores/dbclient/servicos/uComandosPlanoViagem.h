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

// ---- Sectors: the opening panel ----
// A vehicle's open realized rows of a sector on an execution date become a successful opening;
// only a vehicle of the caller's company.
inline constexpr const char* PainelAbertura_UpdateInconformidadeApoio =
    "UPDATE SETORES_REALIZADOS SET STATUS_ABERTURA = '0' WHERE CODIGOSETOR = :CODIGOSETOR "
    "AND CODIGOVEICULO = :CODIGOVEICULO AND CAST(DATA_EXECUCAO AS DATE) = :DATA AND DATAHORA_FIM IS NULL "
    "AND CODIGOVEICULO IN (SELECT CODIGO FROM VEICULOS WHERE CODIGOEMPRESA = :CODIGOEMPRESA)";
// The realized rows of a control number, vehicle and date become a successful opening of the sector.
inline constexpr const char* PainelAbertura_UpdateInconformidadeSetor =
    "UPDATE SETORES_REALIZADOS SET STATUS_ABERTURA = '0', CODIGOSETOR = :CODIGOSETOR WHERE CONTROLE = :CONTROLE "
    "AND CODIGOVEICULO = :CODIGOVEICULO AND CAST(DATA_EXECUCAO AS DATE) = :DATA "
    "AND CODIGOVEICULO IN (SELECT CODIGO FROM VEICULOS WHERE CODIGOEMPRESA = :CODIGOEMPRESA)";
// The sector text of the driver's macro answer for the control number.
inline constexpr const char* PainelAbertura_UpdateMCRSetor =
    "UPDATE MCR_SETORES SET CD_SETOR = :DESCRICAO WHERE CODIGOFUNCAO IN (SELECT CODIGO FROM MCR_FUNCOES "
    "WHERE CHAVE_ESTRANGEIRA = :CHAVE_ESTRANGEIRA AND CODIGOVEICULO = :CODIGOVEICULO)";
// The open realized row of a vehicle, control number and date, with its macro-sector's company.
inline constexpr const char* PainelAbertura_SetorRealizado =
    "SELECT FIRST 1 SR.CODIGO, SR.CODIGOSTATUS, MS.CODIGOEMPRESA FROM SETORES_REALIZADOS SR "
    "LEFT JOIN SETORES S ON S.CODIGO = SR.CODIGOSETOR LEFT JOIN MACROSETORES MS ON MS.CODIGO = S.CODIGOMACROSETOR "
    "WHERE SR.CODIGOVEICULO = :CODIGOVEICULO AND SR.CONTROLE = :CONTROLE AND CAST(SR.DATA_EXECUCAO AS DATE) = :DATA "
    "AND SR.DATAHORA_FIM IS NULL ORDER BY SR.CODIGO";
inline constexpr const char* SetorAtivo_Insert =
    "INSERT INTO SETORES_ATIVOS (CODIGOEMPRESA, CODIGOSETOR, CODIGOVEICULO, CONTROLE, CODIGOSTATUS, DATA_EXECUCAO, "
    "DATAHORA_ATIVACAO, CODIGOSETOR_REALIZADO) VALUES (:CODIGOEMPRESA, :CODIGOSETOR, :CODIGOVEICULO, :CONTROLE, "
    ":CODIGOSTATUS, :DATA_EXECUCAO, :DATAHORA_ATIVACAO, :CODIGOSETOR_REALIZADO)";
// The active sector of a vehicle with its sector, macro-sector, type, operation (0 and
// "SEM OPERAÇÃO" when none) and the vehicle's main unit and last position.
inline constexpr const char* RastreamentoSetores_SetorAtivo2 =
    "SELECT FIRST 1 SA.CONTROLE, SA.CODIGOEMPRESA, SA.DATA_EXECUCAO, S.CODIGO AS CODIGOSETOR, S.DESCRICAO, "
    "S.APELIDO, MS.CODIGO AS CODIGOMACROSETOR, MS.DESCRICAO AS MACROSETOR, ST.CODIGO AS CODIGOTIPO, "
    "ST.DESCRICAO AS TIPO, COALESCE(O.CODIGO, 0) AS CODIGOOPERACAO, COALESCE(O.DESCRICAO, 'SEM OPERAÇÃO') AS "
    "OPERACAO, V.CODIGO AS CODIGOVEICULO, V.IDENTIFICADOR, V.PLACA, D.STATUS_IGNICAO, D.NUMERO_SERIE, "
    "RP.VELOCIDADE, RP.UF || '->' || RP.CIDADE || '->' || RP.ENDERECO AS LOGRADOURO "
    "FROM SETORES_ATIVOS SA JOIN SETORES S ON S.CODIGO = SA.CODIGOSETOR "
    "LEFT JOIN MACROSETORES MS ON MS.CODIGO = S.CODIGOMACROSETOR LEFT JOIN SETORES_TIPO ST ON ST.CODIGO = S.CODIGOTIPO "
    "LEFT JOIN OPERACOES_SETORES OS ON OS.CODIGOSETOR = S.CODIGO LEFT JOIN OPERACOES O ON O.CODIGO = OS.CODIGOOPERACAO "
    "JOIN VEICULOS V ON V.CODIGO = SA.CODIGOVEICULO "
    "LEFT JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOVEICULO = V.CODIGO AND VD.REMOVIDO = 'F' AND VD.CODIGOAVLS = 0 "
    "LEFT JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO "
    "LEFT JOIN VEICULOSDISPOSITIVOS_PERIODICO VP ON VP.CODIGO = VD.CODIGO "
    "LEFT JOIN RASTREAMENTO_PERIODICO RP ON RP.CODIGO = VP.CODIGOULTIMOPERIODICO "
    "WHERE SA.CODIGOVEICULO = :CODIGOVEICULO AND SA.CODIGOSETOR = :CODIGOSETOR ORDER BY SA.CODIGO DESC";

// ---- Configuration groups ----
inline constexpr const char* CG_GrupoDaEmpresa =
    "SELECT CODIGO FROM CG_GERAL WHERE CODIGO = :CODIGO AND CODIGO_EMPRESA = :CODIGOEMPRESA";
inline constexpr const char* CG_VeiculoDaEmpresa =
    "SELECT CODIGO FROM VEICULOS WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :CODIGOEMPRESA";
inline constexpr const char* CG_OperacaoDaEmpresa =
    "SELECT CODIGO FROM OPERACOES WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :CODIGOEMPRESA";
inline constexpr const char* CG_Geral_Clone_ProximoCodigoCGGeral =
    "SELECT NEXT VALUE FOR GEN_CG_GERAL AS CODIGO FROM RDB$DATABASE";
inline constexpr const char* CloneGrupoCG_GrupoCG_Insert =
    "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, APAGADO, CODIGO_EMPRESA) VALUES (:CODIGO, :DESCRICAO, 'F', "
    ":CODIGO_EMPRESA)";
inline constexpr const char* CG_Geral_Clone_CRC =
    "SELECT DISPOSITIVO_IDENTIFICADOR FROM CG_GRUPO_CRC WHERE CODIGO_GRUPO_CG = :CODIGO ORDER BY CODIGO";
inline constexpr const char* CloneGrupoCG_CRC_Insert =
    "INSERT INTO CG_GRUPO_CRC (CODIGO, CODIGO_GRUPO_CG, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (NEXT VALUE FOR "
    "GEN_CG_GRUPO_CRC, :CODIGO, :DISPOSITIVO_IDENTIFICADOR, :CRC)";
inline constexpr const char* CG_Geral_Grupos_Clone =
    "SELECT DISPOSITIVO_IDENTIFICADOR, VALOR, ATIVO, CODIGO_CG_DISPOSITIVO FROM CG_GERAL_GRUPOS "
    "WHERE CODIGO_CG_GERAL = :CODIGO ORDER BY CODIGO";
inline constexpr const char* CloneGrupoCG_GrupoCGParametros_Insert =
    "INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, DISPOSITIVO_IDENTIFICADOR, VALOR, ATIVO, "
    "CODIGO_CG_DISPOSITIVO) VALUES (NEXT VALUE FOR GEN_CG_GERAL_GRUPOS, :CODIGO, :DISPOSITIVO_IDENTIFICADOR, :VALOR, "
    ":ATIVO, :CODIGO_CG_DISPOSITIVO)";
// The three kinds of range a group holds: table and generator.
struct TFaixaCG {
  const char* passoLeitura;
  const char* passoInsercao;
  const char* leitura;
  const char* insercao;
};
inline constexpr TFaixaCG FaixasCG[] = {
    {"Buscando dados do Faixa Giro Motor ", "Inserindo tabela CG_GERAL_FAIXAGIROMOTOR ",
     "SELECT DESCRICAO, VALOR FROM CG_GERAL_FAIXAGIROMOTOR WHERE CODIGO_CG_GERAL = :CODIGO ORDER BY CODIGO",
     "INSERT INTO CG_GERAL_FAIXAGIROMOTOR (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (NEXT VALUE FOR "
     "GEN_CG_GERAL_FAIXAGIROMOTOR, :CODIGO, :DESCRICAO, :VALOR)"},
    {"Buscando dados do Faixa Horario Mov ", "Inserindo tabela CG_GERAL_FAIXAHORARIOMOV ",
     "SELECT DESCRICAO, VALOR FROM CG_GERAL_FAIXAHORARIOMOV WHERE CODIGO_CG_GERAL = :CODIGO ORDER BY CODIGO",
     "INSERT INTO CG_GERAL_FAIXAHORARIOMOV (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (NEXT VALUE FOR "
     "GEN_CG_GERAL_FAIXAHORARIOMOV, :CODIGO, :DESCRICAO, :VALOR)"},
    {"Buscando dados do Faixa Velocidade ", "Inserindo tabela CG_GERAL_FAIXAVELOCIDADE ",
     "SELECT DESCRICAO, VALOR FROM CG_GERAL_FAIXAVELOCIDADE WHERE CODIGO_CG_GERAL = :CODIGO ORDER BY CODIGO",
     "INSERT INTO CG_GERAL_FAIXAVELOCIDADE (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (NEXT VALUE FOR "
     "GEN_CG_GERAL_FAIXAVELOCIDADE, :CODIGO, :DESCRICAO, :VALOR)"},
};
// A vehicle's own settings, table by table (step text, command name, statement).
struct TPassoCG {
  const char* passo;
  const char* nome;
  const char* sql;
};
inline constexpr TPassoCG VeiculoCG_FaixasDelete[] = {
    {"Deletando tabela VEICULOS_FAIXAGIROMOTOR ", "Veiculo.CG.FaixaGiro.Delete",
     "DELETE FROM VEICULOS_FAIXAGIROMOTOR WHERE CODIGOVEICULO = :CODIGOVEICULO"},
    {"Deletando tabela VEICULOS_FAIXAHORARIOMOV ", "Veiculo.CG.FaixaHorarioMov.Delete",
     "DELETE FROM VEICULOS_FAIXAHORARIOMOV WHERE CODIGOVEICULO = :CODIGOVEICULO"},
    {"Deletando tabela VEICULOS_FAIXAVELOCIDADE ", "Veiculo.CG.FaixaVelocidade.Delete",
     "DELETE FROM VEICULOS_FAIXAVELOCIDADE WHERE CODIGOVEICULO = :CODIGOVEICULO"},
};
inline constexpr TPassoCG VeiculoCG_VeiculosCG_Delete = {
    "Deletando tabela VEICULOS_CG ", "Veiculo.CG.VeiculosCG.Delete",
    "UPDATE VEICULOS_CG SET ATIVO = 'F' WHERE CODIGO_VEICULO = :CODIGOVEICULO"};
inline constexpr const char* VeiculosCG_VoltaGrupo =
    "SELECT DISTINCT DISPOSITIVO_IDENTIFICADOR FROM VEICULOS_CG WHERE CODIGO_VEICULO = :CODIGOVEICULO AND ATIVO = 'T'";
inline constexpr const char* Veiculo_CG_CRC_Update =
    "UPDATE VEICULOS_CG_CRC SET CRC = :CRC WHERE CODIGO_VEICULO = :CODIGOVEICULO "
    "AND DISPOSITIVO_IDENTIFICADOR = :DISPOSITIVO_IDENTIFICADOR";
inline constexpr const char* Veiculo_CG_RetiraGrupoCGVeiculos =
    "UPDATE VEICULOS SET CODIGO_GRUPO_CG = NULL WHERE CODIGO_GRUPO_CG = :CODIGO";
// The operation's control-group vehicles whose device's technology belongs to the operation.
inline constexpr const char* CG_Geral_AlarmesPlanoAtivo =
    "SELECT GV.CODIGODISPOSITIVO, GV.CODIGOVEICULO, GV.CODIGOALARMES FROM GRUPOSCONTROLE_VEICULOS GV "
    "JOIN GRUPOSCONTROLE G ON G.CODIGO = GV.CODIGOGRUPOCONTROLE AND G.APAGADO = 'F' "
    "JOIN DISPOSITIVOS D ON D.CODIGO = GV.CODIGODISPOSITIVO "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO "
    "WHERE EXISTS (SELECT 1 FROM OPERACOES_TECNOLOGIA OT WHERE OT.CODIGOOPERACOES = :CODIGOOPERACAO "
    "AND OT.CODIGOTECNOLOGIA = TD.CODIGOTECNOLOGIA) ORDER BY 1, 2, 3";
// A vehicle's linked devices of the configurable types, with the serial of the unit each hangs on.
inline constexpr const char* OperacoesEdita_AtualizarVeiculosCG =
    "SELECT VD.CODIGOVEICULO, V.CODIGO_GRUPO_CG, VD.CODIGODISPOSITIVO, D.CODIGOTIPODISPOSITIVO, D.NUMERO_SERIE, "
    "TD.IDENTIFICADOR, COALESCE(DA.NUMERO_SERIE, D.NUMERO_SERIE) AS ZORO FROM VEICULOS_DISPOSITIVOS VD "
    "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' "
    "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.IDENTIFICADOR IN ('00', '10', '12', '13') "
    "LEFT JOIN DISPOSITIVOS DA ON DA.CODIGO = VD.CODIGOAVLS "
    "WHERE VD.CODIGOVEICULO = :CODIGO AND VD.REMOVIDO = 'F' ORDER BY VD.CODIGO";

// ---- Travel plans ----
// The vehicles a device is installed in, with its serial number.
inline constexpr const char* PlanoViagem_VeiculosDispositivo =
    "SELECT VD.CODIGOVEICULO, D.NUMERO_SERIE FROM VEICULOS_DISPOSITIVOS VD "
    "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
    "WHERE VD.CODIGODISPOSITIVO = :CODIGODISPOSITIVO AND VD.REMOVIDO = 'F'";
inline constexpr const char* PlanoViagem_RetornaDataHoraAtual =
    "SELECT CURRENT_TIMESTAMP AS DATAHORA FROM USUARIOS WHERE CODIGO = :CODIGO";
// The plan's open travel-plan commands: withdrawn from the dispatch once finished here.
inline constexpr const char* PlanoViagem_ComandosAbertos =
    "SELECT CODIGO FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = :CODIGOPLANO AND RESPOSTACOMANDO = 'EPV' "
    "AND STATUS IN ('P', 'C', 'E', 'A')";
inline constexpr const char* PlanoViagem_CancelarComandosPlanoViagem =
    "UPDATE COMANDOS_DISPOSITIVOS SET STATUS = 'F', STATUS_CLIENTE = 'O', RESULTADO = 'C' "
    "WHERE CODIGOPLANO = :CODIGOPLANO AND RESPOSTACOMANDO = 'EPV' AND STATUS IN ('P', 'C', 'E', 'A')";
inline constexpr const char* PlanoViagem_SetarTerminoPlanoViagemDispositivo =
    "UPDATE DISPOSITIVOS SET ENVIANDO_PLANOVIAGEM = 'F' WHERE CODIGO = :CODIGO";
// A unit's alarm patterns: the events of the alarm sets linked to the vehicle and unit, of the
// device types the vehicle carries; 'E' events raise an alarm or go to the event report, 'H' to
// the history report.
inline constexpr const char* PlanoViagem_PlanosAlarmesVeiculo =
    "SELECT DISTINCT DE.IDENTIFICADOR, DE.CODIGOTIPODISPOSITIVO, "
    "CASE WHEN AE.ALARME > 0 OR AE.ALARME_RELATORIO = 'E' THEN 'E' ELSE 'H' END AS TIPO_ALARMES "
    "FROM GRUPOSCONTROLE_VEICULOS GV JOIN ALARMES A ON A.CODIGO = GV.CODIGOALARMES AND A.APAGADO = 'F' "
    "JOIN ALARMES_EVENTOS AE ON AE.CODIGOALARME = A.CODIGO "
    "JOIN DISPOSITIVOS_EVENTOS DE ON DE.CODIGO = AE.CODIGOEVENTO AND DE.APAGADO = 'F' "
    "WHERE GV.CODIGOVEICULO = :CODIGOVEICULO AND GV.CODIGODISPOSITIVO = :CODIGODISPOSITIVO "
    "AND (AE.ALARME > 0 OR AE.ALARME_RELATORIO IN ('E', 'H')) "
    "AND DE.CODIGOTIPODISPOSITIVO IN (SELECT D.CODIGOTIPODISPOSITIVO FROM VEICULOS_DISPOSITIVOS VD "
    "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO WHERE VD.CODIGOVEICULO = :CODIGOVEICULO "
    "AND VD.REMOVIDO = 'F') ORDER BY 2, 3, 1";
inline constexpr const char* PlanoViagem_EventosEnviados_Apagar =
    "DELETE FROM PLANOS_ALARMESENVIADOS WHERE CODIGODISPOSITIVO = :CODIGODISPOSITIVO "
    "AND CODIGOVEICULO = :CODIGOVEICULO";
inline constexpr const char* PlanoViagem_EventosEnviados_Inserir =
    "INSERT INTO PLANOS_ALARMESENVIADOS (CODIGODISPOSITIVO, CODIGOVEICULO, IDENTIFICADOR_EVENTO, "
    "CODIGOTIPODISPOSITIVO, TIPO_LISTA) VALUES (:CODIGODISPOSITIVO, :CODIGOVEICULO, :IDENTIFICADOR_EVENTO, "
    ":CODIGOTIPODISPOSITIVO, :TIPO_LISTA)";

// The operation's control-group units whose operation link is the one of their device type's
// technology.
inline constexpr const char* PlanoViagem_AlarmesPlanoAtivo =
    "SELECT GV.CODIGODISPOSITIVO, GV.CODIGOVEICULO, GV.CODIGOALARMES FROM GRUPOSCONTROLE_VEICULOS GV "
    "JOIN GRUPOSCONTROLE G ON G.CODIGO = GV.CODIGOGRUPOCONTROLE AND G.APAGADO = 'F' "
    "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = GV.CODIGOOPERACOES AND OT.CODIGOOPERACOES = :CODIGOOPERACAO "
    "JOIN DISPOSITIVOS D ON D.CODIGO = GV.CODIGODISPOSITIVO "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.CODIGOTECNOLOGIA = OT.CODIGOTECNOLOGIA "
    "ORDER BY 1, 2, 3";
inline constexpr const char* PlanoViagem_AlarmesEnviados =
    "SELECT IDENTIFICADOR_EVENTO, CODIGOTIPODISPOSITIVO, TIPO_LISTA FROM PLANOS_ALARMESENVIADOS "
    "WHERE CODIGODISPOSITIVO = :CODIGODISPOSITIVO AND CODIGOVEICULO = :CODIGOVEICULO";
// A device type's alarm-pattern command ("AAE") with its parameters in position order.
inline constexpr const char* PlanoViagem_ComandoConfiguracao =
    "SELECT DC.CODIGO AS CODIGOCOMANDO, DC.DESCRICAO, DC.IDENTIFICADOR, DC.TIMEOUT_RECONEXAO, P.ARREDONDAMENTO, "
    "P.ESCALA, P.MASCARA, P.TAMANHOBYTES, P.TIPO_CAMPO, P.VALORFIXO FROM DISPOSITIVOS_COMANDOS DC "
    "JOIN DISPOSITIVOS_COMANDOS_PARAM P ON P.CODIGODISPOSITIVOCOMANDO = DC.CODIGO AND P.APAGADO = 'F' "
    "WHERE DC.CODIGOTIPODISPOSITIVO = :CODIGOTIPODISPOSITIVO AND DC.RESPOSTACOMANDO = 'AAE' AND DC.APAGADO = 'F' "
    "ORDER BY P.POSICAO, P.CODIGO";
// A vehicle's device of a device type.
inline constexpr const char* PlanoViagem_IdentificarDispositivo =
    "SELECT FIRST 1 D.CODIGO, TD.IDENTIFICADOR AS IDENTIFICADOR_DISPOSITIVO, T.IDENTIFICADOR AS "
    "INDETIFICADOR_TECNOLOGIA, VD.CODIGOAVLS, D.NUMERO_SERIE FROM VEICULOS_DISPOSITIVOS VD "
    "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO "
    "LEFT JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
    "WHERE VD.CODIGOVEICULO = :CODIGOVEICULO AND D.CODIGOTIPODISPOSITIVO = :CODIGOTIPODISPOSITIVO "
    "AND VD.REMOVIDO = 'F' ORDER BY VD.CODIGO";

}  // namespace sql::comandos_servicos

// A fresh CRC of a configuration: any of 0..64999.
int32_t NovoCRC();

}  // namespace dbclient
