// TServidorAlarme: treatment, release and finishing of alarms and the open-alarm counters.
//
// Company, user and level are always the session's: the values of the same name that some
// operations carry are the client's and are not trusted. Finished alarms are announced to the
// alarm notifier only once committed, so a failure half-way never announces what stayed open.
#include "servidores/dbclient/servicos/ServidorAlarme_Impl.h"

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/reconexao.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServiceLogin_Impl.h"
#include "servidores/dbclient/servicos/uComandosServicos.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sqs = sql::servicos;
namespace sdb = ServidorDataBase_Intf;
using Relogio = std::chrono::steady_clock;

namespace {
// Formats a date for the log lines below. The caller chooses the pattern, so the same date may
// appear with or without its time of day.
std::string Data(TDateTime d, const char* formato) { return plataforma::FormatarDataHora(formato, d); }
// The counter statements take their two notification flags as the letters T and F, so a bool goes
// through here before it is bound or logged.
std::string Letra(bool b) { return b ? "T" : "F"; }
// Observation stored on the alarms that AtualizarAlarmesContadores finishes, where no user typed
// one. It is written to the alarm's record, so changing it changes what later readers of the alarm
// see.
constexpr const char* kObservacaoAutomatica =
    "Alarme finalizado automaticamente por troca de nível de acesso de usuário - Grupo Tervia";
}  // namespace

// ---- Shared steps ----

void TServidorAlarme::MarcarTratamento(int32_t veiculo, int32_t avl, bool tratando) {
  // The flag is kept in the session under vehicle and unit only. Two operations of the same
  // vehicle and unit therefore share one flag: releasing either sets it to false for both. Without
  // a session there is nowhere to keep it and the call does nothing.
  if (!fSessao) return;
  fSessao->DefinirValor(
      TdmPrincipal::MontarChaveAlarme("TratandoAlarmes", std::to_string(veiculo), std::to_string(avl)),
      contrato::Variant(tratando));
}

// Tells the notifier that the alarms of a unit changed state, not that one given alarm did: no
// alarm code is filled in. A session without a company gives 0 here, and a negative company is
// raised to 0 as well. Callers use it after their commit, so whoever reacts to the notice can read
// the new state.
void TServidorAlarme::AvisarNovoStatusAlarme(int32_t avl, int32_t veiculo, int32_t operacao) {
  TAviso a;
  a.CodigoDispositivo = avl;
  a.CodigoVeiculo = veiculo;
  a.CodigoOperacao = operacao;
  a.CodigoEmpresa = std::max(0, LerSessaoInteiro("CODIGOEMPRESA", 0));
  fDM.AvisarNovoAlarme(a);
}

// Checks the status letter before a finish touches the database and logs a refusal under the
// operation's name. It only answers; the caller decides what a refusal means. The two list forms
// return their fixed result, while the dated forms and FinalizarAlarme turn it into an exception
// through Recusar.
bool TServidorAlarme::StatusValido(const std::string& status, const std::string& operacao) const {
  // A finish writes a finished letter only: anything else would reopen or corrupt the alarm.
  if (status == "F" || status == "I") return true;
  fDM.Log().Adicionar(
      fmt::format("TServidorAlarme.{} -> Status inválido [{}]: nada foi finalizado", operacao, LinhaSegura(status, 8)),
      false, {}, stError);
  return false;
}

// Ends the call with an exception whose text goes to the caller. It must never return: the dated
// finishes use their list right after a null check that relies on this throw.
void TServidorAlarme::Recusar(const std::string& texto) { throw Exception(texto); }

// The entries belong to the caller's list and are const, so the company is set on copies and the
// original list stays as it was received. Pass only alarms whose commit has gone through.
void TServidorAlarme::Anunciar(const std::vector<const TAviso*>& finalizados) {
  // The notices reach the sessions of the caller's company only, whatever company a client's
  // list named.
  const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  TLista lista;
  for (const auto* a : finalizados) {
    auto& copia = lista.Add();
    copia.Assign(*a);
    if (empresa > 0) copia.CodigoEmpresa = empresa;
  }
  fDM.AvisarAlarmeFinalizado(lista);
}

// Lowers the counters of one vehicle unit by `total` and commits. The commit covers everything
// open on `c`, which is how the finishes executed before it and their counters become permanent
// together. Errors do not leave this method: they are logged, the connection is told, and false
// means the caller's earlier statements in the same transaction are lost too.
bool TServidorAlarme::AtualizarVeiculosAlarmesResumo(TConexaoServico& c, const TAviso& a, int32_t total,
                                                     TComandosFinalizacao* preparados) {
  // Held over both the update and its commit, so callers sharing fEstado change these counters one
  // after the other and the next one starts from committed values.
  std::lock_guard trava(fEstado->AtualizarVeiculosAlarmesResumo);
  std::string passo = "Command.Execute";
  // Declared outside the try so that the catch block can release it before the connection handles
  // the failure.
  std::unique_ptr<TComando> proprio;
  try {
    auto& t = c.Transacao();
    // Finalizar passes its own set of commands, so the statement is prepared once and reused for
    // each run. FinalizarAlarme passes none and gets a command that lives for this call only.
    std::unique_ptr<TComando>& guardado = preparados ? preparados->Resumo : proprio;
    if (!guardado) guardado = std::make_unique<TComando>(t, sqs::AtualizarVeiculosAlarmeResumo);
    TComando& cmd = *guardado;
    cmd.SetInteger("CODIGOVEICULO", a.CodigoVeiculo);
    cmd.SetInteger("CODIGOAVL", a.CodigoDispositivo);
    cmd.SetInteger("CODIGOOPERACAO", a.CodigoOperacao);
    cmd.SetInteger("NIVEL_ACESSO", a.NivelAcesso);
    cmd.SetInteger("TOTAL", total);
    // Anything but exactly T counts as no, including an empty text, so the statement receives only
    // the two letters.
    cmd.SetString("RAST_GERAL", a.NotificarRastVeiculos == "T" ? "T" : "F");
    cmd.SetString("RAST_SETORES", a.NotificarRastSetores == "T" ? "T" : "F");
    cmd.Executar();
    passo = "Connection.CommitTransaction";
    c.Commit();
    return true;
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(
        &e, fmt::format("Erro em TServidorAlarme.AtualizarVeiculosAlarmesResumo -> {} ({})", e.what(), passo), false);
    // The commands were built on this connection's transaction, so they are let go before Falhou
    // deals with it. Clearing the caller's set also means the next run builds its commands anew,
    // which is why Finalizar tests each pointer before using it.
    proprio.reset();
    if (preparados) preparados->Limpar();
    c.Falhou(e);
    return false;
  }
}

// ---- Treat family ----

