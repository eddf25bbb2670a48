#pragma once
// The company editor's CNPJ check: punctuation and blanks removed; a 15th leading digit dropped;
// empty is valid; fourteen equal digits are not; otherwise 14 digits with the right check digits.
#include <string_view>

namespace cliente {

bool ValidarCNPJ(std::string_view texto);

}  // namespace cliente
