/*
 * Turns broker messages about vehicles into collection-status updates. A handler checks and parses
 * each message and queues it in the distributor, whose thread ties each vehicle serial to one
 * worker. The worker keeps an object per vehicle, feeds it histories, sector records and status
 * changes, and lets it publish; its vehicles share one database transaction. Message tokens travel
 * with the items and are held until that transaction commits, so a failed cycle is delivered
 * again. The data module reads the settings, builds the distributor before the broker link and
 * takes both down in a fixed order.
 */
#include "servidores/historico/uAlimentadorStatusColeta.h"

#include <asio/post.hpp>
#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uConfiguracoesGerais.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/base/texto.h"
#include "plataforma/bd/reconexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/json/leitor.h"
#include "servidores/historico/uLeitorHistoricos.h"

namespace alim {

using ServidorDataBase_Intf::TListaSetores;
using ServidorDataBase_Intf::TSetor;
using ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp;

namespace {
// Lets request handlers reach the data module without being given a reference. Iniciar sets it and
// Parar clears it, and it is atomic so that another thread may read it meanwhile. Null means not
// started or already stopped, so callers must test it.
std::atomic<TDMPrincipal*> gDM{nullptr};
std::string D(TDateTime t) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", t); }
// Narrows the half-open range [a, b) from both ends: " 12 " ends with a = 1 and b = 3 and gives
// "12". A blank text ends with a equal to b and gives an empty string. The casts are needed
// because isspace is undefined for negative values, which bytes of accented letters can have.
std::string Aparado(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}
}  // namespace

TDMPrincipal* dmAlimentador() { return gDM.load(); }

// Ordering that ignores letter case: neither of "ab12" and "AB12" is less than the other, so an
// ordered map using it treats them as one key. The comparison is byte by byte after toupper, with
// the cast keeping accented bytes in the range toupper accepts.
bool TMenorSemCaixa::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
  });
}

// --- worker -------------------------------------------------------------------------------------

TProcessarHistoricoStatusSetores::TProcessarHistoricoStatusSetores(int numero, dbd::TContextoProcessar contexto,
                                                                   uint32_t espera, int32_t timeoutMacroMinutos,
                                                                   int32_t timeoutHistoricoMinutos,
                                                                   TEnviarHistoricos enviar)
    : dbd::TProcessar(fmt::sprintf("TProcessarHistoricoStatusSetores%.2d", numero), std::move(contexto), espera),
      numero_(numero),
      enviar_(std::move(enviar)),
      timeoutHistoricoSegundos_(timeoutHistoricoMinutos * 60),
      timeoutMacroSegundos_(timeoutMacroMinutos * 60) {}

// The thread has to end here and not in the base destructor: it runs this class's overrides and
// uses its queues and registry, which are destroyed once this body returns.
TProcessarHistoricoStatusSetores::~TProcessarHistoricoStatusSetores() { EncerrarThread(); }

void TProcessarHistoricoStatusSetores::InicializarVariaveisBD() { dbd::TProcessar::InicializarVariaveisBD(); }

// Marks as failed the messages handled since the last commit and forgets them. Call it wherever
// the shared transaction's work is lost: a broken connection, an item error that rolls it back, or
// a commit that throws. It does not roll back by itself.
void TProcessarHistoricoStatusSetores::FalharCiclo() {
  // The cycle's uncommitted work is gone: its messages are delivered again. The objects that
  // stay keep what they sent in memory, so nothing goes twice.
  for (auto& c : confirmar_)
    if (c) c->MarcarFalha();
  confirmar_.clear();
}

// Leaves the four queues alone, so items still waiting are handled on the new attachment, where
// Objeto builds each vehicle's object again on demand.
void TProcessarHistoricoStatusSetores::AoPerderConexao() {
  FalharCiclo();
  // The objects' transactions live on the attachment that went: they are made again from the
  // database (which holds what they had) on the vehicle's next item.
  registro_.clear();
  veiculos_ = 0;
}

// Locks the queues one after another, never two at once, so it cannot deadlock with the methods
// that fill them. The sum may already be out of date when it is stored, since other threads can
// queue in between.
void TProcessarHistoricoStatusSetores::Recontar() {
  size_t n = 0;
  {
    std::lock_guard g(mSetores_);
    n += setores_.size();
  }
  {
    std::lock_guard g(mHistoricos_);
    n += historicos_.size();
  }
  {
    std::lock_guard g(mApontamentos_);
    n += apontamentos_.size();
  }
  {
    std::lock_guard g(mStatus_);
    n += status_.size();
  }
  pendentes_ = static_cast<int>(n);
}

// Recontar locks mHistoricos_ again, and a thread must not lock a std::mutex it already holds, so
// the count and the wake-up come after the inner block. The three methods below follow the same
// order.
void TProcessarHistoricoStatusSetores::AdicionarHistorico(TItem<VeiculoTramix_dbDisp> item) {
  {
    std::lock_guard g(mHistoricos_);
    historicos_.push_back(std::move(item));
  }
  Recontar();
  Acordar();
}
void TProcessarHistoricoStatusSetores::AdicionarApontamento(TItem<TSetor> item) {
  {
    std::lock_guard g(mApontamentos_);
    apontamentos_.push_back(std::move(item));
  }
  Recontar();
  Acordar();
}
void TProcessarHistoricoStatusSetores::AdicionarStatus(TItem<TNotificacaoStatusMacro> item) {
  {
    std::lock_guard g(mStatus_);
    status_.push_back(std::move(item));
  }
  Recontar();
  Acordar();
}
// Queues an open sector found by the initial load. There is no source message behind it, so the
// token is null and nothing is acknowledged or failed for it.
void TProcessarHistoricoStatusSetores::AdicionarSetorRealizado(const TNotificacaoSetorRealizadoHistoricos& n) {
  {
    std::lock_guard g(mSetores_);
    setores_.push_back({std::make_unique<TNotificacaoSetorRealizadoHistoricos>(n), nullptr});
  }
  Recontar();
  Acordar();
}

// Finds the vehicle's object or creates it with this worker's connection and transaction. All
// objects in registro_ therefore share one transaction, and a rollback caused by one vehicle
// undoes the uncommitted work of the others. The reference is good until the entry is erased after
// a failure or registro_ is cleared.
TSetorRealizadoHistoricos& TProcessarHistoricoStatusSetores::Objeto(const std::string& ns, int32_t codigoVeiculo) {
  Depurar(LogProcessador(), [&] { return std::string("Localizar " + ns); });
  auto it = registro_.find(ns);
  if (it != registro_.end()) {
    // The vehicle's log follows the program's level, as the worker's own does.
    it->second->Log().SetLogLevel(LogProcessador().LogLevel());
    Depurar(LogProcessador(), [&] { return std::string(fmt::sprintf("%s - Já existe na lista | Complementar", ns)); });
    return *it->second;
  }
  Depurar(LogProcessador(), [&] {
    return std::string(
        fmt::sprintf("Criando NovoSR [CodigoVeiculo [%d], NumeroSerie [%s], "
                     "fTimeoutMacroSegundos [%d]]",
                     codigoVeiculo, ns, timeoutMacroSegundos_.load()));
  });
  auto o = std::make_unique<TSetorRealizadoHistoricos>(codigoVeiculo, &Banco(), timeoutMacroSegundos_.load(), ns,
                                                       enviar_, nullptr, &Transacao());
  Depurar(LogProcessador(), [&] { return std::string(ns + " - Inserir na lista"); });
  auto& r = *o;
  r.Log().SetLogLevel(LogProcessador().LogLevel());
  registro_[ns] = std::move(o);
  veiculos_ = static_cast<int>(registro_.size());
  return r;
}

