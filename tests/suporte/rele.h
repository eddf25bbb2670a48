#pragma once
// A loopback TCP relay in front of a server: closing it cuts every link and refuses new ones, as
// a server that went away does; opening it again on the same port lets the client back. It keeps
// a copy of every byte it passed, both ways, for a test that looks at what crossed the network.
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <atomic>
#include <vector>

#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include "tests/suporte/ambiente.h"

namespace teste {

class Rele {
public:
  explicit Rele(uint16_t destino) : fDestino(destino), fPorta(static_cast<uint16_t>(PortaLivre())) {}
  ~Rele() { Fechar(); }
  uint16_t Porta() const { return fPorta; }
  void Abrir() {
    fIo = std::make_unique<asio::io_context>();
    fAceitador = std::make_unique<asio::ip::tcp::acceptor>(*fIo);
    asio::ip::tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), fPorta);
    fAceitador->open(ep.protocol());
    fAceitador->set_option(asio::socket_base::reuse_address(true));
    fAceitador->bind(ep);
    fAceitador->listen();
    Aceitar();
    fThread = std::thread([this] { fIo->run(); });
  }
  void Fechar() {
    if (!fIo) return;
    asio::post(*fIo, [this] {
      asio::error_code ec;
      fAceitador->close(ec);
      for (auto& s : fSockets) s->close(ec);
      fIo->stop();
    });
    fThread.join();
    fSockets.clear();
    fAceitador.reset();
    fIo.reset();
  }
  // While set, what arrives either way is dropped: a server that keeps the links and answers
  // nothing.
  std::atomic<bool> Mudo{false};
  // Every byte passed so far, both ways, in the order each way read them.
  std::string Passados() {
    std::lock_guard g(fMutex);
    return fPassados;
  }

private:
  using Socket = std::shared_ptr<asio::ip::tcp::socket>;
  void Aceitar() {
    auto entrada = std::make_shared<asio::ip::tcp::socket>(*fIo);
    fAceitador->async_accept(*entrada, [this, entrada](asio::error_code ec) {
      if (ec) return;
      auto saida = std::make_shared<asio::ip::tcp::socket>(*fIo);
      asio::error_code e2;
      saida->connect({asio::ip::make_address("127.0.0.1"), fDestino}, e2);
      if (!e2) {
        fSockets.push_back(entrada);
        fSockets.push_back(saida);
        Passar(entrada, saida);
        Passar(saida, entrada);
      }
      Aceitar();
    });
  }
  void Passar(Socket de, Socket para) {
    auto buf = std::make_shared<std::array<char, 65536>>();
    de->async_read_some(asio::buffer(*buf), [this, de, para, buf](asio::error_code ec, size_t n) {
      asio::error_code e2;
      if (ec) {
        para->close(e2);
        return;
      }
      if (Mudo) {
        Passar(de, para);
        return;
      }
      {
        std::lock_guard g(fMutex);
        fPassados.append(buf->data(), n);
      }
      asio::write(*para, asio::buffer(buf->data(), n), e2);
      if (e2) {
        de->close(e2);
        return;
      }
      Passar(de, para);
    });
  }
  uint16_t fDestino, fPorta;
  std::unique_ptr<asio::io_context> fIo;
  std::unique_ptr<asio::ip::tcp::acceptor> fAceitador;
  std::vector<Socket> fSockets;
  std::thread fThread;
  std::mutex fMutex;
  std::string fPassados;
};

}  // namespace teste
