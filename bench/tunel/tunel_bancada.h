#pragma once
// What the tunnel benchmarks share: the units in a SimuladorUnidades process (the SIMULADOR path
// the build gives), and how many of them the tunnel has logged in.
#include <spawn.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "plataforma/base/excecoes.h"
#include "servidores/tunel/conexoes.h"
#include "tests/suporte/ambiente.h"

extern char** environ;

namespace bench {

// Starts SimuladorUnidades with these arguments; its pid.
inline pid_t Simulador(const std::vector<std::string>& args) {
  std::vector<std::string> a{SIMULADOR};
  a.insert(a.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) throw Exception("spawn");
  return pid;
}

// Links that have logged in (a link before its login has no serial yet).
inline size_t Logados(tunel::TServidorTunel& s) {
  size_t n = 0;
  for (auto& x : s.getListaConexao()) n += !x.empty();
  return n;
}

}  // namespace bench
