#pragma once
// The rules of the operations list and editor that need no window: the settings' time and address
// checks, the daylight-saving zones, the record's defaults, the periods' durations, the
// calibrations' time checks, the cloning items, the sector narrowing and the alarm counters' batches.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cliente::operacao {

// "IP Macro Destino": empty passes; otherwise exactly four parts separated by dots, each a whole
// number from 0 to 255 (digits only, at most three of them).
bool IpMacroValido(std::string_view texto);

// A time text of the settings and of the calibrations: trimmed, 5 ("hh:mm") or 8 ("hh:mm:ss")
// characters and, untrimmed, fewer than 9; hours below 24, minutes and seconds below 60.
bool HoraValida(std::string_view texto);

// The time text "hh:mm" (blanks around ignored) as a fraction of a day; none when it is not a time
// of day (hours below 24, minutes below 60).
std::optional<double> HoraDoDia(std::string_view texto);

// A period's duration in days: end minus start, or across midnight end + 1 - start (equal times a
// whole day).
double DuracaoPeriodo(double inicio, double fim);

// A date-time's time of day as "hh:nn", to the nearest minute (the date part left out).
std::string HoraDoDiaTexto(double dataHora);

// The duration shown "hh:nn": "00:00" when there is none, else its time of day rounded to six
// decimal places of a day and to the minute (a whole day shows "00:00").
std::string DuracaoFormatada(std::optional<double> duracao);

// The zones' boxes: "(GMT-05:00)" is item 0; the stored value is the hours west of GMT.
constexpr int FusoDoIndice(int indice) { return 5 - indice; }
constexpr int IndiceDoFuso(int fuso) { return 5 - fuso; }
// Choosing an official zone picks the summer zone one hour less west (one place to the right).
constexpr int IndiceVeraoDoOficial(int indiceOficial) { return indiceOficial + 1; }
// The entry messages' window from the exit messages' one: the same instant plus the zone's hours
// (date-times in days).
double HorarioEntrada(double saida, int indiceFuso);

// TEMPOPARADA when the record enters editing: an empty one takes the same default as a new
// operation ("00:02:00", two minutes), never "02:00".
std::string TempoParadaAoEditar(std::string_view atual);
// CLIENTES_VISUALIZARBAIXA and REFERENCIAS_VISUALIZARBAIXA as they open: the old values "R" and
// "A" become "I"; the item of the combo ("T" 0, "I" 1, else none).
std::string VisualizarBaixaAoAbrir(std::string_view valor);
int ItemVisualizarBaixa(std::string_view valor);

// The items a clone copies, as the dialog's boxes are ticked.
struct ItensClonagem {
  bool Alarmes = true, Calibragem = true, Periodos = true, Tecnologia = true, Clientes = true, Referencias = true,
       Rotas = true, Setores = true, Telemetria = true;
};
// The codes the server takes, in its order; alarm patterns only with the technology.
std::vector<std::string> CodigosClonagem(const ItensClonagem& itens);

// The available sectors' narrowing: the selected macro sectors (none: "CODIGOMACROSETOR=-1"),
// and a chosen sector type other than "TODOS" (-1000).
constexpr long long kTodosTiposSetor = -1000;
std::string FiltroSetoresDisponiveis(const std::vector<long long>& macroSetores,
                                     std::optional<long long> tipo = std::nullopt);

// The alarm counters go to the alarm service in batches of at most `tamanho` items: the [first,
// last) ranges of `total` items, in order.
std::vector<std::pair<std::size_t, std::size_t>> Lotes(std::size_t total, std::size_t tamanho = 100);

}  // namespace cliente::operacao
