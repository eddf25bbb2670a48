/*
 * Turns vehicle events into stored alarms and sends them on. Other threads leave work in
 * mutex-guarded queues and reload lists, and the worker takes it up round by round in Ciclo.
 * Pending rows of VEICULOS_ALARMES_TEMP pass through ListaAlarme and fTrabalho to ValidarAlarmes,
 * which removes each row and writes its alarm in the same transaction. Positions, PacMan,
 * compliance, collector events and timers have their own steps after that. The alarms to be sent
 * meet in fEnviar, sent near the end of the round. After a failed batch the pending alarms are
 * read again from the temporary table, not kept from memory.
 */
#include "servidores/processos/alarmes/uProcessarAlarme.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "servidores/processos/uFuncoesServProcessos.h"

namespace processos {

using plataforma::bd::TComando;
using ServidorDataBase_Intf::TAvisoNovosAlarmes;

namespace {

// A long batch commits every so many alarms, so that a failure costs at most one slice.
constexpr int kFatiaCommit = 500;
// Upper bound of fTrabalho. It is larger than the 1000 rows that one read of leftovers brings, so
// such a read fits in a single round. A list of 2500 new alarms takes three rounds: 1100, 1100 and
// 300.
constexpr size_t kMaxTrabalho = 1100;
// Positions taken from the queue in one round. The rest wait, and TempoEspera then drops the pause
// before the next round.
constexpr size_t kMaxPeriodicos = 1000;

// Copies through Assign into an object of its own, because fEnviar takes ownership of what is
// added to it while the source still belongs to another list or to a timer.
std::unique_ptr<TAvisoNovosAlarmes> Copiar(const TAvisoNovosAlarmes& a) {
  auto c = std::make_unique<TAvisoNovosAlarmes>();
  c->Assign(a);
  return c;
}

// In this format "nn" is the minutes, since "mm" is the month.
std::string DataHoraStr(TDateTime t) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", t); }

// Converts an hh:nn:ss setting to a fraction of a day, the unit TDateTime arithmetic uses here:
// "00:05:00" gives 300 / 86400 = 0.00347. Text that does not yield three numbers, empty text
// included, gives the default.
TDateTime Intervalo(const std::string& hhnnss, TDateTime padrao) {
  int h = 0, m = 0, s = 0;
  if (std::sscanf(hhnnss.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return padrao;
  return (h * 3600 + m * 60 + s) / 86400.0;
}

// A procedure read as a table: selecting from it is what processes the new events, so this query
// changes data and has to be committed like a write.
constexpr const char* kAlarmesNovos = "SELECT * FROM PROCESSAR_ALARMES_NOVO";

// The leftovers of the temporary table, oldest first (1000 a round).
constexpr const char* kAlarmesNaoProcessados =
    "SELECT FIRST 1000 VAT.CODIGO, VAT.CODIGOALARMEEVENTO, VAT.CODIGOVEICULO, VAT.CODIGODISPOSITIVO, "
    "VAT.CODIGO_OPERACAO, VAT.CODIGOSETORCUMPRIMENTO, VAT.CODIGOEMPRESA, AE.ALARME AS PRIORIDADE, TU.NIVEL_ACESSO, "
    "VAT.LATITUDE, VAT.LONGITUDE, VAT.DATAHORA_ALARME, VAT.DATAHORA_GMT, VAT.DATAHORA_ORIGINAL, "
    "V.IDENTIFICADOR, V.PLACA, DE.DESCRICAO AS DESCRICAOALARME, O.DESCRICAO AS OPERACAO, VAT.MOTORISTA, "
    "VAT.HODOMETRO, VAT.HODOMETRO_SOBRA, VAT.HORIMETRO, VAT.SINCRONIZADOR_EVENTO, VAT.IDENTIFICADOR_DE, TD.IDENTIFICADOR AS "
    "TIPO_DISPOSITIVO, DE.EVENTO_CONCATENADO, AE.DESCRICAO_USUARIO, VAT.ALARME_PANICO, AE.ORIGEM_EVENTO "
    "FROM VEICULOS_ALARMES_TEMP VAT JOIN ALARMES_EVENTOS AE ON AE.CODIGO = VAT.CODIGOALARMEEVENTO "
    "JOIN TIPOS_USUARIOS TU ON TU.CODIGO = AE.CODIGOTIPOUSUARIO JOIN OPERACOES O ON O.CODIGO = VAT.CODIGO_OPERACAO "
    "JOIN VEICULOS V ON V.CODIGO = VAT.CODIGOVEICULO JOIN DISPOSITIVOS_EVENTOS DE ON DE.CODIGO = AE.CODIGOEVENTO "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DE.CODIGOTIPODISPOSITIVO "
    "ORDER BY VAT.DATAHORA_GMT, VAT.DATAHORA_ALARME, VAT.CODIGO";

// An alarm already stored: same vehicle, unit, time, event (and compliance row when given). Events
// stored without a GMT time are compared by their local time.
constexpr const char* kVerificaAlarmes =
    "SELECT FIRST 1 CODIGO FROM VEICULOS_ALARMES WHERE CODIGOVEICULO = :CODIGOVEICULO AND DATAHORA_GMT = :DATAHORA_GMT "
    "AND CODIGODISPOSITIVO = :CODIGODISPOSITIVO AND CODIGOALARMEEVENTO = :CODIGOALARME AND STATUS <> 'D' AND "
    "(CAST(:CODIGOSETORCUMPRIMENTO AS INTEGER) IS NULL OR CODIGOSETORCUMPRIMENTO = CAST(:CODIGOSETORCUMPRIMENTO AS "
    "INTEGER))";
// Events stored without a GMT time are compared by their local time.
constexpr const char* kVerificaAlarmesSemGmt =
    "SELECT FIRST 1 CODIGO FROM VEICULOS_ALARMES WHERE CODIGOVEICULO = :CODIGOVEICULO AND DATAHORA_GMT IS NULL AND "
    "DATAHORA_ALARME = :DATAHORA AND CODIGODISPOSITIVO = :CODIGODISPOSITIVO AND CODIGOALARMEEVENTO = :CODIGOALARME "
    "AND STATUS <> 'D' AND (CAST(:CODIGOSETORCUMPRIMENTO AS INTEGER) IS NULL OR CODIGOSETORCUMPRIMENTO = "
    "CAST(:CODIGOSETORCUMPRIMENTO AS INTEGER))";

// CODIGOAVL and CODIGODISPOSITIVO both receive the same parameter. InserirAlarme leaves several of
// the other parameters unset, depending on the alarm, and those columns are then stored as null.
constexpr const char* kCriarAlarmeValido =
    "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, CODIGOALARMEEVENTO, "
    "CODIGO_OPERACAO, IDENTIFICADOR_DE, CODIGOEMPRESA, DATAHORA_ALARME, DATAHORA_GMT, OBSERVACAO, STATUS, LATITUDE, "
    "LONGITUDE, VELOCIDADE, SINALGPS, DIRECAO, ENDERECO, MENSAGEM, EVENTORELACAO_DATAHORA, EVENTORELACAO_LATITUDE, "
    "EVENTORELACAO_LONGITUDE, EVENTORELACAO_OS, CIDADE, UF, REGRA_ORIGEM, CODIGO_OS, CODIGOINCONFORMPACMAN, "
    "CODIGOSETORCUMPRIMENTO, TIPOATRASO, MOTORISTA, HODOMETRO, HODOMETRO_SOBRA, HORIMETRO, SINCRONIZADOR_EVENTO, "
    "EVENTO_SINCRONIZADO, DATAHORA_ORIGINAL, ALARME_PANICO, CODIGOREFERENCIA) VALUES (:CODIGO, :CODIGOVEICULO, "
    ":CODIGODISPOSITIVO, :CODIGODISPOSITIVO, :CODIGOALARMEEVENTO, :CODIGO_OPERACAO, :IDENTIFICADOR_DE, "
    ":CODIGOEMPRESA, :DATAHORA, :DATAHORA_GMT, :OBSERVACAO, :STATUS, :LATITUDE, :LONGITUDE, :VELOCIDADE, "
    ":SINALGPS, :DIRECAO, :ENDERECO, :MENSAGEM, :EVENTORELACAO_DATAHORA, :EVENTORELACAO_LATITUDE, "
    ":EVENTORELACAO_LONGITUDE, :EVENTORELACAO_OS, :CIDADE, :UF, :REGRA_ORIGEM, :CODIGO_OS, :CODIGOINCONFORMPACMAN, "
    ":CODIGOSETORCUMPRIMENTO, :TIPOATRASO, :MOTORISTA, :HODOMETRO, :HODOMETRO_SOBRA, :HORIMETRO, "
    ":SINCRONIZADOR_EVENTO, "
    ":EVENTO_SINCRONIZADO, :DATAHORA_ORIGINAL, :ALARME_PANICO, :CODIGOREFERENCIA)";

}  // namespace

// Fills in the host callbacks that were not given, builds the engine and the synchronizer, and
// starts the worker. Callbacks are completed before the engine is created because it receives its
// own copy of the rules' host.
TProcessarAlarme::TProcessarAlarme(TNorvaleLogger& log, TContextoProcessar contexto, THostAlarme host)
    : TProcessar("TProcessarAlarme", log, std::move(contexto)), fHost(std::move(host)) {
  // Without a separate log for periodic alarms, their lines go to the worker's own log.
  fLogPeriodico = fHost.LogPeriodico ? fHost.LogPeriodico : &log;
  if (!fHost.Enviar)
    fHost.Enviar = [](const ServidorDataBase_Intf::ListaAvisoNovosAlarmes& l) { InformarNovosAlarmes(l); };
  if (!fHost.InformarReprocessamento)
    fHost.InformarReprocessamento = [](const ServidorDataBase_Intf::ListaInteiro& l) {
      InformarReprocessamentoAlarmes(l);
    };
  // A copy, so that replacing the timer callback leaves fHost.Regras as the host gave it.
  // EnviarAlarmeEmail goes on using fHost.Regras afterwards.
  regras::THostRegras hr = fHost.Regras;
  // Timer alarms come back through this worker's queue.
  hr.GerarAlarmeTimer = [this](const ServidorDataBase_Intf::TAlarmeTimer& a) { GerarAlarmeTimer(a); };
  // The engine takes hr by move, so every callback must be set in it before this point.
  fRegras =
      std::make_unique<regras::TControleRegrasAlarmes>(log, *fLogPeriodico, std::move(hr), fHost.DeltaReinicializacao);
  // The rules' alarm blocks are written beside the evaluation (through the server each block is a
  // round trip the rules would otherwise wait for).
  fRegras->DefinirGravador(true);
  // The lambda reads fRegras when it is called, not now, so the synchronizer asks whichever engine
  // is in place at that moment.
  fSincronizados = std::make_unique<TEventosSincronizados>(
      log, [this](int32_t operacao, const std::string& evento) { return fRegras->TemEventoFim(operacao, evento); });
  // Both times start at the present, so the request check and the driver procedure are due from
  // the first rounds instead of after a full interval.
  fTempoMaximoExcedido = plataforma::Agora();
  fTimer_Proc_Alarmes_Mot = plataforma::Agora();
  // The first clean-up is today's: a start after that time runs it at the first round.
  fUltimaVerificacaoBufferProcessos = std::floor(plataforma::Agora()) + fHost.HoraLimpezaBuffer;
  // Has to stay last: from here on the worker may use the engine, the synchronizer and the times
  // set above.
  Iniciar();
}

// The worker is stopped and awaited first, because a round still running would use the engine that
// the next statement destroys.
TProcessarAlarme::~TProcessarAlarme() {
  PararEAguardar();
  fRegras.reset();  // cancels the timers before the queues go
  Log().Adicionar("* * * * * DESTROY", false, {}, stDebug);
}

// ------------------------------------------------------------------------------------------------
// Queues

void TProcessarAlarme::AdicionarEventosColetor(const TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& lista) {
  // Queues copies of collector events for ProcessarColetor; the caller keeps its list.
  Log().AdicionarFmt("Adicionando %d Eventos Coletor", true, stDebug, lista.GetCount());
  // A scheduling time one day back makes the event about 86,400,000 ms old, far beyond the usual
  // wait that ProcessarColetor compares in milliseconds, so a newly queued event is normally
  // judged at its first pass.
  const TDateTime ontem = plataforma::Agora() - 1;
  std::lock_guard g(scEventosColetor);
  for (int32_t i = 0; i < lista.GetCount(); ++i) {
    auto e = std::make_unique<TipoGeoReferenciamento_Intf::TNotificacaoColetor>();
    e->Assign(*lista[i]);
    e->Status = TipoGeoReferenciamento_Intf::StatusNotificacao_Pronto;
    e->DataHoraAgendamento = ontem;
    fFilaColetor.push_back(std::move(e));
  }
  FDebugColetor.TotalEspera.store(static_cast<int>(fFilaColetor.size()));
}

// Only records the notice. The engine is told by VerificarNotificacoesHistorico on the worker, so
// this can be called from other threads; VerificarTimeoutBuffer also uses it to release events
// that have waited too long.
void TProcessarAlarme::NotificarHistorico(int32_t codigoVeiculo, int32_t codigoDispositivo, TDateTime dataHora) {
  std::lock_guard g(scHistorico);
  fListaNotificacaoHistorico.push_back({codigoVeiculo, codigoDispositivo, dataHora});
}

// Passes the recorded notices to the engine and, at most once every 60 seconds, lets it expire
// waits for history. ProcessarColetor calls this before each event, so a notice that arrives
// during a long pass is not held back until the next round.
void TProcessarAlarme::VerificarNotificacoesHistorico() {
  try {
    std::vector<TNotificacaoBaixaHistorico> notificacoes;
    {
      // The list is swapped out under the lock and handled after it is released. Threads calling
      // NotificarHistorico do not wait for the engine, and an engine call that leads back to
      // NotificarHistorico does not meet a held mutex.
      std::lock_guard g(scHistorico);
      notificacoes.swap(fListaNotificacaoHistorico);
    }
    // The question is asked again for each notice, since handling one may end the last wait.
    // Notices that nobody is waiting for are dropped here.
    for (const auto& n : notificacoes)
      if (fRegras->TemEsperaBaixaHistorico())
        fRegras->InformarBaixaHistorico(n.CodigoVeiculo, n.CodigoDispositivo, n.DataHora);
    // Times are in days, so the difference times 86400 gives seconds: 0.0007 is 60.48 s and
    // passes, 0.0006 is 51.84 s and does not.
    const TDateTime agora = plataforma::Agora();
    if (fRegras->TemEsperaBaixaHistorico() && (agora - fUltimaVerificacaoHistoricoColeta) * 86400 >= 60) {
      fRegras->VerificarTimeoutHistoricoColeta(agora);
      fUltimaVerificacaoHistoricoColeta = agora;
    }
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, "TProcessarAlarme.VerificarNotificacoesHistorico");
  }
}

// Tries again the entries that the collector rules left in fEsperaDeslocamento. An entry leaves
// the list when GerarAlarmesDeslocamento returns true and otherwise stays for a later round. Ciclo
// runs this before ProcessarColetor, so entries added there are first tried in the next round.
void TProcessarAlarme::ProcessarDeslocamento() {
  if (fEsperaDeslocamento.empty()) return;
  Log().Adicionar(fmt::format("Copiar {} Apontamentos em Espera", fEsperaDeslocamento.size()));
  for (auto it = fEsperaDeslocamento.begin(); it != fEsperaDeslocamento.end() && !TokenParada().stop_requested();)
    it = fRegras->GerarAlarmesDeslocamento(**it, fEnviar) ? fEsperaDeslocamento.erase(it) : std::next(it);
  Log().Adicionar(fmt::format("{} EventosDistancia", fEsperaDeslocamento.size()));
}

// Moves events from the shared queue into fEsperaColetor, which is used without a lock, and judges
// those that are due. An event stays in that list from one round to the next until
// GerarAlarmesColetor accepts it, then its buffer row is deleted and it is forgotten.
void TProcessarAlarme::ProcessarColetor() {
  {
    std::lock_guard g(scEventosColetor);
    // The waiting list is held to 1000 events because the duplicate test below walks it for each
    // event taken. What does not fit stays in the queue.
    while (!fFilaColetor.empty() && fEsperaColetor.size() < 1000) {
      auto e = std::move(fFilaColetor.front());
      fFilaColetor.pop_front();
      // The same event can be delivered twice. It is dropped if its code was judged recently or is
      // still waiting; otherwise it would raise its alarms a second time.
      const bool duplicado = (e->Codigo != 0 && fJulgados.count(e->Codigo) > 0) ||
                             std::any_of(fEsperaColetor.begin(), fEsperaColetor.end(),
                                         [&](const auto& x) { return x->Codigo == e->Codigo; });
      if (!duplicado) fEsperaColetor.push_back(std::move(e));
    }
    FDebugColetor.TotalEspera.store(static_cast<int>(fFilaColetor.size()));
  }
  FDebugColetor.TotalExecutando.store(static_cast<int>(fEsperaColetor.size()));
  // Notices are drained even with nothing waiting, otherwise they would pile up in
  // fListaNotificacaoHistorico until the next collector event.
  if (fEsperaColetor.empty()) {
    VerificarNotificacoesHistorico();
    return;
  }
  // In milliseconds and at least 1, so a setting of zero or less still gives a valid wait.
  const int aguardo = std::max(fHost.ItinerarioTempoAguardo(), 1);
  for (auto it = fEsperaColetor.begin(); it != fEsperaColetor.end() && !TokenParada().stop_requested();) {
    VerificarNotificacoesHistorico();
    auto& n = **it;
    const double decorrido = (plataforma::Agora() - n.DataHoraAgendamento) * 86400000.0;
    // Two reasons to pass over an event: it waits for history, or its scheduling time is too
    // recent. This loop does not take an event out of AguardandoHistorico; the status has to be
    // changed from outside it, which is why notices are handled first.
    if (n.Status == TipoGeoReferenciamento_Intf::StatusNotificacao_AguardandoHistorico || decorrido < aguardo) {
      ++it;
      continue;
    }
    Log().Adicionar(fmt::format("Veiculo {} EXECUTANDO ", n.CodigoVeiculo));
    // The third argument tells the engine that the history has already been reported for this
    // event. Displacement entries that the rules create go to fEsperaDeslocamento.
    const bool ok = fRegras->GerarAlarmesColetor(
        n, fEnviar, n.Status == TipoGeoReferenciamento_Intf::StatusNotificacao_Informado, fEsperaDeslocamento);
    // False means the event cannot be judged yet. It keeps its place and its buffer row, so it is
    // not lost if the process stops meanwhile.
    if (!ok) {
      n.Status = TipoGeoReferenciamento_Intf::StatusNotificacao_AguardandoHistorico;
      ++it;
      continue;
    }
    // An event with code 0 has no buffer row to delete and no code to remember.
    if (n.Codigo != 0) {
      DeletarBufferProcessos(n);
      // fJulgados answers the lookup and fOrdemJulgados keeps the order of arrival. When the limit
      // is passed the oldest code leaves both, so memory stays bounded and the two hold the same
      // codes. Pushing only after a successful insert keeps a code from appearing twice in the
      // order.
      if (fJulgados.insert(n.Codigo).second) fOrdemJulgados.push_back(n.Codigo);
      if (fOrdemJulgados.size() > kJulgadosLembrados) {
        fJulgados.erase(fOrdemJulgados.front());
        fOrdemJulgados.pop_front();
      }
    }
    // The engine is given the event's address, so its wait has to be cancelled while the object is
    // still alive; the erase on the next line destroys it.
    fRegras->CancelarEspera(&n);
    it = fEsperaColetor.erase(it);
  }
  if (Conexao().Ativa()) Conexao().Commit();
  FDebugColetor.TotalExecutando.store(0);
  // TotalEspera was set to the queue's size above. Adding the events still held makes it the whole
  // backlog: 20 queued and 5 held show 25.
  FDebugColetor.TotalEspera.fetch_add(static_cast<int>(fEsperaColetor.size()));
}

// Deletes the buffer row of a judged event, trying up to five times with 100 ms between attempts,
// so at most 400 ms are spent sleeping. Finding no row in the end is not an error, and a failure
// is logged and rolled back without going further, unless the exception is one that must end the
// thread.
void TProcessarAlarme::DeletarBufferProcessos(const TipoGeoReferenciamento_Intf::TNotificacaoColetor& n) {
  Log().InicioProcedimento(fmt::format("DeletarBufferProcessos - ({}): Veículo : {}", n.Codigo, n.CodigoVeiculo));
  std::string passo;
  try {
    for (int tentativa = 1; tentativa <= 5; ++tentativa) {
      passo = fmt::format("{}ª tentativa de excluir buffer", tentativa);
      Conexao().Iniciar();
      auto& c = Cmd(cmdDeletarBufferProcessos, "DELETE FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGO = :CODIGO");
      c.SetInt64("CODIGO", n.Codigo);
      c.Executar();
      const auto apagados = c.LinhasAfetadas();
      // The commit covers whatever else was written in this connection's open transaction, not
      // just the delete. The transaction stays open afterwards, and the commit at the end of
      // ProcessarColetor closes it.
      Conexao().CommitRetaining();
      Log().Adicionar(fmt::format("{} - Registros Apagados: {}", passo, apagados));
      // A stop request ends the attempts early, so that shutting down does not wait for the
      // pauses.
      if (apagados > 0 || TokenParada().stop_requested()) break;
      // The store may not have committed the row yet: a short pause before the next attempt.
      if (tentativa < 5) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, "DeletarBufferProcessos " + passo);
    ReverterTransacao(&Conexao());
    if (ExcecaoFinalizaThread(e)) {
      Log().TerminoProcedimento();
      throw;
    }
  }
  Log().TerminoProcedimento();
}

// Once a day, deletes buffer rows more than a day older than the planned time. With
// HoraLimpezaBuffer at 0.125 (03:00) and a start at 10:00 on the 15th, the first round deletes
// what was inserted before 03:00 on the 14th, and the next clean-up is due at 03:00 on the 16th.
void TProcessarAlarme::VerificarTimeoutBuffer(TDateTime agora) {
  if (agora <= fUltimaVerificacaoBufferProcessos) return;
  // Counted from the planned time and not from the present, so a late run does not remove rows
  // that a punctual one would have kept.
  const TDateTime corte = fUltimaVerificacaoBufferProcessos - 1;
  std::string passo = "Timeout Buffer Processos - Limpar & Parametrizar";
  try {
    Conexao().Iniciar();  // statements are prepared inside a transaction
    auto& c = Cmd(cmdDeletarBufferProcessosTimeOut,
                  "DELETE FROM TABELAS_BUFFER_PROCESSOS WHERE DATAHORA_INSERCAO < :DATAHORA_ULTIMAINSERCAO");
    c.SetDateTime("DATAHORA_ULTIMAINSERCAO", corte);
    passo = "Timeout Buffer Processos - Executar";
    c.Executar();
    const auto apagados = c.LinhasAfetadas();
    passo = "Timeout Buffer Processos - Commit";
    Conexao().CommitRetaining();
    if (apagados > 0) {
      fBufferApagadosPorTempo.fetch_add(static_cast<uint64_t>(apagados));
      Log().AdicionarFmt("* * * * Registros Apagados por TimeOut de Buffer: %d", true, stError,
                         static_cast<int>(apagados));
      // Events that old will never see their history: they are judged with what there is.
      passo = "Timeout Buffer Processos - Criar Notificação Fake Periódico";
      // The notices are only queued here. ProcessarColetor, which Ciclo calls next, hands them to
      // the engine, so the order of those two calls lets the events be released in the same round.
      for (const auto& n : fEsperaColetor)
        if (n->DataHora < corte) NotificarHistorico(n->CodigoVeiculo, n->CodigoDispositivo, n->DataHora);
    }
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, "TProcessarAlarme.Execute(" + passo + ")");
    ReverterTransacao(&Conexao());
    // The date moves on after a failure too; without this a persistent error would repeat the
    // delete and its log lines in every round. The next attempt is a day later and covers the rows
    // left behind.
    fUltimaVerificacaoBufferProcessos += 1;
    if (ExcecaoFinalizaThread(e)) throw;
    return;
  }
  fUltimaVerificacaoBufferProcessos += 1;
}

// Reports the alarm through the host's callback, if there is one. Exceptions stop here, because
// this runs inside the validation transaction and a failure to notify would otherwise roll back
// the whole slice.
void TProcessarAlarme::EnviarAlarmeEmail(const TAlarme& a) {
  if (!fHost.Regras.InformarNovoAlarme) return;
  try {
    fHost.Regras.InformarNovoAlarme(a);
    // A success resets the count, so only failures in a row lead to the sender being replaced: the
    // first three are just logged and the fourth discards it.
    fErroEnvioEmail = 0;
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, "TProcessarAlarme.Execute.EnviarAlarmeEmail => ");
    // A sender that keeps refusing is replaced; the alarm itself stands.
    if (++fErroEnvioEmail > 3) {
      fErroEnvioEmail = 0;
      if (fHost.DescartarEnviadorEmail) fHost.DescartarEnviadorEmail();
    }
  }
}