// Asks for another round for a vehicle whose Processar returned false. The entry has no points and
// no message token. Queued while open sectors are handled, it is taken later in the same cycle;
// queued from a later step, it waits for the next cycle, because that batch is already a local
// list.
void TProcessarHistoricoStatusSetores::AdicionarHistoricoFake(int32_t codigoVeiculo, const std::string& ns) {
  std::lock_guard g(mHistoricos_);
  for (auto& h : historicos_)
    if (h.Dado && h.Dado->Codigo == codigoVeiculo) {
      Depurar(LogProcessador(),
              [&] { return std::string(ns + " - AdicionarHistoricoFake: NÃO ADICIONADO POR JÁ TER PENDENCIA"); });
      return;
    }
  Depurar(LogProcessador(), [&] { return std::string(ns + " - AdicionarHistoricoFake"); });
  auto v = std::make_unique<VeiculoTramix_dbDisp>();
  v->NumeroSerieAVL = ns;
  historicos_.push_back({std::move(v), nullptr});
  // A worker that only polls would wait its period; the next page is wanted now.
  Acordar();
}

// The loop shared by the four kinds of item. chave reads the serial and vehicle code, aplicar
// feeds the vehicle's object, and passo names the current step for the error log. itens is the
// batch already taken, pendentes the shared queue it came from, guarded by trava. An ordinary
// error costs one item and the loop goes on; a connection error ends the batch by exception.
template <class T, class Chave, class Aplicar>
void TProcessarHistoricoStatusSetores::Tratar(std::deque<TItem<T>>& itens, std::deque<TItem<T>>& pendentes,
                                              std::mutex& trava, const char* bloco, const char* falha, Chave chave,
                                              Aplicar aplicar) {
  auto& log = LogProcessador();
  log.InicioProcedimento(fmt::sprintf(bloco, static_cast<int>(itens.size())), false, true, stDebug);
  while (!itens.empty()) {
    emExecucao_ = static_cast<int>(itens.size());
    auto& item = itens.front();
    std::string passo = "Localizar";
    std::string ns;
    int32_t codigo = 0;
    try {
      chave(*item.Dado, ns, codigo);
      ns = Aparado(ns);
      // What goes out is persistent and holds the source message until the broker has it.
      TEscopoEnvio escopo(item.Conclusao, true);
      // A blank serial cannot be tied to an object, so nothing is applied. The item still goes on
      // to confirmar_, so its message is acknowledged with the cycle and does not come back again
      // and again.
      if (!ns.empty()) aplicar(*item.Dado, ns, codigo, passo);
    } catch (const std::exception& e) {
      // A lost connection is not the item's fault, so neither the item nor its token is marked as
      // failed: it goes back to the queue. Just the messages already handled in this cycle are
      // failed, as their work was not committed.
      if (plataforma::bd::ErroDeConexao(e)) {
        FalharCiclo();
        // The database went: this item and the rest of the batch wait for the new attachment.
        std::lock_guard g(trava);
        // Moves from the back of the batch to the front of the queue, which keeps the order and
        // puts old items before new ones: batch A, B, C and queue D become A, B, C, D. The failing
        // item is still at the front of itens, so it goes back too.
        while (!itens.empty()) {
          pendentes.push_front(std::move(itens.back()));
          itens.pop_back();
        }
        emExecucao_ = 0;
        log.TerminoProcedimento(false);
        throw;
      }
      log.AdicionarErroCritico(&e, std::string(falha) + passo, false);
      // Delivered again by the broker: the object rereads from the last point sent.
      if (item.Conclusao) item.Conclusao->MarcarFalha();
      // The object may be half updated, so it is dropped; the vehicle's next item makes Objeto
      // build a new one.
      registro_.erase(ns);
      veiculos_ = static_cast<int>(registro_.size());
      // The object's failure rolled the shared transaction back.
      FalharCiclo();
      dbd::ReverterTransacao(&Transacao());
    }
    // The token is kept until the commit at the end of Processar. Letting it go here could
    // acknowledge a message whose work is rolled back later in the cycle.
    if (item.Conclusao) confirmar_.push_back(std::move(item.Conclusao));
    itens.pop_front();
  }
  emExecucao_ = 0;
  log.TerminoProcedimento(false);
}

