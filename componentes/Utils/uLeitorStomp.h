#pragma once
// TLeitorStomp: the thread that owns a program's receiving connection. It subscribes to
// "/topic/norvale." + the application name, accepts the frames whose Receiver is empty or the
// program's identifier, and runs one handler per frame on the handler pool; it watches the
// handlers, asks the ones older than 7 whole seconds to stop and forgets the ones older than
// 15 (the pool still owns them until they return).
//
// TRegistroRespostas: the reply registry (GUID -> waiting object). It belongs to the
// communication manager and is shared by every reader it makes and by every handler, so a
// handler can never outlive it and a request survives the re-creation of the reader.
#include <asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uDMProcessarSolicitacoes.h"
#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "componentes/norvale/NorvaleSemaphore.h"

namespace plataforma::stomp {
class ClienteStomp;
}
class TPoolTratadores;

class TRegistroRespostas : public std::enable_shared_from_this<TRegistroRespostas> {
public:
  TRegistroRespostas();
  TRegistroRespostas(const TRegistroRespostas&) = delete;
  TRegistroRespostas& operator=(const TRegistroRespostas&) = delete;

  void AssociaThreadAguardaResposta(const std::string& guid, std::weak_ptr<TdmProcessarSolicitacoes> objeto);
  void DesassociaThreadAguardaResposta(const std::string& guid);
  void InformarThreadAguardaResposta(const std::string& guid, const contrato::TROComplexType* resposta);
  size_t Tamanho();
  void Limpar();
  // The logger of the registry's lines (the current reader's).
  void DefinirLog(TNorvaleLogger* log) { fLog.store(log); }
  // The three operations bound to this registry (they keep it alive).
  TOperacoesRegistro Operacoes();

private:
  void LogSemaforo(const char* seta, const char* nome);
  std::atomic<TNorvaleLogger*> fLog{nullptr};
  TNorvaleSemaphore smListaThreadAguardaReposta{"ListaThreadAguardaReposta", 1500};
  std::map<std::string, std::weak_ptr<TdmProcessarSolicitacoes>> fListaThreadAguardaResposta;
};

// Where the completion steps of handlers go (the host's main thread). Closed by the manager
// when it goes, so a completion still queued on the loop never reaches a logger the host has
// freed meanwhile.
struct TPortaConclusao {
  asio::io_context* Io = nullptr;  // none: the completion runs on the pool thread
  std::mutex Trava;
  bool Aberta = true;
};

// What the reader is made with, beside the broker's address.
struct TAmbienteLeitor {
  std::shared_ptr<TRegistroRespostas> Registro;
  std::shared_ptr<TPoolTratadores> Pool;
  std::shared_ptr<TPortaConclusao> Conclusao;
  std::shared_ptr<TCanalComunicacao> Canal;
  std::string Login;
  std::string Senha;
  std::vector<std::string> UsuariosConfiguracao{"supervisao"};
  // Durable subscription with acknowledgements after the work (TConfigServidoresStomp).
  bool AssinaturaDuravel = false;
  // Messages the broker delivers ahead of the acknowledgements (the programs pass their
  // [ActiveMQ] PrefetchDuravel): enough for several of a store's transactions, and far enough
  // under a topic's memory limit in the broker that the unacknowledged window alone never
  // throttles the topic's producers.
  int PrefetchDuravel = 16384;
  // A message unacknowledged this long after its delivery makes the reader rebuild its
  // connection (see TConfigServidoresStomp::TempoLimitePendente).
  std::chrono::milliseconds LimitePendente{std::chrono::seconds(600)};
  // Shortest interval between two ACKs while messages keep coming (an ACK is cumulative).
  std::chrono::milliseconds IntervaloConfirmacao{100};
  // The handler time limits (7 and 15 whole seconds).
  std::chrono::seconds PedirParada{7};
  std::chrono::seconds Esquecer{15};
};

