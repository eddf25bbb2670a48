#pragma once
// The client toolkit's sixteen standard colours by name, as settings and stored colour texts name
// them ("clRed"); the values hold blue, green and red from the top byte down (0x00BBGGRR).
#include <optional>
#include <string_view>

#include "plataforma/base/texto.h"

namespace cliente {

struct TNomeCor {
  unsigned Valor;
  const char* Nome;
};

inline constexpr TNomeCor kNomesCores[] = {
    {0x000000, "clBlack"},  {0x000080, "clMaroon"},  {0x008000, "clGreen"}, {0x008080, "clOlive"},
    {0x800000, "clNavy"},   {0x800080, "clPurple"},  {0x808000, "clTeal"},  {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"},     {0x00FF00, "clLime"},  {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},   {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"},  {0xFFFFFF, "clWhite"},
};

// A standard colour's value by its name, case ignored; nothing for any other text.
inline std::optional<unsigned> ValorDoNomeCor(std::string_view nome) {
  for (const auto& c : kNomesCores)
    if (plataforma::IgualAsciiSemCaixa(nome, c.Nome)) return c.Valor;
  return std::nullopt;
}

// A standard colour's name by its value; null for any other value.
inline const char* NomeDoValorCor(unsigned valor) {
  for (const auto& c : kNomesCores)
    if (c.Valor == valor) return c.Nome;
  return nullptr;
}

}  // namespace cliente