// Builds one status line from a queue's counters, [X] being executing and [W] waiting. The counts
// are padded to three digits, so 7 shows as 007, while 1200 is shown in full.
std::string TProcessarAlarme::Resumo(const char* sufixo, const TDebug& d) const {
  return fmt::sprintf("%s: %.3d [X]; %.3d [W]", CompletarNome(NomeClasse() + sufixo), d.TotalExecutando.load(),
                      d.TotalEspera.load());
}
std::string TProcessarAlarme::ResumoColetor() const { return Resumo(".Coletor", FDebugColetor); }
std::string TProcessarAlarme::ResumoCumprimentos() const { return Resumo(".Cumprts.", FDebugCumprimentos); }
std::string TProcessarAlarme::ResumoPacMan() const { return Resumo(".PacMan", FDebugPacMan); }
std::string TProcessarAlarme::ResumoServidor() const { return Resumo(".Periodico", FDebugServidor); }
std::string TProcessarAlarme::ResumoReprocessamento() const { return Resumo(".Reproc.", fDebugReprocessamento); }

// Pause before the next round, decided by the position queue alone. The lock is needed because
// other threads add to that queue.
std::chrono::milliseconds TProcessarAlarme::TempoEspera() {
  // A round takes at most 1000 positions; while more wait, the next round comes at once. With the
  // pause after every round the worker could never take more than 3000 positions a second, and a
  // busier road left every alarm further behind its position.
  std::lock_guard g(scEventosServidor);
  return fFilaPeriodicos.empty() ? fHost.Espera : std::chrono::milliseconds(0);
}

