#include "servidores/dbclient/servicos/uProcessadoresPlanos.h"

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"

namespace dbclient {

using tabelas::Alteracao;
using tabelas::MotorServidor;
using tabelas::TipoAlteracao;

namespace {

// The stored plan, not the row the client sent, names the vehicle: a plan of another company, or
// of a vehicle outside the user's control groups, is refused before anything is written.
void ConferirPlanoDaSessao(MotorServidor& m, Alteracao& a) {
  const auto& chave = a.Antigo("CODIGO");
  const long long plano = chave.Nulo() ? 0 : chave.ComoInteiro();
  plataforma::bd::TComando q(
      m.Transacao(),
      "SELECT P.CODIGOEMPRESA, P.CODIGOVEICULO, (SELECT FIRST 1 1 FROM GRUPOSCONTROLE_VEICULOS GV JOIN "
      "USUARIOS_GRUPOSCONTROLE UG ON UG.CODIGOGRUPOCONTROLE = GV.CODIGOGRUPOCONTROLE WHERE GV.CODIGOVEICULO = "
      "P.CODIGOVEICULO AND UG.CODIGOUSUARIO = :USUARIO) FROM PLANOS P WHERE P.CODIGO = :PLANO");
  q.SetInt64("PLANO", plano);
  q.SetInt64("USUARIO", m.Contexto().CodigoUsuario);
  q.Executar();
  bool daSessao = false;
  if (q.Proximo()) {
    const bool daEmpresa = !q.Campo(0u).IsNull() && q.Campo(0u).AsInt64() == m.Contexto().CodigoEmpresa;
    daSessao = daEmpresa && (q.Campo(1u).IsNull() || !q.Campo(2u).IsNull());
  }
  q.Fechar();
  if (!daSessao) throw EDatabaseError(fmt::format("OperacoesPlanos.Browse: the plan {} is not the session's", plano));
}

// True when the plan is the session's: of its company and, for a vehicle plan, of a vehicle in a
// control group of its user.
bool PlanoDaSessao(MotorServidor& m, long long plano) {
  plataforma::bd::TComando q(
      m.Transacao(),
      "SELECT P.CODIGOEMPRESA, P.CODIGOVEICULO, (SELECT FIRST 1 1 FROM GRUPOSCONTROLE_VEICULOS GV JOIN "
      "USUARIOS_GRUPOSCONTROLE UG ON UG.CODIGOGRUPOCONTROLE = GV.CODIGOGRUPOCONTROLE WHERE GV.CODIGOVEICULO = "
      "P.CODIGOVEICULO AND UG.CODIGOUSUARIO = :USUARIO) FROM PLANOS P WHERE P.CODIGO = :PLANO");
  q.SetInt64("PLANO", plano);
  q.SetInt64("USUARIO", m.Contexto().CodigoUsuario);
  q.Executar();
  bool daSessao = false;
  if (q.Proximo()) {
    const bool daEmpresa = !q.Campo(0u).IsNull() && q.Campo(0u).AsInt64() == m.Contexto().CodigoEmpresa;
    daSessao = daEmpresa && (q.Campo(1u).IsNull() || !q.Campo(2u).IsNull());
  }
  q.Fechar();
  return daSessao;
}

long long Inteiro(const tabelas::Valor& v) { return v.Nulo() ? 0 : static_cast<long long>(v.ComoInteiro()); }

// What a plan row names must be the session's: its stored plan (changes), the vehicle it is moved
// to (a vehicle of the company in the user's groups carrying the device) and the operation.
void ConferirPlanoEditado(MotorServidor& m, Alteracao& a) {
  const std::string& nome = a.Dataset.Nome;
  if (a.Tipo != TipoAlteracao::Insercao && !PlanoDaSessao(m, Inteiro(a.Antigo("CODIGO"))))
    throw EDatabaseError(fmt::format("{}: the plan {} is not the session's", nome, Inteiro(a.Antigo("CODIGO"))));
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  if (a.TemCampo("CODIGOVEICULO") && Inteiro(a.Novo("CODIGOVEICULO")) > 0) {
    plataforma::bd::TComando q(
        m.Transacao(),
        "SELECT FIRST 1 1 FROM VEICULOS V JOIN GRUPOSCONTROLE_VEICULOS GV ON GV.CODIGOVEICULO = V.CODIGO JOIN "
        "USUARIOS_GRUPOSCONTROLE UG ON UG.CODIGOGRUPOCONTROLE = GV.CODIGOGRUPOCONTROLE WHERE V.CODIGO = :VEICULO AND "
        "V.CODIGOEMPRESA = :EMPRESA AND UG.CODIGOUSUARIO = :USUARIO AND (CAST(:DISPOSITIVO AS INTEGER) = 0 OR EXISTS "
        "(SELECT 1 FROM VEICULOS_DISPOSITIVOS VD WHERE VD.CODIGOVEICULO = V.CODIGO AND VD.CODIGODISPOSITIVO = "
        ":DISPOSITIVO AND VD.REMOVIDO = 'F'))");
    q.SetInt64("VEICULO", Inteiro(a.Novo("CODIGOVEICULO")));
    q.SetInt64("EMPRESA", m.Contexto().CodigoEmpresa);
    q.SetInt64("USUARIO", m.Contexto().CodigoUsuario);
    q.SetInt64("DISPOSITIVO", a.TemCampo("CODIGODISPOSITIVO") ? Inteiro(a.Novo("CODIGODISPOSITIVO")) : 0);
    q.Executar();
    const bool achou = q.Proximo();
    q.Fechar();
    if (!achou)
      throw EDatabaseError(
          fmt::format("{}: the vehicle {} is not the session's", nome, Inteiro(a.Novo("CODIGOVEICULO"))));
  }
  if (a.TemCampo("CODIGOOPERACOES") && Inteiro(a.Novo("CODIGOOPERACOES")) > 0) {
    plataforma::bd::TComando q(m.Transacao(), "SELECT CODIGOEMPRESA FROM OPERACOES WHERE CODIGO = :OPERACAO");
    q.SetInt64("OPERACAO", Inteiro(a.Novo("CODIGOOPERACOES")));
    q.Executar();
    const bool daEmpresa = q.Proximo() && !q.Campo(0u).IsNull() && q.Campo(0u).AsInt64() == m.Contexto().CodigoEmpresa;
    q.Fechar();
    if (!daEmpresa)
      throw EDatabaseError(
          fmt::format("{}: the operation {} is not the session's", nome, Inteiro(a.Novo("CODIGOOPERACOES"))));
  }
}

// A row of a plan's detail table belongs to the plan its links reach (the statement that answers
// the row's company, asked for the plan instead): before a change or a delete the stored row's
// plan, after an insert or a change the written row's, must be the session's.
void ConferirDetalhePlano(MotorServidor& m, const Alteracao& a, const std::vector<tabelas::Valor>& valores) {
  std::string sql = a.Dataset.SqlEmpresa;
  const std::string campo = "P.CODIGOEMPRESA";
  const auto i = sql.find(campo);
  if (i == std::string::npos)
    throw EDatabaseError(fmt::format("{}: the plan of its rows is not known", a.Dataset.Nome));
  sql.replace(i, campo.size(), "P.CODIGO");
  const int chave = tabelas::IndiceCampo(a.Campos(), "CODIGO");
  if (chave < 0) throw EDatabaseError(fmt::format("{}: the changes carry no key", a.Dataset.Nome));
  plataforma::bd::TComando q(m.Transacao(), sql);
  q.SetInt64("K_CODIGO", Inteiro(valores[chave]));
  q.Executar();
  const long long plano = q.Proximo() && !q.Campo(0u).IsNull() ? q.Campo(0u).AsInt64() : 0;
  q.Fechar();
  if (!PlanoDaSessao(m, plano))
    throw EDatabaseError(fmt::format("{}: the row's plan {} is not the session's", a.Dataset.Nome, plano));
}

}  // namespace

void AdicionarProcessadoresPlanoViagem(const tabelas::Catalogo& cat,
                                       std::map<std::string, tabelas::Processador, std::less<>>& p) {
  // Plans are finished through the list, never deleted by the editor.
  tabelas::Processador plano;
  plano.Nome = "bp_PlanoViagem";
  plano.Antes = ConferirPlanoEditado;
  p["PlanoViagem.Edita"] = plano;
  for (const auto& d : cat.Datasets()) {
    if (d.Nome.rfind("PlanoViagem.", 0) != 0 || d.Nome == "PlanoViagem.Edita" || d.TabelaDestino.empty()) continue;
    tabelas::Processador det;
    det.Nome = "bp_" + d.Nome;
    det.ComandoExclusao = "bp." + d.Nome + ".Delete";
    det.Antes = [](MotorServidor& m, Alteracao& a) {
      if (a.Tipo != TipoAlteracao::Insercao) ConferirDetalhePlano(m, a, a.Antigos);
    };
    det.Depois = [](MotorServidor& m, Alteracao& a) {
      if (a.Tipo != TipoAlteracao::Exclusao) ConferirDetalhePlano(m, a, a.Novos);
    };
    p[d.Nome] = det;
  }
}

void AdicionarProcessadoresPlanos(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  // The list only finishes plans (their status): it inserts nothing and deletes nothing.
  tabelas::Processador lista;
  lista.Nome = "bp_OperacoesPlanos";
  lista.Insere = false;
  lista.Antes = ConferirPlanoDaSessao;
  p["OperacoesPlanos.Browse"] = lista;
}

}  // namespace dbclient
