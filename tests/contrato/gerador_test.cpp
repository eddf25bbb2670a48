// The generator names the file and line of a bad description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/suporte/ambiente.h"

namespace fs = std::filesystem;

namespace {
std::string Gerar(const std::string& descricao, int& rc) {
  fs::path dir = fs::temp_directory_path() / ("gerador_test_" + std::to_string(::getpid()));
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
}  // namespace

TEST(Gerador, ErrosComArquivoELinha) {
  struct Caso {
    const char* descricao;
    const char* erro;
  };
  const Caso casos[] = {
      {"unit U\nstruct T\n  A : Integer\n  B : TNada\nend\n", "x.contrato:4: error: unknown type 'TNada'"},
      {"unit U\nstruct T\n  A : Integer\n  a : string\nend\n",
       "x.contrato:4: error: duplicate field 'a' in struct T (first at line 3)"},
      {"unit U\n\nstruct T\n  A : Integer\n", "x.contrato:3: error: struct T has no 'end'"},
      {"unit U\nstruct T\n  A : Integer\nstruct V\nend\n", "x.contrato:4: error: bad field line"},
      {"unit U\narray L of bytes\n", "x.contrato:2: error: 'bytes' cannot be an array element"},
      {"unit U\nstruct T : L\nend\narray L of Integer\n", "x.contrato:2: error: ancestor 'L' of T is not a struct"},
      {"struct T\nend\n", "x.contrato:1: error: 'struct' before the 'unit' line"},
  };
  for (const Caso& c : casos) {
    int rc = 0;
    std::string err = Gerar(c.descricao, rc);
    EXPECT_NE(rc, 0) << c.descricao;
    EXPECT_NE(err.find(c.erro), std::string::npos) << err;
  }
  int rc = 1;
  Gerar("unit U\noption library = U\nenum E\n  A\nend\nstruct T\n  e : E\n  class : Integer\nend\n", rc);
  EXPECT_EQ(rc, 0);
}
