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

}  // namespace sql::comandos_servicos

}  // namespace dbclient
