#pragma once
// What the store's peripheral workers share (CAN, RFID, passenger counter, serial, Mifare): the
// vehicle list of the units that carry the peripheral, kept in a hash map by the unit's serial;
// the firmware records of the readers; the configuration-group checks that ask the command
// builder for "ECG"; and, for the kinds whose events come in numbered batches, the packet
// sequence of each unit with the download request that a missing packet raises.
//
// A vehicle reload that fails keeps the previous list and is tried again at the next cycle (one
// second later); until a list was loaded once, batches and checks wait in their queues.
//
// A batch's broker message is acknowledged once its rows are committed, or once it is refused for
// good (unknown unit, out of sequence, a row the tables refuse, no events). A batch met by a lost
// database goes back to the queue with those after it, unacknowledged.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "componentes/Utils/uSequenciador.h"
#include "contrato/DBDispositivos_Intf.h"
#include "servidores/dbdispositivos/uProcessar.h"
#include "servidores/dbdispositivos/uProcessarAlarmes.h"

namespace dbd {

// A unit that carries a peripheral, as the peripheral workers keep it.
struct TVeiculoPeriferico {
  std::string NumeroSerie;        // the unit's serial: the lookup key
  int32_t CodigoDispositivo = 0;  // the unit's device code
  int32_t CodigoVeiculo = 0;
  int32_t CodigoPeriferico = 0;  // the peripheral's own device code
  int32_t CodigoTipoDispositivo = 0;
  int32_t CodigoGrupoCgVeiculo = 0;
  int32_t CgVeiculoCrc = 0;  // the checksum the vehicle should have (0: none)
  std::string IdentificadorTipoDispositivo;
  std::string Placa;
  TDateTime DataHoraBaixaHistorico = 0;
  int32_t IDPacote = 0;
  // A batch of the unit failed: every batch is out of sequence until one is forced (a download
  // answer) or replicated, whatever its first serial.
  bool FalhaLote = false;
  // Driver lists (RFID and Mifare readers).
  int32_t Lote = 0;
  int32_t CodigoEmpresa = 0;
  std::string Tipo;
  // Odometer calibration (passenger counters).
  std::string Calibracao_HodometroCalibrado;
  double Calibracao_FatorCalibragem = 0;
  int64_t Calibracao_Hodometro = 0;
  int64_t Calibracao_PulsosAcumulados = 0;
};

struct TFirmwarePeriferico {
  std::string NumeroSerie, Versao, Serial;
  bool Origem = false;
  // The token of the message it came from: released once the report is committed (or refused
  // for good), so a report still queued when the store stops comes again from the broker.
  std::shared_ptr<void> Conclusao;
};

// A configuration-group checksum report, or a driver-list batch report (VerificarLote).
struct TVerificacaoCG {
  std::string NumeroSerie, Tecnologia;
  int32_t CRC = 0;
  int32_t Lote = 0;
  bool VerificarLote = false;
};

struct TPortaAPC {
  std::string Porta;
  int32_t QtdeEntrada = 0, QtdeSaida = 0;
};

struct TEventoAPC {
  TDateTime DataHora = 0, DataHoraGMT = 0;
  int64_t Hodometro = 0;
  int32_t Horimetro = 0, Latitude = 0, Longitude = 0, QtdePessoas = 0, Serial_Sincronizacao = 0;
  std::string Motorista;
  std::vector<TPortaAPC> Portas;
};

// One batch of events of a unit (alarms of a card reader, or passenger-counter events).
struct TLotePeriferico {
  std::string NumeroSerie, Tecnologia, IdentificadorDispositivo;
  bool TipoBaixa = false;
  std::vector<TAlarmeV2> Alarmes;
  std::vector<TEventoAPC> Eventos;
  std::shared_ptr<void> Conclusao;
  size_t Quantidade() const { return Alarmes.size() + Eventos.size(); }
  int32_t PrimeiroSerial() const {
    return !Alarmes.empty()   ? Alarmes.front().Serial_Sincronizacao
           : !Eventos.empty() ? Eventos.front().Serial_Sincronizacao
                              : 0;
  }
};

TLotePeriferico CopiarLoteAlarmes(const std::string& numeroSerie, const std::string& tecnologia,
                                  const std::string& identificadorDispositivo, bool tipoBaixa,
                                  const DBDispositivos_Intf::Lista_AlarmesV2& alarmes);
TLotePeriferico CopiarLoteAPC(const std::string& numeroSerie, const std::string& tecnologia,
                              const std::string& identificadorDispositivo, bool tipoBaixa,
                              const DBDispositivos_Intf::ListaAPCEventos& eventos);

// The packet rule of the peripherals: a batch follows the stored packet `armazenado` when its
// first serial is the next one (1 after 65535); a forced batch always does.
bool LotePerifericoEmSequencia(const TVeiculoPeriferico& v, int32_t primeiro, bool tipoBaixa);

// Text as the store keeps it: blanks around it removed.
std::string Aparar(const std::string& s);

using TSaidaComandos = std::function<void(const DBDispositivos_Intf::TEnvioComandos&)>;

// What a kind of peripheral is.
struct TDescricaoPeriferico {
  std::string Nome;              // "RFID", "APC", "Mifare", "Serial", "Can" (log lines)
  std::string SqlVeiculos;       // one row per unit; the kind reads its columns (LerVeiculo)
  std::string TabelaFirmware;    // DISPOSITIVOS_RFID ...
  bool FirmwarePorPar = false;   // one row per (unit, reader serial), trimmed (Mifare)
  bool FirmwareOrigem = false;   // ORIGEM_RFID is written (RFID)
  int32_t MarcaFalha = 8000;     // the packet a failed batch leaves in the record
  std::string TipoComandoBaixa;  // "BRF", "BCP", "BMF"
  std::string DescricaoBaixa;
  std::string SemVeiculo;    // line of a CG report of a unit not in the list
  std::string TecnologiaCG;  // IdentificadorTecnologia of an "ECG" request
};

class TProcessarPeriferico : public TProcessar, public std::enable_shared_from_this<TProcessarPeriferico> {
public:
  TProcessarPeriferico(std::string nomeClasse, TDescricaoPeriferico descricao, TContextoProcessar contexto,
                       uint32_t tempoEspera);
  ~TProcessarPeriferico() override;

