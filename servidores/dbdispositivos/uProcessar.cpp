/*
 * Runs a worker's whole life on one thread: Iniciar starts Execute, which opens the database and
 * then loops through a wait, the transaction time-out, Processar, the periodic check and the
 * end-of-cycle hook until a stop is asked for. Other threads steer the loop through sinalizado_
 * and parar_, which the wait on cvEvento_ tests. A connection error in a cycle goes to
 * PerderConexao, and the next turn of the loop calls Conectar before it waits again. The flag
 * semThread_ is shared with the tokens of Vincular, so they can still read it after the worker is
 * gone.
 */
#include "servidores/dbdispositivos/uProcessar.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>

#include "componentes/Utils/FuncoesComuns.h"

namespace dbd {

using namespace plataforma::bd;

TProcessar::TProcessar(std::string nomeClasse, TContextoProcessar contexto, uint32_t tempoEsperaMs)
    : contexto_(std::move(contexto)),
      nomeClasse_(std::move(nomeClasse)),
      tempoEspera_(tempoEsperaMs == 0 ? INFINITE : tempoEsperaMs) {
  std::string passo;
  log_ = CriarLogger("Logs/DBDispositivos/", nomeClasse_ + "_", passo);
  log_->SetMaximoDias(60);
  if (contexto_.LogPrincipal) log_->SetLogLevel(contexto_.LogPrincipal->LogLevel());
}

TProcessar::~TProcessar() {
  Finalizar();
  // Finalizar only asks for the stop, so the thread must still be joined here. A worker whose last
  // reference is dropped on its own thread, as can happen inside AoTerminar, cannot join itself
  // and is detached instead.
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }
  try {
    log_->Adicionar("Destroy Thread " + nomeClasse_, true, {}, stDebug);
  } catch (...) {
    // A destructor must not throw, and a debug line that could not be written is no loss.
  }
}

void TProcessar::Iniciar() {
  thread_ = std::jthread([this](std::stop_token t) { Execute(t); });
  Acordar();
}

void TProcessar::Acordar() {
  {
    // The flag changes under the mutex so that a wake-up cannot fall between the waiter's test and
    // its sleep and be lost. Several calls before the worker looks again merge into one cycle.
    std::lock_guard g(mEvento_);
    sinalizado_ = true;
  }
  cvEvento_.notify_one();
}

void TProcessar::ResetarSinalizador() {
  std::lock_guard g(mEvento_);
  sinalizado_ = false;
}

void TProcessar::Finalizar() {
  parar_ = true;
  parada_.request_stop();
  Acordar();
}

void TProcessar::AguardarTermino() {
  if (thread_.get_id() == std::this_thread::get_id()) return;
  if (thread_.joinable()) thread_.join();
  // Asked to end and joined (or never started): what its queue still holds is not done.
  if (parar_) *semThread_ = true;
}

std::shared_ptr<void> TProcessar::Vincular(std::shared_ptr<TConclusaoMensagem> conclusao) const {
  if (!conclusao) return {};
  struct TVinculo {
    std::shared_ptr<TConclusaoMensagem> Conclusao;
    std::shared_ptr<std::atomic<bool>> SemThread;
    ~TVinculo() {
      // A destructor's body runs before its members are released, so the failure mark is set while
      // the completion is still held.
      if (SemThread->load()) Conclusao->MarcarFalha();
    }
  };
  auto v = std::make_shared<TVinculo>();
  v->Conclusao = std::move(conclusao);
  v->SemThread = semThread_;
  return v;
}

std::string TProcessar::Resumo() const {
  return fmt::sprintf("%s: %.3d [X]; %.3d [W]", CompletarComPontos(nomeClasse_), QtdeEmProcessamento.load(),
                      QtdeNaFila.load());
}

TDateTime TProcessar::ProximaVerificacao() {
  thread_local std::mt19937 g{std::random_device{}()};
  return plataforma::Agora() + std::uniform_int_distribution<int>(1, 25)(g) / 1440.0;
}

void TProcessar::InicializarVariaveisBD() {
  auto estado = contexto_.EstadoBanco;
  if (!estado) {
    TNorvaleLogger* log = contexto_.LogPrincipal ? contexto_.LogPrincipal : log_.get();
    estado = std::make_shared<TEstadoBanco>(ParametrosConexaoStore(contexto_.Banco).Banco,
                                            [log](const std::string& l) { log->Adicionar(l, false, {}, stError); });
  }
  conexao_ = std::make_unique<TConexaoResiliente>(
      TConexaoResiliente::Opcoes{ParametrosConexaoStore(contexto_.Banco), std::move(estado)});
  if (!Conectar()) throw Exception("Encerrado antes de conectar ao banco de dados");
}

bool TProcessar::Conectar() {
  // Leaves only with an open attachment whose transaction is idle, or with false when a stop was
  // asked for. If the attachment opens but the transaction fails, PerderConexao drops it and the
  // loop goes back to the waiting open.
  for (;;) {
    if (!conexao_->AbrirAguardando(parada_.get_token())) return false;
    try {
      transacao_ = CriarConexao(conexao_->Banco());
      transacao_->Commit();  // started on demand by AbrirTransacao
      conectado_ = true;
      return true;
    } catch (const std::exception& e) {
      // An attachment that cannot start a transaction is as good as gone.
      PerderConexao(e);
    }
  }
}

void TProcessar::PerderConexao(const std::exception& causa) {
  conectado_ = false;
  // The hook comes first because statements must go before the transaction and the attachment they
  // belong to. A hook that throws is logged and the teardown goes on, otherwise the broken
  // connection would stay in place.
  try {
    AoPerderConexao();
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, "AoPerderConexao", false);
  }
  transacao_.reset();  // its rollback fails quietly on a dead attachment
  conexao_->Perdida(causa);
  log_->Adicionar(std::string("Conexão perdida: ") + causa.what(), false, {}, stDebug);
}

