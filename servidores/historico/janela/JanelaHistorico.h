#pragma once
// The windows of GravadorHistorico and AlimentadorStatusColeta (--janela). A Qt-free header: the
// programs' main files make the windows through it.
#include <memory>

#include "plataforma/servico/servico.h"

namespace hist {
class TdmPrincipal;
}
namespace alim {
class TDMPrincipal;
}

namespace janela_servidores {

std::unique_ptr<plataforma::servico::IJanela> CriarJanelaServidorDBHistorico(plataforma::servico::Contexto& ctx,
                                                                             hist::TdmPrincipal& dm);
std::unique_ptr<plataforma::servico::IJanela> CriarJanelaAlimentador(plataforma::servico::Contexto& ctx,
                                                                     alim::TDMPrincipal& dm);

}  // namespace janela_servidores
