#pragma once
// What the remote calls of this process have cost so far, over all its channels: the calls
// answered (the server's answer or its error) and the sum of their times, each from the moment
// the call was queued to the arrival of its answer on the network thread, and the calls waiting
// for an answer right now. A client sets the time its screens take beside the time they waited on
// the server; two readings apart give what lies between.
#include <chrono>
#include <cstdint>

namespace remoto {

struct MedidaChamadas {
  uint64_t Chamadas = 0;
  std::chrono::nanoseconds Tempo{0};
  uint64_t Pendentes = 0;
};

MedidaChamadas MedidaDoProcesso();

}  // namespace remoto
