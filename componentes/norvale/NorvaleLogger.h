#pragma once
// TNorvaleLogger: the file logger every program of the system uses.
//
// One file per calendar day (Caminho + Prefixo + "yymmdd" + ".log"), written in Windows-1252
// with CRLF line ends, each line in one write(2) call. Old day files beyond MaximoDias are
// deleted when the file is (re)opened. Lines are filtered by TLogLevel, indented by the nesting
// of procedures opened with InicioProcedimento, and optionally mirrored into a list of lines
// that a window shows.
//
// Folders: Diretorio is taken relative to the program's folder (plataforma::config::PastaPrograma:
// the executable's folder, or the folder given by --config-dir); "Logs\X\" and "Logs/X/" both
// mean <program folder>/Logs/X/.
//
// Mirror: StringsTela points at a plain list of lines owned by a window; it is only touched
// from the program's main thread, which is the process's initial thread unless the GUI layer
// registered another one with DefinirThreadPrincipal. Lines logged from other threads are
// never mirrored, so the list needs no lock of its own.
//
// Procedure stack: one list of open procedures per thread, shared by every logger that thread
// uses (the indentation width, Endentador, is per logger and shared by its threads).
//
// Failed file operations never raise: the line is lost and the file is tried again at the next
// reopening (every 100 lines).
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fmt/printf.h>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "plataforma/base/excecoes.h"

// Ordinals 0, 1, 2 travel in messages; the names travel in settings files.
enum TLogLevel : int { stWarning = 0, stError = 1, stDebug = 2 };
// "stWarning", "stError", "stDebug".
const char* NomeLogLevel(TLogLevel nivel);

inline constexpr std::string_view CRLF = "\r\n";
inline constexpr char BarraDir = '\\';
inline constexpr std::string_view FormatoDTLog = "dd/mm/yy hh:nn:ss.zzz";
// 300 characters: " |" repeated 150 times.
extern const std::string ConstIdentador;
// 40 "-".
extern const std::string DivisorLog;

// The thread whose lines reach the screen mirror (and whose pending window messages Aguarde
// serves). Default: the process's initial thread.
void DefinirThreadPrincipal(std::thread::id id = std::this_thread::get_id());
bool EhThreadPrincipal();

class TNorvaleLogger {
public:
  TNorvaleLogger();
  ~TNorvaleLogger();
  TNorvaleLogger(const TNorvaleLogger&) = delete;
  TNorvaleLogger& operator=(const TNorvaleLogger&) = delete;

  // "a.b.c.d" of an executable, empty when it carries no version. Our executables carry the
  // project version set at build time; this answers it for the running program's own file.
  static std::string LerInformacaoVersao(const std::filesystem::path& arquivo);

  // Writes one line. textoArquivo, when not empty, replaces texto in the file; the mirror
  // always shows texto.
  void Adicionar(std::string_view texto, bool mostrarTela = true, std::string_view textoArquivo = {},
                 TLogLevel nivel = stDebug);
  // printf-style formatting, then Adicionar. The arguments come last (C++ places the pack there).
  template <typename... A>
  void AdicionarFmt(std::string_view formato, bool mostrarTela, TLogLevel nivel, const A&... args) {
    Adicionar(Formatar(formato, args...), mostrarTela, {}, nivel);
  }

  // Logs an error at stError. erro may be null. File: "Erro em (<proc>) = (<class>) : <message>"
  // or "Erro em (<proc>) = (nil)"; mirror: "ERRO CRÍTICO! [<proc>]".
  void AdicionarErroCritico(const std::exception* erro, const std::string& procedimento, bool mostrarTela = true);
  void AdicionarErroCritico(const std::exception* erro, const char* procedimento, bool mostrarTela = true) {
    AdicionarErroCritico(erro, std::string(procedimento ? procedimento : ""), mostrarTela);
  }
  // The same, naming the calling thread's innermost open procedure (or the one enclosing it);
  // "desconhecido" when none is open.
  void AdicionarErroCritico(const std::exception* erro, bool mostrarTela, bool usarProcedimentoAnterior);

