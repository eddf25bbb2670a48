#include "cliente/base/uSeguranca.h"

#include "servidores/dbclient/host/uSenha.h"

namespace cliente {

bool SenhaSegurancaConfere(std::string_view digitada, std::string_view armazenada) {
  if (digitada.empty() || armazenada.empty()) return false;
  return dbclient::VerificarSenha(digitada, armazenada);
}

}  // namespace cliente
