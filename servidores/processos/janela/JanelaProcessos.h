#pragma once
// MotorProcessos' window (--janela). A Qt-free header: the program's main file makes the window
// through it.
#include <memory>

#include "plataforma/servico/servico.h"

namespace processos {
class TdmPrincipal;
}

namespace janela_servidores {

std::unique_ptr<plataforma::servico::IJanela> CriarJanelaProcessos(plataforma::servico::Contexto& ctx,
                                                                   processos::TdmPrincipal& dm);

}  // namespace janela_servidores
