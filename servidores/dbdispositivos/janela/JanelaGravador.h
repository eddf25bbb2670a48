#pragma once
// GravadorDispositivos' window (--janela). A Qt-free header: the program's main file makes the
// window through it.
#include <memory>

#include "plataforma/servico/servico.h"

namespace dbd {
class TdmPrincipal;
}

namespace janela_servidores {

std::unique_ptr<plataforma::servico::IJanela> CriarJanelaServidorDB(plataforma::servico::Contexto& ctx,
                                                                    dbd::TdmPrincipal& dm);

}  // namespace janela_servidores
