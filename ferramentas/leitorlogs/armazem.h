#pragma once
// LeitorLogs' packet store: each whole packet read from a unit log is decoded by its code and
// its records are filed per unit and kind, keyed by their local time (one record per time; a
// later one with a time already held is dropped). Records outside the record window are
// dropped with a log line.
//   "5B21"  a macro; "5B23" a macro download;
//   "5B62"  periodic packet: its history tail, decoded as a GPS track;
//   "5B08"  history download: a GPS track;
//   "5B67"  alarm events;
//   "5B64"  one statistics record (full or partial);
//   "5B65"  a statistics download (records of 80, 96 or 103 bytes by their first byte).
// The decoders are the AVL device server's, with the time-zone lookup given by the caller.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "ferramentas/leitorlogs/leitor_linhas.h"
#include "ferramentas/leitorlogs/macros.h"
#include "servidores/avl/ProcessarPontoAVL.h"

namespace leitorlogs {

// A record's key: its local time in whole milliseconds.
int64_t ChaveTempo(double dataHora);

struct TPacotesUnidade {
  TListaMacros Macros;
  std::map<int64_t, std::unique_ptr<DBDispositivos_Intf::TPontosBaixaRastreamento>> Historico;
  std::map<int64_t, std::unique_ptr<DBDispositivos_Intf::TAlarmesV2>> Alarmes;
  std::map<int64_t, std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>> Telemetria;
};

class TArmazemPacotes {
public:
  // estaNoPeriodo: the record window (mode 1) for a local time.
  TArmazemPacotes(const TContextoDecodificacao& ctx, std::function<bool(double)> estaNoPeriodo,
                  std::function<void(const std::string&)> log);

  // Decodes one packet (hex text) and files its records. A failure is logged and the packet lost.
  void AdicionarPacoteEquipamento(const std::string& serial, const std::string& hex, bool modoParcial,
                                  const TTipoPacote& tipo);

  TPacotesUnidade* Unidade(const std::string& serial);
  // A new unit folder: the macro download's leftover and repeat memory are cleared.
  void LimparMacros() { fMacros.Limpar(); }
  void Liberar(const std::string& serial) { fUnidades.erase(serial); }

  // The history track of a "5B62" packet's tail, decoded; none when it carries no track.
  std::unique_ptr<DBDispositivos_Intf::ListaPontosBaixaHistorico> ExtrairHistoricoPeriodico(const std::string& serial,
                                                                                            const std::string& bytes);
  // The statistics records of a "5B65" download (one frame, or the joined parts of a multi-part
  // one), each chunk decoded as a partial record; what decoded before a bad chunk is kept.
  std::vector<std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>> CreatePontoTelemetriaBaixa(
      const std::string& serial, const std::string& bytes, bool modoParcial);
  // The alarm events of a "5B67" packet, with this reprocessor's lines (year 0, the time
  // fallbacks, a failure that empties the list).
  std::unique_ptr<DBDispositivos_Intf::Lista_AlarmesV2> CreatePacoteEventoAlarme(const std::string& serial,
                                                                                 const std::string& bytes);
  // The statistics record of a "5B64" packet when it decoded; a failure is logged by its step.
  std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO> CreatePontoTelemetria(const std::string& serial,
                                                                               const std::string& bytes);
  std::unique_ptr<DBDispositivos_Intf::ListaPontosBaixaHistorico> DecodificarTrajeto(const std::string& serial,
                                                                                     const std::string& bytes);

private:
  void Log(const std::string& s) {
    if (fLog) fLog(s);
  }
  const TContextoDecodificacao& fCtx;
  std::function<bool(double)> fNoPeriodo;
  std::function<void(const std::string&)> fLog;
  std::map<std::string, TPacotesUnidade> fUnidades;
  TDecodificadorMacros fMacros;
};

// The bytes of a hexadecimal text; raises on a digit that is not hexadecimal.
std::string HexParaBytesEstrito(const std::string& hex);

}  // namespace leitorlogs
