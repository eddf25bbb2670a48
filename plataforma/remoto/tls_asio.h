#pragma once
// The channel's TLS on Asio and OpenSSL, for the server and the channel only (keeps OpenSSL's
// headers out of the layer's public ones).
#include <functional>
#include <memory>
#include <string>

#include <asio/ip/tcp.hpp>
#include <asio/ssl.hpp>

#include "plataforma/remoto/tls.h"

namespace remoto::tls {

// A server's context: TLS 1.2 or later, the certificate and the key checked against each other;
// raises with the file and OpenSSL's reason when one of them cannot be used.
std::unique_ptr<asio::ssl::context> ContextoServidor(const TlsServidor& t);
// A client's context: TLS 1.2 or later; a CA file is loaded here (raises when unreadable).
std::unique_ptr<asio::ssl::context> ContextoCliente(const TlsCliente& t);
// Sets up one connection's stream to `host` before its handshake: the server's name (SNI) and
// the check of its certificate; when the check refuses it, `recusa` gets why, in words.
void PrepararCliente(asio::ssl::stream<asio::ip::tcp::socket&>& s, const TlsCliente& t, const std::string& host,
                     std::function<void(std::string)> recusa);
// The first bytes of a TLS record (handshake or alert) where a frame's length was expected: a
// TLS peer on a plain channel.
bool PareceTls(const unsigned char* p, size_t n);

}  // namespace remoto::tls
