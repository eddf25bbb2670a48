#include "servidores/dbclient/servicos/uProcessadoresGrupos.h"

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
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

long long Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro()); }

// One row answered by `sql` with :CODIGO (and :CODIGOEMPRESA, the caller's company).
bool Existe(MotorServidor& m, const char* sql, long long codigo) {
  bd::TComando q(m.Transacao(), sql);
  q.SetInt64("CODIGO", codigo);
  q.SetInt64("CODIGOEMPRESA", m.Contexto().CodigoEmpresa);
  q.Executar();
  const bool achou = q.Proximo();
  q.Fechar();
  return achou;
}

[[noreturn]] void Recusar(TdmPrincipal& dm, MotorServidor& m, const char* tabela, const char* o_que, long long codigo) {
  dm.Log().Adicionar(
      fmt::format("{}: {} {} recusado para a empresa {}", tabela, o_que, codigo, m.Contexto().CodigoEmpresa), false, {},
      stError);
  throw EDatabaseError(fmt::format("{}: {} {} is not the session's company's", tabela, o_que, codigo));
}

constexpr const char* kVeiculoAlcancavel =
    "SELECT 1 FROM VEICULOS V WHERE V.CODIGO = :CODIGO AND COALESCE(V.APAGADO, 'F') = 'F' AND (V.CODIGOEMPRESA = "
    ":CODIGOEMPRESA OR EXISTS (SELECT 1 FROM VEICULOS_AUTORIZADOS VA WHERE VA.CODIGOVEICULO = V.CODIGO AND "
    "VA.CODIGOEMPRESA = :CODIGOEMPRESA AND COALESCE(VA.AUTORIZADO, 'T') <> 'F'))";
constexpr const char* kOperacaoTecnologiaDaEmpresa =
    "SELECT 1 FROM OPERACOES_TECNOLOGIA OT JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES WHERE OT.CODIGO = :CODIGO "
    "AND O.CODIGOEMPRESA = :CODIGOEMPRESA";
constexpr const char* kAlarmeDaEmpresa =
    "SELECT 1 FROM ALARMES A WHERE A.CODIGO = :CODIGO AND (A.CODIGOEMPRESA = :CODIGOEMPRESA OR EXISTS (SELECT 1 FROM "
    "OPERACOES_TECNOLOGIA OT JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES WHERE OT.CODIGO = A.CODIGOOPERACOES AND "
    "O.CODIGOEMPRESA = :CODIGOEMPRESA))";
constexpr const char* kGrupoDaEmpresa =
    "SELECT 1 FROM GRUPOSCONTROLE G WHERE G.CODIGO = :CODIGO AND G.CODIGOEMPRESA = :CODIGOEMPRESA AND "
    "COALESCE(G.APAGADO, 'F') = 'F'";

// A member row of a group: its vehicle, its unit (installed in that vehicle), its operations and
// its alarm pattern must be within the caller's reach; the group's company is the catalogue's.
void ConferirMembro(TdmPrincipal& dm, MotorServidor& m, Alteracao& a) {
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  constexpr const char* tabela = "GruposControle.Veiculos";
  const long long veiculo = Inteiro(a.Novo("CODIGOVEICULO"));
  if (!Existe(m, kVeiculoAlcancavel, veiculo)) Recusar(dm, m, tabela, "veículo", veiculo);
  if (const long long dispositivo = Inteiro(a.Novo("CODIGODISPOSITIVO")); dispositivo) {
    bd::TComando q(m.Transacao(),
                   "SELECT 1 FROM VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO = :VEICULO AND CODIGODISPOSITIVO = "
                   ":DISPOSITIVO AND REMOVIDO = 'F'");
    q.SetInt64("VEICULO", veiculo);
    q.SetInt64("DISPOSITIVO", dispositivo);
    q.Executar();
    const bool instalado = q.Proximo();
    q.Fechar();
    if (!instalado) Recusar(dm, m, tabela, "dispositivo", dispositivo);
  }
  for (const char* campo : {"CODIGOOPERACOES", "CODIGOOPERACAOPRIMARIA"})
    if (const long long op = Inteiro(a.Novo(campo)); op && !Existe(m, kOperacaoTecnologiaDaEmpresa, op))
      Recusar(dm, m, tabela, "operação", op);
  if (const long long alarme = Inteiro(a.Novo("CODIGOALARMES")); alarme && !Existe(m, kAlarmeDaEmpresa, alarme))
    Recusar(dm, m, tabela, "padrão de alarmes", alarme);
}

