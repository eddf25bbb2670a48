#pragma once
// Members of the tunnel's messages as the peripheral servers read them: integers may come as
// numbers or texts, the frame as Windows-1252 characters of its bytes.
#include <cstdint>
#include <string>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/texto.h"
#include "plataforma/json/leitor.h"

namespace perifericos {
inline int64_t LerInteiro64(const plataforma::json::Json& c, const char* nome) {
  const auto* v = plataforma::json::Membro(c, nome);
  if (!v) return 0;
  if (v->is_number_integer()) return v->get<int64_t>();
  if (v->is_number()) return static_cast<int64_t>(v->get<double>());
  long long r = 0;
  if (v->is_string()) plataforma::LerInteiro(plataforma::Aparar(v->get<std::string>()), r);
  return r;
}
inline int32_t LerInteiro32(const plataforma::json::Json& c, const char* nome) {
  return static_cast<int32_t>(LerInteiro64(c, nome));
}
inline std::string LerTx(const plataforma::json::Json& c, const char* nome) {
  const auto* v = plataforma::json::Membro(c, nome);
  if (!v || v->is_null()) return {};
  if (v->is_string()) return v->get<std::string>();
  return v->dump();
}
// The frame's bytes.
inline std::string LerBytes(const plataforma::json::Json& c, const char* nome) {
  return plataforma::Utf8ParaCp1252(LerTx(c, nome));
}
}  // namespace perifericos