bool TServidorAlarme::Tratar(const char* nome, const char* sql, int32_t veiculo, int32_t avl, int32_t operacao,
                             const TDateTime* dataIni, const TDateTime* dataFim) {
  // Common body of the four treat operations, which differ only in the statement, the name and the
  // optional period. The alarms and their summary are changed in one transaction, so neither is
  // committed without the other. The session is marked after the commit. The result is false for
  // an invalid session or a database error, both logged.
  const auto inicio = Relogio::now();
  std::string entrada =
      fmt::format("{} CodigoVeiculo({}) CodigoDispositivo({}) CodigoOperacao({})", nome, veiculo, avl, operacao);
  // The two dates come as a pair: only dataIni is tested, here and at the binding below, and
  // dataFim is then read through its pointer. A caller giving one must give both.
  if (dataIni)
    entrada +=
        fmt::format(" DataIni({}) DataFim({})", Data(*dataIni, "dd/mm/yyyy hh:nn"), Data(*dataFim, "dd/mm/yyyy hh:nn"));
  fDM.Log().Adicionar(entrada, false, {}, stDebug);
  // The name decides whether the total time is logged: only TratarAlarme leaves this closing line.
  // Renaming the text passed by that method would silence it.
  auto fechar = [&] {
    if (std::string_view(nome) == "TratarAlarme")
      fDM.Log().Adicionar(fmt::format("TServidorAlarme.TratarAlarme CodigoVeiculo({}) CodigoDispositivo({}) "
                                      "CodigoOperacao({}) Tempo Total {}",
                                      veiculo, avl, operacao, TempoDecorrido(inicio)),
                          false, {}, stDebug);
  };
  // Names the step in progress, so that the one catch block below can log which statement or
  // commit failed.
  std::string passo = "ValidarSessao";
  if (!SessaoValida()) {
    fDM.Log().Adicionar("SessaoNaoValida", false, {}, stError);
    fechar();
    return false;
  }
  TConexaoServico c(fDM);
  try {
    const int32_t nivel = LerSessaoInteiro("NIVELACESSO", -1);
    const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
    passo = "Execute";
    {
      // The braces end this command before the summary's command is created on the same
      // transaction, and both are gone by the time of the commit.
      TComando cmd(c.Transacao(), sql);
      cmd.SetInteger("CODIGOVEICULO", veiculo);
      cmd.SetInteger("CODIGOAVL", avl);
      cmd.SetInteger("CODIGOOPERACAO", operacao);
      if (dataIni) {
        cmd.SetDateTime("DATAINI", *dataIni);
        cmd.SetDateTime("DATAFIM", *dataFim);
      }
      cmd.SetInteger("CODIGOUSUARIO", LerSessaoInteiro("CODIGOUSUARIO", -1));
      cmd.SetInteger("NIVELACESSO", nivel);
      cmd.SetInteger("CODIGOEMPRESA", empresa);
      cmd.Executar();
    }
    passo = "ExecuteTratarAlarmeResumo";
    {
      // The same summary statement serves all four treat operations. It gets no period, event or
      // sector, only vehicle, unit, operation, level and company.
      TComando cmd(c.Transacao(), sqs::TratarAlarmeResumo);
      cmd.SetInteger("CODIGOVEICULO", veiculo);
      cmd.SetInteger("CODIGOAVL", avl);
      cmd.SetInteger("CODIGOOPERACAO", operacao);
      cmd.SetInteger("NIVELACESSO", nivel);
      cmd.SetInteger("CODIGOEMPRESA", empresa);
      cmd.Executar();
    }
    passo = "Commit";
    c.Commit();
    // The alarms are already committed at this point. The step is moved on so that a failure to
    // store the flag is not logged as a failed commit.
    passo = "SalvarInformacaoSessao";
    MarcarTratamento(veiculo, avl, true);
    fechar();
    return true;
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, fmt::format("Erro em TServidorAlarme.{}({}) -> {}", nome, passo, e.what()),
                                   false);
    c.Falhou(e);
    return false;
  }
}

// The null dates tell Tratar that there is no period, so DATAINI and DATAFIM are not bound; the
// statement chosen here must not expect them.
bool TServidorAlarme::TratarAlarme(int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t CodigoOperacao) {
  return Tratar("TratarAlarme", sqs::TratarAlarme, CodigoVeiculo, CodigoAVL, CodigoOperacao, nullptr, nullptr);
}

// The addresses are those of this method's own parameters, which live until Tratar returns; Tratar
// must not keep the pointers.
bool TServidorAlarme::TratarAlarmeData(int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t CodigoOperacao,
                                       TDateTime DataIni, TDateTime DataFim) {
  return Tratar("TratarAlarmeData", sqs::TratarAlarmeData, CodigoVeiculo, CodigoAVL, CodigoOperacao, &DataIni,
                &DataFim);
}

// The sector is not a parameter of this call: its own statement makes the difference, with the
// same bindings as TratarAlarme.
bool TServidorAlarme::TratarAlarmeSetor(int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t CodigoOperacao) {
  return Tratar("TratarAlarmeSetor", sqs::TratarAlarmeSetor, CodigoVeiculo, CodigoAVL, CodigoOperacao, nullptr,
                nullptr);
}

bool TServidorAlarme::TratarAlarmePrevisao(int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t CodigoOperacao) {
  return Tratar("TratarAlarmePrevisao", sqs::TratarAlarmePrevisao, CodigoVeiculo, CodigoAVL, CodigoOperacao, nullptr,
                nullptr);
}

// ---- Release ----

void TServidorAlarme::LiberarAlarmesEmTratamento(int32_t CodigoUsuario, int32_t CodigoVeiculo, int32_t CodigoAVL,
                                                 int32_t CodigoOperacao) {
  // Gives back alarms under treatment for one vehicle, unit and operation. CodigoUsuario names
  // whose treatment is released and is the one client value checked against the session instead of
  // being replaced by it. A refusal or failure is only logged, so the caller gets no sign of it.
  fDM.Log().Adicionar(
      fmt::format("Liberar alarmes em tratamento. CodigoVeiculo ({}) CodigoAVL ({}) CodigoOperacao ({})", CodigoVeiculo,
                  CodigoAVL, CodigoOperacao),
      false, {}, stDebug);
  const int nivel = LerSessaoInteiro("NIVELACESSO", -1);
  // A missing level reads as -1 and must stop here, before the next test, where 0 stands for the
  // administrator. For example, user 7 with level 2 asking to release user 12 is refused, with
  // level 0 it goes on, and releasing user 7's own alarms passes with either level.
  if (nivel < 0) {
    fDM.Log().Adicionar(fmt::format("LiberarAlarmesEmTratamento ({}, {}, {}, {}) - Nivel Acesso não identificado",
                                    CodigoUsuario, CodigoVeiculo, CodigoAVL, CodigoOperacao),
                        false, {}, stError);
    return;
  }
  // Another user's treatment is given back by an administrator only.
  if (CodigoUsuario != LerSessaoInteiro("CODIGOUSUARIO", -1) && nivel != 0) {
    fDM.Log().Adicionar(
        fmt::format("LiberarAlarmesEmTratamento ({}, {}, {}, {}) - usuário [{}] sem direito de "
                    "administrador para liberar alarmes de outro usuário",
                    CodigoUsuario, CodigoVeiculo, CodigoAVL, CodigoOperacao, LerSessaoInteiro("CODIGOUSUARIO", -1)),
        false, {}, stError);
    return;
  }
  const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  std::string passo = "IniciarTransação";
  TConexaoServico c(fDM);
  try {
    uint64_t liberados = 0;
    {
      passo = fmt::format(
          "Command(LiberarAlarmesUsuario).Execute -> CodigoUsuario({}) CodigoVeiculo({}) "
          "CodigoAVL({}) CodigoOperacao({})",
          CodigoUsuario, CodigoVeiculo, CodigoAVL, CodigoOperacao);
      TComando cmd(c.Transacao(), sqs::LiberarAlarmesUsuario);
      cmd.SetInteger("CODIGOUSUARIO", CodigoUsuario);
      cmd.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      cmd.SetInteger("CODIGOAVL", CodigoAVL);
      cmd.SetInteger("CODIGOOPERACAO", CodigoOperacao);
      cmd.SetInteger("CODIGOEMPRESA", empresa);
      cmd.Executar();
      // Read while the command still exists; the count is needed after the block has ended, for
      // the log line.
      liberados = cmd.LinhasAfetadas();
    }
    {
      // Part of the same transaction as the release above: if the summary fails, the alarms stay
      // under treatment.
      passo = "ExecuteLiberarAlarmeResumo";
      TComando cmd(c.Transacao(), sqs::LiberarAlarmeResumo);
      cmd.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      cmd.SetInteger("CODIGOAVL", CodigoAVL);
      cmd.SetInteger("CODIGOOPERACAO", CodigoOperacao);
      cmd.SetInteger("NIVELACESSO", nivel);
      cmd.SetInteger("CODIGOEMPRESA", empresa);
      cmd.Executar();
    }
    fDM.Log().Adicionar(fmt::format("{} alarmes liberados", liberados), false, {}, stDebug);
    c.Commit();
  } catch (const std::exception& e) {
    c.Falhou(e);
    fDM.Log().AdicionarErroCritico(
        &e,
        fmt::format("LiberarAlarmesEmTratamento.LiberarAlarmesEmTratamento CodigoVeiculo ({}) CodigoAVL ({}) "
                    "CodigoOperacao ({}) => {}",
                    CodigoVeiculo, CodigoAVL, CodigoOperacao, passo),
        false);
    return;
  }
  // Reached only after the commit, since the catch block returns. The flag is cleared and the news
  // sent only for a release that really took place.
  MarcarTratamento(CodigoVeiculo, CodigoAVL, false);
  AvisarNovoStatusAlarme(CodigoAVL, CodigoVeiculo, CodigoOperacao);
}

