#include "plataforma/stomp/cliente_stomp.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <asio.hpp>
#include <fmt/format.h>

namespace plataforma::stomp {

using asio::ip::tcp;
using Relogio = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {
constexpr std::size_t kLeitura = 64 * 1024;  // bytes asked of the kernel per read
constexpr milliseconds kEsperaDesconexao{2000};
// How ActiveMQ's STOMP layer words the refusal of an ACK it cannot match (a ProtocolException it
// does not treat as fatal: the connection stays open).
constexpr std::string_view kAckRecusado = "Unexpected ACK received for message-id [";

long long Ms(milliseconds d) { return static_cast<long long>(d.count()); }
}  // namespace

// Asio resolves and connects (run_for with a deadline, then cancel). Afterwards the socket is
// non-blocking: reads and writes are tried first and poll() waits for readiness up to the
// deadline, so a frame already in the kernel's buffer costs one system call and nothing waits
// past its limit.
struct ClienteStomp::Impl {
  asio::io_context io{1};
  tcp::socket socket{io};
  DecodificadorQuadros entrada;
  std::string saida;                        // the frame being written, reused
  std::string transacao;                    // the open transaction's id (empty: none)
  std::string saidaTransacao;               // its frames, written at its COMMIT
  std::deque<Quadro> guardados;             // frames that came while waiting for a receipt
  std::unordered_set<std::string> recibos;  // receipts that came before anyone waited for them
  std::vector<std::string> recusadas;       // message-ids of refused ACKs, not yet reported
  // On a durable subscriber's connection (one with a client-id, or a client-individual
  // subscription): the message-ids delivered on this connection and not
  // acknowledged yet. Only these are acknowledged (see Confirmar); the others are kept here for
  // ConfirmacoesIgnoradas.
  bool individual = false;
  std::unordered_set<std::string> aConfirmar;
  std::vector<std::string> ignoradas;
  // Frames the broker refused with an ERROR naming their receipt, before anyone waited for that
  // receipt: receipt -> the broker's message.
  std::unordered_map<std::string, std::string> recibosRecusados;
  bool conectado = false;
  std::string destinoConexao;  // "host:port", for error texts
  milliseconds tempoEscrita{10000};
  unsigned long long proximoRecibo = 0;

  void Fechar() noexcept {
    conectado = false;
    asio::error_code ec;
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
    entrada.Limpar();
    transacao.clear();
    saidaTransacao.clear();
    guardados.clear();
    recibos.clear();
    recusadas.clear();
    recibosRecusados.clear();
    individual = false;
    aConfirmar.clear();
    ignoradas.clear();
  }

  [[noreturn]] void FalharConexao(const std::string& texto) {
    Fechar();
    throw EStompConexao(texto);
  }

  // Runs the io_context until `pronto` or the deadline; on the deadline cancels what is pending
  // (`cancelar`) and lets the cancelled handlers finish. Returns whether `pronto` was reached.
  template <class Cancelar>
  bool Rodar(const bool& pronto, Relogio::time_point limite, Cancelar cancelar) {
    io.restart();
    const auto agora = Relogio::now();
    if (limite > agora) io.run_for(limite - agora);
    if (!pronto) {
      cancelar();
      io.restart();
      io.run();
    }
    return pronto;
  }

