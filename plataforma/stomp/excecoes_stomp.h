#pragma once
// Errors of the STOMP client. Every failure of the client is an EStompErro; the subclasses tell
// the caller whether the connection is still usable:
//  - EStompCabecalhoInvalido: the caller's frame was refused before anything was written; the
//    connection is untouched.
//  - EStompConexao, EStompRecusado, EStompProtocolo: the connection is gone (closed socket,
//    time-out, ERROR frame, garbage on the wire); the client reports itself disconnected.
//  - EStompEnvioRecusado (an EStompRecusado): the broker refused one frame that asked for a
//    receipt, naming that receipt; the broker and the connection go on.
#include <string>

#include "plataforma/base/excecoes.h"

namespace plataforma::stomp {

NORVALE_EXCECAO(EStompErro, Exception);
// A header name or value that cannot travel on a STOMP 1.0 frame (CR, LF, NUL, ':' in a name...).
NORVALE_EXCECAO(EStompCabecalhoInvalido, EStompErro);
// Unreachable broker, time-out, connection closed or broken.
NORVALE_EXCECAO(EStompConexao, EStompErro);
// Bytes from the broker that are not a STOMP frame.
NORVALE_EXCECAO(EStompProtocolo, EStompErro);

// The broker answered with an ERROR frame (wrong login, refused frame). MensagemBroker() is the
// frame's `message` header as the broker wrote it, e.g. "User name [x] or password is invalid.".
class EStompRecusado : public EStompErro {
public:
  EStompRecusado(const std::string& texto, std::string mensagemBroker)
      : EStompErro(texto), mensagemBroker_(std::move(mensagemBroker)) {}
  const char* ClassName() const noexcept override { return "EStompRecusado"; }
  const std::string& MensagemBroker() const noexcept { return mensagemBroker_; }

private:
  std::string mensagemBroker_;
};

// The ERROR that answered one frame's receipt (ActiveMQ: "User tunel is not authorized to write
// to: topic://norvale.DBClient"): that frame was not taken, the frames before it were handled,
// and the connection is still open.
class EStompEnvioRecusado : public EStompRecusado {
public:
  EStompEnvioRecusado(const std::string& texto, std::string mensagemBroker, std::string recibo)
      : EStompRecusado(texto, std::move(mensagemBroker)), recibo_(std::move(recibo)) {}
  const char* ClassName() const noexcept override { return "EStompEnvioRecusado"; }
  const std::string& Recibo() const noexcept { return recibo_; }

private:
  std::string recibo_;
};

}  // namespace plataforma::stomp
