#pragma once
// The collection-status feeder AlimentadorStatusColeta ("HistoricoStatusColeta" on the broker):
// its request handler, the distributor that hands each vehicle's notifications to the one worker
// that owns the vehicle, the workers (TProcessarHistoricoStatusSetores) with their per-vehicle
// objects, and the main data module (settings, start-up timer, broker start).
//
// Nothing lost: the history is in the database before it is announced, and each vehicle's
// control row says up to which point it went on. A message is acknowledged once its worker has
// classified it, sent what could go (confirmed by the broker) and committed the control rows; a
// failure leaves it unacknowledged so the broker delivers it again, and the vehicle's object
// rereads the database from the last point sent, so nothing goes twice.
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "servidores/dbdispositivos/uProcessar.h"
#include "servidores/historico/uSetorRealizadoHistoricos.h"

namespace alim {

inline constexpr const char* kAplicacaoColeta = "HistoricoStatusColeta";

// Serials compared without regard to case.
struct TMenorSemCaixa {
  bool operator()(const std::string& a, const std::string& b) const;
};

// One queued item and the completion token of the message it came from (none without a durable
// subscription): the message is acknowledged when the last item holding it is done.
template <class T>
struct TItem {
  std::unique_ptr<T> Dado;
  std::shared_ptr<TConclusaoMensagem> Conclusao;
};

class TProcessarHistoricoStatusSetores : public dbd::TProcessar {
public:
  TProcessarHistoricoStatusSetores(int numero, dbd::TContextoProcessar contexto, uint32_t espera,
                                   int32_t timeoutMacroMinutos, int32_t timeoutHistoricoMinutos,
                                   TEnviarHistoricos enviar);
  ~TProcessarHistoricoStatusSetores() override;

  void AdicionarHistorico(TItem<VeiculoTramix_dbDisp> item);
  void AdicionarApontamento(TItem<ServidorDataBase_Intf::TSetor> item);
  void AdicionarStatus(TItem<TNotificacaoStatusMacro> item);
  void AdicionarSetorRealizado(const TNotificacaoSetorRealizadoHistoricos& n);
  void DefinirTimeoutHistorico(int32_t minutos) { timeoutHistoricoSegundos_ = minutos * 60; }
  void DefinirTimeoutMacro(int32_t minutos) { timeoutMacroSegundos_ = minutos * 60; }
  // Seconds, for callers that need a shorter hold than whole minutes (tests, benchmarks).
  void DefinirTimeoutHistoricoSegundos(int32_t s) { timeoutHistoricoSegundos_ = s; }
  void AlterarNivelLog(TLogLevel nivel) { LogProcessador().SetLogLevel(nivel); }

  std::atomic<bool> EnvioQueue{true};
  int Numero() const { return numero_; }
  int EmExecucao() const { return emExecucao_.load(); }
  int Pendentes() const { return pendentes_.load(); }
  int Veiculos() const { return veiculos_.load(); }

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;
  void AoPerderConexao() override;

private:
  template <class T, class Chave, class Aplicar>
  void Tratar(std::deque<TItem<T>>& itens, std::deque<TItem<T>>& pendentes, std::mutex& trava, const char* bloco,
              const char* falha, Chave chave, Aplicar aplicar);
  TSetorRealizadoHistoricos& Objeto(const std::string& ns, int32_t codigoVeiculo);
  void AdicionarHistoricoFake(int32_t codigoVeiculo, const std::string& ns);
  void Recontar();

  int numero_;
  TEnviarHistoricos enviar_;
  std::atomic<int32_t> timeoutHistoricoSegundos_, timeoutMacroSegundos_;
  std::atomic<int> emExecucao_{0}, pendentes_{0}, veiculos_{0};
  std::map<std::string, std::unique_ptr<TSetorRealizadoHistoricos>, TMenorSemCaixa> registro_;
  // The messages whose work this cycle did, acknowledged once the cycle's transaction (shared by
  // the worker's vehicles: one commit a cycle instead of one a vehicle) is committed.
  std::vector<std::shared_ptr<TConclusaoMensagem>> confirmar_;
  void FalharCiclo();
  std::mutex mSetores_, mHistoricos_, mApontamentos_, mStatus_;
  std::deque<TItem<TNotificacaoSetorRealizadoHistoricos>> setores_;
  std::deque<TItem<VeiculoTramix_dbDisp>> historicos_;
  std::deque<TItem<ServidorDataBase_Intf::TSetor>> apontamentos_;
  std::deque<TItem<TNotificacaoStatusMacro>> status_;
};

class TDistribuidorHistoricoVeiculos {
public:
  using TFabrica = std::function<std::unique_ptr<TProcessarHistoricoStatusSetores>(int numero)>;
  // Start-up step, run once on the distributor's thread before its loop.
  using TInicializar = std::function<void(TDistribuidorHistoricoVeiculos&)>;
  TDistribuidorHistoricoVeiculos(TNorvaleLogger& logPrincipal, int maximoThreads, TFabrica fabrica,
                                 TInicializar inicializar, std::function<bool()> envioQueue,
                                 int32_t timeoutHistoricoMinutos, int32_t timeoutMacroMinutos);
  ~TDistribuidorHistoricoVeiculos();

