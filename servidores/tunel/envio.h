#pragma once
// The sending side: one queue that every link appends to, one thread that posts the queue to
// the device servers' topics ("Processar", "Acumular", "InformarPacotesEnviados"), buffer files
// for the messages that must survive a broker outage, and the re-import of those files.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"

class TConclusaoMensagem;

namespace tunel {

class TDiarioEnvio;

// Where posts go: the main broker (and the replicas). Publicar raises when the message cannot
// be queued.
class IPublicador {
public:
  virtual ~IPublicador() = default;
  virtual bool Conectado() = 0;
  virtual void Publicar(const std::string& topico, const std::string& funcao, const std::string& corpo) = 0;
  // Publicar, then waits until the broker has confirmed the message, at most `limite`: false when
  // it did not in time (it may still arrive). A publisher without confirmations has the message
  // once Publicar returns.
  virtual bool PublicarConfirmado(const std::string& topico, const std::string& funcao, const std::string& corpo,
                                  std::chrono::milliseconds /*limite*/) {
    Publicar(topico, funcao, corpo);
    return true;
  }
  // Publicar, with `conclusao` riding on the main broker's copy: the publisher lets go of it once
  // the broker has confirmed that copy, and marks it failed when the copy cannot be queued. A
  // publisher without confirmations lets go of it when Publicar returns.
  virtual void PublicarComConclusao(const std::string& topico, const std::string& funcao, const std::string& corpo,
                                    std::shared_ptr<TConclusaoMensagem> /*conclusao*/) {
    Publicar(topico, funcao, corpo);
  }
};

struct TEnviaServidores {
  int64_t IDThread = 0;
  std::string NumeroSerie;
  int32_t Rem = 0;
  std::string Mensagem;
  int64_t CodigoComando = 0;
  std::string Informacao;
  uint8_t Tipo = 0;
  // First bytes of the whole message when this is a later part of a long one: the parts of a
  // kept message are all kept.
  std::string InicioMensagem;
  // The journal segment that keeps it until it is settled (0: not in the journal).
  uint64_t Diario = 0;
  // The journal's lasting name of the message, given when it is first journalled and kept in its
  // record: a replay after a crash is a new broker message but carries the same name (in its
  // "IdentificadorEnvio" header, never in the body), so a downstream store tells the copy from a
  // new send (empty: never journalled).
  std::string IdentificadorEnvio;
};

// Bodies, members in the order the device servers read them.
std::string CorpoProcessar(const TEnviaServidores& e);
std::string CorpoAcumular(const TEnviaServidores& e);
std::string CorpoPacotesEnviados(const TEnviaServidores& e);

struct TOpcoesEnvio {
  std::filesystem::path PastaBuffer;  // <program folder>/buffer
  std::string StringComandosBuffer = "5B61; 5B5C; 5B40";
  int TentativasBroker = 100;  // checks of the broker before a message gives up
  std::chrono::milliseconds PausaTentativa{350};
  std::chrono::milliseconds Ciclo{100};
  std::chrono::milliseconds DelayBuffer{500};  // pause between re-imported lines
  // Where every queued message is kept until the broker confirms it (none: not kept).
  TDiarioEnvio* Diario = nullptr;
};

// One buffer line, as written and as read back.
struct TLinhaBuffer {
  std::string Momento;  // "yyyy-mm-dd hh:nn:ss"
  int Tipo = 1;         // 1 Processar, 2 InformarPacotesEnviados, 3 Acumular
  TEnviaServidores Envio;
};
std::string FormatarLinhaBuffer(const TLinhaBuffer& l);
bool LerLinhaBuffer(std::string_view linha, TLinhaBuffer& l);
// "000C_2026-12-15.buf"
std::string NomeArquivoBuffer(int rem, std::string_view dia);

class TAVLThreadEnvio {
public:
  TAVLThreadEnvio(IPublicador& publicador, TOpcoesEnvio opcoes, TNorvaleLogger* log);
  // Stops a running re-import (its lines not yet posted go back to the buffer), then the
  // sending thread: what is still queued is posted, or buffered when the broker cannot take it.
  ~TAVLThreadEnvio();
  TAVLThreadEnvio(const TAVLThreadEnvio&) = delete;
  TAVLThreadEnvio& operator=(const TAVLThreadEnvio&) = delete;

