#pragma once
// A small HTTP server on 127.0.0.1 for the tests and benchmarks of the SOAP clients: it records
// every request and answers what it is told (a canned envelope, a fault, garbage, an error page,
// or nothing at all). With Https it speaks TLS with a self-signed certificate made at start
// (CN and subject name 127.0.0.1), written as PEM to CertificadoPem() so a client can trust it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plataforma::http {

class StubHttp {
public:
  struct Requisicao {
    std::string Metodo, Caminho;
    std::map<std::string, std::string> Cabecalhos;  // names in lower case
    std::string Corpo;
  };
  enum class Modo { Responder, Silencio };

  // porta 0: any free port of 127.0.0.1.
  explicit StubHttp(bool https = false, uint16_t porta = 0);
  ~StubHttp();
  StubHttp(const StubHttp&) = delete;
  StubHttp& operator=(const StubHttp&) = delete;

  uint16_t Porta() const { return fPorta; }
  // "http://127.0.0.1:<port><caminho>" (https for a TLS stub).
  std::string Url(std::string_view caminho = "/") const;
  // Path of the PEM certificate of a TLS stub.
  const std::string& CertificadoPem() const { return fPem; }

  // What the next requests get: status, content type and body; Silencio answers nothing and
  // keeps the connection open until the client gives up.
  void Responder(int status, std::string corpo, std::string tipo = "text/xml; charset=utf-8");
  void Silenciar();

  // Off: requests are only counted (benchmarks, where keeping every body would cost memory).
  void GuardarRequisicoes(bool guardar);
  std::vector<Requisicao> Requisicoes() const;
  size_t Contagem() const;
  void Limpar();
  // TLS handshakes that failed (an untrusted certificate on the client's side).
  size_t HandshakesFalhos() const;

private:
  void Laco(std::stop_token parar);
  void Atender(int fd, std::stop_token& parar);

  int fOuvinte = -1;
  uint16_t fPorta = 0;
  bool fHttps;
  void* fCtx = nullptr;  // SSL_CTX
  std::string fPem;
  mutable std::mutex fMutex;
  std::vector<Requisicao> fRequisicoes;
  size_t fContagem = 0;
  bool fGuardar = true;
  size_t fHandshakesFalhos = 0;
  Modo fModo = Modo::Responder;
  int fStatus = 200;
  std::string fCorpo, fTipo = "text/xml; charset=utf-8";
  std::jthread fThread;
};

// Envelopes the tests answer with.
std::string EnvelopeResposta(std::string_view ns, std::string_view conteudo);
std::string EnvelopeFalha(std::string_view codigo, std::string_view texto);

}  // namespace plataforma::http
