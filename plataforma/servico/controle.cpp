// Lock and pid files, and the control routines of the supervision programs.
#include "plataforma/servico/arquivos.h"
#include "plataforma/servico/servico.h"

#include "plataforma/base/excecoes.h"

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Decides whether a program runs on a configuration folder, and starts or stops it. The lock is
// the authority: `Consultar` probes it with a shared try that an instance's exclusive lock
// refuses, and the pid file only says which process to signal. `Parar` builds on that answer,
// signals the process after checking that it has the lock file open, then polls until the lock is
// free. The public functions at the end check their arguments and map the results to exit or state
// codes. `IniciarServico` works apart from the lock: it spawns the program as a daemon and returns
// the launcher's exit code.
extern char** environ;

namespace plataforma::servico {
namespace fs = std::filesystem;

namespace detalhe {

bool NomeProgramaValido(const std::string& programa) {
  if (programa.empty() || programa == "." || programa == "..") return false;
  // A '/' would place the lock and pid files in another folder, and a NUL would cut the path short
  // at `c_str()`.
  for (char c : programa)
    if (c == '/' || c == '\0') return false;
  return true;
}

Arquivos ArquivosDe(const std::string& programa, const fs::path& pasta, const fs::path& arquivoPid) {
  Arquivos a;
  a.programa = programa;
  a.pasta = pasta;
  // The lock stays in the folder even when a pid file is given, so two starts with different pid
  // files still exclude each other: program "x" on /c locks /c/x.lock in both.
  a.trava = pasta / (programa + ".lock");
  a.pid = arquivoPid.empty() ? pasta / (programa + ".pid") : arquivoPid;
  return a;
}

namespace {
std::string Erro(int e) { return std::strerror(e); }

// Owns one descriptor and closes it on every return path; copying is disabled because two owners
// would close the same number twice.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};
}  // namespace

Consulta Consultar(const Arquivos& a) {
  Consulta c;
  std::error_code ec;
  if (!fs::is_directory(a.pasta, ec)) {
    c.erro = fmt::format("pasta de configuração inexistente: {}", a.pasta.string());
    return c;
  }
  bool emUso = false;
  // Opened without O_CREAT, so a query leaves no file behind; a missing lock file (ENOENT) counts
  // as not in use.
  Fd trava(::open(a.trava.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (trava.fd < 0) {
    if (errno != ENOENT) {
      c.erro = fmt::format("não foi possível abrir {}: {}", a.trava.string(), Erro(errno));
      return c;
    }
  } else if (::flock(trava.fd, LOCK_SH | LOCK_NB) == 0) {
    ::flock(trava.fd, LOCK_UN);
  } else if (errno == EWOULDBLOCK) {
    emUso = true;
  } else {
    c.erro = fmt::format("não foi possível consultar {}: {}", a.trava.string(), Erro(errno));
    return c;
  }
  // The pid is read whatever the lock said, so a running instance can come back with pid 0, as
  // when it has the lock but has not written its pid file yet.
  c.pid = LerPid(a.pid);
  if (emUso)
    c.situacao = Situacao::EmExecucao;
  else
    c.situacao = fs::exists(fs::symlink_status(a.pid, ec)) ? Situacao::ParadoPidObsoleto : Situacao::Parado;
  return c;
}

// Returns an open descriptor that the caller must keep for as long as it wants the lock. The lock
// belongs to the open file, so copies inherited through fork keep it until the last one is closed.
int TomarTrava(const fs::path& trava) {
  // Close-on-exec: a process that the program starts must not keep the lock after it ends.
  int fd = ::open(trava.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return -1;
  // A status query holds a shared lock for an instant; only a lock that stays taken means
  // another instance.
  for (int tentativa = 0;; ++tentativa) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    const int e = errno;
    // Try 0 to try 10 with 50 ms between them: about half a second before the lock counts as
    // taken.
    if (e != EWOULDBLOCK || tentativa == 10) {
      ::close(fd);
      // `close` may change errno, which the caller reads to tell a taken lock from another
      // failure.
      errno = e;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool GravarPid(const fs::path& arquivo, pid_t pid, std::string& erro) {
  // The temporary file sits beside the target, since a rename replaces a file in one step only
  // within one filesystem: "x.pid" for pid 1234 goes through "x.pid.1234.tmp".
  const fs::path temp = arquivo.string() + fmt::format(".{}.tmp", pid);
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (fd.fd < 0) {
    erro = fmt::format("não foi possível gravar {}: {}", arquivo.string(), Erro(errno));
    return false;
  }
  const std::string texto = fmt::format("{}\n", pid);
  if (::write(fd.fd, texto.data(), texto.size()) != static_cast<ssize_t>(texto.size()) ||
      ::rename(temp.c_str(), arquivo.c_str()) != 0) {
    erro = fmt::format("não foi possível gravar {}: {}", arquivo.string(), Erro(errno));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

pid_t LerPid(const fs::path& arquivo) {
  Fd fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.fd < 0) return 0;
  char buf[32];
  const ssize_t n = ::read(fd.fd, buf, sizeof buf);
  // A full buffer may be a truncated number, so it is refused along with empty files and read
  // errors.
  if (n <= 0 || n == static_cast<ssize_t>(sizeof buf)) return 0;
  // Digits and an optional line end, nothing else: "0", "-1" or garbage must never reach kill().
  long long v = 0;
  ssize_t i = 0;
  for (; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) {
    v = v * 10 + (buf[i] - '0');
    // Checked after each digit, so `v` cannot overflow and the result fits a 32-bit pid.
    if (v > 0x7fffffff) return 0;
  }
  if (i == 0) return 0;
  for (; i < n; ++i)
    if (buf[i] != '\n' && buf[i] != '\r') return 0;
  // "123\n" gives 123, while "1\n" and "12 3" give 0.
  return v > 1 ? static_cast<pid_t>(v) : 0;
}

void RemoverPid(const fs::path& arquivo, pid_t pid) {
  if (LerPid(arquivo) == pid) ::unlink(arquivo.c_str());
}

// Compares device and inode of each entry in the process's fd folder with the lock file's, so the
// path used to open it does not matter. A folder that cannot be listed, as when the process has
// ended, gives false.
bool ProcessoTemTrava(pid_t pid, const fs::path& trava) {
  struct stat alvo {};
  if (::stat(trava.c_str(), &alvo) != 0) return false;
  std::error_code ec;
  for (fs::directory_iterator it(fs::path("/proc") / std::to_string(pid) / "fd", ec), fim; !ec && it != fim;
       it.increment(ec)) {
    struct stat st {};
    if (::stat(it->path().c_str(), &st) == 0 && st.st_dev == alvo.st_dev && st.st_ino == alvo.st_ino) return true;
  }
  return false;
}

// An instance that is already stopped is a success, with no signal sent.
int Parar(const Arquivos& a, std::chrono::milliseconds tempoLimite, std::string& mensagem) {
  const Consulta c = Consultar(a);
  switch (c.situacao) {
    case Situacao::Indeterminada: mensagem = c.erro; return SaidaFalha;
    case Situacao::Parado:
    case Situacao::ParadoPidObsoleto: mensagem = fmt::format("{}: não está em execução", a.programa); return SaidaOk;
    case Situacao::EmExecucao: break;
  }
  if (c.pid == 0) {
    mensagem = fmt::format("{}: em execução, mas {} não informa um pid válido", a.programa, a.pid.string());
    return SaidaFalha;
  }
  if (!ProcessoTemTrava(c.pid, a.trava)) {
    mensagem = fmt::format("{}: o pid {} de {} não é a instância em execução; nenhum sinal enviado", a.programa, c.pid,
                           a.pid.string());
    return SaidaFalha;
  }
  if (::kill(c.pid, SIGTERM) != 0) {
    mensagem = fmt::format("{}: não foi possível sinalizar o pid {}: {}", a.programa, c.pid, Erro(errno));
    return SaidaFalha;
  }
  const auto limite = std::chrono::steady_clock::now() + tempoLimite;
  for (;;) {
    // The state is read before the deadline is tested, so even a zero limit gets one check after
    // the signal. An undetermined answer does not count as stopped; the wait goes on.
    const Consulta agora = Consultar(a);
    if (agora.situacao == Situacao::Parado || agora.situacao == Situacao::ParadoPidObsoleto) {
      mensagem = fmt::format("{}: parado", a.programa);
      return SaidaOk;
    }
    if (std::chrono::steady_clock::now() >= limite) {
      mensagem = fmt::format("{}: o pid {} não terminou em {} s", a.programa, c.pid,
                             std::chrono::duration_cast<std::chrono::seconds>(tempoLimite).count());
      return SaidaFalha;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace detalhe

int ServiceGetStatus(const std::string& programa, const fs::path& pastaConfig) {
  if (!detalhe::NomeProgramaValido(programa) || pastaConfig.empty()) return EstadoIndeterminado;
  switch (detalhe::Consultar(detalhe::ArquivosDe(programa, fs::absolute(pastaConfig))).situacao) {
    case detalhe::Situacao::EmExecucao: return EstadoEmExecucao;
    case detalhe::Situacao::Parado:
    // A leftover pid file makes no difference here: a free lock means stopped.
    case detalhe::Situacao::ParadoPidObsoleto: return EstadoParado;
    default: return EstadoIndeterminado;
  }
}

int PararServico(const std::string& programa, const fs::path& pastaConfig, std::chrono::seconds tempoLimite,
                 std::string* mensagem) {
  std::string texto;
  int r = SaidaFalha;
  if (!detalhe::NomeProgramaValido(programa))
    texto = fmt::format("nome de programa inválido: \"{}\"", programa);
  else if (pastaConfig.empty())
    texto = "pasta de configuração vazia";
  else
    r = detalhe::Parar(detalhe::ArquivosDe(programa, fs::absolute(pastaConfig)), tempoLimite, texto);
  // Filled on success too; a null pointer means the caller wants only the code.
  if (mensagem) *mensagem = texto;
  return r;
}

int IniciarServico(const fs::path& executavel, const fs::path& pastaConfig) {
  // The paths go to the program as separate arguments (no shell), so no character in them
  // can change what runs; they only have to name a real program and a real folder.
  if (!executavel.is_absolute())
    throw Exception(fmt::format("IniciarServico: o executável deve ter caminho absoluto: {}", executavel.string()));
  std::error_code ec;
  const fs::path exe = fs::canonical(executavel, ec);
  if (ec || !fs::is_regular_file(exe) || ::access(exe.c_str(), X_OK) != 0)
    throw Exception(fmt::format("IniciarServico: executável inválido: {}", executavel.string()));
  const fs::path pasta = fs::absolute(pastaConfig, ec);
  if (pastaConfig.empty() || ec || !fs::is_directory(pasta))
    throw Exception(fmt::format("IniciarServico: pasta de configuração inexistente: {}", pastaConfig.string()));

  std::vector<std::string> args = {exe.string(), "--daemon", "--config-dir", pasta.string()};
  std::vector<char*> argv;
  // `argv` points into the strings of `args`, which must stay unchanged and alive until the spawn.
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  // The caller's blocked or ignored signals must not leak into the service.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t vazio, padrao;
  sigemptyset(&vazio);
  sigemptyset(&padrao);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&padrao, s);
  posix_spawnattr_setsigmask(&attr, &vazio);
  posix_spawnattr_setsigdefault(&attr, &padrao);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int r = ::posix_spawn(&pid, exe.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  // `posix_spawn` returns the error number itself, so `r` is formatted rather than errno.
  if (r != 0)
    throw Exception(fmt::format("IniciarServico: não foi possível executar {}: {}", exe.string(), std::strerror(r)));

  int status = 0;
  // This wait is short-lived by design of `--daemon`: the spawned process exits once the daemon
  // has reported its start or ended. A signal that interrupts the wait only restarts it.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw Exception(fmt::format("IniciarServico: waitpid: {}", std::strerror(errno)));
  }
  // The launcher's own code passes through, including the one for an instance already running;
  // death by a signal becomes a failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : SaidaFalha;
}

}  // namespace plataforma::servico
