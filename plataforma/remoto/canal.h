#pragma once
// Client side of the remote-call channel: one TCP connection to the server carrying any number
// of concurrent calls and the events the server pushes; reconnects on its own after a loss.
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/contrato_base/contrato.h"
#include "plataforma/remoto/quadro.h"
#include "plataforma/remoto/tls.h"

namespace remoto {

struct ConfigCanal {
  std::string Host = "127.0.0.1";
  uint16_t Porta = 0;
  std::chrono::milliseconds TempoLimite{60000};  // wait for one answer
  std::chrono::milliseconds TempoConexao{5000};  // wait for the connection
  bool ReconexaoAutomatica = true;
  std::chrono::milliseconds IntervaloReconexao{1000};
  // Largest frame taken from the server (answers and events; bytes after the prefix). A larger
  // answer fails its call with TextoRespostaAcimaDoLimite and its bytes are read and dropped as
  // they come, never held; a larger event is dropped. The connection carries on either way.
  uint32_t TamanhoMaximoQuadro = 256u << 20;
  // What the server's certificate is checked against, over TLS; none: plain TCP. A server that
  // fails the check is refused: the connection fails with the reason, nothing is sent.
  std::optional<TlsCliente> Tls;
};

// What a call answers: the values after "Result" has been located, read in declared order.
class Resposta {
public:
  explicit Resposta(std::string valores) : Resposta(std::move(valores), 0) {}
  // The values begin at `inicio` of `dados`: the frame's body kept as it arrived, so a large
  // answer is read where the network thread put it, and a large text or binary at its end is
  // handed over in that very buffer (see LeitorValores).
  Resposta(std::string dados, size_t inicio) : fDados(std::move(dados)), fInicio(inicio), fLeitor(Valores(), &fDados) {}
  Resposta(Resposta&& o) noexcept : fDados(std::move(o.fDados)), fInicio(o.fInicio), fLeitor(Valores(), &fDados) {}
  LeitorValores& Leitor() { return fLeitor; }

private:
  std::string_view Valores() const { return std::string_view(fDados).substr(fInicio); }
  std::string fDados;
  size_t fInicio;
  LeitorValores fLeitor;
};

// One asynchronous call under way, as its caller holds it: the answer to come and the moment
// after which it is no longer waited for. Each call has its own, so two calls of the same
// operation never meet, whatever threads start and collect them.
class ChamadaAssincrona {
public:
  ChamadaAssincrona() = default;
  const std::string& Operacao() const { return fOperacao; }
  // Started and not collected yet.
  bool Valida() const { return fFuturo.valid(); }
  // The answer (or its error) is there: collecting it will not wait.
  bool Pronta() const { return Valida() && fFuturo.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  std::chrono::steady_clock::time_point Prazo() const { return fPrazo; }

private:
  friend class Canal;
  std::string fOperacao, fDescricao;
  uint32_t fId = 0;
  std::future<Resposta> fFuturo;
  std::chrono::steady_clock::time_point fPrazo{};
};

// Raises an error the server carried back; a class registered here keeps its class.
using LancadorExcecao = contrato::LancadorExcecao;
void RegistrarExcecao(const std::string& classe, LancadorExcecao lancar);
[[noreturn]] void LancarErroRemoto(const std::string& classe, const std::string& mensagem);

class Canal {
public:
  explicit Canal(ConfigCanal config);
  ~Canal();
  Canal(const Canal&) = delete;
  Canal& operator=(const Canal&) = delete;

  // The client id that names this client's session on the server: a random GUID drawn at
  // creation, kept across reconnections.
  const std::string& ClientId() const;
  void DefinirClientId(std::string id);

  // One call: sends the request and waits for its answer (TempoLimite). Raises the server's
  // error, ERONetworkError for the transport and EROSessionNotFound for a missing session.
  Resposta Chamar(const std::string& biblioteca, const std::string& interface, const std::string& operacao,
                  EscritorValores& valores);
  // The same, answered later: the future holds the answer or the error.
  std::future<Resposta> ChamarAssincrono(const std::string& biblioteca, const std::string& interface,
                                         const std::string& operacao, EscritorValores& valores);
  // An asynchronous call with its own time-out, counted from now (zero: TempoLimite); long
  // reports run for minutes where an ordinary call is given one.
  ChamadaAssincrona Iniciar(const std::string& biblioteca, const std::string& interface, const std::string& operacao,
                            EscritorValores& valores, std::chrono::milliseconds tempoLimite = {});
  // Waits for the answer of `c` until its deadline and hands it over (once: the call is
  // collected). Past the deadline the call is given up (a late answer is dropped) and
  // ERONetworkError raised; the server's error is raised as Chamar raises it.
  Resposta Aguardar(ChamadaAssincrona& c);
  // Tells the server which sinks this session wants events of (an empty list: none).
  void RegistrarEventos(const std::vector<std::string>& sinks);
  // Called on the channel's event thread with every event frame (see README.md for a GUI client).
  // Replacing the handler (or clearing it) waits for a call of the old one under way to end.
  void AoEvento(std::function<void(const Quadro&)> f);

  bool Conectado() const;
  // Connects now (normally the first call does); ERONetworkError when it cannot.
  void Conectar();
  // Closes the connection; pending calls fail. With automatic reconnection the next call reconnects.
  void Desconectar();
  const ConfigCanal& Config() const;
  // Where the next connection goes (a connection up now stays where it is), and how long it
  // waits to connect: a client that asks a name service for its server changes them between
  // connections.
  void DefinirEndereco(const std::string& host, uint16_t porta);
  void DefinirTempoConexao(std::chrono::milliseconds tempo);
  // Called with true when a connection is up and with false when an up connection is lost or
  // closed, on the channel's network thread; it must only hand the news on (never call the
  // channel back). Replacing or clearing it waits for a call of the old one under way.
  void AoMudarConexao(std::function<void(bool conectado)> f);

  struct Impl;

private:
  std::shared_ptr<Impl> fImpl;
};

}  // namespace remoto
