#pragma once
// TProcessarAlarme: the processing server's alarm worker. In rounds of at most 333 ms it loads the
// pending alarms the database made from the units' alarm events (PROCESSAR_ALARMES_NOVO, and the
// leftovers of VEICULOS_ALARMES_TEMP at start), validates them against the alarm rules, writes the
// valid ones into VEICULOS_ALARMES, hands the positions, non-conformities, delays and reloads that
// other threads queued to the rule engine, writes the limit-timer alarms, and sends the new
// operator alarms to the application server ("InformarNovosAlarmes").
//
// Nothing is sent without its row: an alarm goes to the send list only after the transaction that
// wrote it committed, and a batch that fails is read again from the temporary table (whose rows
// leave only in the transaction that handled them). A failed send keeps the send list for the next
// round.
#include <chrono>
#include <deque>
#include <list>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "servidores/processos/alarmes/uControleRegrasAlarmes.h"
#include "servidores/processos/alarmes/uEventoSincronizado.h"
#include "servidores/processos/uInterfacesProcessos.h"
#include "servidores/processos/uProcessar.h"
#include "servidores/processos/uProcessarSetores.h"

namespace processos {

// What the alarm worker reads from the host.
struct THostAlarme {
  int DeltaReinicializacao = 0;                                     // hours between reloads of the rule model
  std::function<int()> TempoMaximoEsperaAlarme = [] { return 1; };  // minutes between unasked loads
  std::string Timer_Proc_Alarmes_Motorista = "00:01:00";
  int Qtde_Dias_Alarmes_Sem_Motorista = 30;
  TNorvaleLogger* LogPeriodico = nullptr;  // none: the worker's own log
  // Outgoing messages; defaults: InformarNovosAlarmes to "DBClient", InformarReprocessamento.
  std::function<void(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes&)> Enviar;
  std::function<void(const ServidorDataBase_Intf::ListaInteiro&)> InformarReprocessamento;
  bool ReprocessarAlarmesPeriodicos = true;
  // The rule engine's driver alerts, e-mail hand-over and road distance (each may be empty).
  regras::THostRegras Regras;
  std::chrono::milliseconds Espera{333};
  // ITINERARIO/TempoAguardaProcessamento: ms an informed collector event waits before it is judged.
  std::function<int()> ItinerarioTempoAguardo = [] { return 100; };
  // More than three hand-overs to the e-mail sender failed in a row: the host drops that sender
  // and makes a new one.
  std::function<void()> DescartarEnviadorEmail;
  // Time of day of the daily clean-up of the process buffer table (rows inserted before that time
  // of the previous day go).
  TDateTime HoraLimpezaBuffer = 3.0 / 24.0;
};

class TProcessarAlarme : public TProcessar, public IProcessarAlarme, public IAlarmesSetores {
public:
  TProcessarAlarme(TNorvaleLogger& log, TContextoProcessar contexto, THostAlarme host);
  ~TProcessarAlarme() override;

  // IProcessarAlarme (any thread: each copies into its own queue under its own lock).
  void AdicionarAlarmeLista() override { fBuscarAlarme.store(true); }
  void AdicionarEventosColetor(const TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& lista) override;
  void NotificarHistorico(int32_t codigoVeiculo, int32_t codigoDispositivo, TDateTime dataHora) override;
  void GerarAlarmesPeriodico(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& lista) override;
  void RecarregarOperacoes() override;
  void RecarregarConfigAlarmesOperacao(int32_t codigoOperacao) override;
  void RecarregarCercasOperacao(int32_t codigoOperacao) override;
  void RecarregarCerca(int32_t codigoCerca) override;
  void RecarregarSetor(int32_t codigoSetor) override;
  void RecarregarMacroSetor(int32_t codigoMacroSetor) override;
  void Finalizar() override { TProcessar::Finalizar(); }
  bool Encerrado() const override { return TProcessar::Encerrado(); }

  // IAlarmesSetores (the sector thread): non-conformities and delays.
  void GerarAlarmesPacman(int32_t codigoInconformidade, const TipoGeoReferenciamento_Intf::TPontoPeriodico& p) override;
  void GerarAlarmesCumprimento(int tipo, const TSetorRealizado& sr, TDateTime dataHora) override;
  // From the limit timers.
  void GerarAlarmeTimer(const ServidorDataBase_Intf::TAlarmeTimer& alarme);

