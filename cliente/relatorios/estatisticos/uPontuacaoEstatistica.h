#pragma once
// The green-band score the statistical reports share: the fleet statistics, telemetry, driver
// statistics and driver ranking read the events of one statistics detail the same way (the
// device event's number as text), split the engine hours, measure the driver's and the
// operation's efficiency, weigh every excess event against the time analysed and score the
// detail from the driver's efficiency down. What differs between those reports is a
// `TVariantePontuacao`, one per report (`VarianteFrota` and the others below).
//
// Use, per statistics detail:
//
//     const auto& v = estatistica::VarianteTelemetria();
//     estatistica::TEventosClassificados c = estatistica::ClassificarEventos(detalhe.Eventos, v);
//     const double pfv = estatistica::EficienciaMotorista(c.DentroFaixaVerde, c.AnaliseFaixaVerde);
//     const double pontos = estatistica::Pontuar(c.Excessos, c.AnaliseFaixaVerde, pfv, v);
//
// `Pontuar` fills each excess's allowed, exceeded and discounted values; the caller copies them
// into its tables. Durations are day fractions (1.0 = 24 hours), as everywhere in the client.
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/base/datahora.h"

namespace ServidorDataBase_Intf {
class ListaEstatisticoEventos;
}  // namespace ServidorDataBase_Intf

namespace cliente::estatistica {

// One second and one sixtieth of a second, in days.
inline constexpr double kUmSegundo = 1.0 / 86400;
inline constexpr double kSexagesimoSegundo = 1.0 / 5184000;

// What an event identifier means to a statistics detail.
enum class TClasseEvento {
  AnaliseFaixaVerde,    // "46": time analysed for the green band
  DentroFaixaVerde,     // "48": time inside the green band
  Horimetro,            // "16": engine-on hours
  FreioEstacionamento,  // "36": parking-brake count
  Sensor,               // "28", "30", "14"
  Ignorado,             // "20"
  Excesso,              // every other identifier: an allowed share of the analysed time and a weight
};

struct TVariantePontuacao {
  // The fleet statistics round each discount and the final score to two decimals (half up).
  bool ArredondarDuasCasas = false;
  // Telemetry takes the exceeded time as the difference of the two times of day (`DiferencaHorario`).
  bool ExcedidoPorDiferencaHorario = false;
  // Telemetry: events "52" and "54" carry their registered time as a count of seconds in `Total`.
  bool RegistradoEmSegundos52e54 = false;
  // The driver ranking reads only the green-band events: "16" and "36" are excesses there and
  // the sensors are ignored.
  bool SomenteFaixaVerde = false;
  // The fleet statistics keep only the whole days of the stopped time of a detail without
  // engine hours.
  bool ParadoSoDiasSemHorimetro = false;
};

const TVariantePontuacao& VarianteFrota();
const TVariantePontuacao& VarianteTelemetria();
const TVariantePontuacao& VarianteMotorista();
const TVariantePontuacao& VarianteRanking();

TClasseEvento ClassificarEvento(std::string_view identificador, const TVariantePontuacao& v);
// The printed place of a sensor: 1 for "28", 2 for "30", 3 for "14", 0 for any other.
int PosicaoSensor(std::string_view identificador);

// The registered time of an excess event.
TDateTime TempoRegistrado(std::string_view identificador, TDateTime tempoTotal, int total, const TVariantePontuacao& v);

// The split of the engine hours into movement and stop. `paradoAtual` is the detail's stopped
// time before the engine hours arrive (0 when empty).
struct TDivisaoHorimetro {
  TDateTime ParadoPeriodo = 0;
  double PercentualHorimetro = 100;
  double PercentualMovimento = 0;
  double PercentualParado = 0;
};
TDivisaoHorimetro DividirHorimetro(TDateTime motorLigado, TDateTime movimento, TDateTime paradoAtual,
                                   const TVariantePontuacao& v);

// `PFV`: the share of the analysed time spent inside the green band, in %; 0 without analysis.
double EficienciaMotorista(TDateTime dentroFaixaVerde, TDateTime analiseFaixaVerde);
// `PFO`: the analysed time over the engine hours, in %; 0 unless analysis, distance and engine
// hours are all above 0.
double EficienciaOperacao(TDateTime analiseFaixaVerde, double kmTotal, TDateTime motorLigado);

// One excess row. The event's values come in; `Pontuar` (or `CalcularExcesso`) fills the rest.
// A row made for a detail without events (the blank row its printout keeps) has no name, count
// 0 and nothing registered, and scores no discount.
struct TExcesso {
  std::string Identificador;  // the event's identifier ("" for the blank row)
  std::string Descricao;
  std::string Abreviatura;
  int Posicao = 0;
  int Total = 0;
  double Percentual = 0;
  int Peso = 0;
  TDateTime Registrado = 0;
  TDateTime TempoTotal = 0;  // as the event carried it
  // Computed:
  TDateTime Permitido = 0;
  TDateTime Excedido = 0;
  double Desconto = 0;

