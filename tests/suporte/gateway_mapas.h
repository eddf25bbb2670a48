#pragma once
// A map gateway on 127.0.0.1 standing for the program outside the system that answers PonteCliente's
// addresses, geocodes and routes (servidores/dbclient/host/uClienteGateway.h has the format). One
// request per connection: the request is recorded whole (code, user, company, length, payload) and
// answered with the text programmed for its code ("End", "Geo", "Gcg", "Rot", "Dis", "Rod", ...)
// or, when none, the one for every code, its length in front in the width the server reads for
// that code. While `Mudo` holds it answers nothing: the connection stays open, unanswered, while
// the next ones are served (a silent request must not hold back the requests of the tests that
// follow it in the process); the client gives up at its own time limit.
//
//   teste::GatewayMapas g;
//   dat.GravarTexto("MapLink", "Port", g.Porta());
//   g.Responder("Geo", "RUA A,10,-46.6,-23.5,x,SAO PAULO,SP;");
//   ... EXPECT_EQ(g.Pedidos().back().Codigo, "Geo");
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"

namespace teste {

class GatewayMapas {
public:
  struct Pedido {
    std::string Codigo;   // "End", "Geo", ...
    std::string Bruto;    // the request's bytes as they came: header and payload
    std::string Payload;  // UTF-8
  };

  GatewayMapas() : fAceitador(fIo, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    fThread = std::thread([this] { Laco(); });
  }
  ~GatewayMapas() {
    fParar = true;
    // A blocked accept does not wake on close: one connection of our own wakes it.
    asio::error_code ec;
    asio::ip::tcp::socket despertador(fIo);
    despertador.connect(fAceitador.local_endpoint(), ec);
    fThread.join();
    fAceitador.close(ec);
  }
  GatewayMapas(const GatewayMapas&) = delete;
  GatewayMapas& operator=(const GatewayMapas&) = delete;

  std::string Porta() const { return std::to_string(fAceitador.local_endpoint().port()); }

  // Points a PonteCliente's settings file (its ".dat") at this gateway, the map service on;
  // tempoLimite (ms) longer than the screens' own waits makes a silent gateway their time-out.
  void ApontarServidor(const std::filesystem::path& dat, const char* tempoLimite = "4000") const {
    plataforma::config::ArquivoIni ini(dat);
    ini.GravarTexto("MapLink", "Host", "127.0.0.1");
    ini.GravarTexto("MapLink", "Port", Porta());
    ini.GravarTexto("MapLink", "TempoLimite", tempoLimite);
    ini.GravarBooleano("GeoCode", "Zenthar", true);
    ini.Salvar();
  }

  // The answer to every code that has none of its own.
  void Responder(std::string r) {
    std::lock_guard g(fTrava);
    fResposta = std::move(r);
  }
  // The answer to one request code.
  void Responder(const std::string& codigo, std::string r) {
    std::lock_guard g(fTrava);
    fPorCodigo[codigo] = std::move(r);
  }
  std::vector<Pedido> Pedidos() {
    std::lock_guard g(fTrava);
    return fPedidos;
  }
  // The requests' bytes, header and payload.
  std::vector<std::string> Recebidas() {
    std::vector<std::string> r;
    for (auto& p : Pedidos()) r.push_back(p.Bruto);
    return r;
  }
  std::vector<std::string> Payloads() {
    std::vector<std::string> r;
    for (auto& p : Pedidos()) r.push_back(p.Payload);
    return r;
  }
  int Conexoes() const { return fConexoes.load(); }
  std::atomic<bool> Mudo{false};

  // Digits of the reply's length, as the server reads them for each code.
  static int Largura(const std::string& codigo) {
    if (codigo == "End" || codigo == "Goo") return 3;
    if (codigo == "Geo" || codigo == "Gcg") return 4;
    return 5;
  }

private:
  void Laco() {
    while (!fParar) {
      asio::error_code ec;
      asio::ip::tcp::socket s(fIo);
      fAceitador.accept(s, ec);
      if (ec || fParar) return;
      ++fConexoes;
      std::string cab(3 + 16 + 16 + 5, '\0');
      asio::read(s, asio::buffer(cab), ec);
      if (ec) continue;
      size_t tamanho = 0;
      try {
        tamanho = static_cast<size_t>(std::stoul(cab.substr(35, 5)));
      } catch (const std::exception&) {
        continue;
      }
      std::string payload(tamanho, '\0');
      asio::read(s, asio::buffer(payload), ec);
      const std::string codigo = cab.substr(0, 3);
      std::string resposta;
      {
        std::lock_guard g(fTrava);
        fPedidos.push_back({codigo, cab + payload, plataforma::Cp1252ParaUtf8(payload)});
        const auto i = fPorCodigo.find(codigo);
        resposta = i != fPorCodigo.end() ? i->second : fResposta;
      }
      if (Mudo) {
        fMudos.push_back(std::move(s));
        continue;
      }
      // The gateway speaks single-byte text.
      const std::string bytes = plataforma::Utf8ParaCp1252(resposta);
      asio::write(s, asio::buffer(fmt::format("{:0{}}", bytes.size(), Largura(codigo)) + bytes), ec);
    }
  }

  asio::io_context fIo;
  asio::ip::tcp::acceptor fAceitador;
  std::vector<asio::ip::tcp::socket> fMudos;  // the silent requests, open until the gateway goes
  std::thread fThread;
  std::atomic<bool> fParar{false};
  std::atomic<int> fConexoes{0};
  std::mutex fTrava;
  std::vector<Pedido> fPedidos;
  std::map<std::string, std::string> fPorCodigo;
  std::string fResposta;
};

}  // namespace teste
