#pragma once
// TControleRegrasAlarmes: the processing server's alarm rule engine. It loads the rule model
// (operations with their vehicles, configurations and fences), decides for an event whether a
// configured alarm is valid (the rule groups in a fixed order), writes the alarms it raises
// itself (periodic positions, non-conformities, sector delays) and keeps the limit timers.
//
// Everything runs on the alarm processor's thread and on its transaction, which the processor
// lends with DefinirConexao; the exceptions are the limit timers, which wait on a thread of their
// own and only hand their alarm back through the host, and the writer of grouped alarm rows
// (DefinirGravador), which writes them on that same transaction from a thread of its own.
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "componentes/Geo/unAreas.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/bd/banco.h"
#include "servidores/processos/FuncoesComunsDB.h"
#include "servidores/processos/alarmes/uRegrasAlarme.h"

namespace processos::regras {

// A fence or a sector of the rule model: its areas as polygons.
struct TAreasRegra {
  int32_t Codigo = 0;
  std::vector<GPolygon> Areas;
  bool Contem(const GLatLng& p) const;
};

class TOperacao {
public:
  int32_t Codigo = 0;
  int32_t CodigoEmpresa = 0;
  std::string Descricao;
  std::vector<int32_t> Cercas;
  std::vector<std::shared_ptr<TVeiculoRegra>> Veiculos;
  std::vector<std::shared_ptr<TConfigAlarme>> ConfigAlarmes;
  bool ExisteRegrasPeriodico = false;

  std::shared_ptr<TConfigAlarme> EventoExiste(int32_t codigoConfiguracao) const;
  // The first vehicle with the code in the configuration's alarm set.
  std::shared_ptr<TVeiculoRegra> BuscarVeiculo(int32_t codigoVeiculo, int32_t codigoAlarme) const;
};

// What the engine takes from the program around it (each may be empty).
struct THostRegras {
  // The driver alert (a device command for the vehicle's keypad).
  std::function<void(const TipoGeoReferenciamento_Intf::TComandoDispositivo&)> EnviarAlertaMotorista;
  // A limit timer ran out: its alarm for the processor (called on the timer thread).
  std::function<void(const ServidorDataBase_Intf::TAlarmeTimer&)> GerarAlarmeTimer;
  // A new alarm for the e-mail sender.
  std::function<void(const ServidorDataBase_Intf::TAvisoNovosAlarmes&)> InformarNovoAlarme;
  // A history download for the vehicle's unit ("InserirPendenciaBaixaHistorico").
  std::function<void(const std::string& numeroSerie)> PedirBaixaHistorico;
  // History positions reached by a released wait, for the sector thread.
  std::function<void(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico&)> AdicionarPeriodicoSetores;
  // Minutes a collector event waits for its vehicle's history (ITINERARIO/TimeOut, 5..30).
  std::function<int()> ItinerarioTimeOut = [] { return 5; };
  // The road distance between two points in metres; empty (or no answer) falls back to the
  // spatial estimate. Runs with its own short time-out.
  std::function<std::optional<double>(const GLatLng&, const GLatLng&)> DistanciaRodoviaria;
};

class TControleRegrasAlarmes {
public:
  TControleRegrasAlarmes(TNorvaleLogger& log, TNorvaleLogger& logPeriodico, THostRegras host, int deltaHoras);
  ~TControleRegrasAlarmes();
  TControleRegrasAlarmes(const TControleRegrasAlarmes&) = delete;
  TControleRegrasAlarmes& operator=(const TControleRegrasAlarmes&) = delete;

  // The transaction every statement runs on (none: statements are dropped; after a new
  // attachment the processor lends the new one).
  void DefinirConexao(TConexao* conexao);

  void SetarDeltaReinicializacao(int horas) { fDeltaReinicializacao = DeltaReinicializacaoMs(horas); }
  bool DeveInicializar() const;
  void Reinicializar() { fProximaReinicializacao.store(0); }
  // Loads the whole model; on failure the next DeveInicializar is true and the error is raised.
  void Inicializar();

