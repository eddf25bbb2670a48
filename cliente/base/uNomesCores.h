#pragma once
// The client toolkit's sixteen standard colours by name, as settings and stored colour texts name
// them ("clRed"); the values hold blue, green and red from the top byte down (0x00BBGGRR). The
// colour texts the screens store and read (the companies' alarm levels, the alarms' history
// colour, the macro-sectors' alarm colours) are made and read here only, so every screen reads
// what another wrote.
#include <QColor>

#include <optional>
#include <string>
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

// A stored colour text's value: a standard name (case ignored), "$" and up to eight hexadecimal
// digits, or a decimal number, blanks around it ignored; nothing for any other text.
inline std::optional<unsigned> ValorDoTextoCor(std::string_view texto) {
  while (!texto.empty() && (texto.front() == ' ' || texto.front() == '\t')) texto.remove_prefix(1);
  while (!texto.empty() && (texto.back() == ' ' || texto.back() == '\t')) texto.remove_suffix(1);
  if (const auto v = ValorDoNomeCor(texto)) return v;
  const bool hexa = !texto.empty() && texto.front() == '$';
  if (hexa) texto.remove_prefix(1);
  if (texto.empty() || texto.size() > (hexa ? 8u : 10u)) return std::nullopt;
  unsigned long long v = 0;
  for (char c : texto) {
    int d = -1;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hexa && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hexa && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    v = v * (hexa ? 16 : 10) + static_cast<unsigned>(d);
  }
  if (v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<unsigned>(v);
}

// The text a colour value is stored as: its standard name, else "$" and eight upper-case
// hexadecimal digits ("$00BBGGRR").
inline std::string TextoDoValorCor(unsigned valor) {
  if (const char* nome = NomeDoValorCor(valor)) return nome;
  static constexpr char kDigitos[] = "0123456789ABCDEF";
  std::string t(9, '$');
  for (int i = 8; i >= 1; --i, valor >>= 4) t[i] = kDigitos[valor & 0xF];
  return t;
}

// A colour value (0x00BBGGRR) as the screens paint it, and back.
inline QColor CorDoValorCor(unsigned valor) { return QColor(valor & 0xFF, (valor >> 8) & 0xFF, (valor >> 16) & 0xFF); }
inline unsigned ValorCorDe(const QColor& cor) {
  return static_cast<unsigned>(cor.red()) | (static_cast<unsigned>(cor.green()) << 8) |
         (static_cast<unsigned>(cor.blue()) << 16);
}

}  // namespace cliente
