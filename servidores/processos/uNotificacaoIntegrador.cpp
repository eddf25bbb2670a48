/*
 * Keeps, for each vehicle and sector start, a buffer of history points read from the database, and
 * passes newly read points to an optional sending callback. A request first settles the newest
 * valid status time, then reads the history between the last known point and that status, appends
 * what is new and notifies it. Statuses can be read ahead for a whole batch, and LimparHistoricos
 * closes the batch by trimming buffers and making them due again. Buffers, connection, prepared
 * statements and read-ahead statuses share the fTrava lock, and the internal thread only ends idle
 * transactions.
 */
#include "servidores/processos/uNotificacaoIntegrador.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "plataforma/base/excecoes.h"

namespace processos {

using namespace ServidorTramix_Intf;
using plataforma::bd::TComando;

namespace {

// Times are counted in days, so one second is 1/86400. Second counts are multiplied by this before
// they are added to a TDateTime.
constexpr double kSegundo = 1.0 / 86400.0;

std::string DH(TDateTime t) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", t); }

std::unique_ptr<HistoricoTramix_dbDisp> Copiar(const HistoricoTramix_dbDisp& p) {
  auto c = std::make_unique<HistoricoTramix_dbDisp>();
  c->Assign(p);
  return c;
}

// A copy of the point moved to another time, its GMT time moved by the same amount.
std::unique_ptr<HistoricoTramix_dbDisp> Movido(const HistoricoTramix_dbDisp& p, TDateTime dataHora) {
  // The GMT time must be moved first, because the shift is measured against the old DataHora. A
  // point at 10:00 local and 13:00 GMT moved to 10:05 becomes 13:05 GMT; with the lines swapped
  // the shift would be 0.
  auto c = Copiar(p);
  c->DataHoraGMT += dataHora - c->DataHora;
  c->DataHora = dataHora;
  return c;
}

TPontoHistorico ParaPonto(const HistoricoTramix_dbDisp& p) {
  TPontoHistorico r;
  r.Codigo = p.Codigo;
  r.DataHora = p.DataHora;
  r.DataHoraGMT = p.DataHoraGMT;
  r.EmColeta = p.EmColeta;
  r.Latitude = p.Latitude;
  r.Longitude = p.Longitude;
  r.Trena = p.Trena;
  return r;
}

// The door flags as the history store writes them (the unit's "T"/"F" texts).
std::string TextoCampo(const plataforma::bd::TCampo& c) { return c.IsNull() ? "" : c.AsString(); }

}  // namespace

// Builds the buffer key from the zero-padded vehicle code and the sector start down to the minute.
// Vehicle 42 starting at 06:15 gives 000000042, the date as yyyymmdd and 0615, joined by
// underscores. Seconds are left out, so two starts within one minute share a buffer.
std::string Mascara(int32_t codigoVeiculo, TDateTime inicioSetor) {
  return fmt::sprintf("%.9d", codigoVeiculo) + plataforma::FormatarDataHora("_yyyymmdd_hhnn", inicioSetor);
}

// ---------------------------------------------------------------------------------------------
// THistoricoSetores

THistoricoSetores::THistoricoSetores(const VeiculoTramix_dbDisp& veiculo, TDateTime inicioSetor, TDateTime ultimoPonto,
                                     std::function<TDateTime()> agora, std::chrono::seconds intervalo)
    : fVeiculo(std::make_unique<VeiculoTramix_dbDisp>()),
      fInicioSetor(inicioSetor),
      fUltimoPonto(ultimoPonto),
      fAgora(std::move(agora)),
      fIntervalo(intervalo) {
  fVeiculo->Assign(veiculo);
  // The first load counts as a reading, so a new buffer is not due again until the interval has
  // passed.
  fUltimaLeitura = fAgora();
  // Remembers the size of the first load, so that a full one already makes RealizarNovaBaixa ask
  // for another.
  fUltimaCarga = static_cast<int16_t>(fVeiculo->GetListaHistoricosBus().GetCount());
}

ArrayOfHistoricoTramix_dbDisp& THistoricoSetores::getListaHistorico() { return fVeiculo->GetListaHistoricosBus(); }

// Appends the points that are later than the one before them and returns how many were appended.
// They end up at the tail of the list, where InicializarVeiculoSemTrava picks them up for
// notification. The reading time is renewed even when nothing came.
int32_t THistoricoSetores::AddHistorico(const ArrayOfHistoricoTramix_dbDisp& pontos) {
  fUltimaLeitura = fAgora();
  auto& lista = getListaHistorico();
  int32_t novos = 0;
  if (pontos.GetCount() > 0) {
    TDateTime referencia = lista.GetCount() > 0 ? lista.GetItems(lista.GetCount() - 1)->DataHora : 0;
    for (int32_t i = 0; i < pontos.GetCount(); ++i) {
      const HistoricoTramix_dbDisp* p = pontos.GetItems(i);
      // The comparison is strict, which drops the overlap between two reads. With the buffer
      // ending at 10:00, incoming points at 10:00, 10:01 and 10:01 add a single point.
      if (p->DataHora > referencia) {
        lista.Add(Copiar(*p));
        ++novos;
      }
      referencia = p->DataHora;
    }
    if (referencia > 0) fUltimoPonto = referencia;
  }
  // Stores the number of points received, not the number kept: what matters later is whether the
  // read reached its limit and more rows may be waiting.
  fUltimaCarga = static_cast<int16_t>(pontos.GetCount());
  return novos;
}

// Answers whether the last load was full, which means another read is worthwhile. The answer
// depends on the load and not on the buffer's length, so trimming does not change it. Trimming
// deletes from the front and keeps the 10 newest points, since AddHistorico compares with the last
// one; a removed sector keeps none.
bool THistoricoSetores::RealizarNovaBaixa(bool limpar) {
  if (limpar) {
    auto& lista = getListaHistorico();
    const int32_t manter = fRemovido ? 0 : 10;
    while (lista.GetCount() > manter) lista.Delete(0);
  }
  return fUltimaCarga >= kLimiteCargaHistorico;
}

// Moves the last reading back by one interval instead of clearing it. TimeOutLeitura needs more
// than the interval, so with 15 seconds a reading made 1 second ago is now due (16 > 15), while
// one made 0.4 seconds ago is not yet (15).
void THistoricoSetores::ResetarTimeout() { fUltimaLeitura -= static_cast<double>(fIntervalo.count()) * kSegundo; }

bool THistoricoSetores::TimeOutLeitura() {
  // Whole seconds, rounded to the millisecond first so that 90 s stored as days is not 89.
  const auto ms = static_cast<int64_t>(std::llround((fAgora() - fUltimaLeitura) * 86400000.0));
  const int64_t segundos = ms / 1000;
  // Strictly greater, in whole seconds: at exactly the interval the buffer still counts as fresh.
  const bool r = segundos > fIntervalo.count();
  fMotivoTimeout =
      fmt::sprintf("UltimaCarga[%d] | TempoTimeout [%d] > 15 ==> %s", fUltimaCarga, segundos, r ? "true" : "false");
  return r;
}

// ---------------------------------------------------------------------------------------------
// TNotificacaoIntegrador

TNotificacaoIntegrador::TNotificacaoIntegrador(TNorvaleLogger& log, TContextoProcessar contexto,
                                               TOpcoesNotificacao opcoes)
    : fLog(&log), fContexto(std::move(contexto)), fOpcoes(std::move(opcoes)) {
  // Started as the last step of the constructor, because the thread uses the lock, the event and
  // the connection members at once.
  fThread = std::jthread([this](std::stop_token parar) { Execute(parar); });
}

TNotificacaoIntegrador::~TNotificacaoIntegrador() {
  // The thread is stopped and joined before fTrava is taken. It takes that lock itself in each
  // round, so joining while holding it could wait forever.
  Finalizar();
  if (fThread.joinable()) fThread.join();
  std::lock_guard g(fTrava);
  ReverterTransacao(fConexao.get());
  // The statements go before the connection whose transaction they were prepared on, and the
  // connection goes before the database object that opened it.
  fComandos.clear();
  fConexao.reset();
  fBanco.reset();
}

void TNotificacaoIntegrador::Execute(std::stop_token parar) {
  // All the work is done by the calls of the sector thread; this thread only answers its event.
  while (!parar.stop_requested()) {
    {
      // The event has its own mutex, and it is released before fTrava is taken. Acordar therefore
      // never has to wait for a database read to finish.
      std::unique_lock l(fMEvento);
      // Wakes on a signal, on a stop request or after two seconds, and the last of these sets the
      // pace of the idle commit below.
      fEventoNotificacao.wait_for(l, std::chrono::milliseconds(2000),
                                  [&] { return fSinalizado || parar.stop_requested(); });
      fSinalizado = false;
    }
    // The status reads leave their transaction open for the next one; once the sector thread
    // stops reading it is ended here.
    std::lock_guard g(fTrava);
    const auto agora = std::chrono::steady_clock::now();
    // Leaves the transaction alone if a status read committed less than a second ago. An unopened
    // connection is not opened just for this.
    if (fConexao && fConexao->Ativa() && agora - fUltimoCommitStatus >= std::chrono::seconds(1)) {
      try {
        fConexao->Commit();
        fUltimoCommitStatus = agora;
      } catch (const std::exception& e) {
        ConexaoFalhou(e);
      }
    }
  }
}

void TNotificacaoIntegrador::Finalizar() {
  // The stop is requested before the wake-up, so that the wait condition already sees it when the
  // thread checks. This only asks for the end; the destructor does the waiting.
  fThread.request_stop();
  Acordar();
}

void TNotificacaoIntegrador::Acordar() {
  {
    // The flag changes under the mutex the waiter uses, so a signal cannot fall between its test
    // of the flag and its going to sleep.
    std::lock_guard g(fMEvento);
    fSinalizado = true;
  }
  fEventoNotificacao.notify_all();
}

size_t TNotificacaoIntegrador::QuantidadeBuffers() {
  std::lock_guard g(fTrava);
  return fListaBancoHorarios.size();
}

// Opens the database and the connection on first use, and again after ConexaoFalhou has dropped
// them. The caller holds fTrava. It raises when the database cannot be opened, so the returned
// reference is always to an existing connection.
TConexao& TNotificacaoIntegrador::Conexao() {
  if (!fBanco) {
    auto estado = fContexto.EstadoBanco;
    const auto p = ParametrosConexaoProcessos(fContexto.Banco);
    // The context may bring a database state to share. Otherwise a private one is made, whose
    // messages go to the main log if there is one and to this object's log if not.
    if (!estado) {
      TNorvaleLogger* log = fContexto.LogPrincipal ? fContexto.LogPrincipal : fLog;
      estado = std::make_shared<plataforma::bd::TEstadoBanco>(
          p.Banco, [log](const std::string& l) { log->Adicionar(l, false, {}, stError); });
    }
    fBanco = std::make_unique<plataforma::bd::TConexaoResiliente>(
        plataforma::bd::TConexaoResiliente::Opcoes{p, std::move(estado)});
  }
  if (!fConexao) {
    if (!fBanco->TentarAbrir()) throw Exception("TNotificacaoIntegrador: banco de dados indisponível");
    fConexao = CriarConexao("ThrNotificacaoIntegrador", fBanco->Banco(), fContexto.Banco.TimeOutTransacaoSeg);
  }
  return *fConexao;
}

// The statements are prepared once on the notifier's transaction and kept while it lives: a read
// is made for every vehicle's position after each batch, and a prepare costs more than the read.
TComando& TNotificacaoIntegrador::Q(const std::string& nome, const std::string& sql) {
  // Asked for first because it may have to open the connection the statement is prepared on.
  TConexao& cx = Conexao();
  auto& c = fComandos[nome];
  // The SQL is used only when the name is new. A name must therefore stand for one fixed text,
  // since a different text under a known name would be ignored.
  if (!c) c = std::make_unique<TComando>(cx.Transacao(), sql);
  // A reused statement may still have an open result and the last caller's values; both are
  // cleared before it is handed out.
  c->Fechar();
  c->LimparParametros();
  return *c;
}

// Rolls back after any failure, but discards the statements and the connection only when the
// connection itself was lost. After an ordinary SQL error the prepared statements stay usable.
void TNotificacaoIntegrador::ConexaoFalhou(const std::exception& e) {
  ReverterTransacao(fConexao.get());
  if (plataforma::bd::ErroDeConexao(e)) {
    fComandos.clear();
    fConexao.reset();
    if (fBanco) fBanco->Perdida(e);
  }
}

// A linear search that gives null when there is no buffer. The list holds owning pointers, so the
// address returned stays good when other buffers are added.
THistoricoSetores* TNotificacaoIntegrador::Procurar(const std::string& chave) {
  for (auto& [k, h] : fListaBancoHorarios)
    if (k == chave) return h.get();
  return nullptr;
}

THistoricoSetores* TNotificacaoIntegrador::Procurar(const TSetorRealizado& sr) {
  return Procurar(Mascara(sr.CodigoVeiculo, sr.DataHoraSetorInicio));
}

bool TNotificacaoIntegrador::VerificarSeEmColeta(const TSetorRealizado& sr, TDateTime dataHora) {
  auto dentro = [&](const std::vector<TSetorColeta>& lista) {
    // Both ends belong to the collection, and DataFim 0 means it is still open: a collection from
    // 08:00 without an end covers each later time.
    for (const auto& c : lista)
      if (c.DataInicio <= dataHora && (c.DataFim == 0 || dataHora <= c.DataFim)) return true;
    return false;
  };
  return dentro(sr.ListaColetaProcessada) || dentro(sr.ListaColeta);
}

namespace {

// The key of a status read ahead: the device and the vehicle the repository row is sought through.
uint64_t ChaveStatus(int32_t dispositivo, int32_t veiculo) {
  // Both codes become unsigned 32-bit values before they are joined; a negative vehicle code would
  // otherwise spread its sign over the device half. Device 1 and vehicle 2 give 4294967298.
  return (static_cast<uint64_t>(static_cast<uint32_t>(dispositivo)) << 32) | static_cast<uint32_t>(veiculo);
}

// A sector reads its status (BuscarUltimoStatus) unless it has reached its end; mobile sessions
// seek the repository row by session and are read one by one.
bool LeStatusTeclado(const TSetorRealizado& sr) {
  // The same two conditions are tested at the start of BuscarUltimoStatus. They have to agree, or
  // statuses would be read ahead that no sector takes.
  if (sr.DataHoraSetorFim != 0 && sr.DataHoraUltimoStatusValido >= sr.DataHoraSetorFim) return false;
  return sr.Controle.rfind("MB", 0) != 0;
}

// The single read's statement for kLoteStatus (device, vehicle) pairs, each answered by the same
// statement as a read of its own (its first row) and returned with its pair; a pair left null is
// skipped.
std::string SqlStatusAntecipados() {
  // The text has a fixed number of slots, so a single prepared statement serves batches of
  // different sizes. The first slot declares D01 and V01, each filled from the parameter of the
  // same name. A pair without a matching row returns no row.
  std::string cab, corpo;
  for (size_t i = 1; i <= kLoteStatus; ++i) {
    cab += fmt::format("{}D{:02} INTEGER = :D{:02}, V{:02} INTEGER = :V{:02}", i > 1 ? ", " : "", i, i, i, i);
    corpo += fmt::format(
        "IF (:D{0:02} IS NOT NULL) THEN BEGIN D = :D{0:02}; V = :V{0:02}; "
        "FOR SELECT FIRST 1 M.DATAHORA_STATUSTECLADO, M.DATAHORA_ULTIMO_PACOTE_TR, R.DATAHORA, R.DATAHORA_GMT "
        "FROM DISPOSITIVOS_INFO_MACROS M JOIN TABELAS_REPOSITORIO R ON R.CODIGOVEICULO = :V "
        "AND R.DATAHORA_GMT = M.DATAHORA_ULTIMO_PACOTE_TR AND R.CODIGODISPOSITIVO = M.CODIGODISPOSITIVO "
        "WHERE M.CODIGODISPOSITIVO = :D INTO :STATUS, :PACOTE, :DATAHORA, :DATAHORA_GMT DO SUSPEND; END ",
        i);
  }
  return "EXECUTE BLOCK (" + cab +
         ") RETURNS (D INTEGER, V INTEGER, STATUS TIMESTAMP, PACOTE TIMESTAMP, DATAHORA TIMESTAMP, "
         "DATAHORA_GMT TIMESTAMP) AS BEGIN " +
         corpo + "END";
}

}  // namespace

void TNotificacaoIntegrador::AplicarStatus(TSetorRealizado& sr, const TStatusLido& s) {
  // Without a repository row the sector keeps the status time it already had.
  if (!s.Achou) return;
  // The later of the status time (moved to local time by the repository row's offset) and the
  // repository row's local time.
  TDateTime maior = s.Status > s.Pacote ? s.Status + (s.Local - s.Gmt) : s.Local;
  // Capped at the sector's end. Once the value reaches that end, further status reads for this
  // sector are skipped.
  if (sr.DataHoraSetorFim != 0) maior = std::min(maior, sr.DataHoraSetorFim);
  sr.DataHoraUltimoStatusValido = maior;
  fLog->Adicionar(fmt::sprintf("TNotificacaoIntegrador.BuscarUltimoStatus: Veículo [%d][%s] "
                               "UltimoStatusConhecido [%s]",
                               sr.CodigoVeiculo, DH(sr.DataExecucao), DH(maior)),
                  false);
}

// Reads the statuses of a batch in blocks, so that BuscarUltimoStatus can take them from memory
// instead of querying once per sector.
void TNotificacaoIntegrador::AnteciparStatus(const std::vector<TSetorRealizado*>& setores) {
  std::lock_guard g(fTrava);
  fStatusAntecipados.clear();
  std::vector<std::pair<int32_t, int32_t>> pares;
  for (const TSetorRealizado* sr : setores) {
    if (!sr || !LeStatusTeclado(*sr)) continue;
    // The entry is created before the query with Achou false, so a pair with no row is remembered
    // as read and found empty. The insertion result also filters duplicates: two sectors on the
    // same device and vehicle use one slot.
    if (fStatusAntecipados.emplace(ChaveStatus(sr->CodigoDispositivo, sr->CodigoVeiculo), TStatusLido{}).second)
      pares.emplace_back(sr->CodigoDispositivo, sr->CodigoVeiculo);
  }
  if (pares.empty()) return;
  try {
    TConexao& cx = Conexao();
    cx.Iniciar();
    TComando& q = Q("qryStatusAntecipados", SqlStatusAntecipados());
    for (size_t ini = 0; ini < pares.size(); ini += kLoteStatus) {
      q.Fechar();
      q.LimparParametros();
      // The last block is usually shorter: 2 * kLoteStatus + 1 pairs take three executions, the
      // third with one real pair and null in the other slots.
      const size_t n = std::min(kLoteStatus, pares.size() - ini);
      for (size_t k = 0; k < kLoteStatus; ++k) {
        const std::string d = fmt::format("D{:02}", k + 1), v = fmt::format("V{:02}", k + 1);
        if (k < n) {
          q.SetInteger(d, pares[ini + k].first);
          q.SetInteger(v, pares[ini + k].second);
        } else {
          q.SetNull(d);
          q.SetNull(v);
        }
      }
      q.Executar();
      while (q.Proximo()) {
        // Rows are matched by the device and vehicle they bring back, not by position, because
        // pairs without a row leave no trace in the result.
        auto& s = fStatusAntecipados[ChaveStatus(q.Campo("D").AsInteger(), q.Campo("V").AsInteger())];
        s.Achou = true;
        s.Status = q.Campo("STATUS").AsDateTime();
        s.Pacote = q.Campo("PACOTE").AsDateTime();
        s.Local = q.Campo("DATAHORA").AsDateTime();
        s.Gmt = q.Campo("DATAHORA_GMT").AsDateTime();
      }
      ++fLeiturasAntecipadas;
    }
    const auto agora = std::chrono::steady_clock::now();
    if (agora - fUltimoCommitStatus >= std::chrono::seconds(1)) {
      cx.Commit();
      fUltimoCommitStatus = agora;
    }
  } catch (const std::exception& e) {
    // Nothing read ahead: each sector reads its own status as before.
    fStatusAntecipados.clear();
    fLog->AdicionarErroCritico(&e, "TNotificacaoIntegrador.AnteciparStatus", false);
    ConexaoFalhou(e);
  }
}

// Brings DataHoraUltimoStatusValido up to date, from the read-ahead map if it has this pair,
// otherwise from the database. It takes no lock itself: the caller holds fTrava.
void TNotificacaoIntegrador::BuscarUltimoStatus(TSetorRealizado& sr) {
  if (sr.DataHoraSetorFim != 0 && sr.DataHoraUltimoStatusValido >= sr.DataHoraSetorFim) return;
  const bool mobile = sr.Controle.rfind("MB", 0) == 0;
  if (!mobile) {
    // Read ahead for this batch: used once, a later read of the same vehicle goes to the database.
    const auto it = fStatusAntecipados.find(ChaveStatus(sr.CodigoDispositivo, sr.CodigoVeiculo));
    if (it != fStatusAntecipados.end()) {
      // Copied out before the erase, which destroys the entry the iterator points to.
      const TStatusLido s = it->second;
      fStatusAntecipados.erase(it);
      AplicarStatus(sr, s);
      return;
    }
  }
  TConexao& cx = Conexao();
  try {
    cx.Iniciar();
    // The repository row is sought through the sector's vehicle as well (the device is on it for
    // the whole sector): that reaches it by the table's index instead of reading the whole
    // repository, a read made for every position of the vehicle.
    TComando* q;
    if (!mobile) {
      q = &Q("qryUltimoStatusTeclado",
             "SELECT M.DATAHORA_STATUSTECLADO AS STATUS, M.DATAHORA_ULTIMO_PACOTE_TR, R.DATAHORA, R.DATAHORA_GMT "
             "FROM DISPOSITIVOS_INFO_MACROS M JOIN TABELAS_REPOSITORIO R ON R.CODIGOVEICULO = :CODIGOVEICULO "
             "AND R.DATAHORA_GMT = M.DATAHORA_ULTIMO_PACOTE_TR AND R.CODIGODISPOSITIVO = M.CODIGODISPOSITIVO "
             "WHERE M.CODIGODISPOSITIVO = :CODIGODISPOSITIVO");
      q->SetInteger("CODIGODISPOSITIVO", sr.CodigoDispositivo);
      q->SetInteger("CODIGOVEICULO", sr.CodigoVeiculo);
    } else {
      q = &Q("qryUltimoStatusMobile",
             "SELECT M.DATAHORA_STATUSMOBILE AS STATUS, M.DATAHORA_ULTIMO_PACOTE_TR, R.DATAHORA, R.DATAHORA_GMT "
             "FROM TABELAS_REPOSITORIO R JOIN DISPOSITIVOS_INFO_MACROS M ON M.CODIGODISPOSITIVO = "
             "R.CODIGODISPOSITIVO_MOBILE AND M.DATAHORA_ULTIMO_PACOTE_TR = R.DATAHORA_GMT "
             "WHERE R.CODIGOVEICULO = :CODIGOVEICULO AND R.SESSAO = :SESSAO");
      q->SetInteger("CODIGOVEICULO", sr.CodigoVeiculo);
      q->SetString("SESSAO", sr.Controle);
    }
    ++fLeiturasIndividuais;
    q->Executar();
    if (q->Proximo()) {
      TStatusLido s;
      s.Achou = true;
      s.Status = q->Campo("STATUS").AsDateTime();
      s.Pacote = q->Campo("DATAHORA_ULTIMO_PACOTE_TR").AsDateTime();
      s.Local = q->Campo("DATAHORA").AsDateTime();
      s.Gmt = q->Campo("DATAHORA_GMT").AsDateTime();
      q->Fechar();
      AplicarStatus(sr, s);
    }
    // A read only: under read committed the next read sees newer statuses without a commit, and
    // this read is made for every vehicle's position. The transaction is still ended at least
    // once a second so that it never holds back the database's clean-up of old record versions.
    const auto agora = std::chrono::steady_clock::now();
    if (agora - fUltimoCommitStatus >= std::chrono::seconds(1)) {
      cx.Commit();
      fUltimoCommitStatus = agora;
    }
  } catch (const std::exception& e) {
    // The transaction is rolled back, or the connection dropped, before the error goes on, so the
    // next call does not start on a failed transaction.
    ConexaoFalhou(e);
    throw;
  }
}

// Reads the points between the last known history and the last valid status, and advances
// DataHoraUltimoHistoricoConhecido to the newest one kept. The list is never null; it is empty
// when there is nothing to read. The status must be refreshed first because it sets the end of the
// period.
std::unique_ptr<ArrayOfHistoricoTramix_dbDisp> TNotificacaoIntegrador::MontarListaHistorico(TSetorRealizado& sr) {
  auto lista = std::make_unique<ArrayOfHistoricoTramix_dbDisp>();
  BuscarUltimoStatus(sr);
  const std::string prefixo = fmt::sprintf(
      "TNotificacaoIntegrador.MontarListaHistorico: Veículo [%d][%s] no período de [%s] à [%s] ", sr.CodigoVeiculo,
      DH(sr.DataExecucao), DH(sr.DataHoraUltimoHistoricoConhecido), DH(sr.DataHoraUltimoStatusValido));
  if (sr.DataHoraUltimoHistoricoConhecido >= sr.DataHoraUltimoStatusValido) {
    fLog->Adicionar(prefixo + " - Ultímo status igual ou anterior ao último histórico processado - 0 pontos Carregados",
                    false);
    return lista;
  }
  // A row without GMT time: its local time plus the configured offset.
  const int minutosGMT = static_cast<int>(std::lround(fOpcoes.HorasGMTSemHorario * 60));
  TConexao& cx = Conexao();
  try {
    cx.Iniciar();
    // Joins history rows, marked 'H', with the repository row at exactly the start time, marked
    // 'A' and given code -1. The limit applies inside the first part, so the repository row takes
    // no history slot. At equal GMT times 'A' sorts before 'H'.
    TComando& q =
        Q("qryHistorico",
          fmt::format(
              "WITH H AS (SELECT FIRST {0} CODIGO, DATAHORA, "
              "COALESCE(DATAHORA_GMT, DATEADD(CAST(:MINUTOS_GMT AS INTEGER) MINUTE TO DATAHORA)) AS DATAHORA_GMT, "
              "LATITUDE, LONGITUDE, VELOCIDADE, HODOMETRO, HODOMETRO_SOBRA, COALESCE(TRENA, -1) AS TRENA, "
              "ABERTURA_PORTA, FECHAMENTO_PORTA FROM RASTREAMENTO_HISTORICO "
              "WHERE CODIGOVEICULO = :CODIGOVEICULO AND DATAHORA BETWEEN :DATA_INI AND :DATA_FIM ORDER BY 3) "
              "SELECT CODIGO, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, HODOMETRO, "
              "HODOMETRO_SOBRA, TRENA, ABERTURA_PORTA, FECHAMENTO_PORTA, CAST('H' AS CHAR(1)) AS INFOSETOR "
              "FROM H "
              "UNION ALL "
              "SELECT CAST(-1 AS BIGINT), R.DATAHORA, "
              "COALESCE(R.DATAHORA_GMT, DATEADD(CAST(:MINUTOS_GMT AS INTEGER) MINUTE TO R.DATAHORA)), "
              "R.LATITUDE, R.LONGITUDE, 0, R.HODOMETRO, R.HODOMETRO_SOBRA, -1, CAST(NULL AS INTEGER), "
              "CAST(NULL AS INTEGER), CAST('A' AS CHAR(1)) FROM TABELAS_REPOSITORIO R "
              "WHERE R.CODIGOVEICULO = :CODIGOVEICULO AND R.DATAHORA = :DATA_INI "
              "ORDER BY 3, 12",
              kLimiteCargaHistorico));
    q.SetInteger("MINUTOS_GMT", minutosGMT);
    q.SetInteger("CODIGOVEICULO", sr.CodigoVeiculo);
    q.SetDateTime("DATA_INI", sr.DataHoraUltimoHistoricoConhecido);
    // The upper bound reaches 30 seconds past the last status, so points stored slightly after it
    // are read as well.
    q.SetDateTime("DATA_FIM", sr.DataHoraUltimoStatusValido + 30 * kSegundo);
    fLog->Adicionar(prefixo + " - Carregando", false);
    q.Executar();
    const bool algumaColeta = !sr.ListaColeta.empty() || !sr.ListaColetaProcessada.empty();
    HistoricoTramix_dbDisp* atual = nullptr;
    int linhas = 0, descartados = 0;
    std::string duplicado;
    while (q.Proximo()) {
      ++linhas;
      const TDateTime dataHora = q.Campo("DATAHORA").AsDateTime();
      // A point after the sector's end stops the reading; it was counted in linhas but is not
      // added to the list.
      if (sr.DataHoraSetorFim != 0 && dataHora > sr.DataHoraSetorFim) {
        q.Fechar();
        break;
      }
      const TDateTime gmt = q.Campo("DATAHORA_GMT").AsDateTime();
      const int32_t lat = q.Campo("LATITUDE").AsInteger(), lng = q.Campo("LONGITUDE").AsInteger();
      // Drops a point that goes back in GMT time, or that repeats both time and position of an 'H'
      // point. The repository's 'A' point does not cause a repeat to be dropped, so a history row
      // at the same time and place is still added after it.
      if (atual && (gmt < atual->DataHoraGMT || (gmt == atual->DataHoraGMT && lat == atual->Latitude &&
                                                 lng == atual->Longitude && atual->InfoSetor == "H"))) {
        ++descartados;
        duplicado = fmt::sprintf("UltimoPontoDuplicado: DH([%s] > [%s]) OR (DH[=] Lat([%d] = [%d]) Lon ([%d] = [%d])",
                                 DH(atual->DataHoraGMT), DH(gmt), atual->Latitude, lat, atual->Longitude, lng);
        continue;
      }
      // With integration on, or once there are collections, each point gets its own entry.
      // Otherwise one entry is overwritten again and again, and three rows leave a list with only
      // the third.
      if (!atual || fOpcoes.Integracao || algumaColeta) {
        atual = &lista->Add();
      } else {
        // Before the collections start, with the switch off, only the newest point is kept.
        atual->Assign(HistoricoTramix_dbDisp());
      }
      atual->Codigo = q.Campo("CODIGO").AsInt64();
      atual->DataHora = dataHora;
      atual->DataHoraGMT = gmt;
      atual->Latitude = lat;
      atual->Longitude = lng;
      atual->Velocidade = q.Campo("VELOCIDADE").AsInteger();
      atual->AberturaPorta = TextoCampo(q.Campo("ABERTURA_PORTA"));
      atual->FechamentoPorta = TextoCampo(q.Campo("FECHAMENTO_PORTA"));
      atual->Hodometro = q.Campo("HODOMETRO").AsInteger();
      atual->HodometroSobra = q.Campo("HODOMETRO_SOBRA").AsInteger();
      atual->CodigoSetor = sr.CodigoSetor;
      atual->InfoSetor = q.Campo("INFOSETOR").AsString();
      atual->Trena = q.Campo("TRENA").AsInteger();
      atual->EmColeta = VerificarSeEmColeta(sr, dataHora) ? "T" : "F";
      atual->ApelidoSetor = sr.Apelido;
      atual->ControleMacro = sr.Controle;
    }
    if (atual && linhas > 0) {
      // The next read starts here, at the last point that was kept.
      sr.DataHoraUltimoHistoricoConhecido = atual->DataHora;
      // Adds a closing point at the sector's end when the load was not full, the status has
      // reached the end and the device is known to have later history. With an end at 12:00, a
      // last point at 11:58 and history up to 12:03, the 11:58 point is repeated at 12:00. The
      // variant without lock is called because fTrava is already held.
      if (linhas < kLimiteCargaHistorico && sr.DataHoraUltimoStatusValido == sr.DataHoraSetorFim &&
          sr.DataHoraSetorFim != 0 && UltimoHistoricoConhecidoBaseSemTrava(sr) > sr.DataHoraSetorFim) {
        auto fecho = Movido(*atual, sr.DataHoraSetorFim);
        fecho->InfoSetor = "H";
        lista->Add(std::move(fecho));
      }
    }
    std::string texto = fmt::sprintf("%s - %d pontos Carregados", prefixo, lista->GetCount());
    if (descartados > 0) texto += fmt::sprintf("%s - %d pontos Descartados [%s]", prefixo, descartados, duplicado);
    fLog->Adicionar(texto, false);
    cx.Commit();
  } catch (const std::exception& e) {
    ConexaoFalhou(e);
    throw;
  }
  return lista;
}

void TNotificacaoIntegrador::Enviar(const VeiculoTramix_dbDisp& veiculo) {
  if (!fOpcoes.Enviar) return;
  ArrayOfVeiculoTramix_dbDisp lista;
  lista.Add().Assign(veiculo);
  fOpcoes.Enviar(lista);
}

void TNotificacaoIntegrador::NotificarAMQ(const VeiculoTramix_dbDisp& veiculo) {
  if (!fOpcoes.Integracao) return;
  const auto& pontos = veiculo.GetListaHistoricosBus();
  // Nothing is sent for an empty list, and the log line below relies on this when it reads the
  // first and last points.
  if (pontos.GetCount() == 0) return;
  fLog->Adicionar(
      fmt::sprintf("Notificando AMQ - Veículo[%d] %d pontos De [%s] até [%s] | UltimoStatusConhecido[%s]",
                   veiculo.Codigo, pontos.GetCount(), DH(pontos.GetItems(0)->DataHora),
                   DH(pontos.GetItems(pontos.GetCount() - 1)->DataHora), DH(veiculo.DataUltimoPeriodicoConhecido)),
      false);
  Enviar(veiculo);
}

void TNotificacaoIntegrador::NotificarNovosHistoricos(const VeiculoTramix_dbDisp& veiculo,
                                                      const ArrayOfHistoricoTramix_dbDisp& pontos) {
  if (!fOpcoes.Integracao) return;
  // Works on a copy so that the message carries the vehicle's data with only the new points, while
  // the buffer keeps its full list.
  VeiculoTramix_dbDisp copia;
  copia.Assign(veiculo);
  copia.GetListaHistoricosBus().Assign(pontos);
  NotificarAMQ(copia);
}

void TNotificacaoIntegrador::AtualizarListaHistorico(TSetorRealizado& sr) { InicializarVeiculo(sr, false); }

// Takes the lock and leaves the work to the variant without it, which BuscarHistoricoVeiculo calls
// because it already holds fTrava. The reference stays valid until LimparHistoricos erases the
// buffer.
THistoricoSetores& TNotificacaoIntegrador::InicializarVeiculo(TSetorRealizado& sr, bool forcar) {
  std::lock_guard g(fTrava);
  return InicializarVeiculoSemTrava(sr, forcar);
}

THistoricoSetores& TNotificacaoIntegrador::InicializarVeiculoSemTrava(TSetorRealizado& sr, bool forcar) {
  std::string passo = "Verificar Máscara";
  const std::string chave = Mascara(sr.CodigoVeiculo, sr.DataHoraSetorInicio);
  try {
    passo = "Buscar Registro Veiculo";
    THistoricoSetores* buffer = Procurar(chave);
    if (!buffer) {
      passo = "Inserir Novas Info";
      VeiculoTramix_dbDisp veiculo;
      veiculo.Codigo = sr.CodigoVeiculo;
      veiculo.HistoricoPeriodico = EHistoricoPeriodicoNet_dbDisp_HistoricoNet;
      // Saved beforehand because MontarListaHistorico moves this time forward. The old value is
      // the start of the period in the log and the fallback date when no points came.
      const TDateTime conhecido = sr.DataHoraUltimoHistoricoConhecido;
      passo = "Inserir Novas Info - Montar Historico";
      auto pontos = MontarListaHistorico(sr);
      veiculo.GetListaHistoricosBus().Assign(*pontos);
      passo = "Inserir Novas Info - Verificar Historico";
      if (pontos->GetCount() > 0) {
        passo = "Inserir Novas Info - Salvando Historico";
        veiculo.DataUltimoPeriodicoConhecido = pontos->GetItems(pontos->GetCount() - 1)->DataHora;
        veiculo.DataUltimoPeriodicoConhecidoGMT = sr.DataHoraUltimoStatusValido;
      } else {
        passo = "Inserir Novas Info - Sem Historico";
        veiculo.DataUltimoPeriodicoConhecido = conhecido;
        veiculo.DataUltimoPeriodicoConhecidoGMT = conhecido;
      }
      fLog->Adicionar(
          fmt::sprintf("TNotificacaoIntegrador.InicializarVeiculo: Veículo [%d][%s] no período de [%s] à "
                       "[%s] ",
                       sr.CodigoVeiculo, DH(sr.DataExecucao), DH(conhecido), DH(veiculo.DataUltimoPeriodicoConhecido)),
          false);
      passo = "Inserir Novas Info - Criar Novo THistoricoSetores";
      auto novo =
          std::make_unique<THistoricoSetores>(veiculo, sr.DataHoraSetorInicio, veiculo.DataUltimoPeriodicoConhecido,
                                              fOpcoes.Agora, fOpcoes.IntervaloLeitura);
      // The plain pointer is taken before ownership moves into the list. A buffer is registered
      // only after its history was read, so a failed read leaves none behind and the next call
      // starts afresh.
      buffer = novo.get();
      fListaBancoHorarios.emplace_back(chave, std::move(novo));
      passo = "Inserir Novas Info - Notificar AMQ";
      NotificarAMQ(buffer->Veiculo());
      return *buffer;
    }
    passo = "Buscar Info";
    if (forcar) buffer->ResetarTimeout();
    // A forced read is made even when the last one was less than an interval ago (a full load is
    // followed by the next one at once).
    if (buffer->TimeOutLeitura() || forcar) {
      passo = "Buscar Info - Procurar Info";
      auto pontos = MontarListaHistorico(sr);
      passo = "Buscar Info - AtualizarDatas";
      buffer->Veiculo().DataUltimoPeriodicoConhecido = sr.DataHoraUltimoStatusValido;
      buffer->Veiculo().DataUltimoPeriodicoConhecidoGMT = sr.DataHoraUltimoStatusValido;
      passo = "Buscar Info - ValidarStatus";
      // A status older than the newest buffered point cannot bring anything new, so the points
      // read are not appended and the case is only logged.
      if (sr.DataHoraUltimoStatusValido < buffer->UltimoPonto()) {
        passo = "Buscar Info - Data Incompativeis";
        fLog->Adicionar(fmt::sprintf("TNotificacaoIntegrador.AddHistorico: Veículo [%d][%s] NÃO REALIZADO - DATAS "
                                     "INCOMPATIVEIS < UltimoStatus [%s] < DataHoraFIm [%s] ",
                                     sr.CodigoVeiculo, DH(sr.DataExecucao), DH(sr.DataHoraUltimoStatusValido),
                                     DH(buffer->UltimoPonto())),
                        false);
      } else if (pontos->GetCount() > 0) {
        passo = "Buscar Info - Procurar Info - AddHistoricos";
        // A read starts at the newest point already buffered: only the points it appended are new
        // to the bridge.
        const int32_t novos = buffer->AddHistorico(*pontos);
        ArrayOfHistoricoTramix_dbDisp ineditos;
        const auto& lista = buffer->getListaHistorico();
        // The appended points are the last ones of the list: with 12 in the buffer and 3 new,
        // indexes 9 to 11 are copied. Older points were notified when they arrived.
        for (int32_t k = lista.GetCount() - novos; k < lista.GetCount(); ++k) ineditos.Add(Copiar(*lista.GetItems(k)));
        NotificarNovosHistoricos(buffer->Veiculo(), ineditos);
        fLog->Adicionar(fmt::sprintf("TNotificacaoIntegrador.AddHistorico: Veículo [%d][%s] %d pontos no período de "
                                     "[%s] à [%s] ",
                                     sr.CodigoVeiculo, DH(sr.DataExecucao), pontos->GetCount(),
                                     DH(pontos->GetItems(0)->DataHora), DH(buffer->UltimoPonto())),
                        false);
      }
      passo = "Buscar Info - LimparHistoricos";
    } else {
      passo = "Buscar Info - TIMEOUT";
      fLog->Adicionar(fmt::sprintf("TNotificacaoIntegrador.AddHistorico: Veículo [%d][%s] NÃO REALIZADO - TIMEOUT = %s "
                                   "-> Atualizando UltimoStatusVálido [%s]",
                                   sr.CodigoVeiculo, DH(sr.DataExecucao), buffer->MotivoTimeout(),
                                   DH(buffer->Veiculo().DataUltimoPeriodicoConhecidoGMT)),
                      false);
      // When the read is skipped as too early, the sector still gets the dates of the buffer, so
      // its caller goes on with values that match the buffered points.
      sr.DataHoraUltimoStatusValido = buffer->Veiculo().DataUltimoPeriodicoConhecidoGMT;
      sr.DataHoraUltimoHistoricoConhecido = buffer->UltimoPonto();
    }
    return *buffer;
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, fmt::sprintf("TNotificacaoIntegrador.InicializarVeiculo [%s]: %s", chave, passo),
                               false);
    throw;
  }
}

