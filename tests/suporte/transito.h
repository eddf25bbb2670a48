#pragma once
// What a program has not read yet of what was written to it over loopback, from the kernel's
// socket table: a test knows a frame was handed over once its listener's sockets hold no unread
// byte of it, and that a frame is on its way once the bytes towards a port grew.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace teste {

// Bytes written towards `porta` that its listener has not read yet, over every link to it on
// loopback: unread on the listener's side, or not yet delivered from the writer's.
inline uint64_t BytesEmTransito(uint16_t porta) {
  uint64_t n = 0;
  std::ifstream f("/proc/net/tcp");
  std::string linha;
  std::getline(f, linha);
  while (std::getline(f, linha)) {
    std::istringstream in(linha);
    std::string sl, local, remoto, estado, filas;
    in >> sl >> local >> remoto >> estado >> filas;
    auto portaDe = [](const std::string& ep) { return std::stoul(ep.substr(ep.find(':') + 1), nullptr, 16); };
    const auto dois = filas.find(':');
    const uint64_t tx = std::stoull(filas.substr(0, dois), nullptr, 16),
                   rx = std::stoull(filas.substr(dois + 1), nullptr, 16);
    if (portaDe(local) == porta && estado == "01") n += rx;
    if (portaDe(remoto) == porta) n += tx;
  }
  return n;
}

}  // namespace teste
