#pragma once
// OuvinteHttp: a small HTTP/1.1 listener on Asio for the SOAP services the programs offer. One
// request per connection (the answer says "Connection: close"), a limit on the head and on the
// body (413 beyond it), a time limit for a whole request to arrive and another for the answer to
// leave (the connection is then dropped; the handler's own time counts in neither), and the
// peer's address handed to the handler so it can refuse callers it does not know. The handler
// runs on the listener's threads; each connection's steps run one at a time.
//
//   OuvinteHttp o({.Endereco = "127.0.0.1", .Porta = 11199}, [](const RequisicaoHttp& r) {
//     return RespostaHttp{200, "text/xml; charset=utf-8", "<ok/>"};
//   });
//   o.Iniciar();  // throws when the address cannot be bound
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plataforma::http {

struct RequisicaoHttp {
  std::string Metodo, Caminho;                    // the path without the query
  std::map<std::string, std::string> Cabecalhos;  // names in lower case
  std::string Corpo;
  std::string EnderecoPar;  // the caller's IP address ("127.0.0.1")
};

struct RespostaHttp {
  int Status = 200;
  std::string Tipo = "text/xml; charset=utf-8";
  std::string Corpo;
  std::vector<std::pair<std::string, std::string>> Cabecalhos;  // extra headers
};

struct ConfigOuvinteHttp {
  std::string Endereco = "127.0.0.1";
  uint16_t Porta = 0;  // 0: any free port (see Porta())
  size_t TamanhoMaximoCorpo = 2u << 20;
  size_t TamanhoMaximoCabecalho = 16u << 10;
  std::chrono::milliseconds TempoLimite{15000};
  size_t Threads = 2;
};

class OuvinteHttp {
public:
  using Tratador = std::function<RespostaHttp(const RequisicaoHttp&)>;
  OuvinteHttp(ConfigOuvinteHttp config, Tratador tratador);
  ~OuvinteHttp();
  OuvinteHttp(const OuvinteHttp&) = delete;
  OuvinteHttp& operator=(const OuvinteHttp&) = delete;

  void Iniciar();
  void Parar();
  uint16_t Porta() const;

  struct Impl;

private:
  std::shared_ptr<Impl> fImpl;
};

// The reason text of a status ("OK", "Forbidden", ...).
const char* TextoStatusHttp(int status);

}  // namespace plataforma::http
