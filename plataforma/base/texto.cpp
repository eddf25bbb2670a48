#include "plataforma/base/texto.h"

#include <algorithm>
#include <charconv>

#include "plataforma/base/cp1252.h"

namespace plataforma {
namespace {

char32_t Minuscula(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x160: return 0x161;
    case 0x152: return 0x153;
    case 0x17D: return 0x17E;
    case 0x178: return 0xFF;
    default: return c;
  }
}

char32_t Maiuscula(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  switch (c) {
    case 0x161: return 0x160;
    case 0x153: return 0x152;
    case 0x17E: return 0x17D;
    case 0xFF: return 0x178;
    default: return c;
  }
}

template <typename F>
std::string Mapear(std::string_view s, F f) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t inicio = i;
    const long c = ProximoCodigoUtf8(s, i);
    if (c < 0) {
      r += s[inicio];
      continue;
    }
    AcrescentarUtf8(r, f(static_cast<char32_t>(c)));
  }
  return r;
}

}  // namespace

std::string MinusculasPt(std::string_view s) { return Mapear(s, Minuscula); }
std::string MaiusculasPt(std::string_view s) { return Mapear(s, Maiuscula); }

int CompararSemCaixa(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const long ca = ProximoCodigoUtf8(a, i);
    const long cb = ProximoCodigoUtf8(b, j);
    const long fa = ca < 0 ? ca : static_cast<long>(Minuscula(static_cast<char32_t>(ca)));
    const long fb = cb < 0 ? cb : static_cast<long>(Minuscula(static_cast<char32_t>(cb)));
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool IgualSemCaixa(std::string_view a, std::string_view b) { return CompararSemCaixa(a, b) == 0; }

bool IgualAsciiSemCaixa(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto l = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return l(x) == l(y);
         });
}

std::string Aparar(std::string_view s) {
  auto branco = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t i = 0, j = s.size();
  while (i < j && branco(s[i])) ++i;
  while (j > i && branco(s[j - 1])) --j;
  return std::string(s.substr(i, j - i));
}

std::vector<std::string> Dividir(std::string_view s, char sep) {
  std::vector<std::string> partes;
  size_t inicio = 0;
  for (;;) {
    const size_t p = s.find(sep, inicio);
    if (p == std::string_view::npos) {
      partes.emplace_back(s.substr(inicio));
      return partes;
    }
    partes.emplace_back(s.substr(inicio, p - inicio));
    inicio = p + 1;
  }
}

bool ComecaCom(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool TerminaCom(std::string_view s, std::string_view x) {
  return s.size() >= x.size() && s.substr(s.size() - x.size()) == x;
}

bool ContemSemCaixa(std::string_view s, std::string_view parte) {
  return MinusculasPt(s).find(MinusculasPt(parte)) != std::string::npos;
}

std::string Substituir(std::string_view s, std::string_view de, std::string_view para) {
  if (de.empty()) return std::string(s);
  std::string r;
  size_t inicio = 0;
  for (size_t p; (p = s.find(de, inicio)) != std::string_view::npos; inicio = p + de.size()) {
    r.append(s.substr(inicio, p - inicio));
    r.append(para);
  }
  r.append(s.substr(inicio));
  return r;
}

bool LerInteiro(std::string_view s, long long& valor) {
  const std::string t = Aparar(s);
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = t.data() + t.size();
  if (*b == '+') ++b;
  const auto r = std::from_chars(b, e, valor);
  return r.ec == std::errc() && r.ptr == e;
}

}  // namespace plataforma
