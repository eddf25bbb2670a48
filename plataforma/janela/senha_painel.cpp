#include "plataforma/janela/senha_painel.h"

#include <fmt/format.h>

#include <random>
#include <vector>

#include "plataforma/config/ini.h"
#include "plataforma/base/senha.h"

namespace plataforma::janela {

namespace {
// The same cost as the users' passwords (about 135 ms per check on the 2-core machine).
constexpr uint32_t kIteracoes = 210000;

std::string Base64(const std::string& dados) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  size_t i = 0;
  for (; i + 2 < dados.size(); i += 3) {
    const uint32_t v = (uint8_t(dados[i]) << 16) | (uint8_t(dados[i + 1]) << 8) | uint8_t(dados[i + 2]);
    s += t[v >> 18];
    s += t[(v >> 12) & 63];
    s += t[(v >> 6) & 63];
    s += t[v & 63];
  }
  if (i + 1 == dados.size()) {
    const uint32_t v = uint8_t(dados[i]) << 16;
    s += t[v >> 18];
    s += t[(v >> 12) & 63];
    s += "==";
  } else if (i + 2 == dados.size()) {
    const uint32_t v = (uint8_t(dados[i]) << 16) | (uint8_t(dados[i + 1]) << 8);
    s += t[v >> 18];
    s += t[(v >> 12) & 63];
    s += t[(v >> 6) & 63];
    s += '=';
  }
  return s;
}
}  // namespace

bool TextoEmHash(std::string_view valor) { return valor.rfind("pbkdf2_sha256$", 0) == 0; }

std::string GerarHash(std::string_view senha) {
  std::random_device rd;
  std::string sal(16, '\0');
  for (auto& c : sal) c = static_cast<char>(rd() & 0xFF);
  const auto h = plataforma::Pbkdf2Sha256(senha, sal, kIteracoes, 32);
  return fmt::format("pbkdf2_sha256${}${}${}", kIteracoes, Base64(sal), Base64(std::string(h.begin(), h.end())));
}

std::string SenhaEmHash(plataforma::config::ArquivoIni& ini, const std::string& secao, const std::string& chave,
                        const std::string& padrao) {
  std::string valor = ini.LerTexto(secao, chave, padrao);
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
