#pragma once
// Database routines of the processing server: the ".con" connection text turned into connection
// settings, named transactions of the program's kind, and the rule that tells which errors end a
// worker. Every worker and the host's tick own their own connection and transaction.
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "plataforma/bd/banco.h"

namespace processos {

// Role the processing server connects with when its connection text asks for one
// (setting [CONFIGURACAO] RoleBD): its own, holding what its statements need (bd/900_direitos.sql).
inline constexpr std::string_view kRoleProcessosPadrao = "processos";

struct TConfigBanco {
  std::string TextoConexao;  // the ".con" text, kept only in memory (it holds the password)
  std::string Role = std::string(kRoleProcessosPadrao);
  int TimeOutTransacaoSeg = 16;  // a transaction open longer than this is rolled back
};

// Connection settings from the text; the password stays inside the result and is never logged.
plataforma::bd::ParametrosConexao ParametrosConexaoProcessos(const TConfigBanco& config);

// "Conectado em Server=%s;Database= %s": what may be logged of a connection text.
std::string DescreverConexao(std::string_view textoConexao);

// "cnx_<nome>_<nnn>": the counter is process-wide, so names stay unique when several threads
// create transactions at once.
std::string ProximoNomeTransacao(std::string_view nome);

// A transaction of the program's kind (write, no wait, read committed, record version) with a
// name and a time-out: a transaction left open longer than the time-out is rolled back by
// ReverterSeExpirada, which the owners call between steps.
class TConexao {
public:
  TConexao(plataforma::bd::TBancoDados& banco, std::string nome, int tempoLimiteSeg);
  TConexao(const TConexao&) = delete;
  TConexao& operator=(const TConexao&) = delete;

  const std::string& Nome() const { return nome_; }
  plataforma::bd::TTransacao& Transacao() { return tra_; }
  plataforma::bd::TBancoDados& Banco() { return tra_.Banco(); }
  bool Ativa() const { return tra_.Ativa(); }
  // Starts it when it is not in a transaction (AbrirTransacao).
  void Iniciar();
  void Commit();
  void CommitRetaining();
  void Rollback();
  // Rolls back when active and older than the time-out; true when it did.
  bool ReverterSeExpirada();

private:
  std::string nome_;
  std::chrono::seconds tempoLimite_;
  std::chrono::steady_clock::time_point inicio_;
  plataforma::bd::TTransacao tra_;
};

// CriarConexao: a new named transaction ("cnx_<nome>_<nnn>") on the database, not started.
std::unique_ptr<TConexao> CriarConexao(std::string_view nome, plataforma::bd::TBancoDados& banco, int tempoLimiteSeg);

// Rolls back when given and active; never raises.
void ReverterTransacao(TConexao* conexao) noexcept;

// A database error (other than the attachment being lost, which the worker waits out) or an
// out-of-memory error: the worker ends itself and the host makes a new one.
bool ExcecaoFinalizaThread(const std::exception& e) noexcept;

}  // namespace processos
