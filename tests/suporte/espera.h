#pragma once
// Waiting on a condition in tests: the condition is polled until it holds or a time limit runs
// out. The limit is a hang guard, never a pace: a test that waits here goes on as soon as the
// condition holds, however slow or loaded the machine.
#include <chrono>
#include <thread>

namespace teste {

using namespace std::chrono_literals;

// True as soon as `condicao()` holds; false when it still does not after `limite` (it is asked
// once more at the end, so a condition met while the last pause ran is not missed).
template <class Condicao>
bool Esperar(Condicao&& condicao, std::chrono::milliseconds limite = 30s, std::chrono::milliseconds passo = 20ms) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (!condicao()) {
    if (std::chrono::steady_clock::now() >= fim) return static_cast<bool>(condicao());
    std::this_thread::sleep_for(passo);
  }
  return true;
}

}  // namespace teste
