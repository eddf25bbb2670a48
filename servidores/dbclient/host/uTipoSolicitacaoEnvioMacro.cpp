#include "servidores/dbclient/host/uTipoSolicitacaoEnvioMacro.h"

#include <fmt/format.h>

namespace dbclient {

std::string DescreverSolicitacao(const TSolicitacaoEnvioMacro& s) {
  if (const auto* t = std::get_if<TTipoSolicitacaoEnvioMacro>(&s))
    return fmt::format("O[{}] D[{}] Vrs[{}] Crc[{}]", t->Origem, t->NumeroSerie, t->Versao, t->CRC);
  const auto& c = std::get<TTipoSolicitacaoEnvioMacroClient>(s);
  return fmt::format("O[{}] V[{}] M[{}]", c.Origem, c.CodigoVeiculo, c.CodigoMacro);
}

}  // namespace dbclient
