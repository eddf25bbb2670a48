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

// A list row of a company it names in `coluna`: the company it is stored under (read from the
// database by its key, whatever old values the client sent) and the one it is written with must
// both be the session's or one it manages.
tabelas::Processador DaEmpresa(TdmPrincipal& dm, const char* nome, const char* tabela, const char* coluna,
                               const char* exclusao);

void AdicionarProcessadoresEmpresas(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal& dm);

// Before a company table opens ("Empresas.*", "Empresa.*"): a non-zero EMPRESA or CODIGO_EMPRESA
// must be the session's company or one it manages (0 is the new company of an editor, which
// no row names yet).
void ConferirAberturaEmpresas(TdmPrincipal& dm, tabelas::MotorServidor& m, const tabelas::PedidoAbertura& pedido);

}  // namespace dbclient
