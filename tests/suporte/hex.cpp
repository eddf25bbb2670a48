#include "tests/suporte/hex.h"

#include "plataforma/base/excecoes.h"

namespace teste {

namespace {
int Digito(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string Hex(std::string_view texto) {
  std::string r;
  int alto = -1;
  for (char c : texto) {
    if (c == ' ') continue;
    const int d = Digito(c);
    if (d < 0) throw Exception("Hex: caractere inválido '" + std::string(1, c) + "' em \"" + std::string(texto) + "\"");
    if (alto < 0) {
      alto = d;
    } else {
      r.push_back(static_cast<char>(alto << 4 | d));
      alto = -1;
    }
  }
  if (alto >= 0) throw Exception("Hex: número ímpar de dígitos em \"" + std::string(texto) + "\"");
  return r;
}

std::string ParaHex(std::string_view bytes) {
  static constexpr char kDigitos[] = "0123456789ABCDEF";
  std::string r;
  for (unsigned char b : bytes) {
    if (!r.empty()) r.push_back(' ');
    r.push_back(kDigitos[b >> 4]);
    r.push_back(kDigitos[b & 0x0F]);
  }
  return r;
}

}  // namespace teste
