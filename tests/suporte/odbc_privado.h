#pragma once
// ODBC for tests without touching the machine's settings: the driver manager reads its driver
// list and data sources from files in a folder of the test (ODBCSYSINI, ODBCINI), naming SQLite's
// ODBC driver (a real driver that runs here) and FreeTDS (the customers' SQL Server driver).
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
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

// A loopback port that takes connections into its backlog and never answers: a server that has
// stopped talking, for the login time-out.
class OuvinteMudo {
public:
  OuvinteMudo() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      throw std::runtime_error("OuvinteMudo: no loopback port");
    porta_ = ntohs(a.sin_port);
  }
  ~OuvinteMudo() { ::close(fd_); }
  OuvinteMudo(const OuvinteMudo&) = delete;
  OuvinteMudo& operator=(const OuvinteMudo&) = delete;
  int Porta() const { return porta_; }
  // Whether anyone has connected (taken from the backlog without waiting).
  bool AlguemConectou() {
    const int c = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK);
    if (c < 0) return aceitas_ > 0;
    ++aceitas_;
    ::close(c);
    return true;
  }

private:
  int fd_ = -1;
  int porta_ = 0;
  int aceitas_ = 0;
};

}  // namespace teste