// One cycle: takes the four queues in turn, commits what the objects did as a single transaction
// and then lets the tokens go. Open sectors come first, so their objects exist before other items
// of the same cycle reach those vehicles. A connection error leaves before the commit.
void TProcessarHistoricoStatusSetores::Processar() {
  veiculos_ = static_cast<int>(registro_.size());
  // The shared transaction is started by the first object that needs it in this cycle.
  auto tomar = [](auto& lista, std::mutex& m) {
    // The lock covers the move alone, so producers are not held up while the batch is handled.
    // Each queue is taken when its turn comes: if an earlier Tratar throws, the later queues are
    // still whole for the next cycle.
    std::lock_guard g(m);
    auto r = std::move(lista);
    // A moved-from container is valid but not guaranteed to be empty, so it is cleared explicitly.
    lista.clear();
    return r;
  };
  auto& log = LogProcessador();
  if (auto l = tomar(setores_, mSetores_); !l.empty()) {
    Recontar();
    Tratar(
        l, setores_, mSetores_, "Processando %d Novos SetoresRealizados", "TratarNovosSetoresRealizados.",
        [&](const TNotificacaoSetorRealizadoHistoricos& n, std::string& ns, int32_t& c) {
          ns = n.NumeroSerie;
          c = n.CodigoVeiculo;
          if (Aparado(ns).empty())
            log.Adicionar(fmt::sprintf("* * * * WARNING NUMERO SERIE EM BRANCO: CodigoVeiculo[%d]", n.CodigoVeiculo),
                          false, {}, stError);
        },
        [&](const TNotificacaoSetorRealizadoHistoricos&, const std::string& ns, int32_t c, std::string& passo) {
          auto& o = Objeto(ns, c);
          o.TimeoutMacroSegundos = timeoutMacroSegundos_;
          o.EnvioQueue = EnvioQueue;
          passo = "Processar";
          Depurar(log, [&] { return std::string(ns + " - Processar"); });
          if (!o.Processar(timeoutHistoricoSegundos_)) AdicionarHistoricoFake(c, ns);
        });
  }
  if (auto l = tomar(historicos_, mHistoricos_); !l.empty()) {
    Recontar();
    Tratar(
        l, historicos_, mHistoricos_, "Processando %d Novos Historicos", "TratarNovosHistoricos.",
        [&](const VeiculoTramix_dbDisp& v, std::string& ns, int32_t& c) {
          ns = v.NumeroSerieAVL;
          c = v.Codigo;
          if (Aparado(ns).empty())
            log.Adicionar(fmt::sprintf("* * * * WARNING NUMERO SERIE EM BRANCO: CodigoVeiculo[%d] "
                                       "CodigoDispositivoAVL[%d] DataUltimoPeriodicoConhecidoGMT[%s]",
                                       v.Codigo, v.CodigoDispositivoAVL, D(v.DataUltimoPeriodicoConhecidoGMT)),
                          false, {}, stError);
        },
        [&](const VeiculoTramix_dbDisp& v, const std::string& ns, int32_t c, std::string& passo) {
          auto* o = &Objeto(ns, c);
          passo = "Validar Periódico";
          // Any other kind of periodic history ends here without reaching the object, and the item
          // counts as handled: its message is acknowledged with the cycle.
          if (v.HistoricoPeriodico != ServidorTramix_Intf::EHistoricoPeriodicoNet_dbDisp_HistoricoNet) return;
          passo = "SetarQueue";
          o->EnvioQueue = EnvioQueue;
          passo = "AddHistorico";
          Depurar(log, [&] { return std::string(ns + " - AddHistorico"); });
          o->AddHistorico(v);
          passo = "Processar";
          Depurar(log, [&] { return std::string(ns + " - Processar"); });
          if (!o->Processar(timeoutHistoricoSegundos_)) AdicionarHistoricoFake(c, ns);
        });
  }
  if (auto l = tomar(apontamentos_, mApontamentos_); !l.empty()) {
    Recontar();
    Tratar(
        l, apontamentos_, mApontamentos_, "Processando %d Novos Apontamentos", "TratarNovosApontamentos.",
        [&](const TSetor& s, std::string& ns, int32_t& c) {
          const auto& v = s.GetVeiculo();
          ns = v.NumeroSerie;
          c = v.Codigo;
          if (Aparado(ns).empty())
            log.Adicionar(fmt::sprintf("* * * * WARNING NUMERO SERIE EM BRANCO: CodigoVeiculo[%d] "
                                       "CodigoDispositivoApontamento[%d] DataHoraGMT[%s] Controle[%s]",
                                       v.Codigo, v.CodigoDispositivoApontamento, D(v.DataHoraGMT), s.Controle),
                          false, {}, stError);
        },
        [&](const TSetor& s, const std::string& ns, int32_t c, std::string& passo) {
          passo = "Recuperando";
          auto& o = Objeto(ns, c);
          passo = "Ajustando queue";
          o.EnvioQueue = EnvioQueue;
          passo = "AddApontamento";
          Depurar(log, [&] { return std::string(ns + " - AddApontamento"); });
          // When the object does not take the record there is nothing new to work out, so
          // Processar is skipped. The item still counts as handled.
          if (o.AddApontamento(s)) {
            passo = "Processar";
            Depurar(log, [&] { return std::string(ns + " - Processar"); });
            if (!o.Processar(timeoutHistoricoSegundos_)) AdicionarHistoricoFake(c, ns);
          } else {
            Depurar(log, [&] { return std::string(ns + " - AdicionarApontamentoFake"); });
          }
        });
  }
  if (auto l = tomar(status_, mStatus_); !l.empty()) {
    Recontar();
    Tratar(
        l, status_, mStatus_, "Processando %d Novos Status Mobile", "TratarNovosStatus.",
        [&](const TNotificacaoStatusMacro& n, std::string& ns, int32_t& c) {
          ns = n.NumeroSerie;
          c = n.CodigoVeiculo;
          if (Aparado(ns).empty())
            log.Adicionar(fmt::sprintf("* * * * WARNING NUMERO SERIE EM BRANCO: CodigoVeiculo[%d] "
                                       "CodigoDispositivoApontamento[%d] DataHoraGMT[%s] Origem[%s]",
                                       n.CodigoVeiculo, n.CodigoDispositivoApontamento, D(n.DataHoraGMT),
                                       n.OrigemMobile ? "T" : "F"),
                          false, {}, stError);
        },
        [&](const TNotificacaoStatusMacro& n, const std::string& ns, int32_t c, std::string& passo) {
          auto& o = Objeto(ns, c);
          passo = "Informar Queue";
          o.EnvioQueue = EnvioQueue;
          passo = "AddStatus";
          o.AddStatus(n);
          passo = "Processar";
          Depurar(log, [&] { return std::string(ns + " - Processar"); });
          if (!o.Processar(timeoutHistoricoSegundos_)) AdicionarHistoricoFake(c, ns);
        });
  }
  veiculos_ = static_cast<int>(registro_.size());
  Recontar();
  try {
    // The transaction is inactive when no object needed the database in this cycle, and then there
    // is nothing to commit. If the commit throws, the messages are marked as failed before the
    // exception goes on, as none of the work was kept.
    if (Transacao().Ativa()) Transacao().Commit();
  } catch (...) {
    FalharCiclo();
    throw;
  }
  confirmar_.clear();  // committed: the messages are acknowledged
}

// --- distributor --------------------------------------------------------------------------------

TDistribuidorHistoricoVeiculos::TDistribuidorHistoricoVeiculos(TNorvaleLogger& logPrincipal, int maximoThreads,
                                                               TFabrica fabrica, TInicializar inicializar,
                                                               std::function<bool()> envioQueue,
                                                               int32_t timeoutHistoricoMinutos,
                                                               int32_t timeoutMacroMinutos)
    : TimeoutHistoricoMinutos(timeoutHistoricoMinutos),
      TimeoutMacroMinutos(timeoutMacroMinutos),
      logPrincipal_(logPrincipal),
      maximo_(maximoThreads),
      fabrica_(std::move(fabrica)),
      inicializar_(std::move(inicializar)),
      envioQueue_(std::move(envioQueue)) {
  std::string passo;
  log_ = CriarLogger("Logs/HistoricoStatusColeta/", "logDistribuidor_", passo);
  log_->SetLogLevel(logPrincipal_.LogLevel());
  // Started last, because Execute uses log_ and the callbacks at once and they must be in place by
  // then.
  thread_ = std::jthread([this](std::stop_token st) { Execute(st); });
}

