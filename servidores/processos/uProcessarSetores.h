#pragma once
// TProcessarSetores: the processing server's sector coverage thread ("queima de pacman"). It keeps
// every open fulfilled sector in memory, takes the vehicles' positions, the drivers' sector macros
// and driver alerts from three queues, burns the pacman points of each sector's compliance along
// the history the vehicle drove, records order non-conformities, forecasts the collection and
// follows it partial by partial.
//
// Two rules of its own: an error while one sector is worked on ends that sector's pass only (it is
// logged and rolled back; the sector is tried again on the next pass, the other sectors go on), and
// positions and macros that arrive while the start-up load runs are queued, never dropped.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/datahora.h"
#include "servidores/processos/uInterfacesProcessos.h"
#include "servidores/processos/uProcessar.h"

namespace processos {

// One collection period of a fulfilled sector (a SETORES_COLETA row).
struct TSetorColeta {
  TDateTime DataInicio = 0;
  TDateTime DataFim = 0;        // 0 while open
  TDateTime DataHistorico = 0;  // how far the period has been burnt
  int64_t Codigo = 0;
};

// The four partials of a collection (index 0..3 = partial 1..4); times are durations from the
// first collection start, cumulative in the forecast.
struct TParcial {
  std::array<TDateTime, 4> Tempo{};
  std::array<bool, 4> FECHADA{};
  std::array<int32_t, 4> Distancia{};
  std::array<double, 4> Velocidade{};
};

// A fulfilled sector as the thread keeps it: one execution of a sector by one vehicle on one date.
struct TSetorRealizado {
  std::string Apelido;
  bool Ativo = true;
  std::string ChaveEstrangeira;
  int32_t CodigoDispositivo = 0;
  int32_t CodigoPrevisao = 0;
  int32_t CodigoRota = 0;
  int32_t CodigoSetor = 0;
  int32_t CodigoSetorCumprimento = 0;
  int64_t CodigoSetorRealizado = 0;
  int32_t CodigoVeiculo = 0;
  std::string Controle;
  TDateTime DataExecucao = 0;
  TDateTime DataHoraSetorFim = 0;
  TDateTime DataHoraSetorInicio = 0;
  TDateTime DataHoraUltimoHistoricoConhecido = 0;
  TDateTime DataHoraUltimoStatusValido = 0;
  std::string Descricao;
  int32_t DistanciaPercorrida = 0;
  int32_t DistanciaTotalPrevista = 0;
  TDateTime FimColetas = 0;
  std::string IdentificadorVeiculo;
  TDateTime InicioColetas = 0;
  std::vector<TSetorColeta> ListaColeta;
  std::vector<TSetorColeta> ListaColetaProcessada;
  TParcial ParciaisExecutadas;
  TParcial ParciaisPrevistas;
  std::string Placa;
  double PorcentagemCumprido = 0;
  int32_t ProximaSequencia = 1;
  TDateTime TempoColeta = 0;
  double ToleranciaDistMax = 0;
  double ToleranciaDistMin = 0;
  TDateTime ToleranciaTempoMax = 0;
  TDateTime ToleranciaTempoMin = 0;
  int32_t TotalCumprido = 0;
  int32_t TotalInconformidades = 0;
  int32_t TotalPacman = 0;
  int32_t UltimaSequencia = 0;
  bool VerificaInconformidade = false;
  std::string NumeroSerie;
};

// One history point of a vehicle, as the burn reads it.
struct TPontoHistorico {
  int64_t Codigo = 0;
  TDateTime DataHora = 0;
  TDateTime DataHoraGMT = 0;
  std::string EmColeta = "F";
  int32_t Latitude = 0;   // micro-degrees
  int32_t Longitude = 0;  // micro-degrees
  int32_t Trena = -1;     // negative: none
};

// One row of a compliance's in-memory pacman table (edits never reach the database by themselves).
struct TLinhaPacman {
  int32_t CODIGO = 0;
  TDateTime DATAHORA = 0;
  int32_t SEQUENCIA = 0;
  int32_t RAIO = 0;
  int32_t LATITUDE = 0;
  int32_t LONGITUDE = 0;
  int32_t ORDEM_QUEIMADO = 0;
  bool CUMPRIDO = false;
  bool CUMP_REAL = false;
  int32_t DISTANCIA = 0;  // 0 when the stretch has none
  int32_t SEQ_ROTA = 0;
  bool PROCESSADO = false;
  std::string RUA;
  bool ATIVO = true;
};

// Where the thread reads the vehicles' history (the integrator notifier when plugged in). Every
// call runs on the sector thread.
class IHistoricoSetores {
public:
  virtual ~IHistoricoSetores() = default;
  // Refreshes the vehicle's buffer; may move the sector's last known history and last valid status.
  virtual void AtualizarListaHistorico(TSetorRealizado& sr) = 0;
  virtual std::vector<TPontoHistorico> BuscarHistoricoVeiculo(TSetorRealizado& sr, TDateTime inicio, TDateTime fim) = 0;
  virtual TDateTime UltimoHistoricoConhecidoBase(TSetorRealizado& sr) = 0;
  // The vehicle's last read was a full load: read again at once.
  virtual bool RealizarNovaBaixa(TSetorRealizado& sr) = 0;
  virtual void RemoverSetorRealizado(TSetorRealizado& sr) = 0;
  virtual void LimparHistoricos() = 0;
  // Called before a batch of positions with the sectors it may refresh: a source that reads each
  // vehicle's last status may read them all at once here and use each one at the sector's own
  // refresh, until LimparHistoricos. Default: nothing read ahead.
  virtual void AnteciparStatus(const std::vector<TSetorRealizado*>& setores) { (void)setores; }
};

// Where non-conformity and delay alarms go (the alarm processor, once it exists). Called on the
// sector thread; the receiver copies what it keeps.
class IAlarmesSetores {
public:
  virtual ~IAlarmesSetores() = default;
  virtual void GerarAlarmesPacman(int32_t codigoInconformidade,
                                  const TipoGeoReferenciamento_Intf::TPontoPeriodico& p) = 0;
  // tipo 1: delay above the lower tolerance; 2: above the upper one.
  virtual void GerarAlarmesCumprimento(int tipo, const TSetorRealizado& sr, TDateTime dataHora) = 0;
};

// What the thread reads from the host.
struct THostSetores {
  std::function<int()> DeltaFimColeta = [] { return 0; };         // seconds, 0..300
  std::function<int()> MaxDiasSetoresAntigos = [] { return 5; };  // 0: no limit
  // The history source; none: the thread reads RASTREAMENTO_HISTORICO itself.
  std::function<IHistoricoSetores*()> Historico = [] { return nullptr; };
  // The alarm processor; none: the non-conformity is stored and a warning logged.
  std::function<IAlarmesSetores*()> Alarmes = [] { return nullptr; };
  // Settings file holding [ListaIgnoradosVeiculos] (empty: no exclusion list).
  std::filesystem::path ArquivoConfiguracao;
  std::chrono::milliseconds Espera{2000};
  // Outgoing messages; defaults: the broker functions to "DBClient".
  std::function<void(double, int32_t, TDateTime, const std::string&)> InformaCumprimentoSetor;
  std::function<void(const ServidorDataBase_Intf::TParciais&)> AtualizarParciais;
  std::function<void(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo&)> EnviarComandosDispositivo;
  std::function<TDateTime()> Agora = [] { return plataforma::Agora(); };
};

// Status roles (OPERACOES_STATUS_SETORES with their flags).
struct TStatus {
  int32_t CodigoStatus = 0;
  bool Finaliza = false;
  bool Inicia = false;
  bool IniciaSetor = false;
};

// Vehicles left out of sector processing, by serial number, re-read at most once a minute.
class TIgnoradosProcessamentoSetores {
public:
  TIgnoradosProcessamentoSetores(std::filesystem::path arquivo, std::function<TDateTime()> agora);
  bool VeiculoIgnorado(const std::string& numeroSerie);
  void CarregarIgnorados();

private:
  std::filesystem::path fArquivo;
  std::function<TDateTime()> fAgora;
  TDateTime fDataHora;
  std::set<std::string> fListaIgnoraProcessamento;
};

// A fulfilled sector whose collection periods are still missing: reloads are tried at most twice.
class TAguardoColeta {
public:
  TAguardoColeta();
  bool LiberarTentativa();
  int TentativasExecutadas() const { return fTentativas; }

private:
  int fTentativas = 0;
  uint64_t fProximaTentativa = 0;
};

class TProcessarSetores : public TProcessar, public IProcessarSetores {
public:
  TProcessarSetores(TNorvaleLogger& log, TContextoProcessar contexto, THostSetores host);
  ~TProcessarSetores() override;

