#include "plataforma/base/fuso.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "plataforma/base/excecoes.h"

namespace plataforma {

namespace {

bool NomeAceito(std::string_view nome) {
  if (nome.empty() || nome.front() == '/' || nome.find("..") != std::string_view::npos) return false;
  for (char c : nome) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                    c == '_' || c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

// A compiled zone file starts with "TZif".
bool ArquivoDeFuso(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  char m[4] = {};
  return f.read(m, 4) && std::string_view(m, 4) == "TZif";
}

}  // namespace

void DefinirFusoHorario(std::string_view nome) {
  const char* pasta = std::getenv("TZDIR");
  const std::filesystem::path base = pasta && *pasta ? pasta : "/usr/share/zoneinfo";
  if (!NomeAceito(nome) || !ArquivoDeFuso(base / std::string(nome)))
    throw EConvertError("Fuso horário desconhecido: \"" + std::string(nome) +
                        "\" (esperado um nome do tzdata, como \"" + std::string(kFusoHorarioPadrao) + "\")");
  ::setenv("TZ", std::string(nome).c_str(), 1);
  ::tzset();
}

std::string FusoHorarioAtual() {
  const char* tz = std::getenv("TZ");
  return tz ? tz : "";
}

}  // namespace plataforma
