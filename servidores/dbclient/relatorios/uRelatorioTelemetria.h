#pragma once
// The telemetry report and its statistics engine. A listing of statistics records is read once
// per item; its stretches (one per vehicle) are cut from the fetched rows and each is computed
// with the event and band sums of that stretch.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/valor.h"
#include "servidores/dbclient/relatorios/uRelatorioEstatistico.h"

namespace dbclient {

class TServidorRelatorio;
class TDatasetRelatorio;

// Called by every telemetry run once its counters are reset (item -1, total 0) and after each
// item with its progress published: a test holds a run there to watch a client follow the
// server's progress. The program sets none.
using TEtapaTelemetria = std::function<void(int32_t item, int32_t total)>;
void DefinirEtapaTelemetria(TEtapaTelemetria etapa);

// One statistics record of a telemetry listing.
struct TRegistroTelemetria {
  int32_t CodigoVeiculo = 0, CodigoDispositivo = 0;
  TDateTime DataHora = 0;
  std::string Motorista, Agrupamento1, Agrupamento2;
  int32_t Hora = 0;  // seconds of the day
  int64_t HodometroParcial = 0, PulsosAcumulados = 0, Frenagem = 0, VelocidadeMaxima = 0, Codigo = 0, Hodometro = 0,
          TempoMovimento = 0, Intervalo = 0;
  double HodometroPulsos = 0, Fator = 0;  // Fator 0: none
};

namespace telemetria {

// A run of consecutive records of one vehicle: its first and last record time.
struct TTrecho {
  int32_t Codigo = 0;
  TDateTime Inicio = 0, Fim = 0;
};
// The stretches of a listing ordered by vehicle, then time; none for no record.
std::vector<TTrecho> CalcularTrechos(const std::vector<TRegistroTelemetria>& regs);
// "hh:nn:ss", or "hh:nn:ss.zzz".
std::string FormatarDuracao(std::chrono::nanoseconds d, bool milissegundos);

}  // namespace telemetria

class TMotorTelemetria {
public:
  explicit TMotorTelemetria(TServidorRelatorio& servico);
  ~TMotorTelemetria();
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> Executar(const ServidorDataBase_Intf::TTelemetria& pedido);
  uint64_t Consultas() const { return fConsultas; }

private:
  TDatasetRelatorio& Consulta(const std::string& nome);
  std::vector<TRegistroTelemetria> LerListagem(const std::string& nome, TDateTime ini, TDateTime fim, const char* chave,
                                               tabelas::Valor valor);
  std::vector<std::string> LerTextos(const std::string& nome, TDateTime ini, TDateTime fim, const char* chave,
                                     const std::string& valor, const char* campo);
  // The rows of an item: the engine once per stretch; synthetic folds them into one row.
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> CalcularVeiculo(
      const std::vector<TRegistroTelemetria>& regs, const ServidorDataBase_Intf::TTelemetria& telemetria,
      const std::vector<telemetria::TTrecho>& trechos);
  // The engine over the records of one stretch: one row; a failure leaves the row as far as it got.
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> Motor(const std::vector<TRegistroTelemetria>& regs,
                                                                  int32_t codigoOperacao, int32_t qtdeTrechos,
                                                                  TDateTime dataIni, TDateTime dataFim,
                                                                  const ServidorDataBase_Intf::TTelemetria& telemetria);
  std::vector<estatistico::TFaixaDef> Definicoes(const char* veiculo, const char* grupo, int32_t codigo,
                                                 const std::vector<estatistico::TFaixaDef>& padroes);
  void Tempo(const char* total, std::chrono::steady_clock::time_point inicio);
  void FimDoItem(bool desfazer);
  std::vector<std::string> TotaisEmOrdem();

  TServidorRelatorio& fServico;
  uint64_t fConsultas = 0;
  bool fFalhou = false;
  std::map<std::string, std::chrono::nanoseconds> fTotais;
  std::map<std::string, std::unique_ptr<TDatasetRelatorio>, std::less<>> fPreparadas;
};

}  // namespace dbclient
