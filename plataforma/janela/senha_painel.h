#pragma once
// Passwords the server windows check themselves (the tunnel's log panel, for one): the settings
// file keeps only a salted hash in the database's password form,
//   pbkdf2_sha256$<iterations>$<salt, Base64>$<hash, Base64>
// A plain value found at start (the built-in default included) is replaced by its hash and
// written back, so no password stays in clear in a settings file. No Qt here: daemons use it too.
#include <string>
#include <string_view>

namespace plataforma::config {
class ArquivoIni;
}

namespace plataforma::janela {

// The hash kept in [secao] chave (`padrao` when missing), hashing and writing back a plain value.
// The caller's file is saved.
std::string SenhaEmHash(plataforma::config::ArquivoIni& ini, const std::string& secao, const std::string& chave,
                        const std::string& padrao);
// Whether `valor` already has the hash form.
bool TextoEmHash(std::string_view valor);
// A new salted hash of `senha`.
std::string GerarHash(std::string_view senha);
// The typed password against the stored hash (constant-time compare); a malformed or plain
// stored value matches nothing.
bool SenhaConfere(std::string_view digitada, std::string_view armazenada);

}  // namespace plataforma::janela