  // Progress (tests, window): rounds run, alarms inserted and sent so far, pending count.
  uint64_t Rodadas() const { return fRodadas.load(); }
  uint64_t AlarmesInseridos() const { return fInseridos.load(); }
  uint64_t AlarmesEnviados() const { return fEnviados.load(); }
  size_t Pendentes() const { return fPendentes.load(); }
  bool MotorInicializado() const { return fMotorPronto.load(); }
  // Queue summaries for the server window: "<name>: 012 [X]; 340 [W]" (being handled, waiting).
  std::string ResumoColetor() const;
  std::string ResumoCumprimentos() const;
  std::string ResumoPacMan() const;
  std::string ResumoServidor() const;
  std::string ResumoReprocessamento() const;
  // Buffer rows removed by the daily clean-up so far.
  uint64_t BufferApagadosPorTempo() const { return fBufferApagadosPorTempo.load(); }

protected:
  std::chrono::milliseconds TempoEspera() override;
  void Ciclo() override;
  void PrepararComandos() override;
  void AoPerderConexao() override;

private:
  struct TPacman {
    int32_t CodigoInconf;
    std::unique_ptr<TipoGeoReferenciamento_Intf::TPontoPeriodico> Ponto;
  };
  struct TCumprimento {
    int32_t CodigoSetorCumprimento, CodigoVeiculo, CodigoDispositivo, Atraso;
    TDateTime DataHora;
  };
  using TAlarme = ServidorDataBase_Intf::TAvisoNovosAlarmes;

  void ProcessarAlarmesNovos();
  void ProcessarAlarmesMotoristas();
  void RecriarListaAlarmeTemp();
  void ValidarAlarmes();
  bool ValidarUmAlarme(std::unique_ptr<TAlarme>& a);
  void InserirAlarme(TAlarme& a, const std::string& status, int32_t velocidade, int32_t sinalGps, int32_t direcao,
                     bool timer, int regraOrigem);
  // Deletes the pending row (and its texts); the number of pending rows deleted.
  uint64_t ApagarTemp(int64_t codigoTemp, bool comTextos);
  // The pending rows' own columns and texts of a set of loaded alarms, in two reads.
  void CarregarDadosTemp(const std::vector<TAlarme*>& alarmes);
  int64_t ProximoCodigoAlarme();
  void ProcessarFilas();
  // Reprocessing requests of past periods (REPROCESSAR_ALARMES), each handled once.
  void Reprocessar();
  void ProcessarTimers();
  void EnviarListaProcessada();
  // Collector events, their history waits and the events waiting for positions.
  void ProcessarColetor();
  void VerificarNotificacoesHistorico();
  void ProcessarDeslocamento();
  // The collector event's buffer row, in up to five attempts (the store may not have committed it yet).
  void DeletarBufferProcessos(const TipoGeoReferenciamento_Intf::TNotificacaoColetor& n);
  // Once a day: buffer rows inserted before the previous day's clean-up time go, and the events
  // older than that which still wait for history are released.
  void VerificarTimeoutBuffer(TDateTime agora);
  void EnviarAlarmeEmail(const TAlarme& a);
  plataforma::bd::TComando& Cmd(std::unique_ptr<plataforma::bd::TComando>& c, const char* sql);

  THostAlarme fHost;
  TNorvaleLogger* fLogPeriodico;
  std::unique_ptr<regras::TControleRegrasAlarmes> fRegras;
  std::unique_ptr<TEventosSincronizados> fSincronizados;

