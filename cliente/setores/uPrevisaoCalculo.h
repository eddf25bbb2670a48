#pragma once
// What the forecast screens work out from a run's forecast figures, apart from their widgets: the
// delay texts of the partials and of the whole route, the percentage travelled, the partial in
// progress, the situation text, the run's colour by its time tolerances, the estimate of an ended
// run's open partials, the four rows of the partials table and the stored column widths. Delays
// and times are in days (a date-time's fraction is the time of day), distances in km.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cliente::setores {

// A signed delay in days as "hh:nn", "-" in front when it is below zero. A delay of a day or more
// shows all its hours ("26:24" for 1.1 days): the dispatcher must see how late a run is, not the
// time of day the delay would be.
std::string TextoAtraso(double dias);
// The whole route's delay: as a partial's, but a total of exactly 0 also gets the "-" (only a
// route that is late goes without it).
std::string TextoAtrasoTotal(double dias);
// A time of the forecast as the grids show it, "08h05m"; only its time of day.
std::string TextoTempo(double dias);

// "ABERTO" for a run that is "ATIVO", anything else as it comes ("FECHADO").
std::string SituacaoPrevisao(std::string_view situacao);
inline constexpr const char* kSituacaoFechado = "FECHADO";

// Travelled distance of the planned one in percent, at most 100; 0 without a planned distance.
double PorcentagemDistancia(double percorrida, double prevista);

// The partial in progress: 0 for an ended run or with all four closed, else the first open one
// after closed ones (2, 3 or 4), else 1.
int CalcularParcialAtual(bool fechado, const std::array<bool, 4>& fechadas);
// "3ª", or "Finalizado" for 0.
std::string TextoParcialAtual(int parcial);

// A run's colour rule. Colours are RGB numbers; tolerances are times of day in days.
struct TCoresPrevisao {
  int64_t Padrao = 0;
  int64_t TmpMin = 0;
  int64_t TmpMax = 0;
  double TolerTmpMin = 0;
  double TolerTmpMax = 0;
  int64_t Fechado = 0;  // the closed runs' dark colour
};
// The closed colour for an ended run; for a late one (total delay above 0) the maximum colour when
// its delay, in whole minutes as its text shows it, is beyond the maximum tolerance, else the
// minimum colour beyond the minimum tolerance, else the default. A delay equal to a tolerance stays
// on the lower colour; a delay of a day or more is compared by its value, never by a wrapped text.
int64_t CorSetor(const TCoresPrevisao& cores, double atrasoTotal, bool fechado);

// The estimate of an ended run's open partial: (1 - done / planned distance) x the planned time of
// partial 1, as "hh:nn"; "00:00" without a planned distance or for an estimate below zero.
std::string EstimativaParcial(double distExec, double distCalc, double parcial1TmpCalc);

// One run's partials as the forecast sector screen keeps them (times counted from the run's
// start, distances each partial's own).
struct TParciaisPrevisao {
  bool Fechado = false;  // the run ended
  std::array<double, 4> Atraso{};
  std::array<bool, 4> Fechada{};
  std::array<bool, 4> Atrasada{};
  std::array<double, 4> TmpCalc{};
  std::array<double, 4> TmpExec{};
  std::array<double, 4> DistCalc{};
  std::array<double, 4> DistExec{};
};
// The four partial delay texts: each partial's own, but the open partials of an ended run take
// the estimate above.
std::array<std::string, 4> TextosAtrasoParciais(const TParciaisPrevisao& p);

// A row of the partials table ("Estatísticos").
struct TLinhaParcial {
  int Parcial = 0;
  double TmpCalc = 0;  // the partial's own planned time
  double TmpExec = 0;  // the partial's own spent time
  double DistCalc = 0;
  double DistExec = 0;
  std::string Atraso;
  std::string Situacao;  // "Finalizada", "Finalizada Atrasada", "Em Execução", "Não Executada"
};
// Partials 1 to 4. A partial's spent time is its cumulative time less the previous one's, or its
// own cumulative value while that is not above the previous one (a partial not begun): never a
// negative difference.
std::array<TLinhaParcial, 4> LinhasParciais(const TParciaisPrevisao& p);

// A stored width list ("90 90,130"): one entry per item, split at blanks and commas; an item that
// is not a whole number above zero gives nothing, so its column keeps its width.
std::vector<std::optional<int>> LerLarguras(std::string_view texto);
// The list as stored: every width preceded by a blank.
std::string EscreverLarguras(const std::vector<int>& larguras);

}  // namespace cliente::setores
