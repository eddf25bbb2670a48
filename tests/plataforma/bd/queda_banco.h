#pragma once
// Taking one test database away and bringing it back, without touching the Firebird server or
// any other test's database: a database opened through the server (127.0.0.1:/path) is shut
// down with gfix (every attachment to it is killed, new ones are refused) and brought online
// again; or single attachments are killed through MON$ATTACHMENTS. The SYSDBA password reaches
// gfix through its environment, never its command line.
#include <filesystem>
#include <string>

#include "plataforma/bd/banco.h"

namespace teste_bd {

// gfix -shut full -force 0 on 127.0.0.1:<caminho>; raises when gfix fails.
void DesligarBanco(const std::filesystem::path& caminho);
// gfix -online on 127.0.0.1:<caminho>; raises when gfix fails.
void LigarBanco(const std::filesystem::path& caminho);
// Deletes from MON$ATTACHMENTS every user attachment to the database but `admin`'s own;
// returns how many were killed.
int MatarConexoes(plataforma::bd::TBancoDados& admin);
// The attachment id of a connection (CURRENT_CONNECTION).
int64_t IdConexao(plataforma::bd::TBancoDados& banco);
// Kills one attachment by id through `admin`.
void MatarConexao(plataforma::bd::TBancoDados& admin, int64_t id);
// Connection parameters through the server, as SYSDBA with the server's password.
plataforma::bd::ParametrosConexao ParametrosServidor(const std::filesystem::path& caminho);

// Puts a database offline while alive (online again when it goes, whatever happened).
class TBancoFora {
public:
  explicit TBancoFora(std::filesystem::path caminho) : caminho_(std::move(caminho)) { DesligarBanco(caminho_); }
  ~TBancoFora() { Ligar(); }
  TBancoFora(const TBancoFora&) = delete;
  TBancoFora& operator=(const TBancoFora&) = delete;
  void Ligar() {
    if (fora_) LigarBanco(caminho_);
    fora_ = false;
  }

private:
  std::filesystem::path caminho_;
  bool fora_ = true;
};

}  // namespace teste_bd
