#pragma once
// Hand-overs in delivery order. The reader makes the handlers in the order the broker delivered
// their messages, and they then run side by side on the pool; where the order of their work
// matters (a unit's numbered packets: a later one taken first makes the earlier look missing or
// repeated), each takes a turn when it is made and hands its work over in that turn, once read.
// Only the hand-over waits for the earlier turns; the reading does not.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

class TSequenciador {
public:
  uint64_t Reservar();
  // Runs the hand-overs in ticket order; an empty one only gives its ticket up.
  void Entregar(uint64_t ticket, std::function<void()> acao);

private:
  std::mutex m_;
  uint64_t proximoReservar_ = 0, proximoEntregar_ = 0;
  std::map<uint64_t, std::function<void()>> prontos_;
};

// One handler's turn: taken where the handler is made, used once by Entregar, given up unused when
// it goes (a handler that fails or stops before its hand-over must not hold the later ones back).
class TVezEntrega {
public:
  TVezEntrega() = default;
  ~TVezEntrega() { Entregar({}); }
  TVezEntrega(const TVezEntrega&) = delete;
  TVezEntrega& operator=(const TVezEntrega&) = delete;

  // Takes the next turn of `sequenciador` (once; a turn held is kept).
  void Tomar(TSequenciador& sequenciador);
  // Runs acao in this turn; without a turn (none taken, or already used), at once.
  void Entregar(std::function<void()> acao);

private:
  TSequenciador* fSequenciador = nullptr;
  uint64_t fVez = 0;
};
