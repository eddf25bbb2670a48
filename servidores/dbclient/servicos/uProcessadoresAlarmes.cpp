#include "servidores/dbclient/servicos/uProcessadoresAlarmes.h"

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"

namespace dbclient {

using tabelas::Alteracao;
using tabelas::MotorServidor;
using tabelas::TipoAlteracao;

namespace {

// An alarm hangs on an operation's technology link: the link's operation must be the session's
// company's, or the alarm would reach another company's vehicles.
void ConferirLigacao(MotorServidor& m, Alteracao& a) {
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  const long long ligacao = a.Novo("CODIGOOPERACOES").Nulo() ? 0 : a.Novo("CODIGOOPERACOES").ComoInteiro();
  if (ligacao == 0) return;
  plataforma::bd::TComando q(m.Transacao(),
                             "SELECT O.CODIGOEMPRESA FROM OPERACOES_TECNOLOGIA OT JOIN OPERACOES O ON O.CODIGO = "
                             "OT.CODIGOOPERACOES WHERE OT.CODIGO = :LIGACAO");
  q.SetInt64("LIGACAO", ligacao);
  q.Executar();
  const bool daEmpresa = q.Proximo() && !q.Campo(0u).IsNull() && q.Campo(0u).AsInt64() == m.Contexto().CodigoEmpresa;
  q.Fechar();
  if (!daEmpresa)
    throw EDatabaseError(fmt::format("OperacoesAlarmes.Edita: the operation link {} is not the company's", ligacao));
}

}  // namespace

void AdicionarProcessadoresAlarmes(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  // The alarm is stamped with the caller's company (a company table); its event rows and their
  // related rows find their company through the alarm (the catalogue's company statements), so a
  // row of another company's alarm is refused before and after it is written.
  // Written, never deleted (no delete command), but for the related-event rows; an entity's
  // delete only marks it.
  const auto processador = [](const char* nome) {
    tabelas::Processador r;
    r.Nome = nome;
    return r;
  };
  p["OperacoesAlarmes.Edita"] = processador("bp_OperacoesAlarmes");
  p["OperacoesAlarmes.Edita"].Antes = ConferirLigacao;
  p["OperacoesAlarmes.AlarmesEventos3"] = processador("bp_AlarmesEventos");
  // A comparison or finishing event removed in the rule dialog is gone for good: the rule no
  // longer names it.
  p["OperacoesAlarmes.AlarmesEventos.Relacao"] = processador("bp_AlarmesEventosRelacao");
  p["OperacoesAlarmes.AlarmesEventos.Relacao"].ComandoExclusao = "bp.AlarmesEventosRelacao.Delete";
  // An event's days in the operation's periods.
  p["OperacoesAlarmes.PeriodosAlarme"] = processador("bp_AlarmesEventosPeriodos");
  // Its geographic entities: a deleted one keeps its row, marked.
  p["OperacoesAlarmes.Entidades"] = processador("bp_AlarmesEventosEntidades");
  p["OperacoesAlarmes.Entidades"].ComandoExclusao = "bp.AlarmesEventosEntidades.Delete";
  // An event's weights with their validity: a replaced weight is marked inactive.
  p["OperacoesAlarmes.AlarmePesoVigente"] = processador("bp_AlarmesEventosPesoVigente");
  // The users told by e-mail: a user no longer told keeps the row with the mark off.
  p["OperacoesAlarmes.Alarmes_Usuario.Edita"] = processador("bp_AlarmesUsuarios");
  // The alarm monitor's pacman points: only a point's justification and observation are written
  // (the catalogue's columns), to a point of the session's company (its sector's), never a new or
  // removed point.
  p["RastreamentoAlarmes.Pacman.Lista"] = processador("bp_PacmanJustificativa");
  p["RastreamentoAlarmes.Pacman.Lista"].Insere = false;
  // The same points as the day's fulfilment list of an executed sector.
  p["RastreamentoAlarmes.Pacman.Cumprimento"] = processador("bp_PacmanJustificativa");
  p["RastreamentoAlarmes.Pacman.Cumprimento"].Insere = false;
}

}  // namespace dbclient
