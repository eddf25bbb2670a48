/*
 * Decides which history points of one vehicle may be sent, tags them with the sector and
 * collection they fall in, and sends them in blocks. AddHistorico fills the buffer from messages
 * or from the database, while AddApontamento and AddStatus keep the sector list current. Processar
 * matches copies of the points against the sectors, sends what is released, then trims buffer and
 * list by the last point sent. While a sector opening is pending, nothing is sent. The status
 * table has to be loaded before apontamentos arrive, because an unknown code counts as the end of
 * a collection. Only that table takes a lock here.
 */
#include "servidores/historico/uSetorRealizadoHistoricos.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "componentes/Utils/FuncoesComuns.h"

namespace alim {

using ServidorDataBase_Intf::TSetor;

namespace {
// One millisecond as a fraction of a day, since TDateTime counts days.
constexpr double kMs = 1.0 / 86400000.0;
std::string D(TDateTime t) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", t); }
const char* TF(bool b) { return b ? "T" : "F"; }
// Whole seconds from `de` to `ate`.
int64_t SegundosInteiros(TDateTime de, TDateTime ate) {
  // The small term added before floor absorbs rounding in the subtraction: 59.99999995 s counts as
  // 60, not 59. A negative span rounds down, so -0.5 s gives -1.
  return static_cast<int64_t>(std::floor((ate - de) * 86400.0 + 1e-7));
}
// Processar tags and moves such copies, so the points in the buffer keep the values they arrived
// with.
std::unique_ptr<HistoricoTramix_dbDisp> Copia(const HistoricoTramix_dbDisp& p) {
  auto c = std::make_unique<HistoricoTramix_dbDisp>();
  c->Assign(p);
  return c;
}
}  // namespace

// Returns 0 when a is earlier, 1 when equal and 2 when later. Less than a millisecond apart is
// equal: a 0.4 ms before b gives 1, 5 ms before gives 0.
int CompararDatas(TDateTime a, TDateTime b) {
  if (std::fabs(a - b) < kMs) return 1;
  return a < b ? 0 : 2;
}

// Only a Controle that begins with "MB" marks a mobile terminal's sector: "MB12" gives false,
// while "XMB1" and an empty text give true.
bool SetorTeclado(const TSetorRealizadoStatus& s) { return s.Controle.rfind("MB", 0) != 0; }

// --- status table -------------------------------------------------------------------------------

void TListaStatusMacro::Carregar(TCargaInicialStatusSetores& bd) {
  // The lock is held for the whole database read, so Classificar waits rather than seeing a
  // half-filled table.
  std::lock_guard g(m_);
  itens_.clear();
  bd.CargaInicialStatusSetores([&](const TLinhaStatusSetor& l) {
    if (itens_.count(l.Codigo)) return;  // the first row read for a status stays
    TStatusMacro s;
    s.Codigo = l.Codigo;
    // Either the identifier or the flag column is enough, and one status can carry several flags:
    // "COL" with FinalizaSetor "T" sets both, and Classificar then decides by precedence.
    s.IniciaColeta = l.Identificador == "COL" || l.IniciaColeta == "T";
    s.FinalizaSetor = l.Identificador == "FIM" || l.FinalizaSetor == "T";
    s.IniciaSetor = l.Identificador == "INI" || l.IniciaSetor == "T";
    itens_[l.Codigo] = s;
  });
}

// The order of the tests is the precedence: starting a collection beats starting a sector, which
// beats finishing one. A status with no flag, or missing from the table, closes the collection.
TAcaoStatusMacro TListaStatusMacro::Classificar(int32_t codigo) {
  std::lock_guard g(m_);
  auto it = itens_.find(codigo);
  if (it == itens_.end()) return TAcaoStatusMacro::FinalizarColeta;
  if (it->second.IniciaColeta) return TAcaoStatusMacro::IniciarColeta;
  if (it->second.IniciaSetor) return TAcaoStatusMacro::IniciarSetor;
  if (it->second.FinalizaSetor) return TAcaoStatusMacro::FinalizarSetor;
  return TAcaoStatusMacro::FinalizarColeta;
}

size_t TListaStatusMacro::Quantidade() {
  std::lock_guard g(m_);
  return itens_.size();
}

// Built on the first call and shared by the whole process; the language makes that first
// construction thread-safe.
TListaStatusMacro& ListaStatusMacro() {
  static TListaStatusMacro lista;
  return lista;
}

// --- creation -----------------------------------------------------------------------------------

TSetorRealizadoHistoricos::TSetorRealizadoHistoricos(int32_t codigoVeiculo, plataforma::bd::TBancoDados* banco,
                                                     int32_t timeoutMacroSegundos, std::string numeroSerie,
                                                     TEnviarHistoricos enviar, const dbd::TConfigBanco* config,
                                                     plataforma::bd::TTransacao* transacaoWorker)
    : TimeoutMacroSegundos(timeoutMacroSegundos),
      enviar_(std::move(enviar)),
      codigoVeiculo_(codigoVeiculo),
      numeroSerie_(std::move(numeroSerie)) {
  std::string passo;
  // The serial becomes a folder name: only letters, digits, "-" and "_" survive.
  log_ = CriarLogger("Logs/HistoricoStatusColeta/" + dbd::SerialSeguroParaArquivo(numeroSerie_) + "/",
                     "TSetorRealizadoHistoricos_", passo);
  try {
    Depurar(log_, [&] { return std::string("InicializarVariaveis - CriandoConexãoBD"); });
    conexao_ = std::make_unique<TCargaInicialStatusSetores>(log_.get(), banco, numeroSerie_, codigoVeiculo, config,
                                                            transacaoWorker);
    dataHoraUltimoEnvio_ = plataforma::Agora();
    veiculo_.Codigo = codigoVeiculo;
    veiculo_.NumeroSerieAVL = numeroSerie_;
    // Reads the control row, creates it if absent and reads again. With no row, attempts 0 and 1
    // each read and then create; the third entry throws. A non-zero code ends the loop.
    for (int tentativa = 0; codigoControle_ == 0; ++tentativa) {
      if (tentativa == 2) throw Exception("Linha de controle do veículo não encontrada");
      Depurar(log_, [&] { return std::string("InicializarVariaveis - CargaInicialControle"); });
      TControleVeiculo c;
      conexao_->CargaInicialControle(c);
      codigoControle_ = c.Codigo;
      if (codigoControle_ == 0) {
        Depurar(log_, [&] { return std::string("InicializarVariaveis - InicializarControleVeiculo"); });
        conexao_->InicializarControleVeiculo();
        continue;
      }
      codigoDispositivoAVL_ = c.CodigoDispositivoAVL;
      codigoEmpresa_ = c.CodigoEmpresa;
      codigoUltimoHistorico_ = c.CodigoUltimoHistorico;
      ultimoHistoricoGMT_ = c.DataHoraGMT;
      ultimoHistoricoLocal_ = c.DataHora;
      // A control row without a last sending time leaves the current time set above.
      if (c.DataHoraUltimoEnvio > 0) dataHoraUltimoEnvio_ = c.DataHoraUltimoEnvio;
      ultimoSequencial_ = c.SequencialControleVeiculo;
    }
    // With no history sent yet, reading starts at today's midnight less the macro timeout, instead
    // of at date zero. With a timeout of 3600 s that is 23:00 of the day before.
    if (ultimoHistoricoGMT_ == 0)
      ultimoHistoricoGMT_ = std::floor(plataforma::Agora()) - TimeoutMacroSegundos / 86400.0;
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, "TSetorRealizadoHistoricos.Create", false);
    throw;
  }
  Depurar(log_, [&] {
    return std::string(fmt::sprintf("Create.BuscarSetoresRealizadosAbertos(V[%d] D[%d] NS[%s] CtrV[%d] DHH[%s])",
                                    codigoVeiculo_, codigoDispositivoAVL_, numeroSerie_, codigoControle_,
                                    D(ultimoHistoricoGMT_)));
  });
  // Has to come after the control row is read: loading sectors and collections compares their
  // dates with ultimoHistoricoLocal_.
  BuscarSetores(0);
  if (setores_.empty()) Depurar(log_, [&] { return std::string(" |-> Nenhum setor realizado encontrado"); });
}

