#include "plataforma/base/datahora.h"

#include <cmath>
#include <ctime>
#include <fmt/format.h>

#include "plataforma/base/excecoes.h"

namespace plataforma {
namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DiasDeCivil(int64_t a, unsigned m, unsigned d) {
  a -= m <= 2;
  const int64_t era = (a >= 0 ? a : a - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(a - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilDeDias(int64_t z, int& a, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  a = static_cast<int>(y + (m <= 2));
}

bool Bissexto(int a) { return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0; }

int DiasNoMes(int a, int m) {
  static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Bissexto(a) ? 29 : dias[m - 1];
}

TDateTime DeTimeT(std::time_t t, int ms, bool local) {
  std::tm tm{};
  if (local)
    localtime_r(&t, &tm);
  else
    gmtime_r(&t, &tm);
  return CodificarDataHora(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

}  // namespace

bool DataValida(int ano, int mes, int dia) {
  return ano >= 1 && ano <= 9999 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= DiasNoMes(ano, mes);
}

TDateTime CodificarData(int ano, int mes, int dia) {
  if (!DataValida(ano, mes, dia))
    throw EConvertError(fmt::format("Invalid argument to date encode ({}-{}-{})", ano, mes, dia));
  return static_cast<double>(DiasDeCivil(ano, static_cast<unsigned>(mes), static_cast<unsigned>(dia))) + kDiasAteUnix;
}

TDateTime CodificarHora(int hora, int minuto, int segundo, int milissegundo) {
  if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59 || milissegundo < 0 ||
      milissegundo > 999)
    throw EConvertError(
        fmt::format("Invalid argument to time encode ({}:{}:{}.{})", hora, minuto, segundo, milissegundo));
  return (((hora * 60.0 + minuto) * 60.0 + segundo) * 1000.0 + milissegundo) / kMsPorDia;
}

TDateTime CodificarDataHora(int ano, int mes, int dia, int hora, int minuto, int segundo, int milissegundo) {
  const double d = CodificarData(ano, mes, dia);
  const double t = CodificarHora(hora, minuto, segundo, milissegundo);
  // Before 1899-12-30 the fraction still counts forward from midnight (the original's rule).
  return d < 0 ? d - t : d + t;
}

TDateTime CodificarDataHora(const PartesDataHora& p) {
  return CodificarDataHora(p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo, p.milissegundo);
}

PartesDataHora Decodificar(TDateTime dt) {
  PartesDataHora p;
  if (!std::isfinite(dt)) return p;
  double dias = std::trunc(dt);
  int64_t ms = std::llround(std::fabs(dt - dias) * kMsPorDia);
  if (ms >= static_cast<int64_t>(kMsPorDia)) {  // rounding reached the next midnight
    ms -= static_cast<int64_t>(kMsPorDia);
    dias += dt < 0 ? -1 : 1;
  }
  CivilDeDias(static_cast<int64_t>(dias - kDiasAteUnix), p.ano, p.mes, p.dia);
  p.milissegundo = static_cast<int>(ms % 1000);
  ms /= 1000;
  p.segundo = static_cast<int>(ms % 60);
  ms /= 60;
  p.minuto = static_cast<int>(ms % 60);
  p.hora = static_cast<int>(ms / 60);
  return p;
}

int DiaDaSemana(TDateTime dt) {
  const int64_t dias = static_cast<int64_t>(std::floor(dt));
  return static_cast<int>(((dias - 1) % 7 + 7) % 7) + 1;
}

TDateTime Agora() {
  const auto agora = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count();
  return DeTimeT(static_cast<std::time_t>(ms / 1000), static_cast<int>(ms % 1000), true);
}

TDateTime AgoraUTC() { return DeTimePoint(std::chrono::system_clock::now()); }

double DeslocamentoLocal(TDateTime local) {
  const PartesDataHora p = Decodificar(local);
  std::tm tm{};
  tm.tm_year = p.ano - 1900;
  tm.tm_mon = p.mes - 1;
  tm.tm_mday = p.dia;
  tm.tm_hour = p.hora;
  tm.tm_min = p.minuto;
  tm.tm_sec = p.segundo;
  tm.tm_isdst = -1;
  const std::time_t t = mktime(&tm);
  std::tm loc{};
  localtime_r(&t, &loc);
  return static_cast<double>(loc.tm_gmtoff) / 86400.0;
}

TDateTime LocalParaUTC(TDateTime local) { return local - DeslocamentoLocal(local); }

TDateTime UTCParaLocal(TDateTime utc) {
  const int64_t ms = ParaUnixMs(utc);
  return DeTimeT(static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000),
                 static_cast<int>(((ms % 1000) + 1000) % 1000), true);
}

TDateTime DeUnixMs(int64_t ms) { return static_cast<double>(ms) / kMsPorDia + kDiasAteUnix; }

int64_t ParaUnixMs(TDateTime dt) { return std::llround((dt - kDiasAteUnix) * kMsPorDia); }

TDateTime DeTimePoint(std::chrono::system_clock::time_point tp) {
  return DeUnixMs(std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count());
}

std::chrono::system_clock::time_point ParaTimePoint(TDateTime utc) {
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(ParaUnixMs(utc)));
}

std::string FormatarDataHora(std::string_view f, TDateTime dt) {
  const PartesDataHora p = Decodificar(dt);
  std::string s;
  s.reserve(f.size() + 4);
  auto comeca = [&](size_t i, std::string_view x) { return f.substr(i, x.size()) == x; };
  for (size_t i = 0; i < f.size();) {
    if (comeca(i, "yyyy")) {
      s += fmt::format("{:04d}", p.ano);
      i += 4;
    } else if (comeca(i, "yy")) {
      s += fmt::format("{:02d}", p.ano % 100);
      i += 2;
    } else if (comeca(i, "mm")) {
      s += fmt::format("{:02d}", p.mes);
      i += 2;
    } else if (comeca(i, "dd")) {
      s += fmt::format("{:02d}", p.dia);
      i += 2;
    } else if (comeca(i, "hh")) {
      s += fmt::format("{:02d}", p.hora);
      i += 2;
    } else if (comeca(i, "nn")) {
      s += fmt::format("{:02d}", p.minuto);
      i += 2;
    } else if (comeca(i, "ss")) {
      s += fmt::format("{:02d}", p.segundo);
      i += 2;
    } else if (comeca(i, "zzz")) {
      s += fmt::format("{:03d}", p.milissegundo);
      i += 3;
    } else {
      s += f[i];
      ++i;
    }
  }
  return s;
}

std::string CarimboDia(TDateTime dt) { return FormatarDataHora("yymmdd", dt); }

std::optional<TDateTime> LerDataHora(std::string_view f, std::string_view t) {
  PartesDataHora p;
  p.ano = 1899;
  p.mes = 12;
  p.dia = 30;
  size_t j = 0;
  auto numero = [&](size_t largura, int& destino) {
    if (j + largura > t.size()) return false;
    int v = 0;
    for (size_t k = 0; k < largura; ++k) {
      const char c = t[j + k];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    destino = v;
    j += largura;
    return true;
  };
  auto comeca = [&](size_t i, std::string_view x) { return f.substr(i, x.size()) == x; };
  for (size_t i = 0; i < f.size();) {
    bool ok = true;
    if (comeca(i, "yyyy")) {
      ok = numero(4, p.ano);
      i += 4;
    } else if (comeca(i, "yy")) {
      ok = numero(2, p.ano);
      p.ano += 2000;
      i += 2;
    } else if (comeca(i, "mm")) {
      ok = numero(2, p.mes);
      i += 2;
    } else if (comeca(i, "dd")) {
      ok = numero(2, p.dia);
      i += 2;
    } else if (comeca(i, "hh")) {
      ok = numero(2, p.hora);
      i += 2;
    } else if (comeca(i, "nn")) {
      ok = numero(2, p.minuto);
      i += 2;
    } else if (comeca(i, "ss")) {
      ok = numero(2, p.segundo);
      i += 2;
    } else if (comeca(i, "zzz")) {
      ok = numero(3, p.milissegundo);
      i += 3;
    } else {
      ok = j < t.size() && t[j] == f[i];
      ++i;
      ++j;
    }
    if (!ok) return std::nullopt;
  }
  if (j != t.size()) return std::nullopt;
  if (!DataValida(p.ano, p.mes, p.dia) || p.hora > 23 || p.minuto > 59 || p.segundo > 59) return std::nullopt;
  return CodificarDataHora(p);
}

uint64_t ContadorMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace plataforma
