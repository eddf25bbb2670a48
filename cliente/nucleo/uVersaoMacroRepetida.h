#pragma once
// The database refuses a second live macro tree with the same (VERSAO, CRC) pair; the clone of the
// main data module and the tree editor's save both retry once with fresh numbers when another
// client stored that pair first. Header only: the macro trees' model, built without the toolkit,
// takes it too.
#include <algorithm>
#include <cctype>
#include <exception>
#include <string>

namespace cliente::macros {

// Whether an apply failed on the live (VERSAO, CRC) pair another client took first.
inline bool ErroVersaoRepetida(const std::exception& e) {
  std::string texto = e.what();
  std::transform(texto.begin(), texto.end(), texto.begin(), [](unsigned char c) { return std::toupper(c); });
  return texto.find("UNQ_MACROS_VERSAO_CRC") != std::string::npos;
}

}  // namespace cliente::macros
