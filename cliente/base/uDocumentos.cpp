#include "cliente/base/uDocumentos.h"

namespace cliente {
namespace {

bool SoDigitos(std::string_view t) {
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// The check digit of `digitos`: weights 2, 3, ... from the right, back to 2 after
// `pesoMaximo`; 11 minus the sum modulo 11, where 10 and 11 become 0.
int DigitoModulo11(std::string_view digitos, int pesoMaximo) {
  int soma = 0, peso = 2;
  for (auto i = digitos.size(); i-- > 0;) {
    soma += (digitos[i] - '0') * peso;
    peso = peso == pesoMaximo ? 2 : peso + 1;
  }
  int d = 11 - soma % 11;
  return d >= 10 ? 0 : d;
}

// Both check digits: the first over the body, the second over the body and the first.
bool DigitosValidos(std::string_view digitos, size_t tamanho, int pesoMaximo) {
  if (digitos.size() != tamanho || !SoDigitos(digitos)) return false;
  auto corpo = digitos.substr(0, tamanho - 2);
  if (DigitoModulo11(corpo, pesoMaximo) != digitos[tamanho - 2] - '0') return false;
  return DigitoModulo11(digitos.substr(0, tamanho - 1), pesoMaximo) == digitos[tamanho - 1] - '0';
}

}  // namespace

std::string LimparDocumento(std::string_view texto, bool semEspacos) {
  std::string r;
  for (char c : texto)
    if (c != '.' && c != '-' && c != '/' && !(semEspacos && c == ' ')) r += c;
  auto ini = r.find_first_not_of(" \t\r\n");
  if (ini == std::string::npos) return {};
  auto fim = r.find_last_not_of(" \t\r\n");
  return r.substr(ini, fim - ini + 1);
}

bool DigitosCNPJValidos(std::string_view digitos) { return DigitosValidos(digitos, 14, 9); }

bool DigitosCPFValidos(std::string_view digitos) { return DigitosValidos(digitos, 11, 11); }

}  // namespace cliente