// Accepts positions from other threads and keeps only those of type "P". The list stays with the
// caller, so each position is copied.
void TProcessarAlarme::GerarAlarmesPeriodico(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& lista) {
  std::lock_guard g(scEventosServidor);
  for (int32_t i = 0; i < lista.GetCount(); ++i) {
    if (lista[i]->Tipo != "P") continue;
    auto p = std::make_unique<TipoGeoReferenciamento_Intf::TPontoPeriodico>();
    p->Assign(*lista[i]);
    fFilaPeriodicos.push_back(std::move(p));
  }
  FDebugServidor.TotalEspera.store(static_cast<int>(fFilaPeriodicos.size()));
}

// The copy is made before taking the lock, which is then held just for the insertion.
void TProcessarAlarme::GerarAlarmesPacman(int32_t codigoInconformidade,
                                          const TipoGeoReferenciamento_Intf::TPontoPeriodico& p) {
  auto copia = std::make_unique<TipoGeoReferenciamento_Intf::TPontoPeriodico>();
  copia->Assign(p);
  std::lock_guard g(scEventosPacMan);
  fFilaPacman.push_back({codigoInconformidade, std::move(copia)});
  FDebugPacMan.TotalEspera.store(static_cast<int>(fFilaPacman.size()));
}

// Only the codes, the kind of delay and the time are copied, so the caller's TSetorRealizado may
// change or go away before the worker gets to the entry.
void TProcessarAlarme::GerarAlarmesCumprimento(int tipo, const TSetorRealizado& sr, TDateTime dataHora) {
  std::lock_guard g(scEventosCumprimento);
  fFilaCumprimento.push_back({sr.CodigoSetorCumprimento, sr.CodigoVeiculo, sr.CodigoDispositivo, tipo, dataHora});
  FDebugCumprimentos.TotalEspera.store(static_cast<int>(fFilaCumprimento.size()));
}

// Entry point of the engine's timers, through the callback set in the constructor. Writing the
// alarm is left to ProcessarTimers, so the database connection is used by the worker and not by
// whoever fired the timer.
void TProcessarAlarme::GerarAlarmeTimer(const ServidorDataBase_Intf::TAlarmeTimer& alarme) {
  auto copia = std::make_unique<ServidorDataBase_Intf::TAlarmeTimer>();
  copia->Assign(alarme);
  std::lock_guard g(scAlarmesTimer);
  fFilaTimers.push_back(std::move(copia));
}

// Leaves a mark for the next round. The engine is reloaded by the worker between batches, so its
// rules do not change while an alarm is being validated. The other reload methods work the same
// way, with a list of codes.
void TProcessarAlarme::RecarregarOperacoes() {
  Log().Adicionar("RecarregarOperacoes()");
  std::lock_guard g(scRegras);
  fRecarregarOperacoes = true;
}

void TProcessarAlarme::RecarregarConfigAlarmesOperacao(int32_t codigo) {
  Log().Adicionar(fmt::format("RecarregarConfigAlarmesOperacao({})", codigo));
  std::lock_guard g(scRegras);
  ListaAtualizarAlarmesOperacao.push_back(codigo);
}

void TProcessarAlarme::RecarregarCercasOperacao(int32_t codigo) {
  Log().Adicionar(fmt::format("RecarregarCercasOperacao({})", codigo));
  std::lock_guard g(scRegras);
  ListaAtualizarCercasOperacao.push_back(codigo);
}

void TProcessarAlarme::RecarregarCerca(int32_t codigo) {
  Log().Adicionar(fmt::format("RecarregarCerca({})", codigo));
  std::lock_guard g(scRegras);
  ListaAtualizarCercas.push_back(codigo);
}

void TProcessarAlarme::RecarregarSetor(int32_t codigo) {
  Log().Adicionar(fmt::format("RecarregarSetor({})", codigo));
  std::lock_guard g(scRegras);
  ListaAtualizarSetor.push_back(codigo);
}

void TProcessarAlarme::RecarregarMacroSetor(int32_t codigo) {
  Log().Adicionar(fmt::format("RecarregarMacroSetor({})", codigo));
  std::lock_guard g(scRegras);
  ListaAtualizarMacroSetor.push_back(codigo);
}

// ------------------------------------------------------------------------------------------------
// Statements

void TProcessarAlarme::PrepararComandos() {
  // Hands the current connection to the engine and the synchronizer, which write on it so that
  // their rows belong to the same transactions as the alarms. The worker's own statements are
  // prepared on first use, in Cmd.
  fRegras->DefinirConexao(&Conexao());
  fSincronizados->DefinirConexao(&Conexao());
}

// Takes the connection back from both helpers and discards the prepared statements, which are tied
// to the lost one. Cmd prepares them again on the next connection. A new statement member has to
// be added to this list, or it would go on pointing at the old transaction.
void TProcessarAlarme::AoPerderConexao() {
  fRegras->DefinirConexao(nullptr);
  fSincronizados->DefinirConexao(nullptr);
  for (auto* c :
       {&qryAlarmesVeiculo, &qryAlarmesNaoProcessados, &qryInformacoes, &qryVerificaAlarmes, &qryVerificaAlarmesSemGmt,
        &qryCarregarDadosAlarme, &cmdCriarAlarmeValido, &cmdApagarAlarmeTemp, &cmdInserirVeiculosAlarmesEventos,
        &cmdCriar_Informacoes_Dinamicas, &cmdInserirRastreamentoHistoricoAlarmes, &cmdProcessarAlarmesMotorista,
        &cmdApagarInfTemp, &cmdDeletarBufferProcessos, &cmdDeletarBufferProcessosTimeOut, &qryReprocessamento,
        &cmdApagarReprocessamento, &qryPeriodicos})
    c->reset();
}

