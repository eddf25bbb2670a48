#pragma once
// The client's locks (command sender, devices, calibration, SQL console, profiles) hold in
// section Seguranca of the settings file a salted hash in the database's password format,
// pbkdf2_sha256$<iterations>$<salt, Base64>$<hash, Base64>. A typed password opens a lock only
// when it hashes to the stored value (compared in constant time); an empty or missing setting,
// a setting in clear or a malformed one opens nothing.
#include <string>
#include <string_view>

namespace cliente {

bool SenhaSegurancaConfere(std::string_view digitada, std::string_view armazenada);

}  // namespace cliente
