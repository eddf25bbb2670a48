#include "plataforma/remoto/eventos.h"

namespace remoto {

ReceptorEventos::ReceptorEventos(Canal& canal) : fCanal(canal) {
  fCanal.AoEvento([this](const Quadro& q) { Receber(q); });
}
ReceptorEventos::~ReceptorEventos() { fCanal.AoEvento(nullptr); }

void ReceptorEventos::RegistrarManipulador(const std::string& sink, Invocador invocar) {
  std::lock_guard l(fMutex);
  fManipuladores[sink] = std::move(invocar);
}
void ReceptorEventos::DesregistrarManipulador(const std::string& sink) {
  std::lock_guard l(fMutex);
  fManipuladores.erase(sink);
}
std::vector<std::string> ReceptorEventos::Sinks() const {
  std::lock_guard l(fMutex);
  std::vector<std::string> r;
  for (auto& [n, f] : fManipuladores) r.push_back(n);
  return r;
}
void ReceptorEventos::Ativar() { fCanal.RegistrarEventos(Sinks()); }
void ReceptorEventos::Desativar() { fCanal.RegistrarEventos({}); }

size_t ReceptorEventos::Entregues() const {
  std::lock_guard l(fMutex);
  return fEntregues;
}
size_t ReceptorEventos::Descartados() const {
  std::lock_guard l(fMutex);
  return fDescartados;
}

void ReceptorEventos::Receber(const Quadro& q) {
  Invocador f;
  {
    std::lock_guard l(fMutex);
    auto it = fManipuladores.find(q.Interface);
    if (it == fManipuladores.end()) {
      ++fDescartados;
      return;
    }
    f = it->second;
  }
  LeitorValores leitor(q.Valores);
  f(q.Nome, leitor);
  std::lock_guard l(fMutex);
  ++fEntregues;
}

}  // namespace remoto
