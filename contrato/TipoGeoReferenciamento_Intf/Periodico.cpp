#include "Periodico.h"

#include <fmt/format.h>

namespace TipoGeoReferenciamento_Intf {

std::string IdentificadorPeriodico(int32_t codigoVeiculo, int32_t codigoAVL) {
  return fmt::format("{}_{}", codigoVeiculo, codigoAVL);
}

void PreencherHodometro(TPontoPeriodico& ponto, int64_t metros) {
  if (metros < 0) {
    ponto.Hodometro = 0;
    ponto.HodometroSobra = 0;
    return;
  }
  ponto.Hodometro = static_cast<double>(metros / 1000);
  ponto.HodometroSobra = static_cast<int32_t>(metros % 1000);
}

}  // namespace TipoGeoReferenciamento_Intf
