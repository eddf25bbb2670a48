#pragma once
// LeitorLogs' telemetry rebuild for one registration: the statistics records decoded from
// "5B64"/"5B65" packets are written at once (one transaction for the list), each statement as
// its prepared form with bound parameters, and also rendered into the command file
// "Telemetria_<serial>_<yymmdd>_<hhnn>.sql" so the same rows can be applied elsewhere. Partial
// odometer and consumption follow from the stored row of the five days before the first record.
// A record already stored (same vehicle, local time and partial flag) keeps its code.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "contrato/DBDispositivos_Intf.h"
#include "ferramentas/leitorlogs/historico.h"

namespace leitorlogs {

using TListaTelemetria = std::map<int64_t, std::unique_ptr<DBDispositivos_Intf::TEstatisticoZORO>>;

class TReconstrucaoTelemetria {
public:
  TReconstrucaoTelemetria(plataforma::bd::TBancoDados& banco, TOpcoesReprocessamento opcoes,
                          std::function<void(const std::string&)> log, std::atomic<bool>& cancelar,
                          std::function<double()> agora = {});
  std::optional<std::filesystem::path> Processar(const TVeiculo& veiculo, TListaTelemetria& registros,
                                                 int& processados);

private:
  void Log(const std::string& s) const {
    if (fLog) fLog(s);
  }
  plataforma::bd::TBancoDados& fBanco;
  TOpcoesReprocessamento fOpcoes;
  std::function<void(const std::string&)> fLog;
  std::atomic<bool>& fCancelar;
  std::function<double()> fAgora;
};

}  // namespace leitorlogs
