#include "componentes/Utils/uLacoPrincipal.h"

#include <algorithm>

TPoolTratadores::TPoolTratadores(size_t minimo, size_t maximo, std::chrono::milliseconds ociosidade)
    : fMinimo(minimo ? minimo : std::max<size_t>(4, std::thread::hardware_concurrency())),
      fMaximo(std::max(maximo, fMinimo)),
      fOciosidade(ociosidade) {}

TPoolTratadores::~TPoolTratadores() {
  std::list<Trabalhador> todos;
  {
    std::lock_guard g(fTrava);
    fParando = true;
    fTarefas.clear();
    todos.swap(fTrabalhadores);
  }
  fTem.notify_all();
  for (auto& t : todos)
    if (t.thread.joinable()) t.thread.join();
}

void TPoolTratadores::RecolherTerminados() {
  for (auto it = fTrabalhadores.begin(); it != fTrabalhadores.end();) {
    if (it->terminou) {
      it->thread.join();  // its function has returned: no wait
      it = fTrabalhadores.erase(it);
    } else {
      ++it;
    }
  }
}

void TPoolTratadores::Submeter(std::function<void()> tarefa) {
  {
    std::lock_guard g(fTrava);
    if (fParando) return;
    RecolherTerminados();
    fTarefas.push_back(std::move(tarefa));
    if (fTarefas.size() > fOciosos && fVivos < fMaximo) {
      auto& t = fTrabalhadores.emplace_back();
      ++fVivos;
      t.thread = std::thread([this, eu = &t] { Rodar(eu); });
    }
  }
  fTem.notify_one();
}

size_t TPoolTratadores::Trabalhadores() {
  std::lock_guard g(fTrava);
  return fVivos;
}

void TPoolTratadores::Rodar(Trabalhador* eu) {
  std::unique_lock l(fTrava);
  for (;;) {
    ++fOciosos;
    const bool chegou = fTem.wait_for(l, fOciosidade, [&] { return fParando || !fTarefas.empty(); });
    --fOciosos;
    if (fParando) break;
    if (!chegou) {
      if (fVivos > fMinimo) break;  // idle for long: an extra worker goes
      continue;
    }
    auto tarefa = std::move(fTarefas.front());
    fTarefas.pop_front();
    l.unlock();
    try {
      tarefa();
    } catch (...) {
      // a task logs its own errors; nothing may end a worker
    }
    tarefa = nullptr;  // what the task held goes now, outside the lock
    l.lock();
  }
  --fVivos;
  eu->terminou = true;
}
