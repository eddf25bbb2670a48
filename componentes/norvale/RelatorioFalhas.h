#pragma once
// Crash reports, for every server program. Section [EurekaLog] of the settings keeps its keys; on
// Linux, Ativo installs signal handlers (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) that write a
// report with the program's name, the signal, the process id and a backtrace to
// "crash_<yymmdd>_<pid>.log" in the program's log folder, then let the default action end the
// process (core dump as configured). The handler uses only async-signal-safe calls (open, write,
// backtrace_symbols_fd on an alternate stack; the file name and the list of log files to mention
// are prepared at set-up). Sending by FTP and screen prints do not exist here: EnviarFTP and
// PrintSreen are read and reported as not supported; the FTP password is never logged.
#include <filesystem>
#include <string>

#include "componentes/norvale/NorvaleLogger.h"

namespace plataforma::config {
class ArquivoIni;
}

// Reads [EurekaLog] and installs or removes the handlers. Errors are ignored.
void ConfigurarRelatorioFalhas(plataforma::config::ArquivoIni& ini, const std::filesystem::path& pastaLogs,
                               TNorvaleLogger* log, const std::string& programa);
// Whether the handlers are installed.
bool RelatorioFalhasAtivo();
