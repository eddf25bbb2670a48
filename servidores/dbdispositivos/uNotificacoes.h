#pragma once
// The store's messages to the other servers: the application server ("DBClient"), the
// processing server ("ServidorProcessos") and the collection-status feeder
// ("HistoricoStatusColeta"). All are fire-and-forget with an empty Receiver.
#include <functional>
#include <string>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/DBDispositivos_Intf.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/bd/banco.h"

class TCanalComunicacao;

namespace dbd {

// The channel the routines send through (the communication manager's); none: nothing is sent.
void DefinirCanalNotificacoes(TCanalComunicacao* canal);
TCanalComunicacao* CanalNotificacoes();

namespace uFuncoesDBClient {
void EnviarComandosDispositivo(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& lista);
void ProcessarSetores(const contrato::TROArray& lista);
void InformarNovoStatusVeiculo(const ServidorDataBase_Intf::ListaStatusVeiculo& lista);
void AtualizarStatusComandoListaDBC(const TipoGeoReferenciamento_Intf::ListaStatusComando& lista);
void InformarNovasMensagens(const contrato::TROArray& lista);
void TestarConexaoDB();
}  // namespace uFuncoesDBClient

namespace uFuncoesServProcessos {
void NovosAlarmes();
void NotificarMacros(const contrato::TROArray& lista);
void NotificarStatusMacro(const std::string& numeroSerie, int codigoVeiculo, int codigoDispositivoApontamento,
                          TDateTime dataHoraGMT, bool origemMobile, int statusColeta);

// Writes the items into TABELAS_BUFFER_PROCESSOS on the caller's transaction, with codes
// reserved from GEN_TABELAS_BUFFER_PROCESSOS in one step and written into the items; raises on a
// failure. A worker that stores what the events speak of writes them here before its commit, so
// that the rows and what they tell of are committed (or undone) together: the processing server
// reads the buffer on its own period, also when the message below never reaches it.
void GravarEventosColetor(plataforma::bd::TTransacao& tra, TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& lista);
// "NotificarEventosColetor" to "ServidorProcessos" with the list (its codes already written).
void EnviarEventosColetor(const TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& lista);

// GravarEventosColetor on a transaction of its own on the caller's connection, committed, then
// the list (now carrying the codes) handed to `enviar` (default: EnviarEventosColetor). When
// writing fails, the rows are rolled back, the failure is logged, and nothing is sent: the
// processing server is never told about codes that do not exist. An empty list is sent as it
// is. Answers whether it sent.
bool NotificarEventosColetor(
    plataforma::bd::TBancoDados& banco, TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& lista,
    TNorvaleLogger* log,
    const std::function<void(const TipoGeoReferenciamento_Intf::ListaNotificacaoColetor&)>& enviar = {});
}  // namespace uFuncoesServProcessos

}  // namespace dbd
