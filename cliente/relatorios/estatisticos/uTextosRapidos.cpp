/*
 * Formats numbers and times by handling their digits directly, appending to a string. `Numero`
 * takes 15 significant digits, rounds them in a character buffer and then writes sign, integer
 * part, decimals and suffix; inputs outside its range go to FormatFloat with the picture `Figura`
 * builds. `Geral` and `Hora` cover the general number form and the time of day. Nothing is shared
 * between calls.
 */
#include "cliente/relatorios/estatisticos/uTextosRapidos.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "plataforma/base/formatos.h"

namespace cliente::textos {

namespace {

// The picture the short path stands for, for the values it leaves to FormatFloat.
std::string Figura(int casas, bool milhares, std::string_view sufixo) {
  std::string f = milhares ? "###,###,##0" : "0";
  if (casas > 0) f += "." + std::string(static_cast<size_t>(casas), '0');
  // Quoted so that characters such as "0" or "." in the suffix stay literal text in the picture.
  if (!sufixo.empty()) f += "\"" + std::string(sufixo) + "\"";
  return f;
}

}  // namespace

std::string Numero(double v, int casas, bool milhares, std::string_view sufixo) {
  // A quote inside the suffix would end the quoted literal in `Figura`. The limit of 10 decimals
  // also keeps the digits within `s`: at most 25, plus one for a carry.
  if (!std::isfinite(v) || casas < 0 || casas > 10 || sufixo.find('"') != std::string_view::npos)
    return plataforma::FormatFloat(Figura(casas, milhares, sufixo), v);
  // |v| on 15 significant digits, as "%.14e" writes it.
  char e[32];
  const auto fim = std::to_chars(e, e + sizeof e, std::fabs(v), std::chars_format::scientific, 14).ptr;
  const char* pe = e;
  while (pe < fim && *pe != 'e') ++pe;
  int expoente = 0;
  // from_chars accepts a minus but not a plus, so a "+" is stepped over.
  std::from_chars(pe + 1 + (pe[1] == '+'), fim, expoente);
  int ponto = expoente + 1;  // digits before the decimal point
  if (ponto > 15) return plataforma::FormatFloat(Figura(casas, milhares, sufixo), v);
  char s[48];
  int n = 0;
  bool zero = false;
  if (ponto <= 0) {
    // Every kept digit a leading zero: nothing reaches the decimals, nothing rounds up.
    if (-ponto > casas) {
      zero = true;
    } else {
      // 0.05 has `ponto` -1, so one zero goes in front and the digits read "05…" straight after
      // the decimal point.
      for (int i = 0; i < -ponto; ++i) s[n++] = '0';
      ponto = 0;
    }
  }
  if (!zero) {
    s[n++] = e[0];
    for (int i = 2; i < 16; ++i) s[n++] = e[i];
    const int manter = ponto + casas;
    if (n > manter) {
      // Only the first dropped digit decides. 1.005 to two decimals has the digits 1005…, so the 5
      // rounds it up to "1,01".
      const bool sobe = s[manter] >= '5';
      n = manter;
      if (sobe) {
        int i = manter;
        while (i > 0 && s[i - 1] == '9') s[--i] = '0';
        if (i == 0) {
          // The carry ran through every kept digit: 9.996 to two decimals keeps 999, which becomes
          // 000, then 1000 with the point one place further right, giving "10,00".
          for (int k = n; k > 0; --k) s[k] = s[k - 1];
          s[0] = '1';
          ++n;
          ++ponto;
        } else {
          ++s[i - 1];
        }
      }
    } else {
      while (n < manter) s[n++] = '0';
    }
  } else {
    ponto = 0;
    n = casas;
    for (int i = 0; i < n; ++i) s[i] = '0';
  }
  int inicio = 0;
  while (inicio < ponto && s[inicio] == '0') ++inicio;
  // A value whose kept digits are all zero gets no minus sign: -0.004 to two decimals is "0,00".
  bool nulo = inicio == ponto;
  for (int i = ponto; nulo && i < n; ++i) nulo = s[i] == '0';
  std::string r;
  r.reserve(static_cast<size_t>(n + 8) + sufixo.size());
  if (v < 0 && !nulo) r += '-';
  if (inicio == ponto) {
    r += '0';
  } else {
    for (int i = inicio; i < ponto; ++i) {
      r += s[i];
      const int pos = ponto - 1 - i;  // places from the right
      if (milhares && pos > 0 && pos % 3 == 0) r += '.';
    }
  }
  if (casas > 0) {
    r += ',';
    // Every path above leaves `n` equal to `ponto + casas`, so exactly `casas` digits follow the
    // point.
    r.append(s + ponto, static_cast<size_t>(casas));
  }
  r.append(sufixo);
  return r;
}

std::string Geral(double v, std::string_view sufixo) {
  if (!std::isfinite(v)) return plataforma::FormatFloat("", v) + std::string(sufixo);
  char buf[48];
  const auto fim = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15).ptr;
  std::string r(buf, fim);
  for (char& c : r)
    if (c == '.') c = ',';
  r.append(sufixo);
  return r;
}

void Hora(std::string& r, TDateTime v, bool semSegundos) {
  int64_t ms = 0;
  if (std::isfinite(v)) {
    const double dias = std::trunc(v);
    ms = std::llround(std::fabs(v - dias) * plataforma::kMsPorDia);
    // Rounding can reach a full day just before midnight; it wraps to 00:00:00 instead of showing
    // hour 24.
    if (ms >= static_cast<int64_t>(plataforma::kMsPorDia)) ms -= static_cast<int64_t>(plataforma::kMsPorDia);
  }
  // Milliseconds, and seconds under `semSegundos`, are cut off, not rounded: 10:59:59 gives
  // "10:59".
  ms /= 1000;
  const int segundo = static_cast<int>(ms % 60);
  ms /= 60;
  const int minuto = static_cast<int>(ms % 60);
  const int hora = static_cast<int>(ms / 60);
  auto dois = [&](int x) {
    r += static_cast<char>('0' + x / 10);
    r += static_cast<char>('0' + x % 10);
  };
  dois(hora);
  r += ':';
  dois(minuto);
  if (!semSegundos) {
    r += ':';
    dois(segundo);
  }
}

}  // namespace cliente::textos
