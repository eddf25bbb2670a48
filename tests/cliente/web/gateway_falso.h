#pragma once
// The map gateway of the page tests: the tests' shared stand-in (tests/suporte/gateway_mapas.h).
#include "tests/suporte/gateway_mapas.h"

namespace teste_paginas {
using GatewayFalso = teste::GatewayMapas;
}  // namespace teste_paginas
