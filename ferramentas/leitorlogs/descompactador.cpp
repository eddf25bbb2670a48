/*
 * Brings missing day logs back from their archives by running 7-Zip as a child process.
 * DescompactarLogsPeriodo walks the days and calls DescompactarLogDia for each absent log, which
 * checks the name, has Executar unpack into a scratch folder under a time limit, and renames the
 * one wanted file into place.
 */
#include "ferramentas/leitorlogs/descompactador.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"

extern char** environ;
namespace fs = std::filesystem;

namespace leitorlogs {

namespace {

// Runs the program with these arguments, its output to /dev/null; -1 when it could not start,
// -2 when it ran past the limit (it is then killed), else its exit status.
int Executar(const std::vector<std::string>& args, std::chrono::milliseconds limite) {
  // The pointers refer to the strings in args, and the list must end in a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  // With an empty standard input, a question from the program meets end of file instead of
  // waiting.
  posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const bool comCaminho = args[0].find('/') != std::string::npos;
  const int r = comCaminho ? posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ)
                           : posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  if (r != 0) return -1;
  const auto fim = std::chrono::steady_clock::now() + limite;
  for (;;) {
    int st = 0;
    // Polled about every 20 ms without blocking, so the limit can be checked. A child ended by a
    // signal gives -1, like a failed start.
    const pid_t w = waitpid(pid, &st, WNOHANG);
    if (w == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (w < 0) return -1;
    if (std::chrono::steady_clock::now() >= fim) {
      kill(pid, SIGKILL);
      // Collects the killed child, which would otherwise remain a zombie.
      waitpid(pid, &st, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

bool NomeSeguro(const std::string& nome) {
  if (nome.empty() || nome == "." || nome == ".." || nome.find("..") != std::string::npos) return false;
  // unsigned char matters: with a signed char, bytes from 0x80 up, as in accented names, would be
  // negative and refused by the c < 0x20 test.
  for (unsigned char c : nome)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}

bool DescompactarLogDia(const fs::path& pasta, const std::string& arquivo, const TOpcoes7z& opcoes,
                        const std::function<void(const std::string&)>& log) {
  auto Log = [&](const std::string& s) {
    if (log) log(s);
  };
  if (!NomeSeguro(arquivo)) {
    Log("DescompactarLogDia: nome de arquivo recusado: " + arquivo);
    return false;
  }
  std::error_code ec;
  const fs::path destino = pasta / arquivo;
  if (fs::exists(destino, ec)) return true;
  const fs::path pacote = pasta / ("bkp_" + fs::path(arquivo).replace_extension(".7z").string());
  if (!fs::is_regular_file(pacote, ec)) return false;
  // A private scratch folder beside the logs: the archive's other entries never reach the
  // unit's folder.
  std::string modelo = (pasta / ".descompactando_XXXXXX").string();
  // mkdtemp writes the real name over the X's, so modelo then holds the created path.
  if (!::mkdtemp(modelo.data())) {
    Log("DescompactarLogDia: pasta temporária não criada em " + pasta.string());
    return false;
  }
  const fs::path temp = modelo;
  const int r =
      Executar({opcoes.Programa, "x", "-y", "-bd", "-o" + temp.string(), pacote.string(), arquivo}, opcoes.TempoLimite);
  bool ok = false;
  if (r == -1) {
    Log("DescompactarLogDia: 7-Zip não pôde ser executado: " + opcoes.Programa);
  } else if (r == -2) {
    Log("DescompactarLogDia: 7-Zip excedeu o tempo limite com " + pacote.string());
  } else {
    struct stat st {};
    const fs::path extraido = temp / arquivo;
    // lstat does not follow links, so a symbolic link under the wanted name is refused like a
    // folder. The file's presence decides; the exit status r goes just to the log line.
    if (::lstat(extraido.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      fs::rename(extraido, destino, ec);
      ok = !ec;
      if (ec) Log("DescompactarLogDia: " + ec.message());
    } else {
      Log(fmt::format("DescompactarLogDia: {} não traz {} (saída do 7-Zip {})", pacote.string(), arquivo, r));
    }
  }
  fs::remove_all(temp, ec);
  return ok;
}

int DescompactarLogsPeriodo(const fs::path& pasta, const std::string& serial, double inicio, double fim,
                            const TOpcoes7z& opcoes, const std::function<void(const std::string&)>& log) {
  if (!NomeSeguro(serial)) {
    if (log) log("DescompactarLogsPeriodo: pasta de dispositivo recusada: " + serial);
    return 0;
  }
  int n = 0;
  // Whole days are compared because inicio may carry a time. From 10.75 to 12.25 the loop runs at
  // 10.75, 11.75 and 12.75; without floor the last day would be missed.
  for (double dia = inicio; std::floor(dia) <= std::floor(fim); dia += 1) {
    const std::string nome = "avl_" + serial + "_" + plataforma::CarimboDia(dia) + ".log";
    std::error_code ec;
    if (fs::exists(pasta / nome, ec)) continue;
    if (DescompactarLogDia(pasta, nome, opcoes, log)) ++n;
  }
  return n;
}

}  // namespace leitorlogs