// Joins the distributor's thread before touching the workers, since that thread can still create
// one. Finalizar is then repeated for each worker, which covers one made after the first call.
// They are destroyed outside the lock, so a caller of Workers or ResumoThreads does not wait for
// their threads to end.
TDistribuidorHistoricoVeiculos::~TDistribuidorHistoricoVeiculos() {
  Finalizar();
  if (thread_.joinable()) thread_.join();
  std::vector<std::unique_ptr<TProcessarHistoricoStatusSetores>> w;
  {
    std::lock_guard g(controleThreads_);
    w.swap(threads_);
    dicionario_.clear();
  }
  for (auto& t : w) t->Finalizar();
  w.clear();  // each destructor waits for its thread
}

// Takes a copy, for a caller that keeps its own list. The copy is made before the lock is taken,
// so acessoListas_ is held just for the push.
void TDistribuidorHistoricoVeiculos::ReceberHistorico(const ArrayOfVeiculoTramix_dbDisp& lista,
                                                      std::shared_ptr<TConclusaoMensagem> conclusao) {
  try {
    TNotificacao n;
    n.Historicos = std::make_unique<ArrayOfVeiculoTramix_dbDisp>();
    n.Historicos->Assign(lista);
    n.Conclusao = std::move(conclusao);
    {
      std::lock_guard g(acessoListas_);
      notificacoes_.push_back(std::move(n));
    }
    novas_.notify_one();
  } catch (const std::exception& e) {
    if (conclusao) conclusao->MarcarFalha();
    logPrincipal_.AdicionarErroCritico(&e, "TDistribuidorHistoricoVeiculos.ReceberHistorico", false);
  }
}

// Takes over the caller's list without copying it; the handler uses this one for lists it has just
// parsed.
void TDistribuidorHistoricoVeiculos::ReceberHistorico(std::unique_ptr<ArrayOfVeiculoTramix_dbDisp> lista,
                                                      std::shared_ptr<TConclusaoMensagem> conclusao) {
  TNotificacao n;
  n.Historicos = std::move(lista);
  n.Conclusao = std::move(conclusao);
  {
    std::lock_guard g(acessoListas_);
    notificacoes_.push_back(std::move(n));
  }
  novas_.notify_one();
}

void TDistribuidorHistoricoVeiculos::AdicionarMacro(const TListaSetores& lista,
                                                    std::shared_ptr<TConclusaoMensagem> conclusao) {
  TNotificacao n;
  n.Setores = std::make_unique<TListaSetores>();
  n.Setores->Assign(lista);
  n.Conclusao = std::move(conclusao);
  {
    std::lock_guard g(acessoListas_);
    notificacoes_.push_back(std::move(n));
  }
  novas_.notify_one();
}

void TDistribuidorHistoricoVeiculos::NotificarStatusMacro(const TNotificacaoStatusMacro& s,
                                                          std::shared_ptr<TConclusaoMensagem> conclusao) {
  TNotificacao n;
  n.Status = std::make_unique<TNotificacaoStatusMacro>(s);
  n.Conclusao = std::move(conclusao);
  {
    std::lock_guard g(acessoListas_);
    notificacoes_.push_back(std::move(n));
  }
  novas_.notify_one();
}

// Execute copies the main log's level into log_ with each batch, so the main log must be changed
// as well or the distributor's own log goes back to the old level.
void TDistribuidorHistoricoVeiculos::AlterarNivelLog(TLogLevel nivel) {
  std::lock_guard g(controleThreads_);
  log_->SetLogLevel(nivel);
  for (auto& t : threads_) t->AlterarNivelLog(nivel);
}

size_t TDistribuidorHistoricoVeiculos::Workers() {
  std::lock_guard g(controleThreads_);
  return threads_.size();
}

// One line per worker, such as one ending in "002 [X]; 015 [W]" for 2 items in execution and 15
// waiting; the number in brackets after the worker's index is its vehicle count. Zero lines fill
// the list up to ten, so the window can show a fixed set of labels.
std::vector<std::string> TDistribuidorHistoricoVeiculos::ResumoThreads() {
  std::lock_guard g(controleThreads_);
  std::vector<std::string> r;
  for (size_t i = 0; i < threads_.size(); ++i) {
    const auto& t = *threads_[i];
    r.push_back(fmt::sprintf("%s: %.3d [X]; %.3d [W]",
                             CompletarComPontos(fmt::sprintf("Thr %.2d (%.2d)", static_cast<int>(i), t.Veiculos())),
                             t.EmExecucao(), t.Pendentes()));
  }
  while (r.size() < 10)
    r.push_back(fmt::sprintf("%s: %.3d [X]; %.3d [W]",
                             CompletarComPontos(fmt::sprintf("Thr %.2d (00)", static_cast<int>(r.size()))), 0, 0));
  return r;
}

// Only asks for the stop and returns; the destructor does the waiting. It can be called more than
// once, as happens when the window closes and the service stops afterwards.
void TDistribuidorHistoricoVeiculos::Finalizar() {
  {
    std::lock_guard g(controleThreads_);
    for (auto& t : threads_) t->Finalizar();
  }
  thread_.request_stop();
}

// The caller must hold controleThreads_, as getThread does. Workers stay in threads_ until the
// distributor is destroyed, and growing the vector does not move the objects themselves, so the
// raw pointers returned here and kept in dicionario_ stay valid.
TProcessarHistoricoStatusSetores* TDistribuidorHistoricoVeiculos::CriarThreadProcessamento() {
  Depurar(log_, [&] { return std::string(fmt::sprintf(" |-> Criando thread: %.2d", totalCriadas_)); });
  auto t = fabrica_(totalCriadas_);
  auto* p = t.get();
  threads_.push_back(std::move(t));
  ++totalCriadas_;
  return p;
}

