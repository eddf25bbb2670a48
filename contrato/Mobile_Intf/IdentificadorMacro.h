#pragma once
// Paths in the macro tree. A function, a field or a valid value is named by its path: each
// level written as two decimal digits, so levels 1, 12 and 3 make "011203".
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Mobile_Intf {

// Fails with EConvertError for a level outside 0..99: a third digit would make the path
// ambiguous for every reader that splits it in pairs.
std::string MontarIdentificadorMacro(std::span<const int> niveis);
inline std::string MontarIdentificadorMacro(std::initializer_list<int> niveis) {
  return MontarIdentificadorMacro(std::span<const int>(niveis.begin(), niveis.size()));
}

// The levels of a path; fails with EConvertError when the text is not pairs of digits.
std::vector<int> NiveisIdentificadorMacro(std::string_view identificador);

}  // namespace Mobile_Intf
