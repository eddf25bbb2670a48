#pragma once
// A map gateway on 127.0.0.1 standing for the map vendor behind PonteCliente's map service: one
// request per connection, its payload kept, the reply sent with its length in front; while `Mudo`
// it answers nothing: the connection is kept open, unanswered, while the next ones are served (a
// silent request must not hold back the requests of the tests that follow it in the process).
#include <asio.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "plataforma/base/cp1252.h"

namespace teste_paginas {

class GatewayFalso {
public:
  GatewayFalso() : aceitador_(io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    thread_ = std::thread([this] { Laco(); });
  }
  ~GatewayFalso() {
    parar_ = true;
    asio::error_code ec;
    asio::ip::tcp::socket despertador(io_);
    despertador.connect(aceitador_.local_endpoint(), ec);
    thread_.join();
  }
  std::string Porta() const { return std::to_string(aceitador_.local_endpoint().port()); }
  void Responder(std::string r) {
    std::lock_guard g(trava_);
    resposta_ = std::move(r);
  }
  std::vector<std::string> Payloads() {
    std::lock_guard g(trava_);
    return payloads_;
  }
  std::atomic<bool> Mudo{false};

private:
  void Laco() {
    while (!parar_) {
      asio::error_code ec;
      asio::ip::tcp::socket s(io_);
      aceitador_.accept(s, ec);
      if (ec || parar_) return;
      std::string cab(40, '\0');
      asio::read(s, asio::buffer(cab), ec);
      if (ec) continue;
      std::string payload(static_cast<size_t>(std::stoi(cab.substr(35, 5))), '\0');
      asio::read(s, asio::buffer(payload), ec);
      std::string resposta;
      {
        std::lock_guard g(trava_);
        payloads_.push_back(payload);
        resposta = resposta_;
      }
      if (Mudo) {
        mudos_.push_back(std::move(s));
        continue;
      }
      const std::string bytes = plataforma::Utf8ParaCp1252(resposta);
      // The reply's length in the width of the request's code: 3 for addresses, 4 for geocoding,
      // 5 for routes.
      const std::string codigo = cab.substr(0, 3);
      const int largura = codigo == "Rot" ? 5 : (codigo == "Geo" || codigo == "Gcg") ? 4 : 3;
      asio::write(s, asio::buffer(fmt::format("{:0{}}", bytes.size(), largura) + bytes), ec);
    }
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor aceitador_;
  std::vector<asio::ip::tcp::socket> mudos_;  // the silent requests, open until the gateway goes
  std::thread thread_;
  std::atomic<bool> parar_{false};
  std::mutex trava_;
  std::vector<std::string> payloads_;
  std::string resposta_;
};

}  // namespace teste_paginas