// Chooses the worker for a serial and remembers the choice, so one vehicle's items stay in order
// and its object is used by a single thread. Returns null when an error occurs or a stop is
// requested during the search: ProcessarNotificacoes turns that into an exception, Inicializar
// skips the vehicle.
TProcessarHistoricoStatusSetores* TDistribuidorHistoricoVeiculos::getThread(const std::string& numeroSerie) {
  TProcessarHistoricoStatusSetores* r = nullptr;
  try {
    std::lock_guard g(controleThreads_);
    Depurar(log_, [&] { return std::string("Procurando no dicionario"); });
    auto it = dicionario_.find(numeroSerie);
    // A worker that is ending takes no new work, so its entry is passed over and replaced further
    // down.
    if (it != dicionario_.end() && !it->second->getTerminated()) {
      r = it->second;
      Depurar(log_, [&] { return std::string(fmt::sprintf("Recuperando Thread nº %.2d", r->Numero())); });
    }
    Depurar(log_, [&] { return std::string("Verificando Thread"); });
    if (!r) {
      Depurar(log_, [&] { return std::string("Thread não está no dicionário"); });
      // Until the limit is reached each new serial gets a worker of its own. With a limit of 10,
      // the first ten vehicles create workers 0 to 9 and the eleventh begins sharing.
      if (static_cast<int>(threads_.size()) < maximo_) {
        Depurar(log_, [&] {
          return std::string(fmt::sprintf("Criando NovaThread por máximo não atingido [%d de %d]",
                                          static_cast<int>(threads_.size()), maximo_));
        });
        r = CriarThreadProcessamento();
      } else {
        Depurar(log_, [&] { return std::string("Procurando uma thread para processar registro"); });
        const int inicio = proxima_;
        while (!thread_.get_stop_token().stop_requested()) {
          Depurar(log_, [&] { return std::string("Analisando Thread a ser utilizada"); });
          TProcessarHistoricoStatusSetores* candidata = threads_[static_cast<size_t>(proxima_)].get();
          // Round robin over the first maximo_ workers: with maximo_ = 10 the index goes from 0 to
          // 9 and back to 0, so new serials are spread evenly by number of vehicles, not by load.
          proxima_ = proxima_ >= maximo_ - 1 ? 0 : proxima_ + 1;
          if (proxima_ == inicio && candidata->getTerminated()) {
            Depurar(log_, [&] { return std::string("Criar nova thread por demais estarem finalizando"); });
            candidata = CriarThreadProcessamento();
          }
          if (!candidata->getTerminated()) {
            r = candidata;
            break;
          }
        }
      }
      if (r) {
        // A serial of a stopping worker moves to the chosen one.
        dicionario_[numeroSerie] = r;
        Depurar(log_, [&] {
          return std::string(fmt::sprintf(" |-> Associando veículo [%s] à thread [%.2d]", numeroSerie, r->Numero()));
        });
      }
    }
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, "getThread", false);
    r = nullptr;
  }
  if (r) {
    // A value in seconds of zero or more takes precedence over the one in minutes; a negative one
    // means it is not set. The time-outs and the queue choice are passed on at each lookup, so a
    // changed setting reaches a worker with the next item routed to it.
    if (TimeoutHistoricoSegundos >= 0)
      r->DefinirTimeoutHistoricoSegundos(TimeoutHistoricoSegundos);
    else
      r->DefinirTimeoutHistorico(TimeoutHistoricoMinutos);
    r->DefinirTimeoutMacro(TimeoutMacroMinutos);
    r->EnvioQueue = envioQueue_ ? envioQueue_() : false;
  }
  return r;
}

// Splits each notification into items per vehicle and queues them with their workers. The methods
// that create notifications fill one of the three contents, which selects the branch. passo is the
// caller's variable, so when an exception leaves here Execute can log which vehicle and step it
// was.
void TDistribuidorHistoricoVeiculos::ProcessarNotificacoes(std::deque<TNotificacao>& lista, std::string& passo) {
  auto worker = [&](const std::string& ns) {
    auto* w = getThread(ns);
    if (!w) throw Exception("Nenhuma thread para o veículo " + ns);
    return w;
  };
  while (!lista.empty()) {
    auto& n = lista.front();
    if (n.Historicos) {
      for (int i = 0; i < n.Historicos->GetCount(); ++i) {
        const auto& v = *n.Historicos->GetItems(i);
        passo = "[" + v.NumeroSerieAVL + "] ReceberHistoricos.Buscando veículo";
        Depurar(log_, [&] { return std::string(passo); });
        auto* w = worker(v.NumeroSerieAVL);
        passo = fmt::sprintf("[%s] ReceberHistoricos(%d)", v.NumeroSerieAVL,
                             v.ListaHistoricosBus ? v.ListaHistoricosBus->GetCount() : 0);
        Depurar(log_, [&] { return std::string(passo); });
        // The points move on to the worker (the list is the distributor's own).
        auto c = std::make_unique<VeiculoTramix_dbDisp>();
        c->Codigo = v.Codigo;
        c->CodigoDispositivoAVL = v.CodigoDispositivoAVL;
        c->CodigoEmpresa = v.CodigoEmpresa;
        c->DataUltimoPeriodicoConhecido = v.DataUltimoPeriodicoConhecido;
        c->DataUltimoPeriodicoConhecidoGMT = v.DataUltimoPeriodicoConhecidoGMT;
        c->NumeroSerieAVL = v.NumeroSerieAVL;
        c->HistoricoPeriodico = v.HistoricoPeriodico;
        c->ListaHistoricosBus = std::move(v.ListaHistoricosBus);
        // The vehicles of one message share its token. A message with three vehicles gives three
        // items, perhaps on three workers, and stays open until the last of them lets the token
        // go; a failure marked by one applies to the whole message.
        w->AdicionarHistorico({std::move(c), n.Conclusao});
      }
    } else if (n.Setores) {
      for (int i = 0; i < n.Setores->GetCount(); ++i) {
        const auto& s = *n.Setores->GetItems(i);
        const std::string ns = s.GetVeiculo().NumeroSerie;
        passo = "[" + ns + "] ReceberMacros.Buscando veículo";
        Depurar(log_, [&] { return std::string(passo); });
        auto* w = worker(ns);
        passo = "[" + ns + "] ReceberMacros";
        Depurar(log_, [&] { return std::string(passo); });
        auto c = std::make_unique<TSetor>();
        c->Assign(s);
        w->AdicionarApontamento({std::move(c), n.Conclusao});
      }
    } else if (n.Status) {
      passo = "[" + n.Status->NumeroSerie + "] NotificarStatus.Buscando veículo";
      Depurar(log_, [&] { return std::string(passo); });
      auto* w = worker(n.Status->NumeroSerie);
      passo = "[" + n.Status->NumeroSerie + "] ReceberStatus";
      Depurar(log_, [&] { return std::string(passo); });
      w->AdicionarStatus({std::make_unique<TNotificacaoStatusMacro>(*n.Status), n.Conclusao});
    } else {
      Depurar(log_, [&] { return std::string("[] Descartando processo por não identificar mensagem"); });
    }
    // Removed after all its items are queued. If no worker is found halfway, the notification is
    // still in lista and Execute marks its token as failed with the rest.
    lista.pop_front();
    Depurar(log_, [&] {
      return std::string(fmt::sprintf("Removendo item da lista. Faltam %d", static_cast<int>(lista.size())));
    });
    if (thread_.get_stop_token().stop_requested()) break;
  }
}

