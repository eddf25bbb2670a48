#pragma once
// ReprocessadorMacros without the toolkit. Installed beside the device-data store (its folder is
// the program folder, `--config-dir`), it runs the store's own macro worker, command-status
// sender and command builder against the store's database, and feeds them the mobile terminal's
// macro lists found in the store's broker reader log, as the store takes an arriving
// "InformarListaDadosMacro". The workers' notifications leave through a writer-only broker link;
// the tool takes no messages.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contrato/Mobile_Intf.h"

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"

namespace reprocessador {

struct TOpcoes {
  // Pause before each worker is made (the store's habit; tests shorten it).
  std::chrono::milliseconds PausaCriacao{100};
};

class TdmPrincipal {
public:
  // Reads the store's settings ("GravadorDispositivos.con" and ".dat") from the program folder.
  explicit TdmPrincipal(TOpcoes opcoes = {});
  // Stops the workers and the broker link.
  ~TdmPrincipal();
  TdmPrincipal(const TdmPrincipal&) = delete;
  TdmPrincipal& operator=(const TdmPrincipal&) = delete;

  // One tick of the start timer: makes the workers that are missing, starts the writer. Answers
  // the time until the next tick (10 s after success, 3 s after a failure); nothing once the
  // module is being destroyed.
  std::chrono::milliseconds LigarServidor();

  // Feeds the macro lists of terminal `numeroSerie` found in the reader log `arquivo`, in file
  // order. A kept line whose body cannot be read raises, after its log line, and stops the file.
  void ProcessarArquivo(const std::filesystem::path& arquivo, const std::string& numeroSerie);
  // One kept line: its time text and its message body (UTF-8).
  void ReprocessarLinha(const std::string& tempo, const std::string& corpo);

  // Asked by the store's macro worker: this tool never runs as a replica.
  bool VerificarReplicado(const std::string&) const { return false; }

  TNorvaleLogger& Log() { return log_; }
  TGerenteComunicacao& Gerente() { return gerente_; }
  // Lists handed to the macro worker so far.
  uint64_t ListasEntregues() const { return entregues_.load(); }

private:
  TOpcoes opcoes_;
  TNorvaleLogger log_, logEscritor_;
  dbd::TConfigBanco banco_;
  TConfigServidoresStomp stomp_;
  std::atomic<bool> destruindo_{false};
  std::atomic<uint64_t> entregues_{0};
  TGerenteComunicacao gerente_;  // after the loggers: stopped before they go
};

// The whole file in one read (empty when it cannot be opened).
std::string LerArquivo(const std::filesystem::path& arquivo);

// What a kept line carries for the macro worker.
struct TLinhaMacro {
  std::string Dispositivo, Tecnologia, TunelOrigem;
  bool TipoBaixa = false;
  std::unique_ptr<Mobile_Intf::ListaMobile> Lista;
};
// Reads a body (":null," members taken as empty texts); raises EConvertError when it cannot.
TLinhaMacro LerCorpo(const std::string& corpo);
// The lines of `bytes` that hold `numeroSerie` and "Funcao[InformarListaDadosMacro]".
std::vector<std::string_view> FiltrarLinhas(std::string_view bytes, const std::string& numeroSerie,
                                            size_t* totalLinhas = nullptr);

// The parts of a reader log line: its time text (the first 22 characters) and the body after
// " - Texto[" without the closing bracket. False when the line has no body.
bool SepararLinha(const std::string& linha, std::string& tempo, std::string& corpo);

}  // namespace reprocessador