  // Waits until the socket can be read or written; false at the deadline. A plain poll() on
  // the descriptor: one system call per wait, where an Asio wait costs a re-arm and a timer.
  bool Aguardar(short eventos, Relogio::time_point limite) {
    for (;;) {
      const auto resta = std::chrono::ceil<milliseconds>(limite - Relogio::now());
      if (resta.count() <= 0) return false;
      pollfd p{socket.native_handle(), eventos, 0};
      const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(resta.count(), 1 << 30)));
      if (r > 0) return true;  // ready, or an error the next read or write reports
      if (r < 0 && errno != EINTR) return true;
    }
  }

  void Escrever(std::string_view dados) {
    const auto limite = Relogio::now() + tempoEscrita;
    while (!dados.empty()) {
      asio::error_code ec;
      const std::size_t n = socket.write_some(asio::buffer(dados.data(), dados.size()), ec);
      if (!ec) {
        dados.remove_prefix(n);
      } else if (ec == asio::error::would_block || ec == asio::error::try_again) {
        if (!Aguardar(POLLOUT, limite))
          FalharConexao(fmt::format("STOMP write to {} timed out after {} ms; connection closed", destinoConexao,
                                    Ms(tempoEscrita)));
      } else {
        FalharConexao(fmt::format("STOMP write to {} failed: {}; connection closed", destinoConexao, ec.message()));
      }
    }
  }

  // The next frame of any kind, or nothing at the deadline (a partial frame stays buffered).
  std::optional<Quadro> LerQuadro(Relogio::time_point limite) {
    for (;;) {
      try {
        if (auto q = entrada.Proximo()) return q;
      } catch (const EStompProtocolo&) {
        Fechar();
        throw;
      }
      auto espaco = entrada.Reservar(kLeitura);
      asio::error_code ec;
      const std::size_t n = socket.read_some(asio::buffer(espaco.data(), espaco.size()), ec);
      if (!ec) {
        entrada.Confirmar(n);
      } else if (ec == asio::error::would_block || ec == asio::error::try_again) {
        if (!Aguardar(POLLIN, limite)) return std::nullopt;
      } else if (ec == asio::error::eof) {
        FalharConexao(fmt::format("STOMP connection to {} closed by the broker", destinoConexao));
      } else {
        FalharConexao(fmt::format("STOMP read from {} failed: {}; connection closed", destinoConexao, ec.message()));
      }
    }
  }

  [[noreturn]] void FalharErroBroker(const Quadro& q, std::string_view quando) {
    std::string mensagem = q.Cabecalho("message");
    if (mensagem.empty()) mensagem = q.Corpo;
    Fechar();
    throw EStompRecusado(fmt::format("ActiveMQ at {} answered ERROR{}: {}", destinoConexao, quando, mensagem),
                         mensagem);
  }

  // A message handed to the caller: on a client-individual subscription it may be acknowledged
  // once. A message the broker delivers again on the same connection before its ACK stays one
  // entry, as it does in the broker.
  void Entregue(const Quadro& q) {
    if (!individual || q.Comando != "MESSAGE") return;
    if (const std::string* id = q.Procurar("message-id")) aConfirmar.insert(*id);
  }

  // ActiveMQ writes its refusal of an ACK from another thread than its deliveries, and under load
  // the fragments of that ERROR frame (headers, stack trace) land inside a MESSAGE being written:
  // the MESSAGE then ends at the ERROR's NUL with the refusal in its body, and what follows is
  // out of frame. Such a frame is never handed on (its work would fail on a damaged body and the
  // message would be acknowledged without having been done): the connection is closed, and the
  // broker delivers again whatever it had not seen acknowledged.
  void RecusarDanificado(const Quadro& q) {
    // After CONNECTED the broker sends MESSAGE, RECEIPT and ERROR only: any other command is a
    // fragment of a frame read out of place.
    if (q.Comando != "MESSAGE") {
      Fechar();
      throw EStompProtocolo(
          fmt::format("STOMP frame from {} with an unknown command: the stream is damaged; "
                      "connection closed",
                      destinoConexao));
    }
    if (!individual) return;
    bool danificado = q.Corpo.find(kAckRecusado) != std::string::npos;
    for (const auto& [nome, valor] : q.cabecalhos)
      if (danificado)
        break;
      else
        danificado = valor.find(kAckRecusado) != std::string::npos;
    if (!danificado) return;
    Fechar();
    throw EStompProtocolo(
        fmt::format("STOMP {} frame from {} holds a fragment of the broker's refusal of an ACK: the stream is damaged; "
                    "connection closed",
                    q.Comando, destinoConexao));
  }

  void ExigirConexao(std::string_view operacao) {
    if (!conectado)
      throw EStompConexao(
          fmt::format("STOMP {}: not connected{}", operacao, destinoConexao.empty() ? "" : " to " + destinoConexao));
  }

  // Deals with one frame that came while waiting: true when it is the receipt awaited.
  bool Tratar(Quadro&& q, const std::string* recibo) {
    if (q.Comando == "RECEIPT") {
      std::string id = q.Cabecalho("receipt-id");
      if (recibo && id == *recibo) return true;
      recibos.insert(std::move(id));
    } else if (q.Comando == "ERROR") {
      const std::string mensagem = q.Cabecalho("message");
      if (mensagem.starts_with(kAckRecusado) && mensagem.ends_with(']')) {
        recusadas.push_back(mensagem.substr(kAckRecusado.size(), mensagem.size() - kAckRecusado.size() - 1));
        return false;
      }
      // The answer to a frame that asked for a receipt: that frame alone was refused (a SEND to
      // a destination the user may not write), and ActiveMQ goes on with the connection.
      if (std::string id = q.Cabecalho("receipt-id"); !id.empty()) {
        std::string texto = mensagem.empty() ? q.Corpo : mensagem;
        if (recibo && id == *recibo) FalharRecibo(id, std::move(texto));
        recibosRecusados.insert_or_assign(std::move(id), std::move(texto));
        return false;
      }
      FalharErroBroker(q, "");
    } else {
      guardados.push_back(std::move(q));
    }
    return false;
  }

  [[noreturn]] void FalharRecibo(const std::string& recibo, std::string mensagem) {
    throw EStompEnvioRecusado(
        fmt::format("ActiveMQ at {} refused the frame of receipt {}: {}", destinoConexao, recibo, mensagem), mensagem,
        recibo);
  }

  bool AguardarRecibo(const std::string& recibo, Relogio::time_point limite) {
    if (recibos.erase(recibo)) return true;
    if (auto it = recibosRecusados.find(recibo); it != recibosRecusados.end()) {
      std::string mensagem = std::move(it->second);
      recibosRecusados.erase(it);
      FalharRecibo(recibo, std::move(mensagem));
    }
    while (auto q = LerQuadro(limite))
      if (Tratar(std::move(*q), &recibo)) return true;
    return false;
  }
};