// The distributor's thread: runs the initial load once, then moves queued notifications to the
// workers until asked to stop.
void TDistribuidorHistoricoVeiculos::Execute(std::stop_token st) {
  std::string passo = "Inicializar";
  try {
    // Runs before the first notification is read, so what arrives meanwhile waits in notificacoes_
    // and the open sectors reach the workers first. A failure is logged and the loop starts all
    // the same.
    if (inicializar_) inicializar_(*this);
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, "TDistribuidorHistoricoVeiculos.Execute >> " + passo, false);
  }
  while (!st.stop_requested()) {
    std::deque<TNotificacao> lista;
    {
      // The 150 ms poll; what is queued meanwhile ends the pause at once.
      std::unique_lock l(acessoListas_);
      // Wakes on a notification, a stop request or the time limit. The stop is tested first and an
      // empty queue goes round again, so the code below has at least one notification.
      novas_.wait_for(l, st, std::chrono::milliseconds(150), [this] { return !notificacoes_.empty(); });
      if (st.stop_requested()) break;
      if (notificacoes_.empty()) continue;
      log_->SetLogLevel(logPrincipal_.LogLevel());
      // Takes the whole queue in one step; the lock ends with this block, so broker handlers can
      // go on queueing while the batch is distributed.
      lista.swap(notificacoes_);
    }
    log_->InicioProcedimento(fmt::sprintf("Copiando %.2d Notificações", static_cast<int>(lista.size())), false, true,
                             stDebug);
    Depurar(log_, [&] { return std::string("Processando Lista de Históricos"); });
    try {
      ProcessarNotificacoes(lista, passo);
    } catch (const std::exception& e) {
      log_->AdicionarErroCritico(&e, "Execute : HISTORICOS -> " + passo, false);
      // What was left of the batch is never acknowledged: the broker delivers it again.
      for (auto& n : lista)
        if (n.Conclusao) n.Conclusao->MarcarFalha();
    }
    log_->TerminoProcedimento(false);
  }
}

// --- main data module ---------------------------------------------------------------------------

TDMPrincipal::TDMPrincipal(asio::io_context& io, TOpcoesAlimentador opcoes)
    : io_(io), opcoes_(std::move(opcoes)), tmr_(io) {
  std::string passo;
  log_ = CriarLogger("Logs/HistoricoStatusColeta/", "LogHistoricoStatusColeta_", passo);
  log_->SetLogLevel(stDebug);
  logLeitor_ = CriarLogger("Logs/ActiveMQ/Leitor/", "log_", passo);
  logEscritor_ = CriarLogger("Logs/ActiveMQ/Escritor/", "log_", passo);
}

TDMPrincipal::~TDMPrincipal() { Parar(); }

// Reads the .dat settings and the .con connection text from the program folder. The log level
// comes first, so the remaining steps are already logged at the chosen level. Values corrected on
// the way are written back at the end.
void TDMPrincipal::LerConfiguracoes() {
  using plataforma::config::ArquivoIni;
  ArquivoIni ini(opcoes_.Pasta / (opcoes_.Programa + ".dat"));
  log_->SetLogLevel(LeitorNivelLog(ini.LerTexto("Log", "Level", "stDebug", true)));
  Depurar(log_, [&] { return std::string("Lendo arquivo de configurações"); });
  const auto con = opcoes_.Pasta / (opcoes_.Programa + ".con");
  if (std::filesystem::exists(con)) {
    std::ifstream f(con, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    configBanco_.TextoConexao = ss.str();
  } else {
    log_->Adicionar(fmt::sprintf("Não encontrou arquivo de configuração : %s", con.string()), false, {}, stError);
  }
  // -1 stands for a missing key and lies outside each range used here, so a missing and an
  // out-of-range value are treated alike: both become the default, which is also stored. For
  // example, TimeoutMacroMinutos = 45 is below 60 and becomes 120, while 90 is kept.
  auto limitar = [&](const char* chave, long long minimo, long long maximo, long long padrao) {
    long long v = ini.LerInteiro("CONFIGURACAO", chave, -1);
    if (v < minimo || v > maximo) {
      v = padrao;
      ini.GravarInteiro("CONFIGURACAO", chave, v);
    }
    return static_cast<int32_t>(v);
  };
  maxDias_ = limitar("MaxDiasSetoresAntigos", 1, 60, 5);
  timeoutHistorico_ = limitar("TimeoutHistoricoMinutos", 30, 2880, 30);
  timeoutMacro_ = limitar("TimeoutMacroMinutos", 60, 2880, 120);
  configStomp_.Ip = ini.LerTexto("ActiveMQ", "IP", "127.0.0.1", true);
  configStomp_.Porta = static_cast<int32_t>(ini.LerInteiro("ActiveMQ", "Porta", 61613, true));
  configStomp_.IdentificadorDestinatario = ini.LerTexto("ActiveMQ", "Identificador", kAplicacaoColeta, true);
  const bool temLeitura = ini.ExisteChave("ActiveMQ", "LeituraQueue");
  configStomp_.EnvioQueue = ini.LerBooleano("ActiveMQ", "EnvioQueue", false, false);
  configStomp_.LeituraQueue = ini.LerBooleano("ActiveMQ", "LeituraQueue", false, false);
  if (!temLeitura) {
    ini.GravarBooleano("ActiveMQ", "EnvioQueue", false);
    ini.GravarBooleano("ActiveMQ", "LeituraQueue", false);
  }
  const TLogLevel nivelAmq = LeitorNivelLog(ini.LerTexto("ActiveMQ", "LogLevel", "stDebug", true));
  logLeitor_->SetLogLevel(nivelAmq);
  logEscritor_->SetLogLevel(nivelAmq);
  LerConfiguracaoActiveMQ(ini, configStomp_);
  {
    std::lock_guard g(mUsuarios_);
    usuariosComandos_ =
        ListaUsuariosBroker(ini.LerTexto("ActiveMQ", "UsuariosComandos", std::string(kUsuariosComandosColeta), true));
  }
  // History notifications are unit data: what is published while the feeder is down waits.
  configStomp_.AssinaturaDuravel = ini.LerTexto("ActiveMQ", "AssinaturaDuravel", "T", true) == "T";
  // The default is 4194304 bytes. A smaller setting is raised to at least 1024, so zero or a
  // negative number cannot turn into a limit that refuses everything, or into a huge one through
  // the unsigned conversion.
  tamanhoMaximo_ = static_cast<size_t>(
      std::max<long long>(1024, ini.LerInteiro("CONFIGURACAO", "TamanhoMaximoMensagem", 4 * 1024 * 1024, true)));
  // Kept between 3 and 90 seconds: a setting of 1 becomes 3 and one of 200 becomes 90.
  configBanco_.TimeOutTransacaoSeg =
      static_cast<int>(std::clamp<long long>(ini.LerInteiro("CONFIGURACAO", "TimeOutTransacao", 16, true), 3, 90));
  // Its own role, holding what its statements need (bd/900_direitos.sql).
  configBanco_.Role = ini.LerTexto("CONFIGURACAO", "RoleBD", "status_coleta", true);
  if (!ini.ExisteSecao("Interface")) ini.GravarTexto("Interface", "Utilizar", "T");
  configStomp_.Aplicacao = kAplicacaoColeta;
  configStomp_.TempoEspera = 60000;
  // The configuration gets plain pointers; the module goes on owning both loggers, so they must
  // live until the manager using this configuration has been closed.
  configStomp_.LogLeitor = logLeitor_.get();
  configStomp_.LogEscritor = logEscritor_.get();
  configStomp_.ClasseProcessarLeitura = ClasseProcessarSolicitacoes<TProcessarSolicitacoesHistoricoStatusColeta>();
  ini.SalvarSeModificado();
}

// Reads the settings, prepares the database state shared by the workers and schedules the first
// pass. It does not connect to the broker or start threads; Passo does that on the io_context.
void TDMPrincipal::Iniciar() {
  std::string passo = "Ler Arquivo Ini";
  try {
    LerConfiguracoes();
    passo = "IdentificarBD-";
    log_->Adicionar(dbd::DescreverConexao(configBanco_.TextoConexao), false, {}, stError);
    const auto p = dbd::ParametrosConexaoStore(configBanco_);
    estadoBanco_ = std::make_shared<plataforma::bd::TEstadoBanco>(
        p.Banco, [log = log_.get()](const std::string& l) { log->Adicionar(l, false, {}, stError); });
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, "Erro em dmPrincipal.DataModuleCreate -> " + passo, false);
  }
  // Published after the settings are read, so a handler that finds the module also finds its user
  // list and size limit filled in.
  gDM = this;
  Agendar(opcoes_.PrimeiroPasso);
}

