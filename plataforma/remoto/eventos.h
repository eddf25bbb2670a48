#pragma once
// Client side of the events: the handlers registered by sink name, called on the channel's
// event thread. An event of a sink without a handler, or whose name the sink's invoker does not
// know, is dropped.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "plataforma/remoto/canal.h"

namespace remoto {

class ReceptorEventos {
public:
  // Reads one event's values and calls the handler's method named by the event.
  using Invocador = std::function<void(const std::string& evento, LeitorValores& valores)>;

  explicit ReceptorEventos(Canal& canal);
  ~ReceptorEventos();

  void RegistrarManipulador(const std::string& sink, Invocador invocar);
  void DesregistrarManipulador(const std::string& sink);
  std::vector<std::string> Sinks() const;
  // Tells the server the sinks that have handlers now (Desativar: none).
  void Ativar();
  void Desativar();

  // Events delivered and dropped so far (for the logs and the tests).
  size_t Entregues() const;
  size_t Descartados() const;

private:
  void Receber(const Quadro& q);
  Canal& fCanal;
  mutable std::mutex fMutex;
  std::map<std::string, Invocador> fManipuladores;
  size_t fEntregues = 0, fDescartados = 0;
};

}  // namespace remoto
