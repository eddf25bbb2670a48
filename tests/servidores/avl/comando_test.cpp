// Command bytes from the pending-command text, generic and per AVL command identifier.
#include <gtest/gtest.h>

#include <string>

#include "plataforma/base/excecoes.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/uComandoDispositivo.h"

namespace {
// "TimeOut", "TotalParametros", then five lines per parameter.
std::string Texto(const std::string& timeout, const std::vector<std::array<std::string, 5>>& ps) {
  std::string t = "TimeOut=" + timeout + "\rTotalParametros=" + std::to_string(ps.size()) + "\r";
  const char* nomes[] = {"ESCALA", "ARREDONDAMENTO", "TAMANHOBYTES", "TIPO_CAMPO", "VALOR"};
  for (auto& p : ps)
    for (int i = 0; i < 5; ++i) t += std::string(nomes[i]) + "=" + p[i] + "\r";
  return t;
}
std::string Hex(const TComandoCodificado& c) { return BytesParaHex(c.Dados); }
const std::array<std::string, 5> kLetraK{"1:1", "P", "1", "S", "k7"};
}  // namespace

TEST(ComandoParametros, CamposGenericos) {
  struct Caso {
    std::array<std::string, 5> p;
    const char* hex;
  };
  const Caso casos[] = {
      {{"1:10", "P", "1", "B", "25"}, "6B0702"},
      {{"1:10", "A", "1", "B", "25"}, "6B0703"},
      {{"1", "P", "2", "W", "1:30"}, "6B07005A"},
      {{"1", "P", "1", "B", "abc"}, "6B07FF"},
      {{"1", "P", "2", "W", "abc"}, "6B0700FF"},
      {{"1", "P", "1", "B", "300"}, "6B07FF"},  // does not fit one byte: the field's 255
      {{"1", "P", "10", "S", "Ação"}, "6B07044163616F"},
      {{"1", "P", "1", "S", "xyz"}, "6B0778"},
      {{"1", "P", "0", "DH", "01/02/2019 13:45:00"}, "6B070D2D010213"},
      {{"1", "P", "3", "N", "1234"}, "6B071234FF"},
      {{"1", "P", "3", "?", "1"}, "6B07"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.p[4]);
    EXPECT_EQ(Hex(CodificarParametros(Texto("00:05", {kLetraK, c.p}), false)), c.hex);
  }
  auto r = CodificarParametros(Texto("00:05", {kLetraK}), false);
  EXPECT_EQ(Hex(r), "6B07");
  EXPECT_NEAR(r.TempoReconexao * 1440, 5, 1e-9);
  EXPECT_NEAR(CodificarParametros(Texto("", {kLetraK}), false).TempoReconexao * 1440, 2, 1e-9);
  // week-number rollover: back 1024 weeks, forward 100 years
  EXPECT_EQ(Hex(CodificarParametros(Texto("", {kLetraK, {"1", "P", "0", "DH", "01/02/2019 13:45:00"}}), true)),
            "6B070D2D120663");
}

TEST(ComandoParametros, ConversaoFalhaLevantaErro) {
  // the thread must know the conversion failed instead of sending an empty command
  EXPECT_THROW(CodificarParametros(Texto("", {{"1", "P", "1", "S", "kx"}}), false), EConvertError);
  EXPECT_THROW(CodificarParametros(Texto("", {kLetraK, {"1", "P", "2", "N", "12a"}}), false), EConvertError);
  // a size from the command text never makes a field wider than a frame
  EXPECT_THROW(CodificarParametros(Texto("", {kLetraK, {"1", "P", "999999999", "N", "1"}}), false), EConvertError);
  EXPECT_EQ(CodificarComandoZORO("256", Texto("", {kLetraK}),
                                 "Qtde=1\rP=250\rT=N\rE=1\rA=P\rS=999999999\rV=12\rB1=0\rB2=0\r", false, nullptr)
                .Dados.size(),
            260u);
}

