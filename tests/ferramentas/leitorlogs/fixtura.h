#pragma once
// Test tool: unit day logs written as the tunnel writes them, from known packets.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"

namespace fixtura {

inline std::string Hex(const std::string& b) {
  std::string r;
  for (unsigned char c : b) r += fmt::format("{:02X}", c);
  return r;
}

// One traffic line at the given time of `dia`.
inline std::string Linha(double quando, bool entrada, uint8_t rem, uint8_t dest, size_t tamanho, int i, int n,
                         const std::string& hex) {
  const std::string carimbo = plataforma::FormatarDataHora("dd/mm/yy hh:nn:ss.zzz", quando);
  if (entrada)
    return fmt::format("{} : IN (00002A {:02X} {:02X} {:04X}) {}/{} ({})", carimbo, rem, dest, tamanho, i, n, hex);
  return fmt::format("{} : OUT(00002A {:02X} {:02X} {:04X}) {}/{}>({})", carimbo, rem, dest, tamanho, i, n, hex);
}

// A full track point (15 bytes): GMT time, coordinates in signed ten-thousandths of a minute
// (27 bits), speed.
inline std::string PontoLongo(int ano, int mes, int dia, int hora, int minuto, int segundo, int32_t lonBruto,
                              int32_t latBruto, int velocidade) {
  std::string r(15, '\0');
  const uint32_t lon = static_cast<uint32_t>(lonBruto) & 0x7FFFFFF, lat = static_cast<uint32_t>(latBruto) & 0x7FFFFFF;
  r[0] = static_cast<char>(minuto);
  r[1] = static_cast<char>(((hora >> 3) << 6) | segundo);
  r[2] = static_cast<char>(((hora & 7) << 5) | dia);
  r[3] = static_cast<char>(mes);
  r[4] = static_cast<char>(ano);
  r[5] = static_cast<char>(((lat >> 24) << 4) | (lon >> 24));
  r[6] = static_cast<char>(lon >> 16);
  r[7] = static_cast<char>(lon >> 8);
  r[8] = static_cast<char>(lon);
  r[9] = static_cast<char>(lat >> 16);
  r[10] = static_cast<char>(lat >> 8);
  r[11] = static_cast<char>(lat);
  r[12] = static_cast<char>(velocidade);
  return r;
}

inline std::string Be(uint64_t v, int n) {
  std::string r;
  for (int i = n - 1; i >= 0; --i) r.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return r;
}

inline void Gravar(const std::filesystem::path& arquivo, const std::vector<std::string>& linhas) {
  std::filesystem::create_directories(arquivo.parent_path());
  std::ofstream f(arquivo, std::ios::binary);
  for (auto& l : linhas) f << l << "\r\n";
}

}  // namespace fixtura