// Arms the timer for one pass. Passo arms it again when it ends, so passes never overlap. A
// cancelled wait arrives with an error code; fechando_ covers a wait that had already expired when
// Parar cancelled the timer.
void TDMPrincipal::Agendar(std::chrono::milliseconds atraso) {
  tmr_.expires_after(atraso);
  tmr_.async_wait([this](const std::error_code& ec) {
    if (!ec && !fechando_) Passo();
  });
}

dbd::TContextoProcessar TDMPrincipal::Contexto() {
  dbd::TContextoProcessar c;
  c.Banco = configBanco_;
  c.LogPrincipal = log_.get();
  c.EstadoBanco = estadoBanco_;
  return c;
}

void TDMPrincipal::EnviarHistoricos(const ArrayOfVeiculoTramix_dbDisp& mensagem, bool envioQueue) {
  // The body the generic writer would make for the bridge (dates as text), written directly.
  gerente_.Canal().EnviarMensagemServidores("", kDestinoColeta, "recebeHistoricos", EscreverRecebeHistoricos(mensagem),
                                            envioQueue);
}

// Runs on the distributor's thread, before it reads notifications. The list of status macros is
// loaded first, then the sectors still open, each queued with its vehicle's worker. The inner
// blocks end each loader as soon as it is done, so the first is gone before the second begins.
void TDMPrincipal::Inicializar(TDistribuidorHistoricoVeiculos& d) {
  d.Log().InicioProcedimento("Inicializar", false, true, stDebug);
  {
    TCargaInicialStatusSetores bd(log_.get(), nullptr, "", 0, &configBanco_);
    ListaStatusMacro().Carregar(bd);
  }
  std::vector<TNotificacaoSetorRealizadoHistoricos> abertos;
  {
    TCargaInicialStatusSetores bd(&d.Log(), nullptr, "", 0, &configBanco_);
    abertos = bd.CargaInicialSetoresRealizadosAbertos();
  }
  for (auto& n : abertos) {
    Depurar(d.Log(), [&] {
      return std::string(fmt::sprintf("[%s] CargaInicialSetoresRealizadosAbertos.Buscando veículo", n.NumeroSerie));
    });
    auto* w = d.getThread(n.NumeroSerie);
    Depurar(d.Log(),
            [&] { return std::string(fmt::sprintf("[%s] CargaInicialSetoresRealizadosAbertos", n.NumeroSerie)); });
    if (w) w->AdicionarSetorRealizado(n);
  }
  d.Log().TerminoProcedimento(false);
}

// The periodic pass. The first one creates the distributor and then opens the broker link, in this
// order so that arriving messages have a queue to go to. Later passes find both done and just
// rearm the timer.
void TDMPrincipal::Passo() {
  std::string passo = "Criando TDistribuidorHistoricoVeiculos";
  try {
    std::shared_ptr<TDistribuidorHistoricoVeiculos> d;
    {
      std::lock_guard g(mRefs_);
      if (!distribuidor_) {
        Depurar(log_, [&] { return std::string("Criando TDistribuidorHistoricoVeiculos"); });
        // The lambdas capture this and run on the distributor's and the workers' threads. The
        // destructor therefore goes through Parar, which ends those threads before the module's
        // members are destroyed.
        distribuidor_ = std::make_shared<TDistribuidorHistoricoVeiculos>(
            *log_, 10,
            [this](int numero) {
              auto w = std::make_unique<TProcessarHistoricoStatusSetores>(
                  numero, Contexto(), 333, timeoutMacro_, timeoutHistorico_,
                  [this](const ArrayOfVeiculoTramix_dbDisp& m, bool q) { EnviarHistoricos(m, q); });
              w->Iniciar();
              return w;
            },
            [this](TDistribuidorHistoricoVeiculos& dist) { Inicializar(dist); }, [this] { return EnvioQueue(); },
            timeoutHistorico_, timeoutMacro_);
        distribuidor_->TimeoutHistoricoSegundos = opcoes_.TimeoutHistoricoSegundos;
      }
    }
    passo = "Gerenciamento ActiveMQ";
    if (!vigiaIniciada_) {
      Depurar(log_, [&] {
        return std::string(
            fmt::sprintf("Tentando conectar no Active MQ Queue[%s]:", configStomp_.EnvioQueue ? "T" : "F"));
      });
      gerente_.DefinirLacoPrincipal(&io_);
      try {
        gerente_.IniciarGerenciamentoComunicacao(configStomp_);
      } catch (const std::exception& e) {
        log_->AdicionarErroCritico(&e, "tmrProcuraPendenciasTimer.IniciarGerenciamentoComunicacao", false);
      }
      // The watch is started even when the first attempt failed, and vigiaIniciada_ then keeps
      // later passes from starting it a second time.
      gerente_.IniciarVigia(io_, configStomp_);
      vigiaIniciada_ = true;
      log_->Adicionar(fmt::sprintf("Gerenciamento ActiveMQ Queue[%s]: %s", configStomp_.EnvioQueue ? "T" : "F",
                                   gerente_.GerenciamentoIniciado() ? "Ok" : "Falhou"),
                      false, {}, stError);
    }
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, "tmrProcuraPendenciasTimer." + passo, false);
  }
  ++passos_;
  // Placed after the catch, so a pass that failed is followed by another: a distributor that could
  // not be created is tried again.
  Agendar(opcoes_.IntervaloPasso);
}

// Returns a shared copy taken under the lock, so a handler or the window can go on using the
// distributor while Parar lets go of its own. The last holder runs the destructor, which waits for
// the threads.
std::shared_ptr<TDistribuidorHistoricoVeiculos> TDMPrincipal::Distribuidor() {
  std::lock_guard g(mRefs_);
  return distribuidor_;
}

// An empty user is refused even if the list held an empty entry. Names are compared exactly,
// letter case included.
bool TDMPrincipal::UsuarioComandosAutorizado(const std::string& usuario) {
  std::lock_guard g(mUsuarios_);
  return !usuario.empty() &&
         std::find(usuariosComandos_.begin(), usuariosComandos_.end(), usuario) != usuariosComandos_.end();
}

