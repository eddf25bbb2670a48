/*
 * Cleans the text first, then accepts an empty result before the repeated-digit test, which reads
 * the first character.
 */
#include "cliente/cadastros/empresas/uValidarCNPJ.h"

#include <string>

#include "cliente/base/uDocumentos.h"

namespace cliente {

bool ValidarCNPJ(std::string_view texto) {
  std::string cnpj = LimparDocumento(texto);
  if (cnpj.size() == 15) cnpj.erase(0, 1);
  if (cnpj.empty()) return true;
  if (cnpj.find_first_not_of(cnpj[0]) == std::string::npos) return false;
  return DigitosCNPJValidos(cnpj);
}

}  // namespace cliente
