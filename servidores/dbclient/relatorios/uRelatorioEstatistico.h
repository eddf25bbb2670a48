#pragma once
// The statistics engine of the tracking units: turns the units' interval records (pulses,
// braking, top speed, moving seconds, event, engine-rpm and speed band rows) into one statistics
// item per vehicle and window. The unit, day and driver reports share it.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"

namespace dbclient {

class TServidorRelatorio;
class TDatasetRelatorio;
struct TRegistroEstatistico;
struct TLinhaEventoEstatistico;

namespace estatistico {

// n seconds as a span of days; a negative count adds nothing.
double SegundosParaHora(int64_t n);
void AdicionarSegundos(TDateTime& span, int64_t n);
// The date-time at its nearest whole hour by its minutes (seconds ignored): 10:29:59 -> 10:00,
// 10:30 -> 11:00, 23:45 -> 00:00 of the next day.
TDateTime ArredondarHora(TDateTime t);
// A time-of-day band value ("06:00" or "06:00:00") as seconds of the day; throws when it is not a time.
int32_t SegundosDoDia(const std::string& valor);
// An engine-rpm or speed band value as an integer; throws when it is not one.
int32_t InteiroFaixa(const std::string& valor);

// One band definition: its description and lower bound, as the vehicle, its configuration group
// or the defaults give them.
struct TFaixaDef {
  std::string Descricao, Valor;
};
// The k-th definition takes the vehicle's k-th row, else the group's k-th row, else the default;
// a list shorter than k reads its last row again.
std::vector<TFaixaDef> MontarDefinicoes(const std::vector<TFaixaDef>& veiculo, const std::vector<TFaixaDef>& grupo,
                                        const std::vector<TFaixaDef>& padroes);
const std::vector<TFaixaDef>& PadraoHorarios();
const std::vector<TFaixaDef>& PadraoGiro();
const std::vector<TFaixaDef>& PadraoVelocidade();

// The name of a classic statistics event by its identifier (read as an integer; throws when it
// is not one): "Excesso Velocidade Com Chuva" for 40 and 41, "----------" for unknown numbers.
std::string DescricaoEventoEstatistico(const std::string& identificador);

// A driver's period X merged into the driver's item D: window widened, totals summed, means of
// the two, events and bands matched by identifier and description.
void Mesclar(ServidorDataBase_Intf::TEstatistico& d, const ServidorDataBase_Intf::TEstatistico& x);

}  // namespace estatistico

// One entry of a statistics run.
struct TEntradaEstatistico {
  int32_t CodigoVeiculo = 0, CodigoDispositivo = 0, CodigoOperacao = 0;
  std::string Descricao, Identificador, Placa;
  TDateTime Inicio = 0, Fim = 0;
};

// The engine on the service's connection and session. A failure ends its entry only: it is
// logged with the step it happened in, and the later entries run.
class TMotorEstatistico {
public:
  explicit TMotorEstatistico(TServidorRelatorio& servico);
  ~TMotorEstatistico();
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> Executar(const std::vector<TEntradaEstatistico>& entradas,
                                                                     bool estatisticoParcial);
  // The partial engine: each entry with its driver-stint code.
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> ExecutarParcial(
      const std::vector<std::pair<TEntradaEstatistico, int32_t>>& entradas);
  // Statements opened during this service call (band definitions are read once per entry).
  uint64_t Consultas() const { return fConsultas; }

private:
  // The run over n entries: one item per vehicle, opened by its first entry; `processar(k, item)`
  // computes entry k into it, and a failure ends that entry only, logged with its step.
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> CorrerEntradas(
      size_t n, const std::function<const TEntradaEstatistico&(size_t)>& entrada,
      const std::function<void(size_t, ServidorDataBase_Intf::TEstatistico&)>& processar);
  void ProcessarEntrada(const TEntradaEstatistico& e, ServidorDataBase_Intf::TEstatistico& item);
  // The stint of a driver: its kept records, each less the one before it.
  void ProcessarParcial(const TEntradaEstatistico& e, int32_t estatisticoMotorista,
                        ServidorDataBase_Intf::TEstatistico& item);
  // The detail from the entry's records, events and band sums.
  void MontarDetalhe(const TEntradaEstatistico& e, ServidorDataBase_Intf::TEstatistico& item,
                     const std::vector<TRegistroEstatistico>& regs, double distancia, double hodometro,
                     const std::vector<TLinhaEventoEstatistico>& eventos,
                     const std::vector<std::optional<int64_t>>& giro,
                     const std::vector<std::optional<int64_t>>& velocidade);
  std::vector<estatistico::TFaixaDef> LerDefinicoes(const char* nome, int32_t veiculo);
  // Each statement is prepared once for the call and opened again for every entry.
  TDatasetRelatorio& Consulta(const char* nome);

  TServidorRelatorio& fServico;
  std::string fPasso;
  uint64_t fConsultas = 0;
  std::map<std::string, std::unique_ptr<TDatasetRelatorio>, std::less<>> fPreparadas;
};

TEntradaEstatistico EntradaDe(const ServidorDataBase_Intf::TVeiculosEstatistico& v);

}  // namespace dbclient
