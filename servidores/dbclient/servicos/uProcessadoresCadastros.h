#pragma once
// The business processors of the registry's customer, reference and partner types and stored
// locations (the lists delete by marking, the editors write the caller's company's rows), and of
// the companies a type is released to and the operation links a withdrawn company loses, which
// reach only the caller's company and the companies it is authorised for.
#include <map>
#include <string>

#include "plataforma/tabelas/servidor_motor.h"

namespace dbclient {

class TdmPrincipal;

// The session's company or one it manages (EMPRESAS.CODIGOINSTANCIA).
bool EmpresaGerida(tabelas::MotorServidor& m, long long empresa);

void AdicionarProcessadoresCadastros(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal& dm);

// Before a flag assignment table opens ("Flags.Empresas", "Flags.Operacoes", "Flags.Status"):
// the rows of every company (TODAS) only for administrators of the operating company, whatever
// the client sent; anyone else gets those of the session's company and the companies it
// manages, and a company or operation outside them is refused and logged.
void ConferirAberturaFlags(TdmPrincipal& dm, tabelas::MotorServidor& m, tabelas::PedidoAbertura& pedido);
// Before "CG_Geral.AtualizarVeiculosCG" opens: every company's vehicles (TODAS 1, the technology
// editor's) only for administrators of the operating company, refused and logged for anyone
// else; without it the session's company's.
void ConferirAberturaTecnologias(TdmPrincipal& dm, tabelas::MotorServidor& m, tabelas::PedidoAbertura& pedido);

}  // namespace dbclient