// Returns the statement in this slot ready to be filled. The SQL text counts only on the first
// call, so a slot must be used with one text. The cursor is closed and the parameters cleared each
// time; callers rely on this to send null for whatever they do not set. Asking for a slot again
// cancels a read in progress on it, which is why nested queries use different slots.
TComando& TProcessarAlarme::Cmd(std::unique_ptr<TComando>& c, const char* sql) {
  if (!c) c = std::make_unique<TComando>(Conexao().Transacao(), sql);
  c->Fechar();
  c->LimparParametros();
  return *c;
}

// Loads in two queries what the alarm objects do not carry: the remaining columns of the temporary
// row, into fDadosTemp, and the free texts, into the alarm itself. This spares ValidarUmAlarme two
// reads per alarm. The pointers must remain valid during the call; the caller still owns the
// alarms.
void TProcessarAlarme::CarregarDadosTemp(const std::vector<TAlarme*>& alarmes) {
  if (alarmes.empty()) return;
  // The alarms are fetched by code range and not by a list of codes. For 10, 15 and 12 the query
  // asks for 10 to 15, and rows 11, 13 and 14 are skipped because they are not in porCodigo.
  int64_t menor = alarmes.front()->CodigoAlarmeVeiculo, maior = menor;
  std::unordered_map<int64_t, TAlarme*> porCodigo;
  for (auto* a : alarmes) {
    menor = std::min<int64_t>(menor, a->CodigoAlarmeVeiculo);
    maior = std::max<int64_t>(maior, a->CodigoAlarmeVeiculo);
    porCodigo[a->CodigoAlarmeVeiculo] = a;
  }
  auto& q = Cmd(qryCarregarDadosAlarme,
                "SELECT CODIGO, STATUS, VELOCIDADE, SINALGPS, DIRECAO, MENSAGEM, ORIGEM, CODIGOEVENTOVEICULO FROM "
                "VEICULOS_ALARMES_TEMP WHERE CODIGO BETWEEN :MENOR AND :MAIOR");
  q.SetInt64("MENOR", menor);
  q.SetInt64("MAIOR", maior);
  q.Executar();
  while (q.Proximo()) {
    const int64_t codigo = q.Campo("CODIGO").AsInt64();
    if (!porCodigo.count(codigo)) continue;
    TDadosTemp d;
    d.Status = q.Campo("STATUS").AsString();
    d.Velocidade = q.Campo("VELOCIDADE").AsInteger();
    d.SinalGps = q.Campo("SINALGPS").AsInteger();
    d.Direcao = q.Campo("DIRECAO").AsInteger();
    // Null is kept apart from empty text, since ValidarUmAlarme acts only on a message that
    // exists. The event code below gets the same treatment.
    d.TemMensagem = !q.Campo("MENSAGEM").IsNull();
    d.Mensagem = q.Campo("MENSAGEM").AsString();
    d.Origem = q.Campo("ORIGEM").AsString();
    d.TemEvento = !q.Campo("CODIGOEVENTOVEICULO").IsNull();
    d.CodigoEvento = q.Campo("CODIGOEVENTOVEICULO").AsInt64();
    fDadosTemp[codigo] = std::move(d);
  }
  auto& i = Cmd(qryInformacoes,
                "SELECT CODIGO_VEIC_ALARMES_TEMP, INFORMACAO FROM VEICULOS_ALARMES_TEMP_INF WHERE "
                "CODIGO_VEIC_ALARMES_TEMP BETWEEN :MENOR AND :MAIOR");
  i.SetInt64("MENOR", menor);
  i.SetInt64("MAIOR", maior);
  i.Executar();
  while (i.Proximo()) {
    const auto it = porCodigo.find(i.Campo("CODIGO_VEIC_ALARMES_TEMP").AsInt64());
    if (it == porCodigo.end()) continue;
    it->second->GetInformacoes_Dinamicas().Add(i.Campo("INFORMACAO").AsString());
    // Lets ApagarTemp skip the delete on the text table for alarms that have no texts there.
    fDadosTemp[it->first].TemTextos = true;
  }
}

// Hands out alarm codes from blocks of 100, so the generator is called once per 100 alarms. Its
// answer is taken as the last code of the block: 500 gives 401 to 500. Codes used in a transaction
// that rolls back are not handed out again, so the numbering may have gaps.
int64_t TProcessarAlarme::ProximoCodigoAlarme() {
  constexpr int kReserva = 100;
  if (fProximoCodigo > fUltimoCodigo) {
    fUltimoCodigo = Banco().ProximoValorGerador(Conexao().Transacao(), "GEN_VEICULOS_ALARMES", kReserva);
    fProximoCodigo = fUltimoCodigo - kReserva + 1;
  }
  return fProximoCodigo++;
}

// ------------------------------------------------------------------------------------------------
// The round

void TProcessarAlarme::Ciclo() {
  // One round of the worker. The order matters: engine, waiting start alarms, leftovers, reloads,
  // requests, new alarms, validation, rule queues, and the sending after all of them have added to
  // fEnviar.
  fRodadas.fetch_add(1);
  const TDateTime agora = plataforma::Agora();
  // Engine start.
  if (fRegras->DeveInicializar()) {
    LogPrincipal().InicioProcedimento("Recarregando Operacoes");
    try {
      fRegras->Inicializar();
      fMotorPronto.store(true);
    } catch (const std::exception& e) {
      ++fFalhasInicializacao;
      LogPrincipal().AdicionarErroCritico(&e, "Inicializando RegrasAlarmes Alarmes");
    }
    LogPrincipal().TerminoProcedimento();
    // A failed start ends the round only while the engine has never been ready. If it was ready
    // before, the round goes on and the failure is just counted and logged.
    if (!fMotorPronto.load()) return;  // no rule model: nothing can be validated yet
  }
  // Start alarms waiting for their end (rebuilt at the first round, cleaned daily).
  fSincronizados->VerificarLimpezaConcatenado(agora);
  // Leftovers of the temporary table (at start, and after a failed batch).
  if (fDrenar) {
    Log().Adicionar("Verificando Veículo em Alarmes Temp");
    RecriarListaAlarmeTemp();
    // Each read brings up to 1000 rows, so the mark stays set while a read finds some and is
    // cleared by one that finds none. Rows handled in between are already gone from the table and
    // do not come back.
    fDrenar = !ListaAlarme.empty();
  }
  // Reloads.
  {
    // Held during the reloads themselves, so a thread that asks for another one waits until these
    // finish. The lists are cleared only after the reloads: if one of them throws, the requests
    // remain for a later round.
    std::lock_guard g(scRegras);
    for (int32_t c : ListaAtualizarAlarmesOperacao) fRegras->RecarregarConfigAlarmesOperacao(c);
    for (int32_t c : ListaAtualizarCercasOperacao) fRegras->RecarregarCercasOperacao(c);
    for (int32_t c : ListaAtualizarCercas) fRegras->RecarregarCerca(c);
    for (int32_t c : ListaAtualizarSetor) fRegras->RecarregarSetor(c);
    for (int32_t c : ListaAtualizarMacroSetor) fRegras->RecarregarMacroSetor(c);
    ListaAtualizarAlarmesOperacao.clear();
    ListaAtualizarCercasOperacao.clear();
    ListaAtualizarCercas.clear();
    ListaAtualizarSetor.clear();
    ListaAtualizarMacroSetor.clear();
    if (fRecarregarOperacoes) {
      Log().Adicionar("Recarregando Operações");
      fRegras->RecarregarOperacoes();
      fRecarregarOperacoes = false;
    }
  }
  // Reprocessing requests; three empty checks in a row also load new alarms without a request
  // (a lost "NovosAlarmes" only delays alarms).
  if (agora > fTempoMaximoExcedido && ListaAlarme.empty()) Reprocessar();
  if (TokenParada().stop_requested()) return;
  // New alarms are loaded only when the earlier ones have all moved to fTrabalho.
  if (ListaAlarme.empty() && (fBuscarAlarme.load() || fTotalSemReprocessamento >= 3)) {
    Log().Adicionar(
        fmt::format("[Alarmes] ProcessaralarmesNovos por solicitação: {}", fBuscarAlarme.load() ? "True" : "False"));
    // Cleared before the load: a request that arrives while the procedure runs sets it again and
    // is served later, instead of being erased.
    fBuscarAlarme.store(false);
    ProcessarAlarmesNovos();
    // A large total suggests that more is waiting, so another load is asked for without a new
    // notice: 101 processed events ask for it, 100 do not.
    if (fTotalAlarmesProcessados > 100) fBuscarAlarme.store(true);
    fTotalSemReprocessamento = 0;
  }
  // Work left over from earlier stays at the front, and the list only fills the remaining room, so
  // the order of arrival is kept.
  while (!TokenParada().stop_requested() && fTrabalho.size() < kMaxTrabalho && !ListaAlarme.empty()) {
    fTrabalho.push_back(std::move(ListaAlarme.front()));
    ListaAlarme.pop_front();
  }
  fPendentes.store(ListaAlarme.size());
  TotalEspera.store(static_cast<int>(ListaAlarme.size()));
  TotalExecutando.store(static_cast<int>(fTrabalho.size()));
  if (!fTrabalho.empty()) ValidarAlarmes();
  // On a stop, alarms not yet validated remain in the temporary table, from which the next start
  // reads them.
  if (TokenParada().stop_requested()) return;
  ProcessarFilas();
  ProcessarDeslocamento();
  if (TokenParada().stop_requested()) return;
  VerificarTimeoutBuffer(plataforma::Agora());
  ProcessarColetor();
  ProcessarTimers();
  if (fEnviar.GetCount() > 0) EnviarListaProcessada();
  // VerificarTimeoutBuffer commits with its transaction kept open; this closes it, so that none
  // stays open during the pause between rounds.
  if (Conexao().Ativa()) Conexao().Commit();
}

// Runs the driver procedure when its interval has passed, in a transaction of its own that is
// committed before the new alarms are read. If it fails, the caller rolls back and sets the next
// time, otherwise it would be tried again at every load.
void TProcessarAlarme::ProcessarAlarmesMotoristas() {
  const TDateTime agora = plataforma::Agora();
  if (agora <= fTimer_Proc_Alarmes_Mot) return;
  Conexao().Iniciar();
  auto& c = Cmd(cmdProcessarAlarmesMotorista, "EXECUTE PROCEDURE PROCESSAR_ALARMES_MOTORISTA (:TIMEOUT)");
  c.SetInteger("TIMEOUT", fHost.Qtde_Dias_Alarmes_Sem_Motorista);
  c.Executar();
  // The interval falls back to one minute (1.0 / 1440 of a day) when the setting cannot be read as
  // hh:nn:ss.
  fTimer_Proc_Alarmes_Mot = agora + Intervalo(fHost.Timer_Proc_Alarmes_Motorista, 1.0 / 1440);
  Conexao().Commit();
}

