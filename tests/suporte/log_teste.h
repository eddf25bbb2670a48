#pragma once
// A test's own logger (one the code under test is handed, not one the code makes for itself)
// writes below the test's temporary folder: given no folder it would write into the folder the
// test runs in, and a logger that sees every broker frame grows there by hundreds of MB.
#include <filesystem>
#include <string>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/pasta_programa.h"

namespace teste {

// The logger's folder is always taken below the program's folder: `pasta` is named from there.
inline TNorvaleLogger& LogNaPasta(TNorvaleLogger& log, const std::filesystem::path& pasta) {
  const auto programa = std::filesystem::absolute(plataforma::config::PastaPrograma());
  log.SetDiretorio(std::filesystem::relative(pasta, programa).generic_string() + "/");
  return log;
}

}  // namespace teste
