#pragma once
// PonteCliente's window (--janela), TfrmPrincipalServidorDB: the main log, the logged users and
// the commands in flight over the core's lists, the settings and connection pages, and the Debug
// page (Ctrl+D). A Qt-free header: the program's main file makes the window through it.
#include <memory>

#include "plataforma/servico/servico.h"

namespace dbclient {
class TdmPrincipal;
}

namespace dbclient::janela {

std::unique_ptr<plataforma::servico::IJanela> CriarJanela(plataforma::servico::Contexto& ctx, TdmPrincipal& dm);

}  // namespace dbclient::janela