// Runs the procedure that turns new events into pending alarms and puts the result in ListaAlarme.
// The alarms are collected in a local list until the commit, so after a failure the pending list
// holds none whose temporary row was rolled back.
void TProcessarAlarme::ProcessarAlarmesNovos() {
  std::string passo = "Autorizado AlarmesProcessadosNovo";
  Log().InicioProcedimento("ProcessarAlarmesNovos");
  try {
    passo = "Processar Alarmes Motoristas";
    try {
      ProcessarAlarmesMotoristas();
    } catch (const std::exception& e) {
      // The driver fill-in is a side road: its failure must not hold back the new alarms.
      Log().AdicionarErroCritico(&e, "ProcessarAlarmesNovos." + passo);
      ReverterTransacao(&Conexao());
      fTimer_Proc_Alarmes_Mot = plataforma::Agora() + Intervalo(fHost.Timer_Proc_Alarmes_Motorista, 1.0 / 1440);
    }
    passo = "qryAlarmesVeiculo.Open";
    Conexao().Iniciar();
    auto& q = Cmd(qryAlarmesVeiculo, kAlarmesNovos);
    q.Executar();
    std::vector<std::unique_ptr<TAlarme>> novos;
    int linhas = 0;
    while (q.Proximo()) {
      ++linhas;
      // A row without an alarm code is not an alarm: it carries the procedure's total, which Ciclo
      // uses to decide whether to load again.
      if (q.Campo("CODIGOALARMEVEICULO").IsNull()) {
        fTotalAlarmesProcessados = q.Campo("TOTAL_PROCESSADOS").AsInteger();
        continue;
      }
      auto a = std::make_unique<TAlarme>();
      a->CodigoAlarmeVeiculo = q.Campo("CODIGOALARMEVEICULO").AsInt64();
      a->CodigoAlarmeEvento = q.Campo("CODIGOALARMEEVENTO").AsInteger();
      a->CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
      a->CodigoEmpresa = q.Campo("CODIGOEMPRESA").AsInteger();
      a->CodigoSetorCumprimento = q.Campo("CODIGOSETORCUMPRIMENTO").AsInteger();
      a->CodigoOperacao = q.Campo("CODIGOOPERACAO").AsInteger();
      a->Prioridade = q.Campo("PRIORIDADE").AsInteger();
      a->DataHora = q.Campo("DATAHORA").AsDateTime();
      a->DataHoraGMT = q.Campo("DATAHORA_GMT").AsDateTime();
      a->DataHora_Original = q.Campo("DATAHORA_ORIGINAL").AsDateTime();
      a->Latitude = q.Campo("LATITUDE").AsInteger();
      a->Longitude = q.Campo("LONGITUDE").AsInteger();
      a->Motorista = q.Campo("MOTORISTA").AsString();
      a->Hodometro = q.Campo("HODOMETRO").AsInteger();
      a->HodometroSobra = q.Campo("HODOMETRO_SOBRA").AsInteger();
      a->Horimetro = q.Campo("HORIMETRO").AsInteger();
      a->IdentificadorEvento = q.Campo("IDENTIFICADOR_EVENTO").AsString();
      a->SincronizadorEvento = q.Campo("SINCRONIZADOR_EVENTO").AsInteger();
      a->Placa = q.Campo("PLACA").AsString();
      a->DescricaoAlarme = q.Campo("DESCRICAOALARME").AsString();
      a->Operacao = q.Campo("OPERACAO").AsString();
      a->CodigoDispositivo = q.Campo("CODIGOAVL").AsInteger();
      a->NivelAcesso = q.Campo("NIVEL_USUARIO").AsInteger();
      a->Identificador = q.Campo("IDENTIFICADOR").AsString();
      a->TipoDispositivo = q.Campo("TIPO_DISPOSITIVO").AsString();
      a->IdentificadorEventoConcatenado = q.Campo("EVENTO_CONCATENADO").AsString();
      a->DescricaoOperador = q.Campo("DESCRICAO_USUARIO").AsString();
      a->AlarmePanico = q.Campo("ALARME_PANICO").AsString() == "T";
      a->TratamentoAutomatico = q.Campo("TRATAMENTO_AUTOMATICO").AsString() == "T";
      a->OrigemEvento = q.Campo("ORIGEM_REGRA").AsString();
      novos.push_back(std::move(a));
    }
    {
      // Plain pointers are enough here. The alarms are allocated one by one, so they do not move
      // when their owners pass to ListaAlarme later.
      std::vector<TAlarme*> ptrs;
      for (auto& a : novos) ptrs.push_back(a.get());
      CarregarDadosTemp(ptrs);
    }
    for (auto& a : novos) {
      Log().Adicionar(fmt::format("Alarme Encontrado: Veículo[{}] TipoDispositivo[{}] CodigoOperacao[{}] Evento[{}] "
                                  "DataHora[{}] DataHoraGMT[{}] Concatenado[{}] Sincronizador[{}]",
                                  a->CodigoVeiculo, a->TipoDispositivo, a->CodigoOperacao, a->IdentificadorEvento,
                                  DataHoraStr(a->DataHora), DataHoraStr(a->DataHoraGMT),
                                  a->IdentificadorEventoConcatenado, a->SincronizadorEvento),
                      true, {}, stWarning);
    }
    passo = "Comitando Transação";
    // The events are marked processed and their pending rows exist once this commits; only then
    // do they join the pending list.
    Conexao().Commit();
    for (auto& a : novos) ListaAlarme.push_back(std::move(a));
    Log().Adicionar(
        fmt::format("Total de Registros [{}] - Total carregado pela procedure [{}]", ListaAlarme.size(), linhas), true,
        {}, stWarning);
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, "ProcessarAlarmesNovos." + passo);
    ReverterTransacao(&Conexao());
    if (ExcecaoFinalizaThread(e)) {
      Log().TerminoProcedimento();
      throw;
    }
  }
  Log().TerminoProcedimento();
}

// Rebuilds the pending list from VEICULOS_ALARMES_TEMP, up to 1000 rows. Clearing the list loses
// nothing, since an alarm that was waiting in it still has its row, which is deleted only when the
// alarm is handled.
void TProcessarAlarme::RecriarListaAlarmeTemp() {
  Log().InicioProcedimento("RecriarListaAlarmeTemp");
  ListaAlarme.clear();
  // Alarms still in fTrabalho need their entries, so the extra data is thrown away only when there
  // are none.
  if (fTrabalho.empty()) fDadosTemp.clear();
  try {
    Conexao().Iniciar();
    auto& q = Cmd(qryAlarmesNaoProcessados, kAlarmesNaoProcessados);
    q.Executar();
    Log().Adicionar("Adicionando Alarmes Encontrados");
    std::vector<std::unique_ptr<TAlarme>> lidos;
    while (q.Proximo()) {
      auto a = std::make_unique<TAlarme>();
      a->CodigoAlarmeVeiculo = q.Campo("CODIGO").AsInt64();
      a->CodigoAlarmeEvento = q.Campo("CODIGOALARMEEVENTO").AsInteger();
      a->CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
      a->CodigoDispositivo = q.Campo("CODIGODISPOSITIVO").AsInteger();
      a->CodigoOperacao = q.Campo("CODIGO_OPERACAO").AsInteger();
      a->CodigoSetorCumprimento = q.Campo("CODIGOSETORCUMPRIMENTO").AsInteger();
      a->CodigoEmpresa = q.Campo("CODIGOEMPRESA").AsInteger();
      a->Prioridade = q.Campo("PRIORIDADE").AsInteger();
      a->NivelAcesso = q.Campo("NIVEL_ACESSO").AsInteger();
      a->Latitude = q.Campo("LATITUDE").AsInteger();
      a->Longitude = q.Campo("LONGITUDE").AsInteger();
      a->DataHora = q.Campo("DATAHORA_ALARME").AsDateTime();
      a->DataHoraGMT = q.Campo("DATAHORA_GMT").AsDateTime();
      a->DataHora_Original = q.Campo("DATAHORA_ORIGINAL").AsDateTime();
      a->Identificador = q.Campo("IDENTIFICADOR").AsString();
      a->Placa = q.Campo("PLACA").AsString();
      a->DescricaoAlarme = q.Campo("DESCRICAOALARME").AsString();
      a->Operacao = q.Campo("OPERACAO").AsString();
      a->Motorista = q.Campo("MOTORISTA").AsString();
      a->Hodometro = q.Campo("HODOMETRO").AsInteger();
      a->HodometroSobra = q.Campo("HODOMETRO_SOBRA").AsInteger();
      a->Horimetro = q.Campo("HORIMETRO").AsInteger();
      a->SincronizadorEvento = q.Campo("SINCRONIZADOR_EVENTO").AsInteger();
      a->IdentificadorEvento = q.Campo("IDENTIFICADOR_DE").AsString();
      a->TipoDispositivo = q.Campo("TIPO_DISPOSITIVO").AsString();
      a->IdentificadorEventoConcatenado = q.Campo("EVENTO_CONCATENADO").AsString();
      a->DescricaoOperador = q.Campo("DESCRICAO_USUARIO").AsString();
      a->AlarmePanico = q.Campo("ALARME_PANICO").AsString() == "T";
      // Converts the configured origin into the one-letter form this field holds: "EVT" becomes
      // "S" and other values become "D".
      a->OrigemEvento = q.Campo("ORIGEM_EVENTO").AsString() == "EVT" ? "S" : "D";
      lidos.push_back(std::move(a));
    }
    {
      std::vector<TAlarme*> ptrs;
      for (auto& a : lidos) ptrs.push_back(a.get());
      CarregarDadosTemp(ptrs);
    }
    for (auto& a : lidos) ListaAlarme.push_back(std::move(a));
    Conexao().Commit();
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, "RecriarListaAlarmeTemp");
    ReverterTransacao(&Conexao());
    if (ExcecaoFinalizaThread(e)) {
      Log().TerminoProcedimento();
      throw;
    }
  }
  fPendentes.store(ListaAlarme.size());
  Log().Adicionar(fmt::format("Lista AlarmesTemp: {} Encontrados", ListaAlarme.size()), true, {}, stWarning);
  Log().TerminoProcedimento();
}