TSetorRealizadoHistoricos::~TSetorRealizadoHistoricos() {
  if (log_) Depurar(log_, [&] { return std::string("Destruindo Objetos"); });
  // The connection was given the raw log_ pointer, so it is released while the logger still
  // exists.
  conexao_.reset();
}

// Each row found goes through CarregarSetoresRealizados, which skips sectors already listed. A
// start of 0 is used for full loads; AddApontamento passes the time of its event.
void TSetorRealizadoHistoricos::BuscarSetores(TDateTime inicio) {
  conexao_->BuscarSetoresRealizadosAbertos(true, inicio,
                                           [&](const TLinhaSetorRealizado& l) { CarregarSetoresRealizados(l); });
}

// --- history buffer -----------------------------------------------------------------------------

bool TSetorRealizadoHistoricos::ControlePacoteHistorico(const TPontos& r) {
  if (r.empty()) {
    Depurar(log_, [&] { return std::string("SEM HISTORICO PARA ADICIONAR"); });
    return false;
  }
  // The packet must continue the known sequence exactly. With 120 as the last number, a first
  // point of 121 is accepted; 123 means points are missing, and the caller reads the database
  // instead.
  const bool ok = r.front()->SequencialControleVeiculo == ultimoSequencial_ + 1;
  Depurar(log_, [&] {
    return std::string(fmt::sprintf("ControlePacoteHistorico: Último Conhecido [%d] Primeiro Recebido [%d] - %s",
                                    ultimoSequencial_, r.front()->SequencialControleVeiculo,
                                    ok ? "OK" : "FORÇAR LEITURA BD"));
  });
  return ok;
}

void TSetorRealizadoHistoricos::AcrescentarPontos(TPontos& r, bool comLimite) {
  // The whole batch gets one arrival time. The holding timeout in Processar counts from this
  // stamp, not from when the point was recorded.
  const TDateTime agora = plataforma::Agora();
  for (auto& p : r) {
    // On reaching the limit the rest of the packet is left out and bufferCheio_ set.
    // ultimoSequencial_ stays at the last point accepted, and later loads take the rest from the
    // database.
    if (comLimite && (bufferCheio_ || static_cast<int>(buffer_.size()) >= kLimiteBuffer)) {
      Depurar(log_, [&] { return std::string("Limite Buffer Histórico atingido OU BufferCheio"); });
      bufferCheio_ = true;
      return;
    }
    p->DataHoraGeracao = agora;
    ultimoSequencial_ = p->SequencialControleVeiculo;
    buffer_.push_back(std::move(p));
  }
}

void TSetorRealizadoHistoricos::AddHistorico(const VeiculoTramix_dbDisp& v) {
  // The points in the message are ignored here, because the reload starts from the last point sent
  // and replaces the buffer.
  if (bufferCheio_ && static_cast<int>(buffer_.size()) < kLimiteBuffer) {
    // The database holds more than the buffer: it is the source until it is worked off.
    CarregarHistoricos();
  } else {
    TPontos r;
    if (v.ListaHistoricosBus)
      for (int i = 0; i < v.ListaHistoricosBus->GetCount(); ++i) r.push_back(Copia(*v.ListaHistoricosBus->GetItems(i)));
    Depurar(log_, [&] {
      return std::string(fmt::sprintf("Acrescentar %d novos pontos a lista com %d", static_cast<int>(r.size()),
                                      static_cast<int>(buffer_.size())));
    });
    // Processar returns a different result for a drained buffer depending on this flag, so a pass
    // fed by messages has to clear it.
    carregadoDoBanco_ = false;
    // Leading points already known by sequence number are dropped: with 50 as the last, a packet
    // of 49, 50, 51 keeps only 51.
    size_t k = 0;
    while (k < r.size() && r[k]->SequencialControleVeiculo <= ultimoSequencial_) ++k;
    r.erase(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(k));
    if (!r.empty()) {
      if (!buffer_.empty()) {
        // Leading points dated before the newest buffered one are dropped as well. The scans in
        // Processar and ProcessarLimpeza stop at the first later date and depend on time order.
        const TDateTime ultimo = buffer_.back()->DataHoraGMT;
        k = 0;
        while (k < r.size() && Anterior(r[k]->DataHoraGMT, ultimo)) ++k;
        r.erase(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(k));
        if (bufferCheio_)
          Depurar(log_, [&] { return std::string("Não adicionado por já estar com buffer cheio"); });
        else if (ControlePacoteHistorico(r))
          AcrescentarPontos(r, true);
        else
          CarregarHistoricos();
      } else if (ControlePacoteHistorico(r)) {
        // An empty buffer takes the whole packet, even one longer than kLimiteBuffer.
        AcrescentarPontos(r, false);
      } else {
        CarregarHistoricos();
      }
    }
  }
  Depurar(log_, [&] {
    return std::string(fmt::sprintf("ListaHistórico com total de %d pontos", static_cast<int>(buffer_.size())));
  });
}

