#include "cliente/base/uSeguranca.h"

#include "plataforma/base/senha.h"

namespace cliente {

bool SenhaSegurancaConfere(std::string_view digitada, std::string_view armazenada) {
  if (digitada.empty() || armazenada.empty()) return false;
  return plataforma::VerificarSenha(digitada, armazenada);
}

}  // namespace cliente
