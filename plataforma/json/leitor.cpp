/*
 * Parses a body into an ordered tree and reads its members by name. The typed reads look the
 * member up, give a default when it is absent, and otherwise pass the value to a strict check of
 * its kind; LerInteiroOuTexto alone is lenient about the kind.
 */
#include "plataforma/json/leitor.h"

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"

namespace plataforma::json {

void ErroTipo() { throw EInvalidCast("Invalid class typecast"); }

Json Analisar(std::string_view texto) {
  try {
    return Json::parse(texto.begin(), texto.end());
  } catch (const Json::parse_error& e) {
    throw EConvertError(fmt::format("Invalid JSON at byte {}", e.byte));
  }
}

const Json* Membro(const Json& obj, std::string_view nome) {
  if (!obj.is_object()) return nullptr;
  // A linear search in document order. The pointer returned refers into obj, so it lasts only
  // while obj is alive and unchanged.
  for (const auto& [k, v] : obj.get_ref<const Json::object_t&>())
    if (k == nome) return &v;
  return nullptr;
}

double ComoNumero(const Json& v) {
  if (v.is_number()) return v.get<double>();
  ErroTipo();
}

std::string ComoTexto(const Json& v) {
  if (v.is_string()) return v.get_ref<const std::string&>();
  ErroTipo();
}

bool ComoBooleano(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  ErroTipo();
}

double LerNumero(const Json& obj, std::string_view nome) {
  const Json* v = Membro(obj, nome);
  return v ? ComoNumero(*v) : 0;
}
std::string LerTexto(const Json& obj, std::string_view nome) {
  const Json* v = Membro(obj, nome);
  return v ? ComoTexto(*v) : std::string();
}
bool LerBooleano(const Json& obj, std::string_view nome) {
  const Json* v = Membro(obj, nome);
  return v ? ComoBooleano(*v) : false;
}
int64_t LerInteiroOuTexto(const Json& obj, std::string_view nome) {
  const Json* v = Membro(obj, nome);
  if (!v) return 0;
  if (v->is_number_integer()) return v->get<int64_t>();
  // The cast cuts toward zero: 3.9 becomes 3 and -3.9 becomes -3.
  if (v->is_number()) return static_cast<int64_t>(v->get<double>());
  long long r = 0;
  if (v->is_string()) plataforma::LerInteiro(v->get<std::string>(), r);
  return r;
}

}  // namespace plataforma::json
