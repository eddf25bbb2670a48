#pragma once
// TProcessarIgnicao: the live state of every tracking unit. Ignition and the six sensors
// ("AtualizarStatusIgnicao", with a sensor history), the connection state and versions
// ("SetarVeiculoLogado", "DesconectarTodosVeiculos"), keypad and UBT logins, the first odometer
// calibration ("AtualizarFatorCalibragem") and, once after start, the purge of old sensor
// history. Each ignition or connection change queues the vehicle's status for the application
// server ("InformarNovoStatusVeiculo", through the command-status outlet).
//
// A unit's connection state in memory changes only through "SetarVeiculoLogado": a repeated
// connect (or disconnect) writes nothing and still announces the status. A vehicle reload that
// fails keeps the previous list and is tried again at the next cycle.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "servidores/dbdispositivos/uProcessar.h"

namespace dbd {

struct TVeiculoIgnicao {
  std::string NumeroSerie, Tecnologia, VersaoFW, VersaoHW, SerialChipGSM, Imei;
  std::string StatusSensor[6];
  TDateTime DataHora = 0, DataHoraGMT = 0;
  bool Logado = false;
  uint8_t StatusIgnicao = 0;
  // The token of the message it came from: released once its rows are committed and the status
  // it announces is on the broker (or when the request is refused for good).
  std::shared_ptr<void> Conclusao;
};

struct TInfoLoginTeclado {
  std::string NumeroSerie, Tecnologia;
  std::string Versao_FW, Serial_Equipamento, Macro, Chat, Numerico, Asterisco, BT_Visivel, BT_MacAddress;
  int32_t Fuso_Horario = 0, Versao_Arvore_Macro = 0, Pulsos = 0, Fator = 0;
  double KmCal = 0;
  std::shared_ptr<void> Conclusao;  // as TVeiculoIgnicao's, released after the commit
};
TInfoLoginTeclado CopiarLoginTeclado(const std::string& numeroSerie, const std::string& tecnologia,
                                     const DBDispositivos_Intf::TLoginTeclado& info);

// A tracking unit as the ignition worker keeps it.
struct TVeiculoBaixaIgnicao {
  std::string NumeroSerie;
  int32_t CodigoDispositivo = 0, CodigoVeiculo = 0;
  std::string VersaoFW, VersaoHW, Versao_FW_KEY, SerialChipGSM;
  TDateTime DataHoraBaixaHistorico = 0;
  bool Conectado = false;
  std::string StatusIgnicao;
  std::string StatusSensor[6];
};

class TProcessarIgnicao : public TProcessar {
public:
  TProcessarIgnicao(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarIgnicao() override;

  void AdicionarStatusIgnicao(TVeiculoIgnicao v);
  void AdicionarVeiculoLogado(TVeiculoIgnicao v);
  // Each serial queued as disconnected, `tecnologia` as its technology, empty versions.
  void DesconectarVeiculos(const std::vector<std::string>& numerosSerie, const std::string& tecnologia);
  void AdicionarLoginTeclado(TInfoLoginTeclado l);
  void AdicionarLoginUBT(TInfoLoginTeclado l);
  // `conclusao`: the message's token, held until the calibration is committed (a request left in
  // the queue when the store stops comes again from the broker).
  void AdicionarFatorCalibragem(const std::string& numeroSerie, std::shared_ptr<void> conclusao = {});
  void AtualizarVeiculos() { recarregar_ = true; }

  // Where the vehicle statuses go; default: the command-status outlet (none there: nothing).
  void DefinirSaidaStatus(std::function<void(const ServidorDataBase_Intf::TStatusVeiculo&)> saida);
  // Tests: replaces the vehicle query; an empty text puts the program's own back.
  void DefinirSqlVeiculos(std::string sql);
  std::optional<TVeiculoBaixaIgnicao> Veiculo(const std::string& numeroSerie);
  size_t VeiculosEmCache();
  uint64_t CargasFalhas() const { return cargasFalhas_.load(); }
  bool SensoresLimpos() const { return !limparSensores_.load(); }
  // Vehicle-list reloads asked of every worker after calibrations (tests).
  uint64_t RecargasPedidas() const { return recargasPedidas_.load(); }
  // Requests handled so far (each queue's elements, whatever their outcome).
  uint64_t Tratados() const { return tratados_.load(); }

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;
  void AoPerderConexao() override {}

private:
  bool CarregarVeiculos();
  void LimparSensores();
  void AtualizarStatusIgnicao(TVeiculoIgnicao& r);
  void SetarVeiculoLogado(TVeiculoIgnicao& r);
  void InformarNovoStatus(const TVeiculoBaixaIgnicao& v, std::shared_ptr<void> conclusao = {});
  void LoginTeclado(const TInfoLoginTeclado& l);
  void LoginUBT(const TInfoLoginTeclado& l, std::unordered_map<std::string, std::pair<std::string, std::string>>& ubt,
                bool& ubtLidos);
  void AtualizarFatorCalibragem(const std::string& numeroSerie);
  TVeiculoBaixaIgnicao* Buscar(const std::string& numeroSerie);

  std::mutex mStatus_, mLogado_, mTeclado_, mUBT_, mCalibragem_;
  std::vector<TVeiculoIgnicao> status_, logados_;
  std::vector<TInfoLoginTeclado> teclados_, ubts_;
  struct TCalibragem {
    std::string NumeroSerie;
    std::shared_ptr<void> Conclusao;
  };
  std::vector<TCalibragem> calibragens_;
  std::atomic<bool> recarregar_{true};
  std::atomic<bool> limparSensores_{true};
  bool carregados_ = false;  // a list was loaded once (the worker's thread alone)
  std::mutex mCache_;
  std::vector<TVeiculoBaixaIgnicao> lista_;
  std::unordered_map<std::string, size_t> indice_;
  std::mutex mSql_;
  std::string sqlVeiculos_;
  std::mutex mSaida_;
  std::function<void(const ServidorDataBase_Intf::TStatusVeiculo&)> saida_;
  std::atomic<uint64_t> cargasFalhas_{0}, recargasPedidas_{0}, tratados_{0};
};

}  // namespace dbd
