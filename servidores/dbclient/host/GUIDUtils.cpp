#include "servidores/dbclient/host/GUIDUtils.h"

#include <random>

namespace dbclient {

namespace {
constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";
}

std::string GUIDParaTexto22(const TGUIDBytes& g) {
  std::string t;
  t.reserve(22);
  for (size_t i = 0; i < 15; i += 3) {
    const uint32_t v = (uint32_t{g[i]} << 16) | (uint32_t{g[i + 1]} << 8) | g[i + 2];
    t += kAlfabeto[(v >> 18) & 63];
    t += kAlfabeto[(v >> 12) & 63];
    t += kAlfabeto[(v >> 6) & 63];
    t += kAlfabeto[v & 63];
  }
  t += kAlfabeto[g[15] >> 2];
  t += kAlfabeto[(g[15] & 3) << 4];
  return t;
}

std::string GerarGUID22() {
  thread_local std::mt19937_64 gerador{[] {
    std::random_device rd;
    std::seed_seq s{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(s);
  }()};
  TGUIDBytes g;
  for (size_t i = 0; i < 16; i += 8) {
    const uint64_t v = gerador();
    for (size_t j = 0; j < 8; ++j) g[i + j] = static_cast<uint8_t>(v >> (8 * j));
  }
  // A version-4 GUID: the version in the third field's high nibble (its second byte in memory
  // order), the variant in the top bits of the ninth byte.
  g[7] = static_cast<uint8_t>((g[7] & 0x0F) | 0x40);
  g[8] = static_cast<uint8_t>((g[8] & 0x3F) | 0x80);
  return GUIDParaTexto22(g);
}

}  // namespace dbclient
