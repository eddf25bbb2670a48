#pragma once
// Loggers of a benchmark: a logger given no folder writes into the folder the program runs in,
// and at its default level (stDebug) a logger that sees every frame leaves a file of hundreds of
// MB there. A bench's own loggers go through LogDeBancada: stError, and a folder of this process
// under the system's temporary folder, removed when the bench ends.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "componentes/norvale/NorvaleLogger.h"
#include "tests/suporte/log_teste.h"

namespace bancada {

inline const std::filesystem::path& PastaLogsBancada() {
  struct Pasta {
    std::filesystem::path p =
        std::filesystem::temp_directory_path() / "norvale-testes" / ("logs-bancada-" + std::to_string(getpid()));
    Pasta() {
      std::error_code ec;
      std::filesystem::create_directories(p, ec);
    }
    ~Pasta() {
      std::error_code ec;
      std::filesystem::remove_all(p, ec);
    }
  };
  static Pasta pasta;
  return pasta.p;
}

inline TNorvaleLogger& LogDeBancada(TNorvaleLogger& log, TLogLevel nivel = stError) {
  log.SetLogLevel(nivel);
  return teste::LogNaPasta(log, PastaLogsBancada());
}

}  // namespace bancada