// Handles the requests in REPROCESSAR_ALARMES: deletes them, reads the positions of each period
// again when periodic rules apply, and makes the next steps search for new alarms and rebuild the
// pending list. With no requests it only counts an empty check, and three of those make Ciclo load
// alarms anyway.
void TProcessarAlarme::Reprocessar() {
  std::string passo = "Abrir Transação";
  Log().InicioProcedimento("Inicio Reprocessamento");
  try {
    Conexao().Iniciar();
    fDebugReprocessamento.TotalEspera.store(1);
    fDebugReprocessamento.TotalExecutando.store(0);
    passo = "[Reprocessamento] Verificar DB";
    struct TPedido {
      int32_t Veiculo;
      TDateTime Ini, Fim;
    };
    // The requests are read to the end before any is handled, so the loop does not delete from the
    // table it is still reading.
    std::vector<TPedido> pedidos;
    auto& q = Cmd(qryReprocessamento,
                  "SELECT CODIGOVEICULO, DATAHORA_INI, DATAHORA_FIM FROM REPROCESSAR_ALARMES ORDER BY DATAHORA_INI");
    q.Executar();
    while (q.Proximo())
      pedidos.push_back({q.Campo("CODIGOVEICULO").AsInteger(), q.Campo("DATAHORA_INI").AsDateTime(),
                         q.Campo("DATAHORA_FIM").AsDateTime()});
    if (pedidos.empty()) {
      Log().Adicionar(fmt::format("[Reprocessamento] Nenhum agendado [{}]", fTotalSemReprocessamento));
      ++fTotalSemReprocessamento;
      Conexao().Commit();
    } else {
      Log().Adicionar(fmt::format("[Reprocessamento] {} Agendamentos realizados", pedidos.size()));
      fDebugReprocessamento.TotalExecutando.store(static_cast<int>(pedidos.size()));
      fDebugReprocessamento.TotalEspera.store(static_cast<int>(pedidos.size()));
      // Positions are read again only when the host allows it and a periodic rule exists;
      // otherwise the requests are just deleted and reported.
      const bool periodicos = fHost.ReprocessarAlarmesPeriodicos && fRegras->ExisteRegrasPeriodico();
      regras::TListaMenorData menores;
      ServidorDataBase_Intf::ListaInteiro veiculos;
      // Each request is handled once: it leaves the table in the transaction that handles it.
      auto& apagar = Cmd(cmdApagarReprocessamento,
                         "DELETE FROM REPROCESSAR_ALARMES WHERE CODIGOVEICULO = :V AND DATAHORA_INI = :I AND "
                         "DATAHORA_FIM = :F");
      std::vector<std::unique_ptr<TipoGeoReferenciamento_Intf::TPontoPeriodico>> posicoes;
      for (const auto& p : pedidos) {
        veiculos.Add(p.Veiculo);
        // The delete statement is kept through the whole loop and only its parameters are renewed.
        // The position query has another slot, so preparing it leaves this one untouched.
        apagar.LimparParametros();
        apagar.SetInteger("V", p.Veiculo);
        apagar.SetDateTime("I", p.Ini);
        apagar.SetDateTime("F", p.Fim);
        apagar.Executar();
        fDebugReprocessamento.TotalExecutando.fetch_sub(1);
        if (!periodicos) continue;
        menores.AdicionarValor(p.Veiculo, p.Ini);
        passo = "[Reprocessamento] Buscando periódicos";
        auto& per = Cmd(qryPeriodicos,
                        "SELECT CODIGODISPOSITIVO, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE FROM "
                        "RASTREAMENTO_PERIODICO WHERE CODIGOVEICULO = :VEICULO AND DATAHORA_GMT BETWEEN :DATAHORA_INI "
                        "AND :DATAHORA_FIM ORDER BY DATAHORA_GMT");
        per.SetInteger("VEICULO", p.Veiculo);
        per.SetDateTime("DATAHORA_INI", p.Ini);
        per.SetDateTime("DATAHORA_FIM", p.Fim);
        per.Executar();
        size_t n = 0;
        while (per.Proximo()) {
          auto pp = std::make_unique<TipoGeoReferenciamento_Intf::TPontoPeriodico>();
          pp->CodigoVeiculo = p.Veiculo;
          pp->CodigoAVL = per.Campo("CODIGODISPOSITIVO").AsInteger();
          pp->DataHora = per.Campo("DATAHORA").AsDateTime();
          pp->DataHoraGMT = per.Campo("DATAHORA_GMT").AsDateTime();
          pp->Latitude = per.Campo("LATITUDE").AsInteger();
          pp->Longitude = per.Campo("LONGITUDE").AsInteger();
          pp->Velocidade = per.Campo("VELOCIDADE").AsInteger();
          // Set by hand because these positions go straight to the queue, without the type test in
          // GerarAlarmesPeriodico.
          pp->Tipo = "P";
          posicoes.push_back(std::move(pp));
          ++n;
        }
        Log().Adicionar(n ? fmt::format("[Reprocessamento] Encontrados {} periódicos para o veículo [{}]", n, p.Veiculo)
                          : fmt::format("[Reprocessamento] Não existem periódicos no período GMT [{} » {}] para o "
                                        "veículo [{}]",
                                        DataHoraStr(p.Ini), DataHoraStr(p.Fim), p.Veiculo));
      }
      for (const auto& [veiculo, data] : menores.Itens()) fRegras->AtualizarOcorrenciaReprocessamento(veiculo, data);
      passo = "[Reprocessamento] Commit";
      Conexao().Commit();
      {
        // Queued only after the commit. Had the transaction failed, the requests would still be in
        // the table, and their positions would be queued again on the next attempt.
        std::lock_guard g(scEventosServidor);
        for (auto& p : posicoes) fFilaPeriodicos.push_back(std::move(p));
      }
      passo = "[Reprocessamento] Informar Web";
      try {
        // Has its own handler: the requests are already committed, so a failure to tell the other
        // side must not skip the steps that follow.
        fHost.InformarReprocessamento(veiculos);
      } catch (const std::exception& e) {
        Log().AdicionarErroCritico(&e, "Reprocessar Alarmes -> " + passo);
      }
      fBuscarAlarme.store(true);
      fTotalSemReprocessamento = 0;
      // Drops the total of an earlier load, which could otherwise make Ciclo ask for one load more
      // than needed.
      fTotalAlarmesProcessados = 0;
      passo = "[Reprocessamento] Montando lista de Eventos Concatenados";
      // A new transaction, since the previous one is committed. The waiting start alarms are read
      // again from the control table, so that memory and table agree after the reprocessing.
      Conexao().Iniciar();
      fSincronizados->LimparListaEspera();
      fSincronizados->MontarListaEspera();
      Conexao().Commit();
      fDrenar = true;  // the pending list is read again from the temporary table
    }
    // Fewer than 50 requests put off the next check by the configured minutes: 5 becomes 5 / 1440
    // of a day. With 50 or more the time is left as it is, already past, and the table is checked
    // again as soon as the pending list is empty. A failure also leaves it unchanged.
    if (pedidos.size() < 50)
      fTempoMaximoExcedido = plataforma::Agora() + std::max(fHost.TempoMaximoEsperaAlarme(), 0) / 1440.0;
    fDebugReprocessamento.TotalExecutando.store(0);
    fDebugReprocessamento.TotalEspera.store(0);
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, "Reprocessar Alarmes -> " + passo);
    ReverterTransacao(&Conexao());
    if (ExcecaoFinalizaThread(e)) {
      Log().TerminoProcedimento();
      throw;
    }
  }
  Log().TerminoProcedimento();
}

// ------------------------------------------------------------------------------------------------
// Validation and insert

uint64_t TProcessarAlarme::ApagarTemp(int64_t codigoTemp, bool comTextos) {
  auto& c = Cmd(cmdApagarAlarmeTemp, "DELETE FROM VEICULOS_ALARMES_TEMP WHERE CODIGO = :CODIGOALARMEVEICULO");
  c.SetInt64("CODIGOALARMEVEICULO", codigoTemp);
  c.Executar();
  const uint64_t apagadas = c.LinhasAfetadas();
  if (!comTextos) return apagadas;
  auto& i = Cmd(cmdApagarInfTemp,
                "DELETE FROM VEICULOS_ALARMES_TEMP_INF WHERE CODIGO_VEIC_ALARMES_TEMP = :CODIGOALARMEVEICULO");
  i.SetInt64("CODIGOALARMEVEICULO", codigoTemp);
  i.Executar();
  return apagadas;
}

// Writes one alarm into VEICULOS_ALARMES, for pending alarms and, with timer set, for those of the
// rules' timers. The two differ in which columns are filled; what is not set goes in as null. The
// caller owns the transaction.
void TProcessarAlarme::InserirAlarme(TAlarme& a, const std::string& status, int32_t velocidade, int32_t sinalGps,
                                     int32_t direcao, bool timer, int regraOrigem) {
  const int64_t codigo = ProximoCodigoAlarme();
  // Replaces the temporary code by the final one. A caller that still needs the temporary code
  // must save it first, as ValidarUmAlarme does.
  a.CodigoAlarmeVeiculo = codigo;
  auto& c = Cmd(cmdCriarAlarmeValido, kCriarAlarmeValido);
  c.SetInt64("CODIGO", codigo);
  c.SetInteger("CODIGOVEICULO", a.CodigoVeiculo);
  c.SetInteger("CODIGODISPOSITIVO", a.CodigoDispositivo);
  c.SetInteger("CODIGOALARMEEVENTO", a.CodigoAlarmeEvento);
  c.SetInteger("CODIGO_OPERACAO", a.CodigoOperacao);
  c.SetString("IDENTIFICADOR_DE", a.IdentificadorEvento);
  c.SetInteger("CODIGOEMPRESA", a.CodigoEmpresa);
  c.SetDateTime("DATAHORA", a.DataHora);
  // Timer alarms are stored without a GMT time, and so is a pending alarm whose GMT time is zero.
  // The duplicate check has a separate query for rows like these.
  if (!timer && a.DataHoraGMT != 0) c.SetDateTime("DATAHORA_GMT", a.DataHoraGMT);
  if (timer && !a.Observacao.empty()) c.SetString("OBSERVACAO", a.Observacao);
  c.SetString("STATUS", status);
  c.SetInteger("LATITUDE", a.Latitude);
  c.SetInteger("LONGITUDE", a.Longitude);
  c.SetInteger("VELOCIDADE", velocidade);
  if (!timer) {
    c.SetInteger("SINALGPS", sinalGps);
    c.SetInteger("DIRECAO", direcao);
    c.SetString("UF", "");
  } else if (!a.CodigoOS.empty()) {
    char* fim = nullptr;
    const long os = std::strtol(a.CodigoOS.c_str(), &fim, 10);
    // Accepted only when the whole text is a number: "1234" is stored, while "1234A" leaves the
    // column null.
    if (*fim == '\0') c.SetInteger("CODIGO_OS", static_cast<int32_t>(os));
  }
  c.SetInteger("REGRA_ORIGEM", regraOrigem);
  if (timer && a.CodigoInconformPacMan > 0) c.SetInteger("CODIGOINCONFORMPACMAN", a.CodigoInconformPacMan);
  if (a.CodigoSetorCumprimento > 0) {
    c.SetInteger("CODIGOSETORCUMPRIMENTO", a.CodigoSetorCumprimento);
    if (timer) c.SetInteger("TIPOATRASO", a.TipoAtraso);
  }
  if (!a.Motorista.empty()) c.SetString("MOTORISTA", a.Motorista);
  // For a pending alarm zero is stored as a value; for a timer alarm zero means there is no
  // reading, and the column stays null. The next two columns follow the same rule.
  if (!timer || a.Hodometro > 0) c.SetInteger("HODOMETRO", a.Hodometro);
  if (!timer || a.HodometroSobra > 0) c.SetInteger("HODOMETRO_SOBRA", a.HodometroSobra);
  if (!timer || a.Horimetro > 0) c.SetInteger("HORIMETRO", a.Horimetro);
  c.SetInteger("SINCRONIZADOR_EVENTO", a.SincronizadorEvento);
  c.SetString("EVENTO_SINCRONIZADO", a.SincronizadorEvento > 0 ? "T" : "F");
  if (a.DataHora_Original != 0) c.SetDateTime("DATAHORA_ORIGINAL", a.DataHora_Original);
  c.SetString("ALARME_PANICO", a.AlarmePanico ? "T" : "F");
  if (!timer && a.CodigoReferencia > 0) c.SetInteger("CODIGOREFERENCIA", a.CodigoReferencia);
  c.Executar();
  fInseridos.fetch_add(1);
}

