#pragma once
// Staying attached to a database that goes away: a connection that re-opens itself with
// back-off, and the availability of the database as a whole program sees it.
//
// A program makes one TEstadoBanco per database and gives it to every TConexaoResiliente it
// opens on it (workers, lookups). The state writes one line when the database goes ("gone": the
// first connection that finds it unusable) and one when it is back (the first connection that
// re-opens), whatever the number of connections, attempts or messages in between; and a
// connection that re-opens wakes the others waiting out their back-off, so the whole program
// comes back at once.
//
// The rule for work done through a TConexaoResiliente: when a step fails with a connection
// error (ErroDeConexao), its transaction is lost with the attachment; the step keeps its input,
// and runs again whole on the new attachment. A write that may run twice (a commit whose answer
// was lost with the connection) must be idempotent.
//
//   auto estado = std::make_shared<TEstadoBanco>(parametros.Banco,
//       [&](const std::string& linha) { log.Adicionar(linha, false, {}, stError); });
//   TConexaoResiliente conexao({parametros, estado});
//   // a worker thread: waits (1, 2, 5, 10, 30 s, then 30 s) until attached or told to stop
//   if (!conexao.AbrirAguardando(parar)) return;
//   try { ... work on conexao.Banco() ... }
//   catch (const std::exception& e) {
//     if (!ErroDeConexao(e)) throw;
//     // free statements and transactions of the attachment first, keep the work
//     conexao.Perdida(e);
//   }
//   // a lookup: tries until the deadline, running the work again whole after a lost attachment
//   auto linhas = conexao.Executar([&](TBancoDados& banco) { ... return resultado; },
//                                  parar, Relogio::now() + 5s);
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "plataforma/bd/banco.h"

namespace plataforma::bd {

// The attachment can no longer be used, or the database cannot be reached now: the server is
// stopped or unreachable, the database is shut down, the attachment was killed, or the database
// file cannot be read or written. Work that failed so must wait and run again. Errors of the
// work itself (constraints, conversions, lock conflicts, SQL) are not.
bool ErroDeConexao(const std::exception& e) noexcept;

// The waits between attempts: 1, 2, 5, 10 and 30 s, then 30 s for ever.
class TEsperaProgressiva {
public:
  using Passos = std::vector<std::chrono::milliseconds>;
  static const Passos& PassosPadrao();

  explicit TEsperaProgressiva(Passos passos = PassosPadrao());
  // The wait before the next attempt; each call moves one step on (the last step repeats).
  std::chrono::milliseconds Proxima();
  // After a success: the next failure starts again from the first step.
  void Zerar() { indice_ = 0; }

private:
  Passos passos_;
  size_t indice_ = 0;
};

// Texts that open the two lines of a TEstadoBanco (followed by the database and what happened).
inline constexpr const char* kLinhaBancoFora = "Banco de dados indisponível";
inline constexpr const char* kLinhaBancoVoltou = "Banco de dados disponível de novo";

class TEstadoBanco {
public:
  using Registrar = std::function<void(const std::string& linha)>;
  // `descricao` names the database in the lines (never a password).
  TEstadoBanco(std::string descricao, Registrar registrar);
  TEstadoBanco(const TEstadoBanco&) = delete;
  TEstadoBanco& operator=(const TEstadoBanco&) = delete;

