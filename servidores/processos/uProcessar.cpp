#include "servidores/processos/uProcessar.h"

#include <fmt/printf.h>

namespace processos {

using namespace plataforma::bd;

TProcessar::TProcessar(std::string nomeClasse, TNorvaleLogger& log, TContextoProcessar contexto)
    : contexto_(std::move(contexto)), nomeClasse_(std::move(nomeClasse)), log_(&log) {}

TProcessar::~TProcessar() { PararEAguardar(); }

void TProcessar::Iniciar() {
  thread_ = std::jthread([this] { Execute(); });
}

void TProcessar::Finalizar() {
  try {
    log_->Adicionar("* * * * FINALIZAR!!!!", false, {}, stDebug);
  } catch (...) {
    // The stop must go on; a debug line that could not be written is no loss.
  }
  parar_ = true;
  parada_.request_stop();
  Acordar();
}

void TProcessar::PararEAguardar() {
  if (!parar_) Finalizar();
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }
}

void TProcessar::Acordar() {
  {
    std::lock_guard g(mEvento_);
    sinalizado_ = true;
  }
  cvEvento_.notify_one();
}

bool TProcessar::AguardarTermino(std::chrono::milliseconds limite) {
  std::unique_lock l(mFim_);
  return cvFim_.wait_for(l, limite, [this] { return encerrado_.load(); });
}

std::string TProcessar::CompletarNome(std::string_view nome) {
  std::string s(nome);
  while (s.size() <= 24) s += '.';
  return s;
}

std::string TProcessar::Resumo() const {
  return fmt::sprintf("%s: %.3d [X]; %.3d [W]", CompletarNome(nomeClasse_), TotalExecutando.load(), TotalEspera.load());
}

void TProcessar::RegistrarErro(const std::string& passo, const std::exception& e) {
  const std::string onde = nomeClasse_ + "." + passo;
  log_->AdicionarErroCritico(&e, onde, false);
  if (contexto_.LogPrincipal && contexto_.LogPrincipal != log_)
    contexto_.LogPrincipal->AdicionarErroCritico(&e, onde, false);
}

void TProcessar::Esperar(std::chrono::milliseconds espera) {
  std::unique_lock l(mEvento_);
  cvEvento_.wait_for(l, espera, [this] { return sinalizado_ || parar_.load(); });
  sinalizado_ = false;
}

bool TProcessar::Conectar() {
  for (;;) {
    if (!conexao_->AbrirAguardando(parada_.get_token())) return false;
    try {
      transacao_ = CriarConexao("Thr" + nomeClasse_, conexao_->Banco(), contexto_.Banco.TimeOutTransacaoSeg);
      transacao_->Iniciar();  // statements are prepared inside a transaction
      PrepararComandos();
      transacao_->Commit();
      conectado_ = true;
      return true;
    } catch (const std::exception& e) {
      if (!ErroDeConexao(e)) throw;
      PerderConexao(e);
    }
  }
}

void TProcessar::PerderConexao(const std::exception& causa) {
  conectado_ = false;
  try {
    AoPerderConexao();
  } catch (const std::exception& e) {
    log_->AdicionarErroCritico(&e, nomeClasse_ + ".AoPerderConexao", false);
  }
  transacao_.reset();  // its rollback fails quietly on a dead attachment
  conexao_->Perdida(causa);
  log_->Adicionar(std::string("Conexão perdida: ") + causa.what(), false, {}, stDebug);
}

void TProcessar::Execute() {
  std::string passo = "Criar Conexão";
  try {
    auto estado = contexto_.EstadoBanco;
    const ParametrosConexao p = ParametrosConexaoProcessos(contexto_.Banco);
    if (!estado) {
      TNorvaleLogger* log = contexto_.LogPrincipal ? contexto_.LogPrincipal : log_;
      estado = std::make_shared<TEstadoBanco>(p.Banco,
                                              [log](const std::string& l) { log->Adicionar(l, false, {}, stError); });
    }
    conexao_ = std::make_unique<TConexaoResiliente>(TConexaoResiliente::Opcoes{p, std::move(estado)});
    while (!parar_) {
      if (!conectado_) {
        passo = "Conectar";
        if (!Conectar()) break;
      }
      Esperar(TempoEspera());
      if (parar_) break;
      try {
        passo = "Ciclo";
        if (contexto_.LogPrincipal) log_->SetLogLevel(contexto_.LogPrincipal->LogLevel());
        if (transacao_->ReverterSeExpirada())
          log_->Adicionar("Transação " + transacao_->Nome() + " revertida por tempo limite", false, {}, stError);
        Ciclo();
        ++ciclos_;
      } catch (const std::exception& e) {
        ++ciclos_;
        ReverterTransacao(transacao_.get());
        if (ErroDeConexao(e)) {
          PerderConexao(e);  // logged once for the program by its database state
          continue;
        }
        RegistrarErro("Execute", e);
        if (ExcecaoFinalizaThread(e)) {
          parar_ = true;
          break;
        }
      }
    }
  } catch (const std::exception& e) {
    RegistrarErro(passo, e);
  }
  try {
    log_->Adicionar("* * * * * -> DESTROY", false, {}, stError);
    if (conectado_) AoEncerrar();
  } catch (const std::exception& e) {
    RegistrarErro("AoEncerrar", e);
  }
  try {
    AoPerderConexao();  // statements go before their attachment
  } catch (...) {
    // Closing down: statements that cannot be freed go with their attachment just below.
  }
  log_->Adicionar("* * * * * -> DESTROY.FecharTransação", false, {}, stDebug);
  ReverterTransacao(transacao_.get());
  transacao_.reset();
  log_->Adicionar("* * * * * -> DESTROY.FecharDataBase", false, {}, stDebug);
  conexao_.reset();
  conectado_ = false;
  log_->Adicionar("* * * * * <- DESTROY", false, {}, stDebug);
  {
    std::lock_guard g(mFim_);
    encerrado_ = true;
  }
  cvFim_.notify_all();
}

}  // namespace processos