// "hh:mm" becomes minutes; anything else, an hour too large for minutes included, stays as given
// so the caller refuses it.
TEST(ComandoParametros, HoraEmMinutos) {
  const std::pair<const char*, const char*> casos[] = {{"01:30", "90"},
                                                       {"0:05", "5"},
                                                       {"45", "45"},
                                                       {"ab:10", "ab:10"},
                                                       {"932356024711507114:5", "932356024711507114:5"},
                                                       {"153722867280912930:8", "153722867280912930:8"}};
  for (auto [texto, esperado] : casos) EXPECT_EQ(HoraParaMinutos(texto), esperado) << texto;
}

TEST(ComandoZORO, PorIdentificador) {
  const std::string base = Texto("", {kLetraK});
  EXPECT_EQ(CodificarComandoZORO("PRG", "k\x01\x02", "", false, nullptr).Dados, "k\x01\x02");
  EXPECT_EQ(CodificarComandoZORO("", "abc", "", false, nullptr).Dados, "abc");
  // history: date of the store's message data, then the offset
  auto r220 = CodificarComandoZORO("220", base, "", false, [] {
    return std::optional<TDadosMensagemComando>({"DataInicial=02/03/2024 04:05\rX=1", 0x0102});
  });
  EXPECT_EQ(Hex(r220),
            "6B07040502031801"
            "02");
  auto r220sem = CodificarComandoZORO("220", base, "", false, [] { return std::nullopt; });
  EXPECT_EQ(Hex(r220sem),
            "6B0700000101"
            "0A"
            "0000");
  struct Caso {
    const char* id;
    const char* info;
    const char* hex;
  };
  const Caso casos[] = {
      {"244", "Versao=h77DataInicial=02/03/2024 04:05:06",
       "6B07050203"
       "18"},
      {"244", "Versao=h78DataInicial=02/03/2024 04:05:06", "6B07040506020318"},
      {"245", "", ""},
      {"245", "Serial=258\r", "6B070102"},
      {"246", "Serial=3", "6B070003"},
      {"258", "Delta=65536CRC=4660", "6B07000100001234"},
      {"257", "Qtde=1\rPos=1\rTipo=W\rEsc=1\rArr=P\rTam=4\rValor=305419896\r", "6B0712345678"},
  };
  for (const Caso& c : casos) EXPECT_EQ(Hex(CodificarComandoZORO(c.id, base, c.info, false, nullptr)), c.hex) << c.id;
}

TEST(ComandoZORO, TabelaDeConfiguracao) {
  const std::string base = Texto("", {kLetraK});
  auto vazio = CodificarComandoZORO("256", base, "Qtde=0\rBits1=0\rBits2=0\r", false, nullptr).Dados;
  ASSERT_EQ(vazio.size(), 2u + 2 + 256);
  EXPECT_EQ(BytesParaHex(vazio.substr(0, 4)), "6B070100");
  EXPECT_EQ(vazio.substr(4, 204), std::string(204, '\xFF'));
  EXPECT_EQ(vazio.substr(208, 16), std::string(16, '\0'));
  EXPECT_EQ(vazio.substr(224), std::string(36, '\xFF'));
  auto todos = CodificarComandoZORO("256", base,
                                    "Qtde=2\rP=0\rT=B\rE=1\rA=P\rS=1\rV=7\rP=300\rT=B\rE=1\rA=P\rS=1\rV=7\r"
                                    "B1=-1\rB2=2\rb=0\rb=9\r",
                                    false, nullptr)
                   .Dados;
  EXPECT_EQ(todos[4], '\x07');                                  // position 0
  EXPECT_EQ(todos.substr(4 + 204, 8), std::string(8, '\xFF'));  // count -1: all bits
  EXPECT_EQ(BytesParaHex(todos.substr(4 + 212, 8)), "0000000000000201");
}
