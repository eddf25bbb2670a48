#pragma once
// The itinerary summary's figures without Qt: what the map screen fills in, the simulation of one
// average speed the user types, the check of the three edits (speed, fuel price, consumption) and
// the texts the summary shows. The summary dialog holds one and shows it.
#include <cstdint>
#include <optional>
#include <string>

namespace cliente::roteirizacao {

struct TResumoItinerario {
  std::string Itinerario, Operacao, Veiculo;
  int Categoria = 0;
  int VelocidadeMedia = 0, VelocidadeMediaSimulada = 0;
  double ConsumoMedio = 0, PrecoCombustivel = 0;
  double DistanciaTotal = 0, CustoPedagio = 0;
  int NumeroPedagios = 0;
  double ConsumoCombustivel = 0, CustoCombustivel = 0, CustoTotal = 0;
  // Durations as day fractions.
  double TempoTotal = 0, TempoTotalCalibrador = 0, TempoTotalSimulado = 0;
  double TempoParado = 0, TempoParadoEntregaColeta = 0, TempoParadoDescanso = 0;
  double TempoMovimento = 0, TempoMovimentoCalibrador = 0, TempoMovimentoSimulado = 0;
  int ParadasClientes = 0, ParadasReferencias = 0, ParadasLocalidades = 0, ParadasDescanso = 0;
  // A simulation was computed on this summary.
  bool Simulado = false;

  // Which edit a refused check points at.
  enum class TCampo { Velocidade, Preco, Consumo };
  struct TRecusa {
    TCampo Campo;
    std::string Mensagem;
  };
  // The edits' texts checked in order (speed a whole number above 0, price a number, consumption a
  // number above 0: the fuel is the distance divided by it); on success the consumption and price
  // are taken, and the speed when a simulation was made. Nothing changes when refused.
  std::optional<TRecusa> ValidarCampos(const std::string& velocidade, const std::string& preco,
                                       const std::string& consumo);
  // "C&alcular": the moving time at the typed speed (whole seconds), fuel, costs and the simulated
  // total; refused as ValidarCampos refuses, the figures as they were and `Simulado` false.
  std::optional<TRecusa> Simular(const std::string& velocidade, const std::string& preco, const std::string& consumo);

  int TotalParadas() const { return ParadasClientes + ParadasReferencias + ParadasLocalidades; }
};

}  // namespace cliente::roteirizacao
