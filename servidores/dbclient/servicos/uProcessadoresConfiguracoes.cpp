#include "servidores/dbclient/servicos/uProcessadoresConfiguracoes.h"

#include "plataforma/bd/banco.h"

namespace dbclient {

namespace {

using tabelas::Alteracao;
using tabelas::MotorServidor;
using tabelas::TipoAlteracao;
using tabelas::Valor;

// The session's company on an entry, whatever the client sent.
void EmpresaDaSessao(MotorServidor& m, Alteracao& a) {
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  a.DefinirNovo("CODIGOEMPRESA", Valor(static_cast<long long>(m.Contexto().CodigoEmpresa)));
}

// A unit is written only under an entry of the session's company (the entry of the same call
// is already stored when its units come).
void EntradaDaEmpresa(MotorServidor& m, Alteracao& a) {
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  plataforma::bd::TComando q(m.Transacao(),
                             "SELECT 1 FROM LOTES_UNIDADES_MACRO WHERE CODIGO = :CODIGO AND CODIGOEMPRESA = :EMPRESA");
  q.SetInt64("CODIGO", a.Novo("CODIGO_LOTE_UNIDADE_MACRO").ComoInteiro());
  q.SetInt64("EMPRESA", m.Contexto().CodigoEmpresa);
  q.Executar();
  if (!q.Proximo()) throw EDatabaseError("Lotes.Unidades.Componentes: the entry belongs to another company");
}

}  // namespace

void AdicionarProcessadoresConfiguracoes(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  // A configuration group leaves the list marked deleted (its vehicles were unlinked first).
  p["CG_Geral.Browse"] = {
      .Nome = "bp_CG_Geral", .Insere = false, .Altera = false, .ComandoExclusao = "bp.CG_Geral.Delete"};
  // Entries are marked deleted; a unit is removed.
  p["Lotes.Unidades.Browse"] = {.Nome = "bp_LotesUnidades",
                                .ComandoExclusao = "bp.Lotes.Unidades.Delete",
                                .Antes = EmpresaDaSessao,
                                .Depois = {}};
  p["Lotes.Unidades.Edit"] = {.Nome = "bp_LotesUnidades",
                              .ComandoExclusao = "bp.Lotes.Unidades.Delete",
                              .Antes = EmpresaDaSessao,
                              .Depois = {}};
  p["Lotes.Unidades.Componentes"] = {.Nome = "bp_LotesUnidadesMicro",
                                     .ComandoExclusao = "bp.Lotes.Unidades.Componentes.Delete",
                                     .Antes = EntradaDaEmpresa,
                                     .Depois = {}};
}

}  // namespace dbclient