// Handles one pending alarm inside the batch's transaction; true when it is kept for sending.
bool TProcessarAlarme::ValidarUmAlarme(std::unique_ptr<TAlarme>& ptr) {
  // Takes the alarm through duplicate check, rules, removal of the temporary row, insert or
  // pairing, and the linked rows. Whatever the outcome, the temporary row is gone by the end, so
  // an alarm is not examined again once the transaction commits. Exceptions go to ValidarAlarmes,
  // which rolls back.
  TAlarme& a = *ptr;
  // Saved now because both InserirAlarme and a successful pairing change the alarm's code, while
  // the temporary row and fDadosTemp are still found by the old one.
  const int64_t temp = a.CodigoAlarmeVeiculo;
  Log().InicioProcedimento(
      fmt::format("Validando AlarmeTemp({}) CodigoVeiculo({}) CodigoDispositivo({}) DataHoraGMT({}) "
                  "Evento({}) SetorCump({})",
                  temp, a.CodigoVeiculo, a.CodigoDispositivo, DataHoraStr(a.DataHoraGMT), a.CodigoAlarmeEvento,
                  a.CodigoSetorCumprimento));
  bool manter = false;
  bool apagado = false;
  // Because this runs in the batch's own transaction, it also sees the alarms inserted earlier in
  // the same slice. Two equal pending alarms therefore give one stored alarm.
  auto& dup = a.DataHoraGMT != 0 ? Cmd(qryVerificaAlarmes, kVerificaAlarmes)
                                 : Cmd(qryVerificaAlarmesSemGmt, kVerificaAlarmesSemGmt);
  dup.SetInteger("CODIGOVEICULO", a.CodigoVeiculo);
  dup.SetInteger("CODIGODISPOSITIVO", a.CodigoDispositivo);
  if (a.DataHoraGMT != 0)
    dup.SetDateTime("DATAHORA_GMT", a.DataHoraGMT);
  else
    dup.SetDateTime("DATAHORA", a.DataHora);
  dup.SetInteger("CODIGOALARME", a.CodigoAlarmeEvento);
  // Without a compliance row the parameter stays null, which turns that condition of the query off
  // and compares the alarm by vehicle, unit, time and event alone.
  if (a.CodigoSetorCumprimento > 0) dup.SetInteger("CODIGOSETORCUMPRIMENTO", a.CodigoSetorCumprimento);
  dup.Executar();
  const bool existe = dup.Proximo();
  // The cursor is closed before the writes that follow; one row was enough to decide.
  dup.Fechar();
  if (existe) {
    Log().Adicionar("Remover alarme da lista processada");
  } else {
    // Coordinates are stored as integers in millionths of a degree, so -23550520 is passed to the
    // rules as -23.55052.
    const auto v = fRegras->ValidarAlarme(a.CodigoOperacao, a.CodigoVeiculo, a.CodigoAlarmeEvento,
                                          a.Latitude / 1000000.0, a.Longitude / 1000000.0, a.DataHora);
    if (!v.Valido) {
      Log().Adicionar("ValidarAlarme = False");
      // The rules refused this alarm, but if it is an end event its start must still be closed, or
      // it would go on waiting. The result is not needed, because nothing is stored or sent for
      // the alarm itself.
      fSincronizados->VerificaEventoConcatenado(a);
    } else {
      // The pending row leaves first: when it is already gone someone else handled it.
      const auto dadosIt = fDadosTemp.find(temp);
      const TDadosTemp dados = dadosIt == fDadosTemp.end() ? TDadosTemp{} : dadosIt->second;
      // Set before the delete, so the block near the end does not repeat it even when no row was
      // found.
      apagado = true;
      // With no entry in fDadosTemp it is unknown whether texts exist, so their delete is run as
      // well.
      if (ApagarTemp(temp, dadosIt == fDadosTemp.end() || dados.TemTextos) == 0) {
        // Without the row there is nothing to write, and an alarm sent with no row behind it
        // would point the operators at nothing.
        Log().Adicionar(fmt::format("Não existe VeiculosAlarmesTemp: {}", temp));
        fSincronizados->VerificaEventoConcatenado(a);
      } else {
        // A row without a status is stored as "P".
        const std::string status = dados.Status.empty() ? "P" : dados.Status;
        const int32_t velocidade = dados.Velocidade;
        const int32_t sinal = dados.SinalGps;
        const int32_t direcao = dados.Direcao;
        const bool mensagem = dados.TemMensagem;
        const std::string& textoMensagem = dados.Mensagem;
        const std::string& origem = dados.Origem;
        const bool evento = dados.TemEvento;
        const int64_t codigoEvento = dados.CodigoEvento;
        if (v.CodigoReferencia > 0) a.CodigoReferencia = v.CodigoReferencia;
        a.RegraOrigem = v.RegraOrigem;
        bool prosseguir = true;
        // A synchronizer without a concatenated event marks the end of a pair; a start names its
        // end event. Both give the same key: if start A names B, with synchronizer 7, vehicle 10,
        // type T and operation 3, the key is "10-T-3-B-7", and the end event B, which names none,
        // builds the same one from its own identifier.
        if (a.SincronizadorEvento != 0 && a.IdentificadorEventoConcatenado.empty()) {
          Log().Adicionar("Não criar alarme novo - Evento FIM");
          // On success no new alarm is created and the end alarm takes the code of its start, so
          // the links and texts written below are attached to the start's row.
          prosseguir = fSincronizados->VerificaEventoConcatenado(a);
        } else {
          Log().Adicionar(
              fmt::format("Inserindo -> Veiculo[{}] TipoDispositivo[{}] Operacao[{}] SincronizadorEvento[{}] "
                          "EventoConcatenado[{}] Evento[{}]",
                          a.CodigoVeiculo, a.TipoDispositivo, a.CodigoOperacao, a.SincronizadorEvento,
                          a.IdentificadorEventoConcatenado, a.IdentificadorEvento));
          InserirAlarme(a, status, velocidade, sinal, direcao, false, v.RegraOrigem);
          // Inserted first: the waiting list must hold the final code, which is the one that the
          // end event will later update.
          if (a.SincronizadorEvento > 0)
            fSincronizados->AdicionarEventoListaEsperaConcatenado(a, false);
          else
            Log().Adicionar("Alarme não sincronizado/concatenado");
        }
        // Reached only by an end event without a waiting start. Its temporary row is already
        // deleted, so it leaves nothing but this log line and is not sent.
        if (!prosseguir) {
          Log().Adicionar(fmt::format(
              "* * * * * Não encontrou alarme início -> Veículo[{}]; TipoDispositivo[{}] "
              "AlarmeEvento[{}]; IdentificadorEvento[{}]; Sincronizador[{}]",
              a.CodigoVeiculo, a.TipoDispositivo, a.CodigoAlarmeEvento, a.IdentificadorEvento, a.SincronizadorEvento));
        } else {
          EnviarAlarmeEmail(a);
          // For origin "H" the message carries the code of a history row, not text for people. It
          // is linked only if all of it is a number; comparing with the start of the text rules
          // out an empty message, where the parser also stops at the terminator.
          if (mensagem && origem == "H") {
            char* fim = nullptr;
            const long long historico = std::strtoll(textoMensagem.c_str(), &fim, 10);
            if (*fim == '\0' && fim != textoMensagem.c_str()) {
              auto& h = Cmd(cmdInserirRastreamentoHistoricoAlarmes,
                            "INSERT INTO RASTREAMENTO_HISTORICO_ALARMES (CODIGOHISTORICO, CODIGOALARME) VALUES "
                            "(:CODIGOHISTORICO, :CODIGOALARMEVEICULO)");
              h.SetInt64("CODIGOHISTORICO", historico);
              h.SetInt64("CODIGOALARMEVEICULO", a.CodigoAlarmeVeiculo);
              h.Executar();
            }
          }
          if (evento) {
            auto& e = Cmd(cmdInserirVeiculosAlarmesEventos,
                          "INSERT INTO VEICULOS_ALARMES_EVENTOS (CODIGO_VEICULOS_ALARMES, CODIGO_VEICULOS_EVENTOS) "
                          "VALUES (:CODIGOALARMEVEICULO, :CODIGOEVENTOVEICULO)");
            e.SetInt64("CODIGOALARMEVEICULO", a.CodigoAlarmeVeiculo);
            e.SetInt64("CODIGOEVENTOVEICULO", codigoEvento);
            e.Executar();
          }
          if (a.Informacoes_Dinamicas) {
            for (int32_t k = 0; k < a.Informacoes_Dinamicas->GetCount(); ++k) {
              auto& inf = Cmd(cmdCriar_Informacoes_Dinamicas,
                              "INSERT INTO VEICULOS_ALARMES_INF_DIN (CODIGO_VEICULOS_ALARMES, INFORMACAO) VALUES "
                              "(:CODIGO_VEICULOS_ALARMES, :INFORMACAO)");
              inf.SetInt64("CODIGO_VEICULOS_ALARMES", a.CodigoAlarmeVeiculo);
              inf.SetString("INFORMACAO", (*a.Informacoes_Dinamicas)[k]);
              inf.Executar();
            }
          }
          // A stored alarm is not necessarily shown: the rules may keep it from the operators, and
          // then it stays in the table without joining the send list.
          manter = v.EnviarOperador;
        }
      }
    }
  }
  // Duplicates and refused alarms arrive here with their row still in place. Leaving it would
  // bring them back at the next read of leftovers.
  if (!apagado) {
    Log().Adicionar("Excluindo alarme da tabela temporária.");
    const auto it = fDadosTemp.find(temp);
    ApagarTemp(temp, it == fDadosTemp.end() || it->second.TemTextos);
  }
  fDadosTemp.erase(temp);
  Log().TerminoProcedimento();
  return manter;
}

