#pragma once
// The check digits of the Brazilian tax numbers: CNPJ (legal persons, 14 digits) and CPF
// (natural persons, 11 digits), both modulo 11. Only the digits are judged here: each screen
// keeps its own cleaning and messages (the company editor drops a 15th leading digit and refuses
// repeated digits, the partner editor refuses a wrong CPF silently).
#include <string>
#include <string_view>

namespace cliente {

// The text without ".", "-", "/" and, with `semEspacos`, without blanks; then trimmed.
std::string LimparDocumento(std::string_view texto, bool semEspacos = true);
// Exactly 14 (CNPJ) or 11 (CPF) digits whose last two are the check digits of the others.
bool DigitosCNPJValidos(std::string_view digitos);
bool DigitosCPFValidos(std::string_view digitos);

}  // namespace cliente
