#pragma once
// ClienteStomp: one STOMP 1.0 connection to ActiveMQ (connect with login and passcode,
// subscribe with ack auto, send with named headers, receive with a wait limit, receipts,
// disconnect). The frame rules are in quadro.h.
//
// Threads: a client is used by one thread at a time; it has no locks. A program keeps one
// client for writing and another for reading, each owned by its own thread. Sending on a
// client while another thread sits in Receber on it is not supported.
//
// Time-outs: Conectar's limit bounds name resolution, the TCP connection and the wait for
// CONNECTED together, and is then the limit of every write (a frame not written by then closes
// the connection). Receber and AguardarRecibo wait at most the time given to them and leave
// the connection as it was when nothing came.
//
// Failures: every error is an EStompErro (excecoes_stomp.h). An ERROR frame from the broker, a
// closed or broken socket, a write time-out or garbage on the wire close the connection:
// EstaConectado() is false afterwards and the caller connects again. A refused header leaves
// the connection as it was and nothing is sent. Two kinds of ERROR are not a failure of the
// connection, since the broker goes on after them: ActiveMQ's refusal of an ACK (see
// ConfirmacoesRecusadas) and an ERROR naming the receipt of the one frame it refused (see
// AguardarRecibo).
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/stomp/excecoes_stomp.h"
#include "plataforma/stomp/quadro.h"

namespace plataforma::stomp {

class ClienteStomp {
public:
  ClienteStomp();
  ~ClienteStomp();  // disconnects
  ClienteStomp(const ClienteStomp&) = delete;
  ClienteStomp& operator=(const ClienteStomp&) = delete;

  // Opens the connection: CONNECT with login and passcode (both may be empty) and, when given,
  // the client-id a durable subscription is kept under,
  // then waits for CONNECTED. An ERROR answer raises EStompRecusado with the broker's
  // `message` text; an unreachable broker or silence raises EStompConexao within the limit.
  // A client that was connected is disconnected first. The passcode is never put in any text.
  void Conectar(const std::string& host, int porta, const std::string& login, const std::string& passcode,
                std::chrono::milliseconds tempoLimite = std::chrono::seconds(10), const std::string& clientId = {});
  bool EstaConectado() const noexcept;

  // How long a write may wait for the broker to read (default: the connection's tempoLimite).
  // ActiveMQ stops reading a producer's connection while a destination is over its memory
  // limit; a writer that expects that waits longer instead of dropping the connection. A broker
  // that is gone still fails the write early: the socket's keepalive and user time-out
  // (about 30 s) close a connection whose peer stopped answering at the TCP level.
  void DefinirEsperaEscrita(std::chrono::milliseconds espera) noexcept;

  // SUBSCRIBE with ack:auto (and `id` when given). With a positive aguardarRecibo, asks for a
  // RECEIPT and waits for it, so that the subscription is active when this returns (a topic
  // keeps nothing for a subscription the broker has not registered yet); raises EStompConexao
  // when it does not come in time.
  void Inscrever(const std::string& destino, std::chrono::milliseconds aguardarRecibo = std::chrono::milliseconds(0),
                 const std::string& id = {});

  // SUBSCRIBE to a topic as the durable subscription `nome` of this connection's client-id, with
  // ack:client-individual: the broker keeps what is published while the subscriber is away and
  // redelivers whatever was not acknowledged when the connection ends. `prefetch` bounds the
  // messages delivered and not yet acknowledged. The receipt is waited for as in Inscrever.
  // Individual, not cumulative (ack:client): ActiveMQ may write MESSAGE frames in another order
  // than it recorded their dispatch, and then a cumulative ACK either covers messages not yet
  // received and worked on, or is refused ("Unmatched acknowledge") and the connection dropped.
  void InscreverDuravel(const std::string& destino, const std::string& nome, int prefetch,
                        std::chrono::milliseconds aguardarRecibo);