  void InicioProcedimento(std::string_view nome, bool mostrarTela = true, bool escreverEntrada = true,
                          TLogLevel nivel = stDebug);
  template <typename... A>
  void InicioProcedimentoFmt(std::string_view formato, bool mostrarTela, TLogLevel nivel, const A&... args) {
    InicioProcedimento(Formatar(formato, args...), mostrarTela, true, nivel);
  }
  void TerminoProcedimento(bool mostrarTela = true, TLogLevel nivel = stDebug);
  void AdicionarDivisor(bool mostrarTela = true);
  // Closes the day's file now; the next line opens it again and appends, as after the periodic
  // reopening. A program that keeps thousands of loggers (one per vehicle) closes the idle ones'
  // files and stays far from its limit of open files.
  void LiberarArquivo();

  std::string EndentadorAtual() const;
  std::string CalcularNomeArquivo() const;

  // Properties.
  std::vector<std::string>* StringsTela() const { return FStringsTela.load(); }
  void SetStringsTela(std::vector<std::string>* lista) { FStringsTela = lista; }
  std::string Caminho() const;
  uint32_t Endentador() const { return FEndentador; }
  void SetEndentador(uint32_t v) { FEndentador = v; }
  int32_t MaximoLinhasTela() const { return FMaxLinhasTela; }
  void SetMaximoLinhasTela(int32_t v) { FMaxLinhasTela = v; }
  TLogLevel LogLevel() const { return FLogLevel; }
  void SetLogLevel(TLogLevel v) { FLogLevel = v; }
  std::string Prefixo() const;
  void SetPrefixo(std::string_view v);
  std::string Diretorio() const;
  void SetDiretorio(std::string_view v);
  bool MultiThread() const { return FMultiThread; }
  void SetMultiThread(bool v) { FMultiThread = v; }
  int32_t MaximoDias() const { return FMaximoDias; }
  void SetMaximoDias(int32_t v) {
    FMaximoDias = v;
    fLimpezaPendente = true;
  }
  bool MostrarDataHora() const { return FMostrarDataHora; }
  void SetMostrarDataHora(bool v) { FMostrarDataHora = v; }

  struct TProcedimentoAberto {
    std::string nome;
    bool escrito = false;  // its "-> " line was written and the indentation raised
  };
  // The calling thread's open procedures.
  static std::vector<TProcedimentoAberto>& ListaProcs();

private:
  template <typename... A>
  static std::string Formatar(std::string_view formato, const A&... args) {
    try {
      return fmt::sprintf(formato, args...);
    } catch (const fmt::format_error& e) {
      throw EConvertError(fmt::format("Formato inválido [{}]: {}", formato, e.what()));
    }
  }
  bool NivelPassa(TLogLevel nivel) const;
  void FecharArquivo();
  void VerificarArquivoAberto(double agora);
  const std::string& NomeArquivoDoDia(double agora);
  void VerificarMaximoDias();
  void VerificarPrimeiraAdicao();

  std::atomic<std::vector<std::string>*> FStringsTela{nullptr};
  std::string FCaminho;
  std::string FDiretorio;
  std::string FPrefixo;
  std::atomic<TLogLevel> FLogLevel{stDebug};
  std::atomic<int32_t> FMaxLinhasTela{1000};
  std::atomic<int32_t> FMaximoDias{60};
  std::atomic<bool> FMultiThread{false};
  std::atomic<uint32_t> FEndentador{0};
  std::atomic<bool> FMostrarDataHora{true};
  int HandleArquivo = -1;
  std::string NomeArquivo;
  bool ArquivoAberto = false;
  // Always present; taken only while MultiThread is on. Kept for the logger's life so that
  // switching MultiThread off never frees a lock another thread still holds.
  mutable std::recursive_mutex Sincronizador;
  int32_t Linhas = 0;
  bool PrimeiraAdicao = true;
  std::atomic<bool> fDestruindo{false};
  std::string fNomeCalculado;  // cache of the day's file name
  int64_t fDiaNomeCalculado = 0;
  // The day's file whose folder was last cleared of files older than MaximoDias: the folder is
  // read once a day (and again when its place, its prefix or the limit change), not at every
  // reopening of the same day's file under the lock.
  std::string fNomeLimpeza;
  std::atomic<bool> fLimpezaPendente{true};
};
