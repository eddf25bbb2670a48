#pragma once
// What the broker benchmarks share: a nanosecond clock, percentiles, and the broker user's
// credentials made by scripts/broker.sh (the password is read, never printed).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include "plataforma/base/excecoes.h"

namespace bench {

inline long long AgoraNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline double Percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

inline double Mediana(std::vector<double> v) { return Percentil(std::move(v), 0.5); }

// Peak and current resident memory of the process, in MiB.
inline std::pair<double, double> MemoriaMiB() {
  std::ifstream f("/proc/self/status");
  double pico = 0, atual = 0;
  for (std::string l; std::getline(f, l);) {
    if (l.rfind("VmHWM:", 0) == 0) pico = std::atof(l.c_str() + 6) / 1024;
    if (l.rfind("VmRSS:", 0) == 0) atual = std::atof(l.c_str() + 6) / 1024;
  }
  return {pico, atual};
}

struct Credenciais {
  std::string login, senha;
};

// var/ comes from NORVALE_VAR_DIR, else the folder given at build time.
inline Credenciais LerCredenciais(const std::string& usuario, const std::string& varPadrao) {
  std::string var = varPadrao;
  if (const char* v = std::getenv("NORVALE_VAR_DIR"); v && *v) var = v;
  std::ifstream in(var + "/activemq/credenciais/" + usuario + ".ini");
  if (!in) throw Exception("no credentials for " + usuario + ": run scripts/broker.sh start");
  Credenciais c;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("Login=", 0) == 0) c.login = l.substr(6);
    if (l.rfind("Senha=", 0) == 0) c.senha = l.substr(6);
  }
  return c;
}

}  // namespace bench
