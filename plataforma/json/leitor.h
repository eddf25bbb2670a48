#pragma once
// JSON reading of broker bodies through nlohmann::ordered_json (members keep their order),
// with the typed reads the programs use: a missing member answers 0, "" or false; a member of
// another kind fails with EInvalidCast "Invalid class typecast". A null member is a member of
// another kind: it fails too (only a missing member reads as the default).
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace plataforma::json {

using Json = nlohmann::ordered_json;

// Parses a body; malformed text fails with EConvertError naming the position.
Json Analisar(std::string_view texto);

// The member's value (exact name), or nullptr when missing or when obj is not an object.
const Json* Membro(const Json& obj, std::string_view nome);

double LerNumero(const Json& obj, std::string_view nome);
std::string LerTexto(const Json& obj, std::string_view nome);
bool LerBooleano(const Json& obj, std::string_view nome);
// An integer member that comes as a number or as its decimal text, whole to 64 bits (keys of
// growing tables); 0 when missing, of another kind or unreadable. A fraction is cut.
int64_t LerInteiroOuTexto(const Json& obj, std::string_view nome);

// The value itself, by kind (any other kind, null included: EInvalidCast).
double ComoNumero(const Json& v);
std::string ComoTexto(const Json& v);
bool ComoBooleano(const Json& v);
[[noreturn]] void ErroTipo();

}  // namespace plataforma::json
