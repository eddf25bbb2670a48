#pragma once
// A loopback port that never answers, for time-outs of clients towards a server that has stopped
// talking.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace teste {

// Takes connections into its backlog and never answers: a server that has
// stopped talking.
class OuvinteMudo {
public:
  OuvinteMudo() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd_, 16) != 0 ||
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
