#pragma once
// The windows of PortaCAN, PortaRFID, PortaMifare and PortaTeclado (--janela). A Qt-free header:
// the programs' main files make the windows through it.
#include <memory>

#include "plataforma/servico/servico.h"

namespace perifericos {
class TDMPrincipalLeitor;
}
namespace teclado {
class TDMPrincipal;
}

namespace janela_servidores {

enum class TProgramaPeriferico { CAN, RFID, Mifare, Teclado };

std::unique_ptr<plataforma::servico::IJanela> CriarJanelaLeitor(plataforma::servico::Contexto& ctx,
                                                                perifericos::TDMPrincipalLeitor& dm,
                                                                TProgramaPeriferico programa);
std::unique_ptr<plataforma::servico::IJanela> CriarJanelaTeclado(plataforma::servico::Contexto& ctx,
                                                                 teclado::TDMPrincipal& dm);

}  // namespace janela_servidores