// Releases what the session's user holds, with no vehicle or operation to narrow it. A failure is
// logged and not thrown, so a database problem here does not interrupt the caller. No notice is
// sent and no session flag is changed by this method.
void TServidorAlarme::LiberarAlarmesLogout() {
  fDM.Log().Adicionar("LiberarAlarmesLogout", false, {}, stDebug);
  if (!SessaoValida()) {
    fDM.Log().Adicionar(fmt::format("TServidorAlarme.LiberarAlarmesLogout -> {}", kSessaoReiniciada), false, {},
                        stError);
    return;
  }
  std::string passo = "Execute";
  TConexaoServico c(fDM);
  try {
    TComando cmd(c.Transacao(), sqs::LiberarTodosOsAlarmes);
    cmd.SetInteger("NIVELACESSO", LerSessaoInteiro("NIVELACESSO", -1));
    cmd.SetInteger("CODIGOUSUARIO", LerSessaoInteiro("CODIGOUSUARIO", -1));
    cmd.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
    cmd.Executar();
    passo = "Commitar";
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, fmt::format("LiberarAlarmesLogout - {}", passo), false);
    c.Falhou(e);
  }
}

// ---- Finish family ----

std::string TServidorAlarme::Finalizar(const TFinalizacao& f, const std::vector<const TAviso*>& alarmes,
                                       const std::string& descricao, const std::string& observacao,
                                       const std::string& status, Relogio::time_point inicio) {
  // Common body of the finishes that work on a list. With BaixarContadores, alarms are committed
  // run by run together with their counters; without it, the whole list stands or falls with one
  // commit. Alarms that were committed are announced even when a later one fails. The result is
  // the text of the error that stopped the loop, empty when none did.
  auto fechar = [&] {
    fDM.Log().Adicionar(fmt::format("{} Tempo Total {}", f.Fechamento, TempoDecorrido(inicio)), false, {}, stDebug);
  };
  // An empty list is not an error: no connection is opened and the empty text reads as success.
  // FecharMesmoVazia decides only whether the total time is still logged.
  if (alarmes.empty()) {
    if (f.FecharMesmoVazia) fechar();
    return {};
  }
  fDM.Log().Adicionar(fmt::format("Finalizando {} Alarmes", alarmes.size()), false, {}, stDebug);
  const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  // Consecutive alarms of one vehicle unit (same counters) form a run: its finishes and one
  // counter update of the run's total are committed together, so every finished alarm is
  // committed with its counters, as one alarm at a time would leave them, at a commit per run.
  // A statement that fails changes nothing (Firebird undoes it alone), so the run's alarms
  // before a failing one are still committed with their counters; a counter update that fails
  // rolls back the open transaction, which holds that run only.
  std::vector<const TAviso*> confirmados, corrida;
  // Of the two lists above, `corrida` holds alarms executed but not yet committed and
  // `confirmados` those whose commit succeeded. An alarm must move to the second only after a
  // commit, because that list is what gets announced.
  std::string erro;
  std::string passo = "Connection.BeginTransaction";
  TConexaoServico c(fDM);
  // Declared after the connection so that it is destroyed first: its commands were made on that
  // connection's transaction.
  TComandosFinalizacao cmds;
  // Compares exactly the six values that the counter statement receives besides the total. If that
  // statement gains another value taken from the alarm, it must be compared here too, or one
  // update would count alarms that belong to different counters. Only neighbours are grouped:
  // alarms of units A, A, B, A give three runs, with totals 2, 1 and 1.
  auto mesmaCorrida = [](const TAviso& x, const TAviso& y) {
    return x.CodigoVeiculo == y.CodigoVeiculo && x.CodigoDispositivo == y.CodigoDispositivo &&
           x.CodigoOperacao == y.CodigoOperacao && x.NivelAcesso == y.NivelAcesso &&
           x.NotificarRastVeiculos == y.NotificarRastVeiculos && x.NotificarRastSetores == y.NotificarRastSetores;
  };
  // Runs a fixed text on the current transaction without a prepared command; used for the
  // savepoint statements.
  auto executarDireto = [&](const char* sql) {
    auto& t = c.Transacao();
    t.Banco().ExecutarDireto(t, sql);
  };
  // Closes the open run: its counters and commit, or back to its savepoint.
  auto fecharCorrida = [&] {
    // The run's first alarm stands for all of it, since the compared fields are equal, and its
    // size is the total: three alarms lower the counters by 3 in one update. If the update fails,
    // its transaction has been rolled back, so the run is emptied without being confirmed and is
    // not announced.
    if (corrida.empty()) return;
    if (AtualizarVeiculosAlarmesResumo(c, *corrida.front(), static_cast<int32_t>(corrida.size()), &cmds))
      confirmados.insert(confirmados.end(), corrida.begin(), corrida.end());
    corrida.clear();
  };
  try {
    for (const auto* a : alarmes) {
      if (f.LogarCadaAlarme)
        fDM.Log().Adicionar(fmt::format("Finalizando Alarme Codigo = {} ", a->CodigoAlarmeVeiculo), false, {}, stDebug);
      // Must come before this alarm's own update. Closing the run commits whatever is open, and an
      // update done earlier would be committed without being counted in either run.
      if (f.BaixarContadores && !corrida.empty() && !mesmaCorrida(*corrida.front(), *a)) fecharCorrida();
      passo = fmt::format("Command.Execute -> CodigoVeiculo({}) Obs({})", a->CodigoAlarmeVeiculo, observacao);
      // Asked for on each pass, after the possible commit above, rather than kept from the
      // previous pass.
      auto& t = c.Transacao();
      // With a description an alarm takes two statements, and a failure of the second must be able
      // to undo the first. Without one, the single statement undoes itself and no savepoint is
      // needed. Reusing the name is fine: Firebird replaces the earlier savepoint of that name in
      // the transaction.
      if (!descricao.empty()) executarDireto("SAVEPOINT S_ALARME");
      // Prepared at the first alarm and reused for the others. It is built again if a failed
      // counter update has cleared the set in between.
      if (!cmds.Finalizar) cmds.Finalizar = std::make_unique<TComando>(t, sqs::FinalizarAlarme);
      TComando& cmd = *cmds.Finalizar;
      cmd.SetInt64("CODIGOVEICULOSALARMES", a->CodigoAlarmeVeiculo);
      cmd.SetString("OBSERVACAO", observacao);
      cmd.SetString("STATUS", status);
      cmd.SetDateTime("DATAHORA_TERMINO", fDM.Agora());
      cmd.SetInteger("CODIGOEMPRESA", empresa);
      cmd.Executar();
      // Skipping also keeps the alarm out of the run, so the counters fall only by what was really
      // finished. With five alarms of one unit, two of them already closed, the total is 3.
      if (cmd.LinhasAfetadas() == 0) continue;  // not open, or not the caller's company's: nothing to do
      if (!descricao.empty()) {
        // The catch block below looks for this text's first word to know that the alarm is half
        // done, so the prefix must stay the same in both places.
        passo = fmt::format("CommandDesc.Execute -> CodigoAlarmeVeiculo({}) Empresa({}) Descricao({})",
                            a->CodigoAlarmeVeiculo, empresa, descricao);
        if (!cmds.Descricao) cmds.Descricao = std::make_unique<TComando>(t, sqs::FinalizarAlarmeDescricao);
        TComando& d = *cmds.Descricao;
        d.SetInt64("CODIGOVEICULOSALARMES", a->CodigoAlarmeVeiculo);
        d.SetInteger("CODIGOEMPRESA", empresa);
        d.SetString("DESCRICAO", descricao);
        d.Executar();
      }
      // The alarm joins the run only when all its statements have succeeded, so the size of the
      // run is always the number of complete finishes waiting for a commit.
      corrida.push_back(a);
    }
    // The last run has no following alarm to close it, so it is closed here. The commit below then
    // ends what is left, which without counters is the whole list.
    if (f.BaixarContadores) fecharCorrida();
    passo = "Connection.CommitTransaction";
    c.Commit();
    // Without counters no run is ever closed, so `corrida` has gathered every finished alarm of
    // the list. They count as confirmed only now that the commit has returned.
    if (!f.BaixarContadores) confirmados = corrida;
    corrida.clear();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, fmt::format("Erro em TServidorAlarme.{} ({}) -> {}", f.Nome, passo, e.what()),
                                   false);
    erro = e.what();
    // Earlier alarms can be saved only while the connection lives and its transaction is open.
    // Without counters nothing is saved: the list was to be committed whole, so it is left to
    // Falhou and none of it is announced.
    if (f.BaixarContadores && !plataforma::bd::ErroDeConexao(e) && c.Aberta()) {
      // The failing statement changed nothing: the run's earlier alarms are committed with
      // their counters, and the loop stops.
      try {
        // The failing alarm is already marked finished but is not in the run, so its mark is taken
        // back before the run is committed. For example, with alarms 10, 11 and 12 of one unit and
        // an error in the description of 12, alarms 10 and 11 are committed with a total of 2 and
        // 12 stays open.
        if (passo.rfind("CommandDesc", 0) == 0) executarDireto("ROLLBACK TO SAVEPOINT S_ALARME");
        fecharCorrida();
      } catch (const std::exception& e2) {
        fDM.Log().AdicionarErroCritico(&e2, fmt::format("Erro em TServidorAlarme.{} -> {}", f.Nome, e2.what()), false);
      }
    }
    // Whatever was not confirmed by now is given up: the run is emptied and the commands released
    // before the connection handles the error.
    corrida.clear();
    cmds.Limpar();
    c.Falhou(e);
  }
  fDM.Log().Adicionar(fmt::format("{} Alarmes Finalizados", confirmados.size()), false, {}, stDebug);
  // Done even after an error, because the confirmed alarms are closed for good and the screens
  // must learn of it.
  if (!confirmados.empty()) Anunciar(confirmados);
  fechar();
  return erro;
}

