#pragma once
#include <string>
#include <string_view>

namespace plataforma {
// A new random GUID in its standard text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string NovoGuid();
// Is the text a GUID in that form (braces and upper or lower case hex)?
bool GuidValido(std::string_view texto);
}  // namespace plataforma