void CarimbarEmpresa(MotorServidor& m, Alteracao& a) {
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  a.DefinirNovo("CODIGOEMPRESA", Valor(static_cast<long long>(m.Contexto().CodigoEmpresa)));
}

}  // namespace

void AdicionarProcessadoresGrupos(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal& dm) {
  // The group editor's record: stamped with the caller's company; a new group that is not a
  // multi-group is its own only member, as the list's new groups are.
  p["GruposControle.Edita"] = {
      .Nome = "bp_GruposControle",
      .ComandoExclusao = "bp.GruposControle.Delete",
      .Antes = CarimbarEmpresa,
      .Depois = [](MotorServidor& m, Alteracao& a) {
        if (a.Tipo != TipoAlteracao::Insercao || a.Novo("MULTIGRUPO").ComoTexto() == "T") return;
        m.ExecutarComando("bp.InserirMultiGrupos",
                          {{"CODIGOGRUPO", a.Novo("CODIGO")}, {"CODIGOMULTIGRUPO", a.Novo("CODIGO")}}, false);
      }};
  p["GruposControle.Veiculos"] = {.Nome = "bp_GruposControleVeiculos",
                                  .ComandoExclusao = "bp.GruposControle.Veiculos.Delete",
                                  .Antes = [&dm](MotorServidor& m, Alteracao& a) { ConferirMembro(dm, m, a); }};
  // A multi-group's member link names a group of the caller's company by CODIGOGRUPO.
  p["GruposControle.Grupos"] = {.Nome = "bp_GruposControleGrupos",
                                .ComandoExclusao = "bp.GruposControle.Grupos.Delete",
                                .Antes = [&dm](MotorServidor& m, Alteracao& a) {
                                  if (a.Tipo == TipoAlteracao::Exclusao) return;
                                  const long long grupo = Inteiro(a.Novo("CODIGOGRUPO"));
                                  if (!Existe(m, kGrupoDaEmpresa, grupo))
                                    Recusar(dm, m, "GruposControle.Grupos", "grupo", grupo);
                                }};
  // The batch editor's record, handled as the list's: its registration time is set here on
  // insert (the editor never sends it).
  p["Lotes.Edita"] = {.Nome = "bp_Lotes", .ComandoExclusao = "bp.Lotes.Delete", .Antes = AntesLotes(dm)};
}

std::function<void(MotorServidor&, Alteracao&)> AntesLotes(TdmPrincipal& dm) {
  return [&dm](MotorServidor& m, Alteracao& a) {
    if (a.Tipo != TipoAlteracao::Exclusao) {
      CarimbarEmpresa(m, a);
      if (a.Tipo == TipoAlteracao::Insercao) a.DefinirNovo("DATAHORA_CADASTRO", Valor(plataforma::Agora()));
      return;
    }
    // The batch's devices go with it, inside the update's transaction: the call's commit
    // keeps both or neither. A failing device update is logged and the batch is still
    // marked (a failed statement leaves the transaction usable).
    try {
      m.ExecutarComando("Delete_DispositivosLote", {{"CODIGOLOTE", a.Antigo("CODIGO")}}, false);
    } catch (const bd::EBancoDados& e) {
      dm.Log().AdicionarErroCritico(&e, "bp_LotesBeforeProcessChange", false);
    }
  };
}

}  // namespace dbclient
