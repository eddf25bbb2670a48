#pragma once
// The company editor's tables name the edited company by a parameter of their own (EMPRESA,
// CODIGO_EMPRESA) rather than CODIGOEMPRESA, which the session always fills with its own
// company. So the server checks those: an open, and every row written, reaches only the
// session's company and the companies it manages (EMPRESAS.CODIGOINSTANCIA); anything else is
// refused and logged.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

class TdmPrincipal;

void AdicionarProcessadoresEmpresas(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal& dm);

// Before a company table opens ("Empresas.*", "Empresa.*"): a non-zero EMPRESA or CODIGO_EMPRESA
// must be the session's company or one it manages (0 is the new company of an editor, which
// no row names yet).
void ConferirAberturaEmpresas(TdmPrincipal& dm, tabelas::MotorServidor& m, const tabelas::PedidoAbertura& pedido);

}  // namespace dbclient
