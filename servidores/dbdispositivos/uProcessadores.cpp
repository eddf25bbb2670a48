/*
 * Connects the received messages to the database and to the other servers through worker classes,
 * each with its own queues. Producers append an item with its completion token and the worker
 * drains the queue in Processar. The registry hands out the current workers under a lock and keeps
 * periodic messages while no worker can take them. Real-time positions and built commands end in
 * TProcessarCMD, which sends them as lists; registrations and odometer readings go to the
 * database. The vehicle cache must be loaded before units can be identified. Work cut short by a
 * lost connection goes back to the front of its queue.
 */
#include "servidores/dbdispositivos/uProcessadores.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <thread>

#include "plataforma/base/datahora.h"
#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/json/escritor.h"
#include "plataforma/json/leitor.h"
#include "servidores/dbdispositivos/uComandos.h"
#include "servidores/dbdispositivos/uNotificacoes.h"
#include "servidores/dbdispositivos/uProcessarAlarmes.h"
#include "servidores/dbdispositivos/uProcessarEstatistico.h"
#include "servidores/dbdispositivos/uProcessarMacrosConsulta.h"
#include "servidores/dbdispositivos/uProcessarMacrosInformarDados.h"
#include "servidores/dbdispositivos/uProcessarMacrosInserirBaixa.h"
#include "servidores/dbdispositivos/uProcessarMensagens.h"