void TProcessar::AbrirTransacao() {
  if (!transacao_->Ativa()) {
    transacao_->Iniciar();
    // The start time is taken only when a transaction really begins, so repeated calls during a
    // cycle do not push back the limit that VerificarTempoTransacao measures.
    inicioTransacao_ = std::chrono::steady_clock::now();
  }
}

void TProcessar::VerificarTempoTransacao() {
  if (!transacao_ || !transacao_->Ativa() || inicioTransacao_ == std::chrono::steady_clock::time_point{}) return;
  const auto limite = std::chrono::seconds(std::max(1, contexto_.Banco.TimeOutTransacaoSeg));
  if (std::chrono::steady_clock::now() - inicioTransacao_ < limite) return;
  ReverterTransacao(transacao_.get());
  log_->Adicionar(
      fmt::format("Transação ativa por mais de {} s (TimeOutTransacao): desfeita", contexto_.Banco.TimeOutTransacaoSeg),
      false, {}, stError);
}

void TProcessar::VerificarBaixasAtrasadas() { MarcarVerificacao(); }

void TProcessar::MarcarVerificacao() { ultimaVerificacao_ = plataforma::Agora(); }

void TProcessar::CriarTransacao(std::unique_ptr<TTransacao>& transacao) {
  if (transacao) {
    log_->Adicionar("TRANSAÇÃO NÃO INICIALIZADA - VERIFICAR", false, {}, stError);
    return;
  }
  transacao = CriarConexao(Banco());
}

void TProcessar::RegistrarErro(const std::string& passo, const std::exception& e) {
  const std::string onde = nomeClasse_ + "." + passo;
  log_->AdicionarErroCritico(&e, onde, false);
  if (contexto_.LogPrincipal) contexto_.LogPrincipal->AdicionarErroCritico(&e, onde, false);
}

void TProcessar::Execute(std::stop_token token) {
  bool iniciado = false;
  try {
    InicializarVariaveisBD();
    iniciado = true;
  } catch (const std::exception& e) {
    if (!parar_) RegistrarErro("InicializarVariaveisBD", e);
  }
  while (iniciado && !parar_ && !token.stop_requested()) {
    if (conexao_ && !conexao_->Conectada()) {
      // The database went away in the last cycle: the kept work waits here, unacknowledged.
      if (!Conectar()) break;
      Acordar();  // what waited goes at once
    }
    {
      std::unique_lock l(mEvento_);
      const uint32_t espera = tempoEspera_.load();
      auto pronto = [this] { return sinalizado_ || parar_.load(); };
      // A transaction left active ends the wait in time for its time-out.
      std::optional<std::chrono::steady_clock::time_point> prazo;
      if (transacao_ && transacao_->Ativa() && inicioTransacao_ != std::chrono::steady_clock::time_point{})
        prazo = inicioTransacao_ + std::chrono::seconds(std::max(1, contexto_.Banco.TimeOutTransacaoSeg));
      if (espera != INFINITE) {
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(espera);
        // The nearer limit wins. With a wait of 1000 ms and a transaction that has 5 s left, the
        // wait ends after 1 s; with INFINITE it ends after 5 s, and with no transaction either it
        // ends only on a wake-up or stop.
        if (!prazo || fim < *prazo) prazo = fim;
      }
      if (prazo)
        cvEvento_.wait_until(l, *prazo, pronto);
      else
        cvEvento_.wait(l, pronto);
      // Cleared under the same lock as the wait, before the work starts: a wake-up that arrives
      // during Processar sets it again and gives one more cycle.
      sinalizado_ = false;
    }
    if (parar_) break;
    VerificarTempoTransacao();
    std::string passo = "Verificando Log";
    try {
      if (contexto_.LogPrincipal) log_->SetLogLevel(contexto_.LogPrincipal->LogLevel());
      const auto inicio = std::chrono::steady_clock::now();
      passo = "Processar";
      Processar();
      // ultimaVerificacao_ starts at 0, so the first cycle runs the check. An override that ends
      // without MarcarVerificacao would run again in every cycle.
      if (plataforma::Agora() - ultimaVerificacao_ >= intervaloVerificacao_) {
        passo = "VerificarBaixasAtrasadas";
        VerificarBaixasAtrasadas();
      }
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
      if (ms >= 2000)
        log_->Adicionar(fmt::sprintf(" : : : %s.Execute : %.2d:%.2d.%.3d", nomeClasse_, int(ms / 60000),
                                     int(ms / 1000 % 60), int(ms % 1000)),
                        true, {}, stDebug);
    } catch (const std::exception& e) {
      if (conexao_ && ErroDeConexao(e))
        PerderConexao(e);  // logged once for the program by its database state
      else
        log_->AdicionarErroCritico(&e, "Execute." + passo, false);
    }
    ++ciclos_;
    if (!parar_) {
      try {
        AoTerminarCiclo();
      } catch (const std::exception& e) {
        log_->AdicionarErroCritico(&e, "Execute.AoTerminarCiclo", false);
      }
    }
  }
  try {
    if (conexao_ && conexao_->Conectada()) AoPerderConexao();  // statements go before their attachment
  } catch (...) {
    // Closing down: statements that cannot be freed go with their attachment just below.
  }
  transacao_.reset();
  conexao_.reset();
  conectado_ = false;
  *semThread_ = true;
  // semThread_ is already true at this point, so tokens dropped by whoever reacts to Encerrado or
  // AoTerminar mark their messages as failed.
  encerrado_ = true;
  if (contexto_.AoTerminar) contexto_.AoTerminar(this);
}

}  // namespace dbd
