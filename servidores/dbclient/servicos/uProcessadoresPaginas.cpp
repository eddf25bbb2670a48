/*
 * Registers the processor of users' URL rows, whose before-change handler compares a changed row's
 * stored owner with the session, then stamps the session's user and company on it.
 */
#include "servidores/dbclient/servicos/uProcessadoresPaginas.h"

#include "plataforma/bd/banco.h"

namespace dbclient {

namespace bd = plataforma::bd;
using tabelas::Alteracao;
using tabelas::MotorServidor;
using tabelas::TipoAlteracao;
using tabelas::Valor;

void AdicionarProcessadoresPaginas(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  p["Usuarios.URL"] = {
      .Nome = "bp_UsuariosURL", .Antes = [](MotorServidor& m, Alteracao& a) {
        const auto& c = m.Contexto();
        // The owner is read from the table by the row's old code, so owner values sent with the
        // change cannot pass the check.
        if (a.Tipo == TipoAlteracao::Alteracao) {
          bd::TComando q(m.Transacao(), "SELECT CODIGOUSUARIO, CODIGOEMPRESA FROM USUARIOS_URL WHERE CODIGO = :CODIGO");
          q.SetInteger("CODIGO", static_cast<int32_t>(a.Antigo("CODIGO").ComoInteiro()));
          q.Executar();
          // A missing row or a null owner counts as foreign; for user 7 of company 3, a stored 7/4
          // is refused.
          const bool proprio = q.Proximo() && !q.Campo(0u).IsNull() && !q.Campo(1u).IsNull() &&
                               q.Campo(0u).AsInteger() == c.CodigoUsuario && q.Campo(1u).AsInteger() == c.CodigoEmpresa;
          q.Fechar();
          if (!proprio) throw EDatabaseError("Usuarios.URL: only the user's own row can be changed");
        }
        a.DefinirNovo("CODIGOUSUARIO", Valor(static_cast<long long>(c.CodigoUsuario)));
        a.DefinirNovo("CODIGOEMPRESA", Valor(static_cast<long long>(c.CodigoEmpresa)));
      }};
}

}  // namespace dbclient
