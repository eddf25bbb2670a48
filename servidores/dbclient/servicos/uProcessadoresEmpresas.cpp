/*
 * Keeps the company editor's reads and writes within the companies that EmpresaGerida accepts for
 * the session. Opens are checked by ConferirAberturaEmpresas from their parameters, and writes by
 * the Antes step of each registered processor. The list tables share the processor built by
 * DaEmpresa, whereas the company record has its own rules for inserts and changes. Every refusal
 * goes through Recusar, which logs it and throws.
 */
#include "servidores/dbclient/servicos/uProcessadoresEmpresas.h"

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uProcessadoresCadastros.h"

namespace dbclient {

namespace bd = plataforma::bd;
using tabelas::Alteracao;
using tabelas::MotorServidor;
using tabelas::TipoAlteracao;

namespace {

// Null becomes -1 and not 0, because 0 has a meaning of its own in the open check, that of a
// company not yet created.
long long Inteiro(const tabelas::Valor& v) { return v.Nulo() ? -1 : static_cast<long long>(v.ComoInteiro()); }

// Never returns, so callers need no branch after it.
[[noreturn]] void Recusar(TdmPrincipal& dm, MotorServidor& m, std::string_view tabela, long long empresa) {
  // The log line is written before the throw and holds both company codes; the exception sent up
  // names only the table.
  dm.Log().Adicionar(
      fmt::format("{}: empresa {} recusada para a empresa {}", tabela, empresa, m.Contexto().CodigoEmpresa), false, {},
      stError);
  throw EDatabaseError(fmt::format("{}: the company is not one the session manages", tabela));
}

}  // namespace

// `dm` is captured by reference and the names as bare pointers, so all of them must outlive the
// returned processor. The registrations below pass string literals, which do. `coluna` is used
// both in the SELECT and to read the row's new value, so the database column and the remote field
// must bear the same name.
tabelas::Processador DaEmpresa(TdmPrincipal& dm, const char* nome, const char* tabela, const char* coluna,
                               const char* exclusao) {
  return {
      .Nome = nome, .ComandoExclusao = exclusao, .Antes = [&dm, nome, tabela, coluna](MotorServidor& m, Alteracao& a) {
        // Which sides are checked depends on the change. Moving a row from company 7 to 9 checks
        // both 7 and 9, an insert under 9 checks only 9, and a delete of a row stored under 7
        // checks only 7.
        if (a.Tipo != TipoAlteracao::Insercao) {
          // Column and table names cannot be bound as parameters, so they are formatted in. They
          // come from the registering code, while the key sent with the row is bound.
          bd::TComando q(m.Transacao(), fmt::format("SELECT {} FROM {} WHERE CODIGO = :CODIGO", coluna, tabela));
          q.SetInt64("CODIGO", Inteiro(a.Antigo("CODIGO")));
          q.Executar();
          // A row that no longer exists and a row with no company both give -1, which is then put
          // to EmpresaGerida like any other code.
          const long long guardada = q.Proximo() && !q.Campo(0u).IsNull() ? q.Campo(0u).AsInt64() : -1;
          q.Fechar();
          if (!EmpresaGerida(m, guardada)) Recusar(dm, m, nome, guardada);
        }
        if (a.Tipo != TipoAlteracao::Exclusao) {
          const long long nova = Inteiro(a.Novo(coluna));
          if (!EmpresaGerida(m, nova)) Recusar(dm, m, nome, nova);
        }
      }};
}

// Tables outside the two prefixes pass through untouched. The trailing dot matters:
// "Empresas.Edita" is checked, while a name such as "EmpresasX" is not.
void ConferirAberturaEmpresas(TdmPrincipal& dm, MotorServidor& m, const tabelas::PedidoAbertura& pedido) {
  const std::string& t = pedido.Tabela;
  if (t.rfind("Empresas.", 0) != 0 && t.rfind("Empresa.", 0) != 0) return;
  for (const auto& p : pedido.Parametros) {
    if (p.Nome != "EMPRESA" && p.Nome != "CODIGO_EMPRESA") continue;
    // Null counts as 0 here, unlike in Inteiro, so an empty parameter opens the table as for a new
    // company.
    const long long empresa = p.Conteudo.Nulo() ? 0 : static_cast<long long>(p.Conteudo.ComoInteiro());
    if (empresa != 0 && !EmpresaGerida(m, empresa)) Recusar(dm, m, t, empresa);
  }
}

// `dm` is held by reference in the registered lambdas and must live as long as the map's
// processors.
void AdicionarProcessadoresEmpresas(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal& dm) {
  // The company record: a new one is created under the session's company (or one it manages);
  // an existing one is changed only when the session manages it, and never moved to another
  // instance. The editor never deletes (the list does).
  p["Empresas.Edita"] = {.Nome = "bp_EmpresasEdita",
                         .Antes =
                             [&dm](MotorServidor& m, Alteracao& a) {
                               if (a.Tipo == TipoAlteracao::Insercao) {
                                 // A blank instance is filled before the check below, so the value
                                 // tested is the one that will be stored: with session company 12,
                                 // a blank becomes 12.
                                 if (a.Novo("CODIGOINSTANCIA").Nulo())
                                   a.DefinirNovo("CODIGOINSTANCIA",
                                                 tabelas::Valor(static_cast<long long>(m.Contexto().CodigoEmpresa)));
                                 const long long instancia = Inteiro(a.Novo("CODIGOINSTANCIA"));
                                 if (!EmpresaGerida(m, instancia)) Recusar(dm, m, "Empresas.Edita", instancia);
                                 // An insert has no earlier code to compare, so the rules for
                                 // existing records are skipped.
                                 return;
                               }
                               const long long codigo = Inteiro(a.Antigo("CODIGO"));
                               if (!EmpresaGerida(m, codigo)) Recusar(dm, m, "Empresas.Edita", codigo);
                               // The code is the record's identity. Without this comparison, a
                               // change admitted for company 7 could carry the code of another
                               // company.
                               if (Inteiro(a.Novo("CODIGO")) != codigo)
                                 Recusar(dm, m, "Empresas.Edita", Inteiro(a.Novo("CODIGO")));
                               // A changed instance is overwritten with the old value and raises
                               // no error, unlike a changed code. Rows sent without the column are
                               // left as they are.
                               if (a.TemCampo("CODIGOINSTANCIA"))
                                 a.DefinirNovo("CODIGOINSTANCIA", a.Antigo("CODIGOINSTANCIA"));
                             },
                         // The logins hand out the company's name and settings as the server
                         // keeps them for the day: they are read again.
                         .Depois = [&dm](MotorServidor&, Alteracao&) { dm.UsuariosLogados().MarcarRecargaUsuarios(); }};
  p["Empresas.EmpresasTecnologias"] = DaEmpresa(dm, "Empresas.EmpresasTecnologias", "EMPRESAS_TECNOLOGIAS",
                                                "CODIGOEMPRESA", "bp.EmpresasTecnologias.Delete");
  p["Empresas.EmpresasTiposDispositivos"] =
      DaEmpresa(dm, "Empresas.EmpresasTiposDispositivos", "EMPRESAS_TIPOSDISPOSITIVOS", "CODIGOEMPRESA",
                "bp.EmpresasTiposDispositivos.Delete");
  p["Empresas.EmpresasAutorizadas"] = DaEmpresa(dm, "Empresas.EmpresasAutorizadas", "EMPRESAS_AUTORIZADAS",
                                                "CODIGOEMPRESA", "bp.EmpresasAutorizadas.Delete");
  // The company column is spelled CODIGO_EMPRESA in this table and in the contracted devices, and
  // CODIGOEMPRESA in the other lists.
  p["Empresas.AliasTabelas"] = DaEmpresa(dm, "Empresas.AliasTabelas", "EMPRESAS_ALIASTABELAS", "CODIGO_EMPRESA",
                                         "bp.EmpresasAliasTabelas.Delete");
  p["Empresas.EmpresaEscalaPontosParada"] =
      DaEmpresa(dm, "Empresas.EmpresaEscalaPontosParada", "EMPRESAS_PONTOS_PARADA", "CODIGOEMPRESA",
                "bp.EmpresasPontosParada.Delete");
  p["Empresa.DispositivosContratados"] = DaEmpresa(dm, "Empresa.DispositivosContratados", "EMPRESAS_DISP_CONTRATADOS",
                                                   "CODIGO_EMPRESA", "bp.EmpresasDispContratados.Delete");
}

}  // namespace dbclient
