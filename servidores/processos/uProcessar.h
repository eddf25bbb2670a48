#pragma once
// TProcessar: the processing server's worker thread. Each worker has its own log (lent by the
// host), its own database connection and named transaction, a wake-up event (auto-reset) and two
// progress counters shown by the summary.
//
// The database may go away under a worker. Its attachment then re-opens with back-off (1, 2, 5,
// 10, 30 s, then 30 s; at once when another connection of the program got back first) and the
// worker keeps its work: whatever it had not committed is still in the database and is read
// again. The program's database state logs one line when the database goes and one when it is
// back. Any other database error, and running out of memory, ends the worker
// (ExcecaoFinalizaThread); the host's tick makes a new one.
//
// A subclass supplies Ciclo (one pass after each wake-up or time-out) and TempoEspera, prepares
// its statements in PrepararComandos (after every attachment) and frees them in AoPerderConexao.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/reconexao.h"
#include "servidores/processos/FuncoesComunsDB.h"

namespace processos {

class TProcessar;

// What every worker takes from the host.
struct TContextoProcessar {
  TConfigBanco Banco;
  TNorvaleLogger* LogPrincipal = nullptr;  // outlives every worker
  // The program's view of its database, shared by all its connections. None: a private one
  // that writes to LogPrincipal.
  std::shared_ptr<plataforma::bd::TEstadoBanco> EstadoBanco;
};

class TProcessar {
public:
  // The thread is not started: the subclass calls Iniciar at the end of its constructor.
  TProcessar(std::string nomeClasse, TNorvaleLogger& log, TContextoProcessar contexto);
  virtual ~TProcessar();
  TProcessar(const TProcessar&) = delete;
  TProcessar& operator=(const TProcessar&) = delete;

  // Finalizar: asks the thread to stop and wakes it; the current step completes first.
  virtual void Finalizar();
  void Acordar();
  // Waits up to `limite` for the thread to end; true when it has ended. Never from the worker's
  // own thread.
  bool AguardarTermino(std::chrono::milliseconds limite);
  // Stops the thread and joins it: every subclass destructor calls it first, so that no cycle
  // runs on members already destroyed.
  void PararEAguardar();
  bool Terminada() const { return parar_.load(); }
  // The thread body has returned (the host then makes a new worker).
  bool Encerrado() const { return encerrado_.load(); }
  bool Conectado() const { return conectado_.load(); }
  uint64_t Ciclos() const { return ciclos_.load(); }

  const std::string& NomeClasse() const { return nomeClasse_; }
  // "<class name completed with dots>: 012 [X]; 340 [W]".
  std::string Resumo() const;
  // Appends "." until the text is longer than 24 characters.
  static std::string CompletarNome(std::string_view nome);

  std::atomic<int> TotalExecutando{0};
  std::atomic<int> TotalEspera{0};

protected:
  void Iniciar();
  // How long to wait for the next wake-up before the next Ciclo.
  virtual std::chrono::milliseconds TempoEspera() = 0;
  // One pass. Raise to report: the base rolls back, and decides between waiting for the
  // database (connection errors), ending the worker (ExcecaoFinalizaThread) and going on.
  virtual void Ciclo() = 0;
  // After every attachment: prepare the statements on Conexao().
  virtual void PrepararComandos() {}
  // The attachment broke or the worker ends: free every statement kept on it.
  virtual void AoPerderConexao() {}
  // Last words on the worker's thread, before the statements are freed.
  virtual void AoEncerrar() {}

  plataforma::bd::TBancoDados& Banco() { return conexao_->Banco(); }
  TConexao& Conexao() { return *transacao_; }
  TNorvaleLogger& Log() { return *log_; }
  TNorvaleLogger& LogPrincipal() { return contexto_.LogPrincipal ? *contexto_.LogPrincipal : *log_; }
  std::stop_token TokenParada() const { return parada_.get_token(); }
  // An error in the worker's log as "<class>.<step>" (and in the main log).
  void RegistrarErro(const std::string& passo, const std::exception& e);

  TContextoProcessar contexto_;

private:
  void Execute();
  bool Conectar();
  void PerderConexao(const std::exception& causa);
  void Esperar(std::chrono::milliseconds espera);

  std::string nomeClasse_;
  TNorvaleLogger* log_;
  std::unique_ptr<plataforma::bd::TConexaoResiliente> conexao_;
  std::unique_ptr<TConexao> transacao_;
  std::stop_source parada_;
  std::mutex mEvento_;
  std::condition_variable cvEvento_;
  bool sinalizado_ = false;
  std::atomic<bool> parar_{false};
  std::atomic<bool> conectado_{false};
  std::atomic<bool> encerrado_{false};
  std::atomic<uint64_t> ciclos_{0};
  std::mutex mFim_;
  std::condition_variable cvFim_;
  std::jthread thread_;
};

}  // namespace processos
