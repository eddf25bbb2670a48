/*
 * Turns the plain password of a settings entry into a salted hash on first reading and checks
 * typed passwords against it.
 */
#include "plataforma/janela/senha_painel.h"

#include <random>
#include <vector>

#include "plataforma/config/ini.h"
#include "plataforma/base/senha.h"

namespace plataforma::janela {

namespace {
// The same cost as the users' passwords (about 135 ms per check on the 2-core machine).
constexpr uint32_t kIteracoes = 210000;

}  // namespace

// Tests the prefix alone; the rest of the value is not examined.
bool TextoEmHash(std::string_view valor) { return valor.rfind("pbkdf2_sha256$", 0) == 0; }

std::string GerarHash(std::string_view senha) {
  std::random_device rd;
  std::string sal(16, '\0');
  // Sixteen random bytes, drawn anew at each call, so equal passwords give different hashes.
  for (auto& c : sal) c = static_cast<char>(rd() & 0xFF);
  return plataforma::HashSenha(senha, sal, kIteracoes);
}

std::string SenhaEmHash(plataforma::config::ArquivoIni& ini, const std::string& secao, const std::string& chave,
                        const std::string& padrao) {
  std::string valor = ini.LerTexto(secao, chave, padrao);
  // A value already hashed is returned as it is, keeping its salt.
  if (!TextoEmHash(valor)) {
    valor = GerarHash(valor);
    ini.GravarTexto(secao, chave, valor);
  }
  return valor;
}

bool SenhaConfere(std::string_view digitada, std::string_view armazenada) {
  return TextoEmHash(armazenada) && plataforma::VerificarSenha(digitada, armazenada);
}

}  // namespace plataforma::janela
