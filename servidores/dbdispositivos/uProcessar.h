#pragma once
// TProcessar: the store's worker thread. Each worker has its own log, its own database
// connection and transaction, a wake-up event (auto-reset: a wake-up that comes while the worker
// is busy makes the next wait return at once) and a wait time (0: until woken). A cycle that
// takes 2 s or more is logged.
//
// The database may go away under a worker (server stopped, database shut down, attachment
// killed). The worker then keeps its queue, acknowledges nothing, re-opens its attachment with
// back-off (1, 2, 5, 10, 30 s, then 30 s; at once when another connection of the program got
// back first) and runs the kept work again on the new attachment; the program's database state
// logs one line when the database goes and one when it is back. A subclass's part of the rule:
// when Processar meets a connection error (plataforma::bd::ErroDeConexao), it puts back into
// its queue whatever it had taken and not committed, and lets the error go up; and
// AoPerderConexao frees the statements it keeps on the attachment.
//
// The thread ends only when asked to (or when InicializarVariaveisBD fails for another reason
// than the database being away); the owner is then told through AoTerminar.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/reconexao.h"
#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"

namespace dbd {

class TProcessar;

// A wait time without limit (a worker made with wait time 0 gets it).
inline constexpr uint32_t INFINITE = 0xFFFFFFFFu;

// What every worker takes from the store's data module.
struct TContextoProcessar {
  TConfigBanco Banco;
  TNorvaleLogger* LogPrincipal = nullptr;       // outlives every worker
  std::function<void(TProcessar*)> AoTerminar;  // called on the worker's thread as it ends
  // The program's view of its database, shared by all its connections (one line when it goes,
  // one when it is back). None: the worker makes its own, writing to LogPrincipal.
  std::shared_ptr<plataforma::bd::TEstadoBanco> EstadoBanco;
  // Most items a worker's input queue holds before a handler that brings one more waits (none
  // is dropped). With the durable subscription the broker's prefetch bounds the queue first.
  size_t LimiteFila = 65536;
};

class TProcessar {
public:
  TProcessar(std::string nomeClasse, TContextoProcessar contexto, uint32_t tempoEsperaMs);
  virtual ~TProcessar();
  TProcessar(const TProcessar&) = delete;
  TProcessar& operator=(const TProcessar&) = delete;

  // Starts the thread and wakes it once (the first cycle runs at once).
  void Iniciar();
  void Acordar();
  void ResetarSinalizador();
  // Asks the thread to stop and wakes it; the current cycle completes first (the end-of-cycle
  // hook is then skipped).
  void Finalizar();
  // Waits for the thread to end (never from the worker's own thread).
  void AguardarTermino();
  // Finalizar + AguardarTermino: every subclass destructor calls it first, so that no cycle runs
  // on members already destroyed.
  void EncerrarThread() {
    Finalizar();
    AguardarTermino();
  }
  bool getTerminated() const { return parar_.load(); }
  // Attached to the database now (tests, status; read on another thread it is a moment's view).
  bool Conectado() const { return conectado_.load(); }
  bool Encerrado() const { return encerrado_.load(); }
  // The completion token of work handed to this worker. Once the worker's thread has ended, work
  // still in its queue was never committed: when the last copy of such a token goes (with the
  // worker), its message is marked failed and the broker delivers it again, instead of being
  // acknowledged as done. Null stays null.
  std::shared_ptr<void> Vincular(std::shared_ptr<TConclusaoMensagem> conclusao) const;

