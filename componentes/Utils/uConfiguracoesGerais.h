#pragma once
// TConfigGeral: the process-wide general settings (log levels, broker host and port,
// replication), changed at run time by "InformarConfiguracoesGerais" and applied by the
// program's host.
//
// Handler threads may update it at the same time, so every member is behind one mutex; read a
// consistent set with Ler(). Each change raises Geracao; a host that applied the set it read
// clears the changed mark with SetarConfigurado(geracao), which keeps the mark when another
// change arrived meanwhile (it would otherwise be lost).
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>

#include "componentes/Utils/FuncoesComuns.h"

// Only the members given are changed.
struct TAlteracaoConfigGeral {
  std::optional<TLogLevel> LogGeral = {};
  std::optional<std::string> HostAMQ = {};
  std::optional<int32_t> PortaAMQ = {};
  std::optional<TLogLevel> LogAMQ = {};
  std::optional<bool> Replicado = {};
  std::optional<bool> HouveAlteracao = {};
};

class TConfigGeral {
public:
  struct TValores {
    TLogLevel LogGeral = stError;
    TLogLevel LogAMQ = stError;
    std::string HostAMQ = "localhost";
    int32_t PortaAMQ = 61613;
    bool Replicado = false;
    bool TemAlteracao = false;
    uint64_t Geracao = 0;  // raised by every change
  };

  TConfigGeral();

  void AjustarParametros(TLogLevel logGeral, const std::string& hostAMQ, int32_t portaAMQ, TLogLevel logAMQ,
                         bool replicado, bool houveAlteracao);
  void AlterarConfiguracoes(TLogLevel logGeral, const std::string& hostAMQ, int32_t portaAMQ, TLogLevel logAMQ,
                            bool replicado, bool houveAlteracao);
  void AlterarConfiguracoes(const TAlteracaoConfigGeral& alteracao);
  // Clears the changed mark.
  void SetarConfigurado();
  // Clears it only when nothing changed after the set with that Geracao was read.
  void SetarConfigurado(uint64_t geracaoAplicada);

  TValores Ler() const;
  TLogLevel LogGeral() const;
  TLogLevel LogAMQ() const;
  std::string HostAMQ() const;
  int32_t PortaAMQ() const;
  bool Replicado() const;
  bool TemAlteracao() const;

private:
  mutable std::mutex fTrava;
  TLogLevel fLogGeral = stError;
  TLogLevel fLogAMQ = stError;
  TConfigServidoresStomp fConfigAMQ;  // only Ip and Porta are used
  bool fReplicado = false;
  bool fHouveAlteracao = false;
  uint64_t fGeracao = 0;
};

// The process's one instance (created on first use).
TConfigGeral& ConfigGeral();

class TNorvaleLogger;

// What every host does first with a changed set: takes it once (marking that generation applied),
// gives its general level to the program's logs and its broker host and port to `broker` (an
// empty host or a port below 1 keeps the one in use). Returns the set so the host applies the
// rest (broker log level, replication, its own reconnect); nullopt when nothing changed.
std::optional<TConfigGeral::TValores> TomarConfiguracoesGerais(std::initializer_list<TNorvaleLogger*> logs,
                                                               TConfigServidoresStomp& broker,
                                                               TConfigGeral& fonte = ConfigGeral());
