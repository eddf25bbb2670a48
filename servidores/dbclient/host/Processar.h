#pragma once
// TProcessar: the base of the application server's worker threads. A worker sleeps on its own
// wake-up signal for at most 500 ms, refreshes its snapshot of the session identifiers, runs its
// time-out step and then its processing step; an error in a pass is recorded and the next pass
// starts at once, so a pass never ends the worker. Producers (remote-call and broker handler
// threads) add to a subclass's queues under TravaFila() and call Acordar.
//
// Subclasses give their class name and the two steps, and start the thread with Iniciar() at
// the end of their own construction (the thread must not see a half-built object):
//
//   class TProcessarX : public TProcessar {
//   public:
//     explicit TProcessarX(TdmPrincipal& dm) : TProcessar(dm, true) { Iniciar(); }
//     ~TProcessarX() override { Parar(); }   // joins before the subclass's members go
//     std::string NomeClasse() const override { return "TProcessarX"; }
//   protected:
//     void ProcessarTimeOut() override {}
//     void Processar() override { ... }
//   };
//
// The host's watchdog recreates a worker whose thread has ended (Terminado()).
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/remoto/sessao.h"
#include "servidores/dbclient/host/uTrabalhadores.h"

namespace dbclient {

class TdmPrincipal;

class TProcessar : public ITrabalhador {
public:
  // comEventos: the worker writes events to the sessions (the event repository is the host's
  // "EventosClient").
  TProcessar(TdmPrincipal& dm, bool comEventos);
  virtual ~TProcessar();
  TProcessar(const TProcessar&) = delete;
  TProcessar& operator=(const TProcessar&) = delete;

  virtual std::string NomeClasse() const = 0;
  // "DBC_" + the class name.
  std::string NomeEvento() const { return "DBC_" + NomeClasse(); }

  // The next pass starts at once.
  void Acordar();
  // Asks the worker to end after its current pass (does not wait).
  void Finalizar() override;
  // Finalizar and wait for the thread.
  void Parar();
  // The thread has left its loop (asked to, or it could not start).
  bool Terminado() const override { return fTerminado.load(); }
  // Passes run so far.
  uint64_t Passagens() const { return fPassagens.load(); }
  std::string UltimoErro() const;

protected:
  // Starts the thread: the last step of the most derived constructor.
  void Iniciar();
  virtual void Inicializar() {}
  virtual void ProcessarTimeOut() = 0;
  virtual void Processar() = 0;

  void AtualizarListaSessao();
  // The n-th session of the snapshot (the lookup renews it); none when it is gone.
  std::shared_ptr<remoto::Sessao> RetornarSessao(size_t indice);
  // Logged in and registered for tracking events.
  bool SessaoValida(const remoto::Sessao* sessao);
  std::string LerSessao(const remoto::Sessao* sessao, const std::string& nome);
  int LerSessaoInteiro(const remoto::Sessao* sessao, const std::string& nome, int padrao);
  bool LerSessaoBooleano(const remoto::Sessao* sessao, const std::string& nome, bool padrao);
  // A writer of the tracking events aimed at this session only; none when the host has no
  // event repository (no remote-call server) or the worker was made without events.
  std::optional<ServidorDataBase_Intf::TEventosRastreamento_Writer> PrepararEventos(const remoto::Sessao& sessao);
  void RegistrarErro(const std::string& texto);

  std::mutex& TravaFila() { return fTravaFila; }
  const std::vector<std::string>& ListaSessao() const { return fListaSessao; }
  // The command-list time-out, in milliseconds, taken at the thread's start.
  int TimeOutLista() const { return fTimeOutLista; }
  TdmPrincipal& DM() const { return fDM; }

private:
  void Execute(std::stop_token parar);

  TdmPrincipal& fDM;
  const bool fComEventos;
  mutable std::mutex fTravaErro;
  std::string fUltimoErro;
  std::mutex fTravaSinal;
  std::condition_variable_any fSinal;
  bool fSinalizado = false;
  std::mutex fTravaFila;
  std::vector<std::string> fListaSessao;
  int fTimeOutLista = 0;
  std::atomic<bool> fTerminado{false};
  std::atomic<uint64_t> fPassagens{0};
  std::jthread fThread;
};

}  // namespace dbclient
