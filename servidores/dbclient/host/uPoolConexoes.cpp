#include "servidores/dbclient/host/uPoolConexoes.h"

#include <fmt/format.h>

namespace dbclient {

using namespace plataforma::bd;

TPoolConexoes::TConexaoPool& TPoolConexoes::TConexaoPool::operator=(TConexaoPool&& o) noexcept {
  if (this != &o) {
    Devolver();
    pool_ = o.pool_;
    item_ = std::move(o.item_);
    o.pool_ = nullptr;
  }
  return *this;
}

TTransacao& TPoolConexoes::TConexaoPool::Transacao() {
  if (!item_) throw EBancoDados("Conexão do pool já devolvida");
  if (!item_->Transacao)
    item_->Transacao = std::make_unique<TTransacao>(*item_->Banco);
  else if (!item_->Transacao->Ativa())
    item_->Transacao->Iniciar();
  return *item_->Transacao;
}

void TPoolConexoes::TConexaoPool::Commit() {
  if (item_ && item_->Transacao && item_->Transacao->Ativa()) item_->Transacao->Commit();
}

void TPoolConexoes::TConexaoPool::Perdida(const std::exception& causa) {
  if (!item_ || !pool_) return;
  if (pool_->estado_) pool_->estado_->Perdeu(item_->GeracaoBanco, causa);
  pool_->Receber(std::move(item_), true);
  pool_ = nullptr;
}

void TPoolConexoes::TConexaoPool::Devolver() noexcept {
  if (!item_ || !pool_) return;
  bool descartar = false;
  if (item_->Transacao && item_->Transacao->Ativa()) {
    try {
      item_->Transacao->Rollback();
    } catch (...) {
      descartar = true;  // a connection that cannot even roll back is not given to anyone else
    }
  }
  pool_->Receber(std::move(item_), descartar);
  pool_ = nullptr;
}

TPoolConexoes::TPoolConexoes(Opcoes opcoes) : opcoes_(std::move(opcoes)), estado_(opcoes_.Estado) {
  if (opcoes_.Maximo == 0) opcoes_.Maximo = 1;
}

TPoolConexoes::~TPoolConexoes() {
  std::lock_guard g(m_);
  livres_.clear();
}

TPoolConexoes::TConexaoPool TPoolConexoes::Obter() {
  pedidas_.fetch_add(1, std::memory_order_relaxed);
  uint64_t geracao = 0;
  {
    std::unique_lock g(m_);
    const auto ate = std::chrono::steady_clock::now() + opcoes_.Espera;
    while (livres_.empty() && total_ >= opcoes_.Maximo) {
      if (cv_.wait_until(g, ate) == std::cv_status::timeout && livres_.empty() && total_ >= opcoes_.Maximo)
        throw EBancoDados(fmt::format("Pool de conexões {}: nenhuma conexão livre em {} ms ({} em uso)", opcoes_.Nome,
                                      opcoes_.Espera.count(), total_));
    }
    if (!livres_.empty()) {
      auto item = std::move(livres_.back());
      livres_.pop_back();
      return TConexaoPool(this, std::move(item));
    }
    ++total_;  // a place kept for the one being opened
    geracao = limpeza_;
  }
  auto item = std::make_unique<Item>();
  item->Geracao = geracao;
  const uint64_t geracaoBanco = estado_ ? estado_->Geracao() : 0;
  try {
    item->Banco = std::make_unique<TBancoDados>(opcoes_.Parametros);
  } catch (const std::exception& e) {
    {
      std::lock_guard g(m_);
      --total_;
    }
    cv_.notify_one();
    if (estado_ && ErroDeConexao(e)) estado_->Perdeu(geracaoBanco, e);
    throw;
  }
  item->GeracaoBanco = estado_ ? estado_->Conectou() : 0;
  return TConexaoPool(this, std::move(item));
}

std::unique_ptr<TBancoDados> TPoolConexoes::AbrirComRole(std::string_view role) const {
  auto p = opcoes_.Parametros;
  p.Role = std::string(role);
  return std::make_unique<TBancoDados>(p);
}

std::unique_ptr<TBancoDados> TPoolConexoes::AbrirPropria() const {
  return std::make_unique<TBancoDados>(opcoes_.Parametros);
}

void TPoolConexoes::Receber(std::unique_ptr<Item> item, bool descartar) noexcept {
  std::unique_ptr<Item> fechar;
  {
    std::lock_guard g(m_);
    if (descartar || item->Geracao != limpeza_) {
      --total_;
      fechar = std::move(item);
    } else {
      livres_.push_back(std::move(item));
    }
  }
  cv_.notify_one();
  try {
    fechar.reset();  // closed outside the lock: a dead server may take its time to answer
  } catch (...) {
    // A connection being dropped because it broke cannot be closed cleanly either; it is gone.
  }
}

size_t TPoolConexoes::Limpar() {
  std::vector<std::unique_ptr<Item>> fechar;
  size_t antes;
  {
    std::lock_guard g(m_);
    antes = total_;
    ++limpeza_;
    fechar.swap(livres_);
    total_ -= fechar.size();
  }
  cv_.notify_all();
  fechar.clear();
  return antes;
}

size_t TPoolConexoes::Total() const {
  std::lock_guard g(m_);
  return total_;
}

size_t TPoolConexoes::Livres() const {
  std::lock_guard g(m_);
  return livres_.size();
}

}  // namespace dbclient
