#pragma once
// The screens of the families built with the program that need the session's module, registered in
// the factory by class name before the login (the program start and the tests that drive the
// program's own menu both call it), with the links between families that only the program knows.
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

void RegistrarTelasSessao(TdmPrincipal& dm);

// The options the program starts its module with that only the program knows (the tracking
// events' pump); the program start and the benchmarks that drive the program call it.
void PrepararOpcoesPrograma(TOpcoesDM& opcoes);

}  // namespace cliente