// Returns the buffered points from inicio to fim, both included, and may add one at each edge by
// moving a neighbouring point in time. For points at 10:00, 10:02 and 10:04 and a first collection
// from 10:01 to 10:03, the result is 10:00 moved to 10:01, then 10:02, then 10:02 moved to 10:03.
std::vector<TPontoHistorico> TNotificacaoIntegrador::BuscarHistoricoVeiculo(TSetorRealizado& sr, TDateTime inicio,
                                                                            TDateTime fim) {
  std::lock_guard g(fTrava);
  std::vector<TPontoHistorico> r;
  THistoricoSetores& buffer = InicializarVeiculoSemTrava(sr, false);
  std::string passo = "Filtrar";
  try {
    const auto& pontos = buffer.getListaHistorico();
    const int32_t n = pontos.GetCount();
    if (n == 0) return r;
    const std::string prefixo = fmt::sprintf("TNotificacaoIntegrador.BuscarHistoricoVeiculo -> Veículo[%d][%s]",
                                             sr.CodigoVeiculo, DH(sr.DataExecucao));
    fLog->Adicionar(
        fmt::sprintf("%s Aplicar Filtro em %d pontos para o período de [%s] a [%s]", prefixo, n, DH(inicio), DH(fim)),
        false);
    int32_t i = 0;
    while (i < n && pontos.GetItems(i)->DataHora < inicio) ++i;
    passo = "Ponto Inicial";
    // The starting edge is added only for the beginning of the first collection in ListaColeta,
    // and only if an earlier point exists to be moved there.
    if (i > 0 && !sr.ListaColeta.empty() && inicio == sr.ListaColeta.front().DataInicio)
      r.push_back(ParaPonto(*Movido(*pontos.GetItems(i - 1), inicio)));
    passo = "Pontos do Periodo";
    for (; i < n && pontos.GetItems(i)->DataHora <= fim; ++i) r.push_back(ParaPonto(*pontos.GetItems(i)));
    passo = "Ponto Final";
    // i now stands at the first point after fim. The final edge is added only if such a point
    // exists, since otherwise the history has not yet passed the end of the period.
    if (i > 0 && i < n) r.push_back(ParaPonto(*Movido(*pontos.GetItems(i - 1), fim)));
    fLog->Adicionar(fmt::sprintf("%s: %d de %d Pontos Filtrados [%s] até a data [%s]", prefixo, r.size(), n, DH(inicio),
                                 DH(r.empty() ? 0 : r.back().DataHora)),
                    false);
  } catch (const std::exception& e) {
    fLog->AdicionarErroCritico(&e, "TNotificacaoIntegrador.BuscarHistoricoVeiculo." + passo, false);
    throw;
  }
  return r;
}