  // Queues filled by other threads.
  std::mutex scEventosServidor, scEventosPacMan, scEventosCumprimento, scRegras, scAlarmesTimer, scHistorico;
  std::deque<std::unique_ptr<TipoGeoReferenciamento_Intf::TPontoPeriodico>> fFilaPeriodicos;
  std::deque<TPacman> fFilaPacman;
  std::deque<TCumprimento> fFilaCumprimento;
  std::deque<std::unique_ptr<ServidorDataBase_Intf::TAlarmeTimer>> fFilaTimers;
  std::mutex scEventosColetor;
  std::deque<std::unique_ptr<TipoGeoReferenciamento_Intf::TNotificacaoColetor>> fFilaColetor;
  struct TNotificacaoBaixaHistorico {
    int32_t CodigoVeiculo, CodigoDispositivo;
    TDateTime DataHora;
  };
  std::vector<TNotificacaoBaixaHistorico> fListaNotificacaoHistorico;
  // Collector events being judged (stable addresses: history waits point at them).
  std::list<std::unique_ptr<TipoGeoReferenciamento_Intf::TNotificacaoColetor>> fEsperaColetor;
  std::vector<std::unique_ptr<TipoGeoReferenciamento_Intf::TNotificacaoColetor>> fEsperaDeslocamento;
  // Buffer rows already judged (their codes, the newest kJulgadosLembrados): one event reaches this
  // worker both by message and by the poll of the buffer table, and after a restart the broker
  // brings again what was published meanwhile, so a copy that comes after its event was judged
  // is dropped instead of raising the alarm twice. Touched only by this worker's thread.
  static constexpr size_t kJulgadosLembrados = 100000;
  std::unordered_set<int64_t> fJulgados;
  std::deque<int64_t> fOrdemJulgados;
  TDateTime fUltimaVerificacaoHistoricoColeta = 0;
  std::vector<int32_t> ListaAtualizarAlarmesOperacao, ListaAtualizarCercasOperacao, ListaAtualizarCercas,
      ListaAtualizarSetor, ListaAtualizarMacroSetor;
  bool fRecarregarOperacoes = false;
  std::atomic<bool> fBuscarAlarme{true};

  // The worker's own lists.
  std::deque<std::unique_ptr<TAlarme>> ListaAlarme;       // pending, from the temporary table
  std::vector<std::unique_ptr<TAlarme>> fTrabalho;        // being validated this round
  ServidorDataBase_Intf::ListaAvisoNovosAlarmes fEnviar;  // committed, to send at the end of the round
  bool fDrenar = true;
  // What the insert takes from a pending row, read with the batch.
  struct TDadosTemp {
    std::string Status, Mensagem, Origem;
    int32_t Velocidade = 0, SinalGps = 0, Direcao = 0;
    bool TemMensagem = false, TemEvento = false, TemTextos = false;
    int64_t CodigoEvento = 0;
  };
  std::unordered_map<int64_t, TDadosTemp> fDadosTemp;
  int64_t fProximoCodigo = 1, fUltimoCodigo = 0;  // codes of VEICULOS_ALARMES drawn ahead
  int fTotalAlarmesProcessados = 0;
  int fTotalSemReprocessamento = 0;
  TDateTime fTempoMaximoExcedido = 0;
  TDateTime fTimer_Proc_Alarmes_Mot = 0;
  int fFalhasInicializacao = 0;
  TDateTime fUltimaVerificacaoBufferProcessos = 0;  // next clean-up of the buffer table
  int fErroEnvioEmail = 0;                          // hand-overs to the e-mail sender failed in a row
  struct TDebug {
    std::atomic<int> TotalExecutando{0}, TotalEspera{0};
  };
  // Indicative counters for the window: written without a lock by this thread and the producers.
  TDebug FDebugPacMan, FDebugColetor, FDebugServidor, FDebugCumprimentos, fDebugReprocessamento;
  std::string Resumo(const char* sufixo, const TDebug& d) const;
  std::atomic<uint64_t> fBufferApagadosPorTempo{0};

  std::unique_ptr<plataforma::bd::TComando> qryAlarmesVeiculo, qryAlarmesNaoProcessados, qryInformacoes,
      qryVerificaAlarmes, qryVerificaAlarmesSemGmt, qryCarregarDadosAlarme, cmdCriarAlarmeValido, cmdApagarAlarmeTemp,
      cmdInserirVeiculosAlarmesEventos, cmdCriar_Informacoes_Dinamicas, cmdInserirRastreamentoHistoricoAlarmes,
      cmdProcessarAlarmesMotorista, cmdApagarInfTemp, cmdDeletarBufferProcessos, cmdDeletarBufferProcessosTimeOut,
      qryReprocessamento, cmdApagarReprocessamento, qryPeriodicos;

  std::atomic<uint64_t> fRodadas{0}, fInseridos{0}, fEnviados{0};
  std::atomic<size_t> fPendentes{0};
  std::atomic<bool> fMotorPronto{false};
};

}  // namespace processos