  // The company of a vehicle of the model (its own, read with it: the rules of another company's
  // operation that lists it never judge its events), -1 when the model does not hold it.
  int32_t GetCodigoEmpresa(int32_t codigoVeiculo) const;
  std::shared_ptr<TOperacao> GetOperacao(int32_t codigoOperacao) const;
  const std::vector<std::shared_ptr<TOperacao>>& Operacoes() const { return fOperacoes; }
  bool ExisteRegrasPeriodico() const { return fExisteRegrasPeriodico; }
  // Nine-point containment (the point and eight neighbours about 16 m away).
  bool CercaContem(const GLatLng& p, int32_t codigoCerca);
  bool SetorContem(const GLatLng& p, int32_t codigoSetor);

  struct TValidacao {
    bool Valido = false;
    bool EnviarOperador = false;
    int RegraOrigem = 0;
    int32_t CodigoReferencia = 0;
  };
  // A server alarm event (a pending alarm of VEICULOS_ALARMES_TEMP).
  TValidacao ValidarAlarme(int32_t codigoOperacao, int32_t codigoVeiculo, int32_t codigoAlarmeEvento, double latitude,
                           double longitude, TDateTime dataHora);
  bool ValidarRegras(TOperacao& operacao, TVeiculoRegra& veiculo, const TConfigAlarme& config, int& regraOrigem,
                     GLatLng& relacao);
  // Writes the alarm the engine raised (status change, VEICULOS_ALARMES row, dynamic texts); an
  // operator alarm goes into the list. Failures are logged and rolled back.
  void GerarAlarmeValido(const TConfigAlarme& config, int regraOrigem, const GLatLng& relacao,
                         std::unique_ptr<ServidorDataBase_Intf::TAvisoNovosAlarmes> registro,
                         ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista);

  // Grouped alarm writes, for a caller that holds the transaction over many events: between
  // IniciarLote and ConcluirLote the VEICULOS_ALARMES rows wait and go to the database
  // kLinhasPorBloco to a statement; an operator alarm joins its list only once its row is
  // written. ConcluirLote writes what waits and must run before the caller's commit; a group the
  // database refuses is written again row by row, so one bad alarm costs only itself (logged as
  // a single insert's failure is). DescartarLote drops what waits (the transaction is going away).
  //
  // With the writer (DefinirGravador), full blocks are written on a thread of their own while the
  // rules go on, on the same transaction: the batch's rows still stand or fall together with it,
  // and ConcluirLote returns once the last of them is written.
  void IniciarLote();
  void ConcluirLote();
  void DescartarLote();
  void DefinirGravador(bool usar);
  size_t AlarmesAguardando() const { return fAguardando.size(); }
  static constexpr int kLinhasPorBloco = 32;

  // Entry points per event kind; each answers whether it produced (or applied) something.
  bool GerarAlarmesPeriodico(const TipoGeoReferenciamento_Intf::TPontoPeriodico& p,
                             ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista);
  bool GerarAlarmesPacman(int32_t codigoInconformidade, const TipoGeoReferenciamento_Intf::TPontoPeriodico& p,
                          ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista);
  bool GerarAlarmesCumprimento(int32_t codigoSetorCumprimento, int32_t codigoVeiculo, int32_t codigoDispositivo,
                               int32_t atraso, TDateTime dataHora,
                               ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista);
  bool TemEventoFim(int32_t codigoOperacao, const std::string& idEvento) const;

  // Collector events (macros and terminal events). False when the event now waits for its
  // vehicle's history; an event whose distance rule needs later positions goes into `espera`.
  bool GerarAlarmesColetor(TipoGeoReferenciamento_Intf::TNotificacaoColetor& evento,
                           ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista, bool informado,
                           std::vector<std::unique_ptr<TipoGeoReferenciamento_Intf::TNotificacaoColetor>>& espera);
  // A waiting event whose vehicle's history now covers it: true when it may leave the list.
  bool GerarAlarmesDeslocamento(const TipoGeoReferenciamento_Intf::TNotificacaoColetor& evento,
                                ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista);
  // History-download waits. The event belongs to the caller and must outlive its wait; the
  // vehicle is held by the wait itself, so a reload cannot free it under the wait.
  void AdicionarEsperaBaixaHistorico(std::shared_ptr<TVeiculoRegra> veiculo, TDateTime ultimoHistoricoGmt,
                                     TipoGeoReferenciamento_Intf::TNotificacaoColetor* evento);
  bool TemEsperaBaixaHistorico() const;
  void InformarBaixaHistorico(int32_t codigoVeiculo, int32_t codigoDispositivo, TDateTime dataHora);
  void VerificarTimeoutHistoricoColeta(TDateTime agora);
  // A waiting event is gone (its list dropped it): its wait goes too.
  void CancelarEspera(const TipoGeoReferenciamento_Intf::TNotificacaoColetor* evento);

