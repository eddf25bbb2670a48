#pragma once
// TPoolConexoes: the application server's pool of database connections ("GPS"). A service call
// or a session routine takes one connection for its work and gives it back when done; a
// connection given back with a transaction still open has it rolled back, so what a failed or
// forgetful caller left uncommitted never leaks into the next user's work. At most `Maximo`
// connections exist at once; a caller waits up to `Espera` for one to come free, then gets
// EBancoDados. A connection whose attachment broke is dropped instead of going back.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plataforma/bd/banco.h"
#include "plataforma/bd/reconexao.h"

namespace dbclient {

class TPoolConexoes {
  struct Item {
    std::unique_ptr<plataforma::bd::TBancoDados> Banco;
    std::unique_ptr<plataforma::bd::TTransacao> Transacao;
    uint64_t Geracao = 0;       // of the pool (Limpar)
    uint64_t GeracaoBanco = 0;  // of the database state when it was opened
  };

public:
  struct Opcoes {
    plataforma::bd::ParametrosConexao Parametros;  // the password never leaves it
    std::string Nome = "GPS";
    size_t Maximo = 100;
    std::chrono::milliseconds Espera{5000};
    // Shared with the program's other connections: one line when the database goes, one when
    // it is back. None: a private one that writes nowhere.
    std::shared_ptr<plataforma::bd::TEstadoBanco> Estado;
  };

  // One connection taken from the pool; given back when it goes.
  class TConexaoPool {
  public:
    TConexaoPool() = default;
    TConexaoPool(TConexaoPool&& o) noexcept : pool_(o.pool_), item_(std::move(o.item_)) { o.pool_ = nullptr; }
    TConexaoPool& operator=(TConexaoPool&& o) noexcept;
    ~TConexaoPool() { Devolver(); }

    explicit operator bool() const { return item_ != nullptr; }
    plataforma::bd::TBancoDados& Banco() { return *item_->Banco; }
    // The connection's transaction, started when it is not (read committed, record version,
    // no wait: the programs' default).
    plataforma::bd::TTransacao& Transacao();
    void Commit();
    // The attachment broke (`causa`): the connection is dropped instead of going back.
    void Perdida(const std::exception& causa);
    // Gives it back now (rolling back what was left open).
    void Devolver() noexcept;

  private:
    friend class TPoolConexoes;
    TConexaoPool(TPoolConexoes* p, std::unique_ptr<Item> i) : pool_(p), item_(std::move(i)) {}
    TPoolConexoes* pool_ = nullptr;
    std::unique_ptr<Item> item_;
  };

  explicit TPoolConexoes(Opcoes opcoes);
  ~TPoolConexoes();
  TPoolConexoes(const TPoolConexoes&) = delete;
  TPoolConexoes& operator=(const TPoolConexoes&) = delete;

  // A free connection, a new one when fewer than Maximo exist, or the first one given back
  // within Espera; raises EBancoDados when none comes or the database cannot be reached.
  TConexaoPool Obter();
  // Closes the idle connections (those in use close when given back after this). Answers how
  // many existed before.
  size_t Limpar();
  // A connection of its own, outside the pool, to the same database as the same user but under
  // `role`: for work that must run with fewer rights than the pool's role gives.
  std::unique_ptr<plataforma::bd::TBancoDados> AbrirComRole(std::string_view role) const;
  // A connection of its own, outside the pool, as the pool's user under the pool's role: for a
  // reader that must not wait for a pooled connection.
  std::unique_ptr<plataforma::bd::TBancoDados> AbrirPropria() const;

  size_t Total() const;
  size_t Livres() const;
  // Connections asked for since the pool was made (a trace: what ran on the database).
  uint64_t Pedidas() const { return pedidas_.load(std::memory_order_relaxed); }
  const std::string& Nome() const { return opcoes_.Nome; }

private:
  void Receber(std::unique_ptr<Item> item, bool descartar) noexcept;

  Opcoes opcoes_;
  std::shared_ptr<plataforma::bd::TEstadoBanco> estado_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<Item>> livres_;
  size_t total_ = 0;      // free, in use and being opened
  uint64_t limpeza_ = 0;  // connections of an earlier generation are closed when given back
  std::atomic<uint64_t> pedidas_{0};
};

}  // namespace dbclient
