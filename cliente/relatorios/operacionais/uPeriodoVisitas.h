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

// What an operation's CLIENTES_VISUALIZARBAIXA makes of the region chooser for a newly selected
// vehicle: "T" the user chooses; "R", "A", "I" the kind forced with the group's caption; any other
// letter changes nothing.
struct TTipoRegioes {
  bool Muda = false;  // false: chooser, caption and kind stay as they are
  bool MostrarEscolha = true;
  std::string Titulo;
  char Tipo = 0;  // the forced kind letter, 0 for none
};
TTipoRegioes TipoRegioesOperacao(const std::string& clientesVisualizarBaixa);

// An itinerary of the vehicle: weekly (its weekday, 0 Sunday) or dated.
struct TItinerarioVisita {
  bool Semanal = true;
  int DiaSemana = 0;
  TDateTime Data = 0;
};
struct TControlesItinerario {
  bool NoDia = true;
  TDateTime DataVisita = 0, HoraInicioVisita = 0, HoraTerminoVisita = 0;
  TDateTime DataInicial = 0, HoraInicial = 0, DataFinal = 0, HoraFinal = 0;
};
// Whether the itinerary stays in the list for the chosen day or range (bounds included).
bool ItinerarioNoPeriodo(const TItinerarioVisita& i, const TControlesItinerario& c);

}  // namespace cliente::visitas
