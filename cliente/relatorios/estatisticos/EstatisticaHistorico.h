#pragma once
// The route statistics of one vehicle over a period, from its positions as the report service
// answers them: distance driven, top and average speed, time in motion, the stops that count by
// the operation's stop time and those that do not, and the route's duration. Plain computation,
// no window and no server call; the route statistics window is its user.
#include <optional>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace ServidorDataBase_Intf {
class ListaEstatisticoTrajeto;
}  // namespace ServidorDataBase_Intf

namespace cliente {

// One position as the statistics read it.
struct TRastreamentoHistorico {
  TDateTime DataHora = 0;
  double Distancia = 0;  // metres from the previous position (0 for the first)
  double Velocidade = 0;
  TDateTime TempoParado = 0;  // for a stopped position, the stop's duration (days)
  TDateTime TempoMovimento = 0;
  std::string Parado;
  // A stopped position that did not move since the stopped one before it: the same stop, already
  // measured from its first position, so neither a stop of its own nor any more stop time.
  bool ContinuaParada = false;
};

struct TRastreamentoEstatistica {
  double Distancia = 0;  // metres
  double VelocidadeMaxima = 0;
  double VelocidadeMedia = 0;  // km/h
  double TempoMovimento = 0;   // seconds
  int Paradas = 0;
  double TempoParado = 0;          // seconds of the stops that count
  double TempoNaoConsiderado = 0;  // seconds of the stops that do not
  std::string TempoTrajeto;
};

// The stop that starts at position i: the gaps up to the first later position that moved, less
// the part of that last gap it spent moving; 0 for the last position.
TDateTime CalcularTempoParado(const ServidorDataBase_Intf::ListaEstatisticoTrajeto& posicoes, int i);
// Each stop measured once, from its first stopped position (see ContinuaParada).
std::vector<TRastreamentoHistorico> MontarHistorico(const ServidorDataBase_Intf::ListaEstatisticoTrajeto& posicoes);
// operador 0: a stop counts when it lasts at least `tempoParada`; 1: when it lasts at most that.
// A gap between positions longer than `tempoLigacao` leaves the later position's distance out.
// Stops and motion count their whole duration, a day or more included. Nothing for no position.
std::optional<TRastreamentoEstatistica> CalcularEstatistica(const std::vector<TRastreamentoHistorico>& historico,
                                                            int operador, TDateTime tempoLigacao,
                                                            TDateTime tempoParada);
// "01h02m05s": days (only above 24 hours), hours, minutes and seconds, each part that is 0 left out.
std::string FormatarDuracaoEntre(TDateTime inicio, TDateTime fim);
// "01h02m05s" of a count of seconds, from its first part that is not 0 (seconds rounded).
std::string FormatarSegundos(double segundos);
// The number left-padded with "0" to the width; wider than the width: that many "*".
std::string CompletarZeros(long long numero, int largura);

}  // namespace cliente
