#pragma once
// What the GIS registry screens take from the session: the lists' remote source and the logged
// user's company (ServicosListas, filled by the main data module).
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente::gis {

inline std::shared_ptr<tabelas::FonteDados> FonteTelas() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

inline int EmpresaTelas() { return ServicosListas().Modulo ? ServicosListas().Modulo->CodigoEmpresa() : 0; }

}  // namespace cliente::gis