ClienteStomp::ClienteStomp() : p_(std::make_unique<Impl>()) {}

ClienteStomp::~ClienteStomp() { Desconectar(); }

bool ClienteStomp::EstaConectado() const noexcept { return p_->conectado; }

void ClienteStomp::DefinirEsperaEscrita(milliseconds espera) noexcept {
  if (espera.count() > 0) p_->tempoEscrita = espera;
}

std::string ClienteStomp::NovoRecibo() { return fmt::format("norvale-{}", ++p_->proximoRecibo); }

void ClienteStomp::Conectar(const std::string& host, int porta, const std::string& login, const std::string& passcode,
                            milliseconds tempoLimite, const std::string& clientId) {
  Desconectar();
  auto& i = *p_;
  i.destinoConexao = fmt::format("{}:{}", host, porta);
  if (porta <= 0 || porta > 65535)
    throw EStompConexao(fmt::format("STOMP connection to {}: invalid port", i.destinoConexao));

  // The frame is built first: a refused login or passcode sends nothing.
  std::string connect = "CONNECT\n";
  AcrescentarCabecalho(connect, "login", login);
  AcrescentarCabecalho(connect, "passcode", passcode);
  if (!clientId.empty()) AcrescentarCabecalho(connect, "client-id", clientId);
  FecharQuadro(connect, {});

  const auto limite = Relogio::now() + tempoLimite;
  const auto semTempo = [&](std::string_view etapa) {
    i.FalharConexao(
        fmt::format("STOMP connection to {}: {} not done within {} ms", i.destinoConexao, etapa, Ms(tempoLimite)));
  };

  tcp::resolver resolvedor(i.io);
  tcp::resolver::results_type enderecos;
  asio::error_code erro;
  bool pronto = false;
  resolvedor.async_resolve(host, std::to_string(porta), [&](const asio::error_code& e, tcp::resolver::results_type r) {
    pronto = true;
    erro = e;
    enderecos = std::move(r);
  });
  if (!i.Rodar(pronto, limite, [&] { resolvedor.cancel(); })) semTempo("name resolution");
  if (erro)
    i.FalharConexao(fmt::format("STOMP connection to {}: cannot resolve host: {}", i.destinoConexao, erro.message()));

  pronto = false;
  asio::async_connect(i.socket, enderecos, [&](const asio::error_code& e, const tcp::endpoint&) {
    pronto = true;
    erro = e;
  });
  if (!i.Rodar(pronto, limite, [&] {
        asio::error_code ec;
        i.socket.close(ec);
      }))
    semTempo("TCP connection");
  if (erro) i.FalharConexao(fmt::format("STOMP connection to {} failed: {}", i.destinoConexao, erro.message()));

  i.socket.set_option(tcp::no_delay(true), erro);  // small frames must not wait for Nagle
  // A peer that stops answering at the TCP level (a machine gone, a cable cut) ends the
  // connection within about 30 s even while nothing is sent or the broker holds its window shut,
  // so that waits that tolerate a throttling broker still notice a dead one.
  {
    const int fd = i.socket.native_handle();
    const int um = 1, ocioso = 10, intervalo = 5, sondas = 3;
    const unsigned int limiteUsuario = 30000;
    (void)::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &um, sizeof um);
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &ocioso, sizeof ocioso);
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalo, sizeof intervalo);
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &sondas, sizeof sondas);
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &limiteUsuario, sizeof limiteUsuario);
  }
  i.socket.non_blocking(true, erro);
  if (erro)
    i.FalharConexao(fmt::format("STOMP connection to {}: socket set-up failed: {}", i.destinoConexao, erro.message()));
  i.tempoEscrita = tempoLimite;
  i.conectado = true;
  i.individual = !clientId.empty();  // a durable subscriber's connection

  i.Escrever(connect);
  for (;;) {
    auto q = i.LerQuadro(limite);
    if (!q) semTempo("CONNECTED answer");
    if (q->Comando == "CONNECTED") return;
    if (q->Comando == "ERROR") i.FalharErroBroker(*q, " to CONNECT");
    i.FalharConexao(
        fmt::format("STOMP connection to {}: unexpected {} frame instead of CONNECTED", i.destinoConexao, q->Comando));
  }
}