  void AdicionarFirmware(TFirmwarePeriferico f);
  void AdicionarVerificacaoCG(TVerificacaoCG c);
  void AdicionarLote(TLotePeriferico l);
  // The vehicle registry changed: the list is read again at the next cycle.
  void AtualizarVeiculos() { recarregar_ = true; }
  // Where the command requests go; default: the command builder (none there: nothing).
  void DefinirSaidaComandos(TSaidaComandos saida);
  // Tests: replaces the vehicle query (a failing one shows that a failed reload keeps the list);
  // an empty text puts the kind's own back.
  void DefinirSqlVeiculos(std::string sql);
  // The driver-list worker hands back the batch it decided a reader holds now: kept when the
  // unit is still the same device in the list.
  void DefinirLote(const std::string& numeroSerie, int32_t codigoDispositivo, int32_t lote);

  std::optional<TVeiculoPeriferico> Veiculo(const std::string& numeroSerie);
  size_t VeiculosEmCache();
  uint64_t CargasFalhas() const { return cargasFalhas_.load(); }
  uint64_t EventosGravados() const { return eventosGravados_.load(); }
  size_t NaFila();

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;
  void AoPerderConexao() override;

  // One row of the vehicle query into a record.
  virtual void LerVeiculo(plataforma::bd::TComando& q, TVeiculoPeriferico& v) = 0;
  // The two column orders the vehicle queries share. A unit's peripheral (CAN, serial, counter):
  // serial, vehicle, peripheral, unit, device type, plate, group, CRC, identifier (columns 0-8).
  static void LerColunasPeriferico(plataforma::bd::TComando& q, TVeiculoPeriferico& v);
  // A card reader (RFID, Mifare): unit, serial, vehicle, peripheral, download time, packet, group,
  // CRC, identifier, device type, plate (columns 0-10).
  static void LerColunasLeitor(plataforma::bd::TComando& q, TVeiculoPeriferico& v);
  // Writes a batch's rows in the open transaction; the last serial and its time are returned.
  virtual void GravarEventos(TLotePeriferico& lote, const TVeiculoPeriferico& v, int32_t& ultimoSerial,
                             TDateTime& ultimaData);
  // A driver-list batch report of a unit of the list.
  virtual void ValidarLote(const TVeiculoPeriferico& v, int32_t lote);

