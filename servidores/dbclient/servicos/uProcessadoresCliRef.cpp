/*
 * Fills the processor map for the customer and reference tables, giving each entry a hook that
 * runs on a change before it is written. The hook first stamps the session's company where the
 * table asks for it, then looks up the codes the change names, one short query per code, inside
 * the change's own transaction. A code whose query finds no row is logged and ends the change with
 * an exception. The map keeps the hooks, and they hold the data module by reference, so that
 * module must outlive the map.
 */
#include "servidores/dbclient/servicos/uProcessadoresCliRef.h"

#include <fmt/format.h>

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

namespace bd = plataforma::bd;
using tabelas::Alteracao;
using tabelas::MotorServidor;
using tabelas::TipoAlteracao;
using tabelas::Valor;

namespace {

// Each statement answers a row when :CODIGO is the session company's (:EMPRESA).
constexpr const char* kTipoCliente = "SELECT 1 FROM CLIENTES_TIPOS WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :EMPRESA";
constexpr const char* kTipoReferencia =
    "SELECT 1 FROM REFERENCIAS_TIPO WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :EMPRESA";
constexpr const char* kOperacao = "SELECT 1 FROM OPERACOES WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :EMPRESA";
constexpr const char* kCliente = "SELECT 1 FROM CLIENTES WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :EMPRESA";
constexpr const char* kReferencia = "SELECT 1 FROM REFERENCIAS WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :EMPRESA";
constexpr const char* kMacroSetor = "SELECT 1 FROM MACROSETORES WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :EMPRESA";
// This lookup takes a sector's company from its macro-sector. The inner join means a sector
// without a matching macro-sector answers no row and is refused like a foreign one.
constexpr const char* kSetor =
    "SELECT 1 FROM SETORES S JOIN MACROSETORES M ON M.CODIGO = S.CODIGOMACROSETOR WHERE S.CODIGO = :CODIGO AND "
    "M.CODIGOEMPRESA = :EMPRESA";
// Macro flags belong to no company: a live flag of the macro technology ('10').
constexpr const char* kFlagMacro =
    "SELECT 1 FROM FLAGS_TECNOLOGIA F JOIN TECNOLOGIAS T ON T.CODIGO = F.CODIGO_TECNOLOGIA WHERE F.CODIGO = :CODIGO "
    "AND T.IDENTIFICADOR = '10' AND COALESCE(F.APAGADO, 'F') = 'F'";

using Conferencia = std::pair<const char*, const char*>;  // field, statement

// A code the change writes (null or not above 0 names nothing) must answer its statement.
void Conferir(TdmPrincipal& dm, MotorServidor& m, Alteracao& a, const std::vector<Conferencia>& campos) {
  for (const auto& [campo, sql] : campos) {
    // A field the change does not carry is skipped silently, so a name in the list that differs
    // from the dataset's field name would switch its check off without any error.
    if (!a.TemCampo(campo)) continue;
    const Valor& v = a.Novo(campo);
    if (v.Nulo()) continue;
    const long long codigo = static_cast<long long>(v.ComoInteiro());
    if (codigo <= 0) continue;
    bd::TComando q(m.Transacao(), sql);
    q.SetInt64("CODIGO", codigo);
    // The company is bound only when the statement's text mentions it, because kFlagMacro has no
    // such parameter. A new statement must use these same two parameter names.
    if (std::string_view(sql).find(":EMPRESA") != std::string_view::npos)
      q.SetInt64("EMPRESA", m.Contexto().CodigoEmpresa);
    q.Executar();
    const bool achou = q.Proximo();
    q.Fechar();
    if (achou) continue;
    dm.Log().Adicionar(
        fmt::format("{}: {} {} recusado para a empresa {}", a.Dataset.Nome, campo, codigo, m.Contexto().CodigoEmpresa),
        false, {}, stError);
    throw EDatabaseError(fmt::format("{}: {} belongs to another company", a.Dataset.Nome, campo));
  }
}

// The field list is copied into a vector owned by the hook: an initializer_list's backing array is
// gone once the registering call ends, while the hook runs much later.
tabelas::Processador ComConferencia(TdmPrincipal& dm, const char* nome, const char* exclusao, bool carimbar,
                                    std::initializer_list<Conferencia> campos) {
  return {.Nome = nome,
          .ComandoExclusao = exclusao ? exclusao : "",
          .Antes =
              [&dm, carimbar, lista = std::vector<Conferencia>(campos)](MotorServidor& m, Alteracao& a) {
                // The stamp replaces whatever company the client sent: with a session of company
                // 7, a row sent with 9 is written with 7.
                if (carimbar && a.Tipo != TipoAlteracao::Exclusao)
                  a.DefinirNovo("CODIGOEMPRESA", Valor(static_cast<long long>(m.Contexto().CodigoEmpresa)));
                // A delete writes no codes, so there is nothing to look up.
                if (a.Tipo == TipoAlteracao::Exclusao) return;
                Conferir(dm, m, a, lista);
              },
          .Depois = {}};
}

}  // namespace

void AdicionarProcessadoresCliRef(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal& dm) {
  p["Clientes.Edita"] =
      ComConferencia(dm, "bp_ClientesEdita", "bp.Clientes.Delete", true, {{"CODIGOCLIENTETIPOS", kTipoCliente}});
  // Not stamped: the row is tied to the company through the customer it names.
  p["Clientes.ProgramacaoHorario"] =
      ComConferencia(dm, "bp_ClientesProgramacaoHorario", "bp.Clientes.ProgramacaoHorario.Delete", false,
                     {{"CODIGOCLIENTES", kCliente}});
  // With an empty list the hook only stamps the company and makes no lookup.
  p["Referencias.Browse"] = ComConferencia(dm, "bp_Referencias", "bp.Referencias.Delete", true, {});
  p["Referencias.Edita"] = ComConferencia(dm, "bp_ReferenciasEdita", "bp.Referencias.Delete", true,
                                          {{"CODIGOTIPOREFERNCIA", kTipoReferencia}, {"CODIGOOPERACAO", kOperacao}});
  p["Referencias.ProgramacaoHorario"] =
      ComConferencia(dm, "bp_ReferenciasProgramacaoHorario", "bp.Referencias.ProgramacaoHorario.Delete", false,
                     {{"CODIGOREFERENCIAS", kReferencia}});
  p["Referencias.ReferenciasFlagsTecnologias"] =
      ComConferencia(dm, "bp_ReferenciasFlagsTecnologias", "bp.Referencias.FlagsTecnologias.Delete", false,
                     {{"CODIGOREFERENCIA", kReferencia}, {"CODIGOFLAGS_TECNOLOGIA", kFlagMacro}});
  // The area of a customer or reference: a choice cleared is marked deleted, never removed.
  p["Clientes.BuscarArea"] =
      ComConferencia(dm, "bp_ClientesAreas", nullptr, false,
                     {{"CODIGOCLIENTE", kCliente}, {"CODIGOSETOR", kSetor}, {"CODIGOMACROSETOR", kMacroSetor}});
  // For example, reference 40 with sector 12 and a null macro-sector costs two lookups; the null
  // one is passed over.
  p["Referencias.BuscarArea"] =
      ComConferencia(dm, "bp_ReferenciasAreas", nullptr, false,
                     {{"CODIGOREFERENCIA", kReferencia}, {"CODIGOSETOR", kSetor}, {"CODIGOMACROSETOR", kMacroSetor}});
}

}  // namespace dbclient