void TSetorRealizadoHistoricos::CarregarHistoricos() {
  log_->InicioProcedimento(fmt::sprintf("Carregar Históricos a partir de %s GMT", D(ultimoHistoricoGMT_)), false, true,
                           stDebug);
  // Dropping unsent points loses nothing, since the query starts at the last point sent and covers
  // them again.
  buffer_.clear();
  auto linhas = conexao_->CargaInicialHistorico(ultimoHistoricoGMT_);
  carregadoDoBanco_ = true;
  if (veiculo_.Codigo == 0) {
    veiculo_.Codigo = codigoVeiculo_;
    veiculo_.CodigoDispositivoAVL = codigoDispositivoAVL_;
    veiculo_.CodigoEmpresa = codigoEmpresa_;
    veiculo_.NumeroSerieAVL = numeroSerie_;
  }
  buffer_ = std::move(linhas);
  // A load that reaches the limit is taken as partial: the database may hold more, so packets from
  // messages are not appended until the buffer is worked off.
  bufferCheio_ = static_cast<int>(buffer_.size()) >= kLimiteBuffer;
  std::string l = fmt::sprintf("%d pontos carregados.", static_cast<int>(buffer_.size()));
  if (!buffer_.empty()) {
    const bool dois = buffer_.size() >= 2;
    l += " Horario[" + D(buffer_.front()->DataHoraGMT) + (dois ? " - " + D(buffer_.back()->DataHoraGMT) : "") +
         "] ControlePacoteHistorico[" + std::to_string(buffer_.front()->SequencialControleVeiculo) +
         (dois ? " - " + std::to_string(buffer_.back()->SequencialControleVeiculo) : "") + "]";
    // The next packet's continuity is judged against the last point loaded. An empty load leaves
    // the known number as it was.
    ultimoSequencial_ = buffer_.back()->SequencialControleVeiculo;
  }
  l += std::string(" BufferCheio = ") + TF(bufferCheio_);
  Depurar(log_, [&] { return std::string(l); });
  log_->TerminoProcedimento(false);
}

// --- classification and sending -----------------------------------------------------------------

