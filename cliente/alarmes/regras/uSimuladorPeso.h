#pragma once
// The arithmetic of an alarm event's weight page: the loss simulator ("Simular"), the reverse
// computations of the permitted percent and of the weight, and the texts of times and numbers
// the page shows. No toolkit here: the page hands its boxes' texts in and shows what comes out.
//
// Numbers are read by the page's own rule, never by a process-wide decimal separator: the first
// ',' of a text stands for '.'.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cliente::alarmes {

// A text that is not the number or time it should be; the simulation that met it stops.
class ETextoInvalido : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// "hh:mm:ss" of a second count, each part at least two digits; hours are not limited to two.
std::string SegundosParaTexto(int64_t segundos);
// "hh:mm:ss" (or "hhh:mm:ss" for a text of 9 characters or more) in seconds.
int64_t TextoParaSegundos(std::string_view texto);
// "hh:mm" or "hh:mm:ss" (two digits each) as a time of day, a fraction of a day with date part
// 0, as the processing server reads the rules' times; none when it is not one.
std::optional<double> HoraDoDia(std::string_view texto);
// The time of day of a day fraction (its date part left out) as "hh:mm:ss", or "hh:mm".
std::string TextoHoraDoDia(double dia, bool segundos);
// x rounded half up at 9 decimals, then truncated to a whole number (every second count and the
// weight the page shows pass through it).
int64_t Arredondar(double x);
// A number as the page types it: the first ',' read as '.'; an empty text is 0.
double LerNumero(std::string_view texto);
// "#00.00" (at least two integer digits) and "000.00" (at least three).
std::string FormatarPontos(double valor);
std::string FormatarPercentual(double valor);

struct TEntradaSimulacao {
  std::string Peso;        // "Peso"
  std::string Periodo;     // "hh:mm", the period of work per day
  std::string FaixaVerde;  // whole percent of the period
  std::string Duracao;     // "hh:mm:ss", the event's predicted duration
  std::string Permitido;   // percent of the green band tolerated per day
  int Ocorrencias = 1;
  int Dias = 1;
};

struct TResultadoSimulacao {
  double TempoFaixaVerde = 0;  // seconds
  int64_t DuracaoSegundos = 0;
  double PerdaExcedente = 0;  // seconds
  double Pontos = 0;
  std::string TextoFaixaVerde, TextoPerda, TextoTolerancia, TextoPontos;
};

// ETextoInvalido when a box cannot be read.
TResultadoSimulacao Simular(const TEntradaSimulacao& e);
// The permitted percent that tolerates exactly the simulated loss ("Calcular % Permitido"),
// formatted "000.00".
std::string CalcularPercentualPermitido(const TEntradaSimulacao& e);
// The weight by which one occurrence beyond `ocorrenciasPeso` loses `perdaDesejada` points
// ("Calcular Peso"), as a whole number.
int64_t CalcularPeso(const TEntradaSimulacao& e, std::string_view perdaDesejada, int ocorrenciasPeso);

}  // namespace cliente::alarmes
