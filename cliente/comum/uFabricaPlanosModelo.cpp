/*
 * Holds one shared factory, created empty on first use.
 */
#include "cliente/comum/uFabricaPlanosModelo.h"

namespace cliente {

TFabricaPlanosModelo& FabricaPlanosModelo() {
  static TFabricaPlanosModelo fabrica;
  return fabrica;
}

}  // namespace cliente
