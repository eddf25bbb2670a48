#pragma once
// The store's crash reports: the routine every server links (componentes/norvale/RelatorioFalhas.h)
// under the store's name.
#include "componentes/norvale/RelatorioFalhas.h"

namespace dbd {
inline void ConfigurarRelatorioFalhas(plataforma::config::ArquivoIni& ini, const std::filesystem::path& pastaLogs,
                                      TNorvaleLogger* log) {
  ::ConfigurarRelatorioFalhas(ini, pastaLogs, log, "GravadorDispositivos");
}
using ::RelatorioFalhasAtivo;
}  // namespace dbd