bool TSetorRealizadoHistoricos::Processar(int32_t timeoutHistoricoSegundos) {
  // Names the step in progress, so the critical error in the catch tells where the pass stopped.
  std::string passo = "CarregarHistoricos";
  log_->InicioProcedimento("Processar", false, true, stDebug);
  // Closes the log procedure on every way out, including the early return and the rethrow.
  struct Fim {
    TNorvaleLogger& l;
    ~Fim() { l.TerminoProcedimento(false); }
  } fim{*log_};
  try {
    // One transaction for the whole pass: the control rows are committed together at its end.
    std::string passoConexao;
    conexao_->CriarConexao(passoConexao);
    if (bufferCheio_ && buffer_.empty()) CarregarHistoricos();
    passo = "Apontamento Pendente";
    // The sectors are reread to look for the awaited opening. If it is still missing, the pass
    // commits and leaves, since points sent now would go out without that sector's tags. The
    // buffer stays as it is for the next pass.
    if (pendente_) {
      RecarregaSetoresRealizadosPendentes();
      if (pendente_) {  // nothing goes while a sector opening is awaited
        conexao_->ConfirmarTodas();
        return true;
      }
    }
    passo = "Copiar Pontos";
    TPontos w;
    w.reserve(buffer_.size());
    // Tagging and sending use up this list. Points held back stay untouched in buffer_ and are
    // judged again next time, perhaps with more sectors known.
    for (auto& p : buffer_) w.push_back(Copia(*p));
    if (!w.empty())
      Depurar(log_, [&] {
        return std::string(fmt::sprintf("Tamanho original da base: %d - Das %s às %s", static_cast<int>(w.size()),
                                        D(w.front()->DataHoraGMT), D(w.back()->DataHoraGMT)));
      });
    // Skips what was already sent, by GMT. The scan stops at the first later point and so needs
    // the buffer in time order.
    size_t k = 0;
    while (k < w.size() && !Posterior(w[k]->DataHoraGMT, ultimoHistoricoGMT_)) ++k;
    w.erase(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(k));
    if (w.empty()) {
      Depurar(log_, [&] { return std::string("Sem histórico para enviar"); });
    } else if (setores_.empty()) {
      Depurar(log_, [&] { return std::string("Sem Setores realizados para validar - enviar atual"); });
      const TDateTime agora = plataforma::Agora();
      // With no sector to match, a point goes only after waiting longer than the timeout, during
      // which an opening can still arrive and claim it. With a timeout of 60, a point that arrived
      // 60 s ago waits and one of 61 s goes.
      std::erase_if(
          w, [&](const auto& p) { return SegundosInteiros(p->DataHoraGeracao, agora) <= timeoutHistoricoSegundos; });
      passo = "EnviarHistoricos";
      if (!w.empty()) EnviarHistoricos(w);
    } else {
      Depurar(log_, [&] {
        return std::string(fmt::sprintf("%d Setores realizados para tratar", static_cast<int>(setores_.size())));
      });
      passo = "Avaliar Pontos";
      const TDateTime agora = plataforma::Agora();
      const bool dbg = log_->LogLevel() == stDebug;
      // i walks the points and j the sectors, and neither goes back. Every turn of the loop
      // advances one of them or ends the sweep, which works only with both lists in time order.
      size_t i = 0, j = 0;
      std::optional<long> limite;  // index into w; nullopt with `semLimite` = held from the first point
      bool semLimite = false, fimVarredura = false;
      // Tells whether the last sector that held a point was a keyboard one; it decides how points
      // in the gap after that sector are marked.
      std::optional<bool> ultimoTeclado;
      // Extra points for the edges of a collection. They are kept apart during the sweep, because
      // inserting them at once would shift the indexes i and limite.
      std::unique_ptr<HistoricoTramix_dbDisp> refEntrada, refSaida;
      size_t posEntrada = 0, posSaida = 0;
      while (i < w.size() && !fimVarredura) {
        HistoricoTramix_dbDisp& p = *w[i];
        std::string trace =
            dbg ? fmt::sprintf("[%4.d]", static_cast<int>(i)) + " Avaliando: " + D(p.DataHora) : std::string();
        if (j == setores_.size()) {
          trace += " - Sem SR";
          // Past the last sector, the first point still inside its waiting time ends the sweep. If
          // that is point 7, limite becomes 6 and points 0 to 6 go.
          if (SegundosInteiros(p.DataHoraGeracao, agora) <= timeoutHistoricoSegundos) {
            if (i > 0) {
              limite = static_cast<long>(i - 1);
              Depurar(log_, [&] {
                return std::string(trace + fmt::sprintf(" : %ds", static_cast<int>(SegundosInteiros(
                                                                      w[i - 1]->DataHoraGeracao, agora))));
              });
            } else {
              // Even the first point has to wait. limite stays empty, which later empties w, so
              // nothing is sent.
              semLimite = true;
            }
            fimVarredura = true;
            break;
          }
          ++i;
          continue;
        }
        TSetorRealizadoStatus& s = setores_[j];
        if (dbg) trace += fmt::sprintf(": Ini[%s] Fim[%s]", D(s.DataHoraSetorInicio), D(s.DataHoraSetorFim));
        if (Anterior(p.DataHora, s.DataHoraSetorInicio)) {
          // Before a sector starts, a point is outside any collection. After a keyboard sector the
          // point keeps the mark it arrived with.
          if (!(ultimoTeclado && *ultimoTeclado)) p.EmColeta = "F";
          Depurar(log_, [&] { return std::string(trace + " - Avança"); });
          ++i;
          continue;
        }
        if (s.DataHoraSetorFim != 0 && Posterior(p.DataHora, s.DataHoraSetorFim)) {
          s.DataHoraUltimoHistoricoConhecido = p.DataHora;
          Depurar(log_,
                  [&] { return std::string(trace + fmt::sprintf(" UltimoHistorico[%s] PROX SR", D(p.DataHora))); });
          // The sector is over, and Processado lets ProcessarLimpeza close its control row and
          // remove it. Only j advances, so the same point is tried against the next sector.
          s.Processado = true;
          ++j;
          continue;
        }
        const bool teclado = SetorTeclado(s);
        ultimoTeclado = teclado;
        // An open sector compares the GMT time of the point with its last valid status. A closed
        // one compares local times and always accepts here, since points past its end were dealt
        // with above.
        const bool aceita = s.DataHoraSetorFim == 0 ? !Posterior(p.DataHoraGMT, s.DataHoraUltimoStatusValido)
                                                    : !Posterior(p.DataHora, s.DataHoraSetorFim);
        Depurar(log_, [&] {
          return std::string(fmt::sprintf("%s: DHAceita <%s> OR SR_KBD <%s>", trace, TF(aceita), TF(teclado)));
        });
        if (!aceita && !teclado) {
          // A mobile terminal's sector is released only up to its last valid status.
          Depurar(log_, [&] {
            return std::string(
                fmt::sprintf("%s -> Caindo fora por UltStatus[%s]", trace, D(s.DataHoraUltimoStatusValido)));
          });
          // With a last valid status of 10:00 GMT, a point at 10:05 stops the sweep and the points
          // before it are released. The rest waits until AddStatus or an apontamento brings a
          // later status.
          if (i > 0)
            limite = static_cast<long>(i - 1);
          else
            semLimite = true;
          fimVarredura = true;
          break;
        }
        Depurar(log_, [&] { return std::string(fmt::sprintf("%s - PROCESSANDO [%s]", trace, s.Controle)); });
        // The tags are written on the copy, not on the buffered point, so a point held back never
        // carries tags from an earlier pass.
        p.ApelidoSetor = s.Apelido;
        p.CodigoSetor = s.CodigoSetor;
        p.ControleMacro = s.Controle;
        p.DataExecucaoSetor = s.DataExecucao;
        p.CodigoSetorRealizado = s.CodigoSetorRealizado;
        p.DataHoraAberturaSetorRealizado = s.DataHoraSetorInicio;
        p.InfoSetor = "H";
        if (teclado) {
          Depurar(log_, [&] {
            return std::string(fmt::sprintf("%s: Aberto por Teclado - Usa ColetaHistorico[%s]", trace, p.EmColeta));
          });
          // The first point outside a keyboard collection is forced inside, so the collection
          // includes its exit point. Marks arriving as T, F, F leave as T, T, F, because
          // s.EmColeta is cleared at the second one.
          if (s.EmColeta && p.EmColeta == "F") {
            Depurar(log_,
                    [&] { return std::string(trace + ": PRIMEIRO PONTO FORA DA COLETA - FORÇA DENTRO DA COLETA"); });
            s.EmColeta = false;
            p.EmColeta = "T";
          } else {
            s.EmColeta = p.EmColeta == "T";
          }
          s.DataHoraUltimoHistoricoConhecido = p.DataHora;
        } else if (s.ListaColeta.empty()) {
          Depurar(log_, [&] { return std::string(trace + ": SEM COLETAS - AVANÇA HISTORICO"); });
          s.EmColeta = false;
          p.EmColeta = "F";
          s.DataHoraUltimoHistoricoConhecido = p.DataHora;
        } else {
          size_t c = 0;
          // c is not advanced: each turn either leaves the loop or erases the collection at c,
          // which brings the next one to the same index.
          while (c < s.ListaColeta.size()) {
            const TSetorColeta col = s.ListaColeta[c];
            Depurar(log_, [&] {
              return std::string(
                  fmt::sprintf("%s: Avaliando Coleta [%s - %s]", trace, D(col.DataInicio), D(col.DataFim)));
            });
            // Both ends belong to the collection. An end of 0 means it is still open, so every
            // point from its start on is inside.
            const bool dentro =
                !Anterior(p.DataHora, col.DataInicio) && (col.DataFim == 0 || !Posterior(p.DataHora, col.DataFim));
            if (dentro) {
              Depurar(log_, [&] { return std::string(trace + ": EM COLETA - AVANÇA HISTORICO"); });
              // On entry the point before the collection is marked too. With points at 10:00 and
              // 10:02 and a start at 10:01, both become "T".
              if (!s.EmColeta) {
                if (i == 0) {
                  // The first point of the pass has no predecessor in w to mark. A copy of it,
                  // handed with the collection's start to BuscarReferenciaHistorico, takes that
                  // role and is inserted ahead of it.
                  refEntrada = Copia(p);
                  conexao_->BuscarReferenciaHistorico(*refEntrada, col.DataInicio);
                  refEntrada->EmColeta = "T";
                  posEntrada = 0;
                  Depurar(log_, [&] {
                    return std::string(fmt::sprintf("%s: EM COLETA - ADD APONTAMENTO COMO HISTORICO: %s", trace,
                                                    D(refEntrada->DataHora)));
                  });
                } else {
                  Depurar(log_, [&] {
                    return std::string(
                        fmt::sprintf("%s: EM COLETA - MARCAR PONTO ANTERIOR: %s", trace, D(w[i - 1]->DataHora)));
                  });
                  w[i - 1]->EmColeta = "T";
                }
              }
              // DataHoraUltimoHistoricoConhecido is not moved while inside a collection; the exit
              // test further down compares it with the collection's end.
              s.EmColeta = true;
              p.EmColeta = "T";
              break;
            }
            if (Posterior(col.DataInicio, p.DataHora)) {
              Depurar(log_, [&] { return std::string(trace + ": PRÉ COLETA - AVANÇA HISTORICO"); });
              // The collection lies ahead, so it stays in the list for the points to come.
              s.DataHoraUltimoHistoricoConhecido = p.DataHora;
              s.EmColeta = false;
              p.EmColeta = "F";
              break;
            }
            // P after the closed collection.
            if (s.EmColeta && Anterior(s.DataHoraUltimoHistoricoConhecido, col.DataFim)) {
              Depurar(log_, [&] {
                return std::string(
                    fmt::sprintf("%s: SAIDA COLETA - MARCA PONTO AINDA EM CLIENTE: %s", trace, D(p.DataHora)));
              });
              // The first point after the collection still counts as inside. For a collection from
              // 10:00 to 10:10 with none after it, points at 10:08, 10:12 and 10:14 become T, T
              // and F.
              p.EmColeta = "T";
              if (i + 1 == w.size()) {
                // When the exit point is the last one of the pass, a copy taken to
                // BuscarReferenciaHistorico with the collection's end is added. It is inserted
                // just before the exit point.
                refSaida = Copia(p);
                conexao_->BuscarReferenciaHistorico(*refSaida, col.DataFim);
                posSaida = i;
                Depurar(log_, [&] {
                  return std::string(fmt::sprintf("%s: SAIDA COLETA - ADD APONTAMENTO COMO HISTORICO: %s", trace,
                                                  D(refSaida->DataHora)));
                });
              }
            }
            // This reads s.EmColeta before the next line clears it. In the other order the exit
            // point marked above would fall back to "F".
            if (!s.EmColeta) p.EmColeta = "F";
            s.EmColeta = false;
            Depurar(log_, [&] { return std::string(trace + ": PÓS COLETA - Descarta coleta e avalia a próxima"); });
            s.DataHoraUltimoHistoricoConhecido = p.DataHora;
            s.ListaColeta.erase(s.ListaColeta.begin() + static_cast<std::ptrdiff_t>(c));
          }
        }
        ++i;
      }
      // The sweep reached the end without stopping, so all points are released.
      if (!fimVarredura && !w.empty()) limite = static_cast<long>(w.size() - 1);
      passo = "AdicionarPontosColeta";
      // The limit is turned from an index into a time before the extra points go in, because the
      // insertion moves the indexes and empties the old list.
      std::optional<TDateTime> limiteGMT;
      if (limite) limiteGMT = w[static_cast<size_t>(*limite)]->DataHoraGMT;
      if (refEntrada || refSaida) {
        TPontos n;
        n.reserve(w.size() + 2);
        for (size_t x = 0; x < w.size(); ++x) {
          // The entry point goes in before the exit point, so they keep their order when both
          // belong to position 0.
          if (refEntrada && x == posEntrada) n.push_back(std::move(refEntrada));
          if (refSaida && x == posSaida) n.push_back(std::move(refSaida));
          n.push_back(std::move(w[x]));
        }
        w = std::move(n);
      }
      passo = "Preparar Pontos para Envio";
      // The extra points are held to the same time limit as the others. No limit means that no
      // point was released.
      if (limiteGMT)
        std::erase_if(w, [&](const auto& p) { return Posterior(p->DataHoraGMT, *limiteGMT); });
      else
        w.clear();
      (void)semLimite;
      if (!w.empty()) {
        Depurar(log_, [&] {
          return std::string(fmt::sprintf("Tamanho Total a ser enviado: %d", static_cast<int>(w.size())));
        });
        passo = "EnviarHistoricos";
        EnviarHistoricos(w);
      }
    }
    passo = "ProcessarLimpeza";
    // Runs after the sending, whose last-point marks decide what can be dropped, and before the
    // commit, so that its control updates join the same transaction.
    ProcessarLimpeza();
    conexao_->ConfirmarTodas();
    // False means that a buffer loaded full from the database has been used up and more rows may
    // remain there. A buffer filled from messages gives true.
    if (bufferCheio_ && buffer_.empty()) return !carregadoDoBanco_;
    return true;
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, "Processar -> " + passo, false);
    // The next pass rereads from the last point sent: nothing lost, nothing sent twice.
    bufferCheio_ = true;
    buffer_.clear();
    // A rollback that fails leaves the connection in doubt: said in the log, the original error goes on.
    try {
      conexao_->Rollback();
    } catch (const std::exception& r) {
      log_->AdicionarErroCritico(&r, "Processar -> Rollback", false);
    } catch (...) {
      const Exception r("erro desconhecido ao desfazer a transação");
      log_->AdicionarErroCritico(&r, "Processar -> Rollback", false);
    }
    // The handlers for the rollback have ended by now, so this rethrows the original error and not
    // the one from the rollback.
    throw;
  }
}