// Finishes the alarms that the client lists. The result is true in every case, also for a refused
// status or a failed finish; what happened can be read only in the log. A null list counts as an
// empty one.
bool TServidorAlarme::FinalizarTodosAlarmes(const std::string& Descricao, const std::string& Observacao,
                                            const TLista* ListaAlarmes, const std::string& Status) {
  const auto inicio = Relogio::now();
  const int32_t n = ListaAlarmes ? ListaAlarmes->GetCount() : 0;
  TFinalizacao f;
  f.Nome = "FinalizarTodosAlarmes";
  f.Fechamento = fmt::format("TServidorAlarme.FinalizarTodosAlarmes ListaAlarmes({}) Descricao({}) Observacao({})", n,
                             LinhaSegura(Descricao), LinhaSegura(Observacao));
  f.FecharMesmoVazia = true;
  if (!StatusValido(Status, f.Nome)) return true;
  std::vector<const TAviso*> alarmes;
  // These are pointers into the client's list, not copies, so the list must outlive the call to
  // Finalizar.
  for (int32_t i = 0; i < n; ++i) alarmes.push_back(ListaAlarmes->GetItems(i));
  Finalizar(f, alarmes, Descricao, Observacao, Status, inicio);
  return true;
}

// Same path as FinalizarTodosAlarmes, but FecharMesmoVazia is not set and the result is false in
// every case.
bool TServidorAlarme::FinalizarTodosAlarmesSetor(const std::string& Descricao, const std::string& Observacao,
                                                 const TLista* ListaAlarmes, const std::string& Status) {
  const auto inicio = Relogio::now();
  const int32_t n = ListaAlarmes ? ListaAlarmes->GetCount() : 0;
  TFinalizacao f;
  f.Nome = "FinalizarTodosAlarmesSetor";
  f.Fechamento = fmt::format("TServidorAlarme.FinalizarTodosAlarmesSetor Descricao({}) Observacao({}) ListaAlarmes({})",
                             LinhaSegura(Descricao), LinhaSegura(Observacao), n);
  if (!StatusValido(Status, f.Nome)) return false;
  std::vector<const TAviso*> alarmes;
  for (int32_t i = 0; i < n; ++i) alarmes.push_back(ListaAlarmes->GetItems(i));
  Finalizar(f, alarmes, Descricao, Observacao, Status, inicio);
  return false;  // the client's sector screen reads nothing from it
}

std::unique_ptr<ServidorDataBase_Intf::ListaAvisoNovosAlarmes> TServidorAlarme::LerListaAlarmes(
    const char* sql, const TFiltroAlarmes& filtro, const char* nome) {
  // Reads the alarms that a finish by criteria will work on, as the same kind of list a client
  // would send. Null means that the reading failed, an empty list that nothing matched; callers
  // need the difference so as not to report a failed read as a finish with nothing to do.
  auto lista = std::make_unique<TLista>();
  TConexaoServico c(fDM);
  try {
    TComando q(c.Transacao(), sql);
    q.SetInteger("CODIGOUSUARIO", LerSessaoInteiro("CODIGOUSUARIO", -1));
    q.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
    q.SetInteger("CODIGOVEICULO", filtro.Veiculo);
    q.SetInteger("CODIGOAVL", filtro.AVL);
    // Each statement has its own set of parameters, so a criterion is bound only when the filter
    // carries it. With FiltrarOperacao off the operation does not narrow the search, yet it is
    // still copied to each alarm below. A filter must therefore match the statement it is used
    // with.
    if (filtro.FiltrarOperacao) q.SetInteger("CODIGOOPERACAO", filtro.Operacao);
    if (filtro.Evento) q.SetInteger("CODIGOALARMEEVENTO", *filtro.Evento);
    if (filtro.Setor) q.SetInteger("CODIGOSETORCUMPRIMENTO", *filtro.Setor);
    if (filtro.DataIni) q.SetDateTime("DATAINI", *filtro.DataIni);
    if (filtro.DataFim) q.SetDateTime("DATAFIM", *filtro.DataFim);
    q.Executar();
    while (q.Proximo()) {
      auto& a = lista->Add();
      a.CodigoVeiculo = filtro.Veiculo;
      a.CodigoDispositivo = filtro.AVL;
      a.CodigoOperacao = filtro.Operacao;
      if (filtro.Evento) a.CodigoAlarmeEvento = *filtro.Evento;
      if (filtro.Setor) a.CodigoSetorCumprimento = *filtro.Setor;
      a.CodigoEmpresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
      a.CodigoAlarmeVeiculo = q.Campo("CODIGO").AsInt64();
      // The row's own event wins over the one searched for, unless it is zero. Searching for event
      // 15, a row with 22 gives 22 and a row with 0 keeps 15.
      if (const int32_t ev = q.Campo("CODIGOALARMEEVENTO").AsInteger(); ev) a.CodigoAlarmeEvento = ev;
      a.Prioridade = q.Campo("PRIORIDADE").AsInteger();
      // The level and the two notification letters select the counters to lower, and Finalizar
      // also compares them to form its runs. An order that keeps equal ones together gives fewer
      // commits.
      a.NivelAcesso = q.Campo("NIVEL_ACESSO").AsInteger();
      a.NotificarRastVeiculos = q.Campo("NOTIFICAR_RAST_GERAL").AsString();
      a.NotificarRastSetores = q.Campo("NOTIFICAR_RAST_SETORES").AsString();
    }
    // Ends the reading transaction before Finalizar opens a connection of its own. An alarm closed
    // by someone else in between is no problem: its update changes no row and it is skipped.
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, fmt::format("Erro em TServidorAlarme.{} -> {}", nome, e.what()), false);
    c.Falhou(e);
    return nullptr;
  }
  return lista;
}

