#pragma once
// TDateTime as the system stores and sends it: days since 1899-12-30 with the time of day as
// the fraction, in a double.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using TDateTime = double;

namespace plataforma {

struct PartesDataHora {
  int ano = 1899, mes = 12, dia = 30;
  int hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
};

// Days between 1899-12-30 and 1970-01-01.
inline constexpr double kDiasAteUnix = 25569.0;
inline constexpr double kMsPorDia = 86400000.0;

TDateTime CodificarData(int ano, int mes, int dia);
TDateTime CodificarHora(int hora, int minuto, int segundo, int milissegundo = 0);
TDateTime CodificarDataHora(const PartesDataHora& p);
TDateTime CodificarDataHora(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0,
                            int milissegundo = 0);
// Valid calendar date and time? (the Codificar routines throw EConvertError otherwise)
bool DataValida(int ano, int mes, int dia);
// Rounded to the millisecond, as the original runtime decodes.
PartesDataHora Decodificar(TDateTime dt);
int DiaDaSemana(TDateTime dt);  // 1 = Sunday ... 7 = Saturday

// Current local and UTC time, millisecond precision.
TDateTime Agora();
TDateTime AgoraUTC();
// Offset of local time from UTC at that local moment, in days (local - UTC).
double DeslocamentoLocal(TDateTime local);
TDateTime LocalParaUTC(TDateTime local);
TDateTime UTCParaLocal(TDateTime utc);

// UTC <-> Unix milliseconds.
TDateTime DeUnixMs(int64_t ms);
int64_t ParaUnixMs(TDateTime dt);
TDateTime DeTimePoint(std::chrono::system_clock::time_point tp);  // UTC
std::chrono::system_clock::time_point ParaTimePoint(TDateTime utc);

// Format with the letters yyyy yy mm dd hh nn ss zzz; every other character stands for itself.
std::string FormatarDataHora(std::string_view formato, TDateTime dt);
// "yymmdd", the day stamp of file names.
std::string CarimboDia(TDateTime dt);
// Read a text written with the same letters (exact widths). Empty when it does not match
// or is not a valid date.
std::optional<TDateTime> LerDataHora(std::string_view formato, std::string_view texto);

// Milliseconds since an arbitrary start (the tick count), monotonic.
uint64_t ContadorMs();

}  // namespace plataforma
