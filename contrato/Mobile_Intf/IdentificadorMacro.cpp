#include "contrato/Mobile_Intf/IdentificadorMacro.h"

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"

namespace Mobile_Intf {

std::string MontarIdentificadorMacro(std::span<const int> niveis) {
  std::string id;
  id.reserve(niveis.size() * 2);
  for (int nivel : niveis) {
    if (nivel < 0 || nivel > 99) throw EConvertError(fmt::format("Nível de macro fora da faixa 0..99: {}", nivel));
    id += static_cast<char>('0' + nivel / 10);
    id += static_cast<char>('0' + nivel % 10);
  }
  return id;
}

std::vector<int> NiveisIdentificadorMacro(std::string_view identificador) {
  if (identificador.size() % 2 != 0)
    throw EConvertError(fmt::format("Identificador de macro inválido: '{}'", identificador));
  std::vector<int> niveis;
  niveis.reserve(identificador.size() / 2);
  for (size_t i = 0; i < identificador.size(); i += 2) {
    char a = identificador[i], b = identificador[i + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
      throw EConvertError(fmt::format("Identificador de macro inválido: '{}'", identificador));
    niveis.push_back((a - '0') * 10 + (b - '0'));
  }
  return niveis;
}

}  // namespace Mobile_Intf