// Needs at least one point, since the last one is read before the loop. The points are moved into
// the message, so w holds nothing usable afterwards.
void TSetorRealizadoHistoricos::EnviarHistoricos(TPontos& w) {
  ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp mensagem;
  VeiculoTramix_dbDisp& v = mensagem.Add();
  v.Codigo = veiculo_.Codigo;
  v.CodigoDispositivoAVL = veiculo_.CodigoDispositivoAVL;
  v.CodigoEmpresa = veiculo_.CodigoEmpresa;
  v.DataUltimoPeriodicoConhecido = veiculo_.DataUltimoPeriodicoConhecido;
  v.DataUltimoPeriodicoConhecidoGMT = veiculo_.DataUltimoPeriodicoConhecidoGMT;
  v.HistoricoPeriodico = veiculo_.HistoricoPeriodico;
  v.NumeroSerieAVL = veiculo_.NumeroSerieAVL;
  // What the bookkeeping needs of the last point, taken before the points move into the message.
  const int64_t codigoUltimo = w.back()->Codigo;
  const TDateTime gmtUltimo = w.back()->DataHoraGMT, localUltimo = w.back()->DataHora;
  // A load that needs several messages waits 100 ms before each, the first included. If
  // kPontosPorMensagem were 100, 250 points would go as 100, 100 and 50; a load that fits in one
  // message goes without a pause.
  const bool pausar = static_cast<int>(w.size()) > kPontosPorMensagem;
  for (size_t ini = 0; ini < w.size(); ini += kPontosPorMensagem) {
    const size_t fim = std::min(w.size(), ini + kPontosPorMensagem);
    if (pausar) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string resumo;
    if (log_->LogLevel() == stDebug) {
      const auto& a = *w[ini];
      const auto& b = *w[fim - 1];
      resumo = "[" + D(a.DataHora) + fmt::sprintf("<%d>", a.SequencialControleVeiculo);
      if (fim - ini >= 2) resumo += " - " + D(b.DataHora) + fmt::sprintf("<%d>", b.SequencialControleVeiculo);
    }
    auto& l = v.GetListaHistoricosBus();
    l.Clear();
    l.Resize(static_cast<int32_t>(fim - ini));
    for (size_t x = ini; x < fim; ++x) l.SetItems(static_cast<int32_t>(x - ini), std::move(w[x]));
    // The same message object is refilled for the next block and ends with this method, so the
    // callback has to take what it needs before it returns.
    enviar_(mensagem, EnvioQueue);
    Depurar(log_, [&] { return fmt::sprintf("Enviados %d pontos : %s]", static_cast<int>(fim - ini), resumo); });
  }
  dataHoraUltimoEnvio_ = plataforma::Agora();
  // The three marks move together and only forward. A batch whose last point is not later than the
  // known one leaves them alone.
  if (Posterior(gmtUltimo, ultimoHistoricoGMT_)) {
    codigoUltimoHistorico_ = codigoUltimo;
    ultimoHistoricoGMT_ = gmtUltimo;
    ultimoHistoricoLocal_ = localUltimo;
  }
  if (ultimoHistoricoGMT_ > 0) {
    Depurar(log_, [&] {
      return std::string(fmt::sprintf("AtualizarEnvioUltimoHistorico (Codigo[%d]  HistoricoGMT[%d : %s])",
                                      codigoControle_, codigoUltimoHistorico_, D(ultimoHistoricoGMT_)));
    });
    // Stores the last point sent, so that a new object for this vehicle resumes from there.
    // Processar commits it at the end of its pass.
    conexao_->AtualizarEnvioUltimoHistorico(codigoControle_, codigoUltimoHistorico_, dataHoraUltimoEnvio_);
  }
}