TDateTime TNotificacaoIntegrador::UltimoHistoricoConhecidoBase(TSetorRealizado& sr) {
  std::lock_guard g(fTrava);
  return UltimoHistoricoConhecidoBaseSemTrava(sr);
}

TDateTime TNotificacaoIntegrador::UltimoHistoricoConhecidoBaseSemTrava(TSetorRealizado& sr) {
  TDateTime r = sr.DataHoraUltimoHistoricoConhecido;
  THistoricoSetores* buffer = Procurar(sr);
  // Without a buffer, or after a full load, the sector's own time is returned unchanged and no
  // query is made: a full load means more rows may be waiting, so the device's last time would say
  // nothing about what was read.
  if (!buffer || buffer->UltimaCarga() >= kLimiteCargaHistorico) return r;
  TConexao& cx = Conexao();
  try {
    cx.Iniciar();
    TComando& q = Q("qryInfoHistoricos",
                    "SELECT DATAHORA_ULTIMO_HISTORICO FROM DISPOSITIVOS_INFO_HISTORICOS "
                    "WHERE CODIGODISPOSITIVO = :CODIGODISPOSITIVO");
    q.SetInteger("CODIGODISPOSITIVO", sr.CodigoDispositivo);
    q.Executar();
    if (q.Proximo()) {
      // The device's last history time is kept in GMT: compared in local time.
      if (!q.Campo("DATAHORA_ULTIMO_HISTORICO").IsNull())
        r = std::max(r, plataforma::UTCParaLocal(q.Campo("DATAHORA_ULTIMO_HISTORICO").AsDateTime()));
      q.Fechar();
    }
    // Retaining, because MontarListaHistorico may be in the middle of its own work on this
    // connection and ends the transaction itself afterwards.
    cx.CommitRetaining();
  } catch (const std::exception& e) {
    ConexaoFalhou(e);
    throw;
  }
  return r;
}

