#pragma once
// The store's alarm workers. Both write into ALARMES_TEMPOREAL, from which the processing server
// raises alarms, and then raise the data module's new-alarm flag ("NovosAlarmes" goes to the
// processing server on its timer).
//
// - TProcessarAlarmes (version 1): single events ("InserirEvento"), one row each, as they come.
// - TProcessarAlarmes_V2 (version 2): downloads of alarm packets ("InserirBaixaAlarmes"). A
//   download is stored only when its first packet follows the last one stored for the unit
//   (the same packet again, the next one, or 1 after 65535), or when the unit was asked for it or
//   the store is a replica; otherwise the unit is asked again from the last stored packet
//   ("BAL"). Odometer pulses become metres with the vehicle's calibration, the event's scales
//   rewrite its dynamic texts (ALARMES_TEMPOREAL_INF_DIN), and the packet counter of the AVL unit
//   ("00": DISPOSITIVOS_INFO_ALARMES) or of the CAN reader (else: DISPOSITIVOS_INFO_ALARMESCAN)
//   moves to the last packet stored. A unit that sent nothing for 150 minutes, whose last packet is
//   at most 5 days old, is asked for a download.
//
// A download's broker message is acknowledged once its rows are committed, or once it is refused
// for good (unknown unit, out of sequence, a row the tables refuse). A download met by a lost
// database goes back to the queue with those after it, unacknowledged.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "servidores/dbdispositivos/uProcessar.h"

namespace dbd {

// ------------------------------------------------------------------------------------------------
// Version 1
struct TEventoRecebido {
  std::string NumeroSerie, Tecnologia, IdentificadorDispositivo, IdentificadorEvento, InformacaoAdicional;
  TDateTime DataHora = 0;
  int32_t Direcao = 0, Latitude = 0, Longitude = 0, Velocidade = 0, SinalGPS = 0;
  std::shared_ptr<void> Conclusao;
};

class TProcessarAlarmes : public TProcessar {
public:
  TProcessarAlarmes(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarAlarmes() override;
  void AdicionarEvento(const std::string& numeroSerie, const std::string& tecnologia,
                       const std::string& informacaoAdicional, const DBDispositivos_Intf::TLocalizacaoZORO& posicao,
                       const std::string& identificadorEvento, const std::string& identificadorDispositivo,
                       std::shared_ptr<void> conclusao = {});
  void SetarNivelLog(TLogLevel nivel) { LogProcessador().SetLogLevel(nivel); }
  uint64_t AlarmesGravados() const { return gravados_.load(); }

protected:
  void Processar() override;
  void AoPerderConexao() override { insercao_.reset(); }

private:
  std::vector<TEventoRecebido> ListaEventos;  // SecaoCritica
  std::unique_ptr<plataforma::bd::TComando> insercao_;
  std::atomic<uint64_t> gravados_{0};
};

// ------------------------------------------------------------------------------------------------
// Version 2

// One alarm of a download, as the unit reported it.
struct TAlarmeV2 {
  TDateTime DataHora = 0, DataHoraGMT = 0;
  int32_t Evento = 0;
  std::string Hodometro, Horimetro, Motorista;
  int32_t Latitude = 0, Longitude = 0, Precisao_GPS = 0, Serial_Sincronizacao = 0, Sincronizador_Evento = 0,
          Velocidade = 0;
  std::vector<std::string> Informacoes_Dinamicas;
};

// A download ("InserirBaixaAlarmes").
struct TEventosRecebidosV2 {
  std::string NumeroSerie, Tecnologia, IdentificadorDispositivo;
  bool TipoBaixa = false;
  std::vector<TAlarmeV2> Alarmes;
  std::shared_ptr<void> Conclusao;
};
TEventosRecebidosV2 CopiarBaixaAlarmes(const std::string& numeroSerie, const std::string& tecnologia, bool tipoBaixa,
                                       const DBDispositivos_Intf::Lista_AlarmesV2& alarmes,
                                       const std::string& identificadorDispositivo);

// A vehicle as the version-2 worker keeps it.
struct TVeiculoAlarme {
  std::string NumeroSerie;
  int32_t CodigoVeiculo = 0, CodigoDispositivo = 0;
  TDateTime DataHoraBaixaHistorico = 0, DataHoraBaixaHistoricoCan = 0;
  int32_t IDPacote = -1, IDPacoteCan = -1;
  std::string Calibracao_HodometroCalibrado;  // "T": the unit sends metres already
  double Calibracao_FatorCalibragem = 0;      // pulses per kilometre
  int64_t Calibracao_Hodometro = 0;           // km at the last calibration
  int64_t Calibracao_PulsosAcumulados = 0;    // pulses at the last calibration
  TDateTime DataHoraUltimaInformacao = 0;     // the late-download check may fire 150 min after it
  std::string IdentificadorTipoDispositivo;   // "00" or "12": whose packets are the newest
};

// Odometer of an alarm: metres split into HODOMETRO (km) and HODOMETRO_SOBRA (m), the raw
// reading kept in HODOMETRO_BK when it was converted here, and whether the conversion lacked a
// calibration factor (a HODOMETROFALHAS row).
struct THodometroConvertido {
  int64_t Metros = 0;
  int64_t Hodometro = 0, Sobra = 0;
  bool TemBK = false;
  int64_t BK = 0;
  bool SemFator = false;
};
THodometroConvertido ConverterHodometro(const TVeiculoAlarme& v, int64_t leitura);

// The packet rule: a download whose first packet is `primeiro` follows the stored packet
// `armazenado` (-1: none stored yet).
bool PacoteEmSequencia(int32_t armazenado, int32_t primeiro);

// Event parameters: technology (letters compared without regard to case) -> device type ->
// event number -> parameters in position order. The registry writes event identifiers as text
// ("5", "05"): they meet the units' event numbers as numbers.
struct TParametroEvento {
  int32_t Posicao = 0;
  bool TempoValidacao = false;
  double Escala = 1;
};
class TArvoreEventos {
public:
  void Limpar() { tecnologias_.clear(); }
  // One row of the parameter query; rows of one technology, device or event need not come
  // together. False when the event identifier is not a number (no unit event can meet it).
  bool Adicionar(const std::string& tecnologia, const std::string& dispositivo, const std::string& evento,
                 TParametroEvento parametro);
  const std::vector<TParametroEvento>* Buscar(const std::string& tecnologia, const std::string& dispositivo,
                                              int32_t evento) const;
  size_t QuantidadeTecnologias() const { return tecnologias_.size(); }

private:
  // event number -> parameters kept sorted by Posicao
  using TEventos = std::unordered_map<int32_t, std::vector<TParametroEvento>>;
  std::map<std::string, std::map<std::string, TEventos>> tecnologias_;
};

// Scales the alarm's dynamic texts in place with the event's parameters and answers its
// validation time (0 when no parameter holds it or the event is unknown). `separador` is the
// decimal separator of the numbers in the texts (a setting, never the process locale).
int32_t AplicarParametrosEvento(const TArvoreEventos& arvore, const std::string& tecnologia,
                                const std::string& identificador, TAlarmeV2& alarme, char separador,
                                std::string* log = nullptr);

class TProcessarAlarmes_V2 : public TProcessar {
public:
  // Alarms (and dynamic texts) per EXECUTE BLOCK.
  static constexpr int kAlarmesPorBloco = 32;
  static constexpr int kTextosPorBloco = 128;
  // Alarms a step's transaction holds before it is committed (at a download's end).
  static constexpr size_t kAlarmesPorCommit = 4096;

