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

// A configuration group is written for the session's company only.
void GrupoCGDaSessao(MotorServidor& m, Alteracao& a) {
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  a.DefinirNovo("CODIGO_EMPRESA", Valor(static_cast<long long>(m.Contexto().CodigoEmpresa)));
}

// A group's band, parameter value or CRC is written only under a group of the session's company
// (a new group of the same call is already stored when its rows come).
std::function<void(MotorServidor&, Alteracao&)> GrupoCGDaEmpresa(std::string tabela, std::string ligacao) {
  return [tabela = std::move(tabela), ligacao = std::move(ligacao)](MotorServidor& m, Alteracao& a) {
    if (a.Tipo == TipoAlteracao::Exclusao) return;
    plataforma::bd::TComando q(m.Transacao(),
                               "SELECT 1 FROM CG_GERAL WHERE CODIGO = :CODIGO AND CODIGO_EMPRESA = :EMPRESA");
    q.SetInt64("CODIGO", a.Novo(ligacao).ComoInteiro());
    q.SetInt64("EMPRESA", m.Contexto().CodigoEmpresa);
    q.Executar();
    if (!q.Proximo()) throw EDatabaseError(tabela + ": the configuration group belongs to another company");
  };
}

}  // namespace

void AdicionarProcessadoresConfiguracoes(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  // A configuration group leaves the list marked deleted (its vehicles were unlinked first).
  p["CG_Geral.Browse"] = {
      .Nome = "bp_CG_Geral", .Insere = false, .Altera = false, .ComandoExclusao = "bp.CG_Geral.Delete"};
  // The group editor: the group and its details are written, never deleted from here.
  p["CG_Geral.Edita"] = {.Nome = "bp_CG_Geral_Edita", .ComandoExclusao = {}, .Antes = GrupoCGDaSessao, .Depois = {}};
  for (const char* t :
       {"CG_Geral.FaixaGiroMotor", "CG_Geral.FaixaHorarioMov", "CG_Geral.FaixaVelocidade", "CG_Geral.Grupos"})
    p[t] = {.Nome = "bp_CG_Geral_Detalhe",
            .ComandoExclusao = {},
            .Antes = GrupoCGDaEmpresa(t, "CODIGO_CG_GERAL"),
            .Depois = {}};
  p["CG_Geral.Grupos_CG_CRC"] = {.Nome = "bp_CG_Geral_Detalhe",
                                 .ComandoExclusao = {},
                                 .Antes = GrupoCGDaEmpresa("CG_Geral.Grupos_CG_CRC", "CODIGO_GRUPO_CG"),
                                 .Depois = {}};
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