  void AdicionarMacro(const ServidorDataBase_Intf::TListaSetores& lista,
                      std::shared_ptr<TConclusaoMensagem> conclusao = {}) override;
  void AdicionarPeriodico(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& lista) override;
  void EnviarAlertaMotorista(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando) override;
  void Finalizar() override { TProcessar::Finalizar(); }
  bool Encerrado() const override { return TProcessar::Encerrado(); }
  void ProcessarSetores() { Acordar(); }

  // The start-up load has finished.
  bool Inicializado() const { return !fInicializando.load(); }
  // Fulfilled sectors in memory (any thread).
  size_t SetoresEmMemoria() const { return setoresEmMemoria_.load(); }
  // Positions and macros worked so far (benchmark, tests).
  uint64_t PeriodicosProcessados() const { return periodicosProcessados_.load(); }
  size_t PeriodicosEmEspera();
  std::string ResumoMacros() const;
  std::string ResumoPeriodicos() const;
  std::string ResumoCmdMotoristas() const;

  // The routines below run on the sector thread; they are public so that the tests can drive
  // them on a thread of their own (Testar) with the same statements and transaction.
  int VerificaStatus(int32_t codigo);
  // Runs `f` on the sector thread between two passes and waits for it.
  void Testar(const std::function<void(TProcessarSetores&)>& f);
  std::vector<std::unique_ptr<TSetorRealizado>>& ListaSetores() { return ListaSetores_; }
  std::vector<TStatus>& StatusList() { return StatusList_; }
  void QuantidadesPacman(TSetorRealizado& sr);
  void VerificarInconformidades(TSetorRealizado& sr, std::vector<TLinhaPacman>& pacman, TDateTime inicio,
                                TDateTime fim);
  bool AtualizarSetor(size_t indice, const ServidorDataBase_Intf::TSetor& macro);
  void IniciaPrevisao(TSetorRealizado& sr);
  void AtualizarParciaisCalculadas(TSetorRealizado& sr);
  // A loaded run's forecast: a new one made (IniciaPrevisao), or the one it already has read back
  // whole, partials and executed figures, when its collection has started.
  void CarregarPrevisao(TSetorRealizado& sr);
  void VerificarPrevisao(TSetorRealizado& sr);
  bool VerificarAtraso(TSetorRealizado& sr, int n, TDateTime inicio, TDateTime fim, TDateTime duracao,
                       double distanciaPrevista, double distanciaExecutada);
  bool ProcessarSetor(size_t indice);
  // The in-memory pacman table of a compliance, in route order, internal sequences set.
  std::vector<TLinhaPacman> CarregarPacman(int32_t codigoCumprimento);

protected:
  std::chrono::milliseconds TempoEspera() override;
  void Ciclo() override;
  void AoPerderConexao() override;

private:
  struct TLinhaSetor;  // one row of the start-up or search queries
  plataforma::bd::TComando& Q(const std::string& nome, const std::string& sql);
  void CarregarStatus();
  void Inicializar();
  void LocalizarSetor(int32_t codigoSetor, int32_t codigoVeiculo, const std::string& tipo, const std::string& controle,
                      TDateTime dataHora);
  void IniciarSetor(const TLinhaSetor& l);
  void CriarSetorCumprimento(TSetorRealizado& sr);
  bool VerificarSetorCumprimento(TSetorRealizado& sr);
  void EncerraSetorCumprimento(int32_t codigoCumprimento, int64_t codigoRealizado, bool fechar);
  bool AdicionarColeta(TSetorRealizado& sr, bool agendar);
  void AgendarTentativasCarregarColetas(int64_t codigo);
  bool RemoverTentativaCarregarColetas(int64_t codigo, bool forcar);
  TAguardoColeta* EncontrouAgenda(int64_t codigo);
  void NovoPeriodicoFake(TSetorRealizado& sr);
  bool VerificarPacman(TSetorRealizado& sr, TSetorColeta& p);
  bool QueimarPacman(TSetorRealizado& sr, TDateTime& u, TDateTime a, TDateTime b);
  void CalcularPercentagemPacman(TSetorRealizado& sr, double& porcentagem, int& totalPontos);
  void EnviarPorcentagemCumprimento(int32_t codigoSetor, const std::string& descricao, double porcentagem,
                                    TDateTime data);
  void GerarInconformidade(TSetorRealizado& sr, std::vector<TLinhaPacman>& pacman, std::vector<int32_t> lista,
                           int seqInicio, int seqFim, int seqRealIni, int cumpridos, int intervalo, TDateTime inicio,
                           TDateTime fim);
  int32_t AtualizarDistancia(int32_t codigoCumprimento, TDateTime inicio, TDateTime fim);
  void EnviarParciais(TSetorRealizado& sr, const std::array<bool, 4>& atrasada);
  void EnviarMsgMotoristaDBC();
  // A queued macro and the completion token of the message it came in (shared by the macros of
  // one message; null when none).
  struct TMacroRecebida {
    std::unique_ptr<ServidorDataBase_Intf::TSetor> Macro;
    std::shared_ptr<TConclusaoMensagem> Conclusao;
  };
  void ProcessarMacros(std::vector<TMacroRecebida>& lote);
  // Macros of a batch not worked (a lost database connection, the thread ending) go back to the
  // head of the queue in their order, tokens and all.
  void DevolverMacros(std::vector<TMacroRecebida>& lote, size_t desde);
  void ProcessarPeriodicos(std::vector<std::unique_ptr<TipoGeoReferenciamento_Intf::TPontoPeriodico>>& lote);
  void RemoverDaMemoria(size_t indice);
  // History source calls (the plugged source, or the thread's own reads).
  void AtualizarListaHistorico(TSetorRealizado& sr);
  std::vector<TPontoHistorico> BuscarHistoricoVeiculo(TSetorRealizado& sr, TDateTime a, TDateTime b);
  TDateTime UltimoHistoricoConhecidoBase(TSetorRealizado& sr);
  void LimparHistoricos();
  void Registrar(TLogLevel nivel, const std::string& texto);
  void ErroCritico(const std::exception& e, const std::string& onde, bool programa = true);