  TProcessarAlarmes_V2(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarAlarmes_V2() override;
  void AdicionarBaixaAlarmes(TEventosRecebidosV2 baixa);
  void AtualizarTecnologia() { RecarregarTecnologias = true; }
  void AtualizarVeiculos() { RecarregarVeiculos = true; }
  // The decimal separator of the dynamic texts (default ',').
  void DefinirSeparadorDecimal(char c) { separador_ = c; }
  uint64_t AlarmesGravados() const { return gravados_.load(); }
  size_t VeiculosCarregados() const { return qtdeVeiculos_.load(); }
  // A copy of a vehicle's record (tests).
  std::optional<TVeiculoAlarme> Veiculo(const std::string& numeroSerie);
  // Where the download requests ("BAL") go; default: the command builder (none there: nothing).
  void DefinirSaidaComandos(std::function<void(const DBDispositivos_Intf::TEnvioComandos&)> saida);

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;
  void VerificarBaixasAtrasadas() override;
  void AoPerderConexao() override;

private:
  struct TLinhaAlarme;
  void CarregarVeiculos();
  void CarregarTecnologias();
  // Writes one download in the open transaction; the alarms written.
  size_t ProcessarBaixa(TEventosRecebidosV2& baixa, const std::string& prefixo);
  // Puts back the vehicle records changed since desfazer_[marca] (0: the whole transaction).
  void Desfazer(size_t marca);
  void InserirComandoBaixaAlarmes(TVeiculoAlarme& v, std::string descricao, std::string identificador,
                                  const std::string& tecnologia);
  struct TBloco {
    std::unique_ptr<plataforma::bd::TComando> Comando;
    std::vector<plataforma::bd::TParametro> Parametros;
  };
  void GravarAlarmes(const TLinhaAlarme* linhas, size_t n);
  void GravarTextos(const std::pair<int64_t, const std::string*>* textos, size_t n);
  TBloco& Bloco(std::unordered_map<int, TBloco>& blocos, int n, bool alarmes);
  void Log(const std::string& prefixo, const std::string& texto);
  // The registration number of the driver whose badge is `cracha` (already trimmed, not empty) in
  // the driver vertical table, or `cracha` itself when no driver that is not deleted has it.
  std::string BuscarMotorista(const std::string& cracha, const std::string& prefixo);

  std::vector<TEventosRecebidosV2> ListaEventos;  // SecaoCritica
  std::atomic<bool> RecarregarVeiculos{true};
  std::atomic<bool> RecarregarTecnologias{true};
  TArvoreEventos ListaTecnologias;
  std::mutex mVeiculos_;  // the worker writes; Veiculo() reads
  std::vector<TVeiculoAlarme> ListaVeiculos;
  std::vector<std::pair<size_t, TVeiculoAlarme>> desfazer_;  // records as they were before this transaction
  std::unordered_map<std::string, size_t> indiceVeiculos_;
  std::atomic<size_t> qtdeVeiculos_{0};
  bool veiculosCarregados_ = false;  // a load succeeded once: an unknown serial is really unknown
  std::unordered_map<int, TBloco> blocosAlarmes_, blocosTextos_;
  std::mutex mSaida_;
  std::function<void(const DBDispositivos_Intf::TEnvioComandos&)> saidaComandos_;
  std::unique_ptr<plataforma::bd::TComando> reservaChaves_, contadoresAVL_, contadoresCAN_, falhaHodometro_,
      jaGravados_, buscaMotorista_;
  std::atomic<char> separador_{','};
  std::atomic<uint64_t> gravados_{0};
};

}  // namespace dbd
