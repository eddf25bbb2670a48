#pragma once
// What the command road needs from its host, and its times. The times the road waits on (the
// list time-out, the real-time stop, the pause after the first login) are settings here, so a
// test moves the clock instead of sleeping.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <atomic>
#include <string>
#include <thread>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"
#include "servidores/dbclient/host/uPoolConexoes.h"

class TCanalComunicacao;
namespace remoto {
class Servidor;
}

namespace dbclient {

inline constexpr double kSegundoComandos = 1.0 / 86400.0;

// The identifier that names no session: commands the road makes itself and those read back
// from the database at start.
inline constexpr const char* kSessaoNula = "{00000000-0000-0000-0000-000000000000}";

struct TOpcoesComandos {
  // The clock (the server's local time); none: plataforma::Agora.
  std::function<TDateTime()> Relogio;
  // A database connection ("GPS") for one piece of work; raises when none can be had.
  std::function<TPoolConexoes::TConexaoPool()> ObterConexao;
  // The broker channel; none, or none at the moment: nothing is sent (commands still go "C"
  // and are sent again after the list time-out).
  std::function<TCanalComunicacao*()> Canal;
  // The remote-call server whose sessions receive AoAtualizarComandos; none: no events.
  std::function<remoto::Servidor*()> Servidor;
  // The maximum number of commands in flight (10..200); none: 15.
  std::function<int()> NumeroComandos;
  // The data module's loggers (all three required).
  TNorvaleLogger* Log = nullptr;
  TNorvaleLogger* LogComandos = nullptr;
  TNorvaleLogger* logConexoes = nullptr;
  // The program's settings file, section [Servidores] (the device servers).
  std::filesystem::path ArquivoConfiguracao;

  // [TimeOutListaComando]: a sent command unanswered for this long is sent again.
  TDateTime TimeOutLista = 55 * kSegundoComandos;
  // [DeltaTimeOutComando]: added to a command's own time-out when it enters the list.
  TDateTime DeltaTimeOut = 3 * 60 * kSegundoComandos;
  // Real-time tracking stops this long after its start was executed.
  TDateTime ParadaTempoReal = 15 * 60 * kSegundoComandos;
  // The one pause after the first unit login the dispatch worker sees.
  std::chrono::milliseconds PausaPrimeiroLogin{30000};
  // How often each worker wakes by itself.
  std::chrono::milliseconds Intervalo{500};
  // Told how long each pass of a worker took (the benchmark's measure); none: not measured.
  std::function<void(const std::string& trabalhador, std::chrono::nanoseconds duracao)> AoMedirPassagem;
};

// "hh:nn" or "hh:nn:ss" as a time of day; none when the text is not a time (defined beside the
// macro builder, uMontarMacros.h, which the client links too).
std::optional<TDateTime> LerHora(const std::string& texto);

// The worker frame of the road: a thread that wakes every Intervalo or on Acordar and runs
// ProcessarTimeOut, then Processar. Derived classes call Parar in their destructor.
class TTrabalhadorComandos {
public:
  TTrabalhadorComandos(const TOpcoesComandos& opcoes, std::string nome) : fOpcoes(opcoes), fNome(std::move(nome)) {}
  virtual ~TTrabalhadorComandos() = default;
  TTrabalhadorComandos(const TTrabalhadorComandos&) = delete;
  TTrabalhadorComandos& operator=(const TTrabalhadorComandos&) = delete;

  void Iniciar();
  // Asks the thread to end and waits for it.
  void Parar();
  void Acordar();
  // The thread runs (false before Iniciar and once it ended, whatever ended it).
  bool Ativo() const { return fAtivo.load(); }
  // Passes completed so far.
  uint64_t Passagens() const { return fPassagens.load(); }
  const std::string& Nome() const { return fNome; }

protected:
  virtual void Inicializar() {}
  virtual void ProcessarTimeOut() {}
  virtual void Processar() = 0;
  // Waits up to `tempo` or until the thread is asked to end (false then).
  bool Dormir(std::chrono::milliseconds tempo);
  bool Terminando() const { return fThread.get_stop_token().stop_requested(); }
  TDateTime Agora() const { return fOpcoes.Relogio ? fOpcoes.Relogio() : plataforma::Agora(); }

  const TOpcoesComandos& fOpcoes;

private:
  void Executar(std::stop_token token);

  std::string fNome;
  std::mutex fTravaSinal;
  std::condition_variable_any fSinal;
  bool fAcordado = false;
  std::atomic<bool> fAtivo{false};
  std::atomic<uint64_t> fPassagens{0};
  std::jthread fThread;
};

}  // namespace dbclient
