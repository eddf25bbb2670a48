#pragma once
// The remote-call server: a TCP listener on Asio, a bounded pool of workers that run the
// invokers, sessions checked before every invoker, and the event repository.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "plataforma/remoto/quadro.h"
#include "plataforma/remoto/sessao.h"
#include "plataforma/remoto/tls.h"

namespace remoto {

// How an operation treats sessions.
enum class PoliticaSessao : uint8_t {
  Exige,      // a live session of the caller's client id must exist
  Abre,       // makes the caller's session when there is none (login)
  SemSessao,  // runs without a session; refused unless the server allows such operations
};

class Servidor;

// One call on the server, as the invoker sees it.
class Chamada {
public:
  Chamada(const Quadro& q, std::shared_ptr<Sessao> s, Servidor& servidor, std::string endereco = {})
      : fQuadro(q), fSessao(std::move(s)), fServidor(servidor), fLeitor(q.Valores), fEndereco(std::move(endereco)) {}
  const std::string& Biblioteca() const { return fQuadro.Biblioteca; }
  const std::string& Interface() const { return fQuadro.Interface; }
  const std::string& Operacao() const { return fQuadro.Nome; }
  const std::string& ClientId() const { return fQuadro.ClientId; }
  // The caller's session (none for a session-less operation called without one) and the server
  // that runs the call: a service implementation gets them from its factory (see the invokers).
  Sessao* SessaoAtual() const { return fSessao.get(); }
  const std::shared_ptr<Sessao>& SessaoCompartilhada() const { return fSessao; }
  Servidor& ServidorAtual() const { return fServidor; }
  // The caller's network address (IP, no port; empty when unknown).
  const std::string& Endereco() const { return fEndereco; }
  LeitorValores& Leitor() { return fLeitor; }
  // Starts the answer: its name is the operation's name followed by "Response".
  EscritorValores& Resposta(std::string nome) {
    fNomeResposta = std::move(nome);
    return fResposta;
  }
  const std::string& NomeResposta() const { return fNomeResposta; }
  std::string& ValoresResposta() { return fResposta.Dados(); }
  EscritorValores& EscritorResposta() { return fResposta; }

private:
  const Quadro& fQuadro;
  std::shared_ptr<Sessao> fSessao;
  Servidor& fServidor;
  LeitorValores fLeitor;
  EscritorValores fResposta;
  std::string fNomeResposta;
  std::string fEndereco;
};

// A service as the server knows it: its name, its library, how each operation treats sessions
// (operations not listed take the service's default) and the invoker.
struct ServicoRegistrado {
  std::string Nome;
  std::string Biblioteca;
  std::string Ancestral;  // "DataAbstractService" or empty
  PoliticaSessao Padrao = PoliticaSessao::Exige;
  std::unordered_map<std::string, PoliticaSessao> Politicas;
  std::unordered_map<std::string, bool> Operacoes;  // the operations the invoker publishes
  std::function<void(Chamada&)> Invocar;
};

struct ConfigServidor {
  std::string Endereco = "127.0.0.1";
  uint16_t Porta = 0;  // 0: any free port (see Servidor::Porta)
  size_t Trabalhadores = 16;
  size_t FilaMaxima = 1024;  // calls waiting for a worker; beyond it: busy error
  // Largest frame a client may send (bytes after the prefix): a larger one closes its
  // connection before anything is allocated for it.
  uint32_t TamanhoMaximoQuadro = kTamanhoMaximoPadrao;
  // Largest answer sent back (bytes after the prefix). A larger one is not sent: the call fails
  // with an error carrying TextoRespostaAcimaDoLimite, a log line names it, and the session and
  // connection carry on.
  uint32_t TamanhoMaximoResposta = kTamanhoMaximoPadrao;
  size_t MaximoSaidaPorConexao = 256u << 20;  // bytes queued to a client that does not read
  // Idle time after which the layer drops a session; zero: never (an application server with its
  // own session rule turns it off and removes sessions itself).
  std::chrono::milliseconds TempoSessao{30 * 60 * 1000};
  // Called with every session that leaves the list, removed or expired (see GerenteSessoes).
  GerenteSessoes::AoRemoverSessao AoRemoverSessao;
  // Connections before login. A frame's buffer grows as its bytes arrive, never to the length a
  // client announces; these bound what a client that never logs in can hold (zero: no bound).
  // A connection counts as logged in once a call it carried ran for a session that
  // SessaoAutenticada holds (none: no connection ever does, so leave the bounds off).
  std::function<bool(const Sessao&)> SessaoAutenticada;
  // A connection not logged in this long after it opened is closed.
  std::chrono::milliseconds TempoLogin{0};
  // A connection that began a frame and sends no byte of it for this long is closed.
  std::chrono::milliseconds TempoQuadro{0};
  // Connections not logged in from one address; one more is closed as it opens.
  size_t MaximoSemLoginPorEndereco = 0;
  // Operations that the contract marks as session-less run only when this is on.
  bool PermitirSemSessao = false;
  std::function<void(std::string_view)> Log;  // log lines; none: standard error
  // An answer that could not be written as a message (EROMessageWriteException, from the
  // operation's writer or the frame): called on the worker with the message component's name
  // ("ROMessage") after the call has been answered with the error.
  std::function<void(std::string_view componente, const std::exception& erro)> AoErroEscritaMensagem;
  // The key and certificate the server speaks TLS with; none: plain TCP. Read at Iniciar, which
  // raises when they cannot be used.
  std::optional<TlsServidor> Tls;
  // A failed TLS handshake is logged at most once a minute per peer address; the next line after
  // that says how many failed meanwhile. The clock is the steady one unless a test gives its own.
  std::function<std::chrono::steady_clock::time_point()> Relogio;
};

class Servidor {
public:
  explicit Servidor(ConfigServidor config);
  ~Servidor();
  Servidor(const Servidor&) = delete;
  Servidor& operator=(const Servidor&) = delete;

  // Before Iniciar.
  void RegistrarServico(ServicoRegistrado s);
  // The operations an ancestor service brings (the remote tables' data-access operations).
  void RegistrarAncestral(std::string nome, std::unordered_map<std::string, bool> operacoes,
                          std::function<void(Chamada&)> invocar);
  // Extra check of a session before any invoker runs (for example: logged in). Throws to refuse.
  void DefinirVerificacaoSessao(std::function<void(Sessao&, const Chamada&)> f);

  void Iniciar();
  void Parar();
  uint16_t Porta() const;

  GerenteSessoes& Sessoes();
  RepositorioEventos& Eventos();
  const std::string& Biblioteca(const std::string& servico) const;
  size_t ConexoesAbertas() const;

  struct Impl;

private:
  std::unique_ptr<Impl> fImpl;
};

// Base of the generated event writers: builds the event message and hands it to the repository.
class EscritorEventos {
public:
  EscritorEventos(RepositorioEventos& r, std::string biblioteca, std::string sink)
      : fRepositorio(r), fBiblioteca(std::move(biblioteca)), fSink(std::move(sink)) {}
  bool ExcludeSender = false;
  bool ExcludeSessionList = false;
  std::vector<std::string> SessionList;

protected:
  void Armazenar(const std::string& remetente, std::string_view evento, EscritorValores& valores);

private:
  RepositorioEventos& fRepositorio;
  std::string fBiblioteca, fSink;
};

}  // namespace remoto
