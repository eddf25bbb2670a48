// The password check against the stored salted hashes: the hash primitives against published
// vectors and the database script's own output, then what matches and what never does.
#include <gtest/gtest.h>

#include <string>

#include "plataforma/base/senha.h"

using namespace plataforma;

namespace {

std::string Hex(const std::vector<uint8_t>& v) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (auto b : v) {
    s += d[b >> 4];
    s += d[b & 15];
  }
  return s;
}

// Made by the same routine as scripts/database.sh (Python's hashlib), 1000 iterations, for the
// password "Senha Ção".
constexpr const char* kArmazenada =
    "pbkdf2_sha256$1000$AAECAwQFBgcICQoLDA0ODw==$qORUfvbVtokOY6OwifunGxNCT4kwcpo8t1HtlgHoMWI=";

TEST(Senha, PrimitivasBatemComVetoresConhecidos) {
  EXPECT_EQ(Hex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Hex(Sha256(std::string(60, 'b'))),
            "bbeb514bf12fdef276e7fde1f3cadc8fd1ec8ec070d893bd98f5d1b383de66cf");  // padding spills into a second block
  EXPECT_EQ(Hex(Sha256(std::string(1000, 'a'))), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
  EXPECT_EQ(Hex(Pbkdf2Sha256("passwd", "salt", 1, 64)),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

TEST(Senha, SoASenhaExataConfere) {
  struct Caso {
    const char* senha;
    const char* armazenada;
    bool confere;
  };
  const std::string semPreenchimentoValido =
      "pbkdf2_sha256$1000$AAECAwQFBgcICQoLDA0ODw=$qORUfvbVtokOY6OwifunGxNCT4kwcpo8t1HtlgHoMWI=";
  const Caso casos[] = {
      {"Senha Ção", kArmazenada, true},
      {"senha ção", kArmazenada, false},  // case is significant
      {"SENHA ÇÃO", kArmazenada, false},
      {"Senha Ção ", kArmazenada, false},
      {"", kArmazenada, false},
      {"Senha Ção", "Senha Ção", false},  // plain text stored matches nothing
      {"", "", false},                    // an unknown user's empty entry
      {"Senha Ção", "pbkdf2_sha256$1000$AAECAwQFBgcICQoLDA0ODw==", false},
      {"Senha Ção", "pbkdf2_sha256$0$AAECAwQFBgcICQoLDA0ODw==$qORUfvbVtokOY6OwifunGxNCT4kwcpo8t1HtlgHoMWI=", false},
      {"Senha Ção",
       "pbkdf2_sha256$99999999999$AAECAwQFBgcICQoLDA0ODw==$qORUfvbVtokOY6OwifunGxNCT4kwcpo8t1HtlgHoMWI=", false},
      {"Senha Ção", "pbkdf2_sha256$1000x$AAECAwQFBgcICQoLDA0ODw==$qORUfvbVtokOY6OwifunGxNCT4kwcpo8t1HtlgHoMWI=", false},
      {"Senha Ção", semPreenchimentoValido.c_str(), false},
      {"Senha Ção", "pbkdf2_sha1$1000$AAECAwQFBgcICQoLDA0ODw==$qORUfvbVtokOY6OwifunGxNCT4kwcpo8t1HtlgHoMWI=", false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(VerificarSenha(c.senha, c.armazenada), c.confere) << c.senha << " / " << c.armazenada;
}

TEST(Senha, Base64ComPreenchimento) {
  std::string s;
  ASSERT_TRUE(DecodificarBase64("TWFu", s));
  EXPECT_EQ(s, "Man");
  ASSERT_TRUE(DecodificarBase64("TWE=", s));
  EXPECT_EQ(s, "Ma");
  ASSERT_TRUE(DecodificarBase64("TQ==", s));
  EXPECT_EQ(s, "M");
  EXPECT_FALSE(DecodificarBase64("TQ=", s));
  EXPECT_FALSE(DecodificarBase64("T===", s));
  EXPECT_FALSE(DecodificarBase64("TQ==TWFu", s));
  EXPECT_FALSE(DecodificarBase64("TW-u", s));
}

}  // namespace

// The stored form made here is the one the check reads, and Base64 both ways follows RFC 4648.
TEST(Senha, HashFeitoAquiConfereEBase64NosDoisSentidos) {
  const std::string sal(16, '\x05');
  const std::string h = plataforma::HashSenha("Senha Ção", sal, 1000);
  EXPECT_EQ(h.rfind("pbkdf2_sha256$1000$BQUFBQUFBQUFBQUFBQUFBQ==$", 0), 0u) << h;
  EXPECT_TRUE(plataforma::VerificarSenha("Senha Ção", h));
  EXPECT_FALSE(plataforma::VerificarSenha("senha ção", h));
  const std::pair<const char*, const char*> casos[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                                                       {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [claro, codificado] : casos) {
    EXPECT_EQ(plataforma::CodificarBase64(claro), codificado);
    std::string volta;
    EXPECT_TRUE(plataforma::DecodificarBase64(codificado, volta));
    EXPECT_EQ(volta, claro);
  }
}
