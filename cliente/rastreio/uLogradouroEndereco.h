#pragma once
// The street of the tracking base's address line ("Logradouro: <b>...</b>", its values escaped)
// as a row keeps it: without the line's markup and with the escapes undone, so that a grid shows it
// as it reads and the next balloon escapes it once, not twice.
#include <string>
#include <string_view>
#include <utility>

namespace cliente {

// The text of an escaped fragment (& < > " ' as the pages' escaping writes them).
inline std::string DesescaparHTML(std::string s) {
  const std::pair<const char*, const char*> trocas[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [de, para] : trocas)
    for (auto p = s.find(de); p != std::string::npos; p = s.find(de, p + 1))
      s.replace(p, std::string_view(de).size(), para);
  return s;
}

inline std::string LogradouroDaLinha(std::string endereco) {
  constexpr std::string_view inicio = "Logradouro: <b>", fim = "</b>";
  if (endereco.starts_with(inicio)) endereco.erase(0, inicio.size());
  if (endereco.ends_with(fim)) endereco.erase(endereco.size() - fim.size());
  return DesescaparHTML(std::move(endereco));
}

}  // namespace cliente
