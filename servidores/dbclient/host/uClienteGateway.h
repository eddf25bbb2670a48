#pragma once
// TClienteGateway: one request to the map gateway, the program outside the system that answers
// addresses, geocodes and routes. One TCP connection per request:
//
//   request  code (3 characters: "End", "Goo", "Geo", ...), user and company (16 characters each,
//            cut to 16 and right-aligned with spaces), the payload length (5 digits, zero
//            padded) and the payload, single-byte text with no terminator;
//   reply    a length prefix of 3, 4 or 5 decimal digits (per operation), then that many
//            characters; the gateway closes the connection after it.
//
// Connecting, writing and each read share one time limit (`TempoLimite`, 6000 ms by default), so
// a gateway that never answers cannot hold the caller. Any failure (refused connection, time-out,
// a prefix that is not a number, a short reply) raises EGateway with a message for the caller's
// "E:" answer. Numbers in payloads use "." whatever the locale (Numero).
//
//   TClienteGateway g({host, porta, 6000ms});
//   g.Conectar();
//   g.Enviar("End", TClienteGateway::Campo16("ReqMapLink"), TClienteGateway::Campo16("ReqMapLink"), payload);
//   std::string resposta = g.LerResposta(3);   // UTF-8
//   g.Fechar();                                // the destructor closes too
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "plataforma/base/excecoes.h"

namespace dbclient {

NORVALE_EXCECAO(EGateway, Exception);

struct TConfigGateway {
  std::string Host = "127.0.0.1";
  std::string Porta = "11115";
  std::chrono::milliseconds TempoLimite{6000};
};

class TClienteGateway {
public:
  explicit TClienteGateway(TConfigGateway config);
  ~TClienteGateway();
  TClienteGateway(const TClienteGateway&) = delete;
  TClienteGateway& operator=(const TClienteGateway&) = delete;

  void Conectar();
  // Writes the whole request (texts in UTF-8 go out as Windows-1252 bytes).
  void Enviar(std::string_view codigo, std::string_view usuario, std::string_view empresa, std::string_view payload);
  // Reads the prefix of `digitos` digits and then the reply text (returned in UTF-8).
  std::string LerResposta(int digitos);
  void Fechar() noexcept;
  bool Conectado() const { return fSocket.is_open(); }

  // One request whole: connect, write, read, close.
  std::string Requisitar(std::string_view codigo, std::string_view usuario, std::string_view empresa,
                         std::string_view payload, int digitos);

  // The request bytes (for logs and tests).
  static std::string MontarRequisicao(std::string_view codigo, std::string_view usuario, std::string_view empresa,
                                      std::string_view payload);
  // A user or company field: cut to 16 characters, right-aligned with leading spaces.
  static std::string Campo16(std::string_view texto);
  // A coordinate or distance: general form, up to 15 significant digits, "." as separator
  // (-23.5, 0.000123), never touching the process's or any thread's locale.
  static std::string Numero(double v);

private:
  template <class Operacao>
  void Esperar(Operacao&& iniciar, const char* etapa, const std::function<void()>& cancelar = {});

  TConfigGateway fConfig;
  asio::io_context fIo;
  asio::ip::tcp::socket fSocket;
};

}  // namespace dbclient