void TDMPrincipal::AplicarConfiguracoesGerais() {
  // Posted to the io_context, so that it runs there like Passo and not on the caller's thread.
  // fechando_ is tested again inside, because the work may run after a stop has begun. An empty
  // result means there is nothing to apply.
  asio::post(io_, [this] {
    if (fechando_) return;
    try {
      auto v = TomarConfiguracoesGerais({log_.get()}, configStomp_);
      if (!v) return;
      if (auto d = Distribuidor()) d->AlterarNivelLog(log_->LogLevel());
      logLeitor_->SetLogLevel(v->LogAMQ);
      logEscritor_->SetLogLevel(v->LogAMQ);
      if (vigiaIniciada_) {
        gerente_.AplicarAlteracaoGerenteComunicacao(configStomp_, v->LogAMQ);
        gerente_.IniciarVigia(io_, configStomp_);
      }
    } catch (const std::exception& e) {
      log_->AdicionarErroCritico(&e, "AplicarConfiguracoesGerais", false);
    }
  });
}

void TDMPrincipal::Parar() {
  // The exchange lets just the first caller through, so the destructor can call Parar again after
  // an explicit stop.
  if (fechando_.exchange(true)) return;
  tmr_.cancel();
  std::shared_ptr<TDistribuidorHistoricoVeiculos> d;
  {
    std::lock_guard g(mRefs_);
    d.swap(distribuidor_);
  }
  // Handlers first (they queue into the distributor), then the workers, which may still send.
  if (d) d->Finalizar();
  d.reset();
  // Closed after the distributor has been released: its destructor waits for the workers, and one
  // finishing a cycle may still send through this manager.
  if (vigiaIniciada_) gerente_.Encerrar();
  gDM = nullptr;
}

// --- request handler ----------------------------------------------------------------------------

namespace {
int32_t Inteiro(const plataforma::json::Json& o, const char* nome) {
  const auto* m = plataforma::json::Membro(o, nome);
  if (m && !m->is_number()) throw EConvertError(fmt::format("Membro {} não é um número", nome));
  const double v = std::trunc(plataforma::json::LerNumero(o, nome));
  // Written as a negated "within range" because comparisons with NaN are false, so NaN is refused
  // as well. The test must come before the cast, which is undefined for a double outside the
  // integer's range.
  if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()))
    throw EConvertError(fmt::format("Membro {} fora da faixa de um inteiro: {}", nome, v));
  return static_cast<int32_t>(v);
}
}  // namespace

void TProcessarSolicitacoesHistoricoStatusColeta::InformarConfiguracoesGerais() {
  TProcessarSolicitacoes::InformarConfiguracoesGerais();
  if (auto* dm = dmAlimentador()) dm->AplicarConfiguracoesGerais();
}

// Handles the three data functions and leaves the others to the base class. Size and broker user
// are checked before the body is parsed, so a refused message costs one log line and no parsing.
// What passes is queued with its token, and the real work happens on the distributor and worker
// threads.
void TProcessarSolicitacoesHistoricoStatusColeta::ProcessarRespostaComando() {
  TDMPrincipal* dm = dmAlimentador();
  if (!dm) return;
  const bool dados =
      FuncaoAtual("ReceberHistoricos") || FuncaoAtual("NotificarMacros") || FuncaoAtual("NotificarStatusMacro");
  if (!dados) {
    TProcessarSolicitacoes::ProcessarRespostaComando();
    return;
  }
  if (Mensagem().size() > dm->TamanhoMaximoMensagem()) {
    dm->Log().Adicionar(fmt::format("Mensagem [{}] de {} recusada: {} bytes (máximo {})", Funcao(), Sender(),
                                    Mensagem().size(), dm->TamanhoMaximoMensagem()),
                        false, {}, stError);
    return;
  }
  if (!dm->UsuarioComandosAutorizado(UsuarioBroker())) {
    dm->Log().Adicionar(fmt::sprintf("[%s] Função [%s] vinda de [%s] recusada: usuário do ActiveMQ [%s] não autorizado",
                                     Identificador(), Funcao(), Sender(), UsuarioBroker()),
                        false, {}, stError);
    return;
  }
  auto d = dm->Distribuidor();
  std::string passo = "Ler Mensagem";
  try {
    if (FuncaoAtual("ReceberHistoricos")) {
      // The direct reader is tried first. A null result falls back to the generic JSON reader, and
      // just when that fails too is the message refused.
      auto lista = LerReceberHistoricos(Mensagem());
      if (!lista)
        lista = JsonToObjetoRO<ArrayOfVeiculoTramix_dbDisp>(plataforma::json::Membro(CorpoJSon(), "Mensagem"));
      if (!lista) throw EConvertError("Membro Mensagem ausente ou inválido");
      if (d) d->ReceberHistorico(std::move(lista), TokenConclusao());
    } else if (FuncaoAtual("NotificarMacros")) {
      const auto o = CorpoJSon();
      auto lista = JsonToObjetoRO<TListaSetores>(plataforma::json::Membro(o, "Mensagem"));
      if (!lista) throw EConvertError("Membro Mensagem ausente ou inválido");
      passo = "ThrSetores.AdicionarMacro";
      // An empty list is accepted but not queued, as there is no vehicle to route it to.
      if (lista->GetCount() > 0 && d) d->AdicionarMacro(*lista, TokenConclusao());
    } else {
      const auto o = CorpoJSon();
      TNotificacaoStatusMacro n;
      n.CodigoVeiculo = Inteiro(o, "CodigoVeiculo");
      n.CodigoDispositivoApontamento = Inteiro(o, "CodigoDispositivoApontamento");
      const auto* dh = plataforma::json::Membro(o, "DataHoraGMT");
      if (dh && !dh->is_number()) throw EConvertError("Membro DataHoraGMT não é um número");
      n.DataHoraGMT = plataforma::json::LerNumero(o, "DataHoraGMT");
      n.NumeroSerie = plataforma::json::LerTexto(o, "NumeroSerie");
      n.OrigemMobile = plataforma::json::LerBooleano(o, "OrigemMobile");
      const int32_t st = Inteiro(o, "StatusColeta");
      // Checked before the narrowing below, where 256 would silently become 0 and pass for another
      // status.
      if (st < 0 || st > 255) throw EConvertError("Membro StatusColeta fora da faixa");
      n.StatusColeta = static_cast<uint8_t>(st);
      if (d) d->NotificarStatusMacro(n, TokenConclusao());
    }
  } catch (const std::exception& e) {
    // A message that cannot be read is refused for good: one line, nothing queued.
    const std::string onde = FuncaoAtual("NotificarMacros")
                                 ? "TProcessarSolicitacoesServProcessos.NotificarMacros » " + passo
                                 : std::string(Funcao());
    dm->Log().AdicionarErroCritico(&e, onde + " [" + Sender() + "]", false);
  }
}

}  // namespace alim
