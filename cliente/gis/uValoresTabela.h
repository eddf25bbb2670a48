#pragma once
// The table values the GIS engines write and read: codes as 64-bit integers, a null code as 0.
#include <cstdint>

#include "plataforma/tabelas/valor.h"

namespace cliente::gis {

inline tabelas::Valor ValorCodigo(int64_t v) { return tabelas::Valor(static_cast<long long>(v)); }
inline int64_t CodigoDe(const tabelas::Valor& v) { return v.Nulo() ? 0 : v.ComoInteiro(); }

}  // namespace cliente::gis
