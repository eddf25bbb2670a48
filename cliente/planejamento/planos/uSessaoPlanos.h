#pragma once
// What the travel-plan screens take from the session: the database service's tables, the
// travel-plan service's tables, and the company.
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente::planos {

inline std::shared_ptr<tabelas::FonteDados> FonteDB() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

inline int EmpresaSessao() { return ServicosListas().Modulo ? ServicosListas().Modulo->CodigoEmpresa() : 0; }

}  // namespace cliente::planos