namespace dbd {

using namespace plataforma::bd;
using DBDispositivos_Intf::TLocalizacaoZORO;

// ------------------------------------------------------------------------------------------------
std::vector<std::shared_ptr<TProcessar>> TRegistroProcessadores::Todos() const {
  // Answers a snapshot: the shared pointers keep the workers alive for the caller after the lock
  // is gone, even if one is removed from the registry meanwhile. Empty slots are left out, so the
  // caller need not test for null.
  std::lock_guard g(m_);
  std::vector<std::shared_ptr<TProcessar>> r;
  // The elements of a braced list are const, so `p` is taken by value; that copy is what the
  // push_back below can really move from.
  for (std::shared_ptr<TProcessar> p :
       {std::shared_ptr<TProcessar>(Periodico_), std::shared_ptr<TProcessar>(TempoReal_.Processador),
        std::shared_ptr<TProcessar>(CalibrarHodometro_.Processador),
        std::shared_ptr<TProcessar>(Localizacao_.Processador), std::shared_ptr<TProcessar>(CMD_.Processador),
        std::shared_ptr<TProcessar>(EnvioComandos_.Processador)})
    if (p) r.push_back(std::move(p));
  return r;
}

// One overload per worker type: the type of the pointer passed picks the slot, and `nome##_`
// pastes its member name. DBD_DEFINIR(TProcessarCMD, CMD) gives a Definir for
// shared_ptr<TProcessarCMD> that fills CMD_. A new worker type needs a slot and a line here.
#define DBD_DEFINIR(T, nome) \
  void TRegistroProcessadores::Definir(std::shared_ptr<T> p) { DefinirVaga(nome##_, std::move(p)); }
DBD_DEFINIR(TProcessarDadosTempoReal, TempoReal)
DBD_DEFINIR(TProcessarLocalizacao, Localizacao)
DBD_DEFINIR(TProcessarCalibrarHodometro, CalibrarHodometro)
DBD_DEFINIR(TProcessarCMD, CMD)
DBD_DEFINIR(TProcessarEnvioComandos, EnvioComandos)
DBD_DEFINIR(TProcessarEstatistico, Estatistico)
DBD_DEFINIR(TProcessarEstatisticoOpTempoReal, EstatisticoOpTempoReal)
DBD_DEFINIR(TProcessarAlarmes, Alarmes)
DBD_DEFINIR(TProcessarAlarmes_V2, AlarmesV2)
DBD_DEFINIR(TProcessarMensagens, Mensagens)
DBD_DEFINIR(TProcessarMacrosConsulta, MacrosConsulta)
DBD_DEFINIR(TProcessarMacrosInformarDados, MacrosInformarDados)
DBD_DEFINIR(TProcessarMacrosInserirBaixa, MacrosInserirBaixa)
#undef DBD_DEFINIR

void TRegistroProcessadores::Definir(std::shared_ptr<TProcessarPeriodico> p) {
  // The periodic worker has an overload of its own because its waiting messages live in
  // periodicosEmEspera_, not in a slot.
  std::lock_guard g(m_);
  // The new worker adopts the waiting messages before the slot shows it, all under one lock, so a
  // message arriving now cannot get ahead of the older ones. std::exchange leaves the waiting list
  // empty; with a null `p` the list stays untouched.
  if (p) p->Adotar(std::exchange(periodicosEmEspera_, {}));
  Periodico_ = std::move(p);
}

// Puts a message in the periodic worker's queue, or parks it when there is no worker to take it.
// It goes round again when the worker was replaced between reading the slot and the attempt to
// queue.
void TRegistroProcessadores::EntregarPeriodico(TPeriodicoRecebido p, std::stop_token parar) {
  for (;;) {
    std::shared_ptr<TProcessarPeriodico> w;
    {
      std::lock_guard g(m_);
      // Parked messages are picked up in Definir, when the next periodic worker is installed. The
      // test and the push share one lock, so a worker cannot be installed between them and miss
      // the message.
      if (!Periodico_) {
        periodicosEmEspera_.push_back(std::move(p));
        return;
      }
      // The copy of the pointer keeps the worker alive during Adicionar, which runs without the
      // lock and may outlast the worker's stay in the slot.
      w = Periodico_;
    }
    // Outside the lock: a full queue makes the handler wait for the worker, which itself takes
    // this lock to find its peers.
    if (w->Adicionar(p, parar)) return;
    // Its queue was closed (the thread ended) after we took it: wait for the next worker.
    std::lock_guard g(m_);
    // Parking is right only while the closed worker is still in the slot, since its successor will
    // adopt the list. If a successor is already there, its adoption is over and a parked message
    // would sit until yet another Definir, so the loop tries the new worker instead. An empty slot
    // is caught at the top of the loop.
    if (Periodico_ == w) {
      periodicosEmEspera_.push_back(std::move(p));
      return;
    }
  }
}

size_t TRegistroProcessadores::PeriodicosEmEspera() const {
  std::lock_guard g(m_);
  return periodicosEmEspera_.size();
}

// Clears the slot that holds this very object. The comparison is by address, so a worker that
// leaves late does not take out the one that has replaced it.
void TRegistroProcessadores::Remover(const TProcessar* p) {
  // The last reference may be the one dropped here: the worker is destroyed after the lock.
  std::shared_ptr<void> guardar;
  {
    std::lock_guard g(m_);
    // This must come before `limpar` empties the slot, because the queue is reached through it.
    // The messages go behind those already parked.
    if (Periodico_ && Periodico_.get() == p) {
      // What its queue held waits for the next periodic worker, still unacknowledged.
      for (auto& r : Periodico_->Retirar()) periodicosEmEspera_.push_back(std::move(r));
    }
    // Works on slots of different types. One `guardar` is enough because an object has one type
    // and sits in one slot; a shared_ptr<void> still runs the right destructor.
    auto limpar = [&](auto& ref) {
      if (ref && ref.get() == p) {
        guardar = ref;
        ref.reset();
      }
    };
    limpar(Periodico_);
    limpar(TempoReal_.Processador);
    limpar(Localizacao_.Processador);
    limpar(CalibrarHodometro_.Processador);
    limpar(CMD_.Processador);
    limpar(EnvioComandos_.Processador);
  }
}

void TRegistroProcessadores::Limpar() {
  // These three lists are declared outside the locked block so that what they hold is destroyed
  // with m_ released. Worker destructors end their threads, and a thread may be asking the
  // registry for a peer at that moment.
  std::vector<std::shared_ptr<void>> guardar;  // the workers go after the lock
  std::vector<std::shared_ptr<TConclusaoMensagem>> naoFeitas;
  std::vector<TPeriodicoRecebido> espera;
  {
    std::lock_guard g(m_);
    espera.swap(periodicosEmEspera_);
    guardar.push_back(std::move(Periodico_));
    // Empties one slot completely: the worker, the note of why it is off, and the messages waiting
    // for it. Completions are moved out first, because clearing EmEspera would otherwise drop them
    // without their being marked as failed.
    auto limpar = [&](auto& v) {
      guardar.push_back(std::move(v.Processador));
      v.Desligado.clear();
      for (auto& t : v.EmEspera)
        if (t.Conclusao) naoFeitas.push_back(std::move(t.Conclusao));
      v.EmEspera.clear();
    };
    limpar(TempoReal_);
    limpar(Localizacao_);
    limpar(CalibrarHodometro_);
    limpar(CMD_);
    limpar(EnvioComandos_);
    limpar(Alarmes_);
    limpar(AlarmesV2_);
    limpar(Mensagens_);
    limpar(MacrosConsulta_);
    limpar(MacrosInformarDados_);
    limpar(MacrosInserirBaixa_);
    limpar(Estatistico_);
    limpar(EstatisticoOpTempoReal_);
  }
  // Marked with m_ released, so whatever a failure sets off does not run under the registry's
  // lock.
  for (auto& c : naoFeitas) c->MarcarFalha();
  // Declared last, so this lock is released first on return: the workers in `guardar` are
  // destroyed with neither registry lock held.
  std::lock_guard g(mDescartes_);
  descartes_.clear();
}

void TRegistroProcessadores::Descartar(std::string_view funcao, const std::string& motivo, size_t n) {
  // Units and servers spell a function in any case: one count per function, named as first seen.
  std::string chave(funcao);
  // The cast to unsigned char matters: std::tolower is undefined for the negative values that
  // accented bytes have in a signed char.
  std::transform(chave.begin(), chave.end(), chave.begin(), [](unsigned char c) { return std::tolower(c); });
  std::lock_guard g(mDescartes_);
  auto it = descartes_.find(chave);
  // A new entry starts at zero and the sum below adds `n` for first and later calls alike.
  // Discarding "Abc" once and then "ABC" with n = 2 leaves one entry named "Abc" with a count of
  // 3. The start time is that of the first discard.
  if (it == descartes_.end())
    it = descartes_
             .emplace(std::move(chave), TDescartes{0, motivo, std::chrono::steady_clock::now(), std::string(funcao)})
             .first;
  it->second.Quantidade += n;
  // The reason shown in the report is the latest one, while name and start time stay those of the
  // first discard.
  it->second.Motivo = motivo;
}

void TRegistroProcessadores::RelatarDescartados(TNorvaleLogger& log, std::chrono::steady_clock::duration intervalo,
                                                bool tudo) {
  // The lines are built under the lock and logged after it, so a slow log does not hold up the
  // threads that call Descartar.
  std::vector<std::string> linhas;
  {
    const auto agora = std::chrono::steady_clock::now();
    std::lock_guard g(mDescartes_);
    for (auto it = descartes_.begin(); it != descartes_.end();) {
      const auto& d = it->second;
      // An entry is reported once it has been open for `intervalo`, which groups a burst into one
      // line. With an interval of 60 s, an entry opened 45 s ago is kept and goes on counting;
      // `tudo` reports it anyway.
      if (!tudo && agora - d.Desde < intervalo) {
        ++it;
        continue;
      }
      const auto s = std::chrono::duration_cast<std::chrono::seconds>(agora - d.Desde).count();
      linhas.push_back(fmt::format("Função [{}]: {} mensagem(ns) recebida(s) e posta(s) de lado em {} s: {}", d.Nome,
                                   d.Quantidade, s, d.Motivo));
      // Erasing the reported entry makes the next discard of that function open a new one, with
      // its own start time and a count from zero.
      it = descartes_.erase(it);
    }
  }
  for (const auto& l : linhas) log.Adicionar(l, false, {}, stError);
}

// A function-local static is created on the first call, and C++ makes that creation thread-safe.
// The workers and the receiving side thus share one registry whatever the order of start-up.
TRegistroProcessadores& Registro() {
  static TRegistroProcessadores r;
  return r;
}

void TCacheVeiculos::Adicionar(TVeiculoCache v) {
  // The first entry with a given serial wins the index. CarregarVeiculos adds rows ordered by
  // serial, so repeated serials arrive next to each other and the first row read is the one Buscar
  // finds.
  if (indice_.count(v.NumeroSerie)) {
    lista_.push_back(std::move(v));  // kept for the code lookups, never found by serial
    return;
  }
  // The size before the push is the position the entry is about to get: with three entries, the
  // new one is indexed as 3. Positions are stored rather than pointers because the vector may move
  // its elements as it grows. The serial is read before `v` is moved from.
  indice_.emplace(v.NumeroSerie, lista_.size());
  lista_.push_back(std::move(v));
}

// Null means unknown. The pointer goes into the vector and is good only until the next Adicionar
// or until the cache is replaced, which is why BuscarVeiculo copies the entry while still holding
// its lock.
const TVeiculoCache* TCacheVeiculos::Buscar(const std::string& numeroSerie) const {
  auto it = indice_.find(numeroSerie);
  return it == indice_.end() ? nullptr : &lista_[it->second];
}

// A linear search, because the index knows serials only; it gives the first entry with that code.
// The entry can be changed through the pointer, but changing NumeroSerie would leave the index
// pointing at the old serial.
TVeiculoCache* TCacheVeiculos::BuscarPorCodigo(int32_t codigoVeiculo) {
  for (auto& v : lista_)
    if (v.CodigoVeiculo == codigoVeiculo) return &v;
  return nullptr;
}

// ------------------------------------------------------------------------------------------------
// TProcessarCMD

namespace {
// Sends one list message that carries items of several received messages: their tokens are held
// by the send's own completion token, which the writer keeps until the broker's receipt confirms
// the frame, so each source message is acknowledged only once the broker has what it produced.
// Raises what the send raises (EEnvioRecusado: nothing was queued).
void EnviarConfirmado(const std::vector<std::shared_ptr<void>>& conclusoes, const std::function<void()>& enviar) {
  bool alguma = false;
  for (const auto& c : conclusoes) alguma = alguma || c;
  // With no token there is no received message to hold back, so the list goes out as a plain send
  // without the checks and the batch token below.
  if (!alguma) return enviar();
  // A send with tokens waits for a writer; a queue closed with none (the store stopping, or no
  // writer yet) is refused at once instead: the outlet puts its items back for its next cycle,
  // and a stop is not held up by a wait for a writer that will not come.
  if (auto* canal = CanalNotificacoes(); canal && !canal->Fila()->TemEscritor() && !canal->Fila()->Aberta())
    throw EEnvioRecusado("Nenhum escritor do ActiveMQ em execução: lista devolvida à fila");
  // The batch token's deleter captures a copy of the source tokens, so they live exactly as long
  // as the batch token does. It must be a copy: after a refused send the caller still needs its
  // own tokens to put them back in the queue.
  auto controle = std::make_shared<TControleConfirmacao>();
  const uint64_t seq = controle->Registrar({});
  std::shared_ptr<TConclusaoMensagem> lote(new TConclusaoMensagem(controle, seq),
                                           [origens = conclusoes](TConclusaoMensagem* c) { delete c; });
  // The scope takes over the batch token before `enviar` runs, so that the sends made inside the
  // call go out under it. All sends in one call share that token, as the two of
  // ProcessarNovosSetores do.
  TEscopoEnvio escopo(std::move(lote), true);
  enviar();
}

// Puts `copia` back ahead of what `fila` received meanwhile.
template <class L>
void DevolverLista(L& fila, const L& copia) {
  // With `copia` = {A, B} and `fila` = {C}, the result is {A, B, C}. The caller must hold the
  // mutex of `fila`, since the list is read and then replaced here.
  L r;
  r.Assign(copia);
  for (int32_t i = 0; i < fila.GetCount(); ++i) r.Add().Assign(*fila[i]);
  fila.Assign(r);
}

// Sends what a queue of the outlet holds (taken under `m`) with its tokens; a send the writer
// refused (broker away past the wait) puts the items and tokens back for the next cycle.
template <class L, class F>
void EnviarFila(std::mutex& m, L& fila, std::vector<std::shared_ptr<void>>& conclusoes, F&& enviar) {
  // Items and tokens are taken in one locked step so that they stay together, and the send runs
  // without the lock, so producers can go on adding while the broker is slow.
  L copia;
  std::vector<std::shared_ptr<void>> tokens;
  {
    std::lock_guard g(m);
    copia.Assign(fila);
    fila.Clear();
    tokens.swap(conclusoes);
  }
  // Nothing to send, for example when the queue was emptied since the caller looked; an empty list
  // message is not sent.
  if (copia.GetCount() == 0) return;
  try {
    EnviarConfirmado(tokens, [&] { enviar(copia); });
  } catch (const EEnvioRecusado&) {
    // Only a refusal leads here, and it means nothing was queued, so returning the items does not
    // send them twice. Any other exception passes through without putting them back.
    std::lock_guard g(m);
    DevolverLista(fila, copia);
    // The tokens follow the order of the items: taken {t1} and newly arrived {t2} become {t1, t2}.
    // The exception then goes on to the caller, which logs it; the retry comes with the next
    // cycle.
    tokens.insert(tokens.end(), std::make_move_iterator(conclusoes.begin()), std::make_move_iterator(conclusoes.end()));
    conclusoes.swap(tokens);
    throw;
  }
}
}  // namespace

TProcessarCMD::TProcessarCMD(const std::string& nomeClasse, TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar(nomeClasse, std::move(contexto), tempoEspera) {
  LogProcessador().Adicionar("TProcessarCMD.InicializarVariaveis", true, {}, stDebug);
}

// The thread has to end in this destructor and not in the base one: Processar uses the queues and
// mutexes of this class, which are gone by the time the base destructor runs. The other worker
// classes below do the same for the same reason.
TProcessarCMD::~TProcessarCMD() { EncerrarThread(); }

void TProcessarCMD::EnviarComandoDBC(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando,
                                     std::shared_ptr<void> conclusao) {
  // Token and item are added under the same lock, so EnviarFila cannot take one without the other.
  // The position logged is the count before the addition, so it starts at zero.
  std::lock_guard g(mCmd_);
  if (conclusao) cComandos_.push_back(std::move(conclusao));
  LogProcessador().AdicionarFmt("-> Entrando um comando para EnviarComandoDBC [%s.%d] na posição %d", true, stDebug,
                                comando.NumeroSerie, comando.Codigo, comandos_.GetCount());
  comandos_.Add().Assign(comando);
  QtdeNaFila = comandos_.GetCount();
  // A worker that waits one second or less finds the item by itself on its next cycle; only longer
  // waits need waking. With a wait of 500 ms the command leaves at most about half a second later,
  // without a wake.
  if (TempoEspera() > 1000) Acordar();  // INFINITE included
}

// Fed by TProcessarDadosTempoReal, one status with one point at a time. The token that came with
// the position moves on to this queue, so the source message stays open until the list has gone
// out.
void TProcessarCMD::AdicionarTempoReal(const TipoGeoReferenciamento_Intf::TStatusComando& status,
                                       std::shared_ptr<void> conclusao) {
  std::lock_guard g(mTempoReal_);
  if (conclusao) cTempoReal_.push_back(std::move(conclusao));
  tempoReal_.Add().Assign(status);
  if (TempoEspera() > 1000) Acordar();  // INFINITE included
}

void TProcessarCMD::ProcessarStatus(const ServidorDataBase_Intf::TStatusVeiculo& status,
                                    std::shared_ptr<void> conclusao) {
  // `passo` names the step under way, so that the log shows where a failure happened. Errors go to
  // both the worker's log and the main log and are not passed on to the caller.
  std::string passo = "EntrarSessaoCritica";
  try {
    std::lock_guard g(mStatus_);
    passo = "CriarStatusVeiculo";
    auto& novo = status_.Add();
    passo = fmt::sprintf("CopiarStatusNovo [%d, %d]", status.CodigoVeiculo, status.CodigoAVL);
    novo.Assign(status);
    if (conclusao) cStatus_.push_back(std::move(conclusao));
    passo = "FecharSessaoCritica";
  } catch (const std::exception& e) {
    LogProcessador().AdicionarErroCritico(&e, "ProcessarStatus." + passo, false);
    LogPrincipal().AdicionarErroCritico(&e, NomeClasse() + "." + passo, false);
  }
}

void TProcessarCMD::AdicionarMensagem(const ServidorDataBase_Intf::TMensagem& mensagem,
                                      std::shared_ptr<void> conclusao) {
  // Does not wake the worker, and neither do the status and sector queues: their items leave with
  // the next cycle, whether the timer or another queue's wake starts it.
  std::lock_guard g(mMensagens_);
  if (conclusao) cMensagens_.push_back(std::move(conclusao));
  mensagens_.Add().Assign(mensagem);
}

void TProcessarCMD::ProcessarSetores(const ServidorDataBase_Intf::TSetor& setor, std::shared_ptr<void> conclusao) {
  std::string passo = "EntrarSessaoCritica";
  try {
    std::lock_guard g(mSetores_);
    passo = "CriarSetorVeiculo";
    auto& novo = setores_.Add();
    // A sector may come without a vehicle; the step text then shows code 0 instead of reading
    // through a null pointer.
    passo = fmt::sprintf("CopiarSetorNovo [%d]", setor.Veiculo ? setor.Veiculo->Codigo : 0);
    novo.Assign(setor);
    if (conclusao) cSetores_.push_back(std::move(conclusao));
    passo = "FecharSessaoCritica";
  } catch (const std::exception& e) {
    LogProcessador().AdicionarErroCritico(&e, "ProcessarSetores." + passo, false);
    LogPrincipal().AdicionarErroCritico(&e, NomeClasse() + "." + passo, false);
  }
}

std::string TProcessarCMD::ResumoDBC() const {
  // [X] is the number being sent and [W] the number waiting, each padded to at least three digits,
  // so 7 shows as 007. Both are read without the queue's lock, so they are a momentary view.
  return fmt::sprintf("%s: %.3d [X]; %.3d [W]", CompletarComPontos(NomeClasse() + ".DBC"), qtdeEnviando_.load(),
                      QtdeNaFila.load());
}

std::string TProcessarCMD::ResumoStatus() const {
  return fmt::sprintf("%s: %.3d [X]; %.3d [W]", CompletarComPontos(NomeClasse() + ".Status"), 0, 0);
}

void TProcessarCMD::TestarConexaoDB() { uFuncoesDBClient::TestarConexaoDB(); }

// Looks at each queue under its own lock, one at a time, and then sends the ones that had items.
// Each send step catches its own exceptions, so a refusal for one list does not stop the lists
// after it.
void TProcessarCMD::Processar() {
  auto passo = [this](const char* s) { LogProcessador().AdicionarFmt("Processar %s", true, stDebug, s); };
  // These flags only decide which steps run. The step takes its queue afresh, so items that arrive
  // in between go along too; a queue that was empty at the check waits for the next cycle.
  bool haComandos, haTempoReal, haStatus, haMensagens, haSetores;
  {
    std::lock_guard a(mCmd_);
    haComandos = comandos_.GetCount() > 0;
  }
  {
    std::lock_guard a(mTempoReal_);
    haTempoReal = tempoReal_.GetCount() > 0;
  }
  {
    std::lock_guard a(mStatus_);
    haStatus = status_.GetCount() > 0;
  }
  {
    std::lock_guard a(mMensagens_);
    haMensagens = mensagens_.GetCount() > 0;
  }
  {
    std::lock_guard a(mSetores_);
    haSetores = setores_.GetCount() > 0;
  }
  if (haComandos) {
    passo("Enviando comandos para o DBC");
    ProcessarComandosDBC();
  }
  if (haTempoReal) {
    passo("Atualiar Tempo Real");
    ProcessarTempoReal();
  }
  if (haMensagens) {
    passo("Atualizar Mensagens");
    ProcessarMensagens();
  }
  if (haSetores) {
    passo("Informar Setores");
    ProcessarNovosSetores();
  }
  if (haStatus) ProcessarNovosStatus();
}

void TProcessarCMD::ProcessarMensagens() {
  try {
    // After a refusal the messages are already back in the queue by the time the handler below
    // runs, so logging is all that is left to do.
    EnviarFila(mMensagens_, mensagens_, cMensagens_,
               [](const ServidorDataBase_Intf::ListaMensagens& l) { uFuncoesDBClient::InformarNovasMensagens(l); });
  } catch (const std::exception& e) {
    LogPrincipal().AdicionarErroCritico(&e, NomeClasse() + ".Enviando Novas Mensagens", false);
    LogProcessador().AdicionarErroCritico(&e, "ProcessarMensagens.Enviando Novas Mensagens", false);
  }
}

void TProcessarCMD::ProcessarNovosSetores() {
  // Follows the same take, send and put-back pattern as EnviarFila, written out here because two
  // messages leave under one batch token and the log needs the step reached between them.
  ServidorDataBase_Intf::TListaSetores copia;
  std::string passo;
  // Keeps the current step in `passo` for the error handler as well as logging it, so the handler
  // can tell which of the two sends failed.
  auto etapa = [&](std::string s) {
    passo = std::move(s);
    LogProcessador().AdicionarFmt("ProcessarNovosSetores.%s", true, stDebug, passo);
  };
  std::vector<std::shared_ptr<void>> tokens;
  try {
    {
      std::lock_guard g(mSetores_);
      etapa(fmt::format("Copiar Lista={}", setores_.GetCount()));
      copia.Assign(setores_);
      setores_.Clear();
      tokens.swap(cSetores_);
    }
    if (copia.GetCount() > 0) {
      etapa(fmt::format("Atualizando Setor de {} Veículos", copia.GetCount()));
      // The macros these sectors came from are acknowledged only once the broker has confirmed the
      // three messages; a refused send puts the sectors back for the next cycle (so a message sent
      // before the refusal goes once more).
      try {
        // Both sends happen inside one call and so under one batch token: the source tokens are
        // not released after the first message while the second is still to go.
        EnviarConfirmado(tokens, [&] {
          etapa("ProcessarSetores");
          uFuncoesDBClient::ProcessarSetores(copia);
          // The application server takes the sectors first; the processing server and the feeder
          // read what it wrote.
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          etapa("NotificarMacros");
          uFuncoesServProcessos::NotificarMacros(copia);
        });
      } catch (const EEnvioRecusado&) {
        // New sectors may have arrived during the send, hence the lock and the merge: the returned
        // ones go first, and their tokens go ahead of the new tokens in the same way.
        std::lock_guard g(mSetores_);
        DevolverLista(setores_, copia);
        tokens.insert(tokens.end(), std::make_move_iterator(cSetores_.begin()),
                      std::make_move_iterator(cSetores_.end()));
        cSetores_.swap(tokens);
        throw;
      }
    }
  } catch (const std::exception& e) {
    RegistrarErro("ProcessarNovosSetores." + passo, e);
  }
}

void TProcessarCMD::ProcessarComandosDBC() {
  try {
    EnviarFila(mCmd_, comandos_, cComandos_, [this](const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& l) {
      // Shows an empty queue while the send is running, since the commands have left it. The count
      // is corrected afterwards, whatever the outcome.
      QtdeNaFila = 0;
      LogProcessador().AdicionarFmt(" * * * Enviando %d comandos para o DBC", false, stWarning, l.GetCount());
      uFuncoesDBClient::EnviarComandosDispositivo(l);
    });
  } catch (const std::exception& e) {
    RegistrarErro("ProcessarComandosDBC", e);
  }
  {
    // Counted again from the list itself, because after the send it may hold commands that were
    // put back, commands that arrived meanwhile, or both.
    std::lock_guard g(mCmd_);
    QtdeNaFila = comandos_.GetCount();
  }
  qtdeEnviando_ = 0;
}

void TProcessarCMD::ProcessarTempoReal() {
  try {
    EnviarFila(mTempoReal_, tempoReal_, cTempoReal_, [this](const TipoGeoReferenciamento_Intf::ListaStatusComando& l) {
      LogProcessador().AdicionarFmt("InformarTempoReal: %d", true, stDebug, l.GetCount());
      uFuncoesDBClient::AtualizarStatusComandoListaDBC(l);
    });
  } catch (const std::exception& e) {
    RegistrarErro("ProcessarTempoReal", e);
  }
}

void TProcessarCMD::ProcessarNovosStatus() {
  try {
    EnviarFila(mStatus_, status_, cStatus_, [this](const ServidorDataBase_Intf::ListaStatusVeiculo& l) {
      LogProcessador().AdicionarFmt("Atualizando Status de %d Veículos", true, stDebug, l.GetCount());
      uFuncoesDBClient::InformarNovoStatusVeiculo(l);
    });
  } catch (const std::exception& e) {
    RegistrarErro("ProcessarNovosStatus", e);
  }
}

// ------------------------------------------------------------------------------------------------
// TProcessarDadosTempoReal

TProcessarDadosTempoReal::TProcessarDadosTempoReal(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarDadosTempoReal", std::move(contexto), tempoEspera), esperaOriginal_(tempoEspera) {}

TProcessarDadosTempoReal::~TProcessarDadosTempoReal() { EncerrarThread(); }

// Only queues the position and wakes the worker; the vehicle is looked up later on the worker's
// thread, so the receiving side does not wait for the vehicle list. The second string is not used.
void TProcessarDadosTempoReal::InformarDadosTempoReal(const std::string& numeroSerie, const std::string&,
                                                      const std::string& identificadorComando,
                                                      const TLocalizacaoZORO& p, std::shared_ptr<void> conclusao) {
  {
    std::lock_guard g(SecaoCritica);
    fila_.emplace_back(numeroSerie, identificadorComando, p, std::move(conclusao));
    QtdeNaFila = static_cast<int>(fila_.size());
  }
  Acordar();
}

// Can be called from any thread: it raises a flag, and the load itself runs in Processar on the
// worker's own attachment. Several calls before the next cycle result in a single load.
void TProcessarDadosTempoReal::AtualizarVeiculos() {
  recarregar_ = true;
  Acordar();
}

// Other workers call this from their threads while the cache may be replaced, so it answers a copy
// made under the lock and not a pointer into the cache.
std::optional<TVeiculoCache> TProcessarDadosTempoReal::BuscarVeiculo(const std::string& numeroSerie) {
  std::lock_guard g(scBuscarVeiculo_);
  if (auto* v = cache_.Buscar(numeroSerie)) return *v;
  return std::nullopt;
}

// Null covers two cases, no real-time worker and a worker whose first load is not done yet.
// Callers treat both as "not yet" and keep their items, because an unidentified unit would
// otherwise look unknown and be dropped.
std::shared_ptr<TProcessarDadosTempoReal> IdentificadorVeiculos() {
  auto t = Registro().TempoReal();
  return t && t->VeiculosCarregados() ? t : nullptr;
}

void TProcessarDadosTempoReal::CarregarVeiculos() {
  std::string passo = "Iniciar Transação";
  // The new cache is filled aside and exchanged at the end, so lookups from other threads see the
  // whole old list or the whole new one, and a failed load changes nothing.
  TCacheVeiculos novo;
  try {
    AbrirTransacao();
    passo = "Criar DataSet";
    // All joins are inner joins: a unit appears only when vehicle and device are not deleted, the
    // device type is a tracker and it has a row in DISPOSITIVOS_INFO_HISTORICOS. The fields below
    // are read by position, so the order of the columns must match.
    TComando q(Transacao(),
               "SELECT D.NUMERO_SERIE, VD.CODIGOVEICULO, VD.CODIGODISPOSITIVO, V.CODIGOEMPRESA, "
               "DIH.DATAHORA_ULTIMO_HISTORICO, DIH.ULTIMO_PACOTE_PERIODICO "
               "FROM VEICULOS_DISPOSITIVOS VD "
               "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' "
               "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
               "JOIN DISPOSITIVOS_INFO_HISTORICOS DIH ON DIH.CODIGODISPOSITIVO = D.CODIGO "
               "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' "
               "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
               "WHERE VD.REMOVIDO = 'F' ORDER BY D.NUMERO_SERIE");
    passo = "Abrir DataSet";
    q.Executar();
    while (q.Proximo()) {
      TVeiculoCache v;
      v.NumeroSerie = q.Campo(0u).AsString();
      v.CodigoVeiculo = q.Campo(1u).AsInteger();
      v.CodigoDispositivo = q.Campo(2u).AsInteger();
      v.CodigoEmpresa = q.Campo(3u).AsInteger();
      v.DataHoraBaixaHistorico = q.Campo(4u).AsDateTime();
      // -1 marks a device with no periodic packet recorded, which keeps it apart from a real
      // packet number 0.
      v.IDPacote = q.Campo(5u).IsNull() ? -1 : q.Campo(5u).AsInteger();
      novo.Adicionar(std::move(v));
    }
    passo = "Commit";
    // Committed before the exchange below, so a commit that fails leaves the old cache in use like
    // any other failure.
    Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    // A lost connection is not logged here but is rethrown like the rest; Processar tells the two
    // kinds apart and chooses how to try again.
    if (!ErroDeConexao(e)) RegistrarErro("CarregarVeiculos." + passo, e);
    throw;  // the cache stays as it was
  }
  {
    std::lock_guard g(scBuscarVeiculo_);
    cache_ = std::move(novo);
    LogProcessador().AdicionarFmt("CarregarVeiculos [Total de registros: %d]", false, stDebug,
                                  static_cast<int>(cache_.Tamanho()));
  }
  // Set after the exchange, so whoever sees it true finds a filled cache. A later reload that
  // fails leaves it true, and the earlier list goes on serving.
  carregados_ = true;
}

void TProcessarDadosTempoReal::Processar() {
  // A default proximaCarga_ lies in the past, so the first load is due at once. After a failure
  // the request stays raised and the time test spaces out the attempts, even when new positions
  // wake the worker.
  if (recarregar_ && std::chrono::steady_clock::now() >= proximaCarga_) {
    // Lowered before the load and not after it: a request that comes in while the query runs
    // raises the flag again and gets its own load.
    recarregar_ = false;
    try {
      CarregarVeiculos();
      esperaCarga_.Zerar();
      proximaCarga_ = {};
      SetTempoEspera(esperaOriginal_);
    } catch (const std::exception& e) {
      recarregar_ = true;
      // Leaves before a delay is set, with the flag raised again, so the first cycle on the new
      // attachment loads the list straight away.
      if (ErroDeConexao(e)) throw;  // the worker re-opens its attachment; the queue waits
      proximaCarga_ = std::chrono::steady_clock::now() + esperaCarga_.Proxima();
      SetTempoEspera(1000);  // wakes by itself to try again, also when nothing new comes
    }
  }
  if (!carregados_) return;  // no list yet: every unit would look unknown
  std::vector<TBaixaTempoReal> local;
  {
    std::lock_guard g(SecaoCritica);
    local.swap(fila_);
    QtdeNaFila = 0;
  }
  if (local.empty()) return;
  // Declared outside the try because it tells, after a break or an exception, which items are
  // still undone: everything from `i` on goes back to the queue.
  size_t i = 0;
  try {
    TipoGeoReferenciamento_Intf::TStatusComando status;
    for (; i < local.size(); ++i) {
      auto& item = local[i];
      auto v = BuscarVeiculo(item.NumeroSerie);
      // A unit missing from the loaded list is dropped for good: its token is released, which
      // closes the source message instead of having it delivered again.
      if (!v) {
        LogProcessador().Adicionar("Veiculo não identificado: " + item.NumeroSerie, true, {}, stDebug);
        item.Conclusao.reset();
        continue;
      }
      auto cmd = Registro().CMD();
      if (!cmd) break;  // the command-status worker is being made again: the rest waits for it
      // `status` is reused for all items, so its point list is emptied first; each status handed
      // on carries exactly one point.
      status.GetListaPontos().Clear();
      status.Codigo = 0;
      status.CodigoDispositivo = v->CodigoDispositivo;
      status.NumeroSerie = v->NumeroSerie;
      auto& pt = status.GetListaPontos().Add();
      const auto& p = *item.PosicaoTempoReal;
      pt.DataHora = p.DataHora;
      pt.Latitude = p.Latitude;
      pt.Longitude = p.Longitude;
      pt.Velocidade = p.Velocidade;
      pt.SinalGPS = p.SinalGPS;
      pt.SinalCelular = 0;
      // The status is copied into the other worker's queue and the token moves along with it, so
      // from here on that worker decides when the source message is done.
      cmd->AdicionarTempoReal(status, std::move(item.Conclusao));
    }
  } catch (const std::exception& e) {
    RegistrarErro("Correr lista", e);
  }
  // With five items and a break at i = 2, items 2, 3 and 4 return ahead of what arrived meanwhile.
  // When the loop ran to its end, `i` equals the size and nothing goes back.
  if (i < local.size()) {
    std::lock_guard g(SecaoCritica);
    DevolverAFrente(fila_, local, i);
    QtdeNaFila = static_cast<int>(fila_.size());
  }
}

// ------------------------------------------------------------------------------------------------
// TProcessarLocalizacao

TProcessarLocalizacao::TProcessarLocalizacao(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarLocalizacao", std::move(contexto), tempoEspera) {}

TProcessarLocalizacao::~TProcessarLocalizacao() { EncerrarThread(); }

void TProcessarLocalizacao::CadastrarLocalizacao(const std::string& numeroSerie, const std::string&,
                                                 const std::string& codigoCliente, const std::string& descricao,
                                                 const TLocalizacaoZORO& p, std::shared_ptr<void> conclusao) {
  {
    std::lock_guard g(SecaoCritica);
    // The position is copied because the queue outlives the call and `p` belongs to the caller.
    // The conversion to capitals and the vehicle lookup are left to Processar.
    fila_.push_back(TTipoLocalizacao{numeroSerie, descricao, codigoCliente, CopiarPosicao(p), std::move(conclusao)});
    QtdeNaFila = static_cast<int>(fila_.size());
  }
  Acordar();
}

namespace {
// Only a..z change, as the registrations were always stored.
std::string MaiusculasAscii(std::string s) {
  // Bytes outside a..z stay as they are, so "são 1" becomes "SãO 1" and UTF-8 sequences are not
  // broken. The code and description must take the same form every time, because the statements
  // below compare them with stored values.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
}  // namespace

void TProcessarLocalizacao::Processar() {
  std::string passo = "Copiar Lista";
  // Held for the whole cycle, so the worker and its cache stay alive even if the registry drops it
  // while the list is being processed.
  auto tempoReal = IdentificadorVeiculos();
  if (!tempoReal) {
    // No vehicle list to identify the units by yet: the registrations wait for it.
    std::lock_guard g(SecaoCritica);
    // Nobody wakes this worker when the vehicle list becomes ready, so it looks again every
    // second. With an empty queue that is not needed, as the next registration wakes it.
    if (!fila_.empty()) SetTempoEspera(1000);
    return;
  }
  std::vector<TTipoLocalizacao> local;
  {
    std::lock_guard g(SecaoCritica);
    local.swap(fila_);
    QtdeNaFila = 0;
  }
  if (local.empty()) return;
  try {
    passo = "Abrir Conexão";
    // The whole batch runs in one transaction, committed after the last registration. That is why
    // a failure concerns every item of `local` and not just the one being written.
    AbrirTransacao();
    // The insert selects from RDB$DATABASE, which has a single row, so it yields one record or
    // none depending on the NOT EXISTS. IS NOT DISTINCT FROM is needed for the device because it
    // can be null, and a plain "=" with null does not match.
    passo = "CriarComando";
    // A registration tried again after a lost connection (its commit may have reached the
    // database) lands on the row of the first try.
    TComando ins(Transacao(),
                 "INSERT INTO LOCALIZACAO (CODIGO, DATAHORA, LATITUDE, LONGITUDE, CODIGOSISTEMA, DESCRICAO, "
                 "CODIGOEMPRESA, CODIGODISPOSITIVO) SELECT GEN_ID(GEN_LOCALIZACAO, 1), CAST(:DATAHORA AS TIMESTAMP), "
                 "CAST(:LATITUDE AS INTEGER), CAST(:LONGITUDE AS INTEGER), CAST(:CODIGOSISTEMA AS VARCHAR(64)), "
                 "CAST(:DESCRICAO AS VARCHAR(250)), CAST(:CODIGOEMPRESA AS INTEGER), "
                 "CAST(:CODIGODISPOSITIVO AS INTEGER) FROM RDB$DATABASE "
                 "WHERE NOT EXISTS (SELECT 1 FROM LOCALIZACAO L WHERE L.CODIGOEMPRESA = :CODIGOEMPRESA AND "
                 "L.DATAHORA = :DATAHORA AND L.LATITUDE = :LATITUDE AND L.LONGITUDE = :LONGITUDE AND "
                 "L.CODIGOSISTEMA = :CODIGOSISTEMA AND L.DESCRICAO = :DESCRICAO AND "
                 "L.CODIGODISPOSITIVO IS NOT DISTINCT FROM :CODIGODISPOSITIVO)");
    // Limits both updates to records with no position at all, where each coordinate is zero or
    // null. A record with latitude 0 and longitude -46 counts as positioned and is left alone, so
    // a registration fills in a position but does not overwrite one.
    const char* semPosicao = "((R.LONGITUDE = 0 OR R.LONGITUDE IS NULL) AND (R.LATITUDE IS NULL OR R.LATITUDE = 0))";
    TComando ref(Transacao(), std::string("UPDATE REFERENCIAS R SET R.LONGITUDE = :LONGITUDE, "
                                          "R.LONGITUDE_ROTERIZACAO = :LONGITUDE, R.LATITUDE = :LATITUDE, "
                                          "R.LATITUDE_ROTERIZACAO = :LATITUDE WHERE R.CHAVEESTRANGEIRA = "
                                          ":CODIGOSISTEMA AND R.CODIGOEMPRESA = :CODIGOEMPRESA AND ") +
                                  semPosicao);
    TComando cli(Transacao(), std::string("UPDATE CLIENTES R SET R.LONGITUDE = :LONGITUDE, "
                                          "R.LONGITUDE_ROTERIZACAO = :LONGITUDE, R.LATITUDE = :LATITUDE, "
                                          "R.LATITUDE_ROTERIZACAO = :LATITUDE, R.DATAHORA_ULTIMA_ALTERACAO = "
                                          ":AGORA WHERE R.CHAVEESTRANGEIRA = :CODIGOSISTEMA AND "
                                          "R.CODIGOEMPRESA = :CODIGOEMPRESA AND ") +
                                  semPosicao);
    passo = "Correr lista";
    for (auto& r : local) {
      auto v = tempoReal->BuscarVeiculo(r.NumeroSerie);
      // An unknown unit is passed over, and its token is released together with `local` at the
      // end.
      if (!v) continue;
      passo = "ParametrizarComando";
      const auto& p = *r.PosicaoTempoReal;
      const std::string codigo = MaiusculasAscii(r.CodigoCliente);
      ins.SetDateTime("DATAHORA", p.DataHora);
      ins.SetString("DESCRICAO", MaiusculasAscii(r.Descricao));
      ins.SetInteger("LATITUDE", p.Latitude);
      ins.SetInteger("LONGITUDE", p.Longitude);
      ins.SetString("CODIGOSISTEMA", codigo);
      ins.SetInteger("CODIGOEMPRESA", v->CodigoEmpresa);
      passo = "ParametrizarCodigoDispositivo";
      // Device code 0 stands for "no device" and is stored as null.
      if (v->CodigoDispositivo == 0)
        ins.SetNull("CODIGODISPOSITIVO");
      else
        ins.SetInteger("CODIGODISPOSITIVO", v->CodigoDispositivo);
      passo = "ExecutarComando";
      ins.Executar();
      // Both updates take the same four values; only the one for clients has the extra AGORA
      // parameter, for the change date. They match by customer code and company, so a code that
      // exists in neither table changes nothing.
      for (auto* c : {&ref, &cli}) {
        passo = c == &ref ? "ExecuteCmd [AtualizarReferencias]" : "ExecuteCmd [AtualizarClientes]";
        c->SetInteger("LATITUDE", p.Latitude);
        c->SetInteger("LONGITUDE", p.Longitude);
        c->SetString("CODIGOSISTEMA", codigo);
        c->SetInteger("CODIGOEMPRESA", v->CodigoEmpresa);
        if (c == &cli) c->SetDateTime("AGORA", plataforma::Agora());
        c->Executar();
      }
      // Clears the values so that nothing from this registration can carry over into the next one
      // on the same prepared statements.
      ins.LimparParametros();
      ref.LimparParametros();
      cli.LimparParametros();
    }
    passo = "Commitar";
    if (Transacao().Ativa()) Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) {
      // The whole transaction is lost with the attachment: every registration goes again.
      std::lock_guard g(SecaoCritica);
      // `local` still owns the tokens, so the source messages stay open while the registrations
      // wait. Any other error rolls the batch back and is logged, and the batch is not queued
      // again.
      DevolverAFrente(fila_, local);
      QtdeNaFila = static_cast<int>(fila_.size());
      throw;
    }
    RegistrarErro(passo, e);
  }
}

// ------------------------------------------------------------------------------------------------
// TProcessarCalibrarHodometro

TProcessarCalibrarHodometro::TProcessarCalibrarHodometro(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarCalibrarHodometro", std::move(contexto), tempoEspera) {}

TProcessarCalibrarHodometro::~TProcessarCalibrarHodometro() { EncerrarThread(); }

void TProcessarCalibrarHodometro::CalibrarHodometro(const std::string& numeroSerie, int32_t latitude,
                                                    TDateTime dataHora, int32_t longitude, int32_t hodometroAcumulado,
                                                    int32_t km, const std::string& identificadorDispositivo,
                                                    const std::string& identificadorTecnologia,
                                                    std::shared_ptr<void> conclusao) {
  {
    std::lock_guard g(SecaoCritica);
    // The values follow the order of the fields, not that of the parameters: in the signature the
    // date stands between latitude and longitude, which makes them easy to swap unnoticed.
    pulsos_.push_back(TInfoHodometro{numeroSerie, identificadorDispositivo, identificadorTecnologia, dataHora, latitude,
                                     longitude, hodometroAcumulado, km, std::move(conclusao)});
  }
  Acordar();
}

void TProcessarCalibrarHodometro::CalibracaoHodometro(const std::string& numeroSerie, const std::string& equipamento,
                                                      int32_t horimetro, int32_t hodometro,
                                                      std::shared_ptr<void> conclusao) {
  {
    std::lock_guard g(mCalibracao_);
    // This reading comes without a date, so it gets the time of arrival. Taking it here and not in
    // Processar keeps it the same when the reading is tried again, and the NOT EXISTS of its
    // insert relies on that to recognise the first try.
    leituras_.push_back(TInfoCalibracaoHodometro{numeroSerie, equipamento, horimetro, hodometro, plataforma::Agora(),
                                                 std::move(conclusao)});
  }
  Acordar();
}

void TProcessarCalibrarHodometro::Processar() {
  auto tempoReal = IdentificadorVeiculos();
  if (!tempoReal) {
    // No vehicle list to identify the units by yet: the readings wait for it.
    SetTempoEspera(1000);
    return;
  }
  // Two independent queues with a mutex each: pulses that carry their own position and date, and
  // readings that carry neither. Pulses are written first.
  std::vector<TInfoHodometro> pulsos;
  std::vector<TInfoCalibracaoHodometro> leituras;
  {
    std::lock_guard g(SecaoCritica);
    pulsos.swap(pulsos_);
  }
  {
    std::lock_guard g(mCalibracao_);
    leituras.swap(leituras_);
  }
  // A lost connection puts back the reading that failed and every one after it, of both lists.
  auto devolver = [&](size_t iPulsos, size_t iLeituras) {
    {
      std::lock_guard g(SecaoCritica);
      DevolverAFrente(pulsos_, pulsos, iPulsos);
    }
    std::lock_guard g(mCalibracao_);
    DevolverAFrente(leituras_, leituras, iLeituras);
  };
  auto identificar = [&](const std::string& ns) -> std::optional<TVeiculoCache> {
    auto v = tempoReal->BuscarVeiculo(ns);
    if (!v) LogProcessador().AdicionarFmt("Veículo [%s] não encontrado!", true, stDebug, ns);
    return v;
  };
  // Each reading has its own transaction, unlike the registrations above: a reading that fails is
  // logged and skipped while those before and after it are still stored.
  for (size_t i = 0; i < pulsos.size(); ++i) {
    auto& r = pulsos[i];
    std::string passo = "IdentificarVeiculoDispositivo";
    try {
      auto v = identificar(r.NumeroSerie);
      if (!v) continue;
      passo = "Abrir Conexão";
      AbrirTransacao();
      // The same reading tried again after a lost connection lands on the row of the first try.
      TComando cmd(Transacao(),
                   "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
                   "LONGITUDE, KM_ACUMULADO, HODOMETRO, PULSOS_ACUMULADOS, TIPO) SELECT GEN_ID(GEN_VEICULOS_HODOMETRO, "
                   "1), CAST(:CODIGOVEICULO AS INTEGER), CAST(:CODIGODISPOSITIVO AS INTEGER), CAST(:DATAHORA AS "
                   "TIMESTAMP), CAST(:LATITUDE AS INTEGER), CAST(:LONGITUDE AS INTEGER), CAST(:KM_ACUMULADO AS DOUBLE "
                   "PRECISION), CAST(:HODOMETRO AS INTEGER), CAST(:PULSOS_ACUMULADOS AS INTEGER), CAST(:TIPO AS "
                   "VARCHAR(10)) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM VEICULOS_HODOMETRO H "
                   "WHERE H.CODIGOVEICULO = :CODIGOVEICULO AND H.DATAHORA = :DATAHORA AND H.CODIGODISPOSITIVO = "
                   ":CODIGODISPOSITIVO AND H.PULSOS_ACUMULADOS = :PULSOS_ACUMULADOS AND H.HODOMETRO = :HODOMETRO)");
      cmd.SetInteger("CODIGOVEICULO", v->CodigoVeiculo);
      cmd.SetInteger("CODIGODISPOSITIVO", v->CodigoDispositivo);
      cmd.SetDateTime("DATAHORA", r.DataHora);
      cmd.SetInteger("LATITUDE", r.Latitude);
      cmd.SetInteger("LONGITUDE", r.Longitude);
      // The names cross here: the HODOMETRO column takes the KM value, while the accumulated
      // odometer value goes to PULSOS_ACUMULADOS.
      cmd.SetInteger("HODOMETRO", r.KM);
      cmd.SetInteger("PULSOS_ACUMULADOS", r.HodometroAcumulado);
      passo = "Execute";
      cmd.Executar();
      passo = "Commitar";
      Transacao().Commit();
    } catch (const std::exception& e) {
      ReverterTransacao(&Transacao());
      if (ErroDeConexao(e)) {
        // Pulses before `i` are committed or given up and do not return. None of the second list
        // has been started, so all of it goes back, from position 0.
        devolver(i, 0);
        throw;
      }
      LogProcessador().AdicionarErroCritico(&e, fmt::format("ProcessarCalibracaoOld[{}]: {}", r.NumeroSerie, passo),
                                            false);
    }
  }
  for (size_t i = 0; i < leituras.size(); ++i) {
    auto& r = leituras[i];
    std::string passo = "IdentificarVeiculoDispositivo";
    try {
      auto v = identificar(r.NumeroSerie);
      if (!v) continue;
      passo = "Abrir Conexão";
      AbrirTransacao();
      // Position comes from the vehicle's last known one, since the reading has none. The insert
      // selects from that table, so a vehicle and device pair without a row there stores nothing.
      // The type is part of the NOT EXISTS, so readings of types A and C with the same date can
      // both be kept.
      TComando cmd(
          Transacao(),
          "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
          "LONGITUDE, HODOMETRO, HODOMETRO_SOBRA, HORIMETRO, TIPO) SELECT GEN_ID(GEN_VEICULOS_HODOMETRO, 1), "
          "CAST(:CODIGOVEICULO AS INTEGER), CAST(:CODIGODISPOSITIVO AS INTEGER), CAST(:DATAHORA AS TIMESTAMP), "
          "VUP.LATITUDE, VUP.LONGITUDE, CAST(:HODOMETRO AS INTEGER), CAST(:HODOMETRO_SOBRA AS INTEGER), "
          "CAST(:HORIMETRO AS INTEGER), CAST(:TIPO AS VARCHAR(10)) FROM VEICULO_ULTIMA_POSICAO VUP WHERE VUP.CODIGODISPOSITIVO = "
          ":CODIGODISPOSITIVO AND VUP.CODIGOVEICULO = :CODIGOVEICULO AND NOT EXISTS (SELECT 1 FROM "
          "VEICULOS_HODOMETRO H WHERE H.CODIGOVEICULO = :CODIGOVEICULO AND H.DATAHORA = :DATAHORA AND "
          "H.TIPO = :TIPO)");
      cmd.SetInteger("CODIGOVEICULO", v->CodigoVeiculo);
      cmd.SetInteger("CODIGODISPOSITIVO", v->CodigoDispositivo);
      cmd.SetDateTime("DATAHORA", r.DataHora);
      // The value is split into thousands and remainder so that no digits are lost: 123456 is
      // stored as 123 in HODOMETRO and 456 in HODOMETRO_SOBRA.
      cmd.SetInteger("HODOMETRO", r.Hodometro / 1000);
      cmd.SetInteger("HODOMETRO_SOBRA", r.Hodometro % 1000);
      cmd.SetInteger("HORIMETRO", r.Horimetro);
      cmd.SetString("TIPO", r.Equipamento == "00" ? "A" : "C");
      passo = "Execute";
      cmd.Executar();
      passo = "Commitar";
      Transacao().Commit();
    } catch (const std::exception& e) {
      ReverterTransacao(&Transacao());
      if (ErroDeConexao(e)) {
        // The pulses are all finished by now, so starting at their size returns none of them; only
        // this reading and those after it go back.
        devolver(pulsos.size(), i);
        throw;
      }
      LogProcessador().AdicionarErroCritico(&e, fmt::format("ProcessarCalibracaoOld[{}]: {}", r.NumeroSerie, passo),
                                            false);
    }
  }
}

// ------------------------------------------------------------------------------------------------
// TProcessarEnvioComandos

namespace {
// Used for the template cache keys, so that spellings differing only in case share an entry. Only
// A..Z change, independent of the locale.
std::string MinusculasAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::filesystem::path ArquivoAguardando() {
  return plataforma::config::PastaPrograma() / "Buffer" / "ComandosSemConstrutor.json";
}
}  // namespace

// Kinds whose requests Processar keeps on disk when they have no model. A registered model is
// looked up first and wins, so a kind may stay in this list after it gets one.
const std::vector<std::string>& TProcessarEnvioComandos::TiposSemConstrutor() {
  static const std::vector<std::string> t = {"BEST", "MC1", "MC2", "TDI", "MCS", "BAL", "BRF", "CAL",
                                             "ECG",  "BMF", "BCP", "CIM", "COM", "ELR", "ALR"};
  return t;
}

TProcessarEnvioComandos::TProcessarEnvioComandos(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessar("TProcessarEnvioComandos", std::move(contexto), tempoEspera) {
  // Models defined at this point only fill the table, since the kept requests are not loaded yet;
  // InicializarVariaveisBD loads them later and then matches them against these models.
  RegistrarComandos(*this);
}

TProcessarEnvioComandos::~TProcessarEnvioComandos() { EncerrarThread(); }

void TProcessarEnvioComandos::LogPasso(const std::string& serial, const std::string& passo) {
  LogProcessador().AdicionarFmt("ProcessarComando[%s].%s", false, stDebug, serial, passo);
}

void TProcessarEnvioComandos::AdicionarComando(const DBDispositivos_Intf::TEnvioComandos& pedido,
                                               std::shared_ptr<void> conclusao) {
  try {
    // The lock covers the log lines as well as the queueing, so the lines of two requests arriving
    // together do not mix in the log.
    std::lock_guard g(SecaoCritica);
    const std::string& ns = pedido.NumeroSerie;
    LogPasso(ns, "Adicionando Comando");
    LogPasso(ns, fmt::format("CodigoDispositivo={}", pedido.CodigoDispositivo));
    LogPasso(ns, fmt::format("CodigoVeiculo={}", pedido.CodigoVeiculo));
    LogPasso(ns, "Ultima_DataHora=" + DateTimeToStrSec(pedido.Ultima_DataHora));
    LogPasso(ns, "NumeroSerie=" + ns);
    LogPasso(ns, "VersaoFW=" + pedido.VersaoFW);
    LogPasso(ns, "VersaoHW=" + pedido.VersaoHW);
    LogPasso(ns, "VersaoFW_Key=" + pedido.VersaoFW_Key);
    LogPasso(ns, "IdentificadorDispositivo=" + pedido.IdentificadorDispositivo);
    LogPasso(ns, "IdentificadorTecnologia=" + pedido.IdentificadorTecnologia);
    LogPasso(ns, "Descricao=" + pedido.Descricao);
    LogPasso(ns, "TipoComando=" + pedido.TipoComando);
    LogPasso(ns, fmt::format("UltimoSerial={}", pedido.UltimoSerial));
    LogPasso(ns, fmt::format("CRC={}", pedido.CRC));
    LogPasso(ns, fmt::format("CodigoGrupoCrc={}", pedido.CodigoGrupoCRC));
    LogPasso(ns, fmt::format("CodigoTipoDispositivo={}", pedido.CodigoTipoDispositivo));
    LogPasso(ns, "TunelOrigem=" + pedido.TunelOrigem);
    auto c = std::make_unique<DBDispositivos_Intf::TEnvioComandos>();
    c->Assign(pedido);
    // Empty or all spaces counts as no technology and becomes "10"; " 7" has another character and
    // stays as it is. This is done on the copy, so the caller's request does not change.
    if (c->IdentificadorTecnologia.find_first_not_of(' ') == std::string::npos) c->IdentificadorTecnologia = "10";
    fila_.push_back({std::move(c), std::move(conclusao)});
    QtdeNaFila = static_cast<int>(fila_.size());
  } catch (const std::exception& e) {
    LogPrincipal().AdicionarErroCritico(&e, "TProcessarEnvioComandos.AdicionarComando", false);
  }
  Acordar();
}

void TProcessarEnvioComandos::InserirPendencia(const std::string& numeroSerie,
                                               const std::string& identificadorDispositivo,
                                               const std::string& tecnologia, const std::string& comando,
                                               const std::string& parametros, std::shared_ptr<void> conclusao) {
  {
    // These go to a list and mutex of their own, because they carry raw parameters and not a
    // request to build. Processar sends them through EnviarComandoDinamico before it looks at the
    // ordinary requests.
    std::lock_guard g(mPendencias_);
    pendencias_.emplace_back(numeroSerie, identificadorDispositivo, tecnologia, comando, parametros, nullptr,
                             std::move(conclusao));
  }
  Acordar();
}

void TProcessarEnvioComandos::DefinirModelo(const std::string& tipo, TModeloComando modelo) {
  {
    // Replaces any earlier model for the kind. Each lock here is released before the next step,
    // because RetomarAguardando takes both of them again.
    std::lock_guard g(mModelos_);
    modelos_[tipo] = std::move(modelo);
  }
  bool carregados;
  {
    std::lock_guard g(mAguardando_);
    carregados = aguardandoCarregados_;
  }
  // Before the kept requests are loaded there is nothing to resume; InicializarVariaveisBD does it
  // then. Later, a newly defined kind gets its waiting requests back at once.
  if (carregados) RetomarAguardando();
}

void TProcessarEnvioComandos::RetomarAguardando() {
  std::vector<std::string> tipos;
  {
    std::lock_guard g(mModelos_);
    for (const auto& [tipo, modelo] : modelos_) tipos.push_back(tipo);
  }
  // Requests come back grouped by kind, in arrival order within each kind. The kinds are copied
  // first so that mModelos_ is not held while BuscarAguardando rewrites the file.
  std::vector<std::unique_ptr<DBDispositivos_Intf::TEnvioComandos>> retomados;
  for (const auto& tipo : tipos)
    for (auto& c : BuscarAguardando(tipo)) retomados.push_back(std::move(c));
  if (retomados.empty()) return;
  {
    std::lock_guard g(SecaoCritica);
    // No token goes with them: the messages they came from were closed when the requests were put
    // aside.
    for (auto& c : retomados) fila_.push_back({std::move(c), nullptr});
    QtdeNaFila = static_cast<int>(fila_.size());
  }
  LogPrincipal().Adicionar(fmt::format("{} comandos guardados sem construtor voltam à fila", retomados.size()), false,
                           {}, stError);
  Acordar();
}

// Prepared statements belong to the attachment that is gone, so they are dropped and prepared
// again when next needed. The template cache is plain data and stays valid.
void TProcessarEnvioComandos::AoPerderConexao() { consultas_.clear(); }

void TProcessarEnvioComandos::DefinirSaida(
    std::function<void(const TipoGeoReferenciamento_Intf::TComandoDispositivo&)> saida) {
  std::lock_guard g(mModelos_);
  saida_ = std::move(saida);
}

void TProcessarEnvioComandos::Entregar(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando) {
  std::function<void(const TipoGeoReferenciamento_Intf::TComandoDispositivo&)> saida;
  {
    std::lock_guard g(mModelos_);
    // Copied under the lock and called outside it, so the outlet may run for long, or set a new
    // outlet, without blocking on this mutex.
    saida = saida_;
  }
  if (saida)
    saida(comando);
  else if (auto c = Registro().CMD())
    c->EnviarComandoDBC(comando, conclusaoAtual_);
  ++comandosEntregues_;
}

void TProcessarEnvioComandos::InicializarVariaveisBD() {
  TProcessar::InicializarVariaveisBD();
  // The order matters: the base prepares the attachment first, then the file is read, and only
  // then can the loaded requests be matched with the models.
  CarregarAguardando();
  RetomarAguardando();
}

void TProcessarEnvioComandos::CarregarAguardando() {
  // The requests kept by an earlier run wait here again.
  std::lock_guard g(mAguardando_);
  // Runs once per worker object, although this is reached again whenever the database side is
  // initialised. A second load would add the same requests again.
  if (aguardandoCarregados_) return;
  aguardandoCarregados_ = true;
  const auto arquivo = ArquivoAguardando();
  // With an error code, exists() reports trouble as false instead of throwing; a missing file
  // simply means that no request is waiting.
  std::error_code ec;
  if (!std::filesystem::exists(arquivo, ec)) return;
  try {
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const auto json = plataforma::json::Analisar(ss.str());
    auto lista = JsonToObjetoRO<DBDispositivos_Intf::ListaEnvioComandos>(&json);
    // The test on `lista` covers a text that yields no list. Each request is copied, because the
    // parsed list owns its items and goes away with this block.
    for (int i = 0; lista && i < lista->GetCount(); ++i) {
      auto c = std::make_unique<DBDispositivos_Intf::TEnvioComandos>();
      c->Assign(*lista->GetItems(i));
      aguardando_.push_back(std::move(c));
    }
    if (!aguardando_.empty())
      LogPrincipal().Adicionar(
          fmt::format("{} comandos sem construtor retomados de {}", aguardando_.size(), arquivo.string()), false, {},
          stError);
  } catch (const std::exception& e) {
    LogPrincipal().AdicionarErroCritico(&e, "TProcessarEnvioComandos.CarregarAguardando " + arquivo.string(), false);
  }
}

void TProcessarEnvioComandos::SalvarAguardando() {
  // Callers must hold mAguardando_. The whole list is written every time, so the file mirrors the
  // list in memory, including the empty list once the last request has been taken.
  DBDispositivos_Intf::ListaEnvioComandos lista;
  for (auto& c : aguardando_) lista.Add().Assign(*c);
  std::string texto;
  plataforma::json::Escritor w(texto);
  w.AbrirLista();
  CriarListaJSon("", lista, w, false);
  w.FecharLista();
  const auto arquivo = ArquivoAguardando();
  const auto temporario = arquivo.string() + ".tmp";
  std::filesystem::create_directories(arquivo.parent_path());
  {
    std::ofstream f(temporario, std::ios::binary | std::ios::trunc);
    f << texto;
    // Flushing before the test makes a write error, such as a full disk, show in the stream's
    // state. The exception leaves before the rename, so the previous file stays in place; the
    // block closes the file before it is renamed.
    f.flush();
    if (!f) throw Exception("Falha ao gravar " + temporario);
  }
  std::filesystem::rename(temporario, arquivo);  // a crash leaves the old list or the new one
}

void TProcessarEnvioComandos::GuardarSemConstrutor(const DBDispositivos_Intf::TEnvioComandos& pedido) {
  std::lock_guard g(mAguardando_);
  aguardando_.push_back(std::make_unique<DBDispositivos_Intf::TEnvioComandos>());
  aguardando_.back()->Assign(pedido);
  // The request is already in memory, so when the file cannot be written it still waits for its
  // model in this run, and the next successful save includes it.
  try {
    SalvarAguardando();
  } catch (const std::exception& e) {
    LogPrincipal().AdicionarErroCritico(&e, "TProcessarEnvioComandos.GuardarSemConstrutor", false);
  }
  // insert().second is true only the first time a kind is seen, so the main log gets one line per
  // kind while the worker's log gets one per request.
  if (tiposAvisados_.insert(pedido.TipoComando).second)
    LogPrincipal().Adicionar(fmt::format("Comando {} sem construtor neste programa: pedidos guardados em {} "
                                         "até que o tipo seja construído",
                                         pedido.TipoComando, ArquivoAguardando().string()),
                             false, {}, stError);
  LogProcessador().AdicionarFmt("Processar[Comando %s de %s guardado sem construtor (%d aguardando)]", false, stError,
                                pedido.TipoComando, pedido.NumeroSerie, static_cast<int>(aguardando_.size()));
}

std::vector<std::unique_ptr<DBDispositivos_Intf::TEnvioComandos>> TProcessarEnvioComandos::BuscarAguardando(
    const std::string& tipo) {
  std::lock_guard g(mAguardando_);
  std::vector<std::unique_ptr<DBDispositivos_Intf::TEnvioComandos>> r, resto;
  // Splits the list in one pass and keeps the order in both halves. The moved-from entries left in
  // aguardando_ are null until `resto` replaces them on the next line.
  for (auto& c : aguardando_) (c->TipoComando == tipo ? r : resto).push_back(std::move(c));
  aguardando_ = std::move(resto);
  // The file is rewritten only when something was taken out, so asking for a kind with nothing
  // waiting costs no disk access.
  if (!r.empty()) {
    try {
      SalvarAguardando();
    } catch (const std::exception& e) {
      LogPrincipal().AdicionarErroCritico(&e, "TProcessarEnvioComandos.BuscarAguardando", false);
    }
  }
  return r;
}

size_t TProcessarEnvioComandos::QuantidadeAguardando() {
  std::lock_guard g(mAguardando_);
  return aguardando_.size();
}

std::string TProcessarEnvioComandos::TextoParametros(const std::string& timeOut,
                                                     const std::vector<TParametroModelo>& parametros) {
  // Two header lines and then five lines per parameter, so two parameters give 12 lines. They are
  // joined by a carriage return alone, with none after the last. An empty time-out is written as
  // 00:05.
  std::vector<std::string> linhas;
  linhas.push_back("TimeOut=" + (timeOut.empty() ? std::string("00:05") : timeOut));
  linhas.push_back(fmt::format("TotalParametros={}", parametros.size()));
  for (const auto& p : parametros) {
    linhas.push_back("ESCALA=" + p.Escala);
    linhas.push_back("ARREDONDAMENTO=" + p.Arredondamento);
    linhas.push_back("TAMANHOBYTES=" + p.TamanhoBytes);
    linhas.push_back("TIPO_CAMPO=" + p.TipoCampo);
    linhas.push_back("VALOR=" + p.Valor);
  }
  std::string r;
  for (size_t i = 0; i < linhas.size(); ++i) {
    if (i) r += '\r';
    r += linhas[i];
  }
  return r;
}

TDateTime TProcessarEnvioComandos::TextoParaHora(const std::string& texto) {
  int h = 0, m = 0, sg = 0;
  char resto = 0;
  // The last %c catches text after the seconds: "00:05:30x" reads four items and is refused, and
  // "12" reads one and is refused too. "00:05" reads two and leaves the seconds at zero.
  const int n = std::sscanf(texto.c_str(), "%d:%d:%d%c", &h, &m, &sg, &resto);
  if ((n != 2 && n != 3) || h < 0 || h > 23 || m < 0 || m > 59 || sg < 0 || sg > 59)
    throw EConvertError("'" + texto + "' não é uma hora válida");
  // A time of day as a fraction of a day, the form TDateTime uses: "00:05" is 300 / 86400, about
  // 0.00347.
  return (h * 3600 + m * 60 + sg) / 86400.0;
}

int64_t TProcessarEnvioComandos::getCodigoComandoDispositivo() {
  std::string passo = "Gerar Código";
  try {
    // Drawn once per command: the statement is prepared once per attachment.
    auto& q = consultas_["GeradorComandos"];
    if (!q)
      q = std::make_unique<TComando>(Transacao(), "SELECT GEN_ID(GEN_COMANDOS_DISPOSITIVOS, 1) FROM RDB$DATABASE");
    q->Executar();
    if (!q->Proximo()) throw EBancoDados("GEN_ID sem resultado");
    const int64_t v = q->Campo(0u).AsInt64();
    // The cursor is closed so that the same prepared statement can be executed again for the next
    // command.
    q->Fechar();
    return v;
  } catch (const std::exception& e) {
    // A lost connection must reach Processar, which keeps the request for the next attachment.
    // Other failures become -1, which callers test for.
    if (ErroDeConexao(e)) throw;
    LogPrincipal().AdicionarErroCritico(&e, "TProcessarEnvioComandos.getCodigoComandoDispositivo." + passo, false);
    LogProcessador().AdicionarErroCritico(&e, "getCodigoComandoDispositivo." + passo, false);
    return -1;
  }
}

// Builds a command from the template stored in the database and hands it over; answers true only
// when it was delivered. Refusals return false and are not retried, while exceptions go to
// Processar, which decides between rolling back and waiting for a new attachment.
bool TProcessarEnvioComandos::MontarPorModelo(const DBDispositivos_Intf::TEnvioComandos& pedido,
                                              const TModeloComando& modelo) {
  using TipoGeoReferenciamento_Intf::TComandoDispositivo;
  if (modelo.IgnorarDispositivoNegativo && pedido.CodigoDispositivo < 0) return false;
  const std::string& ns = pedido.NumeroSerie;
  auto passo = [&](const std::string& t) {
    LogProcessador().AdicionarFmt("%s[%s].%s", false, stDebug, modelo.Nome, ns, t);
  };
  AbrirTransacao();
  // Only the success of the draw is used here; the number itself is not put into the command.
  if (getCodigoComandoDispositivo() < 0) {
    passo("Codigo de Pendencia não foi gerada com sucesso");
    return false;
  }
  if (pedido.CodigoVeiculo == -1) {
    passo(fmt::format("Veiculo NS {} da tecnologia {} não foi identificador", ns, pedido.IdentificadorTecnologia));
    return false;
  }
  // A template serves only the kind, device type and technology it was read for: two kinds that
  // share a suffix select different rows ("MC2" asks for the '359' command, "MC1" for any).
  const std::string chave = MinusculasAscii(pedido.IdentificadorDispositivo + modelo.Sufixo) + "|" +
                            pedido.TipoComando + "|" +
                            (modelo.CodigoTecnologia ? std::to_string(modelo.CodigoTecnologia)
                                                     : MinusculasAscii(pedido.IdentificadorTecnologia));
  auto comando = std::make_unique<TComandoDispositivo>();
  // With device "AB", suffix "_X", kind "MC2", no fixed technology code and technology "10", the
  // key is "ab_x|MC2|10". Everything but the kind is lowercased.
  auto it = cacheModelos_.find(chave);
  if (it == cacheModelos_.end()) {
    passo("Criar Comando " + modelo.Nome);
    std::string sql =
        "SELECT FIRST 1 DC.CODIGO, DC.IDENTIFICADOR, DC.TIMEOUT_RECONEXAO FROM DISPOSITIVOS_COMANDOS DC "
        "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DC.CODIGOTIPODISPOSITIVO AND TD.APAGADO = 'F' ";
    if (modelo.CodigoTecnologia)
      sql += "AND TD.CODIGOTECNOLOGIA = :CODIGO_TECNOLOGIA ";
    else
      sql +=
          "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA AND T.IDENTIFICADOR = :TECNOLOGIA AND T.APAGADO = "
          "'F' ";
    sql += "WHERE DC.APAGADO = 'F' AND DC.INATIVO = 'F'";
    // Each optional condition added here has its parameter set below under the same test. The two
    // sets of conditions must change together, or the statement and its parameters stop matching.
    if (!modelo.RespostaModelo.empty()) sql += " AND DC.RESPOSTACOMANDO = :RESPOSTA";
    if (modelo.FiltrarTipoDispositivo) sql += " AND TD.IDENTIFICADOR = :TIPO";
    if (!modelo.IdentificadorFixo.empty()) sql += " AND DC.IDENTIFICADOR = :IDENTIFICADOR";
    ++consultasModelo_;
    TComando q(Transacao(), sql);
    if (modelo.CodigoTecnologia)
      q.SetInteger("CODIGO_TECNOLOGIA", modelo.CodigoTecnologia);
    else
      q.SetString("TECNOLOGIA", pedido.IdentificadorTecnologia);
    if (!modelo.RespostaModelo.empty()) q.SetString("RESPOSTA", modelo.RespostaModelo);
    if (modelo.FiltrarTipoDispositivo) q.SetString("TIPO", pedido.IdentificadorDispositivo);
    if (!modelo.IdentificadorFixo.empty()) q.SetString("IDENTIFICADOR", modelo.IdentificadorFixo);
    q.Executar();
    // A missing template is not cached, so one registered later is found by the next request.
    // Whether this counts as an error or only as a log step depends on the model.
    if (!q.Proximo()) {
      passo("Não encontrou parametros para montar comando");
      if (modelo.FaltaDeModeloEErro)
        RegistrarErro(modelo.Nome + "[" + ns + "]",
                      Exception(fmt::format("Comando {} sem modelo cadastrado para o tipo {} da tecnologia {}",
                                            pedido.TipoComando, pedido.IdentificadorDispositivo,
                                            pedido.IdentificadorTecnologia)));
      return false;
    }
    const int32_t codigoModelo = q.Campo(0u).AsInteger();
    const std::string identificador = q.Campo(1u).AsString();
    const std::string timeOut = q.Campo(2u).IsNull() ? std::string() : q.Campo(2u).AsString();
    q.Fechar();
    if (codigoModelo <= 0) return false;
    std::vector<TParametroModelo> parametros;
    TComando qp(Transacao(),
                "SELECT ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, VALORFIXO FROM DISPOSITIVOS_COMANDOS_PARAM "
                "WHERE CODIGODISPOSITIVOCOMANDO = :CODIGO AND APAGADO = 'F' AND INATIVO = 'F' ORDER BY POSICAO");
    qp.SetInteger("CODIGO", codigoModelo);
    qp.Executar();
    while (qp.Proximo())
      parametros.push_back({qp.Campo(0u).AsString(), qp.Campo(1u).AsString(), qp.Campo(2u).AsString(),
                            qp.Campo(3u).AsString(), qp.Campo(4u).AsString()});
    auto novo = std::make_unique<TComandoDispositivo>();
    novo->Parametros = TextoParametros(timeOut, parametros);
    novo->IdentificadorDispositivo = pedido.IdentificadorDispositivo;
    novo->IdentificadorTecnologia = pedido.IdentificadorTecnologia;
    novo->IdentificadorComando = identificador;
    // Uses the same 00:05 default as TextoParametros, so the text and the time-out agree. A
    // malformed time-out raises here, before the template reaches the cache.
    novo->DataHoraTimeOut = TextoParaHora(timeOut.empty() ? std::string("00:05") : timeOut);
    novo->Status = "P";
    novo->RespostaComando = modelo.RespostaComando;
    novo->PacoteDados.clear();
    // In this case the description becomes part of the cached template and later requests with the
    // same key repeat it; otherwise each command gets its own request's description below.
    if (modelo.DescricaoDoModelo) novo->Descricao = pedido.Descricao;
    // The cache keeps the template as read; every command is completed on a copy of it, so a
    // completion that fails leaves nothing of its request in the cache.
    comando->Assign(*novo);
    cacheModelos_.emplace(chave, std::move(novo));
  } else {
    passo("Copiar Comando");
    comando->Assign(*it->second);
  }
  passo("Terminar Comando");
  if (!modelo.DescricaoDoModelo) comando->Descricao = pedido.Descricao;
  comando->CodigoDispositivo = pedido.CodigoDispositivo;
  comando->CodigoAVL = pedido.CodigoDispositivo;
  comando->NumeroSerie = pedido.NumeroSerie;
  // Optional step for what the template cannot supply. It runs after the common fields are set, so
  // it can rely on them or change them.
  if (modelo.Completar) modelo.Completar(pedido, *comando);
  passo("Enviar Comando DMPrincipal");
  Entregar(*comando);
  // Each delivered command closes its transaction, and the next request opens another at the start
  // of this method. A later request that is rolled back therefore cannot undo this one.
  if (Transacao().Ativa()) Transacao().Commit();
  return true;
}

void TProcessarEnvioComandos::Processar() {
  // Reset before the queues are read: a request added from here on signals again and causes
  // another cycle, where resetting afterwards could wipe out that signal.
  ResetarSinalizador();
  bool haPendencias;
  {
    std::lock_guard g(mPendencias_);
    haPendencias = !pendencias_.empty();
  }
  if (haPendencias) EnviarComandoDinamico();
  auto passo = [this](const std::string& t) { LogProcessador().AdicionarFmt("Processar[%s]", false, stDebug, t); };
  passo("Verificar Lista de Comandos");
  std::vector<TPedido> lote;
  {
    std::lock_guard g(SecaoCritica);
    passo(fmt::format("ListaComandos.Count={}", fila_.size()));
    if (!fila_.empty()) {
      lote.swap(fila_);
      passo("ListaDeEnvio.Assign(ListaComandos)");
      passo("ListaComandos.Clear");
    }
    QtdeNaFila = 0;
  }
  passo(fmt::format("ListaDeEnvio.Count={}", lote.size()));
  const auto& semConstrutor = TiposSemConstrutor();
  size_t i = 0;
  std::string etapa = "AbrirTransação";
  try {
    if (!lote.empty()) {
      passo(etapa);
      AbrirTransacao();
    }
    for (; i < lote.size(); ++i) {
      const auto& pedido = *lote[i].Pedido;
      // Entregar is reached through the builders, which do not know about tokens, so the current
      // one is kept in this member. It is a copy: the batch keeps its own in case the request has
      // to go back to the queue.
      conclusaoAtual_ = lote[i].Conclusao;
      // Counts down to what is left, the current one included: a batch of three shows 3, 2, 1.
      QtdeEmProcessamento = static_cast<int>(lote.size() - i);
      etapa = fmt::format("Montando Comando={}: {}", i, pedido.TipoComando);
      passo(etapa);
      std::optional<TModeloComando> modelo;
      {
        // The model is copied under the lock and used outside it, so DefinirModelo can replace it
        // while a command is being built.
        std::lock_guard g(mModelos_);
        auto m = modelos_.find(pedido.TipoComando);
        if (m != modelos_.end()) modelo = m->second;
      }
      if (modelo) {
        try {
          // A model with its own construction function uses that; the others are built from the
          // database template. The helper object lives for this one call only.
          if (modelo->Construir) {
            TConstrucaoComando construcao(*this);
            modelo->Construir(construcao, pedido);
          } else {
            MontarPorModelo(pedido, *modelo);
          }
        } catch (const std::exception& e) {
          // A lost connection stops the whole batch and goes to the outer handler. Any other error
          // concerns this request alone: it is undone and logged, and the loop goes on.
          if (ErroDeConexao(e)) throw;
          ReverterTransacao(&Transacao());
          RegistrarErro(modelo->Nome + "[" + pedido.NumeroSerie + "]", e);
        }
      } else if (std::find(semConstrutor.begin(), semConstrutor.end(), pedido.TipoComando) != semConstrutor.end()) {
        GuardarSemConstrutor(pedido);
      }
      // Any other kind ("OBM", "ECG_MACROS", "ZLR") builds nothing: the step line shows it.
      conclusaoAtual_.reset();
    }
    etapa = "Comitando Transação";
    // The transaction may have been closed already by the builders, which commit on their own, so
    // it is tested first.
    if (Transacao().Ativa()) {
      passo(etapa);
      Transacao().Commit();
    }
  } catch (const std::exception& e) {
    conclusaoAtual_.reset();
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) {
      // The request that met the lost attachment and those after it wait for the next one.
      std::lock_guard g(SecaoCritica);
      // With four requests and a loss at i = 2, requests 2 and 3 go back ahead of the newly
      // arrived ones; 0 and 1 were handled and are not repeated. If the final commit fails, `i`
      // equals the size and no request returns.
      std::vector<TPedido> resto;
      for (size_t k = i; k < lote.size(); ++k) resto.push_back(std::move(lote[k]));
      for (auto& f : fila_) resto.push_back(std::move(f));
      fila_ = std::move(resto);
      QtdeNaFila = static_cast<int>(fila_.size());
      QtdeEmProcessamento = 0;
      throw;
    }
    LogPrincipal().AdicionarErroCritico(&e, "TPRocessarEnvioComandos." + etapa, false);
    LogProcessador().AdicionarErroCritico(&e, etapa, false);
  }
  QtdeEmProcessamento = 0;
  passo("ListaDeEnvio.Clear");
}

void TProcessarEnvioComandos::EnviarComandoDinamico() {
  std::vector<TSolicitacaoBaixa> local;
  {
    std::lock_guard g(mPendencias_);
    local.swap(pendencias_);
  }
  std::string passo = "Abrir Transação";
  size_t feitos = 0;  // pendencies handed on (or refused) before a failure
  try {
    AbrirTransacao();
    // The left join separates two cases: an unknown unit gives no row and the request is dropped,
    // while a known unit without that command registered gives a null command code, which is sent
    // as 0.
    TComando q(Transacao(),
               "SELECT D.CODIGO, DC.CODIGO FROM DISPOSITIVOS D "
               "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' "
               "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA AND T.IDENTIFICADOR = :TECNOLOGIA "
               "LEFT JOIN DISPOSITIVOS_COMANDOS DC ON DC.CODIGOTIPODISPOSITIVO = TD.CODIGO AND DC.IDENTIFICADOR = "
               ":COMANDO WHERE D.NUMERO_SERIE = :NUMERO_SERIE AND D.APAGADO = 'F'");
    TipoGeoReferenciamento_Intf::TComandoDispositivo cmd;
    for (; feitos < local.size(); ++feitos) {
      auto& it = local[feitos];
      passo = "Identificar " + it.NumeroSerie;
      q.SetString("TECNOLOGIA", it.IdentificadorTecnologia);
      q.SetString("COMANDO", it.Comando);
      q.SetString("NUMERO_SERIE", it.NumeroSerie);
      q.Executar();
      if (!q.Proximo()) {
        LogProcessador().AdicionarFmt(
            "EnviarComandoDinamico[%s].Comando [%s] não foi identificado para o dispositivos [%s] Parametros(%s, %s, "
            "%s) -> DESCARTADO",
            false, stError, it.NumeroSerie, it.Comando, it.NumeroSerie, it.IdentificadorTecnologia, it.NumeroSerie,
            it.Comando);
        continue;
      }
      const int codigoDispositivo = q.Campo(0u).AsInteger();
      const int codigoComando = q.Campo(1u).IsNull() ? 0 : q.Campo(1u).AsInteger();
      // Closed before the delivery so that the statement can be executed again for the next
      // request.
      q.Fechar();
      std::string hex;
      // The caller's bytes travel in the JSON text one Windows-1252 character each: the
      // description shows the bytes, not their UTF-8 form here.
      const std::string bytes = plataforma::Utf8ParaCp1252(it.Complemento);
      // Only the first four bytes go into the description: "ABCDE" shows as 41424344. An empty
      // text gives empty parentheses.
      for (size_t k = 0; k < bytes.size() && k < 4; ++k)
        hex += fmt::format("{:02X}", static_cast<unsigned char>(bytes[k]));
      cmd.CodigoAVL = codigoDispositivo;
      cmd.CodigoDispositivo = codigoDispositivo;
      cmd.CodigoComando = codigoComando;
      // Five minutes as a fraction of a day, the same value TextoParaHora gives for 00:05.
      cmd.DataHoraTimeOut = 5.0 / 1440.0;
      cmd.Descricao = (it.IdentificadorDispositivo == "00" ? "Cmd Sem K (" : "Cmd Sem P (") + hex + ")";
      // `cmd` is reused for every request, so fields that stay empty are cleared explicitly
      // instead of keeping the value of the one before.
      cmd.IdentificadorComando.clear();
      cmd.IdentificadorDispositivo = it.IdentificadorDispositivo;
      cmd.IdentificadorTecnologia = it.IdentificadorTecnologia;
      cmd.NumeroSerie = it.NumeroSerie;
      cmd.Parametros = it.Complemento;
      cmd.RespostaComando = "DIN";
      cmd.CodigoUsuario = 100;
      cmd.Status = "P";
      LogProcessador().AdicionarFmt("EnviarComandoDinamico[%s].EnviarComandoDBC", false, stDebug, it.NumeroSerie);
      // The token is moved and not copied as in Processar: once the command is handed over, this
      // list no longer holds the source message open.
      conclusaoAtual_ = std::move(it.Conclusao);
      Entregar(cmd);
      conclusaoAtual_.reset();
    }
    if (Transacao().Ativa()) Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    if (ErroDeConexao(e)) {
      // Only read here: what was handed on stays so, the rest waits for the new attachment.
      std::lock_guard g(mPendencias_);
      // `feitos` counts delivered and refused requests alike, so only those not yet finished
      // return, ahead of newer ones.
      DevolverAFrente(pendencias_, local, feitos);
      throw;
    }
    RegistrarErro("EnviarComandoDinamico." + passo, e);
  }
}

// ------------------------------------------------------------------------------------------------
// TConstrucaoComando

plataforma::bd::TTransacao& TConstrucaoComando::Transacao() { return w_.Transacao(); }
// This class gives the construction functions access to the worker's own transaction, logs, code
// generator and caches. It holds only a reference, so it must not be kept beyond the Construir
// call it was made for.
void TConstrucaoComando::AbrirTransacao() { w_.AbrirTransacao(); }
void TConstrucaoComando::Commitar() {
  // Committing without an active transaction does nothing, so a builder may call it even after
  // MontarPorModelo has already committed.
  if (w_.Transacao().Ativa()) w_.Transacao().Commit();
}
TNorvaleLogger& TConstrucaoComando::Log() { return w_.LogProcessador(); }
TNorvaleLogger& TConstrucaoComando::LogPrincipal() { return w_.LogPrincipal(); }
int64_t TConstrucaoComando::GerarCodigo() { return w_.getCodigoComandoDispositivo(); }
void TConstrucaoComando::Entregar(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando) {
  w_.Entregar(comando);
}
bool TConstrucaoComando::MontarPorModelo(const DBDispositivos_Intf::TEnvioComandos& pedido,
                                         const TModeloComando& modelo) {
  return w_.MontarPorModelo(pedido, modelo);
}
plataforma::bd::TComando& TConstrucaoComando::Consulta(const std::string& papel, const std::string& sql) {
  // The statement is prepared once per `papel` and `sql` counts only on that first call: another
  // text under the same name gets the old statement. Names must therefore be unique, and
  // "GeradorComandos" is already used by the code generator. The reference ends when
  // AoPerderConexao clears the map.
  auto& c = w_.consultas_[papel];
  if (!c) c = std::make_unique<plataforma::bd::TComando>(w_.Transacao(), sql);
  return *c;
}
const TipoGeoReferenciamento_Intf::TComandoDispositivo* TConstrucaoComando::BuscarModelo(const std::string& chave) {
  // The whole key is lowercased here, while MontarPorModelo keeps the kind as written, so its
  // entries for kinds in capitals are not found through this method. The pointer belongs to the
  // cache and lasts until GuardarModelo replaces that key.
  auto it = w_.cacheModelos_.find(MinusculasAscii(chave));
  return it == w_.cacheModelos_.end() ? nullptr : it->second.get();
}
void TConstrucaoComando::GuardarModelo(const std::string& chave,
                                       const TipoGeoReferenciamento_Intf::TComandoDispositivo& modelo) {
  // Stores a copy, so the builder can go on completing its own command without changing the cached
  // template. An existing template under the key is replaced.
  auto novo = std::make_unique<TipoGeoReferenciamento_Intf::TComandoDispositivo>();
  novo->Assign(modelo);
  w_.cacheModelos_[MinusculasAscii(chave)] = std::move(novo);
}
// Lets builders that run their own template queries add to the same count MontarPorModelo keeps
// for its cache misses.
void TConstrucaoComando::ContarConsultaModelo() { ++w_.consultasModelo_; }

}  // namespace dbd