  const std::string& NomeClasse() const { return nomeClasse_; }
  // Longest idle wait in ms; INFINITE waits until woken (so "TempoEspera() > 1000" holds for it).
  uint32_t TempoEspera() const { return tempoEspera_.load(); }
  // 0 means INFINITE.
  void SetTempoEspera(uint32_t ms) { tempoEspera_ = ms == 0 ? INFINITE : ms; }
  std::string Resumo() const;
  TNorvaleLogger& LogProcessador() { return *log_; }
  uint64_t Ciclos() const { return ciclos_.load(); }
  // "HH:MM" random minutes 1..25 from now.
  static TDateTime ProximaVerificacao();
  // Time between two checks of late downloads, in days (a minute; a test makes it short rather
  // than wait the minute out). Set before Iniciar.
  void DefinirIntervaloVerificacao(TDateTime dias) { intervaloVerificacao_ = dias; }

protected:
  // Runs on the worker's thread before the first cycle: opens the worker's connection, waiting
  // with back-off while the database is away. Overrides call it first. Another exception ends
  // the thread (the owner makes a new worker later).
  virtual void InicializarVariaveisBD();
  virtual void Processar() = 0;
  // Runs after every cycle while the worker is not finishing.
  virtual void AoTerminarCiclo() {}
  // The check of late downloads, run at the first cycle and then when a whole minute has passed
  // since the last run; overrides call the base (MarcarVerificacao) at their end.
  virtual void VerificarBaixasAtrasadas();
  void MarcarVerificacao();
  // The attachment broke: free every statement kept on it (the transaction goes with it).
  virtual void AoPerderConexao() {}

  plataforma::bd::TBancoDados& Banco() { return conexao_->Banco(); }
  plataforma::bd::TTransacao& Transacao() { return *transacao_; }
  // Starts the worker's transaction unless it is active. A transaction left active longer than
  // the store's TimeOutTransacao (seconds) is rolled back by the worker's loop, with a line in
  // the worker's log: an idle worker never keeps one open (and the database's old versions with
  // it) for long.
  void AbrirTransacao();
  // A further transaction of the worker's on its connection: made when `transacao` is empty; one
  // that already holds a transaction is kept, with the error line
  // "TRANSAÇÃO NÃO INICIALIZADA - VERIFICAR" in the worker's log.
  void CriarTransacao(std::unique_ptr<plataforma::bd::TTransacao>& transacao);
  TNorvaleLogger& LogPrincipal() { return *contexto_.LogPrincipal; }
  // An error in the worker's log and in the main log as "<class>.<step>".
  void RegistrarErro(const std::string& passo, const std::exception& e);

  std::mutex SecaoCritica;
  std::atomic<int> QtdeNaFila{0};
  std::atomic<int> QtdeEmProcessamento{0};
  TContextoProcessar contexto_;

private:
  void Execute(std::stop_token token);
  // Opens the connection (waiting with back-off) and the worker's transaction; false when the
  // worker was asked to stop meanwhile.
  bool Conectar();
  void PerderConexao(const std::exception& causa);

  std::string nomeClasse_;
  std::unique_ptr<TNorvaleLogger> log_;
  std::unique_ptr<plataforma::bd::TConexaoResiliente> conexao_;
  std::unique_ptr<plataforma::bd::TTransacao> transacao_;
  std::stop_source parada_;  // cuts short a back-off wait when the worker is asked to end
  std::atomic<bool> conectado_{false};
  std::chrono::steady_clock::time_point inicioTransacao_{};
  // Rolls back the worker's transaction when it has been active longer than TimeOutTransacao.
  void VerificarTempoTransacao();
  std::atomic<uint32_t> tempoEspera_;
  std::mutex mEvento_;
  std::condition_variable cvEvento_;
  bool sinalizado_ = false;
  std::atomic<bool> parar_{false};
  std::atomic<bool> encerrado_{false};
  // Set when the thread has ended (or was never started and will not be): read by the tokens
  // Vincular made, which may outlive the worker.
  std::shared_ptr<std::atomic<bool>> semThread_ = std::make_shared<std::atomic<bool>>(false);
  std::atomic<uint64_t> ciclos_{0};
  TDateTime ultimaVerificacao_ = 0;
  TDateTime intervaloVerificacao_ = 1.0 / 1440.0;
  std::jthread thread_;
};

}  // namespace dbd
