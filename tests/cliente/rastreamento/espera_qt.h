#pragma once
// Waiting on a condition while the main thread's events run (the pump's steps, the windows'
// timers); the limit is only a hang guard.
#include <QCoreApplication>

#include "tests/suporte/espera.h"

namespace teste_rastreamento {

template <class C>
bool EsperarQt(C&& condicao) {
  return teste::Esperar([&] {
    QCoreApplication::processEvents();
    return static_cast<bool>(condicao());
  });
}

}  // namespace teste_rastreamento