  void Enviar(const DBDispositivos_Intf::TEnvioComandos& c);
  void LogPasso(const std::string& formato, const std::string& texto);
  // The registration number of the driver whose badge is `cracha`, or the badge itself.
  std::string ProcuraMotorista(const std::string& cracha);
  plataforma::bd::TComando& Comando(const std::string& papel, const std::string& sql);

  const TDescricaoPeriferico desc_;

private:
  bool CarregarVeiculos();
  void ExecutarAtualizacaoVersaoFirmware();
  void ExecutarEnvioCG();
  void ExecutarEventos();
  void EnviarCG(const TVeiculoPeriferico& v);
  void EnviarBaixa(const TVeiculoPeriferico& v, const TLotePeriferico& lote);

  std::mutex mFirmware_, mCG_;
  std::vector<TFirmwarePeriferico> firmware_;
  std::vector<TVerificacaoCG> cg_;
  std::vector<TLotePeriferico> lotes_;  // SecaoCritica
  std::atomic<bool> recarregar_{true};
  bool carregados_ = false;
  std::mutex mCache_;  // the worker writes; readers on other threads take it
  std::vector<TVeiculoPeriferico> lista_;
  std::unordered_map<std::string, size_t> indice_;
  std::mutex mSql_;
  std::string sqlVeiculos_;
  std::mutex mSaida_;
  TSaidaComandos saida_;
  std::unordered_map<std::string, std::unique_ptr<plataforma::bd::TComando>> comandos_;
  std::atomic<uint64_t> cargasFalhas_{0};
  std::atomic<uint64_t> eventosGravados_{0};
  const uint32_t esperaOriginal_;
};

// The store's settings the peripheral and ignition workers read ([Configuracoes]).
struct TConfigPerifericos {
  std::atomic<int> TempoMaximoEsperaRFID{1};  // minutes between driver batches (1 .. 30)
  std::atomic<bool> EnvioListaMotoristasMifareRFID{true};
  std::atomic<int> DiasHistoricoSensores{90};  // sensor history kept, in days
};
TConfigPerifericos& ConfigPerifericos();

class TProcessarIgnicao;
class TProcessarCAN;
class TProcessarRFID;
class TProcessarAPC;
class TProcessarSerial;
class TProcessarMifare;
class TListaMotoristasDispositivos;

// The running peripheral, ignition and driver-list workers (a worker that does not exist, or has
// ended, is not found).
class TRegistroPerifericos {
public:
#define DBD_PER(T, nome)               \
  std::shared_ptr<T> nome() const {    \
    std::lock_guard g(m_);             \
    return nome##_;                    \
  }                                    \
  void Definir(std::shared_ptr<T> p) { \
    std::lock_guard g(m_);             \
    nome##_ = std::move(p);            \
  }
  DBD_PER(TProcessarIgnicao, Ignicao)
  DBD_PER(TProcessarCAN, CAN)
  DBD_PER(TProcessarRFID, RFID)
  DBD_PER(TProcessarAPC, APC)
  DBD_PER(TProcessarSerial, Serial)
  DBD_PER(TProcessarMifare, Mifare)
  DBD_PER(TListaMotoristasDispositivos, ListaMotoristas)
#undef DBD_PER
  // The driver-list worker, made (and started) with `contexto` when there is none.
  std::shared_ptr<TListaMotoristasDispositivos> ObterListaMotoristas(const TContextoProcessar& contexto);
  std::vector<std::shared_ptr<TProcessar>> Todos() const;
  // Every vehicle list read again at the next cycle.
  void AtualizarVeiculos();
  void Remover(const TProcessar* p);
  void Limpar();
  // The turns of the numbered event batches (card readers, passenger counters): a unit's batches
  // reach their worker in the order the broker delivered them, however their handlers' reading
  // overlaps (a batch taken before the one it follows asks the unit for a download).
  TSequenciador& Lotes() { return lotes_; }

private:
  TSequenciador lotes_;
  mutable std::mutex m_;
  std::shared_ptr<TProcessarIgnicao> Ignicao_;
  std::shared_ptr<TProcessarCAN> CAN_;
  std::shared_ptr<TProcessarRFID> RFID_;
  std::shared_ptr<TProcessarAPC> APC_;
  std::shared_ptr<TProcessarSerial> Serial_;
  std::shared_ptr<TProcessarMifare> Mifare_;
  std::shared_ptr<TListaMotoristasDispositivos> ListaMotoristas_;
};

TRegistroPerifericos& Perifericos();

}  // namespace dbd
