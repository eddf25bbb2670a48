#include "tests/suporte/ambiente.h"

#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plataforma/base/excecoes.h"

extern char** environ;

namespace teste {
namespace fs = std::filesystem;

fs::path DiretorioVar() {
  if (const char* v = std::getenv("NORVALE_VAR_DIR"); v && *v) return v;
  return NORVALE_VAR_DIR_PADRAO;
}

fs::path DiretorioFontes() { return NORVALE_SOURCE_DIR_PADRAO; }

namespace {
// One copy of each joined path, never freed nor moved: callers keep the pointer. Function-local,
// so that definitions of other files' globals may call it while the process starts.
const char* Juntar(const char* base, const char* relativo) {
  static std::mutex m;
  static std::set<std::string> textos;
  std::lock_guard g(m);
  std::string caminho = (fs::path(base) / relativo).lexically_normal().string();
  if (caminho.size() > 1 && caminho.back() == '/') caminho.pop_back();
  return textos.insert(std::move(caminho)).first->c_str();
}
}  // namespace

const char* NoBuild(const char* relativo) { return Juntar(NORVALE_BUILD_DIR_PADRAO, relativo); }
const char* NasFontes(const char* relativo) { return Juntar(NORVALE_SOURCE_DIR_PADRAO, relativo); }
const char* DiretorioVarPadrao() { return NORVALE_VAR_DIR_PADRAO; }

static std::string LerChave(const fs::path& arquivo, const std::string& chave) {
  std::ifstream in(arquivo);
  if (!in) throw Exception("missing " + arquivo.string() + ": run scripts/broker.sh start / scripts/database.sh start");
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.rfind(chave + "=", 0) == 0) return linha.substr(chave.size() + 1);
  }
  return {};
}

CredenciaisBroker LerCredenciais(const fs::path& arquivo) {
  CredenciaisBroker c;
  c.login = LerChave(arquivo, "Login");
  c.senha = LerChave(arquivo, "Senha");
  return c;
}

CredenciaisBroker Broker(const std::string& usuario) {
  return LerCredenciais(DiretorioVar() / "activemq" / "credenciais" / (usuario + ".ini"));
}

