#pragma once
// What the store's tests share: a seeded database (the demonstration fleet: trackers N0000001 ..
// N0000100 on vehicles 1 .. 100), row counts, and waiting.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "plataforma/bd/banco.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

namespace teste_dbd {

using namespace std::chrono_literals;

inline void Semear(const std::string& alvo) {
  const std::string cmd =
      "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() + "' seed '" + alvo + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

inline bool Aguardar(const std::function<bool()>& cond, std::chrono::milliseconds limite = 20s) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (std::chrono::steady_clock::now() < fim) {
    if (cond()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return cond();
}

inline int64_t Contar(plataforma::bd::TBancoDados& banco, const std::string& sql) {
  plataforma::bd::TTransacao t(banco);
  plataforma::bd::TComando q(t, sql);
  q.Executar();
  int64_t n = q.Proximo() ? q.Campo(0u).AsInt64() : 0;
  q.Fechar();
  t.Commit();
  return n;
}

inline void Executar(plataforma::bd::TBancoDados& banco, const std::string& sql) {
  plataforma::bd::TTransacao t(banco);
  banco.ExecutarDireto(t, sql);
  t.Commit();
}

}  // namespace teste_dbd