namespace {
// Turns a list into the form Finalizar takes. The pointers are borrowed, so the list must stay
// alive until Finalizar returns. A null list gives an empty result, which is why a failed read has
// to be checked before this call.
std::vector<const ServidorDataBase_Intf::TAvisoNovosAlarmes*> Itens(
    const ServidorDataBase_Intf::ListaAvisoNovosAlarmes* lista) {
  std::vector<const ServidorDataBase_Intf::TAvisoNovosAlarmes*> r;
  for (int32_t i = 0; lista && i < lista->GetCount(); ++i) r.push_back(lista->GetItems(i));
  return r;
}
}  // namespace

// Finishes the alarms of a vehicle, unit and operation within a period. Unlike the forms that take
// a client's list, it reports each failure to the caller as an exception: a bad status, a failed
// read or an error during the finish.
void TServidorAlarme::FinalizarTodosAlarmesData(int32_t /*CodigoUsuario*/, int32_t /*CodigoEmpresa*/,
                                                int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t CodigoOperacao,
                                                TDateTime DataIni, TDateTime DataFim, const std::string& Descricao,
                                                const std::string& Observacao, const std::string& Status) {
  const auto inicio = Relogio::now();
  // Held from the reading of the list to the last commit. A second call sharing fEstado then reads
  // its list after the first has finished, instead of collecting the same alarms. The exceptions
  // below release it as they leave.
  std::lock_guard trava(fEstado->FinalizarAlarmesTodos);
  const int usuario = LerSessaoInteiro("CODIGOUSUARIO", -1), empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  fDM.Log().Adicionar(fmt::format("FinalizarTodosAlarmesData CodigoUsuario({}) CodigoEmpresa({}) CodigoVeiculo({}) "
                                  "CodigoDispositivo({}) CodigoOperacao({}) DataIni({}) DataFim({})",
                                  usuario, empresa, CodigoVeiculo, CodigoAVL, CodigoOperacao,
                                  Data(DataIni, "dd/mm/yyyy"), Data(DataFim, "dd/mm/yyyy")),
                      false, {}, stDebug);
  TFinalizacao f;
  f.Nome = "FinalizarTodosAlarmes";
  f.LogarCadaAlarme = true;
  f.Fechamento = fmt::format(
      "TServidorAlarme.FinalizarTodosAlarmesData CodigoUsuario({}) CodigoEmpresa({}) CodigoVeiculo({}) CodigoAVL({}) "
      "CodigoOperacao({}) DataIni ({}) DataFim ({}) Descricao({}) Observacao({})",
      usuario, empresa, CodigoVeiculo, CodigoAVL, CodigoOperacao, Data(DataIni, "dd/mm/yyyy hh:nn:ss"),
      Data(DataFim, "dd/mm/yyyy hh:nn:ss"), LinhaSegura(Descricao), LinhaSegura(Observacao));
  if (!StatusValido(Status, "FinalizarTodosAlarmesData"))
    Recusar(fmt::format("Status inválido [{}]: nada foi finalizado", LinhaSegura(Status, 8)));
  auto lista = LerListaAlarmes(
      sqs::FinalizarTodosAlarmesData_ListaAlarmes,
      {.Veiculo = CodigoVeiculo, .AVL = CodigoAVL, .Operacao = CodigoOperacao, .DataIni = DataIni, .DataFim = DataFim},
      "FinalizarTodosAlarmes");
  // This must precede the call to Itens, which would turn the null into an empty list and let the
  // call end as if it had succeeded.
  if (!lista) Recusar("Não foi possível ler os alarmes em tratamento do veículo: nada foi finalizado");
  // An exception here does not mean that nothing changed: runs committed before the error stay
  // finished and have already been announced.
  if (const std::string erro = Finalizar(f, Itens(lista.get()), Descricao, Observacao, Status, inicio); !erro.empty())
    Recusar("Falha ao finalizar os alarmes: " + erro);
}

// Finishes the alarms of one sector for a vehicle, unit and operation. A failed read or finish is
// left in the log and the caller is not told. An empty list leaves no closing line, since
// FecharMesmoVazia is not set.
void TServidorAlarme::FinalizarTodosAlarmesPrevisao(int32_t /*CodigoUsuario*/, int32_t /*CodigoEmpresa*/,
                                                    int32_t CodigoSetorCumprimento, int32_t CodigoVeiculo,
                                                    int32_t CodigoAVL, int32_t CodigoOperacao,
                                                    const std::string& Descricao, const std::string& Observacao) {
  const auto inicio = Relogio::now();
  const int usuario = LerSessaoInteiro("CODIGOUSUARIO", -1), empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  fDM.Log().Adicionar(fmt::format("FinalizarTodosAlarmesPrevisao CodigoUsuario({}) CodigoEmpresa({}) "
                                  "CodigoVeiculo({}) CodigoDispositivo({}) CodigoOperacao({})",
                                  usuario, empresa, CodigoVeiculo, CodigoAVL, CodigoOperacao),
                      false, {}, stDebug);
  TFinalizacao f;
  f.Nome = "FinalizarTodosAlarmesPrevisao";
  f.Fechamento = fmt::format(
      "TServidorAlarme.FinalizarTodosAlarmesPrevisao CodigoUsuario({}) CodigoEmpresa({}) CodigoSetorCumprimento({}) "
      "CodigoVeiculo({}) CodigoAVL({}) CodigoOperacao({}) Descricao({}) Observacao({})",
      usuario, empresa, CodigoSetorCumprimento, CodigoVeiculo, CodigoAVL, CodigoOperacao, LinhaSegura(Descricao),
      LinhaSegura(Observacao));
  auto lista = LerListaAlarmes(
      sqs::FinalizarTodosAlarmesPrevisao_ListaAlarmes,
      {.Veiculo = CodigoVeiculo, .AVL = CodigoAVL, .Operacao = CodigoOperacao, .Setor = CodigoSetorCumprimento},
      "FinalizarTodosAlarmesPrevisao");
  // No status travels with this call: its alarms are validated, as the automatic finishing does.
  if (lista) Finalizar(f, Itens(lista.get()), Descricao, Observacao, "F", inicio);
}