  bool EmBranco() const { return Identificador.empty() && Descricao.empty() && Total == 0 && Registrado == 0; }
};

void CalcularExcesso(TExcesso& e, TDateTime analiseFaixaVerde, const TVariantePontuacao& v);

// Computes every excess against the analysed time and returns the score: `pfv` less each
// discount in order; a row with no discount at all scores `pfv`; a score never goes below 0,
// and one that reached 0 through discounts stays 0.
double Pontuar(std::vector<TExcesso>& excessos, TDateTime analiseFaixaVerde, double pfv, const TVariantePontuacao& v);

// A sensor row of a detail.
struct TSensor {
  std::string Identificador;
  std::string Descricao;
  std::string Abreviatura;
  int Posicao = 0;
  int Total = 0;
  TDateTime TempoTotal = 0;
};

// The events of one detail by class, in the order they came. A detail without any event gets
// one blank excess row, so that its excess section and its score still print.
struct TEventosClassificados {
  TDateTime AnaliseFaixaVerde = 0;
  TDateTime DentroFaixaVerde = 0;
  bool TemHorimetro = false;
  TDateTime MotorLigado = 0;
  bool TemFreioEstacionamento = false;
  int FreioEstacionamento = 0;
  std::vector<TSensor> Sensores;
  std::vector<TExcesso> Excessos;
  // The sensors and excesses in arrival order, as (is sensor, index in its vector): the order
  // the report's event columns take.
  std::vector<std::pair<bool, size_t>> Ordem;
};
TEventosClassificados ClassificarEventos(const ServidorDataBase_Intf::ListaEstatisticoEventos* eventos,
                                         const TVariantePontuacao& v);

// Whether an event is among those chosen as report columns: the chosen set keeps an identifier as
// the text of its integer value, the answer carries it as the device writes it ("04"), so both are
// also compared as numbers.
bool EventoEscolhido(const std::set<std::string>& escolhidos, const std::string& identificador);

// round2 of the fleet statistics: Trunc(x / 0.01 + 0.5) × 0.01.
double Arredondar2(double x);
// Rounds to two decimals with a half going to the even neighbour (the efficiency pies).
double Arredondar2Par(double x);

// "HH:MM:SS" of later − earlier by their times of day (whole seconds, whole days left out),
// "00:00:00" when later is not after earlier. A later time of day below the earlier one wraps
// round the day.
std::string DiferencaHorario(TDateTime posterior, TDateTime anterior);
// The time of day a "HH:MM:SS" text stands for, in days (0 for a text that is no such time).
TDateTime LerHorario(std::string_view texto);

// The hour bands of movement print from the report's start hour: a band whose minimum is earlier
// than the start's time of day takes place 1 (after the others), every other place 0.
int PosicaoFaixaHorario(TDateTime minimo, TDateTime inicio);
// The order of bands given by their minimums: place first, then the minimum.
std::vector<size_t> OrdemFaixasHorario(const std::vector<TDateTime>& minimos, TDateTime inicio);

}  // namespace cliente::estatistica
