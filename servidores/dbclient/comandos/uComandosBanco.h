#pragma once
// Database steps shared by the preparation and the dispatch of commands.
#include <optional>
#include <string>

#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "servidores/dbclient/host/uPoolConexoes.h"

namespace dbclient {

// Comandos.GetCodigoComandoDispositivo: the next command code; raises "Codigo de Pendencia não
// foi gerada com sucesso" for a negative one.
int64_t GerarCodigoComando(TPoolConexoes::TConexaoPool& c);

// Comandos.InserirPendencias (and Comandos.InserirPendenciasCMD with its payload) in the
// connection's transaction, not committed: the pending row of a command whose code is set.
void InserirPendencia(TPoolConexoes::TConexaoPool& c, const TipoGeoReferenciamento_Intf::TComandoDispositivo& cmd,
                      TDateTime agora);

// FinalizarPendencias, not committed.
void FinalizarPendencia(TPoolConexoes::TConexaoPool& c, int64_t codigo);

// The catalogue command of a real-time start or stop and its parameter lines ("TimeOut=...",
// "TotalParametros=..." and five lines a parameter, separated by carriage returns).
struct TComandoCatalogo {
  int32_t Codigo = 0;
  std::string Identificador;
  std::string TextoTimeOut;  // empty when the catalogue has no such command
  std::string Parametros;
};
// sqlComando: TempoReal.Timeoutcomando (with the response type) or Comandos.GetCodigoComando (the
// "TTR" of the technology; respostaComando empty).
TComandoCatalogo LerComandoCatalogo(TPoolConexoes::TConexaoPool& c, const char* sqlComando,
                                    const std::string& tecnologia, const std::string& respostaComando);

}  // namespace dbclient