// Validates fTrabalho in slices and passes to fEnviar only what has been committed. With 1100
// alarms the commits come after 500, after 1000 and at the end, for the last 100. A failure undoes
// the current slice, while the alarms of earlier slices are already in fEnviar and are still sent.
void TProcessarAlarme::ValidarAlarmes() {
  const size_t total = fTrabalho.size();
  Log().InicioProcedimento(fmt::format("Processando {} Eventos", total));
  size_t i = 0;
  int recusados = 0;
  // Alarms of the current slice (not yet committed) waiting to join the send list.
  std::vector<std::unique_ptr<TAlarme>> fatia;
  int naFatia = 0;
  try {
    Conexao().Iniciar();
    for (; i < fTrabalho.size() && !TokenParada().stop_requested(); ++i) {
      if (ValidarUmAlarme(fTrabalho[i]))
        fatia.push_back(std::move(fTrabalho[i]));
      else
        ++recusados;
      // Refused alarms count as well, since they also delete rows in the transaction.
      if (++naFatia >= kFatiaCommit) {
        Conexao().Commit();
        Conexao().Iniciar();
        for (auto& a : fatia) fEnviar.Add(std::move(a));
        fatia.clear();
        naFatia = 0;
      }
      TotalExecutando.store(static_cast<int>(fTrabalho.size() - i - 1));
    }
    Conexao().Commit();
    for (auto& a : fatia) fEnviar.Add(std::move(a));
    // Removes the alarms handled, whose slots may be empty after the move. If a stop ended the
    // loop early, the rest stay in order: with i at 300, the first 300 leave.
    fTrabalho.erase(fTrabalho.begin(), fTrabalho.begin() + static_cast<std::ptrdiff_t>(i));
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, fmt::format("TProcessarAlarme.ValidarAlarmes1 ->  Total={} Atual={}", total, i));
    ReverterTransacao(&Conexao());
    // What the slice wrote is gone: its alarms are not sent, and every unhandled pending alarm is
    // read again from the temporary table, whose rows the rollback kept.
    fTrabalho.clear();
    ListaAlarme.clear();
    fDadosTemp.clear();
    fDrenar = true;
    // The waiting start alarms follow the control table, which the rollback restored.
    try {
      // A separate transaction, because the failed one was rolled back. An error here is logged
      // without hiding the original one, which still decides whether the thread ends.
      Conexao().Iniciar();
      fSincronizados->LimparListaEspera();
      fSincronizados->MontarListaEspera();
      Conexao().Commit();
    } catch (const std::exception& e2) {
      Log().AdicionarErroCritico(&e2, "MontarListaEspera");
      ReverterTransacao(&Conexao());
    }
    if (ExcecaoFinalizaThread(e)) {
      Log().TerminoProcedimento();
      throw;
    }
  }
  Log().Adicionar(fmt::format("Gerou {} Alarmes", static_cast<int>(total) - recusados));
  Log().TerminoProcedimento();
}

// ------------------------------------------------------------------------------------------------
// Rule-driven queues, timers, sending

void TProcessarAlarme::ProcessarFilas() {
  // Takes work from three shared queues and lets the rules judge it in one transaction. Positions
  // are limited per round, while the PacMan and compliance queues are emptied whole.
  std::vector<std::unique_ptr<TipoGeoReferenciamento_Intf::TPontoPeriodico>> periodicos;
  {
    // Each queue has its own lock, held just for the transfer, so threads that add work do not
    // wait while the rules are evaluated.
    std::lock_guard g(scEventosServidor);
    while (!fFilaPeriodicos.empty() && periodicos.size() < kMaxPeriodicos) {
      periodicos.push_back(std::move(fFilaPeriodicos.front()));
      fFilaPeriodicos.pop_front();
    }
    FDebugServidor.TotalEspera.store(static_cast<int>(fFilaPeriodicos.size()));
    FDebugServidor.TotalExecutando.store(static_cast<int>(periodicos.size()));
  }
  std::deque<TPacman> pacman;
  {
    std::lock_guard g(scEventosPacMan);
    pacman.swap(fFilaPacman);
    FDebugPacMan.TotalEspera.store(0);
    FDebugPacMan.TotalExecutando.store(static_cast<int>(pacman.size()));
  }
  std::deque<TCumprimento> cumprimento;
  {
    std::lock_guard g(scEventosCumprimento);
    cumprimento.swap(fFilaCumprimento);
    FDebugCumprimentos.TotalEspera.store(0);
    FDebugCumprimentos.TotalExecutando.store(static_cast<int>(cumprimento.size()));
  }
  if (periodicos.empty() && pacman.empty() && cumprimento.empty()) return;
  // The engine's alarms of these queues are written in one transaction and join the send list
  // only once it committed.
  ServidorDataBase_Intf::ListaAvisoNovosAlarmes gerados;
  Conexao().Iniciar();
  // The alarm rows go to the database in blocks; what still waits is written before the commit
  // and dropped if the round ends early (its transaction goes with it).
  struct TLote {
    // Ties the block of rows to the scope. The destructor also runs on the normal path, where
    // ConcluirLote has already written the rows; after an exception it discards what was still
    // waiting.
    regras::TControleRegrasAlarmes& Regras;
    explicit TLote(regras::TControleRegrasAlarmes& r) : Regras(r) { Regras.IniciarLote(); }
    ~TLote() { Regras.DescartarLote(); }
  } lote(*fRegras);
  // If there is no periodic rule, the positions taken above are simply dropped, which keeps the
  // queue from growing for nothing.
  if (!periodicos.empty() && fRegras->ExisteRegrasPeriodico()) {
    fLogPeriodico->InicioProcedimento(fmt::format("Gerando Alarmes Periodicos: {} ", periodicos.size()));
    for (const auto& p : periodicos) {
      if (TokenParada().stop_requested()) break;
      fRegras->GerarAlarmesPeriodico(*p, gerados);
      FDebugServidor.TotalExecutando.fetch_sub(1);
    }
    fLogPeriodico->TerminoProcedimento();
  }
  for (const auto& p : pacman) {
    fRegras->GerarAlarmesPacman(p.CodigoInconf, *p.Ponto, gerados);
    FDebugPacMan.TotalExecutando.fetch_sub(1);
  }
  for (const auto& c : cumprimento) {
    fRegras->GerarAlarmesCumprimento(c.CodigoSetorCumprimento, c.CodigoVeiculo, c.CodigoDispositivo, c.Atraso,
                                     c.DataHora, gerados);
    FDebugCumprimentos.TotalExecutando.fetch_sub(1);
  }
  FDebugServidor.TotalExecutando.store(0);
  FDebugPacMan.TotalExecutando.store(0);
  FDebugCumprimentos.TotalExecutando.store(0);
  // Must come before the commit, since the last rows are still in memory until then and would miss
  // the transaction.
  fRegras->ConcluirLote();
  if (Conexao().Ativa()) Conexao().Commit();
  for (int32_t i = 0; i < gerados.GetCount(); ++i) fEnviar.Add(Copiar(*gerados[i]));
}

// Stores the alarms fired by the rules' timers and, once committed, adds them to the send list.
// The timer objects stay intact because each alarm is a copy, so after a failure the same objects
// go back to the queue.
void TProcessarAlarme::ProcessarTimers() {
  std::deque<std::unique_ptr<ServidorDataBase_Intf::TAlarmeTimer>> timers;
  {
    // Released before the engine is used below. An engine call that raised a new timer alarm would
    // otherwise wait in GerarAlarmeTimer for a mutex this same thread holds.
    std::lock_guard g(scAlarmesTimer);
    timers.swap(fFilaTimers);
  }
  if (timers.empty()) return;
  Log().InicioProcedimento(fmt::format("Gerar Alarmes Timer: {} ", timers.size()));
  std::vector<std::unique_ptr<TAlarme>> gerados;
  try {
    Conexao().Iniciar();
    for (const auto& t : timers) {
      auto a = Copiar(t->GetAlarme());
      // Signal and direction are given as zero but not written, because InserirAlarme skips those
      // two columns when the timer flag is true.
      InserirAlarme(*a, a->Status, a->Velocidade, 0, 0, true, 5);
      // The engine forgets the timer that has fired, found by event, vehicle and unit.
      fRegras->RemoverTimerVeiculo(a->CodigoAlarmeEvento, a->CodigoVeiculo, a->CodigoDispositivo);
      if (t->Notificar)
        fRegras->EnviarAlertaMotorista(a->CodigoVeiculo, a->CodigoDispositivo, t->NumeroSerie, t->Descricao,
                                       t->TextoAlerta);
      // Alarms with another status are stored but not sent. The move comes last because the calls
      // above still read the alarm.
      if (a->Status == "P" || a->Status == "F") gerados.push_back(std::move(a));
    }
    // The alarms join fEnviar only after this, so one that was rolled back and will be written
    // again with another code is not sent twice.
    Conexao().Commit();
    for (auto& a : gerados) fEnviar.Add(std::move(a));
  } catch (const std::exception& e) {
    Log().AdicionarErroCritico(&e, "TProcessarAlarme.GerarAlarmesTimer");
    ReverterTransacao(&Conexao());
    // Not written: queued again for the next round.
    std::lock_guard g(scAlarmesTimer);
    for (auto& t : timers) fFilaTimers.push_back(std::move(t));
    if (ExcecaoFinalizaThread(e)) {
      Log().TerminoProcedimento();
      throw;
    }
  }
  Log().TerminoProcedimento();
}

// Sends everything gathered in fEnviar. The list is cleared after the callback returns, and the
// count is taken before the clearing, which would make it zero.
void TProcessarAlarme::EnviarListaProcessada() {
  try {
    Log().Adicionar(fmt::format("Enviando {} Alarmes", fEnviar.GetCount()));
    fHost.Enviar(fEnviar);
    fEnviados.fetch_add(static_cast<uint64_t>(fEnviar.GetCount()));
    fEnviar.Clear();
  } catch (const std::exception& e) {
    // Kept: they go again with the next round's alarms.
    Log().AdicionarErroCritico(&e, "EnviarListaProcessada");
  }
}

}  // namespace processos
