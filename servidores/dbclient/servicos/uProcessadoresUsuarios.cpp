#include "servidores/dbclient/servicos/uProcessadoresUsuarios.h"

namespace dbclient {

using tabelas::Alteracao;
using tabelas::MotorServidor;
using tabelas::TipoAlteracao;
using tabelas::Valor;

void AdicionarProcessadoresUsuarios(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal&) {
  // The permission editor's audit row: written once, never changed or deleted, and always in
  // the name of the session's user, whatever the client sent.
  p["Logs.Sistema"] = {.Nome = "bp_LogsSistema",
                       .Insere = true,
                       .Altera = false,
                       .Antes = [](MotorServidor& m, Alteracao& a) {
                         if (a.Tipo != TipoAlteracao::Insercao) return;
                         a.DefinirNovo("CODIGOUSUARIO", Valor(static_cast<long long>(m.Contexto().CodigoUsuario)));
                       }};
}

}  // namespace dbclient
