#include "plataforma/base/cp1252.h"

namespace plataforma {
namespace {
// 0x80..0x9F; undefined positions hold the byte's own value.
constexpr char32_t kAlto[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

char32_t CodigoCp1252(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kAlto[b - 0x80] : b; }

int ByteCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kAlto[i] == c) return 0x80 + i;
  return -1;
}

void AcrescentarUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

long ProximoCodigoUtf8(std::string_view s, size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int n;
  char32_t c;
  if ((b0 & 0xE0) == 0xC0) {
    n = 1;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 2;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 3;
    c = b0 & 0x07;
  } else {
    ++pos;
    return -1;
  }
  if (pos + n >= s.size()) {
    ++pos;
    return -1;
  }
  for (int k = 1; k <= n; ++k) {
    const auto b = static_cast<unsigned char>(s[pos + k]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return -1;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms and surrogates are invalid.
  if ((n == 1 && c < 0x80) || (n == 2 && c < 0x800) || (n == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return -1;
  }
  pos += n + 1;
  return static_cast<long>(c);
}

std::string Cp1252ParaUtf8(std::string_view b) {
  std::string s;
  s.reserve(b.size() + b.size() / 8);
  for (char ch : b) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x80)
      s += ch;
    else
      AcrescentarUtf8(s, CodigoCp1252(u));
  }
  return s;
}

std::string Utf8ParaCp1252(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      r += s[i++];
      continue;
    }
    const size_t inicio = i;
    const long c = ProximoCodigoUtf8(s, i);
    if (c < 0) {
      r += s[inicio];
      continue;
    }
    const int b = ByteCp1252(static_cast<char32_t>(c));
    r += b < 0 ? '?' : static_cast<char>(b);
  }
  return r;
}

}  // namespace plataforma
