#include "componentes/Utils/uFatorCalibragem.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace dbd {

namespace {
bool Branco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string SqlValorFatorCalibragem(std::string_view veiculo, std::string_view tipoDispositivo) {
  const std::string tipo =
      tipoDispositivo.empty() ? std::string() : fmt::format(" AND TC.CODIGOTIPO_DISPOSITIVO = {}", tipoDispositivo);
  return fmt::format(
      "(SELECT FIRST 1 VC.VALOR FROM VEICULOS_CG VC JOIN TIPOS_DISPOSITIVOS_CG TC ON TC.CODIGO = "
      "VC.CODIGO_CG_DISPOSITIVO AND TC.IDENTIFICAO = '$51'{} WHERE VC.CODIGO_VEICULO = {} AND VC.ATIVO = 'T' ORDER BY "
      "VC.CODIGO DESC)",
      tipo, veiculo);
}

double FatorCalibragem(std::string_view valor) {
  const auto v = Decimal(valor);
  return v ? std::round(*v * 1000.0) / 1000.0 / 256.0 : 0;
}

std::optional<double> Decimal(std::string_view texto) {
  size_t a = 0, b = texto.size();
  while (a < b && Branco(texto[a])) ++a;
  while (b > a && Branco(texto[b - 1])) --b;
  std::string t(texto.substr(a, b - a));
  if (t.empty()) return std::nullopt;
  for (char& c : t)
    if (c == ',') c = '.';
  char* fim = nullptr;
  const double v = std::strtod(t.c_str(), &fim);
  if (fim != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace dbd
