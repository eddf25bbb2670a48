#pragma once
// Database files for tests: embedded ones made from the project's schema, and connection texts
// for the local Firebird server.
#include <filesystem>
#include <string>

namespace teste {

// Absolute path of a new database file made from bd/*.sql, for this test process only (a file
// may be open by one process at a time). The schema is built once per run into a template
// that is then copied.
std::filesystem::path NovoBancoEmbarcado(const std::string& nome);
// Same, for tests that open it through the local server (scripts/database.sh start); no process
// of the test may open it embedded.
std::filesystem::path NovoBancoServidor(const std::string& nome);
// Same, with the demonstration seed already in it (scripts/database.sh seed) and the screens'
// demonstration with a day of positions (scripts/database.sh demo: today's sector runs, alarms,
// itineraries, customers ...), from a template made once per schema, seed and day; the
// demonstration users' passwords are not the run's: set them.
std::filesystem::path NovoBancoServidorSemeado(const std::string& nome);

// Seeds a database file just made by NovoBancoEmbarcado or NovoBancoServidor as
// scripts/database.sh seed would (`alvo`: its path, or "127.0.0.1:" and its path), by copying a
// template seeded once per schema, seed and demonstration password; any other file is seeded by
// the script. Throws on failure.
void Semear(const std::string& alvo);

// The demonstration's today ("YYYY-MM-DD"): the local date of company DEMO, three hours behind
// UTC, by which the screens' demonstration dates its day's rows. Between midnight and 03:00 UTC it
// is the day before the machine's own date: tests of the demonstration's day ask for this one.
std::string HojeDemonstracao();

// ".con" texts naming a database file: embedded (no server) and through 127.0.0.1:3050 as SYSDBA
// with the server's password.
std::string TextoConexaoEmbarcado(const std::filesystem::path& caminho);
// The embedded ".con" text of a program's own database user, asking for a role (";ROLE": the role
// of the program's setting RoleBD): embedded access takes the user as named and checks its grants,
// so the program's statements run with its role's rights only.
std::string TextoConexaoEmbarcadoComo(const std::filesystem::path& caminho, const std::string& usuario);
std::string TextoConexaoTcp(const std::filesystem::path& caminho);
// `texto` (embedded or through the local server, as SYSDBA) for a program's own database user
// asking for its role, as an installation's ".con" names it: embedded, the user as named; through
// the server, the user made there once with the password kept in var/firebird/<user>.password
// (the one scripts/database.sh usuarios keeps). The role itself must be granted in the database
// (bd/900_direitos.sql does for the programs' users).
std::string TextoConexaoComo(const std::string& texto, const std::string& usuario);

// The ".con" text of program `programa` (its executable's name) as an installation writes it: its
// own database user for the programs that have one, `texto` unchanged for those that have none.
std::string TextoConexaoDoPrograma(const std::string& texto, const std::string& programa);

}  // namespace teste