// Finishes the alarms of one event type for a vehicle and unit. The operation given does not limit
// which alarms are read; it is only copied to them. Failures are logged and not thrown.
void TServidorAlarme::FinalizarTipoAlarmes(int32_t /*CodigoUsuario*/, int32_t /*CodigoEmpresa*/,
                                           int32_t CodigoAlarmeEvento, int32_t CodigoVeiculo, int32_t CodigoAVL,
                                           int32_t CodigoOperacao, const std::string& Descricao,
                                           const std::string& Observacao) {
  const auto inicio = Relogio::now();
  const int usuario = LerSessaoInteiro("CODIGOUSUARIO", -1), empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  fDM.Log().Adicionar(fmt::format("FinalizarTipoAlarmes CodigoUsuario({}) CodigoEmpresa({}) CodigoVeiculo({}) "
                                  "CodigoDispositivo({}) CodigoAlarmeEvento({}) CodigoOperacao({})",
                                  usuario, empresa, CodigoVeiculo, CodigoAVL, CodigoAlarmeEvento, CodigoOperacao),
                      false, {}, stDebug);
  TFinalizacao f;
  f.Nome = "FinalizarTipoAlarmes";
  // Makes Finalizar leave the counters alone and use a single commit: an error at any alarm undoes
  // the whole list, and then nothing is announced.
  f.BaixarContadores = false;
  f.FecharMesmoVazia = true;
  f.Fechamento = fmt::format(
      "TServidorAlarme.FinalizarTipoAlarmes CodigoUsuario({}) CodigoEmpresa({}) CodigoAlarmeEvento({}) "
      "CodigoVeiculo({}) CodigoAVL({}) CodigoOperacao({}) Descricao({}) Observacao({})",
      usuario, empresa, CodigoAlarmeEvento, CodigoVeiculo, CodigoAVL, CodigoOperacao, LinhaSegura(Descricao),
      LinhaSegura(Observacao));
  auto lista = LerListaAlarmes(sqs::FinalizarTipoAlarmes_ListaAlarmes,
                               {.Veiculo = CodigoVeiculo,
                                .AVL = CodigoAVL,
                                .Operacao = CodigoOperacao,
                                .FiltrarOperacao = false,
                                .Evento = CodigoAlarmeEvento},
                               "FinalizarTipoAlarmes");
  // No status travels with this call: its alarms are validated, as the automatic finishing does.
  if (lista) Finalizar(f, Itens(lista.get()), Descricao, Observacao, "F", inicio);
}

// Finishes one event type within a period. It differs from FinalizarTipoAlarmes in more than the
// dates: it takes a status, holds a lock, does not switch the counters off and throws when it
// fails.
void TServidorAlarme::FinalizarTipoAlarmesData(int32_t /*CodigoUsuario*/, int32_t /*CodigoEmpresa*/,
                                               int32_t CodigoAlarmeEvento, int32_t CodigoVeiculo, int32_t CodigoAVL,
                                               int32_t CodigoOperacao, TDateTime DataIni, TDateTime DataFim,
                                               const std::string& Descricao, const std::string& Observacao,
                                               const std::string& Status) {
  const auto inicio = Relogio::now();
  // A different lock from the one in FinalizarTodosAlarmesData, so the two forms may run at the
  // same time on the same vehicle. An alarm found by both is finished once: the later update
  // changes no row and the alarm is not counted again.
  std::lock_guard trava(fEstado->FinalizarAlarmesTipo);
  const int usuario = LerSessaoInteiro("CODIGOUSUARIO", -1), empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  fDM.Log().Adicionar(fmt::format("FinalizarTipoAlarmes CodigoUsuario({}) CodigoEmpresa({}) CodigoVeiculo({}) "
                                  "CodigoDispositivo({}) CodigoAlarmeEvento({}) CodigoOperacao({}) DataIni({}) "
                                  "DataFim({})",
                                  usuario, empresa, CodigoVeiculo, CodigoAVL, CodigoAlarmeEvento, CodigoOperacao,
                                  Data(DataIni, "dd/mm/yyyy hh:nn"), Data(DataFim, "dd/mm/yyyy hh:nn")),
                      false, {}, stDebug);
  TFinalizacao f;
  f.Nome = "FinalizarTipoAlarmes";
  f.LogarCadaAlarme = true;
  f.FecharMesmoVazia = true;
  f.Fechamento = fmt::format(
      "TServidorAlarme.FinalizarTipoAlarmesData CodigoUsuario({}) CodigoEmpresa({}) CodigoAlarmeEvento({}) "
      "CodigoVeiculo({}) CodigoAVL({}) CodigoOperacao({}) DataIni ({}) DataFim ({}) Descricao({}) Observacao({})",
      usuario, empresa, CodigoAlarmeEvento, CodigoVeiculo, CodigoAVL, CodigoOperacao,
      Data(DataIni, "dd/mm/yyyy hh:nn:ss"), Data(DataFim, "dd/mm/yyyy hh:nn:ss"), LinhaSegura(Descricao),
      LinhaSegura(Observacao));
  if (!StatusValido(Status, "FinalizarTipoAlarmesData"))
    Recusar(fmt::format("Status inválido [{}]: nada foi finalizado", LinhaSegura(Status, 8)));
  auto lista = LerListaAlarmes(sqs::FinalizarTipoAlarmesData_ListaAlarmes,
                               {.Veiculo = CodigoVeiculo,
                                .AVL = CodigoAVL,
                                .Operacao = CodigoOperacao,
                                .FiltrarOperacao = false,
                                .Evento = CodigoAlarmeEvento,
                                .DataIni = DataIni,
                                .DataFim = DataFim},
                               "FinalizarTipoAlarmes");
  if (!lista) Recusar("Não foi possível ler os alarmes em tratamento do veículo: nada foi finalizado");
  if (const std::string erro = Finalizar(f, Itens(lista.get()), Descricao, Observacao, Status, inicio); !erro.empty())
    Recusar("Falha ao finalizar os alarmes: " + erro);
}

