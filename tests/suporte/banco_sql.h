#pragma once
// Small database chores the server suites share: the project's database script on a test's own
// database, a count read in its own transaction, a statement run and committed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

// Fence 7 of company 1, the alarm suites' square of about 2 km around (-23.55, -46.63) that their
// positions and events go in and out of: macro-sector 70 draws it.
inline std::vector<std::string> CercaDeTeste() {
  std::vector<std::string> v = {
      "INSERT INTO CERCASELETRONICAS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (7, 1, 'Base', 'F')",
      "INSERT INTO CERCASELETRONICAS_AREAS (CODIGO, CODIGOCERCA, CODIGOSETOR, CODIGOMACROSETOR) VALUES (1, 7, 0, 70)"};
  const int32_t cantos[4][2] = {
      {-23540000, -46640000}, {-23540000, -46620000}, {-23560000, -46620000}, {-23560000, -46640000}};
  for (int i = 0; i < 4; ++i)
    v.push_back("INSERT INTO MACROSETORES_COORDENADAS (CODIGO, CODIGOMACROSETOR, LATITUDE, LONGITUDE) VALUES (" +
                std::to_string(i + 1) + ", 70, " + std::to_string(cantos[i][0]) + ", " + std::to_string(cantos[i][1]) +
                ")");
  return v;
}

// Runs `sql` (DDL too) in its own transaction and commits.
inline void Executar(plataforma::bd::TBancoDados& banco, const std::string& sql) {
  plataforma::bd::TTransacao t(banco);
  banco.ExecutarDireto(t, sql);
  t.Commit();
}

}  // namespace teste
