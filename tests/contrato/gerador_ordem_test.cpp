// The generator's write-order lines: each own field exactly once, a struct without ancestor; the
// error names the file and line of the first such line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/suporte/ambiente.h"

namespace fs = std::filesystem;

namespace {

std::string Gerar(const std::string& descricao, int& rc) {
  fs::path dir = fs::temp_directory_path() / ("gerador_ordem_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "x.contrato") << descricao;
  std::string cmd = std::string("python3 ") + NORVALE_GERADOR + " --saida " + (dir / "out").string() + " " +
                    (dir / "x.contrato").string() + " 2> " + (dir / "err").string();
  rc = std::system(cmd.c_str());
  std::stringstream ss;
  ss << std::ifstream(dir / "err").rdbuf();
  fs::remove_all(dir);
  return ss.str();
}

TEST(GeradorOrdemEscrita, ErrosComArquivoELinha) {
  struct Caso {
    const char* descricao;
    const char* erro;
  };
  const Caso casos[] = {
      {"unit U\nstruct T\n  A : Integer\n  B : Integer\n  write order B, C\nend\n",
       "x.contrato:5: error: unknown field 'C' in the write order of T"},
      {"unit U\nstruct T\n  A : Integer\n  B : Integer\n  C : Integer\n  write order B\n  write order C\nend\n",
       "x.contrato:6: error: the write order of T leaves out A"},
      {"unit U\nstruct T\n  A : Integer\n  B : Integer\n  write order B, A, B\nend\n",
       "x.contrato:5: error: the write order of T names a field twice"},
      {"unit U\nstruct P\n  A : Integer\nend\nstruct T : P\n  B : Integer\n  write order B\nend\n",
       "x.contrato:7: error: a write order needs a struct without ancestor"},
      {"unit U\nstruct T\n  A : Integer\n  write order\nend\n", "x.contrato:4: error: expected 'write order"},
  };
  for (const Caso& c : casos) {
    int rc = 0;
    std::string err = Gerar(c.descricao, rc);
    EXPECT_NE(rc, 0) << c.descricao;
    EXPECT_NE(err.find(c.erro), std::string::npos) << err;
  }
  int rc = 1;
  Gerar(
      "unit U\noption ImportedFromNamespace = urn:x\nstruct T\n  A : Integer\n  B : string\n"
      "  write order B, A\nend\narray L of T\n",
      rc);
  EXPECT_EQ(rc, 0);
}

}  // namespace
