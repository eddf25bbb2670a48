#pragma once
// The vehicle visits' period rules, without the screen: the day form's visit period (the end on
// the next day when it is not after the start), the vehicle's period (its whole final minute, a day
// more when the end is not after the start), the weekdays a date range covers, and the checks
// "Visualizar" makes, in their order, each with its message.
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace cliente::visitas {

struct TPeriodoVisita {
  TDateTime Inicio = 0, Fim = 0;
};

// The day at `inicio` to the day at `fim`, on the next day when not after the start.
TPeriodoVisita PeriodoVisitaDia(TDateTime dia, TDateTime inicio, TDateTime fim);

// Start and end as given; the end takes its whole minute (59.999 s more) and one day more when it
// is not after the start.
TPeriodoVisita PeriodoVeiculo(TDateTime inicio, TDateTime fim);

// The weekdays (0 Sunday to 6 Saturday) of the days from the first date to the last, at most
// seven; the first date's alone when the last is not after it.
std::vector<int> DiasDaSemana(TDateTime dataInicial, TDateTime dataFinal);

struct TPedidoVisitas {
  bool NoDia = true;
  bool FiltraPermanencia = false;
  std::string Permanencia;
  std::string DataVisita, HoraInicioVisita, HoraTerminoVisita;  // "No dia de"
  std::string DataInicial, HoraInicial, DataFinal, HoraFinal;   // "No período de"
  bool VeiculoSelecionado = false;
};

// The first check that fails, as its message; empty when every one passes. Equal hours pass.
std::string VerificarPedido(const TPedidoVisitas& p);

}  // namespace cliente::visitas
