// Body writer and typed reader.
#include <gtest/gtest.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/json/escritor.h"
#include "plataforma/json/leitor.h"

using namespace plataforma::json;

TEST(EscritorJson, MembrosNaOrdemSemEspacos) {
  std::string s;
  Escritor e(s);
  e.AbrirObjeto();
  e.Nome("A");
  e.Texto("");
  e.Nome("B");
  e.Inteiro(5);
  e.Nome("L");
  e.AbrirLista();
  e.Booleano(true);
  e.AbrirObjeto();
  e.FecharObjeto();
  e.Numero(2.5);
  e.FecharLista();
  e.FecharObjeto();
  EXPECT_EQ(s, R"({"A":"","B":5,"L":[true,{},2.5]})");
}

TEST(EscritorJson, EscapesDeTexto) {
  struct Caso {
    std::string entrada, esperado;
    size_t invalidos;
  };
  const Caso casos[] = {
      {"a/b", R"("a\/b")", 0},
      {"aspas \" e \\", R"("aspas \" e \\")", 0},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")", 0},
      {std::string("\x01\x1f\x00", 3), R"("\u0001\u001f\u0000")", 0},
      {"ação", "\"ação\"", 0},
      {"\xf0\x9f\x9a\x9a", "\"\xf0\x9f\x9a\x9a\"", 0},  // four bytes, well formed
      // Not UTF-8: each stray byte goes out as its Windows-1252 character, never as it is.
      {"a\x80"
       "b\x9f",
       "\"a€bŸ\"", 2},
      {"\x81\x8d\x90", "\"\xc2\x81\xc2\x8d\xc2\x90\"", 3},  // undefined bytes keep their code point
      {"x\xc3", "\"xÃ\"", 1},                               // a sequence cut at the end
      {"\xe2\x82/", "\"â‚\\/\"", 2},                        // cut before the slash
      {"\xc3(", "\"Ã(\"", 1},                               // a lead byte without its follower
      {"\xc0\xaf", "\"À¯\"", 2},                            // an overlong slash
      {"\xed\xa0\x80", "\"í\xc2\xa0€\"", 3},                // a surrogate
      {"ç\xe7ç", "\"ççç\"", 1},                             // one Latin-1 byte among UTF-8
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.entrada);
    std::string s;
    EXPECT_EQ(AcrescentarTexto(s, c.entrada), c.invalidos);
    EXPECT_EQ(s, c.esperado);
    EXPECT_NO_THROW(Analisar(s));  // what is written always parses
  }
  std::string s;
  AcrescentarTextoCp1252(s, "\xe7\x80/\x81");  // ç, €, slash, an undefined byte kept as U+0081
  EXPECT_EQ(s, "\"ç€\\/\xc2\x81\"");
}

// The writer counts what it had to map, names included, so the body's sender can log it.
TEST(EscritorJson, ContaBytesInvalidosDoCorpo) {
  std::string s;
  Escritor e(s);
  e.AbrirObjeto();
  e.Nome("N\xe3o");
  e.Texto("ok");
  e.Nome("T");
  e.Texto("\x93x\x94");
  e.Nome("D");
  e.TextoCp1252("\x93");  // device bytes by design: not a mistake
  e.FecharObjeto();
  EXPECT_EQ(e.BytesInvalidos(), 3u);
  EXPECT_EQ(s, "{\"Não\":\"ok\",\"T\":\"“x”\",\"D\":\"“\"}");
}

TEST(EscritorJson, Numeros) {
  const std::pair<double, const char*> casos[] = {
      {5, "5"},
      {2.5, "2.5"},
      {-0.5, "-0.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345.0, "123456789012345"},
      {static_cast<double>(1234567890123456789LL), "1.23456789012346e+18"},
      {1e15, "1e+15"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {45292.5, "45292.5"},
  };
  for (auto [v, esperado] : casos) EXPECT_EQ(TextoNumero(v), esperado) << v;
}

TEST(EscritorJson, UsoErrado) {
  std::string s;
  Escritor e(s);
  e.AbrirObjeto();
  EXPECT_THROW(e.Texto("sem nome"), EConvertError);
  EXPECT_THROW(e.FecharLista(), EConvertError);
}

TEST(LeitorJson, LeiturasTipadas) {
  Json j = Analisar(R"({"n":2.5,"t":"x","b":true,"nulo":null})");
  EXPECT_EQ(LerNumero(j, "n"), 2.5);
  EXPECT_EQ(LerTexto(j, "t"), "x");
  EXPECT_TRUE(LerBooleano(j, "b"));
  EXPECT_EQ(LerNumero(j, "falta"), 0);
  EXPECT_EQ(LerTexto(j, "falta"), "");
  EXPECT_FALSE(LerBooleano(j, "falta"));
  EXPECT_EQ(LerNumero(j, "N"), 0);  // names are exact
  // A member of another kind fails, and null is another kind: only a missing member reads as
  // the default.
  for (auto f : std::initializer_list<std::function<void()>>{
           [&] { LerNumero(j, "t"); }, [&] { LerTexto(j, "b"); }, [&] { LerBooleano(j, "n"); },
           [&] { LerNumero(j, "nulo"); }, [&] { LerTexto(j, "nulo"); }, [&] { LerBooleano(j, "nulo"); }}) {
    try {
      f();
      ADD_FAILURE();
    } catch (const EInvalidCast& e) {
      EXPECT_STREQ(e.what(), "Invalid class typecast");
    }
  }
  EXPECT_THROW(Analisar("{\"a\":"), EConvertError);
}

// Keys of growing tables come as numbers or as their text, past the 32-bit range and up to 2^53
// and beyond as integers: none of them may lose its last digits.
TEST(LeitorJson, InteiroOuTextoInteiroA64Bits) {
  const Json j = Analisar(
      R"({"a":3000000000,"b":"4294967301","c":9007199254740993,"d":12.9,"e":"x","f":true,"g":null,"h":-2147483649})");
  const std::pair<const char*, int64_t> casos[] = {
      {"a", 3000000000LL},  {"b", 4294967301LL}, {"c", 9007199254740993LL}, {"d", 12}, {"e", 0}, {"f", 0}, {"g", 0},
      {"h", -2147483649LL}, {"falta", 0}};
  for (const auto& [nome, esperado] : casos) EXPECT_EQ(LerInteiroOuTexto(j, nome), esperado) << nome;
}

TEST(LeitorJson, OrdemPreservadaEIdaEVolta) {
  std::string s;
  Escritor e(s);
  e.AbrirObjeto();
  e.Nome("z");
  e.Texto("a/b\n");
  e.Nome("a");
  e.Numero(1e-7);
  e.FecharObjeto();
  Json j = Analisar(s);
  EXPECT_EQ(j.begin().key(), "z");
  EXPECT_EQ(LerTexto(j, "z"), "a/b\n");
  EXPECT_EQ(LerNumero(j, "a"), 1e-7);
}
