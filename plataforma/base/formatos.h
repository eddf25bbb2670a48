#pragma once
// The display formats of the client's reports and screens: numbers by a picture ("#,0.00;-#,0.00",
// "#00d", "0.00 %"), dates and times by letters (dd/mm/yyyy hh:nn:ss, "c"), the reverse reading
// of a date and time, and the rounding the reports use (a half goes to the even neighbour).
// Every routine takes its separators and short formats from a settings value passed in, the
// client's Brazilian Portuguese by default; nothing reads or changes the process locale.
// The servers' fixed formats stay with FormatarDataHora (datahora.h).
//
//   FormatFloat("#,0.00;-#,0.00", -1234.5)      -> "-1.234,50"
//   FormatDateTime("\"em\" hh\"h\"nn\"m\"", t)  -> "em 01h05m"
#include <cstdint>
#include <string>
#include <string_view>

#include "plataforma/base/datahora.h"

namespace plataforma {

struct ConfiguracaoFormatos {
  char SeparadorDecimal = ',';
  char SeparadorMilhar = '.';
  char SeparadorData = '/';
  char SeparadorHora = ':';
  std::string DataCurta = "dd/mm/yyyy";  // the date of "c" and of StrToDateTime (its d, m, y order)
  std::string HoraLonga = "hh:nn:ss";    // the time of "c"
};

// The client's settings (pt_BR).
const ConfiguracaoFormatos& FormatosPadrao();

// A number by a picture of up to three sections "positive;negative;zero": 0 a digit always
// written, # a digit written when significant, the first . the decimal separator (later ones are
// ignored), a , anywhere in the integer part groups thousands, text in single or double quotes
// and every other character (% included) written as it stands. A negative number without its
// own section gets a leading "-". An empty picture gives the general form (15 significant digits).
// Rounding is to the picture's decimals, a half away from zero.
std::string FormatFloat(std::string_view formato, double valor, const ConfiguracaoFormatos& f = FormatosPadrao());

// A date and time by letters (any case): d dd (day), m mm (month, or minutes right after an h or
// hh), yy yyyy, h hh, n nn, s ss, z zzz, / and : (the settings' separators), text in quotes, c
// (the short date, then the long time when the time is not midnight). An empty format is "c".
std::string FormatDateTime(std::string_view formato, TDateTime valor, const ConfiguracaoFormatos& f = FormatosPadrao());

// Reads "date[ time]" written in the settings' short date order with its date separator and a
// time h:n[:s[.z]] with its time separator; a two-digit year is taken in 1950..2049. EConvertError
// when the text is not a valid date and time.
TDateTime StrToDateTime(std::string_view texto, const ConfiguracaoFormatos& f = FormatosPadrao());

// The nearest whole number, a half to the even one (2.5 -> 2, 3.5 -> 4).
int64_t Round(double valor);
// Rounded at the power of ten of digito (-2: hundredths, 1: tens), a half to the even neighbour.
double RoundTo(double valor, int digito);

}  // namespace plataforma
