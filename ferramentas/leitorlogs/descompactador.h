#pragma once
// Archived unit logs: older days sit beside the day logs as "bkp_avl_<serial>_<yymmdd>.7z".
// Before a unit's folder is read, every day of the period whose plain log is missing is taken
// out of its archive with the 7-Zip program ("7z", Debian's p7zip-full; its path is a setting).
//
// 7-Zip is started without a shell and waited for up to a time limit (then killed). Only the
// day's log itself is taken, and only an entry of exactly that name without any folder: the
// archive is unpacked into a private scratch folder and just that regular file is moved into
// the unit's folder; anything else the archive held is deleted with the scratch folder.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace leitorlogs {

struct TOpcoes7z {
  std::string Programa = "7z";  // a name looked up in PATH, or a path
  std::chrono::milliseconds TempoLimite{60000};
};

// A unit folder name or file name from outside: not empty, no separator, no "..", no control
// character.
bool NomeSeguro(const std::string& nome);

// Returns whether the day log exists afterwards. Failures are logged and the day has no log.
bool DescompactarLogDia(const std::filesystem::path& pasta, const std::string& arquivo, const TOpcoes7z& opcoes,
                        const std::function<void(const std::string&)>& log);

// Every day from `inicio` (TDateTime) while not after `fim`, by whole days. Returns the days
// taken out of their archives.
int DescompactarLogsPeriodo(const std::filesystem::path& pasta, const std::string& serial, double inicio, double fim,
                            const TOpcoes7z& opcoes, const std::function<void(const std::string&)>& log);

}  // namespace leitorlogs
