#pragma once
// The sector fulfilment reports' rules, apart from their windows (the burn of a sector's
// collection points along the trucks' trips is the shared corridor burn, setores::QueimarCorredor):
// the counts printed from it, which of a sector's
// chosen executions are reported, each trip row's distance, the day label and the odometer and
// engine-hour texts of the sector verification list.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace tabelas {
class Tabela;
}

namespace cliente::cumprimento {

struct TContagem {
  int Total = 0;
  int NaoCumpridos = 0;
  int Cumpridos() const { return Total - NaoCumpridos; }
  // 0 when nothing was fulfilled (a sector without points too).
  double Porcentagem() const { return Cumpridos() == 0 ? 0.0 : Cumpridos() * 100.0 / Total; }
};

// The collection points ("DS") and those of them left unburnt; the table is left filtered on the
// unburnt collection points, so the rows listed next are those.
TContagem ContarPontos(tabelas::Tabela& pacman);

// What the processing server burnt of a sector's points on a day, through its executions'
// compliances: the points the live burn marked done (the forecast and the sector screens read the
// same marks), in the order they burnt. `Registrada` is false when no execution of the day has a
// compliance with points: then the trucks' tracks decide (the corridor burn).
struct TQueimaDoDia {
  bool Registrada = false;
  std::vector<int32_t> Queimados;
};

// Opens `queimados` (the "Relatorios.Pacman.Queimados" set) for the sector, the day and the company
// and reads it.
TQueimaDoDia LerQueimaDoDia(tabelas::Tabela& queimados, int32_t setor, TDateTime dia, int32_t empresa);

// QUEIMADO "T" on the rows of `pacman` whose CODIGO the day burnt (the others "F"); `visitados` (may
// be null) gets the codes it holds, in burning order, as the corridor burn gives them.
void MarcarQueimados(tabelas::Tabela& pacman, tabelas::Tabela* visitados, const std::vector<int32_t>& queimados);

// One chosen execution as the duplicates rule reads it.
struct TExecucaoEscolhida {
  int32_t CodigoSetor = 0;
  std::string Veiculo;
  bool SemFim = false;
  bool Escolhida = true;
};

// The same sector chosen more than once for the same vehicle keeps only its closed runs: each of
// those rows without an end is unchosen (both without an end: neither stays).
void DesmarcarDuplicados(std::vector<TExecucaoEscolhida>& execucoes);

// Each collection period's trip distance in km: the trip splitter may cut one period's track in
// several pieces, so the pieces are counted by the period they came from (`pecasPorPeriodo`, in
// the order the pieces were appended; `comprimentos` in metres), never by their position.
std::vector<double> DistanciasPorPeriodo(const std::vector<int>& pecasPorPeriodo,
                                         const std::vector<double>& comprimentos);

// One operation period on a day: from the day at the period's time of day (INICIO) for its
// duration in days (FIM), ending on the next day when it passes midnight.
struct TPeriodoDia {
  TDateTime Inicio = 0, Fim = 0;
};
TPeriodoDia PeriodoDoDia(TDateTime dia, TDateTime inicio, double duracao);

// A period's item in the by-vehicle window: the first 14 characters of the operation, " - ", the
// period, " - " and "(hh:nn-hh:nn)".
std::string TextoPeriodo(const std::string& operacao, const std::string& periodo, TDateTime inicio, double duracao);

// A collection point's type as the reports print it: "Coleta" for "DS", "Desloc." for "DN",
// "Manual" otherwise.
std::string TipoPonto(const std::string& tipo);

// "dd/mm/yyyy - <weekday>" ("20/01/2026 - Terça").
std::string RotuloDia(TDateTime dia);

// A count of seconds as hours and minutes, "%s:%s", each at least two digits; every hour is
// kept (252,000,000 s read "70000:00").
std::string HorasMinutos(int64_t segundos);

// The readings of one execution of the verification list.
struct TLeiturasExecucao {
  double Odometro = 0, OdometroFim = 0;     // pulses
  double PulsosAcumulados = 0;              // of the latest odometer setting at or before the start
  double Hodometro = 0;                     // the setting's odometer (km)
  double Fator = 0;                         // calibration factor (pulses per km)
  int64_t Horimetro = 0, HorimetroFim = 0;  // seconds
};

struct TTextosLeituras {
  std::string HodometroInicio, HodometroFim, HorimetroInicio, HorimetroFim;
};

// The odometer from the pulses when the vehicle has a factor ("###,###,##0.000"; an end reading
// of 0 is "Não Finalizado", and so is then the end engine time), else both odometer texts empty;
// the engine times as HorasMinutos.
TTextosLeituras TextosLeituras(const TLeiturasExecucao& l);

}  // namespace cliente::cumprimento
