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

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"

namespace dbclient {

NORVALE_EXCECAO(EGateway, Exception);

struct TConfigGateway {
  std::string Host = "127.0.0.1";
  std::string Porta = "11115";
  std::chrono::milliseconds TempoLimite{6000};
  // The connect's own limit; zero: TempoLimite.
  std::chrono::milliseconds TempoConexao{0};
};

// How a reply of named values becomes an address.
enum class TFormatoEndereco {
  Gateway,  // "}" and double quotes dropped first; six fields (Endereco .. Bairro)
  Google,   // the text as it comes; seven fields (Pais too)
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
  // Two fixed decimals with "." ("12.50"), for money and consumption values.
  static std::string Numero2(double v);
  // Fills the address from a reply of named values in the fixed order Endereco, Numero, Cep,
  // Cidade, Estado, Bairro (and Pais): pieces split at ",", each value taken after its first ":"
  // and before any further one. A missing piece or one without ":" leaves its field empty; a
  // comma inside a value shifts the later fields (the gateway's format has no escape).
  static void LerEndereco(std::string_view resposta, ServidorDataBase_Intf::TEndereco& e, TFormatoEndereco formato);

private:
  template <class Operacao>
  void Esperar(Operacao&& iniciar, const char* etapa, const std::function<void()>& cancelar = {},
               std::chrono::milliseconds limite = {});

  TConfigGateway fConfig;
  asio::io_context fIo;
  asio::ip::tcp::socket fSocket;
};

}  // namespace dbclient