void ClienteStomp::Inscrever(const std::string& destino, milliseconds aguardarRecibo, const std::string& id) {
  auto& i = *p_;
  i.ExigirConexao("SUBSCRIBE");
  std::string& f = i.saida;
  f.assign("SUBSCRIBE\n");
  AcrescentarCabecalho(f, "destination", destino);
  AcrescentarCabecalho(f, "ack", "auto");
  if (!id.empty()) AcrescentarCabecalho(f, "id", id);
  std::string recibo;
  if (aguardarRecibo.count() > 0) {
    recibo = NovoRecibo();
    AcrescentarCabecalho(f, "receipt", recibo);
  }
  FecharQuadro(f, {});
  i.Escrever(f);
  if (!recibo.empty() && !i.AguardarRecibo(recibo, Relogio::now() + aguardarRecibo))
    throw EStompConexao(fmt::format("STOMP subscription to {} on {} not confirmed within {} ms", destino,
                                    i.destinoConexao, Ms(aguardarRecibo)));
}

void ClienteStomp::InscreverDuravel(const std::string& destino, const std::string& nome, int prefetch,
                                    milliseconds aguardarRecibo) {
  auto& i = *p_;
  i.ExigirConexao("SUBSCRIBE");
  std::string& f = i.saida;
  f.assign("SUBSCRIBE\n");
  AcrescentarCabecalho(f, "destination", destino);
  AcrescentarCabecalho(f, "ack", "client-individual");
  i.individual = true;
  AcrescentarCabecalho(f, "activemq.subscriptionName", nome);
  if (prefetch > 0) AcrescentarCabecalho(f, "activemq.prefetchSize", std::to_string(prefetch));
  std::string recibo;
  if (aguardarRecibo.count() > 0) {
    recibo = NovoRecibo();
    AcrescentarCabecalho(f, "receipt", recibo);
  }
  FecharQuadro(f, {});
  i.Escrever(f);
  if (!recibo.empty() && !i.AguardarRecibo(recibo, Relogio::now() + aguardarRecibo))
    throw EStompConexao(fmt::format("STOMP durable subscription to {} on {} not confirmed within {} ms", destino,
                                    i.destinoConexao, Ms(aguardarRecibo)));
}

