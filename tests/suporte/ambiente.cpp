#include "tests/suporte/ambiente.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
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

int PortaLivre() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) throw std::runtime_error("socket() failed");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t n = sizeof a;
  const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0;
  ::close(s);
  if (!ok) throw std::runtime_error("no free port on 127.0.0.1");
  return ntohs(a.sin_port);
}

int ComandoBrokerPrivado(const fs::path& pasta, int portaStomp, int portaOpenwire, const std::string& acao) {
  const std::string cmd = "AMQ_DIR='" + pasta.string() + "' AMQ_STOMP_PORT=" + std::to_string(portaStomp) +
                          " AMQ_OPENWIRE_PORT=" + std::to_string(portaOpenwire) + " '" +
                          (DiretorioFontes() / "scripts" / "broker.sh").string() + "' " + acao +
                          " >/dev/null 2>&1";
  const int tentativas = acao == "start" ? 5 : 1;
  int rc = -1;
  for (int i = 0; i < tentativas; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::seconds(2));
    const int st = std::system(cmd.c_str());
    rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (rc == 0) break;
  }
  return rc;
}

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