// Finishes one alarm known only by its code. The finish, its description and the counters share
// one transaction, and the alarm's own row supplies the values that select the counters. Every
// outcome other than a completed finish reaches the caller as an exception.
void TServidorAlarme::FinalizarAlarme(int64_t CodigoVeiculosAlarmes, int32_t /*CodigoEmpresa*/,
                                      const std::string& Descricao, const std::string& Observacao,
                                      const std::string& Status) {
  const auto inicio = Relogio::now();
  fDM.Log().Adicionar(fmt::format("FinalizarAlarme CodigoVeiculosAlarmes({})", CodigoVeiculosAlarmes), false, {},
                      stDebug);
  if (!StatusValido(Status, "FinalizarAlarme"))
    Recusar(fmt::format("Status inválido [{}]: nada foi finalizado", LinhaSegura(Status, 8)));
  const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  std::unique_ptr<TAviso> alarme;
  // Not finding the alarm open is noted in a flag and refused after the try block. Throwing at
  // once would land in the catch below, which would log it as a critical error and treat the
  // connection as failed.
  bool confirmado = false, naoAberto = false;
  std::string passo = "Connection.BeginTransaction";
  TConexaoServico c(fDM);
  try {
    uint64_t n = 0;
    {
      passo = "Command.Execute";
      TComando cmd(c.Transacao(), sqs::FinalizarAlarme);
      cmd.SetInt64("CODIGOVEICULOSALARMES", CodigoVeiculosAlarmes);
      cmd.SetString("OBSERVACAO", Observacao);
      cmd.SetString("STATUS", Status);
      cmd.SetDateTime("DATAHORA_TERMINO", fDM.Agora());
      cmd.SetInteger("CODIGOEMPRESA", empresa);
      cmd.Executar();
      n = cmd.LinhasAfetadas();
    }
    fDM.Log().Adicionar(fmt::format("Atualizados TotalAlarmes({})", n), false, {}, stDebug);
    if (n == 0) {
      fDM.Log().Adicionar(fmt::format("TServidorAlarme.FinalizarAlarme CodigoVeiculosAlarmes({}) -> alarme aberto "
                                      "não encontrado na empresa ({})",
                                      CodigoVeiculosAlarmes, empresa),
                          false, {}, stError);
      // No row was changed, so there is nothing to keep and the transaction is ended by a
      // rollback.
      c.Desfazer();
      naoAberto = true;
    }
    if (!naoAberto) {
      if (!Descricao.empty()) {
        passo = "CommandDesc.Execute";
        TComando d(c.Transacao(), sqs::FinalizarAlarmeDescricao);
        d.SetInt64("CODIGOVEICULOSALARMES", CodigoVeiculosAlarmes);
        d.SetInteger("CODIGOEMPRESA", empresa);
        d.SetString("DESCRICAO", Descricao);
        d.Executar();
      }
      passo = "DadosAlarme";
      {
        // Read only after the update has confirmed that the alarm was open in the session's
        // company. It runs in the same transaction, before the commit.
        TComando q(c.Transacao(), sqs::DadosAlarme);
        q.SetInt64("CODIGO", CodigoVeiculosAlarmes);
        q.Executar();
        if (q.Proximo()) {
          // Created only when the row is found. A null `alarme` later means that there are neither
          // counters to lower nor a notice to send.
          alarme = std::make_unique<TAviso>();
          alarme->CodigoAlarmeVeiculo = CodigoVeiculosAlarmes;
          alarme->CodigoAlarmeEvento = q.Campo("CODIGOALARMEEVENTO").AsInteger();
          alarme->CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
          alarme->CodigoDispositivo = q.Campo("CODIGOAVL").AsInteger();
          alarme->CodigoOperacao = q.Campo("CODIGOOPERACOES").AsInteger();
          alarme->CodigoEmpresa = q.Campo("CODIGOEMPRESA").AsInteger();
          alarme->Prioridade = q.Campo("PRIORIDADE").AsInteger();
          alarme->NivelAcesso = q.Campo("NIVEL_ACESSO").AsInteger();
          alarme->NotificarRastVeiculos = q.Campo("NOTIFICAR_RAST_GERAL").AsString();
          alarme->NotificarRastSetores = q.Campo("NOTIFICAR_RAST_SETORES").AsString();
        }
        q.Fechar();
      }
      fDM.Log().Adicionar(fmt::format("TServidorAlarme.FinalizarAlarme CodigoVeiculosAlarmes({}) CodigoEmpresa({}) "
                                      "Descricao({}) Observacao({}) Tempo Total {}",
                                      CodigoVeiculosAlarmes, empresa, LinhaSegura(Descricao), LinhaSegura(Observacao),
                                      TempoDecorrido(inicio)),
                          false, {}, stDebug);
      if (alarme) {
        // This call commits by itself, which is why only the other branch has a commit. If the
        // counters fail, it has already rolled back the finish as well, logged the error and
        // returned false; nothing is thrown into this try block.
        confirmado = AtualizarVeiculosAlarmesResumo(c, *alarme, 1);
      } else {
        passo = "Connection.CommitTransaction";
        c.Commit();
        confirmado = true;
      }
    }
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(
        &e, fmt::format("Erro em TServidorAlarme.FinalizarAlarme({}) -> {}", passo, e.what()), false);
    // The connection is told before the refusal, because Recusar leaves the method from inside the
    // catch block.
    c.Falhou(e);
    Recusar(fmt::format("Falha ao finalizar o alarme {}: {}", CodigoVeiculosAlarmes, e.what()));
  }
  if (naoAberto)
    Recusar(fmt::format("Alarme {} não está aberto nesta empresa: nada foi finalizado", CodigoVeiculosAlarmes));
  // Announced only once committed. The notice carries the alarm as read from the database, so it
  // does not go through Anunciar.
  if (alarme && confirmado) fDM.AvisarAlarmeFinalizado(*alarme);
  if (!confirmado)
    Recusar(fmt::format("Falha ao finalizar o alarme {}: contadores não atualizados", CodigoVeiculosAlarmes));
}

// ---- Counters after a change of an event's user type, level change, addresses ----

bool TServidorAlarme::AtualizarVeiculosAlarmesResumoContadores(TConexaoServico& c, int32_t veiculo, int32_t operacao,
                                                               bool setores, bool geral, int32_t total,
                                                               int32_t nivelAntigo) {
  // Lowers the counters of a vehicle and operation at the level the alarms had before the change,
  // which is where they were counted. Like AtualizarVeiculosAlarmesResumo, it commits all that is
  // open on `c`, and it answers false instead of throwing. The unit is not part of what it selects
  // by.
  fDM.Log().Adicionar(fmt::format("Atualizar AtualizarVeiculosAlarmesResumoContadores CodigoVeiculo({}), "
                                  "NivelOldAlarme({}), Total({}), RastGeral({}), RastSetor({})",
                                  veiculo, nivelAntigo, total, Letra(geral), Letra(setores)),
                      false, {}, stDebug);
  try {
    TComando cmd(c.Transacao(), sqs::AtualizarVeiculosAlarmesResumoContadores);
    cmd.SetInteger("CODIGOVEICULO", veiculo);
    cmd.SetInteger("CODIGOOPERACAO", operacao);
    cmd.SetInteger("NIVEL_ACESSO", nivelAntigo);
    cmd.SetInteger("TOTAL", total);
    cmd.SetString("RAST_GERAL", Letra(geral));
    cmd.SetString("RAST_SETORES", Letra(setores));
    cmd.Executar();
    c.Commit();
    return true;
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(
        &e, fmt::format("Erro em TServidorAlarme.AtualizarVeiculosAlarmesResumoContadores -> {}", e.what()), false);
    c.Falhou(e);
    return false;
  }
}

