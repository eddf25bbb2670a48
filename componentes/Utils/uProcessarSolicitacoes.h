#pragma once
// TProcessarSolicitacoes: the base of every program's request handler. The reader makes one per
// accepted message and runs it on the handler pool; the handler dispatches on the function
// name. A program derives its own handler and overrides ProcessarRespostaComando, passing any
// function it does not know to the base:
//
//   class TMeuTratador : public TProcessarSolicitacoes {
//   public:
//     using TProcessarSolicitacoes::TProcessarSolicitacoes;
//   protected:
//     void ProcessarRespostaComando() override {
//       if (FuncaoAtual("Ping")) Canal().SolicitarInformacao(Sender(), TopicoOrigem(), "Pong", std::string("ok"));
//       else TProcessarSolicitacoes::ProcessarRespostaComando();
//     }
//   };
//   config.ClasseProcessarLeitura = ClasseProcessarSolicitacoes<TMeuTratador>();
//
// The base accepts "InformarConfiguracoesGerais" only from the broker users named in the
// program's settings (TConfigServidoresStomp::UsuariosConfiguracao), as the broker itself names
// the sender of each frame; the Sender header proves nothing.
//
// Lifetime: the reader and the pool share each handler; a handler keeps the channel (queue and
// reply registry) alive for as long as it runs, so nothing it calls can disappear under it.
// Long loops in a handler should test Interrompido(): the reader asks a handler to stop when
// it is more than 7 whole seconds old.
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uConclusaoMensagem.h"
#include "componentes/Utils/uDMProcessarSolicitacoes.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"

class TCanalComunicacao;

// What the reader hands each new handler.
struct TParametrosProcessarSolicitacoes {
  std::string Sender;          // the Sender header
  std::string Identificador;   // the message ID the reader gave the frame
  std::string TopicoResposta;  // the TopicoResposta header
  std::string Funcao;          // the Funcao header
  std::string Mensagem;        // the body
  std::string UsuarioBroker;   // JMSXUserID: the broker user that sent the frame, set by the broker
  // The broker's message-id: the same on every delivery of the message, a redelivery included.
  std::string IdBroker;
  // The sender's lasting name of the message (the IdentificadorEnvio header; empty: none).
  std::string IdentificadorEnvio;
  TNorvaleLogger* Log = nullptr;  // the reader's logger (owned by the host, which outlives the manager)
  TOperacoesRegistro Registro;
  std::vector<std::string> UsuariosConfiguracao;
  std::shared_ptr<TCanalComunicacao> Canal;
  std::shared_ptr<TConclusaoMensagem> Conclusao;  // only on a durable subscription
};

class TProcessarSolicitacoes {
public:
  explicit TProcessarSolicitacoes(const TParametrosProcessarSolicitacoes& p);
  virtual ~TProcessarSolicitacoes();
  TProcessarSolicitacoes(const TProcessarSolicitacoes&) = delete;
  TProcessarSolicitacoes& operator=(const TProcessarSolicitacoes&) = delete;

  // The handler's work, run on a pool thread: dispatch, errors logged, never raises.
  void Execute();
  // The completion step, run on the host's main thread after Execute.
  virtual void AoTerminarThread();
  // Asks the handler to stop.
  void Finalizar() { fParar.request_stop(); }

  bool FuncaoAtual(std::string_view nome) const;

  const std::string& Identificador() const { return fIdentificador; }
  const std::string& Sender() const { return fSender; }
  const std::string& TopicoOrigem() const { return fTopicoOrigem; }
  const std::string& Funcao() const { return fFuncao; }
  const std::string& Mensagem() const { return fMensagem; }
  const std::string& UsuarioBroker() const { return fUsuarioBroker; }
  const std::string& IdBroker() const { return fIdBroker; }
  const std::string& IdentificadorEnvio() const { return fIdentificadorEnvio; }
  TNorvaleLogger* Log() const { return fLog; }
  bool Finalizado() const { return fTerminado.load(); }
  bool Interrompido() const { return fParar.stop_requested(); }
  std::stop_token TokenParada() const { return fParar.get_token(); }
  TDateTime DataHoraCriacao() const { return fDataHoraCriacao; }
  std::chrono::steady_clock::time_point Criacao() const { return fCriacao; }
  std::string ultimoStatus() const { return getUltimoLog(); }
  std::string getUltimoLog() const;
  // The message's completion token (null unless the subscription is durable). A handler that
  // leaves part of its work to another thread keeps a copy with that work until it is
  // committed; the handler's own copy is dropped as Execute returns.
  std::shared_ptr<TConclusaoMensagem> TokenConclusao() const { return fConclusao; }

protected:
  virtual void ProcessarRespostaComando();
  virtual void InformarConfiguracoesGerais();

  // The body as a JSON object; nothing when it does not parse (an empty body included); raises
  // EInvalidCast when it parses to something else than an object.
  std::optional<nlohmann::ordered_json> JSonToObject() const;
  // The same, but a body that is not a JSON object raises an error naming the problem.
  nlohmann::ordered_json CorpoJSon() const;
  void InformarLog(const std::string& texto);

  // The program's channel: the send routines for replies.
  TCanalComunicacao& Canal() const { return *fCanal; }
  const TOperacoesRegistro& Registro() const { return fRegistro; }

  // Handing a decoded reply to the requester that waits under the GUID.
  TAssociaThreadAguardaResposta fFuncaoAssociar;
  TDesassociaThreadAguardaResposta fFuncaoDesassociar;
  TInformarThreadAguardaResposta fFuncaoInformar;

private:
  template <typename... A>
  void InformarLogFmt(std::string_view formato, const A&... args);

  std::string fIdentificador;
  std::string fSender;
  std::string fTopicoOrigem;
  std::string fMensagem;
  std::string fFuncao;
  std::string fUsuarioBroker;
  std::string fIdBroker;
  std::string fIdentificadorEnvio;
  std::atomic<bool> fTerminado{false};
  mutable std::mutex fTravaLog;
  std::string fUltimoLog;
  TDateTime fDataHoraCriacao;
  std::chrono::steady_clock::time_point fCriacao;
  TNorvaleLogger* fLog;
  TOperacoesRegistro fRegistro;
  std::vector<std::string> fUsuariosConfiguracao;
  std::shared_ptr<TCanalComunicacao> fCanal;
  std::shared_ptr<TConclusaoMensagem> fConclusao;
  std::stop_source fParar;
};

// The handler class of a program: makes a T for each message.
template <class T>
TClasseProcessarSolicitacoes ClasseProcessarSolicitacoes() {
  return [](const TParametrosProcessarSolicitacoes& p) -> std::unique_ptr<TProcessarSolicitacoes> {
    return std::make_unique<T>(p);
  };
}