  // Queues one message, first into the journal when there is one; raises when the thread is
  // stopping.
  void AdicionarEnvio(TEnviaServidores envio);
  // Queues, ahead of anything else, what the journal kept from an earlier run; answers how many.
  // Called at start, before the links are taken.
  size_t RetomarDiario();
  // The journal is at its limit: the links stop reading until it is not.
  bool DiarioCheio() const;
  // Appends one line to today's buffer file of the message's component; false when it could not.
  bool GravarBuffer(const TEnviaServidores& envio, int tipoArquivo);
  // Starts a re-import run on a thread of its own when none is running; while one runs, asks for
  // one more run after it, so lines buffered meanwhile go out too. Never waits: the main loop's
  // timers call it.
  void SolicitarImportacao();
  bool Importando() const { return fImportando.load(); }
  // One re-import run over the buffer folder, on the caller's thread: 1 nothing to do, 2 all
  // posted, 3 ended by a failure or by `parar`. A line goes to the ".proc" once the broker has
  // confirmed it. A ".tbuf" left by a run that never ended goes first, without the lines its
  // ".proc" shows went out; lines not posted go back to the ".buf".
  int ImportarBuffer(std::stop_token parar = {});
  // Whether a payload's first two bytes are among those kept while the broker is down.
  bool DeveGuardar(std::string_view mensagem) const;

  size_t EmEspera() const { return fW.load(); }
  size_t EmMaos() const { return fX.load(); }
  uint64_t Enviados() const { return fEnviados.load(); }
  uint64_t Guardados() const { return fGuardados.load(); }
  uint64_t Descartados() const { return fDescartados.load(); }
  void DefinirNivelLog(TLogLevel nivel);

private:
  void Executar(std::stop_token parar);
  // Posts one message; false when it could not (the caller buffers or drops it).
  bool Postar(const TEnviaServidores& e, const std::stop_token& parar);
  void Publicar(const TEnviaServidores& e, int tipoArquivo);
  // The message is settled (kept in a buffer file or dropped on purpose): out of the journal.
  void Concluir(const TEnviaServidores& e);
  bool PublicarConfirmado(const TEnviaServidores& e, int tipoArquivo);
  void Log(const std::string& texto, TLogLevel nivel = stDebug);
  bool Registra(TLogLevel nivel) const;
  enum class TFimArquivo { Concluido, Falhou, Parado };
  // Posts the lines of one ".tbuf" after the first `pular`; what is left when it fails or stops
  // goes back in front of the ".buf".
  TFimArquivo ImportarArquivo(const std::filesystem::path& tbuf, const std::filesystem::path& buf,
                              const std::filesystem::path& proc, size_t pular, const std::stop_token& parar);
  bool DevolverAoBuffer(const std::filesystem::path& tbuf, uint64_t inicio, const std::filesystem::path& buf);

  IPublicador& fPublicador;
  TOpcoesEnvio fOpcoes;
  TNorvaleLogger* fLog;
  std::mutex fTrava;  // the queue
  std::vector<TEnviaServidores> fFila;
  std::mutex fTravaBuffer;       // appends and the re-import's file moves
  std::mutex fTravaImportacao;   // one re-import at a time
  std::mutex fTravaSolicitacao;  // the re-import thread's start and end
  std::atomic<bool> fImportando{false};
  bool fImportarDeNovo = false;
  std::atomic<size_t> fW{0}, fX{0};
  std::atomic<uint64_t> fEnviados{0}, fGuardados{0}, fDescartados{0};
  std::atomic<bool> fBrokerFora{false};
  std::atomic<bool> fParando{false};
  std::jthread fThread;
  std::jthread fImportacao;  // the running or last re-import
};

}  // namespace tunel
