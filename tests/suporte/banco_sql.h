#pragma once
// Small database chores the server suites share: the project's database script on a test's own
// database, a count read in its own transaction, a statement run and committed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "plataforma/bd/banco.h"
#include "tests/suporte/ambiente.h"

namespace teste {

// scripts/database.sh <acao> <alvo> ("seed", "migrate" ...), its output dropped; a failure fails the
// test where it is called.
inline void ScriptBanco(const std::string& acao, const std::string& alvo) {
  const std::string cmd =
      "'" + (DiretorioFontes() / "scripts" / "database.sh").string() + "' " + acao + " '" + alvo + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The first column of the first row of `sql` (0 when there is no row), read in its own transaction.
inline int64_t Contar(plataforma::bd::TBancoDados& banco, const std::string& sql) {
  plataforma::bd::TTransacao t(banco);
  plataforma::bd::TComando q(t, sql);
  q.Executar();
  int64_t n = q.Proximo() ? q.Campo(0u).AsInt64() : 0;
  q.Fechar();
  t.Commit();
  return n;
}

// Runs `sql` (DDL too) in its own transaction and commits.
inline void Executar(plataforma::bd::TBancoDados& banco, const std::string& sql) {
  plataforma::bd::TTransacao t(banco);
  banco.ExecutarDireto(t, sql);
  t.Commit();
}

}  // namespace teste
