#include "plataforma/bd/reconexao.h"

#include <ibase.h>

#include <fmt/format.h>

namespace plataforma::bd {

using namespace std::chrono_literals;

bool ErroDeConexao(const std::exception& e) noexcept {
  const auto* bd = dynamic_cast<const EBancoDados*>(&e);
  return bd && bd->ConexaoPerdida();
}

namespace {
// Firebird's messages come in several lines ("...\n-..."); a log line holds one.
std::string UmaLinha(std::string_view texto) {
  std::string r;
  for (char c : texto) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!r.empty() && r.back() != ' ') r += ' ';
      continue;
    }
    r += c;
  }
  return r;
}
}  // namespace

// ---------------------------------------------------------------- back-off

const TEsperaProgressiva::Passos& TEsperaProgressiva::PassosPadrao() {
  static const Passos p{1s, 2s, 5s, 10s, 30s};
  return p;
}

TEsperaProgressiva::TEsperaProgressiva(Passos passos) : passos_(std::move(passos)) {
  if (passos_.empty()) passos_.push_back(1s);
}

std::chrono::milliseconds TEsperaProgressiva::Proxima() {
  const auto r = passos_[std::min(indice_, passos_.size() - 1)];
  if (indice_ < passos_.size()) ++indice_;
  return r;
}

// ---------------------------------------------------------------- availability

TEstadoBanco::TEstadoBanco(std::string descricao, Registrar registrar)
    : descricao_(std::move(descricao)), registrar_(std::move(registrar)) {}

uint64_t TEstadoBanco::Conectou() {
  std::string linha;
  uint64_t g;
  {
    std::lock_guard l(m_);
    if (situacao_ != Situacao::Disponivel) {
      if (situacao_ == Situacao::Fora) {
        const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - desde_);
        linha = fmt::format("{} [{}] após {} s", kLinhaBancoVoltou, descricao_, s.count());
        ++retornos_;
      }
      situacao_ = Situacao::Disponivel;
      ++geracao_;
    }
    g = geracao_;
  }
  cv_.notify_all();
  if (!linha.empty() && registrar_) registrar_(linha);
  return g;
}

void TEstadoBanco::Perdeu(uint64_t geracao, const std::exception& causa) {
  std::string linha;
  {
    std::lock_guard l(m_);
    ++falhas_;
    if (situacao_ == Situacao::Fora || geracao != geracao_) return;
    situacao_ = Situacao::Fora;
    desde_ = std::chrono::steady_clock::now();
    ++quedas_;
    linha = fmt::format("{} [{}]: {}. Reconectando em 1, 2, 5, 10 e 30 s; o trabalho aguarda", kLinhaBancoFora,
                        descricao_, UmaLinha(causa.what()));
  }
  if (registrar_) registrar_(linha);
}

uint64_t TEstadoBanco::Geracao() const {
  std::lock_guard l(m_);
  return geracao_;
}

bool TEstadoBanco::Disponivel() const {
  std::lock_guard l(m_);
  return situacao_ == Situacao::Disponivel;
}

uint64_t TEstadoBanco::Quedas() const {
  std::lock_guard l(m_);
  return quedas_;
}

uint64_t TEstadoBanco::Falhas() const {
  std::lock_guard l(m_);
  return falhas_;
}

uint64_t TEstadoBanco::Retornos() const {
  std::lock_guard l(m_);
  return retornos_;
}

bool TEstadoBanco::Aguardar(std::chrono::steady_clock::time_point ate, uint64_t geracao, std::stop_token parar) {
  std::unique_lock l(m_);
  cv_.wait_until(l, parar, ate, [&] { return geracao_ > geracao; });
  return !parar.stop_requested();
}

// ---------------------------------------------------------------- connection

TConexaoResiliente::TConexaoResiliente(Opcoes opcoes)
    : opcoes_(std::move(opcoes)), estado_(opcoes_.Estado), espera_(opcoes_.Esperas) {
  if (!estado_) estado_ = std::make_shared<TEstadoBanco>(opcoes_.Parametros.Banco, nullptr);
}

TConexaoResiliente::~TConexaoResiliente() = default;

TBancoDados& TConexaoResiliente::Banco() {
  if (!banco_)
    throw EBancoDados(fmt::format("Sem conexão com {}", opcoes_.Parametros.Banco), 0,
                      std::vector<long>{isc_unavailable});
  return *banco_;
}

bool TConexaoResiliente::TentarAbrir() {
  if (banco_) return true;
  const uint64_t g = estado_->Geracao();
  try {
    banco_ = std::make_unique<TBancoDados>(opcoes_.Parametros);
  } catch (const std::exception& e) {
    // Whatever stops an attachment from opening (server down, database shut down, refused
    // login) leaves the work waiting: it is tried again, never dropped.
    estado_->Perdeu(g, e);
    ++falhas_;
    geracao_ = g;
    ultimoErro_ = UmaLinha(e.what());
    proxima_ = Relogio::now() + espera_.Proxima();
    return false;
  }
  geracao_ = estado_->Conectou();
  espera_.Zerar();
  proxima_ = {};
  ultimoErro_.clear();
  return true;
}

bool TConexaoResiliente::AbrirAte(Relogio::time_point prazo, std::stop_token parar) {
  while (!banco_) {
    if (parar.stop_requested()) return false;
    const auto agora = Relogio::now();
    if (proxima_ > agora && estado_->Geracao() <= geracao_) {
      // Waiting out the back-off; another connection that re-opens cuts it short.
      if (proxima_ > prazo) return false;
      if (!estado_->Aguardar(proxima_, geracao_, parar)) return false;
    }
    TentarAbrir();
  }
  return true;
}

bool TConexaoResiliente::AbrirAguardando(std::stop_token parar) { return AbrirAte(Relogio::time_point::max(), parar); }

void TConexaoResiliente::Perdida(const std::exception& causa) {
  estado_->Perdeu(geracao_, causa);
  ultimoErro_ = UmaLinha(causa.what());
  banco_.reset();  // detaching a dead attachment fails quietly and releases it
  proxima_ = Relogio::now() + espera_.Proxima();
}

void TConexaoResiliente::LancarIndisponivel() const {
  // Counts as a connection error for whoever catches it: the work is to wait, not to be dropped.
  throw EBancoDados(fmt::format("{} [{}]: {}", kLinhaBancoFora, opcoes_.Parametros.Banco, ultimoErro_), 0,
                    std::vector<long>{isc_unavailable});
}

}  // namespace plataforma::bd
