/*
 * Climbs the QObject parent chain, starting at the object itself, to the nearest IOperacaoDona.
 */
#include "cliente/comum/uOperacaoDona.h"

namespace cliente {

IOperacaoDona* OperacaoDona(const QObject* objeto) {
  for (const QObject* o = objeto; o; o = o->parent())
    if (auto* d = dynamic_cast<const IOperacaoDona*>(o)) return const_cast<IOperacaoDona*>(d);
  return nullptr;
}

}  // namespace cliente