  void ReceberHistorico(const ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp& lista,
                        std::shared_ptr<TConclusaoMensagem> conclusao);
  // The same, taking the handler's list instead of a copy.
  void ReceberHistorico(std::unique_ptr<ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp> lista,
                        std::shared_ptr<TConclusaoMensagem> conclusao);
  void AdicionarMacro(const ServidorDataBase_Intf::TListaSetores& lista, std::shared_ptr<TConclusaoMensagem> conclusao);
  void NotificarStatusMacro(const TNotificacaoStatusMacro& n, std::shared_ptr<TConclusaoMensagem> conclusao);
  void AlterarNivelLog(TLogLevel nivel);
  std::vector<std::string> ResumoThreads();
  void Finalizar();
  TProcessarHistoricoStatusSetores* getThread(const std::string& numeroSerie);
  std::atomic<int32_t> TimeoutHistoricoMinutos, TimeoutMacroMinutos;
  // Overrides the minutes with seconds (tests, benchmarks); -1: the minutes hold.
  std::atomic<int32_t> TimeoutHistoricoSegundos{-1};
  TNorvaleLogger& Log() { return *log_; }
  size_t Workers();

private:
  struct TNotificacao {
    std::unique_ptr<ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp> Historicos;
    std::unique_ptr<ServidorDataBase_Intf::TListaSetores> Setores;
    std::unique_ptr<TNotificacaoStatusMacro> Status;
    std::shared_ptr<TConclusaoMensagem> Conclusao;
  };
  void Execute(std::stop_token st);
  void ProcessarNotificacoes(std::deque<TNotificacao>& lista, std::string& passo);
  TProcessarHistoricoStatusSetores* CriarThreadProcessamento();

  TNorvaleLogger& logPrincipal_;
  std::unique_ptr<TNorvaleLogger> log_;
  int maximo_;
  TFabrica fabrica_;
  TInicializar inicializar_;
  std::function<bool()> envioQueue_;
  std::mutex acessoListas_;
  std::condition_variable_any novas_;  // ends the poll's pause as soon as something is queued
  std::deque<TNotificacao> notificacoes_;
  std::mutex controleThreads_;
  std::vector<std::unique_ptr<TProcessarHistoricoStatusSetores>> threads_;
  std::map<std::string, TProcessarHistoricoStatusSetores*, TMenorSemCaixa> dicionario_;
  int proxima_ = 0, totalCriadas_ = 0;
  std::jthread thread_;
};

struct TOpcoesAlimentador {
  std::filesystem::path Pasta;
  std::string Programa = "AlimentadorStatusColeta";
  std::chrono::milliseconds PrimeiroPasso{1500};
  std::chrono::milliseconds IntervaloPasso{5000};
  int32_t TimeoutHistoricoSegundos = -1;  // tests: overrides the setting's minutes
};

class TDMPrincipal {
public:
  TDMPrincipal(asio::io_context& io, TOpcoesAlimentador opcoes);
  ~TDMPrincipal();
  void Iniciar();
  void Parar();

  std::shared_ptr<TDistribuidorHistoricoVeiculos> Distribuidor();
  TGerenteComunicacao& Gerente() { return gerente_; }
  TNorvaleLogger& Log() { return *log_; }
  bool UsuarioComandosAutorizado(const std::string& usuario);
  size_t TamanhoMaximoMensagem() const { return tamanhoMaximo_; }
  void AplicarConfiguracoesGerais();
  uint64_t Passos() const { return passos_.load(); }
  int32_t MaxDiasSetoresAntigos() const { return maxDias_; }
  int32_t TimeoutHistoricoMinutos() const { return timeoutHistorico_; }
  int32_t TimeoutMacroMinutos() const { return timeoutMacro_; }
  bool EnvioQueue() const { return configStomp_.EnvioQueue; }
  // "recebeHistoricos" to the coverage consumer, persistent and holding the source message.
  void EnviarHistoricos(const ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp& mensagem, bool envioQueue);

private:
  void LerConfiguracoes();
  void Passo();
  void Agendar(std::chrono::milliseconds atraso);
  void Inicializar(TDistribuidorHistoricoVeiculos& d);
  dbd::TContextoProcessar Contexto();

  asio::io_context& io_;
  TOpcoesAlimentador opcoes_;
  std::unique_ptr<TNorvaleLogger> log_, logLeitor_, logEscritor_;
  TGerenteComunicacao gerente_;
  TConfigServidoresStomp configStomp_;
  dbd::TConfigBanco configBanco_;
  std::shared_ptr<plataforma::bd::TEstadoBanco> estadoBanco_;
  int32_t maxDias_ = 5, timeoutHistorico_ = 30, timeoutMacro_ = 120;
  size_t tamanhoMaximo_ = 4 * 1024 * 1024;
  std::mutex mUsuarios_;
  std::vector<std::string> usuariosComandos_ = ListaUsuariosBroker(kUsuariosComandosColeta);
  std::mutex mRefs_;
  std::shared_ptr<TDistribuidorHistoricoVeiculos> distribuidor_;
  std::atomic<bool> fechando_{false};
  bool vigiaIniciada_ = false;
  std::atomic<uint64_t> passos_{0};
  asio::steady_timer tmr_;
};

TDMPrincipal* dmAlimentador();

class TProcessarSolicitacoesHistoricoStatusColeta : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void ProcessarRespostaComando() override;
  void InformarConfiguracoesGerais() override;
};

}  // namespace alim
