#include "servidores/dbclient/host/uClienteGateway.h"

#include <asio/connect.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "plataforma/base/cp1252.h"

namespace dbclient {

TClienteGateway::TClienteGateway(TConfigGateway config) : fConfig(std::move(config)), fSocket(fIo) {}

TClienteGateway::~TClienteGateway() { Fechar(); }

std::string TClienteGateway::Campo16(std::string_view texto) {
  const std::string_view t = texto.substr(0, 16);
  return std::string(16 - t.size(), ' ') + std::string(t);
}

std::string TClienteGateway::Numero(double v) {
  // fmt formats without any locale unless asked to ("L"): the separator is always ".".
  return fmt::format("{:.15g}", v);
}

std::string TClienteGateway::Numero2(double v) { return fmt::format("{:.2f}", v); }

void TClienteGateway::LerEndereco(std::string_view resposta, ServidorDataBase_Intf::TEndereco& e,
                                  TFormatoEndereco formato) {
  std::string t;
  if (formato == TFormatoEndereco::Gateway) {
    for (char c : resposta)
      if (c != '}' && c != '"') t += c;
  } else {
    t.assign(resposta);
  }
  std::string* campos[] = {&e.Endereco, &e.Numero, &e.Cep, &e.Cidade, &e.Estado, &e.Bairro, &e.Pais};
  const size_t n = formato == TFormatoEndereco::Google ? 7 : 6;
  size_t inicio = 0;
  for (size_t k = 0; k < n; ++k) {
    if (inicio > t.size()) break;  // fewer pieces than fields: the rest stay empty
    const size_t fim = std::min(t.find(',', inicio), t.size());
    const std::string_view peca = std::string_view(t).substr(inicio, fim - inicio);
    inicio = fim + 1;
    const size_t a = peca.find(':');
    if (a == std::string_view::npos) continue;
    const size_t b = peca.find(':', a + 1);
    *campos[k] = std::string(peca.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1));
  }
}

std::string TClienteGateway::MontarRequisicao(std::string_view codigo, std::string_view usuario,
                                              std::string_view empresa, std::string_view payload) {
  const std::string bytes = plataforma::Utf8ParaCp1252(payload);
  if (bytes.size() > 99999) throw EGateway(fmt::format("Requisição com {} caracteres (máximo 99999)", bytes.size()));
  return std::string(codigo) + Campo16(plataforma::Utf8ParaCp1252(usuario)) +
         Campo16(plataforma::Utf8ParaCp1252(empresa)) + fmt::format("{:05}", bytes.size()) + bytes;
}

// Runs one asynchronous step on the private loop, for at most the time limit; the step is
// cancelled (the socket closed) when the limit passes.
template <class Operacao>
void TClienteGateway::Esperar(Operacao&& iniciar, const char* etapa, const std::function<void()>& cancelar,
                              std::chrono::milliseconds limite) {
  if (limite.count() <= 0) limite = fConfig.TempoLimite;
  std::optional<asio::error_code> resultado;
  fIo.restart();
  iniciar([&](const asio::error_code& ec, auto&&...) { resultado = ec; });
  fIo.run_for(limite);
  if (!resultado) {
    if (cancelar) cancelar();
    Fechar();
    fIo.restart();
    fIo.run();  // lets the cancelled step finish before its buffers go
    throw EGateway(fmt::format("Tempo limite de {} ms excedido ({})", limite.count(), etapa));
  }
  if (*resultado) {
    Fechar();
    throw EGateway(fmt::format("{} ({})", resultado->message(), etapa));
  }
}

void TClienteGateway::Conectar() {
  Fechar();
  asio::ip::tcp::resolver resolver(fIo);
  asio::ip::tcp::resolver::results_type destinos;
  Esperar(
      [&](auto fim) {
        resolver.async_resolve(fConfig.Host, fConfig.Porta,
                               [&, fim](const asio::error_code& ec, asio::ip::tcp::resolver::results_type r) {
                                 destinos = std::move(r);
                                 fim(ec);
                               });
      },
      "Resolver", [&] { resolver.cancel(); }, fConfig.TempoConexao);
  Esperar([&](auto fim) { asio::async_connect(fSocket, destinos, fim); }, "Conectar", {}, fConfig.TempoConexao);
}

void TClienteGateway::Enviar(std::string_view codigo, std::string_view usuario, std::string_view empresa,
                             std::string_view payload) {
  if (!fSocket.is_open()) throw EGateway("Não conectado");
  const std::string req = MontarRequisicao(codigo, usuario, empresa, payload);
  Esperar([&](auto fim) { asio::async_write(fSocket, asio::buffer(req), fim); }, "Enviar");
}

std::string TClienteGateway::LerResposta(int digitos) {
  if (!fSocket.is_open()) throw EGateway("Não conectado");
  std::string prefixo(static_cast<size_t>(digitos), '\0');
  Esperar([&](auto fim) { asio::async_read(fSocket, asio::buffer(prefixo), fim); }, "Ler Tamanho");
  size_t tamanho = 0;
  for (char c : prefixo) {
    if (c < '0' || c > '9') throw EGateway(fmt::format("Tamanho da resposta inválido [{}]", prefixo));
    tamanho = tamanho * 10 + static_cast<size_t>(c - '0');
  }
  std::string texto(tamanho, '\0');
  if (tamanho > 0) Esperar([&](auto fim) { asio::async_read(fSocket, asio::buffer(texto), fim); }, "Ler Resposta");
  return plataforma::Cp1252ParaUtf8(texto);
}

void TClienteGateway::Fechar() noexcept {
  asio::error_code ec;
  if (fSocket.is_open()) {
    fSocket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    fSocket.close(ec);
  }
}

std::string TClienteGateway::Requisitar(std::string_view codigo, std::string_view usuario, std::string_view empresa,
                                        std::string_view payload, int digitos) {
  Conectar();
  Enviar(codigo, usuario, empresa, payload);
  std::string r = LerResposta(digitos);
  Fechar();
  return r;
}

}  // namespace dbclient
