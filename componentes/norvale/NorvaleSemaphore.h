#pragma once
// TNorvaleSemaphore: a binary lock with a wait limit that reports a failed wait as an error.
//
// Each instance gets a full name: the given name, "_" and a random five-digit number, so two
// locks created with the same name stay apart. Because of that suffix no other process can ever
// find the lock by name, so it lives inside the process (a binary semaphore) rather than as a
// POSIX named semaphore, which would add nothing but a file under /dev/shm left behind by a
// crash. The count (0 or 1) is a flag under a mutex, so a surplus Leave cannot raise it past 1.
// Full names are also kept unique within the process (the suffix is drawn again on a clash),
// where a shared name would otherwise have joined two locks into one.
//
// Any thread may release it (it is a semaphore, not a mutex); it is not reentrant.
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

class TNorvaleSemaphore {
public:
  // Waits without limit.
  static constexpr uint32_t SemLimite = 0xFFFFFFFFu;

  TNorvaleSemaphore(std::string_view nome, uint32_t tempoTimeoutMs);
  ~TNorvaleSemaphore();
  TNorvaleSemaphore(const TNorvaleSemaphore&) = delete;
  TNorvaleSemaphore& operator=(const TNorvaleSemaphore&) = delete;

  // Takes the lock, waiting at most the time-out; on time-out raises EExternalException
  // "TNorvaleSemaphore[<full name>].Enter[WAIT_TIMEOUT].Tempo(<ms>)".
  void Enter();
  void Leave();

  const std::string& Nome() const { return fNome; }
  uint32_t TempoTimeout() const { return fTempoTimeout; }

private:
  [[noreturn]] void GerarExcecao(std::string_view motivo) const;

  std::string fNome;
  std::mutex fTrava;
  std::condition_variable fLiberado;
  bool fLivre = true;  // the semaphore's count
  uint32_t fTempoTimeout;
};
