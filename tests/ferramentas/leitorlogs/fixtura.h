#pragma once
// Test tool: unit day logs written as the tunnel writes them, from known packets.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "plataforma/bd/banco.h"

namespace fixtura {

// The test's database as the operator tools reach it: their database user with their role, so a
// statement the role does not cover fails the test.
inline plataforma::bd::ParametrosConexao ComoFerramentas(plataforma::bd::ParametrosConexao p) {
  p.Usuario = "NORVALE_FERRAMENTAS";
  p.Role = "FERRAMENTAS";
  return p;
}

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

struct Campo {
  uint8_t id;
  std::string valor;
  uint8_t valido;
  uint8_t status;
};

// A macro in the 5B21 form: "[", 0x21, 0, length, then the body.
inline std::string Macro(int id, int minuto, uint32_t hodometro, uint8_t funcao, const std::vector<Campo>& campos) {
  std::string b;
  b += static_cast<char>(id);
  b += Be(0x2000000, 4) + Be(0x2100000, 4) + Be(hodometro, 4) + Be(2, 4);
  b += static_cast<char>(17);  // day, no consumption
  b += static_cast<char>(12);
  b += static_cast<char>(26);
  b += static_cast<char>(13);
  b += static_cast<char>(minuto);
  b += static_cast<char>(0);
  b += '\3' + std::string("MOB");
  b += Be(7, 4) + Be(99, 4);
  b += '\2' + std::string("42");
  b += '\3' + std::string("S*1");
  b += '\1' + std::string(1, static_cast<char>(funcao));
  b += Be(campos.size(), 2);
  for (auto& c : campos) {
    b += '\1' + std::string(1, static_cast<char>(c.id));
    b += static_cast<char>(c.valor.size()) + c.valor;
    b += '\1' + std::string(1, static_cast<char>(c.valido));
    b += static_cast<char>(c.status);
  }
  return std::string("[\x21\x00", 3) + static_cast<char>(b.size()) + b;
}

// One "5B67" record: event, time, odometer (4 bytes) and dynamic values (2 bytes each).
inline std::string RegistroAlarme(int evento, int h, int mi, int s, uint32_t hodometro,
                                  const std::vector<int>& valores) {
  std::string r;
  r += '\0';
  r += '\0';  // length, set below
  r += Be(7, 2) + Be(9, 2);
  r += static_cast<char>(h);
  r += static_cast<char>(mi);
  r += static_cast<char>(s);
  r += static_cast<char>(17);
  r += static_cast<char>(12);
  r += static_cast<char>(26);
  r += Be(1400000, 4) + Be(1300000, 4);
  r += static_cast<char>(55);
  r += static_cast<char>(3);
  r += static_cast<char>(9);
  r += static_cast<char>(evento);
  r += '\0';  // no driver
  r += '\4' + Be(hodometro, 4);
  r += '\0';  // no hour meter
  r += static_cast<char>(valores.size());
  for (int v : valores) r += '\2' + Be(static_cast<uint32_t>(v), 2);
  r[1] = static_cast<char>(r.size() - 2);
  return r;
}

inline void Gravar(const std::filesystem::path& arquivo, const std::vector<std::string>& linhas) {
  std::filesystem::create_directories(arquivo.parent_path());
  std::ofstream f(arquivo, std::ios::binary);
  for (auto& l : linhas) f << l << "\r\n";
}

}  // namespace fixtura
