#include "componentes/norvale/NorvaleSemaphore.h"

#include <chrono>
#include <fmt/printf.h>
#include <mutex>
#include <random>
#include <set>

#include "plataforma/base/excecoes.h"

namespace {

struct Nomes {
  std::mutex trava;
  std::mt19937 gerador{std::random_device{}()};  // seeded once per process
  std::set<std::string> emUso;
};
Nomes& nomes() {
  static Nomes n;
  return n;
}

std::string ReservarNome(std::string_view nome) {
  auto& n = nomes();
  std::lock_guard g(n.trava);
  std::uniform_int_distribution<int> sorteio(0, 99999);
  for (;;) {
    std::string completo = fmt::sprintf("%s_%0.5d", std::string(nome), sorteio(n.gerador));
    if (n.emUso.insert(completo).second) return completo;
  }
}

void LiberarNome(const std::string& completo) {
  auto& n = nomes();
  std::lock_guard g(n.trava);
  n.emUso.erase(completo);
}

}  // namespace

TNorvaleSemaphore::TNorvaleSemaphore(std::string_view nome, uint32_t tempoTimeoutMs)
    : fNome(ReservarNome(nome)), fTempoTimeout(tempoTimeoutMs) {}

TNorvaleSemaphore::~TNorvaleSemaphore() { LiberarNome(fNome); }

void TNorvaleSemaphore::GerarExcecao(std::string_view motivo) const {
  throw EExternalException(fmt::sprintf("TNorvaleSemaphore[%s].Enter[%s].Tempo(%d)", fNome, std::string(motivo),
                                        static_cast<int64_t>(fTempoTimeout)));
}

void TNorvaleSemaphore::Enter() {
  std::unique_lock trava(fTrava);
  if (fTempoTimeout == SemLimite) {
    fLiberado.wait(trava, [this] { return fLivre; });
  } else if (!fLiberado.wait_for(trava, std::chrono::milliseconds(fTempoTimeout), [this] { return fLivre; })) {
    GerarExcecao("WAIT_TIMEOUT");
  }
  fLivre = false;
}

void TNorvaleSemaphore::Leave() {
  {
    std::lock_guard trava(fTrava);
    fLivre = true;  // maximum count 1: a surplus Leave changes nothing
  }
  fLiberado.notify_one();
}
