#include "plataforma/base/mensagens_pendentes.h"

#include <mutex>

namespace {

std::mutex& TravaTratador() {
  static std::mutex m;
  return m;
}
std::function<void()>& Tratador() {
  static std::function<void()> t;
  return t;
}

}  // namespace

void DefinirTratadorMensagensPendentes(std::function<void()> tratador) {
  std::lock_guard g(TravaTratador());
  Tratador() = std::move(tratador);
}

void ServirMensagensPendentes() {
  std::function<void()> t;
  {
    std::lock_guard g(TravaTratador());
    t = Tratador();
  }
  if (t) t();
}
