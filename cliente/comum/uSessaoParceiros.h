#pragma once
// What the partner and travel-plan screens take from the session: the lists' remote source and
// the company.
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente::parceiros {

inline std::shared_ptr<tabelas::FonteDados> Fonte() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

inline int EmpresaSessao() { return ServicosListas().Modulo ? ServicosListas().Modulo->CodigoEmpresa() : 0; }

}  // namespace cliente::parceiros
