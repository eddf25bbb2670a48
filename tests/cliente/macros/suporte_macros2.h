#pragma once
// What the macro tree tests share: a node made from its code, position, type and description.
#include <string>

#include "cliente/macros/uArvoreMacros2.h"

namespace teste_macros2 {

inline cliente::macros::TNoMacro2 No(int64_t codigo, std::string posicao, cliente::macros::TipoNoMacro2 tipo,
                                     std::string descricao = {}) {
  cliente::macros::TNoMacro2 n;
  n.Codigo = codigo;
  n.Posicao = std::move(posicao);
  n.Tipo = tipo;
  n.Descricao = std::move(descricao);
  return n;
}

}  // namespace teste_macros2
