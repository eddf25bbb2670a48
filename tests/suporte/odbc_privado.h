#pragma once
// ODBC for tests without touching the machine's settings: the driver manager reads its driver
// list and data sources from files in a folder of the test (ODBCSYSINI, ODBCINI), naming SQLite's
// ODBC driver (a real driver that runs here) and FreeTDS (the customers' SQL Server driver).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace teste {

// Writes odbcinst.ini and an empty odbc.ini into `pasta` and points this process's driver manager
// at them. Call before the first connection.
inline void OdbcPrivado(const std::filesystem::path& pasta) {
  std::filesystem::create_directories(pasta);
  std::ofstream(pasta / "odbcinst.ini") << "[SQLite3]\nDriver=libsqlite3odbc.so\n\n"
                                           "[FreeTDS]\nDriver=libtdsodbc.so\n";
  std::ofstream(pasta / "odbc.ini") << "";
  ::setenv("ODBCSYSINI", pasta.c_str(), 1);
  ::setenv("ODBCINI", (pasta / "odbc.ini").c_str(), 1);
}

// The DSN-less connection text of an SQLite database file (created on first use).
inline std::string FonteSqlite(const std::filesystem::path& arquivo) {
  return "DRIVER=SQLite3;Database=" + arquivo.string();
}

}  // namespace teste
