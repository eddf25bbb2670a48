#include "tests/suporte/ambiente.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace teste {
namespace fs = std::filesystem;

fs::path DiretorioVar() {
  if (const char* v = std::getenv("NORVALE_VAR_DIR"); v && *v) return v;
  return NORVALE_VAR_DIR_PADRAO;
}

fs::path DiretorioFontes() { return NORVALE_SOURCE_DIR_PADRAO; }

static std::string LerChave(const fs::path& arquivo, const std::string& chave) {
  std::ifstream in(arquivo);
  if (!in) throw std::runtime_error("missing " + arquivo.string() + ": run scripts/broker.sh start / scripts/database.sh start");
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.rfind(chave + "=", 0) == 0) return linha.substr(chave.size() + 1);
  }
  return {};
}

CredenciaisBroker Broker(const std::string& usuario) {
  CredenciaisBroker c;
  const fs::path f = DiretorioVar() / "activemq" / "credenciais" / (usuario + ".ini");
  c.login = LerChave(f, "Login");
  c.senha = LerChave(f, "Senha");
  return c;
}

std::string SenhaFirebird() {
  std::ifstream in(DiretorioVar() / "firebird" / "sysdba.password");
  if (!in) throw std::runtime_error("missing var/firebird/sysdba.password: run scripts/database.sh start");
  std::string s;
  std::getline(in, s);
  return s;
}

namespace {
struct Limpeza {
  std::mutex m;
  std::vector<fs::path> pastas;
  ~Limpeza() {
    if (std::getenv("NORVALE_KEEP_TMP")) return;
    std::error_code ec;
    for (auto& p : pastas) fs::remove_all(p, ec);
  }
};
Limpeza& limpeza() {
  static Limpeza l;
  return l;
}
}  // namespace

fs::path PastaTemporaria(const std::string& nome) {
  static int seq = 0;
  auto& l = limpeza();
  std::lock_guard g(l.m);
  fs::path p = fs::temp_directory_path() / "norvale-testes" /
               (nome + "-" + std::to_string(::getpid()) + "-" + std::to_string(++seq));
  fs::remove_all(p);
  fs::create_directories(p);
  l.pastas.push_back(p);
  return p;
}

}  // namespace teste
