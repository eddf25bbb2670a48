#pragma once
// Service frame of the server programs: one entry point that parses the command line, runs the
// program in the foreground or as a daemon, keeps one instance per configuration folder, and
// drives the program's start and stop around an asio::io_context on the main thread (the timers
// that the programs ran as window timers live on it). Also the control routines that the
// supervision programs use to query, start and stop a program.
//
// SIGTERM and SIGINT stay blocked in every thread of a program on the frame, which reads them
// itself: no library's handler for them ever runs. A process the program starts inherits that
// mask, so it must be given an empty one (IniciarServico does).
//
// ASIO_STANDALONE and ASIO_NO_DEPRECATED come from the norvale_servico target.
#include <asio/io_context.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace plataforma::servico {

// Exit codes of a program run through ExecutarServico. --status follows the LSB init scripts.
enum CodigoSaida : int {
  SaidaOk = 0,                  // ended normally; --status: running; --stop: stopped
  SaidaFalha = 1,               // start failed, stop cut off, --stop failed; --status: dead, stale pid file
  SaidaUso = 2,                 // bad command line
  SaidaParado = 3,              // --status: not running
  SaidaEstadoDesconhecido = 4,  // --status: the folder cannot be queried
  SaidaJaEmExecucao = 10,       // another instance holds this configuration folder
};

// Answers of ServiceGetStatus, with the values the supervision programs know.
enum EstadoServico : int {
  EstadoIndeterminado = 0,  // the folder or its lock cannot be queried
  EstadoParado = 1,
  EstadoEmExecucao = 4,
};

// What a program sees of the frame while it runs.
class Contexto {
public:
  Contexto(asio::io_context& io, std::string programa, std::filesystem::path pastaConfig, bool daemon,
           std::function<void()> solicitarParada);

  // The main thread's loop: timers and other handlers posted here run on the main thread.
  asio::io_context& Io() const { return io_; }
  // Executable's file name without extension; names the settings, lock and pid files.
  const std::string& Programa() const { return programa_; }
  // Absolute folder that stands for the program's own folder.
  const std::filesystem::path& PastaConfig() const { return pastaConfig_; }
  std::filesystem::path ArquivoDat() const { return pastaConfig_ / (programa_ + ".dat"); }
  std::filesystem::path ArquivoCon() const { return pastaConfig_ / (programa_ + ".con"); }
  std::filesystem::path PastaLogs() const { return pastaConfig_ / "Logs"; }
  bool EmDaemon() const { return daemon_; }
  // Started with --janela: the program's window runs on the main thread beside its timers.
  bool EmJanela() const { return janela_; }
  void DefinirEmJanela(bool v) { janela_ = v; }
  // The program's own stop button: runs the same stop as SIGTERM. Safe from any thread.
  void SolicitarParada() const { solicitarParada_(); }

private:
  asio::io_context& io_;
  std::string programa_;
  std::filesystem::path pastaConfig_;
  bool daemon_;
  bool janela_ = false;
  std::function<void()> solicitarParada_;
};

// A program's window in window mode (--janela). Made on the main thread after the program's start
// and destroyed there before the program's stop, so it never outlives the core it shows.
class IJanela {
public:
  virtual ~IJanela() = default;
};
using FabricaJanela = std::function<std::unique_ptr<IJanela>(Contexto&)>;

// The toolkit under window mode, registered by the window library (plataforma/janela) of
// programs built with it; the frame itself knows no toolkit. Its loop and the program's
// io_context share the main thread: every `intervalo` the frame runs the toolkit's pending
// events from an io_context timer, so the program's timers and the window's handlers never run
// at once.
struct ModoJanela {
  std::function<void(int& argc, char** argv)> iniciar;  // the toolkit's application object
  std::function<void()> processarEventos;
  std::function<void()> encerrar;  // after the window is gone
  std::chrono::milliseconds intervalo{10};
};
void RegistrarModoJanela(ModoJanela modo);

struct DefinicaoServico {
  std::string nome;          // service name, e.g. "EnlaceTunel"
  std::string nomeExibicao;  // shown by --help
  // Called on the main thread before the loop runs. An exception ends the start (exit 1).
  std::function<void(Contexto&)> iniciar;
  // Called on the main thread on SIGTERM/SIGINT or SolicitarParada; may block while the program
  // drains. The loop ends when it returns.
  std::function<void(Contexto&)> parar;
  // Longest time the stop may take; past it the process exits anyway (exit 1).
  std::chrono::seconds tolerancia_parada{45};
  // The program has a window in window mode: its settings keep [Interface] Utilizar (read and
  // written back; a daemon has no desktop, so it has no effect there).
  bool comJanela = false;
  // Makes the program's window for --janela; empty in builds without the window library, where
  // --janela is refused (exit 2).
  FabricaJanela criarJanela;
};

// The whole life of a server program; main() returns its result.
//   --foreground (default) | --daemon | --janela   --config-dir <dir>   --pid-file <path>
//   --status   --stop   --help
// --janela runs in the foreground with the program's window, under the same one-instance lock.
int ExecutarServico(int argc, char** argv, const DefinicaoServico& definicao);

// State of the program `programa` (executable name) that uses the folder `pastaConfig`:
// EstadoEmExecucao, EstadoParado or EstadoIndeterminado. Never disturbs a running instance.
int ServiceGetStatus(const std::string& programa, const std::filesystem::path& pastaConfig);

// Starts the executable as a daemon on that folder, without a shell, and waits until it has
// started (or failed). Returns the launcher's exit code: SaidaOk, SaidaJaEmExecucao, SaidaFalha.
// Throws Exception when the executable or the folder is not usable.
int IniciarServico(const std::filesystem::path& executavel, const std::filesystem::path& pastaConfig);

// Sends SIGTERM to the running instance of `programa` on that folder and waits up to `tempoLimite`
// for it to end. SaidaOk when it ended or was not running, else SaidaFalha (`mensagem` says why).
int PararServico(const std::string& programa, const std::filesystem::path& pastaConfig,
                 std::chrono::seconds tempoLimite = std::chrono::seconds{60}, std::string* mensagem = nullptr);

}  // namespace plataforma::servico