  // ACK of received message-ids, each for that message alone (see InscreverDuravel); several
  // go out in one write. On a durable subscriber's connection (a client-id, or a durable
  // subscription) only the messages Receber delivered on this
  // connection and not acknowledged yet are acknowledged, each once: ActiveMQ answers any other
  // ACK with an ERROR frame that it may write into the middle of a MESSAGE being delivered,
  // damaging it and the frames after it. The others are not sent (see ConfirmacoesIgnoradas).
  void Confirmar(const std::string& messageId);
  void Confirmar(std::span<const std::string> messageIds);
  // The message-ids of ACKs the broker refused since the last call (each once). ActiveMQ answers
  // an ACK naming a message its subscription does not hold on this connection (acknowledged
  // already, or delivered on an earlier connection) with ERROR "Unexpected ACK received for
  // message-id [<id>]" and keeps the connection; so does the client, since closing it would
  // bring back every message not yet acknowledged and the same ACK could start it all again.
  // Nothing is lost by the refusal: a message the broker still keeps for the subscription comes
  // again on a later connection. Refusals are seen while Receber or AguardarRecibo read.
  std::vector<std::string> ConfirmacoesRecusadas();
  // The message-ids Confirmar did not send since the last call: acknowledged already on this
  // connection, or not delivered on it (a message of an earlier connection comes again).
  std::vector<std::string> ConfirmacoesIgnoradas();

  // SEND to `destino` with the headers in the given order and the body; one write call. With a
  // non-empty `recibo`, asks for a RECEIPT with that id (see AguardarRecibo). The names
  // destination, receipt and content-length belong to the client and are refused in
  // `cabecalhos`, as are CR, LF and NUL anywhere (EStompCabecalhoInvalido, nothing sent).
  void Enviar(const std::string& destino, const Cabecalhos& cabecalhos, std::string_view corpo,
              const std::string& recibo = {});

  // A group of SENDs the broker stores together: BEGIN of transaction `id`, then every Enviar
  // until ConfirmarTransacao carries "transaction:<id>" (a name the client writes, refused in
  // the headers given), and the broker keeps them until the COMMIT, writing them to its store
  // at once (one disk sync for the group instead of one per persistent message). Nothing is
  // written to the socket meanwhile: BEGIN, the SENDs and the COMMIT go out in one write.
  // Raises EStompErro when a transaction is open already.
  void IniciarTransacao(const std::string& id);
  // COMMIT of the open transaction with a RECEIPT asked as `recibo`, written with everything the
  // transaction gathered. The receipt confirms every SEND of the group; an ERROR naming it
  // (AguardarRecibo raises EStompEnvioRecusado) means none of them is safe. A connection lost
  // before the receipt leaves the group to the broker's rollback.
  void ConfirmarTransacao(const std::string& recibo);
  bool EmTransacao() const noexcept;

  // The next frame the broker delivers (MESSAGE, normally), waiting at most `espera`; nothing
  // when none came. RECEIPT frames are recorded for AguardarRecibo and not returned; an ERROR
  // frame raises EStompRecusado with its message.
  std::optional<Quadro> Receber(std::chrono::milliseconds espera);

  // Waits until the RECEIPT for `recibo` has come (true) or `espera` has passed (false). The
  // broker handles a connection's frames in order, so the receipt of the last frame of a batch
  // confirms the whole batch. Frames delivered meanwhile are kept for Receber. When the broker
  // refused the frame that asked for `recibo` (an ERROR carrying that receipt-id), raises
  // EStompEnvioRecusado and the connection stays usable. ActiveMQ answers the refusal of a frame
  // that asked for no receipt with an ERROR of its own that may come after later receipts: only
  // a frame with its own receipt tells which one was refused.
  [[nodiscard]] bool AguardarRecibo(const std::string& recibo, std::chrono::milliseconds espera);

  // A receipt id not used before on this client.
  std::string NovoRecibo();

  // DISCONNECT, waiting briefly for the broker to acknowledge it so that frames already written
  // are not lost when the socket closes; then closes. Never raises; harmless when not connected.
  void Desconectar() noexcept;

private:
  struct Impl;
  std::unique_ptr<Impl> p_;
};

// Whether something accepts TCP connections at host:port, answered within tempoLimite (name
// resolution and connection together). The connection is closed at once and no frame is sent:
// a cheap way to wait for a broker that is down, where each CONNECT attempt would cost a
// client, a thread and log lines on both sides. An open port is no proof that the broker takes
// a login; the real connection still has to succeed.
bool SondarBroker(const std::string& host, int porta, std::chrono::milliseconds tempoLimite);

}  // namespace plataforma::stomp