bool TNotificacaoIntegrador::RealizarNovaBaixa(TSetorRealizado& sr) {
  std::lock_guard g(fTrava);
  THistoricoSetores* buffer = Procurar(sr);
  // Asks without trimming, so points that are still needed are not lost. A sector without a buffer
  // answers false.
  return buffer && buffer->RealizarNovaBaixa(false);
}

void TNotificacaoIntegrador::RemoverSetorRealizado(TSetorRealizado& sr) {
  std::lock_guard g(fTrava);
  // The buffer is only marked here. LimparHistoricos erases it later, so references already handed
  // out remain usable until then.
  if (THistoricoSetores* buffer = Procurar(sr)) buffer->Remover();
}

void TNotificacaoIntegrador::LimparHistoricos() {
  std::lock_guard g(fTrava);
  // What was read ahead for the batch is not kept for the next one.
  fStatusAntecipados.clear();
  for (auto it = fListaBancoHorarios.begin(); it != fListaBancoHorarios.end();) {
    if (it->second->Removido()) {
      it = fListaBancoHorarios.erase(it);
      continue;
    }
    // Called for its trimming, and the answer is not used. Points needed beyond the 10 newest must
    // therefore be fetched before the batch is closed.
    it->second->RealizarNovaBaixa(true);
    // Makes the buffer due, so that the next batch reads fresh points instead of waiting for the
    // rest of the interval.
    it->second->ResetarTimeout();
    ++it;
  }
}

}  // namespace processos
