#pragma once
// Database routines of the store: the ".con" connection text turned into connection settings,
// and a connection per thread. Every worker and every lookup owns its own connection and
// transaction; nothing here is shared between threads.
#include <memory>
#include <string>
#include <string_view>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/bd/banco.h"

namespace dbd {

// Role the store uses when its connection text asks for one (setting [Configuracoes] RoleBD).
inline constexpr std::string_view kRoleStorePadrao = "nmtssj";

// What every connection of the process is made from.
struct TConfigBanco {
  std::string TextoConexao;  // the ".con" text, kept only in memory
  std::string Role = std::string(kRoleStorePadrao);
  int TimeOutTransacaoSeg = 10;  // 3 .. 90
};

// Connection settings from the text; the password stays inside the result and is never logged.
plataforma::bd::ParametrosConexao ParametrosConexaoStore(const TConfigBanco& config);

// "Conectado em Server=%s;Database= %s": what may be logged of a connection text.
std::string DescreverConexao(std::string_view textoConexao);

// A new connection (throws EBancoDados). On failure the log gets the line
// "Conexão FIB com problemas em %s - Usuário [%s] Role [%s]" (no password).
std::unique_ptr<plataforma::bd::TBancoDados> CriarDatabase(const TConfigBanco& config, TNorvaleLogger* log);

// A transaction of the store's kind: read committed, record version, no wait.
std::unique_ptr<plataforma::bd::TTransacao> CriarConexao(plataforma::bd::TBancoDados& banco);

// Rolls back when active; never raises.
void ReverterTransacao(plataforma::bd::TTransacao* transacao) noexcept;

// A serial number as a file-name part: letters, digits, "-" and "_" kept, anything else "_";
// empty or "." / ".." become "_".
std::string SerialSeguroParaArquivo(std::string_view serial);

}  // namespace dbd
