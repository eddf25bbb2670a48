#pragma once
// The alarm report's rows built from the report service's answer, without the screen: one row
// per entity, one alarm row and one detail row per alarm of a marked kind with its readable
// address (nearest customer or reference, optionally geocoded and stored back), then the
// distances and intervals in vehicle and arrival order. The screen fills its tables from these
// rows; the calls outside (places of an operation, geocoder, address store) come in as functions.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"
#include "plataforma/base/datahora.h"

namespace ServidorDataBase_Intf {
class ListaRelatorioReferencias;
class ListaVeiculosPeriodo;
}  // namespace ServidorDataBase_Intf

namespace cliente::relalarmes {

// What the report asked for one entity (the request list, in the answer's order).
struct TEntradaRelatorio {
  int32_t CodigoVeiculo = 0;
  int32_t CodigoOperacao = 0;
  TDateTime DataHoraInicial = 0, DataHoraFinal = 0;
};

struct TVeiculoRelatorio {
  int32_t CodigoVeiculo = 0, CodigoOperacao = 0;
  std::string Identificador, Placa, Veiculo, Motorista;
  int32_t TotalAlarmes = 0;
  TDateTime DataHoraInicial = 0, DataHoraFinal = 0;
  double TotalPercorrido = 0;
};

struct TAlarmeRelatorio {
  int32_t CodigoVeiculo = 0;
  int64_t Codigo = 0;
  std::string Descricao, Alarme;  // Alarme: the calculated "- DESC : 15/12 - 14h35m"
  TDateTime DataHora = 0, DataHoraTermino = 0;
  int32_t Latitude = 0, Longitude = 0, Velocidade = 0;
  std::string Endereco, Bairro, Observacao, Status, InfoAdicionais;
};

// A detail row of the printout (TIPO "A").
struct TReferenciaRelatorio {
  bool Imprimir = true;
  int32_t CodigoVeiculo = 0, CodigoOperacao = 0;
  int64_t CodigoReferencia = 0;  // the alarm's code (also CODIGOEVENTO)
  std::optional<TDateTime> Chegada, Saida, DataHoraFim;
  int32_t Latitude = 0, Longitude = 0;
  std::optional<int32_t> LatitudeFim, LongitudeFim;
  std::string Referencia, Motorista, Veiculo, Observacao, Status, Agrupamento1, Agrupamento2, InfoAdicionais;
  bool EventoSincronizado = false;
  std::string Endereco, Bairro;
  bool Georreferenciado = false;
  double Distancia = 0;
  TDateTime Intervalo = 0;
};

struct TServicosMontagem {
  // The operation's references then customers.
  std::function<std::vector<TLocal>(int32_t operacao)> LocaisOperacao;
  // The geocoder: the bracketed nearest text and the point in degrees; "Erro" or a not-found text
  // when nothing was found.
  std::function<std::string(const std::string& proximo, double latitude, double longitude)> Geocodificar;
  // Stores the street of an alarm on the server.
  std::function<void(int64_t codigo, const std::string& endereco)> InserirAlarmeEndereco;
};

struct TRelatorioAlarmesMontado {
  std::vector<TVeiculoRelatorio> Veiculos;
  std::vector<TAlarmeRelatorio> Alarmes;
  std::vector<TReferenciaRelatorio> Referencias;
  bool DistanciaIncompleta = false;
};

// The entries ordered by operation, highest code first (the list rebuilt; the visit period, the
// regions and the roster switch of the new entries keep their defaults).
void OrdenarEntradasPorOperacao(ServidorDataBase_Intf::ListaVeiculosPeriodo& entradas);

// Asks the report service for the entries in consecutive groups of at most three, in list order,
// and appends every answer in the order received, so result i belongs to entry i. `pendentes`
// lets the screen process its pending messages before and after each call.
using TMontarAlarmes = std::function<std::unique_ptr<ServidorDataBase_Intf::ListaRelatorioReferencias>(
    const ServidorDataBase_Intf::ListaVeiculosPeriodo& lote)>;
std::unique_ptr<ServidorDataBase_Intf::ListaRelatorioReferencias> PedirAlarmesEmLotes(
    const ServidorDataBase_Intf::ListaVeiculosPeriodo& entradas, const TMontarAlarmes& montar,
    const std::function<void()>& pendentes = {});

// The rows of the answer (result i belongs to entry i); `tiposMarcados`: the marked event
// identifiers. The places are loaded again only when the operation changes between results.
TRelatorioAlarmesMontado MontarLinhas(const ServidorDataBase_Intf::ListaRelatorioReferencias& resultado,
                                      const std::vector<TEntradaRelatorio>& entradas,
                                      const std::set<std::string>& tiposMarcados, bool georreferenciar,
                                      const TServicosMontagem& servicos);

// Orders the detail rows by vehicle, then arrival (rows without one first), then text, and
// fills their intervals and distances from each vehicle's track (its first result's).
void MontarDistancias(const ServidorDataBase_Intf::ListaRelatorioReferencias& resultado,
                      TRelatorioAlarmesMontado& montado);

}  // namespace cliente::relalarmes
