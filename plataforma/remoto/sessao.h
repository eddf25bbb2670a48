#pragma once
// Server sessions, one per client id: named values, a time-out renewed by every call, the sinks
// the client wants events of, and the connection events go to.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "plataforma/contrato_base/variant.h"

namespace remoto {

// A client connection as the sessions see it: where their events are written.
class Conexao {
public:
  virtual ~Conexao() = default;
  virtual void Enviar(std::shared_ptr<const std::string> quadro) = 0;
};

class Sessao {
public:
  using Relogio = std::chrono::steady_clock;
  explicit Sessao(std::string id) : fId(std::move(id)), fUltimoAcesso(Relogio::now()) {}

  const std::string& Id() const { return fId; }
  // Named values (absent: an empty variant). Names are case-insensitive, as the callers write
  // "LOGIN" and "Login" alike.
  contrato::Variant Valor(const std::string& nome) const;
  void DefinirValor(const std::string& nome, contrato::Variant v);
  bool TemValor(const std::string& nome) const;
  void RemoverValor(const std::string& nome);
  std::vector<std::string> NomesValores() const;

  // Sinks whose events this session receives.
  bool RegistradoPara(const std::string& sink) const;
  void DefinirSinks(std::vector<std::string> sinks);

  void Renovar() {
    std::lock_guard l(fMutex);
    fUltimoAcesso = Relogio::now();
  }
  Relogio::time_point UltimoAcesso() const {
    std::lock_guard l(fMutex);
    return fUltimoAcesso;
  }

  // Event delivery: straight to the bound connection, or kept (at most kMaximoPendentes, the
  // oldest dropped first) until a connection binds.
  static constexpr size_t kMaximoPendentes = 1000;
  void Vincular(const std::shared_ptr<Conexao>& c);
  void Entregar(const std::shared_ptr<const std::string>& quadro);
  void Desvincular();

private:
  struct Menor {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::string fId;
  mutable std::mutex fMutex;
  std::map<std::string, contrato::Variant, Menor> fValores;
  std::set<std::string> fSinks;
  Relogio::time_point fUltimoAcesso;
  std::weak_ptr<Conexao> fConexao;
  std::deque<std::shared_ptr<const std::string>> fPendentes;
};

// Why a session left the server's list.
enum class MotivoRemocao : uint8_t {
  Removida,  // Remover: the service's own code (logout, a second login, a forced disconnection)
  Expirada,  // idle longer than the time-out
};

class GerenteSessoes {
public:
  // Called once with each session that leaves the list, after it left it (its values are still
  // readable): the application server stamps its logout row here. It runs on the thread that
  // removed the session; an expiry runs on the server's network thread, so anything slow (a
  // database write) belongs on another thread.
  using AoRemoverSessao = std::function<void(Sessao&, MotivoRemocao)>;

  // tempoLimite: idle time after which a session expires; zero or less: never (the owner keeps
  // its own rule and removes sessions itself).
  explicit GerenteSessoes(std::chrono::milliseconds tempoLimite, AoRemoverSessao aoRemover = {})
      : fTempoLimite(tempoLimite), fAoRemover(std::move(aoRemover)) {}
  // The live session of the id (renewed), or none when unknown or expired.
  std::shared_ptr<Sessao> Procurar(const std::string& id, bool renovar = true);
  // The session of the id, made when there is none.
  std::shared_ptr<Sessao> ProcurarOuCriar(const std::string& id);
  void Remover(const std::string& id);
  std::vector<std::shared_ptr<Sessao>> Lista() const;
  size_t Quantidade() const;
  // Drops the sessions idle longer than the time-out; answers how many.
  size_t Expirar();
  std::chrono::milliseconds TempoLimite() const { return fTempoLimite; }
  bool ExpiraPorInatividade() const { return fTempoLimite.count() > 0; }

private:
  bool Vencida(const Sessao& s, Sessao::Relogio::time_point agora) const {
    return ExpiraPorInatividade() && agora - s.UltimoAcesso() > fTempoLimite;
  }
  void Avisar(Sessao& s, MotivoRemocao m) {
    if (fAoRemover) fAoRemover(s, m);
  }
  std::chrono::milliseconds fTempoLimite;
  AoRemoverSessao fAoRemover;
  mutable std::mutex fMutex;
  std::unordered_map<std::string, std::shared_ptr<Sessao>> fSessoes;
};

// Events to sessions: one, the listed ones, all but the listed ones; only sessions registered
// for the event's sink receive it.
class RepositorioEventos {
public:
  explicit RepositorioEventos(GerenteSessoes& s) : fSessoes(s) {}
  // quadro: a whole event frame. sessoes: the list, as comma-separated text.
  // Answers how many sessions it was handed to.
  size_t Armazenar(const std::string& remetente, const std::string& sink, std::string quadro, bool excluirRemetente,
                   bool excluirListaSessoes, const std::string& sessoes);

private:
  GerenteSessoes& fSessoes;
};

}  // namespace remoto
