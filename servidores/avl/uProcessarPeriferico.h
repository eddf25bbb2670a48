#pragma once
// The device server's message-processing threads: handler threads queue the units' messages
// ("Processar") and return; a processing thread takes everything queued on its lane as one batch
// and works it in arrival order.
//
// Lanes: the data module keeps one queue per lane (TFilaProcessar) for its whole life and puts
// every message of a unit on the same lane (by serial), so one unit's messages keep their order
// while the lanes run side by side. A thread works one lane; when it is replaced (the backlog
// rule) its successor takes the same queue over, and messages that arrive while no thread works
// a lane wait there.
//
// Nothing lost: a message delivered through the durable subscription travels with its completion
// token (TItemProcessar::Conclusao). The thread does each item's work inside a TEscopoEnvio with
// that token, so what the item forwards is persistent and the message is acknowledged only once
// the broker has confirmed it. (Without the durable subscription there is no token, and the
// forwards go as the handler's own sends do then: not persistent.) An item whose work raised is released all the same (a bad frame
// must not come back for ever); an item that is never worked (a replaced thread's batch, the
// queues at shut-down) is marked failed, so that the broker delivers it again.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plataforma/base/datahora.h"

class TConclusaoMensagem;

struct TItemProcessar {
  std::string Sender;
  int64_t IDThread = 0;
  std::string NumeroSerie;
  int32_t Periferico = 0;
  std::string Mensagem;  // payload bytes
  int64_t CodigoComando = 0;
  std::string TunelOrigem;
  // The broker message's completion token (null unless the subscription is durable).
  std::shared_ptr<TConclusaoMensagem> Conclusao;
};

// The queue of one lane, shared by the data module and the thread working it.
class TFilaProcessar {
public:
  TFilaProcessar() = default;
  // What is still queued will never be worked here: marked failed (see Descartar).
  ~TFilaProcessar();
  TFilaProcessar(const TFilaProcessar&) = delete;
  TFilaProcessar& operator=(const TFilaProcessar&) = delete;

  void Adicionar(TItemProcessar item);
  // Waits up to `espera` for queued items and moves them all to the end of `lote`. Answers false,
  // taking nothing, once `parar` is set (checked under the queue's lock, so a thread told to stop
  // never takes a batch afterwards).
  bool Retirar(std::vector<TItemProcessar>& lote, std::chrono::milliseconds espera, const std::atomic<bool>& parar);
  size_t Tamanho() const { return fTamanho.load(std::memory_order_relaxed); }
  // Wakes every thread waiting in Retirar (to see its stop request).
  void Acordar();
  // Empties the queue without working it: every message is marked failed, so it is never
  // acknowledged and the broker delivers it again. Answers how many items went.
  size_t Descartar();

private:
  std::mutex fTrava;
  std::condition_variable fCv;
  std::vector<TItemProcessar> fEntrada;
  std::atomic<size_t> fTamanho{0};
};

class TProcessarPeriferico {
public:
  // Without a queue the thread makes its own (one thread, one lane).
  explicit TProcessarPeriferico(std::shared_ptr<TFilaProcessar> fila = nullptr);
  // Stops and joins the thread (a derived class calls Parar first, before its own members go).
  virtual ~TProcessarPeriferico();
  TProcessarPeriferico(const TProcessarPeriferico&) = delete;
  TProcessarPeriferico& operator=(const TProcessarPeriferico&) = delete;

  // Starts the thread (after the derived object is complete).
  void Iniciar();
  // Asks the thread to end: it takes no new batch, and the batch in hand stops before its next item.
  void Terminate();
  // Terminate, then wait for the thread. Never called on the main loop for a thread that has
  // not ended yet (Finalizada), except at shut-down.
  void Parar();
  bool Terminated() const { return fTerminado.load(); }
  // The thread has returned (joining it does not wait).
  bool Finalizada() const { return fFinalizada.load(); }
  virtual void AdicionarInfoTunel(TItemProcessar item);
  // Whether this thread still works its lane (the backlog rule): false once terminated, or when
  // more than 100 messages wait and no batch was finished for 3 whole minutes (it is then
  // terminated).
  bool Ativo();
  // Marks failed the messages of the batch in hand that are not finished yet (the one being
  // worked included): a replaced thread's work is done again by the broker's redelivery.
  void AbandonarLote();
  std::string Resumo();
  const std::shared_ptr<TFilaProcessar>& Fila() const { return fFila; }

  // One message through the decoder. The thread calls it for each item of the batch inside the
  // item's TEscopoEnvio; it handles its own failures (a failure that escapes is logged here).
  virtual void ProcessarItem(const TItemProcessar& item) = 0;

protected:
  virtual void Login(const TItemProcessar& item);
  virtual void ProcessarLogin(const std::string& sender, const std::string& serie, const std::string& imei,
                              int tempoPing, int64_t novoId, const std::string& serialChip, const std::string& versaoHW,
                              const std::string& versaoFW);
  std::atomic<double> fUltimoLote{0};

private:
  void Execute();
  void Processar();
  std::shared_ptr<TFilaProcessar> fFila;
  // The batch in hand. The thread reads its items freely; their tokens are touched under
  // fTravaLote (AbandonarLote runs on the main loop).
  std::mutex fTravaLote;
  std::vector<TItemProcessar> fTrabalho;
  size_t fIndice = 0;  // first item of fTrabalho not finished
  std::atomic<size_t> fEmProcesso{0};
  std::atomic<bool> fTerminado{false};
  std::atomic<bool> fFinalizada{false};
  std::atomic<int64_t> fUltimoAviso{0};  // steady-clock seconds of the last "LISTA INCHANDO"
  std::thread fThread;
};
