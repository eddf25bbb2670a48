#pragma once
// The operation editor (menu 98) and its "Macros II" tab (button 251) for the demonstration's
// administrators, which the seed does not give them: the statements that add them, once.
#include <string>
#include <vector>

namespace teste_macros2 {

inline std::vector<std::string> DireitosAbaMacros2() {
  return {
      "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
      "(9100, 0, 'Operação', 98, 90, 'T', 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
      "(9101, 9100, 'Macros II', 251, 1, 'F', 'F') MATCHING (CODIGO)",
      "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT T.CODIGO, P.CODIGO FROM TIPOS_USUARIOS T "
      "JOIN EMPRESAS E ON E.CODIGO = T.CODIGOEMPRESA CROSS JOIN PERFIL P WHERE E.APELIDO = 'DEMO' AND "
      "T.DESCRICAO = 'ADMINISTRADOR' AND P.CODIGO IN (9100, 9101) AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
      "WHERE X.CODIGOTIPOUSUARIO = T.CODIGO AND X.CODIGOPERFIL = P.CODIGO)"};
}

}  // namespace teste_macros2