  // Limit timers.
  void IniciarTimerVeiculo(const TOperacao& operacao, const TVeiculoRegra& veiculo,
                           const std::shared_ptr<TConfigAlarme>& config);
  void FinalizarTimerVeiculo(const TVeiculoRegra& veiculo, const TConfigAlarme& config);
  void RemoverTimerVeiculo(int32_t codigoAlarmeEvento, int32_t codigoVeiculo, int32_t codigoDispositivo);
  size_t TotalTimers() const { return fTimers.size(); }

  // Reloads asked by the application server.
  void RecarregarConfigAlarmesOperacao(int32_t codigoOperacao);
  void RecarregarCercasOperacao(int32_t codigoOperacao);
  void RecarregarCerca(int32_t codigoCerca);
  void RecarregarSetor(int32_t codigoSetor);
  void RecarregarMacroSetor(int32_t codigoMacroSetor);
  void RecarregarOperacoes();
  void AtualizarOcorrenciaReprocessamento(int32_t codigoVeiculo, TDateTime menorData);

  void EnviarAlertaMotorista(int32_t codigoVeiculo, int32_t codigoDispositivo, const std::string& numeroSerie,
                             const std::string& identificador, const std::string& texto);

  // Statements run (tests count those of rules that need no database).
  uint64_t ConsultasExecutadas() const { return fConsultas; }

private:
  struct TTimerAlarme;
  struct TAguardoBaixaHistorico {
    std::string Identificador;  // "vehicle-device"
    int32_t CodigoVeiculo = 0;
    int32_t CodigoDispositivo = 0;
    TDateTime UltimoDataHoraHistorico = 0;
    TipoGeoReferenciamento_Intf::TNotificacaoColetor* EventoColetor = nullptr;
    std::shared_ptr<TVeiculoRegra> Veiculo;
    TDateTime DataHoraTimeOut = 0;
  };
  TDateTime UltimoHistoricoGmt(int32_t codigoDispositivo, TDateTime& local);
  class TTransacaoLocal;

  plataforma::bd::TComando& Comando(const std::string& sql);
  plataforma::bd::TComando& Abrir(const std::string& sql);
  std::shared_ptr<TOperacao> CarregarOperacao(int32_t codigo, int32_t codigoEmpresa, const std::string& descricao);
  void CarregarCercasOperacao(TOperacao& op);
  void CarregarVeiculos(TOperacao& op);
  void CarregarConfigAlarmes(TOperacao& op);
  void SetarStatusVeiculos(TOperacao& op);
  std::unique_ptr<TAreasRegra> CarregarCerca(int32_t codigo);
  std::unique_ptr<TAreasRegra> CarregarSetor(int32_t codigo);
  void ApagarCercasOperacao(const TOperacao& op);
  void RecriarCercasOperacao(const TOperacao& op);
  std::shared_ptr<TVeiculoRegra> GetVeiculo(TOperacao& op, int32_t codigoVeiculo, const TConfigAlarme& config,
                                            double lat, double lng, TDateTime dataHora, bool periodico);
  bool VerificarEstadoEntidade(TOperacao& op, TVeiculoRegra& v, const TConfigAlarme& c, GLatLng& relacao,
                               bool& entrando, bool& saindo, bool& dentro);
  bool ValidarRegrasDistancia(TOperacao& op, TVeiculoRegra& v, const TConfigAlarme& c, GLatLng& relacao);
  bool ValidarRegrasTempo(TVeiculoRegra& v, const TConfigAlarme& c, GLatLng& relacao);
  bool ValidaCumprimentoSetor(TVeiculoRegra& v, GLatLng& relacao);
  bool PossuiSetorAtivo(TVeiculoRegra& v, int32_t& codigoSetor);
  double CalcularDistancia(const GLatLng& origem, const GLatLng& destino);
  int64_t ProximoCodigoAlarme();
  struct TLinhaAlarme;
  struct TAlarmeAguardando;
  struct TBlocoAlarmes;
  struct TGravador;
  using TMapaBlocos = std::map<std::pair<int, uint32_t>, TBlocoAlarmes>;
  static TBlocoAlarmes& BlocoAlarmes(TMapaBlocos& blocos, plataforma::bd::TTransacao& tra, int linhas, uint32_t forma);
  static void InserirLinhaAlarme(TMapaBlocos& blocos, plataforma::bd::TTransacao& tra, const TLinhaAlarme& linha);
  static void InserirBlocoAlarmes(TMapaBlocos& blocos, plataforma::bd::TTransacao& tra,
                                  TAlarmeAguardando* const* linhas, int n);
  static void GravarLinhas(TMapaBlocos& blocos, plataforma::bd::TTransacao& tra, TAlarmeAguardando* const* linhas,
                           size_t n);
  void AlarmeGravado(TAlarmeAguardando& a);
  void GravarAguardando();
  void Despachar();
  void CriarGravador();
  void ExecutarGravador();
  void AguardarGravador();
  void PararGravador() noexcept;
  std::unique_ptr<ServidorDataBase_Intf::TAvisoNovosAlarmes> NovoRegistro(const TOperacao& op, const TVeiculoRegra& v,
                                                                          const TConfigAlarme& c);
  int Produzir(const TConfigAlarme& c, int regraOrigem, const GLatLng& relacao,
               std::unique_ptr<ServidorDataBase_Intf::TAvisoNovosAlarmes> registro,
               ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista, int& operador);

