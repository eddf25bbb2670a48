#include "plataforma/base/datahora.h"

#include <gtest/gtest.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/guid.h"

using namespace plataforma;

TEST(DataHora, ValoresConhecidos) {
  struct Caso { int a, m, d, h, n, s, z; double esperado; };
  const Caso casos[] = {
      {1899, 12, 30, 0, 0, 0, 0, 0.0},
      {1900, 1, 2, 12, 0, 0, 0, 3.5},
      {1970, 1, 1, 0, 0, 0, 0, 25569.0},
      {2000, 2, 29, 6, 0, 0, 0, 36585.25},
      {1899, 12, 29, 6, 0, 0, 0, -1.25},  // before the epoch the fraction counts forward
  };
  for (const auto& c : casos) {
    const TDateTime dt = CodificarDataHora(c.a, c.m, c.d, c.h, c.n, c.s, c.z);
    EXPECT_DOUBLE_EQ(dt, c.esperado) << c.a << "-" << c.m << "-" << c.d;
    const auto p = Decodificar(dt);
    EXPECT_EQ(p.ano, c.a);
    EXPECT_EQ(p.mes, c.m);
    EXPECT_EQ(p.dia, c.d);
    EXPECT_EQ(p.hora, c.h);
  }
}

TEST(DataHora, ArredondaMilissegundoSemPassarDaMeiaNoite) {
  const TDateTime quase = CodificarData(2024, 5, 1) + (86400000.0 - 0.3) / 86400000.0;
  const auto p = Decodificar(quase);
  EXPECT_EQ(p.dia, 2);
  EXPECT_EQ(p.hora, 0);
  const auto q = Decodificar(CodificarDataHora(2024, 5, 1, 23, 59, 59, 999));
  EXPECT_EQ(q.milissegundo, 999);
  EXPECT_EQ(q.segundo, 59);
}

TEST(DataHora, Formatos) {
  const TDateTime dt = CodificarDataHora(2024, 3, 7, 9, 5, 4, 12);
  EXPECT_EQ(FormatarDataHora("dd/mm/yy hh:nn:ss.zzz", dt), "07/03/24 09:05:04.012");
  EXPECT_EQ(FormatarDataHora("dd.mm.yyyy hh:nn:ss.zzz", dt), "07.03.2024 09:05:04.012");
  EXPECT_EQ(FormatarDataHora("yyyy-mm-dd hh:nn:ss", dt), "2024-03-07 09:05:04");
  EXPECT_EQ(CarimboDia(dt), "240307");
  EXPECT_EQ(FormatarDataHora("[x] hh", dt), "[x] 09");  // other characters stand for themselves
}

TEST(DataHora, LeituraDeTexto) {
  auto dt = LerDataHora("yyyy-mm-dd hh:nn:ss", "1900-01-02 12:00:00");
  ASSERT_TRUE(dt);
  EXPECT_DOUBLE_EQ(*dt, 3.5);
  EXPECT_FALSE(LerDataHora("yyyy-mm-dd", "2023-02-29"));
  EXPECT_FALSE(LerDataHora("yyyy-mm-dd", "2023-02-1x"));
  EXPECT_FALSE(LerDataHora("yyyy-mm-dd", "2023-02-01 "));
  EXPECT_EQ(LerDataHora("yymmdd", "240229").value(), CodificarData(2024, 2, 29));
}

TEST(DataHora, ErrosDeCodificacao) {
  EXPECT_THROW(CodificarData(2023, 2, 29), EConvertError);
  EXPECT_THROW(CodificarHora(24, 0, 0), EConvertError);
}

TEST(DataHora, UnixEUtc) {
  EXPECT_EQ(ParaUnixMs(CodificarDataHora(1970, 1, 2, 0, 0, 1, 500)), 86401500);
  EXPECT_DOUBLE_EQ(DeUnixMs(0), 25569.0);
  const TDateTime u = AgoraUTC();
  EXPECT_NEAR(LocalParaUTC(UTCParaLocal(u)), u, 1e-7);
  EXPECT_EQ(DiaDaSemana(CodificarData(2024, 3, 10)), 1);  // a Sunday
}

TEST(Guid, FormaPadraoMaiusculaEUnica) {
  const std::string a = NovoGuid(), b = NovoGuid();
  EXPECT_TRUE(GuidValido(a)) << a;
  EXPECT_NE(a, b);
  for (char c : a) EXPECT_FALSE(c >= 'a' && c <= 'f') << a;
  EXPECT_FALSE(GuidValido("{1234}"));
}
