#pragma once
// Bytes written as hexadecimal in tests: unit payloads, frames, binary records.
#include <string>
#include <string_view>

namespace teste {

// "0A 1b ff" -> the three bytes 0x0A 0x1B 0xFF. Spaces are ignored; an odd number of digits or a
// character that is not a hex digit throws Exception (a typo in a test's data must not become
// different bytes silently).
std::string Hex(std::string_view texto);
// The bytes as upper-case hex pairs separated by one space, for failure messages.
std::string ParaHex(std::string_view bytes);

}  // namespace teste
