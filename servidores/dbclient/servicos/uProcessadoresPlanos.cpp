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

}  // namespace

void AdicionarProcessadoresPlanos(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  // The list only finishes plans (their status): it inserts nothing and deletes nothing.
  tabelas::Processador lista;
  lista.Nome = "bp_OperacoesPlanos";
  lista.Insere = false;
  lista.Antes = ConferirPlanoDaSessao;
  p["OperacoesPlanos.Browse"] = lista;
}

}  // namespace dbclient
