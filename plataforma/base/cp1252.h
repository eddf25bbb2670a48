#pragma once
// Windows-1252 <-> UTF-8. The bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the code point of the same value, so any byte string survives a round trip.
#include <string>
#include <string_view>

namespace plataforma {

std::string Cp1252ParaUtf8(std::string_view bytes);
// Characters outside Windows-1252 become '?'. A byte that does not start a valid UTF-8
// sequence is taken as already being Windows-1252 and kept as it is.
std::string Utf8ParaCp1252(std::string_view utf8);
// Code point of a Windows-1252 byte.
char32_t CodigoCp1252(unsigned char byte);
// Windows-1252 byte of a code point; -1 when it has none.
int ByteCp1252(char32_t codigo);

// Appends the UTF-8 form of a code point.
void AcrescentarUtf8(std::string& destino, char32_t codigo);
// Decodes one code point at pos and advances it; -1 (pos advanced by one) for an invalid sequence.
long ProximoCodigoUtf8(std::string_view s, size_t& pos);

}  // namespace plataforma
