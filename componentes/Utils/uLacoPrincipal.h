#pragma once
// Where handler work runs: TPoolTratadores, a pool of threads that grows whenever every worker
// is busy, so a handler stuck for a long time never holds the others back, and that lets idle
// extra workers go after a while. The completion step of each handler then runs on the host's
// main thread (an asio::io_context: the service frame's Contexto::Io(), or a test's own).
//
// Workers are owned by the pool and joined by it (a finished worker is joined at the next
// submission or when the pool goes); no thread deletes itself.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

class TPoolTratadores {
public:
  // minimo workers are kept; more are made when a task finds none idle, up to maximo.
  explicit TPoolTratadores(size_t minimo = 0, size_t maximo = 2048,
                           std::chrono::milliseconds ociosidade = std::chrono::seconds(30));
  // Waits for the running tasks; tasks not started yet are dropped.
  ~TPoolTratadores();
  TPoolTratadores(const TPoolTratadores&) = delete;
  TPoolTratadores& operator=(const TPoolTratadores&) = delete;

  void Submeter(std::function<void()> tarefa);
  size_t Trabalhadores();

private:
  struct Trabalhador {
    std::thread thread;
    bool terminou = false;
  };
  void Rodar(Trabalhador* eu);
  void RecolherTerminados();  // with fTrava held

  std::mutex fTrava;
  std::condition_variable fTem;
  std::deque<std::function<void()>> fTarefas;
  std::list<Trabalhador> fTrabalhadores;
  size_t fOciosos = 0;
  size_t fVivos = 0;
  size_t fMinimo;
  size_t fMaximo;
  std::chrono::milliseconds fOciosidade;
  bool fParando = false;
};