  TNorvaleLogger* fLog;
  TNorvaleLogger* fLogPeriodico;
  THostRegras fHost;
  TConexao* fConexao = nullptr;
  std::map<std::string, std::unique_ptr<plataforma::bd::TComando>> fComandos;

  std::vector<std::shared_ptr<TOperacao>> fOperacoes;
  std::map<int32_t, std::unique_ptr<TAreasRegra>> fCercas;
  std::map<int32_t, std::unique_ptr<TAreasRegra>> fSetores;  // loaded on first use, kept
  std::unordered_map<int32_t, int32_t> fEmpresaVeiculo;
  bool fExisteRegrasPeriodico = false;
  std::string fParametrosAlerta;
  int32_t fCodigoComandoAlerta = 0;
  bool fInicializando = false;
  uint32_t fDeltaReinicializacao = 0;
  std::atomic<uint64_t> fProximaReinicializacao{0};  // ContadorMs; 0: due now
  uint64_t fConsultas = 0;
  int64_t fProximoCodigo = 1, fUltimoCodigo = 0;  // codes of VEICULOS_ALARMES drawn ahead
  bool fAgrupando = false;
  // The batch's rows in the order of the events (the operator list follows it), and those not yet
  // handed to the writer.
  std::vector<std::unique_ptr<TAlarmeAguardando>> fOrdem;
  std::vector<TAlarmeAguardando*> fAguardando;
  struct TBlocoAlarmes {
    std::unique_ptr<plataforma::bd::TComando> Comando;
    std::vector<plataforma::bd::TParametro> Parametros;
    uint32_t Forma = 0;  // which parameters it names, and which it takes once for all its rows
  };
  // The alarm inserts on the engine's transaction, by rows in the statement and form.
  TMapaBlocos fBlocos;
  static constexpr size_t kFormasPorTamanho = 8;
  // The writer and the blocks it waits for.
  bool fUsarGravador = false;
  std::unique_ptr<TGravador> fGravador;
  std::mutex fmGravador;
  std::condition_variable fcvTarefa, fcvOcioso;
  std::deque<std::vector<TAlarmeAguardando*>> fTarefas;
  bool fGravando = false;
  bool fPararGravador = false;

  // Timers wait on their own thread; the list is changed only on the engine's thread.
  asio::io_context fIoTimers;
  asio::executor_work_guard<asio::io_context::executor_type> fGuardaTimers;
  std::vector<std::shared_ptr<TTimerAlarme>> fTimers;
  mutable std::mutex fscVerBaixaHistorico;
  std::multimap<std::string, TAguardoBaixaHistorico> fListaEsperaBaixaHistorico;
  std::jthread fThreadTimers;
};

}  // namespace processos::regras