// After an event changes to another user type, finishes its open alarms on the listed vehicles and
// corrects the old level's counters. The list serves two ends: it says which vehicles to visit and
// which notices to send. Without an event or a list nothing is finished. The result is true in
// every case, with failures only in the log.
bool TServidorAlarme::AtualizarAlarmesContadores(int32_t /*CodigoEmpresa*/, int32_t /*CodigoUsuario*/,
                                                 int32_t /*NivelAcessoUsuario*/, int32_t CodigoOperacao,
                                                 const sdb::TAlarmesEventosAlterados* AlarmeEvento,
                                                 const TLista* ListaAlarmesAvisar) {
  const int32_t evento = AlarmeEvento ? AlarmeEvento->CodigoAlarmeEvento : 0;
  fDM.Log().Adicionar(fmt::format("AtualizarAlarmesContadores - CodigoAlarmeEvento({})", evento), false, {}, stDebug);
  const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  const int32_t usuario = LerSessaoInteiro("CODIGOUSUARIO", -1);
  const int32_t nivelUsuario = LerSessaoInteiro("NIVELACESSO", -1);
  std::vector<const TAviso*> confirmados, pendentes;
  std::string passo = "Connection.BeginTransaction";
  TConexaoServico c(fDM);
  try {
    // Level of the user type that the event had before the change. It stays 0 when the type is not
    // found in the company.
    int32_t nivelAntigo = 0;
    if (AlarmeEvento) {
      passo = "Montar QueryNivelAcesso";
      TComando q(c.Transacao(), sqs::NivelAcessoTipoUsuario);
      q.SetInteger("CODIGOTIPOUSUARIO", AlarmeEvento->OldCodigoTipoUsuario);
      q.SetInteger("CODIGOEMPRESA", empresa);
      q.Executar();
      if (q.Proximo()) {
        nivelAntigo = q.Campo("NIVEL_ACESSO").AsInteger();
        fDM.Log().Adicionar(fmt::format("Nível de acesso encontrado({})", nivelAntigo), false, {}, stDebug);
      }
      q.Fechar();
    }
    int32_t ultimo = 0;
    bool ultimoConfirmado = false;
    for (int32_t i = 0; AlarmeEvento && ListaAlarmesAvisar && i < ListaAlarmesAvisar->GetCount(); ++i) {
      const TAviso* a = ListaAlarmesAvisar->GetItems(i);
      // One statement covers all the event's alarms on a vehicle, so only the first item of a run
      // executes it and the others just need their notice. Only neighbours are recognised:
      // vehicles 5, 5, 8, 5 execute it three times, so a list ordered by vehicle costs the fewest
      // statements.
      if (a->CodigoVeiculo == ultimo) {  // the same run of one vehicle: handled with its first item
        (ultimoConfirmado ? confirmados : pendentes).push_back(a);
        continue;
      }
      ultimoConfirmado = false;
      passo = "FinalizarAlarmeContadores.Command.Execute";
      fDM.Log().Adicionar(fmt::format("FinalizarAlarmesContadores CodigoAlarmeEvento({}) CodigoUsuario({}) "
                                      "NivelAcessoUsuario({}) CodigoVeiculo({})",
                                      evento, usuario, nivelUsuario, a->CodigoVeiculo),
                          false, {}, stDebug);
      // The statement gets the event and the vehicle but no alarm code, so the alarms it finishes
      // need not be the same in number as the items listed for that vehicle.
      TComando cmd(c.Transacao(), sqs::FinalizarAlarmeContadores);
      cmd.SetInteger("CODIGOALARMEEVENTO", evento);
      cmd.SetInteger("CODIGOUSUARIO", usuario);
      cmd.SetInteger("CODIGOVEICULO", a->CodigoVeiculo);
      cmd.SetInteger("CODIGOEMPRESA", empresa);
      cmd.SetInteger("NIVELACESSO", nivelUsuario);
      cmd.SetString("OBSERVACAO", kObservacaoAutomatica);
      cmd.SetDateTime("DATAHORA_TERMINO", fDM.Agora());
      cmd.Executar();
      // The number of rows finished, not of items in the list, is what the counters must fall by.
      const auto total = static_cast<int32_t>(cmd.LinhasAfetadas());
      fDM.Log().Adicionar(fmt::format("TotalAlarmesFinalizadosContadores({})", total), false, {}, stDebug);
      // Waits here until a commit covers it. When the event notifies neither in general nor by
      // sector, there are no counters to correct and every vehicle waits for the single commit
      // after the loop.
      pendentes.push_back(a);
      if (AlarmeEvento->NotificarGeral || AlarmeEvento->NotificarSetores) {
        // Commits the walk so far (this vehicle with its counters), or rolls back what was open.
        if (AtualizarVeiculosAlarmesResumoContadores(c, a->CodigoVeiculo, CodigoOperacao,
                                                     AlarmeEvento->NotificarSetores, AlarmeEvento->NotificarGeral,
                                                     total, nivelAntigo)) {
          confirmados.insert(confirmados.end(), pendentes.begin(), pendentes.end());
          ultimoConfirmado = true;
        }
        pendentes.clear();
      }
      ultimo = a->CodigoVeiculo;
    }
    passo = "Connection.CommitTransaction";
    c.Commit();
    // Only after the commit has returned may the waiting items be announced; if it throws, this
    // line is not reached.
    confirmados.insert(confirmados.end(), pendentes.begin(), pendentes.end());
    pendentes.clear();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(
        &e, fmt::format("Erro em TServidorAlarme.FinalizarAlarmeContadores({}) -> {}", passo, e.what()), false);
    c.Falhou(e);
  }
  // Placed after the catch block on purpose: vehicles committed before an error are finished and
  // still have to be announced.
  if (!confirmados.empty()) Anunciar(confirmados);
  return true;
}

// Changes the level of a vehicle unit's alarms within the session's company. NovoNivel is passed
// on as received. Errors are logged and not reported to the caller.
void TServidorAlarme::AlterarNivel(int32_t CodigoVeiculo, int32_t CodigoAVL, int32_t NovoNivel) {
  fDM.Log().Adicionar("AlterarNivelAlarme", false, {}, stDebug);
  const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  // A session without a company reads as -1 and is turned away before a connection is opened.
  if (empresa < 0) {
    fDM.Log().Adicionar(fmt::format("TServidorAlarme.AlterarNivel -> {}", kSessaoReiniciada), false, {}, stError);
    return;
  }
  std::string passo = "CriarComando";
  TConexaoServico c(fDM);
  try {
    TComando cmd(c.Transacao(), sqs::AlterarNivelUsuario);
    cmd.SetInteger("CODIGOVEICULO", CodigoVeiculo);
    cmd.SetInteger("NIVELACESSO", NovoNivel);
    cmd.SetInteger("CODIGOAVL", CodigoAVL);
    cmd.SetInteger("CODIGOEMPRESA", empresa);
    passo = "Executar";
    cmd.Executar();
    passo = "Commitar";
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, fmt::format("AlterarNivelAlarme [{}] - {}", CodigoVeiculo, passo), false);
    c.Falhou(e);
    return;
  }
  // Only after the commit, as the catch block returns. The alarms are no longer marked as being
  // treated in this session, and the notice carries operation 0 because the change was not limited
  // to one operation.
  MarcarTratamento(CodigoVeiculo, CodigoAVL, false);
  AvisarNovoStatusAlarme(CodigoAVL, CodigoVeiculo, 0);
}

// Stores the addresses found for a list of alarms. All of them share one transaction: if the third
// of five fails, the first two are not kept either. The failure is only logged.
void TServidorAlarme::AtualizarEnderecoAlarmes(const sdb::ListaAlarmesEnderecos* Alarmes) {
  if (!Alarmes || Alarmes->GetCount() == 0) return;
  // Taken after the test for an empty list, so a call with nothing to do does not wait for another
  // one.
  std::lock_guard trava(fTrava);
  TConexaoServico c(fDM);
  try {
    // One prepared command serves the whole list. Each pass must set every parameter again, or an
    // alarm would receive a value from the one before it.
    TComando cmd(c.Transacao(), sqs::AtualizarEnderecosAlarmes);
    const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
    for (int32_t i = 0; i < Alarmes->GetCount(); ++i) {
      const auto* a = Alarmes->GetItems(i);
      cmd.SetString("ENDERECO", a->Endereco);
      cmd.SetString("BAIRRO", a->Bairro);
      cmd.SetString("CIDADE", a->Cidade);
      cmd.SetString("UF", a->UF);
      cmd.SetInteger("CODIGOALARME", a->CodigoAlarme);
      cmd.SetInteger("CODIGOEMPRESA", empresa);
      cmd.Executar();
    }
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "AtualizarEnderecoAlarmes", false);
    c.Falhou(e);
  }
}

// ---- News hand-overs ----

void TServidorAlarme::InformarNovosAlarmes(const TLista* ListaNovosAlarmes) {
  // The only hand-over that keeps its errors to itself: they are logged and the caller sees a
  // normal return. A null list is logged as 0 and not passed on.
  try {
    fDM.Log().Adicionar(fmt::format("Informar Alarmes ({})", ListaNovosAlarmes ? ListaNovosAlarmes->GetCount() : 0),
                        false, {}, stDebug);
    if (ListaNovosAlarmes) fDM.AvisarNovoAlarme(*ListaNovosAlarmes);
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "Erro em TServidorAlarme.InformarNovosAlarmes", false);
  }
}

// This hand-over and the three below ignore a null list and pass anything else straight on. They
// catch nothing, so an error raised while the news is delivered goes back to the caller.
void TServidorAlarme::InformarNovosPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico* Lista) {
  if (Lista) fDM.InformarNovosPeriodicos(*Lista);
}

void TServidorAlarme::InformarNovasMensagens(const sdb::ListaMensagens* Lista) {
  if (Lista) fDM.InformarNovasMensagens(*Lista);
}

void TServidorAlarme::InformarNovoStatusVeiculo(const sdb::ListaStatusVeiculo* ListaStatus) {
  if (ListaStatus) fDM.InformarNovoStatusVeiculo(*ListaStatus);
}

void TServidorAlarme::AtualizarStatusComando(const TipoGeoReferenciamento_Intf::ListaStatusComando* ListaStatus) {
  if (ListaStatus) fDM.AtualizarStatusCliente(*ListaStatus);
}

}  // namespace dbclient