void TSetorRealizadoHistoricos::ProcessarLimpeza() {
  Depurar(log_, [&] {
    return std::string(fmt::sprintf("Processar Limpeza - PRÉ [%d Historicos] [%d SetoresRealizados]",
                                    static_cast<int>(buffer_.size()), static_cast<int>(setores_.size())));
  });
  // Buffered points up to the last one sent are no longer needed; later ones stay for the next
  // pass.
  size_t k = 0;
  while (k < buffer_.size() && !Posterior(buffer_[k]->DataHoraGMT, ultimoHistoricoGMT_)) ++k;
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(k));
  for (size_t i = 0; i < setores_.size();) {
    auto& s = setores_[i];
    // Stops at the first unfinished sector whose known history is later than the last point sent:
    // its progress is not yet backed by sent data. Finished sectors are written in any case. The
    // dates compared are local.
    if (!s.Processado && Posterior(s.DataHoraUltimoHistoricoConhecido, ultimoHistoricoLocal_)) break;
    Depurar(log_, [&] {
      return std::string(fmt::sprintf(
          "AtualizarControle[%d] UltimoHistoricoConhecido[%s] UltimoHistoricoProcessadoGMT [%s] SR.Ini[%s] "
          "SR.Fim[%s] UltimoStatus[%s] EmColeta[%s] Processado[%s]",
          s.CodigoSetorRealizado, D(s.DataHoraUltimoHistoricoConhecido), D(ultimoHistoricoGMT_),
          D(s.DataHoraSetorInicio), D(s.DataHoraSetorFim), D(s.DataHoraUltimoStatusValido), TF(s.EmColeta),
          TF(s.Processado)));
    });
    conexao_->FinalizarControle(s.CodigoSetorRealizado, s.EmColeta, s.Processado, s.DataHoraUltimoStatusValido,
                                s.DataHoraUltimoHistoricoConhecido);
    // After an erase the next sector has slid into index i, so i advances only when the sector
    // stays.
    if (s.Processado)
      setores_.erase(setores_.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  Depurar(log_, [&] {
    return std::string(fmt::sprintf("Processar Limpeza - PÓS [%d Historicos] [%d SetoresRealizados]",
                                    static_cast<int>(buffer_.size()), static_cast<int>(setores_.size())));
  });
}

// --- sectors, apontamentos, statuses ------------------------------------------------------------

void TSetorRealizadoHistoricos::CarregarSetoresRealizados(const TLinhaSetorRealizado& r) {
  log_->InicioProcedimento("CarregarSetoresRealizados", false, true, stDebug);
  struct Fim {
    TNorvaleLogger& l;
    ~Fim() { l.TerminoProcedimento(false); }
  } fim{*log_};
  // A sector already listed is left as it is, because its collections and marks in memory may be
  // ahead of the row just read.
  for (auto& s : setores_)
    if (s.CodigoSetorRealizado == r.CodigoRealizado) {
      Depurar(log_, [&] {
        return std::string(
            fmt::sprintf("SetorRealizado Codigo[%d] Controle [%s] já carregado", r.CodigoRealizado, r.Controle));
      });
      return;
    }
  Depurar(log_, [&] {
    return std::string(
        fmt::sprintf("Verificar SetorRealizado Codigo[%d] Controle [%s] DataExecução [%s], DHI [%s] DHF [%s]",
                     r.CodigoRealizado, r.Controle, D(r.DataExecucao), D(r.DataHoraInicio), D(r.DataHoraFim)));
  });
  // The list has to stay in order of start time for the sweep in Processar. A row that starts
  // before a listed sector empties the list and is not added.
  for (auto& s : setores_)
    if (Posterior(s.DataHoraSetorInicio, r.DataHoraInicio)) {
      Depurar(log_, [&] {
        return std::string(
            fmt::sprintf("FORÇAR CARGA DO BD - SR [%d] de [%s] na lista é posterior ao que está sendo "
                         "adicionado [%d] de [%s]",
                         s.CodigoSetorRealizado, D(s.DataHoraSetorInicio), r.CodigoRealizado, D(r.DataHoraInicio)));
      });
      setores_.clear();
      return;
    }
  TSetorRealizadoStatus s;
  s.Apelido = r.Apelido;
  s.ChaveEstrangeira = r.ChaveEstrangeira;
  s.CodigoSetor = r.CodigoSetor;
  s.CodigoVeiculo = r.CodigoVeiculo;
  s.CodigoDispositivo = r.CodigoDispositivo;
  s.CodigoDispositivoMobile = r.CodigoDispositivoMobile;
  s.CodigoEmpresa = r.CodigoEmpresa;
  s.IdentificadorVeiculo = r.IdentificadorVeiculo;
  s.NumeroSerie = r.NumeroSerie;
  s.Placa = r.Placa;
  s.CodigoSetorRealizado = r.CodigoRealizado;
  s.Controle = r.Controle;
  s.DataExecucao = r.DataExecucao;
  s.DataHoraSetorInicio = r.DataHoraInicio;
  s.DataHoraSetorFim = r.DataHoraFim;
  s.EmColeta = r.EmColeta == "T";
  s.DataHoraUltimoHistoricoConhecido = r.DataHoraGMTHistorico;
  s.DataHoraUltimoStatusValido = r.DataHoraGMTStatusMobile;
  // The sector's history mark is older than the last point sent, so points in between may have
  // gone out without its tags. The sector is marked for reprocessing in the database.
  if (Anterior(s.DataHoraUltimoHistoricoConhecido, ultimoHistoricoLocal_)) {
    Depurar(log_, [&] {
      return std::string(fmt::sprintf(" * * AGENDAR REPROCESSAMENTO SR[%d] DH_SR[%s] < DH_HS[%s]",
                                      s.CodigoSetorRealizado, D(s.DataHoraUltimoHistoricoConhecido),
                                      D(ultimoHistoricoLocal_)));
    });
    conexao_->MarcarReprocessamento(s.CodigoSetorRealizado);
  }
  CarregarColetas(s);
  setores_.push_back(std::move(s));
  if (setores_.size() >= 2) {
    auto& anterior = setores_[setores_.size() - 2];
    // A sector left open ends where the next one starts: one open since 08:00 followed by one at
    // 09:30 gets 09:30 as its end. While the end is 0 the sweep never leaves a sector, and the
    // later one would receive no points.
    if (anterior.DataHoraSetorFim == 0) {
      anterior.DataHoraSetorFim = setores_.back().DataHoraSetorInicio;
      Depurar(log_, [&] {
        return std::string(fmt::sprintf("FecharSetorRealizadoAnterior [%s] I[%s] F[%s]", anterior.Controle,
                                        D(anterior.DataHoraSetorInicio), D(anterior.DataHoraSetorFim)));
      });
    }
  }
}

// Appends without looking for duplicates, so it expects an empty list. Both callers respect that:
// one passes a new sector, the other tests for empty first.
void TSetorRealizadoHistoricos::CarregarColetas(TSetorRealizadoStatus& s) {
  auto coletas = conexao_->CargaInicialSetoresColeta(s.CodigoSetorRealizado);
  log_->InicioProcedimento(fmt::sprintf("Encontrado %d pontos de coleta", static_cast<int>(coletas.size())), false,
                           true, stDebug);
  for (auto& c : coletas) {
    // A collection that ended before the last point sent has no points left to mark. One with no
    // end is kept however old it is.
    if (c.DataFim != 0 && Anterior(c.DataFim, ultimoHistoricoLocal_)) {
      Depurar(log_, [&] {
        return std::string(fmt::sprintf("DESCARTADO Coleta das %s às %s - Histórico Local [%s]", D(c.DataInicio),
                                        D(c.DataFim), D(ultimoHistoricoLocal_)));
      });
      continue;
    }
    Depurar(log_, [&] {
      return std::string(fmt::sprintf("ADD Coleta das %s às %s - Histórico Local [%s]", D(c.DataInicio), D(c.DataFim),
                                      D(ultimoHistoricoLocal_)));
    });
    s.ListaColeta.push_back(c);
  }
  log_->TerminoProcedimento(false);
}

bool TSetorRealizadoHistoricos::AddApontamento(const TSetor& a) {
  const auto& v = a.GetVeiculo();
  const int32_t status = a.GetStatus().Codigo;
  log_->InicioProcedimento(fmt::sprintf("AddApontamento(St[%d], Ctr[%s], DHAp[%s])", status, a.Controle, D(v.DataHora)),
                           false, true, stDebug);
  struct Fim {
    TNorvaleLogger& l;
    ~Fim() { l.TerminoProcedimento(false); }
  } fim{*log_};
  // With an opening pending, the new apontamento is not applied to the list; the sectors and their
  // collections are reread from the database instead. The result tells whether the pending one was
  // settled.
  if (pendente_) {
    RecarregaSetoresRealizadosPendentes();
    return !pendente_;
  }
  const int32_t disp = v.CodigoDispositivoApontamento;
  switch (ListaStatusMacro().Classificar(status)) {
    case TAcaoStatusMacro::IniciarColeta: {
      Depurar(log_, [&] { return std::string("IniciarColeta"); });
      bool proximo = false;
      for (auto& s : setores_) {
        if (!ValidoParaSetor(s, disp) || s.Controle != a.Controle) continue;
        for (auto& c : s.ListaColeta)
          if (c.DataFim == 0 && Posterior(c.DataInicio, v.DataHora)) {
            Depurar(log_, [&] {
              return std::string(fmt::sprintf("Controle [%s] Fechando coletas anteriores a partir das [%s]", s.Controle,
                                              D(c.DataInicio)));
            });
            c.DataFim = v.DataHora;
          }
        // A collection starting within a second of this apontamento is taken as the same one.
        // Nothing is added then, but the result is true, so a repeated message does no harm.
        for (auto& c : s.ListaColeta)
          if (std::fabs(c.DataInicio - v.DataHora) < 1.0 / 86400.0) proximo = true;
        if (proximo) continue;
        TSetorColeta n;
        n.DataInicio = n.DataHistorico = v.DataHora;
        s.ListaColeta.push_back(n);
        Depurar(log_, [&] {
          return std::string(fmt::sprintf("Controle [%s] Criando Coleta a partir das [%s]", s.Controle, D(v.DataHora)));
        });
        ElevarStatus(s, v.DataHoraGMT);
        // The first matching sector without that collection receives it, and the search ends
        // there.
        return true;
      }
      return proximo;
    }
    case TAcaoStatusMacro::FinalizarSetor: {
      Depurar(log_, [&] { return std::string("FinalizarSetor"); });
      bool fechou = false;
      for (auto& s : setores_) {
        // Every sector valid for the device that started before the apontamento is closed.
        // Controle is not compared here, unlike in the two collection cases.
        if (!ValidoParaSetor(s, disp) || !Anterior(s.DataHoraSetorInicio, v.DataHora)) continue;
        s.DataHoraSetorFim = v.DataHora;
        Depurar(log_, [&] {
          return std::string(fmt::sprintf("Finalizando Setor [%s] I[%s] F[%s]", s.Controle, D(s.DataHoraSetorInicio),
                                          D(s.DataHoraSetorFim)));
        });
        ElevarStatus(s, v.DataHoraGMT);
        fechou = true;
      }
      // With nothing closed, an apontamento older than the last point sent still counts as
      // handled, since its points have already gone.
      return fechou || Anterior(v.DataHora, ultimoHistoricoLocal_);
    }
    case TAcaoStatusMacro::FinalizarColeta: {
      Depurar(log_, [&] { return std::string("FinalizarColeta"); });
      bool existe = false;
      for (auto& s : setores_) {
        if (!ValidoParaSetor(s, disp) || s.Controle != a.Controle) continue;
        // The result depends on finding the sector, not on closing something: a finish with no
        // open collection still returns true.
        existe = true;
        for (auto& c : s.ListaColeta)
          if (c.DataFim == 0 && Anterior(c.DataInicio, v.DataHora)) {
            Depurar(log_, [&] {
              return std::string(fmt::sprintf("Controle [%s] Fechando coletas das [%s]", s.Controle, D(c.DataInicio)));
            });
            c.DataFim = v.DataHora;
            ElevarStatus(s, v.DataHoraGMT);
          }
      }
      return existe;
    }
    case TAcaoStatusMacro::IniciarSetor:
    default: {
      Depurar(log_, [&] { return std::string("IniciarSetor"); });
      // The list in memory is tried first, then the database from the event's time on, then the
      // list again. The first miss already creates the pending entry, and the second look removes
      // it if the load brought the sector.
      if (VerificarSetorJaAberto(a)) {
        Depurar(log_, [&] { return std::string("IniciarSetor.Setor já identificado"); });
        return true;
      }
      Depurar(log_, [&] { return std::string("IniciarSetor.BuscarSetoresRealizadosAbertos"); });
      BuscarSetores(v.DataHora);
      Depurar(log_, [&] { return std::string("IniciarSetor.VerificarSetorJaAberto"); });
      return VerificarSetorJaAberto(a);
    }
  }
}

bool TSetorRealizadoHistoricos::VerificarSetorJaAberto(const TSetor& a) {
  const auto& v = a.GetVeiculo();
  Depurar(log_, [&] {
    return std::string(fmt::sprintf("Procurando Setor em %d carregados", static_cast<int>(setores_.size())));
  });
  bool achou = false;
  for (auto& s : setores_) {
    const bool deste = ValidoParaSetor(s, v.CodigoDispositivoApontamento);
    // Start times less than a second apart are taken as the same sector, provided it is valid for
    // the device.
    if (std::fabs(s.DataHoraSetorInicio - v.DataHora) < 1.0 / 86400.0 && deste) {
      ElevarStatus(s, v.DataHoraGMT);
      achou = true;
      break;
    }
    if (s.DataHoraSetorFim == 0) {
      if (deste) {
        ElevarStatus(s, v.DataHoraGMT);
        if (Posterior(s.DataHoraSetorInicio, v.DataHora)) {
          Depurar(log_, [&] {
            return std::string(
                fmt::sprintf("RecarregaSetoresRealizadosPendentes -> RETIRAR PENDENCIA POR ENCONTRAR "
                             "INFORMAÇÃO MAIS RECENTE: AP[%s] DHI[%s]",
                             D(s.DataHoraSetorInicio), D(v.DataHora)));
          });
          // An open sector of this device that starts after the apontamento is newer information,
          // so there is no use waiting for the older opening.
          achou = true;
        }
      } else if (Anterior(s.DataHoraUltimoHistoricoConhecido, v.DataHora)) {
        // An opening on another device ends this open sector, but only if its known history is
        // older than the event. With history up to 09:50 and an event at 10:00, it ends at 10:00.
        s.DataHoraSetorFim = v.DataHora;
      }
    }
  }
  if (!achou) {
    // After the deadline the wait is given up and points flow again, though the sector was not
    // found: the result is still false.
    if (pendente_ && plataforma::Agora() > pendente_->DataHoraPrevisto) {
      Depurar(log_, [&] { return std::string("VerificarSetorJaAberto -> RETIRAR PENDENCIA POR TIMEOUT"); });
      pendente_.reset();
    } else if (!pendente_) {
      Depurar(log_, [&] { return std::string("VerificarSetorJaAberto -> AGENDAR BUSCA NO BD"); });
      pendente_ = std::make_unique<TSetor>();
      pendente_->Assign(a);
      // Set after Assign, which could otherwise overwrite it. With a timeout of 300 s, an opening
      // missed at 10:00 holds the sending until 10:05 at the latest check before giving up.
      pendente_->DataHoraPrevisto = plataforma::Agora() + TimeoutMacroSegundos / 86400.0;
    }
  } else if (pendente_) {
    Depurar(log_, [&] { return std::string("VerificarSetorJaAberto -> RETIRAR PENDENCIA"); });
    pendente_.reset();
  }
  return achou;
}

void TSetorRealizadoHistoricos::RecarregaSetoresRealizadosPendentes() {
  if (!pendente_) return;
  const auto& v = pendente_->GetVeiculo();
  Depurar(log_, [&] {
    return std::string(fmt::sprintf(
        "RecarregaSetoresRealizadosPendentes(St[%d], Ctr[%s], DHAp[%s]) Tentar até às (%s) -> "
        "Forçar última carga do BD",
        pendente_->GetStatus().Codigo, pendente_->Controle, D(v.DataHora), D(pendente_->DataHoraPrevisto)));
  });
  // The list is rebuilt from the database, because a row that starts before a listed sector would
  // not be added to it.
  setores_.clear();
  BuscarSetores(0);
  Depurar(log_,
          [&] { return std::string(fmt::sprintf("Total SR Encontrados: %.2d", static_cast<int>(setores_.size()))); });
  // VerificarSetorJaAberto may release pendente_, so it gets a copy; passing *pendente_ would
  // leave it with a reference to a destroyed object.
  TSetor copia;
  copia.Assign(*pendente_);
  VerificarSetorJaAberto(copia);
}

void TSetorRealizadoHistoricos::AddStatus(const TNotificacaoStatusMacro& n) {
  log_->InicioProcedimento(fmt::sprintf("AddStatus(V[%d], Mob[%s], Sts[%s], DHAp[%s], DspApt[%d])", n.CodigoVeiculo,
                                        TF(n.OrigemMobile), n.StatusColeta != 0 ? "EmColeta" : "EmDelocamento",
                                        D(n.DataHoraGMT), n.CodigoDispositivoApontamento),
                           false, true, stDebug);
  struct Fim {
    TNorvaleLogger& l;
    ~Fim() { l.TerminoProcedimento(false); }
  } fim{*log_};
  // A pending opening forces a full reload first. An empty list is loaded only for a mobile status
  // or the start of a collection.
  if (pendente_)
    RecarregaSetoresRealizadosPendentes();
  else if (setores_.empty() && (n.OrigemMobile || n.StatusColeta == 1))
    BuscarSetores(0);
  for (auto& s : setores_) {
    // A status from a mobile terminal touches only "MB" sectors and any other status only keyboard
    // ones, and the device has to match in both cases.
    const bool aplica = (SetorTeclado(s) ? !n.OrigemMobile : n.OrigemMobile) &&
                        s.CodigoDispositivoMobile == n.CodigoDispositivoApontamento;
    if (!aplica) continue;
    Depurar(log_, [&] {
      return std::string(fmt::sprintf("Atualizando: SR [%d] Ctl[%s] [%s às %s] => [%s]", s.CodigoSetorRealizado,
                                      s.Controle, D(s.DataHoraSetorInicio), D(s.DataHoraSetorFim), D(n.DataHoraGMT)));
    });
    // For an open mobile sector this is the limit up to which Processar releases points, so a
    // later status lets held points go in the next pass.
    s.DataHoraUltimoStatusValido = n.DataHoraGMT;
    // A mobile terminal reports a collection while none is listed for the sector, so the
    // collections are fetched from the database. A list with entries is not reloaded, which would
    // duplicate them.
    if (n.OrigemMobile && n.StatusColeta == 1 && s.ListaColeta.empty()) CarregarColetas(s);
  }
}

}  // namespace alim
