#include "plataforma/base/cp1252.h"
#include "plataforma/base/texto.h"

#include <gtest/gtest.h>

using namespace plataforma;

TEST(Cp1252, TodoByteFazIdaEVolta) {
  std::string todos;
  for (int b = 0; b < 256; ++b) todos += static_cast<char>(b);
  EXPECT_EQ(Utf8ParaCp1252(Cp1252ParaUtf8(todos)), todos);
}

TEST(Cp1252, ConversoesConhecidas) {
  EXPECT_EQ(Cp1252ParaUtf8("\x80"), "\u20AC");
  EXPECT_EQ(Cp1252ParaUtf8("S\xE3o Jo\xE3o"), "São João");
  EXPECT_EQ(Utf8ParaCp1252("Início ç €"),
            "In\xED"
            "cio \xE7 \x80");
  EXPECT_EQ(Utf8ParaCp1252("日本"), "??");
  // A stray byte that is not UTF-8 is kept as the Windows-1252 byte it already is.
  EXPECT_EQ(Utf8ParaCp1252("Jos\xE9"), "Jos\xE9");
  EXPECT_EQ(Cp1252ParaUtf8("\x81\x8D"), "\u0081\u008D");
}

TEST(Texto, CaixaPortugues) {
  EXPECT_TRUE(IgualSemCaixa("AÇÃO", "ação"));
  EXPECT_TRUE(IgualSemCaixa("São João", "SÃO JOÃO"));
  EXPECT_FALSE(IgualSemCaixa("acao", "ação"));
  EXPECT_LT(CompararSemCaixa("abc", "ABD"), 0);
  EXPECT_GT(CompararSemCaixa("abcd", "ABC"), 0);
  EXPECT_EQ(MaiusculasPt("coração"), "CORAÇÃO");
  EXPECT_TRUE(ContemSemCaixa("Rota DBClient.Bridge.X", "dbclient.bridge"));
}

TEST(Texto, Utilitarios) {
  EXPECT_EQ(Aparar("  a b \r\n"), "a b");
  EXPECT_EQ(Dividir("a;;b", ';'), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Substituir("a/b/c", "/", "\\/"), "a\\/b\\/c");
  long long v = 0;
  EXPECT_TRUE(LerInteiro(" -42 ", v));
  EXPECT_EQ(v, -42);
  EXPECT_FALSE(LerInteiro("4x", v));
  EXPECT_FALSE(LerInteiro("", v));
}