std::string SenhaFirebird() {
  std::ifstream in(DiretorioVar() / "firebird" / "sysdba.password");
  if (!in) throw Exception("missing var/firebird/sysdba.password: run scripts/database.sh start");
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

namespace {
// The lowest port the kernel hands out by itself (bind to port 0, the local end of a connection).
int InicioEfemeras() {
  std::ifstream f("/proc/sys/net/ipv4/ip_local_port_range");
  int baixa = 0, alta = 0;
  if (f >> baixa >> alta && baixa > 12000) return baixa;
  return 32768;
}

// A socket bound to a free port of 127.0.0.1, closed with the object. The port is drawn below the
// kernel's own range: a port the kernel picked could be handed by it again, once closed, to any
// other test's bind to port 0, so two suites running side by side ended up on one port and a test
// reached the other suite's server. Drawn at random, two suites rarely draw the same one.
// With `reutilizar`, the socket binds with address reuse on: see ReservaPorta.
struct SocketLivre {
  int s = -1;
  int porta = 0;
  explicit SocketLivre(bool reutilizar = false) : fReutilizar(reutilizar) {
    static std::mutex m;
    static std::mt19937 sorteio(static_cast<unsigned>(::getpid()) * 2654435761u ^
                                static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const int fim = InicioEfemeras(), inicio = 10000;
    for (int tentativa = 0; tentativa < 200 && porta == 0; ++tentativa) {
      int candidata;
      {
        std::lock_guard g(m);
        candidata = inicio + static_cast<int>(sorteio() % static_cast<unsigned>(fim - inicio));
      }
      if (Ligar(candidata)) porta = candidata;
    }
    if (porta == 0 && !Ligar(0)) throw Exception("no free port on 127.0.0.1");
  }
  ~SocketLivre() {
    if (s >= 0) ::close(s);
  }
  SocketLivre(const SocketLivre&) = delete;
  SocketLivre& operator=(const SocketLivre&) = delete;

private:
  bool fReutilizar;
  bool Ligar(int candidata) {
    const int f = ::socket(AF_INET, SOCK_STREAM, 0);
    if (f < 0) throw Exception(std::string("socket() failed: ") + std::strerror(errno));
    const int sim = 1;
    if (fReutilizar && ::setsockopt(f, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim) != 0) {
      ::close(f);
      return false;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(candidata));
    socklen_t n = sizeof a;
    if (::bind(f, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(f, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
      ::close(f);
      return false;
    }
    s = f;
    porta = ntohs(a.sin_port);
    return true;
  }
};
}  // namespace

int PortaLivre() { return SocketLivre().porta; }

ReservaPorta::ReservaPorta() {
  SocketLivre livre(true);
  fSocket = livre.s;
  fPorta = livre.porta;
  livre.s = -1;
}

ReservaPorta::~ReservaPorta() {
  if (fSocket >= 0) ::close(fSocket);
}

bool PortaAberta(int porta) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(porta));
  const bool aberta = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return aberta;
}

std::vector<int> PortasLivres(int n) {
  std::vector<std::unique_ptr<SocketLivre>> abertos;
  std::vector<int> portas;
  for (int i = 0; i < n; ++i) {
    abertos.push_back(std::make_unique<SocketLivre>());
    portas.push_back(abertos.back()->porta);
  }
  return portas;
}

int ExecutarBrokerSh(const fs::path& pasta, int portaStomp, int portaOpenwire, const std::string& acao,
                     bool autorizacao) {
  return ExecutarBrokerSh(pasta, portaStomp, portaOpenwire, std::vector<std::string>{acao}, {}, autorizacao);
}

int ExecutarBrokerSh(const fs::path& pasta, int portaStomp, int portaOpenwire, const std::vector<std::string>& acao,
                     const std::vector<std::string>& ambiente, bool autorizacao) {
  fs::create_directories(pasta);
  const std::string script = (DiretorioFontes() / "scripts" / "broker.sh").string();
  std::vector<std::string> args = {script};
  args.insert(args.end(), acao.begin(), acao.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "AMQ_", 4) != 0) env.emplace_back(*e);
  env.push_back("AMQ_DIR=" + pasta.string());
  env.push_back("AMQ_STOMP_PORT=" + std::to_string(portaStomp));
  env.push_back("AMQ_OPENWIRE_PORT=" + std::to_string(portaOpenwire));
  if (!autorizacao) env.push_back("AMQ_AUTORIZACAO=0");
  env.insert(env.end(), ambiente.begin(), ambiente.end());
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string log = (pasta / "broker.sh.log").string();
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acoes, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&acoes, 1, 2);
  pid_t pid = 0;
  const int r = ::posix_spawn(&pid, script.c_str(), &acoes, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acoes);
  if (r != 0) return -1;
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string UsuarioBrokerDe(const std::string& programa) {
  // The name goes into a shell command line: program names are letters only.
  for (unsigned char c : programa)
    if (!std::isalnum(c)) throw Exception("not a program name: " + programa);
  const std::string comando =
      "'" + (DiretorioFontes() / "scripts" / "broker.sh").string() + "' usuario '" + programa + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(comando.c_str(), "r"), ::pclose);
  if (!p) throw Exception("could not run scripts/broker.sh usuario");
  std::string usuario;
  char bloco[64];
  while (std::fgets(bloco, sizeof bloco, p.get())) usuario += bloco;
  while (!usuario.empty() && (usuario.back() == '\n' || usuario.back() == '\r')) usuario.pop_back();
  if (usuario.empty()) throw Exception("scripts/broker.sh has no broker user for program " + programa);
  return usuario;
}

int ComandoBrokerPrivado(const fs::path& pasta, int portaStomp, int portaOpenwire, const std::string& acao) {
  const int tentativas = acao == "start" ? 5 : 1;
  int rc = -1;
  for (int i = 0; i < tentativas; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::seconds(2));
    rc = ExecutarBrokerSh(pasta, portaStomp, portaOpenwire, acao);
    if (rc == 0) break;
  }
  return rc;
}

void ContarPartidaPonte() {
  const char* arquivo = std::getenv("NORVALE_PARTIDAS_PONTE");
  if (!arquivo || !*arquivo) return;
  // One short append per start: concurrent test processes' lines never interleave.
  const int fd = ::open(arquivo, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // The test executable's name, so that the run can say which ones start the most.
  std::error_code erro;
  const std::string exe = fs::read_symlink("/proc/self/exe", erro).filename().string();
  const std::string linha = std::to_string(::getpid()) + " " + (exe.empty() ? "?" : exe) + "\n";
  if (::write(fd, linha.data(), linha.size()) < 0) std::perror("NORVALE_PARTIDAS_PONTE");
  ::close(fd);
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
