#pragma once
// The window benchmarks' child programs: started without a shell on the offscreen platform, their
// output dropped, optionally fed through a pipe on standard input (the window's test driver).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>
#include "plataforma/base/excecoes.h"

extern char** environ;

namespace bench_janela {

// Starts args[0] with args; with `entrada`, its standard input is a pipe whose writing end is
// returned there.
inline pid_t Lancar(const std::vector<std::string>& args, int* entrada = nullptr) {
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  int canal[2] = {-1, -1};
  if (entrada) {
    if (pipe2(canal, O_CLOEXEC) != 0) throw Exception("pipe");
    posix_spawn_file_actions_adddup2(&acoes, canal[0], 0);
  }
  posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> a = args;
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid;
  const int r = posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acoes);
  if (entrada) {
    close(canal[0]);
    *entrada = canal[1];
  }
  if (r != 0) throw Exception("spawn " + args[0]);
  return pid;
}

// The child's exit status (-1 when a signal ended it).
inline int Aguardar(pid_t pid) {
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// One line to the window's test driver.
inline void Roteiro(int entrada, const std::string& linha) {
  const std::string x = linha + "\n";
  if (entrada >= 0 && write(entrada, x.data(), x.size()) < 0) throw Exception("roteiro");
}

inline double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace bench_janela