void ClienteStomp::Confirmar(const std::string& messageId) { Confirmar(std::span(&messageId, 1)); }

void ClienteStomp::Confirmar(std::span<const std::string> messageIds) {
  if (messageIds.empty()) return;
  auto& i = *p_;
  i.ExigirConexao("ACK");
  std::string& f = i.saida;
  f.clear();
  std::string quadro;
  for (const auto& id : messageIds) {
    // ActiveMQ refuses an ACK of a message it does not hold for this connection with an ERROR
    // frame written from another thread than its deliveries, and that frame can land inside a
    // MESSAGE being written (between its body and its closing NUL): the body arrives damaged and
    // the stream loses its frames. So an ACK the broker would refuse is never sent.
    if (i.individual && i.aConfirmar.erase(id) == 0) {
      i.ignoradas.push_back(id);
      continue;
    }
    quadro.assign("ACK\n");
    AcrescentarCabecalho(quadro, "message-id", id);
    FecharQuadro(quadro, {});
    f.append(quadro);
  }
  if (!f.empty()) i.Escrever(f);
}

std::vector<std::string> ClienteStomp::ConfirmacoesRecusadas() { return std::exchange(p_->recusadas, {}); }

std::vector<std::string> ClienteStomp::ConfirmacoesIgnoradas() { return std::exchange(p_->ignoradas, {}); }

void ClienteStomp::Enviar(const std::string& destino, const Cabecalhos& cabecalhos, std::string_view corpo,
                          const std::string& recibo) {
  auto& i = *p_;
  i.ExigirConexao("SEND");
  for (const auto& [nome, valor] : cabecalhos)
    if (nome == "destination" || nome == "receipt" || nome == "content-length" || nome == "transaction")
      throw EStompCabecalhoInvalido(fmt::format("STOMP header \"{}\" refused: the client writes it itself", nome));
  // In a transaction the frame joins the group written at its COMMIT.
  const bool agrupado = !i.transacao.empty();
  std::string& f = agrupado ? i.saidaTransacao : i.saida;
  const size_t inicio = agrupado ? f.size() : 0;
  if (!agrupado) f.clear();
  f.reserve(f.size() + corpo.size() + 256);
  try {
    f.append("SEND\n");
    AcrescentarCabecalho(f, "destination", destino);
    for (const auto& [nome, valor] : cabecalhos) AcrescentarCabecalho(f, nome, valor);
    if (agrupado) AcrescentarCabecalho(f, "transaction", i.transacao);
    if (!recibo.empty()) AcrescentarCabecalho(f, "receipt", recibo);
    FecharQuadro(f, corpo);
  } catch (...) {
    f.resize(inicio);  // a refused header leaves the group as it was
    throw;
  }
  if (!agrupado) i.Escrever(f);
}

