#include "cliente/macros/uRegrasStatusSetor.h"

#include <cmath>

#include "plataforma/base/texto.h"

namespace cliente::macros {

std::optional<std::string> ConferirDescricaoStatus(std::string_view descricao) {
  if (plataforma::Aparar(descricao).empty()) return "O campo \"Descrição\" deve ser preenchido.";
  return std::nullopt;
}

int32_t TempoGravado(const TReacaoStatus& r) {
  return r.TempoIndeterminado ? 0 : static_cast<int32_t>(std::lround(r.Segundos));
}

}  // namespace cliente::macros
