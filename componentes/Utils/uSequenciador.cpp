#include "componentes/Utils/uSequenciador.h"

#include <utility>

uint64_t TSequenciador::Reservar() {
  std::lock_guard g(m_);
  return proximoReservar_++;
}

void TSequenciador::Entregar(uint64_t ticket, std::function<void()> acao) {
  std::lock_guard g(m_);
  prontos_[ticket] = std::move(acao);
  while (!prontos_.empty() && prontos_.begin()->first == proximoEntregar_) {
    auto a = std::move(prontos_.begin()->second);
    prontos_.erase(prontos_.begin());
    ++proximoEntregar_;
    if (a) a();
  }
}

void TVezEntrega::Tomar(TSequenciador& sequenciador) {
  if (fSequenciador) return;
  fVez = sequenciador.Reservar();
  fSequenciador = &sequenciador;
}

void TVezEntrega::Entregar(std::function<void()> acao) {
  auto* s = std::exchange(fSequenciador, nullptr);
  if (!s) {
    if (acao) acao();
    return;
  }
  s->Entregar(fVez, std::move(acao));
}
