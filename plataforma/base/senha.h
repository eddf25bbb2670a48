#pragma once
// Checking a user's password against what USUARIOS.SENHA stores:
//   pbkdf2_sha256$<iterations>$<salt, Base64>$<hash, Base64>
// PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes, recomputed with the stored iterations and
// salt and compared in constant time. Case is significant. Anything else stored (empty, plain
// text, a malformed hash) matches no password. One home for every program that keeps or checks
// such a hash: the application server, the desktop client, the server windows' panels, the tools.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plataforma {

bool VerificarSenha(std::string_view senha, std::string_view armazenada);
// The stored form of `senha` under the salt and iterations given (what VerificarSenha reads).
std::string HashSenha(std::string_view senha, std::string_view sal, uint32_t iteracoes);

// The pieces, open to tests.
std::vector<uint8_t> Sha256(std::string_view dados);
std::vector<uint8_t> Pbkdf2Sha256(std::string_view senha, std::string_view sal, uint32_t iteracoes, size_t tamanho);
// Standard Base64 with padding, both ways; decoding answers false when the text is not that.
std::string CodificarBase64(std::string_view dados);
bool DecodificarBase64(std::string_view texto, std::string& saida);

}  // namespace plataforma
