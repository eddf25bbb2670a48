#pragma once
// LeitorLogs' alarm event rebuild for one registration: the events decoded from "5B67" packets
// become real-time alarm rows with their dynamic values in the command file
// "AlarmesTempoReal_<serial>_<yymmdd>_<hhnn>.sql" (applied when asked). Dynamic values are
// scaled and the validation time taken from the event parameters of the AVL technology ("10")
// and device kind ("00"); a scaled value is written with two decimals and the configured
// decimal separator (never the process locale).
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "ferramentas/leitorlogs/historico.h"

namespace leitorlogs {

using TListaAlarmes = std::map<int64_t, std::unique_ptr<DBDispositivos_Intf::TAlarmesV2>>;

struct TParametroEvento {
  int Posicao = 0;
  bool TempoValidacao = false;
  double Escala = 1;
};
// technology -> device kind -> event -> parameters in position order (identifiers as text).
using TParametrosAlarmes =
    std::map<std::string, std::map<std::string, std::map<std::string, std::vector<TParametroEvento>>>>;

// "a:b" as a / b; a missing part reads as 1.
double RazaoTexto(const std::string& texto);

class TReconstrucaoAlarmes {
public:
  TReconstrucaoAlarmes(plataforma::bd::TBancoDados& banco, TOpcoesReprocessamento opcoes,
                       std::function<void(const std::string&)> log, std::atomic<bool>& cancelar,
                       std::function<double()> agora = {}, std::string separadorDecimal = ",");

  // calcularHodometro: the registration's pulses to metres (used with HodometroMetros).
  std::optional<std::filesystem::path> Processar(const TVeiculo& veiculo, TListaAlarmes& alarmes, int& processados,
                                                 const std::function<int64_t(int64_t)>& calcularHodometro);

  void CarregarParametrosAlarmes();
  // Scales the alarm's dynamic values in place; returns its validation time.
  int AplicarParametrosAlarme(const std::string& tecnologia, const std::string& dispositivo,
                              DBDispositivos_Intf::TAlarmesV2& alarme);

private:
  void Log(const std::string& s) const {
    if (fLog) fLog(s);
  }
  plataforma::bd::TBancoDados& fBanco;
  TOpcoesReprocessamento fOpcoes;
  std::function<void(const std::string&)> fLog;
  std::atomic<bool>& fCancelar;
  std::function<double()> fAgora;
  std::string fSeparador;
  std::optional<TParametrosAlarmes> fParametros;
};

}  // namespace leitorlogs
