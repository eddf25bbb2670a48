#pragma once
// What the tests need of the machine: the real broker and database the project's scripts start,
// and private scratch folders.
#include <filesystem>
#include <string>

namespace teste {

// The project's var/ folder (NORVALE_VAR_DIR overrides).
std::filesystem::path DiretorioVar();
// The source tree (bd/ and scripts/ live there).
std::filesystem::path DiretorioFontes();

struct CredenciaisBroker {
  std::string host = "127.0.0.1";
  int porta = 61613;
  std::string login;
  std::string senha;
};
// Credentials of a broker user made by scripts/broker.sh ("norvale" or "supervisao").
CredenciaisBroker Broker(const std::string& usuario = "norvale");
// SYSDBA password of the local Firebird server made by scripts/database.sh.
std::string SenhaFirebird();

// A new empty folder for this test process, removed at exit unless NORVALE_KEEP_TMP is set.
std::filesystem::path PastaTemporaria(const std::string& nome);

}  // namespace teste
