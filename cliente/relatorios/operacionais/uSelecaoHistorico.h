#pragma once
// The reference history screen's selection, without the screen: one entry per checked vehicle with
// its own period (a day with a visit period, or a date range), list kind and regions. Showing a
// vehicle reads its entry and never writes it; only the controls' events below change it.
#include <cstdint>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace cliente::visitas {

struct TVeiculoSelecionado {
  int32_t CodigoVeiculo = 0, CodigoOperacao = 0;
  std::string Descricao, Placa;
  TDateTime DataHoraInicial = 0, DataHoraFinal = 0;
  int32_t CodigoPeriodoVisita = 0;  // -1: a date range; else 0 or the visit period's code
  bool PorPeriodo = false;
  std::string TipoCliente;  // "A" areas, "R" routes, empty
  std::vector<int32_t> Regioes;
};

// The period controls as the screen reads them (dates and times as date-times).
struct TControlesPeriodo {
  bool NoDia = true;
  TDateTime DataVisita = 0, HoraInicioVisita = 0, HoraTerminoVisita = 0;
  int32_t PeriodoVisita = 0;  // the chosen visit period, 0 for none
  TDateTime DataInicial = 0, HoraInicial = 0, DataFinal = 0, HoraFinal = 0;
  bool Area = false;  // "Clientes por Area" checked, else routes
};

class TSelecaoHistorico {
public:
  const std::vector<TVeiculoSelecionado>& Entradas() const { return entradas_; }
  TVeiculoSelecionado* Entrada(int32_t veiculo);

  // Unchecks a checked vehicle (its settings go), else checks it with the controls' period.
  bool Alternar(const TVeiculoSelecionado& linha, const TControlesPeriodo& c);
  // "No período de" applied: the range, no regions, no list kind, by period.
  void AplicarDatas(int32_t veiculo, const TControlesPeriodo& c);
  // "No dia de" applied: the day's hours, the visit period, the list kind.
  void AplicarDia(int32_t veiculo, const TControlesPeriodo& c);
  // The list kind changed: its regions emptied.
  void TipoLista(int32_t veiculo, bool area);
  void AlternarRegiao(int32_t veiculo, int32_t codigo);
  // The title click: every listed code added (marcar) or removed.
  void AlternarTodas(int32_t veiculo, const std::vector<int32_t>& codigos, bool marcar);

private:
  std::vector<TVeiculoSelecionado> entradas_;
};

}  // namespace cliente::visitas
