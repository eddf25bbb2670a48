#pragma once
// Text helpers for Portuguese text held in UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace plataforma {

// Case folding of the Latin letters Windows-1252 holds (accented ones included): "AÇÃO" == "ação".
std::string MinusculasPt(std::string_view utf8);
std::string MaiusculasPt(std::string_view utf8);
bool IgualSemCaixa(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, after case folding.
int CompararSemCaixa(std::string_view a, std::string_view b);
// ASCII-only case-insensitive equality (names of keys, headers, functions).
bool IgualAsciiSemCaixa(std::string_view a, std::string_view b);

std::string Aparar(std::string_view s);  // trims blanks and control characters at both ends
std::vector<std::string> Dividir(std::string_view s, char separador);
bool ComecaCom(std::string_view s, std::string_view prefixo);
bool TerminaCom(std::string_view s, std::string_view sufixo);
bool ContemSemCaixa(std::string_view s, std::string_view parte);
std::string Substituir(std::string_view s, std::string_view de, std::string_view para);

// Whole-text integer parse (optional sign, blanks trimmed); false when not an integer.
bool LerInteiro(std::string_view s, long long& valor);

}  // namespace plataforma
