#include "plataforma/config/pasta_programa.h"

#include <mutex>
#include <system_error>

namespace plataforma::config {
namespace fs = std::filesystem;

namespace {
std::mutex& Trava() {
  static std::mutex m;
  return m;
}
fs::path& Definida() {
  static fs::path p;
  return p;
}
}  // namespace

fs::path ArquivoExecutavel() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path{} : p;
}

fs::path PastaPrograma() {
  {
    std::lock_guard g(Trava());
    if (!Definida().empty()) return Definida();
  }
  fs::path exe = ArquivoExecutavel();
  if (!exe.empty() && exe.has_parent_path()) return exe.parent_path();
  std::error_code ec;
  fs::path atual = fs::current_path(ec);
  return ec ? fs::path(".") : atual;
}

void DefinirPastaPrograma(const fs::path& pasta) {
  std::error_code ec;
  fs::path absoluta = pasta.empty() ? fs::path{} : fs::absolute(pasta, ec);
  std::lock_guard g(Trava());
  Definida() = ec ? pasta : absoluta;
}

}  // namespace plataforma::config
