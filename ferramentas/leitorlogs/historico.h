#pragma once
// LeitorLogs' history rebuild for one registration (vehicle and device): the history points
// decoded from the unit's logs that the database does not hold yet get an odometer and hour
// meter carried from the point before them and become calls of SYS_INSERIRHISTORICO_REPROC in
// the command file "ComandosHistoricos_<serial>_<yymmdd>_<hhnn>.sql"; the file is applied when
// asked, and then, when asked too, the vehicle's history keys are put back in time order.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "contrato/DBDispositivos_Intf.h"
#include "ferramentas/leitorlogs/script.h"
#include "plataforma/bd/banco.h"

namespace leitorlogs {

// One vehicle–device registration.
struct TVeiculo {
  int32_t CodigoVeiculo = 0, CodigoDispositivo = 0;
  std::string NumeroSerie, Identificador;
  int32_t CodigoOperacao = 0, CodigoOperacaoTecnologia = 0;
  double DataHoraAtivacao = 0, DataHoraRemocao = 0, UltimoArquivo = 0;
  double HorarioVeraoAvlInicio = 0, HorarioVeraoAvlFim = 0;
  int32_t FusoHorarioVerao = 0, FusoHorarioOficial = 0;
  std::string HodometroCalibrado;
  double FatorCalibragem = 0;
  int64_t Hodometro = 0, PulsosAcumulados = 0;
  bool UtilizaOperacaoTempoReal = false;
};

struct TOpcoesReprocessamento {
  double DataInicio = 0, DataFim = 0;  // record window (local time)
  bool HodometroMetros = false;
  bool OrdenarHistorico = false;
  bool ExecutarScript = false;
  std::filesystem::path CaminhoLogs;  // where the command files go
};

using TListaHistorico = std::map<int64_t, std::unique_ptr<DBDispositivos_Intf::TPontosBaixaRastreamento>>;

class TReconstrucaoHistorico {
public:
  TReconstrucaoHistorico(plataforma::bd::TBancoDados& banco, TOpcoesReprocessamento opcoes,
                         std::function<void(const std::string&)> log, std::atomic<bool>& cancelar,
                         std::function<double()> agora = {});

  // Filters, renders, writes (and applies, and reorders, when asked) one registration's points.
  // Returns the command file, when one was written. `processados` grows by one a rendered point.
  std::optional<std::filesystem::path> Processar(const TVeiculo& veiculo, TListaHistorico& pontos, int& processados);

  // The parts, for tests.
  void FiltrarPacotesJaInseridos(const TVeiculo& veiculo, TListaHistorico& pontos);
  // Odometer and hour meter of P from the previous point A; true when P had its own odometer.
  // A then becomes a copy of P.
  bool ProcessarHodometroHorimetro(DBDispositivos_Intf::TPontosBaixaRastreamento& p,
                                   DBDispositivos_Intf::TPontosBaixaRastreamento& a) const;
  DBDispositivos_Intf::TPontosBaixaRastreamento& BuscarPontoAnterior(const std::string& serial, int32_t veiculo,
                                                                     double dataHoraGMT);
  // The call of one point, parameters set.
  TComandoSQL ComandoPonto(const TVeiculo& veiculo, const DBDispositivos_Intf::TPontosBaixaRastreamento& p,
                           bool absoluto) const;

private:
  void Log(const std::string& s) const {
    if (fLog) fLog(s);
  }
  plataforma::bd::TBancoDados& fBanco;
  TOpcoesReprocessamento fOpcoes;
  std::function<void(const std::string&)> fLog;
  std::atomic<bool>& fCancelar;
  std::function<double()> fAgora;
  std::map<std::string, std::unique_ptr<DBDispositivos_Intf::TPontosBaixaRastreamento>> fAnteriores;
};

}  // namespace leitorlogs
