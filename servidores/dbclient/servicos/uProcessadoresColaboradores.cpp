/*
 * Registers, by remote table name, the processors that tie collaborator-group rows to the
 * session's company. Group rows get the company stamped on them, while rows below a group carry no
 * company stamp and are checked through their parent instead. Each registration pairs a
 * foreign-key field with one of three queries that climb from that parent to GRUPOSCOLABORADORES.
 * The checks run as the Antes step on the engine's own transaction, and a parent that fails them
 * ends in an exception.
 */
#include "servidores/dbclient/servicos/uProcessadoresColaboradores.h"

#include "plataforma/bd/banco.h"

namespace dbclient {

namespace {

using tabelas::Alteracao;
using tabelas::MotorServidor;
using tabelas::TipoAlteracao;
using tabelas::Valor;

// The session's company on a group, whatever the client sent.
void EmpresaDaSessao(MotorServidor& m, Alteracao& a) {
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  // The stamp overwrites and does not compare: if the client sends company 9 in a session of
  // company 4, the row goes on with 4 and no error is raised.
  a.DefinirNovo("CODIGOEMPRESA", Valor(static_cast<long long>(m.Contexto().CodigoEmpresa)));
}

// A row is written only under a parent of the session's company (the parent of the same call is
// already stored when its rows come). `sql` answers a row when the parent `campo` names is the
// company's.
void PaiDaEmpresa(MotorServidor& m, Alteracao& a, const char* campo, const char* sql, const char* tabela) {
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  // The query runs on the engine's transaction, so a parent inserted earlier in the same call is
  // visible here before any commit. On another connection a new group sent together with its areas
  // would find no parent.
  plataforma::bd::TComando q(m.Transacao(), sql);
  // Both parameters are bound by name, so every query passed as `sql` must contain :CODIGO and
  // :EMPRESA.
  q.SetInt64("CODIGO", a.Novo(campo).ComoInteiro());
  q.SetInt64("EMPRESA", m.Contexto().CodigoEmpresa);
  q.Executar();
  // A parent that does not exist also gives no row, so it ends in this same error. `tabela` only
  // serves to name the remote table in the message.
  if (!q.Proximo()) throw EDatabaseError(std::string(tabela) + ": the group belongs to another company");
}

// The three queries differ in how far the parent stands from the group, the only level whose
// company is compared. Here the parent is the group itself, so no join is needed.
constexpr const char* kGrupo = "SELECT 1 FROM GRUPOSCOLABORADORES WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :EMPRESA";
// One level down: the parent is a meeting point, which reaches the company through its
// CODIGOGRUPO.
constexpr const char* kEncontro =
    "SELECT 1 FROM GRUPOSCOLABORADORES_ENCONTRO E JOIN GRUPOSCOLABORADORES G ON G.CODIGO = E.CODIGOGRUPO "
    "WHERE E.CODIGO = :CODIGO AND G.CODIGOEMPRESA = :EMPRESA";
// Two levels down: for a row naming collaborator 30, M.CODIGO = 30 leads to its meeting point,
// that to its group, and the group's company must be the session's. The inner joins make a break
// anywhere in this chain count as a refusal.
constexpr const char* kColaborador =
    "SELECT 1 FROM GRUPOSCOLABORADORES_MOTORISTA M JOIN GRUPOSCOLABORADORES_ENCONTRO E ON E.CODIGO = "
    "M.CODIGOENCONTRO JOIN GRUPOSCOLABORADORES G ON G.CODIGO = E.CODIGOGRUPO WHERE M.CODIGO = :CODIGO AND "
    "G.CODIGOEMPRESA = :EMPRESA";

}  // namespace

// Fills `p` by assignment, so an entry already registered under the same name is replaced. The
// list and the editor of groups share one processor definition, and both stamp the company.
void AdicionarProcessadoresColaboradores(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  // Groups are marked deleted; their areas, points, collaborators, services and days off removed.
  for (const char* t : {"GruposColaboradores.Browse", "GruposColaboradores.Edita"})
    p[t] = {.Nome = "bp_GruposColaboradores",
            .ComandoExclusao = "bp.GruposColaboradores.Delete",
            .Antes = EmpresaDaSessao,
            .Depois = {}};
  p["GruposColaboradores.AreasSelecionadas"] = {
      .Nome = "bp_GruposColaboradoresAreas",
      .ComandoExclusao = "bp.GruposColaboradores.Areas.Delete",
      .Antes = [](MotorServidor& m,
                  Alteracao& a) { PaiDaEmpresa(m, a, "CODIGOGRUPO", kGrupo, "GruposColaboradores.AreasSelecionadas"); },
      .Depois = {}};
  p["GruposColaboradores.Encontros.Selecionados"] = {.Nome = "bp_GruposColaboradoresEncontros",
                                                     .ComandoExclusao = "bp.GruposColaboradores.Encontros.Delete",
                                                     .Antes =
                                                         [](MotorServidor& m, Alteracao& a) {
                                                           PaiDaEmpresa(m, a, "CODIGOGRUPO", kGrupo,
                                                                        "GruposColaboradores.Encontros.Selecionados");
                                                         },
                                                     .Depois = {}};
  // The parent here is the meeting point, not the group, so the field and the query change
  // together: kGrupo would look the meeting point's code up among the groups.
  p["GruposColaboradores.Colaboradores.Selecionados"] = {
      .Nome = "bp_GruposColaboradoresMotoristas",
      .ComandoExclusao = "bp.GruposColaboradores.Colaboradores.Delete",
      .Antes =
          [](MotorServidor& m, Alteracao& a) {
            PaiDaEmpresa(m, a, "CODIGOENCONTRO", kEncontro, "GruposColaboradores.Colaboradores.Selecionados");
          },
      .Depois = {}};
  // Services and days off both hang from a collaborator row, so they share the field
  // CODIGOMOTORISTA and the longest query.
  p["GruposColaboradores.Colaboradores.Servicos"] = {.Nome = "bp_GruposColaboradoresServicos",
                                                     .ComandoExclusao = "bp.GruposColaboradores.Servicos.Delete",
                                                     .Antes =
                                                         [](MotorServidor& m, Alteracao& a) {
                                                           PaiDaEmpresa(m, a, "CODIGOMOTORISTA", kColaborador,
                                                                        "GruposColaboradores.Colaboradores.Servicos");
                                                         },
                                                     .Depois = {}};
  p["GruposColaboradores.Colaboradores.Folga"] = {.Nome = "bp_GruposColaboradoresFolga",
                                                  .ComandoExclusao = "bp.GruposColaboradores.Folga.Delete",
                                                  .Antes =
                                                      [](MotorServidor& m, Alteracao& a) {
                                                        PaiDaEmpresa(m, a, "CODIGOMOTORISTA", kColaborador,
                                                                     "GruposColaboradores.Colaboradores.Folga");
                                                      },
                                                  .Depois = {}};
}

}  // namespace dbclient
