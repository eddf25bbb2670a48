// The reports' display formats: number pictures, date and time letters, reading a date and time
// back, and the rounding of a half to the even neighbour, each as a table of the cases the
// reports print.
#include "plataforma/base/formatos.h"

#include <gtest/gtest.h>

#include "plataforma/base/excecoes.h"

using namespace plataforma;

TEST(Formatos, FormatFloat) {
  const struct {
    const char* formato;
    double valor;
    const char* esperado;
  } casos[] = {
      {"##,#00", 5, "05"},
      {"##,#00", 1234567, "1.234.567"},
      {"#.00 km", 2.3, "2,30 km"},
      {"#,0.00;-#,0.00", -1234.5, "-1.234,50"},
      {"#,0.00;-#,0.00", 1234.5, "1.234,50"},
      {"#,0.00;-#,0.00", 0, "0,00"},
      {"0.00 %", 12.5, "12,50 %"},
      {" (0.00%)", 38.333, " (38,33%)"},
      {"#00d", 1, "01d"},
      {"#00h", 123, "123h"},
      {"#00s", 59.6, "60s"},  // the seconds rounded by the picture
      {"#00", 0, "00"},
      {"#.0.00;-#.0.00", 12.34567, "12,346"},  // later points ignored: three decimals
      {"#.000", 0.5, ",500"},                  // no digit before the separator below 1
      {"#.000", 2.675, "2,675"},
      {"#.00", 2.675, "2,68"},  // a half of the printed digits goes away from zero
      {"#0.000 m", 0, "0,000 m"},
      {"# m", 0, " m"},
      {"# m", 742.4, "742 m"},
      {"0 m", 0, "0 m"},
      {"###,###,##0.000", 1234567.0625, "1.234.567,063"},
      {"##0.00", -3.14159, "-3,14"},  // no negative section: a leading minus
      {"##0.00", -0.001, "0,00"},     // rounds to zero: no minus
      {"0.##", 1, "1"},               // no decimals left: no separator
      {"0.##", 1.5, "1,5"},
      {"0.00;(0.00);\"zero\"", -2, "(2,00)"},
      {"0.00;(0.00);\"zero\"", 0, "zero"},
      {"'R$ '#,0.00", 1000, "R$ 1.000,00"},
      {"#.000000", -23.5505199, "-23,550520"},
      {"", 0.1, "0,1"},
      {"", -1234.5, "-1234,5"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatFloat(c.formato, c.valor), c.esperado) << c.formato << " of " << c.valor;
  // Other settings: the separators come from the value passed, never from the process.
  ConfiguracaoFormatos ponto;
  ponto.SeparadorDecimal = '.';
  ponto.SeparadorMilhar = ',';
  EXPECT_EQ(FormatFloat("#,0.00", 1234.5, ponto), "1,234.50");
  EXPECT_EQ(FormatFloat("#,0.00", 1234.5), "1.234,50");
}

TEST(Formatos, FormatDateTime) {
  const TDateTime t = CodificarDataHora(2026, 3, 7, 9, 5, 4, 32);
  const struct {
    const char* formato;
    TDateTime valor;
    const char* esperado;
  } casos[] = {
      {"\"em\" hh\"h\"nn\"m\"", CodificarHora(1, 5, 0), "em 01h05m"},
      {"dd/mm hh\"h\"nn\"m\"ss\"s\"", t, "07/03 09h05m04s"},
      {"dd/mm/yyyy h:nn", t, "07/03/2026 9:05"},
      {"d/m/yy", t, "7/3/26"},
      {"hh:mm", t, "09:05"},  // m right after h is minutes
      {"hh\"h\"mm", t, "09h05"},
      {"mm/yyyy", t, "03/2026"},
      {"hh:nn:ss.zzz", t, "09:05:04.032"},
      {"HH:NN:SS", t, "09:05:04"},
      {"c", t, "07/03/2026 09:05:04"},
      {"c", CodificarData(2026, 3, 7), "07/03/2026"},  // midnight: the date alone
      {"", t, "07/03/2026 09:05:04"},
      {"ddd, d 'de' mmmm", t, "sáb, 7 de março"},
      {"hh:nn:ss", CodificarHora(23, 59, 59, 999), "23:59:59"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatDateTime(c.formato, c.valor), c.esperado) << c.formato;
  ConfiguracaoFormatos outro;
  outro.SeparadorData = '-';
  outro.SeparadorHora = '.';
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", t, outro), "07-03-2026 09.05");
}

TEST(Formatos, StrToDateTime) {
  const struct {
    const char* texto;
    TDateTime esperado;
  } casos[] = {
      {"07/03/2026", CodificarData(2026, 3, 7)},
      {"7/3/26 9:05", CodificarDataHora(2026, 3, 7, 9, 5)},
      {"07/03/2026 09:05:04", CodificarDataHora(2026, 3, 7, 9, 5, 4)},
      {"07/03/2026 09:05:04.032", CodificarDataHora(2026, 3, 7, 9, 5, 4, 32)},
      {" 31/12/1999 23:59 ", CodificarDataHora(1999, 12, 31, 23, 59)},
      {"10:30", CodificarHora(10, 30, 0)},
  };
  for (const auto& c : casos) EXPECT_DOUBLE_EQ(StrToDateTime(c.texto), c.esperado) << c.texto;
  for (const char* ruim :
       {"", "31/02/2026", "07/03", "07/03/2026 25:00", "07/03/2026x", "ab/cd/efgh", "10:", "07/03/2026 9:5:"})
    EXPECT_THROW(StrToDateTime(ruim), EConvertError) << ruim;
  ConfiguracaoFormatos iso;
  iso.DataCurta = "yyyy-mm-dd";
  iso.SeparadorData = '-';
  EXPECT_DOUBLE_EQ(StrToDateTime("2026-03-07 09:05", iso), CodificarDataHora(2026, 3, 7, 9, 5));
  // What FormatDateTime writes reads back.
  const TDateTime t = CodificarDataHora(2026, 11, 30, 18, 45, 12);
  EXPECT_DOUBLE_EQ(StrToDateTime(FormatDateTime("c", t)), t);
}

TEST(Formatos, Arredondamento) {
  const struct {
    double valor;
    int64_t esperado;
  } inteiros[] = {{2.5, 2},    {3.5, 4},  {-2.5, -2}, {-3.5, -4}, {2.4999, 2},
                  {2.5001, 3}, {-0.5, 0}, {0.5, 0},   {1.5, 2},   {7, 7}};
  for (const auto& c : inteiros) EXPECT_EQ(Round(c.valor), c.esperado) << c.valor;
  const struct {
    double valor;
    int digito;
    double esperado;
  } casas[] = {{61.666, -2, 61.67}, {100 - 61.666, -2, 38.33}, {0.125, -2, 0.12}, {0.375, -2, 0.38},
               {1250, 2, 1200},     {1350, 2, 1400},           {2.5, 0, 2}};
  for (const auto& c : casas) EXPECT_NEAR(RoundTo(c.valor, c.digito), c.esperado, 1e-9) << c.valor << " " << c.digito;
}
