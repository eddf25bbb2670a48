// Coordinate, speed and byte texts: degree texts both ways (three-digit degrees included),
// hemisphere letters, truncation, speeds in the screens' notation, hexadecimal and big-endian bytes.
#include <gtest/gtest.h>

#include <cmath>

#include "cliente/base/uTextosCoordenadas.h"
#include "plataforma/base/excecoes.h"

using namespace cliente;

// Both formatters get the same number, so the sign goes only into the letter: -23.5 prints 23
// degrees and 0.5 x 60 = 30 minutes. The 0.0 row pins the boundary: zero takes S and O, and only
// values above it take N and L.
TEST(TextosCoordenadas, GrausEmTextoComHemisferio) {
  const struct {
    double graus;
    const char* latitude;
    const char* longitude;
  } casos[] = {
      {-23.5, "23° 30' 00.000'' S", "23° 30' 00.000'' O"}, {23.5, "23° 30' 00.000'' N", "23° 30' 00.000'' L"},
      {-46.5, "46° 30' 00.000'' S", "46° 30' 00.000'' O"}, {0.0, "00° 00' 00.000'' S", "00° 00' 00.000'' O"},
      {5.25, "05° 15' 00.000'' N", "05° 15' 00.000'' L"},  {-120.5, "120° 30' 00.000'' S", "120° 30' 00.000'' O"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(FormatarLatitude(c.graus), c.latitude) << c.graus;
    EXPECT_EQ(FormatarLongitude(c.graus), c.longitude) << c.graus;
  }
  EXPECT_EQ(FormatarGrausMinutosSegundos(5.25), "05° 15' 00.000''");
  // The Part's example through the shared tables: micro-degrees -46500000.
  EXPECT_EQ(FormatarLongitude(-46500000 / 1000000.0), "46° 30' 00.000'' O");
}

TEST(TextosCoordenadas, MilesimosComTresDigitosTruncados) {
  // 0.0996 s = 99.6 thousandths -> .099; 0.1002 s -> .100 (truncated, never rounded).
  EXPECT_EQ(FormatarGrausMinutosSegundos(10 + 0.0996 / 3600), "10° 00' 00.099''");
  EXPECT_EQ(FormatarGrausMinutosSegundos(10 + 0.1002 / 3600), "10° 00' 00.100''");
  // Rounding would turn 59.9999 into 60.000 seconds; cutting it off means no carry into the
  // minutes is ever due here.
  EXPECT_EQ(FormatarGrausMinutosSegundos(10 + 59.9999 / 3600), "10° 00' 59.999''");
}

TEST(TextosCoordenadas, TextoLidoDeVoltaEmGraus) {
  const struct {
    const char* texto;
    // Each text goes through both readers, whatever its letter. Only S makes a latitude negative
    // and only O a longitude, so "23° 30' 00.000'' S" is -23.5 as a latitude but 23.5 as a
    // longitude.
    double latitude, longitude;
  } casos[] = {
      {"23° 30' 00.000'' S", -23.5, 23.5},
      {"23° 30' 00.000'' L", 23.5, 23.5},
      {"46° 30' 00.000'' O", 46.5, -46.5},
      {"05° 15' 00.000'' N", 5.25, 5.25},
      // Three-digit degrees read as well as two.
      {"120° 30' 00.000'' O", 120.5, -120.5},
      {"179° 59' 59.999'' L", 179 + 59 / 60.0 + 59 / 3600.0 + 999 / 3600000.0,
       179 + 59 / 60.0 + 59 / 3600.0 + 999 / 3600000.0},
  };
  for (const auto& c : casos) {
    EXPECT_NEAR(LerLatitude(c.texto), c.latitude, 1e-9) << c.texto;
    EXPECT_NEAR(LerLongitude(c.texto), c.longitude, 1e-9) << c.texto;
  }
  // The round trip gets a wider tolerance than the readings above: truncation may drop almost
  // 0.001 second, about 2.8e-7 degrees.
  for (double g : {-23.5, 120.25, -179.75, 7.125}) EXPECT_NEAR(LerLongitude(FormatarLongitude(g)), g, 1e-6) << g;
}

TEST(TextosCoordenadas, TextoSemDigitosNaoEhLido) {
  for (const char* texto : {"", "xx° 30' 00.000'' S", "23° 3a' 00.000'' S", "23° 30'"})
    EXPECT_THROW(LerGrausMinutosSegundos(texto), EConvertError) << texto;
}

TEST(TextosCoordenadas, VelocidadeNaNotacaoDasTelas) {
  // The thousands separator comes first in the braces, the decimal one second.
  const TSeparadores br{'.', ','}, us{',', '.'};
  EXPECT_EQ(FormatarVelocidade(1234.5, br), "1.234,50 KM/H");
  EXPECT_EQ(FormatarVelocidade(1234.5, us), "1,234.50 KM/H");
  EXPECT_EQ(FormatarVelocidade(0, br), "0,00 KM/H");
  // Speeds are rounded to two decimals, unlike the truncated seconds of the coordinates: 80.006
  // becomes 80,01.
  EXPECT_EQ(FormatarVelocidade(80.006, br), "80,01 KM/H");
  EXPECT_EQ(FormatarVelocidade(1234567.891, br), "1.234.567,89 KM/H");
  EXPECT_EQ(FormatarVelocidade(-12.5, br), "-12,50 KM/H");
}

TEST(TextosCoordenadas, BytesEmHexadecimalEInteirosBigEndian) {
  const std::string tres("\x01\xAB\x10", 3);
  EXPECT_EQ(TextoParaHex(tres), "01AB10");
  EXPECT_EQ(HexParaTexto("01AB10"), tres);
  EXPECT_EQ(HexParaTexto("01ab1"), std::string("\x01\xAB", 2)) << "an odd last digit is ignored";
  EXPECT_THROW(HexParaTexto("0G"), EConvertError);
  EXPECT_EQ(Inteiro16ParaBytes(258), std::string("\x01\x02", 2));
  EXPECT_EQ(Inteiro8ParaBytes(65), "A");
  // The second argument is the number of bytes, filled with zeros on the left. The expected string
  // needs its explicit length, since a plain literal would end at the leading zero byte.
  EXPECT_EQ(InteiroParaBytes(0x010203, 4), std::string("\x00\x01\x02\x03", 4));
  // The digits 12345 pair up as 12 and 34 and the final 5 is lost, so a value too wide for the
  // count does not yield its low-order bytes 23 45.
  EXPECT_EQ(InteiroParaBytes(0x12345, 2), std::string("\x12\x34", 2)) << "paired from the left";
}