void ClienteStomp::IniciarTransacao(const std::string& id) {
  auto& i = *p_;
  i.ExigirConexao("BEGIN");
  if (!i.transacao.empty())
    throw EStompErro(fmt::format("STOMP BEGIN {}: transaction {} is still open", id, i.transacao));
  std::string& f = i.saidaTransacao;
  f.assign("BEGIN\n");
  AcrescentarCabecalho(f, "transaction", id);
  FecharQuadro(f, {});
  i.transacao = id;
}

void ClienteStomp::ConfirmarTransacao(const std::string& recibo) {
  auto& i = *p_;
  i.ExigirConexao("COMMIT");
  if (i.transacao.empty()) throw EStompErro("STOMP COMMIT: no transaction is open");
  std::string& f = i.saidaTransacao;
  f.append("COMMIT\n");
  AcrescentarCabecalho(f, "transaction", i.transacao);
  AcrescentarCabecalho(f, "receipt", recibo);
  FecharQuadro(f, {});
  i.transacao.clear();
  // Written from a buffer of its own (a failed write closes the connection, which clears the
  // group's); kept for the next group when the write went through.
  std::string grupo;
  grupo.swap(f);
  i.Escrever(grupo);
  grupo.clear();
  f.swap(grupo);
}

bool ClienteStomp::EmTransacao() const noexcept { return !p_->transacao.empty(); }

std::optional<Quadro> ClienteStomp::Receber(milliseconds espera) {
  auto& i = *p_;
  if (!i.guardados.empty()) {
    Quadro q = std::move(i.guardados.front());
    i.guardados.pop_front();
    i.RecusarDanificado(q);
    i.Entregue(q);
    return q;
  }
  i.ExigirConexao("receive");
  const auto limite = Relogio::now() + espera;
  while (auto q = i.LerQuadro(limite)) {
    if (q->Comando == "RECEIPT" || q->Comando == "ERROR") {
      i.Tratar(std::move(*q), nullptr);
      continue;
    }
    i.RecusarDanificado(*q);
    i.Entregue(*q);
    return q;
  }
  return std::nullopt;
}

bool ClienteStomp::AguardarRecibo(const std::string& recibo, milliseconds espera) {
  auto& i = *p_;
  if (i.recibos.erase(recibo)) return true;
  i.ExigirConexao("receipt wait");
  return i.AguardarRecibo(recibo, Relogio::now() + espera);
}

void ClienteStomp::Desconectar() noexcept {
  auto& i = *p_;
  if (!i.conectado) {
    i.Fechar();
    return;
  }
  try {
    // Wait for the broker to acknowledge DISCONNECT: closing a socket with unread bytes sends
    // a reset, which can make the broker drop frames it has not handled yet.
    const std::string recibo = NovoRecibo();
    std::string& f = i.saida;
    f.assign("DISCONNECT\n");
    AcrescentarCabecalho(f, "receipt", recibo);
    FecharQuadro(f, {});
    i.tempoEscrita = std::min(i.tempoEscrita, kEsperaDesconexao);
    i.Escrever(f);
    (void)i.AguardarRecibo(recibo, Relogio::now() + kEsperaDesconexao);
  } catch (...) {
    // Disconnecting cannot fail: the socket is closed below whatever happened.
  }
  i.Fechar();
}

bool SondarBroker(const std::string& host, int porta, milliseconds tempoLimite) {
  if (porta <= 0 || porta > 65535) return false;
  asio::io_context io{1};
  tcp::resolver resolvedor(io);
  tcp::socket socket(io);
  bool aberta = false;
  resolvedor.async_resolve(
      host, std::to_string(porta), [&](const asio::error_code& e, const tcp::resolver::results_type& enderecos) {
        if (e) return;
        asio::async_connect(socket, enderecos, [&](const asio::error_code& ec, const tcp::endpoint&) { aberta = !ec; });
      });
  io.run_for(tempoLimite);
  // Whatever did not finish in time is cancelled with the context; the socket closes here.
  asio::error_code ec;
  socket.close(ec);
  return aberta;
}

}  // namespace plataforma::stomp