class TLeitorStomp {
public:
  TLeitorStomp(TClasseProcessarSolicitacoes processarSolicitacoes, const std::string& identificador,
               const std::string& aplicacao, const std::string& ip, int32_t porta, int32_t tempoEspera,
               TNorvaleLogger* log, TProcedimentoFinalizacao aoTerminar, TAmbienteLeitor ambiente);
  // Asks the thread to stop and waits for it (at most one receive wait).
  ~TLeitorStomp();
  TLeitorStomp(const TLeitorStomp&) = delete;
  TLeitorStomp& operator=(const TLeitorStomp&) = delete;

  void AlterarConfiguracao(const TConfigServidoresStomp& config, TLogLevel nivel);
  void ForcarTerminate();

  // The registry operations (see TRegistroRespostas).
  void AssociaThreadAguardaResposta(const std::string& guid, std::weak_ptr<TdmProcessarSolicitacoes> objeto) {
    fAmbiente.Registro->AssociaThreadAguardaResposta(guid, std::move(objeto));
  }
  void DesassociaThreadAguardaResposta(const std::string& guid) {
    fAmbiente.Registro->DesassociaThreadAguardaResposta(guid);
  }
  void InformarThreadAguardaResposta(const std::string& guid, const contrato::TROComplexType* resposta) {
    fAmbiente.Registro->InformarThreadAguardaResposta(guid, resposta);
  }

  TNorvaleLogger* Log() const { return fLog; }
  bool EstaTerminada() const { return fThread.get_stop_token().stop_requested(); }
  bool Terminada() const { return fTerminada.load(); }
  uint32_t QtdePacotesLidos() const { return fQtdePacotesLidos.load(); }
  uint32_t TempoDiferencaLeituraPacote() const { return fTempoDiferencaLeituraPacote.load(); }
  // Handlers still tracked.
  size_t HandlersAtivos();

private:
  void Execute(std::stop_token parar);
  void CriarServico();
  void AplicarAtualizacao();
  void VerificarThreadsPresas();
  void Despachar(std::string sender, std::string identificador, std::string topicoResposta, std::string funcao,
                 std::string corpo, std::string usuario, std::string idBroker, std::string identificadorEnvio,
                 std::shared_ptr<TConclusaoMensagem> conclusao);
  // Sends the ACK the done messages allow (at most one per IntervaloConfirmacao unless forced).
  void Confirmar(bool forcar);
  TDateTime DataHoraParaDateTime(const std::string& texto);
  // On a durable subscription: a message failed, or the oldest one waits beyond LimitePendente.
  // Logs why and rebuilds the connection (the broker delivers again what was not
  // acknowledged); answers whether it did.
  bool ReconectarSePreso();
  void PedirParada();

  std::unique_ptr<plataforma::stomp::ClienteStomp> fStompReceber;
  // The acknowledgements of the current connection; a new connection starts a new one (the
  // broker redelivers what the old one left unacknowledged).
  std::shared_ptr<TControleConfirmacao> fConfirmacoes;
  std::vector<std::string> fAConfirmar;  // reused by Confirmar
  std::chrono::steady_clock::time_point fUltimaConfirmacao{};
  std::chrono::steady_clock::time_point fUltimaVerificacaoPendente{};
  mutable std::mutex fTravaConfig;
  std::string fReceiver;
  std::string fTopico;
  std::string fAplicacao;
  std::string fIP;
  int32_t fPorta;
  int32_t fTempoEspera = 1200;
  static constexpr int32_t kEsperaMaximaRecepcao = 1000;  // ms, see Execute
  TClasseProcessarSolicitacoes fProcessarSolicitacoes;
  TNorvaleLogger* fLog;
  TConfigServidoresStomp ConfiguracaoAtual;
  std::atomic<bool> fNovaConfiguracao{false};
  TAmbienteLeitor fAmbiente;
  TProcedimentoFinalizacao FAoTerminarProcedure;
  std::atomic<uint32_t> fQtdePacotesLidos{0};
  std::atomic<uint32_t> fTempoDiferencaLeituraPacote{0};
  std::mutex fTravaListas;
  std::vector<std::shared_ptr<TProcessarSolicitacoes>> fListas;
  std::chrono::steady_clock::time_point fTempoVerificacaoThreads{};
  std::atomic<bool> fTerminada{false};
  std::stop_source fParadaAntecipada;  // a stop asked while the constructor still runs
  std::jthread fThread;
};