  THostSetores host_;
  std::atomic<bool> fInicializando{true};
  bool statusCarregados_ = false;
  std::string Erro;
  std::vector<TStatus> StatusList_;
  std::vector<std::unique_ptr<TSetorRealizado>> ListaSetores_;
  std::map<std::string, TAguardoColeta> fTentativasCarregarColetas;

  std::mutex scMacro, scPeriodico, scEnvioMsgMotorista, mTestes_;
  std::deque<TMacroRecebida> ListaMacrosRecebidas;
  // The queued macros' identities (ChaveMacro): a message the broker delivers again while its
  // macros still wait (a connection rebuilt by TempoLimitePendente) queues nothing twice, since a
  // second start of collection after its end would open a period nobody drove.
  std::unordered_set<std::string> fChavesMacros;
  static std::string ChaveMacro(const ServidorDataBase_Intf::TSetor& m);
  std::deque<std::unique_ptr<TipoGeoReferenciamento_Intf::TPontoPeriodico>> ListaPeriodicoRecebido;
  std::vector<std::unique_ptr<TipoGeoReferenciamento_Intf::TComandoDispositivo>> ListaComandosMotorista;
  std::vector<std::function<void(TProcessarSetores&)>> testes_;
  std::unique_ptr<TIgnoradosProcessamentoSetores> ListaIgnoraProcessamento;
  std::unordered_map<std::string, std::unique_ptr<plataforma::bd::TComando>> comandos_;

  struct TDebug {
    std::atomic<int> TotalExecutando{0}, TotalEspera{0};
  };
  TDebug FDebugMacros, FDebugPeriodicos, FDebugCmdMotorista;
  std::atomic<size_t> setoresEmMemoria_{0};
  std::atomic<uint64_t> periodicosProcessados_{0};
};

}  // namespace processos
