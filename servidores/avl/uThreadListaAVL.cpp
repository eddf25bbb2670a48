#include "servidores/avl/uThreadListaAVL.h"

#include <algorithm>
#include <chrono>

TThreadListaAVL::TThreadListaAVL(std::function<void(const std::vector<std::string>&, const std::string&)> f)
    : FFuncao(std::move(f)) {
  fThread = std::jthread([this](std::stop_token st) {
    while (!st.stop_requested()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      bool vazio;
      {
        std::lock_guard g(csListaTemp);
        vazio = ListaTemp.empty();
      }
      const bool contagem = fContagemAlterada.exchange(false);
      if (vazio && !contagem) continue;
      TratarListaTemp();
      if (FFuncao) FFuncao(Todos(), "");
    }
  });
}

TThreadListaAVL::~TThreadListaAVL() {
  fThread.request_stop();
  if (fThread.joinable()) fThread.join();
}

void TThreadListaAVL::Enfileirar(int op, std::string tunel, std::string serie) {
  std::lock_guard g(csListaTemp);
  ListaTemp.push_back({op, std::move(tunel), std::move(serie)});
}

// Every message passes here twice: a counter and a flag, never the list's lock.
void TThreadListaAVL::AddThreadAtiva() {
  ++fThreadsAtivas;
  fContagemAlterada.store(true, std::memory_order_relaxed);
}
void TThreadListaAVL::DelThreadAtiva() {
  --fThreadsAtivas;
  fContagemAlterada.store(true, std::memory_order_relaxed);
}

void TThreadListaAVL::TratarListaTemp() {
  std::vector<Item> itens;
  {
    std::lock_guard g(csListaTemp);
    itens.swap(ListaTemp);
  }
  std::lock_guard g(csListaConectados);
  for (auto& it : itens) {
    if (it.op == 0) {
      bool achou = false;
      for (auto& [tunel, lista] : FListaZOROConectados) {
        if (tunel != it.tunel) {
          auto p = std::find(lista.begin(), lista.end(), it.serie);
          if (p != lista.end()) lista.erase(p);
        } else {
          achou = true;
          if (std::find(lista.begin(), lista.end(), it.serie) == lista.end()) lista.push_back(it.serie);
        }
      }
      if (!achou) FListaZOROConectados.push_back({it.tunel, {it.serie}});
    } else if (it.op == 1) {
      for (auto& [tunel, lista] : FListaZOROConectados)
        if (tunel == it.tunel) {
          auto p = std::find(lista.begin(), lista.end(), it.serie);
          if (p != lista.end()) lista.erase(p);
          break;
        }
    } else if (it.op == 2) {
      for (auto& e : FListaZOROConectados) e.second.clear();
    }
  }
}

std::string TThreadListaAVL::getTunel(const std::string& serie) {
  std::lock_guard g(csListaConectados);
  for (auto& [tunel, lista] : FListaZOROConectados)
    if (std::find(lista.begin(), lista.end(), serie) != lista.end()) return tunel;
  return {};
}

size_t TThreadListaAVL::TuneisComUnidades() {
  std::lock_guard g(csListaConectados);
  return static_cast<size_t>(std::count_if(FListaZOROConectados.begin(), FListaZOROConectados.end(),
                                           [](const auto& e) { return !e.second.empty(); }));
}

std::vector<std::string> TThreadListaAVL::Todos() {
  std::vector<std::string> r;
  {
    std::lock_guard g(csListaConectados);
    for (auto& e : FListaZOROConectados) r.insert(r.end(), e.second.begin(), e.second.end());
  }
  std::sort(r.begin(), r.end());
  return r;
}
