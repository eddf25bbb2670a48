#pragma once
// Short unique keys: a GUID written in 22 characters (its 16 bytes in Base64 grouping over an
// alphabet without "/", no padding), short enough for the sector keys and safe in file names.
#include <array>
#include <cstdint>
#include <string>

namespace dbclient {

// The 16 bytes of a GUID in memory order (first field least significant byte first, the next
// two likewise, then the last eight as they are).
using TGUIDBytes = std::array<uint8_t, 16>;

std::string GUIDParaTexto22(const TGUIDBytes& guid);
// A new random GUID as 22 characters.
std::string GerarGUID22();

}  // namespace dbclient