  // A connection opened. Returns the generation it works under; the first connection to open
  // after the database went writes the "back" line.
  uint64_t Conectou();
  // A connection found the database unusable: an attachment of generation `geracao` broke, or an
  // attempt begun under `geracao` failed. Writes the "gone" line when the database was taken as
  // available in that generation; a connection still catching up with an outage that is over
  // (an older generation) writes nothing.
  void Perdeu(uint64_t geracao, const std::exception& causa);
  // The current generation (moves on each time the database comes back).
  uint64_t Geracao() const;
  bool Disponivel() const;
  // Waits until `ate`, `parar`, or the database being back in a generation after `geracao`.
  // Returns false only when `parar` was requested.
  bool Aguardar(std::chrono::steady_clock::time_point ate, uint64_t geracao, std::stop_token parar);
  // Lines written so far (tests, status).
  uint64_t Quedas() const;
  uint64_t Retornos() const;
  // Failures reported, the silent ones included (every failed attempt of every connection).
  uint64_t Falhas() const;

private:
  enum class Situacao { Desconhecida, Disponivel, Fora };
  const std::string descricao_;
  const Registrar registrar_;
  mutable std::mutex m_;
  std::condition_variable_any cv_;
  Situacao situacao_ = Situacao::Desconhecida;
  uint64_t geracao_ = 0;
  uint64_t quedas_ = 0, retornos_ = 0, falhas_ = 0;
  std::chrono::steady_clock::time_point desde_{};
};

// One attachment that re-opens itself. Belongs to one thread at a time (a lookup guards it with
// its own lock); the transactions and statements made on Banco() belong to its user, who frees
// them before reporting the loss.
class TConexaoResiliente {
public:
  using Relogio = std::chrono::steady_clock;
  struct Opcoes {
    ParametrosConexao Parametros;
    // Shared by every connection of the program to this database; none: a private one that
    // writes nowhere.
    std::shared_ptr<TEstadoBanco> Estado;
    TEsperaProgressiva::Passos Esperas = TEsperaProgressiva::PassosPadrao();
  };

  explicit TConexaoResiliente(Opcoes opcoes);
  ~TConexaoResiliente();
  TConexaoResiliente(const TConexaoResiliente&) = delete;
  TConexaoResiliente& operator=(const TConexaoResiliente&) = delete;

  bool Conectada() const { return banco_ != nullptr; }
  // The attachment; raises EBancoDados when there is none.
  TBancoDados& Banco();
  TEstadoBanco& Estado() { return *estado_; }

  // One attempt now, whatever the back-off says: attached (true), or the failure counted (the
  // "gone" line when it is news) and the next attempt put off by the next step (false).
  bool TentarAbrir();
  // Attached already, or attempts at the back-off times until one opens (true) or `parar` is
  // requested (false). Never raises.
  bool AbrirAguardando(std::stop_token parar);
  // Like AbrirAguardando, but gives up (false) when the next attempt would come after `prazo`.
  bool AbrirAte(Relogio::time_point prazo, std::stop_token parar = {});
  // The attachment broke (`causa` is the error the work got): it is dropped and the next
  // attempt waits the first step, unless another connection of the state re-opens first.
  void Perdida(const std::exception& causa);
  // When the next attempt may be made.
  Relogio::time_point ProximaTentativa() const { return proxima_; }
  // Attempts that failed since this connection was made (any thread may read it).
  uint64_t TentativasFalhas() const { return falhas_.load(); }

  // Runs trabalho(Banco()) on the attachment, opening it first. When the work fails with a
  // connection error, the attachment is dropped and the work runs again whole on the next one,
  // until `prazo` or `parar`; then the last error is raised (EBancoDados). Other errors go up
  // at once, the attachment kept.
  template <class F>
  decltype(auto) Executar(F&& trabalho, std::stop_token parar = {},
                          Relogio::time_point prazo = Relogio::time_point::max()) {
    for (;;) {
      if (!AbrirAte(prazo, parar)) LancarIndisponivel();
      try {
        return trabalho(Banco());
      } catch (const std::exception& e) {
        if (!ErroDeConexao(e)) throw;
        Perdida(e);
      }
    }
  }

private:
  [[noreturn]] void LancarIndisponivel() const;

  Opcoes opcoes_;
  std::shared_ptr<TEstadoBanco> estado_;
  std::unique_ptr<TBancoDados> banco_;
  TEsperaProgressiva espera_;
  uint64_t geracao_ = 0;           // of the attachment in use, or under which the last loss came
  Relogio::time_point proxima_{};  // next attempt; the epoch: at once
  std::string ultimoErro_;
  std::atomic<uint64_t> falhas_{0};
};

}  // namespace plataforma::bd
